#pragma once
// The area cover written from its rule alone, in exact integer arithmetic, for
// few-vertex polygons on a lattice: the tests and the area fuzz target hold
// the real sweep to it.
//
// Coordinates are whole lattice steps, x east and y north, and the sheets are
// the open rectangles c*Width < x < (c+1)*Width, r*Height < y < (r+1)*Height.
// A sheet is chosen when it has a common part with the inside of a polygon;
// both being open, a common part has positive area. For a valid polygon,
// whose inside lies beside every point of its edges, that happens exactly when
//   - an edge of one of its rings passes through the sheet's inside, or
//   - no edge does, and the sheet's centre lies inside the polygon: the
//     sheet's inside, which no edge then divides, lies wholly on one side.
// Every sheet against every edge: slow, and meant to be.

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "AreaCover.h"
#include "SheetGrid.h"

namespace reference {

// Lattice steps; products of two coordinates must fit 64 bits (|v| < 2^30).
struct Point {
    int64_t X, Y;
    friend bool operator==(const Point&, const Point&) = default;
};
using Ring = std::vector<Point>;  // each vertex once, no closing copy

struct Polygon {
    Ring Outer;
    std::vector<Ring> Holes;
};

// Twice the signed area of the triangle a b c: > 0 when c lies left of a -> b.
inline int64_t Turn(Point a, Point b, Point c) {
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

inline int Sign(int64_t v) {
    return (v > 0) - (v < 0);
}

// c on the closed segment a b, given that the three are in line.
inline bool Within(Point a, Point b, Point c) {
    return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y &&
           c.Y <= std::max(a.Y, b.Y);
}

// The closed segments a b and c d have a point in common.
inline bool Meet(Point a, Point b, Point c, Point d) {
    const int d1 = Sign(Turn(c, d, a)), d2 = Sign(Turn(c, d, b));
    const int d3 = Sign(Turn(a, b, c)), d4 = Sign(Turn(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return (d1 == 0 && Within(c, d, a)) || (d2 == 0 && Within(c, d, b)) ||
           (d3 == 0 && Within(a, b, c)) || (d4 == 0 && Within(a, b, d));
}

inline int64_t TwiceArea(const Ring& ring) {
    int64_t sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point a = ring[i], b = ring[(i + 1) % ring.size()];
        sum += a.X * b.Y - b.X * a.Y;
    }
    return sum;
}

// A simple ring: at least three vertices, no vertex twice, neighbouring edges
// meeting only at their common vertex, other edges not at all, and an inside.
inline bool Simple(const Ring& ring) {
    const size_t n = ring.size();
    if (n < 3 || TwiceArea(ring) == 0)
        return false;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (ring[i] == ring[j])
                return false;
            const Point a = ring[i], b = ring[(i + 1) % n];
            const Point c = ring[j], d = ring[(j + 1) % n];
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                // Neighbours: s is the common vertex, p and q the far ends.
                const Point s = j == i + 1 ? b : a, p = j == i + 1 ? a : b, q = j == i + 1 ? d : c;
                if (Turn(s, p, q) == 0 && (p.X - s.X) * (q.X - s.X) + (p.Y - s.Y) * (q.Y - s.Y) > 0)
                    return false;  // folding back over itself
            } else if (Meet(a, b, c, d)) {
                return false;
            }
        }
    return true;
}

// Whether the point lies inside the rings taken together (an odd number of
// crossings); the point must lie on none of their edges.
inline bool Inside(const std::vector<const Ring*>& rings, Point p) {
    bool inside = false;
    for (const Ring* ring : rings)
        for (size_t i = 0; i < ring->size(); ++i) {
            Point a = (*ring)[i], b = (*ring)[(i + 1) % ring->size()];
            if ((a.Y > p.Y) == (b.Y > p.Y))
                continue;
            if (b.Y < a.Y)
                std::swap(a, b);
            // The edge crosses the ray going east from p.
            if (Turn(a, b, p) > 0)
                inside = !inside;
        }
    return inside;
}

inline bool RingsMeet(const Ring& r, const Ring& s) {
    for (size_t i = 0; i < r.size(); ++i)
        for (size_t j = 0; j < s.size(); ++j)
            if (Meet(r[i], r[(i + 1) % r.size()], s[j], s[(j + 1) % s.size()]))
                return true;
    return false;
}

// A valid polygon, held a little stricter than OGC's rule: simple rings, each
// hole inside the outer ring and apart from it and from the other holes.
inline bool Valid(const Polygon& p) {
    if (!Simple(p.Outer))
        return false;
    for (size_t i = 0; i < p.Holes.size(); ++i) {
        const Ring& hole = p.Holes[i];
        if (!Simple(hole) || RingsMeet(hole, p.Outer) || !Inside({&p.Outer}, hole[0]))
            return false;
        for (size_t j = 0; j < i; ++j)
            if (RingsMeet(hole, p.Holes[j]) || Inside({&p.Holes[j]}, hole[0]) ||
                Inside({&hole}, p.Holes[j][0]))
                return false;
    }
    return true;
}

// Puts the vertices in the order of their bearing from their mean, compared
// exactly: a way to make a simple ring of points given at random (the result
// is simple unless two vertices lie on one bearing).
inline void SortByBearing(Ring& ring) {
    const auto n = static_cast<int64_t>(ring.size());
    Point sum{0, 0};
    for (const Point& v : ring)
        sum = {sum.X + v.X, sum.Y + v.Y};
    const auto from = [&](Point v) { return Point{n * v.X - sum.X, n * v.Y - sum.Y}; };
    // The mean itself first, then bearings from 0 to 180 degrees, then the rest.
    const auto half = [](Point d) {
        return d.X == 0 && d.Y == 0 ? 0 : d.Y > 0 || (d.Y == 0 && d.X > 0) ? 1 : 2;
    };
    std::sort(ring.begin(), ring.end(), [&](Point a, Point b) {
        const Point da = from(a), db = from(b);
        if (half(da) != half(db))
            return half(da) < half(db);
        return Turn({0, 0}, da, db) > 0;
    });
}

// A fraction with a positive denominator.
struct Fraction {
    int64_t Num, Den;
};
inline bool Less(Fraction a, Fraction b) {
    return a.Num * b.Den < b.Num * a.Den;
}

// The closed segment a b passes through the open box low < v < high: some t
// in [0, 1] has every coordinate of a + t (b - a) strictly inside.
inline bool ThroughOpenBox(Point a, Point b, Point low, Point high) {
    Fraction from{0, 1}, to{1, 1};  // the t still possible, from < t < to at the end
    const auto clip = [&](int64_t start, int64_t step, int64_t lo, int64_t hi) {
        if (step == 0)
            return lo < start && start < hi;
        Fraction enter{lo - start, step}, leave{hi - start, step};
        if (step < 0)
            enter = {start - hi, -step}, leave = {start - lo, -step};
        if (Less(from, enter))
            from = enter;
        if (Less(leave, to))
            to = leave;
        return true;
    };
    return clip(a.X, b.X - a.X, low.X, high.X) && clip(a.Y, b.Y - a.Y, low.Y, high.Y) &&
           Less(from, to);
}

// The sheets (column, row; negative ones included) that the polygons choose.
inline std::set<std::pair<int64_t, int64_t>> Cover(const std::vector<Polygon>& polygons,
                                                   int64_t width, int64_t height) {
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - (a % b != 0 && a < 0); };
    std::set<std::pair<int64_t, int64_t>> chosen;
    for (const Polygon& p : polygons) {
        std::vector<const Ring*> rings{&p.Outer};
        for (const Ring& hole : p.Holes)
            rings.push_back(&hole);
        // The same in half steps, where every sheet's centre is a lattice point.
        std::vector<Ring> doubled;
        for (const Ring* ring : rings) {
            doubled.emplace_back();
            for (const Point& v : *ring)
                doubled.back().push_back({2 * v.X, 2 * v.Y});
        }
        std::vector<const Ring*> doubledRings;
        for (const Ring& ring : doubled)
            doubledRings.push_back(&ring);
        int64_t west = p.Outer[0].X, east = west, south = p.Outer[0].Y, north = south;
        for (const Point& v : p.Outer) {
            west = std::min(west, v.X), east = std::max(east, v.X);
            south = std::min(south, v.Y), north = std::max(north, v.Y);
        }
        for (int64_t row = floorDiv(south, height); row * height < north; ++row)
            for (int64_t column = floorDiv(west, width); column * width < east; ++column) {
                const Point low{column * width, row * height};
                const Point high{low.X + width, low.Y + height};
                bool meets = false;
                for (const Ring* ring : rings)
                    for (size_t i = 0; i < ring->size() && !meets; ++i)
                        meets =
                            ThroughOpenBox((*ring)[i], (*ring)[(i + 1) % ring->size()], low, high);
                if (!meets)
                    meets = Inside(doubledRings, {low.X + high.X, low.Y + high.Y});
                if (meets)
                    chosen.insert({column, row});
            }
    }
    return chosen;
}

