// The template gallery behind the step dialogs' Templates… button: the real gallery
// dialog, and its registration with the step dialog frame.
#pragma once

#include "project/core/json_berkas.hpp"

#include <optional>
#include <string>

class QWidget;

namespace kavreno::ui {

// Runs the gallery of a kind ("geometri" or "air") modally on the canonical geometry and
// project; the built result after OK, none after Cancel or when nothing was built.
std::optional<project::Json> buka_galeri(QWidget* parent, const std::string& jenis, const project::Json& geometry,
                                        const project::Json& p);

// Makes the step dialogs open the real gallery.
void pasang_galeri_template();

}  // namespace kavreno::ui
