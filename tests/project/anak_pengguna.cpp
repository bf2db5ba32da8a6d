// A child process for the tests of the shared per-user files: it records, appends or
// saves a numbered series so that two of them running at once can be checked.
#include "anak_pengguna.hpp"

#include "project/pengguna/pengaturan.hpp"
#include "project/pengguna/riwayat.hpp"

#include <cstdio>
#include <exception>
#include <string>

using namespace kavreno::project;

int main(int argc, char** argv) {
    try {
        if (argc < 4) return 2;
        const std::string mode = argv[1];
        if (mode == "catat") {
            // catat TAG N: N commands through the history's recorder.
            const std::string tag = argv[2];
            const int n = std::stoi(argv[3]);
            riwayat::AKTIF = true;
            for (int i = 0; i < n; ++i)
                riwayat::catat(kavreno::test::perintah_anak(tag, i), tag, i % 3 != 0,
                               kavreno::test::hasil_anak(tag, i));
            return 0;
        }
        if (mode == "tambah" && argc == 7) {
            // tambah PATH TAG N MAKS_BYTE MAKS_BARIS: N short lines with small trim limits.
            const std::string p = argv[2], tag = argv[3];
            const int n = std::stoi(argv[4]);
            const auto maks_byte = std::stoull(argv[5]);
            const auto maks_baris = std::stoull(argv[6]);
            for (int i = 0; i < n; ++i)
                riwayat::_tambah(p, tag + " " + std::to_string(i) + " " + std::string(60, '.') + "\n", maks_byte,
                                 maks_baris);
            return 0;
        }
        if (mode == "simpan") {
            // simpan TAG N: N settings sets named TAG-i.
            const std::string tag = argv[2];
            const int n = std::stoi(argv[3]);
            for (int i = 0; i < n; ++i)
                pengaturan::simpan(tag + "-" + std::to_string(i), Json{{"units", "SI"}, {"gamma_w", i}});
            return 0;
        }
        if (mode == "terakhir") {
            // terakhir TAG N: N project paths /p/TAG-i.kvrno recorded as recent files.
            const std::string tag = argv[2];
            const int n = std::stoi(argv[3]);
            for (int i = 0; i < n; ++i) pengaturan::catat_terakhir("/p/" + tag + "-" + std::to_string(i) + ".kvrno");
            return 0;
        }
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
