// Fuzz target of the area cover: polygons of a few vertices on a coarse
// lattice of the sheet grid, so that vertices and edges fall on sheet edges
// and corners, held to the exact reference (tests/ReferenceAreaCover.h) at the
// polygons' scale and at a coarser one.
//
// The input: a scale byte (scale = b % 9, the coarser one (b / 9) % (scale + 1)),
// a lattice byte (steps to a sheet's width 2^(b & 3), to its height
// 2^(b >> 2 & 3), the place (b >> 4) % 4: near Moscow, on the equator, at
// the 180th meridian, near the north pole), then rings: a byte whose low
// three bits give 3..10 vertices and whose top bit makes the ring a hole of
// the last polygon (else it starts a new one), and a byte each for the
// vertex's x and y, -32..31 steps from the place. A ring that is not simple
// is put in order of bearing; a hole that still spoils its polygon is left
// out, and so is a polygon that is still not valid.
//
// Checked on every input: a vertex beyond a pole is refused with
// std::invalid_argument and nothing else is; the sheets chosen are exactly the
// reference's.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "ReferenceAreaCover.h"
#include "SheetId.h"

namespace {

using reference::Point;

void Print(const char* what, const reference::Ring& ring) {
    std::fprintf(stderr, "%s:", what);
    for (const Point& v : ring)
        std::fprintf(stderr, " (%lld %lld)", static_cast<long long>(v.X),
                     static_cast<long long>(v.Y));
    std::fprintf(stderr, "\n");
}

[[noreturn]] void Fail(const std::string& what, const std::vector<reference::Polygon>& polygons,
                       const reference::Lattice& lattice) {
    std::fprintf(stderr, "area fuzz: %s; scale %d, %lld x %lld steps to a sheet\n", what.c_str(),
                 lattice.Scale, static_cast<long long>(lattice.Across),
                 static_cast<long long>(lattice.Up));
    for (const auto& p : polygons) {
        Print("polygon", p.Outer);
        for (const auto& hole : p.Holes)
            Print("  hole", hole);
    }
    std::abort();
}

// The lattice point of the place's south-west corner.
Point PlaceCorner(int place, const reference::Lattice& lattice) {
    const int scale = lattice.Scale;
    const sheetpick::SheetId moscow = sheetpick::SheetId::Containing(scale, 200'775, 135'337.5);
    switch (place) {
        case 0:
            return {moscow.Column() * lattice.Across, moscow.Row() * lattice.Up};
        case 1:
            return {moscow.Column() * lattice.Across, 0};
        case 2:
            return {0, moscow.Row() * lattice.Up};
        default: {
            // 16 steps below the pole: a vertex further north is beyond it.
            const int64_t poleSteps = static_cast<int64_t>(sheetpick::QuarterTurn) *
                                      sheetpick::UnitsPerSecond * lattice.Up /
                                      sheetpick::Scales[scale].Height;
            return {moscow.Column() * lattice.Across, poleSteps - 16};
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int scale = data[0] % sheetpick::SheetScaleCount;
    const int coarse = data[0] / sheetpick::SheetScaleCount % (scale + 1);
    const reference::Lattice lattice{scale, int64_t{1} << (data[1] & 3),
                                     int64_t{1} << (data[1] >> 2 & 3)};
    const Point corner = PlaceCorner(data[1] >> 4 & 3, lattice);

    std::vector<reference::Polygon> polygons;
    size_t at = 2;
    while (at < size && polygons.size() < 3) {
        const uint8_t head = data[at++];
        const size_t count = 3 + (head & 7);
        if (size - at < 2 * count)
            break;
        reference::Ring ring;
        for (size_t i = 0; i < count; ++i, at += 2)
            ring.push_back({corner.X + data[at] % 64 - 32, corner.Y + data[at + 1] % 64 - 32});
        if (!reference::Simple(ring))
            reference::SortByBearing(ring);
        if (!(head & 0x80)) {
            polygons.push_back({std::move(ring), {}});
            if (!reference::Valid(polygons.back()))
                polygons.pop_back();
        } else if (!polygons.empty() && polygons.back().Holes.size() < 3) {
            polygons.back().Holes.push_back(std::move(ring));
            if (!reference::Valid(polygons.back()))
                polygons.back().Holes.pop_back();
        }
    }
    if (polygons.empty())
        return 0;

    std::vector<sheetpick::AreaPolygon> areas;
    bool beyondPole = false;
    for (const auto& p : polygons) {
        areas.push_back(lattice.Area(p));
        for (const auto& v : areas.back().Outer)
            beyondPole = beyondPole || std::fabs(v.Lat) > sheetpick::QuarterTurn;
    }
    const std::vector<int> scales =
        coarse == scale ? std::vector{scale} : std::vector{scale, coarse};
    std::vector<std::vector<sheetpick::SheetId>> covers;
    try {
        covers = sheetpick::CoverAreas(areas, scales);
    } catch (const std::invalid_argument& e) {
        if (!beyondPole)
            Fail(std::string("refused: ") + e.what(), polygons, lattice);
        return 0;
    }
    if (beyondPole)
        Fail("a vertex beyond the pole taken", polygons, lattice);
    for (size_t k = 0; k < scales.size(); ++k)
        if (reference::Chosen(covers[k]) != lattice.Chosen(polygons, scales[k]))
            Fail("other sheets than the reference's at scale " + std::to_string(scales[k]),
                 polygons, lattice);
    return 0;
}
