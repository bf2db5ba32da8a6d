// The PDF report: a real PDF whose contents numbers are the pages of their headings,
// whose headings never end a page and whose last page is not blank.
#include "laporan/laporan.hpp"
#include "laporan/laporan_html.hpp"
#include "laporan_pdf/laporan_pdf.hpp"
#include "laporan_pdf/tabel_pdf.hpp"

#include "project/hitung/hitung.hpp"
#include "project/core/proyek.hpp"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QTextCursor>
#include <QTextLayout>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>
#include <QPdfWriter>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QTextFrame>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <regex>
#include <cmath>
#include <iostream>

using namespace kavreno::app;
using kavreno::project::Json;

namespace {

std::string baca(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// A report long enough for several pages: the example with its result, and many
// titled tables so that headings fall at page ends.
Laporan laporan_panjang() {
    const Json p = kavreno::project::example_project();
    Laporan L = susun(p, kavreno::project::run(p));
    Bagian extra{"extra", "Extra", {}};
    for (int t = 0; t < 30; ++t) {
        std::vector<std::vector<Sel>> rows;
        for (int i = 0; i < 3 + (t * 7) % 11; ++i) rows.push_back({std::int64_t(i + 1), "value " + std::to_string(i)});
        extra.blocks.push_back(blok_tabel("Table " + std::to_string(t + 1), {"No", "Value"}, rows));
    }
    L.push_back(std::move(extra));
    return L;
}

// The page column of the laid-out contents table, in order.
std::vector<std::string> kolom_halaman(QTextDocument& doc) {
    std::vector<std::string> out;
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(f);
        if (!t || t->columns() != 2) continue;
        QTextTableCell c0 = t->cellAt(0, 0);
        const QString first = c0.firstCursorPosition().block().text();
        if (!first.startsWith("1. ")) continue;
        for (int r = 0; r < t->rows(); ++r) out.push_back(t->cellAt(r, 1).firstCursorPosition().block().text().toStdString());
        break;
    }
    return out;
}

// A grey picture of 1000 x 400 pixels as PNG bytes: a figure of a report.
std::string gambar_abu() {
    QImage img(1000, 400, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png.toStdString();
}

}  // namespace

TEST(ReportPdf, LayoutRepairsAndContentsPages) {
    const Laporan L = laporan_panjang();
    const auto tmp = std::filesystem::temp_directory_path() / ("kavreno-pdf-" + std::to_string(::getpid()) + ".pdf");
    QPdfWriter w(QString::fromStdString(tmp.string()));
    siapkan_writer(w, "Dam");
    auto doc = tata_pdf(L, "Dam", w);
    ASSERT_GE(doc->pageCount(), 4);
    const auto heads = _headings(*doc);
    const auto entries = _toc_entries(_plan(L).plan);
    const auto pages = _page_numbers(heads, entries);
    ASSERT_EQ(pages.size(), entries.size());
    std::vector<std::string> want;
    for (int p : pages) want.push_back(std::to_string(p));
    EXPECT_EQ(kolom_halaman(*doc), want);
    // No heading is the last content of its page.
    for (const auto& k : _judul_yatim(*doc)) ADD_FAILURE() << "stranded heading " << k;
    // The last page holds text.
    const double ph = doc->pageSize().height();
    const QTextBlock last = doc->lastBlock();
    EXPECT_LT(doc->documentLayout()->blockBoundingRect(last).top(), doc->pageCount() * ph);
    EXPECT_GT(doc->documentLayout()->blockBoundingRect(last).bottom(), (doc->pageCount() - 1) * ph);
    std::filesystem::remove(tmp);
}

// The contents page numbers written into a laid-out report are the numbers, formats and
// layout of a report laid out with them; a 0 leaves its row blank, and a document without
// the contents table is left as it was.
TEST(ReportPdf, ContentsPagesWrittenInPlace) {
    const Laporan L = laporan_panjang();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    siapkan_writer(w, "Dam");
    const auto entries = _toc_entries(_plan(L).plan);
    std::vector<int> satu(entries.size()), dua(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        satu[i] = 3 + static_cast<int>(i);
        dua[i] = i % 3 == 0 ? 0 : 120 + static_cast<int>(i);  // 0: left blank
    }
    const struct {
        std::vector<std::vector<int>> tulis;  // written one after the other
        std::vector<int> ingin;
    } kasus[] = {{{satu}, satu}, {{dua}, dua}};
    for (const auto& k : kasus) {
        auto doc = tata_satu(L, "Dam", w, {"3"});
        ASSERT_GE(doc->pageCount(), 4);
        for (const auto& t : k.tulis) ASSERT_TRUE(_isi_daftar_isi(*doc, entries, t));
        auto rujukan = tata_satu(L, "Dam", w, {"3"}, k.ingin);
        EXPECT_EQ(kolom_halaman(*doc), kolom_halaman(*rujukan));
        EXPECT_EQ(doc->pageCount(), rujukan->pageCount());
        // Every paragraph with text at the same place in the same format (the HTML of a
        // table whose last cell is empty ends in one empty paragraph fewer).
        auto isi = [](QTextDocument& d) {
            std::vector<QTextBlock> out;
            for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
                if (!b.text().isEmpty()) out.push_back(b);
            return out;
        };
        const auto pa = isi(*doc), pb = isi(*rujukan);
        ASSERT_EQ(pa.size(), pb.size());
        for (std::size_t i = 0; i < pa.size(); ++i) {
            ASSERT_EQ(pa[i].text(), pb[i].text());
            EXPECT_EQ(doc->documentLayout()->blockBoundingRect(pa[i]), rujukan->documentLayout()->blockBoundingRect(pb[i]))
                << pa[i].text().toStdString();
            QTextCursor ca(pa[i]), cb(pb[i]);
            ca.movePosition(QTextCursor::NextCharacter);
            cb.movePosition(QTextCursor::NextCharacter);
            EXPECT_TRUE(ca.charFormat() == cb.charFormat()) << pa[i].text().toStdString();
        }
    }
    // The table is the one whose first cell is the first entry's: other entries, no page
    // numbers, a shorter list and no entries at all.
    auto lain = entries;
    lain[0].second += " x";
    auto ujung = entries;
    ujung[1].second += " x";
    std::vector<std::string> empat(entries.size(), "4");
    empat.back() = "";
    const struct {
        std::vector<std::pair<int, std::string>> entries;
        std::vector<int> pages;
        bool ingin;
        std::optional<std::vector<std::string>> kolom;  // none: the column as laid out
    } isi[] = {
        {lain, satu, false, std::nullopt},
        {entries, {}, true, std::nullopt},
        {{}, satu, true, std::nullopt},
        {entries, std::vector<int>(entries.size() - 1, 4), true, empat},
        {ujung, std::vector<int>(entries.size(), 4), true, std::vector<std::string>(entries.size(), "4")},
    };
    for (const auto& k : isi) {
        auto doc = tata_satu(L, "Dam", w, {});
        const auto kosong = kolom_halaman(*doc);
        EXPECT_EQ(_isi_daftar_isi(*doc, k.entries, k.pages), k.ingin) << k.entries.size() << " " << k.pages.size();
        EXPECT_EQ(kolom_halaman(*doc), k.kolom.value_or(kosong)) << k.entries.size() << " " << k.pages.size();
    }
}

// Laid out for the PDF, a cell with a number keeps the borders of every other cell of its
// table and keeps the number on one line; a text cell may wrap.
TEST(ReportPdf, NumberCellsKeepTheirBorders) {
    Laporan L{{"soils", "Soils", {blok_tabel("Soil parameters", {"Name", "c [kPa]", "Note"},
                                             {{std::string("Clayey fill"), 8.0, std::string("soft")},
                                              {std::string("Stiff clay"), std::int64_t(15), std::string("x")}})}}};
    QTextDocument doc;
    doc.setHtml(QString::fromStdString(_report_html(L, "Dam")));
    int diperiksa = 0;
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(f);
        if (!t || t->columns() != 3) continue;
        for (int r = 1; r < t->rows(); ++r) {
            for (int c = 0; c < 3; ++c) {
                const QTextTableCell sel = t->cellAt(r, c);
                const QTextTableCellFormat cf = sel.format().toTableCellFormat();
                SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
                EXPECT_EQ(cf.leftBorder(), 1.0);
                EXPECT_EQ(cf.topBorder(), 1.0);
                EXPECT_EQ(cf.rightBorder(), 1.0);
                EXPECT_EQ(cf.bottomBorder(), 1.0);
                EXPECT_EQ(sel.firstCursorPosition().blockFormat().nonBreakableLines(), c == 1);
                ++diperiksa;
            }
        }
    }
    EXPECT_EQ(diperiksa, 6);
}

