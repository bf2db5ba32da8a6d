// The pages of the geometry, soil, stage and analysis steps until each arrives: a
// caption on an otherwise empty page, so that every step opens and closes.
#include "ui/steps/workflow_dialog.hpp"

#include "ui/bound/widgets.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace kavreno::ui {

namespace {

void kosong(QVBoxLayout* body) {
    body->addWidget(caption(QStringLiteral("This page is not part of this build yet.")));
    body->addStretch(1);
}

}  // namespace

void WorkflowDialog::build_layers() { kosong(body); }
void WorkflowDialog::build_geometry() { kosong(body); }
void WorkflowDialog::build_materials() { kosong(body); }
void WorkflowDialog::build_assign() { kosong(body); }
void WorkflowDialog::build_analysis() { kosong(body); }
void WorkflowDialog::build_results() { kosong(body); }

}  // namespace kavreno::ui
