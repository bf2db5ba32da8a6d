// Water in the slice analysis: pore pressure at a point for every water kind, the
// saturation line, base and side water forces, ponded water, crack water, and the
// segment tests these and the reinforcement forces share.
#pragma once

#include "gaya.hpp"
#include "model.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kavreno::engine {

class KonteksAnalisis;

// --- interpolation and segment tests --------------------------------------------------

// Plain linear interpolation of a polyline for array computations: ends held level,
// the slope divided out first, and the later vertex wins at a vertical step (unlike
// y_polyline, which takes the top of a step).
double interp_linier(const Polyline& G, double x);
// The same rule for sample points taken in ascending x: the walker remembers the segment
// of the previous sample and its slope, so a sweep walks the polyline once and divides
// once per segment. Same values as interp_linier for a polyline whose x ascend.
class InterpUrut {
public:
    explicit InterpUrut(const Polyline& G);
    [[gnu::always_inline]] double operator()(double x) {
        // Inside the segment of the previous sample, where every step below would land again.
        if (kiri_ <= x && x < kanan_) {
            if (x == kiri_) return y_kiri_;
            const double v = miring_ * (x - kiri_) + y_kiri_;
            return v == v ? v : cadangan(x);
        }
        const std::size_t N = G_.size();
        if (N == 1) return G_[0].y;
        if (x != x) return x;
        if (x < G_[0].x) return G_[0].y;
        if (x > G_[N - 1].x) return G_[N - 1].y;
        if (G_[j_].x > x) j_ = 0;  // not a continuation of an ascending walk: start over
        while (j_ + 1 < N && G_[j_ + 1].x <= x) ++j_;
        if (j_ == N - 1) {
            kiri_ = kanan_;  // no segment: the shortcut above is closed
            return G_[j_].y;
        }
        if (j_ != j_miring_) {
            miring_ = (G_[j_ + 1].y - G_[j_].y) / (G_[j_ + 1].x - G_[j_].x);
            j_miring_ = j_;
        }
        // A later sample in [x_j, x_j+1) lands on this segment again when the ends' checks
        // cannot catch it first, which is so within the polyline's first and last x.
        kanan_ = G_[j_ + 1].x;
        kiri_ = G_[0].x <= G_[j_].x && kanan_ <= G_[N - 1].x ? G_[j_].x : kanan_;
        y_kiri_ = G_[j_].y;
        if (G_[j_].x == x) return G_[j_].y;
        const double v = miring_ * (x - G_[j_].x) + G_[j_].y;
        return v == v ? v : cadangan(x);
    }

    // The segment the shortcut above holds: for kiri < x < kanan the walker gives
    // miring * (x - kiri) + y unless that is NaN.
    struct Ruas {
        double kiri, kanan, y, miring;
    };
    Ruas ruas() const { return {kiri_, kanan_, y_kiri_, miring_}; }

private:
    double cadangan(double x) const;  // the NaN fallbacks of the rule
    const Polyline& G_;
    std::size_t j_ = 0;
    std::size_t j_miring_ = static_cast<std::size_t>(-1);
    double miring_ = 0.0;
    double kiri_ = 0.0, kanan_ = 0.0, y_kiri_ = 0.0;  // the shortcut's [x_j, x_j+1) and y_j, empty at first
};

// y_polyline of one polyline for abscissae taken mostly in ascending order. On a polyline
// whose x are finite and never decrease, the scan from the first segment passes over every
// segment that ends left of x and starts its work at the first one reaching x; that segment
// is found by walking on from the previous one, and the scan goes on from there as it would.
class TinggiUrut {
public:
    explicit TinggiUrut(const Polyline& P) : P_(P), naik_(garis_naik_hingga(P)) {}
    double operator()(double x) {
        if (!naik_ || !(x > P_.front().x) || !(x < P_.back().x)) return y_polyline(P_, x);
        // Every segment before s ends at or left of P[s].x, which lies left of x.
        if (!(P_[s_].x < x)) s_ = 0;
        while (P_[s_ + 1].x < x) ++s_;  // stops before the last vertex, which lies right of x
        const Titik& a = P_[s_];
        const Titik& b = P_[s_ + 1];
        if (x < b.x) {
            // X_s < x < X_s+1: the scan's only segment, its value taken in the scan's steps.
            const double d1 = b.y - a.y;
            const double d2 = x - a.x;
            const double p = d1 * d2;
            const double d3 = b.x - a.x;
            return a.y + p / d3;
        }
        return y_polyline_dari(P_, x, s_);
    }

private:
    const Polyline& P_;
    bool naik_;
    std::size_t s_ = 0;
};

