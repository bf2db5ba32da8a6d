// The main window as the host of its command line, and the View ▸ Command Line toggle.
#include "ui/window/main_window.hpp"

#include "app/sesi.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/cmdline/command_window.hpp"

#include <QLabel>

namespace kavreno::ui {

namespace {

constexpr std::size_t UNDO_JENDELA = 50;

// Forwards the command line's requests to the window's own document operations.
class TuanJendela : public cmdline::TuanRumah {
public:
    explicit TuanJendela(MainWindow& w) : w_(w) {}
    const Dok& project() const override { return w_.project; }
    const std::optional<std::string>& current_file() const override { return w_.current_file; }
    std::optional<Dok>& result() override { return w_.result; }
    std::size_t undo_size() const override { return w_.undo_stack.size(); }
    std::size_t redo_size() const override { return w_.redo_stack.size(); }
    bool& riwayat_diam() override { return w_._riwayat_diam; }
    void undo() override { w_.undo(); }
    void redo() override { w_.redo(); }
    void run_analysis() override { w_.run_analysis(); }
    bool save_file() override { return w_.save_file(); }
    void saved_as(const std::string& path) override {
        w_.current_file = path;
        w_.saved_state = w_.project;
        w_.refresh_state();
    }
    bool confirm_unsaved() override {
        if (!w_.modified()) return true;
        // Until the window can ask, unsaved changes are never dropped.
        w_.status_message->setText(QStringLiteral("The project has unsaved changes; they are kept."));
        return false;
    }
    void replace_project(const Dok& p, const std::optional<std::string>& path) override {
        w_.project = p;
        w_.saved_state = p;
        w_.current_file = path;
        w_.undo_stack.clear();
        w_.redo_stack.clear();
        w_.result.reset();
        if (w_.kartu) w_.kartu->hide();
        w_.refresh(true);
    }
    void apply_project(const Dok& p) override {
        w_.undo_stack.push_back(w_.project);
        if (w_.undo_stack.size() > UNDO_JENDELA)
            w_.undo_stack.erase(w_.undo_stack.begin(),
                                w_.undo_stack.end() - static_cast<std::ptrdiff_t>(UNDO_JENDELA));
        w_.redo_stack.clear();
        w_.project = p;
        w_.result.reset();
        if (w_.kartu) w_.kartu->hide();
        w_.refresh();
    }

private:
    MainWindow& w_;
};

}  // namespace

void MainWindow::toggle_command_line(bool on) {
    auto* jendela = static_cast<cmdline::CommandWindow*>(cmd_window);
    if (!on) {
        if (jendela) jendela->hide();
        return;
    }
    if (jendela == nullptr) {
        jendela = new cmdline::CommandWindow(std::make_unique<TuanJendela>(*this), this,
                                             [this]() -> QWidget* { return view; });
        cmd_window = jendela;
        QObject::connect(jendela, &QDialog::finished, this, [this] {
            if (tgl_cmd) tgl_cmd->setChecked(false);
        });
    }
    jendela->stick_right();
    jendela->show();
    jendela->panel->input->setFocus();
}

}  // namespace kavreno::ui
