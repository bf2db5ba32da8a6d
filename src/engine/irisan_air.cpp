#include "irisan_air.hpp"

#include "irisan.hpp"

#include "dasar/errors.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavreno::engine {

namespace {

constexpr double SETENGAH_PI = 1.5707963267948966;  // the double nearest pi / 2

// The highest y among the points of one or two polylines; a later point replaces the
// running value only when strictly higher.
double y_tertinggi(const Polyline& a, const Polyline* b = nullptr) {
    bool ada = false;
    double m = 0.0;
    auto lihat = [&](const Polyline& p) {
        for (const Titik& t : p) {
            if (!ada || t.y > m) m = t.y;
            ada = true;
        }
    };
    lihat(a);
    if (b) lihat(*b);
    if (!ada) throw IndexError("A water line has no points.");
    return m;
}

bool ada_titik(const std::optional<Polyline>& p) { return p && !p->empty(); }

// The inclination window: 0.05 m either side of x, clipped to [xlo, xhi].
std::pair<double, double> jendela(double x, double xlo, double xhi) {
    return {std::max(x - 0.05, xlo), std::min(x + 0.05, xhi)};
}

// The water-table pressure shared by the pointwise rule: the point is wet only when
// more than tol_geo below the table; the inclination of the table reduces it.
double aturan_muka_air(const Model& model, const MukaAir& air, double yw, double x, double y, double xlo,
                       double xhi) {
    if (!(yw - y > model.tol_geo)) return 0.0;
    const auto [xa, xb] = jendela(x, xlo, xhi);
    const double beta = xb > xa ? atan2_ingat(_y_air(air.titik, xb) - _y_air(air.titik, xa), xb - xa) : 0.0;
    const double ymaks = y_tertinggi(air.titik);
    return (model.gamma_w * (std::min(yw, ymaks) - y)) * pangkat(std::cos(beta), 2.0);
}

double aturan_isap(const Model& model, const MukaAir& air, double yw, double x, double y, double xlo, double xhi) {
    const double eps = model.tol_geo;
    double u;
    if (yw - y >= -eps) {
        const auto [xa, xb] = jendela(x, xlo, xhi);
        const double beta = xb > xa ? atan2_ingat(_y_air(air.titik, xb) - _y_air(air.titik, xa), xb - xa) : 0.0;
        const double ymaks = y_tertinggi(air.titik, &*air.isap);
        u = (model.gamma_w * (std::min(yw, ymaks) - y)) * pangkat(std::cos(beta), 2.0);
    } else if (_y_air(*air.isap, x) - y > eps) {
        u = (-model.gamma_w) * (y - yw);
    } else {
        u = 0.0;
    }
    if (u < 0 && y - y_polyline(model.permukaan, x) > eps) u = 0.0;
    return u;
}

double aturan_surut(const Model& model, const MukaAir& air, const Tanah* t, double x, double y, double xlo,
                    double xhi) {
    // A drawdown without its lowered table cannot reach the engine through the input
    // checks; it carries no pore pressure rather than failing.
    if (air.titik.empty()) return 0.0;
    const Polyline& awal = *air.awal;
    const double ytop = y_polyline(model.permukaan, x);
    const double y0 = y_polyline(awal, x);
    const double y1 = y_polyline(air.titik, x);
    const double A = std::min(std::max(std::min(y0, ytop), y1), y_tertinggi(air.titik, &awal));
    const double h0 = A - y;
    const double hd = std::max(0.0, std::min(h0, A - y1));
    const auto [xa, xb] = jendela(x, xlo, xhi);
    double c2 = 1.0;
    if (xb > xa) {
        const double ya = std::max(y_polyline(awal, xa), y_polyline(air.titik, xa));
        const double yb = std::max(y_polyline(awal, xb), y_polyline(air.titik, xb));
        c2 = pangkat(std::cos(atan2_ingat(yb - ya, xb - xa)), 2.0);
    }
    if (y1 < y0 - 1e-9) {
        const double X = (t == nullptr || t->kaku) ? 1.0 : t->X;
        return (model.gamma_w * std::max(h0 - X * hd, 0.0)) * c2;
    }
    return (model.gamma_w * std::max(y1 - y, 0.0)) * c2;
}

}  // namespace

// --- segment tests -----------------------------------------------------------------

namespace {

// The value on the segment that starts at vertex j (the largest with X_j <= x).
double interp_pada(const Polyline& G, double x, std::size_t j) {
    const std::size_t N = G.size();
    if (j == N - 1 || G[j].x == x) return G[j].y;
    const double s = (G[j + 1].y - G[j].y) / (G[j + 1].x - G[j].x);
    double v = s * (x - G[j].x) + G[j].y;
    if (v != v) {
        v = s * (x - G[j + 1].x) + G[j + 1].y;
        if (v != v && G[j].y == G[j + 1].y) v = G[j].y;
    }
    return v;
}

}  // namespace

double interp_linier(const Polyline& G, double x) {
    const std::size_t N = G.size();
    if (N == 0) throw IndexError("The polyline has no points.");
    if (N == 1) return G[0].y;
    if (x != x) return x;
    if (x < G[0].x) return G[0].y;
    if (x > G[N - 1].x) return G[N - 1].y;
    // the largest j with X_j <= x
    std::size_t lo = 0, hi = N;  // invariant: X_lo <= x, X_hi > x or hi = N
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (G[mid].x <= x)
            lo = mid;
        else
            hi = mid;
    }
    return interp_pada(G, x, lo);
}

InterpUrut::InterpUrut(const Polyline& G) : G_(G) {
    if (G.empty()) throw IndexError("The polyline has no points.");
}

double InterpUrut::cadangan(double x) const {
    const Titik& a = G_[j_];
    const Titik& b = G_[j_ + 1];
    double v = miring_ * (x - b.x) + b.y;
    if (v != v && a.y == b.y) v = a.y;
    return v;
}

double RuasUrut::cadangan(double x) const {
    double v = miring_ * (x - b_.x) + b_.y;
    if (v != v && a_.y == b_.y) v = a_.y;
    return v;
}

