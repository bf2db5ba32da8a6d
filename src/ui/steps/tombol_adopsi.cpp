// The "Adopt from previous stage" button of the per-stage steps: the step's data of the
// previous construction stage replace this stage's, as one undo step, and the step reopens;
// and that apply-and-reopen itself, which templates share.
#include "ui/steps/workflow_dialog.hpp"

#include "engine/errors.hpp"
#include "project/tahap.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kavreno::ui {

void WorkflowDialog::_tombol_adopsi(const std::string& kunci) {
    const Dok& p = win.project();
    const auto it = p.is_object() ? p.find("stage") : p.end();
    const bool pertama = !(p.is_object() && it != p.end() && it->is_number() && it->get<double>() >= 1.0);
    if (pertama) return;
    auto* b = new QPushButton(QStringLiteral("Adopt from previous stage"));
    b->setToolTip(QStringLiteral("Replaces the data of this step with those of the previous construction stage."));
    QHBoxLayout* bar = _baris_atas();
    bar->insertWidget(bar->count() - 1, b);
    QObject::connect(b, &QPushButton::clicked, this, [this, kunci](bool) {
        for (const auto& f : _sync) f();
        Dok p = kanon();
        try {
            project::adopsi_tahap(p, kunci);
        } catch (const UserError& e) {
            error->setText(QString::fromUtf8(e.what()));
            return;
        }
        _terapkan_buka_lagi(p);
    });
}

void WorkflowDialog::_terapkan_buka_lagi(const Dok& p) {
    _sync.clear();
    _done = true;
    win.apply_project(p);
    QDialog::accept();
    TuanLangkah* w = &win;
    const std::string k = key;
    QTimer::singleShot(0, w->widget() ? static_cast<QObject*>(w->widget()) : qApp, [w, k] { w->open_step(k); });
}

}  // namespace kavreno::ui
