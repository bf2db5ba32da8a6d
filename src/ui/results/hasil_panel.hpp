// The results panel of the Results step: the summary with its verdict, the result tables,
// the interslice-force and stress plots, and the copy, export and report buttons.
#pragma once

#include "laporan/laporan_data.hpp"
#include "project/core/json_berkas.hpp"

#include <QString>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

class QPushButton;
class QTabWidget;
class QTableWidgetItem;

namespace kavreno::ui {

class TuanHasil;
using project::Json;

// Marks a factor-of-safety cell: green "#1E7B3A" when ok, else red "#B3261E", bold.
// Nothing for a null item.
void _warna(QTableWidgetItem* item, bool ok);
// The number with nd decimals ("." point, "-" kept), "—" for null or a non-finite value.
QString _f(const Json& v, int nd = 3);

// A report list held as a document (sections ["key", "title", blocks], table blocks
// ["table", title, header, rows]) as a report list.
app::Laporan laporan_dari_dok(const Json& daftar_bagian);

class HasilPanel : public QWidget {
public:
    // The result and the project are held by reference and never changed; win may be null.
    HasilPanel(const Json& hasil, const Json& project, std::string system = "SI", QWidget* parent = nullptr,
               TuanHasil* win = nullptr);

    const Json& h;
    const Json& p;
    std::string system;
    TuanHasil* win;
    QTabWidget* tabs = nullptr;
    std::vector<QPushButton*> tombol;

    QWidget* _ringkasan();
    QWidget* _tab_tabel(std::string_view jenis);
    QWidget* _gaya();
    QWidget* _tegangan();
    void _salin();
    void _ekspor();
    void _ekspor_xlsx();
    void _laporan();
};

}  // namespace kavreno::ui
