#include "ui/gallery/panel_koordinat.hpp"

#include "ui/canvas/canvas_view.hpp"

#include "ui/look/gaya.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <QApplication>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using namespace kavreno::ui;

namespace {

// Records every signal of a panel in the order it came, with its argument.
struct Sadap {
    using Kejadian = std::variant<DaftarTitik, bool, int, std::monostate>;
    struct Catat {
        std::string nama;
        Kejadian arg;
    };
    std::vector<Catat> log;

    explicit Sadap(PanelKoordinat& p) {
        p.diubah = [this](const DaftarTitik& t) { log.push_back({"diubah", t}); };
        p.selesai = [this](bool b) { log.push_back({"selesai", b}); };
        p.dipilih = [this](int r) { log.push_back({"dipilih", r}); };
        p.properti = [this] { log.push_back({"properti", std::monostate{}}); };
    }
    std::vector<std::string> nama() const {
        std::vector<std::string> out;
        for (const auto& c : log) out.push_back(c.nama);
        return out;
    }
    const DaftarTitik& titik(std::size_t i) const { return std::get<DaftarTitik>(log.at(i).arg); }
    int baris(std::size_t i) const { return std::get<int>(log.at(i).arg); }
};

// A parent that notes the keys reaching it, as the canvas view does.
class Induk : public QWidget {
public:
    std::vector<int> kunci;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        kunci.push_back(e->key());
        e->accept();
    }
};

