// The Soil Parameters page: the soil table with its preview card, the soil list edits
// and the import of soils, the unit weights of the rigid bodies, and the adoption of a
// step's data from the previous construction stage.
#include "ui/steps/workflow_dialog.hpp"

#include "ui/teks_tanah/teks_tanah.hpp"
#include "dasar/errors.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_access.hpp"
#include "project/halaman/gambar_objek.hpp"
#include "project/core/pakai_tanah.hpp"
#include "project/core/tahap.hpp"
#include "project/core/units.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/bound/teks_putus.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/gaya.hpp"
#include "ui/look/tabel.hpp"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kavreno::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The draft's soil list, made a list when it is missing.
Json& tanah_draft(Json& draft) {
    Json& m = draft["materials"];
    if (!m.is_array()) m = Json::array();
    return m;
}

int jumlah_tanah(const Json& draft) {
    const auto it = draft.find("materials");
    return it != draft.end() && it->is_array() ? static_cast<int>(it->size()) : 0;
}

double gamma_w_draft(const Json& draft) {
    const auto o = draft.find("options");
    if (o == draft.end() || !o->is_object()) return 10.0;
    const auto g = o->find("gamma_w");
    return g != o->end() && g->is_number() ? g->get<double>() : 10.0;
}

std::string teks_warna(const Json& m) {
    const auto c = m.is_object() ? m.find("color") : m.end();
    return m.is_object() && c != m.end() && c->is_string() ? c->get<std::string>() : std::string();
}

const QString TOMBOL_IMPOR = QStringLiteral("Import from project\u2026");

}  // namespace

void WorkflowDialog::build_materials() {
    body->insertWidget(0,
                       section_header(QStringLiteral("Soil Parameters"),
                                      QStringLiteral("Define soil materials (unit weights and effective strength).")));
    auto* baris = new QHBoxLayout;
    auto* kiri = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    _soil_buttons.clear();
    const std::array<std::pair<QString, void (WorkflowDialog::*)()>, 3> tombol{{
        {QStringLiteral("Add Soil"), &WorkflowDialog::_soil_add},
        {QStringLiteral("Edit Soil"), &WorkflowDialog::_soil_edit},
        {QStringLiteral("Delete Soil"), &WorkflowDialog::_soil_del},
    }};
    for (const auto& [teks, aksi] : tombol) {
        auto* b = new QPushButton(teks);
        b->setMinimumWidth(90);
        QObject::connect(b, &QPushButton::clicked, this, [this, aksi = aksi](bool) { (this->*aksi)(); });
        bar->addWidget(b);
        _soil_buttons[teks] = b;
    }
    bar->addStretch(1);
    kiri->addLayout(bar);

    auto* grup = new QGroupBox(QStringLiteral("Soil Materials"));
    auto* gl = new QVBoxLayout(grup);
    gl->setContentsMargins(8, 6, 8, 8);

    t_soil = new QTableWidget(0, 5);
    t_soil->setHorizontalHeaderLabels({QStringLiteral("No"), QString(), QStringLiteral("Name"),
                                       QStringLiteral("Strength"), QStringLiteral("Status")});
    t_soil->verticalHeader()->setVisible(false);
    t_soil->setSelectionBehavior(QAbstractItemView::SelectRows);
    t_soil->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t_soil->verticalHeader()->setDefaultSectionSize(ROW_H_DATA);
    pasang_penanda_kosong(t_soil);
    t_soil->horizontalHeader()->setStretchLastSection(false);
    const int lebar[] = {40, 28, 140, 172, 88};
    for (int c = 0; c < 5; ++c) t_soil->setColumnWidth(c, lebar[c]);
    t_soil->setMaximumWidth(520);
    // The double-clicked cell is current by then; the edit takes the current row.
    QObject::connect(t_soil, &QTableWidget::cellDoubleClicked, this, [this](int, int) { _soil_edit(); });
    QObject::connect(t_soil, &QTableWidget::itemSelectionChanged, this, [this] {
        _soil_preview();
        _soil_aksi();
    });
    gl->addWidget(t_soil);

    auto* impor = new QPushButton(TOMBOL_IMPOR);
    impor->setToolTip(QStringLiteral("Copies soils from another Kavreno project."));
    QObject::connect(impor, &QPushButton::clicked, this, [this](bool) { _soil_impor(); });
    _soil_buttons[TOMBOL_IMPOR] = impor;
    auto* bi = new QHBoxLayout;
    bi->addWidget(impor);
    bi->addStretch(1);
    gl->addLayout(bi);

    QGroupBox* kaku = _grup_kaku();
    for (QGroupBox* g : {grup, kaku}) {
        g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        kiri->addWidget(g);
    }
    kiri->addStretch(1);
    baris->addLayout(kiri, 1);

    soil_prev = new QLabel(QStringLiteral("Select a soil to preview its parameters."));
    soil_prev->setObjectName(QStringLiteral("ResultCard"));
    soil_prev->setTextFormat(Qt::RichText);
    soil_prev->setWordWrap(true);
    soil_prev->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    soil_prev->setMinimumWidth(255);
    soil_prev->setMaximumWidth(310);
    baris->addWidget(soil_prev);
    body->addLayout(baris, 1);

    _soil_fill();
    fit_table_h(t_soil, 5, 5);
}

