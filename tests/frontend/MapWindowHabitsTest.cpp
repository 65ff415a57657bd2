// The map window's habits: failed tiles say so once in a status line that
// never widens the window; a file is opened with what the tool would say of
// it; every exported or printed drawing holds the name of every chosen sheet,
// read back from the files themselves (pdftotext for PDF, the texts of SVG).

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cmath>

#include "F_Diagram.h"
#include "diagram/DiagramView.h"
#include "diagram/Graticule.h"
#include "map/MapInput.h"
#include "map/TileLayer.h"
#include "platform/LastFolder.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double Degree = 3600;  // arc-seconds
constexpr int Scale10k = 6;

// Every text of a PDF, by poppler's pdftotext.
QString PdfText(const QString& file) {
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        qFatal("pdftotext (poppler-utils) is missing: scripts/install-deps.sh");
    QProcess run;
    run.start(pdftotext, {u"-raw"_s, file, u"-"_s});
    run.waitForFinished(60000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

int PdfPages(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(u"/Type\\s*/Page[^s]"_s)));
}

QString SvgFile(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The texts of an SVG run together: a name written in Latin and Cyrillic
// comes as a text element per script.
QString SvgText(const QString& svg) {
    QString text = svg;
    text.remove(QRegularExpression(u"<[^>]*>"_s));
    text.remove(QRegularExpression(u"\\s"_s));
    return text;
}

// A GeoJSON of one point, named "a", at `coordinates` ("[lon,lat]").
QString OnePoint(const QString& path, const char* coordinates) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(R"({"type":"FeatureCollection","features":[{"type":"Feature",)"
                       R"("properties":{"name":"a"},"geometry":{"type":"Point","coordinates":)") +
            coordinates + "}}]}");
    return path;
}

// The window shown, with a box of one degree at 1:10 000 (384 sheets).
void ShowDegreeAt10k(F_Diagram& window) {
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.SetScale(Scale10k);
    window.AddInput(
        map::DrawnBox(QPointF(37 * Degree, -56 * Degree), QPointF(38 * Degree, -55 * Degree)));
}

QStringList Missing(const std::vector<QString>& names, const QString& text) {
    QStringList missing;
    for (const QString& name : names)
        if (!text.contains(name))
            missing << name;
    return missing;
}

}  // namespace

class MapWindowHabitsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void failedTilesSayItOnceAndKeepTheWidth();
    void aLayerWithoutCrsIsSaidToBeTakenInSk42();
    void aFileOfNoUsablePositionSaysWhy();
    void nothingIsWrittenPastThePole();
    void aPlaceIsFoundAsItsSheet_data();
    void aPlaceIsFoundAsItsSheet();
    void theViewMovesOnlyWhereItMust();
    void firstOpenedBesideTheMainWindow();
    void shapesAndFilesAreTakenBackOneAtATime();
    void droppedFilesAreOpened();
    void theWholeListIsCopied();
    void theFootSaysWhereAndHowFar();
    void aSheetNamesItselfUnderTheMouse();
    void tooManySheetsAreCountedAndNotDrawn();
    void issuedSheetsHaveIssuedNeighbours();
    void aSavedListIsOpenedAgain_data();
    void aSavedListIsOpenedAgain();
    void recentFilesAreOffered();
    void aLongReadingShowsProgressAndCanBeCancelled();
    void everyChosenNameIsExported_data();
    void everyChosenNameIsExported();
    void everyChosenNameIsPrinted();

private:
    QTemporaryDir folder_;
};

void MapWindowHabitsTest::initTestCase() {
    QCoreApplication::setOrganizationName(u"SheetPickTests"_s);
    QStandardPaths::setTestModeEnabled(true);
    AppSettings().clear();
    QVERIFY(folder_.isValid());
}

// A server that cannot be reached, asked again and again: one note, the
// last, and the window no wider than before.
void MapWindowHabitsTest::failedTilesSayItOnceAndKeepTheWidth() {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    F_Diagram window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int least = window.minimumSizeHint().width();
    window.AddInput(
        map::DrawnBox(QPointF(37 * Degree, -55 * Degree), QPointF(38 * Degree, -56 * Degree)));
    for (int attempt = 0; attempt < 4; ++attempt) {
        window.SetTileUrl(u"http://127.0.0.1:%1/%2/{z}/{x}/{y}.png"_s.arg(port).arg(attempt));
        window.SetTilesShown(false);
        window.SetTilesShown(true);
        QTRY_VERIFY_WITH_TIMEOUT(window.Tiles().Stopped(), 20000);
        // A long reason, as servers give them.
        emit window.Tiles().Unreachable(u"карта из сети недоступна (%1)"_s.arg(QString(300, u'x')));
    }
    QCOMPARE(window.Status().count(u"карта из сети недоступна"_s), 1);
    QVERIFY(window.Status().contains(u"листов"_s));  // the counts stay
    QCOMPARE(window.minimumSizeHint().width(), least);
    QVERIFY(window.width() <= 800);
}

