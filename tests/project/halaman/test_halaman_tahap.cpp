// The decisions of the Loads and Water pages that need no window.
#include "project/halaman/halaman_air.hpp"
#include "project/halaman/halaman_beban.hpp"
#include "dasar/errors.hpp"
#include "project/core/proyek.hpp"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

using namespace kavreno::project;

namespace {

// Overwrites four keys and leaves the other loads at the values of a new project, so a case that
// depends on further factors has to set them itself afterwards. Writing through ld changes p,
// because ld is a reference into it.
Json proyek_gempa(const char* st, const char* mode, double kh, double kv) {
    Json p = new_project();
    Json& ld = p["loads"];
    ld["seismic_standard"] = st;
    ld["kv_mode"] = mode;
    ld["kh"] = kh;
    ld["kv"] = kv;
    return p;
}

// Each line gets one point whose coordinates equal its value. The point thus works as a label: it
// still tells which line it belonged to after values have changed or lines have moved.
Json garis(std::initializer_list<double> nilai) {
    Json g = Json::array();
    for (double u : nilai) g.push_back(Json{{"u", u}, {"points", Json::array({Json::array({u, u})})}});
    return g;
}

// Reads the labels that garis put in. A line without points gives -1, which cannot be mistaken for
// a label because the tests use positive values.
std::vector<double> nilai_titik(const Json& g) {
    std::vector<double> out;
    for (const Json& l : g) out.push_back(l["points"].empty() ? -1.0 : l["points"][0][0].get<double>());
    return out;
}

}  // namespace

TEST(BebanBaru, EveryTypeStartsAtTheSameValuesWithItsOwnType) {
    for (const char* t : {"strip", "line", "concentrated", "trapezoidal"}) {
        const Json b = beban_baru(t);
        EXPECT_EQ(b["type"], t);
        // The printed text is compared because it is stricter than comparing values: 0 and 0.0 are
        // equal as Json numbers but print differently.
        EXPECT_EQ(b.dump(), Json({{"name", ""}, {"type", t}, {"kind", "permanent"}, {"x1", 0.0}, {"x2", 1.0},
                                 {"q", 0.0}, {"q2", 0.0}, {"angle", 0.0}, {"width", 0.0}, {"length", 0.0},
                                 {"location", "terrain"}, {"z", 0.0}})
                              .dump());
    }
    EXPECT_EQ(beban_baru()["type"], "strip");
}

TEST(LengkapiBeban, AddsOnlyMissingKeysAndNeverTheTick) {
    Json ld{{"surcharges", Json::array()}, {"kh", 0.2}};
    lengkapi_beban(ld);
    // The value already present wins over the default.
    EXPECT_EQ(ld["kh"], 0.2);
    EXPECT_EQ(ld["ci"], 1.0);
    EXPECT_EQ(ld["nb_shape"], "trapezoid");
    EXPECT_EQ(ld["kv_mode"], "input");
    // A missing tick stays missing, so completing an old record does not decide whether the
    // earthquake is on.
    EXPECT_FALSE(ld.contains("earthquake"));
    Json kosong = Json::object();
    lengkapi_beban(kosong);
    EXPECT_FALSE(kosong.contains("surcharges"));
    // The count is tied to the loads of a new project, so a key added to those defaults must be
    // filled in here as well.
    EXPECT_EQ(kosong.size(), new_project()["loads"].size() - 1);
}

