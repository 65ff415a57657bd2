#include "platform/TBitBtn.h"

#include <QBitmap>
#include <QImage>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <stdexcept>

namespace {

QPixmap LoadGlyph(const QString& file) {
    QImage image(file);
    if (image.isNull() || image.width() != TBitBtn::GlyphSize ||
        image.height() != TBitBtn::GlyphSize)
        throw std::runtime_error("button picture " + file.toStdString() +
                                 " is missing or not 16 x 16");
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == transparent)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(image);
}

}  // namespace

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    // Never a default button: a dialog makes its first auto-default button the
    // default when it is shown. Enter is handled here instead.
    setAutoDefault(false);
    setDefault(false);
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TBitBtn::SetGlyph(const QString& file) {
    glyph_ = LoadGlyph(file);
    glyphFile_ = file;
    update();
}

void TBitBtn::SetDisabledGlyph(const QString& file) {
    disabled_ = LoadGlyph(file);
    disabledFile_ = file;
    update();
}

void TBitBtn::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const bool pressed = isDown() || isChecked();
    const QPoint shift =
        pressed ? QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                         style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this))
                : QPoint();
    const QPixmap picture = CurrentGlyph();
    const int top = (height() - GlyphSize) / 2;
    if (!picture.isNull())
        painter.drawPixmap(QPoint(Margin, top) + shift, picture);

    const int textLeft = Margin + GlyphSize + Spacing;
    const QRect textRect =
        QRect(textLeft, 0, width() - textLeft - Margin, height()).translated(shift);
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
