/*
 * Checks the polygon slip-surface search from its small parts up to whole runs. The geometry
 * helpers, the tolerance comparisons and the stop rule are tested first on tables of edge cases,
 * then a single trial move, then complete searches on slopes from the shared test models. Expected
 * factors come from calling _fs or analisis directly on the same polygon, so the search must agree
 * with a plain rating of its result. Where results must be reproducible, values are compared bit
 * for bit, not within a tolerance.
 */
#include "bits.hpp"
#include "engine/cari_poligon.hpp"
#include "dasar/errors.hpp"
#include "engine/x87.hpp"
#include "lereng_uji.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// A level stretch and then a 45 degree rise. Past (10, 0), a walked distance d therefore adds d /
// sqrt(2) to both x and y.
const Polyline JALAN{{0, 0}, {10, 0}, {20, 10}};
// Start polygon shared by the search tests. Its inner coordinates are whole numbers, so they
// already lie on the 0.01 grid that a later test demands of each entry in the path.
const Poligon AWAL{{{4.0, 0.0}, {12.0, -3.0}, {24.0, -1.0}, {34.0, 10.0}}};

// Two empty results count as equal, and one empty against one filled stops here. ASSERT_EQ returns
// from this helper only, so the calling test carries on with its next case.
void titik_sama(const std::optional<Titik>& a, const std::optional<Titik>& b, const char* apa) {
    ASSERT_EQ(a.has_value(), b.has_value()) << apa;
    if (!a) return;
    EXPECT_BITS_EQ(a->x, b->x) << apa;
    EXPECT_BITS_EQ(a->y, b->y) << apa;
}

// An exact 80-bit value as the long double that holds it.
long double ke_ld(const Eksak& v) {
    // hi takes the leading 53 bits. What is left of a 64-bit significand fits exactly in a second
    // double, so the long double sum rebuilds the value without another rounding.
    const double hi = ke_double(v);
    return static_cast<long double>(hi) + ke_double(v - eksak(hi));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Surface walk, crossing test, squared distance
// ---------------------------------------------------------------------------------------

TEST(GeserPermukaan, WorkedWalksAndEnds) {
    // k is the index of the vertex the walk meets first in its direction, jarak the distance along
    // the surface, and an empty harap means the walk leaves the surface or k is no valid index.
    struct Kasus {
        Titik P;
        long k;
        double jarak;
        bool maju;
        std::optional<Titik> harap;
        const char* apa;
    };
    // First row: 5 of the distance 7 is used up to reach (10, 0). The remaining 2 runs up the
    // slope and adds 2 / sqrt(2) = 1.41421... to x and y.
    const Kasus kasus[] = {
        {{5, 0}, 1, 7, true, Titik{D("11.414213562373096"), D("1.414213562373095")}, "passes (10, 0)"},
        {{5, 0}, 0, 5, false, Titik{0.0, 0.0}, "ends exactly at the first vertex"},
        {{5, 0}, 0, 7, false, std::nullopt, "runs off the left end"},
        {{15, 5}, 2, 100, true, std::nullopt, "runs off the right end"},
        {{5, 0}, -1, 1, false, std::nullopt, "start index below the surface"},
        {{5, 0}, 3, 1, true, std::nullopt, "start index beyond the surface"},
        {{5, 0}, 1, 5, true, Titik{10, 0}, "a distance equal to the vertex's is the fraction 1"},
        {{10, 0}, 1, 0, true, Titik{10, 0}, "standing on the vertex, no distance"},
        {{5, 0}, 1, 0, true, Titik{5, 0}, "no distance away from the vertex"},
    };
    for (const auto& k : kasus) titik_sama(_geser_permukaan(JALAN, k.P, k.k, k.jarak, k.maju), k.harap, k.apa);
    // On a vertex with a distance to go, the vertex is passed with the distance unchanged.
    const auto a = _geser_permukaan(JALAN, {10, 0}, 1, 3, true);
    // Starting with k = 2 skips the vertex the point already stands on. It must give the same bits
    // as k = 1, where zero length is walked to that vertex, and so land at x = 10 + 3 / sqrt(2),
    // about 12.12.
    const auto b = _geser_permukaan(JALAN, {10, 0}, 2, 3, true);
    titik_sama(a, b, "vertex passed");
    EXPECT_GT(a->x, 10.0);
}

TEST(PotongDalam, EndsExcusedOnlyByAPositiveTolerance) {
    // eps is how near to a segment's end a crossing may lie and still be excused. A negative eps
    // excuses nothing, so touching ends count as crossings, but it doesn't lengthen the segments.
    struct Kasus {
        Titik a, b, c, d;
        double eps;
        bool harap;
        const char* apa;
    };
    // 0.25 is exact in binary and the first segment has length 1, so the crossing falls at exactly
    // eps from its end. That tests the boundary itself: equality is excused, while an eps one
    // double smaller is not enough.
    const double e = 0.25;
    const Kasus kasus[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 0.01, true, "plain crossing"},
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, 0.01, false, "shared end"},
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, -1.0, true, "shared end, nothing excused"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, 0.01, false, "T-junction"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, -1.0, true, "T-junction, nothing excused"},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, -1.0, false, "collinear overlap"},
        {{0, 0}, {0, 0}, {-1, -1}, {1, 1}, -1.0, false, "zero length"},
        {{0, 0}, {1, 0}, {e, -1}, {e, 1}, e, false, "crossing exactly eps from an end"},
        {{0, 0}, {1, 0}, {e, -1}, {e, 1}, std::nextafter(e, 0.0), true, "just beyond eps"},
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, -1.0, false, "the lines cross outside the segments"},
    };
    for (const auto& k : kasus) EXPECT_EQ(_potong_dalam(k.a, k.b, k.c, k.d, k.eps), k.harap) << k.apa;
}

