#include "platform/Application.h"

#include <QCheckBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTranslator>

void ShowException(std::exception_ptr error) {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

bool InstallRussianQtTranslation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QFont FormFont() {
    static const bool substituted = [] {
        // Narrow sans fonts first: the layout was made for a narrow face.
        QFont::insertSubstitutions(
            QStringLiteral("MS Sans Serif"),
            {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
             QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

QFont FitLetters(const QFont& font, const QString& text, int room) {
    QFont fitted = font;
    qreal spacing = 0;
    fitted.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    while (spacing > -1.5 && QFontMetrics(fitted).horizontalAdvance(text) > room) {
        spacing -= 0.25;
        fitted.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    }
    return fitted;
}

void FitCaptions(QWidget* form) {
    for (auto* box : form->findChildren<QCheckBox*>()) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const int room =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
        const QFont fitted = FitLetters(box->font(), box->text(), room);
        if (fitted != box->font())
            box->setFont(fitted);
    }
}

void LoadResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(sheetpick);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

// The frame round a window; before the window manager has framed it, a
// title bar's height above it.
QMargins FrameMargins(const QWidget* window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.isNull() && window->isWindow())
        frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
    return frame;
}

QRect FreeArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

QSize RoomOnScreen(const QWidget* window) {
    const QRect area = FreeArea(window);
    if (area.isEmpty())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return area.size().shrunkBy(FrameMargins(window)).expandedTo(QSize(1, 1));
}

void MoveOntoScreen(QWidget* window) {
    const QRect area = FreeArea(window);
    if (area.isEmpty())
        return;
    const QMargins frame = FrameMargins(window);
    const QSize outer = window->size().grownBy(frame);
    const auto start = [](int areaStart, int areaLength, int length) {
        return areaStart + std::max(0, (areaLength - length) / 2);
    };
    // move() places the frame's top-left corner.
    window->move(start(area.left(), area.width(), outer.width()),
                 start(area.top(), area.height(), outer.height()));
}