// A forced break whose paragraph stands two pages below the last text leaves a blank page:
// its key is given for removal, for a heading and for a figure alike; one page below is an
// ordinary break and gives nothing.
TEST(ReportPdf, BlankPageBreaksAreFound) {
    const std::string pecah(BREAK);
    const std::string gambar = "<table class='figure'><tr><td><img width='10' height='10' src='report-image:1'/>"
                               "<div class='figcap'>Figure 3. Model</div></td></tr></table>";
    struct Kasus {
        std::string html;
        std::set<std::string> want;
    };
    const std::vector<Kasus> kasus{
        {"<p>a</p>" + pecah + pecah + "<h2>5. Water</h2><p>b</p>", {"5"}},
        {"<p>a</p>" + pecah + "<h2>5. Water</h2><p>b</p>", {}},
        {"<p>a</p>" + pecah + pecah + gambar, {"fig:3"}},
        {"<p>a</p>" + pecah + pecah + "<p>no number</p>", {}},
        {pecah + pecah + "<h2>5. Water</h2>", {}},  // no text before the breaks
    };
    for (const auto& k : kasus) {
        QTextDocument doc;
        doc.addResource(QTextDocument::ImageResource, QUrl("report-image:1"), QImage(10, 10, QImage::Format_ARGB32));
        doc.setPageSize(QSizeF(400, 300));
        doc.setHtml(QString::fromStdString(k.html));
        EXPECT_EQ(_pecah_kosong(doc), k.want) << k.html;
    }
}

TEST(ReportPdf, ExportWritesARealPdf) {
    const auto dir = std::filesystem::temp_directory_path() / ("kavreno-pdf-dir-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Laporan L = laporan_panjang();
    const int n = export_pdf(L, (dir / "r.pdf").string(), "Dam");
    const std::string pdf = baca(dir / "r.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    const std::regex page("/Type\\s*/Page[^s]");
    const auto count = std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    EXPECT_EQ(count, n);
    // The document information is written as UTF-16BE.
    EXPECT_NE(pdf.find(std::string("/Creator (\xFE\xFF\0K\0a\0v\0r\0e\0n\0o)", 23)), std::string::npos);
    EXPECT_NE(pdf.find(std::string("/Title (\xFE\xFF\0D\0a\0m)", 16)), std::string::npos);
    std::size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left beside the report
    EXPECT_THROW(export_pdf(L, (dir / "no" / "r.pdf").string()), kavreno::OsError);
    // The suffix chooses the writer, in either letter case.
    for (const char* name : {"a.DOCX", "b.xlsx", "c.Htm"}) export_report(L, (dir / name).string(), "Dam");
    EXPECT_EQ(baca(dir / "a.DOCX").rfind("PK", 0), 0u);
    EXPECT_NE(baca(dir / "c.Htm").find("<meta charset='utf-8'/>"), std::string::npos);
    EXPECT_THROW(export_report(L, (dir / "d.txt").string()), kavreno::UserError);
    std::filesystem::remove_all(dir);
}

// Qt's PDF writer reports no failed write; the export must. With room for only part of
// the file, the old report stays byte for byte, the failure is a sentence and nothing is
// left beside it. Over a private report the new one stays private.
TEST(ReportPdf, NoRoomKeepsTheOldReportAndTheModeIsKept) {
    const auto dir = std::filesystem::temp_directory_path() / ("kavreno-pdf-penuh-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Laporan L = laporan_panjang();
    const std::string target = (dir / "r.pdf").string();
    export_pdf(L, target, "Dam");
    const std::string lama = baca(target);
    ASSERT_GT(lama.size(), 8192u);
    ::chmod(target.c_str(), 0600);
    rlimit batas{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &batas), 0);
    const auto sinyal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit kecil = batas;
    kecil.rlim_cur = lama.size() / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &kecil), 0);
    std::string pesan;
    try {
        export_pdf(L, target, "Other title");
    } catch (const kavreno::OsError& e) {
        pesan = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &batas);
    std::signal(SIGXFSZ, sinyal);
    EXPECT_EQ(pesan, "File too large: " + target);  // the operating system's own message
    EXPECT_TRUE(baca(target) == lama) << "the old report was replaced";  // compared whole, not printed
    std::size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++files;
    EXPECT_EQ(files, 1u);
    export_pdf(L, target, "Other title");
    EXPECT_TRUE(baca(target) != lama);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::filesystem::remove_all(dir);
}

// A report with every section left out (or the project alone, which makes the cover) is
// A report with every section left out (or the project alone, which makes the cover) is
// its cover and the page its break opens; nothing is printed in the margins.
TEST(ReportPdf, AReportWithoutSectionsIsItsCoverAndItsBreak) {
    const auto dir = std::filesystem::temp_directory_path() / ("kavreno-pdf-sampul-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Laporan proyek = susun(kavreno::project::new_project(), Json(), std::nullopt, Json{{"inputs", false}});
    ASSERT_EQ(proyek.size(), 1u);
    for (const Laporan& L : {Laporan{}, proyek}) {
        EXPECT_EQ(export_pdf(L, (dir / "r.pdf").string(), "Dam"), 2);
        const std::string pdf = baca(dir / "r.pdf");
        const std::regex page("/Type\\s*/Page[^s]");
        EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 2);
    }
    // A report with a section still has its cover, contents and body.
    EXPECT_GE(export_pdf(laporan_panjang(), (dir / "r.pdf").string(), "Dam"), 4);
    std::filesystem::remove_all(dir);
}

