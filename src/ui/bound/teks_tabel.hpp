// Rows of an input table as text: the tab-separated copy with its heading line, and the
// all-or-nothing reader of pasted or imported text into new row records.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QString>

#include <functional>
#include <vector>

namespace kavreno::ui {

using project::Json;

// Most rows an input table holds.
inline constexpr std::size_t BARIS_MAKS = 10000;
// Longest single field the reader takes.
inline constexpr qsizetype FIELD_MAKS = 131072;

// The cell text of one value: the shortest round-trip form of a float with "." replaced
// by titik, whole numbers in digits, texts unchanged, null empty, flags True/False.
QString teks_sel(const Json& v, const QString& titik);

// The whole table as clipboard text: a heading line of the columns' "header", then one
// line per record, tab-separated, double-quoted where needed, every line ending CR LF.
QString tulis_teks_tabel(const std::vector<Json>& kolom, const Json& rows, const QString& titik);

// Whether a field reads as no number at all (a heading word rather than a value).
bool kata(const QString& field);

// The new records read from text over the data columns kolom. sekarang is the number
// of rows the table holds already (ignored with replace). Every rejection is a
// UserError with the sentence to show; nothing is returned then.
std::vector<Json> baca_teks_tabel(const QString& text, const std::vector<Json>& kolom,
                                 const std::function<Json()>& new_row, std::size_t sekarang, bool replace);

}  // namespace kavreno::ui
