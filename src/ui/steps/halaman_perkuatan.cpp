// The Reinforcement step page: one tab per reinforcement kind with its element list, draw
// button and explanation, rows of copies of an anchor or nail, and the pile exchange with Pondrix.
#include "ui/steps/halaman_perkuatan.hpp"
#include "ui/bound/teks_putus.hpp"

#include "dasar/errors.hpp"
#include "project/halaman/baris_perkuatan.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/hitung/integrasi.hpp"
#include "project/core/units.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/steps/workflow_dialog.hpp"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace kavreno::ui {

const TabPerkuatan TAB_PERKUATAN[4] = {
    {"anchors", "Anchors", "Draw anchor",
     "Click the head, then the end of the free length; the root length is set in the editor (double-click the row).",
     "Prestress force at the head, towards the soil (not factored), when the slip surface cuts the anchor before the "
     "end of its root (Analysis: Assume anchors as infinite)."},
    {"nails", "Nails", "Draw nail", "Click the head, then the end of the nail.",
     "Force at the slip surface: min(Tp·x; Rt; Rf + Tp·y), x behind and y in front of the slip surface. Tp from the "
     "input, the bond strength (nail or soil), the effective stress or HA 68/94."},
    {"geotextiles", "Geotextiles", "Draw geotextile", "Click the start and the end of the geotextile.",
     "min(Rt; capacity of the length anchored outside the sliding mass: 2·σ·tanφ·C·l, l/lk·Rt or Tp·l). A free end "
     "is also limited by pull-out in front of the slip surface."},
    {"piles", "Stabilizing piles", "Draw pile", "Click the pile head, then its toe.",
     "Shear resistance T of one pile, acting per pile spacing where the pile crosses the slip surface (not "
     "factored); a linear distribution grows from the pile base. Pondrix (Shear Demand Along Depth) gives T: run it "
     "with the slip-surface depth copied here, then import its results table."},
};

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

TanyaSalinan& penanya_salinan() {
    static TanyaSalinan f;
    return f;
}

AmbilTabel& pengambil_tabel() {
    static AmbilTabel f;
    return f;
}

std::optional<project::TabelGeser> ambil_tabel(QWidget* parent) {
    if (const AmbilTabel& f = pengambil_tabel()) return f(parent);
    return ambil_tabel_pondrix(parent);
}

// The sentence shown for a failure inside a page action: the message of a user error,
// otherwise a sentence naming the action.
QString kalimat_gagal(const std::exception& e, const char* aksi) {
    if (dynamic_cast<const kavreno::UserError*>(&e)) return QString::fromStdString(e.what());
    return QStringLiteral("%1 failed: %2").arg(QString::fromUtf8(aksi), QString::fromStdString(e.what()));
}

}  // namespace

void atur_tanya_salinan(TanyaSalinan f) { penanya_salinan() = std::move(f); }
void atur_ambil_tabel(AmbilTabel f) { pengambil_tabel() = std::move(f); }

