// What the choice's 1:5 000 and 1:2 000 sheets of a segment cost beside the
// tree's seven scales for the same segment: compare BM_FinerSegment with
// BM_TreeSegment of the same projection (both include inserting and freeing).
#include <benchmark/benchmark.h>

#include "Choice.h"
#include "U_Nomenkl.h"

namespace {

// A diagonal over two degrees of longitude and one of latitude near Moscow.
constexpr double Lon1 = 133'200.5, Lat1 = 198'000.25, Lon2 = 140'400.75, Lat2 = 201'600.5;

void BM_TreeSegment(benchmark::State& state) {
    TMap_All tree;
    tree.SetProjection(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        tree.AddLine(Lon1, Lat1, Lon2, Lat2);
        tree.Clear();
    }
}
BENCHMARK(BM_TreeSegment)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FinerSegment(benchmark::State& state) {
    sheetpick::Choice choice(
        {{static_cast<uint16_t>(3u << sheetpick::ScaleCount)}, state.range(0) == 1, 0.0});
    for (auto _ : state) {
        choice.AddSegment({Lat1, Lon1}, {Lat2, Lon2});
        choice.Clear();
    }
}
BENCHMARK(BM_FinerSegment)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
