// Surcharges and seismic factors of the slice analysis: the effective loads, the slip-
// surface elevation, 2:1 spreading, seismic height factors and the unfavourable-load test.
#pragma once

#include "irisan_kuat.hpp"
#include "model.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace kavreno::engine {

// The partial factors of a load: `tak` when the load is unfavourable, `untung` when it
// is favourable, and whether it is a variable load.
struct KkBeban {
    double tak = 1.0;
    double untung = 1.0;
    bool variabel = false;
    bool operator==(const KkBeban&) const = default;
};

// A load as every surcharge consumer reads it: complete, with x1 <= x2 (NaN ends are
// left as given). Elevation before width, unlike the model's own entry.
struct BebanEfektif {
    double x1;
    double x2;
    double q1;
    double q2;
    double qh;
    std::optional<double> z;      // elevation of a load inside the soil; none on the ground surface
    std::optional<double> lebar;  // footing width across the section; none for a strip or line load
    KkBeban kk;
    std::optional<std::pair<double, double>> hd;  // horizontal intensities at x1 and x2
    bool operator==(const BebanEfektif&) const = default;
};

// The model's loads in model order, each oriented from left to right (ends, vertical
// intensities and horizontal intensities swapped together). None is dropped or
// clipped. pts is not read; it keeps the call the same for every consumer.
std::vector<BebanEfektif> _beban_efektif(const Model& model, const std::vector<Titik>& pts);

// The elevation of the slip surface pts at x. A vertex within eps of x gives its own
// elevation exactly (the first point of a vertical step); left of the surface the first
// segment is extended; right of it the last elevation holds. IndexError when pts is empty.
double y_bidang(const std::vector<Titik>& pts, double x, double eps);

// The divisor (>= 1.0) of a footing load spread 2:1 from its level (z, or the ground
// surface at xc) down to the slip surface at xc: max(1.0, lebar + depth). 1.0 for a
// load without a width.
double _bagi_sebar(const Model& model, const std::vector<Titik>& pts, std::optional<double> lebar,
                   std::optional<double> z, double xc);

// The factors (of Kh, of Kv) for a centre of weight h above the base level of a section
// of height H, by the distribution "nb" (linear or broken line from b at the base to a at
// the top) or "jtg" (1.0 up to 20 m, then rising to 1.6 at the top); 1.0 otherwise.
std::pair<double, double> _faktor_sebaran(const GempaSebaran& sebaran, double h, double H);

// A non-owning reference to the caller's strength operation slice index -> KuatIrisan,
// so that handing over a lambda allocates nothing. Valid only during the call it is
// passed to.
class OperasiKuat {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, OperasiKuat>>>
    OperasiKuat(F&& f) noexcept  // NOLINT: implicit by design, like a function reference
        : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          panggil_([](void* o, std::size_t j) -> KuatIrisan {
              return (*static_cast<std::remove_reference_t<F>*>(o))(j);
          }) {}
    KuatIrisan operator()(std::size_t j) const { return panggil_(obj_, j); }

private:
    void* obj_;
    KuatIrisan (*panggil_)(void*, std::size_t);
};

// For each effective load, whether it is unfavourable: at the slice under its centroid
// (for a surface load, of the part over [xlo, xhi]) the load pulls down the base more
// than the friction it adds. A load with no slice under its centroid takes the flag of
// the most recent load that had one (false before any). cphi_ is the caller's cache of
// strengths by slice index: it is grown to the slice count if shorter, strengths are
// computed through cphi only for slices it does not hold yet, and stay there. Strength
// errors of cphi propagate unchanged.
std::vector<bool> tak_menguntungkan(const std::vector<Titik>& pts, const std::vector<BebanEfektif>& beban_ef,
                                    double xlo, double xhi, OperasiKuat cphi,
                                    std::vector<std::optional<KuatIrisan>>& cphi_);

}  // namespace kavreno::engine