// A shapefile without its .prj: opened in the sheets' datum, and said so.
void MapWindowHabitsTest::aLayerWithoutCrsIsSaidToBeTakenInSk42() {
    const QString json = OnePoint(folder_.filePath(u"plots.geojson"_s), "[37.6,55.7]");
    const QString shp = folder_.filePath(u"plots.shp"_s);
    QProcess ogr2ogr;
    ogr2ogr.start(u"ogr2ogr"_s, {u"-f"_s, u"ESRI Shapefile"_s, shp, json});
    QVERIFY2(ogr2ogr.waitForFinished(60000) && ogr2ogr.exitCode() == 0, "ogr2ogr (gdal-bin)");
    QVERIFY(QFile::remove(folder_.filePath(u"plots.prj"_s)));
    F_Diagram window;
    window.OpenFile(shp);
    QCOMPARE(window.Inputs().size(), size_t(1));
    QVERIFY2(
        window.Status().contains(u"слой «plots» не указывает систему координат: принят в СК-42"_s),
        qPrintable(window.Status()));
}

// Gauss-Krüger metres in a GeoJSON (which means WGS 84): no feature can be
// taken, and the refusal says why instead of "no objects with geometry".
void MapWindowHabitsTest::aFileOfNoUsablePositionSaysWhy() {
    const QString json = OnePoint(folder_.filePath(u"metres.geojson"_s), "[7411000,6180000]");
    F_Diagram window;
    try {
        window.OpenFile(json);
        QFAIL("opened");
    } catch (const std::runtime_error& e) {
        const QString why = QString::fromStdString(e.what());
        QVERIFY2(why.startsWith(u"Ни один объект файла \"metres.geojson\" не принят: "_s) &&
                     why.contains(u"7411000"_s),
                 qPrintable(why));
    }
    QVERIFY(window.Inputs().empty());
}

// The last row of the grid reaches 92°: the card and the graticule stop at
// the pole.
void MapWindowHabitsTest::nothingIsWrittenPastThePole() {
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    window.FindSheet(u"W-31"_s);
    QVERIFY2(window.Info().contains(u"Север 90°00'00\" с.ш., юг 88°00'00\" с.ш."_s),
             qPrintable(window.Info()));
    DiagramView* view = window.View();
    for (int i = 0; i < 3; ++i)
        view->ZoomAt(0.5, view->viewport()->rect().center());
    const QRectF area(view->viewport()->rect());
    QVERIFY(view->mapToScene(area.topLeft().toPoint()).y() < -90 * Degree);  // past the pole
    int parallels = 0;
    for (const auto& label : diagram::GraticuleLabels(view->viewportTransform(), area))
        if (label.Text.contains(u"ш."_s)) {
            ++parallels;
            const int degrees = label.Text.left(label.Text.indexOf(u'°')).toInt();
            QVERIFY2(degrees <= 90, qPrintable(label.Text));
        }
    QVERIFY(parallels > 0);
}

void MapWindowHabitsTest::aPlaceIsFoundAsItsSheet_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("sheet");
    // 55°46'12" N lies in the 1:10 000 row 55°45'..55°47'30", 37°37'12" E in
    // the column 37°33'45"..37°37'30": N-37-4-В-а-4 (as sheetpick-cli names it).
    QTest::newRow("decimal degrees") << u"55.77 37.62"_s << Scale10k << u"N-37-4-В-а-4"_s;
    QTest::newRow("degrees and minutes, letters")
        << u"55°46.2'N 37°37.2'E"_s << Scale10k << u"N-37-4-В-а-4"_s;
    QTest::newRow("at 1:1 000 000") << u"55.77 37.62"_s << 0 << u"N-37"_s;
    QTest::newRow("south of the equator") << u"-33.85 151.2"_s << 3 << u"I-56-75 (Ю.П.)"_s;
}

