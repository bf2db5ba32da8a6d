// What the Loads page decides without a window: a new surcharge row, the completion of a
// stage's load settings, and what the earthquake tab shows and greys for a standard.
#pragma once

#include "project/core/gempa_beban.hpp"
#include "project/core/json_berkas.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kavreno::project {

// A new surcharge row of the type jenis with every field at its starting value.
Json beban_baru(std::string_view jenis = "strip");

// Adds to a stage's load settings every key of a new project's (but the surcharges)
// that it lacks, with the new project's value; present values stay. Never "earthquake".
void lengkapi_beban(Json& ld);

// The formula of each seismic standard.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> RUMUS{{
    {"standard", "Standard: Kh·W and Kv·W without further factors (usual case)."},
    {"gb50111", "GB 50111: Eh = Ci·Cz·Kh·G, Ev = C0·Ci·Cz·Kv·G."},
    {"nb35047",
     "NB 35047: Eh = Ci·Cz·αi·Kh·G, Ev = C0·Ci·Cz·αi·Kv·G; αi varies over the height between the lowest and "
     "highest ground point above the slip surface."},
    {"gb50330", "GB 50330: Eh = Ci·αw·G, Ev = Ci·ag·G."},
    {"jtg_b02", "JTG B02: Eh = Ci·Cz·ψi·Kh·G with ψi = 1.0 up to 20 m, rising linearly to 1.6 at the top; Ev = "
                "Ci·Cz·Kv·G."},
}};

// The formula caption shown under the standard: its formula and, for a national
// standard, the note on Sarma; empty for a key that is no standard.
std::string rumus_gempa(std::string_view standar);

// Whether the row of a factor (ci, cz, c0, alpha_w, a_g, nb_shape, nb_b, nb_a) shows
// under a standard; the standard's own row always shows.
bool baris_standar_tampil(std::string_view kunci, std::string_view standar);

// The illustration of a standard: "quake-alpha", "quake-psi" or "quake".
std::string_view ilustrasi_gempa(std::string_view standar);

// The sentence that greys kh, kv or kv_mode, or none while it is used.
inline constexpr std::string_view ALASAN_CENTANG = "Tick Analyze earthquake to use the seismic coefficients.";
std::optional<std::string_view> alasan_gempa(std::string_view kunci, bool on, std::string_view standar,
                                             std::string_view kv_mode);

// Whether the box of coefficients used shows: only where they differ from Kh and Kv as typed.
bool koef_tampil(bool on, std::string_view standar, std::string_view kv_mode);

// The rich text of the box of coefficients used.
std::string teks_koef_gempa(const GempaEngine& g);

// Kh and Kv after EN 1998-5 with the direction of Kv applied (negative downwards);
// the UserError of kh_kv_en1998 passes unchanged.
std::pair<double, double> koef_en1998(double alpha, double S, double R, double rasio_avg, bool ke_atas);

}  // namespace kavreno::project
