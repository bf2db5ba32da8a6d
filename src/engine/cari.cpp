// Conversions between circles and polygons, the restriction test, the three-point form of
// a circle in 80-bit arithmetic and the candidate circles of the optimisation.
#include "cari.hpp"

#include "dasar/errors.hpp"
#include "geos.hpp"
#include "irisan.hpp"
#include "irisan_air.hpp"
#include "numerik.hpp"
#include "x87.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kavreno::engine {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the three-point circles need the x87 extended format");

namespace {

// One x87 operation on operands that are already 80-bit values rounds its exact result
// once to a 64-bit significand, which is exactly r80 of that result: every long double
// expression below is written so that each operation is one of the roundings r(...).
using LD = long double;

// pi/180 as the double that converts degrees for the double-precision sine and cosine.
constexpr double RADIAN = 0.017453292519943295;
double radians(double v) { return v * RADIAN; }

const char* const TIDAK_MEMOTONG = "The circle does not cut the ground surface.";

bool sama_bit(const Lingkaran& a, const Lingkaran& b) { return std::memcmp(&a, &b, sizeof(Lingkaran)) == 0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Conversions and the restriction test
// ---------------------------------------------------------------------------------------

std::optional<Lingkaran> lingkaran_3_titik(Titik p1, Titik p2, Titik p3) {
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    const double d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
    if (std::fabs(d) < 1e-12) return std::nullopt;
    const double s1 = x1 * x1 + y1 * y1;
    const double s2 = x2 * x2 + y2 * y2;
    const double s3 = x3 * x3 + y3 * y3;
    const double ux = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / d;
    const double uy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / d;
    return Lingkaran{ux, uy, hypot_tepat(x1 - ux, y1 - uy)};
}

std::vector<Titik> lingkaran_ke_poligon(const Model& model, const Lingkaran& L, double n) {
    const std::int64_t m = std::max<std::int64_t>(ke_int(std::trunc(n)), 1);
    const auto [xa, xb] = titik_potong_lingkaran(model, L);
    auto sudut = [&](double x) {
        const double d = x - L.xc;
        return std::atan2(d, std::sqrt(std::max(L.R * L.R - d * d, 0.0)));
    };
    const double ta = sudut(xa);
    const double tb = sudut(xb);
    std::vector<Titik> hasil;
    hasil.reserve(static_cast<std::size_t>(m) + 1);
    for (std::int64_t i = 0; i <= m; ++i) {
        const double th = ta + ((tb - ta) * static_cast<double>(i)) / static_cast<double>(m);
        hasil.push_back({L.xc + L.R * std::sin(th), L.yc - L.R * std::cos(th)});
    }
    return hasil;
}

std::optional<Lingkaran> poligon_ke_lingkaran(const std::vector<Titik>& titik) {
    if (titik.size() < 3) return std::nullopt;
    return lingkaran_3_titik(titik.front(), titik[titik.size() / 2], titik.back());
}

bool melanggar(const Model& model, const Bidang& bidang, const Larangan& larangan) {
    if (larangan.empty()) return false;
    const geos::Geom garis = geos::garis(batas_irisan(model, bidang));
    for (const Segmen& s : larangan) {
        const geos::Geom seg = geos::garis({{s[0], s[1]}, {s[2], s[3]}});
        if (geos::berpotongan(seg.get(), garis.get())) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Three-point circles
// ---------------------------------------------------------------------------------------

TigaTitik _tiga_titik(const Model& model, const Lingkaran& L) {
    const auto sudut = sudut_ujung(model.permukaan, L.xc, L.yc, L.R);
    if (!sudut) throw UserError(TIDAK_MEMOTONG);
    const LD xc = L.xc, yc = L.yc, R = L.R;
    auto ujung_busur = [&](double a) {
        const double th = static_cast<double>(static_cast<LD>(a) * PI180_LD);
        const double x = static_cast<double>(static_cast<LD>(std::sin(th)) * R + xc);
        const double y = static_cast<double>(yc - static_cast<LD>(std::cos(th)) * R);
        return Titik{x, y};
    };
    TigaTitik t;
    t.A = ujung_busur(sudut->first);
    t.B = ujung_busur(sudut->second);
    const LD jm = (static_cast<LD>(t.A.x) + static_cast<LD>(t.B.x)) / 2;
    const LD dx = jm - xc;
    const double radikan = static_cast<double>(R * R - dx * dx);
    // The middle of the chord farther than R from the centre: the square root's domain
    // error, a value error like every refusal of a circle.
    if (radikan < 0.0) throw UserError("The inner point of the circle cannot be placed: math domain error.");
    t.I = {static_cast<double>(jm), L.yc - std::sqrt(radikan)};
    return t;
}

std::optional<Lingkaran> lingkaran_3_titik_acuan(Titik A, Titik I, Titik B) {
    const LD ax = A.x, ay = A.y, ix = I.x, iy = I.y, bx = B.x, by = B.y;
    const double t10 = static_cast<double>(ax - bx);
    const double t18 = static_cast<double>(ix - ax);
    const double t20 = static_cast<double>(bx - ix);
    const double t28 = static_cast<double>(iy - ay);
    const double t30 = static_cast<double>(iy - by);
    const LD l18 = t18, l20 = t20;
    const double d = static_cast<double>((ay - iy) * l20 - static_cast<LD>(t30) * l18);
    if (std::fabs(d) <= 1e-6 || std::fabs(t20) <= 1e-6) return std::nullopt;
    const LD P = ((by + iy) * (by - iy)) * l18;
    const LD Q = (static_cast<LD>(t10) * l18) * l20;
    const LD S = ((iy + ay) * static_cast<LD>(t28)) * l20;
    const double yc = static_cast<double>(((P - (Q + S)) / 2) / static_cast<LD>(d));
    const LD Y = yc;
    LD s_ = bx * bx + by * by;
    s_ = s_ - (2 * by) * Y;
    s_ = s_ - ix * ix;
    s_ = s_ - iy * iy;
    s_ = s_ + (2 * iy) * Y;
    const double xc = static_cast<double>((s_ / 2) / l20);
    if (yc < B.y - 1e-12 || yc < A.y - 1e-12) return std::nullopt;
    if (!(I.y < (A.y + B.y) / 2.0 - 1e-12)) return std::nullopt;
    const LD dx = static_cast<LD>(xc) - ax;
    const LD dy = Y - ay;
    const double R = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    return Lingkaran{xc, yc, R};
}

double _bulat(double v, double q) { return bulat_genap(v / q) * q; }

bool _busur_naik(const Polyline& perm, const Lingkaran& L, double kiri, double kanan) {
    TinggiUrut tanah(perm);  // the points run along the arc, mostly from left to right
    for (int i = 1; i <= 20; ++i) {
        const double a = radians(((kanan - kiri) / 21.0) * i + kiri);
        const double x = std::sin(a) * L.R + L.xc;
        const double y = L.yc - std::cos(a) * L.R;
        if (y > tanah(x)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Candidates
// ---------------------------------------------------------------------------------------

const TigaTitik& KeadaanLingkaran::tiga_terbaik() const {
    // A pure function of the model and the best circle: keeping it while the best circle
    // is unchanged saves the end-angle search of every candidate of a batch.
    if (!tiga_terbaik_ || !sama_bit(tiga_terbaik_->first, terbaik)) {
        tiga_terbaik_.reset();
        TigaTitik t = _tiga_titik(*model, terbaik);
        tiga_terbaik_.emplace(terbaik, t);
    }
    return tiga_terbaik_->second;
}

TigaTitik KeadaanLingkaran::titik_kandidat(int k) const {
    const auto& arah = ARAH_LINGKARAN.at(static_cast<std::size_t>(k));
    const int dA = arah[0], dIx = arah[1], dIy = arah[2], dB = arah[3];
    TigaTitik t = tiga_terbaik();
    Titik& A = t.A;
    Titik& I = t.I;
    Titik& B = t.B;
    if (tahan_kiri) A.x = Ax_lintasan;
    if (tahan_kanan) B.x = Bx_lintasan;
    const int a_ = tahan_kiri ? 0 : dA;
    const int b_ = tahan_kanan ? 0 : dB;
    A.x = std::min(std::max(std::min(A.x + langkah * a_, B.x - celah), xl), xr);
    I.x = std::min(std::max(I.x + dIx * langkah, xl), xr);
    B.x = std::max(std::min(std::max(B.x + langkah * b_, A.x + celah), xr), xl);
    A.y = y_polyline(*perm, A.x);
    B.y = y_polyline(*perm, B.x);
    I.y = I.y + dIy * langkah;
    if (k > 22) {
        A = A0;
        B = B0;
        A.x = A0.x + langkah * a_;
        B.x = B0.x + langkah * b_;
        I = {(A.x + B.x) / 2.0, (A.y + B.y) / 2.0 - 0.1 * u};
        B.x = std::max(std::min(B.x, xr), xl);
    }
    return t;
}

std::optional<Lingkaran> KeadaanLingkaran::kandidat(int k) const {
    const TigaTitik t = titik_kandidat(k);
    return calon(t.A, t.I, t.B, A0, B0);
}

std::optional<Lingkaran> KeadaanLingkaran::calon(Titik A, Titik I, Titik B, Titik A0_, Titik B0_) const {
    const auto L0 = lingkaran_3_titik_acuan(A, I, B);
    if (!L0) return std::nullopt;
    const Lingkaran L{_bulat(L0->xc, q), _bulat(L0->yc, q), _bulat(L0->R, q)};
    const auto sudut = sudut_ujung(*perm, L.xc, L.yc, L.R);
    if (!sudut) return std::nullopt;
    const double kiri = sudut->first, kanan = sudut->second;
    if (std::sin(radians(std::floor(kanan))) * L.R + L.xc > perm->back().x + 1e-12) return std::nullopt;
    if (std::sin(radians(std::floor(kiri))) * L.R + L.xc < perm->front().x - 1e-12) return std::nullopt;
    if (std::fabs(kanan) < std::fabs(kiri) - 1e-12 || _busur_naik(*perm, L, kiri, kanan)) return std::nullopt;
    if (larangan != nullptr && melanggar(*model, L, *larangan)) return std::nullopt;
    if (tahan_kiri) {
        const double ex = L.xc + std::sin(radians(kiri)) * L.R - A0_.x;
        const double ey = L.yc - std::cos(radians(kiri)) * L.R - A0_.y;
        if (hypot_tepat(ex, ey) > 0.1 * u) return std::nullopt;
    }
    if (tahan_kanan) {
        const double ex = L.xc + std::sin(radians(kanan)) * L.R - B0_.x;
        const double ey = L.yc - std::cos(radians(kanan)) * L.R - B0_.y;
        if (hypot_tepat(ex, ey) > 0.1 * u) return std::nullopt;
    }
    return L;
}

}  // namespace kavreno::engine
