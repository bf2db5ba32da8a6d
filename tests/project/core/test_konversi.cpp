/*
 * Checks how a project held as JSON becomes the structures that the engine calculates with. The
 * first tests call the conversion steps on their own: soil records with design factors,
 * reinforcement rows, and pile helpers. The ToEngine tests then run the whole path, in which
 * to_engine turns a project into a model and a slip surface and engine::analisis works on that
 * pair. Each test builds its own project and mostly edits it in place between assertions, so later
 * checks in a test depend on the edits before them.
 */
#include "bits.hpp"
#include "engine/analisis.hpp"
#include "dasar/errors.hpp"
#include "project/core/faktor.hpp"
#include "project/core/konversi.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kavreno::project;
using kavreno::test::D;
namespace engine = kavreno::engine;

namespace {

// A project whose stage ground is (0, 10), (20, 10), (30, 0), (40, 0): falling towards +x.
Json dengan_tanah_turun() {
    Json p = new_project();
    p["geometry"]["interfaces"] = Json::array({Json{{"points", Json::array({Json::array({0.0, 10.0}), Json::array({20.0, 10.0}),
                                                                          Json::array({30.0, 0.0}), Json::array({40.0, 0.0})})}}});
    return p;
}

// Starts from a full material record and replaces only strength and unit weight, so the tests can
// then add, change or erase single keys.
Json bahan(double c, double phi) {
    Json m = material("Clay");
    m["c"] = c;
    m["phi"] = phi;
    m["gamma"] = 18.0;
    return m;
}

}  // namespace

TEST(Konversi, SoilDesignStrengths) {
    const Json p = new_project();
    FaktorDesain f;
    f.c = 1.25;
    f.phi = 1.25;
    f.cu = 1.4;
    const engine::Tanah t = _tanah(p, bahan(10, 30), f);
    EXPECT_BITS_EQ(t.c, 8.0);
    // The factor divides the tangent, not the angle: atan(tan 30° / 1.25) = 24.79°, whereas 30 /
    // 1.25 would give 24. Cohesion is divided directly, 10 / 1.25 = 8.
    EXPECT_BITS_EQ(t.phi, D("24.79128089714489"));
    // A total stress soil divides its strength by the cu factor, 40 / 1.4 = 28.57, and has no
    // friction. The foliation, piezo and uc keys are set here to show that the total flag
    // overrides them, while the soil's own ru and the incompressible flag still come through.
    Json tot = bahan(40, 30);
    tot["total"] = true;
    tot["foliation"] = true;
    tot["piezo"] = 1;
    tot["uc"] = -5.0;
    tot["own_ru"] = true;
    tot["ru"] = 0.3;
    tot["incompressible"] = true;
    const engine::Tanah u = _tanah(p, tot, f);
    EXPECT_BITS_EQ(u.c, D("28.571428571428573"));
    EXPECT_EQ(u.phi, 0.0);
    EXPECT_EQ(u.gamma_sat, u.gamma);
    EXPECT_FALSE(u.folia || u.piezo);
    EXPECT_EQ(u.uc, 0.0);
    EXPECT_EQ(u.ru, 0.3);
    EXPECT_TRUE(u.tak_mampat);
    // A zero factor has to raise an error here rather than let an infinite strength reach the
    // engine.
    f.c = 0.0;
    EXPECT_THROW(_tanah(p, bahan(10, 30), f), kavreno::ZeroDivisionError);
    Json tanpa = bahan(10, 30);
    tanpa.erase("name");
    EXPECT_THROW(_tanah(p, tanpa, FaktorDesain{}), kavreno::KeyError);
}

