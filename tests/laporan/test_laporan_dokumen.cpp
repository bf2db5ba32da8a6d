// The report documents: the shared plan, the HTML page, the Word and Excel packages and
// the atomic publication of report files.
#include "laporan/laporan.hpp"
#include "laporan/laporan_berkas.hpp"
#include "laporan/laporan_docx.hpp"
#include "laporan/laporan_html.hpp"
#include "laporan/laporan_huruf.hpp"
#include "laporan/laporan_xlsx.hpp"
#include "laporan/laporan_zip.hpp"

#include "dasar/jalur.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/proyek.hpp"
#include "project/core/berkas_proyek.hpp"

#include <QXmlStreamReader>
#include "app/png_uji.hpp"
#include "project/orang_lain.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <ctime>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <tuple>

using namespace kavreno::app;
using kavreno::project::Json;

namespace {


std::vector<Sel> baris(std::initializer_list<Sel> s) { return s; }

Laporan laporan_contoh() {
    Laporan L;
    L.push_back({"project", "Project", {blok_tabel("Project", {"Item", "Value"},
                                                    {baris({"Project Title", "Dam A"}), baris({"Company", "\u2014"}),
                                                     baris({"NOTES", "first"}), baris({"Notes", "Checked <ok>"}), baris({"Only"})})}});
    L.push_back({"geometry", "Geometry",
                 {blok_gambar("Pic", png_palsu(1600, 1200)), blok_tabel("Model extent", {"Item", "Value"}, {}),
                  blok_tabel("Geometry", {"A"}, {}), blok_p("para"), blok_tabel("", {"A"}, {}), Blok{"h", "", {}, {}, {}},
                  blok_tabel("Ground surface", {"No", "x [m]", "y [m]"}, {baris({std::int64_t(1), "0.000", "1.000"})})}});
    return L;
}

// Whether every XML part of a package parses, and the parts by name.
std::map<std::string, std::string> bagian_paket(const std::string& zip) {
    std::map<std::string, std::string> m;
    for (auto& [n, isi] : zip_baca(zip)) {
        if (n.ends_with(".xml") || n.ends_with(".rels")) {
            QXmlStreamReader r(QByteArray::fromStdString(isi));
            while (!r.atEnd()) r.readNext();
            EXPECT_FALSE(r.hasError()) << n << ": " << r.errorString().toStdString();
        }
        m[n] = isi;
    }
    return m;
}

std::size_t hitung(const std::string& s, const std::string& t) {
    std::size_t n = 0;
    for (auto p = s.find(t); p != std::string::npos; p = s.find(t, p + 1)) ++n;
    return n;
}

// The number format code of a cell style of styles.xml ("" for General).
std::string format_angka(const std::string& styles, int s) {
    const auto xfs = styles.substr(styles.find("<cellXfs"));
    std::size_t p = 0;
    for (int i = 0; i <= s; ++i) p = xfs.find("<xf ", p + 1);
    const std::string xf = xfs.substr(p, xfs.find('>', p) - p);
    std::smatch m;
    if (!std::regex_search(xf, m, std::regex("numFmtId=\"(\\d+)\""))) return "?";
    const std::string id = m[1];
    if (id == "0") return "";
    std::smatch f;
    if (!std::regex_search(styles, f, std::regex("<numFmt numFmtId=\"" + id + "\" formatCode=\"([^\"]*)\""))) return "?" + id;
    return f[1];
}

struct Folder {
    std::filesystem::path p = std::filesystem::temp_directory_path() / ("kavreno-laporan-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(p); }
    ~Folder() { std::filesystem::remove_all(p); }
    std::vector<std::string> isi() const {
        std::vector<std::string> v;
        for (auto& e : std::filesystem::directory_iterator(p)) v.push_back(e.path().filename().string());
        return v;
    }
};

}  // namespace

TEST(ReportPlan, CoverNotesAndSubNumbers) {
    const Laporan L = laporan_contoh();
    const Rencana r = _plan(L);
    EXPECT_EQ(r.cover_rows, (std::vector<std::pair<std::string, std::string>>{{"Project Title", "Dam A"}}));
    EXPECT_EQ(r.notes, "Checked <ok>");
    ASSERT_EQ(r.plan.size(), 1u);
    EXPECT_EQ(r.plan[0].number, "1");
    using S = std::pair<std::string, std::string>;
    const std::map<std::size_t, S> want{{1, S{"1.1", "Model extent"}}, {5, S{"1.2", ""}}, {6, S{"1.3", "Ground surface"}}};
    EXPECT_EQ(r.plan[0].subs, want);
    EXPECT_TRUE(_cover_meta(r.cover_rows, "Dam A").empty());
    EXPECT_EQ(_toc_entries(r.plan).size(), 4u);
}

TEST(ReportPlan, ContentsLimitAlignmentAndFit) {
    for (std::size_t n : {14u, 15u}) {
        Laporan L{{"a", "A", {}}};
        for (std::size_t i = 0; i < n; ++i) L[0].blocks.push_back(blok_tabel("T" + std::to_string(i), {"x"}, {}));
        EXPECT_EQ(_toc_entries(_plan(L).plan).size(), n == 14 ? 15u : 1u);
    }
    std::vector<std::string> h8(8, "h"), h7(7, "h");
    const std::vector<std::vector<Sel>> rows{{std::int64_t(1), "a", std::monostate{}, true, "\u2014"}, {std::int64_t(2), "b", 1.5, true, "\u2014"}};
    EXPECT_EQ(_alignment(h8, rows), (std::vector<std::string>{"right", "left", "right", "left", "left", "left", "left", "left"}));
    EXPECT_EQ(_alignment(h7, rows)[0], "center");
    EXPECT_EQ(_alignment(h7, {})[0], "left");
    // The composition's measured values (Num) stand in their columns as their text did,
    // so that the documents look as they always have; a Num showing the dash is empty.
    const std::vector<std::vector<Sel>> nums{{std::int64_t(1), Num{-10.0, "-10.000"}, Num{0.0, "\u2014"}, std::int64_t(4)},
                                             {std::int64_t(2), Num{10.0, "10.000"}, std::int64_t(3), Num{1.0, ""}}};
    EXPECT_EQ(_alignment({"No", "x", "y", "z"}, nums), (std::vector<std::string>{"center", "left", "center", "center"}));
    using P = std::pair<long, long>;
    EXPECT_EQ(_fit(png_palsu(1600, 1200), 760, 517), P(689, 517));
    EXPECT_EQ(_fit(png_palsu(100, 50), 760, 517), P(100, 50));
    EXPECT_EQ(_fit(png_palsu(10000, 1), 760, 517), P(760, 1));
    EXPECT_EQ(_fit(png_palsu(10, 5), 5, 100), P(5, 2));
    EXPECT_EQ(_fit("not a png", 1710.0, 100), P(1710, 0));
    EXPECT_EQ(_img_tag("s", "x", 1710.0, 1), "<img width='1710' src='s'/>");
}

TEST(ReportHtml, StructureSizesAndBreaks) {
    Laporan L = laporan_contoh();
    std::vector<std::vector<Sel>> r31(31, baris({"a"})), r30(30, baris({"a"}));
    L.push_back({"results", "Results",
                 {blok_tabel("A", std::vector<std::string>(8, "h"), {baris({std::int64_t(1)}), baris({std::int64_t(2)})}),
                  blok_tabel("B", std::vector<std::string>(7, "h"), r31), blok_tabel("C", std::vector<std::string>(7, "h"), r30),
                  blok_gambar("empty", ""), blok_gambar("second", png_palsu(20, 10)), blok_tabel("D", {}, {baris({"x"})})}});
    OpsiHtml o;
    o.break_before = {"2", "2.3", "fig:2"};
    o.page_numbers = std::vector<std::string>{"3", "0", ""};
    const std::string h = _report_html(L, "Dam <A>", o);
    EXPECT_EQ(h.rfind("<html><head><meta charset='utf-8'/><style>", 0), 0u);
    EXPECT_NE(h.find("<div class='cover-title'>Dam &lt;A&gt;</div>"), std::string::npos);
    EXPECT_NE(h.find("<b>Notes.</b> Checked &lt;ok&gt;"), std::string::npos);
    EXPECT_NE(h.find("<td class='toc-1'>1. Geometry</td><td class='toc-p'>3</td>"), std::string::npos);
    EXPECT_NE(h.find("<td class='toc-2'>1.1 Model extent</td><td class='toc-p'></td>"), std::string::npos);
    EXPECT_EQ(hitung(h, "font-size:6.8pt"), 1u);
    EXPECT_EQ(hitung(h, "font-size:7.6pt"), 1u);
    EXPECT_NE(h.find(std::string(BREAK) + "<h2>2. Results</h2>"), std::string::npos);
    EXPECT_NE(h.find(std::string(BREAK) + "<h3>2.3 C</h3>"), std::string::npos);
    EXPECT_NE(h.find("<img width='689' height='517' src='data:image/png;base64,"), std::string::npos);
    EXPECT_NE(h.find(std::string(BREAK) + "<table class='figure'"), std::string::npos);
    EXPECT_NE(h.find("Figure 2. second"), std::string::npos);
    EXPECT_EQ(h.find("empty</div>"), std::string::npos);
    // Printed from a browser, pictures shrink to the page width.
    EXPECT_NE(h.find("</style>"), std::string::npos);
    EXPECT_LT(h.find("@media print{img{max-width:100%;height:auto;}"), h.find("</style>"));
    // A cell with a number keeps it on one line.
    EXPECT_NE(h.find("<tr style='background:#FFFFFF'><td align='right' class='num'>1</td></tr><tr style='background:#F4F7F9'>"),
              std::string::npos);
    // A table without headers: an empty header row and rows without cells.
    EXPECT_NE(h.find("<thead><tr></tr></thead><tbody><tr style='background:#FFFFFF'></tr></tbody>"), std::string::npos);
    OpsiHtml tanpa;
    tanpa.cover = false;
    EXPECT_EQ(_report_html(L, "x", tanpa).find("<body><h2>1. Geometry</h2>") != std::string::npos, true);
}

TEST(ReportHtml, APreviewShowsTheFirstRowsOfALongTableAndSaysHowManyThereAre) {
    // {rows in the table, most rows shown (0: all), rows written, whether the count is told}
    const std::vector<std::tuple<std::size_t, std::size_t, std::size_t, bool>> kasus{
        {5, 0, 5, false}, {5, 5, 5, false}, {6, 5, 5, true}, {1000, 200, 200, true}, {0, 3, 0, false}};
    for (const auto& [n, paling, tampil, disebut] : kasus) {
        std::vector<std::vector<Sel>> rows;
        for (std::size_t i = 0; i < n; ++i) rows.push_back(baris({"r" + std::to_string(i + 1) + "x"}));
        Laporan L{{"g", "Geometry", {blok_tabel("Ground", {"Point"}, rows)}}};
        OpsiHtml o;
        o.baris_terbanyak = paling;
        const std::string h = _report_html(L, "x", o);
        EXPECT_EQ(hitung(h, "<tr style="), tampil) << n << " " << paling;
        // The rows shown are the first ones, in order.
        if (tampil > 0) {
            EXPECT_NE(h.find(">r1x<"), std::string::npos);
            EXPECT_NE(h.find(">r" + std::to_string(tampil) + "x<"), std::string::npos);
            EXPECT_EQ(h.find(">r" + std::to_string(tampil + 1) + "x<"), std::string::npos);
        }
        const std::string kata = "The first " + std::to_string(paling) + " of " + std::to_string(n) +
                                 " rows are shown here; the exported report holds every row.";
        EXPECT_EQ(h.find(kata) != std::string::npos, disebut) << n << " " << paling;
    }
}

TEST(ReportHtml, UnitsInBracketsNeverBreak) {
    const std::string wj = "\u2060";
    const std::vector<std::pair<std::string, std::string>> kasus{
        {"U [kN/m]", "U [kN/" + wj + "m]"},
        {"x [m]", "x [m]"},
        {"Ma [kip\u00b7ft/ft]", "Ma [kip\u00b7ft/" + wj + "ft]"},
        {"q start / f / F", "q start / f / F"},
        {"a/b [kN/m/s]", "a/b [kN/" + wj + "m/" + wj + "s]"},
        {"]/[/", "]/[/" + wj},
    };
    for (const auto& [in, want] : kasus) EXPECT_EQ(satuan_utuh(in), want) << in;
    Laporan L{{"r", "R", {blok_tabel("T", {"U [kN/m]"}, {})}}};
    EXPECT_NE(_report_html(L, "x").find("<th>U [kN/" + wj + "m]</th>"), std::string::npos);
}

TEST(ReportCells, NumberCells) {
    const std::vector<std::pair<Sel, bool>> kasus{
        {Sel(std::string("-16.075")), true}, {Sel(std::string("107.497")), true}, {Sel(std::string("1e-05")), true},
        {Sel(std::string("+2.5E+16")), true}, {Sel(std::string("12.5%")), true}, {Sel(std::string("\u22123.2")), true},
        {Sel(std::string("7.")), true},       {Sel(std::int64_t(3)), true},       {Sel(0.25), true},
        {Sel(Num{1.0, "1.00"}), true},        {Sel(std::string("\u2014")), false}, {Sel(std::string("12.5 m")), false},
        {Sel(std::string("L1")), false},      {Sel(std::string("")), false},      {Sel(std::string(".")), false},
        {Sel(std::string("1e")), false},      {Sel(std::string("-")), false},     {Sel(true), false},
        {Sel(std::monostate{}), false}};
    for (const auto& [v, want] : kasus) EXPECT_EQ(sel_angka(v), want) << teks_sel(v);
}

// A wide table of numbers in the Word file: the columns share the text width, every column
// holds its widest number on one line in DejaVu Sans (digits 0.636 em, the widest of the
// faces a word processor may take for FONT), and number cells are marked not to wrap.
TEST(ReportDocx, WideTableColumnsHoldTheirNumbers) {
    std::vector<std::string> head{"Slice", "x [m]", "b [m]", "h [m]", "W [kN/m]", "\u03b1 [\u00b0]", "c [kPa]",
                                  "\u03c6 [\u00b0]", "u [kPa]", "N [kN/m]", "S [kN/m]", "E [kN/m]", "X [kN/m]"};
    std::vector<std::vector<Sel>> rows;
    for (int i = 0; i < 30; ++i) {
        std::vector<Sel> r{std::int64_t(i + 1)};
        for (int c = 1; c < 13; ++c) r.push_back(std::string(c % 2 ? "-16.075" : "107.497"));
        rows.push_back(r);
    }
    const Blok b = blok_tabel("Slices", head, rows);
    const double pt = double(setengah_poin(6.8)) / 2.0;
    const std::vector<long> w = lebar_kolom_docx(b, 7.5, pt, 57, LEBAR_TEKS);
    ASSERT_EQ(w.size(), 13u);
    long sum = 0;
    for (long x : w) sum += x;
    EXPECT_LE(sum, LEBAR_TEKS);
    EXPECT_GE(sum, LEBAR_TEKS - 13);
    // In DejaVu Sans a digit is 0.636 em, the point 0.318 and the hyphen-minus 0.361:
    // "107.497" and "-16.075", plus the cell margins.
    for (std::size_t c = 1; c < 13; ++c) {
        const double em = c % 2 ? 5 * 0.636 + 0.318 + 0.361 : 6 * 0.636 + 0.318;
        EXPECT_GE(double(w[c]), em * pt * 20.0 + 2 * 57) << c;
    }
    Laporan L{{"results", "Results", {b, blok_tabel("Notes", {"Item", "Value"}, {baris({"Method", "Spencer"})})}}};
    const std::string d = bagian_paket(docx_bytes(L))["word/document.xml"];
    EXPECT_EQ(hitung(d, "<w:noWrap/>"), 30u * 13u);
    EXPECT_NE(d.find("<w:tblCellMar><w:left w:w=\"57\" w:type=\"dxa\"/>"), std::string::npos);
}

// The data tables of the Word file as a plain writer lays them out: the style's cell
// margins, automatic layout with an automatic table width and the grid the text width in
// equal shares, wherever every number fits its share on one line; every number cell is
// marked not to wrap. Only a table whose numbers would not fit gets columns as wide as
// its numbers (and, with eight columns or more, narrower cell margins).
TEST(ReportDocx, TablesAreLaidOutByTheWordProcessor) {
    struct Kasus {
        std::size_t kolom, baris;
        const char* isi;  // the text of every cell but the first of a row
        bool angka;       // it is a number
        bool sama;        // the grid is the text width in equal shares
    };
    const Kasus kasus[] = {{1, 3, "1.5", true, true},          {2, 1, "Spencer", false, true},
                           {7, 31, "107.497", true, true},     {8, 2, "-16.075", true, true},
                           {13, 30, "12.5 m", false, true},    {13, 5, "1.5", true, true},
                           {13, 30, "-16.075", true, false},   {4, 2, "-1234567890123456789012345.5", true, false}};
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(std::to_string(k.kolom) + " columns of " + k.isi);
        std::vector<std::vector<Sel>> rows;
        for (std::size_t i = 0; i < k.baris; ++i) {
            std::vector<Sel> r{std::int64_t(i + 1)};
            for (std::size_t c = 1; c < k.kolom; ++c) r.push_back(std::string(k.isi));
            rows.push_back(r);
        }
        rows.push_back({});  // a row without cells: every cell empty
        Laporan L{{"results", "Results", {blok_tabel("Slices", std::vector<std::string>(k.kolom, "W [kN/m]"), rows)}}};
        const std::string d = bagian_paket(docx_bytes(L))["word/document.xml"];
        const std::size_t a = d.find("<w:tblStyle w:val=\"TableGrid\"/>"), b = d.find("</w:tbl>", a);
        ASSERT_NE(a, std::string::npos);
        const std::string t = d.substr(a, b - a);
        EXPECT_EQ(hitung(t, "<w:tblW w:w=\"0\" w:type=\"auto\"/>"), 1u);
        EXPECT_EQ(hitung(t, "<w:tblLayout w:type=\"autofit\"/>"), 1u);
        EXPECT_EQ(hitung(t, "<w:tcW"), 0u);
        EXPECT_EQ(hitung(t, "<w:gridCol "), k.kolom);
        const std::string sama = "<w:gridCol w:w=\"" + std::to_string(LEBAR_TEKS / long(k.kolom)) + "\"/>";
        if (k.sama) {
            EXPECT_EQ(hitung(t, sama), k.kolom);
            EXPECT_EQ(hitung(d, "<w:tblCellMar>"), 0u);
        } else {
            EXPECT_LT(hitung(t, sama), k.kolom);
            EXPECT_EQ(hitung(d, "<w:tblCellMar>"), k.kolom >= 8 ? 1u : 0u);
        }
        EXPECT_EQ(hitung(t, "<w:noWrap/>"), k.baris * (k.angka ? k.kolom : 1));
        EXPECT_EQ(hitung(t, "<w:keepNext/>"), 0u);
    }
}

