#include "tampak3d.hpp"

#include "dasar/errors.hpp"
#include "engine/numerik.hpp"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kavreno::ui {

namespace {

constexpr double DERAJAT = std::numbers::pi / 180.0;
// The colour of drawing surfaces.
const char* const WARNA_KANVAS = "#FDFDFD";

// One face or line segment of a paint, in the order it is drawn.
struct Butir {
    double kedalaman;
    int jenis;  // 0 face, 1 segment
    QPolygonF titik;
    QColor isi;
    QColor tepi;
    double lebar;
};

}  // namespace

QRect kotak_label(const QPointF& xy, int lebar_t) {
    return QRect(static_cast<int>(xy.x() - lebar_t / 2.0 - 4), static_cast<int>(xy.y() - 16), lebar_t + 8, 18);
}

QPointF awal_label(const QPointF& xy, int lebar_t) { return QPointF(xy.x() - lebar_t / 2.0, xy.y() - 3); }

PanahSumbu panah_sumbu(const QPointF& jangkar, double ux, double uy, double L) {
    const double kx = ux / L, ky = uy / L;
    const double h = 6.5, w = 2.6;
    const QPointF ujung(jangkar.x() + ux, jangkar.y() + uy);
    QPolygonF kepala;
    kepala << ujung << QPointF(ujung.x() - h * kx - w * ky, ujung.y() - h * ky + w * kx)
           << QPointF(ujung.x() - h * kx + w * ky, ujung.y() - h * ky - w * kx);
    return {ujung, kepala, QPointF(ujung.x() + kx * 7.0 - 3.5, ujung.y() + ky * 7.0 + 4.0)};
}

const char* Tampak3D::warna_sumbu(char nama) {
    switch (nama) {
        case 'X': return "#C0392B";
        case 'Y': return "#1E8449";
        default: return "#1F6FB5";
    }
}

Tampak3D::Tampak3D(QWidget* parent) : QWidget(parent) {
    setMouseTracking(false);
    setMinimumSize(320, 320);
    setToolTip(QString::fromUtf8("Middle-drag to rotate \u00b7 drag to pan \u00b7 scroll to zoom"));
}

void Tampak3D::set_project(const Json& project, const Json* hasil) {
    try {
        adegan = bangun(project, hasil);
    } catch (const UserError&) {
        adegan = Adegan{};
    } catch (const KeyError&) {
        adegan = Adegan{};
    } catch (const IndexError&) {
        adegan = Adegan{};
    } catch (const GeometryError&) {
        adegan = Adegan{};
    } catch (const TypeError&) {
        adegan = Adegan{};
    } catch (const ArithmeticError&) {
        adegan = Adegan{};
    }
    update();
}

void Tampak3D::fit_now() {
    _pas = true;
    update();
}

std::array<double, 3> Tampak3D::_proyek(double X, double Y, double Z) const {
    const double ca = std::cos(az), sa = std::sin(az), ce = std::cos(el), se = std::sin(el);
    const double u = X * ca - Y * sa;
    const double d = X * sa + Y * ca;
    const double v = Z * ce + d * se;
    const double dalam = d * ce - Z * se;
    return {u, v, dalam};
}

std::pair<QPointF, double> Tampak3D::_layar(const Titik3& q) const {
    const auto [u, v, dalam] = _proyek(q[0], q[1], q[2]);
    const double x = width() / 2.0 + (u - _pusat[0]) * skala + geser.x();
    const double y = height() / 2.0 - (v - _pusat[1]) * skala + geser.y();
    return {QPointF(x, y), dalam};
}

void Tampak3D::_semua_titik(const std::function<void(const Titik3&)>& f) const {
    for (const Muka& m : adegan.muka)
        for (const Titik3& p : m.pts) f(p);
    for (const Garis& g : adegan.garis)
        for (const Titik3& p : g.pts) f(p);
}

void Tampak3D::_paskan() {
    bool ada = false;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    _semua_titik([&](const Titik3& p) {
        const auto [u, v, d] = _proyek(p[0], p[1], p[2]);
        if (!ada) {
            umin = umax = u;
            vmin = vmax = v;
            ada = true;
            return;
        }
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    });
    if (!ada) return;
    const double lw = std::max(umax - umin, 1e-06), lh = std::max(vmax - vmin, 1e-06);
    skala = 0.9 * std::min(width() / lw, height() / lh);
    _pusat = {(umax + umin) / 2, (vmax + vmin) / 2};
    geser = QPointF(0, 0);
}

void Tampak3D::mousePressEvent(QMouseEvent* e) {
    _seret = Seret{e->button(), e->position(), az, el, geser};
    setCursor(e->button() == Qt::MiddleButton ? Qt::SizeAllCursor : Qt::ClosedHandCursor);
}

void Tampak3D::mouseMoveEvent(QMouseEvent* e) {
    if (!_seret) return;
    const QPointF d = e->position() - _seret->awal;
    if (_seret->tombol == Qt::MiddleButton) {
        az = _seret->az - 0.45 * d.x() * DERAJAT;
        el = std::max(-5.0 * DERAJAT, std::min(88.0 * DERAJAT, _seret->el + 0.35 * d.y() * DERAJAT));
    } else {
        geser = _seret->gs + d;
    }
    update();
}

void Tampak3D::mouseReleaseEvent(QMouseEvent*) {
    _seret.reset();
    setCursor(Qt::ArrowCursor);
}

void Tampak3D::mouseDoubleClickEvent(QMouseEvent*) { fit_now(); }

