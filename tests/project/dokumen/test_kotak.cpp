#include "bits.hpp"
#include "project/penampang_uji.hpp"
#include "project/dokumen/dokumen.hpp"
#include "project/dokumen/geometri.hpp"
#include "project/dokumen/kotak.hpp"
#include "project/dokumen/proyek.hpp"
#include "project/dokumen/simpan.hpp"
#include "project/dokumen/units.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using kavreno::test::pesan;
using namespace kavreno::project;
using namespace kavreno::test;
namespace geos = kavreno::engine::geos;

namespace {

Polyline permukaan_dok(const Dok& p) { return polyline(p["geometry"]["interfaces"][0]["points"]); }

Polyline kotak_titik(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; }

}  // namespace

// ---------------------------------------------------------------- form queries

TEST(AdaDasar, WhichFormAndWhetherPolygonInterfaces) {
    Dok p = new_project();
    EXPECT_TRUE(ada_dasar(p));
    EXPECT_FALSE(ada_region(p));
    for (Dok kosong : {Dok::array(), Dok(nullptr), Dok(0)}) {
        Dok q = p;
        q["geometry"]["base"]["layers"] = kosong;
        EXPECT_FALSE(ada_dasar(q)) << kosong.dump();
    }
    Dok q = p;
    q["geometry"]["base"] = Dok::array({1});
    EXPECT_FALSE(ada_dasar(q));
    q["geometry"].erase("base");
    EXPECT_FALSE(ada_dasar(q));
    q.erase("geometry");
    EXPECT_FALSE(ada_dasar(q));

    p["regions"] = Dok::array({Dok{{"points", titik_dok({{0, 0}, {1, 1}})}}, Dok{{"name", "x"}}});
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
        Dok regions;
        std::vector<Polyline> antar;
        double bawah;
    };
    const Kasus kasus[] = {
        {"the new project's box", 0, {10}, Dok::array(), {{{0, 0}, {40, 0}}}, -10},
        {"two layers", 0, {4, 6}, Dok::array(), {{{0, 0}, {40, 0}}, {{0, -4}, {40, -4}}}, -10},
        // Each vertical face gives two points at one x, the top reached from the left first.
        {"a block on the base", 0, {10}, Dok::array({region(kotak_titik(10, 0, 20, 3), "B")}),
         {{{0, 0}, {10, 0}, {10, 3}, {20, 3}, {20, 0}, {40, 0}}}, -10},
        // Floating: the same surface; the gap is reported elsewhere.
        {"a floating block", 0, {10}, Dok::array({region(kotak_titik(10, 2, 20, 3), "B")}),
         {{{0, 0}, {10, 0}, {10, 3}, {20, 3}, {20, 0}, {40, 0}}}, -10},
        // Clipped at the model edges; wholly outside adds nothing.
        {"beyond the edges", 0, {10},
         Dok::array({region(kotak_titik(-5, 0, 5, 2), "B"), region(kotak_titik(50, 0, 60, 9), "B")}),
         {{{0, 2}, {5, 2}, {5, 0}, {40, 0}}}, -10},
        // A step lower than 1e-5 at one x is not a face: one point at the higher top.
        {"a tiny step", 0, {10}, Dok::array({region(kotak_titik(20, 0, 40, 0.000005), "B")}),
         {{{0, 0}, {20, 0.000005}, {40, 0.000005}}}, -10},
        {"a raised top", 2.5, {1.5, 1}, Dok::array(), {{{0, 2.5}, {40, 2.5}}, {{0, 1}, {40, 1}}}, 0},
    };
    for (const Kasus& k : kasus) {
        Dok p = proyek_kotak(k.top, k.layers, k.regions, Dok::array({"A"}));
        Dok& hasil = susun_geometri(p);
        EXPECT_EQ(&hasil, &p);
        const Dok& ifs = p["geometry"]["interfaces"];
        ASSERT_EQ(ifs.size(), k.antar.size()) << k.nama;
        for (std::size_t i = 0; i < ifs.size(); ++i) {
            const Polyline garis = polyline(ifs[i]["points"]);
            EXPECT_EQ(garis, k.antar[i]) << k.nama << ": " << teks(garis);
        }
        EXPECT_BITS_EQ(p["geometry"]["bottom"].get<double>(), k.bawah);
        // One soil per base layer, padded with copies of the last.
        EXPECT_EQ(p["assign"].size(), k.layers.size()) << k.nama;
        for (const Dok& a : p["assign"]) EXPECT_EQ(a, "A");
        // A second run changes nothing.
        const Dok sekali = p;
        EXPECT_EQ(susun_geometri(p), sekali) << k.nama;
    }
}

