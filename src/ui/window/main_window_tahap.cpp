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

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

namespace kavreno::ui {

namespace {

// The stage list the strip shows: the project's, or one unnamed first stage.
Json daftar_tahap(const Json& p) {
    if (const auto it = p.find("stages"); it != p.end() && it->is_array() && !it->empty()) return *it;
    return Json::array({Json{{"name", "Stage 1"}}});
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
    return static_cast<int>(it->get<double>());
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
    const Json st = daftar_tahap(project);
    const bool lama = stage_bar->blockSignals(true);
    while (stage_bar->count() > 0) stage_bar->removeTab(0);
    for (std::size_t k = 0; k < st.size(); ++k)
        stage_bar->addTab(QString::fromStdString(display_text(nama_tab(st[k], k))));
    const int plus = stage_bar->addTab(QStringLiteral("+"));
    stage_bar->setTabToolTip(plus, QStringLiteral("Add a stage (a copy of the current stage)"));
    stage_bar->setCurrentIndex(tahap_aktif(project));
    stage_bar->blockSignals(lama);
}

void MainWindow::_stage_klik(int i) {
    if (_tolak_sibuk()) return;
    Json p = project;
    project::pastikan_tahap(p);
    const int n = static_cast<int>(p["stages"].size());
    if (i == n) {
        project::tambah_tahap(p);
        _jurnal_gui("stage add");
    } else if (i < 0 || i == tahap_aktif(p)) {
        return;
    } else {
        project::pindah_tahap(p, i);
        _jurnal_gui("stage " + std::to_string(i + 1));
    }
    apply_project(p);
    status_message->setText(
        QString::fromStdString(project::nama_tahap(project) + " \u2014 water, loads, reinforcement and analysis of this stage"));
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
