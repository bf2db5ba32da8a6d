// Renders the results panel (summary, slices and both plots), the Report Builder with its
// preview and the batch dialog after a run to PNG files, for review by eye.
#include "app/laporan_tulis.hpp"
#include "app_qt/aplikasi_qt.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "ui/look/tema.hpp"
#include "ui/results/gambar_laporan.hpp"
#include "ui/results/batch_dialog.hpp"
#include "ui/results/hasil_panel.hpp"
#include "ui/results/laporan_dialog.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/tuan_jendela.hpp"
#include "ui/uji_jendela.hpp"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QThread>

#include <cstdio>
#include <fstream>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

void tunggu(int n = 20) {
    for (int i = 0; i < n; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

void simpan(QWidget& w, const QString& dir, const QString& nama) {
    tunggu();
    const QString path = QDir(dir).filePath(nama + ".png");
    if (!w.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

// Scrolls the preview to the first place its text holds teks, if it does.
void gulir_ke(LaporanDialog& d, const QString& teks) {
    const int i = d.preview->toPlainText().indexOf(teks);
    if (i < 0) return;
    QTextCursor c(d.preview->document());
    c.setPosition(i);
    d.preview->setTextCursor(c);
    d.preview->ensureCursorVisible();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pasang_tampilan(&app);
    kavreno::app::daftar_pengekspor_qt();
    kavreno::ui::daftar_gambar_laporan();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    Json p = kavreno::project::example_project("slope");
    p["analysis"]["method"] = "spencer";
    p["drawing"]["legend"] = true;
    MainWindow w(&p);
    intip(w).result = kavreno::project::run(w.proyek_terbuka());
    {
        HasilPanel panel(*intip(w).result, w.proyek_terbuka(), "SI", nullptr, &w);
        panel.resize(1100, 700);
        panel.show();
        const char* nama[] = {"results_summary", "results_slices", "results_stresses", "results_forces"};
        for (int i = 0; i < 4 && i < panel.tabs->count(); ++i) {
            panel.tabs->setCurrentIndex(i);
            simpan(panel, out, nama[i]);
        }
    }
    {
        // The Results step of a result with every method on the same slip surface
        // (results_all_methods.png).
        Json q = kavreno::project::example_project("slope");
        q["analysis"]["all_methods"] = true;
        MainWindow w3(&q);
        w3.setGeometry(w3.screen()->availableGeometry());
        w3.show();
        intip(w3).result = kavreno::project::run(w3.proyek_terbuka());
        TuanJendela host(w3);
        WorkflowDialog d(host, "results");
        d.show();
        tunggu(20);
        simpan(d, out, "results_all_methods");
        d.reject();
    }
    {
        LaporanDialog d(&w);
        d.show();
        tunggu(40);
        simpan(d, out, "report_builder");
        // Further down: the results with the embedded model picture.
        gulir_ke(d, QStringLiteral("Slope, critical slip surface and slices"));
        simpan(d, out, "report_builder_results");
        kavreno::app::ekspor_laporan(w.proyek_terbuka(), *intip(w).result, QDir(out).filePath("report.pdf").toStdString(), d.sel);
    }
    {
        // A surveyed ground line of 1,000 points: the preview shows the first rows of its
        // table and says how many there are (report_builder_long.png).
        Json q = kavreno::project::example_project("slope");
        Json garis = Json::array();
        for (int i = 0; i < 1000; ++i) {
            const double x = -10.0 + 60.0 * i / 999.0;
            garis.push_back(Json::array({x, x <= 10.0 ? 0.0 : x >= 25.0 ? 8.0 : (x - 10.0) * 8.0 / 15.0}));
        }
        q["geometry"]["interfaces"][0]["points"] = std::move(garis);
        kavreno::project::sinkron_tahap(q);
        MainWindow w2(&q);
        LaporanDialog d(&w2);
        d.show();
        tunggu(40);
        gulir_ke(d, QStringLiteral("rows are shown here"));
        simpan(d, out, "report_builder_long");
    }
    {
        const QString dir = QDir::temp().filePath("kavreno_shots");
        QDir().mkpath(dir);
        const std::string a = QDir(dir).filePath("Slope A.kvrno").toStdString();
        const std::string b = QDir(dir).filePath("broken.kvrno").toStdString();
        kavreno::project::save_project(p, a);
        std::ofstream(b) << "{";
        BatchDialog d(&w);
        // The anchor project whose analysis warns comes first: its row says so.
        d.paths = {KAVRENO_DATA_UJI "/anchor-infinite.kvrno", a, b, QDir(dir).filePath("missing.kvrno").toStdString()};
        d.show();
        d._jalan();
        simpan(d, out, "batch_dialog");
    }
    return 0;
}
