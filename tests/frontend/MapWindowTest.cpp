// The map window: files opened through geo/ choose the same sheets as
// sheetpick-cli given the same file; boxes, polygons and routes drawn with
// the mouse choose the sheets a grid worked out by hand (or the tool, given
// the shape as a file) says; a sheet found by its name is described with the
// corners worked out by hand and PROJ's cs2cs; clicks and the list select
// together.
#include <sqlite3.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsRectItem>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <set>

#include "F_Diagram.h"
#include "SheetId.h"
#include "diagram/DiagramStyle.h"
#include "diagram/DiagramView.h"
#include "diagram/SheetDiagram.h"
#include "map/BaseMap.h"
#include "map/MapInput.h"
#include "map/SheetFinder.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double Degree = 3600;  // arc-seconds

QStringList Names(const F_Diagram& window) {
    QStringList out;
    for (const QString& name : const_cast<F_Diagram&>(window).Diagram().ChosenNames())
        out << name;
    return out;
}

// The sheets sheetpick-cli chooses for a file, at one scale, as written.
QStringList ToolSheets(const QString& file, const QString& scale, const QStringList& extra = {}) {
    QProcess cli;
    cli.start(QStringLiteral(SHEETPICK_CLI),
              QStringList{u"--union"_s, u"--south-mark"_s, u"--format"_s, u"text"_s, u"--scale"_s,
                          scale, u"--input-file"_s, file} +
                  extra);
    if (!cli.waitForFinished(60000))
        return {u"(the tool did not finish)"_s};
    QStringList names;
    for (const QString& line : QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n'))
        for (const QString& name : line.split(u", "_s))
            if (!name.trimmed().isEmpty() && !name.startsWith(u"1 : "_s))
                names << name.trimmed();
    return names;
}

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text);
    return path;
}

const QByteArray Gpx =
    "<?xml version=\"1.0\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    " <trk><name>walk</name><trkseg>\n"
    "  <trkpt lat=\"55.70\" lon=\"37.40\"/><trkpt lat=\"55.78\" lon=\"37.55\"/><trkpt "
    "lat=\"55.83\" lon=\"37.71\"/>\n"
    " </trkseg></trk>\n"
    "</gpx>";

const QByteArray GeoJson =
    "{\"type\":\"FeatureCollection\",\"features\":[\n"
    " {\"type\":\"Feature\",\"properties\":{\"name\":\"field\"},\"geometry\":{\"type\":\"Polygon\","
    "\"coordinates\":\n"
    "  [[[39.9,59.9],[41.3,59.95],[40.6,60.6],[39.9,59.9]]]}},\n"
    " {\"type\":\"Feature\",\"properties\":{\"name\":\"road\"},\"geometry\":{\"type\":"
    "\"LineString\",\"coordinates\":\n"
    "  [[179.5,64.5],[-179.2,65.1]]}}]}";

// In the sheets' own datum (no transformation, so anywhere on earth).
const QByteArray Equator =
    "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"EPSG:"
    "4284\"}},\n"
    "\"features\":[{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\","
    "\"coordinates\":\n"
    "[[30.2,-0.4],[31.1,0.6],[31.9,1.4]]}}]}";

const QByteArray Kml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><name>ridge</name>\n"
    " <LineString><coordinates>41.7,60.2 42.4,60.5 42.1,61.1</coordinates></LineString>\n"
    "</Placemark></Document></kml>";

}  // namespace

class MapWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowPlaceAndLastNameAreKept();
    void openedFilesChooseTheToolsSheets_data();
    void openedFilesChooseTheToolsSheets();
    void aFileThatCannotBeReadIsRefusedInRussian();
    void aFileIsReadWithoutTheNetworkOrOtherFiles();
    void draggedBoxChoosesTheGridsSheets_data();
    void draggedBoxChoosesTheGridsSheets();
    void clickedPolygonAndRouteChooseTheToolsSheets();
    void issuedSheetsAndTheSouthernMarkAreDisplayOptions();
    void foundSheetIsCentredAndDescribed_data();
    void foundSheetIsCentredAndDescribed();
    void gaussKrugerCornersAgreeWithCs2cs();
    void clickAndListSelectTogether();
    void selectionSavedAndReopened_data();
    void selectionSavedAndReopened();
    void chosenSheetsSavedAsTheListFile();
    void baseMapHoldsTheLandAndNotTheSea_data();
    void baseMapHoldsTheLandAndNotTheSea();

