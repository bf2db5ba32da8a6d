// The PDF report: the HTML report laid out on A4 pages by Qt's rich-text engine (its
// tables of many rows drawn by the program, tabel_pdf), with the headings kept with their
// content and the contents page numbers filled in.
#pragma once

#include "laporan/laporan_data.hpp"
#include "laporan/laporan_html.hpp"

#include <QString>

#include <set>
#include <string>
#include <vector>

class QTextDocument;
class QPdfWriter;
class QPaintDevice;
#include <memory>

namespace kavreno::app {

struct TabelUkur;

// One h2/h3 heading of a laid-out document: level, top, page (from 1), normalised text.
struct HeadingPosition {
    int level = 0;
    double top = 0.0;
    int page = 0;
    std::string text;
};

// The measuring of a laid-out report (page height from the document's page size; none
// of them changes the document). Break keys are a section number ("4"), a sub-section
// number ("4.2") or "fig:" and a figure number ("fig:7").

// Every h2 and h3 heading in document order: level, the top of its first line, its page
// (from 1) and its text with white space folded.
std::vector<HeadingPosition> _headings(QTextDocument& doc);
// The page of every contents entry, in order; empty when one cannot be found.
std::vector<int> _page_numbers(const std::vector<HeadingPosition>& heads, const std::vector<std::pair<int, std::string>>& entries);
// Numbers of the sections (all but the first) whose heading starts in the bottom 12 % of
// its page; nothing when the section headings and `plan` differ in count.
std::set<std::string> _orphan_sections(QTextDocument& doc, const std::vector<HeadingPosition>& headings,
                                       const std::vector<PlanBagian>& plan);
// Headings that are the last content of their page; of headings that follow one another
// without content, the first of them on that page.
std::set<std::string> _judul_yatim(QTextDocument& doc);
// Figures whose caption landed on a later page than their picture: the first heading
// right before the picture on its page, else the figure's own key.
std::set<std::string> _gambar_terbelah(QTextDocument& doc);
// Keys whose forced break leaves a blank page (the last text before the break paragraph
// ends two or more pages above it).
std::set<std::string> _pecah_kosong(QTextDocument& doc);
// Everything stranded on a layout, measured in this order: _orphan_sections, _judul_yatim,
// _gambar_terbelah (the keys the next layout breaks before).
std::set<std::string> _terdampar(QTextDocument& doc, const std::vector<PlanBagian>& plan);
// Writes the contents page numbers `pages` (none for 0, and none past the end of a shorter
// list) into the contents table of a laid-out report, in place: true when they stand there or
// there are no entries; false, and nothing changed, when the document has no such table.
bool _isi_daftar_isi(QTextDocument& doc, const std::vector<std::pair<int, std::string>>& entries, const std::vector<int>& pages);
// Repeated table headers only where a table's rows really continue.
void _kepala_hantu(QTextDocument& doc);
// The last paragraph's line spacing never opens an empty last page.
void _tanpa_margin_ekor(QTextDocument& doc);

// The break put into a word too wide for its line: a zero-width space, which the layout may
// break a line at and which prints nothing.
inline constexpr char16_t PUTUS_KATA = u'\u200B';
// Whether the character opens an opportunity to break a line where a run may end: a space
// that breaks (not a no-break space) or a zero-width space already there.
bool memutus(QChar c);
// Whether a break may stand before position i of s, whose previous character is `sebelum`:
// not inside a surrogate pair, not before a mark (which belongs to the letter before it),
// not next to a zero-width joiner. The same rule serves the window's views.
bool boleh_sebelum(const QString& s, qsizetype i, char16_t sebelum);
// The text with a zero-width space put into each run of more than `n` characters without a
// break opportunity (a breaking space or a zero-width space), every `n` characters; never
// inside a surrogate pair, before a mark or next to a zero-width joiner. A text without such
// a run is returned as it is.
std::string _putus_kata(const std::string& teks, int n);
// The report with every text of it (section titles, paragraphs, captions, table headers and
// text cells) broken by _putus_kata; pictures and numbers as they are.
Laporan _putus_laporan(const Laporan& report, int n);
// Whether a line of the laid-out document, or a column of a drawn table of `tabel`, reaches
// past the left or right edge of the text: the layout breaks lines between words only, and
// a word wider than its line or than what its table leaves its column runs on past the
// margin, off the printed page.
bool _meluap(QTextDocument& doc, const std::vector<const TabelUkur*>& tabel);

// The font family the report text is laid out in: FONT when that family is really
// installed, else its metric stand-in "Liberation Sans" (Arial's widths, close to FONT's;
// the fallback the system would pick, DejaVu Sans, is wider and splits wide tables).
std::string huruf_laporan();
// How much the layout enlarges a picture of a given pixel size on this paint device
// (Qt scales pictures by the device's resolution against the screen's).
double skala_gambar(QPaintDevice& device);

// A PDF writer set up for the report: A4, 16 mm margins, 150 dpi, title and creator.
void siapkan_writer(QPdfWriter& w, const std::string& title);
// One layout of the report on the writer's pages, with forced breaks before the headings
// and figures of `breaks` and the contents page numbers `pages` (none when empty), the
// repeated table headers repaired; tables of more than BARIS_LUKIS rows drawn by the
// program in pieces of a page (tabel_pdf).
std::unique_ptr<QTextDocument> tata_satu(const Laporan& report, const std::string& title, QPdfWriter& writer,
                                         const std::set<std::string>& breaks, const std::vector<int>& pages = {});
// The final layout of the report on the writer's pages: forced breaks before stranded
// headings, contents page numbers filled in, no blank last page. A report one of whose
// words runs past the margin is laid out with its long runs broken (_putus_laporan, every
// 32 characters, then 8, 2 and 1 while a line still runs past it); any other is laid out
// as it is.
std::unique_ptr<QTextDocument> tata_pdf(const Laporan& report, const std::string& title, QPdfWriter& writer);

// Prints a laid-out report to the writer its layout was made on, page by page as the
// rich-text engine prints it, with every line of the text written into the PDF once: on the
// page it stands on, not also clipped away at the edge of the page before or after it.
void cetak_pdf(QTextDocument& doc, QPdfWriter& writer);

// Writes the A4 PDF (16 mm margins, 150 dpi) through atomic_output. Needs a Qt
// application object (QGuiApplication, offscreen is fine). Returns the page count.
int export_pdf(const Laporan& report, const std::string& path, const std::string& title = "Kavreno Report");

// Writes the report by the target's suffix, in either letter case: ".pdf", ".docx",
// ".xlsx", ".html" or ".htm"; a UserError names the choices for any other.
void export_report(const Laporan& report, const std::string& path, const std::string& title = "Kavreno Report");

}  // namespace kavreno::app
