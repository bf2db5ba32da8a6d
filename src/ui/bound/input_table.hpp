// The editable table over a list of rows of a draft project, with rows moving in bulk as
// text: Copy to the clipboard, Paste from it and Import from a CSV or text file.
#pragma once

#include "ui/kit/tablekit.hpp"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace kavreno::ui {

class InputTable : public DataTable {
public:
    InputTable(std::vector<Kolom> columns, PegangBaris rows, std::function<Json()> factory, std::string system = "SI",
               std::function<void()> changed = {}, int min_rows = 2, bool stretch_rows = false);

    // False while a cell shows a typed value that was refused.
    bool valid() const;
    // The first refused cell as a sentence ("Row 2, x₁: Enter a valid number."), made the
    // table's current cell unless pilih is false; none while every cell is valid.
    std::optional<QString> penolakan(bool pilih = true);
    // The columns that copy, paste and import use: not buttons, not hidden.
    std::vector<Json> data_columns() const;
    // The whole table as text (see tulis_teks_tabel), with the window's decimal point.
    QString teks_salinan() const;
    void copy_data();
    // Reads text into rows, all or nothing; the number of rows read. UserError on refusal.
    std::size_t append_text(const QString& text, bool replace = false);
    void paste_data();
    void import_csv();
    // The context menu with its three entries (the caller owns it).
    QMenu* buat_menu();
    void _context_menu(const QPoint& point);

    std::function<void()> change_callback;
};

}  // namespace kavreno::ui
