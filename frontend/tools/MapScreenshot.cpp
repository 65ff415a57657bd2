// Draws the map window into PNG files for the README: a GPX track opened
// from a file, a box dragged with the mouse, and the countries under the
// sheets; then the same window with a sheet found by its name.
//
//   QT_QPA_PLATFORM=offscreen sheetpick_map_screenshot track.gpx map.png [found.png]
//
// The file is opened, the box dragged and the name typed as a user would.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "F_Diagram.h"
#include "diagram/DiagramView.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: sheetpick_map_screenshot TRACK.gpx MAP.png [FOUND.png]\n");
        return 2;
    }
    QApplication application(argc, argv);
    F_Diagram window;
    window.resize(1100, 720);
    window.show();
    window.SetScale(0);  // 1:1 000 000
    try {
        window.OpenFile(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // A box dragged south-east of the track.
    DiagramView* view = window.View();
    window.findChild<QComboBox*>(QStringLiteral("cb_Tool"))->setCurrentIndex(1);
    const QRect r = view->viewport()->rect();
    const QPoint from(r.width() * 25 / 100, r.height() * 60 / 100), to(r.width() * 45 / 100, r.height() * 85 / 100);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    window.findChild<QComboBox*>(QStringLiteral("cb_Tool"))->setCurrentIndex(0);
    // Zoomed out a little, so that the countries show round the sheets.
    view->ZoomAt(0.35, view->viewport()->rect().center());
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[2])))
        return 1;
    if (argc == 4) {
        auto* find = window.findChild<QLineEdit*>(QStringLiteral("le_Find"));
        find->clear();
        QTest::keyClicks(find, QStringLiteral("n-37-4-b-a"));  // Latin look-alikes, read as В and а
        QTest::keyClick(find, Qt::Key_Return);
        QApplication::processEvents();
        if (!window.grab().save(QString::fromLocal8Bit(argv[3])))
            return 1;
    }
    return 0;
}
