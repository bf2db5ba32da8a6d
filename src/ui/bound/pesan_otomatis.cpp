// The automatic answering of message boxes during a tool call.
#include "ui/bound/pesan_otomatis.hpp"

#include "ui/bound/penanya.hpp"

#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>

namespace kavreno::ui {

namespace {
pesan_otomatis* sekarang = nullptr;
}

pesan_otomatis::pesan_otomatis() : lama_(sekarang) {
    auto simpan = std::make_shared<Penanya>(penanya());
    penanya_lama_ = simpan;
    // Information boxes as warnings: neither asks anything, and an assistant cannot see either.
    penanya().peringatan = [this](QWidget*, const QString& judul, const QString& isi) { catat(judul, isi); };
    penanya().info = [this](QWidget*, const QString& judul, const QString& isi) { catat(judul, isi); };
    sekarang = this;
}

pesan_otomatis::~pesan_otomatis() {
    penanya() = *std::static_pointer_cast<Penanya>(penanya_lama_);
    sekarang = lama_;
}

pesan_otomatis* pesan_otomatis::aktif() { return sekarang; }

void pesan_otomatis::catat(const QString& judul, const QString& isi) {
    teks.push_back((judul + QStringLiteral(": ") + isi).toStdString());
}

project::Json pesan_otomatis::tambah_ke(const project::Json& out) const {
    if (teks.empty() || !out.is_object()) return out;
    project::Json baru = out;
    baru["window_messages"] = teks;  // ordered_json keeps an existing key's place
    return baru;
}

void kotak_pesan(QWidget* parent, const QString& judul, const QString& isi) {
    if (pesan_otomatis* s = pesan_otomatis::aktif()) {
        s->catat(judul, isi);
        return;
    }
    kotak_teks(parent, QMessageBox::Warning, judul, isi);
}

int jalankan_kotak(QMessageBox& box) {
    pesan_otomatis* s = pesan_otomatis::aktif();
    if (!s || box.icon() == QMessageBox::Question) return box.exec();
    QString isi = box.text();
    if (!box.informativeText().isEmpty()) isi += QStringLiteral("\n") + box.informativeText();
    s->catat(box.windowTitle(), isi);
    QAbstractButton* b = box.escapeButton();
    if (!b) b = box.defaultButton();
    if (!b) return 0;
    return static_cast<int>(box.buttonRole(b));
}

}  // namespace kavreno::ui
