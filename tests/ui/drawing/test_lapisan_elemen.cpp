/*
 * Tests for the layer of a slope drawing that shows reinforcement, surcharges, their labels and
 * the soil legend. Most tests copy the example slope project, overwrite part of its Json, run a
 * drawing function on an empty QGraphicsScene and then read back the items by type, Z value and
 * stacking order; the paint tests render to an image and probe pixels. Scene coordinates run at 12
 * units per metre with y pointing down, so a point 10 m above datum lies at y = -120. The scenes
 * own the items, so the raw pointers gathered by the helpers are valid only while their scene
 * lives. One QApplication, created in main, serves the whole run.
 */
#include "dasar/errors.hpp"
#include "project/core/proyek.hpp"
#include "ui/drawing/kanvas_elemen.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/drawing/legenda.hpp"
#include "ui/look/gaya.hpp"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// The example slope: flat ground at 0 from x = -10 to 10, rising to 8 at x = 25.
Json contoh() { return kavreno::project::example_project("slope"); }

// Ascending order is stacking order: by Z first, then by insertion among items of equal Z.
// Elements share Z 12, so the result follows the order in which the drawing code added them, and
// tests can index it directly.
std::vector<ElemenItem*> elemen_semua(QGraphicsScene& s) {
    std::vector<ElemenItem*> out;
    for (QGraphicsItem* it : s.items(Qt::AscendingOrder))
        if (auto* e = qgraphicsitem_cast<ElemenItem*>(it)) out.push_back(e);
    return out;
}

std::vector<QGraphicsTextItem*> teks_semua(QGraphicsScene& s) {
    std::vector<QGraphicsTextItem*> out;
    for (QGraphicsItem* it : s.items(Qt::AscendingOrder))
        if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(it)) out.push_back(t);
    return out;
}

// The surcharge layer's items: blocks (Z 11) and arrow shafts (open two-point paths, Z 12).
struct Beban {
    std::vector<QGraphicsPathItem*> blok, batang;
};
Beban beban(QGraphicsScene& s) {
    Beban b;
    for (QGraphicsItem* it : s.items(Qt::AscendingOrder)) {
        // qgraphicsitem_cast compares type() with the target's Type instead of walking the class
        // hierarchy. An item reporting another type number is skipped here even if its class
        // derives from QGraphicsPathItem, which keeps reinforcement elements out of the arrow list
        // although they share Z 12.
        auto* pi = qgraphicsitem_cast<QGraphicsPathItem*>(it);
        if (pi == nullptr) continue;
        if (pi->zValue() == 11) b.blok.push_back(pi);
        // Z alone does not identify a shaft, so the missing fill is part of the test: filled paths
        // at the same Z are not counted as arrows.
        if (pi->zValue() == 12 && pi->brush().style() == Qt::NoBrush) b.batang.push_back(pi);
    }
    return b;
}

// Lists the raw path elements. A closed polygon of n corners yields n + 1 points because closing
// it adds a line back to the start, so callers must count that extra point.
std::vector<QPointF> titik_path(const QPainterPath& path) {
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i) out.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return out;
}

// Compares coordinate lists element by element and prints the failing index. The size check must
// be fatal, since the loop reads b by a's length. A fatal assertion only returns from this helper,
// so the calling test carries on after it.
void dekat(const std::vector<double>& a, const std::vector<double>& b, double tol = 1e-3) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

