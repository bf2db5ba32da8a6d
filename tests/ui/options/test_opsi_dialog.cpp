// The Program Options dialog over a stand-in step dialog: pages, validation and apply,
// the change of unit system, and the saved settings sets in a data folder of the test's own.
#include "ui/options/opsi_dialog.hpp"

#include "project/core/json_access.hpp"
#include "project/pengguna/pengaturan.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "ui/bound/bound_form.hpp"
#include "ui/bound/penanya.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using kavreno::project::Json;
using kavreno::ui::BoundForm;
using kavreno::ui::OpsiDialog;
namespace pg = kavreno::project::pengaturan;
namespace fs = std::filesystem;

// The step dialog as the options dialog sees it; the draft lives on the heap so that a
// replaced draft is a different object.
struct Pemilik {
    std::unique_ptr<Json> draft;
    std::string system;
    Json baseline;
    int ganti = 0, ringkas = 0, changed = 0;

    explicit Pemilik(const std::string& sys = "SI") : system(sys) {
        baseline = kavreno::project::new_project();
        baseline["options"]["units"] = sys;
        draft = std::make_unique<Json>(kavreno::project::convert(baseline, sys));
    }
    Json kanon() const { return kavreno::project::canonical_draft(*draft, system, baseline); }
    kavreno::ui::PemilikOpsi antarmuka() {
        return {[this]() -> Json& { return *draft; },
                [this](Json d) {
                    draft = std::make_unique<Json>(std::move(d));
                    ++ganti;
                },
                [this] { return system; },
                [this](const std::string& s) { system = s; },
                [this] { return kanon(); },
                [this] { ++changed; },
                [this] { ++ringkas; }};
    }
    const Json& o() const { return draft->at("options"); }
};

class Opsi : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<std::string> peringatan;
    std::function<std::optional<QString>()> jawab = [] { return std::nullopt; };
    std::unique_ptr<kavreno::ui::GantiPenanya> ganti;

    void SetUp() override {
        char pola[] = "/tmp/kavreno_opsi_XXXXXX";
        dir = ::mkdtemp(pola);
        for (const char* v : {"HOME", "XDG_DATA_HOME", "APPDATA"}) ::setenv(v, dir.c_str(), 1);
        kavreno::ui::Penanya p;
        p.peringatan = [this](QWidget*, const QString& title, const QString& text) {
            EXPECT_EQ(title, "Saved settings");
            peringatan.push_back(text.toStdString());
        };
        p.teks = [this](QWidget*, const QString& title, const QString& label, const QString&) {
            EXPECT_EQ(title, "Saved settings");
            EXPECT_EQ(label, "Name:");
            return jawab();
        };
        ganti = std::make_unique<kavreno::ui::GantiPenanya>(p);
    }
    void TearDown() override {
        ganti.reset();
        fs::remove_all(dir);
    }
    static void ketik(BoundForm* f, const std::string& key, const QString& teks) {
        auto* le = qobject_cast<QLineEdit*>(f->widget(key));
        ASSERT_NE(le, nullptr) << key;
        le->setText(teks);
    }
    static bool ditandai(BoundForm* f, const std::string& key) { return f->widget(key)->property("invalid").toBool(); }
    static QRadioButton* radio(OpsiDialog& d, const char* nama) {
        return d.findChild<QRadioButton*>(QString::fromUtf8(nama));
    }
    static void pilih(OpsiDialog& d, const QString& nama) {
        const auto items = d.lst_simpan->findItems(nama, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << nama.toStdString();
        d.lst_simpan->setCurrentItem(items[0]);
    }
    static std::vector<std::string> daftar(OpsiDialog& d) {
        std::vector<std::string> n;
        for (int i = 0; i < d.lst_simpan->count(); ++i) n.push_back(d.lst_simpan->item(i)->text().toStdString());
        return n;
    }
};

