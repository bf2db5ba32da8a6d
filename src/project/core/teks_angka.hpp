// Numbers as text, the one place where every number written to a file or shown is
// formatted and every number read from text is parsed: locale-free, round-trip exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavreno::project {

// The shortest decimal text that reads back as the same double, laid out as the
// project files show numbers: fixed notation for 1e-4 <= |v| < 1e16 with ".0" on
// whole values ("10.0", "-0.0", "0.0001"), otherwise exponent form with a sign and at
// least two exponent digits ("1e-05", "1.5e+16"). NaN and the infinities give "nan",
// "inf" and "-inf".
std::string teks_angka(double v);
// The same text written from `ke` on (room for TEKS_ANGKA_MAKS characters); returns the
// end of what was written. For writers that append many numbers to one text.
inline constexpr std::size_t TEKS_ANGKA_MAKS = 48;
char* tulis_angka(double v, char* ke);

// Fixed-point text with the given number of decimals (the ".2f" of a format string):
// the decimal nearest to the exact value of v, exact ties to the even digit.
// NaN gives "nan" whatever its sign; infinities "inf" and "-inf".
std::string teks_tetap(double v, int desimal);

// The "%g" form with the given number of significant digits (at least 1): trailing
// zeros dropped, exponent form when the exponent is below -4 or not below the precision.
std::string teks_g(double v, int presisi = 6);

// A text meant for reading (a report line, a summary value) with the minus sign taken
// off every number in it that shows as zero ("at -0.00°" becomes "at 0.00°"). A minus
// that follows a letter, digit, point or underscore, or a number with a nonzero digit
// or an exponent, is left as it is. Never for text written to a project or result file.
std::string tanpa_nol_negatif(std::string_view teks);

// An integer in decimal digits.
std::string teks_int(std::int64_t v);
std::string teks_uint(std::uint64_t v);

// The double denoted by a decimal text in the JSON number grammar or the exponent
// form ("12", "-0.5", "1e-05", "1.5E+16"); the whole text must be the number (no
// spaces, no leading "+"). A magnitude beyond the double range gives +-infinity, one
// below the smallest subnormal +-0.0. Empty optional for anything else.
std::optional<double> baca_angka(std::string_view teks);

// The integer denoted by optional "-" and decimal digits, when it fits int64.
std::optional<std::int64_t> baca_int(std::string_view teks);

}  // namespace kavreno::project
