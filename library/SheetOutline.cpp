#include "SheetOutline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sheetpick {

namespace {

SheetEdges CutAtPoles(SheetEdges e) {
    e.South = std::clamp(e.South, -DrawnPole, DrawnPole);
    e.North = std::clamp(e.North, -DrawnPole, DrawnPole);
    return e;
}

// Edges that went through degrees and back are off their whole seconds by a
// few units in the last place: not another piece for that.
constexpr double Rounding = 1e-9;

std::size_t Pieces(double length, double step) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(length / step - Rounding)));
}

void Check(const SheetEdges& e, double step) {
    if (!(step > 0) || !std::isfinite(step))
        throw std::invalid_argument("an outline's step must be a positive number of arc-seconds");
    if (!(e.South < e.North) || !(e.West < e.East))
        throw std::invalid_argument("an outline needs south below north and west before east");
}

}  // namespace

SheetEdges DrawnBounds(const SheetId& sheet) {
    return CutAtPoles(sheet.Bounds());
}

SheetEdges DrawnBounds(const IssuedSheet& sheet) {
    return CutAtPoles(sheet.Bounds());
}

std::size_t OutlineVertexCount(const SheetEdges& edges, double step) {
    Check(edges, step);
    return 2 * Pieces(edges.East - edges.West, step) + 2 * Pieces(edges.North - edges.South, step) +
           1;
}

std::vector<LonLat> Outline(const SheetEdges& e, double step) {
    Check(e, step);
    const LonLat corners[5] = {{e.West, e.South},
                               {e.East, e.South},
                               {e.East, e.North},
                               {e.West, e.North},
                               {e.West, e.South}};
    std::vector<LonLat> ring;
    ring.reserve(OutlineVertexCount(e, step));
    for (int k = 0; k < 4; ++k) {
        const LonLat& from = corners[k];
        const LonLat& to = corners[k + 1];
        const std::size_t pieces =
            Pieces(std::max(std::fabs(to[0] - from[0]), std::fabs(to[1] - from[1])), step);
        ring.push_back(from);
        // Inner vertices from the ends, so that each is exact wherever the
        // piece is a whole number of seconds and the corners are the edges.
        for (std::size_t i = 1; i < pieces; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(pieces);
            ring.push_back({from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t});
        }
    }
    ring.push_back(corners[0]);
    return ring;
}

std::vector<LonLat> Outline(const SheetId& sheet, double step) {
    return Outline(DrawnBounds(sheet), step);
}

std::vector<LonLat> Outline(const IssuedSheet& sheet, double step) {
    return Outline(DrawnBounds(sheet), step);
}

}  // namespace sheetpick