// One segment a-b of a polyline whose x never decrease, for samples x with a.x <= x < b.x:
// the value interp_linier and InterpUrut give there (each such x has a as the last vertex
// with X_j <= x), without the walk's checks.
class RuasUrut {
public:
    RuasUrut(const Titik& a, const Titik& b) : a_(a), b_(b), miring_((b.y - a.y) / (b.x - a.x)) {}
    [[gnu::always_inline]] double operator()(double x) const {
        if (x == a_.x) return a_.y;
        const double v = miring_ * (x - a_.x) + a_.y;
        return v == v ? v : cadangan(x);
    }
    // For a.x < x < b.x the value is miring() * (x - a.x) + a.y unless that is NaN.
    double miring() const { return miring_; }

private:
    double cadangan(double x) const;  // the NaN fallbacks of the rule
    Titik a_, b_;
    double miring_;
};

// Three-way comparison of a and b within the absolute tolerance t (|a - b| <= t is 0).
int _cmp_eps(double a, double b, double t);
// Distance from P to the segment A-B.
double _jarak_ruas(const Titik& P, const Titik& A, const Titik& B);
// The crossing of segment p1-p2 with q1-q2, computed on p1-p2; a crossing of the
// carrying lines within eps of both segments counts too. Parallel segments: none.
std::optional<Titik> _potong_ruas(const Titik& p1, const Titik& p2, const Titik& q1, const Titik& q2, double eps);

// --- pore pressure at a point --------------------------------------------------------

// Whether any soil of the model has its own piezometric line or a non-zero constant uc.
bool _pori_per_tanah(const Model& model);
// The elevation of a water line at x (the program's one elevation rule).
double _y_air(const Polyline& pts, double x);
// Pore pressure (kPa) from the model's water alone; t is the soil at the point.
double _u_umum(const Model& model, const MukaAir& air, const Tanah* t, double x, double y, double xlo, double xhi);
// Pore pressure (kPa) at (x, y): soil rules first, then the model's water. xlo and xhi
// bound the window in which a water table's inclination is measured.
double _u_titik_dasar(const Model& model, double x, double y, double xlo, double xhi);
double _u_titik(const Model& model, double x, double y, double xlo, double xhi);
// Height (m, never negative) of the water column standing above (x, y).
double _tinggi_air(const Model& model, double x, double y);
// The same height for the many points of one slip surface: what it depends on that is the
// same for every point of the model (its water kind, and whether the height can be other
// than 0.0 at all) is decided once. Made and used within one analysis context (or none),
// on a model that does not change meanwhile.
// A water table is read by a walk (the slices' midpoints come in ascending x), so one
// object serves one sweep at a time.
class TinggiAir {
public:
    explicit TinggiAir(const Model& model);
    double operator()(double x, double y) { return jenis_ == Jenis::nol ? 0.0 : hitung(x, y); }

private:
    enum class Jenis { nol, muka, ru, umum };
    double hitung(double x, double y);
    const Model& model_;
    Jenis jenis_;
    std::optional<TinggiUrut> muka_;  // the table's heights, where jenis_ is muka
    const KonteksAnalisis* konteks_ = nullptr;  // the model's context, where jenis_ is ru
};

// --- saturation line and crack water -------------------------------------------------

