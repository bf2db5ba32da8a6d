// The result summary box painted over the canvas: rows from the result, layout, painting.
#include "hamparan_hasil.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/units.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kavreno::ui {

using namespace project;

namespace {

// An absent key and a key holding null both give nullptr, so the callers need one test for "no
// value". It says nothing about zero or empty values; callers that must drop those also ask benar.
const Json* dapat(const Json& rec, std::string_view k) {
    const Json* v = cari(rec, k);
    return v == nullptr || v->is_null() ? nullptr : v;
}

std::string label_mode(const std::string& mode) {
    if (mode == "standard") return "standard analysis";
    if (mode == "optimization") return "optimization";
    if (mode == "grid") return "grid search";
    if (mode == "random") return "random search";
    return mode;  // a painting never fails on a mode it does not know
}

// Works byte by byte: the first byte goes to upper case and the rest to lower, so "CIRCULAR"
// becomes "Circular". The casts to unsigned char are needed because toupper and tolower are
// undefined for negative char values, which bytes above 127 can be.
std::string huruf_besar_awal(std::string t) {
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(t[i]))
                                        : std::tolower(static_cast<unsigned char>(t[i])));
    return t;
}

}  // namespace

// The order of the first two rows is fixed: row 0 must be the factor and row 1 the verification.
// font_nilai picks their fonts by index, and tata_ringkasan puts the separator after index 1, so a
// new row belongs below them. Lengths, moments and forces are multiplied by the factor of the
// chosen unit system just before they are formatted.
std::vector<BarisRingkasan> baris_ringkasan(const Json& p, const Json& h) {
    const std::string sy = sistem_teks(kunci(kunci(p, "options"), "units"));
    const double f = factor(sy, "length");
    const std::string ul = u(sy, "length");
    const Json& verif = kunci(h, "verification");
    const bool konvergen = benar(kunci(h, "converged"));
    const bool ok = benar(kunci(verif, "ok"));
    // Convergence is asked first: a result that did not converge reads "Not converged" even when
    // its verification says ok. The green colour needs both conditions, and the factor row shares
    // it.
    const std::string status = !konvergen ? "Not converged" : ok ? "Satisfactory" : "Not satisfactory";
    const std::string warna_status = konvergen && ok ? "#1E7B3A" : "#B3261E";

    std::vector<BarisRingkasan> rows;
    const Json& F = kunci(h, "F");
    // A factor that is not a number, is infinite or is NaN shows as a dash, so angka is called on
    // it only after is_number has passed.
    const bool hingga = F.is_number() && std::isfinite(angka(F));
    rows.push_back({"Factor of safety", hingga ? teks_tetap(angka(F), 3) : "\u2014", warna_status});
    rows.push_back({"Verification", status + " \u00b7 " + teks(kunci(verif, "teks")), warna_status});
    rows.push_back({"Method", teks(kunci(h, "method_name")), std::nullopt});
    rows.push_back({"Slip surface",
                    huruf_besar_awal(teks(kunci(h, "surface"))) + " \u00b7 " + label_mode(teks(kunci(h, "mode"))),
                    std::nullopt});

    // A circle takes precedence over a polygon, and a polygon without points adds no row. Either
    // way the rows below move up or down, so nothing may rely on an index past 1.
    if (ada(h, "circle")) {
        const Json& c = kunci(h, "circle");
        rows.push_back({"Centre",
                        teks_tetap(angka(kunci(c, "xc")) * f, 2) + "; " + teks_tetap(angka(kunci(c, "yc")) * f, 2) +
                            " " + ul,
                        std::nullopt});
        rows.push_back({"Radius", teks_tetap(angka(kunci(c, "R")) * f, 2) + " " + ul, std::nullopt});
    } else if (const Json* poli = dapat(h, "polygon"); poli != nullptr && panjang(*poli) >= 1) {
        rows.push_back({"Points", teks_int(panjang(*poli)), std::nullopt});
    }

    // The moment row appears only when Ma is present, while the force row is added for any moments
    // record that passes the test.
    if (const Json* m = dapat(h, "moments"); m != nullptr && benar(*m)) {
        if (ada(*m, "Ma")) {
            const double fm = factor(sy, "line_moment");
            rows.push_back({"Moments Ma / Mp",
                            teks_tetap(angka(kunci(*m, "Ma")) * fm, 1) + " / " +
                                teks_tetap(angka(kunci(*m, "Mp")) * fm, 1) + " " + u(sy, "line_moment"),
                            std::nullopt});
        }
        const double ff = factor(sy, "line_force");
        rows.push_back({"Forces Fa / Fp",
                        teks_tetap(angka(kunci(*m, "Fa")) * ff, 1) + " / " + teks_tetap(angka(kunci(*m, "Fp")) * ff, 1) +
                            " " + u(sy, "line_force"),
                        std::nullopt});
    }

    // At most one search row is added, in the order grid, trials, evaluations. The trials need
    // only be non-null, so an empty list still takes the row and keeps the evaluations from
    // showing.
    const Json* grid = dapat(h, "grid");
    const Json* trials = dapat(h, "trials");
    const Json* evals = dapat(h, "evaluations");
    if (grid != nullptr && benar(*grid))
        rows.push_back({"Grid search", teks_int(panjang(*grid)) + " slip surfaces", std::nullopt});
    else if (trials != nullptr)
        rows.push_back({"Random search", teks_int(panjang(*trials)) + " trial surfaces", std::nullopt});
    else if (evals != nullptr && benar(*evals))
        rows.push_back({"Optimization", teks_int(ke_int(*evals)) + " slip surfaces evaluated", std::nullopt});

    std::vector<const Json*> pakai;
    // A method counts only if it has a non-null factor and is marked as converged; the others are
    // left out of the range.
    if (const Json* am = dapat(h, "all_methods"))
        for (const Json& r : daftar(*am))
            if (const Json* c = dapat(r, "converged"); dapat(r, "F") != nullptr && c != nullptr && benar(*c))
                pakai.push_back(&r);
    // A range needs two usable methods. With factors 1.2, 1.5 and 1.35 the row runs from 1.200 to
    // 1.500, each followed by its method's name.
    if (pakai.size() > 1) {
        const Json* lo = pakai.front();
        const Json* hi = pakai.front();
        for (const Json* r : pakai) {  // strict comparisons: the first of equal factors stays
            if (angka(kunci(*r, "F")) < angka(kunci(*lo, "F"))) lo = r;
            if (angka(kunci(*r, "F")) > angka(kunci(*hi, "F"))) hi = r;
        }
        rows.push_back({"All methods",
                        teks_tetap(angka(kunci(*lo, "F")), 3) + " (" + teks(kunci(*lo, "name")) + ") \u2013 " +
                            teks_tetap(angka(kunci(*hi, "F")), 3) + " (" + teks(kunci(*hi, "name")) + ")",
                        std::nullopt});
    }

    if (const Json* w = dapat(h, "warnings"); w != nullptr && benar(*w))
        rows.push_back({"Warnings", teks_int(panjang(*w)) + " \u2014 see Results", std::string("#8A5A00")});
    return rows;
}

