// The table kit: an editable table over the caller's list of records, with unit labels in
// the headings, checked cells, undo and commit callbacks, sizing and required rows.
#pragma once

#include "project/core/json_berkas.hpp"
#include "ui/look/tabel.hpp"

#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTableWidgetItem;

namespace kavreno::ui {

using project::Json;

// One column: its description ("header", "attr", "kind", "unit", "lo", "hi", "choices" as
// [value, label] pairs, "width", "unused_tip") and whether its field applies to a record.
struct Kolom {
    Json d;
    std::function<bool(const Json&)> used;
    Kolom(Json d_ = Json::object(), std::function<bool(const Json&)> used_ = {}) : d(std::move(d_)), used(std::move(used_)) {}
};

// Where the table finds the caller's array of records at every use, so that a draft that
// grows or is replaced never leaves the table holding a stale reference.
using PegangBaris = std::function<Json&()>;

// An editable table whose cell editors open only where the user opens them. Writing a
// typed value into its cell may make the page refill the table and set its current cell
// (a layer's thickness follows from its bottom); with editing on a change of the current
// cell, that move would open another cell's editor by itself, take the keyboard from the
// user and close the editor being written behind its delegate's back. While a value is
// written, the current cell may move but no editor opens or closes; the delegate closes
// the editor it wrote afterwards, as it always does. A move made by the current-cell rule
// itself opens an editor only on the cell that is still current when it comes to it.
class TabelSunting : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool _menyerahkan = false;  // a cell editor's value is being written into its cell
};

// Makes a table opaque and light whatever the system's colour scheme.
void _force_light_table(QTableWidget* tbl);

// The editor of numeric columns: a number field bounded by the column's "lo" and "hi",
// painting cells like the rest of the table.
class NumericDelegate : public SorotTarvo {
public:
    explicit NumericDelegate(Json column, QObject* parent = nullptr) : SorotTarvo(parent), column(std::move(column)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    Json column;
};

// A column description's text field (dflt when absent or null), its numeric bound (none
// when absent or not a number) and its kind ("float" when absent).
std::string kolom_teks(const Json& d, const char* key, const std::string& dflt = {});
std::optional<double> kolom_batas(const Json& d, const char* key);
std::string kolom_jenis(const Json& d);

// One field of a record (a map): its value, or null when absent or not a map.
Json _rget(const Json& obj, const std::string& attr);
// Sets one field of a record; TypeError for a value that is neither a map nor null.
void _rset(Json& obj, const std::string& attr, const Json& val);

// The message of a refused cell for the column's bounds.
std::string pesan_sel(const Json& column);

class DataTable : public QWidget {
public:
    DataTable(std::vector<Kolom> columns, PegangBaris rows, std::function<Json()> new_row,
              std::string system = "SI", std::function<void()> snapshot = {}, std::function<void()> commit = {},
              QWidget* parent = nullptr, int min_rows = 2, bool stretch_rows = false);

    void set_rows(PegangBaris rows);
    std::vector<QString> _label_header() const;
    void _update_actions();
    void refresh();
    void _cell_changed(QTableWidgetItem* item);
    void _combo_changed(int r, int c);
    void add_row();
    void insert_row();
    void delete_row();
    void set_wajib(int n, const QString& tip = {});
    void _tandai_wajib();
    void _fit();
    void _fit_lebar();

    QTableWidget* t;
    std::vector<Kolom> _cols;
    PegangBaris _rows;
    std::function<Json()> _new_row;
    std::string _system;
    std::function<void()> _snapshot;
    std::function<void()> _commit;
    bool _filling = false;
    int _min_rows;
    bool _stretch_rows;
    std::pair<int, QString> _wajib{0, {}};
    std::map<QString, QPushButton*> _action_buttons;
    int MAKS_LEBAR = 720;
    int MAKS_KOLOM = 190;

private:
    Json& baris() { return _rows(); }
    std::size_t jumlah();
};

}  // namespace kavreno::ui