TEST(Kuad, EqualsTheExactRoundingSequence) {
    // A fixed seed makes a failure repeatable. The braces below evaluate from left to right, so
    // the draws also reach the coordinates in a fixed order.
    std::mt19937_64 g(11);
    std::uniform_real_distribution<double> v(-300.0, 300.0);
    for (int i = 0; i < 2000; ++i) {
        // Dividing by 7 and multiplying by 3 gives b coordinates of very different size, up to
        // about 43 and 900, so the differences and squares really need rounding.
        const Titik a{v(g), v(g)}, b{v(g) / 7, v(g) * 3};
        // Each operation is done exactly and then rounded to 80-bit form: differences, squares,
        // sum. Rounding just once at the end could give another last bit.
        const Eksak dx = r80(eksak(b.x) - eksak(a.x)), dy = r80(eksak(b.y) - eksak(a.y));
        const long double harap = ke_ld(r80(r80(dx * dx) + r80(dy * dy)));
        EXPECT_EQ(kuad(a, b), harap);
        // Swapping the points only changes the sign of both differences, so the squares and their
        // sum must stay identical.
        EXPECT_EQ(kuad(b, a), harap);
    }
    EXPECT_EQ(kuad({3, 4}, {3, 4}), 0.0L);
}

TEST(KeadaanPoligon, ToleranceOfTheCandidateValue) {
    // A candidate value above 999 by at most 1e-12 still counts; one just beyond does not.
    EXPECT_FALSE(KeadaanPoligon::gt(D("999.0000000000009"), 999.0, 1e-12));
    // Doubles near 999 lie 2^-43, about 1.14e-13, apart, so this literal is stored nine steps
    // above 999, an excess of about 1.023e-12. 999 + 1e-12 rounded to a double gives that same
    // number, so the comparison must not be made against that rounded sum.
    EXPECT_TRUE(KeadaanPoligon::gt(D("999.000000000001"), 999.0, 1e-12));
    // A difference equal to the tolerance is not yet a difference; the comparison is strict in
    // both directions.
    EXPECT_FALSE(KeadaanPoligon::lt(0.0, 1e-12, 1e-12));
    EXPECT_TRUE(KeadaanPoligon::lt(0.0, 2e-12, 1e-12));
    EXPECT_FALSE(KeadaanPoligon::gt(2e-12, 0.0, 2e-12));
}

