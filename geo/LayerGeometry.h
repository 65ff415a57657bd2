#pragma once
// Inside geo/ only: the geometry of written layers, in the output CRS. A
// sheet's outline is geo::Outline (Crs.h), so that it stays right in another
// datum or projection; the input's points, routes and areas are drawn as given.

#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <memory>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "Crs.h"

namespace sheetpick::geo {

struct InputRecord;

class LayerGeometry {
public:
    // Both CRSs as resolved WKT.
    LayerGeometry(const std::string& sheetWkt, const std::string& outWkt);

    // The output CRS, east first as GIS files keep it.
    OGRSpatialReference& OutSrs() { return outSrs_; }

    // The outline of the sheet with these edges (arc-seconds, as drawn), as a
    // polygon: geo::Outline, within OutlineTolerance of the true one.
    std::unique_ptr<OGRPolygon> Outline(const SheetEdges& edges);
    // The parts of an input of the kinds asked for, as one geometry; null when
    // it has none of them.
    std::unique_ptr<OGRGeometry> Input(const InputRecord& r, bool points, bool routes, bool areas);
    // A point in the output CRS.
    std::unique_ptr<OGRPoint> Point(double latSeconds, double lonSeconds);

    std::vector<Notice> TakeNotices() { return transform_.TakeNotices(); }

private:
    void Add(OGRSimpleCurve& curve, double latSeconds, double lonSeconds);
    std::unique_ptr<OGRLineString> Line(const std::vector<LatLon>& points, bool ring);

    CrsTransform transform_;
    OGRSpatialReference outSrs_;
};

}  // namespace sheetpick::geo
