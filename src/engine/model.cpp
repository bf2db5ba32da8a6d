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

namespace {

// The value at x of the segment a-b, taken in the steps the polyline scan takes for an x strictly
// inside it, so that each shortcut gives the scan's bits.
inline double y_dalam_ruas(const Titik& a, const Titik& b, double x) {
    const double d1 = b.y - a.y;
    const double d2 = x - a.x;
    const double p = d1 * d2;
    const double d3 = b.x - a.x;
    return a.y + p / d3;
}

// interp_isoline over lines held elsewhere, so that the ground surface can take part
// without being copied.
// y_polyline of a polyline of two or more points whose x are finite and never decrease: the
// scan passes over every segment that ends left of x, so it starts at the first that does not.
double y_polyline_naik(const Polyline& pts, double x) {
    if (x <= pts.front().x) return pts.front().y;
    if (x >= pts.back().x) return pts.back().y;
    const auto it = std::lower_bound(pts.begin() + 1, pts.end(), x, [](const Titik& t, double v) { return t.x < v; });
    return y_polyline_dari(pts, x, static_cast<std::size_t>(it - pts.begin()) - 1);
}

// A stable sort that asks the heap for nothing on the few entries a column or a point meets:
// insertion for short runs, the library's stable sort beyond. Both are stable, so for a
// strict weak order they give the same sequence.
template <class T, class Kurang>
void urut_stabil(std::vector<T>& v, Kurang kurang) {
    if (v.size() > 32) {
        std::stable_sort(v.begin(), v.end(), kurang);
        return;
    }
    for (std::size_t i = 1; i < v.size(); ++i) {
        T t = v[i];
        std::size_t j = i;
        for (; j > 0 && kurang(t, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = t;
    }
}

// The lines of equal value at x as interp_garis orders them: (elevation, value) of every line
// of two or more points that covers x. They depend on x alone, so a column of points reads
// them once.
using PasangGaris = std::vector<std::pair<double, double>>;

void tambah_pasang(PasangGaris& pasang, const Polyline& pts, double nilai, double x, bool naik) {
    if (pts.size() < 2) return;
    if (pts.front().x <= x && x <= pts.back().x)
        pasang.emplace_back(naik ? y_polyline_naik(pts, x) : y_polyline(pts, x), nilai);
}

void urut_pasang(PasangGaris& pasang) {
    // Lexicographic order; NaN sorts last so that the sort stays well defined.
    urut_stabil(pasang, [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        KurangNaN kurang;
        if (kurang(a.first, b.first)) return true;
        if (kurang(b.first, a.first)) return false;
        return kurang(a.second, b.second);
    });
}

// The value at the elevation y between the ordered lines.
double interp_pasang(const PasangGaris& pasang, double y) {
    if (pasang.empty()) return 0.0;
    if (y <= pasang.front().first) return pasang.front().second;
    if (y >= pasang.back().first) return pasang.back().second;
    for (std::size_t i = 0; i + 1 < pasang.size(); ++i) {
        const auto [y0, u0] = pasang[i];
        const auto [y1, u1] = pasang[i + 1];
        if (y0 <= y && y <= y1) {
            if (y1 == y0) return u0;
            const double d1 = u1 - u0;
            const double d2 = y - y0;
            const double p = d1 * d2;
            const double d3 = y1 - y0;
            const double q = p / d3;
            return u0 + q;
        }
    }
    return 0.0;
}

// The Ru lines at x: the ground surface with the water's Ru, then the water's iso-lines.
// `naik`: the ground surface is known to ascend with finite points (y_polyline_naik holds).
void pasang_ru(const Model& m, double x, bool naik, PasangGaris& pasang) {
    pasang.clear();
    tambah_pasang(pasang, m.permukaan, m.air->ru, x, naik);
    if (m.air->isoline)
        for (const Isoline& l : *m.air->isoline) tambah_pasang(pasang, l.garis, l.nilai, x, false);
    urut_pasang(pasang);
}

}  // namespace

// The ground surface's y_polyline at x, by halving where an analysis context knows the
// surface ascends.
double y_tanah(const Model& m, const KonteksAnalisis* k, double x) {
    return k && k->permukaan_naik ? y_polyline_naik(m.permukaan, x) : y_polyline(m.permukaan, x);
}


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

double interp_isoline(const std::vector<Isoline>& isoline, double x, double y) {
    thread_local PasangGaris pasang;
    pasang.clear();
    for (const Isoline& l : isoline) tambah_pasang(pasang, l.garis, l.nilai, x, false);
    urut_pasang(pasang);
    return interp_pasang(pasang, y);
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

namespace {

// Where an edge crosses the height y, in titik_dalam's steps.
[[gnu::always_inline]] inline double x_lintas(const PetaTepi::Genap& e, double y) {
    const double dy = y - e.y0;
    const double p = dy * e.dx;
    const double q = p / e.dy;
    return e.x0 + q;
}

// Edge k of a ring in titik_dalam's terms: from the vertex before k (the last for k = 0) to
// vertex k.
inline PetaTepi::Genap tepi_cincin(const Ring& ring, std::size_t k) {
    const Titik& a = ring[k == 0 ? ring.size() - 1 : k - 1];
    const Titik& b = ring[k];
    return PetaTepi::Genap{a.x, a.y, b.y, b.x - a.x, b.y - a.y};
}

// The index of the first of the nys sorted heights ys that is not below v.
inline std::size_t tinggi_pertama(const double* ys, std::size_t nys, double v) {
    return static_cast<std::size_t>(std::lower_bound(ys, ys + nys, v) - ys);
}

}  // namespace

void PetaTepi::tambah_cincin(const Ring& ring, std::vector<CincinTunda>& tunda, std::size_t& npita, std::size_t& npohon) {
    Cincin c;
    const std::size_t n = ring.size();
    auto tepi = [&](std::size_t k) { return tepi_cincin(ring, k); };
    bool hingga = n > 0;
    for (const Titik& p : ring) hingga = hingga && std::isfinite(p.y);
    c.hingga = hingga;
    for (std::size_t k = 0; c.hingga && k < n; ++k) {
        const Genap e = tepi(k);
        c.hingga = std::isfinite(e.x0) && std::isfinite(e.dx) && std::isfinite(e.dy);
    }
    if (hingga) {
        const std::size_t y0 = ys_.size();
        for (const Titik& p : ring) ys_.push_back(p.y);
        const auto ya = ys_.begin() + static_cast<std::ptrdiff_t>(y0);
        std::sort(ya, ys_.end());
        ys_.erase(std::unique(ya, ys_.end()), ys_.end());
        const std::size_t nys = ys_.size() - y0;
        const double* const ys = ys_.data() + y0;
        auto indeks = [&](double v) { return tinggi_pertama(ys, nys, v); };
        // With finite heights, (y0 > y) != (y1 > y) is min(y0, y1) <= y < max(y0, y1); both
        // ends are vertex heights, so every y of one band [ys[j], ys[j + 1]) meets the same edges.
        const std::size_t a0 = awal_.size();
        awal_.resize(a0 + nys, 0);
        std::size_t* const s = awal_.data() + a0;
        std::size_t total = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const Genap e = tepi(k);
            const std::size_t j0 = indeks(std::min(e.y0, e.y1)), j1 = indeks(std::max(e.y0, e.y1));
            total += j1 - j0;
            ++s[j0];
            --s[j1];  // wraps; the running sum below comes back
        }
        // A ring whose bands would together hold far more edges than the ring keeps the plain scan.
        if (total <= 8 * n + 64) {
            // s[j] becomes the end of band j in pita_; filling each band from its end leaves it at
            // the band's start, which is also band j - 1's end.
            const std::size_t p0 = npita;
            std::size_t jalan = 0, kum = p0;
            for (std::size_t j = 0; j < nys; ++j) {
                jalan += s[j];
                kum += jalan;
                s[j] = kum;
            }
            npita = p0 + total;
            tunda.push_back({&ring, y0, nys, a0, 0});
            c.ys = y0;
            c.nys = nys;
            c.awal = a0;
            cincin_.push_back(c);
            return;
        }
        awal_.resize(a0);
        // The tree: each edge in at most two nodes of each level.
        if (nys >= 2) {
            const std::size_t nband = nys - 1;
            std::size_t daun = 1;
            while (daun < nband) daun *= 2;
            auto simpul = [&](std::size_t j0, std::size_t j1, auto&& f) {
                for (std::size_t l = j0 + daun, r = j1 + daun; l < r; l /= 2, r /= 2) {
                    if (l & 1) f(l++);
                    if (r & 1) f(--r);
                }
            };
            const std::size_t pa = pohon_awal_.size();
            pohon_awal_.resize(pa + 2 * daun + 1, 0);
            std::size_t* const st = pohon_awal_.data() + pa;
            for (std::size_t k = 0; k < n; ++k) {
                const Genap e = tepi(k);
                simpul(indeks(std::min(e.y0, e.y1)), indeks(std::max(e.y0, e.y1)), [&](std::size_t v) { ++st[v + 1]; });
            }
            st[0] = npohon;
            for (std::size_t v = 0; v < 2 * daun; ++v) st[v + 1] += st[v];
            npohon = st[2 * daun];
            tunda.push_back({&ring, y0, nys, pa, daun});
            c.pys = y0;
            c.npys = nys;
            c.pawal = pa;
            c.daun = daun;
            cincin_.push_back(c);
            return;
        }
        ys_.resize(y0);
    }
    c.tepi = tepi_.size();
    c.ntepi = n;
    for (std::size_t k = 0; k < n; ++k) tepi_.push_back(tepi(k));
    cincin_.push_back(c);
}

void PetaTepi::isi_pita(const CincinTunda& t) {
    const Ring& ring = *t.ring;
    const std::size_t n = ring.size(), nys = t.nys;
    const double* const ys = ys_.data() + t.ys;
    auto indeks = [&](double v) { return tinggi_pertama(ys, nys, v); };
    auto tepi = [&](std::size_t k) { return tepi_cincin(ring, k); };
    // s[j] is the end of band j in pita_; filling each band from its end leaves it at the
    // band's start.
    std::size_t* const s = awal_.data() + t.awal;
    for (std::size_t k = 0; k < n; ++k) {
        const Genap e = tepi(k);
        const std::size_t j0 = indeks(std::min(e.y0, e.y1)), j1 = indeks(std::max(e.y0, e.y1));
        for (std::size_t j = j0; j < j1; ++j) {
            pita_[--s[j]] = e;
            // Where the edge crosses the band's two heights: every height of the band
            // crosses it between them (NaN leaves it to the crossing itself).
            const double xa = x_lintas(e, ys[j]), xb = x_lintas(e, ys[j + 1]);
            constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
            pita_x_[s[j]] = xa == xa && xb == xb ? std::array<double, 2>{std::min(xa, xb), std::max(xa, xb)}
                                                 : std::array<double, 2>{NAN_, NAN_};
        }
    }
}

void PetaTepi::isi_pohon(const CincinTunda& t) {
    const Ring& ring = *t.ring;
    const std::size_t n = ring.size(), daun = t.daun, nys = t.nys;
    const double* const ys = ys_.data() + t.ys;
    auto indeks = [&](double v) { return tinggi_pertama(ys, nys, v); };
    auto tepi = [&](std::size_t k) { return tepi_cincin(ring, k); };
    auto simpul = [&](std::size_t j0, std::size_t j1, auto&& f) {
        for (std::size_t l = j0 + daun, r = j1 + daun; l < r; l /= 2, r /= 2) {
            if (l & 1) f(l++);
            if (r & 1) f(--r);
        }
    };
    const std::size_t* const st = pohon_awal_.data() + t.awal;
    std::vector<std::size_t> isi(st, st + 2 * daun);
    for (std::size_t k = 0; k < n; ++k) {
        const Genap e = tepi(k);
        simpul(indeks(std::min(e.y0, e.y1)), indeks(std::max(e.y0, e.y1)), [&](std::size_t v) { pohon_[isi[v]++] = e; });
    }
}

PetaTepi::PetaTepi(const std::vector<Region>& region) {
    std::size_t ncincin = 0, ntitik = 0;
    for (const Region& r : region) {
        ncincin += 1 + r.lubang.size();
        ntitik += r.titik.size();
        for (const Ring& l : r.lubang) ntitik += l.size();
    }
    wilayah_.reserve(region.size());
    cincin_.reserve(ncincin);
    ys_.reserve(ntitik);
    awal_.reserve(ntitik);
    dekat_.reserve(ntitik);
    ujung_.reserve(ntitik);
    std::vector<CincinTunda> tunda;
    std::size_t npita = 0, npohon = 0;
    for (const Region& r : region) {
        wilayah_.push_back({cincin_.size(), 1 + r.lubang.size(), dekat_.size(), 0, {}});
        for (std::size_t k = 0; k <= r.lubang.size(); ++k) {
            const Ring& ring = k == 0 ? r.titik : r.lubang[k - 1];
            tambah_cincin(ring, tunda, npita, npohon);
            // The edges in _dekat_poligon's order, each with the bounds its test forms.
            const std::size_t n = ring.size();
            for (std::size_t i = 0; i < n; ++i) {
                const double x0 = ring[i].x, y0 = ring[i].y;
                const double x1 = ring[(i + 1) % n].x, y1 = ring[(i + 1) % n].y;
                const double dx = x1 - x0;
                const double dy = y1 - y0;
                dekat_.push_back({std::min(x0, x1) - TOL_REGION, std::max(x0, x1) + TOL_REGION,
                                  std::min(y0, y1) - TOL_REGION, std::max(y0, y1) + TOL_REGION, x0, y0, dx, dy,
                                  dx * dx + dy * dy});
                ujung_.push_back({ring[i], ring[(i + 1) % n]});
            }
        }
        Wilayah& w = wilayah_.back();
        w.ndekat = dekat_.size() - w.dekat;
        std::vector<std::array<double, 2>> rentang;
        rentang.reserve(w.ndekat);
        for (std::size_t e = w.dekat; e < w.dekat + w.ndekat; ++e) rentang.push_back({dekat_[e].xlo, dekat_[e].xhi});
        w.kolom.isi(rentang, 64);
    }
    // A region is inside and near nothing beyond its edges' widened bounds (none without edges).
    std::vector<std::array<double, 2>> rentang;
    rentang.reserve(wilayah_.size());
    for (const Wilayah& w : wilayah_) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        bool angka = true;
        for (std::size_t e = w.dekat; e < w.dekat + w.ndekat; ++e) {
            angka = angka && dekat_[e].xlo == dekat_[e].xlo && dekat_[e].xhi == dekat_[e].xhi;
            lo = std::min(lo, dekat_[e].xlo);
            hi = std::max(hi, dekat_[e].xhi);
        }
        rentang.push_back(angka ? std::array<double, 2>{lo, hi}
                                : std::array<double, 2>{std::numeric_limits<double>::quiet_NaN(), 0.0});
    }
    kolom_wilayah_.isi(rentang, 16);
    // Below or above every edge's widened bounds of y a point is near none of them, and it
    // crosses no edge of the outer ring on its horizontal line: each vertex lies within them.
    // A region's bounds of x pass points over only where they are finite, as the columns do;
    // elsewhere no x is passed over.
    constexpr double INF = std::numeric_limits<double>::infinity();
    rentang_x_.resize(rentang.size());
    for (std::size_t i = 0; i < rentang.size(); ++i) {
        const auto [lo, hi] = rentang[i];
        const bool kosong = lo == INF && hi == -INF;  // no edges: holds no point
        rentang_x_[i] = kosong || (std::isfinite(lo) && std::isfinite(hi)) ? rentang[i] : std::array<double, 2>{-INF, INF};
    }
    for (std::size_t i = 0; i < wilayah_.size(); ++i) {
        const Wilayah& w = wilayah_[i];
        double lo = INF, hi = -INF;
        bool angka = true;
        for (std::size_t e = w.dekat; e < w.dekat + w.ndekat; ++e) {
            angka = angka && dekat_[e].ylo == dekat_[e].ylo && dekat_[e].yhi == dekat_[e].yhi;
            lo = std::min(lo, dekat_[e].ylo);
            hi = std::max(hi, dekat_[e].yhi);
        }
        rentang[i] = angka ? std::array<double, 2>{lo, hi} : std::array<double, 2>{std::numeric_limits<double>::quiet_NaN(), 0.0};
    }
    baris_wilayah_.isi(rentang, 16);
    // Every band's and every tree's edges at once, into room made once.
    pita_.resize(npita);
    pita_x_.resize(npita);
    pohon_.resize(npohon);
    for (const CincinTunda& t : tunda) {
        if (t.daun == 0)
            isi_pita(t);
        else
            isi_pohon(t);
    }
}

// About one interval to a column; fewer columns where long intervals would fill too many.
void KolomX::isi(const std::vector<std::array<double, 2>>& rentang, std::size_t paling_sedikit) {
    n_ = 0;
    if (rentang.size() < paling_sedikit || rentang.size() >= (std::size_t{1} << 31)) return;
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0;
    for (const auto& [lo, hi] : rentang) {
        if (lo > hi) continue;
        if (!(std::isfinite(lo) && std::isfinite(hi))) return;
        x0 = std::min(x0, lo);
        x1 = std::max(x1, hi);
    }
    if (!(x0 <= x1)) return;
    const std::size_t batas = 8 * rentang.size() + 64;
    for (std::size_t n = rentang.size(); n >= 1; n /= 4) {
        x0_ = x0;
        x1_ = x1;
        lebar_ = (x1 - x0) / static_cast<double>(n);
        n_ = n;
        if (!(lebar_ > 0.0) || !std::isfinite(lebar_)) {
            // Every interval is the one point x0: a single column.
            if (n != 1) continue;
            lebar_ = 1.0;
        }
        auto kolom = [&](double v) {
            const double c = std::floor((v - x0_) / lebar_);
            return c < static_cast<double>(n_) ? static_cast<std::size_t>(c) : n_ - 1;
        };
        std::vector<std::uint32_t> hitung(n + 1, 0);
        std::size_t total = 0;
        for (const auto& [lo, hi] : rentang) {
            if (lo > hi) continue;
            const std::size_t c0 = kolom(lo), c1 = kolom(hi);
            total += c1 - c0 + 1;
            if (total > batas) break;
            for (std::size_t c = c0; c <= c1; ++c) ++hitung[c + 1];
        }
        if (total > batas) continue;
        for (std::size_t c = 0; c < n; ++c) hitung[c + 1] += hitung[c];
        awal_ = hitung;
        isi_.assign(total, 0);
        for (std::size_t k = 0; k < rentang.size(); ++k) {
            if (rentang[k][0] > rentang[k][1]) continue;
            const std::size_t c0 = kolom(rentang[k][0]), c1 = kolom(rentang[k][1]);
            for (std::size_t c = c0; c <= c1; ++c) isi_[hitung[c]++] = static_cast<std::uint32_t>(k);
        }
        return;
    }
    n_ = 0;
}

namespace {

// The band j of ascending heights ys with ys[j] <= y < ys[j + 1], for ys[0] <= y < ys[n - 1].
[[gnu::always_inline]] inline std::size_t pita_di(const double* ys, std::size_t n, double y) {
    std::size_t lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t m = (lo + hi) / 2;
        if (ys[m] <= y)
            lo = m;
        else
            hi = m;
    }
    return lo;
}

}  // namespace

