// Display units changed through Program Options in the real main window: a change of units
// never changes a stored number, its kind or the number of vertices of any line.
#include "project/core/berkas_proyek.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "ui/options/opsi_dialog.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/main_window.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using namespace kavreno::ui;
using kavreno::project::Json;
namespace proj = kavreno::project;

namespace {

// Every number of a document with its path, in document order: integers by value, floats
// by their bit pattern, so that a changed bit, a float that became an integer or an added
// vertex all show.
void angka(const Json& d, const std::string& jalur, std::vector<std::pair<std::string, std::string>>& out) {
    if (d.is_object()) {
        for (auto it = d.begin(); it != d.end(); ++it) angka(it.value(), jalur + "." + it.key(), out);
    } else if (d.is_array()) {
        for (std::size_t i = 0; i < d.size(); ++i) angka(d[i], jalur + "[" + std::to_string(i) + "]", out);
    } else if (d.is_number_float()) {
        out.emplace_back(jalur, "f" + std::to_string(std::bit_cast<std::uint64_t>(d.get<double>())));
    } else if (d.is_number_integer()) {
        out.emplace_back(jalur, "i" + std::to_string(d.get<std::int64_t>()));
    }
}

std::vector<std::pair<std::string, std::string>> angka(const Json& d) {
    std::vector<std::pair<std::string, std::string>> out;
    angka(d, "", out);
    return out;
}

void sama_bit(const Json& a, const Json& b, const std::string& apa) {
    const auto x = angka(a), y = angka(b);
    ASSERT_EQ(x.size(), y.size()) << apa;
    for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << apa;
}

// A base-box section whose ground is shaped by one soil polygon over the box: the slope of
// (0,10) (20,10) (26,6) (29,4) (35,0) (60,0), three faces at two in three.
Json proyek_poligon() {
    Json p = proj::new_project();
    Json isi = proj::material("Fill");
    p["materials"].push_back(isi);
    Json& g = p["geometry"];
    g["x_min"] = 0.0;
    g["x_max"] = 60.0;
    g["base"]["top"] = 0.0;
    g["base"]["layers"] = Json::array({10.0});
    p["regions"] = Json::array({Json{{"name", "Interface 1"},
                                   {"material", isi["id"]},
                                   {"points", Json::array({Json::array({0.0, 0.0}), Json::array({0.0, 10.0}),
                                                          Json::array({20.0, 10.0}), Json::array({26.0, 6.0}),
                                                          Json::array({29.0, 4.0}), Json::array({35.0, 0.0})})}}});
    proj::susun_geometri(p);
    p["analysis"]["circle"] = Json{{"xc", 30.0}, {"yc", 25.0}, {"R", 24.0}};
    return p;
}

// Program Options ▸ Edit Program Options… ▸ Units ▸ the system ▸ OK, then OK of the step.
void ganti_satuan(MainWindow& w, const char* sistem) {
    intip(w)._jalankan_dialog = [sistem](QDialog& q) {
        auto& d = dynamic_cast<WorkflowDialog&>(q);
        QPushButton* edit = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("Edit Program Options"))) edit = b;
        EXPECT_NE(edit, nullptr);
        if (!edit) return static_cast<int>(QDialog::Rejected);
        edit->click();
        auto* o = d.findChild<OpsiDialog*>();
        EXPECT_NE(o, nullptr);
        if (!o) return static_cast<int>(QDialog::Rejected);
        o->findChild<QRadioButton*>(QStringLiteral("sistem_") + QString::fromUtf8(sistem))->setChecked(true);
        o->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QApplication::processEvents();
        d.accept();
        return d.result();
    };
    intip(w).open_step("options");
    intip(w)._jalankan_dialog = nullptr;
}

}  // namespace

TEST(SatuanJendela, UnitsThereAndBackKeepEveryStoredNumberBitForBit) {
    struct Kasus {
        const char* nama;
        Json p;
    };
    const Kasus kasus[] = {
        {"slope.kvrno", proj::load_project(KAVRENO_CONTOH "/slope.kvrno")},
        {"water.kvrno", proj::load_project(KAVRENO_CONTOH "/water.kvrno")},
        {"polygon", proyek_poligon()},
    };
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.nama);
        MainWindow w(&k.p);
        const Json awal = w.proyek_terbuka();
        ganti_satuan(w, "US");
        ASSERT_EQ(w.proyek_terbuka()["options"]["units"], "US");
        // Only the display system changed.
        Json harap = awal;
        harap["options"]["units"] = "US";
        sama_bit(w.proyek_terbuka(), harap, "SI to US");
        ganti_satuan(w, "SI");
        ASSERT_EQ(w.proyek_terbuka()["options"]["units"], "SI");
        sama_bit(w.proyek_terbuka(), awal, "back to SI");
        EXPECT_EQ(w.proyek_terbuka()["geometry"]["interfaces"][0]["points"].size(),
                  awal["geometry"]["interfaces"][0]["points"].size());
    }
}
