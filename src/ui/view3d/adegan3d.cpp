#include "adegan3d.hpp"

#include "dasar/errors.hpp"
#include "engine/geos.hpp"
#include "engine/irisan.hpp"
#include "engine/model.hpp"
#include "engine/numerik.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/konversi.hpp"
#include "project/core/units.hpp"
#include "ui/look/gaya.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

namespace kavreno::ui {

using namespace project;
using engine::JumlahNeumaier;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DERAJAT = PI / 180.0;

QColor warna_teks(const char* hex) { return QColor(QString::fromLatin1(hex)); }

// rec.get(k, default) for a number: absent or null gives the default, anything but a
// number a TypeError.
double angka_atau(const Json& rec, std::string_view k, double bawaan) {
    const Json* v = cari(rec, k);
    if (v == nullptr || v->is_null()) return bawaan;
    return angka(*v);
}

// rec.get(k) == teks, without raising for other kinds of values.
bool sama_teks(const Json& rec, std::string_view k, std::string_view teks) {
    const Json* v = cari(rec, k);
    return v != nullptr && v->is_string() && v->get_ref<const std::string&>() == teks;
}

Titik2 titik2(const Json& p) { return {angka(item(p, 0)), angka(item(p, 1))}; }

std::vector<Titik2> titik2_semua(const Json& daftar_titik) {
    std::vector<Titik2> out;
    for (const Json& p : daftar(daftar_titik)) out.push_back(titik2(p));
    return out;
}

double jumlah(std::initializer_list<double> v) { return engine::jumlah_kompensasi(v.begin(), v.size()); }

double panjang3(const Titik3& v) { return std::sqrt(jumlah({v[0] * v[0], v[1] * v[1], v[2] * v[2]})); }

Titik3 cahaya_awal() {
    const Titik3 c{-0.42, -0.5, 0.76};
    const double n = panjang3(c);
    return {c[0] / n, c[1] / n, c[2] / n};
}

// The x-then-y order of two raw section points (ties: the second counts as smaller).
bool lebih_kecil(const Titik2& p, const Titik2& q) { return p[0] < q[0] || (p[0] == q[0] && p[1] < q[1]); }

struct HashKunci {
    std::size_t operator()(const KunciTepi& k) const {
        std::size_t h = 1469598103934665603ull;
        for (double v : k) h = (h ^ std::hash<double>{}(v)) * 1099511628211ull;
        return h;
    }
};

}  // namespace

const Titik3 CAHAYA = cahaya_awal();

// ---- width and rows

double lebar_3d(const Json& project) {
    const Json& r = rekam_atau(project, "reinforcement");
    bool ada_jarak = false;
    double terbesar = 0.0;
    for (const char* jenis : {"anchors", "nails", "piles"}) {
        for (const Json& row : daftar_atau(r, jenis)) {
            const double s = angka_atau(row, "spacing", 0.0);
            if (s > 0) {
                if (!ada_jarak || s > terbesar) terbesar = s;
                ada_jarak = true;
            }
        }
    }
    if (!ada_jarak) return 10.0;
    return std::min(60.0, std::max(10.0, 4.0 * terbesar));
}

std::vector<double> baris(double b, double W) {
    if (b <= 0) return {W / 2};
    const double q = W / b + 1e-09;
    if (!std::isfinite(q)) throw UserError("The row spacing of a reinforcement element is not a finite number.");
    double n = std::max(1.0, std::trunc(q));
    if (n > BARIS_MAKS) {
        // Rows denser than the view can show: spread the largest count evenly instead.
        n = BARIS_MAKS;
        b = W / BARIS_MAKS;
    }
    std::vector<double> out;
    const int k = static_cast<int>(n);
    out.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) out.push_back(b / 2 + i * b);
    return out;
}

// ---- shading and vectors