TEST(KotakGempa, TextsOfTheCoefficientsUsed) {
    struct Kasus {
        Json p;
        std::string teks;
    };
    Json nb = proyek_gempa("nb35047", "input", 0.2, 0.1);
    // For this standard Kh is 0.2 · 0.25 = 0.05, and Kv takes c0 in addition: 0.1 · 0.25 · 0.65 =
    // 0.01625, shown as 0.0163. The changes have to be made before the table below, which stores a
    // copy of the project.
    nb["loads"]["cz"] = 0.25;
    nb["loads"]["c0"] = 0.65;
    nb["loads"]["nb_a"] = 2.0;
    const std::string kepala = "<b>Coefficients used in the analysis</b><br>K<sub>h</sub> = <b>";
    // In the first two cases the typed Kv of 0 is not used: the mode derives it from Kh, 0.15 ·
    // 2/3 = 0.1, with the sign of the mode. The last case shows both typed values unchanged, and
    // its height factor only as a range.
    const std::vector<Kasus> kasus{
        {proyek_gempa("standard", "plus23", 0.15, 0.0), kepala + "0.1500</b> · K<sub>v</sub> = <b>0.1000</b>"},
        {proyek_gempa("standard", "minus23", 0.15, 0.0), kepala + "0.1500</b> · K<sub>v</sub> = <b>-0.1000</b>"},
        {nb, kepala + "0.0500</b> · K<sub>v</sub> = <b>0.0163</b> · × α<sub>i</sub> 1.00 (bottom) to 2.00 (top)"},
        {proyek_gempa("jtg_b02", "input", 0.1, 0.05),
         kepala + "0.1000</b> · K<sub>v</sub> = <b>0.0500</b> · × ψ<sub>i</sub> 1.0 to 1.6 over the height"},
    };
    // gempa_engine works out the coefficients from the project and teks_koef_gempa only puts them
    // into words, so each text covers both steps.
    for (const auto& k : kasus) EXPECT_EQ(teks_koef_gempa(gempa_engine(k.p)), k.teks);
}

// Either a standard other than "standard" or a derived Kv is enough to show the box, but without
// the tick it stays hidden whatever the other two say.
TEST(KotakGempa, ShownOnlyWhereTheUsedValuesDifferFromTheTyped) {
    EXPECT_FALSE(koef_tampil(true, "standard", "input"));
    EXPECT_TRUE(koef_tampil(true, "standard", "plus23"));
    EXPECT_TRUE(koef_tampil(true, "gb50111", "input"));
    EXPECT_FALSE(koef_tampil(false, "gb50111", "minus23"));
}

TEST(AlasanGempa, ReasonPerKeyStandardAndMode) {
    struct Kasus {
        const char* kunci;
        bool on;
        const char* st;
        const char* mode;
        // Empty means that the input can be edited.
        std::optional<std::string_view> alasan;
    };
    // The reasons have an order. A missing tick outranks everything, then GB 50330, which greys
    // both coefficients, and last the derived Kv. Under plus23 or minus23 Kh stays open because Kv
    // is computed from it, and the mode itself stays open so that it can be set back.
    const std::vector<Kasus> kasus{
        {"kh", false, "standard", "input", ALASAN_CENTANG},
        {"kv_mode", false, "gb50330", "plus23", ALASAN_CENTANG},
        {"kh", true, "gb50330", "input", "GB 50330 uses αw and ag."},
        {"kv", true, "gb50330", "plus23", "GB 50330 uses αw and ag."},
        {"kv", true, "standard", "plus23", "Kv follows ±2/3 Kh."},
        {"kv", true, "nb35047", "minus23", "Kv follows ±2/3 Kh."},
        {"kv_mode", true, "standard", "plus23", std::nullopt},
        {"kh", true, "jtg_b02", "plus23", std::nullopt},
        {"kv", true, "standard", "input", std::nullopt},
    };
    for (const auto& k : kasus) EXPECT_EQ(alasan_gempa(k.kunci, k.on, k.st, k.mode), k.alasan) << k.kunci << k.st;
}

TEST(StandarGempa, RowsIllustrationAndFormulaPerStandard) {
    const std::vector<std::string> kunci{"ci", "cz", "c0", "alpha_w", "a_g", "nb_shape", "nb_b", "nb_a"};
    // Digit i of a pattern belongs to key i of the list above, so the two must change together.
    // For gb50330, 10011000 shows ci, alpha_w and a_g. The last entry is a standard the page does
    // not know: it keeps ci alone, and its formula is empty.
    const std::vector<std::pair<std::string, std::string>> tampil{
        {"standard", "00000000"}, {"gb50111", "11100000"}, {"nb35047", "11100111"},
        {"gb50330", "10011000"},  {"jtg_b02", "11000000"}, {"lain", "10000000"},
    };
    for (const auto& [st, pola] : tampil)
        for (std::size_t i = 0; i < kunci.size(); ++i)
            EXPECT_EQ(baris_standar_tampil(kunci[i], st), pola[i] == '1') << st << " " << kunci[i];
    // A key outside the list is shown even for the standard that hides all eight.
    EXPECT_TRUE(baris_standar_tampil("seismic_standard", "standard"));
    EXPECT_EQ(ilustrasi_gempa("nb35047"), "quake-alpha");
    EXPECT_EQ(ilustrasi_gempa("jtg_b02"), "quake-psi");
    EXPECT_EQ(ilustrasi_gempa("gb50330"), "quake");
    EXPECT_EQ(rumus_gempa("standard"), "Standard: Kh·W and Kv·W without further factors (usual case).");
    EXPECT_EQ(rumus_gempa("gb50330"),
              "GB 50330: Eh = Ci·αw·G, Ev = Ci·ag·G. Sarma uses the coefficients without a height distribution.");
    EXPECT_EQ(rumus_gempa("lain"), "");
}

