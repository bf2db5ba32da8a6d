#include "tabel_pdf.hpp"

#include "laporan/laporan_berkas.hpp"
#include "laporan/laporan_html.hpp"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace kavreno::app {

namespace {

constexpr int OBJEK_TABEL = QTextFormat::UserObject + 1;
constexpr int P_TABEL = QTextFormat::UserProperty + 1;
constexpr int P_DARI = QTextFormat::UserProperty + 2;
constexpr int P_SAMPAI = QTextFormat::UserProperty + 3;
constexpr int P_LANJUT = QTextFormat::UserProperty + 4;

// A page piece is fitted this far short of the page foot, so that the layout's rounding
// never sends it over to the next page.
constexpr double SELA = 1.0;


// A cell's text as the rich-text engine shows the HTML of it: runs of white space one
// space, none at the ends.
QString teks_tampil(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool spasi = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            spasi = !out.empty();
            continue;
        }
        if (spasi) out += ' ';
        spasi = false;
        out += c;
    }
    return QString::fromStdString(out);
}

// The widest piece of a text between spaces and the zero-width spaces put into a long word
// (utuh: the width of the whole text): about the narrowest its column can be.
double lebar_kata(const QFontMetricsF& fm, const QString& t, double utuh) {
    const QChar pisah[] = {QChar(u' '), QChar(u'\u200B')};
    if (!t.contains(pisah[0]) && !t.contains(pisah[1])) return utuh;  // one word: the whole text, already measured
    double w = 0.0;
    qsizetype awal = 0;
    for (qsizetype i = 0; i <= t.size(); ++i)
        if (i == t.size() || t[i] == pisah[0] || t[i] == pisah[1]) {
            w = std::max(w, fm.horizontalAdvance(t.mid(awal, i - awal)));
            awal = i + 1;
        }
    return w;
}

// The lines of a text broken as the rich-text engine breaks a cell's paragraph.
int jumlah_baris(const QString& t, const QFont& f, QPaintDevice& dev, double lebar) {
    QTextLayout l(t, f, &dev);
    QTextOption o;
    o.setWrapMode(QTextOption::WordWrap);
    l.setTextOption(o);
    l.beginLayout();
    int n = 0;
    for (QTextLine ln = l.createLine(); ln.isValid(); ln = l.createLine()) {
        ln.setLineWidth(lebar);
        ++n;
    }
    l.endLayout();
    return std::max(n, 1);
}

QTextBlock blok_sel(QTextTable* t, int r, int c) { return t->cellAt(r, c).firstCursorPosition().block(); }

QTextCharFormat format_huruf(const QTextBlock& b) {
    QTextCursor c(b);
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat();
}

// Draws the pieces of the drawn tables where the layout puts their objects.
class PelukisTabel : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    PelukisTabel(std::vector<std::shared_ptr<const TabelUkur>> t, double lebar, QObject* induk)
        : QObject(induk), tabel(std::move(t)), lebar_(lebar) {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& f) override {
        const TabelUkur* t = cari(f);
        if (!t) return {};
        return {lebar_, t->tinggi_potongan(std::size_t(f.property(P_DARI).toLongLong()), std::size_t(f.property(P_SAMPAI).toLongLong()),
                                           f.boolProperty(P_LANJUT))};
    }

    void drawObject(QPainter* p, const QRectF& rect, QTextDocument*, int, const QTextFormat& f) override {
        const TabelUkur* t = cari(f);
        if (!t) return;
        // The layout also hands over a piece that only touches the page (the next page's
        // first piece at its foot): its top border would show there.
        if (p->hasClipping()) {
            const QRectF clip = p->clipBoundingRect();
            if (rect.top() >= clip.bottom() - 0.5 || rect.bottom() <= clip.top() + 0.5) return;
        }
        lukis_potongan(*p, *t, std::size_t(f.property(P_DARI).toLongLong()), std::size_t(f.property(P_SAMPAI).toLongLong()),
                       f.boolProperty(P_LANJUT), rect.topLeft());
    }

private:
    const TabelUkur* cari(const QTextFormat& f) const {
        const long long i = f.property(P_TABEL).toLongLong();
        if (i < 0 || i >= static_cast<long long>(tabel.size())) return nullptr;
        return tabel[std::size_t(i)].get();
    }

    std::vector<std::shared_ptr<const TabelUkur>> tabel;
    double lebar_;
};

}  // namespace

QColor warna(std::string_view rrggbb) {
    return QColor(QString::fromLatin1("#") + QString::fromLatin1(rrggbb.data(), qsizetype(rrggbb.size())));
}

