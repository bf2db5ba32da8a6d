// The Soil Parameters page, the soil material editor, the soil list edits, soil import,
// stage adoption and the Assign page, over the stand-in host.
#include "tuan_uji.hpp"
#include "project/batas_uji.hpp"
#include "ui/skrip_langkah.hpp"

#include "project/core/berkas_proyek.hpp"
#include "project/core/kotak.hpp"
#include "project/core/tahap.hpp"
#include "project/core/units.hpp"
#include "project/core/periksa.hpp"
#include "app/session.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/bound/teks_putus.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/steps/editor_tanah.hpp"
#include "ui/uji_jendela.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kavreno::ui;
using kavreno::project::Json;
namespace pj = kavreno::project;

namespace {

// The soil editor answered by a function of the open editor (OK unless it says otherwise).
struct Jawab {
    // Holds one snapshot for each editor opened, taken before the answer runs, so it shows what
    // the page proposed and not what was typed afterwards.
    std::vector<Json> dibuka;
    // The installed handler captures this, so the object must stay where it is and outlive every
    // editor opened while it is installed. Without a function the editor is simply accepted, and
    // its result may still be a refusal if a field blocks OK.
    explicit Jawab(std::function<int(EditorTanah&)> f = {}) {
        atur_jalankan_editor_tanah([this, f](EditorTanah& e) {
            dibuka.push_back(e.copy);
            // The function's return value becomes the dialog's result as it stands. A test that
            // wants a real OK has to call accept() itself and return result(), since returning
            // Accepted alone would skip the editor's own checks.
            if (f) return f(e);
            e.accept();
            return e.result();
        });
    }
    // Replaces the handler with an empty one, so nothing calls into the destroyed object. Tests
    // wrap a Jawab in a block of its own for this reason: the next one is then installed after
    // this one is gone.
    ~Jawab() { atur_jalankan_editor_tanah({}); }
};

Json soil(const std::string& name, double c = 5, double phi = 28) {
    Json m = pj::material(name);
    m["c"] = c;
    m["phi"] = phi;
    return m;
}

// A base-box project with thicknesses 4, 6 and 5, the soils given, every layer the first.
Json proyek(std::vector<Json> soils, std::vector<double> tebal = {4, 6, 5}) {
    Json p = pj::new_project();
    // The soils and layers of the new project are emptied first, so that the result holds just
    // what the caller passed. The soils are copied in, which leaves the soils vector intact for
    // the ids read below.
    p["materials"] = Json::array();
    for (Json& m : soils) p["materials"].push_back(m);
    p["geometry"]["base"]["layers"] = Json::array();
    for (double t : tebal) p["geometry"]["base"]["layers"].push_back(t);
    p["assign"] = Json::array();
    pj::susun_geometri(p);
    // Without soils each layer gets null. The check comes first because soils[0] does not exist in
    // an empty vector. This runs after susun_geometri, so the assignments written here are the
    // ones the test sees.
    for (std::size_t i = 0; i < tebal.size(); ++i) p["assign"][i] = soils.empty() ? Json() : soils[0]["id"];
    return p;
}

// Accepts the caption with or without two leading spaces. Gives the first match in the order of
// the children, or nullptr, which some tests use to show that a button is absent.
QPushButton* tombol(QWidget* d, const QString& teks) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == teks || b->text() == QStringLiteral("  ") + teks) return b;
    return nullptr;
}

// A cell without an item reads as an empty string, so a comparison with text fails cleanly instead
// of dereferencing null.
std::string sel(QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text().toStdString() : ""; }

// Finds an input by the object name "input_" plus its key. The class must fit as well: asking for
// a QLineEdit where the form has a QComboBox gives nullptr, and most callers dereference the
// result at once.
template <class W>
W* input(QWidget* e, const std::string& key) {
    return e->findChild<W*>(QString::fromStdString("input_" + key));
}

// The colour button's style sheet for a shown colour.
QString css(const char* warna) {
    // Tests compare this with the button's whole style sheet as text, so even a changed order or
    // an added space in the button's style makes them fail.
    return QStringLiteral(
               "background:%1;border:1px solid #6B6B6B;min-width:58px;max-width:58px;min-height:21px;"
               "max-height:21px;padding:0px;")
        .arg(QLatin1String(warna));
}

// Searches the labels of one form only, so the caller has to name the form that holds the key,
// such as f_air for "X" and f_uplift for "_uplift". Otherwise the result is nullptr.
QLabel* label_dari(BoundForm* f, const std::string& key) {
    for (auto& [k, l] : f->_labels)
        if (k == key) return l;
    return nullptr;
}

}  // namespace

// ---- the Soil Parameters page

TEST(SoilPage, WithoutSoilsOrRigidBodies) {
    Json p = proyek({});
    // With the key removed, the page itself has to supply the list: the draft is expected to hold
    // an empty array further down.
    p.erase("rigid_bodies");
    TuanUji h(p);
    auto d = h.buka("materials");
    EXPECT_EQ(d->t_soil->rowCount(), 0);
    EXPECT_FALSE(d->_soil_buttons.at("Edit Soil")->isEnabled());
    EXPECT_FALSE(d->_soil_buttons.at("Delete Soil")->isEnabled());
    EXPECT_TRUE(d->_soil_buttons.at("Add Soil")->isEnabled());
    EXPECT_TRUE(d->_soil_buttons.at("Import from project\u2026")->isEnabled());
    EXPECT_EQ(d->soil_prev->text(), "Select a soil to preview its parameters.");
    EXPECT_EQ(d->soil_prev->objectName(), "ResultCard");
    EXPECT_TRUE(d->t_soil->property("kosong").toBool());
    EXPECT_EQ(d->draft["rigid_bodies"], Json::array());
    // isHidden() tells whether the table itself was hidden, which holds even while the dialog is
    // not on screen. isVisible() would be false for any child of a dialog that is not shown.
    EXPECT_TRUE(d->t_kaku->isHidden());
    bool ada = false;
    for (QLabel* l : d->findChildren<QLabel*>("Caption"))
        ada = ada || l->text() ==
                         "No rigid bodies. Walls, concrete or rock are drawn in Interfaces \u25b8 Rigid bodies; "
                         "their unit weight is then set here.";
    EXPECT_TRUE(ada);
}

TEST(SoilPage, RigidBodyCaptionNamesTheStepAndTabWhereTheyAreDrawn) {
    // The step and the tab as the window shows them: the dialog's title and its tab.
    TuanUji g(proyek({soil("A")}));
    // The step's title and the tab's text are read from the live geometry dialog, so renaming
    // either without changing the caption on the soil page makes this test fail.
    auto geo = g.buka("geometry");
    const QString langkah = geo->windowTitle();
    QTabWidget* tabs = geo->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QString tab;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).startsWith("Rigid")) tab = tabs->tabText(i);
    ASSERT_FALSE(tab.isEmpty());
    const QString di = langkah + QString::fromUtf8(" \u25b8 ") + tab;
    // The caption has to name the place both with and without rigid bodies, and exactly once: a
    // sum of 0 means the hint is missing, 2 that it is repeated.
    for (bool ada_kaku : {false, true}) {
        Json p = proyek({soil("A")});
        p["rigid_bodies"] = Json::array();
        if (ada_kaku)
            p["rigid_bodies"].push_back(Json{{"name", "Wall"}, {"gamma", 24.0}, {"points", Json::parse("[[0,0],[1,0],[1,1]]")}});
        TuanUji h(p);
        auto d = h.buka("materials");
        int sebut = 0;
        for (QLabel* l : d->findChildren<QLabel*>("Caption")) sebut += l->text().contains(" drawn in " + di) ? 1 : 0;
        EXPECT_EQ(sebut, 1) << ada_kaku << " " << di.toStdString();
    }
}