// Builds a surcharge row with a vertical, permanent load as the default. Entries of extra are
// written last, so they can add a key such as q2 or replace a default such as kind or angle.
Json surcharge(std::string type, double x1, double x2, double q, Json extra = Json::object()) {
    Json r{{"type", type}, {"kind", "permanent"}, {"x1", x1}, {"x2", x2}, {"q", q}, {"angle", 0.0}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

QColor piksel(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// Compares channel by channel, because antialiasing and gradient interpolation can shift a colour
// by a step or two. A tolerance of 0 is passed where a flat fill is expected and the match must be
// exact.
void warna_dekat(const QColor& a, const char* hex, int tol = 3) {
    const QColor b(hex);
    EXPECT_LE(std::abs(a.red() - b.red()), tol) << a.name().toStdString() << " vs " << hex;
    EXPECT_LE(std::abs(a.green() - b.green()), tol) << a.name().toStdString() << " vs " << hex;
    EXPECT_LE(std::abs(a.blue() - b.blue()), tol) << a.name().toStdString() << " vs " << hex;
}

// Source and target rectangles are equal, so one scene unit is one pixel and a scene coordinate
// can be used directly as a pixel index. No view is involved, which leaves the items' screen scale
// at 1.
QImage render(QGraphicsScene& s, int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter pt(&img);
    s.render(&pt, QRectF(0, 0, w, h), QRectF(0, 0, w, h));
    pt.end();
    return img;
}

}  // namespace

// ---- the item

TEST(ElemenItem, ScreenScaleFollowsTheFirstView) {
    // _k() is the number of scene units per screen pixel, 1/m for view scale m, limited to 3. At m
    // = 4 it is 0.25; at m = 0.2 the quotient 5 is cut to 3; zero and negative scales also give 3
    // rather than a division by zero or a negative size.
    QGraphicsScene s;
    auto* nail = new ElemenItem("nail", {0, 0, 100, 0}, 0, "Nail 1: length 8");
    EXPECT_EQ(nail->_k(), 1.0);  // in no scene
    s.addItem(nail);
    EXPECT_EQ(nail->_k(), 1.0);  // in a scene without a view
    EXPECT_EQ(nail->shape().boundingRect().height(), 16.0);
    QGraphicsView v(&s);
    for (const auto& [m, k] : {std::pair{1.0, 1.0}, {4.0, 0.25}, {0.2, 3.0}, {0.0, 3.0}, {-2.0, 3.0}}) {
        v.setTransform(QTransform::fromScale(m, m));
        EXPECT_EQ(nail->_k(), k) << m;
    }
    v.setTransform(QTransform::fromScale(4, 4));
    EXPECT_EQ(nail->shape().boundingRect().height(), 4.0);  // 16 px are 4 scene units at m = 4
    QGraphicsView zweite(&s);
    // Taken from this second view the factor would be 1/0.5 = 2, so the unchanged 0.25 shows that
    // its scale is ignored.
    zweite.setTransform(QTransform::fromScale(0.5, 0.5));
    EXPECT_EQ(nail->_k(), 0.25);  // only the first view counts
}

TEST(ElemenItem, PathBoundsFlagsAndHighlight) {
    // The geometry holds head, end of the free length and end of the root as three x, y pairs. The
    // path joins only the first and last, while the middle point stays in geom for the painting.
    ElemenItem anchor("anchor", {0, 0, 30, 40, 60, 80}, 2, "");
    EXPECT_EQ(titik_path(anchor.path()), (std::vector<QPointF>{{0, 0}, {60, 80}}));  // head to root end
    // The bounds are the extent of the geometry plus 60 units on each side: 60 + 120 = 180 wide
    // and 80 + 120 = 200 high. The margin also gives a zero-length element, such as the geotextile
    // below, a usable 120 by 120 rectangle.
    EXPECT_EQ(anchor.boundingRect(), QRectF(-60, -60, 180, 200));
    EXPECT_EQ(anchor.zValue(), 12);
    EXPECT_FALSE(anchor.acceptHoverEvents());
    EXPECT_TRUE(anchor.toolTip().isEmpty());
    EXPECT_EQ(anchor.type(), ElemenItem::Type);
    // The fifth number of a pile is its half width, so the bounds reach 6 + 60 = 66 units to
    // either side of the axis.
    ElemenItem pile("pile", {10, 0, 10, 50, 6}, 0, "P");
    EXPECT_EQ(pile.boundingRect(), QRectF(10 - 66, -66, 132, 50 + 132));
    ElemenItem geo("geotex", {5, 5, 5, 5}, 0);
    EXPECT_EQ(geo.boundingRect(), QRectF(-55, -55, 120, 120));
    EXPECT_FALSE(pile._hover);
    pile.sorot(true);
    // A repeated call with the same state must leave the highlight on; it sets a state and does
    // not toggle it. The call without an argument further down switches it off.
    pile.sorot(true);
    EXPECT_TRUE(pile._hover);
    pile.sorot();
    EXPECT_FALSE(pile._hover);

    QGraphicsScene s;
    s.addItem(new ElemenItem("nail", {0, 0, 1, 1}, 0));
    s.addItem(new ElemenItem("nail", {0, 0, 1, 1}, 1));
    s.addItem(new ElemenItem("anchor", {0, 0, 1, 1, 2, 2}, 1));
    // The search must match both kind and index. Indices count within one kind, so nail 1 and
    // anchor 1 exist side by side in this scene.
    const auto gefunden = cari_elemen(s, "nail", 1);
    ASSERT_EQ(gefunden.size(), 1u);
    EXPECT_EQ(gefunden[0]->idx, 1);
    EXPECT_TRUE(cari_elemen(s, "pile", 0).empty());
}

TEST(ElemenItem, CylinderStops) {
    // The arguments are a point on the axis, a unit normal, the half width and the colour set. The
    // gradient runs across the body from centre + 5 * normal = (10, 25) to centre - 5 * normal =
    // (10, 15).
    const QBrush b = _silinder(10, 20, 0, 1, 5, BETON);
    // The gradient pointer belongs to the brush, so b has to stay alive as long as g is used.
    const auto* g = static_cast<const QLinearGradient*>(b.gradient());
    EXPECT_EQ(g->start(), QPointF(10, 25));
    EXPECT_EQ(g->finalStop(), QPointF(10, 15));
    const auto stops = g->stops();
    ASSERT_EQ(stops.size(), 5);
    EXPECT_EQ(stops[2].first, 0.43);
    EXPECT_EQ(stops[2].second, QColor("#E4E5DF"));
    EXPECT_EQ(stops[4].second, QColor("#8D9696"));
}

// ---- painting, probed in a render without a view (k = 1)

TEST(ElemenPaint, HoverRecoloursWithoutChangingSizes) {
    for (const char* kind : {"anchor", "nail", "pile"}) {
        QGraphicsScene s;
        std::vector<double> geom;
        if (std::string(kind) == "anchor") geom = {20.5, 50.5, 80.5, 50.5, 150.5, 50.5};
        if (std::string(kind) == "nail") geom = {20.5, 50.5, 150.5, 50.5};
        if (std::string(kind) == "pile") geom = {80.5, 10.5, 80.5, 90.5, 10};
        auto* e = new ElemenItem(kind, geom, 0);
        s.addItem(e);
        const QImage biasa = render(s, 200, 100);
        e->sorot(true);
        const QImage sorot = render(s, 200, 100);
        // Counts the painted pixels in both states. Equal counts mean that highlighting changes
        // colours but neither line widths nor body sizes; a thicker highlight outline would raise
        // the second number.
        int n_biasa = 0, n_sorot = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                n_biasa += biasa.pixelColor(x, y) != QColor(Qt::white);
                n_sorot += sorot.pixelColor(x, y) != QColor(Qt::white);
            }
        EXPECT_GT(n_biasa, 0) << kind;
        EXPECT_EQ(n_biasa, n_sorot) << kind;
        if (std::string(kind) == "pile") {
            warna_dekat(piksel(sorot, 80, 50), SOROT_ISI, 0);   // flat highlight fill
            // The pile's axis is at x = 80.5 and its half width is 10, so the left edge falls on
            // 70.5, the centre of pixel column 70.
            warna_dekat(piksel(sorot, 70, 50), SOROT_GARIS);     // outline on x = 70.5
            warna_dekat(piksel(biasa, 70, 50), TEPI);
            EXPECT_NE(piksel(biasa, 80, 50), QColor(SOROT_ISI));  // concrete gradient
        } else {
            // The gloss runs down the middle of the bar.
            const int x = std::string(kind) == "anchor" ? 50 : 100;
            // Row 50 holds the bar's axis at y = 50.5. For the anchor, x = 50 lies on the free
            // length between 20.5 and 80.5, ahead of the thicker root part.
            warna_dekat(piksel(biasa, x, 50), BAJA[2]);
            warna_dekat(piksel(sorot, x, 50), SOROT_ISI);
        }
        if (std::string(kind) == "anchor") {
            // x = 120 is inside the root, which runs from 80.5 to 150.5. Its body covers y from
            // 46.5 to 54.5, so row 48 is inside it and row 44 must remain background.
            warna_dekat(piksel(sorot, 120, 48), SOROT_ISI, 0);  // grout body, 4 px half width
            EXPECT_EQ(piksel(biasa, 120, 44), QColor(Qt::white));
        }
    }
}

TEST(ElemenPaint, ThinPileIsDrawnThreePixelsWide) {
    QGraphicsScene s;
    // The pile is nominally 0.2 units wide and is widened to 3 px around x = 50.5, that is from 49
    // to 52. Columns 48 and 52 are not checked, because the outline's soft rim may or may not
    // colour them.
    s.addItem(new ElemenItem("pile", {50.5, 10, 50.5, 90, 0.1}, 0));
    const QImage img = render(s, 100, 100);
    for (int x : {49, 50, 51}) EXPECT_NE(img.pixelColor(x, 50), QColor(Qt::white)) << x;
    for (int x : {47, 53}) EXPECT_EQ(img.pixelColor(x, 50), QColor(Qt::white)) << x;
}

// The number of non-white pixels on row y of a view's picture, with the view at scale m
// centred on the scene point c.
int lebar_di_layar(QGraphicsScene& s, double m, QPointF c, int y) {
    QGraphicsView v(&s);
    // Scroll bars and frame would shrink the viewport. Without them it is the full 200 by 200
    // pixels and row 100 passes through the point the view is centred on.
    v.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v.setFrameShape(QFrame::NoFrame);
    v.resize(200, 200);
    // The large scene rectangle leaves room to scroll. With a rectangle just around the items,
    // centerOn would be held back by its edges or by the view's alignment and the pile could end
    // up elsewhere.
    v.setSceneRect(-1000, -1000, 2000, 2000);
    v.setTransform(QTransform::fromScale(m, m));
    v.show();
    v.centerOn(c);
    // Lets Qt handle the pending show and layout events before the widget is grabbed.
    QApplication::processEvents();
    const QImage img = v.grab().toImage();
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) != QColor(Qt::white);
    return n;
}

