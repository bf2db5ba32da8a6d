#include "ui/steps/galeri_langkah.hpp"

#include "ui/gallery/galeri.hpp"
#include "ui/steps/workflow_dialog.hpp"

namespace kavreno::ui {

std::optional<project::Dok> buka_galeri(QWidget* parent, const std::string& jenis, const project::Dok& geometry,
                                        const project::Dok& p) {
    GaleriTemplate g(parent, jenis, &geometry, &p);
    if (g.exec() != QDialog::Accepted) return std::nullopt;
    return g.hasil;
}

void pasang_galeri_template() { atur_galeri_template(&buka_galeri); }

}  // namespace kavreno::ui
