// The Water step page: the rule per water type, the point tables, the lists of lines of
// equal value with their point tables, and the template gallery behind Templates….
#include "tuan_uji.hpp"
#include "ui/skrip_langkah.hpp"

#include "project/halaman/halaman_air.hpp"
#include "ui/gallery/galeri.hpp"
#include "ui/look/artwork.hpp"
#include "ui/steps/galeri_langkah.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

template <class T>
T* cari(QWidget* d, const char* nama = nullptr) {
    for (QWidget* w : d->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w); t && (!nama || w->objectName() == QString::fromLatin1(nama))) return t;
    return nullptr;
}

QPushButton* tombol(QWidget* d, const QString& teks) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == teks) return b;
    return nullptr;
}

Json proyek_air(const char* tipe, const Json& lain = Json::object()) {
    Json p = kavreno::project::new_project();
    p["water"]["type"] = tipe;
    for (const auto& [k, v] : lain.items()) p["water"][k] = v;
    return p;
}

struct Air {
    TuanUji h;
    std::unique_ptr<WorkflowDialog> d;
    QTabWidget* tabs;
    explicit Air(Json p) : h(std::move(p)) {
        d = h.buka("water");
        tabs = d->findChild<QTabWidget*>();
    }
    QWidget* halaman(const QString& judul) const {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == judul) return tabs->widget(i);
        return nullptr;
    }
    InputTable* tabel(const QString& judul) const {
        return dynamic_cast<InputTable*>(halaman(judul)->property("_tabel").value<QObject*>());
    }
    QStringList tampak() const {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) out << tabs->tabText(i);
        return out;
    }
    QString kini() const { return tabs->tabText(tabs->currentIndex()); }
    void tipe(int i) { d->findChild<QComboBox*>("input_type")->setCurrentIndex(i); }
    // The point table on the right of a tab of lines (the one replaced is deleted first).
    InputTable* titik(const QString& judul) const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InputTable* daftar = tabel(judul);
        for (QWidget* w : halaman(judul)->findChildren<QWidget*>())
            if (auto* t = dynamic_cast<InputTable*>(w); t && t != daftar) return t;
        return nullptr;
    }
    // Clicks the draw button of the line shown on a tab; the drawing target handed over.
    Json gambar_garis(const QString& judul) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tombol(halaman(judul), "  Draw line")->click();
        return h.tunda ? h.tunda->tujuan : Json();
    }
    QString judul_titik(const QString& judul) const {
        return halaman(judul)->findChild<QLabel*>("judul_titik")->text();
    }
};

// Types a row of two numbers at the end of a point table.
void tambah_titik(InputTable* t, const char* x, const char* y) {
    t->add_row();
    const int r = t->t->rowCount() - 1;
    t->t->item(r, 0)->setText(QString::fromLatin1(x));
    t->t->item(r, 1)->setText(QString::fromLatin1(y));
}

}  // namespace

TEST(HalamanAir, RulePerWaterType) {
    struct Kasus {
        int indeks;
        const char* tipe;
        QStringList tampak;
        QString kini;
        bool ru;
        std::vector<std::pair<QString, int>> wajib;
    };
    const QString gwt = "Ground water table", asal = "Original GWT", isap = "Suction surface",
                  iso = "Pore pressure isolines", rui = "Ru interfaces", piezo = "Piezometric surfaces (optional)";
    const std::vector<Kasus> kasus{
        {0, "none", {piezo}, piezo, false, {{gwt, 0}, {asal, 0}, {isap, 0}, {iso, 0}}},
        {1, "gwt", {gwt, piezo}, gwt, false, {{gwt, 2}, {asal, 0}}},
        {2, "ru", {rui, piezo}, rui, true, {{gwt, 0}, {iso, 0}}},
        {3, "drawdown", {gwt, asal, piezo}, gwt, false, {{gwt, 2}, {asal, 2}, {isap, 0}}},
        {4, "suction", {gwt, isap, piezo}, gwt, false, {{isap, 2}, {asal, 0}}},
        {5, "isolines", {iso, piezo}, iso, false, {{iso, 1}, {gwt, 0}}},
    };
    for (const auto& k : kasus) {
        Air a(proyek_air("none"));
        a.tabs->setCurrentIndex(a.tabs->count() - 1);
        a.tipe(k.indeks);
        EXPECT_EQ(a.d->draft["water"]["type"], k.tipe);
        EXPECT_EQ(a.tampak(), k.tampak) << k.tipe;
        EXPECT_EQ(a.kini(), k.kini) << k.tipe;
        EXPECT_EQ(a.d->findChild<QWidget*>("input_ru")->isVisibleTo(a.d.get()), k.ru) << k.tipe;
        for (const auto& [judul, n] : k.wajib) EXPECT_EQ(a.tabel(judul)->_wajib.first, n) << k.tipe << judul.toStdString();
        EXPECT_EQ(cari<VectorArt>(a.d.get(), "ilus_air")->artwork_name(), QString("water-") + k.tipe);
        EXPECT_EQ(a.d->findChild<QLabel*>("ket_air")->text().toStdString(), kavreno::project::ket_air(k.tipe));
    }
}

