// Number words of the command language: the whole and decimal numbers that users type,
// read without locale, unit or arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavreno::app {

// Optional sign and decimal digits, white space around allowed; a value beyond the
// integer range is held at its nearest end. Nothing for anything else.
std::optional<std::int64_t> baca_bulat(std::string_view w);

// Optional sign, digits with at most one point (".5" and "5." too), optional exponent,
// white space around allowed; with dengan_khusus also inf, infinity and nan in any case.
// A magnitude beyond the double range reads as an infinity. Nothing for anything else.
std::optional<double> baca_desimal(std::string_view w, bool dengan_khusus);

}  // namespace kavreno::app
