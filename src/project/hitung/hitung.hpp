// The analysis run: the one entry through which every front end analyses a project in any
// mode (standard, optimisation, grid, random), and the result record with all its details.
#pragma once

#include "engine/analisis.hpp"
#include "engine/cari.hpp"
#include "engine/model.hpp"
#include "hitung_cari.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/kosakata.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project {

// ---- the run

// Analyses the active analysis of the project's active stage and returns the result record
// (an ordered record of plain values, keys in their fixed order). The project is only read.
// UserError with the first blocking input finding, or with the search's or the engine's
// sentence; the other errors of conversion and engine pass through unchanged.
// With `baris_rapat`, the rows of a grid search and the trials of a random search are kept
// packed (see SUBTIPE_GRID in json_berkas), for a caller that only writes the result to a file.
Json run(const Json& project, const Progres& progres = {}, bool baris_rapat = false);

// The structure probe of the file reader: the input checks of the active stage and, when
// they find nothing to block its analysis, the reads of its run before the analysis (the
// conversion for the engine, the restrictions and the settings of the analysis type), so
// that a value of the wrong kind where the run reads a number (text, null, a record, a
// list), a key it reads that is missing or a list shorter than it reads refuses the file at
// opening with TypeError, KeyError or IndexError instead of failing its run. A key the
// reader fills in later (a soil's optional fields) refuses nothing. Returns the findings;
// the other failures of those reads are left to the run, which reports them.
std::vector<std::string> periksa_struktur_proyek(const Json& project);

// The same verdict without building the soil bodies of the section at open: the checks
// with the ground surface alone (Cakupan::Permukaan) and to_engine_tanpa_badan, and only
// when they raise anything, periksa_struktur_proyek, whose outcome (an exception or not) is
// then the one given. Returns the findings of the checks it made. The reader's own probe.
std::vector<std::string> periksa_struktur_buka(const Json& project);

// The core keys of the final analysis: F and converged, then, when they apply, the factor
// by which the geotextile forces had to be reduced and the interslice function that
// Morgenstern-Price used instead of the selected one, each with its warning.
void _kunci_inti(Json& out, const engine::Hasil& h, const std::string& metode, int jenis_mp);

// ---- method validity and restrictions

// Methods that need a circle, and methods that need a polygon.
inline constexpr std::array<std::string_view, 2> LINGKARAN_SAJA{"bishop", "fellenius"};
inline constexpr std::array<std::string_view, 1> POLIGON_SAJA{"sarma"};

// The (key, name) pairs of METHODS that may be used with a kind of slip surface, in table
// order. The kind is compared exactly: any text other than "circular" and "polygonal"
// keeps only the methods bound to neither.
std::vector<Pilihan<std::string_view>> metode_sah(std::string_view surface);

// The restriction segments (x1, y1, x2, y2) of the active analysis, one per row, in row
// order and as stored. KeyError without an analysis or for a row lacking a coordinate.
engine::Larangan _larangan(const Json& project);

// ---- design factor of safety and surplus force

// The design factor of safety of the analysis's situation: the limit-state value, the
// resistance factor under EN 1997 and LRFD, else the required factor of safety.
double fs_desain(const Json& project);

// The surplus sliding forces at both ends of the final slip surface at the design factor of
// safety, with the two force lines in project order; null when they cannot be computed.
Json _surplus(const Json& project, const engine::Hasil& h, const engine::Model& m, const engine::Bidang& bidang);

// ---- details of the final slip surface

// The slice table and the boundary list of the final analysis, in project coordinates.
struct TabelIrisan {
    Json slices;
    Json boundaries;
};
TabelIrisan _irisan_tabel(const engine::Hasil& h, const engine::Model& m, const engine::Bidang& bidang);

// The force of every reinforcement element of the model on the slip surface held in the
// result's boundaries: one row per element (type, no, force, per_element, acting).
Json _gaya_elemen(const engine::Model& m, const Json& out);

