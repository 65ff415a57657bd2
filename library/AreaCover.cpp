#include "AreaCover.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <stdexcept>
#include <string>

#include "KeySort.h"
#include "RingCrossing.h"
#include "SheetGrid.h"

namespace sheetpick {

namespace {

using Wide = __int128;

// Fixed point: 2^40 steps to the arc-second. Longitudes (shifted to run from
// 180 degrees west) stay within 2^61.3 steps and latitudes within 2^58.3, so
// differences fit 64 bits and every product below fits 128 bits.
constexpr int FractionBits = 40;
constexpr double StepsPerSecond = static_cast<double>(int64_t{1} << FractionBits);
constexpr double LatitudeLimit = QuarterTurn;    // 90 degrees
constexpr double LongitudeLimit = 3 * HalfTurn;  // 540 degrees

constexpr int64_t StepsPerUnit = (int64_t{1} << FractionBits) / UnitsPerSecond;

int64_t SheetHeightSteps(int scale) {
    return Scales[scale].Height * StepsPerUnit;
}
int64_t SheetWidthSteps(int scale) {
    return Scales[scale].Width * StepsPerUnit;
}

template <typename T>
T FloorDiv(T a, T b) {  // b > 0
    T q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

// Where x lies among the sheet columns of width w: 2c when x is the west edge
// of column c, 2c + 1 when x lies inside column c.
int64_t ColumnKey(Wide numerator, Wide denominator, int64_t width) {
    const Wide cell = static_cast<Wide>(width) * denominator;
    const Wide q = FloorDiv(numerator, cell);
    return static_cast<int64_t>(2 * q + (numerator - q * cell != 0 ? 1 : 0));
}

// The columns whose open x-range meets the open interval between the places
// with keys `low` <= `high`; empty when low == high is a column edge.
struct ColumnRange {
    int64_t First, Last;
};
ColumnRange Between(int64_t low, int64_t high) {
    return {FloorDiv<int64_t>(low, 2), FloorDiv<int64_t>(high + 1, 2) - 1};
}

// Shifted longitude and latitude, fixed point.
using Vertex = RingPoint;

// An edge with Low.Y <= High.Y.
struct Edge {
    Vertex Low, High;
};

int64_t ToSteps(double seconds, double limit, const char* what) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        throw std::invalid_argument(std::string(what) + " " +
                                    std::to_string(seconds / ArcSecondsPerDegree) +
                                    " degrees is outside the range of an area's vertex");
    return std::llround(seconds * StepsPerSecond);
}

// Whether a ring of at least three vertices encloses some area: twice its
// signed area, summed exactly (each term fits 128 bits; `wraps` counts the
// times the sum went past them).
bool EnclosesArea(const std::vector<Vertex>& v) {
    const Vertex o = v.front();
    Wide sum = 0;
    int64_t wraps = 0;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        const Wide term = static_cast<Wide>(v[i].X - o.X) * (v[i + 1].Y - o.Y) -
                          static_cast<Wide>(v[i + 1].X - o.X) * (v[i].Y - o.Y);
        if (__builtin_add_overflow(sum, term, &sum))
            wraps += term > 0 ? 1 : -1;
    }
    return sum != 0 || wraps != 0;
}

// "polygon 2" and "its outer ring" or "its hole 1", counted from 0 as the
// caller gave them.
std::string RingName(size_t polygon, size_t ring) {
    return "polygon " + std::to_string(polygon) + " is not valid: " +
           (ring == 0 ? std::string("its outer ring") : "its hole " + std::to_string(ring - 1));
}

// Adds the edges of ring `ring` (0 the outer one) of polygon `polygon`;
// throws std::invalid_argument for a ring with no inside.
void AddRing(const std::vector<LatLon>& points, size_t polygon, size_t ring,
             std::vector<Edge>& edges) {
    std::vector<Vertex> vertices;
    vertices.reserve(points.size());
    for (const LatLon& p : points) {
        const Vertex v{ToSteps(p.Lon, LongitudeLimit, "longitude") +
                           (static_cast<int64_t>(HalfTurn) << FractionBits),
                       ToSteps(p.Lat, LatitudeLimit, "latitude")};
        if (vertices.empty() || v.X != vertices.back().X || v.Y != vertices.back().Y)
            vertices.push_back(v);
    }
    while (vertices.size() > 1 && vertices.back().X == vertices.front().X &&
           vertices.back().Y == vertices.front().Y)
        vertices.pop_back();
    if (vertices.size() < 3)
        throw std::invalid_argument(RingName(polygon, ring) + " has " +
                                    std::to_string(vertices.size()) +
                                    " distinct vertices, fewer than 3");
    if (!EnclosesArea(vertices))
        throw std::invalid_argument(RingName(polygon, ring) +
                                    " encloses no area (its vertices lie on one line, or its "
                                    "parts on either side of a crossing cancel out)");
    if (RingCrossesItself(vertices))
        throw std::invalid_argument(RingName(polygon, ring) + " crosses or touches itself");
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vertex a = vertices[i], b = vertices[(i + 1) % vertices.size()];
        if (b.Y < a.Y)
            std::swap(a, b);
        edges.push_back({a, b});
    }
}

