// The values the element editor computes while the user types: bar strength, nail
// pull-out, geotextile capacity and length, the extension to the ground, the pile head on
// the terrain and the shear-demand table summary.
#include "ui/elemen/elemen_hitung.hpp"

#include "dasar/errors.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"

#include <gtest/gtest.h>

using namespace kavreno::ui;
using kavreno::project::Json;
using kavreno::project::new_project;

namespace {

const double FL = 3.280839895013123;

// A fresh project: one soil (γ 18, φ 30°, c 0) under level ground at y 0 from x 0 to 40,
// with the input circle centred at (20, 10), radius 12.
Kanon proyek(Json p = new_project()) {
    return [p] { return p; };
}

Kanon gagal() {
    return []() -> Json { throw kavreno::UserError("The geometry is incomplete."); };
}

// The project with its ground at y0 instead of 0.
Json tanah_di(double y0) {
    Json p = new_project();
    p["geometry"]["base"]["top"] = y0;
    p["geometry"]["interfaces"][0]["points"] = Json::array({Json::array({0.0, y0}), Json::array({40.0, y0})});
    return p;
}

std::string teks(const IsiKotak& k) { return k.teks.value_or("<none>"); }

}  // namespace

TEST(ElemenHitung, BarStrength) {
    const Json bar = {{"strength_mode", "bar"}, {"bar_diameter", 0.032}, {"fy", 500000.0}};
    const IsiKotak si = rt_hitung(bar, "SI");
    EXPECT_TRUE(si.tampil);
    EXPECT_EQ(teks(si),
              "<b>Tensile strength of the bar</b><br>R<sub>t</sub> = \u03c0\u00b7d<sub>s</sub>\u00b2/4\u00b7f<sub>y</sub> = "
              "<b>402.12 kN</b>");
    // The same bar shown in feet and ksf.
    const Json us = {{"strength_mode", "bar"},
                    {"bar_diameter", 0.032 * FL},
                    {"fy", 500000.0 * kavreno::project::factor("US", "stress")}};
    EXPECT_NE(teks(rt_hitung(us, "US")).find("<b>90.40 kip</b>"), std::string::npos);
    const IsiKotak aus = rt_hitung(Json{{"strength", 5}}, "SI");
    EXPECT_FALSE(aus.tampil);
    EXPECT_FALSE(aus.teks);
}

TEST(ElemenHitung, NailBondPullOut) {
    const Json n = {{"pullout_mode", "bond"}, {"diameter", 0.1}, {"bond", 100.0}};
    EXPECT_EQ(teks(tp_hitung(n, "SI", gagal())),
              "<b>Pull-out resistance</b><br>T<sub>p</sub> = \u03c0\u00b7d\u00b7q<sub>s</sub> = <b>31.42 kN/m</b>");
    const Json us = {{"pullout_mode", "bond"},
                    {"diameter", 0.1 * FL},
                    {"bond", 100.0 * kavreno::project::factor("US", "stress")}};
    EXPECT_NE(teks(tp_hitung(us, "US", gagal())).find("<b>2.15 kip/ft</b>"), std::string::npos);
    EXPECT_NE(teks(tp_hitung(Json{{"pullout_mode", "bond"}, {"bond", 100.0}}, "SI", gagal())).find("<b>0.00 kN/m</b>"),
              std::string::npos);
    EXPECT_FALSE(tp_hitung(Json::object(), "SI", gagal()).tampil);
}

TEST(ElemenHitung, NailPullOutAlongTheSoil) {
    // A nail of length 0 samples ten times its head: mean, minimum and maximum agree.
    Json n = {{"pullout_mode", "soil_bond"}, {"x", 20.0}, {"y", -2.0}, {"length", 0.0}, {"angle", 0.0},
             {"direction", "right"}};
    Json p = new_project();
    p["materials"][0]["c"] = 10.0;
    const std::string t = teks(tp_hitung(n, "SI", proyek(p)));
    // π · 0.1 (the diameter of a row without one) · 10 kPa.
    EXPECT_EQ(t, "<b>Pull-out resistance along the nail</b><br>T<sub>p</sub> = \u03c0\u00b7d\u00b7c of the soil<br>mean "
                 "<b>3.14 kN/m</b> \u00b7 from 3.14 to 3.14 kN/m");
    // Wholly above the ground: no soil anywhere.
    n["y"] = 5.0;
    n["length"] = 4.0;
    n["pullout_mode"] = "effective";
    EXPECT_NE(teks(tp_hitung(n, "SI", proyek(p))).find("mean <b>0.00 kN/m</b> \u00b7 from 0.00 to 0.00 kN/m"),
              std::string::npos);
    const IsiKotak g = tp_hitung(n, "SI", gagal());
    EXPECT_TRUE(g.tampil);
    EXPECT_EQ(teks(g), "Pull-out resistance: complete the geometry and the soils to compute it.");
    n.erase("x");
    EXPECT_EQ(teks(tp_hitung(n, "SI", proyek(p))), "Pull-out resistance: complete the geometry and the soils to compute it.");
}

