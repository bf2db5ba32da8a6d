// The window road of the program: the application object with the program's identity,
// look and input rules, and the start-up that opens the main window.
#pragma once

#include <QApplication>

#include <memory>
#include <optional>
#include <string>

class QSplashScreen;

namespace kavreno::ui {

class MainWindow;
class Pengait;

// The application object: an error that escapes the handling of an event or a signal is
// handed to the unhandled-error hook instead of ending the program.
class AplikasiKavreno : public QApplication {
public:
    AplikasiKavreno(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    std::shared_ptr<Pengait> pengait;
};

// What the window road takes of the command line: the project file and the example to open.
// The executable hands in its parsed options (any record with these two fields), so the
// window needs nothing of the console front end.
struct OpsiJendela {
    std::optional<std::string> project;
    std::optional<std::string> example;

    OpsiJendela() = default;
    template <class Opsi>
    OpsiJendela(const Opsi& opsi) : project(opsi.project), example(opsi.example) {}
};

// Pass-through scale rounding, then the existing application object or a new one, its
// name "Kavreno" and organisation "Merunda", the application icon, and the whole look
// (light palette, style sheet, select-all, table guard, first click, mnemonics, wheel,
// steady caret).
QApplication* create_app(int& argc, char** argv);

// Start-up steps from recording the history to the queued first drawing: the window on
// the example of `example` or a blank project, shown maximised, the splash finished, the
// project of the command line opened (an empty path counts as none; a failure is a
// warning "Open project" and the window keeps its project; only a success heads the
// recent files), and the fitting of the drawing queued for when the event loop starts.
std::unique_ptr<MainWindow> buka_jendela(const OpsiJendela& opsi, QSplashScreen* splash = nullptr);

// The whole window road: logging, the error hook, the application object, the splash,
// the window, then the event loop, whose result it returns.
int jalan_jendela(int argc, char** argv, const OpsiJendela& opsi);

}  // namespace kavreno::ui
