#include "tambahan_lengkap.hpp"

#include "proyek.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace kavreno::project {

namespace {

using Ukuran = std::uint64_t;

// A value's text as the project file lays it out (indent 1), measured once on its own:
// nested `kedalaman` levels deep, each of its lines after the first is indented by as many
// spaces more.
struct Teks {
    Ukuran panjang = 0;
    Ukuran baris_baru = 0;

    explicit Teks(const Json& v) {
        OpsiTulis o;
        o.indent = 1;
        o.akhir_baris = "\n";
        o.non_finite = NonFinite::Token;
        o.garis_bawah = KunciGarisBawah::Tulis;
        tulis_json_ke(v, o, [this](std::string_view s) {
            panjang += s.size();
            baris_baru += static_cast<Ukuran>(std::count(s.begin(), s.end(), '\n'));
        });
    }
    Ukuran pada(Ukuran kedalaman) const { return panjang + kedalaman * baris_baru; }
};

// A member on its own line `kedalaman` levels deep: the line break, the indentation, the
// key, ": " and the value (the comma between members left out).
Ukuran ukuran_anggota(std::string_view k, Ukuran kedalaman, Ukuran nilai) {
    return 1 + kedalaman + Teks(Json(std::string(k))).panjang + 2 + nilai;
}

const Json* anggota(const Json& r, std::string_view k) {
    if (!r.is_object()) return nullptr;
    const auto it = r.find(k);
    return it == r.end() ? nullptr : &*it;
}

// The members of a fresh record with their text: what completing a record one level deep
// from it can add.
class Segar {
public:
    explicit Segar(const Json& r) {
        if (r.is_object())
            for (const auto& [k, v] : r.items()) isi_.push_back({k, Teks(Json(k)).panjang, Teks(v)});
    }
    // What completion adds to r, whose members stand `kedalaman` levels deep: the members it
    // lacks (nothing to a value that is no record).
    Ukuran tambah(const Json& r, Ukuran kedalaman) const {
        if (!r.is_object()) return 0;
        Ukuran n = 0;
        for (const Isi& i : isi_)
            if (r.find(i.kunci) == r.end()) n += 1 + kedalaman + i.kunci_teks + 2 + i.nilai.pada(kedalaman);
        return n;
    }
    // r as completion leaves it (or the fresh record when r is absent), as a member's value
    // `kedalaman` levels deep.
    Ukuran lengkap(const Json* r, const Json& bawaan, Ukuran kedalaman) const {
        if (!r) return Teks(bawaan).pada(kedalaman);
        return Teks(*r).pada(kedalaman) + tambah(*r, kedalaman + 1);
    }

private:
    struct Isi {
        std::string kunci;
        Ukuran kunci_teks;
        Teks nilai;
    };
    std::vector<Isi> isi_;
};

// The sum of a list's parts less the largest: the one part that saving replaces by the top
// level may add nothing to the file.
class Jumlah {
public:
    void tambah(Ukuran u) {
        total_ += u;
        terbesar_ = std::max(terbesar_, u);
    }
    Ukuran tanpa_terbesar() const { return total_ - terbesar_; }

private:
    Ukuran total_ = 0;
    Ukuran terbesar_ = 0;
};

// How deep the file nests what completion adds: the members of a stage entry, of an analysis
// in a stage entry's list, and of an analysis in the top-level list.
constexpr Ukuran DALAM_ENTRI = 3;
constexpr Ukuran DALAM_ANALISIS_ENTRI = 5;
constexpr Ukuran DALAM_ANALISIS_ATAS = 3;

// The rows that completion fills in one by one: the surcharges and reinforcement rows of the
// active stage (before any stage entry receives a copy of them) and the restrictions of
// every analysis. The soils are left out: they gain their fields only once the probe has
// passed, and are never copied. An empty row of two bytes gains a line per setting it
// lacks, ten for a pile: counted from the rows as they stand, a file of a few kilobytes of
// empty rows copied into hundreds of stages would pass as small and grow by gigabytes.
class Baris {
public:
    Baris()
        : surcharge_(segar_beban()), deflect_(Json::object({{"deflect", "up"}})) {
        for (const auto& [jenis, extra] : ROW_EXTRA.items())
            if (jenis != "surcharges") perkuatan_.push_back({jenis, Segar(extra)});
    }

    // What completing the surcharges of `loads` adds, the loads record's members standing
    // `kedalaman` levels deep (each row's members two levels deeper).
    Ukuran beban(const Json* loads, Ukuran kedalaman) const {
        Ukuran n = 0;
        for (const Json& r : daftar(loads, "surcharges")) {
            n += surcharge_.tambah(r, kedalaman + 2);
            // q2 takes the row's own q (or 0.0) when it lacks one.
            if (r.is_object() && r.find("q2") == r.end()) {
                const Json* q = anggota(r, "q");
                n += ukuran_anggota("q2", kedalaman + 2, q ? Teks(*q).pada(kedalaman + 2) : 3);
            }
        }
        return n;
    }
    // What completing the rows of each reinforcement kind adds, `reinforcement`'s members
    // standing `kedalaman` levels deep.
    Ukuran perkuatan(const Json* reinforcement, Ukuran kedalaman) const {
        Ukuran n = 0;
        for (const auto& [jenis, extra] : perkuatan_)
            for (const Json& r : daftar(reinforcement, jenis)) n += extra.tambah(r, kedalaman + 2);
        return n;
    }
    // What giving every restriction of an analysis its deflection adds.
    Ukuran batasan(const Json* analysis, Ukuran kedalaman) const {
        Ukuran n = 0;
        for (const Json& r : daftar(analysis, "restrictions")) n += deflect_.tambah(r, kedalaman + 2);
        return n;
    }

private:
    // The settings completion gives a surcharge row, q2 apart.
    static Json segar_beban() {
        Json r = Json::object({{"type", "strip"}, {"kind", "permanent"}, {"angle", 0.0}});
        for (const auto& [k, v] : ROW_EXTRA.at("surcharges").items()) r[k] = v;
        return r;
    }
    // The items of r[k] when that is a list; nothing otherwise.
    static const Json& daftar(const Json* r, std::string_view k) {
        static const Json kosong = Json::array();
        const Json* d = r ? anggota(*r, k) : nullptr;
        return d && d->is_array() ? *d : kosong;
    }

