#include "bits.hpp"
#include "project/core/proyek.hpp"
#include "ui/view3d/adegan3d.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

Json dengan_jarak(std::initializer_list<double> jarak) {
    Json p = Json::object();
    Json anchors = Json::array();
    for (double s : jarak) anchors.push_back(Json{{"spacing", s}});
    p["reinforcement"] = Json{{"anchors", anchors}, {"geotextiles", Json::array({Json{{"spacing", 100.0}}})}};
    return p;
}

std::string hex(const QColor& c) { return c.name(QColor::HexArgb).toStdString(); }


}  // namespace

TEST(Lebar3D, WidthFromTheWidestRow) {
    struct Kasus {
        std::initializer_list<double> jarak;
        double W;
    } kasus[] = {{{}, 10.0}, {{2.0}, 10.0}, {{5.0}, 20.0}, {{20.0}, 60.0}, {{2.5, 3.0}, 12.0}, {{0.0, -3.0}, 10.0}};
    for (const auto& k : kasus) EXPECT_EQ(lebar_3d(dengan_jarak(k.jarak)), k.W);
    EXPECT_EQ(lebar_3d(Json::object()), 10.0);
}

TEST(Baris, RowsAcrossTheWidth) {
    EXPECT_EQ(baris(3.0, 10.0), (std::vector<double>{1.5, 4.5, 7.5}));
    EXPECT_EQ(baris(2.5, 10.0), (std::vector<double>{1.25, 3.75, 6.25, 8.75}));
    EXPECT_EQ(baris(0.1, 0.3), (std::vector<double>{0.05, 0.15000000000000002, 0.25}));
    EXPECT_EQ(baris(0.0, 10.0), (std::vector<double>{5.0}));
    EXPECT_EQ(baris(-1.0, 10.0), (std::vector<double>{5.0}));
    EXPECT_EQ(baris(30.0, 10.0), (std::vector<double>{15.0}));
    EXPECT_EQ(baris(5.0, 20.0).size(), 4u);
}

TEST(Baris, TinySpacingIsBoundedAndNonFiniteRefused) {
    // 0.001 m over 10 m would be 10,000 rows of solids; the rows are spread over the width.
    const auto r = baris(0.001, 10.0);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(BARIS_MAKS));
    EXPECT_EQ(r.front(), 0.025);
    EXPECT_LT(r.back(), 10.0);
    EXPECT_EQ(baris(1e-300, 10.0).size(), static_cast<std::size_t>(BARIS_MAKS));
    EXPECT_THROW(baris(std::nan(""), 10.0), kavreno::UserError);
    EXPECT_THROW(baris(1.0, std::numeric_limits<double>::infinity()), kavreno::UserError);
}

TEST(Bayang, LightAndShades) {
    EXPECT_BITS_EQ(CAHAYA[0], -0.4191625116292946);
    EXPECT_BITS_EQ(CAHAYA[1], -0.4990029900348745);
    EXPECT_BITS_EQ(CAHAYA[2], 0.7584845448530093);
    const QColor c(200, 100, 50, 90);
    struct Kasus {
        Titik3 n;
        QColor hasil;
    } kasus[] = {{{0, 0, 1}, {176, 88, 44}}, {{0, 0, -3}, {176, 88, 44}}, {{0, 1, 0}, {151, 75, 37}},
                 {{-1, 0, 0}, {144, 72, 36}}, {{0, 0, 0}, {104, 52, 26}}, {CAHAYA, {200, 100, 50}}};
    for (const auto& k : kasus) EXPECT_EQ(hex(bayang(c, k.n)), hex(k.hasil)) << k.n[0] << k.n[1] << k.n[2];
}