TEST(ElemenHitung, GeotextileCapacity) {
    Json g = {{"capacity_mode", "anchorage"}, {"strength", 40.0}, {"anchorage", 1.0}};
    EXPECT_EQ(teks(bearing(g, "SI", 1.0, gagal())),
              "<b>Pull-out from the anchorage length</b><br>F = l / l<sub>k</sub> \u00b7 R<sub>t</sub>: <b>40.00 kN/m</b> per "
              "m embedded, R<sub>t</sub> = 40.00 kN/m reached at l = l<sub>k</sub> = 1.00 m");
    g["anchorage"] = 0;
    EXPECT_EQ(teks(bearing(g, "SI", 1.0, gagal())),
              "<b>Pull-out from the anchorage length</b><br>F = l / l<sub>k</sub> \u00b7 R<sub>t</sub>: enter a positive "
              "anchorage length.");
    // σ = 18 · 2 = 36 kPa at the middle, φ 30°, C 0.8: Tp = 33.26 kPa, 40 / 33.26 = 1.20 m.
    Json c = {{"capacity_mode", "calculate"}, {"strength", 40.0}, {"C", 0.8},
             {"x1", 10.0}, {"y1", -2.0}, {"x2", 14.0}, {"y2", -2.0}};
    EXPECT_EQ(teks(bearing(c, "SI", 1.0, proyek())),
              "<b>Bearing capacity at the middle</b><br>\u03c3 = 36.00 kPa \u00b7 \u03c6 = 30.0\u00b0 \u00b7 C = 0.80<br>"
              "T<sub>p</sub> = 2\u00b7\u03c3\u00b7tan \u03c6\u00b7C = <b>33.26 kPa</b> (per metre embedded)<br>Length "
              "needed for R<sub>t</sub>: 1.20 m");
    c["C"] = 0;
    EXPECT_NE(teks(bearing(c, "SI", 1.0, proyek())).find("R<sub>t</sub> cannot be reached by pull-out here."),
              std::string::npos);
    c["C"] = 0.8;
    c["strength"] = 0;
    EXPECT_NE(teks(bearing(c, "SI", 1.0, proyek())).find("needed for R<sub>t</sub>: 0.00 m"), std::string::npos);
    EXPECT_EQ(teks(bearing(c, "SI", 1.0, gagal())), "Bearing capacity: complete the geometry and the soils to compute it.");
    EXPECT_FALSE(bearing(Json{{"capacity_mode", "input"}}, "SI", 1.0, gagal()).tampil);
    EXPECT_FALSE(bearing(Json::object(), "SI", 1.0, gagal()).tampil);
}

TEST(ElemenHitung, NailRowInCanonicalUnits) {
    const Json d = {{"x", 10.0}, {"fy", 1.0}, {"pullout", 2.0}, {"strength", "abc"}, {"angle", 30.0}};
    const Json c = _nail_kanon(d, "US");
    EXPECT_EQ(c["x"].get<double>(), 10.0 / FL);
    EXPECT_EQ(c["fy"].get<double>(), 1.0 / kavreno::project::factor("US", "stress"));
    EXPECT_EQ(c["pullout"].get<double>(), 2.0 / kavreno::project::factor("US", "line_force"));
    EXPECT_EQ(c["strength"], "abc");
    EXPECT_EQ(c["angle"], 30.0);
    EXPECT_EQ(d["x"], 10.0);
}

