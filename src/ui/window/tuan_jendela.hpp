// The main window as the host of the step dialogs: the window side of the interface the
// pages use (ui/steps/tuan.hpp).
#pragma once

#include "ui/steps/tuan.hpp"

namespace kavreno::ui {

class MainWindow;

// The main window as a host. The window owns one for its whole life (`MainWindow::tuan`):
// the dialogs it opens queue their reopen and run calls on it.
class TuanJendela : public TuanLangkah {
public:
    explicit TuanJendela(MainWindow& w) : w_(w) {}
    const Json& project() const override;
    void draw_project(const Json& p, bool fit = false) override;
    std::optional<std::string> apply_project(const Json& p) override;
    void open_step(const std::string& key) override;
    QWidget* widget() override;
    std::optional<QRect> bingkai() override;
    void atur_tunda_gambar(TundaGambar t) override;
    void atur_tab_kembali(TabKembali tab) override;
    std::optional<TabKembali> ambil_tab_kembali() override;
    std::optional<int> ambil_edit_tunda(const std::string& list) override;
    const std::optional<Json>& result() const override;
    void jurnal(const std::string& cmd) override;
    void tarik_jurnal(const std::string& cmd) override;
    void run_analysis() override;
    TuanHasil* tuan_hasil() override;

private:
    MainWindow& w_;
};

// Where an accepted step draft reaches the window: the window's apply step (one undo step
// when the project differs, the journal, the result cleared, redrawn).
std::optional<std::string> terapkan_langkah(MainWindow& w, const Json& p);

}  // namespace kavreno::ui
