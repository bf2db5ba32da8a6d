// Renders every step dialog over the main window to PNG files for review by eye, with
// each dialog's size and place written beside it: the screen is taken as it is (run it
// under a virtual display of 1280 x 680 without a window manager to see the size rules).
#include "project/kotak.hpp"
#include "project/proyek.hpp"
#include "project/tahap.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace kavreno::ui;
using kavreno::project::Dok;

namespace {

void tunggu(int n = 12) {
    for (int i = 0; i < n; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication* app = create_app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    {
        Dok p = kavreno::project::example_project("slope");
        p["info"]["name"] = "Dam section A";
        p["annotations"] = Dok::array(
            {Dok{{"type", "text"}, {"x1", 2.0}, {"y1", 12.0}, {"x2", 1.0}, {"y2", 0.0}, {"text", "Crest"}},
             Dok{{"type", "dimension"}, {"x1", 0.0}, {"y1", -1.0}, {"x2", 20.0}, {"y2", -1.0}, {"text", ""}}});
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        const QRect area = w.screen()->availableGeometry();
        std::printf("work area %d x %d at (%d, %d)\n", area.width(), area.height(), area.x(), area.y());
        for (const auto& [k, t] : TITLES) {
            WorkflowDialog d(host, std::string(k));
            d.show();
            tunggu(15);
            const QRect f = d.frameGeometry();
            std::printf("%-14s size %d x %d, frame %d x %d at (%d, %d), fixed %s\n", std::string(k).c_str(),
                        d.width(), d.height(), f.width(), f.height(), f.x(), f.y(),
                        d.minimumSize() == d.maximumSize() ? "yes" : "no");
            const QString path = QDir(out).filePath(QStringLiteral("step_%1.png").arg(QString::fromUtf8(k.data())));
            if (!d.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            if (k == "annotations" || k == "project") {
                // The main window with the dialog over it, as the user sees them.
                const QString all = QDir(out).filePath(QStringLiteral("step_%1_screen.png").arg(QString::fromUtf8(k.data())));
                w.screen()->grabWindow(0).save(all);
            }
            d.reject();
            tunggu(2);
        }
    }
    // The Soil Layers and Interfaces steps in both unit systems, every tab of the
    // Interfaces step, on a section with a polygon, a rigid body and a second stage's fill.
    for (const char* sys : {"SI", "US"}) {
        Dok p = kavreno::project::example_project("slope");
        kavreno::project::ke_kotak(p);
        p["options"]["units"] = sys;
        p["rigid_bodies"] = Dok::array({Dok{{"name", "Wall"}, {"gamma", 24.0},
                                            {"points", Dok::array({Dok::array({30.0, 8.0}), Dok::array({32.0, 8.0}),
                                                                   Dok::array({32.0, 12.0}), Dok::array({30.0, 12.0})})}}});
        kavreno::project::pastikan_tahap(p);
        kavreno::project::tambah_tahap(p);
        p["earthwork"]["items"] = Dok::array({Dok{{"type", "embankment"}, {"material", p["materials"][0]["id"]},
                                                  {"points", Dok::array({Dok::array({28.0, 8.0}), Dok::array({34.0, 9.5}),
                                                                         Dok::array({50.0, 9.5})})}}});
        kavreno::project::sinkron_tahap(p);
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        for (const char* k : {"layers", "geometry"}) {
            WorkflowDialog d(host, k);
            d.show();
            tunggu(15);
            QTabWidget* tabs = d.findChild<QTabWidget*>();
            const int n = tabs ? tabs->count() : 1;
            for (int i = 0; i < n; ++i) {
                if (tabs) tabs->setCurrentIndex(i);
                // The earthwork tab with its first row chosen, so that its points show.
                if (tabs && i == 2)
                    if (auto* g = tabs->widget(i)->findChild<QTableWidget*>(QStringLiteral("InputTable"))) g->selectRow(0);
                tunggu(3);
                const QString nama = QStringLiteral("step_%1_%2%3.png")
                                         .arg(QString::fromUtf8(k), QString::fromUtf8(sys),
                                              tabs ? QStringLiteral("_tab%1").arg(i + 1) : QString());
                if (!d.grab().save(QDir(out).filePath(nama))) std::fprintf(stderr, "cannot write %s\n", qPrintable(nama));
            }
            d.reject();
            tunggu(2);
        }
    }
    delete app;
    return 0;
}
