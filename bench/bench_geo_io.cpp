// Joining the pieces of a drawing: a section drawn as many separate LINE entities, listed
// from the far end back so that every join appends a growing chain; and pieces whose ends
// all lie at two points, so that every search meets thousands of ends in one place.
#include "geoio/geo_io.hpp"

#include <benchmark/benchmark.h>

using kavreno::app::Polyline;

static std::vector<Polyline> potongan(int n) {
    std::vector<Polyline> g;
    for (int k = n - 1; k >= 0; --k) {
        const kavreno::engine::Titik a{double(k), double(k % 7)}, b{double(k + 1), double((k + 1) % 7)};
        g.push_back(k % 2 ? Polyline{a, b} : Polyline{b, a});
    }
    return g;
}

static void BM_gabung(benchmark::State& state) {
    const auto g = potongan(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::app::_gabung(g));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_gabung)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

// Pieces shuttling between two points, some drawn backwards: one line through all.
static void BM_gabung_ujung_bersama(benchmark::State& state) {
    std::vector<Polyline> g;
    for (int k = 0; k < state.range(0); ++k)
        g.push_back(k % 3 ? Polyline{{0.0, 0.0}, {1.0, 0.0}} : Polyline{{1.0, 0.0}, {0.0, 0.0}});
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::app::_gabung(g));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_gabung_ujung_bersama)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
