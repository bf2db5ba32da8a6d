// Speed of the engine's hot geometric queries and 80-bit routines.
#include "engine/model.hpp"
#include "engine/analisis.hpp"
#include "engine/irisan.hpp"
#include "engine/x87.hpp"

#include <benchmark/benchmark.h>

using namespace kavreno::engine;

// A slope of two layers with a water table, shared by the benchmarks below.
static Model lereng_dua_lapis() {
    Model m({{0, 10}, {20, 10}, {40, 20}, {60, 20}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.tanah.emplace("B", Tanah("B", 19, 21, 10, 25));
    m.region = {Region({{0, 5}, {60, 8}, {60, 20}, {40, 20}, {20, 10}, {0, 10}}, "A"),
                Region({{0, -10}, {60, -10}, {60, 8}, {0, 5}}, "B")};
    m.air = MukaAir({{0, 6}, {60, 12}});
    return m;
}

static void BM_batas(benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(batas(-0.4, 45.9, 20));
}
BENCHMARK(BM_batas);

static void BM_jumlah_sub(benchmark::State& s) {
    const auto b = batas(-0.4, 45.9, 20);
    for (auto _ : s)
        for (std::size_t i = 0; i + 1 < b.size(); ++i) benchmark::DoNotOptimize(jumlah_sub(b[i], b[i + 1], -0.4, 45.9, true));
}
BENCHMARK(BM_jumlah_sub);

static void BM_sudut_ujung(benchmark::State& s) {
    const Polyline tanah{{-100, 0}, {0, 0}, {20, 10}, {100, 10}};
    for (auto _ : s) benchmark::DoNotOptimize(sudut_ujung(tanah, 10, 25, 24));
}
BENCHMARK(BM_sudut_ujung);

static void BM_sigma_v(benchmark::State& s) {
    const Model m = lereng_dua_lapis();
    for (auto _ : s) benchmark::DoNotOptimize(m.sigma_v(30, 0));
}
BENCHMARK(BM_sigma_v);

// One circle on a layered slope with a water table: the slice builder as every trial
// surface of a search runs it.
static void BM_bentuk_irisan(benchmark::State& s) {
    const Model m = lereng_dua_lapis();
    const Lingkaran L{28, 32, 24};
    for (auto _ : s) benchmark::DoNotOptimize(bentuk_irisan(m, L));
}
BENCHMARK(BM_bentuk_irisan);

// One analysis through the single entry, per method, on a layered slope with a water
// table: the circle for the eight methods that take one, a polygon for Sarma.
static void BM_analisis(benchmark::State& s) {
    const Model m = lereng_dua_lapis();
    const std::string metode(METODE[static_cast<std::size_t>(s.range(0))]);
    const Bidang b = metode == "sarma" ? Bidang(Poligon{{{12, 10}, {22, 4}, {36, 8}, {46, 20}}}) : Bidang(Lingkaran{28, 32, 24});
    for (auto _ : s) benchmark::DoNotOptimize(analisis(m, b, metode));
    s.SetLabel(metode);
}
BENCHMARK(BM_analisis)->DenseRange(0, 8);
