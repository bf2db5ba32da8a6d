#include "bits.hpp"
#include "engine/acak_gen.hpp"
#include "dasar/errors.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <numbers>
#include <limits>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

using Seg = std::array<double, 4>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }
float dari(std::uint32_t b) { return std::bit_cast<float>(b); }

// A horizontal ground from x = 0 to 100 at y = 0.
Pembangkit datar(double XL, double XR, double YD, double L, bool lingkaran) {
    return Pembangkit({{0, 0, 100, 0}}, XL, XR, YD, L, {}, 0, std::nullopt, lingkaran);
}

}  // namespace

// ---- single precision

TEST(Tunggal, ConversionAndElementaryFunctionsBitForBit) {
    EXPECT_EQ(bit(f(0.001)), 0x3A83126Fu);
    EXPECT_BITS_EQ(f(0.001).d(), D("0.001000000047497451305389404296875"));
    EXPECT_EQ(bit(f(1e300)), fbits(INFINITY));
    EXPECT_EQ(bit(f(-1e300)), fbits(-INFINITY));
    EXPECT_EQ(bit(_rsqrt(f(4.0))), fbits(0.5f));
    EXPECT_EQ(bit(_rsqrt(f(2.0))), 0x3F3504F3u);
    EXPECT_BITS_EQ(_rsqrt(f(2.0)).d(), D("0.707106769084930419921875"));
    EXPECT_EQ(bit(_rsqrt(f(0.0))), fbits(INFINITY));
    EXPECT_EQ(bit(_sin(f(1.0))), 0x3F576AA4u);
    const auto [s, c] = _sincos(f(1.0));
    EXPECT_EQ(bit(s), 0x3F576AA4u);
    EXPECT_EQ(bit(c), fbits(static_cast<float>(std::cos(1.0))));
    EXPECT_TRUE(isnan(_sin(f(NaN))));
    EXPECT_TRUE(isnan(_rsqrt(f(NaN))));
    EXPECT_THROW(_rsqrt(f(-1.0)), kavreno::UserError);
    EXPECT_THROW(_sin(f(INF)), kavreno::UserError);
    EXPECT_THROW(_sincos(f(-INF)), kavreno::UserError);
    // The binary32 rules: one rounding per operation, nothing carried in double.
    EXPECT_EQ(bit(f(0.1) + f(0.2)), fbits(0.1f + 0.2f));
    EXPECT_EQ(bit(SETENGAH * f(0.001)), 0x3A03126Fu);
}

TEST(Tunggal, MinAndMaxReturnOneArgumentUnchanged) {
    const f32 pz = f(0.0), nz = f(-0.0), nan = f(NaN), satu = f(1.0), dua_a = f(2.0);
    struct Kasus {
        f32 a, b, min, max;
    };
    const Kasus kasus[] = {
        {pz, nz, nz, nz},  {nz, pz, pz, pz},  {nan, satu, satu, satu},
        {satu, nan, nan, nan}, {satu, dua_a, satu, dua_a}, {dua_a, satu, satu, dua_a},
    };
    for (const auto& k : kasus) {
        EXPECT_EQ(bit(_minss(k.a, k.b)), bit(k.min)) << k.a.d() << " " << k.b.d();
        EXPECT_EQ(bit(_maxss(k.a, k.b)), bit(k.max)) << k.a.d() << " " << k.b.d();
    }
}

// ---- the sequence

TEST(Acak, ValuesAtTheBlockEdges) {
    Acak a;
    std::vector<double> v(1044481 + 4096);
    for (auto& x : v) x = a().d();
    const char* awal[] = {"0.22967529296875", "0.38226318359375", "0.31121826171875", "0.92669677734375",
                          "0.18572998046875"};
    for (int i = 0; i < 5; ++i) EXPECT_BITS_EQ(v[i], D(awal[i]));
    EXPECT_BITS_EQ(v[4095], D("0.67767333984375"));      // the 4096th: 11103/16384
    EXPECT_BITS_EQ(v[4096], D("0.614837646484375"));     // the first with M = 2^15
    EXPECT_BITS_EQ(v[12288], D("0.8074188232421875"));   // the 12289th
    EXPECT_BITS_EQ(v[1044479], D("0.005294322967529297"));  // the 1044480th: 11103/2^21
    EXPECT_BITS_EQ(v[1044479], 11103.0 / 2097152.0);
    // From the 1044481st value on the first 4096 repeat.
    for (int i = 0; i < 4096; ++i) ASSERT_BITS_EQ(v[1044480 + i], v[i]) << i;
    EXPECT_EQ(a.n, 1044481 + 4096);
}

TEST(Acak, EveryBlockIsOneFullPeriod) {
    // At the end of every block the seed is back at 11103, and no value repeats within it.
    Acak a;
    const std::int64_t ujung[] = {4096, 12288, 28672, 61440, 126976, 258048, 520192, 1044480};
    std::int64_t awal = 0;
    for (const std::int64_t u : ujung) {
        std::vector<bool> terlihat(2097152, false);
        while (a.n < u) {
            a();
            ASSERT_EQ(a.benih % 2, 1);
            ASSERT_FALSE(terlihat[static_cast<std::size_t>(a.benih)]) << a.n;
            terlihat[static_cast<std::size_t>(a.benih)] = true;
        }
        EXPECT_EQ(a.benih, 11103) << "block from " << awal;
        awal = u;
    }
}

// ---- segment intersection and boundary elevation

