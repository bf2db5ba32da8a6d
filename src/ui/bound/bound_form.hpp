// The form bound to one record of a draft project: every accepted edit is written into
// the record at once, refused values never are, and untouched values never drift.
#pragma once

#include "ui/kit/formkit.hpp"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;

namespace kavreno::ui {

// Where the form finds its record at every access: the record may sit in a list of the
// draft that grows, so no reference to it is kept.
using PegangRekaman = std::function<Json&()>;

// The FieldSpec of one field description ("key", "label", "unit" or "suffix", "lo",
// "hi", "kind", "choices", "tip"); KeyError when "key" or "label" is missing.
FieldSpec field_spec(const Json& d);

class BoundForm : public FieldForm {
public:
    BoundForm(PegangRekaman data, Json fields, const std::string& system = "SI", std::function<void()> changed = {},
              int kolom_maks = 2);

    // Whether value, read from editor, may be stored.
    static bool _ok(QWidget* editor, const Json& value);
    // Writes every accepted value into the record, flags every editor, calls changed.
    void _store();
    // Stores, marks the numeric fields, and answers whether no enabled editor is invalid.
    bool valid();

    PegangRekaman data;
    Json fields;
    std::function<void()> changed;
    std::vector<std::pair<std::string, QWidget*>>& editors;
    Json _initial_values;
    Json _initial_data;

private:
    bool _siap = false;
    // Choice and whole-number fields the user has changed: from then on they write what
    // they show, even where that equals the first shown entry.
    std::set<std::string> _disentuh;
};

// The first input that holds a dialog open, as the user is told of it.
struct Penolakan {
    BoundForm* form = nullptr;
    std::string key;
    QWidget* editor = nullptr;
    // "Unit weight γ: Enter between 0.1 and 10000. Current value: -5"
    QString kalimat;
};

// The sentence for a refused input of a form: its row label without a closing colon, then
// the reason its editor gives.
QString kalimat_penolakan(const FieldForm& f, const std::string& key, const QWidget* editor);

// Whether the dialog's current choices hide the input: its row, group or form is hidden
// (a page of a tab or stacked widget that is merely not current still counts as shown).
bool tersembunyi(const QWidget* editor);

// Asks the forms in order whether their input is valid (each stores and marks its inputs)
// and answers the first refused, enabled input; none when all pass. With
// lewati_tersembunyi, an input hidden by the dialog's choices holds nothing open (it
// cannot be corrected and is never written) and the next is looked for; without it, the
// first form that fails is the answer, its first refused input named even when hidden.
std::optional<Penolakan> penolakan_pertama(const std::vector<BoundForm*>& forms, bool lewati_tersembunyi = true);

// Says a refusal where the user acts: the sentence in the dialog's error line, the page that
// holds the input brought forward, and the cursor in the input with its text selected.
void tunjukkan_penolakan(QLabel* error, const QWidget* editor, const QString& kalimat);
// The same for a refused form input, and from then on the line follows that input as its
// mark does: while the input stays refused the line says why with what the input now
// holds; once the input is mended the line is cleared. The line is let go as soon as
// anything else writes in it, or another refusal is shown there.
void tunjukkan_penolakan(QLabel* error, const Penolakan& p);

}  // namespace kavreno::ui
