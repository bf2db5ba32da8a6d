#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/metode_momen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double PI = std::numbers::pi;
// tan(atan(0.25)) is 0.25 exactly, so friction terms stay exact in the worked records.
const double PHI_025 = std::atan(0.25);

// n slices of width 2 on a level base from x = -1, centre (0, 0), every force zero except
// a variable load on slice 0 at x8 = 1: the component sum of the driving moment is then
// exactly `drive`.
struct Rekaman {
    Irisan s;
    std::vector<double> xmid;
};
Rekaman rekaman(int n, double drive) {
    Rekaman r{Irisan::kosong(n), {}};
    Irisan& s = r.s;
    std::vector<Titik> t;
    for (int k = 0; k <= n; ++k) t.push_back({-1.0 + 2.0 * k, 0.0});
    for (int i = 0; i < n; ++i) {
        s.b[i] = 2.0;
        s.l[i] = 2.0;
        r.xmid.push_back(2.0 * i);
    }
    s.titik = t;
    s.E_sisi = std::vector<AirSisi>(static_cast<std::size_t>(n) + 1);
    s.meta = std::vector<MetaIrisan>(static_cast<std::size_t>(n));
    s.komp = std::vector<KompIrisan>(static_cast<std::size_t>(n));
    (*s.komp)[0].Wya = drive;
    (*s.komp)[0].x8 = 1.0;
    return r;
}

// An active anchor on slice 0 pushing down with force a, its share already in Ft as slice
// construction leaves it. With no weight and tan φ = 0.25 its only resistance is
// (a/F)·0.25 — with a = 10, R = 8 and a drive of 10 the iteration maps F to 2/F.
Rekaman dua_siklus() {
    Rekaman r = rekaman(1, 10.0);
    r.s.phi[0] = PHI_025;
    r.s.Ft[0] = 10.0;
    r.s.gaya = std::vector<GayaIrisan>{{"angkur", 0.0, 0.0, 0.0, -10.0, false, std::nullopt}};
    return r;
}

// Two slices (x in [-1, 1] and [1, 3]); an anchor with its head at (2, 2) above slice 1
// pushes down at 45° and its line of action reaches the base in slice 0.
Rekaman angkur_dua(double drive) {
    Rekaman r = rekaman(2, drive);
    r.s.phi[0] = r.s.phi[1] = PHI_025;
    r.s.gaya = std::vector<GayaIrisan>{{"angkur", 2.0, 2.0, -10.0, -10.0, false, std::nullopt}};
    r.s.Ft[1] = 10.0, r.s.Fxt[1] = -10.0;
    return r;
}

