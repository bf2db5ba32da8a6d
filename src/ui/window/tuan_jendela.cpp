// The main window as the host of step dialogs and of the results panel.
#include "ui/window/tuan_jendela.hpp"

#include "ui/window/jendela_hitung.hpp"
#include "ui/window/main_window.hpp"

#include <QLabel>

namespace kavreno::ui {

const Dok& TuanJendela::project() const { return w_.project; }

void TuanJendela::draw_project(const Dok& p, bool fit) { w_.draw_project(p, fit); }

void TuanJendela::apply_project(const Dok& p) { terapkan_langkah(w_, p); }

void TuanJendela::open_step(const std::string& key) { w_.open_step(key); }

QWidget* TuanJendela::widget() { return &w_; }

std::optional<QRect> TuanJendela::bingkai() { return w_.frameGeometry(); }

std::optional<TundaGambar>& TuanJendela::_tunda_gambar() { return w_._tunda_gambar; }

std::optional<TabKembali>& TuanJendela::_tab_kembali() { return w_._tab_kembali; }

std::optional<std::pair<std::string, int>>& TuanJendela::_edit_tunda() { return w_._edit_tunda; }

const std::optional<Dok>& TuanJendela::result() const { return w_.result; }

void TuanJendela::jurnal(const std::string& cmd) { w_.jurnal(cmd); }

void TuanJendela::run_analysis() { w_.run_analysis(); }

TuanHasil* TuanJendela::tuan_hasil() { return &w_; }

void terapkan_langkah(MainWindow& w, const Dok& p) { w.apply_project(p); }

// ---- the window as the host of the results panel, the Report Builder and the batch dialog

QWidget* MainWindow::induk() { return this; }

Dok& MainWindow::proyek_terbuka() { return project; }

const std::optional<Dok>& MainWindow::hasil_terakhir() const { return result; }

const std::optional<std::string>& MainWindow::berkas_terbuka() const { return current_file; }

std::string MainWindow::sistem_satuan() const { return sistem_proyek(project); }

void MainWindow::tulis_status(const QString& teks) {
    if (status_message) status_message->setText(teks);
}

void MainWindow::catat_undo_laporan() { catat_undo(); }

bool MainWindow::riwayat_diam() const { return _riwayat_diam; }

}  // namespace kavreno::ui