int _cmp_eps(double a, double b, double t) {
    const double d = a - b;
    if (std::fabs(d) <= t) return 0;
    return d > 0 ? 1 : -1;
}

double _jarak_ruas(const Titik& P, const Titik& A, const Titik& B) {
    const double ax = B.x - A.x, ay = B.y - A.y;
    const double n = ax * ax + ay * ay;
    double t;
    if (n == 0) {
        t = 0.0;
    } else {
        const double q = ((P.x - A.x) * ax + (P.y - A.y) * ay) / n;
        t = std::max(0.0, std::min(1.0, q));
    }
    return hypot_tepat((P.x - A.x) - t * ax, (P.y - A.y) - t * ay);
}

std::optional<Titik> _potong_ruas(const Titik& p1, const Titik& p2, const Titik& q1, const Titik& q2, double eps) {
    const double rx = p2.x - p1.x, ry = p2.y - p1.y;
    const double sx = q2.x - q1.x, sy = q2.y - q1.y;
    const double den = rx * sy - ry * sx;
    if (den == 0) return std::nullopt;
    const double t = ((q1.x - p1.x) * sy - (q1.y - p1.y) * sx) / den;
    const double u = ((q1.x - p1.x) * ry - (q1.y - p1.y) * rx) / den;
    const Titik X{p1.x + t * rx, p1.y + t * ry};
    if (0.0 <= t && t <= 1.0 && 0.0 <= u && u <= 1.0) return X;
    if (eps > 0 && _jarak_ruas(X, p1, p2) <= eps && _jarak_ruas(X, q1, q2) <= eps) return X;
    return std::nullopt;
}

// --- pore pressure at a point --------------------------------------------------------

bool _pori_per_tanah(const Model& model) {
    for (const auto& [kunci, t] : model.tanah)
        if (ada_titik(t.piezo) || t.uc != 0) return true;
    return false;
}

double _y_air(const Polyline& pts, double x) { return y_polyline(pts, x); }

double _u_umum(const Model& model, const MukaAir& air, const Tanah* t, double x, double y, double xlo, double xhi) {
    if (air.jenis == "ru") return (model.ru_di(x, y) * model.sigma_v(x, y)) * model.f_air;
    if (air.jenis == "isoline") {
        const double u = air.isoline ? interp_isoline(*air.isoline, x, y) : 0.0;
        return u * model.f_air;
    }
    if (air.jenis == "surut" && ada_titik(air.awal)) return aturan_surut(model, air, t, x, y, xlo, xhi);
    if (air.titik.empty()) return 0.0;
    const double yw = _y_air(air.titik, x);
    if (air.jenis == "isap" && ada_titik(air.isap)) return aturan_isap(model, air, yw, x, y, xlo, xhi);
    return aturan_muka_air(model, air, yw, x, y, xlo, xhi);
}

double _u_titik_dasar(const Model& model, double x, double y, double xlo, double xhi) {
    // An analysis context knows whether any soil has its own water and finds the first
    // region holding the point by its edge map, as the loop over every region does.
    const KonteksAnalisis* k = KonteksAnalisis::untuk(model);
    const bool per_tanah = k ? k->pori_per_tanah : _pori_per_tanah(model);
    if (!model.air && !per_tanah) return 0.0;
    bool perlu_tanah = k ? per_tanah || k->air_surut || k->ada_total
                         : per_tanah || (model.air && model.air->jenis == "surut");
    if (!perlu_tanah && !k)
        for (const auto& [kunci, s] : model.tanah)
            if (s.total) {
                perlu_tanah = true;
                break;
            }
    const Tanah* t = perlu_tanah ? model.tanah_di(x, y + 1e-6) : nullptr;
    if (t && t->total) return 0.0;
    const Tanah* tp = t;
    if (per_tanah && k) {
        const std::size_t i = k->peta_tepi().wilayah_dalam(x, y);
        if (i < model.region.size()) tp = k->tanah[i] ? k->tanah[i] : &model.tanah_dari_kunci(model.region[i].tanah);
    } else if (per_tanah) {
        for (const Region& r : model.region)
            if (dalam_region(r, x, y)) {
                tp = &model.tanah_dari_kunci(r.tanah);
                break;
            }
    }
    if (tp && ada_titik(tp->piezo)) {
        const double yw = y_polyline(*tp->piezo, x);
        return (model.gamma_w * std::max(yw - y, 0.0)) + (tp->uc * model.f_air);
    }
    const double uc = tp ? tp->uc * model.f_air : 0.0;
    if (!model.air) return uc;
    if (k && k->air_ru) return _u_ru(model, *k, x, y) + uc;
    return _u_umum(model, *model.air, t, x, y, xlo, xhi) + uc;
}

double _u_titik(const Model& model, double x, double y, double xlo, double xhi) {
    return _u_titik_dasar(model, x, y, xlo, xhi);
}

namespace {

// A water kind compared in line: the slice builder asks for the column height of every slice.
template <std::size_t N>
bool jenis_ialah(const std::string& jenis, const char (&nama)[N]) {
    return jenis.size() == N - 1 && std::memcmp(jenis.data(), nama, N - 1) == 0;
}

// The height under a water table of kind gwt or isap (the model has one, with points);
// yw is the table's height at x.
double tinggi_muka_di(const Model& model, double yw, double x, double y) {
    // min(yw, ytop) - y is no more than yw - y (rounding is monotone; a NaN ground gives yw):
    // when the table is not above the point the height is 0.0 whatever the ground.
    if (!(yw - y > 0.0) && !model.permukaan.empty()) return 0.0;
    return std::max(0.0, std::min(yw, y_polyline(model.permukaan, x)) - y);
}

double tinggi_muka(const Model& model, double x, double y) {
    return tinggi_muka_di(model, _y_air(model.air->titik, x), x, y);
}

// Whether the model has no water of its own that sets a height: then only a soil's own
// table does.
bool tanpa_muka(const Model& model) {
    const auto& air = model.air;
    return !air || (air->titik.empty() && !jenis_ialah(air->jenis, "ru"));
}

}  // namespace