private:
    QTemporaryDir settings_;
};

void MapWindowTest::initTestCase() {
    QVERIFY(settings_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}

void MapWindowTest::windowPlaceAndLastNameAreKept() {
    {
        F_Diagram window;
        window.show();
        window.setGeometry(40, 50, 700, 480);
        window.findChild<QLineEdit*>(u"le_Find"_s)->setText(u"N-37-4"_s);
        window.hide();
    }
    F_Diagram again;
    again.show();
    QCOMPARE(again.geometry().size(), QSize(700, 480));
    QCOMPARE(again.findChild<QLineEdit*>(u"le_Find"_s)->text(), u"N-37-4"_s);
}

void MapWindowTest::openedFilesChooseTheToolsSheets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("toolScale");
    QTest::addColumn<QString>("ogrFormat");  // also as this format, through ogr2ogr
    QTest::newRow("gpx track 1:100 000") << u"walk.gpx"_s << Gpx << 3 << u"100k"_s << QString();
    QTest::newRow("gpx track 1:10 000") << u"walk.gpx"_s << Gpx << 6 << u"10k"_s << QString();
    QTest::newRow("geojson area and line over 180")
        << u"f.geojson"_s << GeoJson << 2 << u"200k"_s << QString();
    QTest::newRow("kml across a zone edge") << u"s.kml"_s << Kml << 3 << u"100k"_s << QString();
    QTest::newRow("geojson across the equator")
        << u"e.geojson"_s << Equator << 3 << u"100k"_s << QString();
    QTest::newRow("shapefile") << u"walk.gpx"_s << Gpx << 5 << u"25k"_s << u"ESRI Shapefile"_s;
    QTest::newRow("geopackage") << u"f.geojson"_s << GeoJson << 3 << u"100k"_s << u"GPKG"_s;
}

void MapWindowTest::openedFilesChooseTheToolsSheets() {
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(int, scale);
    QFETCH(QString, toolScale);
    QFETCH(QString, ogrFormat);
    QTemporaryDir dir;
    QString path = Write(dir, name, text);
    if (!ogrFormat.isEmpty()) {
        if (QStandardPaths::findExecutable(u"ogr2ogr"_s).isEmpty())
            QSKIP("ogr2ogr (gdal-bin) is not installed");
        const QString out = dir.filePath(ogrFormat == u"GPKG"_s ? u"out.gpkg"_s : u"out.shp"_s);
        const QStringList layers =
            name.endsWith(u".gpx"_s) ? QStringList{u"tracks"_s} : QStringList{};
        QCOMPARE(
            QProcess::execute(u"ogr2ogr"_s, QStringList{u"-f"_s, ogrFormat, out, path} + layers),
            0);
        path = out;
    }
    F_Diagram window;
    window.resize(900, 600);
    window.SetScale(scale);
    window.OpenFile(path);
    QVERIFY(!window.Inputs().empty());
    const QStringList expected = ToolSheets(path, toolScale);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(Names(window), expected);
    // The features are drawn with the sheets.
    int drawn = 0;
    for (QGraphicsItem* item : window.Diagram().Scene()->items()) {
        const auto kind = diagram::ItemKind(item->data(diagram::KindKey).toInt());
        drawn += kind == diagram::ItemKind::InputPath || kind == diagram::ItemKind::InputArea;
    }
    QVERIFY(drawn > 0);
}