[[gnu::always_inline]] inline bool PetaTepi::genap(const Cincin& c, double x, double y) const {
    bool dalam = false;
    if (c.nys != 0) {
        const double* const ys = ys_.data() + c.ys;
        // Below the lowest or from the highest vertex on (or y not a number) no edge is crossed.
        if (!(y >= ys[0] && y < ys[c.nys - 1])) return false;
        const std::size_t j = pita_di(ys, c.nys, y);
        const std::size_t* const awal = awal_.data() + c.awal;
        const Genap* e = pita_.data() + awal[j];
        const Genap* const akhir = pita_.data() + awal[j + 1];
        for (; e != akhir; ++e)
            if (x < x_lintas(*e, y)) dalam = !dalam;
        return dalam;
    }
    if (c.npys != 0) {
        const double* const ys = ys_.data() + c.pys;
        if (!(y >= ys[0] && y < ys[c.npys - 1])) return false;
        const std::size_t* const st = pohon_awal_.data() + c.pawal;
        for (std::size_t v = c.daun + pita_di(ys, c.npys, y); v != 0; v /= 2) {
            const Genap* e = pohon_.data() + st[v];
            const Genap* const akhir = pohon_.data() + st[v + 1];
            for (; e != akhir; ++e)
                if (x < x_lintas(*e, y)) dalam = !dalam;
        }
        return dalam;
    }
    const Genap* e = tepi_.data() + c.tepi;
    const Genap* const akhir = e + c.ntepi;
    for (; e != akhir; ++e)
        if ((e->y0 > y) != (e->y1 > y) && x < x_lintas(*e, y)) dalam = !dalam;
    return dalam;
}

[[gnu::always_inline]] inline bool PetaTepi::dalam_cepat(std::size_t i, double x, double y) const {
    const Wilayah& w = wilayah_[i];
    const Cincin* c = cincin_.data() + w.cincin;
    if (!genap(c[0], x, y)) return false;
    for (std::size_t k = 1; k < w.ncincin; ++k)
        if (genap(c[k], x, y)) return false;
    return true;
}

bool PetaTepi::dalam(std::size_t i, double x, double y) const { return dalam_cepat(i, x, y); }

namespace {

// Whether (x, y) lies within TOL_REGION of one edge, in _dekat_poligon's steps.
[[gnu::always_inline]] inline bool dekat_satu(const PetaTepi::Dekat& e, double x, double y) {
    constexpr double eps2 = TOL_REGION * TOL_REGION;
    if (x < e.xlo || x > e.xhi || y < e.ylo || y > e.yhi) return false;
    double t;
    if (e.L2 == 0.0) {
        t = 0.0;
    } else {
        const double q = ((x - e.x0) * e.dx + (y - e.y0) * e.dy) / e.L2;
        t = std::max(0.0, std::min(1.0, q));
    }
    const double ex = (x - e.x0) - t * e.dx;
    const double ey = (y - e.y0) - t * e.dy;
    return pangkat(ex, 2.0) + pangkat(ey, 2.0) <= eps2;
}

}  // namespace

bool PetaTepi::dekat(std::size_t i, double x, double y) const {
    const Wilayah& w = wilayah_[i];
    if (w.kolom.ada()) {
        // Only the edges of x's column can hold x within their bounds; any of them that is
        // near decides, whichever comes first.
        const auto [a, b] = w.kolom.di(x);
        for (const std::uint32_t* p = a; p != b; ++p)
            if (dekat_satu(dekat_[w.dekat + *p], x, y)) return true;
        return false;
    }
    const Dekat* e = dekat_.data() + w.dekat;
    const Dekat* const akhir = e + w.ndekat;
    for (; e != akhir; ++e)
        if (dekat_satu(*e, x, y)) return true;
    return false;
}

const Tanah* PetaTepi::tanah_di(const Model& model, double x, double y, const Tanah* const* soil_region,
                                const std::array<double, 2>* pita) const {
    const Tanah* hasil = nullptr;
    untuk_wilayah_di(x, y, [&](std::size_t i) {
        if (pita && (y < pita[i][0] || y > pita[i][1])) return false;
        if (!(dalam_cepat(i, x, y) || dekat(i, x, y))) return false;
        hasil = soil_region && soil_region[i] ? soil_region[i] : &model.tanah_dari_kunci(model.region[i].tanah);
        return true;
    });
    return hasil;
}

std::size_t PetaTepi::wilayah_dalam(double x, double y) const {
    std::size_t hasil = wilayah_.size();
    untuk_wilayah_di(x, y, [&](std::size_t i) {
        if (!dalam_cepat(i, x, y)) return false;
        hasil = i;
        return true;
    });
    return hasil;
}

// The even-odd answer shared by every point of the box, or -1. Each step of an edge's
// crossing x (subtract, multiply, divide by constants, add) is a rounded monotone function
// of y, so over the box's heights within a band it stays between its values at the two ends
// of those heights, and over the band's heights between the band's two crossings; a box
// wholly left of that range crosses the edge at every point, one wholly right of it at none.
// Within its band an edge's ends lie on either side of the heights asked, so y - y0 is no
// larger than the edge's own finite rise and every step stays finite. A box over several
// bands has one answer where each band's share of it has the same.
[[gnu::always_inline]] inline int PetaTepi::genap_kotak(const Cincin& c, double xmin, double xmax, double ymin,
                                                       double ymax) const {
    if (c.nys == 0 || !c.hingga) return -1;
    const double* const ys = ys_.data() + c.ys;
    if (ymax < ys[0] || ymin >= ys[c.nys - 1]) return 0;
    if (!(ymin >= ys[0] && ymax < ys[c.nys - 1])) return -1;
    const std::size_t* const awal = awal_.data() + c.awal;
    // Band j's answer over its heights y0 to y1.
    auto genap_pita = [&](std::size_t j, double y0, double y1) {
        const Genap* e = pita_.data() + awal[j];
        const Genap* const akhir = pita_.data() + awal[j + 1];
        const std::array<double, 2>* r = pita_x_.data() + awal[j];
        bool dalam = false;
        for (; e != akhir; ++e, ++r) {
            if (xmax < (*r)[0]) {
                dalam = !dalam;
                continue;
            }
            if (xmin >= (*r)[1]) continue;
            const double xa = x_lintas(*e, y0);
            const double xb = x_lintas(*e, y1);
            if (xmax < std::min(xa, xb))
                dalam = !dalam;
            else if (!(xmin >= std::max(xa, xb)))
                return -1;
        }
        return static_cast<int>(dalam);
    };
    std::size_t j = pita_di(ys, c.nys, ymin);
    if (ymax < ys[j + 1]) return genap_pita(j, ymin, ymax);
    const int hasil = genap_pita(j, ymin, ys[j + 1]);
    if (hasil < 0) return -1;
    for (;;) {
        ++j;
        const bool akhir_kotak = ymax < ys[j + 1];
        if (genap_pita(j, ys[j], akhir_kotak ? ymax : ys[j + 1]) != hasil) return -1;
        if (akhir_kotak) return hasil;
    }
}

bool PetaTepi::wilayah_kotak(double xmin, double xmax, double ylo, double yhi, std::size_t* hasil) const {
    if (!(std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ylo) && std::isfinite(yhi) && ylo <= yhi &&
          xmin <= xmax))
        return false;
    for (std::size_t i = 0; i < wilayah_.size(); ++i) {
        const Wilayah& w = wilayah_[i];
        const Cincin* const c = cincin_.data() + w.cincin;
        const int luar = genap_kotak(c[0], xmin, xmax, ylo, yhi);
        if (luar < 0) return false;
        if (luar == 0) continue;
        // Inside the outer ring everywhere: outside the region everywhere when one hole holds
        // every point, inside it everywhere when none holds any.
        bool lubang = false, ragu = false;
        for (std::size_t k = 1; k < w.ncincin && !lubang; ++k) {
            const int g = genap_kotak(c[k], xmin, xmax, ylo, yhi);
            lubang = g == 1;
            ragu = ragu || g < 0;
        }
        if (lubang) continue;
        if (ragu) return false;
        *hasil = i;
        return true;
    }
    return false;  // in no region: the nearness test decides point by point
}

bool PetaTepi::tanah_kotak(const Tanah* const* soil_region, const std::array<double, 2>* pita, double xmin,
                           double xmax, double ymin, double ymax, const Tanah** hasil) const {
    const std::size_t n = wilayah_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (pita) {
            if (ymax < pita[i][0] || ymin > pita[i][1]) continue;
            if (!(ymin >= pita[i][0] && ymax <= pita[i][1])) return false;
        }
        const Wilayah& w = wilayah_[i];
        const Cincin* const c = cincin_.data() + w.cincin;
        const int luar = genap_kotak(c[0], xmin, xmax, ymin, ymax);
        if (luar < 0) return false;
        if (luar == 1) {
            for (std::size_t k = 1; k < w.ncincin; ++k)
                if (genap_kotak(c[k], xmin, xmax, ymin, ymax) != 0) return false;
            // A region without its soil record throws at the first point: left to the per-point lookup.
            if (!soil_region || !soil_region[i]) return false;
            *hasil = soil_region[i];
            return true;
        }
        // Outside the region everywhere: near none of its edges either, by each edge's bounds.
        const Dekat* e = dekat_.data() + w.dekat;
        const Dekat* const akhir = e + w.ndekat;
        for (; e != akhir; ++e)
            if (!(xmax < e->xlo || xmin > e->xhi || ymax < e->ylo || ymin > e->yhi)) return false;
    }
    *hasil = nullptr;
    return true;
}

