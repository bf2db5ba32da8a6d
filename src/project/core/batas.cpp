#include "batas.hpp"

#include "dasar/errors.hpp"
#include "engine/geos.hpp"
#include "engine/numerik.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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

// The piece of an x-ordered ground line t from its last vertex left of a to its first
// vertex right of b: every segment of t that reaches into [a, b] and the one beyond it on
// each side. None when t has no vertex on one side (the whole line is then the piece).
std::optional<std::pair<std::size_t, std::size_t>> jendela(const Polyline& t, double a, double b) {
    const auto kiri = std::lower_bound(t.begin(), t.end(), a, [](const Titik& p, double v) { return p.x < v; });
    const auto kanan = std::upper_bound(t.begin(), t.end(), b, [](double v, const Titik& p) { return v < p.x; });
    if (kiri == t.begin() || kanan == t.end()) return std::nullopt;
    return std::pair<std::size_t, std::size_t>{static_cast<std::size_t>(kiri - t.begin()) - 1,
                                               static_cast<std::size_t>(kanan - t.begin())};
}

thread_local std::size_t garis_utuh = 0;

// The values one call of the rule shares with its local operations.
struct Aturan {
    double x0;
    double x1;
    double tol;
    double jauh;
    std::vector<geos::Geom> garis;
    // A single boundary of finite points in x order, read piece by piece: the points where
    // a short line meets the boundary, and its distance to it, come from the boundary's
    // segments near it, so the piece under the line gives the same points (the crossings
    // are sorted, and a tie of the nearest hit is settled on the whole line) at the cost of
    // the piece. Null for the whole boundaries above.
    const Polyline* tanah = nullptr;
    mutable geos::Geom tanah_utuh;

    // The boundary as a whole line (made on first need).
    const GEOSGeometry* utuh() const {
        ++garis_utuh;
        if (!tanah_utuh) tanah_utuh = geos::garis(*tanah);
        return tanah_utuh.get();
    }

    // Calls f with each boundary line that holds every boundary segment reaching into
    // x in [a, b].
    template <class F>
    void dekat(double a, double b, F&& f) const {
        if (tanah == nullptr) {
            for (const geos::Geom& g : garis) f(g.get());
            return;
        }
        const auto j = jendela(*tanah, a, b);
        if (!j) {
            f(utuh());
            return;
        }
        const geos::Geom g = geos::garis_dari(tanah->data() + j->first, j->second - j->first + 1);
        f(g.get());
    }

    bool nempel(const Titik& p) const {
        if (std::fabs(p.x - x0) <= tol) return true;
        if (std::fabs(p.x - x1) <= tol) return true;
        if (tanah == nullptr && garis.empty()) return false;
        const geos::Geom t = geos::titik(p.x, p.y);
        bool ya = false;
        // A segment no nearer in x than the piece's margin is farther than tol.
        const double m = 4.0 * tol;
        dekat(p.x - m, p.x + m, [&](const GEOSGeometry* g) {
            if (!ya && geos::jarak(t.get(), g) <= tol) ya = true;
        });
        return ya;
    }

    // The hits of the segment A-T with g farther than tol from A, in the library's order.
    std::vector<std::pair<double, Titik>> kena(const GEOSGeometry* sinar, const GEOSGeometry* g, const Titik& A) const {
        std::vector<std::pair<double, Titik>> out;
        const geos::Geom hasil = geos::irisan(sinar, g);
        for (const GEOSGeometry* b : geos::bagian(hasil.get())) {
            if (!titik_geom(b) || geos::kosong(b)) continue;
            const Titik c = geos::koordinat(b).front();
            const double d = jarak(A, c);
            if (d > tol) out.push_back({d, c});
        }
        return out;
    }

    // The first of the nearest hits (the first of equally near candidates stays).
    static std::optional<std::pair<double, Titik>> terdekat(const std::vector<std::pair<double, Titik>>& k) {
        std::optional<std::pair<double, Titik>> best;
        for (const auto& c : k)
            if (!best || c.first < best->first) best = c;
        return best;
    }

