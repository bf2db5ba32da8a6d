/*
 * Shows a scene of faces, polylines and labels in a Qt widget, projected without perspective and
 * painted from far to near, with no depth buffer. set_project swaps the scene; mouse and wheel
 * handlers only change the angles az and el, the scale and the pan geser, then ask for a repaint.
 * paintEvent turns that state into pixels through _proyek and _layar. Fitting is deferred: fit_now
 * and resizeEvent raise _pas, and the next paint runs _paskan before it projects anything. Large
 * faces painted into an image are split into horizontal bands by pita_muka.
 */
#include "tampak3d.hpp"

#include "dasar/errors.hpp"
#include "engine/numerik.hpp"
#include "ui/look/kolam_lukis.hpp"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEngine>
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
    // Mean depth of the corners along the view direction; larger is farther away.
    double kedalaman;
    int jenis;  // 0 face, 1 segment
    QPolygonF titik;
    QColor isi;
    // Outline colour of a face, or the line's own colour for a segment, whose isi stays unset.
    QColor tepi;
    // For a face, 0 means no outline, and the fill then goes through isi_muka.
    double lebar;
};

// A point of a face with its device row coordinate.
struct TitikAlat {
    // Kept in the painter's own coordinates, before the transform, because the bands are drawn
    // through the same painter; only y is in device rows.
    QPointF q;
    double y;
};

// The part of a polygon on one side of device row `batas` (at or above it when `atas`, at
// or below it otherwise), cut along that row: the kept points in order, and where an edge
// crosses the row the crossing, on the row exactly.
std::vector<TitikAlat> potong_baris(const std::vector<TitikAlat>& poli, double batas, double y_batas, bool atas) {
    std::vector<TitikAlat> out;
    const std::size_t n = poli.size();
    out.reserve(n + 2);
    // A point exactly on the row counts as inside for both halves, so neighbouring bands meet
    // without a gap.
    auto di_dalam = [&](const TitikAlat& a) { return atas ? a.y <= batas : a.y >= batas; };
    for (std::size_t i = 0; i < n; ++i) {
        const TitikAlat& a = poli[i];
        const TitikAlat& b = poli[(i + 1) % n];
        const bool da = di_dalam(a), db = di_dalam(b);
        if (da) out.push_back(a);
        if (da != db) {
            // The two ends lie on different sides, so b.y differs from a.y and the division is
            // defined. With a.y = 10, b.y = 30 and batas = 16, f is 0.3. The row itself is stored
            // rather than interpolated, so rounding cannot move the cut.
            const double f = (batas - a.y) / (b.y - a.y);
            out.push_back({QPointF(a.q.x() + f * (b.q.x() - a.q.x()), y_batas), batas});
        }
    }
    return out;
}

}  // namespace

