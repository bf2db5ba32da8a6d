#include "bits.hpp"
#include "project/penampang_uji.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/simpan.hpp"
#include "project/core/units.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using kavreno::test::pesan;
using namespace kavreno::project;
using namespace kavreno::test;
namespace geos = kavreno::engine::geos;

namespace {

Polyline permukaan_dok(const Json& p) { return polyline(p["geometry"]["interfaces"][0]["points"]); }

Polyline kotak_titik(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; }

}  // namespace

// ---------------------------------------------------------------- form queries

TEST(AdaDasar, WhichFormAndWhetherPolygonInterfaces) {
    Json p = new_project();
    EXPECT_TRUE(ada_dasar(p));
    EXPECT_FALSE(ada_region(p));
    for (Json kosong : {Json::array(), Json(nullptr), Json(0)}) {
        Json q = p;
        q["geometry"]["base"]["layers"] = kosong;
        EXPECT_FALSE(ada_dasar(q)) << kosong.dump();
    }
    Json q = p;
    q["geometry"]["base"] = Json::array({1});
    EXPECT_FALSE(ada_dasar(q));
    q["geometry"].erase("base");
    EXPECT_FALSE(ada_dasar(q));
    q.erase("geometry");
    EXPECT_FALSE(ada_dasar(q));

    p["regions"] = Json::array({Json{{"points", titik_dok({{0, 0}, {1, 1}})}}, Json{{"name", "x"}}});
    EXPECT_FALSE(ada_region(p));
    p["regions"].push_back(region({{0, 0}, {1, 1}, {1, 0}}, "A"));
    EXPECT_TRUE(ada_region(p));
    p.erase("regions");
    EXPECT_FALSE(ada_region(p));
}

// ---------------------------------------------------------------- upper envelope

TEST(TanpaGanda, NearDuplicatesCollapse) {
    // Each incoming point is compared with the rounded point kept before it: 1.2e-9 is
    // more than 1e-9 away from the kept 0.0, though only 8e-10 from the dropped 4e-10.
    const Polyline hasil = _tanpa_ganda({{0, 0.0000000004}, {0, 0.0000000012}, {5e-10, 0.0000000012}, {1, 2}, {1, 2}});
    ASSERT_EQ(hasil.size(), 3u) << teks(hasil);
    EXPECT_EQ(hasil[0], (Titik{0, 0}));
    EXPECT_BITS_EQ(hasil[1].x, 0.0);
    EXPECT_BITS_EQ(hasil[1].y, D("0.000000001"));
    EXPECT_EQ(hasil[2], (Titik{1, 2}));
    EXPECT_TRUE(_tanpa_ganda({}).empty());
}

TEST(SusunGeometri, InterfacesAndBottomFromTheBaseBox) {
    struct Kasus {
        const char* nama;
        double top;
        std::vector<double> layers;
        Json regions;
        std::vector<Polyline> antar;
        double bawah;
    };
    const Kasus kasus[] = {
        {"the new project's box", 0, {10}, Json::array(), {{{0, 0}, {40, 0}}}, -10},
        {"two layers", 0, {4, 6}, Json::array(), {{{0, 0}, {40, 0}}, {{0, -4}, {40, -4}}}, -10},
        // Each vertical face gives two points at one x, the top reached from the left first.
        {"a block on the base", 0, {10}, Json::array({region(kotak_titik(10, 0, 20, 3), "B")}),
         {{{0, 0}, {10, 0}, {10, 3}, {20, 3}, {20, 0}, {40, 0}}}, -10},
        // Floating: the same surface; the gap is reported elsewhere.
        {"a floating block", 0, {10}, Json::array({region(kotak_titik(10, 2, 20, 3), "B")}),
         {{{0, 0}, {10, 0}, {10, 3}, {20, 3}, {20, 0}, {40, 0}}}, -10},
        // Clipped at the model edges; wholly outside adds nothing.
        {"beyond the edges", 0, {10},
         Json::array({region(kotak_titik(-5, 0, 5, 2), "B"), region(kotak_titik(50, 0, 60, 9), "B")}),
         {{{0, 2}, {5, 2}, {5, 0}, {40, 0}}}, -10},
        // A step lower than 1e-5 at one x is not a face: one point at the higher top.
        {"a tiny step", 0, {10}, Json::array({region(kotak_titik(20, 0, 40, 0.000005), "B")}),
         {{{0, 0}, {20, 0.000005}, {40, 0.000005}}}, -10},
        {"a raised top", 2.5, {1.5, 1}, Json::array(), {{{0, 2.5}, {40, 2.5}}, {{0, 1}, {40, 1}}}, 0},
    };
    for (const Kasus& k : kasus) {
        Json p = proyek_kotak(k.top, k.layers, k.regions, Json::array({"A"}));
        Json& hasil = susun_geometri(p);
        EXPECT_EQ(&hasil, &p);
        const Json& ifs = p["geometry"]["interfaces"];
        ASSERT_EQ(ifs.size(), k.antar.size()) << k.nama;
        for (std::size_t i = 0; i < ifs.size(); ++i) {
            const Polyline garis = polyline(ifs[i]["points"]);
            EXPECT_EQ(garis, k.antar[i]) << k.nama << ": " << teks(garis);
        }
        EXPECT_BITS_EQ(p["geometry"]["bottom"].get<double>(), k.bawah);
        // One soil per base layer, padded with copies of the last.
        EXPECT_EQ(p["assign"].size(), k.layers.size()) << k.nama;
        for (const Json& a : p["assign"]) EXPECT_EQ(a, "A");
        // A second run changes nothing.
        const Json sekali = p;
        EXPECT_EQ(susun_geometri(p), sekali) << k.nama;
    }
}

TEST(SusunGeometri, SteepGroundIsWrittenAsANearFace) {
    // Flat ground meeting a slope of 10 at (20, 0): two points at x = 20, 4e-5 apart in a
    // 40 m wide model.
    Json p = proyek_kotak(0, {10}, Json::array({region({{20, 0}, {21, 10}, {40, 10}, {40, 0}}, "B")}), Json::array({"A"}));
    susun_geometri(p);
    const Polyline s = permukaan_dok(p);
    ASSERT_GE(s.size(), 3u) << teks(s);
    EXPECT_EQ(s[0], (Titik{0, 0}));
    EXPECT_EQ(s[1], (Titik{20, 0}));
    EXPECT_BITS_EQ(s[2].x, 20.0);
    EXPECT_BITS_EQ(s[2].y, D("0.00004"));
}

