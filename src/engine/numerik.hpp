// Numeric helpers every engine routine shares: checked division and float-to-integer
// conversion, a power the compiler cannot fold, a correctly rounded hypot, exact
// rational conversions, NaN-safe ordering and half-to-even rounding.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kavreno::engine {

static_assert(std::numeric_limits<double>::is_iec559, "IEEE 754 doubles are required");

// a / b, raising ZeroDivisionError where b is zero instead of giving inf or NaN.
double bagi_periksa(double a, double b);

// Float to integer for counts: NaN, infinities and values outside int64 raise
// ArithmeticError instead of undefined behaviour. The value is truncated.
std::int64_t ke_int(double v);
// ceil(v) and floor(v) as checked integers.
std::int64_t ceil_int(double v);
std::int64_t floor_int(double v);

// The library pow, kept out of line so that no build folds it into a product.
double pangkat(double a, double b);

// hypot(a, b) correctly rounded (ties to even); the C library's may be off by one ulp.
double hypot_tepat(double a, double b);

// Round half to even, as the engine's round() means it.
double bulat_genap(double v);

// The exact value of a finite double; NaN and infinities raise ArithmeticError.
mpq_class eksak(double v);
// The exact value of a decimal text such as "3.14159" or "-2.5e-3".
mpq_class eksak_desimal(const char* teks);
// The double nearest to an exact value, ties to even (overflow gives +-inf).
// GMP's own mpq_get_d truncates and must not be used for this.
double ke_double(const mpq_class& v);
// The correctly rounded square root of an exact value as a double; 0.0 for v <= 0.
double sqrt_ke_double(const mpq_class& v);

// The library's sin and cos (taken together), tan and atan2 of finite arguments, kept by
// the bits of their arguments: the slice builder and the methods ask for the same slice
// inclinations and friction angles several times over, and a library function gives the
// same bits for the same arguments every time. Arguments that are not finite go straight
// to the library.
struct SinCos {
    double sin, cos;
};
SinCos sincos_ingat(double a);
double tan_ingat(double a);
double atan2_ingat(double y, double x);
// The same values, taken from the library without looking in the table first and then
// kept there: for a caller whose arguments are rarely in the table but whose results
// others ask for again (the slice builder's inclinations, new with every surface).
SinCos sincos_catat(double a);
double atan2_catat(double y, double x);

// The pairwise sum of n values: eight running partial sums for blocks of up to 128
// values, halves split on a multiple of eight above that, and a final 0.0 + total.
double jumlah_berpasangan(const double* v, std::size_t n);

// Neumaier's compensated sum, terms added one at a time; the correction is added at the
// end only when it is non-zero and finite, so an infinite sum stays infinite. The running
// sum starts at 0.0 (`dari_nol`) or at the first term itself (a first -0.0 is then kept).
class JumlahNeumaier {
public:
    explicit JumlahNeumaier(bool dari_nol = true) : mulai_(dari_nol) {}
    void tambah(double v) {
        if (!mulai_) {
            s_ = v;
            mulai_ = true;
            return;
        }
        const double t = s_ + v;
        if (std::fabs(s_) >= std::fabs(v))
            c_ = c_ + ((s_ - t) + v);
        else
            c_ = c_ + ((v - t) + s_);
        s_ = t;
    }
    double hasil() const { return (c_ != 0.0 && std::isfinite(c_)) ? s_ + c_ : s_; }

private:
    double s_ = 0.0;
    double c_ = 0.0;
    bool mulai_;
};
// The compensated sum of n values from 0.0; 0.0 for none.
double jumlah_kompensasi(const double* v, std::size_t n);

// Number of significant bits of a positive integer.
std::size_t bitlen(const mpz_class& v);
// The exponent e with 2^e <= N/D < 2^(e+1), for positive integers N and D.
long eksponen2(const mpz_class& N, const mpz_class& D);
// (N/D) * 2^geser rounded to an integer, ties to even; N and D positive.
mpz_class bulat_skala(const mpz_class& N, const mpz_class& D, long geser);

// Strict weak order on doubles that puts every NaN after all numbers, so that
// sorting values that may be NaN is defined behaviour.
struct KurangNaN {
    bool operator()(double a, double b) const {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    }
};

}  // namespace kavreno::engine
