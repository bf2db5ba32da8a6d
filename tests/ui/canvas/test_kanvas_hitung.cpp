/*
 * Pins the exact results of the canvas arithmetic: scene and world mapping, fit and scene
 * rectangles, wheel and pan steps, readout placement, grid lines, ruler ticks with their labels,
 * and segment clipping. One horizontal world unit is 12 scene pixels, and scene y runs opposite to
 * world y. Grid and ruler follow one scheme, integer indexes times a spacing with each fifth index
 * major. Inputs that are not finite or would overflow must give an empty result or a fixed
 * fallback. The tests are independent, except that the label test changes the process-wide default
 * locale and sets it to US English at the end.
 */
#include "bits.hpp"
#include "ui/canvas/kanvas_hitung.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>

using namespace kavreno::ui;
using kavreno::test::D;

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Requiring both ends to lie on x means a horizontal line never matches. Exact comparison works
// because multiples of 12 of this size are exact in a double. An empty list gives false, so an
// absence check proves little without a presence check on the same grid.
bool ada_x(const std::vector<QLineF>& garis, double x) {
    return std::any_of(garis.begin(), garis.end(), [&](const QLineF& l) { return l.x1() == x && l.x2() == x; });
}

}  // namespace

TEST(KanvasHitung, WorldAndSceneMapping) {
    EXPECT_EQ(scene_ke_dunia({24.0, -36.0}, 1.0), std::make_pair(2.0, 3.0));
    // The second argument stretches only y: 36 / 12 / 2 = 1.5, while x stays 24 / 12 = 2.
    EXPECT_EQ(scene_ke_dunia({24.0, -36.0}, 2.0), std::make_pair(2.0, 1.5));
    EXPECT_EQ(dunia_ke_scene(2.0, 1.5, 2.0), QPointF(24.0, -36.0));
    EXPECT_EQ(piksel_terpotong({10.7, 20.9}), QPoint(10, 20));
    // Truncation goes toward zero, so -0.9 becomes 0 where floor would give -1, and NaN becomes 0.
    EXPECT_EQ(piksel_terpotong({-0.9, NaN}), QPoint(0, 0));
}

TEST(KanvasHitung, FitMarginIsEightPercentPlusTwenty) {
    const QRectF r = rect_fit_bermargin(QRectF(0.0, 0.0, 1000.0, 500.0));
    // The margin is 0.08 * 1000 + 20 = 100 and goes on all four sides; the height of 500 does not
    // get a smaller margin of its own, so the centre stays put.
    EXPECT_EQ(r, QRectF(-100.0, -100.0, 1200.0, 700.0));
    EXPECT_EQ(r.center(), QPointF(500.0, 250.0));
    const QRectF s = rect_fit_bermargin(QRectF(5.0, 5.0, 1.0, 1.0));
    EXPECT_BITS_EQ(s.left(), 5.0 - D("20.08"));
    EXPECT_BITS_EQ(s.width(), D("41.16"));
    EXPECT_BITS_EQ(s.height(), D("41.16"));
    EXPECT_EQ(s.center(), QPointF(5.5, 5.5));
}

TEST(KanvasHitung, FiniteChecks) {
    EXPECT_TRUE(transform_hingga(QTransform()));
    EXPECT_FALSE(transform_hingga(QTransform(NaN, 0, 0, 1, 0, 0)));
    EXPECT_FALSE(transform_hingga(QTransform(1, 0, 0, 1, 0, INF)));
    EXPECT_TRUE(_finite_rect(QRectF(0, 0, 1, 1)));
    EXPECT_FALSE(_finite_rect(QRectF(0, NaN, 1, 1)));
    EXPECT_FALSE(_finite_rect(QRectF(0, 0, INF, 1)));
}