QColor bayang(const QColor& warna, const Titik3& n) {
    double L = panjang3(n);
    if (L == 0) L = 1.0;
    const double lam = std::fabs(jumlah({(n[0] * CAHAYA[0]) / L, (n[1] * CAHAYA[1]) / L, (n[2] * CAHAYA[2]) / L}));
    const double f = AMBIEN + (1.0 - AMBIEN) * lam;
    auto kanal = [f](int v) { return std::min(255, static_cast<int>(v * f)); };
    return QColor(kanal(warna.red()), kanal(warna.green()), kanal(warna.blue()), 255);
}

Titik3 _kurang(const Titik3& a, const Titik3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Titik3 _silang(const Titik3& a, const Titik3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Titik3 _satuan(const Titik3& v) {
    double L = panjang3(v);
    if (L == 0) L = 1.0;
    return {v[0] / L, v[1] / L, v[2] / L};
}

Titik3 _normal(const std::vector<Titik3>& pts) {
    if (pts.size() < 3) return {0.0, 0.0, 1.0};
    return _silang(_kurang(pts[1], pts[0]), _kurang(pts[2], pts[0]));
}

Muka _muka_padat(std::vector<Titik3> pts, const QColor& warna) {
    const QColor isi = bayang(warna, _normal(pts));
    return {std::move(pts), isi, QColor(0, 0, 0, 0), 0.0, false};
}

// ---- extruded section

KunciTepi _kunci(const Titik2& p, const Titik2& q) {
    return {bulat_desimal(p[0], 6), bulat_desimal(p[1], 6), bulat_desimal(q[0], 6), bulat_desimal(q[1], 6)};
}

std::vector<Titik2> ccw(const std::vector<Titik2>& pts) {
    JumlahNeumaier s;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Titik2& a = pts[i];
        const Titik2& b = pts[(i + 1) % n];
        s.tambah(a[0] * b[1] - b[0] * a[1]);
    }
    if (s.hasil() > 0) return pts;
    return {pts.rbegin(), pts.rend()};
}

void ekstrusi(std::vector<Muka>& muka, double W, const std::vector<Titik2>& pts, const QColor& isi,
              const QColor& tepi, int alpha, const std::set<KunciTepi>& dalam) {
    const std::vector<Titik2> P = ccw(pts);
    const std::size_t n = P.size();
    const QColor c = isi;
    QColor depan = c;
    depan.setAlpha(alpha);
    std::vector<Titik3> f;
    for (const Titik2& p : P) f.push_back({p[0], 0.0, p[1]});
    muka.push_back({std::move(f), depan, tepi, 0.8, true});
    QColor belakang = c.darker(115);
    belakang.setAlpha(alpha);
    std::vector<Titik3> bk;
    for (auto it = P.rbegin(); it != P.rend(); ++it) bk.push_back({(*it)[0], W, (*it)[1]});
    muka.push_back({std::move(bk), belakang, tepi, 0.0, true});
    for (std::size_t k = 0; k < n; ++k) {
        const double x1 = P[k][0], y1 = P[k][1];
        const double x2 = P[(k + 1) % n][0], y2 = P[(k + 1) % n][1];
        if (std::fabs(x1 - x2) < 1e-12 && std::fabs(y1 - y2) < 1e-12) continue;
        if (dalam.count(_kunci({x1, y1}, {x2, y2}))) continue;
        const double nx = y2 - y1, ny = -(x2 - x1);
        double L = engine::hypot_tepat(nx, ny);
        if (L == 0) L = 1.0;
        const int terang = 100 + static_cast<int>(25 * std::max(-1.0, std::min(1.0, ny / L)));
        QColor sisi = terang >= 100 ? c.lighter(terang) : c.darker(200 - terang);
        sisi.setAlpha(alpha);
        muka.push_back({{{x1, 0.0, y1}, {x1, W, y1}, {x2, W, y2}, {x2, 0.0, y2}}, sisi, tepi, 0.0, true});
    }
}

std::vector<Titik2> bidang_masukan(const Json& project) {
    const Json& a = rekam_atau(project, "analysis");
    if (sama_teks(a, "surface", "polygonal")) {
        const Json& poly = daftar_atau(a, "polygon");
        if (poly.size() >= 2) return titik2_semua(poly);
    }
    const Json& c = rekam_atau(a, "circle");
    if (!(sama_teks(a, "surface", "circular") && angka_atau(c, "R", 0.0) > 0)) return {};
    double xa = 0.0, xb = 0.0;
    try {
        const auto [m, bidang] = to_engine(project);
        const auto* L = std::get_if<engine::Lingkaran>(&bidang);
        if (L == nullptr) return {};
        std::tie(xa, xb) = engine::titik_potong_lingkaran(m, *L);
    } catch (const UserError&) {
        return {};
    } catch (const KeyError&) {
        return {};
    } catch (const IndexError&) {
        return {};
    } catch (const GeometryError&) {
        return {};
    } catch (const TypeError&) {
        return {};
    }
    const double xc = angka(kunci(c, "xc")), yc = angka(kunci(c, "yc")), R = angka(kunci(c, "R"));
    std::vector<Titik2> out;
    out.reserve(61);
    for (int i = 0; i <= 60; ++i) {
        const double x = xa + ((xb - xa) * i) / 60;
        const double dx = x - xc;
        out.push_back({x, yc - std::sqrt(std::max(R * R - dx * dx, 0.0))});
    }
    return out;
}

// ---- solids and arrows

namespace {

// The frame of a round solid along d: e2 = unit(d x ref), e3 = d x e2.
std::pair<Titik3, Titik3> bingkai(const Titik3& d) {
    const Titik3 ref = std::fabs(d[1]) < 0.9 ? Titik3{0.0, 1.0, 0.0} : Titik3{1.0, 0.0, 0.0};
    const Titik3 e2 = _satuan(_silang(d, ref));
    return {e2, _silang(d, e2)};
}

std::vector<Titik3> lingkar(const Titik3& pusat, const Titik3& e2, const Titik3& e3, double r, int n) {
    std::vector<Titik3> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double th = ((2 * PI) * i) / n;
        const double c = std::cos(th), s = std::sin(th);
        Titik3 p;
        for (int k = 0; k < 3; ++k) p[k] = pusat[k] + r * (c * e2[k] + s * e3[k]);
        out.push_back(p);
    }
    return out;
}

}  // namespace

