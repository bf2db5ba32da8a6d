// What the window costs on a survey section: opening the file to a complete drawing (the
// window started as the program starts it, the file read, drawn, fitted and painted), and a
// change of the project's name sent as a tool call, against the same call in the console's
// MCP server, and the drawing of the survey alone. With many stages: a name change over the bridge and a press of a stage tab.
// With many anchors: `picture add` (2-D and 3-D) and `export .png` of the command language, which draw
// the view in a hidden window (time, and the process's peak memory: run one size per
// process, --benchmark_filter=BM_GambarTambah/8000, since freed memory stays resident). Offscreen; the instruction counts of callgrind are the figures to trust:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*ukur_*'
//     build/bench/bench_jendela --benchmark_filter=... --benchmark_min_time=0
// The file is the first argument after the benchmark's own (the 10,000-vertex survey of the
// tests by default). With a soil named by 19,000,000 characters, as one word and as words:
// the window opened, each step dialog and the Report Builder shown (processor seconds of the
// process: --benchmark_filter='NamaPanjang|Langkah').
#include "rumah_jendela.hpp"
#include "app/mcp_alat.hpp"
#include "app/mcp_server.hpp"
#include "app/session.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "project/core/berkas_proyek.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/window/gambar_view.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"
#include "ui/results/laporan_dialog.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGraphicsScene>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

std::string BERKAS;

// Counts the paintings of the canvas.
struct HitungLukis : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

// Runs the event loop until it has been idle for a while (the platform paints at most once
// a frame, so a repaint may wait a few milliseconds); returns how often the canvas was painted.
int selesaikan(MainWindow& w) {
    HitungLukis h;
    CanvasView* v = intip(w).view;
    v->viewport()->installEventFilter(&h);
    for (int diam = 0, n = -1; diam < 10; ++diam) {
        QApplication::processEvents();
        QThread::msleep(10);
        if (h.n != n) diam = 0;
        n = h.n;
    }
    v->viewport()->removeEventFilter(&h);
    return h.n;
}

// From the program's start-up with the file named to the painted drawing.
__attribute__((noinline)) std::unique_ptr<MainWindow> ukur_buka(int& lukis) {
    OpsiJendela opsi;
    opsi.project = BERKAS;
    std::unique_ptr<MainWindow> w = buka_jendela(opsi);
    lukis = selesaikan(*w);
    return w;
}

// A name change as an MCP client sends it to the window, until the window has settled.
__attribute__((noinline)) int ukur_nama_jendela(MainWindow& w, const std::string& nama) {
    const Json r = intip(w)._mcp_alat("kavreno_command", Json{{"command", "set info.name " + nama}}, 0);
    if (!r.value("ok", false)) std::abort();
    return selesaikan(w);
}

std::string panggilan(const std::string& perintah) {
    return "{\"jsonrpc\": \"2.0\", \"id\": 1, \"method\": \"tools/call\", \"params\": {\"name\": "
           "\"kavreno_command\", \"arguments\": {\"command\": \"" +
           perintah + "\"}}}";
}

// The same call through the console's MCP server on its own project.
__attribute__((noinline)) void ukur_nama_konsol(const std::string& baris) {
    kavreno::app::mcp::Koneksi k;
    benchmark::DoNotOptimize(kavreno::app::mcp::tangani_baris(baris, k));
}

void BM_BukaSurvei(benchmark::State& state) {
    int lukis = 0;
    for (auto _ : state) {
        std::unique_ptr<MainWindow> w = ukur_buka(lukis);
        state.PauseTiming();
        if (intip(*w).current_file != BERKAS) state.SkipWithError("the file was not opened");
        w.reset();
        state.ResumeTiming();
    }
    state.counters["paintings"] = lukis;
}

void BM_NamaJendela(benchmark::State& state) {
    OpsiJendela opsi;
    opsi.project = BERKAS;
    std::unique_ptr<MainWindow> w = buka_jendela(opsi);
    selesaikan(*w);
    long i = 0;
    int lukis = 0;
    for (auto _ : state) lukis = ukur_nama_jendela(*w, "Survey" + std::to_string(++i));
    state.counters["paintings"] = lukis;
}

// The survey's whole drawing built into a scene of its own, as every redraw of the canvas
// builds it (no window, no painting).
__attribute__((noinline)) void ukur_gambar(QGraphicsScene& scene, const Json& p) { gambar_proyek(scene, p); }