void MapWindowTest::aFileIsReadWithoutTheNetworkOrOtherFiles() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    // A CRS given by a link, which would move the point ten degrees west.
    const QString link = Write(
        dir, u"link.geojson"_s,
        QStringLiteral(R"({"type":"FeatureCollection","crs":{"type":"link","properties":)"
                       R"({"href":"http://127.0.0.1:%1/crs","type":"wkt"}},"features":[{"type":)"
                       R"("Feature","properties":{"name":"a"},"geometry":{"type":"Point",)"
                       R"("coordinates":[37.6,55.7]}}]})")
            .arg(server.serverPort())
            .toUtf8());
    QStringList problems, notes;
    const std::vector<map::MapInput> inputs = map::ReadFile(link, &problems, &notes);
    QVERIFY(!server.waitForNewConnection(100));
    QCOMPARE(inputs.size(), size_t{1});
    QCOMPARE(inputs[0].Points.size(), size_t{1});
    QVERIFY(std::abs(inputs[0].Points[0].Lon / 3600 - 37.6) < 0.01);
    QVERIFY2(notes.join(u'\n').contains(u"без сети"_s), qPrintable(notes.join(u'\n')));

    // A GeoPackage whose view reads another file through a virtual table.
    if (QStandardPaths::findExecutable(u"ogr2ogr"_s).isEmpty())
        QSKIP("ogr2ogr (gdal-bin) is not installed");
    const QString secret = Write(dir, u"secret.txt"_s, "root:x:0:0:root:/root:/bin/bash\n");
    const QString gpkg = dir.filePath(u"leak.gpkg"_s);
    const QString plain = Write(dir, u"plain.geojson"_s,
                                R"({"type":"Feature","properties":{"name":"a"},"geometry":)"
                                R"({"type":"Point","coordinates":[37.6,55.7]}})");
    QCOMPARE(
        QProcess::execute(u"ogr2ogr"_s, {u"-f"_s, u"GPKG"_s, gpkg, plain, u"-nln"_s, u"pts"_s}), 0);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(gpkg.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql =
        "PRAGMA writable_schema=ON;"
        "INSERT INTO sqlite_master(type, name, tbl_name, rootpage, sql) VALUES('table', 'vt', "
        "'vt', 0, 'CREATE VIRTUAL TABLE vt USING VirtualText(''" +
        secret.toUtf8() +
        "'', ''UTF-8'', 0, POINT, DOUBLEQUOTE, '':'')');"
        "PRAGMA writable_schema=OFF;";
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QCOMPARE(sqlite3_open(gpkg.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "CREATE VIEW leak AS SELECT ROWID AS fid, COL001 AS name, "
                          "(SELECT geom FROM pts) AS geom FROM vt;"
                          "INSERT INTO gpkg_contents(table_name, data_type, identifier, srs_id) "
                          "VALUES('leak', 'features', 'leak', 4326);"
                          "INSERT INTO gpkg_geometry_columns VALUES('leak', 'geom', 'POINT', "
                          "4326, 0, 0)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    F_Diagram window;
    try {
        window.OpenFile(gpkg);
        QFAIL("a GeoPackage with a virtual table over another file was read");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(u"virtual table"_s), e.what());
    }
    QVERIFY(window.Inputs().empty());
}

void MapWindowTest::aFileThatCannotBeReadIsRefusedInRussian() {
    QTemporaryDir dir;
    F_Diagram window;
    for (const QString& path :
         {Write(dir, u"bad.gpx"_s, "not a gpx"), dir.filePath(u"none.kml"_s)}) {
        try {
            window.OpenFile(path);
            QFAIL("a file that cannot be read was taken");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromStdString(e.what()).contains(u"Файл"_s) ||
                         QString::fromStdString(e.what()).contains(u"файл"_s),
                     e.what());
        }
    }
    QVERIFY(window.Inputs().empty());
    // A shape the choice refuses (a longitude beyond a hundred turns) adds
    // nothing, and the window goes on drawing what it had.
    window.AddInput(
        map::DrawnBox({37.1 * Degree, -55.1 * Degree}, {37.3 * Degree, -55.2 * Degree}));
    const QStringList before = Names(window);
    const std::vector<QPointF> tooFar = {{0, -50 * Degree}, {2e8, -50 * Degree}};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, window.AddInput(map::DrawnRoute(tooFar)));
    QCOMPARE(window.Inputs().size(), size_t(1));
    const int scale = window.Scale();
    window.SetScale(scale - 1);  // drawn anew, twice
    window.SetScale(scale);
    QCOMPARE(Names(window), before);
}

