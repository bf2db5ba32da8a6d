// What the main window computes without widgets: its title, the factor-of-safety card's
// texts, the placement of the floating controls and the height-multiplier labels.
#pragma once

#include "project/core/json_berkas.hpp"

#include <optional>
#include <string>

namespace kavreno::ui {

// The file-dialog filter of project files.
inline constexpr const char* FILTER = "Kavreno project (*.kvrno)";

// "*" when modified, then the file name of the open file (its last component), else the
// trimmed project title, else "Untitled", then " — Kavreno".
std::string judul_jendela(const std::optional<std::string>& file, const project::Json& project, bool modified);

// The unit system of a project: its "options" "units" text, "SI" when absent.
std::string sistem_proyek(const project::Json& project);

// The card's number line: "FS = " with three decimals, "FS = —" when not finite.
std::string teks_fs(double F);
// Green when converged and satisfactory, else red.
std::string warna_fs(bool konvergen, bool ok);
// "Satisfactory", "Not satisfactory" or "Not converged"; ok is not read unless converged.
std::string kata_status(bool konvergen, bool ok);

// Placement of the floating controls in the canvas's pixels.
struct TempatKartu {
    int kotak_x;      // the 2D/3D box's x
    int tepi_bawah;   // the lower edge of the box band: where the card and the panel start
    int kartu_x, kartu_y;
    int panel_maks_h;  // the coordinate panel's maximum height
};
// lebar/tinggi: the 2-D canvas; kotak_w/kotak_h: the box (kotak_h empty: no box);
// kartu_w: the card's width.
TempatKartu tempat_kartu(int lebar, int tinggi, std::optional<int> kotak_w, std::optional<int> kotak_h,
                         int kartu_w);
// The coordinate panel's x for a panel of width panel_w.
int panel_x(int lebar, int panel_w);

// The label of a height multiplier: the shortest general form of k and "×".
std::string label_pengali(double k);

}  // namespace kavreno::ui
