// The form kit: field descriptions, the input widget of each field kind with its getter
// and setter, the grouped field form, and the title band of a step page.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace kavreno::ui {

using project::Json;

// One input of a form. Values are document values: null is no value.
struct FieldSpec {
    std::string key;
    std::string label;
    std::string unit;  // a quantity key of the unit table, a literal unit, or empty
    std::optional<double> lo;
    std::optional<double> hi;
    std::string kind = "float";  // "bool", "choice", "int", "text"; anything else is numeric
    std::vector<std::pair<Json, std::string>> choices;
    Json default_ = 0;
    std::string group;
    std::string hint;
};

// An input widget (without a parent) with its getter and setter.
struct WidgetField {
    QWidget* widget = nullptr;
    std::function<Json()> getter;
    std::function<void(const Json&)> setter;
    // A text field's caption for a text too long to edit there (hidden otherwise), to be
    // placed under the field; none for other kinds.
    QLabel* catatan = nullptr;
};

// The input of one field showing value in the unit system. A numeric field's getter gives
// back the exact number last given to it while its text still shows that number.
WidgetField make_widget(const FieldSpec& f, const Json& value, const std::string& system);

// The unit label shown after an input: the system's label of a quantity, else the key.
std::string unit_suffix(const std::string& system, const std::string& unit_key);

// Shown fields from which a group is laid out in two columns; the widest label column.
inline constexpr int DUA_KOLOM_MIN = 8;
inline constexpr int CAP_LABEL = 250;

// A grouped form of fields, loaded and read as maps from field key to value.
class FieldForm : public QWidget {
public:
    FieldForm(const std::vector<FieldSpec>& fields, const Json& params, const std::string& system = "SI",
              QWidget* parent = nullptr, bool grouped = true, std::function<void()> on_change = {},
              bool add_stretch = true, int kolom_maks = 2);

    // The label of a field's row: the label with "p-y" kept on one line, and a colon.
    static QLabel* _fl(const FieldSpec& f);

    QWidget* widget(const std::string& key) const;
    bool set_row_visible(const std::string& key, bool visible);
    Json values() const;
    bool validate(bool mark = true);
    void load(const Json& params);

    // Field key to getter, setter, input, label and row container, in field order.
    std::vector<std::pair<std::string, std::function<Json()>>> _getters;
    std::vector<std::pair<std::string, std::function<void(const Json&)>>> _setters;
    std::vector<std::pair<std::string, QWidget*>> _widgets;
    std::vector<std::pair<std::string, QLabel*>> _labels;
    std::vector<std::pair<std::string, QWidget*>> _conts;

private:
    void _wire(QWidget* w, const std::string& kind);
    std::function<void()> _on_change;
};

// The title band at the top of a step page; a non-empty subtitle is shown below it as a
// guide line. The image is not shown.
QWidget* section_header(const QString& title, const QString& subtitle = {}, const QString& image = {});

}  // namespace kavreno::ui
