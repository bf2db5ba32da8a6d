#include "berkas_proyek.hpp"

#include "teks_angka.hpp"
#include "berkas.hpp"
#include "json_access.hpp"
#include "kotak.hpp"
#include "proyek.hpp"
#include "skema_berkas.hpp"
#include "tahap.hpp"
#include "tambahan_lengkap.hpp"
#include "project/hitung/hitung.hpp"

#include <atomic>
#include <cerrno>

namespace kavreno::project {

namespace {

std::atomic<PemeriksaStruktur> pemeriksa_terpasang{&periksa_struktur_proyek};

#ifdef _WIN32
constexpr std::string_view AKHIR_BARIS = "\r\n";
#else
constexpr std::string_view AKHIR_BARIS = "\n";
#endif

// The sentence of a file refused because completing it would add at least `ukuran` bytes.
std::string kalimat_terlalu_lengkap(const std::string& nama, std::uint64_t ukuran) {
    return nama + " cannot be opened: completing its stages and analyses with the settings they leave out would "
                  "make a project file of at least " +
           teks_uint(ukuran) + " bytes, more than the " + teks_uint(MAX_DATA_BYTES) +
           " bytes (20 MB) that Kavreno opens.";
}

// The derived section of a base-box file rebuilt as every edit rebuilds it, before the probe
// reads the project: a file whose stored ground line disagrees with its layers and polygons
// would otherwise be analysed with the stored line until the first edit, of any key, and
// with the rebuilt one after it. What changed is told in words (KUNCI_CATATAN_BUKA).
void susun_saat_buka(Json& d, const std::string& nama) {
    // A key of that name in the file itself is nobody's sentence (and would never be saved).
    buang(d, KUNCI_CATATAN_BUKA);
    const std::vector<std::string> apa = susun_terbuka(d);
    if (!apa.empty()) atur(d, KUNCI_CATATAN_BUKA, kalimat_dibangun(nama, apa));
}

}  // namespace

std::string kalimat_dibangun(const std::string& nama, const std::vector<std::string>& apa) {
    std::string daftar_apa;
    for (std::size_t i = 0; i < apa.size(); ++i) {
        if (i > 0) daftar_apa += i + 1 == apa.size() ? " and " : ", ";
        daftar_apa += apa[i];
    }
    const bool satu = apa.size() == 1;
    return nama + ": " + daftar_apa + " stored in the file did not follow from its base layers and soil polygons and " +
           (satu ? "was" : "were") + " rebuilt from them, as every edit of the project rebuilds " +
           (satu ? "it" : "them") + ". The analysis uses the rebuilt section, and saving writes it.";
}

std::optional<std::string> ambil_catatan_buka(Json& project) {
    if (!project.is_object()) return std::nullopt;
    const auto it = project.find(std::string(KUNCI_CATATAN_BUKA));
    if (it == project.end()) return std::nullopt;
    std::optional<std::string> out;
    if (it->is_string()) out = it->get<std::string>();
    project.erase(it);
    return out;
}

void atur_pemeriksa_struktur(PemeriksaStruktur periksa) { pemeriksa_terpasang.store(periksa); }

PemeriksaStruktur pemeriksa_struktur() { return pemeriksa_terpasang.load(); }

std::string teks_proyek(const Json& project) {
    Json salinan = project;
    sinkron_tahap(salinan);
    OpsiTulis opsi;
    opsi.indent = 1;
    opsi.akhir_baris = AKHIR_BARIS;
    opsi.non_finite = NonFinite::Token;
    opsi.garis_bawah = KunciGarisBawah::Atas;
    return tulis_json(salinan, opsi);
}

std::string kalimat_terlalu_besar(const std::string& path, std::uint64_t ukuran) {
    return path + " was not saved: the project would make a file of " + teks_uint(ukuran) +
           " bytes, more than the " + teks_uint(MAX_DATA_BYTES) +
           " bytes (20 MB) that Kavreno opens. Make the project smaller (fewer pictures, soils or stages) and "
           "save again.";
}

void save_project(const Json& project, const std::string& path) {
    const std::string teks = teks_proyek(project);
    // A file the reader would refuse is never written: the save fails before anything is
    // touched, so the previous file and the open project stay as they were.
    if (teks.size() > MAX_DATA_BYTES)
        throw OsError(OsError::Kind::Other, EFBIG, kalimat_terlalu_besar(path, teks.size()));
    if (auto e = long_path_error(path, _temporary_extra(path, "", ".tmp", nama_dasar(path)))) throw *e;
    // A read-only file is refused by the writer itself, as for every file the program writes.
    tulis_aman(path, teks);
}

Json load_project(const std::string& path) { return load_project(path, pemeriksa_struktur()); }

Json load_project(const std::string& path, PemeriksaStruktur periksa) {
    const std::string nama = nama_dasar(path);
    auto isi = baca_berkas(path, MAX_DATA_BYTES);
    if (!isi) throw kavreno::UserError(nama + " is larger than 20 MB and is not a Kavreno project.");
    return load_project(nama, *isi, periksa);
}

Json load_project(const std::string& nama, std::string_view isi) { return load_project(nama, isi, pemeriksa_struktur()); }

namespace {

// The damaged-file sentence naming the first key whose value is of the wrong kind.
void salah_jenis_ditolak(const Json& d, const std::string& nama) {
    if (const std::optional<std::string> salah = salah_jenis(d))
        throw kavreno::UserError(nama + " is damaged and cannot be read (" + *salah + ").");
}

}  // namespace

Json load_project(const std::string& nama, std::string_view isi, PemeriksaStruktur periksa) {
    Json d;
    try {
        d = baca_json(isi);
    } catch (const JsonGalat& e) {
        if (e.jenis() == JsonGalat::Jenis::BukanUtf8)
            throw kavreno::UserError(nama + " is not a Kavreno project (not a text file).");
        throw kavreno::UserError(nama + " is damaged and cannot be read (line " + teks_uint(e.baris()) + ").");
    }

    const auto it_format = d.is_object() ? d.find("format") : d.end();
    if (!d.is_object() || it_format == d.end() || *it_format != Json(std::string(FORMAT)))
        throw kavreno::UserError(nama + " is not a Kavreno project.");

    const auto it_versi = d.find("version");
    if (it_versi != d.end()) {
        const Json& v = *it_versi;
        const bool lebih_baru = (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(VERSION)) ||
                                (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() > VERSION);
        if (lebih_baru) throw kavreno::UserError(nama + " was saved by a newer Kavreno; update the program to open it.");
    }

    auto rusak = [&](const char* kata) {
        return kavreno::UserError(nama + " is damaged and cannot be read (" + kata + ").");
    };
    const Json segar = new_project();  // the defaults of both completions below
    // Completion copies the top level's stage data into every stage entry and the default
    // analysis into every analysis record: a few bytes of empty records would grow by
    // kilobytes each, gigabytes in memory. What it would add is counted first; a file that
    // would grow past what Kavreno opens and saves is refused before anything is copied.
    if (const std::uint64_t tambahan = tambahan_lengkap(d, segar); tambahan > MAX_DATA_BYTES)
        throw kavreno::UserError(kalimat_terlalu_lengkap(nama, tambahan));
    try {
        // The soils gain their own fields only once the probe has passed: a file of a million
        // empty soils would otherwise grow by fourteen fields on each, most of a gigabyte,
        // before the probe finds that the first soil has no identifier. The probe reads none
        // of those fields, so it fails or passes as on the whole completion.
        lengkapi_tanpa_tanah(d, segar);
        // Kinds are held against the table before the derived section is rebuilt and the
        // probe reads the run's values, so a wrong kind is named by its key path rather
        // than by the fault it would cause there.
        salah_jenis_ditolak(d, nama);
        try {
            susun_saat_buka(d, nama);
        } catch (const kavreno::GeometryError&) {
            throw kavreno::UserError(nama + " cannot be opened: its base layers and soil polygons cannot be built "
                                            "into a section (a point lies too far out to be measured, or a polygon is "
                                            "not a valid shape).");
        }
        if (periksa) (void)periksa(d);
    } catch (const KeyError&) {
        throw rusak("KeyError");
    } catch (const AttributeError&) {
        throw rusak("AttributeError");
    } catch (const kavreno::TypeError&) {
        throw rusak("TypeError");
    } catch (const IndexError&) {
        throw rusak("IndexError");
    } catch (const nlohmann::json::out_of_range&) {
        // The library's own faults on a value of the wrong shape are the same structural
        // faults by another name; none of them may leave the reader unexplained.
        throw rusak("IndexError");
    } catch (const nlohmann::json::exception&) {
        throw rusak("TypeError");
    }
    lengkapi(d, segar);
    // The probe reads what a run of the active stage reads; a value of the wrong kind in a
    // place it does not read (another stage or analysis, a key only reports read) would
    // otherwise surface later as a fault in the middle of a command. Every value is held
    // against the file's table of keys and kinds, once, here.
    salah_jenis_ditolak(d, nama);
    return d;
}

namespace {

// Windows code page 1252 from 0x80 to 0x9F; 0 marks the five bytes without a character.
constexpr char32_t CP1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::string dekode_data(std::string_view b) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    if (b.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool le = byte(0) == 0xFF;
        const char* rusak = "The file is damaged UTF-16 text. Save it again as UTF-8 or CSV.";
        if (b.size() % 2 != 0) throw kavreno::UserError(rusak);
        std::string out;
        out.reserve(b.size());
        auto unit = [&](std::size_t i) -> char32_t {
            return le ? static_cast<char32_t>(byte(i) | (byte(i + 1) << 8))
                      : static_cast<char32_t>((byte(i) << 8) | byte(i + 1));
        };
        for (std::size_t i = 2; i < b.size(); i += 2) {
            char32_t u = unit(i);
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 3 >= b.size()) throw kavreno::UserError(rusak);
                char32_t lo = unit(i + 2);
                if (lo < 0xDC00 || lo > 0xDFFF) throw kavreno::UserError(rusak);
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                throw kavreno::UserError(rusak);
            }
            tambah_utf8(out, u);
        }
        return out;
    }
    if (utf8_sah(b)) {
        if (b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
        return std::string(b);
    }
    std::string out;
    out.reserve(b.size() + b.size() / 2);
    for (std::size_t i = 0; i < b.size(); ++i) {
        unsigned char c = byte(i);
        char32_t cp = c;
        if (c >= 0x80 && c <= 0x9F) cp = CP1252[c - 0x80] ? CP1252[c - 0x80] : char32_t{0xFFFD};
        tambah_utf8(out, cp);
    }
    return out;
}

std::string read_data_file(const std::string& path) {
    auto isi = baca_berkas(path, MAX_DATA_BYTES);
    if (!isi) throw kavreno::UserError("The file exceeds 20 MB; a data table holds at most 10000 rows.");
    return dekode_data(*isi);
}

}  // namespace kavreno::project