// The line below which soil weighs saturated: the model's own list where it is one,
// a line of its own for Ru water, or none.
class GarisJenuh {
public:
    GarisJenuh() = default;
    static GarisJenuh pinjam(const Polyline* p) {
        GarisJenuh g;
        g.pinjaman_ = p;
        return g;
    }
    static GarisJenuh milik(Polyline p) {
        GarisJenuh g;
        g.milik_ = std::move(p);
        return g;
    }
    const Polyline* garis() const { return milik_ ? &*milik_ : pinjaman_; }
    explicit operator bool() const { return garis() != nullptr; }

private:
    const Polyline* pinjaman_ = nullptr;
    std::optional<Polyline> milik_;
};
GarisJenuh _garis_jenuh(const Model& model);

// Water in a tension crack at the upper (right) end of the slip surface: slice or block
// index i (base from pts[i] to pts[i + 1]), elevation ya and horizontal force P < 0.
struct AirRetak {
    std::size_t i;
    double ya;
    double P;
};
std::vector<AirRetak> air_retak(const std::vector<Titik>& pts, double ytop, double zc, double gw);

// --- base water force ----------------------------------------------------------------

// Whether the model's pore pressure is a plain water table everywhere, so that the
// array computations below apply. Decided per model, so results always repeat.
bool _pori_cepat(const Model& model);
// The sum of the pore pressures at the m sub-segment midpoints of a base chord.
double U_gwt(const Model& model, double xl, double yl, double xr, double yr, std::int64_t m, double xlo,
              double xhi);
// The same for the many chords of one surface: `rapi` is _tabel_rapi of the model's water
// table, read once for all of them. `tanya_kering` false: the caller has already found that
// U_gwt_kering does not hold for this chord.
double U_gwt(const Model& model, double xl, double yl, double xr, double yr, std::int64_t m, double xlo,
             double xhi, bool rapi, bool tanya_kering = true);
// Whether the chord lies so far above a table that _tabel_rapi accepts (`rapi`) that U_gwt
// gives 0.0 for it whatever the number of sub-segments and the window (the model has a
// water table with points).
bool U_gwt_kering(const Model& model, double xl, double yl, double xr, double yr, bool rapi);
// Whether a water table's points are all finite and of moderate size and ascend in x, so
// that the chord sums may take their shortcuts on it.
bool _tabel_rapi(const Polyline& G);

// --- water on slice sides ------------------------------------------------------------

// (P, y_P): the horizontal water force on the vertical from (x, yb) up to the ground and
// the elevation of its point of action.
std::pair<double, double> _air_sisi(const Model& model, double x, double yb, double xlo, double xhi,
                                    bool ujung = false, bool ujung_di_titik = false);
// The same for every boundary point at once, on a plain water table. `ytanah`, when given,
// holds y_polyline of the ground at every boundary's x (a caller that needs them for more
// than this reads them once).
std::vector<std::pair<double, double>> _air_sisi_semua(const Model& model, const std::vector<Titik>& pts,
                                                       double xlo, double xhi, bool ujung_di_titik = false,
                                                       const double* ytanah = nullptr);
// The same into `hasil`, emptied first: a caller with many surfaces keeps its room.
void _air_sisi_semua(const Model& model, const std::vector<Titik>& pts, double xlo, double xhi, bool ujung_di_titik,
                     const double* ytanah, std::vector<std::pair<double, double>>& hasil);

// --- ponded surface water ------------------------------------------------------------

// One force of ponded water on a ground piece: point of action and components.
struct Genangan {
    Titik c;
    double Fx;
    double Fy;
};
// The crossings of every ground segment (index k: vertices k and k + 1) with the water line's
// segments, in water-segment order; they depend on the model only.
using SilangAir = std::vector<std::vector<Titik>>;
SilangAir _silang_air(const Model& model);
// Ponded water on the ground between xl and xr; PL and PR are the top corners. `silang`,
// when given, must be _silang_air of this model: a caller with many pieces finds them once.
std::vector<Genangan> genangan_ruas(const Model& model, double xl, double xr, const Titik& PL, const Titik& PR,
                                    const SilangAir* silang = nullptr);
// Ponded water entries ("air") of every qualifying slice, with their slice index set.
// `ytanah`: as for _air_sisi_semua.
std::vector<GayaIrisan> _air_permukaan(const Model& model, const std::vector<Titik>& pts, const std::vector<double>& U,
                                       const double* ytanah = nullptr);

}  // namespace kavreno::engine
