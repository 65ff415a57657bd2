#include "map/BaseMap.h"

#include <QFileInfo>
#include <QPolygonF>
#include <cmath>

#include "Crs.h"
#include "FeatureReader.h"

namespace map {

namespace {

constexpr double KeptStep = 20;  // arc-seconds between kept vertices, about 600 m

QPolygonF Thinned(const std::vector<sheetpick::LatLon>& ring) {
    QPolygonF out;
    for (const auto& p : ring) {
        const QPointF at(p.Lon, -p.Lat);
        if (out.isEmpty() || std::abs(at.x() - out.back().x()) + std::abs(at.y() - out.back().y()) >= KeptStep)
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