TEST(SoilPage, RowsStatusColoursCardAndSelection) {
    // The name checks escaping and the cohesion checks rounding: the table cell shows 12345.6 with
    // four digits as 1.235e+04, while the card shows it in full.
    Json a = soil("a<b>", 12345.6, 28);
    a["color"] = "";
    Json b = soil("B", 40, 0);
    b["total"] = true;
    b["color"] = "#e7c66b";
    Json c = soil("C", 5, 90);
    c["color"] = " #123456 ";
    Json e = soil("E", 5, 89.9);
    TuanUji h(proyek({a, b, c, e}));
    auto d = h.buka("materials");
    QTableWidget* t = d->t_soil;
    ASSERT_EQ(t->rowCount(), 4);
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_EQ(t->selectionModel()->selectedRows().size(), 1);
    // Selection by whole rows; the mode stays the table's own.
    EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectRows);
    // Compared with a fresh QTableWidget instead of a fixed value, so the test asks that the page
    // leaves the mode alone, whatever Qt's default is.
    EXPECT_EQ(t->selectionMode(), QTableWidget().selectionMode());
    EXPECT_EQ(sel(t, 0, 0), "1");
    EXPECT_EQ(sel(t, 0, 2), "a<b>");
    EXPECT_EQ(sel(t, 0, 3), "c\u2032 1.235e+04 kPa \u00b7 \u03c6\u2032 28\u00b0");
    EXPECT_EQ(sel(t, 1, 3), "cu 40 kPa");
    // Row 2 is incomplete because its friction angle is 90, while 89.9 in row 3 is accepted: the
    // upper limit itself is excluded. Row 1 is complete with an angle of 0 because it is a total
    // stress soil.
    const std::pair<const char*, const char*> status[] = {
        {"OK", "#1f7a33"}, {"OK", "#1f7a33"}, {"Incomplete", "#8a5300"}, {"OK", "#1f7a33"}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(sel(t, r, 4), status[r].first) << r;
        EXPECT_EQ(t->item(r, 4)->foreground().color().name().toStdString(), status[r].second) << r;
        EXPECT_EQ(t->item(r, 4)->textAlignment(), Qt::AlignCenter);
    }
    // An empty colour shows the colour that belongs to the row. So does a stored #e7c66b: in the
    // second row it appears as #c9a24b. The stored " #123456 " is shown as itself once the spaces
    // around it are gone.
    EXPECT_EQ(t->item(0, 1)->background().color().name(), "#e7c66b");
    EXPECT_EQ(t->item(1, 1)->background().color().name(), "#c9a24b");
    EXPECT_EQ(t->item(2, 1)->background().color().name(), "#123456");
    const QString card = d->soil_prev->text();
    // The card is rich text, so the name has to be escaped there; otherwise "<b>" would act as
    // markup. The table cell shows the same name as plain text, unescaped.
    EXPECT_TRUE(card.startsWith("<b>a&lt;b&gt;</b><br>Effective stress")) << card.toStdString();
    EXPECT_TRUE(card.contains("Cohesion c\u2032: 12345.6 kPa"));
    EXPECT_TRUE(d->_soil_buttons.at("Edit Soil")->isEnabled());
    t->selectRow(1);
    EXPECT_TRUE(d->soil_prev->text().contains("Total stress (pore pressure ignored)"));
    EXPECT_TRUE(d->soil_prev->text().contains("\u03c6 = 0 (undrained)"));
    // A row past the end is brought back to the last one: 7 becomes 3 with four soils. Without an
    // argument the first row is selected.
    d->_soil_fill(7);
    EXPECT_EQ(t->currentRow(), 3);
    d->_soil_fill();
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_EQ(t->columnWidth(3), 172);
    // Opening, selecting and refilling add nothing to digambar; a changed list of soils does, as
    // the tests for adding and editing show.
    EXPECT_TRUE(h.digambar.empty());
}

TEST(SoilPage, TheCardShowsTheStartOfANameOfAFilesSize) {
    // The name is three times the display limit: of 30000 characters the card shows 10000 and says
    // so. The cut concerns the display alone, and the draft keeps the full name.
    const std::string nama(3 * HURUF_TAMPIL, 'n');
    TuanUji h(proyek({soil(nama, 5, 30)}));
    auto d = h.buka("materials");
    EXPECT_TRUE(d->soil_prev->text().startsWith(QStringLiteral("<b>") + QString(HURUF_TAMPIL, QLatin1Char('n')) +
                                                QStringLiteral("\u2026 (the first 10000 of 30000 characters are shown "
                                                               "here)</b><br>Effective stress")));
    EXPECT_EQ(d->draft["materials"][0]["name"], nama);
}

TEST(SoilPage, AddProposesTheNextSoilAndCancelKeepsTheList) {
    TuanUji h(proyek({soil("A"), soil("B")}));
    auto d = h.buka("materials");
    {
        // The returned Rejected stands for Cancel. The proposal can still be read from the
        // snapshot, although it never reaches the draft. With two soils present it is named Soil
        // 3.
        Jawab j([](EditorTanah&) { return static_cast<int>(QDialog::Rejected); });
        d->_soil_add();
        ASSERT_EQ(j.dibuka.size(), 1u);
        EXPECT_EQ(j.dibuka[0]["name"], "Soil 3");
        EXPECT_EQ(j.dibuka[0]["color"], "#9FB87A");
    }
    EXPECT_EQ(d->draft["materials"].size(), 2u);
    EXPECT_TRUE(h.digambar.empty());
    {
        Jawab j;
        d->_soil_add();
    }
    ASSERT_EQ(d->draft["materials"].size(), 3u);
    EXPECT_EQ(d->draft["materials"][2]["name"], "Soil 3");
    // Keys such as "_ss" belong to the editor's working copy. They must be gone from the soil that
    // goes into the draft, as it would otherwise carry them into the project.
    EXPECT_FALSE(d->draft["materials"][2].contains("_ss"));
    EXPECT_EQ(d->t_soil->currentRow(), 2);
    EXPECT_EQ(h.digambar.size(), 1u);
}

// A piezometric-surface number with a fraction shows the surface it names and goes back as
// it stands; choosing another surface stores that surface's number.
TEST(SoilPage, AFractionalPiezometricNumberShowsItsSurfaceAndIsKeptUntilAnotherIsChosen) {
    Json a = soil("A");
    // The number is cut to its whole part, not rounded: 1.9 names surface 1, so the box shows P1
    // and not P2.
    a["piezo"] = 1.9;
    Json p = proyek({a});
    p["water"]["piezo_surfaces"] = Json::parse(R"([{"name": "P1", "points": [[0.0, 5.0], [60.0, 5.0]]},
                                                  {"name": "P2", "points": [[0.0, 6.0], [60.0, 6.0]]}])");
    TuanUji h(p);
    auto d = h.buka("materials");
    d->t_soil->selectRow(0);
    std::string tampil;
    {
        // The shown text has to be taken while the editor is open, because the page's call returns
        // only after the editor has been answered.
        Jawab j([&](EditorTanah& e) {
            tampil = input<QComboBox>(&e, "piezo")->currentText().toStdString();
            e.accept();
            return e.result();
        });
        d->_soil_edit();
    }
    EXPECT_EQ(tampil, "Surface 1: P1");
    // The comparison uses the written form, which tells 1.9 from 1. Accepting the editor without
    // touching the box must not write back the number of the entry shown.
    EXPECT_EQ(d->draft["materials"][0]["piezo"].dump(), "1.9");
    {
        Jawab j([](EditorTanah& e) {
            // Entry 0 is not a surface, so the index equals the surface number: entry 2 is P2 and
            // is stored as the integer 2.
            input<QComboBox>(&e, "piezo")->setCurrentIndex(2);
            e.accept();
            return e.result();
        });
        d->_soil_edit();
    }
    EXPECT_EQ(d->draft["materials"][0]["piezo"].dump(), "2");
}

TEST(SoilPage, NewSoilInUsUnitsShowsAndKeepsTheConvertedDefaults) {
    Json p = proyek({soil("A")});
    p["options"]["units"] = "US";
    TuanUji h(p);
    auto d = h.buka("materials");
    std::string gamma, gamma_s;
    {
        Jawab j([&](EditorTanah& e) {
            gamma = input<QLineEdit>(&e, "gamma")->text().toStdString();
            gamma_s = input<QLineEdit>(&e, "gamma_s")->text().toStdString();
            e.accept();
            return e.result();
        });
        d->_soil_add();
    }
    // The fields show six digits, but the draft keeps the full product, as the checks below show:
    // 114.586 on screen, 114.58584637675486 stored. A field nobody typed into must not be
    // overwritten with its rounded text.
    EXPECT_EQ(gamma, "114.586");
    EXPECT_EQ(gamma_s, "168.696");
    // Taken after the soil was added, since appending to the array may move its elements and leave
    // an earlier reference dangling.
    const Json& m = d->draft["materials"][1];
    EXPECT_EQ(m["gamma"].get<double>(), 114.58584637675486);
    EXPECT_EQ(m["gamma_sat"].get<double>(), 127.31760708528319);
    EXPECT_EQ(m["gamma_s"].get<double>(), 168.69582938800022);
}

