// The Report Builder: the report's sections and pictures chosen by check boxes, a live
// preview of the current stage and analysis, and the report and result-data exports.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QDialog>
#include <QTextBrowser>

#include <map>
#include <optional>
#include <string>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kavreno::ui {

class TuanHasil;
using project::Json;

// The preview browser; it also shows the pictures that the report embeds as data URLs.
class PratinjauLaporan : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

// Records one undo step of the window's project (a copy from before the change), keeping
// the result; the redo stack is cleared and only the last 50 steps are kept.
void catat_undo(TuanHasil* win);
// Journals a command line of the window in the shared command history, unless hushed.
void jurnal(TuanHasil* win, const std::string& baris);

// The rows of a data table that the preview shows: enough to judge the table by, while a
// ground line of tens of thousands of points would keep the window busy for a minute.
inline constexpr std::size_t BARIS_PRATINJAU = 200;

// The text as the preview shows it: a text of more than HURUF_TAMPIL characters (the notes,
// a name, a title, a cell) is cut after that many and followed by a sentence saying that the
// exported report holds every character, as it does.
std::string teks_pratinjau(const std::string& teks);

class LaporanDialog : public QDialog {
public:
    explicit LaporanDialog(TuanHasil* win);

    TuanHasil* win;
    Json sel;
    QVBoxLayout* pilihan = nullptr;
    PratinjauLaporan* preview = nullptr;
    QLabel* note = nullptr;
    // The red error line: why the last change was not made (a choice, a title or a picture
    // after which no save could write the project); hidden while there is none.
    QLabel* error = nullptr;
    QTimer* timer = nullptr;
    std::map<std::string, QCheckBox*> checks;
    QDialogButtonBox* buttons = nullptr;
    QPushButton* other_formats = nullptr;
    bool ada_hasil = false;
    bool multi = false;
    int jumlah_pratinjau = 0;  // previews built so far

    // The picture list of the "Model Views" group.
    QListWidget* daftar_gambar = nullptr;
    QPushButton* b_tambah_gambar = nullptr;
    QPushButton* b_hapus_gambar = nullptr;

    // Rebuilds the preview from the choices and stores them as the project's `report`
    // entry, outside the undo history; choices the project cannot take are shown all the same
    // and their refusal read on the error line.
    void refresh_preview();
    // The error line says `t`, or is hidden when there is none.
    void tolak(const std::optional<std::string>& t);
    void _daftar_gambar(QVBoxLayout* lay);
    void isi_gambar();
    void export_(const std::string& ext);
    // Writes the report of the chosen choices to path, whose suffix is "." + ext.
    void tulis_laporan_ke(const QString& path, const std::string& ext);
    void _data(const std::string& ext);

protected:
    void showEvent(QShowEvent* ev) override;
};

}  // namespace kavreno::ui
