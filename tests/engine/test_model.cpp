#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/irisan_air.hpp"
#include "engine/irisan_kuat.hpp"
#include "engine/model.hpp"
#include "engine/x87.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

Ring kotak(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Tanah tanah(const char* nama, double gamma, double gamma_sat = 20.0) { return Tanah(nama, gamma, gamma_sat, 5.0, 30.0); }

}  // namespace

TEST(YPolyline, Table) {
    struct Kasus {
        Polyline pts;
        double x;
        const char* y;
    };
    const Kasus kasus[] = {
        {{{0, 0}, {10, 10}}, 5, "5.0"},
        {{{0, 0}, {10, 10}}, -3, "0.0"},
        {{{0, 0}, {10, 10}}, 12, "10.0"},
        {{{0, 0}, {5, 0}, {5, 3}, {10, 3}}, 5, "3.0"},  // interior step: its top
        {{{0, 0}, {5, 0}, {5, 3}, {10, 3}}, 4.999, "0.0"},
        {{{0, 0}, {5, 0}, {5, 3}, {10, 3}}, 5.001, "3.0"},
        {{{0, 0}, {0, 5}, {10, 5}}, 0, "0.0"},       // step at the first x: the first point
        {{{0, 0}, {10, 0}, {10, 4}}, 10, "4.0"},     // step at the last x: the last point
        {{{0, 0}, {6, 1}, {4, 2}, {10, 3}}, 5, "0.8333333333333334"},  // backwards segment passed over
        {{{3, 7}}, -100, "7.0"},
        {{{3, 7}}, 100, "7.0"},
        {{{0, 0}, {3, 10}}, 1, "3.3333333333333335"},  // product before quotient
        {{{0, 0.2}, {0.7, 0.1}, {1.7, 0.1}}, 0.7, "0.10000000000000002"},  // rounding at a vertex
        {{{0, 0}, {10, 10}}, NAN, "10.0"},             // NaN: the last point
    };
    for (const auto& k : kasus) EXPECT_BITS_EQ(y_polyline(k.pts, k.x), D(k.y)) << k.x;
    EXPECT_THROW(y_polyline({}, 1.0), kavreno::IndexError);
}

TEST(InterpIsoline, Table) {
    const Polyline p0{{0, 0}, {10, 0}}, p2{{0, 2}, {10, 2}}, p5{{0, 5}, {10, 5}}, p10{{0, 10}, {10, 10}};
    const std::vector<Isoline> dua{{p0, 10}, {p10, 20}};
    EXPECT_EQ(interp_isoline(dua, 5, 5), 15.0);
    EXPECT_EQ(interp_isoline(dua, 5, -3), 10.0);
    EXPECT_EQ(interp_isoline(dua, 5, 12), 20.0);
    const std::vector<Isoline> sama{{p0, 5}, {p2, 20}, {p2, 10}, {p5, 30}};
    EXPECT_EQ(interp_isoline(sama, 5, 2), 10.0);
    EXPECT_EQ(interp_isoline(sama, 5, 0), 5.0);
    EXPECT_EQ(interp_isoline(sama, 5, -1), 5.0);
    const std::vector<Isoline> hanya2{{p2, 20}, {p2, 10}};
    EXPECT_EQ(interp_isoline(hanya2, 5, 2), 10.0);
    EXPECT_EQ(interp_isoline(hanya2, 5, 3), 20.0);
    // Nothing applies: empty, too short, or not spanning x.
    EXPECT_EQ(interp_isoline({}, 5, 5), 0.0);
    EXPECT_EQ(interp_isoline({{{{1, 1}}, 3.0}}, 1, 1), 0.0);
    EXPECT_EQ(interp_isoline(dua, 11, 5), 0.0);
    // A line spanning x only at its last point takes part.
    EXPECT_EQ(interp_isoline({{p0, 10}, {{{-5, 10}, {5, 10}}, 20}}, 5, 5), 15.0);
    // Interpolation in the written order: (u1 - u0) * (y - y0) first.
    EXPECT_BITS_EQ(interp_isoline({{p0, 0}, {{{0, 3}, {10, 3}}, 10}}, 5, 1), D("3.3333333333333335"));
}

TEST(YLingkaranBawah, Table) {
    const Lingkaran L{0, 10, 5};
    const double x[] = {0, 3, 5, 6, -7};
    const double y[] = {5.0, 6.0, 10.0, 10.0, 10.0};
    for (int i = 0; i < 5; ++i) EXPECT_BITS_EQ(y_lingkaran_bawah(L, x[i]), y[i]);
}

TEST(TitikDalam, UnitSquareEitherWayAndClosed) {
    const Ring ccw = kotak(0, 0, 1, 1);
    const Ring cw{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Ring tutup = ccw;
    tutup.push_back(ccw.front());
    const Titik dalam[] = {{0.5, 0.5}, {0.5, 0}, {0, 0.5}, {0, 0}};
    const Titik luar[] = {{0.5, 1}, {1, 0.5}, {1, 0}, {1, 1}, {0, 1}};
    for (const Ring* r : std::initializer_list<const Ring*>{&ccw, &cw, &tutup}) {
        for (const auto& t : dalam) EXPECT_TRUE(titik_dalam(t.x, t.y, *r)) << t.x << "," << t.y;
        for (const auto& t : luar) EXPECT_FALSE(titik_dalam(t.x, t.y, *r)) << t.x << "," << t.y;
        EXPECT_TRUE(_dekat_poligon(0.5, -0.5, *r, 0.5));  // squared distance 0.25 == 0.25
        EXPECT_TRUE(_dekat_poligon(0.5, 0.5, *r, 0.5));
        EXPECT_FALSE(_dekat_poligon(1.5, 1.5, *r, 0.5));  // 0.5 to the corner
        EXPECT_TRUE(dalam_region(Region(*r, "a"), 0.25, 0.25));
    }
    EXPECT_FALSE(titik_dalam(0, 0, {}));
    EXPECT_FALSE(_dekat_poligon(0, 0, {}, 1.0));
    // A ring of one point: never inside, near within eps.
    EXPECT_FALSE(titik_dalam(2, 2, {{2, 2}}));
    EXPECT_TRUE(_dekat_poligon(2.3, 2.4, {{2, 2}}, 0.5));
    EXPECT_FALSE(_dekat_poligon(2.3, 2.41, {{2, 2}}, 0.5));
}

TEST(Region, HolesAndRings) {
    const Region r(kotak(0, 0, 10, 10), "a", {kotak(4, 4, 6, 6), kotak(7, 7, 8, 8)});
    EXPECT_TRUE(dalam_region(r, 1, 1));
    EXPECT_FALSE(dalam_region(r, 5, 5));
    EXPECT_FALSE(dalam_region(r, 7.5, 7.5));
    EXPECT_FALSE(dalam_region(r, 11, 5));
    const auto cc = cincin(r);
    ASSERT_EQ(cc.size(), 3u);
    EXPECT_EQ(cc[0], &r.titik);
    EXPECT_EQ(cc[2], &r.lubang[1]);
}

TEST(TanahDi, LayersHolesAndTolerance) {
    Model m({{0, 10}, {10, 10}});
    m.tanah.emplace("A", tanah("A", 18));
    m.tanah.emplace("B", tanah("B", 19));
    m.tanah.emplace("L", tanah("L", 21));
    const Region A(kotak(0, 0, 10, 10), "A"), B(kotak(0, -10, 10, 0), "B");
    struct Kasus {
        std::vector<Region> urutan;
        double y;
        const char* hasil;
    };
    const Kasus kasus[] = {{{A, B}, -0.005, "A"}, {{B, A}, -0.005, "B"}, {{A, B}, -0.02, "B"}, {{B, A}, -0.02, "B"}};
    for (const auto& k : kasus) {
        m.region = k.urutan;
        const Tanah* t = m.tanah_di(5, k.y);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t, &m.tanah.at(k.hasil)) << k.y;  // the record itself, not a copy
    }
    // A hole filled by a lens listed after the region with the hole.
    const Region berlubang(kotak(0, 0, 10, 10), "A", {kotak(4, 4, 6, 6)});
    const Region lensa(kotak(4, 4, 6, 6), "L");
    m.region = {berlubang, lensa};
    EXPECT_EQ(m.tanah_di(5, 5), &m.tanah.at("L"));
    EXPECT_EQ(m.tanah_di(5, 4.005), &m.tanah.at("A"));
    m.region = {lensa, berlubang};
    EXPECT_EQ(m.tanah_di(5, 5), &m.tanah.at("L"));
    EXPECT_EQ(m.tanah_di(5, 4.005), &m.tanah.at("L"));
    // Outside every region: within 0.01 of one, or nowhere.
    m.region = {A};
    EXPECT_EQ(m.tanah_di(10.005, 5), &m.tanah.at("A"));
    EXPECT_EQ(m.tanah_di(10.02, 5), nullptr);
    m.region = {};
    EXPECT_EQ(m.tanah_di(5, 5), nullptr);
    // A region whose soil is missing fails only when it is the one found.
    m.region = {A, Region(kotak(20, 0, 30, 10), "hilang")};
    EXPECT_EQ(m.tanah_di(5, 5), &m.tanah.at("A"));
    EXPECT_THROW(m.tanah_di(25, 5), kavreno::KeyError);
}