// Without a value the caller must draw the polygon whole; an empty list means that no part of it
// falls on the image's rows. For example, were PITA_PX 100, a face from row -30 to 400 on an image
// 250 high would give bands 0-100, 100-200 and 200-250.
std::optional<std::vector<QPolygonF>> pita_muka(const QPolygonF& titik, const QTransform& t, int tinggi) {
    // Up to a pure scale, a device row depends on y alone, so a horizontal cut in device space is
    // also one in painter space. A zero m22 would make y_dunia divide by zero.
    if (titik.size() < 3 || t.type() > QTransform::TxScale || t.m22() == 0.0) return std::nullopt;
    constexpr double BATAS_ALAT = 4194304.0;  // 2^22 device pixels
    const double sx = t.m11(), dx = t.dx(), sy = t.m22(), dy = t.dy();
    std::vector<TitikAlat> sisa;
    sisa.reserve(static_cast<std::size_t>(titik.size()));
    double atas = 0.0, bawah = 0.0;
    for (const QPointF& q : titik) {
        const double xd = sx * q.x() + dx, yd = sy * q.y() + dy;
        // Written as a negated test so that a NaN coordinate also ends here.
        if (!(std::fabs(xd) <= BATAS_ALAT && std::fabs(yd) <= BATAS_ALAT)) return std::nullopt;
        if (sisa.empty() || yd < atas) atas = yd;
        if (sisa.empty() || yd > bawah) bawah = yd;
        sisa.push_back({q, yd});
    }
    if (bawah - atas <= PITA_PX) return std::nullopt;
    // Device row r lies at y = (r - dy) / sy before the transform.
    auto y_dunia = [&](double r) { return (r - dy) / sy; };
    std::vector<QPolygonF> pita;
    // Bands start at multiples of PITA_PX counted from the image's top, not from the face's own
    // top. The cuts thus fall on whole device rows, and antialiasing does not blend two bands
    // within one pixel row.
    const double awal = std::floor(std::max(atas, 0.0) / PITA_PX) * PITA_PX;
    const double akhir = std::min(bawah, static_cast<double>(tinggi));
    // Holds only when the face starts above the image: awal is then 0, and the part above row 0 is
    // dropped.
    if (atas < awal) sisa = potong_baris(sisa, awal, y_dunia(awal), false);
    for (double k = awal; k < akhir && sisa.size() >= 3; k += PITA_PX) {
        const double k2 = k + PITA_PX;
        std::vector<TitikAlat> satu;
        // While the face reaches below this band, split it and carry the lower part on; otherwise
        // the band takes all that remains, and the emptied sisa ends the loop.
        if (k2 < bawah) {
            satu = potong_baris(sisa, k2, y_dunia(k2), true);
            sisa = potong_baris(sisa, k2, y_dunia(k2), false);
        } else {
            satu = std::move(sisa);
            sisa.clear();
        }
        // The last visible band may reach past the image's bottom edge, so it is trimmed there.
        if (k2 > akhir && akhir < bawah) satu = potong_baris(satu, akhir, y_dunia(akhir), true);
        if (satu.size() < 3) continue;
        QPolygonF poli;
        poli.reserve(static_cast<qsizetype>(satu.size()));
        for (const TitikAlat& a : satu) poli << a.q;
        pita.push_back(std::move(poli));
    }
    return pita;
}

// Fills with the brush already set on the painter. The pen must be off, since it would also trace
// the cuts between the bands.
void isi_muka(QPainter& p, const QPolygonF& titik) {
    if (pelukis_gambar_raster(p)) {
        const QPaintDevice* alat = p.paintEngine()->paintDevice();
        if (const auto pita = pita_muka(titik, p.deviceTransform(), alat->height())) {
            for (const QPolygonF& q : *pita) p.drawPolygon(q);
            return;
        }
    }
    p.drawPolygon(titik);
}

// Centred on the anchor with 4 px of padding left and right, reaching from 16 px above it to 2 px
// below. An anchor at (100, 50) with text 30 wide gives left 81, top 34, width 38, height 18.
QRect kotak_label(const QPointF& xy, int lebar_t) {
    return QRect(static_cast<int>(xy.x() - lebar_t / 2.0 - 4), static_cast<int>(xy.y() - 16), lebar_t + 8, 18);
}

// Start of the text's baseline, 3 px above the anchor and 4 px inside the left edge of
// kotak_label.
QPointF awal_label(const QPointF& xy, int lebar_t) { return QPointF(xy.x() - lebar_t / 2.0, xy.y() - 3); }

// (ux, uy) must have length L, and L must not be zero, so that (kx, ky) is a unit vector. The
// head's base lies 6.5 px behind the tip and 2.6 px to each side. From (50, 50) with ux = 40, uy =
// 0, L = 40, the tip is (90, 50), the base corners (83.5, 52.6) and (83.5, 47.4), and the label
// starts at (93.5, 54).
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
    // Move events are wanted only while a button is held, during a drag.
    setMouseTracking(false);
    setMinimumSize(320, 320);
    setToolTip(QString::fromUtf8("Middle-drag to rotate \u00b7 drag to pan \u00b7 scroll to zoom"));
}