QGroupBox* WorkflowDialog::_grup_kaku() {
    Json& rb = draft["rigid_bodies"];
    if (!rb.is_array()) rb = Json::array();
    _baris_kaku = Json::array();
    for (std::size_t i = 0; i < rb.size(); ++i) {
        const Json& b = rb[i];
        const Json nama = b.is_object() && b.contains("name") && !b["name"].is_null()
                             ? b["name"]
                             : Json("Rigid body " + std::to_string(i + 1));
        _baris_kaku.push_back(
            Json{{"name", nama}, {"gamma", b.is_object() && b.contains("gamma") ? b["gamma"] : Json()}});
    }
    auto [g, lay] = _gb(QStringLiteral("Rigid Bodies"));
    const std::string sys = system;
    auto baru = [this, sys] {
        return Json{{"name", "Rigid body " + std::to_string(_baris_kaku.size() + 1)},
                   {"gamma", 24.0 * project::factor(sys, "unit_weight")}};
    };
    t_kaku = table(
        {col("name", "Name", nullptr, nullptr, nullptr, Json{{"kind", "text"}}),
         col("gamma", "Unit weight \u03b3", "unit_weight", 0.01, 10000.0)},
        [this]() -> Json& { return _baris_kaku; }, baru, lay, 0);
    t_kaku->setMaximumWidth(520);
    t_kaku->setMaximumHeight(150);
    // Rows belong to the Rigid bodies tab: none are added or removed here, by button,
    // paste or import (rows without a body would be shown and never written).
    for (QPushButton* b : t_kaku->findChildren<QPushButton*>()) b->hide();
    QObject::disconnect(t_kaku->t, &QWidget::customContextMenuRequested, t_kaku, nullptr);
    InputTable* tk = t_kaku;
    QObject::connect(tk->t, &QWidget::customContextMenuRequested, tk, [tk](const QPoint& p) {
        QMenu* m = tk->buat_menu();
        for (QAction* a : m->actions())
            if (a->text() != QStringLiteral("Copy")) a->setEnabled(false);
        penanya().menu(m, tk->t->viewport()->mapToGlobal(p));
        m->deleteLater();
    });
    const bool ada = !rb.empty();
    t_kaku->setVisible(ada);
    // Named by the step and tab where they are drawn, as the window titles them.
    const QString wo = q(std::string(judul_langkah("geometry"))) + QStringLiteral(" \u25b8 Rigid bodies");
    lay->addWidget(caption(
        ada ? QStringLiteral("Unit weight of the walls, concrete or rock drawn in ") + wo +
                  QStringLiteral(". The circular search skips slip surfaces through them; a surface entered through "
                                 "them meets a very high strength.")
            : QStringLiteral("No rigid bodies. Walls, concrete or rock are drawn in ") + wo +
                  QStringLiteral("; their unit weight is then set here.")));
    _sync.push_back([this] {
        Json& bodies = draft["rigid_bodies"];
        if (!bodies.is_array() || !_baris_kaku.is_array()) return;
        const std::size_t n = std::min(bodies.size(), _baris_kaku.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (!bodies[i].is_object()) continue;
            const Json& r = _baris_kaku[i];
            bodies[i]["name"] = r.value("name", Json());
            if (r.contains("gamma") && !r["gamma"].is_null()) bodies[i]["gamma"] = r["gamma"];
        }
    });
    return g;
}