bool PetaTepi::tanah_pita(const Tanah* const* soil_region, const std::array<double, 2>* pita, double xa, double ya,
                          double xb, double yb, double h, const Tanah** hasil) const {
    if (!soil_region || !(std::isfinite(xa) && std::isfinite(xb) && std::isfinite(ya) && std::isfinite(yb) &&
                          xa <= xb && h >= 0.0 && h <= 1e-4))
        return false;
    constexpr double INF = std::numeric_limits<double>::infinity();
    // A box holding every point of the band: rounding of the bounds moved outwards.
    const double ymin = std::nextafter(std::min(ya, yb) - h, -INF);
    const double ymax = std::nextafter(std::max(ya, yb) + h, INF);
    if (!(std::isfinite(ymin) && std::isfinite(ymax))) return false;
    const std::size_t n = wilayah_.size();
    // A region whose widened bounds of x, or band of y, leave the box out is neither inside nor
    // near at any of its points.
    auto lepas = [&](std::size_t i) {
        const std::array<double, 2>& r = rentang_x_[i];
        if (xb < r[0] || xa > r[1]) return true;
        return pita && (ymax < pita[i][0] || ymin > pita[i][1]);
    };
    // Inside region i at every point of the box (1), at none (0), or not known (-1).
    auto dalam_kotak = [&](std::size_t i) {
        if (lepas(i)) return 0;
        const Wilayah& w = wilayah_[i];
        const Cincin* const c = cincin_.data() + w.cincin;
        const int luar = genap_kotak(c[0], xa, xb, ymin, ymax);
        if (luar <= 0) return luar;
        bool ragu = false;
        for (std::size_t k = 1; k < w.ncincin; ++k) {
            const int g = genap_kotak(c[k], xa, xb, ymin, ymax);
            if (g == 1) return 0;
            ragu = ragu || g < 0;
        }
        return ragu ? -1 : 1;
    };
    // Near region i at every point of the band (1), at none of the box (0), or not known (-1).
    // None: the box lies outside every edge's widened bounds, which the test rejects first. Every:
    // one edge, not vertical, spans the band's x, holds the box within its widened bounds, and its
    // line (through its first end, along the differences the test uses) lies within 0.004 - h of
    // the band's line at both ends of the band, so within that of it at every x between: each
    // point of the band is then within 0.004 of the edge, vertically and so in distance. The
    // test's steps (differences of the point from the first end, a projection clamped to the
    // edge, the offsets and their squares) each round by at most one part in 2^53 of their own
    // result, which for a point that close to an edge no longer than 1e6 moves the squared
    // distance by far less than the gap from 0.004^2 to TOL_REGION^2.
    auto dekat_pita = [&](std::size_t i) {
        if (lepas(i)) return 0;
        const Wilayah& w = wilayah_[i];
        bool jauh = true;
        for (std::size_t e = w.dekat; e < w.dekat + w.ndekat; ++e) {
            const Dekat& d = dekat_[e];
            if (xb < d.xlo || xa > d.xhi || ymax < d.ylo || ymin > d.yhi) continue;
            jauh = false;
            if (!(xa >= d.xlo && xb <= d.xhi && ymin >= d.ylo && ymax <= d.yhi)) continue;
            const Titik& p = ujung_[e][0];
            const Titik& q = ujung_[e][1];
            if (!(std::min(p.x, q.x) <= xa && xb <= std::max(p.x, q.x))) continue;
            if (!(d.dx != 0.0 && std::isfinite(d.L2) && d.L2 > 0.0 && d.L2 <= 1e12)) continue;
            auto beda = [&](double xv, double yv) {
                const long double ye = static_cast<long double>(d.y0) +
                                       static_cast<long double>(d.dy) *
                                           (static_cast<long double>(xv) - static_cast<long double>(d.x0)) /
                                           static_cast<long double>(d.dx);
                return std::fabs(static_cast<long double>(yv) - ye);
            };
            const long double jarak = std::max(beda(xa, ya), beda(xb, yb)) + static_cast<long double>(h);
            if (jarak <= 0.004L) return 1;
        }
        return jauh ? 0 : -1;
    };
    auto tanah = [&](std::size_t i) { return soil_region[i]; };
    std::size_t pertama = n;  // the first region not outside the whole box
    int s_pertama = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int s = dalam_kotak(i);
        if (s < 0 && !tanah(i)) return false;
        if (s == 0) continue;
        pertama = i;
        s_pertama = s;
        break;
    }
    if (pertama < n && s_pertama == 1) {
        if (!tanah(pertama)) return false;
        *hasil = tanah(pertama);
        return true;
    }
    const Tanah* const T = pertama < n ? tanah(pertama) : nullptr;
    if (pertama < n) {
        if (!T) return false;
        // Points outside the first region: every later region that may hold one has its soil.
        for (std::size_t i = pertama + 1; i < n; ++i) {
            const int s = dalam_kotak(i);
            if (s == 0) continue;
            if (tanah(i) != T) return false;
            if (s == 1) {
                *hasil = T;
                return true;
            }
        }
    }
    // Points in no region: the first region near them, in order, each before the first region
    // outside them all (dalam_kotak 0).
    for (std::size_t i = 0; i < n; ++i) {
        if (i == pertama) {
            if (dekat_pita(i) != 1 || (pita && !(ymin >= pita[i][0] && ymax <= pita[i][1]))) return false;
            *hasil = T;
            return true;
        }
        const int d = dekat_pita(i);
        if (d == 0) continue;
        if (d < 0 || !tanah(i) || (pertama < n && tanah(i) != T) ||
            (pita && !(ymin >= pita[i][0] && ymax <= pita[i][1])))
            return false;
        if (pertama == n) {
            *hasil = tanah(i);
            return true;
        }
        // Near a region before the first that may hold them, with that one's soil: T either way.
        *hasil = T;
        return true;
    }
    *hasil = nullptr;
    return true;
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

namespace {

// What the Ru pore pressure reads on one vertical line of one context's model, each part
// found when first needed: the ground's height, the Ru lines at x in interp_garis's order,
// the regions' crossings with the line (every crossing that is a number, ascending, the first
// of equal ones in edge order kept) and the soil of the piece between two neighbouring
// crossings. A base sample asks for the line's height three times; the side water asks for
// thirty points on each slice side.
struct KolomRu {
    std::uint64_t nomor = 0;  // the context's; 0: nothing held
    std::uint64_t x = 0;      // bits
    double ytop = 0.0;
    bool ada_ytop = false, ada_pasang = false, ada_lintas = false;
    PasangGaris pasang;
    std::vector<double> lintas;
    // Piece j: lintas[j] to lintas[j + 1], its soil once known (tahu). And for gap g, the
    // heights between crossings g - 1 and g (below the first: from the point that first met
    // it; above the last: up to ytop), heights of the line over which the soil of every
    // middle is proved one region's (bawah > atas: none), tried once (coba).
    struct Potong {
        const Tanah* tanah = nullptr;
        const Tanah* tanah_celah = nullptr;
        double bawah = 1.0, atas = 0.0;
        bool tahu = false, coba = false;
    };
    std::vector<Potong> potong;
    unsigned tanya = 0;  // points whose stress was asked on the line
    std::size_t ruas_tanah = 0;  // the ground segment the last line's x lay in (kept from line to line)
    // Of the crossings: the first above the last point asked, and the first not below ytop
    // (of the bits ytop_b).
    std::size_t a_lalu = 0, b_ytop = 0;
    std::uint64_t ytop_b = 0;
    std::array<std::uint64_t, 4> tengah{};
    std::array<const Tanah*, 4> tanah_tengah{};
    unsigned ntengah = 0;
};

// The thread's line at x (a number) for context k, made anew for another line or context.
KolomRu& kolom_ru(const Model& m, const KonteksAnalisis& k, double x) {
    thread_local KolomRu kolom;
    const std::uint64_t xb = std::bit_cast<std::uint64_t>(x);
    if (kolom.nomor != k.nomor || kolom.x != xb) {
        kolom.nomor = 0;
        kolom.ada_ytop = kolom.ada_pasang = kolom.ada_lintas = false;
        kolom.ntengah = 0;
        kolom.tanya = 0;
        kolom.x = xb;
        kolom.nomor = k.nomor;
    }
    return kolom;
}

double ytop_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x) {
    if (!kolom.ada_ytop) {
        // Lines mostly come in ascending x: the ground segment of the line before is tried first.
        const Polyline& P = m.permukaan;
        const std::size_t s = kolom.ruas_tanah;
        if (k.permukaan_naik && s + 1 < P.size() && P[s].x < x && x < P[s + 1].x) {
            // Strictly inside segment s of a ground whose x never decrease: the halving's scan
            // starts there and ends with that segment's value.
            kolom.ytop = y_dalam_ruas(P[s], P[s + 1], x);
        } else {
            kolom.ytop = y_tanah(m, &k, x);
            if (k.permukaan_naik && P.front().x < x && x < P.back().x)
                kolom.ruas_tanah = static_cast<std::size_t>(
                    std::lower_bound(P.begin() + 1, P.end(), x, [](const Titik& t, double v) { return t.x < v; }) -
                    P.begin() - 1);
        }
        kolom.ada_ytop = true;
    }
    return kolom.ytop;
}

// The Ru lines at x; TypeError (as ru_di raises it) where the model has no water.
const PasangGaris& pasang_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x) {
    if (!kolom.ada_pasang) {
        if (!m.air) throw TypeError("The Ru coefficient needs a water description in the model.");
        if (!m.air->isoline || m.air->isoline->empty()) {
            // The ground surface alone: its height at x is the line's, read once.
            kolom.pasang.clear();
            const Polyline& g = m.permukaan;
            if (g.size() >= 2 && g.front().x <= x && x <= g.back().x)
                kolom.pasang.emplace_back(ytop_kolom(m, k, kolom, x), m.air->ru);
        } else {
            pasang_ru(m, x, k.permukaan_naik, kolom.pasang);
        }
        kolom.ada_pasang = true;
    }
    return kolom.pasang;
}

double ru_di_k(const Model& m, const KonteksAnalisis& k, double x, double y) {
    // Where no region's soil has its own Ru, the soil at the point changes nothing (and its
    // lookup cannot fail): the lines decide.
    if (!k.tanpa_ru_tanah) {
        const Tanah* t = k.peta_tepi().tanah_di(m, x, y, k.tanah.data(), k.pita_y.data());
        if (t && t->ru) return *t->ru;
    }
    if (x != x) {
        if (!m.air) throw TypeError("The Ru coefficient needs a water description in the model.");
        thread_local PasangGaris pasang;
        pasang_ru(m, x, k.permukaan_naik, pasang);
        return interp_pasang(pasang, y);
    }
    return interp_pasang(pasang_kolom(m, k, kolom_ru(m, k, x), x), y);
}

// The step height of the saturated-height scan: 80-bit steps, the difference and the
// division by 30 each rounding once.
double langkah_jenuh(double ytop, double y) {
    const long double selisih = static_cast<long double>(ytop) - static_cast<long double>(y);
    return static_cast<double>(selisih / 30.0L);
}

// The elevation of step `langkah`: k * d is exact in 64 bits (k <= 30), so adding y rounds once.
double elevasi_jenuh(double d, double y, int langkah) {
    const long double kd = static_cast<long double>(langkah) * static_cast<long double>(d);
    return static_cast<double>(kd + static_cast<long double>(y));
}

double tinggi_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x, double y, double ytop);

double tinggi_jenuh_k(const Model& m, const KonteksAnalisis& k, double x, double y) {
    if (x != x) {
        const double ytop = y_tanah(m, &k, x);
        if (ytop <= y) return 0.0;
        const double d = langkah_jenuh(ytop, y);
        double h = 0.0;
        for (int langkah = 1; langkah <= 30; ++langkah) {
            const double r = ru_di_k(m, k, x, elevasi_jenuh(d, y, langkah));
            if (r != r) continue;
            if (r <= 1e-12) break;
            h = static_cast<double>(langkah) * d;
        }
        return h;
    }
    if (k.tanpa_ru_tanah && k.permukaan_naik && m.air && (!m.air->isoline || m.air->isoline->empty()) &&
        std::isfinite(y)) {
        // One constant Ru line, x strictly inside a ground segment: ytop_kolom's height, and the
        // scan ends as its first step says (tinggi_kolom's shortcut), without the line's tables.
        const Polyline& P = m.permukaan;
        if (P.front().x < x && x < P.back().x) {
            // The segment of the point before tried first (the slices' points mostly come in
            // ascending x): where x lies strictly inside it, the halving would end there.
            thread_local std::size_t g_lalu = 0;
            std::size_t g = g_lalu;
            if (!(g + 1 < P.size() && P[g].x < x && x < P[g + 1].x)) {
                g = static_cast<std::size_t>(
                    std::lower_bound(P.begin() + 1, P.end(), x, [](const Titik& t, double v) { return t.x < v; }) -
                    P.begin() - 1);
                g_lalu = g;
            }
            if (P[g].x < x && x < P[g + 1].x) {
                const double ytop = y_dalam_ruas(P[g], P[g + 1], x);
                if (ytop <= y) return 0.0;
                const double d = langkah_jenuh(ytop, y);
                if (ytop == ytop && std::isfinite(d)) {
                    const double r = m.air->ru;
                    if (r != r || r <= 1e-12) return 0.0;
                    return static_cast<double>(30) * d;
                }
            }
        }
    }
    KolomRu& kolom = kolom_ru(m, k, x);
    const double ytop = ytop_kolom(m, k, kolom, x);
    if (ytop <= y) return 0.0;
    return tinggi_kolom(m, k, kolom, x, y, ytop);
}

