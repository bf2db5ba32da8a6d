// The workflow's steps and the small tables and helpers every page of a step dialog
// shares: titles, the drawing result code, the size-locked steps, field and column descriptions.
#pragma once

#include "project/core/json_berkas.hpp"
#include "ui/kit/tablekit.hpp"

#include <QString>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;

namespace kavreno::ui {

using project::Json;

// One workflow step: key, title, icon name, icon colour.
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

// Step key to dialog title: every step in table order, then "annotations". These twelve
// keys are the only ones a step dialog is built with.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 12> TITLES{{
    {"project", "Project Information"},
    {"options", "Program Options"},
    {"layers", "Soil Layers"},
    {"geometry", "Interfaces"},
    {"materials", "Soil Parameters"},
    {"assign", "Assign"},
    {"reinforcement", "Reinforcement"},
    {"loads", "Loads"},
    {"water", "Water"},
    {"analysis", "Analysis"},
    {"results", "Results"},
    {"annotations", "Annotations"},
}};

// The title of a step key; empty for a key that is not one of TITLES.
std::string_view judul_langkah(std::string_view key);

// The result with which a step dialog hands its draft to graphical input on the canvas;
// neither accepted (1) nor rejected (0).
inline constexpr int GAMBAR = 2;

// The steps whose dialog size is locked shortly after showing.
inline constexpr std::array<std::string_view, 5> KUNCI_UKURAN{"geometry", "water", "reinforcement", "loads",
                                                              "analysis"};

// A field description for a bound form: key, label, unit, lo, hi (null when not
// given), then the caller's further entries unchanged.
Json field(const std::string& key, const std::string& label, Json unit = nullptr, Json lo = nullptr, Json hi = nullptr,
          const Json& lain = Json::object());

// A column description for an input table: attr, header, unit, lo, hi, then the
// further entries; `used` decides per row whether the cell applies.
Kolom col(const std::string& key, const std::string& title, Json unit = nullptr, Json lo = nullptr, Json hi = nullptr,
          const Json& lain = Json::object(), std::function<bool(const Json&)> used = {});

// Points [[x, y], ...] as point rows [{"x", "y"}, ...] with floating values, and back
// with the values as stored. TypeError or IndexError for a malformed point, KeyError
// for a row without "x" or "y".
Json _xy_rows(const Json& points);
Json _xy_points(const Json& rows);

// A caption of fixed height (three lines of its font plus 6 px) under a summary table,
// so that the tables of every tab keep one size whatever the length of the text.
QLabel* _ket_tetap(const QString& teks);

}  // namespace kavreno::ui
