// The shear-demand table of the sibling pile program Pondrix, from the clipboard or a file.
#include "ui/perkuatan_ui/daftar_elemen.hpp"

#include "project/core/berkas_proyek.hpp"
#include "ui/bound/penanya.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace kavreno::ui {

// Gives the parsed table, or none after a cancel or a failure; a failure is reported here, so the
// caller needs no message of its own.
std::optional<project::TabelGeser> ambil_tabel_pondrix(QWidget* parent) {
    const QString judul = QStringLiteral("Shear demand table");
    QString teks;
    if (auto* clip = QGuiApplication::clipboard()) teks = clip->text();
    std::string isi;
    // The marker is searched in lower case, so the capitals of the copied heading do not matter.
    // Once it is found the file picker is skipped, even if parsing then fails.
    if (teks.toLower().contains(QStringLiteral("shear at section"))) {
        isi = teks.toStdString();
    } else {
        const QString path = penanya().pilih_berkas_buka(parent, QStringLiteral("Pondrix Shear Demand results"), QString(),
                                                         QStringLiteral("CSV / text (*.csv *.txt);;All files (*)"));
        // An empty path means the picker was cancelled, which ends without a warning.
        if (path.isEmpty()) return std::nullopt;
        try {
            isi = project::read_data_file(path.toStdString());
        } catch (const UserError& e) {
            penanya().peringatan(parent, judul, QString::fromStdString(e.what()));
            return std::nullopt;
        } catch (const OsError& e) {
            penanya().peringatan(parent, judul, QString::fromStdString(e.what()));
            return std::nullopt;
        }
    }
    // Both sources meet here, so clipboard and file content go through the same parser.
    try {
        return project::baca_shear_demand(isi);
    } catch (const UserError& e) {
        penanya().peringatan(parent, judul, QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

}  // namespace kavreno::ui
