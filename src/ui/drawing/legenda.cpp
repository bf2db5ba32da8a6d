/*
 * Builds and paints the legend of the soils assigned in a project. One builder collects the rows
 * and measures them with the legend font, and both the height query and the painting go through
 * it, so the space reserved and the box painted agree when both get the same project and scale.
 * The sizes all derive from the font height, the row count and the widest name. When the legend is
 * switched off or no material is in use, the height is 0 and nothing is painted.
 */
#include "legenda.hpp"

#include "dasar/errors.hpp"
#include "engine/numerik.hpp"
#include "kanvas_lereng.hpp"
#include "project/core/json_access.hpp"
#include "ui/bound/teks_putus.hpp"
#include "ui/look/gaya.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <set>

namespace kavreno::ui {

using namespace project;

// The three pads across lie left of the colour box, between box and name, and right of the name. F
// = 10, 3 rows and a widest name of 50 give h = 13, kotak = 8, pad = 6, lebar = 76 and tinggi =
// 51.
UkuranLegenda ukuran_legenda(double F, std::size_t baris, double nama_terlebar) {
    UkuranLegenda u{};
    u.h = 1.3 * F;
    u.kotak = 0.8 * F;
    u.pad = 0.6 * F;
    u.lebar = 3 * u.pad + u.kotak + nama_terlebar;
    u.tinggi = 2 * u.pad + u.h * static_cast<double>(baris);
    return u;
}

int tinggi_strip(const UkuranLegenda& u) {
    // A text scale far beyond what the editors allow must give a sentence, not an
    // undefined conversion.
    const std::int64_t n = engine::ke_int(u.tinggi + 2 * u.pad) + 1;
    if (n > INT_MAX || n < INT_MIN) throw ArithmeticError("The soil legend is too tall to be drawn.");
    return static_cast<int>(n);
}

std::optional<Legenda> _legenda(const Json& p, double skala) {
    if (!benar(kunci(atur_gambar(p), "legend"))) return std::nullopt;
    std::set<std::string> dipakai;
    // Ids are compared as JSON text, so the number 1 and the string "1" remain different ids.
    for (const Json& id : daftar_atau(p, "assign")) dipakai.insert(id.dump());
    Legenda L;
    long long i = 0;
    for (const Json& m : daftar(kunci(p, "materials"))) {
        if (dipakai.count(kunci(m, "id").dump()) != 0) {
            const Json& c = kunci(m, "color");
            // Measured and painted: the part of the name a view shows.
            L.baris.emplace_back(soil_color(c.is_null() ? std::string() : teks(c), i), potong_tampil(teks(kunci(m, "name"))));
        }
        // Unused materials are counted too, so the position handed to soil_color does not shift
        // when another soil is no longer assigned.
        ++i;
    }
    if (L.baris.empty()) return std::nullopt;
    L.fn = QFont(QStringLiteral("Segoe UI"));
    L.fn.setPointSizeF(7.5 * skala * SKALA_TEKS);
    const QFontMetricsF fm(L.fn);
    double terlebar = 0;
    bool pertama = true;
    for (const auto& [w, nama] : L.baris) {
        const double a = fm.horizontalAdvance(QString::fromStdString(nama));
        if (pertama || a > terlebar) terlebar = a;
        pertama = false;
    }
    L.ukuran = ukuran_legenda(fm.height(), L.baris.size(), terlebar);
    return L;
}

int tinggi_legenda(const Json& p, double skala) {
    const auto L = _legenda(p, skala);
    return L ? tinggi_strip(L->ukuran) : 0;
}

void legenda_tanah(QPainter& painter, const Json& p, double x0, double y0, double skala) {
    const auto L = _legenda(p, skala);
    if (!L) return;
    // The names bind by position, so they must follow the field order of UkuranLegenda.
    const auto& [h, kotak, pad, lebar, tinggi] = L->ukuran;
    // The box starts one pad below y0; tinggi_strip counts this pad and an equal one beneath the
    // box.
    const double atas = y0 + pad;
    painter.save();
    painter.setFont(L->fn);
    QPen garis(QColor(QStringLiteral("#6B7782")));
    garis.setWidthF(std::max(1.0, skala));
    painter.setPen(garis);
    painter.setBrush(QColor(QStringLiteral("#FFFFFF")));
    painter.drawRect(QRectF(x0, atas, lebar, tinggi));
    const QColor label(QString::fromLatin1(TOKEN("label")));
    for (std::size_t j = 0; j < L->baris.size(); ++j) {
        const auto& [w, nama] = L->baris[j];
        const double y = atas + pad + h * static_cast<double>(j);
        // The pen is set again for each row because the name before it was written with the label
        // colour.
        painter.setPen(garis);
        painter.setBrush(QColor(QString::fromStdString(w)));
        painter.drawRect(QRectF(x0 + pad, y + (h - kotak) / 2, kotak, kotak));
        painter.setPen(label);
        painter.drawText(QRectF(x0 + 2 * pad + kotak, y, lebar, h), Qt::AlignVCenter, QString::fromStdString(nama));
    }
    painter.restore();
}

}  // namespace kavreno::ui