TEST(SoilPage, EditKeepsRowAndIdAndShowsTheNewValues) {
    Json a = soil("A"), b = soil("B"), c = soil("C");
    TuanUji h(proyek({a, b, c}));
    auto d = h.buka("materials");
    d->t_soil->selectRow(1);
    {
        Jawab j([](EditorTanah& e) {
            input<QLineEdit>(&e, "name")->setText("Sandy B");
            input<QLineEdit>(&e, "c")->setText("7");
            e.accept();
            return e.result();
        });
        d->_soil_edit();
    }
    const Json& m = d->draft["materials"][1];
    EXPECT_EQ(m["name"], "Sandy B");
    // Layers and polygons refer to a soil by its id. An edit that gave the soil a new one would
    // leave them naming a soil that no longer exists.
    EXPECT_EQ(m["id"], b["id"]);
    EXPECT_EQ(d->t_soil->currentRow(), 1);
    EXPECT_EQ(sel(d->t_soil, 1, 2), "Sandy B");
    EXPECT_TRUE(d->soil_prev->text().contains("Sandy B"));
    EXPECT_TRUE(d->soil_prev->text().contains("Cohesion c\u2032: 7 kPa"));
    EXPECT_EQ(h.digambar.size(), 1u);
    // A cancelled edit changes nothing, whatever was typed.
    const Json vorher = d->draft;
    {
        Jawab j([](EditorTanah& e) {
            input<QLineEdit>(&e, "name")->setText("X");
            return static_cast<int>(QDialog::Rejected);
        });
        d->_soil_edit();
    }
    EXPECT_EQ(d->draft, vorher);
}

TEST(SoilPage, DeleteReplacesOnlyTheStageAssignmentAndLeavesOtherReferences) {
    Json a = soil("A"), b = soil("B");
    Json p = proyek({a, b});
    // The deleted soil A is used by the first and the third layer. Both pass to B, the first soil
    // left, and the layer that already had B keeps it.
    p["assign"] = Json::array({a["id"], b["id"], a["id"]});
    TuanUji h(p);
    auto d = h.buka("materials");
    d->t_soil->selectRow(0);
    d->_soil_del();
    ASSERT_EQ(d->draft["materials"].size(), 1u);
    EXPECT_EQ(d->draft["assign"], Json::array({b["id"], b["id"], b["id"]}));
    EXPECT_EQ(d->t_soil->currentRow(), 0);
    EXPECT_TRUE(d->soil_prev->text().startsWith("<b>B</b>"));
    // With one soil left, deleting does nothing: the list keeps its single entry, so the layers
    // still have a soil to refer to.
    d->_soil_del();  // the last soil stays
    EXPECT_EQ(d->draft["materials"].size(), 1u);

    // Used by an interface polygon and by the first stage: deleted all the same. Only the
    // active stage's layers change; the polygon and the other stage go on naming the id,
    // and the input checks then say the polygon needs a soil.
    Json c = soil("C");
    Json q = proyek({a, b, c});
    // This assignment is set before the second stage is added, so it stays behind in stage 0. The
    // one written after tambah_tahap belongs to the active second stage, which is why
    // sinkron_tahap is called once more after that write.
    q["assign"] = Json::array({b["id"], b["id"], a["id"]});
    q["regions"] = Json::array({Json{{"name", "Fill"}, {"material", b["id"]}, {"points", Json::array()}}});
    pj::pastikan_tahap(q);
    pj::tambah_tahap(q);
    q["assign"] = Json::array({a["id"], b["id"], c["id"]});
    pj::sinkron_tahap(q);
    TuanUji h2(q);
    auto d2 = h2.buka("materials");
    d2->t_soil->selectRow(1);
    // Deletes B, the soil in row 1. In the active stage A, B, C becomes A, A, C: the gap is filled
    // with the first soil left, not with the neighbour in the list.
    d2->_soil_del();
    ASSERT_EQ(d2->draft["materials"].size(), 2u);
    EXPECT_EQ(d2->draft["assign"], Json::array({a["id"], a["id"], c["id"]}));
    EXPECT_EQ(d2->draft["regions"][0]["material"], b["id"]);
    EXPECT_EQ(d2->draft["stages"][0]["assign"], Json::array({b["id"], b["id"], a["id"]}));
    // The selection keeps its row number, so it now stands on C, which moved up from row 2.
    EXPECT_EQ(d2->t_soil->currentRow(), 1);
    EXPECT_EQ(d2->error->text(), "");
    EXPECT_EQ(h2.digambar.size(), 1u);
    // The checks run on what kanon() returns, not on the raw draft. The sentence is searched for
    // in the list, so other findings beside it do not disturb the test.
    const std::vector<std::string> temuan = pj::issues(d2->kanon());
    EXPECT_NE(std::find(temuan.begin(), temuan.end(), "Geometry: Fill needs a soil."), temuan.end());
}

TEST(SoilPage, ImportAppendsCopiesInDisplayUnitsAndWarnsOnABadFile) {
    QTemporaryDir dir;
    const std::string pfad = dir.filePath("src.kvrno").toStdString();
    Json src = proyek({soil("Clay", 10, 25), soil("Sand")});
    src["materials"][0]["gamma"] = 19.0;
    pj::save_project(src, pfad);
    const QString bad = dir.filePath("notes.kvrno");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
    }
    // Captured by reference in the file question below, so assigning it decides which file the
    // next import gets. While it is empty, the question counts as cancelled.
    QString antwort;
    std::vector<std::pair<QString, QString>> warn;
    // Starts from a copy of the current questions and replaces just the two this test answers; the
    // others stay as they were.
    Penanya pn = penanya();
    pn.pilih_berkas_buka = [&](QWidget*, const QString& title, const QString&, const QString& filter) {
        EXPECT_EQ(title, "Import soils from project");
        EXPECT_EQ(filter, "Kavreno project (*.kvrno)");
        return antwort;
    };
    pn.peringatan = [&](QWidget*, const QString& t, const QString& s) { warn.emplace_back(t, s); };
    GantiPenanya ganti(pn);

    Json p = proyek({soil("Clay")});
    // The project shows US units while the source file was saved in SI units, so the import has to
    // convert what it copies.
    p["options"]["units"] = "US";
    TuanUji h(p);
    auto d = h.buka("materials");
    d->_soil_impor();  // cancelled
    EXPECT_EQ(d->draft["materials"].size(), 1u);
    EXPECT_TRUE(h.digambar.empty());
    antwort = QString::fromStdString(pfad);
    d->t_soil->selectRow(0);
    d->_soil_impor();
    // The second import of the same file meets the names of the first. "Clay" and "Clay (copy)"
    // are both taken by then, so the suffix is added twice. "Sand" was free the first time and
    // gets its suffix only now.
    d->_soil_impor();
    const Json& m = d->draft["materials"];
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[1]["name"], "Clay (copy)");
    EXPECT_EQ(m[2]["name"], "Sand");
    EXPECT_EQ(m[3]["name"], "Clay (copy) (copy)");
    EXPECT_EQ(m[4]["name"], "Sand (copy)");
    // The stored 19 is multiplied by about 6.36588, which gives 120.952. The cohesion of 10
    // becomes 0.208854 with a factor of about 0.0208854.
    EXPECT_EQ(m[1]["gamma"].get<double>(), 120.95172673101902);
    EXPECT_EQ(m[1]["c"].get<double>(), 0.2088543423315013);
    // A copy needs an id of its own, different from the source's and from that of an earlier copy.
    // With shared ids, an assignment could not tell the soils apart.
    EXPECT_NE(m[1]["id"], src["materials"][0]["id"]);
    EXPECT_NE(m[1]["id"], m[3]["id"]);
    EXPECT_EQ(d->t_soil->rowCount(), 5);
    EXPECT_EQ(d->t_soil->currentRow(), 0);
    EXPECT_TRUE(warn.empty());
    antwort = bad;
    // The bad file must leave the draft exactly as it was. The warning starts with the file name
    // alone, without its folder.
    const Json vorher = d->draft;
    d->_soil_impor();
    ASSERT_EQ(warn.size(), 1u);
    EXPECT_EQ(warn[0].first, "Import soils");
    EXPECT_TRUE(warn[0].second.startsWith("notes.kvrno")) << warn[0].second.toStdString();
    EXPECT_EQ(d->draft, vorher);
}

