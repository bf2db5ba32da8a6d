// The Reinforcement page: its tabs and buttons, new rows, the pending editor, rows of
// copies and the pile exchange with Pondrix.
#include "tuan_uji.hpp"

#include "engine/model.hpp"
#include "project/halaman/baris_perkuatan.hpp"
#include "project/core/geometri.hpp"
#include "project/core/proyek.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/steps/halaman_perkuatan.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Feet in one metre, 1 / 0.3048, for checking lengths converted to US units.
constexpr double FT = 3.280839895013123;

// Several passes, because a handled event can post the next one, as when a page opens its editor
// after being shown.
void tunggu(int n = 3) {
    for (int i = 0; i < n; ++i) QApplication::processEvents();
}

// Takes the place of the element editor while it lives: it records the list key, the record and
// the row number, and returns jawab at once, where nullopt means cancelled. The installed function
// captures this, so the destructor has to take it out. The tests declare it before the host and
// dialog, so it outlives them.
struct EditorUji {
    std::vector<std::tuple<std::string, Json, std::optional<int>>> dipanggil;
    std::optional<Json> jawab;
    EditorUji() {
        atur_editor_elemen([this](WorkflowDialog&, const std::string& kind, Json rec, bool, std::optional<int> nomor) {
            dipanggil.emplace_back(kind, rec, nomor);
            return jawab;
        });
    }
    ~EditorUji() { atur_editor_elemen({}); }
};

// The same arrangement for the question about a row of copies: awal keeps the values offered at
// each call, jawab is the reply, empty for a cancelled question.
struct SalinanUji {
    std::vector<Json> awal;
    std::optional<Json> jawab;
    SalinanUji() {
        atur_tanya_salinan([this](WorkflowDialog&, Json a) -> std::optional<Json> {
            awal.push_back(a);
            return jawab;
        });
    }
    ~SalinanUji() { atur_tanya_salinan({}); }
};

// Stands in for fetching a shear table and counts the requests, so a test can show that none was
// made. An empty jawab means that no table was obtained.
struct TabelUji {
    int dipanggil = 0;
    std::optional<kavreno::project::TabelGeser> jawab;
    TabelUji() {
        atur_ambil_tabel([this](QWidget*) {
            ++dipanggil;
            return jawab;
        });
    }
    ~TabelUji() { atur_ambil_tabel({}); }
};

// Only the units option is changed; the numbers of the example stay as they are.
Json proyek(const char* units = "SI") {
    Json p = kavreno::project::example_project("slope");
    p["options"]["units"] = units;
    return p;
}

// The element list of a list key.
DaftarElemen* daftar(WorkflowDialog& d, const std::string& kind) {
    // The list has no meta-object of its own, so it is told from other widgets by its C++ type.
    for (QWidget* w : d.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<DaftarElemen*>(w); t && t->kind == kind) return t;
    // Null when no list has the key. tombol checks for this before walking the bar.
    return nullptr;
}

// The widgets of a list's button bar from left to right (texts, trimmed).
std::vector<std::string> teks_bar(DaftarElemen* t) {
    std::vector<std::string> out;
    // Stretches and spacers have no widget; the cast of a null pointer gives null, so they drop
    // out and only buttons are listed.
    for (int i = 0; i < t->bar->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(t->bar->itemAt(i)->widget()))
            out.push_back(b->text().trimmed().toStdString());
    return out;
}

// The search stays within the bar of one list, because captions such as "Edit…" occur on each of
// the four tabs. Blanks around the caption are ignored.
QPushButton* tombol(WorkflowDialog& d, const QString& teks, const std::string& kind = "piles") {
    DaftarElemen* t = daftar(d, kind);
    for (int i = 0; t && i < t->bar->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(t->bar->itemAt(i)->widget()); b && b->text().trimmed() == teks)
            return b;
    return nullptr;
}

// Of the four lists only anchors and nails have this button; for the others the result is null.
QPushButton* salin(WorkflowDialog& d, const std::string& kind = "anchors") {
    return tombol(d, "Add row of copies…", kind);
}

}  // namespace

