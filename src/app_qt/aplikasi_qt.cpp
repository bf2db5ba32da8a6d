#include "aplikasi_qt.hpp"

#include "app/pengekspor.hpp"
#include "laporan_pdf/laporan_pdf.hpp"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace kavreno::app {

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
