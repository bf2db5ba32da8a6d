// The window's document: apply, undo and redo, the journal of window edits in the shared
// history, project files with the unsaved-changes question, the recent files, the
// geometry exchange with the background drawing, the height multiplier and the refusal
// of changes while the window is busy.
#include "geoio/geo_io.hpp"
#include "app/setara.hpp"
#include "kotak_uji.hpp"
#include "project/dokumen/berkas_proyek.hpp"
#include "project/dokumen/kotak.hpp"
#include "project/pengguna/pengaturan.hpp"
#include "project/dokumen/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/cmdline/command_window.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/window/main_window.hpp"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace kavreno::ui;
using kavreno::project::Dok;
namespace riwayat = kavreno::project::riwayat;

namespace {

std::string status(MainWindow& w) { return w.status_message->text().toStdString(); }

// The project with its first soil's cohesion set to c (a change that keeps the extent).
Dok dengan_c(const Dok& p, double c) {
    Dok d = p;
    d["materials"][0]["c"] = c;
    return d;
}

// The per-user folders of one test, so that tests running side by side never share
// their recent files; the history is read for this process only.
struct RumahUji {
    QTemporaryDir dir;
    QByteArray lama;
    RumahUji() {
        lama = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    }
    ~RumahUji() { qputenv("XDG_DATA_HOME", lama); }
    std::string jalur(const char* nama) const { return (dir.path() + "/" + nama).toStdString(); }
};

// The history entries of this process written after it was made; recording switched on.
struct Riwayat {
    std::uint64_t mulai;
    bool aktif_lama;
    Riwayat() : mulai(0), aktif_lama(riwayat::AKTIF.load()) {
        // Never the user's own history, also when the program is run by hand.
        if (qEnvironmentVariableIsEmpty(riwayat::VAR_UJI)) qputenv(riwayat::VAR_UJI, "1");
        mulai = riwayat::baca(0).akhir;
        riwayat::AKTIF = true;
    }
    ~Riwayat() { riwayat::AKTIF = aktif_lama; }
    std::vector<Dok> entri() const {
        std::vector<Dok> v;
        for (Dok& e : riwayat::baca(0, mulai).entri)
            if (e.value("pid", Dok()).is_number_integer() && e["pid"].get<long long>() == ::getpid() &&
                e.value("src", "") == "gui")
                v.push_back(std::move(e));
        return v;
    }
    std::vector<std::string> baris() const {
        std::vector<std::string> v;
        for (const Dok& e : entri()) v.push_back(e["cmd"].get<std::string>());
        return v;
    }
};

void tulis(const std::string& path, const std::string& isi) {
    std::ofstream f(path, std::ios::binary);
    f << isi;
}

std::string dxf_garis(const std::vector<std::array<double, 4>>& garis) {
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (const auto& g : garis)
        s += "0\nLINE\n8\n0\n10\n" + std::to_string(g[0]) + "\n20\n" + std::to_string(g[1]) + "\n11\n" +
             std::to_string(g[2]) + "\n21\n" + std::to_string(g[3]) + "\n";
    return s + "0\nENDSEC\n0\nEOF\n";
}

// Scripted answers: the files the dialogs return and the questions asked.
struct Jawaban {
    QString buka, simpan;
    QMessageBox::StandardButton tanya = QMessageBox::Cancel;
    std::vector<QString> ditanya, info, usul_simpan;
    std::unique_ptr<GantiPenanya> ganti;
    Jawaban() {
        Penanya p;
        p.pilih_berkas_buka = [this](QWidget*, const QString&, const QString&, const QString&) { return buka; };
        p.pilih_berkas_simpan = [this](QWidget*, const QString&, const QString& usul, const QString&) {
            usul_simpan.push_back(usul);
            return simpan;
        };
        p.tanya = [this](QWidget*, const QString&, const QString& t, QMessageBox::StandardButtons,
                         QMessageBox::StandardButton) {
            ditanya.push_back(t);
            return tanya;
        };
        p.info = [this](QWidget*, const QString&, const QString& t) { info.push_back(t); };
        ganti = std::make_unique<GantiPenanya>(std::move(p));
    }
};

}  // namespace

