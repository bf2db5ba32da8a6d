// What the command line needs of the window it drives: the window's own document (its
// project, stacks, file state and result), and the window's own undo, redo, run, save and
// project installs.
#pragma once

#include "app/dokumen.hpp"
#include "project/core/json_berkas.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace kavreno::ui::cmdline {

using project::Json;

// The main window implements this; tests give a stub. Every document is in canonical units.
class TuanRumah {
public:
    virtual ~TuanRumah() = default;
    // The window's document itself: the command line works on it, not on a copy.
    virtual app::Dokumen& dokumen() = 0;
    const Json& project() { return dokumen().project(); }
    const std::optional<std::string>& current_file() { return dokumen().path; }
    std::optional<Json>& result() { return dokumen().result; }
    std::size_t undo_size() { return dokumen().undo_stack.size(); }
    std::size_t redo_size() { return dokumen().redo_stack.size(); }
    // While true the window journals nothing of its own.
    virtual bool& riwayat_diam() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // The Run Analysis action: warnings, progress and errors are the window's own.
    virtual void run_analysis() = 0;
    // Why the found surface of the last run_analysis that gave a result was not written back
    // into the project, or none.
    virtual std::optional<std::string> tak_ditulis_balik() const { return std::nullopt; }
    // Save, asking for a name when there is none; false when cancelled or failed.
    virtual bool save_file() = 0;
    // The file was written under this path: it becomes the current file and the saved state.
    virtual void saved_as(const std::string& path) = 0;
    // Whether the open project may be dropped (asks about unsaved changes).
    virtual bool confirm_unsaved() = 0;
    // A new or opened project: no undo, redo or result, and the saved state the line's
    // new or open left in the document (equal to it, or the file's content where opening
    // changed the project).
    virtual void replace_project(const Json& p, const std::optional<std::string>& path) = 0;
    // An edited project as one undo step (the window's apply step: journal, redraw). The
    // sentence of a change the window refused to make (nothing changed), or none.
    virtual std::optional<std::string> apply_project(const Json& p) = 0;
    // The sentence refusing a change of the project while the window is busy (an analysis
    // running, a graphical input pending, a dialog open); none when it may change.
    virtual std::optional<std::string> sibuk() const { return std::nullopt; }
};

}  // namespace kavreno::ui::cmdline
