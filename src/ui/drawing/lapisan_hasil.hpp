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

// The lower arc of the circle (xc, yc, R) from x = xa to x = xb, in n + 1 points evenly
// spaced in angle, its ends exactly above xa and xb.
std::vector<Titik2D> busur_antara(double xc, double yc, double R, double xa, double xb, int n = 96);

// The slip surfaces of a result's rated entries (a search's trials or grid circles, the
// critical circle, the steps of an optimisation) as the engine cut them from the ground of
// the project's active stage: a circle is its lower arc between the ground crossings the
// search recorded ("entry" and "exit"), or where it recorded none those the engine finds,
// by the engine's own rule, for a circle that crosses the ground more than twice; a polygon
// is its points. The engine's model of the ground is made once, at the first circle that
// needs it; the project must outlive the object.
class BidangTerpotong {
public:
    explicit BidangTerpotong(const Json& project) : p_(project) {}
    // Empty when the engine cuts no surface from the entry; a polygonal entry without its
    // "polygon" raises the missing key.
    std::vector<Titik2D> titik(const Json& entry);
    std::vector<Titik2D> busur(double xc, double yc, double R);

private:
    const Json& p_;
    std::optional<engine::Model> model_;
    bool tanpa_model_ = false;
};

// x rounded to six decimals as the six-decimal text reads back, so that grid centres
// differing only below that precision share one key.
double bulat6(double x);

}  // namespace kavreno::ui
