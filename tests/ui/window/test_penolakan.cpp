// A value refused on OK or Add is said where the user acts, through the real window: the
// dialog stays open, its red error line names the field and the range it must keep, the
// field has the cursor, and the project is the same bit for bit, with no undo step.
#include "ui/skrip_langkah.hpp"

#include "app/session.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "project/halaman/baris_perkuatan.hpp"
#include "ui/gallery/galeri.hpp"
#include "ui/options/opsi_dialog.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/perkuatan_ui/dialog_elemen.hpp"
#include "ui/bound/input_table.hpp"
#include "ui/steps/halaman_analisis.hpp"
#include "ui/uji_jendela.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kavreno::ui;
using kavreno::project::Json;
using uji::SkripLangkah;

namespace {

// What the user saw after pressing OK or Add with the refused value.
struct Terlihat {
    bool ditekan = false;  // the refused dialog was reached and its button pressed
    bool tetap_buka = false;
    QString kalimat;       // the red error line
    bool fokus = false;    // the refused field holds the cursor
    bool merah = false;    // the error line is the dialog's QLabel#ErrorText
};

// Types text into the dialog's input of key, presses the button, and reads the error line.
Terlihat tolak(QDialog& d, const char* key, const char* teks, QAbstractButton* tombol, QLabel* error) {
    Terlihat t;
    auto* input = d.findChild<QLineEdit*>(QStringLiteral("input_") + QString::fromUtf8(key));
    if (!input || !tombol || !error) return t;
    input->setText(QString::fromUtf8(teks));
    tombol->click();
    QTest::qWait(5);
    t.ditekan = true;
    t.tetap_buka = d.result() != QDialog::Accepted && d.isVisible();
    t.merah = error->objectName() == "ErrorText" && error->window() == &d && error->isVisible();
    t.kalimat = error->text();
    t.fokus = d.focusWidget() == input;
    return t;
}

// The element editor as the list opens it, answered without its modal loop.
struct EditorTolak {
    Terlihat lihat;
    EditorTolak(const char* key, const char* teks) {
        atur_editor_elemen([this, key, teks](WorkflowDialog& p, const std::string& kind, Json rec, bool baru,
                                             std::optional<int> nomor) {
            DialogElemen d(p, kind, std::move(rec), baru, nomor);
            d.show();
            lihat = tolak(d, key, teks, d.b_ok, d.error);
            d.reject();
            return d.selesai();
        });
    }
    ~EditorTolak() { atur_editor_elemen({}); }
};

// The template gallery as the Templates… button opens it, answered without its modal loop.
struct GaleriTolak {
    Terlihat lihat;
    GaleriTolak(const char* key, const char* teks) {
        atur_galeri_template([this, key, teks](QWidget* parent, const std::string& jenis, const Json& geo, const Json& p) {
            GaleriTemplate g(parent, jenis, &geo, &p);
            g.show();
            lihat = tolak(g, key, teks, g.tombol->button(QDialogButtonBox::Ok), g.error);
            const bool diterima = g.result() == QDialog::Accepted;
            g.reject();
            return diterima ? g.hasil : std::nullopt;
        });
    }
    ~GaleriTolak() { atur_galeri_template({}); }
};

// The slope example with an anchor, a nail, a geotextile, a pile and a surcharge.
Json lereng() {
    Json p = kavreno::project::example_project("slope");
    for (const char* k : {"anchors", "nails", "geotextiles", "piles"})
        p["reinforcement"][k] = Json::array({kavreno::project::baris_baru(k, "SI")});
    p["loads"]["surcharges"] =
        Json::array({Json{{"type", "strip"}, {"kind", "permanent"}, {"x1", 2.0}, {"x2", 6.0}, {"q", 20.0}, {"q2", 20.0}}});
    return p;
}

DaftarElemen* daftar(WorkflowDialog& d, const std::string& kind) {
    for (QWidget* c : d.findChildren<QWidget*>())
        if (auto* l = dynamic_cast<DaftarElemen*>(c); l && l->kind == kind) return l;
    return nullptr;
}

struct Kasus {
    const char* nama;
    const char* langkah;
    const char* key;
    const char* teks;
    const char* kalimat;  // the field's label, then its range from the field table
};

// Types the text of k into its field through the real window and checks what the user
// saw: the dialog open, the red line, the cursor in the field, nothing applied.
void periksa_tolak(const Kasus& k) {
    SCOPED_TRACE(std::string(k.nama) + ": " + k.teks);
    const std::string nama = k.nama;
    const Json awal = lereng();
    MainWindow w(&awal);
    const std::string vorher = w.proyek_terbuka().dump();
    SkripLangkah s(w);
    Terlihat lihat;
    std::unique_ptr<EditorTolak> editor;
    std::unique_ptr<GaleriTolak> galeri;
    const bool elemen = nama == "anchor" || nama == "nail" || nama == "geotextile" || nama == "pile" ||
                        nama == "surcharge";
    if (elemen) editor = std::make_unique<EditorTolak>(k.key, k.teks);
    if (nama == "templates gallery") galeri = std::make_unique<GaleriTolak>(k.key, k.teks);
    s.aksi.push_back([&](WorkflowDialog& d) {
        if (elemen) {
            const std::string kind = nama == "surcharge" ? "surcharges" : nama + "s";
            DaftarElemen* l = daftar(d, kind);
            ASSERT_TRUE(l) << nama;
            l->b_add->click();
            lihat = editor->lihat;
        } else if (galeri) {
            uji::tombol_teks(d, QStringLiteral("Templates\u2026"))->click();
            lihat = galeri->lihat;
        } else if (nama == "Program Options") {
            uji::tombol_teks(d, QStringLiteral("Edit Program Options\u2026"))->click();
            OpsiDialog* o = nullptr;
            for (QWidget* c : d.findChildren<QWidget*>())
                if (auto* x = dynamic_cast<OpsiDialog*>(c)) o = x;
            ASSERT_TRUE(o);
            lihat = tolak(*o, k.key, k.teks, o->buttons->button(QDialogButtonBox::Ok), o->error);
            // The list beside the pages shows the page of the refused field.
            EXPECT_EQ(o->findChild<QListWidget*>()->currentItem()->text(), "Units");
            o->reject();
        } else {
            d.show();
            QTabWidget* tabs = d.analisis->tabs;
            lihat = tolak(d, k.key, k.teks, d.buttons->button(QDialogButtonBox::Ok), d.error);
            // The tab that holds the field is brought forward.
            auto* input = d.findChild<QLineEdit*>(QStringLiteral("input_") + QString::fromUtf8(k.key));
            EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(input) || !tabs->isAncestorOf(input)) << nama;
            EXPECT_TRUE(input->isVisible()) << nama;
        }
        // Whatever the dialog refused never reached the step: OK closes it unchanged.
        d.accept();
    });
    intip(w).open_step(k.langkah);
    uji::proses();
    EXPECT_TRUE(lihat.ditekan) << nama;
    EXPECT_TRUE(lihat.tetap_buka) << nama;
    EXPECT_TRUE(lihat.merah) << nama;
    EXPECT_EQ(lihat.kalimat.toStdString(), k.kalimat) << nama;
    EXPECT_TRUE(lihat.fokus) << nama;
    EXPECT_EQ(w.proyek_terbuka().dump(), vorher) << nama;
    EXPECT_TRUE(intip(w).undo_stack.empty()) << nama;
}

}  // namespace