TEST(TanahTerdekatNonkaku, NearestSoftRegion) {
    Model m({{0, 10}, {40, 10}});
    m.tanah.emplace("A", tanah("A", 18));
    m.tanah.emplace("B", tanah("B", 19));
    Tanah keras = tanah("K", 25);
    keras.kaku = true;
    m.tanah.emplace("rigid:0", keras);
    m.region = {Region(kotak(0, 0, 10, 10), "A"), Region(kotak(20, 0, 30, 10), "B"),
                Region(kotak(12, 0, 18, 10), "rigid:0")};
    EXPECT_EQ(m.tanah_di(15, 5), &m.tanah.at("rigid:0"));
    EXPECT_EQ(m.tanah_terdekat_nonkaku(15, 5), &m.tanah.at("A"));  // equal distance 5: first listed
    EXPECT_EQ(m.tanah_terdekat_nonkaku(16, 5), &m.tanah.at("B"));
    m.region[0].lubang = {kotak(4, 4, 6, 6)};
    EXPECT_EQ(m.tanah_terdekat_nonkaku(5, 5), &m.tanah.at("A"));  // holes take no part
    m.region = {Region(kotak(12, 0, 18, 10), "rigid:0")};
    EXPECT_EQ(m.tanah_terdekat_nonkaku(5, 5), nullptr);
    m.region = {Region(kotak(0, 0, 10, 10), "hilang")};
    EXPECT_THROW(m.tanah_terdekat_nonkaku(5, 5), kavreno::KeyError);
    m.tanah.emplace("hilang", tanah("X", 1));
    m.region = {Region({{1, 1}}, "hilang")};  // not a polygon to the geometry library
    EXPECT_THROW(m.tanah_terdekat_nonkaku(5, 5), kavreno::GeometryError);
}

TEST(SigmaV, ColumnsAndWater) {
    Model m({{0, 10}, {10, 10}});
    m.tanah.emplace("A", tanah("A", 18, 21));
    m.region = {Region(kotak(0, -20, 10, 10), "A")};
    EXPECT_EQ(m.sigma_v(5, 10), 0.0);
    EXPECT_EQ(m.sigma_v(5, 12), 0.0);
    EXPECT_BITS_EQ(m.sigma_v(5, 0), 0.0 + 18 * (10.0 - 0.0));
    m.air = MukaAir({{0, 4}, {10, 4}});
    EXPECT_BITS_EQ(m.sigma_v(5, 0), (0.0 + 21 * (4.0 - 0.0)) + 18 * (10.0 - 4.0));
    m.air = MukaAir({{0, 12}, {10, 12}});
    EXPECT_BITS_EQ(m.sigma_v(5, 0), 0.0 + 21 * 10.0);
    m.air = MukaAir({{0, -1}, {10, -1}});
    EXPECT_BITS_EQ(m.sigma_v(5, 0), 0.0 + 18 * 10.0);
    // A gap in the column adds nothing.
    m.air.reset();
    m.region = {Region(kotak(0, 6, 10, 10), "A"), Region(kotak(0, -20, 10, 2), "A")};
    EXPECT_BITS_EQ(m.sigma_v(5, 0), (0.0 + 18 * (2.0 - 0.0)) + 18 * (10.0 - 6.0));
}

TEST(SigmaV, ContainmentBeatsEarlierNearRegion) {
    Model m({{0, 10}, {10, 10}});
    m.tanah.emplace("P", tanah("P", 20));
    m.tanah.emplace("Q", tanah("Q", 100));
    m.tanah.emplace("R", tanah("R", 18));
    m.region = {Region(kotak(0, 5, 10, 10), "P"), Region(kotak(0, 4.99, 10, 5), "Q"), Region(kotak(0, 0, 10, 4.99), "R")};
    EXPECT_EQ(m.tanah_di(5, (4.99 + 5.0) / 2.0), &m.tanah.at("P"));  // P is listed first and near
    const double s = ((0.0 + 18 * (4.99 - 0.0)) + 100 * (5.0 - 4.99)) + 20 * (10.0 - 5.0);
    EXPECT_BITS_EQ(m.sigma_v(5, 0), s);
}

TEST(SigmaV, VertexOnTheVerticalAndVerticalEdges) {
    // The vertical through x = 5 meets the ring vertex (5, 4) and the vertical edge at x = 8.
    Model m({{0, 10}, {10, 10}});
    m.tanah.emplace("A", tanah("A", 18));
    m.tanah.emplace("B", tanah("B", 30));
    m.region = {Region({{0, 0}, {5, 4}, {10, 0}, {10, 10}, {0, 10}}, "A"), Region({{0, -5}, {10, -5}, {10, 0}, {5, 4}, {0, 0}}, "B")};
    EXPECT_BITS_EQ(m.sigma_v(5, -5), (0.0 + 30 * (4.0 - -5.0)) + 18 * (10.0 - 4.0));
    m.region = {Region(kotak(2, -5, 8, 10), "A")};
    EXPECT_BITS_EQ(m.sigma_v(8, -5), 0.0 + 18 * 15.0);
}

TEST(Ru, SoilRuIsoLinesAndSaturatedHeight) {
    Model m({{0, 30}, {10, 30}});
    Tanah a = tanah("A", 18, 21);
    m.tanah.emplace("A", a);
    m.region = {Region(kotak(0, -10, 10, 30), "A")};
    EXPECT_THROW(m.ru_di(5, 5), kavreno::TypeError);  // no water description
    MukaAir air({}, "ru");
    air.ru = 0.3;
    m.air = air;
    EXPECT_EQ(m.ru_di(5, 5), 0.3);
    EXPECT_EQ(m.ru_di(5, 40), 0.3);
    EXPECT_EQ(m.ru_di(11, 5), 0.0);  // beyond the ground surface's x range
    // All steps above the threshold: 30 * d, and sigma_v saturated up to y + 30 d.
    const double d = 1.0;
    EXPECT_BITS_EQ(m.tinggi_jenuh_ru(5, 0), 30 * d);
    EXPECT_BITS_EQ(m.sigma_v(5, 0), 0.0 + 21 * 30.0);
    m.air->ru = 0.0;
    EXPECT_EQ(m.tinggi_jenuh_ru(5, 0), 0.0);
    EXPECT_BITS_EQ(m.sigma_v(5, 0), 0.0 + 18 * 30.0);
    EXPECT_EQ(m.tinggi_jenuh_ru(5, 30), 0.0);
    // Iso-lines: Ru 0.5 at the surface, 0.0 at y = 10.
    m.air->ru = 0.5;
    m.air->isoline = std::vector<Isoline>{{{{0, 10}, {10, 10}}, 0.0}};
    EXPECT_BITS_EQ(m.ru_di(5, 20), 0.25);
    EXPECT_EQ(m.tinggi_jenuh_ru(5, 0), 0.0);  // step 1 lies below the Ru 0 line
    EXPECT_BITS_EQ(m.tinggi_jenuh_ru(5, 10), 30 * (20.0 / 30));
}

TEST(Ru, SaturatedHeightSkipsNaNAndStopsAtZero) {
    // Steps 1..4 Ru 0.5, step 5 NaN, steps 6 and 7 Ru 0.5, step 8 Ru 0.
    Model m({{0, 30}, {10, 30}});
    Tanah halus = tanah("A", 18), nan_ru = tanah("N", 18), nol = tanah("Z", 18);
    halus.ru = 0.5;
    nan_ru.ru = NAN;
    nol.ru = 0.0;
    m.tanah.emplace("A", halus);
    m.tanah.emplace("N", nan_ru);
    m.tanah.emplace("Z", nol);
    m.region = {Region(kotak(0, 0, 10, 4.5), "A"), Region(kotak(0, 4.5, 10, 5.5), "N"),
                Region(kotak(0, 5.5, 10, 7.5), "A"), Region(kotak(0, 7.5, 10, 30), "Z")};
    EXPECT_EQ(m.ru_di(5, 2), 0.5);  // the soil's own Ru, though no water description exists
    EXPECT_BITS_EQ(m.tinggi_jenuh_ru(5, 0), 7.0);
}

TEST(Ru, SaturatedHeightUsesTheExtendedStep) {
    // The step height and the step elevations follow the 80-bit order of rounding.
    for (double y : {-0.7, 1e-9, 3.3, -17.123456789}) {
        Model m({{0, 10.3}, {10, 10.3}});
        m.tanah.emplace("A", tanah("A", 18));
        m.region = {Region(kotak(0, -20, 10, 10.3), "A")};
        MukaAir air({}, "ru");
        air.ru = 0.2;
        m.air = air;
        const double d = simpan(r80(r80(eksak(10.3) - eksak(y)) / 30));
        EXPECT_BITS_EQ(m.tinggi_jenuh_ru(5, y), 30.0 * d) << y;
    }
}

