#include "ui/bound/kotak_peringatan.hpp"

#include "ui/bound/penanya.hpp"
#include "ui/bound/pesan_otomatis.hpp"
#include "ui/bound/teks_putus.hpp"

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
        // The box shows the start of a sentence that quotes a name of a file's size, as the
        // program's own box does.
        kotak_aktif()(parent, judul, potong_tampil(teks));
        return;
    }
    kotak_teks(parent, QMessageBox::Warning, judul, teks);
}

}  // namespace kavreno::ui