TEST(SusunGeometri, SteepGroundIsWrittenAsANearFace) {
    // Flat ground meeting a slope of 10 at (20, 0): two points at x = 20, 4e-5 apart in a
    // 40 m wide model.
    Dok p = proyek_kotak(0, {10}, Dok::array({region({{20, 0}, {21, 10}, {40, 10}, {40, 0}}, "B")}), Dok::array({"A"}));
    susun_geometri(p);
    const Polyline s = permukaan_dok(p);
    ASSERT_GE(s.size(), 3u) << teks(s);
    EXPECT_EQ(s[0], (Titik{0, 0}));
    EXPECT_EQ(s[1], (Titik{20, 0}));
    EXPECT_BITS_EQ(s[2].x, 20.0);
    EXPECT_BITS_EQ(s[2].y, D("0.00004"));
}

TEST(SusunGeometri, AListAlreadyRebuiltStaysAnyOtherIsWrittenAgain) {
    const Dok p = dibangun(proyek_kotak(0.0, {4.0, 6.0}, Dok::array({region({{10, 0}, {10, 3}, {20, 3}, {20, 0}}, "B")}),
                                        Dok::array({"A", "A"})));
    const Dok harap = p["geometry"]["interfaces"];
    ASSERT_EQ(harap.size(), 2u);
    const std::function<void(Dok&)> ubah[] = {
        [](Dok&) {},
        [](Dok& q) { q["geometry"]["interfaces"][0]["name"] = "ground"; },
        [](Dok& q) { q["geometry"]["interfaces"][0]["points"][0][1] = 0; },  // an integer
        [](Dok& q) { q["geometry"]["interfaces"][0]["points"][0][1] = -0.0; },
        [](Dok& q) { q["geometry"]["interfaces"][1]["points"][1][1] = -4.5; },
        [](Dok& q) { q["geometry"]["interfaces"][0]["points"].erase(2); },
        [](Dok& q) { q["geometry"]["interfaces"].push_back(q["geometry"]["interfaces"][1]); },
        [](Dok& q) { q["geometry"].erase("interfaces"); },
    };
    int i = 0;
    for (const auto& f : ubah) {
        Dok q = p;
        f(q);
        susun_geometri(q);
        EXPECT_TRUE(sama_persis(q["geometry"]["interfaces"], harap)) << i;
        ++i;
    }
}

TEST(SusunGeometri, AssignmentAndForms) {
    // Shorter than the layers: padded with its last entry; longer: cut; empty or
    // missing: the first soil; no soil: null.
    Dok pendek = proyek_kotak(0, {4, 6, 2}, Dok::array(), Dok::array({"B", "C"}));
    EXPECT_EQ(susun_geometri(pendek)["assign"], Dok::array({"B", "C", "C"}));
    Dok p = proyek_kotak(0, {4, 6}, Dok::array(), Dok::array({"B", "C", "A"}));
    EXPECT_EQ(susun_geometri(p)["assign"], Dok::array({"B", "C"}));
    p["assign"] = Dok::array();
    EXPECT_EQ(susun_geometri(p)["assign"], Dok::array({"A", "A"}));
    p.erase("assign");
    EXPECT_EQ(susun_geometri(p)["assign"], Dok::array({"A", "A"}));
    p["materials"] = Dok::array();
    p.erase("assign");
    EXPECT_EQ(susun_geometri(p)["assign"], Dok::array({nullptr, nullptr}));
    // x_min greater than x_max: swapped.
    Dok q = proyek_kotak(0, {10}, Dok::array(), Dok::array({"A"}));
    q["geometry"]["x_min"] = 40;
    q["geometry"]["x_max"] = 0;
    EXPECT_EQ(permukaan_dok(susun_geometri(q)), (Polyline{{0, 0}, {40, 0}}));
    // Free-interface form: nothing is written.
    Dok r = proyek_kotak(0, {}, Dok::array({region(kotak_titik(1, 1, 2, 2), "B")}), Dok::array());
    const Dok asal = r;
    EXPECT_EQ(susun_geometri(r), asal);
    // A soil without id fails even when no entry is needed.
    Dok s = proyek_kotak(0, {10}, Dok::array(), Dok::array({"A"}));
    s["materials"].push_back(Dok{{"name", "no id"}});
    EXPECT_THROW(susun_geometri(s), kavreno::KeyError);
}

