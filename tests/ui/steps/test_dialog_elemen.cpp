// The element editor dialog, driven without its modal loop: titles, rows that follow the
// choices, the illustration, the size lock, OK and Cancel, the geometry actions, the
// computed boxes and the shear-demand import.
#include "tuan_uji.hpp"
#include "ui/skrip_langkah.hpp"

#include "project/core/proyek.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/look/artwork.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/perkuatan_ui/dialog_elemen.hpp"
#include "ui/elemen/elemen.hpp"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kavreno::ui;
using kavreno::project::Json;
using kavreno::project::new_project;

namespace {

// A project with level ground at y0 over x 0 to 40 in the unit system sy.
Json proyek(double y0 = 0.0, const char* sy = "SI") {
    // The ground level is written both as the top of the base and as the first interface, so the
    // two agree. The geometry stays in metres whatever sy says: y0 = 5 reads as 16.404 in a US
    // editor.
    Json p = new_project();
    p["options"]["units"] = sy;
    p["geometry"]["base"]["top"] = y0;
    p["geometry"]["interfaces"][0]["points"] = Json::array({Json::array({0.0, y0}), Json::array({40.0, y0})});
    return p;
}

// The new rows the stage pages hand to Add…, in SI.
Json baru(const std::string& kind) {
    using kavreno::project::ROW_EXTRA;
    // A kind not named in the chain gets the surcharge row, which returns early and so takes
    // nothing from ROW_EXTRA.
    Json r;
    if (kind == "anchors") r = {{"x", 0}, {"y", 0}, {"length", 0}, {"root", 0}, {"angle", 15}, {"spacing", 1.0}, {"force", 0}};
    else if (kind == "nails")
        r = {{"x", 0}, {"y", 0}, {"length", 0}, {"angle", 15}, {"spacing", 1.0}, {"strength", 0}, {"pullout", 0}};
    else if (kind == "geotextiles") r = {{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 0}, {"strength", 0}, {"pullout", 0}};
    else if (kind == "piles") r = {{"x", 0}, {"length", 0}, {"spacing", 1.0}, {"shear", 0}};
    else
        return {{"name", ""}, {"type", "strip"}, {"kind", "permanent"}, {"x1", 0}, {"x2", 1}, {"q", 0}, {"q2", 0},
                {"angle", 0}, {"width", 0}, {"length", 0}, {"location", "terrain"}, {"z", 0}};
    // The extra defaults are laid over the basic row and win where a key is in both; at() throws
    // for a kind that has no entry.
    for (const auto& [k, v] : ROW_EXTRA.at(kind).items()) r[k] = v;
    return r;
}

// Holds a dialog together with the page and host it was opened on. The declaration order matters:
// the dialog is destroyed first, then the page, then the host.
struct Editor {
    TuanUji h;
    std::unique_ptr<WorkflowDialog> panel;
    std::unique_ptr<DialogElemen> d;
    Editor(const std::string& kind, Json rec, bool is_new = true, std::optional<int> nomor = std::nullopt,
           Json p = proyek())
        : h(std::move(p)), panel(h.buka("reinforcement")) {
        d = std::make_unique<DialogElemen>(*panel, kind, std::move(rec), is_new, nomor);
    }
    // A dialog spreads its fields over several forms, so the key is searched in each. The result
    // is null for an unknown key, and combo, edit and shown use it unchecked, so they must be
    // given a key the kind really has.
    BoundForm* form(const std::string& key) const {
        for (BoundForm* f : d->forms)
            if (f->widget(key)) return f;
        return nullptr;
    }
    QComboBox* combo(const std::string& key) const { return qobject_cast<QComboBox*>(form(key)->widget(key)); }
    QLineEdit* edit(const std::string& key) const { return qobject_cast<QLineEdit*>(form(key)->widget(key)); }
    bool shown(const std::string& key) const {
        // Asks isHidden and not isVisible: most tests do not show the dialog, and children of an
        // unshown window are not visible even when their row is switched on.
        for (auto& [k, l] : form(key)->_labels)
            if (k == key) return !l->isHidden();
        return false;
    }
};

// Scripted answers for the prompter: counts the file dialogs and keeps the warnings.
struct Jawab {
    // An empty path is what the file prompt returns for Cancel, so a test that leaves path alone
    // has the dialog cancelled.
    int berkas = 0;
    QString path;
    std::vector<QString> peringatan;
    // Declared last, so the counters its callbacks write to are constructed before it and
    // destroyed after it.
    GantiPenanya ganti{buat()};
    Penanya buat() {
        // Starts from the real prompter and replaces two callbacks; the other prompts keep their
        // normal behaviour.
        Penanya p = penanya_asli();
        p.pilih_berkas_buka = [this](QWidget*, const QString&, const QString&, const QString&) {
            ++berkas;
            return path;
        };
        p.peringatan = [this](QWidget*, const QString&, const QString& teks) { peringatan.push_back(teks); };
        return p;
    }
};

}  // namespace

