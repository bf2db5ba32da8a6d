// The main window as the host of its command line, and the View ▸ Command Line toggle.
#include "ui/window/main_window.hpp"

#include "app/session.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/cmdline/command_window.hpp"

#include <QLabel>

namespace kavreno::ui {

std::unique_ptr<cmdline::TuanRumah> MainWindow::_tuan_cmdline() {
    // A class of this member function, so that it reaches the window's private state.
    // Forwards the command line's requests to the window's own document operations.
    class TuanRumahJendela : public cmdline::TuanRumah {
    public:
        explicit TuanRumahJendela(MainWindow& w) : w_(w) {}
        app::Dokumen& dokumen() override { return w_.dok; }
        bool& riwayat_diam() override { return w_._riwayat_diam; }
        void undo() override { w_.undo(); }
        void redo() override { w_.redo(); }
        void run_analysis() override { w_.run_analysis(); }
        std::optional<std::string> tak_ditulis_balik() const override { return w_._tak_ditulis_balik; }
        bool save_file() override { return w_.save_file(); }
        void saved_as(const std::string& path) override {
            w_.current_file = path;
            w_.saved_state = w_.project;
            w_.refresh_state();
        }
        bool confirm_unsaved() override { return w_.confirm_unsaved(); }
        void replace_project(const Json& p, const std::optional<std::string>& path) override {
            // The line's new or open ran on this same document: the saved state it left (the
            // file's content where opening changed the project) stays.
            w_.replace_project(p, path, Json(w_.saved_state));
        }
        std::optional<std::string> apply_project(const Json& p) override { return w_.apply_project(p); }
        std::optional<std::string> sibuk() const override { return w_.sibuk_perintah(); }

    private:
        MainWindow& w_;
    };

    return std::make_unique<TuanRumahJendela>(*this);
}

void MainWindow::toggle_command_line(bool on) {
    auto* jendela = static_cast<cmdline::CommandWindow*>(cmd_window);
    if (!on) {
        if (jendela) jendela->hide();
        return;
    }
    if (jendela == nullptr) {
        // While a drawing waits, its OK/Cancel panel on the canvas stays in sight.
        auto panel_gambar = [this]() -> std::optional<QRect> {
            if (!panel_koord || !panel_koord->isVisible()) return std::nullopt;
            return QRect(panel_koord->mapToGlobal(QPoint(0, 0)), panel_koord->size());
        };
        jendela = new cmdline::CommandWindow(_tuan_cmdline(), this, [this]() -> QWidget* { return view; },
                                             panel_gambar);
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