// Pure geometry without fonts: the caller measures the widest label, the widest value and one
// height per row. The label and nilai rectangles keep the index of their row.
TataRingkasan tata_ringkasan(double x, double y, double s, double lebar_l, double lebar_v,
                             const std::vector<double>& hh) {
    TataRingkasan t;
    const double pad = 10 * s, sela = 3 * s, kolom = 16 * s;
    // Two gaps plus the line, whose thickness stays at one pixel or more: 7 at scale 1, and 2·1.5
    // + 1 = 4 at scale 0.5.
    const double pemisah = 2 * sela + std::max(1.0, s);
    double tinggi = 2 * pad + pemisah;
    for (double v : hh) tinggi += v;
    // The test for an empty list is needed because size() - 1 is unsigned and would wrap to a huge
    // number.
    if (!hh.empty()) tinggi += sela * static_cast<double>(hh.size() - 1);
    const double lebar = 2 * pad + lebar_l + kolom + lebar_v;
    t.kotak = QRectF(x, y, lebar, tinggi);
    t.sudut = 2 * s;
    t.garis = std::max(1.0, s);
    double yy = y + pad;
    const double xl = x + pad, xv = x + pad + lebar_l + kolom;
    for (std::size_t k = 0; k < hh.size(); ++k) {
        // The extra pixel keeps the last glyph from being clipped; it is not scaled.
        t.label.emplace_back(xl, yy, lebar_l + 1, hh[k]);
        t.nilai.emplace_back(xv, yy, lebar_v + 1, hh[k]);
        yy += hh[k] + sela;
        // After the second row the gap becomes pemisah instead of sela. At scale 1 with y = 0 and
        // rows 16 high, row 1 ends at 45, yy is 48, the line lies at 49.5 and row 2 starts at 52.
        // With fewer than two rows the line stays at its default.
        if (k == 1) {
            t.pemisah = QLineF(xl, yy + 0.5 * sela, x + lebar - pad, yy + 0.5 * sela);
            yy += pemisah - sela;
        }
    }
    return t;
}