TEST(DialogElemen, TitlesAndTheOkButton) {
    Editor nail("nails", baru("nails"), false, 3);
    EXPECT_EQ(nail.d->windowTitle().toStdString(), "Edit nail 3");
    EXPECT_EQ(nail.d->b_ok->text().toStdString(), "OK");
    EXPECT_EQ(nail.d->objectName().toStdString(), "DialogBody");
    Editor pile("piles", baru("piles"));
    EXPECT_EQ(pile.d->windowTitle().toStdString(), "New stabilizing pile");
    EXPECT_EQ(pile.d->b_ok->text().toStdString(), "Add");
}

TEST(DialogElemen, SummaryListsUseTheRealColumns) {
    TuanUji h(proyek());
    auto panel = h.buka("reinforcement");
    Json rows = Json::array({baru("piles")});
    // The numbers count the columns of values; the check adds one for the leading row number.
    const std::pair<const char*, int> kasus[] = {
        {"surcharges", 7}, {"anchors", 7}, {"nails", 8}, {"geotextiles", 7}, {"piles", 8}};
    for (const auto& [kind, n] : kasus) {
        DaftarElemen w(*panel, kind, [&rows]() -> Json& { return rows; }, [] { return Json::object(); });
        EXPECT_EQ(w.t->columnCount(), 1 + n) << kind;
        if (std::string(kind) == "piles") {
            // The head of this pile has not been set, and the list says so in words where a number
            // would stand.
            EXPECT_EQ(w.t->item(0, 2)->text().toStdString(), "on terrain");
            EXPECT_EQ(w.b_add->toolTip().toStdString(), "Add a stabilizing pile by entering its values.");
        }
    }
}

TEST(DialogElemen, ChoicesSwitchRowsIllustrationAndRecord) {
    // One choice and its effects: the item picked in the combo box key, the illustration that must
    // appear, one row that must be shown, one that must be hidden (null skips that check) and the
    // value stored. Picking item 1 of head_mode, for instance, stores "free", shows nail-free and
    // hides the head row.
    struct Kasus {
        const char* kind;
        const char* key;
        int item;
        const char* gambar;
        const char* tampil;
        const char* sembunyi;
        Json nilai;
    } kasus[] = {
        {"surcharges", "type", 2, "surcharge-concentrated", "_F", "q", "concentrated"},
        {"surcharges", "location", 1, "surcharge-strip-soil", "z", "q2", "depth"},
        {"nails", "head_mode", 1, "nail-free", "x", "head", "free"},
        {"nails", "pullout_mode", 1, "nail", "bond", "pullout", "bond"},
        {"geotextiles", "fixed", 1, "geotextile-fixed", "C", "anchorage", 1},
        {"geotextiles", "capacity_mode", 2, "geotextile", "anchorage", "C", "anchorage"},
        {"piles", "distribution", 2, "pile-table", "factor", "shear", "table"},
        {"piles", "section", 1, "pile-constant", "sx", "d", "rectangular"},
        {"anchors", "direction", 1, "anchor", "spacing", nullptr, "right"},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(std::string(k.kind) + " " + k.key);
        Editor e(k.kind, baru(k.kind));
        e.combo(k.key)->setCurrentIndex(k.item);
        EXPECT_EQ(e.d->data[k.key], k.nilai);
        EXPECT_EQ(e.d->gambar->artwork_name().toStdString(), k.gambar);
        EXPECT_TRUE(e.shown(k.tampil));
        if (k.sembunyi) { EXPECT_FALSE(e.shown(k.sembunyi)); }
        e.d->ok();
        const auto rec = e.d->selesai();
        ASSERT_TRUE(rec);
        EXPECT_EQ((*rec)[k.key], k.nilai);
        // JSON equality takes 1 and 1.0 as the same number, so the type is compared as well: the 1
        // stored for fixed has to stay an integer.
        EXPECT_EQ((*rec)[k.key].type(), k.nilai.type());
    }
}