TEST(Model, DefaultsAndOwnContainers) {
    const Model m({{0, 0}, {1, 0}});
    EXPECT_TRUE(m.region.empty() && m.tanah.empty() && m.beban.empty() && m.perkuatan.empty());
    EXPECT_FALSE(m.air.has_value());
    EXPECT_EQ(m.gamma_w, 10.0);
    EXPECT_EQ(m.f_air, 1.0);
    EXPECT_EQ(m.Kh, 0.0);
    EXPECT_EQ(m.Kv, 0.0);
    EXPECT_EQ(m.gG, std::make_pair(1.0, 1.0));
    EXPECT_EQ(m.retak, 0.0);
    EXPECT_FALSE(m.retak_berair || m.dicermin);
    EXPECT_FALSE(m.gempa_sebaran.has_value() || m.fs_perlu.has_value());
    EXPECT_EQ(m.tol_geo, 0.01);
    EXPECT_EQ(m.w_min, 0.01);
    EXPECT_EQ(m.c_kaku_sisi, 200.0);

    Model a({{0, 0}}), b({{0, 0}});
    a.region.emplace_back(kotak(0, 0, 1, 1), "x");
    EXPECT_TRUE(b.region.empty());
    Region r1(kotak(0, 0, 1, 1), "x"), r2(kotak(0, 0, 1, 1), "x");
    r1.lubang.push_back(kotak(0.2, 0.2, 0.4, 0.4));
    EXPECT_TRUE(r2.lubang.empty());

    const MukaAir air({{0, 1}, {2, 1}});
    EXPECT_EQ(air.jenis, "gwt");
    EXPECT_EQ(air.ru, 0.0);
    EXPECT_FALSE(air.awal || air.isap || air.isoline);

    const Tanah t("s", 18, 20, 5, 30);
    EXPECT_FALSE(t.total || t.kaku || t.tak_mampat);
    EXPECT_EQ(t.X, 1.0);
    EXPECT_EQ(t.uc, 0.0);
    EXPECT_FALSE(t.ru || t.folia || t.piezo);

    const Beban q(5, 2, 10);
    EXPECT_EQ(q.q2, 10.0);
    EXPECT_EQ(q.qh, 0.0);
    EXPECT_EQ(q.kk, std::make_pair(1.0, 1.0));
    EXPECT_FALSE(q.lebar || q.z || q.hd);
}

TEST(Model, CopiesAndEquality) {
    Model a({{0, 0}, {10, 0}});
    a.tanah.emplace("A", tanah("A", 18));
    a.region.emplace_back(kotak(0, -5, 10, 0), "A");
    Model b = a;
    EXPECT_EQ(a, b);
    b.permukaan = {{0, 1}, {10, 1}};
    EXPECT_EQ(a.permukaan, (Polyline{{0, 0}, {10, 0}}));
    EXPECT_NE(a, b);
    b = a;
    b.fs_perlu = 1.5;
    EXPECT_NE(a, b);
}

namespace {

// Models whose regions stress the analysis context's edge tables: holes, a ring with a
// vertical edge and a repeated vertex, a self-crossing ring, a ring with a NaN height,
// and a region naming a missing soil.
// A surveyed section: a ground of 401 vertices rolling quickly over a few centimetre steps
// of height (each height met by many edges), on a flat bottom that spans it, over a row of
// twenty small blocks and a base, with an Ru water description.
Model model_survei() {
    Polyline tanah_;
    for (int k = 0; k <= 400; ++k) {
        const double x = k * 0.1;
        tanah_.push_back({x, std::round((8.0 - 0.05 * x + 0.5 * std::sin(x * 7.0)) * 100.0) / 100.0});
    }
    Model m(tanah_);
    for (const char* n : {"A", "B", "C"}) m.tanah.emplace(n, tanah(n, 18));
    Ring atas(tanah_.rbegin(), tanah_.rend());
    atas.push_back({0, 0});
    atas.push_back({40, 0});
    m.region = {Region(atas, "A")};
    for (int k = 0; k < 20; ++k)
        m.region.push_back(Region({{2.0 * k, -1}, {2.0 * k + 2, -1}, {2.0 * k + 1, 0}}, k % 2 ? "B" : "C"));
    m.region.push_back(Region(kotak(0, -10, 40, -1), "B"));
    m.air = MukaAir({}, "ru");
    m.air->ru = 0.25;
    return m;
}

std::vector<Model> model_tepi() {
    Model m({{0, 10}, {40, 10}});
    for (const char* n : {"A", "B", "C"}) m.tanah.emplace(n, tanah(n, 18));
    m.tanah.at("C").kaku = true;
    const double nan = std::nan("");
    std::vector<Model> hasil;
    m.region = {Region({{0, 0}, {20, 0}, {20, 0}, {30, 10}, {0, 10}}, "A", {kotak(4, 4, 6, 6), kotak(8, 2, 9, 9)}),
                Region(kotak(0, -10, 40, 0), "B"), Region({{20, 0}, {40, 10}, {40, 0}, {20, 10}}, "C")};
    hasil.push_back(m);
    m.region = {Region({{0, 0}, {10, nan}, {20, 0}, {20, 10}}, "A"), Region(kotak(0, -10, 40, 0), "B"),
                Region(kotak(10, 0, 30, 10), "hilang")};
    hasil.push_back(m);
    hasil.push_back(model_survei());
    return hasil;
}

std::string nama_di(const Tanah* t) { return t ? t->nama : "-"; }

}  // namespace

// The context's tables give every point the answer of the per-point tests, and a box they
// settle as one soil holds that soil at every point of it.
TEST(PetaTepi, SameAnswersAsThePointTests) {
    std::vector<double> xs, ys;
    for (int k = -4; k <= 172; ++k) xs.push_back(k * 0.25);
    for (int k = -48; k <= 48; ++k) ys.push_back(k * 0.25);
    for (double v : {0.005, 0.01, 0.015, 9.99, 10.005, 19.995, 20.01}) xs.push_back(v), ys.push_back(v);
    xs.push_back(std::nan(""));
    ys.push_back(-std::numeric_limits<double>::infinity());
    auto lookup = [](const Model& m, double x, double y) {
        try {
            return nama_di(m.tanah_di(x, y));
        } catch (const kavreno::KeyError&) {
            return std::string("KeyError");
        }
    };
    std::vector<int> putus_per_model;
    for (const Model& m : model_tepi()) {
        std::vector<std::string> umum;
        for (double x : xs)
            for (double y : ys) umum.push_back(lookup(m, x, y));  // no context: the rings walked per point
        const KonteksAnalisis k(m);
        const PetaTepi& peta = k.peta_tepi();
        std::size_t j = 0;
        for (double x : xs)
            for (double y : ys) {
                ASSERT_EQ(lookup(m, x, y), umum[j++]) << x << " " << y;
                for (std::size_t i = 0; i < m.region.size(); ++i) {
                    ASSERT_EQ(peta.dalam(i, x, y), dalam_region(m.region[i], x, y)) << i << " " << x << " " << y;
                    bool dekat = false;
                    for (const Ring* r : cincin(m.region[i])) dekat = dekat || _dekat_poligon(x, y, *r, TOL_REGION);
                    ASSERT_EQ(peta.dekat(i, x, y), dekat) << i << " " << x << " " << y;
                }
            }
        int putus = 0;
        for (std::size_t a = 0; a + 3 < xs.size() - 8; a += 3)
            for (std::size_t b = 0; b + 2 < ys.size() - 8; b += 2) {
                const Tanah* t = nullptr;
                if (!peta.tanah_kotak(k.tanah.data(), k.pita_y.data(), xs[a], xs[a + 3], ys[b], ys[b + 2], &t)) continue;
                ++putus;
                for (std::size_t i = a; i <= a + 3; ++i)
                    for (std::size_t u = b; u <= b + 2; ++u)
                        ASSERT_EQ(nama_di(t), umum[i * ys.size() + u]) << xs[i] << " " << ys[u];
            }
        putus_per_model.push_back(putus);
    }
    EXPECT_GT(putus_per_model[0], 100);
    EXPECT_EQ(putus_per_model[1], 0);  // a ring with a NaN height spans every height: always per point
}