// Of the paragraphs of the body only the picture keeps with the next one (its caption):
// a table's rows, the spacer after it and the notes that follow keep with nothing, and
// the headings keep with what follows through their styles.
TEST(ReportDocx, OnlyPicturesKeepWithTheNextParagraph) {
    std::vector<std::vector<Sel>> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(baris({std::int64_t(i + 1), "r" + std::to_string(i + 1)}));
    Laporan L{{"results", "Results",
               {blok_p("lead"), blok_tabel("Slices", {"No", "x"}, rows), blok_p("Note: one"), blok_p("Verification: ok"),
                blok_tabel("Other", {"No", "x"}, rows), blok_tabel("Last", {"No", "x"}, rows), blok_gambar("pic", png_palsu(50, 40)),
                blok_p("after")}}};
    const std::string d = bagian_paket(docx_bytes(L, "T"))["word/document.xml"];
    const std::regex para("<w:p>(<w:pPr>.*?</w:pPr>)?(.*?)</w:p>");
    std::vector<std::string> tetap;  // the paragraphs that keep with the next one
    std::size_t spacer = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), para); it != std::sregex_iterator(); ++it) {
        const std::string ppr = (*it)[1], isi = (*it)[2];
        if (ppr.find("<w:keepNext/>") != std::string::npos) tetap.push_back(isi.find("<w:drawing>") != std::string::npos ? "picture" : isi);
        if (ppr == "<w:pPr><w:spacing w:after=\"20\"/></w:pPr>" && isi.empty()) ++spacer;
    }
    EXPECT_EQ(tetap, std::vector<std::string>{"picture"});
    EXPECT_EQ(spacer, 3u);
    EXPECT_NE(d.find("<w:pPr><w:keepNext/><w:spacing w:after=\"0\"/><w:jc w:val=\"center\"/></w:pPr><w:r><w:drawing>"), std::string::npos);
}

