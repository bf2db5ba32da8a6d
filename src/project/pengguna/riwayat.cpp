#include "riwayat.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/berkas.hpp"
#include "data_pengguna.hpp"
#include "kunci_berkas.hpp"
#include "project/core/teks_utf8.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <mutex>

namespace kavreno::project::riwayat {

std::atomic<bool> AKTIF{false};

namespace {

// Serialises the appends and trims of the threads of this process; the lock file
// serialises them between processes.
std::mutex KUNCI;

bool dialihkan() {
    const char* v = ::getenv(VAR_UJI);
    return v != nullptr && v[0] != '\0';
}

std::string dua(int v) {
    std::string s = teks_int(v);
    return s.size() < 2 ? "0" + s : s;
}

// The local time now as "%Y-%m-%d %H:%M:%S".
std::string waktu_lokal() {
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&t, &tm);
    std::string tahun = teks_int(tm.tm_year + 1900);
    while (tahun.size() < 4) tahun = "0" + tahun;
    return tahun + "-" + dua(tm.tm_mon + 1) + "-" + dua(tm.tm_mday) + " " + dua(tm.tm_hour) + ":" +
           dua(tm.tm_min) + ":" + dua(tm.tm_sec);
}

struct Baris {
    std::size_t awal, panjang;
    bool berakhir;  // ended by a line end
};

// The lines of a text; LF, CR LF and a lone CR each end one.
std::vector<Baris> pisah_baris(std::string_view s) {
    std::vector<Baris> out;
    std::size_t awal = 0, i = 0;
    while (i < s.size()) {
        if (s[i] == '\n' || s[i] == '\r') {
            out.push_back({awal, i - awal, true});
            i += (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
            awal = i;
        } else {
            ++i;
        }
    }
    if (awal < s.size()) out.push_back({awal, s.size() - awal, false});
    return out;
}

// Whether a value holds something: not null, false, zero, or an empty text, list or record.
bool berisi(const Json& v) {
    using T = Json::value_t;
    switch (v.type()) {
        case T::null: return false;
        case T::boolean: return v.get<bool>();
        case T::number_integer: return v.get<std::int64_t>() != 0;
        case T::number_unsigned: return v.get<std::uint64_t>() != 0;
        case T::number_float: return v.get<double>() != 0.0;
        case T::string: return !v.get_ref<const std::string&>().empty();
        case T::array:
        case T::object: return !v.empty();
        default: return true;
    }
}

std::string anggota(const Json& rec, const char* kunci) {
    if (!rec.is_object()) return "";
    auto it = rec.find(kunci);
    return it == rec.end() ? std::string() : teks_nilai(*it);
}

void tulis_baris(int fd, std::string_view baris, const std::string& p) {
    // One write() for the whole line: on an O_APPEND descriptor it lands in one piece.
    // Only a short write (a full disk) needs a second, still under the lock.
    while (!baris.empty()) {
        const ssize_t r = ::write(fd, baris.data(), baris.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            throw galat_os(errno, p);
        }
        baris.remove_prefix(static_cast<std::size_t>(r));
    }
}

}  // namespace

std::string jalur() {
    if (dialihkan()) return gabung(gabung(folder_sementara(), "kavreno_uji_riwayat"), NAMA_BERKAS);
    return gabung(_folder_data(), NAMA_BERKAS);
}

std::string tanda_tak_disimpan(std::string_view perintah) {
    return std::string(AWALAN_TAK_DISIMPAN) + "a command of " + teks_uint(jumlah_karakter(perintah)) + " characters) " +
           std::string(awal_karakter(perintah, 80)) + "\u2026";
}

void catat(std::string_view perintah, std::string_view sumber, bool ok, std::string_view hasil) {
    if (!AKTIF.load()) return;
    // Well-formed text (every command that reached a session) is cut before it is copied:
    // a command or an answer of megabytes never costs a copy of itself here.
    const std::string_view dipotong = potong_spasi(perintah);
    std::string cmd;
    if (utf8_sah(dipotong)) {
        cmd = jumlah_karakter(dipotong) > MAKS_PERINTAH ? tanda_tak_disimpan(dipotong) : std::string(dipotong);
    } else {
        cmd = utf8_ganti(dipotong);
        if (jumlah_karakter(cmd) > MAKS_PERINTAH) cmd = tanda_tak_disimpan(cmd);
    }
    if (cmd.empty()) return;
    const std::string out = utf8_sah(hasil) ? std::string(awal_karakter(hasil, MAKS_HASIL)) : utf8_ganti(hasil);
    Json rec = Json::object();
    rec["t"] = waktu_lokal();
    rec["pid"] = static_cast<std::int64_t>(::getpid());
    rec["src"] = utf8_ganti(sumber);
    rec["cmd"] = cmd;
    rec["ok"] = ok;
    rec["out"] = std::string(awal_karakter(out, MAKS_HASIL));
    OpsiTulis o;
    o.indent = -1;
    o.garis_bawah = KunciGarisBawah::Tulis;
    const std::string baris = tulis_json(rec, o) + "\n";
    try {
        const std::string p = jalur();
        // The redirected folder lies in the shared temporary folder: it must be ours.
        if (dialihkan())
            buat_folder_pribadi(folder_dari(p));
        else
            buat_folder(folder_dari(p));
        _tambah(p, baris);
    } catch (const OsError&) {
        // The history is a side matter of the command: a failure to record leaves it out.
    }
}

void _tambah(const std::string& p, std::string_view baris, std::uint64_t maks_byte, std::size_t maks_baris) {
    std::lock_guard<std::mutex> kunci_proses(KUNCI);
    KunciBerkas kunci(p);
    // A history its user made read-only is kept as it is, like every file the program
    // writes; the superuser's append would not be stopped by the bits.
    tolak_hanya_baca(p);
    // Read access only to see the last byte; a file that cannot be read is still appended to.
    int fd = ::open(p.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EACCES) fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw galat_os(errno, p);
    struct stat st {};
    try {
        if (::fstat(fd, &st) != 0) throw galat_os(errno, p);
        const off_t lama = st.st_size;
        // A writer killed in the middle of its line left it without a line end: this entry
        // starts a line of its own, in the same write, so that the cut line costs no other.
        std::string baru;
        char akhir = '\n';
        if (lama > 0 && ::pread(fd, &akhir, 1, lama - 1) == 1 && akhir != '\n') {
            baru.reserve(baris.size() + 1);
            baru += '\n';
            baru += baris;
        }
        try {
            tulis_baris(fd, baru.empty() ? baris : std::string_view(baru), p);
        } catch (const OsError&) {
            // A line cut by a full disk or a file-size limit is taken back: the next entry
            // then follows the last whole one. Every writer holds the lock, so the old size
            // is still the end of the last line.
            (void)::ftruncate(fd, lama);
            throw;
        }
        if (::fstat(fd, &st) != 0) throw galat_os(errno, p);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (static_cast<std::uint64_t>(st.st_size) > maks_byte) _pangkas(p, maks_baris);
}

void _pangkas(const std::string& p, std::size_t maks_baris) {
    const std::string teks = utf8_ganti(*baca_berkas(p, std::numeric_limits<std::uint64_t>::max()));
    const std::vector<Baris> semua = pisah_baris(teks);
    const std::size_t dari = semua.size() > maks_baris ? semua.size() - maks_baris : 0;
    std::string out;
    for (std::size_t i = dari; i < semua.size(); ++i) {
        out.append(teks, semua[i].awal, semua[i].panjang);
        if (semua[i].berakhir) out += '\n';
    }
    tulis_aman(p, out);
}

HasilBaca baca(std::optional<std::size_t> n, std::uint64_t mulai_byte) {
    std::string p;
    std::uint64_t ukuran = 0;
    try {
        p = jalur();
        ukuran = ukuran_berkas(p);
    } catch (const OsError&) {
        return {{}, 0};
    }
    if (mulai_byte > ukuran) mulai_byte = 0;  // trimmed or replaced since the last read

    std::string isi;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, mulai_byte};
    bool gagal = ::lseek(fd, static_cast<off_t>(mulai_byte), SEEK_SET) < 0;
    char buf[65536];
    while (!gagal) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) gagal = true;
        if (r <= 0) break;
        isi.append(buf, static_cast<std::size_t>(r));
    }
    ::close(fd);
    if (gagal) return {{}, mulai_byte};

    // A line after the last LF may still be being written: it is read again next time.
    const std::size_t lf = isi.rfind('\n');
    const std::size_t lengkap = lf == std::string::npos ? 0 : lf + 1;
    HasilBaca h{{}, mulai_byte + lengkap};
    const std::string_view bagian(isi.data(), lengkap);
    OpsiBaca ob;
    ob.lewati_bom = false;
    for (const Baris& b : pisah_baris(bagian)) {
        Json v;
        try {
            v = baca_json(utf8_ganti(bagian.substr(b.awal, b.panjang)), ob);
        } catch (const JsonGalat&) {
            continue;
        }
        if (!v.is_object()) continue;
        auto it = v.find("cmd");
        if (it == v.end() || !berisi(*it)) continue;
        h.entri.push_back(std::move(v));
    }
    if (n && *n > 0 && h.entri.size() > *n)
        h.entri.erase(h.entri.begin(), h.entri.end() - static_cast<std::ptrdiff_t>(*n));
    return h;
}

std::string label(const Json& rec) {
    const std::string t = anggota(rec, "t");
    const std::size_t jumlah = jumlah_karakter(t);
    std::string_view jam = t;
    if (jumlah > 8) jam.remove_prefix(awal_karakter(t, jumlah - 8).size());
    std::string sumber = anggota(rec, "src");
    for (char& c : sumber)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    bool gagal = false;
    if (rec.is_object()) {
        auto it = rec.find("ok");
        gagal = it != rec.end() && it->is_boolean() && !it->get<bool>();
    }
    return "[" + sumber + " " + std::string(jam) + "] " + anggota(rec, "cmd") + (gagal ? "  (failed)" : "");
}

}  // namespace kavreno::project::riwayat
