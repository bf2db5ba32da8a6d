// The model picture of a report: the slope drawing of a project (and its result) fitted
// into a box, the soil legend below it, as PNG bytes. Needs a Qt application object.
#pragma once

#include "project/json_berkas.hpp"

#include <string>

namespace kavreno::ui {

// PNG bytes of the drawing fitted into lebar x tinggi pixels (sizes truncated), plus the
// legend strip; empty bytes for a drawing without items. hasil null: no result.
std::string gambar_png(const project::Dok& project, const project::Dok& hasil, int lebar = 1800, int tinggi = 900);

}  // namespace kavreno::ui

namespace kavreno::ui {

// Makes gambar_png the model-picture painter of the report writer (done once at start).
void daftar_gambar_laporan();

}  // namespace kavreno::ui
