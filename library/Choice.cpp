#include "Choice.h"

#include <algorithm>
#include <cmath>

#include "KeySort.h"
#include "LegCourse.h"
#include "LineTracer.h"

namespace sheetpick {

namespace {

// How far past its computed course a great circle is taken to reach
// (arc-seconds): above the rounding of LegCourse, so that a sheet it touches
// is never lost.
constexpr double CourseMargin = 1e-8;

void CheckPoint(const LatLon& p) {
    CheckPosition(p.Lon, p.Lat);
}

}  // namespace

Choice::Choice(ChoiceOptions options) : Opts(options) {}

LatLon Choice::Snapped(LatLon p) const {
    return SnapToSheetEdges(p, Opts.Tolerance);
}

void Choice::Insert(int scale, uint64_t key) {
    auto& keys = Keys[scale];
    if (!keys.empty() && keys.back() == key)
        return;  // the coarse sheets of a leg come many times in a row
    keys.push_back(key);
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
    SortKeys(std::span<uint64_t>(keys.data() + Sorted[scale], keys.size() - Sorted[scale]),
             Scratch);
    if (Scratch.size() >
        (size_t{1} << 16)) {  // a large set's room given back: memory follows the set
        Scratch.clear();
        Scratch.shrink_to_fit();
    }
    std::inplace_merge(keys.begin(), middle, keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    Sorted[scale] = keys.size();
}

void Choice::AddRows(int scale, int64_t column, int64_t firstRow, int64_t lastRow, bool southern) {
    lastRow = std::min<int64_t>(lastRow, RowsOf(scale) - 1);
    // The column counted from Greenwich, moved to the grid's own count from
    // 180 degrees west.
    const int64_t columns = ColumnsOf(scale);
    const int64_t offset = int64_t{HalfTurn} * UnitsPerSecond / Scales[scale].Width;
    const auto gridColumn = static_cast<int32_t>(((column + offset) % columns + columns) % columns);
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        // One key a sheet; those of the sheets holding it follow from it.
        const uint64_t key =
            SheetId::At(scale, gridColumn, static_cast<int32_t>(row), southern).ListingKey();
        for (int coarser = 0; coarser <= scale; ++coarser)
            if (Opts.Scales.Has(coarser))
                Insert(coarser, SheetId::ParentKey(key, coarser));
    }
}

void Choice::AddColumn(int scale, int64_t column, RowPlace low, RowPlace high) {
    // The rows whose closed rectangles meet low..high; latitudes on the
    // equator meet the sheets on both sides of it. A place on a row's south
    // edge meets the row below too.
    const auto from = [](RowPlace p) { return p.OnEdge && p.Row > 0 ? p.Row - 1 : p.Row; };
    // The same place in the southern rows, counted south from the equator.
    const auto mirrored = [](RowPlace p) {
        return RowPlace{p.OnEdge ? -p.Row : -p.Row - 1, p.OnEdge};
    };
    if (high.Row >= 0)  // reaches the equator or north of it
        AddRows(scale, column, low.Row < 0 ? 0 : from(low), high.Row, false);
    if (low.Row < 0 || (low.Row == 0 && low.OnEdge))  // reaches it or south of it
        AddRows(scale, column, high.Row >= 0 ? 0 : from(mirrored(high)), mirrored(low).Row, true);
}

void Choice::AddColumn(int scale, int64_t column, double low, double high) {
    AddColumn(scale, column, PlaceOf(low, scale), PlaceOf(high, scale));
}

void Choice::AddLeg(LatLon from, LatLon to) {
    // Every asked scale's sheets nest in the finest one's: its sheets met, and
    // the coarser sheets that hold them, are the sheets met.
    int finest = SheetScaleCount - 1;
    while (finest >= 0 && !Opts.Scales.Has(finest))
        --finest;
    if (finest < 0)
        return;
    const int32_t width = Scales[finest].Width;  // grid units
    // The column from Greenwich that holds `lon`, its west edge included.
    const auto columnOf = [&](double lon) { return FloorDiv(lon * UnitsPerSecond, width); };
    const auto onEdge = [&](double lon) {
        return static_cast<double>(columnOf(lon)) * width == lon * UnitsPerSecond;
    };

    if (ReduceLongitude(from.Lon) == ReduceLongitude(to.Lon)) {
        // A point, or a stretch of a meridian (in the plane and on the sphere
        // alike): a meridian on an edge meets the columns on both sides.
        const double low = std::min(from.Lat, to.Lat), high = std::max(from.Lat, to.Lat);
        const int64_t column = columnOf(from.Lon);
        if (onEdge(from.Lon))
            AddColumn(finest, column - 1, low, high);
        AddColumn(finest, column, low, high);
        return;
    }
    const LegCourse course(from, to, Opts.Sphere);
    const int64_t last = columnOf(course.East());
    for (int64_t column = columnOf(course.West()) - (onEdge(course.West()) ? 1 : 0); column <= last;
         ++column) {
        if (!Opts.Sphere) {
            RowPlace low, high;
            course.Rows(finest, column * width, (column + 1) * width, low, high);
            AddColumn(finest, column, low, high);
            continue;
        }
        const double west = static_cast<double>(column * width) / UnitsPerSecond;
        const double east = static_cast<double>((column + 1) * width) / UnitsPerSecond;
        double low, high;
        course.Range(std::max(west, course.West()), std::min(east, course.East()), low, high);
        AddColumn(finest, column, low - CourseMargin, high + CourseMargin);
    }
}

void Choice::AddPoint(LatLon point) {
    point = Snapped(point);
    CheckPoint(point);
    AddLeg(point, point);
}

bool Choice::SheetsInside(LatLon point, std::span<SheetId, SheetScaleCount> sheets) const {
    point = Snapped(point);
    CheckPoint(point);
    int finest = SheetScaleCount - 1;
    while (finest >= 0 && !Opts.Scales.Has(finest))
        --finest;
    if (finest < 0 || std::fabs(point.Lat) >= QuarterTurn)
        return false;
    const ScaleRule& rule = Scales[finest];
    const double y = point.Lat * UnitsPerSecond, x = point.Lon * UnitsPerSecond;  // exact
    const int64_t row = FloorDiv(y, rule.Height), column = FloorDiv(x, rule.Width);
    if (static_cast<double>(row) * rule.Height == y ||
        static_cast<double>(column) * rule.Width == x)
        return false;
    // As AddRows counts: rows from the equator in each hemisphere, columns
    // from 180 degrees west.
    const bool southern = row < 0;
    const int64_t columns = ColumnsOf(finest);
    const int64_t offset = int64_t{HalfTurn} * UnitsPerSecond / rule.Width;
    const SheetId sheet =
        SheetId::At(finest, static_cast<int32_t>(((column + offset) % columns + columns) % columns),
                    static_cast<int32_t>(southern ? -row - 1 : row), southern);
    for (int scale = 0; scale <= finest; ++scale)
        if (Opts.Scales.Has(scale))
            sheets[static_cast<size_t>(scale)] = sheet.Parent(scale);
    return true;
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
    SnapToSheetEdges(snapped, Opts.Tolerance);
    // The whole cover first, so that a refused area adds nothing.
    const auto covers = CoverAreas(snapped, scales);
    for (const auto& cover : covers)
        for (const SheetId& sheet : cover)
            Insert(sheet.Scale(), sheet.ListingKey());
}

void Choice::AddArea(const AreaPolygon& area) {
    AddAreas(std::span(&area, 1));
}

void Choice::AddBox(double south, double west, double north, double east) {
    AddArea(BoxArea(south, west, north, east));
}

void Choice::Add(const Shapes& shapes) {
    for (const LatLon& p : shapes.Points)
        CheckPoint(Snapped(p));
    for (const auto& route : shapes.Routes)
        for (const LatLon& p : route)
            CheckPoint(Snapped(p));
    // Areas are checked as they are covered, before anything is added.
    if (!shapes.Areas.empty())
        AddAreas(shapes.Areas);
    for (const LatLon& p : shapes.Points)
        AddPoint(p);
    for (const auto& route : shapes.Routes)
        AddRoute(route);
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
    ForEachWrittenSheet(sheets, southMark, [&](const Sheet& sheet) {
        AppendWrittenName(names.emplace_back(), sheet, southMark, false);
    });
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
