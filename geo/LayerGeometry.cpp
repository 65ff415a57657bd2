#include "LayerGeometry.h"

#include "SheetLayerWriter.h"

namespace sheetpick::geo {

namespace {

constexpr double SecondsPerDegree = ArcSecondsPerDegree;

}  // namespace

LayerGeometry::LayerGeometry(const std::string& sheetWkt, const std::string& outWkt)
    : transform_(sheetWkt, outWkt) {
    outSrs_.importFromWkt(outWkt.c_str());
    outSrs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
}

void LayerGeometry::Add(OGRSimpleCurve& curve, double latSeconds, double lonSeconds) {
    const auto [x, y] =
        transform_.Forward(lonSeconds / SecondsPerDegree, latSeconds / SecondsPerDegree);
    curve.addPoint(x, y);
}

std::unique_ptr<OGRPoint> LayerGeometry::Point(double latSeconds, double lonSeconds) {
    const auto [x, y] =
        transform_.Forward(lonSeconds / SecondsPerDegree, latSeconds / SecondsPerDegree);
    return std::make_unique<OGRPoint>(x, y);
}

std::unique_ptr<OGRPolygon> LayerGeometry::Outline(const SheetEdges& edges) {
    auto ring = std::make_unique<OGRLinearRing>();
    for (const auto& [x, y] : geo::Outline(transform_, edges))
        ring->addPoint(x, y);
    auto polygon = std::make_unique<OGRPolygon>();
    polygon->addRingDirectly(ring.release());
    return polygon;
}

std::unique_ptr<OGRLineString> LayerGeometry::Line(const std::vector<LatLon>& points, bool ring) {
    std::unique_ptr<OGRLineString> line(ring ? new OGRLinearRing : new OGRLineString);
    for (const LatLon& p : points)
        Add(*line, p.Lat, p.Lon);
    if (ring)
        static_cast<OGRLinearRing*>(line.get())->closeRings();
    return line;
}

std::unique_ptr<OGRGeometry> LayerGeometry::Input(const InputRecord& r, bool points, bool routes,
                                                  bool areas) {
    auto multiPoint = std::make_unique<OGRMultiPoint>();
    auto multiLine = std::make_unique<OGRMultiLineString>();
    auto multiPolygon = std::make_unique<OGRMultiPolygon>();
    if (points)
        for (const LatLon& p : r.Points)
            multiPoint->addGeometryDirectly(Point(p.Lat, p.Lon).release());
    if (routes)
        for (const auto& route : r.Routes)
            multiLine->addGeometryDirectly(Line(route, false).release());
    if (areas)
        for (const AreaPolygon& area : r.Areas) {
            auto polygon = std::make_unique<OGRPolygon>();
            polygon->addRingDirectly(static_cast<OGRLinearRing*>(Line(area.Outer, true).release()));
            for (const auto& hole : area.Holes)
                polygon->addRingDirectly(static_cast<OGRLinearRing*>(Line(hole, true).release()));
            multiPolygon->addGeometryDirectly(polygon.release());
        }
    const int kinds = !multiPoint->IsEmpty() + !multiLine->IsEmpty() + !multiPolygon->IsEmpty();
    if (kinds > 1) {
        auto all = std::make_unique<OGRGeometryCollection>();
        for (OGRGeometryCollection* part :
             {static_cast<OGRGeometryCollection*>(multiPoint.get()),
              static_cast<OGRGeometryCollection*>(multiLine.get()),
              static_cast<OGRGeometryCollection*>(multiPolygon.get())})
            for (const OGRGeometry* g : *part)
                all->addGeometry(g);
        return all;
    }
    if (!multiPolygon->IsEmpty())
        return multiPolygon;
    if (!multiLine->IsEmpty())
        return multiLine;
    if (!multiPoint->IsEmpty())
        return multiPoint;
    return nullptr;
}

}  // namespace sheetpick::geo
