// Draws the map window into PNG files for the README: a GPX track opened
// from a file, a box dragged with the mouse, and the countries under the
// sheets; then the same window with a sheet found by its name; then with the
// web map switched on, its tiles served on 127.0.0.1 by tools/TileServer.h
// (pale squares labelled z/x/y, no network needed).
//
//   QT_QPA_PLATFORM=offscreen sheetpick_map_screenshot track.gpx map.png [found.png [tiles.png]]
//
// The file is opened, the box dragged and the name typed as a user would.
// The settings and the tile cache go to a scratch folder, not the user's.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "F_Diagram.h"
#include "diagram/DiagramView.h"
#include "map/TileLayer.h"
#include "tools/TileServer.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr,
                     "usage: sheetpick_map_screenshot TRACK.gpx MAP.png [FOUND.png [TILES.png]]\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QTemporaryDir scratch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
    QStandardPaths::setTestModeEnabled(true);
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
    const QPoint from(r.width() * 25 / 100, r.height() * 60 / 100),
        to(r.width() * 45 / 100, r.height() * 85 / 100);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    window.findChild<QComboBox*>(QStringLiteral("cb_Tool"))->setCurrentIndex(0);
    // Zoomed out a little, so that the countries show round the sheets.
    view->ZoomAt(0.35, view->viewport()->rect().center());
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[2])))
        return 1;
    if (argc >= 4) {
        auto* find = window.findChild<QLineEdit*>(QStringLiteral("le_Find"));
        find->clear();
        // Lowercase, with a Latin a for а (QTest types Cyrillic only key by key).
        QTest::keyClicks(find, QStringLiteral("n-37-4-"));
        QTest::sendKeyEvent(QTest::Click, find, Qt::Key_unknown, QStringLiteral("в"),
                            Qt::NoModifier);
        QTest::keyClicks(find, QStringLiteral("-a"));
        QTest::keyClick(find, Qt::Key_Return);
        QApplication::processEvents();
        if (!window.grab().save(QString::fromLocal8Bit(argv[3])))
            return 1;
    }
    if (argc == 5) {
        TileServer server;
        server.Labelled = true;
        window.SetTileUrl(server.UrlTemplate());
        window.SetTilesShown(true);
        // The track alone at 1:100 000.
        window.ClearInputs();
        window.OpenFile(QString::fromLocal8Bit(argv[1]));
        window.SetScale(3);
        window.bb_FitClick();
        // Every tile in view has come once the server has been asked nothing new for a while.
        for (qsizetype asked = -1; asked != server.Paths.size();) {
            asked = server.Paths.size();
            QTest::qWait(500);
        }
        if (!window.grab().save(QString::fromLocal8Bit(argv[4])))
            return 1;
    }
    return 0;
}
