// Renders every step dialog over the main window to PNG files for review by eye, with
// each dialog's size and place written beside it: the screen is taken as it is (run it
// under a virtual display of 1280 x 680 without a window manager to see the size rules).
#include "tunggu.hpp"

#include "project/proyek.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace kavreno::ui;
using kavreno::project::Dok;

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
    delete app;
    return 0;
}