TEST(Dokumen, FiftyStepsOfUndoAndRedoEmptiedByANewChange) {
    MainWindow w;
    const Dok awal = w.project;
    for (int i = 1; i <= 51; ++i) w.apply_project(dengan_c(awal, i));
    EXPECT_EQ(w.undo_stack.size(), 50u);
    for (int i = 0; i < 50; ++i) w.undo();
    EXPECT_TRUE(kavreno::app::sama_nilai(w.project, dengan_c(awal, 1)));
    EXPECT_FALSE(w.act_undo->isEnabled());
    w.undo();  // nothing left
    EXPECT_TRUE(kavreno::app::sama_nilai(w.project, dengan_c(awal, 1)));
    EXPECT_EQ(w.redo_stack.size(), 50u);
    for (int i = 0; i < 3; ++i) w.redo();
    EXPECT_TRUE(kavreno::app::sama_nilai(w.project, dengan_c(awal, 4)));
    w.apply_project(dengan_c(awal, 99));
    EXPECT_TRUE(w.redo_stack.empty());
    EXPECT_FALSE(w.act_redo->isEnabled());
    // The caller's record stays its own.
    Dok d = dengan_c(awal, 7);
    w.apply_project(d);
    d["materials"][0]["c"] = 8.0;
    EXPECT_EQ(w.project["materials"][0]["c"], 7.0);
    // An entry of the full stack handed back itself survives the trimming of that stack.
    while (w.undo_stack.size() < MainWindow::UNDO_WINDOW) w.apply_project(dengan_c(awal, 200.0 + w.undo_stack.size()));
    const Dok aeltester = *w.undo_stack.front();
    w.apply_project(*w.undo_stack.front());
    EXPECT_EQ(w.project, aeltester);
    EXPECT_EQ(w.undo_stack.size(), MainWindow::UNDO_WINDOW);
}

TEST(Dokumen, EqualProjectAppliesNothingAndStatusFollowsTheSavedState) {
    MainWindow w;
    w.result = Dok{{"F", 1.5}};
    Dok sama = w.project;
    sama["materials"][0]["c"] = 0;  // 0 equals 0.0
    w.apply_project(sama);
    EXPECT_TRUE(w.undo_stack.empty());
    EXPECT_TRUE(w.result.has_value());
    EXPECT_EQ(status(w), "Ready");
    w.apply_project(dengan_c(w.project, 5));
    EXPECT_EQ(status(w), "Input updated");
    EXPECT_FALSE(w.result.has_value());
    w.undo();
    w.apply_project(w.saved_state);  // equal to the open project: nothing changes, still the saved content
    EXPECT_EQ(status(w), "Ready");
    EXPECT_EQ(w.redo_stack.size(), 1u);
    // An equal apply while something is different from the saved file says so.
    w.redo();
    w.apply_project(Dok(w.project));
    EXPECT_EQ(status(w), "Input updated");
}

TEST(Dokumen, OnlyAChangedExtentFitsTheDrawing) {
    MainWindow w;
    w.show();
    QApplication::processEvents();
    struct Kasus {
        const char* nama;
        std::function<void(Dok&)> ubah;
        bool pas;
    };
    const std::vector<Kasus> kasus{
        {"soil", [](Dok& d) { d["materials"][0]["c"] = 3.0; }, false},
        {"bottom", [](Dok& d) { d["geometry"]["bottom"] = -12.0; }, false},
        {"x_min", [](Dok& d) { d["geometry"]["x_min"] = -5.0; }, true},
        {"base", [](Dok& d) { d["geometry"]["base"]["layers"] = Dok::array({4.0, 6.0}); }, true},
        {"base added", [](Dok& d) { d["geometry"].erase("base"); }, true},
    };
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.nama);
        Dok d = w.project;
        k.ubah(d);
        w.view->scale(3.0, 3.0);
        QApplication::processEvents();
        const double m11 = w.view->transform().m11();
        w.apply_project(d);
        QApplication::processEvents();
        EXPECT_EQ(w.view->transform().m11() != m11, k.pas);
    }
    // A base given where there was none is an extent change too.
    Dok d = w.project;
    d["geometry"]["base"] = Dok{{"top", 0.0}, {"layers", Dok::array({10.0})}};
    w.view->scale(3.0, 3.0);
    QApplication::processEvents();
    const double m11 = w.view->transform().m11();
    w.apply_project(d);
    QApplication::processEvents();
    EXPECT_NE(w.view->transform().m11(), m11);
}

