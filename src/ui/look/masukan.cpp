/*
 * Checks typed numbers and shows refusals on line edits and table cells. For a NumericLineEdit,
 * one method produces the reason for a refusal, and an empty reason means the text is accepted;
 * the other checks build on it. Line edits carry their state as a property the style is polished
 * again for, while cells carry it in item data roles. A mark appears when editing finishes and
 * goes away during typing, as soon as the text is valid.
 */
#include "ui/look/masukan.hpp"

#include "ui/look/klik.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/numeric.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <QFocusEvent>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>

namespace kavreno::ui {

namespace {

QString bound_text(double v) { return QString::fromStdString(project::teks_g(v, 6)); }

// Blocks the table's signals for the life of the guard and restores the former state.
class BlokTabel {
public:
    // Changing an item's data makes the table emit its change signals, which would run the edit
    // handlers again for a mere colour change. An item outside a table needs no blocking.
    explicit BlokTabel(QTableWidgetItem* item) : t_(item ? item->tableWidget() : nullptr) {
        if (t_) lama_ = t_->blockSignals(true);
    }
    ~BlokTabel() {
        // Restoring the earlier state, not simply unblocking, lets this guard sit inside a
        // caller's own block.
        if (t_) t_->blockSignals(lama_);
    }
    BlokTabel(const BlokTabel&) = delete;
    BlokTabel& operator=(const BlokTabel&) = delete;

private:
    QTableWidget* t_;
    bool lama_ = false;
};

}  // namespace

// A style sheet does not re-evaluate its property selectors when a property changes; polishing
// again makes the new look appear.
void polish_ulang(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
}

NumericLineEdit::NumericLineEdit(const QString& value, QWidget* parent, std::optional<double> lo,
                                 std::optional<double> hi, bool allow_blank)
    : QLineEdit(parent), _num_lo(lo), _num_hi(hi), _num_allow_blank(allow_blank) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!value.isEmpty()) setText(value);
    connect(this, &QLineEdit::editingFinished, this, [this] { validate_value(true); });
    connect(this, &QLineEdit::textChanged, this, [this] { _clear_error_when_valid(); });
}

void NumericLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason)
        pilih_semua_nanti(this);
}

// The present text is not checked against the new bounds; a mark changes only at the next edit or
// validation. Returns the field itself so that calls can be chained.
NumericLineEdit* NumericLineEdit::configure_range(std::optional<double> lo_, std::optional<double> hi_,
                                                  bool allow_blank_) {
    _num_lo = lo_;
    _num_hi = hi_;
    _num_allow_blank = allow_blank_;
    return this;
}

// Neither the bounds nor ambiguity are checked here, so a caller that needs an accepted value asks
// validate_value as well. When blanks are allowed, an empty field gives no value and default_ is
// ignored.
std::optional<double> NumericLineEdit::numeric_value(std::optional<double> default_) const {
    const std::string txt = text().trimmed().toStdString();
    if (txt.empty() && _num_allow_blank) return std::nullopt;
    return project::to_float(txt, default_);
}

// With mark false this is a silent query; with mark true an accepted text also empties the
// tooltip.
bool NumericLineEdit::validate_value(bool mark) {
    const QString reason = alasan();
    const bool ok = reason.isEmpty();
    if (mark) {
        mark_field(this, ok);
        setToolTip(reason);
    }
    return ok;
}

QString NumericLineEdit::alasan() const {
    const QString qtxt = text().trimmed();
    const std::string txt = qtxt.toStdString();
    if (_num_allow_blank && txt.empty()) return {};
    const std::optional<double> val = project::to_float(txt);
    const bool ambigu = angka_ambigu(txt);
    // Both bounds are inclusive: with 0 and 90, 90 passes and 95 is refused. An ambiguous text is
    // refused even if its value lies in range.
    if (val && !ambigu && (!_num_lo || *val >= *_num_lo) && (!_num_hi || *val <= *_num_hi)) return {};
    if (ambigu) return QString::fromUtf8(PESAN_ANGKA_AMBIGU.data(), static_cast<int>(PESAN_ANGKA_AMBIGU.size()));
    QString req;
    if (_num_lo && _num_hi) req = "between " + bound_text(*_num_lo) + " and " + bound_text(*_num_hi);
    else if (_num_lo) req = "at least " + bound_text(*_num_lo);
    else if (_num_hi) req = "at most " + bound_text(*_num_hi);
    else req = QStringLiteral("a valid number");
    return "Enter " + req + ". Current value: " + (qtxt.isEmpty() ? QStringLiteral("(empty)") : qtxt);
}

// Only ever removes a mark. With a lower bound of 10, typing the 1 of 15 raises no error midway.
void NumericLineEdit::_clear_error_when_valid() {
    if (property("invalid").toBool() && validate_value(false)) {
        mark_field(this, true);
        setToolTip(QString());
    }
}

void mark_field(QLineEdit* le, bool ok) {
    const QVariant cur = le->property("invalid");
    // The style is polished again only on a real change. A field never marked before has no
    // property yet, so its first call goes through even when ok is true.
    if (cur.isValid() && cur.toBool() == !ok) return;
    le->setProperty("invalid", !ok);
    polish_ulang(le);
}

bool tandai_wajib(QWidget* w, bool kurang, const QString& tip) {
    if (!w) return kurang;
    if (w->property("wajib").toBool() != kurang) {
        w->setProperty("wajib", kurang);
        polish_ulang(w);
        w->update();
    }
    // The prefix identifies tips written here, so clearing the state leaves a tip from elsewhere,
    // such as a validation reason, in place.
    if (kurang && !tip.isEmpty()) w->setToolTip(QStringLiteral("Required: ") + tip);
    else if (!kurang && w->toolTip().startsWith(QStringLiteral("Required: "))) w->setToolTip(QString());
    return kurang;
}

// The item must not be null. If the palette lacks a colour the lookup throws, and the guard still
// restores the table's signals.
void mark_cell_error(QTableWidgetItem* item, const QString& msg, const Palet& pal) {
    BlokTabel blok(item);
    item->setData(CELL_ERROR_ROLE, msg);
    item->setBackground(QBrush(QColor(QString::fromStdString(warna_palet(pal, "error_bg")))));
    item->setForeground(QBrush(QColor(QString::fromStdString(warna_palet(pal, "error")))));
    item->setToolTip(msg);
}

void clear_cell_error(QTableWidgetItem* item) {
    BlokTabel blok(item);
    item->setData(CELL_ERROR_ROLE, QVariant());
    // Empty variants remove the cell's own colours, so it falls back to those of the table instead
    // of a fixed brush.
    item->setData(Qt::BackgroundRole, QVariant());
    item->setData(Qt::ForegroundRole, QVariant());
    item->setToolTip(QString());
}

}  // namespace kavreno::ui
