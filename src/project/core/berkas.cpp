#include "berkas.hpp"

#include "teks_angka.hpp"
#include "dasar/jalur.hpp"
#include "json_berkas.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace kavreno::project {

void bait_acak(unsigned char* b, std::size_t jumlah) {
    std::size_t n = 0;
    while (n < jumlah) {
        const ssize_t r = ::getrandom(b + n, jumlah - n, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw galat_os(errno, "getrandom");
        }
        n += static_cast<std::size_t>(r);
    }
}

namespace {

OsError::Kind jenis_errno(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR: return OsError::Kind::NotFound;
        case EACCES:
        case EPERM:
        case EROFS: return OsError::Kind::AccessDenied;
        default: return OsError::Kind::Other;
    }
}

// The English description of an errno value whatever the process locale is.
std::string uraian_errno(int e) {
    if (const char* s = ::strerrordesc_np(e)) return s;
    return "Unknown error " + teks_int(e);
}

// The folder part of a path as written, for creating a file beside it.
std::string folder_tertulis(std::string_view path) {
    auto pos = path.rfind('/');
    if (pos == std::string_view::npos) return ".";
    if (pos == 0) return "/";
    return std::string(path.substr(0, pos));
}

// A file name in the folder of path, written the way path writes its folder.
std::string di_samping(const std::string& path, const std::string& nama) {
    auto pos = path.rfind('/');
    if (pos == std::string::npos) return nama;
    return path.substr(0, pos + 1) + nama;
}

// The characters of the random part of a temporary name.
constexpr char HURUF[] = "abcdefghijklmnopqrstuvwxyz0123456789_";

// Eight characters for a unique temporary name.
std::string acak8() {
    unsigned char b[8];
    bait_acak(b, sizeof b);
    std::string s;
    for (unsigned char c : b) s.push_back(HURUF[c % (sizeof HURUF - 1)]);
    return s;
}

void tulis_semua(int fd, std::string_view isi, const std::string& path) {
    const char* p = isi.data();
    std::size_t sisa = isi.size();
    while (sisa > 0) {
        ssize_t r = ::write(fd, p, sisa);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw galat_os(errno, path);
        }
        p += r;
        sisa -= static_cast<std::size_t>(r);
    }
}

// How much older than a save a temporary file must be before that save may take it for
// the remnant of a killed one: far longer than a writer needs between creating its file
// and locking it.
constexpr std::time_t UMUR_SISA_DETIK = 60;

}  // namespace

bool nama_sementara_dari(std::string_view nama_target, std::string_view nama) {
    if (nama.size() != nama_target.size() + 12 || nama.substr(0, nama_target.size()) != nama_target ||
        nama.substr(nama.size() - 4) != ".tmp")
        return false;
    for (char c : nama.substr(nama_target.size(), 8))
        if (c == '\0' || std::strchr(HURUF, c) == nullptr) return false;
    return true;
}

void buang_sisa_sementara(const std::string& path, std::time_t mulai) noexcept {
    try {
        const std::string nama = nama_dasar(path);
        buang_sisa(folder_tertulis(path), [&nama](std::string_view n) { return nama_sementara_dari(nama, n); }, mulai);
    } catch (...) {
        // Every failure of the clean-up is ignored.
    }
}

void buang_sisa(const std::string& folder, const std::function<bool(std::string_view)>& milik,
                std::time_t mulai) noexcept {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!milik(e->d_name)) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // A writer that is alive holds the lock on its file until it has renamed it; a
        // killed one lost the lock with its process. Only an unlocked, old, regular file goes.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < mulai - UMUR_SISA_DETIK &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

OsError galat_os(int errnum, std::string_view path) {
    return OsError(jenis_errno(errnum), errnum, uraian_errno(errnum) + ": " + std::string(path));
}

void durable(const std::string& path) noexcept {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    (void)::close(fd);
}

bool _long_paths_enabled() { return false; }