// ---------------------------------------------------------------- gaps

TEST(CelahRegion, FloatingInterfacesAreNamed) {
    const std::string akhir =
        " does not rest on the soil below it: there is a gap under it. Draw its lower edge on the ground surface or "
        "on another interface.";
    const Polyline melayang = kotak_titik(10, 2, 20, 3);
    struct Kasus {
        const char* nama;
        Dok regions;
        std::vector<std::string> harap;
    };
    const Kasus kasus[] = {
        {"resting on the base", Dok::array({region(kotak_titik(10, 0, 20, 3), "B")}), {}},
        {"floating", Dok::array({region(melayang, "B")}), {"Geometry: Interface 1" + akhir}},
        {"floating, named", Dok::array({region(melayang, "B", "Lens")}), {"Geometry: Lens" + akhir}},
        {"a short entry before it", Dok::array({Dok{{"points", titik_dok({{0, 0}})}}, region(melayang, "B")}),
         {"Geometry: Interface 2" + akhir}},
        {"an overhang", Dok::array({region({{10, 0}, {15, 0}, {15, 2}, {25, 2}, {25, 4}, {10, 4}}, "B")}),
         {"Geometry: Interface 1" + akhir}},
        {"side by side over one void",
         Dok::array({region(kotak_titik(10, 2, 15, 3), "B"), region(kotak_titik(15, 2, 20, 3), "C")}),
         {"Geometry: Interface 1" + akhir}},
        {"one polygon over two voids",
         Dok::array({region({{10, 0}, {12, 0}, {12, 2}, {18, 2}, {18, 0}, {20, 0}, {20, 2}, {25, 2}, {25, 3}, {5, 3}, {5, 2}, {10, 2}},
                            "B")}),
         {"Geometry: Interface 1" + akhir}},
        // The sliver holds too little area for the rebuild's union but is part of the soil
        // body that the gap check takes.
        {"a sliver beside a floating one",
         Dok::array({region(melayang, "B"), region({{30, 0}, {30.000001, 0}, {30, 0.000001}}, "C")}),
         {"Geometry: Interface 1" + akhir}},
        {"a notch open to the side",
         Dok::array({region({{10, 0}, {20, 0}, {20, 1}, {12, 1}, {12, 2}, {20, 2}, {20, 3}, {10, 3}}, "B")}),
         {"Geometry: An interface" + akhir}},
    };
    for (const Kasus& k : kasus) {
        const Dok p = proyek_kotak(0, {10}, k.regions, Dok::array({"A"}));
        EXPECT_EQ(_celah_region(p), k.harap) << k.nama;
    }
    // Free-interface form, or nothing to test, or a section that cannot be read: none.
    Dok bebas = proyek_kotak(0, {}, Dok::array({region(melayang, "B")}), Dok::array({"A"}));
    EXPECT_TRUE(_celah_region(bebas).empty());
    Dok tanpa = proyek_kotak(0, {10}, Dok::array({region(melayang, "B")}), Dok::array({"A"}));
    tanpa["geometry"].erase("x_min");
    EXPECT_TRUE(_celah_region(tanpa).empty());
    tanpa["geometry"]["x_min"] = "left";
    EXPECT_TRUE(_celah_region(tanpa).empty());
}

// ---------------------------------------------------------------- conversion

namespace {

// The soils at sample points of the stage section, in order.
std::vector<std::string> tanah_pada(const Dok& p, const Polyline& titik) {
    const Penampang s = geometri_tahap(p);
    std::vector<std::string> out;
    for (const Titik& t : titik) out.push_back(tanah_di(s.tanah, t.x, t.y));
    return out;
}

}  // namespace