// The cover logo on the first page: a picture file at the logo path prints; no file, or a
// file that is no picture, leaves the cover without it and the export goes on.
TEST(ReportPdf, TheCoverCarriesTheLogoFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("kavreno-pdf-logo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    QImage gambar(120, 60, QImage::Format_RGB32);
    gambar.fill(Qt::darkBlue);
    ASSERT_TRUE(gambar.save(QString::fromStdString((dir / "logo.png").string()), "PNG"));
    std::ofstream(dir / "text.png") << "not a picture";
    const std::string asal = LOGO_PATH();
    // The cover alone: any picture of the file is on its page.
    const Laporan L = susun(kavreno::project::new_project(), Json(), std::nullopt, Json{{"inputs", false}});
    struct Kasus {
        const char* nama;
        std::size_t gambar;
    };
    for (const Kasus& k : {Kasus{"logo.png", 1}, Kasus{"missing.png", 0}, Kasus{"text.png", 0}}) {
        LOGO_PATH() = (dir / k.nama).string();
        EXPECT_EQ(export_pdf(L, (dir / "r.pdf").string(), "Dam"), 2) << k.nama;
        const std::string pdf = baca(dir / "r.pdf");
        const std::regex image("/Subtype\\s*/Image");
        EXPECT_EQ(std::size_t(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), image), std::sregex_iterator())),
                  k.gambar)
            << k.nama;
    }
    LOGO_PATH() = asal;
    std::filesystem::remove_all(dir);
}

namespace {

// A small laid-out document built block by block, each block's first line placed at a
// chosen height: headings (level 2 or 3), text and pictures.
struct Halaman {
    QTextDocument doc;
    QTextCursor c{&doc};
    bool pertama = true;
    explicit Halaman(double tinggi) {
        doc.setDocumentMargin(0);
        doc.setPageSize(QSizeF(400, tinggi));
        QImage img(10, 10, QImage::Format_ARGB32);
        img.fill(Qt::white);
        doc.addResource(QTextDocument::ImageResource, QUrl("uji:0"), img);
    }
    double bawah() {
        if (pertama) return 0.0;
        return doc.documentLayout()->blockBoundingRect(c.block()).bottom();
    }
    // A block whose first line starts at y (the space above it is its top margin).
    void blok(double y, int level, const QString& teks) {
        QTextBlockFormat f;
        f.setHeadingLevel(level);
        f.setTopMargin(std::max(0.0, y - bawah()));
        f.setBottomMargin(0);
        if (pertama) c.setBlockFormat(f);
        else c.insertBlock(f);
        pertama = false;
        c.insertText(teks);
    }
    void judul(double y, int level, const QString& teks) { blok(y, level, teks); }
    void teks(double y, const QString& t) { blok(y, 0, t); }
    void gambar(double y, double tinggi) {
        blok(y, 0, QString());
        QTextImageFormat f;
        f.setName("uji:0");
        f.setWidth(10);
        f.setHeight(tinggi);
        c.insertImage(f);
    }
};

std::vector<PlanBagian> rencana(std::initializer_list<const char*> nomor) {
    std::vector<PlanBagian> out;
    for (const char* n : nomor) out.push_back(PlanBagian{"k", n, "t", nullptr, {}});
    return out;
}

}  // namespace

// A heading's place is where its first line stands: a block that starts at the foot of a
// page whose line does not fit there has its line moved to the next page.
TEST(ReportPdfMeasure, HeadingsAreMeasuredFromTheirFirstLine) {
    Halaman h(300);
    h.teks(0, "a");
    h.judul(292, 2, "2. Water");  // the line would cross the foot of page 1
    h.teks(340, "c");
    const auto heads = _headings(h.doc);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_LT(h.doc.documentLayout()->blockBoundingRect(h.doc.findBlockByNumber(1)).top(), 300.0);
    EXPECT_EQ(heads[0].page, 2);
    EXPECT_GE(heads[0].top, 300.0);
    EXPECT_EQ(heads[0].text, "2. Water");
    EXPECT_EQ(heads[0].level, 2);
    // Without a page size nothing is measured.
    QTextDocument tanpa;
    tanpa.setHtml("<h2>1. A</h2><p>x</p><p>" + QString(QChar(0xFFFC)) + "</p><p>Figure 1. x</p>");
    EXPECT_TRUE(_headings(tanpa).empty());
    EXPECT_TRUE(_orphan_sections(tanpa, {{2, 10, 1, "1. A"}}, rencana({"1"})).empty());
    EXPECT_TRUE(_judul_yatim(tanpa).empty());
    EXPECT_TRUE(_gambar_terbelah(tanpa).empty());
    EXPECT_TRUE(_pecah_kosong(tanpa).empty());
}

// A section heading (but the first) starting below 0.88 of its page's height.
TEST(ReportPdfMeasure, SectionHeadingsInTheFootBand) {
    Halaman h(1000);
    auto at = [](double top) { return HeadingPosition{2, top, 1, ""}; };
    const std::vector<HeadingPosition> heads{at(950), {3, 990, 1, ""}, at(1880), at(2881), at(3100)};
    EXPECT_EQ(_orphan_sections(h.doc, heads, rencana({"1", "2", "3", "4"})), (std::set<std::string>{"3"}));
    // Five section headings against four sections: nothing can be said.
    auto lima = heads;
    lima.push_back(at(4990));
    EXPECT_TRUE(_orphan_sections(h.doc, lima, rencana({"1", "2", "3", "4"})).empty());
}

// Headings that end their page move to the next one; headings that follow one another
// without content move as one group, under the key of the first of them on that page.
TEST(ReportPdfMeasure, StrandedHeadingsMoveAsAGroup) {
    struct Kasus {
        const char* nama;
        std::function<void(Halaman&)> isi;
        std::set<std::string> want;
    };
    const std::vector<Kasus> kasus{
        {"4 last on page 3", [](Halaman& h) { h.teks(0, "a"); h.judul(270, 2, "4. Soil Materials"); h.teks(305, "table"); }, {"4"}},
        {"4 and 4.1 at the foot", [](Halaman& h) { h.teks(0, "a"); h.judul(250, 2, "4. Soils"); h.judul(272, 3, "4.1 Sand"); h.teks(305, "t"); }, {"4"}},
        {"4 on page 1, 4.1 on page 2, content on page 3",
         [](Halaman& h) { h.teks(0, "a"); h.judul(270, 2, "4. Soils"); h.judul(310, 3, "4.1 Sand"); h.teks(610, "t"); }, {"4.1"}},
        {"an empty paragraph keeps the group",
         [](Halaman& h) { h.teks(0, "a"); h.judul(250, 2, "4. Soils"); h.teks(270, " "); h.teks(305, "t"); }, {"4"}},
        {"heading and content on one page", [](Halaman& h) { h.teks(0, "a"); h.judul(200, 2, "4. Soils"); h.teks(230, "t"); }, {}},
        {"nothing after the headings", [](Halaman& h) { h.teks(0, "a"); h.judul(270, 2, "4. Soils"); }, {}},
        {"no number of its own", [](Halaman& h) { h.teks(0, "a"); h.judul(270, 2, "4.Soil"); h.teks(305, "t"); }, {}},
        {"a number alone", [](Halaman& h) { h.teks(0, "a"); h.judul(270, 2, "4"); h.teks(305, "t"); }, {}},
    };
    for (const auto& k : kasus) {
        Halaman h(300);
        k.isi(h);
        EXPECT_EQ(_judul_yatim(h.doc), k.want) << k.nama;
    }
}

