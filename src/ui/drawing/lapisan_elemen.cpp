// Reinforcement symbols, surcharges, element numbers and load values of the section drawing.
#include "dasar/errors.hpp"
#include "engine/irisan_kuat.hpp"
#include "engine/model.hpp"
#include "engine/numerik.hpp"
#include "kanvas_elemen.hpp"
#include "kanvas_lereng.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/konversi.hpp"
#include "project/core/units.hpp"
#include "ui/canvas/kanvas_hitung.hpp"

#include <QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace kavreno::ui {

using namespace project;

namespace {

QColor warna(const char* hex) { return QColor(QString::fromLatin1(hex)); }

// A text value of a row: its text, bawaan when absent, "" for a value that is no text
// (which then matches none of the words the layers look for).
std::string kata(const Json& rec, std::string_view k, const char* bawaan) {
    const Json* v = cari(rec, k);
    if (v == nullptr) return bawaan;
    return v->is_string() ? v->get_ref<const std::string&>() : std::string();
}

const Json& daftar_dari(const Json& rec, std::string_view k) { return daftar_atau(rec, k); }

bool beban_dikenal(const std::string& kind) {
    return kind == "permanent" || kind == "variable" || kind == "accidental";
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// How far the drawing of an element reaches, in scene units: the model's box with the
// view's scroll reach around it. An element that runs further (a nail of 10^12 m) is drawn
// up to it; one whose head lies beyond it is not drawn. Nothing drawn then widens the
// scene past what the model alone gives, where the view could no longer follow it.
QRectF jangkauan(const Json& p) {
    const Json& g = kunci(p, "geometry");
    const double x_min = angka(kunci(g, "x_min")), x_max = angka(kunci(g, "x_max"));
    double atas = angka(kunci(g, "bottom")), bawah = atas;
    for (const Json& ifc : daftar_atau(g, "interfaces"))
        for (const Json& t : daftar_atau(ifc, "points")) {
            const double y = angka(item(t, 1));
            atas = std::max(atas, y);
            bawah = std::min(bawah, y);
        }
    const QRectF model = QRectF(P(x_min, atas), P(x_max, bawah)).normalized();
    return rect_scene_untuk(model.isEmpty() ? model.adjusted(-1.0, -1.0, 1.0, 1.0) : model);
}

// The point at parameter t along a-b.
QPointF titik_di(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

}  // namespace

// ---- reinforcement symbols

void gambar_perkuatan(QGraphicsScene& scene, const Json& p) {
    const Json& r = rekam_atau(p, "reinforcement");
    const QRectF batas = jangkauan(p);
    // The part of head-to-end within reach, as the parameter of its far end; none when
    // the head itself is out of reach.
    const auto sampai = [&](QPointF kepala, QPointF ujung) -> std::optional<double> {
        const auto t = potong_ruas(kepala, ujung, batas);
        if (!t || t->first > 0.0) return std::nullopt;
        return t->second;
    };
    const auto tambah = [&](const char* kind, std::vector<double> geom, std::int64_t i, const std::string& tip) {
        // A symbol paints from its numbers directly: one that is not finite draws no symbol.
        if (!std::all_of(geom.begin(), geom.end(), [](double v) { return std::isfinite(v); })) return;
        scene.addItem(new ElemenItem(kind, std::move(geom), static_cast<int>(i), qs(tip)));
    };
    std::int64_t i = 0;
    for (const Json& a : daftar_dari(r, "anchors")) {
        const double x = angka(kunci(a, "x")), y = angka(kunci(a, "y"));
        const double panjang = angka(kunci(a, "length"));
        const double akar = angka_atau(a, "root", 0.0);
        const double arah = arah_elemen(p, a, std::max(panjang + akar, 1.0));
        const double s = angka(kunci(a, "angle")) * engine::KE_RADIAN;
        const double ux = arah * std::cos(s), uy = -std::sin(s);
        const QPointF kepala = P(x, y);
        QPointF bebas = P(x + ux * panjang, y + uy * panjang);
        QPointF ujung = P(x + ux * (panjang + akar), y + uy * (panjang + akar));
        const std::string tip = "Anchor " + teks_int(i + 1) + ": free length " + teks_g(panjang) + ", root " +
                                teks_g(akar) + ", F = " + teks_g(angka(kunci(a, "force")));
        if (const auto t = sampai(kepala, ujung)) {
            const QPointF akhir = titik_di(kepala, ujung, *t);
            if (!batas.contains(bebas)) bebas = akhir;
            ujung = akhir;
            tambah("anchor", {kepala.x(), kepala.y(), bebas.x(), bebas.y(), ujung.x(), ujung.y()}, i, tip);
        }
        ++i;
    }
    i = 0;
    for (const Json& n : daftar_dari(r, "nails")) {
        const double x = angka(kunci(n, "x")), y = angka(kunci(n, "y"));
        const double panjang = angka(kunci(n, "length"));
        const double arah = arah_elemen(p, n, panjang);
        const double s = angka(kunci(n, "angle")) * engine::KE_RADIAN;
        const QPointF kepala = P(x, y);
        const QPointF ujung = P(x + arah * panjang * std::cos(s), y - panjang * std::sin(s));
        if (const auto t = sampai(kepala, ujung)) {
            const QPointF akhir = titik_di(kepala, ujung, *t);
            tambah("nail", {kepala.x(), kepala.y(), akhir.x(), akhir.y()}, i,
                   "Nail " + teks_int(i + 1) + ": length " + teks_g(panjang));
        }
        ++i;
    }
    i = 0;
    for (const Json& g : daftar_dari(r, "geotextiles")) {
        const QPointF a = P(angka(kunci(g, "x1")), angka(kunci(g, "y1")));
        const QPointF b = P(angka(kunci(g, "x2")), angka(kunci(g, "y2")));
        if (const auto t = potong_ruas(a, b, batas)) {
            const QPointF a2 = titik_di(a, b, t->first), b2 = titik_di(a, b, t->second);
            tambah("geotex", {a2.x(), a2.y(), b2.x(), b2.y()}, i,
                   "Geotextile " + teks_int(i + 1) + ": Rt = " + teks_g(angka(kunci(g, "strength"))));
        }
        ++i;
    }
    i = 0;
    for (const Json& t : daftar_dari(r, "piles")) {
        const double x = angka(kunci(t, "x"));
        const double yt = kepala_tiang(p, t);
        const double panjang = angka(kunci(t, "length"));
        const QPointF kepala = P(x, yt), kaki = P(x, yt - panjang);
        if (const auto s = sampai(kepala, kaki)) {
            const QPointF akhir = titik_di(kepala, kaki, *s);
            tambah("pile", {kepala.x(), kepala.y(), akhir.x(), akhir.y(), 0.5 * lebar_tiang(t) * PPM}, i,
                   "Stabilizing pile " + teks_int(i + 1) + ": length " + teks_g(panjang) + ", T = " +
                       teks_g(angka(kunci(t, "shear"))));
        }
        ++i;
    }
}

// ---- surcharges

int jumlah_panah(double lebar) {
    // Clamped while still a double: an enormous or infinite width would overflow the
    // conversion; a NaN width is refused by the checked conversion.
    const double n = std::max(2.0, std::min(12.0, std::trunc(lebar / 1.0) + 1));
    return static_cast<int>(engine::ke_int(n));
}

void gambar_beban(QGraphicsScene& scene, const Json& p) {
    const Json& baris = daftar_dari(rekam_atau(p, "loads"), "surcharges");
    if (baris.empty()) return;
    const engine::Polyline muka = permukaan_tahap(p);
    const auto tanah = [&](double x) { return engine::y_polyline(muka, x); };
    // Loads are drawn within the reach of the drawing, as the elements are.
    const QRectF batas = jangkauan(p);
    const double bx0 = batas.left() / PPM, bx1 = batas.right() / PPM;

    // A row with a number that is not finite has no shape to draw; it is left out, and out
    // of the common height scale.
    const auto drawable = [](const Json& s) {
        const double q = angka(kunci(s, "q"));
        return hingga({q, angka_atau(s, "q2", q), angka_atau(s, "angle", 0.0), angka(kunci(s, "x1")),
                       cari(s, "x2") ? angka(kunci(s, "x2")) : 0.0});
    };

    // The largest intensity of every row, whatever its type, so that heights compare.
    double qmaks = 0;
    bool pertama = true;
    for (const Json& s : baris) {
        if (!drawable(s)) continue;
        const double q = angka(kunci(s, "q"));
        const double q2 = angka_atau(s, "q2", q);
        double m = std::fabs(q);
        if (std::fabs(q2) > m) m = std::fabs(q2);
        if (pertama || m > qmaks) qmaks = m;
        pertama = false;
    }
    if (1e-09 > qmaks) qmaks = 1e-09;
    const auto h = [&](double q) { return 0.3 + 1.7 * std::fabs(q) / qmaks; };

    for (const Json& s : baris) {
        if (!drawable(s)) continue;
        const std::string kind = kata(s, "kind", "permanent");
        const QColor w = warna(WARNA_BEBAN(kind));
        const std::string typ = kata(s, "type", "strip");
        const double a = angka_atau(s, "angle", 0.0) * engine::KE_RADIAN;
        if (typ == "concentrated" || typ == "line") {
            const double x = angka(kunci(s, "x1"));
            if (!(x >= bx0 && x <= bx1)) continue;
            const double y0 = tanah(x);
            _panah_miring(scene, x - 2.4 * std::sin(a), y0 + 2.4 * std::cos(a), x, y0, w,
                          typ == "concentrated" ? 2.0 : 1.4);
            continue;
        }
        const double rx1 = angka(kunci(s, "x1")), rx2 = angka(kunci(s, "x2"));
        const double a1 = std::min(rx1, rx2), a2 = std::max(rx1, rx2);
        if (a2 - a1 < 1e-09) continue;
        double q1 = angka(kunci(s, "q"));
        double q2 = typ == "trapezoidal" ? angka_atau(s, "q2", q1) : q1;
        if (rx2 < rx1) std::swap(q1, q2);
        // A width beyond the largest double (ends of opposite sign near it) is measured in
        // halves, so that the intensity along the load stays a finite number.
        const bool lebar_hingga = std::isfinite(a2 - a1);
        const auto qx = [&](double x) {
            if (lebar_hingga) return q1 + (q2 - q1) * (x - a1) / (a2 - a1);
            return q1 + (q2 - q1) * ((x * 0.5 - a1 * 0.5) / (a2 * 0.5 - a1 * 0.5));
        };
        // The block and its arrows are drawn within reach, so their width is finite.
        const double x1 = std::max(a1, bx0), x2 = std::min(a2, bx1);
        if (!(x2 - x1 >= 1e-09)) continue;  // wholly out of reach

        std::set<double> posisi{x1, x2};
        for (const auto& t : muka)
            if (t.x > x1 && t.x < x2) posisi.insert(t.x);
        std::vector<Titik2D> garis;
        for (double x : posisi) garis.emplace_back(x, tanah(x));
        for (auto it = posisi.rbegin(); it != posisi.rend(); ++it)
            garis.emplace_back(*it, tanah(*it) + h(qx(*it)) + 0.25);
        QColor isi = w;
        isi.setAlpha(45);
        _item(scene, _path(garis, true), pena(w, 1.0), QBrush(isi), 11);

        const int n = jumlah_panah(x2 - x1);
        for (int k = 0; k < n; ++k) {
            const double x = x1 + (x2 - x1) * k / (n - 1);
            const double y0 = tanah(x);
            const double hh = h(qx(x)) + 0.25;
            _panah_miring(scene, x - hh * std::sin(a), y0 + hh * std::cos(a), x, y0, w);
        }
    }
}

// ---- element numbers and load values

void _label_elemen(QGraphicsScene& scene, const Json& p, const Json& ds) {
    const Json* unit = cari(rekam_atau(p, "options"), "units");
    const std::string sy = unit == nullptr ? std::string("SI") : sistem_teks(*unit);
    const QColor label = warna(TOKEN("label"));
    if (benar(kunci(ds, "reinf_numbers"))) {
        const Json& r = rekam_atau(p, "reinforcement");
        const QRectF batas = jangkauan(p);
        const auto tulis = [&](const std::string& huruf, std::int64_t i, double x, double y) {
            // A head out of the drawing's reach has no symbol to number.
            if (!batas.contains(P(x, y))) return;
            _teks_halo(scene, huruf + teks_int(i + 1), P(x, y), label, 7, std::pair{-22.0, -20.0});
        };
        std::int64_t i = 0;
        for (const Json& a : daftar_dari(r, "anchors")) tulis("A", i++, angka(kunci(a, "x")), angka(kunci(a, "y")));
        i = 0;
        for (const Json& n : daftar_dari(r, "nails")) tulis("N", i++, angka(kunci(n, "x")), angka(kunci(n, "y")));
        i = 0;
        for (const Json& g : daftar_dari(r, "geotextiles"))
            tulis("G", i++, angka(kunci(g, "x1")), angka(kunci(g, "y1")));
        i = 0;
        for (const Json& t : daftar_dari(r, "piles")) tulis("P", i++, angka(kunci(t, "x")), kepala_tiang(p, t));
    }
    if (!benar(kunci(ds, "load_values"))) return;
    const Json& baris = daftar_dari(rekam_atau(p, "loads"), "surcharges");
    if (baris.empty()) return;
    const engine::Polyline perm = permukaan_tahap(p);
    const QRectF batas = jangkauan(p);
    const double bx0 = batas.left() / PPM, bx1 = batas.right() / PPM;
    for (const Json& s : baris) {
        const std::string typ = kata(s, "type", "strip");
        const char* besaran = typ == "concentrated" ? "force" : typ == "line" ? "line_force" : "stress";
        const char* simbol = typ == "concentrated" ? "F" : typ == "line" ? "f" : "q";
        const double f = factor(sy, besaran);
        const std::string us = u(sy, besaran);
        const double q = angka(kunci(s, "q"));
        std::string nilai = teks_g(q * f);
        if (typ == "trapezoidal") nilai += "\u2013" + teks_g(angka_atau(s, "q2", q) * f);
        const bool titik = typ == "concentrated" || typ == "line";
        const double rx1 = angka(kunci(s, "x1")), rx2 = titik ? rx1 : angka(kunci(s, "x2"));
        // The middle of the part that is drawn, as the load itself is drawn within reach.
        const double x1 = std::max(std::min(rx1, rx2), bx0), x2 = std::min(std::max(rx1, rx2), bx1);
        if (!(x2 >= x1)) continue;
        const bool utuh = std::min(rx1, rx2) >= bx0 && std::max(rx1, rx2) <= bx1;
        const double x = titik ? rx1 : utuh ? (rx1 + rx2) / 2 : (x1 + x2) / 2;
        const std::string kind = kata(s, "kind", "permanent");
        const QColor w = beban_dikenal(kind) ? warna(WARNA_BEBAN(kind)) : label;
        _teks_halo(scene, std::string(simbol) + " = " + nilai + " " + us, P(x, engine::y_polyline(perm, x) + 2.6), w, 7,
                   std::pair{-20.0, -22.0});
    }
}

}  // namespace kavreno::ui