TEST(KanvasHitung, SceneReachFollowsFarDrawings) {
    EXPECT_EQ(rect_scene_untuk(QRectF()), RECT_SCENE_DASAR);
    EXPECT_EQ(rect_scene_untuk(QRectF(0, 0, INF, 1)), RECT_SCENE_DASAR);
    EXPECT_EQ(rect_scene_untuk(QRectF(-1.7e308, 0, 1.7e308, 1)), RECT_SCENE_DASAR);  // widening overflows
    // A survey at 900 m chainage: the reach holds the drawing with room beyond it and
    // never shrinks below the fixed reach around the origin.
    const QRectF survei(10800.0, -3600.0, 1200.0, 400.0);
    // At 12 scene pixels per metre, 900 m is scene x 10800, the left edge of this rectangle.
    const QRectF r = rect_scene_untuk(survei);
    EXPECT_TRUE(r.contains(RECT_SCENE_DASAR));
    EXPECT_TRUE(r.contains(survei.adjusted(-8000, -8000, 8000, 8000)));
    EXPECT_TRUE(rect_scene_untuk(QRectF(0, 0, 10, 10)).contains(RECT_SCENE_DASAR));
}

TEST(KanvasHitung, WheelFactorAndPanSteps) {
    EXPECT_BITS_EQ(faktor_roda(15), 1.18);
    EXPECT_BITS_EQ(faktor_roda(-240), D("0.8474576271186441"));
    // Only the sign of the delta counts, not its size: above zero gives 1.18, and anything else,
    // zero included, gives 1 / 1.18.
    EXPECT_BITS_EQ(faktor_roda(0), D("0.8474576271186441"));
    EXPECT_EQ(langkah_pan(3.9), 3);
    EXPECT_EQ(langkah_pan(-0.5), 0);
    EXPECT_EQ(langkah_pan(-3.9), -3);
    EXPECT_EQ(langkah_pan(NaN), 0);
    // Converting a double beyond the int range is undefined in C++, so the value has to be clamped
    // first.
    EXPECT_EQ(langkah_pan(1e300), std::numeric_limits<int>::max());
}

TEST(KanvasHitung, RulerBands) {
    EXPECT_TRUE(di_pita_penggaris({45.0, 300.0}));
    EXPECT_TRUE(di_pita_penggaris({300.0, 19.0}));
    // The bands are x below 46 on the left and y below 20 at the top, with both limits exclusive;
    // being in either one is enough.
    EXPECT_TRUE(di_pita_penggaris({45.99, 19.99}));
    EXPECT_FALSE(di_pita_penggaris({46.0, 20.0}));
}

TEST(KanvasHitung, ReadoutPlacement) {
    struct Kasus {
        QPointF kursor;
        QSize vp;
        QPoint harap;
    } kasus[] = {
        {{50, 100}, {800, 600}, {64, 72}},    // right of and above the cursor
        {{750, 100}, {800, 600}, {636, 72}},  // flipped left at the right edge
        {{50, 10}, {800, 600}, {64, 26}},     // below the cursor at the top edge
        {{115, 100}, {200, 600}, {1, 72}},    // 1 stays: only negative x becomes 2
        {{60, 100}, {150, 600}, {2, 72}},     // flipped left past the edge: 2
        {{50, 10}, {800, 40}, {64, 18}},      // below would leave the bottom: kept inside
        {{50.9, 100.9}, {800, 600}, {64, 72}},
    };
    // For the 100 x 20 box, x is cursor + 14, or cursor - 114 when the right side would overflow:
    // 750 + 114 exceeds 800, so 636. y is cursor - 28, or cursor + 16 when that is negative: 10 -
    // 28 fails, so 26. In the viewport 40 high, 26 + 20 passes the bottom, so y becomes 40 - 20 -
    // 2 = 18.
    for (const auto& k : kasus) EXPECT_EQ(posisi_readout(k.kursor, QSize(100, 20), k.vp), k.harap) << k.kursor.x();
}

TEST(KanvasHitung, GridCapAtFourHundredLines) {
    // The cap applies per axis: 4800 / 12 = 400 lines still pass, while 4812 / 12 = 401 on either
    // axis drops the whole grid, majors included.
    EXPECT_FALSE(garis_grid(QRectF(0, 0, 4800, 100), 12.0, std::nullopt).minor.empty());
    const GarisGrid g = garis_grid(QRectF(0, 0, 4812, 100), 12.0, std::nullopt);
    EXPECT_TRUE(g.minor.empty() && g.major.empty());
    const GarisGrid h = garis_grid(QRectF(0, 0, 100, 4812), 12.0, std::nullopt);
    EXPECT_TRUE(h.minor.empty() && h.major.empty());
    EXPECT_EQ(garis_grid(QRectF(0, 0, 4800, 12), 12.0, std::nullopt).minor.size() +
                  garis_grid(QRectF(0, 0, 4800, 12), 12.0, std::nullopt).major.size(),
              401u);  // 400 vertical lines and one horizontal
}