TEST(SoilPage, RigidBodiesAreNamedAndTheirUnitWeightChecked) {
    Json p = proyek({soil("A")});
    // The second body has no name. The table shows "Rigid body 2" for it, built from its position,
    // while the draft stays without a name as long as nothing is edited.
    p["rigid_bodies"] = Json::array({Json{{"name", "Wall"}, {"gamma", 24.0}, {"points", Json::array()}},
                                    Json{{"gamma", 22.0}, {"points", Json::array()}}});
    TuanUji h(p);
    auto d = h.buka("materials");
    InputTable* t = d->t_kaku;
    ASSERT_FALSE(t->isHidden());
    EXPECT_EQ(t->t->horizontalHeaderItem(1)->text(), "Unit weight \u03b3 (kN/m\u00b3)");
    EXPECT_EQ(d->_baris_kaku[1]["name"], "Rigid body 2");
    // The table's buttons are all hidden, because bodies are drawn in another step and rows cannot
    // be added or removed here.
    for (QPushButton* b : t->findChildren<QPushButton*>()) EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(d->draft["rigid_bodies"][1].contains("name"));
    // Both values lie outside the range. The draft keeps 24 and the table reports itself invalid.
    // The next loop shows that the limits 0.01 and 10000 themselves are accepted.
    for (const char* v : {"0", "20000"}) {
        t->t->item(0, 1)->setText(v);
        EXPECT_EQ(d->draft["rigid_bodies"][0]["gamma"].get<double>(), 24.0) << v;
        EXPECT_FALSE(t->valid());
    }
    for (const auto& [v, x] : {std::pair{"0.01", 0.01}, std::pair{"10000", 10000.0}}) {
        t->t->item(0, 1)->setText(v);
        EXPECT_EQ(d->draft["rigid_bodies"][0]["gamma"].get<double>(), x) << v;
    }
    // An accepted entry in the first row also writes the second body's shown name into the draft.
    // Its points, which the table does not show, have to survive that write.
    EXPECT_EQ(d->draft["rigid_bodies"][1]["name"], "Rigid body 2");
    EXPECT_EQ(d->draft["rigid_bodies"][1]["points"], Json::array());
    // Rows pasted or imported would belong to no body: only Copy is offered.
    std::vector<std::pair<QString, bool>> eintrag;
    Penanya pn = penanya();
    // Records the menu's entries and whether they are enabled, then returns nullptr, which stands
    // for closing the menu without a choice.
    pn.menu = [&](QMenu* m, const QPoint&) -> QAction* {
        for (QAction* a : m->actions()) eintrag.emplace_back(a->text(), a->isEnabled());
        return nullptr;
    };
    GantiPenanya ganti(pn);
    // The signal is emitted directly, which opens the menu without a real right click and without
    // the dialog being on screen.
    emit t->t->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(eintrag,
              (std::vector<std::pair<QString, bool>>{{"Copy", true}, {"Paste", false}, {"Import CSV\u2026", false}}));
}

// ---- the soil material editor

TEST(SoilEditor, NewFourthSoilShowsTheFourthColourAndTheChooserStoresItsChoice) {
    TuanUji h(proyek({soil("A"), soil("B"), soil("C")}));
    auto d = h.buka("materials");
    Json m = pj::material("D");
    m["color"] = "";
    EditorTanah e(*d, m);
    // The page has three soils, so a soil that is not among them counts as the fourth: index 3,
    // counted from 0. The empty colour then shows the colour of that place.
    EXPECT_EQ(e.idx_warna, 3);
    EXPECT_EQ(e.b_warna->styleSheet(), css("#7FA0B5"));
    EXPECT_EQ(e.windowTitle(), "Soil Material");
    EXPECT_EQ(e.objectName(), "DialogBody");
    EXPECT_EQ(e.size(), QSize(1150, 600));
    e.show();
    QTest::qWait(1);
    // Style sheet sizes leave out the border: 58 plus 1 on each side gives 60, and 21 plus 2 gives
    // 23. The editor has to be shown first so that the layout has run.
    EXPECT_EQ(e.b_warna->size(), QSize(60, 23));
    e.hide();
    QColor jawab;
    QString judul;
    atur_pemilih_warna([&](const QColor& awal, QWidget*, const QString& t) {
        EXPECT_EQ(awal.name(), "#7fa0b5");
        judul = t;
        return jawab;
    });
    // jawab is still a default QColor, which is invalid and stands for a cancelled chooser. The
    // stored colour therefore stays empty.
    e.pilih_warna();
    EXPECT_EQ(e.copy["color"], "");
    jawab = QColor("#e7c66b");
    e.pilih_warna();
    EXPECT_EQ(judul, "Soil colour");
    EXPECT_EQ(e.copy["color"], "#e7c66b");
    // The choice #e7c66b is stored, yet the button still shows the colour of the soil's place. The
    // page's table treats that value the same way. #123456, chosen next, is shown as it is.
    EXPECT_EQ(e.b_warna->styleSheet(), css("#7FA0B5"));
    jawab = QColor("#123456");
    e.pilih_warna();
    EXPECT_EQ(e.b_warna->styleSheet(), css("#123456"));
    // The handler refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    atur_pemilih_warna({});
    // The editor worked on a copy: the draft's soils are untouched.
    EXPECT_EQ(d->draft["materials"].size(), 3u);
}

TEST(SoilEditor, TypicalSoilFillsTheFormsInTheDisplayUnits) {
    for (const char* sys : {"SI", "US"}) {
        Json p = proyek({soil("A")});
        p["options"]["units"] = sys;
        TuanUji h(p);
        auto d = h.buka("materials");
        EditorTanah e(*d, d->draft["materials"][0]);
        EXPECT_EQ(e.cb_db->count(), 15);
        // Entry 10 fills in the name, the unit weights and the strengths. The cohesion goes to
        // both c and _cu, so either stress state starts from the same number.
        e.cb_db->setCurrentIndex(10);
        EXPECT_EQ(e.cb_db->currentText(), "Clay, low plasticity (CL)");
        EXPECT_EQ(e.copy["name"], "Clay, low plasticity (CL)");
        const bool us = std::string(sys) == "US";
        // In US units 18.5 times about 6.36588 shows as 117.769, and 10 times about 0.0208854 as
        // 0.208854. The friction angle is the same in both systems.
        const std::pair<const char*, const char*> shown[] = {{"gamma", us ? "117.769" : "18.5"},
                                                             {"gamma_sat", us ? "124.135" : "19.5"},
                                                             {"c", us ? "0.208854" : "10"},
                                                             {"_cu", us ? "0.208854" : "10"},
                                                             {"phi", "23"}};
        for (const auto& [k, v] : shown) EXPECT_EQ(input<QLineEdit>(&e, k)->text().toStdString(), v) << sys << k;
        // Stored as shown, as if typed: in US units the converted products to six digits.
        EXPECT_EQ(e.copy["gamma"].get<double>(), us ? 117.769 : 18.5);
        EXPECT_EQ(e.copy["gamma_sat"].get<double>(), us ? 124.135 : 19.5);
        EXPECT_EQ(e.copy["c"].get<double>(), us ? 0.208854 : 10.0);
        EXPECT_EQ(e.copy["_cu"].get<double>(), us ? 0.208854 : 10.0);
        EXPECT_EQ(e.copy["phi"].get<double>(), 23.0);
        EXPECT_EQ(e.copy["_ss"], "effective");
        EXPECT_EQ(e.copy["pattern"], d->draft["materials"][0]["pattern"]);
        const Json vorher = e.copy;
        // Entry 0 is not a soil. Going back to it leaves the values filled in before as they are.
        e.cb_db->setCurrentIndex(0);
        EXPECT_EQ(e.copy, vorher);
    }
}

