// The web map under the sheets, from a tile server of the test's own on
// 127.0.0.1 (tools/TileServer.h): the tiles asked for are those the slippy-map
// formulas (x from longitude, y from the Mercator latitude) give for the
// view's corners; each is drawn where those formulas put it, to the pixel
// row either side of its edges; the cache answers a second look; a server
// that cannot be reached leaves the base map and says so once; addresses
// other than http and https are refused.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "F_Diagram.h"
#include "diagram/DiagramStyle.h"
#include "diagram/DiagramView.h"
#include "map/BaseMap.h"
#include "map/MapInput.h"
#include "map/TileLayer.h"
#include "tools/TileServer.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double Degree = 3600;  // arc-seconds
constexpr double Pi = std::numbers::pi;

// The slippy-map tile numbers (OpenStreetMap's wiki), column unwrapped.
int TileX(double lon, int z) {
    return int(std::floor((lon + 180) / 360 * (1 << z)));
}
int TileY(double lat, int z) {
    const double phi = lat * Pi / 180;
    return int(std::floor((1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / Pi) / 2 * (1 << z)));
}
// Latitude of the north edge of tile row y.
double RowNorth(int y, int z) {
    return std::atan(std::sinh(Pi * (1 - 2.0 * y / (1 << z)))) * 180 / Pi;
}

// A view like the map window's: centred on (lon, lat) degrees, `pixels` to
// the arc-second of longitude, a degree of latitude 1/cos(lat) times taller.
struct View {
    double Lon, Lat, Pixels;
    QSize Size = {800, 600};
    QTransform SceneToDevice() const {
        const double sy = Pixels / std::cos(Lat * Pi / 180);
        return QTransform(Pixels, 0, 0, sy, Size.width() / 2.0 - Lon * Degree * Pixels,
                          Size.height() / 2.0 + Lat * Degree * sy);
    }
    QRectF Scene() const { return SceneToDevice().inverted().mapRect(QRectF(QPointF(), Size)); }
    QPointF Device(double lon, double lat) const {
        return SceneToDevice().map(QPointF(lon * Degree, -lat * Degree));
    }
};

// "z/x/y" of every tile under the scene rectangle at zoom z, by the formulas above.
// Web Mercator ends at 85.0511° north and south.
std::set<QString> TilesUnder(const QRectF& s, int z) {
    constexpr double Edge = 85.0511;
    std::set<QString> out;
    for (int x = TileX(s.left() / Degree, z); x <= TileX(s.right() / Degree, z); ++x)
        for (int y = TileY(std::min(-s.top() / Degree, Edge), z);
             y <= TileY(std::max(-s.bottom() / Degree, -Edge), z); ++y)
            out.insert(u"%1/%2/%3"_s.arg(z).arg(((x % (1 << z)) + (1 << z)) % (1 << z)).arg(y));
    return out;
}
std::set<QString> TilesUnder(const View& view, int z) {
    return TilesUnder(view.Scene(), z);
}

QImage Drawn(const map::TileLayer& layer, const View& view) {
    QImage image(view.Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    layer.Draw(painter, view.SceneToDevice(), QRectF(QPointF(), view.Size));
    return image;
}

bool Near(QColor a, QColor b, int slack = 3) {
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack;
}

}  // namespace

class TileLayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tilesOfTheViewAreAskedFor_data();
    void tilesOfTheViewAreAskedFor();
    void tilesAreDrawnWhereTheyBelong();
    void aSecondLookIsAnsweredByTheCache();
    void requestsOutOfViewAreCancelled();
    void anUnreachableServerIsReportedOnce();
    void addressesOtherThanHttpAreRefused_data();
    void addressesOtherThanHttpAreRefused();
    void theWindowDrawsTilesUnderTheSheets();
    void tilesAreMovedIntoTheSheetsDatum();
    void theWindowKeepsTheSwitchAndTheAddress();

private:
    QTemporaryDir folder_;
    QString Cache(const QString& name) const { return folder_.filePath(u"cache-"_s + name); }
};

void TileLayerTest::initTestCase() {
    QVERIFY(folder_.isValid());
    QStandardPaths::setTestModeEnabled(true);  // the window's own cache
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
}

void TileLayerTest::tilesOfTheViewAreAskedFor_data() {
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("pixels");  // to the arc-second of longitude
    QTest::newRow("Moscow, sheets of 1:100 000") << 37.6 << 55.75 << 0.1;
    QTest::newRow("across the 180th meridian") << 180.2 << 65.0 << 0.01;
    QTest::newRow("south of the equator") << 18.5 << -33.9 << 0.5;
    QTest::newRow("the whole world") << 0.0 << 0.0 << 0.0005;
}