void BM_GambarSurvei(benchmark::State& state) {
    const Json p = kavreno::project::load_project(BERKAS);
    QGraphicsScene scene;
    for (auto _ : state) ukur_gambar(scene, p);
    state.counters["items"] = static_cast<double>(scene.items().size());
}

void BM_NamaKonsol(benchmark::State& state) {
    kavreno::app::mcp::LIVE = false;  // the server's own project: no window is asked
    kavreno::app::mcp::SESSION().open(BERKAS);
    long i = 0;
    for (auto _ : state) ukur_nama_konsol(panggilan("set info.name Survey" + std::to_string(++i)));
}

// The slope example with n stages, copies of its first.
Json tahap_banyak(int n) {
    Json p = kavreno::project::example_project("slope");
    kavreno::project::pastikan_tahap(p);
    const Json satu = p["stages"][0];
    p["stages"] = Json::array();
    for (int k = 0; k < n; ++k) {
        Json st = satu;
        st["name"] = "Stage " + std::to_string(k + 1);
        p["stages"].push_back(std::move(st));
    }
    return p;
}

void BM_TahapNama(benchmark::State& state) {
    const Json p = tahap_banyak(static_cast<int>(state.range(0)));
    MainWindow w(&p);
    w.show();
    selesaikan(w);
    long i = 0;
    for (auto _ : state) {
        const Json r = intip(w)._mcp_alat("kavreno_command", Json{{"command", "set info.name Dam" + std::to_string(++i)}}, 0);
        if (!r.value("ok", false)) state.SkipWithError("the name was not set");
        QApplication::processEvents();
    }
}

void BM_TahapPindah(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Json p = tahap_banyak(n);
    MainWindow w(&p);
    w.show();
    selesaikan(w);
    int i = 0;
    for (auto _ : state) {
        i = i == 0 ? n / 2 : 0;
        intip(w)._stage_klik(i);
        QApplication::processEvents();
    }
}

// The slope example with n anchors along its face, in its stage too.
Json angkur_banyak(int n) {
    Json p = kavreno::project::example_project("slope");
    Json a = Json::array();
    for (int k = 0; k < n; ++k) {
        const double t = n > 1 ? double(k) / (n - 1) : 0.0;
        const double x = 10.5 + 14.0 * t;
        a.push_back(Json{{"x", x}, {"y", (x - 10.0) * 8.0 / 15.0 - 0.05}, {"length", 8.0}, {"root", 4.0},
                         {"angle", 15.0}, {"spacing", 2.0}, {"force", 100.0}, {"direction", "auto"}});
    }
    p["reinforcement"]["anchors"] = a;
    if (p.contains("stages"))
        for (Json& st : p["stages"]) st["reinforcement"]["anchors"] = a;
    return p;
}

// The process's peak resident memory since the last reset (VmHWM), in MB; the reset
// (Linux's clear_refs) lets each size report its own peak.
void puncak_ulang() { std::ofstream("/proc/self/clear_refs") << "5"; }
double puncak_mb() {
    std::ifstream f("/proc/self/status");
    std::string baris;
    while (std::getline(f, baris))
        if (baris.rfind("VmHWM:", 0) == 0) return std::stod(baris.substr(6)) / 1024.0;
    return 0.0;
}

// One command on a session holding the project of n anchors; the picture the session keeps
// is dropped again, so every round draws from the same project.
void gambar_angkur(benchmark::State& state, const std::string& perintah) {
    kavreno::app::Session s;
    s.ganti(angkur_banyak(static_cast<int>(state.range(0))));
    const Json awal = s.project();
    puncak_ulang();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.command(perintah));
        state.PauseTiming();
        s.ganti(Json(awal));
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = puncak_mb();
}

// The water example with its first soil named by 19,000,000 characters: one word of letters
// (range 0) or the same length as words of four letters (range 1), written once to a file.
// Ranges 2 and 3 are the same with a unit weight the check refuses, so that a finding quotes
// the name (the Analysis step lists it).
std::string berkas_nama_panjang(int jenis) {
    static std::string berkas[4];
    std::string& b = berkas[jenis];
    if (!b.empty()) return b;
    const int kata = jenis % 2;
    Json p = kavreno::project::example_project("water");
    std::string nama;
    if (kata) {
        nama.reserve(19000000);
        for (int i = 0; i < 3800000; ++i) nama += "yyyy ";
    } else {
        nama.assign(19000000, 'y');
    }
    p["materials"][0]["name"] = std::move(nama);
    if (jenis >= 2) p["materials"][0]["gamma"] = -5.0;
    b = (std::filesystem::temp_directory_path() / "kavreno-bench-jendela-home" /
         (std::string(kata ? "nama-kata" : "nama-huruf") + (jenis >= 2 ? "-temuan" : "") + ".kvrno"))
            .string();
    kavreno::project::save_project(p, b);
    return b;
}

