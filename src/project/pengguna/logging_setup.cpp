#include "logging_setup.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/berkas.hpp"
#include "data_pengguna.hpp"
#include "project/core/teks_utf8.hpp"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kavreno::project {

namespace {

bool fd_terbuka(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFD) != -1; }

// Writes all bytes; false when the descriptor refuses them.
bool tulis_semua(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t r = ::write(fd, s.data(), s.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        s.remove_prefix(static_cast<std::size_t>(r));
    }
    return true;
}

std::string nol(std::int64_t v, std::size_t lebar) {
    std::string s = teks_int(v);
    while (s.size() < lebar) s = "0" + s;
    return s;
}

class Penangan {
public:
    virtual ~Penangan() = default;
    // Writes one formatted record (its line end included); never raises.
    virtual void tulis(std::string_view baris) noexcept = 0;
    virtual void tutup() noexcept {}
};

class PenanganStderr final : public Penangan {
public:
    explicit PenanganStderr(int fd) : fd_(fd) {}
    void tulis(std::string_view baris) noexcept override {
        std::lock_guard<std::mutex> g(m_);
        (void)tulis_semua(fd_, baris);
    }

private:
    std::mutex m_;
    int fd_;
};

// Appends to a file and rolls it over by size into numbered older files.
class PenanganPutar final : public Penangan {
public:
    PenanganPutar(std::string path, const OpsiLog& opsi)
        : path_(std::move(path)), batas_(opsi.batas_byte), cadangan_(opsi.cadangan), fd_laporan_(opsi.fd_stderr) {
        buka();
    }
    ~PenanganPutar() override { tutup(); }

    void tulis(std::string_view baris) noexcept override {
        std::lock_guard<std::mutex> g(m_);
        if (tertutup_) return;
        try {
            if (fd_ < 0) buka();  // after a failed rollover
            struct stat st {};
            if (::fstat(fd_, &st) != 0) throw galat_os(errno, path_);
            const auto ukuran = static_cast<std::uint64_t>(st.st_size);
            // An empty file is never rolled over, so an over-long line is still written.
            if (cadangan_ > 0 && ukuran > 0 && ukuran + baris.size() >= batas_) putar();
            // One write() per record: lines of several processes sharing the file stay whole.
            if (!tulis_semua(fd_, baris)) throw galat_os(errno, path_);
        } catch (const std::exception& e) {
            laporkan(e.what());
        }
    }

    void tutup() noexcept override {
        std::lock_guard<std::mutex> g(m_);
        tertutup_ = true;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    std::mutex m_;
    std::string path_;
    std::uint64_t batas_;
    int cadangan_;
    int fd_laporan_;
    int fd_ = -1;
    bool tertutup_ = false;

    void buka() {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) throw galat_os(errno, path_);
    }

    std::string nomor(int i) const { return path_ + "." + teks_int(i); }

    static bool ada(const std::string& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0;
    }

    void ganti_nama(const std::string& dari, const std::string& ke) {
        if (ada(ke) && ::unlink(ke.c_str()) != 0) throw galat_os(errno, ke);
        if (::rename(dari.c_str(), ke.c_str()) != 0) throw galat_os(errno, dari);
    }

    void putar() {
        ::close(fd_);
        fd_ = -1;
        for (int i = cadangan_ - 1; i >= 1; --i)
            if (ada(nomor(i))) ganti_nama(nomor(i), nomor(i + 1));
        if (ada(path_)) ganti_nama(path_, nomor(1));
        buka();
    }

    void laporkan(const char* apa) noexcept {
        if (!fd_terbuka(fd_laporan_)) return;
        try {
            (void)tulis_semua(fd_laporan_, "Logging error: " + std::string(apa) + "\n");
        } catch (...) {
        }
    }
};

// The root logger: its level and handlers. Never destroyed, so that logging from the
// destructors of other statics at exit still finds it.
struct Akar {
    std::mutex m;
    Tingkat level = Tingkat::Warning;
    // Replaced whole by setup_logging, so a record being written keeps its handlers alive.
    std::shared_ptr<const std::vector<std::shared_ptr<Penangan>>> penangan;
};

Akar& akar() {
    static Akar* a = new Akar;
    return *a;
}

// The handlers a record of this level goes to, or nothing when it is dropped.
std::shared_ptr<const std::vector<std::shared_ptr<Penangan>>> penangan_untuk(Tingkat t) {
    Akar& a = akar();
    std::lock_guard<std::mutex> g(a.m);
    if (static_cast<int>(t) < static_cast<int>(a.level)) return nullptr;
    return a.penangan;
}

std::string nama_jenis(const std::exception& e) {
    const char* mentah = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mentah, nullptr, nullptr, &status), std::free);
    std::string n = status == 0 && d ? d.get() : mentah;
    // An error thrown with a nested cause is wrapped in a library type named after it.
    constexpr std::string_view BUNGKUS = "std::_Nested_exception<";
    if (n.rfind(BUNGKUS, 0) == 0 && n.back() == '>') n = n.substr(BUNGKUS.size(), n.size() - BUNGKUS.size() - 1);
    return n;
}

void kumpulkan(const std::exception& e, std::string& out) {
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& sebab) {
        kumpulkan(sebab, out);
    } catch (...) {
        out += "unknown error\n";
    }
    out += nama_jenis(e) + ": " + e.what() + "\n";
}

}  // namespace

std::string_view nama_tingkat(Tingkat t) {
    switch (t) {
        case Tingkat::Debug: return "DEBUG";
        case Tingkat::Info: return "INFO";
        case Tingkat::Warning: return "WARNING";
        case Tingkat::Error: return "ERROR";
        case Tingkat::Critical: return "CRITICAL";
    }
    return "NOTSET";
}