// tinggi_jenuh_k on the line at x (a number), below the ground (ytop > y).
double tinggi_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x, double y, double ytop) {
    const double d = langkah_jenuh(ytop, y);
    // ru_di of every step reads the same lines at the same x: they are ordered once (when a
    // step first needs them), and the soil is looked up only where a soil may have its own Ru.
    if (k.tanpa_ru_tanah && std::isfinite(y) && std::isfinite(d)) {
        // Every step's elevation is a number, and one line (or none) gives the same value at
        // every elevation that is a number: the scan's outcome is known from its first step.
        const PasangGaris& p = pasang_kolom(m, k, kolom, x);
        if (p.empty()) return 0.0;
        if (p.size() == 1 && p[0].first == p[0].first) {
            const double r = p[0].second;
            if (r != r || r <= 1e-12) return 0.0;
            return static_cast<double>(30) * d;
        }
    }
    double h = 0.0;
    for (int langkah = 1; langkah <= 30; ++langkah) {
        const double e = elevasi_jenuh(d, y, langkah);
        double r;
        const Tanah* t =
            k.tanpa_ru_tanah ? nullptr : k.peta_tepi().tanah_di(m, x, e, k.tanah.data(), k.pita_y.data());
        if (t && t->ru)
            r = *t->ru;
        else
            r = interp_pasang(pasang_kolom(m, k, kolom, x), e);
        if (r != r) continue;
        if (r <= 1e-12) break;
        h = static_cast<double>(langkah) * d;
    }
    return h;
}

}  // namespace

double Model::ru_di(double x, double y) const {
    if (const KonteksAnalisis* k = KonteksAnalisis::untuk(*this)) return ru_di_k(*this, *k, x, y);
    const Tanah* t = tanah_di(x, y);
    if (t && t->ru) return *t->ru;
    if (!air) throw TypeError("The Ru coefficient needs a water description in the model.");
    thread_local PasangGaris pasang;
    pasang_ru(*this, x, false, pasang);
    return interp_pasang(pasang, y);
}

double Model::tinggi_jenuh_ru(double x, double y) const {
    if (const KonteksAnalisis* k = KonteksAnalisis::untuk(*this)) return tinggi_jenuh_k(*this, *k, x, y);
    const double ytop = y_polyline(permukaan, x);
    if (ytop <= y) return 0.0;
    const double d = langkah_jenuh(ytop, y);
    double h = 0.0;
    for (int langkah = 1; langkah <= 30; ++langkah) {
        const double r = ru_di(x, elevasi_jenuh(d, y, langkah));
        if (r != r) continue;
        if (r <= 1e-12) break;
        h = static_cast<double>(langkah) * d;
    }
    return h;
}