void MapWindowHabitsTest::aPlaceIsFoundAsItsSheet() {
    QFETCH(QString, typed);
    QFETCH(int, scale);
    QFETCH(QString, sheet);
    F_Diagram window;
    window.SetScale(scale);
    window.FindSheet(typed);
    QCOMPARE(window.Scale(), scale);
    QVERIFY2(window.Info().startsWith(u"Лист "_s + sheet + u","_s), qPrintable(window.Info()));
}

// Shapes drawn and scales chosen inside the view leave it as the user set it;
// a shape outside it brings the view to it; an empty map shows the sheets'
// home, not 0°0'.
void MapWindowHabitsTest::theViewMovesOnlyWhereItMust() {
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DiagramView* view = window.View();
    const auto middle = [&] { return view->mapToScene(view->viewport()->rect().center()); };
    window.bb_FitClick();  // what an empty map shows
    QVERIFY2(
        std::abs(middle().x() / Degree - 40) < 10 && std::abs(-middle().y() / Degree - 55) < 10,
        qPrintable(u"%1 %2"_s.arg(middle().x() / Degree).arg(-middle().y() / Degree)));

    window.SetScale(Scale10k);
    window.AddInput(
        map::DrawnBox(QPointF(37 * Degree, -56 * Degree), QPointF(38 * Degree, -55 * Degree)));
    view->ZoomAt(2, view->viewport()->rect().center());
    const QTransform set = view->viewportTransform();
    window.AddInput(map::DrawnBox(QPointF(37.45 * Degree, -55.55 * Degree),
                                  QPointF(37.55 * Degree, -55.45 * Degree)));
    QCOMPARE(view->viewportTransform(), set);
    window.SetScale(Scale10k + 1);  // 1:5 000, inside the view too
    QCOMPARE(view->viewportTransform(), set);
    window.SetScale(Scale10k);

    window.AddInput(
        map::DrawnBox(QPointF(60 * Degree, -61 * Degree), QPointF(61 * Degree, -60 * Degree)));
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    QVERIFY(shown.contains(QPointF(60.5 * Degree, -60.5 * Degree)));
    QVERIFY(shown.contains(QPointF(37.5 * Degree, -55.5 * Degree)));
}

void MapWindowHabitsTest::firstOpenedBesideTheMainWindow() {
    AppSettings().remove(u"map/geometry"_s);  // never opened before
    QWidget main;
    main.setGeometry(10, 10, 200, 300);
    main.show();
    auto* window = new F_Diagram(&main);
    window->resize(500, 400);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!window->frameGeometry().intersects(main.frameGeometry()));
}

// A file made by the test: a GeoJSON of `features` points near Moscow.
QString PointsFile(const QString& path, int features) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QStringList list;
    for (int i = 0; i < features; ++i)
        list << u"{\"type\":\"Feature\",\"properties\":{\"name\":\"p%1\"},"
                "\"geometry\":{\"type\":\"Point\",\"coordinates\":[37.%2,55.7]}}"_s.arg(i)
                    .arg(i + 1);
    f.write(
        (u"{\"type\":\"FeatureCollection\",\"features\":["_s + list.join(u',') + u"]}"_s).toUtf8());
    return path;
}

void MapWindowHabitsTest::shapesAndFilesAreTakenBackOneAtATime() {
    F_Diagram window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.AddInput(
        map::DrawnBox(QPointF(37 * Degree, -56 * Degree), QPointF(38 * Degree, -55 * Degree)));
    window.OpenFile(PointsFile(folder_.filePath(u"three.geojson"_s), 3));
    window.AddInput(
        map::DrawnBox(QPointF(39 * Degree, -56 * Degree), QPointF(40 * Degree, -55 * Degree)));
    QCOMPARE(window.Inputs().size(), size_t(5));
    QTest::keySequence(&window, QKeySequence::Undo);  // the last box
    QCOMPARE(window.Inputs().size(), size_t(4));
    QTest::keySequence(&window, QKeySequence::Undo);  // the file, whole
    QCOMPARE(window.Inputs().size(), size_t(1));
    window.RemoveLastInput();
    QVERIFY(window.Inputs().empty());
    QCOMPARE(window.Diagram().ChosenCount(), 0);
    window.RemoveLastInput();  // nothing left: nothing happens
}