TEST(Konversi, SoilPorePressureInputs) {
    Json p = new_project();
    // P1 is stored with x descending to show the sorting. P2 has a single point, which is too few
    // for a line.
    p["water"]["piezo_surfaces"] = Json::array(
        {Json{{"name", "P1"}, {"points", Json::array({Json::array({10.0, 2.0}), Json::array({0.0, 3.0})})}},
         Json{{"name", "P2"}, {"points", Json::array({Json::array({1.0, 1.0})})}}});
    Json m = bahan(5, 25);
    struct Kasus {
        Json piezo;
        bool ada;
    };
    // The number is a one-based position in piezo_surfaces. 0 means none, 3 is past the end, 2
    // picks the one-point P2, and 1.7 is cut to 1 and so finds P1; rounding it to 2 would find no
    // surface.
    const Kasus kasus[] = {{Json(1), true}, {Json(0), false}, {Json(3), false}, {Json(2), false}, {Json(1.7), true}};
    for (const auto& k : kasus) {
        m["piezo"] = k.piezo;
        const engine::Tanah t = _tanah(p, m, FaktorDesain{});
        EXPECT_EQ(t.piezo.has_value(), k.ada) << k.piezo.dump();
        if (t.piezo) { EXPECT_EQ(*t.piezo, (engine::Polyline{{0, 3}, {10, 2}})); }  // sorted by x
    }
    m["uc"] = -7.5;
    EXPECT_EQ(_tanah(p, m, FaktorDesain{}).uc, -7.5);
    m["uc"] = nullptr;
    EXPECT_EQ(_tanah(p, m, FaktorDesain{}).uc, 0.0);
    // The soil's ru counts only while own_ru is true, so the 0.4 left in the record has no effect.
    m["own_ru"] = false;
    m["ru"] = 0.4;
    EXPECT_FALSE(_tanah(p, m, FaktorDesain{}).ru);
}

TEST(Konversi, ReinforcementRecords) {
    Json p = dengan_tanah_turun();
    Json& r = p["reinforcement"];
    // For the first nail, the end is 10 + 8 cos 15° = 17.73 and 5 - 8 sin 15° = 2.93. Pullout
    // comes from the bond on the perimeter, π · 0.1 · 100 = 31.4, and tensile strength from the
    // bar's area and fy, π / 4 · 0.032² · 500000 = 402.1. Neither is divided by the 1.5 spacing.
    // The second nail gives no direction, which leaves the side to be found from the ground.
    r["nails"] = Json::array({Json{{"x", 10.0}, {"y", 5.0}, {"angle", 15.0}, {"length", 8.0}, {"spacing", 1.5},
                                  {"direction", "right"}, {"pullout_mode", "bond"}, {"diameter", 0.1}, {"bond", 100.0},
                                  {"strength_mode", "bar"}, {"bar_diameter", 0.032}, {"fy", 500000.0},
                                  {"head_mode", "free"}, {"head", 50.0}},
                             Json{{"x", 25.0}, {"y", 5.0}, {"angle", 15.0}, {"length", 8.0}, {"spacing", 1.0},
                                 {"pullout", 40.0}, {"pullout_mode", "effective"}, {"strength", 100.0}}});
    r["anchors"] = Json::array({Json{{"x", 25.0}, {"y", 5.0}, {"angle", 20.0}, {"spacing", 2.0}, {"force", 100.0},
                                   {"length", 0.3}}});
    r["geotextiles"] = Json::array({Json{{"x1", 0.0}, {"y1", 1.0}, {"x2", 6.0}, {"y2", 1.0}, {"strength", 40.0},
                                       {"pullout", 20.0}, {"fixed", 1}}});
    r["piles"] = Json::array({Json{{"x", 12.0}, {"y", ""}, {"length", 10.0}, {"spacing", 2.0}, {"shear", 80.0},
                                 {"distribution", "table"}, {"demand", Json::array({Json::array({2, 30}), Json::array({5, 60})})},
                                 {"direction", "parallel"}}});
    // The output order is anchors, nails, geotextiles, piles. The indexes below rely on it: 0 is
    // the anchor, 1 and 2 the nails, 3 the geotextile and 4 the pile.
    const auto e = perkuatan_engine(p);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0]["jenis"], "angkur");  // anchors first, whatever the row order
    EXPECT_EQ(e[0]["tak_hingga"], false);
    EXPECT_EQ(e[0]["arah"], -1.0);  // into the ground on a slope falling towards +x
    EXPECT_EQ(e[1]["jenis"], "nail");
    EXPECT_BITS_EQ(e[1]["x2"].get<double>(), D("17.727406610312546"));
    EXPECT_BITS_EQ(e[1]["y2"].get<double>(), D("2.929447639179834"));
    EXPECT_BITS_EQ(e[1]["cabut"].get<double>(), D("31.41592653589793"));
    EXPECT_BITS_EQ(e[1]["kuat_tarik"].get<double>(), D("402.1238596594935"));
    // A free head carries nothing, so the 50 stored under head is dropped.
    EXPECT_EQ(e[1]["kepala"], 0.0);
    EXPECT_EQ(e[1]["mode"], "tetap");
    EXPECT_EQ(e[2]["mode"], "effective");
    EXPECT_EQ(e[2]["cabut"], 40.0);
    EXPECT_LT(e[2]["x2"].get<double>(), 25.0);  // "auto": the -x midpoint lies below ground
    // The geotextile row has no spacing and no pullout_mode; these are the values that stand in
    // for them.
    EXPECT_EQ(e[3]["jarak"], 1.0);
    EXPECT_EQ(e[3]["tetap"], true);
    EXPECT_EQ(e[3]["mode"], "input");
    // A blank pile elevation is passed on as null, not as zero.
    EXPECT_TRUE(e[4]["y"].is_null());
    EXPECT_EQ(e[4]["tabel"], Json::array({Json::array({2.0, 30.0}), Json::array({5.0, 60.0})}));
    EXPECT_EQ(e[4]["K"], 0.0);
    EXPECT_EQ(e[4]["sejajar"], true);
    // The key counts are pinned, so a field added to a nail or geotextile record must be counted
    // here too.
    EXPECT_EQ(e[1].size(), 11u);
    EXPECT_EQ(e[3].size(), 13u);
    // The left form of the first nail.
    r["nails"][0]["direction"] = "left";
    // Mirrored about the head: 10 - 7.73 = 2.27. r refers into p, so the edit is seen by the next
    // call, while e keeps the earlier result.
    EXPECT_BITS_EQ(perkuatan_engine(p)[1]["x2"].get<double>(), D("2.2725933896874535"));
    p["analysis"]["anchors_infinite"] = true;
    EXPECT_EQ(perkuatan_engine(p)[0]["tak_hingga"], true);
    r["anchors"][0].erase("force");
    EXPECT_THROW(perkuatan_engine(p), kavreno::KeyError);
}