TEST(DialogElemen, SizeIsLockedToTheTallestChoice) {
    // Runs over each kind in GRUP: the dialog has one fixed size from the start, and no single
    // choice made afterwards may need more height than that.
    for (const auto& [kind, g] : GRUP()) {
        SCOPED_TRACE(kind);
        Json rec = baru(kind);
        Editor e(kind, rec);
        const QSize ukuran = e.d->size();
        EXPECT_EQ(e.d->minimumSize(), ukuran);
        EXPECT_EQ(e.d->maximumSize(), ukuran);
        EXPECT_GE(ukuran.height(), e.d->terbesar);
        // The record is as it was before the trial states (a pile got its head, a surcharge its magnitudes).
        if (kind == "piles") rec["y"] = 0.0;
        if (kind == "surcharges") {
            // A surcharge carries these two helper keys while it is edited; both are 0 here
            // because q is 0.
            rec["_f"] = 0;
            rec["_F"] = 0;
        }
        // Finding the tallest state means trying choices on the live record, so this catches a
        // trial value left behind by the constructor.
        EXPECT_EQ(e.d->data, rec);
        for (BoundForm* f : e.d->forms)
            for (auto& [key, ed] : f->editors)
                if (auto* cb = qobject_cast<QComboBox*>(ed))
                    for (int i = 0; i < cb->count(); ++i) {
                        // Each combo box is left on its last item when the next one is walked, so
                        // later checks run with the earlier choices still changed.
                        cb->setCurrentIndex(i);
                        EXPECT_LE(e.d->_tinggi_perlu(), ukuran.height()) << key << " " << i;
                        EXPECT_EQ(e.d->size(), ukuran);
                    }
    }
}

TEST(DialogElemen, CancelGivesNothingAndLaterChangesDoNotRefresh) {
    Editor e("nails", baru("nails"));
    e.d->reject();
    EXPECT_FALSE(e.d->selesai());
    // The dialog object is still alive after reject, so the signal does reach it. In an open
    // editor this choice would change the picture to nail-free.
    e.combo("head_mode")->setCurrentIndex(1);
    EXPECT_EQ(e.d->gambar->artwork_name().toStdString(), "nail");
}

TEST(DialogElemen, OkWaitsForShownInvalidInputOnly) {
    Json pile = baru("piles");
    pile["y"] = 0.0;
    pile["K"] = 0;  // out of range, but a constant pile does not use it
    Editor e("piles", pile);
    e.d->ok();
    EXPECT_EQ(e.d->result(), QDialog::Accepted);
    Editor f("piles", pile);
    // 0.005 is refused: the dialog stays open, the field is marked, and the record keeps its last
    // accepted spacing of 1.0. The 0.01 below is accepted.
    f.edit("spacing")->setText("0.005");
    f.d->ok();
    EXPECT_NE(f.d->result(), QDialog::Accepted);
    EXPECT_TRUE(f.edit("spacing")->property("invalid").toBool());
    EXPECT_EQ(f.d->data["spacing"], 1.0);
    f.edit("spacing")->setText("0.01");
    f.d->ok();
    EXPECT_EQ(f.d->result(), QDialog::Accepted);
}

