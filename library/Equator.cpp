#include "Equator.h"

#include <algorithm>
#include <cmath>

#include "LineTracer.h"

namespace sheetpick {

namespace {

constexpr double RadiansPerArcSecond = Pi / HalfTurn;

// Longitude where the great circle through the two points crosses the
// equator, on the arc between them: the equator point orthogonal to the
// circle's pole, of the two, the one on the side of the arc's middle.
// False when the points are (nearly) opposite and the circle is not fixed.
bool GreatCircleNode(double lon1, double lat1, double lon2, double lat2, double& lon) {
    const auto unit = [](double lonSeconds, double latSeconds) {
        const double f = latSeconds * RadiansPerArcSecond, l = lonSeconds * RadiansPerArcSecond;
        return std::array<double, 3>{std::cos(f) * std::cos(l), std::cos(f) * std::sin(l),
                                     std::sin(f)};
    };
    const auto a = unit(lon1, lat1), b = unit(lon2, lat2);
    const double poleX = a[1] * b[2] - a[2] * b[1], poleY = a[2] * b[0] - a[0] * b[2];
    if (std::hypot(poleX, poleY) < 1e-12)
        return false;
    double x = -poleY, y = poleX;  // (0, 0, 1) x pole
    if (x * (a[0] + b[0]) + y * (a[1] + b[1]) < 0)
        x = -x, y = -y;
    lon = std::atan2(y, x) / RadiansPerArcSecond;
    return true;
}

}  // namespace

bool CrossesEquator(double lat1, double lat2) {
    return (lat1 < 0 && lat2 > 0) || (lat1 > 0 && lat2 < 0);
}

int SplitAtEquator(const Leg& leg, bool sphere, std::array<Leg, 2>& parts) {
    if (!CrossesEquator(leg.Lat1, leg.Lat2)) {
        parts[0] = leg;
        return 1;
    }
    // The longitudes as the tracer goes: reduced, the second carried by a
    // turn when the short way crosses the 180th meridian.
    const double lon1 = ReduceLongitude(leg.Lon1);
    double lon2 = ReduceLongitude(leg.Lon2);
    if (lon2 - lon1 > HalfTurn)
        lon2 -= FullTurn;
    else if (lon1 - lon2 > HalfTurn)
        lon2 += FullTurn;

    double crossing = lon1 + (lon2 - lon1) * (leg.Lat1 / (leg.Lat1 - leg.Lat2));
    double node = 0;
    if (sphere && GreatCircleNode(lon1, leg.Lat1, lon2, leg.Lat2, node)) {
        // The node in the turn of longitudes the leg spans.
        const double low = std::min(lon1, lon2), high = std::max(lon1, lon2);
        node = low + std::fmod(std::fmod(node - low, FullTurn) + FullTurn, FullTurn);
        if (node > high)  // only by rounding: keep to the nearer end
            node = node - high < low + FullTurn - node ? high : low;
        crossing = node;
    }
    parts[0] = {leg.Lon1, leg.Lat1, crossing, 0};
    parts[1] = {crossing, 0, leg.Lon2, leg.Lat2};
    return 2;
}

}  // namespace sheetpick