TEST(ElemenPaint, PileWidthOnScreenAtEveryZoom) {
    QGraphicsScene s;
    s.setBackgroundBrush(Qt::white);
    auto* tipis = new ElemenItem("pile", {0, -50, 0, 50, 0.1}, 0);
    s.addItem(tipis);
    // A thin pile keeps its 3 px body (with the outline's antialiased rim) however far the
    // view zooms in.
    const int n1 = lebar_di_layar(s, 1.0, QPointF(0, 0), 100);
    EXPECT_GE(n1, 3);
    EXPECT_LE(n1, 6);
    for (double m : {4.0, 8.0}) EXPECT_EQ(lebar_di_layar(s, m, QPointF(0, 0), 100), n1) << m;
    // Half width 6 makes the body 12 units wide. On screen that is 12 px at scale 1 and 24 px at
    // scale 2, and the outline adds about one more pixel at both zooms, hence 13 and 25.
    tipis->geom[4] = 6;  // 12 scene units wide: its true width once that exceeds 3 px
    EXPECT_NEAR(lebar_di_layar(s, 1.0, QPointF(0, 0), 100), 13, 1);
    EXPECT_NEAR(lebar_di_layar(s, 2.0, QPointF(0, 0), 100), 25, 1);
}

// ---- the reinforcement layer

TEST(Perkuatan, GeometryOfEveryKind) {
    Json p = contoh();
    // Two anchors that differ only in direction must come out mirrored about x = 0. The free end
    // lies 6 m from the head at 15 degrees downwards: x = 12 * 6 * cos 15 = 69.547 and y = -120 +
    // 12 * 6 * sin 15 = -101.365. The root end uses the same direction over 6 + 4 = 10 m.
    p["reinforcement"]["anchors"] = Json::array(
        {Json{{"x", 0.0}, {"y", 10.0}, {"length", 6.0}, {"root", 4.0}, {"angle", 15.0}, {"force", 150.0},
             {"direction", "right"}},
         Json{{"x", 0.0}, {"y", 10.0}, {"length", 6.0}, {"root", 4.0}, {"angle", 15.0}, {"force", 150.0},
             {"direction", "left"}}});
    p["reinforcement"]["nails"] = Json::array(
        {Json{{"x", 20.0}, {"y", 5.0}, {"length", 8.0}, {"angle", 10.0}, {"direction", "left"}}});
    p["reinforcement"]["geotextiles"] =
        Json::array({Json{{"x1", 9.0}, {"y1", 1.0}, {"x2", 3.0}, {"y2", 1.0}, {"strength", 40}}});
    // The three rows cover the sources of the drawn width: d for the circular section, sx for the
    // rectangular one, and a default of 0.6 m when neither is given. Half of that times 12 gives
    // 3.6, 9.0 and 3.6 units.
    p["reinforcement"]["piles"] = Json::array(
        {Json{{"x", 12.0}, {"y", 3.0}, {"length", 10.0}, {"shear", 85.5}, {"section", "circular"}, {"d", 0.6}},
         Json{{"x", 12.0}, {"y", 3.0}, {"length", 10.0}, {"shear", 85.5}, {"section", "rectangular"}, {"d", 0.6},
             {"sx", 1.5}},
         Json{{"x", 12.0}, {"length", 10.0}, {"shear", 85.5}}});
    QGraphicsScene s;
    gambar_perkuatan(s, p);
    auto e = elemen_semua(s);
    // The kinds are added in a fixed order: anchors, nails, geotextiles, piles. The position in e
    // therefore runs across kinds, while idx restarts at 0 for each kind and refers to the row in
    // the project's own list.
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0]->kind, "anchor");
    dekat(e[0]->geom, {0, -120, 69.547, -101.365, 115.911, -88.942});
    dekat(e[1]->geom, {0, -120, -69.547, -101.365, -115.911, -88.942});
    EXPECT_EQ(e[1]->idx, 1);
    EXPECT_EQ(e[2]->kind, "nail");
    dekat(e[2]->geom, {240, -60, 145.458, -43.330});
    EXPECT_EQ(e[2]->idx, 0);
    EXPECT_EQ(e[3]->kind, "geotex");
    EXPECT_EQ(e[3]->geom, (std::vector<double>{108, -12, 36, -12}));  // entered right to left
    dekat(e[4]->geom, {144, -36, 144, 84, 3.6}, 1e-12);
    dekat(e[5]->geom, {144, -36, 144, 84, 9.0}, 1e-12);
    // Without y the pile stands on the ground: 8/15 of the way up the slope at x = 12.
    dekat(e[6]->geom, {144, -12 * (2.0 * 8 / 15), 144, -12 * (2.0 * 8 / 15 - 10), 3.6}, 1e-9);
    EXPECT_EQ(e[6]->idx, 2);
    for (auto* it : e) EXPECT_EQ(it->zValue(), 12);

    // Doubles the vertical scale while jaga is in scope. Heights double, from -120 to -240, but x
    // values and the pile's half width of 3.6 do not change. Other tests expect 12 units per metre
    // of height, so the setting must not outlive this one.
    PenjagaHM jaga(2.0);
    QGraphicsScene s2;
    gambar_perkuatan(s2, p);
    auto e2 = elemen_semua(s2);
    dekat(e2[0]->geom, {0, -240, 69.547, -202.730, 115.911, -177.884});
    dekat(e2[4]->geom, {144, -72, 144, 168, 3.6}, 1e-12);
}