// A picture at the foot of a page whose caption went over to the next: the figure moves
// with the headings right before it, else under its own key.
TEST(ReportPdfMeasure, FiguresPartedFromTheirCaptions) {
    struct Kasus {
        const char* nama;
        std::function<void(Halaman&)> isi;
        std::set<std::string> want;
    };
    const std::vector<Kasus> kasus{
        {"heading before the picture on its page",
         [](Halaman& h) { h.teks(0, "a"); h.judul(150, 3, "4.3 Forces"); h.gambar(180, 100); h.teks(305, "Figure 7. Axial force"); }, {"4.3"}},
        {"heading on the page before",
         [](Halaman& h) { h.teks(0, "a"); h.judul(270, 3, "4.3 Forces"); h.gambar(310, 250); h.teks(605, "Figure 7. Axial force"); }, {"fig:7"}},
        {"text between heading and picture",
         [](Halaman& h) { h.teks(0, "a"); h.judul(120, 3, "4.3 Forces"); h.teks(150, "lead"); h.gambar(180, 100); h.teks(305, "Figure 7. Axial force"); }, {"fig:7"}},
        {"picture and caption on one page",
         [](Halaman& h) { h.teks(0, "a"); h.judul(100, 3, "4.3 Forces"); h.gambar(130, 100); h.teks(240, "Figure 7. Axial force"); }, {}},
        {"other text after the picture",
         [](Halaman& h) { h.teks(0, "a"); h.gambar(180, 100); h.teks(305, "Axial force"); h.teks(330, "Figure 7. Axial force"); }, {}},
        {"a heading between picture and caption",
         [](Halaman& h) { h.teks(0, "a"); h.gambar(180, 100); h.judul(305, 3, "4.4 Next"); h.teks(330, "Figure 7. Axial force"); }, {}},
    };
    for (const auto& k : kasus) {
        Halaman h(300);
        k.isi(h);
        EXPECT_EQ(_gambar_terbelah(h.doc), k.want) << k.nama;
    }
}

// A report whose figure would land at the foot of a page with its caption on the next:
// the export keeps picture and caption on one page.
TEST(ReportPdf, AFigureStaysWithItsCaption) {
    const std::string png = gambar_abu();
    const auto tmp = std::filesystem::temp_directory_path() / ("kavreno-fig-" + std::to_string(::getpid()) + ".pdf");
    QPdfWriter w(QString::fromStdString(tmp.string()));
    siapkan_writer(w, "Dam");
    // Lead paragraphs before the figure push it down line by line, until a layout leaves
    // the caption on the page after its picture.
    std::optional<Laporan> terbelah;
    for (int n = 10; n < 80 && !terbelah; ++n) {
        Laporan L{{"a", "Model", {}}};
        for (int i = 0; i < n; ++i) L[0].blocks.push_back(blok_p("Line " + std::to_string(i + 1) + " of the notes."));
        L[0].blocks.push_back(blok_gambar("Cross-section", png));
        L[0].blocks.push_back(blok_p("After the figure."));
        auto d = tata_satu(L, "Dam", w, {});
        if (!_gambar_terbelah(*d).empty()) terbelah = L;
    }
    ASSERT_TRUE(terbelah) << "no layout parts the figure from its caption";
    auto doc = tata_pdf(*terbelah, "Dam", w);
    EXPECT_TRUE(_gambar_terbelah(*doc).empty());
    const double ph = doc->pageSize().height();
    int hal_gambar = -1, hal_caption = -2;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const double top = doc->documentLayout()->blockBoundingRect(b).top() + b.layout()->lineAt(0).y();
        if (b.text().contains(QChar(0xFFFC)) && hal_gambar < 0 && b.text().trimmed() == QString(QChar(0xFFFC)) && top > ph)
            hal_gambar = int(std::floor(top / ph));
        if (b.text().startsWith("Figure 1. Cross-section")) hal_caption = int(std::floor(top / ph));
    }
    EXPECT_EQ(hal_gambar, hal_caption);
    std::filesystem::remove(tmp);
}

namespace {

// A text that wraps in its column now and then: a row of two or three lines among rows of one.
std::string teks_panjang(std::size_t i) {
    return i % 17 == 5 ? "a note long enough to wrap over more than one line of its column, however wide the column of notes "
                             "may be on the page of the table " + std::to_string(i)
                       : "note " + std::to_string(i);
}

// The name of row i (from 1): "R0001".
std::string nama_baris(std::size_t i) {
    std::string s = std::to_string(i);
    return "R" + std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

// A data table of n rows whose first cell names its row ("R0001"), a text that wraps now and
// then, an empty cell now and then and numbers; `kolom` columns in all (8 or more print
// smaller, right-aligned).
Blok tabel_baris(const std::string& judul, std::size_t n, std::size_t kolom = 4) {
    std::vector<std::string> head{"Row", "Note [kN/m]", "x [m]"};
    while (head.size() < kolom) head.push_back("c" + std::to_string(head.size()) + " [kPa]");
    std::vector<std::vector<Sel>> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<Sel>& r = rows[i];
        r.emplace_back(nama_baris(i + 1));
        r.emplace_back(i % 23 == 7 ? std::string() : teks_panjang(i));
        r.emplace_back(double(i) * 0.25 - 3.0);
        while (r.size() < kolom) r.emplace_back(std::int64_t(i * 7 % 1000));
    }
    return blok_tabel(judul, head, rows);
}

// The text of one page of a PDF (0: every page) as it stands on the page, by pdftotext; none
// when it is missing.
std::optional<std::string> teks_pdf(const std::string& pdf, int page) {
    const QString exe = QStandardPaths::findExecutable("pdftotext");
    if (exe.isEmpty()) return std::nullopt;
    QProcess p;
    QStringList args{"-layout"};
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    p.start(exe, args << QString::fromStdString(pdf) << "-");
    if (!p.waitForFinished(120000)) return std::nullopt;
    return p.readAllStandardOutput().toStdString();
}

}  // namespace

