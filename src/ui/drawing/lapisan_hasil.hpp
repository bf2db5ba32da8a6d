// The factor-of-safety colour scale of a search and the clipping of a circle to the ground,
// shared by the search map, its colour bar, the search animation and the circle preview.
#pragma once

#include "kanvas_lereng.hpp"

#include "engine/model.hpp"

#include <QColor>

#include <optional>
#include <utility>
#include <vector>

namespace kavreno::ui {

// The scale (lo, hi) over the rated surfaces of a result: lo the smallest factor of safety,
// hi capped near the upper quartile so that a few very safe surfaces do not wash out the
// colours; both empty when no surface has a factor.
std::pair<std::optional<double>, std::optional<double>> rentang_fs(const Json* hasil);

// The colour of a factor of safety on the scale: red at lo, through yellow, green at hi.
QColor warna_skala(double F, double lo, std::optional<double> hi);

// The longest run of n + 1 samples of the circle's lower half that lie inside the section
// and at or below the ground surface, left to right; empty when there is none.
std::vector<Titik2D> busur_di_bawah_permukaan(const engine::Polyline& perm, double xc, double yc, double R,
                                              int n = 96);

// x rounded to six decimals as the six-decimal text reads back, so that grid centres
// differing only below that precision share one key.
double bulat6(double x);

}  // namespace kavreno::ui
