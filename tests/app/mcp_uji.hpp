// Test helpers for the MCP server and the window bridge: a private temporary folder (which
// also holds the redirected history) and a stand-in window that listens on the bridge.
#pragma once

#include "app/jembatan.hpp"
#include "lingkungan.hpp"
#include "project/folder_uji.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace kavreno::test {

// TMPDIR, the history and the bridge live in the test's own folder, made in the process's
// temporary folder, whose name comes back afterwards (the session's runtime folder, which
// the bridge would prefer, is cleared); the pipe variable is cleared so the
// default name is used.
class FolderMcp : public FolderUji {
protected:
    void SetUp() override {
        FolderUji::SetUp();
        tmpdir_.emplace("TMPDIR", dir.c_str());
        ::setenv("KAVRENO_UJI_RIWAYAT", "1", 1);
        ::unsetenv("KAVRENO_MCP_PIPE");
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override {
        FolderUji::TearDown();
        tmpdir_.reset();
    }
    std::optional<Env> tmpdir_;
    std::string riwayat() const { return baca((dir / "kavreno_uji_riwayat" / "command_history.jsonl").string()); }
};

// The bytes of a socket up to and with the first line feed that ends a read, or to its end.
inline std::string baca_baris(int fd) {
    std::string buf;
    char b[4096];
    while (buf.empty() || buf.back() != '\n') {
        const ssize_t n = ::recv(fd, b, sizeof b, 0);
        if (n <= 0) break;
        buf.append(b, static_cast<std::size_t>(n));
    }
    return buf;
}

// A window stand-in: listens on the bridge pipe in its private folder, writes the marker,
// and answers each connection by `jawab` (given the request line and the connection).
class JendelaPalsu {
public:
    using Jawab = std::function<void(const std::string& permintaan, int fd)>;

    explicit JendelaPalsu(Jawab jawab, int koneksi = 1) : jawab_(std::move(jawab)) {
        app::jembatan::siapkan_folder();
        const std::string path = app::jembatan::pipe_path();
        srv_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ::unlink(path.c_str());
        EXPECT_EQ(::bind(srv_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << path;
        EXPECT_EQ(::listen(srv_, 4), 0);
        tulis_teks(app::jembatan::marker_path(), std::to_string(::getpid()));
        t_ = std::thread([this, koneksi] {
            for (int i = 0; i < koneksi; ++i) {
                const int c = ::accept(srv_, nullptr, nullptr);
                if (c < 0) return;
                const std::string buf = baca_baris(c);
                permintaan.push_back(buf);
                jawab_(buf, c);
                ::close(c);
            }
        });
    }
    ~JendelaPalsu() {
        if (t_.joinable()) t_.join();
        ::close(srv_);
    }
    // Waits until every expected connection was answered.
    void selesai() {
        if (t_.joinable()) t_.join();
    }

    std::vector<std::string> permintaan;

private:
    Jawab jawab_;
    int srv_ = -1;
    std::thread t_;
};

// A raw connection to the window's pipe, or -1 when nobody listens.
inline int sambung_jendela() {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, app::jembatan::pipe_path().c_str(), sizeof a.sun_path - 1);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    ::close(s);
    return -1;
}

inline void kirim(int fd, const std::string& s) {
    std::size_t k = 0;
    while (k < s.size()) {
        const ssize_t n = ::send(fd, s.data() + k, s.size() - k, MSG_NOSIGNAL);
        if (n <= 0) return;
        k += static_cast<std::size_t>(n);
    }
}

// The same for a pipe.
inline void kirim_fd(int fd, const std::string& s) {
    std::size_t k = 0;
    while (k < s.size()) {
        const ssize_t n = ::write(fd, s.data() + k, s.size() - k);
        if (n <= 0) return;
        k += static_cast<std::size_t>(n);
    }
}

}  // namespace kavreno::test
