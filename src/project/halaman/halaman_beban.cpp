/*
 * Supplies starting values for load records and decides, from the key of the seismic standard,
 * which formula, factor rows, picture and greying reason the earthquake tab gets. The functions
 * hold no state and work from their arguments and constant tables, so they can be called in any
 * order. Several of them compare the same standard keys separately, so a new key has to be
 * considered in each. A key they do not know gets no formula text but still falls through to the
 * default picture.
 */
#include "halaman_beban.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/proyek.hpp"

#include <algorithm>
#include <initializer_list>

namespace kavreno::project {

namespace {

bool salah_satu(std::string_view s, std::initializer_list<std::string_view> daftar) {
    return std::find(daftar.begin(), daftar.end(), s) != daftar.end();
}

}  // namespace

Json beban_baru(std::string_view jenis) {
    Json b{{"name", ""}, {"type", std::string(jenis)}, {"kind", "permanent"}, {"x1", 0.0},
          {"x2", 1.0},  {"q", 0.0},                   {"q2", 0.0},           {"angle", 0.0}};
    // These four fields take their starting values from the shared ROW_EXTRA table; at() throws if
    // the table lacks one of them, so the keys here and there must match.
    const Json& lain = ROW_EXTRA.at("surcharges");
    for (const char* k : {"width", "length", "location", "z"}) b[k] = lain.at(k);
    return b;
}

void lengkapi_beban(Json& ld) {
    if (!ld.is_object()) ld = Json::object();
    // The defaults are held in a named copy because items() refers to the object it walks; a
    // temporary project would be gone before the loop ran.
    const Json baku = new_project().at("loads");
    for (const auto& [k, v] : baku.items())
        if (k != "surcharges" && k != "earthquake" && !ld.contains(k)) ld[k] = v;
}

std::string rumus_gempa(std::string_view standar) {
    for (const auto& [k, teks] : RUMUS)
        if (k == standar) {
            std::string s(teks);
            if (k != "standard") s += " Sarma uses the coefficients without a height distribution.";
            return s;
        }
    return {};
}

bool baris_standar_tampil(std::string_view kunci, std::string_view st) {
    if (kunci == "ci") return st != "standard";
    if (kunci == "cz") return salah_satu(st, {"gb50111", "nb35047", "jtg_b02"});
    if (kunci == "c0") return salah_satu(st, {"gb50111", "nb35047"});
    if (kunci == "alpha_w" || kunci == "a_g") return st == "gb50330";
    if (salah_satu(kunci, {"nb_shape", "nb_b", "nb_a"})) return st == "nb35047";
    // Keys not tested above show under every standard. Under "jtg_b02", for example, ci and cz
    // show but c0 does not.
    return true;
}

std::string_view ilustrasi_gempa(std::string_view st) {
    if (st == "nb35047") return "quake-alpha";
    if (st == "jtg_b02") return "quake-psi";
    return "quake";
}

std::optional<std::string_view> alasan_gempa(std::string_view kunci, bool on, std::string_view st,
                                             std::string_view kv_mode) {
    // The order sets which reason wins: an unticked analysis hides the other two, and under
    // "gb50330" kv gets the αw and ag sentence even when kv_mode would grey it as well.
    if (!on) return ALASAN_CENTANG;
    if (st == "gb50330") return std::string_view("GB 50330 uses αw and ag.");
    if (kunci == "kv" && kv_mode != "input") return std::string_view("Kv follows ±2/3 Kh.");
    return std::nullopt;
}

bool koef_tampil(bool on, std::string_view st, std::string_view kv_mode) {
    return on && (st != "standard" || kv_mode != "input");
}

std::string teks_koef_gempa(const GempaEngine& g) {
    std::string s = "<b>Coefficients used in the analysis</b><br>K<sub>h</sub> = <b>" + teks_tetap(g.Kh, 4) +
                    "</b> · K<sub>v</sub> = <b>" + teks_tetap(g.Kv, 4) + "</b>";
    // The "jtg" range is fixed text, while "nb" prints the distribution's own b for the bottom and
    // a for the top. Without a distribution only Kh and Kv appear.
    if (g.sebaran && g.sebaran->tag == "jtg") s += " · × ψ<sub>i</sub> 1.0 to 1.6 over the height";
    else if (g.sebaran && g.sebaran->tag == "nb")
        s += " · × α<sub>i</sub> " + teks_tetap(g.sebaran->b, 2) + " (bottom) to " + teks_tetap(g.sebaran->a, 2) +
             " (top)";
    return s;
}

std::pair<double, double> koef_en1998(double alpha, double S, double R, double rasio_avg, bool ke_atas) {
    const auto [kh, kv] = kh_kv_en1998(alpha, S, R, rasio_avg);
    // 0 - kv: no negative zero in the form when α is 0.
    return {kh, ke_atas ? kv : 0.0 - kv};
}

}  // namespace kavreno::project
