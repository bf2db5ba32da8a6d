// The window's analysis run on its worker thread, its progress and Stop, the guard against
// nested runs and closing, and the replay of a search.
#include "dasar/errors.hpp"
#include "project/core/berkas.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/periksa.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "ui/tampilan/tampil_angka.hpp"
#include "ui/window/main_window.hpp"
#include "kotak_uji.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QGraphicsItem>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>
#include <thread>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

Json lereng(const char* mode = "standard") {
    Json p = kavreno::project::example_project("slope");
    p["analysis"]["mode"] = mode;
    return p;
}

// A grid result of n circles, every one rated unless only the first `dinilai` are.
Json hasil_grid(std::size_t n, std::size_t dinilai, const char* kunci = "grid", const char* mode = "grid") {
    Json h{{"mode", mode}, {"F", 1.2}};
    Json g = Json::array();
    for (std::size_t i = 0; i < n; ++i) {
        Json c{{"xc", 14.0}, {"yc", 20.0 + 0.01 * static_cast<double>(i)}, {"R", 21.0}};
        c["F"] = i < dinilai ? Json(1.2 + 0.001 * static_cast<double>(i)) : Json(nullptr);
        g.push_back(c);
    }
    h[kunci] = g;
    return h;
}

std::string status(MainWindow& w) { return intip(w).status_message->text().toStdString(); }

}  // namespace

TEST(JalanAnimasi, GroupsFramesAndIntervalsOfASearchReplay) {
    struct Kasus {
        std::size_t n, dinilai, g, frames;
        int ms;
    };
    for (const Kasus& k : {Kasus{10, 10, 1, 10, 140}, Kasus{40, 40, 1, 40, 65}, Kasus{79, 79, 1, 60, 43},
                           Kasus{80, 80, 2, 40, 65}, Kasus{441, 441, 11, 41, 63}, Kasus{100, 30, 1, 30, 86}}) {
        const FrameAnimasi f = frame_animasi(hasil_grid(k.n, k.dinilai));
        EXPECT_EQ(f.g, k.g) << k.n;
        EXPECT_EQ(f.frames.size(), k.frames) << k.n;
        EXPECT_EQ(selang_animasi(f.frames.size()), k.ms) << k.n;
        EXPECT_EQ(f.dinilai, k.dinilai);
    }
    // The 441 grid: forty groups of eleven and one of one.
    const FrameAnimasi f = frame_animasi(hasil_grid(441, 441));
    EXPECT_EQ(f.frames.front().second.size(), 11u);
    EXPECT_EQ(f.frames.back().second.size(), 1u);
    // An optimisation path of one entry and a standard result replay nothing.
    EXPECT_TRUE(frame_animasi(Json{{"mode", "optimization"}, {"search_path", Json::array({Json{{"F", 1.0}}})}}).frames.empty());
    EXPECT_EQ(frame_animasi(Json{{"mode", "optimization"},
                                {"search_path", Json::array({Json{{"F", 1.0}}, Json{{"F", 0.9}}})}})
                  .frames.size(),
              2u);
    EXPECT_TRUE(frame_animasi(Json{{"mode", "standard"}, {"F", 1.0}}).frames.empty());
}

TEST(JalanAnimasi, TitlesAndProgressLabels) {
    EXPECT_EQ(judul_jalan("optimization"), QStringLiteral("Optimizing the slip surface"));
    EXPECT_EQ(judul_jalan("grid"), QStringLiteral("Grid search"));
    EXPECT_EQ(judul_jalan("random"), QStringLiteral("Random search"));
    EXPECT_EQ(judul_jalan("standard"), QStringLiteral("Analysing"));
    EXPECT_EQ(judul_jalan("x"), QStringLiteral("Analysing"));
    const QString g = judul_jalan("grid");
    EXPECT_EQ(label_progres(g, 120, 441, false), QStringLiteral("Grid search: 120 / 441 slip surfaces"));
    EXPECT_EQ(label_progres(judul_jalan("optimization"), 57, 0, false),
              QStringLiteral("Optimizing the slip surface: 57 slip surfaces evaluated"));
    EXPECT_EQ(label_progres(g, 0, 0, false), QStringLiteral("Grid search\u2026"));
    EXPECT_EQ(label_progres(g, 3, 9, true), QStringLiteral("Grid search: 3 / 9 slip surfaces \u2014 stopping\u2026"));
}

