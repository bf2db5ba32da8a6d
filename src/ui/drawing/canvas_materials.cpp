#include "canvas_materials.hpp"

#include <QStyleOptionGraphicsItem>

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

namespace {

// Whether the segment a-b meets the closed box k (Liang-Barsky clipping).
bool ruas_kena_kotak(const QPointF& a, const QPointF& b, const QRectF& k) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - k.left(), k.right() - a.x(), a.y() - k.top(), k.bottom() - a.y()};
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

bool cincin_kena_kotak(const QPolygonF& c, const QRectF& k) {
    for (qsizetype i = 0; i < c.size(); ++i) {
        const QPointF& a = c[i];
        const QPointF& b = c[(i + 1) % c.size()];
        if (std::max(a.x(), b.x()) < k.left() || std::min(a.x(), b.x()) > k.right() ||
            std::max(a.y(), b.y()) < k.top() || std::min(a.y(), b.y()) > k.bottom())
            continue;
        if (ruas_kena_kotak(a, b, k)) return true;
    }
    return false;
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

QRectF ItemJalur::boundingRect() const {
    const double h = pen().style() == Qt::NoPen ? 0.0 : pen().widthF() / 2.0;
    return path().controlPointRect().adjusted(-h, -h, h, h);
}

QPainterPath jalur_ringkas(const QPainterPath& jalur, double toleransi) {
    QPainterPath out;
    const int n = jalur.elementCount();
    QPointF akhir;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = jalur.elementAt(i);
        if (e.isCurveTo() || e.type == QPainterPath::CurveToDataElement) return QPainterPath();
        const QPointF t(e.x, e.y);
        if (e.isMoveTo()) {
            out.moveTo(t);
            akhir = t;
            continue;
        }
        const bool ujung = i + 1 == n || jalur.elementAt(i + 1).isMoveTo();
        if (ujung || std::hypot(t.x() - akhir.x(), t.y() - akhir.y()) >= toleransi) {
            out.lineTo(t);
            akhir = t;
        }
    }
    return out;
}

void ItemJalur::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    const double skala = std::sqrt(std::fabs(painter->worldTransform().determinant()));
    if (brush().style() != Qt::NoBrush || path().elementCount() < 4096 || !(skala > 0.0)) {
        // The paint engine keeps a converted copy of every path it draws with the path
        // itself, for as long as the path lives. A view repaints its items and gains by it;
        // a picture drawn once (no widget) of tens of thousands of items would hold them
        // all until the scene goes: it draws a copy of its own, let go after the stroke.
        if (widget != nullptr || (option != nullptr && (option->state & QStyle::State_Selected)) ||
            path().elementCount() == 0) {
            QGraphicsPathItem::paint(painter, option, widget);
            return;
        }
        QPainterPath kopi = path();
        const QPainterPath::Element e = kopi.elementAt(0);
        kopi.setElementPositionAt(0, e.x, e.y);  // a copy of its own, not a share
        painter->setPen(pen());
        painter->setBrush(brush());
        painter->drawPath(kopi);
        return;
    }
    const QPainterPath ringkas = jalur_ringkas(path(), 0.2 / skala);
    if (ringkas.isEmpty()) {
        QGraphicsPathItem::paint(painter, option, widget);
        return;
    }
    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ringkas);
}

Texture::Texture(const QPainterPath& marks, const QPainterPath& clip) : ItemJalur(marks), clip_(clip) {}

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
    // The ground line of a survey cuts a layer into thousands of slivers, most of which no
    // mark reaches: their textures would be stroked and clipped away at every painting.
    // A part of a few grid cells gets a texture only when one of its marks (a pen's width
    // around it) meets the part.
    double luas2 = 0.0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& c = polygon[(i + 1) % polygon.size()];
        luas2 += a.x() * c.y() - c.x() * a.y();
    }
    const bool kecil = std::fabs(luas2) < 2.0 * 4.0 * 13.0 * 13.0;
    bool kena = !kecil;
    auto tanda_di = [&](double x0, double y0, double x1, double y1) {
        if (kena) return;
        const QRectF k = QRectF(QPointF(x0, y0), QPointF(x1, y1)).adjusted(-1.5, -1.5, 1.5, 1.5);
        kena = cincin_kena_kotak(polygon, k) || polygon.containsPoint(k.center(), Qt::OddEvenFill);
    };
    QPainterPath path;
    grid_texture(b.left(), b.top(), b.right(), b.bottom(), [&](double x, double y) {
        switch (tanda) {
            case Tanda::titik:
                path.addEllipse(QPointF(x, y), 0.3, 0.3);
                path.addEllipse(QPointF(x + 4, y + 5), 0.23, 0.23);
                tanda_di(x - 0.3, y - 0.3, x + 4.23, y + 5.23);
                break;
            case Tanda::garis_miring:
                path.moveTo(x, y + 3);
                path.lineTo(x + 3, y);
                path.moveTo(x + 2, y + 3);
                path.lineTo(x + 5, y);
                tanda_di(x, y, x + 5, y + 3);
                break;
            case Tanda::batu:
                path.moveTo(x, y);
                path.lineTo(x + 7, y);
                path.moveTo(x + 3, y);
                path.lineTo(x + 3, y + 4);
                tanda_di(x, y, x + 7, y + 4);
                break;
            case Tanda::strip:
                path.moveTo(x, y);
                path.lineTo(x + 4, y);
                tanda_di(x, y, x + 4, y);
                break;
            case Tanda::tidak: break;
        }
    });
    if (kecil && !kena && tanda != Tanda::tidak) return nullptr;
    auto* item = new Texture(path, clip);
    QColor ink = blend(color, QColor(QStringLiteral("#71695D")), 0.55);
    ink.setAlpha(52);
    QPen pen(ink, 0.65);
    pen.setCosmetic(true);
    item->setPen(pen);
    // Only the dots have an inside; the other marks are bare strokes, and filling their
    // subpaths (no area) under the soil's clip would cost a painting and show nothing.
    item->setBrush(tanda == Tanda::titik ? QBrush(ink) : QBrush(Qt::NoBrush));
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setData(DATA_MATERIAL, QStringLiteral("soil-texture"));
    scene.addItem(item);
    return item;
}

}  // namespace kavreno::ui
