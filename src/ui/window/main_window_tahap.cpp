// The construction-stage strip above the canvas: one tab per stage and "+", pressing a tab
// switches the active stage, its menu renames or deletes a stage. Every change works on a
// copy of the project and is applied as one step.
#include "ui/window/main_window.hpp"

#include "app/session.hpp"
#include "project/pengguna/riwayat.hpp"
#include "project/core/tahap.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/look/gaya.hpp"
#include "ui/tampilan/tampil_angka.hpp"
#include "ui/bound/teks_putus.hpp"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kavreno::ui {

namespace {

// The stage list the strip shows: the project's, or none for one unnamed first stage.
const Json* daftar_tahap(const Json& p) {
    if (const auto it = p.find("stages"); it != p.end() && it->is_array() && !it->empty()) return &*it;
    return nullptr;
}

// A stage's tab text: its name when present and not empty, else "Stage " and its number.
std::string nama_tab(const Json& st, std::size_t k) {
    if (st.is_object())
        if (const auto it = st.find("name"); it != st.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    return "Stage " + std::to_string(k + 1);
}

int tahap_aktif(const Json& p) {
    const auto it = p.find("stage");
    if (it == p.end() || !it->is_number()) return 0;
    // Truncated as the reader takes it; a value no tab can carry (not finite or past int)
    // shows the first tab rather than converting out of range.
    const double v = it->get<double>();
    if (!(v >= 0.0 && v < 2147483647.0)) return 0;
    return static_cast<int>(v);
}

}  // namespace

QWidget* MainWindow::_build_stage_strip() {
    auto* bar = new QTabBar;
    bar->setObjectName("StageStrip");
    bar->setDrawBase(false);
    bar->setExpanding(false);
    bar->setDocumentMode(true);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    bar->setToolTip(QStringLiteral(
        "Construction stages: water, loads, reinforcement and analysis belong to a stage; geometry and soils are "
        "shared. Right-click a stage to rename or delete it."));
    QObject::connect(bar, &QTabBar::tabBarClicked, this, [this](int i) {
        _stage_klik(i);
        // The bar makes the pressed tab current after this signal; the project's active
        // stage decides instead, once the press is over.
        QTimer::singleShot(0, this, [this] { _isi_strip(); });
    });
    QObject::connect(bar, &QTabBar::customContextMenuRequested, this, [this](const QPoint& pos) { _stage_menu(pos); });
    stage_bar = bar;
    return bar;
}

void MainWindow::_isi_strip() {
    if (!stage_bar) return;
    // The tabs the strip should show, one a stage; "+" stays last.
    const Json* st = daftar_tahap(project);
    std::vector<QString> baru;
    baru.reserve(st ? st->size() : 1);
    if (st)
        for (std::size_t k = 0; k < st->size(); ++k)
            baru.push_back(QString::fromStdString(display_text(potong_tampil(nama_tab((*st)[k], k)))));
    else
        baru.push_back(QString::fromStdString(display_text("Stage 1")));
    const bool lama = stage_bar->blockSignals(true);
    if (stage_bar->count() == 0) {
        const int plus = stage_bar->addTab(QStringLiteral("+"));
        stage_bar->setTabToolTip(plus, QStringLiteral("Add a stage (a copy of the current stage)"));
    }
    // Only the tabs that differ are replaced: those between the longest run of equal tabs at
    // the start and the longest at the end; a change that keeps the stages touches no tab.
    const int ada = stage_bar->count() - 1;
    const int n = static_cast<int>(baru.size());
    int awal = 0;
    while (awal < ada && awal < n && stage_bar->tabText(awal) == baru[static_cast<std::size_t>(awal)]) ++awal;
    int akhir = 0;
    while (akhir < ada - awal && akhir < n - awal &&
           stage_bar->tabText(ada - 1 - akhir) == baru[static_cast<std::size_t>(n - 1 - akhir)])
        ++akhir;
    const int hapus = ada - awal - akhir, tambah = n - awal - akhir;
    // The bar measures and places every shown tab again after each insertion, removal or
    // new text. Many at once are made with the stage tabs hidden, which it passes over, and
    // measured once when they show again; else a project of thousands of stages cost
    // minutes to open.
    const bool banyak = std::max(hapus, tambah) > 1;
    if (banyak) {
        // The current tab last, when "+" is the only other one shown: it becomes current.
        const int kini = stage_bar->currentIndex();
        for (int k = ada - 1; k >= 0; --k)
            if (k != kini) stage_bar->setTabVisible(k, false);
        if (kini >= 0 && kini < ada) stage_bar->setTabVisible(kini, false);
    }
    // Tabs present in both lists keep their place and only take the new text.
    const int ganti = std::min(hapus, tambah);
    for (int k = 0; k < ganti; ++k) stage_bar->setTabText(awal + k, baru[static_cast<std::size_t>(awal + k)]);
    for (int k = ganti; k < hapus; ++k) stage_bar->removeTab(awal + ganti);
    for (int k = ganti; k < tambah; ++k) {
        stage_bar->insertTab(awal + k, baru[static_cast<std::size_t>(awal + k)]);
        if (banyak) stage_bar->setTabVisible(awal + k, false);
    }
    if (banyak)
        for (int k = 0; k < n; ++k) stage_bar->setTabVisible(k, true);
    // An active stage the strip has no tab for leaves the first tab current.
    const int aktif = tahap_aktif(project);
    stage_bar->setCurrentIndex(aktif >= 0 && aktif < stage_bar->count() ? aktif : 0);
    stage_bar->blockSignals(lama);
}

void MainWindow::_stage_klik(int i) {
    if (_tolak_sibuk()) return;
    Json p = project;
    project::pastikan_tahap(p);
    const int n = static_cast<int>(p["stages"].size());
    std::string baris;
    if (i == n) {
        project::tambah_tahap(p);
        baris = "stage add";
    } else if (i < 0 || i == tahap_aktif(p)) {
        return;
    } else {
        project::pindah_tahap(p, i);
        baris = "stage " + std::to_string(i + 1);
    }
    _jurnal_gui(baris);
    // A refused change keeps its sentence in the status line and takes its line back.
    if (apply_project(p)) {
        tarik_jurnal(baris);
        return;
    }
    status_message->setText(
        QString::fromStdString(potong_tampil(project::nama_tahap(project)) + " \u2014 water, loads, reinforcement and analysis of this stage"));
}

void MainWindow::_stage_menu(const QPoint& pos) {
    if (_tolak_sibuk()) return;
    const int i = stage_bar->tabAt(pos);
    Json p = project;
    project::pastikan_tahap(p);
    const int n = static_cast<int>(p["stages"].size());
    if (i < 0 || i >= n) return;
    auto* m = new QMenu(this);
    QAction* ganti = m->addAction(QStringLiteral("Rename\u2026"));
    QAction* hapus = m->addAction(QStringLiteral("Delete stage"));
    hapus->setEnabled(n > 1);
    QAction* pilih = penanya().menu(m, stage_bar->mapToGlobal(pos));
    m->deleteLater();
    Json& st = p["stages"][static_cast<std::size_t>(i)];
    if (pilih == ganti) {
        std::string lama;
        if (const auto it = st.find("name"); it != st.end() && it->is_string()) lama = it->get<std::string>();
        const auto teks = penanya().teks(this, QStringLiteral("Rename stage"), QStringLiteral("Stage name:"),
                                         QString::fromStdString(lama));
        if (!teks) return;
        const QString bersih = teks->trimmed();
        if (bersih.isEmpty()) return;
        // Sixty characters as the user sees them, never half a character.
        st["name"] = bersih.left(60).toStdString();
        apply_project(p);
    } else if (pilih == hapus && hapus->isEnabled()) {
        const QString nama = QString::fromStdString(nama_tab(st, static_cast<std::size_t>(i)));
        const auto jawab = penanya().tanya(this, QStringLiteral("Delete stage"),
                                           QStringLiteral("Delete ") + nama + QStringLiteral("?"),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (jawab != QMessageBox::Yes) return;
        project::hapus_tahap(p, i);
        apply_project(p);
    }
}

// A structure operation of the stage strip, journalled before the change it makes.
void MainWindow::_jurnal_gui(const std::string& baris) { jurnal(baris); }

}  // namespace kavreno::ui
