// Renders the main window to PNG files for review by eye: a blank project, the slope
// example with the result of a grid search, and its 3-D page; both examples after a grid
// search on the whole screen and on a 1024 x 700 window; an anchor warning on a
// 1024 px window; the stage strip with its menu, the drawing settings, the guide and About
// box, and view pictures.
#include "project/hitung/hitung.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/proyek.hpp"
#include "cli_dasar/entry.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tuan_jendela.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/cmdline/command_window.hpp"
#include "project/core/tahap.hpp"
#include "ui/window/tampilan.hpp"
#include "project/core/units.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/uji_jendela.hpp"
#include "ui/canvas/canvas_view.hpp"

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
    if (argc > 2) {
        // A project file given after the folder: opened as the program opens it, whole and
        // zoomed into the middle of its ground surface (survey_*.png, or the name given after
        // the file), then nothing else.
        OpsiJendela opsi;
        opsi.project = argv[2];
        const QString awalan = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("survey");
        const QSize layar = QGuiApplication::primaryScreen()->size();
        const QString nama = QStringLiteral("%1_%2x%3").arg(awalan).arg(layar.width()).arg(layar.height());
        // A message the opening shows (a section rebuilt) is pictured over the window, the
        // whole screen, then closed.
        QTimer tutup;
        tutup.setInterval(100);
        QObject::connect(&tutup, &QTimer::timeout, [&] {
            QWidget* kotak = QApplication::activeModalWidget();
            if (!kotak) return;
            tutup.stop();
            tunggu();
            simpan_gambar(QGuiApplication::primaryScreen()->grabWindow(0), out, nama + "_message");
            kotak->close();
        });
        tutup.start();
        auto w = buka_jendela(opsi);
        tutup.stop();
        // Under a window manager (KAVRENO_LAYAR_PENUH set), the whole screen as the window
        // manager framed the window, its title with it.
        if (!qEnvironmentVariableIsEmpty("KAVRENO_LAYAR_PENUH")) {
            tunggu();
            simpan_gambar(w->screen()->grabWindow(0), out, nama + "_screen");
        }
        simpan(*w, out, nama);
        CanvasView* v = intip(*w).view;
        const auto& tanah = w->proyek_terbuka()["geometry"]["interfaces"][0]["points"];
        const auto& t = tanah[tanah.size() / 2];
        for (const char* zoom : {"_zoom8", "_zoom64"}) {
            v->scale(8.0, 8.0);
            v->centerOn(P(t[0].get<double>(), t[1].get<double>()));
            simpan(*w, out, nama + zoom);
        }
        w.reset();
        delete app;
        return 0;
    }
    {
        auto w = buka_jendela(kavreno::cli::Opsi{});
        simpan(*w, out, "main_window_blank");
        // A blank project analysed: a result without a factor of safety, read in the status bar.
        intip(*w).run_analysis();
        tunggu();
        simpan(*w, out, "main_window_blank_run");
    }
    {
        kavreno::project::Json p = kavreno::project::example_project("slope");
        p["analysis"]["mode"] = "grid";
        MainWindow w(&p);
        w.showMaximized();
        intip(w).result = kavreno::project::run(w.proyek_terbuka());
        intip(w).refresh(true);
        simpan(w, out, "main_window_grid");
        intip(w).toggle_3d(true);
        simpan(w, out, "main_window_grid_3d");
    }
    // Both examples with a grid result on the whole screen and on a 1024 x 700 window: the
    // summary box, the colour scale, the card and the 2D/3D box over the drawing
    // (main_window_grid_<example>_<size>.png).
    for (const char* ex : {"slope", "water"}) {
        for (const bool kecil : {false, true}) {
            kavreno::project::Json p = kavreno::project::example_project(ex);
            p["analysis"]["mode"] = "grid";
            MainWindow w(&p);
            if (kecil) {
                w.setGeometry(0, 0, 1024, 700);
                w.show();
            } else {
                w.showMaximized();
            }
            tunggu();
            // Run as the window runs it, so the card shows too, and wait for its replay.
            intip(w).run_analysis();
            for (int i = 0; i < 2000 && (intip(w)._sedang_hitung || intip(w)._animasi); ++i) {
                QApplication::processEvents();
                QThread::msleep(30);
            }
            if (intip(w)._animasi) intip(w)._henti_animasi();
            simpan(w, out, QStringLiteral("main_window_grid_%1_%2").arg(ex, kecil ? "1024x700" : "full"));
        }
    }
    {
        // An anchor the Anchors table and the analysis count with two shares, on a 1024 x 700
        // window: the status bar cut with its pointer, and the Results page with the warning.
        const kavreno::project::Json p =
            kavreno::project::load_project(KAVRENO_DATA_UJI "/anchor-two-chords.kvrno");
        MainWindow w(&p);
        w.setGeometry(0, 0, 1024, 700);
        w.show();
        tunggu();
        intip(w).run_analysis();
        tunggu();
        simpan(w, out, "anchor_two_chords_1024");
        TuanJendela host(w);
        WorkflowDialog d(host, "results");
        d.show();
        tunggu();
        simpan(d, out, "anchor_two_chords_results");
        d.reject();
        intip(w).saved_state = w.proyek_terbuka();
    }
    {
        // The run's progress dialog over the window, then a frame of the search replay.
        kavreno::project::Json p = kavreno::project::example_project("slope");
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
            intip(w)._stop = true;
        });
        t.start();
        intip(w)._jalankan_latar(
            [](const kavreno::project::Progres& progres) {
                for (std::int64_t k = 1; k <= 600 && !progres(k, 441); ++k) QThread::msleep(10);
                return kavreno::project::Json::object();
            },
            QStringLiteral("Grid search"));
        intip(w).run_analysis();
        if (intip(w)._animasi) {
            intip(w)._animasi->timer->stop();
            for (int i = 0; i < 5; ++i) intip(w)._langkah_animasi();
        }
        simpan(w, out, "run_replay_frame");
    }
    // The stage strip with its menu, the drawing settings, the guide, About, view pictures.
    {
        kavreno::project::Json p = kavreno::project::example_project("slope");
        kavreno::project::pastikan_tahap(p);
        kavreno::project::tambah_tahap(p);
        p["stages"][1]["name"] = "Excavation & nails";
        kavreno::project::tambah_tahap(p);
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        intip(w).result = kavreno::project::run(w.proyek_terbuka());
        intip(w).refresh(true);
        tunggu();
        // The stage menu as the right-click opens it, painted with the whole screen.
        QMenu m(&w);
        m.addAction(QStringLiteral("Rename\u2026"));
        m.addAction(QStringLiteral("Delete stage"));
        m.popup(intip(w).stage_bar->mapToGlobal(intip(w).stage_bar->tabRect(1).bottomLeft()));
        tunggu();
        simpan_gambar(w.screen()->grabWindow(0), out, "stage_strip_menu");
        m.hide();
        w.proyek_terbuka()["drawing"] = kavreno::project::Json{{"legend", true}};
        w.draw_project(w.proyek_terbuka());
        tunggu();
        simpan_gambar(QPixmap::fromImage(intip(w).view_image()), out, "view_image_2d");
        DialogGambar d(&w);
        d.show();
        tunggu();
        simpan_gambar(d.grab(), out, "drawing_settings");
        d.selesai(false);
        intip(w).toggle_3d(true);
        tunggu();
        simpan_gambar(w.grab(), out, "main_window_3d_page");
        simpan_gambar(QPixmap::fromImage(intip(w).view_image()), out, "view_image_3d");
        std::unique_ptr<QDialog> g(bangun_panduan(&w));
        g->show();
        tunggu();
        simpan_gambar(g->grab(), out, "workflow_guide");
        std::unique_ptr<QDialog> a(bangun_tentang(&w));
        a->show();
        tunggu();
        simpan_gambar(a->grab(), out, "about");
        intip(w).saved_state = w.proyek_terbuka();
    }
    {
        // Graphical input: a water table being drawn with the snap marker on a ground
        // corner, the circle through two ground points and the cursor, a hovered polygon,
        // and an edit of its points beside the coordinate panel.
        kavreno::project::Json p = kavreno::project::example_project("slope");
        p["regions"] = kavreno::project::Json::array({kavreno::project::Json{
            {"material", p["assign"][1]},
            {"points", kavreno::project::Json::array({kavreno::project::Json::array({28.0, 2.0}),
                                                     kavreno::project::Json::array({42.0, 2.0}),
                                                     kavreno::project::Json::array({42.0, -6.0}),
                                                     kavreno::project::Json::array({28.0, -6.0})})}}});
        MainWindow w(&p);
        // The step dialog that a finished drawing reopens is not shown here.
        intip(w)._jalankan_dialog = [](QDialog&) { return 0; };
        w.showMaximized();
        w.setGeometry(w.screen()->availableGeometry());
        intip(w).refresh(true);
        tunggu();
        const auto mulai = [&w](const char* tujuan) {
            intip(w)._tunda_gambar =
                TundaGambar{"water", kavreno::project::convert(w.proyek_terbuka(), "SI"), w.proyek_terbuka(), kavreno::project::Json(tujuan), {}};
            intip(w)._mulai_gambar();
        };
        intip(w)._ctrl_ditekan = [] { return false; };
        mulai("air");
        intip(w)._klik_gambar(-9.0, -1.5);
        intip(w)._klik_gambar(2.0, -1.5);
        intip(w)._gerak_gambar(10.1, 0.1);
        simpan(w, out, "drawing_preview_snap");
        intip(w)._selesai_gambar(false);
        mulai("lingkaran");
        intip(w)._klik_gambar(0.0, 0.0);
        intip(w)._klik_gambar(35.0, 8.0);
        intip(w)._gerak_gambar(18.0, -7.0);
        simpan(w, out, "drawing_circle_preview");
        intip(w)._selesai_gambar(false);
        tunggu();
        w.draw_project(w.proyek_terbuka());
        intip(w)._hover_objek(P(35.0, -2.0));
        simpan(w, out, "canvas_hover");
        intip(w)._klik_ganda_kanvas(P(35.0, -2.0));
        simpan(w, out, "canvas_edit_panel");
        intip(w)._selesai_gambar(false);
    }
    {
        // The Command Line open while a circle is being drawn: the drawing's OK/Cancel panel
        // stays in sight beside it, and a line typed meanwhile is refused in the log.
        kavreno::project::Json p = kavreno::project::example_project("slope");
        MainWindow w(&p);
        intip(w)._jalankan_dialog = [](QDialog&) { return 0; };
        w.showMaximized();
        w.setGeometry(w.screen()->availableGeometry());
        intip(w).refresh(true);
        tunggu();
        intip(w).toggle_command_line(true);
        auto* panel = static_cast<cmdline::CommandWindow*>(intip(w).cmd_window)->panel;
        for (const char* c : {"help", "list materials", "set analysis.circle.R 24"}) {
            panel->input->setText(QString::fromUtf8(c));
            panel->enter();
        }
        intip(w)._tunda_gambar = TundaGambar{"analysis", kavreno::project::convert(w.proyek_terbuka(), "SI"), w.proyek_terbuka(),
                                      kavreno::project::Json("lingkaran"), {}};
        intip(w)._mulai_gambar();
        panel->input->setText(QStringLiteral("set analysis.method spencer"));
        panel->enter();
        tunggu();
        simpan_gambar(w.screen()->grabWindow(0), out, "command_line_drawing");
        intip(w)._selesai_gambar(false);
        intip(w).saved_state = w.proyek_terbuka();
    }
    delete app;
    return 0;
}