// A project that raises one of the listed errors leaves an empty scene instead of the previous
// one; other exceptions pass through. Angles, zoom and pan are kept, so a caller that wants the
// new scene centred also calls fit_now.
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
    // The fit waits for the next paint, where it uses the size and angles valid at that moment.
    _pas = true;
    update();
}

// Turns the point by az about the vertical axis, then tilts it by el. Returns right, up and depth
// away from the viewer. With both angles 0, (3, 4, 5) gives u = 3, v = 5 and depth 4, so the front
// face at Y = 0 is nearest.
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
    // Minus because v grows upwards while widget rows grow downwards.
    const double y = height() / 2.0 - (v - _pusat[1]) * skala + geser.y();
    return {QPointF(x, y), dalam};
}

// Label anchors are left out, so they influence neither the fit nor the triad's position.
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
    // An empty scene keeps the previous scale, centre and pan.
    if (!ada) return;
    // The floor avoids dividing by zero when the scene is seen as a single point or a straight
    // line.
    const double lw = std::max(umax - umin, 1e-06), lh = std::max(vmax - vmin, 1e-06);
    // The tighter direction decides, and a tenth of it stays free as margin. A 40 by 10 scene in
    // an 800 by 600 widget gives 0.9 * min(20, 60) = 18 px per metre.
    skala = 0.9 * std::min(width() / lw, height() / lh);
    _pusat = {(umax + umin) / 2, (vmax + vmin) / 2};
    geser = QPointF(0, 0);
}

void Tampak3D::mousePressEvent(QMouseEvent* e) {
    // Snapshot of the view at the press; the moves that follow are measured from it.
    _seret = Seret{e->button(), e->position(), az, el, geser};
    setCursor(e->button() == Qt::MiddleButton ? Qt::SizeAllCursor : Qt::ClosedHandCursor);
}