// From the program's start-up with that file named to the painted drawing.
void BM_BukaNamaPanjang(benchmark::State& state) {
    const std::string f = berkas_nama_panjang(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        OpsiJendela opsi;
        opsi.project = f;
        std::unique_ptr<MainWindow> w = buka_jendela(opsi);
        selesaikan(*w);
        state.PauseTiming();
        if (intip(*w).current_file != f) state.SkipWithError("the file was not opened");
        w.reset();
        state.ResumeTiming();
    }
}

// A step dialog as open_step runs it (built, shown and laid out, then closed), on the window
// holding that file.
__attribute__((noinline)) void ukur_langkah(MainWindow& w, const std::string& kunci) {
    intip(w)._jalankan_dialog = [](QDialog& d) {
        d.show();
        QApplication::processEvents();
        return static_cast<int>(QDialog::Rejected);
    };
    intip(w).open_step(kunci);
    intip(w)._jalankan_dialog = nullptr;
    QApplication::processEvents();
}

void langkah_nama_panjang(benchmark::State& state, const std::string& kunci) {
    OpsiJendela opsi;
    opsi.project = berkas_nama_panjang(static_cast<int>(state.range(0)));
    std::unique_ptr<MainWindow> w = buka_jendela(opsi);
    selesaikan(*w);
    for (auto _ : state) ukur_langkah(*w, kunci);
}


// The Report Builder built, shown with its preview and closed, on the window holding that file.
__attribute__((noinline)) void ukur_laporan(MainWindow& w) {
    LaporanDialog d(&w);
    d.show();
    // The first preview is built once the dialog's loop runs.
    while (d.jumlah_pratinjau == 0) QApplication::processEvents();
    QApplication::processEvents();
}

void BM_LaporanNamaPanjang(benchmark::State& state) {
    OpsiJendela opsi;
    opsi.project = berkas_nama_panjang(static_cast<int>(state.range(0)));
    std::unique_ptr<MainWindow> w = buka_jendela(opsi);
    selesaikan(*w);
    for (auto _ : state) ukur_laporan(*w);
}

void BM_GambarTambah(benchmark::State& state) { gambar_angkur(state, "picture add"); }

// The 3-D picture of the same anchors: two cylinders and a plate each, in 5 rows across
// the 10 m width, 125 faces an anchor. Processor time of the whole process, since the raster
// engine's pool threads paint too.
void BM_Gambar3DTambah(benchmark::State& state) { gambar_angkur(state, "picture add view=3d"); }

void BM_EksporPng(benchmark::State& state) {
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "kavreno-bench-jendela-home" / "p.png";
    gambar_angkur(state, "export " + png.string());
}

BENCHMARK(BM_TahapNama)->Arg(20)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TahapPindah)->Arg(20)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GambarTambah)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Gambar3DTambah)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_EksporPng)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Letters (0) against words (1); processor time of the whole process.
BENCHMARK(BM_BukaNamaPanjang)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LaporanNamaPanjang)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK(BM_BukaSurvei)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamaJendela)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamaKonsol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GambarSurvei)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen on a screen of 1600 x 1000 pixels, the window maximised on it.
    rumah_jendela("kavreno-bench-jendela-home", true);
    setenv("KAVRENO_MCP_HEADLESS", "1", 0);
    benchmark::Initialize(&argc, argv);
    BERKAS = argc > 1 ? argv[1] : KAVRENO_SURVEI;
    create_app(argc, argv);
    kavreno::app::atur_gambar_view(&_gambar_view);
    // Every step dialog on the window holding the long name (BM_Langkah/materials/0, ...;
    // /2 and /3 with a finding that quotes it).
    for (const auto& [kunci, bangun] : PEMBANGUN())
        benchmark::RegisterBenchmark(("BM_Langkah/" + std::string(kunci)).c_str(),
                                     [k = std::string(kunci)](benchmark::State& s) { langkah_nama_panjang(s, k); })
            ->Arg(0)
            ->Arg(1)
            ->Arg(2)
            ->Arg(3)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
