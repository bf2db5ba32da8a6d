#include "bits.hpp"
#include "project/core/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace kavreno::project;
using kavreno::test::D;

namespace {

std::string ulang(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// n ones joined by "+".
std::string jumlah_satu(int n) {
    std::string s = "1";
    for (int i = 1; i < n; ++i) s += "+1";
    return s;
}

}  // namespace

TEST(ToFloat, ReadValues) {
    struct Kasus {
        std::string teks;
        const char* nilai;
    };
    const Kasus kasus[] = {
        {"12,5", "12.5"},
        {"1,000", "1.0"},
        {"  7 ", "7"},
        {"+.5", "0.5"},
        {"12.", "12"},
        {"-1e-3", "-0.001"},
        {"1 + 2", "3"},
        {"7/2", "3.5"},
        {"2^3", "8"},
        {"2**3", "8"},
        {"2^3^2", "512"},
        {"-2^2", "-4"},
        {"2^-1", "0.5"},
        {"--3", "3"},
        {"2*-3", "-6"},
        {"8-3-2", "3"},
        {"8/4/2", "1"},
        {"2.5*1,2", "3"},
        {"PI", "3.141592653589793"},
        {"e", "2.718281828459045"},
        {"-pi", "-3.141592653589793"},
        {"Sqrt(16)", "4"},
        {"sqrt(2)/2", "0.7071067811865476"},
        {"log(8,2)", "2.1041341542702074"},  // the comma is a decimal point: log(8.2)
        {"LOG10(1000)", "3"},
        {"abs(-2.5)", "2.5"},
        {"exp(0)", "1"},
        {"cos(0)", "1"},
        {"(1+2)*3", "9"},
        {"(-8)^(1/3)", ""},
        {"1^10000", "1"},
        {"(-1)^10000", "1"},
        {"1/1e999", "0"},
        {"exp(-1e999)", "0"},
        {"1e999^-1", "0"},
        {"(1+\n2)", "3"},
        {"-0", "-0.0"},
        {"0*-1", "-0.0"},
        {jumlah_satu(21), "21"},
        {ulang("(", 127) + "1" + ulang(")", 127), "1"},  // 255 characters, nesting 127 deep
        {"1" + std::string(255, '0'), "1e255"},             // a plain number of 256 characters
    };
    for (const Kasus& k : kasus) {
        std::optional<double> v = to_float(k.teks);
        if (*k.nilai == '\0') {
            EXPECT_FALSE(v.has_value()) << k.teks;
            continue;
        }
        ASSERT_TRUE(v.has_value()) << k.teks;
        EXPECT_BITS_EQ(*v, D(k.nilai)) << k.teks;
    }
}

TEST(ToFloat, EverythingElseGivesTheDefault) {
    const std::vector<std::string> tolak = {
        "", "   ", "1,000,000", "1 000", "1/0", "0^-1", "(-8)^(1/3)", "10^400", "1e308*10", "sqrt(-1)", "log(0)",
        "log10(-1)", "sin(1e999)", "tan(-1e999)", "exp(1000)", "1^10001", "2^-10001", "1e999", "-1e999",
        "abs(-1e999)", "sqrt(1e999)", "1e999-1e999", "3 % 2", "7//2", "x", "pi(2)", "sqrt", "sqrt()", "max(1)",
        "2pi", "2(3)", "(2)(3)", "1<2", "2e", "1.2.3", "1..2", "(1", "1)", "()", "+", "2*", "**2", "2^^3", "1_000",
        "1+2 #", "1\n+2", "0x10", "inf", "nan", "e(1)", "sqrt(1)(2)", "\xc2\xb2", jumlah_satu(22),
        std::string(257, '1'), "2^" + std::string(254, '1'),  // 256 typed, 257 once "^" is "**"
        ulang("-", 255) + "1",                                  // 256 characters, 511 nodes
        ulang("(", 128) + "1" + ulang(")", 128),                 // 257 characters
        ulang("sqrt(", 30) + "1" + ulang(")", 30),               // 92 nodes
        std::string(100000, '('),
    };
    for (const std::string& t : tolak) {
        EXPECT_FALSE(to_float(t).has_value()) << t;
        EXPECT_BITS_EQ(*to_float(t, -7.25), -7.25) << t;
    }
    // Node counting: a sum of n numbers has size 3n - 1; 21 terms (62) pass, 22 (65) not.
    EXPECT_TRUE(to_float(ulang("sqrt(", 15) + "1" + ulang(")", 15)).has_value());   // 1 + 15*3 + 1 = 47
    EXPECT_FALSE(to_float(ulang("sqrt(", 21) + "1" + ulang(")", 21)).has_value());  // 65
}

TEST(ToFloat, DocumentValuesAreReadInTheirTextForm) {
    EXPECT_BITS_EQ(*to_float_nilai(Json(2.5)), 2.5);
    EXPECT_BITS_EQ(*to_float_nilai(Json(3)), 3.0);
    EXPECT_BITS_EQ(*to_float_nilai(Json("2^3")), 8.0);
    EXPECT_FALSE(to_float_nilai(Json(true)).has_value());  // "True" is no number
    EXPECT_BITS_EQ(*to_float_nilai(Json(nullptr), 1.5), 1.5);
}

TEST(ToFloat, HostileTextsNeverThrowNorGiveNonFiniteValues) {
    // A fixed-seed stream of texts over the language's alphabet and a few strangers:
    // each read either gives a finite value or the default.
    const std::string alfabet = "0123456789.,+-*/^()eEpisqrtlogxbanc \t\n%<_\xc3\xa9";
    std::mt19937 gen(20240611u);
    std::uniform_int_distribution<std::size_t> huruf(0, alfabet.size() - 1);
    std::uniform_int_distribution<int> panjang(0, 300);
    int dibaca = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string s;
        int len = panjang(gen);
        for (int i = 0; i < len; ++i) s.push_back(alfabet[huruf(gen)]);
        std::optional<double> v;
        ASSERT_NO_THROW(v = to_float(s)) << s;
        if (v) {
            EXPECT_TRUE(std::isfinite(*v)) << s;
            ++dibaca;
        }
    }
    EXPECT_GT(dibaca, 0);
    // Long chains of signs and powers are refused by their size, not evaluated.
    EXPECT_FALSE(to_float(ulang("9^", 60) + "9").has_value());
    EXPECT_FALSE(to_float(ulang("-", 100000) + "1").has_value());
}

