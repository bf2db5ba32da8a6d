// The window road of the program.
#include "ui/window/aplikasi.hpp"
#include "ui/window/tampilan.hpp"

#include "app_qt/aplikasi_qt.hpp"
#include "dasar/errors.hpp"
#include "project/pengguna/logging_setup.hpp"
#include "project/pengguna/pengaturan.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "ui/look/artwork.hpp"
#include "ui/look/tema.hpp"
#include "ui/window/main_window.hpp"
#include "ui/pengait/pengait.hpp"

#include <QSplashScreen>
#include <QTimer>

#include <exception>

namespace kavreno::ui {

AplikasiKavreno::AplikasiKavreno(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplikasiKavreno::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Qt cannot unwind through its event loop; the error ends here, reported.
        if (pengait) (*pengait)(std::current_exception());
        return false;
    }
}

QApplication* create_app(int& argc, char** argv) {
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        // Read only when the application object is made.
        QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        app = new AplikasiKavreno(argc, argv);
    }
    QApplication::setApplicationName(QStringLiteral("Kavreno"));
    QApplication::setOrganizationName(QStringLiteral("Merunda"));
    QApplication::setWindowIcon(app_icon());
    pasang_tampilan(app);
    return app;
}

namespace {

void buka_proyek_argumen(MainWindow& win, const std::string& path) {
    const QString judul = QStringLiteral("Open project");
    try {
        win.open_project(path);
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        if (const auto teks = teks_galat_buka(e)) {
            peringatan(&win, judul, QString::fromStdString(*teks));
            return;
        }
        project::logger_kavreno().error("Opening " + path + " failed", e);
        // The details' last line names the error's kind and its text.
        std::string rincian = project::rincian_galat(e);
        const auto nl = rincian.find_last_of('\n');
        if (nl != std::string::npos) rincian = rincian.substr(nl + 1);
        peringatan(&win, judul, QString::fromStdString(rincian));
        return;
    }
    project::pengaturan::catat_terakhir(path);
}

}  // namespace

std::unique_ptr<MainWindow> buka_jendela(const OpsiJendela& opsi, QSplashScreen* splash) {
    project::riwayat::AKTIF = true;
    std::unique_ptr<MainWindow> win;
    if (opsi.example) {
        const project::Json contoh = project::example_project(*opsi.example);
        win = std::make_unique<MainWindow>(&contoh);
    } else {
        win = std::make_unique<MainWindow>();
    }
    win->showMaximized();
    if (splash) splash->finish(win.get());
    if (opsi.project && !opsi.project->empty()) buka_proyek_argumen(*win, *opsi.project);
    MainWindow* w = win.get();
    QTimer::singleShot(0, w, [w] { w->fit_drawing(); });
    return win;
}

int jalan_jendela(int argc, char** argv, const OpsiJendela& opsi) {
    project::setup_logging();
    std::shared_ptr<Pengait> pengait = install_excepthook();
    // The application object keeps a reference to argc for its whole life.
    static int argc_app;
    argc_app = argc;
    // A named display that nobody serves is met only here, in the application's constructor.
    app::atur_akhir_tanpa_platform(true);
    QApplication* app = create_app(argc_app, argv);
    app::atur_akhir_tanpa_platform(false);
    if (auto* k = dynamic_cast<AplikasiKavreno*>(app)) k->pengait = pengait;
    QSplashScreen* splash = show_splash(app);
    std::unique_ptr<MainWindow> win = buka_jendela(opsi, splash);
    const int kode = QApplication::exec();
    win.reset();
    delete splash;
    return kode;
}

}  // namespace kavreno::ui
