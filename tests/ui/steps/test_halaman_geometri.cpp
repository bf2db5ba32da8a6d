// The Soil Layers and Interfaces steps over a stand-in host: the layer table and its
// edits, the interface polygons, rigid bodies and stage earthwork tabs.
#include "tuan_uji.hpp"

#include "project/core/kotak.hpp"
#include "project/core/tahap.hpp"
#include "project/core/units.hpp"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Builds a project whose section is a stack of base layers hanging from top, layers holding the
// thicknesses from the uppermost down. With top 10 and layers 4 and 6 the layer bottoms lie at 6
// and 0. Tests that need other soils or units change the returned project before handing it to the
// host.
Json proyek_lapis(double top, Json layers, std::size_t regions = 0) {
    Json p = kavreno::project::new_project();
    p["geometry"]["base"] = Json{{"top", top}, {"layers", layers}};
    // The first material of a new project serves the layers and the polygons alike, so a test that
    // must tell the soils apart overwrites assign itself.
    const Json soil = p["materials"][0]["id"];
    p["assign"] = Json::array();
    // One soil entry per thickness keeps assign as long as layers; the entries are matched by
    // position.
    for (std::size_t i = 0; i < layers.size(); ++i) p["assign"].push_back(soil);
    p["regions"] = Json::array();
    // Each polygon is the same triangle resting on the top of the layers: for top 10 its corners
    // are (0, 10), (10, 10) and (0, 12). They share the name R, so captions differ only by their
    // number.
    for (std::size_t i = 0; i < regions; ++i)
        p["regions"].push_back(Json{{"name", "R"},
                                   {"material", soil},
                                   {"points", Json::array({Json::array({0.0, top}), Json::array({10.0, top}),
                                                          Json::array({0.0, top + 2.0})})}});
    // Runs last because the interfaces of the section are rebuilt from the base box set above; a
    // change of the base after this call would leave them at the earlier shape.
    kavreno::project::susun_geometri(p);
    return p;
}

// Found by object name, null when the step has no such table. Tests keep the pointer across edits,
// adds and removals, so the page has to refill this one widget instead of replacing it.
QTableWidget* tabel_lapis(WorkflowDialog& d) { return d.findChild<QTableWidget*>("LayerTable"); }

// Several labels carry the object name Caption, so the summary is told from them by a piece of its
// text that fits both the singular and the plural form.
QString ringkasan(WorkflowDialog& d) {
    for (QLabel* l : d.findChildren<QLabel*>("Caption"))
        if (l->text().contains(QStringLiteral(" interface polygon"))) return l->text();
    // An empty text makes the caller's comparison fail with a readable message when no summary is
    // found.
    return {};
}

// Finds a button below a widget by its whole caption, with or without two leading blanks.
// Comparing whole texts keeps "Add" from matching "Add Row". The search goes through nested
// children and takes the first match, so a caption used on several tabs must be looked up from its
// own tab.
template <class W = QPushButton>
W* tombol(QWidget* dalam, const QString& teks) {
    const QString gambar = QString(QStringLiteral("  ")).append(teks);
    for (W* b : dalam->findChildren<W*>())
        if (b->text() == teks || b->text() == gambar) return b;
    // Null also serves as a result: tests use it to show that a button is not offered in some
    // state.
    return nullptr;
}

// Collects the captions from top to bottom, so one comparison checks their number, order and
// wording.
QStringList isi_daftar(QListWidget* l) {
    QStringList s;
    for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
    return s;
}

// The last input table of the page that was not taken out of it (taken ones are hidden
// until their deletion).
// The input tables of a page in creation order (they carry no meta-object of their own).
std::vector<InputTable*> tabel_input(QWidget* halaman) {
    // Tables already taken out of the page but not yet deleted are still among the results.
    // Callers therefore either skip the hidden ones, as tabel_titik does, or take the front, which
    // is the table created first.
    std::vector<InputTable*> out;
    for (QWidget* w : halaman->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<InputTable*>(w)) out.push_back(t);
    return out;
}

// Overwrites its candidate while walking in creation order, so the table created last wins. On the
// earthwork tab the list of earthworks is itself an input table and would be returned if no points
// table stood after it.
InputTable* tabel_titik(QWidget* halaman) {
    InputTable* t = nullptr;
    // isHidden is true only for widgets hidden explicitly. isVisible would not do here, since it
    // is false for everything in a dialog that was not shown or on a tab that is not in front.
    for (InputTable* it : tabel_input(halaman))
        if (!it->isHidden()) t = it;
    return t;
}

// Runs pending work and then carries out the deletions asked for with deleteLater. processEvents
// alone does not deliver those when called outside a running event loop, hence the explicit
// DeferredDelete call; the last pass handles whatever the deletions posted. Pointers to replaced
// widgets are dangling afterwards and must be fetched again.
void tunggu() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The geometry step has one tab widget with the interfaces at index 0, the rigid bodies at 1 and,
// when present, the stage earthwork at 2. Tests reach the pages by these indices.
QTabWidget* tab_dari(WorkflowDialog& d) { return d.findChild<QTabWidget*>(); }

}  // namespace

// ---- Soil Layers