TinggiAir::TinggiAir(const Model& model) : model_(model), jenis_(Jenis::umum) {
    const auto& air = model.air;
    if (tanpa_muka(model)) {
        // The first rule of _tinggi_air: no soil table in any region of the context's model.
        const KonteksAnalisis* k = KonteksAnalisis::untuk(model);
        if (k && k->tanpa_piezo && !model.permukaan.empty()) jenis_ = Jenis::nol;
    } else if (jenis_ialah(air->jenis, "gwt") || jenis_ialah(air->jenis, "isap")) {
        jenis_ = Jenis::muka;
        muka_.emplace(air->titik);
    } else if (jenis_ialah(air->jenis, "ru") && !model.permukaan.empty()) {
        // _tinggi_air's steps for Ru water on a ground with points: the saturated height alone.
        jenis_ = Jenis::ru;
        konteks_ = KonteksAnalisis::untuk(model);
    }
}

double TinggiAir::hitung(double x, double y) {
    if (jenis_ == Jenis::ru)
        return konteks_ ? _tinggi_jenuh_ru(model_, *konteks_, x, y) : model_.tinggi_jenuh_ru(x, y);
    return jenis_ == Jenis::muka ? tinggi_muka_di(model_, (*muka_)(x), x, y) : _tinggi_air(model_, x, y);
}

double _tinggi_air(const Model& model, double x, double y) {
    const auto& air = model.air;
    if (tanpa_muka(model)) {
        // The height is that of the soil's own water table at the point: with none in any
        // region, and a ground to measure from, it is 0.0 wherever the point lies.
        if (const KonteksAnalisis* k = KonteksAnalisis::untuk(model); k && k->tanpa_piezo && !model.permukaan.empty())
            return 0.0;
        const double ytop = y_polyline(model.permukaan, x);
        const Tanah* t = model.tanah_di(x, y + 1e-6);
        if (!t || !ada_titik(t->piezo)) return 0.0;
        return std::max(0.0, std::min(y_polyline(*t->piezo, x), ytop) - y);
    }
    if (jenis_ialah(air->jenis, "gwt") || jenis_ialah(air->jenis, "isap")) return tinggi_muka(model, x, y);
    const double ytop = y_polyline(model.permukaan, x);
    if (jenis_ialah(air->jenis, "surut") && ada_titik(air->awal))
        return std::max(0.0, std::min(std::max(y_polyline(air->titik, x), y_polyline(*air->awal, x)), ytop) - y);
    if (jenis_ialah(air->jenis, "ru")) return model.tinggi_jenuh_ru(x, y);
    return 0.0;
}

// --- saturation line and crack water -------------------------------------------------

GarisJenuh _garis_jenuh(const Model& model) {
    if (!model.air) return {};
    const MukaAir& air = *model.air;
    if (air.jenis == "surut" && ada_titik(air.awal)) return GarisJenuh::pinjam(&*air.awal);
    if (air.jenis == "ru") {
        double maks = air.ru;
        auto lihat = [&](double v) {
            if (v > maks) maks = v;
        };
        if (air.isoline)
            for (const Isoline& l : *air.isoline) lihat(l.nilai);
        for (const auto& [kunci, t] : model.tanah)
            if (t.ru) lihat(*t.ru);
        if (maks <= 0) return {};
        if (model.permukaan.empty()) throw IndexError("The ground surface has no points.");
        return GarisJenuh::milik({{model.permukaan.front().x, 1000000.0}, {model.permukaan.back().x, 1000000.0}});
    }
    if (!air.titik.empty()) return GarisJenuh::pinjam(&air.titik);
    return {};
}

std::vector<AirRetak> air_retak(const std::vector<Titik>& pts, double ytop, double zc, double gw) {
    std::vector<AirRetak> hasil;
    if (pts.size() < 2) return hasil;
    for (std::size_t k = pts.size() - 1; k-- > 0;) {
        const double yl = pts[k].y, yr = pts[k + 1].y;
        const double dr = ytop - yr;
        if (dr > zc || yr < yl) break;
        const double dl = std::min(ytop - yl, zc);
        const double dlt = dl - dr;
        const double pr = gw * dr, pl = gw * dl;
        if (dlt <= 0 || pr + pl <= 0) continue;
        const double ya = yl + ((2.0 * pr + pl) / ((pr + pl) * 3.0)) * dlt;
        const double P = (-(pr + pl) / 2.0) * dlt;
        hasil.push_back({k, ya, P});
    }
    return hasil;
}

// --- base water force ----------------------------------------------------------------

