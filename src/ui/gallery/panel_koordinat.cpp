/*
 * Fills a table with the points of one object, lets the user type, insert or delete them, and
 * hands the resulting list in metres to callbacks. tampil stores the unit factor, the fixed row
 * count and the row names before set_titik builds the rows, because building and reading cells
 * depend on them. An edit travels from a table signal to a handler, which reads the rows back
 * through titik and calls diubah. The flag _diam mutes those handlers while the rows are rebuilt,
 * so a callback that refills the panel does not set off another report.
 */
#include "ui/gallery/panel_koordinat.hpp"

#include "project/core/geometri.hpp"
#include "project/core/numeric.hpp"
#include "ui/kit/tablekit.hpp"
#include "ui/look/gaya.hpp"
#include "ui/look/masukan.hpp"
#include "ui/bound/teks_putus.hpp"
#include "ui/look/tabel.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace kavreno::ui {

namespace {

// A coordinate cell keeps the exact value it was filled with (metres) and the text that
// showed it: while the text is unchanged, reading the cell gives the exact value back, so
// a point nobody touched never moves to its rounded text.
constexpr int PERAN_NILAI = Qt::UserRole + 1;
constexpr int PERAN_TEKS = Qt::UserRole + 2;

// The selectors match object names, so each must stay equal to the setObjectName call of its
// widget in the constructor.
const QString GAYA = QStringLiteral(
    "#PanelKoordinat{background:#FFFFFF;border:1px solid #C9C9C7;border-radius:4px}"
    "#PKJudul{font-size:12px;font-weight:600;color:#25303A}"
    "#PKPetunjuk{color:#5A646C;font-size:11px}");

// The flags leave out ItemIsEditable, so a row's name can be selected but not typed over.
QTableWidgetItem* sel_nama(const QString& nama) {
    auto* it = new QTableWidgetItem(nama);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setTextAlignment(Qt::AlignCenter);
    return it;
}

// Without a value the cell stays blank and carries neither role, so _baca has to parse whatever is
// typed there later.
QTableWidgetItem* sel_koordinat(std::optional<double> metre, double f) {
    auto* it = new QTableWidgetItem;
    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (metre) {
        const QString t = _teks(*metre * f);
        it->setText(t);
        it->setData(PERAN_NILAI, *metre);
        it->setData(PERAN_TEKS, t);
    }
    return it;
}

QPushButton* tombol(const QString& teks, const QString& tip) {
    auto* b = new QPushButton(teks);
    b->setToolTip(tip);
    b->setFixedWidth(75);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

QString _teks(double v) {
    double r = project::bulat_desimal(v, 4);
    if (r == 0.0) r = 0.0;  // -0.0 as well: a cell never shows a signed zero
    return QString::fromStdString(fmt_num(r, ".6g"));
}

void TabelTitik::keyPressEvent(QKeyEvent* event) {
    // Finishing and discarding belong to the canvas: with no cell editor open these keys
    // go on to the panel's parent.
    const int k = event->key();
    if (!sedang_sunting() && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)) {
        // A key event arrives accepted; without ignore() Qt would stop here and the parent would
        // not see the key.
        event->ignore();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

PanelKoordinat::PanelKoordinat(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PanelKoordinat"));
    setStyleSheet(GAYA);
    setFixedWidth(LEBAR);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(6);

    judul = new QLabel;
    judul->setObjectName(QStringLiteral("PKJudul"));
    petunjuk = new QLabel;
    petunjuk->setObjectName(QStringLiteral("PKPetunjuk"));
    petunjuk->setWordWrap(true);
    v->addWidget(judul);
    v->addWidget(petunjuk);

    tabel = new TabelTitik(0, 3);
    tabel->verticalHeader()->hide();
    tabel->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabel->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed lets typing start an edit on the current cell without a double click first.
    tabel->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    QHeaderView* hh = tabel->horizontalHeader();
    hh->setSectionResizeMode(0, QHeaderView::Fixed);
    hh->setSectionResizeMode(1, QHeaderView::Stretch);
    hh->setSectionResizeMode(2, QHeaderView::Stretch);
    tabel->setColumnWidth(0, 56);
    tabel->verticalHeader()->setDefaultSectionSize(ROW_H_DATA - 4);
    tabel->setHorizontalHeaderLabels({QStringLiteral("Point"), QStringLiteral("x (m)"), QStringLiteral("y (m)")});
    _force_light_table(tabel);
    pasang_gaya_tabel_tarvo(tabel);
    // Delegate i serves column i + 1, as column 0 holds the names.
    for (int i = 0; i < 2; ++i) {
        _delegasi[i] = new NumericDelegate(Json::object(), tabel);
        tabel->setItemDelegateForColumn(i + 1, _delegasi[i]);
    }
    connect(tabel, &QTableWidget::cellChanged, this, [this](int r, int c) { _sel_berubah(r, c); });
    connect(tabel, &QTableWidget::itemSelectionChanged, this, [this] { _pilihan(); });
    v->addWidget(tabel, 1);

    b_properti = new QPushButton(QStringLiteral("Properties\u2026"));
    b_properti->setToolTip(QStringLiteral("Save these coordinates and open the editor of this object"));
    b_properti->setAutoDefault(false);
    // The callback is tested at click time, so it may be assigned after construction; calling an
    // empty std::function would throw.
    connect(b_properti, &QPushButton::clicked, this, [this] {
        if (properti) properti();
    });
    v->addWidget(b_properti);

    b_tambah = tombol(QStringLiteral("Add"), QStringLiteral("Insert a point after the selected row"));
    b_hapus = tombol(QStringLiteral("Delete"), QStringLiteral("Delete the selected rows"));
    b_ok = tombol(QStringLiteral("OK"), QStringLiteral("Apply the points (Enter)"));
    b_batal = tombol(QStringLiteral("Cancel"), QStringLiteral("Discard (Esc)"));
    connect(b_ok, &QPushButton::clicked, this, [this] {
        if (selesai) selesai(true);
    });
    connect(b_batal, &QPushButton::clicked, this, [this] {
        if (selesai) selesai(false);
    });
    connect(b_tambah, &QPushButton::clicked, this, [this] { _tambah(); });
    connect(b_hapus, &QPushButton::clicked, this, [this] { _hapus(); });

    auto* baris = new QHBoxLayout;
    baris->setContentsMargins(0, 2, 0, 2);
    baris->setSpacing(6);
    baris->addWidget(b_tambah);
    baris->addWidget(b_hapus);
    baris->addStretch();
    v->addLayout(baris);

    auto* garis = new QFrame;
    garis->setFrameShape(QFrame::HLine);
    garis->setStyleSheet(QStringLiteral("color:#E1E3E5"));
    v->addWidget(garis);

    auto* kaki = new QHBoxLayout;
    kaki->setSpacing(6);
    kaki->addStretch();
    kaki->addWidget(b_ok);
    kaki->addWidget(b_batal);
    v->addLayout(kaki);

    // An explicit hide keeps the panel from appearing together with its parent; tampil is what
    // shows it.
    hide();
}

// The editor is closed before the panel is hidden, since an editor that loses the focus commits
// its text to the cell.
void PanelKoordinat::tutup() {
    if (tabel->sedang_sunting()) {
        // Closing the editor this way drops what was typed: no cell change follows.
        if (QTableWidgetItem* it = tabel->currentItem()) tabel->closePersistentEditor(it);
    }
    hide();
}

void PanelKoordinat::tampil(const QString& judul_teks, const DaftarTitik& pts, double faktor, const QString& satuan,
                            std::optional<int> n_tetap, std::optional<QStringList> label,
                            const QString& petunjuk_teks, bool ada_properti) {
    // _baca and _tambah divide by _f, so it must not be zero.
    _f = faktor == 0.0 ? 1.0 : faktor;
    _n_tetap = n_tetap;
    _label = std::move(label);
    // The heading names the object, by a name of any length.
    judul->setText(potong_tampil(judul_teks));
    petunjuk->setText(petunjuk_teks);
    petunjuk->setVisible(!petunjuk_teks.isEmpty());
    tabel->setHorizontalHeaderLabels(
        {QStringLiteral("Point"), QStringLiteral("x (") + satuan + ")", QStringLiteral("y (") + satuan + ")"});
    b_tambah->setVisible(!_n_tetap);
    b_hapus->setVisible(!_n_tetap);
    b_properti->setVisible(ada_properti);
    set_titik(pts);
    show();
    raise();
}

// The text comparison is exact. With factor 1, a cell filled from 1.23456789 shows 1.2346 and
// still reads as 1.23456789; once changed to 1.235 it is parsed and divided by the factor to get
// metres.
std::optional<double> PanelKoordinat::_baca(const QTableWidgetItem* sel) const {
    if (!sel) return std::nullopt;
    const QString t = sel->text();
    const QVariant nilai = sel->data(PERAN_NILAI);
    const QVariant tampak = sel->data(PERAN_TEKS);
    if (nilai.isValid() && tampak.isValid() && t == tampak.toString()) return nilai.toDouble();
    const std::optional<double> v = project::to_float(t.toStdString());
    if (!v) return std::nullopt;
    return *v / _f;
}

DaftarTitik PanelKoordinat::titik() const {
    DaftarTitik out;
    for (int r = 0; r < tabel->rowCount(); ++r) {
        const std::optional<double> x = _baca(tabel->item(r, 1));
        const std::optional<double> y = _baca(tabel->item(r, 2));
        // Stopping here instead of skipping the row keeps point k in row k, which _tambah and
        // _hapus rely on when they use row numbers as list positions.
        if (!x || !y) break;
        out.emplace_back(*x, *y);
    }
    return out;
}

void PanelKoordinat::_isi(const DaftarTitik& pts) {
    // Quiet while the rows are rebuilt, and again on every way out, a failure included.
    const QScopedValueRollback<bool> diam(_diam, true);
    // Read before setRowCount, because removing rows also removes their selection.
    const std::vector<int> dulu = baris_terpilih();
    const int np = static_cast<int>(pts.size());
    // A fixed object shows its full set of rows from the start: 4 fixed rows with 1 point give 3
    // blank rows. Points beyond the fixed count still get a row, numbered when no label is left
    // for it.
    const int n = _n_tetap ? std::max(*_n_tetap, np) : np;
    tabel->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const QString nama =
            _label && r < _label->size() ? _label->at(r) : QString::number(r + 1);
        tabel->setItem(r, 0, sel_nama(nama));
        const bool ada = r < np;
        tabel->setItem(r, 1, sel_koordinat(ada ? std::optional<double>(pts[r].first) : std::nullopt, _f));
        tabel->setItem(r, 2, sel_koordinat(ada ? std::optional<double>(pts[r].second) : std::nullopt, _f));
    }
    // Of several selected rows the topmost is kept, provided it still exists after the refill.
    if (!dulu.empty() && dulu.front() < n) _pilih_baris(dulu.front());
}

// The height is computed from the row count, so the rows come first.
void PanelKoordinat::set_titik(const DaftarTitik& pts) {
    _isi(pts);
    _ukur();
}

// The current cell becomes the x column, so typing goes to a coordinate and not to the read-only
// name.
void PanelKoordinat::_pilih_baris(int r) {
    tabel->selectionModel()->setCurrentIndex(tabel->model()->index(r, 1),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A selected row yields one index per column; the set merges them and sorts the rows.
std::vector<int> PanelKoordinat::baris_terpilih() const {
    std::set<int> rows;
    for (const QModelIndex& i : tabel->selectionModel()->selectedIndexes()) rows.insert(i.row());
    return {rows.begin(), rows.end()};
}

void PanelKoordinat::_ukur() {
    const int rows = baris_pas(tabel->rowCount(), 2, 12);
    const QHeaderView* hh = tabel->horizontalHeader();
    // Before the first layout the header's real height may not be settled yet, so the size hint
    // serves as a lower bound.
    const int tinggi_kepala = std::max(hh->height(), hh->sizeHint().height());
    tabel->setFixedHeight(
        tinggi_pas(tinggi_kepala, rows, tabel->verticalHeader()->defaultSectionSize(), tabel->frameWidth(), 0));
    adjustSize();
}

// A text that is no number is marked and not reported, so the receiver keeps the last list it was
// given. A blank cell is no error: its mark is cleared and the list that ends before its row is
// reported.
void PanelKoordinat::_sel_berubah(int r, int c) {
    if (_diam || c == 0) return;
    QTableWidgetItem* sel = tabel->item(r, c);
    if (!sel) return;
    const QString t = sel->text().trimmed();
    if (!t.isEmpty() && !project::to_float(t.toStdString())) {
        mark_cell_error(sel, QStringLiteral("Type a number."), LIGHT());
        return;
    }
    clear_cell_error(sel);
    if (diubah) diubah(titik());
}

void PanelKoordinat::_pilihan() {
    if (_diam) return;
    const std::vector<int> rows = baris_terpilih();
    if (dipilih) dipilih(rows.size() == 1 ? rows.front() : -1);
}

// The new point goes halfway to the next one: with (0, 0) and (4, 2) and row 0 selected, (2, 1)
// becomes row 1. After the last point it lies one display unit further in x at the same y. With no
// selection it is appended.
void PanelKoordinat::_tambah() {
    DaftarTitik pts = titik();
    const std::vector<int> sel = baris_terpilih();
    const int n = static_cast<int>(pts.size());
    int i = sel.empty() ? n - 1 : sel.back();
    // The selected row may lie below the last complete point, for instance a blank one; the
    // insertion then follows that last point.
    i = std::min(i, n - 1);
    std::pair<double, double> baru{0.0, 0.0};
    // An empty list has no neighbour to start from, and the branches below would index before its
    // beginning; the first point is the origin.
    if (n == 0) {
        i = -1;
    } else if (i + 1 < n) {
        baru = {(pts[i].first + pts[i + 1].first) / 2, (pts[i].second + pts[i + 1].second) / 2};
    } else {
        baru = {pts[i].first + 1.0 / _f, pts[i].second};
    }
    // Rounded in metres, before the insertion, so the table and the list passed to diubah hold the
    // same value.
    baru = {project::bulat_desimal(baru.first, 4), project::bulat_desimal(baru.second, 4)};
    pts.insert(pts.begin() + (i + 1), baru);
    set_titik(pts);
    {
        // Muted so that the new row is announced once, by the call below, after diubah has
        // delivered the list containing it. The block ends first, so both callbacks run with _diam
        // restored.
        const QScopedValueRollback<bool> diam(_diam, true);
        _pilih_baris(i + 1);
    }
    if (diubah) diubah(pts);
    if (dipilih) dipilih(i + 1);
}

// Row numbers serve as positions in the list, so a selected row beyond the points read by titik
// removes nothing.
void PanelKoordinat::_hapus() {
    const std::vector<int> sel = baris_terpilih();
    const DaftarTitik pts = titik();
    if (sel.empty()) return;
    const std::set<int> buang(sel.begin(), sel.end());
    DaftarTitik sisa;
    for (int k = 0; k < static_cast<int>(pts.size()); ++k)
        if (!buang.count(k)) sisa.push_back(pts[k]);
    // Cleared before the refill, otherwise _isi would select the old row again, now holding a
    // different point, and contradict the -1 reported at the end.
    tabel->clearSelection();
    set_titik(sisa);
    if (diubah) diubah(sisa);
    if (dipilih) dipilih(-1);
}

}  // namespace kavreno::ui
