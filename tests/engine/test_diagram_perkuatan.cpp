#include "bits.hpp"
#include "engine/diagram_perkuatan.hpp"
#include "dasar/errors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kavreno::engine;
using Json = nlohmann::ordered_json;

namespace {

// A slip surface rising along y = x - 3 from (0, -3) to (8, 5), under level ground at 5.
const std::vector<Titik> MIRING{{0, -3}, {8, 5}};

Json baris(const char* type, int no, bool acting, double per_element) {
    return Json{{"type", type}, {"no", no}, {"force", per_element}, {"per_element", per_element}, {"acting", acting}};
}

std::vector<EntriDiagram> satu(const Json& e, const Json& g, const std::vector<Titik>& alas = MIRING) {
    Model m(Polyline{{-20, 5}, {20, 5}});
    m.perkuatan = {e};
    return diagram(m, alas, {g});
}

const Json ANGKUR{{"jenis", "angkur"}, {"x", 1},     {"y", 1},     {"sudut", 0},
                  {"gaya", 120},       {"bebas", 2}, {"akar", 6}, {"jarak", 1}};
const Json NAIL{{"jenis", "nail"}, {"x1", 0}, {"y1", 1}, {"x2", 10}, {"y2", 1}, {"cabut", 10}, {"kuat_tarik", 100},
                {"jarak", 1}};
const Json GEO{{"jenis", "geotekstil"}, {"x1", 2}, {"y1", 1}, {"x2", 7}, {"y2", 1}, {"kuat_tarik", 100},
               {"cabut", 20}, {"jarak", 1}, {"tetap", true}};

}  // namespace

TEST(DiagramAngkur, PrestressAlongFreeAndBondLength) {
    const auto d = satu(ANGKUR, baris("Anchor", 1, true, 120));
    ASSERT_EQ(d.size(), 1u);
    const EntriDiagram& a = d[0];
    EXPECT_EQ(a.type, "Anchor");
    EXPECT_EQ(a.no, 1);
    EXPECT_EQ(a.kind, "axial");
    // 0, 1/3, ..., 2 along the free length, then 2.5 to 8 in steps of 0.5 along the bond.
    std::vector<double> s{0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2};
    for (int k = 5; k <= 16; ++k) s.push_back(k * 0.5);
    ASSERT_EQ(a.pts.size(), 19u);
    ASSERT_EQ(a.N.size(), 19u);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_BITS_EQ(a.pts[i].x, 1 + s[i]);
        EXPECT_BITS_EQ(a.pts[i].y, 1.0);
        if (s[i] <= 2) {
            EXPECT_BITS_EQ(a.N[i], 120.0);
        }
    }
    EXPECT_BITS_EQ(a.N[12], 60.0);  // s = 5: half the prestress
    EXPECT_BITS_EQ(a.N[18], 0.0);   // at the tip
    EXPECT_EQ(a.cross, (Titik{4, 1}));
    EXPECT_BITS_EQ(a.Nc, 120.0);

    // Not acting: the same distribution, no crossing, no force.
    const auto n = satu(ANGKUR, baris("Anchor", 1, false, 120));
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].N, a.N);
    EXPECT_EQ(n[0].pts, a.pts);
    EXPECT_FALSE(n[0].cross);
    EXPECT_EQ(n[0].Nc, 0.0);
}

TEST(DiagramAngkur, StationCounts) {
    struct Kasus {
        double bebas, akar;
        std::size_t n;
    };
    for (const Kasus& k : {Kasus{2, 0, 7}, Kasus{0, 6, 13}, Kasus{0.05, 6, 20}, Kasus{0, 0, 0}}) {
        Json e = ANGKUR;
        e["bebas"] = k.bebas;
        e["akar"] = k.akar;
        const auto d = satu(e, baris("Anchor", 1, true, 120));
        if (k.n == 0) {
            EXPECT_TRUE(d.empty());  // no length: no entry
            continue;
        }
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].pts.size(), k.n) << k.bebas << " " << k.akar;
        if (k.akar == 0) {
            EXPECT_TRUE(std::all_of(d[0].N.begin(), d[0].N.end(), [](double v) { return v == 120.0; }));
        } else {
            EXPECT_EQ(d[0].N.front(), 120.0);
            EXPECT_EQ(d[0].N.back(), 0.0);
        }
    }
}

