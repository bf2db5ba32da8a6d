// Placeholders for the window parts that arrive later (the workflow steps, the coordinate
// panel, the MCP bridge, the result summary over the canvas): each does the least the
// main window relies on, and is replaced by the real part without changing its callers.
#pragma once

#include "project/json_berkas.hpp"

#include <QFrame>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

class QPainter;
class QWidget;

namespace kavreno::ui::sementara {

// One workflow step: key, title, icon name, colour.
struct Langkah {
    std::string_view key;
    std::string_view title;
    std::string_view icon;
    std::string_view colour;
};

// The eleven workflow steps in their order; the Data menu shows all but the last two.
inline constexpr std::array<Langkah, 11> STEPS{{
    {"project", "Project Information", "info", "#1366B0"},
    {"options", "Program Options", "settings", "#7A5AA8"},
    {"layers", "Soil Layers", "layers", "#1366B0"},
    {"geometry", "Interfaces", "spline", "#1366B0"},
    {"materials", "Soil Parameters", "flask-conical", "#A8732B"},
    {"assign", "Assign", "square-stack", "#A8732B"},
    {"reinforcement", "Reinforcement", "anchor", "#0E8A9A"},
    {"loads", "Loads", "weight", "#C25B33"},
    {"water", "Water", "waves", "#1F77C9"},
    {"analysis", "Analysis", "play", "#7A5AA8"},
    {"results", "Results", "chart-spline", "#7A5AA8"},
}};

// The window side of the MCP bridge; it never listens in this build.
class LiveServer {
public:
    using Handler = std::function<project::Dok(const std::string&, const project::Dok&, long long)>;
    LiveServer(QWidget* window, Handler handler);
    bool listening = false;
    void close();

private:
    Handler handler_;
};

}  // namespace kavreno::ui::sementara
