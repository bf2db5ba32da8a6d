// The Reinforcement step page's own modal steps, the small "Row of copies" dialog and the
// fetch of a Pondrix shear-demand table, each replaceable so that tests drive the page.
#pragma once

#include "project/hitung/integrasi.hpp"
#include "project/core/json_berkas.hpp"

#include <functional>
#include <optional>
#include <string_view>

class QDialog;
class QWidget;

namespace kavreno::ui {

using project::Json;
class WorkflowDialog;

// Texts of one reinforcement tab: list key, tab title, draw button, its tooltip and the
// explanation under the table.
struct TabPerkuatan {
    std::string_view key;
    std::string_view title;
    std::string_view gambar;
    std::string_view tip;
    std::string_view ket;
};
extern const TabPerkuatan TAB_PERKUATAN[4];

// The "Row of copies" dialog (modal, child of d) over the record `data` ("n", "dx",
// "dy", "terrain"), which its form edits in place; OK accepts it only when every field is
// valid. Built without being run.
QDialog* dialog_salinan(WorkflowDialog& d, Json& data);

// Runs the "Row of copies" dialog from the start values; the values on OK, none on Cancel.
using TanyaSalinan = std::function<std::optional<Json>(WorkflowDialog& d, Json awal)>;
std::optional<Json> tanya_salinan(WorkflowDialog& d, Json awal);
// Replaces the dialog (tests answer it); an empty function restores it.
void atur_tanya_salinan(TanyaSalinan f);

// The shear-demand table for the import: ambil_tabel_pondrix unless replaced (tests).
using AmbilTabel = std::function<std::optional<project::TabelGeser>(QWidget* parent)>;
void atur_ambil_tabel(AmbilTabel f);

}  // namespace kavreno::ui