std::string format_rekaman(const RekamanLog& r) {
    const std::time_t t = static_cast<std::time_t>(r.detik);
    std::tm tm {};
    ::localtime_r(&t, &tm);
    std::string s = nol(tm.tm_year + 1900, 4) + "-" + nol(tm.tm_mon + 1, 2) + "-" + nol(tm.tm_mday, 2) + " " +
                    nol(tm.tm_hour, 2) + ":" + nol(tm.tm_min, 2) + ":" + nol(tm.tm_sec, 2) + "," +
                    nol(r.nanodetik / 1'000'000, 3);
    s += "  ";
    std::string tingkat(nama_tingkat(r.tingkat));
    if (tingkat.size() < 7) tingkat.append(7 - tingkat.size(), ' ');
    s += tingkat + " " + r.nama + ": " + r.pesan;
    if (!r.rincian.empty()) {
        std::string_view rinci = r.rincian;
        if (rinci.back() == '\n') rinci.remove_suffix(1);
        s += "\n";
        s += rinci;
    }
    return utf8_ganti(s);
}

std::string rincian_galat(std::exception_ptr e) {
    if (!e) return "";
    std::string out;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        kumpulkan(x, out);
    } catch (...) {
        out += "unknown error\n";
    }
    return out;
}

namespace {

// A record of this moment, of logger `nama`, at level t.
RekamanLog rekaman_kini(Tingkat t, const std::string& nama, std::string_view pesan) {
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    RekamanLog r;
    r.detik = ts.tv_sec;
    r.nanodetik = static_cast<std::int32_t>(ts.tv_nsec);
    r.tingkat = t;
    r.nama = nama;
    r.pesan = std::string(pesan);
    return r;
}

}  // namespace

void Logger::log(Tingkat t, std::string_view pesan, std::exception_ptr galat) const noexcept {
    try {
        const auto penangan = penangan_untuk(t);
        if (!penangan) return;
        RekamanLog r = rekaman_kini(t, nama_, pesan);
        r.rincian = rincian_galat(galat);
        const std::string baris = format_rekaman(r) + "\n";
        for (const auto& h : *penangan) h->tulis(baris);
    } catch (...) {
        // Logging never disturbs the code that logs.
    }
}

namespace {

// The log file of records meant for it alone while setup_logging has opened none; it
// never reports its own failures on standard error, which these records must not reach.
std::shared_ptr<Penangan>& penangan_berkas_sendiri() {
    static auto* p = new std::shared_ptr<Penangan>;
    return *p;
}

std::shared_ptr<Penangan> penangan_berkas(Tingkat t) {
    Akar& a = akar();
    std::lock_guard<std::mutex> g(a.m);
    if (static_cast<int>(t) < static_cast<int>(a.level)) return nullptr;
    std::shared_ptr<Penangan>& sendiri = penangan_berkas_sendiri();
    if (a.penangan)
        for (const auto& h : *a.penangan)
            if (dynamic_cast<PenanganPutar*>(h.get())) {
                // One handler writes the file, so a rollover is never missed by another.
                if (sendiri) std::exchange(sendiri, nullptr)->tutup();
                return h;
            }
    if (!sendiri) {
        const std::optional<std::string> path = log_file_path();
        if (!path) return nullptr;
        OpsiLog opsi;
        opsi.fd_stderr = -1;
        sendiri = std::make_shared<PenanganPutar>(*path, opsi);
    }
    return sendiri;
}

}  // namespace

void Logger::log_berkas(Tingkat t, std::string_view pesan) const noexcept {
    try {
        const std::shared_ptr<Penangan> h = penangan_berkas(t);
        if (!h) return;
        h->tulis(format_rekaman(rekaman_kini(t, nama_, pesan)) + "\n");
    } catch (...) {
        // Logging never disturbs the code that logs.
    }
}

Logger logger_kavreno() { return Logger("kavreno"); }

std::optional<std::string> log_dir() {
    const std::string di_data = gabung(_folder_data(), "logs");
    const std::string pribadi = gabung(folder_sementara(), "Kavreno-" + teks_uint(::geteuid()));
    try {
        buat_folder(di_data);
        return di_data;
    } catch (const OsError&) {
    }
    try {
        buat_folder_pribadi(pribadi);
        const std::string logs = gabung(pribadi, "logs");
        buat_folder(logs);
        return logs;
    } catch (const OsError&) {
    }
    return std::nullopt;
}

std::optional<std::string> log_file_path() {
    auto d = log_dir();
    if (!d) return std::nullopt;
    return gabung(*d, "kavreno.log");
}

std::optional<std::string> setup_logging(Tingkat level, const OpsiLog& opsi) {
    std::vector<std::shared_ptr<Penangan>> baru;
    if (fd_terbuka(opsi.fd_stderr)) baru.push_back(std::make_shared<PenanganStderr>(opsi.fd_stderr));
    std::optional<std::string> path;
    try {
        path = log_file_path();
        if (path) baru.push_back(std::make_shared<PenanganPutar>(*path, opsi));
    } catch (const OsError&) {
        path.reset();
    }
    if (baru.empty()) return path;
    std::shared_ptr<const std::vector<std::shared_ptr<Penangan>>> lama;
    {
        Akar& a = akar();
        std::lock_guard<std::mutex> g(a.m);
        lama = std::exchange(a.penangan,
                             std::make_shared<const std::vector<std::shared_ptr<Penangan>>>(std::move(baru)));
        a.level = level;
    }
    if (lama)
        for (const auto& h : *lama) h->tutup();
    return path;
}

}  // namespace kavreno::project
