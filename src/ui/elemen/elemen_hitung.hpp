// What the element editor computes from the record under edit, as box texts: capacities,
// geotextile length and extension, the pile head on the terrain, the shear-demand summary.
#pragma once

#include "project/hitung/integrasi.hpp"
#include "project/core/json_berkas.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kavreno::ui {

using project::Json;

// The canonical draft, asked for anew at each computation; what it raises counts as a
// failure of the computation.
using Kanon = std::function<Json()>;

// What an information box is to show: whether it is visible, and its new text (none: the
// text it already holds stays).
struct IsiKotak {
    bool tampil = false;
    std::optional<std::string> teks;
};

// A number with the given decimals, a point as decimal separator in every locale.
std::string desimal(double v, int n = 2);

// A copy of a nail record with its lengths, stresses and forces divided by the display
// factors of sy; other keys, and values that are no numbers, unchanged.
Json _nail_kanon(const Json& data, std::string_view sy);

// The tensile strength of a nail bar (visible for the strength mode "bar").
IsiKotak rt_hitung(const Json& data, std::string_view sy);
// The pull-out resistance of a nail (visible for every mode but "input"): from the bond,
// or sampled at ten points along the nail in the soils of the current stage.
IsiKotak tp_hitung(const Json& data, std::string_view sy, const Kanon& kanon);
// The pull-out capacity of a geotextile (visible for "calculate" and "anchorage").
IsiKotak bearing(const Json& data, std::string_view sy, double fl, const Kanon& kanon);

// "Length L = 5 m"; empty when an end coordinate is missing or not a number.
std::string teks_panjang(const Json& data, std::string_view sy);

// The outcome of extending one end of a geotextile: the keys and display values of the
// moved end, or the sentence of the refusal.
struct Perpanjangan {
    std::string kx, ky;
    double x = 0.0, y = 0.0;
    std::optional<std::string> pesan;
};
// Moves the end with the smaller x (kiri) or the larger x along the reinforcement to the
// ground surface of the active stage, else to the model edge. Refusals of the draft or of
// the geometry come back as the sentence; KeyError or TypeError for a record without
// numeric end coordinates.
Perpanjangan perpanjang(const Json& data, bool kiri, double fl, const Kanon& kanon);

// The pile head on the active stage's ground at the record's x, in display units rounded
// to 3 decimals. Errors of the draft reach the caller.
double y_di_tanah(const Json& data, double fl, const Kanon& kanon);
// The head elevation a pile opens with when it has none: the ground at its x, or none
// when the draft cannot give it (the head then stays empty).
std::optional<double> y_awal_tiang(const Json& data, double fl, const Kanon& kanon);

// The imported table in the record's display units, as [Ls, T] lists.
Json demand_tampil(const project::TabelGeser& tabel, std::string_view sy);
// The summary of a pile's shear-demand table and its shear at the current slip surface
// (visible for the distribution "table").
IsiKotak tabel_info(const Json& data, std::string_view sy, double fl, const Kanon& kanon);
// The part of that summary for a known slip-surface depth (m below the head, display table).
std::string teks_geser_di(const Json& demand, double factor, double dalam, std::string_view sy);

}  // namespace kavreno::ui
