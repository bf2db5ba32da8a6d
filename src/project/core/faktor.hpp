// Partial factors and the verification verdict: the factors of the project's
// verification methodology and design situation, and the verdict on a factor of safety.
#pragma once

#include "json_berkas.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kavreno::project {

// The partial factors active for the methodology and situation of a project.
struct FaktorDesain {
    double phi = 1.0;                       // divisor of tan φ′
    double c = 1.0;                         // divisor of c′
    double cu = 1.0;                        // divisor of the undrained strength
    std::pair<double, double> G{1.0, 1.0};  // permanent actions (unfavourable, favourable)
    std::optional<double> Gs;               // permanent surcharges, unfavourable (LRFD only)
    std::optional<double> Gs_inf;           // permanent surcharges, favourable (LRFD only)
    double Q = 1.0;                         // variable surcharges, unfavourable
    double Q_inf = 0.0;                     // variable surcharges, favourable: never counted
    double R = 1.0;                         // resistance factor (required FS under EN 1997 and LRFD)
    double W = 1.0;                         // water factor
    bool operator==(const FaktorDesain&) const = default;
};

// The EN 1997-1 Annex A recommended partial factors of one design approach.
struct BarisDA {
    std::string_view approach;
    double phi, c, cu;
    std::pair<double, double> G;
    double Q, R;
};
// The row of an approach ("DA1", "DA2", "DA3"), or nullptr for any other key.
const BarisDA* baris_da(std::string_view approach);

// The factors of options.verification ("en1997", "limit", "lrfd"; unit factors for
// "fs", "cn" and anything else) in the active analysis's situation. A missing table
// entry raises KeyError; an LRFD phi_ss of 0 raises ZeroDivisionError.
FaktorDesain faktor_desain(const Json& project);

// The verdict on a factor of safety F.
struct HasilVerifikasi {
    bool ok = false;
    std::optional<double> perlu;  // the required factor of safety under "fs" and "cn"
    std::string teks;             // "required 1.50 (permanent)", "DA2 · utilization 104.6 % (permanent)", ...
    bool operator==(const HasilVerifikasi&) const = default;
};

// Judges F by the project's methodology; NaN, infinite or F <= 0 gives "no result".
// A situation outside the four design situations raises KeyError even then.
HasilVerifikasi verifikasi(const Json& project, double F);

}  // namespace kavreno::project