void MapWindowHabitsTest::droppedFilesAreOpened() {
    F_Diagram window;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(PointsFile(folder_.filePath(u"one.geojson"_s), 1)),
                  QUrl::fromLocalFile(PointsFile(folder_.filePath(u"two.geojson"_s), 2))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    QCOMPARE(window.Inputs().size(), size_t(3));
}

void MapWindowHabitsTest::theWholeListIsCopied() {
    F_Diagram window;
    window.SetScale(Scale10k);
    window.AddInput(map::DrawnBox(QPointF(37.5 * Degree, -55.6 * Degree),
                                  QPointF(37.6 * Degree, -55.5 * Degree)));
    window.CopyList();
    const std::vector<QString>& names = window.Diagram().ChosenNames();
    QVERIFY(names.size() > 2);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringList(names.begin(), names.end()).join(u'\n'));
}

// The position under the mouse, and a scale bar whose length agrees with the
// length of a degree of the parallel (111.32 km times its cosine, to 0.5 %).
void MapWindowHabitsTest::theFootSaysWhereAndHowFar() {
    F_Diagram window;
    ShowDegreeAt10k(window);
    DiagramView* view = window.View();
    const QPoint at = view->viewport()->rect().center() + QPoint(30, -20);
    QTest::mouseMove(view->viewport(), at);
    const QPointF scene = view->mapToScene(at);
    const QString where = view->CursorText();
    QVERIFY2(where.contains(u" с.ш. "_s) && where.endsWith(u" в.д."_s), qPrintable(where));
    QCOMPARE(where.left(where.indexOf(u'°')).toInt(), int(-scene.y() / Degree));
    const QString lon = where.section(u' ', 2);
    QCOMPARE(lon.left(lon.indexOf(u'°')).toInt(), int(scene.x() / Degree));

    for (const double zoom : {1.0, 8.0, 64.0}) {
        view->ZoomAt(zoom, view->viewport()->rect().center());
        const DiagramView::ScaleBar bar = view->ScaleBarNow();
        const double power = std::pow(10.0, std::floor(std::log10(bar.Metres) + 1e-9));
        const double lead = bar.Metres / power;
        QVERIFY2(
            std::abs(lead - 1) < 1e-9 || std::abs(lead - 2) < 1e-9 || std::abs(lead - 5) < 1e-9,
            qPrintable(QString::number(bar.Metres)));
        QVERIFY(bar.Pixels >= 40 && bar.Pixels <= 250);
        const double lat = -view->mapToScene(view->viewport()->rect().center()).y() / Degree;
        const double metresPerPixel =
            111320 * std::cos(lat * M_PI / 180) / Degree / view->viewportTransform().m11();
        QVERIFY2(std::abs(bar.Pixels * metresPerPixel / bar.Metres - 1) < 0.005,
                 qPrintable(u"%1 m in %2 px"_s.arg(bar.Metres).arg(bar.Pixels)));
    }
}

// Zoomed out until no name fits, a chosen sheet still names itself.
void MapWindowHabitsTest::aSheetNamesItselfUnderTheMouse() {
    F_Diagram window;
    ShowDegreeAt10k(window);
    DiagramView* view = window.View();
    QVERIFY(window.Diagram().LabelBoxes(view->viewportTransform()).empty());  // too small for names
    const QRectF sheet = window.Diagram().ChosenRect(5);
    const QPoint at = view->mapFromScene(sheet.center());
    QTest::mouseMove(view->viewport(), at);
    QCOMPARE(view->viewport()->toolTip(), window.Diagram().ChosenNames()[5]);
    QTest::mouseMove(view->viewport(), QPoint(3, 3));  // past the sheets, in the margin
    QVERIFY(view->viewport()->toolTip().isEmpty());
}