void MapWindowTest::draggedBoxChoosesTheGridsSheets_data() {
    // A box south..north, west..east (degrees) and the sheet's height and
    // width at the scale, worked out from the nesting: 1:1 000 000 is 4 by 6
    // degrees, 1:100 000 a twelfth of it each way, 1:10 000 an eighth of that,
    // 1:5 000 a sixteenth of 1:100 000, 1:2 000 a third of 1:5 000.
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRectF>("box");     // x = west, y = south, degrees
    QTest::addColumn<double>("height");  // arc-seconds
    QTest::addColumn<double>("width");
    QTest::newRow("1:1 000 000") << 0 << QRectF(33.3, 50.5, 10.1, 6.2) << 4 * Degree << 6 * Degree;
    QTest::newRow("1:100 000") << 3 << QRectF(37.1, 55.1, 1.3, 0.55) << 1200.0 << 1800.0;
    QTest::newRow("1:10 000") << 6 << QRectF(37.51, 55.71, 0.1, 0.04) << 150.0 << 225.0;
    QTest::newRow("1:2 000") << 8 << QRectF(37.601, 55.701, 0.011, 0.009) << 25.0 << 37.5;
    QTest::newRow("1:100 000 south") << 3 << QRectF(-60.2, -20.9, 1.1, 0.7) << 1200.0 << 1800.0;
}

void MapWindowTest::draggedBoxChoosesTheGridsSheets() {
    QFETCH(int, scale);
    QFETCH(QRectF, box);
    QFETCH(double, height);
    QFETCH(double, width);
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    window.SetScale(scale);
    // Show the box's place, then drag it with the mouse.
    DiagramView* view = window.View();
    const QRectF scene(box.x() * Degree, -(box.y() + box.height()) * Degree, box.width() * Degree,
                       box.height() * Degree);
    view->Fit(scene, std::cos(box.center().y() * 3.14159265358979 / 180));
    window.findChild<QComboBox*>(u"cb_Tool"_s)->setCurrentIndex(1);
    QCOMPARE(view->CurrentTool(), DiagramView::Tool::Box);
    const QPoint from = view->mapFromScene(scene.topLeft()),
                 to = view->mapFromScene(scene.bottomRight());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), (from + to) / 2);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(window.Inputs().size(), size_t(1));
    // The box drawn is where the mouse went; the grid by hand from its edges.
    const auto& outer = window.Inputs()[0].Areas.at(0).Outer;
    double south = 1e9, north = -1e9, west = 1e9, east = -1e9;
    for (const auto& p : outer) {
        south = std::min(south, p.Lat), north = std::max(north, p.Lat);
        west = std::min(west, p.Lon), east = std::max(east, p.Lon);
    }
    QVERIFY(std::abs(south - box.y() * Degree) < box.height() * Degree / 50);
    QVERIFY(std::abs(east - box.right() * Degree) < box.width() * Degree / 50);
    const int rows = int(std::floor(north / height) - std::floor(south / height)) + 1;
    const int columns = int(std::floor(east / width) - std::floor(west / width)) + 1;
    const auto& chosen = window.Diagram().Chosen();
    QCOMPARE(int(chosen.size()), rows * columns);
    for (const auto& sheet : chosen) {
        const auto e = sheet.Bounds();
        QVERIFY(e.South < north && e.North > south && e.West < east && e.East > west);
        QCOMPARE(sheet.First.Scale(), scale);
    }
}

void MapWindowTest::clickedPolygonAndRouteChooseTheToolsSheets() {
    QTemporaryDir dir;
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    window.SetScale(3);
    DiagramView* view = window.View();
    const QRectF area(36 * Degree, -57 * Degree, 3 * Degree, 2 * Degree);
    view->Fit(area, 0.55);
    const QList<QPointF> corners = {{36.2, 55.3}, {38.7, 55.6}, {37.4, 56.8}};
    const auto pixel = [&](QPointF degrees) {
        return view->mapFromScene(QPointF(degrees.x() * Degree, -degrees.y() * Degree));
    };
    auto* tool = window.findChild<QComboBox*>(u"cb_Tool"_s);
    for (int which : {2, 3}) {  // the polygon, then the route
        tool->setCurrentIndex(which);
        for (const QPointF& c : corners)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pixel(c));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pixel(corners.back()));
    }
    QCOMPARE(window.Inputs().size(), size_t(2));
    QCOMPARE(window.Inputs()[0].Areas.size(), size_t(1));
    QCOMPARE(window.Inputs()[0].Areas[0].Outer.size(), size_t(3));
    QCOMPARE(window.Inputs()[1].Routes.at(0).size(), size_t(3));
    // The same shapes, vertex for vertex, as a GeoJSON file in the sheets'
    // datum for the tool.
    QString ring, line;
    for (const auto& p : window.Inputs()[0].Areas[0].Outer)
        ring += u"[%1,%2],"_s.arg(p.Lon / Degree, 0, 'g', 17).arg(p.Lat / Degree, 0, 'g', 17);
    for (const auto& p : window.Inputs()[1].Routes[0])
        line += u"[%1,%2],"_s.arg(p.Lon / Degree, 0, 'g', 17).arg(p.Lat / Degree, 0, 'g', 17);
    ring += ring.section(u']', 0, 0) + u"]"_s;
    line.chop(1);
    const QString json =
        u"{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":"
        u"\"EPSG:4284\"}},\n"
        "\"features\":[{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Polygon\","
        "\"coordinates\":[[%1]]}},\n"
        "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[%2]}}]}"_s
            .arg(ring, line);
    const QString path = Write(dir, u"drawn.json"_s, json.toUtf8());
    QCOMPARE(Names(window), ToolSheets(path, u"100k"_s));
}

