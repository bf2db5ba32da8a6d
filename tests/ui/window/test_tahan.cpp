// The window never crashes, loses or silently reverts the project: buttons of the step
// dialogs that apply and reopen or run, pressed through the real window; changes refused
// while a drawing input is pending; the accessibility pass; the replay timer; the view
// picture off screen; the status after a new document; and a smoke run over every button.
#include "kotak_uji.hpp"
#include "ui/skrip_langkah.hpp"

#include "laporan/laporan_data.hpp"
#include "app/session.hpp"
#include "project/halaman/baris_perkuatan.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "project/core/units.hpp"
#include "ui/gallery/galeri.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/steps/halaman_analisis.hpp"
#include "ui/steps/tuan.hpp"
#include "ui/window/gambar_view.hpp"
#include "ui/menu_jendela.hpp"
#include "ui/uji_jendela.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace kavreno::ui;
using kavreno::project::Json;
namespace proj = kavreno::project;
using uji::proses;
using uji::SkripLangkah;

namespace {

std::string status(MainWindow& w) { return intip(w).status_message->text().toStdString(); }

// The water example with a second stage, which is active, where the water table is gone
// and a nail was added.
Json dua_tahap() {
    Json p = proj::example_project("water");
    proj::pastikan_tahap(p);
    proj::tambah_tahap(p);
    p["water"]["type"] = "none";
    Json nail = proj::baris_baru("nails", "SI");
    nail["x"] = 12.0;
    nail["y"] = 6.0;
    nail["length"] = 6.0;
    nail["strength"] = 50.0;
    nail["pullout"] = 20.0;
    p["reinforcement"]["nails"] = Json::array({nail});
    proj::sinkron_tahap(p);
    return p;
}

// The template gallery as a user meets it: opened on the page's data, OK on its first
// template with the values it offers.
struct GaleriOk {
    GaleriOk() {
        atur_galeri_template([](QWidget* parent, const std::string& jenis, const Json& geo, const Json& p) {
            GaleriTemplate g(parent, jenis, &geo, &p);
            g.accept();
            return g.hasil;
        });
    }
    ~GaleriOk() { atur_galeri_template({}); }
};

std::string teks_pasti(const Json& p) { return p.dump(); }

}  // namespace

// ---- buttons that apply and reopen, or run, after their dialog is gone

TEST(TahanJendela, ApplyReopenAndRunButtonsWorkThroughTheWindow) {
    GaleriOk galeri;
    KotakTercatat kotak;
    struct Kasus {
        const char* nama;
        Json awal;
        const char* kunci;
        std::function<void(WorkflowDialog&)> tekan;
        bool jalan;  // a run instead of a reopen
    };
    const auto teks = [](const char* t) {
        return [t](WorkflowDialog& d) {
            QPushButton* b = uji::tombol_teks(d, QString::fromUtf8(t));
            ASSERT_TRUE(b) << t;
            b->click();
        };
    };
    const Kasus kasus[] = {
        {"Run Analysis", proj::example_project("slope"), "analysis", [](WorkflowDialog& d) { d.analisis->run->click(); },
         true},
        {"Add analysis", proj::example_project("slope"), "analysis", teks("Add analysis"), false},
        {"Convert to polygon", proj::example_project("slope"), "analysis",
         [](WorkflowDialog& d) { d.analisis->b_kp->click(); }, false},
        {"Soil Layers templates", proj::example_project("slope"), "layers", teks("Templates\u2026"), false},
        {"Water templates", proj::example_project("water"), "water", teks("Templates\u2026"), false},
        {"Stage 2 reinforcement adopt", dua_tahap(), "reinforcement", teks("Adopt from previous stage"), false},
        {"Stage 2 water adopt", dua_tahap(), "water", teks("Adopt from previous stage"), false},
    };
    for (const Kasus& k : kasus) {
        MainWindow w(&k.awal);
        SkripLangkah s(w);
        s.aksi.push_back(k.tekan);
        intip(w).open_step(k.kunci);
        EXPECT_EQ(s.dibuka.size(), 1u) << k.nama << ": the follow-up waits for the event loop";
        proses();
        if (k.jalan) {
            EXPECT_EQ(s.dibuka.size(), 1u) << k.nama;
            ASSERT_TRUE(intip(w).result.has_value()) << k.nama;
            EXPECT_EQ(status(w).rfind("Analysis finished \u00b7 FS = ", 0), 0u) << k.nama << ": " << status(w);
        } else {
            EXPECT_EQ(s.dibuka, (std::vector<std::string>{k.kunci, k.kunci})) << k.nama << ": reopened";
            ASSERT_EQ(intip(w).undo_stack.size(), 1u) << k.nama;
            EXPECT_NE(teks_pasti(w.proyek_terbuka()), teks_pasti(k.awal)) << k.nama;
            intip(w).undo();
            EXPECT_EQ(teks_pasti(w.proyek_terbuka()), teks_pasti(k.awal)) << k.nama << ": undo restores the start";
        }
    }
    EXPECT_TRUE(kotak.kotak.empty());
}