double atas_blok(QAbstractTextDocumentLayout* lay, const QTextBlock& b) {
    double top = lay->blockBoundingRect(b).top();
    const QTextLayout* l = b.layout();
    if (l && l->lineCount() > 0) top += l->lineAt(0).y();
    return top;
}

double TabelUkur::tinggi_baris(int k) const { return std::floor(satu + (k - 1) * garis + 1e-6); }

double TabelUkur::tinggi_potongan(std::size_t dari, std::size_t sampai, bool lanjut) const {
    double h = kepala + (lanjut ? sambung : 0.0);
    for (std::size_t r = dari; r < sampai && r < tinggi.size(); ++r) h += tinggi[r];
    return h;
}

std::shared_ptr<const TabelUkur> ukur_tabel(const Blok& b, QPaintDevice& device, const std::string& css, double lebar,
                                            double tinggi_halaman) {
    const std::size_t nk = b.header.size();
    if (b.jenis != "table" || b.rows.size() <= BARIS_LUKIS || nk < 2 || lebar <= 0 || tinggi_halaman <= 0) return nullptr;
    auto t = std::make_shared<TabelUkur>();
    const std::size_t n = b.rows.size();
    t->sel.resize(n);
    std::vector<std::vector<bool>> angka(n, std::vector<bool>(nk, false));
    for (std::size_t r = 0; r < n; ++r) {
        t->sel[r].resize(nk);
        for (std::size_t c = 0; c < nk && c < b.rows[r].size(); ++c) {
            t->sel[r][c] = teks_tampil(teks_sel(b.rows[r][c]));
            angka[r][c] = sel_angka(b.rows[r][c]);
        }
    }
    // The sample laid out by the rich-text engine: the header, the rows that make each
    // column widest (by their widest word and by their whole text: the engine sizes the
    // columns from these alone), and three rows of our own of one, two and one lines, which
    // give the height of a line and of a row's paddings.
    auto lay_out = [&](const std::vector<std::size_t>& baris, QTextDocument& d) -> QTextTable* {
        d.documentLayout()->setPaintDevice(&device);
        d.setDocumentMargin(0);
        QTextOption wrap = d.defaultTextOption();
        wrap.setWrapMode(QTextOption::WordWrap);
        d.setDefaultTextOption(wrap);
        d.setTextWidth(lebar);
        std::string html = _html_tabel(b, &baris);
        std::string sendiri;
        for (const char* isi : {"0", "0<br/>0", "0"}) {
            sendiri += "<tr>";
            for (std::size_t c = 0; c < nk; ++c) sendiri += std::string("<td>") + isi + "</td>";
            sendiri += "</tr>";
        }
        html.insert(html.rfind("</tbody>"), sendiri);
        d.setHtml(QString::fromStdString("<html><head><meta charset='utf-8'/><style>" + css + "</style></head><body>" + html +
                                         "</body></html>"));
        for (QTextFrame* f : d.rootFrame()->childFrames())
            if (auto* tb = qobject_cast<QTextTable*>(f)) return tb;
        return nullptr;
    };
    QTextDocument awal;
    QTextTable* ta = lay_out({0}, awal);
    if (!ta || ta->columns() != int(nk) || ta->rows() != 5) return nullptr;
    t->huruf = format_huruf(blok_sel(ta, 2, 0)).font();
    const QFontMetricsF fm(t->huruf, &device);
    // The widest rows of each column, three of each kind; each cell's width is kept for the
    // row heights below.
    std::vector<double> lebar_sel(n * nk, 0.0);
    std::vector<std::size_t> pilih{0, 1};
    for (std::size_t c = 0; c < nk; ++c) {
        std::vector<std::pair<double, std::size_t>> utuh, kata;
        for (std::size_t r = 0; r < n; ++r) {
            const QString& s = t->sel[r][c];
            if (s.isEmpty()) continue;
            const double w = lebar_sel[r * nk + c] = fm.horizontalAdvance(s);
            utuh.emplace_back(-w, r);
            kata.emplace_back(angka[r][c] ? -w : -lebar_kata(fm, s, w), r);
        }
        for (auto* v : {&utuh, &kata}) {
            const std::size_t k = std::min<std::size_t>(3, v->size());
            std::partial_sort(v->begin(), v->begin() + std::ptrdiff_t(k), v->end());
            for (std::size_t i = 0; i < k; ++i) pilih.push_back((*v)[i].second);
        }
    }
    std::sort(pilih.begin(), pilih.end());
    pilih.erase(std::unique(pilih.begin(), pilih.end()), pilih.end());
    QTextDocument contoh;
    QTextTable* tb = lay_out(pilih, contoh);
    const int nr = int(pilih.size()) + 4;
    if (!tb || tb->columns() != int(nk) || tb->rows() != nr) return nullptr;
    auto* lay = contoh.documentLayout();
    auto atas = [&](int r) {
        double y = lay->blockBoundingRect(blok_sel(tb, r, 0)).top();
        for (std::size_t c = 1; c < nk; ++c) y = std::min(y, lay->blockBoundingRect(blok_sel(tb, r, int(c))).top());
        return y;
    };
    // A cell of k lines is as high as its first line and k - 1 line spacings; the engine
    // keeps whole units of a row's height.
    const int s1 = nr - 3;
    const QTextLayout* l1 = blok_sel(tb, s1, 0).layout();
    const QTextLayout* l2 = blok_sel(tb, s1 + 1, 0).layout();
    if (!l1 || !l2 || l1->lineCount() != 1 || l2->lineCount() != 2) return nullptr;
    t->satu = atas(s1 + 1) - atas(s1);
    t->garis = l2->lineAt(1).y() - l2->lineAt(0).y();
    t->celah = t->satu - t->garis;
    t->kepala = atas(1) - atas(0);
    if (!(t->garis > 0) || !(t->celah >= 0) || !(t->kepala > 0) || t->tinggi_baris(2) != atas(s1 + 2) - atas(s1 + 1)) return nullptr;
    // The columns: their text boxes from the header cells, their edges half way between.
    for (std::size_t c = 0; c < nk; ++c) {
        const QRectF r = lay->blockBoundingRect(blok_sel(tb, 0, int(c)));
        t->kiri.push_back(r.left());
        t->lebar.push_back(r.width());
    }
    const double separuh = (t->kiri[1] - (t->kiri[0] + t->lebar[0])) / 2.0;
    if (!(separuh >= 0)) return nullptr;
    t->batas.push_back(t->kiri[0] - separuh);
    for (std::size_t c = 0; c + 1 < nk; ++c) t->batas.push_back((t->kiri[c] + t->lebar[c] + t->kiri[c + 1]) / 2.0);
    t->batas.push_back(t->kiri[nk - 1] + t->lebar[nk - 1] + separuh);
    t->tebal = device.logicalDpiY() / 96.0;
    // The header as the engine broke its lines, from the top of its row.
    const double y0 = atas(0) - t->celah / 2.0;
    for (std::size_t c = 0; c < nk; ++c) {
        const QTextBlock bl = blok_sel(tb, 0, int(c));
        const QRectF r = lay->blockBoundingRect(bl);
        for (int i = 0; i < bl.layout()->lineCount(); ++i) {
            const QTextLine ln = bl.layout()->lineAt(i);
            t->judul.push_back({bl.text().mid(ln.textStart(), ln.textLength()), r.left() + ln.naturalTextRect().left(),
                                r.top() - y0 + ln.y() + ln.ascent()});
        }
    }
    const QTextCharFormat fk = format_huruf(blok_sel(tb, 0, 0));
    t->huruf_kepala = fk.font();
    t->tinta_kepala = fk.foreground().color();
    const QTextBlock bb = blok_sel(tb, s1, 0);
    t->tinta = format_huruf(bb).foreground().color();
    t->dasar = bb.layout()->lineAt(0).y() + bb.layout()->lineAt(0).ascent();
    for (const std::string& a : _alignment(b.header, b.rows))
        t->rata.push_back(a == "right" ? int(Qt::AlignRight) : a == "center" ? int(Qt::AlignHCenter) : int(Qt::AlignLeft));
    // The space the engine leaves above the header it repeats on the next page: the sample
    // laid out on pages that break it after its first rows.
    {
        const double h2 = atas(3) - t->celah / 2.0;
        contoh.setPageSize(QSizeF(lebar, h2));
        for (int r = 1; r < nr; ++r)
            if (atas(r) >= h2) {
                t->sambung = std::max(0.0, atas(r) - t->celah / 2.0 - t->kepala - h2);
                break;
            }
        contoh.setPageSize(QSizeF(lebar, -1));
    }
    // Every row's lines and height.
    t->tinggi.resize(n);
    t->baris_teks.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        int k = 1;
        for (std::size_t c = 0; c < nk; ++c) {
            const QString& s = t->sel[r][c];
            if (s.isEmpty() || angka[r][c] || lebar_sel[r * nk + c] <= t->lebar[c]) continue;
            k = std::max(k, jumlah_baris(s, t->huruf, device, t->lebar[c]));
        }
        if (k > 0xFFFF) return nullptr;
        t->baris_teks[r] = static_cast<std::uint16_t>(k);
        t->tinggi[r] = t->tinggi_baris(k);
        // A row that would fill half a page is left to the engine, which splits it.
        if (t->kepala + t->tinggi[r] > tinggi_halaman / 2) return nullptr;
    }
    // The sample's rows must stand where these heights put them; otherwise the measuring
    // does not foresee this table and the engine lays it out.
    for (std::size_t i = 0; i < pilih.size(); ++i)
        if (std::abs(atas(int(i) + 2) - atas(int(i) + 1) - t->tinggi[pilih[i]]) > 0.5) return nullptr;
    return t;
}