// A table of many rows is measured as the rich-text engine lays it out: laid out whole by
// the engine, its columns and the top of every row stand where the measuring puts them,
// rows of wrapped text and empty cells included; a row of a table the program cannot draw
// (fewer rows than it draws, one column) gives no measure.
TEST(ReportPdfTable, MeasuredAsTheEngineLaysItOut) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    siapkan_writer(w, "Dam");
    const std::string css = css_laporan(keluarga_css(huruf_laporan()));
    struct Kasus {
        std::size_t baris, kolom;
    };
    for (const Kasus k : {Kasus{120, 3}, Kasus{200, 4}, Kasus{150, 9}}) {
        SCOPED_TRACE(std::to_string(k.baris) + " rows, " + std::to_string(k.kolom) + " columns");
        const Blok b = tabel_baris("T", k.baris, k.kolom);
        const auto t = ukur_tabel(b, w, css, w.width(), w.height());
        ASSERT_TRUE(t);
        ASSERT_EQ(t->tinggi.size(), k.baris);
        QTextDocument d;
        d.documentLayout()->setPaintDevice(&w);
        d.setDocumentMargin(0);
        QTextOption wrap = d.defaultTextOption();
        wrap.setWrapMode(QTextOption::WordWrap);
        d.setDefaultTextOption(wrap);
        d.setTextWidth(w.width());
        d.setHtml(QString::fromStdString("<html><head><style>" + css + "</style></head><body>" + _html_tabel(b) + "</body></html>"));
        auto* tb = qobject_cast<QTextTable*>(d.rootFrame()->childFrames().value(0));
        ASSERT_TRUE(tb);
        ASSERT_EQ(tb->rows(), int(k.baris) + 1);
        auto* lay = d.documentLayout();
        auto blok = [&](int r, int c) { return lay->blockBoundingRect(tb->cellAt(r, c).firstCursorPosition().block()); };
        for (std::size_t c = 0; c < k.kolom; ++c) {
            EXPECT_NEAR(blok(0, int(c)).left(), t->kiri[c], 0.01) << "column " << c;
            EXPECT_NEAR(blok(0, int(c)).width(), t->lebar[c], 0.01) << "column " << c;
        }
        const double nol = blok(0, 0).top();
        double y = t->kepala;
        int baris_terbungkus = 0;
        for (std::size_t r = 0; r < k.baris; ++r) {
            double atas = blok(int(r) + 1, 0).top();
            for (std::size_t c = 1; c < k.kolom; ++c) atas = std::min(atas, blok(int(r) + 1, int(c)).top());
            ASSERT_NEAR(atas - nol, y, 0.5) << "row " << r + 1;
            int garis = 1;
            for (std::size_t c = 0; c < k.kolom; ++c)
                garis = std::max(garis, tb->cellAt(int(r) + 1, int(c)).firstCursorPosition().block().layout()->lineCount());
            EXPECT_EQ(t->baris_teks[r], garis) << "row " << r + 1;
            baris_terbungkus += garis > 1;
            y += t->tinggi[r];
        }
        EXPECT_GT(baris_terbungkus, 0);  // the wrapped rows were there to be measured
    }
    EXPECT_FALSE(ukur_tabel(tabel_baris("T", BARIS_LUKIS), w, css, w.width(), w.height()));
    EXPECT_FALSE(ukur_tabel(blok_tabel("T", {"One"}, std::vector<std::vector<Sel>>(200, {std::string("x")})), w, css, w.width(),
                            w.height()));
}

// Page pieces: each row once and in order, every piece as full as its page allows (the first
// one what is left of its page), the first one on the next page when not even one row fits.
TEST(ReportPdfTable, PiecesFillTheirPages) {
    TabelUkur t;
    t.kepala = 20;
    t.sambung = 5;
    t.tinggi = std::vector<double>(25, 10.0);
    t.tinggi[12] = 34.0;  // a row of several lines
    const double h = 200;
    for (const double turun : {0.0, 60.0, 160.0, 175.0, 199.0}) {
        SCOPED_TRACE(turun);
        const auto p = potong_halaman(t, turun, h);
        ASSERT_FALSE(p.empty());
        std::size_t r = 0;
        for (std::size_t k = 0; k < p.size(); ++k) {
            EXPECT_EQ(p[k].first, r);
            EXPECT_GT(p[k].second, p[k].first);
            r = p[k].second;
            // What the piece's page holds for it, and the row after it would not fit there.
            const bool pertama_di_sini = k == 0 && turun + t.kepala + t.tinggi[0] < h - 1.0;
            const double ruang = pertama_di_sini ? h - turun : h;
            const double tinggi = t.tinggi_potongan(p[k].first, p[k].second, k > 0);
            EXPECT_LE(tinggi, ruang - 1.0 + 1e-9) << "piece " << k;
            if (r < t.tinggi.size()) {
                EXPECT_GT(tinggi + t.tinggi[r], ruang - 1.0) << "piece " << k;
            }
        }
        EXPECT_EQ(r, t.tinggi.size());
    }
    // Filled by hand: a page takes 199 (a unit is kept from its foot); the header and rows 0
    // to 14, the row of 34 among them, take 194, and row 15 would pass the foot. The other
    // ten rows fit under the 25 of a continued page's header.
    EXPECT_EQ(potong_halaman(t, 0.0, h), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 15}, {15, 25}}));
    EXPECT_EQ(potong_halaman(t, 175.0, h).front(), (std::pair<std::size_t, std::size_t>{0, 15}));
}

