#include "jangkauan.hpp"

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
// point's (x, y) or (y, x); a lies inside, b beyond V. In the extended range neither the
// difference of two coordinates near the largest number nor its product overflows; measured
// from the point inside, the fraction is small where b is far, and nothing cancels.
double temu(double au, double av, double bu, double bv, double V) {
    const long double t = (static_cast<long double>(V) - av) / (static_cast<long double>(bv) - av);
    const double u = static_cast<double>(au + (static_cast<long double>(bu) - au) * t);
    return std::clamp(u, std::min(au, bu), std::max(au, bu));
}

// One side of the square: keep the points with sisi(p) inside, and the cut points.
template <class Dalam, class Potong>
Ring potong_sisi(const Ring& masuk, Dalam dalam, Potong potong) {
    Ring out;
    const std::size_t n = masuk.size();
    out.reserve(n + 4);
    for (std::size_t i = 0; i < n; ++i) {
        const Titik& a = masuk[(i + n - 1) % n];
        const Titik& b = masuk[i];
        const bool da = dalam(a), db = dalam(b);
        if (da != db) out.push_back(da ? potong(a, b) : potong(b, a));
        if (db) out.push_back(b);
    }
    return out;
}

}  // namespace

Ring potong_jangkauan(const Ring& titik) {
    constexpr double L = JANGKAUAN, H = TINGGI_PITA;
    Ring r = titik;
    if (r.size() > 1 && r.front() == r.back()) r.pop_back();
    r = potong_sisi(r, [](const Titik& p) { return p.x <= L; },
                    [](const Titik& a, const Titik& b) { return Titik{L, temu(a.y, a.x, b.y, b.x, L)}; });
    r = potong_sisi(r, [](const Titik& p) { return p.x >= -L; },
                    [](const Titik& a, const Titik& b) { return Titik{-L, temu(a.y, a.x, b.y, b.x, -L)}; });
    r = potong_sisi(r, [](const Titik& p) { return p.y <= H; },
                    [](const Titik& a, const Titik& b) { return Titik{temu(a.x, a.y, b.x, b.y, H), H}; });
    r = potong_sisi(r, [](const Titik& p) { return p.y >= -H; },
                    [](const Titik& a, const Titik& b) { return Titik{temu(a.x, a.y, b.x, b.y, -H), -H}; });
    Ring out;
    out.reserve(r.size());
    for (const Titik& t : r)
        if (out.empty() || !(out.back() == t)) out.push_back(t);
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    return out;
}

}  // namespace kavreno::project
