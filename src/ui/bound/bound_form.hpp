// The form bound to one record of a draft project: every accepted edit is written into
// the record at once, refused values never are, and untouched values never drift.
#pragma once

#include "ui/kit/formkit.hpp"

#include <functional>
#include <set>
#include <string>

namespace kavreno::ui {

// Where the form finds its record at every access: the record may sit in a list of the
// draft that grows, so no reference to it is kept.
using PegangRekaman = std::function<Dok&()>;

// The FieldSpec of one field description ("key", "label", "unit" or "suffix", "lo",
// "hi", "kind", "choices", "tip"); KeyError when "key" or "label" is missing.
FieldSpec field_spec(const Dok& d);

class BoundForm : public FieldForm {
public:
    BoundForm(PegangRekaman data, Dok fields, const std::string& system = "SI", std::function<void()> changed = {},
              int kolom_maks = 2);

    // Whether value, read from editor, may be stored.
    static bool _ok(QWidget* editor, const Dok& value);
    // Writes every accepted value into the record, flags every editor, calls changed.
    void _store();
    // Stores, marks the numeric fields, and answers whether no enabled editor is invalid.
    bool valid();

    PegangRekaman data;
    Dok fields;
    std::function<void()> changed;
    std::vector<std::pair<std::string, QWidget*>>& editors;
    Dok _initial_values;
    Dok _initial_data;

private:
    bool _siap = false;
    // Choice and whole-number fields the user has changed: from then on they write what
    // they show, even where that equals the first shown entry.
    std::set<std::string> _disentuh;
};

}  // namespace kavreno::ui