TEST(KanvasHitung, GridLinesSitOnMultiplesFromTheOrigin) {
    // The remainder must be floored. C++ fmod(-61, 12) is -1, which would start at -60 and miss
    // the line left of the edge; the floored remainder 11 gives -72.
    const GarisGrid g = garis_grid(QRectF(-61, -1, 100, 10), 12.0, std::nullopt);
    EXPECT_TRUE(ada_x(g.major, -72.0) == false && ada_x(g.minor, -72.0));  // first line: -61 - (-61 mod 12) = -72
    EXPECT_TRUE(ada_x(g.major, -60.0));  // index -5
    EXPECT_TRUE(ada_x(g.minor, -36.0));  // index -3
    EXPECT_TRUE(ada_x(g.minor, -24.0));  // index -2
    EXPECT_TRUE(ada_x(g.major, 0.0));
    EXPECT_TRUE(ada_x(g.major, 36.0) == false && ada_x(g.minor, 36.0));
    EXPECT_FALSE(ada_x(g.minor, 39.0) || ada_x(g.major, 39.0));

    const GarisGrid k = garis_grid(QRectF(-25, 0, 50, 10), 12.0, std::nullopt);
    // The one horizontal line, y = 0, has index 0 and is major, so the minor list holds only
    // vertical lines here. It must not be empty, since the result of min_element is dereferenced.
    EXPECT_EQ(std::min_element(k.minor.begin(), k.minor.end(), [](auto& a, auto& b) { return a.x1() < b.x1(); })->x1(),
              -36.0);
    const GarisGrid p = garis_grid(QRectF(25, 0, 23, 10), 12.0, std::nullopt);
    EXPECT_TRUE(ada_x(p.minor, 24.0) && ada_x(p.minor, 36.0));
    EXPECT_FALSE(ada_x(p.minor, 48.0) || ada_x(p.major, 48.0));  // on the right edge: not in this pass
}

TEST(KanvasHitung, GridSwitchesAndSpacings) {
    EXPECT_TRUE(garis_grid(QRectF(0, 0, 100, 100), 0.0, std::nullopt).minor.empty());
    EXPECT_TRUE(garis_grid(QRectF(0, 0, 100, 100), 12.0, -12.0).major.empty());
    EXPECT_TRUE(garis_grid(QRectF(0, NaN, 100, 100), 12.0, std::nullopt).major.empty());
    // A vertical spacing of its own, and 0 meaning the horizontal one.
    const GarisGrid g = garis_grid(QRectF(0, 0, 24, 60), 12.0, 30.0);
    // The far edges are excluded: x gives 0 and 12, y gives 0 and 30 but not 60.
    EXPECT_EQ(g.minor.size() + g.major.size(), 2u + 2u);
    const GarisGrid h = garis_grid(QRectF(0, 0, 24, 60), 12.0, 0.0);
    EXPECT_EQ(h.minor.size() + h.major.size(), 2u + 5u);
}

TEST(KanvasHitung, GridFarOutEndsInsteadOfHanging) {
    // At 1e20 adding 12 no longer moves the coordinate; the walk must end.
    const GarisGrid g = garis_grid(QRectF(1e20, 0, 4800, 10), 12.0, std::nullopt);
    // Doubles near 1e20 lie 16384 apart, so adding 12 rounds back to the same value and a loop
    // that waits for x to pass the right edge would never finish.
    EXPECT_LE(g.minor.size() + g.major.size(), 402u);
    // Indexes beyond the integer range: no grid and no error.
    const GarisGrid h = garis_grid(QRectF(1e30, 0, 4800, 10), 12.0, std::nullopt);
    EXPECT_TRUE(h.minor.empty() && h.major.empty());
}