TEST(DiagramNail, CapacityOfTheEndParts) {
    // Head (0, 1), crossing (4, 1), far end (10, 1), constant bond 10 kN/m, Nc = 40.
    for (const double kepala : {0.0, 30.0}) {
        Json e = NAIL;
        e["kepala"] = kepala;
        const auto d = satu(e, baris("Nail", 1, true, 40));
        ASSERT_EQ(d.size(), 1u);
        const EntriDiagram& n = d[0];
        ASSERT_EQ(n.pts.size(), 26u);  // 25 equal stations and the crossing
        EXPECT_EQ(n.cross, (Titik{4, 1}));
        EXPECT_EQ(n.pts[10], (Titik{4, 1}));
        EXPECT_EQ(n.N[0], kepala);  // the head strength alone at the head
        EXPECT_EQ(n.N[10], 40.0);   // min(Nc, head + 10 * 4)
        for (std::size_t i = 11; i < n.pts.size(); ++i)  // behind: the part to the far end
            EXPECT_NEAR(n.N[i], std::min(40.0, 10 * (10 - n.pts[i].x)), 1e-12) << i;
        EXPECT_EQ(n.N.back(), 0.0);
    }
    // A crossing on an equal-interval station appears once.
    Json pendek = NAIL;
    pendek["x2"] = 8;
    EXPECT_EQ(satu(pendek, baris("Nail", 1, true, 40)).at(0).pts.size(), 25u);
}

TEST(DiagramGeotekstil, TiedFrontAndOrientation) {
    const auto d = satu(GEO, baris("Geotextile", 2, true, 60));
    ASSERT_EQ(d.size(), 1u);
    const EntriDiagram& g = d[0];
    EXPECT_EQ(g.no, 2);
    EXPECT_EQ(g.cross, (Titik{4, 1}));
    for (std::size_t i = 0; i < g.pts.size(); ++i)
        if (g.pts[i].x <= 4) {
            EXPECT_EQ(g.N[i], 60.0) << i;  // a tied front carries Nc
        }
    EXPECT_EQ(g.N.back(), 0.0);
    // Entered from the embedded end: reversed, so the stations start at the inner end.
    Json balik = GEO;
    balik["x1"] = 7;
    balik["x2"] = 2;
    const auto r = satu(balik, baris("Geotextile", 2, true, 60));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].pts.front(), (Titik{2, 1}));
    EXPECT_EQ(r[0], g);
}

TEST(DiagramTiang, OneStationAtTheSlipSurface) {
    const Json tiang{{"jenis", "tiang"}, {"x", 4}, {"panjang", 10}, {"geser", 100}, {"jarak", 2}};
    const auto d = satu(tiang, baris("Pile", 1, true, 100));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, "shear");
    EXPECT_EQ(d[0].pts, (std::vector<Titik>{{4, 1}}));
    EXPECT_EQ(d[0].N, (std::vector<double>{100.0}));
    EXPECT_EQ(d[0].cross, (Titik{4, 1}));
    EXPECT_TRUE(satu(tiang, baris("Pile", 1, false, 100)).empty());
    // A row that says acting for a pile beyond the slip surface: nothing to place.
    Json jauh = tiang;
    jauh["x"] = 9;
    EXPECT_TRUE(satu(jauh, baris("Pile", 1, true, 100)).empty());
}