std::vector<Muka> silinder(const Titik3& a, const Titik3& b, double r, const QColor& warna, int n) {
    if (n <= 0) return {};
    const Titik3 d = _satuan(_kurang(b, a));
    const auto [e2, e3] = bingkai(d);
    const std::vector<Titik3> atas = lingkar(a, e2, e3, r, n);
    const std::vector<Titik3> bawah = lingkar(b, e2, e3, r, n);
    std::vector<Muka> out;
    out.reserve(static_cast<std::size_t>(n) + 2);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        out.push_back(_muka_padat({atas[i], atas[j], bawah[j], bawah[i]}, warna));
    }
    out.push_back(_muka_padat({atas.rbegin(), atas.rend()}, warna));
    out.push_back(_muka_padat(bawah, warna));
    return out;
}

std::vector<Muka> prisma(const Titik3& a, const Titik3& b, double sx, double sy, const QColor& warna) {
    const double hx = sx / 2, hy = sy / 2;
    const std::array<Titik2, 4> sudut{{{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}};
    std::vector<Titik3> atas, bawah;
    for (const auto& [u, v] : sudut) {
        atas.push_back({a[0] + u, a[1] + v, a[2]});
        bawah.push_back({b[0] + u, b[1] + v, b[2]});
    }
    std::vector<Muka> out;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        out.push_back(_muka_padat({atas[i], atas[j], bawah[j], bawah[i]}, warna));
    }
    out.push_back(_muka_padat(atas, warna));
    out.push_back(_muka_padat(bawah, warna));
    return out;
}

