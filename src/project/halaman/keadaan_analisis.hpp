// What the Analysis page shows for a draft: the rows, groups and tabs in view, the greyed
// inputs with their reasons, the findings line and the Run state; the analysis list's
// item texts and the automatic random ranges in display units.
#pragma once

#include "project/core/json_berkas.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kavreno::project {

// The reasons of greyed inputs.
inline constexpr std::string_view ALASAN_MP = "Used by the Morgenstern-Price method only.";
inline constexpr std::string_view ALASAN_SEMUA =
    "All methods are compared on the input slip surface (Standard analysis only).";
inline constexpr std::string_view ALASAN_SURPLUS = "Used by Optimization with the ITFM methods.";
inline constexpr std::string_view ALASAN_RETAK = "Enter a depth of tensile crack to use this.";
inline constexpr std::string_view ALASAN_ANGKUR = "The project has no anchors (Reinforcement).";
inline constexpr std::string_view ALASAN_RENTANG =
    "Automatic ranges: the toe and crest sides of the ground surface are used. Uncheck Automatic to enter them.";
inline constexpr std::string_view ALASAN_KEDALAMAN =
    "Check Limit the depth to keep trial surfaces above this elevation.";

// The Random search tab in the "random" analysis type.
struct KeadaanAcak {
    bool shape = false;    // row "Polygonal surfaces"
    bool titik = false;    // rows n_init and n_per
    bool arah = false;     // rows angle1 and angle2
    bool n_block = false;  // row "Number of blocks"
    bool g_rent = false;
    bool g_arah = false;
    int regang = 1;        // stretch of the third column
    bool g_kotak = false;
    bool cap_acak = false;
};

struct KeadaanAnalisis {
    // Reasons of the inputs that do not apply; none: the input is used.
    std::optional<std::string> mp_shape, all_methods, surplus_criterion, crack_water, anchors_infinite;
    bool fix_ujung = false;  // rows fix_left and fix_right
    bool lrfd = false;       // row lrfd_situation shown, row situation hidden
    bool lingkaran = false;  // group "Circular slip surface"
    bool poligon = false;    // group "Polygonal slip surface"
    bool tab_bidang = false, tab_grid = false, tab_acak = false, tab_larangan = false;
    bool blok = false;
    // Set only in the "random" analysis type; otherwise the tab keeps its state.
    std::optional<KeadaanAcak> acak;
    // The findings lines before shortening, and the tooltip listing every finding.
    std::vector<std::string> baris;
    std::string tip;
    bool jalan = false;  // Run Analysis enabled
    bool sudut = false;  // renew the angle line of the input circle
};

// The view state of draft (display units) with its input findings.
KeadaanAnalisis keadaan_analisis(const Json& draft, const std::vector<std::string>& temuan);

// The findings line: at most two lines "⚠  " + finding, the second followed by
// "  (+N more, see the tooltip)" when there are more; and the tooltip of all of them.
std::pair<std::vector<std::string>, std::string> baris_temuan(const std::vector<std::string>& temuan);

// The list texts of the stage's analyses of project (completed on a copy), "Analysis 2 —
// Spencer, polygonal", and the index of the active one.
std::pair<std::vector<std::string>, std::int64_t> item_analisis(const Json& project);
// The list text of analysis record a at index i (from 0).
std::string teks_item_analisis(std::size_t i, const Json& a);

// The automatic initiation and termination ranges of canonical project p in display
// units of system, as {xi1, xi2, xt1, xt2}; none when the stage has no ground surface or
// a value is missing or malformed.
std::optional<std::array<double, 4>> rentang_tampil(const Json& p, const std::string& system);

}  // namespace kavreno::project