TEST(Penolakan, RefusedValueIsNamedInTheRedLineFocusedAndNothingIsApplied) {
    const Kasus kasus[] = {
        {"anchor", "reinforcement", "root", "-3", "Root length lk: Enter at least 0. Current value: -3"},
        {"nail", "reinforcement", "length", "-3", "Length l: Enter at least 0. Current value: -3"},
        {"geotextile", "reinforcement", "strength", "-2", "Tensile strength Rt: Enter at least 0. Current value: -2"},
        {"pile", "reinforcement", "spacing", "0", "Pile spacing b: Enter at least 0.01. Current value: 0"},
        {"surcharge", "loads", "q", "-10", "Magnitude q: Enter at least 0. Current value: -10"},
        {"templates gallery", "layers", "H", "-5", "Height H: Enter between 0.5 and 200. Current value: -5"},
        {"Program Options", "options", "gamma_w", "-5",
         "Unit weight of water: Enter between 0.01 and 1000. Current value: -5"},
        {"Analysis step", "analysis", "R", "0", "Radius: Enter at least 0.01. Current value: 0"},
        {"Analysis step, a tab not shown", "analysis", "crack_depth", "200",
         "Depth of tensile crack: Enter between 0 and 100. Current value: 200"},
    };
    for (const Kasus& k : kasus) periksa_tolak(k);
}