TEST(SusunGeometri, AListAlreadyRebuiltStaysAnyOtherIsWrittenAgain) {
    const Json p = dibangun(proyek_kotak(0.0, {4.0, 6.0}, Json::array({region({{10, 0}, {10, 3}, {20, 3}, {20, 0}}, "B")}),
                                        Json::array({"A", "A"})));
    const Json harap = p["geometry"]["interfaces"];
    ASSERT_EQ(harap.size(), 2u);
    const std::function<void(Json&)> ubah[] = {
        [](Json&) {},
        [](Json& q) { q["geometry"]["interfaces"][0]["name"] = "ground"; },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"][0][1] = 0; },  // an integer
        [](Json& q) { q["geometry"]["interfaces"][0]["points"][0][1] = -0.0; },
        [](Json& q) { q["geometry"]["interfaces"][1]["points"][1][1] = -4.5; },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"].erase(2); },
        [](Json& q) { q["geometry"]["interfaces"].push_back(q["geometry"]["interfaces"][1]); },
        [](Json& q) { q["geometry"].erase("interfaces"); },
        // Written over in place: longer, shorter, points of other forms, other records.
        [](Json& q) {
            for (int k = 0; k < 5; ++k) q["geometry"]["interfaces"][0]["points"].push_back(Json::array({1.0, 2.0}));
        },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"] = Json::array({Json::array({0.0, 0.0})}); },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"] = Json::array(); },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"][1] = 7.0; },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"][1] = Json::array({1.0, 2.0, 3.0}); },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"][1] = Json::array({"10", Json::object()}); },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"][2] = Json::array({10, nullptr}); },
        [](Json& q) { q["geometry"]["interfaces"][0]["points"] = "none"; },
        [](Json& q) { q["geometry"]["interfaces"][0] = Json::array({1.0}); },
        [](Json& q) { q["geometry"]["interfaces"][0] = Json{{"pts", Json::array()}}; },
        [](Json& q) { q["geometry"]["interfaces"] = Json::array(); },
        [](Json& q) { q["geometry"]["interfaces"] = 5; },
        [](Json& q) { q["geometry"]["interfaces"].push_back(3); },
    };
    int i = 0;
    for (const auto& f : ubah) {
        Json q = p;
        f(q);
        const Json sebelum = q;
        susun_geometri(q);
        EXPECT_TRUE(sama_persis(q["geometry"]["interfaces"], harap)) << i << ": " << q["geometry"]["interfaces"].dump();
        // The list keeps its place among the geometry's keys.
        if (sebelum["geometry"].contains("interfaces")) {
            std::vector<std::string> a, b;
            for (auto it = sebelum["geometry"].begin(); it != sebelum["geometry"].end(); ++it) a.push_back(it.key());
            for (auto it = q["geometry"].begin(); it != q["geometry"].end(); ++it) b.push_back(it.key());
            EXPECT_EQ(a, b) << i;
        }
        ++i;
    }
}

TEST(SusunGeometri, AssignmentAndForms) {
    // Shorter than the layers: padded with its last entry; longer: cut; empty or
    // missing: the first soil; no soil: null.
    Json pendek = proyek_kotak(0, {4, 6, 2}, Json::array(), Json::array({"B", "C"}));
    EXPECT_EQ(susun_geometri(pendek)["assign"], Json::array({"B", "C", "C"}));
    Json p = proyek_kotak(0, {4, 6}, Json::array(), Json::array({"B", "C", "A"}));
    EXPECT_EQ(susun_geometri(p)["assign"], Json::array({"B", "C"}));
    p["assign"] = Json::array();
    EXPECT_EQ(susun_geometri(p)["assign"], Json::array({"A", "A"}));
    p.erase("assign");
    EXPECT_EQ(susun_geometri(p)["assign"], Json::array({"A", "A"}));
    p["materials"] = Json::array();
    p.erase("assign");
    EXPECT_EQ(susun_geometri(p)["assign"], Json::array({nullptr, nullptr}));
    // x_min greater than x_max: swapped.
    Json q = proyek_kotak(0, {10}, Json::array(), Json::array({"A"}));
    q["geometry"]["x_min"] = 40;
    q["geometry"]["x_max"] = 0;
    EXPECT_EQ(permukaan_dok(susun_geometri(q)), (Polyline{{0, 0}, {40, 0}}));
    // Free-interface form: nothing is written.
    Json r = proyek_kotak(0, {}, Json::array({region(kotak_titik(1, 1, 2, 2), "B")}), Json::array());
    const Json asal = r;
    EXPECT_EQ(susun_geometri(r), asal);
    // A soil without id fails even when no entry is needed.
    Json s = proyek_kotak(0, {10}, Json::array(), Json::array({"A"}));
    s["materials"].push_back(Json{{"name", "no id"}});
    EXPECT_THROW(susun_geometri(s), kavreno::KeyError);
}

// The rebuild at open tells what it changed of what the file held, numbers by value.
TEST(SusunTerbuka, SaysWhichDerivedPartsTheRebuildChanged) {
    Json dasar = proyek_kotak(0, {4, 6}, Json::array({region(kotak_titik(10, 0, 20, 3), "B")}), Json::array({"A", "B"}));
    susun_geometri(dasar);
    const std::string tanah = "the ground surface", batas = "the layer boundaries", bawah = "the model bottom",
                      tanah_lapis = "the soil assignment of the base layers";
    struct Kasus {
        const char* nama;
        std::function<void(Json&)> ubah;
        std::vector<std::string> harap;
    };
    const std::vector<Kasus> kasus = {
        {"as rebuilt", [](Json&) {}, {}},
        {"an integer bottom of the same value", [](Json& p) { p["geometry"]["bottom"] = -10; }, {}},
        {"a ground point written as a whole number of the same value",
         [](Json& p) { p["geometry"]["interfaces"][0]["points"][0][0] = 0; },
         {}},
        {"a ground point off the polygons", [](Json& p) { p["geometry"]["interfaces"][0]["points"][2][1] = 3.5; }, {tanah}},
        {"a ground point more", [](Json& p) { p["geometry"]["interfaces"][0]["points"].push_back(Json::array({40.0, 0.0})); }, {tanah}},
        {"a boundary moved", [](Json& p) { p["geometry"]["interfaces"][1]["points"][0][1] = -5.0; }, {batas}},
        {"a boundary more", [](Json& p) { p["geometry"]["interfaces"].push_back(p["geometry"]["interfaces"][1]); }, {batas}},
        {"another bottom", [](Json& p) { p["geometry"]["bottom"] = -12.0; }, {bawah}},
        {"an assignment too long", [](Json& p) { p["assign"].push_back("A"); }, {tanah_lapis}},
        {"no interfaces, bottom or assignment",
         [](Json& p) {
             p["geometry"].erase("interfaces");
             p["geometry"].erase("bottom");
             p.erase("assign");
         },
         {tanah, batas, bawah, tanah_lapis}},
    };
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.nama);
        Json p = dasar;
        k.ubah(p);
        EXPECT_EQ(susun_terbuka(p), k.harap);
        // The project is left as every edit leaves it, to the bit.
        Json harap = p;
        susun_geometri(harap);
        EXPECT_TRUE(sama_persis(p, harap));
        EXPECT_TRUE(sama_persis(p["geometry"]["interfaces"], dasar["geometry"]["interfaces"]));
        EXPECT_TRUE(p["geometry"]["bottom"].is_number_float());
    }
    // The free-interface form is the user's own: nothing rebuilt, nothing said.
    Json bebas = dasar;
    bebas["geometry"].erase("base");
    bebas["geometry"]["interfaces"][0]["points"][2][1] = 3.5;
    const Json bebas_asal = bebas;
    EXPECT_EQ(susun_terbuka(bebas), std::vector<std::string>{});
    EXPECT_TRUE(sama_persis(bebas, bebas_asal));
}

