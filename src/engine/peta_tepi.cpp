// The regions' edge map (PetaTepi, declared in model.hpp): each region's rings by bands and
// trees of height and columns of x, for the even-odd and nearness tests, the soil at a point
// and the soil proved over a box or a band along the ground. Serves model.hpp.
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

}  // namespace kavreno::engine
