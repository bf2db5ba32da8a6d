#include "ui/bound/teks_putus.hpp"

#include "laporan_pdf/laporan_pdf.hpp"
#include "project/core/teks_angka.hpp"
#include "ui/bound/teks_sunting.hpp"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QTextOption>

#include <algorithm>
#include <limits>
#include <optional>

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
    // Code points as the text of a file counts them: a surrogate pair is one character.
    std::size_t huruf = 0;
    qsizetype potong = teks.size();
    const QChar* d = teks.constData();
    for (qsizetype i = 0; i < teks.size(); ++i) {
        if (d[i].isLowSurrogate() && i > 0 && d[i - 1].isHighSurrogate()) continue;
        if (huruf == HURUF_TAMPIL) potong = i;
        ++huruf;
    }
    if (huruf <= HURUF_TAMPIL) return teks;
    return teks.left(potong) + QStringLiteral("\u2026 (the first ") + QString::fromStdString(project::teks_uint(HURUF_TAMPIL)) +
           QStringLiteral(" of ") + QString::fromStdString(project::teks_uint(huruf)) +
           QStringLiteral(" characters are shown here)");
}

namespace {

// The text of a cell's value when it is longer than a view shows; none otherwise.
std::optional<QString> teks_panjang(const QVariant& v) {
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    const QString t = v.toString();
    if (static_cast<std::size_t>(t.size()) <= HURUF_TAMPIL) return std::nullopt;
    QString c = potong_tampil(t);
    if (c.size() == t.size()) return std::nullopt;  // as many characters as shown: not cut
    return c;
}

}  // namespace

QString DelegasiTampil::displayText(const QVariant& value, const QLocale& locale) const {
    // What is painted and measured of a cell; only a text can be long.
    if (const std::optional<QString> c = teks_panjang(value)) return *c;
    return QStyledItemDelegate::displayText(value, locale);
}

void DelegasiTampil::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant v = index.data(Qt::EditRole);
    if (auto* baris = qobject_cast<QLineEdit*>(editor); baris && v.typeId() == QMetaType::QString) {
        // Qt's own limit of a line edit would hand a longer text back cut: a cell's editor
        // holds what the cell holds.
        if (baris->maxLength() == QLineEdit().maxLength()) baris->setMaxLength(std::numeric_limits<int>::max());
        const QString t = v.toString();
        if (!muat_sunting(t)) {
            // Too long to open quickly and type in: the editor says so where the user is about
            // to type, takes no key, and the cell keeps its text.
            baris->setReadOnly(true);
            baris->setText(kalimat_terlalu_panjang(t, QString::fromLatin1(CARA_UMUM)));
            baris->setCursorPosition(0);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    if (const std::optional<QString> c = teks_panjang(v)) {
        const QByteArray nama = editor->metaObject()->userProperty().name();
        if (!nama.isEmpty()) {
            editor->setProperty(nama.constData(), *c);
            return;
        }
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DelegasiTampil::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* baris = qobject_cast<QLineEdit*>(editor); baris && baris->isReadOnly()) return;
    if (const std::optional<QString> c = teks_panjang(index.data(Qt::EditRole))) {
        if (!qobject_cast<QLineEdit*>(editor)) {
            const QByteArray nama = editor->metaObject()->userProperty().name();
            if (!nama.isEmpty() && editor->property(nama.constData()).toString() == *c) return;
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool DelegasiTampil::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip && view)
        if (const std::optional<QString> c = teks_panjang(index.data(Qt::ToolTipRole))) {
            QToolTip::showText(event->globalPos(), *c, view->viewport(), option.rect);
            return true;
        }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void bungkus_kata(QPlainTextEdit* editor) {
    if (editor) editor->setWordWrapMode(QTextOption::WordWrap);
}

}  // namespace kavreno::ui
