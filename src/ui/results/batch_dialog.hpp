// The batch dialog: a list of project files analysed one after the other, each with its
// own settings, with a live table of their rows, Stop, list files and the summary CSV.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;

namespace kavreno::ui {

class TuanHasil;
using project::Json;

// The column titles of the table.
inline constexpr std::array<const char*, 8> KOLOM{"File", "Status", "Method", "Analysis type",
                                                  "FS", "Verification", "Satisfactory", "Time (s)"};

class BatchDialog : public QDialog {
public:
    explicit BatchDialog(TuanHasil* win);

    TuanHasil* win;
    std::vector<std::string> paths;
    std::vector<Json> rows;
    bool _stop = false;
    bool _tutup_nanti = false;  // closing was asked during a run: close once it has stopped
    QPushButton* b_run = nullptr;
    QPushButton* b_stop = nullptr;
    QPushButton* b_csv = nullptr;
    QTableWidget* t = nullptr;

    void _isi();
    void _tambah();
    void _daftar();
    void _simpan_daftar();
    void _hapus();
    void _kosong();
    void _jalan();
    void _csv();
    bool berjalan() const;

    // Close and Esc during a run stop it first; the dialog closes when the run has ended.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* ev) override;
    // Keeps the dialog inside the screen's available area each time it is shown.
    void showEvent(QShowEvent* ev) override;
};

}  // namespace kavreno::ui
