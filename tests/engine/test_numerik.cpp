#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/numerik.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using namespace kavreno::engine;
using kavreno::test::D;

TEST(Numerik, CheckedDivisionAndCounts) {
    EXPECT_EQ(bagi_periksa(1.0, 4.0), 0.25);
    EXPECT_THROW(bagi_periksa(1.0, 0.0), kavreno::ZeroDivisionError);
    EXPECT_THROW(bagi_periksa(1.0, -0.0), kavreno::ZeroDivisionError);
    EXPECT_EQ(ceil_int(2.0000001), 3);
    EXPECT_EQ(ceil_int(-2.5), -2);
    EXPECT_EQ(floor_int(-2.5), -3);
    for (double v : {double(NAN), double(INFINITY), -double(INFINITY), 1e19, -1e300})
        EXPECT_THROW(ceil_int(v), kavreno::ArithmeticError) << v;
}

TEST(Numerik, HalfToEven) {
    const double masuk[] = {0.5, 1.5, 2.5, -0.5, -2.5, 2.4999999999999996};
    const double keluar[] = {0.0, 2.0, 2.0, -0.0, -2.0, 2.0};
    for (std::size_t i = 0; i < std::size(masuk); ++i) EXPECT_BITS_EQ(bulat_genap(masuk[i]), keluar[i]);
}

TEST(Numerik, NaNSafeOrder) {
    std::vector<double> v{3.0, NAN, -1.0, NAN, 2.0};
    std::sort(v.begin(), v.end(), KurangNaN{});
    EXPECT_EQ(v[0], -1.0);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(v[2], 3.0);
    EXPECT_TRUE(std::isnan(v[3]) && std::isnan(v[4]));
}

TEST(Numerik, DecimalToDoubleRoundsToNearestEven) {
    // from_chars is correctly rounded; ke_double must agree, including subnormals,
    // exact ties and overflow.
    const char* teks[] = {"0.1", "-2.675", "1e-320", "4.9406564584124654e-324", "2.4703282292062328e-324",
                          "9007199254740993", "9007199254740995", "1.7976931348623157e308", "3.141592653589793238462643383279502884197",
                          "0.23149999999999998", "123456.789e-3"};
    for (const char* t : teks) EXPECT_BITS_EQ(ke_double(eksak_desimal(t)), D(t)) << t;
    EXPECT_BITS_EQ(ke_double(eksak_desimal("2.4703282292062327e-324")), 0.0);  // below half the least subnormal
    EXPECT_TRUE(std::isinf(ke_double(eksak_desimal("1.8e308"))));
    EXPECT_THROW(eksak(NAN), kavreno::ArithmeticError);
    EXPECT_THROW(eksak_desimal("1.2.3"), kavreno::TypeError);
    EXPECT_EQ(eksak(0.5), mpq_class(1, 2));
}