TEST(DialogElemen, SurchargeMagnitudeFoldsBackIntoQ) {
    // Expected q, q2 and x2 after 7 is typed into a record with x1 = 3, x2 = 8, q = 4 and q2 = 9.
    // A line or concentrated load ends with q2 = 7 and x2 pulled back to x1 = 3; a strip keeps x2
    // = 8 but its q2 follows q; a trapezoidal load keeps both 9 and 8.
    struct Kasus {
        const char* type;
        const char* edit;
        Json q, q2, x2;
    } kasus[] = {
        {"line", "input__f", 7, 7, 3},
        {"concentrated", "input__F", 7, 7, 3},
        {"trapezoidal", "input_q", 7, 9, 8},
        {"strip", "input_q", 7, 7, 8},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.type);
        Json s = baru("surcharges");
        s["type"] = k.type;
        s["x1"] = 3;
        s["x2"] = 8;
        s["q"] = 4;
        s["q2"] = 9;
        Editor e("surcharges", s);
        // Field names are input_ plus the key, hence the double underscore for _f and _F. Those
        // two differ only in case, so the spelling matters.
        e.d->findChild<QLineEdit*>(k.edit)->setText("7");
        e.d->ok();
        const auto rec = e.d->selesai();
        ASSERT_TRUE(rec);
        EXPECT_EQ((*rec)["q"], k.q);
        EXPECT_EQ((*rec)["q2"], k.q2);
        EXPECT_EQ((*rec)["x2"], k.x2);
        // The helper keys belong to the editor and must not reach the stored element.
        EXPECT_FALSE(rec->contains("_f"));
        EXPECT_FALSE(rec->contains("_F"));
    }
}

TEST(DialogElemen, PileHeadOpensOnTheGroundInDisplayUnits) {
    Json pile = baru("piles");
    pile["x"] = 32.808;
    pile["y"] = nullptr;
    Editor e("piles", pile, true, std::nullopt, proyek(5.0, "US"));
    // The record is in display units: x = 32.808 ft is 10 m, where the ground lies at 5 m, which
    // is 16.404 ft.
    EXPECT_EQ(e.d->data["y"], 16.404);
    EXPECT_EQ(e.edit("y")->text().toStdString(), "16.404");
    pile["y"] = 2.0;
    Editor tetap("piles", pile, true, std::nullopt, proyek(5.0, "US"));
    // A head that already has a height is left alone on opening, even though 2.0 is not on the
    // ground.
    EXPECT_EQ(tetap.d->data["y"], 2.0);
    // Locate to the terrain puts a moved pile back on the ground.
    tetap.edit("x")->setText("-3");
    tetap.d->b_tanah->click();
    EXPECT_EQ(tetap.d->data["y"], 16.404);
}

TEST(DialogElemen, UnconvertibleDraftOpensWithTheHeadEmpty) {
    // Replaces the prompter before anything can warn, so the message is recorded and no box waits
    // for a click.
    Jawab j;
    TuanUji h(proyek());
    auto panel = h.buka("reinforcement");
    // The page opens on a complete project and loses its geometry afterwards; the dialog then has
    // no ground to read from the draft.
    panel->draft.erase("geometry");
    Json pile = baru("piles");
    pile["x"] = 3.0;
    DialogElemen d(*panel, "piles", pile, true);
    EXPECT_TRUE(d.data["y"].is_null());
    d.b_tanah->click();
    // A count of one also shows that opening the dialog did not warn: the message came from the
    // click alone.
    ASSERT_EQ(j.peringatan.size(), 1u);
    EXPECT_EQ(j.peringatan[0].toStdString(),
              "The ground surface of the active stage cannot be found at this x: complete the geometry and the head x "
              "first.");
    EXPECT_TRUE(d.data["y"].is_null());
}

