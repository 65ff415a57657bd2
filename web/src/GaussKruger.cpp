#include "GaussKruger.h"

#include <cmath>

#include "DatumShift.h"
#include "SheetGrid.h"

namespace sheetweb {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double ZoneDegrees = GaussKrugerZoneDegrees;  // geo/Crs.h's, exported when building
constexpr double FalseEasting = 500'000;
constexpr double MetresPerZoneNumber = 1'000'000;
constexpr int HalfOfZones =
    sheetpick::ZoneCount / 2;  // zone 31 of the map is zone 1 of Gauss–Krüger

// Krüger's series for the sheets' ellipsoid, computed once.
struct Series {
    double E;           // eccentricity
    double Rectifying;  // A: radius of the rectifying sphere
    double Alpha[7];    // alpha_1 .. alpha_6 (index 0 unused)

    explicit Series(const Ellipsoid& ellipsoid) {
        const double f = 1 / ellipsoid.InverseFlattening;
        const double n = f / (2 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n,
                     n6 = n5 * n;
        E = std::sqrt(f * (2 - f));
        Rectifying = ellipsoid.A / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
        Alpha[0] = 0;
        Alpha[1] =
            n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800;
        Alpha[2] =
            13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360;
        Alpha[3] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440;
        Alpha[4] = 49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600;
        Alpha[5] = 34729 * n5 / 80640 - 3418889 * n6 / 1995840;
        Alpha[6] = 212378941 * n6 / 319334400;
    }
};

}  // namespace

int GaussKrugerZone(const sheetpick::SheetId& sheet) {
    const int mapZone = sheet.Parent(0).Column() + 1;  // 1 at 180 degrees west
    return (mapZone + HalfOfZones - 1) % sheetpick::ZoneCount + 1;
}

GaussKrugerPoint GaussKruger(sheetpick::LatLon point, int zone) {
    static const Series series(WgsToSheetDatum[0].To);  // Krassovsky's, SK-42's own
    const double radian = 180 * sheetpick::ArcSecondsPerDegree / Pi;
    const double central = (ZoneDegrees * zone - ZoneDegrees / 2) * sheetpick::ArcSecondsPerDegree;
    const double lat = point.Lat / radian;
    const double lon = std::remainder(point.Lon - central, sheetpick::FullTurn) / radian;
    const double e = series.E;
    const double t = std::sinh(std::atanh(std::sin(lat)) - e * std::atanh(e * std::sin(lat)));
    const double xiPrime = std::atan2(t, std::cos(lon));
    const double etaPrime = std::asinh(std::sin(lon) / std::hypot(t, std::cos(lon)));
    double xi = xiPrime, eta = etaPrime;
    for (int j = 1; j <= 6; ++j) {
        xi += series.Alpha[j] * std::sin(2 * j * xiPrime) * std::cosh(2 * j * etaPrime);
        eta += series.Alpha[j] * std::cos(2 * j * xiPrime) * std::sinh(2 * j * etaPrime);
    }
    return {series.Rectifying * xi,
            zone * MetresPerZoneNumber + FalseEasting + series.Rectifying * eta};
}

}  // namespace sheetweb
