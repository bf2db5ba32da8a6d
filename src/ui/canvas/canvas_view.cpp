/*
 * Turns mouse, wheel, key and resize events into changes of the view transform or calls of the
 * owner's hooks, and paints the layers around the scene. A repaint goes from the grid in
 * drawBackground through the scene's items to the overlay hook and last the rulers, the latter two
 * in viewport pixels. The pure arithmetic comes from kanvas_hitung, while this code holds the
 * state: _lock_fit, _panning, _rotating and _elev_ruler decide which handler acts on an event.
 * Hooks run through panggil, apart from on_cursor with its own catch, so an exception of the owner
 * does not unwind through Qt.
 */
#include "ui/canvas/canvas_view.hpp"

#include "ui/look/tema.hpp"

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace kavreno::ui {

namespace {

// Bold serves the X and Y letters of the origin marker, regular the ruler labels.
QFont font_sumbu(bool tebal) {
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(FS_AXIS);
    f.setBold(tebal);
    return f;
}

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The scene is not owned and may be null; the functions that need its items test for that.
CanvasView::CanvasView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {
    // The ruler font is named as on Windows; elsewhere the substitute gives the same metrics.
    pasang_pengganti_font();
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setDragMode(QGraphicsView::NoDrag);
    setInteractive(true);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // The hidden scroll bars still hold the scroll position, and mouseMoveEvent pans by setting
    // their values.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking Qt reports moves only while a button is held, and on_cursor and gerak_pilih
    // need them without one.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Once the view has a scene rectangle of its own it no longer follows the scene's, so later
    // changes must go through perbarui_rect_scene.
    setSceneRect(RECT_SCENE_DASAR);
    // The label is a child of the view, which deletes it. It lets mouse events through, so it
    // cannot take moves or clicks meant for the canvas.
    _readout = new QLabel(this);
    _readout->setObjectName(QStringLiteral("HoverReadout"));
    _readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    _readout->hide();
    // The scene's own rectangle grows with its items and reports each growth; following it
    // keeps a drawing far from the origin within reach without watching every repaint.
    if (scene) QObject::connect(scene, &QGraphicsScene::sceneRectChanged, this, [this] { perbarui_rect_scene(); });
}

// Uses the window's handler when one is set. The fallback is a single static object, built on
// first need and shared by the views that have no handler.
void CanvasView::serahkan(std::exception_ptr e) noexcept {
    if (pengait) {
        (*pengait)(e);
        return;
    }
    static Pengait cadangan;
    cadangan(e);
}

// After a failed hook the caller goes on with its next statement, so results a hook fills in need
// a usable start value. In fit_now, for example, the overlay rectangle stays empty when area_lapis
// throws, and the plain fit stands.
template <class F>
void CanvasView::panggil(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        serahkan(std::current_exception());
    }
}

void CanvasView::set_grid_colors(const QColor& minor, const QColor& major) {
    _grid_minor = minor;
    _grid_major = major;
    // Painting happens on the viewport widget, so the viewport is what must be asked for a
    // repaint.
    viewport()->update();
}

void CanvasView::set_ruler_colors(const QColor& bg, const QColor& text, const QColor& line) {
    ruler_bg = bg;
    ruler_text = text;
    ruler_line = line;
    viewport()->update();
}

// Switching the rulers off changes input too: presses and double clicks in the band area are then
// handled like those elsewhere.
void CanvasView::set_elev_ruler(std::optional<double> elev0, std::optional<double> ppm) {
    if (!elev0)
        _elev_ruler.reset();
    else
        _elev_ruler = std::pair<double, double>(*elev0, ppm ? *ppm : PX_PER_M);
    viewport()->update();
}

// Locking fits at once, and unlocking leaves the transform as it is. While locked, the wheel and
// panning do nothing, a resize refits the scene and the rulers are not painted.
void CanvasView::set_lock_fit(bool lock) {
    _lock_fit = lock;
    if (lock) fit_now();
}

// A NaN or infinite entry survives further scaling, so only a fresh identity transform makes the
// view usable again.
void CanvasView::reset_jika_tak_hingga() {
    if (!_finite_view()) resetTransform();
}

// Returns to scale 1 with the items centred, or the scene origin when there are none. The scene
// rectangle is updated before centerOn because the view cannot scroll beyond it.
void CanvasView::home_view() {
    resetTransform();
    perbarui_rect_scene();
    const QRectF r = scene() ? scene()->itemsBoundingRect() : QRectF();
    centerOn(r.isEmpty() || !_finite_rect(r) ? QPointF(0.0, 0.0) : r.center());
}

bool CanvasView::_finite_view() const { return transform_hingga(transform()); }

// The transform is checked on both sides of the fit: before, because fitInView works from the
// current one, and after, because an extreme rectangle can produce entries that are not finite.
void CanvasView::_fit_rect(const QRectF& r) {
    reset_jika_tak_hingga();
    if (r.isEmpty() || !_finite_rect(r)) return;
    fitInView(r, Qt::KeepAspectRatio);
    reset_jika_tak_hingga();
}

// Fits in two passes: first into the whole viewport, then, only if the overlay would cover part of
// that result, into the free area beside or below it. With nothing to fit, the current view is
// kept unless it is no longer finite.
void CanvasView::fit_now() {
    const QRectF r = scene() ? scene()->itemsBoundingRect() : QRectF();
    if (r.isEmpty() || !_finite_rect(r)) {
        reset_jika_tak_hingga();
        return;
    }
    // The scroll reach must include the items before the view is centred on them.
    perbarui_rect_scene();
    const QRectF bingkai = rect_fit_bermargin(r);
    _fit_rect(bingkai);
    // An overlay painted over the drawing (the result summary) must not hide it: the
    // drawing is fitted into the larger free part beside or below the overlay instead.
    QRectF lapis;
    // The insets and scale must stay equal to those paintEvent gives lapis_atas, or the area kept
    // free would not match what is painted.
    if (area_lapis) panggil([&] { lapis = area_lapis(RULER_LEFT + 12, RULER_TOP + 12, 1.0); });
    const QRectF vp(viewport()->rect());
    // mapFromScene uses the transform that _fit_rect has just set, so the overlap is tested in the
    // pixels of the first fit.
    if (lapis.isEmpty() || !mapFromScene(bingkai).boundingRect().intersects(lapis.toAlignedRect())) return;
    const QRectF bebas = area_bebas(vp, lapis, bingkai.size());
    // Getting the viewport itself back means that no split was possible, and the first fit stays.
    if (bebas == vp) return;
    // The smaller ratio keeps the whole frame visible: a free part of 600 x 400 and a frame of
    // 1200 x 400 give min(0.5, 1) = 0.5.
    const double sk = std::min(bebas.width() / bingkai.width(), bebas.height() / bingkai.height());
    if (!std::isfinite(sk) || sk <= 0.0) return;
    // This replaces the first fit's transform, so sk is the full scale and not a factor on top of
    // it.
    setTransform(QTransform::fromScale(sk, sk));
    // centerOn puts the scene point at the viewport's centre: aim off by the free part's offset.
    const QPointF geser = (bebas.center() - vp.center()) / sk;
    // For a viewport 1000 wide with the free part from 400 to 1000, the centres are 500 and 700.
    // At sk 0.5 the 200 pixels between them are 400 scene units, so aiming 400 left of the frame's
    // centre puts that centre at pixel 700.
    centerOn(bingkai.center() - geser);
    reset_jika_tak_hingga();
}

// The rectangle is computed anew from the items, so it can shrink as well as grow; an unchanged
// one is not set again.
void CanvasView::perbarui_rect_scene() {
    if (!scene()) return;
    const QRectF baru = rect_scene_untuk(scene()->itemsBoundingRect());
    if (baru != sceneRect()) setSceneRect(baru);
}

QSize CanvasView::sizeHint() const { return {640, 480}; }
QSize CanvasView::minimumSizeHint() const { return {200, 200}; }

void CanvasView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // The hook runs before the refit, so items it moves or resizes are counted in the bounds
    // below.
    if (on_resize) panggil([&] { on_resize(); });
    if (_lock_fit && scene()) {
        perbarui_rect_scene();
        _fit_rect(scene()->itemsBoundingRect());
    }
}

