// Kavreno: the window executable (the same entry; without a console mode it opens the window).
#include "cli_dasar/entry.hpp"
#include "app/session.hpp"
#include "app_qt/aplikasi_qt.hpp"
#include "ui/window/aplikasi.hpp"
#include "ui/window/gambar_view.hpp"
#include "ui/results/gambar_laporan.hpp"
#include "ui/steps/galeri_langkah.hpp"

int main(int argc, char** argv) {
    // The check whether Qt's platform starts runs as this program; it ends here.
    if (const std::optional<int> uji = kavreno::app::pasang_uji_platform_qt(argc, argv)) return *uji;
    kavreno::app::pasang_pesan_qt();
    // The window road takes the project and example of the parsed options.
    kavreno::cli::atur_jalan_jendela([](int n, char** v, const kavreno::cli::Opsi& opsi) {
        return kavreno::ui::jalan_jendela(n, v, opsi);
    });
    kavreno::app::atur_gambar_view(&kavreno::ui::_gambar_view);
    kavreno::app::daftar_pengekspor_qt();
    kavreno::ui::daftar_gambar_laporan();
    kavreno::ui::pasang_galeri_template();
    return kavreno::cli::main_program(argc, argv, true);
}
