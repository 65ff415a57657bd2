#pragma once
// The sheets a point or a segment meets, worked out from the rules alone: the
// check on the choice (library/Choice.h) and on the line tracer. It uses none
// of their machinery (no bearings, cells, cutters, snapping or equator cut),
// only the grid's constants and SheetId as the answer's type.
//
// The rules, as the reference reads them:
// - A sheet is a closed rectangle of its scale's grid (SheetGrid.h), in
//   signed latitude: the northern row r covers r h <= lat <= (r + 1) h, the
//   southern row r (its mirror image, SheetId::Southern) -(r + 1) h <= lat <=
//   -r h. So the equator is an edge like any other: whatever touches it meets
//   the sheets on both sides, and a segment that crosses it meets the
//   southern sheets with its southern part and the northern with the rest.
// - A segment runs the short way round in longitude, across the 180th
//   meridian where that is shorter; its ends are never exactly half a turn
//   apart. In the plane it is straight in longitude and latitude; on the
//   sphere it is the shorter arc of the great circle through its ends.
// - It chooses every sheet its closed course has a point in common with.
//
// Plane: ends on the lattice of half arc-seconds (the grid's unit) or of a
// finer binary fraction of it, decided exactly in integers: a rectangle inside the segment's
// bounding box is met unless its four corners lie strictly on one side of the segment's line.
//
// Sphere: in each column the arc spans, its latitudes fill one closed range,
// from its lowest to its highest point over the column's stretch of longitude
// (at the stretch's two ends, or at the great circle's vertex when that lies
// inside); the rows that range meets are chosen. Doubles cannot decide a
// touch, so the answer is two sets: Must, with each computed latitude moved
// SphereTolerance into the range, and May, moved SphereTolerance out of it.
// The ends' own latitudes are exact and never moved.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "AreaCover.h"
#include "SheetGrid.h"
#include "SheetId.h"

namespace reference {

using sheetpick::SheetId;

// A point on the lattice of the grid's unit, half an arc-second.
struct LatticePoint {
    int64_t Lat;  // signed, south negative
    int64_t Lon;  // east of Greenwich
};

// How far (arc-seconds) a computed latitude of the sphere may be off.
inline constexpr double SphereTolerance = 1e-7;

struct SphereAnswer {
    std::vector<SheetId> Must;  // met for certain
    std::vector<SheetId> May;   // everything that might be met
};

namespace detail {

constexpr int64_t HalfTurnUnits = int64_t{sheetpick::HalfTurn} * sheetpick::UnitsPerSecond;
constexpr int64_t FullTurnUnits = 2 * HalfTurnUnits;
constexpr double RadiansPerSecond = 3.14159265358979323846 / sheetpick::HalfTurn;

inline int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The first and last index k of closed intervals [k step, (k + 1) step] that
// meet [low, high].
inline std::pair<int64_t, int64_t> Meeting(int64_t low, int64_t high, int64_t step) {
    return {FloorDiv(low + step - 1, step) - 1, FloorDiv(high, step)};
}

// The sheet of `scale` in grid column `column` (whole turns taken off) and
// band `band` of signed latitude: band k >= 0 is the northern row k, band
// -1 - r the southern row r.
inline SheetId SheetInBand(int scale, int64_t column, int64_t band) {
    const int64_t columns = sheetpick::ColumnsOf(scale);
    const auto c = static_cast<int32_t>((column % columns + columns) % columns);
    if (band >= 0)
        return SheetId::At(scale, c, static_cast<int32_t>(band));
    return SheetId::At(scale, c, static_cast<int32_t>(-1 - band), true);
}

inline std::vector<SheetId> SortedUnique(std::vector<SheetId> sheets) {
    std::sort(sheets.begin(), sheets.end());
    sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
    return sheets;
}

}  // namespace detail

// The sheets of `scale` whose closed rectangles meet the straight segment
// from `from` to `to` (a point when the two are equal), sorted by SheetId's
// own order. Latitudes within -90..90 degrees. The ends are in grid units, or
// with `fineBits` in 2^-fineBits of them (up to 39, 2^-40").
inline std::vector<SheetId> PlaneSheets(int scale, LatticePoint from, LatticePoint to,
                                        int fineBits = 0) {
    using namespace detail;
    const int64_t w = int64_t{sheetpick::Scales[scale].Width} << fineBits;
    const int64_t h = int64_t{sheetpick::Scales[scale].Height} << fineBits;
    const int64_t halfTurn = HalfTurnUnits << fineBits, fullTurn = FullTurnUnits << fineBits;
    // Longitude from 180 degrees west, the second end within half a turn of the first.
    const auto shifted = [&](int64_t lon) {
        return ((lon + halfTurn) % fullTurn + fullTurn) % fullTurn;
    };
    const int64_t x1 = shifted(from.Lon), y1 = from.Lat, y2 = to.Lat;
    int64_t x2 = shifted(to.Lon);
    if (x2 - x1 > halfTurn)
        x2 -= fullTurn;
    else if (x1 - x2 > halfTurn)
        x2 += fullTurn;

    // Which side of the segment's line (x, y) lies on: +1, -1, or 0 on it.
    const auto side = [&](int64_t x, int64_t y) {
        const __int128 s =
            static_cast<__int128>(x2 - x1) * (y - y1) - static_cast<__int128>(y2 - y1) * (x - x1);
        return (s > 0) - (s < 0);
    };
    const auto [firstColumn, lastColumn] = Meeting(std::min(x1, x2), std::max(x1, x2), w);
    const auto [firstBand, lastBand] = Meeting(std::min(y1, y2), std::max(y1, y2), h);
    std::vector<SheetId> sheets;
    for (int64_t c = firstColumn; c <= lastColumn; ++c)
        for (int64_t k = firstBand; k <= lastBand; ++k) {
            const int sum = side(c * w, k * h) + side((c + 1) * w, k * h) +
                            side(c * w, (k + 1) * h) + side((c + 1) * w, (k + 1) * h);
            if (sum != 4 && sum != -4)
                sheets.push_back(SheetInBand(scale, c, k));
        }
    return SortedUnique(std::move(sheets));
}

// The sheets of `scale` that the great-circle arc from `from` to `to` meets
// (arc-seconds; a point when the two are equal). Preconditions: latitudes
// within -90..90 degrees (an end at a pole keeps the longitude it is given,
// so the arc runs along the pole's row to it); coordinates whole multiples
// of 2^-20 arc-second, so that moving a longitude by whole turns is exact.
// `withVertex` false leaves the great circle's vertex out of each column's
// range, as the line tracer does, which sees only where the arc crosses the
// columns' edges.
inline SphereAnswer SphereSheets(int scale, sheetpick::LatLon from, sheetpick::LatLon to,
                                 bool withVertex = true) {
    using namespace detail;
    using sheetpick::FullTurn;
    using sheetpick::HalfTurn;
    const double w =
        static_cast<double>(sheetpick::Scales[scale].Width) / sheetpick::UnitsPerSecond;
    const double h =
        static_cast<double>(sheetpick::Scales[scale].Height) / sheetpick::UnitsPerSecond;
    // Longitudes from 180 degrees west, the western end first.
    const auto shifted = [](double lon) {
        const double x = std::fmod(lon + HalfTurn, static_cast<double>(FullTurn));
        return x < 0 ? x + FullTurn : x;
    };
    double x1 = shifted(from.Lon), x2 = shifted(to.Lon), lat1 = from.Lat, lat2 = to.Lat;
    if (x2 - x1 > HalfTurn)
        x2 -= FullTurn;
    else if (x1 - x2 > HalfTurn)
        x2 += FullTurn;
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(lat1, lat2);
    }