TEST(SoilEditor, PorosityTotalStressAndTheStrengthLine) {
    Json p = proyek({soil("A", 5, 30)});
    p["materials"][0]["foliation"] = true;
    p["materials"][0]["fol_from"] = 30.0;
    p["materials"][0]["fol_to"] = 60.0;
    TuanUji h(p);
    auto d = h.buka("materials");
    EditorTanah e(*d, d->draft["materials"][0]);
    ASSERT_TRUE(e.plot->points.size() == 2);
    EXPECT_EQ(e.plot->points[0], (std::pair<double, double>{0.0, 5.0}));
    EXPECT_EQ(e.plot->points[1].first, 200.0);
    // The line runs from a normal stress of 0 to 200. With c 5 and an angle of 30 degrees it ends
    // at 5 + 200 * 0.57735, about 120.47. The comparison is exact, so the plot has to compute the
    // value the same way.
    EXPECT_EQ(e.plot->points[1].second, 5.0 + 200.0 * std::tan(30.0 * std::numbers::pi / 180.0));
    EXPECT_EQ(e.cap->text(),
              "\u03c4 = c\u2032 + \u03c3\u2032\u00b7tan \u03c6\u2032 (foliation applies to bases inclined "
              "30\u00b0 \u2026 60\u00b0)");
    EXPECT_EQ(e.plot->x_label, "\u03c3\u2032 (kPa)");
    EXPECT_TRUE(e.info->isHidden());

    input<QComboBox>(&e, "_uplift")->setCurrentIndex(1);
    EXPECT_EQ(e.copy["_uplift"], "porosity");
    EXPECT_FALSE(e.info->isHidden());
    EXPECT_TRUE(e.info->text().contains("<b>19.90 kN/m\u00b3</b>")) << e.info->text().toStdString();
    EXPECT_EQ(e.info->objectName(), "InfoBox");
    // A row is hidden through the widget that holds the input, so the test asks the parent.
    // Switching to porosity swaps the two rows: the typed saturated weight goes, the porosity
    // comes.
    EXPECT_TRUE(input<QLineEdit>(&e, "gamma_sat")->parentWidget()->isHidden());
    EXPECT_FALSE(input<QLineEdit>(&e, "porosity")->parentWidget()->isHidden());

    input<QComboBox>(&e, "_ss")->setCurrentIndex(1);
    EXPECT_TRUE(input<QLineEdit>(&e, "c")->parentWidget()->isHidden());
    EXPECT_FALSE(input<QLineEdit>(&e, "_cu")->parentWidget()->isHidden());
    const QString r = QStringLiteral("Not used in total stress: pore pressure is ignored in this soil.");
    // In total stress these inputs are switched off, and each gives the reason as its tooltip. The
    // porosity row keeps its computed weight in view although it can no longer be edited.
    for (const char* k : {"X", "ru", "uc", "fol_from", "fol_c", "gamma_s", "porosity"}) {
        QLineEdit* w = input<QLineEdit>(&e, k);
        EXPECT_FALSE(w->isEnabled()) << k;
        EXPECT_EQ(w->toolTip(), r) << k;
    }
    for (const char* k : {"own_ru", "foliation"}) EXPECT_FALSE(input<QCheckBox>(&e, k)->isEnabled()) << k;
    EXPECT_FALSE(input<QComboBox>(&e, "_uplift")->isEnabled());
    EXPECT_EQ(label_dari(e.f_uplift, "_uplift")->toolTip(), r);
    EXPECT_FALSE(e.info->isHidden());
    // The line is flat at 5, because cu took over the value of c and the friction angle no longer
    // counts.
    EXPECT_EQ(e.plot->points, (std::vector<std::pair<double, double>>{{0.0, 5.0}, {200.0, 5.0}}));
    EXPECT_EQ(e.cap->text(), "\u03c4 = cu (undrained, \u03c6 = 0)");
    // Marks: a cu of 0 is marked, never blocking OK.
    input<QLineEdit>(&e, "_cu")->setText("0");
    EXPECT_TRUE(input<QLineEdit>(&e, "_cu")->property("wajib").toBool());
    EXPECT_EQ(input<QLineEdit>(&e, "_cu")->toolTip(), "Required: undrained cohesion cu greater than 0");
    // A blank name is marked as required, and OK takes it all the same.
    input<QLineEdit>(&e, "name")->setText("  ");
    EXPECT_TRUE(input<QLineEdit>(&e, "name")->property("wajib").toBool());
    EXPECT_EQ(input<QLineEdit>(&e, "name")->toolTip(), "Required: a name for the soil");
    e.accept();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    // hasil() turns the working keys into the stored ones: _ss sets total, _uplift sets
    // sat_from_porosity, and in total stress _cu goes to c, here the 0 typed above. The friction
    // angle keeps its 30 although total stress does not use it.
    const Json m = e.hasil();
    EXPECT_EQ(m["id"], d->draft["materials"][0]["id"]);
    EXPECT_EQ(m["total"], true);
    EXPECT_EQ(m["sat_from_porosity"], true);
    EXPECT_EQ(m["c"].get<double>(), 0.0);
    EXPECT_EQ(m["phi"].get<double>(), 30.0);
    for (const char* k : {"_ss", "_uplift", "_cu"}) EXPECT_FALSE(m.contains(k)) << k;
}

// The strength line and the computed γsat follow the stored values, as the marks do: a
// refused entry is never written, so they go on showing the last accepted value (the "9"
// of a φ of 95 being typed) and the entry carries its own invalid mark.
TEST(SoilEditor, PreviewsShowTheStoredValues) {
    TuanUji h(proyek({soil("A", 5, 30)}));
    auto d = h.buka("materials");
    EditorTanah e(*d, d->draft["materials"][0]);
    // Computes the two end points from the values expected to be stored: for c 5 and 9 degrees the
    // line ends at about 36.68.
    auto garis = [](double c, double phi) {
        return std::vector<std::pair<double, double>>{{0.0, c}, {200.0, c + 200.0 * std::tan(phi * std::numbers::pi / 180.0)}};
    };
    auto* phi = input<QLineEdit>(&e, "phi");
    // setText() emits textChanged but not textEdited, so these tests depend on the form reacting
    // to the former.
    phi->setText("9");
    EXPECT_EQ(e.plot->points, garis(5.0, 9.0));
    // 95 lies beyond the range, 90 is the excluded limit, and "9x" and "-" are not numbers. Each
    // is marked invalid, while the 9 accepted before stays in the copy and in the plot.
    for (const char* teks : {"95", "9x", "-", "90"}) {
        phi->setText(teks);
        EXPECT_TRUE(phi->property("invalid").toBool()) << teks;
        EXPECT_EQ(e.copy["phi"], 9.0) << teks;
        EXPECT_EQ(e.plot->points, garis(5.0, 9.0)) << teks;
    }
    phi->setText("35");
    EXPECT_EQ(e.plot->points, garis(5.0, 35.0));
    // Above the cohesion's upper limit of 100000, so the line stays at the stored 5. Typing 5
    // again then draws the same line.
    input<QLineEdit>(&e, "c")->setText("1e9");
    EXPECT_EQ(e.plot->points, garis(5.0, 35.0));
    input<QLineEdit>(&e, "c")->setText("5");
    EXPECT_EQ(e.plot->points, garis(5.0, 35.0));

    input<QComboBox>(&e, "_uplift")->setCurrentIndex(1);
    auto* n = input<QLineEdit>(&e, "porosity");
    n->setText("0.4");
    const QString gsat = e.info->text();
    ASSERT_TRUE(gsat.contains("kN/m\u00b3")) << gsat.toStdString();
    // Out of range for a porosity, so the computed weight keeps the text it had for 0.4.
    n->setText("0.995");
    EXPECT_TRUE(n->property("invalid").toBool());
    EXPECT_EQ(e.info->text(), gsat);
    n->setText("0.4");
    EXPECT_EQ(e.info->text(), gsat);
    // A refused value in a row the stress state hides changes nothing that is shown.
    input<QComboBox>(&e, "_ss")->setCurrentIndex(1);
    phi->setText("95");
    EXPECT_EQ(e.plot->points, (std::vector<std::pair<double, double>>{{0.0, 5.0}, {200.0, 5.0}}));
}

TEST(SoilEditor, WaterTypeAndTicksDecideWhatIsUsed) {
    Json p = proyek({soil("A")});
    p["water"]["type"] = "ru";
    // The project has no piezometric surfaces, so 5 names none. The editor's copy falls back to 0,
    // the one entry the box has.
    p["materials"][0]["piezo"] = 5;
    TuanUji h(p);
    auto d = h.buka("materials");
    EditorTanah e(*d, d->draft["materials"][0]);
    EXPECT_EQ(e.copy["piezo"], 0);
    QLineEdit* x = input<QLineEdit>(&e, "X");
    EXPECT_FALSE(x->isEnabled());
    EXPECT_EQ(x->toolTip(), "Used by the water type Rapid drawdown only.");
    EXPECT_FALSE(label_dari(e.f_air, "X")->isEnabled());
    EXPECT_TRUE(input<QCheckBox>(&e, "own_ru")->isEnabled());
    // The water type alone does not enable the coefficient: the soil must also ask for a value of
    // its own. Ticking own_ru below enables the field, and foliation does the same for its range.
    EXPECT_FALSE(input<QLineEdit>(&e, "ru")->isEnabled());
    EXPECT_EQ(input<QLineEdit>(&e, "ru")->toolTip(), "Tick Own coefficient Ru (water type Coefficient Ru).");
    EXPECT_FALSE(input<QComboBox>(&e, "piezo")->isEnabled());
    EXPECT_EQ(input<QComboBox>(&e, "piezo")->count(), 1);
    EXPECT_TRUE(input<QLineEdit>(&e, "uc")->isEnabled());
    EXPECT_FALSE(input<QLineEdit>(&e, "fol_from")->isEnabled());
    input<QCheckBox>(&e, "own_ru")->setChecked(true);
    EXPECT_TRUE(input<QLineEdit>(&e, "ru")->isEnabled());
    input<QCheckBox>(&e, "foliation")->setChecked(true);
    EXPECT_TRUE(input<QLineEdit>(&e, "fol_from")->isEnabled());
    // An invalid number keeps the editor open; a disabled one never does.
    input<QLineEdit>(&e, "gamma")->setText("0");
    EXPECT_FALSE(input<QLineEdit>(&e, "gamma")->property("wajib").toBool());
    e.accept();
    EXPECT_NE(e.result(), QDialog::Accepted);
    input<QLineEdit>(&e, "gamma")->setText("18");
    // "abc" is no number either, but X is switched off for this water type, so OK ignores it. A
    // field the calculation does not use must not hold the editor open.
    input<QLineEdit>(&e, "X")->setText("abc");
    e.accept();
    EXPECT_EQ(e.result(), QDialog::Accepted);
}

