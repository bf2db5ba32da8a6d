#include "jembatan.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/berkas.hpp"
#include "project/pengguna/data_pengguna.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace kavreno::app::jembatan {

using namespace kavreno::project;

std::string nama_pengguna() {
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* hasil = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &hasil) == 0 && hasil != nullptr &&
        hasil->pw_name != nullptr && hasil->pw_name[0] != '\0')
        return hasil->pw_name;
    if (const char* u = ::getenv("USER"); u != nullptr && u[0] != '\0') return u;
    return teks_uint(::getuid());
}

std::string bersihkan(std::string_view nama) {
    std::string o;
    for (std::size_t i = 0; i < nama.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(nama[i]);
        const bool boleh = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '.' || c == '-';
        if (boleh) {
            o += static_cast<char>(c);
        } else if ((c & 0xC0) != 0x80) {
            o += '_';  // one mark per character: the continuation bytes of a letter add none
        }
    }
    if (!o.empty() && o.find_first_not_of('.') == std::string::npos) o.assign(o.size(), '_');
    return o;
}

std::string pipe_name() {
    std::string pengguna = bersihkan(nama_pengguna());
    if (pengguna.empty()) pengguna = "user";
    if (const char* v = ::getenv("KAVRENO_MCP_PIPE"); v != nullptr && v[0] != '\0') return bersihkan(v);
    return std::string(PROG) + "-live-" + pengguna;
}

std::string folder_jembatan() {
    // The session's runtime folder is the user's own from the start, so nobody can take the
    // name there first; the shared temporary folder is the fallback.
    const char* run = ::getenv("XDG_RUNTIME_DIR");
    const std::string dasar = run != nullptr && run[0] == '/' ? std::string(run) : folder_sementara();
    return gabung(dasar, std::string(PROG) + "-" + teks_uint(::geteuid()));
}

std::optional<std::string> masalah_folder(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return std::nullopt;  // made when a window opens
    const char* apa = S_ISLNK(st.st_mode)       ? "is a link, not a folder"
                      : !S_ISDIR(st.st_mode)    ? "is not a folder"
                      : st.st_uid != ::geteuid() ? "belongs to another user"
                      : (st.st_mode & 077) != 0  ? "is open to other users"
                                                 : nullptr;
    if (apa == nullptr) return std::nullopt;
    return "The window bridge folder " + folder + " " + apa +
           ", so the Kavreno window and the MCP server cannot reach each other safely. Remove it, or set "
           "XDG_RUNTIME_DIR to a folder of your own.";
}

std::optional<std::string> catatan_runtime() {
    const char* run = ::getenv("XDG_RUNTIME_DIR");
    if (run == nullptr || run[0] == '\0' || run[0] == '/') return std::nullopt;
    return "XDG_RUNTIME_DIR is \"" + std::string(run) +
           "\", which is not an absolute path, so it is ignored and the window bridge folder is " + folder_jembatan() +
           "; a Kavreno window and an MCP server started with different XDG_RUNTIME_DIR values cannot reach each "
           "other. Set XDG_RUNTIME_DIR to an absolute path, or unset it.";
}

std::optional<std::string> catatan_folder() {
    std::optional<std::string> r = catatan_runtime();
    if (std::optional<std::string> m = masalah_folder(folder_jembatan())) r = r ? *r + " " + *m : *m;
    return r;
}

std::string pipe_path() { return gabung(folder_jembatan(), pipe_name()); }

std::string marker_path() { return gabung(folder_jembatan(), pipe_name() + std::string(EKSTENSI_PENANDA)); }

bool folder_terpercaya(const std::string& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

void siapkan_folder() { buat_folder_pribadi(folder_jembatan()); }

bool peer_pengguna(int fd, uid_t uid) {
    struct ucred cred {};
    socklen_t n = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0 && n == sizeof cred && cred.uid == uid;
}

namespace {

// Every character outside ASCII of a UTF-8 JSON text as a "\u" escape (a surrogate pair
// beyond the basic plane). Outside strings JSON text is ASCII already. A text that is all
// ASCII is handed back as it is, without a copy.
std::string ascii_saja(std::string t) {
    if (std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return t;
    static constexpr char HEX[] = "0123456789abcdef";
    auto satu = [&](std::string& o, unsigned v) {
        o += "\\u";
        for (int g = 12; g >= 0; g -= 4) o += HEX[(v >> g) & 0xF];
    };
    std::string o;
    o.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0x80) {
            o += static_cast<char>(c);
            ++i;
            continue;
        }
        // The text is well-formed UTF-8 (the writer checks), so the lead byte tells the length.
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            satu(o, 0xD800 + (v >> 10));
            satu(o, 0xDC00 + (v & 0x3FF));
        } else {
            satu(o, cp);
        }
    }
    return o;
}