// ---------------------------------------------------------------- gaps

TEST(CelahRegion, FloatingInterfacesAreNamed) {
    const std::string akhir =
        " does not rest on the soil below it: there is a gap under it. Draw its lower edge on the ground surface or "
        "on another interface.";
    const Polyline melayang = kotak_titik(10, 2, 20, 3);
    struct Kasus {
        const char* nama;
        Json regions;
        std::vector<std::string> harap;
    };
    const Kasus kasus[] = {
        {"resting on the base", Json::array({region(kotak_titik(10, 0, 20, 3), "B")}), {}},
        {"floating", Json::array({region(melayang, "B")}), {"Geometry: Interface 1" + akhir}},
        {"floating, named", Json::array({region(melayang, "B", "Lens")}), {"Geometry: Lens" + akhir}},
        {"a short entry before it", Json::array({Json{{"points", titik_dok({{0, 0}})}}, region(melayang, "B")}),
         {"Geometry: Interface 2" + akhir}},
        {"an overhang", Json::array({region({{10, 0}, {15, 0}, {15, 2}, {25, 2}, {25, 4}, {10, 4}}, "B")}),
         {"Geometry: Interface 1" + akhir}},
        {"side by side over one void",
         Json::array({region(kotak_titik(10, 2, 15, 3), "B"), region(kotak_titik(15, 2, 20, 3), "C")}),
         {"Geometry: Interface 1" + akhir}},
        {"one polygon over two voids",
         Json::array({region({{10, 0}, {12, 0}, {12, 2}, {18, 2}, {18, 0}, {20, 0}, {20, 2}, {25, 2}, {25, 3}, {5, 3}, {5, 2}, {10, 2}},
                            "B")}),
         {"Geometry: Interface 1" + akhir}},
        // The sliver holds too little area for the rebuild's union but is part of the soil
        // body that the gap check takes.
        {"a sliver beside a floating one",
         Json::array({region(melayang, "B"), region({{30, 0}, {30.000001, 0}, {30, 0.000001}}, "C")}),
         {"Geometry: Interface 1" + akhir}},
        // Past the right edge the interface rises along the edge line from outside: its
        // part in the model is an area and that line.
        {"touching the edge from outside",
         Json::array({region({{30, 0}, {43, 0}, {43, 3.5}, {40, 3.5}, {40, 3}, {39.999, 3.0001}, {30, 3}}, "B")}), {}},
        {"floating and touching the edge from outside",
         Json::array({region({{30, 1}, {43, 1}, {43, 3.5}, {40, 3.5}, {40, 3}, {39.999, 3.0001}, {30, 3}}, "B")}),
         {"Geometry: Interface 1" + akhir}},
        {"a notch open to the side",
         Json::array({region({{10, 0}, {20, 0}, {20, 1}, {12, 1}, {12, 2}, {20, 2}, {20, 3}, {10, 3}}, "B")}),
         {"Geometry: An interface" + akhir}},
    };
    for (const Kasus& k : kasus) {
        const Json p = proyek_kotak(0, {10}, k.regions, Json::array({"A"}));
        EXPECT_EQ(_celah_region(p), k.harap) << k.nama;
    }
    // Free-interface form, or nothing to test, or a section that cannot be read: none.
    Json bebas = proyek_kotak(0, {}, Json::array({region(melayang, "B")}), Json::array({"A"}));
    EXPECT_TRUE(_celah_region(bebas).empty());
    Json tanpa = proyek_kotak(0, {10}, Json::array({region(melayang, "B")}), Json::array({"A"}));
    tanpa["geometry"].erase("x_min");
    EXPECT_TRUE(_celah_region(tanpa).empty());
    tanpa["geometry"]["x_min"] = "left";
    EXPECT_TRUE(_celah_region(tanpa).empty());
}

namespace {

// The soil body the gap check takes: the base box (0, -10)-(40, 0) with the given polygon
// interfaces, each repaired and clipped to the model width.
geos::Geom badan_uji(const std::vector<Polyline>& regions) {
    std::vector<geos::Geom> milik;
    milik.push_back(geos::kotak(0, -10, 40, 0));
    const geos::Geom pita = geos::kotak(0, -10000000.0, 40, 10000000.0);
    for (const Polyline& r : regions) milik.push_back(geos::irisan(poligon_perbaikan(r).get(), pita.get()));
    std::vector<const GEOSGeometry*> semua;
    for (const geos::Geom& g : milik)
        if (!geos::kosong(g.get())) semua.push_back(g.get());
    return geos::gabung_semua(semua);
}

// The overlay of the gap check: whether some part of the area under the envelope (closed
// down to the bottom at both edges) outside U holds more than tol.
bool celah_overlay(const GEOSGeometry* U, Polyline env, double x0, double x1, double bawah, double tol) {
    env.push_back({x1, bawah});
    env.push_back({x0, bawah});
    const geos::Geom penuh = poligon_perbaikan(env);
    const geos::Geom rongga = geos::selisih(penuh.get(), U);
    for (const GEOSGeometry* g : geos::bagian(rongga.get()))
        if (geos::luas(g) > tol) return true;
    return false;
}

// A surveyed ground over 0..40 in n vertices with up to 10 cm of noise, as a polygon down to
// y = 0: steep enough between vertices for its envelope to hold two points at most of them.
Polyline tanah_survei(int n) {
    Polyline r;
    std::uint64_t s = 12345;
    for (int i = 0; i < n; ++i) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double x = 40.0 * i / (n - 1);
        const double y = 3.0 + 0.5 * std::sin(x / 3.7) + 0.1 * static_cast<double>(s >> 11) * 0x1.0p-53;
        r.push_back({std::round(x * 10000.0) / 10000.0, std::round(y * 10000.0) / 10000.0});
    }
    r.push_back({40, 0});
    r.push_back({0, 0});
    return r;
}

}  // namespace

