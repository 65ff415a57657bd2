#pragma once
// A push button with a 16 x 16 picture 5 pixels from its left edge and the
// caption beside it. The picture has a second, greyed variant that is shown
// while the button is disabled. In both, the colour of the lower-left pixel
// is transparent. An "&" in the caption marks the access letter.
//
// Enter presses the button only while it has the focus; it is never a
// window's default button.

#include <QPixmap>
#include <QPushButton>
#include <QString>

class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(QString disabledGlyph READ DisabledGlyph WRITE SetDisabledGlyph)

public:
    static constexpr int GlyphSize = 16;
    static constexpr int Margin = 5;
    static constexpr int Spacing = 4;

    explicit TBitBtn(QWidget* parent = nullptr);

    QString Glyph() const { return glyphFile_; }
    QString DisabledGlyph() const { return disabledFile_; }
    // Picture files, usually resources; throws std::runtime_error for a file
    // that is missing or not 16 x 16.
    void SetGlyph(const QString& file);
    void SetDisabledGlyph(const QString& file);

    // The picture as drawn in the current state.
    QPixmap CurrentGlyph() const { return isEnabled() ? glyph_ : disabled_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString glyphFile_;
    QString disabledFile_;
    QPixmap glyph_;
    QPixmap disabled_;
};
