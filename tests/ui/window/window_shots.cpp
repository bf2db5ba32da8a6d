// Renders the main window to PNG files for review by eye: a blank project, the slope
// example with the result of a grid search, and its 3-D page.
#include "project/hitung.hpp"
#include "project/proyek.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QDir>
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
    delete app;
    return 0;
}
