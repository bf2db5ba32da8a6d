#include "aplikasi_qt.hpp"

#include "app/pengekspor.hpp"
#include "laporan_pdf/laporan_pdf.hpp"
#include "project/pengguna/logging_setup.hpp"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace kavreno::app {

namespace {

void pesan_qt(QtMsgType jenis, const QMessageLogContext& konteks, const QString& pesan) {
    try {
        const QByteArray isi = pesan.toUtf8();
        std::string baris(isi.constData(), static_cast<std::size_t>(isi.size()));
        // Qt's category ("qt.qpa.plugin") says which part of the library spoke.
        if (konteks.category && std::string_view(konteks.category) != "default")
            baris = std::string(konteks.category) + ": " + baris;
        project::Tingkat t = project::Tingkat::Warning;
        switch (jenis) {
            case QtDebugMsg: t = project::Tingkat::Debug; break;
            case QtInfoMsg: t = project::Tingkat::Info; break;
            case QtWarningMsg: t = project::Tingkat::Warning; break;
            case QtCriticalMsg:
            case QtFatalMsg: t = project::Tingkat::Critical; break;
        }
        project::Logger("kavreno.qt").log_berkas(t, baris);
        if (jenis == QtCriticalMsg || jenis == QtFatalMsg) {
            baris += "\n";
            (void)!::write(2, baris.data(), baris.size());
        }
    } catch (...) {
        // A message that cannot be logged is dropped: Qt's caller must go on.
    }
}

}  // namespace

void pasang_pesan_qt() { qInstallMessageHandler(&pesan_qt); }

void _qt_app() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The font folder of the Windows installation is only meaningful there; on other
    // systems Qt finds the fonts through fontconfig, and a Windows folder would hide them.
#ifdef _WIN32
    const char* win = std::getenv("WINDIR");
    ::setenv("QT_QPA_FONTDIR", ((win ? std::string(win) : std::string("C:\\Windows")) + "\\Fonts").c_str(), 0);
#endif
    // Kept for the rest of the process, as Qt needs argc and argv to outlive the object.
    static int argc = 1;
    static char nama[] = "kavreno";
    static char* argv[] = {nama, nullptr};
    // Never destroyed: it lives until the process ends, as the window's own would.
    new QApplication(argc, argv);
}

void daftar_pengekspor_qt() {
    atur_aplikasi(&_qt_app);
    atur_penulis_pdf(&export_pdf);
}

}  // namespace kavreno::app
