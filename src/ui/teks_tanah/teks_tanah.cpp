#include "teks_tanah.hpp"

#include "laporan/laporan_html.hpp"
#include "dasar/errors.hpp"
#include "dasar/teks.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/teks_utf8.hpp"
#include "project/core/turunan.hpp"
#include "project/core/units.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <cmath>
#include <numbers>

namespace kavreno::app {

using namespace kavreno::project;

namespace {

const Json& entri(const Json& d, std::string_view k) {
    static const Json kosong;
    const Json* v = d.is_object() ? cari(d, k) : nullptr;
    return v ? *v : kosong;
}

// A stored number in the "%g" form of p significant digits; anything else as its text.
std::string g(const Json& v, int p) {
    if (v.is_number()) return teks_g(v.get<double>(), p);
    if (v.is_null()) return "";
    return teks_nilai(v);
}

std::string tampil(const Json& v) { return ui::fmt_num(v); }

bool total(const Json& m) { return benar(entri(m, "total")); }

// A finite number, or none.
std::optional<double> bil(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double x = v.get<double>();
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

std::string teks_nama(const Json& m) {
    const Json& n = entri(m, "name");
    return n.is_null() ? "" : teks_nilai(n);
}

}  // namespace

std::string teks_kekuatan(const Json& m, std::string_view system) {
    const std::string su = u(system, "stress");
    if (total(m)) return "cu " + g(entri(m, "c"), 4) + " " + su;
    return "c\u2032 " + g(entri(m, "c"), 4) + " " + su + " \u00b7 \u03c6\u2032 " + g(entri(m, "phi"), 6) + "\u00b0";
}

bool tanah_lengkap(const Json& m) {
    const auto ga = bil(entri(m, "gamma"));
    const auto gs = bil(entri(m, "gamma_sat"));
    const auto phi = bil(entri(m, "phi"));
    return ga && gs && phi && *ga > 0 && *gs > 0 && *phi >= 0 && *phi < 90;
}

std::string status_tanah(const Json& m) { return tanah_lengkap(m) ? "OK" : "Incomplete"; }

std::string kartu_tanah(const Json& m, std::string_view system, double gamma_w) {
    const std::string uw = u(system, "unit_weight");
    const std::string us = u(system, "stress");
    std::vector<std::string> baris;
    baris.push_back("<b>" + html_escape(teks_nama(m)) + "</b>");
    const bool t = total(m);
    baris.push_back(html_escape(t ? "Total stress (pore pressure ignored)" : "Effective stress"));
    baris.push_back("<br><b>Unit weights</b>");
    if (t) {
        baris.push_back("\u03b3: " + tampil(entri(m, "gamma")) + " " + uw + " (also below water)");
    } else {
        baris.push_back("\u03b3: " + tampil(entri(m, "gamma")) + " " + uw);
        std::string gsat;
        try {
            gsat = tampil(Json(gamma_sat_tanah(m, gamma_w)));
        } catch (const kavreno::Error&) {
            // A missing or unreadable value is shown as stored; the status says Incomplete.
            gsat = tampil(entri(m, "gamma_sat"));
        }
        baris.push_back("\u03b3sat: " + gsat + " " + uw +
                        (benar(entri(m, "sat_from_porosity")) ? " (from porosity)" : ""));
    }
    baris.push_back("<br><b>Strength</b>");
    if (t) {
        baris.push_back("Undrained cohesion cu: " + tampil(entri(m, "c")) + " " + us);
        baris.push_back("\u03c6 = 0 (undrained)");
    } else {
        baris.push_back("Cohesion c\u2032: " + tampil(entri(m, "c")) + " " + us);
        baris.push_back("Friction angle \u03c6\u2032: " + tampil(entri(m, "phi")) + "\u00b0");
    }
    std::string out;
    for (std::size_t i = 0; i < baris.size(); ++i) out += (i ? "<br>" : "") + baris[i];
    return out;
}

Json tanah_tampil(const Json& soils, std::string_view system) {
    Json p = new_project();
    p["materials"] = soils;
    return convert(p, system)["materials"];
}

Json tanah_baru(std::size_t n, std::string_view system) {
    Json m = material("Soil " + std::to_string(n + 1), SOIL_COLORS[n % SOIL_COLORS.size()]);
    return tanah_tampil(Json::array({std::move(m)}), system)[0];
}

Json tanah_impor(const Json& draft, const Json& source, std::string_view system) {
    const std::size_t n = daftar(kunci(draft, "materials")).size();
    const Json semua = tanah_dari(draft, source);
    const Json& mats = daftar(kunci(semua, "materials"));
    Json baru = Json::array();
    for (std::size_t i = n; i < mats.size(); ++i) baru.push_back(mats[i]);
    return tanah_tampil(baru, system);
}

namespace {

// The piezometric surface a stored value names (a fraction the one it truncates to); 0 for
// what names none.
std::int64_t nomor_piezo(const Json& pz) {
    if (pz.is_number() && std::isfinite(pz.get<double>())) {
        // Beyond 64 bits a value names no surface either (and would not convert).
        if (pz.is_number_unsigned()) return pz.get<std::uint64_t>() > 9223372036854775807u ? -1 : ke_int(pz);
        return pz.is_number_float() && std::fabs(pz.get<double>()) >= 9223372036854775808.0 ? -1 : ke_int(pz);
    }
    if (pz.is_boolean()) return pz.get<bool>() ? 1 : 0;
    if (pz.is_string()) return baca_int(pz.get<std::string>()).value_or(0);
    return 0;
}

}  // namespace

Json salinan_kerja(const Json& m, std::size_t n_piezo) {
    Json c = m.is_object() ? m : Json::object();
    const Json& pz = entri(c, "piezo");
    const std::int64_t k = nomor_piezo(pz);
    if (k < 0 || k > static_cast<std::int64_t>(n_piezo)) {
        c["piezo"] = 0;
    } else if (pz.is_number_float()) {
        // The choice shows the surface the stored number names (1.9 names surface 1); the
        // number itself goes back as it stands unless another surface is chosen.
        c["_piezo"] = pz;
        c["piezo"] = k;
    } else if (!pz.is_number_integer()) {
        c["piezo"] = k;
    }
    c["_ss"] = total(m) ? "total" : "effective";
    c["_uplift"] = benar(entri(m, "sat_from_porosity")) ? "porosity" : "standard";
    c["_cu"] = entri(m, "c").is_null() ? Json(0.0) : entri(m, "c");
    return c;
}

Json selesaikan_tanah(Json c) {
    const bool t = entri(c, "_ss") == "total";
    c["total"] = t;
    c["sat_from_porosity"] = entri(c, "_uplift") == "porosity";
    if (t) c["c"] = entri(c, "_cu");
    if (const auto it = c.find("_piezo"); it != c.end()) {
        if (entri(c, "piezo") == Json(nomor_piezo(*it))) c["piezo"] = *it;
        c.erase(it);
    }
    c.erase("_ss");
    c.erase("_uplift");
    c.erase("_cu");
    return c;
}

Json pilihan_piezo(const Json& surfaces) {
    Json out = Json::array({Json::array({0, "Project water"})});
    if (!surfaces.is_array()) return out;
    for (std::size_t k = 1; k <= surfaces.size(); ++k) {
        std::string label = "Surface " + std::to_string(k);
        const Json& n = entri(surfaces[k - 1], "name");
        if (n.is_string() && !n.get<std::string>().empty()) label += ": " + n.get<std::string>();
        out.push_back(Json::array({static_cast<std::int64_t>(k), label}));
    }
    return out;
}

double nilai_(const Json& copy, std::string_view k) {
    const Json& v = entri(copy, k);
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string t = dasar::potong_tepi(v.get<std::string>(), " \t\n\r");
        if (t.empty()) return 0.0;
        return baca_angka(t).value_or(0.0);
    }
    return 0.0;
}

std::map<std::string, std::string> alasan_tanah(const Json& copy, std::string_view water_type, bool ada_piezo) {
    std::map<std::string, std::string> r;
    if (entri(copy, "_ss") == "total") {
        for (const char* k : {"X", "own_ru", "ru", "piezo", "uc", "foliation", "fol_from", "fol_to", "fol_c", "fol_phi",
                              "_uplift", "gamma_sat", "gamma_s", "porosity"})
            r[k] = std::string(ALASAN_TOTAL);
        return r;
    }
    if (water_type != "drawdown") r["X"] = "Used by the water type Rapid drawdown only.";
    if (water_type != "ru") r["own_ru"] = "Used by the water type Coefficient Ru only.";
    if (water_type != "ru" || !benar(entri(copy, "own_ru")))
        r["ru"] = "Tick Own coefficient Ru (water type Coefficient Ru).";
    if (!ada_piezo) r["piezo"] = "Add piezometric surfaces in Water (tab Piezometric surfaces).";
    if (!benar(entri(copy, "foliation")))
        for (const char* k : {"fol_from", "fol_to", "fol_c", "fol_phi"}) r[k] = "Tick Foliation to use these values.";
    return r;
}

std::vector<TandaWajib> tanda_wajib_tanah(const Json& copy) {
    const bool t = entri(copy, "_ss") == "total";
    const bool por = entri(copy, "_uplift") == "porosity";
    // White space alone is no name; a missing name counts as empty.
    const bool tanpa_nama = potong_spasi(teks_nama(copy)).empty();
    const bool tanpa_kuat = !t && nilai_(copy, "c") <= 0 && nilai_(copy, "phi") <= 0;
    const std::string kuat = "cohesion c\u2032 or friction angle \u03c6\u2032 (the soil has no strength)";
    return {
        {"name", tanpa_nama, "a name for the soil"},
        {"gamma", nilai_(copy, "gamma") <= 0, "unit weight \u03b3 greater than 0"},
        {"gamma_sat", !por && nilai_(copy, "gamma_sat") <= 0, "saturated unit weight \u03b3sat greater than 0"},
        {"gamma_s", por && nilai_(copy, "gamma_s") <= 0, "unit weight of solids \u03b3s"},
        {"c", tanpa_kuat, kuat},
        {"phi", tanpa_kuat, kuat},
        {"_cu", t && nilai_(copy, "_cu") <= 0, "undrained cohesion cu greater than 0"},
    };
}

GarisKuat garis_kekuatan(const Json& copy, std::string_view system) {
    const double smax = 200.0 * factor(system, "stress");
    GarisKuat out;
    if (entri(copy, "_ss") == "total") {
        const auto cu = bil(entri(copy, "_cu"));
        if (!cu) return out;
        out.titik = std::vector<std::pair<double, double>>{{0.0, *cu}, {smax, *cu}};
        out.caption = "\u03c4 = cu (undrained, \u03c6 = 0)";
        return out;
    }
    const auto c = bil(entri(copy, "c"));
    const auto phi = bil(entri(copy, "phi"));
    if (!c || !phi) return out;
    std::string cap = "\u03c4 = c\u2032 + \u03c3\u2032\u00b7tan \u03c6\u2032";
    if (benar(entri(copy, "foliation"))) {
        const auto a = bil(entri(copy, "fol_from"));
        const auto b = bil(entri(copy, "fol_to"));
        if (!a || !b) return out;
        cap += " (foliation applies to bases inclined " + teks_g(*a) + "\u00b0 \u2026 " + teks_g(*b) + "\u00b0)";
    }
    const double t = std::tan(*phi * std::numbers::pi / 180.0);
    out.titik = std::vector<std::pair<double, double>>{{0.0, *c}, {smax, *c + smax * t}};
    out.caption = cap;
    return out;
}

std::string info_gsat(const Json& copy, const Json& gamma_w, std::string_view system) {
    const Json gw = gamma_w.is_null() ? Json(10.0) : gamma_w;
    const Json& n_d = entri(copy, "porosity");
    const Json& gs_d = entri(copy, "gamma_s");
    const Json n = n_d.is_null() ? Json(0.4) : n_d;
    const Json gs = gs_d.is_null() ? Json(0.0) : gs_d;
    if (!n.is_number() || !gs.is_number() || !gw.is_number()) return "";
    const double nn = n.get<double>();
    const double v = (1.0 - nn) * gs.get<double>() + nn * gw.get<double>();
    if (std::isnan(v)) return "";
    return "<b>Saturated unit weight</b><br>\u03b3<sub>sat</sub> = (1 \u2212 n)\u00b7\u03b3<sub>s</sub> + "
           "n\u00b7\u03b3<sub>w</sub> = <b>" +
           teks_tetap(v, 2) + " " + u(system, "unit_weight") + "</b>";
}

std::string catatan_tahap(const Json& project, const Json& assign) {
    const Json& s = entri(project, "stage");
    const std::int64_t k0 = s.is_number() && std::isfinite(s.get<double>()) ? ke_int(s) : 0;
    if (k0 <= 0) return "";
    const Json& st = entri(project, "stages");
    const Json prev = st.is_array() && static_cast<std::size_t>(k0 - 1) < st.size() ? st[k0 - 1] : Json::object();
    const Json& nm = entri(prev, "name");
    const std::string label =
        nm.is_string() && !nm.get<std::string>().empty() ? nm.get<std::string>() : "Stage " + std::to_string(k0);
    const Json& pa = entri(prev, "assign");
    const Json lama = pa.is_array() ? pa : Json::array();
    std::string ubah;
    if (assign.is_array())
        for (std::size_t k = 0; k < assign.size(); ++k)
            if (k >= lama.size() || assign[k] != lama[k]) ubah += (ubah.empty() ? "L" : ", L") + std::to_string(k + 1);
    if (ubah.empty()) return "Same soils as " + label + ".";
    return "Changed since " + label + ": " + ubah + ".";
}

std::vector<std::string> detail_lapisan(const Json& draft, std::size_t n, std::string_view system) {
    std::vector<std::string> out;
    if (ada_dasar(draft)) {
        const Json& base = entri(entri(draft, "geometry"), "base");
        const Json& lapis = entri(base, "layers");
        const auto top = bil(entri(base, "top"));
        const std::string ul = u(system, "length");
        double jumlah = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::optional<double> t = k < lapis.size() ? bil(lapis[k]) : std::nullopt;
            // A layer without its own thickness has no elevations to show.
            if (!top || !t) {
                out.emplace_back();
                continue;
            }
            const double za = *top - jumlah;
            out.push_back("z " + ui::fmt_num(za) + " \u2192 " + ui::fmt_num(za - *t) + " " + ul);
            jumlah += *t;
        }
        return out;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::string atas = k == 0 ? "ground surface" : "interface " + std::to_string(k + 1);
        const std::string bawah = k + 1 < n ? "interface " + std::to_string(k + 2) : "model bottom";
        out.push_back(atas + " \u2192 " + bawah);
    }
    return out;
}

}  // namespace kavreno::app
