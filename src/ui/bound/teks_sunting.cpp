#include "ui/bound/teks_sunting.hpp"

#include "project/core/teks_angka.hpp"
#include "ui/bound/teks_putus.hpp"
#include "ui/bound/widgets.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <limits>

namespace kavreno::ui {

std::size_t jumlah_huruf(const QString& teks) {
    std::size_t n = 0;
    for (QChar c : teks)
        if (!c.isLowSurrogate()) ++n;
    return n;
}

bool muat_sunting(const QString& teks) {
    // Fewer code units than the limit: fewer characters too, without counting them.
    return static_cast<std::size_t>(teks.size()) <= HURUF_SUNTING || jumlah_huruf(teks) <= HURUF_SUNTING;
}

bool isi_editor(QLineEdit* editor, const QString& teks) {
    if (!editor) return false;
    const bool utuh = muat_sunting(teks);
    editor->setMaxLength(std::numeric_limits<int>::max());
    editor->setReadOnly(!utuh);
    editor->setText(utuh ? teks : potong_tampil(teks));
    if (!utuh) editor->setCursorPosition(0);
    return utuh;
}

bool isi_editor(QPlainTextEdit* editor, const QString& teks) {
    if (!editor) return false;
    const bool utuh = muat_sunting(teks);
    editor->setReadOnly(!utuh);
    editor->setPlainText(utuh ? teks : potong_tampil(teks));
    return utuh;
}

QString kalimat_terlalu_panjang(const QString& teks, const QString& cara) {
    return QStringLiteral("This text of ") + QString::fromStdString(project::teks_uint(jumlah_huruf(teks))) +
           QStringLiteral(" characters is too long to edit here and is kept whole. ") + cara;
}

namespace {

void tulis_catatan(QLabel* catatan, const QString& teks, const QString& cara) {
    const bool utuh = muat_sunting(teks);
    catatan->setText(utuh ? QString() : kalimat_terlalu_panjang(teks, cara));
    // Shown only with a parent: a label shown on its own would become a window.
    if (utuh) catatan->hide();
    else if (catatan->parentWidget()) catatan->show();
}

}  // namespace

QLabel* catatan_panjang(const QString& teks, const QString& cara) {
    QLabel* l = caption(QString());
    l->setProperty(CATATAN_PANJANG, true);
    tulis_catatan(l, teks, cara);
    return l;
}

void atur_catatan_panjang(QLabel* catatan, const QString& teks, const QString& cara) {
    if (catatan) tulis_catatan(catatan, teks, cara);
}

}  // namespace kavreno::ui