TEST(KeKotak, SlopeOverAFlatInterface) {
    Dok p = proyek_bebas({{{0, 10}, {15, 10}, {25, 0}, {40, 0}}, {{0, -4}, {40, -4}}}, Dok::array({"A", "B"}));
    p["stages"] = Dok::array({Dok{{"assign", Dok::array({"B"})}}, Dok{{"name", "no assign"}}});
    const Polyline contoh{{5, 5}, {20, 2}, {30, -2}, {30, -6}, {2, -9}};
    const std::vector<std::string> sebelum = tanah_pada(p, contoh);
    Dok& hasil = ke_kotak(p);
    EXPECT_EQ(&hasil, &p);
    EXPECT_EQ(p["geometry"]["base"], (Dok{{"top", 0.0}, {"layers", Dok::array({4.0, 6.0})}}));
    EXPECT_EQ(p["assign"], Dok::array({"A", "B"}));
    ASSERT_EQ(p["regions"].size(), 1u);
    const Dok& r = p["regions"][0];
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
    EXPECT_EQ(p["stages"][0]["assign"], Dok::array({"A", "B"}));
    EXPECT_FALSE(p["stages"][1].contains("assign"));
    // The soil arrangement is kept, and a second conversion changes nothing.
    EXPECT_EQ(tanah_pada(p, contoh), sebelum);
    const Dok sekali = p;
    EXPECT_EQ(ke_kotak(p), sekali);
}

TEST(KeKotak, InclinedInterfaceBecomesAWedge) {
    Dok p = proyek_bebas({{{0, 0}, {40, 0}}, {{0, -2}, {40, -6}}}, Dok::array({"A", "B"}));
    const Polyline contoh{{1, -1}, {39, -5}, {20, -5}, {20, -9}};
    const std::vector<std::string> sebelum = tanah_pada(p, contoh);
    ke_kotak(p);
    EXPECT_EQ(p["geometry"]["base"], (Dok{{"top", 0.0}, {"layers", Dok::array({10.0})}}));
    EXPECT_EQ(p["assign"], Dok::array({"B"}));
    ASSERT_EQ(p["regions"].size(), 1u);
    EXPECT_EQ(p["regions"][0]["material"], "A");
    EXPECT_TRUE(cincin_sama(polyline(p["regions"][0]["points"]), {{0, 0}, {40, 0}, {40, -6}, {0, -2}}));
    EXPECT_EQ(tanah_pada(p, contoh), sebelum);
}

TEST(KeKotak, CrossingInterfacesGiveTheCentreTheLaterPiece) {
    // Interface 2 rises through interface 1 between 15 and 25, so the raw pieces of layers
    // 0 and 2 overlap around the centre (20, 7.5) of the upper base layer.
    Dok p = proyek_bebas({{{0, 10}, {40, 10}}, {{0, 5}, {40, 5}}, {{0, 0}, {15, 0}, {15, 8}, {25, 8}, {25, 0}, {40, 0}}},
                         Dok::array({"A", "B", "C"}));
    ke_kotak(p);
    EXPECT_EQ(p["geometry"]["base"], (Dok{{"top", 10.0}, {"layers", Dok::array({5.0, 15.0})}}));
    EXPECT_EQ(p["assign"], Dok::array({"C", "C"}));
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
        Dok a = Dok::array();
        for (const std::string& s : assign) a.push_back(s);
        Dok p = proyek_bebas(k.antar, a);
        ke_kotak(p);
        Dok harap = Dok::array();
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
        Dok p = proyek_bebas({k.tanah}, Dok::array({"A"}));
        ASSERT_EQ(tanah_pada(p, k.contoh), k.harap) << k.nama;
        ke_kotak(p);
        EXPECT_EQ(p["geometry"]["base"]["top"], 0.0) << k.nama;
        EXPECT_EQ(tanah_pada(p, k.contoh), k.harap) << k.nama;
    }
    Dok p = proyek_bebas({kasus[0].tanah}, Dok::array({"A"}));
    ke_kotak(p);
    EXPECT_EQ(permukaan_dok(p), kasus[0].tanah);
}

