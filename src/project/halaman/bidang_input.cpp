#include "project/halaman/bidang_input.hpp"

#include "engine/cari.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/model.hpp"
#include "project/dokumen/angka.hpp"
#include "project/dokumen/dokumen.hpp"
#include "project/dokumen/konversi.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <variant>
#include <vector>

namespace kavreno::project {

namespace {

bool dalam(const Dok& a, const char* k, std::int64_t i) {
    const Dok& d = daftar_atau(a, k);
    if (!d.is_array()) return false;
    for (const Dok& v : d)
        if (v.is_number() && v == Dok(i)) return true;
    return false;
}

// NaN sorts after every number, so the order is strict and weak whatever the rows hold.
bool sebelum(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

}  // namespace

Dok baris_poligon(const Dok& a) {
    Dok rows = Dok::array();
    const Dok& poli = daftar_atau(a, "polygon");
    if (!poli.is_array()) return rows;
    for (std::size_t i = 0; i < poli.size(); ++i) {
        const Dok& t = poli[i];
        const auto k = static_cast<std::int64_t>(i);
        const int fix = dalam(a, "fixed_points", k)    ? 1
                        : dalam(a, "x_only_points", k) ? 2
                        : dalam(a, "y_only_points", k) ? 3
                                                       : 0;
        rows.push_back(Dok{{"x", angka(item(t, 0))}, {"y", angka(item(t, 1))}, {"fix", fix}});
    }
    return rows;
}

void sync_poli(Dok& a, const Dok& rows) {
    std::vector<std::size_t> urut(rows.is_array() ? rows.size() : 0);
    std::iota(urut.begin(), urut.end(), std::size_t{0});
    std::vector<double> xs;
    xs.reserve(urut.size());
    for (std::size_t i : urut) xs.push_back(angka(kunci(rows[i], "x")));
    std::stable_sort(urut.begin(), urut.end(), [&](std::size_t i, std::size_t j) { return sebelum(xs[i], xs[j]); });
    Dok poli = Dok::array(), tetap = Dok::array(), x_saja = Dok::array(), y_saja = Dok::array();
    for (std::size_t pos = 0; pos < urut.size(); ++pos) {
        const Dok& r = rows[urut[pos]];
        poli.push_back(Dok::array({kunci(r, "x"), kunci(r, "y")}));
        const Dok* f = cari(r, "fix");
        const Dok kode = f ? *f : Dok(0);
        const auto p = static_cast<std::int64_t>(pos);
        if (kode == Dok(1)) tetap.push_back(p);
        else if (kode == Dok(2)) x_saja.push_back(p);
        else if (kode == Dok(3)) y_saja.push_back(p);
    }
    a["polygon"] = std::move(poli);
    a["fixed_points"] = std::move(tetap);
    a["x_only_points"] = std::move(x_saja);
    a["y_only_points"] = std::move(y_saja);
}

std::string sudut_lingkaran(const Dok& p) {
    try {
        const auto [m, bidang] = to_engine(p);
        const auto* L = std::get_if<engine::Lingkaran>(&bidang);
        if (!L) return std::string(TIDAK_MEMOTONG_TANAH);
        const auto [xa, xb] = engine::titik_potong_lingkaran(m, *L);
        constexpr double KE_DERAJAT = 180.0 / 3.141592653589793;
        double sudut[2];
        const double xs[2] = {xa, xb};
        for (int i = 0; i < 2; ++i) {
            sudut[i] = std::atan2(xs[i] - L->xc, L->yc - engine::y_polyline(m.permukaan, xs[i])) * KE_DERAJAT;
            // A non-finite angle comes from a value no computation should have let through.
            if (!std::isfinite(sudut[i])) return std::string(TIDAK_MEMOTONG_TANAH);
        }
        return "Angles \u03b1\u2081 = " + teks_tetap(sudut[0], 2) + "\u00b0, \u03b1\u2082 = " + teks_tetap(sudut[1], 2) +
               "\u00b0";
    } catch (const UserError&) {
    } catch (const KeyError&) {
    } catch (const IndexError&) {
    } catch (const TypeError&) {
    } catch (const ZeroDivisionError&) {
    }
    return std::string(TIDAK_MEMOTONG_TANAH);
}

Dok konversi_bidang(const Dok& p0, const std::string& ke, std::int64_t n) {
    Dok p = p0;
    Dok& a = kunci(p, "analysis");
    if (ke == "polygon") {
        Dok q = p;
        kunci(q, "analysis")["surface"] = "circular";
        const auto [model, bidang] = to_engine(q);
        const auto* L = std::get_if<engine::Lingkaran>(&bidang);
        if (!L) throw UserError(std::string(TIDAK_MEMOTONG_TANAH));
        Dok poli = Dok::array();
        for (const engine::Titik& t : engine::lingkaran_ke_poligon(model, *L, static_cast<double>(n)))
            poli.push_back(Dok::array({t.x, t.y}));
        a["polygon"] = std::move(poli);
        a["fixed_points"] = Dok::array();
        a["x_only_points"] = Dok::array();
        a["y_only_points"] = Dok::array();
        a["surface"] = "polygonal";
        return p;
    }
    std::vector<engine::Titik> titik;
    if (const Dok* poli = cari(a, "polygon"); poli && poli->is_array())
        for (const Dok& t : *poli) titik.push_back({angka(item(t, 0)), angka(item(t, 1))});
    const auto L = engine::poligon_ke_lingkaran(titik);
    if (!L) throw UserError(std::string(POLIGON_KURANG));
    a["circle"] = Dok{{"xc", L->xc}, {"yc", L->yc}, {"R", L->R}};
    a["surface"] = "circular";
    return p;
}

std::string perintah_konversi(const std::string& ke, std::int64_t n) {
    return ke == "polygon" ? "convert polygon " + teks_int(n) : "convert circle";
}

}  // namespace kavreno::project