TEST(ElemenHitung, GeotextileLengthReadOut) {
    const Json g = {{"x1", 0}, {"y1", 0}, {"x2", 3}, {"y2", 4}};
    EXPECT_EQ(teks_panjang(g, "SI"), "Length L = 5 m");
    EXPECT_EQ(teks_panjang(g, "US"), "Length L = 5 ft");
    EXPECT_EQ(teks_panjang(Json{{"x1", 0}, {"y1", 0}, {"x2", 12.3456789}, {"y2", 0}}, "SI"), "Length L = 12.3457 m");
    EXPECT_EQ(teks_panjang(Json{{"x1", 0}, {"y1", 0}, {"x2", 3}}, "SI"), "");
    EXPECT_EQ(teks_panjang(Json{{"x1", 0}, {"y1", 0}, {"x2", 3}, {"y2", ""}}, "SI"), "");
}

TEST(ElemenHitung, ExtendAnEnd) {
    struct Kasus {
        Json g;
        bool kiri;
        const char* kx;
        double x, y;
    } kasus[] = {
        // Rising to the right: the right end meets the ground at y 0.
        {{{"x1", 10.0}, {"y1", -2.0}, {"x2", 12.0}, {"y2", -1.0}}, false, "x2", 14.0, 0.0},
        // Towards smaller x it only goes down: the model edge x 0.
        {{{"x1", 10.0}, {"y1", -2.0}, {"x2", 12.0}, {"y2", -1.0}}, true, "x1", 0.0, -7.0},
        // x1 > x2: the left button moves the end.
        {{{"x1", 12.0}, {"y1", -1.0}, {"x2", 10.0}, {"y2", -2.0}}, true, "x2", 0.0, -7.0},
        // A vertical element: the right button moves the end up to the ground.
        {{{"x1", 5.0}, {"y1", -3.0}, {"x2", 5.0}, {"y2", -1.0}}, false, "x2", 5.0, 0.0},
    };
    for (const auto& k : kasus) {
        const Perpanjangan h = perpanjang(k.g, k.kiri, 1.0, proyek());
        SCOPED_TRACE(k.g.dump());
        EXPECT_FALSE(h.pesan);
        EXPECT_EQ(h.kx, k.kx);
        EXPECT_EQ(h.x, k.x);
        EXPECT_EQ(h.y, k.y);
    }
    const Perpanjangan sama = perpanjang(Json{{"x1", 1.0}, {"y1", 1.0}, {"x2", 1.0}, {"y2", 1.0}}, true, 1.0, proyek());
    EXPECT_EQ(sama.pesan.value_or(""), "The two points of the reinforcement must differ.");
    // The left button moves its start, downwards, where no ground lies.
    const Perpanjangan turun = perpanjang(Json{{"x1", 5.0}, {"y1", -3.0}, {"x2", 5.0}, {"y2", -1.0}}, true, 1.0, proyek());
    EXPECT_EQ(turun.kx, "x1");
    EXPECT_EQ(turun.pesan.value_or(""), "A vertical reinforcement does not reach the ground surface in this direction.");
    // In feet: the ends go in divided by the factor and come back rounded to 4 decimals.
    const Perpanjangan us =
        perpanjang(Json{{"x1", 10.0 * FL}, {"y1", -2.0 * FL}, {"x2", 12.0 * FL}, {"y2", -1.0 * FL}}, false, FL, proyek());
    EXPECT_EQ(us.x, 45.9318);
    EXPECT_EQ(us.y, 0.0);
    EXPECT_EQ(perpanjang(Json{{"x1", 1.0}, {"y1", 1.0}, {"x2", 2.0}, {"y2", 1.0}}, true, 1.0, gagal()).pesan.value_or(""),
              "The geometry is incomplete.");
}

TEST(ElemenHitung, PileHeadOnTheTerrain) {
    EXPECT_EQ(y_di_tanah(Json{{"x", 10.0}}, 1.0, proyek(tanah_di(5.0))), 5.0);
    // 32.808 ft is about 10 m, on ground at 5 m: 16.404 ft.
    EXPECT_EQ(y_di_tanah(Json{{"x", 32.808}}, FL, proyek(tanah_di(5.0))), 16.404);
    EXPECT_EQ(y_awal_tiang(Json{{"x", 32.808}, {"y", nullptr}}, FL, proyek(tanah_di(5.0))), 16.404);
    // Left of the surface: its first point.
    EXPECT_EQ(y_di_tanah(Json{{"x", -5.0}}, 1.0, proyek(tanah_di(2.5))), 2.5);
    EXPECT_FALSE(y_awal_tiang(Json{{"x", 3.0}}, 1.0, gagal()));
    EXPECT_THROW(y_di_tanah(Json{{"x", 3.0}}, 1.0, gagal()), kavreno::UserError);
}

