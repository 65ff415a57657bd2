#include "platform/TMaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleOptionFrame>

#include "platform/Application.h"

namespace {

// Keys that only move the caret or the selection, or copy: the line edit's own.
bool MovesOrCopies(QKeyEvent* event) {
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Copy,
        QKeySequence::SelectAll,
        QKeySequence::Deselect,
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
    };
    for (const auto key : keys)
        if (event->matches(key))
            return true;
    return false;
}

// Keys whose usual effect would bypass the mask; they do nothing here.
bool Swallowed(QKeyEvent* event) {
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
    };
    for (const auto key : keys)
        if (event->matches(key))
            return true;
    return false;
}

}  // namespace

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
    // Only the engine may change the text: no input method, drops or drags.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    setDragEnabled(false);
    // A change that reached the line edit some other way is taken back.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (engine_)
            Push();
    });
}

TMaskEdit::~TMaskEdit() = default;

void TMaskEdit::SetEditMask(const QString& mask) {
    auto engine = std::make_unique<MaskEngine>(mask.toStdU16String());
    if (engine_)
        engine->SetText(engine_->Text());
    engine_ = std::move(engine);
    mask_ = mask;
    Push();
    FitFont();
}

QString TMaskEdit::Text() const {
    return engine_ ? QString::fromStdU16String(engine_->Text()) : text();
}

void TMaskEdit::SetText(const QString& text) {
    if (!engine_) {
        setText(text);
        return;
    }
    engine_->SetText(text.toStdU16String());
    Push();
}

void TMaskEdit::Pull() {
    const int caret = cursorPosition();
    int anchor = caret;
    if (hasSelectedText())
        anchor = caret == selectionStart() ? selectionEnd() : selectionStart();
    engine_->SetSelection(anchor, caret);
}

void TMaskEdit::Push() {
    const QString display = QString::fromStdU16String(engine_->Display());
    if (text() != display)
        setText(display);
    const int caret = engine_->Caret();
    const int anchor = engine_->Anchor();
    if (caret == anchor)
        setCursorPosition(caret);
    else
        setSelection(anchor, caret - anchor);
}

template <class Edit>
void TMaskEdit::Apply(Edit edit) {
    Pull();
    edit(*engine_);
    Push();
}

void TMaskEdit::CutToClipboard() {
    if (!engine_ || !hasSelectedText())
        return;
    Pull();
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(engine_->SelectedDisplay()));
    engine_->Delete();
    Push();
}

void TMaskEdit::PasteFromClipboard() {
    if (!engine_)
        return;
    const QString pasted = QGuiApplication::clipboard()->text();
    RunCommand([&] {
        Pull();
        if (reader_ && !engine_->Lands(pasted.toStdU16String()))
            engine_->SetText(reader_(pasted).toStdU16String());
        else
            engine_->Paste(pasted.toStdU16String());
        Push();
    });
}

void TMaskEdit::ClearSelection() {
    if (!engine_ || !hasSelectedText())
        return;
    Apply([](MaskEngine& e) { e.Delete(); });
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (!engine_) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        CutToClipboard();
        return;
    }
    if (MovesOrCopies(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (Swallowed(event))
        return;

    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    switch (event->key()) {
        case Qt::Key_Escape:
            // Taken even when nothing changes: Esc means nothing to the window.
            Apply([](MaskEngine& e) { e.Escape(); });
            return;
        case Qt::Key_Backspace:
            Apply([](MaskEngine& e) { e.Backspace(); });
            return;
        case Qt::Key_Delete:
            Apply([](MaskEngine& e) { e.Delete(); });
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            QLineEdit::keyPressEvent(event);  // passed on to the window
            return;
        default:
            break;
    }
    const QString typed = event->text();
    if (modifiers == Qt::NoModifier && !typed.isEmpty() && typed.front().isPrint()) {
        bool refused = false;
        Apply([&](MaskEngine& e) {
            for (const QChar c : typed)
                refused |= !e.Type(c.unicode());
        });
        if (refused)
            QApplication::beep();
        return;
    }
    event->ignore();
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
    // Coming back from another window or a menu is not entering the field.
    if (engine_ && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        engine_->Enter();
    QLineEdit::focusInEvent(event);
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button would paste the X11 selection past the mask.
    if (event->button() == Qt::MiddleButton)
        return;
    QLineEdit::mouseReleaseEvent(event);
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The line edit's own menu would edit past the mask; this one offers the
    // same commands, worded by Qt's translation.
    const auto tr = [](const char* text) { return QCoreApplication::translate("QLineEdit", text); };
    const bool selected = hasSelectedText();
    QMenu menu(this);
    menu.addAction(tr("Cu&t"), this, &TMaskEdit::CutToClipboard)->setEnabled(selected);
    menu.addAction(tr("&Copy"), this, &QLineEdit::copy)->setEnabled(selected);
    menu.addAction(tr("&Paste"), this, &TMaskEdit::PasteFromClipboard)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(tr("Delete"), this, &TMaskEdit::ClearSelection)->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &QLineEdit::selectAll);
    menu.exec(event->globalPos());
}

void TMaskEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    FitFont();
}

void TMaskEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitFont();
}

void TMaskEdit::FitFont() {
    if (fitting_ || !engine_)
        return;
    fitting_ = true;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The line edit keeps a few pixels of its own beside the text and the caret.
    const int room = contents.width() - textMargins().left() - textMargins().right() - 5;
    const QFont fitted = FitLetters(font(), text(), room);
    if (fitted != font())
        setFont(fitted);
    fitting_ = false;
}