TEST(ReportXml, CleaningKeepsWhatXmlAllows) {
    EXPECT_EQ(_xml_safe(std::string("a\x0b" "b\x0c" "c\t\n\r")), "a\nb\nc\t\n\r");
    EXPECT_EQ(_xml_safe(std::string("\x00\x08\x0e\x1f" "ok", 6)), "ok");
    EXPECT_EQ(_xml_safe("\x7f\u0085\uFFFD\U0001F600"), "\x7f\u0085\uFFFD\U0001F600");
    EXPECT_EQ(_xml_safe("\xef\xbf\xbe\xef\xbf\xbf" "x"), "x");
    EXPECT_EQ(_xml_safe("\xed\xa0\x80y"), "y");  // a lone surrogate
    // The HTML report does not clean: it escapes markup and keeps every other character.
    EXPECT_EQ(html_escape("a\x01<b>\x1b[2J\x0b\t\n\x7f'"), "a\x01&lt;b&gt;\x1b[2J\x0b\t\n\x7f&#x27;");
    Laporan L{{"a", "Soil\x1b]0;x\x07", {blok_tabel("T\x02", {"h\x03", "n"}, {baris({std::string("c\x04\x1f"), Num{1.0, "1\x05"}})}),
                                           blok_p("p\x06"), blok_gambar("g\x08", png_palsu(20, 10))}}};
    L[0].blocks.push_back(Blok{"pre", "q\x0e\x10", {}, {}, {}});
    const std::string h = _report_html(L, "Title\x11", OpsiHtml{});
    for (const char* t : {"Soil\x1b]0;x\x07", "c\x04\x1f", "1\x05", "p\x06", "g\x08", "q\x0e\x10", "Title\x11</div>", "<th>h\x03</th>"})
        EXPECT_NE(h.find(t), std::string::npos) << t;
}

