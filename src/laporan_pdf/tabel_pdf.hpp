// The long data tables of the PDF report: measured once on a sample of their rows laid out by
// the rich-text engine, then paginated and drawn row by row by the program itself.
#pragma once

#include "laporan/laporan_data.hpp"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAbstractTextDocumentLayout;
class QPaintDevice;
class QPainter;
class QTextBlock;
class QTextDocument;
class QRectF;

namespace kavreno::app {

// Data tables of more rows than this are drawn by the program: the rich-text engine lays a
// table cell out twice in every layout, and the report is laid out several times.
inline constexpr std::size_t BARIS_LUKIS = 80;

// A table as the program draws it. Lengths are layout units of the PDF pages (150 dpi);
// x from the left of the text, y from the top of the header row.
struct TabelUkur {
    std::vector<std::vector<QString>> sel;  // the body's texts, one per column
    std::vector<int> rata;                  // Qt::AlignLeft, AlignHCenter or AlignRight per column
    std::vector<double> kiri, lebar;        // each column's text box
    std::vector<double> batas;              // the column edges, one more than the columns
    double kepala = 0.0;                    // the header row's height
    double satu = 0.0;                      // the height of a body row of one line
    double celah = 0.0;                     // a one-line row's height less a line spacing (paddings, border)
    double garis = 0.0;                     // the spacing of the lines of a body cell
    double dasar = 0.0;                     // a body line's baseline below the top of its text box
    double tebal = 1.0;                     // the border width
    double sambung = 0.0;                   // the space above the header on a page the table goes on to
    std::vector<double> tinggi;             // every body row's height
    std::vector<std::uint16_t> baris_teks;  // every body row's line count
    struct Potongan {
        QString teks;
        double x = 0.0, y = 0.0;  // the start of its baseline
    };
    std::vector<Potongan> judul;  // the header's lines as the rich-text engine broke them
    QFont huruf, huruf_kepala;
    QColor tinta, tinta_kepala;
    // The height of a body row of k lines.
    double tinggi_baris(int k) const;
    // The height of the piece with the header and body rows [dari, sampai); `lanjut` for a
    // piece that goes on from the page before.
    double tinggi_potongan(std::size_t dari, std::size_t sampai, bool lanjut) const;
};

// A colour from its six hexadecimal digits.
QColor warna(std::string_view rrggbb);

// The top of a block's first line: where a reader sees the block begin on its page.
double atas_blok(QAbstractTextDocumentLayout* lay, const QTextBlock& b);

// The measured table of a block, or none when the program does not draw it (too few rows,
// one column, a row too tall for a page, or a sample the measuring does not foresee).
// `css` is the report's style sheet, `lebar` and `tinggi_halaman` the page's text size.
std::shared_ptr<const TabelUkur> ukur_tabel(const Blok& b, QPaintDevice& device, const std::string& css, double lebar,
                                            double tinggi_halaman);

// Measured tables kept for the layouts of one report (by the address of their block).
struct SimpananTabel {
    std::map<const Blok*, std::shared_ptr<const TabelUkur>> tabel;
};

// The rows of every page piece of a table whose header starts `turun` below the top of its
// page: the first piece fills what is left of that page (or starts the next one when not
// even one row fits), every other piece a whole page, which it goes on to.
std::vector<std::pair<std::size_t, std::size_t>> potong_halaman(const TabelUkur& t, double turun, double tinggi_halaman);

// Puts the drawn tables into a report just set from its HTML: each paragraph that holds
// table i's anchor becomes a paragraph per page piece, each holding one object drawn by the
// program. `tabel` in the order of their anchors.
void pasang_tabel(QTextDocument& doc, const std::vector<std::shared_ptr<const TabelUkur>>& tabel);

// The drawn table a paragraph holds a piece of (its number in `pasang_tabel`'s list), and
// the piece's rows; none for any other paragraph.
struct PotonganTabel {
    int tabel = 0;
    std::size_t dari = 0, sampai = 0;
    bool lanjut = false;
};
std::optional<PotonganTabel> potongan_tabel(const QTextBlock& b);

// Draws one piece (header and rows) with its top left at `atas`.
void lukis_potongan(QPainter& p, const TabelUkur& t, std::size_t dari, std::size_t sampai, bool lanjut, QPointF atas);

}  // namespace kavreno::app
