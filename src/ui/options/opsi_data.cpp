#include "ui/options/opsi_data.hpp"

#include "project/core/json_access.hpp"
#include "project/core/kosakata.hpp"
#include "project/core/periksa_nilai.hpp"
#include "project/pengguna/pengaturan.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"

#include <algorithm>
#include <cmath>

namespace kavreno::ui::opsi {

namespace {

using project::kunci;

std::string s(std::string_view v) { return std::string(v); }

// A stored set is applied as it stands: a number out of a form's range is taken and shown there
// for the user to mend, but a value the forms cannot hold at all (text for a number, a list, a
// choice they do not offer) is not.
bool angka(const Json& v) { return v.is_number(); }

// Every situation of a per-situation record holds a number.
bool per_situasi(const Json& r) {
    if (!r.is_object()) return false;
    for (const auto& st : project::SITUATIONS) {
        auto it = r.find(s(st.kunci));
        if (it == r.end() || !angka(*it)) return false;
    }
    return true;
}

template <class Kosakata>
bool ada_kunci(const Kosakata& daftar, const Json& v) {
    if (!v.is_string()) return false;
    const std::string t = v.get<std::string>();
    return std::any_of(std::begin(daftar), std::end(daftar), [&](const auto& p) { return p.kunci == t; });
}

bool nilai_sah(std::string_view k, const Json& v) {
    if (k == "units") return v == "SI" || v == "US";
    if (k == "gamma_w" || k == "water_factor") return angka(v);
    if (k == "verification") return ada_kunci(project::VERIFICATIONS, v);
    if (k == "approach") return ada_kunci(project::APPROACHES, v);
    if (k == "fs") return per_situasi(v);
    if (k == "ls") {
        if (!v.is_object() || !v.contains("phi") || !v.contains("c") || !v.contains("s")) return false;
        return angka(v.at("phi")) && angka(v.at("c")) && per_situasi(v.at("s"));
    }
    if (k == "lrfd") {
        if (!v.is_object()) return false;
        for (const auto& ls : project::LRFD_SITUATIONS) {
            auto it = v.find(s(ls.kunci));
            if (it == v.end() || !it->is_object()) return false;
            for (std::string_view q : FAKTOR_LRFD) {
                auto f = it->find(s(q));
                if (f == it->end() || !angka(*f)) return false;
            }
        }
        return true;
    }
    return true;
}

}  // namespace

void lengkapi_opsi(Json& o) {
    if (!o.contains("lrfd")) o["lrfd"] = project::LRFD_BAWAAN;
    if (!o.contains("cn")) o["cn"] = project::CN_SITUASI;
    if (!o.contains("methods_all")) o["methods_all"] = project::METODE_SEMUA;
}

Json data_opsi(const Json& o) {
    Json d = Json::object();
    d["gamma_w"] = kunci(o, "gamma_w");
    d["verification"] = kunci(o, "verification");
    d["approach"] = kunci(o, "approach");
    d["water_factor"] = o.contains("water_factor") ? o.at("water_factor") : Json(1.0);
    const Json& ls = kunci(o, "ls");
    d["ls_phi"] = kunci(ls, "phi");
    d["ls_c"] = kunci(ls, "c");
    d["units"] = kunci(o, "units");
    for (const auto& st : project::SITUATIONS) {
        d["fs_" + s(st.kunci)] = kunci(kunci(o, "fs"), st.kunci);
        d["s_" + s(st.kunci)] = kunci(kunci(ls, "s"), st.kunci);
    }
    for (const auto& ls_ : project::LRFD_SITUATIONS)
        for (std::string_view q : FAKTOR_LRFD)
            d["lr_" + s(ls_.kunci) + "_" + s(q)] = kunci(kunci(kunci(o, "lrfd"), ls_.kunci), q);
    for (const auto& st : project::SITUATIONS) {
        const Json& c = kunci(kunci(o, "cn"), st.kunci);
        d["cnp_" + s(st.kunci)] = kunci(c, "polygonal");
        d["cnc_" + s(st.kunci)] = kunci(c, "circular");
    }
    return d;
}

void tulis_opsi(Json& o, const Json& data, const Json& metode_semua) {
    if (!o.contains("lrfd")) o["lrfd"] = project::LRFD_BAWAAN;
    Json& lrfd = o["lrfd"];
    for (const char* k : {"gamma_w", "verification", "approach", "water_factor"}) o[k] = kunci(data, k);
    Json& ls = kunci(o, "ls");
    ls["phi"] = kunci(data, "ls_phi");
    ls["c"] = kunci(data, "ls_c");
    for (const auto& lr : project::LRFD_SITUATIONS)
        for (std::string_view q : FAKTOR_LRFD)
            lrfd[s(lr.kunci)][s(q)] = kunci(data, "lr_" + s(lr.kunci) + "_" + s(q));
    if (!o.contains("cn")) o["cn"] = project::CN_SITUASI;
    for (const auto& st : project::SITUATIONS) {
        const std::string k = s(st.kunci);
        o["fs"][k] = kunci(data, "fs_" + k);
        ls["s"][k] = kunci(data, "s_" + k);
        o["cn"][k] = Json{{"polygonal", kunci(data, "cnp_" + k)}, {"circular", kunci(data, "cnc_" + k)}};
    }
    o["methods_all"] = metode_semua;
}

void atur_metode(Json& metode_semua, std::string_view bentuk, std::string_view k, bool on) {
    Json& daftar = metode_semua[s(bentuk)];
    if (!daftar.is_array()) daftar = Json::array();
    auto it = std::find(daftar.begin(), daftar.end(), Json(s(k)));
    if (on && it == daftar.end()) daftar.push_back(s(k));
    if (!on && it != daftar.end()) daftar.erase(it);
}

std::string keterangan(std::string_view v) {
    if (v == "fs") return "FS \u2265 required FS of the design situation; soil parameters and loads are not reduced.";
    if (v == "limit") return "Utilization = \u03b3s/FS with tan \u03c6\u2032 and c\u2032 reduced by the factors.";
    if (v == "en1997")
        return "Partial factors of the design approach for permanent and transient situations; accidental and "
               "seismic situations use factors of 1.0.";
    if (v == "lrfd")
        return "\u03c6SS\u00b7Fpas \u2265 Fact: utilization = 1/(\u03c6SS\u00b7FS). Surcharges take ES / LL per slice "
               "(maximum where unfavourable); the soil weight is not factored.";
    if (v == "cn")
        return "FS \u2265 required FS of the design situation and of the slip-surface shape; soil parameters and "
               "loads are not reduced.";
    return {};
}

std::vector<std::string> nama_urut(const Json& sets) {
    std::vector<std::string> n;
    if (sets.is_object())
        for (auto it = sets.begin(); it != sets.end(); ++it) n.push_back(it.key());
    // std::string compares its chars as unsigned bytes (char_traits<char>::lt), and UTF-8
    // byte order is code point order.
    std::sort(n.begin(), n.end());
    return n;
}

std::optional<std::string> kunci_salah(const Json& set) {
    if (!set.is_object()) return std::string("options");
    for (std::string_view k : project::pengaturan::KUNCI) {
        auto it = set.find(s(k));
        if (it != set.end() && !nilai_sah(k, *it)) return s(k);
    }
    return std::nullopt;
}

}  // namespace kavreno::ui::opsi