// A report with tables of many rows (one of them of many columns) between short ones: the
// rich-text engine lays none of them out; in the printed PDF every row is there once and in
// order, each on one page with all its cells, under the column headings on every page the
// table goes on to; contents numbers are the pages of their headings and no heading ends a
// page.
TEST(ReportPdf, LongTablesPrintWholeRowsUnderTheirHeadingsOnEveryPage) {
    Laporan L = laporan_panjang();
    Bagian b{"rows", "Many rows", {}};
    b.blocks.push_back(blok_p("Tables of many rows."));
    b.blocks.push_back(tabel_baris("Ground points", 400));
    b.blocks.push_back(blok_tabel("Short", {"No", "Value"}, {{std::int64_t(1), std::string("one")}}));
    b.blocks.push_back(tabel_baris("Slices", 150, 9));
    L.insert(L.begin() + 2, std::move(b));
    const auto dir = std::filesystem::temp_directory_path() / ("kavreno-pdf-baris-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "r.pdf").string();
    {
        QPdfWriter w(QString::fromStdString((dir / "a.pdf").string()));
        siapkan_writer(w, "Dam");
        auto doc = tata_pdf(L, "Dam", w);
        std::vector<QTextTable*> tabel;
        std::function<void(QTextFrame*)> semua = [&](QTextFrame* f) {
            for (QTextFrame* c : f->childFrames()) {
                if (auto* t = qobject_cast<QTextTable*>(c)) tabel.push_back(t);
                semua(c);
            }
        };
        semua(doc->rootFrame());
        for (QTextTable* t : tabel) EXPECT_LE(t->rows(), int(BARIS_LUKIS) + 1) << "a table of many rows laid out by the engine";
        // Every page piece of a drawn table stands on one page.
        const double ph = doc->pageSize().height();
        int potongan = 0;
        for (QTextBlock bl = doc->begin(); bl.isValid(); bl = bl.next()) {
            if (!potongan_tabel(bl)) continue;
            ++potongan;
            const QRectF r = doc->documentLayout()->blockBoundingRect(bl);
            const double atas = r.top() + bl.layout()->lineAt(0).y();
            EXPECT_EQ(std::floor(atas / ph), std::floor((atas + bl.layout()->lineAt(0).height() - 0.01) / ph)) << "piece at " << atas;
        }
        EXPECT_GE(potongan, 8);
        const auto entries = _toc_entries(_plan(L).plan);
        const auto pages = _page_numbers(_headings(*doc), entries);
        ASSERT_EQ(pages.size(), entries.size());
        std::vector<std::string> want;
        for (int p : pages) want.push_back(std::to_string(p));
        EXPECT_EQ(kolom_halaman(*doc), want);
        EXPECT_TRUE(_judul_yatim(*doc).empty());
        // The layout is the one a fresh layout of the same document gives.
        std::vector<QRectF> kotak;
        for (QTextBlock bl = doc->begin(); bl.isValid(); bl = bl.next()) kotak.push_back(doc->documentLayout()->blockBoundingRect(bl));
        doc->setPageSize(doc->pageSize());
        std::size_t i = 0;
        for (QTextBlock bl = doc->begin(); bl.isValid(); bl = bl.next(), ++i)
            ASSERT_EQ(doc->documentLayout()->blockBoundingRect(bl), kotak[i]) << "block " << i << " " << bl.text().toStdString();
    }
    const int n = export_pdf(L, pdf, "Dam");
    if (!teks_pdf(pdf, 1)) GTEST_SKIP() << "pdftotext is not installed (poppler-utils): the printed rows are not read back";
    std::vector<std::string> halaman{""};
    for (int i = 1; i <= n; ++i) halaman.push_back(teks_pdf(pdf, i).value_or(""));
    // Row by row, page by page: the row names of both tables in order, each once, and the
    // column headings above the first row of every page that holds rows.
    const std::regex nama("R\\d{4}");
    std::vector<std::pair<std::string, int>> dilihat;  // row name, page
    for (int i = 1; i <= n; ++i) {
        const std::string& t = halaman[std::size_t(i)];
        auto it = std::sregex_iterator(t.begin(), t.end(), nama);
        if (it == std::sregex_iterator()) continue;
        const auto awal = std::size_t(it->position());
        for (const char* judul : {"Row", "Note [kN/", "x [m]"})
            EXPECT_LT(t.find(judul), awal) << "page " << i << " lacks the heading " << judul;
        for (; it != std::sregex_iterator(); ++it) dilihat.emplace_back(it->str(), i);
    }
    std::vector<std::string> ingin, nama_dilihat;
    for (std::size_t k : {400u, 150u})
        for (std::size_t i = 1; i <= k; ++i) ingin.push_back(nama_baris(i));
    for (const auto& d : dilihat) nama_dilihat.push_back(d.first);
    EXPECT_EQ(nama_dilihat, ingin);
    ASSERT_EQ(dilihat.size(), ingin.size());
    // No row is cut: a wrapped note ends on the page of its row, in both tables.
    for (const auto& [awal, baris] : {std::pair<std::size_t, std::size_t>{0, 400}, {400, 150}})
        for (std::size_t i = 5; i < baris; i += 17) {
            if (i % 23 == 7) continue;  // a row without a note
            const std::string ujung = "table " + std::to_string(i) + "\n";
            const int hal = dilihat[awal + i].second;
            EXPECT_NE(halaman[std::size_t(hal)].find(ujung), std::string::npos)
                << "the note of " << nama_baris(i + 1) << " is not on page " << hal;
        }
    std::string semua;
    for (const auto& t : halaman) semua += t;
    // Every heading is printed, in order, the ones after the long tables too.
    std::size_t di = 0;
    for (const auto& [lvl, judul] : _toc_entries(_plan(L).plan)) {
        const std::size_t p = semua.find(judul, di);
        ASSERT_NE(p, std::string::npos) << "not printed: " << judul;
        di = p + judul.size();
    }
    EXPECT_NE(semua.find("Tables of many rows."), std::string::npos);
    std::filesystem::remove_all(dir);
}

namespace {

// The forced breaks a report is laid out with when every layout is measured and laid out
// again: the stranded keys of the first layout, then at most eight passes that drop the
// keys leaving a blank page and add what is stranded anew, until a set repeats.
std::set<std::string> breaks_diukur(const Laporan& L, QPdfWriter& w) {
    const auto plan = _plan(L).plan;
    std::set<std::string> breaks = _terdampar(*tata_satu(L, "Dam", w, {}), plan), ditata;
    for (int pass = 0; pass < 8 && breaks != ditata; ++pass) {
        auto d = tata_satu(L, "Dam", w, breaks);
        ditata = breaks;
        for (const auto& k : _pecah_kosong(*d)) breaks.erase(k);
        for (const auto& k : _terdampar(*d, plan)) breaks.insert(k);
    }
    return breaks;
}

// The keys of a layout's forced breaks, the page of every heading and the page count.
struct Tata {
    std::set<std::string> pecah;
    std::vector<std::pair<std::string, int>> judul;
    int halaman = 0;
    bool operator==(const Tata&) const = default;
};
Tata tata_dari(QTextDocument& doc) {
    static const QRegularExpression nomor(QStringLiteral("^(\\d+(?:\\.\\d+)*)\\.?\\s")), caption(QStringLiteral("^Figure (\\d+)\\."));
    Tata t{{}, {}, doc.pageCount()};
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || !b.next().isValid()) continue;
        const QTextBlock n = b.next();
        if (const auto m = nomor.match(n.text().trimmed()); m.hasMatch())
            t.pecah.insert(m.captured(1).toStdString());
        else if (n.next().isValid())
            if (const auto c = caption.match(n.next().text().trimmed()); c.hasMatch()) t.pecah.insert("fig:" + c.captured(1).toStdString());
    }
    for (const HeadingPosition& h : _headings(doc)) t.judul.emplace_back(h.text, h.page);
    return t;
}
std::ostream& operator<<(std::ostream& o, const Tata& t) {
    o << t.halaman << " pages, breaks before";
    for (const auto& k : t.pecah) o << " " << k;
    o << ", headings:";
    for (const auto& [teks, pg] : t.judul) o << " [" << teks << " p" << pg << "]";
    return o;
}

}  // namespace

// The final layout is the one laid out with exactly the breaks the measures give: no break
// is tried away again or added for a table's tail, and none that stands under another
// heading is let go. Reports whose headings land all over their pages, with figures and
// tables of many rows among them.
TEST(ReportPdf, TheExportIsLaidOutWithTheMeasuredBreaks) {
    const std::string png = gambar_abu();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    siapkan_writer(w, "Dam");
    std::vector<Laporan> kasus{laporan_panjang()};
    for (int lead : {3, 11, 19}) {
        Laporan L = laporan_panjang();
        Bagian b{"rows", "Many rows", {}};
        for (int i = 0; i < lead; ++i) b.blocks.push_back(blok_p("Line " + std::to_string(i + 1) + " of the notes."));
        b.blocks.push_back(tabel_baris("Ground points", 60 + 9 * lead, 3));
        b.blocks.push_back(blok_gambar("Cross-section", png));
        b.blocks.push_back(blok_tabel("Short", {"No", "Value"}, {{std::int64_t(1), std::string("one")}}));
        L.insert(L.begin() + 2, std::move(b));
        kasus.push_back(std::move(L));
    }
    for (std::size_t i = 0; i < kasus.size(); ++i) {
        const Laporan& L = kasus[i];
        auto doc = tata_pdf(L, "Dam", w);
        auto rujukan = tata_satu(L, "Dam", w, breaks_diukur(L, w));
        _tanpa_margin_ekor(*rujukan);
        EXPECT_EQ(tata_dari(*doc), tata_dari(*rujukan)) << "report " << i;
    }
}

// A report whose first layout strands nothing keeps that layout, also where a table of many
// rows ends in a few rows at the top of a page.
TEST(ReportPdf, ALayoutThatStrandsNothingIsKept) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    siapkan_writer(w, "Dam");
    const double ph = w.height();
    // Lead paragraphs and rows are added until the first layout ends the drawn table in a
    // few rows at the top of a page, with nothing stranded.
    std::optional<Laporan> berekor;
    for (int lead = 8; lead <= 16 && !berekor; lead += 8)
        for (std::size_t n = BARIS_LUKIS + 1; n < 140 && !berekor; ++n) {
            Laporan L{{"a", "Model", {}}};
            for (int i = 0; i < lead; ++i) L[0].blocks.push_back(blok_p("Line " + std::to_string(i + 1) + " of the notes."));
            L[0].blocks.push_back(tabel_baris("Ground points", n, 3));
            L[0].blocks.push_back(blok_p("After the table."));
            auto d = tata_satu(L, "Dam", w, {});
            std::vector<int> hal;
            for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
                if (potongan_tabel(b)) hal.push_back(int(std::floor(atas_blok(d->documentLayout(), b) / ph)));
            const QRectF akhir = d->documentLayout()->blockBoundingRect(d->lastBlock());
            if (hal.size() >= 2 && hal.back() > hal.front() && akhir.bottom() - hal.back() * ph < ph / 4 &&
                _terdampar(*d, _plan(L).plan).empty())
                berekor = L;
        }
    ASSERT_TRUE(berekor) << "no first layout ends the table in a few rows on a page";
    auto awal = tata_satu(*berekor, "Dam", w, {});
    _tanpa_margin_ekor(*awal);
    auto doc = tata_pdf(*berekor, "Dam", w);
    EXPECT_EQ(tata_dari(*doc), tata_dari(*awal));
    std::size_t berikut = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (const auto p = potongan_tabel(b)) {
            EXPECT_EQ(p->dari, berikut);
            berikut = p->sampai;
        }
    EXPECT_EQ(berikut, (*berekor)[0].blocks[std::size_t(berekor->front().blocks.size() - 2)].rows.size());
}