TEST(KeadaanPoligon, ThrustLineInsideEverySide) {
    const Model m(Polyline{{0, 0}, {40, 0}});
    KeadaanPoligon st(m, "janbu", {}, 1, std::nullopt, false);
    // Side heights 5, 0.01 at the inner vertices.
    const std::vector<Titik> pts{{2, 0}, {10, -5}, {20, -0.01}, {30, 0}};
    Irisan s = Irisan::kosong(3);
    // z holds one thrust height per vertex, measured from the base. An inner one may lie from 0.01
    // below the base to 0.01 above the side height, so 0.02 is the most that a side of height 0.01
    // allows.
    s.z = {0.0, -0.01, 0.02, 0.0};
    EXPECT_TRUE(st.garis_dorong_sah(pts, s));  // z = -eps and z - h = eps both pass
    // One double above the limit is enough to fail, so the bound has no hidden slack.
    s.z[2] = std::nextafter(0.02, 1.0);
    EXPECT_FALSE(st.garis_dorong_sah(pts, s));
    s.z = {0.0, -0.010000000000000002, 0.0, 0.0};
    EXPECT_FALSE(st.garis_dorong_sah(pts, s));
    // A polygon whose left end is higher: the heights are taken from the right.
    const std::vector<Titik> kanan{{2, 0.5}, {10, -5}, {20, -0.01}, {30, 0}};
    // Read from the right, z[1] = 0.02 belongs to the side of height 0.01 and z[2] = 5 to the side
    // of height 5, and both fit. For pts, with its ends level, z[2] = 5 meets the height 0.01 and
    // fails.
    s.z = {0.0, 0.02, 5.0, 0.0};
    EXPECT_TRUE(st.garis_dorong_sah(kanan, s));
    EXPECT_FALSE(st.garis_dorong_sah(pts, s));
    // Without thrust heights there is nothing to violate, so the test passes.
    s.z.clear();
    EXPECT_TRUE(st.garis_dorong_sah(pts, s));
}

// The ground's height over each vertex is kept from one trial to the next by the vertex's x:
// a vertex moved in x, a vertex moved in y only, and a ground changed in place (the same
// number of points) each give the heights of the polygon and ground as they are.
TEST(KeadaanPoligon, ThrustLineTestReadsTheGroundOverEachVertexAsItIs) {
    const Model m(Polyline{{0, 0}, {40, 0}});
    KeadaanPoligon st(m, "janbu", {}, 1, std::nullopt, false);
    std::vector<Titik> pts{{2, 0}, {10, -5}, {20, -1}, {30, 0}};
    Irisan s = Irisan::kosong(3);
    // Both inner heights equal their side heights, 5 and 1, so lowering either side by more than
    // 0.01 must turn the answer.
    s.z = {0.0, 5.0, 1.0, 0.0};
    EXPECT_TRUE(st.garis_dorong_sah(pts, s));
    pts[2].y = -0.5;  // side height 0.5 under z 1.0
    EXPECT_FALSE(st.garis_dorong_sah(pts, s));
    pts[2] = {25, -1};  // moved in x too: the ground there is 0 as well
    EXPECT_TRUE(st.garis_dorong_sah(pts, s));
    // The side heights drop to 4.5 and 0.5 while every vertex keeps its x. Heights remembered from
    // the earlier ground would still accept this polygon.
    st.perm = {{0, -0.5}, {40, -0.5}};  // a lower ground, the same two points
    EXPECT_FALSE(st.garis_dorong_sah(pts, s));
    st.perm = {{0, 0}, {40, 0}};
    EXPECT_TRUE(st.garis_dorong_sah(pts, s));
}

