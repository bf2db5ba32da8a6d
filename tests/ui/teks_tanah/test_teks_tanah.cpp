// The soil pages' texts and rules without widgets: strength, status and card texts, new
// and imported soils, the editor's working copy, reasons, marks and line, the Assign texts.
#include "ui/teks_tanah/teks_tanah.hpp"

#include "project/core/pakai_tanah.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kavreno::app;
using kavreno::project::Json;
using kavreno::project::tolak_hapus_tanah;

namespace {

Json tanah(double c, double phi, bool tot = false) {
    return Json{{"name", "Clay"}, {"gamma", 18.0}, {"gamma_sat", 20.0}, {"c", c}, {"phi", phi}, {"total", tot}};
}

}  // namespace

TEST(SoilTexts, StrengthTextUsesFourAndSixDigitsAndTheUnitSystem) {
    struct Kasus {
        Json m;
        const char* sys;
        const char* teks;
    } kasus[] = {
        {tanah(5, 28), "SI", "c\u2032 5 kPa \u00b7 \u03c6\u2032 28\u00b0"},
        {tanah(40, 0, true), "SI", "cu 40 kPa"},
        {tanah(40, 0, true), "US", "cu 40 ksf"},
        {tanah(12345.6, 32.5), "SI", "c\u2032 1.235e+04 kPa \u00b7 \u03c6\u2032 32.5\u00b0"},
        {tanah(2.5, 30), "US", "c\u2032 2.5 ksf \u00b7 \u03c6\u2032 30\u00b0"},
    };
    for (const auto& k : kasus) EXPECT_EQ(teks_kekuatan(k.m, k.sys), k.teks) << k.m.dump();
    Json tanpa = tanah(5, 28);
    tanpa.erase("total");
    EXPECT_EQ(teks_kekuatan(tanpa, "SI"), "c\u2032 5 kPa \u00b7 \u03c6\u2032 28\u00b0");
}

TEST(SoilTexts, StatusNeedsPositiveUnitWeightsAndAnAngleBelowNinety) {
    struct Kasus {
        const char* key;
        Json v;
        bool tot;
        const char* status;
    } kasus[] = {
        {"gamma", 0.0, false, "Incomplete"},
        {"gamma_sat", 0.0, false, "Incomplete"},
        {"phi", 90.0, false, "Incomplete"},
        {"phi", 89.9, false, "OK"},
        {"phi", 0.0, true, "OK"},
        {"phi", -1.0, false, "Incomplete"},
        {"gamma", "18", false, "Incomplete"},
        {"gamma", nullptr, false, "Incomplete"},
    };
    for (const auto& k : kasus) {
        Json m = tanah(5, 28, k.tot);
        m[k.key] = k.v;
        EXPECT_EQ(status_tanah(m), k.status) << m.dump();
    }
}

TEST(SoilTexts, CardListsTheSoilEscapedWithItsValues) {
    EXPECT_EQ(kartu_tanah(tanah(5, 28), "SI", 10.0),
              "<b>Clay</b><br>Effective stress<br><br><b>Unit weights</b><br>\u03b3: 18 kN/m\u00b3<br>\u03b3sat: 20 "
              "kN/m\u00b3<br><br><b>Strength</b><br>Cohesion c\u2032: 5 kPa<br>Friction angle \u03c6\u2032: 28\u00b0");
    Json t = tanah(40, 0, true);
    t["name"] = "a<b>'\"&";
    EXPECT_EQ(
        kartu_tanah(t, "US", 62.4),
        "<b>a&lt;b&gt;&#x27;&quot;&amp;</b><br>Total stress (pore pressure ignored)<br><br><b>Unit weights</b><br>"
        "\u03b3: 18 pcf (also below water)<br><br><b>Strength</b><br>Undrained cohesion cu: 40 ksf<br>\u03c6 = 0 "
        "(undrained)");
    Json p = tanah(5, 28);
    p["sat_from_porosity"] = true;
    p["porosity"] = 0.4;
    p["gamma_s"] = 26.5;
    EXPECT_NE(kartu_tanah(p, "SI", 10.0).find("<br>\u03b3sat: 19.9 kN/m\u00b3 (from porosity)<br>"), std::string::npos);
    Json c = tanah(12345.6, 28);
    EXPECT_NE(kartu_tanah(c, "SI", 10.0).find("Cohesion c\u2032: 12345.6 kPa"), std::string::npos);
}

