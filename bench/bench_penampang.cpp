// What an edit of a survey-sized section costs in the command language: the project read
// from its file, a commit that leaves the section alone, a vertex edit, a new base layer,
// the input checks, a one-circle analysis and a grid dry and with Ru water, on ground lines
// of 1,000 to 100,000 vertices.
// Each edit is a new value, so every iteration commits a change.
#include "app/session.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_access.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/simpan.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace {

using kavreno::app::Session;
using kavreno::project::Json;

// A surveyed ground from x0 to x1 in n vertices: a slope from y0 to y1 rolling by up to
// four decimetres (dying away towards x1), with centimetre survey noise, coordinates to 0.1 mm.
Json profil(int n, double x0, double x1, double y0, double y1, double gelombang, std::uint64_t benih) {
    std::mt19937_64 acak(benih);
    Json pts = Json::array();
    for (int i = 0; i < n; ++i) {
        const double x = x0 + (x1 - x0) * i / (n - 1);
        const double y = y0 + (y1 - y0) * (x - x0) / (x1 - x0) + gelombang * (x1 - x) / (x1 - x0) * std::sin(x / 3.7) +
                         0.01 * static_cast<double>(acak() >> 11) * 0x1.0p-53;
        pts.push_back(Json::array({std::round(x * 10000.0) / 10000.0, std::round(y * 10000.0) / 10000.0}));
    }
    return pts;
}

// A 200 m section whose ground is two polygon interfaces on a base box, n vertices in all,
// with one circle through the slope. With `lewat` the second interface runs on past the
// model's right edge, half a metre above the ground there: its part inside the model is
// the area and the line where it rises along the edge.
Json proyek(int n, bool lewat = false) {
    Json p = kavreno::project::new_project();
    const double top = 9.9401;
    p["geometry"]["x_min"] = 0.0;
    p["geometry"]["x_max"] = 200.0;
    p["geometry"]["base"] = Json{{"top", top}, {"layers", Json::array({24.9401})}};
    const Json id = p["materials"][0]["id"];
    const int n2 = std::max(10, n / 33);
    Json r1 = profil(n - n2, 0.0, 194.0, 30.0, 10.05, 0.4, 71);
    r1.push_back(Json::array({194.0, top}));
    r1.push_back(Json::array({0.0, top}));
    Json r2 = profil(n2, 194.0, 200.0, 10.05, 10.02, 0.0, 72);
    if (lewat) {
        r2.push_back(Json::array({200.0, 10.52}));
        r2.push_back(Json::array({203.0, 10.52}));
        r2.push_back(Json::array({203.0, top}));
    }
    r2.push_back(Json::array({200.0, top}));
    r2.push_back(Json::array({194.0, top}));
    p["regions"] = Json::array({Json{{"name", "Interface 1"}, {"material", id}, {"points", r1}},
                               Json{{"name", "Interface 2"}, {"material", id}, {"points", r2}}});
    p["analysis"]["circle"] = Json{{"xc", 95.0}, {"yc", 40.0}, {"R", 30.0}};
    kavreno::project::susun_geometri(p);
    return p;
}

// The project as a file, written once per size and form and run.
std::string berkas(int n, bool lewat = false) {
    static std::map<std::pair<int, bool>, std::string> ditulis;
    if (auto it = ditulis.find({n, lewat}); it != ditulis.end()) return it->second;
    const std::filesystem::path f = std::filesystem::temp_directory_path() /
                                    ("kavreno-bench-penampang-" + std::to_string(n) + (lewat ? "-lewat" : "") + ".kvrno");
    kavreno::project::save_project(proyek(n, lewat), f.string());
    return ditulis[{n, lewat}] = f.string();
}

// A session as `open` leaves it: the file read and checked.
Session session_terbuka(int n, bool lewat = false) {
    kavreno::project::kosongkan_simpanan();
    Session s;
    s.open(berkas(n, lewat));
    return s;
}

void perintah(benchmark::State& state, Session& s, const std::string& baris) {
    const kavreno::app::Reply r = s.command(baris);
    if (!r.ok) state.SkipWithError((baris + ": " + r.text).c_str());
}

// The middle vertex of the first polygon interface, moved by a new amount each time.
std::string edit_titik(int n, long i) {
    const int k = (n - std::max(10, n / 33)) / 2;
    return "edit region.1 " + std::to_string(k) + " y=" + std::to_string(20.0 + 0.001 * static_cast<double>(i % 997));
}

void BM_Buka(benchmark::State& state) {
    const std::string f = berkas(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        kavreno::project::kosongkan_simpanan();
        state.ResumeTiming();
        benchmark::DoNotOptimize(kavreno::project::load_project(f));
    }
}

void BM_SetNama(benchmark::State& state) {
    Session s = session_terbuka(static_cast<int>(state.range(0)));
    long i = 0;
    for (auto _ : state) perintah(state, s, "set info.name Survey " + std::to_string(++i));
}

void BM_EditTitik(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Session s = session_terbuka(n);
    long i = 0;
    for (auto _ : state) perintah(state, s, edit_titik(n, ++i));
}