TEST(ExpressionAmbiguous, TokensInOrder) {
    struct Kasus {
        const char* teks;
        std::vector<std::string> token;
    };
    const Kasus kasus[] = {
        {"-1,000", {"1,000"}},
        {"2*1,500+3", {"2", "1,500", "3"}},
        {"1.2.3", {"1.2.3"}},
        {"1,000e3", {"1,000e3"}},
        {"2e", {"2"}},
        {"2e+5x", {"2e+5"}},
        {"1,,2", {"1", "2"}},
        {"sqrt(4)", {"4"}},
        {"abc", {}},
        {"", {}},
    };
    for (const Kasus& k : kasus) {
        std::vector<std::string> dilihat;
        bool r = expression_ambiguous(k.teks, [&](const std::string& t) {
            dilihat.push_back(t);
            return false;
        });
        EXPECT_FALSE(r) << k.teks;
        EXPECT_EQ(dilihat, k.token) << k.teks;
    }
    // The scan stops at the first true answer.
    std::vector<std::string> dilihat;
    EXPECT_TRUE(expression_ambiguous("2*1,500+3", [&](const std::string& t) {
        dilihat.push_back(t);
        return t == "1,500";
    }));
    EXPECT_EQ(dilihat, (std::vector<std::string>{"2", "1,500"}));
    EXPECT_TRUE(expression_ambiguous_nilai(Json(1000), [](const std::string& t) { return t == "1000"; }));
}
