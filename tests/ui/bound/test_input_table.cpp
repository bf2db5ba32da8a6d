/*
 * Checks an editable table over a JSON array: its columns and menu, copy and paste, CSV import,
 * and the refusal of bad values. Text from the clipboard, a file or append_text is parsed into
 * rows, and rows that pass go into the draft, after which the table is rebuilt and the change
 * callback runs. Dialogs go through a replaceable prompter, so the tests answer the file question
 * themselves and collect warnings instead of showing them. Clipboard and default locale are shared
 * by the whole process, so tests set the contents they rely on.
 */
#include "ui/bound/input_table.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/look/gaya.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <QLocale>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace kavreno::ui;

namespace {

// Entries in extra are added to the header and attribute, or override them.
Kolom kol(const char* attr, const char* header, Json extra = Json::object()) {
    Json d = {{"header", header}, {"attr", attr}};
    for (auto& [k, v] : extra.items()) d[k] = v;
    return Kolom(d);
}

// A table over draft["pts"] that records the warnings it shows.
struct Meja {
    // The callbacks capture this, so a Meja must stay where it was built. The table is declared
    // last and is therefore destroyed before the prompter, the warnings and the draft it uses.
    Json draft;
    int changed = 0;
    std::vector<std::pair<QString, QString>> warnings;
    QString file;
    std::unique_ptr<GantiPenanya> tanya;
    std::unique_ptr<InputTable> tbl;
    explicit Meja(Json rows) {
        draft = Json{{"pts", std::move(rows)}};
        Penanya p;
        p.peringatan = [this](QWidget*, const QString& t, const QString& m) { warnings.emplace_back(t, m); };
        // Answers the open-file question with the path stored in file; an empty path stands for a
        // cancelled dialog.
        p.pilih_berkas_buka = [this](QWidget*, const QString&, const QString&, const QString&) { return file; };
        tanya = std::make_unique<GantiPenanya>(p);
        // x must be greater than 0, with 0 itself refused, and y has no bounds. The button column
        // holds no data, so it takes no part in copying or pasting.
        tbl = std::make_unique<InputTable>(
            std::vector<Kolom>{kol("x", "x", {{"lo", 0}, {"lo_open", true}}), kol("y", "y"),
                               kol("go", "Go", {{"kind", "button"}})},
            [this]() -> Json& { return draft["pts"]; }, [] { return Json{{"x", 0.0}, {"y", 0.0}}; }, "SI",
            [this] { ++changed; });
    }
};

}  // namespace

TEST(InputTable, ViewAndColumns) {
    Meja m(Json::array());
    EXPECT_EQ(m.tbl->t->objectName(), "InputTable");
    EXPECT_EQ(m.tbl->t->horizontalHeader()->minimumSectionSize(), 70);
    EXPECT_EQ(m.tbl->t->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(m.tbl->data_columns().size(), 2u);
    // A hidden column is no longer a data column, which is why the copy at the end of this test
    // contains only the x header.
    m.tbl->t->setColumnHidden(1, true);
    ASSERT_EQ(m.tbl->data_columns().size(), 1u);
    EXPECT_EQ(m.tbl->data_columns()[0].at("attr"), "x");
    std::unique_ptr<QMenu> menu(m.tbl->buat_menu());
    QStringList texts;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_EQ(texts, (QStringList{"Copy", "Paste", "Import CSV…"}));
    // The context menu goes through the prompter, at the point in screen coordinates.
    QPoint wo;
    Penanya p;
    p.menu = [&wo](QMenu* menu, const QPoint& global) {
        wo = global;
        // Triggers Copy, the first entry, as if the user had picked it.
        menu->actions().at(0)->trigger();
        return menu->actions().at(0);
    };
    GantiPenanya g(p);
    QApplication::clipboard()->clear();
    m.tbl->_context_menu(QPoint(5, 6));
    EXPECT_EQ(wo, m.tbl->t->viewport()->mapToGlobal(QPoint(5, 6)));
    EXPECT_EQ(QApplication::clipboard()->text(), "x\r\n");
}

TEST(InputTable, CopyPasteRoundTripAndRejection) {
    Meja m(Json::array({Json{{"x", 1.5}, {"y", -2.0}}, Json{{"x", 0.1}, {"y", 3.0}}}));
    m.tbl->copy_data();
    EXPECT_EQ(QApplication::clipboard()->text(), m.tbl->teks_salinan());
    // The comparison stops before the decimal sign of 1.5, which depends on the locale.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("x\ty\r\n1"));
    m.tbl->paste_data();
    // Pasting appends: the copied header line is recognised and skipped, and the two data rows
    // join the two already there. Both rows together count as one change.
    ASSERT_EQ(m.draft["pts"].size(), 4u);
    EXPECT_EQ(m.draft["pts"][3].at("x").get<double>(), 0.1);
    EXPECT_EQ(m.tbl->t->rowCount(), 4);
    EXPECT_EQ(m.changed, 1);
    EXPECT_TRUE(m.warnings.empty());
    // A refused text changes nothing and says why under the action's title.
    const Json vorher = m.draft;
    // The first row is fine and the second has x at its excluded bound of 0. Nothing is added, not
    // even the good row, so a paste is taken whole or not at all.
    QApplication::clipboard()->setText("1;2\n0;5");
    m.tbl->paste_data();
    EXPECT_EQ(m.draft, vorher);
    EXPECT_EQ(m.changed, 1);
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.warnings[0].first, "Paste data");
    EXPECT_EQ(m.warnings[0].second, "Row 2: x is below its allowed range.");
}

