// What the Report Builder costs on long project notes: the dialog opened and its first
// preview laid out, on notes of n characters written as one unbroken word or as words of
// five letters; the project step's notes editor on the same notes; and the PDF report of the same project written through the Qt exporters.
// Processor seconds of the whole process; compare a word against words at the same size:
//   build/bench/bench_pratinjau --benchmark_filter=BM_Pratinjau
#include "rumah_jendela.hpp"
#include "app/session.hpp"
#include "app_qt/aplikasi_qt.hpp"
#include "project/core/proyek.hpp"
#include "ui/results/gambar_laporan.hpp"
#include "ui/results/laporan_dialog.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tuan_jendela.hpp"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Notes of n characters: one word of "x", or words "xxxx " when `kata`.
std::string catatan(std::size_t n, bool kata) {
    std::string s(n, 'x');
    if (kata)
        for (std::size_t i = 4; i < n; i += 5) s[i] = ' ';
    return s;
}

Json proyek(std::size_t n, bool kata) {
    Json p = kavreno::project::example_project("slope");
    p["info"]["notes"] = catatan(n, kata);
    return p;
}

// The dialog shown, its first preview built and laid out to the end, as the user waits for it.
__attribute__((noinline)) int ukur_pratinjau(MainWindow& w) {
    LaporanDialog d(&w);
    d.show();
    while (d.jumlah_pratinjau == 0) QApplication::processEvents();
    benchmark::DoNotOptimize(d.preview->document()->pageCount());
    QApplication::processEvents();
    return d.jumlah_pratinjau;
}

// The project step opened on the notes: the editor shown with the whole text laid out.
__attribute__((noinline)) void ukur_langkah(TuanJendela& host) {
    WorkflowDialog d(host, "project");
    d.show();
    QApplication::processEvents();
    auto* notes = d.findChild<QPlainTextEdit*>(QStringLiteral("input_notes"));
    if (!notes) std::abort();
    benchmark::DoNotOptimize(notes->document()->pageCount());
    benchmark::DoNotOptimize(notes->horizontalScrollBar()->maximum());
    d.reject();
}

void BM_Pratinjau(benchmark::State& state) {
    Json p = proyek(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    MainWindow w(&p);
    for (auto _ : state)
        if (ukur_pratinjau(w) != 1) state.SkipWithError("no preview was built");
    state.SetLabel(state.range(1) ? "words" : "one word");
}

void BM_LangkahCatatan(benchmark::State& state) {
    Json p = proyek(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    MainWindow w(&p);
    TuanJendela host(w);
    for (auto _ : state) ukur_langkah(host);
    state.SetLabel(state.range(1) ? "words" : "one word");
}

void BM_PdfCatatan(benchmark::State& state) {
    const std::filesystem::path keluar = std::filesystem::temp_directory_path() / "kavreno-bench-pratinjau.pdf";
    const Json p = proyek(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    kavreno::app::Session s(&p);
    for (auto _ : state) benchmark::DoNotOptimize(s.export_(keluar.string()));
    std::filesystem::remove(keluar);
    state.SetLabel(state.range(1) ? "words" : "one word");
}

void ukuran(benchmark::internal::Benchmark* b) {
    for (long n : {100000L, 1000000L, 20000000L})
        for (long kata : {0L, 1L}) b->Args({n, kata});
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
}

BENCHMARK(BM_Pratinjau)->Apply(ukuran);
BENCHMARK(BM_LangkahCatatan)->Apply(ukuran);
BENCHMARK(BM_PdfCatatan)->Apply(ukuran);

}  // namespace

int main(int argc, char** argv) {
    // Keep the window's per-user files out of the real home folder; no display is needed.
    rumah_jendela("kavreno-bench-pratinjau-home", false);
    benchmark::Initialize(&argc, argv);
    create_app(argc, argv);
    kavreno::app::daftar_pengekspor_qt();
    daftar_gambar_laporan();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
