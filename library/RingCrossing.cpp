#include "RingCrossing.h"

#include <algorithm>
#include <set>
#include <vector>

namespace sheetpick {

namespace {

using Wide = __int128;

// The sign of the turn from a to b to c: positive to the left.
int Turn(RingPoint a, RingPoint b, RingPoint c) {
    const Wide cross =
        static_cast<Wide>(b.X - a.X) * (c.Y - a.Y) - static_cast<Wide>(b.Y - a.Y) * (c.X - a.X);
    return (cross > 0) - (cross < 0);
}

bool Before(RingPoint a, RingPoint b) {
    return a.X != b.X ? a.X < b.X : a.Y < b.Y;
}

// Whether c lies within the bounding box of a and b (c on their line).
bool Within(RingPoint a, RingPoint b, RingPoint c) {
    return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y &&
           c.Y <= std::max(a.Y, b.Y);
}

// Whether the closed segments ab and cd have a point in common.
bool Meet(RingPoint a, RingPoint b, RingPoint c, RingPoint d) {
    const int d1 = Turn(c, d, a), d2 = Turn(c, d, b), d3 = Turn(a, b, c), d4 = Turn(a, b, d);
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return (d1 == 0 && Within(c, d, a)) || (d2 == 0 && Within(c, d, b)) ||
           (d3 == 0 && Within(a, b, c)) || (d4 == 0 && Within(a, b, d));
}

struct Edge {
    RingPoint Left, Right;  // Left before Right (west first, then south)
};

class Sweep {
public:
    explicit Sweep(std::span<const RingPoint> ring) : Ring(ring), Count(ring.size()) {
        Edges.reserve(Count);
        for (size_t i = 0; i < Count; ++i) {
            RingPoint a = ring[i], b = ring[(i + 1) % Count];
            if (Before(b, a))
                std::swap(a, b);
            Edges.push_back({a, b});
        }
    }

    bool Crosses() {
        // Each edge enters at its left end and leaves at its right end; at
        // one point every entry comes before every exit, so that edges that
        // only touch there still meet in the order.
        struct Event {
            RingPoint At;
            bool Exit;
            uint32_t Edge;
        };
        std::vector<Event> events;
        events.reserve(2 * Count);
        for (size_t i = 0; i < Count; ++i) {
            events.push_back({Edges[i].Left, false, static_cast<uint32_t>(i)});
            events.push_back({Edges[i].Right, true, static_cast<uint32_t>(i)});
        }
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            if (a.At != b.At)
                return Before(a.At, b.At);
            return a.Exit < b.Exit;
        });
        std::set<uint32_t, Order> active(Order{this});
        std::vector<std::set<uint32_t, Order>::iterator> where(Count, active.end());
        for (const Event& e : events) {
            if (!e.Exit) {
                Entering = e.Edge;
                Found = false;
                const auto [at, fresh] = active.insert(e.Edge);
                if (Found || !fresh)
                    return true;  // its left end lies on another edge
                where[e.Edge] = at;
                if (at != active.begin() && Bad(*std::prev(at), e.Edge))
                    return true;
                if (std::next(at) != active.end() && Bad(e.Edge, *std::next(at)))
                    return true;
            } else {
                const auto at = where[e.Edge];
                if (at != active.begin() && std::next(at) != active.end() &&
                    Bad(*std::prev(at), *std::next(at)))
                    return true;
                active.erase(at);
            }
        }
        return false;
    }

private:
    bool Neighbours(uint32_t i, uint32_t j) const {
        return (i + 1) % Count == j || (j + 1) % Count == i;
    }

    // Whether edges i and j meet where they must not.
    bool Bad(uint32_t i, uint32_t j) const {
        const Edge &a = Edges[i], &b = Edges[j];
        if (!Neighbours(i, j))
            return Meet(a.Left, a.Right, b.Left, b.Right);
        // Neighbours share a vertex s; they overlap when their far ends lie
        // on one side of s along one line.
        const uint32_t first = (i + 1) % Count == j ? i : j;
        const RingPoint p = Ring[first], s = Ring[(first + 1) % Count],
                        q = Ring[(first + 2) % Count];
        return Turn(s, p, q) == 0 && static_cast<Wide>(p.X - s.X) * (q.X - s.X) +
                                             static_cast<Wide>(p.Y - s.Y) * (q.Y - s.Y) >
                                         0;
    }

    // Edge `i` is below edge `entering` at the entering edge's left end.
    bool Below(uint32_t i, uint32_t entering) const {
        const Edge &t = Edges[i], &s = Edges[entering];
        const int side = Turn(t.Left, t.Right, s.Left);  // > 0: s starts above t
        if (side != 0)
            return side > 0;
        // s starts on t: only at the vertex it shares with t as its
        // neighbour; then the far ends decide. Along one line, s either goes
        // on from t's end (allowed) or runs back over t from its start.
        if (!(Neighbours(i, entering) && (s.Left == t.Left || s.Left == t.Right)))
            Found = true;
        const int far = Turn(t.Left, t.Right, s.Right);
        if (far == 0 && s.Left == t.Left)
            Found = true;
        return far >= 0;
    }

    struct Order {
        const Sweep* Of;
        bool operator()(uint32_t a, uint32_t b) const {
            if (a == b)
                return false;
            if (b == Of->Entering)
                return Of->Below(a, b);
            if (a == Of->Entering)
                return !Of->Below(b, a);
            return false;  // never asked: the set compares only the entering edge
        }
    };

    std::span<const RingPoint> Ring;
    size_t Count;
    std::vector<Edge> Edges;
    uint32_t Entering = 0;
    mutable bool Found = false;
};

}  // namespace

bool RingCrossesItself(std::span<const RingPoint> ring) {
    if (ring.size() < 3)
        return false;
    return Sweep(ring).Crosses();
}

}  // namespace sheetpick