TEST(KanvasHitung, GridAlphaCaps) {
    // Alpha is the smaller of the colour's own and a cap, 9 for minor and 24 for major lines, so a
    // fainter colour such as alpha 10 keeps its value.
    EXPECT_EQ(warna_grid_minor(QColor(40, 60, 80, 200)).alpha(), 9);
    EXPECT_EQ(warna_grid_minor(QColor(40, 60, 80, 200)).red(), 40);
    EXPECT_EQ(warna_grid_major(QColor(40, 60, 80, 10)).alpha(), 10);
    EXPECT_EQ(warna_grid_major(QColor(40, 60, 80, 42)).alpha(), 24);
    EXPECT_EQ(warna_grid_minor(QColor(40, 60, 80, 15)).alpha(), 9);
}

TEST(KanvasHitung, NiceStep) {
    struct {
        double rng, harap;
    } kasus[] = {{80, 10}, {81, 20}, {8, 1}, {40, 5}, {40.1, 10}, {0.5, 0.1}, {0.001, 0.0002}, {0, 1.0}, {-3, 1.0}};
    // The range is divided by 8 and rounded up to 1, 2 or 5 times a power of ten: 81 / 8 = 10.125
    // gives 20, and 40.1 / 8 = 5.0125 gives 10. A range of zero or less gives 1.
    for (const auto& k : kasus) EXPECT_BITS_EQ(_nice_step(k.rng), k.harap);
    // The second argument replaces the divisor 8: 100 / 4 = 25 rounds up to 50.
    EXPECT_BITS_EQ(_nice_step(100, 4), 50.0);
}

TEST(KanvasHitung, RulerLabels) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // This call has to follow every setDefault, so that the next label uses the decimal point of
    // the new locale.
    lupakan_titik_desimal();
    // The spacing, not the value, decides the decimals: a whole spacing gives none, any other
    // gives two, so all labels on one ruler look alike.
    EXPECT_EQ(_fmt_ruler(0.5, 0.5), "0.50");
    EXPECT_EQ(_fmt_ruler(1.5, 0.5), "1.50");
    EXPECT_EQ(_fmt_ruler(40.0, 20.0), "40");
    EXPECT_EQ(_fmt_ruler(-25.0, 5.0), "-25");
    EXPECT_EQ(_fmt_ruler(0.0, 20.0), "0");
    EXPECT_EQ(_fmt_ruler(0.0, 0.1), "0.00");
    EXPECT_EQ(_fmt_ruler(3.0, 2.5), "3.00");  // a spacing that is not whole
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    lupakan_titik_desimal();
    EXPECT_EQ(_fmt_ruler(0.1, 0.1), "0,10");
    EXPECT_EQ(_fmt_ruler(0.2, 0.1), "0,20");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    lupakan_titik_desimal();
}

TEST(KanvasHitung, RulerTicks) {
    const SkalaPenggaris s = tick_penggaris(0.0, 81.0);
    EXPECT_BITS_EQ(s.step, 20.0);
    // ASSERT rather than EXPECT, because s.tick[0] is read below.
    ASSERT_EQ(s.tick.size(), 22u);  // every 4 units from 0 to 84
    std::vector<double> label;
    for (const Tick& t : s.tick)
        if (t.major) label.push_back(t.nilai);
    EXPECT_EQ(label, (std::vector<double>{0, 20, 40, 60, 80}));
    // -0.0 compares equal to 0.0, so the list comparison above cannot catch a negative zero.
    EXPECT_FALSE(std::signbit(s.tick[0].nilai));  // zero is never "-0"

    const SkalaPenggaris n = tick_penggaris(-13.0, -2.0);
    for (const Tick& t : n.tick) EXPECT_EQ(t.major, t.k % 5 == 0);
    // The span 11 gives step 2 and ticks 0.4 apart, so -10 is index -25. The exact comparison
    // leaves no room for drift from repeated adding.
    EXPECT_TRUE(std::any_of(n.tick.begin(), n.tick.end(), [](const Tick& t) { return t.major && t.nilai == -10.0; }));

    for (double span : {0.001, 0.5, 7.0, 81.0, 1234.5, 1e6})
        EXPECT_LE(tick_penggaris(-span / 3, span - span / 3).tick.size(), 42u) << span;
    EXPECT_TRUE(tick_penggaris(NaN, 1.0).tick.empty());
    EXPECT_TRUE(tick_penggaris(0.0, INF).tick.empty());
    // Both ends are finite, but their difference overflows to infinity.
    EXPECT_TRUE(tick_penggaris(-1.7e308, 1.7e308).tick.empty());
    EXPECT_TRUE(tick_penggaris(1e300, 1e300).tick.empty());  // indexes beyond the integer range
    // Ticks here are 4e283 apart while neighbouring doubles are about 1.5e284 apart, so the count
    // has to stay bounded even though adding one spacing may not change the value.
    EXPECT_LE(tick_penggaris(1e300, 1e300 + 1e285).tick.size(), 42u);
}

