// The Loads step page: surcharges with their draw buttons and pending editor, the
// earthquake tab's greying and box of coefficients used, and the two estimate tools.
#include "editor_uji.hpp"
#include "tuan_uji.hpp"
#include "ui/skrip_langkah.hpp"

#include "project/halaman/halaman_beban.hpp"
#include "project/core/tahap.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/artwork.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/steps/halaman_beban.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

// Overwrites single entries of loads and leaves the other defaults of new_project in place, so a
// test names just the coefficients it depends on.
Json proyek_beban(const Json& ubah = Json::object()) {
    Json p = kavreno::project::new_project();
    for (const auto& [k, v] : ubah.items()) p["loads"][k] = v;
    return p;
}

// A child by class (classes without their own meta-object too) and, when given, by name.
template <class T>
T* cari(QWidget* d, const char* nama = nullptr) {
    // Walks the children as plain QWidgets and filters with dynamic_cast. The first match wins,
    // and null means there is none.
    for (QWidget* w : d->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w); t && (!nama || w->objectName() == QString::fromLatin1(nama))) return t;
    return nullptr;
}

// Same lookup, but a missing child is reported by name. EXPECT does not stop the test, so the null
// still reaches the caller.
template <class T>
T* anak(QWidget* d, const char* nama) {
    T* w = cari<T>(d, nama);
    EXPECT_NE(w, nullptr) << nama;
    return w;
}

// Compares the whole text, including the two leading spaces of captions such as "  Draw strip".
// Null is a valid answer that tests use to show a button is absent.
QPushButton* tombol(QWidget* d, const QString& teks) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == teks) return b;
    return nullptr;
}

// QLineEdit::setText emits textChanged but neither textEdited nor editingFinished. Tests that read
// the draft right after this call therefore need the page to react to textChanged.
void ketik(QWidget* d, const char* nama, const char* teks) { anak<QLineEdit>(d, nama)->setText(QString::fromUtf8(teks)); }

// Returns the text with its markup, so expectations have to include the <b> and <sub> tags.
QString kotak(WorkflowDialog& d) { return anak<QLabel>(&d, "InfoBox")->text(); }

// Sends the expected wording through plain_tip before it is compared with a tooltip. The length is
// passed explicitly because a string_view need not end in a null character.
QString tip(std::string_view s) { return plain_tip(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))); }

// Brings the earthquake tab to the front, so that visibility reads as the user sees it.
void gempa(WorkflowDialog& d) { d.findChild<QTabWidget*>()->setCurrentIndex(1); }

}  // namespace

TEST(HalamanBeban, SurchargeTabButtonsInOrderAndNoAdoptOnTheFirstStage) {
    TuanUji h;
    auto d = h.buka("loads");
    auto* tabs = d->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Surcharge");
    EXPECT_EQ(tabs->tabText(1), "Earthquake");
    auto* dl = cari<DaftarElemen>(d.get());
    ASSERT_TRUE(dl);
    QStringList teks;
    // Reads the buttons from the layout rather than from the child list, since the order along the
    // bar is what is tested. Items without a widget yield null in the cast and are skipped.
    for (int i = 0; i < dl->bar->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(dl->bar->itemAt(i)->widget())) teks << b->text();
    EXPECT_EQ(teks, QStringList({"  Draw strip", "  Place line load", "  Place force", "Add…", "Edit…", "Delete"}));
    // The test has selected no row yet, so Edit and Delete have nothing to act on.
    EXPECT_FALSE(dl->b_edit->isEnabled());
    EXPECT_FALSE(dl->b_del->isEnabled());
    EXPECT_EQ(tombol(d.get(), "Adopt from previous stage"), nullptr);
    EXPECT_EQ(tombol(d.get(), "  Place force")->toolTip(), "Click where the force acts; set F with Edit….");
}