    Segar surcharge_;
    Segar deflect_;
    std::vector<std::pair<std::string, Segar>> perkuatan_;
};

}  // namespace

Ukuran tambahan_lengkap(const Json& p, const Json& segar) {
    if (!p.is_object()) return 0;
    const Json& analisis_bawaan = segar.at("analysis");
    const Segar analisis_segar(analisis_bawaan);
    const Baris baris;
    // The text of an analysis's copy in a stage entry's new analysis list. Completion removes
    // turn from that copy's random record afterwards, so the random record is not counted.
    const auto salinan_analisis = [&](const Json* a) -> Ukuran {
        const Json& asal = a ? *a : analisis_bawaan;
        if (!asal.is_object()) return 0;
        const Ukuran u = analisis_segar.lengkap(&asal, analisis_bawaan, DALAM_ANALISIS_ENTRI - 1) +
                         baris.batasan(&asal, DALAM_ANALISIS_ENTRI);
        const Json* acak = anggota(asal, "random");
        return acak ? u - std::min(u, Teks(*acak).pada(DALAM_ANALISIS_ENTRI)) : u;
    };

    // Each stage key of the top level as completion leaves it: the member that an entry
    // lacking the key receives.
    std::vector<Segar> per_kunci;
    std::array<Ukuran, TAHAP_KUNCI.size()> salinan{};
    for (std::size_t i = 0; i < TAHAP_KUNCI.size(); ++i) {
        const std::string_view k = TAHAP_KUNCI[i];
        per_kunci.emplace_back(segar.at(k));
        const Json* v = anggota(p, k);
        Ukuran u = per_kunci[i].lengkap(v, segar.at(k), DALAM_ENTRI);
        if (k == "assign") {
            u = 2;  // fitted to the layers on saving: [] at the least
        } else if (k == "reinforcement") {
            u += baris.perkuatan(v, DALAM_ENTRI + 1);  // the rows as completion leaves them
        } else if (k == "loads" && v) {
            u += baris.beban(v, DALAM_ENTRI + 1);
            if (const Json* c = anggota(*v, "cavitation")) {  // removed after the copy, with its comma
                const Ukuran buang = ukuran_anggota("cavitation", DALAM_ENTRI + 1, Teks(*c).pada(DALAM_ENTRI + 1)) + 1;
                u -= std::min(u, buang);
            }
        }
        salinan[i] = ukuran_anggota(k, DALAM_ENTRI, u);
    }
    const Ukuran salinan_analisis_atas = salinan_analisis(anggota(p, "analysis"));
    // "analyses": [ the copy on a line of its own ]
    const Ukuran daftar_analisis = ukuran_anggota("analyses", DALAM_ENTRI, 2) + 1 + DALAM_ENTRI + 1;
    const Ukuran nomor_analisis = ukuran_anggota("analysis_no", DALAM_ENTRI, 1);

    Jumlah entri;
    if (const Json* tahap = anggota(p, "stages"); tahap && tahap->is_array()) {
        for (const Json& e : *tahap) {
            if (!e.is_object()) continue;
            Ukuran g = 0;
            for (std::size_t i = 0; i < TAHAP_KUNCI.size(); ++i) {
                const Json* v = anggota(e, TAHAP_KUNCI[i]);
                if (!v)
                    g += salinan[i];
                else if (TAHAP_KUNCI[i] != "assign")
                    g += per_kunci[i].tambah(*v, DALAM_ENTRI + 1);
            }
            if (const Json* daftar = anggota(e, "analyses")) {
                if (daftar->is_array())
                    for (const Json& a : *daftar)
                        g += analisis_segar.tambah(a, DALAM_ANALISIS_ENTRI) + baris.batasan(&a, DALAM_ANALISIS_ENTRI);
            } else {
                const Json* a = anggota(e, "analysis");
                g += daftar_analisis + (a ? salinan_analisis(a) : salinan_analisis_atas);
            }
            if (!anggota(e, "analysis_no")) g += nomor_analisis;
            entri.tambah(g);
        }
    }
    // The active stage's analyses stand twice in the file: at the top level and, copied by the
    // synchronisation before saving, in the active stage's entry, nested two levels deeper.
    Jumlah analisis;
    if (const Json* daftar = anggota(p, "analyses"); daftar && daftar->is_array())
        for (const Json& a : *daftar)
            analisis.tambah(analisis_segar.tambah(a, DALAM_ANALISIS_ATAS) + baris.batasan(&a, DALAM_ANALISIS_ATAS) +
                            analisis_segar.tambah(a, DALAM_ANALISIS_ENTRI) + baris.batasan(&a, DALAM_ANALISIS_ENTRI));
    // The rows of the top level itself, completed once where they stand.
    const Ukuran atas = baris.beban(anggota(p, "loads"), 2) + baris.perkuatan(anggota(p, "reinforcement"), 2) +
                        baris.batasan(anggota(p, "analysis"), 2);
    return entri.tanpa_terbesar() + analisis.tanpa_terbesar() + atas;
}

}  // namespace kavreno::project
