// The factor-of-safety card.
#include "ui/window/kartu_fs.hpp"

#include "ui/window/jendela_hitung.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace kavreno::ui {

KartuFS::KartuFS(QWidget* parent) : QFrame(parent) {
    setObjectName("KartuFS");
    setStyleSheet(
        "#KartuFS{background:#FFFFFF;border:1px solid #C9C9C7;border-radius:4px}"
        "#FSAngka{font-size:22px;font-weight:600}#FSKet{color:#5A646C}");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 8, 12, 8);
    lay->setSpacing(2);
    angka = new QLabel(this);
    angka->setObjectName("FSAngka");
    ket = new QLabel(this);
    ket->setObjectName("FSKet");
    lay->addWidget(angka);
    lay->addWidget(ket);
    hide();
}

void KartuFS::isi(double F, const std::string& metode, const project::Json& verif, bool konvergen) {
    // The verdict is read only when the method converged: a failed run has no verdict.
    bool ok = false;
    std::string teks;
    if (verif.is_object()) {
        if (konvergen) {
            const auto o = verif.find("ok");
            ok = o != verif.end() && o->is_boolean() && o->get<bool>();
        }
        const auto t = verif.find("teks");
        if (t != verif.end() && t->is_string()) teks = t->get<std::string>();
    }
    const std::string warna = warna_fs(konvergen, ok);
    angka->setText(QString::fromStdString(teks_fs(F)));
    angka->setStyleSheet(QString::fromStdString("color:" + warna));
    ket->setText(QString::fromStdString(metode + " \u00b7 " + teks + " \u00b7 " + kata_status(konvergen, ok)));
    adjustSize();
}

}  // namespace kavreno::ui
