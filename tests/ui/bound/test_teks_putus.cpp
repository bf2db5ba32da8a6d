// Display-only breaks in the text of rich-text views: where they go, what they never touch,
// and that taking them out gives the text back.
#include "ui/bound/teks_putus.hpp"
#include "ui/bound/widgets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kavreno::ui;

namespace {

// "|" stands for the display break in the expected texts.
QString dengan_putus(const char16_t* s) {
    QString t = QString::fromUtf16(s);
    t.replace(QLatin1Char('|'), QChar(PUTUS_TAMPIL));
    return t;
}

// The longest run of characters between break opportunities in the text of the HTML
// (tags not counted).
int runtun_terpanjang(const QString& html) {
    int terpanjang = 0, n = 0;
    bool tag = false;
    for (QChar c : html) {
        if (c == u'<') tag = true;
        else if (c == u'>') tag = false;
        else if (tag) continue;
        else if (c.unicode() == PUTUS_TAMPIL || c == u' ') n = 0;
        else terpanjang = std::max(terpanjang, ++n);
    }
    return terpanjang;
}

struct Kasus {
    const char* nama;
    const char16_t* html;
    const char16_t* hasil;
};

TEST(DisplayBreaks, GoIntoLongRunsOfTextOnly) {
    const std::vector<Kasus> kasus{
        {"a long word", u"<p>abcdefghij</p>", u"<p>abcd|efgh|ij</p>"},
        {"words no longer than the run", u"<p>abc defg hij</p>", u"<p>abc defg hij</p>"},
        {"a word of exactly the run", u"<p>abcd</p>", u"<p>abcd</p>"},
        {"attributes", u"<img src='data:image/png;base64,AAAAAAAAAAAAAAAA'/>ab", u"<img src='data:image/png;base64,AAAAAAAAAAAAAAAA'/>ab"},
        {"an attribute holding '>'", u"<a title=\"x>yyyyyyyy\">ab</a>", u"<a title=\"x>yyyyyyyy\">ab</a>"},
        {"an entity is one character", u"<p>ab&amp;cdef</p>", u"<p>ab&amp;c|def</p>"},
        {"an entity at the break", u"abcd&lt;e", u"abcd|&lt;e"},
        {"a lone ampersand", u"ab&cdef", u"ab&c|def"},
        {"a style sheet", u"<style>p.x{color:#123456;font:9pt}</style>abcdef", u"<style>p.x{color:#123456;font:9pt}</style>abcd|ef"},
        {"a comment", u"<!-- abcdefgh -->ab", u"<!-- abcdefgh -->ab"},
        {"a mark stays with its letter", u"abcd\u0301ef", u"abcd\u0301|ef"},
        {"a surrogate pair", u"abc\U0001F600de", u"abc\U0001F600|de"},
        {"a joiner", u"abc\u200Dde", u"abc\u200Dd|e"},
        {"a no-break space breaks nothing", u"ab\u00A0cdef", u"ab\u00A0c|def"},
        {"a line feed breaks", u"abcd\nefgh", u"abcd\nefgh"},
        {"a zero-width space already there", u"abcd\u200Befgh", u"abcd\u200Befgh"},
        {"a run over inline tags", u"<p>ab<b>cd</b>ef</p>", u"<p>ab<b>cd</b>|ef</p>"},
    };
    for (const Kasus& k : kasus)
        EXPECT_EQ(putus_html(QString::fromUtf16(k.html), 4), dengan_putus(k.hasil)) << k.nama;
}

TEST(DisplayBreaks, AMillionLettersComeBackWhole) {
    const QString kata(1000000, QLatin1Char('x'));
    const QString html = QStringLiteral("<html><head><style>p{margin:0}</style></head><body><p class='cover-note'><b>Notes.</b> ") +
                         kata + QStringLiteral("</p></body></html>");
    QString keluar = putus_html(html);
    EXPECT_LE(runtun_terpanjang(keluar), RUNTUN_TERPANJANG);
    EXPECT_GT(runtun_terpanjang(html), RUNTUN_TERPANJANG);
    EXPECT_EQ(keluar.count(QChar(PUTUS_TAMPIL)), (kata.size() - 1) / RUNTUN_TERPANJANG);
    keluar.remove(QChar(PUTUS_TAMPIL));
    EXPECT_EQ(keluar, html);
}

std::string ulang(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(ShownText, ALongTextShowsItsStartAfterWholeCharacters) {
    const std::size_t n = HURUF_TAMPIL;
    const std::string e = "\u00e9", emoji = "\U0001F600";
    const std::string ekor = " characters are shown here)";
    struct Potong {
        std::string teks, lanjut, hasil;
    };
    const std::vector<Potong> kasus{
        {std::string(n, 'x'), "", std::string(n, 'x')},
        {std::string(n + 1, 'x'), "", std::string(n, 'x') + "\u2026 (the first 10000 of 10001" + ekor},
        {std::string(3 * n, 'x'), "; kept", std::string(n, 'x') + "\u2026 (the first 10000 of 30000 characters are shown here; kept)"},
        // Two and four bytes a character: the characters are counted, none is halved.
        {ulang(e, n), "", ulang(e, n)},
        {ulang(e, n + 5), "", ulang(e, n) + "\u2026 (the first 10000 of 10005" + ekor},
        {ulang(emoji, n + 1), "", ulang(emoji, n) + "\u2026 (the first 10000 of 10001" + ekor},
    };
    for (const Potong& k : kasus) EXPECT_EQ(potong_tampil(k.teks, k.lanjut), k.hasil) << k.teks.size();
    // A tooltip that repeats a long name shows its start too.
    const QString nama(3 * n, QLatin1Char('n'));
    const QString awal = QString(n, QLatin1Char('n')) + QStringLiteral("\u2026 (the first 10000 of 30000") + QString::fromStdString(ekor);
    EXPECT_EQ(potong_tampil(nama), awal);
    EXPECT_EQ(plain_tip(nama), awal);
    EXPECT_EQ(plain_tip(QStringLiteral("a < b")), QStringLiteral("a < b"));
}

}  // namespace
