// Display units: the SI and US labels and factors of every shown quantity, and the
// conversion of a project copy into display units and back without drift.
#pragma once

#include "json_berkas.hpp"

#include <array>
#include <string>
#include <string_view>

namespace kavreno::project {

// One quantity of the unit table: its key, the SI and US labels and the factors that
// turn a canonical value into a display value by multiplication.
struct Besaran {
    std::string_view key;
    std::string_view si;
    std::string_view us;
    double f_si;
    double f_us;
};

// The quantities, in their fixed order. The US factors are the doubles written here
// (the shortest texts that read back to them), not products of conversion constants.
inline constexpr std::array<Besaran, 6> UNITS{{
    {"length", "m", "ft", 1.0, 3.280839895013123},
    {"force", "kN", "kip", 1.0, 0.2248089430997105},
    {"stress", "kPa", "ksf", 1.0, 0.02088543423315013},
    {"unit_weight", "kN/m\u00b3", "pcf", 1.0, 6.365880354264159},
    {"line_force", "kN/m", "kip/ft", 1.0, 0.06852176585679176},
    {"line_moment", "kNm/m", "kip\u00b7ft/ft", 1.0, 0.2248089430997105},
}};

// The unit system text of a document value: the text itself, or "" for anything that
// is not a text. Every function below treats "" exactly as it treats a missing or
// non-text system (SI columns in u and factor, the US text in label).
std::string sistem_teks(const Json& v);

// The label of a quantity ("ft" for "US" and "length"). Every system other than
// exactly "US" reads the SI column. A key that is not a quantity comes back as it is,
// so callers may pass plain units such as "°" or "".
std::string u(std::string_view system, std::string_view key);

// The factor of a quantity: its US factor for exactly "US", else 1.0. KeyError for a
// key that is not a quantity.
double factor(std::string_view system, std::string_view key);

// value * factor(system, key).
double shown(double value, std::string_view system, std::string_view key);

// The short name of a system for the units indicator: "SI · kN, m, kPa" for exactly
// "SI", the US text for everything else.
std::string label(std::string_view system);

// The hooks the form and table kits call between a stored and a shown value. Every
// form edits a copy already converted by `convert`, so they change nothing.
double faktor_tampil(std::string_view system, std::string_view quantity);
double ke_tampil(std::string_view system, std::string_view quantity, double value);
double dari_tampil(std::string_view system, std::string_view quantity, double value);

// A new point list [[x * f, y * f], ...]. TypeError when pts is no list or a
// coordinate is no number (a flag counts as 0 or 1), UserError when a point does not
// have exactly two items.
Json _xy(const Json& pts, double f);

// A deep copy of the project with every length, force, stress, unit weight and line
// force multiplied into `system` (to_display) or back from it to canonical units,
// where the way back multiplies by 1.0 / factor. "SI" returns the plain copy. Integers
// in converted fields become floating numbers; missing point lists that the walk
// rebuilds are added as empty lists. KeyError for a missing required record or list,
// TypeError for a record that is none, UserError for a malformed point or demand row.
Json convert(const Json& project, std::string_view system, bool to_display = true);

// The edited draft (in the display units of `system`) made canonical against the
// baseline it was made from: every number whose display the user left alone, or that
// comes back within 8 ulp of the baseline's finite value, takes the baseline's value
// and kind back bit for bit.
Json canonical_draft(const Json& draft, std::string_view system, const Json& baseline);
// The same, taking the draft over: in SI, where the draft's numbers are already canonical,
// its numbers are put back in place without copying the document.
Json canonical_draft(Json&& draft, std::string_view system, const Json& baseline);

// The walk of canonical_draft over four parallel trees: the draft converted back, the
// draft as left by the user, the baseline as shown and the baseline. Absent entries
// are null pointers. A non-finite baseline number is never a snap target: an infinite
// one would make the tolerance infinite and swallow any finite edit. A key that the
// baseline lacks and the baseline as shown holds (added by the walk into display units)
// is left out while the draft holds it as shown.
Json restore(Json value, const Json* shown_, const Json* old_shown, const Json* old);

}  // namespace kavreno::project