long panjang_ditolak_windows(std::string_view absolut, long extra, bool jalur_panjang_aktif) {
    long panjang = static_cast<long>(jumlah_karakter(absolut)) + std::max(0L, extra);
    if (absolut.substr(0, 4) == "\\\\?\\") return 0;
    if (panjang <= MAX_PATH_WIN) return 0;
    if (jalur_panjang_aktif) return 0;
    return panjang;
}

long path_too_long(const std::optional<std::string>& path, long extra) {
    // Only Windows limits the length of a full path this way.
    (void)path;
    (void)extra;
    return 0;
}

std::string kalimat_jalur_panjang(long panjang, long extra) {
    std::string s = "The path is too long for Windows (" + teks_int(panjang) + " characters";
    if (extra > 0) s += " including the temporary copy made while saving";
    s += "; Windows allows " + teks_int(MAX_PATH_WIN) + " unless long paths are enabled). ";
    s += "Choose a folder with a shorter path.";
    return s;
}

std::optional<OsError> long_path_error(const std::optional<std::string>& path, long extra) {
    long panjang = path_too_long(path, extra);
    if (panjang == 0) return std::nullopt;
    return OsError(OsError::Kind::Other, 0, kalimat_jalur_panjang(panjang, extra));
}

long _temporary_extra(std::string_view target, std::string_view prefix, std::string_view suffix,
                      std::string_view inner) {
    long nama = static_cast<long>(jumlah_karakter(nama_dasar(target)));
    long n = static_cast<long>(jumlah_karakter(prefix)) + 8 + static_cast<long>(jumlah_karakter(suffix)) +
             static_cast<long>(jumlah_karakter(inner)) - nama;
    return std::max(0L, n);
}