// Elements and loads of 10^12 m are drawn from their heads (or within the model) as far as
// the drawing reaches, a few model widths around the model; an element whose head lies
// beyond that is not drawn, and no item widens the scene towards 10^13.
TEST(Perkuatan, HugeElementsAreDrawnWithinTheReachOfTheModel) {
    Json p = contoh();
    const double L = 1e12;
    p["reinforcement"]["nails"] = Json::array(
        {Json{{"x", 20.0}, {"y", 5.0}, {"length", L}, {"angle", 10.0}, {"direction", "right"}},
         Json{{"x", L}, {"y", 5.0}, {"length", 8.0}, {"angle", 10.0}, {"direction", "right"}}});
    p["reinforcement"]["anchors"] = Json::array({Json{{"x", 0.0}, {"y", 10.0}, {"length", L}, {"root", 4.0},
                                                     {"angle", 15.0}, {"force", 150.0}, {"direction", "left"}}});
    p["reinforcement"]["geotextiles"] =
        Json::array({Json{{"x1", -L}, {"y1", 1.0}, {"x2", L}, {"y2", 1.0}, {"strength", 40}}});
    p["reinforcement"]["piles"] = Json::array({Json{{"x", 12.0}, {"y", 3.0}, {"length", L}, {"shear", 85.5}}});
    // The row carries neither kind nor angle; the drawing has to cope with both keys missing.
    p["loads"]["surcharges"] = Json::array({Json{{"type", "strip"}, {"x1", 0.0}, {"x2", L}, {"q", 10.0}}});
    QGraphicsScene s;
    gambar_perkuatan(s, p);
    gambar_beban(s, p);
    _label_elemen(s, p, Json{{"reinf_numbers", true}, {"load_values", true}});
    const auto e = elemen_semua(s);
    ASSERT_EQ(e.size(), 4u);  // the nail with its head at 10^12 m is not drawn
    // In scene units 10^12 m would be 1.2 * 10^13, so this limit separates clipped geometry from
    // unclipped geometry by a wide margin.
    const double jauh = 1e6;  // scene units: far beyond the model, far below 10^13
    for (const ElemenItem* it : e)
        for (double v : it->geom) EXPECT_LT(std::fabs(v), jauh) << it->kind;
    EXPECT_LT(s.itemsBoundingRect().width(), 2 * jauh);
    EXPECT_LT(s.itemsBoundingRect().height(), 2 * jauh);
    // The nail runs from its head in its own direction to well beyond the model.
    EXPECT_EQ(e[1]->kind, "nail");
    EXPECT_EQ(e[1]->geom[0], 240.0);
    EXPECT_EQ(e[1]->geom[1], -60.0);
    const double dx = e[1]->geom[2] - 240.0, dy = e[1]->geom[3] + 60.0;
    // 12 * 100 units are 100 m, several times the length of the model, so the cut end lies well
    // outside what it shows.
    EXPECT_GT(dx, 12.0 * 100.0);
    // Clipping may shorten the nail but not turn it: the slope must still be tan 10 degrees. dy is
    // positive because scene y points down.
    EXPECT_NEAR(dy / dx, std::tan(10.0 * 3.141592653589793 / 180.0), 1e-9);
    // The anchor's free length fills the reach: no root is drawn within it.
    EXPECT_EQ(e[0]->geom[2], e[0]->geom[4]);
    EXPECT_EQ(e[0]->geom[3], e[0]->geom[5]);
    EXPECT_LT(e[0]->geom[2], -12.0 * 100.0);
    EXPECT_LT(e[2]->geom[0], -12.0 * 100.0);  // the geotextile from beyond the left
    EXPECT_GT(e[2]->geom[2], 12.0 * 100.0);   // to beyond the right
    EXPECT_GT(e[3]->geom[3], 12.0 * 100.0);   // the pile far down
    const Beban b = beban(s);
    ASSERT_EQ(b.blok.size(), 1u);
    EXPECT_GT(b.blok[0]->path().boundingRect().right(), 12.0 * 100.0);
    std::vector<std::string> t;
    for (auto* it : teks_semua(s)) t.push_back(it->toPlainText().toStdString());
    EXPECT_EQ(std::count(t.begin(), t.end(), "N1"), 1);
    // The second nail has no item, so it must have no number either. Its label would otherwise sit
    // near 10^13 and stretch the scene.
    EXPECT_EQ(std::count(t.begin(), t.end(), "N2"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "q = 10 kPa"), 1);  // over the part that is drawn
}

TEST(Perkuatan, TooltipsShowStoredValues) {
    Json p = contoh();
    auto& r = p["reinforcement"];
    r["anchors"] = Json::array({Json{{"x", 0.0}, {"y", 10.0}, {"length", 6.0}, {"root", 4.0}, {"angle", 15.0},
                                   {"force", 150.0}, {"direction", "right"}},
                               Json{{"x", 0.0}, {"y", 10.0}, {"length", 6}, {"angle", 15.0}, {"force", 150}},
                               Json{{"x", 0.0}, {"y", 10.0}, {"length", 6}, {"angle", 15.0}, {"force", 1234567}}});
    // The values pick out the number format of six significant digits: 0.1 + 0.2 is shown as 0.3
    // without its rounding error, and very small or large numbers switch to exponent form.
    r["nails"] = Json::array({Json{{"x", 0.0}, {"y", 5.0}, {"length", 0.1 + 0.2}, {"angle", 10.0}},
                             Json{{"x", 0.0}, {"y", 5.0}, {"length", 8.5}, {"angle", 10.0}},
                             Json{{"x", 0.0}, {"y", 5.0}, {"length", 0.00001}, {"angle", 10.0}}});
    r["geotextiles"] = Json::array({Json{{"x1", 9.0}, {"y1", 1.0}, {"x2", 3.0}, {"y2", 1.0}, {"strength", 40}}});
    Json pile{{"x", 12.0}, {"y", 3.0}, {"length", 12.0}, {"shear", 85.5}};
    r["piles"] = Json::array({pile, pile, pile});
    // The expected texts are the same for both unit systems, because tooltips repeat the stored
    // numbers without converting them. Load labels behave differently and do convert.
    for (const char* sistem : {"SI", "US"}) {
        p["options"]["units"] = sistem;
        QGraphicsScene s;
        gambar_perkuatan(s, p);
        std::vector<std::string> tips;
        for (auto* e : elemen_semua(s)) tips.push_back(e->toolTip().toStdString());
        EXPECT_EQ(tips, (std::vector<std::string>{"Anchor 1: free length 6, root 4, F = 150",
                                                  "Anchor 2: free length 6, root 0, F = 150",
                                                  "Anchor 3: free length 6, root 0, F = 1.23457e+06",
                                                  "Nail 1: length 0.3", "Nail 2: length 8.5", "Nail 3: length 1e-05",
                                                  "Geotextile 1: Rt = 40", "Stabilizing pile 1: length 12, T = 85.5",
                                                  "Stabilizing pile 2: length 12, T = 85.5",
                                                  "Stabilizing pile 3: length 12, T = 85.5"}))
            << sistem;
    }
    // An anchor without a root ends at its free end.
    QGraphicsScene s;
    gambar_perkuatan(s, p);
    // Index 1 is the second anchor, the first one without a root. Its missing root counts as 0, so
    // the end of the free length and the end of the root coincide.
    const auto g = elemen_semua(s)[1]->geom;
    EXPECT_EQ(g[2], g[4]);
    EXPECT_EQ(g[3], g[5]);
}

