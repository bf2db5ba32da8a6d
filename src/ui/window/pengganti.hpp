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

// The coordinate panel: a frame hidden after construction; the callbacks stand for its
// signals (typed points, OK/Cancel, selected row, "Properties…").
class PanelKoordinat : public QFrame {
public:
    explicit PanelKoordinat(QWidget* parent = nullptr);
    std::function<void(const std::vector<std::pair<double, double>>&)> diubah;
    std::function<void(bool)> selesai;
    std::function<void(int)> dipilih;
    std::function<void()> properti;
    void tutup();
};


}  // namespace kavreno::ui::sementara