TEST(SoilTexts, NewSoilIsNumberedColouredAndInDisplayUnits) {
    const Json si = tanah_baru(2, "SI");
    EXPECT_EQ(si["name"], "Soil 3");
    EXPECT_EQ(si["color"], "#9FB87A");
    EXPECT_EQ(si["gamma"].get<double>(), 18.0);
    EXPECT_EQ(si["phi"].get<double>(), 30.0);
    EXPECT_EQ(si["id"].get<std::string>().size(), 12u);
    EXPECT_EQ(tanah_baru(10, "SI")["color"], "#E7C66B");
    EXPECT_EQ(tanah_baru(11, "SI")["color"], "#C9A24B");
    const Json us = tanah_baru(0, "US");
    EXPECT_EQ(us["gamma"].get<double>(), 114.58584637675486);
    EXPECT_EQ(us["gamma_sat"].get<double>(), 127.31760708528319);
    EXPECT_EQ(us["gamma_s"].get<double>(), 168.69582938800022);
    EXPECT_EQ(us["c"].get<double>(), 0.0);
    EXPECT_EQ(us["porosity"].get<double>(), 0.4);
    EXPECT_EQ(us["pattern"], "auto");
    EXPECT_NE(us["id"], tanah_baru(0, "US")["id"]);
}

TEST(SoilTexts, ImportedSoilsGetCopiesOfTakenNamesFreshIdsAndDisplayUnits) {
    Json draft = kavreno::project::new_project();
    draft["materials"] = Json::array({kavreno::project::material("Clay")});
    Json src = kavreno::project::new_project();
    Json clay = kavreno::project::material("Clay");
    clay["gamma"] = 19.0;
    clay["c"] = 10.0;
    clay.erase("uc");
    src["materials"] = Json::array({clay, kavreno::project::material("Sand")});
    Json a = tanah_impor(draft, src, "SI");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["name"], "Clay (copy)");
    EXPECT_EQ(a[1]["name"], "Sand");
    EXPECT_NE(a[0]["id"], clay["id"]);
    EXPECT_EQ(a[0]["uc"].get<double>(), 0.0);
    for (const Json& m : a) draft["materials"].push_back(m);
    Json b = tanah_impor(draft, src, "US");
    EXPECT_EQ(b[0]["name"], "Clay (copy) (copy)");
    EXPECT_EQ(b[1]["name"], "Sand (copy)");
    EXPECT_EQ(b[0]["gamma"].get<double>(), 120.95172673101902);
    EXPECT_EQ(b[0]["c"].get<double>(), 0.2088543423315013);
    Json zwei = kavreno::project::new_project();
    zwei["materials"] = Json::array({kavreno::project::material("Fill"), kavreno::project::material("Fill")});
    Json c = tanah_impor(kavreno::project::new_project(), zwei, "SI");
    EXPECT_EQ(c[0]["name"], "Fill");
    EXPECT_EQ(c[1]["name"], "Fill (copy)");
    EXPECT_EQ(tanah_impor(draft, kavreno::project::new_project(), "SI").size(),
              kavreno::project::new_project()["materials"].size());
}