TEST(AkhirSapuan, StopRuleIncludingAnInfiniteSurplusValue) {
    struct Kasus {
        bool sarma;
        double F_awal, F;
        AkhirSapuan harap;
        const char* apa;
    };
    // With b = 0 the subtraction is exact, so the rows built on a and b sit precisely on the
    // limit. A pair such as 1.9 and 1.8999 would land slightly to one side of it.
    const double a = 1e-4, b = 0.0;  // a - b is exactly 1e-4 in binary64
    ASSERT_EQ(a - b, 1e-4);
    // INF - INF is NaN, for which every ordered comparison is false. A rule that stops on "at most
    // 1e-4" would therefore go on for ever at +inf, whereas "not above 1e-4" stops. For Sarma the
    // same pair must stop and not be undone.
    const Kasus kasus[] = {
        {false, 2.0, 1.9, AkhirSapuan::lanjut, "a clear gain"},
        {false, 1.9, 2.0, AkhirSapuan::lanjut, "a rise also goes on"},
        {false, a, b, AkhirSapuan::berhenti, "a change of exactly 1e-4"},
        {false, INF, INF, AkhirSapuan::berhenti, "+inf to +inf"},
        {false, 1.2, INF, AkhirSapuan::lanjut, "F made infinite goes on, as any change over 1e-4"},
        {false, INF, 1.2, AkhirSapuan::lanjut, "F made finite goes on"},
        {true, INF, INF, AkhirSapuan::berhenti, "Sarma: +inf to +inf"},
        {false, 1.9, 1.9, AkhirSapuan::berhenti, "no change"},
        {true, a, b, AkhirSapuan::berhenti, "Sarma: a gain of exactly 1e-4 stands"},
        {true, 1.9, 1.89999, AkhirSapuan::batalkan, "Sarma: a small gain is undone"},
        {true, 1.9, 2.0, AkhirSapuan::batalkan, "Sarma: a rise is undone"},
        {true, 2.0, 1.9, AkhirSapuan::lanjut, "Sarma: a clear gain"},
    };
    for (const auto& k : kasus) EXPECT_EQ(_akhir_sapuan(k.sarma, k.F_awal, k.F), k.harap) << k.apa;
}

// ---------------------------------------------------------------------------------------
// Moves and the optimisation on a slope
// ---------------------------------------------------------------------------------------

TEST(Arah, InfiniteCurrentValueSkipsTheParabola) {
    const Model m = kavreno::test::homogen();
    KeadaanPoligon st(m, "spencer", {}, 1, std::nullopt, false);
    // arah is called directly here, so the vertex count is set by hand to match the four points of
    // AWAL.
    st.n = 4;
    const auto& pts = AWAL.titik;
    // Tries vertex 1 with the step (0.5, 0) from a current value of +inf. A parabola needs three
    // finite values, so just the one-step and two-step candidates remain.
    const auto h = st.arah(pts, 1, INF, 0.5, 0.0);
    ASSERT_TRUE(h.has_value());
    EXPECT_TRUE(std::isfinite(h->F));
    EXPECT_EQ(st.n_eval, 2) << "only the candidates at s and 2s are rated";
    // It is the better of the two, each rated as the search rates it.
    auto q1 = pts, q2 = pts;
    // 12 + 0.5 and 12 + 2 * 0.5 are exact in binary, so these hand-made polygons can equal the
    // result of arah exactly.
    q1[1] = {12.5, -3.0};
    q2[1] = {13.0, -3.0};
    const double f1 = _fs(m, Poligon{q1}, "spencer"), f2 = _fs(m, Poligon{q2}, "spencer");
    EXPECT_BITS_EQ(h->F, std::min(f1, f2));
    // On equal factors the shorter step wins, since the second candidate must be strictly lower to
    // replace it.
    EXPECT_EQ(h->q, f2 < f1 ? q2 : q1);
}

