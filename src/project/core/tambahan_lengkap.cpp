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

// The length of a value's compact text (no line breaks or indentation), which no layout of
// the file makes shorter.
Ukuran ukuran(const Json& v) {
    OpsiTulis o;
    o.indent = -1;
    o.non_finite = NonFinite::Token;
    o.garis_bawah = KunciGarisBawah::Tulis;
    Ukuran n = 0;
    tulis_json_ke(v, o, [&n](std::string_view s) { n += s.size(); });
    return n;
}

// "key": value, without the separator that follows it.
Ukuran ukuran_anggota(std::string_view k, Ukuran nilai) { return ukuran(Json(std::string(k))) + 2 + nilai; }

const Json* anggota(const Json& r, std::string_view k) {
    if (!r.is_object()) return nullptr;
    const auto it = r.find(k);
    return it == r.end() ? nullptr : &*it;
}

// The members of a fresh record with the length of each: what completing a record one level
// deep from it can add.
class Segar {
public:
    explicit Segar(const Json& r) {
        if (r.is_object())
            for (const auto& [k, v] : r.items()) isi_.emplace_back(k, ukuran_anggota(k, ukuran(v)));
    }
    // What completion adds to r: the members it lacks (nothing to a value that is no record).
    Ukuran tambah(const Json& r) const {
        if (!r.is_object()) return 0;
        Ukuran n = 0;
        for (const auto& [k, u] : isi_)
            if (r.find(k) == r.end()) n += u;
        return n;
    }
    // The length of r as completion leaves it, or of the fresh record when r is absent.
    Ukuran lengkap(const Json* r, const Json& bawaan) const {
        if (!r) return ukuran(bawaan);
        return ukuran(*r) + tambah(*r);
    }

private:
    std::vector<std::pair<std::string, Ukuran>> isi_;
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

}  // namespace

Ukuran tambahan_lengkap(const Json& p, const Json& segar) {
    if (!p.is_object()) return 0;
    const Json& analisis_bawaan = segar.at("analysis");
    const Segar analisis_segar(analisis_bawaan);
    // The length of an analysis's copy in a new analysis list. Completion removes turn from
    // that copy's random record afterwards, so the random record is not counted at all.
    const auto analisis_tanpa_acak = [&](const Json* a) -> Ukuran {
        const Json& asal = a ? *a : analisis_bawaan;
        if (!asal.is_object()) return 0;
        const Ukuran u = analisis_segar.lengkap(&asal, analisis_bawaan);
        const Json* acak = anggota(asal, "random");
        return acak ? u - std::min(u, ukuran(*acak)) : u;
    };

    // Each stage key of the top level as completion leaves it, the copy that an entry
    // lacking the key receives.
    std::vector<Segar> per_kunci;
    std::array<Ukuran, TAHAP_KUNCI.size()> salinan{};
    for (std::size_t i = 0; i < TAHAP_KUNCI.size(); ++i) {
        const std::string_view k = TAHAP_KUNCI[i];
        per_kunci.emplace_back(segar.at(k));
        const Json* v = anggota(p, k);
        Ukuran u = per_kunci[i].lengkap(v, segar.at(k));
        if (k == "assign") {
            u = 2;  // fitted to the layers on saving: [] at the least
        } else if (k == "loads" && v) {
            if (const Json* c = anggota(*v, "cavitation"))  // removed after the copy
                u -= std::min(u, ukuran_anggota("cavitation", ukuran(*c)) + 2);
        }
        salinan[i] = ukuran_anggota(k, u);
    }
    const Ukuran salinan_analisis_atas = analisis_tanpa_acak(anggota(p, "analysis"));
    const Ukuran daftar_analisis = ukuran_anggota("analyses", 2);  // "analyses": [], its copy apart
    const Ukuran nomor_analisis = ukuran_anggota("analysis_no", 1);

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
                    g += per_kunci[i].tambah(*v);
            }
            if (const Json* daftar = anggota(e, "analyses")) {
                if (daftar->is_array())
                    for (const Json& a : *daftar) g += analisis_segar.tambah(a);
            } else {
                const Json* a = anggota(e, "analysis");
                g += daftar_analisis + (a ? analisis_tanpa_acak(a) : salinan_analisis_atas);
            }
            if (!anggota(e, "analysis_no")) g += nomor_analisis;
            entri.tambah(g);
        }
    }
    Jumlah analisis;
    if (const Json* daftar = anggota(p, "analyses"); daftar && daftar->is_array())
        for (const Json& a : *daftar) analisis.tambah(analisis_segar.tambah(a));
    return entri.tanpa_terbesar() + analisis.tanpa_terbesar();
}

}  // namespace kavreno::project
