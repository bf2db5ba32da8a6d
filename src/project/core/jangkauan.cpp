#include "jangkauan.hpp"

#include "engine/numerik.hpp"

#include <algorithm>
#include <cmath>

namespace kavreno::project {

using engine::Ring;
using engine::Titik;

bool di_luar_jangkauan(const Ring& titik) {
    bool luar = false;
    for (const Titik& t : titik) {
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) return false;  // the library's own refusal
        if (std::fabs(t.x) > JANGKAUAN || std::fabs(t.y) > JANGKAUAN) luar = true;
    }
    return luar;
}

namespace {

// The coordinate u of the point where the segment a-b reaches v = V, with (u, v) the
// point's (x, y) or (y, x); a and b lie on either side of V. Worked exactly and rounded once,
// so that neither a difference of two coordinates near the largest number, nor a far end
// that swamps the near one, moves the point.
double temu(double au, double av, double bu, double bv, double V) {
    using engine::eksak;
    const mpq_class u = eksak(au) + (eksak(bu) - eksak(au)) * (eksak(V) - eksak(av)) / (eksak(bv) - eksak(av));
    return std::clamp(engine::ke_double(u), std::min(au, bu), std::max(au, bu));
}

// One side of the box: keep the points inside it, and the cut points of the edges across.
template <class Dalam, class Potong>
Ring potong_sisi(const Ring& masuk, Dalam dalam, Potong potong) {
    Ring out;
    const std::size_t n = masuk.size();
    out.reserve(n + 4);
    for (std::size_t i = 0; i < n; ++i) {
        const Titik& a = masuk[(i + n - 1) % n];
        const Titik& b = masuk[i];
        const bool da = dalam(a), db = dalam(b);
        if (da != db) out.push_back(potong(a, b));
        if (db) out.push_back(b);
    }
    return out;
}

}  // namespace

Ring potong_jangkauan(const Ring& titik) { return potong_kotak(titik, JANGKAUAN, TINGGI_PITA); }

Ring potong_kotak(const Ring& titik, double L, double H) {
    Ring r = titik;
    if (r.size() > 1 && r.front() == r.back()) r.pop_back();
    r = potong_sisi(r, [L](const Titik& p) { return p.x <= L; },
                    [L](const Titik& a, const Titik& b) { return Titik{L, temu(a.y, a.x, b.y, b.x, L)}; });
    r = potong_sisi(r, [L](const Titik& p) { return p.x >= -L; },
                    [L](const Titik& a, const Titik& b) { return Titik{-L, temu(a.y, a.x, b.y, b.x, -L)}; });
    r = potong_sisi(r, [H](const Titik& p) { return p.y <= H; },
                    [H](const Titik& a, const Titik& b) { return Titik{temu(a.x, a.y, b.x, b.y, H), H}; });
    r = potong_sisi(r, [H](const Titik& p) { return p.y >= -H; },
                    [H](const Titik& a, const Titik& b) { return Titik{temu(a.x, a.y, b.x, b.y, -H), -H}; });
    Ring out;
    out.reserve(r.size());
    for (const Titik& t : r)
        if (out.empty() || !(out.back() == t)) out.push_back(t);
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    return out;
}

std::vector<engine::Polyline> potong_garis_kotak(const engine::Polyline& garis, double L, double H) {
    using engine::eksak;
    using engine::Polyline;
    auto dalam = [&](const Titik& p) { return std::fabs(p.x) <= L && std::fabs(p.y) <= H; };
    if (std::all_of(garis.begin(), garis.end(), dalam))
        return garis.size() >= 2 ? std::vector<Polyline>{garis} : std::vector<Polyline>{};
    std::vector<Polyline> out;
    Polyline kini;
    auto tutup = [&] {
        if (kini.size() >= 2) out.push_back(std::move(kini));
        kini.clear();
    };
    const mpq_class nol(0), satu(1);
    for (std::size_t i = 0; i + 1 < garis.size(); ++i) {
        const Titik a = garis[i], b = garis[i + 1];
        // The part of a-b with t in [t0, t1] (Liang-Barsky), worked exactly.
        const mpq_class ax = eksak(a.x), ay = eksak(a.y), dx = eksak(b.x) - ax, dy = eksak(b.y) - ay;
        mpq_class t0 = nol, t1 = satu;
        bool ada = true;
        auto sisi = [&](const mpq_class& q, const mpq_class& r) {  // the part with q * t <= r
            if (sgn(q) == 0) {
                if (sgn(r) < 0) ada = false;
                return;
            }
            const mpq_class t = r / q;
            if (sgn(q) < 0) {
                if (t > t0) t0 = t;
            } else if (t < t1) {
                t1 = t;
            }
        };
        sisi(dx, eksak(L) - ax);
        sisi(-dx, eksak(L) + ax);
        sisi(dy, eksak(H) - ay);
        sisi(-dy, eksak(H) + ay);
        if (!ada || t0 > t1) {
            tutup();
            continue;
        }
        auto titik_di = [&](const mpq_class& t) {
            if (t == nol) return a;
            if (t == satu) return b;
            return Titik{std::clamp(engine::ke_double(ax + dx * t), -L, L),
                         std::clamp(engine::ke_double(ay + dy * t), -H, H)};
        };
        const Titik p = titik_di(t0), q = titik_di(t1);
        if (kini.empty() || !(kini.back() == p)) {
            tutup();
            kini.push_back(p);
        }
        if (!(q == kini.back())) kini.push_back(q);
        if (t1 < satu) tutup();
    }
    tutup();
    return out;
}

}  // namespace kavreno::project
