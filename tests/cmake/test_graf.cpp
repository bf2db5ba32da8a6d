// The configure-time checks of the library graph: configuring fails, naming the libraries,
// when two libraries link each other or when the library of the command language reaches Qt.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Hasil {
    int status;
    std::string keluaran;
};

Hasil konfigurasi(const std::string& kasus) {
    const auto bangun = std::filesystem::temp_directory_path() / ("kavreno-graf-" + std::to_string(::getpid()) + "-" + kasus);
    std::filesystem::remove_all(bangun);
    const std::string perintah = std::string("'") + KAVRENO_CMAKE + "' -S '" + KAVRENO_FIXTURE + "' -B '" + bangun.string() +
                                 "' -DKAVRENO_ROOT='" + KAVRENO_ROOT + "' -DKASUS=" + kasus + " 2>&1";
    Hasil h{-1, {}};
    FILE* p = ::popen(perintah.c_str(), "r");
    if (!p) return h;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), int(buf.size()), p)) h.keluaran += buf.data();
    const int st = ::pclose(p);
    // CMake folds long messages over lines: compare with every run of white space as one blank.
    std::string eka;
    for (char c : h.keluaran) {
        const bool kosong = c == ' ' || c == '\n' || c == '\t';
        if (!kosong) eka += c;
        else if (!eka.empty() && eka.back() != ' ') eka += ' ';
    }
    h.keluaran = eka;
    h.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::filesystem::remove_all(bangun);
    return h;
}

}  // namespace

TEST(GrafPustaka, ChecksFailOnlyOnABackLinkOrQtBelowTheCommandLanguage) {
    struct Kasus {
        const char* nama;
        bool gagal;
        const char* pesan;
    };
    const Kasus kasus[] = {
        {"baik", false, ""},
        {"siklus_langsung", true, "kavreno_app links kavreno_tengah, and kavreno_tengah links kavreno_app back"},
        {"siklus_jauh", true, "kavreno_atas links kavreno_bawah, and kavreno_bawah links kavreno_atas back"},
        {"qt_di_bawah", true, "kavreno_app must not link Qt, but kavreno_app -> kavreno_bawah links Qt6::Core."},
    };
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.nama);
        const Hasil h = konfigurasi(k.nama);
        EXPECT_EQ(h.status != 0, k.gagal) << h.keluaran;
        if (k.gagal) {
            EXPECT_NE(h.keluaran.find(k.pesan), std::string::npos) << h.keluaran;
        }
    }
}
