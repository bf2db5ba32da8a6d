// Helpers of the Sarma sources alone: trigonometry that fails on an infinite angle, as the
// method's error rules require, and the fixed-order sum of the N_SUB column values.
#pragma once

#include "dasar/errors.hpp"
#include "numerik.hpp"

#include <cmath>

namespace kavreno::engine::sarma_dalam {

[[noreturn]] inline void domain() { throw ArithmeticError("math domain error"); }

// sin, cos and tan of the platform library; an infinite angle is a domain error, NaN
// passes through.
inline double sin_(double a) {
    if (std::isinf(a)) domain();
    return std::sin(a);
}
inline double cos_(double a) {
    if (std::isinf(a)) domain();
    return std::cos(a);
}
inline double tan_(double a) {
    if (std::isinf(a)) domain();
    return std::tan(a);
}

// a / b; ZeroDivisionError when b is zero.
inline double bagi0(double a, double b) {
    if (b == 0.0) throw ZeroDivisionError("float division by zero");
    return a / b;
}

// The sum of the 30 column values in the order that fixes its last bits: eight partial
// sums over a[j], a[j + 8], a[j + 16], combined pairwise, then a[24]..a[29] in order.
inline double jumlah_30(const double* a) {
    double r[8];
    for (int j = 0; j < 8; ++j) r[j] = (a[j] + a[j + 8]) + a[j + 16];
    double s = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
    for (int j = 24; j < 30; ++j) s = s + a[j];
    return s;
}

}  // namespace kavreno::engine::sarma_dalam