TEST(Perkuatan, DamagedRowRaisesAfterTheEarlierItems) {
    // The second nail has no length. Reading it throws KeyError, and what was added before stays
    // in the scene: the first nail is neither rolled back nor lost.
    Json p = contoh();
    p["reinforcement"]["nails"] = Json::array({Json{{"x", 0.0}, {"y", 5.0}, {"length", 3.0}, {"angle", 10.0}},
                                              Json{{"x", 0.0}, {"y", 5.0}, {"angle", 10.0}}});
    QGraphicsScene s;
    EXPECT_THROW(gambar_perkuatan(s, p), kavreno::KeyError);
    EXPECT_EQ(elemen_semua(s).size(), 1u);
}

// A symbol is painted from its numbers: one of them not finite draws no symbol, and the
// others keep their places and numbers.
TEST(Perkuatan, SymbolsWithValuesThatAreNotFiniteAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Json anker{{"x", 0.0}, {"y", 10.0}, {"length", 6.0}, {"root", 4.0}, {"angle", 15.0}, {"force", 150.0},
                     {"direction", "right"}};
    const Json paku{{"x", 20.0}, {"y", 5.0}, {"length", 8.0}, {"angle", 10.0}, {"direction", "left"}};
    // Each element kind gets the value in a different field: an angle, a length, a height and an x
    // position. This way both direct coordinates and ones computed through sine and cosine are
    // covered.
    for (const double v : {nan, inf, -inf}) {
        Json p = contoh();
        Json a = anker, n = paku;
        a["angle"] = v;
        n["length"] = v;
        p["reinforcement"]["anchors"] = Json::array({a, anker});
        p["reinforcement"]["nails"] = Json::array({n});
        p["reinforcement"]["geotextiles"] =
            Json::array({Json{{"x1", 9.0}, {"y1", v}, {"x2", 3.0}, {"y2", 1.0}, {"strength", 40}}});
        p["reinforcement"]["piles"] = Json::array({Json{{"x", v}, {"y", 3.0}, {"length", 10.0}, {"shear", 85.5}}});
        QGraphicsScene s;
        gambar_perkuatan(s, p);
        const auto e = elemen_semua(s);
        ASSERT_EQ(e.size(), 1u) << v;
        EXPECT_EQ(e[0]->kind, "anchor");
        // The intact anchor is the second row and keeps index 1. Closing the gap would make it
        // answer to the wrong row of the project.
        EXPECT_EQ(e[0]->idx, 1);
    }
}

// ---- surcharges

TEST(Beban, BlocksAndArrows) {
    struct Kasus {
        Json rows;
        std::size_t blok, panah;
    };
    const Json p0 = contoh();
    // Expected arrows are the whole metres of width plus one, held between 2 and 12: 0.4 m gives
    // 2, 5.5 m gives 6, 11.2 m gives 12 and 30 m is held at 12. A strip of zero width draws
    // nothing, concentrated and line loads draw one arrow and no block, and an unknown type is
    // drawn as a strip. In the enormous row x2 - x1 overflows to infinity although both ends are
    // finite.
    const std::vector<Kasus> kasus = {
        {Json::array(), 0, 0},
        {Json::array({surcharge("strip", 3, 3, 10)}), 0, 0},
        {Json::array({surcharge("strip", 0, 0.4, 10)}), 1, 2},
        {Json::array({surcharge("strip", 0, 1.0, 10)}), 1, 2},
        {Json::array({surcharge("strip", 0, 5.5, 10)}), 1, 6},
        {Json::array({surcharge("strip", -5, 6.2, 10)}), 1, 12},
        {Json::array({surcharge("strip", -10, 20, 10)}), 1, 12},
        // An enormous width still gives 12 arrows: the count is clamped before it becomes an integer.
        {Json::array({surcharge("strip", -1e308, 1e308, 10)}), 1, 12},
        {Json::array({surcharge("concentrated", 5, 0, 10), surcharge("line", 6, 0, 10)}), 0, 2},
        {Json::array({surcharge("weird", 0, 2, 10)}), 1, 3},
    };
    for (std::size_t i = 0; i < kasus.size(); ++i) {
        Json p = p0;
        p["loads"]["surcharges"] = kasus[i].rows;
        QGraphicsScene s;
        gambar_beban(s, p);
        const Beban b = beban(s);
        EXPECT_EQ(b.blok.size(), kasus[i].blok) << i;
        EXPECT_EQ(b.batang.size(), kasus[i].panah) << i;
    }
    Json p = p0;
    p["loads"]["surcharges"] = Json::array({surcharge("strip", 0, 5.5, 10)});
    QGraphicsScene s;
    gambar_beban(s, p);
    const Beban b = beban(s);
    for (std::size_t k = 0; k < 6; ++k) {
        const auto pts = titik_path(b.batang[k]->path());
        // Six arrows leave five gaps, so they stand 5.5 / 5 = 1.1 m apart with the first and last
        // on the strip's ends.
        EXPECT_NEAR(pts[1].x(), 12 * 1.1 * static_cast<double>(k), 1e-9);
        EXPECT_EQ(pts[1].y(), 0.0);              // head on the ground
        // The largest load of a drawing gets a block 0.3 + 1.7 + 0.25 = 2.25 m high.
        EXPECT_NEAR(pts[0].y(), -12 * 2.25, 1e-9);  // tail on the block's top
    }
    EXPECT_EQ(b.blok[0]->brush().color(), QColor(0xB5, 0x54, 0x1C, 45));
    EXPECT_EQ(b.blok[0]->pen().color(), QColor("#B5541C"));
}