TEST(En1998, CoefficientsWithTheDirectionOfKv) {
    // Kh is the product of the first two arguments divided by the third: 0.1 · 1.0 / 2.0 = 0.05.
    // The last argument gives the sign of Kv, positive for true.
    auto [kh, kv] = koef_en1998(0.1, 1.0, 2.0, 0.0, true);
    EXPECT_EQ(kh, 0.05);
    EXPECT_EQ(kv, 0.33 * 0.05);
    EXPECT_NEAR(kv, 0.0165, 1e-15);
    std::tie(kh, kv) = koef_en1998(0.3, 1.2, 1.5, 0.7, false);
    // Written in the same order of operations as the result it is compared with; another grouping
    // could differ in the last bit and fail the exact comparison.
    EXPECT_EQ(kh, (0.3 * 1.2) / 1.5);
    // A fourth argument of 0.7 raises the share of Kh from 0.33 to 0.5.
    EXPECT_EQ(kv, -(0.5 * kh));
    EXPECT_NEAR(kh, 0.24, 1e-15);
    std::tie(kh, kv) = koef_en1998(0.2, 1.15, 1.0, 0.6, true);
    // Exactly 0.6 still takes the lower share, so the step lies above 0.6.
    EXPECT_EQ(kv, 0.33 * kh);
    std::tie(kh, kv) = koef_en1998(0.0, 1.0, 2.0, 0.9, false);
    EXPECT_EQ(kh, 0.0);
    // Negating a zero gives -0.0, which equals 0.0 in a comparison and would go unnoticed by
    // EXPECT_EQ, hence the look at the sign bit.
    EXPECT_FALSE(std::signbit(kv));
    EXPECT_THROW(koef_en1998(0.1, 0.0, 2.0, 0.0, true), kavreno::UserError);
}

TEST(AturanAir, TablesUsedAndRequiredPerType) {
    const std::vector<std::string> kunci{"points", "original", "suction", "isolines", "ru_isolines", "piezo_surfaces"};
    // The digits follow the order of the keys above. The last one is set throughout: piezometric
    // surfaces can be used with each of these types.
    const std::vector<std::pair<std::string, std::string>> pakai{
        {"none", "000001"}, {"gwt", "100001"},      {"ru", "000011"},
        {"drawdown", "110001"}, {"suction", "101001"}, {"isolines", "000101"},
    };
    for (const auto& [t, pola] : pakai)
        for (std::size_t i = 0; i < kunci.size(); ++i) {
            EXPECT_EQ(air_dipakai(kunci[i], t), pola[i] == '1') << t << " " << kunci[i];
            // The value is the smallest number of entries: two points for the first three tables,
            // one isoline, and none for a table that the type does not use. The last two tables
            // are optional even where they are used, so type "ru" requires nothing.
            const int wajib = pola[i] == '0' ? 0 : (i < 3 ? 2 : i == 3 ? 1 : 0);
            EXPECT_EQ(air_wajib(kunci[i], t), wajib) << t << " " << kunci[i];
        }
    EXPECT_EQ(teks_wajib_air("original"), "the original ground water table, at least two points");
    // A type that needs no input has no second line telling what to enter.
    EXPECT_EQ(ket_air("none").find('\n'), std::string::npos);
    EXPECT_EQ(ket_air("suction"),
              "Negative pore pressure between the GWT and the suction surface.\nEnter: the GWT and the suction surface "
              "(both tabs).");
    // The whole label is put in lower case, abbreviations included, and a trailing "(optional)" is
    // dropped.
    EXPECT_EQ(teks_gambar_air("Original GWT"), "Draw original gwt");
    EXPECT_EQ(teks_gambar_air("Ground water table"), "Draw ground water table");
    EXPECT_EQ(teks_gambar_air("Piezometric surfaces (optional)"), "Draw piezometric surfaces");
}

