// The windows on a 1024 x 600 screen at a scale factor of 1.5 (683 x 400
// pixels of the windows): each fits the screen's free area, title bar
// included, and the controls at their bottom stay in view. Run with the
// offscreen platform's screen set by small-screen.json (see CMakeLists.txt).
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "F_Diagram.h"
#include "F_Main.h"
#include "F_Print.h"
#include "FormDriver.h"

using namespace Qt::StringLiterals;

namespace {

QRect FreeArea(const QWidget* window) {
    return window->screen()->availableGeometry();
}

// The control's rectangle in global coordinates, cut to what its window shows.
QRect Shown(const QWidget* control) {
    const QWidget* window = control->window();
    QRect rect(control->mapTo(window, QPoint(0, 0)), control->size());
    rect = rect.intersected(window->rect());
    return rect.translated(window->mapToGlobal(QPoint(0, 0)));
}

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void theScreenIsSmall();
    void mainWindowFitsAndScrolls();
    void diagramFitsWithItsButtonsAndStatus();
    void printWindowFits();
};

void SmallScreenTest::theScreenIsSmall() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.height() <= 400, "the screen of small-screen.json at QT_SCALE_FACTOR=1.5");
}

void SmallScreenTest::mainWindowFitsAndScrolls() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(FreeArea(&form).contains(form.frameGeometry()),
             qPrintable(u"%1,%2 %3x%4"_s.arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())));
    // The form is taller than the window: it scrolls, and a control at its
    // bottom comes into view when it gets the focus.
    auto* scroll = form.findChild<QScrollArea*>();
    QVERIFY(scroll);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    auto* close = Find<QWidget>(&form, "bb_Close");
    close->setFocus(Qt::TabFocusReason);
    scroll->ensureWidgetVisible(close);
    QCOMPARE(Shown(close).size(), close->size());
}

void SmallScreenTest::diagramFitsWithItsButtonsAndStatus() {
    TForm1 form;
    Form1 = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.DiagramAction()->trigger();
    F_Diagram* diagram = form.DiagramWindow();
    QVERIFY(QTest::qWaitForWindowExposed(diagram));
    QVERIFY(FreeArea(diagram).contains(diagram->frameGeometry()));
    for (const char* name : {"bb_Close", "lb_Status", "cb_Scale"}) {
        auto* control = Find<QWidget>(diagram, name);
        QVERIFY2(FreeArea(diagram).contains(Shown(control)), name);
        QVERIFY2(Shown(control).size() == control->size(), name);
    }
    Form1 = nullptr;
}

void SmallScreenTest::printWindowFits() {
    TForm1 form;
    TFormPrint print(&form);
    QRect frame, area;
    ModalAnswer answer([&](QWidget* modal) {
        frame = modal->frameGeometry();
        area = FreeArea(modal);
        modal->close();
    });
    print.ShowFor(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    QVERIFY(answer.seen);
    QVERIFY(area.contains(frame));
}

QTEST_MAIN(SmallScreenTest)
#include "SmallScreenTest.moc"
