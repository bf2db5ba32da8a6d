#include "ui/elemen/elemen_hitung.hpp"

#include "dasar/errors.hpp"
#include "engine/model.hpp"
#include "engine/numerik.hpp"
#include "engine/perkuatan.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/geometri.hpp"
#include "project/core/konversi.hpp"
#include "project/core/proyek.hpp"
#include "project/core/teks_utf8.hpp"
#include "project/core/units.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace kavreno::ui {

namespace {

constexpr double PI = 3.141592653589793;  // the double nearest pi

// A number of the record: the default when the key is missing, TypeError when the value
// is no number.
double angka(const Json& d, const char* key, double bawaan) {
    auto it = d.find(key);
    if (it == d.end()) return bawaan;
    if (!it->is_number()) throw TypeError("'" + std::string(key) + "' is not a number.");
    return it->get<double>();
}

// A value read as a floating value: numbers as they are, texts that spell a number, a
// truth value as 1 or 0; UserError for other texts, TypeError for anything else.
double sebagai_angka(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string()) {
        const std::string t(project::potong_spasi(v.get_ref<const std::string&>()));
        if (auto x = project::baca_angka(t)) return *x;
        throw UserError("could not convert string to float: '" + v.get<std::string>() + "'");
    }
    throw TypeError("A number is expected, not " + project::teks_nilai(v) + ".");
}

double angka_f(const Json& d, const char* key, double bawaan) {
    auto it = d.find(key);
    return it == d.end() ? bawaan : sebagai_angka(*it);
}

double wajib(const Json& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) throw KeyError("'" + std::string(key) + "'");
    if (!it->is_number()) throw TypeError("'" + std::string(key) + "' is not a number.");
    return it->get<double>();
}

std::string teks_atau(const Json& d, const char* key, const char* bawaan) {
    auto it = d.find(key);
    if (it == d.end()) return bawaan;
    return it->is_string() ? it->get<std::string>() : project::teks_nilai(*it);
}

double radian(double derajat) { return derajat * (PI / 180.0); }

template <class F>
IsiKotak atau_pesan(F&& hitung, const char* pesan) {
    try {
        return IsiKotak{true, hitung()};
    } catch (const std::exception&) {
        // The user completes the input; the next refresh computes again.
        return IsiKotak{true, std::string(pesan)};
    }
}

}  // namespace

std::string desimal(double v, int n) { return project::teks_tetap(v, n); }

Json _nail_kanon(const Json& data, std::string_view sy) {
    static const std::pair<const char*, const char*> BESARAN[] = {
        {"x", "length"},          {"y", "length"},        {"length", "length"}, {"spacing", "length"},
        {"diameter", "length"},   {"bar_diameter", "length"}, {"bond", "stress"}, {"fy", "stress"},
        {"pullout", "line_force"}, {"strength", "force"},  {"head", "force"},
    };
    Json c = data;
    if (!c.is_object()) return c;
    for (const auto& [k, q] : BESARAN) {
        auto it = c.find(k);
        if (it != c.end() && it->is_number()) *it = it->get<double>() / project::factor(sy, q);
    }
    return c;
}

IsiKotak rt_hitung(const Json& data, std::string_view sy) {
    auto it = data.find("strength_mode");
    if (it == data.end() || *it != "bar") return {};
    return atau_pesan(
        [&] {
            const Json c = _nail_kanon(data, sy);
            const double ds = angka(c, "bar_diameter", 0.0);
            const double fy = angka(c, "fy", 0.0);
            const double Rt = PI * (ds * ds) / 4.0 * fy;
            return "<b>Tensile strength of the bar</b><br>R<sub>t</sub> = \u03c0\u00b7d<sub>s</sub>\u00b2/4\u00b7f<sub>y</sub> = <b>" +
                   desimal(Rt * project::factor(sy, "force")) + " " + project::u(sy, "force") + "</b>";
        },
        "Tensile strength of the bar: enter the bar diameter and strength as numbers.");
}