TEST(HalamanAir, TypeChangesKeepTheTabOrBringTheFirstUsedOne) {
    Json pts = Json::parse("[[0, 1], [10, 2]]");
    {
        Air a(proyek_air("gwt", Json{{"points", pts}}));
        EXPECT_EQ(a.kini(), "Ground water table");
        a.tipe(3);
        EXPECT_EQ(a.kini(), "Ground water table");
        EXPECT_TRUE(a.tampak().contains("Original GWT"));
        EXPECT_EQ(a.tabel("Original GWT")->_wajib.first, 2);
        a.tipe(5);
        EXPECT_EQ(a.kini(), "Pore pressure isolines");
        EXPECT_FALSE(a.tampak().contains("Ground water table"));
        EXPECT_EQ(a.d->draft["water"]["points"], pts);
    }
    {
        // An edit committed on the piezometric tab brings the type's tab back.
        Air a(proyek_air("gwt", Json{{"points", pts}}));
        a.tabs->setCurrentWidget(a.halaman("Piezometric surfaces (optional)"));
        a.tabel("Piezometric surfaces (optional)")->add_row();
        EXPECT_EQ(a.kini(), "Ground water table");
        Air b(proyek_air("none"));
        b.tabel("Piezometric surfaces (optional)")->add_row();
        EXPECT_EQ(b.kini(), "Piezometric surfaces (optional)");
    }
}

TEST(HalamanAir, PointsAreStoredSortedAndTheTableKeepsTheTypedOrder) {
    Air a(proyek_air("gwt"));
    InputTable* t = a.tabel("Ground water table");
    tambah_titik(t, "5", "1");
    tambah_titik(t, "0", "2");
    EXPECT_EQ(a.d->draft["water"]["points"], Json::parse("[[0.0, 2.0], [5.0, 1.0]]"));
    EXPECT_EQ(t->t->item(0, 0)->text(), "5");
    // A water finding blocks OK of the Water step, as on every step with its own findings.
    a.d->accept();
    EXPECT_TRUE(a.h.diterapkan.empty());
    EXPECT_TRUE(a.d->error->text().startsWith("Water: "));
    t->t->item(1, 1)->setText("1");
    a.d->accept();
    ASSERT_EQ(a.h.diterapkan.size(), 1u) << a.d->error->text().toStdString();
    EXPECT_EQ(a.h.diterapkan[0]["water"]["points"], Json::parse("[[0.0, 1.0], [5.0, 1.0]]"));
}

TEST(HalamanAir, RuBoundsDrawCaptionsAndTargets) {
    Air a(proyek_air("ru"));
    auto* ru = a.d->findChild<QLineEdit*>("input_ru");
    for (const char* ok : {"-1", "1"}) {
        ru->setText(ok);
        EXPECT_FALSE(ru->property("invalid").toBool()) << ok;
    }
    ru->setText("1.5");
    EXPECT_TRUE(ru->property("invalid").toBool());
    EXPECT_EQ(a.d->draft["water"]["ru"], 1.0);
    EXPECT_NE(tombol(a.d.get(), "  Draw original gwt"), nullptr);
    EXPECT_NE(tombol(a.d.get(), "  Draw ground water table"), nullptr);
    EXPECT_NE(tombol(a.d.get(), "  Draw suction surface"), nullptr);
    ru->setText("0.5");
    tombol(a.d.get(), "  Draw suction surface")->click();
    ASSERT_TRUE(a.h.tunda);
    EXPECT_EQ(a.h.tunda->tujuan, "air_isap");
    EXPECT_EQ(a.h.tunda->draft["water"]["ru"], 0.5);
}

TEST(GarisSetaraTab, EmptyListAddRowAndSelection) {
    Air a(proyek_air("isolines"));
    const QString iso = "Pore pressure isolines";
    EXPECT_EQ(a.judul_titik(iso), "Points — select a line");
    ASSERT_TRUE(a.titik(iso));
    EXPECT_FALSE(a.titik(iso)->isEnabled());
    EXPECT_EQ(a.titik(iso)->t->rowCount(), 0);
    for (QPushButton* b : a.halaman(iso)->findChildren<QPushButton*>()) EXPECT_NE(b->text(), "  Draw line");
    EXPECT_EQ(a.tabel(iso)->_wajib.first, 1);

    a.tabel(iso)->add_row();
    EXPECT_EQ(a.d->draft["water"]["isolines"], Json::parse(R"([{"u": 0.0, "points": []}])"));
    EXPECT_EQ(a.judul_titik(iso), "Points — select a line");
    a.tabel("Piezometric surfaces (optional)")->add_row();
    EXPECT_EQ(a.d->draft["water"]["piezo_surfaces"], Json::parse(R"([{"name": "", "points": []}])"));

    a.tabel(iso)->t->setCurrentCell(0, 0);
    EXPECT_EQ(a.judul_titik(iso), "Points of line 1");
    tambah_titik(a.titik(iso), "3", "0");
    tambah_titik(a.titik(iso), "1", "0");
    EXPECT_EQ(a.d->draft["water"]["isolines"][0]["points"], Json::parse("[[1.0, 0.0], [3.0, 0.0]]"));
    EXPECT_EQ(a.gambar_garis(iso), "isoline:0");
}