TEST(SoilEditorRules, WorkingKeysAreMadeAndResolved) {
    Json m = tanah(25, 12, true);
    m["id"] = "abcdef012345";
    Json c = salinan_kerja(m, 0);
    EXPECT_EQ(c["_ss"], "total");
    EXPECT_EQ(c["_uplift"], "standard");
    EXPECT_EQ(c["_cu"].get<double>(), 25.0);
    c["_cu"] = 40.0;
    Json r = selesaikan_tanah(c);
    EXPECT_EQ(r["c"].get<double>(), 40.0);
    EXPECT_EQ(r["phi"].get<double>(), 12.0);
    EXPECT_EQ(r["total"], true);
    EXPECT_EQ(r["id"], "abcdef012345");
    for (const char* k : {"_ss", "_uplift", "_cu"}) EXPECT_FALSE(r.contains(k));
    // Effective, a cu typed while total, back to effective: the effective c stays.
    Json e = salinan_kerja(tanah(7, 30), 0);
    e["_ss"] = "total";
    e["_cu"] = 99.0;
    e["_ss"] = "effective";
    e["_uplift"] = "porosity";
    r = selesaikan_tanah(e);
    EXPECT_EQ(r["c"].get<double>(), 7.0);
    EXPECT_EQ(r["total"], false);
    EXPECT_EQ(r["sat_from_porosity"], true);
}

TEST(SoilEditorRules, PiezometricIndexOutsideTheSurfacesIsReset) {
    struct Kasus {
        Json v;
        std::size_t n;
        Json hasil;
    } kasus[] = {{5, 3, 0}, {3, 3, 3}, {0, 0, 0}, {-1, 3, 0}, {2.0, 3, 2}, {"x", 3, 0}, {nullptr, 3, 0}};
    for (const auto& k : kasus) {
        Json m = tanah(5, 28);
        m["piezo"] = k.v;
        EXPECT_EQ(salinan_kerja(m, k.n)["piezo"], k.hasil) << k.v.dump();
    }
    const Json ch = pilihan_piezo(Json::array({Json{{"name", "Upper"}}, Json{{"name", ""}}, Json::object()}));
    EXPECT_EQ(ch, Json::parse(R"([[0,"Project water"],[1,"Surface 1: Upper"],[2,"Surface 2"],[3,"Surface 3"]])"));
    EXPECT_EQ(pilihan_piezo(Json()), Json::parse(R"([[0,"Project water"]])"));
}

TEST(SoilEditorRules, NumberOfAKey) {
    const Json c{{"a", 2.5}, {"b", ""}, {"d", false}, {"e", " 3 "}, {"f", "x"}, {"g", nullptr}, {"h", true}, {"i", -2}};
    const std::pair<const char*, double> kasus[] = {{"a", 2.5}, {"b", 0}, {"d", 0},  {"e", 3}, {"f", 0},
                                                    {"g", 0},   {"h", 1}, {"i", -2}, {"z", 0}};
    for (const auto& [k, v] : kasus) EXPECT_EQ(nilai_(c, k), v) << k;
}

TEST(SoilEditorRules, ReasonsFollowStressWaterTypeAndTicks) {
    Json c = salinan_kerja(tanah(5, 28), 0);
    auto r = alasan_tanah(c, "ru", false);
    EXPECT_EQ(r["X"], "Used by the water type Rapid drawdown only.");
    EXPECT_FALSE(r.count("own_ru"));
    EXPECT_EQ(r["ru"], "Tick Own coefficient Ru (water type Coefficient Ru).");
    EXPECT_EQ(r["piezo"], "Add piezometric surfaces in Water (tab Piezometric surfaces).");
    EXPECT_EQ(r["fol_c"], "Tick Foliation to use these values.");
    EXPECT_FALSE(r.count("uc") || r.count("foliation") || r.count("_uplift") || r.count("gamma_s"));
    c["own_ru"] = true;
    c["foliation"] = true;
    r = alasan_tanah(c, "ru", true);
    EXPECT_FALSE(r.count("ru") || r.count("piezo") || r.count("fol_from"));
    r = alasan_tanah(c, "drawdown", true);
    EXPECT_FALSE(r.count("X"));
    EXPECT_EQ(r["own_ru"], "Used by the water type Coefficient Ru only.");
    EXPECT_TRUE(r.count("ru"));
    c["_ss"] = "total";
    r = alasan_tanah(c, "ru", true);
    EXPECT_EQ(r.size(), 14u);
    for (const auto& [k, v] : r) EXPECT_EQ(v, ALASAN_TOTAL) << k;
}