void WorkflowDialog::_soil_fill(std::optional<int> pilih) {
    const Json& mats = tanah_draft(draft);
    const int n = static_cast<int>(mats.size());
    t_soil->setRowCount(n);
    const Palet& pal = LIGHT();
    for (int r = 0; r < n; ++r) {
        const Json& m = mats[static_cast<std::size_t>(r)];
        const bool ok = app::tanah_lengkap(m);
        const Json nama = m.is_object() ? m.value("name", Json("")) : Json("");
        const QString teks[5] = {QString::number(r + 1), QString(),
                                 q(nama.is_string() ? nama.get<std::string>() : nama.dump()),
                                 q(app::teks_kekuatan(m, system)), q(app::status_tanah(m))};
        for (int c = 0; c < 5; ++c) {
            auto* it = new QTableWidgetItem(teks[c]);
            if (c == 0 || c == 4) it->setTextAlignment(Qt::AlignCenter);
            if (c == 1) it->setBackground(QColor(q(soil_color(teks_warna(m), r))));
            if (c == 4) it->setForeground(QColor(q(warna_palet(pal, ok ? "success" : "warning"))));
            t_soil->setItem(r, c, it);
        }
    }
    if (n > 0) {
        const int r = std::clamp(pilih.value_or(0), 0, n - 1);
        t_soil->setCurrentCell(r, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    _soil_aksi();
    _soil_preview();
}

void WorkflowDialog::_soil_aksi() {
    const bool ada = t_soil && t_soil->currentRow() >= 0;
    for (const char* k : {"Edit Soil", "Delete Soil"})
        if (auto it = _soil_buttons.find(QString::fromLatin1(k)); it != _soil_buttons.end())
            it->second->setEnabled(ada);
}

void WorkflowDialog::_soil_preview() {
    if (!t_soil || !soil_prev) return;
    const int r = t_soil->currentRow();
    if (r < 0 || r >= jumlah_tanah(draft)) return;
    const Json& m = draft["materials"][static_cast<std::size_t>(r)];
    // The card shows the start of a name of a file's size; the soil keeps all of it.
    const Json* nama = m.is_object() ? project::cari(m, "name") : nullptr;
    if (nama && nama->is_string() && nama->get_ref<const std::string&>().size() > HURUF_TAMPIL) {
        Json kartu = m;
        kartu["name"] = potong_tampil(nama->get<std::string>());
        soil_prev->setText(q(app::kartu_tanah(kartu, system, gamma_w_draft(draft))));
        return;
    }
    soil_prev->setText(q(app::kartu_tanah(m, system, gamma_w_draft(draft))));
}

void WorkflowDialog::_soil_add() {
    const std::size_t n = tanah_draft(draft).size();
    std::optional<Json> m = _soil_dialog(app::tanah_baru(n, system));
    if (!m) return;
    tanah_draft(draft).push_back(std::move(*m));
    _soil_fill(static_cast<int>(n));
    changed();
}

void WorkflowDialog::_soil_edit() {
    const int r = t_soil ? t_soil->currentRow() : -1;
    if (r < 0 || r >= jumlah_tanah(draft)) return;
    std::optional<Json> m = _soil_dialog(draft["materials"][static_cast<std::size_t>(r)]);
    if (!m) return;
    draft["materials"][static_cast<std::size_t>(r)] = std::move(*m);
    _soil_fill(r);
    changed();
}

void WorkflowDialog::_soil_del() {
    const int r = t_soil ? t_soil->currentRow() : -1;
    const int n = jumlah_tanah(draft);
    if (r < 0 || r >= n || n <= 1) return;
    // Only the active stage's layers are given the first soil. Polygons, earthwork items and
    // the other stages go on naming the deleted id: the input checks name each of them as
    // needing a soil, and the analysis waits until one is given.
    Json& mats = draft["materials"];
    const Json id = mats[static_cast<std::size_t>(r)].value("id", Json());
    mats.erase(mats.begin() + r);
    const Json pertama = mats[0].is_object() ? mats[0].value("id", Json()) : Json();
    if (auto a = draft.find("assign"); a != draft.end() && a->is_array())
        for (Json& x : *a)
            if (x == id) x = pertama;
    _soil_fill(r);
    changed();
}

void WorkflowDialog::_soil_impor() {
    const QString path = penanya().pilih_berkas_buka(this, QStringLiteral("Import soils from project"), QString(),
                                                     QStringLiteral("Kavreno project (*.kvrno)"));
    if (path.isEmpty()) return;
    Json baru;
    try {
        const Json sumber = project::load_project(path.toStdString());
        baru = app::tanah_impor(draft, sumber, system);
    } catch (const std::exception& e) {
        penanya().peringatan(this, QStringLiteral("Import soils"), QString::fromUtf8(e.what()));
        return;
    }
    Json& mats = tanah_draft(draft);
    for (Json& m : baru) mats.push_back(std::move(m));
    _soil_fill();
    changed();
}

void WorkflowDialog::_tombol_adopsi(const std::string& kunci) {
    const Json& p = win.project();
    const auto s = p.find("stage");
    const bool pertama = s == p.end() || !s->is_number() || s->get<double>() < 1.0;
    if (pertama) return;
    auto* b = new QPushButton(QStringLiteral("Adopt from previous stage"));
    b->setToolTip(QStringLiteral("Replaces the data of this step with those of the previous construction stage."));
    QHBoxLayout* bar = _baris_atas();
    bar->insertWidget(bar->count() - 1, b);
    QObject::connect(b, &QPushButton::clicked, this, [this, kunci](bool) {
        Json p;
        // A refusal (or a draft that cannot be made canonical) leaves the dialog open
        // with its draft and its synchronisers.
        try {
            for (const auto& f : _sync) f();
            p = kanon();
            p.erase(std::string(project::KUNCI_BARU));
            project::adopsi_tahap(p, kunci);
        } catch (const std::exception& e) {
            error->setText(potong_tampil(QString::fromUtf8(e.what())));
            return;
        }
        _terapkan_buka(p);
    });
}

}  // namespace kavreno::ui
