// A fixture for the per-user file tests: the data folder, the home folder and the
// temporary folder point into a fresh test folder, and child processes can be started.
#pragma once

#include "folder_uji.hpp"

#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace kavreno::test {

class FolderPengguna : public FolderUji {
protected:
    // Every variable that can lead a test to the user's real files.
    static constexpr const char* VARS[] = {"APPDATA", "XDG_DATA_HOME", "HOME", "TMPDIR", "KAVRENO_UJI_RIWAYAT"};
    std::map<std::string, std::optional<std::string>> simpanan;

    void SetUp() override {
        FolderUji::SetUp();
        for (const char* v : VARS) {
            const char* lama = ::getenv(v);
            simpanan[v] = lama ? std::optional<std::string>(lama) : std::nullopt;
        }
        std::filesystem::create_directories(dir / "tmp");
        ::setenv("APPDATA", (dir / "appdata").c_str(), 1);
        ::setenv("HOME", (dir / "home").c_str(), 1);
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("KAVRENO_UJI_RIWAYAT");
    }
    void TearDown() override {
        for (const auto& [k, v] : simpanan) {
            if (v)
                ::setenv(k.c_str(), v->c_str(), 1);
            else
                ::unsetenv(k.c_str());
        }
        FolderUji::TearDown();
    }

    // The data folder these tests expect.
    std::string data(const std::string& nama = "") const {
        auto p = dir / "appdata" / "Merunda" / "Kavreno";
        return (nama.empty() ? p : p / nama).string();
    }

    // Starts a program with this process's environment; the caller waits for it.
    static pid_t luncurkan(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0) << args[0];
        return pid;
    }
    // The exit status of a started child, or -1 when it did not end normally.
    static int tunggu(pid_t pid) {
        int st = 0;
        if (pid <= 0 || ::waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return -1;
        return WEXITSTATUS(st);
    }
    // Runs two children side by side and waits for both; true when both succeeded.
    static bool dua_anak(const std::vector<std::string>& a, const std::vector<std::string>& b) {
        const pid_t pa = luncurkan(a);
        const pid_t pb = luncurkan(b);
        const int sa = tunggu(pa);
        const int sb = tunggu(pb);
        return sa == 0 && sb == 0;
    }
};

}  // namespace kavreno::test