TEST(SoilEditor, PiezometricSurfacesAndUsUnits) {
    Json p = proyek({soil("A")});
    p["options"]["units"] = "US";
    p["water"]["piezo_surfaces"] =
        Json::array({Json{{"name", "Upper"}, {"points", Json::array()}}, Json{{"name", ""}, {"points", Json::array()}},
                    Json{{"points", Json::array()}}});
    p["materials"][0]["piezo"] = 3;
    TuanUji h(p);
    auto d = h.buka("materials");
    EditorTanah e(*d, d->draft["materials"][0]);
    auto* cb = input<QComboBox>(&e, "piezo");
    // Three surfaces plus the leading entry that is no surface make four. The index therefore
    // equals the stored number, and 3 selects the third surface.
    ASSERT_EQ(cb->count(), 4);
    EXPECT_EQ(cb->itemText(1), "Surface 1: Upper");
    // A missing name is treated like an empty one: the entry shows the number alone, without a
    // colon.
    EXPECT_EQ(cb->itemText(3), "Surface 3");
    EXPECT_EQ(cb->currentIndex(), 3);
    EXPECT_TRUE(cb->isEnabled());
    EXPECT_EQ(e.plot->x_label, "\u03c3\u2032 (ksf)");
    EXPECT_EQ(e.plot->y_label, "\u03c4 (ksf)");
    // The end of the line is converted with the axis: 200 kPa is about 4.177 ksf.
    EXPECT_EQ(e.plot->points[1].first, 200.0 * 0.02088543423315013);
}

// ---- stage adoption

TEST(StageAdoption, NoButtonOnTheFirstStageAndOneUndoStepOnTheSecond) {
    Json a = soil("A"), b = soil("B");
    Json p = proyek({a, b});
    TuanUji h1(p);
    auto d1 = h1.buka("assign");
    // The first stage has no previous one to adopt from, so the button is not created at all.
    EXPECT_EQ(tombol(d1.get(), "Adopt from previous stage"), nullptr);

    pj::pastikan_tahap(p);
    pj::tambah_tahap(p);
    // The previous stage gives A to all three layers. Only the first differs now, so the note
    // names L1 alone. Adopting brings A, A, A back.
    p["assign"] = Json::array({b["id"], a["id"], a["id"]});
    pj::sinkron_tahap(p);
    // Through the window: the reopen runs after the dialog and its stack frame are gone.
    MainWindow w(&p);
    uji::SkripLangkah s(w);
    s.aksi.push_back([&](WorkflowDialog& d) {
        ASSERT_NE(d.catatan_assign, nullptr);
        EXPECT_TRUE(d.catatan_assign->text().endsWith(": L1.")) << d.catatan_assign->text().toStdString();
        QPushButton* b_ad = tombol(&d, "Adopt from previous stage");
        ASSERT_NE(b_ad, nullptr);
        EXPECT_EQ(b_ad->toolTip(), "Replaces the data of this step with those of the previous construction stage.");
        // A pending edit of the dialog goes into the same undo step.
        d.draft["materials"][1]["name"] = "B2";
        b_ad->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d._done);
        // An applied dialog leaves _sync empty. After a refused apply its entries are still there,
        // as the refusal tests check, so the open page goes on working.
        EXPECT_TRUE(d._sync.empty());
    });
    intip(w).open_step("assign");
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);
    EXPECT_EQ(w.proyek_terbuka()["materials"][1]["name"], "B2");
    EXPECT_EQ(w.proyek_terbuka()["assign"], Json::array({a["id"], a["id"], a["id"]}));
    // At this point the step has been opened once. The reopen waits in the event loop and runs in
    // proses(), after which the list holds "assign" twice.
    EXPECT_EQ(s.dibuka, std::vector<std::string>{"assign"});
    uji::proses();
    EXPECT_EQ(s.dibuka, (std::vector<std::string>{"assign", "assign"}));
}

// A project whose file holds exactly the size limit: every door of a step dialog that applies
// (OK, the adoption, a new analysis) meets the window's refusal of a bigger project. The
// dialog stays open with its draft and the sentence on its error line; nothing is applied
// and no step reopens.
TEST(StageAdoption, AtTheSizeLimitARefusedApplyKeepsTheDialogAndItsDraft) {
    Json dua = pj::load_project("p.kvrno", pj::teks_proyek(pj::example_project("slope")));
    pj::pastikan_tahap(dua);
    pj::tambah_tahap(dua);
    pj::sinkron_tahap(dua);
    // The stages are passed along, so the project built to the limit already contains them. Adding
    // a stage afterwards would make the file bigger than allowed before the test begins.
    const Json lain{{"stages", dua["stages"]}, {"stage", dua["stage"]}};
    const Json p = pj::load_project("limit.kvrno", kavreno::test::teks_di_batas(pj::MAX_DATA_BYTES, lain));
    // Stages count from 0, so 1 is the second one. On the first stage the Adopt button used below
    // would not exist.
    ASSERT_EQ(p.value("stage", 0), 1);
    // Pairs a step with the way its dialog is made to apply. The ASSERTs inside leave only the
    // small function, so the checks after tekan(d) still run and report the failure.
    const std::vector<std::pair<std::string, std::function<void(WorkflowDialog&)>>> pintu{
        {"project", [](WorkflowDialog& d) { d.accept(); }},
        {"assign",
         [](WorkflowDialog& d) {
             QPushButton* b = tombol(&d, "Adopt from previous stage");
             ASSERT_NE(b, nullptr);
             b->click();
         }},
        {"analysis",
         [](WorkflowDialog& d) {
             auto* b = d.findChild<QPushButton*>(QStringLiteral("analysis_add"));
             ASSERT_NE(b, nullptr);
             b->click();
         }},
    };
    for (const auto& [langkah, tekan] : pintu) {
        MainWindow w(&p);
        const Json sebelum = w.proyek_terbuka();
        uji::SkripLangkah s(w);
        // The loop's structured bindings are captured under names of their own, since some
        // compilers reject a plain capture of them.
        s.aksi.push_back([&, &tekan = tekan, &langkah = langkah](WorkflowDialog& d) {
            // A pending edit that makes the file a few bytes bigger.
            d.draft["materials"][0]["name"] = d.draft["materials"][0].value("name", std::string()) + " (edited)";
            // Counted before the press: a refusal has to leave every entry in place, whereas a
            // successful apply empties the list.
            const std::size_t n_sync = d._sync.size();
            tekan(d);
            EXPECT_NE(d.result(), QDialog::Accepted) << langkah;
            EXPECT_FALSE(d._done) << langkah;
            EXPECT_EQ(d._sync.size(), n_sync) << langkah;
            const QString baris = d.error->text();
            EXPECT_TRUE(baris.startsWith(QStringLiteral("The project would make a file of ")) &&
                        baris.endsWith(QStringLiteral(". The change was not made.")))
                << langkah << ": " << baris.toStdString();
            EXPECT_TRUE(d.draft["materials"][0]["name"].get<std::string>().ends_with(" (edited)")) << langkah;
            // The refused dialog is still open and has to be closed here, so that open_step can
            // return.
            d.reject();
        });
        intip(w).open_step(langkah);
        // Gives a wrongly queued reopen the chance to run. It would appear as a second entry in
        // dibuka.
        uji::proses();
        EXPECT_EQ(s.dibuka, std::vector<std::string>{langkah});
        // Compared inside EXPECT_TRUE so that a failure does not print two projects of the size
        // limit.
        EXPECT_TRUE(w.proyek_terbuka() == sebelum) << langkah;
        EXPECT_TRUE(intip(w).undo_stack.empty()) << langkah;
    }
}

