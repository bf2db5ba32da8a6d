// Speed of the critical slip-surface search on a two-layer slope with a water table: one
// Bishop rating, the circle optimisation, a grid of circles and a polygon optimisation; a
// grid of 2,500 circles on a homogeneous slope with the search's peak memory; and whole
// kavreno-cli processes that run a search of a bundled example.
#include "engine/cari.hpp"
#include "engine/cari_poligon.hpp"
#include "engine/irisan.hpp"
#include "engine/paralel.hpp"
#include "engine/lereng_uji.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/konversi.hpp"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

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

// 50 x 50 centres, one radius: 2,500 circles on one soil without water.
void BM_Grid2500Homogen(benchmark::State& state) {
    const Model m = kavreno::test::homogen();
    std::vector<Titik> pusat;
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j) pusat.push_back({10.0 + 0.4 * i, 14.0 + 0.3 * j});
    for (auto _ : state) benchmark::DoNotOptimize(grid_lingkaran(m, pusat, {20.0}).size());
    state.counters["circles_per_s"] = benchmark::Counter(2500.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Grid2500Homogen)->Unit(benchmark::kMillisecond);

// The grid of ACADS 1(a): 33 x 33 centres 0.25 m apart around (29, 54) and 9 radii 27.5 to
// 31.5 m, 9,801 circles rated by Bishop, about half of them admissible; the time per
// admissible circle is the figure.
void BM_GridAcads1a(benchmark::State& state) {
    const Model m = kavreno::test::acads1a();
    std::vector<Titik> pusat;
    for (int i = -16; i <= 16; ++i)
        for (int j = -16; j <= 16; ++j) pusat.push_back({29.0 + i * 0.25, 54.0 + j * 0.25});
    std::vector<double> jari;
    for (int k = -4; k <= 4; ++k) jari.push_back(29.5 + k * 0.5);
    std::size_t sah = 0;
    for (auto _ : state) sah = grid_lingkaran(m, pusat, jari).size();
    state.counters["admissible"] = static_cast<double>(sah);
    state.counters["s_per_admissible"] =
        benchmark::Counter(static_cast<double>(sah), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GridAcads1a)->Unit(benchmark::kMillisecond);

// The peak resident memory of the process after grids of more and more circles: it stays flat
// when a search keeps nothing per trial beyond its result list.
void BM_MemoriGrid(benchmark::State& state) {
    const Model m = kavreno::test::dua_lapis_berair();
    const int n = static_cast<int>(state.range(0));
    std::vector<Titik> pusat;
    for (int i = 0; i < n; ++i) pusat.push_back({12.0 + 0.001 * i, 20.0 + 0.0005 * i});
    for (auto _ : state) benchmark::DoNotOptimize(grid_lingkaran(m, pusat, {22.0}).size());
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    state.counters["maxrss_kB"] = static_cast<double>(r.ru_maxrss);
}
BENCHMARK(BM_MemoriGrid)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A grid on the homogeneous slope whose centres and radii are spread so widely that more than
// nine circles in ten miss the ground or leave the model: the cost of refusing a surface.
void BM_GridKebanyakanDitolak(benchmark::State& state) {
    const Model m = kavreno::test::homogen();
    std::vector<Titik> pusat;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 25; ++j) pusat.push_back({-10.0 + 1.5 * i, 6.0 + 2.0 * j});
    const std::vector<double> jari{4.0, 12.0, 25.0};
    std::size_t sah = 0;
    for (auto _ : state) sah = grid_lingkaran(m, pusat, jari).size();
    const double n = static_cast<double>(pusat.size() * jari.size());
    state.counters["admissible_share"] = static_cast<double>(sah) / n;
    state.counters["circles_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GridKebanyakanDitolak)->Unit(benchmark::kMillisecond);

// A grid with Ru water (Ru 0.3 at the ground, no iso-lines) against the same grid dry, on the
// water example, ACADS 1(a) and the survey section: 4 x r centres 0.5 m apart around the
// section's own circle, one radius, for r = 4, 8 and 16 (16, 32 and 64 circles). Each iteration rates the dry grid and then the Ru grid, each timed on its own;
// ru_per_dry is the median of the pairs' ratios, dry_ms and ru_ms the medians of each.
// Under callgrind (--benchmark_filter, one iteration) the instructions of the two parts are
// those of grid_lingkaran.
struct KasusRu {
    Model kering, ru;
    Titik pusat;
    double R;
};
KasusRu kasus_ru(const char* nama) {
    namespace fs = std::filesystem;
    const std::string n = nama;
    if (n == "acads1a") {
        KasusRu k{kavreno::test::acads1a(), kavreno::test::acads1a(), {29.0, 54.0}, 29.5};
        k.ru.air = MukaAir({}, "ru");
        k.ru.air->ru = 0.3;
        return k;
    }
    const fs::path file = n == "water" ? fs::path(KAVRENO_CONTOH) / "water.kvrno" : fs::path(KAVRENO_SURVEI);
    kavreno::project::Json p = kavreno::project::load_project(file.string());
    p["water"]["type"] = "none";
    auto [kering, bidang] = kavreno::project::to_engine(p);
    p["water"]["type"] = "ru";
    p["water"]["ru"] = 0.3;
    auto [ru, bidang_ru] = kavreno::project::to_engine(p);
    const Lingkaran L = std::get<Lingkaran>(bidang);
    return {std::move(kering), std::move(ru), {L.xc, L.yc}, L.R};
}
void BM_GridRuLawanKering(benchmark::State& state, const char* nama) {
    const KasusRu k = kasus_ru(nama);
    const int baris = static_cast<int>(state.range(0));
    std::vector<Titik> pusat;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < baris; ++j) pusat.push_back({k.pusat.x + 0.5 * (i - 2), k.pusat.y + 0.5 * (j - baris / 2)});
    std::vector<double> kering, ru, rasio;
    std::size_t sah = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sah = grid_lingkaran(k.kering, pusat, {k.R}).size();
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(grid_lingkaran(k.ru, pusat, {k.R}).size());
        const auto t2 = std::chrono::steady_clock::now();
        kering.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ru.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        rasio.push_back(ru.back() / kering.back());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["circles"] = static_cast<double>(pusat.size());
    state.counters["admissible"] = static_cast<double>(sah);
    state.counters["dry_ms"] = median(kering);
    state.counters["ru_ms"] = median(ru);
    state.counters["ru_per_dry"] = median(rasio);
}
BENCHMARK_CAPTURE(BM_GridRuLawanKering, water, "water")->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GridRuLawanKering, acads1a, "acads1a")->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GridRuLawanKering, survey, "survey")->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// The Ru pressure at a slice base's samples, asked in runs of eight along chords of the
// section's own circle under the ground (n chords across it), through _u_ru_titik and through
// each point's lone line (_u_ru_titik_lama) in turn: new_per_old is the median of the pairs'
// ratios of time.
void BM_RuSampelDasar(benchmark::State& state, const char* nama) {
    const KasusRu k = kasus_ru(nama);
    const KonteksAnalisis konteks(k.ru);
    const int n = static_cast<int>(state.range(0));
    const double x0 = k.pusat.x - k.R, lebar = 2.0 * k.R / n;
    std::vector<double> xs, ys;
    for (int i = 0; i < n; ++i) {
        const double xl = x0 + lebar * i, xr = xl + lebar;
        const double yl = k.pusat.y - std::sqrt(std::max(0.0, k.R * k.R - (xl - k.pusat.x) * (xl - k.pusat.x)));
        const double yr = k.pusat.y - std::sqrt(std::max(0.0, k.R * k.R - (xr - k.pusat.x) * (xr - k.pusat.x)));
        for (int q = 0; q < 8; ++q) {
            const double t = static_cast<double>(q) + 0.5;
            xs.push_back(xl + (t * (xr - xl)) / 8.0);
            ys.push_back(yl + (t * (yr - yl)) / 8.0);
        }
    }
    std::vector<double> u(xs.size()), rasio;
    std::vector<double> baru, lama;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t a = 0; a < xs.size(); a += 8) _u_ru_titik(k.ru, konteks, &xs[a], &ys[a], 8, &u[a]);
        benchmark::DoNotOptimize(u.data());
        const auto t1 = std::chrono::steady_clock::now();
        for (std::size_t a = 0; a < xs.size(); a += 8) _u_ru_titik_lama(k.ru, konteks, &xs[a], &ys[a], 8, &u[a]);
        benchmark::DoNotOptimize(u.data());
        const auto t2 = std::chrono::steady_clock::now();
        baru.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        lama.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        rasio.push_back(baru.back() / lama.back());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["samples"] = static_cast<double>(xs.size());
    state.counters["new_us"] = median(baru);
    state.counters["old_us"] = median(lama);
    state.counters["new_per_old"] = median(rasio);
}
BENCHMARK_CAPTURE(BM_RuSampelDasar, water, "water")->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RuSampelDasar, acads1a, "acads1a")->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

