// New reinforcement rows in display units, rows of copies, and a Pondrix shear-demand
// table taken into a pile.
#include "project/halaman/baris_perkuatan.hpp"

#include "dasar/errors.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kavreno::project;

namespace {

// Display units per SI unit: 1 m is about 3.28 ft and 1 kPa about 0.0209 ksf. The tests multiply
// by these and mostly compare with EXPECT_EQ, so the factors must agree with the tested code to
// the last bit, not just to a few decimals.
constexpr double FT = 3.280839895013123;
constexpr double KSF = 0.02088543423315013;

// Lists the keys in the order the object iterates them, so a comparison of two lists checks the
// order of the fields as well as their presence.
std::vector<std::string> kunci_dari(const Json& d) {
    std::vector<std::string> k;
    for (const auto& [a, b] : d.items()) k.push_back(a);
    return k;
}

}  // namespace

TEST(BarisBaru, SiRowsHoldTheBaseRowThenTheFurtherKeysInOrder) {
    const Json nail = baris_baru("nails", "SI");
    EXPECT_EQ(kunci_dari(nail),
              (std::vector<std::string>{"x", "y", "length", "angle", "spacing", "strength", "pullout", "direction",
                                        "pullout_mode", "bond", "diameter", "strength_mode", "bar_diameter", "fy",
                                        "head", "head_mode"}));
    EXPECT_EQ(nail["angle"].get<double>(), 15.0);
    EXPECT_EQ(nail["spacing"].get<double>(), 1.0);
    EXPECT_EQ(nail["fy"].get<double>(), 500000.0);
    EXPECT_EQ(nail["direction"], "auto");

    const Json anchor = baris_baru("anchors", "SI");
    EXPECT_EQ(kunci_dari(anchor),
              (std::vector<std::string>{"x", "y", "length", "root", "angle", "spacing", "force", "direction"}));

    const Json geo = baris_baru("geotextiles", "SI");
    // Geotextile rows have no spacing at all, in either unit system, so code that reads the field
    // must not assume that every kind of reinforcement has it.
    EXPECT_FALSE(geo.contains("spacing"));
    // The type is checked separately because Json compares 0 and 0.0 as equal; the value check
    // below would also pass for a real number.
    EXPECT_TRUE(geo["fixed"].is_number_integer());
    EXPECT_EQ(geo["fixed"], 0);
    EXPECT_EQ(geo["C"].get<double>(), 0.8);

    const Json pile = baris_baru("piles", "SI");
    EXPECT_EQ(kunci_dari(pile), (std::vector<std::string>{"x", "length", "spacing", "shear", "direction",
                                                          "distribution", "K", "y", "demand", "factor", "section",
                                                          "d", "sx", "sy"}));
    // The elevation starts as null, not 0.0, so a new pile can be told from one placed at
    // elevation zero. The US row keeps the null too, so the conversion has to pass over values
    // that are not numbers.
    EXPECT_TRUE(pile["y"].is_null());
    EXPECT_EQ(pile["demand"], Json::array());
    EXPECT_EQ(pile["distribution"], "constant");
    // Surcharges are a known table for baris_tampil below but have no new row here, so the name is
    // refused instead of giving an empty row.
    EXPECT_THROW(baris_baru("surcharges", "SI"), kavreno::KeyError);
}

// A US row scales every number by its field's quantity, not the spacing alone: a nail's
// bond of 100 kPa is no bond of 100 ksf.
TEST(BarisBaru, UsRowsConvertEveryNumberByItsQuantity) {
    const Json nail = baris_baru("nails", "US");
    EXPECT_EQ(nail["spacing"].get<double>(), FT);
    EXPECT_EQ(nail["bond"].get<double>(), 100.0 * KSF);
    EXPECT_EQ(nail["fy"].get<double>(), 500000.0 * KSF);
    EXPECT_EQ(nail["diameter"].get<double>(), 0.1 * FT);
    EXPECT_EQ(nail["bar_diameter"].get<double>(), 0.032 * FT);
    // Angles have no length or pressure in them and keep their value in US units, as do the pile's
    // K and factor and the geotextile's C further down.
    EXPECT_EQ(nail["angle"].get<double>(), 15.0);
    EXPECT_EQ(baris_baru("anchors", "US")["spacing"].get<double>(), FT);
    const Json pile = baris_baru("piles", "US");
    EXPECT_EQ(pile["spacing"].get<double>(), FT);
    EXPECT_EQ(pile["d"].get<double>(), 0.6 * FT);
    EXPECT_EQ(pile["sx"].get<double>(), 0.6 * FT);
    EXPECT_EQ(pile["K"].get<double>(), 0.5);
    EXPECT_EQ(pile["factor"].get<double>(), 1.0);
    EXPECT_TRUE(pile["y"].is_null());
    const Json geo = baris_baru("geotextiles", "US");
    EXPECT_FALSE(geo.contains("spacing"));
    EXPECT_EQ(geo["anchorage"].get<double>(), FT);
    EXPECT_EQ(geo["C"].get<double>(), 0.8);
}

