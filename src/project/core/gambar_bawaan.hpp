// The drawing settings of a project: their defaults, the force-diagram styles, and the
// effective settings (the defaults overlaid with the project's own drawing record).
#pragma once

#include "json_berkas.hpp"
#include "kosakata.hpp"

#include <array>

namespace kavreno::project {

// The fifteen drawing settings with their defaults, in their order (grid steps in metres).
const Json& GAMBAR_BAWAAN();

// The styles of the reinforcement force diagrams: the keys `reinf_force_style` accepts.
inline constexpr std::array<Pilihan<std::string_view>, 3> GAYA_GAYA{{
    {"ordinates", "Ordinates"},
    {"outline", "Outline"},
    {"fill", "Solid fill"},
}};

// A new record: the defaults in their order, each replaced by the project's own entry of
// that key, then the project's other keys in its order. A missing or empty `drawing`
// gives the defaults; a non-empty `drawing` that is not a record is a TypeError.
Json atur_gambar(const Json& project);

}  // namespace kavreno::project