// A dry homogeneous slope 10 m high at 1:2 (toe at the origin) cut by the circle centred
// (5, 25) through (-3, 0) into 20 slices; weights from the soil height at mid-slice, the
// component records filled as slice construction fills them for soil weight alone.
struct Lingkaran0 {
    Irisan s;
    std::vector<double> xmid;
    double xc = 5.0, yc = 25.0, R = 0.0;
};
Lingkaran0 lingkaran_kering(double c, double phi_deg) {
    Lingkaran0 L{Irisan::kosong(20), {}, 5.0, 25.0, std::sqrt(689.0)};
    auto tanah = [](double x) { return x <= 0.0 ? 0.0 : (x >= 20.0 ? 10.0 : x / 2.0); };
    auto dasar = [&](double x) { return L.yc - std::sqrt(std::max(0.0, L.R * L.R - (x - L.xc) * (x - L.xc))); };
    const double xa = -3.0, xb = 5.0 + std::sqrt(464.0);
    const int n = 20;
    std::vector<Titik> t;
    for (int k = 0; k <= n; ++k) {
        const double x = xa + (xb - xa) * k / n;
        t.push_back({x, dasar(x)});
    }
    std::vector<KompIrisan> komp(n);
    std::vector<MetaIrisan> meta(n);
    for (int i = 0; i < n; ++i) {
        const double dx = t[i + 1].x - t[i].x, dy = t[i + 1].y - t[i].y;
        const double xm = (t[i].x + t[i + 1].x) / 2.0, ym = (t[i].y + t[i + 1].y) / 2.0;
        L.s.b[i] = dx;
        L.s.alpha[i] = std::atan2(dy, dx);
        L.s.l[i] = std::hypot(dx, dy);
        L.s.c[i] = c;
        L.s.phi[i] = phi_deg * PI / 180.0;
        L.s.W[i] = 18.0 * dx * std::max(0.0, tanah(xm) - ym);
        komp[i].Adc = L.s.W[i];
        meta[i] = {xm, (ym + tanah(xm)) / 2.0, xm, ym, ym, L.s.W[i], 0.0, xm, 0.0};
        L.xmid.push_back(xm);
    }
    L.s.titik = t;
    L.s.E_sisi = std::vector<AirSisi>(n + 1);
    L.s.komp = komp;
    L.s.meta = meta;
    return L;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Driving moment
// ---------------------------------------------------------------------------------------

// One slice whose every term of the component sum is exact; the expected value is added
// up by hand, term by term, in the comments.
TEST(MDrive, ComponentSumTermByTerm) {
    Irisan s = Irisan::kosong(1);
    s.titik = std::vector<Titik>{{0, 0}, {2, 0}};  // xm = 1, ym = 0, alpha = 0
    s.U[0] = 8.0;
    s.E_sisi = std::vector<AirSisi>{{5.0, 0.0}, {1.0, 0.0}};
    KompIrisan k;
    k.Adc = 100, k.Wy = 20, k.kv = 0.5, k.Uy = 4;  // ((0.5·120 + 4) - 8)·(1 - 10) = -504
    k.Wx = 3, k.Wxy = 6;                           // y8 = 2: (2 - 20)·3 = -54
    k.kh = 0.25;                                   // (0.25·120)·(20 - yg 5) = 450
    k.x8 = 1.5, k.Wya = 10;                        // (1.5 - 10)·10 = -85
    k.Mr = 7, k.Fxr = -2;                          // -(7 - (0 - 20)·(-2)) = +33
    k.Ux = 2;                                      // hair = (5 - 1) - 0 + 2 = 6; -6·(20 - (0 + 2)) = -108
    s.komp = std::vector<KompIrisan>{k};
    MetaIrisan g;
    g.yg = 5, g.hw = 4;
    s.meta = std::vector<MetaIrisan>{g};
    s.gaya = std::vector<GayaIrisan>{
        {"beban", 12, 25, -3, 0, false, std::nullopt},   // already in Wx, Wxy
        {"air", 12, 25, -3, -4, false, std::nullopt},    // already in Ux, Uy
        {"nail", 12, 25, -3, -4, true, std::nullopt},    // resisting
        {"tiang", 12, 25, -3, -4, false, std::nullopt},  // resisting
        {"angkur", 12, 25, -3, -4, false, std::nullopt}, // resisting
        {"lain", 12, 25, -3, -4, false, std::nullopt},   // -((2)(-4) - (5)(-3)) = -7
    };
    const double m = -54.0 - 504.0 + 450.0 - 85.0 + 33.0 - 108.0 - 7.0;  // -275, no floor
    EXPECT_BITS_EQ(_m_drive_acuan(s, 10.0, 20.0), m);
    EXPECT_BITS_EQ(_m_drive(s, {1.0}, 10.0, 20.0), m);

    // |Wx| of exactly 1e-12 puts the horizontal loads at elevation 0: the same as Wxy = 0.
    (*s.komp)[0].Wx = 1e-12;
    const double bawah = _m_drive_acuan(s, 10.0, 20.0);
    (*s.komp)[0].Wxy = 0.0;
    EXPECT_BITS_EQ(bawah, _m_drive_acuan(s, 10.0, 20.0));
    (*s.komp)[0].Wx = std::nextafter(1e-12, 1.0);
    (*s.komp)[0].Wxy = 6.0;
    // y8 = 6/Wx, about 6e12: the horizontal loads now add about 6.
    EXPECT_NEAR(_m_drive_acuan(s, 10.0, 20.0) - bawah, 6.0, 1e-3);
}

// Without component records: the weights less their loads at the base middle, the loads
// at their centroid; with yc also inertia, force entries (loads included), side and base
// water and crack water; floored at 0.0001.
TEST(MDrive, OwnSums) {
    Irisan s = Irisan::kosong(1);
    s.W[0] = 50, s.Wx[0] = -6, s.U[0] = 8, s.Fwy[0] = 3, s.Fwx[0] = 4;
    MetaIrisan g;
    g.Q = 10, g.xq = 4, g.yg = 5, g.xm = 1, g.ym = 0, g.yk = 2;
    s.meta = std::vector<MetaIrisan>{g};
    s.gaya = std::vector<GayaIrisan>{
        {"beban", 12, 25, -3, 0, false, std::nullopt},   // -((22)(0) - (5)(-3)) = -15
        {"nail", 12, 25, -3, -4, true, std::nullopt},    // passive: never
        {"air", 12, 25, -3, -4, false, std::nullopt},    // in Fwx, Fwy
    };
    s.gaya_retak = std::vector<GayaRetak>{{2.0, 4.0, -2.0}};  // 2·(20 - 4) = 32
    const std::vector<double> xmid{1.0};
    // 40·11 + 10·14 = 580; inertia 6·15 = 90; load -15; water (3·11 - 0) - 4·18 = -39; crack 32.
    EXPECT_BITS_EQ(_m_drive(s, xmid, -10.0, 20.0), 648.0);
    EXPECT_BITS_EQ(_m_drive(s, xmid, -10.0), 580.0);
    // With yc none the component records are never used, even when present.
    s.komp = std::vector<KompIrisan>(1);
    EXPECT_BITS_EQ(_m_drive(s, xmid, -10.0), 580.0);
    s.komp.reset();
    // Floor, and a NaN that passes through it.
    EXPECT_BITS_EQ(_m_drive(s, xmid, 100.0), 0.0001);
    s.meta.reset();
    EXPECT_BITS_EQ(_m_drive(s, xmid, -10.0, 20.0), 550.0);  // 50·11, weights only
    s.W[0] = NaN;
    EXPECT_TRUE(std::isnan(_m_drive(s, xmid, -10.0, 20.0)));
    EXPECT_BITS_EQ(_m_drive(Irisan::kosong(0), {}, 0.0, 1.0), 0.0001);
}

// ---------------------------------------------------------------------------------------
// Anchors per slice, resisting moment of reinforcement
// ---------------------------------------------------------------------------------------

// Ten unit slices on a level base; the anchor head above slice 7 points down at 45°, its
// line of action reaching the base within slice 5.
TEST(AngkurIrisan, MovesTheShareOnceToTheCrossedSlice) {
    Irisan s = Irisan::kosong(10);
    std::vector<double> xmid;
    std::vector<Titik> t;
    for (int k = 0; k <= 10; ++k) t.push_back({double(k), 0.0});
    for (int i = 0; i < 10; ++i) {
        s.b[i] = 1.0;
        xmid.push_back(i + 0.5);
    }
    s.titik = t;
    s.gaya = std::vector<GayaIrisan>{{"angkur", 7.5, 2.0, -30.0, -30.0, false, std::nullopt},
                                     {"angkur", 3.5, 2.0, -30.0, -30.0, true, std::nullopt}};  // passive: ignored
    s.Ft[7] = 30.0, s.Fxt[7] = -30.0;
    bool dipindah = false;
    for (int panggilan = 0; panggilan < 2; ++panggilan) {
        const AngkurIrisan a = _angkur_irisan(s, xmid, dipindah);
        EXPECT_TRUE(dipindah);
        for (int i = 0; i < 10; ++i) {
            EXPECT_BITS_EQ(a.av[i], i == 5 ? 30.0 : 0.0) << i;
            EXPECT_BITS_EQ(a.ah[i], i == 5 ? -30.0 : 0.0) << i;
        }
        EXPECT_BITS_EQ(s.Ft[7], 0.0);
        EXPECT_BITS_EQ(s.Fxt[7], 0.0);
        EXPECT_BITS_EQ(s.Ft[5], 30.0);
        EXPECT_BITS_EQ(s.Fxt[5], -30.0);
    }
    // The passive anchor counts in the resisting moment: about (0, 0),
    // (7.5)(-30) - (2)(-30) + (3.5)(-30) - (2)(-30) = -210.
    EXPECT_BITS_EQ(_m_tahan_perkuatan(s, 0.0, 0.0), -210.0);
    EXPECT_BITS_EQ(_m_tahan_perkuatan(s, 0.0, std::nullopt), 0.0);
}

// A horizontal ray towards -x from (0.7, hy) meets the vertical chord (0, 0)-(0, -1) at
// the chord position u = -hy exactly; slice 0 covers [-1, 0], slice 1 [0, 1]. An accepted
// crossing lies at x = 0, the boundary of the two slices, which belongs to the left one.
TEST(AngkurIrisan, CrossingLimitsAndFallbacks) {
    struct Kasus {
        double hy, Fx;
        bool potong;
    };
    const Kasus tabel[] = {
        {1e-12, -1.0, true},                                          // u = -1e-12
        {std::nextafter(1e-12, 1.0), -1.0, false},                    // just below
        {0.0, -1.0, true},                                            // u = 0
        {-1.0, -1.0, true},                                           // u = 1
        {-1.000000000001, -1.0, true},                                // u = 1.000000000001
        {std::nextafter(-1.000000000001, -2.0), -1.0, false},         // just above
        {-0.5, 1.0, false},                                           // crossing behind the head
    };
    for (const Kasus& k : tabel) {
        Irisan s = Irisan::kosong(2);
        s.b[0] = s.b[1] = 1.0;
        s.titik = std::vector<Titik>{{0.0, 0.0}, {0.0, -1.0}};
        s.gaya = std::vector<GayaIrisan>{{"angkur", 0.7, k.hy, k.Fx, 0.0, false, std::nullopt}};
        s.Fxt[1] = k.Fx;
        bool dipindah = false;
        const AngkurIrisan a = _angkur_irisan(s, {-0.5, 0.5}, dipindah);
        const int i = k.potong ? 0 : 1;
        EXPECT_BITS_EQ(a.ah[i], k.Fx) << k.hy;
        EXPECT_BITS_EQ(a.ah[1 - i], 0.0) << k.hy;
        EXPECT_BITS_EQ(s.Fxt[i], k.Fx) << k.hy;  // moved only with a crossing
        EXPECT_BITS_EQ(s.Fxt[1 - i], 0.0) << k.hy;
    }

    // No boundary points: the slice under the head, nothing moved, and the flag set so
    // that no later call moves anything, even once points are there.
    Irisan s = Irisan::kosong(2);
    s.b[0] = s.b[1] = 1.0;
    s.gaya = std::vector<GayaIrisan>{{"angkur", 0.7, 0.0, -1.0, 0.0, false, std::nullopt},
                                     {"angkur", 5.0, 0.0, 1.0, 0.0, false, std::nullopt},    // in no slice
                                     {"angkur", 0.2, 0.0, 0.0, 0.0, false, std::nullopt}};   // no force
    s.Fxt[1] = -1.0;
    bool dipindah = false;
    AngkurIrisan a = _angkur_irisan(s, {-0.5, 0.5}, dipindah);
    EXPECT_TRUE(dipindah);
    EXPECT_EQ(a.ah, (std::vector<double>{0.0, -1.0}));  // the zero anchor adds zeros
    EXPECT_EQ(a.av, (std::vector<double>{0.0, 0.0}));
    s.titik = std::vector<Titik>{{0.0, 0.0}, {0.0, -1.0}};
    a = _angkur_irisan(s, {-0.5, 0.5}, dipindah);
    EXPECT_EQ(a.ah, (std::vector<double>{-1.0, 0.0}));  // acts on the crossed slice...
    EXPECT_BITS_EQ(s.Fxt[1], -1.0);                      // ...but its share stays
}

// Passive entries of every kind and piles and anchors of either flag count; the terms are
// summed with compensation (a plain sum gives 0 here).
TEST(MTahanPerkuatan, KindsAndCompensatedSum) {
    Irisan s = Irisan::kosong(1);
    s.gaya = std::vector<GayaIrisan>{
        {"tiang", 1, 0, 0, 1e16, false, std::nullopt},
        {"beban", 1, 0, 0, 5.0, false, std::nullopt},   // a load only when passive
        {"beban", 1, 0, 0, 1.0, true, std::nullopt},
        {"air", 1, 0, 0, 7.0, false, std::nullopt},
        {"angkur", 1, 0, 0, -1e16, true, std::nullopt},
    };
    EXPECT_BITS_EQ(_m_tahan_perkuatan(s, 0.0, 0.0), 1.0);
    EXPECT_BITS_EQ(_m_tahan_perkuatan(Irisan::kosong(1), 0.0, 0.0), 0.0);
}

// ---------------------------------------------------------------------------------------
// Bishop and Fellenius
// ---------------------------------------------------------------------------------------

// A driving moment of exactly 1e-6, a negative one or a NaN: code 5, F NaN, no iteration,
// and the record untouched (anchor shares stay, N and T keep what they held).
TEST(MomentMethods, NoDrivingMomentGivesCode5) {
    for (int metode = 0; metode < 2; ++metode)
        for (double drive : {1e-6, -1.0, NaN, std::nextafter(1e-6, 1.0)}) {
            Rekaman r = angkur_dua(drive);
            r.s.N[0] = 3.0, r.s.T[0] = 4.0;
            const HasilMetode h = metode == 0 ? bishop(r.s, r.xmid, 0.0, 8.0, {}, 0.0)
                                              : fellenius(r.s, r.xmid, 0.0, 8.0, 0.0);
            const bool ada = drive > 1e-6;
            EXPECT_EQ(h.kode == 5, !ada) << metode << " " << drive;
            if (ada) continue;
            EXPECT_TRUE(std::isnan(h.F));
            EXPECT_FALSE(h.konvergen);
            EXPECT_EQ(h.iterasi, 0);
            EXPECT_EQ(r.s.N[0], 3.0);
            EXPECT_EQ(r.s.T[0], 4.0);
            EXPECT_EQ(r.s.Ft[1], 10.0);
            EXPECT_EQ(r.s.Ft[0], 0.0);
        }
}

// The anchor force enters N' as a/F, so F alternates between 2 and 1: Bishop stops after
// its 101st iteration with F = 2 and code 2, N and T filled at that F.
TEST(Bishop, StopsAfter101Iterations) {
    Rekaman r = dua_siklus();
    const HasilMetode h = bishop(r.s, r.xmid, 0.0, 8.0, {}, 0.0);
    EXPECT_BITS_EQ(h.F, 2.0);
    EXPECT_FALSE(h.konvergen);
    EXPECT_EQ(h.kode, 2);
    EXPECT_EQ(h.iterasi, 101);
    EXPECT_BITS_EQ(r.s.N[0], 5.0);    // (10/2 - 0)/1
    EXPECT_BITS_EQ(r.s.T[0], 0.625);  // (0 + 5·0.25)/2
}

// One slice of weight 40 with tan φ = 0.25 and R/drive = 1/5: with Kv = 0.5 the first
// F_new is 1.0 itself (converged at iteration 1); without Kv it is 2, repeated at once.
// A friction angle above π/3 is capped: 1.4 rad behaves as π/3.
TEST(Bishop, WorkedIterationsAndCaps) {
    struct Kasus {
        std::vector<double> Kv;
        double F;
        int iterasi;
        double N, T;
    };
    const Kasus tabel[] = {{{0.5}, 1.0, 1, 20.0, 5.0}, {{}, 2.0, 2, 40.0, 5.0}};
    for (const Kasus& k : tabel) {
        Rekaman r = rekaman(1, 10.0);
        r.s.W[0] = 40.0;
        r.s.phi[0] = PHI_025;
        const HasilMetode h = bishop(r.s, r.xmid, 0.0, 2.0, k.Kv, 0.0);
        EXPECT_BITS_EQ(h.F, k.F);
        EXPECT_TRUE(h.konvergen);
        EXPECT_EQ(h.kode, 0);
        EXPECT_EQ(h.iterasi, k.iterasi);
        EXPECT_BITS_EQ(r.s.N[0], k.N);
        EXPECT_BITS_EQ(r.s.T[0], k.T);
    }
    Lingkaran0 a = lingkaran_kering(10.0, 0.0), b = a;
    for (int i = 0; i < 20; ++i) {
        a.s.phi[i] = 1.4;
        b.s.phi[i] = PHI_MAKS;
    }
    EXPECT_BITS_EQ(bishop(a.s, a.xmid, a.xc, a.R, {}, a.yc).F, bishop(b.s, b.xmid, b.xc, b.R, {}, b.yc).F);
    EXPECT_EQ(a.s.T, b.s.T);
}

// An anchor force a and a pile moment M chosen so that the first iteration gives
// F = 2^-17 and the second F + 1e-4 exactly: a change of exactly 1e-4 ends both methods.
TEST(MomentMethods, ChangeOfExactly1em4Converges) {
    const double a = 0x1.a36f006944677p-29, M = 0x1.fff2e487fcb5ep-18;
    const double F2 = std::ldexp(1.0, -17) + 1e-4;
    ASSERT_EQ(F2 - std::ldexp(1.0, -17), 1e-4);
    for (int metode = 0; metode < 2; ++metode) {
        Rekaman r = rekaman(1, 1.0);
        r.s.phi[0] = PHI_025;
        r.s.Ft[0] = a;
        r.s.gaya = std::vector<GayaIrisan>{{"angkur", 0.0, 0.0, 0.0, -a, false, std::nullopt},
                                           {"tiang", 1.0, 0.0, 0.0, M, false, std::nullopt}};
        const HasilMetode h = metode == 0 ? bishop(r.s, r.xmid, 0.0, 1.0, {}, 0.0) : fellenius(r.s, r.xmid, 0.0, 1.0, 0.0);
        EXPECT_BITS_EQ(h.F, F2) << metode;
        EXPECT_TRUE(h.konvergen);
        if (metode == 0) {
            EXPECT_EQ(h.iterasi, 2);
        }
    }
}

// No cohesion, no friction, no reinforcement: F_new = 0, and the next iteration divides
// by it.
TEST(MomentMethods, ZeroFactorIsADivisionError) {
    Rekaman r = rekaman(1, 10.0);
    r.s.W[0] = 40.0;
    EXPECT_THROW(bishop(r.s, r.xmid, 0.0, 2.0, {}, 0.0), kavreno::ZeroDivisionError);
    EXPECT_THROW(fellenius(r.s, r.xmid, 0.0, 2.0, 0.0), kavreno::ZeroDivisionError);
}

// Two level slices without reinforcement: one evaluation, N = W - U (0 when negative),
// F = R·Σ(c·l + N·tan φ)/drive = 3·(12 + 4)/10, T = (c·l + N·tan φ)/F. φ is not capped.
TEST(Fellenius, DirectEvaluation) {
    Rekaman r = rekaman(2, 210.0);  // less the base water of slice 1, 100·2: a drive of 10
    for (int i = 0; i < 2; ++i) r.s.c[i] = 2.0, r.s.W[i] = 40.0, r.s.phi[i] = PHI_025;
    r.s.U[0] = 8.0;
    r.s.U[1] = 100.0;
    const HasilMetode h = fellenius(r.s, r.xmid, 0.0, 3.0, 0.0);
    EXPECT_BITS_EQ(h.F, D("4.8"));
    EXPECT_TRUE(h.konvergen);
    EXPECT_EQ(h.kode, 0);
    EXPECT_BITS_EQ(r.s.N[0], 32.0);
    EXPECT_BITS_EQ(r.s.N[1], 0.0);
    EXPECT_BITS_EQ(r.s.T[0], 12.0 / D("4.8"));
    EXPECT_BITS_EQ(r.s.T[1], 4.0 / D("4.8"));

    Rekaman p = rekaman(1, 10.0);
    p.s.W[0] = 40.0;
    p.s.phi[0] = 1.4;
    EXPECT_BITS_EQ(fellenius(p.s, p.xmid, 0.0, 1.0, 0.0).F, (40.0 * std::tan(1.4)) / 10.0);
    // The slice terms are summed with compensation: 1e16 + 1 - 1e16 is 1, not 0.
    Rekaman q = rekaman(3, 10.0);
    const double c[] = {5e15, 0.5, -5e15};
    for (int i = 0; i < 3; ++i) q.s.c[i] = c[i];
    EXPECT_BITS_EQ(fellenius(q.s, q.xmid, 0.0, 10.0, 0.0).F, 1.0);
}

// Mended: a factor that keeps changing for 100 iterations, and a NaN factor, were reported
// as converged with code 0. Both are now not converged (code 2), F as computed.
TEST(Fellenius, UnsettledOrNaNFactorIsNotConverged) {
    Rekaman r = dua_siklus();  // F alternates 2, 1, ...; the 100th value is 1
    HasilMetode h = fellenius(r.s, r.xmid, 0.0, 8.0, 0.0);
    EXPECT_BITS_EQ(h.F, 1.0);
    EXPECT_FALSE(h.konvergen);
    EXPECT_EQ(h.kode, 2);
    EXPECT_BITS_EQ(r.s.N[0], 5.0);   // formed with the F before: 10/2
    EXPECT_BITS_EQ(r.s.T[0], 1.25);  // divided by the final F

    for (bool angkur : {false, true}) {  // a single evaluation and 100 iterations
        Rekaman q = angkur ? dua_siklus() : rekaman(1, 10.0);
        q.s.c[0] = NaN;
        h = fellenius(q.s, q.xmid, 0.0, 8.0, 0.0);
        EXPECT_TRUE(std::isnan(h.F));
        EXPECT_FALSE(h.konvergen);
        EXPECT_EQ(h.kode, 2);
    }
}

// Iterating is switched on by a pile with a force in some slice, not by one without
// force or outside the slices. Observed through an overflowing factor, which a direct
// evaluation returns as it is and an iteration can never settle (inf - inf is NaN).
TEST(Fellenius, PilesSwitchIteratingOn) {
    struct Kasus {
        double x, Fx;
        bool iterasi;
    };
    for (const Kasus k : {Kasus{0.0, 5.0, true}, Kasus{0.0, 0.0, false}, Kasus{9.0, 5.0, false}}) {
        Rekaman r = rekaman(1, 10.0);
        r.s.c[0] = 1e300;
        r.s.gaya = std::vector<GayaIrisan>{{"tiang", k.x, 0.0, k.Fx, 0.0, false, std::nullopt}};
        const HasilMetode h = fellenius(r.s, r.xmid, 0.0, 1e300, 0.0);
        EXPECT_EQ(h.F, HUGE_VAL);
        EXPECT_EQ(h.konvergen, !k.iterasi) << k.x << " " << k.Fx;
    }
}

// Bishop >= Fellenius on a dry circle, both converged; a second run on a fresh record
// repeats every bit; running both on one record moves the anchors once.
TEST(MomentMethods, BishopNotBelowFelleniusOnADryCircle) {
    struct Tanah_ {
        double c, phi;
    };
    for (const Tanah_ t : {Tanah_{10.0, 30.0}, Tanah_{0.0, 35.0}, Tanah_{20.0, 10.0}}) {
        Lingkaran0 a = lingkaran_kering(t.c, t.phi), b = a, a2 = a;
        const HasilMetode hb = bishop(a.s, a.xmid, a.xc, a.R, {}, a.yc);
        const HasilMetode hf = fellenius(b.s, b.xmid, b.xc, b.R, b.yc);
        EXPECT_TRUE(hb.konvergen && hf.konvergen) << t.c;
        EXPECT_GE(hb.F, hf.F) << t.c << " " << t.phi;
        EXPECT_GT(hf.F, 0.5);
        const HasilMetode ulang = bishop(a2.s, a2.xmid, a2.xc, a2.R, {}, a2.yc);
        EXPECT_BITS_EQ(ulang.F, hb.F);
        EXPECT_EQ(a2.s.N, a.s.N);
    }
    Rekaman r = angkur_dua(10.0);
    bool dipindah = false;
    bishop(r.s, r.xmid, 0.0, 8.0, {}, 0.0, &dipindah);
    fellenius(r.s, r.xmid, 0.0, 8.0, 0.0, &dipindah);
    EXPECT_TRUE(dipindah);
    EXPECT_BITS_EQ(r.s.Ft[0], 10.0);
    EXPECT_BITS_EQ(r.s.Ft[1], 0.0);
    EXPECT_BITS_EQ(r.s.Fxt[0], -10.0);
}

// ---------------------------------------------------------------------------------------
// Shahunyants
// ---------------------------------------------------------------------------------------

// ||α - φ| - π/2| of exactly 0.123 uses the formula; one ulp closer to π/2 gives 10.0.
TEST(Shahunyants, TransferFactorBand) {
    Irisan s = Irisan::kosong(1);
    for (double a : {PI / 2 + 0.123, PI / 2 - 0.123, -(PI / 2 + 0.123)}) {
        ASSERT_EQ(std::fabs(std::fabs(a) - PI / 2), 0.123);
        s.alpha[0] = a;
        const double k = _k_shah(s, 0);
        EXPECT_BITS_EQ(k, std::fabs(1.0 / std::cos(a)));
        EXPECT_NEAR(k, 1.0 / std::sin(0.123), 1e-9);
        s.alpha[0] = std::nextafter(a, a > 0 ? PI / 2 : -PI / 2);
        EXPECT_BITS_EQ(_k_shah(s, 0), 10.0);
    }
    s.alpha[0] = NaN;
    EXPECT_BITS_EQ(_k_shah(s, 0), 10.0);
    s.alpha[0] = 0.0, s.phi[0] = 0.3;  // |cos φ / cos(-φ)|
    EXPECT_BITS_EQ(_k_shah(s, 0), 1.0);
}

// On a level base each group's parallel component is -H; the anchor group from the
// component records splits the remaining fixed forces. A zero component counts as active.
TEST(Shahunyants, ActiveAndPassiveGroups) {
    Irisan s = Irisan::kosong(1);
    s.W[0] = 50, s.Wkv[0] = -5, s.Wx[0] = -6;  // groups 1, 2: 0 (active), +6
    s.Fxr[0] = -2;                              // group 3: +2
    s.Fwy[0] = 3, s.Fwx[0] = 4;                 // group 4: -4
    s.Ft[0] = 10, s.Fxt[0] = 10;                // group 5: (10 - 3) - ay, ((10 + 2) - 4) - ax
    s.R[0] = 9, s.G[0] = 4, s.Rx[0] = -3, s.Gx[0] = 2;  // groups 7, 8: +5, -2
    s.Qx[0] = -1.5;                                     // group 9: +1.5·k_var
    s.c[0] = 2, s.l[0] = 3, s.U[0] = 9, s.phi[0] = PHI_025;
    struct Kasus {
        bool komp;
        double k_var, nor, akt, pas, b;
    };
    // Without component records group 5 keeps the anchor: H = 8, passive 8.
    // With ay = 2, ax = 20: group 5 H = -12 (active 12), group 6 H = 20 (passive 20).
    const Kasus tabel[] = {{false, 1.0, 69, 14.5, 14, 35}, {true, 2.0, 69, 28, 26, 47}};
    for (const Kasus& k : tabel) {
        if (k.komp) {
            KompIrisan c;
            c.Ay = 2, c.Ax = 20;
            s.komp = std::vector<KompIrisan>{c};
        }
        const AktifPasif ap = _aktif_pasif(s, 0, k.k_var);
        EXPECT_BITS_EQ(ap.nor, k.nor);
        EXPECT_BITS_EQ(ap.akt, k.akt);
        EXPECT_BITS_EQ(ap.pas, k.pas);
        const GayaAB ab = _ab(s, 0, k.k_var);  // (pas + 6) + (69 - 9)·0.25
        EXPECT_BITS_EQ(ab.b, k.b);
        EXPECT_BITS_EQ(ab.a, k.akt);
    }
    s.U[0] = 100;  // negative effective normal force: no friction term
    EXPECT_BITS_EQ(_ab(s, 0, 2.0).b, 26.0 + 6.0);
    // On an inclined base the split decides: an anchor pressing down by 5 while the other
    // fixed forces lift by 5 is active in its own group and passive in group 5.
    Irisan t = Irisan::kosong(1);
    t.alpha[0] = 0.5;
    KompIrisan ka;
    ka.Ay = 5.0;
    t.komp = std::vector<KompIrisan>{ka};
    const AktifPasif ap = _aktif_pasif(t, 0);
    EXPECT_BITS_EQ(ap.akt, 5.0 * std::sin(0.5));
    EXPECT_BITS_EQ(ap.pas, 5.0 * std::sin(0.5));
    t.komp.reset();
    EXPECT_BITS_EQ(_aktif_pasif(t, 0).akt, 0.0);
}

// Two level slices: a = 10, 30 and b = 12, 22, so F = 34/40 and the forces, summed from
// the toe, close at the crest.
TEST(Shahunyants, WorkedRecord) {
    Irisan s = Irisan::kosong(2);
    const double W[] = {40, 80}, Wx[] = {-10, -30};
    for (int i = 0; i < 2; ++i) s.W[i] = W[i], s.Wx[i] = Wx[i], s.c[i] = 1, s.l[i] = 2, s.phi[i] = PHI_025;
    s.delta = {0.3, 0.3, 0.3};
    const HasilMetode h = shahunyants(s);
    EXPECT_BITS_EQ(h.F, D("0.85"));
    EXPECT_TRUE(h.konvergen);
    EXPECT_EQ(h.kode, 0);
    EXPECT_EQ(s.E, (std::vector<double>{0.0, 3.5, 0.0}));
    EXPECT_EQ(s.delta, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(s.N, (std::vector<double>{40.0, 80.0, 0.0}));
    EXPECT_EQ(s.T, (std::vector<double>{12.0, 22.0, 0.0}));

    // No active component: F = Σk·b / 1e-4, still converged; the crest force stays open.
    Irisan p = Irisan::kosong(1);
    p.Wx[0] = 10, p.c[0] = 1, p.l[0] = 2;
    EXPECT_BITS_EQ(shahunyants(p).F, 12.0 / 1e-4);  // b = 10 passive + c·l 2
    EXPECT_BITS_EQ(p.E[1], 12.0);
    // No resistance: F = 0, converged.
    p.Wx[0] = -10, p.c[0] = 0;
    EXPECT_BITS_EQ(shahunyants(p).F, 0.0);
    // A negative effective normal force keeps N and T unclipped.
    p.c[0] = 1, p.W[0] = 4, p.U[0] = 20, p.phi[0] = PHI_025;
    shahunyants(p);
    EXPECT_BITS_EQ(p.N[0], 4.0);
    EXPECT_BITS_EQ(p.T[0], 2.0 + (4.0 - 20.0) * 0.25);
}

// Mended: a NaN factor was reported as converged.
TEST(Shahunyants, NaNFactorIsNotConverged) {
    Irisan s = Irisan::kosong(2);
    s.Wx[0] = s.Wx[1] = -10;
    s.c[1] = NaN;
    const HasilMetode h = shahunyants(s);
    EXPECT_TRUE(std::isnan(h.F));
    EXPECT_FALSE(h.konvergen);
    EXPECT_EQ(h.kode, 2);
}

// ---------------------------------------------------------------------------------------
// Implicit ITFM
// ---------------------------------------------------------------------------------------

// The geotextile factor over scripted runs: which factors succeed, how many runs are made
// and the factor the record keeps.
TEST(ItfmImplisit, GeotextileBisectionRuns) {
    struct Kasus {
        const char* nama;
        bool ada_geo;
        bool (*berhasil)(double lam);
        int runs;
        double k_geo;
        bool gagal;
    };
    const Kasus tabel[] = {
        {"first run succeeds", true, [](double) { return true; }, 1, 1.0, false},
        {"no geotextiles", false, [](double) { return false; }, 1, 1.0, true},
        // [0, 1] first stops after 8 halvings (width 1/256), [0.5, 1] after 7.
        {"from 0", true, [](double l) { return l < 1.0; }, 2 + 8, 1.0 - 1.0 / 256, false},
        {"from 0.5", true, [](double l) { return l != 0.0 && l < 1.0; }, 3 + 7, 1.0 - 1.0 / 256, false},
        {"0 and 0.5 fail", true, [](double l) { return l != 0.0 && l != 0.5 && l < 1.0; }, 3, 0.5, true},
        // Every run above 0 fails: 200 halvings towards 0.
        {"only 0", true, [](double l) { return l == 0.0; }, 202, std::ldexp(1.0, -200), true},
        // Every run above 0.5 fails; the halving reaches 0.5 itself only in rounding, and
        // runs its 200 steps: 1 + 2 + 200 runs in all.
        {"0.5 then none", true, [](double l) { return l == 0.5 && l != 0.0; }, 203, 0.5, true},
    };
    for (const Kasus& k : tabel) {
        Irisan s = Irisan::kosong(1);
        s.ada_geo = k.ada_geo;
        int runs = 0;
        bool di_05 = false;
        const JalanITFM r = _biseksi_itfm(s, [&] {
            ++runs;
            // In the last case a run at exactly 0.5 succeeds only the first time.
            bool ok = k.berhasil(s.k_geo);
            if (k.runs == 203 && s.k_geo == 0.5) ok = !std::exchange(di_05, true);
            return JalanITFM{ok ? std::optional<double>(1.5) : std::nullopt, !ok, false};
        });
        EXPECT_EQ(runs, k.runs) << k.nama;
        EXPECT_BITS_EQ(s.k_geo, k.k_geo) << k.nama;
        EXPECT_EQ(r.gagal, k.gagal) << k.nama;
    }
}

// Three level slices with driving forces a = 10, 10, 1 and cohesion 6, 4, 20 (no
// friction): the force search solves 21 - 30/F = 0. The top slice carries tension.
Irisan tiga_irisan() {
    Irisan s = Irisan::kosong(3);
    const double a[] = {10, 10, 1}, c[] = {6, 4, 20};
    for (int i = 0; i < 3; ++i) s.Wx[i] = -a[i], s.c[i] = c[i], s.l[i] = 1, s.b[i] = 1;
    return s;
}

TEST(ItfmImplisit, RealSearches) {
    // Success at once; delta set over every boundary even when fewer slices take part.
    Irisan s = tiga_irisan();
    for (int i = 0; i < 3; ++i) s.alpha[i] = 0.1 * i;
    s.delta[3] = 9.0;
    HasilMetode h = itfm_implisit(s, {}, 2);
    EXPECT_EQ(s.delta, (std::vector<double>{0.0, 0.1, 0.2, 0.2}));
    EXPECT_TRUE(h.konvergen);
    EXPECT_EQ(h.kode, 0);
    EXPECT_BITS_EQ(s.k_geo, 1.0);
    EXPECT_LE(std::fabs(s.E[0]), 1e-4);
    EXPECT_EQ(s.E[3], 0.0);

    // No driving force at all: the toe force never changes sign, the search fails, and
    // without geotextiles nothing is bisected.
    Irisan q = tiga_irisan();
    for (int i = 0; i < 3; ++i) q.Wx[i] = 0.0;
    h = itfm_implisit(q);
    EXPECT_FALSE(h.konvergen);
    EXPECT_EQ(h.kode, 2);
    EXPECT_GT(h.F, 100.0);
    EXPECT_BITS_EQ(q.k_geo, 1.0);

    // A geotextile holding more than the whole drive: the bisection settles on a factor
    // below 1 at which the search converges.
    Irisan g = tiga_irisan();
    g.ada_geo = true;
    g.Rx[2] = g.Gx[2] = 100.0;
    h = itfm_implisit(g);
    EXPECT_TRUE(h.konvergen);
    EXPECT_EQ(h.kode, 0);
    EXPECT_GT(g.k_geo, 0.0);
    EXPECT_LT(g.k_geo, 1.0);
    EXPECT_LE(std::fabs(g.E[0]), 1e-4);
}

TEST(DeltaItfm, OneSlice) {
    Irisan s = Irisan::kosong(1);
    s.alpha[0] = 0.4;
    _delta_itfm(s);
    EXPECT_EQ(s.delta, (std::vector<double>{0.4, 0.4}));
}

// ---------------------------------------------------------------------------------------
// Explicit ITFM
// ---------------------------------------------------------------------------------------

// On a level base every coefficient is 1 and E_i is the sum of a·F - b above boundary i.
TEST(ItfmEksplisit, FactorCapsAndSigns) {
    struct Kasus {
        double a, c;  // driving force and cohesion of a single slice
        double F;
        bool konvergen;
    };
    const Kasus tabel[] = {
        {1.0, 2000.0, 1000.0, true},    // B/A = 2000, capped
        {1.0, 500.0, 500.0, true},
        {0.0, 5.0, 1000.0, true},       // A = 0
        {5e-10, 0.0, 1000.0, true},     // |A| below 1e-9
        {NaN, 5.0, 1000.0, false},      // mended: a NaN A was a converged 1000
        {5e-10, NaN, 1000.0, false},    // and so was a NaN B
        {10.0, -5.0, -0.5, false},      // negative B
    };
    for (const Kasus& k : tabel) {
        Irisan s = Irisan::kosong(1);
        s.Wx[0] = -k.a, s.c[0] = k.c, s.l[0] = 1;
        const HasilMetode h = itfm_eksplisit(s);
        EXPECT_BITS_EQ(h.F, k.F) << k.a << " " << k.c;
        EXPECT_EQ(h.konvergen, k.konvergen);
        EXPECT_EQ(h.kode, k.konvergen ? 0 : 2);
    }
    Irisan s = tiga_irisan();
    EXPECT_BITS_EQ(D(s, 1, 1), 1.0);
    s.alpha[1] = 0.3, s.phi[1] = 0.5;
    _delta_itfm(s);
    EXPECT_BITS_EQ(D(s, 1, 1), 1.0);
}

TEST(ItfmEksplisit, CutsAtAVanishingForceNotAtTension) {
    // a = 10, 10, 10 and b = 5, 7, 3: F = 0.5, E = 0, 0, 2 - the boundary 1 cuts.
    Irisan s = Irisan::kosong(3);
    const double c[] = {5, 7, 3};
    for (int i = 0; i < 3; ++i) s.Wx[i] = -10, s.c[i] = c[i], s.l[i] = 1, s.N[i] = s.T[i] = 9;
    HasilMetode h = itfm_eksplisit(s);
    EXPECT_BITS_EQ(h.F, 0.5);
    EXPECT_EQ(s.E, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(s.N, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(s.T, (std::vector<double>{5.0, 0.0, 0.0, 0.0}));

    // Tension at the inner boundaries does not cut.
    Irisan t = tiga_irisan();
    h = itfm_eksplisit(t);
    EXPECT_BITS_EQ(h.F, 30.0 / 21.0);
    EXPECT_LT(t.E[2], 0.0);
    EXPECT_LT(t.E[1], 0.0);
    // m0 = 1: the toe slice alone, A = a_0, B = b_0.
    h = itfm_eksplisit(t, 1.0, 1);
    EXPECT_BITS_EQ(h.F, 0.6);
    EXPECT_EQ(t.E, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
    EXPECT_THROW(itfm_eksplisit(t, 1.0, 0), kavreno::IndexError);

    // A normal force below zero is set to 0 and T is c·l.
    Irisan u = Irisan::kosong(1);
    u.W[0] = 10, u.U[0] = 30, u.Wx[0] = -4, u.c[0] = 2, u.l[0] = 1, u.phi[0] = PHI_025;
    itfm_eksplisit(u);
    EXPECT_BITS_EQ(u.N[0], 0.0);
    EXPECT_BITS_EQ(u.T[0], 2.0);
}

// ---------------------------------------------------------------------------------------
// Trimming of slices in tension
// ---------------------------------------------------------------------------------------

// The top slice carries tension (E_2 = F - 20): one trim to two slices, where F = 10/20
// and E_1 = 10·0.5 - 4 = 1. The tension at boundary 1 in the first solve is never
// looked at: the boundary nearest the crest comes first.
TEST(ItfmPotong, TrimsFromTheCrest) {
    Model model({{0, 0}, {1, 0}});
    struct Kasus {
        std::optional<double> fs_perlu;
        double F;
    };
    // fs_perlu 0 counts as none; a tiny one leaves a negative toe force, so the solution's
    // own forces are examined; a large one leaves compression everywhere: no trim.
    const Kasus tabel[] = {{std::nullopt, 0.5}, {0.0, 0.5}, {0.01, 0.5}, {1000.0, 30.0 / 21.0}};
    for (const Kasus& k : tabel) {
        model.fs_perlu = k.fs_perlu;
        Irisan s = tiga_irisan();
        const HasilMetode h = _itfm_potong(model, s, "itfm_explicit");
        EXPECT_BITS_EQ(h.F, k.F) << k.fs_perlu.value_or(-1);
        EXPECT_TRUE(h.konvergen);
        if (k.F == 0.5) {
            EXPECT_EQ(s.E, (std::vector<double>{0.0, 1.0, 0.0, 0.0}));
        }
    }

    model.fs_perlu.reset();
    Irisan s = tiga_irisan();
    const HasilMetode h = _itfm_potong(model, s, "itfm_implicit");
    EXPECT_TRUE(h.konvergen);
    EXPECT_NEAR(h.F, 0.5, 1e-4);
    EXPECT_EQ(s.E[2], 0.0);
    EXPECT_EQ(s.E[3], 0.0);
    EXPECT_GT(s.E[1], 0.0);

    // An unconverged first solve is returned untrimmed, its tension left in place.
    Irisan u = tiga_irisan();
    for (int i = 0; i < 3; ++i) u.c[i] = -u.c[i];
    u.Wx[2] = 1.0;
    const HasilMetode hu = _itfm_potong(model, u, "itfm_explicit");
    EXPECT_FALSE(hu.konvergen);
    Irisan v = tiga_irisan();
    for (int i = 0; i < 3; ++i) v.c[i] = -v.c[i];
    v.Wx[2] = 1.0;
    itfm_eksplisit(v);
    EXPECT_EQ(u.E, v.E);
}

// The force methods on the dry circle: a second run on a fresh record repeats every bit,
// and each closes its own force balance.
TEST(ForceMethods, DryCircleBalancesAndRepeats) {
    const Lingkaran0 L = lingkaran_kering(10.0, 30.0);
    Model model({{-50, 0}, {50, 0}});
    for (const char* m : {"shahunyants", "itfm_implicit", "itfm_explicit"}) {
        Irisan a = L.s, b = L.s;
        auto jalan = [&](Irisan& s) {
            return std::string(m) == "shahunyants" ? shahunyants(s) : _itfm_potong(model, s, m);
        };
        const HasilMetode h = jalan(a);
        EXPECT_TRUE(h.konvergen) << m;
        EXPECT_GT(h.F, 0.5) << m;
        EXPECT_BITS_EQ(jalan(b).F, h.F) << m;
        EXPECT_EQ(a.E, b.E) << m;
        if (std::string(m) == "shahunyants") {
            EXPECT_NEAR(a.E[20], 0.0, 1e-9);  // summed from the toe, closing at the crest
        } else {
            EXPECT_NEAR(a.E[0], 0.0, 1e-4);  // solved from the crest, closing at the toe
        }
    }
}

// Without an active anchor Bishop still marks the anchors' share as moved and still
// refuses too few base midpoints; a passive anchor is no active one.
TEST(Bishop, WithoutAnActiveAnchorMarksTheShareAndChecksMidpoints) {
    for (const bool pasif : {false, true}) {
        Rekaman r = rekaman(2, 10.0);
        r.s.phi[0] = r.s.phi[1] = PHI_025;
        r.s.c[0] = r.s.c[1] = 5.0;
        if (pasif) r.s.gaya = std::vector<GayaIrisan>{{"angkur", 2.0, 2.0, -10.0, -10.0, true, std::nullopt}};
        bool dipindah = false;
        const HasilMetode h = bishop(r.s, r.xmid, 0.0, 8.0, {}, 0.0, &dipindah);
        EXPECT_TRUE(dipindah) << pasif;
        EXPECT_TRUE(h.konvergen) << pasif;
        r.s._angkur_dipindah = false;
        bishop(r.s, r.xmid, 0.0, 8.0, {}, 0.0);
        EXPECT_TRUE(r.s._angkur_dipindah) << pasif;
        const std::vector<double> pendek{0.0};
        EXPECT_THROW(bishop(r.s, pendek, 0.0, 8.0, {}, 0.0), kavreno::IndexError) << pasif;
    }
}

// A slice whose fixed vertical term W(1 - kv) + Ft - a is -0: adding the zero shares of
// reinforcement and variable load makes it +0 (-0 + +0), so N' is +0 and, with c = 0 and
// sin α > 0, N = (+0 - +0/F)/mα = +0. Leaving the zero shares out would keep the -0.
TEST(Bishop, ANegativeZeroFixedTermStillGainsTheZeroShares) {
    Rekaman r = rekaman(2, 10.0);
    r.s.phi[0] = r.s.phi[1] = PHI_025;
    r.s.c[0] = 2.0;
    r.s.W[0] = 5.0;
    r.s.alpha[1] = 0.3;
    r.s.W[1] = -0.0;
    r.s.Ft[1] = -0.0;
    const HasilMetode h = bishop(r.s, r.xmid, 0.0, 8.0, {}, 0.0);
    ASSERT_TRUE(h.konvergen);
    EXPECT_BITS_EQ(r.s.N[1], 0.0);
    EXPECT_BITS_EQ(r.s.T[1], 0.0);
    // The same slice with a +0 term takes the short way and gives the same bits.
    Rekaman q = rekaman(2, 10.0);
    q.s.phi[0] = q.s.phi[1] = PHI_025;
    q.s.c[0] = 2.0;
    q.s.W[0] = 5.0;
    q.s.alpha[1] = 0.3;
    const HasilMetode g = bishop(q.s, q.xmid, 0.0, 8.0, {}, 0.0);
    EXPECT_BITS_EQ(g.F, h.F);
    EXPECT_BITS_EQ(q.s.N[0], r.s.N[0]);
    EXPECT_BITS_EQ(q.s.N[1], 0.0);
}

// The short resisting sum (each slice's numerator kept once, F only in the m-alpha term)
// and the short N and T against those with every term formed at F: random slices with negative, zero and NaN
// parts (NaNs of two payloads, so the order of each addition shows), at F of both signs,
// tiny, huge and where a slice's m-alpha term comes out exactly zero.
TEST(Bishop, ShortResistingSumIsTheFullSum) {
    std::mt19937_64 g(71);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double nan_a = std::bit_cast<double>(0x7ff8000000000a11ULL);
    const double nan_b = std::bit_cast<double>(0xfff8000000000b22ULL);
    auto nilai = [&](double skala) {
        const double r = u(g);
        if (r > 0.96) return nan_a;
        if (r < -0.96) return nan_b;
        if (std::fabs(r) < 0.04) return r > 0 ? 0.0 : -0.0;
        return skala * r;
    };
    int dibanding = 0, nol_ma = 0;
    for (int kasus = 0; kasus < 400; ++kasus) {
        const int n = 1 + static_cast<int>(g() % 24);
        Irisan s = Irisan::kosong(n);
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            s.alpha[k] = kasus % 11 == 0 ? nilai(1.5) : 1.5 * u(g);
            s.phi[k] = kasus % 5 == 0 ? nilai(1.3) : 1.3 * std::fabs(u(g));
            s.c[k] = kasus % 3 == 0 ? nilai(30.0) : 30.0 * std::fabs(u(g));
            s.l[k] = 0.1 + 4.0 * std::fabs(u(g));
            s.b[k] = s.l[k] * std::cos(s.alpha[k]);
            s.W[k] = kasus % 4 == 0 ? nilai(500.0) : 500.0 * std::fabs(u(g));
            s.U[k] = kasus % 2 == 0 ? nilai(300.0) : 300.0 * std::fabs(u(g));
            s.Ft[k] = kasus % 7 == 0 ? nilai(50.0) : 0.0;
        }
        // The F at which the last slice's m-alpha term cos α + sin α tan φ / F vanishes, and
        // its neighbours; where none is exactly zero the two sums still meet there.
        const std::size_t z = static_cast<std::size_t>(n - 1);
        const double sa = std::sin(s.alpha[z]), ca = std::cos(s.alpha[z]);
        const double sata = sa * std::tan(std::min(s.phi[z], PI / 3));
        std::vector<double> Fs{1.0, -1.0, 0.37, 2.5, -0.8, 1e-300, -1e300, 0.0, NaN,
                               std::numeric_limits<double>::infinity()};
        double Fz = -sata / ca;
        for (int k = 0; k < 4; ++k, Fz = std::nextafter(Fz, 0.0)) {
            Fs.push_back(Fz);
            if (ca + sata / Fz == 0.0 && Fz != 0.0) ++nol_ma;
        }
        for (const double F : Fs) {
            double pendek = 0.0, penuh = 0.0;
            bool galat_pendek = false, galat_penuh = false;
            try {
                pendek = _jumlah_bishop(s, F, true);
            } catch (const kavreno::ZeroDivisionError&) {
                galat_pendek = true;
            }
            try {
                penuh = _jumlah_bishop(s, F, false);
            } catch (const kavreno::ZeroDivisionError&) {
                galat_penuh = true;
            }
            ASSERT_EQ(galat_pendek, galat_penuh) << kasus << " F " << F;
            if (!galat_penuh) {
                EXPECT_BITS_EQ(pendek, penuh);
                ++dibanding;
            }
            // N and T of every slice, also those written before a zero m-alpha term refuses.
            Irisan a = s, b = s;
            const std::vector<double> kv(s.alpha.size(), 0.0);
            bool galat_a = false, galat_b = false;
            try {
                _isi_NT_bishop(a, F, kv, {}, true);
            } catch (const kavreno::ZeroDivisionError&) {
                galat_a = true;
            }
            try {
                _isi_NT_bishop(b, F, kv, {}, false);
            } catch (const kavreno::ZeroDivisionError&) {
                galat_b = true;
            }
            ASSERT_EQ(galat_a, galat_b) << kasus << " F " << F;
            for (std::size_t i = 0; i < a.N.size(); ++i) {
                EXPECT_BITS_EQ(a.N[i], b.N[i]);
                EXPECT_BITS_EQ(a.T[i], b.T[i]);
            }
        }
    }
    EXPECT_GT(dibanding, 3000);
    EXPECT_GT(nol_ma, 20);
}