TEST(LayersStep, TableSummaryAndSingleLayer) {
    // The model bottom follows from the thicknesses: 10 - (5 + 5 + 5) = -5.
    TuanUji h(proyek_lapis(10.0, Json::array({5.0, 5.0, 5.0}), 2));
    auto d = h.buka("layers");
    QTableWidget* t = tabel_lapis(*d);
    ASSERT_TRUE(t);
    EXPECT_EQ(ringkasan(*d), "3 layers \u00b7 top z 10 m \u00b7 model bottom -5 m \u00b7 2 interface polygons");
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Thickness t (m)");
    EXPECT_EQ(t->horizontalHeaderItem(3)->text(), "Bottom z (m)");
    // Layer numbers count from 1 while rows count from 0. The top of row 1 is 10 - 5 = 5, and the
    // bottom of row 2 is the model bottom.
    EXPECT_EQ(t->item(2, 0)->text(), "3");
    EXPECT_EQ(t->item(1, 2)->text(), "5");
    EXPECT_EQ(t->item(2, 3)->text(), "-5");
    // Number and top are derived from the layers above and take no input; a layer is edited
    // through its thickness in column 1 or its bottom in column 3.
    EXPECT_FALSE(t->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(t->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(t->item(0, 3)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(t->editTriggers() & QAbstractItemView::DoubleClicked);
    EXPECT_TRUE(t->editTriggers() & QAbstractItemView::AnyKeyPressed);
    // The sum is checked, so the share of the single columns may change as long as their total
    // stays.
    EXPECT_EQ(t->columnWidth(0) + t->columnWidth(1) + t->columnWidth(2) + t->columnWidth(3), 416);
    // The page opens with the thickness of the first layer current, which gives Remove Selected a
    // row to work on at once.
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_EQ(t->currentColumn(), 1);
    EXPECT_TRUE(tombol(d.get(), "Remove Selected")->isEnabled());
    EXPECT_TRUE(tombol(d.get(), QStringLiteral("Templates\u2026")));

    // With one layer and one polygon both nouns turn singular, and the removal is blocked because
    // a base needs at least one layer. The bottom is 10 - 4 = 6.
    TuanUji satu(proyek_lapis(10.0, Json::array({4.0}), 1));
    auto e = satu.buka("layers");
    EXPECT_EQ(ringkasan(*e), "1 layer \u00b7 top z 10 m \u00b7 model bottom 6 m \u00b7 1 interface polygon");
    EXPECT_FALSE(tombol(e.get(), "Remove Selected")->isEnabled());

    Json us = proyek_lapis(10.0, Json::array({4.0}));
    us["options"]["units"] = "US";
    // A project without the regions key must be counted as having no polygons, not fail on the
    // lookup.
    us.erase("regions");
    TuanUji h_us(us);
    auto f = h_us.buka("layers");
    EXPECT_EQ(tabel_lapis(*f)->horizontalHeaderItem(2)->text(), "Top z (ft)");
    // Only the tail of the summary is compared, so the check does not depend on how the elevations
    // are written in feet.
    EXPECT_TRUE(ringkasan(*f).endsWith(QStringLiteral(" ft \u00b7 0 interface polygons")));
}

// Setting the text of an item raises itemChanged, which the page takes as a commit and answers
// before setText returns. Each expectation can therefore follow its edit directly, without running
// the event loop.
TEST(LayersStep, CellEditsStoreRefuseAndKeepUntouchedDigits) {
    TuanUji h(proyek_lapis(10.0, Json::array({4.0, 6.0})));
    auto d = h.buka("layers");
    QTableWidget* t = tabel_lapis(*d);
    // A reference into the draft, so the lines below read the live values. It holds as long as the
    // page changes the base in place.
    const Json& base = d->draft["geometry"]["base"];

    // The bottom of layer 1 typed 7: three thick, layer 2 keeps 6, the model bottom is 1.
    t->item(0, 3)->setText("7");
    EXPECT_EQ(base["layers"], Json::array({3.0, 6.0}));
    EXPECT_EQ(t->item(1, 3)->text(), "1");
    EXPECT_EQ(d->error->text(), "");
    // One commit gives one preview, and opening a project that already has base layers gave none.
    EXPECT_EQ(h.digambar.size(), 1u);
    EXPECT_EQ(t->currentRow(), 0);

    // A decimal comma is read like a point. Layer 2 now reaches from 7 down to 7 - 2.5 = 4.5, the
    // figures the refusals below fall back to.
    t->item(1, 1)->setText("2,5");
    EXPECT_EQ(base["layers"][1].get<double>(), 2.5);
    EXPECT_EQ(t->currentRow(), 1);

    // Cell, typed text and expected message. In column 3 the thickness is the layer's top minus
    // the typed bottom: 10 - 10 = 0 for the first layer and 7 - 9 = -2 for the second, both
    // refused. "inf" and "0x1" are there because common number parsers accept them.
    const struct {
        int r, c;
        const char* teks;
        const char* pesan;
    } tolak[] = {
        {0, 1, "abc", "Enter a number."},
        {0, 1, "", "Enter a number."},
        {0, 1, "inf", "Enter a number."},
        {0, 1, "0x1", "Enter a number."},
        {0, 3, "10", "The thickness must be positive (the bottom lies below the top)."},
        {1, 3, "9", "The thickness must be positive (the bottom lies below the top)."},
        {1, 1, "-2", "The thickness must be positive (the bottom lies below the top)."},
    };
    for (const auto& k : tolak) {
        // Counted before the edit, because a refusal draws the preview once more as well.
        const std::size_t gambar = h.digambar.size();
        t->item(k.r, k.c)->setText(k.teks);
        EXPECT_EQ(d->error->text(), k.pesan) << k.teks;
        EXPECT_EQ(base["layers"], Json::array({3.0, 2.5})) << k.teks;
        // The refused text is replaced by the value still stored: thickness 3 or 2.5 in column 1,
        // bottom 7 or 4.5 in column 3.
        EXPECT_EQ(t->item(k.r, k.c)->text(), k.c == 1 ? (k.r == 0 ? "3" : "2.5") : (k.r == 0 ? "7" : "4.5"));
        EXPECT_EQ(h.digambar.size(), gambar + 1) << k.teks;
    }

    // A commit of the unchanged display keeps every stored digit and the error shown.
    t->item(0, 1)->setText("0.333333");
    EXPECT_EQ(d->draft["geometry"]["base"]["layers"][0].get<double>(), 0.333333);
    // Puts a number with more digits than the cell shows into the draft. Its display is again
    // 0.333333, so reading the cell back would cut the stored third short.
    d->draft["geometry"]["base"]["layers"][0] = 1.0 / 3.0;
    d->error->setText("kept");
    const std::size_t gambar = h.digambar.size();
    // Setting an equal text on an item raises no signal, so the commit is sent by hand. The page
    // has to notice that the display matches the stored value and then leave the number, the
    // message and the preview alone.
    emit t->itemChanged(t->item(0, 1));
    EXPECT_EQ(d->draft["geometry"]["base"]["layers"][0].get<double>(), 1.0 / 3.0);
    EXPECT_EQ(d->error->text(), "kept");
    EXPECT_EQ(h.digambar.size(), gambar);
}

// Base layers beyond the reach of the section's coordinates are refused on the page in the
// check's words: a typed thickness at its cell, the top of the layers and the model edges at
// OK. Nothing is applied and the layers keep their numbers.
TEST(LayersStep, NumbersBeyondTheReachAreRefusedInWords) {
    TuanUji h(proyek_lapis(10.0, Json::array({4.0, 6.0})));
    auto d = h.buka("layers");
    QTableWidget* t = tabel_lapis(*d);
    // 1e307 is a finite number and passes the number check. The bottom is 10 - 4 - 1e307, which
    // rounds to -1e307, so the refusal has to come from the limit on coordinates.
    t->item(1, 1)->setText("1e307");
    EXPECT_EQ(d->error->text().toStdString(),
              "Geometry: the bottom of base layer 2 (z = -1e+307) lies beyond \u00b11e15 m, farther out than the section "
              "can hold; make the layers thinner.");
    EXPECT_EQ(d->draft["geometry"]["base"]["layers"], Json::array({4.0, 6.0}));
    // Both fields take 2e15, beyond the limit of 1e15. The texts are only the beginnings of the
    // messages, hence the startsWith below.
    const std::pair<const char*, const char*> kasus[] = {
        {"input_top", "Geometry: the top of the base layers (z = 2000000000000000.0) lies beyond"},
        {"input_x_max", "Geometry: the model width of the base layers (x_min = 0.0, x_max = 2000000000000000.0)"},
    };
    for (const auto& [nama, kalimat] : kasus) {
        // A new host and dialog for each field, so the number left in the first cannot cause the
        // refusal expected from the second.
        TuanUji g(proyek_lapis(10.0, Json::array({4.0, 6.0})));
        auto e = g.buka("layers");
        auto* f = e->findChild<QLineEdit*>(nama);
        ASSERT_TRUE(f) << nama;
        f->setText("2e15");
        e->accept();
        EXPECT_TRUE(g.diterapkan.empty()) << nama;
        EXPECT_TRUE(e->error->text().startsWith(QString::fromUtf8(kalimat))) << e->error->text().toStdString();
    }
}

TEST(LayersStep, AddAndRemoveAreJournalledAndKeepARowCurrent) {
    Json p = proyek_lapis(10.0, Json::array({1.0, 2.0, 3.0, 3.5}));
    const Json a = p["materials"][0]["id"];
    // Four different entries show which soil leaves with a removed layer; with equal ones a
    // shifted assign array would go unnoticed.
    p["assign"] = Json::array({a, "b", "c", "d"});
    TuanUji h(p);
    auto d = h.buka("layers");
    QTableWidget* t = tabel_lapis(*d);
    // Row 1 is the second layer, 2.0 thick with soil "b". Both arrays lose their entry at the same
    // index, and the journal names the layer by its number counted from 1.
    t->setCurrentCell(1, 1);
    tombol(d.get(), "Remove Selected")->click();
    EXPECT_EQ(d->draft["geometry"]["base"]["layers"], Json::array({1.0, 3.0, 3.5}));
    EXPECT_EQ(d->draft["assign"], Json::array({a, "c", "d"}));
    EXPECT_EQ(t->currentRow(), 1);
    EXPECT_EQ(h.dijurnal, std::vector<std::string>{"layer remove 2"});

    // A new layer is a copy of the lowest one, here 3.5 thick with soil "d", placed below it and
    // made current.
    tombol(d.get(), "Add Soil Layer")->click();
    EXPECT_EQ(d->draft["geometry"]["base"]["layers"], Json::array({1.0, 3.0, 3.5, 3.5}));
    EXPECT_EQ(d->draft["assign"], Json::array({a, "c", "d", "d"}));
    EXPECT_EQ(t->currentRow(), 3);
    EXPECT_EQ(h.dijurnal.back(), "layer add");

    // Removing the last row leaves nothing at index 3, so the current row moves up to 2 and a
    // further removal still has a target.
    t->setCurrentCell(3, 1);
    tombol(d.get(), "Remove Selected")->click();
    EXPECT_EQ(t->currentRow(), 2);
    EXPECT_EQ(h.dijurnal.back(), "layer remove 4");

    // A refusal of the section's own rules shows and changes nothing.
    d->draft["geometry"]["base"]["layers"][2] = 0.0;
    tombol(d.get(), "Add Soil Layer")->click();
    EXPECT_EQ(d->error->text(), "The thickness must be positive.");
    EXPECT_EQ(d->draft["geometry"]["base"]["layers"].size(), 3u);
    // A refused add leaves no journal entry: the last one is still the removal made before it.
    EXPECT_EQ(h.dijurnal.back(), "layer remove 4");
}

TEST(LayersStep, TopFieldFollowsEveryKeystrokeAndTheTableStaysSixRowsHigh) {
    TuanUji h(proyek_lapis(10.0, Json::array({4.0, 6.0})));
    auto d = h.buka("layers");
    QTableWidget* t = tabel_lapis(*d);
    // A row other than the first is made current, so a refill that falls back to row 0 would show.
    t->setCurrentCell(1, 1);
    auto* top = d->findChild<QLineEdit*>("input_top");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->toolTip(), "Elevation of the top of layer 1; slopes above it are interfaces.");
    // QLineEdit::setText announces neither textEdited nor editingFinished, so the page must follow
    // the plain change of text. With the top at 12 the second layer reaches from 12 - 4 = 8 down
    // to 8 - 6 = 2.
    top->setText("12");
    EXPECT_EQ(d->draft["geometry"]["base"]["top"].get<double>(), 12.0);
    EXPECT_EQ(t->item(1, 2)->text(), "8");
    EXPECT_EQ(t->item(1, 3)->text(), "2");
    EXPECT_EQ(t->currentRow(), 1);
    EXPECT_TRUE(ringkasan(*d).startsWith(QStringLiteral("2 layers \u00b7 top z 12 m \u00b7 model bottom 2 m")));
    auto* xmax = d->findChild<QLineEdit*>("input_x_max");
    xmax->setText("55");
    EXPECT_EQ(d->draft["geometry"]["x_max"].get<double>(), 55.0);
    d->show();
    // The layout gives the table its height once the dialog is shown, so it is measured after a
    // short run of the event loop.
    QTest::qWait(30);
    const int tinggi = t->height();

    // Eight layers, two more than the table has room for: it must scroll and keep the height it
    // has with two layers.
    TuanUji h7(proyek_lapis(10.0, Json::array({1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0})));
    auto d7 = h7.buka("layers");
    d7->show();
    QTest::qWait(30);
    EXPECT_EQ(tabel_lapis(*d7)->height(), tinggi);
    // The header, six rows of 28 pixels (168 together), the frame above and below, and 2 pixels
    // more.
    EXPECT_EQ(tinggi, tabel_lapis(*d7)->horizontalHeader()->height() + 6 * 28 + 2 * t->frameWidth() + 2);
}

TEST(LayersStep, OkTakesTheTextOfAnOpenCellEditor) {
    TuanUji h(proyek_lapis(10.0, Json::array({4.0, 6.0})));
    auto d = h.buka("layers");
    d->show();
    QTest::qWait(20);
    QTableWidget* t = tabel_lapis(*d);
    // A cell that becomes current opens its editor. Offscreen the window is never active,
    // so taking the focus commits nothing: the page takes the text itself.
    t->setCurrentCell(1, 1);
    // Closed editors can linger hidden below the viewport until they are deleted, so the one not
    // hidden is the open editor. Looking at direct children leaves out line edits nested inside
    // other widgets.
    QLineEdit* ed = nullptr;
    for (QLineEdit* l : t->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (!l->isHidden()) ed = l;
    ASSERT_TRUE(ed);
    // The delegate no longer sees the editor lose its focus, as when no window is active.
    ed->removeEventFilter(t->itemDelegateForIndex(t->model()->index(1, 1)));
    // The text now stands in the editor alone; the table item and the draft still hold 6. If
    // accept did not fetch it, the edit would be lost.
    ed->setText("5");
    d->accept();
    ASSERT_EQ(h.diterapkan.size(), 1u);
    EXPECT_EQ(h.diterapkan[0]["geometry"]["base"]["layers"], Json::array({4.0, 5.0}));
}

// The model edges typed in either order: a swapped pair is applied as typed and builds the
// ordered pair's section; equal edges leave a base box of no width, refused in words.
TEST(LayersStep, ModelEdgesInEitherOrder) {
    // The new project's x_max is 40, so an x_min of 100 gives a swapped pair and 40 gives a box of
    // no width. Without a message in tolak the edges are expected to be applied.
    const struct {
        const char* x_min;
        std::optional<std::string> tolak;
    } kasus[] = {{"100", std::nullopt},
                 // The rebuilt ground of a box of no width is one point, which no file can hold.
                 {"40", "geometry.interfaces.1.points: a line of two points [x, y] or more is required."}};
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.x_min);
        TuanUji h;
        // Copied before the dialog opens, both to show that a refusal leaves the project alone and
        // to build the ordered counterpart.
        const Json sebelum = h.proyek;
        auto d = h.buka("layers");
        QLineEdit* ed = d->findChild<QLineEdit*>(QStringLiteral("input_x_min"));
        ASSERT_TRUE(ed);
        ed->setText(QString::fromUtf8(k.x_min));
        d->accept();
        // The refusal appears on the page, and neither the applied list nor the host's project has
        // changed.
        if (k.tolak) {
            EXPECT_EQ(d->error->text().toStdString(), *k.tolak);
            EXPECT_TRUE(h.diterapkan.empty());
            EXPECT_EQ(h.proyek, sebelum);
            continue;
        }
        ASSERT_EQ(h.diterapkan.size(), 1u) << d->error->text().toStdString();
        EXPECT_EQ(h.proyek["geometry"]["x_min"].get<double>(), 100.0);
        EXPECT_EQ(h.proyek["geometry"]["x_max"].get<double>(), 40.0);
        // The same project with the edges in order, rebuilt directly. Equal interfaces show that
        // the rebuilding sorts the edges itself while the fields keep what was typed.
        Json urut = sebelum;
        urut["geometry"]["x_min"] = 40.0;
        urut["geometry"]["x_max"] = 100.0;
        kavreno::project::susun_geometri(urut);
        EXPECT_EQ(h.proyek["geometry"]["interfaces"], urut["geometry"]["interfaces"]);
    }
}

// Both steps convert a free-interface project in their draft at once, say so, preview it,
// and OK without an edit leaves the project as it was.
TEST(LayersStep, FreeInterfaceProjectIsConvertedAtOnceAndUneditedOkAppliesNothing) {
    const std::pair<const char*, const char*> kasus[] = {
        {"layers", "This project had free interfaces; they were turned into base layers"},
        {"geometry", " Converted from the free interfaces of this project."}};
    for (const auto& [key, kalimat] : kasus) {
        TuanUji h(kavreno::project::example_project("slope"));
        auto d = h.buka(key);
        EXPECT_TRUE(kavreno::project::ada_dasar(d->draft)) << key;
        // The single preview made on opening already shows the converted section, so the canvas
        // and the draft agree before the first edit.
        ASSERT_EQ(h.digambar.size(), 1u) << key;
        EXPECT_TRUE(kavreno::project::ada_dasar(h.digambar[0])) << key;
        bool ada = false;
        // Several captions exist on the page and the order of the search is not relied on, so the
        // notice may stand in any of them.
        for (QLabel* l : d->findChildren<QLabel*>("Caption")) ada = ada || l->text().contains(QString::fromUtf8(kalimat));
        EXPECT_TRUE(ada) << key;
        d->accept();
        EXPECT_EQ(d->result(), QDialog::Accepted) << key;
        // The dialog closes as accepted yet hands nothing over: the conversion by itself does not
        // count as an edit.
        EXPECT_TRUE(h.diterapkan.empty()) << key;
    }
}

// ---- Interfaces

TEST(InterfacesStep, TwoTabsOnAFirstStageWithoutEarthworkElseThree) {
    const QStringList dua{"Interfaces", "Rigid bodies"};
    auto judul = [](QTabWidget* t) {
        QStringList s;
        for (int i = 0; i < t->count(); ++i) s << t->tabText(i);
        return s;
    };
    TuanUji h;
    // The dialog is a temporary that lives until the end of this statement; judul copies the tab
    // texts while it still exists.
    EXPECT_EQ(judul(tab_dari(*h.buka("geometry"))), dua);

    Json p = kavreno::project::new_project();
    // The stage list has to exist before a second stage can be added. That later stage gets the
    // earthwork tab although it has no earthwork yet.
    kavreno::project::pastikan_tahap(p);
    kavreno::project::tambah_tahap(p);
    TuanUji h2(p);
    EXPECT_EQ(judul(tab_dari(*h2.buka("geometry"))), dua + QStringList{"Stage earthwork"});

    Json e = kavreno::project::new_project();
    // On a first stage the tab appears as soon as an earthwork is stored, even one without points
    // or a soil.
    e["earthwork"]["items"] = Json::array({Json{{"type", "cut"}, {"points", Json::array()}}});
    TuanUji h3(e);
    EXPECT_EQ(tab_dari(*h3.buka("geometry"))->count(), 3);
}

TEST(InterfacesStep, ListAddDeleteNamesAndTitles) {
    Json p = kavreno::project::new_project();
    p.erase("regions");
    TuanUji h(p);
    auto d = h.buka("geometry");
    // The missing key is replaced by an empty array in the draft when the page is built, so adding
    // has something to append to.
    EXPECT_EQ(d->draft["regions"], Json::array());
    // The searches start from this tab because the rigid body tab has Add, Delete and Redraw
    // outline buttons as well.
    QWidget* tab = tab_dari(*d)->widget(0);
    auto* daftar = tab->findChild<QListWidget*>();
    QLabel* judul = nullptr;
    // The title is picked by its opening text and the pointer kept, so the later checks also show
    // that the page rewrites the same label.
    for (QLabel* l : tab->findChildren<QLabel*>("FieldLabel"))
        if (l->text().startsWith("Points")) judul = l;
    ASSERT_TRUE(judul);
    EXPECT_EQ(judul->text(), "Points \u2014 draw or add an interface");
    QPushButton* hapus = tombol(tab, "Delete");
    EXPECT_FALSE(hapus->isEnabled());
    EXPECT_TRUE(tombol(tab, "Draw interface")->toolTip().startsWith("Click the corners of a soil polygon ("));

    tombol(tab, "Add")->click();
    tombol(tab, "Add")->click();
    // A caption holds the position counted from 1, the name and the name of the soil; a new
    // polygon gets the first material. The one added last is current.
    EXPECT_EQ(isi_daftar(daftar), (QStringList{"1   Interface 1  \u00b7  Soil 1", "2   Interface 2  \u00b7  Soil 1"}));
    EXPECT_EQ(daftar->currentRow(), 1);
    EXPECT_EQ(judul->text(), "Points of Interface 2");
    EXPECT_TRUE(hapus->isEnabled());
    InputTable* t = tabel_titik(tab);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->t->toolTip(), "Required: at least three points (the polygon outline)");
    EXPECT_TRUE(tombol(tab, "Redraw outline"));

    // Deleting the first polygon renumbers the list but renames nothing: Interface 2 now stands at
    // position 1.
    daftar->setCurrentRow(0);
    hapus->click();
    EXPECT_EQ(isi_daftar(daftar), QStringList{"1   Interface 2  \u00b7  Soil 1"});
    tombol(tab, "Add")->click();
    // The name is made from the new number of polygons, not from the names in use. One was left,
    // the added one is the second, so the name Interface 2 occurs twice.
    EXPECT_EQ(d->draft["regions"][1]["name"], "Interface 2");

    // A polygon without a soil of the draft: "no soil" without an icon; its combo shows
    // the first soil but the polygon keeps none until another is chosen.
    d->draft["regions"][1]["name"] = "Fill";
    d->draft["regions"][1]["material"] = nullptr;
    // The two writes above went straight into the draft, and the captions follow only when the
    // list is filled again.
    tombol(tab, "Add")->click();  // refills the list
    EXPECT_EQ(daftar->item(1)->text(), "2   Fill  ·  no soil");
    EXPECT_TRUE(daftar->item(1)->icon().isNull());
    EXPECT_FALSE(daftar->item(0)->icon().isNull());
    daftar->setCurrentRow(1);
    EXPECT_EQ(judul->text(), "Points of Fill");
    EXPECT_TRUE(d->draft["regions"][1]["material"].is_null());

    while (daftar->count() > 0) hapus->click();
    // Emptying the list by repeated clicks needs a row to stay current after each deletion. Once
    // none is left, the title and the button return to their state at opening.
    EXPECT_EQ(judul->text(), "Points \u2014 draw or add an interface");
    EXPECT_FALSE(hapus->isEnabled());
}

