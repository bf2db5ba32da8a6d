// The element editor answered in tests: every call recorded (the record handed in and the
// row's number), the answer given by the test (none: Cancel).
#pragma once

#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/steps/workflow_dialog.hpp"

#include <optional>
#include <utility>
#include <vector>

struct EditorUji {
    using Json = kavreno::project::Json;
    std::vector<std::pair<Json, std::optional<int>>> dipanggil;
    std::optional<Json> jawab;
    EditorUji() {
        kavreno::ui::atur_editor_elemen(
            [this](kavreno::ui::WorkflowDialog&, const std::string&, Json rec, bool, std::optional<int> nomor) {
                dipanggil.emplace_back(rec, nomor);
                return jawab;
            });
    }
    ~EditorUji() { kavreno::ui::atur_editor_elemen({}); }
    EditorUji(const EditorUji&) = delete;
    EditorUji& operator=(const EditorUji&) = delete;
};
