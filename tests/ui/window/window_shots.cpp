// Renders the main window to PNG files for review by eye: a blank project, the slope
// example with the result of a grid search, and its 3-D page; the stage strip with its
// menu, the drawing settings, the guide and About box, and view pictures.
#include "project/hitung.hpp"
#include "project/proyek.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"
#include "project/tahap.hpp"
#include "ui/window/tampilan.hpp"

#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QDir>
#include <QProgressDialog>
#include <QTimer>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <memory>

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

void simpan_gambar(const QPixmap& pm, const QString& dir, const QString& nama) {
    const QString path = QDir(dir).filePath(nama + ".png");
    if (!pm.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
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
    // The stage strip with its menu, the drawing settings, the guide, About, view pictures.
    {
        kavreno::project::Dok p = kavreno::project::example_project("slope");
        kavreno::project::pastikan_tahap(p);
        kavreno::project::tambah_tahap(p);
        p["stages"][1]["name"] = "Excavation & nails";
        kavreno::project::tambah_tahap(p);
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        w.result = kavreno::project::run(w.project);
        w.refresh(true);
        tunggu();
        // The stage menu as the right-click opens it, painted with the whole screen.
        QMenu m(&w);
        m.addAction(QStringLiteral("Rename\u2026"));
        m.addAction(QStringLiteral("Delete stage"));
        m.popup(w.stage_bar->mapToGlobal(w.stage_bar->tabRect(1).bottomLeft()));
        tunggu();
        simpan_gambar(w.screen()->grabWindow(0), out, "stage_strip_menu");
        m.hide();
        w.project["drawing"] = kavreno::project::Dok{{"legend", true}};
        w.draw_project(w.project);
        tunggu();
        simpan_gambar(QPixmap::fromImage(w.view_image()), out, "view_image_2d");
        DialogGambar d(&w);
        d.show();
        tunggu();
        simpan_gambar(d.grab(), out, "drawing_settings");
        d.selesai(false);
        w.toggle_3d(true);
        tunggu();
        simpan_gambar(w.grab(), out, "main_window_3d_page");
        simpan_gambar(QPixmap::fromImage(w.view_image()), out, "view_image_3d");
        std::unique_ptr<QDialog> g(bangun_panduan(&w));
        g->show();
        tunggu();
        simpan_gambar(g->grab(), out, "workflow_guide");
        std::unique_ptr<QDialog> a(bangun_tentang(&w));
        a->show();
        tunggu();
        simpan_gambar(a->grab(), out, "about");
        w.saved_state = w.project;
    }
    delete app;
    return 0;
}