// The vertical stress and the Ru path through the context's edge tables, columns and the
// halving on the rising ground, bit for bit as the scans over every region and edge.
TEST(PetaTepi, VerticalStressAndRuAsTheScans) {
    std::vector<Model> semua = model_tepi();
    semua[0].air = MukaAir({{0, 4}, {40, 6}});
    semua[1].region.pop_back();  // the region without its soil record throws in both alike
    std::vector<double> xs, ys;
    for (int k = -4; k <= 172; ++k) xs.push_back(k * 0.25 + 0.013);
    for (double v : {0.0, 0.1, 2.0, 19.95, 20.0, 40.0}) xs.push_back(v);
    for (int k = -44; k <= 44; ++k) ys.push_back(k * 0.25);
    for (const Model& m : semua) {
        std::vector<double> umum;
        for (double x : xs)
            for (double y : ys) {
                umum.push_back(m.sigma_v(x, y));
                if (m.air && m.air->jenis == "ru") umum.push_back(m.ru_di(x, y)), umum.push_back(m.tinggi_jenuh_ru(x, y));
            }
        const KonteksAnalisis k(m);
        std::size_t j = 0;
        for (double x : xs)
            for (double y : ys) {
                ASSERT_BITS_EQ(m.sigma_v(x, y), umum[j++]) << x << " " << y;
                if (m.air && m.air->jenis == "ru") {
                    ASSERT_BITS_EQ(m.ru_di(x, y), umum[j++]) << x << " " << y;
                    ASSERT_BITS_EQ(m.tinggi_jenuh_ru(x, y), umum[j++]) << x << " " << y;
                }
                std::size_t pertama = m.region.size();
                for (std::size_t i = 0; i < m.region.size() && pertama == m.region.size(); ++i)
                    if (dalam_region(m.region[i], x, y)) pertama = i;
                ASSERT_EQ(k.peta_tepi().wilayah_dalam(x, y), pertama) << x << " " << y;
            }
    }
}

// Boxes beside slanted edges, low and high in their bands of height: a box the edge tables
// settle holds that soil (or none) at every point, as the rings walked point by point say.
TEST(PetaTepi, BoxesBesideSlantedEdgesAsTheirPoints) {
    Model m({{-10, 14}, {50, 14}});
    m.tanah.emplace("A", tanah("A", 18));
    m.tanah.emplace("B", tanah("B", 19));
    m.region = {Region({{0, 0}, {40, 0}, {30, 10}, {8, 14}, {-5, 6}}, "A", {{{10, 3}, {16, 2}, {13, 8}}}),
                Region(kotak(-8, -6, 44, 0), "B")};
    std::vector<const Tanah*> rekaman{&m.tanah.at("A"), &m.tanah.at("B")};
    const PetaTepi peta(m.region);
    int putus = 0, miring = 0;
    for (const auto& [lebar, tinggi] : {std::pair{0.3, 0.2}, {1.1, 0.05}, {0.05, 0.9}})
        for (double x0 = -6.0; x0 < 42; x0 += 0.37)
            for (double y0 = -1.0; y0 < 15; y0 += 0.29) {
                const Tanah* t = nullptr;
                if (!peta.tanah_kotak(rekaman.data(), nullptr, x0, x0 + lebar, y0, y0 + tinggi, &t)) continue;
                ++putus;
                // Within the x range that a slanted edge of A sweeps over the box's band.
                if ((x0 + lebar > 30 && x0 < 40 && y0 < 10) || (x0 + lebar > -5 && x0 < 8 && y0 > 6))
                    ++miring;
                for (int a = 0; a <= 4; ++a)
                    for (int b = 0; b <= 4; ++b) {
                        const double x = a == 4 ? x0 + lebar : x0 + lebar * a / 4;
                        const double y = b == 4 ? y0 + tinggi : y0 + tinggi * b / 4;
                        const Tanah* p = m.tanah_di(x, y);
                        ASSERT_EQ(nama_di(t), nama_di(p)) << x0 << " " << y0 << " " << lebar << " at " << x << " " << y;
                    }
            }
    EXPECT_GT(putus, 3000);
    EXPECT_GT(miring, 200);
}

// The check for a line with finite points and x never falling, on lines with infinities and
// values that are not numbers in either coordinate at any place, falling and level steps, as
// the plain point-by-point test says.
TEST(Model, RisingFiniteLineAsThePlainTest) {
    auto polos = [](const Polyline& g) {
        if (g.size() < 2) return false;
        for (std::size_t k = 0; k < g.size(); ++k) {
            if (!std::isfinite(g[k].x) || !std::isfinite(g[k].y)) return false;
            if (k > 0 && g[k].x < g[k - 1].x) return false;
        }
        return true;
    };
    const double nilai[] = {0.0, -0.0, 1.5, -2.0, 1e308, -1e308, 5e-324, INFINITY, -INFINITY, NAN};
    std::uint64_t s = 88172645463325252ull;
    int ya = 0, tidak = 0;
    for (int u = 0; u < 20000; ++u) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        const std::size_t n = s % 6;
        Polyline g;
        double x = -3;
        for (std::size_t k = 0; k < n; ++k) {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            x += static_cast<double>(s % 5) - 1.0;  // mostly rising, sometimes level or falling
            g.push_back({x, static_cast<double>(s % 7)});
            if (s % 11 == 0) g.back().x = nilai[(s >> 8) % 10];
            if (s % 13 == 0) g.back().y = nilai[(s >> 16) % 10];
        }
        const bool b = garis_naik_hingga(g);
        ASSERT_EQ(b, polos(g)) << u;
        (b ? ya : tidak) += 1;
    }
    EXPECT_GT(ya, 3000);
    EXPECT_GT(tidak, 3000);
}

// Tall boxes over several bands of height of a zigzag edge and a hole: a box the edge tables
// settle holds that soil (or none) at every point, as the rings walked point by point say,
// where its bands all agree and where some lie inside the region and some outside.
TEST(PetaTepi, BoxesOverSeveralBandsAsTheirPoints) {
    Model m({{-10, 14}, {50, 14}});
    m.tanah.emplace("A", tanah("A", 18));
    m.tanah.emplace("B", tanah("B", 19));
    // Steps in and out at heights 2 and 4 and 6, zigzags above, a long slanted edge on the left.
    m.region = {Region({{0, 0}, {20, 0}, {20, 2}, {12, 2}, {12, 4}, {22, 4}, {22, 6}, {14, 6}, {21, 8}, {15, 10},
                        {2, 10}, {-1, 1}},
                       "A", {{{3, 3}, {7, 2.5}, {8, 7.5}, {4, 7}}}),
                Region(kotak(-6, -4, 30, 12), "B")};
    std::vector<const Tanah*> rekaman{&m.tanah.at("A"), &m.tanah.at("B")};
    const PetaTepi peta(m.region);
    const double tinggi_titik[] = {0, 1, 2, 2.5, 3, 4, 6, 7, 7.5, 8, 10};
    int putus = 0, lintas = 0, campur = 0;
    for (const auto& [lebar, tinggi] : {std::pair{0.2, 3.1}, {1.3, 2.3}, {0.05, 9.0}, {0.4, 0.7}})
        for (double x0 = -2.0; x0 < 23; x0 += 0.23)
            for (double y0 = -1.0; y0 < 11; y0 += 0.31) {
                const Tanah* t = nullptr;
                if (!peta.tanah_kotak(rekaman.data(), nullptr, x0, x0 + lebar, y0, y0 + tinggi, &t)) continue;
                ++putus;
                int pita = 0;
                for (const double h : tinggi_titik) pita += y0 < h && h <= y0 + tinggi;
                if (pita > 0) ++lintas;
                if (pita > 0 && t == &m.tanah.at("A")) ++campur;
                for (int a = 0; a <= 4; ++a)
                    for (int b = 0; b <= 12; ++b) {
                        const double x = a == 4 ? x0 + lebar : x0 + lebar * a / 4;
                        const double y = b == 12 ? y0 + tinggi : y0 + tinggi * b / 12;
                        ASSERT_EQ(nama_di(t), nama_di(m.tanah_di(x, y)))
                            << x0 << " " << y0 << " " << lebar << " " << tinggi << " at " << x << " " << y;
                    }
                // The heights of the region's vertices themselves, where bands meet.
                for (const double h : tinggi_titik) {
                    if (h < y0 || h > y0 + tinggi) continue;
                    for (const double x : {x0, x0 + lebar / 3, x0 + lebar})
                        ASSERT_EQ(nama_di(t), nama_di(m.tanah_di(x, h))) << x0 << " " << y0 << " at " << x << " " << h;
                }
            }
    EXPECT_GT(putus, 1500);
    EXPECT_GT(lintas, 600);
    EXPECT_GT(campur, 300);
}

