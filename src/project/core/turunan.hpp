// Values derived from the stage's ground surface and soils: the default ranges of the
// random search, the saturated unit weight of a soil, and rows of anchors or nails copied at a step.
#pragma once

#include "engine/model.hpp"
#include "geometri.hpp"
#include "json_berkas.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace kavreno::project {

// The initiation range (toe side) and the termination range (crest side) of a random
// search, each ordered from the toe towards the crest. IndexError for an empty surface.
using Rentang = std::array<double, 2>;
std::pair<Rentang, Rentang> rentang_acak_otomatis(const Json& project);
std::pair<Rentang, Rentang> rentang_acak_otomatis(const engine::Polyline& permukaan);

// The saturated unit weight of a soil material: (1 − n)·γs + n·γw when it is computed
// from the porosity, else its gamma_sat (KeyError when absent).
double gamma_sat_tanah(const Json& m, double gamma_w);

// n copies (1 to 200) of row k of an anchor or nail table, copy i shifted by
// (i·dx, i·dy), or with its head on the stage ground surface at the new x when
// ke_permukaan. Neither rows nor the project is changed. UserErrors for a row outside
// the table and a count outside 1 to 200.
Json baris_elemen(const Json& project, const Json& rows, std::int64_t k, std::int64_t n, double dx, double dy,
                 bool ke_permukaan = false);

}  // namespace kavreno::project