TEST(KeKotak, PocketsInHolesStayOnTop) {
    // A lens of C and a lens of B inside a lens of A, in a layer of B: the outer lens keeps
    // only its exterior ring, so what lay in its holes must come after it.
    Dok p = proyek_bebas({{{0, 0}, {40, 0}}}, Dok::array({"B"}));
    p["regions"] = Dok::array({region(kotak_titik(5, -8, 35, -2), "A"), region(kotak_titik(15, -6, 25, -4), "B"),
                               region(kotak_titik(8, -7, 12, -3), "C")});
    const Polyline contoh{{10, -5}, {20, -5}, {30, -5}, {2, -1}, {20, -9}};
    const std::vector<std::string> sebelum = tanah_pada(p, contoh);
    ASSERT_EQ(sebelum, (std::vector<std::string>{"C", "B", "A", "B", "B"}));
    ke_kotak(p);
    EXPECT_EQ(p["assign"], Dok::array({"B"}));
    EXPECT_EQ(tanah_pada(p, contoh), sebelum);
    // The holed lens of A comes before the lens of C that lay in its hole.
    std::vector<std::string> bahan;
    for (const Dok& r : p["regions"]) bahan.push_back(r["material"]);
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
        Dok p = proyek_bebas({{{0, 0}, {40, 0}}}, Dok::array({"A"}), dasar);
        const Dok asal = p;
        EXPECT_EQ(pesan([&] { ke_kotak(p); }), "The ground surface reaches the model bottom; lower the bottom in Geometry.");
        EXPECT_EQ(p, asal);
    }
}

TEST(KeKotak, InvalidOutlinesDoNotStopTheConversion) {
    Dok p = proyek_bebas({{{0, 0}, {40, 0}}}, Dok::array({"A"}));
    p["regions"] = Dok::array({region({{10, -1}, {20, -5}, {20, -1}, {10, -5}}, "B"),  // bow-tie
                               region({{1, -1}, {2, -2}, {3, -3}}, "C"),               // no area
                               region({{1, -1}, {2, -2}, {1, -1}}, "C")});             // cannot close
    ke_kotak(p);
    // The repair decides which lobes of the bow-tie remain; none of the others is written.
    ASSERT_GE(p["regions"].size(), 1u);
    for (const Dok& r : p["regions"]) EXPECT_EQ(r["material"], "B");
    // A point that is not a pair fails as a structural kind before anything is written.
    Dok q = proyek_bebas({{{0, 0}, {40, 0}}}, Dok::array({"A"}));
    q["regions"] = Dok::array({Dok{{"points", Dok::array({Dok::array({1}), Dok::array({2, 2}), Dok::array({3, 1})})}}});
    const Dok asal = q;
    EXPECT_THROW(ke_kotak(q), kavreno::IndexError);
    EXPECT_EQ(q, asal);
}

// ---------------------------------------------------------------- base layer edits

TEST(TambahLapisan, CopiesTheSoilOfTheLastLayer) {
    auto buat = [] {
        Dok p = proyek_kotak(0, {4, 6}, Dok::array(), Dok::array({"A", "B"}));
        p["stage"] = 1;
        p["stages"] = Dok::array({Dok{{"assign", Dok::array({"A"})}}, Dok{{"assign", Dok::array({"C", "C"})}},
                                  Dok{{"assign", Dok::array()}}, Dok{{"name", "none"}}});
        return susun_geometri(p);
    };
    Dok p = buat();
    EXPECT_EQ(tambah_lapisan(p), 2);
    EXPECT_EQ(p["geometry"]["base"]["layers"], Dok::array({4.0, 6.0, 6.0}));
    EXPECT_EQ(p["assign"], Dok::array({"A", "B", "B"}));
    EXPECT_EQ(p["geometry"]["bottom"], -16.0);
    EXPECT_EQ(p["geometry"]["interfaces"].size(), 3u);
    EXPECT_EQ(p["stages"][0]["assign"], Dok::array({"A", "A"}));  // inserted beyond its end
    EXPECT_EQ(p["stages"][1]["assign"], Dok::array({"C", "C"}));  // the active stage's copy
    EXPECT_EQ(p["stages"][2]["assign"], Dok::array());
    EXPECT_FALSE(p["stages"][3].contains("assign"));

    Dok q = buat();
    EXPECT_EQ(tambah_lapisan(q, 2.5), 2);
    EXPECT_EQ(q["geometry"]["base"]["layers"], Dok::array({4.0, 6.0, 2.5}));
    EXPECT_EQ(q["assign"], Dok::array({"A", "B", "B"}));

    for (double t : {0.0, -1.0, std::nan("")}) {
        Dok r = buat();
        const Dok asal = r;
        EXPECT_EQ(pesan([&] { tambah_lapisan(r, t); }), "The thickness must be positive.");
        EXPECT_EQ(r, asal);
    }
    // No layer yet: 5.0, and the assignment's last entry goes to the front.
    Dok s = buat();
    s["geometry"]["base"]["layers"] = Dok::array();
    s["assign"] = Dok::array({"A", "C"});
    EXPECT_EQ(tambah_lapisan(s), 0);
    EXPECT_EQ(s["geometry"]["base"]["layers"], Dok::array({5.0}));
    EXPECT_EQ(s["assign"], Dok::array({"C"}));
}