// A slice base's strength is the same with the context's one-soil shortcut as with the
// lookup of every sample: bits, rigid-body flag and exceptions, in and out of the crack zone.
TEST(PetaTepi, SliceStrengthSameWithAndWithoutContext) {
    auto kuat = [](const Model& m, const std::vector<Titik>& pts, std::size_t i) {
        bool kena = false;
        try {
            const auto [c, phi, n] = cphi_irisan(m, pts, i, pts.front().x, pts.back().x, pts.size() - 1, &kena);
            return std::to_string(kavreno::test::bits(c)) + " " + std::to_string(kavreno::test::bits(phi)) + " " +
                   std::to_string(n) + (kena ? " rigid" : "");
        } catch (const kavreno::Error& e) {
            return std::string(e.what());
        }
    };
    std::vector<std::vector<Titik>> bidang;
    for (int s = 0; s < 12; ++s) {
        std::vector<Titik> pts;
        for (int k = 0; k <= 20; ++k) {
            const double x = -2 + 2.1 * k + 0.1 * s;
            pts.push_back({x, y_lingkaran_bawah({20.0 + s, 30.0 - s, 25.0 + s}, x)});
        }
        bidang.push_back(pts);
    }
    bidang.push_back({{0, 5}, {5, 5}, {5, -3}, {25, 2}, {38, 9.999}});  // a vertical base and a hair below the ground
    for (Model m : model_tepi())
        for (const double retak : {0.0, 3.0}) {
            m.retak = retak;
            std::vector<std::string> umum;
            for (const auto& pts : bidang)
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) umum.push_back(kuat(m, pts, i));
            const KonteksAnalisis k(m);
            std::size_t j = 0;
            for (const auto& pts : bidang)
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) ASSERT_EQ(kuat(m, pts, i), umum[j++]) << i;
        }
}

namespace {

// n layers over the whole width, each with a soil of its own, the interfaces flat or slanted,
// some of them holding the water of their own soil; `lubang` puts a hole in one layer, `aneh`
// (not zero) a vertex of that x in another, `dasar` a base region under the whole stack and
// beside it.
Model model_lapis(int n, double miring, bool lubang, double aneh, bool dasar) {
    Model m({{-10, 0}, {50, 0}});
    auto batas = [&](int i, double x) { return -3.0 - 11.9 * i / n + miring * x; };
    for (int i = 0; i < n; ++i) {
        const std::string id = "L" + std::to_string(i);
        Tanah t = tanah("L", 18 + i % 3);
        t.nama = id;
        if (i % 5 == 1) t.uc = -2.0 - i;
        if (i % 7 == 3) t.piezo = Polyline{{-10, -4}, {50, -6}};
        m.tanah.emplace(id, t);
        Ring r{{-10, batas(i + 1, -10)}, {50, batas(i + 1, 50)}, {50, batas(i, 50)}, {-10, batas(i, -10)}};
        if (aneh != 0.0 && i == n / 3) r.insert(r.begin() + 1, Titik{aneh, batas(i + 1, 20)});
        std::vector<Ring> holes;
        if (lubang && i == n / 2) holes.push_back({{10, batas(i + 1, 10) + 1e-3}, {30, batas(i + 1, 30) + 1e-3},
                                                   {30, batas(i, 30) - 1e-3}, {10, batas(i, 10) - 1e-3}});
        m.region.emplace_back(r, id, holes);
    }
    if (dasar) {
        m.tanah.emplace("D", tanah("D", 21));
        m.tanah.at("D").uc = 3.0;
        m.region.emplace_back(Ring{{-20, -40}, {60, -40}, {60, 1}, {50, 1}, {50, -20}, {-10, -20}, {-10, 1}, {-20, 1}},
                              "D");
    }
    return m;
}

}  // namespace

// A point of a stack of layers looks only at the layers its height reaches: the soil, the
// first region holding the point and the pore pressure are what the scans over every region
// give, on the interfaces, a rounding step either side of them and at the edge of the
// nearness band.
TEST(PetaTepi, StackedLayersAsTheScans) {
    struct Kasus {
        int n;
        double miring;
        bool lubang;
        double aneh;
        bool dasar;
    };
    constexpr double INF = std::numeric_limits<double>::infinity();
    const Kasus kasus[] = {{40, 0.0, false, 0.0, false},  {40, 0.05, true, 0.0, false},
                           {24, -0.03, false, std::nan(""), false}, {30, 0.0, false, INF, false},
                           {30, 0.01, false, -INF, true}, {64, 0.0, true, 0.0, true},
                           {17, 0.02, false, 0.0, true}};
    for (const Kasus& c : kasus) {
        const Model m = model_lapis(c.n, c.miring, c.lubang, c.aneh, c.dasar);
        std::vector<double> xs{-10.0, -9.995, 0.0, 9.99, 10.0, 20.0, 29.99, 30.0, 50.0, 50.01, std::nan("")};
        for (int k = -3; k <= 52; k += 5) xs.push_back(k + 0.37);
        std::vector<double> ys{0.5, -40.0, -20.0, -25.0, std::nan(""), std::numeric_limits<double>::infinity()};
        for (int i = 0; i <= c.n; i += (i < 3 || i > c.n - 3 ? 1 : 3)) {
            const double y = -3.0 - 11.9 * i / c.n;
            for (double d : {0.0, TOL_REGION, -TOL_REGION, 1e-3, -1e-3}) {
                const double v = y + d;
                ys.push_back(v);
                ys.push_back(std::nextafter(v, -INFINITY));
                ys.push_back(std::nextafter(v, INFINITY));
            }
        }
        struct Jawab {
            std::string tanah;
            std::size_t pertama;
            double u;
        };
        std::vector<Jawab> umum;
        auto jawab = [&](double x, double y) {
            std::size_t pertama = m.region.size();
            for (std::size_t i = 0; i < m.region.size() && pertama == m.region.size(); ++i)
                if (dalam_region(m.region[i], x, y)) pertama = i;
            return Jawab{nama_di(m.tanah_di(x, y)), pertama, _u_titik(m, x, y, -10, 50)};
        };
        for (double x : xs)
            for (double y : ys) umum.push_back(jawab(x, y));  // no context: every region walked
        const KonteksAnalisis k(m);
        std::size_t j = 0;
        for (double x : xs)
            for (double y : ys) {
                const Jawab& a = umum[j++];
                ASSERT_EQ(nama_di(m.tanah_di(x, y)), a.tanah) << c.n << " " << x << " " << y;
                ASSERT_EQ(k.peta_tepi().wilayah_dalam(x, y), a.pertama) << c.n << " " << x << " " << y;
                ASSERT_BITS_EQ(_u_titik(m, x, y, -10, 50), a.u) << c.n << " " << x << " " << y;
            }
    }
}

namespace {

// Slopes with Ru water that reach every route of the Ru pore pressure: a constant Ru, Ru
// iso-lines covering part of the section, a soil with its own Ru, a hole, a gap between
// regions, a total-stress soil and a Ru that is not a number at one iso-line.
std::vector<Model> model_ru() {
    std::vector<Model> hasil;
    auto dasar = [] {
        Model m({{-10, 0}, {10, 0}, {25, 8}, {50, 8}});
        m.tanah.emplace("A", tanah("A", 18.5, 19.5));
        m.tanah.emplace("B", tanah("B", 19.0, 20.0));
        m.region = {Region({{-10, -3}, {50, -3}, {50, 8}, {25, 8}, {10, 0}, {-10, 0}}, "A"),
                    Region(kotak(-10, -15, 50, -3), "B")};
        m.air = MukaAir({}, "ru");
        m.air->ru = 0.3;
        return m;
    };
    hasil.push_back(dasar());
    Model iso = dasar();
    iso.air->isoline = std::vector<Isoline>{{{{-5, -2}, {30, 2}}, 0.5}, {{{0, -8}, {60, -6}}, 0.0}};
    hasil.push_back(iso);
    Model sendiri = dasar();
    sendiri.tanah.at("B").ru = 0.45;
    sendiri.region[0].lubang = {kotak(15, 1, 20, 3)};
    sendiri.region.push_back(Region(kotak(15.5, 1.5, 19.5, 2.5), "B"));
    hasil.push_back(sendiri);
    Model celah = dasar();
    celah.region[1] = Region(kotak(-10, -15, 50, -3.005), "B");  // 5 mm below the upper layer
    celah.tanah.at("A").total = true;
    celah.air->ru = 0.0;
    celah.air->isoline = std::vector<Isoline>{{{{-10, -6}, {50, -6}}, std::numeric_limits<double>::quiet_NaN()}};
    hasil.push_back(celah);
    Model nol = dasar();
    nol.air->ru = 1e-13;
    hasil.push_back(nol);
    return hasil;
}

// Points on vertical lines as the slice sides ask for them (thirty up one line), lines
// through vertices and crossings, points on edges, beyond the section and above the ground.
std::vector<Titik> titik_ru() {
    std::vector<Titik> p;
    for (double x : {-12.0, -10.0, -4.3, 0.0, 10.0, 12.5, 15.0, 17.25, 19.5, 25.0, 31.1, 50.0, 55.0}) {
        for (int k = 0; k < 30; ++k) p.push_back({x, -14.0 + (static_cast<double>(k) + 0.5) * 23.0 / 30});
        for (double y : {-3.0, -3.005, -3.0025, 0.0, 1.0, 1.5, 2.5, 3.0, 8.0, 9.0}) p.push_back({x, y});
    }
    // Alternating lines, so that what is kept of one line is never read for another.
    for (int k = 0; k < 40; ++k) p.push_back({k % 2 ? 12.0 : 18.0, -10.0 + 0.37 * k});
    return p;
}

}  // namespace