// rect is the exposed part in scene units, so lines are built for that part only. They sit on
// multiples of the step, which makes neighbouring partial repaints join up.
void CanvasView::drawBackground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawBackground(painter, rect);
    if (model_3d) return;
    const GarisGrid g = garis_grid(rect, _grid_step, _grid_step_y);
    if (g.minor.empty() && g.major.empty()) return;
    painter->save();
    // A cosmetic pen of width 0 draws one pixel wide at any zoom.
    QPen minor(warna_grid_minor(_grid_minor), 0);
    minor.setCosmetic(true);
    QPen major(warna_grid_major(_grid_major), 0);
    major.setCosmetic(true);
    // Minor lines go first so that the major ones lie on top where they cross.
    painter->setPen(minor);
    painter->drawLines(g.minor.data(), static_cast<int>(g.minor.size()));
    painter->setPen(major);
    painter->drawLines(g.major.data(), static_cast<int>(g.major.size()));
    painter->restore();
}

void CanvasView::wheelEvent(QWheelEvent* event) {
    if (_lock_fit) {
        // An ignored wheel event passes to the parent widget, which may scroll with it.
        event->ignore();
        return;
    }
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    const QPoint pos = event->position().toPoint();
    // Remembers the scene point under the cursor before scaling, to be put back there afterwards.
    const QPointF lama = mapToScene(pos);
    const double f = faktor_roda(event->angleDelta().y());
    // Qt anchors a scale under the mouse only while it knows the cursor is over the view;
    // scaling and correcting without an anchor keeps the point under the cursor always.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    scale(f, f);
    const QPointF baru = mapToScene(pos);
    // If the pixel showed scene x 100 before and shows 98 after zooming in, translating by 98 -
    // 100 = -2 brings 100 back under it.
    translate(baru.x() - lama.x(), baru.y() - lama.y());
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    event->accept();
}