IsiKotak tp_hitung(const Json& data, std::string_view sy, const Kanon& kanon) {
    const std::string mode = teks_atau(data, "pullout_mode", "input");
    if (mode == "input") return {};
    const double ff = project::factor(sy, "line_force");
    const std::string lbl = project::u(sy, "line_force");
    if (mode == "bond")
        return atau_pesan(
            [&] {
                const Json c = _nail_kanon(data, sy);
                const double Tp = PI * angka(c, "diameter", 0.0) * angka(c, "bond", 0.0);
                return "<b>Pull-out resistance</b><br>T<sub>p</sub> = \u03c0\u00b7d\u00b7q<sub>s</sub> = <b>" +
                       desimal(Tp * ff) + " " + lbl + "</b>";
            },
            "Pull-out resistance: enter the hole diameter and the bond strength as numbers.");
    return atau_pesan(
        [&] {
            const Json c = _nail_kanon(data, sy);
            const Json p = kanon();
            const engine::Model m = project::to_engine(p).first;
            const double L1 = std::max(angka(c, "length", 1.0), 1.0);
            const double s = project::arah_elemen(p, c, L1);
            const double a = radian(angka(c, "angle", 0.0));
            engine::Nail e;
            e.d = {engine::Keadaan::ada, angka(c, "diameter", 0.1)};
            e.mode = {engine::Keadaan::ada, mode};
            const double L = angka(c, "length", 0.0);
            const double x0 = wajib(c, "x"), y0 = wajib(c, "y");
            std::vector<double> tp;
            for (int k = 0; k < 10; ++k) {
                const double t = (k + 0.5) / 10 * L;
                const double x = x0 + s * t * std::cos(a);
                const double y = y0 - t * std::sin(a);
                tp.push_back(engine::_tp_titik(m, e, x, y));
            }
            std::string rumus;
            if (mode == "soil_bond") rumus = "\u03c0\u00b7d\u00b7c of the soil";
            else if (mode == "effective")
                rumus = "\u03c0\u00b7d\u00b7(K<sub>\u03b1</sub>\u00b7\u03c3\u2032<sub>z</sub>\u00b7tan \u03c6 + c)";
            else if (mode == "ha6894") rumus = "\u03c0\u00b7d\u00b7(\u03c3<sub>n</sub>\u00b7tan \u03c6 + c), HA 68/94";
            else throw KeyError("'" + mode + "'");
            const double rata = engine::jumlah_kompensasi(tp.data(), tp.size()) / 10.0;
            const auto [lo, hi] = std::minmax_element(tp.begin(), tp.end());
            return "<b>Pull-out resistance along the nail</b><br>T<sub>p</sub> = " + rumus + "<br>mean <b>" +
                   desimal(rata * ff) + " " + lbl + "</b> \u00b7 from " + desimal(*lo * ff) + " to " +
                   desimal(*hi * ff) + " " + lbl;
        },
        "Pull-out resistance: complete the geometry and the soils to compute it.");
}

