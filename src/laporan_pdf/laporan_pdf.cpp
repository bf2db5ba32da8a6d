#include "laporan_pdf.hpp"

#include "laporan/laporan_berkas.hpp"
#include "laporan/laporan_html.hpp"
#include "dasar/errors.hpp"
#include "project/dokumen/angka.hpp"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QRegularExpression>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

namespace kavreno::app {

namespace {

constexpr double ORPHAN_BAND = 0.12;
constexpr double PITA_HANTU = 48.0;

std::string normal(const QString& s) { return s.simplified().toStdString(); }

int halaman(double y, double tinggi) { return static_cast<int>(std::floor(y / tinggi)); }

// The key of a heading text: "4" of "4. Soils", "4.2" of "4.2 Model extent".
std::string kunci_judul(const std::string& t, int level) {
    if (level == 2) {
        auto p = t.find(". ");
        return p == std::string::npos ? std::string() : t.substr(0, p);
    }
    auto p = t.find(' ');
    return p == std::string::npos ? t : t.substr(0, p);
}

void semua_tabel(QTextFrame* f, std::vector<QTextTable*>& out) {
    for (QTextFrame* c : f->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(c)) out.push_back(t);
        semua_tabel(c, out);
    }
}

}  // namespace

std::vector<HeadingPosition> _headings(QTextDocument& doc) {
    std::vector<HeadingPosition> out;
    const double h = doc.pageSize().height();
    auto* lay = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int lvl = b.blockFormat().headingLevel();
        if (lvl != 2 && lvl != 3) continue;
        const double top = lay->blockBoundingRect(b).top();
        out.push_back({lvl, top, halaman(top, h) + 1, normal(b.text())});
    }
    return out;
}

std::vector<int> _page_numbers(const std::vector<HeadingPosition>& heads, const std::vector<std::pair<int, std::string>>& entries) {
    std::vector<int> out;
    std::size_t i = 0;
    for (const auto& [lvl, label] : entries) {
        const std::string want = normal(QString::fromStdString(label));
        while (i < heads.size() && !(heads[i].level == lvl + 1 && heads[i].text == want)) ++i;
        if (i == heads.size()) return {};
        out.push_back(heads[i].page);
        ++i;
    }
    return out;
}

std::set<std::string> _judul_yatim(QTextDocument& doc) {
    std::set<std::string> keys;
    const double h = doc.pageSize().height();
    auto* lay = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int lvl = b.blockFormat().headingLevel();
        if (lvl != 2 && lvl != 3) continue;
        const QRectF r = lay->blockBoundingRect(b);
        const int pg = halaman(r.top(), h);
        // The first block after the heading that holds content (the rule under a section
        // heading is no content of its own).
        QTextBlock n = b.next();
        while (n.isValid() && n.text().trimmed().isEmpty() && !n.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) &&
               lay->blockBoundingRect(n).height() < 2.0)
            n = n.next();
        if (n.isValid() && n.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) n = n.next();
        bool yatim = !n.isValid() || halaman(lay->blockBoundingRect(n).top(), h) > pg;
        if (lvl == 2 && std::fmod(r.top(), h) > h * (1.0 - ORPHAN_BAND)) yatim = true;
        if (pg == 0 || std::fmod(r.top(), h) < 1.0) continue;  // already at the top of its page
        if (yatim && n.isValid()) keys.insert(kunci_judul(normal(b.text()), lvl));
    }
    return keys;
}

namespace {

// One forced break of a laid-out document: the key of what it stands before (a heading
// number or "fig:" and the figure number), the bottom of the last text before it and the
// top of the break paragraph.
struct PecahTerukur {
    std::string kunci;
    double isi_bawah = 0.0;
    double atas = 0.0;
};

std::vector<PecahTerukur> pecah_terukur(QTextDocument& doc) {
    std::vector<PecahTerukur> out;
    static const QRegularExpression nomor(QStringLiteral("^(\\d+(?:\\.\\d+)*)\\.?\\s"));
    static const QRegularExpression caption(QStringLiteral("^Figure (\\d+)\\."));
    auto* lay = doc.documentLayout();
    std::optional<double> isi_bawah;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF rect = lay->blockBoundingRect(b);
        if ((b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && isi_bawah) {
            const QTextBlock berikut = b.next();
            std::string kunci;
            if (berikut.isValid()) {
                const auto m = nomor.match(berikut.text().trimmed());
                if (m.hasMatch()) kunci = m.captured(1).toStdString();
                else if (berikut.text().contains(QChar(0xFFFC)) && berikut.next().isValid()) {
                    const auto c = caption.match(berikut.next().text().trimmed());
                    if (c.hasMatch()) kunci = "fig:" + c.captured(1).toStdString();
                }
            }
            if (!kunci.empty()) out.push_back({kunci, *isi_bawah, rect.top()});
        }
        if (!b.text().trimmed().isEmpty()) isi_bawah = rect.bottom();
    }
    return out;
}

}  // namespace