void TileLayerTest::tilesOfTheViewAreAskedFor() {
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(double, pixels);
    TileServer server;
    map::TileLayer layer(nullptr, Cache(QString::fromLatin1(QTest::currentDataTag())));
    layer.SetUrlTemplate(server.UrlTemplate());
    layer.SetEnabled(true);
    QSignalSpy arrived(&layer, &map::TileLayer::TileArrived);
    const View view{lon, lat, pixels};
    layer.ShowView(view.Scene(), pixels);
    // A tile pixel comes within a factor of sqrt(2) of a window pixel.
    const double tilePixels = 256.0 * (1 << layer.Zoom()) / (360 * Degree);
    QVERIFY2(layer.Zoom() == 0 ||
                 (tilePixels >= pixels / std::sqrt(2.0) && tilePixels <= pixels * std::sqrt(2.0)),
             qPrintable(u"zoom %1"_s.arg(layer.Zoom())));
    const std::set<QString> expected = TilesUnder(view, layer.Zoom());
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), int(expected.size()), 20000);
    QCOMPARE(std::set<QString>(server.Paths.begin(), server.Paths.end()), expected);
    QCOMPARE(server.Paths.size(), int(expected.size()));  // each once
    QCOMPARE(server.UserAgent, "SheetPick/" SHEETPICK_VERSION " (desktop map window)");
}

void TileLayerTest::tilesAreDrawnWhereTheyBelong() {
    TileServer server;
    map::TileLayer layer(nullptr, Cache(u"drawn"_s));
    layer.SetUrlTemplate(server.UrlTemplate());
    layer.SetEnabled(true);
    QSignalSpy arrived(&layer, &map::TileLayer::TileArrived);
    const View view{37.6, 62.0, 0.02};  // far north, where Mercator stretches most
    layer.ShowView(view.Scene(), view.Pixels);
    const int z = layer.Zoom();
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), int(TilesUnder(view, z).size()), 20000);
    const QImage image = Drawn(layer, view);

    // Each tile edge inside the view: the pixel rows and columns either side
    // hold the tiles on either side.
    const QRectF s = view.Scene();
    int checked = 0;
    for (int y = TileY(-s.top() / Degree, z) + 1; y <= TileY(-s.bottom() / Degree, z); ++y) {
        const double edge = view.Device(view.Lon, RowNorth(y, z)).y();
        for (int x = TileX(s.left() / Degree, z); x <= TileX(s.right() / Degree, z); ++x) {
            const double middle = view.Device((x + 0.5) * 360.0 / (1 << z) - 180, 0).x();
            if (middle < 0 || middle >= image.width())
                continue;
            QCOMPARE(image.pixelColor(int(middle), int(std::floor(edge - 1))),
                     TileColour(z, x, y - 1));
            QCOMPARE(image.pixelColor(int(middle), int(std::floor(edge + 1))), TileColour(z, x, y));
            ++checked;
        }
    }
    for (int x = TileX(s.left() / Degree, z) + 1; x <= TileX(s.right() / Degree, z); ++x) {
        const double edge = view.Device(x * 360.0 / (1 << z) - 180, 0).x();
        const int y = TileY(view.Lat, z);
        QCOMPARE(image.pixelColor(int(std::floor(edge - 1)), 300), TileColour(z, x - 1, y));
        QCOMPARE(image.pixelColor(int(std::floor(edge + 1)), 300), TileColour(z, x, y));
        ++checked;
    }
    QVERIFY(checked >= 4);
    // Places by their longitude and latitude, anywhere in the view.
    for (const QPointF place : {QPointF(36.1, 61.3), QPointF(39.0, 62.6), QPointF(37.6, 62.0)}) {
        const QPointF at = view.Device(place.x(), place.y());
        QCOMPARE(image.pixelColor(at.toPoint()),
                 TileColour(z, TileX(place.x(), z), TileY(place.y(), z)));
    }
}

