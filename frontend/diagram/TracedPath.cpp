#include "diagram/TracedPath.h"

#include <algorithm>
#include <cmath>

#include "LineTracer.h"
#include "SheetGrid.h"

namespace diagram {

using sheetpick::FullTurn;
using sheetpick::HalfTurn;

namespace {

struct Vector3 {
    double x, y, z;
};

Vector3 UnitVector(double lon, double lat) {
    const double l = lon / SecondsPerRadian, f = lat / SecondsPerRadian;
    return {std::cos(f) * std::cos(l), std::cos(f) * std::sin(l), std::sin(f)};
}

}  // namespace

std::vector<QPointF> TracedPath(const TracedRequest& request) {
    // The core's way round; the stand-in latitudes 0 and 1 tell which end it
    // starts from.
    const sheetpick::TracedSegment way = sheetpick::OrientSegment(request.LonA, 0, request.LonB, 1);
    const bool fromA = way.LatO == 0;
    const double lonO = way.LonO, lonE = way.LonE;
    const double latO = fromA ? request.LatA : request.LatB;
    const double latE = fromA ? request.LatB : request.LatA;
    if (lonO == lonE && latO == latE)
        return {QPointF(lonO, latO)};
    if (request.Projection != sheetpick::SphereProjection)
        return {QPointF(lonO, latO), QPointF(lonE, latE)};

    // The great circle by spherical interpolation between the two ends.
    const Vector3 a = UnitVector(lonO, latO), b = UnitVector(lonE, latE);
    const double dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
    const double angle = std::acos(dot);
    const double sinAngle = std::sin(angle);
    if (sinAngle < 1e-12)  // opposite ends: no one great circle
        return {QPointF(lonO, latO), QPointF(lonE, latE)};
    const int steps =
        std::max(1, static_cast<int>(std::ceil(angle * SecondsPerRadian / MaxStepSeconds)));
    std::vector<QPointF> path;
    path.reserve(steps + 1);
    double previousLon = lonO;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double wa = std::sin((1 - t) * angle) / sinAngle, wb = std::sin(t * angle) / sinAngle;
        const Vector3 p{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
        const double lat = std::atan2(p.z, std::hypot(p.x, p.y)) * SecondsPerRadian;
        double lon = std::atan2(p.y, p.x) * SecondsPerRadian;
        // Continuous from the previous point; over the pole the meridian jumps
        // by half a turn, which is kept as it is.
        lon = sheetpick::NearestTurn(lon, previousLon);
        if (i == 0)
            lon = lonO, previousLon = lonO;
        if (i == steps)
            lon = lonE;
        path.emplace_back(lon, i == 0 ? latO : i == steps ? latE : lat);
        previousLon = lon;
    }
    return path;
}

double MeanLongitude(const std::vector<double>& longitudes) {
    if (longitudes.empty())
        return 0;
    double x = 0, y = 0;
    for (double lon : longitudes) {
        x += std::cos(lon / SecondsPerRadian);
        y += std::sin(lon / SecondsPerRadian);
    }
    if (std::hypot(x, y) < 1e-9)
        return Unwrapped(longitudes.front(), 0);
    return Unwrapped(std::atan2(y, x) * SecondsPerRadian, 0);
}

double Unwrapped(double x, double centre) {
    const double k = std::floor((x - centre + HalfTurn) / FullTurn);
    return x - k * FullTurn;
}

}  // namespace diagram
