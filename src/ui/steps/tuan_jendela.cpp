// The main window as the host of step dialogs.
#include "ui/steps/tuan.hpp"

#include "app/sesi.hpp"
#include "ui/window/kartu_fs.hpp"

namespace kavreno::ui {

void TuanJendela::apply_project(const Dok& p) { terapkan_langkah(w_, p); }

std::optional<QRect> TuanJendela::bingkai() { return w_.frameGeometry(); }

void terapkan_langkah(MainWindow& w, const Dok& p) {
    if (!app::sama_nilai(p, w.project)) {
        w.undo_stack.push_back(w.project);
        if (w.undo_stack.size() > 50) w.undo_stack.erase(w.undo_stack.begin());
        w.redo_stack.clear();
        w.project = p;
        w.result.reset();
        if (w.kartu) w.kartu->hide();
    }
    w.refresh();
}

}  // namespace kavreno::ui