TEST(DialogElemen, GeotextileExtendsAndShowsItsLength) {
    Json g = baru("geotextiles");
    g["x1"] = 10.0;
    g["y1"] = -2.0;
    g["x2"] = 12.0;
    g["y2"] = -1.0;
    Editor e("geotextiles", g);
    // The line rises 1 for every 2 across, so from (12, -1) it meets the ground at y = 0 in (14,
    // 0). The left end stays, and the length becomes the root of 4² + 2², 4.47214.
    e.d->b_kanan->click();
    EXPECT_EQ(e.d->data["x2"], 14.0);
    EXPECT_EQ(e.d->data["y2"], 0.0);
    EXPECT_EQ(e.d->data["x1"], 10.0);
    EXPECT_EQ(e.d->lbl_L->text().toStdString(), "Length L = 4.47214 m");
    // Both ends now lie at (10, -2), so the line has no direction to extend along: the click moves
    // nothing and the length gives way to a sentence.
    e.edit("x2")->setText("10");
    e.edit("y2")->setText("-2");
    e.d->b_kiri->click();
    EXPECT_EQ(e.d->lbl_L->text().toStdString(), "The two points of the reinforcement must differ.");
    EXPECT_EQ(e.d->data["x1"], 10.0);
}

TEST(DialogElemen, NailBoxesAndTheEmptyNote) {
    Editor e("nails", baru("nails"));
    // Nails have two computed boxes; with the opening choices both are hidden, and the note takes
    // their place until one of them appears.
    EXPECT_EQ(e.d->info.size(), 2u);
    EXPECT_TRUE(e.d->kot_rt->isHidden());
    EXPECT_TRUE(e.d->kot_tp->isHidden());
    EXPECT_FALSE(e.d->kosong->isHidden());
    EXPECT_EQ(e.d->kosong->text().toStdString(),
              "Nothing is computed by the program with the current options: all values are input.");
    e.combo("strength_mode")->setCurrentIndex(1);
    EXPECT_FALSE(e.d->kot_rt->isHidden());
    // The bar's area times its yield strength: a diameter of 0.032 gives 0.00080425 m², and 500000
    // kPa on that is 402.12 kN.
    EXPECT_NE(e.d->kot_rt->text().toStdString().find("402.12 kN"), std::string::npos);
    EXPECT_TRUE(e.d->kosong->isHidden());
    EXPECT_EQ(e.d->kot_rt->objectName().toStdString(), "InfoBox");
    Editor a("anchors", baru("anchors"));
    EXPECT_TRUE(a.d->info.empty());
    // An editor without computed boxes does not build the note either, so the pointer must be
    // checked before use.
    EXPECT_EQ(a.d->kosong, nullptr);
}

// A computed value is shown for the values the fields accept or not at all: never for the
// value before one still being typed.
TEST(DialogElemen, ComputedBoxesShowNothingForARefusedInput) {
    Editor e("nails", baru("nails"));
    e.combo("strength_mode")->setCurrentIndex(1);
    const QString rt = e.d->kot_rt->text();
    ASSERT_NE(rt.toStdString().find("402.12 kN"), std::string::npos);
    e.edit("bar_diameter")->setText("0.0");
    // Text as it stands halfway through typing. The box has to go blank; the strength of the
    // previous diameter would look like the result of this one.
    e.edit("bar_diameter")->setText("0.0x");
    EXPECT_TRUE(e.d->kot_rt->text().isEmpty()) << e.d->kot_rt->text().toStdString();
    e.edit("fy")->setText("-5");
    EXPECT_TRUE(e.d->kot_rt->text().isEmpty());
    // Both fields are mended before the comparison, and the text must then equal the one from the
    // start exactly.
    e.edit("bar_diameter")->setText("0.032");
    e.edit("fy")->setText("500000");
    EXPECT_EQ(e.d->kot_rt->text(), rt);
}

