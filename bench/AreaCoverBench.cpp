// Area cover: a region of 45 000 km2 at all seven scales, and a country-sized
// outline at 1:1 000 000 and 1:100 000. Aims: under 100 ms and under 1 s.
// And a comb of a million vertices whose teeth run through every row, at
// 1:10 000 and 1:2 000: the work should follow the vertices and the sheets,
// not vertices times rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "AreaCover.h"

namespace {

using sheetpick::AreaPolygon;
using sheetpick::CoverAreas;
using sheetpick::LatLon;

// A wavy ellipse: `count` vertices round (lat, lon), semi-axes in degrees.
AreaPolygon WavyOutline(double lat, double lon, double latAxis, double lonAxis, int count,
                        int waves) {
    AreaPolygon p;
    for (int i = 0; i < count; ++i) {
        const double t = 2 * std::numbers::pi * i / count;
        const double r = 1 + 0.1 * std::sin(waves * t) + 0.03 * std::sin(31 * t);
        p.Outer.push_back(
            {(lat + latAxis * r * std::sin(t)) * 3600, (lon + lonAxis * r * std::cos(t)) * 3600});
    }
    return p;
}

// About 45 000 km2 round Moscow: a radius of 120 km is 1.08 degrees of
// latitude and 1.92 degrees of longitude at 55.75 degrees north.
void BM_Region45000km2AllScales(benchmark::State& state) {
    const std::vector<AreaPolygon> area{WavyOutline(55.75, 37.62, 1.08, 1.92, 300, 7)};
    const int scales[] = {0, 1, 2, 3, 4, 5, 6};
    size_t sheets = 0;
    for (auto _ : state) {
        const auto covers = CoverAreas(area, scales);
        sheets = 0;
        for (const auto& c : covers)
            sheets += c.size();
        benchmark::DoNotOptimize(sheets);
    }
    state.counters["sheets"] = static_cast<double>(sheets);
}
BENCHMARK(BM_Region45000km2AllScales)->Unit(benchmark::kMillisecond);

// A country from 42 to 78 degrees north and 27 degrees east to 170 degrees
// west, across the 180th meridian, 6 000 vertices.
void BM_CountryAt1MAnd100k(benchmark::State& state) {
    AreaPolygon country = WavyOutline(60, 108.5, 18, 81.5, 6000, 40);
    sheetpick::UnwrapLongitudes(country);
    const std::vector<AreaPolygon> area{country};
    const int scales[] = {0, 3};
    size_t sheets = 0;
    for (auto _ : state) {
        const auto covers = CoverAreas(area, scales);
        sheets = covers[0].size() + covers[1].size();
        benchmark::DoNotOptimize(sheets);
    }
    state.counters["sheets"] = static_cast<double>(sheets);
}
BENCHMARK(BM_CountryAt1MAnd100k)->Unit(benchmark::kMillisecond);

// A comb 1 degree wide and 5 degrees high, 55 to 60 degrees north: a bar
// along the south and `teeth` teeth as wide as the gaps between them, 4 *
// teeth vertices.
AreaPolygon Comb(int teeth) {
    const double south = 55 * 3600.0, bar = south + 36, north = 60 * 3600.0;
    const double west = 37 * 3600.0, east = 38 * 3600.0;
    const double step = (east - west) / (2 * teeth - 1);
    const auto x = [&](int k) { return k == 2 * teeth - 1 ? east : west + k * step; };
    AreaPolygon p;
    p.Outer = {{south, west}, {south, east}};
    for (int i = teeth - 1; i >= 0; --i) {
        p.Outer.push_back({north, x(2 * i + 1)});
        p.Outer.push_back({north, x(2 * i)});
        if (i > 0) {
            p.Outer.push_back({bar, x(2 * i)});
            p.Outer.push_back({bar, x(2 * i - 1)});
        }
    }
    return p;
}

void BM_MillionVertexComb(benchmark::State& state) {
    const std::vector<AreaPolygon> area{Comb(250'000)};
    const int scales[] = {static_cast<int>(state.range(0))};
    size_t sheets = 0;
    for (auto _ : state) {
        sheets = CoverAreas(area, scales)[0].size();
        benchmark::DoNotOptimize(sheets);
    }
    state.counters["sheets"] = static_cast<double>(sheets);
}
BENCHMARK(BM_MillionVertexComb)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

// The same comb counted block by block, as a large result is before it is
// written.
void BM_MillionVertexCombSweep(benchmark::State& state) {
    const std::vector<AreaPolygon> area{Comb(250'000)};
    uint64_t sheets = 0;
    for (auto _ : state) {
        sheets = sheetpick::AreaSweep(area, static_cast<int>(state.range(0))).Count();
        benchmark::DoNotOptimize(sheets);
    }
    state.counters["sheets"] = static_cast<double>(sheets);
}
BENCHMARK(BM_MillionVertexCombSweep)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
