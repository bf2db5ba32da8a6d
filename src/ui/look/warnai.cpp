#include "ui/look/warnai.hpp"

#include "peringatan/peringatan.hpp"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kavreno::ui {

void warnai(QPlainTextEdit* log, int n0, bool paksa) {
    QTextDocument* doc = log->document();
    bool merah = false;
    const QColor red(QString::fromLatin1(WARNA.data(), static_cast<int>(WARNA.size())));
    for (int k = std::max(n0, 0); k < doc->blockCount(); ++k) {
        QTextBlock blok = doc->findBlockByNumber(k);
        merah = merah_sesudah(blok.text().toStdString(), merah, paksa);
        QTextCursor c(blok);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        if (merah) f.setForeground(red);
        else f.setForeground(log->palette().brush(log->palette().currentColorGroup(), QPalette::Text));
        c.mergeCharFormat(f);
    }
}

void tulis(QPlainTextEdit* log, const QString& text, bool paksa) {
    QTextDocument* doc = log->document();
    const int sebelum = doc->blockCount();
    int n0 = log->toPlainText().isEmpty() ? 0 : sebelum;
    const int isi = static_cast<int>(text.count(QLatin1Char('\n')) + 1);  // blocks the text fills
    log->appendPlainText(text);
    const int sesudah = doc->blockCount();
    const int harap = n0 + isi;  // block count without any block dropped
    if (sesudah < harap) n0 = std::max(0, n0 - (harap - sesudah));
    warnai(log, n0, paksa);
}

}  // namespace kavreno::ui
