#pragma once
// A leg's course: where a segment runs between its two ends, the short way
// round, straight in longitude and latitude (the plane) or along the great
// circle (the sphere), and the lowest and highest latitude it reaches over any
// stretch of longitude. The choice (Choice.h) cuts legs into the columns of
// the sheet grid with it.
//
// The plane is decided in integers: the rows a straight leg meets in a column
// follow from exact products of its ends, so a leg that passes a sheet's
// corner by the least amount misses it, and one through the corner meets it.
// The sphere is computed in doubles, its rounding far below 1e-8".
//
// Latitudes are signed all the way: a leg across the equator is one course,
// never cut at a rounded crossing, so a corner it passes exactly through on
// either side stays exactly on it.

#include <cstdint>

#include "AreaCover.h"

namespace sheetpick {

// Where a latitude lies among the rows of one scale: the row whose south edge
// is at or below it, counted north from the equator (the southern rows are
// negative, -1 the first south of it), and whether it lies on that edge.
struct RowPlace {
    int64_t Row;
    bool OnEdge;
};

// floor(value / step) exactly, for a step that is a whole number.
int64_t FloorDiv(double value, int32_t step);

// The place of a latitude in arc-seconds, exactly.
RowPlace PlaceOf(double lat, int scale);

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

    // The sphere: the lowest and highest latitude of the course over the
    // longitudes a..b, West() <= a <= b <= East(): at the two ends of that
    // stretch, or at the great circle's vertex when it lies inside. An end's
    // own latitude is exact; the rest are off by rounding only, far below
    // 1e-8".
    void Range(double a, double b, double& low, double& high) const;

    // The plane: the places of the lowest and highest latitude of the course
    // among the rows of `scale` over the longitudes west..east (grid units,
    // taken in to the course's ends), exactly for ends that are whole
    // multiples of 2^-40" (every double of 4 096" or more is one; any other
    // is taken to the nearest, less than 1e-12" away).
    void Rows(int scale, int64_t west, int64_t east, RowPlace& low, RowPlace& high) const;

private:
    double LatitudeAt(double lon) const;
    RowPlace PlaneRowAt(int scale, int64_t lon) const;

    bool Sphere;
    double WestLon, WestLat, EastLon, EastLat;
    // The plane: the ends in multiples of 2^-40" (WestLon as X0 and so on).
    int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    // The sphere: tan(lat) = (TanW sin(D - u) + TanE sin(u)) / sin(D), u the
    // longitude from the western end and D the whole span, in radians; it is
    // stationary where u is Stationary, give or take half turns.
    double TanW = 0, TanE = 0, SinD = 0, Stationary = 0;
};

}  // namespace sheetpick
