// The coordinate panel beside the canvas: the points of the object being drawn as a table
// in display units, typed, inserted and deleted, every change reported as a point list.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidgetItem;

namespace kavreno::ui {

class NumericDelegate;

// The panel's fixed width in pixels.
inline constexpr int LEBAR = 280;

// Points (x, y) in canonical metres, in the order of the table's rows.
using DaftarTitik = std::vector<std::pair<double, double>>;

// The cell text of a coordinate in display units: rounded to 4 decimals (half to even),
// zero without a sign, at most six significant digits, the locale's decimal point.
QString _teks(double v);

// The point table: it tells whether a cell editor is open, and leaves Return, Enter and
// Esc to its parents while none is.
class TabelTitik : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    bool sedang_sunting() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class PanelKoordinat : public QFrame {
public:
    explicit PanelKoordinat(QWidget* parent = nullptr);

    // Signals, in this order: the user changed the points (the whole list, metres); OK
    // (true) or Cancel (false); the selected row (-1: none or several); "Properties…".
    std::function<void(const DaftarTitik&)> diubah;
    std::function<void(bool)> selesai;
    std::function<void(int)> dipilih;
    std::function<void()> properti;

    // Drops the text of an open cell editor and hides the panel; emits nothing.
    void tutup();

    // Shows the panel for one object and fills the table (emits nothing). faktor turns
    // metres into display units (0 counts as 1); n_tetap and label give an object with
    // fixed, named rows (no Add or Delete); ada_properti offers "Properties…".
    void tampil(const QString& judul_teks, const DaftarTitik& pts, double faktor = 1.0,
                const QString& satuan = QStringLiteral("m"), std::optional<int> n_tetap = std::nullopt,
                std::optional<QStringList> label = std::nullopt, const QString& petunjuk_teks = {},
                bool ada_properti = false);

    // The points of the rows from the top, up to the first row without two numbers. A
    // cell that still shows the text it was filled with gives its exact value back.
    DaftarTitik titik() const;
    // Refills the rows and the height; emits nothing.
    void set_titik(const DaftarTitik& pts);
    // The distinct rows holding a selected cell, ascending.
    std::vector<int> baris_terpilih() const;

    // Handlers: the height from the row count; a changed cell; a changed selection; Add;
    // Delete.
    void _ukur();
    void _sel_berubah(int r, int c);
    void _pilihan();
    void _tambah();
    void _hapus();

    QLabel* judul;
    QLabel* petunjuk;
    TabelTitik* tabel;
    std::array<NumericDelegate*, 2> _delegasi{};
    QPushButton* b_properti;
    QPushButton* b_tambah;
    QPushButton* b_hapus;
    QPushButton* b_ok;
    QPushButton* b_batal;

    double _f = 1.0;
    std::optional<int> _n_tetap;
    std::optional<QStringList> _label;
    bool _diam = false;

private:
    std::optional<double> _baca(const QTableWidgetItem* sel) const;
    void _isi(const DaftarTitik& pts);
    void _pilih_baris(int r);
};

}  // namespace kavreno::ui
