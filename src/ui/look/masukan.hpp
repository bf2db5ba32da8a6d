// Typing one number in the window and marking inputs as wrong or missing: the numeric
// line edit, the field and required marks, and the mark of a refused table cell.
#pragma once

#include "ui/look/gaya.hpp"

#include <QLineEdit>
#include <QString>

#include <optional>

class QTableWidgetItem;

namespace kavreno::ui {

// A line edit for one number or a small expression, with optional inclusive bounds. A
// wrong value is marked only when editing finishes; the mark goes as soon as it is valid.
class NumericLineEdit : public QLineEdit {
public:
    explicit NumericLineEdit(const QString& value = {}, QWidget* parent = nullptr,
                             std::optional<double> lo = std::nullopt, std::optional<double> hi = std::nullopt,
                             bool allow_blank = false);

    // Replaces all three settings; neither validates nor changes a mark.
    NumericLineEdit* configure_range(std::optional<double> lo_ = std::nullopt, std::optional<double> hi_ = std::nullopt,
                                     bool allow_blank_ = false);

    // The number typed (bounds not applied), none for an allowed blank, else default_.
    std::optional<double> numeric_value(std::optional<double> default_ = std::nullopt) const;

    // Whether the text is valid; with mark, shows the verdict and the reason as tooltip.
    bool validate_value(bool mark = true);
    // Why the text is refused ("Enter between 0 and 90. Current value: 95"); empty when valid.
    QString alasan() const;

    std::optional<double> lo() const { return _num_lo; }
    std::optional<double> hi() const { return _num_hi; }
    bool allow_blank() const { return _num_allow_blank; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void _clear_error_when_valid();

    std::optional<double> _num_lo;
    std::optional<double> _num_hi;
    bool _num_allow_blank;
};

// Sets (ok false) or clears (ok true) the error mark of a line edit, re-polishing once.
void mark_field(QLineEdit* le, bool ok);

// Marks a required input or table that is missing; returns kurang unchanged.
bool tandai_wajib(QWidget* w, bool kurang, const QString& tip = {});

// Marks a refused cell with msg in the error colours of pal, without emitting a change.
void mark_cell_error(QTableWidgetItem* item, const QString& msg, const Palet& pal);
// Removes that mark, without emitting a change.
void clear_cell_error(QTableWidgetItem* item);

// Unpolishes and polishes w with its style, so that a changed property shows.
void polish_ulang(QWidget* w);

}  // namespace kavreno::ui
