#pragma once
// A sheet's outline in the sheets' datum: the rectangle of its edges, each
// edge a meridian or a parallel, given enough vertices that the outline stays
// right when it is taken to another datum or projection.
//
// Decided here for every caller: edges are cut at the poles (the top row W
// runs from 88 to 92 degrees, and is drawn to 90), a southern sheet lies
// south of the equator (latitudes negative), and longitudes run from the
// west edge eastward within -180..180 degrees, so a sheet on the 180th
// meridian ends at 180 (never at -180) and no outline is cut there: sheets
// never cross it, and neither do sheets as issued.
//
// The guarantee of the default step, a vertex at least every 1' along every
// edge: a parallel drawn in a polar projection is a circle round the pole,
// and in a transverse Mercator zone (Gauss-Kruger, UTM) it turns by less than
// its change of longitude, so a chord over 1' of it strays from the arc by at
// most r * (1')^2 / 8 for a radius r, under 0.1 m for any r up to 9 400 km:
// the equator's radius in a north polar Lambert azimuthal projection.
// Meridians are straight there and in Mercator, and bend far less than
// parallels in a transverse Mercator zone. Measured through PROJ: 0.095 m for
// A-37 in EPSG:3576, 0.044 m for N-37 in EPSG:3576, 0.033 m in EPSG:28407.
// So the outline may be stored in the sheets' datum and reprojected by tools
// that move vertices alone (ST_Transform, ogr2ogr), wherever the datum shift
// itself is smooth.

#include <span>
#include <vector>

#include "Drawing.h"
#include "IssuedSheets.h"
#include "SheetId.h"

namespace sheetpick {

// The longest piece of an edge between two vertices, arc-seconds: 1'.
inline constexpr double OutlineStep = ArcSecondsPerMinute;

// The edges as drawn: latitudes cut at the poles.
SheetEdges DrawnBounds(const SheetId& sheet);
SheetEdges DrawnBounds(const IssuedSheet& sheet);

// The closed outline (the first vertex repeated at the end), east first in
// arc-seconds, counter-clockwise from the south-west corner: along the south
// edge to the east, up the east edge, back along the north edge, down the
// west edge. Each edge is cut into equal pieces no longer than `step`
// (at least one piece). Throws std::invalid_argument for a step that is not
// positive, or edges with south >= north or west >= east.
std::vector<LonLat> Outline(const SheetEdges& edges, double step = OutlineStep);
std::vector<LonLat> Outline(const SheetId& sheet, double step = OutlineStep);
std::vector<LonLat> Outline(const IssuedSheet& sheet, double step = OutlineStep);

// Vertices of Outline(edges, step), the closing one included, without making it.
std::size_t OutlineVertexCount(const SheetEdges& edges, double step = OutlineStep);

}  // namespace sheetpick