TEST(TahanJendela, AWindowClosedBeforeTheQueuedReopenCancelsIt) {
    const Json p = proj::example_project("slope");
    auto w = std::make_unique<MainWindow>(&p);
    int dibuka = 0;
    intip(*w)._jalankan_dialog = [&](QDialog& q) {
        ++dibuka;
        auto& d = dynamic_cast<WorkflowDialog&>(q);
        uji::tombol_teks(d, QStringLiteral("Add analysis"))->click();
        return d.result();
    };
    intip(*w).open_step("analysis");
    w.reset();
    proses();
    EXPECT_EQ(dibuka, 1);
}

namespace {

// A host that is not the window and dies before the event loop turns.
struct TuanSingkat : TuanLangkah {
    Json p = proj::new_project();
    int* dibuka;
    std::optional<TundaGambar> t;
    std::optional<TabKembali> tab;
    explicit TuanSingkat(int* n) : dibuka(n) {}
    const Json& project() const override { return p; }
    void draw_project(const Json&, bool) override {}
    std::optional<std::string> apply_project(const Json& baru) override {
        p = baru;
        return std::nullopt;
    }
    void open_step(const std::string&) override { ++*dibuka; }
    QWidget* widget() override { return nullptr; }
    std::optional<QRect> bingkai() override { return std::nullopt; }
    void atur_tunda_gambar(TundaGambar baru) override { t = std::move(baru); }
    void atur_tab_kembali(TabKembali baru) override { tab = std::move(baru); }
    std::optional<TabKembali> ambil_tab_kembali() override { return std::exchange(tab, std::nullopt); }
    std::optional<int> ambil_edit_tunda(const std::string&) override { return std::nullopt; }
};

}  // namespace

TEST(TahanJendela, AHostGoneBeforeTheLoopTurnsGetsNoQueuedCall) {
    int dibuka = 0;
    {
        TuanSingkat h(&dibuka);
        WorkflowDialog d(h, "analysis");
        uji::tombol_teks(d, QStringLiteral("Add analysis"))->click();
        ASSERT_TRUE(d._done);
    }
    proses();
    EXPECT_EQ(dibuka, 0);
}

// ---- a pending drawing input owns the project

