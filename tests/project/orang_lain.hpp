// A piece of a test run as another user: the superuser's tests drop to nobody's ids in a child
// process, in a folder open to all, to see what a user who may not write a file meets.
#pragma once

#include "project/folder_uji.hpp"

#include <gtest/gtest.h>

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace kavreno::test {

// The other user's ids: nobody's, as Linux systems number them.
inline constexpr uid_t UID_LAIN = 65534;
inline constexpr gid_t GID_LAIN = 65534;

// Only the superuser may take another user's ids.
inline bool bisa_jadi_orang_lain() { return ::geteuid() == 0; }

// Drops the supplementary groups and the ids to the other user's, for good; false when a
// step fails. Only calls that are safe between fork and exec.
inline bool jadi_orang_lain() noexcept {
    return ::setgroups(0, nullptr) == 0 && ::setgid(GID_LAIN) == 0 && ::setuid(UID_LAIN) == 0 &&
           ::geteuid() == UID_LAIN;
}

struct HasilAnak {
    int kode = -1;     // the child's exit status, -1 when it did not exit
    std::string kata;  // what the child put in its text
};

// Runs fn in a forked child as the other user. fn's result is the child's exit status and
// the text it fills comes back through a pipe; 126 when the ids could not be dropped, 127
// when fn raised. For programs that do nothing but the test in the child.
inline HasilAnak sebagai_orang_lain(const std::function<int(std::string&)>& fn) {
    int p[2];
    if (::pipe(p) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        int kode = 126;
        std::string kata;
        if (jadi_orang_lain()) {
            try {
                kode = fn(kata);
            } catch (const std::exception& e) {
                kata = e.what();
                kode = 127;
            }
        }
        for (std::size_t n = 0; n < kata.size();) {
            const ssize_t r = ::write(p[1], kata.data() + n, kata.size() - n);
            if (r <= 0) break;
            n += static_cast<std::size_t>(r);
        }
        ::_exit(kode);
    }
    ::close(p[1]);
    HasilAnak h;
    char buf[4096];
    for (ssize_t r; (r = ::read(p[0], buf, sizeof buf)) > 0;) h.kata.append(buf, static_cast<std::size_t>(r));
    ::close(p[0]);
    int st = 0;
    if (pid > 0 && ::waitpid(pid, &st, 0) == pid && WIFEXITED(st)) h.kode = WEXITSTATUS(st);
    return h;
}

// The copy of a built program that the other user may start. A build inside a folder that
// user may not enter (a superuser's home is mode 0700) is out of its reach, and starting it
// would fail before the program runs. The program's folder is copied once per test process
// (its programs, which hand work to each other, and their resource folder) into a folder of
// the system's temporary folder that everyone may enter, and removed when the process ends.
class SalinanProgram {
public:
    explicit SalinanProgram(const std::filesystem::path& program) {
        namespace fs = std::filesystem;
        std::string pola = "/tmp/kavreno-uji-program-XXXXXX";
        if (::mkdtemp(pola.data()) == nullptr || ::chmod(pola.c_str(), 0755) != 0) return;
        folder_ = pola;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(program.parent_path(), ec)) {
            const fs::file_status st = e.status(ec);
            if (fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_exec) != fs::perms::none)
                fs::copy_file(e.path(), folder_ / e.path().filename(), ec);
            else if (fs::is_directory(st) && e.path().filename() == "kavreno")
                fs::copy(e.path(), folder_ / "kavreno", fs::copy_options::recursive, ec);
            if (ec) return;
        }
        jalur_ = (folder_ / program.filename()).string();
    }
    ~SalinanProgram() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    SalinanProgram(const SalinanProgram&) = delete;
    SalinanProgram& operator=(const SalinanProgram&) = delete;

    // The copy's path; empty when it could not be made.
    const std::string& jalur() const { return jalur_; }

private:
    std::filesystem::path folder_;
    std::string jalur_;
};

// The other user's copy of `program`, made on the first call for the process's life.
inline const std::string& program_orang_lain(const std::string& program) {
    static const SalinanProgram salinan(program);
    return salinan.jalur();
}

// A folder open to all (mode 0777, no sticky bit), where anyone may make and rename files:
// made in the system's temporary folder, since the test's own home is private to it.
class FolderTerbuka : public FolderUji {
protected:
    void SetUp() override {
        if (!bisa_jadi_orang_lain()) GTEST_SKIP() << "only the superuser can take another user's ids";
        std::string pola = "/tmp/kavreno-uji-terbuka-XXXXXX";
        ASSERT_NE(::mkdtemp(pola.data()), nullptr);
        dir = pola;
        ASSERT_EQ(::chmod(pola.c_str(), 0777), 0);
    }
    void TearDown() override {
        if (!dir.empty()) FolderUji::TearDown();
    }

    // The owner of a file, -1 when it is missing.
    static long pemilik(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_uid) : -1;
    }
};

}  // namespace kavreno::test
