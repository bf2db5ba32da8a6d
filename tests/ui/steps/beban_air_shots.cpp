// Renders the Loads page (surcharges, and the earthquake tab under each seismic standard)
// and the Water page under each water type to PNG files, for review by eye.
#include "tunggu.hpp"

#include "project/halaman/halaman_beban.hpp"
#include "project/core/kosakata.hpp"
#include "project/core/proyek.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tuan_jendela.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QThread>

#include <cstdio>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

void simpan(WorkflowDialog& d, const QString& out, const QString& nama, int tab = -1) {
    if (tab >= 0) d.findChild<QTabWidget*>()->setCurrentIndex(tab);
    d.show();
    tunggu(15);
    std::printf("%-32s size %d x %d, least %d x %d\n", qPrintable(nama), d.width(), d.height(),
                d.minimumSizeHint().width(), d.minimumSizeHint().height());
    const QString path = QDir(out).filePath(nama);
    if (!d.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    d.reject();
    tunggu(2);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication* app = create_app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    {
        Json p = kavreno::project::example_project("slope");
        Json a = kavreno::project::beban_baru("strip");
        a["name"] = "Road";
        a["x1"] = 24.0;
        a["x2"] = 30.0;
        a["q"] = 20.0;
        Json b = kavreno::project::beban_baru("concentrated");
        b["x1"] = 27.0;
        b["q"] = 50.0;
        b["kind"] = "variable";
        p["loads"]["surcharges"] = Json::array({a, b});
        p["water"]["points"] = Json::parse("[[0, 3], [12, 3], [40, 6]]");
        p["water"]["original"] = Json::parse("[[0, 6], [40, 8]]");
        p["water"]["isolines"] = Json::parse(R"([{"u": 20.0, "points": [[0, 1], [40, 4]]}, {"u": 40.0, "points": []}])");
        MainWindow w(&p);
        w.setGeometry(w.screen()->availableGeometry());
        w.show();
        tunggu();
        TuanJendela host(w);
        {
            WorkflowDialog d(host, "loads");
            simpan(d, out, QStringLiteral("step_loads_surcharges.png"), 0);
        }
        for (const auto& st : kavreno::project::SEISMIC_STANDARDS) {
            Json q = p;
            q["loads"]["seismic_standard"] = st.kunci;
            q["loads"]["kh"] = 0.15;
            q["loads"]["kv"] = 0.05;
            q["loads"]["cz"] = 0.25;
            q["loads"]["alpha_w"] = 0.2;
            q["loads"]["nb_a"] = 2.0;
            w.proyek_terbuka() = q;
            WorkflowDialog d(host, "loads");
            simpan(d, out, QStringLiteral("step_loads_quake_%1.png").arg(QString::fromUtf8(st.kunci.data())), 1);
            if (st.kunci == "nb35047") {
                // Chosen after opening: the dialog keeps its size and the tab scrolls.
                w.proyek_terbuka() = p;
                WorkflowDialog d2(host, "loads");
                d2.findChild<QTabWidget*>()->setCurrentIndex(1);
                d2.show();
                tunggu(15);
                d2.findChild<QComboBox*>("input_seismic_standard")->setCurrentIndex(2);
                simpan(d2, out, QStringLiteral("step_loads_quake_nb35047_later.png"), 1);
            }
        }
        for (const auto& t : kavreno::project::WATER_TYPES) {
            Json q = p;
            q["water"]["type"] = t.kunci;
            w.proyek_terbuka() = q;
            WorkflowDialog d(host, "water");
            simpan(d, out, QStringLiteral("step_water_%1.png").arg(QString::fromUtf8(t.kunci.data())));
        }
    }
    delete app;
    return 0;
}
