// The element summary list: add, edit and delete in place on the draft's own list, the
// selection after each, and the buttons' enabled state.
#include "editor_uji.hpp"
#include "tuan_uji.hpp"

#include "ui/look/tabel.hpp"
#include "ui/options/opsi_dialog.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Exercises the summary list against a plain JSON array that the fixture owns: the list reaches
// its rows through a callback returning a reference, so a test changes the list and reads the
// outcome from the array. Where add or edit needs an answer, an EditorUji must exist before the
// call; its empty answer counts as Cancel. Each row's x starts equal to its index, which shows
// afterwards which row was moved or removed. The last two tests check class identity and the info
// label instead.
Json baris(int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(Json{{"x", i}});
    return a;
}

// Members are destroyed in reverse order, so the list goes before the rows, page and host it uses.
// The row callback holds this, so a fixture must stay where it was built. The x of 99 marks a
// record that came from the new-row callback.
struct Daftar {
    TuanUji h;
    std::unique_ptr<WorkflowDialog> d = h.buka("project");
    Json rows;
    int berubah = 0;
    std::unique_ptr<DaftarElemen> w;
    explicit Daftar(int n) : rows(baris(n)) {
        w = std::make_unique<DaftarElemen>(*d, "nails", [this]() -> Json& { return rows; },
                                           [] { return Json{{"x", 99}}; });
    }
};

}  // namespace

TEST(DaftarElemen, EmptyListDisablesEditAndDeleteButKeepsHeight) {
    Daftar f(0);
    EXPECT_EQ(f.w->t->rowCount(), 0);
    EXPECT_FALSE(f.w->b_edit->isEnabled());
    EXPECT_FALSE(f.w->b_del->isEnabled());
    EXPECT_TRUE(f.w->b_add->isEnabled());
    // With a frame 1 pixel wide this is 60 + 140 + 2 + 2 = 204, although the table has no rows.
    EXPECT_EQ(f.w->t->minimumHeight(), 60 + 5 * 28 + 2 * f.w->t->frameWidth() + 2);
    EXPECT_EQ(f.w->b_add->toolTip().toStdString(), "Add a nail by entering its values.");
    EXPECT_EQ(f.w->t->objectName().toStdString(), "SummaryTable");
}

TEST(DaftarElemen, FirstRowSelectedAndNumbered) {
    Daftar f(3);
    EXPECT_EQ(f.w->t->currentRow(), 0);
    EXPECT_EQ(f.w->t->item(2, 0)->text().toStdString(), "3");
    // Row 9 does not exist among three rows, so the selection falls back to the last one, index 2.
    f.w->refresh(9);
    EXPECT_EQ(f.w->t->currentRow(), 2);
}

TEST(DaftarElemen, AddAppendsOnOkOnlyAndSelectsTheNewRow) {
    EditorUji e;
    Daftar f(2);
    const Json* sebelum = &f.rows;
    f.w->add();  // cancelled
    EXPECT_EQ(f.rows.size(), 2u);
    e.jawab = Json{{"x", 7}};
    f.w->add();
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_EQ(&f.rows, sebelum);
    EXPECT_EQ(f.rows[2]["x"], 7);
    EXPECT_EQ(f.w->t->currentRow(), 2);
    // Entry 0 is the cancelled call: the editor was handed the new-row record, and no number
    // because the element is not in the list yet.
    EXPECT_EQ(e.dipanggil[0].first["x"], 99);
    EXPECT_FALSE(e.dipanggil[0].second.has_value());
}

TEST(DaftarElemen, EditHandsACopyNumberedFromOneAndKeepsTheRow) {
    EditorUji e;
    Daftar f(3);
    f.w->edit(2);  // cancelled: unchanged
    EXPECT_EQ(f.rows[2]["x"], 2);
    ASSERT_EQ(e.dipanggil.size(), 1u);
    // Rows are counted from 0 in the list and from 1 for the editor, so row 2 is announced as 3.
    EXPECT_EQ(e.dipanggil[0].second, 3);
    e.jawab = Json{{"x", 42}};
    f.w->edit(2);
    EXPECT_EQ(f.rows[2]["x"], 42);
    EXPECT_EQ(f.w->t->currentRow(), 2);
    f.w->edit(5);  // outside: nothing
    EXPECT_EQ(e.dipanggil.size(), 2u);
}

TEST(DaftarElemen, DeleteSelectsTheRowThatMovedUp) {
    Daftar f(4);
    f.w->t->selectRow(1);
    f.w->hapus();
    ASSERT_EQ(f.rows.size(), 3u);
    // Removing row 1 from x 0, 1, 2, 3 leaves 0, 2, 3: the selection stays at index 1, which now
    // holds 2. Removing the last row, index 2, moves it back to 1.
    EXPECT_EQ(f.rows[1]["x"], 2);
    EXPECT_EQ(f.w->t->currentRow(), 1);
    f.w->t->selectRow(2);
    f.w->hapus();
    EXPECT_EQ(f.w->t->currentRow(), 1);
    Daftar g(1);
    g.w->hapus();
    EXPECT_TRUE(g.rows.empty());
    EXPECT_FALSE(g.w->b_del->isEnabled());
}

// The window's classes that qobject_cast and findChild look for carry their own
// meta-object: a widget, dialog or object of another class is not taken for one of them,
// and one of them is.
TEST(DaftarElemen, QobjectCastAndFindChildTellTheClassesApart) {
    QWidget induk;
    auto* widget = new QWidget(&induk);
    auto* dialog = new QDialog(&induk);
    auto* penjaga = new QObject(&induk);
    // Gives the plain object the very name searched for below, so only its class can make that
    // search fail.
    penjaga->setObjectName(QStringLiteral("_penjaga_tabel"));
    EXPECT_EQ(qobject_cast<DaftarElemen*>(widget), nullptr);
    EXPECT_EQ(qobject_cast<OpsiDialog*>(dialog), nullptr);
    EXPECT_EQ(qobject_cast<PenjagaTabel*>(penjaga), nullptr);
    EXPECT_EQ(induk.findChild<DaftarElemen*>(), nullptr);
    EXPECT_EQ(induk.findChild<OpsiDialog*>(), nullptr);
    EXPECT_EQ(induk.findChild<PenjagaTabel*>(QStringLiteral("_penjaga_tabel")), nullptr);

    Daftar d(1);
    d.w->setParent(&induk);
    EXPECT_EQ(qobject_cast<DaftarElemen*>(static_cast<QWidget*>(d.w.get())), d.w.get());
    EXPECT_EQ(induk.findChild<DaftarElemen*>(), d.w.get());
    // The fixture's unique_ptr owns the list, so it is taken off the parent again and does not
    // keep two owners.
    d.w->setParent(nullptr);
    auto* asli = new PenjagaTabel(&induk);
    EXPECT_EQ(qobject_cast<PenjagaTabel*>(static_cast<QObject*>(asli)), asli);
}

TEST(KotakInfo, IsAWrappedRichTextInfoBox) {
    std::unique_ptr<QLabel> l(kotak_info());
    EXPECT_EQ(l->objectName().toStdString(), "InfoBox");
    EXPECT_TRUE(l->wordWrap());
    EXPECT_EQ(l->textFormat(), Qt::RichText);
}