TEST(UrutTitik, AscendingByXThenY) {
    EXPECT_EQ(urut_titik(Json::parse("[[5, 1], [0, 2]]")), Json::parse("[[0, 2], [5, 1]]"));
    EXPECT_EQ(urut_titik(Json::parse("[[1.0, 3.0], [1.0, -2.0], [0.5, 9.0]]")),
              Json::parse("[[0.5, 9.0], [1.0, -2.0], [1.0, 3.0]]"));
    // One point without a second coordinate is enough to leave the list in its given order;
    // nothing is thrown.
    EXPECT_EQ(urut_titik(Json::parse("[[2, 1], [1]]")), Json::parse("[[2, 1], [1]]"));
}

TEST(GarisSetara, PointsFollowTheirRowsThroughInsertDeleteAndAdd) {
    Json g = garis({10.0, 20.0, 30.0});
    // Holds the link between rows and lines from one call to the next, so baris_nilai must fill it
    // before sync_garis uses it, and each list needs its own.
    GarisSetara st;
    Json rows = baris_nilai(g, "u", 0.0, st);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["u"], 20.0);

    // Insert Row at the second row: a new line there, the others keep their points.
    rows.insert(rows.begin() + 1, Json{{"u", 0.0}});
    sync_garis(g, rows, "u", 0.0, st);
    // The new line sits at index 1 without points, while 20 and 30 moved down together with
    // theirs.
    EXPECT_EQ(nilai_titik(g), (std::vector<double>{10.0, -1.0, 20.0, 30.0}));
    EXPECT_EQ(g[1]["u"], 0.0);

    // Delete Row of the first row, a changed value, then Add Row.
    rows.erase(rows.begin());
    // Row 2 is the line that began as 30. Its label stays 30 after the change to 35, which shows
    // that rows are not matched to lines by value.
    rows[2]["u"] = 35.0;
    rows.push_back(Json{{"u", 0.0}});
    sync_garis(g, rows, "u", 0.0, st);
    EXPECT_EQ(nilai_titik(g), (std::vector<double>{-1.0, 20.0, 30.0, -1.0}));
    EXPECT_EQ(g[2]["u"], 35.0);
    EXPECT_EQ(g.size(), 4u);
}

TEST(GarisSetara, UnnumberedRowsTakeTheLineAtTheirPosition) {
    Json g = garis({10.0, 20.0});
    // A line without a value gets the default in its row instead of failing.
    g[0].erase("u");
    GarisSetara st;
    Json rows = baris_nilai(g, "u", 0.0, st);
    EXPECT_EQ(rows[0]["u"], 0.0);
    // A paste that replaced every row: values taken by position, points kept.
    rows = Json::parse(R"([{"u": 1.5}, {"u": 2.5}, {"u": 3.5}])");
    sync_garis(g, rows, "u", 0.0, st);
    // When no row carries a link, position decides, and the third row, beyond the two existing
    // lines, becomes a new one. In the test above a single unlinked row among linked ones was new
    // at once.
    EXPECT_EQ(nilai_titik(g), (std::vector<double>{10.0, 20.0, -1.0}));
    EXPECT_EQ(g[2]["u"], 3.5);
    // Text values, with rows lacking the value key.
    Json p = Json::parse(R"([{"name": "A", "points": []}])");
    GarisSetara sp;
    Json rp = baris_nilai(p, "name", "", sp);
    // The row lacks the value key, so the new line gets the default passed in, here an empty name.
    rp.push_back(Json::object());
    sync_garis(p, rp, "name", "", sp);
    EXPECT_EQ(p, Json::parse(R"([{"name": "A", "points": []}, {"name": "", "points": []}])"));
}
