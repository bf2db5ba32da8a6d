#include "batas.hpp"

#include "dasar/errors.hpp"
#include "engine/geos.hpp"
#include "engine/numerik.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace kavreno::project {

namespace geos = engine::geos;
using engine::Polyline;
using engine::Titik;

namespace {

double jarak(const Titik& p, const Titik& q) { return engine::hypot_tepat(p.x - q.x, p.y - q.y); }

bool titik_geom(const GEOSGeometry* g) { return std::strcmp(geos::jenis(g), "Point") == 0; }

// A crossing of the drawn line with a boundary: segment index, distance from the
// segment's start, the point.
struct Silang {
    std::size_t i;
    double d;
    Titik p;
};

bool silang_kurang(const Silang& a, const Silang& b) {
    const engine::KurangNaN kurang;
    if (a.i != b.i) return a.i < b.i;
    if (kurang(a.d, b.d)) return true;
    if (kurang(b.d, a.d)) return false;
    if (kurang(a.p.x, b.p.x)) return true;
    if (kurang(b.p.x, a.p.x)) return false;
    return kurang(a.p.y, b.p.y);
}

// The values one call of the rule shares with its local operations.
struct Aturan {
    double x0;
    double x1;
    double tol;
    double jauh;
    std::vector<geos::Geom> garis;

    bool nempel(const Titik& p) const {
        if (std::fabs(p.x - x0) <= tol) return true;
        if (std::fabs(p.x - x1) <= tol) return true;
        if (garis.empty()) return false;
        const geos::Geom t = geos::titik(p.x, p.y);
        for (const geos::Geom& g : garis)
            if (geos::jarak(t.get(), g.get()) <= tol) return true;
        return false;
    }

    // The end A prolonged away from its neighbour B: the nearest boundary hit, else the
    // model edge ahead; nothing for a zero-length end segment or a vertical end that
    // meets no boundary.
    std::optional<Titik> perpanjang(const Titik& A, const Titik& B) const {
        const double dx = A.x - B.x;
        const double dy = A.y - B.y;
        const double n = engine::hypot_tepat(dx, dy);
        if (n <= 0.0) return std::nullopt;
        Titik T;
        if (dx != 0.0) {
            const double xb = dx < 0.0 ? x0 : x1;
            T = {xb, A.y + dy * (xb - A.x) / dx};
        } else {
            T = {A.x, A.y + dy / n * 1000.0 * jauh};
        }
        const geos::Geom sinar = geos::garis({A, T});
        std::optional<Titik> terbaik;
        double d_terbaik = 0.0;
        for (const geos::Geom& g : garis) {
            const geos::Geom hasil = geos::irisan(sinar.get(), g.get());
            for (const GEOSGeometry* b : geos::bagian(hasil.get())) {
                if (!titik_geom(b) || geos::kosong(b)) continue;
                const Titik c = geos::koordinat(b).front();
                const double d = jarak(A, c);
                if (!(d > tol)) continue;
                // The first of equally near candidates stays.
                if (!terbaik || d < d_terbaik) {
                    terbaik = c;
                    d_terbaik = d;
                }
            }
        }
        if (terbaik) return terbaik;
        if (dx != 0.0) return T;
        return std::nullopt;
    }
};

}  // namespace

