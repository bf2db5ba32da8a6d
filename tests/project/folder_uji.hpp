// A fresh folder per test, removed afterwards, for the tests that write files.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kavreno::test {

// Binary mode writes the bytes as given, with no newline translation, and a file already there is
// replaced.
inline void tulis_teks(const std::string& path, const std::string& isi) {
    std::ofstream f(path, std::ios::binary);
    f << isi;
}

// A missing file reads as an empty string, the same as an empty file, so a test that needs to tell
// them apart must check existence itself.
inline std::string baca_teks(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class FolderUji : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and holds the real folder name afterwards.
        std::string pola = (std::filesystem::temp_directory_path() / "kavreno-uji-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pola.data()), nullptr);
        dir = pola;
    }
    void TearDown() override {
        std::error_code ec;
        // A test may have taken rights away from the folder, and without them its entries could
        // not be listed or deleted. The error code keeps both cleanup calls from throwing.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
    }

    std::string jalur(const std::string& nama) const { return (dir / nama).string(); }

    static void tulis(const std::string& path, const std::string& isi) { tulis_teks(path, isi); }
    static std::string baca(const std::string& path) { return baca_teks(path); }
    // The names in the folder, sorted.
    std::vector<std::string> isi_folder() const {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(dir)) n.push_back(e.path().filename().string());
        // The directory iterator gives no fixed order, so tests can compare the list only once it
        // is sorted.
        std::sort(n.begin(), n.end());
        return n;
    }
};

}  // namespace kavreno::test