QDialog* dialog_salinan(WorkflowDialog& d, Json& data) {
    auto* dlg = new QDialog(&d);
    dlg->setObjectName(QStringLiteral("DialogBody"));
    dlg->setWindowTitle(QStringLiteral("Row of copies"));
    auto* lay = new QVBoxLayout(dlg);
    const Json fields = Json::array({
        field("n", "Number of copies", nullptr, 1, 200),
        field("dx", "Shift dx", "length"),
        field("dy", "Shift dy", "length"),
        field("terrain", "Head on the ground surface (y from x)", nullptr, nullptr, nullptr, Json{{"kind", "bool"}}),
    });
    auto* form = new BoundForm([&data]() -> Json& { return data; }, fields, d.system);
    lay->addWidget(form);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(bb, &QDialogButtonBox::accepted, dlg, [dlg, form] {
        if (form->valid()) dlg->accept();
    });
    QObject::connect(bb, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    lay->addWidget(bb);
    return dlg;
}

std::optional<Json> tanya_salinan(WorkflowDialog& d, Json awal) {
    if (const TanyaSalinan& f = penanya_salinan()) return f(d, std::move(awal));
    Json data = std::move(awal);
    QPointer<QDialog> dlg = dialog_salinan(d, data);
    const int kode = dlg->exec();
    delete dlg.data();
    if (kode != QDialog::Accepted) return std::nullopt;
    return data;
}

void WorkflowDialog::build_reinforcement() {
    _tombol_adopsi("reinforcement");
    auto* tabs = new QTabWidget;
    body->addWidget(tabs, 1);
    for (const TabPerkuatan& jenis : TAB_PERKUATAN) {
        const std::string k(jenis.key);
        auto* hal = new QWidget;
        auto* lay = new QVBoxLayout(hal);
        lay->setContentsMargins(6, 6, 6, 6);

        // Each call hands out its own deep copy, so an edited new element never reaches the default.
        const Json bawaan = project::baris_baru(k, system);
        auto pabrik = [bawaan] { return bawaan; };
        // The list is looked up by key at every use: the draft may be replaced while the page lives.
        auto* t = new DaftarElemen(*this, k, [this, k]() -> Json& { return draft["reinforcement"][k]; }, pabrik);
        tombol_gambar(q(jenis.gambar), "baru:" + k, t->bar, q(jenis.tip), pabrik);
        t->tombol();
        if (k == "anchors" || k == "nails") _tombol_baris(t->bar, t);
        if (k == "piles") _tombol_pondrix(t->bar, t);
        t->bar->addStretch(1);
        lay->addWidget(t, 1);
        lay->addWidget(_ket_tetap(q(jenis.ket)));
        tabs->addTab(hal, q(jenis.title));

        if (const std::optional<int> baris = win.ambil_edit_tunda(k)) {
            const int i = *baris;
            tabs->setCurrentIndex(tabs->count() - 1);
            // Opened once the dialog runs its event loop; the list owns the timer, so a
            // dialog closed before then opens nothing.
            QTimer::singleShot(0, t, [t, i] {
                if (i >= 0 && i < t->t->rowCount()) t->t->selectRow(i);
                t->edit(i);
            });
        }
    }
}

void WorkflowDialog::_tombol_baris(QHBoxLayout* bar, DaftarElemen* t) {
    auto* b = new QPushButton(QStringLiteral("Add row of copies…"));
    b->setToolTip(QStringLiteral(
        "Copies the selected row several times, shifted by dx and dy (or with the head on the ground surface)."));
    auto buka = [this, t] {
        const int r = t->t->currentRow();
        const Json& rows = t->rows();
        if (r < 0 || !rows.is_array() || r >= static_cast<int>(rows.size())) {
            error->setText(QStringLiteral("Select the row to copy first."));
            return;
        }
        const double fl = project::factor(system, "length");
        const Json awal{{"n", 3.0}, {"dx", 0.0}, {"dy", -1.5 * fl}, {"terrain", false}};
        const std::optional<Json> isi = tanya_salinan(*this, awal);
        if (!isi) return;
        try {
            const bool tanah = project::benar(project::kunci(*isi, "terrain"));
            engine::Polyline permukaan;
            if (tanah) permukaan = project::permukaan_tahap(kanon());
            const Json salinan = project::salinan_baris(
                t->rows().at(static_cast<std::size_t>(r)), project::angka(project::kunci(*isi, "n")),
                project::angka(project::kunci(*isi, "dx")), project::angka(project::kunci(*isi, "dy")),
                tanah ? &permukaan : nullptr, fl);
            Json& daftar = t->rows();
            for (const Json& c : salinan) daftar.push_back(c);
        } catch (const kavreno::IndexError&) {
            error->setText(QStringLiteral("The stage has no ground surface to put the heads on."));
            return;
        } catch (const std::exception& e) {
            error->setText(potong_tampil(kalimat_gagal(e, "Row of copies")));
            return;
        }
        t->refresh();
        changed();
    };
    QObject::connect(b, &QPushButton::clicked, this, buka);
    bar->addWidget(b);
}

void WorkflowDialog::_tombol_pondrix(QHBoxLayout* bar, DaftarElemen* t) {
    auto* salin = new QPushButton(QStringLiteral("Copy data for Pondrix"));
    salin->setToolTip(QStringLiteral("Copies, for every pile, the slip-surface depth below ground (the section length "
                                     "of the Pondrix Shear Demand analysis) and the soil layers along the pile."));
    auto* impor = new QPushButton(QStringLiteral("Import shear demand from Pondrix…"));
    impor->setToolTip(QStringLiteral(
        "Paste or open the Pondrix table 'Shear Demand Along Pile — Results' for the selected pile: every trial slip "
        "surface then uses the shear at its own depth (× factor)."));

    QObject::connect(salin, &QPushButton::clicked, this, [this] {
        for (const auto& f : _sync) f();
        try {
            const Json k = kanon();
            const std::optional<Json>& hasil = win.result();
            const Json h = project::hasil_untuk_pondrix(k, win.project(), hasil ? &*hasil : nullptr);
            QGuiApplication::clipboard()->setText(QString::fromStdString(project::teks_untuk_pondrix(k, h)));
        } catch (const std::exception& e) {
            error->setText(potong_tampil(kalimat_gagal(e, "Copying the pile data")));
            return;
        }
        error->setText(QStringLiteral("Pile data copied (slip-surface depth and soil layers per pile)."));
    });

    QObject::connect(impor, &QPushButton::clicked, this, [this, t] {
        for (const auto& f : _sync) f();
        const int r = t->t->currentRow();
        const Json& piles = draft["reinforcement"]["piles"];
        if (r < 0 || !piles.is_array() || r >= static_cast<int>(piles.size())) {
            penanya().info(this, QStringLiteral("Shear demand table"), QStringLiteral("Select the pile row first."));
            return;
        }
        const std::optional<project::TabelGeser> tabel = ambil_tabel(this);
        if (!tabel) return;
        std::string pesan;
        try {
            pesan = project::pesan_tabel_geser(r, *tabel, system);
            project::pasang_tabel_geser(draft["reinforcement"]["piles"].at(static_cast<std::size_t>(r)), *tabel,
                                        system);
        } catch (const std::exception& e) {
            error->setText(potong_tampil(kalimat_gagal(e, "Importing the shear demand table")));
            return;
        }
        t->refresh();
        changed();
        error->setText(potong_tampil(QString::fromStdString(pesan)));
    });

    bar->addWidget(salin);
    bar->addWidget(impor);
}

}  // namespace kavreno::ui
