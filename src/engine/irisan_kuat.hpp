// Shear strength of one slice: cohesion and friction angle averaged along its base,
// with rigid bodies, incompressible subsoils, the tension-crack zone and foliation.
#pragma once

#include "model.hpp"

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

namespace kavreno::engine {

class KonteksAnalisis;

// Degrees to radians and back: one multiplication by the double quotient of the
// double nearest pi and 180 (or of 180 and that double).
inline constexpr double KE_RADIAN = 3.141592653589793 / 180.0;
inline constexpr double KE_DERAJAT = 180.0 / 3.141592653589793;

// The strength of one slice: (c in kPa, phi in radians, number of base sub-segments).
using KuatIrisan = std::tuple<double, double, std::int64_t>;

// The mean strength of slice i, whose base is the chord pts[i] to pts[i + 1], on a slip
// surface that spans [xlo, xhi] with n slices. The base is cut into jumlah_sub equal
// pieces and the soil at each piece's midpoint counts once. When kena is given, *kena
// becomes true as soon as a midpoint lies in a rigid body; it is never reset here.
// Throws UserError "The slip surface leaves the model below its bottom." or "The slip
// surface enters an incompressible subsoil."; IndexError when pts has no slice i or the
// ground line is needed and empty; KeyError for a region naming a missing soil. A positive
// nsub is taken as the slice's jumlah_sub, already worked out by the caller.
KuatIrisan cphi_irisan(const Model& model, const std::vector<Titik>& pts, std::size_t i, double xlo, double xhi,
                       std::size_t n, bool* kena = nullptr, std::int64_t nsub = 0);

// The same, with the context of model already looked up by the caller (the one
// KonteksAnalisis::untuk(model) gives, or null where there is none): a caller that rates
// every slice of one surface looks it up once for all of them.
KuatIrisan cphi_irisan(const KonteksAnalisis* konteks, const Model& model, const std::vector<Titik>& pts,
                       std::size_t i, double xlo, double xhi, std::size_t n, bool* kena, std::int64_t nsub);

// Bounds [ylo, yhi] on the height of every base sample of a slice from (xl, yl) rising dy over
// the width b, with sub-segments of width w and the last sample's offset kh_b (in
// sub-segments): the samples' heights worked out with the tangent of the library's
// atan2(dy, b) all lie in it. False where the bounds are left to that tangent.
bool _tinggi_sampel(double yl, double dy, double b, double w, double kh_b, double& ylo, double& yhi);

}  // namespace kavreno::engine