// The shortcut of the gap check claims "no void" only where the overlay finds none, and
// only for a soil body and an envelope without overhangs.
TEST(CelahRegion, ShortcutAgreesWithTheOverlay) {
    const double tol = 1e-6 * 40.0 * 40.0;
    const Polyline datar{{0, 0}, {40, 0}};  // the box top as the envelope
    // A triangle of height h over 10..20 on flat ground: area 5h.
    auto punuk = [](double h) { return Polyline{{0, 0}, {10, 0}, {15, h}, {20, 0}, {40, 0}}; };
    const Polyline tangga = kotak_titik(10, 0, 20, 3);
    // The step's envelope with a triangle of height h right of its face at 20: area h.
    auto sesudah_muka = [](double h) { return Polyline{{0, 0}, {10, 0}, {10, 3}, {20, 3}, {20, h}, {22, 0}, {40, 0}}; };
    struct Kasus {
        const char* nama;
        std::vector<Polyline> regions;
        Polyline amplop;  // empty: the body's own envelope
        double luas;      // the area under the envelope outside the body
        bool tanah;       // body and envelope without overhang, the body one polygon
    };
    const Kasus kasus[] = {
        {"the box alone", {}, datar, 0.0, true},
        {"the box under its own envelope", {}, {}, 0.0, true},
        {"an envelope below the ground", {}, {{0, -0.5}, {40, -0.5}}, 0.0, true},
        {"an envelope starting right of the edge", {}, {{0.5, 0}, {40, 0}}, 0.0, true},
        {"a sloping polygon", {{{0, 0}, {40, 0}, {40, 5}, {20, 8}, {0, 10}}}, {}, 0.0, true},
        {"vertical faces", {tangga}, {}, 0.0, true},
        {"a gap well below the tolerance", {}, punuk(0.2 * tol / 5.0), 0.2 * tol, true},
        {"a gap just below the tolerance", {}, punuk(0.9 * tol / 5.0), 0.9 * tol, true},
        {"a gap just above the tolerance", {}, punuk(1.1 * tol / 5.0), 1.1 * tol, true},
        {"a gap beside a face", {tangga}, sesudah_muka(1.5 * tol), 1.5 * tol, true},
        {"a small gap beside a face", {tangga}, sesudah_muka(0.1 * tol), 0.1 * tol, true},
        {"two envelope points at one x over flat ground", {}, {{0, 0}, {20, 0}, {20, 0.5}, {40, 0.5}}, 10.0, true},
        // A face that folds back on itself encloses nothing but is no terrain.
        {"an envelope with a spike", {}, {{0, 0}, {20, 0}, {20, 5}, {20, 0}, {40, 0}}, 0.0, false},
        {"a survey of 2,000 vertices", {tanah_survei(2000)}, {}, 0.0, true},
        {"an overhang", {{{10, 0}, {15, 0}, {15, 2}, {25, 2}, {25, 4}, {10, 4}}}, {}, 20.0, false},
        {"a thin overhang", {{{10, 0}, {15, 0}, {15, 1e-5}, {25, 1e-5}, {25, 4}, {10, 4}}}, {}, 1e-4, false},
        {"a floating polygon", {kotak_titik(10, 2, 20, 3)}, {}, 20.0, false},
        {"a polygon over a hole",
         {{{10, 0}, {12, 0}, {12, 2}, {18, 2}, {18, 0}, {20, 0}, {20, 3}, {10, 3}}},
         {},
         12.0,
         false},
        {"a polygon over a hole under a flat envelope",
         {{{10, 0}, {12, 0}, {12, 2e-5}, {18, 2e-5}, {18, 0}, {20, 0}, {20, 3}, {10, 3}}},
         {},
         1.2e-4,
         false},
    };
    for (const Kasus& k : kasus) {
        const geos::Geom U = badan_uji(k.regions);
        const Polyline env = k.amplop.empty() ? _amplop(U.get(), 0, 40) : k.amplop;
        const bool ada = celah_overlay(U.get(), env, 0, 40, -10, tol);
        EXPECT_EQ(ada, k.luas > tol) << k.nama;
        const bool nihil = _celah_nihil(U.get(), env, 0, 40, -10, tol);
        EXPECT_EQ(nihil, k.tanah && k.luas < tol / 4.0) << k.nama;
        if (nihil) {
            EXPECT_FALSE(ada) << k.nama;
        }
    }
    // The survey's envelope does hold two points at one x.
    const geos::Geom U = badan_uji({tanah_survei(2000)});
    const Polyline env = _amplop(U.get(), 0, 40);
    EXPECT_NE(std::adjacent_find(env.begin(), env.end(), [](const Titik& a, const Titik& b) { return a.x == b.x; }),
              env.end());
}

// The shortcut of a wide box's gap check claims "no thicker than" only where the envelope
// lies within that height of the top everywhere, rounding included, and only for a soil body
// and an envelope without overhangs.
TEST(CelahRegion, ThinShortcutBoundsTheEnvelopeAboveTheTop) {
    auto punuk = [](double h) { return Polyline{{0, 0}, {10, 0}, {15, h}, {20, 0}, {40, 0}}; };
    struct Kasus {
        const char* nama;
        std::vector<Polyline> regions;
        Polyline amplop;  // empty: the body's own envelope
        double tebal;
        bool harap;
    };
    const Kasus kasus[] = {
        {"the box under its own envelope", {}, {}, 4e-5, true},
        {"the box, nothing allowed", {}, {}, 0.0, false},
        {"a rise below the bound", {}, punuk(3e-5), 4e-5, true},
        {"a rise above the bound", {}, punuk(5e-5), 4e-5, false},
        {"a sloping polygon", {{{0, 0}, {40, 0}, {40, 5}, {20, 8}, {0, 10}}}, {}, 4e-5, true},
        {"vertical faces", {kotak_titik(10, 0, 20, 3)}, {}, 4e-5, true},
        {"a floating polygon", {kotak_titik(10, 2, 20, 3)}, {}, 1e3, false},
        {"an overhang", {{{10, 0}, {15, 0}, {15, 2}, {25, 2}, {25, 4}, {10, 4}}}, {}, 1e3, false},
    };
    for (const Kasus& k : kasus) {
        const geos::Geom U = badan_uji(k.regions);
        const Polyline env = k.amplop.empty() ? _amplop(U.get(), 0, 40) : k.amplop;
        EXPECT_EQ(_celah_tipis(U.get(), env, 0, 40, -10, k.tebal), k.harap) << k.nama;
    }
}

// The gap check's answers, kept or fresh, whichever way they were found.
TEST(CelahRegion, KeptAnswersFollowTheRegions) {
    const std::string celah =
        "Geometry: Interface 1 does not rest on the soil below it: there is a gap under it. Draw its lower edge on the "
        "ground surface or on another interface.";
    const Json rata = proyek_kotak(0, {10}, Json::array({region(tanah_survei(500), "B")}), Json::array({"A"}));
    const Json melayang = proyek_kotak(0, {10}, Json::array({region(kotak_titik(10, 2, 20, 3), "B")}), Json::array({"A"}));
    for (int putaran = 0; putaran < 2; ++putaran) {
        EXPECT_TRUE(_celah_region(rata).empty());
        EXPECT_EQ(_celah_region(melayang), std::vector<std::string>{celah});
    }
    // The same regions over a narrower box: other values, a fresh answer.
    Json sempit = rata;
    sempit["geometry"]["x_max"] = 39.0;
    EXPECT_TRUE(_celah_region(sempit).empty());
    EXPECT_TRUE(_celah_region(rata).empty());
}