// The edges of every ring of polygon `index`, checked (AddRing).
std::vector<Edge> PolygonEdges(const AreaPolygon& polygon, size_t index) {
    std::vector<Edge> edges;
    AddRing(polygon.Outer, index, 0, edges);
    for (size_t h = 0; h < polygon.Holes.size(); ++h)
        AddRing(polygon.Holes[h], index, h + 1, edges);
    return edges;
}

// The key of the edge's x at height y, Low.Y <= y <= High.Y, Low.Y < High.Y.
int64_t KeyAt(const Edge& e, int64_t y, int64_t width) {
    if (y == e.Low.Y)
        return ColumnKey(e.Low.X, 1, width);
    if (y == e.High.Y)
        return ColumnKey(e.High.X, 1, width);
    const Wide numerator =
        static_cast<Wide>(e.Low.X) * (e.High.Y - y) + static_cast<Wide>(e.High.X) * (y - e.Low.Y);
    return ColumnKey(numerator, e.High.Y - e.Low.Y, width);
}

// Key of the edge's x half a step above y, for Low.Y <= y < High.Y.
int64_t KeyHalfAbove(const Edge& e, int64_t y, int64_t width) {
    const Wide twiceY = 2 * static_cast<Wide>(y) + 1;
    const Wide numerator = static_cast<Wide>(e.Low.X) * (2 * static_cast<Wide>(e.High.Y) - twiceY) +
                           static_cast<Wide>(e.High.X) * (twiceY - 2 * static_cast<Wide>(e.Low.Y));
    return ColumnKey(numerator, 2 * static_cast<Wide>(e.High.Y - e.Low.Y), width);
}

// Signed row: row j >= 0 of the north, or row -j - 1 of the south.
SheetId MakeSheet(int scale, int64_t column, int64_t signedRow) {
    const int32_t columns = ColumnsOf(scale);
    const auto c = static_cast<int32_t>(FloorDiv<int64_t>(column, columns) * -columns + column);
    if (signedRow >= 0)
        return SheetId::At(scale, c, static_cast<int32_t>(signedRow), false);
    return SheetId::At(scale, c, static_cast<int32_t>(-signedRow - 1), true);
}