TEST(BarisTampil, SurchargeMagnitudeFollowsItsType) {
    // The unit of q cannot be told from the key alone; the type of the row decides it. For a strip
    // it is a pressure, so 10 kPa becomes about 0.209 ksf, while x1 is a length and 2 m becomes
    // about 6.56 ft.
    const Json s = baris_tampil("surcharges", Json{{"type", "strip"}, {"x1", 2.0}, {"q", 10.0}}, "US");
    EXPECT_EQ(s["x1"].get<double>(), 2.0 * FT);
    EXPECT_EQ(s["q"].get<double>(), 10.0 * KSF);
}

TEST(JumlahSalinan, WholePartWithinOneToTwoHundred) {
    // The count is cut, not rounded: 1.99 gives 1 copy and 2.9 gives 2.
    const struct {
        double n;
        int jumlah;
    } sah[] = {{1.0, 1}, {1.99, 1}, {2.9, 2}, {3.0, 3}, {200.0, 200}};
    for (const auto& c : sah) EXPECT_EQ(jumlah_salinan(c.n), c.jumlah) << c.n;
    // The range applies to the number before it is cut. 200.5 is refused although its whole part
    // is 200, and 0.9 is refused instead of giving no copies. NaN and infinity must be caught
    // before the conversion to int, which is undefined for them.
    for (double n : {0.9, 200.5, 0.0, -3.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()})
        EXPECT_THROW(jumlah_salinan(n), kavreno::UserError) << n;
}

TEST(SalinanBaris, CopiesStepFromTheSourceAndKeepEveryOtherValue) {
    const Json src = Json{{"x", 2.0}, {"y", 10.0}, {"length", 6.0}, {"angle", 15.0}, {"force", 120.0}};
    // A null ground pointer means that y moves by its own step, just as x does. The last argument
    // is the number of display lengths in a metre, 1.0 for SI.
    const Json c = salinan_baris(src, 3.0, 1.5, -1.5, nullptr, 1.0);
    ASSERT_EQ(c.size(), 3u);
    // The source itself is not among the copies: the first is already one step away, at 2.0 + 1.5
    // = 3.5 and 10.0 - 1.5 = 8.5, and the third is three steps away.
    const double xy[3][2] = {{3.5, 8.5}, {5.0, 7.0}, {6.5, 5.5}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c[i]["x"].get<double>(), xy[i][0]);
        EXPECT_EQ(c[i]["y"].get<double>(), xy[i][1]);
        EXPECT_EQ(kunci_dari(c[i]), kunci_dari(src));
        EXPECT_EQ(c[i]["force"].get<double>(), 120.0);
    }
    EXPECT_EQ(salinan_baris(src, 1.99, 1.5, -1.5, nullptr, 1.0).size(), 1u);
    EXPECT_EQ(salinan_baris(src, 200.0, 1.5, -1.5, nullptr, 1.0).size(), 200u);
    // A coordinate that is null stops the copying; it is not taken as zero, which would place the
    // copies at a wrong position without notice.
    EXPECT_THROW(salinan_baris(Json{{"x", nullptr}, {"y", 1.0}}, 2.0, 1.0, 1.0, nullptr, 1.0), kavreno::TypeError);
}

// With the head on the ground the copy's x is read in metres and the elevation returned in
// display lengths; outside the surface the end elevations continue; dy plays no part.
TEST(SalinanBaris, HeadOnTheGroundInEitherUnitSystem) {
    // Level at 6 up to x = 10, then falling 0.5 per metre to 1 at x = 20. Copies at x = 11, 14 and
    // 17 thus get y = 5.5, 4.0 and 2.5. The step of -99 would show at once if it were used.
    const kavreno::engine::Polyline tanah{{0.0, 6.0}, {10.0, 6.0}, {20.0, 1.0}};
    const Json si = salinan_baris(Json{{"x", 8.0}, {"y", 0.0}}, 3.0, 3.0, -99.0, &tanah, 1.0);
    EXPECT_EQ(si[0]["x"].get<double>(), 11.0);
    EXPECT_EQ(si[0]["y"].get<double>(), 5.5);
    EXPECT_EQ(si[1]["y"].get<double>(), 4.0);
    EXPECT_EQ(si[2]["y"].get<double>(), 2.5);
    const Json jauh = salinan_baris(Json{{"x", 30.0}, {"y", 0.0}}, 1.0, 5.0, 0.0, &tanah, 1.0);
    EXPECT_EQ(jauh[0]["y"].get<double>(), 1.0);

    // 10 ft is 3.048 m, where the ground is still level at 6 m, and 6 m is returned as 19.685 ft.
    // Reading x as 10 m would give the same height, so this case fixes the returned unit.
    const Json us = salinan_baris(Json{{"x", 0.0}, {"y", 0.0}}, 1.0, 10.0, -4.921259842519684, &tanah, FT);
    EXPECT_EQ(us[0]["x"].get<double>(), 10.0);
    EXPECT_EQ(us[0]["y"].get<double>(), 19.685039370078737);

    // An empty ground line is not the same as a null pointer: the head is asked to follow a
    // surface that has no points, and the call throws instead of falling back to the y step.
    const kavreno::engine::Polyline kosong;
    EXPECT_THROW(salinan_baris(Json{{"x", 0.0}, {"y", 0.0}}, 1.0, 1.0, 1.0, &kosong, 1.0), kavreno::IndexError);
}