TEST(InterfacesStep, SoilChangeKeepsTheTableAndTypedPointsStay) {
    Json p = proyek_lapis(10.0, Json::array({10.0}), 2);
    // A second soil gives the combo another entry to choose; it stands at index 1 in the materials
    // and in the combo.
    p["materials"].push_back(kavreno::project::material("Clay"));
    const Json clay = p["materials"][1]["id"];
    TuanUji h(p);
    auto d = h.buka("geometry");
    QWidget* tab = tab_dari(*d)->widget(0);
    auto* daftar = tab->findChild<QListWidget*>();
    EXPECT_EQ(daftar->currentRow(), 1);  // the last interface opens
    InputTable* t = tabel_titik(tab);
    ASSERT_TRUE(t);
    // Combos replaced on a change of selection stay hidden below the tab until deleted; the one
    // not hidden belongs to the current polygon.
    QComboBox* cb = nullptr;
    for (QComboBox* c : tab->findChildren<QComboBox*>())
        if (!c->isHidden()) cb = c;
    ASSERT_TRUE(cb);
    cb->setCurrentIndex(1);
    EXPECT_EQ(d->draft["regions"][1]["material"], clay);
    EXPECT_EQ(daftar->item(1)->text(), "2   R  \u00b7  Clay");
    EXPECT_EQ(daftar->currentRow(), 1);
    // The same table object must survive the change of soil. A rebuilt one would leave the pointer
    // used below stale and drop an edit in progress.
    EXPECT_EQ(tabel_titik(tab), t);

    // The table cell (row, column) is points[row][column] in the draft, with x in column 0 and y
    // in column 1.
    t->t->item(0, 0)->setText("3");
    EXPECT_EQ(d->draft["regions"][1]["points"][0][0].get<double>(), 3.0);
    t->t->item(1, 1)->setText("4");
    // Switching after typing must leave the value with polygon 1, not carry it to the newly
    // selected one.
    daftar->setCurrentRow(0);
    EXPECT_EQ(d->draft["regions"][1]["points"][1][1].get<double>(), 4.0);
}

