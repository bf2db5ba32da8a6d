// The Rigid bodies and Stage earthwork tabs of the Interfaces page: a list of objects and
// the points of the selected one, typed in a table or drawn on the canvas.
#include "ui/steps/halaman_geometri.hpp"

#include "project/core/json_access.hpp"
#include "project/halaman/geometri_halaman.hpp"
#include "project/core/kosakata.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/bound/teks_putus.hpp"

#include <QHBoxLayout>
#include <QLabel>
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

std::vector<Kolom> kolom_xy() { return {col("x", "x", "length"), col("y", "y", "length")}; }
Json titik_baru() { return Json{{"x", 0.0}, {"y", 0.0}}; }

const QString TIP_KAKU =
    QStringLiteral("Click the corners of the rigid body; clicking the first point again (or right-click, Enter) "
                   "closes it.");

// ---- rigid bodies

class TabKaku : public QObject {
public:
    TabKaku(WorkflowDialog& d, QListWidget* daftar, QVBoxLayout* holder, QPushButton* hapus)
        : QObject(&d), d(d), daftar(daftar), holder(holder), b_hapus(hapus) {}

    Json& bodies() { return project::daftar(project::kunci(d.draft, "rigid_bodies")); }
    std::size_t n() { return bodies().size(); }

    void sync_titik() {
        if (k && tabel && *k < n()) bodies()[*k]["points"] = _xy_points(tabel->_rows());
    }

    void pilih() {
        sync_titik();
        const int r = daftar->currentRow();
        WorkflowDialog::_kosongkan(holder);
        k.reset();
        tabel = nullptr;
        if (r < 0 || static_cast<std::size_t>(r) >= n()) {
            d._kaku_judul->setText(n() > 0 ? QStringLiteral("Outline \u2014 select a rigid body")
                                           : QStringLiteral("Outline \u2014 add or draw a rigid body"));
            auto kosong = std::make_shared<Json>(Json::array());
            InputTable* t = d.table(kolom_xy(), [kosong]() -> Json& { return *kosong; }, titik_baru, holder, 0, true);
            t->setEnabled(false);
            return;
        }
        const std::size_t rr = static_cast<std::size_t>(r);
        k = rr;
        const Json& b = bodies()[rr];
        d._kaku_judul->setText(q(potong_tampil(project::judul_kaku(b, rr))));
        auto rows = std::make_shared<Json>(_xy_rows(b.is_object() ? b.value("points", Json::array()) : Json::array()));
        tabel = d.table(kolom_xy(), [rows]() -> Json& { return *rows; }, titik_baru, holder, 0, true);
        tabel->set_wajib(3, QStringLiteral("at least three points (the outline of the rigid body)"));
        d.tombol_gambar(QStringLiteral("Redraw outline"), "kaku:" + std::to_string(rr), holder, TIP_KAKU);
    }

    void isi_daftar(int ke = 0) {
        const bool lama = daftar->blockSignals(true);
        daftar->clear();
        const Json& bs = bodies();
        for (std::size_t i = 0; i < bs.size(); ++i) daftar->addItem(q(potong_tampil(project::nama_kaku(bs[i], i))));
        if (!bs.empty()) daftar->setCurrentRow(std::min(std::max(ke, 0), static_cast<int>(bs.size()) - 1));
        daftar->blockSignals(lama);
        b_hapus->setEnabled(!bs.empty());
        pilih();
    }

    void tambah() {
        sync_titik();
        k.reset();
        bodies().push_back(project::kaku_baru(n(), d.system));
        isi_daftar(static_cast<int>(n()) - 1);
        d.changed();
    }

    void hapus() {
        const int r = daftar->currentRow();
        if (r < 0 || static_cast<std::size_t>(r) >= n()) return;
        k.reset();
        bodies().erase(bodies().begin() + r);
        isi_daftar(r);
        d.changed();
    }

    WorkflowDialog& d;
    QListWidget* daftar;
    QVBoxLayout* holder;
    QPushButton* b_hapus;
    std::optional<std::size_t> k;
    QPointer<InputTable> tabel;
};

// ---- stage earthwork

class TabTimbunan : public QObject {
public:
    TabTimbunan(WorkflowDialog& d, Json soil) : QObject(&d), d(d), soil(std::move(soil)) {}