TEST(HalamanBeban, EachDrawButtonMakesARowOfItsOwnType) {
    // Each type gets a host and dialog of its own, because the click ends the dialog with the
    // result GAMBAR.
    for (const auto& [teks, jenis] : std::vector<std::pair<QString, std::string>>{
             {"  Draw strip", "strip"}, {"  Place line load", "line"}, {"  Place force", "concentrated"}}) {
        TuanUji h;
        auto d = h.buka("loads");
        tombol(d.get(), teks)->click();
        // The pending drawing must exist before it is dereferenced below. For the strip button its
        // target reads "baru:surcharges:strip", and the draft row waits under "_baru" with the
        // same type.
        ASSERT_TRUE(h.tunda);
        EXPECT_EQ(h.tunda->tujuan, "baru:surcharges:" + jenis);
        EXPECT_EQ(h.tunda->draft["_baru"]["type"], jenis);
        EXPECT_EQ(h.tunda->baris_baru()["type"], jenis);
        // x2 starts at 1.0 for all three types, including the line load and the force.
        EXPECT_EQ(h.tunda->draft["_baru"]["x2"], 1.0);
        EXPECT_EQ(d->result(), GAMBAR);
    }
}

TEST(HalamanBeban, AddStartsAStripRowAndAppendsOnOk) {
    EditorUji ed;
    TuanUji h(kavreno::project::new_project());
    auto d = h.buka("loads", nullptr, nullptr);
    ed.jawab = Json{{"type", "strip"}, {"q", 10.0}};
    cari<DaftarElemen>(d.get())->b_add->click();
    ASSERT_EQ(ed.dipanggil.size(), 1u);
    // The editor is handed the default strip row; the reply with q = 10 is what comes back from
    // it.
    EXPECT_EQ(ed.dipanggil[0].first, kavreno::project::beban_baru("strip"));
    EXPECT_EQ(d->draft["loads"]["surcharges"].size(), 1u);
}

TEST(HalamanBeban, PendingRequestOpensItsRowOnceAndLeavesOtherKinds) {
    Json p = kavreno::project::new_project();
    // Two rows make index 1 a valid request and index 5 an invalid one in the blocks below.
    p["loads"]["surcharges"] = Json::array({kavreno::project::beban_baru("strip"), kavreno::project::beban_baru("line")});
    {
        EditorUji ed;
        TuanUji h(p);
        h.edit = std::pair<std::string, int>{"surcharges", 1};
        auto d = h.buka("loads");
        // Opening the page consumes the request at once, but the editor call is only queued. That
        // is why nothing is recorded until processEvents runs.
        EXPECT_FALSE(h.edit);
        EXPECT_TRUE(ed.dipanggil.empty());
        QApplication::processEvents();
        ASSERT_EQ(ed.dipanggil.size(), 1u);
        // The editor gets a number counted from one: row index 1 arrives as 2, while the table's
        // current row stays 1.
        EXPECT_EQ(ed.dipanggil[0].second, 2);
        EXPECT_EQ(cari<DaftarElemen>(d.get())->t->currentRow(), 1);
    }
    {
        EditorUji ed;
        TuanUji h(p);
        h.edit = std::pair<std::string, int>{"anchors", 0};
        auto d = h.buka("loads");
        QApplication::processEvents();
        EXPECT_TRUE(ed.dipanggil.empty());
        // A request for another kind stays untouched, so the page it belongs to can still pick it
        // up.
        EXPECT_EQ(h.edit, (std::pair<std::string, int>{"anchors", 0}));
    }
    {
        EditorUji ed;
        TuanUji h(p);
        // Index 5 lies beyond the two rows. The request is dropped without opening an editor, so
        // it cannot fire on a later visit.
        h.edit = std::pair<std::string, int>{"surcharges", 5};
        auto d = h.buka("loads");
        QApplication::processEvents();
        EXPECT_FALSE(h.edit);
        EXPECT_TRUE(ed.dipanggil.empty());
    }
    {
        // A dialog closed before the queued call runs takes the call with it.
        EditorUji ed;
        TuanUji h(p);
        h.edit = std::pair<std::string, int>{"surcharges", 0};
        h.buka("loads").reset();
        QApplication::processEvents();
        EXPECT_TRUE(ed.dipanggil.empty());
    }
}