TEST(JalanAnimasi, StandardRunInstallsTheResultWithoutWriteBackOrReplay) {
    const Json p = lereng();
    MainWindow w(&p);
    intip(w).run_analysis();
    ASSERT_TRUE(intip(w).result.has_value());
    EXPECT_TRUE(intip(w).undo_stack.empty());
    EXPECT_FALSE(intip(w)._animasi.has_value());
    EXPECT_FALSE(intip(w)._jalan);
    EXPECT_EQ(status(w).rfind("Analysis finished \u00b7 FS = 1.", 0), 0u) << status(w);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(JalanAnimasi, ARunWithoutAFactorOfSafetyWritesItWithThreeDecimals) {
    // A new blank project runs to a result whose factor is no number: the status bar and the
    // "run" line of the history format it as any other factor.
    namespace rw = kavreno::project::riwayat;
    const bool lama = rw::AKTIF.exchange(true);
    const std::uint64_t awal = rw::baca(0).akhir;
    const Json p = kavreno::project::new_project();
    MainWindow w(&p);
    intip(w).run_analysis();
    const auto baru = rw::baca(0, awal).entri;
    rw::AKTIF = lama;
    ASSERT_TRUE(intip(w).result.has_value());
    ASSERT_TRUE(std::isnan((*intip(w).result)["F"].get<double>()));
    EXPECT_EQ(status(w).rfind("Analysis finished \u00b7 FS = nan", 0), 0u) << status(w);
    ASSERT_EQ(baru.size(), 1u);
    EXPECT_EQ(baru[0]["cmd"], "run");
    EXPECT_EQ(baru[0]["out"], "FS = nan (" + (*intip(w).result)["method_name"].get<std::string>() + ")");
}

// The status after a run: the factor with three decimals and, when there is one, the first
// warning, and nothing after it.
TEST(JalanAnimasi, StatusAfterARunStopsAtTheFirstWarning) {
    MainWindow w;
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<Json, std::string>> kasus{
        {Json{{"F", 1.5}, {"warnings", Json::array({"First.", "Second.", "Third."})}},
         "Analysis finished \u00b7 FS = 1.500 \u00b7 First."},
        {Json{{"F", 1.2871}, {"warnings", Json::array({"Only one."})}}, "Analysis finished \u00b7 FS = 1.287 \u00b7 Only one."},
        {Json{{"F", 0.93}, {"warnings", Json::array()}}, "Analysis finished \u00b7 FS = 0.930"},
        {Json{{"F", nan}}, "Analysis finished \u00b7 FS = nan"},
        {Json{{"F", inf}, {"warnings", Json::array({"Not converged."})}}, "Analysis finished \u00b7 FS = inf \u00b7 Not converged."},
    };
    for (const auto& [hasil, harap] : kasus) {
        intip(w).result = hasil;
        intip(w)._status_hasil();
        EXPECT_EQ(status(w), harap);
    }
}

TEST(JalanAnimasi, GridRunWritesTheSurfaceBackAsOneStepAndReplaysTheSearch) {
    const Json p = lereng("grid");
    MainWindow w(&p);
    intip(w).run_analysis();
    ASSERT_TRUE(intip(w).result.has_value());
    // One undo step restores the old surface; the new one is the critical surface.
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);
    EXPECT_EQ((*intip(w).undo_stack.back())["analysis"]["circle"], p["analysis"]["circle"]);
    EXPECT_NE(w.proyek_terbuka()["analysis"]["circle"], p["analysis"]["circle"]);
    ASSERT_TRUE(intip(w)._animasi.has_value());
    const std::size_t frames = intip(w)._animasi->frames.size();
    ASSERT_GT(frames, 0u);
    intip(w)._animasi->timer->stop();  // the steps are driven here
    intip(w)._langkah_animasi();
    EXPECT_EQ(status(w), "Grid search\u2026 " + std::to_string(intip(w)._animasi->g) + " slip surfaces  (Esc to skip)");
    EXPECT_FALSE(intip(w)._animasi->item.empty());
    for (std::size_t i = 1; i < frames; ++i) intip(w)._langkah_animasi();
    EXPECT_EQ(status(w), "Grid search\u2026 " + std::to_string(intip(w)._animasi->dinilai) + " slip surfaces  (Esc to skip)");
    // The end of the replay names the factor alone, without the warning the run's end adds.
    (*intip(w).result)["warnings"] = Json::array({"The search was stopped."});
    intip(w)._langkah_animasi();  // the tick after the last frame draws the result
    EXPECT_FALSE(intip(w)._animasi.has_value());
    EXPECT_EQ(status(w), "Analysis finished \u00b7 FS = " + kavreno::ui::fmt_num((*intip(w).result)["F"].get<double>(), ".3f"));
}