// Soil Parameters → Edit Soil through the real window, the keys typed at a person's pace:
// the error line of a refused unit weight follows the field as its red mark does.
TEST(SoilEditor, TheErrorLineFollowsTheRefusedField) {
    Json a = soil("A");
    const Json p = proyek({a});
    auto jeda = [](int ms = 60) { QTest::qWait(ms); };
    std::vector<std::string> baris;
    bool dijalankan = false;
    atur_jalankan_editor_tanah([&](EditorTanah& e) {
        dijalankan = true;
        e.show();
        QApplication::setActiveWindow(&e);
        // Keys go to the widget that has the focus, and the application has one only while a
        // window of its own is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&e));
        auto* ed = e.findChild<QLineEdit*>(QStringLiteral("input_gamma"));
        EXPECT_TRUE(ed);
        // An ASSERT cannot be used in a function that returns a value, so the missing field is
        // reported above and the editor is cancelled by hand.
        if (!ed) return static_cast<int>(QDialog::Rejected);
        auto isi = [&](const char* teks) {
            ed->setFocus(Qt::TabFocusReason);
            jeda();
            // Selects the old text so that the first key replaces it. Without this, "18" would be
            // added to the "-3" already there.
            ed->selectAll();
            for (const char* c = teks; *c; ++c) {
                QTest::keyClick(QApplication::focusWidget(), *c);
                jeda(40);
            }
        };
        // Four readings follow: OK with -3 gives the sentence; a valid 18 clears it without
        // another OK; 1e309, too large for a double, is refused with its text as typed; typing -3
        // over it changes the sentence at once, again without OK.
        isi("-3");
        e.accept();
        baris.push_back(e.error->text().toStdString());
        isi("18");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        jeda();
        baris.push_back(e.error->text().toStdString());
        isi("1e309");
        e.accept();
        baris.push_back(e.error->text().toStdString());
        isi("-3");
        baris.push_back(e.error->text().toStdString());
        e.reject();
        return e.result();
    });
    MainWindow w(&p);
    uji::SkripLangkah s(w);
    s.aksi.push_back([&](WorkflowDialog& d) {
        d.t_soil->setCurrentCell(0, 0);
        QPushButton* b = tombol(&d, "Edit Soil");
        ASSERT_NE(b, nullptr);
        b->click();
        // The editor has returned by now, and the step dialog is cancelled too, so that open_step
        // comes back.
        d.reject();
    });
    intip(w).open_step("materials");
    uji::proses();
    // The handler holds references to baris and dijalankan, so it must not outlive this test.
    atur_jalankan_editor_tanah({});
    EXPECT_TRUE(dijalankan);
    const std::string kurang = "Unit weight \u03b3: Enter between 0.1 and 10000. Current value: -3";
    EXPECT_EQ(baris, (std::vector<std::string>{kurang, "", "Unit weight \u03b3: Enter between 0.1 and 10000. Current value: 1e309", kurang}));
}

// ---- the Assign page