std::vector<Muka> pelat(const Titik3& pusat, const Titik3& arah, double sisi, const QColor& warna) {
    const Titik3 d = _satuan(arah);
    const Titik3 e2{0.0, 1.0, 0.0};
    const Titik3 e3 = _satuan(_silang(d, e2));
    const double h = sisi / 2;
    std::vector<Titik3> pts;
    for (const auto& [u, v] : std::array<Titik2, 4>{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}) {
        Titik3 p;
        for (int k = 0; k < 3; ++k) p[k] = pusat[k] + h * (u * e2[k] + v * e3[k]);
        pts.push_back(p);
    }
    return {Muka{std::move(pts), bayang(warna, d), warna_teks("#3B4650"), 0.6, false}};
}

std::vector<Muka> kerucut(const Titik3& ujung, const Titik3& arah, double panjang, double r, const QColor& warna,
                          int n) {
    if (n <= 0) return {};
    const Titik3 d = _satuan(arah);
    Titik3 alas;
    for (int i = 0; i < 3; ++i) alas[i] = ujung[i] - d[i] * panjang;
    const auto [e2, e3] = bingkai(d);
    const std::vector<Titik3> ring = lingkar(alas, e2, e3, r, n);
    std::vector<Muka> out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k < n; ++k) out.push_back(_muka_padat({ring[k], ring[(k + 1) % n], ujung}, warna));
    out.push_back(_muka_padat({ring.rbegin(), ring.rend()}, warna));
    return out;
}

void panah(std::vector<Muka>& muka, std::vector<Garis>& garis, const Titik3& ujung, const Titik3& arah,
           double panjang, const QColor& warna, double kepala, double lebar) {
    const Titik3 d = _satuan(arah);
    Titik3 pangkal, leher;
    for (int i = 0; i < 3; ++i) {
        pangkal[i] = ujung[i] - d[i] * panjang;
        leher[i] = ujung[i] - d[i] * kepala;
    }
    garis.push_back({{pangkal, leher}, warna, lebar});
    for (Muka& m : kerucut(ujung, d, kepala, 0.33 * kepala, warna)) muka.push_back(std::move(m));
}

// ---- surcharges

const char* warna_beban(std::string_view kind) {
    if (kind == "variable") return "#E8A12A";
    if (kind == "accidental") return "#8E44AD";
    return "#B5541C";
}

