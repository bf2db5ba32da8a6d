/*
 * Tests the slip-circle search bit by bit where rounding matters and by tolerance elsewhere.
 * Helpers replay the three-point circle and the three points of an arc in exact rationals,
 * rounding after each step, so that the engine's results can be compared down to the last bit. The
 * later tests build on those pieces: candidate moves, the rating that turns an unusable surface
 * into infinity, the cache of ratings, the whole optimisation and the grid. Ratings share the
 * global slot TERAKHIR, which holds the last completed analysis, so the order of calls matters in
 * the tests that read it.
 */
#include "bits.hpp"
#include "engine/cari.hpp"
#include "engine/cermin.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/x87.hpp"
#include "lereng_uji.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Start circle of most tests. Its lowest point is (18, 2), since 24 - 22 = 2; the rigid-body test
// places its box around that point.
const Lingkaran AWAL{18, 24, 22};

// ---- exact reference forms of the three-point circle, written out in rationals

double d64(const Eksak& v) { return ke_double(r80(v)); }

// Computes the centre height yc first, then xc from it, then the radius to A. For A(0,0), I(5,-2),
// B(10,0): d = 20, P = -20, Q = -250, S = 20, so yc = 210 / 2 / 20 = 5.25; then s = 50, xc = 25 /
// 5 = 5 and R = sqrt(25 + 27.5625) = 7.25.
std::optional<Lingkaran> acuan_eksak(Titik A, Titik I, Titik B) {
    const Eksak ax = eksak(A.x), ay = eksak(A.y), ix = eksak(I.x), iy = eksak(I.y), bx = eksak(B.x),
                by = eksak(B.y);
    // These differences are rounded to double before use, while the intermediate products and sums
    // below are rounded only to extended precision. Moving a d64 or r80 changes the last bits and
    // breaks the bitwise comparison, even though the algebra stays the same.
    const Eksak t10 = eksak(d64(ax - bx)), t18 = eksak(d64(ix - ax)), t20 = eksak(d64(bx - ix));
    const Eksak t28 = eksak(d64(iy - ay)), t30 = eksak(d64(iy - by));
    const double d = d64(r80(r80(ay - iy) * t20) - r80(t30 * t18));
    // Both values are divisors further down, d for yc and t20 for xc. The test comes before any
    // division, so collinear points or an inner point straight above or below B give no circle.
    if (std::fabs(d) <= 1e-6 || std::fabs(t20.get_d()) <= 1e-6) return std::nullopt;
    const Eksak P = r80(r80(r80(by + iy) * r80(by - iy)) * t18);
    const Eksak Q = r80(r80(t10 * t18) * t20);
    const Eksak S = r80(r80(r80(iy + ay) * t28) * t20);
    const double yc = d64(r80(r80(P - r80(Q + S)) / 2) / eksak(d));
    // The centre height goes on as the rounded double, not as the extended value it came from, so
    // xc and R inherit that rounding.
    const Eksak Y = eksak(yc);
    Eksak s = r80(r80(bx * bx) + r80(by * by));
    s = r80(s - r80(r80(2 * by) * Y));
    s = r80(s - r80(ix * ix));
    s = r80(s - r80(iy * iy));
    s = r80(s + r80(r80(2 * iy) * Y));
    const double xc = d64(r80(s / 2) / t20);
    // The centre may not lie below either end, apart from a margin of 1e-12. For A(0,10), I(4,1),
    // B(10,0) the formula gives yc = 8.3, below A, so the circle is refused.
    if (yc < B.y - 1e-12 || yc < A.y - 1e-12) return std::nullopt;
    if (!(I.y < (A.y + B.y) / 2.0 - 1e-12)) return std::nullopt;
    const Eksak dx = r80(eksak(xc) - ax), dy = r80(Y - ay);
    return Lingkaran{xc, yc, std::sqrt(d64(r80(dx * dx) + r80(dy * dy)))};
}

// Rebuilds entry, inner and exit point of the arc from the two end angles that sudut_ujung
// returns. The angles are in degrees and measured from straight down, hence x = xc + R sin a and y
// = yc - R cos a. Throws UserError when there is no arc.
TigaTitik tiga_eksak(const Model& m, const Lingkaran& L) {
    const auto s = sudut_ujung(m.permukaan, L.xc, L.yc, L.R);
    if (!s) throw kavreno::UserError("no arc");
    const Eksak xc = eksak(L.xc), yc = eksak(L.yc), R = eksak(L.R);
    auto ujung = [&](double a) {
        // The angle is rounded to double before sin and cos, which are the ordinary double
        // functions; only the arithmetic around them is exact.
        const double th = d64(eksak(a) * PI180());
        return Titik{d64(r80(eksak(std::sin(th)) * R) + xc), d64(yc - r80(eksak(std::cos(th)) * R))};
    };
    // The inner point stays empty here because it needs both ends: its x is the middle of theirs,
    // and its y is the lower root of the circle equation at that x.
    TigaTitik t{ujung(s->first), {}, ujung(s->second)};
    const Eksak jm = r80(eksak(t.A.x) + eksak(t.B.x)) / 2;
    const Eksak dx = r80(jm - xc);
    const double rad = d64(r80(R * R) - r80(dx * dx));
    t.I = {ke_double(jm), ke_double(yc - eksak(std::sqrt(rad)))};
    return t;
}