TEST(Numerik, HypotIsCorrectlyRounded) {
    auto rujukan = [](double a, double b) {
        const mpq_class ea = eksak(a), eb = eksak(b);
        return sqrt_ke_double(ea * ea + eb * eb);
    };
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> ex(-1074, 1023);
    std::uniform_int_distribution<int> dekat(-60, 60);
    for (int i = 0; i < 20000; ++i) {
        double a, b;
        if (i % 2) {
            a = std::ldexp(u(gen), ex(gen));
            b = std::ldexp(u(gen), ex(gen));
        } else {  // slope-sized numbers with similar exponents
            const int e = dekat(gen) / 6;
            a = std::ldexp(u(gen), e);
            b = std::ldexp(u(gen), e + dekat(gen) / 20);
        }
        ASSERT_BITS_EQ(hypot_tepat(a, b), rujukan(a, b)) << a << " " << b;
    }
    // Near ties beside powers of two, where the gaps on the two sides differ: hypot(2^e,
    // 2^(e-26) f) lies within a hair of the tie above 2^e, hypot(2^e (1 - 2^-53),
    // sqrt(2) 2^(e-27) f) within a hair of the tie just below 2^e, on either side of it.
    for (int e : {-1000, -30, 0, 1, 30, 1000})
        for (int k = -4; k <= 4; ++k) {
            const double p = std::ldexp(1.0, e);
            const double f = 1.0 + k * 0x1p-40;
            ASSERT_BITS_EQ(hypot_tepat(p, std::ldexp(f, e - 26)), rujukan(p, std::ldexp(f, e - 26))) << e << " " << k;
            const double bawah = std::ldexp(1.0 - 0x1p-53, e);
            const double kecil = std::ldexp(1.4142135623730951 * (1.0 + k * 0x1p-50), e - 27);
            ASSERT_BITS_EQ(hypot_tepat(bawah, kecil), rujukan(bawah, kecil)) << e << " " << k;
        }
    // Within a few units of the extended format's last bit of a tie, where the extended sum
    // and root may round across it: hypot(a, b) with b^2 / (2a) just about half a unit of a
    // in the last place, stepped by quarters of 2^-64 a, for a across the binade.
    std::uniform_real_distribution<double> binade(1.0, 2.0);
    for (int e : {-400, -3, 0, 5, 400})
        for (int u = 0; u < 60; ++u) {
            const double a = std::ldexp(binade(gen), e);
            const double setengah = (std::nextafter(a, INFINITY) - a) / 2;
            for (int j = -48; j <= 48; ++j) {
                const double sisa = setengah + std::ldexp(a, -66) * j;
                const double b = std::sqrt(2 * a) * std::sqrt(sisa);
                ASSERT_BITS_EQ(hypot_tepat(a, b), rujukan(a, b)) << a << " " << b << " " << j;
            }
        }
    const double khusus[][3] = {{3, 4, 5}, {0, 0, 0}, {-0.0, 0.0, 0.0}, {5e-324, 0, 5e-324},
                                {1e308, 1e308, D("1.4142135623730951e308")}, {1.5, 0.0, 1.5}};
    for (const auto& k : khusus) EXPECT_BITS_EQ(hypot_tepat(k[0], k[1]), k[2]);
    EXPECT_TRUE(std::isinf(hypot_tepat(INFINITY, NAN)));
    EXPECT_TRUE(std::isnan(hypot_tepat(1.0, NAN)));
    EXPECT_TRUE(std::isinf(hypot_tepat(1.7e308, 1.7e308)));
}

TEST(Numerik, PowerIsTheLibraryPower) {
    const volatile double dua = 2.0;
    for (double v : {0.1, 3.7, -12.25, 1e-200}) EXPECT_BITS_EQ(pangkat(v, 2.0), std::pow(v, dua));
    EXPECT_BITS_EQ(pangkat(2.0, 0.5), std::sqrt(2.0));
}

TEST(Numerik, PairwiseSumOrder) {
    // 2^53 followed by ones: a plain running sum loses every one; the pairwise rule
    // keeps the ones that meet in its partial sums, so each result shows the order.
    auto satu_besar = [](std::size_t n) {
        std::vector<double> v(n, 1.0);
        v[0] = 0x1p53;
        return v;
    };
    struct Kasus {
        std::size_t n;
        double hasil;
    };
    const Kasus kasus[] = {
        {7, 0x1p53},          // one by one
        {8, 0x1p53 + 6},      // (2^53 + 1) ties back to 2^53, the other pairs survive
        {9, 0x1p53 + 8},      // remainder added to the combined partials: 2^53 + 7 ties to even
        {129, 0x1p53 + 120},  // split 64 + 65
        {200, 0x1p53 + 188},  // split 96 + 104
    };
    for (const auto& k : kasus) {
        const auto v = satu_besar(k.n);
        EXPECT_BITS_EQ(jumlah_berpasangan(v.data(), v.size()), k.hasil) << k.n;
    }
    const double nol_negatif[] = {-0.0};
    EXPECT_BITS_EQ(jumlah_berpasangan(nol_negatif, 1), 0.0);
    EXPECT_BITS_EQ(jumlah_berpasangan(nullptr, 0), 0.0);
}

TEST(Numerik, CompensatedSum) {
    // 1 + 1e100 + 1 - 1e100: a plain sum gives 0, the compensated one keeps the ones.
    const double v[] = {1.0, 1e100, 1.0, -1e100};
    EXPECT_EQ(jumlah_kompensasi(v, 4), 2.0);
    EXPECT_BITS_EQ(jumlah_kompensasi(nullptr, 0), 0.0);
    const double inf[] = {1.0, HUGE_VAL, 2.0};
    EXPECT_TRUE(std::isinf(jumlah_kompensasi(inf, 3)));  // the NaN correction is dropped
    JumlahNeumaier dari_nol, dari_suku(false);
    dari_nol.tambah(-0.0);
    dari_suku.tambah(-0.0);
    EXPECT_BITS_EQ(dari_nol.hasil(), 0.0);    // 0.0 + -0.0
    EXPECT_BITS_EQ(dari_suku.hasil(), -0.0);  // the first term itself
}

