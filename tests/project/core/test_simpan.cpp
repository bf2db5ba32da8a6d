#include "project/core/simpan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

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

// A kept input is found by another exactly where the two match to the bit: every pairing of
// a pool of values that differ in kind, bits, length, key or text at every depth.
TEST(Simpanan, FindsAnInputExactlyWhereItMatches) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Json biner = Json::binary({1, 2, 3});
    Json biner_jenis = Json::binary({1, 2, 3}, 7);
    const std::vector<Json> kumpulan = {
        Json(nullptr), Json(Json::value_t::discarded), Json(false), Json(true), Json(0), Json(std::uint64_t{0}),
        Json(0.0), Json(-0.0), Json(nan), Json(-nan), Json(1.0), Json(std::nextafter(1.0, 2.0)), Json(-1),
        Json(""), Json(std::string("a\0b", 3)), Json("ab"), Json::array(), Json::object(),
        Json::array({1.0, 2.0}), Json::array({1.0, 2}), Json::array({Json::array({1.0, 2.0})}),
        Json::array({Json::array({1.0, 2.0}), Json::array({3.0, 4.0})}),
        Json::array({Json::array({1.0, 2.0}), Json::array({3.0, -4.0})}),
        Json::array({Json::array({1.0, 2.0}), Json::array({3.0, 4.0, 5.0})}),
        Json::array({Json::array({1.0, 2.0}), Json::array({3.0})}),
        Json::array({Json::array({1.0, 2.0}), 3.0, 4.0}),
        Json::array({Json::array({Json::array({1.0, 2.0})})}),
        Json{{"ab", "c"}}, Json{{"a", "bc"}}, Json{{"a", 1.0}, {"b", 2.0}}, Json{{"b", 2.0}, {"a", 1.0}},
        Json{{"a", Json::array({Json::array({1.0, 2.0})})}}, Json{{"a", Json::array({Json::array({1.0, nan})})}},
        biner, biner_jenis, Json::binary({1, 2}),
    };
    for (const Json& a : kumpulan)
        for (const Json& b : kumpulan) {
            const bool harap = sama_persis(a, b);
            Simpanan<int> s(2);
            s.simpan({&a}, std::make_shared<const int>(1));
            EXPECT_EQ(s.cari({&b}) != nullptr, harap) << a.dump() << " / " << b.dump();
            // Among other inputs and an absent one, in either place.
            Simpanan<int> t(2);
            t.simpan({&a, nullptr, &kumpulan[20]}, std::make_shared<const int>(1));
            EXPECT_EQ(t.cari({&b, nullptr, &kumpulan[20]}) != nullptr, harap) << a.dump() << " / " << b.dump();
            EXPECT_FALSE(t.cari({nullptr, &b, &kumpulan[20]})) << a.dump() << " / " << b.dump();
            EXPECT_FALSE(t.cari({&b, nullptr})) << a.dump() << " / " << b.dump();
        }
}