TEST(SoilEditorRules, RequiredMarks) {
    auto tanda = [](const Json& c) {
        std::map<std::string, std::string> out;
        for (const TandaWajib& t : tanda_wajib_tanah(c))
            if (t.kurang) out[t.key] = t.tip;
        return out;
    };
    Json c = salinan_kerja(tanah(0, 0), 0);
    c["name"] = "   ";
    auto t = tanda(c);
    // A name of blanks only (or of other white space, or none at all) is marked.
    EXPECT_EQ(t["name"], "a name for the soil");
    EXPECT_EQ(t["c"], "cohesion c\u2032 or friction angle \u03c6\u2032 (the soil has no strength)");
    EXPECT_EQ(t["phi"], t["c"]);
    EXPECT_EQ(t.size(), 3u);
    for (const Json& n : {Json(""), Json("\t\u00a0\u3000"), Json(nullptr)}) {
        c["name"] = n;
        EXPECT_EQ(tanda(c)["name"], "a name for the soil") << n.dump();
    }
    c.erase("name");
    EXPECT_EQ(tanda(c)["name"], "a name for the soil");
    c["_ss"] = "total";
    c["_cu"] = 0.0;
    c["name"] = "x";
    c["gamma_sat"] = 0.0;
    t = tanda(c);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t["_cu"], "undrained cohesion cu greater than 0");
    EXPECT_EQ(t["gamma_sat"], "saturated unit weight \u03b3sat greater than 0");
    c["_uplift"] = "porosity";
    c["gamma_s"] = nullptr;
    c["gamma"] = -1.0;
    t = tanda(c);
    EXPECT_EQ(t["gamma_s"], "unit weight of solids \u03b3s");
    EXPECT_EQ(t["gamma"], "unit weight \u03b3 greater than 0");
    EXPECT_FALSE(t.count("gamma_sat"));
}

TEST(SoilEditorRules, StrengthLineAndCaption) {
    Json c = salinan_kerja(tanah(5, 30), 0);
    c["foliation"] = true;
    c["fol_from"] = 30.0;
    c["fol_to"] = -12.5;
    GarisKuat g = garis_kekuatan(c, "SI");
    ASSERT_TRUE(g.titik && g.caption);
    const double tinggi = 5.0 + 200.0 * std::tan(30.0 * std::numbers::pi / 180.0);
    EXPECT_EQ(*g.titik, (std::vector<std::pair<double, double>>{{0.0, 5.0}, {200.0, tinggi}}));
    EXPECT_NEAR(tinggi, 120.47, 0.005);
    EXPECT_EQ(
        *g.caption,
        "\u03c4 = c\u2032 + \u03c3\u2032\u00b7tan \u03c6\u2032 (foliation applies to bases inclined 30\u00b0 \u2026 "
        "-12.5\u00b0)");
    c["_ss"] = "total";
    c["_cu"] = 40.0;
    g = garis_kekuatan(c, "US");
    const double smax = 200.0 * 0.02088543423315013;
    EXPECT_EQ(*g.titik, (std::vector<std::pair<double, double>>{{0.0, 40.0}, {smax, 40.0}}));
    EXPECT_EQ(*g.caption, "\u03c4 = cu (undrained, \u03c6 = 0)");
    c["_cu"] = "x";
    g = garis_kekuatan(c, "SI");
    EXPECT_FALSE(g.titik || g.caption);
}

