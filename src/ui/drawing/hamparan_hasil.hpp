// Paintings fixed to the canvas over the drawn result: the factor-of-safety colour bar of a
// search and the result summary box; geometry and texts are computed apart from painting.
#pragma once

#include "kanvas_lereng.hpp"

#include <QLineF>
#include <QRectF>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace kavreno::ui {

// A font pixel size: nominal × s rounded to the nearest whole number, a half to the even
// neighbour, never below 1.
int px_font(double nominal, double s);

// The white rounded box of both paintings with its grey outline; switches antialiasing on
// and leaves the pen and brush set (the caller saves and restores the painter).
void lukis_kotak_putih(QPainter& painter, const QRectF& kotak, double sudut, double garis, int alpha);

// ---- colour bar

struct TataSkalaFs {
    QRectF kotak;                  // the white box
    double sudut = 0;              // corner radius of the box
    double garis = 0;              // width of the box outline
    QRectF judul;                  // the title "FS"
    QRectF batang;                 // the bar
    std::array<QRectF, 40> pita;   // colour bands, top (lo) to bottom (hi)
    std::array<QRectF, 5> label;   // value labels, top to bottom
    int px = 0;                    // font pixel size
};
// The layout of the bar whose box has its right edge at kanan and its top at y.
TataSkalaFs tata_skala_fs(double kanan, double y, double s = 1.0);
// The factors of safety of the 40 bands, top to bottom.
std::array<double, 40> fs_pita(double lo, double hi);
// The five labels of the scale lo..hi; the bottom one marked "≥ " when fmax lies above hi.
std::array<std::string, 5> label_skala_fs(double lo, double hi, std::optional<double> fmax);
// Paints the colour bar of the result's search map; nothing when it rated no surface.
void lukis_skala_fs(QPainter& painter, const Json* hasil, double kanan, double y, double s = 1.0);

// ---- summary box

struct BarisRingkasan {
    std::string label;
    std::string nilai;
    std::optional<std::string> warna;  // empty: the box's default value colour
};
// The summary rows of a result, in display units of the project.
std::vector<BarisRingkasan> baris_ringkasan(const Json& p, const Json& h);

struct TataRingkasan {
    QRectF kotak;
    double sudut = 0;              // corner radius
    double garis = 0;              // width of the outline and of the separator
    std::vector<QRectF> label;     // one per row
    std::vector<QRectF> nilai;     // one per row
    QLineF pemisah;                // under the factor-of-safety block
};
// The layout of the box at (x, y) from the measured label column width, value column
// width and row heights (at least two rows).
TataRingkasan tata_ringkasan(double x, double y, double s, double lebar_l, double lebar_v,
                             const std::vector<double>& hh);
// Paints the summary box of the result with its top-left corner at (x, y); nothing when
// there is no result.
void lukis_ringkasan(QPainter& painter, const Json& p, const Json* h, double x, double y, double s = 1.0);
// The rectangle that box covers, as painted; empty when there is no result.
QRectF kotak_ringkasan(const Json& p, const Json* h, double x, double y, double s = 1.0);

}  // namespace kavreno::ui
