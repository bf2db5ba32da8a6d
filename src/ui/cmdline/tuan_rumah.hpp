// What the command line needs of the window it drives: the open document, its stacks and
// file state, and the window's own undo, redo, run, save and project installs.
#pragma once

#include "project/dokumen/json_berkas.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace kavreno::ui::cmdline {

using project::Dok;

// The main window implements this; tests give a stub. Every document is in canonical units.
class TuanRumah {
public:
    virtual ~TuanRumah() = default;
    virtual const Dok& project() const = 0;
    virtual const std::optional<std::string>& current_file() const = 0;
    virtual std::optional<Dok>& result() = 0;
    virtual std::size_t undo_size() const = 0;
    virtual std::size_t redo_size() const = 0;
    // While true the window journals nothing of its own.
    virtual bool& riwayat_diam() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // The Run Analysis action: warnings, progress and errors are the window's own.
    virtual void run_analysis() = 0;
    // Save, asking for a name when there is none; false when cancelled or failed.
    virtual bool save_file() = 0;
    // The file was written under this path: it becomes the current file and the saved state.
    virtual void saved_as(const std::string& path) = 0;
    // Whether the open project may be dropped (asks about unsaved changes).
    virtual bool confirm_unsaved() = 0;
    // A new or opened project: no undo, redo or result, saved state equal to it.
    virtual void replace_project(const Dok& p, const std::optional<std::string>& path) = 0;
    // An edited project as one undo step.
    virtual void apply_project(const Dok& p) = 0;
    // The sentence refusing a change of the project while the window is busy (an analysis
    // running, a graphical input pending); none when it may change.
    virtual std::optional<std::string> sibuk() const { return std::nullopt; }
};

}  // namespace kavreno::ui::cmdline
