#include "ui/bound/penanya.hpp"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>

namespace kavreno::ui {

Penanya penanya_asli() {
    Penanya p;
    p.pilih_berkas_buka = [](QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, dir, filter);
    };
    p.peringatan = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text);
    };
    p.tanya = [](QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton dflt) { return QMessageBox::question(parent, title, text, buttons, dflt); };
    p.menu = [](QMenu* m, const QPoint& global) { return m->exec(global); };
    p.teks = [](QWidget* parent, const QString& title, const QString& label,
                const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString t = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        return t;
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
    if (p.teks) cur.teks = std::move(p.teks);
}

GantiPenanya::~GantiPenanya() { penanya() = lama_; }

}  // namespace kavreno::ui