// A base box of any width the section can hold: a polygon interface floating over a void is
// named, however wide the box, and a section without a void stays clean, whatever its
// coordinates' rounding. Up to 1,000 m of width a void must hold 1e-6 of the width squared.
TEST(CelahRegion, EveryWidthFindsAVoidAndNoOther) {
    const std::string celah =
        "Geometry: Interface 1 does not rest on the soil below it: there is a gap under it. Draw its lower edge on the "
        "ground surface or on another interface.";
    using Bentuk = std::function<std::vector<Polyline>(double x0, double x1)>;
    const auto satu = [](Polyline r) { return Bentuk([r](double, double) { return std::vector<Polyline>{r}; }); };
    // A wedge over the whole width, its top rising from 1 to 5, with a block standing on that
    // top from 10 to 20, its feet stored to 6 places: the ground runs along edges as long as
    // the model is wide.
    const Bentuk baji = [](double x0, double x1) {
        const auto atas = [&](double x) { return bulat_desimal(1.0 + 4.0 * ((x - x0) / (x1 - x0)), 6); };
        return std::vector<Polyline>{{{x0, 0}, {x1, 0}, {x1, 5}, {x0, 1}},
                                     {{10, atas(10)}, {20, atas(20)}, {20, atas(20) + 3}, {10, atas(10) + 3}}};
    };
    // A block standing on a sloping interface whose left foot is 5e-7 above that slope, as a
    // point stored to 6 places can be: a sliver of 2.5e-6 m² under the block.
    const Bentuk bertumpuk = [](double, double) {
        return std::vector<Polyline>{{{10, 0}, {10, 2}, {30, 4}, {30, 0}}, {{20, 3.0000005}, {30, 4}, {30, 6}, {20, 6}}};
    };
    struct Kasus {
        const char* nama;
        Bentuk regions;  // on a base box whose top is at 0, shifted by the model's geser
        double luas;     // the void's area, 0 for none
        bool biasa;      // a void to be found only where the coordinates stay within 1e12 m
    };
    const Kasus kasus[] = {
        {"a slope", satu({{10, 0}, {25, 8}, {50, 8}, {50, 0}}), 0.0, false},
        {"a block", satu(kotak_titik(10, 0, 20, 3)), 0.0, false},
        {"a face above a slope", satu({{10, 0}, {20, 5}, {20, 9}, {30, 9}, {30, 0}}), 0.0, false},
        {"a step lower than 1e-5", satu(kotak_titik(10, 0, 20, 4e-6)), 0.0, false},
        {"steep ground", satu({{10, 0}, {10.25, 6}, {20, 6}, {20, 0}}), 0.0, false},
        {"a block on a wedge as wide as the model", baji, 0.0, false},
        {"a block 5e-7 above a slope at one foot", bertumpuk, 0.0, false},
        {"a floating block", satu(kotak_titik(10, 2, 20, 3)), 20.0, false},
        {"a plate floating 1 cm up", satu(kotak_titik(10, 0.01, 20, 0.5)), 0.1, true},
        {"a notch of 0.01 m² under a block",
         satu({{10, 0}, {12, 0}, {12, 0.1}, {12.1, 0.1}, {12.1, 0}, {20, 0}, {20, 3}, {10, 3}}),
         0.01,
         true},
    };
    struct Model {
        double lebar;  // the model runs from geser + 50 - lebar to geser + 50
        double geser;
    };
    const Model model[] = {{1e3, 0}, {1e5, 0}, {1e8, 0}, {1e12, 0}, {1e14, 0}, {1e4, 9e14}};
    for (const Model& m : model) {
        const double x0 = m.geser + 50.0 - m.lebar, x1 = m.geser + 50.0;
        for (const Kasus& k : kasus) {
            const std::string nama =
                std::string(k.nama) + " on a base box " + teks_angka(m.lebar) + " m wide at " + teks_angka(m.geser);
            Json regions = Json::array();
            for (Polyline r : k.regions(x0 - m.geser, x1 - m.geser)) {
                for (Titik& t : r) t.x += m.geser;
                regions.push_back(region(r, "B"));
            }
            Json p = proyek_kotak(0.0, {10.0}, regions, Json::array({"A"}));
            p["geometry"]["x_min"] = x0;
            p["geometry"]["x_max"] = x1;
            susun_geometri(p);
            const double tol = m.lebar <= 1000.0 ? 1e-6 * m.lebar * m.lebar : 0.0;
            const bool jauh = std::max(std::fabs(x0), std::fabs(x1)) > 1e12;
            if (k.biasa && jauh && m.lebar > 1000.0) continue;
            const std::vector<std::string> harap =
                k.luas > tol ? std::vector<std::string>{celah} : std::vector<std::string>{};
            EXPECT_EQ(_celah_region(p), harap) << nama;
        }
    }
}

// ---------------------------------------------------------------- conversion

namespace {

// The soils at sample points of the stage section, in order.
std::vector<std::string> tanah_pada(const Json& p, const Polyline& titik) {
    const Penampang s = geometri_tahap(p);
    std::vector<std::string> out;
    for (const Titik& t : titik) out.push_back(tanah_di(s.tanah, t.x, t.y));
    return out;
}

}  // namespace

