#include "ui/bound/penanya.hpp"
#include "ui/bound/teks_putus.hpp"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace kavreno::ui {

QMessageBox::StandardButton kotak_teks(QWidget* parent, QMessageBox::Icon ikon, const QString& judul,
                                       const QString& teks, QMessageBox::StandardButtons tombol,
                                       QMessageBox::StandardButton bawaan) {
    // A sentence may quote a name of a file's size: the box shows its start.
    QMessageBox box(ikon, judul, potong_tampil(teks), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    for (unsigned m = QMessageBox::FirstButton; m <= QMessageBox::LastButton; m <<= 1) {
        const auto sb = static_cast<QMessageBox::StandardButton>(m);
        if (!tombol.testFlag(sb)) continue;
        QPushButton* b = box.addButton(sb);
        if (box.defaultButton()) continue;
        if (bawaan == QMessageBox::NoButton ? box.buttonRole(b) == QMessageBox::AcceptRole : sb == bawaan)
            box.setDefaultButton(b);
    }
    if (box.exec() == -1) return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

Penanya penanya_asli() {
    Penanya p;
    p.pilih_berkas_buka = [](QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, dir, filter);
    };
    p.peringatan = [](QWidget* parent, const QString& title, const QString& text) {
        kotak_teks(parent, QMessageBox::Warning, title, text);
    };
    p.tanya = [](QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton dflt) {
        return kotak_teks(parent, QMessageBox::Question, title, text, buttons, dflt);
    };
    p.menu = [](QMenu* m, const QPoint& global) { return m->exec(global); };
    p.pilih_berkas_simpan = [](QWidget* parent, const QString& title, const QString& proposed,
                               const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, proposed, filter);
    };
    p.info = [](QWidget* parent, const QString& title, const QString& text) {
        kotak_teks(parent, QMessageBox::Information, title, text);
    };
    p.teks = [](QWidget* parent, const QString& title, const QString& label,
                const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString t = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        return t;
    };
    p.pilih_berkas_banyak = [](QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
        return QFileDialog::getOpenFileNames(parent, title, dir, filter);
    };
    return p;
}

Penanya& penanya() {
    static Penanya p = penanya_asli();
    return p;
}

GantiPenanya::GantiPenanya(Penanya p) : lama_(penanya()) {
    Penanya& cur = penanya();
    if (p.pilih_berkas_buka) cur.pilih_berkas_buka = std::move(p.pilih_berkas_buka);
    if (p.peringatan) cur.peringatan = std::move(p.peringatan);
    if (p.tanya) cur.tanya = std::move(p.tanya);
    if (p.menu) cur.menu = std::move(p.menu);
    if (p.pilih_berkas_simpan) cur.pilih_berkas_simpan = std::move(p.pilih_berkas_simpan);
    if (p.info) cur.info = std::move(p.info);
    if (p.teks) cur.teks = std::move(p.teks);
    if (p.pilih_berkas_banyak) cur.pilih_berkas_banyak = std::move(p.pilih_berkas_banyak);
}

GantiPenanya::~GantiPenanya() { penanya() = lama_; }

}  // namespace kavreno::ui