TEST(HalamanBeban, AdoptButtonFromTheSecondStage) {
    Json p = kavreno::project::new_project();
    // Order matters here: 0.1 is set before tambah_tahap and belongs to the first stage, 0.3 is
    // set after it and belongs to the second. Adopting must therefore bring back 0.1.
    p["loads"]["kh"] = 0.1;
    kavreno::project::tambah_tahap(p);
    p["loads"]["kh"] = 0.3;
    kavreno::project::sinkron_tahap(p);
    // Through the window: the reopen runs after the dialog and its stack frame are gone.
    MainWindow w(&p);
    uji::SkripLangkah s(w);
    // The action has to be queued before open_step, which runs it on the dialog it opens. An
    // ASSERT inside the lambda leaves just the lambda, not the test.
    s.aksi.push_back([](WorkflowDialog& d) {
        QPushButton* b = tombol(&d, "Adopt from previous stage");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->toolTip(), "Replaces the data of this step with those of the previous construction stage.");
        b->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    intip(w).open_step("loads");
    // Adoption counts as one undoable change and is already applied when open_step returns. Only
    // the reopening waits for the event loop.
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);
    EXPECT_EQ(w.proyek_terbuka()["loads"]["kh"], 0.1);
    uji::proses();
    // The step is listed twice: once for the opening that adopted, once for the reopening with the
    // adopted data.
    EXPECT_EQ(s.dibuka, (std::vector<std::string>{"loads", "loads"}));
}

TEST(TombolAdopsi, ReinforcementAndWaterAdoptThePreviousStage) {
    Json p = kavreno::project::new_project();
    p["reinforcement"]["nails"] = Json::array({Json{{"x", 1.0}}});
    p["water"]["type"] = "gwt";
    p["water"]["points"] = Json::parse("[[0, 1], [40, 1]]");
    kavreno::project::tambah_tahap(p);
    // The second stage differs from the first in both parts, with no nails and no water, so the
    // checks can tell which part was adopted.
    p["reinforcement"]["nails"] = Json::array();
    p["water"]["type"] = "none";
    kavreno::project::sinkron_tahap(p);
    // Both passes start from the same p. The water pass expects zero nails, so the nails adopted
    // in the first pass must not have found their way into p.
    for (const char* k : {"reinforcement", "water"}) {
        MainWindow w(&p);
        uji::SkripLangkah s(w);
        s.aksi.push_back([k](WorkflowDialog& d) {
            QPushButton* b = tombol(&d, "Adopt from previous stage");
            ASSERT_TRUE(b) << k;
            b->click();
        });
        intip(w).open_step(k);
        // The reopening waits for the event loop; the window's host is still there then.
        uji::proses();
        EXPECT_EQ(s.dibuka, (std::vector<std::string>{k, k}));
        ASSERT_EQ(intip(w).undo_stack.size(), 1u) << k;
        // Each step adopts its own data alone. Reinforcement gives 1 nail and water "none"; water
        // gives 0 nails and "gwt".
        EXPECT_EQ(w.proyek_terbuka()["reinforcement"]["nails"].size(), std::string(k) == "reinforcement" ? 1u : 0u);
        EXPECT_EQ(w.proyek_terbuka()["water"]["type"], std::string(k) == "water" ? "gwt" : "none");
    }
    TuanUji h1(kavreno::project::new_project());
    // The temporary dialog lives until the end of the full expression, so the lookup runs on a
    // live object.
    EXPECT_EQ(tombol(h1.buka("reinforcement").get(), "Adopt from previous stage"), nullptr);
}