TEST(TabelGeser, ImportReplacesTheDemandInDisplayUnitsAndKeepsTheRest) {
    Json pile = baris_baru("piles", "US");
    pile["shear"] = 40.0;
    pile["factor"] = 1.5;
    // Three old rows against one imported row: a merge, or an overwrite row by row, would leave
    // some of them behind.
    pile["demand"] = Json::array({Json::array({1.0, 1.0}), Json::array({2.0, 2.0}), Json::array({3.0, 3.0})});
    const Json sebelum = pile;
    pasang_tabel_geser(pile, {{2.0, 100.0}}, "US");
    // Each column has its own factor: the depth of 2 m becomes 6.56 ft, while the shear of 100
    // becomes 22.48.
    EXPECT_EQ(pile["demand"], Json::array({Json::array({6.561679790026246, 22.48089430997105})}));
    EXPECT_EQ(pile["distribution"], "table");
    EXPECT_EQ(kunci_dari(pile), kunci_dari(sebelum));
    EXPECT_EQ(pile["shear"], 40.0);
    EXPECT_EQ(pile["factor"], 1.5);
    EXPECT_THROW(pasang_tabel_geser(pile, {}, "SI"), kavreno::UserError);
    EXPECT_EQ(pile["distribution"], "table");
}

TEST(TabelGeser, NoticeGivesRowsAndRangeInDisplayLengths) {
    TabelGeser t;
    for (int i = 0; i < 12; ++i) t.emplace_back(0.5 + 7.5 * i / 11.0, 10.0 * i);
    t.back().first = 8.0;
    // The pile index counts from 0 but the message counts from 1, so index 1 is shown as Pile 2.
    EXPECT_EQ(pesan_tabel_geser(1, t, "SI"),
              "Pile 2: shear demand table, 12 rows from 0.50 to 8.00 m; every trial slip surface uses the shear at "
              "its own depth.");
    // With a single row the first and last depths are the same, and both are still printed.
    EXPECT_EQ(pesan_tabel_geser(0, {{2.0, 100.0}}, "US"),
              "Pile 1: shear demand table, 1 rows from 6.56 to 6.56 ft; every trial slip surface uses the shear at "
              "its own depth.");
    // A huge depth is written out in full, without an exponent and without being cut, so the text
    // must not depend on a buffer sized for ordinary depths.
    EXPECT_EQ(pesan_tabel_geser(0, {{0.0, 1.0}, {1e20, 2.0}}, "SI"),
              "Pile 1: shear demand table, 2 rows from 0.00 to 100000000000000000000.00 m; every trial slip surface uses the shear at "
              "its own depth.");
}

// The last result's pile forces are listed by position: with piles other than the analysed
// ones they would be given to the wrong pile, so they are left out.
TEST(HasilPondrix, PileForcesOnlyForTheAnalysedPiles) {
    Json p = new_project();
    p["reinforcement"]["piles"] = Json::array({baris_baru("piles", "SI")});
    const Json hasil = Json{{"boundaries", Json::array()}, {"piles", Json::array({Json{{"active", 10.0}}})}};
    EXPECT_EQ(hasil_untuk_pondrix(p, p, &hasil), hasil);
    // Moving the pile is enough to drop its forces, even though the number of piles is unchanged.
    // The other parts of the result stay.
    Json q = p;
    q["reinforcement"]["piles"][0]["x"] = 4.0;
    const Json tanpa = hasil_untuk_pondrix(q, p, &hasil);
    EXPECT_FALSE(tanpa.contains("piles"));
    EXPECT_TRUE(tanpa.contains("boundaries"));
    Json r = p;
    // Here the first pile is untouched and one is added after it. The lists are compared as a
    // whole, so even the forces of the unchanged pile are left out.
    r["reinforcement"]["piles"].push_back(baris_baru("piles", "SI"));
    EXPECT_FALSE(hasil_untuk_pondrix(r, p, &hasil).contains("piles"));
    // With no result yet the answer is a null value, not an empty object.
    EXPECT_TRUE(hasil_untuk_pondrix(p, p, nullptr).is_null());
}
