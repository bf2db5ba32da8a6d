/*
 * Checks the conversion between numbers and text in both directions. teks_angka writes a double in
 * the shortest digits that read back to the same value, tulis_angka puts the same text into the
 * caller's array, and baca_angka and baca_int read strictly and return an empty optional for text
 * they refuse. Fixed decimals, the general form and the removal of the minus from a written zero
 * have tables of their own. The layout is also compared with a second, plainer implementation over
 * some sixty thousand doubles.
 */
#include "bits.hpp"
#include "project/core/teks_angka.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>
#include <limits>
#include <string>

using namespace kavreno::project;
using kavreno::test::D;

TEST(Angka, ShortestRoundTripLayout) {
    struct Kasus {
        double v;
        const char* teks;
    };
    // The fixed form covers decimal exponents -4 to 15: 0.0001 stays fixed while 1e-5 becomes
    // 1e-05, and 1e15 is written out while 1e16 becomes 1e+16. A whole value in fixed form ends in
    // ".0", and an exponent has at least two digits.
    const Kasus kasus[] = {
        {10.0, "10.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {1e-5, "1e-05"},
        {2.5e-7, "2.5e-07"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {-12.5, "-12.5"},
        {15.899999999999999, "15.899999999999999"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& k : kasus) {
        EXPECT_EQ(teks_angka(k.v), k.teks);
        auto balik = baca_angka(teks_angka(k.v));
        ASSERT_TRUE(balik.has_value()) << k.teks;
        // Compared by bits because == takes 0.0 and -0.0 as equal and would let a lost sign pass.
        EXPECT_BITS_EQ(*balik, k.v);
    }
    EXPECT_EQ(teks_angka(std::nan("")), "nan");
    EXPECT_EQ(teks_angka(-HUGE_VAL), "-inf");
}

// The layout written out plainly from the shortest scientific digits, against every kind of
// double: random bit patterns, the edges of the fixed form (1e-4 and 1e16) and their
// neighbours, integral values, subnormals and the largest values.
TEST(Angka, LayoutEqualsThePlainRuleForAnyDouble) {
    // For 0.00012 to_chars gives 1.2e-04, so dg is "12", e is -4, and the text is "0." with three
    // zeros and "12". The argument must be finite, since the words inf and nan have no 'e' to
    // split at.
    auto rujukan = [](double v) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
        const std::string s(buf, r.ptr);
        const std::size_t pe = s.find('e');
        std::string dg = s.substr(0, pe);
        dg.erase(std::remove(dg.begin(), dg.end(), '.'), dg.end());
        int e = 0;
        // from_chars accepts a leading minus but no plus, so the plus is skipped and the minus
        // kept.
        const std::string es = s.substr(pe + (s[pe + 1] == '+' ? 2 : 1));
        std::from_chars(es.data(), es.data() + es.size(), e);
        const std::string tanda = std::signbit(v) ? "-" : "";
        if (e >= -4 && e < 16) {
            // For e below -1 this wraps to a huge unsigned number, so the branch for negative e
            // has to return before n_int is used.
            const std::size_t n_int = static_cast<std::size_t>(e) + 1;
            if (e < 0) return tanda + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + dg;
            if (dg.size() <= n_int) return tanda + dg + std::string(n_int - dg.size(), '0') + ".0";
            return tanda + dg.substr(0, n_int) + "." + dg.substr(n_int);
        }
        std::string ex = std::to_string(std::abs(e));
        if (ex.size() < 2) ex = "0" + ex;
        return tanda + dg.substr(0, 1) + (dg.size() > 1 ? "." + dg.substr(1) : "") + (e < 0 ? "e-" : "e+") + ex;
    };
    std::vector<double> nilai;
    std::mt19937_64 acak(4711);
    for (int k = 0; k < 60000; ++k) {
        const double v = std::bit_cast<double>(acak());
        // Patterns with all exponent bits set are infinities or NaN, about one in 2048, so some 30
        // of the 60,000 drop out here.
        if (std::isfinite(v) && v != 0.0) nilai.push_back(v);
    }
    for (double tepi : {1e-4, 1e16, 1e15, 1.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 123456.0,
                        9007199254740993.0, 0.1, 1e-5, 1e22}) {
        double v = tepi, w = tepi;
        // v climbs and w moves toward zero, one neighbouring double at a time. From the largest
        // double v soon becomes infinite, and from 5e-324 w becomes zero; the filter in the loop
        // below skips both.
        for (int j = 0; j < 20; ++j, v = std::nextafter(v, HUGE_VAL), w = std::nextafter(w, 0.0)) {
            nilai.push_back(v);
            nilai.push_back(-w);
        }
    }
    // The remainder keeps the sign of k, so the multiplier is 1, 2 or 3 for k from 0 up and 1, 0
    // or -1 below it. Zeros and powers beyond the range of a double are filtered out later.
    for (int k = -330; k <= 310; ++k) nilai.push_back(std::pow(10.0, k) * (k % 3 + 1));
    int diuji = 0;
    for (double v : nilai) {
        if (!std::isfinite(v) || v == 0.0) continue;
        ASSERT_EQ(teks_angka(v), rujukan(v)) << std::bit_cast<std::uint64_t>(v);
        ++diuji;
    }
    // Guards against a filter that silently drops the cases: the edges and powers more than make
    // up for the random patterns left out.
    EXPECT_GT(diuji, 60000);
}

TEST(Angka, FixedAndGeneralForms) {
    struct Kasus {
        double v;
        int n;
        const char* teks;
    };
    // Exact binary ties go to the even digit; everything else to the nearest decimal
    // of the exact value, as the C library's printf does.
    const Kasus tetap[] = {
        {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {2.5, 0, "2"},       {3.5, 0, "4"},
        {1.5, 2, "1.50"},   {0.25, 1, "0.2"},   {1.005, 2, "1.00"},  {-0.04, 1, "-0.0"},
        {128.2051282051282, 1, "128.2"},        {1e20, 1, "100000000000000000000.0"},
    };
    for (const auto& k : tetap) EXPECT_EQ(teks_tetap(k.v, k.n), k.teks) << k.v;
    EXPECT_EQ(teks_tetap(-std::nan(""), 1), "nan");
    // The general form keeps six significant digits without trailing zeros, so 123456789 is
    // rounded to 1.23457e+08 while 100000, with exponent 5, is still written out.
    EXPECT_EQ(teks_g(1e-5), "1e-05");
    EXPECT_EQ(teks_g(123456789.0), "1.23457e+08");
    EXPECT_EQ(teks_g(0.5), "0.5");
    EXPECT_EQ(teks_g(100000.0), "100000");
    EXPECT_EQ(teks_int(-42), "-42");
}

// A number in a sentence is written with its fixed decimals at every magnitude, correctly
// rounded, as "two decimals" says: 1e16 is 10000000000000000.00, not 1e+16.
TEST(Angka, NumbersInSentences) {
    struct Kasus {
        double v;
        int n;
        const char* teks;
    };
    // -2.125 is an exact tie and goes to the even digit. The text of 1e308 has 309 digits before
    // the point, so the result cannot be held to a short fixed length.
    const Kasus kasus[] = {
        {0.0, 2, "0.00"},
        {1.5, 2, "1.50"},
        {-2.125, 2, "-2.12"},
        {1e-300, 2, "0.00"},
        {9999999999999998.0, 2, "9999999999999998.00"},
        {1e16, 2, "10000000000000000.00"},
        {-3.5e20, 1, "-350000000000000000000.0"},
        {1e308, 2, "100000000000000001097906362944045541740492309677311846336810682903157585404911491537163328978494688899061249669721172515611590283743140088328307009198146046031271664502933027185697489699588559043338384466165001178426897626212945177628091195786707458122783970171784415105291802893207873272974885715430223118336.00"},
        {HUGE_VAL, 2, "inf"},
        {-HUGE_VAL, 2, "-inf"},
    };
    for (const auto& k : kasus) EXPECT_EQ(teks_tetap(k.v, k.n), k.teks) << k.v;
}

TEST(Angka, ReadingNumbers) {
    struct Kasus {
        const char* teks;
        double v;
    };
    // Too large a number reads as infinity and too small a one as a zero that keeps its sign;
    // neither is refused. Digits and exponent count together: 0.001e-320 is 1e-323, still a
    // subnormal, while 0.001e-330 becomes 0.
    const Kasus baik[] = {
        {"12", 12.0},       {"-0.5", -0.5},     {"1e-05", 1e-5},         {"1.5E+16", 1.5e16},
        {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL}, {"1e-400", 0.0},     {"-1e-400", -0.0},
        {"0.001e-330", 0.0}, {"0.001e-320", 1e-323}, {"0.1", D("0.1")},
    };
    for (const auto& k : baik) {
        auto v = baca_angka(k.teks);
        ASSERT_TRUE(v.has_value()) << k.teks;
        EXPECT_BITS_EQ(*v, k.v);
    }
    for (const char* t : {"", "-", "+1", " 1", "1 ", "1.", ".5", "1e", "inf", "nan", "0x10", "1,5"})
        EXPECT_FALSE(baca_angka(t).has_value()) << t;
    // The least int64 has a magnitude one above the greatest, so it cannot be read as a positive
    // number and then negated.
    EXPECT_EQ(baca_int("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(baca_int("9223372036854775808").has_value());
    EXPECT_FALSE(baca_int("1.0").has_value());
}

TEST(Angka, ZeroShownWithoutSignInReadableText) {
    const struct {
        const char* in;
        const char* out;
    } kasus[] = {
        {"12.34 kN/m at -0.00\u00b0", "12.34 kN/m at 0.00\u00b0"},
        {"-0", "0"},
        {"(-0.000, -1.500)", "(0.000, -1.500)"},
        {"-0.001 and -10.00", "-0.001 and -10.00"},
        {"x = -0.00, y = -0.0", "x = 0.00, y = 0.0"},
        {"1e-00", "1e-00"},
        {"-0.0e+00", "-0.0e+00"},
        {"Soil-0", "Soil-0"},
        {"a_-0", "a_-0"},
        {"-", "-"},
        {"- 0", "- 0"},
        {"--0.0", "-0.0"},
        {"", ""},
    };
    // The minus goes only when it stands as a sign before a number whose digits are all zero.
    // After a letter or underscore it belongs to a name or an exponent, and "--0.0" loses just one
    // of its two.
    for (const auto& k : kasus) EXPECT_EQ(tanpa_nol_negatif(k.in), k.out) << k.in;
}

// The text written into a caller's room is teks_angka's, ends where the returned pointer
// says and touches nothing after it, for the longest forms as well.
TEST(Angka, WrittenInPlaceLikeTheReturnedText) {
    const double kasus[] = {0.0,
                            -0.0,
                            -1.0 / 3.0,
                            -0.00012345678901234567,
                            -9999999999999998.0,
                            -1.2345678901234567e-300,
                            -std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::max(),
                            std::nan(""),
                            HUGE_VAL,
                            -HUGE_VAL};
    for (const double v : kasus) {
        // The eight extra characters are a guard zone; '#' occurs in no number text, so an
        // overrun, even by a terminating null, shows up.
        char ruang[TEKS_ANGKA_MAKS + 8];
        std::fill(std::begin(ruang), std::end(ruang), '#');
        char* akhir = tulis_angka(v, ruang);
        const std::string t = teks_angka(v);
        // Stops the test before a wrong length is used to read the array; the largest double with
        // its minus takes 24 characters.
        ASSERT_LE(static_cast<std::size_t>(akhir - ruang), TEKS_ANGKA_MAKS) << t;
        EXPECT_EQ(std::string(ruang, static_cast<std::size_t>(akhir - ruang)), t);
        EXPECT_TRUE(std::all_of(akhir, std::end(ruang), [](char c) { return c == '#'; })) << t;
    }
}
