#include "Choice.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Equator.h"
#include "FinerSheets.h"
#include "LineTracer.h"

namespace sheetpick {

namespace {

// The finest grid's step, which every coarser edge is a whole multiple of:
// the 1:2 000 sheet, 25" high and 37.5" wide; the equator and Greenwich lie
// on it.
constexpr double FinestHeight =
    static_cast<double>(Scales[TwoThousandScale].Height) / UnitsPerSecond;
constexpr double FinestWidth = static_cast<double>(Scales[TwoThousandScale].Width) / UnitsPerSecond;

double Snap(double value, double step, double tolerance) {
    const double edge = std::nearbyint(value / step) * step;
    return std::fabs(value - edge) <= tolerance ? edge : value;
}

// floor(value / step) exactly, for a step that is a whole number of units:
// the quotient's rounding is mended by comparing the products, which are exact.
int64_t FloorDiv(double value, int32_t step) {
    auto q = static_cast<int64_t>(std::floor(value / step));
    if (static_cast<double>(q) * step > value)
        --q;
    else if (static_cast<double>(q + 1) * step <= value)
        ++q;
    return q;
}

void CheckPoint(const LatLon& p) {
    LineTracer().Check(p.Lon, p.Lat, p.Lon, p.Lat);
}

}  // namespace

Choice::Choice(ChoiceOptions options) : Opts(options) {}

LatLon Choice::Snapped(LatLon p) const {
    if (Opts.Tolerance <= 0 || !std::isfinite(p.Lat) || !std::isfinite(p.Lon))
        return p;
    return {Snap(p.Lat, FinestHeight, Opts.Tolerance), Snap(p.Lon, FinestWidth, Opts.Tolerance)};
}

void Choice::Insert(const SheetId& sheet) {
    const int scale = sheet.Scale();
    auto& keys = Keys[scale];
    keys.push_back(sheet.ListingKey());
    ListedValid[scale] = false;
    // Sorted now and then, so that memory follows the distinct sheets.
    if (keys.size() >= 2 * Sorted[scale] + 4096)
        Compact(scale);
}

void Choice::Compact(int scale) const {
    auto& keys = Keys[scale];
    if (Sorted[scale] == keys.size())
        return;
    const auto middle = keys.begin() + static_cast<std::ptrdiff_t>(Sorted[scale]);
    std::sort(middle, keys.end());
    std::inplace_merge(keys.begin(), middle, keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    Sorted[scale] = keys.size();
}

void Choice::AddMeridianPart(double lon, double south, double north, bool southern) {
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        if (!Opts.Scales.Has(scale))
            continue;
        const ScaleRule& rule = Scales[scale];
        // Columns counted from Greenwich, then moved to the grid's own count
        // from 180 degrees west; a meridian on an edge meets both columns.
        const double x = lon * UnitsPerSecond;
        const int64_t fromGreenwich = FloorDiv(x, rule.Width);
        const int64_t columns = ColumnsOf(scale);
        const int64_t offset = int64_t{HalfTurn} * UnitsPerSecond / rule.Width;
        const auto column = [&](int64_t c) {
            return static_cast<int32_t>(((c + offset) % columns + columns) % columns);
        };
        const bool onEdge = static_cast<double>(fromGreenwich) * rule.Width == x;
        const double low = south * UnitsPerSecond, high = north * UnitsPerSecond;
        int64_t firstRow = FloorDiv(low, rule.Height);
        if (firstRow > 0 && static_cast<double>(firstRow) * rule.Height == low)
            --firstRow;  // its north edge is met too
        const int64_t lastRow = std::min<int64_t>(FloorDiv(high, rule.Height), RowsOf(scale) - 1);
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            if (onEdge)
                Insert(SheetId::At(scale, column(fromGreenwich - 1), static_cast<int32_t>(row),
                                   southern));
            Insert(SheetId::At(scale, column(fromGreenwich), static_cast<int32_t>(row), southern));
        }
    }
}

void Choice::AddPart(double lon1, double lat1, double lon2, double lat2, bool southern) {
    lat1 = std::fabs(lat1);
    lat2 = std::fabs(lat2);
    if (ReduceLongitude(lon1) == ReduceLongitude(lon2)) {
        // A point, or a stretch of a meridian (in the plane and on the
        // sphere alike): the closed rectangles it meets, found directly.
        AddMeridianPart(lon1, std::min(lat1, lat2), std::max(lat1, lat2), southern);
        return;
    }
    const int32_t projection = Opts.Sphere ? SphereProjection : PlaneProjection;
    LineTracer tracer(projection);
    const bool finer = Opts.Scales.HasFiner();
    const FinerCellCutter cutter(OrientSegment(lon1, lat1, lon2, lat2), projection);
    std::vector<SheetId> found;
    tracer.Trace(lon1, lat1, lon2, lat2, [&](int32_t lon, int32_t lat) {
        // The cell handed over, a point inside it: the tracer may reach a
        // cell of the row past the pole when it traces up to the pole.
        const int64_t columns = ColumnsOf(ScaleCount - 1);
        const int64_t column =
            ((int64_t{lon} + HalfTurn) / CellWidth % columns + columns) % columns;
        const SheetId cell =
            SheetId::At(ScaleCount - 1, static_cast<int32_t>(column), lat / CellHeight);
        for (int scale = 0; scale < ScaleCount; ++scale)
            if (Opts.Scales.Has(scale)) {
                const SheetId sheet = cell.Parent(scale);
                Insert(SheetId::At(scale, sheet.Column(), sheet.Row(), southern));
            }
        if (!finer)
            return;
        for (int scale : {FiveThousandScale, TwoThousandScale}) {
            if (!Opts.Scales.Has(scale))
                continue;
            found.clear();
            cutter.Cut(lon, lat, scale, found);
            for (const SheetId& sheet : found)
                Insert(SheetId::At(scale, sheet.Column(), sheet.Row(), southern));
        }
    });
}

