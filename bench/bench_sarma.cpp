// Speed of one Sarma analysis with the side inclinations optimised, as the analysis
// entry runs it for a polygonal slip surface.
#include "engine/irisan.hpp"
#include "engine/sarma.hpp"

#include <benchmark/benchmark.h>

using namespace kavreno::engine;

// Two layers under a 1:2 face with a water table; a five-vertex slip surface.
static void BM_sarma_optimasi_sisi(benchmark::State& st) {
    Model m({{0, 10}, {20, 10}, {40, 20}, {70, 20}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.tanah.emplace("B", Tanah("B", 19, 21, 10, 25));
    m.region = {Region({{0, 5}, {70, 8}, {70, 20}, {40, 20}, {20, 10}, {0, 10}}, "A"),
                Region({{0, -10}, {70, -10}, {70, 8}, {0, 5}}, "B")};
    m.air = MukaAir({{0, 6}, {70, 12}});
    m.Kh = 0.1;
    const Poligon bidang{{{15, 10}, {22, 4}, {35, 6}, {48, 14}, {55, 20}}};
    const Irisan s = bentuk_irisan(m, bidang).s;
    for (auto _ : st) {
        HasilSarma h = sarma(m, bidang, s);
        benchmark::DoNotOptimize(h.F);
    }
}
BENCHMARK(BM_sarma_optimasi_sisi)->Unit(benchmark::kMillisecond);