TEST(HalamanPerkuatan, FourTabsWithTheirButtonsAndExplanations) {
    TuanUji h(proyek());
    auto d = h.buka("reinforcement");
    auto* tabs = d->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 4);
    const char* judul[] = {"Anchors", "Nails", "Geotextiles", "Stabilizing piles"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs->tabText(i).toStdString(), judul[i]);
    EXPECT_EQ(tabs->currentIndex(), 0);

    using V = std::vector<std::string>;
    // The order counts as well as the wording. Geotextiles have no row of copies, and piles have
    // the two exchange buttons in its place.
    EXPECT_EQ(teks_bar(daftar(*d, "anchors")), (V{"Draw anchor", "Add…", "Edit…", "Delete", "Add row of copies…"}));
    EXPECT_EQ(teks_bar(daftar(*d, "nails")), (V{"Draw nail", "Add…", "Edit…", "Delete", "Add row of copies…"}));
    EXPECT_EQ(teks_bar(daftar(*d, "geotextiles")), (V{"Draw geotextile", "Add…", "Edit…", "Delete"}));
    EXPECT_EQ(teks_bar(daftar(*d, "piles")), (V{"Draw pile", "Add…", "Edit…", "Delete", "Copy data for Pondrix",
                                                "Import shear demand from Pondrix…"}));
    EXPECT_EQ(tombol(*d, "Draw nail", "nails")->toolTip().toStdString(), "Click the head, then the end of the nail.");
    EXPECT_EQ(salin(*d)->toolTip().toStdString(),
              "Copies the selected row several times, shifted by dx and dy (or with the head on the ground surface).");

    // Under every table its explanation, as a caption of one fixed height.
    QWidget* hal = tabs->widget(3);
    QLabel* ket = nullptr;
    for (QLabel* l : hal->findChildren<QLabel*>())
        if (l->text().startsWith("Shear resistance T of one pile")) ket = l;
    ASSERT_TRUE(ket);
    // Equal minimum and maximum heights mean a fixed height, whatever the length of the text.
    EXPECT_EQ(ket->minimumHeight(), ket->maximumHeight());
    EXPECT_EQ(hal->layout()->contentsMargins(), QMargins(6, 6, 6, 6));
    // The lists are the draft's own.
    EXPECT_EQ(&daftar(*d, "piles")->rows(), &d->draft["reinforcement"]["piles"]);
}

// A new US element starts in feet, kips and ksf, and each new row is its own copy.
TEST(HalamanPerkuatan, NewRowsAreFreshDisplayUnitCopies) {
    EditorUji e;
    TuanUji h(proyek("US"));
    auto d = h.buka("reinforcement");
    // A cancelled editor is enough here, since only the record handed to it is looked at.
    e.jawab = std::nullopt;
    daftar(*d, "nails")->add();
    ASSERT_EQ(e.dipanggil.size(), 1u);
    // Refers into the recorder's vector and is valid until the next call adds an entry, so it is
    // read before the anchors are added.
    const Json& nail = std::get<1>(e.dipanggil[0]);
    EXPECT_EQ(nail, kavreno::project::baris_baru("nails", "US"));
    // A spacing of 1 m in feet, and below it a bond of 100 kPa in ksf.
    EXPECT_EQ(nail["spacing"].get<double>(), FT);
    EXPECT_EQ(nail["bond"].get<double>(), 100.0 * 0.02088543423315013);

    DaftarElemen* a = daftar(*d, "anchors");
    // The editor returns the untouched new row, and both additions receive this same answer.
    e.jawab = a->baru();
    a->add();
    a->add();
    Json& rows = d->draft["reinforcement"]["anchors"];
    ASSERT_EQ(rows.size(), 2u);
    // Changing one row must reach neither the other row nor the template that later rows start
    // from; both stay at 15.
    rows[0]["angle"] = 40.0;
    EXPECT_EQ(rows[1]["angle"].get<double>(), 15.0);
    EXPECT_EQ(a->baru()["angle"].get<double>(), 15.0);
}

TEST(HalamanPerkuatan, DrawButtonHandsTheNewRowToTheCanvas) {
    TuanUji h(proyek());
    auto d = h.buka("reinforcement");
    // The piles are at index 3, the index the host is expected to remember further down.
    d->findChild<QTabWidget*>()->setCurrentIndex(3);
    tombol(*d, "Draw pile")->click();
    ASSERT_TRUE(h.tunda.has_value());
    EXPECT_EQ(d->result(), GAMBAR);
    // The target names the list that the drawn element is to join; the row itself travels under
    // _baru with the defaults of a new pile.
    EXPECT_EQ(h.tunda->tujuan, "baru:piles");
    EXPECT_EQ(h.tunda->draft["_baru"], kavreno::project::baris_baru("piles", "SI"));
    ASSERT_TRUE(h.tab.has_value());
    EXPECT_EQ(h.tab->second, std::vector<int>{3});
}

