// Draws the main window holding a real selection into a PNG file:
// Moscow to Tula, traced in the plane and then on the sphere; given a second
// file, the print window opened on that selection; given a third, the sheet
// diagram opened on it by its shortcut.
//
//   QT_QPA_PLATFORM=offscreen sheetpick_screenshot main.png [print.png [diagram.png]]
//
// The points are typed into the fields and the buttons clicked as a user
// would, so the picture shows what the program really does.
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "F_Diagram.h"
#include "F_Main.h"
#include "F_Print.h"
#include "platform/Application.h"
#include "platform/TBitBtn.h"
#include "platform/TMaskEdit.h"
#include "platform/TRadioGroup.h"

namespace {

void Type(TForm1& form, const char* field, const char* digits) {
    auto* edit = form.findChild<TMaskEdit*>(field);
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, digits);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: sheetpick_screenshot MAIN.png [PRINT.png [DIAGRAM.png]]\n");
        return argc == 2 && std::string_view(argv[1]) == "--help" ? 0 : 2;
    }
    TApplication application(argc, argv);
    InstallRussianQtTranslation(application);
    TForm1 form;
    Form1 = &form;
    FormPrint = new TFormPrint(&form);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    QTest::mouseClick(form.findChild<QCheckBox*>("cb_A"), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QCheckBox*>("cb_B"), Qt::LeftButton);
    Type(form, "me_FA", "055452");  // Moscow 55°45'20" N
    Type(form, "me_LA", "037370");  //        37°37'03" E
    QTest::keyClicks(form.findChild<TMaskEdit*>("me_LA"), "3");
    Type(form, "me_FB", "054113");  // Tula   54°11'34" N
    QTest::keyClicks(form.findChild<TMaskEdit*>("me_FB"), "4");
    Type(form, "me_LB", "0373704");  //        37°37'04" E
    auto* call = form.findChild<TBitBtn*>("bb_Call");
    QTest::mouseClick(call, Qt::LeftButton);
    QTest::mouseClick(form.findChild<TRadioGroup*>("rg")->Button(1), Qt::LeftButton);
    QTest::mouseClick(call, Qt::LeftButton);
    call->setFocus();

    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "sheetpick_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc < 3)
        return 0;

    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != FormPrint)
            return;
        poll.stop();
        saved = FormPrint->grab().save(QString::fromLocal8Bit(argv[2]));
        FormPrint->close();
    });
    poll.start(10);
    QTest::mouseClick(form.findChild<TBitBtn*>("bb_Print"), Qt::LeftButton);
    if (!saved) {
        std::fprintf(stderr, "sheetpick_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc < 4)
        return 0;

    // The shortcut belongs to the main window: wait until it is active again.
    form.activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }))
        return 1;
    QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);  // "Схема листов…"
    F_Diagram* diagram = form.DiagramWindow();
    if (!QTest::qWaitForWindowExposed(diagram)) {
        std::fprintf(stderr, "sheetpick_screenshot: the diagram did not open\n");
        return 1;
    }
    diagram->resize(1000, 660);  // the map beside the panel of the map window
    QApplication::processEvents();
    diagram->SetScale(3);  // 1:100 000, where the names fit beside the route
    diagram->bb_FitClick();
    if (!diagram->grab().save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "sheetpick_screenshot: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