TEST(HapusLapisanDasar, RemovesTheLayerFromEveryStage) {
    Dok p = proyek_kotak(0, {4, 6, 2}, Dok::array(), Dok::array({"A", "B", "C"}));
    p["stages"] = Dok::array({Dok{{"assign", Dok::array({"C", "C", "C"})}}, Dok{{"assign", Dok::array({"A"})}}});
    susun_geometri(p);
    hapus_lapisan_dasar(p, 1);
    EXPECT_EQ(p["geometry"]["base"]["layers"], Dok::array({4.0, 2.0}));
    EXPECT_EQ(p["assign"], Dok::array({"A", "C"}));
    EXPECT_EQ(p["geometry"]["bottom"], -6.0);
    EXPECT_EQ(p["stages"][0]["assign"], Dok::array({"C", "C", "C"}));  // the active stage's copy
    EXPECT_EQ(p["stages"][1]["assign"], Dok::array({"A"}));            // no entry 1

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
        Dok q = dibangun(proyek_kotak(0, k.layers, Dok::array(), Dok::array({"A"})));
        const Dok asal = q;
        EXPECT_EQ(pesan([&] { hapus_lapisan_dasar(q, k.k); }), k.harap);
        EXPECT_EQ(q, asal);
    }
    Dok bebas = proyek_bebas({{{0, 0}, {40, 0}}}, Dok::array({"A"}));
    EXPECT_THROW(hapus_lapisan_dasar(bebas, 0), kavreno::KeyError);
}

// ---------------------------------------------------------------- rebuild of a display draft

TEST(KanonTersusun, ADraftInFeetIsRebuiltInMetres) {
    // The ground of (0,10) (20,10) (26,6) (29,4) (35,0) (60,0): one soil polygon over a box.
    Dok p = new_project();
    Dok& g = p["geometry"];
    g["x_min"] = 0.0;
    g["x_max"] = 60.0;
    g["base"]["top"] = 0.0;
    g["base"]["layers"] = Dok::array({10.0});
    const Dok tanah = Dok::array({Dok::array({0.0, 10.0}), Dok::array({20.0, 10.0}), Dok::array({26.0, 6.0}),
                                  Dok::array({29.0, 4.0}), Dok::array({35.0, 0.0}), Dok::array({60.0, 0.0})});
    p["regions"] = Dok::array({Dok{{"name", "Interface 1"},
                                   {"material", p["materials"][0]["id"]},
                                   {"points", Dok::array({Dok::array({0.0, 0.0}), tanah[0], tanah[1], tanah[2],
                                                          tanah[3], tanah[4]})}}});
    susun_geometri(p);
    ASSERT_EQ(p["geometry"]["interfaces"][0]["points"], tanah);
    p["options"]["units"] = "US";

    // Untouched, the draft in feet gives the stored project back exactly, and its derived
    // lines are the stored ones in feet.
    Dok draft = convert(p, "US");
    EXPECT_EQ(kanon_tersusun(draft, "US", p), p);
    EXPECT_EQ(draft["geometry"]["interfaces"], convert(p, "US")["geometry"]["interfaces"]);
    // The rebuild of the same draft in feet sees vertical faces that are not there.
    Dok dalam_kaki = convert(p, "US");
    susun_geometri(dalam_kaki);
    EXPECT_GT(dalam_kaki["geometry"]["interfaces"][0]["points"].size(), tanah.size());

    // A polygon vertex raised by one metre, typed in feet, moves the ground with it.
    Dok naik = convert(p, "US");
    naik["regions"][0]["points"][2][1] = naik["regions"][0]["points"][2][1].get<double>() + factor("US", "length");
    const Dok k = kanon_tersusun(naik, "US", p);
    Dok harap = tanah;
    harap[1] = Dok::array({20.0, 11.0});
    EXPECT_EQ(k["geometry"]["interfaces"][0]["points"], harap);
    EXPECT_EQ(naik["geometry"]["interfaces"], convert(k, "US")["geometry"]["interfaces"]);
}
