#include "project/penampang_uji.hpp"
#include "project/core/json_access.hpp"
#include "project/core/kotak.hpp"
#include "project/core/potong.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using kavreno::test::pesan;
using namespace kavreno::project;
using namespace kavreno::test;

namespace {

Polyline kotak_titik(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Polyline titik_region(const Json& p, std::size_t i) { return polyline(p["regions"][i]["points"]); }

const char* const TIDAK = "The line does not cut across a soil polygon; draw it from one edge to the other.";

}  // namespace

TEST(PotongPoligon, APolygonInterfaceKeepsItsLargestPiece) {
    Json p = dibangun(proyek_kotak(0, {10}, Json::array({region(kotak_titik(10, -8, 20, -2), "B", "Lens")}),
                                        Json::array({"A"})));
    // The line ends exactly on the edges; the overrun (0.04 m here) still crosses them.
    EXPECT_EQ(potong_poligon(p, {{10, -7}, {20, -2}}), 1);
    ASSERT_EQ(p["regions"].size(), 2u);
    EXPECT_EQ(p["regions"][0]["name"], "Lens");
    EXPECT_TRUE(cincin_sama(titik_region(p, 0), {{10, -8}, {20, -8}, {20, -2}, {10, -7}}));
    const Json& baru = p["regions"][1];
    std::vector<std::string> kunci_baru;
    for (const auto& [k, v] : baru.items()) kunci_baru.push_back(k);
    EXPECT_EQ(kunci_baru, (std::vector<std::string>{"name", "material", "points"}));
    EXPECT_EQ(baru["name"], "Interface 2");
    EXPECT_EQ(baru["material"], "B");
    // Crossing points rounded to 6 places.
    EXPECT_TRUE(cincin_sama(titik_region(p, 1), {{10, -7}, {20, -2}, {10, -2}}));
    // Ends stopping 0.02 m short of the edges still cross them.
    Json q = dibangun(proyek_kotak(0, {10}, Json::array({region(kotak_titik(10, -8, 20, -2), "B")}), Json::array({"A"})));
    EXPECT_EQ(potong_poligon(q, {{10.02, -4}, {19.98, -4}}), 1);
    EXPECT_TRUE(cincin_sama(titik_region(q, 0), {{10, -8}, {20, -8}, {20, -4}, {10, -4}}));
    EXPECT_TRUE(cincin_sama(titik_region(q, 1), {{10, -4}, {20, -4}, {20, -2}, {10, -2}}));
}

TEST(PotongPoligon, BackAndForthAndTheLatestInterface) {
    // Three entries already: the two new pieces are named 4 and 5.
    Json p = dibangun(proyek_kotak(0, {10},
                                        Json::array({region(kotak_titik(30, -3, 35, -1), "C"),
                                                    region(kotak_titik(10, -8, 20, -2), "B"),
                                                    region(kotak_titik(12, -9, 22, -1), "C")}),
                                        Json::array({"A"})));
    // A zigzag across the last entry, which overlaps the second: only the last is split.
    EXPECT_EQ(potong_poligon(p, {{13, -9}, {15, -1}, {17, -9}}), 2);
    ASSERT_EQ(p["regions"].size(), 5u);
    EXPECT_EQ(titik_region(p, 1), (kotak_titik(10, -8, 20, -2)));
    EXPECT_EQ(p["regions"][3]["name"], "Interface 4");
    EXPECT_EQ(p["regions"][4]["name"], "Interface 5");
    EXPECT_EQ(p["regions"][3]["material"], "C");
    EXPECT_EQ(p["regions"][4]["material"], "C");
    // Largest first: what stays is the piece right of the zigzag.
    EXPECT_TRUE(cincin_sama(titik_region(p, 2), {{17, -9}, {22, -9}, {22, -1}, {15, -1}}));
}

TEST(PotongPoligon, ALayerGivesUpItsSmallerPieces) {
    // Base layers of 4 and 6 with a lens in the upper one: a line across the deepest
    // layer splits that layer.
    Json p = dibangun(
        proyek_kotak(0, {4, 6}, Json::array({region(kotak_titik(20, -3, 30, -1), "C")}), Json::array({"A", "B"})));
    EXPECT_EQ(potong_poligon(p, {{-1, -8}, {41, -8}}), 1);
    ASSERT_EQ(p["regions"].size(), 2u);
    EXPECT_EQ(titik_region(p, 0), (kotak_titik(20, -3, 30, -1)));
    EXPECT_EQ(p["regions"][1]["name"], "Interface 2");
    EXPECT_EQ(p["regions"][1]["material"], "B");
    EXPECT_TRUE(cincin_sama(titik_region(p, 1), {{0, -10}, {40, -10}, {40, -8}, {0, -8}}));
    // A line across the upper layer that misses the lens cuts the layer without the lens.
    EXPECT_EQ(potong_poligon(p, {{10, 1}, {10, -4}}), 1);
    EXPECT_EQ(p["regions"][2]["material"], "A");
    EXPECT_TRUE(cincin_sama(titik_region(p, 2), {{0, 0}, {10, 0}, {10, -4}, {0, -4}}));
}

TEST(PotongPoligon, FreeInterfaceLayersToo) {
    Json p = proyek_bebas({{{0, 0}, {40, 0}}}, Json::array({"A"}));
    p.erase("regions");
    const Json ifs = p["geometry"]["interfaces"];
    EXPECT_EQ(potong_poligon(p, {{5, 1}, {5, -11}}), 1);
    EXPECT_EQ(p["geometry"]["interfaces"], ifs);
    ASSERT_EQ(p["regions"].size(), 1u);
    EXPECT_EQ(p["regions"][0]["material"], "A");
    EXPECT_TRUE(cincin_sama(titik_region(p, 0), {{0, 0}, {5, 0}, {5, -10}, {0, -10}}));
}

TEST(PotongPoligon, Refusals) {
    Json p = dibangun(proyek_kotak(0, {10}, Json::array({region(kotak_titik(10, -8, 20, -2), "B")}), Json::array({"A"})));
    const Json asal = p;
    EXPECT_EQ(pesan([&] { potong_poligon(p, {{1, 1}}); }), "Cut needs at least two points.");
    EXPECT_EQ(pesan([&] { potong_poligon(p, {}); }), "Cut needs at least two points.");
    // Entering the polygon and ending inside it; lying above the ground.
    EXPECT_EQ(pesan([&] { potong_poligon(p, {{15, 1}, {15, -5}}); }), TIDAK);
    EXPECT_EQ(pesan([&] { potong_poligon(p, {{5, 1}, {35, 2}}); }), TIDAK);
    EXPECT_EQ(p, asal);
    // Grazing a corner: the 5e-9 m² piece is too small to count.
    EXPECT_EQ(pesan([&] { potong_poligon(p, {{19.9, -8.0999}, {20.1, -7.8999}}); }), TIDAK);
    // The part of a polygon interface inside the soil is no layer: a line that splits only
    // that part (entering the interface from the left and ending inside it above the
    // ground) splits nothing.
    Json r = proyek_bebas({{{0, 0}, {40, 0}}}, Json::array({"A"}));
    r["regions"].push_back(region(kotak_titik(10, -2, 20, 3), "B"));
    EXPECT_EQ(pesan([&] { potong_poligon(r, {{9, -1}, {15, 1}}); }), TIDAK);
    // Without a regions list one is created, also when nothing splits.
    Json q = p;
    q.erase("regions");
    EXPECT_EQ(pesan([&] { potong_poligon(q, {{5, 1}, {35, 2}}); }), TIDAK);
    EXPECT_EQ(q["regions"], Json::array());
}