TEST(DialogElemen, ShearDemandImport) {
    Jawab j;
    Json pile = baru("piles");
    pile["x"] = 20.0;
    pile["length"] = 8.0;
    Editor e("piles", pile);
    EXPECT_TRUE(e.d->b_t->isHidden());
    auto* clip = QGuiApplication::clipboard();
    clip->setText(QStringLiteral("Section Length [m]\tSHEAR AT SECTION [kN]\n4\t-60\n2\t40\n"));
    e.d->impor_tabel();
    EXPECT_EQ(j.berkas, 0);
    // The rows come out ordered by depth and the shear without its sign: 4, -60 and 2, 40 become
    // [2, 40] and [4, 60].
    EXPECT_EQ(e.d->data["demand"].dump(), "[[2.0,40.0],[4.0,60.0]]");
    // A successful import also switches the distribution to the table, which brings up the button
    // and box checked next.
    EXPECT_EQ(e.d->data["distribution"], "table");
    EXPECT_FALSE(e.d->b_t->isHidden());
    EXPECT_FALSE(e.d->kot_t->isHidden());
    EXPECT_NE(e.d->kot_t->text().toStdString().find("2 rows, slip-surface depth 2.00 to 4.00 m, shear 40.00 to 60.00 kN"),
              std::string::npos);
    // A phrase without a table: the parser's sentence, no file dialog, nothing changes.
    clip->setText(QStringLiteral("Section length\tShear at section\nnone\n"));
    e.d->impor_tabel();
    EXPECT_EQ(j.berkas, 0);
    ASSERT_EQ(j.peringatan.size(), 1u);
    EXPECT_EQ(j.peringatan[0].toStdString(), std::string(kavreno::project::PESAN_TANPA_TABEL));
    EXPECT_EQ(e.d->data["demand"].size(), 2u);
    // No table on the clipboard: the file dialog, cancelled.
    clip->setText(QString());
    e.d->impor_tabel();
    EXPECT_EQ(j.berkas, 1);
    EXPECT_EQ(j.peringatan.size(), 1u);
    // A file that is not there: the warning with the system's sentence.
    j.path = QStringLiteral("/nonexistent/shear.csv");
    e.d->impor_tabel();
    EXPECT_EQ(j.peringatan.size(), 2u);
    // Leaving the table distribution hides its button and box but keeps the two imported rows in
    // the record, so they are still there if it is chosen again.
    e.combo("distribution")->setCurrentIndex(0);
    EXPECT_TRUE(e.d->b_t->isHidden());
    EXPECT_TRUE(e.d->kot_t->isHidden());
    EXPECT_EQ(e.d->data["demand"].size(), 2u);
}

TEST(DialogElemen, EveryIllustrationLoads) {
    // The names come from the same list the dialogs' picture sheet uses, so a new entry is covered
    // here without changing the test.
    for (const std::string& n : SEMUA_ILUSTRASI()) {
        SCOPED_TRACE(n);
        EXPECT_NO_THROW(VectorArt(QString::fromStdString(n)));
    }
}

TEST(DialogElemen, ShownRowsKeepTheirHeightAndClosingStoresNothingStale) {
    for (const auto& [kind, g] : GRUP()) {
        SCOPED_TRACE(kind);
        Editor e(kind, baru(kind));
        e.d->show();
        // The layouts, without running work other tests left queued.
        e.d->layout()->activate();
        // Hidden rows are skipped; a shown row with height 0 would be one the layout had squeezed
        // away.
        auto tinggi = [&] {
            for (BoundForm* f : e.d->forms)
                for (auto& [key, c] : f->_conts)
                    if (!c->isHidden()) { EXPECT_GT(c->height(), 0) << key; }
        };
        tinggi();
        for (BoundForm* f : e.d->forms)
            for (auto& [key, ed] : f->editors)
                if (auto* cb = qobject_cast<QComboBox*>(ed)) {
                    cb->setCurrentIndex(cb->count() - 1);
                    e.d->layout()->activate();
                    tinggi();
                }
        // Closing with the focus in an entry: the focus leaves after the record is gone.
        e.d->findChild<QLineEdit*>()->setFocus();
        e.d->reject();
        EXPECT_FALSE(e.d->selesai());
        e.d.reset();
    }
}