TEST(ReportZip, RoundTripAndDamage) {
    const std::vector<ZipEntri> e{{"a.xml", "<a/>"}, {"dir/b.bin", std::string(10000, 'x') + std::string("\0\1", 2)}, {"kosong", ""}};
    const std::string z = zip_tulis(e);
    EXPECT_EQ(zip_baca(z), e);
    std::string rusak = z;
    rusak[40] ^= 0x55;  // inside the first entry's compressed data
    EXPECT_THROW(zip_baca(rusak), kavreno::UserError);
    EXPECT_THROW(zip_baca("PK"), kavreno::UserError);
}

TEST(ReportDocx, PackageStructure) {
    Laporan L = laporan_contoh();
    L[1].blocks.push_back(blok_gambar("wide", png_palsu(3000, 1000)));
    L[1].blocks.push_back(blok_gambar("small", png_palsu(500, 300)));
    L[1].blocks.push_back(blok_tabel("cells", {"a", "b"}, {baris({std::string("bad\x01text"), std::monostate{}}), baris({1.5, Num{2.0, "2.00"}})}));
    L[1].blocks.push_back(blok_tabel("nohead", {}, {baris({"x"})}));
    auto parts = bagian_paket(docx_bytes(L, std::string("Dam\x02 A")));
    for (const char* n : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml", "word/settings.xml",
                          "word/header1.xml", "word/footer1.xml", "word/_rels/document.xml.rels", "docProps/core.xml"})
        EXPECT_TRUE(parts.count(n)) << n;
    const std::string& d = parts["word/document.xml"];
    EXPECT_NE(d.find(" TOC \\o \"1-2\" \\h \\z \\u "), std::string::npos);
    EXPECT_NE(d.find("<w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t xml:space=\"preserve\">1. Geometry</w:t>"), std::string::npos);
    EXPECT_NE(d.find(">1.3 Ground surface<"), std::string::npos);
    // Tables: the ones with headers, each with a repeating header row; the table
    // without headers is left out.
    EXPECT_EQ(hitung(d, "<w:tbl>"), 5u);
    EXPECT_EQ(hitung(d, "<w:tblHeader w:val=\"true\"/>"), 5u);
    EXPECT_NE(d.find(">1.5 nohead<"), std::string::npos);
    EXPECT_NE(d.find("cx=\"6156000\" cy=\"2052000\""), std::string::npos);  // 17.1 cm x 5.7 cm
    EXPECT_NE(d.find("cx=\"1800000\" cy=\"1080000\""), std::string::npos);  // 5 cm x 3 cm
    EXPECT_NE(d.find(">Figure 3. small<"), std::string::npos);
    EXPECT_NE(d.find(">badtext<"), std::string::npos);
    EXPECT_NE(d.find(">2.00<"), std::string::npos);
    EXPECT_NE(parts["word/footer1.xml"].find("<w:fldSimple w:instr=\"PAGE\"/>"), std::string::npos);
    EXPECT_NE(parts["word/settings.xml"].find("<w:updateFields w:val=\"true\"/>"), std::string::npos);
    EXPECT_NE(parts["docProps/core.xml"].find("<dc:title>Dam A</dc:title>"), std::string::npos);
    EXPECT_EQ(hitung(parts["word/_rels/document.xml.rels"], "media/image"), 3u);
    EXPECT_EQ(setengah_poin(6.8), 14);
    EXPECT_EQ(setengah_poin(7.6), 15);
    EXPECT_EQ(setengah_poin(8.2), 16);
}