// The union of the base box with polygon interfaces joined without the overlay, against the
// library's union of the same members: one or two grounds on the box, side by side or apart,
// touching each other at one height or two, on and past the model edges, drawn either way
// round from any vertex, level or rolling; and members the shortcut leaves to the library.
TEST(GabungKotak, GroundsOnTheBoxGiveTheLibrarysUnion) {
    std::mt19937_64 acak(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto wkb = [](const GEOSGeometry* g) {
        std::size_t n = 0;
        unsigned char* b = GEOSGeomToWKB_buf_r(geos::konteks(), g, &n);
        std::string out(reinterpret_cast<const char*>(b), n);
        GEOSFree_r(geos::konteks(), b);
        return out;
    };
    int cepat = 0;
    const int total = 2400;
    for (int i = 0; i < total; ++i) {
        const double x0 = 0.0, x1 = acak() % 2 ? 40.0 : 100.0, z0 = acak() % 2 ? 0.0 : 9.9401;
        const double bawah = z0 - 10.0 - 5.0 * u(acak);
        const int k = 1 + static_cast<int>(acak() % 3);
        std::vector<double> tepi;
        for (int j = 0; j < 2 * k; ++j) tepi.push_back(std::round(u(acak) * x1 * 10.0) / 10.0);
        if (acak() % 3 == 0) tepi[0] = x0;
        if (acak() % 3 == 0) tepi[1] = x1;
        std::sort(tepi.begin(), tepi.end());
        for (int j = 1; j + 1 < 2 * k; j += 2)
            if (acak() % 2) tepi[static_cast<std::size_t>(j + 1)] = tepi[static_cast<std::size_t>(j)];
        const int jenis = i % 4;  // 0, 1: rolling; 2: level tops; 3: a member of another kind
        std::vector<geos::Geom> simpan;
        double akhir = z0 + 1.0;
        for (int j = 0; j < k; ++j) {
            double a = tepi[static_cast<std::size_t>(2 * j)], b = tepi[static_cast<std::size_t>(2 * j + 1)];
            if (!(a < b)) continue;
            const int n = 2 + static_cast<int>(acak() % 12);
            const double datar = z0 + 0.5 + 3.0 * u(acak);
            Ring r;
            for (int q = 0; q < n; ++q) {
                const double x = q == 0 ? a : q == n - 1 ? b : std::round((a + (b - a) * q / (n - 1)) * 1e4) / 1e4;
                r.push_back({x, jenis == 2 ? datar : z0 + 0.01 + std::round(u(acak) * 5e4) / 1e4});
            }
            // The same height as the neighbour it touches, or a reach past the model edges.
            if (j > 0 && acak() % 3 == 0) r.front().y = akhir;
            if (a == x0 && acak() % 3 == 0) r.front().x = a = x0 - 3.0;
            if (b == x1 && acak() % 3 == 0) r.back().x = b = x1 + 3.0;
            akhir = r.back().y;
            r.push_back({b, jenis == 3 && j == 0 ? z0 - 1.0 : z0});
            r.push_back({a, z0});
            if (acak() % 2) std::reverse(r.begin(), r.end());
            std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(acak() % r.size()), r.end());
            const geos::Geom P = poligon_perbaikan(r);
            simpan.push_back(potong_pita(P.get(), x0, x1));
        }
        std::shuffle(simpan.begin(), simpan.end(), acak);
        std::vector<const GEOSGeometry*> bagian;
        for (const geos::Geom& g : simpan)
            if (!geos::kosong(g.get()) && geos::luas(g.get()) > 1e-12) bagian.push_back(g.get());
        if (bagian.empty()) continue;
        const geos::Geom kotak = geos::kotak(x0, bawah, x1, z0);
        std::vector<const GEOSGeometry*> semua{kotak.get()};
        semua.insert(semua.end(), bagian.begin(), bagian.end());
        const geos::Geom biasa = geos::gabung_semua(semua);
        const geos::Geom hasil = gabung_kotak(x0, x1, z0, bawah, bagian);
        ASSERT_EQ(wkb(hasil.get()), wkb(biasa.get())) << i;
        cepat += jenis != 3 && bagian.size() <= 2 && std::string(geos::jenis(biasa.get())) == "Polygon";
    }
    // Most of the cases are of the kind joined without the overlay.
    EXPECT_GT(cepat, total / 3);
}

TEST(KeKotak, SlopeOverAFlatInterface) {
    Json p = proyek_bebas({{{0, 10}, {15, 10}, {25, 0}, {40, 0}}, {{0, -4}, {40, -4}}}, Json::array({"A", "B"}));
    p["stages"] = Json::array({Json{{"assign", Json::array({"B"})}}, Json{{"name", "no assign"}}});
    const Polyline contoh{{5, 5}, {20, 2}, {30, -2}, {30, -6}, {2, -9}};
    const std::vector<std::string> sebelum = tanah_pada(p, contoh);
    Json& hasil = ke_kotak(p);
    EXPECT_EQ(&hasil, &p);
    EXPECT_EQ(p["geometry"]["base"], (Json{{"top", 0.0}, {"layers", Json::array({4.0, 6.0})}}));
    EXPECT_EQ(p["assign"], Json::array({"A", "B"}));
    ASSERT_EQ(p["regions"].size(), 1u);
    const Json& r = p["regions"][0];
    EXPECT_EQ(r["name"], "Interface 1");
    EXPECT_EQ(r["material"], "A");
    EXPECT_TRUE(cincin_sama(polyline(r["points"]), {{0, 10}, {15, 10}, {25, 0}, {0, 0}}));
    std::vector<std::string> kunci_r;
    for (const auto& [k, v] : r.items()) kunci_r.push_back(k);
    EXPECT_EQ(kunci_r, (std::vector<std::string>{"name", "material", "points"}));
    EXPECT_EQ(permukaan_dok(p), (Polyline{{0, 10}, {15, 10}, {25, 0}, {40, 0}}));
    EXPECT_EQ(polyline(p["geometry"]["interfaces"][1]["points"]), (Polyline{{0, -4}, {40, -4}}));
    EXPECT_EQ(p["geometry"]["bottom"], -10.0);
    // Stored stages with an assignment take the new one; others keep none.
    EXPECT_EQ(p["stages"][0]["assign"], Json::array({"A", "B"}));
    EXPECT_FALSE(p["stages"][1].contains("assign"));
    // The soil arrangement is kept, and a second conversion changes nothing.
    EXPECT_EQ(tanah_pada(p, contoh), sebelum);
    const Json sekali = p;
    EXPECT_EQ(ke_kotak(p), sekali);
}

TEST(KeKotak, InclinedInterfaceBecomesAWedge) {
    Json p = proyek_bebas({{{0, 0}, {40, 0}}, {{0, -2}, {40, -6}}}, Json::array({"A", "B"}));
    const Polyline contoh{{1, -1}, {39, -5}, {20, -5}, {20, -9}};
    const std::vector<std::string> sebelum = tanah_pada(p, contoh);
    ke_kotak(p);
    EXPECT_EQ(p["geometry"]["base"], (Json{{"top", 0.0}, {"layers", Json::array({10.0})}}));
    EXPECT_EQ(p["assign"], Json::array({"B"}));
    ASSERT_EQ(p["regions"].size(), 1u);
    EXPECT_EQ(p["regions"][0]["material"], "A");
    EXPECT_TRUE(cincin_sama(polyline(p["regions"][0]["points"]), {{0, 0}, {40, 0}, {40, -6}, {0, -2}}));
    EXPECT_EQ(tanah_pada(p, contoh), sebelum);
}

TEST(KeKotak, CrossingInterfacesGiveTheCentreTheLaterPiece) {
    // Interface 2 rises through interface 1 between 15 and 25, so the raw pieces of layers
    // 0 and 2 overlap around the centre (20, 7.5) of the upper base layer.
    Json p = proyek_bebas({{{0, 10}, {40, 10}}, {{0, 5}, {40, 5}}, {{0, 0}, {15, 0}, {15, 8}, {25, 8}, {25, 0}, {40, 0}}},
                         Json::array({"A", "B", "C"}));
    ke_kotak(p);
    EXPECT_EQ(p["geometry"]["base"], (Json{{"top", 10.0}, {"layers", Json::array({5.0, 15.0})}}));
    EXPECT_EQ(p["assign"], Json::array({"C", "C"}));
}