TEST(HalamanPerkuatan, PendingRequestOpensItsEditorOnceShown) {
    EditorUji e;
    Json p = proyek();
    // The nails get x = 10, 11 and 12, so x tells which record the editor was given.
    for (int i = 0; i < 3; ++i)
        p["reinforcement"]["nails"].push_back(Json{{"x", 10.0 + i}, {"y", 2.0}, {"length", 6.0}, {"angle", 15.0}});
    TuanUji h(p);
    // The request counts rows from 0, the editor's number from 1: index 2 opens nail 3 with x =
    // 12.
    h.edit = std::make_pair(std::string("nails"), 2);
    auto d = h.buka("reinforcement");
    EXPECT_EQ(d->findChild<QTabWidget*>()->currentIndex(), 1);
    // The request is taken while the page is built, so opening the page again does not repeat it.
    EXPECT_FALSE(h.edit.has_value());
    EXPECT_TRUE(e.dipanggil.empty());  // not during the build
    // The editor is started from the event loop, after buka has returned.
    tunggu();
    ASSERT_EQ(e.dipanggil.size(), 1u);
    EXPECT_EQ(std::get<0>(e.dipanggil[0]), "nails");
    EXPECT_EQ(std::get<2>(e.dipanggil[0]), 3);
    EXPECT_EQ(std::get<1>(e.dipanggil[0])["x"].get<double>(), 12.0);
    EXPECT_EQ(daftar(*d, "nails")->t->currentRow(), 2);

    // Beyond the list: consumed, nothing opens.
    h.edit = std::make_pair(std::string("nails"), 7);
    auto d2 = h.buka("reinforcement");
    tunggu();
    EXPECT_EQ(e.dipanggil.size(), 1u);
    EXPECT_FALSE(h.edit.has_value());

    // A request of the Loads page stays pending; a dialog closed before its loop runs opens nothing.
    h.edit = std::make_pair(std::string("surcharges"), 0);
    h.buka("reinforcement");
    ASSERT_TRUE(h.edit.has_value());
    EXPECT_EQ(h.edit->first, "surcharges");
    h.edit = std::make_pair(std::string("anchors"), 0);
    // With entries in the anchor list the index 0 is valid, so an editor that stays shut is due to
    // the closed dialog and not to the range check.
    h.proyek["reinforcement"]["anchors"] = p["reinforcement"]["nails"];
    h.buka("reinforcement").reset();
    tunggu();
    EXPECT_EQ(e.dipanggil.size(), 1u);
}