namespace {

// cos(atan2(dy, dx)): the cosine of a water table's inclination from its rise over a run.
// atan2 and cos of the same two doubles give the same bits every time, and the samples on
// one segment of the table meet the same few rises and runs again and again, so recent
// results are kept by the bits of their arguments.
struct IsiKemiringan {
    std::uint64_t dy, dx;
    double c;
    bool ada;
};
thread_local IsiKemiringan simpan_kemiringan[32] = {};

[[gnu::noinline]] double cos_kemiringan_baru(IsiKemiringan& e, double dy, double dx) {
    const double c = std::cos(std::atan2(dy, dx));
    e = {std::bit_cast<std::uint64_t>(dy), std::bit_cast<std::uint64_t>(dx), c, true};
    return c;
}

// The look-up is kept in line: the sample loops call this for every wet sample, and a
// call there would make them save and restore every value they hold.
[[gnu::always_inline]] inline double cos_kemiringan(double dy, double dx) {
    const std::uint64_t a = std::bit_cast<std::uint64_t>(dy), b = std::bit_cast<std::uint64_t>(dx);
    IsiKemiringan& e = simpan_kemiringan[((a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full) >> 59];
    if (e.ada && e.dy == a && e.dx == b) return e.c;
    return cos_kemiringan_baru(e, dy, dx);
}

}  // namespace

bool _pori_cepat(const Model& model) {
    if (!model.air) return false;
    if (model.air->jenis != "gwt") return false;
    if (model.air->titik.empty()) return false;
    for (const auto& [kunci, t] : model.tanah)
        if (t.total) return false;
    return !_pori_per_tanah(model);
}

namespace {

constexpr double TAK_TERHINGGA = std::numeric_limits<double>::infinity();

// Within this size no difference of two coordinates overflows.
bool sedang(double v) { return std::fabs(v) <= 1e300; }

// Whether a water table's points all lie within that size and ascend in x: on such a table
// InterpUrut and interp_linier take the last vertex with X_j <= x, wherever a walk starts,
// and give its y or s * (x - X_j) + Y_j, which is never NaN.
[[gnu::always_inline]] inline bool tabel_rapi(const Polyline& G) {
    if (G.empty()) return false;
    for (std::size_t j = 0; j < G.size(); ++j) {
        if (!sedang(G[j].x) || !sedang(G[j].y)) return false;
        if (j > 0 && G[j].x < G[j - 1].x) return false;
    }
    return true;
}

// A value no lower than any that InterpUrut or interp_linier gives for an x in [a, b] on a
// table that tabel_rapi accepts, or +inf where that cannot be vouched for. Rounding is
// monotone, so on one segment the value rises or falls with x and its bound lies at the
// ends of the part of [a, b] the segment holds.
double w_tertinggi(const Polyline& G, double a, double b) {
    const std::size_t N = G.size();
    if (!sedang(a) || !sedang(b) || !(a <= b)) return TAK_TERHINGGA;
    double m = -TAK_TERHINGGA;
    if (a < G[0].x) m = std::max(m, G[0].y);
    if (b > G[N - 1].x) m = std::max(m, G[N - 1].y);
    for (std::size_t j = 0; j < N; ++j) {
        const Titik& p = G[j];
        if (a <= p.x && p.x <= b) m = std::max(m, p.y);
        if (j + 1 == N) break;
        const Titik& q = G[j + 1];
        if (!(p.x < q.x && p.x < b && a < q.x)) continue;
        const double miring = (q.y - p.y) / (q.x - p.x);
        if (!std::isfinite(miring)) return TAK_TERHINGGA;
        const double lo = std::max(a, p.x), hi = std::min(b, q.x);
        m = std::max(m, miring * (lo - p.x) + p.y);
        m = std::max(m, miring * (hi - p.x) + p.y);
    }
    return m;
}

// Whether every point v + t * (w - v), t in [0, 1], that the sample rule forms on the chord
// from (xl, yl) to (xr, yr) lies higher than tol above a table that tabel_rapi accepts: such
// a point carries no pore pressure. t * d lies between 0 and d, and rounding is monotone, so
// every sample lies between the chord's start and start + d; a bound that fails to be finite
// says no.
[[gnu::always_inline]] inline bool tali_kering(const Polyline& G, double xl, double yl, double xr, double yr, double tol) {
    const double dx = xr - xl, dy = yr - yl;
    const double xe = xl + dx, ye = yl + dy;
    if (!std::isfinite(xl) || !std::isfinite(xe) || !std::isfinite(yl) || !std::isfinite(ye)) return false;
    const double wb = w_tertinggi(G, std::min(xl, xe), std::max(xl, xe));
    const double yb = std::min(yl, ye);
    if (!std::isfinite(wb)) return false;
    return !(wb - yb > tol);
}

// The segment js of a table that tabel_rapi accepts that holds [a, b] strictly inside its
// run (X_js < a <= b < X_js+1), found by a walk from the last one; false when there is none.
// There the walkers give s * (x - X_js) + Y_js for both ends.
bool jendela_dalam(const Polyline& G, double a, double b, std::size_t& js) {
    const std::size_t N = G.size();
    if (N < 2) return false;
    if (js + 1 >= N || !(G[js].x < a)) js = 0;
    while (js + 1 < N && G[js + 1].x <= a) ++js;
    return js + 1 < N && G[js].x < a && b < G[js + 1].x;
}

}  // namespace

bool _tabel_rapi(const Polyline& G) { return tabel_rapi(G); }

double U_gwt(const Model& model, double xl, double yl, double xr, double yr, std::int64_t m, double xlo,
              double xhi) {
    if (m < 1) throw ArithmeticError("The number of base sub-segments must be at least 1.");
    if (!model.air || model.air->titik.empty()) throw TypeError("The array pore pressure needs a water table.");
    return U_gwt(model, xl, yl, xr, yr, m, xlo, xhi, tabel_rapi(model.air->titik));
}

bool U_gwt_kering(const Model& model, double xl, double yl, double xr, double yr, bool rapi) {
    return rapi && tali_kering(model.air->titik, xl, yl, xr, yr, model.tol_geo);
}

double U_gwt(const Model& model, double xl, double yl, double xr, double yr, std::int64_t m, double xlo,
             double xhi, bool rapi, bool tanya_kering) {
    if (m < 1) throw ArithmeticError("The number of base sub-segments must be at least 1.");
    if (!model.air || model.air->titik.empty()) throw TypeError("The array pore pressure needs a water table.");
    const Polyline& G = model.air->titik;
    // A chord that lies wholly above the table sums m zeros, whose pairwise sum is 0.0.
    if (tanya_kering && U_gwt_kering(model, xl, yl, xr, yr, rapi)) return 0.0;
    std::size_t js = 0, js_miring = static_cast<std::size_t>(-1);
    double miring = 0.0;
    const double gw = model.gamma_w;
    double ymax = 0.0;
    bool basah = false;
    constexpr std::int64_t DI_TUMPUKAN = 256;
    double u_tumpukan[DI_TUMPUKAN];
    thread_local std::vector<double> u_besar;
    double* u = u_tumpukan;
    if (m > DI_TUMPUKAN) {
        u_besar.resize(static_cast<std::size_t>(m));
        u = u_besar.data();
    }
    const double md = static_cast<double>(m);
    InterpUrut di_x(G), di_a(G), di_b(G);  // three ascending sweeps of the table
    for (std::int64_t k = 0; k < m; ++k) {
        const double t = (static_cast<double>(k) + 0.5) / md;
        const double x = xl + t * (xr - xl);
        const double y = yl + t * (yr - yl);
        const double w = di_x(x);
        // The pressure of a point that the water table does not cover is 0.0 whatever the
        // table's inclination there, so that inclination is only taken where it counts.
        double uk = 0.0;
        if (w - y > model.tol_geo) {
            if (!basah) {
                ymax = y_tertinggi(G);
                basah = true;
            }
            const double a = std::max(x - 0.05, xlo);
            const double b = std::min(x + 0.05, xhi);
            double c;
            if (!(b > a)) {
                c = std::cos(0.0);
            } else if (rapi && jendela_dalam(G, a, b, js)) {
                // Both ends on one segment: the walkers' own value, without their walks.
                const Titik& p = G[js];
                const Titik& q = G[js + 1];
                if (js != js_miring) {
                    miring = (q.y - p.y) / (q.x - p.x);
                    js_miring = js;
                }
                c = cos_kemiringan((miring * (b - p.x) + p.y) - (miring * (a - p.x) + p.y), b - a);
            } else {
                c = cos_kemiringan(di_b(b) - di_a(a), b - a);
            }
            uk = (gw * (std::min(w, ymax) - y)) * (c * c);
        }
        u[k] = uk;
    }
    // Without a wet sample the sum is of m zeros: 0.0.
    if (!basah) return 0.0;
    return jumlah_berpasangan(u, static_cast<std::size_t>(m));
}

// --- water on slice sides ------------------------------------------------------------

namespace {

// The empty-column rule: no column at the ground, and none above it except at the ends
// of a polygonal slip surface.
bool kolom_kosong(double h, double tol_geo, bool ujung, bool ujung_di_titik) {
    return std::fabs(h) <= 1e-9 || (h < -tol_geo && !(ujung && !ujung_di_titik));
}

double y_langkah(double yb, double h, int k) { return yb + ((static_cast<double>(k) + 0.5) * h) / 30; }

}  // namespace

std::pair<double, double> _air_sisi(const Model& model, double x, double yb, double xlo, double xhi, bool ujung,
                                    bool ujung_di_titik) {
    // Ru water with neither a soil's own water nor a total-stress soil: _u_titik is the Ru
    // pressure plus 0.0, and the thirty points share their line.
    const KonteksAnalisis* konteks = KonteksAnalisis::untuk(model);
    const bool garis_ru = konteks && konteks->air_ru && !konteks->pori_per_tanah && !konteks->ada_total;
    const double yt = garis_ru ? _y_tanah_garis(model, *konteks, x) : y_polyline(model.permukaan, x);
    const double h = yt - yb;
    if (kolom_kosong(h, model.tol_geo, ujung, ujung_di_titik)) return {0.0, yb};
    const double ah = std::fabs(h);
    double P = 0.0, My = 0.0;
    double u_ru[30], ys[30];
    if (garis_ru) {
#if defined(__SSE2__)
        // Two steps at a time: each lane takes the very operations of one step (its height, and
        // its force (u + 0.0) * |h| / 30 and moment); the sums run in step order.
        alignas(16) static constexpr double SETENGAH[30] = {0.5,  1.5,  2.5,  3.5,  4.5,  5.5,  6.5,  7.5,
                                                            8.5,  9.5,  10.5, 11.5, 12.5, 13.5, 14.5, 15.5,
                                                            16.5, 17.5, 18.5, 19.5, 20.5, 21.5, 22.5, 23.5,
                                                            24.5, 25.5, 26.5, 27.5, 28.5, 29.5};  // k + 0.5
        const __m128d v_yb = _mm_set1_pd(yb), v_h = _mm_set1_pd(h), v_30 = _mm_set1_pd(30.0);
        for (int k = 0; k < 30; k += 2) {
            const __m128d kk = _mm_load_pd(SETENGAH + k);
            _mm_storeu_pd(ys + k, _mm_add_pd(v_yb, _mm_div_pd(_mm_mul_pd(kk, v_h), v_30)));
        }
        _u_ru_garis(model, *konteks, x, ys, 30, u_ru);
        // P and My side by side in one register, each lane adding its own terms in step order.
        const __m128d v_ah = _mm_set1_pd(ah), v_nol = _mm_setzero_pd();
        __m128d jumlah = _mm_setzero_pd();  // (P, My)
        for (int k = 0; k < 30; k += 2) {
            const __m128d wk = _mm_div_pd(_mm_mul_pd(_mm_add_pd(_mm_loadu_pd(u_ru + k), v_nol), v_ah), v_30);
            const __m128d wyk = _mm_mul_pd(wk, _mm_loadu_pd(ys + k));
            jumlah = _mm_add_pd(jumlah, _mm_unpacklo_pd(wk, wyk));
            jumlah = _mm_add_pd(jumlah, _mm_unpackhi_pd(wk, wyk));
        }
        P = _mm_cvtsd_f64(jumlah);
        My = _mm_cvtsd_f64(_mm_unpackhi_pd(jumlah, jumlah));
        return {P, P != 0 ? My / P : yb};
#else
        for (int k = 0; k < 30; ++k) ys[k] = y_langkah(yb, h, k);
        _u_ru_garis(model, *konteks, x, ys, 30, u_ru);
#endif
    }
    for (int k = 0; k < 30; ++k) {
        const double yk = garis_ru ? ys[k] : y_langkah(yb, h, k);
        const double w = ((garis_ru ? u_ru[k] + 0.0 : _u_titik(model, x, yk, xlo, xhi)) * ah) / 30;
        P = P + w;
        My = My + w * yk;
    }
    return {P, P != 0 ? My / P : yb};
}

std::vector<std::pair<double, double>> _air_sisi_semua(const Model& model, const std::vector<Titik>& pts, double xlo,
                                                       double xhi, bool ujung_di_titik, const double* ytanah) {
    std::vector<std::pair<double, double>> hasil;
    _air_sisi_semua(model, pts, xlo, xhi, ujung_di_titik, ytanah, hasil);
    return hasil;
}

void _air_sisi_semua(const Model& model, const std::vector<Titik>& pts, double xlo, double xhi, bool ujung_di_titik,
                     const double* ytanah, std::vector<std::pair<double, double>>& hasil) {
    if (!model.air || model.air->titik.empty()) throw TypeError("The array side water needs a water table.");
    const Polyline& G = model.air->titik;
    double ymax = 0.0;
    bool ada_ymax = false;
    const double gw = model.gamma_w;
    hasil.clear();
    hasil.reserve(pts.size());
    double u[30], uy[30];
    // The table and the ground are read by walks along the boundaries; a table that
    // tabel_rapi refuses is read by interp_linier at every point instead.
    const bool rapi = tabel_rapi(G);
    InterpUrut di_x(G), di_a(G), di_b(G);
    auto air_di = [&](InterpUrut& di, double x) { return rapi ? di(x) : interp_linier(G, x); };
    std::optional<TinggiUrut> tanah;
    if (!ytanah) tanah.emplace(model.permukaan);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double x = pts[i].x, yb = pts[i].y;
        const double yt = ytanah ? ytanah[i] : (*tanah)(x);
        const double h = yt - yb;
        const bool ujung = i == 0 || i + 1 == pts.size();
        if (kolom_kosong(h, model.tol_geo, ujung, ujung_di_titik)) {
            hasil.emplace_back(0.0, yb);
            continue;
        }
        const double w = air_di(di_x, x);
        const double ah = std::fabs(h);
        // The step heights run monotonically with k (rounding is monotone), and so does
        // w - y: when neither end step lies more than tol_geo below the table, none does,
        // every pressure is 0.0, both pairwise sums are 0.0 and the force is 0.0 * |h| / 30.
        if (!(w - y_langkah(yb, h, 0) > model.tol_geo) && !(w - y_langkah(yb, h, 29) > model.tol_geo)) {
            hasil.emplace_back((0.0 * ah) / 30, yb);
            continue;
        }
        if (!ada_ymax) {
            ymax = y_tertinggi(G);
            ada_ymax = true;
        }
        const double a = std::max(x - 0.05, xlo);
        const double b = std::min(x + 0.05, xhi);
        const double c = b > a ? cos_kemiringan(air_di(di_b, b) - air_di(di_a, a), b - a) : std::cos(0.0);
#if defined(__SSE2__)
        // Two steps at a time: each lane takes the very operations of one step, and a
        // masked-out lane holds the bits of +0.0, as the assignment gives.
        const __m128d v_yb = _mm_set1_pd(yb), v_h = _mm_set1_pd(h), v_30 = _mm_set1_pd(30.0);
        const __m128d v_gw = _mm_set1_pd(gw), v_wm = _mm_set1_pd(std::min(w, ymax)), v_cc = _mm_set1_pd(c * c);
        const __m128d v_w = _mm_set1_pd(w), v_tol = _mm_set1_pd(model.tol_geo), v_nol = _mm_setzero_pd();
        for (int k = 0; k < 30; k += 2) {
            const __m128d kk = _mm_set_pd(static_cast<double>(k + 1) + 0.5, static_cast<double>(k) + 0.5);
            const __m128d yk = _mm_add_pd(v_yb, _mm_div_pd(_mm_mul_pd(kk, v_h), v_30));
            __m128d uk = _mm_mul_pd(_mm_mul_pd(v_gw, _mm_sub_pd(v_wm, yk)), v_cc);
            uk = _mm_and_pd(uk, _mm_cmpgt_pd(_mm_sub_pd(v_w, yk), v_tol));
            uk = _mm_andnot_pd(_mm_cmplt_pd(uk, v_nol), uk);
            _mm_storeu_pd(u + k, uk);
            _mm_storeu_pd(uy + k, _mm_mul_pd(uk, yk));
        }
#else
        for (int k = 0; k < 30; ++k) {
            const double yk = y_langkah(yb, h, k);
            double uk = (gw * (std::min(w, ymax) - yk)) * (c * c);
            if (!(w - yk > model.tol_geo)) uk = 0.0;
            if (uk < 0.0) uk = 0.0;
            u[k] = uk;
            uy[k] = uk * yk;
        }
#endif
        const double P = (jumlah_berpasangan(u, 30) * ah) / 30;
        const double My = (jumlah_berpasangan(uy, 30) * ah) / 30;
        hasil.emplace_back(P, P > 0 ? My / P : yb);
    }
}

