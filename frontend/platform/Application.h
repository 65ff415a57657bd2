#pragma once
// The application object and the program-wide error box.
//
// Every command of a window runs through RunCommand: an exception that
// escapes the command is shown in an error box with its message, and the
// window goes on as before. The handlers themselves catch nothing.

#include <QApplication>
#include <QFont>
#include <exception>
#include <utility>

class QWidget;

// Shows the error box for an exception; messages are UTF-8.
void ShowException(std::exception_ptr error);

template <class Handler>
void RunCommand(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// A slot for connect() that runs a window's handler as a command:
//   connect(ui.bb_Call, &QPushButton::clicked, this, Command(this, &TForm1::bb_CallClick));
template <class Window>
auto Command(Window* window, void (Window::*handler)()) {
    return [window, handler] { RunCommand([&] { (window->*handler)(); }); };
}

// The application object. Events that throw past a handler's command still
// end in the error box instead of ending the program.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Russian texts on Qt's own boxes and dialogs. False if the translation is
// not installed (the texts stay English then).
bool InstallRussianQtTranslation(QCoreApplication& app);

// The windows' font: "MS Sans Serif", 13 pixels, or the nearest installed font.
QFont FormFont();

// Closes up the letters of a control's font, a quarter pixel at a time, until
// `text` fits `room` pixels: the forms were laid out for a narrower face than
// the installed substitutes. Returns the font to use.
QFont FitLetters(const QFont& font, const QString& text, int room);

// Applies FitLetters to the caption of every tick box on a form.
void FitCaptions(QWidget* form);

// The program's pictures live in a static library; this makes them reachable.
void LoadResources();

// The largest size a window can have, its frame included, on the free area
// of its screen (QScreen::availableGeometry).
QSize RoomOnScreen(const QWidget* window);

// Moves a window so that its frame lies on the free area of its screen:
// centred where it fits, from the area's top or left edge where it does not.
void MoveOntoScreen(QWidget* window);
