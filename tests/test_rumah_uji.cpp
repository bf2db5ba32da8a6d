// The environment every test process runs in: a fresh home of its own that holds HOME, the
// XDG folders and the temporary folder, the command history redirected into it, and the
// variables its registration names, so that no test touches the user's files.
#include "project/pengguna/data_pengguna.hpp"
#include "project/pengguna/riwayat.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kavreno;

namespace {

std::string env(const char* nama) {
    const char* v = std::getenv(nama);
    return v == nullptr ? std::string("<unset>") : std::string(v);
}

bool di_dalam(const std::string& p, const std::string& folder) { return p.rfind(folder + "/", 0) == 0; }

}  // namespace

TEST(RumahUji, EveryFolderIsSetAndLiesInAHomeOfThisProgram) {
    const std::string home = env("HOME");
    ASSERT_TRUE(fs::path(home).is_absolute()) << home;
    EXPECT_EQ(fs::path(home).filename().string().rfind("kavreno-uji-test_rumah_uji-", 0), 0u) << home;
    std::set<std::string> beda;
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
                          "TMPDIR"}) {
        const std::string p = env(v);
        EXPECT_TRUE(di_dalam(p, home)) << v << " = " << p;
        EXPECT_TRUE(fs::is_directory(p)) << v << " = " << p;
        EXPECT_EQ(::access(p.c_str(), W_OK), 0) << v << " = " << p;
        beda.insert(p);
    }
    EXPECT_EQ(beda.size(), 6u);
    EXPECT_EQ(env("APPDATA"), "<unset>");
    // The per-user files of the program follow: the data folder and the command history.
    EXPECT_TRUE(di_dalam(project::_folder_data(), env("XDG_DATA_HOME"))) << project::_folder_data();
    EXPECT_NE(env(project::riwayat::VAR_UJI), "");
    EXPECT_NE(env(project::riwayat::VAR_UJI), "<unset>");
    EXPECT_TRUE(di_dalam(project::riwayat::jalur(), env("TMPDIR"))) << project::riwayat::jalur();
    EXPECT_TRUE(di_dalam(fs::temp_directory_path().string(), home)) << fs::temp_directory_path();
}

// Every variable that the registration names arrives whole, not only the first.
TEST(RumahUji, GivenVariablesArriveWhole) {
    EXPECT_EQ(env("KAVRENO_UJI_SATU"), "a b");
    EXPECT_EQ(env("KAVRENO_UJI_DUA"), "c=d");
}

// The home is new for this process: nothing another test left is in it.
TEST(RumahUji, TheHomeIsFreshForEveryProcess) {
    std::vector<std::string> isi;
    for (const auto& e : fs::directory_iterator(env("HOME"))) {
        isi.push_back(e.path().filename().string());
        EXPECT_TRUE(fs::is_empty(e.path())) << e.path();
    }
    std::sort(isi.begin(), isi.end());
    EXPECT_EQ(isi, (std::vector<std::string>{"cache", "config", "data", "run", "state", "tmp"}));
}