TEST(KeKotak, BoundariesTakenAndPassedOver) {
    struct Kasus {
        const char* nama;
        std::vector<Polyline> antar;
        std::vector<double> layers;
    };
    const Kasus kasus[] = {
        {"stops short of the right edge", {{{0, 0}, {40, 0}}, {{0, -4}, {39.9, -4}}}, {10}},
        {"not flat after rounding", {{{0, 0}, {40, 0}}, {{0, -4}, {40, -4.000000002}}}, {10}},
        {"flat after rounding", {{{0, 0}, {40, 0}}, {{0, -4}, {40, -4.0000000001}}}, {4, 6}},
        {"two at one elevation", {{{0, 0}, {40, 0}}, {{0, -4}, {40, -4}}, {{-1, -4}, {41, -4}}}, {4, 6}},
        {"at the base top", {{{0, 0}, {40, 0}}, {{0, 0}, {40, 0}}}, {10}},
        {"at the bottom", {{{0, 0}, {40, 0}}, {{0, -10}, {40, -10}}}, {10}},
    };
    for (const Kasus& k : kasus) {
        std::vector<std::string> assign(k.antar.size(), "A");
        Json a = Json::array();
        for (const std::string& s : assign) a.push_back(s);
        Json p = proyek_bebas(k.antar, a);
        ke_kotak(p);
        Json harap = Json::array();
        for (double t : k.layers) harap.push_back(t);
        EXPECT_EQ(p["geometry"]["base"]["layers"], harap) << k.nama;
    }
}

TEST(KeKotak, VerticalWallsKeepTheGroundBelowThem) {
    // The base top comes down to the lowest ground the model holds, also where that ground
    // is only reached past a vertical wall (whose upper end is the polyline's elevation).
    struct Kasus {
        const char* nama;
        Polyline tanah;
        Polyline contoh;
        std::vector<std::string> harap;
    };
    const Kasus kasus[] = {
        {"a flat-floored cut", {{0, 10}, {10, 10}, {10, 0}, {30, 0}, {30, 10}, {40, 10}},
         {{20, 5}, {5, 5}, {35, 5}, {20, -5}}, {"-", "A", "A", "A"}},
        {"a wall at the left edge", {{0, 10}, {0, 0}, {40, 5}}, {{10, 2}, {30, 3}, {5, -1}}, {"-", "A", "A"}},
        {"a wall at the right edge", {{0, 5}, {40, 0}, {40, 10}}, {{30, 2}, {10, 3}, {35, -1}}, {"-", "A", "A"}},
        {"walls at both edges", {{0, 10}, {0, 0}, {40, 0}, {40, 10}}, {{20, 5}, {20, -1}}, {"-", "A"}},
    };
    for (const Kasus& k : kasus) {
        Json p = proyek_bebas({k.tanah}, Json::array({"A"}));
        ASSERT_EQ(tanah_pada(p, k.contoh), k.harap) << k.nama;
        ke_kotak(p);
        EXPECT_EQ(p["geometry"]["base"]["top"], 0.0) << k.nama;
        EXPECT_EQ(tanah_pada(p, k.contoh), k.harap) << k.nama;
    }
    Json p = proyek_bebas({kasus[0].tanah}, Json::array({"A"}));
    ke_kotak(p);
    EXPECT_EQ(permukaan_dok(p), kasus[0].tanah);
}

TEST(KeKotak, PocketsInHolesStayOnTop) {
    // A lens of C and a lens of B inside a lens of A, in a layer of B: the outer lens keeps
    // only its exterior ring, so what lay in its holes must come after it.
    Json p = proyek_bebas({{{0, 0}, {40, 0}}}, Json::array({"B"}));
    p["regions"] = Json::array({region(kotak_titik(5, -8, 35, -2), "A"), region(kotak_titik(15, -6, 25, -4), "B"),
                               region(kotak_titik(8, -7, 12, -3), "C")});
    const Polyline contoh{{10, -5}, {20, -5}, {30, -5}, {2, -1}, {20, -9}};
    const std::vector<std::string> sebelum = tanah_pada(p, contoh);
    ASSERT_EQ(sebelum, (std::vector<std::string>{"C", "B", "A", "B", "B"}));
    ke_kotak(p);
    EXPECT_EQ(p["assign"], Json::array({"B"}));
    EXPECT_EQ(tanah_pada(p, contoh), sebelum);
    // The holed lens of A comes before the lens of C that lay in its hole.
    std::vector<std::string> bahan;
    for (const Json& r : p["regions"]) bahan.push_back(r["material"]);
    ASSERT_GE(bahan.size(), 2u);
    EXPECT_EQ(bahan[0], "A");
    const auto c = std::find(bahan.begin(), bahan.end(), "C");
    ASSERT_NE(c, bahan.end());
    EXPECT_GT(c - bahan.begin(), 0);
    for (std::size_t i = 0; i < p["regions"].size(); ++i)
        EXPECT_EQ(p["regions"][i]["name"], "Interface " + teks_uint(i + 1));
}

TEST(KeKotak, GroundAtTheBottomIsRefused) {
    for (double dasar : {0.0, 2.0}) {
        Json p = proyek_bebas({{{0, 0}, {40, 0}}}, Json::array({"A"}), dasar);
        const Json asal = p;
        EXPECT_EQ(pesan([&] { ke_kotak(p); }), "The ground surface reaches the model bottom; lower the bottom in Geometry.");
        EXPECT_EQ(p, asal);
    }
}

TEST(KeKotak, InvalidOutlinesDoNotStopTheConversion) {
    Json p = proyek_bebas({{{0, 0}, {40, 0}}}, Json::array({"A"}));
    p["regions"] = Json::array({region({{10, -1}, {20, -5}, {20, -1}, {10, -5}}, "B"),  // bow-tie
                               region({{1, -1}, {2, -2}, {3, -3}}, "C"),               // no area
                               region({{1, -1}, {2, -2}, {1, -1}}, "C")});             // cannot close
    ke_kotak(p);
    // The repair decides which lobes of the bow-tie remain; none of the others is written.
    ASSERT_GE(p["regions"].size(), 1u);
    for (const Json& r : p["regions"]) EXPECT_EQ(r["material"], "B");
    // A point that is not a pair fails as a structural kind before anything is written.
    Json q = proyek_bebas({{{0, 0}, {40, 0}}}, Json::array({"A"}));
    q["regions"] = Json::array({Json{{"points", Json::array({Json::array({1}), Json::array({2, 2}), Json::array({3, 1})})}}});
    const Json asal = q;
    EXPECT_THROW(ke_kotak(q), kavreno::IndexError);
    EXPECT_EQ(q, asal);
}

