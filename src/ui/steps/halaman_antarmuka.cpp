// The Interfaces page: its tabs, the list-detail frame they are built on, and the tab of
// interface polygons (listed, typed, drawn, cut and given their soil).
#include "ui/steps/halaman_geometri.hpp"

#include "dasar/errors.hpp"
#include "project/core/json_access.hpp"
#include "project/halaman/geometri_halaman.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/bound/teks_putus.hpp"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace kavreno::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

bool menyerahkan = false;

}  // namespace

void serahkan_editor(QAbstractItemView* view) {
    if (!view || menyerahkan) return;
    const Bendera tanda(menyerahkan);
    // A cell editor is a direct child of the viewport; the editors inside cell widgets
    // (a combo box's line) are not.
    for (QLineEdit* ed : view->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (!ed->isVisibleTo(view)) continue;
        QModelIndex idx = view->indexAt(ed->geometry().center());
        if (!idx.isValid()) idx = view->currentIndex();
        QAbstractItemDelegate* del = idx.isValid() ? view->itemDelegateForIndex(idx) : view->itemDelegate();
        if (!del) continue;
        // An editor that shows what its cell holds has nothing to give.
        if (idx.isValid() && ed->text() == idx.data(Qt::EditRole).toString()) continue;
        emit del->commitData(ed);
        emit del->closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
}

std::optional<bool> kotak_halaman(WorkflowDialog& d) {
    try {
        return d._pastikan_kotak();
    } catch (const kavreno::Error& e) {
        d.body->addWidget(caption(QString::fromUtf8(e.what())));
        d.body->addStretch(1);
        return std::nullopt;
    }
}

// ---- the page

void WorkflowDialog::build_geometry() {
    // The conversion comes first: every tab is built on the converted draft.
    const std::optional<bool> kotak = kotak_halaman(*this);
    if (!kotak) return;
    const bool diubah = *kotak;
    auto* tabs = new QTabWidget;
    body->addWidget(tabs, 1);
    tabs->addTab(_tab_poligon(diubah), QStringLiteral("Interfaces"));
    tabs->addTab(_tab_kaku(), QStringLiteral("Rigid bodies"));
    std::int64_t tahap = 0;
    try {
        const Json& p = win.project();
        if (const Json* s = project::cari(p, "stage")) tahap = project::ke_int(*s);
    } catch (const kavreno::Error&) {
        tahap = 0;
    }
    bool ada_timbunan = false;
    if (const Json* e = project::cari(draft, "earthwork"); e && e->is_object())
        if (const auto it = e->find("items"); it != e->end() && it->is_array()) ada_timbunan = !it->empty();
    if (tahap > 0 || ada_timbunan) _tab_earthwork(tabs);
    if (diubah) changed();
}

WorkflowDialog::DaftarRinci WorkflowDialog::_daftar_rinci(const QString& judul_kosong) {
    DaftarRinci r;
    r.halaman = new QWidget;
    r._luar = new QVBoxLayout(r.halaman);
    r._luar->setContentsMargins(6, 6, 6, 6);
    r.bar = new QHBoxLayout;
    r._luar->addLayout(r.bar);
    auto* baris = new QHBoxLayout;
    baris->setContentsMargins(0, 0, 0, 0);
    r._luar->addLayout(baris, 1);
    auto* kolom = new QWidget;
    kolom->setFixedWidth(272);
    r.kiri = new QVBoxLayout(kolom);
    r.kiri->setContentsMargins(0, 0, 0, 0);
    r.daftar = new QListWidget;
    r.daftar->setItemDelegate(new DelegasiTampil(r.daftar));
    r.kiri->addWidget(r.daftar, 1);
    baris->addWidget(kolom);
    auto* kanan = new QVBoxLayout;
    r.judul = new QLabel(judul_kosong);
    r.judul->setObjectName(QStringLiteral("FieldLabel"));
    kanan->addWidget(r.judul, 0, Qt::AlignTop);
    r.holder = new QVBoxLayout;
    kanan->addLayout(r.holder, 1);
    kanan->addStretch(0);
    baris->addLayout(kanan, 3);
    return r;
}

void WorkflowDialog::_kosongkan(QLayout* holder) {
    if (!holder) return;
    while (QLayoutItem* it = holder->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* l = it->layout()) {
            _kosongkan(l);
        }
        delete it;
    }
}

// ---- interface polygons

namespace {

// The tab's state and local operations; a child of the dialog.
class TabPoligon : public QObject {
public:
    TabPoligon(WorkflowDialog& d, WorkflowDialog::DaftarRinci f, QPushButton* hapus)
        : QObject(&d), d(d), f(f), b_hapus(hapus) {}

    Json& regions() { return project::daftar(project::kunci(d.draft, "regions")); }
    std::size_t n() { return regions().size(); }

    void sync() {
        if (k && t && *k < n()) regions()[*k]["points"] = _xy_points(t->_rows());
    }

