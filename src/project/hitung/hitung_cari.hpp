// The search modes of the analysis run: the grid of circles, the random-search settings,
// the thinned search trace, adopting the critical surface, and each mode's step of the run.
#pragma once

#include "engine/acak.hpp"
#include "engine/cari.hpp"
#include "engine/model.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/periksa_nilai.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project {

// Progress of a search: called with (done, total) between evaluations, on the thread that
// runs the search; a total of 0 means the count is open-ended. Answering true stops the
// search, which then finishes with the most critical surface found so far.
using Progres = std::function<bool(std::int64_t done, std::int64_t total)>;

// ---- grid search circles

struct GridPusat {
    std::vector<engine::Titik> pusat;  // centres, by the first axis index, then the second
    std::vector<double> jari;          // radii above zero, ascending
};

// The centres of the turned grid around the input circle's centre and the radii around its
// radius. UserError for a repetition count that is not a finite number.
GridPusat grid_pusat(const Json& project);

// ---- random-search configuration

// What the random search receives: the kind of surface to generate ("circular", "block" or
// "polygonal"), the engine's configuration, and the initiation and termination ranges as
// the settings hold them (the result shows them as given).
struct KonfigAcak {
    std::string jenis;
    engine::KonfigAcak cfg;
    Json x_init;  // [from, to]
    Json x_term;  // [from, to]
};
// UserError "Random search of sliding blocks needs at least one box." for a block search
// without boxes; UserError of setelan_acak for a required setting that is missing.
KonfigAcak cfg_acak(const Json& project);
// The same with the ground surface of the automatic ranges taken from `permukaan` (called
// where cfg_acak(project) builds the stage's ground), for a caller that holds the ground.
KonfigAcak cfg_acak(const Json& project, const std::function<engine::Polyline()>& permukaan);

// The setting `k` of a random record that a search, and the report of one, cannot do
// without. Completion keeps the random record of an older file as it stands, so a setting
// it lacks is refused with a sentence naming it: "The random search settings lack the
// segment length (seg)."
const Json& setelan_acak(const Json& random, std::string_view k);

// ---- search trace and adoption of the critical surface

// The steps thinned to at most maks (at least 2), evenly spaced with the last kept; a trace
// of at most maks steps comes back unchanged. `langkah` must be a list.
Json _jejak(const Json& langkah, std::int64_t maks = 60);

// A deep copy of the project whose active analysis takes the result's circle and polygon
// as its input surface. KeyError when the project has no analysis.
Json terapkan_bidang(const Json& project, const Json& hasil);

// The write-back of a found surface is an edit like any other: where the project with it in
// place (`baru`, terapkan_bidang of `lama`) would pass what a save can write, it is not made,
// and this sentence says so ("The found surface was not written back: the project would make
// a file of … bytes …; most of it is … ."). None where it may be made: a project past the
// limit already takes a surface that makes it no larger.
std::optional<std::string> tolak_terapkan_bidang(const Json& baru, const Json& lama);

// ---- the search step of the run

// What the run hands its search: the converted model and input surface, the method, the
// interslice function and the restriction segments. The search replaces `bidang` by the
// critical surface and adds its keys and any stop warning to the result `out`.
struct LangkahCari {
    const Json& project;
    const engine::Model& m;
    engine::Bidang& bidang;
    const std::string& metode;
    int jenis_mp;
    const engine::Larangan& larangan;
    const Progres& progres;
    Json& out;
    // The grid's rows and the random search's trials are kept packed instead of a record per row.
    bool rapat = false;
};

// The design factor the optimisation rates surfaces by: the design factor of safety when
// the surplus criterion is on and the method is an ITFM form; none otherwise.
std::optional<double> fd_optimasi(const Json& project, const std::string& metode);

// The polygon points the optimisation holds (indices of the polygon's points listed as
// fixed, ascending, each once) and the points bound to one direction ('x', or 'y', which
// wins for a point listed for both). Entries that name no whole number are left out.
struct TitikOptimasi {
    std::set<int> tetap;
    std::map<int, char> hanya;
};
TitikOptimasi titik_optimasi(const Json& analysis);

// The optimisation, the grid search and the random search. UserError with the mode's
// sentence when no admissible surface is found.
void mode_optimasi(LangkahCari& c);
void mode_grid(LangkahCari& c);
void mode_acak(LangkahCari& c);

// The sentences of the search modes.
inline constexpr std::string_view PESAN_OPTIMASI_GAGAL =
    "Optimization found no admissible slip surface; check the initial slip surface and the restrictions.";
inline constexpr std::string_view PESAN_OPTIMASI_BERHENTI =
    "The optimization was stopped; the slip surface is the most critical one found so far.";
inline constexpr std::string_view PESAN_GRID_LINGKARAN = "Grid search needs a circular slip surface.";
inline constexpr std::string_view PESAN_GRID_BERHENTI =
    "The grid search was stopped; the slip surface is the most critical one of the evaluated part of the grid.";
inline constexpr std::string_view PESAN_GRID_GAGAL =
    "No slip surface of the grid is admissible; move or enlarge the grid.";
inline constexpr std::string_view PESAN_GRID_HITUNGAN = "Analysis: grid repetitions must be finite numbers.";
inline constexpr std::string_view PESAN_ACAK_GAGAL =
    "The random search generated no admissible slip surface; widen the initiation and termination ranges or "
    "change the limits.";
inline constexpr std::string_view PESAN_ACAK_BERHENTI =
    "The random search was stopped; the slip surface is the most critical one of the surfaces generated so far.";

}  // namespace kavreno::project
