// libFuzzer target of the command session: up to eight lines of the input run as commands
// on the bundled slope example, then the project is saved and read back and must be the
// same document. Commands that read or write other files, run an analysis or start
// processes are left out; so are lines that are not UTF-8, which every front end refuses
// before the session sees them. A command may fail with its sentence; an exception that
// leaves the session, a save that fails, a file that does not read back and save again to
// the same bytes, a sanitizer report or a hang is a fault.
#include "app/session.hpp"
#include "dasar/errors.hpp"
#include "project/core/berkas.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/teks_utf8.hpp"
#include "rumah_fuzz.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

using namespace kavreno;

namespace {

// The commands that only change or show the project in memory.
const std::set<std::string, std::less<>> DIJALANKAN{
    "help", "new",   "info",  "units",    "list",   "fields", "show",    "set",     "add",
    "edit", "delete", "stage", "check",   "analysis", "row",  "layer",   "cut",     "seismic",
    "convert", "results", "report", "drawing", "picture", "guides", "undo", "redo"};

struct Lingkungan {
    project::Json contoh;
    std::string berkas;
    Lingkungan() {
        // Per-user files and anything a command writes stay in a private folder.
        char pola[] = "/tmp/kavreno-fuzz-session-XXXXXX";
        const char* folder = rumah_fuzz(pola);
        contoh = project::load_project(KAVRENO_CONTOH "/slope.kvrno");
        berkas = std::string(folder) + "/fuzz.kvrno";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Lingkungan L;
    const std::string_view isi(reinterpret_cast<const char*>(data), size);
    if (project::utf8_ganti(isi) != isi) return -1;

    app::Session s(&L.contoh);
    std::size_t awal = 0;
    for (int n = 0; n < 8 && awal <= isi.size(); ++n) {
        std::size_t akhir = isi.find('\n', awal);
        if (akhir == std::string_view::npos) akhir = isi.size();
        const std::string_view baris = isi.substr(awal, akhir - awal);
        awal = akhir + 1;
        std::vector<std::string> kata;
        try {
            kata = app::pecah_kata(baris);
        } catch (const app::CommandError&) {
        }
        if (!kata.empty() && !DIJALANKAN.contains(app::huruf_kecil(kata[0]))) continue;
        (void)s._command(baris);
    }

    // What the session holds must save, read back, and save again to the same bytes.
    const std::string tulis = s.save(L.berkas);
    const project::Json baca = project::load_project(tulis);
    project::save_project(baca, L.berkas + "2");
    if (project::baca_berkas(tulis, 1u << 30) != project::baca_berkas(L.berkas + "2", 1u << 30)) {
        std::fprintf(stderr, "The saved project read back differently.\n");
        __builtin_trap();
    }
    return 0;
}