TEST(TabGempa, TickOffGreysEverythingAndTipsComeBack) {
    // With both coefficients at zero and no earthquake key, the tick starts off.
    TuanUji h(proyek_beban(Json{{"kv", 0.0}, {"kh", 0.0}}));
    auto d = h.buka("loads");
        gempa(*d);
    auto* on = anak<QCheckBox>(d.get(), "input_earthquake");
    auto* kh = anak<QWidget>(d.get(), "input_kh");
    auto* ci = anak<QWidget>(d.get(), "input_ci");
    auto* b_en = anak<QPushButton>(d.get(), "b_en");
    auto* cb_i = anak<QComboBox>(d.get(), "cb_i");
    EXPECT_FALSE(on->isChecked());
    const QString alasan = tip("Tick Analyze earthquake to use the seismic coefficients.");
    // The casts give all entries one type, which the braced list needs for its element type to be
    // deduced.
    for (QWidget* w : {kh, ci, static_cast<QWidget*>(b_en), static_cast<QWidget*>(cb_i)}) {
        EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(w->toolTip(), alasan);
    }
    // isVisibleTo tells whether the box would show along with the dialog, so the dialog itself
    // need not be on screen.
    EXPECT_FALSE(anak<QLabel>(d.get(), "InfoBox")->isVisibleTo(d.get()));
    on->setChecked(true);
    EXPECT_EQ(d->draft["loads"]["earthquake"], true);
    EXPECT_TRUE(kh->isEnabled());
    EXPECT_TRUE(b_en->isEnabled());
    // Once enabled, the button shows its own tip again in place of the reason for greying;
    // unticking brings the reason back.
    EXPECT_EQ(b_en->toolTip(), "kh = α·S/R; kv = ±0.5·kh when avg/ag > 0.6, otherwise ±0.33·kh.");
    EXPECT_EQ(cb_i->toolTip(), "Sets Kh from the seismic fortification intensity (Chinese standards).");
    on->setChecked(false);
    EXPECT_EQ(d->draft["loads"]["earthquake"], false);
    EXPECT_EQ(b_en->toolTip(), alasan);
}

TEST(TabGempa, ImplicitTickIsNeverWrittenUntilTheBoxIsUsed) {
    // A nonzero kh without an earthquake key makes the box appear ticked. That state is derived
    // for display, and editing kh and accepting must not store it.
    TuanUji h(proyek_beban(Json{{"kh", 0.1}}));
    auto d = h.buka("loads");
        gempa(*d);
    auto* on = anak<QCheckBox>(d.get(), "input_earthquake");
    EXPECT_TRUE(on->isChecked());
    ketik(d.get(), "input_kh", "0.2");
    d->accept();
    ASSERT_EQ(h.diterapkan.size(), 1u);
    EXPECT_EQ(h.diterapkan[0]["loads"]["kh"], 0.2);
    EXPECT_FALSE(h.diterapkan[0]["loads"].contains("earthquake"));

    auto d2 = h.buka("loads");
        gempa(*d2);
    auto* on2 = anak<QCheckBox>(d2.get(), "input_earthquake");
    // Using the box writes the key explicitly. It stays in the draft when ticked again, although
    // true is also what kh implies.
    on2->setChecked(false);
    EXPECT_EQ(d2->draft["loads"]["earthquake"], false);
    on2->setChecked(true);
    EXPECT_EQ(d2->draft["loads"]["earthquake"], true);
}

