// What a trace costs, against the bare cost of the bearings that the plain
// definition of the crossing search would evaluate for the same segment.
#include <benchmark/benchmark.h>

#include <cmath>

#include "PlainTracer.h"
#include "U_Nomenkl.h"

namespace {

// 180 degrees of longitude along 60 degrees north.
constexpr double Lon1 = 100, Lat = 216'030, Lon2 = 100 + 648'000;

// A point into an empty tree, and freeing its seven sheets again.
void BM_Point(benchmark::State& state) {
    TMap_All tree;
    for (auto _ : state) {
        tree.AddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
        tree.Clear();
    }
}
BENCHMARK(BM_Point);

void BM_PointIntoFilledTree(benchmark::State& state) {
    TMap_All tree;
    tree.AddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
    for (auto _ : state)
        tree.AddLine(135'430.5, 200'720.25, 135'430.5, 200'720.25);
}
BENCHMARK(BM_PointIntoFilledTree);

// The whole trace, tree insertions included; a fresh tree each time.
void BM_Segment180At60N(benchmark::State& state) {
    TMap_All tree;
    tree.SetProjection(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        tree.AddLine(Lon1, Lat, Lon2, Lat);
        state.PauseTiming();
        tree.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Segment180At60N)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// On the sphere the 180-degree segment runs over the pole; a 90-degree one
// crosses every meridian on the way.
void BM_Segment90At45N(benchmark::State& state) {
    TMap_All tree;
    tree.SetProjection(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        tree.AddLine(100, 162'000, 100 + 324'000, 162'000);
        state.PauseTiming();
        tree.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Segment90At45N)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// As many plain bearing evaluations (sine, cosine, two-argument arc tangent)
// as the plain crossing search makes for that segment.
void BM_BareBearings(benchmark::State& state) {
    const long count =
        TraceByDefinition(Lon1, Lat, Lon2, Lat, static_cast<int32_t>(state.range(0))).Bearings;
    state.counters["bearings"] = static_cast<double>(count);
    constexpr double pi = 3.141592653589793;
    double sinDLon = 0.3, cosDLon = 0.9, sinLat0 = 0.8, cosLat0 = 0.5;
    for (auto _ : state) {
        for (long i = 0; i < count; ++i) {
            const double a = (150.0 * static_cast<double>(i % 2'160)) * pi / 648'000;
            double theta = std::atan2(std::cos(a) * sinDLon,
                                      std::sin(a) * cosLat0 - std::cos(a) * sinLat0 * cosDLon);
            benchmark::DoNotOptimize(theta);
        }
        benchmark::DoNotOptimize(sinDLon);
    }
}
BENCHMARK(BM_BareBearings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
