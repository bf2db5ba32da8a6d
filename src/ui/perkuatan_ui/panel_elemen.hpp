// What the reinforcement and surcharge lists and their element editor need of the step
// dialog they sit in: its unit system, its draft in canonical units, the note that the
// draft changed, and the element editor. An interface only: the step dialog implements it.
#pragma once

#include "project/core/json_berkas.hpp"

#include <optional>
#include <string>

class QWidget;

namespace kavreno::ui {

using project::Json;

class PanelElemen {
public:
    virtual ~PanelElemen() = default;
    // The Qt parent of the element editor.
    virtual QWidget* induk_editor() = 0;
    // The unit system the draft is shown in.
    virtual const std::string& sistem_draft() const = 0;
    // The draft in canonical units.
    virtual Json kanon() = 0;
    // The draft was changed in place: preview and checks follow.
    virtual void changed() = 0;
    // The element editor on a record (display units): the finished record on OK, none on
    // Cancel. nomor is the row's 1-based number when an existing row is edited.
    virtual std::optional<Json> sunting_elemen(const std::string& kind, Json rec, bool baru,
                                              std::optional<int> nomor) = 0;
};

}  // namespace kavreno::ui