void beban_3d(const Json& project, const std::vector<Titik2>& perm, double W, std::vector<Muka>& muka,
              std::vector<Garis>& garis, std::vector<Teks>& teks) {
    const Json& loads = rekam_atau(project, "loads");
    const Json& daftar_beban = daftar_atau(loads, "surcharges");
    if (daftar_beban.empty() || perm.size() < 2) return;

    const double span = std::max(perm.back()[0] - perm.front()[0], 1.0);
    const double hmaks = 0.07 * span;
    const double kepala = std::max(0.2, 0.015 * span);
    double qmaks = 1e-09;
    for (const Json& s : daftar_beban) {
        const double q = angka_atau(s, "q", 0.0);
        const double q2 = angka_atau(s, "q2", q);
        qmaks = std::max(qmaks, std::max(std::fabs(q), std::fabs(q2)));
    }
    const Json& opsi = rekam_atau(project, "options");
    const std::string sy = sama_teks(opsi, "units", "US") ? "US" : "SI";
    auto angka_teks = [&](double v, std::string_view jenis) {
        return teks_g(v * factor(sy, jenis), 4) + " " + u(sy, jenis);
    };
    engine::Polyline garis_tanah;
    for (const Titik2& p : perm) garis_tanah.push_back({p[0], p[1]});
    auto h = [&](double q) { return hmaks * (0.15 + (0.85 * std::fabs(q)) / qmaks); };

    for (const Json& s : daftar_beban) {
        const Json* kind = cari(s, "kind");
        const char* hex = warna_beban(kind != nullptr && kind->is_string() ? kind->get_ref<const std::string&>() : "");
        const QColor warna = warna_teks(hex);
        const Json* typ_v = cari(s, "type");
        const std::string typ = typ_v == nullptr ? "strip" : (typ_v->is_string() ? typ_v->get<std::string>() : "");
        const double a = angka_atau(s, "angle", 0.0) * DERAJAT;
        const Titik3 arah{std::sin(a), 0.0, -std::cos(a)};
        const bool di_dalam = sama_teks(s, "location", "depth");
        const double z = angka_atau(s, "z", 0.0);
        auto dasar = [&](double x) { return di_dalam ? z : engine::y_polyline(garis_tanah, x); };

        if (typ == "concentrated") {
            const double x = angka(kunci(s, "x1"));
            const double q = angka_atau(s, "q", 0.0);
            const double z0 = dasar(x);
            const double l = std::max(angka_atau(s, "length", 0.0), 0.3);
            const double b = std::max(angka_atau(s, "width", 0.0), 0.3);
            const double y1 = W / 2 - b / 2, y2 = W / 2 + b / 2;
            QColor isi = warna;
            isi.setAlpha(150);
            muka.push_back({{{x - l / 2, y1, z0 + 0.03}, {x + l / 2, y1, z0 + 0.03}, {x + l / 2, y2, z0 + 0.03},
                             {x - l / 2, y2, z0 + 0.03}},
                            isi, warna, 1.0, false});
            panah(muka, garis, {x, W / 2, z0 + 0.03}, arah, 1.25 * hmaks, warna, 1.4 * kepala, 2.6);
            teks.push_back({{x - std::sin(a) * 1.3 * hmaks, W / 2, z0 + 1.3 * hmaks + 0.2},
                            "F = " + angka_teks(q, "force"), warna});
            continue;
        }
        if (typ == "line") {
            const double x = angka(kunci(s, "x1"));
            const double q = angka_atau(s, "q", 0.0);
            const double z0 = dasar(x);
            for (Muka& m : silinder({x, 0.0, z0 + 0.05}, {x, W, z0 + 0.05}, 0.35 * kepala, warna, 8))
                muka.push_back(std::move(m));
            for (double Y : baris(W / 6, W)) panah(muka, garis, {x, Y, z0 + 0.05}, arah, 0.9 * hmaks, warna, kepala);
            teks.push_back({{x - std::sin(a) * hmaks, 0.0, z0 + hmaks + 0.2}, "f = " + angka_teks(q, "line_force"),
                            warna});
            continue;
        }

        // A strip, a trapezoid or any other type: a block standing on its base.
        const double rx1 = angka(kunci(s, "x1"));
        const double rx2 = angka_atau(s, "x2", rx1);
        double x1 = rx1, x2 = rx2;
        if (x2 < x1) std::swap(x1, x2);
        if (x2 - x1 < 1e-09) continue;
        double q1 = angka_atau(s, "q", 0.0);
        double q2 = typ == "trapezoidal" ? angka_atau(s, "q2", q1) : q1;
        if (rx2 < rx1) std::swap(q1, q2);
        auto qx = [&](double x) { return q1 + ((q2 - q1) * (x - x1)) / (x2 - x1); };

        std::vector<double> xs{x1, x2};
        if (!di_dalam)
            for (const Titik2& p : perm)
                if (p[0] > x1 && p[0] < x2) xs.push_back(p[0]);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::vector<Titik2> alas, atas;
        for (double x : xs) {
            alas.push_back({x, dasar(x) + 0.03});
            atas.push_back({x, dasar(x) + 0.03 + h(qx(x))});
        }
        QColor isi = warna;
        isi.setAlpha(55);
        for (double Y : {0.0, W}) {
            std::vector<Titik3> pts;
            for (const Titik2& p : alas) pts.push_back({p[0], Y, p[1]});
            for (auto it = atas.rbegin(); it != atas.rend(); ++it) pts.push_back({(*it)[0], Y, (*it)[1]});
            muka.push_back({std::move(pts), isi, warna, 1.0, false});
        }
        for (std::size_t i = 0; i + 1 < atas.size(); ++i) {
            const double xa = atas[i][0], za = atas[i][1], xb = atas[i + 1][0], zb = atas[i + 1][1];
            muka.push_back({{{xa, 0.0, za}, {xb, 0.0, zb}, {xb, W, zb}, {xa, W, za}}, isi, warna, 0.6, false});
        }
        for (std::size_t i : {std::size_t{0}, alas.size() - 1}) {
            const double x = alas[i][0], zb = alas[i][1], zt = atas[i][1];
            muka.push_back({{{x, 0.0, zb}, {x, W, zb}, {x, W, zt}, {x, 0.0, zt}}, isi, warna, 0.6, false});
        }
        const double lebar_kolom = (x2 - x1) / std::max(1.5, 0.06 * span);
        const int n = static_cast<int>(std::max(2.0, std::min(8.0, std::trunc(lebar_kolom) + 1)));
        const std::vector<double> ys = baris(W / 4, W);
        for (int k = 0; k < n; ++k) {
            const double xm = x1 + ((x2 - x1) * k) / (n - 1);
            for (double Y : ys) panah(muka, garis, {xm, Y, dasar(xm) + 0.03}, arah, h(qx(xm)), warna, kepala);
        }
        std::string nilai = angka_teks(q1, "stress");
        if (typ == "trapezoidal" && !(std::fabs(q2 - q1) < 1e-12))
            nilai = nilai.substr(0, nilai.find(' ')) + " \u2192 " + angka_teks(q2, "stress");
        if (di_dalam) nilai += " at z = " + angka_teks(z, "length");
        const double xm = (x1 + x2) / 2;
        teks.push_back({{xm, 0.0, dasar(xm) + h(qx(xm)) + 0.35}, "q = " + nilai, warna});
    }
}

