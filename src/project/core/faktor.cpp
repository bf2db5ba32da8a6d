#include "faktor.hpp"

#include "teks_angka.hpp"
#include "json_access.hpp"
#include "engine/numerik.hpp"
#include "kosakata.hpp"
#include "proyek.hpp"

#include <cmath>

namespace kavreno::project {

namespace {

constexpr BarisDA DA[] = {
    {"DA1", 1.25, 1.25, 1.4, {1.0, 1.0}, 1.3, 1.0},
    {"DA2", 1.0, 1.0, 1.0, {1.35, 1.0}, 1.5, 1.1},
    {"DA3", 1.25, 1.25, 1.4, {1.0, 1.0}, 1.3, 1.0},
};

bool sama(const Json* v, std::string_view s) { return v && v->is_string() && v->get_ref<const std::string&>() == s; }

std::string kutip(const Json& v) { return v.is_string() ? "'" + v.get<std::string>() + "'" : tulis_json(v, {.indent = -1}); }

// A member or its default when absent.
Json atau(const Json& r, std::string_view k, Json bawaan) {
    const Json* v = cari(r, k);
    return v ? *v : bawaan;
}

std::string_view label_wajib(Kosakata tabel, const Json& nilai) {
    auto l = label_nilai(tabel, nilai);
    if (!l) throw kavreno::KeyError(kutip(nilai));
    return *l;
}

std::string kecil(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

// table[key] for a document key that may be of any kind.
const Json& entri(const Json& tabel, const Json& key) {
    if (!key.is_string()) throw kavreno::KeyError(kutip(key));
    return kunci(tabel, key.get_ref<const std::string&>());
}

}  // namespace

const BarisDA* baris_da(std::string_view approach) {
    for (const BarisDA& b : DA)
        if (b.approach == approach) return &b;
    return nullptr;
}

FaktorDesain faktor_desain(const Json& p) {
    const Json& o = kunci(p, "options");
    const Json& a = kunci(p, "analysis");
    const Json situasi = atau(a, "situation", "permanent");
    const Json* verif = cari(o, "verification");
    FaktorDesain f;
    if (sama(verif, "en1997")) {
        if (situasi == "permanent" || situasi == "transient") {
            const Json approach = atau(o, "approach", "DA1");
            const BarisDA* baris = nullptr;
            for (const auto& d : DA)
                if (approach.is_string() && approach.get_ref<const std::string&>() == d.approach) baris = &d;
            if (!baris) throw kavreno::KeyError(kutip(approach));
            f.phi = baris->phi;
            f.c = baris->c;
            f.cu = baris->cu;
            f.G = baris->G;
            f.Q = baris->Q;
            f.R = baris->R;
            f.Q_inf = 0.0;
            const Json* w = cari(o, "water_factor");
            f.W = w && benar(*w) ? angka(*w) : 1.0;
        }
    } else if (sama(verif, "limit")) {
        const Json& ls = kunci(o, "ls");
        f.phi = angka(kunci(ls, "phi"));
        f.c = angka(kunci(ls, "c"));
        f.cu = angka(kunci(ls, "c"));
    } else if (sama(verif, "lrfd")) {
        const Json* tabel = cari(o, "lrfd");
        const Json& e = entri(tabel ? *tabel : LRFD_BAWAAN, atau(a, "lrfd_situation", "service1"));
        f.G = {angka(kunci(e, "es_max")), angka(kunci(e, "es_min"))};
        f.Gs = angka(kunci(e, "es_max"));
        f.Gs_inf = angka(kunci(e, "es_min"));
        f.Q = angka(kunci(e, "ll_max"));
        f.Q_inf = angka(kunci(e, "ll_min"));
        f.R = engine::bagi_periksa(1.0, angka(kunci(e, "phi_ss")));
    }
    return f;
}

HasilVerifikasi verifikasi(const Json& p, double F) {
    const Json& o = kunci(p, "options");
    const Json& a = kunci(p, "analysis");
    const Json situasi = atau(a, "situation", "permanent");
    const std::string nama = kecil(label_wajib(SITUATIONS, situasi));
    if (!std::isfinite(F) || F <= 0.0) return {false, std::nullopt, "no result"};

    const Json* verif = cari(o, "verification");
    if (sama(verif, "lrfd")) {
        const double u = (100.0 * faktor_desain(p).R) / F;
        const std::string_view lrfd = label_wajib(LRFD_SITUATIONS, atau(a, "lrfd_situation", "service1"));
        return {u <= 100.0, std::nullopt, "LRFD " + std::string(lrfd) + " · utilization " + teks_tetap(u, 1) + " %"};
    }
    if (sama(verif, "limit") || sama(verif, "en1997")) {
        const bool limit = sama(verif, "limit");
        const double g = limit ? angka(entri(kunci(kunci(o, "ls"), "s"), situasi)) : faktor_desain(p).R;
        const double u = (100.0 * g) / F;
        const std::string awalan = limit ? "" : teks(atau(o, "approach", "DA1")) + " · ";
        return {u <= 100.0, std::nullopt, awalan + "utilization " + teks_tetap(u, 1) + " % (" + nama + ")"};
    }
    if (sama(verif, "cn")) {
        const Json bentuk = atau(a, "surface", "circular");
        const Json* tabel = cari(o, "cn");
        const double perlu = angka(entri(entri(tabel ? *tabel : CN_SITUASI, situasi), bentuk));
        return {F >= perlu, perlu,
                "required " + teks_tetap(perlu, 2) + " (" + nama + ", " + teks(bentuk) + " surface)"};
    }
    const double perlu = angka(entri(kunci(o, "fs"), situasi));
    return {F >= perlu, perlu, "required " + teks_tetap(perlu, 2) + " (" + nama + ")"};
}

}  // namespace kavreno::project
