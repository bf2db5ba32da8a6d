// 80-bit extended arithmetic of the engine: rounding of exact values to a 64-bit
// significand, the arc end angles and end points, slice boundaries and column counts.
#pragma once

#include "numerik.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kavreno::engine {

struct Titik;

// An exact value: an arbitrary-precision rational in lowest terms.
using Eksak = mpq_class;

// The exact value rounded to a 64-bit significand, ties to even, unbounded exponent.
Eksak r80(const Eksak& v);
// The square root of v correctly rounded to a 64-bit significand; exact zero for v <= 0.
Eksak sqrt80(const Eksak& v);
// An 80-bit value stored as a double (the second rounding of an x87 store).
inline double simpan(const Eksak& v80) { return ke_double(v80); }

// Distance between two points in the x87 order of rounding, stored as a double.
double jarak80(double ax, double ay, double bx, double by);
double jarak80(const Eksak& ax, const Eksak& ay, const Eksak& bx, const Eksak& by);

// pi to 40 digits (exact), and pi, pi/180 and pi/2 as 80-bit values.
const Eksak& PI_TEKS();
const Eksak& PI80();
const Eksak& PI180();
const Eksak& PI_2();
// The same 80-bit constants as machine values, for the fast paths.
inline constexpr long double PI80_LD = 0xC90FDAA22168C235p-62L;
inline constexpr long double PI180_LD = 0x8EFA351294E9C8AEp-69L;
inline constexpr long double PI_2_LD = 0xC90FDAA22168C235p-63L;

// n equal slices between xa and xb: n + 1 boundaries, the ends unchanged.
std::vector<double> batas(double xa, double xb, std::int64_t n);
// Number of weight columns or base sub-segments of the slice [xl, xr] on a slip
// surface spanning [xlo, xhi]; at least 1.
std::int64_t jumlah_sub(double xl, double xr, double xlo, double xhi, bool b_eksak = false);
// The width of a column on a slip surface spanning [xlo, xhi]: (xhi - xlo) / 200 rounded
// to 80 bits, stored as a double.
double lebar_kolom(double xlo, double xhi);
// jumlah_sub(xl, xr, xlo, xhi) (without b_eksak) for d = lebar_kolom(xlo, xhi), worked out
// once for the surface by the caller.
inline std::int64_t jumlah_sub_lebar(double xl, double xr, double d) {
    if (d <= 0) return 1;
    // The double difference is the exact difference rounded once to a double.
    const double t = static_cast<double>(static_cast<long double>(xr - xl) / static_cast<long double>(d));
    // ceil_int(t), at least 1: a positive t below 2^62 is counted without the library's ceil.
    if (t > 0 && t < 0x1p62) {
        const std::int64_t c = static_cast<std::int64_t>(t);  // floor: t is positive
        return static_cast<double>(c) < t ? c + 1 : std::max<std::int64_t>(c, 1);
    }
    return std::max<std::int64_t>(ceil_int(t), 1);
}

// The reference forms in exact rational arithmetic; the functions above take 80-bit
// machine shortcuts where these prove identical and fall back to them otherwise.
std::vector<double> batas_eksak(double xa, double xb, std::int64_t n);
std::int64_t jumlah_sub_eksak(double xl, double xr, double xlo, double xhi, bool b_eksak = false);

// Whether the arc point at angle a (degrees from the downward vertical) lies more
// than 1e-12 below the ground polyline perm.
bool _di_dalam(const std::vector<Titik>& perm, double xc, double yc, double R, double a);
// Twenty bisection steps between an inside angle and an outside one.
double _belah(const std::vector<Titik>& perm, double xc, double yc, double R, double dalam, double luar);
// The angles (left, right) at which the circle leaves the ground, or nothing when the
// arc does not leave the ground properly. petunjuk proposes the two end angles.
std::optional<std::pair<double, double>> sudut_ujung(const std::vector<Titik>& perm, double xc, double yc,
                                                     double R,
                                                     std::optional<std::pair<double, double>> petunjuk = {});
// The sine of the whole degree k (-91 <= k <= 91) as the end-angle scan tabulates it:
// within 1e-15 of the exact sine.
double sin_derajat_bulat(std::int64_t k);
// The arc point at angle a_deg in the 80-bit order of rounding.
std::pair<double, double> ujung(double xc, double yc, double R, double a_deg);

}  // namespace kavreno::engine
