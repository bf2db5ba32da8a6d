// Placeholders for the window parts that arrive later (the workflow steps, the coordinate
// panel, the MCP bridge, the result summary over the canvas): each does the least the
// main window relies on, and is replaced by the real part without changing its callers.
#pragma once

#include "project/json_berkas.hpp"
#include "ui/steps/langkah.hpp"

#include <QFrame>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

class QPainter;
class QWidget;

namespace kavreno::ui::sementara {

// The workflow steps live with the step dialogs.
using kavreno::ui::Langkah;
using kavreno::ui::STEPS;


}  // namespace kavreno::ui::sementara
