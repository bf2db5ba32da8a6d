// The Excel workbook of a report: one titled, striped, filterable sheet per table,
// written by us as a SpreadsheetML package.
#pragma once

#include "laporan_data.hpp"

#include <set>
#include <string>

namespace kavreno::app {

// The package bytes and the number of table sheets (0 when only the sheet "Empty").
std::pair<std::string, int> xlsx_bytes(const Laporan& report, const std::string& title = "Kavreno Report");

// Writes the workbook to path through atomic_output; returns the number of table sheets.
int export_xlsx(const Laporan& report, const std::string& path, const std::string& title = "Kavreno Report");

// The spreadsheet's column name of a 1-based column number (1 A, 26 Z, 27 AA).
std::string huruf_kolom(long n);

// A free sheet name for `base`: forbidden characters dropped, at most 31 characters,
// "_2", "_3" ... against names already used (compared without letter case) and "History".
std::string sheet_name(const std::string& base, std::set<std::string>& used);

// The column width for the longest text of a column: min(36, max(11, L + 2)).
long lebar_kolom(std::size_t L);

}  // namespace kavreno::app