TEST(HalamanPerkuatan, RowOfCopiesAppendsShiftedCopies) {
    SalinanUji s;
    Json p = proyek();
    // The forces 100 and 50 show which of the two rows a copy was made from.
    p["reinforcement"]["anchors"] = Json::array(
        {Json{{"x", 2.0}, {"y", 10.0}, {"length", 8.0}, {"root", 4.0}, {"angle", 15.0}, {"spacing", 2.0},
             {"force", 100.0}, {"direction", "auto"}},
         Json{{"x", 30.0}, {"y", 8.0}, {"length", 8.0}, {"root", 4.0}, {"angle", 15.0}, {"spacing", 2.0},
             {"force", 50.0}, {"direction", "auto"}}});
    TuanUji h(p);
    auto d = h.buka("reinforcement");
    DaftarElemen* t = daftar(*d, "anchors");
    t->t->selectRow(0);
    d->error->setText("earlier");

    salin(*d)->click();  // cancelled
    ASSERT_EQ(s.awal.size(), 1u);
    // The preset values: three copies, no shift in x, 1.5 m down each time. The cancelled question
    // leaves the two rows as they were.
    EXPECT_EQ(s.awal[0], (Json{{"n", 3.0}, {"dx", 0.0}, {"dy", -1.5}, {"terrain", false}}));
    EXPECT_EQ(d->draft["reinforcement"]["anchors"].size(), 2u);

    const std::size_t gambar = h.digambar.size();
    s.jawab = Json{{"n", 3.0}, {"dx", 1.5}, {"dy", -1.5}, {"terrain", false}};
    salin(*d)->click();
    const Json& rows = d->draft["reinforcement"]["anchors"];
    ASSERT_EQ(rows.size(), 5u);
    // Copy k lies at the source plus k times the shift. From (2, 10) with (1.5, -1.5) come (3.5,
    // 8.5), (5, 7) and (6.5, 5.5).
    const double xy[3][2] = {{3.5, 8.5}, {5.0, 7.0}, {6.5, 5.5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[2 + i]["x"].get<double>(), xy[i][0]);
        EXPECT_EQ(rows[2 + i]["y"].get<double>(), xy[i][1]);
        EXPECT_EQ(rows[2 + i]["force"].get<double>(), 100.0);
    }
    // The copies go to the end of the list, so the second row keeps its place and the selection
    // stays on the source.
    EXPECT_EQ(rows[1]["x"].get<double>(), 30.0);
    EXPECT_EQ(t->t->rowCount(), 5);
    EXPECT_EQ(t->t->currentRow(), 0);
    EXPECT_GT(h.digambar.size(), gambar);
    // A successful copy leaves the message line alone.
    EXPECT_EQ(d->error->text().toStdString(), "earlier");

    // With the head on the ground: x steps from the source, y is the ground at x (flat at 8 m beyond 25 m).
    t->t->selectRow(1);
    s.jawab = Json{{"n", 2.0}, {"dx", 2.0}, {"dy", -1.5}, {"terrain", true}};
    // The x values are 30 + 2 = 32 and 30 + 4 = 34; the dy of -1.5 has no effect when the head
    // follows the ground.
    salin(*d)->click();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[5]["x"].get<double>(), 32.0);
    EXPECT_EQ(rows[6]["x"].get<double>(), 34.0);
    EXPECT_EQ(rows[6]["y"].get<double>(), 8.0);
    EXPECT_EQ(t->t->currentRow(), 1);

    d->accept();
    ASSERT_EQ(h.diterapkan.size(), 1u);
    // Two original anchors, three shifted copies and two on the ground make seven.
    EXPECT_EQ(h.diterapkan[0]["reinforcement"]["anchors"].size(), 7u);
}

TEST(HalamanPerkuatan, RowOfCopiesNeedsASelectedRow) {
    SalinanUji s;
    TuanUji h(proyek());
    auto d = h.buka("reinforcement");
    salin(*d)->click();
    // Without a selection the message is shown before any question is asked.
    EXPECT_EQ(d->error->text().toStdString(), "Select the row to copy first.");
    EXPECT_TRUE(s.awal.empty());
}

// In feet: the default dy is 1.5 m, and the ground is read in metres (6 m gives 19.685… ft).
TEST(HalamanPerkuatan, RowOfCopiesInUsUnits) {
    SalinanUji s;
    Json p = proyek("US");
    // Flat at 6 m up to x = 10 m, then rising to 8 m. The copies at 10, 20 and 30 ft lie at 3.05,
    // 6.10 and 9.14 m, all on the flat part; x taken as metres would put 20 on the slope.
    p["geometry"]["interfaces"][0]["points"] =
        Json::array({Json::array({-10.0, 6.0}), Json::array({10.0, 6.0}), Json::array({25.0, 8.0}), Json::array({50.0, 8.0})});
    p["reinforcement"]["nails"] = Json::array({Json{{"x", 0.0}, {"y", 0.0}, {"length", 20.0}, {"angle", 15.0}}});
    TuanUji h(p);
    auto d = h.buka("reinforcement");
    s.jawab = Json{{"n", 3.0}, {"dx", 10.0}, {"dy", 0.0}, {"terrain", true}};
    salin(*d)->click();  // the anchors tab: nothing selected
    EXPECT_TRUE(s.awal.empty());
    salin(*d, "nails")->click();
    ASSERT_EQ(s.awal.size(), 1u);
    // The preset of -1.5 m in feet: -1.5 * 3.28084 = -4.92126.
    EXPECT_EQ(s.awal[0]["dy"].get<double>(), -4.921259842519684);
    const Json& rows = d->draft["reinforcement"]["nails"];
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(rows[i]["x"].get<double>(), 10.0 * i);
        EXPECT_EQ(rows[i]["y"].get<double>(), 19.685039370078737);
    }
}

