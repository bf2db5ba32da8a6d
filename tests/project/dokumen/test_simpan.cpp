#include "project/dokumen/simpan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace kavreno::project;

// Values a kept result may be found by only when a fresh computation could not tell them
// apart: every difference that reading them as numbers, texts or keys could show.
TEST(SamaPersis, TellsApartWhatAComputationCouldTellApart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Kasus {
        const char* nama;
        Dok a, b;
        bool sama;
    };
    const Kasus kasus[] = {
        {"equal points", Dok::array({Dok::array({0.5, 1.0}), Dok::array({2.0, 3.0})}),
         Dok::array({Dok::array({0.5, 1.0}), Dok::array({2.0, 3.0})}), true},
        {"one ulp apart", Dok::array({Dok::array({0.5, 1.0})}),
         Dok::array({Dok::array({0.5, std::nextafter(1.0, 2.0)})}), false},
        {"zero and negative zero", Dok::array({Dok::array({0.0, 1.0})}), Dok::array({Dok::array({-0.0, 1.0})}), false},
        {"integer and real of one value", Dok::array({Dok::array({18, 1.0})}), Dok::array({Dok::array({18.0, 1.0})}),
         false},
        {"NaN and the same NaN", Dok(nan), Dok(nan), true},
        {"NaN and its negative", Dok(nan), Dok(-nan), false},
        {"signed and unsigned", Dok(std::int64_t{3}), Dok(std::uint64_t{3}), false},
        {"a point of three numbers", Dok::array({Dok::array({1.0, 2.0, 3.0})}), Dok::array({Dok::array({1.0, 2.0})}),
         false},
        {"a shorter list", Dok::array({1.0, 2.0}), Dok::array({1.0}), false},
        {"keys in another order", Dok{{"a", 1}, {"b", 2}}, Dok{{"b", 2}, {"a", 1}}, false},
        {"equal records", Dok{{"a", Dok::array({"x", true, nullptr})}}, Dok{{"a", Dok::array({"x", true, nullptr})}},
         true},
        {"text and number", Dok("1"), Dok(1), false},
        {"texts", Dok("Interface 1"), Dok("Interface 2"), false},
        {"null and false", Dok(nullptr), Dok(false), false},
    };
    for (const Kasus& k : kasus) {
        EXPECT_EQ(sama_persis(k.a, k.b), k.sama) << k.nama;
        EXPECT_EQ(sama_persis(k.b, k.a), k.sama) << k.nama;
    }
}

TEST(Simpanan, FindsOnlyTheSameInputAndForgetsTheOldest) {
    Simpanan<int> s(2);
    const Dok a = Dok::array({1.0, 2.0});
    const Dok b = Dok::array({1.0, 2.5});
    const Dok c = Dok::array({0.0});
    s.simpan({&a, nullptr}, std::make_shared<const int>(1));
    s.simpan({&b, nullptr}, std::make_shared<const int>(2));
    ASSERT_TRUE(s.cari({&a, nullptr}));
    EXPECT_EQ(*s.cari({&a, nullptr}), 1);
    // A value missing in one input and present in the other, or one more value: no match.
    EXPECT_FALSE(s.cari({&a, &c}));
    EXPECT_FALSE(s.cari({&a}));
    const Dok a_salin = a;  // another document holding the same values
    EXPECT_EQ(*s.cari({&a_salin, nullptr}), 1);
    // a was used last, so b goes when a third input comes.
    s.simpan({&c, nullptr}, std::make_shared<const int>(3));
    EXPECT_FALSE(s.cari({&b, nullptr}));
    EXPECT_EQ(*s.cari({&a, nullptr}), 1);
    EXPECT_EQ(*s.cari({&c, nullptr}), 3);
    kosongkan_simpanan();
    EXPECT_FALSE(s.cari({&a, nullptr}));
}
