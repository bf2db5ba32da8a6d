#include "ui/bound/kotak_peringatan.hpp"

#include "ui/bound/pesan_otomatis.hpp"

#include <QMessageBox>

#include <utility>

namespace kavreno::ui {

namespace {
KotakPeringatan& kotak_aktif() {
    static KotakPeringatan k;
    return k;
}
}  // namespace

void atur_kotak_peringatan(KotakPeringatan k) { kotak_aktif() = std::move(k); }

void peringatan(QWidget* parent, const QString& judul, const QString& teks) {
    if (pesan_otomatis* s = pesan_otomatis::aktif()) {  // a tool call answers it itself
        s->catat(judul, teks);
        return;
    }
    if (kotak_aktif()) {
        kotak_aktif()(parent, judul, teks);
        return;
    }
    // Plain text: a file name with angle brackets is shown as typed.
    QMessageBox box(QMessageBox::Warning, judul, teks, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace kavreno::ui