// ---- scene builder

namespace {

// The soil bodies of the stage section extruded across the width W, each in its soil's
// colour; mats: the soils by their id (as JSON text), with their index and record.
void tanah_3d(const Penampang& pen, const std::map<std::string, std::pair<std::int64_t, const Json*>>& mats, double W,
              std::vector<Muka>& muka) {
    std::vector<std::pair<std::vector<Titik2>, const Json*>> bentuk;
    for (const EntriTanah& e : pen.tanah) {
        for (const GEOSGeometry* g : engine::geos::bagian(e.geom.get())) {
            if (std::string_view(engine::geos::jenis(g)) != "Polygon") continue;
            if (engine::geos::kosong(g) || engine::geos::luas(g) <= 1e-9) continue;
            engine::Ring r = engine::geos::cincin_luar(g);
            if (!r.empty()) r.pop_back();
            std::vector<Titik2> ring;
            for (const auto& p : r) ring.push_back({p.x, p.y});
            bentuk.emplace_back(ccw(ring), &e.tanah);
        }
    }

    std::unordered_map<KunciTepi, int, HashKunci> hitung_tepi;
    for (const auto& [ring, id] : bentuk) {
        const std::size_t n = ring.size();
        for (std::size_t k = 0; k < n; ++k) {
            const Titik2& p = ring[k];
            const Titik2& q = ring[(k + 1) % n];
            ++hitung_tepi[lebih_kecil(p, q) ? _kunci(p, q) : _kunci(q, p)];
        }
    }
    std::set<KunciTepi> dalam;
    for (const auto& [k, jumlah_tepi] : hitung_tepi) {
        if (jumlah_tepi < 2) continue;
        dalam.insert(k);
        dalam.insert({k[2], k[3], k[0], k[1]});
    }

    for (const auto& [ring, id] : bentuk) {
        std::string isi = "#DDDDDD";
        const auto it = mats.find(id->dump());
        if (it != mats.end()) {
            const Json& m = *it->second.second;
            if (benar(m)) {
                const Json& c = kunci(m, "color");
                isi = soil_color(c.is_null() ? std::string() : teks(c), it->second.first);
            }
        }
        ekstrusi(muka, W, ring, QColor(QString::fromStdString(isi)), warna_teks("#6B7782"), 120, dalam);
    }
}

// The water table as a translucent sheet across the width, for the water types that have one.
void air_3d(const Json& project, double W, std::vector<Muka>& muka) {
    const Json& air = rekam_atau(project, "water");
    if (sama_teks(air, "type", "gwt") || sama_teks(air, "type", "drawdown") || sama_teks(air, "type", "suction")) {
        std::vector<Titik2> pts = titik2_semua(daftar_atau(air, "points"));
        if (pts.size() >= 2) {
            std::stable_sort(pts.begin(), pts.end(), [](const Titik2& p, const Titik2& q) {
                engine::KurangNaN k;
                if (k(p[0], q[0])) return true;
                if (k(q[0], p[0])) return false;
                return k(p[1], q[1]);
            });
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const auto [x1, y1] = pts[i];
                const auto [x2, y2] = pts[i + 1];
                muka.push_back({{{x1, 0.0, y1}, {x2, 0.0, y2}, {x2, W, y2}, {x1, W, y1}}, QColor(67, 134, 162, 70),
                                QColor(67, 134, 162, 160), 0.6, false});
            }
        }
    }
}

