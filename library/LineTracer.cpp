#include "LineTracer.h"

#include <stdexcept>
#include <string>

#include "Formatting.h"

namespace sheetpick {

namespace {

constexpr double ToRadians(double arcSeconds) {
    return arcSeconds * Pi / HalfTurn;
}

// Sine and cosine of every probe latitude, computed once with the very
// expression the bearing uses, so that the table changes no result. Made on
// first use: a run that traces nothing on the sphere never pays for it.
struct ProbeTable {
    double Sin[ProbeCount];
    double Cos[ProbeCount];
    ProbeTable() {
        for (int i = LowestProbe; i <= HighestProbe; ++i) {
            const double a = ToRadians(static_cast<double>(CellHeight) * i);
            Sin[i - LowestProbe] = std::sin(a);
            Cos[i - LowestProbe] = std::cos(a);
        }
    }
};
const ProbeTable& Probes() {
    static const ProbeTable table;
    return table;
}

std::string Describe(const char* what, double value, double limit, const char* limitText) {
    return std::string(what) + ' ' + PlainNumber(value) + " arc-seconds is outside -" +
           PlainNumber(limit) + ".." + PlainNumber(limit) + " (" + limitText + ")";
}

void CheckCoordinate(const char* what, double value, double limit, const char* limitText) {
    if (!std::isfinite(value) || std::fabs(value) > limit)
        throw std::invalid_argument(Describe(what, value, limit, limitText));
}

}  // namespace

void LineTracer::MeridianBearings::NextMeridian() {
    if (++Current == 0) {  // the stamps wrapped: forget them all
        std::fill(std::begin(Stamp), std::end(Stamp), 0u);
        Current = 1;
    }
}

void CheckPosition(double Lon, double Lat) {
    CheckCoordinate("longitude", Lon, MaxLongitude, "100 turns");
    CheckCoordinate("latitude", Lat, MaxLatitude, "90 degrees");
}

void LineTracer::Check(double Lon1, double Lat1, double Lon2, double Lat2) const {
    CheckPosition(Lon1, Lat1);
    CheckPosition(Lon2, Lat2);
    if (Projection != PlaneProjection && Projection != SphereProjection)
        throw std::invalid_argument("projection " + std::to_string(Projection) +
                                    " is neither 0 (plane) nor 1 (sphere)");
}

double ReduceLongitude(double lon) {
    while (lon >= 0)
        lon -= FullTurn;
    while (lon < 0)
        lon += FullTurn;
    // A value a hair below zero comes back as a whole turn, which is 0.
    return lon == FullTurn ? 0.0 : lon;
}

bool LiesInsideOneCell(double Lon, double Lat) {
    if (!(std::fabs(Lat) < MaxLatitude) || !(std::fabs(Lon) <= FullTurn))
        return false;  // NaN fails both comparisons
    const double x = ReduceLongitude(Lon), y = std::fabs(Lat);
    return x != std::floor(x / CellWidth) * CellWidth &&
           y != std::floor(y / CellHeight) * CellHeight;
}

void LineTracer::BeginLine(double LonO, double LatO, double LonE, double LatE) {
    if (Projection != PlaneProjection) {  // the plane bearing reads none of these
        CosLat0 = std::cos(ToRadians(LatO));
        SinLat0 = std::sin(ToRadians(LatO));
        const double D = ToRadians(LonE - LonO);
        CosDLon = std::cos(D);
        SinDLon = std::sin(D);
    }
    LineAzimuth = Azimuth(LatO, LatE, LonO, LonE);
}

void LineTracer::SearchCrossing(double X, double LonO, double LatO, int& CurLow, int& CurHigh) {
    const bool sphere = Projection != PlaneProjection;
    if (sphere) {
        const double D = ToRadians(X - LonO);
        CosDLon = std::cos(D);
        SinDLon = std::sin(D);
    }
    Bearings.NextMeridian();
    const ProbeTable& probes = Probes();

    // The bearing of the probe 150 * probe, exactly as Azimuth computes it.
    const auto az = [&](int probe) {
        const int i = probe - LowestProbe;
        if (Bearings.Stamp[i] == Bearings.Current)
            return Bearings.Value[i];
        double theta;
        if (sphere) {
            const double cosA = probes.Cos[i], sinA = probes.Sin[i];
            theta = std::atan2(cosA * SinDLon, sinA * CosLat0 - cosA * SinLat0 * CosDLon);
        } else {
            theta = std::atan2(X - LonO, static_cast<double>(CellHeight) * probe - LatO);
        }
        if (theta < 0)
            theta += 2 * Pi;
        Bearings.Stamp[i] = Bearings.Current;
        Bearings.Value[i] = theta;
        return theta;
    };

    // Seen from the origin, the bearing of a point on a meridian east of it
    // falls as the point moves north, so a band whose edge bearings bracket
    // the segment's bearing holds the crossing: az(top) <= T <= az(bottom).
    const double T = LineAzimuth;
    const auto brackets = [&](int top, int height) {
        return az(top) <= T && T <= az(top - height);
    };

    // Band heights in rows: 10 degrees, 2 degrees, 15 minutes; every band is
    // examined in ascending order, with no early exit.
    constexpr int Band1 = 10 * ArcSecondsPerDegree / CellHeight;  // 240
    constexpr int Band2 = 2 * ArcSecondsPerDegree / CellHeight;   // 48
    constexpr int Band3 = 15 * ArcSecondsPerMinute / CellHeight;  // 6
    for (int i = 1; i <= 9; ++i) {
        if (!brackets(Band1 * i, Band1))
            continue;
        // Six 2-degree bands: the five inside and the one just south of it.
        for (int j = 5 * i - 5; j <= 5 * i; ++j) {
            if (!brackets(Band2 * j, Band2))
                continue;
            for (int k = 8 * j - 7; k <= 8 * j; ++k) {
                if (!brackets(Band3 * k, Band3))
                    continue;
                for (int l = 6 * k - 5; l <= 6 * k; ++l) {
                    const double S = az(l - 1), N = az(l);
                    if (T == N)
                        CurLow = l;
                    if (T == S)
                        CurHigh = l;
                    if (N < T && T < S)
                        CurLow = CurHigh = l;
                }
            }
        }
    }
}

double LineTracer::Azimuth(double Lat0, double Lat, double Lon0, double Lon) const {
    double theta;
    if (Projection == PlaneProjection) {
        theta = std::atan2(Lon - Lon0, Lat - Lat0);
    } else {
        const double a = Lat * Pi / HalfTurn;
        theta = std::atan2(std::cos(a) * SinDLon,
                           std::sin(a) * CosLat0 - std::cos(a) * SinLat0 * CosDLon);
    }
    if (theta < 0)
        theta += 2 * Pi;
    return theta;
}

}  // namespace sheetpick