TEST(JalanAnimasi, OptimisationStepsFadeAndEscEndsTheReplay) {
    const Json p = lereng("optimization");
    MainWindow w(&p);
    intip(w).run_analysis();
    ASSERT_TRUE(intip(w).result.has_value());
    if (!intip(w)._animasi) GTEST_SKIP() << "the search path of this example has one entry";
    intip(w)._animasi->timer->stop();
    intip(w)._langkah_animasi();
    EXPECT_EQ(status(w).rfind("Searching the critical slip surface\u2026 FS = ", 0), 0u);
    std::vector<QGraphicsItem*> erste = intip(w)._animasi->item;
    ASSERT_FALSE(erste.empty());
    intip(w)._langkah_animasi();
    EXPECT_EQ(erste.front()->opacity(), 0.65);
    // A redraw empties the list; later steps never touch the deleted items.
    w.draw_project(w.proyek_terbuka());
    EXPECT_TRUE(intip(w)._animasi->item.empty());
    intip(w)._langkah_animasi();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(intip(w)._animasi.has_value());
    EXPECT_EQ(status(w).rfind("Analysis finished \u00b7 FS = ", 0), 0u);
}

TEST(JalanAnimasi, NoReplayOnThe3DPage) {
    const Json p = lereng("grid");
    MainWindow w(&p);
    intip(w).toggle_3d(true);
    ASSERT_EQ(intip(w).tumpuk->currentIndex(), 1);
    intip(w).run_analysis();
    ASSERT_TRUE(intip(w).result.has_value());
    EXPECT_FALSE(intip(w)._animasi.has_value());
}

TEST(JalanAnimasi, FindingsShowOneBoxAndStartNothing) {
    Json p = lereng();
    p["analysis"]["method"] = "sarma";
    const auto temuan = kavreno::project::issues(p);
    ASSERT_FALSE(temuan.empty());
    MainWindow w(&p);
    intip(w).status_message->setText("x");
    KotakTercatat k;
    intip(w).run_analysis();
    ASSERT_EQ(k.kotak.size(), 1u);
    EXPECT_EQ(k.kotak[0].first, QStringLiteral("Run Analysis"));
    EXPECT_EQ(k.kotak[0].second.toStdString(), temuan.front());
    EXPECT_EQ(status(w), "x");
    EXPECT_FALSE(intip(w).result.has_value());
}

TEST(JalanAnimasi, AFailedRunKeepsResultCardAndProject) {
    const Json p = lereng();
    MainWindow w(&p);
    intip(w).run_analysis();
    ASSERT_TRUE(intip(w).result.has_value());
    const Json vorher = *intip(w).result;
    // The next run fails in the engine: the circle misses the ground.
    intip(w).result.reset();
    Json q = w.proyek_terbuka();
    q["analysis"]["circle"]["yc"] = 60.0;
    q["analysis"]["circle"]["R"] = 1.0;
    w.proyek_terbuka() = q;
    intip(w).result = vorher;
    const QString karte = intip(w).kartu->angka->text();
    KotakTercatat k;
    intip(w).run_analysis();
    ASSERT_EQ(k.kotak.size(), 1u);
    EXPECT_EQ(k.kotak[0].first, QStringLiteral("Run Analysis"));
    EXPECT_EQ(k.kotak[0].second, QStringLiteral("The circle does not cut the ground surface."));
    EXPECT_EQ(status(w), "Ready");
    ASSERT_TRUE(intip(w).result.has_value());
    EXPECT_EQ(*intip(w).result, vorher);
    EXPECT_EQ(w.proyek_terbuka(), q);
    EXPECT_EQ(intip(w).kartu->angka->text(), karte);
    // A failure of another kind (a number of the wrong kind, put in place without the
    // reader) goes on to the handler of unhandled errors; the status is "Ready" all the
    // same, never "Analysing…" for good, and nothing else changes.
    w.proyek_terbuka() = lereng();
    w.proyek_terbuka()["options"]["gamma_w"] = "x";
    ASSERT_TRUE(kavreno::project::issues(w.proyek_terbuka()).empty());
    EXPECT_THROW(intip(w).run_analysis(), kavreno::TypeError);
    EXPECT_EQ(status(w), "Ready");
    EXPECT_FALSE(intip(w)._jalan);
    EXPECT_EQ(k.kotak.size(), 1u);
    EXPECT_EQ(*intip(w).result, vorher);
    EXPECT_EQ(intip(w).kartu->angka->text(), karte);
}