TEST(OptimasiPoligon, StartThatCannotBeRated) {
    const Model m = kavreno::test::homogen();
    int dipanggil = 0;
    const Poligon atas{{{4, 5}, {20, 20}, {34, 15}}};
    // The callback counts its calls and, through the comma operator, returns false, so it would
    // never ask for a stop.
    const HasilPoligon h = optimasi_poligon(m, atas, "spencer", 0.001, 4000, {}, {}, 1, std::nullopt, {},
                                            [&](std::int64_t) { return ++dipanggil, false; });
    EXPECT_EQ(h.F, INF);
    // The one evaluation is the failed rating of the start. The search ends there with an empty
    // path, before the callback is consulted, and hands back the start polygon.
    EXPECT_EQ(h.evaluasi, 1);
    EXPECT_FALSE(h.terputus);
    EXPECT_TRUE(h.riwayat.empty());
    EXPECT_EQ(dipanggil, 0);
    EXPECT_EQ(h.poligon, atas);
}

TEST(OptimasiPoligon, StopAtTheFirstVisitAndTheSurplusSwitch) {
    const Model m = kavreno::test::homogen();
    const double F0 = _fs(m, AWAL, "spencer");
    struct Kasus {
        std::optional<double> Fd;
        std::int64_t evaluasi;
        double nilai;
    };
    // While the start's factor is not below Fd, one rating is enough. With Fd = 2 * F0 the factor
    // lies below it, so the start is rated a second time with Fd passed on, and that second value
    // is the one reported.
    const Kasus kasus[] = {{std::nullopt, 1, F0},
                           {F0 / 2, 1, F0},
                           {F0 * 2, 2, _fs(m, AWAL, "spencer", {}, 1, F0 * 2)}};
    for (const auto& k : kasus) {
        // A callback that returns true at its first call ends the search before any move, so the
        // start must come back as the only entry in the path.
        const HasilPoligon h = optimasi_poligon(m, AWAL, "spencer", 0.001, 4000, {}, {}, 1, k.Fd, {},
                                                [](std::int64_t) { return true; });
        EXPECT_TRUE(h.terputus);
        EXPECT_EQ(h.evaluasi, k.evaluasi);
        ASSERT_EQ(h.riwayat.size(), 1u);
        EXPECT_BITS_EQ(h.riwayat[0].first, k.nilai);
        EXPECT_BITS_EQ(h.F, k.nilai);
        EXPECT_EQ(h.poligon, AWAL);
    }
}

TEST(OptimasiPoligon, FixedAndSingleDirectionVertices) {
    const Model m = kavreno::test::homogen();
    // With every vertex fixed there is nothing to try, so the rating of the start is the only
    // evaluation.
    const HasilPoligon diam = optimasi_poligon(m, AWAL, "spencer", 0.001, 4000, {}, {0, 1, 2, 3});
    EXPECT_EQ(diam.evaluasi, 1);
    EXPECT_EQ(diam.riwayat.size(), 1u);
    EXPECT_EQ(diam.poligon, AWAL);
    for (const char arah : {'x', 'y'}) {
        // Only vertex 1 may move, and only along one axis, so its other coordinate must stay
        // exactly as it was in every accepted polygon.
        const HasilPoligon h =
            optimasi_poligon(m, AWAL, "spencer", 0.001, 4000, {}, {0, 2, 3}, 1, std::nullopt, {{1, arah}});
        // Without at least one accepted move, the loop below would look at the start alone and
        // prove nothing.
        ASSERT_GT(h.riwayat.size(), 1u) << arah;
        for (const auto& [f, p] : h.riwayat) {
            EXPECT_EQ(p[0], AWAL.titik[0]);
            EXPECT_EQ(p[2], AWAL.titik[2]);
            EXPECT_EQ(p[3], AWAL.titik[3]);
            if (arah == 'x') {
                EXPECT_EQ(p[1].y, AWAL.titik[1].y);
            } else {
                EXPECT_EQ(p[1].x, AWAL.titik[1].x);
            }
        }
    }
}