TEST(TahanJendela, EveryChangeIsRefusedWhileADrawingInputIsPending) {
    KotakTercatat kotak;
    QTemporaryDir tmp;
    uji::PenanyaUji penanya(std::string(KAVRENO_CONTOH "/slope.kvrno"), tmp.path().toStdString());
    uji::PenutupModal penutup;
    const std::string sibuk = "A drawing input is pending on the canvas; finish it with OK or Cancel first.";
    struct Kasus {
        const char* nama;
        std::function<void(MainWindow&, SkripLangkah&)> aksi;
    };
    const Kasus kasus[] = {
        {"stage +", [](MainWindow& w, SkripLangkah&) { intip(w)._stage_klik(intip(w).stage_bar->count() - 1); }},
        {"stage switch", [](MainWindow& w, SkripLangkah&) { intip(w)._stage_klik(0); }},
        {"stage rename", [](MainWindow& w, SkripLangkah&) {
             intip(w)._stage_menu(intip(w).stage_bar->tabRect(0).center());
         }},
        {"drawing settings", [](MainWindow& w, SkripLangkah&) { intip(w).drawing_settings(); }},
        {"reinforcement forces", [](MainWindow& w, SkripLangkah&) { aksi_menu(w, "Reinforcement Forces")->trigger(); }},
        {"add view to report", [](MainWindow& w, SkripLangkah&) { w.add_view_picture(); }},
        {"report builder", [](MainWindow& w, SkripLangkah&) { w.open_report(); }},
        {"run analysis", [](MainWindow& w, SkripLangkah&) { intip(w).run_analysis(); }},
        {"sidebar step", [](MainWindow& w, SkripLangkah& s) {
             // A fresh dialog would be applied now and reverted by the pending draft later.
             s.aksi.push_back([](WorkflowDialog& d) {
                 d.draft["info"]["engineer"] = "Changed";
                 d.accept();
             });
             intip(w).nav.at("project")->click();
         }},
    };
    for (const Kasus& k : kasus) {
        const Json p = dua_tahap();
        MainWindow w(&p);
        SkripLangkah s(w);
        s.aksi.push_back([](WorkflowDialog& d) {
            QPushButton* b = uji::tombol_teks(d, QStringLiteral("Draw circle"));
            std::string semua;
            for (QPushButton* t : uji::tombol_dialog(d)) semua += t->text().toStdString() + "|";
            ASSERT_TRUE(b) << semua;
            b->click();
        });
        intip(w).open_step("analysis");
        ASSERT_TRUE(intip(w)._tunda_gambar) << k.nama;
        const std::string awal = teks_pasti(w.proyek_terbuka());
        const std::size_t undo = intip(w).undo_stack.size();
        const bool gaya = aksi_menu(w, "Reinforcement Forces")->isChecked();
        k.aksi(w, s);
        proses();
        EXPECT_EQ(teks_pasti(w.proyek_terbuka()), awal) << k.nama;
        EXPECT_EQ(intip(w).undo_stack.size(), undo) << k.nama;
        EXPECT_FALSE(intip(w).result.has_value()) << k.nama;
        EXPECT_EQ(status(w), sibuk) << k.nama;
        EXPECT_TRUE(intip(w)._tunda_gambar) << k.nama << ": the drawing goes on";
        EXPECT_EQ(aksi_menu(w, "Reinforcement Forces")->isChecked(), gaya) << k.nama;
        EXPECT_EQ(intip(w).stage_bar->currentIndex(), 1) << k.nama;
    }
}

// ---- the accessibility pass, the replay timer, the view picture, the status bar

TEST(TahanJendela, TheWindowInstallsTheAccessibilityPass) {
    // The marker and filter of an earlier window of this process go first.
    delete qApp->findChild<QObject*>(QStringLiteral("_kavreno_akses"), Qt::FindDirectChildrenOnly);
    MainWindow w;
    EXPECT_TRUE(qApp->findChild<QObject*>(QStringLiteral("_kavreno_akses"), Qt::FindDirectChildrenOnly));
    // A dialog shown from now on: Enter in its field presses OK, not the side button first
    // in its focus chain.
    QDialog d(&w);
    auto* lay = new QVBoxLayout(&d);
    auto* samping = new QPushButton(QStringLiteral("Details"));
    lay->addWidget(samping);
    lay->addWidget(new QLineEdit);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    lay->addWidget(bb);
    d.show();
    proses();
    EXPECT_TRUE(bb->button(QDialogButtonBox::Ok)->isDefault());
    EXPECT_FALSE(samping->isDefault());
}

TEST(TahanJendela, ApplyingAChangeStopsTheReplayTimer) {
    Json p = proj::example_project("slope");
    p["analysis"]["mode"] = "grid";
    MainWindow w(&p);
    intip(w).run_analysis();
    ASSERT_TRUE(intip(w)._animasi.has_value());
    QPointer<QTimer> lama = intip(w)._animasi->timer;
    ASSERT_TRUE(lama && lama->isActive());
    Json baru = w.proyek_terbuka();
    baru["info"]["engineer"] = "Changed";
    intip(w).apply_project(baru);
    EXPECT_FALSE(intip(w)._animasi.has_value());
    EXPECT_TRUE(!lama || !lama->isActive()) << "a dropped replay's timer would drive the next one";
}

