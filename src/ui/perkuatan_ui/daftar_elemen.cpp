#include "ui/perkuatan_ui/daftar_elemen.hpp"

#include "ui/look/gaya.hpp"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kavreno::ui {

QLabel* kotak_info() {
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("InfoBox"));
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("QLabel#InfoBox { background: #F3F6F8; border: 1px solid #C9D3DA; "
                                    "border-radius: 3px; padding: 6px 8px; color: #2F3B45; }"));
    return l;
}

DaftarElemen::DaftarElemen(PanelElemen& panel_, std::string kind_, PegangBaris rows, std::function<Json()> baru_,
                           QWidget* parent)
    : QWidget(parent), panel(panel_), kind(std::move(kind_)), _rows(std::move(rows)), baru(std::move(baru_)) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    bar = new QHBoxLayout;
    lay->addLayout(bar);
    kol = kolom(kind, panel.sistem_draft());
    t = new QTableWidget(0, 1 + static_cast<int>(kol.size()));
    t->setObjectName(QStringLiteral("SummaryTable"));
    QStringList judul{QStringLiteral("No.")};
    for (const auto& k : kol) judul << k.first;
    t->setHorizontalHeaderLabels(judul);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(ROW_H_DATA);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    t->setColumnWidth(0, 44);
    QObject::connect(t, &QTableWidget::cellDoubleClicked, this, [this](int, int) { edit(); });
    QObject::connect(t, &QTableWidget::itemSelectionChanged, this, [this] { _aksi(); });
    QObject::connect(t, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { _aksi(); });
    lay->addWidget(t, 1);
    b_add = new QPushButton(QStringLiteral("Add…"));
    b_add->setToolTip(QStringLiteral("Add a ") + nama_jenis(kind) + QStringLiteral(" by entering its values."));
    b_edit = new QPushButton(QStringLiteral("Edit…"));
    b_del = new QPushButton(QStringLiteral("Delete"));
    QObject::connect(b_add, &QPushButton::clicked, this, [this] { add(); });
    QObject::connect(b_edit, &QPushButton::clicked, this, [this] { edit(); });
    QObject::connect(b_del, &QPushButton::clicked, this, [this] { hapus(); });
    refresh();
}

int DaftarElemen::jumlah() const {
    const Json& r = _rows();
    return r.is_array() ? static_cast<int>(r.size()) : 0;
}

void DaftarElemen::tombol() {
    bar->addWidget(b_add);
    bar->addWidget(b_edit);
    bar->addWidget(b_del);
}

void DaftarElemen::refresh(std::optional<int> pilih) {
    const int n = jumlah();
    t->setRowCount(n);
    const Json& rs = _rows();
    for (int i = 0; i < n; ++i) {
        const Json& rec = rs[static_cast<std::size_t>(i)];
        for (int c = 0; c <= static_cast<int>(kol.size()); ++c) {
            const QString teks = c == 0 ? QString::number(i + 1) : kol[static_cast<std::size_t>(c - 1)].second(rec);
            auto* it = new QTableWidgetItem(teks);
            it->setTextAlignment(Qt::AlignCenter);
            t->setItem(i, c, it);
        }
    }
    if (n > 0) {
        const int p = pilih ? *pilih : std::max(t->currentRow(), 0);
        t->selectRow(std::clamp(p, 0, n - 1));
    }
    t->horizontalHeader()->setFixedHeight(60);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->verticalHeader()->setDefaultSectionSize(ROW_H_DATA);
    t->setMinimumHeight(60 + 5 * ROW_H_DATA + 2 * t->frameWidth() + 2);
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _aksi();
}

void DaftarElemen::_aksi() {
    const int r = t->currentRow();
    const bool ada = r >= 0 && r < jumlah();
    b_edit->setEnabled(ada);
    b_del->setEnabled(ada);
}

void DaftarElemen::add() {
    auto rec = panel.sunting_elemen(kind, baru(), true, std::nullopt);
    if (!rec) return;
    Json& rs = _rows();
    if (!rs.is_array()) rs = Json::array();
    rs.push_back(std::move(*rec));
    refresh(jumlah() - 1);
    panel.changed();
}

void DaftarElemen::edit(std::optional<int> r) {
    const int i = r ? *r : t->currentRow();
    if (i < 0 || i >= jumlah()) return;
    auto rec = panel.sunting_elemen(kind, _rows()[static_cast<std::size_t>(i)], false, i + 1);
    if (!rec) return;
    _rows()[static_cast<std::size_t>(i)] = std::move(*rec);
    refresh(i);
    panel.changed();
}

void DaftarElemen::hapus() {
    const int i = t->currentRow();
    if (i < 0 || i >= jumlah()) return;
    Json& rs = _rows();
    rs.erase(rs.begin() + i);
    refresh(i);
    panel.changed();
}

}  // namespace kavreno::ui
