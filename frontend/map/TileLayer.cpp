#include "map/TileLayer.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "Crs.h"
#include "SheetGrid.h"

namespace map {

namespace {

using sheetpick::ArcSecondsPerDegree;

constexpr double TilePixels = 256;                  // of a standard tile, for choosing the zoom
constexpr double MercatorLimit = 85.0511287798066;  // degrees: the square world's edges
constexpr int TransferTimeoutMs = 20000;
constexpr int KeptImages = 160;  // tiles in memory (256 KB each) before those out of view go

double SecondsPerTile(int z) {
    return 360.0 * ArcSecondsPerDegree / double(1 << z);
}

int Wrapped(int x, int z) {
    const int n = 1 << z;
    return ((x % n) + n) % n;
}

TileKey WrappedKey(const TileKey& key) {
    return {key.Z, Wrapped(key.X, key.Z), key.Y};
}

}  // namespace

size_t qHash(const TileKey& key, size_t seed) {
    return ::qHash(
        (quint64(key.Z) << 48) ^ (quint64(quint32(key.X)) << 24) ^ quint64(quint32(key.Y)), seed);
}

int TileZoomFor(double pixelsPerSecond, int maxZoom) {
    if (!(pixelsPerSecond > 0))
        return 0;
    // Tile pixels per arc-second at zoom z: TilePixels * 2^z / (360 * 3600).
    const double z = std::log2(pixelsPerSecond * SecondsPerTile(0) / TilePixels);
    return std::clamp(int(std::lround(z)), 0, maxZoom);
}

double MercatorRow(double latitudeDegrees) {
    const double phi = latitudeDegrees * std::numbers::pi / 180;
    return (1 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2;
}

std::vector<TileKey> TilesCovering(const QRectF& scene, int z) {
    const int n = 1 << z;
    const double north = std::min(-scene.top() / ArcSecondsPerDegree, MercatorLimit);
    const double south = std::max(-scene.bottom() / ArcSecondsPerDegree, -MercatorLimit);
    if (north <= south || scene.width() <= 0)
        return {};
    const double origin = -sheetpick::HalfTurn;
    const int west = int(std::floor((scene.left() - origin) / SecondsPerTile(z)));
    const int east = int(std::floor((scene.right() - origin) / SecondsPerTile(z)));
    const int top = std::clamp(int(std::floor(MercatorRow(north) * n)), 0, n - 1);
    const int bottom = std::clamp(int(std::floor(MercatorRow(south) * n)), 0, n - 1);
    std::vector<TileKey> tiles;
    for (int y = top; y <= bottom; ++y)
        for (int x = west; x <= east; ++x)
            tiles.push_back({z, x, y});
    return tiles;
}

QString TemplateProblem(const QString& urlTemplate) {
    // Checked as the address of tile 0/0/0: braces are not allowed in a URL.
    QString sample = urlTemplate;
    for (const char* part : {"{z}", "{x}", "{y}"})
        sample.replace(QLatin1String(part), QLatin1String("0"));
    const QUrl url(sample, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        return QStringLiteral(
                   "адрес карты из сети должен начинаться с http:// или https://: \"%1\"")
            .arg(urlTemplate);
    if (url.host().isEmpty())
        return QStringLiteral("в адресе карты из сети нет сервера: \"%1\"").arg(urlTemplate);
    for (const char* part : {"{z}", "{x}", "{y}"})
        if (!urlTemplate.contains(QLatin1String(part)))
            return QStringLiteral("в адресе карты из сети нет %1: \"%2\"")
                .arg(QLatin1String(part), urlTemplate);
    return {};
}

TileLayer::TileLayer(QObject* parent, const QString& cacheFolder)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
    auto* cache = new QNetworkDiskCache(network_);
    const QString folder =
        !cacheFolder.isEmpty()
            ? cacheFolder
            : QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                  .filePath(QStringLiteral("tiles"));
    cache->setCacheDirectory(folder);
    cache->setMaximumCacheSize(DiskCacheBytes);
    network_->setCache(cache);
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void TileLayer::SetSheetDatum(const std::string& sheetCrs) {
    namespace geo = sheetpick::geo;
    toSheets_.reset();
    shift_ = {};
    if (!sheetCrs.empty())
        toSheets_ = std::make_unique<geo::CrsTransform>(geo::ResolveCrs(geo::Wgs84),
                                                        geo::ResolveSheetCrs(sheetCrs));
}

TileLayer::~TileLayer() {
    const auto pending = std::move(pending_);
    pending_.clear();
    for (const auto& reply : pending)
        if (reply && reply->isRunning())
            reply->abort();
}

QString TileLayer::UserAgent() const {
    return QStringLiteral("SheetPick/%1 (desktop map window)")
        .arg(QStringLiteral(SHEETPICK_VERSION));
}

void TileLayer::SetUrlTemplate(const QString& urlTemplate) {
    const QString problem = TemplateProblem(urlTemplate);
    if (!problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    if (urlTemplate == template_ && !stopped_)
        return;
    template_ = urlTemplate;
    Reset();
}

void TileLayer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Reset();
}

void TileLayer::Reset() {
    // The requests under way are let go unread rather than aborted: they are
    // a few at most, and one aborted while it fails has Qt report its error
    // twice.
    pending_.clear();
    images_.clear();
    missing_.clear();
    stopped_ = false;
    if (enabled_)
        StartRequests();
}

QString TileLayer::UrlOf(const TileKey& key) const {
    QString url = template_;
    url.replace(QLatin1String("{z}"), QString::number(key.Z));
    url.replace(QLatin1String("{x}"), QString::number(key.X));
    url.replace(QLatin1String("{y}"), QString::number(key.Y));
    return url;
}

void TileLayer::ShowView(const QRectF& sceneRect, double pixelsPerSecond) {
    shift_ = {};
    const QPointF centre = sceneRect.center();
    const double lat = -centre.y() / ArcSecondsPerDegree;
    if (toSheets_ && std::abs(lat) < MercatorLimit) {
        const double lon = std::remainder(centre.x() / ArcSecondsPerDegree, 360.0);
        try {
            const auto [east, north] = toSheets_->Forward(lon, lat);
            shift_ =
                QPointF((east - lon) * ArcSecondsPerDegree, (north - lat) * ArcSecondsPerDegree);
            if (std::abs(shift_.x()) > ArcSecondsPerDegree ||
                std::abs(shift_.y()) > ArcSecondsPerDegree)
                shift_ = {};  // across the 180th meridian or nonsense: none
        } catch (const std::exception&) {
            shift_ = {};  // no transformation covers the place
        }
    }
    // The scene in WGS 84: x = longitude, y = -latitude.
    const QRectF scene = sceneRect.translated(-shift_.x(), shift_.y());
    int z = TileZoomFor(pixelsPerSecond, MaxZoom);
    std::vector<TileKey> tiles = TilesCovering(scene, z);
    while (z > 0 && tiles.size() > size_t(MaxTilesInView))
        tiles = TilesCovering(scene, --z);
    zoom_ = z;
    // The middle of the view first.
    const QPointF middle = scene.center();
    const auto distance = [&](const TileKey& t) {
        const double side = SecondsPerTile(t.Z);
        const double x = (t.X + 0.5) * side - sheetpick::HalfTurn - middle.x();
        const double y =
            (t.Y + 0.5) / double(1 << t.Z) - MercatorRow(-middle.y() / ArcSecondsPerDegree);
        return std::hypot(x / side, y * (1 << t.Z));
    };
    std::sort(tiles.begin(), tiles.end(),
              [&](const TileKey& a, const TileKey& b) { return distance(a) < distance(b); });
    wanted_ = std::move(tiles);

    QHash<TileKey, bool> inView;
    for (const TileKey& t : wanted_)
        inView.insert(WrappedKey(t), true);
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (inView.contains(it.key())) {
            ++it;
            continue;
        }
        QPointer<QNetworkReply> reply = it.value();
        it = pending_.erase(it);
        if (reply && reply->isRunning())  // a finished reply is not aborted again
            reply->abort();
    }
    if (images_.size() > KeptImages)
        images_.removeIf([&](const auto& entry) { return !inView.contains(entry.key()); });
    if (enabled_)
        StartRequests();
}

void TileLayer::StartRequests() {
    if (stopped_ || !enabled_)
        return;
    for (const TileKey& unwrapped : wanted_) {
        if (pending_.size() >= MaxRequests)
            return;
        const TileKey key = WrappedKey(unwrapped);
        if (images_.contains(key) || pending_.contains(key) || missing_.contains(key))
            continue;
        QNetworkRequest request{QUrl(UrlOf(key))};
        request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        request.setTransferTimeout(TransferTimeoutMs);
        QNetworkReply* reply = network_->get(request);
        ++started_;
        pending_.insert(key, reply);
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, key] { Finished(reply, key); });
    }
}

