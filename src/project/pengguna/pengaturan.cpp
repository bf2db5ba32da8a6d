#include "pengaturan.hpp"

#include "dasar/jalur.hpp"
#include "project/core/berkas.hpp"
#include "data_pengguna.hpp"
#include "kunci_berkas.hpp"
#include "project/core/teks_utf8.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

namespace kavreno::project::pengaturan {

namespace {

// A per-user JSON file, or nothing when it is missing, unreadable or not JSON. A
// byte-order mark makes it unreadable: the program never writes one.
std::optional<Json> baca_dok(const std::string& p) {
    try {
        const auto isi = baca_berkas(p, std::numeric_limits<std::uint64_t>::max());
        if (!isi) return std::nullopt;
        OpsiBaca ob;
        ob.lewati_bom = false;
        return baca_json(*isi, ob);
    } catch (const OsError&) {
        return std::nullopt;
    } catch (const JsonGalat&) {
        return std::nullopt;
    }
}

// The text of a per-user JSON file: one member or element per line, indented one
// blank per level, non-ASCII as it is, no line end after the closing bracket.
std::string teks_berkas(const Json& d) {
    OpsiTulis o;
    o.indent = 1;
    o.garis_bawah = KunciGarisBawah::Tulis;  // a set may be named "_draft"
    return tulis_json(d, o);
}

std::string kalimat_tidak_ada(std::string_view nama) {
    return "Settings '" + std::string(nama) + "' do not exist.";
}

bool kunci_set(std::string_view k) { return std::find(KUNCI.begin(), KUNCI.end(), k) != KUNCI.end(); }

std::string folder_kerja() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) throw galat_os(errno, ".");
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

}  // namespace

std::string _berkas() { return gabung(_folder_data(), "settings.json"); }

std::string _berkas_terakhir() { return gabung(_folder_data(), "recent.json"); }

Json daftar() {
    try {
        auto d = baca_dok(_berkas());
        if (d && d->is_object()) return *d;
    } catch (const OsError&) {
        // No data folder can be named (no home folder): no sets.
    }
    return Json::object();
}

void _tulis(const Json& d) {
    const std::string p = _berkas();
    buat_folder(folder_dari(p));
    tulis_aman(p, teks_berkas(d));
}

std::string _nama_salinan(const std::string& p) {
    std::string nama = p + ".unreadable";
    for (int i = 2; ::access(nama.c_str(), F_OK) == 0; ++i) nama = p + ".unreadable-" + std::to_string(i);
    return nama;
}

namespace {

// Keeps the bytes of a settings file that is there but holds no record of sets, so that
// replacing it loses nothing; answers where they went. Callers hold the lock.
std::string simpan_yang_rusak(const std::string& p) {
    std::optional<std::string> isi;
    try {
        isi = baca_berkas(p, std::numeric_limits<std::uint64_t>::max());
    } catch (const OsError& e) {
        if (e.kind() == OsError::Kind::NotFound) return {};
        throw;  // a file we cannot read must not be written over
    }
    if (!isi) return {};
    try {
        OpsiBaca ob;
        ob.lewati_bom = false;
        if (baca_json(*isi, ob).is_object()) return {};
    } catch (const JsonGalat&) {
    }
    const std::string salinan = _nama_salinan(p);
    tulis_aman(salinan, *isi);
    return salinan;
}

}  // namespace

std::string simpan(std::string_view nama, const Json& options) {
    const std::string n(awal_karakter(potong_spasi(nama), MAKS_NAMA));
    if (n.empty()) throw kavreno::UserError("Give the settings a name.");
    if (!options.is_object()) throw kavreno::TypeError("The options are not a record.");
    Json set = Json::object();
    for (std::string_view k : KUNCI) {
        auto it = options.find(std::string(k));
        if (it != options.end()) set[std::string(k)] = *it;
    }
    const std::string p = _berkas();
    buat_folder(folder_dari(p));
    // Another process saving at the same moment must not make us lose its set.
    KunciBerkas kunci(p);
    const std::string salinan = simpan_yang_rusak(p);
    Json d = daftar();
    d[n] = std::move(set);  // an existing name keeps its place
    _tulis(d);
    return salinan;
}

Json terapkan(std::string_view nama, const Json& project) {
    const Json d = daftar();
    auto it = d.find(std::string(nama));
    if (it == d.end()) throw kavreno::UserError(kalimat_tidak_ada(nama));
    if (!it->is_object()) throw kavreno::TypeError("The settings set '" + std::string(nama) + "' is not a record.");
    Json salinan = project;
    for (const auto& [k, v] : it->items()) {
        if (!kunci_set(k)) continue;
        if (!salinan.is_object()) throw kavreno::TypeError("The project is not a record.");
        auto opt = salinan.find("options");
        if (opt == salinan.end()) throw kavreno::KeyError("options");
        if (!opt->is_object()) throw kavreno::TypeError("The project's options are not a record.");
        (*opt)[k] = v;
    }
    return salinan;
}

void hapus(std::string_view nama) {
    const std::string n(nama);
    if (!daftar().contains(n)) throw kavreno::UserError(kalimat_tidak_ada(nama));
    const std::string p = _berkas();
    buat_folder(folder_dari(p));
    KunciBerkas kunci(p);
    Json d = daftar();  // again under the lock: another process may have changed it
    if (!d.contains(n)) throw kavreno::UserError(kalimat_tidak_ada(nama));
    d.erase(n);
    _tulis(d);
}

std::string jalur_absolut(std::string_view path) {
    std::string penuh = path.empty() || path[0] != '/' ? gabung(folder_kerja(), path) : std::string(path);
    // POSIX keeps exactly two leading separators as they are; more count as one.
    const std::size_t awal = penuh.rfind("//", 0) == 0 && penuh.rfind("///", 0) != 0 ? 2 : 1;
    const std::vector<std::string> seg = dasar::segmen_jalur(penuh, true);
    std::string out(awal, '/');
    for (std::size_t k = 0; k < seg.size(); ++k) out += (k ? "/" : "") + seg[k];
    return out;
}

std::string kunci_jalur(std::string_view path) { return jalur_absolut(path); }

std::vector<std::string> terakhir() {
    std::vector<std::string> out;
    try {
        auto d = baca_dok(_berkas_terakhir());
        if (!d || !d->is_array()) return out;
        for (const auto& e : *d) {
            if (out.size() == MAKS_TERAKHIR) break;
            out.push_back(teks_nilai(e));
        }
    } catch (const OsError&) {
        out.clear();
    }
    return out;
}

void catat_terakhir(std::string_view path, bool buang) {
    // The list is JSON text: a path that is not UTF-8 has no place in it.
    if (!utf8_sah(path)) return;
    try {
        const std::string kunci = kunci_jalur(path);
        const std::string p = _berkas_terakhir();
        buat_folder(folder_dari(p));
        // Without the lock two windows recording at once would drop each other's entry.
        KunciBerkas kunci_berkas(p);
        Json baru = Json::array();
        if (!buang) baru.push_back(jalur_absolut(path));
        for (const std::string& e : terakhir())
            if (kunci_jalur(e) != kunci) baru.push_back(e);
        if (baru.size() > MAKS_TERAKHIR) baru.erase(baru.begin() + MAKS_TERAKHIR, baru.end());
        tulis_aman(p, teks_berkas(baru));
    } catch (const OsError&) {
        // The recent-files list is a side matter of opening or saving: it stays as it was.
    }
}

}  // namespace kavreno::project::pengaturan
