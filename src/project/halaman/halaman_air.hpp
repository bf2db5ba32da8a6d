// What the Water page decides without a window: which inputs a water type uses and asks
// for, its explanation, sorted point lists and the lines of equal value kept with their rows.
#pragma once

#include "project/core/json_berkas.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project {

// Whether the input of a water key ("points", "original", "suction", "isolines",
// "ru_isolines", "piezo_surfaces") is used by a water type; the piezometric surfaces always are.
bool air_dipakai(std::string_view kunci, std::string_view tipe);

// The least number of rows a table must hold under a type (0: not required), and the
// text of that requirement.
int air_wajib(std::string_view kunci, std::string_view tipe);
std::string_view teks_wajib_air(std::string_view kunci);

// The explanation of a water type, its two lines joined by a line feed; empty for a key
// that is no type.
std::string ket_air(std::string_view tipe);

// The caption of the draw button of a point tab: "Draw " and the title in lower case,
// cut before its first " (".
std::string teks_gambar_air(std::string_view judul);

// The points sorted ascending by x, equal x by y; a list holding anything but [x, y]
// number pairs is returned as it is.
Json urut_titik(Json titik);

// The lines of equal value of one list kept in step with the rows of its list of values.
// A row carries the number of its line under "_n" once it has one; ids[i] is the number
// of line i. Each row takes the line of its number, so Insert and Delete move a line's
// points with its row; a row without a number (added, pasted) takes the line at its own
// position when no row claims that one, else a new line (value nol, no points). Every
// line then gets its row's value under v (nol when the row lacks it).
struct GarisSetara {
    std::vector<std::int64_t> ids;
    std::int64_t berikut = 0;
};
// Rows of the list of values for lines, numbered 0, 1, …, with the state that matches.
Json baris_nilai(const Json& garis, const std::string& v, const Json& nol, GarisSetara& st);
void sync_garis(Json& garis, Json& baris, const std::string& v, const Json& nol, GarisSetara& st);

}  // namespace kavreno::project