TEST_F(Opsi, ConstructionFillsTheDraftAndShowsOneGroupAtATime) {
    Pemilik w;
    for (const char* k : {"lrfd", "cn", "methods_all"}) w.draft->at("options").erase(k);
    OpsiDialog d(w.antarmuka());
    EXPECT_EQ(w.o().at("lrfd"), kavreno::project::LRFD_BAWAAN);
    EXPECT_EQ(w.o().at("cn"), kavreno::project::CN_SITUASI);
    EXPECT_EQ(w.o().at("methods_all"), kavreno::project::METODE_SEMUA);
    EXPECT_EQ(d.data.size(), 33u);
    EXPECT_EQ(w.changed, 0);  // building calls no handler
    EXPECT_EQ(d.windowTitle(), "Program Options and Settings");
    EXPECT_FALSE(d.buttons->button(QDialogButtonBox::Ok)->autoDefault());
    struct Kasus {
        const char* radio;
        QWidget* form;
        const char* cap;
    } kasus[] = {
        {"verifikasi_limit", d.f_ls, "Utilization = \u03b3s/FS with tan \u03c6\u2032 and c\u2032 reduced by the factors."},
        {"verifikasi_en1997", d.f_da,
         "Partial factors of the design approach for permanent and transient situations; accidental and seismic "
         "situations use factors of 1.0."},
        {"verifikasi_lrfd", d.f_lr,
         "\u03c6SS\u00b7Fpas \u2265 Fact: utilization = 1/(\u03c6SS\u00b7FS). Surcharges take ES / LL per slice "
         "(maximum where unfavourable); the soil weight is not factored."},
        {"verifikasi_cn", d.f_cn,
         "FS \u2265 required FS of the design situation and of the slip-surface shape; soil parameters and loads are "
         "not reduced."},
        {"verifikasi_fs", d.f_fs,
         "FS \u2265 required FS of the design situation; soil parameters and loads are not reduced."},
    };
    EXPECT_FALSE(d.f_fs->isHidden());  // the stored methodology
    for (const Kasus& k : kasus) {
        radio(d, k.radio)->setChecked(true);
        for (QWidget* f : {static_cast<QWidget*>(d.f_da), static_cast<QWidget*>(d.f_fs),
                           static_cast<QWidget*>(d.f_ls), d.f_lr, d.f_cn})
            EXPECT_EQ(f->isHidden(), f != k.form) << k.radio;
        EXPECT_EQ(d.cap->text(), QString::fromUtf8(k.cap));
    }
    EXPECT_EQ(w.o().at("verification"), "fs");  // only Apply writes
}

TEST_F(Opsi, InvalidInputBlocksApplyAndOnlyTheFirstInvalidFormIsMarked) {
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    const Json vorher = *w.draft;
    ketik(d.f_fs, "fs_permanent", "0.5");
    ketik(d.f_w, "gamma_w", "-3");
    radio(d, "verifikasi_limit")->setChecked(true);  // the bad group is now hidden
    // Typing marked both; the apply must stop at f_fs and never ask f_w.
    d.f_fs->widget("fs_permanent")->setProperty("invalid", false);
    d.f_w->widget("gamma_w")->setProperty("invalid", false);
    int ditanya_w = 0;
    d.f_w->changed = [&] { ++ditanya_w; };
    EXPECT_FALSE(d.apply());
    // The refusal names the field and the range it must keep, though its group is hidden.
    EXPECT_EQ(d.error->text().toStdString(),
              "Required FS \u2014 permanent: Enter between 1 and 10. Current value: 0.5");
    EXPECT_EQ(d.error->objectName(), "ErrorText");
    EXPECT_TRUE(ditandai(d.f_fs, "fs_permanent"));
    EXPECT_FALSE(ditandai(d.f_w, "gamma_w"));
    EXPECT_EQ(ditanya_w, 0);
    EXPECT_EQ(*w.draft, vorher);
    EXPECT_EQ(w.changed, 0);
    d.show();
    d.accept();  // OK stays open
    EXPECT_TRUE(d.isVisible());
    ketik(d.f_fs, "fs_permanent", "1.6");
    ketik(d.f_w, "gamma_w", "9.81");
    d.accept();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.error->text(), "");
    EXPECT_EQ(w.o().at("fs").at("permanent").get<double>(), 1.6);
    EXPECT_EQ(w.o().at("gamma_w").get<double>(), 9.81);
    EXPECT_EQ(w.o().at("verification"), "limit");
}

TEST_F(Opsi, ApplyWithoutUnitChangeStaysAndCancelKeepsIt) {
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    d.show();
    const Json* lama = w.draft.get();
    radio(d, "verifikasi_cn")->setChecked(true);
    ketik(d.f_cn_forms[1], "cnc_seismic", "1.25");
    EXPECT_TRUE(d.apply());
    QApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(w.draft.get(), lama);
    EXPECT_EQ(w.ringkas, 1);
    EXPECT_EQ(w.changed, 1);
    radio(d, "verifikasi_lrfd")->setChecked(true);
    d.reject();
    EXPECT_EQ(w.o().at("verification"), "cn");
    EXPECT_EQ(w.o().at("cn").at("seismic"), (Json{{"polygonal", 1.15}, {"circular", 1.25}}));
}