TEST(HalamanPerkuatan, RowOfCopiesDialogAcceptsOnlyValidInput) {
    TuanUji h(proyek("US"));
    auto d = h.buka("reinforcement");
    // The dialog works on this object, so it has to outlive the dialog; the checks at the end read
    // the result from it.
    Json data{{"n", 3.0}, {"dx", 0.0}, {"dy", -4.921259842519684}, {"terrain", false}};
    std::unique_ptr<QDialog> dlg(dialog_salinan(*d, data));
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Row of copies");
    auto* n = dlg->findChild<QLineEdit*>("input_n");
    ASSERT_TRUE(n && dlg->findChild<QWidget*>("input_terrain"));
    auto* ok = dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // The number of copies must be at least 1, must not be as large as 200.5 and must be a number;
    // otherwise OK leaves the dialog open.
    for (const char* salah : {"200.5", "0.9", "", "abc"}) {
        n->setText(salah);
        ok->click();
        EXPECT_NE(dlg->result(), QDialog::Accepted) << salah;
    }
    n->setText("1.99");
    ok->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The count is stored as typed, without rounding, and the untouched dy keeps its full digits,
    // though a field shows fewer.
    EXPECT_EQ(data["n"].get<double>(), 1.99);
    EXPECT_EQ(data["dy"].get<double>(), -4.921259842519684);
}

TEST(HalamanPerkuatan, CopyForPondrixListsTheDialogsPilesAndPairsForcesOnlyWithTheAnalysedOnes) {
    Json p = proyek();
    p["reinforcement"]["piles"] = Json::array({Json{{"x", 20.0}, {"y", 6.0}, {"length", 12.0}, {"spacing", 2.0},
                                                  {"shear", 90.0}}});
    TuanUji h(p);
    // The slip surface runs level at y = 1 from x = 0 to 40. Below the pile head at y = 6 that is
    // a depth of 6 - 1 = 5, the 5.000 expected in the text.
    h.hasil = Json{{"boundaries", Json::array({Json::array({0.0, 1.0, 0.0}), Json::array({40.0, 1.0, 0.0})})},
                  {"piles", Json::array({Json{{"active", 10.0}, {"passive", 4.0}, {"pile_force", 12.5}}})}};
    auto d = h.buka("reinforcement");
    tombol(*d, "Copy data for Pondrix")->click();
    const std::string teks = QGuiApplication::clipboard()->text().toStdString();
    // Searching backwards from position 0 finds the text only at the very start, so this tests the
    // first line.
    EXPECT_EQ(teks.rfind("Kavreno → Pondrix (Shear Demand Along Depth). Units: m, kN, kPa, kN/m³.\n", 0), 0u);
    EXPECT_NE(teks.find("Slip-surface depth below ground (section length Ls)\t5.000"), std::string::npos);
    EXPECT_NE(teks.find("Active / passive force above the slip surface [kN/m]\t10.000\t4.000"), std::string::npos);
    EXPECT_EQ(d->error->text().toStdString(), "Pile data copied (slip-surface depth and soil layers per pile).");

    // A pile added in the dialog is listed too; the analysed forces are no longer paired.
    d->draft["reinforcement"]["piles"].insert(d->draft["reinforcement"]["piles"].begin(),
                                             Json{{"x", 5.0}, {"y", nullptr}, {"length", 10.0}, {"spacing", 2.0},
                                                 {"shear", 0.0}});
    // The new pile was put in front, so the analysed one is now Pile 2. Two piles against one
    // result can no longer be matched by position, and the force lines are left out.
    tombol(*d, "Copy data for Pondrix")->click();
    const std::string dua = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_NE(dua.find("\nPile 2\tx = 20.000"), std::string::npos);
    EXPECT_EQ(dua.find("Active / passive"), std::string::npos);
    EXPECT_TRUE(h.diterapkan.empty());
}