    Json& items() {
        Json& e = project::setdefault(d.draft, "earthwork", Json{{"items", Json::array()}});
        return project::daftar(project::setdefault(e, "items", Json::array()));
    }

    // Whether a row was added, inserted or deleted since the last synchronisation.
    bool struktur_berubah() {
        const Json& is = items();
        if (rows->size() != is.size()) return true;
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const Json& r = (*rows)[i];
            const auto a = r.find("_asal");
            if (a == r.end() || !a->is_number_unsigned() || a->get<std::size_t>() != i) return true;
        }
        return false;
    }

    void sync_baris() { k = project::sync_baris(items(), *rows, soil, k); }

    void sync_titik() {
        if (k && t && *k < items().size()) items()[*k]["points"] = project::titik_urut(_xy_points(t->_rows()));
    }

    void pilih() {
        sync_baris();
        sync_titik();
        const int r = daftar->t->currentRow();
        WorkflowDialog::_kosongkan(holder);
        k.reset();
        t = nullptr;
        if (r < 0 || static_cast<std::size_t>(r) >= items().size()) {
            judul->setText(QStringLiteral("Points \u2014 select an earthwork"));
            return;
        }
        const std::size_t rr = static_cast<std::size_t>(r);
        k = rr;
        judul->setText(q("Points of earthwork " + std::to_string(rr + 1)));
        const Json& it = items()[rr];
        auto pts = std::make_shared<Json>(_xy_rows(it.is_object() ? it.value("points", Json::array()) : Json::array()));
        t = d.table(kolom_xy(), [pts]() -> Json& { return *pts; }, titik_baru, holder, 0, true);
        t->set_wajib(2, QStringLiteral("at least two points (the excavation or fill line)"));
        d.tombol_gambar(QStringLiteral("Draw line"), "earthwork:" + std::to_string(rr), holder);
    }

    WorkflowDialog& d;
    Json soil;
    std::shared_ptr<Json> rows = std::make_shared<Json>(Json::array());
    InputTable* daftar = nullptr;
    QLabel* judul = nullptr;
    QVBoxLayout* holder = nullptr;
    std::optional<std::size_t> k;
    QPointer<InputTable> t;
};

}  // namespace

QWidget* WorkflowDialog::_tab_kaku() {
    Json& rb = draft["rigid_bodies"];
    if (rb.is_null()) rb = Json::array();
    auto* halaman = new QWidget;
    auto* luar = new QVBoxLayout(halaman);
    luar->setContentsMargins(6, 6, 6, 6);
    auto* bar = new QHBoxLayout;
    auto* b_tambah = new QPushButton(QStringLiteral("Add"));
    auto* b_hapus = new QPushButton(QStringLiteral("Delete"));
    bar->addWidget(b_tambah);
    bar->addWidget(b_hapus);
    tombol_gambar(QStringLiteral("Draw new rigid body"), "baru:rigid_bodies", bar, TIP_KAKU, [this] {
        const Json* b = project::cari(draft, "rigid_bodies");
        return project::kaku_baru(b && b->is_array() ? b->size() : 0, system);
    });
    bar->addStretch(1);
    luar->addLayout(bar);

    auto* baris = new QHBoxLayout;
    baris->setContentsMargins(0, 0, 0, 0);
    auto* kiri = new QVBoxLayout;
    auto* daftar = new QListWidget;
    kiri->addWidget(daftar, 1);
    auto* kanan = new QVBoxLayout;
    _kaku_judul = new QLabel(QStringLiteral("Outline"));
    kanan->addWidget(_kaku_judul, 0, Qt::AlignTop);
    auto* holder = new QVBoxLayout;
    kanan->addLayout(holder, 1);
    baris->addLayout(kiri, 1);
    baris->addLayout(kanan, 1);
    luar->addLayout(baris, 1);
    luar->addWidget(caption(QStringLiteral(
        "Walls, concrete or rock with a very high strength: the circular search skips slip surfaces through them, and "
        "they act by their weight (unit weight in Soil Parameters). The outline needs at least three points in order "
        "around it.")));

    auto* tab = new TabKaku(*this, daftar, holder, b_hapus);
    _sync.push_back([tab] {
        if (tab->tabel) serahkan_editor(tab->tabel->t);
        tab->sync_titik();
    });
    QObject::connect(b_tambah, &QPushButton::clicked, tab, [this, tab] { aman(*this, [tab] { tab->tambah(); }); });
    QObject::connect(b_hapus, &QPushButton::clicked, tab, [this, tab] { aman(*this, [tab] { tab->hapus(); }); });
    QObject::connect(daftar, &QListWidget::currentRowChanged, tab,
                     [this, tab](int) { aman(*this, [tab] { tab->pilih(); }); });
    aman(*this, [tab] { tab->isi_daftar(0); });
    return halaman;
}

