// What the Soil Layers and Interfaces pages share: taking a typed cell from an open
// editor, and running a page's reaction to a click or an edit without letting it throw.
#pragma once

#include "ui/steps/workflow_dialog.hpp"

#include <QLabel>

#include <exception>
#include <optional>
#include <utility>

class QAbstractItemView;

namespace kavreno::ui {

// Commits the text of a cell editor still open in the view when it differs from the
// cell, and closes the editor: what taking the focus does, done without a focus (an
// offscreen or inactive window). Never re-entered: a commit that leads back here does nothing.
void serahkan_editor(QAbstractItemView* view);

// The base-box form of the draft for a page being built: whether it was converted just
// now, or none when a free-interface section cannot be converted; the page then shows
// the reason in place of its inputs and OK leaves the project as it was.
std::optional<bool> kotak_halaman(WorkflowDialog& d);

// A flag set for the life of this object (cleared also when a failure leaves early).
struct Bendera {
    explicit Bendera(bool& b) : b(b) { b = true; }
    ~Bendera() { b = false; }
    Bendera(const Bendera&) = delete;
    Bendera& operator=(const Bendera&) = delete;
    bool& b;
};

// Runs a page's reaction; a failure becomes the dialog's error line instead of leaving the slot.
template <class F>
void aman(WorkflowDialog& d, F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        if (d.error) d.error->setText(QString::fromUtf8(e.what()));
    }
}

}  // namespace kavreno::ui
