/*
 * Checks the reflection about x = 0 that turns a slope falling to the right into one falling to
 * the left, together with the test that tells which way a slip surface faces. One fixture fills
 * soils, regions, water, loads and reinforcement, so each kind of abscissa gets negated somewhere.
 * The tests compare single fields, then mirror twice to get the input back, and finally cover the
 * facing rule and odd reinforcement values.
 */
#include "engine/cermin.hpp"
#include "dasar/errors.hpp"

#include <gtest/gtest.h>

using namespace kavreno::engine;

namespace {

Model lereng_kanan() {
    // Ground high on the left, falling to the right: the mass slides towards +x.
    Model m({{0, 10}, {10, 10}, {30, 0}, {50, 0}});
    Tanah a("A", 18, 20, 5, 30);
    a.piezo = Polyline{{0, 4}, {50, 2}};
    // Soil A carries its own piezometric line and soil B none, so the mirror has one soil to
    // change and one to leave equal.
    m.tanah.emplace("A", a);
    m.tanah.emplace("B", Tanah("B", 19, 21, 0, 35));
    m.region = {Region({{0, -20}, {50, -20}, {50, 0}, {30, 0}, {10, 10}, {0, 10}}, "A", {{{20, -5}, {25, -5}, {22, -2}}})};
    MukaAir air({{0, 6}, {50, 1}}, "surut");
    air.awal = Polyline{{0, 8}, {50, 3}};
    air.isoline = std::vector<Isoline>{{{{0, -1}, {50, -3}}, 12.0}};
    m.air = air;
    Beban q(2.0, 6.0, 10.0, 20.0);
    q.qh = 5.0;
    q.kk = {1.3, 1.0};
    q.hd = std::pair{3.0, 5.0};
    m.beban = {q, Beban(2.0, 6.0, 10.0)};
    // x2 is written as a JSON integer and x1 as a real number, so both number kinds must be
    // negated.
    m.perkuatan.push_back({{"jenis", "nail"}, {"x1", 12.0}, {"y1", 9.0}, {"x2", 4}, {"y2", 6.0}, {"sudut", 15.0}});
    m.perkuatan.push_back({{"jenis", "angkur"}, {"x", 20.0}, {"y", 5.0}, {"arah", -1.0}});
    m.fs_perlu = 1.5;
    return m;
}

}  // namespace

TEST(Cermin, FieldsAndSurfaces) {
    const Model m = lereng_kanan();
    const auto [c, b] = cermin(m, Lingkaran{10.0, 20.0, 15.0});
    // A circle changes only in the abscissa of its centre.
    EXPECT_EQ(std::get<Lingkaran>(b), (Lingkaran{-10.0, 20.0, 15.0}));
    // Lines over x are reversed as well as negated, so their abscissae still ascend.
    EXPECT_EQ(c.permukaan, (Polyline{{-50, 0}, {-30, 0}, {-10, 10}, {0, 10}}));
    // Region outlines keep their point order: the first corner is still the first, which reverses
    // the sense of rotation. -0.0 compares equal to 0.0.
    EXPECT_EQ(c.region[0].titik.front(), (Titik{-0.0, -20}));
    EXPECT_EQ(c.region[0].lubang[0][1], (Titik{-25, -5}));
    EXPECT_EQ(c.air->titik, (Polyline{{-50, 1}, {-0.0, 6}}));
    EXPECT_EQ(c.air->awal, (Polyline{{-50, 3}, {-0.0, 8}}));
    EXPECT_EQ(c.air->isoline->at(0).garis, (Polyline{{-50, -3}, {-0.0, -1}}));
    EXPECT_EQ(c.tanah.at("A").piezo, (Polyline{{-50, 2}, {-0.0, 4}}));
    EXPECT_EQ(c.tanah.at("B"), m.tanah.at("B"));
    EXPECT_TRUE(c.dicermin);
    EXPECT_EQ(c.fs_perlu, 1.5);
    // Loads: ends and intensities exchanged, horizontal parts negated.
    const Beban& q = c.beban[0];
    // The edge at 6 becomes the left one at -6 and takes its intensity 20 with it, so x1 stays
    // below x2.
    EXPECT_EQ(std::make_tuple(q.x1, q.x2, q.q1, q.q2, q.qh), std::make_tuple(-6.0, -2.0, 20.0, 10.0, -5.0));
    EXPECT_EQ(q.kk, std::make_pair(1.3, 1.0));
    EXPECT_EQ(q.hd, std::make_optional(std::make_pair(-5.0, -3.0)));
    EXPECT_EQ(std::make_tuple(c.beban[1].q1, c.beban[1].q2), std::make_tuple(10.0, 10.0));
    // Reinforcement: abscissae and direction negated, ends kept in order, angles untouched.
    EXPECT_EQ(c.perkuatan[0]["x1"], -12.0);
    EXPECT_EQ(c.perkuatan[0]["x2"], -4);
    EXPECT_EQ(c.perkuatan[0]["sudut"], 15.0);
    EXPECT_EQ(c.perkuatan[1]["x"], -20.0);
    EXPECT_EQ(c.perkuatan[1]["arah"], 1.0);
    const auto [cp, bp] = cermin(m, Poligon{{{1, 9}, {20, 2}, {35, 0}}});
    EXPECT_EQ(std::get<Poligon>(bp).titik, (std::vector<Titik>{{-35, 0}, {-20, 2}, {-1, 9}}));
}