    // The nearest hit of the ray A-T with the one ordered boundary, read from pieces about
    // A that grow until the nearest hit in a piece is nearer than anything outside it;
    // none when the whole boundary has no hit. nullopt in the outer optional: a tie of
    // distinct points that only the whole line's order settles.
    std::optional<std::optional<Titik>> kena_dekat(const GEOSGeometry* sinar, const Titik& A, const Titik& T) const {
        const Polyline& t = *tanah;
        constexpr double inf = std::numeric_limits<double>::infinity();
        double w = 4.0 * tol + 1.0;
        for (;;) {
            // The piece reaches w ahead of A (or to the surface's end) and just behind it.
            const double a = T.x < A.x ? A.x - w : A.x - 4.0 * tol;
            const double b = T.x > A.x ? A.x + w : A.x + 4.0 * tol;
            auto i0 = static_cast<std::size_t>(
                std::lower_bound(t.begin(), t.end(), a, [](const Titik& p, double v) { return p.x < v; }) - t.begin());
            auto i1 = static_cast<std::size_t>(
                std::upper_bound(t.begin(), t.end(), b, [](double v, const Titik& p) { return v < p.x; }) - t.begin());
            const bool awal = i0 == 0, akhir = i1 == t.size();
            i0 = awal ? 0 : i0 - 1;
            i1 = akhir ? t.size() - 1 : i1;
            const geos::Geom g = geos::garis_dari(t.data() + i0, i1 - i0 + 1);
            const std::vector<std::pair<double, Titik>> k = kena(sinar, g.get(), A);
            // A hit outside the piece lies at least this far from A in x (the ray runs one
            // way from A; a vertical one has every hit in its piece, and so has a piece
            // that runs to the surface's end ahead).
            const double celah = T.x > A.x   ? (akhir ? inf : t[i1].x - A.x)
                                 : T.x < A.x ? (awal ? inf : A.x - t[i0].x)
                                             : inf;
            if (const auto best = terdekat(k)) {
                if (best->first < celah) {
                    for (const auto& c : k)
                        if (c.first == best->first && !(c.second == best->second)) return std::nullopt;
                    return std::optional<Titik>{best->second};
                }
            } else if (celah == inf) {
                return std::optional<Titik>{};  // no hit anywhere ahead
            }
            w *= 4.0;
        }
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
        std::optional<std::optional<Titik>> lokal;
        if (tanah != nullptr && !tanah->empty()) lokal = kena_dekat(sinar.get(), A, T);
        if (lokal) {
            terbaik = *lokal;
        } else if (tanah != nullptr) {
            if (const auto best = terdekat(kena(sinar.get(), utuh(), A))) terbaik = best->second;
        } else {
            std::vector<std::pair<double, Titik>> semua;
            for (const geos::Geom& g : garis)
                for (const auto& c : kena(sinar.get(), g.get(), A)) semua.push_back(c);
            if (const auto best = terdekat(semua)) terbaik = best->second;
        }
        if (terbaik) return terbaik;
        if (dx != 0.0) return T;
        return std::nullopt;
    }
};

// The rule of _perpanjang_batas; with tanah set, its one boundary is read piece by piece.
std::optional<Polyline> perpanjang_dengan(const Polyline& L_asli, const std::vector<Polyline>& rintang,
                                          const Polyline* tanah, double x0, double x1, double tol) {
    if (L_asli.size() < 2) return std::nullopt;

    // Heights that bound everything in the model, for the trimming band and the reach
    // of a vertical extension.
    // In the order of the boundaries' points and then the line's, the first one starting
    // all three.
    bool pertama = true;
    double ymin = 0.0, ymax = 0.0, yabs = 0.0;
    auto ambil = [&](double y) {
        if (pertama) {
            ymin = ymax = y;
            yabs = std::fabs(y);
            pertama = false;
            return;
        }
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        yabs = std::max(yabs, std::fabs(y));
    };
    for (const Polyline& r : rintang)
        for (const Titik& p : r) ambil(p.y);
    if (tanah)
        for (const Titik& p : *tanah) ambil(p.y);
    for (const Titik& p : L_asli) ambil(p.y);
    Aturan a{x0, x1, tol, 4.0 * (std::fabs(x1 - x0) + yabs + 10.0), {}, nullptr, nullptr};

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
    if (tanah && tanah->size() >= 2) a.tanah = tanah;

    // Crossings with the boundaries, away from the line's two ends.
    std::vector<Silang> potong;
    for (std::size_t i = 0; i + 1 < L.size(); ++i) {
        const geos::Geom seg = geos::garis({L[i], L[i + 1]});
        const double sa = std::min(L[i].x, L[i + 1].x), sb = std::max(L[i].x, L[i + 1].x);
        a.dekat(sa - (4.0 * tol), sb + (4.0 * tol), [&](const GEOSGeometry* g) {
            const geos::Geom hasil = geos::irisan(seg.get(), g);
            for (const GEOSGeometry* b : geos::bagian(hasil.get())) {
                if (!titik_geom(b) || geos::kosong(b)) continue;
                const Titik c = geos::koordinat(b).front();
                if (jarak(c, L.front()) > tol && jarak(c, L.back()) > tol) potong.push_back({i, jarak(L[i], c), c});
            }
        });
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

}  // namespace

std::optional<Polyline> _perpanjang_batas(const Polyline& L_asli, const std::vector<Polyline>& rintang, double x0,
                                          double x1, double tol) {
    return perpanjang_dengan(L_asli, rintang, nullptr, x0, x1, tol);
}

Polyline _perpanjang_timbunan(const Polyline& perm, const Polyline& L, double tol) {
    if (perm.empty()) throw kavreno::IndexError("list index out of range");
    if (auto hasil = _perpanjang_batas(L, {perm}, perm.front().x, perm.back().x, tol)) return *hasil;
    return L;
}

std::size_t jumlah_garis_utuh() { return garis_utuh; }

bool garis_urut_hingga(const Polyline& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!std::isfinite(t[i].x) || !std::isfinite(t[i].y)) return false;
        if (i > 0 && !(t[i - 1].x <= t[i].x)) return false;
    }
    return true;
}

Polyline _perpanjang_timbunan_dekat(const Polyline& perm, const Polyline& L, double tol, bool urut) {
    if (perm.empty()) throw kavreno::IndexError("list index out of range");
    if (!urut) return _perpanjang_timbunan(perm, L, tol);
    if (auto hasil = perpanjang_dengan(L, {}, &perm, perm.front().x, perm.back().x, tol)) return *hasil;
    return L;
}

Polyline _perpanjang_timbunan_dekat(const Polyline& perm, const Polyline& L, double tol) {
    return _perpanjang_timbunan_dekat(perm, L, tol, garis_urut_hingga(perm));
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
