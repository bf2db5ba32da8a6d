#include "canvas_materials.hpp"

#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace kavreno::ui {

QColor blend(const QColor& first, const QColor& second, double amount) {
    int a[4], b[4];
    first.getRgb(&a[0], &a[1], &a[2], &a[3]);
    second.getRgb(&b[0], &b[1], &b[2], &b[3]);
    int c[4];
    for (int i = 0; i < 4; ++i) c[i] = static_cast<int>(std::nearbyint(a[i] + (b[i] - a[i]) * amount));
    return QColor(c[0], c[1], c[2], c[3]);
}

QColor earth_color(const QColor& color) { return blend(color, QColor(QStringLiteral("#B9B3A7")), 0.23); }

QBrush soil_brush(const QColor& color, double top, double bottom) {
    const QColor base = earth_color(color);
    const QColor putih(QStringLiteral("#FFFFFF"));
    QLinearGradient g(0.0, top, 0.0, bottom);
    g.setColorAt(0.0, blend(base, putih, 0.5));
    g.setColorAt(0.2, blend(base, putih, 0.36));
    g.setColorAt(1.0, blend(base, putih, 0.22));
    return QBrush(g);
}

Texture::Texture(const QPainterPath& marks, const QPainterPath& clip) : QGraphicsPathItem(marks), clip_(clip) {}

void Texture::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    painter->save();
    painter->setClipPath(clip_, Qt::IntersectClip);
    QGraphicsPathItem::paint(painter, option, widget);
    painter->restore();
}

Texture* soil_texture(QGraphicsScene& scene, const QPolygonF& polygon, const std::string& model_key,
                      const QColor& color) {
    std::string key = model_key;
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    QPainterPath clip;
    clip.addPolygon(polygon);
    clip.closeSubpath();
    const QRectF b = polygon.boundingRect();
    if (!std::isfinite(b.left()) || !std::isfinite(b.top()) || !std::isfinite(b.right()) ||
        !std::isfinite(b.bottom()))
        return nullptr;
    auto ada = [&key](const char* kata) { return key.find(kata) != std::string::npos; };
    enum class Tanda { titik, garis_miring, batu, strip, tidak };
    const Tanda tanda = ada("sand") || ada("gravel") ? Tanda::titik
                        : ada("clay")                ? Tanda::garis_miring
                        : ada("rock")                ? Tanda::batu
                        : ada("silt") || ada("loess") ? Tanda::strip
                                                      : Tanda::tidak;
    QPainterPath path;
    grid_texture(b.left(), b.top(), b.right(), b.bottom(), [&](double x, double y) {
        switch (tanda) {
            case Tanda::titik:
                path.addEllipse(QPointF(x, y), 0.3, 0.3);
                path.addEllipse(QPointF(x + 4, y + 5), 0.23, 0.23);
                break;
            case Tanda::garis_miring:
                path.moveTo(x, y + 3);
                path.lineTo(x + 3, y);
                path.moveTo(x + 2, y + 3);
                path.lineTo(x + 5, y);
                break;
            case Tanda::batu:
                path.moveTo(x, y);
                path.lineTo(x + 7, y);
                path.moveTo(x + 3, y);
                path.lineTo(x + 3, y + 4);
                break;
            case Tanda::strip:
                path.moveTo(x, y);
                path.lineTo(x + 4, y);
                break;
            case Tanda::tidak: break;
        }
    });
    auto* item = new Texture(path, clip);
    QColor ink = blend(color, QColor(QStringLiteral("#71695D")), 0.55);
    ink.setAlpha(52);
    QPen pen(ink, 0.65);
    pen.setCosmetic(true);
    item->setPen(pen);
    item->setBrush(QBrush(ink));
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setData(DATA_MATERIAL, QStringLiteral("soil-texture"));
    scene.addItem(item);
    return item;
}

}  // namespace kavreno::ui