// A row holding a number that is not finite has no shape: it is left out, and the rows
// beside it keep the blocks, arrows and heights they have alone.
TEST(Beban, RowsWithValuesThatAreNotFiniteAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Json p0 = contoh();
    const Json gut = surcharge("strip", 0, 5.5, 10);
    // Returns pointers into the caller's scene, which is why the scene is passed in: s0 has to
    // outlive sendiri, the reference the later scenes are compared with.
    const auto gambar = [&](const Json& rows, QGraphicsScene& s) {
        Json p = p0;
        p["loads"]["surcharges"] = rows;
        gambar_beban(s, p);
        return beban(s);
    };
    QGraphicsScene s0;
    const Beban sendiri = gambar(Json::array({gut}), s0);
    ASSERT_EQ(sendiri.batang.size(), 6u);
    for (const double v : {nan, inf, -inf}) {
        const Json rusak[] = {
            surcharge("strip", 10, 14, v),
            surcharge("trapezoidal", 10, 14, 5, Json{{"q2", v}}),
            surcharge("strip", 10, 14, 5, Json{{"angle", v}}),
            surcharge("strip", v, 14, 5),
            surcharge("strip", 10, v, 5),
            surcharge("concentrated", v, 0, 5),
            surcharge("line", 8, 0, 5, Json{{"angle", v}}),
        };
        for (std::size_t i = 0; i < std::size(rusak); ++i) {
            QGraphicsScene s;
            const Beban b = gambar(Json::array({rusak[i], gut}), s);
            ASSERT_EQ(b.blok.size(), 1u) << i << " " << v;
            ASSERT_EQ(b.batang.size(), sendiri.batang.size()) << i << " " << v;
            // Heights are scaled by the largest load in the project, so a rejected row that still
            // counted towards that maximum would change its neighbour. Comparing whole arrow paths
            // with the reference catches this, where counting items would not.
            for (std::size_t k = 0; k < b.batang.size(); ++k)
                EXPECT_EQ(titik_path(b.batang[k]->path()), titik_path(sendiri.batang[k]->path())) << i << " " << v;
            const QRectF r = s.itemsBoundingRect();
            EXPECT_TRUE(std::isfinite(r.width()) && std::isfinite(r.height())) << i << " " << v;
        }
    }
}

TEST(Beban, HeightsOrderAndInclination) {
    Json p = contoh();
    // Trapezoid entered right to left: 5 stays at x = 4 and 20 at x = 10.
    p["loads"]["surcharges"] =
        Json::array({surcharge("trapezoidal", 10, 4, 20, Json{{"q2", 5.0}, {"kind", "variable"}})});
    QGraphicsScene s;
    gambar_beban(s, p);
    auto b = beban(s);
    ASSERT_EQ(b.blok.size(), 1u);
    // The outline runs along the base from left to right and back along the top, so point 2 is the
    // top at x = 10 and point 3 the top at x = 4. The latter is 0.3 + 1.7 * 5 / 20 + 0.25 = 0.975
    // m high. Reversing the ends must swap q and q2 with them.
    auto pts = titik_path(b.blok[0]->path());
    ASSERT_GE(pts.size(), 4u);
    EXPECT_EQ(pts[0], P(4, 0));
    EXPECT_EQ(pts[1], P(10, 0));
    EXPECT_EQ(pts[2], P(10, 2.25));
    EXPECT_NEAR(pts[3].y(), P(4, 0.3 + 1.7 * 5 / 20 + 0.25).y(), 1e-12);
    EXPECT_EQ(b.blok[0]->pen().color(), QColor("#E8A12A"));
    EXPECT_EQ(b.batang.size(), 7u);
    EXPECT_EQ(titik_path(b.batang[0]->path())[1].x(), 48);

    // A concentrated 500 beside a strip of 10: the strip is 0.334 m high.
    p["loads"]["surcharges"] =
        Json::array({surcharge("strip", 0, 2, 10), surcharge("concentrated", 10, 0, 500, Json{{"angle", 30.0}})});
    QGraphicsScene s2;
    gambar_beban(s2, p);
    b = beban(s2);
    ASSERT_EQ(b.blok.size(), 1u);
    // The concentrated load sets the scale for the strip as well: 0.3 + 1.7 * 10 / 500 = 0.334,
    // and 0.25 on top gives 0.584 m.
    EXPECT_NEAR(b.blok[0]->path().boundingRect().top(), P(0, 0.584).y(), 1e-9);
    ASSERT_EQ(b.batang.size(), 4u);  // three on the 2 m strip, one concentrated
    // The concentrated arrow: 2.4 m long, 2 px wide, tail on the -x side at 30 degrees.
    pts = titik_path(b.batang[3]->path());
    // The angle is measured from the vertical: the tail is 2.4 * sin 30 = 1.2 m left of the head
    // at x = 10 and 2.4 * cos 30 = 2.078 m above it.
    EXPECT_NEAR(pts[0].x(), 12 * 8.8, 1e-9);
    EXPECT_NEAR(pts[0].y(), -12 * 2.0784609690826525, 1e-9);
    EXPECT_EQ(pts[1], P(10, 0));
    EXPECT_EQ(b.batang[3]->pen().widthF(), 2.0);
    // Added row by row: a block, then its arrows left to right.
    const auto alle = s2.items(Qt::AscendingOrder);
    EXPECT_EQ(alle[0], b.blok[0]);

    // A block over a ground vertex bends there, base and top.
    p["loads"]["surcharges"] = Json::array({surcharge("strip", 5, 15, 10, Json{{"kind", "nonsense"}})});
    QGraphicsScene s3;
    gambar_beban(s3, p);
    b = beban(s3);
    pts = titik_path(b.blok[0]->path());
    ASSERT_EQ(pts.size(), 7u);  // three base points, three top points, closing point
    EXPECT_EQ(pts[1], P(10, 0));
    EXPECT_EQ(pts[4], P(10, 2.25));
    EXPECT_EQ(b.blok[0]->pen().color(), QColor("#B5541C"));  // unknown action: permanent colour
}

// ---- numbers and load values

TEST(Label, ElementNumbers) {
    Json p = contoh();
    auto& r = p["reinforcement"];
    Json a{{"x", 1.0}, {"y", 2.0}, {"length", 6.0}, {"angle", 15.0}, {"force", 150.0}};
    r["anchors"] = Json::array({a, a});
    r["nails"] = Json::array({Json{{"x", 3.0}, {"y", 4.0}, {"length", 3.0}, {"angle", 10.0}}});
    r["geotextiles"] = Json::array({Json{{"x1", 9.0}, {"y1", 1.0}, {"x2", 3.0}, {"y2", 1.0}, {"strength", 40}}});
    r["piles"] = Json::array({Json{{"x", 12.0}, {"length", 10.0}, {"shear", 85.5}}});
    p["loads"]["surcharges"] = Json::array({surcharge("strip", 2, 6, 10)});
    QGraphicsScene s;
    _label_elemen(s, p, Json{{"reinf_numbers", false}, {"load_values", false}});
    // With both switches off nothing is added, although the project has elements and loads to
    // label.
    EXPECT_TRUE(s.items().isEmpty());
    // The elements themselves were never drawn in this scene. Labels are built from the project
    // data and do not look for the matching items.
    _label_elemen(s, p, Json{{"reinf_numbers", true}, {"load_values", false}});
    std::vector<std::string> t;
    for (auto* it : teks_semua(s)) t.push_back(it->toPlainText().toStdString());
    EXPECT_EQ(t, (std::vector<std::string>{"A1", "A2", "N1", "G1", "P1"}));
    const auto items = teks_semua(s);
    // The geotextile's number sits at its first end as entered, x1 = 9, even though this is the
    // right-hand end.
    EXPECT_EQ(items[3]->pos(), P(9, 1));
    EXPECT_EQ(items[4]->pos(), P(12, 2.0 * 8 / 15));  // on the ground
    // The shift is a transform on the text item, separate from its position, so pos() still gives
    // the exact model point the label belongs to.
    EXPECT_EQ(items[0]->transform(), QTransform::fromTranslate(-22, -20));
    EXPECT_EQ(items[0]->defaultTextColor(), QColor("#2F3B45"));
}