namespace {

// A short report whose texts are the word `kata` where `di` says: the cover's title or notes,
// a paragraph, a cell of a small table, a cell of a table the program draws.
struct KataPanjang {
    const char* di;
    char huruf;
    std::size_t n;
};

std::pair<Laporan, std::string> laporan_kata(const KataPanjang& k, bool dengan_kata) {
    const std::string kata = dengan_kata ? std::string(k.n, k.huruf) : std::string();
    const std::string di = k.di;
    auto pilih = [&](const char* tempat, const std::string& biasa) { return di == tempat ? kata : biasa; };
    Laporan L;
    L.push_back({"project", "Project",
                 {blok_tabel("Project", {"Item", "Value"},
                             {{std::string("Project Title"), std::string("Dam")}, {std::string("Notes"), pilih("notes", "Checked.")}})}});
    Bagian b{"extra", "Extra", {}};
    b.blocks.push_back(blok_p("A path that fits: C:/Projects/2026/Embankment-North/section-07.kvrno " + pilih("p", "")));
    b.blocks.push_back(blok_tabel("Small", {"No", "Name", "Value"},
                                  {{std::int64_t(1), pilih("cell", "one"), 2.5}, {std::int64_t(2), std::string("two"), 3.5}}));
    Blok panjang = tabel_baris("Ground points", BARIS_LUKIS + 20, 3);
    if (di == "drawn") panjang.rows[7][1] = kata;
    b.blocks.push_back(std::move(panjang));
    L.push_back(std::move(b));
    return {L, di == "title" ? kata : "Dam"};
}

std::size_t hitung(const std::string& s, char c) { return std::size_t(std::count(s.begin(), s.end(), c)); }

// The text a PDF prints inside the text area of its A4 pages (16 mm margins, in points; a
// little short of the top and foot), by pdftotext; none when it is missing.
std::optional<std::string> teks_isi(const std::string& pdf) {
    const QString exe = QStandardPaths::findExecutable("pdftotext");
    if (exe.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(exe, {"-x", "44", "-y", "48", "-W", "507", "-H", "746", QString::fromStdString(pdf), "-"});
    if (!p.waitForFinished(120000)) return std::nullopt;
    return p.readAllStandardOutput().toStdString();
}

}  // namespace

// A word wider than its line or its table's column is broken across lines, so that every
// character of it is printed on the page: no line of the layout reaches past the margins and
// the text read back from the PDF holds every letter. Words that fit are never broken.
TEST(ReportPdf, AWordTooWideForItsLineIsBrokenOntoThePage) {
    const auto dir = std::filesystem::temp_directory_path() / ("kavreno-pdf-word-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    siapkan_writer(w, "Dam");
    const bool lapor = QStandardPaths::findExecutable("pdftotext").isEmpty() == false;
    for (const KataPanjang k : {KataPanjang{"notes", 'x', 5000}, {"title", 'W', 300}, {"p", 'W', 400}, {"cell", 'x', 2000},
                                {"drawn", 'W', 300}, {"none", 'x', 0}}) {
        SCOPED_TRACE(std::string(k.di) + " " + std::to_string(k.n) + " x " + k.huruf);
        const auto [L, judul] = laporan_kata(k, true);
        auto doc = tata_pdf(L, judul, w);
        const double lebar = doc->pageSize().width();
        auto* lay = doc->documentLayout();
        bool putus = false;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            putus = putus || b.text().contains(QChar(0x200B));
            const double kiri = lay->blockBoundingRect(b).left();
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QRectF r = b.layout()->lineAt(i).naturalTextRect();
                if (r.width() <= 0) continue;
                EXPECT_GE(kiri + r.left(), -0.5) << b.text().left(40).toStdString();
                EXPECT_LE(kiri + r.right(), lebar + 0.5) << b.text().left(40).toStdString();
            }
        }
        // A report whose words all fit is laid out without a single break put in.
        EXPECT_EQ(putus, k.n > 0);
        if (!lapor) continue;
        const std::string a = (dir / "a.pdf").string(), tanpa = (dir / "b.pdf").string();
        export_pdf(L, a, judul);
        export_pdf(laporan_kata(k, false).first, tanpa, "Dam");
        const auto ta = teks_isi(a), tb = teks_isi(tanpa);
        ASSERT_TRUE(ta && tb);
        EXPECT_EQ(hitung(*ta, k.huruf), hitung(*tb, k.huruf) + k.n);
    }
    // The example's report, tables of results and all, has no line past its margins: it is
    // laid out as it is.
    EXPECT_FALSE(_meluap(*tata_satu(laporan_panjang(), "Dam", w, {}), {}));
    std::filesystem::remove_all(dir);
    if (!lapor) GTEST_SKIP() << "pdftotext is not installed (poppler-utils): the printed letters are not counted";
}

// The break goes every n characters of a run without a break opportunity, and never inside a
// character: not between a surrogate pair, before a mark or next to a zero-width joiner.
TEST(ReportPdf, LongRunsAreBrokenBetweenCharacters) {
    const std::string z = "\u200B";
    struct Kasus {
        std::string masuk, keluar;
    };
    for (const Kasus& k : {Kasus{"abc efg", "abc efg"}, Kasus{"abcdefg", "abc" + z + "def" + z + "g"},
                           Kasus{"ab cdef\u200Bghijk", "ab cde" + z + "f\u200Bghi" + z + "jk"},
                           Kasus{"abe\u0301\u0301fgh", "abe\u0301\u0301" + z + "fgh"},
                           Kasus{"ab\U0001F600\U0001F600cd", "ab\U0001F600" + z + "\U0001F600cd"},
                           Kasus{"ab\u200Dcdefg", "ab\u200Dc" + z + "def" + z + "g"},
                           Kasus{"a\u00A0bcd", "a\u00A0b" + z + "cd"}}) {
        EXPECT_EQ(_putus_kata(k.masuk, 3), k.keluar) << k.masuk;
    }
}

namespace {

// Numbered words "w000000 w000001 ...": n of them from `dari`.
std::string kata_bernomor(std::size_t n, std::size_t dari = 0) {
    std::string s;
    for (std::size_t i = dari; i < dari + n; ++i) {
        const std::string no = std::to_string(i);
        if (!s.empty()) s += ' ';
        s += "w" + std::string(no.size() < 6 ? 6 - no.size() : 0, '0') + no;
    }
    return s;
}

// The numbered words of a text, in order.
std::vector<std::string> kata_dibaca(const std::string& teks) {
    static const std::regex kata("w\\d{6}");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(teks.begin(), teks.end(), kata); it != std::sregex_iterator(); ++it) out.push_back(it->str());
    return out;
}

