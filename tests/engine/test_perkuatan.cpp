#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/numerik.hpp"
#include "engine/perkuatan.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

using namespace kavreno::engine;
using kavreno::test::D;
using Json = nlohmann::ordered_json;

namespace {

constexpr double PI = 3.141592653589793;

Ring kotak(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Level ground at 10 over one soil from -50 to 50.
Model lereng(double gamma = 18.0, double gamma_sat = 20.0, double phi = 30.0) {
    Model m(Polyline{{-50, 10}, {50, 10}});
    m.tanah.emplace("A", Tanah("A", gamma, gamma_sat, 5, phi));
    m.region = {Region(kotak(-50, -50, 50, 10), "A")};
    return m;
}

// A slip surface rising along y = x - 3 from (0, -3) to (8, 5), under level ground at 5.
const std::vector<Titik> MIRING{{0, -3}, {8, 5}};
const FungsiPermukaan DATAR5 = [](double) { return 5.0; };

std::vector<GayaPerkuatan> gaya1(const Json& e, const std::vector<Titik>& alas = MIRING, const Model* m = nullptr,
                                 bool sebar = false, std::optional<Titik> pusat = std::nullopt) {
    return gaya_perkuatan(std::vector<ElemenPerkuatan>{e}, alas, DATAR5, m, sebar, pusat);
}

void entri_sama(const GayaPerkuatan& g, const char* jenis, double x, double y, double Fx, double Fy, bool pasif) {
    EXPECT_EQ(g.jenis, jenis);
    EXPECT_BITS_EQ(g.x, x);
    EXPECT_BITS_EQ(g.y, y);
    EXPECT_BITS_EQ(g.Fx, Fx);
    EXPECT_BITS_EQ(g.Fy_atas, Fy);
    EXPECT_EQ(g.pasif, pasif);
    EXPECT_FALSE(g.i.has_value());
}

Nail nail(const Json& e) { return std::get<Nail>(baca_elemen(e, 1)); }

}  // namespace

// --- geometry ----------------------------------------------------------------------------

TEST(PotongSegmen, Table) {
    const std::vector<Titik> V{{0, 0}, {5, -5}, {10, 0}};
    const auto h = _potong_segmen({9.5, -1}, {0.5, -1}, V);  // twice: the one nearer p1
    ASSERT_TRUE(h);
    EXPECT_BITS_EQ(h->t, 1.0 / 18.0);
    EXPECT_BITS_EQ(h->x, 9.0);
    EXPECT_BITS_EQ(h->y, -1.0);
    const auto k = _potong_irisan_pertama({9.5, -1}, {0.5, -1}, V);  // the lower slice
    ASSERT_TRUE(k);
    EXPECT_EQ(k->k, 0u);
    EXPECT_BITS_EQ(k->t, 17.0 / 18.0);
    EXPECT_BITS_EQ(k->x, 1.0);

    const std::vector<Titik> datar{{0, 0}, {10, 0}};
    const auto v = _potong_segmen({2, 2}, {2, -2}, datar);
    ASSERT_TRUE(v);
    EXPECT_EQ((std::array{v->t, v->x, v->y}), (std::array{0.5, 2.0, 0.0}));

    // Ends on the surface (t = 1), starts on it (t = 0), crosses at a base point (u = 0, 1).
    EXPECT_EQ(_potong_segmen({3, 2}, {3, 0}, datar)->t, 1.0);
    EXPECT_EQ(_potong_segmen({3, 0}, {3, -2}, datar)->t, 0.0);
    EXPECT_TRUE(_potong_segmen({0, 1}, {0, -1}, datar));
    EXPECT_TRUE(_potong_segmen({10, 1}, {10, -1}, datar));
    EXPECT_FALSE(_potong_segmen({std::nextafter(10.0, 11.0), 1}, {std::nextafter(10.0, 11.0), -1}, datar));
    // Through a shared base point: the earlier chord; the first slice is the left one.
    const std::vector<Titik> tekuk{{0, 0}, {4, 0}, {8, 4}};
    EXPECT_EQ(_potong_irisan_pertama({4, 2}, {4, -2}, tekuk)->k, 0u);
    // Along a chord, parallel within 1e-14, a point segment, fewer than two base points.
    EXPECT_FALSE(_potong_segmen({2, 0}, {6, 0}, datar));
    EXPECT_FALSE(_potong_segmen({0, 1e-16}, {10, 0}, datar));
    EXPECT_FALSE(_potong_segmen({3, 0}, {3, 0}, datar));
    EXPECT_FALSE(_potong_segmen({3, 1}, {3, -1}, {{0, 0}}));
    EXPECT_FALSE(_potong_irisan_pertama({3, 1}, {3, -1}, {}));
}

TEST(YAlas, Table) {
    const std::vector<Titik> alas{{0, 0}, {2, 2}, {4, 2}};
    const std::pair<double, std::optional<double>> kasus[] = {
        {-1, std::nullopt}, {0, 0.0}, {1, 1.0}, {2, 2.0}, {3, 2.0}, {4, 2.0}, {5, std::nullopt}};
    for (const auto& [x, y] : kasus) EXPECT_EQ(_y_alas(alas, x), y) << x;
    // A vertical chord answers with its first point, unless the chord before it ends there.
    EXPECT_EQ(_y_alas({{1, 0}, {1, 5}, {3, 5}}, 1.0), 0.0);
    EXPECT_EQ(_y_alas({{0, 0}, {1, 1}, {1, 5}}, 1.0), 1.0);
    EXPECT_BITS_EQ(*_y_alas({{0, 0}, {3, 10}}, 1.0), D("3.3333333333333335"));  // product first
}

TEST(DalamMassa, Table) {
    const std::vector<Titik> alas{{0, 0}, {10, 0}};
    int panggil = 0;
    const FungsiPermukaan tanah = [&](double) {
        ++panggil;
        return 5.0;
    };
    EXPECT_FALSE(_dalam_massa(alas, tanah, 5, 0));
    EXPECT_EQ(panggil, 0);  // below or on the slip surface: the ground is not asked
    EXPECT_TRUE(_dalam_massa(alas, tanah, 5, 5));
    EXPECT_TRUE(_dalam_massa(alas, tanah, 5, 5 + 1e-10));
    EXPECT_FALSE(_dalam_massa(alas, tanah, 5, 5.1));
    EXPECT_FALSE(_dalam_massa(alas, tanah, 11, 1));
}

TEST(NailSisi, Table) {
    const std::vector<Titik> alas{{0, 0}, {10, 0}};
    EXPECT_TRUE(_nail_sisi_ok(alas, 0, {3, 1}, {5, 0}));
    EXPECT_FALSE(_nail_sisi_ok(alas, 0, {7, 1}, {5, 0}));
    EXPECT_FALSE(_nail_sisi_ok(alas, 0, {5, 1}, {5, 0}));  // on the reference line
    EXPECT_TRUE(_nail_sisi_ok(alas, 0, {3, 1}, {5, 0}, Titik{5, 10}));
    EXPECT_FALSE(_nail_sisi_ok(alas, 0, {7, 1}, {5, 0}, Titik{5, 10}));
    EXPECT_TRUE(_nail_sisi_ok(alas, 0, {7, 1}, {5, 0}, Titik{5, 0}));  // centre at the crossing
    EXPECT_TRUE(_nail_sisi_ok({{5, 0}, {5, 0}}, 0, {7, 1}, {5, 0}));   // chord of zero length
    EXPECT_THROW(_nail_sisi_ok(alas, 1, {3, 1}, {5, 0}), kavreno::IndexError);
}

TEST(BagianNail, Table) {
    const std::vector<Titik> alas{{-1, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}};
    for (const auto& [kepala, potong] : {std::pair<Titik, Titik>{{0, 0}, {4, 2}}, {{4, 2}, {0, 0}}}) {
        const auto b = _bagian_nail(kepala, potong, alas);
        ASSERT_EQ(b.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_BITS_EQ(b[i].x, 0.5 + i);
            EXPECT_BITS_EQ(b[i].y, 0.25 + 0.5 * i);
            EXPECT_BITS_EQ(b[i].w, 0.25);
        }
    }
    // One piece at the crossing: head at the crossing, a vertical element.
    for (const Titik kepala : {Titik{4, 2}, Titik{4, 7}}) {
        const auto b = _bagian_nail(kepala, {4, 2}, alas);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ((std::array{b[0].x, b[0].y, b[0].w}), (std::array{4.0, 2.0, 1.0}));
    }
    // Within one slice, base points at the ends are no cuts.
    const auto b = _bagian_nail({1, 0}, {2, 1}, alas);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ((std::array{b[0].x, b[0].y, b[0].w}), (std::array{1.5, 0.5, 1.0}));
}

// --- pile table --------------------------------------------------------------------------

TEST(GeserTabel, Table) {
    const TabelGeser satu{{2.0, 50.0}}, nol{{0.0, 10.0}, {2.0, 30.0}}, negatif{{-1.0, 8.0}, {1.0, 12.0}},
        tiga{{1.0, 10.0}, {2.0, 20.0}, {3.0, 40.0}}, tangga{{1.0, 10.0}, {2.0, 20.0}, {2.0, 30.0}, {3.0, 40.0}};
    struct Kasus {
        const TabelGeser* tabel;
        double d;
        double T;
    };
    const TabelGeser kosong;
    const Kasus kasus[] = {
        {&kosong, 3.0, 0.0},   {&satu, 1.0, 25.0},    {&satu, 0.0, 0.0},    {&satu, -1.0, 0.0},
        {&satu, 2.0, 50.0},    {&satu, 5.0, 50.0},    {&nol, 0.0, 10.0},    {&nol, -4.0, 10.0},
        {&nol, 1.0, 20.0},     {&negatif, -3.0, 8.0}, {&negatif, 0.0, 10.0}, {&tiga, 2.5, 30.0},
        {&tiga, 2.0, 20.0},    {&tiga, 4.0, 40.0},    {&tangga, 2.0, 20.0}, {&tangga, 2.5, 35.0},
    };
    for (const Kasus& k : kasus) EXPECT_BITS_EQ(geser_tabel(*k.tabel, k.d), k.T) << k.d;
}

// --- soil, stress and capacities -----------------------------------------------------------

TEST(TanahLokal, ContainingRegionBeforeTolerance) {
    Model m(Polyline{{-10, 0}, {10, 0}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 1, 30));
    m.tanah.emplace("B", Tanah("B", 18, 20, 2, 30));
    m.region = {Region(kotak(-10, -5, 0, 0), "A"), Region(kotak(0, -5, 10, 0), "B")};
    EXPECT_EQ(m.tanah_di(0.005, -1)->nama, "A");  // A's edge lies within 0.01 m
    EXPECT_EQ(_tanah_lokal(m, 0.005, -1)->nama, "B");
    EXPECT_EQ(_tanah_lokal(m, -10.005, -1)->nama, "A");  // in no region: the tolerance
    EXPECT_EQ(_tanah_lokal(m, -11, -1), nullptr);
    m.region.push_back(Region(kotak(20, -5, 30, 0), "X"));
    EXPECT_THROW(_tanah_lokal(m, 25, -1), kavreno::KeyError);
}

TEST(SigmaEfektif, Profiles) {
    Model m = lereng();
    EXPECT_BITS_EQ(_sigma_efektif_geo(m, 0, 4), 108.0);   // 18 * 6
    EXPECT_EQ(_sigma_efektif_geo(m, 0, 10), 0.0);         // on the ground
    m.air = MukaAir(Polyline{{-50, 7}, {50, 7}});
    EXPECT_BITS_EQ(_sigma_efektif_geo(m, 0, 4), 84.0);    // (20 - 10) * 3 below, then 18 * 3
    EXPECT_BITS_EQ(_sigma_efektif_geo(m, 0, 8), 36.0);    // no water over the point
    m.air = MukaAir(Polyline{{-50, 12}, {50, 12}});
    EXPECT_BITS_EQ(_sigma_efektif_geo(m, 0, 4), 60.0);    // water above the ground
    m.air = MukaAir(Polyline{{-50, 7}, {50, 7}});
    m.tanah.at("A").total = true;
    EXPECT_BITS_EQ(_sigma_efektif_geo(m, 0, 4), 114.0);   // 20 * 3, no buoyancy
    m.tanah.at("A") = Tanah("A", 21, 20, 5, 30);  // the larger of the two weights, less water
    EXPECT_BITS_EQ(_sigma_efektif_geo(m, 0, 4), 96.0);  // (21 - 10) * 3 + 21 * 3
    m.tanah.at("A") = Tanah("A", 10.0005, 10.0002, 5, 30);
    EXPECT_BITS_EQ(_sigma_efektif_geo(m, 0, 4), (0.0 + 0.001 * 3.0) + 10.0005 * 3.0);

    // Two soils stacked at y = 5, with ring vertices on the vertical x = 0 and one ring
    // closed by repeating its first vertex.
    Model s(Polyline{{-50, 10}, {50, 10}});
    s.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    s.tanah.emplace("B", Tanah("B", 19, 20, 5, 30));
    s.region = {Region({{-50, -50}, {50, -50}, {50, 5}, {0, 5}, {-50, 5}}, "B"),
                Region({{-50, 5}, {0, 5}, {50, 5}, {50, 10}, {-50, 10}, {-50, 5}}, "A")};
    EXPECT_BITS_EQ(_sigma_efektif_geo(s, 0, 2), 147.0);  // 19 * 3 + 18 * 5

    // A gap between regions weighs nothing.
    s.region = {Region(kotak(-50, 6, 50, 10), "A"), Region(kotak(-50, -50, 50, 3), "B")};
    EXPECT_BITS_EQ(_sigma_efektif_geo(s, 0, 1), 110.0);  // 19 * 2 + 18 * 4

    // A hole takes the soil of another region that contains the point, else nothing.
    s.tanah.emplace("C", Tanah("C", 16, 20, 5, 30));
    s.region = {Region(kotak(-50, -50, 50, 10), "A", {kotak(-1, 4, 1, 6)}), Region(kotak(-5, 4, 5, 6), "C")};
    EXPECT_BITS_EQ(_sigma_efektif_geo(s, 0, 0), 176.0);  // 18 * 4 + 16 * 2 + 18 * 4
    s.region.pop_back();
    EXPECT_BITS_EQ(_sigma_efektif_geo(s, 0, 0), 144.0);
}

// Many blocks of another soil in the ground, listed before it: the stress at a point and the
// soil there are those of the first region holding it, with or without a search's context,
// for points inside a block, between blocks, on a block's edge and just beside it.
TEST(SigmaEfektif, ManyBlocksWithAndWithoutAContext) {
    Model m(Polyline{{-50, 10}, {50, 10}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.tanah.emplace("C", Tanah("C", 16, 21, 5, 30));
    for (int k = -10; k <= 10; ++k) {
        const double x0 = -0.5 + 2.0 * k;
        for (double y0 : {1.0, 4.0}) m.region.push_back(Region(kotak(x0, y0, x0 + 1.0, y0 + 2.0), "C"));
    }
    m.region.push_back(Region(kotak(-50, -50, 50, 10), "A"));
    const double d = std::nextafter(0.5, 1.0) - 0.5;
    struct Kasus {
        double x, y;
        bool air;
        double sigma;
        const char* tanah;
    };
    const Kasus kasus[] = {
        {0.0, 0.0, false, 18 * 4 + 16 * 2 + 18 * 1 + 16 * 2 + 18 * 1, "A"},
        {0.0, 5.0, false, 16 * 1 + 18 * 4, "C"},
        {1.0, 0.0, false, 180.0, "A"},
        {0.5, 0.0, false, 180.0, "A"},                                   // on the right edges
        {-0.5, 0.0, false, 18 * 4 + 16 * 2 + 18 * 1 + 16 * 2 + 18 * 1, "A"},  // on the left edges
        {0.5 - d, 5.0, false, 16 * 1 + 18 * 4, "C"},
        {0.5 + d, 5.0, false, 18 * 5, "A"},
        {20.0, 2.0, false, 16 * 1 + 18 * 1 + 16 * 2 + 18 * 4, "C"},
        {0.0, 0.0, true, (20 - 10) * 1 + (21 - 10) * 2 + 18 * 1 + 16 * 2 + 18 * 4, "A"},
    };
    for (bool konteks : {false, true}) {
        std::optional<KonteksAnalisis> k;
        if (konteks) k.emplace(m);
        for (const Kasus& c : kasus) {
            m.air.reset();
            if (c.air) m.air = MukaAir(Polyline{{-50, 3}, {50, 3}});
            if (konteks) k.emplace(m);
            EXPECT_BITS_EQ(_sigma_efektif_geo(m, c.x, c.y), c.sigma) << c.x << " " << c.y << " " << konteks;
            EXPECT_EQ(_tanah_lokal(m, c.x, c.y)->nama, c.tanah) << c.x << " " << c.y << " " << konteks;
        }
    }
}

TEST(CabutGeo, Capacity) {
    const Model m = lereng();
    // Horizontal, 4 m deep in one dry soil: 2 C gamma h tan(phi) |b.x - a.x|.
    const double ideal = 2 * 0.8 * 18 * 4 * std::tan(PI / 6) * 10;
    EXPECT_NEAR(_cabut_geo_hitung(m, {0, 6}, {10, 6}, 0.8), ideal, 1e-12 * ideal);
    EXPECT_NEAR(_cabut_geo_hitung(m, {10, 6}, {0, 6}, 0.8), ideal, 1e-12 * ideal);
    // Inclined at a mean depth of 4: each step counts with its horizontal length only.
    EXPECT_NEAR(_cabut_geo_hitung(m, {0, 5}, {10, 7}, 0.8), ideal, 1e-12 * ideal);
    // Only the samples in a soil count: the half beyond the region adds nothing.
    EXPECT_NEAR(_cabut_geo_hitung(m, {45, 6}, {55, 6}, 0.8), ideal / 2, 1e-12 * ideal);
    EXPECT_EQ(_cabut_geo_hitung(m, {3, 6}, {3, 2}, 0.8), 0.0);
    EXPECT_EQ(_cabut_geo_hitung(lereng(18, 20, -10), {0, 6}, {10, 6}, 0.8), 0.0);  // negative terms
}

TEST(TpTitik, Modes) {
    Model m = lereng();
    const auto tp = [&](const char* mode) {
        return _tp_titik(m, nail({{"jenis", "nail"}, {"mode", mode}, {"d", 0.1}}), 0, 4);  // sigma' = 108
    };
    const double bond = (PI * 0.1) * 5.0;
    EXPECT_BITS_EQ(tp("soil_bond"), bond);
    const double tan30 = std::tan(30 * (PI / 180));
    EXPECT_NEAR(tp("effective"), PI * 0.1 * (0.75 * 108 * tan30 + 5), 1e-14 * bond * 10);
    EXPECT_NEAR(tp("ha6894"), PI * 0.1 * (90 * tan30 + 5), 1e-14 * bond * 10);  // K_a 1/3, sigma_n 90
    EXPECT_BITS_EQ(tp("tetap"), tp("ha6894"));
    EXPECT_BITS_EQ(tp("lain"), tp("ha6894"));
    m.air = MukaAir(Polyline{{-50, 9}, {50, 9}});
    EXPECT_BITS_EQ(tp("soil_bond"), bond);  // no stress in this mode
    EXPECT_NE(tp("effective"), PI * 0.1 * (0.75 * 108 * tan30 + 5));

    const Model nol = lereng(18, 20, 0);  // phi = 0: both stress modes reduce to pi d c
    for (const char* mode : {"effective", "ha6894"})
        EXPECT_BITS_EQ(_tp_titik(nol, nail({{"jenis", "nail"}, {"mode", mode}, {"d", 0.1}}), 0, 4), bond);
    EXPECT_BITS_EQ(_tp_titik(m, nail({{"jenis", "nail"}, {"mode", "ha6894"}, {"d", 0.1}}), 0, 10), bond);  // sigma' = 0 on the ground

    // No soil at the point: 0.0, and the element is not read.
    EXPECT_EQ(_tp_titik(m, nail({{"jenis", "nail"}}), 70, 4), 0.0);
    EXPECT_THROW(_tp_titik(m, nail({{"jenis", "nail"}, {"mode", "soil_bond"}}), 0, 4), kavreno::KeyError);
    EXPECT_THROW(_tp_titik(m, nail({{"jenis", "nail"}, {"d", 0.1}}), 0, 4), kavreno::KeyError);
}

TEST(TpIntegral, SegmentCountFollowsTheWholeNail) {
    // A narrow soil box catches exactly one midpoint of the intended count, so the result
    // is (T_p * L) / n only for the right n.
    struct Kasus {
        double L;
        double kotak_x0, kotak_x1;
        bool utuh;  // the element has its ends (whole length 40)
        double n;
    };
    const Kasus kasus[] = {
        {5, 1.1, 1.4, true, 2},     // 20 * 5 / 40 = 2.5 -> 2
        {7, 0.8, 0.95, true, 4},    // 3.5 -> 4
        {1, 0.45, 0.55, true, 1},   // 0.5 -> 0 -> at least 1
        {0.8, 0.35, 0.45, true, 1}, // 0.4 -> 1
        {5, 0.3, 0.45, false, 20},  // no far end: the part is the whole nail
    };
    for (const Kasus& k : kasus) {
        Model m(Polyline{{-50, 10}, {50, 10}});
        m.tanah.emplace("A", Tanah("A", 18, 20, 4, 30));
        m.region = {Region(kotak(k.kotak_x0, -2, k.kotak_x1, 0), "A")};
        Json e{{"jenis", "nail"}, {"mode", "soil_bond"}, {"d", 0.1}};
        if (k.utuh) e.update(Json{{"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 0}});
        const double w = (PI * 0.1) * 4.0;
        EXPECT_BITS_EQ(_tp_integral(m, nail(e), {0, -1}, {k.L, -1}), (w * k.L) / k.n) << k.L;
    }
}

TEST(TpIntegral, CompensatedSum) {
    // Three midpoints in soils of cohesion 1e16, 1 and -1e16: a plain sum would lose the
    // middle term, the compensated one keeps it.
    Model m(Polyline{{-50, 10}, {50, 10}});
    const double c[] = {1e16, 1, -1e16};
    for (int i = 0; i < 3; ++i) {
        const std::string nama(1, static_cast<char>('A' + i));
        m.tanah.emplace(nama, Tanah(nama, 18, 20, c[i], 30));
        m.region.push_back(Region(kotak(0.5 + 2 * i, -2, 1.5 + 2 * i, 0), nama));
    }
    const Nail e = nail({{"jenis", "nail"}, {"mode", "soil_bond"}, {"d", 0.1}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 0}});
    const double w = PI * 0.1;
    EXPECT_BITS_EQ(_tp_integral(m, e, {0, -1}, {6, -1}), (w * 6.0) / 3.0);  // 3 segments
}

TEST(TpIntegral, ConstantModeAndEmptyPart) {
    const Model m = lereng();
    // No mode: the constant resistance times the length, whatever the soil, no model needed.
    const Nail tetap = nail({{"jenis", "nail"}, {"cabut", 10}});
    EXPECT_BITS_EQ(_tp_integral(nullptr, tetap, {1, 1}, {4, 5}), 50.0);
    EXPECT_BITS_EQ(_tp_integral(m, tetap, {4, 5}, {1, 1}), 50.0);
    EXPECT_THROW(_tp_integral(m, nail({{"jenis", "nail"}, {"mode", "tetap"}}), {1, 1}, {4, 5}), kavreno::KeyError);
    for (const char* mode : {"tetap", "soil_bond", "effective", "ha6894"})
        EXPECT_EQ(_tp_integral(m, nail({{"jenis", "nail"}, {"mode", mode}, {"d", 0.1}, {"cabut", 10}}), {2, 2}, {2, 2}),
                  0.0)
            << mode;
    // A soil mode without a model is a clear error, not a crash.
    EXPECT_THROW(_tp_integral(nullptr, nail({{"jenis", "nail"}, {"mode", "soil_bond"}, {"d", 0.1}}), {0, 0}, {1, 0}),
                 kavreno::TypeError);
}

// --- anchors -----------------------------------------------------------------------------

TEST(Angkur, InfiniteActsInFull) {
    Json e{{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", 30}, {"gaya", 100}, {"jarak", 2}};
    auto g = gaya1(e);
    ASSERT_EQ(g.size(), 1u);
    // 50 cos 30 deg and -50 sin 30 deg, with 30 deg the double nearest pi / 6.
    entri_sama(g[0], "angkur", 1, 1, D("43.30127018922194"), D("-24.999999999999996"), false);
    e["arah"] = -1.0;
    EXPECT_BITS_EQ(gaya1(e)[0].Fx, D("-43.30127018922194"));
    e["gaya"] = 0;
    g = gaya1(e);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].Fx, 0.0);
    EXPECT_EQ(g[0].Fy_atas, 0.0);
    // Spacing below 1e-9 divides by 1e-9.
    g = gaya1({{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", 0}, {"gaya", 1}, {"jarak", 0}});
    EXPECT_BITS_EQ(g[0].Fx, 1.0 / 1e-9);

    // On the slip surface, below it, or beyond its ends: nothing.
    for (const Titik kepala : {Titik{1, -2}, Titik{1, -2.5}, Titik{-1, 10}, Titik{9, 10}})
        EXPECT_TRUE(gaya1({{"jenis", "angkur"}, {"x", kepala.x}, {"y", kepala.y}, {"sudut", 30}, {"gaya", 100},
                           {"jarak", 1}})
                        .empty());
}

TEST(Angkur, BondShareBeyondTheSlipSurface) {
    // A horizontal anchor from (1, 1) towards +x meets y = x - 3 at 3 m from its head.
    struct Kasus {
        double bebas, akar, gaya;
        std::optional<double> F;
    };
    const Kasus kasus[] = {
        {2, 8, 80, 70.0},          // crossing in the bond: 80 * (2 + 8 - 3) / 8
        {3, 5, 80, 80.0},          // crossing at the end of the free length
        {1, 2, 80, std::nullopt},  // crossing at the tip: share 0
        {1, 1, 80, std::nullopt},  // too short to reach
        {0, 0, 80, std::nullopt},
        {2, 8, 0, std::nullopt},
    };
    for (const Kasus& k : kasus) {
        const auto g = gaya1({{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", 0}, {"gaya", k.gaya}, {"jarak", 1},
                              {"tak_hingga", false}, {"bebas", k.bebas}, {"akar", k.akar}});
        ASSERT_EQ(g.size(), k.F ? 1u : 0u) << k.bebas << " " << k.akar;
        if (k.F) entri_sama(g[0], "angkur", 1, 1, *k.F, -0.0, false);
    }
    // Pointing towards -x on a slip surface falling to +x: the same share, Fx negative.
    const auto kiri = gaya1({{"jenis", "angkur"}, {"x", 7}, {"y", 1}, {"sudut", 0}, {"gaya", 80}, {"jarak", 1},
                             {"arah", -1.0}, {"tak_hingga", false}, {"bebas", 2}, {"akar", 8}},
                            {{0, 5}, {8, -3}});
    ASSERT_EQ(kiri.size(), 1u);
    EXPECT_BITS_EQ(kiri[0].Fx, -70.0);
    // No bond length: the crossing found within the model's tolerance beyond the tip acts in full.
    const Json pendek{{"jenis", "angkur"}, {"x", 1},       {"y", 1},       {"sudut", 0}, {"gaya", 80},
                      {"jarak", 1},        {"tak_hingga", 0}, {"bebas", 2.995}};
    const Model m = lereng();
    EXPECT_BITS_EQ(gaya1(pendek, MIRING, &m).at(0).Fx, 80.0);
    EXPECT_TRUE(gaya1(pendek).empty());

    // Two crossings: the later chord decides, unless an earlier one cuts the free length.
    const std::vector<Titik> puncak{{0, 0}, {4, 4}, {8, 0}};
    const auto dua = [&](double bebas, double akar) {
        return gaya1({{"jenis", "angkur"}, {"x", 0}, {"y", 1}, {"sudut", 0}, {"gaya", 16}, {"jarak", 1},
                      {"tak_hingga", false}, {"bebas", bebas}, {"akar", akar}},
                     puncak)
            .at(0)
            .Fx;
    };
    EXPECT_BITS_EQ(dua(0, 8), 2.0);  // (8 - 7) / 8 from the second crossing
    EXPECT_BITS_EQ(dua(1, 7), 16.0);
}

TEST(Angkur, ReasonFollowsTheStepThatDropsIt) {
    // Each case is one step of the anchor rule on the slip surface y = x - 3 (0 <= x <= 8).
    struct Kasus {
        double x, y, gaya, bebas, akar;
        bool tak_hingga;
        AngkurDiam harap;
    };
    const Kasus kasus[] = {
        {1, 1, 100, 0, 0, true, AngkurDiam::bekerja},
        {2, 1, 80, 2, 8, false, AngkurDiam::bekerja},
        {-1, 10, 100, 0, 0, true, AngkurDiam::di_luar_rentang},
        {9, 10, 100, 0, 0, true, AngkurDiam::di_luar_rentang},
        {1, -2, 100, 0, 0, true, AngkurDiam::di_bawah},  // on the slip surface
        {1, -2.5, 100, 0, 0, true, AngkurDiam::di_bawah},
        {1, 1, 80, 1, 1, false, AngkurDiam::tak_sampai},
        {1, 1, 80, 1, 2, false, AngkurDiam::gaya_nol},  // crossing at the tip: share 0
        {1, 1, 0, 2, 8, false, AngkurDiam::gaya_nol},
    };
    for (const Kasus& k : kasus) {
        const Json e{{"jenis", "angkur"}, {"x", k.x},         {"y", k.y},        {"sudut", 0},
                     {"gaya", k.gaya},    {"jarak", 1},       {"tak_hingga", k.tak_hingga},
                     {"bebas", k.bebas},  {"akar", k.akar}};
        const AngkurDiam a = alasan_angkur(e, MIRING);
        EXPECT_EQ(a, k.harap) << k.x << " " << k.y << " " << k.gaya;
        // The reason and the force list never disagree.
        EXPECT_EQ(gaya1(e).size(), a == AngkurDiam::bekerja ? 1u : 0u) << k.x << " " << k.y;
    }
    EXPECT_THROW(alasan_angkur(Json{{"jenis", "tiang"}, {"x", 1}}, MIRING), kavreno::TypeError);
}

TEST(Angkur, DetailGivesTheAppliedShareAndTheCrossingThatSetIt) {
    // A horizontal anchor from (0, 1) over the ridge (0,0)-(4,4)-(8,0): crossings 1 m and 7 m
    // from the head.
    const std::vector<Titik> puncak{{0, 0}, {4, 4}, {8, 0}};
    struct Kasus {
        double bebas, akar;
        bool tak_hingga;
        AngkurDiam keadaan;
        double bagian;
        std::optional<double> jarak;
    };
    const Kasus kasus[] = {
        {0, 8, false, AngkurDiam::bekerja, 0.125, 7.0},  // the later crossing replaces 7/8
        {1, 7, false, AngkurDiam::bekerja, 1.0, 1.0},    // the first cuts the free length
        {0, 0.5, false, AngkurDiam::tak_sampai, 0.0, std::nullopt},
        {0, 0, true, AngkurDiam::bekerja, 1.0, std::nullopt},
    };
    for (const Kasus& k : kasus) {
        const Json e{{"jenis", "angkur"}, {"x", 0},           {"y", 1},          {"sudut", 0},
                     {"gaya", 16},        {"jarak", 1},       {"tak_hingga", k.tak_hingga},
                     {"bebas", k.bebas},  {"akar", k.akar}};
        const RincianAngkur r = rincian_angkur(e, puncak);
        EXPECT_EQ(r.keadaan, k.keadaan) << k.bebas << " " << k.akar;
        EXPECT_BITS_EQ(r.bagian, k.bagian);
        EXPECT_EQ(r.jarak, k.jarak) << k.bebas << " " << k.akar;
        // The share is the one the force list applies.
        const std::vector<GayaPerkuatan> g = gaya1(e, puncak);
        EXPECT_BITS_EQ(g.empty() ? 0.0 : g[0].Fx / 16.0, k.bagian);
    }
}

// --- nails -------------------------------------------------------------------------------

TEST(Nail, CapacityGoverns) {
    // 10 m along y = 1 from the head (0, 1); the slip surface crosses at (4, 1).
    struct Kasus {
        double kepala, kuat_tarik, T;
    };
    for (const Kasus& k : {Kasus{0, 100, 40}, Kasus{30, 100, 60}, Kasus{30, 50, 50}}) {
        const auto g = gaya1({{"jenis", "nail"}, {"x1", 0}, {"y1", 1}, {"x2", 10}, {"y2", 1}, {"mode", "tetap"},
                              {"cabut", 10}, {"kuat_tarik", k.kuat_tarik}, {"kepala", k.kepala}, {"jarak", 1}});
        ASSERT_EQ(g.size(), 1u);
        entri_sama(g[0], "nail", 4, 1, k.T, 0.0, true);
    }
    // Along the nail: a 3-4-5 nail from (0, 8) to (6, 0) crossing y = 4 at its middle.
    const auto g = gaya1({{"jenis", "nail"}, {"x1", 0}, {"y1", 8}, {"x2", 6}, {"y2", 0}, {"cabut", 10},
                          {"kuat_tarik", 30}, {"jarak", 2}},
                         {{-1, 4}, {10, 4}});
    ASSERT_EQ(g.size(), 1u);
    entri_sama(g[0], "nail", 3, 4, 9.0, -12.0, true);  // 15 * (0.6, -0.8)
}

TEST(Nail, SpreadOverTheSlices) {
    const std::vector<Titik> alas{{0, -3}, {1, -2}, {3, 0}, {8, 5}};
    const Json e{{"jenis", "nail"}, {"x1", 0}, {"y1", 1}, {"x2", 10}, {"y2", 1}, {"cabut", 10}, {"kuat_tarik", 100},
                 {"jarak", 1}};
    const auto satu = gaya1(e, alas);
    ASSERT_EQ(satu.size(), 1u);
    entri_sama(satu[0], "nail", 4, 1, 40, 0, true);
    const auto sebar = gaya1(e, alas, nullptr, true);
    ASSERT_EQ(sebar.size(), 3u);
    entri_sama(sebar[0], "nail", 0.5, 1, 10, 0, true);
    entri_sama(sebar[1], "nail", 2, 1, 20, 0, true);
    entri_sama(sebar[2], "nail", 3.5, 1, 10, 0, true);
}

TEST(Nail, FirstSliceSideAndRange) {
    // Crossing the V twice: the lower slice counts although the other is nearer the head.
    const std::vector<Titik> V{{0, 0}, {5, -5}, {10, 0}};
    const Json e{{"jenis", "nail"}, {"x1", 9.5}, {"y1", -1}, {"x2", 0.5}, {"y2", -1}, {"cabut", 10},
                 {"kuat_tarik", 100}, {"jarak", 1}};
    const auto g = gaya1(e, V, nullptr, false, Titik{5, -10});
    ASSERT_EQ(g.size(), 1u);
    entri_sama(g[0], "nail", 1, -1, -5, 0, true);  // min(10 * 0.5, 100, 10 * 8.5) towards -x
    EXPECT_TRUE(gaya1(e, V).empty());              // the head fails the side test

    // The head's x must lie in [first x, last x) of the slip surface.
    Json r{{"jenis", "nail"}, {"x1", 8}, {"y1", 1}, {"x2", 0}, {"y2", 1}, {"cabut", 10}, {"kuat_tarik", 100},
           {"jarak", 1}};
    const std::vector<Titik> turun{{0, 5}, {8, -3}};
    EXPECT_TRUE(gaya1(r, turun, nullptr, false, Titik{4, -100}).empty());
    r["x1"] = 7.5;
    EXPECT_EQ(gaya1(r, turun, nullptr, false, Titik{4, -100}).size(), 1u);
    r = Json{{"jenis", "nail"}, {"x1", 0}, {"y1", 1}, {"x2", 10}, {"y2", 1}, {"cabut", 10}, {"kuat_tarik", 100},
             {"jarak", 1}};
    EXPECT_EQ(gaya1(r).size(), 1u);
}

// --- geotextiles -------------------------------------------------------------------------

TEST(Geotekstil, PullOutAndRupture) {
    // From (2, 1) to (7, 1): 2 m in front of the slip surface, 3 m behind it.
    const Json dasar{{"jenis", "geotekstil"}, {"x1", 2}, {"y1", 1}, {"x2", 7}, {"y2", 1}, {"kuat_tarik", 100},
                     {"cabut", 20}, {"jarak", 1}};
    struct Kasus {
        Json ubah;
        double T;
    };
    const Kasus kasus[] = {
        {Json::object(), 40.0},
        {{{"tetap", true}}, 60.0},
        {{{"x1", 7}, {"x2", 2}}, 40.0},  // entered from the embedded end: the ends are exchanged
        {{{"x1", 7}, {"x2", 2}, {"tetap", true}}, 60.0},
        {{{"mode", "calculate"}}, 0.0},   // no model: no computed capacity
        {{{"inklinasi", 0}}, 40.0},
        {{{"inklinasi", -1}}, 40.0},
    };
    for (const Kasus& k : kasus) {
        Json e = dasar;
        e.update(k.ubah);
        const auto g = gaya1(e);
        ASSERT_EQ(g.size(), 1u) << k.ubah.dump();
        entri_sama(g[0], "geotekstil", 4, 1, k.T, 0.0, true);
    }
    // Anchorage mode, 1 m behind and 4 m in front: the length behind is (1 - t) * 5 with t
    // the double nearest 4/5.
    const auto g = gaya1({{"jenis", "geotekstil"}, {"x1", 0}, {"y1", 1}, {"x2", 5}, {"y2", 1}, {"kuat_tarik", 50},
                          {"mode", "anchorage"}, {"lk", 2}, {"jarak", 1}});
    ASSERT_EQ(g.size(), 1u);
    EXPECT_BITS_EQ(g[0].Fx, (((1.0 - D("0.8")) * 5.0) * 50.0) / 2.0);
    EXPECT_NEAR(g[0].Fx, 25.0, 1e-14);
}

TEST(Geotekstil, DirectionAndInclination) {
    // On a V, a geotextile whose embedded end lies towards -x gives nothing, from either end.
    const std::vector<Titik> V{{0, 0}, {4, -4}, {8, 0}};
    const auto geo = [](double x1, double x2) {
        return Json{{"jenis", "geotekstil"}, {"x1", x1}, {"y1", -1}, {"x2", x2}, {"y2", -1},
                    {"kuat_tarik", 100}, {"cabut", 20}, {"jarak", 1}};
    };
    EXPECT_TRUE(gaya1(geo(0.5, 2), V).empty());
    EXPECT_TRUE(gaya1(geo(2, 0.5), V).empty());
    EXPECT_EQ(gaya1(geo(6, 7.5), V).size(), 1u);

    // Inclination 1 turns the force onto the chord (45 degrees), 0.5 half-way.
    Json e{{"jenis", "geotekstil"}, {"x1", 2}, {"y1", 1}, {"x2", 7}, {"y2", 1}, {"kuat_tarik", 100},
           {"cabut", 20}, {"jarak", 1}, {"inklinasi", 1}};
    for (const double f : {1.0, 0.5}) {
        e["inklinasi"] = f;
        const auto g = gaya1(e);
        ASSERT_EQ(g.size(), 1u);
        EXPECT_NEAR(std::atan2(g[0].Fy_atas, g[0].Fx), f * PI / 4, 1e-15);
        EXPECT_NEAR(std::hypot(g[0].Fx, g[0].Fy_atas), 40.0, 1e-13);
    }
}

// --- piles -------------------------------------------------------------------------------

TEST(Tiang, ShearAtTheSlipSurface) {
    // The pile at x = 4 meets the slip surface at y = 1; the ground lies at 5.
    struct Kasus {
        Json ubah;
        std::optional<double> Fx;
    };
    const Kasus kasus[] = {
        {Json::object(), 50.0},                             // head on the ground, 100 / 2
        {{{"y", nullptr}}, 50.0},
        {{{"y", 9}, {"K", 0.5}}, 20.0},                     // 2 m above the foot: T * 0.4
        {{{"K", 0.5}}, 50.0},                               // 6 m above the foot: T * 1.0
        {{{"y", 9}, {"K", 0.5}, {"tabel", Json::array({Json::array({2.0, 50.0})})}, {"faktor", 1.5}}, 37.5},  // K ignored
        {{{"tabel", Json::array()}}, 0.0},                  // a table without rows
        {{{"tabel", nullptr}, {"K", 0.5}, {"y", 9}}, 20.0}, // null: no table
        {{{"y", 1}}, 50.0},                                 // through the head
        {{{"y", 0.5}}, std::nullopt},                       // above the head
        {{{"panjang", 4}}, std::nullopt},                   // exactly at the foot
        {{{"x", 9}}, std::nullopt},                         // beyond the slip surface
    };
    for (const Kasus& k : kasus) {
        Json e{{"jenis", "tiang"}, {"x", 4}, {"panjang", 10}, {"geser", 100}, {"jarak", 2}};
        e.update(k.ubah);
        const auto g = gaya1(e);
        ASSERT_EQ(g.size(), k.Fx ? 1u : 0u) << k.ubah.dump();
        if (k.Fx) entri_sama(g[0], "tiang", e["x"].get<double>(), 1, *k.Fx, 0.0, false);
    }
    // Parallel to the slip surface: along the chord, upwards on a chord rising to +x.
    const Json sejajar{{"jenis", "tiang"}, {"x", 4}, {"panjang", 10}, {"geser", 100}, {"jarak", 2}, {"sejajar", true}};
    const auto g = gaya1(sejajar);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_BITS_EQ(g[0].Fx, (50.0 * 8.0) / hypot_tepat(8, 8));
    EXPECT_BITS_EQ(g[0].Fy_atas, g[0].Fx);
    EXPECT_GT(g[0].Fy_atas, 0.0);
    // Only a vertical chord holds the pile's x: nothing parallel, the horizontal force otherwise.
    const std::vector<Titik> tegak{{4, -3}, {4, 5}};
    EXPECT_TRUE(gaya1(sejajar, tegak).empty());
    Json datar = sejajar;
    datar["sejajar"] = false;
    EXPECT_EQ(gaya1(datar, tegak).at(0).y, -3.0);
}

// --- the element list --------------------------------------------------------------------

TEST(GayaPerkuatan, ListOrderAndOtherKinds) {
    EXPECT_TRUE(gaya_perkuatan(std::vector<ElemenPerkuatan>{}, MIRING, DATAR5).empty());
    const std::vector<ElemenPerkuatan> daftar{
        {{"jenis", "tiang"}, {"x", 4}, {"panjang", 10}, {"geser", 100}, {"jarak", 2}},
        {{"jenis", "beton"}, {"x", 4}},
        {{"jenis", 7}},
        {{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", 0}, {"gaya", 10}, {"jarak", 1}},
    };
    const auto g = gaya_perkuatan(daftar, MIRING, DATAR5);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].jenis, "tiang");
    EXPECT_EQ(g[1].jenis, "angkur");
    EXPECT_EQ(gaya_perkuatan(baca_elemen(daftar), MIRING, DATAR5), g);
}

TEST(GayaPerkuatan, FaultyElementsAreClearErrors) {
    const auto pesan = [](const Json& e, const std::vector<Titik>& alas = MIRING) -> std::string {
        try {
            gaya1(e, alas);
        } catch (const kavreno::Error& x) {
            return x.what();
        }
        return "";
    };
    EXPECT_EQ(pesan({{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", 0}, {"jarak", 1}}),
              "Reinforcement element 1 (angkur) has no key \"gaya\".");
    EXPECT_EQ(pesan({{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", 0}, {"gaya", "100"}, {"jarak", 1}}),
              "The key \"gaya\" of reinforcement element 1 (angkur) is not a number.");
    EXPECT_EQ(pesan({{"x", 1}}), "Reinforcement element 1 has no key \"jenis\".");
    EXPECT_EQ(pesan(Json::array({1, 2})), "Reinforcement element 1 is not a record of named values.");
    // A key the element's path never reaches is not needed: an anchor below the slip surface.
    EXPECT_EQ(pesan({{"jenis", "angkur"}, {"x", 1}, {"y", -5}}), "");

    EXPECT_THROW(gaya1({{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", nullptr}, {"gaya", 1}, {"jarak", 1}}),
                 kavreno::TypeError);
    EXPECT_THROW(gaya1({{"jenis", "tiang"}, {"x", 4}, {"panjang", 10}, {"geser", 100}, {"jarak", 2},
                        {"tabel", Json::array({Json::array({1.0})})}}),
                 kavreno::TypeError);
    EXPECT_THROW(gaya1({{"jenis", "geotekstil"}, {"x1", 2}, {"y1", 1}, {"x2", 7}, {"y2", 1}, {"kuat_tarik", 100},
                        {"jarak", 1}}),
                 kavreno::KeyError);  // input mode without "cabut"
    EXPECT_THROW(gaya1({{"jenis", "nail"}, {"x1", 0}, {"y1", 1}, {"x2", 10}, {"y2", 1}, {"mode", "soil_bond"},
                        {"d", 0.1}, {"kuat_tarik", 100}, {"jarak", 1}}),
                 kavreno::TypeError);  // the soil needs the model
    EXPECT_THROW(gaya1({{"jenis", "nail"}, {"x1", 0}, {"y1", 1}, {"x2", 10}, {"y2", 1}}, {}), kavreno::IndexError);
    EXPECT_TRUE(gaya1({{"jenis", "nail"}, {"x1", 0}, {"y1", 1}, {"x2", 10}, {"y2", 1}}, {{0, 0}}).empty());
}

// A yes/no value where a number is read counts as 1 or 0: the same forces as those numbers.
TEST(GayaPerkuatan, YesNoValuesReadAsOneAndZero) {
    struct Kasus {
        Json ya_tidak, angka;
    };
    const Kasus kasus[] = {
        {{{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", false}, {"gaya", 10}, {"jarak", true}},
         {{"jenis", "angkur"}, {"x", 1}, {"y", 1}, {"sudut", 0.0}, {"gaya", 10}, {"jarak", 1.0}}},
        {{{"jenis", "angkur"}, {"x", true}, {"y", 1}, {"sudut", 0}, {"gaya", 10}, {"jarak", 1}, {"arah", true},
          {"tak_hingga", false}, {"bebas", true}, {"akar", 8}},
         {{"jenis", "angkur"}, {"x", 1.0}, {"y", 1}, {"sudut", 0}, {"gaya", 10}, {"jarak", 1}, {"arah", 1.0},
          {"tak_hingga", false}, {"bebas", 1.0}, {"akar", 8}}},
        {{{"jenis", "nail"}, {"x1", false}, {"y1", 1}, {"x2", 10}, {"y2", 1}, {"cabut", 10}, {"kuat_tarik", 100},
          {"kepala", false}, {"jarak", true}},
         {{"jenis", "nail"}, {"x1", 0.0}, {"y1", 1}, {"x2", 10}, {"y2", 1}, {"cabut", 10}, {"kuat_tarik", 100},
          {"kepala", 0.0}, {"jarak", 1.0}}},
        {{{"jenis", "geotekstil"}, {"x1", 2}, {"y1", true}, {"x2", 7}, {"y2", 1}, {"kuat_tarik", 100},
          {"cabut", 20}, {"jarak", true}, {"inklinasi", true}},
         {{"jenis", "geotekstil"}, {"x1", 2}, {"y1", 1.0}, {"x2", 7}, {"y2", 1}, {"kuat_tarik", 100},
          {"cabut", 20}, {"jarak", 1.0}, {"inklinasi", 1.0}}},
        {{{"jenis", "tiang"}, {"x", 4}, {"y", 9}, {"panjang", 10}, {"geser", 100}, {"jarak", true}, {"K", true}},
         {{"jenis", "tiang"}, {"x", 4}, {"y", 9}, {"panjang", 10}, {"geser", 100}, {"jarak", 1.0}, {"K", 1.0}}},
        {{{"jenis", "tiang"}, {"x", 4}, {"panjang", 10}, {"geser", 100}, {"jarak", 2}, {"faktor", true},
          {"tabel", Json::array({Json::array({false, 40.0}), Json::array({9.0, true})})}},
         {{"jenis", "tiang"}, {"x", 4}, {"panjang", 10}, {"geser", 100}, {"jarak", 2}, {"faktor", 1.0},
          {"tabel", Json::array({Json::array({0.0, 40.0}), Json::array({9.0, 1.0})})}}},
    };
    for (const Kasus& k : kasus) {
        std::vector<GayaPerkuatan> g;
        ASSERT_NO_THROW(g = gaya1(k.ya_tidak)) << k.ya_tidak.dump();
        const auto harap = gaya1(k.angka);
        ASSERT_FALSE(harap.empty()) << k.angka.dump();
        EXPECT_EQ(g, harap) << k.ya_tidak.dump();
    }
}

// --- what an analysis reads once ---------------------------------------------------------

namespace {

// The value of f, or the sentence it raised.
template <class F>
std::string hasil(F&& f) {
    try {
        char b[40];
        std::snprintf(b, sizeof b, "%a", static_cast<double>(f()));
        return b;
    } catch (const std::exception& e) {
        return std::string("raised: ") + e.what();
    }
}

// A few regions of every shape the overburden walks: a block with a hole, a triangle with a
// repeated closing vertex, a ring with a vertical and an almost vertical edge, one whose soil
// the model lacks, and the ground under a slope; `lapis` adds twelve layers across the whole
// width over the ground's base, enough regions for the search's edge map.
Model lereng_campur(bool air, bool lapis = false) {
    Model m(Polyline{{-20, 10}, {0, 10}, {10, 5}, {30, 5}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.tanah.emplace("B", Tanah("B", 16, 19, 2, 25));
    m.tanah.emplace("C", Tanah("C", 21, 22, 0, 35));
    m.region.push_back(Region(kotak(-8, 2, -2, 6), "B", {kotak(-6, 3, -4, 4)}));
    m.region.push_back(Region(Ring{{1, 1}, {7, 1}, {4, 4.5}, {1, 1}}, "C"));
    m.region.push_back(Region(Ring{{12, 0}, {12, 3}, {16, 3.5}, {16 + 1e-12, 0}}, "B"));
    m.region.push_back(Region(kotak(20, -5, 24, -3), "Z"));
    for (int i = 0; lapis && i < 12; ++i)
        m.region.push_back(Region(Ring{{-20, -2.0 + 0.3 * i}, {30, -2.1 + 0.3 * i}, {30, -1.8 + 0.3 * i}, {-20, -1.7 + 0.3 * i}},
                                  i % 3 == 0 ? "A" : i % 3 == 1 ? "B" : "C"));
    m.region.push_back(Region(Ring{{-20, -10}, {30, -10}, {30, 5}, {10, 5}, {0, 10}, {-20, 10}}, "A"));
    if (air) m.air = MukaAir(Polyline{{-20, 7}, {5, 3}, {30, 2.5}});
    return m;
}

}  // namespace

// With an analysis context alive the overburden, the soil at a point, the pull-out capacity
// and the forces read what the context keeps (edges, soil records, bands, crossings of a
// level line, the elements read once); each answer, asked twice and with other heights in
// between, has the bits (or the sentence) of the same call without a context.
TEST(KonteksGeo, ReusedValuesEqualFreshOnes) {
    const double u = std::nextafter(4.0, 5.0) - 4.0;
    const double xs[] = {-8, -7, -6, -6 + u, -5, -2, 0, 1, 2.5, 4, 7, 10, 12, 14, 16, 16 + 1e-12, 16 + 2e-12, 22, 29.5};
    const double ys[] = {-4, 0, 1, 1 + u, 2, 2 - u, 3, 3.5, 4, 4 + u, 4.5, 5, 6, 6 - u, 9};
    struct Segmen {
        Titik a, b;
    };
    const Segmen segmen[] = {
        {{-9, 4}, {3, 4}},     {{3, 4}, {-9, 4}},   {{-9, 3.5}, {20, 3.5}}, {{0, 2}, {15, 3}},
        {{15, 1}, {-3, 6}},    {{5, 2}, {5, 6}},    {{-9, 2}, {-1, 2}},     {{10, 1 + u}, {17, 1 + u}},
        {{19, -4}, {25, -4}},  {{-9, 9}, {25, 9}},   {{-15, -1.4}, {25, -1.4}}, {{-15, 0.5}, {25, -3}},
    };
    const Json geo{{"jenis", "geotekstil"}, {"x1", 0.0}, {"y1", 3.5}, {"x2", 9.0}, {"y2", 3.5}, {"kuat_tarik", 80.0},
                   {"jarak", 1.0}, {"mode", "calculate"}, {"C", 0.8}};
    Json miring = geo;
    miring["x1"] = -7.0;
    miring["y2"] = 2.0;
    const std::vector<Titik> alas{{-10, 10}, {-2, 0}, {6, -1}, {12, 4}, {14, 5}};
    const FungsiPermukaan tanah = [](double x) { return x < 0 ? 10.0 : x < 10 ? 10.0 - x / 2 : 5.0; };
    const std::vector<std::vector<ElemenPerkuatan>> daftar{{geo, miring}, {geo, Json{{"x1", 1.0}}, miring}, {miring, 5}};

    for (int varian = 0; varian < 4; ++varian) {
        const bool air = varian & 1;
        Model m = lereng_campur(air, varian & 2);
        std::vector<std::string> segar;
        auto semua = [&] {
            std::vector<std::string> r;
            for (double x : xs)
                for (double y : ys) {
                    r.push_back(hasil([&] { return _sigma_efektif_geo(m, x, y); }));
                    r.push_back(hasil([&] {
                        const Tanah* t = _tanah_lokal(m, x, y);
                        return t ? t->gamma : -1.0;
                    }));
                }
            for (const Segmen& s : segmen) r.push_back(hasil([&] { return _cabut_geo_hitung(m, s.a, s.b, 0.8); }));
            r.push_back(hasil([&] {
                double jumlah = 0.0;
                for (const GayaPerkuatan& g : gaya_perkuatan(m.perkuatan, alas, tanah, &m, false, std::nullopt))
                    jumlah = jumlah * 3.0 + g.Fx + g.Fy_atas * 5.0 + g.x * 7.0 + g.y * 11.0;
                return jumlah;
            }));
            return r;
        };
        // A context is for a model that does not change while it lives: one per element list.
        for (const auto& d : daftar) {
            m.perkuatan = d;
            const std::vector<std::string> tanpa = semua();
            const KonteksAnalisis k(m);
            for (int ulang = 0; ulang < 2; ++ulang) {
                const std::vector<std::string> dengan = semua();
                ASSERT_EQ(dengan.size(), tanpa.size());
                for (std::size_t i = 0; i < tanpa.size(); ++i)
                    EXPECT_EQ(dengan[i], tanpa[i]) << "answer " << i << " water " << air << " pass " << ulang;
            }
        }
    }
}

// The parity of a level line's crossings right of a point is the even-odd test itself, for
// points on vertices, on edges and an ulp beside them, with more heights than slots between.
TEST(KonteksGeo, LevelLineCrossingsAreTheEvenOddTest) {
    const Model m = lereng_campur(false);
    GarisDatar g;
    g.region.resize(m.region.size());
    const double u = std::nextafter(1.0, 2.0) - 1.0;
    const double ys[] = {0, 1, 1 + u, 1 - u, 2, 3, 3 + 4 * u, 3.5, 4, 4.5, 5, 10, -10, std::nan("")};
    for (int ulang = 0; ulang < 2; ++ulang)
        for (std::size_t i = 0; i < m.region.size(); ++i)
            for (double y : ys)
                for (double x : {-8.0, -6.0, -5.0, -2.0, 1.0, 2.0, 4.0, 5.5, 7.0, 12.0, 14.0, 16.0, 16 + 1e-12, 22.0, 30.0})
                    EXPECT_EQ(g.dalam(m, i, x, y), dalam_region(m.region[i], x, y)) << i << " " << x << " " << y;
}