TEST(Potong, CasesOfEachBranch) {
    const f32 EPS = f(0.001);
    using O = std::optional<std::pair<double, double>>;
    struct Kasus {
        Seg b;
        double px, py, qx, qy;
        O hasil;
    };
    const f32 e = EPS;
    const Kasus kasus[] = {
        // General case: the binary32 values nearest 14/3 and 7/3.
        {{0, 0, 10, 5}, 2, 5, 8, -1, O{{D("4.666666507720947"), D("2.3333332538604736")}}},
        {{5, 0, 5, 10}, 0, 3, 10, 7, O{{5, 5}}},                       // vertical boundary
        {{0, 0, 10, 0}, 5, 1, 5, -1, O{{5, 0}}},                       // vertical step
        {{5, 0, 5, 10}, 5, 3, 5.0004, 7, std::nullopt},               // both vertical
        {{0, 0, 10, 0}, 0, 1, 10, 1, std::nullopt},                   // parallel
        {{0, 0, 10, 0}, 5, 1, 10.0005, 0, O{{D("10.000500679016113"), 0}}},  // 0.0005 beyond the end
        {{0, 0, 10, 0}, 5, 1, 10.002, 0, std::nullopt},
        {{5, 0, 5, 10}, 0, 10.0005, 10, 10.0005, O{{5, D("10.000499725341797")}}},  // just above the top
        {{5, 0, 5, 10}, 0, 11, 10, 11, std::nullopt},
        // A range difference of exactly EPS passes the vertical tests but fails the general one.
        {{0, 0, 0, 10}, e.d(), 3, 10, 7,
         O{{0, static_cast<double>((-e.nilai() + 0.0f) * ((3.0f - 7.0f) / (e.nilai() - 10.0f)) + 3.0f)}}},
        {{e.d(), 0, 10, 0}, -1, 1, 1, -1, std::nullopt},
        {{0.0009, 0, 10, 0}, -1, 1, 1, -1, O{{0, 0}}},
    };
    for (const auto& k : kasus) {
        const Segmen32 b{f(k.b[0]), f(k.b[1]), f(k.b[2]), f(k.b[3])};
        const auto h = potong(EPS, b, {f(k.px), f(k.py)}, {f(k.qx), f(k.qy)});
        ASSERT_EQ(h.has_value(), k.hasil.has_value()) << k.b[0] << " " << k.px << " " << k.qx;
        if (h) {
            EXPECT_BITS_EQ(h->x.d() + 0.0, k.hasil->first + 0.0);
            EXPECT_BITS_EQ(h->y.d() + 0.0, k.hasil->second + 0.0);
        }
    }
    // A boundary exactly EPS wide is not vertical: the general case puts the crossing
    // inside it, not on its first x.
    const auto h = potong(EPS, {f(0.0), f(0.0), EPS, f(10.0)}, {f(-1.0), f(5.0)}, {f(1.0), f(5.0)});
    ASSERT_TRUE(h);
    EXPECT_GT(h->x.d(), 0.0);
    EXPECT_FALSE(potong(EPS, {f(NaN), f(0.0), f(10.0), f(0.0)}, {f(5.0), f(1.0)}, {f(5.0), f(-1.0)}));
}

TEST(YPada, ElevationWithinTheWidenedRange) {
    const f32 EPS = f(0.001);
    const Segmen32 b1{f(4.69), f(23.43), f(5.74), f(7.31)};
    const auto y = [&](const Segmen32& b, f32 x) { return _y_pada(EPS, b, x); };
    EXPECT_EQ(bit(*y(b1, f(5.74))), 0x40E9EB84u);  // not by2 itself (0x40E9EB85)
    EXPECT_EQ(bit(f(7.31)), 0x40E9EB85u);
    EXPECT_EQ(bit(*y(b1, f(5.0))), 0x41955DB8u);
    EXPECT_EQ(bit(*y(b1, f(4.69))), bit(f(23.43)));
    // The slope first, then its product: regrouped it would be 0x40EADCAA.
    EXPECT_EQ(bit(*y({f(2.8), f(3.6), f(17.0), f(33.1)}, f(4.6))), 0x40EADCA9u);
    // Narrower than EPS: vertical; a width of exactly EPS is not.
    EXPECT_FALSE(y({f(1.0), f(0.0), f(1.0009), f(5.0)}, f(1.0)));
    EXPECT_TRUE(y({f(0.0), f(0.0), EPS, f(5.0)}, f(0.0)));
    // bx1 - x rounding to EPS exactly is outside; slightly less is extrapolated.
    EXPECT_FALSE(y({f(0.0), f(0.0), f(10.0), f(10.0)}, -EPS));
    EXPECT_EQ(bit(*y({f(0.0), f(0.0), f(10.0), f(10.0)}, f(-0.0009))), bit(f(-0.0009)));
    EXPECT_FALSE(y({f(0.0), f(0.0), f(10.0), f(10.0)}, f(NaN)));
}

// ---- generator state

TEST(Pembangkit, ConstantsBitForBit) {
    const Pembangkit g = datar(50, 90, -10, 1, true);
    EXPECT_EQ(bit(g.EPS), 0x3A83126Fu);
    EXPECT_EQ(bit(g.B), 0x3F490FDBu);
    EXPECT_EQ(bit(g.V), 0x3FC90FDBu);
    EXPECT_EQ(bit(g.lima), 0x3DB2B8C2u);
    EXPECT_EQ(bit(g.x1_sesudah), 0x7149F2CAu);
    EXPECT_EQ(bit(g.bx1(2)), 0x7149F2CAu);
    // The chord-circle centre height before any circle: 1/EPS, not 1000.
    EXPECT_EQ(bit(SATU / g.EPS), 0x4479FFFFu);
    const PembangkitBlok blok({{0, 0, 10, 0}}, 1, {1}, {{1, 30.0}}, {{0, -1, 10, -1, 1}}, 1);
    EXPECT_EQ(bit(blok.D2R), 0x3C8EFA35u);
    EXPECT_EQ(bit(blok.B), 0x3F490FDBu);
    EXPECT_EQ(bit(blok.EPS), 0x3A83126Fu);
}

TEST(Pembangkit, CellMemoryLayout) {
    Pembangkit g({{0, 0, 100, 0}}, 50, 90, -10, 1, {{1.5, 2.5, 3.5, 4.5}}, 1);
    // Every cell but the four copies of the limit reads 0, whichever view addresses it.
    for (int k = -2; k <= 110; ++k)
        for (int j = 0; j <= 6; ++j) {
            const int o = 15408 + 400 * j + 4 * k;
            if (o != 16640 && o != 16720 && o != 16800 && o != 16880) { ASSERT_EQ(bit(g.XY(k, j)), 0u) << k << " " << j; }
        }
    EXPECT_EQ(bit(g.Y(108)), bit(f(1.5)));
    EXPECT_EQ(bit(g.XY(8, 3)), bit(f(1.5)));
    EXPECT_EQ(bit(g.XY(28, 3)), bit(f(2.5)));
    EXPECT_EQ(bit(g.mem.baca(16720)), bit(f(2.5)));
    EXPECT_EQ(bit(g.mem.baca(16800)), bit(f(3.5)));
    EXPECT_EQ(bit(g.mem.baca(16880)), bit(f(4.5)));
    g.sX(5, f(7.0));
    g.sY(5, f(-3.0));
    EXPECT_EQ(bit(g.XY(5, 1)), bit(g.X(5)));
    EXPECT_EQ(bit(g.XY(5, 2)), bit(g.Y(5)));
    g.sY(1, f(9.0));
    g.sX(100, f(42.0));
    EXPECT_EQ(bit(g.Y(0)), bit(f(42.0)));
    EXPECT_EQ(bit(g.Y(1)), bit(f(9.0)));

    // With 21 limits the later write of the copies wins; the segments themselves stay.
    std::vector<Seg> lim;
    for (int j = 1; j <= 21; ++j) lim.push_back({100.0 + j, 200.0 + j, 300.0 + j, 400.0 + j});
    const Pembangkit h({{0, 0, 100, 0}}, 50, 90, -10, 1, lim, 0);
    EXPECT_EQ(bit(h.mem.baca(16720)), bit(f(121.0)));
    EXPECT_EQ(bit(h.lim[1][1]), bit(f(201.0)));
    EXPECT_EQ(bit(h.lim[21][0]), bit(f(121.0)));
    EXPECT_EQ(h.nlim, 21);
    EXPECT_EQ(h.d0, 1);
}

