// libFuzzer target of the command session: up to eight lines of the input run as commands
// on the bundled slope example, then the project is saved and read back and must be the
// same document. Commands that start processes or reach outside the private folder are
// left out: `open`, `save`, `export` and `run` are given only names without a "/", so
// they read and write the private folder alone, where hostile sections wait to be opened
// (g.kvrno, a ground point at 1e308 under an embankment; r.kvrno, a rigid body with a point
// that is not a number; x.kvrno, a left edge that is not a number; i.kvrno, an interface
// of one point). Lines that are not UTF-8, which every front end refuses before the
// session sees them, are left out too. A command may fail with its sentence; an exception
// that leaves the session, a reply with the words of an exception's kind or of a library
// that the input did not hold, a save that fails, a file that does not read back and save
// again to the same bytes, a sanitizer report or a hang is a fault.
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
#include <limits>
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
// The commands that read or write a file of the name they are given, or run the analysis.
const std::set<std::string, std::less<>> DI_FOLDER{"open", "save", "export", "run"};

// Words that only an escaped exception or a library's own text would show.
constexpr const char* KATA_GALAT[] = {"Exception", "kavreno::", "std::", "TypeError", "KeyError",
                                      "IndexError", "GeometryError", "geometry library failed"};

struct Lingkungan {
    project::Json contoh;
    std::string berkas;
    Lingkungan() {
        // Per-user files and anything a command writes stay in a private folder.
        char pola[] = "/tmp/kavreno-fuzz-session-XXXXXX";
        const char* folder = rumah_fuzz(pola);
        contoh = project::load_project(KAVRENO_CONTOH "/slope.kvrno");
        berkas = std::string(folder) + "/fuzz.kvrno";
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The hostile files are written as text past the save's own guard, which refuses
        // (rightly) to write a file that it would not open unchanged: they are what a user
        // may be handed by another tool, not what the program writes.
        const auto tulis_mentah = [](const project::Json& j, const std::string& nama) {
            project::tulis_aman(nama, project::teks_proyek(j));
        };
        project::Json g = contoh;
        g["geometry"]["interfaces"][0]["points"][1][1] = 1e308;
        project::Json tanggul = project::Json::object();
        tanggul["type"] = "embankment";
        tanggul["material"] = contoh["materials"][0]["id"];
        tanggul["points"] = project::Json::parse("[[30.0, 8.0], [34.0, 10.0], [38.0, 10.0], [42.0, 8.0]]");
        g["earthwork"]["items"] = project::Json::array({tanggul});
        tulis_mentah(g, "g.kvrno");
        project::Json r = contoh;
        r["rigid_bodies"] = project::Json::parse(
            R"([{"name": "W", "gamma": 24.0, "points": [[0.0, 8.0], [42.0, 8.0], [42.0, 10.0], [40.0, 10.0]]}])");
        r["rigid_bodies"][0]["points"][0][0] = nan;
        tulis_mentah(r, "r.kvrno");
        project::Json x = contoh;
        x["geometry"]["x_min"] = nan;
        tulis_mentah(x, "x.kvrno");
        project::Json i = contoh;
        i["geometry"]["interfaces"][1]["points"] = project::Json::parse("[[0.0, -3.0]]");
        tulis_mentah(i, "i.kvrno");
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
        if (!kata.empty()) {
            const std::string nama = app::huruf_kecil(kata[0]);
            if (DI_FOLDER.contains(nama)) {
                bool keluar = false;
                for (const std::string& k : kata) keluar = keluar || k.find('/') != std::string::npos;
                if (keluar) continue;
            } else if (!DIJALANKAN.contains(nama)) {
                continue;
            }
        }
        const app::Reply jawab = s._command(baris);
        // Words the input itself holds may come back in an echo of it.
        for (const char* k : KATA_GALAT)
            if (jawab.text.find(k) != std::string::npos && isi.find(k) == std::string_view::npos) {
                std::fprintf(stderr, "A reply shows what only an exception would: %s\n", jawab.text.c_str());
                __builtin_trap();
            }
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
