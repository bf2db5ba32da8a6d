// What an editor costs at rest with the caret in it: the Project Information step opened
// through the main window on a title or notes of n characters, written as one unbroken word
// or as words of five letters, the caret put into the field, and then 10 s of nothing.
// Reported: the processor seconds of those 10 s (the benchmark's time), the processor
// seconds from the step's opening to the shown dialog with the caret in the field
// ("open_s") and the paintings of the editor at rest ("paints"). The arguments: the field (0
// the title, 1 the notes), n, and 0 for one word or 1 for words. Offscreen; run one case per
// process for clean figures:
//   build/bench/bench_kursor --benchmark_filter='BM_Diam/0/1000000/0'
// KAVRENO_DIAM_S sets the rest in seconds (10 by default).
#include "rumah_jendela.hpp"
#include "project/core/proyek.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"
#include "ui/uji_jendela.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

double detik_prosesor() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A text of n characters: one word of "x", or words "xxxx " when `kata`.
std::string teks(std::size_t n, bool kata) {
    std::string s(n, 'x');
    if (kata)
        for (std::size_t i = 4; i < n; i += 5) s[i] = ' ';
    return s;
}

// Counts the paintings of a widget.
struct HitungLukis : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

// Turns the event loop for `ms` milliseconds of wall time, sleeping in it as the program does.
void putar(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int detik_diam() {
    const char* s = std::getenv("KAVRENO_DIAM_S");
    const int n = s ? std::atoi(s) : 10;
    return n > 0 ? n : 10;
}

void BM_Diam(benchmark::State& state) {
    const bool catatan = state.range(0) == 1;
    const std::size_t n = static_cast<std::size_t>(state.range(1));
    const bool kata = state.range(2) != 0;
    Json p = kavreno::project::example_project("slope");
    p["info"][catatan ? "notes" : "name"] = teks(n, kata);
    MainWindow w(&p);
    w.show();
    putar(300);
    for (auto _ : state) {
        double buka = 0, diam = 0;
        int lukis = 0;
        const double t0 = detik_prosesor();
        intip(w)._jalankan_dialog = [&](QDialog& d) {
            d.show();
            d.activateWindow();
            QWidget* ed = catatan ? static_cast<QWidget*>(d.findChild<QPlainTextEdit*>(QStringLiteral("input_notes")))
                                  : static_cast<QWidget*>(d.findChild<QLineEdit*>(QStringLiteral("input_name")));
            if (!ed) std::abort();
            ed->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            buka = detik_prosesor() - t0;
            putar(500);
            HitungLukis h;
            QWidget* kanvas = catatan ? static_cast<QAbstractScrollArea*>(ed)->viewport() : ed;
            kanvas->installEventFilter(&h);
            const double t1 = detik_prosesor();
            putar(detik_diam() * 1000);
            diam = detik_prosesor() - t1;
            kanvas->removeEventFilter(&h);
            lukis = h.n;
            if (!ed->hasFocus()) state.SkipWithError("the editor lost the focus");
            return static_cast<int>(QDialog::Rejected);
        };
        intip(w).open_step("project");
        intip(w)._jalankan_dialog = nullptr;
        state.SetIterationTime(diam);
        state.counters["open_s"] = buka;
        state.counters["paints"] = lukis;
    }
    state.SetLabel(std::string(catatan ? "notes, " : "title, ") + (kata ? "words" : "one word"));
}

void ukuran(benchmark::internal::Benchmark* b) {
    for (long medan : {0L, 1L})
        for (long n : {10L, 100000L, 1000000L, 20000000L})
            for (long kata : {0L, 1L}) b->Args({medan, n, kata});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

BENCHMARK(BM_Diam)->Apply(ukuran);

}  // namespace

int main(int argc, char** argv) {
    // Keep the window's per-user files out of the real home folder; no display is needed.
    rumah_jendela("kavreno-bench-kursor-home", true);
    benchmark::Initialize(&argc, argv);
    create_app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
