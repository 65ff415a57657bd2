#include "LegCourse.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "LineTracer.h"

namespace sheetpick {

namespace {
constexpr double RadiansPerSecond = Pi / HalfTurn;
}  // namespace

LegCourse::LegCourse(LatLon from, LatLon to, bool sphere) : Sphere(sphere) {
    double lonFrom = ReduceLongitude(from.Lon), lonTo = ReduceLongitude(to.Lon);
    if (lonTo < lonFrom) {
        std::swap(lonFrom, lonTo);
        std::swap(from, to);
    }
    if (lonTo - lonFrom <= HalfTurn) {
        WestLon = lonFrom, WestLat = from.Lat, EastLon = lonTo, EastLat = to.Lat;
    } else {  // the short way crosses the 180th meridian
        WestLon = lonTo, WestLat = to.Lat, EastLon = lonFrom + FullTurn, EastLat = from.Lat;
    }
    if (!Sphere)
        return;
    const double d = (EastLon - WestLon) * RadiansPerSecond;
    SinD = std::sin(d);
    TanW = std::tan(WestLat * RadiansPerSecond);
    TanE = std::tan(EastLat * RadiansPerSecond);
    // Where the derivative of the numerator vanishes:
    // tan(u) = (TanE - TanW cos D) / (TanW sin D).
    Stationary = std::atan2(TanE - TanW * std::cos(d), TanW * SinD);
}

double LegCourse::LatitudeAt(double lon) const {
    if (!Sphere)  // one rounding after exact products, for ends on the grid's lattice
        return (WestLat * (EastLon - lon) + EastLat * (lon - WestLon)) / (EastLon - WestLon);
    const double fromWest = std::sin((lon - WestLon) * RadiansPerSecond);
    const double toEast = std::sin((EastLon - lon) * RadiansPerSecond);
    return std::atan((TanW * toEast + TanE * fromWest) / SinD) / RadiansPerSecond;
}

void LegCourse::Range(double a, double b, double& low, double& high) const {
    const double atA = a == WestLon ? WestLat : LatitudeAt(a);
    const double atB = b == EastLon ? EastLat : LatitudeAt(b);
    low = std::min(atA, atB);
    high = std::max(atA, atB);
    if (!Sphere)
        return;
    for (const double turn : {-Pi, 0.0, Pi}) {
        const double vertex = WestLon + (Stationary + turn) / RadiansPerSecond;
        if (a < vertex && vertex < b) {
            const double lat = LatitudeAt(vertex);
            low = std::min(low, lat);
            high = std::max(high, lat);
        }
    }
}

}  // namespace sheetpick
