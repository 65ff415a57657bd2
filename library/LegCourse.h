#pragma once
// A leg's course: where a segment runs between its two ends, the short way
// round, straight in longitude and latitude (the plane) or along the great
// circle (the sphere), and the lowest and highest latitude it reaches over any
// stretch of longitude. The choice (Choice.h) cuts legs into the columns of
// the sheet grid with it.
//
// Latitudes are signed all the way: a leg across the equator is one course,
// never cut at a rounded crossing, so a corner it passes exactly through on
// either side stays exactly on it.

#include "AreaCover.h"

namespace sheetpick {

class LegCourse {
public:
    // Arc-seconds, within the limits LineTracer::Check holds them to, at two
    // different longitudes. The course runs east from the western end, at most
    // half a turn: East() lies beyond a whole turn when it crosses the 180th
    // meridian. Ends exactly half a turn apart run east from the one whose
    // longitude, taken into 0..360 degrees, is the smaller; on the sphere
    // their great circle runs over the pole nearer to both (and antipodes,
    // which no one great circle joins, get some course between them).
    LegCourse(LatLon from, LatLon to, bool sphere);

    // Longitudes of the ends, 0 <= West() < East() <= West() + half a turn.
    double West() const { return WestLon; }
    double East() const { return EastLon; }

    // The lowest and highest latitude of the course over the longitudes
    // a..b, West() <= a <= b <= East(): at the two ends of that stretch, or
    // on the sphere at the great circle's vertex when it lies inside. An
    // end's own latitude is exact; the rest are off by rounding only, far
    // below 1e-8".
    void Range(double a, double b, double& low, double& high) const;

private:
    double LatitudeAt(double lon) const;

    bool Sphere;
    double WestLon, WestLat, EastLon, EastLat;
    // The sphere: tan(lat) = (TanW sin(D - u) + TanE sin(u)) / sin(D), u the
    // longitude from the western end and D the whole span, in radians; it is
    // stationary where u is Stationary, give or take half turns.
    double TanW = 0, TanE = 0, SinD = 0, Stationary = 0;
};

}  // namespace sheetpick
