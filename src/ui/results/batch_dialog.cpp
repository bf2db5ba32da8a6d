#include "ui/results/batch_dialog.hpp"

#include "dasar/errors.hpp"
#include "dasar/teks.hpp"
#include "project/hitung/batch.hpp"
#include "project/core/berkas.hpp"
#include "project/core/json_access.hpp"
#include "project/hitung/result_tables.hpp"
#include "ui/bound/dialog_bounds.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/results/kursor.hpp"
#include "ui/results/laporan_dialog.hpp"
#include "ui/results/tuan_hasil.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

namespace kavreno::ui {

using namespace kavreno::project;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString teks_di(const Json& r, std::string_view k) {
    const Json* v = cari(r, k);
    return v && v->is_string() ? q(v->get<std::string>()) : QString();
}

}  // namespace

BatchDialog::BatchDialog(TuanHasil* win_) : QDialog(win_ ? win_->induk() : nullptr), win(win_) {
    setWindowTitle(QStringLiteral("Multi-File Analysis (Batch Run)"));
    resize(1120, 540);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(caption(QStringLiteral(
        "Projects are analysed one after the other, each with its own settings; the project currently open is not "
        "modified and optimized slip surfaces are not written back to the files. Values are in the units of each "
        "project.")));
    auto* baris = new QHBoxLayout();
    auto tombol = [&](const QString& teks_, void (BatchDialog::*fn)()) {
        auto* b = new QPushButton(teks_, this);
        connect(b, &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
        baris->addWidget(b);
        return b;
    };
    tombol(QStringLiteral("Add Files\u2026"), &BatchDialog::_tambah);
    tombol(QStringLiteral("Remove Selected"), &BatchDialog::_hapus);
    tombol(QStringLiteral("Clear List"), &BatchDialog::_kosong);
    tombol(QStringLiteral("Open List\u2026"), &BatchDialog::_daftar);
    tombol(QStringLiteral("Save List\u2026"), &BatchDialog::_simpan_daftar);
    baris->addStretch();
    b_run = tombol(QStringLiteral("Run All"), &BatchDialog::_jalan);
    b_run->setObjectName(QStringLiteral("PrimaryButton"));
    b_stop = new QPushButton(QStringLiteral("Stop"), this);
    b_stop->setEnabled(false);
    connect(b_stop, &QPushButton::clicked, this, [this] { _stop = true; });
    baris->addWidget(b_stop);
    b_csv = tombol(QStringLiteral("Export CSV\u2026"), &BatchDialog::_csv);
    lay->addLayout(baris);

    t = new QTableWidget(0, int(KOLOM.size()), this);
    QStringList kepala;
    for (const char* k : KOLOM) kepala << QString::fromUtf8(k);
    t->setHorizontalHeaderLabels(kepala);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lay->addWidget(t, 1);
    lay->addWidget(caption(QStringLiteral("Add Kavreno projects (*.kvrno), then Run All.")));
    auto* bawah = new QHBoxLayout();
    bawah->addStretch();
    auto* tutup = new QPushButton(QStringLiteral("Close"), this);
    connect(tutup, &QPushButton::clicked, this, &QDialog::reject);
    bawah->addWidget(tutup);
    lay->addLayout(bawah);
    _isi();
}

bool BatchDialog::berjalan() const { return b_stop->isEnabled(); }

void BatchDialog::_isi() {
    t->setRowCount(int(paths.size()));
    std::map<std::string, const Json*> per_path;
    for (const Json& r : rows) per_path[teks(kunci(r, "path"))] = &r;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto it = per_path.find(paths[i]);
        std::array<QString, KOLOM.size()> sel{};
        std::array<QString, KOLOM.size()> tip{};
        if (it == per_path.end()) {
            sel[0] = QFileInfo(q(paths[i])).fileName();
            sel[1] = QStringLiteral("Waiting");
        } else {
            const Json& r = *it->second;
            sel[0] = teks_di(r, "file");
            sel[1] = teks_di(r, "status");
            sel[2] = teks_di(r, "method");
            sel[3] = teks_di(r, "mode");
            if (const Json* F = cari(r, "F"); F && F->is_number()) {
                sel[4] = q(_angka(*F, 3));
                // A factor whose analysis warned says so where the row is read, as the
                // console's line does; the tooltip holds every warning whole.
                sel[1] += q(project::ekor_peringatan(r));
                if (const Json* w = cari(r, project::KUNCI_PERINGATAN); w && w->is_array()) {
                    tip[1] = teks_di(r, "status");
                    for (const Json& x : *w) tip[1] += QStringLiteral("\n\u26a0 ") + q(x.is_string() ? x.get<std::string>() : x.dump());
                }
            }
            sel[5] = teks_di(r, "verification");
            if (const Json* ok = cari(r, "ok"); ok && ok->is_boolean())
                sel[6] = ok->get<bool>() ? QStringLiteral("Yes") : QStringLiteral("No");
            if (const Json* s = cari(r, "seconds"); s && s->is_number() && s->get<double>() != 0.0)
                sel[7] = q(_angka(*s, 1));
        }
        for (std::size_t c = 0; c < sel.size(); ++c) {
            auto* item_ = new QTableWidgetItem(sel[c]);
            item_->setToolTip(c == 0 ? q(paths[i]) : !tip[c].isEmpty() ? tip[c] : sel[c]);
            t->setItem(int(i), int(c), item_);
        }
    }
    b_run->setEnabled(!paths.empty() && !b_stop->isEnabled());
    b_csv->setEnabled(!rows.empty());
}