void TileLayerTest::aSecondLookIsAnsweredByTheCache() {
    TileServer server;
    const View here{30.3, 59.9, 0.05}, there{-70.0, -33.0, 0.05};
    {
        map::TileLayer layer(nullptr, Cache(u"second"_s));
        layer.SetUrlTemplate(server.UrlTemplate());
        layer.SetEnabled(true);
        QSignalSpy arrived(&layer, &map::TileLayer::TileArrived);
        layer.ShowView(here.Scene(), here.Pixels);
        const int count = int(TilesUnder(here, layer.Zoom()).size());
        QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), count, 20000);
        layer.ShowView(there.Scene(), there.Pixels);
        QTRY_COMPARE_WITH_TIMEOUT(arrived.count(),
                                  count + int(TilesUnder(there, layer.Zoom()).size()), 20000);
        const qsizetype asked = server.Paths.size();
        layer.ShowView(here.Scene(), here.Pixels);  // back: the tiles are at hand
        QTest::qWait(200);
        QCOMPARE(server.Paths.size(), asked);
        QCOMPARE(
            Drawn(layer, here).pixelColor(400, 300),
            TileColour(layer.Zoom(), TileX(here.Lon, layer.Zoom()), TileY(here.Lat, layer.Zoom())));
    }
    // A new layer on the same disk cache: the tiles come from the disk.
    const qsizetype asked = server.Paths.size();
    map::TileLayer again(nullptr, Cache(u"second"_s));
    again.SetUrlTemplate(server.UrlTemplate());
    again.SetEnabled(true);
    QSignalSpy arrived(&again, &map::TileLayer::TileArrived);
    again.ShowView(here.Scene(), here.Pixels);
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), int(TilesUnder(here, again.Zoom()).size()), 20000);
    QCOMPARE(server.Paths.size(), asked);
}

void TileLayerTest::requestsOutOfViewAreCancelled() {
    TileServer server;
    server.Hold();
    map::TileLayer layer(nullptr, Cache(u"cancelled"_s));
    layer.SetUrlTemplate(server.UrlTemplate());
    layer.SetEnabled(true);
    QSignalSpy arrived(&layer, &map::TileLayer::TileArrived);
    const View first{37.6, 55.75, 0.05}, second{-100.0, 40.0, 0.05};
    layer.ShowView(first.Scene(), first.Pixels);
    QTRY_COMPARE(server.Paths.size(), qsizetype(map::TileLayer::MaxRequests));
    // Only so many at a time, while the server keeps them waiting.
    QTest::qWait(200);
    QCOMPARE(server.Paths.size(), qsizetype(map::TileLayer::MaxRequests));
    // The view moves away: the waiting requests give way to the new view's.
    layer.ShowView(second.Scene(), second.Pixels);
    const std::set<QString> secondTiles = TilesUnder(second, layer.Zoom());
    QTRY_COMPARE(server.Paths.size(), qsizetype(2 * map::TileLayer::MaxRequests));
    for (int i = map::TileLayer::MaxRequests; i < server.Paths.size(); ++i)
        QVERIFY2(secondTiles.count(server.Paths[i]), qPrintable(server.Paths[i]));
    server.Release();
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), int(secondTiles.size()), 20000);
    QTest::qWait(200);
    QCOMPARE(arrived.count(), int(secondTiles.size()));  // none of the first view's
}

void TileLayerTest::anUnreachableServerIsReportedOnce() {
    // A port that was free a moment ago: nobody answers there.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    const QString dead = u"http://127.0.0.1:%1/{z}/{x}/{y}.png"_s.arg(port);

    map::TileLayer layer(nullptr, Cache(u"unreachable"_s));
    layer.SetUrlTemplate(dead);
    layer.SetEnabled(true);
    QSignalSpy unreachable(&layer, &map::TileLayer::Unreachable);
    const View view{37.6, 55.75, 0.05};
    layer.ShowView(view.Scene(), view.Pixels);
    QTRY_COMPARE_WITH_TIMEOUT(unreachable.count(), 1, 20000);
    QVERIFY(layer.Stopped());
    const int started = layer.RequestsStarted();
    QVERIFY(started <= map::TileLayer::MaxRequests);
    for (const double lon : {10.0, 20.0, 30.0})  // moving on asks nothing more
        layer.ShowView(View{lon, 50.0, 0.05}.Scene(), 0.05);
    QTest::qWait(300);
    QCOMPARE(unreachable.count(), 1);
    QCOMPARE(layer.RequestsStarted(), started);

    // The window: the base map stays, and the status line says it once.
    if (!QFile::exists(QString::fromLatin1(map::WorldMapFile)))
        QSKIP("qgis-common's world_map.gpkg is not installed");
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    window.findChild<QCheckBox*>(u"ch_BaseMap"_s)->setChecked(true);
    window.SetTileUrl(dead);
    window.SetTilesShown(true);
    window.SetScale(0);
    window.AddInput(
        map::DrawnBox(QPointF(36 * Degree, -54 * Degree), QPointF(38 * Degree, -56 * Degree)));
    auto* status = window.findChild<QLabel*>(u"lb_Status"_s);
    QTRY_VERIFY_WITH_TIMEOUT(window.Tiles().Stopped(), 20000);
    window.View()->ZoomAt(0.8, window.View()->viewport()->rect().center());
    QApplication::processEvents();
    QCOMPARE(status->text().count(u"карта из сети недоступна"_s), 1);
    // Land inside a neighbour sheet, away from its edges and name: the
    // base map's colour.
    const QImage shot = window.View()->viewport()->grab().toImage();
    const QPoint land = window.View()->mapFromScene(QPointF(40.5 * Degree, -57.3 * Degree));
    QVERIFY(Near(shot.pixelColor(land), diagram::BaseMapBrush().color()));
}