// Text that reads as no finite number is refused with the range of its field, which says what
// the field takes, and names the text as typed.
TEST(Penolakan, TextThatIsNoNumberIsToldTheRangeOfEveryField) {
    const struct {
        const char* nama;
        const char* langkah;
        const char* key;
        const char* label;
        const char* syarat;
    } bidang[] = {
        {"nail", "reinforcement", "length", "Length l", "at least 0"},
        {"anchor", "reinforcement", "root", "Root length lk", "at least 0"},
        {"pile", "reinforcement", "spacing", "Pile spacing b", "at least 0.01"},
        {"surcharge", "loads", "q", "Magnitude q", "at least 0"},
        {"Program Options", "options", "gamma_w", "Unit weight of water", "between 0.01 and 1000"},
        {"Analysis step", "analysis", "R", "Radius", "at least 0.01"},
    };
    for (const auto& b : bidang)
        for (const char* teks : {"8m", "inf", "nan", "1e400", "abc"}) {
            const std::string kalimat =
                std::string(b.label) + ": Enter " + b.syarat + ". Current value: " + teks;
            periksa_tolak(Kasus{b.nama, b.langkah, b.key, teks, kalimat.c_str()});
        }
}

TEST(Penolakan, ACorrectedValueIsThenAcceptedAndTheLineCleared) {
    // The same gallery, once H is mended, builds with the new value.
    const Json awal = lereng();
    MainWindow w(&awal);
    SkripLangkah s(w);
    QString sesudah;
    double H = 0.0;
    atur_galeri_template([&](QWidget* parent, const std::string& jenis, const Json& geo, const Json& p) {
        GaleriTemplate g(parent, jenis, &geo, &p);
        g.show();
        auto* input = g.findChild<QLineEdit*>(QStringLiteral("input_H"));
        input->setText(QStringLiteral("-5"));
        g.tombol->button(QDialogButtonBox::Ok)->click();
        EXPECT_NE(g.result(), QDialog::Accepted);
        input->setText(QStringLiteral("11"));
        g.tombol->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(g.result(), QDialog::Accepted);
        sesudah = g.error->text();
        H = g.nilai.at("H").get<double>();
        return g.result() == QDialog::Accepted ? g.hasil : std::nullopt;
    });
    s.aksi.push_back([](WorkflowDialog& d) { uji::tombol_teks(d, QStringLiteral("Templates\u2026"))->click(); });
    intip(w).open_step("layers");
    uji::proses();
    atur_galeri_template({});
    EXPECT_TRUE(sesudah.isEmpty());
    EXPECT_EQ(H, 11.0);
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);
    // The single slope of height 11: its crest lies 11 above its toe.
    double lo = 1e9, hi = -1e9;
    for (const Json& pt : w.proyek_terbuka()["geometry"]["interfaces"][0]["points"]) {
        lo = std::min(lo, pt[1].get<double>());
        hi = std::max(hi, pt[1].get<double>());
    }
    EXPECT_EQ(hi - lo, 11.0);
}

