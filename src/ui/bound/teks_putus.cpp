#include "ui/bound/teks_putus.hpp"

#include "laporan_pdf/laporan_pdf.hpp"
#include "project/core/teks_angka.hpp"

#include <QPlainTextEdit>
#include <QTextOption>

#include <algorithm>

namespace kavreno::ui {

using app::boleh_sebelum;
using app::memutus;

namespace {

bool mulai_dengan(const QString& s, qsizetype i, QLatin1StringView kata) {
    return s.size() - i >= kata.size() && QStringView(s).mid(i, kata.size()).compare(kata, Qt::CaseInsensitive) == 0;
}

// The end (one past '>') of the tag that opens at i, quoted attribute values skipped.
qsizetype akhir_tag(const QString& s, qsizetype i) {
    QChar kutip;
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        const QChar c = s[j];
        if (!kutip.isNull()) {
            if (c == kutip) kutip = QChar();
        } else if (c == u'"' || c == u'\'') {
            kutip = c;
        } else if (c == u'>') {
            return j + 1;
        }
    }
    return s.size();
}

// The end of the entity that opens at i ("&amp;", "&#8203;"), or i when none opens there.
qsizetype akhir_entitas(const QString& s, qsizetype i) {
    for (qsizetype j = i + 1; j < s.size() && j - i <= 32; ++j) {
        const QChar c = s[j];
        if (c == u';') return j > i + 1 ? j + 1 : i;
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'#') return i;
    }
    return i;
}

}  // namespace

QString putus_html(const QString& html, int n) {
    if (n < 1) n = 1;
    QString out;
    out.reserve(html.size() + html.size() / n + 16);
    int runtun = 0;
    char16_t sebelum = 0;
    qsizetype i = 0;
    const qsizetype ujung = html.size();
    while (i < ujung) {
        const QChar c = html[i];
        if (c == u'<') {
            qsizetype j;
            if (mulai_dengan(html, i, QLatin1StringView("<!--"))) {
                j = html.indexOf(QLatin1StringView("-->"), i + 4);
                j = j < 0 ? ujung : j + 3;
            } else {
                j = akhir_tag(html, i);
                // The contents of a style sheet or a script are no text that is shown.
                for (QLatin1StringView isi : {QLatin1StringView("style"), QLatin1StringView("script")}) {
                    if (mulai_dengan(html, i + 1, isi) && i + 1 + isi.size() < ujung &&
                        !html[i + 1 + isi.size()].isLetterOrNumber()) {
                        const qsizetype tutup = html.indexOf(QLatin1StringView("</") + isi, j, Qt::CaseInsensitive);
                        j = tutup < 0 ? ujung : akhir_tag(html, tutup);
                    }
                }
            }
            out += QStringView(html).mid(i, j - i);
            i = j;
            continue;
        }
        if (memutus(c)) {
            out += c;
            runtun = 0;
            sebelum = c.unicode();
            ++i;
            continue;
        }
        if (runtun >= n && boleh_sebelum(html, i, sebelum)) {
            out += QChar(PUTUS_TAMPIL);
            runtun = 0;
        }
        qsizetype j = i + 1;
        if (c == u'&') j = std::max(j, akhir_entitas(html, i));
        out += QStringView(html).mid(i, j - i);
        sebelum = html[j - 1].unicode();
        ++runtun;
        i = j;
    }
    return out;
}

std::string potong_tampil(const std::string& teks, std::string_view lanjut) {
    if (teks.size() <= HURUF_TAMPIL) return teks;
    // Code points are counted by their first bytes, so no character is cut in two.
    std::size_t huruf = 0, potong = teks.size();
    for (std::size_t i = 0; i < teks.size(); ++i) {
        if ((static_cast<unsigned char>(teks[i]) & 0xC0) == 0x80) continue;
        if (huruf == HURUF_TAMPIL) potong = i;
        ++huruf;
    }
    if (huruf <= HURUF_TAMPIL) return teks;
    return teks.substr(0, potong) + "\u2026 (the first " + project::teks_uint(HURUF_TAMPIL) + " of " +
           project::teks_uint(huruf) + " characters are shown here" + std::string(lanjut) + ")";
}

QString potong_tampil(const QString& teks) {
    if (static_cast<std::size_t>(teks.size()) <= HURUF_TAMPIL) return teks;
    return QString::fromStdString(potong_tampil(teks.toStdString()));
}

void bungkus_kata(QPlainTextEdit* editor) {
    if (editor) editor->setWordWrapMode(QTextOption::WordWrap);
}

}  // namespace kavreno::ui