    void pilih() {
        sync();
        const int r = f.daftar->currentRow();
        WorkflowDialog::_kosongkan(f.holder);
        k.reset();
        t = nullptr;
        const bool sah = r >= 0 && static_cast<std::size_t>(r) < n();
        b_hapus->setEnabled(sah);
        if (!sah) {
            f.judul->setText(n() > 0 ? QStringLiteral("Points \u2014 select an interface")
                                     : QStringLiteral("Points \u2014 draw or add an interface"));
            return;
        }
        const std::size_t rr = static_cast<std::size_t>(r);
        k = rr;
        const Json& reg = regions()[rr];
        f.judul->setText(q(potong_tampil("Points of " + project::nama_region(reg, rr))));

        auto* baris = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Soil:"));
        label->setObjectName(QStringLiteral("FieldLabel"));
        baris->addWidget(label);
        QComboBox* cb = d._combo_tanah(reg.is_object() ? reg.value("material", Json()) : Json(),
                                       [this, rr](const Json& id) { aman(d, [&] { ubah(id, rr); }); });
        cb->setMinimumWidth(180);
        baris->addWidget(cb);
        baris->addStretch(1);
        f.holder->addLayout(baris);

        auto rows = std::make_shared<Json>(_xy_rows(reg.is_object() ? reg.value("points", Json::array()) : Json::array()));
        t = d.table({col("x", "x", "length"), col("y", "y", "length")}, [rows]() -> Json& { return *rows; },
                    [] { return Json{{"x", 0.0}, {"y", 0.0}}; }, f.holder, 0, true);
        t->set_wajib(3, QStringLiteral("at least three points (the polygon outline)"));
        d.tombol_gambar(QStringLiteral("Redraw outline"), "region:" + std::to_string(rr), f.holder,
                        QStringLiteral("Click the corners of the polygon; clicking the first point again (or "
                                       "right-click, Enter) closes it."));
    }

    void ubah(const Json& id, std::size_t r) {
        if (r < n()) regions()[r]["material"] = id;
        isi(static_cast<int>(r), false);
        d.changed();
    }

    void isi(int ke = 0, bool pilih_ulang = true) {
        const bool lama = f.daftar->blockSignals(true);
        f.daftar->clear();
        const Json* m = project::cari(d.draft, "materials");
        const Json mats = m ? *m : Json::array();
        const std::map<std::string, QIcon> ikon = d._ikon_tanah();
        const Json& rs = regions();
        for (std::size_t i = 0; i < rs.size(); ++i) {
            auto* it = new QListWidgetItem(q(project::entri_region(rs[i], i, mats)));
            const Json bahan = rs[i].is_object() ? rs[i].value("material", Json()) : Json();
            if (const Json* s = project::tanah_id(mats, bahan)) {
                const Json& id = s->at("id");
                const auto ik = ikon.find(id.is_string() ? id.get<std::string>() : id.dump());
                if (ik != ikon.end()) it->setIcon(ik->second);
            }
            f.daftar->addItem(it);
        }
        if (!rs.empty()) f.daftar->setCurrentRow(std::min(std::max(ke, 0), static_cast<int>(rs.size()) - 1));
        f.daftar->blockSignals(lama);
        if (pilih_ulang) pilih();
    }

    void tambah() {
        sync();
        k.reset();
        regions().push_back(project::region_baru(d.draft));
        isi(static_cast<int>(n()) - 1);
        d.changed();
    }

    void hapus() {
        const int r = f.daftar->currentRow();
        if (r < 0 || static_cast<std::size_t>(r) >= n()) return;
        k.reset();
        regions().erase(regions().begin() + r);
        isi(r);
        d.changed();
    }

    WorkflowDialog& d;
    WorkflowDialog::DaftarRinci f;
    QPushButton* b_hapus;
    std::optional<std::size_t> k;
    QPointer<InputTable> t;
};

}  // namespace

QWidget* WorkflowDialog::_tab_poligon(bool diubah) {
    Json& reg = draft["regions"];
    if (reg.is_null()) reg = Json::array();
    DaftarRinci f = _daftar_rinci(QStringLiteral("Points"));

    auto* b_tambah = new QPushButton(QStringLiteral("Add"));
    b_tambah->setToolTip(QStringLiteral("Adds an empty interface; type its points in the table."));
    auto* b_hapus = new QPushButton(QStringLiteral("Delete"));
    auto* tab = new TabPoligon(*this, f, b_hapus);
    tombol_gambar(QStringLiteral("Draw interface"), "baru:regions", f.bar,
                  QStringLiteral("Click the corners of a soil polygon (a slope above the layers, an embankment, a "
                                 "lens); clicking the first point again (or right-click, Enter) closes it."),
                  [this] { return project::region_baru(draft); });
    tombol_gambar(QStringLiteral("Cut polygon"), "potong", f.bar,
                  QStringLiteral("Draw a free line across a layer or an interface (it may start and end outside); the "
                                 "polygon splits in two and the new part keeps its soil until you change it."));
    f.bar->addWidget(b_tambah);
    f.bar->addWidget(b_hapus);
    f.bar->addStretch(1);
    QString teks = QStringLiteral(
        "Interfaces are soil polygons over the base layers: the slope or embankment above them, and any part cut out "
        "of them. A later interface covers an earlier one; the ground surface follows the outline of everything.");
    if (diubah) teks += QStringLiteral(" Converted from the free interfaces of this project.");
    f._luar->addWidget(caption(teks));

    _sync.push_back([tab] {
        if (tab->t) serahkan_editor(tab->t->t);
        tab->sync();
    });
    QObject::connect(b_tambah, &QPushButton::clicked, tab, [this, tab] { aman(*this, [tab] { tab->tambah(); }); });
    QObject::connect(b_hapus, &QPushButton::clicked, tab, [this, tab] { aman(*this, [tab] { tab->hapus(); }); });
    QObject::connect(f.daftar, &QListWidget::currentRowChanged, tab,
                     [this, tab](int) { aman(*this, [tab] { tab->pilih(); }); });
    aman(*this, [tab] { tab->isi(static_cast<int>(tab->n()) - 1); });
    return f.halaman;
}

}  // namespace kavreno::ui