// The position is cut to a whole pixel first, since mapToScene takes one; dividing by hm then
// undoes the height multiplier.
std::pair<double, double> CanvasView::_dunia(QPointF pos) const {
    return scene_ke_dunia(mapToScene(piksel_terpotong(pos)), hm);
}

// The order of the tests is the rule here. Picking comes first and works even in a locked view or
// over the ruler bands; then a locked view leaves the press to Qt, the bands swallow it, and only
// then can a rotation or a pan begin. While picking, a middle press can still start a rotation.
void CanvasView::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (pemilih && event->button() == Qt::LeftButton) {
        const auto [x, y] = _dunia(pos);
        panggil([&] { pemilih(x, y); });
        event->accept();
        return;
    }
    if (pemilih && event->button() == Qt::RightButton && selesai_pilih) {
        panggil([&] { selesai_pilih(true); });
        event->accept();
        return;
    }
    if (_lock_fit) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // The bands cover the drawing, so a press there must not reach items hidden beneath or start a
    // pan.
    if (_elev_ruler && di_pita_penggaris(pos)) return;
    if (event->button() == Qt::MiddleButton && on_rotate) {
        _rotating = true;
        _rot_start = pos;
        setCursor(Qt::SizeAllCursor);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        _panning = true;
        _pan_start = pos;
        setCursor(Qt::ClosedHandCursor);
    }
    // A press that starts a pan is still passed on, so the scene's items receive it as well.
    QGraphicsView::mousePressEvent(event);
}