TEST(Konversi, PileHelpers) {
    const Json p = dengan_tanah_turun();
    // A blank elevation puts the head on the ground, which at x = 25 is halfway down from 10 to 0.
    // A number is taken as given.
    EXPECT_EQ(kepala_tiang(p, Json{{"x", 25.0}, {"y", ""}}), 5.0);
    EXPECT_EQ(kepala_tiang(p, Json{{"x", 25.0}, {"y", 7.5}}), 7.5);
    EXPECT_EQ(lebar_tiang(Json{{"section", "rectangular"}, {"sx", 0.4}}), 0.4);
    EXPECT_EQ(lebar_tiang(Json{{"section", "circular"}}), 0.6);
    // A horizontal element on flat ground: neither midpoint is below ground.
    EXPECT_EQ(_ke_dalam(p, 5.0, 10.0, 4.0, 0.0), 1.0);
}

TEST(ToEngine, ExampleProjectsAnalyseWithEveryFittingMethod) {
    for (const char* jenis : {"slope", "water"}) {
        const Json p = example_project(jenis);
        const auto [model, bidang] = to_engine(p);
        EXPECT_FALSE(model.region.empty()) << jenis;
        EXPECT_FALSE(model.tanah.empty()) << jenis;
        ASSERT_TRUE(model.fs_perlu.has_value());
        const bool lingkaran = std::holds_alternative<engine::Lingkaran>(bidang);
        for (const auto& m : engine::METODE) {
            const std::string metode(m);
            // A circle runs with each method but sarma, and a surface of another kind with sarma
            // alone.
            if (lingkaran == (metode == "sarma")) continue;
            if (!lingkaran && (metode == "bishop" || metode == "fellenius")) continue;
            const engine::Hasil h = engine::analisis(model, bidang, metode);
            EXPECT_TRUE(std::isfinite(h.F)) << jenis << " " << metode;
            EXPECT_GT(h.F, 0.0) << jenis << " " << metode;
        }
    }
}

