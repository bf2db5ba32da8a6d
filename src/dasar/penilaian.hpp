// The rating guard of the searches: a candidate whose rating fails (a user error, a
// division by zero, an arithmetic overflow) is inadmissible and counts as infinitely bad.
#pragma once

#include "dasar/errors.hpp"

#include <limits>
#include <optional>
#include <utility>

namespace kavreno::dasar {

// The factor of safety of an inadmissible candidate.
inline constexpr double TAK_HINGGA = std::numeric_limits<double>::infinity();

// The value of one rating step, or nothing when it failed with one of the kinds above;
// every other error goes on to the caller.
template <class F>
auto coba_menilai(F&& langkah) -> std::optional<decltype(std::forward<F>(langkah)())> {
    try {
        return std::forward<F>(langkah)();
    } catch (const UserError&) {
        return std::nullopt;
    } catch (const ZeroDivisionError&) {
        return std::nullopt;
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

}  // namespace kavreno::dasar