void pilih(PanelKoordinat& p, const std::vector<int>& rows) {
    p.tabel->clearSelection();
    for (int r : rows)
        p.tabel->selectionModel()->select(p.tabel->model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ketik(PanelKoordinat& p, int r, int c, const QString& teks) { p.tabel->item(r, c)->setText(teks); }

}  // namespace

TEST(PanelKoordinat, NewPanelIsHiddenWithItsPartsAndDefaults) {
    PanelKoordinat p;
    EXPECT_TRUE(p.isHidden());
    EXPECT_EQ(p.objectName(), "PanelKoordinat");
    EXPECT_EQ(p.minimumWidth(), LEBAR);
    EXPECT_EQ(p.maximumWidth(), LEBAR);
    EXPECT_TRUE(p.styleSheet().startsWith("#PanelKoordinat{background:#FFFFFF;border:1px solid #C9C9C7;"));
    EXPECT_EQ(p._f, 1.0);
    EXPECT_FALSE(p._n_tetap.has_value());
    EXPECT_FALSE(p._label.has_value());
    EXPECT_FALSE(p._diam);
    EXPECT_EQ(p.judul->objectName(), "PKJudul");
    EXPECT_EQ(p.petunjuk->objectName(), "PKPetunjuk");
    EXPECT_EQ(p.tabel->columnCount(), 3);
    EXPECT_EQ(p.tabel->rowCount(), 0);
    EXPECT_EQ(p.tabel->columnWidth(0), 56);
    EXPECT_EQ(p.tabel->verticalHeader()->defaultSectionSize(), ROW_H_DATA - 4);
    EXPECT_EQ(p.tabel->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(p.tabel->itemDelegateForColumn(1), reinterpret_cast<QAbstractItemDelegate*>(p._delegasi[0]));
    EXPECT_EQ(p.tabel->itemDelegateForColumn(2), reinterpret_cast<QAbstractItemDelegate*>(p._delegasi[1]));
    struct T {
        QPushButton* b;
        const char* teks;
        const char* tip;
    };
    for (const T& t : {T{p.b_properti, "Properties\u2026", "Save these coordinates and open the editor of this object"},
                       T{p.b_tambah, "Add", "Insert a point after the selected row"},
                       T{p.b_hapus, "Delete", "Delete the selected rows"}, T{p.b_ok, "OK", "Apply the points (Enter)"},
                       T{p.b_batal, "Cancel", "Discard (Esc)"}}) {
        EXPECT_EQ(t.b->text(), QString::fromUtf8(t.teks));
        EXPECT_EQ(t.b->toolTip(), QString::fromUtf8(t.tip));
        EXPECT_FALSE(t.b->autoDefault()) << t.teks;
    }
    EXPECT_EQ(p.b_ok->maximumWidth(), 75);
}

TEST(PanelKoordinat, TeksRoundsToFourDecimalsAndSixDigits) {
    const struct {
        double v;
        const char* teks;
    } kasus[] = {{12.5, "12.5"},       {-0.00004, "0"},      {0.00015, "0.0001"},      {-3.14159265, "-3.1416"},
                 {2.0, "2"},           {1234.56789, "1234.57"}, {100000.4, "100000"}, {1000000.2, "1000000"},
                 {-0.0, "0"},          {0.00025, "0.0003"}};
    for (const auto& k : kasus) EXPECT_EQ(_teks(k.v).toStdString(), k.teks) << k.v;

    const QLocale dulu;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    lupakan_titik_desimal();
    EXPECT_EQ(_teks(12.5).toStdString(), "12,5");
    QLocale::setDefault(dulu);
    lupakan_titik_desimal();
}

TEST(PanelKoordinat, ButtonsEmitTheirSignalsAndNothingElse) {
    PanelKoordinat p;
    Sadap s(p);
    p.tampil("Anchor", {{0, 0}}, 1.0, "m", std::nullopt, std::nullopt, {}, true);
    s.log.clear();
    p.b_ok->click();
    p.b_batal->click();
    p.b_properti->click();
    ASSERT_EQ(s.nama(), (std::vector<std::string>{"selesai", "selesai", "properti"}));
    EXPECT_TRUE(std::get<bool>(s.log[0].arg));
    EXPECT_FALSE(std::get<bool>(s.log[1].arg));
    EXPECT_FALSE(p.isHidden());
}

TEST(PanelKoordinat, TampilSetsHeadersButtonsHintAndFactor) {
    QWidget induk;
    PanelKoordinat p(&induk);
    Sadap s(p);
    p.tampil("Nail 1", {{1.0, 2.0}}, 3.280839895013123, "ft", 2, QStringList{"Head", "Tip"}, {}, false);
    EXPECT_TRUE(s.log.empty());
    EXPECT_FALSE(p.isHidden());
    EXPECT_EQ(p.judul->text(), "Nail 1");
    EXPECT_EQ(p.tabel->horizontalHeaderItem(0)->text(), "Point");
    EXPECT_EQ(p.tabel->horizontalHeaderItem(1)->text(), "x (ft)");
    EXPECT_EQ(p.tabel->horizontalHeaderItem(2)->text(), "y (ft)");
    EXPECT_TRUE(p.b_tambah->isHidden());
    EXPECT_TRUE(p.b_hapus->isHidden());
    EXPECT_TRUE(p.b_properti->isHidden());
    EXPECT_TRUE(p.petunjuk->isHidden());
    ASSERT_EQ(p.tabel->rowCount(), 2);
    EXPECT_EQ(p.tabel->item(0, 0)->text(), "Head");
    EXPECT_EQ(p.tabel->item(1, 0)->text(), "Tip");
    EXPECT_EQ(p.tabel->item(0, 1)->text(), "3.2808");
    EXPECT_EQ(p.tabel->item(1, 1)->text(), "");
    EXPECT_EQ(p.tabel->item(0, 0)->flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable);

    p.tampil("Line", {}, 0.0, "m", std::nullopt, std::nullopt, "Click points", true);
    EXPECT_EQ(p._f, 1.0);
    EXPECT_FALSE(p._label.has_value());
    EXPECT_FALSE(p.b_tambah->isHidden());
    EXPECT_FALSE(p.b_hapus->isHidden());
    EXPECT_FALSE(p.b_properti->isHidden());
    EXPECT_FALSE(p.petunjuk->isHidden());
    EXPECT_EQ(p.tabel->horizontalHeaderItem(1)->text(), "x (m)");
}

TEST(PanelKoordinat, FixedRowsKeepTheirNamesAndReadOnlyFilledPoints) {
    PanelKoordinat p;
    p.tampil("Circle", {}, 1.0, "m", 3, QStringList{"A", "B"});
    p.set_titik({{1, 2}, {3, 4}});
    ASSERT_EQ(p.tabel->rowCount(), 3);
    EXPECT_EQ(p.tabel->item(2, 0)->text(), "3");
    EXPECT_EQ(p.titik(), (DaftarTitik{{1, 2}, {3, 4}}));
}

TEST(PanelKoordinat, NonNumberMarksTheCellAndEmitsNothing) {
    PanelKoordinat p;
    Sadap s(p);
    p.tampil("Line", {{0, 0}, {10, 0}}, 2.0);
    ketik(p, 1, 1, "abc");
    EXPECT_TRUE(s.log.empty());
    QTableWidgetItem* sel = p.tabel->item(1, 1);
    EXPECT_EQ(sel->data(CELL_ERROR_ROLE).toString(), "Type a number.");
    EXPECT_EQ(sel->toolTip(), "Type a number.");
    EXPECT_EQ(sel->text(), "abc");
    EXPECT_EQ(p.titik(), (DaftarTitik{{0, 0}}));

    ketik(p, 1, 1, "12");
    ASSERT_EQ(s.nama(), std::vector<std::string>{"diubah"});
    EXPECT_EQ(s.titik(0), (DaftarTitik{{0, 0}, {6, 0}}));  // typed in display units, factor 2
    EXPECT_FALSE(sel->data(CELL_ERROR_ROLE).isValid());
}

TEST(PanelKoordinat, ClearedCellEndsTheListAndColumnZeroIsIgnored) {
    PanelKoordinat p;
    Sadap s(p);
    p.tampil("Line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    ketik(p, 2, 1, "");
    ASSERT_EQ(s.nama(), std::vector<std::string>{"diubah"});
    EXPECT_EQ(s.titik(0), (DaftarTitik{{0, 0}, {1, 1}}));
    s.log.clear();
    p._sel_berubah(0, 0);
    EXPECT_TRUE(s.log.empty());
}

TEST(PanelKoordinat, HeightShowsTwoToTwelveRows) {
    PanelKoordinat p;
    for (const auto& [n, tampak] : {std::pair{0, 2}, {1, 2}, {5, 5}, {13, 12}}) {
        DaftarTitik pts;
        for (int i = 0; i < n; ++i) pts.emplace_back(i, 0);
        p.set_titik(pts);
        const QHeaderView* hh = p.tabel->horizontalHeader();
        const int kepala = std::max(hh->height(), hh->sizeHint().height());
        EXPECT_EQ(p.tabel->height(), kepala + tampak * 24 + 2 * p.tabel->frameWidth() + 2) << n;
        EXPECT_EQ(p.tabel->minimumHeight(), p.tabel->maximumHeight());
    }
}

TEST(PanelKoordinat, AddInsertsAfterTheSelectedRow) {
    struct Kasus {
        DaftarTitik pts;
        std::vector<int> sel;
        DaftarTitik hasil;
        int baris;
    };
    const Kasus kasus[] = {
        {{}, {}, {{0, 0}}, 0},
        {{{0, 0}, {10, 0}}, {}, {{0, 0}, {10, 0}, {11, 0}}, 2},
        {{{0, 0}, {10, 5}}, {0}, {{0, 0}, {5, 2.5}, {10, 5}}, 1},
        {{{0, 0}, {10, 0}}, {1}, {{0, 0}, {10, 0}, {11, 0}}, 2},
        {{{0, 0}, {2, 0}, {4, 2}}, {0, 1}, {{0, 0}, {2, 0}, {3, 1}, {4, 2}}, 2},
        {{{0, 0}, {1, 1}, {1.00003, 1.00007}}, {1}, {{0, 0}, {1, 1}, {1.0, 1.0}, {1.00003, 1.00007}}, 2},
    };
    for (const Kasus& k : kasus) {
        PanelKoordinat p;
        Sadap s(p);
        p.tampil("Line", k.pts);
        pilih(p, k.sel);
        s.log.clear();
        p.b_tambah->click();
        ASSERT_EQ(s.nama(), (std::vector<std::string>{"diubah", "dipilih"}));
        EXPECT_EQ(s.titik(0), k.hasil);
        EXPECT_EQ(s.baris(1), k.baris);
        EXPECT_EQ(p.baris_terpilih(), std::vector<int>{k.baris});
        EXPECT_EQ(p.titik(), k.hasil);
    }
}

TEST(PanelKoordinat, AddBeyondTheLastPointStepsOneDisplayUnit) {
    PanelKoordinat p;
    Sadap s(p);
    p.tampil("Line", {{0, 0}, {1, 0}}, 2.0, "x", std::nullopt, std::nullopt);
    p.tabel->setRowCount(3);  // a selected empty row below the last point
    pilih(p, {2});
    s.log.clear();
    p._tambah();
    EXPECT_EQ(s.titik(0), (DaftarTitik{{0, 0}, {1, 0}, {1.5, 0}}));
}

TEST(PanelKoordinat, DeleteRemovesSelectedRowsInSignalOrder) {
    PanelKoordinat p;
    Sadap s(p);
    p.tampil("Line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    s.log.clear();
    p.b_hapus->click();
    EXPECT_TRUE(s.log.empty());  // nothing selected

    pilih(p, {0, 2});
    ASSERT_EQ(s.nama(), (std::vector<std::string>{"dipilih", "dipilih"}));
    EXPECT_EQ(s.baris(1), -1);
    s.log.clear();
    p.b_hapus->click();
    ASSERT_EQ(s.nama(), (std::vector<std::string>{"dipilih", "diubah", "dipilih"}));
    EXPECT_EQ(s.baris(0), -1);
    EXPECT_EQ(s.titik(1), (DaftarTitik{{1, 1}, {3, 3}}));
    EXPECT_EQ(s.baris(2), -1);
    EXPECT_EQ(p.tabel->rowCount(), 2);
}

TEST(PanelKoordinat, SetTitikEmitsNothingAndKeepsTheFirstSelectedRow) {
    PanelKoordinat p;
    Sadap s(p);
    p.tampil("Line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    pilih(p, {2, 4});
    s.log.clear();
    p.set_titik({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    EXPECT_TRUE(s.log.empty());
    EXPECT_EQ(p.baris_terpilih(), std::vector<int>{2});
    p.set_titik({{0, 0}});
    EXPECT_TRUE(s.log.empty());
    EXPECT_TRUE(p.baris_terpilih().empty());
    EXPECT_FALSE(p._diam);
}

TEST(PanelKoordinat, CloseDropsTheTextOfAnOpenEditor) {
    QWidget induk;
    induk.resize(600, 600);
    PanelKoordinat p(&induk);
    Sadap s(p);
    induk.show();
    p.tampil("Line", {{0, 0}, {10, 0}});
    p.tabel->setCurrentCell(1, 1);
    p.tabel->editItem(p.tabel->item(1, 1));
    ASSERT_TRUE(p.tabel->sedang_sunting());
    auto* ed = p.tabel->findChild<QLineEdit*>();
    ASSERT_NE(ed, nullptr);
    ed->setText("99");
    s.log.clear();
    p.tutup();
    QApplication::processEvents();
    EXPECT_TRUE(s.log.empty());
    EXPECT_FALSE(p.tabel->sedang_sunting());
    EXPECT_EQ(p.tabel->item(1, 1)->text(), "10");
    EXPECT_TRUE(p.isHidden());
}

TEST(PanelKoordinat, ReturnEnterAndEscapeReachTheParent) {
    Induk induk;
    induk.resize(600, 600);
    PanelKoordinat p(&induk);
    induk.show();
    p.tampil("Line", {{0, 0}, {10, 0}});
    p.tabel->setCurrentCell(0, 1);
    Sadap s(p);
    for (QWidget* w : {static_cast<QWidget*>(p.tabel), static_cast<QWidget*>(p.b_ok),
                       static_cast<QWidget*>(p.b_tambah), static_cast<QWidget*>(&p)})
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(w, k);
    EXPECT_EQ(induk.kunci.size(), 12u);
    EXPECT_TRUE(s.log.empty());  // no button was pressed by the keys
    EXPECT_FALSE(p.tabel->sedang_sunting());
}

// The points nobody touched keep their exact values through edits of other cells, Add
// and Delete; only the edited cell takes its typed value.
TEST(PanelKoordinat, UntouchedPointsKeepTheirExactValues) {
    PanelKoordinat p;
    Sadap s(p);
    const DaftarTitik awal{{512345.67, 1000000.2}, {0.123456789, -3.14159265}, {20, 0}};
    p.tampil("Line", awal, 3.280839895013123, "ft");
    ASSERT_EQ(p.tabel->item(0, 2)->text(), "3280841");  // the text alone would move the point

    ketik(p, 2, 1, "70");
    ASSERT_EQ(s.nama(), std::vector<std::string>{"diubah"});
    const DaftarTitik& t = s.titik(0);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], awal[0]);
    EXPECT_EQ(t[1], awal[1]);
    EXPECT_EQ(t[2].first, 70 / 3.280839895013123);
    EXPECT_EQ(t[2].second, 0.0);

    pilih(p, {2});
    s.log.clear();
    p._hapus();
    EXPECT_EQ(s.titik(1), (DaftarTitik{awal[0], awal[1]}));
    pilih(p, {0});
    s.log.clear();
    p._tambah();
    EXPECT_EQ(s.titik(0)[0], awal[0]);
    EXPECT_EQ(s.titik(0)[2], awal[1]);

    // Typing the same text back is no change; typing a new one takes the typed value.
    ketik(p, 0, 1, p.tabel->item(0, 1)->text());
    ASSERT_EQ(p.tabel->item(0, 1)->text(), "1680924");
    ketik(p, 0, 1, "1680930");
    EXPECT_EQ(s.titik(s.log.size() - 1)[0].first, 1680930 / 3.280839895013123);
    EXPECT_EQ(s.titik(s.log.size() - 1)[0].second, awal[0].second);
}

// On the canvas view, its parent in the window, Enter finishes the drawing and Esc
// discards it even when the focus is in the panel's table.
TEST(PanelKoordinat, KeysFromTheTableFinishOrDiscardTheDrawingOnTheCanvas) {
    QGraphicsScene scene;
    CanvasView view(&scene);
    view.resize(800, 600);
    PanelKoordinat p(&view);
    std::vector<bool> akhir;
    view.pemilih = [](double, double) {};
    view.selesai_pilih = [&](bool ok) { akhir.push_back(ok); };
    view.show();
    p.tampil("Line", {{0, 0}, {10, 0}});
    p.tabel->setCurrentCell(1, 2);
    QTest::keyClick(p.tabel, Qt::Key_Return);
    QTest::keyClick(p.tabel, Qt::Key_Escape);
    QTest::keyClick(p.b_tambah, Qt::Key_Enter);
    EXPECT_EQ(akhir, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(p.tabel->rowCount(), 2);
}
