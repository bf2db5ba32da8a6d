/*
 * Converts the input slip surface between circle and polygon, and moves the polygon between its
 * stored form and the page's table. The stored form keeps points in one list and restraints as
 * index lists, while the table gives each row its own restraint code, so the two table functions
 * translate in opposite directions. Circle work goes through to_engine, and the conversion edits a
 * copy of the project that is returned only when it succeeds.
 */
#include "project/halaman/bidang_input.hpp"

#include "engine/cari.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/model.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/konversi.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <variant>
#include <vector>

namespace kavreno::project {

namespace {

bool dalam(const Json& a, const char* k, std::int64_t i) {
    const Json& d = daftar_atau(a, k);
    if (!d.is_array()) return false;
    // Entries that are not numbers are passed over, so they restrain no point.
    for (const Json& v : d)
        if (v.is_number() && v == Json(i)) return true;
    return false;
}

// NaN sorts after every number, so the order is strict and weak whatever the rows hold.
bool sebelum(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

}  // namespace

Json baris_poligon(const Json& a) {
    Json rows = Json::array();
    const Json& poli = daftar_atau(a, "polygon");
    if (!poli.is_array()) return rows;
    for (std::size_t i = 0; i < poli.size(); ++i) {
        const Json& t = poli[i];
        const auto k = static_cast<std::int64_t>(i);
        const int fix = dalam(a, "fixed_points", k)    ? 1
                        : dalam(a, "x_only_points", k) ? 2
                        : dalam(a, "y_only_points", k) ? 3
                                                       : 0;
        rows.push_back(Json{{"x", angka(item(t, 0))}, {"y", angka(item(t, 1))}, {"fix", fix}});
    }
    return rows;
}

void sync_poli(Json& a, const Json& rows) {
    // Sorting works on row numbers so that the caller's rows stay in place. When rows is not an
    // array this is empty, and all four lists in the record become empty.
    std::vector<std::size_t> urut(rows.is_array() ? rows.size() : 0);
    std::iota(urut.begin(), urut.end(), std::size_t{0});
    std::vector<double> xs;
    xs.reserve(urut.size());
    for (std::size_t i : urut) xs.push_back(angka(kunci(rows[i], "x")));
    // A restraint follows its point to the new position: for x = 5, 1, 3 with fix 1 on the first
    // row, the order is 1, 2, 0 and fixed_points becomes [2]. NaN goes to the end.
    std::stable_sort(urut.begin(), urut.end(), [&](std::size_t i, std::size_t j) { return sebelum(xs[i], xs[j]); });
    Json poli = Json::array(), tetap = Json::array(), x_saja = Json::array(), y_saja = Json::array();
    for (std::size_t pos = 0; pos < urut.size(); ++pos) {
        const Json& r = rows[urut[pos]];
        poli.push_back(Json::array({kunci(r, "x"), kunci(r, "y")}));
        const Json* f = cari(r, "fix");
        // A row without a code is a free point, and so is one whose code is not 1, 2 or 3.
        const Json kode = f ? *f : Json(0);
        const auto p = static_cast<std::int64_t>(pos);
        if (kode == Json(1)) tetap.push_back(p);
        else if (kode == Json(2)) x_saja.push_back(p);
        else if (kode == Json(3)) y_saja.push_back(p);
    }
    a["polygon"] = std::move(poli);
    a["fixed_points"] = std::move(tetap);
    a["x_only_points"] = std::move(x_saja);
    a["y_only_points"] = std::move(y_saja);
}

std::string sudut_lingkaran(const Json& p) {
    try {
        const auto [m, bidang] = to_engine(p);
        const auto* L = std::get_if<engine::Lingkaran>(&bidang);
        if (!L) return std::string(TIDAK_MEMOTONG_TANAH);
        const auto [xa, xb] = engine::titik_potong_lingkaran(m, *L);
        constexpr double KE_DERAJAT = 180.0 / 3.141592653589793;
        double sudut[2];
        const double xs[2] = {xa, xb};
        for (int i = 0; i < 2; ++i) {
            // The first argument is the offset from the centre and the second the depth below it,
            // so a point straight below gives 0 and one to the left a negative angle. With the
            // centre at (0, 10) and a crossing at (-10, 0) the result is -45 degrees.
            sudut[i] = std::atan2(xs[i] - L->xc, L->yc - engine::y_polyline(m.permukaan, xs[i])) * KE_DERAJAT;
            // A non-finite angle comes from a value no computation should have let through.
            if (!std::isfinite(sudut[i])) return std::string(TIDAK_MEMOTONG_TANAH);
        }
        return "Angles \u03b1\u2081 = " + teks_tetap(sudut[0], 2) + "\u00b0, \u03b1\u2082 = " + teks_tetap(sudut[1], 2) +
               "\u00b0";
    } catch (const UserError&) {
    } catch (const KeyError&) {
    } catch (const IndexError&) {
    } catch (const GeometryError&) {
    } catch (const TypeError&) {
    } catch (const ZeroDivisionError&) {
    }
    // The handlers above are empty, so each of those failures ends here with the same sentence.
    return std::string(TIDAK_MEMOTONG_TANAH);
}

Json konversi_bidang(const Json& p0, const std::string& ke, std::int64_t n) {
    Json p = p0;
    Json& a = kunci(p, "analysis");
    if (ke == "polygon") {
        // The engine is given the surface that the analysis names, which may be the polygon at
        // this moment. The switch to "circular" is made on a second copy, so a failure leaves p0
        // as it was.
        Json q = p;
        kunci(q, "analysis")["surface"] = "circular";
        const auto [model, bidang] = to_engine(q);
        const auto* L = std::get_if<engine::Lingkaran>(&bidang);
        if (!L) throw UserError(std::string(TIDAK_MEMOTONG_TANAH));
        Json poli = Json::array();
        for (const engine::Titik& t : engine::lingkaran_ke_poligon(model, *L, static_cast<double>(n)))
            poli.push_back(Json::array({t.x, t.y}));
        a["polygon"] = std::move(poli);
        // The old restraints are indexes into the replaced polygon and would pin unrelated points
        // of the new one.
        a["fixed_points"] = Json::array();
        a["x_only_points"] = Json::array();
        a["y_only_points"] = Json::array();
        a["surface"] = "polygonal";
        return p;
    }
    std::vector<engine::Titik> titik;
    if (const Json* poli = cari(a, "polygon"); poli && poli->is_array())
        for (const Json& t : *poli) titik.push_back({angka(item(t, 0)), angka(item(t, 1))});
    // The restraint lists and the polygon stay in the record; what changes is the circle and the
    // choice of surface.
    const auto L = engine::poligon_ke_lingkaran(titik);
    if (!L) throw UserError(std::string(POLIGON_KURANG));
    a["circle"] = Json{{"xc", L->xc}, {"yc", L->yc}, {"R", L->R}};
    a["surface"] = "circular";
    return p;
}

std::string perintah_konversi(const std::string& ke, std::int64_t n) {
    // The segment count belongs to the polygon form alone, so n is ignored for the circle.
    return ke == "polygon" ? "convert polygon " + teks_int(n) : "convert circle";
}

}  // namespace kavreno::project
