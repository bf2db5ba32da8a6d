// The Soil Layers page: the base layers of the section as a table of thicknesses with
// their top and bottom elevations, and the model extent with the top of the layers.
#include "ui/steps/workflow_dialog.hpp"
#include "ui/bound/teks_putus.hpp"

#include "dasar/errors.hpp"
#include "project/core/json_access.hpp"
#include "project/core/teks_angka.hpp"
#include "project/halaman/geometri_halaman.hpp"
#include "project/core/kotak.hpp"
#include "project/core/units.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/kit/formkit.hpp"
#include "ui/kit/tablekit.hpp"
#include "ui/look/gaya.hpp"
#include "ui/steps/halaman_geometri.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace kavreno::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The page's widgets and its local operations; a child of the dialog, so it lives as
// long as the page. It keeps no reference into the draft: the draft's lists grow and
// shrink, and every access finds the base record anew.
class HalamanLapisan : public QObject {
public:
    HalamanLapisan(WorkflowDialog& d, QTableWidget* t, QLabel* ringkas, QPushButton* hapus)
        : QObject(&d), d(d), t(t), ringkas(ringkas), b_hapus(hapus) {}

    Json& base() { return project::kunci(project::kunci(d.draft, "geometry"), "base"); }
    std::size_t n_lapis() {
        const Json& l = project::daftar_atau(base(), "layers");
        return l.size();
    }
    double puncak(std::size_t k) { return project::puncak_lapisan(base(), k); }

    void isi(std::optional<int> pilih = std::nullopt) {
        const Bendera tanda(sibuk);
        const int kini = pilih ? *pilih : t->currentRow();
        const std::size_t n = n_lapis();
        t->setRowCount(static_cast<int>(n));
        const Json& layers = project::daftar_atau(base(), "layers");
        for (std::size_t k = 0; k < n; ++k) {
            const int r = static_cast<int>(k);
            const QString teks[4] = {q(project::teks_int(r + 1)), q(fmt_num(layers[k])), q(fmt_num(puncak(k))),
                                     q(fmt_num(puncak(k + 1)))};
            for (int c = 0; c < 4; ++c) {
                auto* it = new QTableWidgetItem(teks[c]);
                it->setTextAlignment(Qt::AlignCenter);
                if (c == 0 || c == 2) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
                t->setItem(r, c, it);
            }
        }
        if (n > 0) t->setCurrentCell(std::min(std::max(kini, 0), static_cast<int>(n) - 1), 1);
        b_hapus->setEnabled(n > 1);
        const Json* regions = project::cari(d.draft, "regions");
        const std::size_t m = (regions && regions->is_array()) ? regions->size() : 0;
        const std::string unit = project::u(d.system, "length");
        const Json* top = project::cari(base(), "top");
        ringkas->setText(q(project::ringkasan_lapisan(n, top ? fmt_num(*top) : fmt_num(0.0), fmt_num(puncak(n)), unit, m)));
        fit_table_h(t, 6, 6);
    }

    void sunting(QTableWidgetItem* item) {
        if (sibuk || !item) return;
        const int k = item->row(), c = item->column();
        if (k < 0 || static_cast<std::size_t>(k) >= n_lapis() || (c != 1 && c != 3)) return;
        const std::size_t kk = static_cast<std::size_t>(k);
        const bool bawah = c == 3;
        const Json& layers = project::daftar(project::kunci(base(), "layers"));
        const std::string tersimpan = bawah ? fmt_num(puncak(kk + 1)) : fmt_num(layers[kk]);
        const std::string teks = item->text().toStdString();
        // An editor opened and closed on a cell never replaces the stored digits.
        if (teks == tersimpan) return;
        const Bendera tanda(menyunting);
        try {
            const double tebal = project::tebal_dari_sel(base(), kk, bawah, teks, project::factor(d.system, "length"));
            project::kunci(base(), "layers")[kk] = tebal;
            d.error->setText(QString());
        } catch (const kavreno::UserError& e) {
            d.error->setText(potong_tampil(QString::fromUtf8(e.what())));
        }
        isi(k);
        d.changed();
    }

    void tambah() {
        std::int64_t baru = 0;
        try {
            baru = project::tambah_lapisan(d.draft);
        } catch (const kavreno::Error& e) {
            d.error->setText(potong_tampil(QString::fromUtf8(e.what())));
            return;
        }
        d.win.jurnal("layer add");
        isi(static_cast<int>(baru));
        d.changed();
    }

    void hapus() {
        const int k = t->currentRow();
        try {
            project::hapus_lapisan_dasar(d.draft, k);
        } catch (const kavreno::Error& e) {
            d.error->setText(potong_tampil(QString::fromUtf8(e.what())));
            return;
        }
        d.win.jurnal("layer remove " + std::to_string(k + 1));
        isi(std::min(k, static_cast<int>(n_lapis()) - 1));
        d.changed();
    }

    WorkflowDialog& d;
    QTableWidget* t;
    QLabel* ringkas;
    QPushButton* b_hapus;
    bool sibuk = false;
    bool menyunting = false;
};

}  // namespace