// ---------------------------------------------------------------- base layer edits

TEST(TambahLapisan, CopiesTheSoilOfTheLastLayer) {
    auto buat = [] {
        Json p = proyek_kotak(0, {4, 6}, Json::array(), Json::array({"A", "B"}));
        p["stage"] = 1;
        p["stages"] = Json::array({Json{{"assign", Json::array({"A"})}}, Json{{"assign", Json::array({"C", "C"})}},
                                  Json{{"assign", Json::array()}}, Json{{"name", "none"}}});
        return susun_geometri(p);
    };
    Json p = buat();
    EXPECT_EQ(tambah_lapisan(p), 2);
    EXPECT_EQ(p["geometry"]["base"]["layers"], Json::array({4.0, 6.0, 6.0}));
    EXPECT_EQ(p["assign"], Json::array({"A", "B", "B"}));
    EXPECT_EQ(p["geometry"]["bottom"], -16.0);
    EXPECT_EQ(p["geometry"]["interfaces"].size(), 3u);
    EXPECT_EQ(p["stages"][0]["assign"], Json::array({"A", "A"}));  // inserted beyond its end
    EXPECT_EQ(p["stages"][1]["assign"], Json::array({"C", "C"}));  // the active stage's copy
    EXPECT_EQ(p["stages"][2]["assign"], Json::array());
    EXPECT_FALSE(p["stages"][3].contains("assign"));

    Json q = buat();
    EXPECT_EQ(tambah_lapisan(q, 2.5), 2);
    EXPECT_EQ(q["geometry"]["base"]["layers"], Json::array({4.0, 6.0, 2.5}));
    EXPECT_EQ(q["assign"], Json::array({"A", "B", "B"}));

    for (double t : {0.0, -1.0, std::nan("")}) {
        Json r = buat();
        const Json asal = r;
        EXPECT_EQ(pesan([&] { tambah_lapisan(r, t); }), "The thickness must be positive.");
        EXPECT_EQ(r, asal);
    }
    // No layer yet: 5.0, and the assignment's last entry goes to the front.
    Json s = buat();
    s["geometry"]["base"]["layers"] = Json::array();
    s["assign"] = Json::array({"A", "C"});
    EXPECT_EQ(tambah_lapisan(s), 0);
    EXPECT_EQ(s["geometry"]["base"]["layers"], Json::array({5.0}));
    EXPECT_EQ(s["assign"], Json::array({"C"}));
}

TEST(HapusLapisanDasar, RemovesTheLayerFromEveryStage) {
    Json p = proyek_kotak(0, {4, 6, 2}, Json::array(), Json::array({"A", "B", "C"}));
    p["stages"] = Json::array({Json{{"assign", Json::array({"C", "C", "C"})}}, Json{{"assign", Json::array({"A"})}}});
    susun_geometri(p);
    hapus_lapisan_dasar(p, 1);
    EXPECT_EQ(p["geometry"]["base"]["layers"], Json::array({4.0, 2.0}));
    EXPECT_EQ(p["assign"], Json::array({"A", "C"}));
    EXPECT_EQ(p["geometry"]["bottom"], -6.0);
    EXPECT_EQ(p["stages"][0]["assign"], Json::array({"C", "C", "C"}));  // the active stage's copy
    EXPECT_EQ(p["stages"][1]["assign"], Json::array({"A"}));            // no entry 1

    struct Kasus {
        std::vector<double> layers;
        std::int64_t k;
        const char* harap;
    };
    const Kasus kasus[] = {
        {{10}, 0, "At least one soil layer is needed."},
        {{10}, 7, "At least one soil layer is needed."},
        {{4, 6, 2}, 3, "Layer 4 does not exist (1\u20133)."},
        {{4, 6, 2}, 4, "Layer 5 does not exist (1\u20133)."},
        {{4, 6, 2}, -1, "Layer 0 does not exist (1\u20133)."},
    };
    for (const Kasus& k : kasus) {
        Json q = dibangun(proyek_kotak(0, k.layers, Json::array(), Json::array({"A"})));
        const Json asal = q;
        EXPECT_EQ(pesan([&] { hapus_lapisan_dasar(q, k.k); }), k.harap);
        EXPECT_EQ(q, asal);
    }
    Json bebas = proyek_bebas({{{0, 0}, {40, 0}}}, Json::array({"A"}));
    EXPECT_THROW(hapus_lapisan_dasar(bebas, 0), kavreno::KeyError);
}

// ---------------------------------------------------------------- rebuild of a display draft

TEST(KanonTersusun, ADraftInFeetIsRebuiltInMetres) {
    // The ground of (0,10) (20,10) (26,6) (29,4) (35,0) (60,0): one soil polygon over a box.
    Json p = new_project();
    Json& g = p["geometry"];
    g["x_min"] = 0.0;
    g["x_max"] = 60.0;
    g["base"]["top"] = 0.0;
    g["base"]["layers"] = Json::array({10.0});
    const Json tanah = Json::array({Json::array({0.0, 10.0}), Json::array({20.0, 10.0}), Json::array({26.0, 6.0}),
                                  Json::array({29.0, 4.0}), Json::array({35.0, 0.0}), Json::array({60.0, 0.0})});
    p["regions"] = Json::array({Json{{"name", "Interface 1"},
                                   {"material", p["materials"][0]["id"]},
                                   {"points", Json::array({Json::array({0.0, 0.0}), tanah[0], tanah[1], tanah[2],
                                                          tanah[3], tanah[4]})}}});
    susun_geometri(p);
    ASSERT_EQ(p["geometry"]["interfaces"][0]["points"], tanah);
    p["options"]["units"] = "US";

    // Untouched, the draft in feet gives the stored project back exactly, and its derived
    // lines are the stored ones in feet.
    Json draft = convert(p, "US");
    EXPECT_EQ(kanon_tersusun(draft, "US", p), p);
    EXPECT_EQ(draft["geometry"]["interfaces"], convert(p, "US")["geometry"]["interfaces"]);
    // The rebuild of the same draft in feet sees vertical faces that are not there.
    Json dalam_kaki = convert(p, "US");
    susun_geometri(dalam_kaki);
    EXPECT_GT(dalam_kaki["geometry"]["interfaces"][0]["points"].size(), tanah.size());

    // A polygon vertex raised by one metre, typed in feet, moves the ground with it.
    Json naik = convert(p, "US");
    naik["regions"][0]["points"][2][1] = naik["regions"][0]["points"][2][1].get<double>() + factor("US", "length");
    const Json k = kanon_tersusun(naik, "US", p);
    Json harap = tanah;
    harap[1] = Json::array({20.0, 11.0});
    EXPECT_EQ(k["geometry"]["interfaces"][0]["points"], harap);
    EXPECT_EQ(naik["geometry"]["interfaces"], convert(k, "US")["geometry"]["interfaces"]);
}