// A vertex of the second polygon interface moved past the model's right edge: the outline
// then crosses itself and the commit is refused, at about the cost of an ordinary edit
// however the clipped polygon falls apart.
void BM_EditKeluar(benchmark::State& state) {
    Session s = session_terbuka(static_cast<int>(state.range(0)));
    long i = 0;
    for (auto _ : state) {
        const kavreno::app::Reply r = s.command("set regions.2.points.7.1 " + std::to_string(300 + ++i % 97));
        if (r.ok) state.SkipWithError("the edit past the edge was accepted");
    }
    state.SetComplexityN(state.range(0));
}

// A vertex edit of the first interface while the second runs on past the model's edge:
// the envelope of a body that holds a line beside its areas, rebuilt on every commit.
void BM_EditLewat(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Session s = session_terbuka(n, true);
    long i = 0;
    for (auto _ : state) perintah(state, s, edit_titik(n, ++i));
    state.SetComplexityN(state.range(0));
}

void BM_TambahLapisan(benchmark::State& state) {
    Session s = session_terbuka(static_cast<int>(state.range(0)));
    long i = 0;
    for (auto _ : state) {
        perintah(state, s, "layer add " + std::to_string(2.0 + 0.001 * static_cast<double>(++i % 997)));
        state.PauseTiming();
        perintah(state, s, "undo");
        state.ResumeTiming();
    }
}

// The checks right after open, and after a vertex edit (which builds the edited section and
// keeps its findings, so the check after it finds them).
void BM_PeriksaSetelahBuka(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Session s = session_terbuka(n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.check());
    }
}

// The first edit after open, of the name and of a vertex: the section of the project as it
// was opened is built by neither.
void BM_NamaSetelahBuka(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Session s = session_terbuka(n);
        state.ResumeTiming();
        perintah(state, s, "set info.name Survey");
    }
}

void BM_EditSetelahBuka(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Session s = session_terbuka(n);
        state.ResumeTiming();
        perintah(state, s, edit_titik(n, 1));
    }
}

void BM_PeriksaSetelahEdit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Session s = session_terbuka(n);
    long i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        perintah(state, s, edit_titik(n, ++i));
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.check());
    }
}

// A vertex edit and the check after it, both counted: the section the edit's own checks
// build is the one the check then finds kept.
void BM_EditLaluPeriksa(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Session s = session_terbuka(n);
    long i = 0;
    for (auto _ : state) {
        perintah(state, s, edit_titik(n, ++i));
        benchmark::DoNotOptimize(s.check());
    }
}

// One circle (Bishop) right after open, and after a vertex edit.
void BM_RunSetelahBuka(benchmark::State& state) {
    Session s = session_terbuka(static_cast<int>(state.range(0)));
    for (auto _ : state) perintah(state, s, "run");
}

void BM_RunSetelahEdit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Session s = session_terbuka(n);
    long i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        perintah(state, s, edit_titik(n, ++i));
        state.ResumeTiming();
        perintah(state, s, "run");
    }
}

// The grid of 125 circles, dry and with water given by Ru: the pore pressure at every
// point takes the vertical stress and the saturated height over the section's regions,
// which must cost about as much as the slice itself whatever the vertex count.
void grid(benchmark::State& state, bool ru) {
    Session s = session_terbuka(static_cast<int>(state.range(0)));
    if (ru) {
        perintah(state, s, "set water.ru 0.2");
        perintah(state, s, "set water.type ru");
    }
    perintah(state, s, "set analysis.mode grid");
    for (auto _ : state) perintah(state, s, "run");
}

void BM_RunGrid(benchmark::State& state) { grid(state, false); }
void BM_RunGridRu(benchmark::State& state) { grid(state, true); }

void ukuran(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// Reading the file also at the sizes between, so its growth exponent is taken over five points.
BENCHMARK(BM_Buka)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetNama)->Apply(ukuran);
BENCHMARK(BM_EditTitik)->Apply(ukuran);
BENCHMARK(BM_EditKeluar)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EditLewat)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TambahLapisan)->Apply(ukuran);
BENCHMARK(BM_PeriksaSetelahBuka)->Apply(ukuran);
BENCHMARK(BM_NamaSetelahBuka)->Apply(ukuran);
BENCHMARK(BM_EditSetelahBuka)->Apply(ukuran);
BENCHMARK(BM_PeriksaSetelahEdit)->Apply(ukuran);
BENCHMARK(BM_EditLaluPeriksa)->Apply(ukuran);
BENCHMARK(BM_RunSetelahBuka)->Apply(ukuran);
BENCHMARK(BM_RunSetelahEdit)->Apply(ukuran);
BENCHMARK(BM_RunGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunGridRu)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The session keeps a command history in the home folder: keep it out of the real one.
    const std::filesystem::path rumah = std::filesystem::temp_directory_path() / "kavreno-bench-penampang-home";
    std::filesystem::create_directories(rumah);
    setenv("HOME", rumah.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
