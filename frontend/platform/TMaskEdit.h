#pragma once
// A one-line field that edits through an edit mask (see MaskEngine.h).
//
// The line edit shows the mask's display; every key, paste, cut and delete
// goes through the engine, so the shown text never leaves the mask's layout.
// text() is what the field shows; Text() is what it yields to the program.
//
// A paste that would not land as it stands (MaskEngine::Lands) goes to the
// field's paste reader, if it has one, which gives the whole text to show.

#include <QLineEdit>
#include <QString>
#include <functional>
#include <memory>

#include "platform/MaskEngine.h"

class TMaskEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString editMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(QString fieldText READ Text WRITE SetText)

public:
    explicit TMaskEdit(QWidget* parent = nullptr);
    ~TMaskEdit() override;

    QString EditMask() const { return mask_; }
    // Throws std::invalid_argument for a mask the engine does not implement.
    void SetEditMask(const QString& mask);

    // The read-out text: empty places as spaces, fixed characters in place.
    QString Text() const;
    void SetText(const QString& text);

    // Reads a pasted text into the field's read-out text; throws
    // std::invalid_argument, in Russian, for a text it cannot read.
    using PasteReader = std::function<QString(const QString& pasted)>;
    void SetPasteReader(PasteReader reader) { reader_ = std::move(reader); }

    // The field's own clipboard commands, also on its context menu. A paste
    // the reader refuses shows the error box and leaves the field as it was.
    void CutToClipboard();
    void PasteFromClipboard();
    void ClearSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Pull();  // caret and selection from the line edit into the engine
    void Push();  // display, caret and selection from the engine onto the line edit
    template <class Edit>
    void Apply(Edit edit);
    // Every position must stay in view: where the installed font is wider
    // than the one the field was laid out for, its letters close up.
    void FitFont();

    QString mask_;
    std::unique_ptr<MaskEngine> engine_;
    PasteReader reader_;
    bool fitting_ = false;
};