TEST(InterfacesStep, DrawButtonsHandOverAndTheDialogReopensOnItsTab) {
    TuanUji h(proyek_lapis(10.0, Json::array({10.0}), 1));
    auto d = h.buka("geometry");
    QWidget* tab = tab_dari(*d)->widget(0);
    // Drawing closes the dialog with its own result code and leaves the draft with the host. The
    // new polygon waits under _baru without points; one polygon exists, so it is named Interface
    // 2.
    tombol(tab, "Draw interface")->click();
    EXPECT_EQ(d->result(), GAMBAR);
    ASSERT_TRUE(h.tunda);
    EXPECT_EQ(h.tunda->draft["_baru"]["name"], "Interface 2");
    EXPECT_EQ(h.tunda->draft["_baru"]["points"], Json::array());

    TuanUji h2(proyek_lapis(10.0, Json::array({10.0})));
    auto e = h2.buka("geometry");
    tab_dari(*e)->setCurrentIndex(1);
    QWidget* kaku = tab_dari(*e)->widget(1);
    tombol(kaku, "Draw new rigid body")->click();
    ASSERT_TRUE(h2.tab);
    // The host keeps the tab index, which is how the reopened dialog returns to the rigid bodies.
    EXPECT_EQ(h2.tab->second, std::vector<int>{1});
    Json draft = h2.tunda->draft;
    EXPECT_EQ(draft["_baru"]["name"], "Rigid body 1");
    // Taking _baru out leaves the draft as it was before the drawing began. The dialog is then
    // opened on that draft together with the starting state kept beside it.
    draft.erase("_baru");
    const Json awal = h2.tunda->awal;
    auto f = h2.buka("geometry", &draft, &awal);
    EXPECT_EQ(tab_dari(*f)->currentIndex(), 1);
}

