#pragma once
// Sheets and inputs as drawn on a map (CSV edges, GeoJSON): names carry no
// hemisphere, so a sheet is drawn where the input lies, mirrored into the
// south; longitudes are drawn in -180..180 degrees, and a line across the
// 180th meridian is cut in two there. Arc-seconds throughout.

#include <array>
#include <vector>

#include "SheetGrid.h"

namespace sheetpick {

// Edges are drawn no farther north than the pole (the top row W of the grid
// runs from 88 degrees to 92).
inline constexpr double DrawnPole = QuarterTurn;

// South, west, north and east edges of a sheet of the northern grid as
// drawn: cut at the pole, and in the south mirrored (south edge -north).
std::array<double, 4> DrawnEdges(double south, double west, double north, double east,
                                 bool southern);

using LonLat = std::array<double, 2>;

// A line of longitude-latitude points drawn in -180..180: each leg is taken
// the short way round, as the tracer follows it, and a leg that crosses the
// 180th meridian is cut there into the end of one part and the start of the
// next, at the latitude where the straight leg meets the meridian. One part
// for a line that does not cross it.
std::vector<std::vector<LonLat>> CutAt180(const std::vector<LonLat>& line);

}  // namespace sheetpick
