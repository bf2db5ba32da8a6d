// The stage strip of a project with many stages: a change replaces only the tabs whose
// stages it changes, whatever the number of stages, and the strip shows every stage's tab.
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "project/core/berkas_proyek.hpp"
#include "ui/window/main_window.hpp"
#include "ui/uji_jendela.hpp"
#include "project/batas_uji.hpp"

#include <QApplication>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kavreno::ui;
using kavreno::project::Json;
namespace proj = kavreno::project;

namespace {

// The slope example with n copies of its stage, named by `nama` (none: unnamed), `aktif` active.
Json tahap_banyak(std::size_t n, const std::function<std::string(std::size_t)>& nama, std::size_t aktif = 0) {
    Json p = proj::example_project("slope");
    proj::pastikan_tahap(p);
    const Json satu = p["stages"][0];
    p["stages"] = Json::array();
    for (std::size_t k = 0; k < n; ++k) {
        Json s = satu;
        s.erase("name");
        if (nama) s["name"] = nama(k);
        p["stages"].push_back(std::move(s));
    }
    proj::pindah_tahap(p, static_cast<int>(aktif));
    return p;
}

// What the strip shows for a project: each stage's name, else "Stage " and its number; "+".
QStringList harapan(const Json& p) {
    QStringList t;
    std::size_t k = 0;
    for (const Json& s : p["stages"]) {
        const std::string n = s.value("name", std::string());
        t << QString::fromStdString(n.empty() ? "Stage " + std::to_string(++k) : (++k, n));
    }
    return t << QStringLiteral("+");
}

QStringList teks(QTabBar* b) {
    QStringList t;
    for (int k = 0; k < b->count(); ++k) t << b->tabText(k);
    return t;
}

// Every tab marked; afterwards, the number of tabs without a mark: those put in anew.
void tandai(QTabBar* b) {
    for (int k = 0; k < b->count(); ++k) b->setTabData(k, k + 1);
}
int baru(QTabBar* b) {
    int n = 0;
    for (int k = 0; k < b->count(); ++k) n += b->tabData(k).isValid() ? 0 : 1;
    return n;
}

// The strip as the project asks: its tabs, the active one current, every tab shown, only "+"
// with a tool tip.
void strip_benar(MainWindow& w) {
    QTabBar* b = intip(w).stage_bar;
    const Json& p = w.proyek_terbuka();
    EXPECT_EQ(teks(b), harapan(p));
    EXPECT_EQ(b->currentIndex(), p["stage"].get<int>());
    int tersembunyi = 0, tip = 0;
    for (int k = 0; k < b->count(); ++k) {
        tersembunyi += b->isTabVisible(k) ? 0 : 1;
        tip += b->tabToolTip(k).isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(tersembunyi, 0);
    EXPECT_EQ(tip, 1);
    EXPECT_EQ(b->tabToolTip(b->count() - 1), QStringLiteral("Add a stage (a copy of the current stage)"));
    EXPECT_FALSE(b->tabRect(b->currentIndex()).isEmpty());
}

Json perintah(MainWindow& w, const std::string& c) {
    return intip(w)._mcp_alat("kavreno_command", Json{{"command", c}}, 0);
}

}  // namespace

// Changes over the window's bridge and presses of the strip, with 20 and with 2,000 stages:
// the same tabs are replaced (none, or the one added), however many stages there are.
TEST(StageStripMany, AChangeReplacesOnlyTheTabsItChanges) {
    struct Langkah {
        const char* nama;
        std::function<void(MainWindow&, int)> buat;
        int baru;
    };
    const std::vector<Langkah> langkah{
        {"project name", [](MainWindow& w, int) { EXPECT_EQ(perintah(w, "set info.name Dam")["ok"], true); }, 0},
        {"press a stage", [](MainWindow& w, int n) { intip(w)._stage_klik(n / 2); }, 0},
        {"press it again", [](MainWindow& w, int n) { intip(w)._stage_klik(n / 2); }, 0},
        {"rename the stage", [](MainWindow& w, int) { EXPECT_EQ(perintah(w, "stage name Cut")["ok"], true); }, 0},
        {"press +", [](MainWindow& w, int n) { intip(w)._stage_klik(n); }, 1},
        {"delete a stage", [](MainWindow& w, int) { EXPECT_EQ(perintah(w, "stage delete 2")["ok"], true); }, 0},
        {"undo", [](MainWindow& w, int) { intip(w).undo(); }, 1},
        {"switch by command", [](MainWindow& w, int) { EXPECT_EQ(perintah(w, "stage 1")["ok"], true); }, 0},
    };
    for (const int n : {20, 2000}) {
        const Json p = tahap_banyak(static_cast<std::size_t>(n), [](std::size_t k) { return "S" + std::to_string(k + 1); });
        MainWindow w(&p);
        w.show();
        QApplication::processEvents();
        strip_benar(w);
        for (const Langkah& l : langkah) {
            SCOPED_TRACE(std::to_string(n) + " stages: " + l.nama);
            tandai(intip(w).stage_bar);
            l.buat(w, n);
            QApplication::processEvents();
            EXPECT_EQ(baru(intip(w).stage_bar), l.baru);
            strip_benar(w);
        }
    }
}

// Opening a project over another: the tabs the two strips share stay, the rest are put in
// or renamed, and the strip is the new project's.
TEST(StageStripMany, AnOpenedProjectKeepsTheTabsItShares) {
    const auto bernomor = [](std::size_t k) { return "Stage " + std::to_string(k + 1); };
    struct Kasus {
        const char* nama;
        Json dari, ke;
        int baru;
    };
    Json tanpa = proj::example_project("slope");
    tanpa.erase("stages");
    tanpa.erase("stage");
    const std::vector<Kasus> kasus{
        {"3 to 2,000", tahap_banyak(3, nullptr), tahap_banyak(2000, nullptr, 1500), 1997},
        {"2,000 to 5 named", tahap_banyak(2000, bernomor, 1999),
         tahap_banyak(5, [](std::size_t k) { return std::string(1, char('A' + k)); }, 2), 0},
        {"middle renamed", tahap_banyak(40, nullptr, 3),
         tahap_banyak(40, [](std::size_t k) { return k >= 10 && k < 30 ? "Cut " + std::to_string(k) : "Stage " + std::to_string(k + 1); }, 15),
         0},
        {"2,000 to none", tahap_banyak(2000, nullptr, 7), tanpa, 0},
    };
    QTemporaryDir dir;
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.nama);
        MainWindow w(&k.dari);
        w.show();
        QApplication::processEvents();
        tandai(intip(w).stage_bar);
        const std::string berkas = dir.filePath(QStringLiteral("ke.kvrno")).toStdString();
        proj::save_project(k.ke, berkas);
        w.open_project(berkas);
        QApplication::processEvents();
        EXPECT_EQ(baru(intip(w).stage_bar), k.baru);
        if (w.proyek_terbuka().contains("stages")) {
            strip_benar(w);
        } else {
            EXPECT_EQ(teks(intip(w).stage_bar), (QStringList{"Stage 1", "+"}));
            EXPECT_EQ(intip(w).stage_bar->currentIndex(), 0);
            EXPECT_TRUE(intip(w).stage_bar->isTabVisible(0));
        }
    }
}

// On a project of exactly the bytes Kavreno opens, a new stage would pass them: the press is
// refused with its sentence left in the status line, and nothing of it stays in the journal
// that the next change's history entry replays.
TEST(StageStrip, APressTheWindowRefusesLeavesItsSentenceAndNoJournalLine) {
    const Json p = proj::load_project("limit.kvrno", kavreno::test::teks_di_batas());
    MainWindow w(&p);
    const Json sebelum = w.proyek_terbuka();
    intip(w)._stage_klik(intip(w).stage_bar->count() - 1);
    QApplication::processEvents();
    const std::string status = intip(w).status_message->text().toStdString();
    EXPECT_TRUE(status.starts_with("The project would make a file of ") && status.ends_with(". The change was not made."))
        << status;
    EXPECT_TRUE(intip(w)._jurnal.empty());
    EXPECT_TRUE(w.proyek_terbuka() == sebelum);
    EXPECT_TRUE(intip(w).undo_stack.empty());
    strip_benar(w);
}