// --- ponded surface water ------------------------------------------------------------

SilangAir _silang_air(const Model& model) {
    if (!model.air || model.air->titik.empty()) throw TypeError("Ponded water needs a water line.");
    const Polyline& G = model.air->titik;
    const Polyline& perm = model.permukaan;
    SilangAir hasil(perm.empty() ? 0 : perm.size() - 1);
    for (std::size_t k = 0; k + 1 < perm.size(); ++k)
        for (std::size_t j = 0; j + 1 < G.size(); ++j)
            if (const auto X = _potong_ruas(perm[k], perm[k + 1], G[j], G[j + 1], model.tol_geo)) hasil[k].push_back(*X);
    return hasil;
}

namespace {

// _silang_air of the model, kept per thread with the exact bits of what it is made from (the
// ground, the water line and the tolerance): every surface of a search, and every analysis
// of one model, finds the same crossings.
const SilangAir& silang_tersimpan(const Model& model) {
    struct Simpan {
        Polyline perm, G;
        std::uint64_t tol = 0;
        SilangAir silang;
        bool ada = false;
    };
    thread_local Simpan s;
    const Polyline& G = model.air->titik;
    const std::uint64_t tol = std::bit_cast<std::uint64_t>(model.tol_geo);
    if (s.ada && s.tol == tol && garis_sama_bit(s.perm, model.permukaan) && garis_sama_bit(s.G, G)) return s.silang;
    s.ada = false;
    s.silang = _silang_air(model);
    s.perm = model.permukaan;
    s.G = G;
    s.tol = tol;
    s.ada = true;
    return s.silang;
}

}  // namespace

