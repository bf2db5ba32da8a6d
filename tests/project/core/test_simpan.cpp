#include "project/core/simpan.hpp"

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
        Json a, b;
        bool sama;
    };
    const Kasus kasus[] = {
        {"equal points", Json::array({Json::array({0.5, 1.0}), Json::array({2.0, 3.0})}),
         Json::array({Json::array({0.5, 1.0}), Json::array({2.0, 3.0})}), true},
        {"one ulp apart", Json::array({Json::array({0.5, 1.0})}),
         Json::array({Json::array({0.5, std::nextafter(1.0, 2.0)})}), false},
        {"zero and negative zero", Json::array({Json::array({0.0, 1.0})}), Json::array({Json::array({-0.0, 1.0})}), false},
        {"integer and real of one value", Json::array({Json::array({18, 1.0})}), Json::array({Json::array({18.0, 1.0})}),
         false},
        {"NaN and the same NaN", Json(nan), Json(nan), true},
        {"NaN and its negative", Json(nan), Json(-nan), false},
        {"signed and unsigned", Json(std::int64_t{3}), Json(std::uint64_t{3}), false},
        {"a point of three numbers", Json::array({Json::array({1.0, 2.0, 3.0})}), Json::array({Json::array({1.0, 2.0})}),
         false},
        {"a shorter list", Json::array({1.0, 2.0}), Json::array({1.0}), false},
        {"keys in another order", Json{{"a", 1}, {"b", 2}}, Json{{"b", 2}, {"a", 1}}, false},
        {"equal records", Json{{"a", Json::array({"x", true, nullptr})}}, Json{{"a", Json::array({"x", true, nullptr})}},
         true},
        {"text and number", Json("1"), Json(1), false},
        {"texts", Json("Interface 1"), Json("Interface 2"), false},
        {"null and false", Json(nullptr), Json(false), false},
    };
    for (const Kasus& k : kasus) {
        EXPECT_EQ(sama_persis(k.a, k.b), k.sama) << k.nama;
        EXPECT_EQ(sama_persis(k.b, k.a), k.sama) << k.nama;
    }
}

TEST(Simpanan, FindsOnlyTheSameInputAndForgetsTheOldest) {
    Simpanan<int> s(2);
    const Json a = Json::array({1.0, 2.0});
    const Json b = Json::array({1.0, 2.5});
    const Json c = Json::array({0.0});
    s.simpan({&a, nullptr}, std::make_shared<const int>(1));
    s.simpan({&b, nullptr}, std::make_shared<const int>(2));
    ASSERT_TRUE(s.cari({&a, nullptr}));
    EXPECT_EQ(*s.cari({&a, nullptr}), 1);
    // A value missing in one input and present in the other, or one more value: no match.
    EXPECT_FALSE(s.cari({&a, &c}));
    EXPECT_FALSE(s.cari({&a}));
    const Json a_salin = a;  // another document holding the same values
    EXPECT_EQ(*s.cari({&a_salin, nullptr}), 1);
    // a was used last, so b goes when a third input comes.
    s.simpan({&c, nullptr}, std::make_shared<const int>(3));
    EXPECT_FALSE(s.cari({&b, nullptr}));
    EXPECT_EQ(*s.cari({&a, nullptr}), 1);
    EXPECT_EQ(*s.cari({&c, nullptr}), 3);
    kosongkan_simpanan();
    EXPECT_FALSE(s.cari({&a, nullptr}));
}
