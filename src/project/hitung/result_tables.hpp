// What an analysis result looks like to people and other programs: the summary rows,
// the result tables in display units, the result JSON, the CSV texts and report blocks.
#pragma once

#include "project/core/json_berkas.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::project {

// The decimal point of the window's number display. The window's UI helpers register
// a provider when they are part of the process; without one (console modes, tools)
// the answer is ".". An empty answer also counts as ".".
using PenyediaTitikDesimal = std::string (*)();
void daftar_titik_desimal(PenyediaTitikDesimal penyedia);
std::string decimal_point();

// The label and factor of a quantity in a unit system (u and factor of the units).
std::pair<std::string, double> _u(std::string_view system, std::string_view key);

// A number with nd decimals, correctly rounded (exact ties to even), "." whatever the
// locale, "-" kept on a negative value that rounds to zero; "—" for null, NaN and the
// infinities. Integers and flags are numbers; anything else raises UserError.
std::string _angka(const Json& v, int nd = 3);
std::string _angka(double v, int nd = 3);

// One summary row: a fixed label and its value (a finished text, or the record's own
// value for the stage, analysis, method and verification rows).
using BarisRingkasan = std::pair<std::string, Json>;

// The summary of a result in a unit system. KeyError for a member every result holds,
// an unknown mode, or a member a present circle, moments or surplus record lacks.
std::vector<BarisRingkasan> ringkasan(const Json& h, std::string_view system = "SI");

// One result table: column titles and rows of cells (integers, floats in display
// units, texts and "—" for an absent value).
struct Tabel {
    std::vector<std::string> head;
    std::vector<std::vector<Json>> rows;
};

// The table of a kind: "piles", "reinforcement", "anchors", "trials", "all_methods",
// "grid", and the slices table for "slices" and every other kind. A missing list gives
// the header without rows, except the slices, which every result must hold (KeyError).
Tabel tabel(const Json& h, std::string_view jenis = "slices", std::string_view system = "SI");

// The whole result record as JSON text: indent 1, members in the record's order,
// non-ASCII characters as themselves and NaN and the infinities as null. The record
// is not changed. TypeError for a value JSON cannot carry (invalid UTF-8, a binary value
// other than a packed grid, which is written as its rows).
std::string json_hasil(const Json& h);
// The same text handed to `salur` piece by piece, so that a long result is never held whole.
void json_hasil_ke(const Json& h, const std::function<void(std::string_view)>& salur);

// Whether a text is a plain decimal number: an optional sign, digits with at most one
// point, and an optional exponent ("-1.5", "+2", "1e-05").
bool teks_angka_polos(std::string_view t);

// A text cell as a CSV file holds it: a text beginning with "=", "+", "-" or "@", or with a
// tab or a carriage return (which a spreadsheet skips before it reads the formula behind
// them), would be taken for a formula, so it gets a leading apostrophe, unless the whole
// text is a plain number, which a spreadsheet reads as that number.
std::string sel_aman_csv(std::string_view teks);

// One table as CSV text: fields joined by sep, a field holding sep, a quotation mark,
// CR or LF quoted (quotation marks doubled), every record ended by a line feed; text
// cells guarded against formulas (sel_aman_csv);
// floats in their shortest round-trip form, integers in digits, null as an empty field.
std::string csv_teks(const Json& h, std::string_view jenis = "slices", std::string_view sep = ",",
                     std::string_view system = "SI");

// The summary rows, then, each after one empty line, the all-methods table when
// present, the slices table, the grid table when present and the trials when present.
std::string csv_semua(const Json& h, std::string_view system = "SI");

// The result tables as one report section ["results", "Results", blocks], each block
// ["table", title, header, rows]: the summary, then every non-empty table kind.
Json blok_tabel(const Json& h, std::string_view system = "SI");

// Writes CSV text to a file as UTF-8 with a byte-order mark, safely (tulis_aman).
void tulis_csv(const std::string& path, std::string_view teks);

}  // namespace kavreno::project
