#include "LegCourse.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "LineTracer.h"

namespace sheetpick {

namespace {

constexpr double RadiansPerSecond = Pi / HalfTurn;

// The plane's quantum, 2^-40": a grid unit (half a second) is 2^39 of them.
constexpr int QuantumBits = 40;
constexpr int UnitShift = QuantumBits - 1;
static_assert(UnitsPerSecond == 2);

int64_t Quanta(double seconds) {
    return std::llround(std::ldexp(seconds, QuantumBits));
}

// floor(num / den) and whether it divides, for den > 0: the quotient (a row
// number, far below 2^53) estimated in doubles and mended by exact products.
RowPlace FloorPlace(__int128 num, __int128 den) {
    auto row =
        static_cast<int64_t>(std::floor(static_cast<double>(num) / static_cast<double>(den)));
    __int128 rest = num - static_cast<__int128>(row) * den;
    for (; rest < 0; rest += den)
        --row;
    for (; rest >= den; rest -= den)
        ++row;
    return {row, rest == 0};
}

}  // namespace

int64_t FloorDiv(double value, int32_t step) {
    // The quotient's rounding mended by comparing the products, which are exact.
    auto q = static_cast<int64_t>(std::floor(value / step));
    if (static_cast<double>(q) * step > value)
        --q;
    else if (static_cast<double>(q + 1) * step <= value)
        ++q;
    return q;
}

RowPlace PlaceOf(double lat, int scale) {
    const double units = lat * UnitsPerSecond;  // exact
    const int32_t height = Scales[scale].Height;
    const int64_t row = FloorDiv(units, height);
    return {row, static_cast<double>(row) * height == units};
}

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
    if (!Sphere) {
        X0 = Quanta(WestLon), Y0 = Quanta(WestLat), X1 = Quanta(EastLon), Y1 = Quanta(EastLat);
        return;
    }
    const double d = (EastLon - WestLon) * RadiansPerSecond;
    SinD = std::sin(d);
    TanW = std::tan(WestLat * RadiansPerSecond);
    TanE = std::tan(EastLat * RadiansPerSecond);
    // Where the derivative of the numerator vanishes:
    // tan(u) = (TanE - TanW cos D) / (TanW sin D).
    Stationary = std::atan2(TanE - TanW * std::cos(d), TanW * SinD);
}

double LegCourse::LatitudeAt(double lon) const {
    const double fromWest = std::sin((lon - WestLon) * RadiansPerSecond);
    const double toEast = std::sin((EastLon - lon) * RadiansPerSecond);
    return std::atan((TanW * toEast + TanE * fromWest) / SinD) / RadiansPerSecond;
}

void LegCourse::Range(double a, double b, double& low, double& high) const {
    const double atA = a == WestLon ? WestLat : LatitudeAt(a);
    const double atB = b == EastLon ? EastLat : LatitudeAt(b);
    low = std::min(atA, atB);
    high = std::max(atA, atB);
    for (const double turn : {-Pi, 0.0, Pi}) {
        const double vertex = WestLon + (Stationary + turn) / RadiansPerSecond;
        if (a < vertex && vertex < b) {
            const double lat = LatitudeAt(vertex);
            low = std::min(low, lat);
            high = std::max(high, lat);
        }
    }
}

RowPlace LegCourse::PlaneRowAt(int scale, int64_t lon) const {
    // The latitude at lon is Y0 + (Y1 - Y0) (x - X0) / (X1 - X0), whose
    // numerator over the row height is compared in 128-bit integers: each
    // product stays below 2^120.
    const __int128 span = X1 - X0;
    const __int128 x = static_cast<__int128>(lon) << UnitShift;
    const __int128 num =
        static_cast<__int128>(Y0) * span + static_cast<__int128>(Y1 - Y0) * (x - X0);
    return FloorPlace(num, span * (static_cast<__int128>(Scales[scale].Height) << UnitShift));
}

void LegCourse::Rows(int scale, int64_t west, int64_t east, RowPlace& low, RowPlace& high) const {
    // An end's own latitude is placed as it is; a longitude between the ends
    // on the quantised course (ends less than 2^-40" apart have none).
    const bool atWestEnd = static_cast<double>(west) <= WestLon * UnitsPerSecond || X0 == X1;
    const bool atEastEnd = static_cast<double>(east) >= EastLon * UnitsPerSecond || X0 == X1;
    const RowPlace a = atWestEnd ? PlaceOf(WestLat, scale) : PlaneRowAt(scale, west);
    const RowPlace b = atEastEnd ? PlaceOf(EastLat, scale) : PlaneRowAt(scale, east);
    // On an edge comes before anywhere else in its row.
    const auto below = [](const RowPlace& p, const RowPlace& q) {
        return p.Row != q.Row ? p.Row < q.Row : p.OnEdge && !q.OnEdge;
    };
    low = below(b, a) ? b : a;
    high = below(b, a) ? a : b;
}

}  // namespace sheetpick
