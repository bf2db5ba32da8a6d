#include "kanvas_elemen.hpp"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace kavreno::ui {

namespace {

QColor warna(const char* hex) { return QColor(QString::fromLatin1(hex)); }

}  // namespace

QBrush _silinder(double x, double y, double nx, double ny, double hw, const std::array<const char*, 5>& w) {
    QLinearGradient g(QPointF(x + nx * hw, y + ny * hw), QPointF(x - nx * hw, y - ny * hw));
    const double pos[5] = {0.0, 0.24, 0.43, 0.78, 1.0};
    for (std::size_t i = 0; i < 5; ++i) g.setColorAt(pos[i], warna(w[i]));
    return QBrush(g);
}

ElemenItem::ElemenItem(std::string kind_, std::vector<double> geom_, int idx_, const QString& tip)
    : QGraphicsPathItem(nullptr), kind(std::move(kind_)), geom(std::move(geom_)), idx(idx_) {
    setZValue(12);
    setAcceptHoverEvents(false);
    setToolTip(tip);
    QPainterPath path;
    if (kind == "anchor") {
        path.moveTo(geom[0], geom[1]);
        path.lineTo(geom[4], geom[5]);
    } else {
        path.moveTo(geom[0], geom[1]);
        path.lineTo(geom[2], geom[3]);
    }
    setPath(path);
}

double ElemenItem::_k() const {
    double m = 1.0;
    if (QGraphicsScene* s = scene(); s != nullptr && !s->views().isEmpty()) m = s->views().first()->transform().m11();
    return std::min(1.0 / std::max(m, 1e-06), 3.0);
}

QPainterPath ElemenItem::shape() const {
    QPainterPathStroker st;
    st.setWidth(16.0 * _k());
    return st.createStroke(path());
}

QRectF ElemenItem::boundingRect() const {
    double tepi = 60.0;
    if (kind == "pile") tepi += geom[4];
    return path().boundingRect().adjusted(-tepi, -tepi, tepi, tepi);
}

void ElemenItem::sorot(bool on) {
    _hover = on;
    update();
}

void ElemenItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor col = warna(_hover ? SOROT_GARIS : TEPI);
    const std::optional<QBrush> sorot = _hover ? std::optional<QBrush>(QBrush(warna(SOROT_ISI))) : std::nullopt;
    const double k = _k();

    const auto cpen = [&](double w, Qt::PenCapStyle cap = Qt::FlatCap) {
        QPen pen(col);
        pen.setWidthF(w);
        pen.setCosmetic(true);
        pen.setCapStyle(cap);
        return pen;
    };
    const auto satuan = [](double x0, double y0, double x1, double y1) {
        const double dx = x1 - x0, dy = y1 - y0;
        double L = std::hypot(dx, dy);
        if (L == 0) L = 1.0;
        return std::pair{dx / L, dy / L};
    };
    const auto pelat = [&](double x, double y, double ux, double uy, double setengah = 4.0) {
        const double nx = -uy, ny = ux;
        painter->setPen(cpen(2.4, Qt::SquareCap));
        const double h = setengah * k;
        painter->drawLine(QPointF(x + nx * h, y + ny * h), QPointF(x - nx * h, y - ny * h));
    };
    const auto batang = [&](double x0, double y0, double x1, double y1, double lebar) {
        painter->setPen(cpen(lebar, Qt::FlatCap));
        painter->drawLine(QPointF(x0, y0), QPointF(x1, y1));
        QPen kilap(warna(_hover ? SOROT_ISI : BAJA[2]));
        kilap.setWidthF(std::max(0.8, lebar - 1.6));
        kilap.setCosmetic(true);
        painter->setPen(kilap);
        painter->drawLine(QPointF(x0, y0), QPointF(x1, y1));
    };
    const auto isi = [&](const QBrush& bawaan) { painter->setBrush(sorot ? *sorot : bawaan); };

    if (kind == "anchor") {
        const double hx = geom[0], hy = geom[1], fx = geom[2], fy = geom[3], rx = geom[4], ry = geom[5];
        const auto [ux, uy] = satuan(hx, hy, rx, ry);
        const double nx = -uy, ny = ux;
        batang(hx, hy, rx, ry, 2.6);
        const double w = 4.0 * k;
        const double lb = std::hypot(rx - fx, ry - fy);
        if (lb > 0) {
            QPainterPath body;
            body.addRoundedRect(QRectF(0.0, -w, lb, 2 * w), w, w);
            painter->save();
            painter->translate(fx, fy);
            painter->rotate(std::atan2(uy, ux) * 180.0 / std::numbers::pi);
            painter->setPen(cpen(1.1));
            isi(_silinder(0.0, 0.0, 0.0, 1.0, w, BETON));
            painter->drawPath(body);
            painter->restore();
        }
        painter->setPen(cpen(1.0));
        isi(_silinder(hx, hy, ux, uy, 8.0 * k, BAJA));
        const double pt = 2.0 * k, pl = 8.0 * k;
        QPolygonF plat;
        plat << QPointF(hx + nx * pl, hy + ny * pl) << QPointF(hx + nx * pl - ux * pt, hy + ny * pl - uy * pt)
             << QPointF(hx - nx * pl - ux * pt, hy - ny * pl - uy * pt) << QPointF(hx - nx * pl, hy - ny * pl);
        painter->drawPolygon(plat);
        const double b0 = 4.5 * k, b1 = 2.5 * k, bt = 5.0 * k;
        QPolygonF blok;
        blok << QPointF(hx - ux * pt + nx * b0, hy - uy * pt + ny * b0)
             << QPointF(hx - ux * (pt + bt) + nx * b1, hy - uy * (pt + bt) + ny * b1)
             << QPointF(hx - ux * (pt + bt) - nx * b1, hy - uy * (pt + bt) - ny * b1)
             << QPointF(hx - ux * pt - nx * b0, hy - uy * pt - ny * b0);
        painter->drawPolygon(blok);
    } else if (kind == "nail") {
        const double x0 = geom[0], y0 = geom[1], x1 = geom[2], y1 = geom[3];
        batang(x0, y0, x1, y1, 3.2);
        const auto [ux, uy] = satuan(x0, y0, x1, y1);
        pelat(x0, y0, ux, uy, 4.0);
    } else if (kind == "geotex") {
        painter->setPen(cpen(2.0, Qt::RoundCap));
        painter->drawLine(QPointF(geom[0], geom[1]), QPointF(geom[2], geom[3]));
    } else {
        const double x0 = geom[0], y0 = geom[1], x1 = geom[2], y1 = geom[3];
        const auto [ux, uy] = satuan(x0, y0, x1, y1);
        const double nx = -uy, ny = ux;
        const double hw = std::max(1.5 * k, geom[4]);
        QPolygonF body;
        body << QPointF(x0 + nx * hw, y0 + ny * hw) << QPointF(x1 + nx * hw, y1 + ny * hw)
             << QPointF(x1 - nx * hw, y1 - ny * hw) << QPointF(x0 - nx * hw, y0 - ny * hw);
        painter->setPen(cpen(1.2));
        isi(_silinder(x0, y0, nx, ny, hw, BETON));
        painter->drawPolygon(body);
    }
}

std::vector<ElemenItem*> cari_elemen(QGraphicsScene& scene, const std::string& kind, int idx) {
    std::vector<ElemenItem*> out;
    for (QGraphicsItem* it : scene.items(Qt::AscendingOrder))
        if (auto* e = qgraphicsitem_cast<ElemenItem*>(it); e != nullptr && e->kind == kind && e->idx == idx)
            out.push_back(e);
    return out;
}

}  // namespace kavreno::ui