TEST(Label, LoadValuesInDisplayUnits) {
    struct Kasus {
        Json row;
        const char *si, *us;
    };
    // Loads are stored in SI and converted only for display: 10 kPa becomes 0.208854 ksf. Prefix
    // and unit follow the type: q per area, F for a single force, f per length, and an unknown
    // type reads like a strip. A trapezoid without q2 repeats q for both ends.
    const std::vector<Kasus> kasus = {
        {surcharge("strip", 2, 6, 10), "q = 10 kPa", "q = 0.208854 ksf"},
        {surcharge("strip", 6, 2, 10), "q = 10 kPa", "q = 0.208854 ksf"},
        {surcharge("trapezoidal", 2, 6, 10, Json{{"q2", 20.0}}), "q = 10\u201320 kPa", "q = 0.208854\u20130.417709 ksf"},
        {surcharge("trapezoidal", 2, 6, 10), "q = 10\u201310 kPa", "q = 0.208854\u20130.208854 ksf"},
        {surcharge("concentrated", 12, 0, 50), "F = 50 kN", "F = 11.2404 kip"},
        {surcharge("line", 3, 0, 5), "f = 5 kN/m", "f = 0.342609 kip/ft"},
        {surcharge("strip", 2, 6, 12.5), "q = 12.5 kPa", "q = 0.261068 ksf"},
        {surcharge("strip", 2, 6, 1234567), "q = 1.23457e+06 kPa", "q = 25784.5 ksf"},
        {surcharge("odd", 2, 6, 10), "q = 10 kPa", "q = 0.208854 ksf"},
    };
    Json p = contoh();
    const Json ds{{"reinf_numbers", false}, {"load_values", true}};
    for (const auto& k : kasus) {
        for (const char* sistem : {"SI", "US"}) {
            p["options"]["units"] = sistem;
            p["loads"]["surcharges"] = Json::array({k.row});
            QGraphicsScene s;
            _label_elemen(s, p, ds);
            const auto t = teks_semua(s);
            ASSERT_EQ(t.size(), 1u);
            const QString ingin = QString::fromUtf8(std::string(sistem) == "SI" ? k.si : k.us);
            EXPECT_EQ(t[0]->toPlainText(), ingin) << sistem;
        }
    }
    // Without a units entry the labels fall back to SI.
    p["options"].erase("units");
    p["loads"]["surcharges"] = Json::array({surcharge("strip", 2, 6, 10), surcharge("concentrated", 12, 0, 50),
                                           surcharge("strip", 2, 6, 10, Json{{"kind", "variable"}}),
                                           surcharge("strip", 2, 6, 10, Json{{"kind", "other"}})});
    QGraphicsScene s;
    _label_elemen(s, p, ds);
    const auto t = teks_semua(s);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0]->toPlainText(), "q = 10 kPa");
    // The label stands over the middle of the strip, (2 + 6) / 2 = 4 m or 48 units, and 2.6 m
    // above the flat ground, which gives -31.2.
    EXPECT_EQ(t[0]->pos(), QPointF(48, -31.2));
    EXPECT_EQ(t[0]->transform(), QTransform::fromTranslate(-20, -22));
    EXPECT_EQ(t[0]->defaultTextColor(), QColor("#B5541C"));
    EXPECT_EQ(t[1]->pos().x(), 144);
    EXPECT_EQ(t[2]->defaultTextColor(), QColor("#E8A12A"));
    // An unknown action gives the label the neutral dark colour of the element numbers, whereas
    // the block of such a load falls back to the permanent colour.
    EXPECT_EQ(t[3]->defaultTextColor(), QColor("#2F3B45"));
}

TEST(Label, DrawingPassWiresTheClosingLayers) {
    Json p = contoh();
    p["drawing"] = Json{{"reinf_numbers", true}, {"load_values", true}};
    // The row names no direction. The expected end lies to the right of the head, so the drawing
    // has to derive the side from the rising ground.
    p["reinforcement"]["nails"] = Json::array({Json{{"x", 15.0}, {"y", 3.0}, {"length", 6.0}, {"angle", 10.0}}});
    p["loads"]["surcharges"] = Json::array({surcharge("strip", 30, 40, 20)});
    QGraphicsScene s;
    gambar_proyek(s, p);
    const auto e = elemen_semua(s);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->geom[2], P(15 + 6 * std::cos(10 * 3.141592653589793 / 180.0), 0).x());  // into the slope
    const auto items = s.items(Qt::AscendingOrder);
    const auto pos = [&](QGraphicsItem* it) { return items.indexOf(it); };
    const Beban b = beban(s);
    ASSERT_EQ(b.blok.size(), 1u);
    // Reinforcement, then surcharges, then labels: in the order added among items of equal Z.
    ASSERT_FALSE(b.batang.empty());
    // Nail and shafts share Z 12, so their relative position depends purely on the order in which
    // the drawing pass calls the layers. Swapping those calls would put the reinforcement on top.
    EXPECT_LT(pos(e[0]), pos(b.batang[0]));
    QGraphicsTextItem *n1 = nullptr, *q = nullptr;
    for (auto* t : teks_semua(s)) {
        if (t->toPlainText() == "N1") n1 = t;
        if (t->toPlainText() == "q = 20 kPa") q = t;
    }
    ASSERT_NE(n1, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_LT(pos(n1), pos(q));
}