TEST(TabGempa, BoxAndGreyingPerStandardAndMode) {
    {
        // In plus23 mode Kv is two thirds of Kh: 0.15 × 2/3 = 0.1000. The minus23 mode chosen
        // below turns it into -0.1000.
        TuanUji h(proyek_beban(Json{{"kh", 0.15}, {"kv_mode", "plus23"}}));
        auto d = h.buka("loads");
        gempa(*d);
        EXPECT_TRUE(anak<QLabel>(d.get(), "InfoBox")->isVisibleTo(d.get()));
        EXPECT_TRUE(kotak(*d).contains("<b>0.1500</b>"));
        EXPECT_TRUE(kotak(*d).contains("<b>0.1000</b>"));
        EXPECT_FALSE(anak<QWidget>(d.get(), "input_kv")->isEnabled());
        EXPECT_EQ(anak<QWidget>(d.get(), "input_kv")->toolTip(), tip("Kv follows ±2/3 Kh."));
        anak<QComboBox>(d.get(), "input_kv_mode")->setCurrentIndex(2);
        EXPECT_EQ(d->draft["loads"]["kv_mode"], "minus23");
        EXPECT_TRUE(kotak(*d).contains("<b>-0.1000</b>"));
        // Back at the first mode the box disappears, even though kh is still 0.15.
        anak<QComboBox>(d.get(), "input_kv_mode")->setCurrentIndex(0);
        EXPECT_FALSE(anak<QLabel>(d.get(), "InfoBox")->isVisibleTo(d.get()));
    }
    {
        // The expected figures follow from these inputs: Kh = 0.2 × 1.0 × 0.25 = 0.0500, and Kv =
        // 0.1 × 1.0 × 0.25 × 0.65 = 0.01625, shown as 0.0163. The reduction c0 enters Kv but not
        // Kh.
        TuanUji h(proyek_beban(Json{{"kh", 0.2}, {"kv", 0.1}, {"ci", 1.0}, {"cz", 0.25}, {"c0", 0.65},
                                   {"nb_b", 1.0}, {"nb_a", 2.0}, {"seismic_standard", "nb35047"}}));
        auto d = h.buka("loads");
        gempa(*d);
        EXPECT_TRUE(kotak(*d).endsWith("<b>0.0500</b> · K<sub>v</sub> = <b>0.0163</b> · × α<sub>i</sub> 1.00 "
                                       "(bottom) to 2.00 (top)"));
        EXPECT_EQ(anak<VectorArt>(d.get(), "ilus_g")->artwork_name(), "quake-alpha");
        for (const char* k : {"input_ci", "input_cz", "input_c0", "input_nb_shape", "input_nb_b", "input_nb_a"})
            EXPECT_TRUE(anak<QWidget>(d.get(), k)->isVisibleTo(d.get())) << k;
        EXPECT_FALSE(anak<QWidget>(d.get(), "input_alpha_w")->isVisibleTo(d.get()));
        // Switching the standard in the open dialog must update the picture, the box, the visible
        // fields and the formula text together.
        anak<QComboBox>(d.get(), "input_seismic_standard")->setCurrentIndex(4);
        EXPECT_EQ(anak<VectorArt>(d.get(), "ilus_g")->artwork_name(), "quake-psi");
        EXPECT_TRUE(kotak(*d).endsWith(" · × ψ<sub>i</sub> 1.0 to 1.6 over the height"));
        EXPECT_FALSE(anak<QWidget>(d.get(), "input_c0")->isVisibleTo(d.get()));
        EXPECT_TRUE(anak<QLabel>(d.get(), "rumus")->text().startsWith("JTG B02: "));
    }
    {
        // Here the box shows αw × ci = 0.3 × 2.0 = 0.6000 and ag × ci = 0.1 × 2.0 = 0.2000.
        TuanUji h(proyek_beban(Json{{"kh", 0.1}, {"kv_mode", "plus23"}, {"seismic_standard", "gb50330"},
                                   {"alpha_w", 0.3}, {"a_g", 0.1}, {"ci", 2.0}}));
        auto d = h.buka("loads");
        gempa(*d);
        // The mode plus23 alone would grey kv with its own reason, so this also checks that the
        // reason given by the standard takes precedence.
        const QString gb = tip("GB 50330 uses αw and ag.");
        for (const char* k : {"input_kh", "input_kv", "input_kv_mode"}) {
            EXPECT_FALSE(anak<QWidget>(d.get(), k)->isEnabled()) << k;
            EXPECT_EQ(anak<QWidget>(d.get(), k)->toolTip(), gb) << k;
        }
        EXPECT_TRUE(kotak(*d).contains("<b>0.6000</b>"));
        EXPECT_TRUE(kotak(*d).contains("<b>0.2000</b>"));
    }
}