// A box of 30° by 15° holds 480 x 360 = 172 800 sheets of 1:10 000:
// counted exactly before the work, not drawn, said with the way out; the
// box stays, and the coarser scale named draws its 43 200 sheets.
void MapWindowHabitsTest::tooManySheetsAreCountedAndNotDrawn() {
    F_Diagram window;
    window.SetScale(Scale10k);
    window.AddInput(
        map::DrawnBox(QPointF(40 * Degree, -60 * Degree), QPointF(70 * Degree, -45 * Degree)));
    // An area is counted exactly, as its sweep covers it.
    QCOMPARE(window.Diagram().Size().PerScale[Scale10k], uint64_t(480 * 360));
    QVERIFY(window.Diagram().TooMany(Scale10k));
    QCOMPARE(window.Diagram().ChosenCount(), 0);
    QCOMPARE(window.Inputs().size(), size_t(1));
    QVERIFY2(window.Status() ==
                 u"1 : 10 000: до 172 800 листов — больше, чем окно рисует (100 000); "
                 "выберите масштаб 1 : 25 000 (до 43 200 листов) или сохраните список "
                 "листов командой sheetpick-cli"_s,
             qPrintable(window.Status()));
    window.SetScale(Scale10k - 1);
    QCOMPARE(window.Diagram().ChosenCount(), 43'200);
}

// As issued, the ring round R-1, 2 is of issued sheets too, none inside it
// (R-2 was drawn as a neighbour inside R-1, 2).
void MapWindowHabitsTest::issuedSheetsHaveIssuedNeighbours() {
    F_Diagram window;
    window.SetScale(0);
    window.findChild<QCheckBox*>(u"ch_Issued"_s)->setChecked(true);
    window.AddInput(map::MapInput{{{{70.5 * Degree, -177 * Degree}}, {}, {}}, u"point"_s});
    QCOMPARE(window.Diagram().ChosenNames(), std::vector<QString>{u"R-1, 2"_s});
    const auto& sheets = window.Diagram().Sheets();
    const QRectF chosen = window.Diagram().ChosenRect(0);
    QStringList ring;
    for (const auto& sheet : sheets)
        if (!sheet.Chosen) {
            ring << sheet.Name;
            const QRectF common = sheet.Rect.intersected(chosen);
            QVERIFY2(common.width() <= 0 || common.height() <= 0, qPrintable(sheet.Name));
        }
    QVERIFY2(ring.contains(u"R-3, 4"_s) && ring.contains(u"Q-1, 2"_s) && !ring.contains(u"R-2"_s),
             qPrintable(ring.join(u" | "_s)));
}

void MapWindowHabitsTest::aSavedListIsOpenedAgain_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("issued");
    QTest::newRow("1:100 000 across the equator") << 3 << false;
    QTest::newRow("1:10 000") << Scale10k << false;
    QTest::newRow("as issued, far north") << 1 << true;
}

// The list file the window saves (code page 1251, titles and "end") opened in
// another window: the same sheets at the same scale.
void MapWindowHabitsTest::aSavedListIsOpenedAgain() {
    QFETCH(int, scale);
    QFETCH(bool, issued);
    const QRectF box =
        scale == 1
            ? QRectF(QPointF(170 * Degree, -71 * Degree), QPointF(178 * Degree, -69 * Degree))
        : scale == 3
            ? QRectF(QPointF(37.1 * Degree, -0.1 * Degree), QPointF(37.8 * Degree, 0.1 * Degree))
            : QRectF(QPointF(37.5 * Degree, -55.6 * Degree),
                     QPointF(37.6 * Degree, -55.5 * Degree));
    F_Diagram saved;
    saved.SetScale(scale);
    saved.findChild<QCheckBox*>(u"ch_Issued"_s)->setChecked(issued);
    saved.AddInput(map::DrawnBox(box.topLeft(), box.bottomRight()));
    const QString path = folder_.filePath(u"list-%1.txt"_s.arg(scale));
    saved.SaveSelection(path);
    F_Diagram opened;
    opened.SetScale(scale);
    opened.findChild<QCheckBox*>(u"ch_Issued"_s)->setChecked(issued);
    opened.OpenFile(path);
    QVERIFY(saved.Diagram().ChosenCount() > 1);
    QCOMPARE(opened.Diagram().ChosenNames(), saved.Diagram().ChosenNames());
}

void MapWindowHabitsTest::recentFilesAreOffered() {
    AppSettings().remove(u"map/recentFiles"_s);
    const QString a = PointsFile(folder_.filePath(u"recent-a.geojson"_s), 1);
    const QString b = PointsFile(folder_.filePath(u"recent-b.geojson"_s), 2);
    {
        F_Diagram window;
        window.OpenFile(a);
        window.OpenFile(b);
        window.OpenFile(a);  // once in the list, on top
    }
    F_Diagram window;
    QCOMPARE(window.RecentFiles(), (QStringList{a, b}));
    auto* recent = window.findChild<QToolButton*>(u"bb_Recent"_s);
    QVERIFY(recent && recent->isEnabled());
    const QList<QAction*> actions = recent->menu()->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[1]->text(), u"recent-b.geojson"_s);
    actions[1]->trigger();
    QCOMPARE(window.Inputs().size(), size_t(2));
}