void Tampak3D::wheelEvent(QWheelEvent* e) {
    const double f = e->angleDelta().y() > 0 ? 1.18 : 0.8474576271186441;
    const QPointF m = e->position();
    const QPointF c(width() / 2.0, height() / 2.0);
    geser = (m - c) - ((m - c) - geser) * f;
    skala = skala * f;
    update();
}

void Tampak3D::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _pas = true;
}

void Tampak3D::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(QString::fromLatin1(WARNA_KANVAS)));
    if (_pas) {
        _paskan();
        _pas = false;
    }
    const double ca = std::cos(az), sa = std::sin(az), ce = std::cos(el), se = std::sin(el);
    const Titik3 arah{sa * ce, ca * ce, -se};

    std::vector<Butir> item;
    for (const Muka& m : adegan.muka) {
        if (m.pts.empty()) continue;  // nothing to draw, and no mean depth
        if (m.cull && m.pts.size() >= 3) {
            Titik3 nrm{0, 0, 0};
            const std::size_t n = m.pts.size();
            for (std::size_t i = 0; i < n; ++i) {
                const Titik3 c = _silang(m.pts[i], m.pts[(i + 1) % n]);
                for (int k = 0; k < 3; ++k) nrm[k] += c[k];
            }
            if (nrm[0] * arah[0] + nrm[1] * arah[1] + nrm[2] * arah[2] >= 0) continue;
        }
        QPolygonF poli;
        engine::JumlahNeumaier s;
        for (const Titik3& q : m.pts) {
            const auto [pt, d] = _layar(q);
            poli << pt;
            s.tambah(d);
        }
        item.push_back({s.hasil() / static_cast<double>(m.pts.size()), 0, std::move(poli), m.isi, m.tepi, m.lebar});
    }
    for (const Garis& g : adegan.garis) {
        for (std::size_t i = 0; i + 1 < g.pts.size(); ++i) {
            const auto [a, da] = _layar(g.pts[i]);
            const auto [b, db] = _layar(g.pts[i + 1]);
            QPolygonF seg;
            seg << a << b;
            item.push_back({(da + db) / 2 - 0.001, 1, std::move(seg), QColor(), g.warna, g.lebar});
        }
    }
    // Farthest first; equal depths keep their list order. NaN depths sort last.
    std::stable_sort(item.begin(), item.end(), [](const Butir& a, const Butir& b) {
        return engine::KurangNaN{}(-a.kedalaman, -b.kedalaman);
    });
    for (const Butir& b : item) {
        if (b.jenis == 0) {
            p.setBrush(QBrush(b.isi));
            if (b.lebar > 0)
                p.setPen(QPen(b.tepi, b.lebar));
            else
                p.setPen(Qt::NoPen);
            p.drawPolygon(b.titik);
        } else {
            QPen pen(b.tepi, b.lebar);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.drawLine(b.titik[0], b.titik[1]);
        }
    }

    QFont font(QStringLiteral("Segoe UI"), 9);
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics fm(font);
    for (const Teks& t : adegan.teks) {
        const QPointF xy = _layar(t.q).first;
        const QString s = QString::fromStdString(t.t);
        const int lebar_t = fm.horizontalAdvance(s);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 205));
        p.drawRoundedRect(kotak_label(xy, lebar_t), 3, 3, Qt::AbsoluteSize);
        p.setPen(t.warna);
        p.drawText(awal_label(xy, lebar_t), s);
    }
    _triad(p);
}

void Tampak3D::_triad(QPainter& p) {
    bool ada = false;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0;
    _semua_titik([&](const Titik3& q) {
        if (!ada) {
            xmin = xmax = q[0];
            ymin = ymax = q[1];
            zmin = q[2];
            ada = true;
            return;
        }
        xmin = std::min(xmin, q[0]);
        xmax = std::max(xmax, q[0]);
        ymin = std::min(ymin, q[1]);
        ymax = std::max(ymax, q[1]);
        zmin = std::min(zmin, q[2]);
    });
    if (!ada) return;
    const double bentang = std::max({xmax - xmin, ymax - ymin, 1e-06});
    QPointF jangkar = _layar({xmin - 0.06 * bentang, ymin - 0.06 * bentang, zmin}).first;
    const double m_ = TRIAD_PX + 14;
    jangkar = QPointF(std::min(std::max(jangkar.x(), m_), width() - m_),
                      std::min(std::max(jangkar.y(), m_), height() - m_));
    const double L = TRIAD_PX;
    const QPointF asal = _layar({0.0, 0.0, 0.0}).first;
    const std::pair<char, Titik3> sumbu[3] = {{'X', {1.0, 0.0, 0.0}}, {'Y', {0.0, 1.0, 0.0}}, {'Z', {0.0, 0.0, 1.0}}};
    for (const auto& [nama, arah] : sumbu) {
        const QPointF uj = _layar(arah).first;
        const double vx = uj.x() - asal.x(), vy = uj.y() - asal.y();
        const double n = engine::hypot_tepat(vx, vy);
        if (n < 1e-09) continue;
        const double ux = vx / n * L, uy = vy / n * L;
        const QColor warna(QString::fromLatin1(warna_sumbu(nama)));
        p.setPen(QPen(warna, 1.6));
        const PanahSumbu ps = panah_sumbu(jangkar, ux, uy, L);
        p.drawLine(jangkar, ps.ujung);
        p.setBrush(QBrush(warna));
        p.drawPolygon(ps.kepala);
        QFont f(QStringLiteral("Segoe UI"), 7);
        f.setBold(true);
        p.setFont(f);
        p.drawText(ps.label, QString(QChar(nama)));
    }
}

}  // namespace kavreno::ui
