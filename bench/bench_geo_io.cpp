// Joining the pieces of a drawing: a section drawn as many separate LINE entities, listed
// from the far end back so that every join appends a growing chain.
#include "app/geo_io.hpp"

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
