#pragma once
// The main window: points A and B, the projection, and the chosen sheets of
// the seven scales as the sheet index reports them.

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "diagram/TracedPath.h"

namespace Ui {
class TForm1;
}

class F_Diagram;
class QAction;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void bb_CallClick();
    void bb_PrintClick();
    void bb_ClearClick();
    void bb_CloseClick();
    void bb_SortClick();
    void rgClick();
    void bb_HelpClick();
    // Opens the sheet diagram ("Схема листов…" on the lists' context menu).
    void ShowDiagram();

    // The diagram window, made on first use; shown or not.
    F_Diagram* DiagramWindow();
    QAction* DiagramAction() const { return diagramAction_; }
    // Every request the library accepted since the last "Очистить".
    const std::vector<diagram::TracedRequest>& Requests() const { return requests_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ClearLists();
    // Has the diagram, when open, read the lists afresh.
    void RefreshDiagram();

    std::unique_ptr<Ui::TForm1> ui;
    bool placed_ = false;
    std::vector<diagram::TracedRequest> requests_;
    QAction* diagramAction_ = nullptr;
    F_Diagram* diagram_ = nullptr;
};

// The program's main window, made at start-up.
extern TForm1* Form1;

// The help text: twelve lines, each ended by a line feed.
extern const QString HelpText;

// Arc-seconds of a coordinate field's read-out text "DDD°MM'SS.FFFFF\"":
// spaces count as zeros, positions 4, 7, 10 and 16 are not read, the degrees
// may carry a sign. A "-" negates the whole value: -12°30' is -45 000.
// Throws EConvertError "'<slice>' is not a valid floating point value" for a
// slice that is not a whole number.
double DmsToSeconds(const QString& text);
