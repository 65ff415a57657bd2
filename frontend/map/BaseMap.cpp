#include "map/BaseMap.h"

#include <QFileInfo>
#include <QPolygonF>
#include <cmath>

#include "Crs.h"
#include "FeatureReader.h"

namespace map {

namespace {

constexpr double KeptStep = 20;  // arc-seconds between kept vertices, about 600 m

// Natural Earth's countries stop 0.1 degree short of the 180th meridian;
// their edges there are taken to it, so that no strip of sea shows.
constexpr double CutAt = 179.9 * sheetpick::ArcSecondsPerDegree - 1;  // arc-seconds

QPolygonF Thinned(const std::vector<sheetpick::LatLon>& ring) {
    QPolygonF out;
    for (const auto& p : ring) {
        const double lon =
            std::abs(p.Lon) >= CutAt ? std::copysign(double(sheetpick::HalfTurn), p.Lon) : p.Lon;
        const QPointF at(lon, -p.Lat);
        if (out.isEmpty() ||
            std::abs(at.x() - out.back().x()) + std::abs(at.y() - out.back().y()) >= KeptStep)
            out << at;
    }
    return out;
}

}  // namespace

QPainterPath ReadBaseMap(const QString& file) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!QFileInfo(file).isFile())
        return path;
    try {
        sheetpick::geo::ReadOptions options;
        options.Layers = {"countries"};
        options.SheetCrs = sheetpick::geo::Wgs84;  // no datum change: see the header
        auto source = sheetpick::geo::FeatureSource::Open(file.toStdString(), options);
        if (!source)
            return path;
        source->ForEach([&](const sheetpick::geo::Feature& f) {
            for (const auto& area : f.Areas) {
                const QPolygonF outer = Thinned(area.Outer);
                if (outer.size() >= 3)
                    path.addPolygon(outer), path.closeSubpath();
            }
        });
    } catch (const std::exception&) {
        return QPainterPath();
    }
    return path;
}

const QPainterPath& WorldBaseMap() {
    static const QPainterPath world = ReadBaseMap(QString::fromLatin1(WorldMapFile));
    return world;
}

}  // namespace map
