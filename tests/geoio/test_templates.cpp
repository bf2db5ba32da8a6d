/*
 * Builds the slope and water templates and compares what they return with fixed coordinates, bit
 * for bit. A case starts from a template's default parameters, replaces some of them and calls its
 * builder. Water builders also take the geometry that a slope builder returned, so a water case
 * runs both in turn. Point lists pass through a helper that insists on floating-point coordinates
 * before they are compared. Other tests pin the order of the tables, the exception type for bad
 * input and the ground elevation between and beyond the points.
 */
#include "geoio/templates.hpp"

#include "bits.hpp"
#include "dasar/errors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kavreno;
using namespace kavreno::app;
using kavreno::test::D;

namespace {

using Titik = std::pair<double, double>;
using Garis = std::vector<Titik>;

// Linear search by id. An unknown id throws, so a mistyped one ends the test instead of testing
// another template.
const TemplatGeometri& geo_tpl(std::string_view id) {
    for (const auto& t : GEOMETRI())
        if (t.id == id) return t;
    throw std::out_of_range("no template");
}
const TemplatAir& air_tpl(std::string_view id) {
    for (const auto& t : AIR())
        if (t.id == id) return t;
    throw std::out_of_range("no template");
}

// Starts from the template's defaults and overwrites the given keys, so a case names only what
// differs. A key the defaults lack is added, not refused.
Json bangun(std::string_view id, std::initializer_list<std::pair<const char*, Json>> ubah = {}) {
    const auto& t = geo_tpl(id);
    Json v = nilai_awal(t.parameter);
    for (const auto& [k, x] : ubah) v[k] = x;
    return t.bangun(v);
}

// The points of a list, checking that every coordinate is a floating-point number.
Garis titik(const Json& pts) {
    Garis g;
    for (const auto& p : pts) {
        // EXPECT, not ASSERT: GoogleTest's fatal assertions return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(p.size(), 2u);
        EXPECT_TRUE(p[0].is_number_float() && p[1].is_number_float()) << p.dump();
        g.emplace_back(p[0].get<double>(), p[1].get<double>());
    }
    return g;
}

void sama(const Garis& a, const Garis& b) {
    // Stops before the loop when the lengths differ, so b[i] stays in range. It leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_BITS_EQ(a[i].first, b[i].first) << "point " << i;
        EXPECT_BITS_EQ(a[i].second, b[i].second) << "point " << i;
    }
}

Garis tanah(const Json& g) { return titik(g["interfaces"][0]["points"]); }

}  // namespace

TEST(Templates, TablesInGalleryOrder) {
    std::vector<std::string> ids, air;
    for (const auto& t : GEOMETRI()) ids.emplace_back(t.id);
    for (const auto& t : AIR()) air.emplace_back(t.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"tunggal", "teras", "timbunan", "galian", "berlapis"}));
    EXPECT_EQ(air, (std::vector<std::string>{"tanpa", "horizontal", "ikut", "luar"}));
    EXPECT_EQ(geo_tpl("galian").judul, "Cut");
    EXPECT_EQ(air_tpl("luar").judul, "Water in front of the slope");

    const auto& q = KEMIRINGAN_CEPAT();
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[4].first, "30°");
    // The number is the horizontal run per unit of height: 1 / tan 30° = 1.732...
    EXPECT_BITS_EQ(q[4].second, D("1.7320508075688774"));
    EXPECT_BITS_EQ(q[5].second, 1.0);
}

TEST(Templates, InitialValuesKeepTheirType) {
    const Json v = nilai_awal(geo_tpl("teras").parameter);
    // The text pins the key order as well as the types: teras prints as 3, not 3.0.
    EXPECT_EQ(v.dump(), R"({"H":12.0,"n":1.5,"teras":3,"berm":2.0,"kaki":10.0,"puncak":12.0,"dasar":10.0})");
    EXPECT_TRUE(v["teras"].is_number_integer());
}