namespace {

// Records every platform window made visible while it lives.
struct JendelaTampil : QObject {
    std::vector<QString> tampil;
    JendelaTampil() { qApp->installEventFilter(this); }
    ~JendelaTampil() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWindowType())
            tampil.push_back(QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') +
                             static_cast<QWindow*>(o)->title());
        return false;
    }
};

}  // namespace

TEST(TahanJendela, AViewPictureNeverPutsASecondWindowOnScreen) {
    kavreno::app::atur_gambar_view(&_gambar_view);
    const Json p = proj::example_project("slope");
    kavreno::app::Session s(&p);
    JendelaTampil j;
    for (const char* baris : {"picture add", "picture add view=3d"}) {
        const auto r = s.command(baris);
        EXPECT_TRUE(r.ok) << baris << ": " << r.text;
    }
    kavreno::app::atur_gambar_view(nullptr);
    EXPECT_TRUE(j.tampil.empty()) << j.tampil.front().toStdString();
    ASSERT_EQ(s.project()["pictures"].size(), 2u);
    // Still a picture of the whole drawing, not of an unshown widget's default size.
    const std::string png = kavreno::app::base64_decode(s.project()["pictures"][0]["png"].get<std::string>());
    const QImage img = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
    EXPECT_GT(img.width(), 1000);
}

TEST(TahanJendela, NewOpenAndExamplesStartWithAPlainStatus) {
    KotakTercatat kotak;
    QTemporaryDir tmp;
    uji::PenanyaUji penanya(std::string(KAVRENO_CONTOH "/slope.kvrno"), tmp.path().toStdString());
    const std::pair<const char*, std::function<void(MainWindow&)>> kasus[] = {
        {"new", [](MainWindow& w) { intip(w).new_project(); }},
        {"open", [](MainWindow& w) { intip(w).open_file(); }},
        {"example", [](MainWindow& w) { intip(w).load_example("water"); }},
    };
    for (const auto& [nama, buka] : kasus) {
        for (bool simpan : {true, false}) {
            const Json p = proj::example_project("slope");
            MainWindow w(&p);
            if (simpan) {
                ASSERT_TRUE(intip(w).save_file(true));
                ASSERT_EQ(status(w).rfind("Saved ", 0), 0u);
            } else {
                intip(w).run_analysis();
                ASSERT_EQ(status(w).rfind("Analysis finished \u00b7 FS = ", 0), 0u);
            }
            buka(w);
            EXPECT_EQ(status(w), "Ready") << nama;
        }
    }
    EXPECT_TRUE(kotak.kotak.empty());
}

// ---- every button of every step, on both examples and on a second stage