// On the sheet grid: a lattice of `Across` steps to a sheet's width and `Up`
// steps to its height at `Scale`, x counted from the 180th meridian and y from
// the equator, as the core counts its columns and rows.
struct Lattice {
    int Scale;
    // Steps to a sheet: powers of two, or any that divide its width and
    // height in arc-seconds, so that every lattice point is an exact double.
    int64_t Across, Up;

    double SecondsEast(int64_t x) const {
        return static_cast<double>(x) * sheetpick::Scales[Scale].Width / sheetpick::UnitsPerSecond /
                   Across -
               sheetpick::HalfTurn;
    }
    double SecondsNorth(int64_t y) const {
        return static_cast<double>(y) * sheetpick::Scales[Scale].Height /
               sheetpick::UnitsPerSecond / Up;
    }
    sheetpick::AreaPolygon Area(const Polygon& p) const {
        const auto ring = [&](const Ring& r) {
            std::vector<sheetpick::LatLon> points;
            for (const Point& v : r)
                points.push_back({SecondsNorth(v.Y), SecondsEast(v.X)});
            return points;
        };
        sheetpick::AreaPolygon area{ring(p.Outer), {}};
        for (const Ring& hole : p.Holes)
            area.Holes.push_back(ring(hole));
        return area;
    }
    // The sheets of `scale` (this lattice's or a coarser one) the polygons
    // choose by the rule above, as (column, signed row): the north's row r is
    // r, the south's row r is -r - 1, columns taken round the earth.
    std::set<std::pair<int64_t, int64_t>> Chosen(const std::vector<Polygon>& polygons,
                                                 int scale) const {
        const int64_t width =
            Across * sheetpick::Scales[scale].Width / sheetpick::Scales[Scale].Width;
        const int64_t height =
            Up * sheetpick::Scales[scale].Height / sheetpick::Scales[Scale].Height;
        const int64_t columns = sheetpick::ColumnsOf(scale);
        std::set<std::pair<int64_t, int64_t>> chosen;
        for (auto [column, row] : Cover(polygons, width, height))
            chosen.insert({(column % columns + columns) % columns, row});
        return chosen;
    }
};

// The core's answer in the same form.
inline std::set<std::pair<int64_t, int64_t>> Chosen(const std::vector<sheetpick::SheetId>& sheets) {
    std::set<std::pair<int64_t, int64_t>> chosen;
    for (const sheetpick::SheetId& s : sheets)
        chosen.insert({s.Column(), s.Southern() ? -int64_t{s.Row()} - 1 : s.Row()});
    return chosen;
}

}  // namespace reference