void TileLayerTest::addressesOtherThanHttpAreRefused_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << u"file:///tmp/{z}/{x}/{y}.png"_s;
    QTest::newRow("ftp") << u"ftp://example.org/{z}/{x}/{y}.png"_s;
    QTest::newRow("javascript") << u"javascript:alert('{z}{x}{y}')"_s;
    QTest::newRow("no scheme") << u"tile.openstreetmap.org/{z}/{x}/{y}.png"_s;
    QTest::newRow("no host") << u"https:///{z}/{x}/{y}.png"_s;
    QTest::newRow("no {y}") << u"https://tile.openstreetmap.org/{z}/{x}.png"_s;
}

void TileLayerTest::addressesOtherThanHttpAreRefused() {
    QFETCH(QString, address);
    map::TileLayer layer(nullptr, Cache(u"refused"_s));
    layer.SetEnabled(true);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, layer.SetUrlTemplate(address));
    QCOMPARE(layer.UrlTemplate(), QString::fromLatin1(map::DefaultTileUrl));
    QCOMPARE(layer.RequestsStarted(), 0);
    // The window keeps the address before, in its field and its settings.
    F_Diagram window;
    const QString before = window.findChild<QLineEdit*>(u"le_TileUrl"_s)->text();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, window.SetTileUrl(address));
    QCOMPARE(window.findChild<QLineEdit*>(u"le_TileUrl"_s)->text(), before);
    QCOMPARE(window.Tiles().UrlTemplate(), before);
}

void TileLayerTest::theWindowDrawsTilesUnderTheSheets() {
    TileServer server;
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    window.findChild<QCheckBox*>(u"ch_BaseMap"_s)->setChecked(false);
    window.SetTileUrl(server.UrlTemplate());
    window.SetTilesShown(true);
    window.SetScale(3);  // 1:100 000
    // One sheet, N-37-4 (55°40'..56°00' N, 37°30'..38°00' E), and its ring.
    window.AddInput(map::DrawnBox(QPointF(37.7 * Degree, -55.8 * Degree),
                                  QPointF(37.8 * Degree, -55.9 * Degree)));
    DiagramView* view = window.View();
    QTRY_VERIFY_WITH_TIMEOUT(!server.Paths.isEmpty(), 20000);
    const int z = window.Tiles().Zoom();
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    const std::set<QString> tiles = TilesUnder(shown, z);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(tiles.begin(), tiles.end(),
                    [&](const QString& t) { return server.Paths.contains(t); }),
        20000);
    QImage shot;
    const auto pixel = [&](double lon, double lat) {
        return shot.pixelColor(view->mapFromScene(QPointF(lon * Degree, -lat * Degree)));
    };
    const auto tile = [&](double lon, double lat) {
        return TileColour(z, TileX(lon, z), TileY(lat, z));
    };
    // Every tile asked for has come (and been drawn).
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = view->viewport()->grab().toImage(), Near(pixel(37.1, 55.95), tile(37.1, 55.95))),
        20000);
    // In the neighbour sheet to the west (N-37-3), a quarter in from its corner:
    // the tile's own colour.
    for (const QPointF place : {QPointF(37.1, 55.95), QPointF(37.4, 55.72)})
        QVERIFY2(Near(pixel(place.x(), place.y()), tile(place.x(), place.y())),
                 qPrintable(pixel(place.x(), place.y()).name()));
    // In the chosen sheet: the tile through the sheet's thin fill.
    const QColor fill = diagram::ChosenOverTilesBrush().color(), under = tile(37.62, 55.93);
    const double a = fill.alphaF();
    const QColor blended(int(under.red() * (1 - a) + fill.red() * a),
                         int(under.green() * (1 - a) + fill.green() * a),
                         int(under.blue() * (1 - a) + fill.blue() * a));
    QVERIFY2(Near(pixel(37.62, 55.93), blended, 4),
             qPrintable(pixel(37.62, 55.93).name() + u" "_s + blended.name()));
}