TEST(Vektor, UnitNormalAndSolidFace) {
    EXPECT_EQ(_satuan({3, 0, 4}), (Titik3{0.6, 0.0, 0.8}));
    EXPECT_EQ(_satuan({0, 0, 0}), (Titik3{0, 0, 0}));
    EXPECT_EQ(_normal({{0, 0, 0}, {1, 0, 0}}), (Titik3{0, 0, 1}));
    EXPECT_EQ(_normal({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), (Titik3{0, 0, 1}));
    EXPECT_EQ(_normal({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}), (Titik3{0, 0, -1}));
    EXPECT_EQ(_normal({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}), (Titik3{0, 0, 0}));
    const Muka m = _muka_padat({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, QColor(200, 100, 50));
    EXPECT_EQ(hex(m.isi), hex(QColor(176, 88, 44)));
    EXPECT_EQ(m.tepi.alpha(), 0);
    EXPECT_EQ(m.lebar, 0.0);
    EXPECT_FALSE(m.cull);
}

TEST(Ekstrusi, UnitSquarePrism) {
    const QColor c("#B07040");
    std::vector<Muka> muka;
    ekstrusi(muka, 10.0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, c, QColor("#6B7782"));  // clockwise: reversed
    ASSERT_EQ(muka.size(), 6u);
    EXPECT_EQ(muka[0].pts, (std::vector<Titik3>{{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}));
    EXPECT_EQ(muka[0].lebar, 0.8);
    auto alpha = [](QColor q) {
        q.setAlpha(120);
        return hex(q);
    };
    const std::string harap[6] = {alpha(c), alpha(c.darker(115)), alpha(c.lighter(100)), alpha(c.lighter(125)),
                                  alpha(c.lighter(100)), alpha(c.darker(125))};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(hex(muka[i].isi), harap[i]) << i;
        EXPECT_TRUE(muka[i].cull) << i;
    }
    // A counter-clockwise square is used as given: front, back, bottom, right, top, left.
    muka.clear();
    ekstrusi(muka, 10.0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, c, QColor("#6B7782"));
    EXPECT_EQ(muka[1].pts, (std::vector<Titik3>{{0, 10, 1}, {1, 10, 1}, {1, 10, 0}, {0, 10, 0}}));
    EXPECT_EQ(muka[2].pts, (std::vector<Titik3>{{0, 0, 0}, {0, 10, 0}, {1, 10, 0}, {1, 0, 0}}));
    EXPECT_EQ(hex(muka[2].isi), alpha(c.darker(125)));
    EXPECT_EQ(hex(muka[4].isi), alpha(c.lighter(125)));
    // Sides at ny/L = 0.5 and -0.5: 112 lighter, 112 darker (-12.5 truncates to -12).
    muka.clear();
    const double r3 = std::sqrt(3.0);
    ekstrusi(muka, 10.0, {{0, 0}, {2, 0}, {1, r3}}, c, QColor("#6B7782"));
    EXPECT_EQ(hex(muka[3].isi), alpha(c.lighter(112)));
    muka.clear();
    ekstrusi(muka, 10.0, {{0, 0}, {1, -r3}, {2, 0}}, c, QColor("#6B7782"));
    EXPECT_EQ(hex(muka[2].isi), alpha(c.darker(112)));
}

TEST(Ekstrusi, SharedEdgesAndZeroLengthSides) {
    std::vector<Muka> muka;
    const std::set<KunciTepi> dalam{_kunci({1, 0}, {1, 1}), _kunci({1, 1}, {1, 0})};
    ekstrusi(muka, 10.0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, QColor("#888888"), QColor("#000000"), 120, dalam);
    EXPECT_EQ(muka.size(), 5u);
    muka.clear();
    ekstrusi(muka, 10.0, {{1.0000001, 0}, {2, 0}, {2, 1}, {1, 1}}, QColor("#888888"), QColor("#000000"), 120, dalam);
    EXPECT_EQ(muka.size(), 5u);  // 1.0000001 rounds to the shared key
    muka.clear();
    ekstrusi(muka, 10.0, {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, QColor("#888888"), QColor("#000000"));
    EXPECT_EQ(muka.size(), 6u);
    EXPECT_EQ(ccw({{0, 0}, {1, 1}, {2, 2}}), (std::vector<Titik2>{{2, 2}, {1, 1}, {0, 0}}));
}

TEST(Bentuk, CylinderPrismPlateConeArrow) {
    const QColor c("#9AA6AE");
    const auto s = silinder({0, 0, 0}, {1, 0, 0}, 1, c, 4);
    ASSERT_EQ(s.size(), 6u);
    const Titik3 atas[4] = {{0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[i].pts[0][k], atas[i][k], 1e-15) << i << k;
    EXPECT_EQ(silinder({0, 0, 0}, {0, 0, 1}, 1, c).size(), 12u);
    EXPECT_EQ(silinder({0, 0, 0}, {0, 0, 0}, 1, c, 8).size(), 10u);  // degenerate, no error
    const auto y = silinder({0, 0, 0}, {0, 3, 0}, 1, c, 4);        // along Y: the X axis is the reference
    EXPECT_NEAR(y[0].pts[0][2], -1.0, 1e-15);

    const auto p = prisma({0, 0, 0}, {0, 0, -2}, 0.6, 0.4, c);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[4].pts, (std::vector<Titik3>{{-0.3, -0.2, 0}, {0.3, -0.2, 0}, {0.3, 0.2, 0}, {-0.3, 0.2, 0}}));
    EXPECT_EQ(p[0].pts[0][1], -0.2);

    const auto pl = pelat({0, 0, 0}, {1, 0, 0}, 2, c);
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(pl[0].pts, (std::vector<Titik3>{{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}}));
    EXPECT_EQ(hex(pl[0].isi), hex(bayang(c, {1, 0, 0})));
    EXPECT_EQ(hex(pl[0].tepi), hex(QColor("#3B4650")));
    EXPECT_EQ(pl[0].lebar, 0.6);

    std::vector<Muka> muka;
    std::vector<Garis> garis;
    panah(muka, garis, {0, 0, 0}, {0, 0, -5}, 2.0, c, 0.5);
    ASSERT_EQ(garis.size(), 1u);
    EXPECT_EQ(garis[0].pts, (std::vector<Titik3>{{0, 0, 2}, {0, 0, 0.5}}));
    EXPECT_EQ(garis[0].lebar, 2.2);
    ASSERT_EQ(muka.size(), 13u);
    EXPECT_NEAR(muka[0].pts[0][0], 0.165, 1e-15);  // ring point 0 at alas + r * e2, e2 = (1, 0, 0)
    EXPECT_EQ(muka[0].pts[0][2], 0.5);
    EXPECT_EQ(muka[0].pts[2], (Titik3{0, 0, 0}));
}