namespace {

double sigma_v_inti(const Model& m, const KonteksAnalisis* konteks, KolomRu* kolom, double x, double y, double ytop,
                    double yw, bool banyak = false);

// The regions' edges by strips of x between neighbouring vertex x, for one context's model
// (every vertex finite): at an x strictly inside strip j, an edge's ends lie either side of x
// or on it just where they lie either side of the strip, so the edges that the loop over all
// edges keeps there are those it keeps at the strip's middle, found once, in that order.
struct JalurRu {
    std::uint64_t nomor = 0;
    bool ada = false;           // every vertex finite, and the strips made
    std::vector<double> vx;     // the vertices' x, ascending, distinct
    std::vector<std::uint32_t> awal;  // strip j's edges: ruas[awal[j]] to ruas[awal[j] + n[j]]; unset: UINT32_MAX
    std::vector<std::uint32_t> n;
    std::vector<std::array<Titik, 2>> ruas;
    // The same edges, each strip's in the order of its crossings at the last line that sorted
    // them (at first as in ruas), each as its first end and the differences of its ends that a
    // crossing's steps form: a line whose crossings come out ascending in that order has them
    // sorted as they are.
    struct Tepi {
        double x0, y0, dy, dx;
    };
    std::vector<Tepi> ruas_urut;
    std::size_t lalu = 0;  // the strip of the last line asked
    // The Ru is the ground line's constant value whatever the soil (no soil of its own Ru, no
    // iso-lines), the ground ascends with finite points: u_ru_polos's case. And the ground
    // segment the last line's x lay in.
    bool polos = false;
    std::size_t ruas_tanah = 0;
    // The slivers of a line between the saturated height and the ground, or between an edge
    // that runs along the ground and the ground: their middles lie within rounding of the
    // ground, where no box between edges settles their soil. For each strip a tree of halving
    // ranges of x, each tried once for a proof that every point within h of the ground over its
    // range has one soil (PetaTepi::tanah_pita), halved where that fails (iris_dari[j]: strip j's
    // root, none: UINT32_MAX).
    struct Iris {
        double x0, x1, h;
        const Tanah* tanah;
        std::uint32_t anak;    // the first of its two halves (0: not made)
        std::uint8_t keadaan;  // 0 not tried, 1 proved, 2 not provable
    };
    std::vector<std::uint32_t> iris_dari;
    std::vector<Iris> iris;
    std::vector<std::uint8_t> iris_tanya;  // strip j's slivers asked before its tree is made
    // Strip j's table, made on first use from its edges: the strip cut into equal parts of x,
    // each holding boxes (the part's x by the heights ylo to yhi) over which the first region
    // holding a point is proved one region that has its soil record, one box for each layer
    // between neighbouring edges, less a margin. tabel_dari[j]: the table (none: UINT32_MAX,
    // not yet made: UINT32_MAX - 1); a part's boxes are kotak[awal] to kotak[akhir].
    struct Bagian {
        double xlo, xhi;
        std::uint32_t awal, akhir;
    };
    struct Kotak {
        double ylo, yhi;
        const Tanah* tanah;
    };
    struct Tabel {
        std::uint32_t bagian = 0, nbagian = 0;
        double x0 = 0.0, lebar = 1.0;
    };
    std::vector<std::uint32_t> tabel_dari;
    std::vector<std::uint8_t> tanya;  // strip j's points asked before its table is made
    std::vector<Tabel> tabel;
    std::vector<Bagian> bagian;
    std::vector<Kotak> kotak;
};

JalurRu::Tepi tepi_urut(const std::array<Titik, 2>& r) {
    return {r[0].x, r[0].y, r[1].y - r[0].y, r[1].x - r[0].x};
}

// The thread's strips, of the context last asked.
JalurRu& jalur_ru_benang() {
    thread_local JalurRu j;
    return j;
}

// The edges of the strip holding x, or null where x is a vertex's x, lies outside every
// strip, or the model has no strips; `jalur`, when given, becomes the strip's index.
const std::vector<std::array<Titik, 2>>* ruas_jalur(const Model& m, const KonteksAnalisis& k, double x,
                                                    std::size_t& a, std::size_t& b, std::size_t* jalur = nullptr) {
    JalurRu& j = jalur_ru_benang();
    if (j.nomor != k.nomor) {
        j.nomor = 0;
        j.ada = true;
        j.vx.clear();
        j.ruas.clear();
        j.ruas_urut.clear();
        j.tabel.clear();
        j.bagian.clear();
        j.kotak.clear();
        for (const Region& r : m.region)
            for (const Ring* ring : cincin(r))
                for (const Titik& t : *ring) {
                    j.ada = j.ada && std::isfinite(t.x) && std::isfinite(t.y);
                    j.vx.push_back(t.x);
                }
        if (j.ada) {
            std::sort(j.vx.begin(), j.vx.end());
            j.vx.erase(std::unique(j.vx.begin(), j.vx.end()), j.vx.end());
            j.ada = j.vx.size() >= 2 && j.vx.size() < (std::size_t{1} << 31);
        }
        const std::size_t nj = j.ada ? j.vx.size() - 1 : 0;
        j.awal.assign(nj, std::numeric_limits<std::uint32_t>::max());
        j.n.assign(nj, 0);
        j.tabel_dari.assign(nj, std::numeric_limits<std::uint32_t>::max() - 1);
        j.tanya.assign(nj, 0);
        j.iris.clear();
        j.iris_dari.assign(nj, std::numeric_limits<std::uint32_t>::max());
        j.iris_tanya.assign(nj, 0);
        j.polos = k.air_ru && k.tanpa_ru_tanah && m.air && (!m.air->isoline || m.air->isoline->empty()) &&
                  k.permukaan_naik;
        j.ruas_tanah = 0;
        j.nomor = k.nomor;
    }
    if (!j.ada) return nullptr;
    std::size_t i = j.lalu;
    // Inside the last line's strip (the vertices' x ascend strictly): the halving would end there.
    if (!(i + 1 < j.vx.size() && j.vx[i] < x && x < j.vx[i + 1])) {
        if (!(x > j.vx.front() && x < j.vx.back())) return nullptr;
        i = static_cast<std::size_t>(std::upper_bound(j.vx.begin(), j.vx.end(), x) - j.vx.begin()) - 1;
        if (!(j.vx[i] < x)) return nullptr;  // x is a vertex's x
        j.lalu = i;
    }
    if (j.awal[i] == std::numeric_limits<std::uint32_t>::max()) {
        const double xm = (j.vx[i] + j.vx[i + 1]) / 2.0;
        if (!(j.vx[i] < xm && xm < j.vx[i + 1]) || j.ruas.size() >= (std::size_t{1} << 31)) return nullptr;
        const std::size_t mulai = j.ruas.size();
        k.peta_tepi().ruas_di_x(xm, [&](const Titik& p, const Titik& q) {
            if (p.x == q.x) return;
            if (!(std::min(p.x, q.x) <= xm && xm <= std::max(p.x, q.x))) return;
            j.ruas.push_back({p, q});
        });
        for (std::size_t e = mulai; e < j.ruas.size(); ++e)
            j.ruas_urut.push_back(tepi_urut(j.ruas[e]));
        j.awal[i] = static_cast<std::uint32_t>(mulai);
        j.n[i] = static_cast<std::uint32_t>(j.ruas.size() - mulai);
    }
    a = j.awal[i];
    b = a + j.n[i];
    if (jalur) *jalur = i;
    return &j.ruas;
}

// Makes strip i of the thread's strips (of context k, its edges found) its table. Where the
// tables would hold too many boxes, or the strip's edges are too many or not plain lines, the
// strip has none.
void buat_tabel(const KonteksAnalisis& k, JalurRu& j, std::size_t i) {
    constexpr std::uint32_t TIADA = std::numeric_limits<std::uint32_t>::max();
    j.tabel_dari[i] = TIADA;
    const std::size_t ne = j.n[i];
    const double xa = j.vx[i], xb = j.vx[i + 1], lebar = xb - xa;
    if (ne < 2 || ne > 64 || !(lebar > 0.0) || !std::isfinite(lebar) || j.kotak.size() > (std::size_t{1} << 16))
        return;
    // The edges as lines ordered by their height at the strip's middle: that only says where
    // boxes are looked for, each box being proved on its own.
    struct Garis {
        double x0, y0, m;
        double y(double x) const { return y0 + m * (x - x0); }
    };
    std::vector<Garis> g;
    g.reserve(ne);
    double miring = 0.0;
    for (std::size_t e = j.awal[i]; e < j.awal[i] + ne; ++e) {
        const Titik& p = j.ruas[e][0];
        const Titik& q = j.ruas[e][1];
        const Garis l{p.x, p.y, (q.y - p.y) / (q.x - p.x)};
        if (!std::isfinite(l.m)) return;
        g.push_back(l);
        miring = std::max(miring, std::fabs(l.m));
    }
    const double xm = xa + lebar / 2.0;
    std::sort(g.begin(), g.end(), [&](const Garis& a, const Garis& b) { return KurangNaN{}(a.y(xm), b.y(xm)); });
    double tipis = std::numeric_limits<double>::infinity();
    for (std::size_t e = 0; e + 1 < ne; ++e) {
        const double t = g[e + 1].y(xm) - g[e].y(xm);
        if (t > 0.0) tipis = std::min(tipis, t);
    }
    if (!std::isfinite(tipis)) return;
    // Parts narrow enough that no edge moves by more than a thirty-second of the thinnest layer,
    // so that a box leaves out little of its layer: a base sample near the ground or an
    // interface falls in one.
    const double nb = std::ceil(32.0 * miring * lebar / tipis);
    const std::uint32_t nbagian = !(nb >= 1.0) ? 1u : nb > 256.0 ? 256u : static_cast<std::uint32_t>(nb);
    // The strip's ends less a sliver: a vertical edge there (a side of the section) is crossed by
    // a box that reaches it, never by the points inside the strip.
    const double ujung = lebar * 0x1p-30;
    JalurRu::Tabel t;
    t.bagian = static_cast<std::uint32_t>(j.bagian.size());
    t.nbagian = nbagian;
    t.x0 = xa;
    t.lebar = lebar / nbagian;
    for (std::uint32_t s = 0; s < nbagian; ++s) {
        const double x0 = s == 0 ? xa + ujung : xa + t.lebar * s;
        const double x1 = s + 1 == nbagian ? xb - ujung : xa + t.lebar * (s + 1);
        JalurRu::Bagian bg{x0, x1, static_cast<std::uint32_t>(j.kotak.size()), 0};
        for (std::size_t e = 0; e + 1 < ne; ++e) {
            const double lo = std::max(g[e].y(x0), g[e].y(x1));
            const double hi = std::min(g[e + 1].y(x0), g[e + 1].y(x1));
            if (!(hi > lo)) continue;
            // The layer nearly to its edges first (a point just under the ground or just over an
            // interface falls in it), else less a margin that a slanted edge's rounding cannot reach.
            for (const double sisih : {0x1p-30, 0x1p-6}) {
                const double tepi = (hi - lo) * sisih;
                std::size_t r = 0;
                if (x0 <= x1 && k.peta_tepi().wilayah_kotak(x0, x1, lo + tepi, hi - tepi, &r) && k.tanah[r]) {
                    j.kotak.push_back({lo + tepi, hi - tepi, k.tanah[r]});
                    break;
                }
            }
        }
        bg.akhir = static_cast<std::uint32_t>(j.kotak.size());
        j.bagian.push_back(bg);
    }
    j.tabel_dari[i] = static_cast<std::uint32_t>(j.tabel.size());
    j.tabel.push_back(t);
}

// The box of strip i's table of the thread's strips (of context k) that holds (x, y), and the
// part of the table it is in; null where none does (and, with `buat` false, where the strip's
// table is not made yet).
[[gnu::always_inline]] inline const JalurRu::Kotak* kotak_tabel(const KonteksAnalisis& k, std::size_t i, double x, double y,
                                                              bool buat, const JalurRu::Bagian** bagian) {
    constexpr std::uint32_t TIADA = std::numeric_limits<std::uint32_t>::max();
    JalurRu& j = jalur_ru_benang();
    if (j.tabel_dari[i] == TIADA - 1) {
        if (!buat) return nullptr;
        // Made for a strip that many points fall in: a narrow strip of a survey asked once or
        // twice would not repay its proofs.
        if (++j.tanya[i] < 16) return nullptr;
        buat_tabel(k, j, i);
    }
    const std::uint32_t ti = j.tabel_dari[i];
    if (ti == TIADA) return nullptr;
    const JalurRu::Tabel& t = j.tabel[ti];
    // x lies right of the strip's start, so the quotient is not negative and its truncation
    // names the part, or a neighbour where rounding puts it there: x is then outside that
    // part's bounds, and the table is not read.
    const double c = (x - t.x0) / t.lebar;
    const std::uint32_t s = c < static_cast<double>(t.nbagian) ? static_cast<std::uint32_t>(c) : t.nbagian - 1;
    const JalurRu::Bagian& bg = j.bagian[t.bagian + s];
    if (!(bg.xlo <= x && x <= bg.xhi)) return nullptr;
    for (std::uint32_t b = bg.awal; b < bg.akhir; ++b) {
        const JalurRu::Kotak& kt = j.kotak[b];
        if (kt.ylo <= y && y <= kt.yhi) {
            *bagian = &bg;
            return &kt;
        }
    }
    return nullptr;
}

// The soil of the first region holding (x, y), x inside strip i of the thread's strips (of
// context k), where a box of the strip's table holds the point; false where none does (and,
// with `buat` false, where the strip's table is not made yet).
[[gnu::always_inline]] inline bool tanah_tabel(const KonteksAnalisis& k, std::size_t i, double x, double y, const Tanah** hasil,
                                             bool buat = true) {
    const JalurRu::Bagian* bg;
    const JalurRu::Kotak* kt = kotak_tabel(k, i, x, y, buat, &bg);
    if (!kt) return false;
    *hasil = kt->tanah;
    return true;
}

double sigma_v_k(const Model& m, const KonteksAnalisis* konteks, double x, double y) {
    const bool ru = konteks ? konteks->air_ru : m.air && m.air->jenis == "ru";
    // A line at an x that is a number is the context's column.
    KolomRu* kolom = konteks && x == x ? &kolom_ru(m, *konteks, x) : nullptr;
    const double ytop = kolom ? ytop_kolom(m, *konteks, *kolom, x) : y_tanah(m, konteks, x);
    if (ytop <= y) return 0.0;
    double yw;
    if (ru)
        yw = y + (konteks ? tinggi_jenuh_k(m, *konteks, x, y) : m.tinggi_jenuh_ru(x, y));
    else if (m.air && !m.air->titik.empty())
        yw = y_polyline(m.air->titik, x);
    else
        yw = -1e30;
    return sigma_v_inti(m, konteks, kolom, x, y, ytop, yw);
}

// sigma_v past its first steps: ytop (above y) and yw found, kolom the context's line at x
// (null without a context or where x is not a number); `banyak`: the caller asks for many
// points of the line.
double sigma_v_inti(const Model& m, const KonteksAnalisis* konteks, KolomRu* kolom, double x, double y, double ytop,
                    double yw, bool banyak) {
    // The soil of the piece whose middle is ym.
    auto tanah_potong = [&](double ym) -> const Tanah* {
        const Tanah* t = nullptr;
        if (konteks) {
            const std::size_t i = konteks->peta_tepi().wilayah_dalam(x, ym);
            if (i < m.region.size()) t = konteks->tanah[i] ? konteks->tanah[i] : &m.tanah_dari_kunci(m.region[i].tanah);
        } else {
            for (const Region& r : m.region)
                if (dalam_region(r, x, ym)) {
                    t = &m.tanah_dari_kunci(r.tanah);
                    break;
                }
        }
        if (!t) t = m.tanah_di(x, ym);
        return t;
    };
    // `jalur`, when given, becomes the strip of x where its edges are read by strips.
    auto lintas_di = [&](auto&& tambah, std::size_t* jalur = nullptr) {
        auto lintas = [&](const Titik& a, const Titik& b) {
            const double x0 = a.x, y0 = a.y;
            const double x1 = b.x, y1 = b.y;
            if (x0 == x1) return;
            if (!(std::min(x0, x1) <= x && x <= std::max(x0, x1))) return;
            const double d1 = y1 - y0;
            const double d2 = x - x0;
            const double p = d1 * d2;
            const double q = p / (x1 - x0);
            tambah(y0 + q);
        };
        std::size_t a = 0, b = 0;
        if (const auto* ruas = konteks && x == x ? ruas_jalur(m, *konteks, x, a, b, jalur) : nullptr) {
            // The strip's edges pass both tests of the loop at every x inside the strip.
            for (std::size_t e = a; e < b; ++e) {
                const Titik& p0 = (*ruas)[e][0];
                const Titik& p1 = (*ruas)[e][1];
                const double d1 = p1.y - p0.y;
                const double d2 = x - p0.x;
                const double p = d1 * d2;
                const double q = p / (p1.x - p0.x);
                tambah(p0.y + q);
            }
        } else if (konteks) {
            konteks->peta_tepi().ruas_di_x(x, lintas);
        } else {
            for (const Region& r : m.region) {
                for (const Ring* ring : cincin(r)) {
                    const std::size_t n = ring->size();
                    for (std::size_t i = 0; i < n; ++i) lintas((*ring)[i], (*ring)[(i + 1) % n]);
                }
            }
        }
    };

    if (kolom && y == y && ytop == ytop) {
        // The boundaries y < crossing < ytop and yw are what the sort below gives: the crossings
        // of the line in their order, yw before a crossing equal to it (it is listed first, and
        // the sort is stable), y below and ytop above all of them.
        KolomRu& k = *kolom;
        if (!k.ada_lintas) {
            k.lintas.clear();
            lintas_di([&](double yk) {
                if (yk == yk) k.lintas.push_back(yk);
            });
            urut_stabil(k.lintas, std::less<double>{});
            k.lintas.erase(std::unique(k.lintas.begin(), k.lintas.end()), k.lintas.end());
            k.potong.assign(k.lintas.size() + 1, KolomRu::Potong{});
            k.a_lalu = 0;
            k.ytop_b = ~std::bit_cast<std::uint64_t>(ytop);  // not ytop's bits: b is found below
            k.ada_lintas = true;
        }
        // A proof over a gap costs a few lookups: made where the line serves several points.
        const bool bukti = banyak || ++k.tanya > 1;
        const std::vector<double>& c = k.lintas;
        const std::size_t m_c = c.size();
        // The first crossing above y: that of the point before where it still is (the side
        // water's points rise), else by halving; the first not below ytop, kept for the line.
        std::size_t a = k.a_lalu;
        if (!(a <= m_c && (a == 0 || c[a - 1] <= y) && (a == m_c || y < c[a]))) {
            a = static_cast<std::size_t>(std::upper_bound(c.begin(), c.end(), y) - c.begin());
            k.a_lalu = a;
        }
        if (std::bit_cast<std::uint64_t>(ytop) != k.ytop_b) {
            k.b_ytop = static_cast<std::size_t>(std::lower_bound(c.begin(), c.end(), ytop) - c.begin());
            k.ytop_b = std::bit_cast<std::uint64_t>(ytop);
        }
        const std::size_t b = k.b_ytop;
        const bool ada_yw = y < yw && yw < ytop;
        // The soil of a middle ym in gap g (crossings 0 to g - 1 at or below it, y <= ym <=
        // ytop): proved one region's over most of the gap's heights on first meeting it, where
        // the line serves several points; else kept by the middle's bits, or looked up.
        auto tanah_celah = [&](std::size_t g, double ym) -> const Tanah* {
            KolomRu::Potong& pg = k.potong[g];
            if (pg.bawah <= ym && ym <= pg.atas) return pg.tanah_celah;
            if (bukti && !pg.coba) {
                pg.coba = true;
                const double bawah = g > a ? c[g - 1] : y;
                const double atas = g < b ? c[g] : ytop;
                const double tepi = (atas - bawah) * 0x1p-8;
                const double lo = bawah + tepi, hi = atas - tepi;
                std::size_t i = 0;
                if (konteks->peta_tepi().wilayah_garis(x, lo, hi, &i) && konteks->tanah[i]) {
                    pg.bawah = lo;
                    pg.atas = hi;
                    pg.tanah_celah = konteks->tanah[i];
                    if (lo <= ym && ym <= hi) return pg.tanah_celah;
                }
            }
            const std::uint64_t mb = std::bit_cast<std::uint64_t>(ym);
            for (unsigned i = 0; i < k.ntengah; ++i)
                if (k.tengah[i] == mb) return k.tanah_tengah[i];
            const Tanah* t = tanah_potong(ym);
            const unsigned slot = k.ntengah < k.tengah.size() ? k.ntengah++ : mb % k.tengah.size();
            k.tengah[slot] = mb;
            k.tanah_tengah[slot] = t;
            return t;
        };
        // The pieces bottom to top: from y through the crossings a to b - 1, with yw in its
        // place, to ytop. A piece between crossings j and j + 1 keeps its soil in the column;
        // every other lies in a gap, ga the gap of its lower end.
        constexpr std::size_t TIADA = std::numeric_limits<std::size_t>::max();
        double s = 0.0;
        double ea = y;
        std::size_t ja = TIADA;  // the crossing ea is, or none
        std::size_t ga = a;
        auto potong = [&](double eb, std::size_t jb, std::size_t gb) {
            const double ym = (ea + eb) / 2.0;
            const Tanah* t;
            if (ja != TIADA && jb == ja + 1) {
                KolomRu::Potong& pj = k.potong[ja];
                if (!pj.tahu) {
                    pj.tanah = tanah_potong(ym);
                    pj.tahu = true;
                }
                t = pj.tanah;
            } else {
                t = tanah_celah(ga, ym);
            }
            if (t) {
                const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
                s = s + berat * (eb - ea);
            }
            ea = eb;
            ja = jb;
            ga = gb;
        };
        bool yw_sudah = !ada_yw;
        for (std::size_t j = a; j < b; ++j) {
            if (!yw_sudah && !(c[j] < yw)) {
                yw_sudah = true;
                if (c[j] == yw) {
                    potong(yw, TIADA, j + 1);
                    continue;
                }
                potong(yw, TIADA, j);
            }
            potong(c[j], j, j + 1);
        }
        if (!yw_sudah) potong(yw, TIADA, b);
        potong(ytop, TIADA, b);
        return s;
    }

    thread_local std::vector<double> batas;
    batas.assign({y, ytop});
    if (y < yw && yw < ytop) batas.push_back(yw);
    constexpr std::size_t TANPA = std::numeric_limits<std::size_t>::max();
    std::size_t jalur = TANPA;
    lintas_di(
        [&](double yk) {
            if (y < yk && yk < ytop) batas.push_back(yk);
        },
        &jalur);
    urut_stabil(batas, KurangNaN{});
    batas.erase(std::unique(batas.begin(), batas.end()), batas.end());

    double s = 0.0;
    for (std::size_t i = 0; i + 1 < batas.size(); ++i) {
        const double ea = batas[i], eb = batas[i + 1];
        const double ym = (ea + eb) / 2.0;
        // A middle inside a box of its strip's table has that box's soil (the strips are the
        // context's: jalur is set only with one).
        const Tanah* t = nullptr;
        if (jalur == TANPA || !tanah_tabel(*konteks, jalur, x, ym, &t)) t = tanah_potong(ym);
        if (!t) continue;
        const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
        s = s + berat * (eb - ea);
    }
    return s;
}

// The soil of a piece's middle (x, ym) within rounding of the ground's height ytop at x, x lying
// strictly inside strip `jalur` of the thread's strips (of context k) and strictly inside
// ground segment g, where a range of the strip's tree holding x is proved; false where none is.
// `terbukti`, when given, becomes the proved range that answered.
bool tanah_iris(const Model& m, const KonteksAnalisis& k, std::size_t jalur, std::size_t g, double x, double ytop,
                double ym, const Tanah** hasil, JalurRu::Iris* terbukti = nullptr) {
    constexpr std::uint32_t TIADA = std::numeric_limits<std::uint32_t>::max();
    JalurRu& j = jalur_ru_benang();
    if (j.iris_dari[jalur] == TIADA) {
        // Made for a strip whose slivers are asked often: a narrow strip of a survey asked once
        // or twice would not repay its proofs.
        if (++j.iris_tanya[jalur] < 16 || j.iris.size() >= (std::size_t{1} << 24)) return false;
        j.iris_dari[jalur] = static_cast<std::uint32_t>(j.iris.size());
        j.iris.push_back({j.vx[jalur], j.vx[jalur + 1], 0.0, nullptr, 0, 0});
    }
    const Polyline& P = m.permukaan;
    std::uint32_t v = j.iris_dari[jalur];
    for (int dalam = 0;; ++dalam) {
        if (j.iris[v].keadaan == 0) {
            JalurRu::Iris& it = j.iris[v];
            it.keadaan = 2;
            // The ground over the range is one segment's: its heights at the range's ends, in the
            // steps that give ytop, hold every ytop between them (each step is monotone in x).
            if (P[g].x <= it.x0 && it.x1 <= P[g + 1].x) {
                const Titik& a = P[g];
                const Titik& b = P[g + 1];
                auto tinggi = [&](double xv) { return y_dalam_ruas(a, b, xv); };
                const double ya = tinggi(it.x0), yb = tinggi(it.x1);
                // Far wider than the rounding of a saturated height or of an edge along the ground,
                // and half the band proved, which also holds the rounding of ytop from the line.
                const double h = (std::max(std::fabs(ya), std::fabs(yb)) + 1.0) * 0x1p-36;
                const Tanah* t = nullptr;
                if (h == h && k.peta_tepi().tanah_pita(k.tanah.data(), k.pita_y.data(), it.x0, ya, it.x1, yb, 2.0 * h,
                                                       &t)) {
                    it.h = h;
                    it.tanah = t;
                    it.keadaan = 1;
                }
            }
        }
        const JalurRu::Iris& it = j.iris[v];
        if (it.keadaan == 1) {
            if (!(std::fabs(ym - ytop) <= it.h)) return false;
            *hasil = it.tanah;
            if (terbukti) *terbukti = it;
            return true;
        }
        if (dalam >= 6) return false;
        const double tengah = it.x0 + (it.x1 - it.x0) / 2.0;
        if (it.anak == 0) {
            if (!(it.x0 < tengah && tengah < it.x1) || j.iris.size() >= (std::size_t{1} << 24)) return false;
            const double x0 = it.x0, x1 = it.x1;
            const std::uint32_t anak = static_cast<std::uint32_t>(j.iris.size());
            j.iris[v].anak = anak;
            j.iris.push_back({x0, tengah, 0.0, nullptr, 0, 0});
            j.iris.push_back({tengah, x1, 0.0, nullptr, 0, 0});
        }
        v = x <= tengah ? j.iris[v].anak : j.iris[v].anak + 1;
    }
}

// The soil of the piece whose middle is (x, ym), as sigma_v_inti's lookup finds it with a context.
const Tanah* tanah_potong_k(const Model& m, const KonteksAnalisis& k, double x, double ym) {
    const std::size_t i = k.peta_tepi().wilayah_dalam(x, ym);
    if (i < m.region.size()) return k.tanah[i] ? k.tanah[i] : &m.tanah_dari_kunci(m.region[i].tanah);
    return k.peta_tepi().tanah_di(m, x, ym, k.tanah.data(), k.pita_y.data());
}


// What one line of u_ru_polos keeps for its points: the soil of the piece between crossings j and
// j + 1 (lapis), and for each gap (gap g between crossings g - 1 and g, the top one, b, up to the
// ground) the heights over which its soil is proved one region's, tried once where the line
// serves several points; the pieces' own middles met before are kept by their bits.
struct GarisRu {
    const Model& m;
    const KonteksAnalisis& k;
    double x, ytop;
    std::size_t jalur, g;
    const double* c;
    std::size_t nc, b;
    bool banyak;
    std::uint64_t tahu_lapis = 0, coba_celah = 0;
    const Tanah* tanah_lapis[64];
    double celah_lo[65], celah_hi[65];
    const Tanah* tanah_celah[65];
    std::uint64_t tengah[4];
    const Tanah* tanah_tengah[4];
    unsigned ntengah = 0;

