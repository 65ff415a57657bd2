#pragma once
// The line tracer's crossing search written plainly, as a bare program would:
// every bearing computed afresh from its formula, nothing tabled or shared.
// The benchmarks count its bearings to weigh the tracer against it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

struct ReferenceTrace {
    std::vector<std::pair<int32_t, int32_t>> HandedOver;  // (lon, lat), in order
    long Bearings = 0;                                    // bearing evaluations
};

// Projection 0 is the plane, 1 the sphere.
inline ReferenceTrace TraceByDefinition(double Lon1, double Lat1, double Lon2, double Lat2,
                                        int32_t projection) {
    constexpr double pi = 3.141592653589793;
    ReferenceTrace trace;
    // The sphere's bearing reads the origin latitude and the longitude
    // difference to the point aimed at from these.
    double CosLat0, SinLat0, CosDLon, SinDLon;
    // Bearing from (Lat0, Lon0) to (Lat, Lon), 0 <= result < 2 pi, clockwise from north.
    const auto Azimuth = [&](double Lat0, double Lat, double Lon0, double Lon) {
        double theta;
        if (projection == 0) {
            theta = std::atan2(Lon - Lon0, Lat - Lat0);
        } else {
            const double a = Lat * pi / 648000;
            theta = std::atan2(std::cos(a) * SinDLon,
                               std::sin(a) * CosLat0 - std::cos(a) * SinLat0 * CosDLon);
        }
        return theta < 0 ? theta + 2 * pi : theta;
    };
    const auto handOver = [&](long long lon, long long lat) {
        trace.HandedOver.emplace_back(static_cast<int32_t>(lon), static_cast<int32_t>(lat));
    };
    const auto reduce = [](double v) {
        while (v >= 0)
            v -= 1296000;
        while (v < 0)
            v += 1296000;
        return v == 1296000 ? 0.0 : v;
    };
    Lon1 = reduce(Lon1);
    Lon2 = reduce(Lon2);

    double LonO, LatO, LonE, LatE;
    if (Lon1 >= Lon2 && Lon1 - Lon2 <= 648000) {
        LonO = Lon2, LatO = std::fabs(Lat2), LonE = Lon1, LatE = std::fabs(Lat1);
    } else if (Lon1 >= Lon2) {
        LonO = Lon1, LatO = std::fabs(Lat1), LonE = Lon2 + 1296000, LatE = std::fabs(Lat2);
    } else if (Lon2 - Lon1 <= 648000) {
        LonO = Lon1, LatO = std::fabs(Lat1), LonE = Lon2, LatE = std::fabs(Lat2);
    } else {
        LonO = Lon2, LatO = std::fabs(Lat2), LonE = Lon1 + 1296000, LatE = std::fabs(Lat1);
    }

    CosLat0 = std::cos(LatO * pi / 648000);
    SinLat0 = std::sin(LatO * pi / 648000);
    double D = (LonE - LonO) * pi / 648000;
    CosDLon = std::cos(D);
    SinDLon = std::sin(D);
    const double LineAzimuth = Azimuth(LatO, LatE, LonO, LonE);

    const long long ColO = static_cast<long long>(LonO) / 225,
                    RowO = static_cast<long long>(LatO) / 150;
    const long long ColE = static_cast<long long>(LonE) / 225,
                    RowE = static_cast<long long>(LatE) / 150;

    // An end on a meridian: its row on both sides, and on a corner the row below.
    const auto endOnMeridian = [&](double lon, double lat, long long col, long long row) {
        const long long x = 225 * col, y = 150 * row;
        if (lon != x)
            return;
        handOver(x - 112, y + 75);
        handOver(x + 112, y + 75);
        if (lat == y && row > 0) {
            handOver(x - 112, y - 75);
            handOver(x + 112, y - 75);
        }
    };
    endOnMeridian(LonO, LatO, ColO, RowO);
    long long PrevHigh = RowO + 1, PrevLow = LatO == 150 * RowO ? RowO : RowO + 1;
    endOnMeridian(LonE, LatE, ColE, RowE);

    long long CurLow = PrevLow, CurHigh = PrevHigh;  // the first meridian's fallback
    for (long long m = ColO + 1; m <= ColE; ++m) {
        const double X = 225.0 * m;
        D = (X - LonO) * pi / 648000;
        CosDLon = std::cos(D);
        SinDLon = std::sin(D);

        const double T = LineAzimuth;
        const auto az = [&](double p) {
            ++trace.Bearings;
            return Azimuth(LatO, p, LonO, X);
        };
        for (int i = 1; i <= 9; ++i) {
            if (!(az(36000.0 * i) <= T && T <= az(36000.0 * (i - 1))))
                continue;
            for (int j = 5 * i - 5; j <= 5 * i; ++j) {
                if (!(az(7200.0 * j) <= T && T <= az(7200.0 * (j - 1))))
                    continue;
                for (int k = 8 * j - 7; k <= 8 * j; ++k) {
                    if (!(az(900.0 * k) <= T && T <= az(900.0 * (k - 1))))
                        continue;
                    for (int l = 6 * k - 5; l <= 6 * k; ++l) {
                        const double S = az(150.0 * (l - 1));
                        const double N = az(150.0 * l);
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

        long long Low = std::min(PrevLow, CurLow);
        const long long High = std::max(PrevHigh, CurHigh);
        if (Low < 1)
            Low = 1;
        for (long long r = Low; r <= High; ++r)
            handOver(225 * m - 122, 150 * r - 75);
        PrevLow = CurLow;
        PrevHigh = CurHigh;
    }

    const long long R = RowE + 1;
    long long Low = std::min(R, PrevLow);
    const long long High = std::max(R, PrevHigh);
    if (Low < 1)
        Low = 1;
    for (long long r = Low; r <= High; ++r)
        handOver(225 * (ColE + 1) - 122, 150 * r - 75);
    return trace;
}