void MapWindowTest::issuedSheetsAndTheSouthernMarkAreDisplayOptions() {
    F_Diagram window;
    window.SetScale(3);
    // Far north 1:100 000 sheets are issued in pairs; south of the equator
    // every sheet is southern.
    window.AddInput(
        map::DrawnBox({100 * Degree, -72.1 * Degree}, {101.6 * Degree, -71.6 * Degree}));
    const QStringList single = Names(window);
    window.findChild<QCheckBox*>(u"ch_Issued"_s)->setChecked(true);
    const QStringList issued = Names(window);
    QVERIFY(issued.size() < single.size());
    int covered = 0;
    for (const auto& sheet : window.Diagram().Chosen()) {
        covered += sheet.Count;
        for (int i = 0; i < sheet.Count; ++i)  // each single sheet inside its issued one
            QVERIFY(single.contains(map::WrittenName(sheet.Sheet(i))));
    }
    QCOMPARE(covered, single.size());

    window.ClearInputs();
    window.AddInput(map::DrawnBox({30.1 * Degree, 10.1 * Degree}, {30.6 * Degree, 10.4 * Degree}));
    for (const QString& name : Names(window))
        QVERIFY2(name.endsWith(u" (Ю.П.)"_s), qPrintable(name));
    window.findChild<QCheckBox*>(u"ch_SouthMark"_s)->setChecked(false);
    for (const QString& name : Names(window))
        QVERIFY2(!name.contains(u"Ю.П."_s), qPrintable(name));
}

void MapWindowTest::foundSheetIsCentredAndDescribed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QStringList>(
        "edges");  // north, south, west, east as the description writes them
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("aNeighbour");
    // N-37: 52..56 N, 36..42 E; sheet 4 of 144: 55°40'..56°, 37°30'..38°;
    // В: the south-west quarter; а: its north-west; 4: its south-east.
    // South of the equator the rows are mirrored: A-37-133 (Ю.П.) touches it.
    QTest::newRow("lowercase, Cyrillic") << u"n-37-4-в-а-4"_s << u"N-37-4-В-а-4"_s << 6
                                         << QStringList{u"55°47'30\" с.ш."_s, u"55°45'00\" с.ш."_s,
                                                        u"37°33'45\" в.д."_s, u"37°37'30\" в.д."_s}
                                         << u"N-37-4-В-а"_s << u"N-37-4-В-а-3"_s;
    QTest::newRow("Latin look-alikes") << u"N-37-4-В-a"_s << u"N-37-4-В-а"_s << 5
                                       << QStringList{u"55°50'00\" с.ш."_s, u"55°45'00\" с.ш."_s,
                                                      u"37°30'00\" в.д."_s, u"37°37'30\" в.д."_s}
                                       << u"N-37-4-В"_s << u"N-37-4-В-б"_s;
    QTest::newRow("southern") << u"A-37-133 (Ю.П.)"_s << u"A-37-133 (Ю.П.)"_s << 3
                              << QStringList{u"0°00'00\" с.ш."_s, u"0°20'00\" ю.ш."_s,
                                             u"36°00'00\" в.д."_s, u"36°30'00\" в.д."_s}
                              << u"A-37-XXXI (Ю.П.)"_s << u"A-37-134 (Ю.П.)"_s;
}