// A GPX of 600 000 waypoints takes a second or two to read: the window keeps
// answering (its timers run), the progress box shows, and "Отмена" stops
// it with nothing added; read to the end, every waypoint is there.
void MapWindowHabitsTest::aLongReadingShowsProgressAndCanBeCancelled() {
    const QString gpx = folder_.filePath(u"many.gpx"_s);
    {
        QFile f(gpx);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
            "xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
        for (int i = 0; i < 600'000; ++i)
            f.write(QStringLiteral("<wpt lat=\"55.%1\" lon=\"37.%1\"><name>w%2</name></wpt>\n")
                        .arg(100000 + i % 90000)
                        .arg(i)
                        .toLatin1());
        f.write("</gpx>\n");
    }
    F_Diagram window;
    window.SetScale(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int ticks = 0;
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(10);
    // "Отмена" as soon as the box shows.
    QTimer cancelling;
    connect(&cancelling, &QTimer::timeout, [&] {
        auto* progress = window.findChild<QProgressDialog*>(u"progress_Open"_s);
        if (progress && progress->isVisible())
            progress->cancel();
    });
    cancelling.start(10);
    QVERIFY(!window.OpenFileWithProgress(gpx));
    QVERIFY(window.Inputs().empty());
    QVERIFY(window.Status().contains(u"отменено"_s));
    QVERIFY(ticks > 0);  // the window answered meanwhile

    cancelling.stop();
    QVERIFY(window.OpenFileWithProgress(gpx));
    QCOMPARE(window.Inputs().size(), size_t(600'000));
}

void MapWindowHabitsTest::everyChosenNameIsExported_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<double>("side");  // degrees of the box at 1:10 000
    QTest::newRow("pdf, a few sheets") << u"pdf"_s << 0.1;
    QTest::newRow("pdf, many sheets") << u"pdf"_s << 1.5;
    QTest::newRow("svg and png, many sheets") << u"svg"_s << 1.5;
    QTest::newRow("pdf, more than a page can name") << u"pdf"_s << 3.0;
    QTest::newRow("svg and png, more than a picture can name") << u"svg"_s << 3.0;
}

// The names go on the map while a picture of reasonable size holds them (864
// sheets of 1:10 000); past that (3 456 sheets) they are listed after it.
void MapWindowHabitsTest::everyChosenNameIsExported() {
    QFETCH(QString, suffix);
    QFETCH(double, side);
    F_Diagram window;
    window.SetScale(Scale10k);
    window.AddInput(map::DrawnBox(QPointF(37.5 * Degree, -(55.5 + side) * Degree),
                                  QPointF((37.5 + side) * Degree, -55.5 * Degree)));
    const std::vector<QString>& names = window.Diagram().ChosenNames();
    QVERIFY(!names.empty());
    const QString file =
        folder_.filePath(u"export-%1-%2.%3"_s.arg(side).arg(names.size()).arg(suffix));
    window.Export(file);
    if (suffix == u"pdf") {
        QCOMPARE(Missing(names, PdfText(file)), QStringList());
    } else {
        const QString svg = SvgFile(file);
        QCOMPARE(Missing(names, SvgText(svg)), QStringList());
        // The PNG is laid out as the SVG is: the same size, names listed.
        const QString png = file.chopped(3) + u"png"_s;
        window.Export(png);
        const auto box = QRegularExpression(u"viewBox=\"0 0 (\\d+) (\\d+)\""_s).match(svg);
        QVERIFY(box.hasMatch());
        QCOMPARE(QImageReader(png).size(), QSize(box.captured(1).toInt(), box.captured(2).toInt()));
    }
}

void MapWindowHabitsTest::everyChosenNameIsPrinted() {
    F_Diagram window;
    window.SetScale(Scale10k);
    window.AddInput(
        map::DrawnBox(QPointF(37.5 * Degree, -57 * Degree), QPointF(39 * Degree, -55.5 * Degree)));
    const std::vector<QString>& names = window.Diagram().ChosenNames();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString file = folder_.filePath(u"printed.pdf"_s);
    printer.setOutputFileName(file);
    window.PrintOn(printer);
    QCOMPARE(Missing(names, PdfText(file)), QStringList());
    QVERIFY(PdfPages(file) >= 2);
}

QTEST_MAIN(MapWindowHabitsTest)
#include "MapWindowHabitsTest.moc"