TEST(Model, RuPorePressureSameWithAndWithoutContext) {
    const std::vector<Titik> pts = titik_ru();
    for (const Model& m : model_ru()) {
        std::vector<double> tanpa;
        for (const Titik& p : pts) {
            tanpa.push_back(m.ru_di(p.x, p.y));
            tanpa.push_back(m.tinggi_jenuh_ru(p.x, p.y));
            tanpa.push_back(m.sigma_v(p.x, p.y));
            tanpa.push_back(_u_titik(m, p.x, p.y, -5.0, 40.0));
        }
        // Twice, each in a context of its own: the second must not read what the first kept.
        for (int putaran = 0; putaran < 2; ++putaran) {
            KonteksAnalisis k(m);
            std::size_t i = 0;
            for (const Titik& p : pts) {
                SCOPED_TRACE(::testing::Message() << "x " << p.x << " y " << p.y);
                EXPECT_BITS_EQ(m.ru_di(p.x, p.y), tanpa[i]);
                EXPECT_BITS_EQ(m.tinggi_jenuh_ru(p.x, p.y), tanpa[i + 1]);
                EXPECT_BITS_EQ(m.sigma_v(p.x, p.y), tanpa[i + 2]);
                EXPECT_BITS_EQ(_u_titik(m, p.x, p.y, -5.0, 40.0), tanpa[i + 3]);
                i += 4;
            }
        }
    }
}

TEST(Model, RuColumnOfOneContextNotReadByAnother) {
    // Two models in turn at the same x: each context's line is its own.
    std::vector<Model> m = model_ru();
    const double x = 12.5;
    for (int k = 0; k < 6; ++k) {
        const Model& a = m[static_cast<std::size_t>(k % 2)];
        const double y = -10.0 + k;
        const double tanpa = a.sigma_v(x, y);
        const KonteksAnalisis konteks(a);
        EXPECT_BITS_EQ(a.sigma_v(x, y), tanpa);
    }
}

TEST(Model, RuSaturatedHeightOfAConstantRu) {
    // Ru 0.3 everywhere below the ground: the whole column, 30 steps of (ytop - y) / 30.
    const Model m = model_ru()[0];
    const KonteksAnalisis k(m);
    EXPECT_BITS_EQ(m.tinggi_jenuh_ru(0.0, -6.0), 30.0 * (6.0 / 30.0));
    // Ru 1e-13 is not above 1e-12: nothing saturated.
    const Model nol = model_ru()[4];
    const KonteksAnalisis kn(nol);
    EXPECT_BITS_EQ(nol.tinggi_jenuh_ru(0.0, -6.0), 0.0);
    // Beyond the ground's x range no line covers x: Ru 0.0.
    EXPECT_BITS_EQ(m.ru_di(60.0, -6.0), 0.0);
}

TEST(Model, RuSideWaterSameWithAndWithoutContext) {
    // The thirty points of a slice side read as one line in a context, one by one without.
    for (const Model& m : model_ru()) {
        std::vector<std::pair<double, double>> tanpa;
        std::vector<Titik> sisi;
        for (double x : {-12.0, -4.3, 0.0, 10.0, 12.5, 17.25, 25.0, 31.1, 55.0})
            for (double yb : {-14.0, -3.0025, -1.0, 0.0, 2.0, 8.5}) sisi.push_back({x, yb});
        for (const Titik& p : sisi) tanpa.push_back(_air_sisi(m, p.x, p.y, -5.0, 40.0, p.x == 0.0, false));
        const KonteksAnalisis k(m);
        for (std::size_t i = 0; i < sisi.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "x " << sisi[i].x << " yb " << sisi[i].y);
            const auto [P, y] = _air_sisi(m, sisi[i].x, sisi[i].y, -5.0, 40.0, sisi[i].x == 0.0, false);
            EXPECT_BITS_EQ(P, tanpa[i].first);
            EXPECT_BITS_EQ(y, tanpa[i].second);
        }
    }
}

// Lines asked in every order: rising through the ground's segments and the strips between
// vertex x, falling back, jumping far and back, a line asked again, and the points of one line
// falling as well as rising. What a line keeps for the next (the ground segment, the strip,
// the first crossing above the last point, a gap's proved soil) must give the point path's
// values wherever the next lies. A ground and layers of several slanted segments, a thin layer
// and a soil of its own Ru among the models.
TEST(Model, RuLinesInAnyOrderAsThePointPath) {
    std::vector<Model> modele = model_ru();
    Model lapis({{-10, 0}, {0, 1}, {6, 1.5}, {10, 4}, {18, 9}, {30, 9.5}, {50, 10}});
    lapis.tanah.emplace("A", tanah("A", 18.5, 19.5));
    lapis.tanah.emplace("B", tanah("B", 19.0, 20.0));
    lapis.tanah.emplace("C", tanah("C", 20.5, 21.0));
    lapis.region = {Region({{-10, -2}, {12, 0.5}, {50, 1}, {50, 10}, {30, 9.5}, {18, 9}, {10, 4}, {6, 1.5}, {0, 1},
                            {-10, 0}},
                           "A"),
                    Region({{-10, -2.05}, {12, 0.45}, {50, 0.95}, {50, 1}, {12, 0.5}, {-10, -2}}, "C"),
                    Region({{-10, -15}, {50, -15}, {50, 0.95}, {12, 0.45}, {-10, -2.05}}, "B")};
    lapis.air = MukaAir({}, "ru");
    lapis.air->ru = 0.3;
    modele.push_back(lapis);
    std::vector<double> xs;
    for (int k = 0; k < 60; ++k) xs.push_back(-9.7 + 0.97 * k);  // rising
    for (int k = 59; k >= 0; k -= 3) xs.push_back(-9.55 + 0.97 * k);  // falling
    for (int k = 0; k < 12; ++k) xs.push_back(k % 2 ? 44.3 - k : -8.1 + k);  // far and back
    xs.push_back(xs.back());  // the same line again
    for (const Model& m : modele) {
        std::vector<double> tanpa;
        std::vector<std::pair<double, double>> sisi_tanpa;
        auto titik = [](double x, int k) { return -13.0 + 0.83 * k + 0.001 * x; };
        for (double x : xs) {
            for (int k = 0; k < 28; ++k) tanpa.push_back(_u_titik(m, x, titik(x, k), -10.0, 50.0));
            for (int k = 27; k >= 0; k -= 4) tanpa.push_back(_u_titik(m, x, titik(x, k), -10.0, 50.0));
            sisi_tanpa.push_back(_air_sisi(m, x, titik(x, 2), -10.0, 50.0));
        }
        const KonteksAnalisis konteks(m);
        std::size_t i = 0, j = 0;
        for (double x : xs) {
            SCOPED_TRACE(::testing::Message() << "x " << x);
            for (int k = 0; k < 28; ++k) ASSERT_BITS_EQ(_u_titik(m, x, titik(x, k), -10.0, 50.0), tanpa[i++]) << k;
            for (int k = 27; k >= 0; k -= 4) ASSERT_BITS_EQ(_u_titik(m, x, titik(x, k), -10.0, 50.0), tanpa[i++]) << k;
            const auto [P, y] = _air_sisi(m, x, titik(x, 2), -10.0, 50.0);
            ASSERT_BITS_EQ(P, sisi_tanpa[j].first);
            ASSERT_BITS_EQ(y, sisi_tanpa[j].second);
            ++j;
        }
    }
}