namespace {

// Presses each push button of each step dialog once, each press on a fresh dialog over the
// project as it was, then OK when the dialog is still open; a drawing started by a button
// gets two clicks and OK, and its dialog OK.
// After each press: no crash, no change without an undo step, and undo back to the press's
// start gives that project bit for bit.
void tekan_semua(const Json& awal) {
    KotakTercatat kotak;
    GaleriOk galeri;
    QTemporaryDir tmp;
    uji::PenanyaUji penanya(std::string(KAVRENO_CONTOH "/water.kvrno"), tmp.path().toStdString());
    uji::PenutupModal penutup;
    atur_editor_elemen([](WorkflowDialog&, const std::string&, Json rec, bool, std::optional<int>) {
        return std::optional<Json>(std::move(rec));
    });
    MainWindow w(&awal);
    SkripLangkah s(w);
    std::size_t ditekan = 0, berubah = 0, digambar = 0;
    for (const auto& st : STEPS) {
        const std::string key(st.key);
        if (key == "results") intip(w).run_analysis();  // so that the page has its result panel
        std::size_t n = 0;
        s.aksi.push_back([&](WorkflowDialog& d) { n = uji::tombol_dialog(d).size(); });
        intip(w).open_step(key);
        proses();
        ASSERT_GT(n, 0u) << key;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string sebelum = teks_pasti(w.proyek_terbuka());
            const std::size_t undo = intip(w).undo_stack.size();
            QString nama;
            s.aksi.clear();
            s.dibuka.clear();
            s.aksi.push_back([&, i](WorkflowDialog& d) {
                const auto b = uji::tombol_dialog(d);
                if (i >= b.size()) return;
                nama = b[i]->objectName().isEmpty() ? b[i]->text().trimmed() : b[i]->objectName();
                if (!b[i]->isEnabled()) return;
                b[i]->click();
                // A button that only edited the draft (a row added, a value filled in):
                // then OK, so that its edit reaches the project.
                if (!d._done && d.result() == QDialog::Rejected && nama != QStringLiteral("Cancel")) d.accept();
            });
            intip(w).open_step(key);
            if (intip(w)._tunda_gambar) {
                ++digambar;
                intip(w)._klik_gambar(8.0, 6.0);
                if (intip(w)._tunda_gambar) intip(w)._klik_gambar(22.0, 5.0);
                if (intip(w)._tunda_gambar) intip(w)._selesai_gambar(true);
                s.aksi.push_back([](WorkflowDialog& d) { d.accept(); });
            }
            proses();
            intip(w)._henti_animasi(false);
            const std::string label = key + " \u25b8 " + nama.toStdString();
            ASSERT_FALSE(intip(w)._tunda_gambar) << label;
            ASSERT_GE(intip(w).undo_stack.size(), undo) << label << ": an undo step was lost";
            if (intip(w).undo_stack.size() == undo) {
                EXPECT_EQ(teks_pasti(w.proyek_terbuka()), sebelum) << label << ": changed without an undo step";
            } else {
                ++berubah;
            }
            if (std::getenv("KAVRENO_UJI_CERITA"))
                std::printf("%s: %zu undo step(s), dialogs %zu\n", label.c_str(), intip(w).undo_stack.size() - undo,
                            s.dibuka.size());
            while (intip(w).undo_stack.size() > undo) intip(w).undo();
            ASSERT_EQ(teks_pasti(w.proyek_terbuka()), sebelum) << label << ": undo does not restore the start";
            ++ditekan;
        }
    }
    atur_editor_elemen({});
    EXPECT_EQ(teks_pasti(w.proyek_terbuka()), teks_pasti(awal));
    // Enough of the presses did something: applied a change, or started a drawing.
    EXPECT_GT(ditekan, 100u);
    EXPECT_GT(berubah, 40u);
    EXPECT_GT(digambar, 5u);
    for (const auto& [judul, teks] : kotak.kotak) EXPECT_FALSE(teks.isEmpty()) << judul.toStdString();
}

}  // namespace

TEST(TahanJendelaSemuaTombol, SlopeExample) { tekan_semua(proj::example_project("slope")); }
TEST(TahanJendelaSemuaTombol, WaterExample) { tekan_semua(proj::example_project("water")); }
TEST(TahanJendelaSemuaTombol, SecondStage) { tekan_semua(dua_tahap()); }

// A step only looked at changes nothing: on every bundled example, opened as a saved file,
// each step dialog left by OK or by Cancel without an edit leaves the project as it was,
// unmarked and without an undo step, so that closing asks no question.
TEST(TahanJendela, AStepOnlyLookedAtLeavesTheSavedProjectUnmarked) {
    int dilihat = 0;
    for (const auto& e : std::filesystem::directory_iterator(KAVRENO_CONTOH)) {
        if (e.path().extension() != ".kvrno") continue;
        SCOPED_TRACE(e.path().filename().string());
        MainWindow w;
        w.open_project(e.path().string());
        if (intip(w).modified()) continue;  // a file that opening rebuilt is marked from the start
        const Json awal = w.proyek_terbuka();
        ++dilihat;
        for (const auto& [key, _] : PEMBANGUN())
            for (const bool ok : {true, false}) {
                SCOPED_TRACE(std::string(key) + (ok ? " OK" : " Cancel"));
                SkripLangkah s(w);
                s.aksi.push_back([ok](WorkflowDialog& d) {
                    d.show();
                    proses();
                    if (ok) d.accept();
                    else d.reject();
                });
                intip(w).open_step(std::string(key));
                proses();
                EXPECT_FALSE(intip(w).modified());
                EXPECT_FALSE(w.windowTitle().contains("*"));
                EXPECT_TRUE(intip(w).undo_stack.empty());
                EXPECT_EQ(w.proyek_terbuka(), awal);
            }
    }
    EXPECT_GE(dilihat, 2);
}