// ---- Rigid bodies

TEST(RigidBodiesStep, EmptyStateAddDeleteAndNames) {
    Json p = kavreno::project::new_project();
    p.erase("rigid_bodies");
    TuanUji h(p);
    auto d = h.buka("geometry");
    QWidget* tab = tab_dari(*d)->widget(1);
    auto* daftar = tab->findChild<QListWidget*>();
    EXPECT_EQ(d->draft["rigid_bodies"], Json::array());
    EXPECT_EQ(d->_kaku_judul->text(), "Outline \u2014 add or draw a rigid body");
    QPushButton* hapus = tombol(tab, "Delete");
    EXPECT_FALSE(hapus->isEnabled());
    // Without a body the page still holds a table, disabled, in the place of the outline.
    InputTable* kosong = tabel_titik(tab);
    ASSERT_TRUE(kosong);
    EXPECT_FALSE(kosong->isEnabled());
    EXPECT_FALSE(tombol(tab, "Redraw outline"));

    tombol(tab, "Add")->click();
    // The 24.0 is in the units of the project, here kN/m³; the US case below gets the converted
    // figure.
    EXPECT_EQ(d->draft["rigid_bodies"][0], (Json{{"name", "Rigid body 1"}, {"gamma", 24.0}, {"points", Json::array()}}));
    EXPECT_EQ(d->_kaku_judul->text(), "Outline of Rigid body 1");
    EXPECT_TRUE(hapus->isEnabled());
    // The disabled table is hidden and deleted later, so it is let go before the new one is
    // fetched.
    tunggu();
    InputTable* t = tabel_titik(tab);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isEnabled());
    EXPECT_EQ(t->t->toolTip(), "Required: at least three points (the outline of the rigid body)");

    // Two bodies, one deleted, one added: the name comes from the number of bodies, so the
    // addition is called Rigid body 2 beside the one left with that name.
    tombol(tab, "Add")->click();
    daftar->setCurrentRow(0);
    hapus->click();
    tombol(tab, "Add")->click();
    EXPECT_EQ(isi_daftar(daftar), (QStringList{"Rigid body 2", "Rigid body 2"}));
    d->draft["rigid_bodies"][0]["name"] = "";
    // The title is written on a change of row. Going to row 1 first makes the step back to row 0 a
    // real change whichever row was current. A body without a name is titled by its position,
    // counted from 1.
    daftar->setCurrentRow(1);
    daftar->setCurrentRow(0);
    EXPECT_EQ(d->_kaku_judul->text(), "Outline of rigid body 1");

    Json us = kavreno::project::new_project();
    us["options"]["units"] = "US";
    TuanUji hu(us);
    auto u = hu.buka("geometry");
    tombol(tab_dari(*u)->widget(1), "Add")->click();
    // 24 kN/m³ expressed in pounds per cubic foot: a new body starts with the same weight in the
    // display unit.
    EXPECT_EQ(u->draft["rigid_bodies"][0]["gamma"].get<double>(), 152.7811285023398);
}