// Where a long text of a report stands: the cover's notes, a paragraph, a cell of a table the
// engine lays out (a small one, or one of many rows under a repeated header), a sub-heading
// (which the contents list as well), preformatted text, a paragraph of the example's report.
struct TeksPanjang {
    const char* di;
    std::size_t kata;
    int kali;  // how often the text is printed: once, a heading also in the contents
};

Laporan laporan_teks(const TeksPanjang& k, const std::string& teks) {
    const std::string di = k.di;
    if (di == "report") {
        // The example's report, with a paragraph among a figure and tables the program draws.
        const std::string png = gambar_abu();
        Laporan L = laporan_panjang();
        Bagian b{"rows", "Many rows", {}};
        b.blocks.push_back(tabel_baris("Ground points", 160, 3));
        b.blocks.push_back(blok_p(teks));
        b.blocks.push_back(blok_gambar("Cross-section", png));
        b.blocks.push_back(tabel_baris("Slices", 150, 9));
        L.insert(L.begin() + 2, std::move(b));
        return L;
    }
    Laporan L;
    L.push_back({"project", "Project",
                 {blok_tabel("Project", {"Item", "Value"},
                             {{std::string("Project Title"), std::string("Dam")},
                              {std::string("Notes"), di == "notes" ? teks : std::string("Checked.")}})}});
    Bagian b{"extra", "Extra", {}};
    b.blocks.push_back(blok_p("Before the text."));
    if (di == "p") b.blocks.push_back(blok_p(teks));
    if (di == "cell")
        b.blocks.push_back(blok_tabel("Small", {"No", "Name", "Value"},
                                      {{std::int64_t(1), teks, 2.5}, {std::int64_t(2), std::string("two"), 3.5}}));
    if (di == "rows") {
        // A table of many rows whose cell is taller than a page: the engine lays it out, its
        // header repeated on every page.
        Blok t = tabel_baris("Ground points", BARIS_LUKIS + 20, 3);
        t.rows[7][1] = teks;
        b.blocks.push_back(std::move(t));
    }
    if (di == "h") b.blocks.push_back(Blok{"h", teks, {}, {}, {}});
    if (di == "pre") b.blocks.push_back(Blok{"pre", teks, {}, {}, {}});
    b.blocks.push_back(blok_p("After the text."));
    L.push_back(std::move(b));
    return L;
}

// Every page of a PDF as pixels, by pdftoppm at the layout's resolution; none when it is missing.
std::optional<std::vector<QImage>> piksel_pdf(const std::string& pdf) {
    const QString exe = QStandardPaths::findExecutable("pdftoppm");
    if (exe.isEmpty()) return std::nullopt;
    const auto dir = std::filesystem::path(pdf).parent_path() / (std::filesystem::path(pdf).stem().string() + "-piksel");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    QProcess p;
    p.start(exe, {"-r", "150", QString::fromStdString(pdf), QString::fromStdString((dir / "p").string())});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return std::nullopt;
    std::vector<std::filesystem::path> nama;
    for (const auto& e : std::filesystem::directory_iterator(dir)) nama.push_back(e.path());
    std::sort(nama.begin(), nama.end());
    std::vector<QImage> out;
    for (const auto& n : nama) out.emplace_back(QString::fromStdString(n.string()));
    std::filesystem::remove_all(dir);
    return out;
}

// The PDF the rich-text engine prints of the report's final layout by itself.
void cetak_mesin(const Laporan& L, const std::string& judul, const std::string& path) {
    QPdfWriter w(QString::fromStdString(path));
    siapkan_writer(w, judul);
    auto doc = tata_pdf(L, judul, w);
    doc->print(&w);
}

}  // namespace

// A text that goes on over page breaks is printed once: the text read back from the PDF holds
// every word of it once and in order, wherever the report holds it, and every page looks
// exactly as the rich-text engine prints it.
TEST(ReportPdf, TextOverPageBreaksIsPrintedOnce) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils): the printed text is not read back";
    const auto dir = std::filesystem::temp_directory_path() / ("kavreno-pdf-once-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const bool piksel = !QStandardPaths::findExecutable("pdftoppm").isEmpty();
    for (const TeksPanjang k : {TeksPanjang{"notes", 20000, 1}, {"p", 3000, 1}, {"cell", 3000, 1}, {"rows", 3000, 1}, {"h", 1500, 2},
                               {"pre", 3000, 1}, {"report", 3000, 1}}) {
        SCOPED_TRACE(std::string(k.di) + ", " + std::to_string(k.kata) + " words");
        const Laporan L = laporan_teks(k, kata_bernomor(k.kata));
        const std::string pdf = (dir / "a.pdf").string(), mesin = (dir / "b.pdf").string();
        const int n = export_pdf(L, pdf, "Dam");
        ASSERT_GE(n, 3);
        const auto teks = teks_pdf(pdf, 0);
        ASSERT_TRUE(teks);
        std::vector<std::string> ingin;
        for (int i = 0; i < k.kali; ++i)
            for (const auto& w : kata_dibaca(kata_bernomor(k.kata))) ingin.push_back(w);
        const auto dibaca = kata_dibaca(*teks);
        EXPECT_EQ(dibaca.size(), ingin.size());
        EXPECT_TRUE(dibaca == ingin) << "the words are not printed once each and in order";
        if (!piksel) continue;
        cetak_mesin(L, "Dam", mesin);
        if (getenv("DBGKEEP")) { std::filesystem::copy_file(pdf, std::string("/tmp/dbg-") + k.di + "-a.pdf", std::filesystem::copy_options::overwrite_existing); std::filesystem::copy_file(mesin, std::string("/tmp/dbg-") + k.di + "-b.pdf", std::filesystem::copy_options::overwrite_existing); }
        const auto a = piksel_pdf(pdf), b = piksel_pdf(mesin);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->size(), std::size_t(n));
        ASSERT_EQ(a->size(), b->size());
        for (std::size_t i = 0; i < a->size(); ++i) EXPECT_TRUE((*a)[i] == (*b)[i]) << "page " << i + 1 << " looks different";
    }
    std::filesystem::remove_all(dir);
}

// A single word of many letters, broken over the lines of many pages, is printed letter for
// letter once.
TEST(ReportPdf, AWordOverManyPagesIsPrintedOnce) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils): the printed letters are not counted";
    const auto dir = std::filesystem::temp_directory_path() / ("kavreno-pdf-wordonce-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::size_t n = 200000;
    const std::string a = (dir / "a.pdf").string(), b = (dir / "b.pdf").string();
    ASSERT_GE(export_pdf(laporan_teks({"notes", 0, 1}, std::string(n, 'x')), a, "Dam"), 10);
    export_pdf(laporan_teks({"notes", 0, 1}, "Checked."), b, "Dam");
    const auto ta = teks_pdf(a, 0), tb = teks_pdf(b, 0);
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(hitung(*ta, 'x'), hitung(*tb, 'x') + n);
    std::filesystem::remove_all(dir);
}

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // also when CTest lists the tests
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