    // Only what is read before it is written is set: the tables are filled as they are met.
    GarisRu(const Model& m, const KonteksAnalisis& k, double x, double ytop, std::size_t jalur, std::size_t g,
            const double* c, std::size_t nc, std::size_t b, bool banyak)
        : m(m), k(k), x(x), ytop(ytop), jalur(jalur), g(g), c(c), nc(nc), b(b), banyak(banyak) {}

    // The soil of the middle ym by the strip's table, the ground's sliver, or the lookup.
    // The strip's table serves points asked alone (a base sample); a line's own proofs serve
    // its points, and its asks do not make tables for the strips that lines cross, but read one
    // made already.
    [[gnu::always_inline]] const Tanah* cari(double ym) const {
        const Tanah* t = nullptr;
        if (tanah_tabel(k, jalur, x, ym, &t, !banyak)) return t;
        if (std::fabs(ym - ytop) <= 1e-4 && tanah_iris(m, k, jalur, g, x, ytop, ym, &t)) return t;
        return tanah_potong_k(m, k, x, ym);
    }
    const Tanah* lapis(std::size_t j) {
        if (!((tahu_lapis >> j) & 1u)) {
            tanah_lapis[j] = cari((c[j] + c[j + 1]) / 2.0);
            tahu_lapis |= std::uint64_t{1} << j;
        }
        return tanah_lapis[j];
    }
    // The soil of a middle ym in gap gi, ybawah the lowest point met in it where gi is 0.
    const Tanah* celah(std::size_t gi, double ym, double ybawah) {
        if (!banyak) return cari(ym);
        if (((coba_celah >> gi) & 1u) && celah_lo[gi] <= ym && ym <= celah_hi[gi]) return tanah_celah[gi];
        return celah_lambat(gi, ym, ybawah);
    }
    [[gnu::noinline]] const Tanah* celah_lambat(std::size_t gi, double ym, double ybawah) {
        if (!((coba_celah >> gi) & 1u)) {
            coba_celah |= std::uint64_t{1} << gi;
            celah_lo[gi] = 1.0;
            celah_hi[gi] = 0.0;
            const double bawah = gi > 0 ? c[gi - 1] : ybawah;
            const double atas = gi < b ? c[gi] : ytop;
            // Near the ends first; where an edge passes that near, a 256th of the gap in.
            for (const double bagian : {0x1p-40, 0x1p-8}) {
                const double tepi = (atas - bawah) * bagian;
                const double lo = bawah + tepi, hi = atas - tepi;
                std::size_t r = 0;
                if (k.peta_tepi().wilayah_garis(x, lo, hi, &r) && k.tanah[r]) {
                    celah_lo[gi] = lo;
                    celah_hi[gi] = hi;
                    tanah_celah[gi] = k.tanah[r];
                    if (lo <= ym && ym <= hi) return tanah_celah[gi];
                    break;
                }
            }
        }
        const std::uint64_t mb = std::bit_cast<std::uint64_t>(ym);
        for (unsigned i = 0; i < ntengah; ++i)
            if (tengah[i] == mb) return tanah_tengah[i];
        const Tanah* t = cari(ym);
        const unsigned slot = ntengah < 4 ? ntengah++ : static_cast<unsigned>(mb % 4);
        tengah[slot] = mb;
        tanah_tengah[slot] = t;
        return t;
    }
};

// A stable insertion sort of the crossings c[0, nc), in edge order before, the edges' places
// asal carried along (to be the strip's order from then on).
[[gnu::always_inline]] inline void urut_lintas(double* c, std::uint8_t* asal, std::size_t nc) {
    for (std::size_t i = 1; i < nc; ++i) {
        const double v = c[i];
        const std::uint8_t ai = asal[i];
        std::size_t t = i;
        for (; t > 0 && v < c[t - 1]; --t) {
            c[t] = c[t - 1];
            asal[t] = asal[t - 1];
        }
        c[t] = v;
        asal[t] = ai;
    }
}

// Of sorted crossings, the first of each run of equal ones kept: how many are left.
[[gnu::always_inline]] inline std::size_t buang_kembar(double* c, std::size_t nc) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < nc; ++i)
        if (w == 0 || !(c[i] == c[w - 1])) c[w++] = c[i];
    return w;
}

// How a line at x of the constant Ru case (JalurRu::polos) begins, for a base sample and for a
// slice side alike: the strip's edges found (those of the line before where x lies in its strip),
// x strictly inside a ground segment, the ground's height there, and the crossings that are
// numbers, ascending, the first of equal ones in edge order kept. False where the line is not of
// that case.
struct GarisPolos {
    static constexpr std::size_t MAKS = 63;
    std::size_t jalur = 0, g = 0, nc = 0;
    std::size_t b = 0;  // the first crossing not below the ground
    double ytop = 0.0;
    double c[MAKS];
};

[[gnu::always_inline]] inline bool garis_polos(const Model& m, const KonteksAnalisis& k, double x, GarisPolos& h) {
    std::size_t e0 = 0, e1 = 0, jalur = 0;
    JalurRu& j = jalur_ru_benang();
    const std::vector<std::array<Titik, 2>>* ruas;
    const std::size_t lalu = j.lalu;
    if (j.nomor == k.nomor && j.ada && lalu + 1 < j.vx.size() && j.vx[lalu] < x && x < j.vx[lalu + 1] &&
        j.awal[lalu] != std::numeric_limits<std::uint32_t>::max()) {
        // ruas_jalur's answer for a line in the strip of the line before, its edges found.
        jalur = lalu;
        e0 = j.awal[lalu];
        e1 = e0 + j.n[lalu];
        ruas = &j.ruas;
    } else {
        ruas = ruas_jalur(m, k, x, e0, e1, &jalur);
    }
    if (!ruas) return false;
    constexpr std::size_t MAKS = GarisPolos::MAKS;
    if (!j.polos || e1 - e0 > MAKS) return false;
    const Polyline& P = m.permukaan;
    std::size_t g = j.ruas_tanah;
    if (!(g + 1 < P.size() && P[g].x < x && x < P[g + 1].x)) {
        if (!(P.front().x < x && x < P.back().x)) return false;
        g = static_cast<std::size_t>(
            std::lower_bound(P.begin() + 1, P.end(), x, [](const Titik& t, double v) { return t.x < v; }) - P.begin() -
            1);
        if (!(P[g].x < x && x < P[g + 1].x)) return false;  // x is a vertex's x
        j.ruas_tanah = g;
    }
    const double ytop = y_dalam_ruas(P[g], P[g + 1], x);
    if (!std::isfinite(ytop)) return false;
    h.ytop = ytop;
    h.jalur = jalur;
    h.g = g;
    // The crossings that are numbers, ascending, the first of equal ones in edge order kept.
    double* const c = h.c;
    std::size_t nc = 0;
    auto lintas = [x](const JalurRu::Tepi& r) {
        const double d2 = x - r.x0;
        const double p = r.dy * d2;
        const double q = p / r.dx;
        return r.y0 + q;
    };
    // In the strip's kept order first: crossings that are numbers and ascend, each equal to the
    // one before it only bit for bit (an edge two regions share), are already what the sort and
    // the removal of equal ones give, once those repeats are left out.
    bool naik = true;
    std::size_t b = 0;  // the first crossing not below the ground: in order, those below it counted
    {
        const JalurRu::Tepi* ur = j.ruas_urut.data() + e0;
        for (std::size_t e = 0; e < e1 - e0; ++e) {
            const double v = lintas(ur[e]);
            if (nc == 0 ? v == v : c[nc - 1] < v) {
                b += v < ytop;
                c[nc++] = v;
            } else if (!(nc > 0 && std::bit_cast<std::uint64_t>(c[nc - 1]) == std::bit_cast<std::uint64_t>(v))) {
                naik = false;
                break;
            }
        }
    }
    if (!naik) {
        // In edge order, a stable insertion sort (the edges carried along, to be the strip's
        // order from now on), then the first of each run of equal ones kept.
        std::uint8_t asal[MAKS];
        nc = 0;
        for (std::size_t e = e0; e < e1; ++e) {
            const double v = lintas(tepi_urut((*ruas)[e]));
            if (v == v) {
                c[nc] = v;
                asal[nc++] = static_cast<std::uint8_t>(e - e0);
            }
        }
        urut_lintas(c, asal, nc);
        if (nc == e1 - e0)
            for (std::size_t i = 0; i < nc; ++i) j.ruas_urut[e0 + i] = tepi_urut((*ruas)[e0 + asal[i]]);
        nc = buang_kembar(c, nc);
        b = static_cast<std::size_t>(std::lower_bound(c, c + nc, ytop) - c);
    }
    h.nc = nc;
    h.b = b;
    return true;
}

// A point's Ru stress on the constant Ru line, from its pieces bottom to top: from yi through
// the crossings a to b - 1 (a: the first above yi), with yw in its place (before a crossing equal
// to it, which it then stands for), to ytop. A piece from crossing j to j + 1 below yw has the
// saturated weight (its middle is not above its top); every other piece is weighed as its middle
// lies.
[[gnu::always_inline]] inline double potongan_ru(GarisRu& gr, const double* c, std::size_t a, std::size_t b, double yi,
                                                 double yw, double ytop) {
    constexpr std::size_t TIADA = std::numeric_limits<std::size_t>::max();
    double s = 0.0;
    double ea = yi;
    std::size_t ja = TIADA;  // the crossing ea is, or none
    std::size_t ga = a;      // the gap above ea
    auto potong = [&](double eb) {
        const double ym = (ea + eb) / 2.0;
        const Tanah* t = gr.celah(ga, ym, yi);
        if (t) {
            const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
            s = s + berat * (eb - ea);
        }
    };
    bool yw_sudah = !(yi < yw && yw < ytop);
    for (std::size_t jj = a; jj < b; ++jj) {
        const double cj = c[jj];
        if (!yw_sudah && !(cj < yw)) {
            yw_sudah = true;
            potong(yw);
            ea = yw;
            ja = TIADA;
            if (cj == yw) {
                ga = jj + 1;
                continue;
            }
            ga = jj;
        }
        if (ja != TIADA && ja + 1 == jj && cj < yw) {
            const Tanah* t = gr.lapis(ja);
            if (t) s = s + t->gamma_sat * (cj - ea);
        } else {
            potong(cj);
        }
        ea = cj;
        ja = jj;
        ga = jj + 1;
    }
    if (!yw_sudah) {
        potong(yw);
        ea = yw;
        ga = b;
    }
    potong(ytop);
    return s;
}

// The Ru pressure at a lone point (a base sample) of the line at x where the Ru is one constant
// line (JalurRu::polos), x lies strictly inside a strip between neighbouring vertex x and strictly
// inside a ground segment: the value of _u_ru_garis_lama, found in one pass over the line. The ground's height
// and the strip's crossings are formed once, in the steps of ytop_kolom and of the strip's edges;
// each point's pieces are those of sigma_v_inti's sorted boundaries (y, the crossings strictly
// between y and the ground, the saturated height, the ground), summed bottom to top, and each
// piece's soil is found by an exact route: a box of the strip's table, a gap of the line whose
// soil is proved one region's over the heights its pieces reach, the piece's own middle met
// before, or the lookup itself. False, with nothing written, where the line is not of that case.
[[gnu::always_inline]] inline bool u_ru_polos(const Model& m, const KonteksAnalisis& k, double x, const double* y, double* u) {
    constexpr int n = 1;
    GarisPolos h;
    if (!garis_polos(m, k, x, h)) return false;
    const double ytop = h.ytop;
    const double* const c = h.c;
    const std::size_t nc = h.nc, b = h.b;
    const double r1 = m.air->ru;
    const bool jenuh1 = !(r1 != r1 || r1 <= 1e-12);
    const double f = m.f_air;
    GarisRu gr(m, k, x, ytop, h.jalur, h.g, c, nc, b, false);
    std::size_t a = 0;  // the first crossing above the point, kept from the point before
    for (int i = 0; i < n; ++i) {
        const double yi = y[i];
        if (!std::isfinite(yi)) {
            _u_ru_garis_lama(m, k, x, &yi, 1, &u[i]);
            continue;
        }
        double sv = 0.0;
        if (!(ytop <= yi)) {
            const double d = langkah_jenuh(ytop, yi);
            const double yw = yi + (jenuh1 ? static_cast<double>(30) * d : 0.0);
            while (a > 0 && !(c[a - 1] <= yi)) --a;
            while (a < nc && !(yi < c[a])) ++a;
            sv = potongan_ru(gr, c, a, b, yi, yw, ytop);
        }
        u[i] = (r1 * sv) * f;
    }
    return true;
}