TEST(RigidBodiesStep, TypedOutlineReachesTheDraftAndStaysWhenSwitching) {
    Json p = kavreno::project::new_project();
    const Json tiga = Json::array({Json::array({0.0, 0.0}), Json::array({1.0, 0.0}), Json::array({1.0, 1.0})});
    p["rigid_bodies"] = Json::array({Json{{"name", "A"}, {"gamma", 24.0}, {"points", tiga}},
                                    Json{{"name", "B"}, {"gamma", 24.0}, {"points", tiga}}});
    TuanUji h(p);
    auto d = h.buka("geometry");
    QWidget* tab = tab_dari(*d)->widget(1);
    auto* daftar = tab->findChild<QListWidget*>();
    // This tab opens on the first body, unlike the interface tab, which opens on the last polygon.
    EXPECT_EQ(daftar->currentRow(), 0);
    InputTable* t = tabel_titik(tab);
    t->t->item(2, 1)->setText("2");
    EXPECT_EQ(d->draft["rigid_bodies"][0]["points"][2][1].get<double>(), 2.0);
    EXPECT_EQ(h.digambar.size(), 1u);
    // Both bodies start with the same outline, so the 2 typed for A shows whether its points
    // survive the move to B.
    daftar->setCurrentRow(1);
    EXPECT_EQ(d->_kaku_judul->text(), "Outline of B");
    EXPECT_EQ(d->draft["rigid_bodies"][0]["points"][2][1].get<double>(), 2.0);
    EXPECT_EQ(tombol(tab, "Redraw outline")->toolTip(),
              "Click the corners of the rigid body; clicking the first point again (or right-click, Enter) closes it.");
}