TEST(Dokumen, CatatUndoKeepsTheResultAndStoresTheGivenSnapshot) {
    MainWindow w;
    w.result = Dok{{"F", 1.5}};
    w.apply_project(dengan_c(w.project, 2));  // leaves a redo to be emptied below
    w.undo();
    ASSERT_EQ(w.redo_stack.size(), 1u);
    w.result = Dok{{"F", 1.5}};
    Dok sebelum = w.project;
    sebelum["title"] = "the record handed over";
    w.project["drawing"] = Dok{{"grid", true}};
    w.catat_undo(sebelum);
    EXPECT_TRUE(w.result.has_value());
    EXPECT_TRUE(w.redo_stack.empty());
    ASSERT_EQ(w.undo_stack.size(), 1u);
    EXPECT_EQ(*w.undo_stack.back(), sebelum);
    w.undo();
    EXPECT_EQ(w.project, sebelum);
    EXPECT_FALSE(w.result.has_value());
    // Without argument, before the change: the stack holds the state before.
    const Dok vorher = w.project;
    w.catat_undo();
    w.project["guides"] = Dok::array({Dok::array({Dok::array({0.0, 0.0}), Dok::array({1.0, 1.0})})});
    EXPECT_EQ(*w.undo_stack.back(), vorher);
}

TEST(Dokumen, JournalGoesFirstWithTheSourceGui) {
    MainWindow w;
    Riwayat r;
    w.jurnal("layer add");
    Dok d = w.project;
    kavreno::project::tambah_lapisan(d);
    d["materials"][0]["c"] = 12.0;
    w.apply_project(d);
    w.undo();
    const auto b = r.baris();
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[0], "layer add");
    EXPECT_EQ(b[1], "edit materials 1 c=12.0");
    EXPECT_EQ(b.back(), "undo");
    EXPECT_TRUE(w._jurnal.empty());
    for (const Dok& e : r.entri()) EXPECT_EQ(e["out"], "") << e.dump();
    // A dialog applied without net change leaves its journal to the next change.
    w.jurnal("layer add");
    w.jurnal("layer remove 2");
    w.apply_project(Dok(w.project));
    EXPECT_EQ(r.baris().size(), b.size());
    EXPECT_EQ(w._jurnal.size(), 2u);
    w.catat_undo();
    w.project["guides"] = Dok::array({Dok::array({Dok::array({0.0, 0.0}), Dok::array({1.0, 1.0})})});
    QApplication::processEvents();
    const auto c = r.baris();
    ASSERT_GE(c.size(), b.size() + 2);
    EXPECT_EQ(c[b.size()], "layer add");
    EXPECT_EQ(c[b.size() + 1], "layer remove 2");
}

TEST(Dokumen, FailingComparisonWritesTheJournalAndTheNote) {
    MainWindow w;
    Riwayat r;
    // Drawing settings that are not a record make the comparison fail.
    Dok d = w.project;
    d["drawing"] = 5;
    EXPECT_ANY_THROW(kavreno::app::perintah_setara(w.project, d));
    w.jurnal("layer add");
    w._riwayat_beda(w.project, d);
    const auto e = r.entri();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]["cmd"], "layer add");
    EXPECT_EQ(e[1]["cmd"], "# input changed in the window (not expressible as commands)");
    for (const Dok& x : e) {
        EXPECT_EQ(x["out"], "could not be replayed exactly");
        EXPECT_EQ(x["ok"], true);
    }
}