std::vector<std::pair<std::size_t, std::size_t>> potong_halaman(const TabelUkur& t, double turun, double tinggi_halaman) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    const std::size_t n = t.tinggi.size();
    const double penuh = tinggi_halaman - SELA;
    double sisa = penuh - turun;
    bool lanjut = false;
    for (std::size_t r = 0; r < n;) {
        const std::size_t dari = r;
        double h = t.kepala + (lanjut ? t.sambung : 0.0);
        while (r < n && h + t.tinggi[r] <= sisa) h += t.tinggi[r++];
        if (r == dari) {
            // Not even one row fits under the header: the first piece starts the next page
            // (a row taller than a page, which a measured table never has, stands alone).
            if (sisa < penuh) {
                sisa = penuh;
                continue;
            }
            ++r;
        }
        out.emplace_back(dari, r);
        sisa = penuh;
        lanjut = true;
    }
    return out;
}

void pasang_tabel(QTextDocument& doc, const std::vector<std::shared_ptr<const TabelUkur>>& tabel) {
    if (tabel.empty()) return;
    const double ph = doc.pageSize().height();
    auto* lay = doc.documentLayout();
    lay->registerHandler(OBJEK_TABEL, new PelukisTabel(tabel, doc.pageSize().width(), &doc));
    const QString jangkar = QString::fromUtf8(JANGKAR_TABEL.data(), qsizetype(JANGKAR_TABEL.size()));
    // The engine lays a document out lazily, and a lazy layout loses its place when text is
    // put in ahead of where it has got to (what follows is then laid out and drawn wrongly,
    // or not drawn): the document is laid out to its end before the first edit, and each
    // edit lays out again what follows it.
    doc.pageCount();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.length() != 2) continue;  // one character and the paragraph end
        const QTextBlock::iterator it = b.begin();
        if (it.atEnd()) continue;
        const QStringList nama = it.fragment().charFormat().anchorNames();
        if (nama.size() != 1 || !nama[0].startsWith(jangkar)) continue;
        bool ok = false;
        const long long i = nama[0].mid(jangkar.size()).toLongLong(&ok) - 1;
        if (!ok || i < 0 || i >= static_cast<long long>(tabel.size()) || !tabel[std::size_t(i)]) continue;
        const TabelUkur& t = *tabel[std::size_t(i)];
        // Where the table begins on its page: the paragraph's first line, laid out with the
        // table's top margin. The pieces share its margins: the top one above the first, the
        // bottom one below the last.
        QTextBlockFormat bf = b.blockFormat();
        // The engine keeps a table's bottom margin apart from the top margin of the paragraph
        // after it, where it lets the margins of two paragraphs overlap.
        double margin_bawah = bf.bottomMargin();
        if (const QTextBlock nx = b.next(); nx.isValid() && QTextCursor(nx).currentFrame() == doc.rootFrame())
            margin_bawah += nx.blockFormat().topMargin();
        bf.setBottomMargin(0);
        bf.setLineHeight(100.0, QTextBlockFormat::ProportionalHeight);
        QTextCursor c(b);
        const double y = atas_blok(lay, b);
        const auto potongan = potong_halaman(t, y - ph * std::floor(y / ph), ph);
        c.beginEditBlock();
        for (std::size_t k = 0; k < potongan.size(); ++k) {
            QTextBlockFormat f = bf;
            if (k > 0) f.setTopMargin(0);
            if (k + 1 == potongan.size()) f.setBottomMargin(margin_bawah);
            if (k == 0) {
                c.setBlockFormat(f);
                c.movePosition(QTextCursor::StartOfBlock);
                c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            } else {
                c.insertBlock(f, QTextCharFormat());
            }
            QTextCharFormat o;
            o.setObjectType(OBJEK_TABEL);
            o.setProperty(P_TABEL, i);
            o.setProperty(P_DARI, static_cast<long long>(potongan[k].first));
            o.setProperty(P_SAMPAI, static_cast<long long>(potongan[k].second));
            o.setProperty(P_LANJUT, k > 0);
            c.insertText(QString(QChar::ObjectReplacementCharacter), o);
        }
        c.endEditBlock();
        b = c.block();
    }
}