// ---- Stage earthwork

namespace {

// Two stages make the earthwork tab appear even when items is empty. The items are written after
// the second stage exists, so adding the stage never sees them.
Json proyek_tahap2(Json items = Json::array()) {
    Json p = kavreno::project::new_project();
    kavreno::project::pastikan_tahap(p);
    kavreno::project::tambah_tahap(p);
    p["earthwork"]["items"] = std::move(items);
    return p;
}

// A line from (x, 1) to (x + 1, 2). Its x works as a label: the first cell of a points table tells
// whose line is shown.
Json garis(double x) { return Json::array({Json::array({x, 1.0}), Json::array({x + 1.0, 2.0})}); }

}  // namespace

TEST(EarthworkStep, AddRowTypePointsSortedAndTheCutRule) {
    TuanUji h(proyek_tahap2());
    auto d = h.buka("geometry");
    QWidget* tab = tab_dari(*d)->widget(2);
    QLabel* judul = nullptr;
    for (QLabel* l : tab->findChildren<QLabel*>())
        if (l->text().startsWith("Points")) judul = l;
    ASSERT_TRUE(judul);
    EXPECT_EQ(judul->text(), "Points \u2014 select an earthwork");
    // The list of earthworks is the first input table created on the tab; the points table comes
    // after it.
    InputTable* daftar = tabel_input(tab).front();
    EXPECT_EQ(daftar->t->rowCount(), 0);

    tombol(tab, "Add Row")->click();
    const Json soil = d->draft["materials"][0]["id"];
    // A new row is an embankment with the first soil and no points.
    EXPECT_EQ(d->draft["earthwork"]["items"],
              Json::array({Json{{"type", "embankment"}, {"material", soil}, {"points", Json::array()}}}));
    daftar->t->selectRow(0);
    EXPECT_EQ(judul->text(), "Points of earthwork 1");
    InputTable* t = tabel_titik(tab);
    // Had no points table appeared, tabel_titik would have returned the list itself, and the edits
    // below would go into the wrong table.
    ASSERT_NE(t, daftar);
    EXPECT_EQ(t->t->toolTip(), "Required: at least two points (the excavation or fill line)");
    EXPECT_TRUE(tombol(tab, "Draw line"));

    // The buttons are searched from the points table, since the list has an Add Row of its own.
    for (int i = 0; i < 3; ++i) tombol(t, "Add Row")->click();
    const double xy[3][2] = {{10, 5}, {2, 4}, {6, 4.5}};
    for (int i = 0; i < 3; ++i) {
        t->t->item(i, 0)->setText(QString::number(xy[i][0]));
        t->t->item(i, 1)->setText(QString::number(xy[i][1]));
    }
    // Typed in the order x = 10, 2, 6, stored in the order 2, 6, 10. The table keeps the typed
    // order: if its rows moved while typing, the y written next would land on another point.
    EXPECT_EQ(d->draft["earthwork"]["items"][0]["points"],
              Json::array({Json::array({2.0, 4.0}), Json::array({6.0, 4.5}), Json::array({10.0, 5.0})}));
    EXPECT_EQ(t->t->item(0, 0)->text(), "10");

    auto* jenis = qobject_cast<QComboBox*>(daftar->t->cellWidget(0, 0));
    ASSERT_TRUE(jenis);
    jenis->setCurrentIndex(1);
    EXPECT_EQ(d->draft["earthwork"]["items"][0]["type"], "cut");
    // The soil stays stored although a cut does not use it; the combo is only disabled.
    EXPECT_EQ(d->draft["earthwork"]["items"][0]["material"], soil);
    // The combos of the row are replaced after the change of type, so the soil combo is fetched
    // after the pending work has run.
    tunggu();
    auto* tanah = qobject_cast<QComboBox*>(daftar->t->cellWidget(0, 1));
    ASSERT_TRUE(tanah);
    EXPECT_FALSE(tanah->isEnabled());
    EXPECT_EQ(tanah->toolTip(), "An earth cut removes the soil above its line.");

    // OK waits for geometry findings only: an earthwork of one point does not stop it.
    d->draft["earthwork"]["items"][0]["points"] = Json::array({Json::array({1.0, 1.0})});
    // Clearing the selection can take the points table away, so the pointer is given up first and
    // no open panel stands between the draft set above and OK.
    t = nullptr;
    daftar->t->clearSelection();
    daftar->t->setCurrentCell(-1, -1);
    d->accept();
    EXPECT_EQ(h.diterapkan.size(), 1u);
}