IsiKotak bearing(const Json& data, std::string_view sy, double fl, const Kanon& kanon) {
    auto it = data.find("capacity_mode");
    const std::string mode = it != data.end() && it->is_string() ? it->get<std::string>() : "";
    const std::string uL = project::u(sy, "length"), uLF = project::u(sy, "line_force");
    if (mode == "anchorage")
        return atau_pesan(
            [&] {
                const double lk = angka_f(data, "anchorage", 0.0);
                const double Rt = angka_f(data, "strength", 0.0);
                std::string s = "<b>Pull-out from the anchorage length</b><br>F = l / l<sub>k</sub> \u00b7 R<sub>t</sub>: ";
                if (lk > 0)
                    s += "<b>" + desimal(Rt / lk) + " " + uLF + "</b> per " + uL + " embedded, R<sub>t</sub> = " +
                         desimal(Rt) + " " + uLF + " reached at l = l<sub>k</sub> = " + desimal(lk) + " " + uL;
                else s += "enter a positive anchorage length.";
                return s;
            },
            "Pull-out from the anchorage length: enter the anchorage length and the strength as numbers.");
    if (mode != "calculate") return {};
    return atau_pesan(
        [&] {
            const engine::Model m = project::to_engine(kanon()).first;
            const double xm = (wajib(data, "x1") + wajib(data, "x2")) / 2 / fl;
            const double ym = (wajib(data, "y1") + wajib(data, "y2")) / 2 / fl;
            const double sig = m.sigma_v(xm, ym);
            const engine::Tanah* t = m.tanah_di(xm, ym);
            if (!t) t = m.tanah_terdekat_nonkaku(xm, ym);
            const double phi = t ? t->phi : 0.0;
            const double C = angka_f(data, "C", 0.0);
            const double Tp = 2.0 * sig * std::tan(radian(phi)) * C;
            const double Rt = angka_f(data, "strength", 0.0) / project::factor(sy, "line_force");
            const double Ln = Tp > 0 ? Rt / Tp : std::numeric_limits<double>::infinity();
            const double fs = project::factor(sy, "stress");
            const std::string uS = project::u(sy, "stress");
            std::string s = "<b>Bearing capacity at the middle</b><br>\u03c3 = " + desimal(sig * fs) + " " + uS +
                            " \u00b7 \u03c6 = " + desimal(phi, 1) + "\u00b0 \u00b7 C = " + desimal(C) +
                            "<br>T<sub>p</sub> = 2\u00b7\u03c3\u00b7tan \u03c6\u00b7C = <b>" + desimal(Tp * fs) + " " + uS +
                            "</b> (per metre embedded)<br>";
            if (std::isfinite(Ln)) s += "Length needed for R<sub>t</sub>: " + desimal(Ln * fl) + " " + uL;
            else s += "R<sub>t</sub> cannot be reached by pull-out here.";
            return s;
        },
        "Bearing capacity: complete the geometry and the soils to compute it.");
}

std::string teks_panjang(const Json& data, std::string_view sy) {
    double v[4];
    const char* k[4] = {"x1", "y1", "x2", "y2"};
    for (int i = 0; i < 4; ++i) {
        auto it = data.find(k[i]);
        if (it == data.end() || !it->is_number()) return {};
        v[i] = it->get<double>();
    }
    const double L = engine::hypot_tepat(v[2] - v[0], v[3] - v[1]);
    return "Length L = " + fmt_num(L) + " " + project::u(sy, "length");
}

Perpanjangan perpanjang(const Json& data, bool kiri, double fl, const Kanon& kanon) {
    const double x1 = wajib(data, "x1"), y1 = wajib(data, "y1"), x2 = wajib(data, "x2"), y2 = wajib(data, "y2");
    Perpanjangan h;
    engine::Titik gerak{x1, y1}, tetap{x2, y2};
    h.kx = "x1";
    h.ky = "y1";
    if ((x1 > x2) == kiri) {
        std::swap(gerak, tetap);
        h.kx = "x2";
        h.ky = "y2";
    }
    try {
        const engine::Titik q =
            project::perpanjang_perkuatan(kanon(), {gerak.x / fl, gerak.y / fl}, {tetap.x / fl, tetap.y / fl});
        h.x = project::bulat_desimal(q.x * fl, 4);
        h.y = project::bulat_desimal(q.y * fl, 4);
    } catch (const UserError& e) {
        h.pesan = e.what();
    }
    return h;
}

double y_di_tanah(const Json& data, double fl, const Kanon& kanon) {
    const engine::Polyline s = project::permukaan_tahap(kanon());
    const double h = engine::y_polyline(s, wajib(data, "x") / fl);
    return project::bulat_desimal(h * fl, 3);
}

std::optional<double> y_awal_tiang(const Json& data, double fl, const Kanon& kanon) {
    try {
        Json R = data;
        R["x"] = wajib(data, "x") / fl;
        R["y"] = nullptr;
        return project::bulat_desimal(project::kepala_tiang(kanon(), R) * fl, 3);
    } catch (const std::exception&) {
        // A draft that cannot give its ground (or a pile without x) opens with the head
        // empty for the user to enter.
        return std::nullopt;
    }
}