// Without numbered sections the Word file still has its contents page with the field and
// the page break after it, so that it ends on an empty page.
TEST(ReportDocx, AReportWithoutSectionsKeepsItsContentsPage) {
    const std::string pecah = "<w:br w:type=\"page\"/>";
    for (const Laporan& L : {Laporan{}, Laporan{laporan_contoh()[0]}, laporan_contoh()}) {
        const std::string d = bagian_paket(docx_bytes(L, "Dam"))["word/document.xml"];
        EXPECT_NE(d.find(">Dam<"), std::string::npos);
        EXPECT_EQ(hitung(d, pecah), 2u);
        EXPECT_EQ(hitung(d, ">Table of Contents<"), 1u);
        EXPECT_EQ(hitung(d, " TOC \\o \"1-2\" \\h \\z \\u "), 1u);
        EXPECT_LT(d.find(">Table of Contents<"), d.rfind(pecah));
    }
    // The HTML page breaks after its cover, also where nothing follows the cover; with
    // sections the contents page is followed by a second break.
    for (const Laporan& L : {Laporan{}, Laporan{laporan_contoh()[0]}}) {
        const std::string h = _report_html(L, "Dam");
        EXPECT_EQ(hitung(h, std::string(BREAK)), 1u);
        EXPECT_LT(h.find("cover-title"), h.find(std::string(BREAK)));
    }
    EXPECT_EQ(hitung(_report_html(laporan_contoh(), "Dam"), std::string(BREAK)), 2u);
}