// Return and the keypad's Enter accept, Escape cancels. Without both picking hooks these keys go
// to Qt like the rest.
void CanvasView::keyPressEvent(QKeyEvent* event) {
    if (pemilih && selesai_pilih) {
        const int k = event->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            const bool terima = k != Qt::Key_Escape;
            panggil([&] { selesai_pilih(terima); });
            event->accept();
            return;
        }
    }
    QGraphicsView::keyPressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // Reporting the move does not end the handler, so rotation and the cursor report still work
    // while picking.
    if (pemilih && gerak_pilih) {
        const auto [x, y] = _dunia(pos);
        panggil([&] { gerak_pilih(x, y); });
    }
    if (_rotating) {
        const QPointF d = pos - _rot_start;
        // The start follows the pointer, so the hook gets steps and not totals: from x 10, moves
        // to 13 and 18 report 3 and 5.
        _rot_start = pos;
        if (on_rotate) panggil([&] { on_rotate(d.x(), d.y()); });
        return;
    }
    if (!_lock_fit && _panning) {
        const QPointF d = pos - _pan_start;
        _pan_start = pos;
        // Subtracting makes the drawing follow the hand: dragging right lowers the scroll value,
        // which shifts the content right.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - langkah_pan(d.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - langkah_pan(d.y()));
        return;
    }
    if (on_cursor) {
        try {
            on_cursor(mapToScene(pos.toPoint()));
        } catch (...) {
            // A cursor report that fails only loses the status-bar text of this move.
        }
    }
    QGraphicsView::mouseMoveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    // The press that began the rotation was kept from the base class, and so is its release.
    if (_rotating && event->button() == Qt::MiddleButton) {
        _rotating = false;
        setCursor(Qt::ArrowCursor);
        event->accept();
        return;
    }
    if (_panning) {
        _panning = false;
        setCursor(Qt::ArrowCursor);
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (_elev_ruler && di_pita_penggaris(pos)) return;
    if (on_double_click && event->button() == Qt::LeftButton) {
        // The point is mapped now because the view may have moved by the time the timer fires.
        // Passing this as the timer's context drops the call if the view is destroyed first.
        const QPointF p = mapToScene(pos.toPoint());
        // Reported from the event loop: the owner may open a modal window, which must not
        // start its own loop inside this handler. The hook is the one installed then.
        QTimer::singleShot(0, this, [this, p] {
            if (on_double_click) panggil([&] { on_double_click(p); });
        });
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CanvasView::leaveEvent(QEvent* event) {
    hide_readout();
    // What the owner shows of the point under the pointer is over once it is elsewhere.
    if (on_leave) panggil([&] { on_leave(); });
    QGraphicsView::leaveEvent(event);
}

void CanvasView::show_readout(const QString& text, QPointF view_pos) {
    _readout->setText(text);
    // The label must have its final size before it is placed, since posisi_readout flips and
    // clamps by that size.
    _readout->adjustSize();
    _readout->move(posisi_readout(view_pos, _readout->size(), viewport()->size()));
    _readout->show();
    // The label is a sibling of the viewport and has to be above it to be seen.
    _readout->raise();
}

void CanvasView::hide_readout() { _readout->hide(); }

// Drawn in viewport pixels, so the marker keeps its size at every zoom; each arrow has a 30 pixel
// shaft and a 7 pixel head.
void CanvasView::_draw_origin_marker(QPainter& p, double elev0, double ppm) {
    const QPoint o = mapFromScene(QPointF(0.0, elev0 * ppm));
    const int ox = o.x(), oy = o.y();
    if (!penanda_terlihat(ox, oy, viewport()->width(), viewport()->height())) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor merah(WARNA_SUMBU_X), hijau(WARNA_SUMBU_Y);

    p.setPen(QPen(merah, 1.6));
    p.drawLine(QPoint(ox, oy), QPoint(ox + 30, oy));
    // The heads are filled without an outline, which would make them larger.
    p.setPen(Qt::NoPen);
    p.setBrush(merah);
    p.drawPolygon(QPolygonF({QPointF(ox + 37, oy), QPointF(ox + 30, oy - 2.5), QPointF(ox + 30, oy + 2.5)}));

    p.setPen(QPen(hijau, 1.6));
    // Viewport y runs downwards, so the upward arrow goes to smaller y.
    p.drawLine(QPoint(ox, oy), QPoint(ox, oy - 30));
    p.setPen(Qt::NoPen);
    p.setBrush(hijau);
    p.drawPolygon(QPolygonF({QPointF(ox, oy - 37), QPointF(ox - 2.5, oy - 30), QPointF(ox + 2.5, oy - 30)}));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(WARNA_CINCIN), 1.3));
    p.drawEllipse(QPointF(ox, oy), 4.0, 4.0);

    p.setFont(font_sumbu(true));
    p.setPen(merah);
    p.drawText(QPoint(ox + 28, oy + 14), QStringLiteral("X"));
    p.setPen(hijau);
    p.drawText(QPoint(ox - 14, oy - 26), QStringLiteral("Y"));
}

// Only computes the layout and paints nothing; gambar_penggaris draws the result. The caller must
// make sure that ppm is finite and not zero, because it is a divisor here.
TataPenggaris CanvasView::tata_penggaris(double elev0, double ppm) const {
    TataPenggaris t;
    const int w = viewport()->width(), h = viewport()->height();

    // Top ruler: world x in display units, from the band edge to the right edge. A label
    // longer than its box is cut by the box; one reaching into the corner is covered there.
    const double xl = nilai_penggaris_x(mapToScene(QPoint(RULER_LEFT, RULER_TOP)).x(), ppm);
    const double xr = nilai_penggaris_x(mapToScene(QPoint(w, RULER_TOP)).x(), ppm);
    // tick_penggaris expects the lower value first, and a negative ppm would swap the two ends.
    const SkalaPenggaris sx = tick_penggaris(std::min(xl, xr), std::max(xl, xr));
    for (const Tick& k : sx.tick) {
        const int px = mapFromScene(QPointF(k.nilai * ppm, 0.0)).x();
        // Ticks begin at or before the band edge, so the first may fall inside the corner and is
        // left out.
        if (px < RULER_LEFT) continue;
        TandaPenggaris d{px, k.major, {}, {}};
        if (k.major) {
            d.teks = qs(_fmt_ruler(k.nilai, sx.step));
            // The 68 pixel box is centred on the tick.
            d.kotak = QRect(px - 34, 0, 68, RULER_TOP - 5);
        }
        t.atas.push_back(std::move(d));
    }

    // Elevation ruler: true elevations, whatever the height multiplier.
    const double ppm_h = ppm * hm;
    // Scene y grows downwards while elevation grows upwards: with elev0 100 and ppm_h 50, scene y
    // 250 is elevation 100 - 250 / 50 = 95.
    const double e_top = elev0 - mapToScene(QPoint(RULER_LEFT, RULER_TOP)).y() / ppm_h;
    const double e_bot = elev0 - mapToScene(QPoint(RULER_LEFT, h)).y() / ppm_h;
    const SkalaPenggaris se = tick_penggaris(std::min(e_top, e_bot), std::max(e_top, e_bot));
    for (const Tick& k : se.tick) {
        // The inverse of the mapping above: elevation 95 goes back to (100 - 95) * 50 = 250.
        const int py = mapFromScene(QPointF(0.0, (elev0 - k.nilai) * ppm_h)).y();
        if (py < RULER_TOP) continue;
        TandaPenggaris d{py, k.major, {}, {}};
        if (k.major) {
            d.teks = qs(_fmt_ruler(k.nilai, se.step));
            // The box ends 11 pixels before the band edge, leaving 2 pixels between the text and
            // the 9 pixel major tick.
            d.kotak = QRect(0, py - 7, RULER_LEFT - 11, 14);
        }
        t.elevasi.push_back(std::move(d));
    }
    return t;
}

