/*
 * Does the canvas arithmetic without touching a widget or keeping state: coordinate mapping, fit
 * frames, clipping, zoom and pan steps, grid lines and ruler ticks. Scene y runs down and world y
 * up, which explains the negated y values. Grid and ticks share one pattern: values are tested for
 * being finite, their number is bounded, and an Error from an integer conversion yields an empty
 * result instead of reaching the paint code.
 */
#include "ui/canvas/kanvas_hitung.hpp"

#include "dasar/errors.hpp"
#include "engine/numerik.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kavreno::ui {

namespace {

// A whole number of pixels cut towards zero, held inside int; NaN gives 0.
int potong_int(double v) {
    // NaN and values outside int must be caught before the cast, whose result would be undefined
    // for them. For example, -2.9 gives -2 and 1e12 gives INT_MAX.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// The floored remainder, with the sign of the divisor.
double mod_lantai(double a, double b) {
    // fmod takes the sign of the dividend: for -7 and 5 it gives -2, and adding 5 gives 3, so -7 -
    // 3 = -10 is the multiple below.
    double r = std::fmod(a, b);
    if (r != 0.0 && ((r < 0.0) != (b < 0.0))) r += b;
    return r;
}

// Holds for negative indexes too, since the remainder of an exact multiple is 0 whatever its sign.
bool kelipatan_lima(std::int64_t i) { return i % 5 == 0; }

// Lines from start in steps while below akhir; the index of the first line is the
// integer nearest to start / step. At most 401 lines are visited: the cap before the
// walk allows no more, and a step too small to move a huge coordinate ends the walk
// instead of looping for ever.
template <class Buat>
void jalani(double start, double step, double akhir, GarisGrid& g, Buat buat) {
    // With step 50 and start -100 the index is -2, so the lines at 0 and 250 are major wherever
    // the walk begins.
    std::int64_t i = engine::ke_int(std::nearbyint(start / step));
    double v = start;
    for (int n = 0; v < akhir && n <= 401; ++n) {
        (kelipatan_lima(i) ? g.major : g.minor).push_back(buat(v));
        const double berikut = v + step;
        if (!(berikut > v)) break;
        v = berikut;
        ++i;
    }
}

}  // namespace

// The inverse of dunia_ke_scene; hm must not be zero. With hm 2, a point 1 m up lies at scene y -2
// * PX_PER_M and comes back as 1.
std::pair<double, double> scene_ke_dunia(QPointF scene, double hm) {
    return {scene.x() / PX_PER_M, -scene.y() / (PX_PER_M * hm)};
}

QPointF dunia_ke_scene(double x, double y, double hm) { return {x * PX_PER_M, -y * PX_PER_M * hm}; }

bool transform_hingga(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22()) &&
           std::isfinite(t.dx()) && std::isfinite(t.dy());
}

bool _finite_rect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The fixed 20 keeps a margin around tiny drawings. A 1000 x 200 rectangle gets 0.08 * 1000 + 20 =
// 100 on each side, so 1200 x 400.
QRectF rect_fit_bermargin(const QRectF& r) {
    const double m = 0.08 * std::max(r.width(), r.height()) + 20.0;
    return r.adjusted(-m, -m, m, m);
}

// Picks the strip right of the overlay or the one below it, whichever shows the drawing larger; a
// tie goes right. In a 1000 x 600 viewport with the overlay ending at (300, 250), a 1400 x 300
// drawing scales by 0.5 in the 700 x 600 strip and by 0.71 in the 1000 x 350 one, so the lower
// strip wins.
QRectF area_bebas(const QRectF& viewport, const QRectF& lapis, const QSizeF& gambar) {
    if (lapis.isEmpty() || !lapis.intersects(viewport) || gambar.width() <= 0.0 || gambar.height() <= 0.0)
        return viewport;
    const QRectF kanan(QPointF(lapis.right(), viewport.top()), viewport.bottomRight());
    const QRectF bawah(QPointF(viewport.left(), lapis.bottom()), viewport.bottomRight());
    auto skala = [&](const QRectF& r) {
        // An overlay reaching past the viewport's edge leaves a strip of no or negative size,
        // which must not win.
        if (r.width() <= 0.0 || r.height() <= 0.0) return 0.0;
        return std::min(r.width() / gambar.width(), r.height() / gambar.height());
    };
    const double sk = skala(kanan), sb = skala(bawah);
    if (sk <= 0.0 && sb <= 0.0) return viewport;
    return sk >= sb ? kanan : bawah;
}

// Adds 8000 plus the longer side all round, so 2000 x 500 items get 10000 on each side, and never
// returns less than the base rectangle.
QRectF rect_scene_untuk(const QRectF& b) {
    if (b.isEmpty() || !_finite_rect(b)) return RECT_SCENE_DASAR;
    const double m = 8000.0 + std::max(b.width(), b.height());
    const QRectF lebar = b.adjusted(-m, -m, m, m);
    // Widening can overflow even when the bounds themselves were finite.
    if (!_finite_rect(lebar)) return RECT_SCENE_DASAR;
    return RECT_SCENE_DASAR.united(lebar);
}

// Returns the visible part as fractions of the way from a to b. A segment from (0, 0) to (10, 0)
// and a rectangle spanning x 2 to 6 around it give 0.2 and 0.6.
std::optional<std::pair<double, double>> potong_ruas(QPointF a, QPointF b, const QRectF& r) {
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()) ||
        !_finite_rect(r))
        return std::nullopt;
    // Liang and Barsky: each side of r cuts the parameter range of the segment.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return std::nullopt;  // parallel to this side and outside it
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side, which raises the start; a
        // positive one means it leaves, which lowers the end.
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return std::nullopt;
    }
    return std::pair{t0, t1};
}

