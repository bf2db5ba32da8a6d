// The Word report: a WordprocessingML package written by us (styles, running header and
// footer, cover, contents field, numbered headings, tables and figures).
#pragma once

#include "laporan_data.hpp"

#include <string>
#include <vector>

namespace kavreno::app {

// The bytes of the .docx package of the report.
std::string docx_bytes(const Laporan& report, const std::string& title = "Kavreno Report");

// Writes the Word report to path through atomic_output.
void export_docx(const Laporan& report, const std::string& path, const std::string& title = "Kavreno Report");

// The text width of the A4 page between the side margins, in twentieths of a point.
inline constexpr long LEBAR_TEKS = 11906 - 2 * 1077;

// The column widths (twentieths of a point) of a data table set in `body_pt` with headers
// in `head_pt` and `tepi` of cell margin on each side: every column at least as wide as
// its widest number and its longest word, the rest of `total` shared by how much text each
// column holds. Only when those minimums alone are wider than `total` do they shrink.
std::vector<long> lebar_kolom_docx(const Blok& b, double head_pt, double body_pt, long tepi, long total);

// Run sizes in half-points: the size in points doubled, half to even (6.8 pt -> 14).
int setengah_poin(double pt);

}  // namespace kavreno::app