TEST(SoilEditorRules, SaturatedUnitWeightFromPorosity) {
    Json c = salinan_kerja(tanah(5, 30), 0);
    c["gamma_s"] = 26.5;
    c["porosity"] = 0.4;
    const std::string s = info_gsat(c, 10.0, "SI");
    EXPECT_NE(s.find("= <b>19.90 kN/m\u00b3</b>"), std::string::npos) << s;
    EXPECT_EQ(s.rfind("<b>Saturated unit weight</b><br>", 0), 0u);
    EXPECT_NE(info_gsat(c, Json(), "US").find("<b>19.90 pcf</b>"), std::string::npos);
    c["porosity"] = "x";
    EXPECT_EQ(info_gsat(c, 10.0, "SI"), "");
}

TEST(AssignTexts, StageComparisonNote) {
    Json p{{"stage", 1},
          {"stages", Json::array({Json{{"name", ""}, {"assign", Json::array({"a", "b", "c"})}}, Json::object()})}};
    EXPECT_EQ(catatan_tahap(p, Json::array({"a", "b", "c"})), "Same soils as Stage 1.");
    EXPECT_EQ(catatan_tahap(p, Json::array({"a", "x", "y"})), "Changed since Stage 1: L2, L3.");
    EXPECT_EQ(catatan_tahap(p, Json::array({"a", "b"})), "Same soils as Stage 1.");
    EXPECT_EQ(catatan_tahap(p, Json::array({"a", "b", "c", "d"})), "Changed since Stage 1: L4.");
    p["stages"][0]["name"] = "Dig";
    p["stages"][0].erase("assign");
    EXPECT_EQ(catatan_tahap(p, Json::array({"a", "b"})), "Changed since Dig: L1, L2.");
    p["stage"] = 0;
    EXPECT_EQ(catatan_tahap(p, Json::array({"a"})), "");
    EXPECT_EQ(catatan_tahap(Json::object(), Json::array({"a"})), "");
}

TEST(AssignTexts, LayerDetails) {
    Json d = kavreno::project::new_project();
    d["geometry"]["base"] = Json{{"top", 0.0}, {"layers", Json::array({4.0, 6.0})}};
    EXPECT_EQ(detail_lapisan(d, 2, "SI"), (std::vector<std::string>{"z 0 \u2192 -4 m", "z -4 \u2192 -10 m"}));
    EXPECT_EQ(detail_lapisan(d, 3, "US")[2], "");
    d["geometry"]["base"] = Json{{"top", 12.5}, {"layers", Json::array({2.5})}};
    EXPECT_EQ(detail_lapisan(d, 1, "US"), (std::vector<std::string>{"z 12.5 \u2192 10 ft"}));
    d["geometry"].erase("base");
    EXPECT_EQ(detail_lapisan(d, 3, "SI"),
              (std::vector<std::string>{"ground surface \u2192 interface 2", "interface 2 \u2192 interface 3",
                                        "interface 3 \u2192 model bottom"}));
    EXPECT_EQ(detail_lapisan(d, 1, "SI"), (std::vector<std::string>{"ground surface \u2192 model bottom"}));
}

TEST(SoilUse, DeletingASoilStillUsedIsRefusedNamingWhere) {
    Json d = kavreno::project::new_project();
    Json a = kavreno::project::material("A");
    Json b = kavreno::project::material("B");
    d["materials"] = Json::array({a, b});
    d["assign"] = Json::array({a["id"]});
    d["stage"] = 0;
    EXPECT_EQ(tolak_hapus_tanah(d, 0), "");
    d["regions"] = Json::array({Json{{"name", "R"}, {"material", b["id"]}, {"points", Json::array()}}});
    EXPECT_EQ(tolak_hapus_tanah(d, 1), "The soil 'B' is still used by region 1; give it another soil first.");
    d["stages"] = Json::array({Json::object(), Json{{"assign", Json::array({a["id"]})}}});
    EXPECT_EQ(tolak_hapus_tanah(d, 0),
              "The soil 'A' is still used by the soil assignment of stage 2; give it another soil first.");
    d["earthwork"] = Json{{"items", Json::array({Json{{"material", a["id"]}}})}};
    EXPECT_EQ(tolak_hapus_tanah(d, 0), "The soil 'A' is still used by earthwork item 1; give it another soil first.");
}