TEST(Pembangkit, GroundElevationsAnglesAndLookups) {
    const std::vector<Seg> atas{{0, 10, 10, 10}, {10, 10, 17, 3.3}, {17, 3.3, 30, 2}};
    // The left rule at a shared vertex takes the next boundary's by1 exactly; the right rule
    // the formula on the boundary before it.
    const Pembangkit g(atas, 17, 17, -10, 1);
    EXPECT_EQ(g._y_batas(f(17.0), 1, true), std::pair(f(3.3), 3));
    const float t1 = 17.0f - 10.0f, s = (10.0f - 3.3f) / (10.0f - 17.0f);
    EXPECT_EQ(g._y_batas(f(17.0), 1, false), std::pair(f32(t1 * s + 10.0f), 2));
    EXPECT_NE(t1 * s + 10.0f, 3.3f);
    EXPECT_EQ(bit(g.yL), bit(f(3.3)));
    // yR is sought from the boundary that holds XL: at a shared vertex the right rule finds
    // nothing there.
    EXPECT_EQ(bit(g.yR), 0u);
    const Pembangkit g2(atas, 12, 17, -10, 1);
    EXPECT_EQ(bit(g2.yR), bit(f32(t1 * s + 10.0f)));
    EXPECT_EQ(g._y_batas(f(31.0), 1, true), std::pair(NOL, 3));
    // XL left of the ground: yL = 0 and yR is sought on the last boundary only.
    const Pembangkit h(atas, -5, 5, -10, 1);
    EXPECT_EQ(bit(h.yL), 0u);
    EXPECT_EQ(bit(h.yR), 0u);
    // Angles: (0, 0) is automatic, (0, 10) is fixed; radians override.
    const Pembangkit a0(atas, 0, 30, -10, 1, {}, 0, std::pair(0.0, 0.0));
    EXPECT_EQ(a0.c0, 0);
    EXPECT_EQ(bit(a0.Am), 0u);
    const Pembangkit a1(atas, 0, 30, -10, 1, {}, 0, std::pair(0.0, 10.0));
    EXPECT_EQ(a1.c0, 1);
    EXPECT_EQ(bit(a1.Am), 0u);
    EXPECT_EQ(bit(a1.Bm), bit(f(std::numbers::pi / 180.0) * f(10.0)));
    const Pembangkit a2(atas, 0, 30, -10, 1, {}, 0, std::pair(0.0, 10.0), true, std::nullopt, std::pair(0.25, -0.5));
    EXPECT_EQ(bit(a2.Am), bit(f(0.25)));
    EXPECT_EQ(bit(a2.Bm), bit(f(-0.5)));
    // No limits: nothing is ever met; a boundary index past the last finds nothing.
    EXPECT_EQ(g.d0, 0);
    EXPECT_FALSE(g._lim_kena({f(0.0), f(-100.0)}, {f(30.0), f(100.0)}));
    EXPECT_FALSE(g._tanah_kena(4, {f(0.0), f(-100.0)}, {f(30.0), f(100.0)}));
    const auto kena = g._tanah_kena(1, {f(12.0), f(0.0)}, {f(12.0), f(20.0)});
    ASSERT_TRUE(kena);
    EXPECT_EQ(kena->first, 2);
}

// ---- initiation points