TEST(Dokumen, SilencedOrOffWritesNothingAndDropsTheJournal) {
    MainWindow w;
    Riwayat r;
    {
        PenjagaDiam diam(w._riwayat_diam);
        w.jurnal("layer add");
        w.apply_project(dengan_c(w.project, 4));
        w.undo();
        EXPECT_TRUE(w._jurnal.empty());
    }
    EXPECT_FALSE(w._riwayat_diam);
    riwayat::AKTIF = false;
    w.jurnal("layer add");
    w.apply_project(dengan_c(w.project, 5));
    EXPECT_TRUE(w._jurnal.empty());
    riwayat::AKTIF = true;
    EXPECT_TRUE(r.baris().empty());
    // catat_undo journals only once control returns to the event loop.
    const Dok vorher = w.project;
    w.jurnal("guides clear");
    w.project["guides"] = Dok::array({Dok::array({Dok::array({0.0, 0.0}), Dok::array({1.0, 1.0})})});
    w.catat_undo(vorher);
    EXPECT_TRUE(r.baris().empty());
    QApplication::processEvents();
    const auto b = r.baris();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], "guides clear");
}

TEST(Dokumen, UnsavedChangesAreAskedAboutEvenAfterAnExample) {
    RumahUji rumah;
    Jawaban j;
    MainWindow w;
    w.new_project();  // clean: nothing asked
    EXPECT_TRUE(j.ditanya.empty());
    w.load_example("slope");
    EXPECT_TRUE(w.modified());
    // Save on a never-saved project proposes Untitled.kvrno; cancelling keeps everything.
    j.tanya = QMessageBox::Save;
    const Dok vorher = w.project;
    EXPECT_FALSE(w.close());
    ASSERT_EQ(j.ditanya.size(), 1u);
    EXPECT_EQ(j.ditanya[0], QStringLiteral("Save changes to the current project?"));
    EXPECT_EQ(j.usul_simpan, std::vector<QString>{QStringLiteral("Untitled.kvrno")});
    w.new_project();
    EXPECT_EQ(w.project, vorher);
    j.tanya = QMessageBox::Cancel;
    w.open_file();
    EXPECT_EQ(w.project, vorher);
    EXPECT_EQ(j.ditanya.size(), 3u);
    // Discard lets it go.
    j.tanya = QMessageBox::Discard;
    w.new_project();
    EXPECT_FALSE(w.modified());
    EXPECT_FALSE(w.current_file.has_value());
}

TEST(Dokumen, SaveNamesTheFileAndRecordsTheCommands) {
    RumahUji rumah;
    Jawaban j;
    Riwayat r;
    MainWindow w;
    struct Kasus {
        const char* jawab;
        const char* tulis;
    };
    for (const Kasus& k : {Kasus{"dam", "dam.kvrno"}, Kasus{"dam.json", "dam.json.kvrno"},
                           Kasus{"DAM.KVRNO", "DAM.KVRNO"}}) {
        j.simpan = QString::fromStdString(rumah.jalur(k.jawab));
        ASSERT_TRUE(w.save_file(true));
        EXPECT_EQ(w.current_file, rumah.jalur(k.tulis));
        EXPECT_TRUE(std::filesystem::exists(rumah.jalur(k.tulis)));
        EXPECT_EQ(status(w), std::string("Saved ") + k.tulis);
    }
    EXPECT_EQ(j.usul_simpan[1], QString::fromStdString(rumah.jalur("dam.kvrno")));
    {
        // A failed Save As keeps the file and the saved state; the warning names the operation.
        KotakTercatat kotak;
        w.apply_project(dengan_c(w.project, 4));
        j.simpan = QString::fromStdString(rumah.jalur("missing/dam"));
        EXPECT_FALSE(w.save_file(true));
        ASSERT_EQ(kotak.kotak.size(), 1u);
        EXPECT_EQ(kotak.kotak[0].first, QStringLiteral("Save project"));
        EXPECT_EQ(w.current_file, rumah.jalur("DAM.KVRNO"));
        EXPECT_TRUE(w.modified());
        w.undo();
    }
    // Saving keeps undo: undoing makes it changed, redoing back makes it clean.
    w.apply_project(dengan_c(w.project, 3));
    j.simpan = QString::fromStdString(rumah.jalur("dam"));
    ASSERT_TRUE(w.save_file());
    EXPECT_FALSE(w.modified());
    w.undo();
    EXPECT_TRUE(w.modified());
    w.redo();
    EXPECT_FALSE(w.modified());
    w.new_project();
    const std::string dam = rumah.jalur("dam.kvrno");
    w.open_project(dam);
    EXPECT_EQ(w.current_file, dam);
    const auto b = r.baris();
    const std::string kata = *kavreno::app::_token(Dok(dam));
    EXPECT_EQ(kata, "\"" + dam + "\"");
    EXPECT_NE(std::find(b.begin(), b.end(), "save " + kata), b.end());
    EXPECT_NE(std::find(b.begin(), b.end(), "new blank"), b.end());
    EXPECT_EQ(b.back(), "open " + kata);
    // The last save went to the current file, which the recent list heads.
    EXPECT_EQ(kavreno::project::pengaturan::terakhir().front(), rumah.jalur("DAM.KVRNO"));
}

