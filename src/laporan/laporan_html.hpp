// The shared plan of the report documents (cover rows, notes, numbered sections and
// contents) and the HTML writer that the preview, the HTML file and the PDF share.
#pragma once

#include "laporan_data.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::app {

// Colours (RRGGBB, no "#"), typeface and limits shared by the writers.
inline constexpr std::string_view INK = "24313A";
inline constexpr std::string_view BRAND = "1F4E79";
inline constexpr std::string_view BRAND_SOFT = "334E62";
inline constexpr std::string_view MUTED = "5F6D78";
inline constexpr std::string_view RULE = "9FB3C2";
inline constexpr std::string_view HEAD_BG = "D9E6F2";
inline constexpr std::string_view STRIPE = "F4F7F9";
inline constexpr std::string_view CELL_EDGE = "B5C1CA";
inline constexpr std::string_view FONT = "Segoe UI";
inline constexpr double PAGE_MARGIN_MM = 16.0;
inline constexpr std::size_t TOC_SUB_MAX = 14;
inline constexpr std::string_view __app_name__ = "Kavreno";
inline constexpr std::string_view BREAK = "<p style='page-break-before:always;margin:0;font-size:1pt'>&nbsp;</p>";

// The box a figure of the PDF report is printed in: 1000 x 680 layout units of its 150 dpi
// pages (about 169 x 115 mm; the Word report's box of 171 x 115 mm is a hair wider).
inline constexpr double KOTAK_GAMBAR_LEBAR = 1000.0;
inline constexpr double KOTAK_GAMBAR_TINGGI = 680.0;
inline constexpr double DPI_PDF = 150.0;

// The cover logo file: "brand/logo.png" in the program's resource folder (beside the
// executable). Tests point it elsewhere; an empty path means no logo.
std::string& LOGO_PATH();

// Whether a regular file lies at LOGO_PATH, tested anew on every call.
bool ada_logo();

// The bytes of the logo file, or nothing when there is none; OsError when it is there but
// cannot be read.
inline constexpr std::uint64_t BATAS_LOGO = 20u * 1024u * 1024u;
std::string baca_logo();

struct PlanBagian {
    std::string key;
    std::string number;
    std::string title;
    const std::vector<Blok>* blocks = nullptr;
    std::map<std::size_t, std::pair<std::string, std::string>> subs;  // position -> (N.M, heading)
};

struct Rencana {
    std::vector<std::pair<std::string, std::string>> cover_rows;
    std::string notes;
    std::vector<PlanBagian> plan;
};

// The plan of a report list; its sections point into `report`, which must outlive it.
Rencana _plan(const Laporan& report);
std::vector<std::pair<std::string, std::string>> _cover_meta(const std::vector<std::pair<std::string, std::string>>& rows,
                                                             const std::string& title);
std::vector<std::pair<int, std::string>> _toc_entries(const std::vector<PlanBagian>& plan);
std::vector<std::string> _alignment(const std::vector<std::string>& headers, const std::vector<std::vector<Sel>>& rows);
// The picture fitted into the box, never enlarged; (box width, 0) for bytes that are no PNG.
std::pair<long, long> _fit(std::string_view png, double max_w, double max_h);
std::string _img_tag(std::string_view source, std::string_view png, double max_w, double max_h);

// The report style sheet.
const std::string& CSS();
// The same style sheet with another CSS font-family list for the report text, such as
// "'Liberation Sans',sans-serif".
std::string css_laporan(const std::string& keluarga);
// Browser-only rules (ignored by Qt's rich text, which lays out for the screen medium):
// printed pictures shrink to the page width, and figures and table rows are not cut.
inline constexpr std::string_view CSS_CETAK =
    "@media print{img{max-width:100%;height:auto;}table.figure,tr{page-break-inside:avoid;}}\n";
// Whether a cell shows a number: a number value, or a text that is one number
// ("-16.075", "1e-05", "12.5%"). Such cells never wrap inside the number.
bool sel_angka(const Sel& v);
// The CSS font-family list of the report text for a family name: the name, then the
// generic "sans-serif".
std::string keluarga_css(std::string_view family);
// A text for HTML: & < > " and the apostrophe escaped, every other character kept as it
// stands (an HTML reader takes the control characters that an XML one refuses).
std::string html_escape(std::string_view s);
// A column heading whose unit in brackets never breaks over two lines ("U [kN/m]").
std::string satuan_utuh(std::string_view judul);

struct OpsiHtml {
    double image_width = 760;
    bool embed_images = true;
    bool logo = true;
    std::optional<std::vector<std::string>> page_numbers;
    bool cover = true;
    double image_height = 0;  // 0: 0.68 x image_width
    std::set<std::string> break_before;
    // The CSS font-family list of the text; empty: FONT with "sans-serif" behind it.
    std::string font_family;
    // Data tables of these blocks are not written: each is a paragraph holding the anchor
    // JANGKAR_TABEL and its number among such tables (from 1), where the PDF writer draws
    // the table itself.
    std::set<const Blok*> tabel_lukis;
    // At most this many rows of each data table, then a line saying how many there are
    // (0: every row). A preview lays its tables out in the window, which takes seconds for
    // tens of thousands of rows; the exported report always holds them all.
    std::size_t baris_terbanyak = 0;
};

inline constexpr std::string_view JANGKAR_TABEL = "kavreno-table:";

// The CSS font size of a data table: by its column and row counts.
std::string _ukuran_huruf_tabel(const Blok& b);
// The HTML of a data table (a `table.data`): its header and the rows numbered in `baris`
// (every row when none), each striped by its own number.
std::string _html_tabel(const Blok& b, const std::vector<std::size_t>* baris = nullptr);

// The whole report as one HTML document (UTF-8, with its charset declared).
std::string _report_html(const Laporan& report, const std::string& title, const OpsiHtml& opsi = {});

// Writes the HTML report to path as UTF-8, atomically and with the usual file mode.
void export_html(const Laporan& report, const std::string& path, const std::string& title = "Kavreno Report");

}  // namespace kavreno::app