void TileLayer::Finished(QNetworkReply* reply, TileKey key) {
    reply->deleteLater();
    const auto at = pending_.find(key);
    if (at == pending_.end() || at.value() != reply)
        return;  // cancelled: the view moved on, or the layer was set anew
    pending_.erase(at);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QImage image;
    if (reply->error() == QNetworkReply::NoError)
        image = QImage::fromData(reply->readAll());
    if (image.isNull()) {
        missing_.insert(key, true);
        // No tile at all yet: the address is wrong or the server is away.
        // Without an HTTP answer the server cannot be reached: stop at once.
        if (images_.isEmpty() || !status.isValid()) {
            // The others are left to end as this one did (aborting a reply
            // that is failing makes Qt report its error twice); their
            // answers are let go unread.
            stopped_ = true;
            pending_.clear();
            const QString why = reply->error() != QNetworkReply::NoError
                                    ? reply->errorString()
                                    : QStringLiteral("ответ сервера не рисунок");
            emit Unreachable(QStringLiteral("карта из сети недоступна (%1)").arg(why));
        }
        return;
    }
    images_.insert(key, image);
    emit TileArrived();
    StartRequests();
}

void TileLayer::Draw(QPainter& painter, const QTransform& sceneToDevice,
                     const QRectF& device) const {
    if (!enabled_ || images_.isEmpty())
        return;
    const int z = zoom_;
    const int n = 1 << z;
    const double sx = sceneToDevice.m11(), dx = sceneToDevice.dx();
    const double sy = sceneToDevice.m22(), dy = sceneToDevice.dy();
    if (sx <= 0 || sy <= 0)
        return;
    const double side = SecondsPerTile(z);
    const double origin = -sheetpick::HalfTurn;
    // Scene x and y are in the sheets' datum; the tiles' in WGS 84.
    const double shiftX = shift_.x(), shiftY = shift_.y();
    const int west = int(std::floor(((device.left() - dx) / sx - shiftX - origin) / side));
    const int east = int(std::floor(((device.right() - dx) / sx - shiftX - origin) / side));
    if (east - west > MaxTilesInView)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Each row of pixels takes the tile row under its middle's latitude.
    for (int row = int(std::floor(device.top())); row < int(std::ceil(device.bottom())); ++row) {
        const double latitude = (-((row + 0.5 - dy) / sy) - shiftY) / ArcSecondsPerDegree;
        if (std::abs(latitude) >= MercatorLimit)
            continue;
        const double m = MercatorRow(latitude) * n;
        const int y = std::clamp(int(std::floor(m)), 0, n - 1);
        for (int x = west; x <= east; ++x) {
            const auto image = images_.constFind({z, Wrapped(x, z), y});
            if (image == images_.constEnd())
                continue;
            const double left = (origin + x * side + shiftX) * sx + dx;
            const double right = (origin + (x + 1) * side + shiftX) * sx + dx;
            const int sourceRow =
                std::clamp(int((m - y) * image->height()), 0, image->height() - 1);
            painter.drawImage(QRectF(left, row, right - left, 1), *image,
                              QRectF(0, sourceRow, image->width(), 1));
        }
    }
    painter.restore();
}

}  // namespace map
