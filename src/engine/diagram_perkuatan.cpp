#include "diagram_perkuatan.hpp"

#include "dasar/errors.hpp"
#include "irisan_air.hpp"
#include "numerik.hpp"
#include "perkuatan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace kavreno::engine {

namespace {

constexpr double DERAJAT = 3.141592653589793 / 180.0;  // one multiplication converts degrees
constexpr double TAK_HINGGA = std::numeric_limits<double>::infinity();

using Json = nlohmann::ordered_json;

// --- reading the force rows -----------------------------------------------------------------

const Json& kunci_baris(const Json& g, std::size_t nomor, const char* kunci) {
    if (!g.is_object())
        throw TypeError("Reinforcement force row " + std::to_string(nomor) + " is not a record of named values.");
    const auto it = g.find(kunci);
    if (it == g.end())
        throw KeyError("Reinforcement force row " + std::to_string(nomor) + " has no key \"" + kunci + "\".");
    return *it;
}

[[noreturn]] void baris_salah(std::size_t nomor, const char* kunci, const char* harap) {
    throw TypeError("The key \"" + std::string(kunci) + "\" of reinforcement force row " + std::to_string(nomor) +
                    " is not " + harap + ".");
}

// Sorted ascending and without exact duplicates.
void urut_unik(std::vector<double>& v) {
    std::sort(v.begin(), v.end(), KurangNaN{});
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// --- one entry per kind: false when the element gets no entry ---------------------------------

bool isi_angkur(const Angkur& e, const std::vector<Titik>& alas, bool acting, EntriDiagram& out) {
    const double a = e.wajib(e.sudut, "sudut") * DERAJAT;
    const double arah = e.atau(e.arah, "arah", 1.0);
    const double ux = arah * std::cos(a);
    const double uy = -std::sin(a);
    const double Lb = e.atau(e.bebas, "bebas", 0.0);
    const double La = e.atau(e.akar, "akar", 0.0);
    const double P = e.wajib(e.gaya, "gaya");
    const double L = Lb + La;
    if (L <= 0) return false;

    // Seven stations over the free length and thirteen over the bond length.
    std::vector<double> ss;
    ss.reserve(20);
    for (int k = 0; k <= 6; ++k) ss.push_back((Lb * k) / 6);
    for (int k = 0; k <= 12; ++k) ss.push_back(Lb + (La * k) / 12);
    urut_unik(ss);

    const double x = e.wajib(e.x, "x");
    const double y = e.wajib(e.y, "y");
    out.pts.reserve(ss.size());
    out.N.reserve(ss.size());
    for (const double s : ss) {
        out.pts.push_back(Titik{x + ux * s, y + uy * s});
        // The prestress holds along the free length and falls to zero along the bond.
        out.N.push_back((s <= Lb + 1e-12 || La <= 0) ? P : P * std::max(0.0, 1.0 - (s - Lb) / La));
    }
    if (acting) out.cross = _potong_garis(Titik{x, y}, out.pts.back(), alas);
    return true;
}

template <class E>
bool isi_nail_geo(const E& e, const Model& m, const std::vector<Titik>& alas, bool acting, EntriDiagram& out) {
    constexpr bool geo = std::is_same_v<E, Geotekstil>;
    const double x1 = e.wajib(e.x1, "x1");
    const double y1 = e.wajib(e.y1, "y1");
    const double x2 = e.wajib(e.x2, "x2");
    const double y2 = e.wajib(e.y2, "y2");
    Titik p1{x1, y1}, p2{x2, y2};
    const double L = hypot_tepat(p2.x - p1.x, p2.y - p1.y);
    if (L <= 0 || !acting) return false;

    Titik X;
    if constexpr (!geo) {
        const std::optional<PotongIrisan> hk = _potong_irisan_pertama(p1, p2, alas);
        if (!hk) return false;
        X = Titik{hk->x, hk->y};
    } else {
        const std::optional<Potong> hit = _potong_segmen(p1, p2, alas);
        if (!hit) return false;
        X = Titik{hit->x, hit->y};
        // The same ground function as the analysis, so the orientation agrees with it.
        const FungsiPermukaan yp = [&m](double xx) { return y_polyline(m.permukaan, xx); };
        if (_dalam_massa(alas, yp, (X.x + p2.x) / 2, (X.y + p2.y) / 2)) std::swap(p1, p2);
    }
    const double sc = hypot_tepat(X.x - p1.x, X.y - p1.y);

    std::vector<double> ss;
    ss.reserve(N_STASIUN + 2);
    for (int k = 0; k <= N_STASIUN; ++k) ss.push_back((L * k) / N_STASIUN);
    ss.push_back(sc);
    urut_unik(ss);

    // The capacity of the element part a_ -> b_, by the rule that gave the force.
    auto cabut = [&](const Titik& a_, const Titik& b_) -> double {
        const double l = hypot_tepat(b_.x - a_.x, b_.y - a_.y);
        if constexpr (!geo) {
            (void)l;
            return _tp_integral(m, e, a_, b_);
        } else {
            const std::string_view md = e.atau(e.mode, "mode", "input");
            if (md == "calculate") {
                const double C = e.atau(e.C, "C", 0.8);
                return _cabut_geo_hitung(m, a_, b_, C);
            }
            if (md == "anchorage") {
                const double Rt = e.wajib(e.kuat_tarik, "kuat_tarik");
                const double lk = e.atau(e.lk, "lk", 1.0);
                return (l * Rt) / std::max(lk, 1e-9);
            }
            return e.wajib(e.cabut, "cabut") * l;
        }
    };

    out.pts.reserve(ss.size());
    out.N.reserve(ss.size());
    for (const double s : ss) {
        const Titik q = _titik(p1, p2, s, L);
        double v;
        if (s <= sc) {
            if constexpr (!geo) {
                const double Rf = e.atau(e.kepala, "kepala", 0.0);
                v = Rf + cabut(p1, q);
            } else {
                v = e.tetap.value_or(false) ? TAK_HINGGA : cabut(p1, q);
            }
        } else {
            v = cabut(q, p2);
        }
        out.pts.push_back(q);
        out.N.push_back(std::min(out.Nc, v));
    }
    out.cross = X;
    return true;
}

bool isi_tiang(const Tiang& e, const std::vector<Titik>& alas, bool acting, EntriDiagram& out) {
    if (!acting) return false;
    const double x = e.wajib(e.x, "x");
    const std::optional<double> yb = _y_alas(alas, x);
    // A pile outside the slip surface has no crossing to draw, whatever its row says.
    if (!yb) return false;
    out.cross = Titik{x, *yb};
    out.pts = {Titik{x, *yb}};
    out.N = {out.Nc};
    return true;
}

}  // namespace

Titik _titik(const Titik& p1, const Titik& p2, double s, double L) {
    return Titik{p1.x + ((p2.x - p1.x) * s) / L, p1.y + ((p2.y - p1.y) * s) / L};
}

std::optional<Titik> _potong_garis(const Titik& p1, const Titik& p2, const std::vector<Titik>& alas) {
    std::optional<Titik> best;
    double best_d = 0.0;
    for (std::size_t k = 0; k + 1 < alas.size(); ++k) {
        const std::optional<Titik> X = _potong_ruas(p1, p2, alas[k], alas[k + 1], 0.0);
        if (!X) continue;
        const double d = hypot_tepat(X->x - p1.x, X->y - p1.y);
        if (!best || d < best_d) {
            best = X;
            best_d = d;
        }
    }
    return best;
}

nlohmann::ordered_json EntriDiagram::ke_json() const {
    Json j = Json::object();
    j["type"] = type;
    j["no"] = no;
    j["kind"] = kind;
    Json p = Json::array();
    for (const Titik& t : pts) p.push_back(Json::array({t.x, t.y}));
    j["pts"] = std::move(p);
    j["N"] = N;
    j["cross"] = cross ? Json::array({cross->x, cross->y}) : Json(nullptr);
    j["Nc"] = Nc;
    return j;
}

std::vector<EntriDiagram> diagram(const Model& m, const std::vector<Titik>& alas_masuk, const std::vector<Json>& gaya) {
    std::vector<Titik> alas = alas_masuk;
    std::stable_sort(alas.begin(), alas.end(), [](const Titik& a, const Titik& b) {
        const KurangNaN kurang;
        if (kurang(a.x, b.x)) return true;
        if (kurang(b.x, a.x)) return false;
        return kurang(a.y, b.y);
    });

    std::vector<EntriDiagram> hasil;
    const std::size_t n = std::min(m.perkuatan.size(), gaya.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Elemen el = baca_elemen(m.perkuatan[i], i + 1);
        const Json& g = gaya[i];
        const std::size_t nomor = i + 1;
        const bool acting = kebenaran(kunci_baris(g, nomor, "acting"));
        double Nc = 0.0;
        if (acting) {
            const Json& pe = kunci_baris(g, nomor, "per_element");
            if (!pe.is_number()) baris_salah(nomor, "per_element", "a number");
            Nc = pe.get<double>();
        }
        const Json& type = kunci_baris(g, nomor, "type");
        if (!type.is_string()) baris_salah(nomor, "type", "a text");
        const Json& no = kunci_baris(g, nomor, "no");
        if (!no.is_number_integer()) baris_salah(nomor, "no", "a whole number");

        EntriDiagram entri;
        entri.type = type.get<std::string>();
        if (no.is_number_unsigned() && no.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            baris_salah(nomor, "no", "a whole number in range");
        entri.no = no.get<std::int64_t>();
        entri.Nc = Nc;
        const bool tiang = std::holds_alternative<Tiang>(el);
        entri.kind = tiang ? "shear" : "axial";

        bool ada = true;
        if (const auto* a = std::get_if<Angkur>(&el))
            ada = isi_angkur(*a, alas, acting, entri);
        else if (const auto* nl = std::get_if<Nail>(&el))
            ada = isi_nail_geo(*nl, m, alas, acting, entri);
        else if (const auto* gt = std::get_if<Geotekstil>(&el))
            ada = isi_nail_geo(*gt, m, alas, acting, entri);
        else if (const auto* p = std::get_if<Tiang>(&el))
            ada = isi_tiang(*p, alas, acting, entri);
        if (ada) hasil.push_back(std::move(entri));
    }
    return hasil;
}

}  // namespace kavreno::engine