TEST(AssignPage, LayersAndPolygonsWithTheirSoils) {
    Json a = soil("A"), b = soil("B");
    Json p = proyek({a, b});
    // The third id belongs to no soil, as does the one of the second polygon below.
    p["assign"] = Json::array({a["id"], b["id"], "gone00000000"});
    p["regions"] = Json::array({Json{{"name", "Fill"}, {"material", b["id"]}, {"points", Json::array()}},
                               Json{{"name", ""}, {"material", "gone00000000"}, {"points", Json::array()}}});
    TuanUji h(p);
    auto d = h.buka("assign");
    QTableWidget* t = d->t_assign;
    ASSERT_EQ(t->rowCount(), 5);
    EXPECT_EQ(d->catatan_assign, nullptr);
    // The depths add up the thicknesses 4, 6 and 5 from 0 downwards: -4, -10, -15. Layers come
    // first, then polygons, and a polygon without a name is called after its number.
    const char* erwartet[5][3] = {{"L1", "Layer 1", "z 0 \u2192 -4 m"},
                                  {"L2", "Layer 2", "z -4 \u2192 -10 m"},
                                  {"L3", "Layer 3", "z -10 \u2192 -15 m"},
                                  {"I1", "Fill", "interface polygon"},
                                  {"I2", "Interface 2", "interface polygon"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(sel(t, r, c), erwartet[r][c]) << r << c;
    auto combo = [&](int r) { return qobject_cast<QComboBox*>(t->cellWidget(r, 3)); };
    EXPECT_EQ(combo(0)->currentIndex(), 0);
    EXPECT_EQ(combo(1)->currentIndex(), 1);
    EXPECT_EQ(combo(3)->currentText(), "B");
    // A soil id that names no soil: no entry shown, and choosing the first soil writes it.
    EXPECT_EQ(combo(2)->currentIndex(), -1);
    EXPECT_EQ(combo(4)->currentIndex(), -1);
    EXPECT_TRUE(h.digambar.empty());
    combo(2)->setCurrentIndex(0);
    EXPECT_EQ(d->draft["assign"][2], a["id"]);
    EXPECT_EQ(h.digambar.size(), 1u);
    combo(4)->setCurrentIndex(0);
    EXPECT_EQ(d->draft["regions"][1]["material"], a["id"]);
    combo(0)->setCurrentIndex(1);
    EXPECT_EQ(d->draft["assign"][0], b["id"]);
    // Layer and polygon are written separately: giving the first layer another soil leaves the
    // first polygon's own entry alone.
    EXPECT_EQ(d->draft["regions"][0]["material"], b["id"]);
    EXPECT_EQ(h.digambar.size(), 3u);
    // Reads the middle pixel of the icon, away from any border. It has the colour of the second
    // soil's row.
    EXPECT_EQ(combo(0)->itemIcon(1).pixmap(14, 14).toImage().pixelColor(7, 7).name(), "#c9a24b");
    EXPECT_EQ(d->cb_klik->currentIndex(), 0);
    EXPECT_GE(d->cb_klik->minimumWidth(), 180);
}

TEST(AssignPage, ShortAssignmentIsPaddedAndTheOldFormShowsInterfaces) {
    Json a = soil("A"), b = soil("B");
    // B stands first in the list, which makes the padding visible: the two missing layers get the
    // first soil of the list, not A, the last one assigned.
    Json p = proyek({b, a});
    p["assign"] = Json::array({a["id"]});
    TuanUji h(p);
    auto d = h.buka("assign");
    EXPECT_EQ(d->draft["assign"], Json::array({a["id"], b["id"], b["id"]}));
    // The padding happens while the page opens and does not count as a change to be drawn.
    EXPECT_TRUE(h.digambar.empty());

    Json f = pj::example_project("slope");
    // This example has no base box, so its layers come from interfaces. Two interfaces give two
    // rows: the first reaches down to interface 2, the second to the bottom of the model.
    ASSERT_FALSE(pj::ada_dasar(f));
    TuanUji h2(f);
    auto d2 = h2.buka("assign");
    ASSERT_EQ(f["geometry"]["interfaces"].size(), 2u);
    ASSERT_EQ(d2->t_assign->rowCount(), 2);
    EXPECT_EQ(sel(d2->t_assign, 0, 2), "ground surface \u2192 interface 2");
    EXPECT_EQ(sel(d2->t_assign, 1, 2), "interface 2 \u2192 model bottom");
}

TEST(AssignPage, CanvasAssignmentHandsTheChosenSoilAndSurvivesTheReturn) {
    Json a = soil("A"), b = soil("B");
    Json p = proyek({a, b});
    pj::pastikan_tahap(p);
    pj::tambah_tahap(p);
    TuanUji h(p);
    auto d = h.buka("assign");
    EXPECT_TRUE(d->catatan_assign->text().startsWith("Same soils as ")) << d->catatan_assign->text().toStdString();
    // Chooses B as the soil to hand out. It travels to the canvas under the key "_baru", while the
    // layers stay as they are for now.
    d->cb_klik->setCurrentIndex(1);
    QPushButton* knopf = tombol(d.get(), "Assign on canvas");
    ASSERT_NE(knopf, nullptr);
    EXPECT_EQ(knopf->toolTip(),
              "Click layers on the canvas to give them the chosen soil; right-click, Enter or Esc returns here.");
    knopf->click();
    EXPECT_EQ(d->result(), GAMBAR);
    // Checked before use, because everything below reads from it: the step to return to, the
    // draft, and the starting state.
    ASSERT_TRUE(h.tunda.has_value());
    EXPECT_EQ(h.tunda->tujuan, "assign");
    EXPECT_EQ(h.tunda->draft["_baru"], (Json{{"mid", b["id"]}}));
    // What the canvas does with two clicks, then Esc: the page is rebuilt on that draft.
    Json draft = h.tunda->draft;
    // "_baru" serves only the canvas and must not remain in the draft the page is rebuilt on.
    draft.erase("_baru");
    draft["assign"][1] = b["id"];
    const Json awal = h.tunda->awal;
    // The starting state goes back in beside the draft, so the reopened dialog receives both the
    // changed project and the one it began with.
    auto d2 = h.buka("assign", &draft, &awal);
    EXPECT_EQ(qobject_cast<QComboBox*>(d2->t_assign->cellWidget(1, 3))->currentText(), "B");
    EXPECT_TRUE(d2->catatan_assign->text().endsWith(": L2.")) << d2->catatan_assign->text().toStdString();
    // The assignment survives the return, but the choice of soil for clicking does not: it starts
    // again at the first soil.
    EXPECT_EQ(d2->cb_klik->currentIndex(), 0);
    d2->accept();
    ASSERT_EQ(h.diterapkan.size(), 1u);
    EXPECT_EQ(h.diterapkan[0]["assign"][1], b["id"]);
}

TEST(AssignPage, WithoutSoilsNothingCanBeChosen) {
    Json p = proyek({});
    TuanUji h(p);
    auto d = h.buka("assign");
    EXPECT_EQ(d->draft["assign"], Json::array({nullptr, nullptr, nullptr}));
    EXPECT_EQ(qobject_cast<QComboBox*>(d->t_assign->cellWidget(0, 3))->count(), 0);
    // The button still works without soils: the canvas is then handed a null id.
    tombol(d.get(), "Assign on canvas")->click();
    EXPECT_EQ(h.tunda->draft["_baru"], (Json{{"mid", nullptr}}));
}

TEST(StageAdoption, ARefusalStaysInTheDialog) {
    Json p = proyek({soil("A")});
    pj::pastikan_tahap(p);
    pj::tambah_tahap(p);
    TuanUji h(p);
    auto d = h.buka("assign");
    const std::size_t n_sync = d->_sync.size();
    // The buttons present before the call. The page may already have an Adopt button of its own,
    // so the new one is found as the one missing from this list, not by its caption.
    const auto vorher = d->findChildren<QPushButton*>();
    // "analysis" cannot be adopted, so a click on this button has to end in a refusal: a sentence
    // on the error line, nothing applied, and the dialog still in use.
    d->_tombol_adopsi("analysis");
    QPushButton* neu = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (!vorher.contains(b)) neu = b;
    ASSERT_NE(neu, nullptr);
    neu->click();
    EXPECT_EQ(d->error->text(), "Adopt water, loads, reinforcement, earthwork or assign.");
    EXPECT_TRUE(h.diterapkan.empty());
    EXPECT_FALSE(d->_done);
    EXPECT_EQ(d->_sync.size(), n_sync);
    // A reopen would run from the event loop, so the test waits a moment before it checks that
    // none came.
    QTest::qWait(5);
    EXPECT_TRUE(h.dibuka.empty());
}

TEST(SoilEditor, AnEmptyNameIsMarkedRequiredAndOkStillTakesIt) {
    // An empty or blank name is marked as required, but the mark only advises: OK takes the
    // soil, and the input checks and the command language accept the same name, through Add
    // Soil and Edit Soil alike.
    const struct {
        const char* name;
        const char* befehl;  // the same soil added in the command language
    } kasus[] = {{"", "add materials name=\"\""}, {"   ", "add materials name=\"   \""}, {"Clay", "add materials name=Clay"}};
    for (const auto& k : kasus) {
        for (const bool baru : {true, false}) {
            TuanUji h(proyek({soil("A")}));
            auto d = h.buka("materials");
            bool merah = true;
            {
                Jawab j([&](EditorTanah& e) {
                    auto* nama = input<QLineEdit>(&e, "name");
                    // Clearing first makes sure the text changes even for the empty name. A
                    // setText("") on an empty field emits nothing.
                    nama->clear();
                    nama->setText(QString::fromUtf8(k.name));
                    merah = nama->property("wajib").toBool() || nama->toolTip().startsWith(QStringLiteral("Required"));
                    e.accept();
                    return e.result();
                });
                if (baru) d->_soil_add();
                else d->_soil_edit();
                ASSERT_EQ(j.dibuka.size(), 1u);
            }
            // Adding gives two soils and editing leaves one, so n - 1 is the row concerned in both
            // cases.
            const std::size_t n = baru ? 2u : 1u;
            const bool diterima = d->draft["materials"].size() == n && d->draft["materials"][n - 1]["name"] == k.name;
            const Json p = d->kanon();
            const std::vector<std::string> temuan = pj::issues(p);
            EXPECT_TRUE(diterima) << "'" << k.name << "' " << baru;
            EXPECT_EQ(merah, std::string(k.name) != "Clay") << "'" << k.name << "' " << baru;
            EXPECT_TRUE(temuan.empty()) << "'" << k.name << "' " << (temuan.empty() ? "" : temuan[0]);
            EXPECT_EQ(sel(d->t_soil, int(n) - 1, 4), "OK");

            kavreno::app::Session s(&p);
            // The same name has to pass through the command language too, on the project the
            // dialog has just produced, and the check afterwards must find nothing to complain
            // about.
            const auto tambah = s._command(k.befehl);
            EXPECT_TRUE(tambah.ok) << tambah.text;
            EXPECT_EQ(s._command("check").text, "Ready to run.") << k.befehl;
        }
    }
}

// Every enabled input that holds a refused value blocks OK, also after a mode switch has
// hid its row: the error line names it, and the stored value stays the earlier one.
TEST(SoilEditor, ARefusedValueInAHiddenRowBlocksOkWithItsLine) {
    struct Kasus {
        const char* key;
        const char* teks;
        const char* mode;
        int entri;
        const char* label;
    };
    // Each case pairs a field with the mode that hides its row: porosity hides the saturated
    // weight, total stress hides the friction angle.
    for (const Kasus& k : {Kasus{"gamma_sat", "0", "_uplift", 1, "Saturated \u03b3sat"},
                           Kasus{"phi", "95", "_ss", 1, "Friction angle \u03c6\u2032 [\u00b0]"}}) {
        TuanUji h(proyek({soil("A")}));
        auto d = h.buka("materials");
        EditorTanah e(*d, d->draft["materials"][0]);
        const Json lama = e.copy[k.key];
        // The order matters: the refused text goes in while the row is still shown, and the mode
        // switch then hides it. OK has to find it there all the same.
        input<QLineEdit>(&e, k.key)->setText(k.teks);
        input<QComboBox>(&e, k.mode)->setCurrentIndex(k.entri);
        e.accept();
        EXPECT_NE(e.result(), QDialog::Accepted) << k.key;
        const QString baris = e.error->text();
        EXPECT_TRUE(baris.startsWith(QString::fromUtf8(k.label) + QStringLiteral(": ")) &&
                    baris.endsWith(QStringLiteral("Current value: ") + QString::fromLatin1(k.teks)))
            << k.key << ": " << baris.toStdString();
        EXPECT_EQ(e.copy[k.key], lama) << k.key;
    }
}

TEST(SoilEditor, OkWithARefusedValueSaysWhyInTheRedErrorLineAndFocusesTheField) {
    TuanUji h(proyek({soil("A")}));
    auto d = h.buka("materials");
    EditorTanah e(*d, d->draft["materials"][0]);
    e.show();
    QTest::qWait(5);
    ASSERT_NE(e.error, nullptr);
    EXPECT_EQ(e.error->objectName(), "ErrorText");
    EXPECT_TRUE(e.error->text().isEmpty());
    // The error line is drawn in the palette's error colour, not as a grey caption.
    e.error->setText(QStringLiteral("x"));
    // The colour comes from the style sheet, which reaches the label's palette only once the label
    // has been polished.
    e.error->ensurePolished();
    EXPECT_EQ(e.error->palette().color(QPalette::WindowText), QColor(QStringLiteral("#B3261E")));
    e.error->clear();

    auto* gamma = input<QLineEdit>(&e, "gamma");
    auto* c = input<QLineEdit>(&e, "c");
    ASSERT_NE(gamma, nullptr);
    ASSERT_NE(c, nullptr);
    const struct {
        const char* gamma;
        const char* c;
        QLineEdit* fokus;
        const char* pesan;  // nullptr: accepted
    } kasus[] = {
        {"-5", "abc", gamma, "Unit weight \u03b3: Enter between 0.1 and 10000. Current value: -5"},
        {"18", "abc", c, "Cohesion c\u2032: Enter between 0 and 100000. Current value: abc"},
        {"18", "-1", c, "Cohesion c\u2032: Enter between 0 and 100000. Current value: -1"},
        {"18", "12", nullptr, nullptr},
    };
    for (const auto& k : kasus) {
        gamma->setText(QString::fromUtf8(k.gamma));
        c->setText(QString::fromUtf8(k.c));
        // Resets the result, so that each case shows the outcome of its own accept() and nothing
        // left from the one before.
        e.setResult(QDialog::Rejected);
        e.accept();
        if (k.pesan) {
            EXPECT_NE(e.result(), QDialog::Accepted) << k.gamma << " " << k.c;
            EXPECT_EQ(e.error->text().toStdString(), k.pesan);
            // The dialog's own focusWidget() gives the child last given the focus inside it, so
            // the check holds even if the window is not active on the desktop.
            EXPECT_EQ(e.focusWidget(), k.fokus) << k.pesan;
        } else {
            EXPECT_EQ(e.result(), QDialog::Accepted);
            EXPECT_TRUE(e.error->text().isEmpty());
            EXPECT_EQ(e.hasil()["gamma"], 18.0);
            EXPECT_EQ(e.hasil()["c"], 12.0);
        }
    }
}