TEST(Diagram, SkipsAndOtherKinds) {
    // Not acting, zero length, no crossing: no entry.
    EXPECT_TRUE(satu(NAIL, baris("Nail", 1, false, 40)).empty());
    EXPECT_TRUE(satu(GEO, baris("Geotextile", 1, false, 40)).empty());
    Json nol = NAIL;
    nol["x2"] = 0;
    EXPECT_TRUE(satu(nol, baris("Nail", 1, true, 40)).empty());
    Json lepas = NAIL;
    lepas["x2"] = 3;
    EXPECT_TRUE(satu(lepas, baris("Nail", 1, true, 40)).empty());
    // An unknown kind keeps the empty entry.
    const auto d = satu({{"jenis", "beton"}}, baris("Other", 3, true, 5));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, "axial");
    EXPECT_TRUE(d[0].pts.empty() && d[0].N.empty() && !d[0].cross);
    EXPECT_EQ(d[0].Nc, 5.0);
}

TEST(Diagram, PairsInOrderOnSortedSlipSurface) {
    Model m(Polyline{{-20, 5}, {20, 5}});
    m.perkuatan = {ANGKUR, NAIL};
    const std::vector<Json> gaya{baris("Anchor", 1, true, 120), baris("Nail", 1, true, 40)};
    const auto d = diagram(m, MIRING, gaya);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].type, "Nail");
    EXPECT_EQ(diagram(m, MIRING, {gaya[0]}).size(), 1u);  // fewer rows than elements
    m.perkuatan.pop_back();
    EXPECT_EQ(diagram(m, MIRING, gaya).size(), 1u);  // more rows than elements
    // Any order of the slip-surface points.
    m.perkuatan = {ANGKUR, NAIL};
    const std::vector<Titik> alas{{0, -3}, {2, -2}, {4, -1}, {8, 5}};
    const std::vector<Titik> acak{{4, -1}, {0, -3}, {8, 5}, {2, -2}};
    const auto urut = diagram(m, alas, gaya);
    EXPECT_EQ(diagram(m, acak, gaya), urut);
    EXPECT_NE(urut, d);
}

TEST(PotongGaris, NearestCrossing) {
    // Two crossings: the nearer one, even on the later segment.
    EXPECT_EQ(_potong_garis({0, 0}, {10, 0}, {{6, -1}, {3, 1}, {2, -1}}), (Titik{2.5, 0}));
    // A crossing at a segment's end counts; through a shared point the earlier segment's.
    EXPECT_EQ(_potong_garis({0, 0}, {0, 5}, {{-1, 5}, {1, 5}}), (Titik{0, 5}));
    EXPECT_EQ(_potong_garis({0, 0}, {0, 10}, {{-1, 4}, {0, 5}, {1, 6}}), (Titik{0, 5}));
    EXPECT_FALSE(_potong_garis({0, 0}, {0, 4}, {{-1, 5}, {1, 5}}));
    EXPECT_EQ(_titik({1, 1}, {4, 5}, 2.5, 5), (Titik{2.5, 3}));
}

TEST(Diagram, DictionaryFormAndRowErrors) {
    const auto d = satu(NAIL, baris("Nail", 1, true, 40));
    const Json j = d.at(0).ke_json();
    std::vector<std::string> kunci;
    for (auto it = j.begin(); it != j.end(); ++it) kunci.push_back(it.key());
    EXPECT_EQ(kunci, (std::vector<std::string>{"type", "no", "kind", "pts", "N", "cross", "Nc"}));
    EXPECT_EQ(j["pts"][10], Json::array({4.0, 1.0}));
    EXPECT_EQ(j["cross"], Json::array({4.0, 1.0}));
    EXPECT_TRUE(satu(ANGKUR, baris("Anchor", 1, false, 1)).at(0).ke_json()["cross"].is_null());

    Json g = baris("Nail", 1, true, 40);
    g.erase("acting");
    EXPECT_THROW(satu(NAIL, g), kavreno::KeyError);
    g = Json{{"type", "Nail"}, {"no", 1}, {"acting", false}};  // no force needed when not acting
    EXPECT_NO_THROW(satu(NAIL, g));
    g = baris("Nail", 1, true, 40);
    g["per_element"] = "40";
    EXPECT_THROW(satu(NAIL, g), kavreno::TypeError);
    Json e = ANGKUR;
    e.erase("sudut");
    EXPECT_THROW(satu(e, baris("Anchor", 1, true, 1)), kavreno::KeyError);
}