TEST(EarthworkStep, InsertedAndDeletedRowsCarryTheirPoints) {
    const Json items = Json::array({Json{{"type", "embankment"}, {"material", "s"}, {"points", garis(1.0)}},
                                  Json{{"type", "embankment"}, {"material", "s"}, {"points", garis(2.0)}},
                                  Json{{"type", "embankment"}, {"material", "s"}, {"points", garis(3.0)}}});
    TuanUji h(proyek_tahap2(items));
    auto d = h.buka("geometry");
    QWidget* tab = tab_dari(*d)->widget(2);
    InputTable* daftar = tabel_input(tab).front();
    // The second earthwork is selected; its first cell reads 2, the label of garis(2.0).
    daftar->t->selectRow(1);
    InputTable* t = tabel_titik(tab);
    ASSERT_EQ(t->t->item(0, 0)->text(), "2");

    // Insert before the second: the new row has no points, the rest keep theirs.
    tombol(daftar, "Insert Row")->click();
    // A reference taken after the insertion. The lines moved down by one together with their
    // earthworks, and the gap at index 1 has an empty list of points.
    const Json& is = d->draft["earthwork"]["items"];
    ASSERT_EQ(is.size(), 4u);
    EXPECT_EQ(is[0]["points"], garis(1.0));
    EXPECT_EQ(is[1]["points"], Json::array());
    EXPECT_EQ(is[2]["points"], garis(2.0));
    EXPECT_EQ(is[3]["points"], garis(3.0));
    // The panel of the earlier selection is still awaiting deletion; without this the search could
    // meet it.
    tunggu();
    InputTable* panel = tabel_titik(tab);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->t->rowCount(), 0);  // the panel shows the row now selected

    // Delete the second original: the last keeps its points.
    daftar->t->selectRow(2);
    // The insertion moved the line labelled 2 from index 1 to index 2, so this deletes the second
    // original and the line labelled 3 moves into its place.
    tombol(daftar, "Delete Row")->click();
    ASSERT_EQ(d->draft["earthwork"]["items"].size(), 3u);
    EXPECT_EQ(d->draft["earthwork"]["items"][2]["points"], garis(3.0));
    EXPECT_EQ(d->draft["earthwork"]["items"][0]["points"], garis(1.0));
    tunggu();
    panel = tabel_titik(tab);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->t->item(0, 0)->text(), "3");
    // Typing after the deletion shows that the panel writes to index 2, where its earthwork now
    // is, and not to the former index 3.
    panel->t->item(0, 1)->setText("7");
    EXPECT_EQ(d->draft["earthwork"]["items"][2]["points"][0][1].get<double>(), 7.0);
}

// The frame caps the step at 95 % and 92 % of a small screen: every tab still fits.
TEST(InterfacesStep, FitsTheCappedSizeOfASmallScreen) {
    // The caps give 0.95 * 800 = 760 pixels in width and 0.92 * 600 = 552 in height.
    const QRect area(0, 0, 800, 600);
    // One entry on each tab, so the sizes are measured with the editing panels filled and not in
    // their shorter empty state.
    Json p = proyek_tahap2(Json::array({Json{{"type", "embankment"}, {"material", "s"}, {"points", garis(1.0)}}}));
    const Json tiga = Json::array({Json::array({0.0, 0.0}), Json::array({1.0, 0.0}), Json::array({1.0, 1.0})});
    p["regions"] = Json::array({Json{{"name", "R"}, {"material", p["materials"][0]["id"]}, {"points", tiga}}});
    p["rigid_bodies"] = Json::array({Json{{"name", "W"}, {"gamma", 24.0}, {"points", tiga}}});
    TuanUji h(p);
    h.frame = area;
    auto d = h.buka("geometry", nullptr, nullptr, area);
    // Reports the dialog's own rectangle as its frame, without title bar or borders, so the
    // expected size does not depend on a window manager.
    d->bingkai_sendiri = [&d] { return QRect(d->pos(), d->size()); };
    d->show();
    QTest::qWait(150);
    EXPECT_EQ(d->size(), QSize(760, 552));
    QTabWidget* tabs = tab_dari(*d);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // The points panel of the earthwork tab is filled only for a selected row, so one is
        // selected before measuring.
        if (i == 2) tabel_input(tabs->widget(2)).front()->t->selectRow(0);
        QTest::qWait(20);
        // A layout whose minimum exceeds the cap would push the window beyond it, so the minimum
        // is compared as well as the size reached.
        const QSize min = d->layout()->minimumSize();
        EXPECT_LE(min.width(), 760) << i;
        EXPECT_LE(min.height(), 552) << i;
    }
}

TEST(InterfacesStep, EmptyingAHolderHidesAndRemovesItsWidgets) {
    QWidget w;
    auto* v = new QVBoxLayout(&w);
    auto* row = new QHBoxLayout;
    // A QPointer turns null when its object is deleted, which lets the test tell a hidden widget
    // from one that is gone.
    QPointer<QLabel> label = new QLabel("Soil:");
    QPointer<QComboBox> combo = new QComboBox;
    row->addWidget(label);
    row->addWidget(combo);
    v->addLayout(row);
    v->addStretch(1);
    // The holder contains a nested layout and a stretch besides widgets; emptying has to reach the
    // widgets inside the nested row too.
    WorkflowDialog::_kosongkan(v);
    EXPECT_EQ(v->count(), 0);
    // Both still exist right after the call. Deleting later matters because the emptying can be
    // started from a signal of one of these widgets, which must outlive its own handler.
    ASSERT_TRUE(label && combo);
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(combo->isHidden());
    tunggu();
    EXPECT_FALSE(label);
    EXPECT_FALSE(combo);
    // Emptying an already empty holder is allowed and changes nothing.
    WorkflowDialog::_kosongkan(v);
    EXPECT_EQ(v->count(), 0);
}

// A free-interface section whose ground reaches the model bottom cannot become base
// layers: both steps open with the reason and OK leaves the project alone.
TEST(LayersStep, UnconvertibleSectionOpensWithTheReason) {
    Json p = kavreno::project::example_project("slope");
    p["geometry"]["bottom"] = 0.0;
    for (const char* key : {"layers", "geometry"}) {
        TuanUji h(p);
        // Declared outside the macro, which runs its statement in a scope of its own; the dialog
        // is needed afterwards.
        std::unique_ptr<WorkflowDialog> d;
        ASSERT_NO_THROW(d = h.buka(key)) << key;
        bool ada = false;
        for (QLabel* l : d->findChildren<QLabel*>("Caption"))
            ada = ada || l->text() == "The ground surface reaches the model bottom; lower the bottom in Geometry.";
        EXPECT_TRUE(ada) << key;
        // OK on a section that could not be converted must not hand over a half-made draft.
        d->accept();
        EXPECT_TRUE(h.diterapkan.empty()) << key;
    }
}
