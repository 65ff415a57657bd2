#pragma once
// The requests of the main window, for drawing where the core's choice
// (sheetpick::Choice) traces them.
//
// A segment runs from its western end eastward to an end at most 180 degrees
// east of it (the core's OrientSegment), with latitudes signed, so that a
// segment across the equator is drawn through both hemispheres. The drawn
// path follows the choice's rules, so that it runs through exactly the
// sheets chosen for it:
//   plane  (projection 0): the straight line in longitude and latitude;
//   sphere (projection 1): the great circle, as a polyline of points no more
//                          than MaxStepSeconds of arc apart.

#include <QPointF>
#include <vector>

#include "SheetGrid.h"

namespace diagram {

inline constexpr double SecondsPerRadian = sheetpick::HalfTurn / 3.14159265358979323846;

// One accepted "Подбор": arc-seconds as the main window read them (east and
// north positive), and the projection it was traced in. A point has A == B.
struct TracedRequest {
    double LonA, LatA, LonB, LatB;
    int Projection;
    friend bool operator==(const TracedRequest&, const TracedRequest&) = default;
};

inline constexpr double MaxStepSeconds = 180;  // 3' of arc between polyline points

// The path: x = east longitude from the western end on, continuous (it may
// pass 1 296 000), y = latitude, south negative; arc-seconds. One point for
// a point request.
std::vector<QPointF> TracedPath(const TracedRequest& request);

// Circular mean of longitudes in arc-seconds, -648 000 <= result < 648 000;
// 0 for none.
double MeanLongitude(const std::vector<double>& longitudes);

// x + k * 1 296 000 for the whole k that puts it in [centre - 648 000, centre + 648 000).
double Unwrapped(double x, double centre);

}  // namespace diagram
