#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/analisis.hpp"
#include "engine/geos.hpp"
#include "engine/irisan.hpp"
#include "engine/sarma.hpp"
#include "engine/sarma_dalam.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <vector>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double RAD = 3.141592653589793 / 180.0;

Ring kotak(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A 45-degree face from (0, 0) to (10, 10) between two level stretches, one soil.
Model lereng_45(double c, double phi) {
    Model m({{-10, 0}, {0, 0}, {10, 10}, {40, 10}});
    m.tanah.emplace("A", Tanah("A", 18, 20, c, phi));
    m.region = {Region({{-10, -20}, {40, -20}, {40, 10}, {10, 10}, {0, 0}, {-10, 0}}, "A")};
    return m;
}

// Two layers under a 1:2 face, with a water table.
Model berlapis() {
    Model m({{0, 10}, {20, 10}, {40, 20}, {70, 20}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.tanah.emplace("B", Tanah("B", 19, 21, 10, 25));
    m.region = {Region({{0, 5}, {70, 8}, {70, 20}, {40, 20}, {20, 10}, {0, 10}}, "A"),
                Region({{0, -10}, {70, -10}, {70, 8}, {0, 5}}, "B")};
    m.air = MukaAir({{0, 6}, {70, 12}});
    return m;
}
const Poligon BIDANG_BERLAPIS{{{15, 10}, {22, 4}, {35, 6}, {48, 14}, {55, 20}}};

Irisan irisan_dari(const Model& m, const Poligon& p) { return bentuk_irisan(m, p).s; }

std::string pesan_sarma(const Model& m, const Poligon& p) {
    const Irisan s = irisan_dari(m, p);
    try {
        sarma(m, p, s);
    } catch (const kavreno::UserError& e) {
        return e.what();
    }
    return "";
}

// The search over a function of F, with every evaluation point recorded.
struct Rekam {
    std::vector<double> F;
    HasilCariF jalan(const std::function<double(double)>& f, int mode = 2, double p4 = 0.0, double target = 0.0) {
        F.clear();
        return cari_F_fungsi([&](double x) { F.push_back(x); return f(x); }, mode, p4, target);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Frame and compensated sum
// ---------------------------------------------------------------------------------------

TEST(BingkaiSarma, FreshFrameAndKeys) {
    const BingkaiSarma fr(4, 2);
    EXPECT_EQ(fr.n(), 4);
    EXPECT_EQ(fr.sebaran(), 2);
    for (int kunci : BingkaiSarma::URUTAN) {
        ASSERT_EQ(fr[kunci].size(), 5u) << kunci;
        for (double v : fr[kunci]) EXPECT_EQ(v, kunci == slot::FAKTOR ? 1.0 : 0.0) << kunci;
    }
    EXPECT_THROW(fr[76], kavreno::KeyError);
    EXPECT_THROW(fr[0], kavreno::KeyError);
}

TEST(JumlahKompensasi, Table) {
    struct Kasus {
        std::vector<double> v;
        double hasil;
    };
    const Kasus kasus[] = {
        {{}, 0.0},
        {{-0.0}, 0.0},                      // 0.0 + -0.0 is +0.0
        {{1e16, 1.0, -1e16}, 1.0},          // the plain running sum gives 0.0
        {{1.0, 1e100, 1.0, -1e100}, 2.0},
        {{0.1, 0.2, 0.3}, 0.6},
        {{1e308, 1e308, -1e308}, INFINITY},  // a correction that is not finite is dropped
    };
    for (const Kasus& k : kasus) EXPECT_BITS_EQ(jumlah_kompensasi(k.v.data(), k.v.size()), k.hasil);
}

// ---------------------------------------------------------------------------------------
// Critical acceleration
// ---------------------------------------------------------------------------------------

// Three blocks with inclined sides, water, loads and height factors: after kc every block
// is in force equilibrium, horizontally and vertically, under its own weight, the seismic
// force K * FAKTOR * W towards -x, the external forces and the side and base forces kc
// wrote; a side and a base whose effective normal force is negative keep their cohesion only.
TEST(Kc, EveryBlockInEquilibrium) {
    using namespace slot;
    BingkaiSarma fr(4, 2);
    auto isi = [&](int kunci, std::vector<double> v) {
        for (std::size_t i = 0; i < v.size(); ++i) fr[kunci][i + 1] = v[i];
    };
    isi(slot::D, {0, 5, 4, 0});
    isi(C_S, {0, 6, 7, 0});
    isi(PHI_S, {0, 0.45, 0.5, 0});
    isi(PW, {0, 10, 5000, 0});  // side 3: water far above any normal force
    isi(DELTA, {0, 0.1, -0.15, 0});
    isi(W, {300, 500, 200});
    isi(B, {4, 5, 3});
    isi(C_B, {10, 5, 8});
    isi(PHI_B, {0.5, 0.4, 0.6});
    isi(ALPHA, {-0.2, 0.3, 0.7});
    isi(U, {2000, 50, 0});  // block 1: water far above its normal force
    isi(KV, {0.05, 0.05, 0.05});
    isi(FAKTOR, {0.1, 0.15, 0.2});
    isi(H0, {-10, 0, -5});
    isi(H_GEO, {0, 5, 0});
    isi(V0, {3, 0, 0});
    isi(V_F, {0, 20, 0});
    const double F = 1.3;
    const double K = kc(fr, F);
    ASSERT_TRUE(std::isfinite(K));
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const double a = fr[ALPHA][i], dl = fr[DELTA][i], dr = fr[DELTA][i + 1];
        const double El = fr[E][i], Xl = fr[X][i], Er = fr[E][i + 1], Xr = fr[X][i + 1];
        const double Nb = fr[N][i], Tb = fr[T][i], Wb = fr[W][i];
        const double Vs = fr[V0][i] + fr[V_GEO][i] + fr[V_F][i] / F;
        const double Hs = fr[H0][i] + fr[H_GEO][i];
        const double Fx = -Nb * std::sin(a) + Tb * std::cos(a) + El * std::cos(dl) + Xl * std::sin(dl) -
                          Er * std::cos(dr) - Xr * std::sin(dr) - K * fr[FAKTOR][i] * Wb + Vs;
        const double Fy = Nb * std::cos(a) + Tb * std::sin(a) - El * std::sin(dl) + Xl * std::cos(dl) +
                          Er * std::sin(dr) - Xr * std::cos(dr) - (1 - fr[KV][i]) * Wb + Hs;
        EXPECT_NEAR(Fx, 0.0, 1e-9 * Wb);
        EXPECT_NEAR(Fy, 0.0, 1e-9 * Wb);
    }
    EXPECT_LT(fr[E][3] - fr[PW][3], 0.0);
    EXPECT_BITS_EQ(fr[X][3], (fr[C_S][3] / F) * fr[slot::D][3]);
    EXPECT_LT(fr[N][1] - fr[U][1], 0.0);
    EXPECT_BITS_EQ(fr[T][1], ((fr[C_B][1] / F) * fr[B][1]) / std::cos(fr[ALPHA][1]));
    // The end sides carry nothing, entry 0 is untouched.
    for (int k : {E, X}) {
        EXPECT_EQ(fr[k][1], 0.0);
        EXPECT_EQ(fr[k][4], 0.0);
        EXPECT_EQ(fr[k][0], 0.0);
    }
    EXPECT_THROW(kc(fr, 0.0), kavreno::ZeroDivisionError);
    fr[ALPHA][2] = INFINITY;
    EXPECT_THROW(kc(fr, F), kavreno::ArithmeticError);
    BingkaiSarma satu(1, 0);  // no block: no seismic weight to divide by
    EXPECT_THROW(kc(satu, F), kavreno::ZeroDivisionError);
}

// Every list of two frames, bit for bit.
void sama_bingkai(const BingkaiSarma& a, const BingkaiSarma& b) {
    ASSERT_EQ(a.n(), b.n());
    for (const int kunci : BingkaiSarma::URUTAN)
        for (int i = 0; i <= a.n(); ++i) {
            SCOPED_TRACE(kunci);
            SCOPED_TRACE(i);
            EXPECT_BITS_EQ(a[kunci][static_cast<std::size_t>(i)], b[kunci][static_cast<std::size_t>(i)]);
        }
}

// kc with the frame's table against the evaluation that takes every sine, cosine and
// tangent where it uses it: the K and every force it writes, bit for bit, on the frames of
// real surfaces (sides turned, seismic factors over the height, water, a crack zone) at
// factors that keep and that drop sides' and bases' friction, and the same failures.
// A frame of the unit test's own, with a side and a base under water beyond their forces.
BingkaiSarma bingkai_basah() {
    using namespace slot;
    BingkaiSarma fr(4, 2);
    auto isi = [&](int kunci, std::vector<double> v) {
        for (std::size_t i = 0; i < v.size(); ++i) fr[kunci][i + 1] = v[i];
    };
    isi(slot::D, {0, 5, 4, 0});
    isi(C_S, {0, 6, 7, 0});
    isi(PHI_S, {0, 0.45, 0.5, 0});
    isi(PW, {0, 10, 5000, 0});
    isi(DELTA, {0, 0.1, -0.15, 0});
    isi(W, {300, 500, 200});
    isi(B, {4, 5, 3});
    isi(C_B, {10, 5, 8});
    isi(PHI_B, {0.5, 0.4, 0.6});
    isi(ALPHA, {-0.2, 0.3, 0.7});
    isi(U, {2000, 50, 0});
    isi(KV, {0.05, 0.05, 0.05});
    isi(FAKTOR, {0.1, 0.15, 0.2});
    isi(H0, {-10, 0, -5});
    isi(H_GEO, {0, 5, 0});
    isi(V_F, {0, 20, 0});
    return fr;
}

TEST(Kc, TableGivesTheValuesOfEachUse) {
    Model seismik = berlapis();
    seismik.Kh = 0.15;
    seismik.Kv = 0.05;
    Model sebaran = seismik;
    sebaran.gempa_sebaran = GempaSebaran{"nb", "linear", 1.5, 1.0};
    Model retak = berlapis();
    retak.retak = 2.0;
    retak.Kh = 0.1;
    std::vector<BingkaiSarma> bingkai;
    for (const Model* m : {&seismik, &sebaran, &retak}) {
        const Irisan s = irisan_dari(*m, BIDANG_BERLAPIS);
        Blok b(*m, BIDANG_BERLAPIS, s);
        bingkai.push_back(b.fr);
        ASSERT_TRUE(b.coba_sisi(3, 0.2));
        ASSERT_TRUE(b.coba_sisi(2, -0.1));
        bingkai.push_back(b.fr);
    }
    bingkai.push_back(bingkai_basah());
    for (std::size_t b = 0; b < bingkai.size(); ++b)
        for (const double F : {0.3, 0.9, 1.3, 2.7, 11.0, 209.0, -1.5, NaN}) {
            SCOPED_TRACE(b);
            SCOPED_TRACE(F);
            BingkaiSarma lama = bingkai[b], baru = bingkai[b];
            const double Kl = _kc_asal(lama, F);
            const double Kb = kc(baru, F);
            EXPECT_BITS_EQ(Kb, Kl);
            sama_bingkai(baru, lama);
        }
    // The search takes its table once for all its evaluations: the same F and forces.
    for (std::size_t b = 0; b < bingkai.size(); ++b) {
        BingkaiSarma lama = bingkai[b], baru = bingkai[b];
        const HasilCariF hl = cari_F_fungsi([&](double F) { return _kc_asal(lama, F); });
        const HasilCariF hb = cari_F(baru);
        ASSERT_EQ(hb.F.has_value(), hl.F.has_value());
        EXPECT_EQ(hb.gagal, hl.gagal);
        if (hl.F) {
            EXPECT_BITS_EQ(*hb.F, *hl.F);
        }
        sama_bingkai(baru, lama);
    }
    // The same failures, from the same places.
    BingkaiSarma fr = bingkai.back();
    EXPECT_THROW(kc(fr, 0.0), kavreno::ZeroDivisionError);
    for (const int kunci : {slot::ALPHA, slot::DELTA, slot::PHI_S, slot::PHI_B}) {
        BingkaiSarma a = bingkai.back(), b = bingkai.back();
        a[kunci][2] = INFINITY;
        b[kunci][2] = INFINITY;
        EXPECT_THROW(_kc_asal(a, 1.3), kavreno::ArithmeticError);
        EXPECT_THROW(kc(b, 1.3), kavreno::ArithmeticError);
        sama_bingkai(b, a);
    }
}

// The values kc keeps for an F are read again by a frame that differs in a side or a base, by
// the same frame later, and by passes repeated when sides and bases lose their friction under
// Ru water; each evaluation is held to the one that takes every value where it uses it.
TEST(Kc, KeptValuesOfAnFAreTheValuesOfEachUse) {
    Model ru = berlapis();
    ru.air = MukaAir({{0, 6}, {70, 12}}, "ru");
    ru.air->ru = 0.6;
    ru.Kh = 0.1;
    Model kering = berlapis();
    kering.air.reset();
    kering.Kh = 0.05;
    std::vector<BingkaiSarma> bingkai;
    for (const Model* m : {&ru, &kering}) {
        const Irisan s = irisan_dari(*m, BIDANG_BERLAPIS);
        Blok b(*m, BIDANG_BERLAPIS, s);
        bingkai.push_back(b.fr);
        ASSERT_TRUE(b.coba_sisi(2, 0.15));
        bingkai.push_back(b.fr);
        ASSERT_TRUE(b.coba_sisi(3, -0.2));
        bingkai.push_back(b.fr);
    }
    bingkai.push_back(bingkai_basah());
    // A base's cohesion changed alone, a side's angle alone, and each returned as it was.
    for (const int kunci : {slot::C_B, slot::PHI_S, slot::DELTA}) {
        BingkaiSarma fr = bingkai[0];
        fr[kunci][2] = fr[kunci][2] * 1.5 + 0.01;
        bingkai.push_back(fr);
        bingkai.push_back(bingkai[0]);
    }
    const std::vector<double> Fs{1.3, 0.7, 1.3, 2.9, 0.7, 1.3};
    for (int putaran = 0; putaran < 2; ++putaran)
        for (std::size_t b = 0; b < bingkai.size(); ++b)
            for (const double F : Fs) {
                SCOPED_TRACE(b);
                SCOPED_TRACE(F);
                BingkaiSarma lama = bingkai[b], baru = bingkai[b];
                const double Kl = _kc_asal(lama, F);
                const double Kb = kc(baru, F);
                EXPECT_BITS_EQ(Kb, Kl);
                sama_bingkai(baru, lama);
            }
    // Searches one after the other probe the same F on frames a side apart.
    for (std::size_t b = 0; b < bingkai.size(); ++b) {
        SCOPED_TRACE(b);
        BingkaiSarma lama = bingkai[b], baru = bingkai[b];
        const HasilCariF hl = cari_F_fungsi([&](double F) { return _kc_asal(lama, F); });
        const HasilCariF hb = cari_F(baru);
        ASSERT_EQ(hb.F.has_value(), hl.F.has_value());
        EXPECT_EQ(hb.gagal, hl.gagal);
        if (hl.F) {
            EXPECT_BITS_EQ(*hb.F, *hl.F);
        }
        sama_bingkai(baru, lama);
    }
    // A value kept for an F is not a failure's: an infinite angle still fails at that F.
    BingkaiSarma a = bingkai[0], b = bingkai[0];
    a[slot::ALPHA][2] = INFINITY;
    b[slot::ALPHA][2] = INFINITY;
    EXPECT_THROW(_kc_asal(a, 1.3), kavreno::ArithmeticError);
    EXPECT_THROW(kc(b, 1.3), kavreno::ArithmeticError);
    sama_bingkai(b, a);
}

// ---------------------------------------------------------------------------------------
// Factor-of-safety search
// ---------------------------------------------------------------------------------------

TEST(CariF, ProbesElevenToTwoHundredNine) {
    Rekam r;
    const HasilCariF h = r.jalan([](double) { return 1.0; });
    EXPECT_EQ(h.F, 5.0);
    EXPECT_TRUE(h.gagal);
    ASSERT_EQ(r.F.size(), 68u);
    for (int k = 0; k < 34; ++k) {
        EXPECT_EQ(r.F[2 * k], 11.0 + 6.0 * k);
        EXPECT_BITS_EQ(r.F[2 * k + 1], (11.0 + 6.0 * k) - 1.8);
    }
    EXPECT_EQ(r.F[66], 209.0);
    const HasilCariF satu = r.jalan([](double) { return 1.0; }, 1);
    EXPECT_TRUE(satu.F && std::isnan(*satu.F));
    EXPECT_TRUE(satu.gagal);
    EXPECT_EQ(r.jalan([](double) { return 1.0; }, 2, 2.5).F, 7.5);
    // Falling below the target only at the 34th probe still counts as exhausted.
    const HasilCariF akhir = r.jalan([](double F) { return F > 208.0 ? -1.0 - F : 1.0; });
    EXPECT_EQ(akhir.F, 5.0);
    EXPECT_TRUE(akhir.gagal);
}

TEST(CariF, WalksDownInShrinkingSteps) {
    // 1/F - 1/0.3 falls below zero at every probe and steepens down to F = 0.3.
    Rekam r;
    const HasilCariF h = r.jalan([](double F) { return 1.0 / F - 1.0 / 0.3; });
    ASSERT_FALSE(h.gagal);
    EXPECT_NEAR(*h.F, 0.3, 1e-9);
    const double langkah[] = {D("1.6"), D("1.4000000000000001"), D("1.2000000000000002"), D("1.0000000000000002"),
                              D("0.8000000000000003"), D("0.6000000000000003"), D("0.4000000000000003"),
                              D("0.2000000000000003"), 0.1, 0.1, 0.1};
    double L = 11.0 - 1.8;
    ASSERT_EQ(r.F[1], L);
    for (std::size_t k = 0; k < std::size(langkah); ++k) {
        L = L - langkah[k];
        EXPECT_BITS_EQ(r.F[2 + k], L) << k;
    }
}

TEST(CariF, FlatNegativeKcIsAFailureAtOnce) {
    Rekam r;
    const HasilCariF h = r.jalan([](double) { return -0.25; });
    EXPECT_EQ(h.F, 0.0);
    EXPECT_TRUE(h.gagal);  // never a converged factor of safety of 0
    EXPECT_EQ(r.F.size(), 2u);
}

// Three ways a search used to end in a raw division error or never end at all; each now
// gives up with the search's own failure value.
TEST(CariF, DegenerateSearchesGiveUp) {
    Rekam r;
    // Kc jumps across the target onto a level stretch: two secant points with equal Kc.
    HasilCariF h = r.jalan([](double F) { return F < 2.5 ? 0.5 : 1.0 / F - 0.5; });
    EXPECT_EQ(h.F, 5.0);
    EXPECT_TRUE(h.gagal);
    ASSERT_GE(r.F.size(), 2u);
    EXPECT_LT(r.F[r.F.size() - 1], 2.5);
    EXPECT_LT(r.F[r.F.size() - 2], 2.5);

    // The walk ends at F = 0 (within rounding) and the secant estimate lies below 1e-06:
    // halving towards a lower point at or below 1e-06 would go on for ever.
    h = r.jalan([](double F) { return F < 1e-5 ? 1.0 : 1.0 / F - 1e5; });
    EXPECT_EQ(h.F, 5.0);
    EXPECT_TRUE(h.gagal);
    EXPECT_LE(*std::min_element(r.F.begin(), r.F.end()), 1e-06);

    // Kc values that keep the re-walk steepening without a crossing: every pass quarters
    // the step until it vanishes below the resolution of F and a slope has no run.
    std::vector<double> Ks;
    auto naskah = [&](double F) {
        const std::size_t n = Ks.size();
        double k;
        if (n < 3)
            k = n == 0 ? -1000.0 : n == 1 ? -999.0 : -998.9;
        else if (F > r.F[n - 1])
            k = Ks[n - 2] - 0.5;  // the step back up
        else
            k = (r.F[n - 1] > r.F[n - 2] ? Ks[n - 3] : Ks[n - 1]) + (1.0 + static_cast<double>(n) * 1e-3);
        Ks.push_back(k);
        return k;
    };
    h = r.jalan(naskah);
    EXPECT_EQ(h.F, 5.0);
    EXPECT_TRUE(h.gagal);
    // It stops at the first step that no longer moves F, never evaluating one F twice in a row.
    EXPECT_GE(std::count(r.F.begin(), r.F.end(), r.F.back()), 2);
    EXPECT_EQ(std::adjacent_find(r.F.begin(), r.F.end()), r.F.end());
}

// ---------------------------------------------------------------------------------------
// Samplers
// ---------------------------------------------------------------------------------------

TEST(USegmen, WaterTableAndTheCasesWithoutAValue) {
    Model m({{-10, 5}, {10, 5}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.region = {Region(kotak(-10, -10, 10, 5), "A")};
    EXPECT_FALSE(_u_segmen(m, {0, 0}, {3, 0}));  // no water
    m.air = MukaAir({{-10, 2}, {10, 2}});
    // Each of the 30 points adds ((10 * 2) * 1.0) * 0.1.
    EXPECT_BITS_EQ(*_u_segmen(m, {0, 0}, {3, 0}), 60.0);
    EXPECT_BITS_EQ(*_u_segmen(m, {0, 3}, {3, 3}), 0.0);  // above the table: a value, zero
    // A vertical side under the table y = x takes the factor of a 45-degree table.
    m.air = MukaAir({{-10, -10}, {10, 10}});
    const double u = *_u_segmen(m, {0, -2}, {0, -1});
    EXPECT_NEAR(u, 10.0 * 1.5 * 0.5, 1e-12);
    m.air->jenis = "isoline";
    EXPECT_FALSE(_u_segmen(m, {0, 0}, {3, 0}));
    m.air = MukaAir({}, "gwt");
    EXPECT_FALSE(_u_segmen(m, {0, 0}, {3, 0}));
    m.air = MukaAir({{-10, 2}, {10, 2}});
    m.tanah.at("A").uc = 5.0;  // a pore-pressure constant anywhere
    EXPECT_FALSE(_u_segmen(m, {0, 0}, {3, 0}));
}

TEST(TitikAtas, CrossingNearestTheFoot) {
    // A ridge: up to (10, 10), down to (20, 0), a vertical step at x = 30 up to 5.
    Model m({{0, 0}, {10, 10}, {20, 0}, {30, 0}, {30, 5}, {40, 5}});
    struct Kasus {
        Titik p;
        double delta;
        std::optional<Titik> top;
    };
    const Kasus kasus[] = {
        {{5, -5}, 0.0, Titik{5, 5}},
        {{5, 5}, 0.0, Titik{5, 5}},                 // a foot on the ground is its own top
        {{15, -5}, 0.0, Titik{15, 5}},
        {{22, -2}, -45 * RAD, Titik{20, 0}},        // leans to -x: first crossing on the way up
        {{30, -2}, 0.0, std::nullopt},              // runs along the vertical step
        {{25, 1}, 0.0, std::nullopt},               // above the ground
        {{38, 0}, 60 * RAD, std::nullopt},          // leaves the ground's x range
    };
    const GeomModel geom(m);
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.p.x);
        const auto t = _titik_atas(m, k.p, k.delta, 20.0);
        ASSERT_EQ(t.has_value(), k.top.has_value());
        if (t) {
            EXPECT_NEAR(t->x, k.top->x, 1e-12);
            EXPECT_NEAR(t->y, k.top->y, 1e-12);
        }
        EXPECT_EQ(_titik_atas(m, k.p, k.delta, 20.0, &geom), t);  // kept geometry, same answer
    }
    EXPECT_EQ(_titik_atas(m, {5, -5}, 0.0, 20.0)->x, 5.0);  // vertical: exactly the foot's x
}

TEST(TitikAtas, StretchOfALongGroundGivesTheWholeGroundsCrossing) {
    // A surveyed ground of 3,001 vertices with teeth, an overhang the sides cross twice and
    // a vertical step: every side top found on the stretch near the side is the whole
    // ground's, bit for bit (or none for both).
    Polyline g;
    for (int k = 0; k <= 3000; ++k) {
        const double x = k / 50.0;
        double y = 10.0 + 0.3 * std::sin(0.7 * k) + (k % 3 == 0 ? 0.05 : 0.0);
        if (k > 1500 && k < 1600) y += 4.0 * std::sin((k - 1500) * 0.0314159);
        g.push_back({x, y});
        if (k == 2000) g.push_back({x, y + 3.0});  // a vertical step
    }
    // An overhang: the ground turns back over itself between x = 50 and 49.
    g.insert(g.begin() + 2500, {{50.0, 12.0}, {49.0, 13.0}, {50.2, 13.5}});
    Model m(g);
    const GeomModel geom(m);
    int gedung = 0, ada = 0;
    for (int k = 0; k < 120; ++k) {
        const Titik p{0.5 + k * 0.5, 5.0 + 0.01 * k};
        for (const double d : {0.0, 0.3, -0.45, 1.2, -1.4}) {
            SCOPED_TRACE(k);
            SCOPED_TRACE(d);
            const auto lama = _titik_atas(m, p, d, 30.0);
            const auto baru = _titik_atas(m, p, d, 30.0, &geom);
            ASSERT_EQ(baru.has_value(), lama.has_value());
            ++gedung;
            if (!lama) continue;
            ++ada;
            EXPECT_BITS_EQ(baru->x, lama->x);
            EXPECT_BITS_EQ(baru->y, lama->y);
        }
    }
    EXPECT_GT(ada, gedung / 2);
    // A side that runs up the vertical step meets the ground in a stretch, not a point.
    EXPECT_FALSE(_titik_atas(m, {40.0, 5.0}, 0.0, 30.0, &geom));
}

TEST(Berat, ColumnsSplitAtTheWaterTable) {
    // A 3 x 3 block of a soil of 18 / 20 kN/m3 with a table at 1: W = 3 (20 * 1 + 18 * 2).
    Model m({{-10, 3}, {10, 3}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.region = {Region(kotak(-10, -10, 10, 3), "A")};
    const geos::Geom poli = geos::poligon_berlubang(kotak(0, 0, 3, 3), {});
    BeratBlok b = _berat(m, poli.get());
    EXPECT_NEAR(b.W, 3 * 3 * 18.0, 1e-10);
    m.air = MukaAir({{-10, 1}, {10, 1}});
    b = _berat(m, poli.get());
    EXPECT_NEAR(b.W, 3 * (20.0 * 1 + 18.0 * 2), 1e-10);
    EXPECT_NEAR(b.gx / b.W, 1.5, 1e-12);
    EXPECT_NEAR(b.gy / b.W, (20.0 * 1 * 0.5 + 18.0 * 2 * 2.0) / (20.0 + 36.0), 1e-12);
    // The kept region polygons give the same bits.
    const GeomModel geom(m);
    const BeratBlok c = _berat(m, poli.get(), std::nullopt, &geom);
    EXPECT_BITS_EQ(c.W, b.W);
    EXPECT_BITS_EQ(c.gx, b.gx);
    EXPECT_BITS_EQ(c.gy, b.gy);
    // A wider range keeps its outer columns empty.
    const BeratBlok lebar = _berat(m, poli.get(), std::make_pair(-3.0, 6.0));
    EXPECT_NEAR(lebar.W, b.W, 1e-9);
    const geos::Geom kosong = geos::poligon_berlubang(Ring{{0, 0}, {3, 0}, {3, 0}, {0, 0}}, {});
    EXPECT_EQ(_berat(m, geos::buffer0(kosong.get()).get()).W, 0.0);
}

TEST(Berat, KeptRegionCutsMatchTheLibrary) {
    // A jagged ground region of 1,502 edges with a hole (cut in strips), and a box under it
    // (cut whole); column pieces that cross the ground's teeth and its long base, pass a
    // vertex, lie inside, miss, or come in two chords.
    Ring gigi;
    for (int k = 0; k <= 1500; ++k)
        gigi.push_back({k / 150.0, (k % 2 == 0 ? 10.0 : 9.3) + 0.0003 * k + 0.01 * std::sin(0.37 * k)});
    gigi.push_back({10, 0});
    gigi.push_back({0, 0});
    Model m({{0, 10}, {10, 10.4}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.region = {Region(gigi, "A", {Ring{{4, 2}, {6, 2}, {6, 4}, {4, 4}}}), Region(kotak(0, -5, 10, 0), "A")};
    const geos::Geom dua = geos::irisan(geos::ruas({3.1, -6}, {3.1, 12}).get(),
                                        geos::kotak(0, 1, 10, 3).get());  // one chord
    std::vector<geos::Geom> potong;
    for (const double x : {0.1, 0.25, 0.3, 1.0 / 3.0, 5.0, 5.5, 9.99})
        potong.push_back(geos::ruas({x, -3.0}, {x, 10.5}));
    potong.push_back(geos::ruas({20, 0}, {20, 5}));  // beyond every region
    potong.push_back(geos::ruas({5, 2.5}, {5, 3.5}));  // wholly in the hole
    for (const double x : {1.234567, 7.77, 4.0})
        potong.push_back(geos::ruas({x, 9.0}, {x, 10.8}));  // only among the teeth: a narrow strip
    const geos::Geom bentuk = geos::buffer0(
        geos::poligon_berlubang(Ring{{2, -2}, {3, -2}, {3, 1}, {2.4, 1}, {2.4, 2}, {3, 2}, {3, 11}, {2, 11}},
                                {})
            .get());
    potong.push_back(geos::irisan(geos::ruas({2.5, -4}, {2.5, 12}).get(), bentuk.get()));  // two chords
    potong.push_back(geos::salin(dua.get()));
    const GeomModel geom(m);
    for (std::size_t r = 0; r < m.region.size(); ++r)
        for (int ulang = 0; ulang < 2; ++ulang)  // made, then kept
            for (const geos::Geom& k : potong) {
                SCOPED_TRACE(r);
                SCOPED_TRACE(geos::amplop(k.get()).xmin);
                const geos::Geom lama = geos::irisan(k.get(), geom.region(r));
                const geos::Geom baru = geom.irisan_region(r, k.get());
                ASSERT_EQ(GEOSGeomTypeId_r(geos::konteks(), baru.get()), GEOSGeomTypeId_r(geos::konteks(), lama.get()));
                ASSERT_EQ(geos::jumlah_bagian(baru.get()), geos::jumlah_bagian(lama.get()));
                const auto pa = geos::bagian(lama.get()), pb = geos::bagian(baru.get());
                for (std::size_t q = 0; q < pa.size() && !geos::kosong(lama.get()); ++q) {
                    const Polyline a = geos::koordinat(pa[q]), b = geos::koordinat(pb[q]);
                    ASSERT_EQ(a.size(), b.size());
                    for (std::size_t j = 0; j < a.size(); ++j) {
                        EXPECT_BITS_EQ(b[j].x, a[j].x);
                        EXPECT_BITS_EQ(b[j].y, a[j].y);
                    }
                }
                EXPECT_EQ(GEOSEqualsExact_r(geos::konteks(), baru.get(), lama.get(), 0.0), 1);
            }
    // The cut of the two chords with the ground is itself in two parts.
    EXPECT_EQ(geos::jumlah_bagian(geom.irisan_region(0, potong[12].get()).get()), 2);
}

// The vertical cut without the library against the library's own cut: over a jagged ground
// of 600 edges with two holes, a notched block and a triangle, lines at many x (on vertices
// too) crossing, inside, outside, and pieces the library cut before, whose ends lie on the
// edges (as every column piece's top lies on the ground). Where the cut is made it is the
// library's, part for part and bit for bit; it is made for most of the lines.
TEST(Berat, VerticalCutWithoutTheLibraryIsTheLibrarys) {
    Ring gigi;
    for (int k = 0; k <= 600; ++k)
        gigi.push_back({k / 30.0, (k % 2 == 0 ? 10.0 : 9.7) + 0.0003 * k + 0.01 * std::sin(0.37 * k)});
    gigi.push_back({20, 0});
    gigi.push_back({0, 0});
    std::vector<geos::Geom> poligon;
    poligon.push_back(geos::poligon_berlubang(gigi, {kotak(2, 2, 4, 4), Ring{{10, 1}, {13, 1.5}, {11, 6}}}));
    poligon.push_back(geos::buffer0(
        geos::poligon_berlubang(Ring{{2, -2}, {3, -2}, {3, 1}, {2.4, 1}, {2.4, 2}, {3, 2}, {3, 11}, {2, 11}}, {}).get()));
    poligon.push_back(geos::poligon_berlubang(Ring{{0, 0}, {7, 1}, {3, 9}}, {}));
    int dibuat = 0, semua = 0;
    for (const geos::Geom& pg : poligon) {
        std::vector<TepiCincin> tepi;
        auto tambah = [&](const Ring& c) {
            for (std::size_t j = 0; j + 1 < c.size(); ++j) tepi.push_back({c[j], c[j + 1]});
        };
        tambah(geos::cincin_luar(pg.get()));
        for (const Ring& l : geos::cincin_dalam(pg.get())) tambah(l);
        std::vector<geos::Geom> garis;
        for (int j = 0; j < 400; ++j) {
            const double x = -0.5 + j * (21.0 / 400.0) + 1e-3 * std::sin(j);
            garis.push_back(geos::ruas({x, -3.0}, {x, 12.0}));
            garis.push_back(geos::ruas({x, 1.5 + 0.01 * j}, {x, 3.0 + 0.02 * j}));
            // The pieces of a cut before: their ends lie on the edges.
            const geos::Geom p = geos::irisan(garis[garis.size() - 2].get(), pg.get());
            for (const GEOSGeometry* b : geos::bagian(p.get()))
                if (geos::jenis_id(b) == GEOS_LINESTRING && !geos::kosong(b)) garis.push_back(geos::salin(b));
        }
        for (const Titik& v : geos::cincin_luar(pg.get())) garis.push_back(geos::ruas({v.x, -3.0}, {v.x, 12.0}));
        std::vector<std::array<double, 2>> bagian;
        for (const geos::Geom& g : garis) {
            const Polyline k = geos::koordinat(g.get());
            ASSERT_EQ(k.size(), 2u);
            ++semua;
            if (!_potong_tegak(k[0].x, k[0].y, k[1].y, tepi, bagian)) continue;
            ++dibuat;
            SCOPED_TRACE(k[0].x);
            SCOPED_TRACE(k[0].y);
            SCOPED_TRACE(k[1].y);
            SCOPED_TRACE(geos::luas(pg.get()));
            const geos::Geom lama = geos::irisan(g.get(), pg.get());
            const std::vector<const GEOSGeometry*> pa =
                geos::kosong(lama.get()) ? std::vector<const GEOSGeometry*>{} : geos::bagian(lama.get());
            ASSERT_EQ(pa.size(), bagian.size());
            EXPECT_EQ(geos::jenis_id(lama.get()), bagian.size() > 1 ? GEOS_MULTILINESTRING : GEOS_LINESTRING);
            for (std::size_t q = 0; q < pa.size(); ++q) {
                const Polyline a = geos::koordinat(pa[q]);
                ASSERT_EQ(a.size(), 2u);
                EXPECT_BITS_EQ(a[0].x, k[0].x);
                EXPECT_BITS_EQ(a[1].x, k[0].x);
                EXPECT_BITS_EQ(a[0].y, bagian[q][0]);
                EXPECT_BITS_EQ(a[1].y, bagian[q][1]);
            }
        }
    }
    EXPECT_GT(dibuat, semua * 3 / 4);
    EXPECT_LT(dibuat, semua);  // a line through a vertex is the library's

    // The saturated and the dry part of a piece in its column's box: the library's
    // intersection and difference, the box's top below, through, at an end of, and above
    // the piece.
    int kotak_dibuat = 0;
    std::vector<std::array<double, 2>> bagian;
    for (int j = 0; j < 60; ++j) {
        // Every tenth piece a few units of the last place long, inside its box: the library
        // clips its rings to a tenth of that, and gives nothing.
        const double x = -99.17 + j * 3.31, ya = 15.39 + 0.01 * j;
        const double yb = j % 10 == 0 ? std::nextafter(std::nextafter(ya, 99.0), 99.0) : 6.0 + 0.03 * j + ya;
        const geos::Geom g = geos::ruas({x, ya}, {x, yb});
        for (const double atas : {ya - 0.5, ya, 0.5 * (ya + yb), yb, yb + 0.7, ya + 1e-13 * j, ya + 2.0}) {
            const std::array<TepiCincin, 4> tepi{{{{x - 1, ya - 2}, {x + 1, ya - 2}},
                                                   {{x + 1, ya - 2}, {x + 1, atas}},
                                                   {{x + 1, atas}, {x - 1, atas}},
                                                   {{x - 1, atas}, {x - 1, ya - 2}}}};
            const geos::Geom kotak_ = geos::persegi(x - 1, ya - 2, x + 1, atas);
            for (const bool luar : {false, true}) {
                if (!_potong_tegak(x, ya, yb, tepi, bagian, luar)) continue;
                ++kotak_dibuat;
                SCOPED_TRACE(luar);
                SCOPED_TRACE(atas);
                const geos::Geom lama = luar ? geos::selisih(g.get(), kotak_.get()) : geos::irisan(g.get(), kotak_.get());
                const std::vector<const GEOSGeometry*> pa =
                    geos::kosong(lama.get()) ? std::vector<const GEOSGeometry*>{} : geos::bagian(lama.get());
                ASSERT_EQ(pa.size(), bagian.size());
                for (std::size_t q = 0; q < pa.size(); ++q) {
                    const Polyline a = geos::koordinat(pa[q]);
                    ASSERT_EQ(a.size(), 2u);
                    EXPECT_BITS_EQ(a[0].x, x);
                    EXPECT_BITS_EQ(a[1].x, x);
                    EXPECT_BITS_EQ(a[0].y, bagian[q][0]);
                    EXPECT_BITS_EQ(a[1].y, bagian[q][1]);
                }
            }
        }
    }
    EXPECT_GT(kotak_dibuat, 600);
}

TEST(Berat, RegionsBeyondTheColumnsAddNothing) {
    // Blocks over a jagged ground of 1,502 edges (cut in strips), pockets in it and pockets
    // beyond it on every side: the weight is the walk over every region with each column
    // cut alone, in order, bit for bit, though the far pockets are passed over and the
    // columns are cut together. A notched block gives some columns two chords; a spike
    // whose tip lies on a column's line gives that column a point, and the columns are
    // cut one by one.
    Ring gigi;
    for (int k = 0; k <= 1500; ++k)
        gigi.push_back({k / 75.0, (k % 2 == 0 ? 10.0 : 9.7) + 0.0003 * k + 0.01 * std::sin(0.37 * k)});
    gigi.push_back({20, 0});
    gigi.push_back({0, 0});
    Model m({{0, 10}, {20, 10.4}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.tanah.emplace("B", Tanah("B", 21, 22, 5, 30));
    m.region = {Region(kotak(30, 0, 31, 1), "B"), Region(gigi, "A")};
    for (int k = 0; k < 40; ++k) {
        const double x = -30.0 + 2.0 * k;  // from far left through the block to far right
        m.region.emplace_back(kotak(x, 2.0, x + 0.7, 2.9), k % 2 == 0 ? "A" : "B");
        m.region.emplace_back(kotak(x, 40.0, x + 0.7, 41.0), "B");  // above every column
    }
    m.region.emplace_back(kotak(5.2, -9.0, 6.8, -3.0), "B");  // below the block
    struct Kasus {
        Ring blok;
        double x0, x1;
    };
    const Kasus kasus[] = {
        {Ring{{4.9, 1.0}, {7.1, 1.5}, {7.1, 9.0}, {4.9, 9.2}}, 4.9, 7.1},
        {Ring{{4.9, 1.0}, {7.1, 1.5}, {7.1, 4.0}, {5.5, 4.0}, {5.5, 5.0}, {7.1, 5.0}, {7.1, 9.0}, {4.9, 9.2}}, 4.9,
         7.1},
        {Ring{{0.0, 1.0}, {20.5, 5.0}, {0.0, 9.0}}, 0.0, 30.0},  // the spike's tip on x = 20.5
    };
    const GeomModel geom(m);
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.blok.size());
        const geos::Geom poli = geos::buffer0(geos::poligon_berlubang(k.blok, {}).get());
        const BeratBlok b = _berat(m, poli.get(), std::make_pair(k.x0, k.x1), &geom);
        const double w = (k.x1 - k.x0) / N_SUB;
        const geos::Amplop e = geos::amplop(poli.get());
        std::vector<geos::Geom> kolom;
        int dua = 0, titik = 0;
        for (int i = 0; i < N_SUB; ++i) {
            const double x = k.x0 + ((static_cast<double>(i) + 0.5) * w);
            kolom.push_back(geos::irisan(geos::ruas({x, e.ymin - 1.0}, {x, e.ymax + 1.0}).get(), poli.get()));
            dua += geos::jenis_id(kolom.back().get()) == GEOS_MULTILINESTRING;
            titik += geos::jenis_id(kolom.back().get()) == GEOS_POINT;
        }
        EXPECT_EQ(dua, k.blok.size() == 8 ? 22 : 0);
        EXPECT_EQ(titik, k.blok.size() == 3 ? 1 : 0);
        double W = 0.0, gx = 0.0, gy = 0.0;
        for (const Region& r : m.region) {
            const Tanah& tn = m.tanah_dari_kunci(r.tanah);
            const geos::Geom reg = geos::poligon_berlubang(r.titik, r.lubang);
            double wk[N_SUB], wx[N_SUB], wy[N_SUB];
            bool ada = false;
            for (int i = 0; i < N_SUB; ++i) {
                const double x = k.x0 + ((static_cast<double>(i) + 0.5) * w);
                const geos::Geom bag = geos::irisan(kolom[static_cast<std::size_t>(i)].get(), reg.get());
                const double L = geos::kosong(bag.get()) ? 0.0 : geos::panjang(bag.get());
                const double yc = L > 0 ? geos::titik_berat(bag.get()).y : 0.0;
                ada = ada || L != 0.0;
                wk[i] = (tn.gamma * L) * w;
                wx[i] = wk[i] * x;
                wy[i] = wk[i] * yc;
            }
            if (!ada) continue;
            W = W + sarma_dalam::jumlah_30(wk);
            gx = gx + sarma_dalam::jumlah_30(wx);
            gy = gy + sarma_dalam::jumlah_30(wy);
        }
        EXPECT_GT(W, 0.0);
        EXPECT_BITS_EQ(b.W, W);
        EXPECT_BITS_EQ(b.gx, gx);
        EXPECT_BITS_EQ(b.gy, gy);
    }
}

TEST(CphiTitik, RigidBodiesCrackZoneAndFoliation) {
    Model m({{0, 10}, {40, 10}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 10, 30));
    m.tanah.emplace("K", Tanah("K", 24, 24, 500, 40));
    m.tanah.at("K").kaku = true;
    m.tanah.emplace("F", Tanah("F", 18, 20, 12, 28));
    m.tanah.at("F").folia = std::array<double, 4>{60, 30, 2, 15};
    m.tanah.emplace("G", Tanah("G", 18, 20, 12, 28));
    m.tanah.at("G").folia = std::array<double, 4>{60, 30, 2, 15};
    m.tanah.at("G").total = true;
    m.region = {Region(kotak(0, 0, 10, 10), "A"), Region(kotak(10, 0, 20, 10), "K"),
                Region(kotak(20, 0, 30, 10), "F"), Region(kotak(30, 0, 40, 10), "G")};
    m.retak = 2.0;
    struct Kasus {
        double x, y, sudut;
        bool retak, sisi;
        double c, phi;
    };
    const Kasus kasus[] = {
        {5, 5, 0, false, false, 10, 30},    {5, 9, 0, true, false, 0, 0},  // crack zone
        {5, 8, 0, true, false, 10, 30},     // exactly at the crack depth: outside it
        {15, 9, 0, true, true, 200, 45},    {15, 9, 0, true, false, 500, 40},
        {25, 5, 45, false, false, 2, 15},   {25, 5, 30, false, false, 2, 15},
        {25, 5, 61, false, false, 12, 28},  {35, 5, 45, false, false, 12, 28},
        {50, 5, 45, false, false, 0, 0},
    };
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.x + k.y / 100);
        const auto [c, phi] = _cphi_titik(m, k.x, k.y, k.sudut, k.retak, k.sisi);
        EXPECT_EQ(c, k.c);
        EXPECT_EQ(phi, k.phi * RAD);
    }
}

TEST(FaktorBeban, UnfavourableOnARisingSegment) {
    const Model m = lereng_45(10, 30);
    const std::vector<Titik> pts{{0, 0}, {10, 10}, {20, 5}};
    auto beban = [](double x1, double x2, double qh, std::optional<double> lebar) {
        return BebanEfektif{x1, x2, 10, 10, qh, std::nullopt, lebar, {2.0, 1.0, false}, std::nullopt};
    };
    struct Kasus {
        BebanEfektif b;
        double f;
    };
    const Kasus kasus[] = {
        {beban(4, 6, 0, {}), 2.0},        // 45 degrees against 30: unfavourable
        {beban(12, 18, 0, {}), 1.0},      // falling segment
        {beban(4, 6, 10, {}), 1.0},       // resultant leaning 45 degrees to +x: on a level plane
        {beban(4, 6, 10, 1.0), 2.0},      // a footing counts as vertical
        {beban(19.995, 19.995, 0, {}), 1.0},  // at the last vertex less tol: no segment
        {beban(10, 10, 0, {}), 1.0},      // at an inner vertex: the segment to its right
    };
    for (const Kasus& k : kasus) EXPECT_EQ(faktor_beban(m, pts, m.tol_geo, k.b), k.f) << k.b.x1;
}

// ---------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------

TEST(Blok, CrackZoneInTheUpperHalfOfTheBlocks) {
    Model m({{-10, 0}, {40, 0}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.region = {Region(kotak(-10, -20, 40, 0), "A")};
    m.retak = 1.5;
    const std::vector<std::vector<int>> retak{{}, {2}, {3}, {3, 4}, {4, 5}};
    for (int n = 2; n <= 6; ++n) {
        Poligon p;
        for (int k = 0; k < n; ++k) p.titik.push_back({2.0 * k, (k == 0 || k == n - 1) ? 0.0 : -2.0});
        const Irisan s = irisan_dari(m, p);
        const Blok b(m, p, s);
        std::vector<int> ada;
        for (int i = 1; i <= n - 1; ++i)
            if (b._retak(i)) ada.push_back(i);
        EXPECT_EQ(ada, retak[static_cast<std::size_t>(n - 2)]) << n;
    }
}

TEST(Blok, DistributionFlagAndConstruction) {
    struct Kasus {
        bool sebaran;
        double Kh, Kv;
        int flag;
    };
    const Kasus kasus[] = {{true, 0.0, 0.0, 0}, {false, 0.2, 0.0, 0}, {true, 0.0, 0.05, 2}, {true, 0.1, 0.0, 2}};
    for (const Kasus& k : kasus) {
        Model m = berlapis();
        if (k.sebaran) m.gempa_sebaran = GempaSebaran{"nb", "linear", 1.5, 1.0};
        m.Kh = k.Kh;
        m.Kv = k.Kv;
        const Irisan s = irisan_dari(m, BIDANG_BERLAPIS);
        const Blok b(m, BIDANG_BERLAPIS, s);
        EXPECT_EQ(b.fr.sebaran(), k.flag);
        EXPECT_EQ(b._yB.has_value(), k.flag == 2);
        if (k.flag == 2) {
            EXPECT_EQ(*b._yB, 10.0);  // toe; the ground between the ends lies higher
            EXPECT_EQ(*b._yT, 20.0);
        }
        for (int i = 1; i <= b.n; ++i) {
            EXPECT_EQ(b.fr[slot::DELTA][i], 0.0);
            EXPECT_EQ(b.fr[slot::E][i], 0.0);
            if (i > 1 && i < b.n) {
                EXPECT_EQ(b.T[i]->x, b.P[i].x);
            }
        }
    }
}

TEST(Blok, SurchargeSharedByTheSideTops) {
    Model m = lereng_45(10, 30);
    const Poligon p{{{0, 0}, {14, 3}, {24, 10}}};
    const Irisan s0 = irisan_dari(m, p);
    const Blok tanpa(m, p, s0);
    Beban rata(12, 22, 20);
    rata.kk = {1.5, 1.5};
    m.beban = {rata, Beban(14, 14, 50)};  // a point load at the top of side 2 belongs to block 2
    const Irisan s = irisan_dari(m, p);
    const Blok dengan(m, p, s);
    EXPECT_NEAR(dengan.fr[slot::W][1] - tanpa.fr[slot::W][1], 20 * 2 * 1.5, 1e-9);
    EXPECT_NEAR(dengan.fr[slot::W][2] - tanpa.fr[slot::W][2], 20 * 8 * 1.5 + 50, 1e-9);
}

// The slice record's water on vertical slice sides and its ponded water are taken out
// of the fixed forces; the blocks carry their own.
TEST(Blok, SliceWaterReplacedByTheBlocksOwn) {
    const Model m = berlapis();
    const Irisan s = irisan_dari(m, BIDANG_BERLAPIS);
    ASSERT_NE(s.Fxt[1], 0.0);  // the slices do carry side water
    const Blok b(m, BIDANG_BERLAPIS, s);
    for (int i = 1; i < b.n; ++i) {
        EXPECT_EQ(b.fr[slot::V0][i], 0.0) << i;
        EXPECT_EQ(b.fr[slot::H0][i], 0.0) << i;
    }
    // Water 2 m deep on the toe of a 45-degree face: on the face from (0, 0) to (2, 2) it
    // presses 10 * 2 sqrt(2) * (2 + 0) / 2 normal to the face, 20 towards +x and 20 down.
    Model p = lereng_45(10, 30);
    p.air = MukaAir({{-10, 2}, {40, 2}});
    const Poligon bidang{{{0, 0}, {20, 10}}};
    const Irisan sp = irisan_dari(p, bidang);
    const Blok w(p, bidang, sp);
    EXPECT_NEAR(w.fr[slot::V0][1], 20.0, 1e-9);
    EXPECT_NEAR(w.fr[slot::H0][1], -20.0, 1e-9);
    ASSERT_EQ(w._air_blok[1].size(), 1u);
}

TEST(Blok, PlainLeverIsFiveTwelfthsOfTheSide) {
    const double LIMA_PER_12 = D("0.4166666666666667");
    Model kering = berlapis();
    kering.air.reset();
    for (const Model& m : {kering, berlapis()}) {
        const Irisan s = irisan_dari(m, BIDANG_BERLAPIS);
        Blok b(m, BIDANG_BERLAPIS, s);
        kc(b.fr, 1.5);
        const std::vector<double> z = b._lengan_sisi();
        EXPECT_EQ(z[1], 0.0);
        EXPECT_EQ(z[5], 0.0);
        for (int i = 2; i <= 4; ++i) {
            const double E = b.fr[slot::E][i], PW = b.fr[slot::PW][i], Dd = b.fr[slot::D][i];
            ASSERT_NE(E, 0.0);
            if (!m.air) {
                EXPECT_BITS_EQ(z[i], LIMA_PER_12 * Dd);
            } else if (PW == 0.0) {
                EXPECT_BITS_EQ(z[i], (E * (LIMA_PER_12 * Dd)) / E);
            } else {
                // The water part acts lower than 5/12 of the side.
                EXPECT_LT(z[i], LIMA_PER_12 * Dd);
            }
        }
    }
}

TEST(Blok, TurningASideAndBack) {
    const Model m = berlapis();
    const Irisan s = irisan_dari(m, BIDANG_BERLAPIS);
    Blok b(m, BIDANG_BERLAPIS, s);
    const BingkaiSarma awal = b.fr;
    const auto T_awal = b.T;
    ASSERT_TRUE(b.coba_sisi(3, 0.2));
    EXPECT_EQ(b.fr[slot::DELTA][3], 0.2);
    EXPECT_NEAR(b.T[3]->x - b.P[3].x, (b.T[3]->y - b.P[3].y) * std::tan(0.2), 1e-9);
    EXPECT_NE(b.fr[slot::W][2], awal[slot::W][2]);
    ASSERT_TRUE(b.coba_sisi(3, 0.0));
    EXPECT_EQ(b.fr, awal);
    EXPECT_EQ(b.T, T_awal);
    // A top beyond the neighbouring side's top is refused, the frame untouched.
    EXPECT_FALSE(b.coba_sisi(2, 1.4));
    EXPECT_FALSE(b.coba_sisi(4, 1.5));  // leaves the ground's x range
    EXPECT_EQ(b.fr, awal);
}

TEST(Blok, InnerSideThroughARigidBody) {
    // The inner sides stand at x = 22, 35 and 48; a rigid body in front of the others' soil.
    struct Kasus {
        Ring kaku;
        bool harap;
    };
    const Kasus kasus[] = {
        {kotak(34, 7, 36, 9), true},    // across the side at x = 35
        {kotak(40, 12, 42, 14), false},  // inside a block, clear of every side
        {kotak(14, 9, 16, 10), false},   // at the first end: the outer sides do not count
    };
    for (const Kasus& k : kasus) {
        Model m = berlapis();
        m.tanah.emplace("K", Tanah("K", 24, 24, 500, 40));
        m.tanah.at("K").kaku = true;
        m.region.insert(m.region.begin(), Region(k.kaku, "K"));
        const Irisan s = irisan_dari(m, BIDANG_BERLAPIS);
        const Blok b(m, BIDANG_BERLAPIS, s);
        EXPECT_EQ(b.sisi_kaku(), k.harap) << k.kaku[0].x;
        // The analysis entry hands the finding to the slice record for the run's warning.
        const Hasil h = analisis(m, BIDANG_BERLAPIS, "sarma");
        ASSERT_TRUE(h.irisan.sisi_kaku.has_value());
        EXPECT_EQ(*h.irisan.sisi_kaku, k.harap) << k.kaku[0].x;
    }
    // The body is no rigid one: never.
    Model m = berlapis();
    m.tanah.emplace("K", Tanah("K", 24, 24, 500, 40));
    m.region.insert(m.region.begin(), Region(kotak(34, 7, 36, 9), "K"));
    EXPECT_FALSE(Blok(m, BIDANG_BERLAPIS, irisan_dari(m, BIDANG_BERLAPIS)).sisi_kaku());
    // Other methods leave the flag unset.
    EXPECT_FALSE(analisis(berlapis(), BIDANG_BERLAPIS, "spencer").irisan.sisi_kaku.has_value());
}

// ---------------------------------------------------------------------------------------
// The entry
// ---------------------------------------------------------------------------------------

// One block on a plane from the toe (0, 0) to (20, 10) under a 45-degree face: the weight
// of the triangle (0, 0), (10, 10), (20, 10) and the plane's length and inclination give
// F = (c L + W ((1 - kv) cos a - kh sin a) tan phi) / (W ((1 - kv) sin a + kh cos a)).
TEST(Sarma, OneWedgeEqualsThePlanarSlidingFormula) {
    struct Kasus {
        double c, phi, Kh, Kv;
    };
    const Kasus kasus[] = {{10, 30, 0.0, 0.0}, {0, 35, 0.0, 0.0}, {25, 20, 0.15, 0.0}, {10, 30, 0.1, 0.05}};
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.c);
        Model m = lereng_45(k.c, k.phi);
        m.Kh = k.Kh;
        m.Kv = k.Kv;
        const Poligon p{{{0, 0}, {20, 10}}};
        const Irisan s = irisan_dari(m, p);
        HasilSarma h = sarma(m, p, s);
        ASSERT_TRUE(h.konvergen);
        const double area = 0.5 * std::fabs(10.0 * 10.0 - 10.0 * 20.0);
        const double W = 18.0 * area;
        const double L = std::sqrt(20.0 * 20.0 + 10.0 * 10.0);
        const double a = std::atan2(10.0, 20.0);
        const double tp = std::tan(k.phi * RAD);
        const double F = (k.c * L + W * ((1 - k.Kv) * std::cos(a) - k.Kh * std::sin(a)) * tp) /
                         (W * ((1 - k.Kv) * std::sin(a) + k.Kh * std::cos(a)));
        EXPECT_NEAR(h.blok.fr[slot::W][1], W, 1e-9 * W);
        // At the closed-form F the wedge is critical under the design Kh, to rounding.
        EXPECT_NEAR(kc(h.blok.fr, F), k.Kh, 1e-12);
        // The search stops within 1e-6 of the design Kh: F within that much Kc of it.
        const double dK = (kc(h.blok.fr, F * 1.001) - kc(h.blok.fr, F * 0.999)) / (F * 0.002);
        EXPECT_NEAR(h.F, F, 1e-6 / std::fabs(dK));
    }
}

TEST(Sarma, SideOptimisationLowersFAndRepeats) {
    const Model m = berlapis();
    const Irisan s = irisan_dari(m, BIDANG_BERLAPIS);
    const HasilSarma tegak = sarma(m, BIDANG_BERLAPIS, s, 1.0, false);
    ASSERT_TRUE(tegak.konvergen);
    for (int i = 1; i <= tegak.blok.n; ++i) EXPECT_EQ(tegak.blok.fr[slot::DELTA][i], 0.0);
    const HasilSarma h = sarma(m, BIDANG_BERLAPIS, s);
    ASSERT_TRUE(h.konvergen);
    EXPECT_LT(h.F, tegak.F);
    EXPECT_TRUE(h.blok.sah(m.Kh));
    bool miring = false;
    for (int i = 2; i < h.blok.n; ++i) miring = miring || h.blok.fr[slot::DELTA][i] != 0.0;
    EXPECT_TRUE(miring);
    // The frame holds the forces at the returned F, and the whole run repeats bit for bit.
    BingkaiSarma ulang = h.blok.fr;
    EXPECT_NEAR(kc(ulang, h.F), m.Kh, 1e-6);
    EXPECT_EQ(ulang, h.blok.fr);
    const HasilSarma lagi = sarma(m, BIDANG_BERLAPIS, s);
    EXPECT_BITS_EQ(lagi.F, h.F);
    EXPECT_EQ(lagi.blok.fr, h.blok.fr);
}

// The blocks of the surfaces of a search share one keeper of the model's geometries, its
// cuts, strips, block weights and side tops made by the surfaces before: every result is
// the one a keeper of its own gives, bit for bit. A jagged ground of 1,500 edges (cut in
// strips) with a pocket; surfaces that move one vertex and come back, with and without the
// turning of the sides, and a water table.
TEST(Sarma, SharedGeometryOfASearchGivesEachSurfacesOwnResult) {
    Polyline tanah;
    for (int k = 0; k <= 1500; ++k)
        tanah.push_back({k / 75.0, 10.0 + 0.004 * k + 0.05 * std::sin(0.37 * k) + (k % 3 == 0 ? 0.03 : 0.0)});
    Model m(tanah);
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.tanah.emplace("B", Tanah("B", 21, 22, 8, 26));
    Ring luar = tanah;
    luar.push_back({20, -5});
    luar.push_back({0, -5});
    m.region = {Region(luar, "A", {kotak(7.0, 5.0, 9.5, 6.5)}), Region(kotak(7.0, 5.0, 9.5, 6.5), "B")};
    Model basah = m;
    basah.air = MukaAir({{0, 7}, {20, 11}});
    auto di_tanah = [&](double x) { return Titik{x, y_polyline(tanah, x)}; };
    const Poligon a{{di_tanah(2.0), {5, 5.5}, {9, 4.2}, {13, 5.0}, {16, 7.5}, di_tanah(18.5)}};
    Poligon b = a;
    b.titik[2] = {9.1, 4.0};
    Poligon c = a;
    c.titik[4] = {16.2, 7.4};
    for (const Model* model : {&m, &basah})
        for (const bool putar : {false, true}) {
            SCOPED_TRACE(putar);
            const KonteksAnalisis cari(*model);  // one search: the keeper stays
            for (const Poligon* p : std::initializer_list<const Poligon*>{&a, &b, &a, &c, &b}) {
                const Irisan s = irisan_dari(*model, *p);
                const HasilSarma bersama = sarma(*model, *p, s, 1.0, putar);
                std::optional<HasilSarma> sendiri;
                {
                    const KonteksAnalisis satu(*model);  // a keeper of its own
                    sendiri.emplace(sarma(*model, *p, s, 1.0, putar));
                }
                // Outside any analysis, with nothing kept and the ground read by its scan.
                const HasilSarma tanpa = std::async(std::launch::async, [&] {
                                             return sarma(*model, *p, s, 1.0, putar);
                                         }).get();
                EXPECT_BITS_EQ(tanpa.F, sendiri->F);
                sama_bingkai(tanpa.blok.fr, sendiri->blok.fr);
                ASSERT_TRUE(sendiri->konvergen);
                EXPECT_EQ(bersama.konvergen, sendiri->konvergen);
                EXPECT_BITS_EQ(bersama.F, sendiri->F);
                sama_bingkai(bersama.blok.fr, sendiri->blok.fr);
                ASSERT_EQ(bersama.blok.T.size(), sendiri->blok.T.size());
                for (std::size_t i = 1; i < bersama.blok.T.size(); ++i) {
                    EXPECT_BITS_EQ(bersama.blok.T[i]->x, sendiri->blok.T[i]->x);
                    EXPECT_BITS_EQ(bersama.blok.T[i]->y, sendiri->blok.T[i]->y);
                    if (i + 1 == bersama.blok.T.size()) continue;
                    EXPECT_BITS_EQ(bersama.blok.pusat[i]->x, sendiri->blok.pusat[i]->x);
                    EXPECT_BITS_EQ(bersama.blok.pusat[i]->y, sendiri->blok.pusat[i]->y);
                }
            }
        }
}

// A strengthless soil: Kc does not depend on F and is negative. The search's flat exit
// used to come back as a converged F = 0, and the side optimisation then divided by it.
TEST(Sarma, FlatKcIsNotConverged) {
    const Model m = lereng_45(0, 0);
    const Poligon p{{{0, 0}, {10, 4}, {20, 10}}};
    const Irisan s = irisan_dari(m, p);
    const HasilSarma h = sarma(m, p, s);
    EXPECT_EQ(h.F, 0.0);
    EXPECT_FALSE(h.konvergen);
}

TEST(Sarma, SurfacesItCannotUse) {
    const Model m = lereng_45(10, 30);
    // The second vertex lies above the level ground: its side rises clear of it.
    const Poligon p{{{-8, 1}, {-5, 0.5}, {5, -2}, {20, 10}}};
    EXPECT_EQ(pesan_sarma(m, p),
              "The Sarma blocks cannot be formed: the side from an inner vertex of the slip surface does not "
              "meet the ground surface.");
    const Irisan s = irisan_dari(m, p);
    try {
        sarma(m, Bidang{Lingkaran{10, 20, 15}}, s);
        FAIL();
    } catch (const kavreno::UserError& e) {
        EXPECT_STREQ(e.what(), "The Sarma method needs a polygonal slip surface.");
    }
}

// With the coefficients distributed over the height each block's seismic weight is Kh
// times its height factor: Kh = 0 leaves none, and every kc divides by zero.
TEST(Sarma, HeightDistributionWithoutKh) {
    Model m = berlapis();
    m.gempa_sebaran = GempaSebaran{"nb", "linear", 1.5, 1.0};
    m.Kv = 0.05;
    const Irisan s = irisan_dari(m, BIDANG_BERLAPIS);
    Blok b(m, BIDANG_BERLAPIS, s);
    EXPECT_THROW(kc(b.fr, 1.5), kavreno::ZeroDivisionError);
    EXPECT_EQ(pesan_sarma(m, BIDANG_BERLAPIS),
              "The Sarma method needs a horizontal seismic coefficient other than zero when the seismic "
              "coefficients vary with height.");
    m.Kh = 0.1;
    const Irisan s2 = irisan_dari(m, BIDANG_BERLAPIS);
    HasilSarma h = sarma(m, BIDANG_BERLAPIS, s2, 1.0, false);
    EXPECT_TRUE(h.konvergen);
    EXPECT_NEAR(kc(h.blok.fr, h.F), 1.0, 1e-6);  // the design level of the distributed Kh
}
