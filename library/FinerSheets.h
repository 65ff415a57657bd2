#pragma once
// The 1:5 000 and 1:2 000 sheets that a point or a segment meets, beside the
// tree of the seven scales (which stops at 1:10 000 and stays as it is).
//
// A 1:10 000 sheet holds 2 x 2 sheets of 1:5 000 (112.5" x 75") and 6 x 6 of
// 1:2 000 (37.5" x 25"). The finer sheets are found inside the 1:10 000
// cells that the line tracer hands over, so they always nest in the 1:10 000
// sheets the tree chooses for the same segment. In each cell the segment, as
// the tracer walks it (straight in longitude and latitude in the plane, the
// great circle on the sphere; latitudes by their absolute value), is cut into
// the finer grid's columns: on each column [a, b] of the cell the segment's
// latitudes fill one closed range, from its lowest to its highest point over
// that stretch of longitude (the ends of the stretch, and on the sphere the
// vertex of the great circle when it lies inside), and every finer row that
// range meets is taken.
//
// Sheets are closed rectangles here, as the tracer treats its cells: a
// segment that runs along an edge or through a corner gets the sheets on both
// sides, and a point on an edge gets both sheets. The ranges are computed in
// double precision and then widened by FinerMargin, so rounding can add a
// sheet that the segment passes within that margin of, but never drop one it
// meets.

#include <cstdint>
#include <set>
#include <vector>

#include "LineTracer.h"
#include "SheetGrid.h"
#include "SheetId.h"

namespace sheetpick {

inline constexpr int FiveThousandScale = 7;  // index of 1:5 000 in Scales
inline constexpr int TwoThousandScale = 8;   // index of 1:2 000

// How far past its exact course (arc-seconds, about 0.03 mm on the ground) a
// segment is taken to reach. Far above the rounding of the computation (below
// 1e-9") and far below any real distance.
inline constexpr double FinerMargin = 1e-6;

// The finer sheets inside one 1:10 000 cell that a segment meets.
class FinerCellCutter {
public:
    // `segment` as OrientSegment gives it; `projection` 0 (plane) or 1 (sphere).
    FinerCellCutter(const TracedSegment& segment, int32_t projection);

    // Appends to `out` the sheets of `scale` (7 or 8) that the segment meets
    // inside the 1:10 000 cell that holds the point (lon, lat), given in the
    // tracer's frame (east longitude as the tracer hands it over, past 360
    // degrees on the far side of the 180th meridian). Sheets are northern.
    void Cut(int32_t lon, int32_t lat, int scale, std::vector<SheetId>& out) const;

    // The lowest and highest latitude of the segment over the longitudes
    // lo <= lon <= hi (within the segment's own), arc-seconds.
    void LatitudeRange(double lo, double hi, double& low, double& high) const;

private:
    // Latitude of the great circle at longitude lon (sphere only).
    double GreatCircleLatitude(double lon) const;

    TracedSegment Segment;
    bool Sphere;
    bool Meridian;              // both ends on one meridian
    double TanO = 0, TanE = 0;  // tangents of the end latitudes
    double SinD = 0;            // of the longitude difference
    double VertexLon = 0;       // where the great circle is highest, or half a turn off
};

// Traces segments at the finer scales: the line tracer for the 1:10 000
// cells, a cutter inside each. Carries its own state, like the tracer.
class FinerSheetTracer {
public:
    explicit FinerSheetTracer(int32_t projection = PlaneProjection) : Cells(projection) {}

    void SetProjection(int32_t mode) { Cells.SetProjection(mode); }
    int32_t GetProjection() const { return Cells.GetProjection(); }

    // As LineTracer::Check: throws std::invalid_argument for what the tracer refuses.
    void Check(double Lon1, double Lat1, double Lon2, double Lat2) const {
        Cells.Check(Lon1, Lat1, Lon2, Lat2);
    }

    // Calls sink(const SheetId&) for each sheet of `scale` (7 or 8) that the
    // segment from (Lon1, Lat1) to (Lon2, Lat2) meets, arc-seconds as
    // TMap_All::AddLine takes them; a point is a segment whose ends coincide.
    // A sheet may come more than once. Checks nothing: see Check.
    template <class Sink>
    void Trace(double Lon1, double Lat1, double Lon2, double Lat2, int scale, Sink&& sink) {
        const FinerCellCutter cutter(OrientSegment(Lon1, Lat1, Lon2, Lat2), GetProjection());
        Cells.Trace(Lon1, Lat1, Lon2, Lat2, [&](int32_t lon, int32_t lat) {
            Found.clear();
            cutter.Cut(lon, lat, scale, Found);
            for (const SheetId& sheet : Found)
                sink(sheet);
        });
    }

private:
    LineTracer Cells;
    std::vector<SheetId> Found;
};

// The sheets of 1:5 000 and 1:2 000 chosen since the last Clear, the finer
// companion of TMap_All: the same segments, the same projection setting.
class FinerChoice {
public:
    explicit FinerChoice(int32_t projection = PlaneProjection) : Cells(projection) {}

    void SetProjection(int32_t mode) { Cells.SetProjection(mode); }

    // Adds the sheets of both finer scales that the segment meets; as
    // TMap_All::AddLine, and throws as it does, leaving the choice unchanged.
    void AddLine(double Lon1, double Lat1, double Lon2, double Lat2);
    void Clear();

    // The chosen sheets of `scale` (7 or 8), each once, in the tree's order
    // (SheetId::ListedBefore).
    std::vector<SheetId> Sheets(int scale) const;

private:
    struct ByListing {
        bool operator()(const SheetId& a, const SheetId& b) const { return a.ListedBefore(b); }
    };
    LineTracer Cells;
    std::vector<SheetId> Found;
    std::set<SheetId, ByListing> Chosen[2];
};

}  // namespace sheetpick