Json demand_tampil(const project::TabelGeser& tabel, std::string_view sy) {
    const double fl = project::factor(sy, "length");
    Json a = Json::array();
    for (const auto& [Ls, T] : tabel) a.push_back(Json::array({Ls * fl, T * project::factor(sy, "force")}));
    return a;
}

namespace {

std::vector<std::pair<double, double>> baris_tabel(const Json& dem) {
    std::vector<std::pair<double, double>> out;
    for (const Json& r : dem) {
        if (!r.is_array() || r.size() < 2) throw IndexError("A row of the shear-demand table is too short.");
        if (!r[0].is_number() || !r[1].is_number()) throw TypeError("A row of the shear-demand table is not numeric.");
        out.emplace_back(r[0].get<double>(), r[1].get<double>());
    }
    return out;
}

}  // namespace

std::string teks_geser_di(const Json& demand, double factor, double dalam, std::string_view sy) {
    const double fl = project::factor(sy, "length");
    const double ff = project::factor(sy, "force");
    engine::TabelGeser kan;
    for (const auto& [Ls, T] : baris_tabel(demand)) kan.emplace_back(Ls / fl, T / ff);
    const double T = factor * engine::geser_tabel(kan, dalam);
    return "<br>At the current slip surface (depth " + desimal(dalam * fl) + " " + project::u(sy, "length") +
           "): T = <b>" + desimal(T * ff) + " " + project::u(sy, "force") + "</b> per pile";
}

IsiKotak tabel_info(const Json& data, std::string_view sy, double fl, const Kanon& kanon) {
    auto it = data.find("distribution");
    if (it == data.end() || *it != "table") return {};
    const std::string ul = project::u(sy, "length"), uf = project::u(sy, "force");
    Json dem = Json::array();
    if (auto d = data.find("demand"); d != data.end() && d->is_array()) dem = *d;
    if (dem.empty()) return {true, std::string("<b>Shear demand table</b><br>No table yet: import it from Pondrix.")};
    std::vector<std::pair<double, double>> rows;
    try {
        rows = baris_tabel(dem);
    } catch (const std::exception&) {
        return {true, std::string("<b>Shear demand table</b><br>The stored table cannot be read: import it again.")};
    }
    double tmin = rows.front().second, tmax = rows.front().second;
    for (const auto& r : rows) {
        tmin = std::min(tmin, r.second);
        tmax = std::max(tmax, r.second);
    }
    std::string teks = "<b>Shear demand table</b><br>" + project::teks_int(static_cast<std::int64_t>(rows.size())) +
                       " rows, slip-surface depth " + desimal(rows.front().first) + " to " + desimal(rows.back().first) +
                       " " + ul + ", shear " + desimal(tmin) + " to " + desimal(tmax) + " " + uf;
    try {
        Json p = kanon();
        Json baris = project::ROW_EXTRA.at("piles");
        baris["x"] = wajib(data, "x") / fl;
        baris["length"] = wajib(data, "length") / fl;
        baris["spacing"] = std::max(wajib(data, "spacing") / fl, 1e-9);
        baris["shear"] = 0.0;
        auto y = data.find("y");
        baris["y"] = y != data.end() && !y->is_null() ? Json(sebagai_angka(*y) / fl) : Json(nullptr);
        p["reinforcement"]["piles"] = Json::array({baris});
        const Json k = project::kedalaman_gelincir(p, nullptr);
        const Json dalam = k.empty() ? Json(nullptr) : k[0]["depth"];
        if (dalam.is_number()) {
            const double faktor = angka_f(data, "factor", 1.0);
            teks += teks_geser_di(dem, faktor, dalam.get<double>(), sy);
        }
    } catch (const Error&) {
        // The summary alone: the line of the current slip surface needs a complete pile and
        // a stage whose slip surface can be built.
    }
    return {true, teks};
}

}  // namespace kavreno::ui
