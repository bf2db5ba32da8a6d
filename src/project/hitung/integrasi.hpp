// The pile exchange with the sibling pile program Pondrix: where the slip surface crosses
// each pile, the soil layers along it, the summary text sent out and the shear-demand table read in.
#pragma once

#include "project/core/json_berkas.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::project {

// One row per pile row of the active stage, in order: x, ground (head elevation), slip
// (slip-surface elevation on the pile axis or null), depth (ground - slip, or null) and
// length. With a result, the slip surface is its boundary list; without one (null), the
// stage's input surface, and a stage or surface that cannot be converted or does not fit
// the ground gives rows that are not crossed. A slope that faces right is not mirrored.
Json kedalaman_gelincir(const Json& project, const Json& hasil = nullptr);

// The soil layers that a pile at x of length `panjang` passes from its head (y0, or the
// geometry's ground surface at x when null) down: top and bottom depths below the head,
// the soil's name ("—" without soil), gamma, gamma_sat, c and phi (null without soil).
Json lapisan_di(const Json& project, double x, double panjang, const Json& y0 = nullptr);

// The tab-separated summary of every pile of the active stage for Pondrix: slip-surface
// depth, the forces of the result when one is given, water depth and soil layers. Lines
// end in a line feed. A value the text needs that is absent, null or not a number is
// written as "—".
std::string teks_untuk_pondrix(const Json& project, const Json& hasil = nullptr);

// ---- the shear-demand table of Pondrix

// (Ls, V): section length below the pile head in m and shear per pile in kN, ascending
// by Ls, then by V.
using TabelGeser = std::vector<std::pair<double, double>>;

// The length and force units a column header may name, lower case, to metres and kN.
extern const std::map<std::string, double, std::less<>> M_PER;
extern const std::map<std::string, double, std::less<>> KN_PER;

inline constexpr std::string_view PESAN_TANPA_TABEL =
    "No Shear Demand table found: copy the Pondrix table 'Shear Demand Along Pile — Results' (with the columns "
    "Section length and Shear at section).";

// The shear-demand table from Pondrix's table as pasted or saved (tab, semicolon or comma
// separated, in its own units). UserError PESAN_TANPA_TABEL when no table can be read.
TabelGeser baca_shear_demand(std::string_view teks);

// The factor of the first bracketed word of a header cell ("(ft)", "[kN]") that the unit
// table knows; none when no bracketed word is a known unit.
std::optional<double> _satuan(std::string_view header, const std::map<std::string, double, std::less<>>& tabel);

// The shear at a depth below the pile head, interpolated in the table. UserError for an
// empty table and for a depth outside its section lengths.
double T_di(const TabelGeser& tabel, double kedalaman);

}  // namespace kavreno::project