void BatchDialog::_tambah() {
    const QStringList pilih = penanya().pilih_berkas_banyak(this, QStringLiteral("Add projects"), QString(),
                                                            QStringLiteral("Kavreno project (*.kvrno)"));
    for (const QString& p : pilih) {
        const std::string s = p.toStdString();
        if (std::find(paths.begin(), paths.end(), s) == paths.end()) paths.push_back(s);
    }
    _isi();
}

void BatchDialog::_daftar() {
    const QString path = penanya().pilih_berkas_buka(this, QStringLiteral("Open List"), QString(),
                                                     QStringLiteral("File list (*.txt);;All files (*)"));
    if (path.isEmpty()) return;
    std::vector<std::string> baru;
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw kavreno::UserError("Cannot read " + path.toStdString() + ": " + f.errorString().toStdString());
        const QByteArray b = f.readAll();
        baru = read_list(std::string_view(b.constData(), std::size_t(b.size())));
    } catch (const kavreno::Error& e) {
        penanya().peringatan(this, QStringLiteral("Open List"), QString::fromUtf8(e.what()));
        return;
    }
    const std::set<std::string> sebelum(paths.begin(), paths.end());
    for (const std::string& p : baru)
        if (!sebelum.count(p)) paths.push_back(p);
    _isi();
}

void BatchDialog::_simpan_daftar() {
    const QString pilih = penanya().pilih_berkas_simpan(this, QStringLiteral("Save List"), QStringLiteral("batch.txt"),
                                                        QStringLiteral("File list (*.txt)"));
    if (pilih.isEmpty()) return;
    const std::optional<QString> path = export_target(this, pilih, QStringLiteral(".txt"), QStringLiteral("Save List"));
    if (!path) return;
    std::string isi;
    for (const std::string& p : paths) isi += p + "\n";
    if (paths.empty()) isi = "\n";
    try {
        // Through a temporary file beside the target: a failed write keeps the old list.
        tulis_aman(path->toStdString(), isi);
    } catch (const kavreno::Error& e) {
        penanya().peringatan(this, QStringLiteral("Save List"), QString::fromUtf8(e.what()));
    }
}

void BatchDialog::_hapus() {
    std::set<int> pilih;
    for (const QModelIndex& i : t->selectionModel()->selectedIndexes()) pilih.insert(i.row());
    for (auto it = pilih.rbegin(); it != pilih.rend(); ++it)
        if (*it >= 0 && std::size_t(*it) < paths.size()) paths.erase(paths.begin() + *it);
    _isi();
}

void BatchDialog::_kosong() {
    paths.clear();
    rows.clear();
    _isi();
}

void BatchDialog::_jalan() {
    if (berjalan()) return;
    if (win && !paths.empty()) {
        std::string baris = "batch";
        for (const std::string& p : paths) baris += " " + dasar::kata_jalur(p);
        jurnal(win, baris);
    }
    rows.clear();
    _stop = false;
    b_stop->setEnabled(true);
    b_run->setEnabled(false);
    std::vector<Json> hasil;
    bool normal = false;
    {
        const KursorTunggu tunggu;
        struct Akhir {
            QPushButton* b;
            ~Akhir() { b->setEnabled(false); }
        } akhir{b_stop};
        hasil = run_all(
            paths,
            [this](std::int64_t, std::int64_t, const Json& r) {
                rows.push_back(r);
                _isi();
                QCoreApplication::processEvents();
            },
            [this] { return _stop; });
        normal = true;
    }
    if (normal) {
        rows = std::move(hasil);
        _isi();
    }
    if (_tutup_nanti) {
        _tutup_nanti = false;
        QDialog::reject();
    }
}

void BatchDialog::_csv() {
    const QString path = penanya().pilih_berkas_simpan(this, QStringLiteral("Export summary"),
                                                       QStringLiteral("Batch run.csv"), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) return;
    try {
        tulis_csv(path.toStdString(), csv_text(rows));
    } catch (const kavreno::Error& e) {
        penanya().peringatan(this, QStringLiteral("Export summary"), QString::fromUtf8(e.what()));
    }
}

void BatchDialog::reject() {
    if (berjalan()) {
        _stop = true;
        _tutup_nanti = true;
        return;
    }
    QDialog::reject();
}

void BatchDialog::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // Opened 1120 px wide: on a smaller screen it is brought inside with its buttons in sight.
    fit_dialog(this);
}

void BatchDialog::closeEvent(QCloseEvent* ev) {
    if (berjalan()) {
        _stop = true;
        _tutup_nanti = true;
        ev->ignore();
        return;
    }
    QDialog::closeEvent(ev);
}

}  // namespace kavreno::ui