std::optional<PotonganTabel> potongan_tabel(const QTextBlock& b) {
    if (b.length() != 2) return std::nullopt;
    const QTextBlock::iterator it = b.begin();
    if (it.atEnd()) return std::nullopt;
    const QTextCharFormat f = it.fragment().charFormat();
    if (f.objectType() != OBJEK_TABEL) return std::nullopt;
    return PotonganTabel{int(f.property(P_TABEL).toLongLong()), std::size_t(f.property(P_DARI).toLongLong()),
                         std::size_t(f.property(P_SAMPAI).toLongLong()), f.boolProperty(P_LANJUT)};
}

void lukis_potongan(QPainter& p, const TabelUkur& t, std::size_t dari, std::size_t sampai, bool lanjut, QPointF atas) {
    if (t.batas.empty()) return;
    sampai = std::min(sampai, t.tinggi.size());
    p.save();
    p.translate(atas.x(), atas.y() + (lanjut ? t.sambung : 0.0));
    const double kiri = t.batas.front(), kanan = t.batas.back();
    const double bawah = t.tinggi_potongan(dari, sampai, false);
    // Backgrounds first, then the text, then the borders over them.
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(kiri, 0, kanan - kiri, t.kepala), warna(HEAD_BG));
    double y = t.kepala;
    for (std::size_t r = dari; r < sampai; ++r) {
        p.fillRect(QRectF(kiri, y, kanan - kiri, t.tinggi[r]), r % 2 == 0 ? QColor(Qt::white) : warna(STRIPE));
        y += t.tinggi[r];
    }
    p.setFont(t.huruf_kepala);
    p.setPen(t.tinta_kepala);
    for (const auto& j : t.judul) p.drawText(QPointF(j.x, j.y), j.teks);
    p.setFont(t.huruf);
    p.setPen(t.tinta);
    const QFontMetricsF fm(t.huruf, p.device());
    y = t.kepala;
    for (std::size_t r = dari; r < sampai; ++r) {
        const double isi = y + t.celah / 2.0;
        for (std::size_t c = 0; c < t.kiri.size(); ++c) {
            const QString& s = t.sel[r][c];
            if (s.isEmpty()) continue;
            const double w = fm.horizontalAdvance(s);
            if (t.baris_teks[r] == 1 || w <= t.lebar[c]) {
                double x = t.kiri[c];
                if (t.rata[c] == Qt::AlignRight) x += t.lebar[c] - w;
                else if (t.rata[c] == Qt::AlignHCenter) x += (t.lebar[c] - w) / 2.0;
                p.drawText(QPointF(x, isi + t.dasar), s);
                continue;
            }
            QTextLayout l(s, t.huruf, p.device());
            QTextOption o;
            o.setWrapMode(QTextOption::WordWrap);
            o.setAlignment(Qt::Alignment(t.rata[c]));
            l.setTextOption(o);
            l.beginLayout();
            int k = 0;
            for (QTextLine ln = l.createLine(); ln.isValid(); ln = l.createLine(), ++k) {
                ln.setLineWidth(t.lebar[c]);
                ln.setPosition(QPointF(0, k * t.garis));
            }
            l.endLayout();
            for (int i = 0; i < l.lineCount(); ++i) {
                const QTextLine ln = l.lineAt(i);
                p.drawText(QPointF(t.kiri[c] + ln.naturalTextRect().left(), isi + ln.y() + t.dasar), s.mid(ln.textStart(), ln.textLength()));
            }
        }
        y += t.tinggi[r];
    }
    QPen pen(warna(CELL_EDGE));
    pen.setWidthF(t.tebal);
    p.setPen(pen);
    y = t.kepala;
    for (std::size_t r = dari; r < sampai; ++r) {
        y += t.tinggi[r];
        p.drawLine(QPointF(kiri, y), QPointF(kanan, y));
    }
    for (double x : t.batas) p.drawLine(QPointF(x, t.kepala), QPointF(x, bawah));
    pen.setColor(warna("8FA5B5"));
    p.setPen(pen);
    p.drawRect(QRectF(kiri, 0, kanan - kiri, t.kepala));
    for (double x : t.batas) p.drawLine(QPointF(x, 0), QPointF(x, t.kepala));
    p.restore();
}

}  // namespace kavreno::app

#include "tabel_pdf.moc"