TEST(Cermin, TwiceGivesTheInputBack) {
    const Model m = lereng_kanan();
    const Bidang b = Poligon{{{1, 9}, {20, 2}, {35, 0}}};
    const auto [c1, b1] = cermin(m, b);
    // Negating and reversing a second time cancels the first, so whole models can be compared.
    const auto [c2, b2] = cermin(c1, b1);
    EXPECT_EQ(c2, m);
    EXPECT_EQ(std::get<Poligon>(b2), std::get<Poligon>(b));
}

TEST(Cermin, FacingRight) {
    const Model m = lereng_kanan();
    EXPECT_TRUE(menghadap_kanan(m, Poligon{{{5, 10}, {20, 2}, {30, -1}, {35, 0}}}));
    // Facing right needs the left end strictly higher than the right one.
    EXPECT_FALSE(menghadap_kanan(m, Poligon{{{5, 3}, {20, 2}, {35, 3}}}));  // equal ends: not mirrored
    const auto [c, b] = cermin(m, Poligon{{{5, 10}, {20, 2}, {30, -1}, {35, 0}}});
    EXPECT_FALSE(menghadap_kanan(c, b));
    // A circle has no listed ends. This one cuts the ground near (3.5, 10) and (20.1, 5.0), so its
    // left end is the higher.
    EXPECT_TRUE(menghadap_kanan(m, Lingkaran{15, 18, 14}));
    Model rusak = m;
    // Text in place of a coordinate cannot be negated and must raise an error, not pass through
    // unchanged.
    rusak.perkuatan.push_back({{"jenis", "angkur"}, {"x", "kiri"}});
    EXPECT_THROW(cermin(rusak, Lingkaran{15, 18, 14}), kavreno::TypeError);
    // A yes/no coordinate counts as 1 or 0 and turns like that number.
    Model ya_tidak = m;
    ya_tidak.perkuatan = {{{"jenis", "angkur"}, {"x", true}, {"arah", false}},
                          {{"jenis", "nail"}, {"x1", false}, {"x2", true}}};
    const Model c3 = cermin_model(ya_tidak);
    ASSERT_EQ(c3.perkuatan.size(), 2u);
    // get<double> does not accept a JSON boolean, so this also shows that the turned value is
    // stored as a number.
    EXPECT_EQ(c3.perkuatan[0]["x"].get<double>(), -1.0);
    EXPECT_EQ(c3.perkuatan[0]["arah"].get<double>(), 0.0);
    EXPECT_EQ(c3.perkuatan[1]["x1"].get<double>(), 0.0);
    EXPECT_EQ(c3.perkuatan[1]["x2"].get<double>(), -1.0);
}