std::string nama_dasar(std::string_view path) {
    auto pos = path.rfind('/');
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string folder_absolut(std::string_view target) {
    std::string penuh;
    if (target.empty() || target[0] != '/') {
        std::vector<char> buf(4096);
        while (::getcwd(buf.data(), buf.size()) == nullptr) {
            if (errno != ERANGE) break;
            buf.resize(buf.size() * 2);
        }
        penuh = buf.data();
        penuh += '/';
    }
    penuh += target;
    // Split into segments, dropping empty and "." ones; ".." stays as written.
    std::vector<std::string> seg = dasar::segmen_jalur(penuh, false);
    if (!seg.empty()) seg.pop_back();  // the target's own name
    std::string out;
    for (const auto& s : seg) out += "/" + s;
    return out.empty() ? "/" : out;
}

namespace {

// What stands in the way of a target's folder, found by walking its absolute path from the
// root: the first part that is there but is not a folder, or the first part that is missing.
struct JalanFolder {
    enum class Hasil { Ada, Hilang, BukanFolder } hasil = Hasil::Ada;
    std::string bagian;  // the part that is missing or not a folder
    bool berkas = false;  // that part is a regular file
};

JalanFolder telusuri_folder(const std::string& folder) {
    JalanFolder j;
    std::string awal;
    for (const auto& s : dasar::segmen_jalur(folder, false)) {
        awal += "/" + s;
        struct stat st {};
        if (::stat(awal.c_str(), &st) != 0) {
            // A part that cannot be looked at (no search permission) is left to the failure.
            if (errno == ENOENT) j.hasil = JalanFolder::Hasil::Hilang;
            j.bagian = awal;
            return j;
        }
        if (!S_ISDIR(st.st_mode)) {
            j.hasil = JalanFolder::Hasil::BukanFolder;
            j.bagian = awal;
            j.berkas = S_ISREG(st.st_mode);
            return j;
        }
    }
    return j;
}

}  // namespace

std::optional<OsError> _folder_error(std::string_view target, const OsError& failure) {
    if (failure.kind() != OsError::Kind::NotFound && failure.kind() != OsError::Kind::AccessDenied)
        return std::nullopt;
    const std::string folder = folder_absolut(target);
    const JalanFolder j = telusuri_folder(folder);
    if (j.hasil == JalanFolder::Hasil::BukanFolder) {
        const std::string apa = j.berkas ? " is a file, not a folder." : " is not a folder.";
        if (j.bagian == folder) return OsError(OsError::Kind::NotFound, ENOTDIR, j.bagian + apa + " Choose another folder.");
        return OsError(OsError::Kind::NotFound, ENOTDIR,
                       "The folder " + folder + " cannot exist: " + j.bagian + apa + " Choose another folder.");
    }
    if (failure.kind() == OsError::Kind::NotFound && j.hasil == JalanFolder::Hasil::Hilang)
        return OsError(OsError::Kind::NotFound, failure.errnum(), "The folder " + folder + " does not exist.");
    // The folder is there (or cannot be looked at) and refused the new file. A folder the
    // system keeps for itself (such as /proc) answers that the new file does not exist, which
    // would say the opposite of what is so: it is refused like any folder that takes no file.
    int e = failure.errnum();
    if (failure.kind() != OsError::Kind::AccessDenied || e == 0) {
        struct statvfs fs {};
        e = ::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0 ? EROFS : 0;
    }
    return OsError(OsError::Kind::AccessDenied, e, "The folder " + folder + " cannot be written. Choose another folder.");
}

unsigned umask_proses() noexcept {
    // Read from the process status: asking umask() itself changes it for a moment, which
    // another thread creating a file at that moment would feel.
    if (const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); fd >= 0) {
        char buf[4096];
        std::size_t n = 0;
        for (ssize_t r; n < sizeof buf - 1 && (r = ::read(fd, buf + n, sizeof buf - 1 - n)) != 0;) {
            if (r < 0) {
                if (errno == EINTR) continue;
                break;
            }
            n += static_cast<std::size_t>(r);
        }
        ::close(fd);
        const std::string_view t(buf, n);
        if (const auto pos = t.find("\nUmask:"); pos != std::string_view::npos) {
            unsigned m = 0;
            std::size_t i = pos + 8;
            while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
            bool ada = false;
            for (; i < t.size() && t[i] >= '0' && t[i] <= '7'; ++i, ada = true) m = m * 8 + static_cast<unsigned>(t[i] - '0');
            if (ada) return m & 0777;
        }
    }
    return 022;
}

unsigned mode_terbit(const std::string& path) noexcept {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return 0666 & ~umask_proses();
}

std::string kalimat_nama_nul(std::string_view path) {
    std::string tampil;
    for (const char c : path) {
        if (c == '\0')
            tampil += "\\0";
        else
            tampil += c;
    }
    return tampil + " is not a file name: it holds a NUL character, which no file name may hold; give another name.";
}

void tolak_nul(std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        throw OsError(OsError::Kind::Other, EINVAL, kalimat_nama_nul(path));
}

