// The factor-of-safety colour bar painted over the canvas after a search.
#include "hamparan_hasil.hpp"
#include "lapisan_hasil.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kavreno::ui {

using namespace project;

// std::round sends halves away from zero, so exact halves are redone through v / 2: 11.5 gives
// 2·round(5.75) = 12, and 12.5 gives 2·round(6.25) = 12. The floor of 1 is there because a QFont
// pixel size must be positive.
int px_font(double nominal, double s) {
    const double v = nominal * s;
    double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);  // a half goes to the even side
    return std::max(1, static_cast<int>(r));
}

// Leaves its pen, brush and antialiasing set on the painter, so callers wrap it in save and
// restore.
void lukis_kotak_putih(QPainter& painter, const QRectF& kotak, double sudut, double garis, int alpha) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(QStringLiteral("#C9C9C7")));
    pen.setWidthF(garis);
    painter.setPen(pen);
    painter.setBrush(QColor(255, 255, 255, alpha));
    painter.drawRoundedRect(kotak, sudut, sudut);
}

// kanan is the right edge and the box extends to its left. At scale 1 it is 90 wide and 184 high,
// and the bar runs from y + 24 to y + 174.
TataSkalaFs tata_skala_fs(double kanan, double y, double s) {
    TataSkalaFs t;
    const double lebar = 16 * s, tinggi = 150 * s, pad = 8 * s;
    const double lebar_kotak = lebar + 58 * s + 2 * pad;
    t.kotak = QRectF(kanan - lebar - 58 * s - 2 * pad, y, lebar_kotak, tinggi + 2 * pad + 18 * s);
    t.sudut = 4 * s;
    t.garis = std::max(1.0, s);
    t.judul = QRectF(t.kotak.left() + pad, t.kotak.top() + 4 * s, lebar_kotak, 16 * s);
    const double x0 = t.kotak.left() + pad, y0 = t.kotak.top() + pad + 16 * s;
    t.batang = QRectF(x0, y0, lebar, tinggi);
    // Each band overlaps the next by 0.6 pixel so that no seam shows between them.
    for (int k = 0; k < 40; ++k) t.pita[k] = QRectF(x0, y0 + tinggi * k / 40, lebar, tinggi / 40 + 0.6);
    // The labels sit a quarter of the bar apart, 37.5 at scale 1, and start 8 above their mark to
    // centre their height of 16 on it.
    for (int k = 0; k < 5; ++k) t.label[k] = QRectF(x0 + lebar + 5 * s, y0 + tinggi * k / 4 - 8 * s, 56 * s, 16 * s);
    t.px = px_font(11, s);
    return t;
}

// Dividing by 39 makes the first band exactly lo and the last exactly hi.
std::array<double, 40> fs_pita(double lo, double hi) {
    std::array<double, 40> f{};
    for (int k = 0; k < 40; ++k) f[k] = lo + (hi - lo) * k / 39;
    return f;
}

// Index 0 is the top label. For 1 to 3 the texts run 1.00, 1.50, 2.00, 2.50, 3.00, and a largest
// factor of 4.2 turns the last into "≥ 3.00".
std::array<std::string, 5> label_skala_fs(double lo, double hi, std::optional<double> fmax) {
    std::array<std::string, 5> t;
    for (int k = 0; k < 5; ++k) t[k] = teks_tetap(lo + (hi - lo) * k / 4, 2);
    // The scale is capped below the largest factor: the bottom label says so.
    if (fmax && *fmax > hi + 1e-9) t[4] = "\u2265 " + t[4];
    return t;
}

void lukis_skala_fs(QPainter& painter, const Json* hasil, double kanan, double y, double s) {
    const auto [lo, hi] = rentang_fs(hasil);
    // Without a range nothing is painted; this test on lo also stands for hi, which is read below.
    if (!lo) return;
    const TataSkalaFs t = tata_skala_fs(kanan, y, s);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(t.px);
    const QColor tinta(QStringLiteral("#2F3B45"));

    std::optional<double> fmax;
    // A named copy keeps the entries alive throughout the loop.
    const Json dinilai = daftar_fs(hasil);
    for (const Json& e : daftar(dinilai)) {
        const Json* F = cari(e, "F");
        if (F == nullptr || F->is_null()) continue;
        const double f = angka(*F);
        fmax = fmax ? std::max(*fmax, f) : f;
    }
    const auto label = label_skala_fs(*lo, *hi, fmax);
    const auto fs = fs_pita(*lo, *hi);

    painter.save();
    lukis_kotak_putih(painter, t.kotak, t.sudut, t.garis, 238);
    painter.setFont(font);
    painter.setPen(tinta);
    painter.drawText(t.judul, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("FS"));
    for (int k = 0; k < 40; ++k) painter.fillRect(t.pita[k], warna_skala(fs[k], *lo, hi));
    QPen bingkai(QColor(QStringLiteral("#8A949C")));
    bingkai.setWidthF(1.0);
    painter.setPen(bingkai);
    // Without this the white brush left by lukis_kotak_putih would fill the frame and cover the
    // bands.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(t.batang);
    painter.setPen(tinta);
    for (int k = 0; k < 5; ++k)
        painter.drawText(t.label[k], Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(label[k]));
    painter.restore();
}

}  // namespace kavreno::ui