TEST(GarisSetaraTab, SecondRuInterfaceIsLineThreeAndValuesReachTheDraftOnSelection) {
    Json ru = Json::parse(R"([{"ru": 0.1, "points": [[0, 1], [5, 1]]}, {"ru": 0.2, "points": [[0, -2], [9, -2]]}])");
    Air a(proyek_air("ru", Json{{"ru_isolines", ru}}));
    const QString judul = "Ru interfaces";
    InputTable* daftar = a.tabel(judul);
    daftar->t->setCurrentCell(0, 0);
    daftar->t->item(0, 0)->setText("0.3");
    daftar->t->setCurrentCell(1, 0);
    EXPECT_EQ(a.d->draft["water"]["ru_isolines"][0]["ru"], 0.3);
    EXPECT_EQ(a.judul_titik(judul), "Points of line 3");
    EXPECT_EQ(a.titik(judul)->t->item(1, 0)->text(), "9");
    EXPECT_EQ(a.gambar_garis(judul), "ruiso:1");
}

TEST(GarisSetaraTab, InsertAndDeleteRowMovePointsWithTheirRows) {
    Json iso = Json::parse(R"([{"u": 10.0, "points": [[0, 1], [5, 1]]}, {"u": 20.0, "points": [[0, 3], [5, 3]]}])");
    Air a(proyek_air("isolines", Json{{"isolines", iso}}));
    const QString judul = "Pore pressure isolines";
    InputTable* daftar = a.tabel(judul);
    daftar->t->setCurrentCell(1, 0);
    EXPECT_EQ(a.judul_titik(judul), "Points of line 2");
    // A new line before the first: both lines keep their points, shifted down a row.
    daftar->t->setCurrentCell(0, 0);
    daftar->insert_row();
    const Json& g = a.d->draft["water"]["isolines"];
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0], Json::parse(R"({"u": 0.0, "points": []})"));
    EXPECT_EQ(g[1]["points"], iso[0]["points"]);
    EXPECT_EQ(g[2]["points"], iso[1]["points"]);
    // Deleting the first line leaves the other two with their own points.
    daftar->t->setCurrentCell(1, 0);
    QApplication::processEvents();
    EXPECT_EQ(a.judul_titik(judul), "Points of line 2");
    daftar->delete_row();
    QApplication::processEvents();
    ASSERT_EQ(a.d->draft["water"]["isolines"].size(), 2u);
    EXPECT_EQ(a.d->draft["water"]["isolines"][0]["u"], 0.0);
    EXPECT_EQ(a.d->draft["water"]["isolines"][1], iso[1]);
    // The right side shows the line under the selection; a point typed there lands in it.
    const int r = daftar->t->currentRow();
    ASSERT_GE(r, 0);
    EXPECT_EQ(a.judul_titik(judul), QString("Points of line %1").arg(r + 1));
    tambah_titik(a.titik(judul), "7", "7");
    EXPECT_EQ(a.d->draft["water"]["isolines"][static_cast<std::size_t>(r)]["points"].back(), Json::parse("[7.0, 7.0]"));
}

TEST(GaleriAir, TheRealGalleryOpensFromTemplatesAndItsWaterIsApplied) {
    pasang_galeri_template();
    // Through the window: the reopen runs after the dialog and its stack frame are gone.
    const Json awal = proyek_air("none");
    MainWindow jendela(&awal);
    uji::SkripLangkah s(jendela);
    QString judul;
    s.aksi.push_back([&](WorkflowDialog& d) {
        QTimer::singleShot(0, [&] {
            auto* g = dynamic_cast<GaleriTemplate*>(QApplication::activeModalWidget());
            if (!g) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* gg = dynamic_cast<GaleriTemplate*>(w); gg && gg->isVisible()) g = gg;
            }
            ASSERT_TRUE(g);
            judul = g->windowTitle();
            for (int i = 0; i < static_cast<int>(g->daftar_t.size()); ++i)
                if (g->daftar_t[static_cast<std::size_t>(i)].id == "horizontal") g->_pilih(i);
            g->_ok();
            if (g->isVisible()) g->reject();
        });
        tombol(&d, "Templates…")->click();
    });
    intip(jendela).open_step("water");
    atur_galeri_template({});
    EXPECT_EQ(judul, "Water Templates");
    ASSERT_EQ(intip(jendela).undo_stack.size(), 1u);
    const Json& w = jendela.proyek_terbuka()["water"];
    EXPECT_NE(w["type"], "none");
    EXPECT_FALSE(w["points"].empty());
    uji::proses();
    EXPECT_EQ(s.dibuka, (std::vector<std::string>{"water", "water"}));
}