void tolak_bukan_berkas(const std::string& path) {
    tolak_nul(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw OsError(OsError::Kind::Other, S_ISDIR(st.st_mode) ? EISDIR : 0, kalimat_bukan_berkas(path, st.st_mode));
}

bool hanya_baca(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

std::string kalimat_hanya_baca(std::string_view path) {
    return nama_dasar(path) + " is read-only; save it under another name or change its permissions.";
}

void tolak_hanya_baca(const std::string& path) {
    if (hanya_baca(path)) throw OsError(OsError::Kind::AccessDenied, EACCES, kalimat_hanya_baca(path));
}

void periksa_target(const std::string& path) {
    tolak_nul(path);
    tolak_bukan_berkas(path);
    tolak_hanya_baca(path);
}

int buat_sementara(const std::string& tmp) noexcept {
    return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

void tulis_fd(int fd, std::string_view isi, const std::string& path) { tulis_semua(fd, isi, path); }

void tulis_aman(const std::string& path, std::string_view isi) {
    tulis_aman_aliran(path, [isi](const std::function<void(std::string_view)>& tulis) { tulis(isi); });
}

void tulis_aman_aliran(const std::string& path,
                       const std::function<void(const std::function<void(std::string_view)>&)>& isi) {
    // Something other than a file in the target's place could never be replaced, and a
    // file its owner protected must not be: both refused before anything is made.
    periksa_target(path);
    const std::string folder = folder_tertulis(path);
    const std::string nama = nama_dasar(path);
    const std::time_t mulai = std::time(nullptr);
    std::string tmp;
    int fd = -1;
    try {
        for (int coba = 0; fd < 0; ++coba) {
            tmp = di_samping(path, nama + acak8() + ".tmp");
            fd = buat_sementara(tmp);
            if (fd < 0 && (errno != EEXIST || coba >= 100)) {
                int e = errno;
                tmp.clear();  // nothing of ours to delete
                throw galat_os(e, path);
            }
        }
        // Held until the file is renamed or closed, so that no later save takes it for
        // the remnant of a killed one.
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        isi([&](std::string_view potong) { tulis_semua(fd, potong, path); });
        if (::fsync(fd) != 0) throw galat_os(errno, path);
        // Private while it is written; published with the permissions of the file it
        // replaces, or those of any new file.
        (void)::fchmod(fd, mode_terbit(path));
        int r = ::close(fd);
        fd = -1;
        if (r != 0) throw galat_os(errno, path);
    } catch (const OsError& gagal) {
        if (fd >= 0) ::close(fd);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        if (auto e2 = _folder_error(path, gagal)) std::throw_with_nested(*e2);
        throw;
    } catch (...) {
        // The content itself failed (a value with no text form): nothing of it is kept.
        if (fd >= 0) ::close(fd);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        throw;
    }
    // A long content gives time to protect the target meanwhile: asked again at the last
    // moment, since the rename would not be stopped by it.
    try {
        tolak_hanya_baca(path);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    // A failed replace is passed on as it is. Its temporary file stays beside the target: it
    // is whole and synced, and may be the only copy of what was to be saved (a later save
    // takes it away once it is old).
    if (::rename(tmp.c_str(), path.c_str()) != 0) throw galat_os(errno, path);
    buang_sisa_sementara(path, mulai);
    // Make the rename itself durable; a folder that cannot be synced saves as before.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        (void)::close(dfd);
    }
}

std::uint64_t ukuran_berkas(const std::string& path) {
    tolak_nul(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw galat_os(errno, path);
    return static_cast<std::uint64_t>(st.st_size);
}

std::string kalimat_bukan_berkas(std::string_view path, unsigned mode) {
    const char* apa = S_ISDIR(mode)                     ? "a folder"
                      : S_ISFIFO(mode)                  ? "a named pipe"
                      : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                      : S_ISSOCK(mode)                  ? "a socket"
                                                        : "not a regular file";
    std::string s = std::string(path) + " is ";
    if (std::string_view(apa) == "not a regular file") return s + "not a regular file; give a file.";
    return s + apa + ", not a regular file; give a file.";
}

std::optional<std::string> baca_berkas(const std::string& path, std::uint64_t batas) {
    // Opened without waiting: a named pipe or a device given as a file would otherwise
    // block the open or the first read for ever. Only a regular file is read.
    tolak_nul(path);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw galat_os(errno, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw galat_os(e, path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // Refused as an operating-system failure, like a missing file: every reader already
        // turns those into its own answer.
        throw OsError(OsError::Kind::Other, S_ISDIR(st.st_mode) ? EISDIR : 0, kalimat_bukan_berkas(path, st.st_mode));
    }
    if (static_cast<std::uint64_t>(st.st_size) > batas) {
        ::close(fd);
        return std::nullopt;
    }
    std::string isi;
    char buf[65536];
    while (true) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            throw galat_os(e, path);
        }
        if (r == 0) break;
        isi.append(buf, static_cast<std::size_t>(r));
        if (isi.size() > batas) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return isi;
}

}  // namespace kavreno::project