TEST(ToEngine, WaterKindsUnitsAndSurface) {
    Json p = example_project("slope");
    // Replaces the whole water block, so no key from one case leaks into the next, and returns the
    // engine's optional water.
    const auto air = [&](Json w) {
        p["water"] = std::move(w);
        return to_engine(p).first.air;
    };
    const Json dua = Json::array({Json::array({0.0, 1.0}), Json::array({60.0, 2.0})});
    const Json satu = Json::array({Json::array({0.0, 1.0})});
    // A water line needs two points; with fewer, the model has no water. Drawdown needs this of
    // both its lines, while ru needs no line at all.
    EXPECT_FALSE(air(Json{{"type", "gwt"}, {"points", satu}}));
    EXPECT_EQ(air(Json{{"type", "gwt"}, {"points", dua}})->jenis, "gwt");
    EXPECT_FALSE(air(Json{{"type", "none"}, {"points", dua}}));
    EXPECT_FALSE(air(Json{{"type", "drawdown"}, {"points", dua}, {"original", satu}}));
    const auto isap = air(Json{{"type", "suction"}, {"points", dua}, {"suction", Json::array()}});
    ASSERT_TRUE(isap);
    EXPECT_EQ(isap->jenis, "isap");
    EXPECT_FALSE(isap->isap);
    const auto ru = air(Json{{"type", "ru"}, {"ru", 0.2}});
    ASSERT_TRUE(ru);
    EXPECT_EQ(ru->ru, 0.2);
    EXPECT_TRUE(ru->titik.empty());
    // Isolines reach the engine sorted by x; a short one is skipped.
    const auto iso = air(Json{{"type", "isolines"},
                             {"isolines", Json::array({Json{{"points", Json::array({Json::array({60.0, 1.0}), Json::array({0.0, 2.0})})}, {"u", 5.0}},
                                                     Json{{"points", satu}}})}});
    ASSERT_TRUE(iso);
    ASSERT_EQ(iso->isoline->size(), 1u);
    EXPECT_EQ(iso->isoline->at(0).garis.front(), (engine::Titik{0.0, 2.0}));
    EXPECT_FALSE(air(Json{{"type", "isolines"}, {"isolines", Json::array({Json{{"points", satu}}})}}));

    p["water"] = Json{{"type", "none"}};
    p["options"]["units"] = "US";
    const auto us = to_engine(p).first;
    // The US tolerance is 0.01 ft, and 0.01 · 0.3048 = 0.003048, so the model holds metres
    // whatever the project's display units.
    EXPECT_BITS_EQ(us.tol_geo, D("0.0030480000000000004"));
    EXPECT_BITS_EQ(us.w_min, D("0.00087563417622"));
    EXPECT_BITS_EQ(us.c_kaku_sisi, D("200.00005522365308"));
    p["options"]["units"] = "SI";
    const auto si = to_engine(p).first;
    EXPECT_EQ(std::make_tuple(si.tol_geo, si.w_min, si.c_kaku_sisi), std::make_tuple(0.01, 0.01, 200.0));

    p["analysis"]["surface"] = "polygonal";
    p["analysis"]["polygon"] = Json::array({Json::array({5.0, 5.0}), Json::array({20.0, 0.0}), Json::array({35.0, 9.0})});
    const auto bidang = to_engine(p).second;
    ASSERT_TRUE(std::holds_alternative<engine::Poligon>(bidang));
    EXPECT_EQ(std::get<engine::Poligon>(bidang).titik.size(), 3u);
    // Water of type none is accepted, but the water key itself must be present.
    p.erase("water");
    EXPECT_THROW(to_engine(p), kavreno::KeyError);
}

TEST(ToEngine, RigidBodies) {
    Json p = example_project("slope");
    const auto [m0, b0] = to_engine(p);
    const std::size_t n0 = m0.region.size();
    // Two points: its soil only. Three points inside the section: a region after every
    // soil region, cut out of the soil polygons.
    p["rigid_bodies"] = Json::array({Json{{"gamma", 24.0}, {"points", Json::array({Json::array({1.0, 1.0}), Json::array({2.0, 2.0})})}}});
    const auto [m1, b1] = to_engine(p);
    // The soil key counts bodies from 0, the displayed name from 1.
    EXPECT_TRUE(m1.tanah.at("rigid:0").kaku);
    EXPECT_EQ(m1.tanah.at("rigid:0").nama, "Rigid body 1");
    EXPECT_EQ(m1.tanah.at("rigid:0").c, 10000.0);
    // The triangle's base lies 3 m below the ground at x = 30 and its tip 2 m below it, which
    // keeps the body inside the section there.
    const double ym = engine::y_polyline(m0.permukaan, 30.0) - 3.0;
    p["rigid_bodies"][0]["points"] = Json::array({Json::array({28.0, ym}), Json::array({32.0, ym}), Json::array({30.0, ym + 1.0})});
    const auto [m2, b2] = to_engine(p);
    // At least one more, not exactly one, because cutting the body out may also split a soil
    // region.
    ASSERT_GE(m2.region.size(), n0 + 1);
    EXPECT_EQ(m2.region.back().tanah, "rigid:0");
    // Compares addresses: the lookup must return the model's own entry for the body, not an equal
    // soil. The point is 0.3 above the base, on the triangle's axis.
    EXPECT_EQ(m2.tanah_di(30.0, ym + 0.3), &m2.tanah.at("rigid:0"));
    EXPECT_TRUE(std::isfinite(engine::analisis(m2, b2, "bishop").F));
}