TEST(ElemenHitung, ShearDemandSummary) {
    Json pile = {{"x", 20.0}, {"y", 0.0}, {"length", 8.0}, {"spacing", 2.0}, {"distribution", "constant"},
                {"demand", Json::array({Json::array({1.0, 5.0})})}, {"factor", 1.0}};
    EXPECT_FALSE(tabel_info(pile, "SI", 1.0, proyek()).tampil);
    pile["distribution"] = "table";
    pile["demand"] = Json::array();
    EXPECT_EQ(teks(tabel_info(pile, "SI", 1.0, proyek())),
              "<b>Shear demand table</b><br>No table yet: import it from Pondrix.");
    pile["demand"] = Json::array({Json::array({3.0, 12.5})});
    const std::string satu = teks(tabel_info(pile, "SI", 1.0, gagal()));
    EXPECT_EQ(satu, "<b>Shear demand table</b><br>1 rows, slip-surface depth 3.00 to 3.00 m, shear 12.50 to 12.50 kN");
    // The input circle's lowest point, 2 m below the head at x 20: below the one row.
    const std::string dengan = teks(tabel_info(pile, "SI", 1.0, proyek()));
    EXPECT_EQ(dengan.substr(0, satu.size()), satu);
    EXPECT_NE(dengan.find("<br>At the current slip surface (depth "), std::string::npos);
    // The line is the table's shear at the depth where the stage's slip surface crosses this pile.
    Json p = new_project();
    Json canon = kavreno::project::ROW_EXTRA["piles"];
    for (const char* k : {"x", "y", "length", "spacing"}) canon[k] = pile[k];
    canon["shear"] = 0.0;
    p["reinforcement"]["piles"] = Json::array({canon});
    const Json dalam = kavreno::project::kedalaman_gelincir(p)[0]["depth"];
    ASSERT_TRUE(dalam.is_number());
    EXPECT_EQ(dengan, satu + teks_geser_di(pile["demand"], 1.0, dalam.get<double>(), "SI"));
    // Outside the slip surface, a factor that is no number, a zero spacing.
    Json aus = pile;
    aus["x"] = 39.5;
    EXPECT_EQ(teks(tabel_info(aus, "SI", 1.0, proyek())), satu);
    Json salah = pile;
    salah["factor"] = "abc";
    EXPECT_EQ(teks(tabel_info(salah, "SI", 1.0, proyek())), satu);
    Json nol = pile;
    nol["spacing"] = 0.0;
    EXPECT_EQ(teks(tabel_info(nol, "SI", 1.0, proyek())), dengan);
}

TEST(ElemenHitung, ShearAtADepth) {
    const Json dem = Json::array({Json::array({2.0, 40.0}), Json::array({4.0, 60.0})});
    EXPECT_EQ(teks_geser_di(dem, 1.0, 1.0, "SI"),
              "<br>At the current slip surface (depth 1.00 m): T = <b>20.00 kN</b> per pile");
    EXPECT_EQ(teks_geser_di(dem, 0.5, 1.0, "SI"),
              "<br>At the current slip surface (depth 1.00 m): T = <b>10.00 kN</b> per pile");
    EXPECT_EQ(teks_geser_di(dem, 0.5, 9.0, "SI"),
              "<br>At the current slip surface (depth 9.00 m): T = <b>30.00 kN</b> per pile");
}

TEST(ElemenHitung, ImportedTableInDisplayUnits) {
    const kavreno::project::TabelGeser t{{3.048, 4.4482216152605}};
    const Json us = demand_tampil(t, "US");
    EXPECT_EQ(us[0][0].get<double>(), 3.048 * FL);
    EXPECT_EQ(us[0][1].get<double>(), 4.4482216152605 * 0.2248089430997105);
    const Json pile = {{"distribution", "table"}, {"demand", us}};
    EXPECT_EQ(teks(tabel_info(pile, "US", FL, gagal())),
              "<b>Shear demand table</b><br>1 rows, slip-surface depth 10.00 to 10.00 ft, shear 1.00 to 1.00 kip");
    EXPECT_EQ(demand_tampil(t, "SI").dump(), "[[3.048,4.4482216152605]]");
}
