// The program options as the options dialog edits them, without any widget: the flat
// working record and back, the method lists, the sorted set names and the set check.
#pragma once

#include "project/core/json_berkas.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::ui::opsi {

using project::Json;

// The LRFD factors of one LRFD situation, in the order the dialog shows them.
inline constexpr std::string_view FAKTOR_LRFD[] = {"es_min", "es_max", "ll_min", "ll_max", "phi_ss"};

// Puts deep copies of the default "lrfd", "cn" and "methods_all" records into the
// options o where o has none; present records are left as they are.
void lengkapi_opsi(Json& o);

// The working record of 33 values from the options o (already completed, in display
// units): gamma_w, verification, approach, water_factor (1.0 when o has none), ls_phi,
// ls_c, units, then fs_/s_ per situation, lr_ per LRFD situation and factor, and cnp_/cnc_
// per situation. KeyError or TypeError when o lacks a record it reads.
Json data_opsi(const Json& o);

// Writes the working record and the method lists into the options o: the values as they
// stand, a fresh "cn" record per situation, "methods_all" as a copy of metode_semua;
// "lrfd" and "cn" are added from their defaults first when o has none. "units" is not
// written: a change of system converts the whole draft instead.
void tulis_opsi(Json& o, const Json& data, const Json& metode_semua);

// A method check box: on appends k to the list of bentuk unless it is there already;
// off removes it. The list is made when missing.
void atur_metode(Json& metode_semua, std::string_view bentuk, std::string_view k, bool on);

// The explanation shown under the verification forms; empty for an unknown methodology.
std::string keterangan(std::string_view verification);

// The set names in ascending order of their UTF-8 bytes (code point order).
std::vector<std::string> nama_urut(const Json& sets);

// The first option key of a settings set, in the set order, whose value the option
// forms cannot hold: units not "SI"/"US", an unknown verification or approach, a factor
// or unit weight that is no number, or a record lacking a situation or factor. A number
// out of its form's range is not named: the set is applied as stored and the form shows
// it. None when every key the set holds can be shown.
std::optional<std::string> kunci_salah(const Json& set);

}  // namespace kavreno::ui::opsi
