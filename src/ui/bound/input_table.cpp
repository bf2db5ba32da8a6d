/*
 * Adds text exchange and refusal reports to the editable table. Copying, pasting and importing
 * share the column choice of data_columns, and both ways in end in append_text, which reads the
 * text, adds the rows, redraws the table and then tells the owner. Refusals are not computed here:
 * valid() and penolakan() read the error that a cell carries under CELL_ERROR_ROLE. Questions,
 * warnings and the menu go through penanya().
 */
#include "ui/bound/input_table.hpp"

#include "dasar/errors.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/teks_angka.hpp"
#include "project/hitung/result_tables.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/bound/teks_tabel.hpp"
#include "ui/look/gaya.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

namespace kavreno::ui {

// The base gets a copy of changed before change_callback takes the original by move; the base is
// initialised first, so both hold a working callback.
InputTable::InputTable(std::vector<Kolom> columns, PegangBaris rows, std::function<Json()> factory, std::string system,
                       std::function<void()> changed, int min_rows, bool stretch_rows)
    : DataTable(std::move(columns), std::move(rows), std::move(factory), std::move(system), {},
                changed ? changed : std::function<void()>([] {}), nullptr, min_rows, stretch_rows),
      change_callback(changed ? std::move(changed) : [] {}) {
    t->setObjectName(QStringLiteral("InputTable"));
    t->horizontalHeader()->setMinimumSectionSize(70);
    t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(t, &QWidget::customContextMenuRequested, this, &InputTable::_context_menu);
}

bool InputTable::valid() const {
    // A cell without an item, or without data under the error role, counts as accepted.
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            if (const QTableWidgetItem* it = t->item(r, c); it && it->data(CELL_ERROR_ROLE).isValid()) return false;
    return true;
}

// Answers the first refusal row by row, for example "Row 3, Depth: " and the cell's reason for row
// index 2. With pilih the current cell moves there; without a text header the column part is left
// out.
std::optional<QString> InputTable::penolakan(bool pilih) {
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem* it = t->item(r, c);
            if (!it || !it->data(CELL_ERROR_ROLE).isValid()) continue;
            QString judul;
            if (static_cast<std::size_t>(c) < _cols.size()) {
                const Json& d = _cols[static_cast<std::size_t>(c)].d;
                if (d.contains("header") && d.at("header").is_string())
                    judul = QString::fromStdString(d.at("header").get<std::string>());
            }
            if (pilih) t->setCurrentCell(r, c);
            const QString baris = QStringLiteral("Row ") + QString::fromStdString(project::teks_int(r + 1));
            const QString alasan = it->data(CELL_ERROR_ROLE).toString();
            return baris + (judul.isEmpty() ? QString() : QStringLiteral(", ") + judul) + QStringLiteral(": ") + alasan;
        }
    return std::nullopt;
}

// Button columns carry no data and hidden ones are not seen, so neither takes part in the text.
// Hiding a column therefore also changes which columns a pasted text must have.
std::vector<Json> InputTable::data_columns() const {
    std::vector<Json> out;
    for (std::size_t i = 0; i < _cols.size(); ++i) {
        const Json& d = _cols[i].d;
        const bool tombol = d.contains("kind") && d.at("kind").is_string() && d.at("kind").get<std::string>() == "button";
        if (!tombol && !t->isColumnHidden(static_cast<int>(i))) out.push_back(d);
    }
    return out;
}

QString InputTable::teks_salinan() const {
    // The cast is needed because _rows is not const; the rows are only read here.
    const Json& rows = const_cast<InputTable*>(this)->_rows();
    return tulis_teks_tabel(data_columns(), rows, QString::fromStdString(project::decimal_point()));
}

void InputTable::copy_data() { QApplication::clipboard()->setText(teks_salinan()); }

// The text is read in full before the list changes, so a text that is refused with an exception
// leaves the rows as they were, even with replace.
std::size_t InputTable::append_text(const QString& text, bool replace) {
    Json& rows = _rows();
    const std::size_t sekarang = rows.is_array() ? rows.size() : 0;
    std::vector<Json> baru = baca_teks_tabel(text, data_columns(), _new_row, sekarang, replace);
    // The reader may have run the factory, which can touch the draft: look the list up again.
    Json& list = _rows();
    // A missing list starts empty, just as a replaced one does.
    if (!list.is_array() || replace) list = Json::array();
    for (Json& r : baru) list.push_back(std::move(r));
    refresh();
    change_callback();
    // Moving the rows out leaves the vector's length alone, so this is still the number added.
    return baru.size();
}

void InputTable::paste_data() {
    const QString text = QApplication::clipboard()->text();
    try {
        append_text(text, false);
    } catch (const Error& e) {
        penanya().peringatan(this, QStringLiteral("Paste data"), QString::fromStdString(e.what()));
    }
}

void InputTable::import_csv() {
    const QString path = penanya().pilih_berkas_buka(this, QStringLiteral("Import data (displayed units)"), QString(),
                                                     QStringLiteral("CSV / text (*.csv *.txt);;All files (*)"));
    // An empty path means that no file was chosen, which is no error.
    if (path.isEmpty()) return;
    try {
        const std::string text = project::read_data_file(path.toStdString());
        append_text(QString::fromStdString(text), false);
    } catch (const Error& e) {
        penanya().peringatan(this, QStringLiteral("Import data"), QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        penanya().peringatan(this, QStringLiteral("Import data"),
                             QStringLiteral("The file could not be read: ") + QString::fromLocal8Bit(e.what()));
    }
}

// The table is the menu's parent, but a caller that opens menus repeatedly must dispose of each
// one, or they gather until the table goes.
QMenu* InputTable::buat_menu() {
    auto* m = new QMenu(this);
    connect(m->addAction(QStringLiteral("Copy")), &QAction::triggered, this, &InputTable::copy_data);
    connect(m->addAction(QStringLiteral("Paste")), &QAction::triggered, this, &InputTable::paste_data);
    connect(m->addAction(QStringLiteral("Import CSV…")), &QAction::triggered, this, &InputTable::import_csv);
    return m;
}

void InputTable::_context_menu(const QPoint& point) {
    QMenu* m = buat_menu();
    // The point is in viewport coordinates, so the viewport maps it; mapping from the table would
    // be off by its headers.
    penanya().menu(m, t->viewport()->mapToGlobal(point));
    m->deleteLater();
}

}  // namespace kavreno::ui