namespace {

// The box measured with its fonts: rows, fonts and layout.
struct UkurRingkasan {
    std::vector<BarisRingkasan> rows;
    QFont f_label, f_nilai, f_fs, f_status;
    TataRingkasan t;
    // The reference points into this object, so the object must outlive its use.
    const QFont& font_nilai(std::size_t k) const { return k == 0 ? f_fs : k == 1 ? f_status : f_nilai; }
};

// Both the box query and the painting go through here, so the reported box matches the painted one
// for the same arguments.
UkurRingkasan ukur_ringkasan(const Json& p, const Json& h, double x, double y, double s) {
    UkurRingkasan u;
    u.rows = baris_ringkasan(p, h);
    const auto font = [s](double px, bool tebal = false) {
        QFont f(QStringLiteral("Segoe UI"));
        // px_font gives whole pixels, so the text is measured at the very size it is painted.
        f.setPixelSize(px_font(px, s));
        if (tebal) f.setWeight(QFont::DemiBold);
        return f;
    };
    u.f_label = font(11.5);
    u.f_nilai = font(12);
    u.f_fs = font(20, true);
    u.f_status = font(12, true);
    const QFontMetricsF m_label(u.f_label);
    double lebar_l = 0.0, lebar_v = 0.0;
    std::vector<double> hh;
    for (std::size_t k = 0; k < u.rows.size(); ++k) {
        lebar_l = std::max(lebar_l, m_label.horizontalAdvance(QString::fromStdString(u.rows[k].label)));
        const QFontMetricsF m(u.font_nilai(k));
        lebar_v = std::max(lebar_v, m.horizontalAdvance(QString::fromStdString(u.rows[k].nilai)));
        // A row is as high as the taller of its two fonts, which gives the large factor row room.
        hh.push_back(std::max(m.height(), m_label.height()));
    }
    u.t = tata_ringkasan(x, y, s, lebar_l, lebar_v, hh);
    return u;
}

}  // namespace

// No result, or an empty one, gives a default QRectF, which is a null rectangle.
QRectF kotak_ringkasan(const Json& p, const Json* h, double x, double y, double s) {
    if (h == nullptr || !benar(*h)) return {};
    return ukur_ringkasan(p, *h, x, y, s).t.kotak;
}

void lukis_ringkasan(QPainter& painter, const Json& p, const Json* h, double x, double y, double s) {
    if (h == nullptr || !benar(*h)) return;
    const UkurRingkasan u = ukur_ringkasan(p, *h, x, y, s);
    const std::vector<BarisRingkasan>& rows = u.rows;
    const QFont& f_label = u.f_label;
    const auto font_nilai = [&](std::size_t k) -> const QFont& { return u.font_nilai(k); };
    const TataRingkasan& t = u.t;

    // lukis_kotak_putih and the loop change pen, brush, font and render hint; the save and restore
    // pair hides that from the caller.
    painter.save();
    lukis_kotak_putih(painter, t.kotak, t.sudut, t.garis, 242);
    const QColor abu(QStringLiteral("#5A646C")), bawaan(QStringLiteral("#25303A"));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        painter.setFont(f_label);
        painter.setPen(abu);
        painter.drawText(t.label[k], Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(rows[k].label));
        painter.setFont(font_nilai(k));
        painter.setPen(rows[k].warna ? QColor(QString::fromStdString(*rows[k].warna)) : bawaan);
        painter.drawText(t.nilai[k], Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(rows[k].nilai));
        // The separator's pen needs no resetting, since the next row sets its own before drawing.
        if (k == 1) {
            QPen pisah(QColor(QStringLiteral("#E1E3E5")));
            pisah.setWidthF(t.garis);
            painter.setPen(pisah);
            painter.drawLine(t.pemisah);
        }
    }
    painter.restore();
}

}  // namespace kavreno::ui