// What base samples asked one after another keep of the proofs their pieces' soils met: boxes
// of a strip's table and ranges of a strip's ground band, each with its soil. A proof holds for
// every point it covers, whichever strip or part asked it, so any one that covers a middle gives
// the lookup's soil. Of the context `nomor` alone.
struct SampelDasar {
    struct Kotak {
        double xlo, xhi, ylo, yhi;
        const Tanah* tanah;
    };
    struct Pita {
        double x0, x1, h;
        const Tanah* tanah;
    };
    std::uint64_t nomor = 0;
    Kotak kotak[4];  // the two met last first, the one met last of them first
    Pita pita[2];
    unsigned nkotak = 0, npita = 0, ganti = 0;  // ganti: where the box pushed out of the second goes
    // Each strip's edges (JalurRu::ruas) in the order of their crossings at the sample that last
    // sorted them, each with the highest its crossing reaches inside the strip: the larger of its
    // crossings at the strip's two ends, each step of a crossing being a rounded monotone
    // function of x (NaN where either is not a number). dari[j]: strip j's first (none: UINT32_MAX),
    // made for a strip that runs of samples have come to eight times (tanya[j]: how often before):
    // a narrow strip of a survey met once or twice would not repay it.
    struct Tepi {
        JalurRu::Tepi t;
        double atas;
    };
    std::vector<std::uint32_t> dari;
    std::vector<std::uint8_t> tanya;
    std::vector<Tepi> tepi;
};

SampelDasar& sampel_dasar_benang(const KonteksAnalisis& k) {
    thread_local SampelDasar s;
    if (s.nomor != k.nomor) {
        s.nomor = k.nomor;
        s.nkotak = s.npita = s.ganti = 0;
        s.dari.clear();
        s.tanya.clear();
        s.tepi.clear();
    }
    return s;
}

// A strip's edge as SampelDasar keeps it: xa and xb the strip's ends.
SampelDasar::Tepi tepi_dasar(const std::array<Titik, 2>& r, double xa, double xb) {
    const JalurRu::Tepi t = tepi_urut(r);
    auto lintas = [&t](double x) {
        const double d2 = x - t.x0;
        const double p = t.dy * d2;
        const double q = p / t.dx;
        return t.y0 + q;
    };
    const double va = lintas(xa), vb = lintas(xb);
    const double atas = va == va && vb == vb ? (va < vb ? vb : va) : std::numeric_limits<double>::quiet_NaN();
    return {t, atas};
}

// tanah_tabel's answer, with the box that gave it.
bool tanah_tabel_kotak(const KonteksAnalisis& k, std::size_t i, double x, double y, SampelDasar::Kotak* hasil) {
    const JalurRu::Bagian* bg;
    const JalurRu::Kotak* kt = kotak_tabel(k, i, x, y, true, &bg);
    if (!kt) return false;
    *hasil = {bg->xlo, bg->xhi, kt->ylo, kt->yhi, kt->tanah};
    return true;
}

// The soil of the middle (x, ym) of a lone point's piece, x strictly inside strip `jalur` and
// ground segment g, ytop the ground's height at x, where the boxes tried first do not hold it: a
// proof kept in sd that holds it, else as GarisRu::cari finds it for a point asked alone (the
// strip's table, the ground's band, the lookup), the proof that answered kept first.
[[gnu::noinline]] const Tanah* tanah_sampel_lambat(const Model& m, const KonteksAnalisis& k, SampelDasar& sd,
                                                   std::size_t jalur, std::size_t g, double x, double ytop,
                                                   double ym) {
    const bool dekat = std::fabs(ym - ytop) <= 1e-4;
    if (dekat)
        for (unsigned q = 0; q < sd.npita; ++q) {
            const SampelDasar::Pita& pt = sd.pita[q];
            if (pt.x0 <= x && x <= pt.x1 && std::fabs(ym - ytop) <= pt.h) return pt.tanah;
        }
    for (unsigned q = 2; q < sd.nkotak; ++q) {
        const SampelDasar::Kotak& kt = sd.kotak[q];
        if (kt.xlo <= x && x <= kt.xhi && kt.ylo <= ym && ym <= kt.yhi) {
            std::swap(sd.kotak[0], sd.kotak[q]);
            return sd.kotak[0].tanah;
        }
    }
    SampelDasar::Kotak kt;
    if (tanah_tabel_kotak(k, jalur, x, ym, &kt)) {
        if (sd.nkotak > 1) {
            sd.kotak[2 + sd.ganti] = sd.kotak[1];
            sd.ganti ^= 1u;
        }
        if (sd.nkotak > 0) sd.kotak[1] = sd.kotak[0];
        sd.kotak[0] = kt;
        if (sd.nkotak < 4) ++sd.nkotak;
        return kt.tanah;
    }
    const Tanah* t = nullptr;
    JalurRu::Iris it;
    if (dekat && tanah_iris(m, k, jalur, g, x, ytop, ym, &t, &it)) {
        if (sd.npita == 2)
            sd.pita[1] = sd.pita[0];
        else
            sd.pita[sd.npita++] = sd.pita[0];
        sd.pita[0] = {it.x0, it.x1, it.h, it.tanah};
        return t;
    }
    return tanah_potong_k(m, k, x, ym);
}

// The Ru pressure at n points each on its own line (a slice base's samples), where the Ru is one
// constant line: u_ru_polos's values for one point, point after point. The strip and the ground
// segment of the point before serve while the point lies strictly inside both; each piece's soil
// is first looked for in the two boxes that answered last, then among the other proofs the pieces
// before met (SampelDasar), then found as u_ru_polos finds it for a lone point. A point that is
// not of that case takes _u_ru_garis_lama's steps, as u_ru_polos's refusal gives it.
void u_ru_titik_polos(const Model& m, const KonteksAnalisis& k, const double* x, const double* y, int n, double* u) {
    JalurRu& j = jalur_ru_benang();
    SampelDasar& sd = sampel_dasar_benang(k);
    const Polyline& P = m.permukaan;
    const double r1 = m.air->ru;
    const bool jenuh1 = !(r1 != r1 || r1 <= 1e-12);
    const double f = m.f_air;
    constexpr std::size_t MAKS = 63;
    constexpr std::size_t TIADA = std::numeric_limits<std::size_t>::max();
    constexpr std::uint32_t TIADA32 = std::numeric_limits<std::uint32_t>::max();
    // The strip (jalur, its edges e0 to e1) and the ground segment g (ends ta, tb) of the point
    // before, and the x strictly between xlo and xhi that lie strictly inside both (none at first).
    std::size_t jalur = 0, e0 = 0, e1 = 0, g = 0;
    double xlo = 1.0, xhi = 0.0;
    Titik ta{}, tb{};
    SampelDasar::Tepi* ur = nullptr;  // the strip's edges as sd keeps them, or null where it keeps none yet
    for (int i = 0; i < n; ++i) {
        const double xi = x[i], yi = y[i];
        if (!(xlo < xi && xi < xhi)) {
            xlo = 1.0;
            xhi = 0.0;
            if (xi != xi) {
                u[i] = _u_ru(m, k, xi, yi);
                continue;
            }
            const std::size_t lalu = j.lalu;
            const std::vector<std::array<Titik, 2>>* ruas;
            if (j.nomor == k.nomor && j.ada && lalu + 1 < j.vx.size() && j.vx[lalu] < xi && xi < j.vx[lalu + 1] &&
                j.awal[lalu] != std::numeric_limits<std::uint32_t>::max()) {
                jalur = lalu;
                e0 = j.awal[lalu];
                e1 = e0 + j.n[lalu];
                ruas = &j.ruas;
            } else {
                ruas = ruas_jalur(m, k, xi, e0, e1, &jalur);
            }
            if (!ruas || !j.polos || e1 - e0 > MAKS) {
                _u_ru_garis_lama(m, k, xi, &y[i], 1, &u[i]);
                continue;
            }
            g = j.ruas_tanah;
            if (!(g + 1 < P.size() && P[g].x < xi && xi < P[g + 1].x)) {
                if (!(P.front().x < xi && xi < P.back().x)) {
                    _u_ru_garis_lama(m, k, xi, &y[i], 1, &u[i]);
                    continue;
                }
                g = static_cast<std::size_t>(
                    std::lower_bound(P.begin() + 1, P.end(), xi, [](const Titik& t, double v) { return t.x < v; }) -
                    P.begin() - 1);
                if (!(P[g].x < xi && xi < P[g + 1].x)) {
                    _u_ru_garis_lama(m, k, xi, &y[i], 1, &u[i]);
                    continue;
                }
                j.ruas_tanah = g;
            }
            if (sd.dari.size() != j.vx.size() - 1) {
                sd.dari.assign(j.vx.size() - 1, TIADA32);
                sd.tanya.assign(j.vx.size() - 1, 0);
            }
            if (sd.dari[jalur] == TIADA32 && ++sd.tanya[jalur] >= 8 && sd.tepi.size() < (std::size_t{1} << 31)) {
                sd.dari[jalur] = static_cast<std::uint32_t>(sd.tepi.size());
                for (std::size_t e = e0; e < e1; ++e)
                    sd.tepi.push_back(tepi_dasar(j.ruas[e], j.vx[jalur], j.vx[jalur + 1]));
            }
            ur = sd.dari[jalur] == TIADA32 ? nullptr : sd.tepi.data() + sd.dari[jalur];
            ta = P[g];
            tb = P[g + 1];
            xlo = std::max(j.vx[jalur], ta.x);
            xhi = std::min(j.vx[jalur + 1], tb.x);
        }
        const double ytop = y_dalam_ruas(ta, tb, xi);
        if (!std::isfinite(ytop) || !std::isfinite(yi)) {
            _u_ru_garis_lama(m, k, xi, &y[i], 1, &u[i]);
            continue;
        }
        double sv = 0.0;
        if (!(ytop <= yi)) {
            // The crossings that are numbers, ascending, the first of equal ones kept, as
            // u_ru_polos forms them (the strip's kept order, else the stable sort that sets that
            // order), less those that cannot lie above the point: only the crossings above it
            // make its pieces, and in a run of crossings that ascends so does every part of it.
            // a: the first above the point.
            double c[MAKS];
            std::size_t nc = 0, a = 0;
            auto lintas = [xi](const JalurRu::Tepi& r) {
                const double d2 = xi - r.x0;
                const double p = r.dy * d2;
                const double q = p / r.dx;
                return r.y0 + q;
            };
            bool naik = true;
            auto tambah = [&](double v) {
                if (nc == 0 ? v == v : c[nc - 1] < v) {
                    a += !(yi < v);
                    c[nc++] = v;
                } else if (!(nc > 0 && std::bit_cast<std::uint64_t>(c[nc - 1]) == std::bit_cast<std::uint64_t>(v))) {
                    naik = false;
                }
            };
            if (ur) {
                for (std::size_t e = 0; e < e1 - e0 && naik; ++e)
                    if (!(ur[e].atas <= yi)) tambah(lintas(ur[e].t));
            } else {
                // The strip's order as the lines keep it, every edge formed.
                const JalurRu::Tepi* const uj = j.ruas_urut.data() + e0;
                for (std::size_t e = 0; e < e1 - e0 && naik; ++e) tambah(lintas(uj[e]));
            }
            if (!naik) {
                std::uint8_t asal[MAKS];
                nc = 0;
                for (std::size_t e = e0; e < e1; ++e) {
                    const double v = lintas(tepi_urut(j.ruas[e]));
                    if (v == v) {
                        c[nc] = v;
                        asal[nc++] = static_cast<std::uint8_t>(e - e0);
                    }
                }
                urut_lintas(c, asal, nc);
                if (nc == e1 - e0)
                    for (std::size_t t = 0; t < nc; ++t) {
                        const std::array<Titik, 2>& r = j.ruas[e0 + asal[t]];
                        if (ur)
                            ur[t] = tepi_dasar(r, j.vx[jalur], j.vx[jalur + 1]);
                        else
                            j.ruas_urut[e0 + t] = tepi_urut(r);
                    }
                nc = buang_kembar(c, nc);
                a = 0;
                while (a < nc && !(yi < c[a])) ++a;
            }
            auto cari = [&](double ym) -> const Tanah* {
                // The two met last (a base in a lower layer asks a piece in each of two, in turn).
                for (unsigned q = 0; q < 2 && q < sd.nkotak; ++q) {
                    const SampelDasar::Kotak& kt = sd.kotak[q];
                    if (kt.xlo <= xi && xi <= kt.xhi && kt.ylo <= ym && ym <= kt.yhi) return kt.tanah;
                }
                return tanah_sampel_lambat(m, k, sd, jalur, g, xi, ytop, ym);
            };
            const double d = langkah_jenuh(ytop, yi);
            const double yw = yi + (jenuh1 ? static_cast<double>(30) * d : 0.0);
            // The pieces bottom to top, as u_ru_polos takes them: from yi through the crossings
            // strictly between it and the ground, with yw in its place, to ytop.
            double s = 0.0;
            double ea = yi;
            std::size_t ja = TIADA;  // the crossing ea is, or none
            auto potong = [&](double eb) {
                const double ym = (ea + eb) / 2.0;
                const Tanah* t = cari(ym);
                if (t) {
                    const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
                    s = s + berat * (eb - ea);
                }
            };
            bool yw_sudah = !(yi < yw && yw < ytop);
            if (yw_sudah && !(a < nc && c[a] < ytop)) {
                // One piece, from the point to the ground (the common case, taken straight).
                potong(ytop);
                u[i] = (r1 * s) * f;
                continue;
            }
            for (std::size_t jj = a; jj < nc && c[jj] < ytop; ++jj) {
                const double cj = c[jj];
                if (!yw_sudah && !(cj < yw)) {
                    yw_sudah = true;
                    potong(yw);
                    ea = yw;
                    ja = TIADA;
                    if (cj == yw) continue;
                }
                if (ja != TIADA && ja + 1 == jj && cj < yw) {
                    const Tanah* t = cari((c[ja] + c[ja + 1]) / 2.0);
                    if (t) s = s + t->gamma_sat * (cj - ea);
                } else {
                    potong(cj);
                }
                ea = cj;
                ja = jj;
            }
            if (!yw_sudah) {
                potong(yw);
                ea = yw;
            }
            potong(ytop);
            sv = s;
        }
        u[i] = (r1 * sv) * f;
    }
}

}  // namespace

double Model::sigma_v(double x, double y) const { return sigma_v_k(*this, KonteksAnalisis::untuk(*this), x, y); }