TEST(TabGempa, MissingKeysAreCompletedAtOnce) {
    Json p = kavreno::project::new_project();
    p["loads"].erase("ci");
    p["loads"].erase("nb_shape");
    TuanUji h(p);
    auto d = h.buka("loads");
        gempa(*d);
    EXPECT_EQ(d->draft["loads"]["ci"], 1.0);
    EXPECT_EQ(d->draft["loads"]["nb_shape"], "trapezoid");
    // The earthquake key is left out of the completion because its absence has a meaning: the tick
    // is then derived from the coefficients.
    EXPECT_FALSE(d->draft["loads"].contains("earthquake"));
}

namespace {

// Answers the EN 1998-5 dialog: fills the fields, then OK (or Cancel).
struct EnUji {
    std::map<std::string, std::string> isi;
    bool ok = true;
    // Set when OK was pressed but the result is still 0, meaning the dialog refused to close.
    // Cancel also gives 0, hence the extra test of ok.
    bool masih_terbuka = false;
    EnUji() {
        atur_jalankan_en([this](QDialog& dlg) {
            EXPECT_EQ(dlg.windowTitle(), "Kh and Kv from EN 1998-5");
            for (const auto& [k, v] : isi)
                dlg.findChild<QLineEdit*>(QString::fromStdString("input_" + k))->setText(QString::fromStdString(v));
            auto* bb = dlg.findChild<QDialogButtonBox*>();
            bb->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            masih_terbuka = dlg.result() == 0 && ok;
            return dlg.result();
        });
    }
    // The installed function captures this, so it must be removed before the object goes away.
    ~EnUji() { atur_jalankan_en({}); }
};

}  // namespace

TEST(PerkiraanGempa, En1998WritesKhKvAndSwitchesTheEarthquakeOn) {
    {
        EnUji en;
        TuanUji h(proyek_beban(Json{{"kv_mode", "plus23"}, {"kh", 0.0}}));
        auto d = h.buka("loads");
        gempa(*d);
        // With kh at 0 the estimate button starts greyed, and click() on a disabled button does
        // nothing.
        anak<QCheckBox>(d.get(), "input_earthquake")->setChecked(true);
        anak<QPushButton>(d.get(), "b_en")->click();
        const Json& ld = d->draft["loads"];
        EXPECT_EQ(ld["kh"], 0.05);
        // The dialog's untouched defaults give kh = 0.05 and fall under the 0.33 factor, not the
        // 0.5 one.
        EXPECT_EQ(ld["kv"], 0.33 * 0.05);
        // The mode has to leave plus23, otherwise Kv would follow Kh and the estimated value would
        // not be used.
        EXPECT_EQ(ld["kv_mode"], "input");
        EXPECT_EQ(ld["earthquake"], true);
    }
    {
        EnUji en;
        TuanUji h(proyek_beban(Json{{"kh", 0.1}}));
        auto d = h.buka("loads");
        gempa(*d);
        // R 1.5 is the second choice, Downwards the second direction.
        atur_jalankan_en([](QDialog& dlg) {
            dlg.findChild<QLineEdit*>("input_alpha")->setText("0.3");
            dlg.findChild<QLineEdit*>("input_S")->setText("1.2");
            dlg.findChild<QLineEdit*>("input_avg")->setText("0.7");
            dlg.findChild<QComboBox*>("input_R")->setCurrentIndex(1);
            dlg.findChild<QComboBox*>("input_kv_up")->setCurrentIndex(1);
            dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return dlg.result();
        });
        anak<QPushButton>(d.get(), "b_en")->click();
        // EXPECT_EQ compares doubles exactly, so the expected value is worked out as a formula. It
        // gives 0.36 / 1.5 = 0.24, and as avg 0.7 exceeds 0.6, Kv is half of that, negative for
        // Downwards: -0.12.
        const double kh = (0.3 * 1.2) / 1.5;
        EXPECT_EQ(d->draft["loads"]["kh"], kh);
        EXPECT_EQ(d->draft["loads"]["kv"], -(0.5 * kh));
    }
}