TEST(OptimasiPoligon, EveryAcceptedMoveLowersTheFactorAndAvoidsTheRestriction) {
    const Model m = kavreno::test::dua_lapis_berair();
    // A vertical barrier at x = 16 from y = -2.5 down to -10. The start polygon passes it at y =
    // -3 + 2 * 4 / 12 = -2.33, just above its top, so a small downward move would already cross
    // it.
    const Larangan lar{{16, -2.5, 16, -10}};
    const HasilPoligon h = optimasi_poligon(m, AWAL, "spencer", 0.001, 4000, lar);
    ASSERT_GT(h.riwayat.size(), 3u);
    EXPECT_BITS_EQ(h.riwayat.front().first, _fs(m, AWAL, "spencer"));
    // A move is accepted only for a gain beyond 1e-12, so the path falls strictly and cannot cycle
    // between polygons of equal factor.
    for (std::size_t i = 1; i < h.riwayat.size(); ++i) EXPECT_LT(h.riwayat[i].first, h.riwayat[i - 1].first - 1e-12);
    EXPECT_BITS_EQ(h.F, h.riwayat.back().first);
    EXPECT_BITS_EQ(h.F, _fs(m, h.poligon, "spencer"));
    EXPECT_EQ(h.poligon.titik, h.riwayat.back().second);
    for (const auto& [f, p] : h.riwayat) {
        ASSERT_EQ(p.size(), 4u);
        for (std::size_t j = 0; j + 1 < p.size(); ++j)
            EXPECT_FALSE(_potong_dalam(p[j], p[j + 1], {16, -2.5}, {16, -10}, -1.0)) << f;
        // Inner vertices stay on the grid of 0.01; end vertices on the ground.
        for (std::size_t j = 1; j + 1 < p.size(); ++j) {
            // Rounding to a whole number of hundredths and scaling back must return the same bits.
            // A coordinate that had gathered rounding error from repeated steps of 0.01 would
            // fail.
            EXPECT_BITS_EQ(bulat_genap(p[j].x / 0.01) * 0.01, p[j].x);
            EXPECT_BITS_EQ(bulat_genap(p[j].y / 0.01) * 0.01, p[j].y);
        }
        // End vertices are not held to the grid. Their height is compared with the interpolated
        // ground, hence the small tolerance.
        EXPECT_NEAR(y_polyline(m.permukaan, p.front().x), p.front().y, 1e-9);
        EXPECT_NEAR(y_polyline(m.permukaan, p.back().x), p.back().y, 1e-9);
    }
    // The same search again gives the same result bit for bit.
    const HasilPoligon ulang = optimasi_poligon(m, AWAL, "spencer", 0.001, 4000, lar);
    EXPECT_EQ(ulang.riwayat, h.riwayat);
    EXPECT_EQ(ulang.evaluasi, h.evaluasi);
}

TEST(OptimasiPoligon, SarmaUndoesASweepThatGainsTooLittle) {
    const Model m = kavreno::test::dua_lapis_berair();
    const HasilPoligon h = optimasi_poligon(m, AWAL, "sarma");
    ASSERT_GT(h.riwayat.size(), 2u);
    // At least one sweep gained enough to stand, so the result isn't simply the start.
    EXPECT_LT(h.F, h.riwayat.front().first);
    // The last sweep gained less than 1e-4 and was undone, but its moves stay in the path:
    // the result is an earlier entry of the path, not its last.
    EXPECT_LT(h.riwayat.back().first, h.F);
    EXPECT_GT(h.riwayat.back().first, h.F - 1e-4);
    bool ada = false;
    // Factor and polygon must match in the same entry; a result pairing the factor of one entry
    // with the points of another would not be found.
    for (const auto& [f, p] : h.riwayat) ada = ada || (f == h.F && p == h.poligon.titik);
    EXPECT_TRUE(ada);
    // Rating the returned polygon afresh must give the returned factor, which shows that the undo
    // restored both together.
    const Hasil a = analisis(m, h.poligon, "sarma", 1, false);
    EXPECT_BITS_EQ(a.F, h.F);
}