// Rings whose bands of height would hold far more edges than the ring (the teeth of a comb,
// each edge spanning nearly every band) are looked up through a tree; the trees of several
// such rings, a hole between them and plain rings after them share one table: every point
// finds the first region and the soil that the scans over every region give.
TEST(PetaTepi, SeveralCombsAsTheScans) {
    Model m({{-5, 12}, {400, 12}});
    auto sisir = [](double x0, int gigi, double tinggi, double dasar = -1.0) {
        Ring r{{x0, dasar}};
        for (int i = 0; i < gigi; ++i) {
            r.push_back({x0 + 2.0 * i, 0.0});
            r.push_back({x0 + 2.0 * i + 1.0, tinggi + 0.001 * i});
        }
        r.push_back({x0 + 2.0 * gigi, dasar});
        return r;
    };
    const char* nama[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        Tanah t = tanah(nama[i], 17 + i);
        t.nama = nama[i];
        m.tanah.emplace(nama[i], t);
    }
    m.region.emplace_back(sisir(0.0, 40, 10.0), "A");
    m.region.emplace_back(sisir(100.0, 55, 7.0), "B",
                          std::vector<Ring>{sisir(101.0, 30, -0.5, -0.95), Ring{{180, -0.9}, {200, -0.9}, {200, -0.2}}});
    m.region.emplace_back(Ring{{-5, -3}, {400, -3}, {400, -1}, {-5, -1}}, "C");
    m.region.emplace_back(sisir(250.0, 70, 9.0), "D");
    std::vector<double> xs, ys;
    for (double x = -6.0; x <= 400.0; x += 0.37) xs.push_back(x);
    for (double x : {0.0, 1.0, 100.0, 101.0, 102.0, 190.0, 250.0, 251.0}) xs.push_back(x);
    for (double y = -3.5; y <= 11.5; y += 0.13) ys.push_back(y);
    for (double y : {-1.0, 0.0, 10.0, 7.0, -0.5, -0.95, -0.9, 9.0}) ys.push_back(y);
    std::vector<std::pair<std::string, std::size_t>> umum;
    for (double x : xs)
        for (double y : ys) {
            std::size_t pertama = m.region.size();
            for (std::size_t i = 0; i < m.region.size() && pertama == m.region.size(); ++i)
                if (dalam_region(m.region[i], x, y)) pertama = i;
            umum.emplace_back(nama_di(m.tanah_di(x, y)), pertama);
        }
    const KonteksAnalisis k(m);
    std::size_t j = 0, dalam = 0;
    for (double x : xs)
        for (double y : ys) {
            const auto& [t, pertama] = umum[j++];
            ASSERT_EQ(nama_di(m.tanah_di(x, y)), t) << x << " " << y;
            ASSERT_EQ(k.peta_tepi().wilayah_dalam(x, y), pertama) << x << " " << y;
            dalam += pertama != m.region.size() && pertama != 2;
        }
    EXPECT_GT(dalam, 1000u);  // the combs' teeth are met, not only the strip beneath them
}

namespace {

// A random layered section under Ru water of one constant line: a ground of a few segments,
// layers below it between polylines of their own vertex x, rings in either direction and
// regions in any order, two layers now and then of one soil, and now and then a small block
// by the ground listed first (its corner within the nearness band of the ground's sliver).
Model model_ru_acak(std::uint64_t benih) {
    std::uint64_t s = benih * 0x9E3779B97F4A7C15ull + 1;
    auto acak = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<double>(s >> 11) * 0x1p-53;
    };
    auto garis = [&](double y0, double sebar, int n) {
        Polyline p{{-20.0, y0 + sebar * acak()}};
        for (int i = 1; i < n; ++i) p.push_back({-20.0 + 60.0 * (i + 0.6 * (acak() - 0.5)) / n, y0 + sebar * acak()});
        p.push_back({40.0, y0 + sebar * acak()});
        return p;
    };
    Model m(garis(2.0, 9.0, 2 + static_cast<int>(acak() * 5)));
    const char* nama[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) m.tanah.emplace(nama[i], tanah(nama[i], 17.0 + i * 0.7, 19.0 + i * 0.55));
    const int nlapis = 1 + static_cast<int>(acak() * 3);
    std::vector<Polyline> batas{m.permukaan};
    for (int i = 0; i < nlapis; ++i) batas.push_back(garis(-1.0 - 4.0 * i, 1.5, 2 + static_cast<int>(acak() * 4)));
    batas.push_back({{-20.0, -30.0}, {40.0, -30.0}});
    for (std::size_t i = 0; i + 1 < batas.size(); ++i) {
        Ring r(batas[i + 1].begin(), batas[i + 1].end());
        for (auto it = batas[i].rbegin(); it != batas[i].rend(); ++it) r.push_back(*it);
        if (acak() < 0.5) std::reverse(r.begin(), r.end());
        m.region.emplace_back(r, acak() < 0.2 && i > 0 ? m.region.back().tanah : std::string(nama[i % 4]));
    }
    if (acak() < 0.4) std::reverse(m.region.begin(), m.region.end());
    if (acak() < 0.3) {
        const Titik& v = m.permukaan[1];
        m.region.insert(m.region.begin(), Region(kotak(v.x - 0.004, v.y - 1.0, v.x + 2.0, v.y - 0.003), "D"));
    }
    m.air = MukaAir({}, "ru");
    m.air->ru = acak() < 0.8 ? 0.3 : 1e-13;
    m.f_air = acak() < 0.7 ? 1.0 : 0.85;
    return m;
}

}  // namespace

// The Ru pressure of a constant Ru line, read in one pass over a line, is the column's and the
// sorted boundaries' own, point for point (and the saturated height the scan's): on random sections, lines anywhere (by vertices and
// the ground's vertices too) and thirty points up each as a slice side asks, single points as a
// base asks, points on and a rounding step beside each crossing and the ground, and none above it.
// The last sections have a slanted band over them whose edges cross the interfaces inside the
// strips, so that a strip's crossings change their order from line to line.
TEST(Model, RuPlainLineAsTheColumnSteps) {
    for (std::uint64_t benih = 1; benih <= 80; ++benih) {
        Model m = model_ru_acak(benih);
        if (benih > 60) {
            const double t = 0.05 * static_cast<double>(benih - 60);
            m.region.insert(m.region.begin() + static_cast<std::ptrdiff_t>(benih % 2),
                            Region(Ring{{-20.0, -4.0 - t}, {40.0, 4.0 + t}, {40.0, 4.6 + t}, {-20.0, -3.3 - t}}, "C"));
        }
        std::vector<double> xs;
        for (int i = 0; i < 90; ++i) xs.push_back(-19.9 + 59.8 * ((i * 37) % 90) / 90.0 + 1e-3 * static_cast<double>(benih));
        for (const Titik& p : m.permukaan) xs.insert(xs.end(), {p.x, std::nextafter(p.x, -1e9), std::nextafter(p.x, 1e9)});
        for (const Region& r : m.region)
            for (const Titik& p : r.titik) xs.push_back(std::nextafter(p.x, 1e9));
        std::vector<double> tanpa, jenuh;
        std::vector<std::vector<double>> kolom;
        for (double x : xs) {
            const double ytop = y_polyline(m.permukaan, x);
            std::vector<double> ys;
            for (int k = 0; k < 30; ++k) ys.push_back(-29.0 + ((static_cast<double>(k) + 0.5) * (ytop + 29.0)) / 30);
            for (double v : {ytop, -1.0, -5.0, -9.0}) ys.insert(ys.end(), {v, std::nextafter(v, -1e9), std::nextafter(v, 1e9)});
            ys.push_back(ytop + 0.5);
            // A run of points just under the ground, as a side where the slip surface leaves it
            // asks them: their pieces' middles lie in the sliver along the ground.
            for (int q = 1; q <= 8; ++q) ys.push_back(ytop - std::ldexp(static_cast<double>(q), -44) * (std::fabs(ytop) + 1.0));
            kolom.push_back(ys);
            for (double y : ys) {
                tanpa.push_back(_u_titik(m, x, y, -20.0, 40.0));
                jenuh.push_back(m.tinggi_jenuh_ru(x, y));
            }
        }
        const KonteksAnalisis k(m);
        std::size_t i = 0;
        for (std::size_t j = 0; j < xs.size(); ++j) {
            const double x = xs[j];
            const std::vector<double>& ys = kolom[j];
            const int n = static_cast<int>(ys.size());
            std::vector<double> baru(ys.size()), lama(ys.size());
            _u_ru_garis(m, k, x, ys.data(), n, baru.data());
            _u_ru_garis_lama(m, k, x, ys.data(), n, lama.data());
            for (int t = 0; t < n; ++t) {
                SCOPED_TRACE(::testing::Message() << "seed " << benih << " x " << x << " y " << ys[t]);
                ASSERT_BITS_EQ(baru[t], lama[t]);
                double satu = 0.0, satu_lama = 0.0;
                _u_ru_garis(m, k, x, &ys[t], 1, &satu);
                _u_ru_garis_lama(m, k, x, &ys[t], 1, &satu_lama);
                ASSERT_BITS_EQ(satu, satu_lama);
                ASSERT_BITS_EQ(baru[t] + 0.0, tanpa[i]);
                ASSERT_BITS_EQ(_u_titik(m, x, ys[t], -20.0, 40.0), tanpa[i]);
                ASSERT_BITS_EQ(m.tinggi_jenuh_ru(x, ys[t]), jenuh[i]);
                ++i;
            }
        }
        // Runs of thirty as a slice side asks them from several heights (by the layers, just under
        // the ground), rising and falling, then points broken by ones that are not finite or lie
        // above the ground, each followed by one below a crossing, on every third line.
        constexpr double INF = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < xs.size(); j += 3) {
            const double x = xs[j];
            const double ytop = y_polyline(m.permukaan, x);
            std::vector<double> ys;
            for (double yb : {-29.0, -9.0, -5.0, -1.0, ytop - 0.5, ytop - 1e-3})
                for (int q = 0; q < 30; ++q) ys.push_back(yb + ((static_cast<double>(q) + 0.5) * (ytop - yb)) / 30);
            for (int q = 29; q >= 0; --q) ys.push_back(-29.0 + ((static_cast<double>(q) + 0.5) * (ytop + 29.0)) / 30);
            ys.insert(ys.end(), {ytop - 1e-3, -INF, -25.0, ytop - 1e-4, std::nan(""), -20.0, ytop - 1e-5, INF, -6.0,
                                 ytop + 1.0, -4.0, ytop - 1e-6, -1e300, -3.0, ytop - 2e-6});
            const int n = static_cast<int>(ys.size());
            std::vector<double> baru(ys.size()), lama(ys.size());
            _u_ru_garis(m, k, x, ys.data(), n, baru.data());
            _u_ru_garis_lama(m, k, x, ys.data(), n, lama.data());
            for (int t = 0; t < n; ++t)
                ASSERT_BITS_EQ(baru[t], lama[t]) << "seed " << benih << " x " << x << " point " << t << " y " << ys[t];
        }
        // Points each on its own line, asked in runs as a slice base asks them: each line's
        // points taken in turn with the next line's.
        std::vector<double> px, py, pu, ptanpa;
        std::size_t awal = 0;
        for (std::size_t j = 0; j < xs.size(); ++j) {
            for (std::size_t t = 0; t < kolom[j].size(); ++t) {
                px.push_back(xs[j]);
                py.push_back(kolom[j][t]);
                ptanpa.push_back(tanpa[awal + t]);
                if (j + 1 < xs.size() && t < kolom[j + 1].size()) {
                    px.push_back(xs[j + 1]);
                    py.push_back(kolom[j + 1][t]);
                    ptanpa.push_back(tanpa[awal + kolom[j].size() + t]);
                }
            }
            awal += kolom[j].size();
        }
        pu.assign(px.size(), 0.0);
        for (std::size_t a = 0; a < px.size(); a += 7) {
            const int nb = static_cast<int>(std::min<std::size_t>(7, px.size() - a));
            _u_ru_titik(m, k, &px[a], &py[a], nb, &pu[a]);
        }
        for (std::size_t t = 0; t < px.size(); ++t) {
            SCOPED_TRACE(::testing::Message() << "seed " << benih << " x " << px[t] << " y " << py[t]);
            ASSERT_BITS_EQ(pu[t] + 0.0, ptanpa[t]);
        }
    }
}

