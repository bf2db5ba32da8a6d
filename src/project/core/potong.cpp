#include "potong.hpp"

#include "teks_angka.hpp"
#include "json_access.hpp"
#include "geometri.hpp"
#include "kotak.hpp"
#include "engine/geos.hpp"
#include "engine/numerik.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace kavreno::project {

namespace geos = engine::geos;
using engine::Polyline;
using engine::Titik;

namespace {

// Point a moved away from its neighbour b by the given length.
Titik ujung(const Titik& a, const Titik& b, double tambah) {
    double d = engine::hypot_tepat(a.x - b.x, a.y - b.y);
    if (d == 0.0) d = 1.0;
    return {a.x + (a.x - b.x) / d * tambah, a.y + (a.y - b.y) / d * tambah};
}

// The pieces of P split by the line, largest first, when it falls into two or more
// pieces worth keeping.
std::optional<std::vector<geos::Geom>> belah(const GEOSGeometry* P, const GEOSGeometry* garis) {
    if (std::strcmp(geos::jenis(P), "Polygon") != 0) return std::nullopt;
    const double luas = geos::luas(P);
    if (!(luas > 1e-9)) return std::nullopt;
    const double batas = 1e-9 * std::max(luas, 1.0);
    std::vector<std::pair<double, geos::Geom>> ambil;
    for (geos::Geom& b : geos::belah(P, garis)) {
        const double a = geos::luas(b.get());
        if (a > batas) ambil.emplace_back(a, std::move(b));
    }
    if (ambil.size() < 2) return std::nullopt;
    std::stable_sort(ambil.begin(), ambil.end(), [](const auto& u, const auto& v) { return u.first > v.first; });
    std::vector<geos::Geom> out;
    for (auto& [a, g] : ambil) out.push_back(std::move(g));
    return out;
}

// The outline written for a piece: its exterior ring without the closing point, in the
// ring's order, coordinates rounded to 6 places.
Json garis_luar(const GEOSGeometry* piece) {
    engine::Ring r = geos::cincin_luar(piece);
    if (!r.empty()) r.pop_back();
    Json out = Json::array();
    for (const Titik& t : r) out.push_back(Json::array({bulat_desimal(t.x, 6), bulat_desimal(t.y, 6)}));
    return out;
}

void tambah_region(Json& regions, const Json& material, const GEOSGeometry* piece) {
    Json rec = Json::object();
    rec["name"] = "Interface " + teks_uint(regions.size() + 1);
    rec["material"] = material;
    rec["points"] = garis_luar(piece);
    regions.push_back(std::move(rec));
}

}  // namespace

std::int64_t potong_poligon(Json& p, const Polyline& garis) {
    if (garis.size() < 2) throw kavreno::UserError("Cut needs at least two points.");
    const Json& g = kunci(p, "geometry");
    const double lebar = std::fabs(angka(kunci(g, "x_max")) - angka(kunci(g, "x_min")));
    const double tambah = 0.001 * std::max(1.0, lebar);

    // Both ends overrun along their end segments, so that a line drawn exactly onto an
    // edge still crosses it.
    Polyline L = garis;
    L.front() = ujung(garis[0], garis[1], tambah);
    L.back() = ujung(garis[garis.size() - 1], garis[garis.size() - 2], tambah);
    const geos::Geom line = geos::garis(L);

    Json& regions = daftar(setdefault(p, "regions", Json::array()));

    // Polygon interfaces first, the latest in the list first.
    for (std::size_t i = regions.size(); i-- > 0;) {
        Json& e = regions[i];
        if (jumlah_titik(e) < 3) continue;
        const geos::Geom P = poligon_perbaikan(polyline(kunci(e, "points")));
        std::optional<std::vector<geos::Geom>> pieces = belah(P.get(), line.get());
        if (!pieces) continue;
        const Json* m = cari(e, "material");
        const Json material = m ? *m : Json(nullptr);
        atur(e, "points", garis_luar((*pieces)[0].get()));
        for (std::size_t k = 1; k < pieces->size(); ++k) tambah_region(regions, material, (*pieces)[k].get());
        susun_geometri(p);
        return static_cast<std::int64_t>(pieces->size()) - 1;
    }

    // Then the layers, each without the pockets that lie in it.
    std::vector<EntriTanah> polys;
    for (const LapisanPoligon& l : layer_polygons(p)) polys.push_back({poligon_perbaikan(l.titik), l.tanah});
    std::vector<bool> saku;
    const std::vector<EntriTanah> entri = potong_region(p, std::move(polys), &saku);
    for (std::size_t i = 0; i < entri.size(); ++i) {
        if (saku[i]) continue;
        for (const GEOSGeometry* bag : geos::bagian(entri[i].geom.get())) {
            std::optional<std::vector<geos::Geom>> pieces = belah(bag, line.get());
            if (!pieces) continue;
            for (std::size_t k = 1; k < pieces->size(); ++k) tambah_region(regions, entri[i].tanah, (*pieces)[k].get());
            susun_geometri(p);
            return static_cast<std::int64_t>(pieces->size()) - 1;
        }
    }
    throw kavreno::UserError("The line does not cut across a soil polygon; draw it from one edge to the other.");
}

}  // namespace kavreno::project