// The sweep over rows of one scale, over one polygon's edges sorted by Low.Y
// (every ring together: inside is decided by crossing parity): a table of the
// edges active in each row, in which an edge that runs through the whole band
// of a row, from its south edge to its north edge, inside one column (or
// along one column edge) is steady: it chooses that column and crosses the
// band's middle there, the same in every row until it leaves the column or
// ends. Steady edges are kept as counts per column key and looked at again
// only when that changes; the other edges of a row (those that start, end,
// lie flat or pass from one column to the next in it) are taken one by one.
// So the work follows the vertices and the sheets chosen, not vertices times
// rows: a comb whose teeth run through a thousand rows costs its teeth once.
class RowSweep {
public:
    RowSweep(const std::vector<Edge>& edges, int scale)
        : Edges(edges),
          Height(SheetHeightSteps(scale)),
          Width(SheetWidthSteps(scale)),
          SteadyKey(edges.size(), NotSteady) {}

    // Calls out(row, first, last) for each run of chosen columns of the rows
    // [rowBegin, rowEnd) (signed rows), row by row, west to east (columns
    // counted from 180 degrees west, unwrapped).
    template <typename Out>
    void Run(int64_t rowBegin, int64_t rowEnd, Out&& out) {
        for (int64_t row = rowBegin; row < rowEnd; ++row) {
            if (Steady.empty() && Due.empty()) {  // nothing active: on to the next edge
                if (Next == Edges.size())
                    return;
                row = std::max(row, FloorDiv(Edges[Next].Low.Y, Height));
                if (row >= rowEnd)
                    return;
            }
            TakeRow(row);
            // Runs of columns, each once.
            std::sort(Ranges.begin(), Ranges.end(),
                      [](const ColumnRange& a, const ColumnRange& b) { return a.First < b.First; });
            int64_t first = 0, last = INT64_MIN;
            for (const ColumnRange& r : Ranges) {
                if (last != INT64_MIN && r.First > last + 1) {
                    out(row, first, last);
                    last = INT64_MIN;
                }
                if (last == INT64_MIN)
                    first = r.First;
                last = std::max(last, r.Last);
            }
            if (last != INT64_MIN)
                out(row, first, last);
        }
    }

private:
    static constexpr int64_t NotSteady = INT64_MIN;

    // Fills Ranges with the columns `row` chooses: from the edges that start
    // in it and those due again, each either steady for a stretch of rows or
    // taken this row, and from the steady ones.
    void TakeRow(int64_t row) {
        const int64_t south = row * Height, north = south + Height;
        Ranges.clear();
        Crossings.clear();
        Looked.clear();
        while (Next < Edges.size() && Edges[Next].Low.Y < north) {
            if (Edges[Next].High.Y > south)
                Looked.push_back(Next);
            ++Next;
        }
        while (!Due.empty() && Due.top().Row <= row) {
            const size_t i = Due.top().Edge;
            Due.pop();
            if (SteadyKey[i] != NotSteady) {
                if (--Steady[SteadyKey[i]] == 0)
                    Steady.erase(SteadyKey[i]);
                SteadyKey[i] = NotSteady;
            }
            if (Edges[i].High.Y > south)
                Looked.push_back(i);
        }
        for (size_t i : Looked)
            Look(i, row, south, north);

        for (const auto& [key, count] : Steady) {
            const ColumnRange r = Between(key, key);
            if (r.First <= r.Last)
                Ranges.push_back(r);
        }
        // The inside between the crossings, paired in order along the row.
        // Crossings at one key, however many, pair among themselves within
        // that key's column, which their edges choose anyway: only whether
        // their count is odd matters beyond it.
        std::sort(Crossings.begin(), Crossings.end());
        bool inside = false;
        int64_t from = 0;
        const auto cross = [&](int64_t key, int count) {
            if (inside) {
                const ColumnRange r = Between(from, key);
                if (r.First <= r.Last)
                    Ranges.push_back(r);
            }
            from = key;
            inside = inside != (count % 2 == 1);
        };
        auto taken = Crossings.begin();
        auto steady = Steady.begin();
        while (taken != Crossings.end() || steady != Steady.end()) {
            if (steady == Steady.end() || (taken != Crossings.end() && *taken < steady->first)) {
                cross(*taken++, 1);
            } else {
                cross(steady->first, steady->second);
                ++steady;
            }
        }
    }

