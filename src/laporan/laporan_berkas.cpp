#include "laporan_berkas.hpp"

#include "laporan_docx.hpp"
#include "laporan_html.hpp"
#include "laporan_xlsx.hpp"

#include "dasar/errors.hpp"
#include "project/core/berkas.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>

namespace kavreno::app {

using namespace project;

namespace {

constexpr std::string_view PREFIX = ".kavreno-report-";
constexpr char ABC[] = "abcdefghijklmnopqrstuvwxyz0123456789_";

std::string acak8() {
    unsigned char b[8];
    bait_acak(b, sizeof b);
    std::string s;
    for (unsigned char c : b) s += ABC[c % 37];
    return s;
}

}  // namespace

bool nama_sementara_laporan(std::string_view nama) {
    if (nama.size() < PREFIX.size() + 8 || nama.substr(0, PREFIX.size()) != PREFIX) return false;
    for (char c : nama.substr(PREFIX.size(), 8))
        if (c == '\0' || std::strchr(ABC, c) == nullptr) return false;
    const std::string_view suffix = nama.substr(PREFIX.size() + 8);
    return suffix.empty() || (suffix.front() == '.' && suffix.find('.', 1) == std::string_view::npos);
}

void buang_sisa_laporan(const std::string& folder, std::time_t mulai) noexcept {
    project::buang_sisa(folder, nama_sementara_laporan, mulai);
}

void atomic_output(const std::string& path, const std::function<void(const std::string& tmp)>& tulis) {
    const std::filesystem::path dest(path);
    const std::string suffix = dest.extension().string();
    std::filesystem::path folder = dest.parent_path();
    if (folder.empty()) folder = ".";
    const std::time_t mulai = std::time(nullptr);
    // A folder or a pipe in the target's place could never be replaced by the report, and a
    // file its owner protected must not be: both refused before anything is made.
    periksa_target(path);
    std::string tmp;
    int fd = -1;
    for (int coba = 0; fd < 0; ++coba) {
        tmp = std::filesystem::absolute(folder / (std::string(PREFIX) + acak8() + suffix)).string();
        fd = buat_sementara(tmp);
        if (fd < 0 && (errno != EEXIST || coba >= 100)) {
            const OsError exc = galat_os(errno, path);
            const long extra = _temporary_extra(path, PREFIX, suffix);
            std::optional<OsError> e = long_path_error(path, extra);
            if (!e) e = _folder_error(path, exc);
            if (!e) throw exc;
            try {
                throw exc;
            } catch (...) {
                std::throw_with_nested(*e);
            }
        }
    }
    // The descriptor stays open only to hold the lock that tells a later export this file
    // is still being written; the writer reopens the file by its path.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    try {
        tulis(tmp);
        std::error_code ec;
        auto n = std::filesystem::file_size(tmp, ec);
        if (ec || n == 0) throw OsError(OsError::Kind::Other, 0, "The report was not written.");
        durable(tmp);
        // Private while it is written; published with the permissions of the report it
        // replaces, or those of any new file.
        (void)::fchmod(fd, mode_terbit(path));
        // Laying out a long report gives time to protect the target meanwhile: asked again
        // at the last moment, since the rename would not be stopped by it.
        tolak_hanya_baca(path);
        if (::rename(tmp.c_str(), path.c_str()) != 0) throw galat_os(errno, path);
    } catch (...) {
        ::unlink(tmp.c_str());
        ::close(fd);
        throw;
    }
    ::close(fd);
    buang_sisa_laporan(folder.string(), mulai);
}

void tulis_berkas_penuh(const std::string& tmp, std::string_view isi, const std::string& path) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw galat_os(errno, path);
    try {
        tulis_fd(fd, isi, path);
        // A full disk may only show when the data goes out: checked before the report can
        // take the target's place.
        if (::fsync(fd) != 0) throw galat_os(errno, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw galat_os(errno, path);
}

void tulis_laporan(const std::string& path, std::string_view isi) {
    atomic_output(path, [&](const std::string& tmp) { tulis_berkas_penuh(tmp, isi, path); });
}

std::string waktu_utc() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return b;
}

std::string _xml_safe(std::string_view s) {
    std::string o;
    o.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;  // a byte that starts no character: nothing XML can carry
            continue;
        }
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool sah = true;
        for (std::size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) sah = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!sah || (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
            ++i;
            continue;
        }
        if (cp == 0x0B || cp == 0x0C) o += '\n';
        else if (cp <= 0x08 || (cp >= 0x0E && cp <= 0x1F) || cp == 0xFFFE || cp == 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        } else
            o.append(s.substr(i, n));
        i += n;
    }
    return o;
}

Laporan _xml_safe(const Laporan& report) {
    Laporan r = report;
    for (Bagian& b : r) {
        b.key = _xml_safe(b.key);
        b.title = _xml_safe(b.title);
        for (Blok& bl : b.blocks) {
            bl.judul = _xml_safe(bl.judul);
            for (auto& h : bl.header) h = _xml_safe(h);
            for (auto& row : bl.rows)
                for (Sel& c : row) {
                    if (auto* t = std::get_if<std::string>(&c)) *t = _xml_safe(*t);
                    else if (auto* n = std::get_if<Num>(&c)) n->text = _xml_safe(n->text);
                }
        }
    }
    return r;
}

bool tulis_laporan_tanpa_pdf(const Laporan& report, const std::string& path, const std::string& title) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pdf") return false;
    if (ext == ".docx")
        export_docx(report, path, title);
    else if (ext == ".xlsx")
        export_xlsx(report, path, title);
    else if (ext == ".html" || ext == ".htm")
        export_html(report, path, title);
    else
        throw kavreno::UserError("A report is written as a .pdf, .docx, .xlsx or .html file.");
    return true;
}

}  // namespace kavreno::app
