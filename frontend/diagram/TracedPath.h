#pragma once
// The requests of the main window as the sheet index traced them, for drawing.
//
// The index folds latitudes into the northern frame (|latitude|), reduces
// longitudes by whole turns, and runs a segment eastward from its western end
// to an end at most 180 degrees east of it. The drawn path follows the same
// rules, so that it runs through exactly the sheets it chose:
//   plane  (projection 0): the straight line in longitude and latitude;
//   sphere (projection 1): the great circle, as a polyline of points no more
//                          than MaxStepSeconds of arc apart.

#include <QPointF>
#include <vector>

#include "SheetGrid.h"

namespace diagram {

inline constexpr double SecondsPerRadian = sheetpick::HalfTurn / 3.14159265358979323846;

// One accepted "Подбор": arc-seconds as the library received them (east and
// north positive), and the projection it traced in. A point has A == B.
struct TracedRequest {
    double LonA, LatA, LonB, LatB;
    int Projection;
    friend bool operator==(const TracedRequest&, const TracedRequest&) = default;
};

inline constexpr double MaxStepSeconds = 180;  // 3' of arc between polyline points

// The path in the northern frame: x = east longitude from the western end on,
// continuous (it may pass 1 296 000), y = latitude >= 0; arc-seconds. One
// point for a point request.
std::vector<QPointF> TracedPath(const TracedRequest& request);

// Circular mean of longitudes in arc-seconds, -648 000 <= result < 648 000;
// 0 for none.
double MeanLongitude(const std::vector<double>& longitudes);

// x + k * 1 296 000 for the whole k that puts it in [centre - 648 000, centre + 648 000).
double Unwrapped(double x, double centre);

}  // namespace diagram
