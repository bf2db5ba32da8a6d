// The window's handler of unhandled errors: each is written to the log with its details,
// and one short message box, at most one every five seconds, is opened from the event loop.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace kavreno::ui {

class Pengait {
public:
    // Opens the message box: parent (possibly none), title, text.
    using PembukaKotak = std::function<void(QWidget*, const QString&, const QString&)>;
    // The handler in place before: by default the error's details on standard error.
    using Sebelumnya = std::function<void(std::exception_ptr)>;

    explicit Pengait(Sebelumnya sebelumnya = {}, std::function<double()> jam = {}, PembukaKotak kotak = {});

    // Logs the error, passes it on, and queues a box unless one was shown less than five
    // seconds ago or no application object exists. Never throws.
    void operator()(std::exception_ptr e) noexcept;

private:
    Sebelumnya sebelumnya_;
    std::function<double()> jam_;
    PembukaKotak kotak_;
    double ditampilkan_;  // the monotonic time of the last box, in seconds
};

// Installs the hook as the process-wide handler of errors that escape everything
// (std::terminate) and returns it, so that the application object's event delivery can
// hand the errors it catches around events and signals to the same hook.
std::shared_ptr<Pengait> install_excepthook();

}  // namespace kavreno::ui