void CanvasView::gambar_penggaris(QPainter& p, double elev0, double ppm) {
    const int w = viewport()->width(), h = viewport()->height();
    // The marker comes first so that the bands cover any part of it that reaches into them.
    _draw_origin_marker(p, elev0, ppm);
    const TataPenggaris t = tata_penggaris(elev0, ppm);

    // The bands and their edges take the painter as the marker left it; ticks, labels and
    // the corner box are drawn crisp.
    p.fillRect(QRect(0, 0, w, RULER_TOP), ruler_bg);
    p.fillRect(QRect(0, 0, RULER_LEFT, h), ruler_bg);
    const QPen garis(ruler_line, 1);
    p.setPen(garis);
    p.drawLine(0, RULER_TOP, w, RULER_TOP);
    p.drawLine(RULER_LEFT, 0, RULER_LEFT, h);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font_sumbu(false));

    for (const TandaPenggaris& d : t.atas) {
        // The pen is set again for each tick because a label before it may have left the text pen
        // in place.
        p.setPen(garis);
        p.drawLine(d.pos, RULER_TOP - (d.major ? 9 : 4), d.pos, RULER_TOP);
        if (!d.major) continue;
        p.setPen(QPen(ruler_text, 1));
        p.drawText(d.kotak, Qt::AlignCenter, d.teks);
    }
    for (const TandaPenggaris& d : t.elevasi) {
        p.setPen(garis);
        p.drawLine(RULER_LEFT - (d.major ? 9 : 4), d.pos, RULER_LEFT, d.pos);
        if (!d.major) continue;
        p.setPen(QPen(ruler_text, 1));
        p.drawText(d.kotak, Qt::AlignRight | Qt::AlignVCenter, d.teks);
    }

    // Corner box last, over label ends that reach into it.
    p.fillRect(QRect(0, 0, RULER_LEFT, RULER_TOP), ruler_bg);
    p.setPen(garis);
    p.drawLine(0, RULER_TOP, RULER_LEFT, RULER_TOP);
    p.drawLine(RULER_LEFT, 0, RULER_LEFT, RULER_TOP);
    p.setPen(QPen(ruler_text, 1));
    p.drawText(QRect(0, 0, RULER_LEFT - 4, RULER_TOP), Qt::AlignRight | Qt::AlignVCenter, qs(ruler_unit));
}

// The base class paints grid and items first; the painters opened afterwards work in plain
// viewport pixels without the view's transform.
void CanvasView::paintEvent(QPaintEvent* event) {
    QGraphicsView::paintEvent(event);
    if (lapis_atas) {
        QPainter p(viewport());
        panggil([&] { lapis_atas(p, RULER_LEFT + 12, RULER_TOP + 12, 1.0); });
        // A paint device takes one active painter at a time, so this one ends before the rulers
        // open theirs.
        p.end();
    }
    if (!_elev_ruler || _lock_fit || !_finite_view()) return;
    const auto [elev0, ppm] = *_elev_ruler;
    // The ruler layout divides by ppm, and values that are not finite have no place on a scale.
    if (!std::isfinite(elev0) || !std::isfinite(ppm) || ppm == 0.0) return;
    QPainter p(viewport());
    panggil([&] { gambar_penggaris(p, elev0, ppm); });
    p.end();
}

}  // namespace kavreno::ui