void WorkflowDialog::_tab_earthwork(QTabWidget* tabs) {
    Json& e = draft["earthwork"];
    if (e.is_null()) e = Json{{"items", Json::array()}};
    if (e.is_object() && (!e.contains("items") || e["items"].is_null())) e["items"] = Json::array();
    const Json* m = project::cari(draft, "materials");
    const Json pilihan = project::pilihan_tanah(m ? *m : Json::array());
    auto* tab = new TabTimbunan(*this, pilihan.front().front());
    aman(*this, [tab] { *tab->rows = project::baris_earthwork(tab->items(), tab->soil); });

    auto* halaman = new QWidget;
    auto* luar = new QVBoxLayout(halaman);
    luar->setContentsMargins(6, 6, 6, 6);
    auto* baris = new QHBoxLayout;
    baris->setContentsMargins(0, 0, 0, 0);
    luar->addLayout(baris, 1);
    auto* kiri = new QVBoxLayout;
    kiri->addWidget(new QLabel(QStringLiteral("Changes")), 0, Qt::AlignTop);
    Json jenis = Json::array();
    for (const auto& p : project::EARTHWORK_TYPES) jenis.push_back(Json::array({p.kunci, p.label}));
    std::vector<Kolom> kolom{
        col("type", "Type", nullptr, nullptr, nullptr, Json{{"kind", "choice"}, {"choices", jenis}}),
        col("material", "Soil (embankment)", nullptr, nullptr, nullptr,
            Json{{"kind", "choice"}, {"choices", pilihan}, {"unused_tip", "An earth cut removes the soil above its line."}},
            [](const Json& r) { return r.is_object() && r.value("type", Json()) == "embankment"; })};
    const Json soil = tab->soil;
    auto rows = tab->rows;
    tab->daftar = table(std::move(kolom), [rows]() -> Json& { return *rows; },
                        [soil] { return Json{{"type", "embankment"}, {"material", soil}}; }, kiri, 0, true);
    auto* kanan = new QVBoxLayout;
    tab->judul = new QLabel(QStringLiteral("Points"));
    kanan->addWidget(tab->judul, 0, Qt::AlignTop);
    tab->holder = new QVBoxLayout;
    kanan->addLayout(tab->holder, 1);
    baris->addLayout(kiri, 1);
    baris->addLayout(kanan, 1);
    luar->addWidget(caption(QStringLiteral(
        "Changes of the ground surface in this stage, applied in order: an embankment fills the space between the "
        "ground surface and its line, an earth cut removes the soil above its line. Later stages start from a copy of "
        "this stage.")));

    _sync.push_back([tab] { tab->sync_baris(); });
    _sync.push_back([tab] {
        if (tab->t) serahkan_editor(tab->t->t);
        tab->sync_titik();
    });
    // Points follow their rows: after a row is added, inserted or deleted the panel shows
    // the points of the earthwork now in the selected row.
    auto lapor = [this, tab] {
        aman(*this, [this, tab] {
            const bool struktur = tab->struktur_berubah();
            changed();
            if (struktur) tab->pilih();
        });
    };
    tab->daftar->_commit = lapor;
    tab->daftar->change_callback = lapor;
    QObject::connect(tab->daftar->t, &QTableWidget::itemSelectionChanged, tab,
                     [this, tab] { aman(*this, [tab] { tab->pilih(); }); });
    aman(*this, [tab] { tab->pilih(); });
    tabs->addTab(halaman, QStringLiteral("Stage earthwork"));
}

}  // namespace kavreno::ui