void WorkflowDialog::build_layers() {
    body->insertWidget(0, section_header(QStringLiteral("Soil Layers"),
                                         QStringLiteral("Base soil layers as level boxes across the model (thickness "
                                                        "downward from their top). Slopes above them and any part cut "
                                                        "out of them are interfaces (next step).")));
    // A free-interface project becomes a base box in the draft before anything reads it.
    const std::optional<bool> kotak = kotak_halaman(*this);
    if (!kotak) return;
    const bool diubah = *kotak;
    _tombol_template("geometri");
    const std::string unit = project::u(system, "length");

    auto* utama = new QHBoxLayout;
    utama->setSpacing(10);
    auto* kiri = new QVBoxLayout;
    kiri->setSpacing(8);
    auto* kanan = new QVBoxLayout;

    // The layers.
    auto* g = new QGroupBox(QStringLiteral("Soil Layers"));
    g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* gl = new QVBoxLayout(g);
    gl->setContentsMargins(8, 6, 8, 6);
    auto* tombol = new QHBoxLayout;
    auto* b_tambah = new QPushButton(QStringLiteral("Add Soil Layer"));
    b_tambah->setToolTip(QStringLiteral("Adds a layer below the last one, with the same thickness and soil."));
    auto* b_hapus = new QPushButton(QStringLiteral("Remove Selected"));
    tombol->addWidget(b_tambah);
    tombol->addWidget(b_hapus);
    tombol->addStretch(1);
    gl->addLayout(tombol);

    auto* t = new TabelSunting(0, 4);
    t->setObjectName(QStringLiteral("LayerTable"));
    t->setHorizontalHeaderLabels({QStringLiteral("No"), q("Thickness t (" + unit + ")"), q("Top z (" + unit + ")"),
                                  q("Bottom z (" + unit + ")")});
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(ROW_H_DATA);
    t->setAlternatingRowColors(false);
    t->horizontalHeader()->setStretchLastSection(false);
    const int lebar[4] = {42, 132, 116, 126};
    for (int c = 0; c < 4; ++c) t->setColumnWidth(c, lebar[c]);
    t->setFixedWidth(416 + 2 * t->frameWidth() + 2);
    // The columns always fit: the table widens by the scroll bar once more than six layers scroll.
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                       QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    gl->addWidget(t);

    auto* ringkas = new QLabel;
    ringkas->setObjectName(QStringLiteral("Caption"));
    ringkas->setWordWrap(true);
    ringkas->setMinimumHeight(2 * ringkas->fontMetrics().lineSpacing() + 4);
    gl->addWidget(ringkas);
    gl->addStretch(1);
    kiri->addWidget(g, 1);
    utama->addLayout(kiri, 1);

    // The model extent and the top of the layers.
    auto* g2 = new QGroupBox(QStringLiteral("Model Extent"));
    g2->setMaximumWidth(300);
    g2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* l2 = new QVBoxLayout(g2);
    l2->setContentsMargins(10, 8, 10, 8);
    BoundForm* luas = form([this]() -> Json& { return project::kunci(draft, "geometry"); },
                           Json::array({field("x_min", "Model left x", "length"), field("x_max", "Model right x", "length")}),
                           l2);
    BoundForm* atas = form([this]() -> Json& { return project::kunci(project::kunci(draft, "geometry"), "base"); },
                           Json::array({field("top", "Top of layers z", "length", nullptr, nullptr,
                                             Json{{"tip", "Elevation of the top of layer 1; slopes above it are "
                                                         "interfaces."}})}),
                           l2);
    int w = 0;
    for (BoundForm* f : {luas, atas})
        for (const auto& [k, l] : f->_labels) w = std::max({w, l->minimumWidth(), l->sizeHint().width()});
    for (BoundForm* f : {luas, atas})
        for (const auto& [k, l] : f->_labels) l->setMinimumWidth(w);
    l2->addWidget(caption(QStringLiteral("Soil of each layer: Assign. The model bottom is the bottom of the last layer.")));
    l2->addStretch(1);
    // At most 300 px, unless the labels and inputs need more in this font: an input laid
    // over its label would hide it.
    g2->setMaximumWidth(std::max(300, g2->minimumSizeHint().width()));
    kanan->addWidget(g2, 1);
    utama->addLayout(kanan);
    body->addLayout(utama, 1);

    if (diubah)
        body->addWidget(caption(QStringLiteral("This project had free interfaces; they were turned into base layers and "
                                               "interface polygons with the same soils (Cancel keeps the old form).")));

    auto* h = new HalamanLapisan(*this, t, ringkas, b_hapus);
    atas->changed = [this, h] {
        aman(*this, [this, h] {
            h->isi();
            changed();
        });
    };
    // OK and every redraw first take a typed cell that its editor still holds; not while
    // a cell edit is being applied, which that editor itself started.
    _sync.push_back([h] {
        if (!h->sibuk && !h->menyunting) serahkan_editor(h->t);
    });
    QObject::connect(t, &QTableWidget::itemChanged, h, [this, h](QTableWidgetItem* it) { aman(*this, [&] { h->sunting(it); }); });
    QObject::connect(b_tambah, &QPushButton::clicked, h, [this, h] { aman(*this, [h] { h->tambah(); }); });
    QObject::connect(b_hapus, &QPushButton::clicked, h, [this, h] { aman(*this, [h] { h->hapus(); }); });
    h->isi(0);
    if (diubah) changed();
}

}  // namespace kavreno::ui