double faktor_roda(int delta_y) { return delta_y > 0 ? ZOOM_MASUK : ZOOM_KELUAR; }

int langkah_pan(double delta) { return potong_int(delta); }

QPoint piksel_terpotong(QPointF pos) { return {potong_int(pos.x()), potong_int(pos.y())}; }

bool di_pita_penggaris(QPointF pos) { return pos.x() < RULER_LEFT || pos.y() < RULER_TOP; }

// Prefers the upper right of the pointer and flips at the edges. With a viewport 800 wide, a label
// of 100 and the pointer at 750, the right end would be 864, so x becomes 750 - 100 - 14 = 636.
QPoint posisi_readout(QPointF pos, QSize label, QSize vp) {
    const double w = label.width(), h = label.height();
    double x = pos.x() + 14.0;
    double y = pos.y() - h - 8.0;
    if (x + w > vp.width()) x = pos.x() - w - 14.0;
    if (x < 0.0) x = 2.0;
    if (y < 0.0) y = pos.y() + 16.0;
    if (y + h > vp.height()) y = std::max(2.0, vp.height() - h - 2.0);
    return {potong_int(x), potong_int(y)};
}

GarisGrid garis_grid(const QRectF& rect, double step, std::optional<double> step_y_opt) {
    GarisGrid g;
    // An empty or zero vertical step falls back to the horizontal one.
    const double step_y = step_y_opt && *step_y_opt != 0.0 ? *step_y_opt : step;
    if (!(step > 0.0) || !(step_y > 0.0) || !_finite_rect(rect)) return g;
    // Beyond 400 steps in either direction no grid is drawn at all, which also bounds the work of
    // each repaint.
    if (rect.width() / step > 400.0 || rect.height() / step_y > 400.0) return g;
    // Starts on the multiple at or before the edge: a left side of 130 with step 50 starts at 100.
    const double x0 = rect.left() - mod_lantai(rect.left(), step);
    const double y0 = rect.top() - mod_lantai(rect.top(), step_y);
    const double kiri = rect.left(), atas = rect.top();
    const double kanan = rect.left() + rect.width(), bawah = rect.top() + rect.height();
    try {
        jalani(x0, step, kanan, g, [&](double x) { return QLineF(x, atas, x, bawah); });
        jalani(y0, step_y, bawah, g, [&](double y) { return QLineF(kiri, y, kanan, y); });
    } catch (const Error&) {
        return {};  // indexes beyond the integer range: a scene too far out for a grid
    }
    return g;
}

// Caps the alpha without changing the hue, so the view's default minor alpha of 15 is painted as
// 9.
QColor warna_grid_minor(const QColor& c) {
    QColor w(c);
    w.setAlpha(std::min(c.alpha(), 9));
    return w;
}

QColor warna_grid_major(const QColor& c) {
    QColor w(c);
    w.setAlpha(std::min(c.alpha(), 24));
    return w;
}

// Rounds the raw step up to 1, 2, 5 or 10 times a power of ten: a range of 30 with target 8 gives
// 3.75 and so 5. The last return catches rounding in the logarithm.
double _nice_step(double rng, double target) {
    if (rng <= 0.0) return 1.0;
    const double raw = rng / target;
    const double mag = engine::pangkat(10.0, std::floor(std::log10(raw)));
    for (double c : {1.0, 2.0, 5.0, 10.0})
        if (raw <= c * mag) return c * mag;
    return 10.0 * mag;
}

// A step that is not whole, such as 0.5, needs decimals to tell its labels apart.
std::string _fmt_ruler(double v, double step) {
    if (step >= 1.0 && step == std::floor(step)) return fmt_num(v);
    return fmt_num(v, ".2f");
}

// Ticks cover the range outwards to whole minor steps. From 0 to 30 the step is 5 and the minor
// step 1, giving 31 ticks, with a major one at each fifth index. Values come from k * minor and
// not from a running sum, so rounding errors do not build up.
SkalaPenggaris tick_penggaris(double lo, double hi) {
    SkalaPenggaris s;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return s;
    s.step = _nice_step(hi - lo);
    const double minor = s.step / 5.0;
    if (!std::isfinite(s.step) || !(minor > 0.0)) return s;  // a span beyond the doubles
    try {
        const std::int64_t k0 = engine::floor_int(lo / minor);
        const std::int64_t k1 = engine::ceil_int(hi / minor);
        // At most 42 in exact arithmetic; the bound only stops a runaway after rounding.
        if (k1 < k0 || k1 - k0 > 1000) return s;
        for (std::int64_t k = k0; k <= k1; ++k)
            s.tick.push_back({k, static_cast<double>(k) * minor, k % 5 == 0});
    } catch (const Error&) {
        s.tick.clear();
    }
    return s;
}

double nilai_penggaris_x(double scene_x, double ppm) { return scene_x / ppm; }

// Elevation falls as scene y grows: y 100 with elev0 20, ppm 50 and hm 2 gives 20 - 100 / 100 =
// 19.
double nilai_penggaris_elevasi(double scene_y, double elev0, double ppm, double hm) {
    return elev0 - scene_y / (ppm * hm);
}

// The 60 pixel margin exceeds the marker's reach, so it is still drawn when only an arrow enters
// the view.
bool penanda_terlihat(int ox, int oy, int w, int h) {
    return -60 <= ox && ox <= w + 60 && -60 <= oy && oy <= h + 60;
}

}  // namespace kavreno::ui
