// The rules of the plot kit that need no widget: marker thinning, the legend's corner,
// plain-decimal tick labels and legend names.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::ui {

// Marker shapes in series order: triangle down, triangle up, square, diamond, circle,
// pentagon, hexagon, five-pointed star, diagonal cross, upright cross.
inline constexpr std::array<std::string_view, 10> SERIES_SYMBOLS{"t", "t1", "s", "d", "o", "p", "h", "star", "x", "+"};

// The number of markers aimed at along one curve.
inline constexpr int MARKER_TARGET = 26;

// The step between markers on a curve of n points: n / 26, at least 1.
std::size_t langkah_penanda(std::size_t n);
// The indices of the points that carry a marker: 0, step, 2 step, ... below n.
std::vector<std::size_t> indeks_penanda(std::size_t n);

// The marker shape of a (possibly negative) index, modulo 10 taken non-negative.
std::string_view simbol(long long index);

// The corners of the data area, in the order in which ties are broken.
enum class Sudut { KananAtas, KiriAtas, KananBawah, KiriBawah };

// The corner whose region holds the fewest of the points (x, y); y_terbalik when the
// y axis grows downwards on the screen. Top right when no point is given.
Sudut pilih_sudut(const std::vector<std::pair<double, double>>& titik, bool y_terbalik);

// The plain-decimal form of tick labels: every label holding an exponent whose shown value
// (value x scale) is 0 or of a magnitude from 1e-4 up to below 1e15 is written in fixed
// notation with as many decimals as the step (spacing x scale) needs. Pairs up to the
// shorter of the two lists.
std::vector<std::string> label_desimal(const std::vector<double>& values, const std::vector<std::string>& labels,
                                       double scale, double spacing);

// The number of decimals of a tick step: max(0, ceil(-log10(step))), 0 for a step <= 0.
int desimal_langkah(double step);

// A series name as the legend receives it. The chart's legend draws plain text, so the
// name is passed unchanged ("Clay < 5 m" shows as typed).
std::string nama_legenda(std::string_view name);

}  // namespace kavreno::ui