// A slice base's samples, asked in runs along chords as the base asks them, are each lone point's
// values bit for bit: chords anywhere (across strips and the ground's vertices, steep and flat,
// from below the section to above the ground, along and just beside the layers' vertices), the
// proofs kept from run to run, and now and then a point on a vertex's x or not a number among
// them. The last sections have a slanted band whose edges cross the interfaces inside the strips.
TEST(Model, RuBaseSamplesInRunsAsEachPointAlone) {
    for (std::uint64_t benih = 1; benih <= 80; ++benih) {
        Model m = model_ru_acak(benih);
        if (benih > 60) {
            const double t = 0.05 * static_cast<double>(benih - 60);
            m.region.insert(m.region.begin() + static_cast<std::ptrdiff_t>(benih % 2),
                            Region(Ring{{-20.0, -4.0 - t}, {40.0, 4.0 + t}, {40.0, 4.6 + t}, {-20.0, -3.3 - t}}, "C"));
        }
        std::uint64_t s = benih * 0xD1B54A32D192ED03ull + 7;
        auto acak = [&] {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            return static_cast<double>(s >> 11) * 0x1p-53;
        };
        std::vector<Titik> sudut;
        for (const Region& r : m.region) sudut.insert(sudut.end(), r.titik.begin(), r.titik.end());
        const KonteksAnalisis k(m);
        std::size_t banyak = 0;
        for (int tali = 0; tali < 120; ++tali) {
            // A chord from (xl, yl) to (xr, yr): mostly random, some from beside a vertex.
            double xl, yl, xr, yr;
            if (tali % 3 == 0) {
                const Titik& v = sudut[static_cast<std::size_t>(acak() * static_cast<double>(sudut.size()))];
                const double geser = std::ldexp(acak() - 0.5, -static_cast<int>(acak() * 40));
                xl = v.x + (tali % 2 ? 1e-9 : -0.3 * acak());
                xr = xl + 0.5 * acak();
                yl = v.y + geser;
                yr = v.y + geser * (acak() - 0.5);
            } else {
                xl = -20.0 + 60.0 * acak();
                xr = xl + (acak() < 0.5 ? 0.05 : 3.0) * acak();
                const double ytop = y_polyline(m.permukaan, xl);
                yl = -29.0 + (ytop + 30.0) * acak();
                yr = acak() < 0.2 ? ytop - 1e-12 * acak() : -29.0 + (ytop + 30.0) * acak();
            }
            const std::int64_t n = 1 + static_cast<std::int64_t>(acak() * 32);
            const double md = static_cast<double>(n), b = xr - xl;
            std::vector<double> xs, ys;
            for (std::int64_t q = 0; q < n; ++q) {
                const double t = static_cast<double>(q) + 0.5;
                xs.push_back(xl + (t * b) / md);
                ys.push_back(yl + (t * (yr - yl)) / md);
            }
            if (acak() < 0.1) xs[static_cast<std::size_t>(acak() * md)] = sudut[tali % sudut.size()].x;
            if (acak() < 0.05) xs[static_cast<std::size_t>(acak() * md)] = std::numeric_limits<double>::quiet_NaN();
            if (acak() < 0.05) ys[static_cast<std::size_t>(acak() * md)] = std::numeric_limits<double>::quiet_NaN();
            std::vector<double> baru(xs.size()), lama(xs.size());
            _u_ru_titik(m, k, xs.data(), ys.data(), static_cast<int>(n), baru.data());
            _u_ru_titik_lama(m, k, xs.data(), ys.data(), static_cast<int>(n), lama.data());
            for (std::size_t q = 0; q < xs.size(); ++q) {
                SCOPED_TRACE(::testing::Message() << "seed " << benih << " x " << xs[q] << " y " << ys[q]);
                ASSERT_BITS_EQ(baru[q], lama[q]);
                banyak += baru[q] > 0.0;
            }
        }
        EXPECT_GT(banyak, 500u);  // the chords' points are mostly under the ground
    }
}

// Where the band proof says one soil for every point within h of a line along the ground, the
// lookup says that soil at points across the band: on the ground's own line and a rounding step
// or several either side of it, at the band's edges and beside a block's corner.
TEST(PetaTepi, GroundBandProofHoldsAtItsPoints) {
    std::size_t terbukti = 0, ditolak = 0;
    for (std::uint64_t benih = 1; benih <= 60; ++benih) {
        const Model m = model_ru_acak(benih);
        const KonteksAnalisis k(m);
        const PetaTepi& peta = k.peta_tepi();
        auto cari = [&](double x, double y) -> const Tanah* {
            const std::size_t i = peta.wilayah_dalam(x, y);
            if (i < m.region.size()) return k.tanah[i];
            return m.tanah_di(x, y);
        };
        const Polyline& P = m.permukaan;
        for (std::size_t g = 0; g + 1 < P.size(); ++g) {
            const Titik& a = P[g];
            const Titik& b = P[g + 1];
            auto tinggi = [&](double xv) { return a.y + ((b.y - a.y) * (xv - a.x)) / (b.x - a.x); };
            for (int bagian : {1, 3, 16, 64}) {
                for (int q = 0; q < bagian; ++q) {
                    const double xa = a.x + (b.x - a.x) * q / bagian, xb = a.x + (b.x - a.x) * (q + 1) / bagian;
                    const double ya = tinggi(xa), yb = tinggi(xb);
                    const double h = (std::max(std::fabs(ya), std::fabs(yb)) + 1.0) * 0x1p-35;
                    const Tanah* t = nullptr;
                    if (!peta.tanah_pita(k.tanah.data(), k.pita_y.data(), xa, ya, xb, yb, h, &t)) {
                        ++ditolak;
                        continue;
                    }
                    ++terbukti;
                    for (int r = 0; r <= 20; ++r) {
                        const double x = r == 0 ? xa : r == 20 ? xb : xa + (xb - xa) * r / 20;
                        const double y0 = ya + ((yb - ya) * (x - xa)) / (xb - xa);
                        double y = y0;
                        for (int u = 0; u < 6; ++u) y = std::nextafter(y, -1e9);
                        for (int u = 0; u < 13; ++u, y = std::nextafter(y, 1e9))
                            ASSERT_EQ(cari(x, y), t) << benih << " x " << x << " y " << y;
                        for (double d : {h, -h, 0.5 * h, -0.5 * h})
                            ASSERT_EQ(cari(x, y0 + d), t) << benih << " x " << x << " d " << d;
                    }
                }
            }
        }
    }
    // Both outcomes are met: the proof is neither always refused nor never.
    EXPECT_GT(terbukti, 100u);
    EXPECT_GT(ditolak, 0u);
}
