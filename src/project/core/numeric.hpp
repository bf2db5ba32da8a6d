// Reading what users type into numeric fields: a plain number or a small bounded
// arithmetic expression, and the scan for numbers that may carry thousands separators.
#pragma once

#include "json_berkas.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kavreno::project {

// The value of a typed text as a finite double, or `default_` for anything else; it
// never throws. The text is trimmed, every "," read as "." and every "^" as "**".
// Accepted: a plain decimal number, or an expression of numbers, the constants pi and
// e, sqrt, abs, log, log10, sin, cos, tan and exp of one argument (names in any letter
// case), signs, + - * / and the power ** (right-grouping, binding tighter than a sign
// in front), and parentheses. Refused with the default: more than 256 characters after
// the replacements, more than 64 syntax nodes, a power exponent beyond 10000 in
// magnitude, division by zero, a domain error, overflow and every non-finite result.
std::optional<double> to_float(std::string_view text, std::optional<double> default_ = std::nullopt);

// The same for a document value, read in its text form ("True", "None", "1e-05").
std::optional<double> to_float_nilai(const Json& v, std::optional<double> default_ = std::nullopt);

// The double of one plain decimal literal: an optional sign, digits with an optional
// fraction ("12", "12.5", "12.") or a point and digits (".5"), an optional exponent
// ("1e3", "2.5E-2"); the nearest double, +-infinity beyond the range. Empty for any
// other text (no blanks, no "inf" or "nan", no digit grouping).
std::optional<double> baca_literal(std::string_view text);

// Whether the predicate holds for a number token of the text as typed (commas kept):
// the tokens are the maximal runs of digits with further "."- or ","-separated digit
// runs and an optional exponent, a sign never part of one; they are tested in order
// and the scan stops at the first true answer. A text without digits gives false
// without calling the predicate.
bool expression_ambiguous(std::string_view text, const std::function<bool(const std::string&)>& scalar_ambiguous);
bool expression_ambiguous_nilai(const Json& v, const std::function<bool(const std::string&)>& scalar_ambiguous);

}  // namespace kavreno::project