TEST(KanvasHitung, RulerValues) {
    EXPECT_BITS_EQ(nilai_penggaris_elevasi(-240.0, 0.0, 12.0, 2.0), 10.0);
    EXPECT_BITS_EQ(nilai_penggaris_elevasi(-240.0, 0.0, 12.0, 1.0), 20.0);
    EXPECT_BITS_EQ(nilai_penggaris_x(-36.0, 12.0), -3.0);
    // Feet: one ruler unit is 12 / 3.280839895013123 scene pixels; the tick labelled 10
    // marks world x 3.048 m, scene x 36.576.
    const double ppm = 12.0 / D("3.280839895013123");
    EXPECT_NEAR(10.0 * ppm, 36.576, 1e-12);
    EXPECT_NEAR(nilai_penggaris_x(36.576, ppm), 10.0, 1e-12);
    const SkalaPenggaris s = tick_penggaris(0.0, 40.0);
    // 40 / 8 gives step 5 and ticks 1 apart, so index 10 is the major tick at 10.
    EXPECT_EQ(_fmt_ruler(s.tick[10].nilai, s.step), "10");
}

TEST(KanvasHitung, OriginMarkerVisibility) {
    EXPECT_TRUE(penanda_terlihat(400, 600 + 20, 800, 600));
    EXPECT_TRUE(penanda_terlihat(400, 600 + 60, 800, 600));
    // The marker counts as visible up to and including 60 pixels beyond each edge: 660 passes, 661
    // does not.
    EXPECT_FALSE(penanda_terlihat(400, 600 + 61, 800, 600));
    EXPECT_TRUE(penanda_terlihat(-60, -60, 800, 600));
    EXPECT_FALSE(penanda_terlihat(-61, 0, 800, 600));
    EXPECT_FALSE(penanda_terlihat(861, 0, 800, 600));
}

TEST(KanvasHitung, SegmentWithinARectangle) {
    const QRectF r(0.0, 0.0, 10.0, 10.0);
    const struct {
        QPointF a, b;
        std::optional<std::pair<double, double>> t;
    } kasus[] = {
        {{1, 1}, {9, 9}, std::pair{0.0, 1.0}},          // wholly inside
        {{5, 5}, {25, 5}, std::pair{0.0, 0.25}},        // leaves on the right
        {{-10, 5}, {20, 5}, std::pair{1.0 / 3.0, 2.0 / 3.0}},
        {{5, -5}, {5, 1e13}, std::pair{5e-13, 1.5e-12}},  // a line of 10^13 through it
        {{-5, -5}, {-1, 20}, std::nullopt},             // passes by
        {{11, 0}, {11, 10}, std::nullopt},              // parallel, outside
        {{NaN, 0}, {1, 1}, std::nullopt},
        {{0, 0}, {INF, 0}, std::nullopt},
    };
    for (const auto& k : kasus) {
        // The result is the entry and exit as fractions of the way from a to b: from x = 5 to 25
        // the edge at 10 is reached at 5 / 20 = 0.25.
        const auto t = potong_ruas(k.a, k.b, r);
        // Ends the test on a mismatch, so past the check for an empty t both optionals hold a
        // value and can be dereferenced.
        ASSERT_EQ(t.has_value(), k.t.has_value()) << k.a.x() << "," << k.a.y();
        if (!t) continue;
        EXPECT_NEAR(t->first, k.t->first, 1e-15);
        EXPECT_NEAR(t->second, k.t->second, 1e-15);
    }
}