std::optional<Polyline> _perpanjang_batas(const Polyline& L_asli, const std::vector<Polyline>& rintang, double x0,
                                          double x1, double tol) {
    if (L_asli.size() < 2) return std::nullopt;

    // Heights that bound everything in the model, for the trimming band and the reach
    // of a vertical extension.
    std::vector<double> ys;
    for (const Polyline& r : rintang)
        for (const Titik& p : r) ys.push_back(p.y);
    for (const Titik& p : L_asli) ys.push_back(p.y);
    double ymin = ys.front(), ymax = ys.front(), yabs = std::fabs(ys.front());
    for (std::size_t i = 1; i < ys.size(); ++i) {
        ymin = std::min(ymin, ys[i]);
        ymax = std::max(ymax, ys[i]);
        yabs = std::max(yabs, std::fabs(ys[i]));
    }
    Aturan a{x0, x1, tol, 4.0 * (std::fabs(x1 - x0) + yabs + 10.0), {}};

    // Trim to the model range: one connected line must remain.
    Polyline L;
    {
        const geos::Geom pita = geos::kotak(x0, ymin - a.jauh, x1, ymax + a.jauh);
        const geos::Geom pot = geos::irisan(geos::garis(L_asli).get(), pita.get());
        if (geos::kosong(pot.get()) || std::strcmp(geos::jenis(pot.get()), "LineString") != 0) return std::nullopt;
        L = geos::koordinat(pot.get());
    }
    if (L.size() < 2) return std::nullopt;

    for (const Polyline& r : rintang)
        if (r.size() >= 2) a.garis.push_back(geos::garis(r));

    // Crossings with the boundaries, away from the line's two ends.
    std::vector<Silang> potong;
    for (std::size_t i = 0; i + 1 < L.size(); ++i) {
        const geos::Geom seg = geos::garis({L[i], L[i + 1]});
        for (const geos::Geom& g : a.garis) {
            const geos::Geom hasil = geos::irisan(seg.get(), g.get());
            for (const GEOSGeometry* b : geos::bagian(hasil.get())) {
                if (!titik_geom(b) || geos::kosong(b)) continue;
                const Titik c = geos::koordinat(b).front();
                if (jarak(c, L.front()) > tol && jarak(c, L.back()) > tol) potong.push_back({i, jarak(L[i], c), c});
            }
        }
    }
    std::stable_sort(potong.begin(), potong.end(), silang_kurang);

    if (!potong.empty()) {
        std::vector<Silang> tepi;
        tepi.push_back({0, 0.0, L.front()});
        tepi.insert(tepi.end(), potong.begin(), potong.end());
        tepi.push_back({L.size() - 2, jarak(L[L.size() - 2], L.back()), L.back()});
        std::vector<Polyline> calon;
        for (std::size_t k = 0; k + 1 < tepi.size(); ++k) {
            const Silang& A = tepi[k];
            const Silang& B = tepi[k + 1];
            if (B.i <= A.i) continue;  // no corner point between them
            Polyline potongan{A.p};
            for (std::size_t v = A.i + 1; v <= B.i; ++v) potongan.push_back(L[v]);
            potongan.push_back(B.p);
            calon.push_back(std::move(potongan));
        }
        if (calon.size() != 1) return std::nullopt;
        L = std::move(calon.front());
    }

    if (!a.nempel(L.front())) {
        if (auto T = a.perpanjang(L[0], L[1])) L.insert(L.begin(), *T);
    }
    if (!a.nempel(L.back())) {
        if (auto T = a.perpanjang(L[L.size() - 1], L[L.size() - 2])) L.push_back(*T);
    }
    return L;
}

Polyline _perpanjang_timbunan(const Polyline& perm, const Polyline& L, double tol) {
    if (perm.empty()) throw kavreno::IndexError("list index out of range");
    if (auto hasil = _perpanjang_batas(L, {perm}, perm.front().x, perm.back().x, tol)) return *hasil;
    return L;
}

bool _garis_di_bawah(const Polyline& perm, const Polyline& L, double tol) {
    if (perm.empty() || L.empty()) throw kavreno::IndexError("list index out of range");
    const double a = std::max(L.front().x, perm.front().x);
    const double b = std::min(L.back().x, perm.back().x);
    std::set<double, engine::KurangNaN> xs;
    for (const Titik& p : perm)
        if (a <= p.x && p.x <= b) xs.insert(p.x);
    for (const Titik& p : L)
        if (a <= p.x && p.x <= b) xs.insert(p.x);
    for (double x : xs)
        if (engine::y_polyline(L, x) < engine::y_polyline(perm, x) - tol) return true;
    return false;
}

}  // namespace kavreno::project