TEST(DialogElemen, SummaryListWithTheRealEditor) {
    // The editor as the list opens it, answered without its modal loop: a value typed, then OK or Cancel.
    bool setuju = true;
    std::vector<std::string> judul;
    // The callback is installed globally and refers to this test's local variables, so it has to
    // be removed before they go out of scope, as the last line does.
    atur_editor_elemen([&](WorkflowDialog& p, const std::string& kind, Json rec, bool is_new, std::optional<int> nomor) {
        DialogElemen d(p, kind, std::move(rec), is_new, nomor);
        judul.push_back(d.windowTitle().toStdString());
        d.findChild<QLineEdit*>(QStringLiteral("input_length"))->setText("7");
        if (setuju) d.ok();
        else d.reject();
        // Empty after reject, which the list takes as Cancel.
        return d.selesai();
    });
    TuanUji h(proyek());
    auto panel = h.buka("reinforcement");
    int berubah = 0;
    // Counts the change notices on the page: one each for the add, the accepted edit and the
    // delete, and none for the cancelled edit.
    panel->_sync.push_back([&berubah] { ++berubah; });
    Json rows = Json::array({baru("nails"), baru("nails")});
    DaftarElemen w(*panel, "nails", [&rows]() -> Json& { return rows; }, [] { return baru("nails"); });
    w.add();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2]["length"], 7.0);
    EXPECT_EQ(w.t->currentRow(), 2);
    EXPECT_EQ(berubah, 1);
    EXPECT_EQ(w.t->item(2, 3)->text().toStdString(), "7");
    setuju = false;
    w.edit(0);
    // The 7 was typed into the dialog's own copy, so cancelling leaves the row at 0.
    EXPECT_EQ(rows[0]["length"], 0);
    EXPECT_EQ(berubah, 1);
    setuju = true;
    w.edit(0);
    EXPECT_EQ(rows[0]["length"], 7.0);
    EXPECT_EQ(w.t->currentRow(), 0);
    EXPECT_EQ(berubah, 2);
    EXPECT_EQ(judul, (std::vector<std::string>{"New nail", "Edit nail 1", "Edit nail 1"}));
    w.t->selectRow(1);
    w.hapus();
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(w.t->currentRow(), 1);
    EXPECT_EQ(berubah, 3);
    atur_editor_elemen({});
}

