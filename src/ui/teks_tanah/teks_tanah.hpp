// The soil pages' values without widgets: strength and status texts, the preview card,
// new and imported soils in display units, the soil editor's rules and the assignment texts.
#pragma once

#include "project/core/json_berkas.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::app {

using project::Json;

// ---- the soil table and its preview card (values in display units)
// "c′ 5 kPa · φ′ 28°", or "cu 40 kPa" for a total-stress soil: c to four significant
// digits, φ′ to six, always with a point.
std::string teks_kekuatan(const Json& m, std::string_view system);
// Whether γ > 0, γsat > 0 (stored) and 0 ≤ φ < 90; anything not a number fails.
bool tanah_lengkap(const Json& m);
// "OK" or "Incomplete".
std::string status_tanah(const Json& m);
// The preview card as rich text; texts escaped (both quotation marks too), numbers
// through the window's number display.
std::string kartu_tanah(const Json& m, std::string_view system, double gamma_w);

// ---- new and imported soils
// A list of soils (canonical units) with their unit weights and stresses in the display
// units of system, as the whole-project conversion turns them.
Json tanah_tampil(const Json& soils, std::string_view system);
// The soil proposed by "Add Soil" after n soils: "Soil n+1", the n-th default colour, a
// fresh id, the defaults in display units.
Json tanah_baru(std::size_t n, std::string_view system);
// The soils of source (canonical units) as they join draft (display units): fresh ids,
// names taken by draft or by an earlier import getting " (copy)", missing extra keys
// completed, values in display units. Only the new soils, in source order.
Json tanah_impor(const Json& draft, const Json& source, std::string_view system);

// ---- the soil editor
inline constexpr std::string_view ALASAN_TOTAL = "Not used in total stress: pore pressure is ignored in this soil.";
// The working copy of a soil: its keys, plus "_ss", "_uplift" and "_cu"; a piezometric
// surface index outside 0..n_piezo (or unreadable) becomes 0, and a number with a fraction
// shows as the surface it names, kept under "_piezo".
Json salinan_kerja(const Json& m, std::size_t n_piezo);
// The record the editor returns: total and sat_from_porosity from the working keys, c
// from "_cu" in total stress, a piezometric number as it stood while its surface is still
// the one chosen, the working keys gone.
Json selesaikan_tanah(Json copy);
// The piezometric surface choices: [0, "Project water"], then [k, "Surface k: name"].
Json pilihan_piezo(const Json& surfaces);
// A key of the copy read as a number; missing, empty, zero, false or unreadable give 0.
double nilai_(const Json& copy, std::string_view k);
// Why an input of the water, foliation and uplift forms is not used, by field key;
// usable inputs are absent.
std::map<std::string, std::string> alasan_tanah(const Json& copy, std::string_view water_type, bool ada_piezo);
// One required-value mark: the field, whether it is missing and the text after "Required: ".
struct TandaWajib {
    std::string key;
    bool kurang;
    std::string tip;
};
// The marks of missing soil values, the name first. They advise and never block OK: a soil
// without a name is still accepted, by the editor as by the command language.
std::vector<TandaWajib> tanda_wajib_tanah(const Json& copy);
// The strength line: its two points (none: the chart is emptied) and its caption
// (none: the caption keeps its text).
struct GarisKuat {
    std::optional<std::vector<std::pair<double, double>>> titik;
    std::optional<std::string> caption;
};
GarisKuat garis_kekuatan(const Json& copy, std::string_view system);
// The info box text of γsat computed from the porosity (gamma_w null: 10); empty when a
// value is not a number.
std::string info_gsat(const Json& copy, const Json& gamma_w, std::string_view system);

// ---- the Assign page
// The stage comparison note for the draft's assignment against the previous stage of
// the applied project; empty on the first stage.
std::string catatan_tahap(const Json& project, const Json& assign);
// The Detail text of base layers 0..n-1 of the draft (display units).
std::vector<std::string> detail_lapisan(const Json& draft, std::size_t n, std::string_view system);

}  // namespace kavreno::app