// The moment record: Ma, Mp, Fa, Fp of a circle, or Fa, Fp of a polygon from the slice rows.
Json _momen_hasil(const engine::Model& m, const engine::Bidang& bidang, double F, const Json& slices);
Json _momen(const engine::Model& m, const engine::Lingkaran& L, double F);

// The required free length and acting share of every anchor row on the result's slip surface.
Json _angkur(const Json& project, const Json& hasil);

// One warning per anchor whose acting share in the result's `anchors` differs from the share
// the analysis applies (0 where its row in `reinforcement_forces` is not acting) by more than
// 0.001 per cent, the Anchors table's last decimal. It names the anchor (its head in the
// project's length unit), both shares and why they differ. Empty when the result lacks
// either list.
std::vector<std::string> _peringatan_angkur(const Json& project, const engine::Model& m, const Json& out);

// A length in metres as a result's warning gives it to the user: converted into the length
// unit of the project's unit system, `desimal` decimals and the unit ("27.00 m", "88.58 ft").
// A project without a unit system reads as SI.
std::string teks_panjang(const Json& project, double meter, int desimal = 2);

// The active and passive forces at every pile at the design factor of safety, each pile
// judged by an analysis without it: records x, spacing, active, passive, force, depth, length.
Json _gaya_tiang(const Json& project, const engine::Model& m, const engine::Bidang& bidang, const std::string& metode,
                int jenis_mp);

// The warnings under which the final factor of safety may be unreliable, in their fixed order.
std::vector<std::string> _peringatan(const Json& project, const engine::Hasil& h, const std::string& metode,
                                     const engine::Bidang& bidang);

// One warning per rigid body of three or more points that reaches beyond the band the
// geometry library is handed (JANGKAUAN): the analysis takes the body as garis_kaku clips
// it, or leaves it out where nothing of it is left; each names the body by its number and
// its farthest coordinate. Empty when every body lies within.
std::vector<std::string> _peringatan_jangkauan(const Json& project);

// The warnings of the Spencer, Morgenstern-Price and Janbu drivers on the final analysis,
// after those of _peringatan: a factor found only with the thrust line ended at the first
// crest boundary in tension, and the bases whose effective normal force is negative, by
// their numbers in the slice table `slices` (the result's rows). Empty for other methods.
std::vector<std::string> _peringatan_rigorous(const engine::Hasil& h, const std::string& metode, const Json& slices);

// The warning texts of the run.
inline constexpr std::string_view PESAN_TIDAK_KONVERGEN =
    "The method did not converge for this slip surface; the factor of safety is not reliable.";
inline constexpr std::string_view PESAN_TIDAK_REALISTIS =
    "The factor of safety is unrealistic (≤ 0 or ≥ 100); check the slip surface and input.";
inline constexpr std::string_view PESAN_SISI_KAKU =
    "One of the block dividing planes cuts through a rigid body; the results can be overestimated.";
inline constexpr std::string_view PESAN_SARMA_GEMPA =
    "Sarma uses the seismic coefficients without the height distribution of the selected standard.";
inline constexpr std::string_view PESAN_ITFM_SUDUT =
    "Adjacent slip-surface segments differ by more than 10°; ITFM results may be overestimated.";
inline constexpr std::string_view PESAN_PUNCAK_DIPOTONG =
    "No factor of safety satisfies both force and overall moment equilibrium on this slip surface; the factor "
    "shown was found with the line of thrust ended at the first crest boundary in tension and is not in overall "
    "moment equilibrium.";
inline constexpr std::string_view PESAN_JANBU_AWAL_DIPOTONG =
    "Janbu started from a Spencer or Morgenstern-Price solution that is not in overall moment equilibrium (its "
    "line of thrust ends at the first crest boundary in tension); compare the factor of safety with another "
    "method.";

}  // namespace kavreno::project