// Anchors and nails in rows at their spacing, geotextile sheets and piles.
void perkuatan_3d(const Json& project, double W, std::vector<Muka>& muka) {
    const QColor BAJA = warna_teks("#9AA6AE"), BETON = warna_teks("#C3C8C6"), GEOTEX = warna_teks("#6F7A80"),
                 TIANG = warna_teks("#8E979B"), PLAT = warna_teks("#56626C");
    const Json& r = rekam_atau(project, "reinforcement");
    for (const char* jenis : {"anchors", "nails"}) {
        const bool angkur = std::string_view(jenis) == "anchors";
        for (const Json& row : daftar_atau(r, jenis)) {
            double L = angka_atau(row, "length", 0.0);
            if (angkur) L = L + angka_atau(row, "root", 0.0);
            if (L <= 0) continue;
            const double sudut = angka_atau(row, "angle", 0.0) * DERAJAT;
            const double arah = arah_elemen(project, row, std::max(L, 1.0));
            const double ux = arah * std::cos(sudut), uz = -std::sin(sudut);
            for (double Y : baris(angka_atau(row, "spacing", 1.0), W)) {
                const double x = angka(kunci(row, "x")), y = angka(kunci(row, "y"));
                const Titik3 kepala{x, Y, y};
                const Titik3 ujung{x + ux * L, Y, y + uz * L};
                std::vector<Muka> baru;
                if (angkur) {
                    const double Lb = angka(kunci(row, "length"));
                    const Titik3 bebas{x + ux * Lb, Y, y + uz * Lb};
                    baru = silinder(kepala, bebas, 0.06, BAJA);
                    if (angka_atau(row, "root", 0.0) > 0)
                        for (Muka& m : silinder(bebas, ujung, 0.13, BETON)) baru.push_back(std::move(m));
                    for (Muka& m : pelat(kepala, {ux, 0.0, uz}, 0.36, PLAT)) baru.push_back(std::move(m));
                } else {
                    baru = silinder(kepala, ujung, 0.07, BAJA);
                    for (Muka& m : pelat(kepala, {ux, 0.0, uz}, 0.22, PLAT)) baru.push_back(std::move(m));
                }
                for (Muka& m : baru) muka.push_back(std::move(m));
            }
        }
    }

    for (const Json& g : daftar_atau(r, "geotextiles")) {
        const double x1 = angka(kunci(g, "x1")), y1 = angka(kunci(g, "y1"));
        const double x2 = angka(kunci(g, "x2")), y2 = angka(kunci(g, "y2"));
        QColor isi = GEOTEX;
        isi.setAlpha(150);
        muka.push_back({{{x1, 0.0, y1}, {x2, 0.0, y2}, {x2, W, y2}, {x1, W, y1}}, isi, GEOTEX, 0.8, false});
    }

    for (const Json& row : daftar_atau(r, "piles")) {
        const double yk = kepala_tiang(project, row);
        for (double Y : baris(angka_atau(row, "spacing", 1.0), W)) {
            const double x = angka(kunci(row, "x"));
            const Titik3 atas{x, Y, yk};
            const Titik3 bawah{x, Y, yk - angka_atau(row, "length", 0.0)};
            const std::vector<Muka> baru =
                sama_teks(row, "section", "rectangular")
                    ? prisma(atas, bawah, angka_atau(row, "sx", 0.6), angka_atau(row, "sy", 0.6), TIANG)
                    : silinder(atas, bawah, angka_atau(row, "d", 0.6) / 2, TIANG, 16);
            for (const Muka& m : baru) muka.push_back(m);
        }
    }
}

