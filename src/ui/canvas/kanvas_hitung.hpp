// Arithmetic of the drawing canvas that needs no widget: world/scene mapping, fitting,
// grid lines, ruler ticks and labels, read-out placement, pan steps and the scene reach.
#pragma once

#include "ui/look/gaya.hpp"

#include <QColor>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavreno::ui {

// Scene pixels per world metre; the slope drawing builds its scene with the same factor.
inline constexpr double PX_PER_M = 12.0;

// Sizes and colours of the window look that the canvas paints with. They equal the
// palette and metrics of the window's visual system.
// RULER_TOP (height of the x ruler band), RULER_LEFT (width of the elevation ruler band)
// and FS_AXIS (point size of ruler labels and marker letters) come from the size grid.
inline constexpr const char* WARNA_RULER_BG = "#F1F2F3";
inline constexpr const char* WARNA_RULER_TEXT = "#4A555E";
inline constexpr const char* WARNA_RULER_LINE = "#A9B2B9";
inline constexpr const char* WARNA_CANVAS = "#FDFDFD";
inline constexpr const char* WARNA_SUMBU_X = "#C0392B";
inline constexpr const char* WARNA_SUMBU_Y = "#1E8449";
inline constexpr const char* WARNA_CINCIN = "#3A4750";

// Zoom factors of one wheel step: forwards zooms in, every other step zooms out.
inline constexpr double ZOOM_MASUK = 1.18;
inline constexpr double ZOOM_KELUAR = 0.8474576271186441;

// The reach of the view that holds whatever the drawing: +-8000 scene pixels.
inline const QRectF RECT_SCENE_DASAR{-8000.0, -8000.0, 16000.0, 16000.0};

// World metres (x, elevation) of a scene point and back, hm being the height multiplier.
std::pair<double, double> scene_ke_dunia(QPointF scene, double hm);
QPointF dunia_ke_scene(double x, double y, double hm);

// Whether every coefficient of the transform, or every field of the rectangle, is finite.
bool transform_hingga(const QTransform& t);
bool _finite_rect(const QRectF& r);

// The rectangle fit_now fits: r widened on each side by 8 % of its longer side plus 20 px.
QRectF rect_fit_bermargin(const QRectF& r);
// The part of the viewport a drawing of size gambar is fitted into when an overlay
// covers lapis (viewport pixels): the viewport right of the overlay or below it,
// whichever shows the drawing larger (right on a tie); the whole viewport when the
// overlay is empty or leaves no room on either side.
QRectF area_bebas(const QRectF& viewport, const QRectF& lapis, const QSizeF& gambar);

// The scene rectangle the view scrolls within: the fixed reach around the origin, widened
// to the items' bounds plus the same reach around them so a drawing far from the origin
// can still be fitted and panned. Non-finite or empty bounds leave the fixed reach.
QRectF rect_scene_untuk(const QRectF& batas_item);

// The part of the segment a-b inside r, as the parameters (t0, t1), 0 <= t0 <= t1 <= 1,
// of its ends along a-b; none when the segment misses r or a value is not finite.
std::optional<std::pair<double, double>> potong_ruas(QPointF a, QPointF b, const QRectF& r);

// Zoom factor of a wheel event from its vertical angle delta.
double faktor_roda(int delta_y);

// Whole pixels a pan step scrolls: the move cut towards zero (3.9 -> 3, -0.5 -> 0).
int langkah_pan(double delta);

// A viewport position cut towards zero to its pixel.
QPoint piksel_terpotong(QPointF pos);

// Whether a viewport position lies in a ruler band (strictly left of or above the edges).
bool di_pita_penggaris(QPointF pos);

// Top-left corner of the read-out label of size label beside the cursor at pos in a
// viewport of size vp: right of and above the cursor, flipped to stay inside.
QPoint posisi_readout(QPointF pos, QSize label, QSize vp);

// Grid lines of a repainted scene rectangle, minor and major (every fifth from the
// origin). Empty when a step is not positive, the rectangle not finite, there would be
// more than 400 lines in a direction, or the line indexes leave the integer range.
struct GarisGrid {
    std::vector<QLineF> minor, major;
};
GarisGrid garis_grid(const QRectF& rect, double step, std::optional<double> step_y);

// The grid colours as drawn: alpha capped at 9 (minor) and 24 (major).
QColor warna_grid_minor(const QColor& c);
QColor warna_grid_major(const QColor& c);

// Labelled tick spacing of a 1-2-5 ruler for a span: about span / target, never below it.
double _nice_step(double rng, double target = 8.0);

// Ruler label: plain number for whole spacings of at least 1, else two decimals.
std::string _fmt_ruler(double v, double step);

// The ticks of a ruler spanning lo..hi: value, and whether it is labelled (major).
// Empty for non-finite ends or when the tick indexes leave the integer range.
struct Tick {
    std::int64_t k;
    double nilai;
    bool major;
};
struct SkalaPenggaris {
    double step = 0.0;  // labelled spacing
    std::vector<Tick> tick;
};
SkalaPenggaris tick_penggaris(double lo, double hi);

// Ruler value of a scene x (x / ppm) and of a scene y (elev0 - y / (ppm * hm)).
double nilai_penggaris_x(double scene_x, double ppm);
double nilai_penggaris_elevasi(double scene_y, double elev0, double ppm, double hm);

// Whether the origin marker anchored at viewport (ox, oy) is painted in a w x h viewport.
bool penanda_terlihat(int ox, int oy, int w, int h);

}  // namespace kavreno::ui