TEST(Templates, GeometryBuilders) {
    struct Kasus {
        const char* id;
        std::vector<std::pair<const char*, Json>> ubah;
        double x_max, bottom;
        Garis ground;
    };
    // Benched slope by default: H 12 over 3 lifts gives 4 high and 4 × 1.5 = 6 long, so x runs 10,
    // 16, then 18 after the 2.0 berm, and the crest adds 12 to reach 44. A count of 2.7 is cut to
    // 2, giving lifts of 6 and runs of 9. With kaki and puncak zero the end points coincide and
    // both are kept.
    const std::vector<Kasus> kasus{
        {"tunggal", {}, 34.0, -10.0, {{0, 0}, {10, 0}, {22, 8}, {34, 8}}},
        {"teras", {}, 44.0, -10.0, {{0, 0}, {10, 0}, {16, 4}, {18, 4}, {24, 8}, {26, 8}, {32, 12}, {44, 12}}},
        {"teras",
         {{"H", 10}},
         41.0,
         -10.0,
         {{0, 0}, {10, 0}, {15, D("3.3333333333333335")}, {17, D("3.3333333333333335")},
          {22, D("6.666666666666667")}, {24, D("6.666666666666667")}, {29, 10}, {41, 10}}},
        {"teras", {{"teras", 2.7}}, 42.0, -10.0, {{0, 0}, {10, 0}, {19, 6}, {21, 6}, {30, 12}, {42, 12}}},
        {"timbunan", {}, 50.0, -8.0, {{0, 0}, {8, 0}, {20, 6}, {30, 6}, {42, 0}, {50, 0}}},
        {"galian", {}, 46.0, -14.0, {{0, 0}, {10, 0}, {19, -6}, {27, -6}, {36, 0}, {46, 0}}},
        {"tunggal", {{"kaki", 0}, {"puncak", 0}}, 12.0, -10.0, {{0, 0}, {0, 0}, {12, 8}, {12, 8}}},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.id);
        const auto& t = geo_tpl(k.id);
        Json v = nilai_awal(t.parameter);
        for (const auto& [key, x] : k.ubah) v[key] = x;
        const Json g = t.bangun(v);
        // Compared as a list, so the keys must also come in this order.
        std::vector<std::string> kunci;
        for (const auto& [key, _] : g.items()) kunci.push_back(key);
        EXPECT_EQ(kunci, (std::vector<std::string>{"x_min", "x_max", "bottom", "interfaces"}));
        EXPECT_BITS_EQ(g["x_min"].get<double>(), 0.0);
        EXPECT_BITS_EQ(g["x_max"].get<double>(), k.x_max);
        EXPECT_BITS_EQ(g["bottom"].get<double>(), k.bottom);
        ASSERT_EQ(g["interfaces"].size(), 1u);
        EXPECT_EQ(g["interfaces"][0].size(), 1u);  // the key points only
        sama(tanah(g), k.ground);
    }
}

TEST(Templates, LayeredSlope) {
    const Json g = bangun("berlapis");
    // The interfaces run from the ground downwards; the lower two are level lines across the full
    // width.
    ASSERT_EQ(g["interfaces"].size(), 3u);
    sama(tanah(g), {{0, 0}, {10, 0}, {22, 8}, {34, 8}});
    sama(titik(g["interfaces"][1]["points"]), {{0, -2}, {34, -2}});
    sama(titik(g["interfaces"][2]["points"]), {{0, -6}, {34, -6}});
    EXPECT_BITS_EQ(g["bottom"].get<double>(), -12.0);
    // A shallow base lies 2.0 below the top of layer 3.
    EXPECT_BITS_EQ(bangun("berlapis", {{"dasar", 4}})["bottom"].get<double>(), -8.0);
}