std::vector<Genangan> genangan_ruas(const Model& model, double xl, double xr, const Titik& PL, const Titik& PR,
                                    const SilangAir* silang_air) {
    std::vector<Genangan> hasil;
    if (!model.air || model.air->titik.empty()) throw TypeError("Ponded water needs a water line.");
    const Polyline& G = model.air->titik;
    const Polyline& perm = model.permukaan;
    const double eps = model.tol_geo;
    const double ymaks = y_tertinggi(G);
    if (!(xr - xl > eps)) return hasil;
    auto yw = [&](double x) { return std::min(y_polyline(G, x), ymaks); };
    auto sama = [&](const Titik& p, const Titik& q) {
        return _cmp_eps(p.x, q.x, eps) == 0 && _cmp_eps(p.y, q.y, eps) == 0;
    };

    // The ground outline with the water line's crossings, each inserted in its place
    // along the ground so that the outline never folds back on itself.
    // The working lists are kept per thread: a search asks this for every slice.
    thread_local std::vector<Titik> V;
    V.clear();
    thread_local std::vector<std::pair<double, Titik>> silang;
    for (std::size_t k = 0; k < perm.size(); ++k) {
        V.push_back(perm[k]);
        if (k + 1 == perm.size()) break;
        silang.clear();
        const Titik& a = perm[k];
        const Titik& b = perm[k + 1];
        auto ambil = [&](const Titik& X) {
            if (_cmp_eps(X.x, xl, eps) >= 0 && _cmp_eps(X.x, xr, eps) <= 0) {
                const double jarak = (X.x - a.x) * (b.x - a.x) + (X.y - a.y) * (b.y - a.y);
                silang.emplace_back(jarak, X);
            }
        };
        if (silang_air) {
            for (const Titik& X : (*silang_air)[k]) ambil(X);
        } else {
            for (std::size_t j = 0; j + 1 < G.size(); ++j)
                if (const auto X = _potong_ruas(a, b, G[j], G[j + 1], eps)) ambil(*X);
        }
        std::stable_sort(silang.begin(), silang.end(),
                         [](const auto& p, const auto& q) { return KurangNaN{}(p.first, q.first); });
        for (const auto& s : silang) V.push_back(s.second);
    }

    const double t3 = eps / 1000.0;
    thread_local std::vector<Titik> L;
    L.clear();
    for (const Titik& p : V)
        if (_cmp_eps(p.x, xl, t3) >= 0 && _cmp_eps(p.x, xr, t3) <= 0) L.push_back(p);

    auto buang_di_bawah = [&](const Titik& P) {
        for (std::size_t k = L.size(); k-- > 0;)
            if (_cmp_eps(L[k].x, P.x, eps) == 0 && _cmp_eps(L[k].y, P.y, eps) <= 0) L.erase(L.begin() + static_cast<std::ptrdiff_t>(k));
    };
    if (_cmp_eps(yw(PL.x), PL.y, eps) >= 0) {
        if (!L.empty() && _cmp_eps(PL.x, L.front().x, eps) == 0) buang_di_bawah(PL);
        L.insert(L.begin(), PL);
    }
    if (_cmp_eps(yw(PR.x), PR.y, eps) >= 0) {
        if (!L.empty() && _cmp_eps(PR.x, L.back().x, eps) == 0) buang_di_bawah(PR);
        L.push_back(PR);
    }
    for (std::size_t k = L.size(); k-- > 1;)
        if (sama(L[k - 1], L[k])) L.erase(L.begin() + static_cast<std::ptrdiff_t>(k));

    thread_local std::vector<double> tegak;
    tegak.clear();
    for (std::size_t j = 0; j + 1 < G.size(); ++j)
        if (_cmp_eps(G[j].x, G[j + 1].x, eps) == 0) tegak.push_back(G[j].x);

    thread_local std::vector<double> H;
    H.assign(L.size(), 0.0);
    for (std::size_t k = 0; k < L.size(); ++k) {
        const Titik& p = L[k];
        bool di_tegak = false;
        for (double xg : tegak)
            if (_cmp_eps(p.x, xg, eps) == 0) {
                di_tegak = true;
                break;
            }
        H[k] = di_tegak ? 0.0 : std::max(yw(p.x) - p.y, 0.0);
    }

    for (std::size_t k = 0; k + 1 < L.size(); ++k) {
        const Titik& p1 = L[k];
        const Titik& p2 = L[k + 1];
        const double h1 = H[k], h2 = H[k + 1];
        // Without any depth of water the force is a finite length times zero: nothing acts,
        // and the piece's length and inclination need not be taken.
        const double grob = std::fabs(model.gamma_w) * (std::fabs(p2.x - p1.x) + std::fabs(p2.y - p1.y));
        if (h1 + h2 == 0.0 && grob < 1e300) continue;
        const double P = ((model.gamma_w * hypot_tepat(p2.x - p1.x, p2.y - p1.y)) * (h1 + h2)) / 2;
        if (P == 0.0) continue;
        const double th = sama(p1, p2) ? 0.0 : atan2_ingat(p2.y - p1.y, p2.x - p1.x) - SETENGAH_PI;
        Titik c;
        if (std::fabs(h1 + h2) <= eps) {
            c = {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
        } else {
            const double f = ((2 * h2 + h1) / (h1 + h2)) / 3;
            c = {p1.x + (p2.x - p1.x) * f, p1.y + (p2.y - p1.y) * f};
        }
        const SinCos sc = sincos_ingat(th);
        hasil.push_back({c, P * sc.cos, P * sc.sin});
    }
    return hasil;
}

namespace {

// Whether genangan_ruas(model, xl, xr, PL, PR, &silang) surely finds nothing: the span is
// too narrow, or no water line crossing falls in it and the water stands above none of the
// points its outline can hold (the ground vertices within it and the corners it takes), so
// every depth is zero; with every coordinate and gamma_w within 1e100 the rough size of each
// outline segment stays below 1e300, and a segment without water is then passed over.
bool genangan_kosong(const Model& model, double xl, double xr, const Titik& PL, const Titik& PR,
                     const SilangAir& silang, double ymaks) {
    const double eps = model.tol_geo;
    if (!(xr - xl > eps)) return true;
    auto sedang = [](const Titik& p) { return std::fabs(p.x) <= 1e100 && std::fabs(p.y) <= 1e100; };
    if (!(std::fabs(model.gamma_w) <= 1e100)) return false;
    const Polyline& G = model.air->titik;
    const Polyline& perm = model.permukaan;
    for (std::size_t k = 0; k + 1 < perm.size(); ++k)
        for (const Titik& X : silang[k])
            if (_cmp_eps(X.x, xl, eps) >= 0 && _cmp_eps(X.x, xr, eps) <= 0) return false;
    auto kering = [&](const Titik& p) { return sedang(p) && std::min(y_polyline(G, p.x), ymaks) - p.y <= 0.0; };
    const double t3 = eps / 1000.0;
    for (const Titik& p : perm)
        if (_cmp_eps(p.x, xl, t3) >= 0 && _cmp_eps(p.x, xr, t3) <= 0 && !kering(p)) return false;
    for (const Titik* P : {&PL, &PR})
        if (_cmp_eps(std::min(y_polyline(G, P->x), ymaks), P->y, eps) >= 0 && !kering(*P)) return false;
    return true;
}

// Whether genangan_kosong holds for every slice of the slip surface through pts, shown for
// the whole surface at once: false when it cannot be shown so. With the boundaries' x in
// ascending order every slice's span lies within the surface's, and rounding is monotone,
// so a crossing or ground vertex that one slice's span would take lies within the
// surface's span by the same test. The corners are those the slices take: the surface's
// ends and the ground above each inner boundary.
bool genangan_kosong_semua(const Model& model, const std::vector<Titik>& pts, const SilangAir& silang, double ymaks,
                           const double* ytanah) {
    const double eps = model.tol_geo;
    if (!(std::fabs(model.gamma_w) <= 1e100)) return false;
    const Polyline& G = model.air->titik;
    const Polyline& perm = model.permukaan;
    const std::size_t n = pts.size() - 1;
    for (std::size_t k = 0; k < n; ++k)
        if (!(pts[k].x <= pts[k + 1].x)) return false;
    const double x0 = pts[0].x, xn = pts[n].x;
    for (std::size_t k = 0; k + 1 < perm.size(); ++k)
        for (const Titik& X : silang[k])
            if (_cmp_eps(X.x, x0, eps) >= 0 && _cmp_eps(X.x, xn, eps) <= 0) return false;
    auto sedang = [](const Titik& p) { return std::fabs(p.x) <= 1e100 && std::fabs(p.y) <= 1e100; };
    TinggiUrut air(G);
    std::optional<TinggiUrut> tanah;
    if (!ytanah) tanah.emplace(perm);
    auto kering = [&](const Titik& p, double w) { return sedang(p) && std::min(w, ymaks) - p.y <= 0.0; };
    const double t3 = eps / 1000.0;
    for (const Titik& p : perm)
        if (_cmp_eps(p.x, x0, t3) >= 0 && _cmp_eps(p.x, xn, t3) <= 0 && !kering(p, y_polyline(G, p.x))) return false;
    for (std::size_t k = 0; k <= n; ++k) {
        const Titik P = k == 0 || k == n ? pts[k] : Titik{pts[k].x, ytanah ? ytanah[k] : (*tanah)(pts[k].x)};
        const double w = air(P.x);
        if (_cmp_eps(std::min(w, ymaks), P.y, eps) >= 0 && !kering(P, w)) return false;
    }
    return true;
}

}  // namespace

std::vector<GayaIrisan> _air_permukaan(const Model& model, const std::vector<Titik>& pts, const std::vector<double>& U,
                                       const double* ytanah) {
    std::vector<GayaIrisan> hasil;
    if (!model.air) return hasil;
    const std::string& jenis = model.air->jenis;
    if ((jenis != "gwt" && jenis != "isap" && jenis != "surut") || model.air->titik.empty()) return hasil;
    if (pts.size() < 2) return hasil;
    const std::size_t n = pts.size() - 1;
    if (U.size() < n) throw IndexError("A base water force is missing for a slice.");
    // Where no slice can hold ponded water the slices need not be looked at one by one.
    if (!model.permukaan.empty() &&
        genangan_kosong_semua(model, pts, silang_tersimpan(model), y_tertinggi(model.air->titik), ytanah))
        return hasil;
    const SilangAir* silang = nullptr;  // found when a slice needs them
    double ymaks = std::numeric_limits<double>::quiet_NaN();  // the water line's top, once needed
    for (std::size_t i = 0; i < n; ++i) {
        const double xl = pts[i].x, yl = pts[i].y, xr = pts[i + 1].x, yr = pts[i + 1].y;
        if (!(U[i] > 0.0)) {
            const Tanah* t = model.tanah_di((xl + xr) / 2, (yl + yr) / 2);
            if (t && !t->total) continue;
        }
        const Titik PL = i == 0 ? pts[0] : Titik{xl, y_polyline(model.permukaan, xl)};
        const Titik PR = i + 1 == n ? pts[n] : Titik{xr, y_polyline(model.permukaan, xr)};
        if (!silang) silang = &silang_tersimpan(model);
        if (ymaks != ymaks) ymaks = y_tertinggi(model.air->titik);
        if (genangan_kosong(model, xl, xr, PL, PR, *silang, ymaks)) continue;
        for (const Genangan& g : genangan_ruas(model, xl, xr, PL, PR, silang))
            hasil.push_back({"air", g.c.x, g.c.y, g.Fx, g.Fy, false, i});
    }
    return hasil;
}

}  // namespace kavreno::engine