void MapWindowTest::foundSheetIsCentredAndDescribed() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(int, scale);
    QFETCH(QStringList, edges);
    QFETCH(QString, parent);
    QFETCH(QString, aNeighbour);
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    window.FindSheet(typed);
    QCOMPARE(window.Scale(), scale);
    const QString info = window.Info();
    QVERIFY2(info.startsWith(u"Лист "_s + name + u","_s), qPrintable(info));
    QVERIFY2(info.contains(u"Север %1, юг %2, запад %3, восток %4"_s.arg(edges[0], edges[1],
                                                                         edges[2], edges[3])),
             qPrintable(info));
    QVERIFY2(info.contains(u"Входит в: "_s + parent), qPrintable(info));
    QVERIFY2(info.contains(aNeighbour), qPrintable(info));
    QVERIFY(info.contains(u"Делится на: "_s));
    // Centred on it, and outlined.
    DiagramView* view = window.View();
    const QPointF middle = view->mapToScene(view->viewport()->rect().center());
    bool outlined = false;
    for (QGraphicsItem* item : window.Diagram().Scene()->items())
        if (diagram::ItemKind(item->data(diagram::KindKey).toInt()) ==
            diagram::ItemKind::FoundSheet) {
            outlined = item->data(diagram::NameKey).toString() == name;
            QRectF r = static_cast<QGraphicsRectItem*>(item)->rect();
            QVERIFY(r.adjusted(-r.width(), -r.height(), r.width(), r.height()).contains(middle));
        }
    QVERIFY(outlined);

    try {
        window.FindSheet(u"N-37-999"_s);
        QFAIL("a name the core does not read was found");
    } catch (const std::runtime_error& e) {
        QVERIFY(QString::fromStdString(e.what()).startsWith(u"Лист \"N-37-999\" не найден"_s));
    }
}

void MapWindowTest::gaussKrugerCornersAgreeWithCs2cs() {
    if (QStandardPaths::findExecutable(u"cs2cs"_s).isEmpty())
        QSKIP("cs2cs (proj-bin) is not installed");
    const auto sheet = map::FindSheet(u"N-37-4-В-а-4"_s);
    const auto gk = map::GaussKrugerCorners(sheet.Bounds());
    QVERIFY(gk.has_value());
    QCOMPARE(gk->Zone, 7);
    // North-west corner: 55°47'30" N, 37°33'45" E; south-east: 55°45', 37°37'30".
    QProcess cs2cs;
    cs2cs.start(u"cs2cs"_s, {u"-f"_s, u"%.3f"_s, u"EPSG:4284"_s, u"EPSG:28407"_s});
    cs2cs.write("55.7916666666667 37.5625\n55.75 37.625\n");
    cs2cs.closeWriteChannel();
    QVERIFY(cs2cs.waitForFinished(30000));
    const QStringList lines =
        QString::fromUtf8(cs2cs.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const int corner[2] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        const QStringList xy = lines[i].simplified().split(u' ');
        QVERIFY(std::abs(gk->Corners[corner[i]].x() - xy[0].toDouble()) < 0.01);
        QVERIFY(std::abs(gk->Corners[corner[i]].y() - xy[1].toDouble()) < 0.01);
    }
    QVERIFY(gk->Corners[0].y() > 7'000'000 && gk->Corners[0].y() < 8'000'000);  // zone in front
}

void MapWindowTest::clickAndListSelectTogether() {
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    window.SetScale(0);
    window.AddInput(map::DrawnBox({30.5 * Degree, -50.5 * Degree}, {43 * Degree, -57.5 * Degree}));
    QVERIFY(window.Diagram().ChosenNames().size() >= 4);
    auto* list = window.findChild<QListWidget*>(u"lst_Sheets"_s);
    QCOMPARE(list->count(), int(window.Diagram().ChosenNames().size()));
    // The list selects on the map.
    list->setCurrentRow(2);
    QCOMPARE(window.SelectedSheet(), 2);
    QVERIFY(window.Info().startsWith(u"Лист "_s + list->item(2)->text()));
    // A click on the map selects in the list and copies the description.
    DiagramView* view = window.View();
    const QPoint at = view->mapFromScene(window.Diagram().ChosenRect(1).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(window.SelectedSheet(), 1);
    QCOMPARE(list->currentRow(), 1);
    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.startsWith(u"Лист "_s + list->item(1)->text() + u","_s), qPrintable(copied));
    QVERIFY(copied.contains(u"Север "_s));
}