void TileLayerTest::tilesAreMovedIntoTheSheetsDatum() {
    if (QStandardPaths::findExecutable(u"cs2cs"_s).isEmpty())
        QSKIP("cs2cs (proj-bin) is not installed");
    TileServer server;
    F_Diagram window;
    window.resize(900, 600);
    window.show();
    window.findChild<QCheckBox*>(u"ch_BaseMap"_s)->setChecked(false);
    window.SetTileUrl(server.UrlTemplate());
    window.SetTilesShown(true);
    window.FindSheet(u"N-37-4-В-а-1"_s);  // 1:10 000, centred in the view
    DiagramView* view = window.View();
    view->ZoomAt(4, view->viewport()->rect().center());  // where 120 m are many pixels
    const QPointF middle = view->mapToScene(view->viewport()->rect().center());
    const double lon = middle.x() / Degree, lat = -middle.y() / Degree;

    // PROJ's own tool: where WGS 84's (lat, lon) lies in SK-42.
    QProcess cs2cs;
    cs2cs.start(u"cs2cs"_s, {u"-d"_s, u"8"_s, u"EPSG:4326"_s, u"EPSG:4284"_s});
    cs2cs.write(QByteArray::number(lat, 'f', 8) + ' ' + QByteArray::number(lon, 'f', 8) + '\n');
    cs2cs.closeWriteChannel();
    QVERIFY(cs2cs.waitForFinished(30000));
    const QStringList out = QString::fromLatin1(cs2cs.readAllStandardOutput())
                                .split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    QVERIFY(out.size() >= 2);
    const QPointF shift((out[1].toDouble() - lon) * Degree, (out[0].toDouble() - lat) * Degree);
    QVERIFY(std::abs(window.Tiles().DatumShift().x() - shift.x()) < 0.05);
    QVERIFY(std::abs(window.Tiles().DatumShift().y() - shift.y()) < 0.05);

    // The tile edge nearest the middle, in WGS 84, then moved by cs2cs's shift.
    const int z = window.Tiles().Zoom();
    const double side = 360.0 / (1 << z);
    const int edge = int(std::lround((lon - shift.x() / Degree + 180) / side));
    const double x =
        view->mapFromScene(QPointF((edge * side - 180) * Degree + shift.x(), middle.y())).x();
    QVERIFY2(shift.x() * view->transform().m11() > 4, "the shift shows by several pixels");
    const int row = view->viewport()->rect().center().y() + 17;
    const int y = TileY(-(view->mapToScene(QPoint(0, row)).y() - shift.y()) / Degree, z);
    const QColor west = TileColour(z, edge - 1, y), east = TileColour(z, edge, y);
    const auto nearer = [](QColor c, QColor a, QColor b) {
        const auto d = [&](QColor o) {
            return std::abs(c.red() - o.red()) + std::abs(c.green() - o.green()) +
                   std::abs(c.blue() - o.blue());
        };
        return d(a) < d(b);
    };
    // Without the shift, both pixels would lie east of the edge.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = view->viewport()->grab().toImage(),
                              nearer(shot.pixelColor(int(x) - 2, row), west, east)),
                             20000);
    QVERIFY(nearer(shot.pixelColor(int(x) + 2, row), east, west));
}

void TileLayerTest::theWindowKeepsTheSwitchAndTheAddress() {
    const QString address = u"http://127.0.0.1:9/{z}/{x}/{y}.png"_s;
    {
        F_Diagram window;
        window.SetTileUrl(address);
        window.SetTilesShown(true);
        window.SetTilesShown(false);
        window.findChild<QCheckBox*>(u"ch_Tiles"_s)->setChecked(true);
    }
    F_Diagram again;
    QVERIFY(again.findChild<QCheckBox*>(u"ch_Tiles"_s)->isChecked());
    QVERIFY(again.Tiles().Enabled());
    QCOMPARE(again.findChild<QLineEdit*>(u"le_TileUrl"_s)->text(), address);
    QCOMPARE(again.Tiles().UrlTemplate(), address);
    again.SetTilesShown(false);
}

QTEST_MAIN(TileLayerTest)
#include "TileLayerTest.moc"