bool tulis_semua(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct Soket {
    int fd;
    ~Soket() { ::close(fd); }
};

}  // namespace

int coba_sambung(const std::string& path, int& fd) {
    fd = -1;
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return ENAMETOOLONG;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return errno;
    while (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(s);
        return e;
    }
    fd = s;
    return 0;
}

std::string baris_permintaan(std::string_view tool, const Json& args, long pid) {
    OpsiTulis o;
    o.indent = -1;
    o.non_finite = NonFinite::Token;
    o.garis_bawah = KunciGarisBawah::Tulis;
    // The object {"tool", "args", "pid"} written member by member, as the writer lays out one
    // line, so that the arguments (a text of megabytes, maybe) are not copied into it first.
    std::string t = "{\"tool\": " + tulis_json(Json(std::string(tool)), o) + ", \"args\": ";
    t += args.is_null() ? std::string("{}") : tulis_json(args, o);
    t += ", \"pid\": " + tulis_json(Json(static_cast<std::int64_t>(pid)), o) + "}";
    t = ascii_saja(std::move(t));
    t += '\n';
    return t;
}

std::optional<int> _connect(double sabar) {
    const std::string folder = folder_jembatan();
    // A folder that is not ours and private may hold anybody's socket: no window there.
    if (!folder_terpercaya(folder)) return std::nullopt;
    const std::string penanda = marker_path();
    struct stat st {};
    const bool ada_penanda = ::lstat(penanda.c_str(), &st) == 0;
    using Jam = std::chrono::steady_clock;
    const auto batas = Jam::now() + std::chrono::duration_cast<Jam::duration>(
                                        std::chrono::duration<double>(ada_penanda ? sabar : 0.0));
    const std::string path = pipe_path();
    while (true) {
        int fd = -1;
        if (coba_sambung(path, fd) == 0) {
            if (peer_pengguna(fd, ::geteuid())) return fd;
            ::close(fd);
            const char pesan[] = "kavreno: the window bridge is served by another user; refused.\n";
            (void)!::write(2, pesan, sizeof pesan - 1);
            return std::nullopt;
        }
        if (Jam::now() >= batas) {
            if (ada_penanda) ::unlink(penanda.c_str());
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(JEDA_DETIK));
    }
}

std::optional<Json> client_call(std::string_view tool, const Json& args, double sabar) {
    const std::string permintaan = baris_permintaan(tool, args, static_cast<long>(::getpid()));
    const std::optional<int> fd = _connect(sabar);
    if (!fd) return std::nullopt;
    std::string buf;
    {
        Soket s{*fd};
        if (tulis_semua(s.fd, permintaan)) {
            std::vector<char> potong(POTONGAN);
            while (buf.empty() || buf.back() != '\n') {
                const ssize_t n = ::recv(s.fd, potong.data(), potong.size(), 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                buf.append(potong.data(), static_cast<std::size_t>(n));
                if (buf.size() > MAKS_JAWABAN) throw JawabanRusak("The window's answer is too large.");
            }
        }
    }
    if (buf.find_first_not_of(" \t\n\r\v\f") == std::string::npos) {
        Json j = Json::object();
        j["ok"] = false;
        j["error"] = std::string(TUTUP_SEBELUM_JAWAB);
        return j;
    }
    Json jawab;
    try {
        jawab = baca_json(buf);
    } catch (const JsonGalat& e) {
        throw JawabanRusak(std::string("The window's answer cannot be read: ") + e.what());
    }
    if (!jawab.is_object()) throw JawabanRusak("The window's answer is not a JSON object.");
    return jawab;
}

}  // namespace kavreno::app::jembatan