// The whole drawing pass with values that are not finite in layers the input checks do
// not read (annotations) and in ones they refuse (a surcharge, a water line): nothing in
// the scene has bounds that are not finite, so a view or a report picture can be fitted.
TEST(Label, DrawingPassLeavesOutWhatIsNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Checks corner and size separately, since a rectangle can have a finite corner and still an
    // infinite or NaN extent.
    const auto hingga = [](const QRectF& r) {
        return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) && std::isfinite(r.height());
    };
    for (const double v : {nan, inf, -inf}) {
        Json p = contoh();
        p["drawing"] = Json{{"reinf_numbers", true}, {"load_values", true}};
        p["loads"]["surcharges"] = Json::array({surcharge("strip", 30, 40, v)});
        p["annotations"] = Json::array({Json{{"type", "text"}, {"x1", v}, {"y1", 2.0}, {"text", "Note"}},
                                        Json{{"type", "arrow"}, {"x1", 0.0}, {"y1", v}, {"x2", 4.0}, {"y2", 4.0}},
                                        Json{{"type", "circle"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", v}, {"y2", 4.0}}});
        p["water"]["type"] = "gwt";
        p["water"]["points"] = Json::array({Json::array({-10.0, -1.0}), Json::array({v, -1.0})});
        QGraphicsScene s;
        gambar_proyek(s, p);
        // Items are checked one by one before the total, because uniting rectangles relies on
        // comparisons, and NaN makes these false, which could hide a bad item in the overall
        // bounds.
        for (QGraphicsItem* it : s.items()) EXPECT_TRUE(hingga(it->sceneBoundingRect())) << v;
        const QRectF r = s.itemsBoundingRect();
        ASSERT_TRUE(hingga(r)) << v;
        // The drawing is the slope's own size: nothing reaches far out of it.
        EXPECT_LT(r.width(), 100 * 12.0) << v;
        EXPECT_LT(r.height(), 100 * 12.0) << v;
    }
    // The primitives themselves: no path through such a point, no label at it.
    QGraphicsScene s;
    EXPECT_TRUE(_path({{0.0, 0.0}, {nan, 1.0}, {2.0, 2.0}}).isEmpty());
    // A refused label is reported as a null pointer, so callers that go on to use the returned
    // item have to check it first.
    EXPECT_EQ(_teks_halo(s, "x", QPointF(inf, 0.0), QColor(Qt::black)), nullptr);
    _panah_miring(s, 0.0, 0.0, nan, 1.0, QColor(Qt::black));
    EXPECT_TRUE(s.items().isEmpty());
}

// ---- legend

TEST(Legenda, MetricsFromTheFontHeight) {
    for (const auto& [n, tinggi, strip] : {std::tuple{1u, 25.0, 38}, {3u, 51.0, 64}}) {
        // A font height of 10 gives rows of 13, a swatch of 8 and padding of 6. The box is two
        // paddings plus its rows high: 12 + 13 = 25 for one row, 12 + 39 = 51 for three. The strip
        // reserved for it is 13 more in both cases.
        const UkuranLegenda u = ukuran_legenda(10, n, 40);
        EXPECT_EQ(u.h, 13);
        EXPECT_EQ(u.kotak, 8);
        EXPECT_EQ(u.pad, 6);
        EXPECT_EQ(u.lebar, 3 * 6 + 8 + 40);
        EXPECT_EQ(u.tinggi, tinggi);
        EXPECT_EQ(tinggi_strip(u), strip);
    }
    UkuranLegenda rusak = ukuran_legenda(10, 1, 0);
    // The strip height is an int. Converting infinity or 1e30 to int is undefined in C++, so the
    // function has to throw before it converts.
    rusak.tinggi = std::numeric_limits<double>::infinity();
    EXPECT_THROW(tinggi_strip(rusak), kavreno::ArithmeticError);
    rusak.tinggi = 1e30;
    EXPECT_THROW(tinggi_strip(rusak), kavreno::ArithmeticError);
}

TEST(Legenda, RowsAndPainting) {
    Json p = contoh();
    const std::string a = p["materials"][0]["id"], b = p["materials"][1]["id"];
    p["materials"][1]["color"] = "";
    QImage img(300, 120, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // Off by default: no strip and the painter untouched.
        QPainter pt(&img);
        // The unusual pen colour is a marker: if the disabled legend touched the painter's state,
        // the pen read back afterwards would differ.
        pt.setPen(QColor("#123456"));
        EXPECT_EQ(tinggi_legenda(p), 0);
        legenda_tanah(pt, p, 0, 0);
        EXPECT_EQ(pt.pen().color(), QColor("#123456"));
    }
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
    p["drawing"] = Json{{"legend", true}};
    // The assignment names the second soil twice, the first once and one unknown id. The legend
    // must list each soil in use once, in the order of the material list, and skip the unknown id.
    p["assign"] = Json::array({b, a, b, "ffffffffffff"});
    // The text scale is a global that feeds into the font size, so it is fixed here to make the
    // expected 7.5 and 15 points independent of earlier changes.
    SKALA_TEKS = 1.0;
    const auto L = _legenda(p, 1.0);
    ASSERT_TRUE(L.has_value());
    ASSERT_EQ(L->baris.size(), 2u);
    EXPECT_EQ(L->baris[0].second, "Clayey fill");  // the order of the soil list
    EXPECT_EQ(L->baris[1], (std::pair<std::string, std::string>{soil_color("", 1), "Stiff clay"}));
    EXPECT_EQ(L->fn.pointSizeF(), 7.5);
    EXPECT_EQ(_legenda(p, 2.0)->fn.pointSizeF(), 15.0);
    EXPECT_EQ(tinggi_legenda(p), tinggi_strip(L->ukuran));
    {
        // The painter lives in its own block so that painting on img has ended before its pixels
        // are read.
        QPainter pt(&img);
        legenda_tanah(pt, p, 10, 10);
    }
    const auto& u = L->ukuran;
    // Swatch of the second row, in the automatic colour of position 1.
    const int sx = static_cast<int>(10 + u.pad + u.kotak / 2);
    const int sy = static_cast<int>(10 + u.pad + u.pad + u.h + u.h / 2);
    EXPECT_EQ(img.pixelColor(sx, sy), QColor(QString::fromStdString(soil_color("", 1))));
    EXPECT_EQ(img.pixelColor(static_cast<int>(10 + u.lebar + 3), sy), QColor(Qt::white));  // right of the box
    // An empty assignment and a missing one both leave no soils to list, and the legend then
    // reserves no space although it is switched on.
    p["assign"] = Json::array();
    EXPECT_EQ(tinggi_legenda(p), 0);
    p.erase("assign");
    EXPECT_EQ(tinggi_legenda(p), 0);
}

int main(int argc, char** argv) {
    // Has to happen before QApplication is constructed, since that is when Qt picks its platform
    // plugin. The offscreen plugin lets the tests run without a display; a value already set in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets, fonts and text items need a living QApplication, so it is created before the first
    // test and outlasts the last one.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