    const double f1 = lat1 * RadiansPerSecond, f2 = lat2 * RadiansPerSecond;
    // Latitude of the great circle at longitude x, from the two ends
    // (intermediate points of a great circle, as the Aviation Formulary
    // gives them): differences of longitude are exact before the sine.
    const auto latitudeAt = [&](double x) {
        const double num = std::sin(f1) * std::cos(f2) * std::sin((x - x2) * RadiansPerSecond) -
                           std::sin(f2) * std::cos(f1) * std::sin((x - x1) * RadiansPerSecond);
        const double den = std::cos(f1) * std::cos(f2) * std::sin((x1 - x2) * RadiansPerSecond);
        return std::atan(num / den) / RadiansPerSecond;
    };
    // The great circle is highest and lowest at the longitude of the
    // horizontal part of its pole (the cross product of the ends) and half a
    // turn from it.
    const auto unit = [](double x, double f) {
        const double l = x * RadiansPerSecond;
        return std::array<double, 3>{std::cos(f) * std::cos(l), std::cos(f) * std::sin(l),
                                     std::sin(f)};
    };
    const auto a = unit(x1, f1), b = unit(x2, f2);
    const double poleX = a[1] * b[2] - a[2] * b[1], poleY = a[2] * b[0] - a[0] * b[2];
    const double vertex = std::atan2(poleY, poleX) / RadiansPerSecond;

    SphereAnswer answer;
    // Adds the rows met by latitudes from `low` to `high` in grid column c,
    // `low` and `high` the range shrunk (Must) or widened (May).
    const auto addRows = [&](std::vector<SheetId>& to, int64_t c, double low, double high) {
        for (int64_t k = static_cast<int64_t>(std::floor(low / h)) - 1;
             static_cast<double>(k) * h <= high; ++k)
            if (low <= static_cast<double>(k + 1) * h && static_cast<double>(k) * h <= high)
                to.push_back(SheetInBand(scale, c, k));
    };
    const auto firstColumn = static_cast<int64_t>(std::ceil(x1 / w)) - 1;
    const auto lastColumn = static_cast<int64_t>(std::floor(x2 / w));
    for (int64_t c = firstColumn; c <= lastColumn; ++c) {
        const double west = std::max(static_cast<double>(c) * w, x1);
        const double east = std::min(static_cast<double>(c + 1) * w, x2);
        if (west > east)
            continue;
        // Latitudes of the arc in this column, each with how far it may be off.
        std::vector<std::pair<double, double>> points;
        points.emplace_back(west == x1 ? lat1 : latitudeAt(west), west == x1 ? 0 : SphereTolerance);
        points.emplace_back(east == x2 ? lat2 : latitudeAt(east), east == x2 ? 0 : SphereTolerance);
        if (x1 != x2 && withVertex)
            for (double v : {vertex, vertex + HalfTurn}) {
                while (v < x1)
                    v += FullTurn;
                while (v >= x1 + FullTurn)
                    v -= FullTurn;
                if (west < v && v < east)
                    points.emplace_back(latitudeAt(v), SphereTolerance);
            }
        double mustLow = HUGE_VAL, mustHigh = -HUGE_VAL, mayLow = HUGE_VAL, mayHigh = -HUGE_VAL;
        for (const auto& [lat, error] : points) {
            mustLow = std::min(mustLow, lat + error);
            mustHigh = std::max(mustHigh, lat - error);
            mayLow = std::min(mayLow, lat - error);
            mayHigh = std::max(mayHigh, lat + error);
        }
        addRows(answer.Must, c, mustLow, mustHigh);
        addRows(answer.May, c, mayLow, mayHigh);
    }
    answer.Must = SortedUnique(std::move(answer.Must));
    answer.May = SortedUnique(std::move(answer.May));
    return answer;
}

}  // namespace reference
