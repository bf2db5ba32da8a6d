// Speed of the critical slip-surface search on a two-layer slope with a water table: one
// Bishop rating, the circle optimisation, a grid of circles and a polygon optimisation.
#include "engine/cari.hpp"
#include "engine/cari_poligon.hpp"
#include "engine/paralel.hpp"
#include "engine/lereng_uji.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace kavreno::engine;

namespace {

const Lingkaran AWAL{18, 24, 22};
const Poligon POLIGON{{{4.0, 0.0}, {12.0, -3.0}, {24.0, -1.0}, {34.0, 10.0}}};

void BM_RatingBishop(benchmark::State& state) {
    const Model m = kavreno::test::dua_lapis_berair();
    for (auto _ : state) benchmark::DoNotOptimize(_fs(m, AWAL, "bishop"));
}
BENCHMARK(BM_RatingBishop)->Unit(benchmark::kMicrosecond);

void BM_OptimasiLingkaran(benchmark::State& state) {
    const Model m = kavreno::test::dua_lapis_berair();
    std::int64_t n = 0;
    for (auto _ : state) {
        const HasilCari h = optimasi_lingkaran(m, AWAL);
        n = h.evaluasi;
        benchmark::DoNotOptimize(h.F);
    }
    state.counters["evaluations"] = static_cast<double>(n);
}
BENCHMARK(BM_OptimasiLingkaran)->Unit(benchmark::kMillisecond);

void BM_Grid10x10x5(benchmark::State& state) {
    const Model m = kavreno::test::dua_lapis_berair();
    std::vector<Titik> pusat;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) pusat.push_back({14.0 + i, 20.0 + j});
    const std::vector<double> jari{18, 20, 22, 24, 26};
    for (auto _ : state) benchmark::DoNotOptimize(grid_lingkaran(m, pusat, jari).size());
}
BENCHMARK(BM_Grid10x10x5)->Unit(benchmark::kMillisecond);

void BM_OptimasiPoligon(benchmark::State& state) {
    const Model m = kavreno::test::dua_lapis_berair();
    std::int64_t n = 0;
    for (auto _ : state) {
        const HasilPoligon h = optimasi_poligon(m, POLIGON, "spencer");
        n = h.evaluasi;
        benchmark::DoNotOptimize(h.F);
    }
    state.counters["evaluations"] = static_cast<double>(n);
}
BENCHMARK(BM_OptimasiPoligon)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (paralel::apakah_pekerja(argc, argv)) return paralel::worker_main(argc, argv);
    // The figures are for one core unless the caller asks otherwise.
    ::setenv("KAVRENO_PARALEL", "0", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