// Reinforcement → Add… and Loads → Add… through the real window, on the real editor of each
// kind, the keys typed at a person's pace: the error line of a refused value follows the
// field as its red mark does. Mended, the line goes; refused anew for another reason, the
// line says that reason with what the field now holds, before Add is pressed again.
TEST(DialogElemen, TheErrorLineFollowsTheRefusedField) {
    // The step to open, the kind of list on it, the field to type into, and the label with which
    // the error line must begin.
    struct Kasus {
        const char* langkah;
        const char* kind;
        const char* key;
        const char* label;
    };
    const Kasus kasus[] = {
        {"reinforcement", "nails", "length", "Length l"},
        {"reinforcement", "anchors", "length", "Free length l"},
        {"reinforcement", "geotextiles", "strength", "Tensile strength Rt"},
        {"reinforcement", "piles", "length", "Length l"},
        {"loads", "surcharges", "q", "Magnitude q"},
    };
    auto jeda = [](int ms = 60) { QTest::qWait(ms); };
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.kind);
        const QString L = QString::fromLatin1(k.label);
        std::optional<Json> hasil;
        int dibuka = 0;
        // Runs inside the click on Add… further down. It must be in place before the window opens,
        // and it is replaced on each round because it refers to that round's variables.
        atur_editor_elemen([&](WorkflowDialog& p, const std::string& kind, Json rec, bool is_new,
                               std::optional<int> nomor) {
            ++dibuka;
            DialogElemen d(p, kind, std::move(rec), is_new, nomor);
            d.show();
            // The keys go to the application's focus widget, so this dialog has to be the active
            // window before typing starts.
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            auto* ed = d.findChild<QLineEdit*>(QString::fromStdString(std::string("input_") + k.key));
            EXPECT_TRUE(ed);
            // ASSERT macros return nothing and cannot be used in a lambda that returns a value.
            // The type is written out so that both returns agree.
            if (!ed) return std::optional<Json>();
            // The field's whole text replaced by teks, one key at a time.
            auto isi = [&](const char* teks) {
                ed->setFocus(Qt::TabFocusReason);
                jeda();
                // With everything selected the first key replaces the old text, so the field
                // passes through each partial entry as it would for a user.
                ed->selectAll();
                for (const char* c = teks; *c; ++c) {
                    QTest::keyClick(QApplication::focusWidget(), *c);
                    jeda(40);
                }
            };
            auto baris = [&] { return d.error->text().toStdString(); };
            // Kept for two checks: the line must read the same whether it comes from pressing Add
            // or from typing -3 later.
            const std::string kurang = (L + ": Enter at least 0. Current value: -3").toStdString();
            isi("-3");
            d.b_ok->click();
            jeda();
            EXPECT_EQ(baris(), kurang);
            isi("2*4");
            // Tab leaves the field, which completes the entry 2*4; the mark and the line must then
            // both be gone.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            jeda();
            EXPECT_FALSE(ed->property("invalid").toBool());
            EXPECT_EQ(baris(), "");
            // Larger than a double can hold (about 1.8e308), so it is refused, and the line quotes
            // it as typed.
            isi("1e309");
            d.b_ok->click();
            jeda();
            EXPECT_EQ(baris(), (L + ": Enter at least 0. Current value: 1e309").toStdString());
            // Add is not pressed after this: the line has to change from 1e309 to -3 through the
            // typing alone.
            isi("-3");
            EXPECT_TRUE(ed->property("invalid").toBool());
            EXPECT_EQ(baris(), kurang);
            isi("5");
            EXPECT_EQ(baris(), "");
            d.b_ok->click();
            EXPECT_EQ(d.result(), QDialog::Accepted);
            return d.selesai();
        });
        // The window is given a pointer to this project, so it is declared first and outlives the
        // window.
        const Json awal = proyek();
        MainWindow w(&awal);
        uji::SkripLangkah s(w);
        // Queued before the step is opened, because the script has to be ready when the step's
        // dialog arrives.
        s.aksi.push_back([&](WorkflowDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            DaftarElemen* daftar = nullptr;
            // A page can hold several of these lists, so the one for this kind is picked out.
            for (DaftarElemen* x : d.findChildren<DaftarElemen*>())
                if (x->kind == k.kind) daftar = x;
            ASSERT_TRUE(daftar);
            // Brings the list's tab to the front. A tab page sits in a stacked widget inside the
            // QTabWidget, hence the grandparent; the walk goes on to the top, so nested tabs are
            // opened too.
            for (QWidget* a = daftar; a; a = a->parentWidget())
                if (auto* tab = qobject_cast<QTabWidget*>(a->parentWidget() ? a->parentWidget()->parentWidget() : nullptr))
                    tab->setCurrentWidget(a);
            jeda();
            daftar->b_add->click();
            uji::proses();
            ASSERT_EQ(daftar->rows().size(), 1u);
            // Copied out before the step is rejected, so the check after the dialog does not
            // depend on its draft.
            hasil = daftar->rows()[0];
            d.reject();
        });
        intip(w).open_step(k.langkah);
        uji::proses();
        EXPECT_EQ(dibuka, 1);
        ASSERT_TRUE(hasil);
        // 5 was the last text typed, and it is stored as a number; the refused entries left no
        // trace.
        EXPECT_EQ((*hasil)[k.key], 5.0);
    }
    atur_editor_elemen({});
}
