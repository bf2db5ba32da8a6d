// The project document: its defaults and layout (new_project), soil materials, row
// defaults, the example projects, soils from another project and the completion of older files.
#pragma once

#include "json_access.hpp"
#include "json_berkas.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavreno::project {

// ---- the file's constants
inline constexpr std::string_view FORMAT = "kavreno";
inline constexpr std::int64_t VERSION = 1;
inline constexpr std::string_view SUFFIX = ".kvrno";
inline constexpr std::uint64_t MAX_DATA_BYTES = 20000000;

// The program's version as the program entry shows it.
inline constexpr std::string_view PROGRAM_VERSION = "1.0.3";

// ---- default tables; read-only, every document takes copies
// Required factor of safety per design situation.
extern const Json FS_SITUASI;
// LRFD load and resistance factors per LRFD situation.
extern const Json LRFD_BAWAAN;
// Required factor of safety per situation and slip-surface shape (polygonal first).
extern const Json CN_SITUASI;
// Methods computed when an analysis runs with all methods, per surface shape.
extern const Json METODE_SEMUA;
// The soil fields beyond the first nine, with their defaults, in their order.
extern const Json MATERIAL_EXTRA;
// Row defaults per row list: anchors, nails, geotextiles, piles, surcharges.
extern const Json ROW_EXTRA;

// A rigid body is analysed as a soil of this cohesion (kPa) and friction angle (°).
inline constexpr double RIGID_C = 10000.0;
inline constexpr double RIGID_PHI = 89.0;

// The default soil colours, in order.
inline constexpr std::array<std::string_view, 10> SOIL_COLORS{
    "#E7C66B", "#C9A24B", "#9FB87A", "#7FA0B5", "#B58C6A", "#8FA8C2", "#C2B280", "#A0816A", "#6FA8A0", "#B0A0C0",
};

// A typical soil offered by the soil editor: name, γ and γsat (kN/m³), c′ (kPa), φ′ (°).
struct TanahKhas {
    std::string_view name;
    double gamma;
    double gamma_sat;
    double c;
    double phi;
};
inline constexpr std::array<TanahKhas, 14> SOIL_DB{{
    {"Gravel, well graded (GW)", 20.0, 21.0, 0.0, 38.0},
    {"Gravel, poorly graded (GP)", 19.0, 20.5, 0.0, 36.0},
    {"Silty gravel (GM)", 19.5, 21.0, 0.0, 34.0},
    {"Clayey gravel (GC)", 19.5, 21.0, 5.0, 30.0},
    {"Sand, well graded (SW)", 19.0, 20.5, 0.0, 35.0},
    {"Sand, poorly graded (SP)", 18.0, 20.0, 0.0, 32.0},
    {"Silty sand (SM)", 18.0, 20.0, 3.0, 29.0},
    {"Clayey sand (SC)", 18.5, 20.0, 6.0, 27.0},
    {"Silt, low plasticity (ML)", 18.0, 19.5, 6.0, 26.0},
    {"Clay, low plasticity (CL)", 18.5, 19.5, 10.0, 23.0},
    {"Silt, high plasticity (MH)", 17.0, 18.5, 8.0, 22.0},
    {"Clay, high plasticity (CH)", 17.5, 18.5, 12.0, 18.0},
    {"Organic soil (OL/OH)", 15.0, 16.0, 5.0, 18.0},
    {"Weathered rock", 22.0, 23.0, 30.0, 35.0},
}};
inline constexpr std::string_view SOIL_DB_TIP =
    "Fills γ, γsat, c′ and φ′ with typical values of the soil group (first estimate only; use site "
    "investigation data for design).";

// The per-stage keys and the analysis keys of a stage, in their order.
inline constexpr std::array<std::string_view, 6> TAHAP_KUNCI{"water", "loads", "reinforcement",
                                                            "analysis", "earthwork", "assign"};
inline constexpr std::array<std::string_view, 2> ANALISIS_KUNCI{"analyses", "analysis_no"};

// A new soil identifier: the first 12 hexadecimal digits (lower case) of a random
// version-4 UUID.
std::string identifier();

// A new soil material: a fresh id, the name, the default values and the colour
// (the first of SOIL_COLORS when empty), then the fields of MATERIAL_EXTRA.
Json material(std::string_view name = "Soil 1", std::string_view color = "");

// The analysis settings record with its defaults.
Json analisis_bawaan();

// A new project document with its 18 keys in file order; the only source of defaults.
Json new_project();

// The input example: "water" adds a ground water table; any other kind (compared
// exactly) gives the slope example.
Json example_project(std::string_view kind = "slope");

// A deep copy of project with the soils of source appended under new identifiers; a
// name already taken gets " (copy)" as often as needed. Neither input is changed.
Json tanah_dari(const Json& project, const Json& source);

// Completes a document of an older layout in place from the defaults of a fresh
// new_project and returns it: missing keys added behind the present ones, nothing
// present replaced, the old required factor of safety moved into options.fs, the
// obsolete keys cavitation and turn removed, stage and analysis lists ensured.
// Idempotent. A present value of the wrong shape raises AttributeError or TypeError
// with the document partly completed.
Json& lengkapi(Json& project);

// lengkapi without the fields of MATERIAL_EXTRA on the soils: the same failures at the
// same points (every soil is still checked to be a record), and a later lengkapi gives
// the document that lengkapi alone gives, key order included.
Json& lengkapi_tanpa_tanah(Json& project);

// The same two with the defaults given: `segar` must be a new_project(). A caller that
// completes one document twice (first without the soils' fields, then whole) builds the
// defaults once for both.
Json& lengkapi(Json& project, const Json& segar);
Json& lengkapi_tanpa_tanah(Json& project, const Json& segar);

}  // namespace kavreno::project