// A number stored as text where the analysis reads it: Open refuses the file with the
// reader's sentence, which names the key, and keeps the project.
TEST(JalanAnimasi, AWrongTypeInAFileIsRefusedAtOpen) {
    QTemporaryDir dir;
    Json salah = lereng();
    salah["options"]["gamma_w"] = "x";
    const std::string f = dir.filePath("g.kvrno").toStdString();
    kavreno::project::tulis_aman(f, kavreno::project::teks_proyek(salah));
    MainWindow w;
    const Json vorher = w.proyek_terbuka();
    KotakTercatat k;
    Penanya p = penanya();
    p.pilih_berkas_buka = [&f](QWidget*, const QString&, const QString&, const QString&) {
        return QString::fromStdString(f);
    };
    const GantiPenanya ganti(std::move(p));
    intip(w).open_file();
    ASSERT_EQ(k.kotak.size(), 1u);
    EXPECT_EQ(k.kotak[0].first, QStringLiteral("Open project"));
    EXPECT_EQ(k.kotak[0].second, QStringLiteral("g.kvrno is damaged and cannot be read (options.gamma_w: a number is required)."));
    EXPECT_EQ(w.proyek_terbuka(), vorher);
    EXPECT_FALSE(intip(w).current_file.has_value());
}

// Drawing settings and a pile's shear-demand table of the wrong shape, which every drawing and
// every edit in US units read: Open refuses the file with the key path, the status leaves
// "Opening", and the project in the window stays as it was.
TEST(JalanAnimasi, DrawingSettingsAndDemandOfTheWrongShapeAreRefusedAtOpen) {
    struct Kasus {
        std::function<void(Json&)> ubah;
        QString kalimat;
    };
    const Kasus kasus[] = {
        {[](Json& p) { p["drawing"] = 5; }, QStringLiteral("g.kvrno is damaged and cannot be read (drawing: a record is required).")},
        {[](Json& p) { p["drawing"] = Json{{"text_size", "x"}}; },
         QStringLiteral("g.kvrno is damaged and cannot be read (drawing.text_size: a finite number is required).")},
        {[](Json& p) {
             p["options"]["units"] = "US";
             p["reinforcement"]["piles"] =
                 Json::array({Json{{"x", 30.0}, {"length", 12.0}, {"spacing", 2.0}, {"shear", 100.0}, {"demand", "x"}}});
         },
         QStringLiteral("g.kvrno is damaged and cannot be read (reinforcement.piles[0].demand: a list is required).")},
    };
    for (const Kasus& kk : kasus) {
        QTemporaryDir dir;
        Json salah = lereng();
        kk.ubah(salah);
        const std::string f = dir.filePath("g.kvrno").toStdString();
        kavreno::project::tulis_aman(f, kavreno::project::teks_proyek(salah));
        MainWindow w;
        const Json vorher = w.proyek_terbuka();
        KotakTercatat k;
        Penanya p = penanya();
        p.pilih_berkas_buka = [&f](QWidget*, const QString&, const QString&, const QString&) {
            return QString::fromStdString(f);
        };
        const GantiPenanya ganti(std::move(p));
        intip(w).open_file();
        ASSERT_EQ(k.kotak.size(), 1u) << kk.kalimat.toStdString();
        EXPECT_EQ(k.kotak[0].second, kk.kalimat);
        EXPECT_EQ(status(w).rfind("Opening", 0), std::string::npos) << status(w);
        EXPECT_EQ(w.proyek_terbuka(), vorher);
        EXPECT_FALSE(intip(w).current_file.has_value());
    }
}