// The remembered sin/cos, tan and atan2 give the library's bits for every argument, also
// when arguments that share a table slot alternate, for -0.0 beside 0.0 and for arguments
// that are not finite.
TEST(Numerik, RememberedTrigIsTheLibrarysBits) {
    auto bit = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    std::mt19937_64 acak(21);
    std::uniform_real_distribution<double> sudut(-1.6, 1.6);
    std::vector<double> a{1.0, 0.0, -0.0, 1e-300, -1e-300, 0.5, std::nextafter(0.5, 1.0), 1.5707963267948966};
    for (int k = 0; k < 400; ++k) a.push_back(sudut(acak));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto periksa = [&] {
        for (int ulang = 0; ulang < 3; ++ulang)
            for (std::size_t i = 0; i < a.size(); ++i) {
                const double x = a[i], y = a[(i * 7 + 3) % a.size()];
                const SinCos sc = sincos_ingat(x);
                EXPECT_EQ(bit(sc.sin), bit(std::sin(x))) << x;
                EXPECT_EQ(bit(sc.cos), bit(std::cos(x))) << x;
                EXPECT_EQ(bit(tan_ingat(x)), bit(std::tan(x))) << x;
                EXPECT_EQ(bit(atan2_ingat(y, x)), bit(std::atan2(y, x))) << y << " " << x;
                EXPECT_EQ(bit(atan2_ingat(x, y)), bit(std::atan2(x, y))) << x << " " << y;
            }
    };
    // On a thread whose tables are still empty (every slot unused), and on this one.
    std::thread(periksa).join();
    periksa();
    EXPECT_EQ(bit(atan2_ingat(0.0, -1.0)), bit(std::atan2(0.0, -1.0)));
    EXPECT_EQ(bit(atan2_ingat(-0.0, -1.0)), bit(std::atan2(-0.0, -1.0)));
    EXPECT_EQ(bit(atan2_ingat(1.0, inf)), bit(std::atan2(1.0, inf)));
    EXPECT_TRUE(std::isnan(sincos_ingat(inf).sin) && std::isnan(sincos_ingat(nan).cos));
    EXPECT_TRUE(std::isnan(tan_ingat(-inf)) && std::isnan(atan2_ingat(nan, 1.0)));
}

// sin/cos and atan2 taken straight from the library and noted in the tables give the
// library's bits, and so does every later lookup of the noted arguments, also after an
// argument sharing a slot was noted in between, on a fresh thread and on this one.
TEST(Numerik, NotedTrigIsFoundAgainAsTheLibrarysBits) {
    auto bit = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    std::mt19937_64 acak(33);
    std::uniform_real_distribution<double> sudut(-1.6, 1.6);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> a{1.0, 0.0, -0.0, 1e-300, -1.0, 0.5, std::nextafter(0.5, 1.0), inf, -inf, nan};
    for (int k = 0; k < 3000; ++k) a.push_back(sudut(acak));
    auto periksa = [&] {
        for (std::size_t i = 0; i < a.size(); ++i) {
            const double x = a[i], y = a[(i * 7 + 3) % a.size()];
            auto sama_pustaka = [&](const SinCos& sc, double t, const char* dari) {
                EXPECT_EQ(bit(sc.sin), bit(std::sin(x))) << dari << " " << x;
                EXPECT_EQ(bit(sc.cos), bit(std::cos(x))) << dari << " " << x;
                EXPECT_EQ(bit(t), bit(std::atan2(y, x))) << dari << " " << y << " " << x;
            };
            const SinCos dicatat = sincos_catat(x);
            sama_pustaka(dicatat, atan2_catat(y, x), "noted");
            sama_pustaka(sincos_ingat(x), atan2_ingat(y, x), "found");
            (void)sincos_catat(y);
            (void)atan2_catat(x, y);
            sama_pustaka(sincos_ingat(x), atan2_ingat(y, x), "found after a neighbour");
        }
    };
    std::thread(periksa).join();
    periksa();
}
