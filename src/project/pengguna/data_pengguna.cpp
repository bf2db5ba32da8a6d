#include "data_pengguna.hpp"

#include "project/core/berkas.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kavreno::project {

namespace {

// The value of an environment variable when it is an absolute path.
const char* env_absolut(const char* nama) {
    const char* v = ::getenv(nama);
    return v != nullptr && v[0] == '/' ? v : nullptr;
}

std::string folder_rumah() {
    if (const char* h = env_absolut("HOME")) return h;
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* hasil = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &hasil) == 0 && hasil != nullptr &&
        hasil->pw_dir != nullptr && hasil->pw_dir[0] == '/')
        return hasil->pw_dir;
    throw OsError(OsError::Kind::NotFound, ENOENT, "The home folder cannot be found.");
}

bool folder_ada(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool entri_ada(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// Moves a file into a free name; the data already at the target wins.
void pindah_berkas(const std::string& dari, const std::string& ke) {
    if (entri_ada(ke)) return;
    // RENAME_NOREPLACE keeps the rule also against a process that creates the
    // target between the test above and the rename.
    if (::renameat2(AT_FDCWD, dari.c_str(), AT_FDCWD, ke.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) return;
    if (errno == EINVAL || errno == ENOSYS) {  // a file system without the flag
        if (::rename(dari.c_str(), ke.c_str()) == 0) return;
    }
    throw galat_os(errno, dari);
}

// Walks lama from the top down and moves its files into the same places under baru.
void pindah_pohon(const std::string& lama, const std::string& baru) {
    buat_folder(baru);
    DIR* d = ::opendir(lama.c_str());
    if (d == nullptr) return;  // a folder that cannot be listed is passed over
    std::vector<std::string> berkas, sub;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string nama = e->d_name;
        if (nama == "." || nama == "..") continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::lstat(gabung(lama, nama).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        (folder ? sub : berkas).push_back(nama);
    }
    ::closedir(d);
    for (const auto& n : berkas) pindah_berkas(gabung(lama, n), gabung(baru, n));
    for (const auto& n : sub) pindah_pohon(gabung(lama, n), gabung(baru, n));
}

}  // namespace

std::string gabung(std::string_view a, std::string_view b) {
    if (!b.empty() && b[0] == '/') return std::string(b);
    std::string s(a);
    if (!s.empty() && s.back() != '/') s += '/';
    s += b;
    return s;
}

std::string folder_dari(std::string_view path) {
    auto pos = path.rfind('/');
    if (pos == std::string_view::npos) return ".";
    // Separators before the name belong to no folder name ("/a//b" has the folder "/a").
    while (pos > 0 && path[pos - 1] == '/') --pos;
    if (pos == 0) return "/";
    return std::string(path.substr(0, pos));
}

std::string folder_sementara() {
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : p.string();
}

void buat_folder(const std::string& path) {
    if (path.empty()) throw galat_os(ENOENT, path);
    if (::mkdir(path.c_str(), 0700) == 0) return;
    int e = errno;
    if (e == ENOENT) {
        const std::string induk = folder_dari(path);
        if (induk != path && induk != ".") {
            buat_folder(induk);
            if (::mkdir(path.c_str(), 0700) == 0) return;
            e = errno;
        }
    }
    // An existing folder (also one that another process made just now) is no error.
    if (e == EEXIST && folder_ada(path)) return;
    throw galat_os(e, path);
}

void buat_folder_pribadi(const std::string& path) {
    const std::string induk = folder_dari(path);
    if (induk != "." && induk != path) buat_folder(induk);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) throw galat_os(errno, path);
    // Opening without following a link pins the folder we check and narrow.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A link or a file in its place is not our folder.
    if (fd < 0) throw galat_os(errno == ELOOP || errno == ENOTDIR ? EACCES : errno, path);
    struct stat st {};
    const bool milik = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    const bool sempit = milik && ((st.st_mode & 0777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    if (!sempit) throw galat_os(EACCES, path);
}

std::string _folder_dasar() {
    if (const char* a = env_absolut("APPDATA")) return a;
    if (const char* x = env_absolut("XDG_DATA_HOME")) return x;
    return gabung(gabung(folder_rumah(), ".local"), "share");
}

std::string _folder_data() {
    const std::string dasar = _folder_dasar();
    const std::string data = gabung(gabung(dasar, "Merunda"), "Kavreno");
    _pindah_data_lama(data, gabung(gabung(dasar, "Palumer"), "Kavreno"));
    return data;
}

void _pindah_data_lama(const std::string& baru, const std::string& lama) {
    if (!folder_ada(lama)) return;
    try {
        pindah_pohon(lama, baru);
        std::error_code ec;
        std::filesystem::remove_all(lama, ec);
        if (ec) return;
        // Fails, and so keeps the folder, while it still holds anything else.
        (void)::rmdir(folder_dari(lama).c_str());
    } catch (const OsError&) {
        // Another process may be moving the same files, or a file is in use: the
        // next call goes on from what is left.
    }
}

}  // namespace kavreno::project