    // Edge `i` in the band south < y < north, which it meets.
    void Look(size_t i, int64_t row, int64_t south, int64_t north) {
        const Edge& e = Edges[i];
        if (e.Low.Y == e.High.Y && e.Low.Y == south)
            return;  // along the band's south edge
        const bool flat = e.Low.Y == e.High.Y;
        const int64_t a =
            flat ? ColumnKey(e.Low.X, 1, Width) : KeyAt(e, std::max(e.Low.Y, south), Width);
        const int64_t b =
            flat ? ColumnKey(e.High.X, 1, Width) : KeyAt(e, std::min(e.High.Y, north), Width);
        if (!flat && e.Low.Y <= south && north <= e.High.Y && a == b) {
            // Steady from this row to the last whose north edge the edge
            // still crosses in the same column (keys only grow, or only
            // shrink, along an edge).
            int64_t last = row, beyond = FloorDiv(e.High.Y, Height);
            while (beyond - last > 1) {
                const int64_t middle = last + (beyond - last) / 2;
                (KeyAt(e, (middle + 1) * Height, Width) == a ? last : beyond) = middle;
            }
            ++Steady[a];
            SteadyKey[i] = a;
            Due.push({last + 1, i});
            return;
        }
        // The sheets the edge passes through inside the band: the polygon's
        // inside lies beside the edge there.
        const ColumnRange r = Between(std::min(a, b), std::max(a, b));
        if (r.First <= r.Last)
            Ranges.push_back(r);
        // Crossings of the line half a step above the south edge, a height
        // no vertex has: the sheets wholly inside are found between them.
        if (e.Low.Y <= south && south < e.High.Y)
            Crossings.push_back(KeyHalfAbove(e, south, Width));
        if (e.High.Y > north)
            Due.push({row + 1, i});
    }

    struct Wake {
        int64_t Row;
        size_t Edge;
        bool operator>(const Wake& other) const { return Row > other.Row; }
    };

    const std::vector<Edge>& Edges;
    const int64_t Height, Width;
    size_t Next = 0;  // the first edge not yet met, by its south end
    // Steady edges: how many lie at each column key, and each one's key.
    std::map<int64_t, int> Steady;
    std::vector<int64_t> SteadyKey;
    // Edges to look at again, by the row they are due in.
    std::priority_queue<Wake, std::vector<Wake>, std::greater<>> Due;
    // The current row's working lists.
    std::vector<size_t> Looked;
    std::vector<ColumnRange> Ranges;
    std::vector<int64_t> Crossings;
};

// Sweeps the rows [rowBegin, rowEnd) of `scale` over one polygon's edges,
// sorted by Low.Y, as RowSweep::Run.
template <typename Out>
void SweepRows(const std::vector<Edge>& edges, int scale, int64_t rowBegin, int64_t rowEnd,
               Out&& out) {
    RowSweep(edges, scale).Run(rowBegin, rowEnd, out);
}

// The signed rows a polygon's edges reach: [first, end).
std::pair<int64_t, int64_t> RowsOfEdges(const std::vector<Edge>& edges, int scale) {
    const int64_t height = SheetHeightSteps(scale);
    int64_t low = edges.front().Low.Y, top = edges.front().High.Y;
    for (const Edge& e : edges) {
        low = std::min(low, e.Low.Y);
        top = std::max(top, e.High.Y);
    }
    return {FloorDiv(low, height), FloorDiv(top - 1, height) + 1};
}

void SortByLowY(std::vector<Edge>& edges) {
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.Low.Y < b.Low.Y; });
}

// Appends the sheets of one polygon's edges to `out`.
void CoverPolygon(std::vector<Edge>& edges, int scale, std::vector<SheetId>& out) {
    SortByLowY(edges);
    const auto [firstRow, endRow] = RowsOfEdges(edges, scale);
    SweepRows(edges, scale, firstRow, endRow, [&](int64_t row, int64_t first, int64_t last) {
        for (int64_t c = first; c <= last; ++c)
            out.push_back(MakeSheet(scale, c, row));
    });
}