TEST(TitikAwal, BoundariesTakeThePointInOrder) {
    // Level, a vertical drop at x = 10, then a falling face.
    const Pembangkit g({{0, 10, 10, 10}, {10, 10, 10, 6}, {10, 6, 20, 2}}, 0, 20, -10, 1);
    const f32 lima = g.lima, B = g.B;
    auto a = g.titik_awal(f(9.9995), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(bit(a->Y1), bit(f(10.0)));
    EXPECT_EQ(a->i_b, 1);
    EXPECT_EQ(bit(a->A0), bit(NOL - lima));
    EXPECT_EQ(bit(a->A4), bit(-B));
    a = g.titik_awal(f(10.0005), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(bit(a->Y1), bit(f(6.0)));
    EXPECT_EQ(a->i_b, 2);
    // The slope of the boundary after the drop: atan(-0.4) in binary64, rounded, less 5 degrees.
    EXPECT_EQ(bit(a->A0), bit(f(std::atan(static_cast<double>(4.0f / -10.0f))) - lima));
    // x2 of a boundary belongs to the next; past the last boundary, or left of the first one
    // searched, there is no point.
    a = g.titik_awal(f(15.0), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->i_b, 3);
    EXPECT_FALSE(g.titik_awal(f(20.0), 1));
    EXPECT_FALSE(g.titik_awal(f(5.0), 3));

    // A rising vertical boundary: its lower end, 85 degrees.
    const Pembangkit naik({{0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 20, 5}}, 0, 20, -10, 1);
    a = naik.titik_awal(f(10.0), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(bit(a->Y1), bit(f(0.0)));
    EXPECT_EQ(bit(a->A0), 0x3FBDE44Fu);
    // A slot: down then up at the same x gives its bottom, 85 degrees.
    const Pembangkit slot({{0, 5, 10, 5}, {10, 5, 10, 0}, {10, 0, 10, 5}, {10, 5, 20, 5}}, 0, 20, -10, 1);
    a = slot.titik_awal(f(10.0), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(bit(a->Y1), bit(f(0.0)));
    EXPECT_EQ(bit(a->A0), 0x3FBDE44Fu);
    // A fixed range replaces the slope's.
    const Pembangkit tetap({{0, 0, 10, 5}}, 0, 10, -10, 1, {}, 0, std::pair(10.0, -30.0));
    a = tetap.titik_awal(f(3.0), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(bit(a->A0), bit(tetap.Am));
    EXPECT_EQ(bit(a->A4), bit(tetap.Bm));
}

TEST(TitikAwal, DropAtTheEndOfTheGroundGivesNoPointWithoutAFixedRange) {
    // Mended: the drop's slope is taken from the boundary after it; with none the first
    // segment would have no direction range, so the point carries no surface.
    const std::vector<Seg> atas{{0, 10, 10, 10}, {10, 10, 10, 6}};
    const Pembangkit g(atas, 0, 10, -10, 1);
    EXPECT_FALSE(g.titik_awal(f(10.0), 1));
    // A fixed range needs no slope: the foot of the drop, on the last boundary.
    const Pembangkit tetap(atas, 0, 10, -10, 1, {}, 0, std::pair(-5.0, -40.0));
    const auto a = tetap.titik_awal(f(10.0), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(bit(a->Y1), bit(f(6.0)));
    EXPECT_EQ(a->i_b, 2);
    EXPECT_EQ(bit(a->A0), bit(tetap.Am));
    // The search reports it as a point outside the ground surface.
    Pembangkit h(atas, 0, 10, -10, 1, {}, 0, std::nullopt, false);
    try {
        h.cari(10.0, 10.0, 1, 1);
        FAIL() << "no error";
    } catch (const kavreno::UserError& e) {
        EXPECT_STREQ(e.what(), "An initiation point of the random search lies outside the ground surface.");
    }
}

// ---- attempts and irregular surfaces

TEST(Bangkit, FirstDirectionAndFirstIrregularSegmentBitForBit) {
    // Level ground, no fixed range: A = [-lima, -B]; the first draw gives th1.
    Pembangkit g = datar(10.5, 1000, -1000, 1, false);
    const auto a = g.titik_awal(f(10.0), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(bit(a->A0), 0xBDB2B8C2u);
    EXPECT_EQ(bit(a->A4), 0xBF490FDBu);
    EXPECT_EQ(bit(Pembangkit::arah_pertama({a->A0, a->A4}, f(3763.0 / 16384))), 0xBF3FA25Du);

    // The whole first surface: every segment runs right, so the first attempt ends in a
    // pair, and its points 2 and 3 follow the first direction and the first drawn one.
    const auto hasil = g.cari(10.0, 10.0, 1, 1);
    ASSERT_EQ(hasil.size(), 1u);
    ASSERT_TRUE(hasil[0].titik) << *hasil[0].kode;
    const auto& p = *hasil[0].titik;
    ASSERT_GE(p.size(), 4u);
    const float X1 = static_cast<float>(p[0].x), th1 = dari(0xBF3FA25D);
    EXPECT_EQ(fbits(X1), fbits(10.0f + 0.0005f));
    EXPECT_EQ(p[0].y, 0.0);
    const float c1 = static_cast<float>(std::cos(static_cast<double>(th1)));
    const float s1 = static_cast<float>(std::sin(static_cast<double>(th1)));
    EXPECT_EQ(fbits(static_cast<float>(p[1].x)), fbits(c1 * 1.0f + X1));
    EXPECT_EQ(fbits(static_cast<float>(p[1].y)), fbits(s1 * 1.0f + 0.0f));
    // Segment 3: th = BF32DA75 with sine BF24A78A and cosine 3F4405D2.
    const float s3 = dari(0xBF24A78A), c3 = dari(0x3F4405D2);
    EXPECT_EQ(fbits(static_cast<float>(std::sin(static_cast<double>(dari(0xBF32DA75))))), 0xBF24A78Au);
    EXPECT_EQ(fbits(static_cast<float>(p[2].x)), fbits(c3 * 1.0f + static_cast<float>(p[1].x)));
    EXPECT_EQ(fbits(static_cast<float>(p[2].y)), fbits(s3 * 1.0f + static_cast<float>(p[1].y)));
    // The surface ends on the ground right of XL.
    EXPECT_EQ(p.back().y, 0.0);
    EXPECT_GT(p.back().x, 10.5);
}

TEST(Bangkit, TwoHundredRejectionsGiveCode12) {
    // The depth limit at the ground: every first segment ends below it and is rejected,
    // each narrowing the lower bound to the direction just tried.
    Pembangkit g = datar(50, 90, 0, 1, false);
    g.sX(1, f(10.0));
    g.sY(1, f(0.0));
    g.i0 = 1;
    PasanganSudut A{f(-0.1), f(-0.7)};
    const Jawab j = g.bangkit(A);
    ASSERT_TRUE(j.pasangan());
    EXPECT_EQ(j.kode, 12);
    EXPECT_EQ(g.acak.n, 200);
    EXPECT_EQ(bit(A[0]), bit(f(-0.1)));
    EXPECT_GT(A[1].d(), -0.7);
    EXPECT_LT(A[1].d(), -0.1);
}

TEST(Awal, WhichBoundARejectionReplaces) {
    // Level ground at 0 from 0 to 20, a face rising to 10 at x = 30, level beyond.
    const std::vector<Seg> atas{{0, 0, 20, 0}, {20, 0, 30, 10}, {30, 10, 60, 10}};
    struct Kasus {
        double XL, XR, YD;
        double x2, y2;  // end of the first segment from (5, 0)
        bool gen;
        int bound;  // which element of A becomes th1 on a rejection
    };
    const Kasus kasus[] = {
        {10, 40, -5, 25, 5, true, -1},     // crosses the face at (25, 5), inside the range
        {25, 40, -5, 25, 5, false, 0},     // the crossing exactly at XL
        {10, 25, -5, 25, 5, false, 1},     // exactly at XR
        {10, 40, -5, 8, -5, false, 1},     // ends exactly at the depth limit
        {10, 40, -5.5, 8, -5, true, -1},   // above it
    };
    for (const auto& k : kasus) {
        Pembangkit g(atas, k.XL, k.XR, k.YD, 1);
        g.i0 = 1;
        g.sX(1, f(5.0));
        g.sY(1, f(0.0));
        g.sX(2, f(k.x2));
        g.sY(2, f(k.y2));
        PasanganSudut A{f(1.0), f(-1.0)};
        const f32 th1 = f(0.25);
        const Jawab j = g._awal(A, th1);
        EXPECT_EQ(j.jenis == Jawab::Jenis::gen, k.gen) << k.XL << " " << k.XR << " " << k.YD;
        if (k.bound == 0) { EXPECT_EQ(bit(A[0]), bit(th1)); }
        if (k.bound == 1) { EXPECT_EQ(bit(A[1]), bit(th1)); }
        if (k.bound == -1) {
            EXPECT_EQ(bit(A[0]), bit(f(1.0)));
            EXPECT_EQ(bit(A[1]), bit(f(-1.0)));
        }
    }
    // A crossing within EPS right of the initiation point's own boundary start is ignored.
    Pembangkit g({{0, 0, 5.0005, 0}, {5.0005, 0, 30, 10}}, 0, 40, -5, 1);
    g.i0 = 1;
    g.sX(1, f(5.0));
    g.sY(1, f(0.0));
    g.sX(2, f(9.0));
    g.sY(2, f(-1.0));
    PasanganSudut A{f(1.0), f(-1.0)};
    EXPECT_EQ(g._awal(A, f(-0.2)).jenis, Jawab::Jenis::gen);
    EXPECT_EQ(bit(g.X(2)), bit(f(9.0)));
}

TEST(TakBeraturan, ClosedWindowRejectsInsteadOfDrawingForever) {
    // The steepest direction of the window ends exactly on the depth limit: with the
    // window closed onto it every draw repeats the same undecided outcome. Mended: the
    // attempt is rejected once the window has closed.
    Pembangkit g = datar(50, 90, -1000, 1, false);
    g.i0 = 1;
    g.sX(2, f(10.0));
    g.sY(2, f(-5.0));
    g.sX(1, f(9.0));
    g.sY(1, f(-5.0));
    // th1 = 0 and amin0 = hi: the window is closed from the start.
    const f32 hi = f(0.0) + g.B;
    const f32 yk = f(-5.0) + g.L * _sin(hi);
    g.YD = yk;
    PasanganSudut A{f(0.0), f(0.0)};
    const Jawab j = g._tak_beraturan(A, f(0.0), hi);
    EXPECT_EQ(j.jenis, Jawab::Jenis::tolak);
    // One draw for the window depth, two for the single direction tried.
    EXPECT_EQ(g.acak.n, 3);
}

TEST(TakBeraturan, StepsOfTheSegmentTable) {
    // _tb_cek_akhir accepts X = XR and Y = YD; _tb_ujung accepts X = XL.
    Pembangkit g = datar(10, 20, -5, 1, false);
    g.i0 = 1;
    g.sX(4, f(20.0));
    g.sY(4, f(-5.0));
    EXPECT_EQ(g._tb_cek_akhir(4).jenis, Jawab::Jenis::lanjut);
    g.sX(4, f(20.001));
    EXPECT_EQ(g._tb_cek_akhir(4).jenis, Jawab::Jenis::tolak);
    g.sX(4, f(20.0));
    g.sY(4, f(-5.001));
    EXPECT_EQ(g._tb_cek_akhir(4).jenis, Jawab::Jenis::tolak);
    PasanganSudut A{f(0.0), f(0.0)};
    g.sX(4, f(10.0));
    const Jawab j = g._tb_ujung(A, 4, f(0.0), 1, f(0.5), f(-0.5));
    EXPECT_TRUE(j.pasangan());
    EXPECT_EQ(j.n, 4);
    g.sX(4, f(9.999));
    EXPECT_EQ(g._tb_ujung(A, 4, f(0.0), 1, f(0.5), f(-0.5)).jenis, Jawab::Jenis::tolak);
}

TEST(TakBeraturan, GroundAgainAfterABendTestsTheCrossingsX) {
    // Mended: after a limit bends a segment that had met ground boundary 2, the new ground
    // crossing is compared with XL by its x; its y (about 0.6) lies left of XL = 12.5.
    const std::vector<Seg> atas{{0, 0, 10, 0}, {10, 0, 40, 6}};
    Pembangkit g(atas, 12.5, 40, -50, 10, {{14, 0.5, 15.5, -1}}, 1, std::nullopt, false);
    g.i0 = 1;
    g.sX(3, f(12.0));
    g.sY(3, f(-2.0));
    // Segment 4 at 45 degrees meets boundary 2 at (15, 1) and crosses the rising limit on its
    // way; it is turned up to hi = 1.2 rad and meets boundary 2 again near (13.01, 0.6).
    const auto [s, c] = _sincos(g.B);
    g.sX(4, c * g.L + g.X(3));
    g.sY(4, s * g.L + g.Y(3));
    const auto h = g._tanah_kena(1, g.P(3), g.P(4));
    ASSERT_TRUE(h);
    ASSERT_EQ(h->first, 2);
    g.sX(4, h->second.x);
    PasanganSudut A{f(0.0), f(0.0)};
    const Jawab j = g._tb_ujung(A, 4, h->second.y, h->first, f(1.2), f(0.5));
    ASSERT_TRUE(j.pasangan()) << static_cast<int>(j.jenis);
    EXPECT_EQ(j.n, 4);
    EXPECT_GT(g.X(4).d(), 12.5);
    EXPECT_LT(g.X(4).d(), 15.0);
    EXPECT_LT(g.Y(4).d(), 12.5);  // the cell the old test read for boundary 2
    EXPECT_EQ(bit(g._th), bit(f(1.2)));
    // The same bend ending left of XL is still refused.
    g.XL = f(13.5);
    g.sX(4, h->second.x);
    EXPECT_EQ(g._tb_ujung(A, 4, h->second.y, h->first, f(1.2), f(0.5)).jenis, Jawab::Jenis::tolak);
}

// ---- chord circles

TEST(Lingkaran, RetracesEndWithinTheSurfacesPoints) {
    // Mended: the depth retrace with a turning angle too small to turn upwards within a
    // surface's points, and no depth limit to stop it, gives the attempt up.
    Pembangkit g = datar(50, 90, -3e38, 1, true);
    g.i0 = 1;
    g.sX(1, f(10.0));
    g.sY(1, f(0.0));
    g.sX(2, f(10.7));
    g.sY(2, f(-0.7));
    // A turning angle below the direction's resolution never turns the chain: it would
    // descend for ever.
    EXPECT_EQ(g._ling_dalam(f(-0.78), f(0.001), f(1e-9)).jenis, Jawab::Jenis::tolak);
    EXPECT_EQ(bit(g.mem.baca(Y0 + 4 * 101)), 0u);
    EXPECT_LT(g.Y(100).d(), -60.0);
    // A chain that would turn only after more than a surface's points is given up too.
    EXPECT_EQ(g._ling_dalam(f(-0.78), f(0.001), f(0.0001)).jenis, Jawab::Jenis::tolak);
    // With a large enough angle it turns up: the turning angle is to grow.
    const Jawab j = g._ling_dalam(f(-0.78), f(0.001), f(0.2));
    EXPECT_EQ(j.jenis, Jawab::Jenis::dmin);
    EXPECT_EQ(bit(j.d), bit(f(0.001)));

    // Mended: the limit retrace whose chain neither crosses the limit nor rises above it
    // stops at the last point instead of overwriting the initiation point's elevation.
    Pembangkit h({{0, 0, 100, 0}}, 50, 90, -3e38, 1, {{0, 50, 100, 60}}, 1);
    h.i0 = 1;
    h.sX(1, f(10.0));
    h.sY(1, f(0.0));
    h.sX(2, f(10.7));
    h.sY(2, f(-0.7));
    PasanganSudut A{f(0.0), f(-0.7)};
    // dmax - EPS is 1e-6: the chain stays heading down for far more than 100 chords.
    const Jawab k = h._ling_batas(A, f(-0.78), f(0.0005), f(0.0005), h.EPS + f(1e-6), 1);
    EXPECT_EQ(k.jenis, Jawab::Jenis::tolak);
    EXPECT_EQ(bit(h.Y(1)), bit(f(0.0)));
    EXPECT_EQ(bit(A[0]), bit(f(0.0)));
    EXPECT_EQ(bit(A[1]), bit(f(-0.7)));
}

TEST(Lingkaran, LeftEndCircleRejectsWithASlopeRatio) {
    // Point 2 sees the ground point at XL no higher than its own chord: A[0] becomes the
    // slope ratio from point 1 to (XL, yL), not its arctangent; nothing is drawn.
    Pembangkit g({{0, 0, 10, 0}, {10, 0, 30, -10}}, 14, 25, -50, 1);
    g.sX(1, f(10.0));
    g.sY(1, f(0.0));
    g.sX(2, f(10.6));
    g.sY(2, f(-0.2));
    KursorLingkaran st;
    PasanganSudut A{f(0.0), f(-0.7)};
    const Jawab j = g._lingkaran(A, f(-0.32175), st);
    EXPECT_EQ(j.jenis, Jawab::Jenis::tolak);
    EXPECT_EQ(bit(A[0]), bit((g.yL - f(0.0)) / (g.XL - f(10.0))));
    EXPECT_EQ(bit(A[0]), bit(f(-0.5)));
    EXPECT_EQ(g.acak.n, 0);
}

namespace {

// A circular state on level ground with its first chord from (10, 0) in direction th1.
Pembangkit chord_pertama(double XL, double XR, f32 th1) {
    Pembangkit g({{0, 0, 100, 0}}, XL, XR, -100, 1);
    g.i0 = 1;
    g.sX(1, f(10.0));
    g.sY(1, f(0.0));
    const auto [s, c] = _sincos(th1);
    g.sX(2, c * g.L + g.X(1));
    g.sY(2, s * g.L + g.Y(1));
    return g;
}

// The centre of the circle through three points.
Titik pusat(Titik a, Titik b, Titik c) {
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    return {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
            (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
}

// The turning angle of a chain of unit chords on the circle through three points.
double sudut_belok(Titik a, Titik b, Titik c) {
    const Titik o = pusat(a, b, c);
    return 2 * std::asin(0.5 / std::hypot(a.x - o.x, a.y - o.y));
}

}  // namespace

TEST(Lingkaran, TurningAngleLiesBetweenTheCirclesThroughXRAndXL) {
    // The first turning angle drawn is r^2 (dmax - dmin) + dmin, dmin that of the circle
    // through points 1, 2 and (XR, yR), dmax that of the circle through (XL, yL); on level
    // ground that chain leaves the ground between XL and XR at once.
    const f32 th1 = f(-0.5);
    Pembangkit g = chord_pertama(20, 30, th1);
    KursorLingkaran st;
    PasanganSudut A{f(0.0), f(-0.7)};
    const Jawab j = g._lingkaran(A, th1, st);
    ASSERT_TRUE(j.pasangan());
    ASSERT_TRUE(j.n);
    EXPECT_EQ(g.acak.n, 1);
    const int n = *j.n;
    EXPECT_GE(g.X(n).d(), 20.0);
    EXPECT_LE(g.X(n).d(), 30.0);
    EXPECT_EQ(st.c38, 1);
    const Titik p1{g.X(1).d(), g.Y(1).d()}, p2{g.X(2).d(), g.Y(2).d()};
    const double dmin = sudut_belok(p1, p2, {30, 0});
    const double dmax = std::min(std::numbers::pi / 4, sudut_belok(p1, p2, {20, 0}));
    const double r = 3763.0 / 16384;
    const double d = r * r * (dmax - dmin) + dmin;
    const double d_jejak = std::atan2(g.Y(3).d() - p2.y, g.X(3).d() - p2.x) - th1.d();
    EXPECT_NEAR(d_jejak, d, 2e-5);
    EXPECT_GT(dmax - dmin, 0.05);  // the check above tells the bounds apart
}

TEST(Lingkaran, UntracedDrawsMeetTheHeightOfTheRightCircle) {
    // The first chord points above the ground at XR, so no right circle is made and the
    // centre height stays 1/EPS; a second chord near vertical is not traced.
    struct Kasus {
        double yR;
        std::int64_t undian;
        bool A1_diganti;
    };
    for (const Kasus k : {Kasus{1000.0, 1, true}, Kasus{900.0, 21, false}}) {
        Pembangkit g({{0, 0, 10, 0}, {10, 0, 100, k.yR}}, 5, 100, -100, 1);
        g.sX(1, f(10.0));
        g.sY(1, f(0.0));
        const f32 th1 = f(1.56);
        const auto [s, c] = _sincos(th1);
        g.sX(2, c * g.L + g.X(1));
        g.sY(2, s * g.L + g.Y(1));
        KursorLingkaran st;
        PasanganSudut A{f(1.57), f(1.0)};
        EXPECT_EQ(g._lingkaran(A, th1, st).jenis, Jawab::Jenis::tolak);
        EXPECT_EQ(g.acak.n, k.undian) << k.yR;
        EXPECT_EQ(bit(A[1]), bit(k.A1_diganti ? th1 : f(1.0)));
        EXPECT_EQ(bit(A[0]), bit(f(1.57)));
    }
}

TEST(Lingkaran, GroundExitBeforeXLRetracesTheFlattestChain) {
    const f32 th1 = f(-0.5);
    struct Kasus {
        double h_x;
        double dmin;
        Jawab::Jenis jawab;
    };
    // Exit at 15, before XL = 20: with dmin 0.05 the flattest chain leaves near x = 30
    // (the turning angle is to shrink); with dmin 0.3 near x = 14 (rejected, A[0] = th1).
    // At XL itself the surface is made.
    const Kasus kasus[] = {
        {15, 0.05, Jawab::Jenis::dmax}, {15, 0.3, Jawab::Jenis::tolak}, {20, 0.3, Jawab::Jenis::pasangan}};
    for (const auto& k : kasus) {
        Pembangkit g = chord_pertama(20, 90, th1);
        KursorLingkaran st{0, 0};
        PasanganSudut A{f(0.0), f(-0.7)};
        const Jawab j = g._ling_kena(A, th1, f(0.1), f(k.dmin), f(0.6), 7, 1, {f(k.h_x), f(0.0)}, 1, st);
        EXPECT_EQ(j.jenis, k.jawab) << k.h_x << " " << k.dmin;
        EXPECT_EQ(st.c38, 1);
        if (k.jawab == Jawab::Jenis::dmax) {
            EXPECT_EQ(bit(j.d), bit(f(0.1)));
            EXPECT_EQ(st.c2c, 1);
        }
        if (k.jawab == Jawab::Jenis::tolak) { EXPECT_EQ(bit(A[0]), bit(th1)); }
        if (k.jawab == Jawab::Jenis::pasangan) {
            EXPECT_EQ(j.n, 7);
            EXPECT_EQ(bit(g.X(7)), bit(f(20.0)));
            EXPECT_EQ(bit(A[0]), bit(f(0.0)));
        }
    }
}

TEST(Cari, ChordCirclesEndBetweenXLAndTheirPointsLieOnOneCircle) {
    // A 2:1 slope: every point of a chain but its exit end lies on the circle through its
    // first three; the exit end lies on the ground at or right of XL.
    Pembangkit g({{0, 0, 10, 0}, {10, 0, 30, 10}, {30, 10, 60, 10}}, 32, 50, -20, 2);
    const auto hasil = g.cari(5, 12, 3, 10);
    ASSERT_EQ(hasil.size(), 30u);
    int jadi = 0;
    for (std::size_t i = 0; i < hasil.size(); ++i) {
        EXPECT_EQ(hasil[i].ia, static_cast<int>(i / 10));
        EXPECT_NE(hasil[i].titik.has_value(), hasil[i].kode.has_value());
        if (!hasil[i].titik) continue;
        ++jadi;
        const auto& p = *hasil[i].titik;
        ASSERT_GE(p.size(), 4u);
        const Titik o = pusat(p[0], p[1], p[2]);
        const double xc = o.x, yc = o.y;
        const double R = std::hypot(p[0].x - xc, p[0].y - yc);
        for (std::size_t k = 0; k + 1 < p.size(); ++k) EXPECT_NEAR(std::hypot(p[k].x - xc, p[k].y - yc), R, 2e-3) << k;
        EXPECT_GE(static_cast<float>(p.back().x), 32.0f);
        // d is at least the turning angle of the circle through (XR, yR): no chain runs past XR.
        EXPECT_LE(p.back().x, 50.0 + 1e-3);
        EXPECT_NEAR(p.back().y, 10.0, 1e-3);
    }
    EXPECT_GT(jadi, 10);
}

// ---- the search entry

TEST(Cari, AbscissasAreARunningSingleSum) {
    Pembangkit g = datar(50, 90, -10, 1, true);
    EXPECT_TRUE(g.cari(5.0, 25.0, 10, 0).empty());
    EXPECT_EQ(bit(g.X(1)), 0x41C80104u);  // not 0x41C80106, the product 9 dx
    EXPECT_EQ(bit((f(25.0) - f(5.0)) / f(9)), 0x400E38E4u);
    g.cari(0.0, 10.0, 3, 0);
    EXPECT_BITS_EQ(g.X(1).d(), D("10.000499725341797"));
    g.cari(5.0, 99.0, 1, 0);
    EXPECT_BITS_EQ(g.X(1).d(), D("5.000500202178955"));
    g.cari(0.0, 10.0, 2, 0);
    EXPECT_BITS_EQ(g.X(1).d(), D("10.000499725341797"));
}

TEST(Cari, RefusalsAndEmptyBatches) {
    struct Kasus {
        double xa1, xa2, YD;
        std::int64_t nj, nl;
        const char* pesan;
    };
    const Kasus kasus[] = {
        {50, 120, -10, 3, 1, "An initiation point of the random search lies outside the ground surface."},
        {50, 120, -10, 3, 0, "An initiation point of the random search lies outside the ground surface."},
        {5, 25, 0.5, 2, 0, "An initiation point of the random search lies below the depth limit; lower the limit."},
        {500, 900, 1e9, 0, 5, nullptr},  // no initiation point: nothing checked
        {5, 25, 0.0, 2, 0, nullptr},     // Y1 equal to YD passes
    };
    for (const auto& k : kasus) {
        Pembangkit g = datar(50, 90, k.YD, 1, true);
        try {
            const auto h = g.cari(k.xa1, k.xa2, k.nj, k.nl);
            EXPECT_EQ(k.pesan, nullptr) << k.xa1;
            EXPECT_TRUE(h.empty());
        } catch (const kavreno::UserError& e) {
            ASSERT_NE(k.pesan, nullptr) << e.what();
            EXPECT_STREQ(e.what(), k.pesan);
        }
    }
}

TEST(Cari, Code12RuleAcrossABatch) {
    struct Kasus {
        std::optional<int> dari_generator;
        std::optional<int> dicatat;
    };
    const Kasus urutan[] = {{12, 12}, {std::nullopt, 12}, {std::nullopt, 12}, {10, 10}, {std::nullopt, std::nullopt},
                            {11, 11}, {12, 12}, {11, 11}, {std::nullopt, std::nullopt}};
    bool galat12 = false;
    for (const auto& k : urutan) EXPECT_EQ(kode_tercatat(galat12, k.dari_generator), k.dicatat);
}

TEST(Cari, TheCallersFloatingPointFlagsComeBack) {
    Pembangkit g({{0, 0, 10, 0}, {10, 0, 30, 10}, {30, 10, 60, 10}}, 32, 50, -20, 2);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double z = 0.0;
    volatile double q = 1.0 / z;
    (void)q;
    ASSERT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    g.cari(5, 12, 2, 3);
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_OVERFLOW));
    std::feclearexcept(FE_ALL_EXCEPT);
}

// ---- sliding blocks

TEST(Blok, InclinationsBitForBit) {
    const PembangkitBlok g({{0, 0, 10, 0}, {0, -5, 10, -5}}, 1, {1, 2}, {{1, 30.0}, {2, 0.0}}, {{0, -1, 10, -1, 1}},
                           1);
    const f32 a = (g.D2R * SETENGAH) * f(30.0);
    EXPECT_EQ(bit(a), 0x3E860A92u);
    EXPECT_EQ(bit(g._sudut(1, false)), 0x3F060A92u);
    EXPECT_EQ(bit(g._sudut(1, true)), 0x3F860A92u);
    auto [s, c] = _sincos(g._sudut(1, false));
    EXPECT_EQ(bit(s), fbits(0.5f));
    EXPECT_EQ(bit(c), 0x3F5DB3D7u);
    std::tie(s, c) = _sincos(g._sudut(1, true));
    EXPECT_EQ(bit(s), 0x3F5DB3D8u);
    EXPECT_EQ(bit(c), 0x3EFFFFFFu);
    // Without friction both ends rise at 45 degrees.
    EXPECT_EQ(bit(g._sudut(2, true)), bit(g._sudut(2, false)));
    std::tie(s, c) = _sincos(g._sudut(2, true));
    EXPECT_EQ(bit(s), 0x3F3504F3u);
    EXPECT_EQ(bit(c), 0x3F3504F3u);
}

TEST(Blok, FirstBlockPassesThroughTheFirstBoxPoint) {
    PembangkitBlok g({{-50, 5, 60, 5}}, 1, {1}, {{1, 30.0}}, {{0, 0, 10, -2, 2}}, 1);
    const auto hasil = g.cari(1);
    ASSERT_EQ(hasil.size(), 1u);
    ASSERT_TRUE(hasil[0].titik);
    const auto& p = *hasil[0].titik;
    // The box point, then both ends up to the ground, each from left to right.
    bool ada = false;
    std::size_t i_kotak = 0;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i].x == 2.2967529296875 && p[i].y == -0.69482421875) {
            ada = true;
            i_kotak = i;
        }
    ASSERT_TRUE(ada);
    EXPECT_EQ(g.acak.n, 2);
    // Each uncut step of the passive end moves by (-cos, sin) of 45 - 15 degrees, of the
    // active end by (cos, sin) of 45 + 15 degrees, as single-precision sums.
    const float cP = dari(0x3F5DB3D7), sP = 0.5f, cA = dari(0x3EFFFFFF), sA = dari(0x3F5DB3D8);
    auto fx = [&](std::size_t i) { return static_cast<float>(p[i].x); };
    auto fy = [&](std::size_t i) { return static_cast<float>(p[i].y); };
    ASSERT_GE(i_kotak, 3u);
    ASSERT_GE(p.size(), i_kotak + 4);
    for (std::size_t i = i_kotak; i >= 2; --i) {
        EXPECT_EQ(fbits(fx(i - 1)), fbits(fx(i) - cP * 1.0f)) << i;
        EXPECT_EQ(fbits(fy(i - 1)), fbits(sP * 1.0f + fy(i))) << i;
    }
    for (std::size_t i = i_kotak + 1; i + 1 < p.size(); ++i) {
        EXPECT_EQ(fbits(fx(i)), fbits(cA * 1.0f + fx(i - 1))) << i;
        EXPECT_EQ(fbits(fy(i)), fbits(1.0f * sA + fy(i - 1))) << i;
    }
    EXPECT_EQ(p.front().y, 5.0);
    EXPECT_EQ(p.back().y, 5.0);
    for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LT(p[i - 1].x, p[i].x);
    for (std::size_t i = 1; i <= i_kotak; ++i) EXPECT_GT(p[i - 1].y, p[i].y);
    for (std::size_t i = i_kotak + 1; i < p.size(); ++i) EXPECT_LT(p[i - 1].y, p[i].y);
}

TEST(Blok, EndsThatCanNeverStopRejectTheAttempt) {
    // Mended: a step that cannot move the end (length 0, or below single-precision
    // resolution in both coordinates) and an end that climbs too slowly to meet anything
    // within its budget reject the attempt; 199 of them give code 12 after 199 x 2 x nk draws.
    struct Kasus {
        double L, x;
    };
    const Kasus kasus[] = {{0.0, 50.0}, {-1.0, 50.0}, {1e-8, 50.0}, {1e-5, 1000.0}};
    for (const auto& k : kasus) {
        PembangkitBlok g({{-2000, 0, 2000, 0}}, 1, {1}, {{1, 20.0}}, {{k.x - 1, -1, k.x + 1, -1, 0.2}}, k.L);
        const Jawab j = g.bangkit();
        ASSERT_TRUE(j.pasangan());
        EXPECT_EQ(j.kode, 12) << k.L;
        EXPECT_EQ(g.acak.n, 199 * 2) << k.L;
    }
}

TEST(Blok, ABoundaryLiesAboveAPointUnlessThePointIsAtOrAboveIt) {
    PembangkitBlok g({{0, 0, 10, 0}, {0, -5, 10, -5}}, 1, {1, 2}, {{1, 30.0}, {2, 0.0}}, {{0, -1, 10, -1, 1}}, 1);
    g.X = {f(0.0), f(5.0)};
    struct Kasus {
        double y;
        std::optional<int> b;
        int n;
    };
    // Searched from the deepest boundary up; a NaN elevation counts as below everything.
    const Kasus kasus[] = {{-7.0, 2, 1}, {-5.0, 1, 2}, {-1.0, 1, 2}, {0.0, std::nullopt, 2}, {NaN, 2, 1}};
    for (const auto& k : kasus) {
        g.Y = {f(0.0), f(k.y)};
        const auto [b, n] = g._cari_atas(1, 2);
        EXPECT_EQ(b, k.b) << k.y;
        EXPECT_EQ(n, k.n) << k.y;
    }
    g.Y = {f(0.0), f(0.0)};
    EXPECT_TRUE(g._di_tanah(1));
    g.Y = {f(0.0), f(-5.0)};
    EXPECT_FALSE(g._di_tanah(1));
}

TEST(Blok, BoxPointOnTheGroundNeedsNoEnd) {
    // A box of zero height along the ground: both box points lie on it, no end is built.
    PembangkitBlok g({{0, 0, 100, 0}}, 1, {1}, {{1, 25.0}}, {{10, 0, 20, 0, 0}, {30, 0, 40, 0, 0}}, 1);
    const auto h = g.cari(2);
    ASSERT_EQ(h.size(), 2u);
    for (const auto& e : h) {
        ASSERT_TRUE(e.titik);
        ASSERT_EQ(e.titik->size(), 2u);
        EXPECT_LT((*e.titik)[0].x, 20.0 + 1e-9);
        EXPECT_GT((*e.titik)[1].x, 30.0 - 1e-9);
    }
    EXPECT_EQ(g.acak.n, 8);
    EXPECT_TRUE(g.cari(0).empty());
}