std::set<std::string> _pecah_kosong(QTextDocument& doc, const std::set<std::string>& breaks) {
    std::set<std::string> out;
    // A forced break whose paragraph stands two or more pages below the last text before
    // it leaves the page between them empty: the content before it already ended at the
    // foot of a page, the break paragraph went over to the next page, and the break then
    // opened another one. Measured on the laid-out pages, so it holds however the page
    // came to be filled.
    const double h = doc.pageSize().height();
    if (h > 0)
        for (const PecahTerukur& p : pecah_terukur(doc))
            if (halaman(p.atas, h) - halaman(std::max(p.isi_bawah - 1.0, 0.0), h) >= 2) out.insert(p.kunci);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int lvl = b.blockFormat().headingLevel();
        if (lvl != 2 && lvl != 3) continue;
        const std::string k = kunci_judul(normal(b.text()), lvl);
        if (!breaks.count(k)) continue;
        QTextBlock p = b.previous();
        while (p.isValid() && p.blockFormat().headingLevel() == 0 &&
               (p.text().trimmed().isEmpty() || p.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)))
            p = p.previous();
        // A break right under another heading would leave that heading alone on a page.
        if (p.isValid() && (p.blockFormat().headingLevel() == 2 || p.blockFormat().headingLevel() == 3)) out.insert(k);
    }
    return out;
}

void _kepala_hantu(QTextDocument& doc) {
    const double ph = doc.pageSize().height();
    if (ph <= 0) return;
    auto* lay = doc.documentLayout();
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<QTextTable*> tabel;
        semua_tabel(doc.rootFrame(), tabel);
        std::vector<std::pair<QTextTable*, QTextTableFormat>> satu;
        QTextTable* geser = nullptr;
        QTextTableFormat gfmt;
        int glast = 0;
        double tambah = 0;
        for (QTextTable* t : tabel) {
            QTextTableFormat fmt = t->format();
            if (fmt.headerRowCount() <= 0 || t->rows() <= fmt.headerRowCount()) continue;
            const QRectF rect = lay->frameBoundingRect(t);
            const int akhir = halaman(rect.bottom(), ph);
            if (halaman(std::max(rect.bottom() - PITA_HANTU, 0.0), ph) == akhir) continue;
            const int last = t->rows() - 1;
            double bawah = 0;
            for (int c = 0; c < t->columns(); ++c)
                bawah = std::max(bawah, lay->blockBoundingRect(t->cellAt(last, c).lastCursorPosition().block()).bottom());
            const int hal_baris = halaman(bawah, ph);
            if (akhir <= hal_baris) continue;
            if (halaman(rect.top(), ph) == hal_baris) {
                satu.emplace_back(t, fmt);
                continue;
            }
            geser = t;
            gfmt = fmt;
            glast = last;
            tambah = (hal_baris + 1) * ph - bawah + 1;
            break;
        }
        for (auto& [t, fmt] : satu) {
            fmt.setHeaderRowCount(0);
            t->setFormat(fmt);
        }
        if (!geser) return;
        for (int c = 0; c < geser->columns(); ++c) {
            QTextTableCell cell = geser->cellAt(glast, c);
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            const double dasar = cf.hasProperty(QTextFormat::TableCellBottomPadding) ? cf.bottomPadding() : gfmt.cellPadding();
            cf.setBottomPadding(dasar + tambah);
            cell.setFormat(cf);
        }
    }
}

