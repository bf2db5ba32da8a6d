// The slope model's geometry queries: heights of polylines, points in polygons and regions,
// and the soil at a point (model.hpp). The regions' edge map is in peta_tepi.cpp, Ru water in
// model_ru.cpp and ru_garis.cpp.
#include "model.hpp"

#include "dasar/errors.hpp"
#include "geos.hpp"
#include "irisan.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavreno::engine {

bool garis_naik_hingga(const Polyline& pts) {
    const std::size_t n = pts.size();
    if (n < 2) return false;
    const Titik* const p = pts.data();
    // v - v is 0 for a finite v and not a number for an infinite one or one that is not a
    // number, so the sum of both differences is 0 just where both coordinates are finite.
    double lalu = p[0].x;
    if ((lalu - lalu) + (p[0].y - p[0].y) != 0) return false;
    for (std::size_t k = 1; k < n; ++k) {
        const double x = p[k].x, y = p[k].y;
        if ((x - x) + (y - y) != 0 || x < lalu) return false;
        lalu = x;
    }
    return true;
}

bool garis_sama_bit(const Polyline& a, const Polyline& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::bit_cast<std::uint64_t>(a[k].x) != std::bit_cast<std::uint64_t>(b[k].x) ||
            std::bit_cast<std::uint64_t>(a[k].y) != std::bit_cast<std::uint64_t>(b[k].y))
            return false;
    return true;
}

double y_polyline(const Polyline& pts, double x) {
    if (pts.empty()) throw IndexError("The polyline has no points.");
    if (x <= pts.front().x) return pts.front().y;
    if (x >= pts.back().x) return pts.back().y;
    return y_polyline_dari(pts, x, 0);
}

double y_polyline_dari(const Polyline& pts, double x, std::size_t i0) {
    bool ada = false;
    double best = 0.0;
    for (std::size_t i = i0; i + 1 < pts.size(); ++i) {
        const double x0 = pts[i].x, y0 = pts[i].y, x1 = pts[i + 1].x, y1 = pts[i + 1].y;
        if (!(x0 <= x)) continue;
        if (!(x <= x1)) continue;
        double y;
        if (x1 == x0) {
            y = std::max(y0, y1);
        } else {
            const double d1 = y1 - y0;
            const double d2 = x - x0;
            const double p = d1 * d2;
            const double d3 = x1 - x0;
            const double q = p / d3;
            y = y0 + q;
        }
        best = ada ? std::max(best, y) : y;
        ada = true;
        if (x < x1) return best;
    }
    return ada ? best : pts.back().y;
}

bool titik_dalam(double x, double y, const Ring& poli) {
    bool dalam = false;
    const std::size_t n = poli.size();
    if (n == 0) return false;
    // Each edge toggles on its own, so the edges are taken from the closing one on, each
    // with the previous vertex at hand instead of an index modulo n.
    const Titik* p = poli.data();
    double x0 = p[n - 1].x, y0 = p[n - 1].y;
    for (std::size_t i = 0; i < n; ++i, x0 = p[i - 1].x, y0 = p[i - 1].y) {
        const double x1 = p[i].x, y1 = p[i].y;
        if ((y0 > y) != (y1 > y)) {
            const double dy = y - y0;
            const double dx = x1 - x0;
            const double p = dy * dx;
            const double q = p / (y1 - y0);
            const double xs = x0 + q;
            if (x < xs) dalam = !dalam;
        }
    }
    return dalam;
}

bool dalam_region(const Region& r, double x, double y) {
    if (!titik_dalam(x, y, r.titik)) return false;
    for (const Ring& l : r.lubang)
        if (titik_dalam(x, y, l)) return false;
    return true;
}

std::vector<const Ring*> cincin(const Region& r) {
    std::vector<const Ring*> hasil;
    hasil.reserve(1 + r.lubang.size());
    hasil.push_back(&r.titik);
    for (const Ring& l : r.lubang) hasil.push_back(&l);
    return hasil;
}

bool _dekat_poligon(double x, double y, const Ring& poli, double eps) {
    const std::size_t n = poli.size();
    const double eps2 = eps * eps;
    for (std::size_t i = 0; i < n; ++i) {
        const double x0 = poli[i].x, y0 = poli[i].y;
        const double x1 = poli[(i + 1) % n].x, y1 = poli[(i + 1) % n].y;
        if (x < std::min(x0, x1) - eps || x > std::max(x0, x1) + eps || y < std::min(y0, y1) - eps ||
            y > std::max(y0, y1) + eps)
            continue;
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double L2 = dx * dx + dy * dy;
        double t;
        if (L2 == 0.0) {
            t = 0.0;
        } else {
            const double q = ((x - x0) * dx + (y - y0) * dy) / L2;
            t = std::max(0.0, std::min(1.0, q));
        }
        const double ex = (x - x0) - t * dx;
        const double ey = (y - y0) - t * dy;
        if (pangkat(ex, 2.0) + pangkat(ey, 2.0) <= eps2) return true;
    }
    return false;
}

const Tanah& Model::tanah_dari_kunci(const std::string& kunci) const {
    auto it = tanah.find(kunci);
    if (it == tanah.end()) throw KeyError("The model has no soil '" + kunci + "'.");
    return it->second;
}

const Tanah* Model::tanah_di(double x, double y, const Tanah* const* soil_region,
                            const std::array<double, 2>* pita) const {
    if (!soil_region) {
        // An analysis or search context holds the soil records, the regions' bands of y and
        // their edge tables.
        if (const KonteksAnalisis* k = KonteksAnalisis::untuk(*this))
            return k->peta_tepi().tanah_di(*this, x, y, k->tanah.data(), k->pita_y.data());
    }
    for (std::size_t i = 0; i < region.size(); ++i) {
        // Outside the band every edge of the even-odd test has both ends on one side of y,
        // and every edge of the nearness test is passed over by its own bounds.
        if (pita && (y < pita[i][0] || y > pita[i][1])) continue;
        const Region& r = region[i];
        bool cocok = dalam_region(r, x, y);
        if (!cocok) {
            cocok = _dekat_poligon(x, y, r.titik, TOL_REGION);
            for (std::size_t i = 0; !cocok && i < r.lubang.size(); ++i)
                cocok = _dekat_poligon(x, y, r.lubang[i], TOL_REGION);
        }
        if (cocok) return soil_region && soil_region[i] ? soil_region[i] : &tanah_dari_kunci(r.tanah);
    }
    return nullptr;
}

const Tanah* Model::tanah_terdekat_nonkaku(double x, double y) const {
    std::vector<std::pair<double, std::size_t>> calon;
    geos::Geom p;
    for (std::size_t i = 0; i < region.size(); ++i) {
        const Region& r = region[i];
        if (tanah_dari_kunci(r.tanah).kaku) continue;
        if (!p) p = geos::titik(x, y);
        geos::Geom poli = geos::poligon(r.titik);
        calon.emplace_back(geos::jarak(p.get(), poli.get()), i);
    }
    if (calon.empty()) return nullptr;
    auto terbaik = std::min_element(calon.begin(), calon.end(), [](const auto& a, const auto& b) {
        KurangNaN kurang;
        if (kurang(a.first, b.first)) return true;
        if (kurang(b.first, a.first)) return false;
        return a.second < b.second;
    });
    return &tanah_dari_kunci(region[terbaik->second].tanah);
}

}  // namespace kavreno::engine