TEST(JalanAnimasi, WorkerFailureOfAnotherKindComesBackToTheGuiThread) {
    MainWindow w;
    auto [hasil, galat] = intip(w)._jalankan_latar(
        [](const kavreno::project::Progres&) -> Json { throw kavreno::KeyError("boom"); }, QStringLiteral("Analysing"));
    EXPECT_FALSE(hasil.has_value());
    ASSERT_TRUE(galat);
    EXPECT_THROW(std::rethrow_exception(galat), kavreno::KeyError);
    EXPECT_FALSE(intip(w)._jalan);
}

// A long search stopped by Esc in the window: progress and " — stopping…" in the status,
// no nested run, tool calls refused and a close deferred until the worker has ended.
TEST(JalanAnimasi, StopNestingAndCloseWhileRunning) {
    MainWindow w;
    w.show();
    int kerja_mulai = 0;
    std::vector<std::string> dilihat;
    Json jawab_alat;
    bool f9_selesai = false;
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        const std::string s = status(w);
        dilihat.push_back(s);
        if (s.find("/ 441 slip surfaces") == std::string::npos || f9_selesai) return;
        f9_selesai = true;
        intip(w).run_analysis();  // returns at once: no second loop inside the first
        jawab_alat = intip(w)._mcp_alat("kavreno_command", Json{{"command", "set analysis.method spencer"}}, 0);
        w.close();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    t.start();
    auto [hasil, galat] = intip(w)._jalankan_latar(
        [&](const kavreno::project::Progres& progres) -> Json {
            ++kerja_mulai;
            // Bounded: ends by itself after at most about 20 s.
            for (std::int64_t k = 1; k <= 4000; ++k) {
                if (progres(k, 441)) return Json{{"stopped_at", k}};
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return Json{{"stopped_at", 0}};
        },
        QStringLiteral("Grid search"));
    t.stop();
    ASSERT_FALSE(galat);
    ASSERT_TRUE(hasil.has_value());
    EXPECT_GT((*hasil)["stopped_at"].get<std::int64_t>(), 0) << "Esc did not stop the worker";
    EXPECT_EQ(kerja_mulai, 1);
    EXPECT_TRUE(intip(w)._stop.load());
    ASSERT_TRUE(jawab_alat.is_object());
    EXPECT_EQ(jawab_alat["ok"], false);
    EXPECT_EQ(w.proyek_terbuka()["analysis"]["method"], "bishop");
    bool ada_progres = false;
    for (const std::string& s : dilihat)
        if (s.rfind("Grid search: ", 0) == 0 && s.find(" slip surfaces  \u00b7  ") != std::string::npos &&
            s.find(" s  (Esc or Stop to stop)") != std::string::npos)
            ada_progres = true;
    EXPECT_TRUE(ada_progres);
    // The window stayed open during the run and closes once it is over.
    for (int i = 0; i < 100 && w.isVisible(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
}

TEST(JalanAnimasi, HistoryHoldsTheRunLineAndNoSurfaceChange) {
    namespace rw = kavreno::project::riwayat;
    const bool lama = rw::AKTIF.exchange(true);
    const std::uint64_t awal = rw::baca(0).akhir;
    const Json p = lereng("grid");
    MainWindow w(&p);
    intip(w).run_analysis();
    const auto baru = rw::baca(0, awal).entri;
    rw::AKTIF = lama;
    ASSERT_TRUE(intip(w).result.has_value());
    ASSERT_EQ(baru.size(), 1u);
    EXPECT_EQ(baru[0]["cmd"], "run");
    EXPECT_EQ(baru[0]["src"], "gui");
    EXPECT_EQ(baru[0]["out"].get<std::string>().rfind("FS = ", 0), 0u);
    EXPECT_FALSE(intip(w)._riwayat_diam);
}
