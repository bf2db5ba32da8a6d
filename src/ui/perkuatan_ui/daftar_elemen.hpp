// The read-only summary table of one reinforcement or surcharge kind on a step page, with
// Add…, Edit… and Delete working in place on the draft's own list, and the info box.
#pragma once

#include "project/core/json_berkas.hpp"
#include "project/hitung/integrasi.hpp"
#include "ui/kit/tablekit.hpp"
#include "ui/perkuatan_ui/panel_elemen.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kavreno::ui {

// An information label for values the program computes from the current input.
QLabel* kotak_info();

// A summary column: its title and the cell text of one element record.
using KolomRingkas = std::pair<QString, std::function<QString(const Json&)>>;
// The summary columns of a kind ("anchors", "nails", "geotextiles", "piles", "surcharges")
// in a unit system.
std::vector<KolomRingkas> kolom(const std::string& kind, const std::string& system);
// The display name of a kind in the singular ("anchor", "nail", …).
QString nama_jenis(const std::string& kind);

// The modal element editor dialog itself: the finished record on OK, none on Cancel.
std::optional<Json> buka_editor_elemen(PanelElemen& panel, const std::string& kind, Json rec, bool baru,
                                      std::optional<int> nomor);

// The sibling pile program's shear-demand table, from the clipboard when it holds one,
// else from a file the user picks; none when cancelled or unreadable (after a warning).
std::optional<project::TabelGeser> ambil_tabel_pondrix(QWidget* parent);

class DaftarElemen : public QWidget {
    Q_OBJECT

public:
    DaftarElemen(PanelElemen& panel, std::string kind, PegangBaris rows, std::function<Json()> baru,
                 QWidget* parent = nullptr);

    void tombol();
    void refresh(std::optional<int> pilih = std::nullopt);
    void add();
    void edit(std::optional<int> r = std::nullopt);
    void hapus();  // "Delete"
    void _aksi();
    // The draft's list itself, found anew at every use.
    Json& rows() const { return _rows(); }

    PanelElemen& panel;
    std::string kind;
    PegangBaris _rows;
    std::function<Json()> baru;
    QHBoxLayout* bar = nullptr;
    std::vector<KolomRingkas> kol;
    QTableWidget* t = nullptr;
    QPushButton* b_add = nullptr;
    QPushButton* b_edit = nullptr;
    QPushButton* b_del = nullptr;

private:
    int jumlah() const;
};

}  // namespace kavreno::ui