TEST(PerkiraanGempa, En1998OutOfRangeKhIsShownNotStoredAndCancelWritesNothing) {
    {
        EnUji en;
        // The third choice of R leaves kh = 0.5 × 2.5 = 1.25, and avg 0.9 selects the 0.5 factor,
        // so kv = 0.625.
        en.isi = {{"alpha", "0.5"}, {"S", "2.5"}, {"avg", "0.9"}};
        TuanUji h(proyek_beban(Json{{"kh", 0.1}}));
        auto d = h.buka("loads");
        gempa(*d);
        atur_jalankan_en([&](QDialog& dlg) {
            for (const auto& [k, v] : en.isi)
                dlg.findChild<QLineEdit*>(QString::fromStdString("input_" + k))->setText(QString::fromStdString(v));
            dlg.findChild<QComboBox*>("input_R")->setCurrentIndex(2);
            dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return dlg.result();
        });
        anak<QPushButton>(d.get(), "b_en")->click();
        EXPECT_EQ(anak<QLineEdit>(d.get(), "input_kh")->text(), "1.25");
        // The field shows the rejected 1.25 while the draft keeps the last valid 0.1. Kv is within
        // range and is stored all the same.
        EXPECT_EQ(d->draft["loads"]["kh"], 0.1);
        EXPECT_EQ(d->draft["loads"]["kv"], 0.625);
        EXPECT_EQ(d->draft["loads"]["earthquake"], true);
        // The invalid field blocks OK: nothing is applied and the dialog shows an error.
        d->accept();
        EXPECT_TRUE(h.diterapkan.empty());
        EXPECT_FALSE(d->error->text().isEmpty());
    }
    {
        EnUji en;
        en.ok = false;
        en.isi = {{"alpha", "0.4"}};
        TuanUji h(proyek_beban(Json{{"kh", 0.1}}));
        auto d = h.buka("loads");
        gempa(*d);
        // Copied after opening, since opening itself may complete missing keys in the draft.
        const Json vor = d->draft;
        anak<QPushButton>(d.get(), "b_en")->click();
        EXPECT_EQ(d->draft, vor);
    }
    {
        // An invalid entry keeps the estimate dialog open.
        EnUji en;
        en.isi = {{"S", "0"}};
        TuanUji h(proyek_beban(Json{{"kh", 0.1}}));
        auto d = h.buka("loads");
        gempa(*d);
        const Json vor = d->draft;
        anak<QPushButton>(d.get(), "b_en")->click();
        EXPECT_TRUE(en.masih_terbuka);
        EXPECT_EQ(d->draft, vor);
    }
}

TEST(PerkiraanGempa, IntensitySetsKhOnlyAndReturnsToTheFirstItem) {
    // The explicit earthquake key is needed because kh = 0 would otherwise leave the tick off.
    TuanUji h(proyek_beban(Json{{"kh", 0.0}, {"kv_mode", "plus23"}, {"earthquake", true}}));
    auto d = h.buka("loads");
        gempa(*d);
    auto* cb = anak<QComboBox>(d.get(), "cb_i");
    EXPECT_EQ(cb->count(), 6);
    EXPECT_EQ(cb->itemText(0), "Kh from seismic intensity…");
    cb->setCurrentIndex(3);
    EXPECT_EQ(d->draft["loads"]["kh"], 0.2);
    // Unlike the EN 1998-5 estimate, this tool leaves the Kv mode alone, so Kv goes on following
    // the new Kh.
    EXPECT_EQ(d->draft["loads"]["kv_mode"], "plus23");
    EXPECT_EQ(cb->currentIndex(), 0);
    ketik(d.get(), "input_kh", "0.3");
    EXPECT_EQ(d->draft["loads"]["kh"], 0.3);
    // Picking the same entry again works because the list went back to item 0; setting an index
    // that is already current emits no change signal.
    cb->setCurrentIndex(3);
    EXPECT_EQ(d->draft["loads"]["kh"], 0.2);
}
