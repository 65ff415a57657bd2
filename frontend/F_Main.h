#pragma once
// The main window: points A and B, the projection, and the chosen sheets of
// the seven scales as the sheet index reports them.
//
// The form's controls stand on a page of their own inside a scroll area: the
// window shows the page whole where the screen has room, and no larger than
// the screen's free area where it has not, the page scrolling then.

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "CoordinateFields.h"
#include "diagram/TracedPath.h"

namespace Ui {
class TForm1;
}

class F_Diagram;
class QAction;
class TMaskEdit;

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
    // Arc-seconds of a coordinate field; a field whose minutes or seconds
    // are 60 or more adds its Russian line to `refused` instead.
    double FieldSeconds(const TMaskEdit* field, const QString& name, QStringList& refused) const;
    // Has the diagram, when open, read the lists afresh.
    void RefreshDiagram();

    std::unique_ptr<Ui::TForm1> ui;
    QWidget* page_;  // the form's controls, in the scroll area
    bool placed_ = false;
    std::vector<diagram::TracedRequest> requests_;
    QAction* diagramAction_ = nullptr;
    F_Diagram* diagram_ = nullptr;
};

// The program's main window, made at start-up.
extern TForm1* Form1;

// The help text: twelve lines, each ended by a line feed.
extern const QString HelpText;
// The status line's word when a segment crosses the equator: the lists show
// it folded onto the north, the sheet diagram as it is.
extern const QString EquatorNote;
