#include "RequestSize.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Formatting.h"
#include "ScaleList.h"

namespace sheetpick {

namespace {

constexpr double Unit = 1.0 / UnitsPerSecond;  // arc-seconds per grid unit
constexpr double Pole = QuarterTurn;

uint64_t Saturated(double value) {
    constexpr double most = static_cast<double>(std::numeric_limits<uint64_t>::max() / 4);
    return value >= most ? static_cast<uint64_t>(most) : static_cast<uint64_t>(value);
}

// Both hemispheres' rows of one scale, as a signed lattice: row r (from -RowsOf
// to RowsOf - 1) covers r * h <= lat < (r + 1) * h.
uint64_t GridSheets(int scale) {
    return 2 * static_cast<uint64_t>(ColumnsOf(scale)) * static_cast<uint64_t>(RowsOf(scale));
}

// Cells k * cell .. (k + 1) * cell, closed, that meet [low - slack, high + slack].
double CellsMet(double low, double high, double cell, double slack) {
    return std::floor((high + slack) / cell) - std::ceil((low - slack) / cell) + 2;
}

// Grid lines k * cell in [low - slack, high + slack].
double LinesMet(double low, double high, double cell, double slack) {
    return std::max(0.0, std::floor((high + slack) / cell) - std::ceil((low - slack) / cell) + 1);
}

struct Extent {
    double South = std::numeric_limits<double>::infinity(), North = -South;
    double West = South, East = -South;  // unwrapped: East - West may pass a turn
    void Take(double lat, double lon) {
        South = std::min(South, lat);
        North = std::max(North, lat);
        West = std::min(West, lon);
        East = std::max(East, lon);
    }
    bool Valid() const { return South <= North && West <= East; }
};

// Sheets of `scale` whose closed rectangles meet the extent.
double BoxSheets(int scale, const Extent& e, double slack) {
    const ScaleRule& rule = Scales[scale];
    const double h = rule.Height * Unit, w = rule.Width * Unit;
    const double columns =
        e.East - e.West >= FullTurn - slack
            ? ColumnsOf(scale)
            : std::min<double>(ColumnsOf(scale), CellsMet(e.West, e.East, w, slack));
    double rows = CellsMet(std::max(e.South, -Pole), std::min(e.North, Pole), h, slack);
    rows = std::min(rows, 2.0 * RowsOf(scale));
    return columns * rows;
}

struct Vec {
    double X, Y, Z;
};
Vec UnitOf(double lat, double lon) {
    const double f = lat / ArcSecondsPerDegree * M_PI / 180,
                 l = lon / ArcSecondsPerDegree * M_PI / 180;
    return {std::cos(f) * std::cos(l), std::cos(f) * std::sin(l), std::sin(f)};
}
Vec Cross(Vec a, Vec b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Dot(Vec a, Vec b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// The latitudes a great-circle leg reaches between its ends, arc-seconds.
std::pair<double, double> GreatCircleLatitudes(LatLon from, LatLon to) {
    double low = std::min(from.Lat, to.Lat), high = std::max(from.Lat, to.Lat);
    const Vec a = UnitOf(from.Lat, from.Lon), b = UnitOf(to.Lat, to.Lon);
    const Vec n = Cross(a, b);
    const double length = std::sqrt(Dot(n, n));
    if (length < 1e-15)
        return {low, high};
    const Vec u{n.X / length, n.Y / length, n.Z / length};
    // The circle's northernmost point: the pole's direction within its plane.
    Vec p{-u.Z * u.X, -u.Z * u.Y, 1 - u.Z * u.Z};
    const double size = std::sqrt(Dot(p, p));
    if (size < 1e-15)
        return {low, high};  // the equator
    p = {p.X / size, p.Y / size, p.Z / size};
    for (const Vec q : {p, Vec{-p.X, -p.Y, -p.Z}}) {
        if (Dot(Cross(a, q), u) >= 0 && Dot(Cross(q, b), u) >= 0) {
            const double lat =
                std::asin(std::clamp(q.Z, -1.0, 1.0)) * 180 / M_PI * ArcSecondsPerDegree;
            low = std::min(low, lat);
            high = std::max(high, lat);
        }
    }
    // A margin for the rounding of the course.
    return {low - 1e-6, high + 1e-6};
}

double PointSheets(int scale, LatLon p, double slack) {
    Extent e;
    e.Take(p.Lat, p.Lon);
    return BoxSheets(scale, e, slack);
}

double RouteSheets(int scale, const std::vector<LatLon>& route, bool sphere, double slack) {
    if (route.empty())
        return 0;
    const ScaleRule& rule = Scales[scale];
    const double h = rule.Height * Unit, w = rule.Width * Unit;
    Extent box;
    double crossings = 0;
    double lon = route[0].Lon;
    box.Take(route[0].Lat, lon);
    for (size_t i = 1; i < route.size(); ++i) {
        const double next = NearestTurn(route[i].Lon, lon);
        auto [low, high] = sphere
                               ? GreatCircleLatitudes({route[i - 1].Lat, lon}, {route[i].Lat, next})
                               : std::pair{std::min(route[i - 1].Lat, route[i].Lat),
                                           std::max(route[i - 1].Lat, route[i].Lat)};
        box.Take(low, std::min(lon, next));
        box.Take(high, std::max(lon, next));
        crossings += LinesMet(std::min(lon, next), std::max(lon, next), w, slack) +
                     LinesMet(low, high, h, slack);
        lon = next;
    }
    const double byLength = 4 + 2 * crossings;
    return std::min(byLength, BoxSheets(scale, box, slack));
}

}  // namespace

uint64_t RequestSize::Total() const {
    uint64_t total = 0;
    for (uint64_t n : PerScale)
        total += n;
    return total;
}

void RequestSize::Add(const RequestSize& other) {
    for (int s = 0; s < SheetScaleCount; ++s)
        PerScale[s] += other.PerScale[s];
    Exact = Exact && other.Exact;
}

RequestSize SizeOf(const Shapes& shapes, const ChoiceOptions& options) {
    RequestSize size;
    // Points apart may share sheets, and so may areas and points.
    size.Exact =
        shapes.Routes.empty() && shapes.Points.size() + (shapes.Areas.empty() ? 0 : 1) <= 1;
    // Coordinates within the tolerance of a line count as on it; the margin
    // takes rounding in the snapping as well.
    const double slack = options.Tolerance + 1e-9;
    // Areas as the choice takes them: snapped to the sheet edges, counted
    // exactly by the sweep that covers them (all of them at once: their union).
    std::vector<AreaPolygon> areas(shapes.Areas.begin(), shapes.Areas.end());
    SnapToSheetEdges(areas, options.Tolerance);
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        if (!options.Scales.Has(scale))
            continue;
        double count = 0;
        for (const LatLon& p : shapes.Points)
            count +=
                std::isfinite(p.Lat) && std::isfinite(p.Lon) ? PointSheets(scale, p, slack) : 1;
        for (const auto& route : shapes.Routes)
            count += RouteSheets(scale, route, options.Sphere, slack);
        if (!areas.empty())
            count += static_cast<double>(AreaSweep(areas, scale).Count());
        if (!std::isfinite(count))
            count = 1;
        size.PerScale[scale] = std::min(Saturated(count), GridSheets(scale));
    }
    return size;
}

RequestSize SizeOfBox(double south, double west, double north, double east, ScaleSet scales) {
    RequestSize size;
    if (east <= west)
        east += FullTurn;
    Extent e;
    e.Take(south, west);
    e.Take(north, east);
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        if (!scales.Has(scale))
            continue;
        // A box chooses the sheets its inside overlaps: edges on grid lines
        // add nothing beyond them.
        const ScaleRule& rule = Scales[scale];
        const double h = rule.Height * Unit, w = rule.Width * Unit;
        const double s = std::max(south, -Pole), n = std::min(north, Pole);
        const double rows = s < n ? std::ceil(n / h) - std::floor(s / h) : 0;
        const double columns =
            east - west >= FullTurn ? ColumnsOf(scale) : std::ceil(east / w) - std::floor(west / w);
        size.PerScale[scale] = std::min(Saturated(rows * columns), GridSheets(scale));
    }
    return size;
}

std::string TooManySheets(const RequestSize& size, uint64_t limit, std::string_view more) {
    int finest = 0;
    for (int s = 0; s < SheetScaleCount; ++s)
        if (size.PerScale[s] > size.PerScale[finest])
            finest = s;
    std::string text = std::string("the request chooses ") + (size.Exact ? "" : "up to ") +
                       GroupedNumber(size.Total()) + " sheets, more than the limit of " +
                       GroupedNumber(limit);
    text += " (" + ScaleKey(finest) + " alone: " + GroupedNumber(size.PerScale[finest]) + "): ";
    if (finest > 0)
        text += "ask for scales coarser than " + ScaleKey(finest) + " or cut the input into parts";
    else
        text += "cut the input into parts";
    if (!more.empty())
        text += ", " + std::string(more);
    return text;
}

}  // namespace sheetpick