// The slip surface of the result, or the input surface without one, as a sheet with edge lines.
void bidang_3d(const Json& project, const Json* hasil, double W, std::vector<Muka>& muka, std::vector<Garis>& garis) {
    std::vector<Titik2> bid;
    const Json* batas = hasil != nullptr && hasil->is_object() && !hasil->empty() ? cari(*hasil, "boundaries") : nullptr;
    if (batas != nullptr && benar(*batas))
        bid = titik2_semua(*batas);
    else
        bid = bidang_masukan(project);
    if (bid.size() >= 2) {
        for (std::size_t i = 0; i + 1 < bid.size(); ++i) {
            const auto [x1, y1] = bid[i];
            const auto [x2, y2] = bid[i + 1];
            muka.push_back({{{x1, 0.0, y1}, {x2, 0.0, y2}, {x2, W, y2}, {x1, W, y1}}, QColor(226, 113, 29, 90),
                            QColor(226, 113, 29, 0), 0.0, false});
        }
        for (double Y : {0.0, W}) {
            Garis g{{}, warna_teks("#E2711D"), 2.2};
            for (const Titik2& p : bid) g.pts.push_back({p[0], Y, p[1]});
            garis.push_back(std::move(g));
        }
    }
}

}  // namespace

Adegan bangun(const Json& project, const Json* hasil) {
    Adegan a;
    a.W = lebar_3d(project);
    const double W = a.W;
    auto& muka = a.muka;
    auto& garis = a.garis;

    std::map<std::string, std::pair<std::int64_t, const Json*>> mats;
    std::int64_t idx = 0;
    for (const Json& m : daftar(kunci(project, "materials"))) {
        mats[kunci(m, "id").dump()] = {idx, &m};
        ++idx;
    }

    const Penampang pen = geometri_tahap(project);
    std::vector<Titik2> perm;
    for (const auto& p : pen.permukaan) perm.push_back({p.x, p.y});

    tanah_3d(pen, mats, W, muka);

    for (const Json& rb : daftar_atau(project, "rigid_bodies")) {
        const Json& pts = daftar_atau(rb, "points");
        if (pts.size() < 3) continue;
        ekstrusi(muka, W, titik2_semua(pts), warna_teks("#C9CED3"), warna_teks("#3B4650"), 230);
    }

    for (double Y : {0.0, W}) {
        Garis g{{}, warna_teks("#2F3B45"), 1.6};
        for (const Titik2& p : perm) g.pts.push_back({p[0], Y, p[1]});
        garis.push_back(std::move(g));
    }
    for (const Titik2& p : perm) garis.push_back({{{p[0], 0.0, p[1]}, {p[0], W, p[1]}}, warna_teks("#6B7782"), 0.8});

    air_3d(project, W, muka);

    beban_3d(project, perm, W, muka, garis, a.teks);

    perkuatan_3d(project, W, muka);

    bidang_3d(project, hasil, W, muka, garis);
    return a;
}

}  // namespace kavreno::ui