// The cover logo: by default the file in the program's resource folder. A file at the logo
// path is the HTML page's and the Word file's first picture; without one (or with a folder
// there) the cover has none; a file that is no picture is refused by the Word writer, while
// the HTML page, which only carries the bytes, keeps them.
TEST(ReportLogo, CoverOfEachFormat) {
    const std::filesystem::path res = std::filesystem::weakly_canonical(
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kavreno" / "resources");
    EXPECT_EQ(kavreno::dasar::folder_sumber_daya(), res.string());
    EXPECT_EQ(LOGO_PATH(), (res / "brand" / "logo.png").string());
    const std::string asal = LOGO_PATH();
    Folder f;
    std::filesystem::create_directory(f.p / "folder.png");
    struct Kasus {
        const char* nama;
        std::string isi;   // written to the file unless empty
        bool ada;          // the cover shows it
        bool docx_gagal;
    };
    const Kasus kasus[] = {
        {"logo.png", png_palsu(400, 200), true, false},
        {"missing.png", "", false, false},
        {"folder.png", "", false, false},
        {"text.png", "not a picture", true, true},
    };
    const Laporan L{laporan_contoh()[0]};  // the cover alone: no other picture
    for (const Kasus& k : kasus) {
        const std::string path = (f.p / k.nama).string();
        if (!k.isi.empty()) std::ofstream(path, std::ios::binary) << k.isi;
        LOGO_PATH() = path;
        const std::string html = _report_html(L, "Dam");
        EXPECT_EQ(hitung(html, "<img "), k.ada ? 1u : 0u) << k.nama;
        if (k.ada) {
            EXPECT_NE(html.find("src='data:image/png;base64," + base64_encode(k.isi) + "'"), std::string::npos);
        }
        if (k.docx_gagal) {
            try {
                docx_bytes(L, "Dam");
                ADD_FAILURE() << k.nama << ": the Word report was written";
            } catch (const kavreno::UserError& e) {
                EXPECT_EQ(std::string(e.what()), "The cover logo " + path + " is not a PNG picture; the Word report was not written.");
            }
            continue;
        }
        auto parts = bagian_paket(docx_bytes(L, "Dam"));
        EXPECT_EQ(parts.count("word/media/image1.png") ? parts["word/media/image1.png"] : "", k.ada ? k.isi : "") << k.nama;
    }
    LOGO_PATH() = asal;
}

TEST(ReportXlsx, SheetNamesAndWidths) {
    std::set<std::string> used;
    std::vector<std::string> got;
    for (const char* b : {"Results", "results", "Results", "HISTORY", "Q1/Q2: [final]?", "'''", "[]", "'quoted'"}) got.push_back(sheet_name(b, used));
    EXPECT_EQ(got, (std::vector<std::string>{"Results", "results_2", "Results_3", "HISTORY_2", "Q1Q2 final", "Sheet", "Sheet_2", "quoted"}));
    const std::string panjang(40, 'a');
    EXPECT_EQ(sheet_name(panjang, used), std::string(28, 'a'));
    EXPECT_EQ(sheet_name(panjang, used), std::string(28, 'a') + "_2");
    // Letter case is Unicode's, in every script: a name that differs from an earlier one
    // only in case gets the next suffix.
    for (auto [besar, kecil] : {std::pair{"Ő", "ő"}, {"Άλφα", "άλφα"}, {"Ա", "ա"}, {"Ა", "ა"}, {"ＡＢ", "ａｂ"},
                                {"\U00010400", "\U00010428"}, {"İ", "i\u0307"}, {"Ä", "ä"}, {"Ж", "ж"}}) {
        std::set<std::string> u;
        EXPECT_EQ(sheet_name(besar, u), besar);
        EXPECT_EQ(sheet_name(kecil, u), std::string(kecil) + "_2") << kecil;
    }
    // The capital sigma lowers to the final form at the end of a word (a cased letter before
    // it, past any case-ignorable characters, and none after it), to the medial form
    // elsewhere; two names are one when their lower cases are.
    struct Sigma {
        const char* a;
        const char* b;
        bool satu;  // one name: the second gets a suffix
    };
    for (const Sigma& k : {Sigma{"ΑΣ", "ας", true}, {"ΣΑ", "σα", true}, {"ΑΣ", "ασ", false}, {"ΟΔΟΣ ΟΔΟΣ", "οδος οδος", true},
                           {"ΟΔΟΣ ΟΔΟΣ", "οδοσ οδος", false}, {"Α\u0301Σ", "α\u0301ς", true}, {"ΑΣ\u0301", "ας\u0301", true},
                           {"Σ", "σ", true}, {"Σ", "ς", false}, {"1Σ", "1σ", true}, {"ΑΣ.Β", "ασ.β", true},
                           {"Α.Σ", "α.ς", true}, {"ΑΣ'Β", "ασ'β", true}, {"ΑΣΑ", "ασα", true}, {"AΣ", "aς", true}}) {
        std::set<std::string> u;
        EXPECT_EQ(sheet_name(k.a, u), k.a);
        EXPECT_EQ(sheet_name(k.b, u), std::string(k.b) + (k.satu ? "_2" : "")) << k.a << " and " << k.b;
    }
    EXPECT_EQ(huruf_kecil("ΟΔΟΣ ΟΔΟΣ"), "οδος οδος");
    EXPECT_EQ(huruf_kecil("ΑΣ\xff"), "ας\xff");  // a byte that starts no character is no letter
    EXPECT_EQ(huruf_kolom(1), "A");
    EXPECT_EQ(huruf_kolom(26), "Z");
    EXPECT_EQ(huruf_kolom(27), "AA");
    for (auto [L, w] : {std::pair{3, 11}, {20, 22}, {34, 36}, {50, 36}}) EXPECT_EQ(lebar_kolom(std::size_t(L)), w);
}

TEST(ReportXlsx, WorkbookContent) {
    std::vector<std::vector<Sel>> rows;
    for (int i = 0; i < 12; ++i) rows.push_back(baris({std::int64_t(i), Num{1.23456, "1.23"}, std::numeric_limits<double>::quiet_NaN(), std::monostate{}}));
    Laporan L{{"results", "Slices", {blok_tabel("", {"a", "b", "c", "d"}, rows), blok_tabel("wide", std::vector<std::string>(27, "h"), {baris({true})}),
                                      blok_tabel("noheads", {}, {baris({"x"})}), blok_p("ignored")}}};
    auto [bytes, n] = xlsx_bytes(L, "T");
    EXPECT_EQ(n, 3);
    auto parts = bagian_paket(bytes);
    const std::string& s1 = parts["xl/worksheets/sheet1.xml"];
    EXPECT_NE(parts["xl/workbook.xml"].find("<sheet name=\"Slices\""), std::string::npos);
    EXPECT_NE(s1.find("<autoFilter ref=\"A2:D14\"/>"), std::string::npos);
    EXPECT_NE(s1.find("<mergeCell ref=\"A1:D1\"/>"), std::string::npos);
    EXPECT_NE(s1.find("<pane ySplit=\"2\" topLeftCell=\"A3\""), std::string::npos);
    // A Num keeps its raw value, with no number format: the body cells stay General.
    EXPECT_NE(s1.find("<c r=\"B3\" s=\"3\"><v>1.23456</v></c>"), std::string::npos);
    EXPECT_NE(s1.find("<c r=\"B4\" s=\"4\"><v>1.23456</v></c>"), std::string::npos);  // second body row striped
    for (int st : {3, 4}) EXPECT_EQ(format_angka(parts["xl/styles.xml"], st), "") << st;
    EXPECT_EQ(parts["xl/styles.xml"].find("<numFmt"), std::string::npos);
    EXPECT_NE(s1.find("<c r=\"C3\" s=\"3\"/>"), std::string::npos);  // NaN: an empty cell
    // A none value and a cell past the end of a short row: empty cells with the body format
    // of their row, no value and no text mark; an empty text is still text.
    const std::string pendek = bagian_paket(xlsx_bytes(Laporan{{"r", "Short", {blok_tabel("Short", {"a", "b", "c", "d"},
        {baris({std::int64_t(1), std::monostate{}}), baris({std::monostate{}, true, std::string(), std::monostate{}, "dropped"}),
         baris({})})}}}).first)["xl/worksheets/sheet1.xml"];
    const std::pair<const char*, const char*> kosong_sel[] = {
        {"B3", "<c r=\"B3\" s=\"3\"/>"}, {"C3", "<c r=\"C3\" s=\"3\"/>"}, {"D3", "<c r=\"D3\" s=\"3\"/>"},
        {"A4", "<c r=\"A4\" s=\"4\"/>"}, {"C4", "<c r=\"C4\" s=\"4\" t=\"inlineStr\"><is><t xml:space=\"preserve\"></t></is></c>"},
        {"D4", "<c r=\"D4\" s=\"4\"/>"}, {"A5", "<c r=\"A5\" s=\"3\"/>"}, {"D5", "<c r=\"D5\" s=\"3\"/>"},
    };
    for (const auto& [ref, xml] : kosong_sel) {
        const std::size_t at = pendek.find(std::string("<c r=\"") + ref + "\"");
        ASSERT_NE(at, std::string::npos) << ref;
        EXPECT_EQ(pendek.substr(at, std::string_view(xml).size()), xml) << ref;
    }
    EXPECT_EQ(pendek.find("dropped"), std::string::npos);
    EXPECT_EQ(pendek.find("<c r=\"E"), std::string::npos);  // nothing past the last header
    EXPECT_NE(s1.find("<c r=\"A4\" s=\"4\">"), std::string::npos);
    EXPECT_NE(s1.find("orientation=\"portrait\""), std::string::npos);
    EXPECT_NE(s1.find("<col min=\"2\" max=\"2\" width=\"11\""), std::string::npos);
    EXPECT_EQ(s1.find("NaN"), std::string::npos);
    EXPECT_EQ(s1.find("nan"), std::string::npos);
    EXPECT_NE(parts["xl/worksheets/sheet2.xml"].find("<autoFilter ref=\"A2:AA3\"/>"), std::string::npos);
    EXPECT_NE(parts["xl/worksheets/sheet2.xml"].find("t=\"b\"><v>1</v>"), std::string::npos);
    EXPECT_EQ(parts["xl/worksheets/sheet3.xml"].find("autoFilter"), std::string::npos);
    EXPECT_NE(parts["xl/workbook.xml"].find("'Slices'!$1:$2"), std::string::npos);
    auto [kosong, n0] = xlsx_bytes(Laporan{{"a", "A", {blok_p("x")}}});
    EXPECT_EQ(n0, 0);
    auto p0 = bagian_paket(kosong);
    EXPECT_NE(p0["xl/workbook.xml"].find("<sheet name=\"Empty\""), std::string::npos);
    EXPECT_NE(p0["xl/worksheets/sheet1.xml"].find("(no tables in the selected sections)"), std::string::npos);
}

// The sheets of a report with anchors (input and results) and a random search: each is
// named by its table's title (or its section's, for an untitled table), cut to 28
// characters, with a suffix where an earlier sheet has the name; A1 keeps the whole title.
TEST(ReportXlsx, SheetsAreNamedByTheirTitles) {
    Json p = kavreno::project::load_project(KAVRENO_DATA_UJI "/anchor-infinite.kvrno");
    p["analysis"]["mode"] = "random";
    p["analysis"]["random"]["n_init"] = 3;
    p["analysis"]["random"]["n_per"] = 3;
    const Laporan L = susun(p, kavreno::project::run(p));
    const auto parts = bagian_paket(xlsx_bytes(L, "T").first);
    const std::string& wb = parts.at("xl/workbook.xml");
    const std::regex nama("<sheet name=\"([^\"]*)\"");
    std::vector<std::string> semua;
    for (auto it = std::sregex_iterator(wb.begin(), wb.end(), nama); it != std::sregex_iterator(); ++it) semua.push_back((*it)[1]);
    std::vector<std::string> judul;  // the base text of each table, in order
    for (const Bagian& b : L)
        for (const Blok& t : b.blocks)
            if (t.jenis == "table") judul.push_back(t.judul.empty() ? b.title : t.judul);
    ASSERT_EQ(semua.size(), judul.size());
    ASSERT_GE(semua.size(), 5u);
    for (std::size_t i = 0; i < semua.size(); ++i) {
        const std::string stem = std::regex_replace(semua[i], std::regex("_[0-9]+$"), "");
        EXPECT_EQ(judul[i].rfind(stem, 0), 0u) << semua[i] << " for " << judul[i];
        EXPECT_NE(parts.at("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml").find(">" + judul[i] + "</t>"), std::string::npos)
            << judul[i];
    }
    for (const char* n : {"Anchors", "Anchors_2", "Random search \u2014 10 most crit", "Results"})
        EXPECT_NE(std::find(semua.begin(), semua.end(), n), semua.end()) << n;
}

// The workbooks of both examples: every measured value is a number cell holding the
// value itself in the General format; no body cell holds a number as text.
TEST(ReportXlsx, NumbersOfBothExamplesStayNumbers) {
    const std::regex sel("<c r=\"([A-Z]+)(\\d+)\" s=\"(\\d+)\"( t=\"(\\w+)\")?(/>|>(.*?)</c>)");
    for (const char* nama : {"slope.kvrno", "water.kvrno"}) {
        SCOPED_TRACE(nama);
        const Json p = kavreno::project::load_project(std::string(KAVRENO_CONTOH "/") + nama);
        const Laporan L = susun(p, kavreno::project::run(p));
        auto parts = bagian_paket(xlsx_bytes(L, "T").first);
        const std::string& styles = parts["xl/styles.xml"];
        int sheet = 0;
        std::size_t angka = 0;
        for (const Bagian& b : L)
            for (const Blok& t : b.blocks) {
                if (t.jenis != "table") continue;
                const std::string xml = parts["xl/worksheets/sheet" + std::to_string(++sheet) + ".xml"];
                for (auto it = std::sregex_iterator(xml.begin(), xml.end(), sel); it != std::sregex_iterator(); ++it) {
                    const std::smatch& m = *it;
                    const std::size_t r = std::stoul(m[2]);
                    const std::size_t c = std::size_t(m[1].str()[0] - 'A');
                    if (r < 3 || m[1].length() != 1 || r - 3 >= t.rows.size() || c >= t.rows[r - 3].size()) continue;
                    const Sel& v = t.rows[r - 3][c];
                    const std::string where = t.judul + " " + m[1].str() + m[2].str() + " \"" + teks_sel(v) + "\"";
                    if (m[5] == "inlineStr") {
                        EXPECT_FALSE(sel_angka(v)) << where << " is stored as text";
                        continue;
                    }
                    if (const Num* n = std::get_if<Num>(&v)) {
                        ++angka;
                        const std::string isi = std::regex_replace(m[7].str(), std::regex("</?v>"), "");
                        double d = 0;
                        std::from_chars(isi.data(), isi.data() + isi.size(), d);
                        EXPECT_EQ(d, n->raw) << where;
                        EXPECT_EQ(format_angka(styles, std::stoi(m[3])), "") << where;
                    }
                }
            }
        EXPECT_GE(angka, 100u);
    }
}

TEST(ReportFiles, AtomicOutputAndMode) {
    Folder f;
    const std::string target = (f.p / "r.docx").string();
    const Laporan L = kavreno::app::susun(kavreno::project::new_project(), Json());
    ::umask(022);
    export_docx(L, target, "T");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // not the 0600 of a private temporary file
    EXPECT_EQ(f.isi(), (std::vector<std::string>{"r.docx"}));
    bagian_paket(std::string((std::istreambuf_iterator<char>(std::ifstream(target, std::ios::binary).rdbuf())), {}));
    // A failing writer and an empty file leave the old target and no temporary file.
    std::ofstream(f.p / "old.xlsx") << "old";
    const std::string old = (f.p / "old.xlsx").string();
    EXPECT_THROW(atomic_output(old, [](const std::string&) { throw kavreno::UserError("boom"); }), kavreno::UserError);
    try {
        atomic_output(old, [](const std::string&) {});
        ADD_FAILURE();
    } catch (const kavreno::OsError& e) {
        EXPECT_STREQ(e.what(), "The report was not written.");
    }
    EXPECT_EQ(std::filesystem::file_size(old), 3u);
    EXPECT_EQ(f.isi().size(), 2u);
    try {
        export_xlsx(L, (f.p / "missing" / "x.xlsx").string());
        ADD_FAILURE();
    } catch (const kavreno::OsError& e) {
        EXPECT_EQ(std::string(e.what()), "The folder " + (f.p / "missing").string() + " does not exist.");
    }
    export_html(L, (f.p / "r.html").string(), "T");
    EXPECT_TRUE(std::filesystem::exists(f.p / "r.html"));
}

// A report is written private and published with the mode of the file it replaces, so
// a report the user made private stays private; a new one gets the ordinary mode.
TEST(ReportFiles, TemporaryIsPrivateAndTheTargetKeepsItsMode) {
    Folder f;
    const mode_t lama = ::umask(0);
    const std::string target = (f.p / "r.html").string();
    unsigned mode_sementara = 0;
    std::string nama_sementara;
    atomic_output(target, [&](const std::string& tmp) {
        struct stat st {};
        ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
        mode_sementara = st.st_mode & 0777;
        nama_sementara = std::filesystem::path(tmp).filename().string();
        tulis_berkas_penuh(tmp, "<p>1</p>", target);
    });
    EXPECT_EQ(mode_sementara, 0600u);  // also with no umask at all
    EXPECT_TRUE(nama_sementara_laporan(nama_sementara)) << nama_sementara;
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    const Laporan L = kavreno::app::susun(kavreno::project::new_project(), Json());
    const auto tulis = [&](const std::string& t) {
        if (t.ends_with(".html")) export_html(L, t, "T");
        if (t.ends_with(".docx")) export_docx(L, t, "T");
        if (t.ends_with(".xlsx")) export_xlsx(L, t, "T");
    };
    for (const char* nama : {"a.html", "a.docx", "a.xlsx"}) {
        const std::string t = (f.p / nama).string();
        tulis(t);  // a new file: the ordinary mode
        ASSERT_EQ(::stat(t.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u) << nama;
        ::chmod(t.c_str(), 0600);
        tulis(t);  // over a private one: still private
        ASSERT_EQ(::stat(t.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << nama;
    }
    ::umask(lama);
}

// Exports killed before their rename leave hidden temporary files; a later export in the
// folder removes those that are old and no longer locked, and nothing else.
TEST(ReportFiles, KilledExportsLeaveNothingForLong) {
    Folder f;
    const auto buat = [&](const std::string& nama, bool tua) {
        const std::string p = (f.p / nama).string();
        std::ofstream(p) << "half a report";
        if (tua) {
            const timespec t[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
        }
        return p;
    };
    const std::string basi = buat(".kavreno-report-abcd_123.pdf", true);
    const std::string basi_tanpa = buat(".kavreno-report-qwertyui", true);
    const std::string baru = buat(".kavreno-report-asdfghjk.docx", false);
    const std::string terkunci = buat(".kavreno-report-zxcvbnm1.xlsx", true);
    const std::string lain = buat(".kavreno-report-abc.pdf", true);       // not a name of ours
    const std::string lain2 = buat(".kavreno-report-ABCDEFGH.pdf", true);  // nor this
    const std::string lain3 = buat("r.pdf", true);
    const int fd = ::open(terkunci.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // an export still at work
    tulis_laporan((f.p / "x.html").string(), "<p>x</p>");
    EXPECT_FALSE(std::filesystem::exists(basi));
    EXPECT_FALSE(std::filesystem::exists(basi_tanpa));
    for (const std::string& p : {baru, terkunci, lain, lain2, lain3}) EXPECT_TRUE(std::filesystem::exists(p)) << p;
    ::close(fd);
    tulis_laporan((f.p / "x.html").string(), "<p>y</p>");
    EXPECT_FALSE(std::filesystem::exists(terkunci));
    EXPECT_TRUE(std::filesystem::exists(baru));
}

// A folder in the report's place: a sentence, and nothing made beside it.
TEST(ReportFiles, AFolderInTheTargetsPlaceLeavesNothing) {
    Folder f;
    const std::string target = (f.p / "r.docx").string();
    std::filesystem::create_directory(target);
    const Laporan L = kavreno::app::susun(kavreno::project::new_project(), Json());
    try {
        export_docx(L, target, "T");
        ADD_FAILURE();
    } catch (const kavreno::OsError& e) {
        EXPECT_EQ(std::string(e.what()), target + " is a folder, not a regular file; give a file.");
    }
    EXPECT_EQ(f.isi(), std::vector<std::string>{"r.docx"});
}

namespace {

// Each report writer over the target, by its suffix.
void tulis_laporan_uji(const std::string& t) {
    const Laporan L = kavreno::app::susun(kavreno::project::new_project(), Json());
    if (t.ends_with(".html")) export_html(L, t, "T");
    if (t.ends_with(".docx")) export_docx(L, t, "T");
    if (t.ends_with(".xlsx")) export_xlsx(L, t, "T");
}

constexpr const char* LAPORAN_UJI[] = {"r.html", "r.docx", "r.xlsx"};

}  // namespace

// A report its owner made read-only is kept byte for byte, also by the superuser, and refused
// with the sentence of a refused save; so is one protected while the report is laid out.
TEST(ReportFiles, AReadOnlyReportIsKept) {
    Folder f;
    for (const char* nama : LAPORAN_UJI) {
        const std::string t = (f.p / nama).string();
        std::ofstream(t, std::ios::binary) << "old report";
        ::chmod(t.c_str(), 0444);
        try {
            tulis_laporan_uji(t);
            ADD_FAILURE() << nama;
        } catch (const kavreno::OsError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string(nama) + " is read-only; save it under another name or change its permissions.");
        }
        std::ifstream in(t, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old report") << nama;
        EXPECT_EQ(f.isi(), std::vector<std::string>{nama});
        std::filesystem::remove(t);
    }
    const std::string t = (f.p / "late.html").string();
    std::ofstream(t, std::ios::binary) << "old report";
    try {
        atomic_output(t, [&](const std::string& tmp) {
            tulis_berkas_penuh(tmp, "<p>new</p>", t);
            ::chmod(t.c_str(), 0444);
        });
        ADD_FAILURE();
    } catch (const kavreno::OsError& e) {
        EXPECT_STREQ(e.what(), "late.html is read-only; save it under another name or change its permissions.");
    }
    std::ifstream in(t, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old report");
    EXPECT_EQ(f.isi(), std::vector<std::string>{"late.html"});
}

// Another user in a folder open to all: the superuser's reports, which that user may not
// write, stay the superuser's, byte for byte; the user's own report is written.
using ReportFilesOrangLain = kavreno::test::FolderTerbuka;

TEST_F(ReportFilesOrangLain, AReportThisUserMayNotWriteIsKept) {
    for (const char* nama : LAPORAN_UJI) {
        tulis(jalur(nama), "root's report");
        ASSERT_EQ(::chmod(jalur(nama).c_str(), 0644), 0);
    }
    const kavreno::test::HasilAnak h = kavreno::test::sebagai_orang_lain([&](std::string& kata) {
        tulis_laporan_uji(jalur("own.html"));
        for (const char* nama : LAPORAN_UJI) {
            try {
                tulis_laporan_uji(jalur(nama));
                kata += std::string(nama) + " replaced\n";
            } catch (const kavreno::OsError& e) {
                kata += std::string(e.what()) + "\n";
            }
        }
        return 0;
    });
    EXPECT_EQ(h.kode, 0) << h.kata;
    EXPECT_EQ(h.kata,
              "r.html is read-only; save it under another name or change its permissions.\n"
              "r.docx is read-only; save it under another name or change its permissions.\n"
              "r.xlsx is read-only; save it under another name or change its permissions.\n");
    for (const char* nama : LAPORAN_UJI) {
        EXPECT_EQ(baca(jalur(nama)), "root's report") << nama;
        EXPECT_EQ(pemilik(jalur(nama)), 0) << nama;
    }
    EXPECT_EQ(pemilik(jalur("own.html")), static_cast<long>(kavreno::test::UID_LAIN));
    EXPECT_EQ(isi_folder(), (std::vector<std::string>{"own.html", "r.docx", "r.html", "r.xlsx"}));
}