// One whole kavreno-cli --check-run of an example in a search mode, timed from spawn to exit.
// A grid has (2 n_grid + 1)^2 centres and 2 n_jari + 1 radii (n_jari defaults to half of
// n_grid); the child's peak resident memory is reported.
void proses(benchmark::State& state, const char* contoh, const char* mode, int n_grid, int n_jari = -1,
            bool poligon = false) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kavreno-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    kavreno::project::Json p = kavreno::project::load_project((fs::path(KAVRENO_CONTOH) / contoh).string());
    p["analysis"]["mode"] = mode;
    if (n_grid > 0) {
        auto& g = p["analysis"]["grid"];
        g["nx"] = n_grid;
        g["nz"] = n_grid;
        g["nR"] = n_jari >= 0 ? n_jari : n_grid / 2;
        g["dx"] = 0.5;
        g["dz"] = 0.5;
        g["dR"] = 0.5;
    }
    if (poligon) {
        // The two-layer section of the examples under a four-point surface that ends on the
        // ground, by Spencer (about 500 ratings).
        auto& a = p["analysis"];
        a["surface"] = "polygonal";
        a["method"] = "spencer";
        a["polygon"] = kavreno::project::Json::array();
        for (const Titik& t : {Titik{4.0, 0.0}, Titik{12.0, -3.0}, Titik{24.0, -1.0}, Titik{34.0, 8.0}})
            a["polygon"].push_back(kavreno::project::Json::array({t.x, t.y}));
    }
    const std::string proyek = (dir / "p.kvrno").string(), hasil = (dir / "r.json").string();
    kavreno::project::save_project(p, proyek);
    // KAVRENO_BENCH_CLI names another build of the console program, for side-by-side figures.
    const char* const lain = std::getenv("KAVRENO_BENCH_CLI");
    std::string a0 = lain && *lain ? lain : KAVRENO_CLI, a1 = "--check-run";
    char* argv[] = {a0.data(), a1.data(), const_cast<char*>(proyek.c_str()), const_cast<char*>(hasil.c_str()),
                    nullptr};
    long rss = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        rusage r{};
        if (::posix_spawn(&pid, a0.c_str(), nullptr, nullptr, argv, environ) != 0 ||
            ::wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("kavreno-cli --check-run failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        rss = std::max(rss, r.ru_maxrss);
    }
    state.counters["child_maxrss_kB"] = static_cast<double>(rss);
    fs::remove_all(dir);
}
void BM_ProsesOptimasiAir(benchmark::State& state) { proses(state, "water.kvrno", "optimization", 0); }
BENCHMARK(BM_ProsesOptimasiAir)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_ProsesOptimasiPoligonAir(benchmark::State& state) { proses(state, "water.kvrno", "optimization", 0, -1, true); }
BENCHMARK(BM_ProsesOptimasiPoligonAir)->UseManualTime()->Unit(benchmark::kMillisecond);
// 17 x 17 centres, 9 radii: 2,601 circles.
void BM_ProsesGrid2601(benchmark::State& state) { proses(state, "slope.kvrno", "grid", 8); }
BENCHMARK(BM_ProsesGrid2601)->UseManualTime()->Unit(benchmark::kMillisecond);
// 33 x 33 centres, 9 radii: 9,801 circles.
void BM_ProsesGrid9801(benchmark::State& state) { proses(state, "slope.kvrno", "grid", 16); }
BENCHMARK(BM_ProsesGrid9801)->UseManualTime()->Unit(benchmark::kMillisecond);
// The peak memory of a grid process with 125 rows (5 x 5 x 5) and with 19,881 rows (47 x 47 x
// 9): a result written as it is made keeps it flat in the number of rows.
void BM_ProsesGridMemori(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    proses(state, "slope.kvrno", "grid", n, n == 2 ? 2 : 4);
}
BENCHMARK(BM_ProsesGridMemori)->Arg(2)->Arg(23)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// The same process without a search, for the cost of start-up and the final analysis.
void BM_ProsesStandar(benchmark::State& state) { proses(state, "water.kvrno", "standard", 0); }
BENCHMARK(BM_ProsesStandar)->UseManualTime()->Unit(benchmark::kMillisecond);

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