void MapWindowTest::selectionSavedAndReopened_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("GeoPackage") << u"sel.gpkg"_s;
    QTest::newRow("GeoJSON") << u"sel.geojson"_s;
}

void MapWindowTest::selectionSavedAndReopened() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    F_Diagram window;
    window.SetScale(4);
    window.OpenFile(Write(dir, u"walk.gpx"_s, Gpx));
    window.AddInput(
        map::DrawnBox({38.1 * Degree, -55.1 * Degree}, {38.45 * Degree, -55.4 * Degree}));
    const QStringList names = Names(window);
    const QString path = dir.filePath(name);
    window.SaveSelection(path);
    // The sheets layer holds every chosen sheet (read back by ogrinfo, GDAL's own tool).
    if (!QStandardPaths::findExecutable(u"ogrinfo"_s).isEmpty()) {
        QProcess ogrinfo;
        ogrinfo.start(u"ogrinfo"_s, {u"-ro"_s, u"-al"_s, u"-q"_s, path});
        QVERIFY(ogrinfo.waitForFinished(30000));
        const QString listed = QString::fromUtf8(ogrinfo.readAllStandardOutput());
        for (const QString& sheet : names)
            QVERIFY2(listed.contains(u"name (String) = "_s + sheet), qPrintable(sheet));
    }
    F_Diagram reopened;
    reopened.SetScale(4);
    reopened.OpenFile(path);
    QCOMPARE(reopened.Inputs().size(), window.Inputs().size());
    QCOMPARE(Names(reopened), names);
}

void MapWindowTest::chosenSheetsSavedAsTheListFile() {
    QTemporaryDir dir;
    F_Diagram window;
    window.SetScale(3);
    window.AddInput(map::DrawnBox({37.1 * Degree, 0.1 * Degree}, {37.8 * Degree, -0.1 * Degree}));
    const QString path = dir.filePath(u"list.txt"_s);
    window.SaveSelection(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Code page 1251, CR LF: the title, the names, "end".
    QStringList lines =
        QStringDecoder("windows-1251").decode(bytes).operator QString().split(u"\r\n"_s);
    QVERIFY(lines.contains(u"1 : 100 000"_s));
    QVERIFY(lines.contains(u"end"_s));
    for (const QString& sheet : Names(window))
        QVERIFY2(lines.contains(sheet), qPrintable(sheet));
    QVERIFY(Names(window).join(u' ').contains(u"(Ю.П.)"_s));
}

void MapWindowTest::baseMapHoldsTheLandAndNotTheSea_data() {
    QTest::addColumn<QPointF>("place");  // longitude, latitude in degrees
    QTest::addColumn<bool>("land");
    QTest::newRow("Moscow") << QPointF(37.62, 55.75) << true;
    QTest::newRow("Chukotka, west of 180") << QPointF(-175.0, 66.0) << true;
    // Natural Earth stops at 179.9 degrees; the land reaches the meridian.
    QTest::newRow("Chukotka, by 180 in the east") << QPointF(179.97, 67.0) << true;
    QTest::newRow("Chukotka, by 180 in the west") << QPointF(-179.97, 67.0) << true;
    QTest::newRow("Cape Town") << QPointF(18.5, -33.95) << true;
    QTest::newRow("North Atlantic") << QPointF(-30.0, 40.0) << false;
    QTest::newRow("Black Sea") << QPointF(34.0, 43.0) << false;
}

void MapWindowTest::baseMapHoldsTheLandAndNotTheSea() {
    if (!QFile::exists(QString::fromLatin1(map::WorldMapFile)))
        QSKIP("qgis-common's world_map.gpkg is not installed");
    QFETCH(QPointF, place);
    QFETCH(bool, land);
    const QPainterPath& world = map::WorldBaseMap();
    QCOMPARE(world.contains(QPointF(place.x() * Degree, -place.y() * Degree)), land);
    QVERIFY(map::ReadBaseMap(u"/nonexistent/world.gpkg"_s).isEmpty());
}

QTEST_MAIN(MapWindowTest)
#include "MapWindowTest.moc"