// Compares two optional circles by bits. A fatal assertion leaves only this helper, not the
// calling test, but it does keep the dereferences below from running when just one side holds a
// circle.
void sama(const std::optional<Lingkaran>& a, const std::optional<Lingkaran>& b, const char* apa) {
    ASSERT_EQ(a.has_value(), b.has_value()) << apa;
    if (!a) return;
    EXPECT_BITS_EQ(a->xc, b->xc) << apa;
    EXPECT_BITS_EQ(a->yc, b->yc) << apa;
    EXPECT_BITS_EQ(a->R, b->R) << apa;
}

// Returns the text of the UserError, or an empty string when the conversion succeeds, so a test
// can compare the message in one expression.
std::string pesan_poligon(const Model& m, const Lingkaran& L) {
    try {
        lingkaran_ke_poligon(m, L);
    } catch (const kavreno::UserError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Circles through three points and the conversions
// ---------------------------------------------------------------------------------------

TEST(Lingkaran3Titik, WorkedValuesAndCollinearPoints) {
    // The second point lies to the right of the third: this general form does not ask for points
    // ordered from left to right, and accepts a centre lower than one of them.
    sama(lingkaran_3_titik({0, 0}, {2, 0}, {1, 1}), Lingkaran{1, 0, 1}, "(0,0) (2,0) (1,1)");
    sama(lingkaran_3_titik({0, 0}, {1, 1}, {2, 2}), std::nullopt, "collinear");
    sama(lingkaran_3_titik({3, 4}, {3, 4}, {7, 1}), std::nullopt, "two equal points");
}

TEST(Lingkaran3TitikAcuan, WorkedValuesAndRefusals) {
    struct Kasus {
        Titik A, I, B;
        std::optional<Lingkaran> harap;
        const char* apa;
    };
    const Kasus kasus[] = {
        {{0, 0}, {5, -2}, {10, 0}, Lingkaran{5, 5.25, 7.25}, "symmetric"},
        {{0, 0}, {2, -1}, {10, 5}, Lingkaran{3.75, 5, 6.25}, "uneven ends"},
        {{0, 0}, {5, 0}, {10, 0}, std::nullopt, "inner point on the chord"},
        {{0, 0}, {5, 1}, {10, 0}, std::nullopt, "inner point above the chord"},
        {{0, 0}, {10, -2}, {10, 0}, std::nullopt, "inner point below the exit"},
        {{0, 10}, {4, 1}, {10, 0}, std::nullopt, "centre below the left end"},
        {{0, 0}, {5, -1e-13}, {10, 0}, std::nullopt, "flat beyond the limit"},
    };
    // The refusals reach different guards: an inner point on the chord gives d = 0, one directly
    // below the exit gives t20 = 0, and one above the chord puts the centre at y = -12, below both
    // ends.
    for (const auto& k : kasus) sama(lingkaran_3_titik_acuan(k.A, k.I, k.B), k.harap, k.apa);
    // Just on the accepted side of the limit: d = 2e-7 * 5 + 2e-7 * 5 = 2e-6, above 1e-6. The
    // radius is about 5 * 5 / (2 * 2e-7) = 6.25e7. The last case of the table has d = 1e-12 and is
    // refused.
    const auto datar = lingkaran_3_titik_acuan({0, 0}, {5, -0.0000002}, {10, 0});
    ASSERT_TRUE(datar.has_value());
    EXPECT_NEAR(datar->R, 6.25e7, 1e3);
}

TEST(Lingkaran3TitikAcuan, EqualsTheExactRoundingSequence) {
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> x(-50.0, 80.0), y(-20.0, 30.0), turun(0.0, 15.0);
    int ada = 0;
    for (int i = 0; i < 3000; ++i) {
        // The 1e-3 keeps B strictly to the right of A even when the random width is zero.
        const Titik A{x(g), y(g)}, B{A.x + turun(g) * 4 + 1e-3, y(g)};
        // The inner point stays between 5 and 95 percent of the width and no higher than the lower
        // end, so refusals come mainly from the centre lying too low.
        const double ix = A.x + (B.x - A.x) * std::uniform_real_distribution<double>(0.05, 0.95)(g);
        const Titik I{ix, std::min(A.y, B.y) - turun(g)};
        const auto a = lingkaran_3_titik_acuan(A, I, B);
        ada += a.has_value();
        sama(a, acuan_eksak(A, I, B), "random");
    }
    EXPECT_GT(ada, 500);  // most inputs form a circle, so the comparison exercises the formula
}

TEST(TigaTitik, EqualsTheExactRoundingSequenceAndRefuses) {
    const Model m = kavreno::test::homogen();
    for (const Lingkaran L : {AWAL, Lingkaran{15, 20, 18}, Lingkaran{20.5, 31.25, 27.5}, Lingkaran{12, 14, 14.5}}) {
        const TigaTitik a = _tiga_titik(m, L), b = tiga_eksak(m, L);
        for (auto [p, q] : {std::pair{a.A, b.A}, {a.I, b.I}, {a.B, b.B}}) {
            EXPECT_BITS_EQ(p.x, q.x);
            EXPECT_BITS_EQ(p.y, q.y);
        }
        // The inner point lies below the middle of the chord, on the circle.
        EXPECT_BITS_EQ(a.I.x, ke_double(r80(eksak(a.A.x) + eksak(a.B.x)) / 2));
        // The point was found from the circle equation at the chord's middle, so its distance to
        // the centre gives back R only within rounding; hence a tolerance instead of bits.
        EXPECT_NEAR(std::hypot(a.I.x - L.xc, a.I.y - L.yc), L.R, 1e-9);
        EXPECT_LT(a.I.y, L.yc);
    }
    // The try block is used because the message is compared as well as the type; ADD_FAILURE
    // catches the case where nothing is thrown.
    try {
        _tiga_titik(m, {20, 60, 10});
        ADD_FAILURE() << "a circle above the ground has no three points";
    } catch (const kavreno::UserError& e) {
        EXPECT_STREQ(e.what(), "The circle does not cut the ground surface.");
    }
}

// The value is divided by the grid step, rounded to an integer with ties to even, and multiplied
// back. 0.125 / 0.01 is 12.5 and goes to 12, giving 0.12, while 0.135 goes up to 14.
TEST(Bulat, HalfToEvenOnTheDoubleQuotient) {
    struct Kasus {
        double v;
        const char* harap;
    };
    for (const Kasus k : {Kasus{0.125, "0.12"}, {0.135, "0.14"}, {1.005, "1.0"}, {12.345, "12.34"}})
        EXPECT_BITS_EQ(_bulat(k.v, 0.01), D(k.harap)) << k.v;
    // 1 / 0.003048 is about 328.08, so the result is 328 steps, roughly 0.99974. It is a multiple
    // of the step and not a short decimal, which is why the expectation is written as a product.
    EXPECT_BITS_EQ(_bulat(1.0, 0.3048 * 0.01), 328 * (0.3048 * 0.01));
}

TEST(BusurNaik, TwentyInnerPointsAgainstTheGround) {
    const Lingkaran L{0, 10, 10};
    // A level ground at y = 5 cuts the circle at +-60 degrees.
    const Polyline datar{{-20, 5}, {20, 5}};
    // The circle's lowest point is y = 0 and its ends reach y = 10 - 10 cos 60 = 5, so all inner
    // points lie below the level ground.
    EXPECT_FALSE(_busur_naik(datar, L, -60, 60));
    // A trench whose floor lies below the arc's lowest point.
    const Polyline parit{{-20, 5}, {-1, 5}, {-0.5, -1}, {0.5, -1}, {1, 5}, {20, 5}};
    // Twenty inner points divide 120 degrees into 21 steps of 5.71 degrees. The two nearest the
    // bottom stand at +-2.86 degrees, x = +-0.4985 and y = 0.012, just inside the floor that spans
    // +-0.5 at y = -1. A narrower floor would slip between the sampled points and go unnoticed.
    EXPECT_TRUE(_busur_naik(parit, L, -60, 60));
    // The arc points themselves as the ground: on the surface is not above it.
    Polyline pada;
    for (int i = 1; i <= 20; ++i) {
        // The angle is built from the same 21 steps, so that each ground vertex falls on a sampled
        // point. Other arithmetic could shift a vertex by a rounding error and leave an arc point
        // just above the ground.
        const double a = ((60.0 - -60.0) / 21.0 * i + -60.0) * 0.017453292519943295;
        pada.push_back({std::sin(a) * L.R + L.xc, L.yc - std::cos(a) * L.R});
    }
    EXPECT_FALSE(_busur_naik(pada, L, -60, 60));
}

TEST(LingkaranKePoligon, CountsEndsAndRoundTrip) {
    const Model m = kavreno::test::homogen();
    // The count is the number of segments, cut to an integer and at least one: 0 and -3 both give
    // the two ends, 10.9 gives 10 segments and so 11 vertices, as does the default.
    EXPECT_EQ(lingkaran_ke_poligon(m, AWAL, 0).size(), 2u);
    EXPECT_EQ(lingkaran_ke_poligon(m, AWAL, -3).size(), 2u);
    EXPECT_EQ(lingkaran_ke_poligon(m, AWAL, 10.9).size(), 11u);
    EXPECT_EQ(pesan_poligon(m, {20, 60, 10}), "The circle does not cut the ground surface.");
    const auto pts = lingkaran_ke_poligon(m, AWAL);
    ASSERT_EQ(pts.size(), 11u);
    const auto [xa, xb] = titik_potong_lingkaran(m, AWAL);
    EXPECT_NEAR(pts.front().x, xa, 1e-9);
    EXPECT_NEAR(pts.back().x, xb, 1e-9);
    for (const Titik& p : pts) EXPECT_NEAR(std::hypot(p.x - AWAL.xc, p.y - AWAL.yc), AWAL.R, 1e-9);
    // The way back uses three of the eleven vertices, all of which lie on the circle, so the
    // original centre and radius must return within rounding.
    const auto kembali = poligon_ke_lingkaran(pts);
    ASSERT_TRUE(kembali.has_value());
    EXPECT_NEAR(kembali->xc, AWAL.xc, 1e-9);
    EXPECT_NEAR(kembali->yc, AWAL.yc, 1e-9);
    EXPECT_NEAR(kembali->R, AWAL.R, 1e-9);
}

TEST(PoligonKeLingkaran, UsesFirstMiddleAndLast) {
    // Three vertices are the minimum, since two points do not fix a circle.
    EXPECT_FALSE(poligon_ke_lingkaran({{0, 0}, {2, 0}}).has_value());
    // Four vertices: the first, the third and the fourth; the second is ignored.
    sama(poligon_ke_lingkaran({{0, 0}, {0.3, 7}, {1, -1}, {2, 0}}), Lingkaran{1, 0, 1}, "four vertices");
    // The vertices used are (0,0), (1,1) and (2,2), which are collinear, so the refusal of the
    // three-point circle comes through as an empty result.
    EXPECT_FALSE(poligon_ke_lingkaran({{0, 0}, {9, 9}, {1, 1}, {2, 2}}).has_value());
}

TEST(Melanggar, CrossingTouchingAndNone) {
    const Model m = kavreno::test::homogen();
    const auto pts = batas_irisan(m, AWAL);
    // The last point of the slip surface. A restriction that starts exactly here and runs away
    // from the mass only touches it, and touching already counts as crossing.
    const Titik ujung = pts.back();
    struct Kasus {
        Larangan larangan;
        bool harap;
        const char* apa;
    };
    const Kasus kasus[] = {
        {{}, false, "no restriction"},
        {{{20, 30, 20, -30}}, true, "a vertical line through the mass"},
        {{{0, 20, 50, 20}}, false, "a line above the ground"},
        {{{0, 20, 50, 20}, {20, 30, 20, -30}}, true, "the second one crosses"},
        {{{ujung.x, ujung.y, ujung.x + 3, ujung.y + 5}}, true, "touching the end point"},
    };
    for (const auto& k : kasus) EXPECT_EQ(melanggar(m, AWAL, k.larangan), k.harap) << k.apa;
    // With no restriction the surface is not examined, even one that would fail.
    EXPECT_FALSE(melanggar(m, Lingkaran{20, 60, 10}, {}));
    // With a restriction present the surface has to be built first, so a circle that misses the
    // ground raises its error here instead of returning false.
    EXPECT_THROW(melanggar(m, Lingkaran{20, 60, 10}, {{0, 0, 1, 1}}), kavreno::UserError);
}

// ---------------------------------------------------------------------------------------
// Candidates
// ---------------------------------------------------------------------------------------

TEST(Kandidat, RowsFromTheRoundStartEnds) {
    const Model m = kavreno::test::homogen();
    KeadaanLingkaran st;
    st.model = &m;
    st.perm = &m.permukaan;
    st.terbaik = AWAL;
    st.langkah = 2;
    st.u = 1;
    st.q = 0.01;
    st.xl = 0.2;
    st.xr = 39.8;
    st.celah = 1.0;
    st.A0 = {10, 5};
    st.B0 = {30, 15};
    struct Kasus {
        int k;
        double xr;
        Titik A, I, B;
    };
    // The inner point lies midway between the moved ends and 0.1 below their mean height: (5 + 15)
    // / 2 - 0.1 = 9.9. The ends keep their start heights when they move sideways by the step of 2.
    const double y = D("9.9");
    const Kasus kasus[] = {
        {23, 39.8, {10, 5}, {19, y}, {28, 15}},
        {24, 39.8, {10, 5}, {21, y}, {32, 15}},
        {25, 39.8, {12, 5}, {21, y}, {30, 15}},
        {24, 31.0, {10, 5}, {21, y}, {31, 15}},
    };
    for (const auto& k : kasus) {
        // Only the right limit changes between rows. With xr = 31 the right end stops at 31
        // instead of 32, yet the inner point stays at x = 21, the middle of the move before it was
        // limited.
        st.xr = k.xr;
        const TigaTitik t = st.titik_kandidat(k.k);
        for (auto [p, q] : {std::pair{t.A, k.A}, {t.I, k.I}, {t.B, k.B}}) {
            EXPECT_BITS_EQ(p.x, q.x) << "row " << k.k;
            EXPECT_BITS_EQ(p.y, q.y) << "row " << k.k;
        }
    }
}

TEST(Kandidat, NullMoveRebuildsTheBestCircleOnTheGrid) {
    const Model m = kavreno::test::homogen();
    KeadaanLingkaran st;
    st.model = &m;
    st.perm = &m.permukaan;
    // Deliberately off the 0.01 grid, so that the check below proves the rebuilt circle was
    // rounded and not simply handed back.
    st.terbaik = {18.003, 24.004, 21.996};
    st.langkah = 8;
    st.xl = 0.2;
    st.xr = 49.8;
    st.celah = 1.0;
    const TigaTitik t = _tiga_titik(m, st.terbaik);
    st.A0 = t.A;
    st.B0 = t.B;
    const auto L = st.kandidat(0);
    ASSERT_TRUE(L.has_value());
    // A value that rounding leaves unchanged, bit for bit, already lies on the grid.
    for (double v : {L->xc, L->yc, L->R}) EXPECT_BITS_EQ(_bulat(v, 0.01), v);
    EXPECT_NEAR(L->xc, 18.0, 0.05);
    EXPECT_NEAR(L->R, 22.0, 0.05);
    // Holding the left end at a point the rebuilt circle misses by more than 0.1 refuses it.
    st.tahan_kiri = true;
    st.Ax_lintasan = t.A.x;
    // The held height is moved 0.5 away from the true entry, well past the 0.1 allowed, so the
    // small shift from rounding the circle cannot decide the outcome.
    st.A0 = {t.A.x, t.A.y + 0.5};
    EXPECT_FALSE(st.kandidat(0).has_value());
}

// ---------------------------------------------------------------------------------------
// Rating
// ---------------------------------------------------------------------------------------

TEST(Fs, InadmissibleSurfacesRateInfinity) {
    const Model m = kavreno::test::homogen();
    const Hasil h = analisis(m, AWAL, "bishop");
    ASSERT_TRUE(h.konvergen);
    EXPECT_BITS_EQ(_fs(m, AWAL, "bishop"), h.F);
    // A crossed restriction is rated without an analysis: the slot keeps what it held.
    TERAKHIR = analisis(m, Lingkaran{15, 20, 18}, "fellenius");
    EXPECT_EQ(_fs(m, AWAL, "bishop", {{20, 30, 20, -30}}), INF);
    ASSERT_TRUE(TERAKHIR.has_value());
    EXPECT_EQ(TERAKHIR->metode, "fellenius");
    // Copied out before the calls below, because TERAKHIR is global and a completed analysis would
    // overwrite it.
    const double F_lama = TERAKHIR->F;
    EXPECT_EQ(_fs(m, AWAL, "no-such-method"), INF);
    EXPECT_EQ(_fs(m, Poligon{{{4.0, 0.0}, {12.0, -3.0}, {24.0, -1.0}, {34.0, 10.0}}}, "bishop"), INF);
    EXPECT_EQ(_fs(m, Lingkaran{20, 60, 10}, "bishop"), INF);
    // Neither a fault nor a refused surface touches the slot.
    ASSERT_TRUE(TERAKHIR.has_value());
    EXPECT_EQ(TERAKHIR->metode, "fellenius");
    EXPECT_BITS_EQ(TERAKHIR->F, F_lama);
    // Every completed analysis replaces the slot.
    EXPECT_EQ(_fs(m, AWAL, "spencer"), TERAKHIR->F);
    EXPECT_EQ(TERAKHIR->metode, "spencer");
}

TEST(Fs, RigidContactOnlyWhenRefused) {
    Model m = kavreno::test::homogen();
    Tanah batu("R", 25, 25, 500, 45);
    batu.kaku = true;
    m.tanah.emplace("R", batu);
    // Listed first, so that the rigid body wins where it overlaps the soil.
    m.region.insert(m.region.begin(), Region(kavreno::test::kotak(17, 0, 19, 3), "R"));
    // The circle's lowest point (18, 2) lies inside the box from (17, 0) to (19, 3), so the slip
    // surface must pass through the rigid body.
    const Lingkaran L = AWAL;
    const double bebas = _fs(m, L, "bishop");
    ASSERT_TRUE(TERAKHIR && TERAKHIR->irisan.kaku) << "the circle must run through the rigid body";
    // Rigid contact alone does not spoil the rating; the same surface becomes infinite only when
    // the last argument asks for refusal.
    EXPECT_TRUE(std::isfinite(bebas));
    EXPECT_EQ(_fs(m, L, "bishop", {}, 1, std::nullopt, true), INF);
}

TEST(Fs, SurplusForceMeasure) {
    struct Kasus {
        double e0, harap;
    };
    // The finite positive rows follow 1 + 10 / e0: 5 gives 3 and 0.002 gives 5001. At 0.001 that
    // would be 10001, but the expected value is 10000, as for zero and negative forces. Values
    // that are not finite rate infinity, including negative infinity, so they never pass for a
    // merely poor surface.
    const Kasus kasus[] = {{5.0, 3.0},  {0.002, 5001.0}, {0.001, 10000.0},        {-3.0, 10000.0},
                           {0.0, 10000.0}, {INF, INF},   {std::nan(""), INF}, {-INF, INF}};
    for (const auto& k : kasus) EXPECT_BITS_EQ(_nilai_sisa(k.e0), k.harap) << k.e0;
    // The rating measures the force that the crest-to-toe recursion leaves at the toe.
    const Model m = kavreno::test::homogen();
    // Giving a factor Fd switches the rating from a safety factor to the surplus force at that
    // factor; element 0 of the recursion is the toe.
    for (const double Fd : {1.0, 1.3, 2.5}) {
        const double e0 = garis_tekanan(analisis(m, AWAL, "spencer").irisan, Fd, true)[0];
        EXPECT_BITS_EQ(_fs(m, AWAL, "spencer", {}, 1, Fd), _nilai_sisa(e0)) << Fd;
    }
    // A surface refused before the analysis is refused in this mode too.
    EXPECT_EQ(_fs(m, AWAL, "spencer", {{20, 30, 20, -30}}, 1, 1.3), INF);
}

TEST(Fs, ArithmeticFaultOfOneSurfaceIsInadmissible) {
    // A vertex without a value: the slice builder meets a value that is not finite and
    // raises an arithmetic (overflow-kind) error, which used to end the whole search.
    const Model m = kavreno::test::homogen();
    const Poligon P{{{4.0, 0.0}, {12.0, std::nan("")}, {24.0, -1.0}, {34.0, 10.0}}};
    EXPECT_THROW(analisis(m, P, "spencer"), kavreno::ArithmeticError);
    // The rating turns the arithmetic error into infinity, with and without a given factor, so a
    // search can step over such a surface.
    EXPECT_EQ(_fs(m, P, "spencer"), INF);
    EXPECT_EQ(_fs(m, P, "spencer", {}, 1, 1.5), INF);
}

// ---------------------------------------------------------------------------------------
// Circle optimisation
// ---------------------------------------------------------------------------------------

// Each circle is rated once, by its exact bits (a centre at -0.0 is not the one at 0.0),
// the new ones of a batch together in their order, and every rating comes back in the
// order asked, kept or fresh.
TEST(PenilaianLingkaran, RatesEachCircleOnceByItsBits) {
    std::vector<std::vector<Lingkaran>> diminta;
    auto nilai = [&](const std::vector<Lingkaran>& baru) {
        diminta.push_back(baru);
        std::vector<double> f;
        // The sign bit adds 1000 because 0.0 == -0.0 holds: A rates 12 and A_neg 1012, so a cache
        // that mixed them up would return a visibly wrong number.
        for (const Lingkaran& L : baru) f.push_back((std::signbit(L.xc) ? 1000.0 : 0.0) + L.yc * 10.0 + L.R);
        return f;
    };
    // B and C differ only in the last bits of the radius, and both rate 45 after rounding. Their
    // ratings cannot tell them apart; the batch requested in the second step, which must contain C
    // alone, does.
    const Lingkaran A{0.0, 1.0, 2.0}, A_neg{-0.0, 1.0, 2.0}, B{3.0, 4.0, 5.0}, C{3.0, 4.0, 5.000000000000001};
    PenilaianLingkaran p;
    // Each step lists the circles asked for and those expected to be new. The cache object lives
    // across the steps, so the third one needs no rating at all.
    const std::vector<std::pair<std::vector<std::pair<int, Lingkaran>>, std::vector<Lingkaran>>> langkah{
        {{{0, A}, {1, B}, {2, A_neg}}, {A, B, A_neg}},
        {{{3, B}, {4, C}, {5, A}}, {C}},
        {{{6, A_neg}, {7, C}}, {}},
    };
    for (const auto& [calon, baru] : langkah) {
        // The fresh ratings at the end of the loop body also go through the recorder, so the list
        // is emptied before each step and checked before they are made.
        diminta.clear();
        const std::vector<double> f = p.nilai(calon, nilai);
        if (baru.empty())
            EXPECT_TRUE(diminta.empty());
        else
            EXPECT_EQ(diminta, std::vector<std::vector<Lingkaran>>{baru});
        ASSERT_EQ(f.size(), calon.size());
        for (std::size_t j = 0; j < calon.size(); ++j) {
            const std::vector<double> segar = nilai({calon[j].second});
            EXPECT_BITS_EQ(f[j], segar[0]) << j;
        }
    }
}

TEST(OptimasiLingkaran, StartCircleAcrossARestriction) {
    const Model m = kavreno::test::homogen();
    const HasilCari h = optimasi_lingkaran(m, AWAL, "bishop", 0.001, 3000, {{20, 30, 20, -30}});
    EXPECT_EQ(h.lingkaran, AWAL);
    EXPECT_EQ(h.F, INF);
    // An inadmissible start circle ends the search after its own rating. The result is still
    // complete: the start circle, its infinite factor and one history entry, not marked as
    // interrupted.
    EXPECT_EQ(h.evaluasi, 1);
    ASSERT_EQ(h.riwayat.size(), 1u);
    EXPECT_EQ(h.riwayat[0].first, INF);
    EXPECT_EQ(h.riwayat[0].second, AWAL);
    EXPECT_FALSE(h.terputus);
}

TEST(OptimasiLingkaran, FindsTheValleyOfAHomogeneousSlope) {
    const Model m = kavreno::test::homogen();
    const HasilCari h = optimasi_lingkaran(m, AWAL);
    ASSERT_TRUE(std::isfinite(h.F));
    EXPECT_LT(h.F, h.riwayat.front().first);
    // The search refuses rigid contact, so the repeated rating sets the same flag; otherwise the
    // two would not answer the same question.
    EXPECT_BITS_EQ(h.F, _fs(m, h.lingkaran, "bishop", {}, 1, std::nullopt, true));
    // A coarse grid of circles around the critical one never rates lower.
    int dinilai = 0;
    // 125 circles in steps of 1, including the critical one itself, which is why the comparison
    // allows equality.
    for (double dx : {-2.0, -1.0, 0.0, 1.0, 2.0})
        for (double dy : {-2.0, -1.0, 0.0, 1.0, 2.0})
            for (double dR : {-2.0, -1.0, 0.0, 1.0, 2.0}) {
                const Lingkaran L{h.lingkaran.xc + dx, h.lingkaran.yc + dy, h.lingkaran.R + dR};
                const double f = _fs(m, L, "bishop", {}, 1, std::nullopt, true);
                if (!std::isfinite(f)) continue;
                ++dinilai;
                EXPECT_GE(f, h.F) << L.xc << " " << L.yc << " " << L.R;
            }
    // Guards against an empty proof: inadmissible neighbours are skipped, and the comparison means
    // little if hardly any remain.
    EXPECT_GT(dinilai, 30);
    // Unused arguments change nothing.
    const HasilCari h2 = optimasi_lingkaran(m, AWAL, "bishop", 10.0, 1);
    EXPECT_EQ(h2.lingkaran, h.lingkaran);
    EXPECT_BITS_EQ(h2.F, h.F);
    EXPECT_EQ(h2.evaluasi, h.evaluasi);
    EXPECT_EQ(h2.riwayat, h.riwayat);
}

TEST(OptimasiLingkaran, RightFacingSlopeGivesTheMirror) {
    const Model m = kavreno::test::dua_lapis_berair();
    const auto [mc, bc] = cermin(m, AWAL);
    const Lingkaran ac = std::get<Lingkaran>(bc);
    for (const bool tahan : {false, true}) {
        // Mirroring swaps left and right, so holding the left end here corresponds to holding the
        // right end in the mirrored run below.
        const HasilCari kiri = optimasi_lingkaran(m, AWAL, "bishop", 0.001, 3000, {}, 1, tahan, false);
        const HasilCari kanan = optimasi_lingkaran(mc, ac, "bishop", 0.001, 3000, {}, 1, false, tahan);
        // Exact equality is intended: the mirrored run must follow the same path, with only the
        // sign of x changed, as the history check confirms entry by entry.
        EXPECT_EQ(kanan.lingkaran, (Lingkaran{-kiri.lingkaran.xc, kiri.lingkaran.yc, kiri.lingkaran.R}));
        EXPECT_BITS_EQ(kanan.F, kiri.F);
        EXPECT_EQ(kanan.evaluasi, kiri.evaluasi);
        ASSERT_EQ(kanan.riwayat.size(), kiri.riwayat.size());
        for (std::size_t i = 0; i < kiri.riwayat.size(); ++i) {
            EXPECT_BITS_EQ(kanan.riwayat[i].first, kiri.riwayat[i].first);
            const Lingkaran& L = kiri.riwayat[i].second;
            EXPECT_EQ(kanan.riwayat[i].second, (Lingkaran{-L.xc, L.yc, L.R}));
        }
    }
    // A restriction of the right-facing slope is mirrored with its ends exchanged.
    const Larangan lar{{-13, 30, -13, 25}};
    const HasilCari a = optimasi_lingkaran(m, AWAL, "bishop", 0.001, 3000, {{13, 25, 13, 30}});
    const HasilCari b = optimasi_lingkaran(mc, ac, "bishop", 0.001, 3000, lar);
    EXPECT_EQ(b.lingkaran, (Lingkaran{-a.lingkaran.xc, a.lingkaran.yc, a.lingkaran.R}));
    EXPECT_EQ(b.evaluasi, a.evaluasi);
}

TEST(OptimasiLingkaran, HeldEndStaysNearItsStart) {
    const Model m = kavreno::test::homogen();
    const TigaTitik t0 = _tiga_titik(m, AWAL);
    const HasilCari bebas = optimasi_lingkaran(m, AWAL);
    const HasilCari h = optimasi_lingkaran(m, AWAL, "bishop", 0.001, 3000, {}, 1, true, false);
    const TigaTitik tb = _tiga_titik(m, bebas.lingkaran), th = _tiga_titik(m, h.lingkaran);
    EXPECT_GT(std::fabs(tb.A.x - t0.A.x), 0.5) << "the free search must move the entry for this test to mean much";
    // The held end is allowed a little play instead of none, because candidate circles are rounded
    // to the grid and so no longer pass exactly through the held point.
    EXPECT_LT(std::fabs(th.A.x - t0.A.x), 0.3);
    EXPECT_GE(h.F, bebas.F);
}

TEST(OptimasiLingkaran, ProgressCheckEveryTenEvaluations) {
    const Model m = kavreno::test::homogen();
    std::vector<std::int64_t> panggilan;
    const HasilCari penuh = optimasi_lingkaran(m, AWAL, "bishop", 0.001, 3000, {}, 1, false, false, std::nullopt,
                                               [&](std::int64_t n) {
                                                   panggilan.push_back(n);
                                                   return false;
                                               });
    ASSERT_FALSE(panggilan.empty());
    for (std::size_t i = 0; i < panggilan.size(); ++i) EXPECT_EQ(panggilan[i], 10 * static_cast<std::int64_t>(i + 1));
    // Integer division: 137 evaluations, for example, would give 13 calls, at 10, 20 and so on up
    // to 130. The unfinished last ten is not reported.
    EXPECT_EQ(static_cast<std::int64_t>(panggilan.size()), penuh.evaluasi / 10);
    EXPECT_FALSE(penuh.terputus);
    const HasilCari henti = optimasi_lingkaran(m, AWAL, "bishop", 0.001, 3000, {}, 1, false, false, std::nullopt,
                                               [](std::int64_t) { return true; });
    // Returning true at the first check stops the search at exactly ten evaluations; the best
    // circle so far is still returned, at worst the start circle itself.
    EXPECT_EQ(henti.evaluasi, 10);
    EXPECT_TRUE(henti.terputus);
    EXPECT_LE(henti.F, henti.riwayat.front().first);
}

TEST(OptimasiLingkaran, UsFeetChangeTheGrid) {
    const Model m = kavreno::test::homogen();
    const HasilCari h = optimasi_lingkaran(m, AWAL, "bishop", 0.001, 3000, {}, 1, false, false, std::nullopt, {}, true);
    ASSERT_GT(h.riwayat.size(), 1u);
    const double q = 0.3048 * 0.01;
    // Starts at 1 because entry 0 is the start circle, kept as given: 18 / 0.003048 is about
    // 5905.5, so it does not lie on the foot grid.
    for (std::size_t i = 1; i < h.riwayat.size(); ++i) {
        const Lingkaran& L = h.riwayat[i].second;
        for (double v : {L.xc, L.yc, L.R}) EXPECT_BITS_EQ(_bulat(v, q), v);
    }
}

// ---------------------------------------------------------------------------------------
// Grid
// ---------------------------------------------------------------------------------------

TEST(GridLingkaran, EveryPairRatedThenStablySorted) {
    const Model m = kavreno::test::homogen();
    const std::vector<Titik> pusat{{18, 24}, {16, 22}, {-40, 80}};
    const std::vector<double> jari{22, 20, 24};
    const auto g = grid_lingkaran(m, pusat, jari);
    // The expected list is filled centre by centre with the radii inside, since the stable sort
    // keeps this order among equal factors.
    std::vector<std::pair<double, Lingkaran>> harap;
    for (const Titik& p : pusat)
        for (double R : jari) {
            const double f = _fs(m, Lingkaran{p.x, p.y, R}, "bishop");
            if (std::isfinite(f)) harap.emplace_back(f, Lingkaran{p.x, p.y, R});
        }
    std::stable_sort(harap.begin(), harap.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(harap.size(), 6u);  // the third centre's circles do not cut the ground
    EXPECT_EQ(g, harap);
    EXPECT_TRUE(grid_lingkaran(m, {}, jari).empty());
    EXPECT_TRUE(grid_lingkaran(m, pusat, {}).empty());
}
namespace {

// A steep undrained slope (phi = 0, total stress): on many circles through it force and
// moment equilibrium have no common Spencer factor.
Model curam_tak_teralir() {
    Model m({{0, 0}, {10, 0}, {15, 10}, {60, 10}});
    Tanah a("A", 18, 18, 40, 0);
    a.total = true;
    m.tanah.emplace("A", a);
    m.region = {Region({{0, -25}, {60, -25}, {60, 10}, {15, 10}, {10, 0}, {0, 0}}, "A")};
    return m;
}

// With phi = 0 every base normal force points at the centre, so overall moment equilibrium
// about it leaves F = sum(c*l*d) / sum(W*(xm - xc)), d the lever of each base chord.
double F_momen(const Hasil& h, const Lingkaran& L) {
    const Irisan& s = h.irisan;
    const auto& t = *s.titik;
    double tahan = 0.0, dorong = 0.0;
    for (int i = 0; i < s.n; ++i) {
        // Resistance acts along the straight slice base, whose distance from the centre is
        // slightly less than R: for R = 20 and l = 4 it is sqrt(400 - 4) = 19.90.
        const double d = std::sqrt(L.R * L.R - (s.l[i] / 2.0) * (s.l[i] / 2.0));
        tahan += s.c[i] * s.l[i] * d;
        // The lever is signed: slices whose middle lies left of the centre count against the
        // driving moment.
        dorong += (*s.W_tampil)[i] * ((t[i].x + t[i + 1].x) / 2.0 - L.xc);
    }
    return tahan / dorong;
}

}  // namespace

TEST(OptimasiLingkaran, SpencerMovesOnFromAStartCircleWithoutARigorousSolution) {
    const Model m = curam_tak_teralir();
    const Lingkaran awal{6, 20, 20};
    // The start circle has no factor in overall moment equilibrium: the driver's second
    // pass gives one with the crest cut, marked, and the search rates it behind every
    // rigorous factor but can start from it.
    const Hasil h0 = analisis(m, awal, "spencer");
    ASSERT_TRUE(h0.konvergen);
    EXPECT_TRUE(h0.puncak_dipotong);
    // Shows that the cut solution really misses moment equilibrium, so the mark is not set on a
    // factor that would have satisfied it anyway.
    EXPECT_GT(std::fabs(h0.F - F_momen(h0, awal)), 1e-3);
    EXPECT_EQ(_fs(m, awal, "spencer"), h0.F + PENALTI_POTONG);

    const HasilCari c = optimasi_lingkaran(m, awal, "spencer");
    ASSERT_TRUE(std::isfinite(c.F));
    const Hasil h = analisis(m, c.lingkaran, "spencer");
    ASSERT_TRUE(h.konvergen);
    EXPECT_FALSE(h.puncak_dipotong);
    // The found circle carries no penalty, so its search rating equals the plain factor; with the
    // crest cut it would be higher by PENALTI_POTONG.
    EXPECT_EQ(h.F, c.F);
    EXPECT_GT(c.evaluasi, 1);  // the search went on from the start circle
    // The rigorous iteration stops at changes of 0.0001 in F and in the residuals, which
    // leave a few millionths of the identity.
    EXPECT_NEAR(h.F, F_momen(h, c.lingkaran), 1e-5 * h.F);
}