void Tampak3D::mouseMoveEvent(QMouseEvent* e) {
    if (!_seret) return;
    const QPointF d = e->position() - _seret->awal;
    if (_seret->tombol == Qt::MiddleButton) {
        // Computed from the snapshot rather than added up per event, so rounding does not
        // accumulate. Dragging 100 px to the right turns az by -45 degrees.
        az = _seret->az - 0.45 * d.x() * DERAJAT;
        // Limited to -5 to 88 degrees: starting at 30, a drag of 200 px down would reach 100 and
        // stops at 88.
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
    // The second factor is 1 / 1.18, so one step in and one step out restore the scale.
    const double f = e->angleDelta().y() > 0 ? 1.18 : 0.8474576271186441;
    const QPointF m = e->position();
    const QPointF c(width() / 2.0, height() / 2.0);
    // Keeps the world point under the cursor in place. With the cursor 100 px right of the centre,
    // no pan and f = 1.18, that point would move to 118, and the new pan of -18 brings it back to
    // 100.
    geser = (m - c) - ((m - c) - geser) * f;
    skala = skala * f;
    update();
}

void Tampak3D::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A new size triggers a fresh fit, which discards the user's zoom and pan.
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
    // Unit view direction pointing away from the viewer: the coefficients of X, Y and Z in the
    // depth that _proyek returns.
    const Titik3 arah{sa * ce, ca * ce, -se};

    std::vector<Butir> item;
    for (const Muka& m : adegan.muka) {
        if (m.pts.empty()) continue;  // nothing to draw, and no mean depth
        if (m.cull && m.pts.size() >= 3) {
            // Summing the cross products of successive corners gives twice the area vector of the
            // closed polygon, which points outwards for counter-clockwise points. Using all
            // corners means that three collinear ones at the start do no harm.
            Titik3 nrm{0, 0, 0};
            const std::size_t n = m.pts.size();
            for (std::size_t i = 0; i < n; ++i) {
                const Titik3 c = _silang(m.pts[i], m.pts[(i + 1) % n]);
                for (int k = 0; k < 3; ++k) nrm[k] += c[k];
            }
            // Zero or more means the side faces away or is seen edge-on, so it is skipped.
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
        // Segments are sorted one by one, so a long line can pass behind one face and in front of
        // another.
        for (std::size_t i = 0; i + 1 < g.pts.size(); ++i) {
            const auto [a, da] = _layar(g.pts[i]);
            const auto [b, db] = _layar(g.pts[i + 1]);
            QPolygonF seg;
            seg << a << b;
            // The small shift towards the viewer makes a line at the same depth as a face come
            // later and stay visible: 5 becomes 4.999.
            item.push_back({(da + db) / 2 - 0.001, 1, std::move(seg), QColor(), g.warna, g.lebar});
        }
    }
    // Farthest first; equal depths keep their list order. NaN depths sort last.
    std::stable_sort(item.begin(), item.end(), [](const Butir& a, const Butir& b) {
        // Depths are negated to get descending order from a less-than comparison. A plain < would
        // break the ordering std::stable_sort requires once a NaN appears.
        return engine::KurangNaN{}(-a.kedalaman, -b.kedalaman);
    });
    auto lukis_butir = [&] {
        for (const Butir& b : item) {
            if (b.jenis == 0) {
                p.setBrush(QBrush(b.isi));
                if (b.lebar > 0) {
                    p.setPen(QPen(b.tepi, b.lebar));
                    // Outlined faces are drawn whole, because bands would each get their own
                    // outline.
                    p.drawPolygon(b.titik);
                } else {
                    p.setPen(Qt::NoPen);
                    isi_muka(p, b.titik);
                }
            } else {
                QPen pen(b.tepi, b.lebar);
                pen.setCapStyle(Qt::RoundCap);
                p.setPen(pen);
                p.drawLine(b.titik[0], b.titik[1]);
            }
        }
    };
    // Thousands of faces, each of more than a hundred spans at twice the size: on a thread of
    // the raster engine's pool each is filled whole, not sliced over the pool and waited
    // for. The painter is handed over only while it paints into an image, and this
    // thread waits meanwhile; labels and the triad, which need fonts, are drawn here.
    if (pelukis_gambar_raster(p))
        lukis_di_pool(lukis_butir);
    else
        lukis_butir();

    QFont font(QStringLiteral("Segoe UI"), 9);
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics fm(font);
    // Labels come after all faces and lines, so the scene does not hide them.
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

// Draws the three axis arrows near the scene's lowest X, Y and Z corner. Their directions follow
// the view, but their length on screen stays TRIAD_PX at any zoom.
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
    // Moved 6 % of the larger horizontal extent away from the corner, so that the arrows stand
    // beside the model.
    QPointF jangkar = _layar({xmin - 0.06 * bentang, ymin - 0.06 * bentang, zmin}).first;
    const double m_ = TRIAD_PX + 14;
    // Held inside the widget with room for an arrow and its letter, even when the corner has been
    // panned out of sight.
    jangkar = QPointF(std::min(std::max(jangkar.x(), m_), width() - m_),
                      std::min(std::max(jangkar.y(), m_), height() - m_));
    const double L = TRIAD_PX;
    // Subtracting the projected origin from each projected unit vector cancels the pan and the
    // centre, leaving only the direction.
    const QPointF asal = _layar({0.0, 0.0, 0.0}).first;
    const std::pair<char, Titik3> sumbu[3] = {{'X', {1.0, 0.0, 0.0}}, {'Y', {0.0, 1.0, 0.0}}, {'Z', {0.0, 0.0, 1.0}}};
    for (const auto& [nama, arah] : sumbu) {
        const QPointF uj = _layar(arah).first;
        const double vx = uj.x() - asal.x(), vy = uj.y() - asal.y();
        const double n = engine::hypot_tepat(vx, vy);
        // An axis along the line of sight shrinks to a point, as Y does with both angles 0; it has
        // no direction to draw and would divide by zero.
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
