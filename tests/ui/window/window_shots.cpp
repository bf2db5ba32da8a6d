// Renders the main window to PNG files for review by eye: a blank project, the slope
// example with the result of a grid search, and its 3-D page.
#include "project/hitung.hpp"
#include "project/proyek.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTimer>
#include <QScreen>
#include <QThread>

#include <cstdio>

using namespace kavreno::ui;

namespace {

void tunggu() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(30);
    }
}

void simpan(QWidget& w, const QString& dir, const QString& nama) {
    // A virtual display has no window manager to maximise the window: fill the screen.
    if (w.isWindow() && w.isMaximized()) w.setGeometry(w.screen()->availableGeometry());
    tunggu();
    const QString path = QDir(dir).filePath(nama + ".png");
    if (!w.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication* app = create_app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    {
        auto w = buka_jendela(kavreno::cli::Opsi{});
        simpan(*w, out, "main_window_blank");
    }
    {
        kavreno::project::Dok p = kavreno::project::example_project("slope");
        p["analysis"]["mode"] = "grid";
        MainWindow w(&p);
        w.showMaximized();
        w.result = kavreno::project::run(w.project);
        w.refresh(true);
        simpan(w, out, "main_window_grid");
        w.toggle_3d(true);
        simpan(w, out, "main_window_grid_3d");
    }
    {
        // The run's progress dialog over the window, then a frame of the search replay.
        kavreno::project::Dok p = kavreno::project::example_project("slope");
        p["analysis"]["mode"] = "grid";
        MainWindow w(&p);
        w.showMaximized();
        tunggu();
        QTimer t;
        t.setInterval(100);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* d = w.findChild<QProgressDialog*>();
            if (!d || !d->isVisible()) return;
            t.stop();
            const QString path = QDir(out).filePath("run_progress.png");
            if (w.screen()->grabWindow(0).save(path)) std::printf("%s\n", qPrintable(path));
            w._stop = true;
        });
        t.start();
        w._jalankan_latar(
            [](const kavreno::project::Progres& progres) {
                for (std::int64_t k = 1; k <= 600 && !progres(k, 441); ++k) QThread::msleep(10);
                return kavreno::project::Dok::object();
            },
            QStringLiteral("Grid search"));
        w.run_analysis();
        if (w._animasi) {
            w._animasi->timer->stop();
            for (int i = 0; i < 5; ++i) w._langkah_animasi();
        }
        simpan(w, out, "run_replay_frame");
    }
    delete app;
    return 0;
}