TEST_F(Opsi, ApplySiToUsReplacesTheDraftAndCloses) {
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    d.show();
    const Json* lama = w.draft.get();
    radio(d, "sistem_US")->setChecked(true);
    EXPECT_TRUE(d.apply());
    EXPECT_NE(w.draft.get(), lama);
    EXPECT_EQ(w.ganti, 1);
    EXPECT_EQ(w.system, "US");
    EXPECT_EQ(w.o().at("units"), "US");
    EXPECT_EQ(d.data.at("gamma_w").get<double>(), 63.65880354264159);
    EXPECT_EQ(w.o().at("gamma_w").get<double>(), 63.65880354264159);
    EXPECT_EQ(w.draft->at("geometry").at("x_max").get<double>(), 40.0 * 3.280839895013123);
    EXPECT_TRUE(d.isVisible());  // the close is queued
    QApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Opsi, MethodListsFollowTheCheckBoxes) {
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    auto* bishop = d.findChild<QCheckBox*>("metode_circular_bishop");
    ASSERT_NE(bishop, nullptr);
    EXPECT_TRUE(bishop->isChecked());
    EXPECT_FALSE(d.findChild<QCheckBox*>("metode_circular_shahunyants")->isChecked());
    EXPECT_EQ(d.findChild<QCheckBox*>("metode_polygonal_bishop"), nullptr);
    bishop->setChecked(false);
    bishop->setChecked(true);
    for (const auto& m : w.o().at("methods_all").at("polygonal"))
        d.findChild<QCheckBox*>(QString::fromStdString("metode_polygonal_" + m.get<std::string>()))->setChecked(false);
    EXPECT_EQ(w.o().at("methods_all"), kavreno::project::METODE_SEMUA);  // not before Apply
    ASSERT_TRUE(d.apply());
    EXPECT_EQ(w.o().at("methods_all").at("circular"),
              Json::array({"fellenius", "spencer", "janbu", "morgenstern_price", "bishop"}));
    EXPECT_EQ(w.o().at("methods_all").at("polygonal"), Json::array());
}

TEST_F(Opsi, SetButtonsWithoutASelectionSayWhy) {
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    const Json vorher = *w.draft;
    d._terapkan();
    EXPECT_EQ(d.error->text(), "Select a saved setting first.");
    d.error->clear();
    d._hapus();
    EXPECT_EQ(d.error->text(), "Select a saved setting first.");
    EXPECT_EQ(*w.draft, vorher);
    EXPECT_TRUE(peringatan.empty());
}

TEST_F(Opsi, SavedNamesAreTrimmedCutAndListedByCodePoint) {
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    EXPECT_TRUE(daftar(d).empty());
    jawab = [] { return QString("   "); };
    d._simpan();
    EXPECT_EQ(peringatan, std::vector<std::string>{"Give the settings a name."});
    EXPECT_TRUE(pg::daftar().empty());
    const std::string panjang(75, 'x');
    for (std::string n : {std::string("  a  "), std::string("B"), panjang}) {
        jawab = [n] { return QString::fromStdString(n); };
        d._simpan();
    }
    jawab = [] { return std::nullopt; };  // cancelled: nothing stored
    d._simpan();
    EXPECT_EQ(daftar(d), (std::vector<std::string>{"B", "a", std::string(60, 'x')}));
    EXPECT_EQ(peringatan.size(), 1u);
}

TEST_F(Opsi, ASetSavedFromAUsDraftIsCanonical) {
    Pemilik w("US");
    OpsiDialog d(w.antarmuka());
    jawab = [] { return QString("us"); };
    d._simpan();
    const Json set = pg::daftar().at("us");
    EXPECT_EQ(set.at("gamma_w").get<double>(), 10.0);
    EXPECT_EQ(set.at("units"), "US");
    EXPECT_FALSE(set.contains("cn"));
    EXPECT_FALSE(set.contains("methods_all"));
}

