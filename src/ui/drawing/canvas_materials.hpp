// The look of soils in the section drawing: colour mixing, the earth-toned gradient brush
// and the sparse geological texture cut at the soil's boundary.
#pragma once

#include <QBrush>
#include <QColor>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QPolygonF>

#include <optional>
#include <string>

class QGraphicsScene;

namespace kavreno::ui {

// The item data key under which every texture item carries "soil-texture".
inline constexpr int DATA_MATERIAL = 12;

// Channel-by-channel mix (alpha included), rounded to the nearest integer, ties to even.
QColor blend(const QColor& first, const QColor& second, double amount);
// 77 % of the colour and 23 % of a fixed earth tone.
QColor earth_color(const QColor& color);
// The vertical gradient of a soil colour between two heights.
QBrush soil_brush(const QColor& color, double top, double bottom);

// The marks of one soil polygon, painted only inside the polygon.
// A path item whose bounds are its path's, widened by half its pen. The library strokes the
// whole path to find them, and on a surveyed line of thousands of vertices that costs more
// than painting it; the drawing's pens have round joins, so both give the same rectangle.
// An unfilled line of thousands of vertices holds many to a pixel, and stroked whole each
// costs a join: it is painted through the vertices a fifth of a pixel or more apart.
class ItemJalur : public QGraphicsPathItem {
public:
    using QGraphicsPathItem::QGraphicsPathItem;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// The path without the vertices nearer than `toleransi` to the last vertex kept (the ends of
// every subpath kept); empty when the path holds curves.
QPainterPath jalur_ringkas(const QPainterPath& jalur, double toleransi);

class Texture : public ItemJalur {
public:
    Texture(const QPainterPath& marks, const QPainterPath& clip);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    const QPainterPath& clip() const { return clip_; }

private:
    QPainterPath clip_;
};

// The grid points of a texture over a bounding rectangle, in drawing order, as the texture
// walks them; used by soil_texture and by tests of the grid.
template <class F>
void grid_texture(double left, double top, double right, double bottom, F&& f);

// Whether an edge of the closed ring c meets the closed box k.
bool cincin_kena_kotak(const QPolygonF& c, const QRectF& k);

// Adds the texture of one soil polygon to the scene (null when the polygon's bounds are not
// finite, or when the polygon is a few grid cells small and none of its marks meets it;
// nothing is added then). The key chooses the marks: a soil name or a pattern key.
Texture* soil_texture(QGraphicsScene& scene, const QPolygonF& polygon, const std::string& model_key,
                      const QColor& color);

}  // namespace kavreno::ui

#include <algorithm>
#include <cmath>

namespace kavreno::ui {

template <class F>
void grid_texture(double left, double top, double right, double bottom, F&& f) {
    const double w = right - left, h = bottom - top;
    const double step = std::max(13.0, std::sqrt(w * h / 5000.0));
    const double step_x = std::max(step, w / 240.0);
    const double step_y = std::max(step, h / 240.0);
    int row = 0;
    double y = std::floor(top / step_y) * step_y;
    while (y <= bottom) {
        double x = std::floor(left / step_x) * step_x + (row % 2 == 1 ? 6.5 : 0.0);
        while (x <= right) {
            f(x, y);
            const double next = x + step_x;
            if (!(next > x)) break;  // far from the origin the step is lost in rounding
            x = next;
        }
        ++row;
        const double next = y + step_y;
        if (row > 260 || !(next > y)) break;
        y = next;
    }
}

}  // namespace kavreno::ui
