// Speed of the random search: 500 chord circles generated and rated on the search
// benchmark's two-layer slope with a water table, and the generation alone.
#include "engine/acak.hpp"
#include "engine/lereng_uji.hpp"

#include <benchmark/benchmark.h>

using namespace kavreno::engine;

namespace {

KonfigAcak lingkaran_500() {
    KonfigAcak k;
    k.n_init = 10;
    k.n_per = 50;
    k.x_init = {{2.0, 9.0}};
    k.x_term = {{31.0, 48.0}};
    k.seg = 1.0;
    return k;
}

}  // namespace

static void BM_cari_acak_lingkaran_500(benchmark::State& s) {
    const Model m = kavreno::test::dua_lapis_berair();
    const KonfigAcak k = lingkaran_500();
    HasilAcak h;
    for (auto _ : s) {
        h = cari_acak(m, "bishop", k, "circular");
        benchmark::DoNotOptimize(h.trials.data());
    }
    double sah = 0;
    for (const PercobaanAcak& t : h.trials) sah += F_percobaan(t) ? 1 : 0;
    s.counters["trials"] = static_cast<double>(h.trials.size());
    s.counters["admissible"] = sah;
}
BENCHMARK(BM_cari_acak_lingkaran_500)->Unit(benchmark::kMillisecond);

static void BM_bangkit_bidang_lingkaran_500(benchmark::State& s) {
    const Model m = kavreno::test::dua_lapis_berair();
    const KonfigAcak k = lingkaran_500();
    for (auto _ : s) benchmark::DoNotOptimize(bangkit_bidang(m, k, "circular"));
}
BENCHMARK(BM_bangkit_bidang_lingkaran_500)->Unit(benchmark::kMicrosecond);