TEST_F(Opsi, TheCloseAfterAUnitChangeWaitsForTheName) {
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    d.show();
    radio(d, "sistem_US")->setChecked(true);
    bool terbuka_saat_ditanya = false;
    jawab = [&] {
        QApplication::processEvents();  // the prompt's own event loop
        terbuka_saat_ditanya = d.isVisible();
        return QString("after switch");
    };
    d._simpan();
    EXPECT_TRUE(terbuka_saat_ditanya);
    EXPECT_TRUE(pg::daftar().contains("after switch"));
    EXPECT_EQ(daftar(d), std::vector<std::string>{"after switch"});
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    QApplication::processEvents();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Opsi, ApplyingASetSwitchesUnitsAndKeepsCnAndMethods) {
    Json us = kavreno::project::new_project().at("options");
    us["units"] = "US";
    us["verification"] = "limit";
    pg::simpan("us", us);
    Pemilik w;
    w.draft->at("options")["cn"]["seismic"]["circular"] = 1.2;
    w.draft->at("options")["methods_all"]["circular"] = Json::array({"janbu"});
    const Json cn = w.o().at("cn");
    OpsiDialog d(w.antarmuka());
    d.show();
    radio(d, "verifikasi_en1997")->setChecked(true);  // dropped by the set
    pilih(d, "us");
    d._terapkan();
    EXPECT_TRUE(peringatan.empty());
    EXPECT_EQ(w.system, "US");
    EXPECT_EQ(w.ganti, 1);
    EXPECT_EQ(w.o().at("gamma_w").get<double>(), 63.65880354264159);
    EXPECT_EQ(w.o().at("verification"), "limit");
    EXPECT_EQ(w.o().at("cn"), cn);
    EXPECT_EQ(w.o().at("methods_all").at("circular"), Json::array({"janbu"}));
    EXPECT_EQ(w.ringkas, 1);
    EXPECT_EQ(w.changed, 1);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Opsi, HandEditedSetsAreRefusedNamingTheKey) {
    pg::_tulis(Json{{"units", Json{{"units", "XX"}}},
                   {"text", Json{{"gamma_w", "10"}}},
                   {"list", Json::array({1})}});
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    const Json vorher = *w.draft;
    for (const char* n : {"units", "text", "list"}) {
        pilih(d, n);
        d._terapkan();
    }
    EXPECT_EQ(peringatan, (std::vector<std::string>{"Settings 'units' hold an invalid value for 'units'.",
                                                    "Settings 'text' hold an invalid value for 'gamma_w'.",
                                                    "Settings 'list' hold an invalid value for 'options'."}));
    EXPECT_EQ(*w.draft, vorher);
    EXPECT_EQ(w.ganti, 0);
    EXPECT_EQ(w.changed, 0);
}

// A number out of its form's range is applied as the set stores it, without the forms' checks;
// the options step then shows it for the user to mend.
TEST_F(Opsi, AnOutOfRangeNumberOfASetIsAppliedAsStored) {
    pg::_tulis(Json{{"zero", Json{{"units", "SI"}, {"gamma_w", 0.0}, {"water_factor", 2.5}}}});
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    pilih(d, "zero");
    d._terapkan();
    EXPECT_TRUE(peringatan.empty());
    EXPECT_EQ(w.o().at("gamma_w").get<double>(), 0.0);
    EXPECT_EQ(w.o().at("water_factor").get<double>(), 2.5);
    EXPECT_EQ(w.ganti, 1);
    EXPECT_EQ(w.changed, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Opsi, SetsGoneOrUnreadableAreReported) {
    pg::simpan("gone", kavreno::project::new_project().at("options"));
    Pemilik w;
    OpsiDialog d(w.antarmuka());
    pilih(d, "gone");
    pg::hapus("gone");  // another window removed it
    d._terapkan();
    d._hapus();
    EXPECT_EQ(peringatan, (std::vector<std::string>{"Settings 'gone' do not exist.", "Settings 'gone' do not exist."}));
    EXPECT_TRUE(daftar(d).empty());

    peringatan.clear();
    const std::string berkas = pg::_berkas();
    std::ofstream(berkas) << "{not json";
    jawab = [] { return QString("fresh"); };
    d._simpan();
    ASSERT_EQ(peringatan.size(), 1u);
    EXPECT_EQ(peringatan[0], "The settings file could not be read. It was kept as " + berkas +
                                 ".unreadable and a new settings file was started.");
    std::ifstream salinan(berkas + ".unreadable");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(salinan), {}), "{not json");
    EXPECT_EQ(daftar(d), std::vector<std::string>{"fresh"});
}

}  // namespace
