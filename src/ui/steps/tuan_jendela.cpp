// The main window as the host of step dialogs.
#include "ui/steps/tuan.hpp"

#include "app/sesi.hpp"
#include "ui/window/kartu_fs.hpp"

namespace kavreno::ui {

void TuanJendela::apply_project(const Dok& p) { terapkan_langkah(w_, p); }

std::optional<QRect> TuanJendela::bingkai() { return w_.frameGeometry(); }

void terapkan_langkah(MainWindow& w, const Dok& p) { w.apply_project(p); }

}  // namespace kavreno::ui