void _tanpa_margin_ekor(QTextDocument& doc) {
    const int n = doc.pageCount();
    if (n < 2) return;
    QTextCursor c(doc.lastBlock());
    const QTextBlockFormat asli = c.blockFormat();
    QTextBlockFormat f = asli;
    f.setLineHeight(100.0, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(f);
    if (doc.pageCount() >= n) c.setBlockFormat(asli);
}

std::string huruf_laporan() {
    const QStringList ada = QFontDatabase::families();
    for (const QString& f : {QString::fromUtf8(FONT.data(), qsizetype(FONT.size())), QStringLiteral("Liberation Sans")})
        if (ada.contains(f)) return f.toStdString();
    return std::string(FONT);
}

double skala_gambar(QPaintDevice& device) {
    QTextDocument d;
    d.documentLayout()->setPaintDevice(&device);
    QImage contoh(10, 10, QImage::Format_ARGB32);
    contoh.fill(Qt::white);
    d.addResource(QTextDocument::ImageResource, QUrl("probe:0"), contoh);
    // 9600 pixels: the laid-out size is a whole number, so the ratio comes out exact for
    // the usual resolutions (150 against 96 dpi gives 15000, a ratio of 1.5625).
    QTextImageFormat f;
    f.setName(QStringLiteral("probe:0"));
    f.setWidth(9600);
    f.setHeight(9600);
    QTextCursor(&d).insertImage(f);
    QTextObjectInterface* h = d.documentLayout()->handlerForObject(QTextFormat::ImageObject);
    if (!h) return 1.0;
    const double w = h->intrinsicSize(&d, 0, f).width();
    return w > 0 ? w / 9600.0 : 1.0;
}

std::pair<std::string, std::string> kaki_halaman(const std::string& title, int page) {
    return {title, "Page " + project::teks_int(page)};
}

void cetak_laporan(QTextDocument& doc, QPdfWriter& writer, const std::string& title) {
    QPainter p(&writer);
    const QSizeF ps = doc.pageSize();
    const int n = doc.pageCount();
    QFont kecil(QString::fromStdString(huruf_laporan()));
    kecil.setPointSizeF(7.0);
    const QFontMetricsF fm(kecil, &writer);
    // The footer sits in the bottom margin, a third of the way down it, so the pages that
    // were measured are the pages that are printed.
    const double margin = PAGE_MARGIN_MM / 25.4 * writer.resolution();
    const double garis = ps.height() + margin / 3.0 + fm.ascent();
    for (int i = 0; i < n; ++i) {
        if (i > 0) writer.newPage();
        p.save();
        p.translate(0, -i * ps.height());
        // Clipped to the page's height only: the outer borders of a full-width table lie on
        // the edge of the text width and are not cut off.
        const QRectF view(-margin, i * ps.height(), ps.width() + 2 * margin, ps.height());
        p.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
        if (i == 0) continue;  // the cover carries no footer
        const auto [kiri, kanan] = kaki_halaman(title, i + 1);
        p.setFont(kecil);
        p.setPen(QColor(QString::fromLatin1("#") + QString::fromLatin1(MUTED.data(), qsizetype(MUTED.size()))));
        const QString k = fm.elidedText(QString::fromStdString(kiri), Qt::ElideRight, ps.width() * 0.7);
        p.drawText(QPointF(0, garis), k);
        const QString r = QString::fromStdString(kanan);
        p.drawText(QPointF(ps.width() - fm.horizontalAdvance(r), garis), r);
    }
}

std::unique_ptr<QTextDocument> tata_pdf(const Laporan& report, const std::string& title, QPdfWriter& writer) {
    const Rencana rencana = _plan(report);
    const auto entries = _toc_entries(rencana.plan);
    auto new_doc = [&]() {
        auto doc = std::make_unique<QTextDocument>();
        // The layout measures fonts on the PDF writer itself (150 dpi), so the pages
        // that are measured do not depend on the screen the program runs on.
        doc->documentLayout()->setPaintDevice(&writer);
        doc->setDocumentMargin(0);
        // Lines break between words only, never inside one: a column is at least as wide
        // as its longest word or number ("-16.075" never prints as "-16.07" and "5").
        QTextOption wrap = doc->defaultTextOption();
        wrap.setWrapMode(QTextOption::WordWrap);
        doc->setDefaultTextOption(wrap);
        long no = 0;
        for (const Bagian& b : report)
            for (const Blok& bl : b.blocks)
                if (bl.jenis == "image" && !bl.png.empty())
                    doc->addResource(QTextDocument::ImageResource, QUrl("report-image:" + QString::number(++no)),
                                     QImage::fromData(reinterpret_cast<const uchar*>(bl.png.data()), int(bl.png.size()), "PNG"));
        const std::string& lg = LOGO_PATH();
        if (!lg.empty() && std::filesystem::is_regular_file(lg))
            doc->addResource(QTextDocument::ImageResource, QUrl("report-logo:0"), QImage(QString::fromStdString(lg)));
        doc->setPageSize(QSizeF(writer.width(), writer.height()));
        return doc;
    };
    OpsiHtml o;
    // Figures fill a box of 1000 x 680 layout units (device pixels at 150 dpi). The layout
    // enlarges every picture by the device's resolution against the screen's, so the HTML
    // states the box that comes out at that size; a picture stated at 1000 would be drawn
    // about 1560 units wide and cut off at the right edge of the page.
    const double sk = skala_gambar(writer);
    o.image_width = std::nearbyint(1000.0 / sk);
    o.image_height = std::nearbyint(680.0 / sk);
    o.embed_images = false;
    o.font_family = keluarga_css(huruf_laporan());
    auto tata = [&](const std::set<std::string>& brk, const std::vector<int>& hal) {
        o.break_before = brk;
        if (hal.empty()) o.page_numbers.reset();
        else {
            o.page_numbers.emplace();
            for (int h : hal) o.page_numbers->push_back(project::teks_int(h));
        }
        auto doc = new_doc();
        doc->setHtml(QString::fromStdString(_report_html(report, title, o)));
        _kepala_hantu(*doc);
        return doc;
    };
    auto doc = tata({}, {});
    std::set<std::string> breaks = _judul_yatim(*doc), ditata;
    for (int pass = 0; pass < 8 && breaks != ditata; ++pass) {
        doc = tata(breaks, {});
        ditata = breaks;
        for (const auto& k : _pecah_kosong(*doc, breaks)) breaks.erase(k);
        for (const auto& k : _judul_yatim(*doc)) breaks.insert(k);
    }
    if (breaks != ditata) doc = tata(breaks, {});
    // A key measured on an early layout may no longer be needed once the breaks before it
    // have moved the text down (a sub-heading stranded at a page foot that now follows its
    // section heading on a fresh page): its break would leave most of a page empty. Each key
    // is tried away once and stays away when the layout without it strands no heading,
    // leaves no blank page and is no longer. Only breaks after a page that is less than
    // three quarters full are tried, so a report that needs none of this costs nothing.
    std::vector<std::string> longgar;
    const double ph = doc->pageSize().height();
    for (const PecahTerukur& p : pecah_terukur(*doc))
        if (breaks.count(p.kunci) && halaman(p.atas, ph) - halaman(std::max(p.isi_bawah - 1.0, 0.0), ph) == 1 &&
            p.isi_bawah - ph * halaman(std::max(p.isi_bawah - 1.0, 0.0), ph) < 0.75 * ph)
            longgar.push_back(p.kunci);
    for (const std::string& k : longgar) {
        std::set<std::string> tanpa = breaks;
        tanpa.erase(k);
        // Headings that the text moving up strands further on get their own breaks.
        for (int ulang = 0; ulang < 3; ++ulang) {
            auto d = tata(tanpa, {});
            const auto yatim = _judul_yatim(*d);
            if (d->pageCount() > doc->pageCount() || tanpa.count(k) || !_pecah_kosong(*d, tanpa).empty()) break;
            if (std::includes(tanpa.begin(), tanpa.end(), yatim.begin(), yatim.end())) {
                breaks = std::move(tanpa);
                doc = std::move(d);
                break;
            }
            tanpa.insert(yatim.begin(), yatim.end());
        }
    }
    // Keys that still leave a blank page on the final layout go (the passes may end on a
    // layout that was not measured again).
    for (int k = 0; k < 2; ++k) {
        const auto kosong = _pecah_kosong(*doc, breaks);
        bool berubah = false;
        for (const auto& key : kosong) berubah = breaks.erase(key) > 0 || berubah;
        if (!berubah) break;
        doc = tata(breaks, {});
    }
    // The contents page numbers: laid out with them, then checked that writing them
    // moved no heading (a second layout settles a contents page that grew).
    std::vector<int> hal = _page_numbers(_headings(*doc), entries);
    for (int k = 0; k < 2 && !hal.empty(); ++k) {
        doc = tata(breaks, hal);
        std::vector<int> lagi = _page_numbers(_headings(*doc), entries);
        if (lagi == hal) break;
        hal = lagi;
    }
    _tanpa_margin_ekor(*doc);
    return doc;
}

int export_pdf(const Laporan& report, const std::string& path, const std::string& title) {
    int pages = 0;
    atomic_output(path, [&](const std::string& tmp) {
        // Qt's PDF writer says nothing when a write to its file fails (a full disk), so
        // the document is made in memory and written out by a writer that checks every
        // write and the sync.
        QByteArray pdf;
        {
            QBuffer buf(&pdf);
            buf.open(QIODevice::WriteOnly);
            auto writer = std::make_unique<QPdfWriter>(&buf);
            siapkan_writer(*writer, title);
            auto doc = tata_pdf(report, title, *writer);
            pages = doc->pageCount();
            cetak_laporan(*doc, *writer, title);
        }
        if (pdf.isEmpty())
            throw kavreno::OsError(kavreno::OsError::Kind::Other, 0,
                                   "The PDF could not be written. Check that the disk has free space and the folder is writable.");
        tulis_berkas_penuh(tmp, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), path);
    });
    return pages;
}

void export_report(const Laporan& report, const std::string& path, const std::string& title) {
    if (!tulis_laporan_tanpa_pdf(report, path, title)) export_pdf(report, path, title);
}

void siapkan_writer(QPdfWriter& w, const std::string& title) {
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM), QPageLayout::Millimeter);
    w.setResolution(150);
    w.setTitle(QString::fromStdString(title));
    w.setCreator(QString::fromUtf8(__app_name__.data(), qsizetype(__app_name__.size())));
}

}  // namespace kavreno::app