TEST(InputTable, RefusedCellMakesTableInvalidUntilRebuilt) {
    Meja m(Json::array({Json{{"x", 1.0}, {"y", 2.0}}}));
    EXPECT_TRUE(m.tbl->valid());
    m.tbl->t->item(0, 0)->setText("-3");
    EXPECT_FALSE(m.tbl->valid());
    EXPECT_EQ(m.draft["pts"][0].at("x").get<double>(), 1.0);
    // The refused -3 existed only in the cell. Appending rebuilds the table from the draft, where
    // x is still 1, and so the table is valid again.
    EXPECT_EQ(m.tbl->append_text("4\t5", false), 1u);
    EXPECT_TRUE(m.tbl->valid());
    // With true as the second argument, the new rows replace the old ones; the result is the
    // number of rows read.
    EXPECT_EQ(m.tbl->append_text("7;8\n9;10", true), 2u);
    EXPECT_EQ(m.draft["pts"].size(), 2u);
    EXPECT_EQ(m.draft["pts"][0].at("y").get<double>(), 8.0);
}

// penolakan returns nothing while no cell is refused. Otherwise it returns a message for the user
// and also moves the current cell to the place it names.
TEST(InputTable, TheFirstRefusedCellIsNamedAndMadeCurrent) {
    Meja m(Json::array({Json{{"x", 1.0}, {"y", 2.0}}, Json{{"x", 3.0}, {"y", 4.0}}}));
    EXPECT_FALSE(m.tbl->penolakan().has_value());
    m.tbl->t->item(1, 0)->setText("-3");
    const std::optional<QString> p = m.tbl->penolakan();
    ASSERT_TRUE(p.has_value());
    // The row as counted from 1, the column's header, then the reason its cell shows.
    EXPECT_EQ(*p, "Row 2, x: " + m.tbl->t->item(1, 0)->data(CELL_ERROR_ROLE).toString());
    EXPECT_TRUE(p->endsWith(QStringLiteral("0.")));
    EXPECT_EQ(m.tbl->t->currentRow(), 1);
    EXPECT_EQ(m.tbl->t->currentColumn(), 0);
}

TEST(InputTable, ImportReadsTheFileOrSaysWhy) {
    QTemporaryDir dir;
    Meja m(Json::array());
    m.file.clear();
    m.tbl->import_csv();  // cancelled: nothing at all
    EXPECT_TRUE(m.warnings.empty());
    m.file = dir.filePath("pts.csv");
    QFile f(m.file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with a UTF-8 byte order mark, and its headings match no column name. Both
    // must be passed over, and "1,5" is read as 1.5 since semicolons separate the fields.
    f.write("\xEF\xBB\xBFOffset (m);Level (m)\r\n1,5;2\r\n3;4\r\n");
    // Closing writes out the buffered bytes, which import_csv needs when it opens the file itself.
    f.close();
    m.tbl->import_csv();
    ASSERT_EQ(m.draft["pts"].size(), 2u);
    EXPECT_EQ(m.draft["pts"][0].at("x").get<double>(), 1.5);
    m.file = dir.filePath("missing.csv");
    m.tbl->import_csv();
    // The single warning belongs to the missing file, so the successful import before it gave
    // none. The rows already imported stay.
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.warnings[0].first, "Import data");
    EXPECT_FALSE(m.warnings[0].second.isEmpty());
    EXPECT_EQ(m.draft["pts"].size(), 2u);
}

TEST(InputTable, DecimalCommaRoundTripAndGrouping) {
    const QLocale vorher;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Follows each change of the default locale in this test, so that the decimal sign is taken
    // from the new one.
    lupakan_titik_desimal();
    {
        Meja m(Json::array({Json{{"x", 1.5}, {"y", -0.25}}}));
        m.tbl->copy_data();
        EXPECT_EQ(QApplication::clipboard()->text(), "x\ty\r\n1,5\t-0,25\r\n");
        m.tbl->paste_data();
        ASSERT_EQ(m.draft["pts"].size(), 2u);
        EXPECT_EQ(m.draft["pts"][1], m.draft["pts"][0]);
        // With a decimal comma, "1,234" is a little over one, not a thousand.
        EXPECT_EQ(m.tbl->append_text("1234\t1,234", false), 1u);
        EXPECT_EQ(m.draft["pts"][2].at("y").get<double>(), 1.234);
        // In German the dot groups thousands, so "1.234" could mean 1234 or 1.234. The paste is
        // refused with a message instead of picking one.
        QApplication::clipboard()->setText("1.234\t1");
        m.tbl->paste_data();
        ASSERT_EQ(m.warnings.size(), 1u);
        EXPECT_EQ(m.warnings[0].second.toStdString(), "Row 1: x: " + std::string(PESAN_ANGKA_AMBIGU));
        EXPECT_EQ(m.draft["pts"].size(), 3u);
    }
    // The default locale applies to the whole process, so the earlier one is put back for the
    // tests that follow.
    QLocale::setDefault(vorher);
    lupakan_titik_desimal();
}