// One range for the unit weight of water on every road that writes it: the options step
// refuses OK, set and an MCP call are refused, and a stored file is reported by check (and
// refused by run), each with the same sentence; a value on a bound goes through everywhere.
// The range holds on the stored value in kN/m³, so the verdict is the same in US units,
// where the sentence shows it in pcf and a bound shown in pcf and typed back goes through.
TEST(Penolakan, UnitWeightOfWaterHasOneRangeOnEveryRoad) {
    const std::string si = "Options: the unit weight of water (gamma_w) must be between 0.01 and 1000 kN/m\u00b3.";
    const std::string us = "Options: the unit weight of water (gamma_w) must be between 0.0636588 and 6365.88 pcf.";
    struct Kasus {
        const char* sistem;
        const char* teks;  // as typed, in the project's unit
        double nilai;
        bool terima;
    };
    const Kasus kasus[] = {
        {"SI", "0", 0.0, false},   {"SI", "0.001", 0.001, false}, {"SI", "0.01", 0.01, true},
        {"SI", "1000", 1000.0, true}, {"US", "0.001", 0.001, false}, {"US", "0.01", 0.01, false},
        {"US", "0.0636588", 0.0636588, true}, {"US", "1000", 1000.0, true}, {"US", "6365.88", 6365.88, true},
        {"US", "6366", 6366.0, false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Kasus& k : kasus) {
        const std::string nama = std::string(k.sistem) + " " + k.teks;
        Json awal = kavreno::project::example_project("water");
        awal["options"]["units"] = k.sistem;
        const double lama = awal["options"]["gamma_w"].get<double>();
        // A shown value is stored times 1 / factor.
        const double tersimpan = k.nilai * (1.0 / kavreno::project::factor(k.sistem, "unit_weight"));
        const std::string kalimat = k.terima ? std::string() : std::string(k.sistem) == "US" ? us : si;
        auto gamma_w = [](MainWindow& w) { return w.proyek_terbuka()["options"]["gamma_w"].get<double>(); };

        {
            // The options step: its draft (display units) holds the value, then OK.
            MainWindow w(&awal);
            SkripLangkah s(w);
            std::string merah;
            s.aksi.push_back([&](WorkflowDialog& d) {
                d.draft["options"]["gamma_w"] = k.nilai;
                d.accept();
                merah = d.error->text().toStdString();
                if (!d._done) d.reject();
            });
            // The Analysis page's findings read the value in the project's unit as well.
            std::string temuan = "-";
            s.aksi.push_back([&](WorkflowDialog& d) {
                temuan = d.analisis->isu->text().toStdString();
                d.reject();
            });
            intip(w).open_step("options");
            uji::proses();
            EXPECT_EQ(merah, kalimat) << nama;
            EXPECT_EQ(gamma_w(w), k.terima ? tersimpan : lama) << nama;
            intip(w).open_step("analysis");
            EXPECT_EQ(temuan, "") << nama;
        }
        {
            // MCP in the window, and set in a console session.
            MainWindow w(&awal);
            // A tool's refusal reaches the bridge as the error it answers with.
            std::string galat;
            try {
                const Json r = intip(w)._mcp_alat(
                    "kavreno_model", Json{{"action", "set"}, {"target", "options.gamma_w"}, {"value", k.teks}}, 0);
                EXPECT_EQ(r["ok"], true) << nama;
            } catch (const std::exception& e) {
                galat = e.what();
            }
            EXPECT_EQ(galat, kalimat) << nama;
            EXPECT_EQ(gamma_w(w), k.terima ? tersimpan : lama) << nama;

            kavreno::app::Session s(&awal);
            const kavreno::app::Reply set = s._command(std::string("set options.gamma_w ") + k.teks);
            EXPECT_EQ(set.ok, k.terima) << nama;
            EXPECT_EQ(set.ok ? std::string() : set.text, kalimat) << nama;
        }
        {
            // A stored file: check names the field, and run is refused by that finding.
            Json p = awal;
            p["options"]["gamma_w"] = tersimpan;
            const std::string berkas = folder.filePath(QStringLiteral("air.kvrno")).toStdString();
            kavreno::project::save_project(p, berkas);
            kavreno::app::Session s;
            ASSERT_TRUE(s._command("open \"" + berkas + "\"").ok) << nama;
            const kavreno::app::Reply c = s._command("check");
            if (k.terima) {
                EXPECT_EQ(c.text, "Ready to run.") << nama;
            } else {
                EXPECT_EQ(c.data, Json::array({kalimat})) << nama;
                const kavreno::app::Reply r = s._command("run");
                EXPECT_FALSE(r.ok) << nama;
                EXPECT_EQ(r.text, kalimat) << nama;
            }
        }
    }
}

namespace {

// The Interfaces table of the step dialog: the visible one, and its own buttons.
InputTable* tabel_tampil(WorkflowDialog& d) {
    for (QWidget* c : d.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<InputTable*>(c); t && t->isVisible()) return t;
    return nullptr;
}

QPushButton* tombol_tabel(InputTable& t, const char* teks) {
    for (QPushButton* b : t.findChildren<QPushButton*>())
        if (b->text() == QString::fromLatin1(teks)) return b;
    return nullptr;
}

void isi_sel(InputTable& t, int r, int c, const char* teks) {
    QTableWidgetItem* it = t.t->item(r, c);
    ASSERT_TRUE(it) << r << "," << c;
    it->setText(QString::fromLatin1(teks));
}

}  // namespace

// The red line OK wrote for the outline of an interface follows the table from then on, as
// the element editors' lines follow their fields: it stays while the outline is still
// refused and is cleared once a row deletion or a typed value mends it.
TEST(Penolakan, TheOutlineLineFollowsTheInterfaceTable) {
    const std::string silang = "Geometry: the outline of Interface 1 crosses itself";
    enum class Obat { HapusBaris, Ketik };
    for (const Obat obat : {Obat::HapusBaris, Obat::Ketik}) {
        SCOPED_TRACE(obat == Obat::HapusBaris ? "Delete Row" : "typed");
        MainWindow w;
        SkripLangkah s(w);
        std::vector<std::string> garis;  // the line after each step
        s.aksi.push_back([&](WorkflowDialog& d) {
            d.show();
            for (QPushButton* b : uji::tombol_dialog(d))
                if (b->text() == QStringLiteral("Add") && b->isVisible()) b->click();  // the Interfaces tab's
            uji::proses();  // the new interface's table comes on screen
            InputTable* t = tabel_tampil(d);
            ASSERT_TRUE(t);
            const char* titik[][2] = {{"0", "0"}, {"16", "0"}, {"24", "6"}, {"40", "6"}, {"40", "0"}};
            for (int r = 0; r < 5; ++r) {
                tombol_tabel(*t, "Add Row")->click();
                isi_sel(*t, r, 0, titik[r][0]);
                isi_sel(*t, r, 1, titik[r][1]);
            }
            auto baca = [&] { garis.push_back(d.error->text().toStdString()); };
            d.buttons->button(QDialogButtonBox::Ok)->click();
            baca();
            // Still refused: a point moved, a row inserted and taken out again.
            isi_sel(*t, 2, 1, "7");
            baca();
            t->t->setCurrentCell(0, 0);
            tombol_tabel(*t, "Insert Row")->click();
            baca();
            t->t->setCurrentCell(0, 0);
            tombol_tabel(*t, "Delete Row")->click();
            baca();
            // Mended.
            if (obat == Obat::HapusBaris) {
                t->t->setCurrentCell(0, 0);
                tombol_tabel(*t, "Delete Row")->click();
            } else {
                isi_sel(*t, 0, 1, "-1");
            }
            baca();
            // And any edit after it leaves the line empty.
            isi_sel(*t, obat == Obat::HapusBaris ? 0 : 1, 0, "15");
            baca();
            d.buttons->button(QDialogButtonBox::Ok)->click();
        });
        intip(w).open_step("geometry");
        uji::proses();
        ASSERT_EQ(garis.size(), 6u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(garis[i].rfind(silang, 0), 0u) << i << ": " << garis[i];
        EXPECT_EQ(garis[4], "");
        EXPECT_EQ(garis[5], "");
        // The mended outline was installed by OK.
        ASSERT_EQ(intip(w).undo_stack.size(), 1u);
        const Json& reg = w.proyek_terbuka()["regions"];
        ASSERT_TRUE(reg.is_array() && reg.size() == 1u) << reg;
        EXPECT_EQ(reg[0]["points"].size(), obat == Obat::HapusBaris ? 4u : 5u);
    }
}

// The same for a refused cell: the line OK wrote for it goes once the cell holds a number
// and nothing else stops OK.
TEST(Penolakan, TheLineOfARefusedCellGoesOnceTheCellIsMended) {
    MainWindow w;
    SkripLangkah s(w);
    std::vector<std::string> garis;
    s.aksi.push_back([&](WorkflowDialog& d) {
        d.show();
        for (QPushButton* b : uji::tombol_dialog(d))
            if (b->text() == QStringLiteral("Add") && b->isVisible()) b->click();
        uji::proses();
        InputTable* t = tabel_tampil(d);
        ASSERT_TRUE(t);
        const char* titik[][2] = {{"16", "0"}, {"24", "6"}, {"40", "6"}, {"40", "0"}};
        for (int r = 0; r < 4; ++r) {
            tombol_tabel(*t, "Add Row")->click();
            isi_sel(*t, r, 0, titik[r][0]);
            isi_sel(*t, r, 1, titik[r][1]);
        }
        isi_sel(*t, 1, 0, "abc");
        d.buttons->button(QDialogButtonBox::Ok)->click();
        garis.push_back(d.error->text().toStdString());
        isi_sel(*t, 1, 0, "25");
        garis.push_back(d.error->text().toStdString());
        d.reject();
    });
    intip(w).open_step("geometry");
    uji::proses();
    ASSERT_EQ(garis.size(), 2u);
    EXPECT_EQ(garis[0].rfind("Row 2, x", 0), 0u) << garis[0];
    EXPECT_EQ(garis[1], "");
}
