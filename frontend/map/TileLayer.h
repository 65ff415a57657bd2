#pragma once
// The optional tile layer under the sheets: square XYZ tiles of a web map
// (OpenStreetMap's by default) fetched from a URL template such as
// "https://tile.openstreetmap.org/{z}/{x}/{y}.png".
//
// The tiles are in Web Mercator; the map window draws longitude and latitude
// straight (x = longitude, y = -latitude, arc-seconds, a degree of longitude
// `aspect` of a degree of latitude). A tile is therefore drawn one row of the
// window's pixels at a time: each row of the window takes the row of the tile
// whose Mercator latitude lies under the row's middle, so that the tile's
// edges fall on the pixel rows their latitudes fall on, like the sheets'.
// The tiles' coordinates are WGS 84; with SetSheetDatum the whole layer is
// moved by the shift from WGS 84 to the sheets' datum at the middle of the
// view (geo/'s transformation, the files' own), so that roads on the tiles
// meet tracks read from files; the shift changes too slowly across a view to
// show. Without it (the default), the tiles are drawn as they are.
//
// Fetching: at most MaxRequests at a time, through one QNetworkAccessManager
// with a bounded disk cache; requests no longer in view are cancelled when
// the view moves. The first failure to reach the server stops the layer (no
// retries) and is reported once by Unreachable(); setting the template again
// or switching the layer on again starts afresh.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QPainter;

namespace sheetpick::geo {
class CrsTransform;
}

namespace map {

inline constexpr const char* DefaultTileUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// One tile: zoom z (2^z tiles each way), column x from longitude -180°
// eastwards, row y from latitude 85.0511° southwards.
struct TileKey {
    int Z = 0, X = 0, Y = 0;
    friend bool operator==(const TileKey&, const TileKey&) = default;
};
size_t qHash(const TileKey& key, size_t seed = 0);

// The tile zoom for a view that draws `pixelsPerSecond` pixels to the
// arc-second of longitude: the one whose tile pixels come nearest to the
// window's pixels, within 0..maxZoom.
int TileZoomFor(double pixelsPerSecond, int maxZoom);
// The Web Mercator row coordinate (0 at the north edge, 1 at the south) of
// a latitude in degrees.
double MercatorRow(double latitudeDegrees);
// The tiles, columns unwrapped (outside 0..2^z-1 past the 180th meridian),
// that cover the scene rectangle `scene` at zoom `z`.
std::vector<TileKey> TilesCovering(const QRectF& scene, int z);

// Why a URL template is refused (in Russian), or an empty string: only http
// and https with a host, and {z}, {x} and {y} each present.
QString TemplateProblem(const QString& urlTemplate);

class TileLayer : public QObject {
    Q_OBJECT

public:
    // Tiles cached on disk in `cacheFolder` (QStandardPaths::CacheLocation's
    // "tiles" folder when empty).
    explicit TileLayer(QObject* parent = nullptr, const QString& cacheFolder = {});
    ~TileLayer() override;

    static constexpr int MaxRequests = 2;  // at a time, as tile servers ask
    static constexpr int MaxZoom = 19;
    static constexpr int MaxTilesInView = 120;  // beyond this the zoom is lowered
    static constexpr qint64 DiskCacheBytes = 200LL * 1024 * 1024;

    // Throws std::runtime_error (in Russian) for a template TemplateProblem
    // refuses, keeping the one before.
    void SetUrlTemplate(const QString& urlTemplate);
    QString UrlTemplate() const { return template_; }
    // The sheets' geographic CRS ("EPSG:4284"); empty: the tiles are drawn
    // in WGS 84 as they are. Throws sheetpick::geo::GeoError for an unknown CRS.
    void SetSheetDatum(const std::string& sheetCrs);
    // WGS 84 to the sheets' datum at the middle of the view now, arc-seconds
    // (east, north); none where no transformation covers the place.
    QPointF DatumShift() const { return shift_; }
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    // The layer gave up after a failure (until set again).
    bool Stopped() const { return stopped_; }

    // The view now shows the scene rectangle `scene` at `pixelsPerSecond`
    // pixels to the arc-second of longitude: fetches what is missing,
    // cancels what is no longer wanted.
    void ShowView(const QRectF& scene, double pixelsPerSecond);
    // Draws the tiles at hand under `sceneToDevice` (scale and translation
    // only) into the device rectangle `device`.
    void Draw(QPainter& painter, const QTransform& sceneToDevice, const QRectF& device) const;

    int Zoom() const { return zoom_; }
    // Requests started since the layer was made (the cache answers some).
    int RequestsStarted() const { return started_; }
    QString UserAgent() const;

signals:
    void TileArrived();
    // Once per start: the server could not be reached (message in Russian).
    void Unreachable(const QString& message);

private:
    void StartRequests();
    void Finished(QNetworkReply* reply, TileKey key);
    void Reset();
    QString UrlOf(const TileKey& key) const;

    QNetworkAccessManager* network_;
    std::unique_ptr<sheetpick::geo::CrsTransform> toSheets_;  // from WGS 84; null: none
    QPointF shift_;
    QString template_ = QString::fromLatin1(DefaultTileUrl);
    bool enabled_ = false;
    bool stopped_ = false;
    int zoom_ = 0;
    int started_ = 0;
    std::vector<TileKey> wanted_;    // of the view, unwrapped, nearest the middle first
    QHash<TileKey, QImage> images_;  // wrapped keys
    QHash<TileKey, QPointer<QNetworkReply>> pending_;  // wrapped keys
    QHash<TileKey, bool> missing_;                     // the server had none
};

}  // namespace map