void SortUnique(std::vector<SheetId>& sheets) {
    std::sort(sheets.begin(), sheets.end());
    sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
}

}  // namespace

namespace {

void CheckScale(int s) {
    if (s < 0 || s >= SheetScaleCount)
        throw std::invalid_argument("scale index " + std::to_string(s) + " is outside 0.." +
                                    std::to_string(SheetScaleCount - 1));
}

void CheckVertexCount(std::span<const AreaPolygon> polygons) {
    size_t vertexCount = 0;
    for (const AreaPolygon& p : polygons) {
        vertexCount += p.Outer.size();
        for (const auto& hole : p.Holes)
            vertexCount += hole.size();
    }
    if (vertexCount > MaxAreaVertices)
        throw std::invalid_argument("an area of " + std::to_string(vertexCount) +
                                    " vertices is more than the limit of " +
                                    std::to_string(MaxAreaVertices));
}

}  // namespace

std::vector<std::vector<SheetId>> CoverAreas(std::span<const AreaPolygon> polygons,
                                             std::span<const int> scales) {
    std::vector<std::vector<SheetId>> result(scales.size());
    if (scales.empty())
        return result;
    for (int s : scales)
        CheckScale(s);
    CheckVertexCount(polygons);

    const auto finest = std::max_element(scales.begin(), scales.end());
    const int fine = *finest;
    std::vector<SheetId>& fineSheets = result[finest - scales.begin()];
    for (size_t p = 0; p < polygons.size(); ++p) {
        std::vector<Edge> edges = PolygonEdges(polygons[p], p);
        CoverPolygon(edges, fine, fineSheets);
    }
    SortUnique(fineSheets);

    for (size_t i = 0; i < scales.size(); ++i) {
        const int s = scales[i];
        if (s == fine)
            continue;
        const int32_t across = Scales[s].Width / Scales[fine].Width;
        const int32_t up = Scales[s].Height / Scales[fine].Height;
        auto& coarse = result[i];
        for (const SheetId& f : fineSheets) {
            const int64_t signedRow = f.Southern() ? -int64_t{f.Row()} - 1 : int64_t{f.Row()};
            coarse.push_back(MakeSheet(s, f.Column() / across, FloorDiv<int64_t>(signedRow, up)));
        }
        SortUnique(coarse);
    }
    return result;
}

// The sweep of AreaSweep, one block at a time. A block is a row of the
// 1:1 000 000 grid with its mirror south of the equator, across four zones
// (4k+1 to 4k+4): a run of the listing order, which sheets as issued never
// leave.
struct AreaSweep::Blocks {
    int Scale;
    std::vector<std::vector<Edge>> Polygons;   // each sorted by Low.Y
    int64_t FirstRow = 0, EndRow = 0;          // signed rows any polygon reaches
    int64_t FirstColumn = 0, LastColumn = -1;  // unwrapped columns any polygon reaches

    struct Run {
        int64_t Row, First, Last;  // signed row, wrapped columns
    };

    Blocks(std::span<const AreaPolygon> polygons, int scale) : Scale(scale) {
        CheckScale(scale);
        CheckVertexCount(polygons);
        const int64_t width = SheetWidthSteps(scale);
        bool any = false;
        for (size_t p = 0; p < polygons.size(); ++p) {
            std::vector<Edge> edges = PolygonEdges(polygons[p], p);
            SortByLowY(edges);
            const auto [first, end] = RowsOfEdges(edges, scale);
            int64_t west = edges.front().Low.X, east = west;
            for (const Edge& e : edges) {
                west = std::min({west, e.Low.X, e.High.X});
                east = std::max({east, e.Low.X, e.High.X});
            }
            FirstRow = any ? std::min(FirstRow, first) : first;
            EndRow = any ? std::max(EndRow, end) : end;
            FirstColumn =
                any ? std::min(FirstColumn, FloorDiv(west, width)) : FloorDiv(west, width);
            LastColumn = any ? std::max(LastColumn, FloorDiv(east, width)) : FloorDiv(east, width);
            any = true;
            Polygons.push_back(std::move(edges));
        }
    }