TEST(HalamanPerkuatan, ImportShearDemandIntoTheSelectedPile) {
    TabelUji tb;
    Json p = proyek("US");
    // Two identical piles, so a table written to the wrong one is told by its index alone.
    const Json pile{{"x", 20.0}, {"length", 12.0}, {"spacing", 2.0}, {"shear", 90.0}, {"distribution", "constant"},
                   {"demand", Json::array()}, {"factor", 1.5}};
    p["reinforcement"]["piles"] = Json::array({pile, pile});
    TuanUji h(p);
    auto d = h.buka("reinforcement");
    DaftarElemen* t = daftar(*d, "piles");
    t->t->selectRow(1);
    tombol(*d, "Import shear demand from Pondrix…")->click();  // no table: nothing
    EXPECT_EQ(tb.dipanggil, 1);
    EXPECT_EQ(d->draft["reinforcement"]["piles"][1]["distribution"], "constant");
    EXPECT_TRUE(d->error->text().isEmpty());

    tb.jawab = kavreno::project::TabelGeser{{2.0, 100.0}};
    tombol(*d, "Import shear demand from Pondrix…")->click();
    const Json& rec = d->draft["reinforcement"]["piles"][1];
    // 2 m become 6.56168 ft and 100 kN become 22.4809 kip; the table comes in metres and
    // kilonewtons and is stored in the project's units.
    EXPECT_EQ(rec["demand"], Json::array({Json::array({6.561679790026246, 22.48089430997105})}));
    EXPECT_EQ(rec["distribution"], "table");
    // Only the demand and the distribution are replaced; the other fields of the pile, such as its
    // factor, stay.
    EXPECT_EQ(rec["factor"], 1.5);
    EXPECT_EQ(d->draft["reinforcement"]["piles"][0]["distribution"], "constant");
    EXPECT_EQ(t->t->currentRow(), 1);
    EXPECT_EQ(d->error->text().toStdString(),
              "Pile 2: shear demand table, 1 rows from 6.56 to 6.56 ft; every trial slip surface uses the shear at its "
              "own depth.");

    // A second table replaces the first whole.
    tb.jawab = kavreno::project::TabelGeser{{0.5, 1.0}, {1.0, 2.0}};
    tombol(*d, "Import shear demand from Pondrix…")->click();
    // Two rows, not three: the earlier table is dropped and not extended.
    EXPECT_EQ(d->draft["reinforcement"]["piles"][1]["demand"].size(), 2u);
}

TEST(HalamanPerkuatan, ImportKeepsMetresAndKilonewtonsOnOk) {
    TabelUji tb;
    Json p = proyek();
    p["reinforcement"]["piles"] = Json::array({Json{{"x", 20.0}, {"length", 12.0}, {"spacing", 2.0}, {"shear", 90.0}}});
    TuanUji h(p);
    auto d = h.buka("reinforcement");
    tb.jawab = kavreno::project::TabelGeser{{0.5, 10.0}, {8.0, 80.0}};
    // The test selects no row here, and the import still reaches the only pile.
    tombol(*d, "Import shear demand from Pondrix…")->click();
    d->accept();
    ASSERT_EQ(h.diterapkan.size(), 1u);
    const Json& rec = h.diterapkan[0]["reinforcement"]["piles"][0];
    // In an SI project the numbers are stored as they came, without a conversion that could alter
    // their digits.
    EXPECT_EQ(rec["demand"], Json::array({Json::array({0.5, 10.0}), Json::array({8.0, 80.0})}));
    EXPECT_EQ(rec["distribution"], "table");
}

TEST(HalamanPerkuatan, ImportNeedsAPileRow) {
    TabelUji tb;
    std::vector<std::pair<QString, QString>> info;
    Penanya pn;
    // The message box is replaced by a recorder, since a modal box would hold up the test. It is
    // installed before the dialog opens.
    pn.info = [&info](QWidget*, const QString& judul, const QString& teks) { info.emplace_back(judul, teks); };
    GantiPenanya ganti(pn);
    TuanUji h(proyek());
    auto d = h.buka("reinforcement");
    tombol(*d, "Import shear demand from Pondrix…")->click();
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].first.toStdString(), "Shear demand table");
    EXPECT_EQ(info[0].second.toStdString(), "Select the pile row first.");
    // The pile is checked before the table is fetched, so nothing is requested that would have no
    // row to go to.
    EXPECT_EQ(tb.dipanggil, 0);
}