TEST(Templates, BuilderErrors) {
    Json v = nilai_awal(geo_tpl("teras").parameter);
    v["teras"] = 0.5;  // truncates to zero benches
    EXPECT_THROW(lereng_berteras(v), ZeroDivisionError);
    // The bench count is still 0.5 here, so this also requires the missing H to be noticed before
    // the division by zero.
    v.erase("H");
    EXPECT_THROW(lereng_berteras(v), KeyError);
    const Json geo = bangun("tunggal");
    Json tanpa = geo;
    tanpa["interfaces"] = Json::array();
    // The elevation is given, so the key that is missing is one of the empty geometry.
    EXPECT_THROW(air_horizontal(Json{{"elevasi", 1.0}}, Json::object()), KeyError);
    EXPECT_THROW(air_ikut_lereng(nilai_awal(air_tpl("ikut").parameter), tanpa), IndexError);
    Json kosong = geo;
    kosong["interfaces"][0]["points"] = Json::array();
    EXPECT_THROW(air_ikut_lereng(nilai_awal(air_tpl("ikut").parameter), kosong), UserError);
    EXPECT_THROW(air_luar(nilai_awal(air_tpl("luar").parameter), kosong), IndexError);
}

TEST(Templates, WaterBuilders) {
    struct Kasus {
        const char* geo;
        const char* air;
        std::vector<std::pair<const char*, Json>> ubah;
        Garis titik;
    };
    // In front of the single slope, level 1 meets the ground at 10 + 1.5 = 11.5, but 11.56 is
    // expected, so an exact intersection would fail here. Level -1 lies under all the ground and
    // repeats the first point. Level 10 tops the crest at 8, so the line runs to the right edge
    // and drops there to 4.
    const std::vector<Kasus> kasus{
        {"tunggal", "horizontal", {}, {{0, -1}, {34, -1}}},
        {"tunggal", "ikut", {}, {{0, -1}, {10, -1}, {22, 6}, {34, 6}}},
        {"tunggal", "luar", {}, {{0, 1}, {D("11.56"), 1}, {34, 4}}},
        {"tunggal", "luar", {{"luar", -1.0}}, {{0, -1}, {0, -1}, {34, 4}}},
        {"tunggal", "luar", {{"luar", 10.0}}, {{0, 10}, {34, 10}, {34, 4}}},
        {"timbunan", "luar", {}, {{0, 1}, {10, 1}, {50, 4}}},
        {"galian", "ikut", {}, {{0, -2}, {10, -2}, {19, -1}, {27, -1}, {36, -2}, {46, -2}}},
        {"timbunan", "ikut", {}, {{0, -1}, {8, -1}, {20, 4}, {30, 4}, {42, -1}, {50, -1}}},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(std::string(k.geo) + " " + k.air);
        const Json geo = bangun(k.geo);
        const Json salinan = geo;
        const auto& t = air_tpl(k.air);
        Json v = nilai_awal(t.parameter);
        for (const auto& [key, x] : k.ubah) v[key] = x;
        const Json w = t.bangun(v, geo);
        EXPECT_EQ(w.size(), 2u);
        EXPECT_EQ(w["type"], "gwt");
        sama(titik(w["points"]), k.titik);
        EXPECT_EQ(geo, salinan);
        // The model edges in either order: a swapped pair is the same model and its water.
        Json tukar = geo;
        std::swap(tukar["x_min"], tukar["x_max"]);
        sama(titik(t.bangun(v, tukar)["points"]), k.titik);
    }
}

TEST(Templates, NoWaterIsANewRecordEachTime) {
    const auto& t = air_tpl("tanpa");
    Json a = t.bangun(Json::object(), Json::object());
    // Unlike the two-key records of the other water builders, this one also carries ru.
    EXPECT_EQ(a.dump(), R"({"type":"none","points":[],"ru":0.0})");
    a["points"].push_back(1);
    EXPECT_EQ(t.bangun(Json::object(), Json::object())["points"].size(), 0u);
}

TEST(Templates, GroundElevationFollowsTheSlopeModel) {
    const Json perm = bangun("tunggal")["interfaces"][0]["points"];
    EXPECT_BITS_EQ(_y(perm, -5.0), 0.0);
    // Linear between points: 16 is halfway from (10, 0) to (22, 8), giving 4. Left and right of
    // the line the end elevation is held.
    EXPECT_BITS_EQ(_y(perm, 16.0), 4.0);
    EXPECT_BITS_EQ(_y(perm, 40.0), 8.0);
    EXPECT_THROW(_y(Json::array(), 1.0), IndexError);
}
