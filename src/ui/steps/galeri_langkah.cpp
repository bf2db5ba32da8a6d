#include "ui/steps/galeri_langkah.hpp"

#include "ui/gallery/galeri.hpp"
#include "ui/steps/workflow_dialog.hpp"

namespace kavreno::ui {

std::optional<project::Json> buka_galeri(QWidget* parent, const std::string& jenis, const project::Json& geometry,
                                        const project::Json& p) {
    GaleriTemplate g(parent, jenis, &geometry, &p);
    if (g.exec() != QDialog::Accepted) return std::nullopt;
    return g.hasil;
}

void pasang_galeri_template() { atur_galeri_template(&buka_galeri); }

}  // namespace kavreno::ui