void Choice::AddLeg(LatLon from, LatLon to) {
    std::array<Leg, 2> parts;
    const int count = SplitAtEquator({from.Lon, from.Lat, to.Lon, to.Lat}, Opts.Sphere, parts);
    for (int i = 0; i < count; ++i) {
        const Leg& p = parts[i];
        // A part on the equator meets the sheets on both sides of it.
        if (p.Lat1 >= 0 && p.Lat2 >= 0)
            AddPart(p.Lon1, p.Lat1, p.Lon2, p.Lat2, false);
        if (p.Lat1 <= 0 && p.Lat2 <= 0)
            AddPart(p.Lon1, p.Lat1, p.Lon2, p.Lat2, true);
    }
}

void Choice::AddPoint(LatLon point) {
    point = Snapped(point);
    CheckPoint(point);
    AddLeg(point, point);
}

void Choice::AddSegment(LatLon from, LatLon to) {
    from = Snapped(from);
    to = Snapped(to);
    CheckPoint(from);
    CheckPoint(to);
    AddLeg(from, to);
}

void Choice::AddRoute(std::span<const LatLon> route) {
    std::vector<LatLon> snapped(route.begin(), route.end());
    for (LatLon& p : snapped) {
        p = Snapped(p);
        CheckPoint(p);
    }
    if (snapped.size() == 1)
        AddLeg(snapped[0], snapped[0]);
    for (size_t i = 0; i + 1 < snapped.size(); ++i)
        AddLeg(snapped[i], snapped[i + 1]);
}

void Choice::AddAreas(std::span<const AreaPolygon> areas) {
    std::vector<int> scales;
    for (int scale = 0; scale < SheetScaleCount; ++scale)
        if (Opts.Scales.Has(scale))
            scales.push_back(scale);
    std::vector<AreaPolygon> snapped(areas.begin(), areas.end());
    for (AreaPolygon& area : snapped) {
        for (LatLon& p : area.Outer)
            p = Snapped(p);
        for (auto& hole : area.Holes)
            for (LatLon& p : hole)
                p = Snapped(p);
    }
    // The whole cover first, so that a refused area adds nothing.
    const auto covers = CoverAreas(snapped, scales);
    for (const auto& cover : covers)
        for (const SheetId& sheet : cover)
            Insert(sheet);
}

void Choice::AddArea(const AreaPolygon& area) {
    AddAreas(std::span(&area, 1));
}

void Choice::AddBox(double south, double west, double north, double east) {
    AddArea(BoxArea(south, west, north, east));
}

void Choice::Add(const Choice& other) {
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        if (!Opts.Scales.Has(scale) || other.Keys[scale].empty())
            continue;
        auto& keys = Keys[scale];
        keys.insert(keys.end(), other.Keys[scale].begin(), other.Keys[scale].end());
        ListedValid[scale] = false;
        if (keys.size() >= 2 * Sorted[scale] + 4096)
            Compact(scale);
    }
}

void Choice::Clear() {
    for (int scale = 0; scale < SheetScaleCount; ++scale) {
        Keys[scale].clear();
        Sorted[scale] = 0;
        Listed[scale].clear();
        ListedValid[scale] = false;
    }
}

bool Choice::Empty() const {
    return std::all_of(std::begin(Keys), std::end(Keys), [](const auto& k) { return k.empty(); });
}

std::span<const SheetId> Choice::Sheets(int scale) const {
    if (scale < 0 || scale >= SheetScaleCount)
        return {};
    if (!ListedValid[scale]) {
        Compact(scale);
        Listed[scale].clear();
        Listed[scale].reserve(Keys[scale].size());
        for (uint64_t key : Keys[scale])
            Listed[scale].push_back(SheetId::FromListingKey(scale, key));
        ListedValid[scale] = true;
    }
    return Listed[scale];
}

std::vector<IssuedSheet> Choice::Issued(int scale) const {
    return JoinIssued(Sheets(scale));
}

namespace {

template <class Sheet>
std::vector<std::string> Written(std::span<const Sheet> sheets, bool southMark) {
    std::vector<std::string> names;
    names.reserve(sheets.size());
    for (const Sheet& sheet : sheets) {
        std::string name = southMark ? sheet.MarkedName() : sheet.Name();
        if (!southMark && !names.empty() && names.back() == name)
            continue;  // a southern sheet right after its northern namesake
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

std::vector<std::string> WrittenNames(std::span<const SheetId> sheets, bool southMark) {
    return Written(sheets, southMark);
}

std::vector<std::string> WrittenNames(std::span<const IssuedSheet> sheets, bool southMark) {
    return Written(sheets, southMark);
}

}  // namespace sheetpick