    // Calls each(runs) for every block the polygons reach, in the listing
    // order, with the runs of sheets chosen in it: sorted by row and column,
    // each sheet once.
    template <typename Each>
    void ForEach(Each&& each) const {
        if (Polygons.empty())
            return;
        const int64_t up = Scales[0].Height / Scales[Scale].Height;  // rows a million row
        const int64_t zone = Scales[0].Width / Scales[Scale].Width;  // columns a zone
        const int64_t block = 4 * zone, total = ColumnsOf(Scale);
        const bool everyColumn = LastColumn - FirstColumn + 1 >= total;
        std::vector<Run> runs;
        for (int64_t million = 0; million < RowCount; ++million) {
            for (int64_t quad = 0; quad * block < total; ++quad) {
                const int64_t west = quad * block, east = west + block - 1;  // wrapped columns
                if (!everyColumn && !Meets(west, east, total))
                    continue;
                runs.clear();
                // The northern rows, then their southern mirrors.
                for (const auto& [low, high] : {std::pair{million * up, (million + 1) * up},
                                                std::pair{-(million + 1) * up, -million * up}}) {
                    const int64_t from = std::max(low, FirstRow), to = std::min(high, EndRow);
                    if (from >= to)
                        continue;
                    for (const std::vector<Edge>& edges : Polygons)
                        SweepRows(edges, Scale, from, to,
                                  [&](int64_t row, int64_t first, int64_t last) {
                                      Clip(row, first, last, west, east, total, runs);
                                  });
                }
                if (runs.empty())
                    continue;
                each(Merged(runs));
            }
        }
    }

    // Whether the polygons' columns meet the wrapped columns west..east.
    bool Meets(int64_t west, int64_t east, int64_t total) const {
        for (int64_t k = FloorDiv(FirstColumn, total) - 1; k <= FloorDiv(LastColumn, total) + 1;
             ++k)
            if (FirstColumn <= east + k * total && west + k * total <= LastColumn)
                return true;
        return false;
    }

    // The part of a run of unwrapped columns in the block's wrapped columns.
    static void Clip(int64_t row, int64_t first, int64_t last, int64_t west, int64_t east,
                     int64_t total, std::vector<Run>& runs) {
        for (int64_t k = FloorDiv(first, total) - 1; k <= FloorDiv(last, total) + 1; ++k) {
            const int64_t from = std::max(first, west + k * total);
            const int64_t to = std::min(last, east + k * total);
            if (from <= to)
                runs.push_back({row, from - k * total, to - k * total});
        }
    }

    static std::vector<Run>& Merged(std::vector<Run>& runs) {
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.First < b.First;
        });
        size_t kept = 0;
        for (const Run& r : runs) {
            if (kept > 0 && runs[kept - 1].Row == r.Row && r.First <= runs[kept - 1].Last + 1)
                runs[kept - 1].Last = std::max(runs[kept - 1].Last, r.Last);
            else
                runs[kept++] = r;
        }
        runs.resize(kept);
        return runs;
    }
};

AreaSweep::AreaSweep(std::span<const AreaPolygon> polygons, int scale)
    : blocks_(std::make_unique<Blocks>(polygons, scale)) {}

AreaSweep::~AreaSweep() = default;

uint64_t AreaSweep::Count() const {
    uint64_t count = 0;
    blocks_->ForEach([&](const std::vector<Blocks::Run>& runs) {
        for (const Blocks::Run& r : runs)
            count += static_cast<uint64_t>(r.Last - r.First + 1);
    });
    return count;
}

