#pragma once
// Area cover: every sheet of a scale whose inside has a common part of
// positive area with the inside of a polygon.
//
// Sheets are open rectangles for this rule: a sheet that only touches the
// polygon along an edge or at a corner is not chosen, so the outline of a sheet
// given as a polygon chooses exactly that sheet (and, at finer scales, the
// sheets inside it). Holes are honoured. Polygon edges are straight lines in
// longitude and latitude, as the plane projection draws segments.
//
// The decision is exact: vertices are taken as fixed-point numbers of 2^-40
// arc-second (any double of magnitude 4096" or more is taken as it is; smaller
// ones are rounded to that step, about 3e-11 mm), and every comparison with a
// sheet edge is made in integers, with no tolerance.
//
// Cost: one sweep over the rows of the finest requested scale, with the edges
// in a table sorted by latitude. An edge is looked at in the rows where it
// starts, ends or passes into another column; in the rows between it is
// counted once for its column. So the work grows with the vertices and the
// sheets chosen, not with the bounding box nor with vertices times rows.
// Every coarser requested scale is derived from the finest one (a coarse
// sheet overlaps the polygon exactly when one of its children does).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "SheetId.h"

namespace sheetpick {

// A place in arc-seconds: latitude signed (south negative), longitude east of
// Greenwich.
struct LatLon {
    double Lat;
    double Lon;
};

// A polygon: its outer ring and its holes. Each ring lists its vertices once
// (a closing copy of the first vertex is allowed).
//
// A polygon is taken as drawn in longitude and latitude, as GeoJSON, KML and
// OGR mean their coordinates: each edge is the straight line between its two
// vertices as written, however far apart. So a ring crosses the 180th
// meridian only where its coordinates say so, by going on past 648 000"
// (180 degrees) or below -648 000" (179 to 181 degrees, as some writers do),
// or by being cut there into two polygons (as RFC 7946 asks of GeoJSON). A
// step of more than 180 degrees from one vertex to the next is an edge that
// long, not a short way round the other side: the box from -180 to 180
// degrees covers every meridian, and 179.9 to -179.9 degrees is a band round
// the earth but for 0.2 degrees. Only a ring whose edges are known to be
// short, one that came through a plane projection, may be joined up the short
// way round first (UnwrapLongitudes).
//
// Every ring must be simple and enclose some area: one with fewer than three
// distinct vertices, whose signed area is exactly zero, or that crosses or
// touches itself, is refused, naming the polygon and ring. Beyond that the
// polygon must be valid (holes inside the outer ring and apart from each
// other), as geo/ checks with GEOS; rings that cross each other are not
// refused here, the inside taken by the parity of crossings.
struct AreaPolygon {
    std::vector<LatLon> Outer;
    std::vector<std::vector<LatLon>> Holes;
};

// More vertices than this in one call is refused.
inline constexpr std::size_t MaxAreaVertices = 10'000'000;

// For each entry of `scales` (indices into Scales, any order, no repeats; the
// 1:5 000 and 1:2 000 rows too), the sheets of that scale that overlap any of
// the polygons, sorted and each once. Across the equator both halves are
// chosen, the southern ones as their mirror images.
// Throws std::invalid_argument for a latitude beyond 90 degrees, a longitude
// beyond 540 degrees, a value that is not a number, too many vertices, or a
// ring that is not simple or has no inside (see AreaPolygon).
std::vector<std::vector<SheetId>> CoverAreas(std::span<const AreaPolygon> polygons,
                                             std::span<const int> scales);

// The cover CoverAreas gives at one scale, without holding it all at once:
// its exact size, counted from the runs of columns in the rows of the sweep,
// and its sheets in the listing order (SheetId::ListedBefore) a block at a
// time, so that memory follows one block. A block is a row of the 1:1 000 000
// grid with its mirror south of the equator, across the four zones 4k+1 to
// 4k+4: a run of the listing order that no sheet as issued leaves, so each
// block can be grouped into sheets as issued on its own (JoinIssued). At
// 1:2 000 a block holds at most about 2.7 million sheets.
// Throws as CoverAreas does.
class AreaSweep {
public:
    AreaSweep(std::span<const AreaPolygon> polygons, int scale);
    ~AreaSweep();
    AreaSweep(const AreaSweep&) = delete;
    AreaSweep& operator=(const AreaSweep&) = delete;

    // How many sheets the cover holds: CoverAreas(polygons, {scale})[0].size().
    uint64_t Count() const;
    // The same sheets, each once, block after block in the listing order.
    void ForEachBlock(const std::function<void(std::span<const SheetId>)>& sink) const;

private:
    struct Blocks;
    std::unique_ptr<Blocks> blocks_;
};

// Moves each vertex that lies within `tolerance` arc-seconds of a line of the
// finest sheet grid (1:2 000: every 25" of latitude and 37.5" of longitude;
// every coarser sheet edge is one of them) onto that line: a choice takes
// geometry from files so (Choice.h, EdgeTolerance), and an AreaSweep of the
// same geometry is given it so.
void SnapToSheetEdges(std::span<AreaPolygon> areas, double tolerance);
// The same for one position.
LatLon SnapToSheetEdges(LatLon point, double tolerance);

// The box from `south` to `north` and from `west` east to `east`, arc-seconds:
// an east edge west of the west edge runs across the 180th meridian. Throws
// std::invalid_argument for a south edge not below the north edge, and for a
// box of no width (the east edge on the west one, on the same turn or the
// next: 180 and -180), which is no area.
AreaPolygon BoxArea(double south, double west, double north, double east);
// The same checks alone, for a box drawn through another CRS.
void CheckBoxEdges(double south, double west, double north, double east);

// For a ring whose edges are short, never for one drawn in longitude and
// latitude (see AreaPolygon): a ring that came through a plane projection, or
// a box whose edges were cut into short steps, with its longitudes brought
// into -180..180 degrees by the transformation. Rewrites the longitudes so
// that each vertex is joined to the next the short way round (a step of at
// most 180 degrees), starting from the first vertex of the outer ring as
// given: a ring across the 180th meridian then runs on past it, and each hole
// is moved by whole turns to lie beside its outer ring. Throws
// std::invalid_argument for a ring that winds round a pole (its longitudes do
// not come back to the start).
void UnwrapLongitudes(AreaPolygon& polygon);

}  // namespace sheetpick