// A project whose file the window could not open again is not saved: the warning says
// why, and the previous file, the current file and the unsaved state stay.
TEST(Dokumen, AProjectTooLargeToOpenAgainIsNotSaved) {
    RumahUji rumah;
    Jawaban j;
    MainWindow w;
    j.simpan = QString::fromStdString(rumah.jalur("dam"));
    ASSERT_TRUE(w.save_file(true));
    const std::string dam = rumah.jalur("dam.kvrno");
    const auto isi = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string sebelum = isi(dam);
    Dok besar = w.project;
    besar["notes"] = std::string(kavreno::project::MAX_DATA_BYTES, 'x');
    w.apply_project(besar);
    KotakTercatat kotak;
    EXPECT_FALSE(w.save_file());
    ASSERT_EQ(kotak.kotak.size(), 1u);
    EXPECT_EQ(kotak.kotak[0].first, QStringLiteral("Save project"));
    EXPECT_TRUE(kotak.kotak[0].second.startsWith(
        QString::fromStdString(dam + " was not saved: the project would make a file of ")))
        << kotak.kotak[0].second.toStdString();
    EXPECT_EQ(isi(dam), sebelum);
    EXPECT_EQ(w.current_file, dam);
    EXPECT_TRUE(w.modified());
    for (const auto& e : std::filesystem::directory_iterator(rumah.dir.path().toStdString()))
        EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

TEST(Dokumen, AFailedOpenChangesNothing) {
    RumahUji rumah;
    Jawaban j;
    KotakTercatat kotak;
    MainWindow w;
    w.apply_project(dengan_c(w.project, 3));
    j.tanya = QMessageBox::Discard;
    Dok baru = kavreno::project::new_project();
    baru["version"] = 999;
    const std::string p = rumah.jalur("future.kvrno");
    tulis(p, baru.dump());
    j.buka = QString::fromStdString(p);
    const Dok vorher = w.project;
    w.open_file();
    ASSERT_EQ(kotak.kotak.size(), 1u);
    EXPECT_EQ(kotak.kotak[0].first, QStringLiteral("Open project"));
    EXPECT_EQ(kotak.kotak[0].second,
              QStringLiteral("future.kvrno was saved by a newer Kavreno; update the program to open it."));
    EXPECT_EQ(w.project, vorher);
    EXPECT_EQ(w.undo_stack.size(), 1u);
    EXPECT_FALSE(w.current_file.has_value());
    EXPECT_TRUE(kavreno::project::pengaturan::terakhir().empty());
}

TEST(Dokumen, ReopenMenuAndAVanishedFile) {
    RumahUji rumah;
    Jawaban j;
    KotakTercatat kotak;
    MainWindow w;
    w._isi_reopen();
    ASSERT_EQ(w.menu_reopen->actions().size(), 1);
    EXPECT_EQ(w.menu_reopen->actions()[0]->text(), QStringLiteral("No recent projects"));
    EXPECT_FALSE(w.menu_reopen->actions()[0]->isEnabled());
    const std::string dam = rumah.jalur("dam.kvrno");
    j.simpan = QString::fromStdString(dam);
    ASSERT_TRUE(w.save_file());
    w._isi_reopen();
    ASSERT_EQ(w.menu_reopen->actions().size(), 1);
    EXPECT_EQ(w.menu_reopen->actions()[0]->text(), QStringLiteral("1  dam.kvrno"));
    EXPECT_EQ(w.menu_reopen->actions()[0]->toolTip(), QString::fromStdString(dam));
    std::filesystem::remove(dam);
    w.menu_reopen->actions()[0]->trigger();
    ASSERT_EQ(kotak.kotak.size(), 1u);
    EXPECT_EQ(kotak.kotak[0].first, QStringLiteral("Reopen"));
    EXPECT_TRUE(kotak.kotak[0].second.startsWith(
        QStringLiteral("dam.kvrno could not be opened and was removed from the list.\n")))
        << kotak.kotak[0].second.toStdString();
    EXPECT_GT(kotak.kotak[0].second.size(), QStringLiteral("dam.kvrno could not be opened and was removed from the list.\n").size());
    EXPECT_TRUE(kavreno::project::pengaturan::terakhir().empty());
}

TEST(Dokumen, HeightMultiplierIsKeptAcrossOpen) {
    RumahUji rumah;
    PenjagaHM hm(HM);
    MainWindow w;
    w.set_height_multiplier(1.5);
    EXPECT_EQ(status(w), "Height multiplier 1.5\u00d7 (drawing only)");
    const std::string p = rumah.jalur("a.kvrno");
    kavreno::project::save_project(kavreno::project::example_project("slope"), p);
    w.open_project(p);
    EXPECT_EQ(HM, 1.5);
    EXPECT_EQ(w.view->hm, 1.5);
    EXPECT_TRUE(w.undo_stack.empty());
}

TEST(Dokumen, ImportInterfacesIsOneUndoStep) {
    RumahUji rumah;
    Jawaban j;
    KotakTercatat kotak;
    MainWindow w;
    w.result = Dok{{"F", 1.2}};
    const Dok vorher = w.project;
    const std::string p = rumah.jalur("section.dxf");
    tulis(p, dxf_garis({{0, 10, 40, 10}, {0, 5, 40, 5}, {0, 0, 40, 0}}));
    j.buka = QString::fromStdString(p);
    w.import_interfaces();
    EXPECT_TRUE(kotak.kotak.empty());
    EXPECT_EQ(status(w),
              "Imported: 3 soil layers and 0 interface polygons \u2014 check Soil Layers, Interfaces and Assign.");
    EXPECT_FALSE(w.result.has_value());
    EXPECT_EQ(w.undo_stack.size(), 1u);
    w.undo();
    EXPECT_EQ(w.project, vorher);
    j.buka = QString::fromStdString(rumah.jalur("section.txt"));
    w.import_interfaces();
    ASSERT_EQ(kotak.kotak.size(), 1u);
    EXPECT_EQ(kotak.kotak[0], std::make_pair(QStringLiteral("Import interfaces"),
                                             QString::fromUtf8(kavreno::app::PESAN_IMPOR_EKSTENSI.data())));
    EXPECT_EQ(w.project, vorher);
}

TEST(Dokumen, BackgroundDrawingImportClearAndExport) {
    RumahUji rumah;
    Jawaban j;
    KotakTercatat kotak;
    MainWindow w;
    w.result = Dok{{"F", 1.2}};
    const std::string a = rumah.jalur("a.dxf"), b = rumah.jalur("b.dxf"), kosong = rumah.jalur("kosong.dxf");
    tulis(a, dxf_garis({{0, 0, 5, 5}}));
    tulis(b, dxf_garis({{0, 0, 1, 1}, {10, 0, 10, 3}}));
    tulis(kosong, dxf_garis({}));
    j.buka = QString::fromStdString(kosong);
    w.import_guides();
    EXPECT_EQ(j.info, std::vector<QString>{QStringLiteral("The drawing has no lines or polylines.")});
    EXPECT_TRUE(w.undo_stack.empty());
    w.clear_guides();
    EXPECT_EQ(status(w), "No background drawing to clear.");
    EXPECT_TRUE(w.undo_stack.empty());
    j.buka = QString::fromStdString(a);
    w.import_guides();
    const Dok pertama = w.project["guides"];
    EXPECT_EQ(pertama, Dok::array({Dok::array({Dok::array({0.0, 0.0}), Dok::array({5.0, 5.0})})}));
    j.buka = QString::fromStdString(b);
    w.import_guides();
    EXPECT_EQ(status(w), "Background drawing: 2 lines (shown faint, used for snapping, not analysed).");
    EXPECT_TRUE(w.result.has_value());
    w.undo();
    EXPECT_EQ(w.project["guides"], pertama);
    w.undo();
    EXPECT_FALSE(w.project.contains("guides") && !w.project["guides"].empty());
    w.redo();
    w.result = Dok{{"F", 1.2}};
    w.clear_guides();
    EXPECT_EQ(status(w), "Background drawing cleared.");
    EXPECT_EQ(w.project["guides"], Dok::array());
    EXPECT_TRUE(w.result.has_value());
    // A binary drawing is refused with its sentence.
    tulis(a, std::string("AutoCAD Binary DXF\r\n\x1a\0", 22));
    j.buka = QString::fromStdString(a);
    w.import_guides();
    ASSERT_EQ(kotak.kotak.size(), 1u);
    EXPECT_EQ(kotak.kotak[0].second, QString::fromUtf8(kavreno::app::PESAN_DXF_BINER.data()));
    // Export to an unknown suffix warns and writes nothing.
    const std::string txt = rumah.jalur("interfaces.txt");
    j.simpan = QString::fromStdString(txt);
    w.export_interfaces();
    ASSERT_EQ(kotak.kotak.size(), 2u);
    EXPECT_EQ(kotak.kotak[1], std::make_pair(QStringLiteral("Export interfaces"),
                                             QString::fromUtf8(kavreno::app::PESAN_EKSPOR_EKSTENSI.data())));
    EXPECT_FALSE(std::filesystem::exists(txt));
    j.simpan = QString::fromStdString(rumah.jalur("interfaces.dxf"));
    w.export_interfaces();
    EXPECT_EQ(status(w), "Interfaces written to interfaces.dxf");
    EXPECT_TRUE(std::filesystem::exists(rumah.jalur("interfaces.dxf")));
}

TEST(Dokumen, BusyWindowRefusesChangesOfTheProject) {
    RumahUji rumah;
    Jawaban j;
    MainWindow w;
    w.apply_project(dengan_c(w.project, 3));
    const Dok vorher = w.project;
    j.tanya = QMessageBox::Discard;
    w._tunda_gambar = TundaGambar{"geometry", w.project, w.project, Dok(), {}};
    w.new_project();
    EXPECT_EQ(status(w), "A drawing input is pending on the canvas; finish it with OK or Cancel first.");
    w.undo();
    w.load_example("water");
    w.clear_guides();
    EXPECT_EQ(w.project, vorher);
    EXPECT_EQ(w.undo_stack.size(), 1u);
    EXPECT_TRUE(j.ditanya.empty());
    w._tunda_gambar.reset();
    w._sedang_hitung = true;
    w.undo();
    EXPECT_EQ(status(w), "An analysis is running; wait for it to finish or stop it first.");
    EXPECT_EQ(w.project, vorher);
    w._sedang_hitung = false;
    w.undo();
    EXPECT_TRUE(w.redo_stack.size() == 1u);
}

TEST(Dokumen, CommandLineShowsWindowEditsAtOnceAndIsRefusedWhileBusy) {
    Riwayat r;
    MainWindow w;
    w.show();
    w.tgl_cmd->setChecked(true);
    auto* cw = static_cast<cmdline::CommandWindow*>(w.cmd_window);
    ASSERT_NE(cw, nullptr);
    w.apply_project(dengan_c(w.project, 3));
    w.act_undo->trigger();
    const QString log = cw->panel->log->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("undo"))) << log.toStdString();
    const Dok vorher = w.project;
    w._sedang_hitung = true;
    for (const char* c : {"set analysis.circle.R 23.5", "redo", "new blank"}) {
        SCOPED_TRACE(c);
        cw->panel->input->setText(QString::fromUtf8(c));
        cw->panel->enter();
        EXPECT_TRUE(cw->panel->log->toPlainText().endsWith(
            QStringLiteral("An analysis is running; wait for it to finish or stop it first.")));
        EXPECT_EQ(w.project, vorher);
    }
    EXPECT_EQ(w.redo_stack.size(), 1u);
    w._sedang_hitung = false;
    cw->panel->input->setText(QStringLiteral("set analysis.circle.R 23.5"));
    cw->panel->enter();
    EXPECT_EQ(w.project["analysis"]["circle"]["R"], 23.5);
}