void AreaSweep::ForEachBlock(const std::function<void(std::span<const SheetId>)>& sink) const {
    const int scale = blocks_->Scale;
    std::vector<uint64_t> keys, scratch;
    std::vector<SheetId> sheets;
    blocks_->ForEach([&](const std::vector<Blocks::Run>& runs) {
        keys.clear();
        for (const Blocks::Run& r : runs)
            for (int64_t c = r.First; c <= r.Last; ++c)
                keys.push_back(MakeSheet(scale, c, r.Row).ListingKey());
        SortKeys(keys, scratch);
        sheets.clear();
        sheets.reserve(keys.size());
        for (const uint64_t key : keys)
            sheets.push_back(SheetId::FromListingKey(scale, key));
        sink(sheets);
    });
}

LatLon SnapToSheetEdges(LatLon point, double tolerance) {
    if (tolerance <= 0)
        return point;
    constexpr double height =
        static_cast<double>(Scales[SheetScaleCount - 1].Height) / UnitsPerSecond;
    constexpr double width =
        static_cast<double>(Scales[SheetScaleCount - 1].Width) / UnitsPerSecond;
    const auto snap = [tolerance](double& value, double step) {
        if (!std::isfinite(value))
            return;
        const double edge = std::nearbyint(value / step) * step;
        if (std::fabs(value - edge) <= tolerance)
            value = edge;
    };
    snap(point.Lat, height);
    snap(point.Lon, width);
    return point;
}

void SnapToSheetEdges(std::span<AreaPolygon> areas, double tolerance) {
    if (tolerance <= 0)
        return;
    const auto ring = [&](std::vector<LatLon>& points) {
        for (LatLon& p : points)
            p = SnapToSheetEdges(p, tolerance);
    };
    for (AreaPolygon& area : areas) {
        ring(area.Outer);
        for (auto& hole : area.Holes)
            ring(hole);
    }
}

namespace {

double UnwrapRing(std::vector<LatLon>& ring, double start) {
    if (ring.empty())
        return start;
    const double shift = ring.front().Lon - start;
    double previous = start;
    for (LatLon& p : ring) {
        double lon = p.Lon - shift;
        lon = NearestTurn(lon, previous);
        p.Lon = previous = lon;
    }
    const double back = ring.front().Lon - previous;
    if (std::fabs(back) > HalfTurn)
        throw std::invalid_argument("a ring winds round a pole: its longitudes run " +
                                    std::to_string(-back / ArcSecondsPerDegree) +
                                    " degrees and do not close");
    return start;
}

}  // namespace

void CheckBoxEdges(double south, double west, double north, double east) {
    if (!(south < north))
        throw std::invalid_argument(
            "the south edge " + std::to_string(south / ArcSecondsPerDegree) +
            " is not below the north edge " + std::to_string(north / ArcSecondsPerDegree));
    if (east == west || east + FullTurn == west)
        throw std::invalid_argument(
            "the east edge " + std::to_string(east / ArcSecondsPerDegree) + " is the west edge " +
            std::to_string(west / ArcSecondsPerDegree) +
            ": a box of no width is no area (a line is a segment, two points)");
}

AreaPolygon BoxArea(double south, double west, double north, double east) {
    CheckBoxEdges(south, west, north, east);
    if (east <= west)
        east += FullTurn;
    return {{{south, west}, {south, east}, {north, east}, {north, west}}, {}};
}

void UnwrapLongitudes(AreaPolygon& polygon) {
    if (polygon.Outer.empty())
        return;
    UnwrapRing(polygon.Outer, polygon.Outer.front().Lon);
    double west = polygon.Outer.front().Lon;
    for (const LatLon& p : polygon.Outer)
        west = std::min(west, p.Lon);
    for (auto& hole : polygon.Holes) {
        if (hole.empty())
            continue;
        // Start the hole within the turn that begins at the outer ring's west.
        const double first = hole.front().Lon;
        UnwrapRing(hole, first - FullTurn * std::floor((first - west) / FullTurn));
    }
}

}  // namespace sheetpick