void _u_ru_titik(const Model& model, const KonteksAnalisis& k, const double* x, const double* y, int n, double* u) {
    if (k.tanpa_ru_tanah && k.air_ru) {
        u_ru_titik_polos(model, k, x, y, n, u);
        return;
    }
    for (int i = 0; i < n; ++i) u[i] = _u_ru(model, k, x[i], y[i]);
}

void _u_ru_titik_lama(const Model& model, const KonteksAnalisis& k, const double* x, const double* y, int n,
                      double* u) {
    const bool polos = k.tanpa_ru_tanah && k.air_ru;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        if (!(polos && xi == xi))
            u[i] = _u_ru(model, k, xi, y[i]);
        else if (!u_ru_polos(model, k, xi, &y[i], &u[i]))
            _u_ru_garis_lama(model, k, xi, &y[i], 1, &u[i]);
    }
}

double _u_ru(const Model& model, const KonteksAnalisis& k, double x, double y) {
    if (x == x && k.tanpa_ru_tanah && k.air_ru) {
        // The steps of the line of one point, on the context's line at x.
        double u;
        _u_ru_garis(model, k, x, &y, 1, &u);
        return u;
    }
    return (ru_di_k(model, k, x, y) * sigma_v_k(model, &k, x, y)) * model.f_air;
}

namespace {

// The Ru pressure at the n points (n > 1) of a slice side's line where u_ru_polos takes the
// line: its values, point for point, in its steps. The points rising in the top gap (above the
// last crossing under the ground), most of a side's, go in a run of their own, two at a time.
// What the points' pieces share is formed once for the line: the term of the piece between
// crossings j and j + 1 below the saturated height (the layer's saturated weight times its
// thickness, as the sum adds it), and that of the piece from the saturated height up to the
// ground, which depends on that height alone (kept by its bits: it lies within rounding of the
// ground for every point of the line, so the points share a few). Every other point takes the
// pieces' steps of u_ru_polos as they are. False, with nothing written, where u_ru_polos would
// not take the line.
bool u_ru_sisi(const Model& m, const KonteksAnalisis& k, double x, const double* y, int n, double* u) {
    GarisPolos h;
    if (!garis_polos(m, k, x, h)) return false;
    constexpr std::size_t MAKS = GarisPolos::MAKS;
    const double ytop = h.ytop;
    const double* const c = h.c;
    const std::size_t nc = h.nc, b = h.b;
    const double r1 = m.air->ru;
    const bool jenuh1 = !(r1 != r1 || r1 <= 1e-12);
    const double f = m.f_air;
    GarisRu gr(m, k, x, ytop, h.jalur, h.g, c, nc, b, true);
    // Layer j's term (a bit of ada_lapis: it has a soil), once its soil is known (tahu_lapis).
    std::uint64_t tahu_lapis = 0, ada_lapis = 0;
    double suku_lapis[MAKS];
    // The term of the piece from a saturated height of the bits atas_yw[q] up to the ground
    // (atas_ada[q]: it has a soil).
    std::uint64_t atas_yw[2] = {0, 0};
    double atas_suku[2] = {0.0, 0.0};
    bool atas_ada[2] = {false, false};
    unsigned natas = 0, atas_ganti = 0;
    // The first crossing above the point, kept from the point before, and a height y_a at or
    // above crossing a - 1 for which it holds: at first b, right for every point above the last
    // crossing under the ground (and below the ground).
    std::size_t a = b;
    double y_a = b > 0 ? c[b - 1] : -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        // Points rising from y_a above the last crossing under the ground (a being b there),
        // and below the ground: no crossing lies between them and the ground (a stays b). Where the
        // saturated height is not strictly between the point and the ground, the point's one piece
        // reaches the ground, its soil most often in gap b's proved heights (read as GarisRu::celah
        // reads them); the others take the steps below.
        if (a == b && y_a < y[i] && y[i] < ytop) {
            double lo = 1.0, hi = 0.0;
            const Tanah* tb = nullptr;
            // Tried and proved (an empty range where the proof failed, its soil then never set).
            auto ambil = [&] {
                if (((gr.coba_celah >> b) & 1u) && gr.celah_lo[b] <= gr.celah_hi[b]) {
                    lo = gr.celah_lo[b];
                    hi = gr.celah_hi[b];
                    tb = gr.tanah_celah[b];
                }
            };
            ambil();
            double ylalu = y_a;
            // Pairs while gap b's heights are proved; a point alone where a pair cannot go, the
            // pairs again once it has proved them.
            for (bool lagi = true; lagi;) {
                lagi = false;
#if defined(__SSE2__)
                // Two points at a time while both rise below the ground, neither has the saturated
                // height strictly inside its piece and both middles lie in gap b's proved heights (of a
                // soil): each lane takes one point's steps, the 80-bit step formed for each alone.
                if (tb) {
                    const __m128d v_ytop = _mm_set1_pd(ytop), v_lo = _mm_set1_pd(lo), v_hi = _mm_set1_pd(hi);
                    const __m128d v_30 = _mm_set1_pd(static_cast<double>(30));
                    const __m128d v_jenuh = jenuh1 ? _mm_castsi128_pd(_mm_set1_epi64x(-1)) : _mm_setzero_pd();
                    const __m128d v_sat = _mm_set1_pd(tb->gamma_sat), v_gam = _mm_set1_pd(tb->gamma);
                    const __m128d v_dua = _mm_set1_pd(2.0), v_r1 = _mm_set1_pd(r1), v_f = _mm_set1_pd(f);
                    for (; i + 1 < n; i += 2) {
                        const double y0 = y[i], y1 = y[i + 1];
                        if (!(ylalu < y0 && y0 < y1 && y1 < ytop)) break;
                        const __m128d vy = _mm_set_pd(y1, y0);
                        const __m128d vd = _mm_set_pd(langkah_jenuh(ytop, y1), langkah_jenuh(ytop, y0));
                        // yi + (jenuh1 ? 30 * d : 0.0): the product, or +0.0 where nothing is saturated.
                        const __m128d vyw = _mm_add_pd(vy, _mm_and_pd(_mm_mul_pd(v_30, vd), v_jenuh));
                        const __m128d dalam = _mm_and_pd(_mm_cmplt_pd(vy, vyw), _mm_cmplt_pd(vyw, v_ytop));
                        const __m128d vym = _mm_div_pd(_mm_add_pd(vy, v_ytop), v_dua);
                        const __m128d kena = _mm_and_pd(_mm_cmple_pd(v_lo, vym), _mm_cmple_pd(vym, v_hi));
                        if (_mm_movemask_pd(dalam) != 0 || _mm_movemask_pd(kena) != 3) break;
                        const __m128d jenuh = _mm_cmplt_pd(vym, vyw);
                        const __m128d berat = _mm_or_pd(_mm_and_pd(jenuh, v_sat), _mm_andnot_pd(jenuh, v_gam));
                        const __m128d vs = _mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(berat, _mm_sub_pd(v_ytop, vy)));
                        _mm_storeu_pd(u + i, _mm_mul_pd(_mm_mul_pd(v_r1, vs), v_f));
                        ylalu = y1;
                    }
                }
#endif
                for (; i < n; ++i) {
                    const double yi = y[i];
                    if (!(ylalu < yi && yi < ytop)) break;
                    const double d = langkah_jenuh(ytop, yi);
                    const double yw = yi + (jenuh1 ? static_cast<double>(30) * d : 0.0);
                    if (yi < yw && yw < ytop) break;
                    const double ym = (yi + ytop) / 2.0;
                    const Tanah* t;
                    if (lo <= ym && ym <= hi) {
                        t = tb;
                    } else {
                        const bool tanpa = !tb;
                        t = gr.celah(b, ym, yi);
                        ambil();
                        lagi = tanpa && tb;
                    }
                    double s = 0.0;
                    if (t) {
                        const double berat = (yi + ytop) / 2.0 < yw ? t->gamma_sat : t->gamma;
                        s = s + berat * (ytop - yi);
                    }
                    u[i] = (r1 * s) * f;
                    ylalu = yi;
                    if (lagi) {
                        ++i;
                        break;
                    }
                }
            }
            y_a = ylalu;
            if (i == n) break;
        }
        const double yi = y[i];
        if (!std::isfinite(yi)) {
            _u_ru_garis_lama(m, k, x, &yi, 1, &u[i]);
            continue;
        }
        double sv = 0.0;
        if (!(ytop <= yi)) {
            const double d = langkah_jenuh(ytop, yi);
            const double yw = yi + (jenuh1 ? static_cast<double>(30) * d : 0.0);
            while (a > 0 && !(c[a - 1] <= yi)) --a;
            while (a < nc && !(yi < c[a])) ++a;
            y_a = yi;
            double s = 0.0;
            if (a == b || c[b - 1] < yw) {
                // No crossing at or above the saturated height: the piece up to crossing a in gap a
                // and the layers between the crossings, saturated, then the pieces of gap b: up to
                // yw where it lies below the ground, then up to the ground.
                double ea = yi;
                if (a < b) {
                    const double ca = c[a];
                    const double ym = (yi + ca) / 2.0;
                    const Tanah* t = gr.celah(a, ym, yi);
                    if (t) {
                        const double berat = (yi + ca) / 2.0 < yw ? t->gamma_sat : t->gamma;
                        s = s + berat * (ca - yi);
                    }
                    for (std::size_t jj = a; jj + 1 < b; ++jj) {
                        if (!((tahu_lapis >> jj) & 1u)) {
                            tahu_lapis |= std::uint64_t{1} << jj;
                            if (const Tanah* tl = gr.lapis(jj)) {
                                ada_lapis |= std::uint64_t{1} << jj;
                                suku_lapis[jj] = tl->gamma_sat * (c[jj + 1] - c[jj]);
                            }
                        }
                        if ((ada_lapis >> jj) & 1u) s = s + suku_lapis[jj];
                    }
                    ea = c[b - 1];
                }
                const bool ada_yw = yi < yw && yw < ytop;
                const double eb = ada_yw ? yw : ytop;
                {
                    const double ym = (ea + eb) / 2.0;
                    const Tanah* t = gr.celah(b, ym, yi);
                    if (t) {
                        const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
                        s = s + berat * (eb - ea);
                    }
                }
                if (ada_yw) {
                    const std::uint64_t kunci = std::bit_cast<std::uint64_t>(yw);
                    unsigned q = 0;
                    while (q < natas && atas_yw[q] != kunci) ++q;
                    if (q == natas) {
                        q = natas < 2 ? natas++ : (atas_ganti++ & 1u);
                        atas_yw[q] = kunci;
                        const double ym = (yw + ytop) / 2.0;
                        const Tanah* t = gr.celah(b, ym, yi);
                        atas_ada[q] = t != nullptr;
                        if (t) {
                            const double berat = (yw + ytop) / 2.0 < yw ? t->gamma_sat : t->gamma;
                            atas_suku[q] = berat * (ytop - yw);
                        }
                    }
                    if (atas_ada[q]) s = s + atas_suku[q];
                }
            } else {
                s = potongan_ru(gr, c, a, b, yi, yw, ytop);
            }
            sv = s;
        }
        u[i] = (r1 * sv) * f;
    }
    return true;
}

}  // namespace

double _tinggi_jenuh_ru(const Model& model, const KonteksAnalisis& k, double x, double y) {
    return tinggi_jenuh_k(model, k, x, y);
}

double _y_tanah_garis(const Model& model, const KonteksAnalisis& k, double x) {
    // Strictly inside segment g of a ground whose x never decrease, the scan's value is that
    // segment's, in its steps.
    const Polyline& P = model.permukaan;
    const std::size_t g = jalur_ru_benang().ruas_tanah;
    if (k.permukaan_naik && g + 1 < P.size() && P[g].x < x && x < P[g + 1].x) return y_dalam_ruas(P[g], P[g + 1], x);
    return y_polyline(P, x);
}

void _u_ru_garis(const Model& model, const KonteksAnalisis& k, double x, const double* y, int n, double* u) {
    if (x == x && k.tanpa_ru_tanah && (n == 1 ? u_ru_polos(model, k, x, y, u) : u_ru_sisi(model, k, x, y, n, u)))
        return;
    _u_ru_garis_lama(model, k, x, y, n, u);
}

void _u_ru_garis_lama(const Model& model, const KonteksAnalisis& k, double x, const double* y, int n, double* u) {
    if (x != x || !k.tanpa_ru_tanah) {
        for (int i = 0; i < n; ++i) u[i] = _u_ru(model, k, x, y[i]);
        return;
    }
    // The line's Ru lines, ground height and column are found once for all its points; each
    // point then takes ru_di's and sigma_v's steps on them.
    KolomRu& kolom = kolom_ru(model, k, x);
    const PasangGaris& p = pasang_kolom(model, k, kolom, x);
    const double ytop = ytop_kolom(model, k, kolom, x);
    // One Ru line whose height is a number: interp_pasang gives its value at every elevation
    // that is a number and 0.0 elsewhere, and tinggi_kolom's scan ends as its first step says
    // (below 1e-12 or not a number: nothing saturated; else 30 steps) wherever y and the step
    // are numbers.
    const bool satu = p.size() == 1 && p[0].first == p[0].first;
    const double r1 = satu ? p[0].second : 0.0;
    const bool jenuh1 = satu && !(r1 != r1 || r1 <= 1e-12);
    for (int i = 0; i < n; ++i) {
        const double yi = y[i];
        const double ru = satu ? (yi == yi ? r1 : 0.0) : interp_pasang(p, yi);
        double sv = 0.0;
        if (!(ytop <= yi)) {
            double yw;
            if (!k.air_ru) {
                yw = model.air && !model.air->titik.empty() ? y_polyline(model.air->titik, x) : -1e30;
            } else if (satu && std::isfinite(yi)) {
                const double d = langkah_jenuh(ytop, yi);
                yw = yi + (std::isfinite(d) ? (jenuh1 ? static_cast<double>(30) * d : 0.0)
                                            : tinggi_kolom(model, k, kolom, x, yi, ytop));
            } else {
                yw = yi + tinggi_kolom(model, k, kolom, x, yi, ytop);
            }
            sv = sigma_v_inti(model, &k, n > 1 ? &kolom : nullptr, x, yi, ytop, yw, n > 1);
        }
        u[i] = (ru * sv) * model.f_air;
    }
}

}  // namespace kavreno::engine
