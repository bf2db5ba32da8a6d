#include "irisan.hpp"

#include "cermin.hpp"
#include "dasar/errors.hpp"
#include "irisan_air.hpp"
#include "irisan_beban.hpp"
#include "irisan_kuat.hpp"
#include "perkuatan.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kavreno::engine {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Element-wise minimum and maximum of the array steps: a NaN operand gives NaN.
double min_np(double a, double b) {
    if (a != a) return a;
    if (b != b) return b;
    return b < a ? b : a;
}
double max_np(double a, double b) {
    if (a != a) return a;
    if (b != b) return b;
    return b > a ? b : a;
}
// max_np(d, 0.0) in one comparison: a NaN d fails it and is returned as it is.
double max_nol(double d) { return 0.0 > d ? 0.0 : d; }

const char* const TIDAK_MEMOTONG = "The circle does not cut the ground surface.";
const char* const NAIK_DI_ANTARA = "The slip surface rises above the ground surface between its ends.";
const char* const KELUAR_TEPI = "The slip surface leaves the model at its left or right edge.";
const char* const TIDAK_KEDUA_SISI = "The circle does not reach the ground surface on both sides.";
const char* const MUNDUR = "The points of the slip surface must run from left to right.";

const Polyline& permukaan_ada(const Model& model) {
    if (model.permukaan.empty()) throw IndexError("The ground surface has no points.");
    return model.permukaan;
}

}  // namespace

namespace {

constexpr int N_SAMPEL = 4000;

// The samples of one circle scan: x_i = x0 + ((x1 - x0)·i)/4000 and the difference of the
// lower arc and the ground there, each computed exactly as the scan is defined.
struct Pindai {
    const Lingkaran& L;
    double x0, lebar;
    InterpUrut tanah;
    // The bound on the rounding of a sample's arc-minus-ground difference (see galat).
    double galat0 = std::numeric_limits<double>::infinity(), galat1 = 0.0;
    // The first sample right of the centre, where blocks may hold samples on both sides.
    int pusat = -1;
    double x(int i) const { return x0 + (lebar * i) / N_SAMPEL; }
    bool dalam(int i) {
        const double xi = x(i);
        return y_lingkaran_bawah(L, xi) - tanah(xi) < 0;
    }
};

// The inside flags of the samples as runs of equal flags, left to right. The blocks of the
// scan come in ascending order and cover every sample; the two halves of a split block share
// their middle sample, whose flag both give alike, so a block starting inside the last run
// only extends what lies beyond it.
struct Run {
    int lo, hi;
    bool dalam;
};
class Runs {
public:
    void clear() { r_.clear(); }
    [[gnu::always_inline]] void tulis(int lo, int hi, bool v) {
        if (!r_.empty()) {
            Run& t = r_.back();
            if (lo <= t.hi) lo = t.hi + 1;
            if (lo > hi) return;
            if (t.dalam == v && lo == t.hi + 1) {
                t.hi = hi;
                return;
            }
        }
        r_.push_back({lo, hi, v});
    }
    const std::vector<Run>& semua() const { return r_; }

private:
    std::vector<Run> r_;
};

// Fills the inside flags of samples lo..hi, which lie on one side of the centre and over one
// ground segment. There the computed arc elevation and the computed ground elevation are
// each monotone in x (every rounding is monotone), so the flags of a whole block follow
// from the values at its two ends whenever those already decide every sample in between:
// the difference at any sample, rounded, lies between the two rounded cross differences of
// the ends. Only blocks that these bounds leave open are split, so the flags are those of
// sample-by-sample evaluation, bit for bit, at a few dozen evaluations per circle.
// Sets the flags of samples lo..hi where the cross bounds of the finite values at the two
// ends (c arc, g ground) decide every one of them; false where they leave them open. Over a
// block with samples on both sides of the centre (lintas) the computed arc falls and rises
// again, so its highest value is still at an end, but its lowest need not be: there only the
// bound for inside holds.
[[gnu::always_inline]] inline bool isi_menurut_batas(int lo, int hi, double ca, double cb, double ga, double gb, Runs& dalam,
                                                     bool lintas = false) {
    const double fmin = std::min(ca, cb) - std::max(ga, gb);
    const double fmax = std::max(ca, cb) - std::min(ga, gb);
    if (!lintas && fmin >= 0) {
        dalam.tulis(lo, hi, false);
        return true;
    }
    if (fmax < 0) {
        dalam.tulis(lo, hi, true);
        return true;
    }
    return false;
}

void isi_blok(Pindai& p, int lo, int hi, Runs& dalam) {
    if (hi - lo < 8) {
        for (int i = lo; i <= hi; ++i) dalam.tulis(i, i, p.dalam(i));
        return;
    }
    const double xa = p.x(lo), xb = p.x(hi);
    const double ca = y_lingkaran_bawah(p.L, xa), cb = y_lingkaran_bawah(p.L, xb);
    const double ga = p.tanah(xa), gb = p.tanah(xb);
    if (!(std::isfinite(ca) && std::isfinite(cb) && std::isfinite(ga) && std::isfinite(gb))) {
        for (int i = lo; i <= hi; ++i) dalam.tulis(i, i, p.dalam(i));
        return;
    }
    if (!isi_menurut_batas(lo, hi, ca, cb, ga, gb, dalam)) {
        const int tengah = lo + (hi - lo) / 2;
        isi_blok(p, lo, tengah, dalam);
        isi_blok(p, tengah + 1, hi, dalam);
    }
}

// The arc and the ground at one sample; the sample is inside where c - g < 0, as in
// Pindai::dalam.
struct NilaiSampel {
    double c, g;
    double akar;  // the square root y_lingkaran_bawah takes c from
    bool dalam() const { return c - g < 0; }
};
[[gnu::always_inline]] inline NilaiSampel nilai_sampel(Pindai& p, int i) {
    const double xi = p.x(i);
    // y_lingkaran_bawah, step by step, keeping its square root.
    const double a = p.L.R * p.L.R;
    const double d = xi - p.L.xc;
    const double s = d * d;
    double t = a - s;
    if (0.0 > t) t = 0.0;
    const double akar = std::sqrt(t);
    return {p.L.yc - akar, p.tanah(xi), akar};
}

// Over a block on one ground piece, the exact function
// F(x) = (yc - sqrt(R^2 - (x - xc)^2)) - (ground line at x) is convex (the lower arc is
// convex over its whole width), and every sample's computed c - g differs from F at its x by
// less than
//   E = 2u (|yc| + 2R) + 12u Y + 8u R^2 / q,   u = 2^-53,
// where Y bounds the ground's |y| and q is the smaller computed square root at the block's
// two ends (the computed square root rises to the centre and falls after it, so q is the
// block's least; q > 1e-7 R keeps every sample inside the true circle). Arc: R^2, d^2 and their
// difference carry at most 5.1u R^2, which moves the root by at most 5.1u R^2 / q; the root
// and the subtraction from yc round by u each. Ground: the slope times the run and the sum
// round by u each, on terms below 2.1Y and 3.1Y. Infinity where the bound does not hold.
[[gnu::always_inline]] inline double galat(const Pindai& p, const NilaiSampel& a, const NilaiSampel& b) {
    const double q = std::min(a.akar, b.akar);
    if (!(q > 1e-7 * p.L.R)) return std::numeric_limits<double>::infinity();
    return p.galat0 + p.galat1 / q;
}

// Where the line of the block's ground segment meets the lower arc, as sample positions in
// ascending order (NaN where it does not): the two roots of the circle and the line, solved
// in closed form. They only guide where a block is split, and a split only chooses which
// samples are asked, never a flag, so their rounding matters to the number of samples asked
// alone. Worked out when a block first needs a split.
struct Tebakan {
    const Polyline& perm;
    std::size_t& ruas;  // the segment of the last block that asked, the walk's start
    int lo;             // the block's first sample
    bool siap = false;
    double t1 = std::numeric_limits<double>::quiet_NaN(), t2 = t1;

    void hitung(const Pindai& p) {
        siap = true;
        const double x = p.x(lo);
        while (ruas + 2 < perm.size() && perm[ruas + 1].x <= x) ++ruas;
        if (!(ruas + 1 < perm.size() && perm[ruas].x <= x && x < perm[ruas + 1].x)) return;
        const Titik& a = perm[ruas];
        const Titik& b = perm[ruas + 1];
        const Lingkaran& L = p.L;
        // The line y = yc - k + m (x - xc) meets the circle where
        // (1 + m^2) d^2 - 2 k m d + k^2 - R^2 = 0, d = x - xc, on the lower arc where k >= m d.
        const double m = (b.y - a.y) / (b.x - a.x);
        const double k = L.yc - (a.y + m * (L.xc - a.x));
        const double A = 1.0 + m * m;
        const double D = L.R * L.R * A - k * k;
        if (!(D >= 0)) return;
        const double q = std::sqrt(D);
        auto posisi = [&](double d) {
            if (!(k - m * d >= 0)) return std::numeric_limits<double>::quiet_NaN();
            return ((L.xc + d - p.x0) / p.lebar) * N_SAMPEL;
        };
        t1 = posisi((k * m - q) / A);
        t2 = posisi((k * m + q) / A);
    }
};

// isi_blok for a ground whose x ascends and whose points are finite: there the ground
// height at x does not depend on the samples asked before, so the values at a block's ends
// are handed down instead of asked again, and a block is halved at a shared middle sample
// down to pairs, whose flags are those of their ends. tebak counts the splits at the
// crossings of Tebakan left before a halving must come.
void isi_blok_urut(Pindai& p, int lo, int hi, NilaiSampel a, NilaiSampel b, Runs& dalam, Tebakan& tb,
                   int tebak = 3, bool tali = true) {
    // The left half of a split is a call, the right half the next turn of this loop; a left
    // half that is a pair is written here at once.
    for (;;) {
        if (hi - lo <= 1) {
            dalam.tulis(lo, lo, a.dalam());
            dalam.tulis(hi, hi, b.dalam());
            return;
        }
        if (!(std::isfinite(a.c) && std::isfinite(b.c) && std::isfinite(a.g) && std::isfinite(b.g))) {
            for (int i = lo; i <= hi; ++i) dalam.tulis(i, i, p.dalam(i));
            return;
        }
        if (isi_menurut_batas(lo, hi, a.c, b.c, a.g, b.g, dalam, lo < p.pusat && p.pusat <= hi)) return;
        const double fa = a.c - a.g, fb = b.c - b.g;
        // With F convex and every computed difference within E of it: where both ends lie
        // inside by more than 4E, F and so every computed difference between them are
        // below 0 as well.
        const double batas = 4 * galat(p, a, b);
        if (fa < -batas && fb < -batas) {
            dalam.tulis(lo, hi, true);
            return;
        }
        // Where a crossing is known, the split goes to the last sample before it, and the
        // next one to the first sample after it: with both clear of the crossing by 4E, the
        // rules below settle the whole block from those two. Where the ends lie both outside
        // with two crossings between them, the first split goes between the crossings.
        // Otherwise, where the ends differ in flag, every other split goes where the chord of
        // the difference crosses zero, which corners the crossing in a few samples.
        int tengah = lo + (hi - lo) / 2;
        bool di_tali = false;
        double t = std::numeric_limits<double>::quiet_NaN();
        if (tebak > 0) {
            if (!tb.siap) tb.hitung(p);
            const bool a_luar = !(fa < 0), b_luar = !(fb < 0);
            if (a_luar != b_luar) {
                // F falls through the first crossing and rises through the second.
                t = a_luar ? tb.t1 : tb.t2;
                if (t != t) t = a_luar ? tb.t2 : tb.t1;
            } else if (a_luar && lo < tb.t1 && tb.t2 < hi) {
                t = (tb.t1 + tb.t2) / 2;
            }
        }
        if (t != t && lo < p.pusat && p.pusat <= hi) {
            // Samples on both sides of the centre with no crossing to split at: the two sides
            // go on as blocks of their own, where the cross bound for outside holds again.
            const int c = p.pusat;
            if (c - 1 == lo)
                dalam.tulis(lo, lo, a.dalam());
            else
                isi_blok_urut(p, lo, c - 1, a, nilai_sampel(p, c - 1), dalam, tb, tebak, tali);
            if (c == hi) {
                dalam.tulis(hi, hi, b.dalam());
                return;
            }
            lo = c;
            a = nilai_sampel(p, c);
            continue;
        }
        if (t == t) {
            --tebak;
            tengah = lo + static_cast<int>(std::clamp(t - lo, 1.0, static_cast<double>(hi - lo - 1)));
        } else {
            tebak = 3;
            if (tali && (fa < 0) != (fb < 0)) {
                const double u = static_cast<double>(hi - lo) * (fa / (fa - fb));
                if (u >= 0 && u <= hi - lo) {
                    tengah = std::clamp(lo + static_cast<int>(u), lo + 1, hi - 1);
                    di_tali = true;
                }
            }
        }
        const NilaiSampel m = nilai_sampel(p, tengah);
        const double fm = m.c - m.g;
        // A convex F lies above the line through two of its points beyond them: where the
        // middle lies outside by more than 4E and one end inside, F beyond the middle on the
        // other end's side stays above F at the middle, so those samples are outside; and
        // where the middle and an end lie inside by more than 4E, so is all between them.
        const bool kiri_luar = fm > batas && fb < 0, kanan_luar = fm > batas && fa < 0;
        const bool kiri_dalam = fm < -batas && fa < -batas, kanan_dalam = fm < -batas && fb < -batas;
        if (kiri_luar || kiri_dalam) {
            dalam.tulis(lo, tengah, kiri_dalam);
        } else if (tengah - lo <= 1) {
            dalam.tulis(lo, lo, a.dalam());
            dalam.tulis(tengah, tengah, m.dalam());
        } else {
            isi_blok_urut(p, lo, tengah, a, m, dalam, tb, tebak, !di_tali);
        }
        if (kanan_luar || kanan_dalam) {
            dalam.tulis(tengah, hi, kanan_dalam);
            return;
        }
        lo = tengah;
        a = m;
        tali = !di_tali;
    }
}

// The first sample index whose x satisfies a predicate that is monotone along the samples
// (false, then true); N_SAMPEL + 1 when none does. The sample x ascend with the index
// (lebar > 0), so the first true index is the one index whose predecessor is false: it is
// walked to from a guess near v, the value the predicate compares with.
template <class P>
int sampel_pertama(const Pindai& p, double v, P pred) {
    if (!(p.lebar > 0)) {
        int lo = 0, hi = N_SAMPEL + 1;
        while (lo < hi) {
            const int m = lo + (hi - lo) / 2;
            if (pred(p.x(m)))
                hi = m;
            else
                lo = m + 1;
        }
        return lo;
    }
    int g = 0;
    const double tebak = ((v - p.x0) / p.lebar) * N_SAMPEL;
    if (tebak > N_SAMPEL)
        g = N_SAMPEL + 1;
    else if (tebak > 0)
        g = static_cast<int>(tebak);
    while (g <= N_SAMPEL && !pred(p.x(g))) ++g;
    while (g > 0 && pred(p.x(g - 1))) --g;
    return g;
}

}  // namespace

namespace {

// The inside flags of the circle scan as runs (the full scan when `penuh`).
void runs_lingkaran(const Polyline& perm, const Lingkaran& L, double x0, double x1, Runs& dalam, bool penuh) {
    dalam.clear();
    Pindai p{L, x0, x1 - x0, InterpUrut(perm)};
    const bool hingga = std::isfinite(x0) && std::isfinite(x1) && std::isfinite(L.xc) && std::isfinite(L.yc) &&
                        std::isfinite(L.R) && std::isfinite(L.R * L.R);
    if (penuh || !hingga) {
        for (int i = 0; i <= N_SAMPEL; ++i) dalam.tulis(i, i, p.dalam(i));
        return;
    }
    // The samples ascend in x, so the blocks of one ground segment (and, where the
    // ground's x do not ascend, of one side of the centre) are runs of indices between these
    // cuts.
    thread_local std::vector<int> potong;
    potong.clear();
    potong.push_back(0);
    potong.push_back(N_SAMPEL + 1);
    const int pusat = sampel_pertama(p, L.xc, [&](double x) { return x > L.xc; });
    // garis_naik_hingga(perm) and, where it holds, the ground's largest |y|, in one pass.
    bool urut = perm.size() >= 2;
    double Y = 0.0;
    for (std::size_t k = 0; urut && k < perm.size(); ++k) {
        const Titik& t = perm[k];
        urut = std::isfinite(t.x) && std::isfinite(t.y) && !(k > 0 && t.x < perm[k - 1].x);
        Y = std::max(Y, std::fabs(t.y));
    }
    // Over a ground whose x ascend the blocks need not end at the centre (see galat and
    // isi_menurut_batas); elsewhere the cross bounds need the arc monotone over a block.
    if (urut)
        p.pusat = pusat;
    else
        potong.push_back(pusat);
    if (urut) {
        constexpr double u = 0x1p-53;
        p.galat0 = 2 * u * (std::fabs(L.yc) + 2 * L.R) + 12 * u * Y;
        p.galat1 = 8 * u * (L.R * L.R);
    }
    for (std::size_t k = 1; k < perm.size(); ++k) {
        const double v = perm[k].x;
        potong.push_back(sampel_pertama(p, v, [v](double x) { return x >= v; }));
    }
    std::sort(potong.begin(), potong.end());
    std::size_t ruas = 0;
    for (std::size_t k = 0; k + 1 < potong.size(); ++k) {
        if (potong[k] >= potong[k + 1]) continue;
        const int lo = potong[k], hi = potong[k + 1] - 1;
        if (urut) {
            Tebakan tb{perm, ruas, lo};
            isi_blok_urut(p, lo, hi, nilai_sampel(p, lo), nilai_sampel(p, hi), dalam, tb);
        } else
            isi_blok(p, lo, hi, dalam);
    }
}

}  // namespace

void _bendera_lingkaran(const Polyline& perm, const Lingkaran& L, double x0, double x1, unsigned char* dalam,
                        bool penuh) {
    if (penuh) {
        Pindai p{L, x0, x1 - x0, InterpUrut(perm)};
        for (int i = 0; i <= N_SAMPEL; ++i) dalam[i] = p.dalam(i);
        return;
    }
    thread_local Runs runs;
    runs_lingkaran(perm, L, x0, x1, runs, penuh);
    for (const Run& r : runs.semua()) std::memset(dalam + r.lo, r.dalam, static_cast<std::size_t>(r.hi - r.lo + 1));
}

namespace {

// The outcome of the circle scan for an admissible circle: each end is the sample xa or xb
// itself, or lies between an outside and an inside sample, where a bisection refines it.
struct KurungPotong {
    double xa, xb;
    double a_luar, a_dalam, b_luar, b_dalam;
    bool akar_a, akar_b;
    // The x of the circle's entry into and exit from the ground.
    std::pair<double, double> ujung(const Polyline& perm, const Lingkaran& L) const;
};

// Refines one crossing of the lower arc and the ground between an outside sample a and an
// inside sample b of the circle scan.
double akar_potong(const Polyline& perm, const Lingkaran& L, double a, double b) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    bool ada_titik = false;
    for (const Titik& p : perm)
        if (lo < p.x && p.x < hi) {
            ada_titik = true;
            break;
        }
    bool mode_ruas = false;
    double sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    if (!ada_titik) {
        for (std::size_t k = 0; k + 1 < perm.size(); ++k)
            if (perm[k].x <= lo && perm[k + 1].x >= hi) {
                sx0 = perm[k].x;
                sy0 = perm[k].y;
                sx1 = perm[k + 1].x;
                sy1 = perm[k + 1].y;
                mode_ruas = sx1 > sx0;
                break;
            }
    }
    // Only the sign of fa is ever read, and a step keeps it, so a step depends on a and
    // b alone: once a step leaves both as they were to the bit, so do all the steps left.
    const bool fa_negatif = y_lingkaran_bawah(L, a) - y_polyline(perm, a) < 0;
    const Lingkaran Ls = L;  // a copy of its own, so its values are plainly the same every step
    auto langkah = [&](auto tanah) {
        for (int k = 0; k < 80; ++k) {
            const double m = (a + b) / 2;
            const double fm = y_lingkaran_bawah(Ls, m) - tanah(m);
            const double a_lama = a, b_lama = b;
            if ((fm < 0) == fa_negatif)
                a = m;
            else
                b = m;
            if (std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(a_lama) &&
                std::bit_cast<std::uint64_t>(b) == std::bit_cast<std::uint64_t>(b_lama))
                break;
        }
        return (a + b) / 2;
    };
    if (mode_ruas) {
        // The segment's rise and run are the same differences at every step.
        const double y0 = sy0, x0r = sx0, naik = sy1 - sy0, datar = sx1 - sx0;
        return langkah([=](double x) { return y0 + (naik * (x - x0r)) / datar; });
    }
    return langkah([&](double x) { return y_polyline(perm, x); });
}

std::optional<KurungPotong> kurung_potong(const Model& model, const Lingkaran& L, const char*& alasan) {
    const Polyline& perm = permukaan_ada(model);
    constexpr int N = N_SAMPEL;
    const double x0 = std::max(L.xc - L.R, perm.front().x);
    const double x1 = std::min(L.xc + L.R, perm.back().x);
    alasan = nullptr;
    if (x1 <= x0) {
        alasan = TIDAK_MEMOTONG;
        return std::nullopt;
    }

    thread_local Runs runs;
    runs_lingkaran(perm, L, x0, x1, runs, false);
    const double lebar = x1 - x0;
    auto xs = [&](int i) { return x0 + (lebar * i) / N; };
    // The runs of inside samples; the ground crossings lie at the ends of the one run that
    // touches neither end of the scan, or of the only run there is.
    int i0 = -1, i1 = -1, n_dalam = 0, sah = 0, s0 = 0, s1 = 0;
    for (const Run& r : runs.semua()) {
        if (!r.dalam) continue;
        if (n_dalam++ == 0) i0 = r.lo;
        i1 = r.hi;
        if (r.lo != 0 && r.hi != N) {
            ++sah;
            s0 = r.lo;
            s1 = r.hi;
        }
    }
    if (n_dalam == 0) {
        alasan = TIDAK_MEMOTONG;
        return std::nullopt;
    }
    if (n_dalam > 1) {
        if (sah != 1) {
            alasan = NAIK_DI_ANTARA;
            return std::nullopt;
        }
        i0 = s0;
        i1 = s1;
    }

    KurungPotong k{xs(i0), xs(i1), 0.0, 0.0, 0.0, 0.0, i0 > 0, i1 < N};
    if (k.akar_a) {
        k.a_luar = xs(i0 - 1);
        k.a_dalam = k.xa;
    }
    if (k.akar_b) {
        k.b_luar = xs(i1 + 1);
        k.b_dalam = k.xb;
    }
    if ((i0 == 0 && x0 <= perm.front().x) || (i1 == N && x1 >= perm.back().x))
        alasan = KELUAR_TEPI;
    else if (i0 == 0 || i1 == N)
        alasan = TIDAK_KEDUA_SISI;
    if (alasan) return std::nullopt;
    return k;
}

std::pair<double, double> KurungPotong::ujung(const Polyline& perm, const Lingkaran& L) const {
    return {akar_a ? akar_potong(perm, L, a_luar, a_dalam) : xa, akar_b ? akar_potong(perm, L, b_luar, b_dalam) : xb};
}

}  // namespace

std::optional<std::pair<double, double>> _titik_potong_lingkaran(const Model& model, const Lingkaran& L,
                                                                 const char*& alasan) {
    const std::optional<KurungPotong> k = kurung_potong(model, L, alasan);
    if (!k) return std::nullopt;
    return k->ujung(model.permukaan, L);
}

std::pair<double, double> titik_potong_lingkaran(const Model& model, const Lingkaran& L) {
    const char* alasan = nullptr;
    const auto ujung = _titik_potong_lingkaran(model, L, alasan);
    if (!ujung) throw UserError(alasan);
    return *ujung;
}

std::vector<Titik> batas_irisan(const Model& model, const Bidang& bidang) {
    const char* alasan = nullptr;
    std::optional<std::vector<Titik>> pts = _batas_irisan(model, bidang, alasan);
    if (!pts) throw UserError(alasan);
    return std::move(*pts);
}

namespace {

// The angle of the arc point above x, in degrees from the downward vertical.
double derajat_dari_x(const Lingkaran& L, double x) {
    return std::asin(std::max(-1.0, std::min(1.0, (x - L.xc) / L.R))) * (180.0 / 3.141592653589793);
}

}  // namespace

bool _petunjuk_ujung(const Lingkaran& L, bool akar, double x, double luar, double dalam, double& hasil, bool cepat) {
    // The end-angle scan reads its proposal in whole degrees only. The angle is monotone in
    // x (each step rounds monotonically, the arc sine to within far less than 1e-9 degrees),
    // so where the two samples around an end lie in one whole degree with that margin, so
    // does the refined end between them: the refinement waits until an end itself is needed.
    if (!akar) {
        hasil = derajat_dari_x(L, x);
        return true;
    }
    const double p = derajat_dari_x(L, luar);
    if (!std::isfinite(p)) return false;
    if (cepat) {
        // Where p keeps the margin within its whole degree k and the inner sample's sine lies
        // inside that degree's tabulated sines by 1e-9 (the arc sine's slope is at least 1, so
        // its angle lies over 5e-8 degrees inside, far beyond every rounding), the inner
        // sample's angle keeps the margin in the same degree: the test below would pass.
        const double k = std::floor(p - 1e-9);
        if (k == std::floor(p + 1e-9) && k >= -91 && k <= 90) {
            const double u = std::max(-1.0, std::min(1.0, (dalam - L.xc) / L.R));
            const auto ki = static_cast<std::int64_t>(k);
            if (sin_derajat_bulat(ki) + 1e-9 < u && u < sin_derajat_bulat(ki + 1) - 1e-9) {
                hasil = p;
                return true;
            }
        }
    }
    const double q = derajat_dari_x(L, dalam);
    if (!std::isfinite(q)) return false;
    if (std::floor(std::min(p, q) - 1e-9) != std::floor(std::max(p, q) + 1e-9)) return false;
    hasil = p;
    return true;
}

namespace {

// Which of the twenty samples of segment a-b lie on or below the ground (bit k for sample k).
std::uint32_t sampel_segmen(const Polyline& perm, Titik a, Titik b) {
    const double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    std::uint32_t m = 0;
    for (int k = 0; k < 20; ++k) {
        const double x = x0 + ((x1 - x0) * k) / 20;
        const double y = y0 + ((y1 - y0) * k) / 20;
        if (y <= y_polyline(perm, x) + 1e-06) m |= 1u << k;
    }
    return m;
}

// Values of one segment of a polygonal surface, kept by the analysis context's number, the
// bits of the segment's ends and one count, in the place of the segment's index: a trial of
// a polygonal search moves one point, and every other segment's values are those the surface
// before it had at the same index. Each entry carries its context's number, so a new context
// needs nothing cleared; the entries are read in the surface's order.
template <class V>
struct TabelSegmen {
    struct Isi {
        std::array<std::uint64_t, 6> kunci;
        V nilai;
        bool ada;
    };
    std::vector<Isi> isi;
    template <class F>
    const V& cari(std::size_t tempat, std::uint64_t nomor, Titik a, Titik b, std::uint64_t lain, F hitung) {
        const std::array<std::uint64_t, 6> k{nomor,
                                             std::bit_cast<std::uint64_t>(a.x),
                                             std::bit_cast<std::uint64_t>(a.y),
                                             std::bit_cast<std::uint64_t>(b.x),
                                             std::bit_cast<std::uint64_t>(b.y),
                                             lain};
        if (tempat >= isi.size()) isi.resize(tempat + 1, Isi{{}, V{}, false});
        Isi& e = isi[tempat];
        bool sama = e.ada;
        for (std::size_t j = 0; j < k.size(); ++j) sama = sama && e.kunci[j] == k[j];
        if (!sama) {
            // Nothing is kept from a computation that raises.
            e.ada = false;
            e.nilai = hitung();
            e.kunci = k;
            e.ada = true;
        }
        return e.nilai;
    }
};

// sampel_segmen for the model of the analysis context `nomor`.
std::uint32_t sampel_segmen_simpan(std::size_t tempat, std::uint64_t nomor, const Polyline& perm, Titik a, Titik b) {
    thread_local TabelSegmen<std::uint32_t> tabel;
    return tabel.cari(tempat, nomor, a, b, 0, [&] { return sampel_segmen(perm, a, b); });
}

}  // namespace

std::optional<std::vector<Titik>> _batas_irisan(const Model& model, const Bidang& bidang, const char*& alasan) {
    alasan = nullptr;
    if (const auto* L = std::get_if<Lingkaran>(&bidang)) {
        const std::optional<KurungPotong> kurung = kurung_potong(model, *L, alasan);
        if (!kurung) return std::nullopt;
        const int n = JUMLAH_IRISAN_LINGKARAN;
        std::optional<std::pair<double, double>> ujung0;
        double ha = 0.0, hb = 0.0;
        if (!_petunjuk_ujung(*L, kurung->akar_a, kurung->xa, kurung->a_luar, kurung->a_dalam, ha) ||
            !_petunjuk_ujung(*L, kurung->akar_b, kurung->xb, kurung->b_luar, kurung->b_dalam, hb)) {
            ujung0 = kurung->ujung(model.permukaan, *L);
            ha = derajat_dari_x(*L, ujung0->first);
            hb = derajat_dari_x(*L, ujung0->second);
        }
        const auto sudut = sudut_ujung(model.permukaan, L->xc, L->yc, L->R, std::make_pair(ha, hb));
        std::vector<Titik> pts;
        pts.reserve(n + 1);
        if (sudut) {
            const double xa = ujung(L->xc, L->yc, L->R, sudut->first).first;
            const double xb = ujung(L->xc, L->yc, L->R, sudut->second).first;
            for (double x : batas(xa, xb, n)) pts.push_back({x, y_lingkaran_bawah(*L, x)});
        } else {
            if (!ujung0) ujung0 = kurung->ujung(model.permukaan, *L);
            const auto [xa0, xb0] = *ujung0;
            for (int k = 0; k <= n; ++k) {
                const double x = xa0 + ((xb0 - xa0) * k) / n;
                pts.push_back({x, y_lingkaran_bawah(*L, x)});
            }
        }
        return pts;
    }
    const Poligon& P = std::get<Poligon>(bidang);
    std::vector<Titik> pts = P.titik;
    const Polyline& perm = permukaan_ada(model);
    if (pts.empty()) throw IndexError("The slip surface has no points.");
    // A surface that folds back under itself is no slip surface: its slices would have
    // negative widths, and a fold much wider than the surface's span would ask for an
    // unbounded number of weight columns.
    for (std::size_t s = 0; s + 1 < pts.size(); ++s)
        if (pts[s + 1].x < pts[s].x) {
            alasan = MUNDUR;
            return std::nullopt;
        }
    // The samples in order, 20 a segment and the last point, below the ground or not: those
    // below must form one run. Read a segment's word at a time.
    RunSampel run;
    const KonteksAnalisis* konteks = KonteksAnalisis::untuk(model);
    for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
        const std::uint32_t m = konteks != nullptr ? sampel_segmen_simpan(s, konteks->nomor, perm, pts[s], pts[s + 1])
                                                   : sampel_segmen(perm, pts[s], pts[s + 1]);
        run.tambah(m, 20);
    }
    run.tambah(pts.back().y <= y_polyline(perm, pts.back().x) + 1e-06 ? 1u : 0u, 1);
    if (run.putus) {
        alasan = NAIK_DI_ANTARA;
        return std::nullopt;
    }
    return pts;
}


TabelTepi _tepi_region(const Region& r) {
    TabelTepi t;
    std::size_t n = r.titik.size();
    for (const Ring& l : r.lubang) n += l.size();
    t.reserve(n);
    for (const Ring* ring : cincin(r)) {
        const std::size_t m = ring->size();
        for (std::size_t k = 0; k < m; ++k) {
            const Titik& a = (*ring)[k];
            const Titik& b = (*ring)[(k + 1) % m];
            t.push_back({a.x, a.y, b.x, b.y});
        }
    }
    return t;
}

namespace {

thread_local const KonteksAnalisis* konteks_aktif = nullptr;

KonteksAnalisis::TepiRegion tepi_dan_rentang(const Region& r) {
    KonteksAnalisis::TepiRegion t{_tepi_region(r)};
    if (!t.tepi.empty()) {
        t.xmin = t.xmax = t.tepi[0][0];
        for (const auto& e : t.tepi) {
            t.xmin = std::min({t.xmin, e[0], e[2]});
            t.xmax = std::max({t.xmax, e[0], e[2]});
        }
    }
    return t;
}

}  // namespace

KonteksAnalisis::KonteksAnalisis(const Model& model) : model(model), luar_(konteks_aktif) {
    isi();
    konteks_aktif = this;
}

KonteksAnalisis::KonteksAnalisis(std::unique_ptr<const Model> milik) : model(*milik), milik_(std::move(milik)) {
    isi();
}

void KonteksAnalisis::isi() {
    tanah.reserve(model.region.size());
    pita_y.reserve(model.region.size());
    constexpr double INF = std::numeric_limits<double>::infinity();
    for (const Region& r : model.region) {
        const auto it = model.tanah.find(r.tanah);
        tanah.push_back(it == model.tanah.end() ? nullptr : &it->second);
        if (it == model.tanah.end() || (it->second.piezo && !it->second.piezo->empty())) tanpa_piezo = false;
        if (it == model.tanah.end() || it->second.ru) tanpa_ru_tanah = false;
        double bawah = INF, atas = -INF;
        bool angka = true;
        for (const Ring* ring : cincin(r))
            for (const Titik& p : *ring) {
                angka = angka && p.y == p.y;
                bawah = std::min(bawah, p.y);
                atas = std::max(atas, p.y);
            }
        // Rounding is monotone, so these bounds are those that every edge's own test forms.
        if (angka)
            pita_y.push_back({bawah - TOL_REGION, atas + TOL_REGION});
        else
            pita_y.push_back({-INF, INF});
    }
    pori_per_tanah = _pori_per_tanah(model);
    pori_cepat = _pori_cepat(model);
    tabel_rapi = pori_cepat && _tabel_rapi(model.air->titik);
    permukaan_naik = garis_naik_hingga(model.permukaan);
    for (const auto& [kunci, t] : model.tanah) ada_total = ada_total || t.total;
    air_ru = model.air && model.air->jenis == "ru";
    air_surut = model.air && model.air->jenis == "surut";
    static std::atomic<std::uint64_t> berikut{1};
    nomor = berikut.fetch_add(1, std::memory_order_relaxed);
}

KonteksAnalisis::~KonteksAnalisis() {
    if (!milik_) konteks_aktif = luar_;
}

const KonteksAnalisis* KonteksAnalisis::untuk(const Model& model) {
    for (const KonteksAnalisis* k = konteks_aktif; k != nullptr; k = k->luar_) {
        if (&k->model == &model && k->tanah.size() == model.region.size()) return k;
        const KonteksAnalisis* c = k->cermin_.get();
        if (c && &c->model == &model) return c;
    }
    return nullptr;
}

const KonteksAnalisis::TepiKolom& KonteksAnalisis::bangun_tepi_kolom() const {
    auto t = std::make_unique<TepiKolom>();
    auto cincin_ini = [&](const Ring& ring) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Titik& a = ring[i];
            const Titik& b = ring[(i + 1) % n];
            if (a.x == b.x) continue;  // vertical edges (and a repeated closing vertex) add no height
            const double dy = b.y - a.y, dx = b.x - a.x;
            // The height is y0 + q with |q| at most |dy| and a few roundings; without overflow
            // or underflow of dy * (x - x0) those roundings are a few units in the last place
            // of the ends' heights.
            const bool sedang = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y) &&
                                std::fabs(dx) >= 1e-300 && std::fabs(dx) <= 1e150 && std::fabs(dy) <= 1e150;
            const double tepi = 1e-9 * (1.0 + std::fabs(a.y) + std::fabs(b.y));
            constexpr double INF = std::numeric_limits<double>::infinity();
            t->tepi.push_back(TepiMiring{std::min(a.x, b.x), std::max(a.x, b.x), a.x, a.y, dy, dx,
                                         sedang ? std::min(a.y, b.y) - tepi : -INF,
                                         sedang ? std::max(a.y, b.y) + tepi : INF});
        }
    };
    for (const Region& r : model.region) {
        cincin_ini(r.titik);
        for (const Ring& l : r.lubang) cincin_ini(l);
    }
    std::vector<std::array<double, 2>> rentang;
    rentang.reserve(t->tepi.size());
    for (const TepiMiring& e : t->tepi) rentang.push_back({e.lo, e.hi});
    t->kolom.isi(rentang, 8);
    tepi_kolom_ = std::move(t);
    return *tepi_kolom_;
}

const ElemenSiap& KonteksAnalisis::elemen_siap() const {
    if (elemen_siap_) return *elemen_siap_;
    auto e = std::make_unique<ElemenSiap>();
    e->elemen.reserve(model.perkuatan.size());
    for (std::size_t i = 0; i < model.perkuatan.size(); ++i) {
        try {
            e->elemen.emplace_back(baca_elemen(model.perkuatan[i], i + 1));
        } catch (const TypeError&) {
            e->elemen.emplace_back(std::nullopt);
        } catch (const KeyError&) {
            e->elemen.emplace_back(std::nullopt);
        }
    }
    elemen_siap_ = std::move(e);
    return *elemen_siap_;
}

GarisDatar& KonteksAnalisis::bangun_garis_datar() const {
    garis_datar_ = std::make_unique<GarisDatar>();
    garis_datar_->region.resize(model.region.size());
    return *garis_datar_;
}

const std::vector<KonteksAnalisis::TepiRegion>& KonteksAnalisis::bangun_region() const {
    auto t = std::make_unique<std::vector<TepiRegion>>();
    t->reserve(model.region.size());
    for (const Region& r : model.region) t->push_back(tepi_dan_rentang(r));
    region_ = std::move(t);
    return *region_;
}

const PetaTepi& KonteksAnalisis::bangun_peta_tepi() const {
    peta_tepi_ = std::make_unique<const PetaTepi>(model.region);
    return *peta_tepi_;
}

const KonteksAnalisis& KonteksAnalisis::cermin() const {
    if (!cermin_) cermin_.reset(new KonteksAnalisis(std::make_unique<const Model>(cermin_model(model))));
    return *cermin_;
}

namespace {

// One column of a slice's weight: its centre and the chord's ends within it. Its width and
// slice are those of the slice whose run of columns holds it (TimbangKolom::awal_, lebar_).
struct Tali {
    double x, bawah, atas;
};

// A piece of a column between two crossings of a region's edges.
struct Potong {
    std::size_t k;
    double lo, hi;
};

// A height that a region's crossings cannot exceed (see pita_silang), where there is one.
struct Pita {
    bool ada = false;
    double atas = 0.0;
    bool kecil = false;  // every end of the edges within ±2^500 as well
};

// The weight columns of one slip surface, weighed region by region into the slices' sums.
class TimbangKolom {
public:
    TimbangKolom(const Model& model, const std::vector<Titik>& pts, BeratIrisan& hasil)
        : model_(model), pts_(pts), hasil_(hasil), tol_(model.tol_geo) {}

    // Columns, slice by slice; false when none is kept.
    bool kolom();
    // Every region's pieces added to the sums.
    void timbang();

private:
    void simpan(double x, double yb, double yt, double ytanah);
    void simpan_urut(double x, double yb, double yt);
    // Room for at least n columns in tl_.
    void sedia(std::size_t n) {
        if (n > cap_) {
            tali_.resize(std::max<std::size_t>({256, 2 * cap_, n}));
            tl_ = tali_.data();
            cap_ = tali_.size();
        }
    }
    // A slice with more columns than this has them stored one by one, room made as they come.
    static constexpr std::int64_t KOLOM_SEKALI = 1 << 16;
    void taruh(const Tali& t) {
        if (nk_ == cap_) {
            tali_.resize(std::max<std::size_t>(256, 2 * cap_));
            tl_ = tali_.data();
            cap_ = tali_.size();
        }
        tl_[nk_++] = t;
    }
    void kolom_dekat(const Polyline& perm, InterpUrut& tanah_di, InterpUrut& alas_di, double xl, double xr,
                     std::int64_t m, double w);
    bool muka(const Polyline* garis, std::vector<double>& keluar, bool& hingga, bool* terbatas = nullptr) const;
    bool muka_datar(const Polyline* garis, double& tinggi) const;
    bool silang_region(const KonteksAnalisis::TepiRegion& tr, std::size_t E, std::size_t& kmin, std::size_t& kmax);
    bool selang_region(std::size_t ir, const TabelTepi& tepi);
    static Pita pita_silang(const TabelTepi& tepi);
    void tambah_cepat(const Tanah& tn, const std::vector<double>* yw, std::size_t E, std::size_t kmin,
                      std::size_t kmax, const TabelTepi* selang = nullptr, Pita pita = {}, bool jenuh = false);
    void tambah_umum(const Tanah& tn, const std::vector<double>* yw, std::size_t E, std::size_t kmin, std::size_t kmax);
    void tambah(const std::vector<double>& a, const std::vector<double>& b, double gam);

    const Model& model_;
    const std::vector<Titik>& pts_;
    BeratIrisan& hasil_;
    const double tol_;
    // A piece of no length adds a zero to each sum, which changes no sum (none of them is
    // ever -0.0), as long as its product and midpoint are finite: such pieces are passed over.
    bool lebar_hingga_ = true;
    bool urut_ = true;  // column centres ascending (always, for boundaries that ascend)
    std::size_t nk_ = 0;  // columns kept, in tl_[0, nk_)
    Tali* tl_ = nullptr;
    std::size_t cap_ = 0;
    std::size_t n_ = 0;  // slices
    // Buffers kept from one surface to the next.
    static thread_local std::vector<Tali> tali_;
    // Slice i's kept columns are tl_[awal_[i], awal_[i + 1]), all of width lebar_[i].
    static thread_local std::vector<std::size_t> awal_;
    static thread_local std::vector<double> lebar_;
    // nk rows of E cells; the cells of row k past isi_[k] are never stored and stand for NaN
    // (no crossing).
    static thread_local std::vector<double> silang_;
    static thread_local std::vector<std::uint32_t> isi_;
    static thread_local std::vector<Potong> potong_;
    // The stretches of one region (see selang_region): the ends of its edges ascending, and for
    // the stretch from ujung[j] to ujung[j + 1] the edges crossing it, in edge order.
    struct Selang {
        std::uint32_t n;
        std::uint32_t e[2];
    };
    // The stretches depend on the region's edges alone: they are kept per region of the model,
    // with the edges they were made from, and made again only where those differ in any bit.
    struct SelangRegion {
        TabelTepi tepi;
        bool ada = false;  // made at least once
        bool cukup = false;  // no stretch met by more than two edges
        std::vector<double> ujung;
        std::vector<Selang> selang;
    };
    static thread_local std::vector<SelangRegion> simpan_selang_;
    const SelangRegion* selang_aktif_ = nullptr;
    static thread_local std::vector<double> lo_, hi_, lo2_, hi2_, yw_umum_, yw_sendiri_;
};

thread_local std::vector<Tali> TimbangKolom::tali_;
thread_local std::vector<std::size_t> TimbangKolom::awal_;
thread_local std::vector<double> TimbangKolom::lebar_;
thread_local std::vector<double> TimbangKolom::silang_;
thread_local std::vector<std::uint32_t> TimbangKolom::isi_;
thread_local std::vector<Potong> TimbangKolom::potong_;
thread_local std::vector<TimbangKolom::SelangRegion> TimbangKolom::simpan_selang_;
thread_local std::vector<double> TimbangKolom::lo_, TimbangKolom::hi_, TimbangKolom::lo2_, TimbangKolom::hi2_,
    TimbangKolom::yw_umum_, TimbangKolom::yw_sendiri_;

// Columns k, k + 1, ... of a slice, from centres above kiri and xl, while they stay below hi
// (no further than the ground's segment from kiri and the slice): there the ground walker and
// the slice's chord give their segments' formulas, and where neither is NaN, min_np and max_np
// of the two are the plain comparisons. Returns the first column not taken.
// With finite slopes and heights, and ends within ±2^1000, x - kiri and x - ax are positive and
// finite for every centre taken, so neither formula can give NaN and only hi needs checking.
template <bool Periksa>
[[gnu::always_inline]] inline std::int64_t kolom_ruas(Tali* __restrict tl, std::size_t& nk_io, std::int64_t k,
                                                      std::int64_t m, double xl, double w, double hi, double kiri,
                                                      double y_kiri, double miring, double ax, double ay,
                                                      double miring_a, double tol) {
    Tali* __restrict p = tl + nk_io;
    // The column numbers counted in doubles: a slice taken this way has at most KOLOM_SEKALI
    // columns, so each is exact.
    double kd = static_cast<double>(k);
    const double md = static_cast<double>(m);
    for (; kd < md; kd += 1.0) {
        const double x = xl + (kd + 0.5) * w;
        const double yt = miring * (x - kiri) + y_kiri;
        const double yb = miring_a * (x - ax) + ay;
        if (!(x < hi)) break;
        if constexpr (Periksa)
            if (yt != yt || yb != yb) break;
        const double bawah = yt < yb ? yt : yb;
        const double puncak = yt > yb ? yt : yb;
        const double atas = yt < puncak ? yt : puncak;
        if (atas - bawah > tol) {
            p->x = x;
            p->bawah = bawah;
            p->atas = atas;
            ++p;
        }
    }
    nk_io = static_cast<std::size_t>(p - tl);
    return static_cast<std::int64_t>(kd);
}

// A column is kept with its chord ends where its chord is longer than tol.
void TimbangKolom::simpan(double x, double yb, double yt, double ytanah) {
    const double bawah = min_np(yb, yt);
    const double atas = min_np(max_np(yb, yt), ytanah);
    if (!(atas - bawah > tol_)) return;
    if (nk_ != 0) urut_ = urut_ && tl_[nk_ - 1].x <= x;
    taruh({x, bawah, atas});
}

// simpan for a column of a slice whose centres are known to ascend, with the ground as its top.
[[gnu::always_inline]] inline void TimbangKolom::simpan_urut(double x, double yb, double yt) {
    const double bawah = min_np(yb, yt);
    const double atas = min_np(max_np(yb, yt), yt);
    if (!(atas - bawah > tol_)) return;
    taruh({x, bawah, atas});
}

// Near a slice boundary, ground vertices within tol that stand above the line to the next
// vertex further inside are cut off, so a sliver of ground is not weighed twice.
void TimbangKolom::kolom_dekat(const Polyline& perm, InterpUrut& tanah_di, InterpUrut& alas_di, double xl,
                               double xr, std::int64_t m, double w) {
    struct Kolom {
        double x, yb, yt;
    };
    thread_local std::vector<Kolom> kolom;
    thread_local std::vector<Titik> atap;
    kolom.clear();
    for (std::int64_t k = 0; k < m; ++k) {
        const double x = xl + (static_cast<double>(k) + 0.5) * w;
        const double yt = tanah_di(x);
        kolom.push_back({x, alas_di(x), yt});
    }
    atap.clear();
    atap.push_back({xl, interp_linier(perm, xl)});
    for (const Titik& p : perm)
        if (p.x - xl > tol_ && xr - p.x > tol_) atap.push_back(p);
    atap.push_back({xr, interp_linier(perm, xr)});
    for (const Kolom& c : kolom) simpan(c.x, c.yb, min_np(c.yt, interp_linier(atap, c.x)), c.yt);
}

bool TimbangKolom::kolom() {
    const std::size_t n = pts_.size() - 1;
    const Polyline& perm = permukaan_ada(model_);
    const double xlo = pts_.front().x, xhi = pts_.back().x;
    tl_ = tali_.data();
    cap_ = tali_.size();
    nk_ = 0;
    n_ = n;
    hasil_.m.resize(n);
    if (awal_.size() < n + 1) {
        awal_.resize(n + 1);
        lebar_.resize(n);
    }
    std::size_t* const awal_i = awal_.data();
    double* const lebar_i = lebar_.data();
    InterpUrut tanah_di(perm), alas_di(pts_);  // column centres ascend: each line walked once
    const double d = lebar_kolom(xlo, xhi);  // the column width, the same for every slice
    // Where the surface's x never decrease, a column inside its slice lies on the slice's own
    // chord, whatever the walk's state.
    bool alas_urut = true;
    for (std::size_t j = 0; j < n; ++j)
        if (!(pts_[j].x <= pts_[j + 1].x)) {
            alas_urut = false;
            break;
        }
    // Where the ground's x never decrease too, the first ground vertex right of a slice's left
    // end and the first one at or right of its right end less tol tell whether any vertex lies
    // within tol inside either end; both move only forwards from slice to slice.
    const std::size_t N = perm.size();
    bool tanah_urut = alas_urut;
    for (std::size_t j = 0; tanah_urut && j + 1 < N; ++j) tanah_urut = perm[j].x <= perm[j + 1].x;
    std::size_t j_kiri = 0, j_kanan = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double xl = pts_[i].x, xr = pts_[i + 1].x;
        const std::int64_t m = jumlah_sub_lebar(xl, xr, d);
        hasil_.m[i] = m;
        const double w = (xr - xl) / static_cast<double>(m);
        const std::size_t awal = nk_;
        awal_i[i] = awal;
        lebar_i[i] = w;
        bool dekat = false;
        if (tanah_urut) {
            const double kiri = xl + tol_, kanan = xr - tol_;
            while (j_kiri < N && !(xl < perm[j_kiri].x)) ++j_kiri;
            // With no vertex in (xl, xr) and none within tol right of xl, none lies in
            // [kanan, xr) either when that lies inside (xl, xr): j_kanan, which only moves
            // forwards, is left to catch up at a later slice.
            if (!((j_kiri == N || (xr <= perm[j_kiri].x && kiri < perm[j_kiri].x)) && xl < kanan)) {
                while (j_kanan < N && !(kanan <= perm[j_kanan].x)) ++j_kanan;
                dekat = (j_kiri < N && perm[j_kiri].x <= kiri) || (j_kanan < N && perm[j_kanan].x < xr);
            }
        } else {
            for (const Titik& p : perm)
                if ((xl < p.x && p.x <= xl + tol_) || (xr - tol_ <= p.x && p.x < xr)) {
                    dekat = true;
                    break;
                }
        }
        if (!dekat && std::isfinite(xl) && std::isfinite(w) && w >= 0) {
            // Rounding is monotone: from a finite start in steps of a finite width that is not
            // negative, the centres of one slice ascend, so only its first kept column needs
            // comparing with the last one before it.
            if (alas_urut && xl < xr && m <= KOLOM_SEKALI) {
                // Room for every column of the slice made once, the count and the base's segment
                // held in locals: the stores of the columns cannot touch them.
                sedia(nk_ + static_cast<std::size_t>(m));
                Tali* __restrict const tl = tl_;
                std::size_t nk = nk_;
                const double tol = tol_;
                const RuasUrut alas(pts_[i], pts_[i + 1]);
                const double yl = pts_[i].y;
                for (std::int64_t k = 0; k < m;) {
                    // The centres from column k on ascend from its own: while they stay inside the
                    // segment the ground walker holds (from the columns before, in this slice or
                    // the last) and inside the slice, both lines give their segment's formula.
                    const double xk = xl + (static_cast<double>(k) + 0.5) * w;
                    const InterpUrut::Ruas g = tanah_di.ruas();
                    if (g.kiri < xk && xl < xk) {
                        constexpr double B = 0x1p1000;
                        const double hi = std::min(g.kanan, xr);
                        const bool hingga = std::isfinite(g.y) && std::isfinite(g.miring) && std::isfinite(yl) &&
                                            std::isfinite(alas.miring()) && std::fabs(g.kiri) <= B &&
                                            std::fabs(xl) <= B && std::fabs(hi) <= B;
                        k = hingga ? kolom_ruas<false>(tl, nk, k, m, xl, w, hi, g.kiri, g.y, g.miring, xl, yl,
                                                       alas.miring(), tol)
                                   : kolom_ruas<true>(tl, nk, k, m, xl, w, hi, g.kiri, g.y, g.miring, xl, yl,
                                                      alas.miring(), tol);
                        if (k == m) break;
                    }
                    // Column k by the walkers, which move on to its segments.
                    const double x = xl + (static_cast<double>(k) + 0.5) * w;
                    const double yt = tanah_di(x);
                    const double yb = x < xr ? alas(x) : alas_di(x);
                    const double bawah = min_np(yb, yt);
                    const double atas = min_np(max_np(yb, yt), yt);
                    if (atas - bawah > tol) tl[nk++] = {x, bawah, atas};
                    ++k;
                }
                nk_ = nk;
                if (awal != 0 && nk > awal && !(tl[awal - 1].x <= tl[awal].x)) urut_ = false;
            } else {
                for (std::int64_t k = 0; k < m; ++k) {
                    const double x = xl + (static_cast<double>(k) + 0.5) * w;
                    const double yt = tanah_di(x);
                    simpan_urut(x, alas_di(x), yt);
                }
                if (awal != 0 && nk_ > awal) urut_ = urut_ && tl_[awal - 1].x <= tl_[awal].x;
            }
            // w is finite here: lebar_hingga_ stays as it is.
        } else {
            if (!dekat) {
                for (std::int64_t k = 0; k < m; ++k) {
                    const double x = xl + (static_cast<double>(k) + 0.5) * w;
                    const double yt = tanah_di(x);
                    simpan(x, alas_di(x), yt, yt);
                }
            } else {
                kolom_dekat(perm, tanah_di, alas_di, xl, xr, m, w);
            }
            if (nk_ > awal) lebar_hingga_ = lebar_hingga_ && std::isfinite(w);
        }
    }
    awal_i[n] = nk_;
    return nk_ != 0;
}

// Magnitudes at most this add to a finite sum.
constexpr double BATAS_JUMLAH = 0x1p1020;

// The water elevation at every column centre; `hingga` tells whether all are finite, and
// `terbatas` whether all lie within ±BATAS_JUMLAH.
bool TimbangKolom::muka(const Polyline* garis, std::vector<double>& keluar, bool& hingga, bool* terbatas) const {
    if (!garis || garis->empty()) return false;
    keluar.resize(nk_);
    InterpUrut di(*garis);
    bool h = true, b = true;
    const Tali* const tl = tl_;
    double* const y = keluar.data();
    const std::size_t nk = nk_;
    for (std::size_t k = 0; k < nk;) {
        const double x = tl[k].x;
        const double v = di(x);
        y[k] = v;
        h &= std::isfinite(v);
        b &= std::fabs(v) <= BATAS_JUMLAH;
        ++k;
        // The centres that follow inside the walker's segment, right of its start, take the
        // segment's formula, as the walker's shortcut gives it, while that is not NaN.
        const InterpUrut::Ruas g = di.ruas();
        if (!(g.kiri < x)) continue;
        // With |y| and |miring|·(kanan - kiri) at most 2^1018, every value inside the segment
        // is a number within ±BATAS_JUMLAH: no check is needed.
        if (std::fabs(g.y) <= 0x1p1018 && std::fabs(g.miring) * (g.kanan - g.kiri) <= 0x1p1018) {
            for (; k < nk; ++k) {
                const double xk = tl[k].x;
                if (!(g.kiri < xk && xk < g.kanan)) break;
                y[k] = g.miring * (xk - g.kiri) + g.y;
            }
            continue;
        }
        for (; k < nk; ++k) {
            const double xk = tl[k].x;
            if (!(g.kiri < xk && xk < g.kanan)) break;
            const double vk = g.miring * (xk - g.kiri) + g.y;
            if (vk != vk) break;
            y[k] = vk;
            h &= std::isfinite(vk);
            b &= std::fabs(vk) <= BATAS_JUMLAH;
        }
    }
    hingga = h;
    if (terbatas) *terbatas = b;
    return true;
}

// Whether muka(garis, ...) would give every column the one height `tinggi`, all of them finite:
// Ru water's line, two points at one finite height that is not zero, x within ±2^1000 and not
// falling; the centres ascending (urut_, which no NaN passes: the centres a slice does not
// compare one by one are finite starts plus steps, never NaN) from a finite first to a finite
// last. The walk gives each centre the height at an end, or its segment's 0 * (x - x0) + y,
// which is y itself (x - x0 finite and not negative, y not zero).
bool TimbangKolom::muka_datar(const Polyline* garis, double& tinggi) const {
    if (!garis || garis->size() != 2 || !model_.air || model_.air->jenis != "ru") return false;
    const Titik& a = (*garis)[0];
    const Titik& b = (*garis)[1];
    constexpr double B = 0x1p1000;
    if (!(std::fabs(a.x) <= B && std::fabs(b.x) <= B && a.x <= b.x)) return false;
    if (!(std::isfinite(a.y) && a.y != 0.0 && std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y)))
        return false;
    if (!urut_ || nk_ == 0 || !std::isfinite(tl_[0].x) || !std::isfinite(tl_[nk_ - 1].x)) return false;
    tinggi = a.y;
    return true;
}

// Where every end of the region's edges is finite and within ±2^1000, a crossing
// y0 + ((y1 - y0)·(X - x0))/(x1 - x0) of a column centre inside an edge's span lies between
// y0 and y1 but for a few roundings of |y1 - y0| and |y|, far inside the margin taken here.
Pita TimbangKolom::pita_silang(const TabelTepi& tepi) {
    constexpr double B = 0x1p1000;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& e : tepi) {
        for (double v : e)
            if (!(std::fabs(v) <= B)) return {};
        lo = std::min({lo, e[1], e[3]});
        hi = std::max({hi, e[1], e[3]});
    }
    if (tepi.empty()) return {};
    bool kecil = true;
    for (const auto& e : tepi)
        for (double v : e) kecil = kecil && std::fabs(v) <= 0x1p500;
    const double margin = (std::fabs(lo) + std::fabs(hi)) * 0x1p-40 + 0x1p-1000;
    return {true, hi + margin, kecil};
}

// The crossings of the region's edges with every column centre, row by row; rows outside
// [kmin, kmax) hold none. Whether there is any.
bool TimbangKolom::silang_region(const KonteksAnalisis::TepiRegion& tr, std::size_t E, std::size_t& kmin,
                                 std::size_t& kmax) {
    const TabelTepi& tepi = tr.tepi;
    const std::size_t nk = nk_;
    if (silang_.size() < nk * E) silang_.resize(nk * E);
    std::uint32_t* const isi = isi_.data();
    double* const silang = silang_.data();
    kmin = nk;
    kmax = 0;
    bool ada_silang = false;
    if (urut_) {
        // Edge by edge over the run of column centres it spans: each row still receives its
        // crossings in edge order, as the column-by-column walk below gives them.
        std::fill(isi, isi + nk, 0u);
        const Tali* const mula = tl_;
        const auto ujung = mula + static_cast<std::ptrdiff_t>(nk);
        for (const auto& e : tepi) {
            const double x0 = e[0], y0 = e[1], x1 = e[2], y1 = e[3];
            double kiri, kanan;
            if (x0 < x1) {
                kiri = x0;
                kanan = x1;
            } else if (x1 < x0) {
                kiri = x1;
                kanan = x0;
            } else {
                continue;  // vertical, or not a number: crosses no column
            }
            const auto k0 = std::partition_point(mula, ujung, [&](const Tali& t) { return t.x < kiri; });
            const auto k1 = std::partition_point(k0, ujung, [&](const Tali& t) { return t.x < kanan; });
            if (k0 == k1) continue;
            const std::size_t a0 = static_cast<std::size_t>(k0 - mula);
            const std::size_t a1 = static_cast<std::size_t>(k1 - mula);
            kmin = std::min(kmin, a0);
            kmax = std::max(kmax, a1);
            // Row k's cells start at silang + k * E: walked by pointers, one row a step.
            const Tali* t = mula + a0;
            std::uint32_t* n = isi + a0;
            double* baris = silang + a0 * E;
            for (std::size_t k = a0; k < a1; ++k, ++t, ++n, baris += E) {
                const double X = t->x;
                baris[(*n)++] = y0 + ((y1 - y0) * (X - x0)) / (x1 - x0);
            }
            ada_silang = true;
        }
        // The rows are sorted later, by the walk that reads them.
        return ada_silang;
    }
    kmin = 0;
    kmax = nk;
    for (std::size_t k = 0; k < nk; ++k) {
        const double X = tl_[k].x;
        double* baris = &silang[k * E];
        std::uint32_t m = 0;
        for (const auto& e : tepi) {
            const double x0 = e[0], y0 = e[1], x1 = e[2], y1 = e[3];
            if ((x0 <= X && X < x1) || (x1 <= X && X < x0)) {
                baris[m++] = y0 + ((y1 - y0) * (X - x0)) / (x1 - x0);
                ada_silang = true;
            }
        }
        isi[k] = m;
        std::sort(baris, baris + m, KurangNaN{});  // crossings first, ascending; the rest is NaN
    }
    return ada_silang;
}

// Between two consecutive ends of a region's edges, the same edges cross every column centre:
// those whose x span covers the whole stretch (every end is one of the stretch ends, so an edge
// covering one centre of a stretch covers all of it). Makes them the active ones for region
// ir; false where some stretch is crossed by more than two edges, whose rows need sorting and
// later pairs.
bool TimbangKolom::selang_region(std::size_t ir, const TabelTepi& tepi) {
    if (simpan_selang_.size() <= ir) simpan_selang_.resize(ir + 1);
    SelangRegion& sr = simpan_selang_[ir];
    selang_aktif_ = &sr;
    if (sr.ada && sr.tepi.size() == tepi.size() &&
        (tepi.empty() || std::memcmp(sr.tepi.data(), tepi.data(), tepi.size() * sizeof(tepi[0])) == 0))
        return sr.cukup;
    sr.tepi = tepi;
    sr.ada = true;
    sr.cukup = false;
    std::vector<double>& u = sr.ujung;
    u.clear();
    for (const auto& e : tepi)
        if (e[0] < e[2] || e[2] < e[0]) {
            u.push_back(e[0]);
            u.push_back(e[2]);
        }
    std::sort(u.begin(), u.end());
    u.erase(std::unique(u.begin(), u.end()), u.end());
    std::vector<Selang>& selang = sr.selang;
    selang.assign(u.size() < 2 ? 0 : u.size() - 1, Selang{0, {0, 0}});
    for (std::size_t i = 0; i < tepi.size(); ++i) {
        const auto& e = tepi[i];
        double kiri, kanan;
        if (e[0] < e[2]) {
            kiri = e[0];
            kanan = e[2];
        } else if (e[2] < e[0]) {
            kiri = e[2];
            kanan = e[0];
        } else {
            continue;  // vertical, or not a number: crosses no column
        }
        const std::size_t j0 = static_cast<std::size_t>(std::lower_bound(u.begin(), u.end(), kiri) - u.begin());
        const std::size_t j1 = static_cast<std::size_t>(std::lower_bound(u.begin(), u.end(), kanan) - u.begin());
        for (std::size_t j = j0; j < j1; ++j) {
            Selang& s = selang[j];
            if (s.n == 2) return false;
            s.e[s.n++] = static_cast<std::uint32_t>(i);
        }
    }
    sr.cukup = true;
    return true;
}

// With finite widths, unit weights and water elevations, a pair that is not a piece of the
// chord gives pieces of no length from 0.0 to 0.0 or to the water: those are passed over, so
// only the real pieces need visiting.
void TimbangKolom::tambah_cepat(const Tanah& tn, const std::vector<double>* yw, std::size_t E, std::size_t kmin,
                                std::size_t kmax, const TabelTepi* selang, const Pita pita, const bool jenuh) {
    if (potong_.size() < nk_) potong_.resize(nk_);
    Potong* const q = potong_.data();
    const Tali* const tl = tl_;
    const std::uint32_t* const isi = isi_.data();
    double* const silang = silang_.data();
    const double tol = tol_;
    const bool urut = urut_;
    // A slice's three sums are held in locals while the pieces stay in that slice and written
    // back when they leave it (or the pass ends): each sum still takes the same terms in the
    // same order.
    // Every pass takes its columns in ascending order, so the slice of the next piece is the held
    // one or one after it: the held slice's columns end at `akhir`.
    struct Tampung {
        std::size_t i = static_cast<std::size_t>(-1);
        const Tali* akhir = nullptr;
        double W = 0.0, gx = 0.0, gy = 0.0, lebar = 0.0;
    };
    double* const Ws0 = hasil_.W.data();
    double* const GXs0 = hasil_.gx.data();
    double* const GYs0 = hasil_.gy.data();
    const std::size_t* const awal = awal_.data();
    const double* const lebar = lebar_.data();
    auto tulis = [Ws0, GXs0, GYs0](const Tampung& s) {
        if (s.i == static_cast<std::size_t>(-1)) return;
        Ws0[s.i] = s.W;
        GXs0[s.i] = s.gx;
        GYs0[s.i] = s.gy;
    };
    // The held slice's sums written back and those of column t's slice taken into s, for a t
    // past the held slice.
    auto pindah = [Ws0, GXs0, GYs0, tulis, tl, awal, lebar](Tampung& s, const Tali* t) {
        tulis(s);
        std::size_t i = s.i + 1;  // 0 for a fresh s
        while (!(t < tl + awal[i + 1])) ++i;
        s = {i, tl + awal[i + 1], Ws0[i], GXs0[i], GYs0[i], lebar[i]};
    };
    // A piece of p units of height and unit weight gam between a and b added to its slice's
    // sums, the slice's sums taken into s first when the piece lies past the held slice. With
    // Periksa false, the caller has made t's slice the held one.
    auto tambah_ke = [pindah](Tampung& s, const Tali& t, double p, double gam, double a, double b, auto Periksa) {
        if constexpr (decltype(Periksa)::value)
            if (!(&t < s.akhir)) pindah(s, &t);
        const double w = (p * s.lebar) * gam;
        s.W = s.W + w;
        s.gx = s.gx + w * t.x;
        s.gy = s.gy + (w * (a + b)) / 2;
    };
    // The pieces gathered in q, each from the chord's lower end or the water up to the upper
    // end or the water: both operands of every std::min and std::max here are numbers, where
    // they agree with min_np and max_np.
    auto tambah_potong = [&](const std::size_t n_q, bool kering_sudah = false) {
        // Everything the loops read, held in locals: the sums' stores cannot change them.
        const Potong* const qq = q;
        auto satu = [=](Tampung& s, const Potong& pt, double a, double b, double gam) {
            const double p = max_nol(b - a);
            if (p == 0.0 && std::isfinite(a + b)) return;
            tambah_ke(s, tl[pt.k], p, gam, a, b, std::true_type{});
        };
        const double gamma = jenuh ? tn.gamma_sat : tn.gamma, gamma_sat = tn.gamma_sat;
        Tampung s;
        if (!yw) {
            for (std::size_t t = 0; t < n_q; ++t) satu(s, qq[t], qq[t].lo, qq[t].hi, gamma);
        } else {
            const double* const y = yw->data();
            if (!kering_sudah) {
                for (std::size_t t = 0; t < n_q; ++t) satu(s, qq[t], std::max(qq[t].lo, y[qq[t].k]), qq[t].hi, gamma);
                tulis(s);
                s = Tampung{};
            }
            for (std::size_t t = 0; t < n_q; ++t)
                satu(s, qq[t], qq[t].lo, std::min(qq[t].hi, y[qq[t].k]), gamma_sat);
        }
        tulis(s);
    };
    // A pair is a piece when its upper crossing is a number (then, sorted, so is its lower
    // one) and it is not wholly above the chord; the chord's ends of a kept column are
    // numbers too.
    // Without water a piece is added to its slice's sums as soon as it is found instead of
    // gathered first: the pieces still come in the order of the rows, as tambah_potong adds
    // the gathered ones, so every sum takes the same terms in the same order.
    const double gamma0 = jenuh ? tn.gamma_sat : tn.gamma;
    // Whether pieces go straight to the sums (L) and whether rows need sorting (U) are the same
    // for every row: the row loops are made once for each case.
    // L: 1 adds the piece to the sums, 0 gathers it, 2 gathers it and adds its dry part (the
    // dry pass of tambah_potong, piece by piece in the same order), 3 as 2 but keeps only the
    // pieces that can have a saturated part.
    const double* const y_air = yw ? yw->data() : nullptr;
    // H: a and b are finite, and so is the column's centre (see pertama_selang). Then b is a
    // number, and the ends of a piece are finite too: a kept column's lower end is below +inf
    // and its upper end above -inf, so lo_ lies in [a, +inf) and hi_ in (-inf, b], and their sum
    // cannot overflow. A piece of no length then adds a zero of the sign of the width to each
    // sum: none of them is -0.0, so it changes none, and the piece need not be told apart.
    // Periksa: as for tambah_ke.
    auto ambil = [q, tl, tol, gamma0, tambah_ke, y_air](auto L, Tampung& s, std::size_t nq, const Tali& t, double a,
                                                        double b, auto H, auto Periksa) {
        if constexpr (decltype(H)::value) {
            if (!(a <= t.bawah || t.atas - a > tol)) return nq;
        } else {
            if (!(b == b && (a <= t.bawah || t.atas - a > tol))) return nq;
        }
        const double lo_ = std::max(a, t.bawah), hi_ = std::min(b, t.atas);
        if constexpr (decltype(L)::value == 1) {
            const double p = max_nol(hi_ - lo_);
            if constexpr (!decltype(H)::value)
                if (p == 0.0 && std::isfinite(lo_ + hi_)) return nq;
            tambah_ke(s, t, p, gamma0, lo_, hi_, Periksa);
            return nq;
        }
        const std::size_t k = static_cast<std::size_t>(&t - tl);
        if constexpr (decltype(L)::value >= 2) {
            const double yk = y_air[k];
            const double a2 = std::max(lo_, yk);
            const double p = max_nol(hi_ - a2);
            if (!(p == 0.0 && std::isfinite(a2 + hi_))) tambah_ke(s, t, p, gamma0, a2, hi_, Periksa);
            // 3: the water's elevations and the region's crossings lie within ±BATAS_JUMLAH. With
            // the water at or below the bottom of a piece that is not empty, all three of the
            // water and its ends do too, and its saturated part has no length and finite ends:
            // the saturated pass would pass it over, so it is not kept.
            if constexpr (decltype(L)::value == 3)
                if (yk <= lo_ && lo_ <= hi_) return nq;
        }
        q[nq] = {k, lo_, hi_};
        return nq + 1;
    };
    // The first pair of every row, sorting the rows on the way.
    std::uint32_t isi_maks = 0;
    std::size_t nq = 0;
    auto pertama = [&](auto L, auto U) {
        Tampung s;
        for (std::size_t k = kmin; k < kmax; ++k) {
            const std::uint32_t c = isi[k];
            if (c < 2) continue;
            isi_maks = std::max(isi_maks, c);
            double* baris = &silang[k * E];
            double a = baris[0], b = baris[1];
            if constexpr (!decltype(U)::value) {
                // the column-by-column walk sorted its rows already
            } else if (c == 2) {
                // What the sort does with two cells: swap them when the second is smaller.
                if (KurangNaN{}(b, a)) std::swap(a, b);
            } else {
                std::sort(baris, baris + c, KurangNaN{});
                a = baris[0];
                b = baris[1];
            }
            nq = ambil(L, s, nq, tl[k], a, b, std::false_type{}, std::true_type{});
        }
        tulis(s);
    };
    // The same first pairs, found stretch by stretch for ascending centres (selang_region):
    // a column crossed by two edges takes their crossings, computed as the rows hold them,
    // sorted as a row of two; a column crossed by fewer has no pair. No row has a second pair.
    auto pertama_selang = [&](auto L, auto P) {
        const TabelTepi& tepi = *selang;
        const double* const u = selang_aktif_->ujung.data();
        const std::size_t nu = selang_aktif_->ujung.size();
        const Selang* const sl = selang_aktif_->selang.data();
        const Tali* const akhir = tl + nk_;
        const double pita_atas = pita.atas;
        Tampung s;
        if (nu >= 2) {
            const Tali* t = std::partition_point(tl, akhir, [&](const Tali& c) { return c.x < u[0]; });
            for (std::size_t j = 0; j + 1 < nu && t != akhir; ++j) {
                const double ujung = u[j + 1];
                // The stretch's columns: the centres ascend.
                const Tali* const sampai = std::partition_point(t, akhir, [&](const Tali& c) { return c.x < ujung; });
                if (sl[j].n < 2) {
                    t = sampai;
                    continue;
                }
                const auto& e1 = tepi[sl[j].e[0]];
                const auto& e2 = tepi[sl[j].e[1]];
                const double x01 = e1[0], y01 = e1[1], dy1 = e1[3] - e1[1], dx1 = e1[2] - e1[0];
                const double x02 = e2[0], y02 = e2[1], dy2 = e2[3] - e2[1], dx2 = e2[2] - e2[0];
                // The stretch's columns slice by slice, each slice's sums taken into s before its
                // columns.
                // D1, D2: the first or second edge is level (see below): its crossing is its y.
                auto lintas = [&](auto H, auto D1, auto D2) {
                    while (t != sampai) {
                        if (!(t < s.akhir)) pindah(s, t);
                        const Tali* const henti = s.akhir < sampai ? s.akhir : sampai;
                        for (; t != henti; ++t) {
                            if constexpr (decltype(P)::value) {
                                // A chord wholly above every crossing (and within bounds where every
                                // sum below is finite) makes pieces of no length in both the dry and
                                // the saturated pass, as the water's elevations are bounded too: its
                                // crossings are not needed.
                                if (t->bawah > pita_atas && t->bawah <= BATAS_JUMLAH) continue;
                            }
                            const double X = t->x;
                            double a, b;
                            if constexpr (decltype(D1)::value)
                                a = y01;
                            else
                                a = y01 + (dy1 * (X - x01)) / dx1;
                            if constexpr (decltype(D2)::value)
                                b = y02;
                            else
                                b = y02 + (dy2 * (X - x02)) / dx2;
                            if constexpr (decltype(H)::value) {
                                // The swap when b < a, as a selection.
                                const double a0 = a;
                                a = b < a0 ? b : a0;
                                b = b < a0 ? a0 : b;
                            } else {
                                if (KurangNaN{}(b, a)) std::swap(a, b);
                            }
                            nq = ambil(L, s, nq, *t, a, b, H, std::false_type{});
                        }
                    }
                };
                // Both edges within ±2^500: every centre of the stretch lies within both edges'
                // x (the stretch's ends are ends of edges), so X - x0 is at most dx in size,
                // their product at most 2^1002 and its quotient by dx about dy: both crossings
                // are finite, and so is X. KurangNaN is then the plain comparison.
                // A level edge there (its rise a zero) adds a zero to its y at every centre:
                // dy * (X - x0) is a zero, and so is its quotient by dx, which leaves a y that is
                // not itself a zero as it is.
                constexpr double B = 0x1p500;
                if (std::fabs(x01) <= B && std::fabs(e1[2]) <= B && std::fabs(e1[1]) <= B && std::fabs(e1[3]) <= B &&
                    std::fabs(x02) <= B && std::fabs(e2[2]) <= B && std::fabs(e2[1]) <= B && std::fabs(e2[3]) <= B) {
                    const bool datar1 = dy1 == 0.0 && y01 != 0.0, datar2 = dy2 == 0.0 && y02 != 0.0;
                    constexpr std::true_type ya{};
                    constexpr std::false_type tidak{};
                    if (datar1 && datar2)
                        lintas(ya, ya, ya);
                    else if (datar1)
                        lintas(ya, ya, tidak);
                    else if (datar2)
                        lintas(ya, tidak, ya);
                    else
                        lintas(ya, tidak, tidak);
                } else {
                    lintas(std::false_type{}, std::false_type{}, std::false_type{});
                }
            }
        }
        tulis(s);
    };
    // Past the longest row every pair has no upper crossing: no piece is left.
    auto sisanya = [&](auto L) {
        for (std::size_t j = 2; j + 1 < E && j + 1 < isi_maks; j += 2) {
            nq = 0;
            Tampung s;
            for (std::size_t k = kmin; k < kmax; ++k)
                if (isi[k] >= j + 2)
                    nq = ambil(L, s, nq, tl[k], silang[k * E + j], silang[k * E + j + 1], std::false_type{},
                               std::true_type{});
            tulis(s);
            tambah_potong(nq);
        }
    };
    if (selang) {
        if (!yw) {
            pertama_selang(std::true_type{}, std::false_type{});
            tambah_potong(nq);
        } else {
            // The dry parts are added as the pieces are found: only the saturated pass is left.
            if (pita.ada)
                pertama_selang(std::integral_constant<int, 3>{}, std::true_type{});
            else
                pertama_selang(std::integral_constant<int, 2>{}, std::false_type{});
            tambah_potong(nq, true);
        }
        return;
    }
    if (!yw) {
        if (urut)
            pertama(std::true_type{}, std::true_type{});
        else
            pertama(std::true_type{}, std::false_type{});
        tambah_potong(nq);
        sisanya(std::true_type{});
    } else {
        if (urut)
            pertama(std::false_type{}, std::true_type{});
        else
            pertama(std::false_type{}, std::false_type{});
        tambah_potong(nq);
        sisanya(std::false_type{});
    }
}

void TimbangKolom::tambah(const std::vector<double>& a, const std::vector<double>& b, double gam) {
    const bool lewati_nol = lebar_hingga_ && std::isfinite(gam);
    for (std::size_t s = 0; s < n_; ++s)
        for (std::size_t k = awal_[s]; k < awal_[s + 1]; ++k) {
            const double p = max_nol(b[k] - a[k]);
            if (p == 0.0 && lewati_nol && std::isfinite(a[k] + b[k])) continue;
            const double w = (p * lebar_[s]) * gam;
            hasil_.W[s] += w;
            hasil_.gx[s] += w * tl_[k].x;
            hasil_.gy[s] += (w * (a[k] + b[k])) / 2;
        }
}

// Every pair of every row in turn, the pieces of all rows at once; with water each piece is
// cut at the water into a dry and a saturated part.
void TimbangKolom::tambah_umum(const Tanah& tn, const std::vector<double>* yw, std::size_t E, std::size_t kmin,
                               std::size_t kmax) {
    const std::size_t nk = nk_;
    const std::uint32_t* const isi = isi_.data();
    std::vector<double>& silang = silang_;
    if (urut_) {
        for (std::size_t k = kmin; k < kmax; ++k) {
            double* baris = &silang[k * E];
            if (isi[k] == 2) {
                if (KurangNaN{}(baris[1], baris[0])) std::swap(baris[0], baris[1]);
            } else if (isi[k] > 2) {
                std::sort(baris, baris + isi[k], KurangNaN{});
            }
        }
    }
    // The general walk reads every cell: the ones past each row's crossings are NaN.
    for (std::size_t k = 0; k < nk; ++k) std::fill(&silang[k * E] + isi[k], &silang[k * E] + E, NaN);
    lo_.resize(nk);
    hi_.resize(nk);
    lo2_.resize(nk);
    hi2_.resize(nk);
    for (std::size_t j = 0; j + 1 < E; j += 2) {
        bool ada_b = false;
        for (std::size_t k = 0; k < nk; ++k) {
            const double a = silang[k * E + j], b = silang[k * E + j + 1];
            const bool sah = b == b && (a <= tl_[k].bawah || tl_[k].atas - a > tol_);
            if (b == b) ada_b = true;
            lo_[k] = sah ? max_np(a, tl_[k].bawah) : 0.0;
            hi_[k] = sah ? min_np(b, tl_[k].atas) : 0.0;
        }
        if (!ada_b) break;
        if (!yw) {
            tambah(lo_, hi_, tn.gamma);
        } else {
            for (std::size_t k = 0; k < nk; ++k) lo2_[k] = max_np(lo_[k], (*yw)[k]);
            tambah(lo2_, hi_, tn.gamma);
            for (std::size_t k = 0; k < nk; ++k) hi2_[k] = min_np(hi_[k], (*yw)[k]);
            tambah(lo_, hi2_, tn.gamma_sat);
        }
    }
}

void TimbangKolom::timbang() {
    const std::size_t nk = nk_;
    const GarisJenuh jenuh = _garis_jenuh(model_);
    bool umum_hingga = false, umum_terbatas = false;
    // Ru water's line stands level over the whole ground: its height at every column is known
    // without the walk, and the heights are formed only for a region that reads them.
    double datar = 0.0;
    const bool umum_datar = muka_datar(jenuh.garis(), datar);
    bool umum_dibentuk = !umum_datar;
    bool ada_umum;
    if (umum_datar) {
        ada_umum = true;
        umum_hingga = true;
        umum_terbatas = std::fabs(datar) <= BATAS_JUMLAH;
    } else {
        ada_umum = muka(jenuh.garis(), yw_umum_, umum_hingga, &umum_terbatas);
    }
    auto bentuk_umum = [&] {
        if (umum_dibentuk) return;
        bool hingga = false, terbatas = false;
        muka(jenuh.garis(), yw_umum_, hingga, &terbatas);
        umum_dibentuk = true;
    };
    // The lowest water over the columns, where every column's is bounded.
    double umum_min = -std::numeric_limits<double>::infinity();
    if (ada_umum && umum_terbatas && nk > 0) {
        if (umum_datar) {
            umum_min = datar;
        } else {
            umum_min = yw_umum_[0];
            for (std::size_t k = 1; k < nk; ++k) umum_min = std::min(umum_min, yw_umum_[k]);
        }
    }
    if (isi_.size() < nk) isi_.resize(nk);
    // The edge tables of this search's context, else built for this call.
    const KonteksAnalisis* konteks = KonteksAnalisis::untuk(model_);
    const std::vector<KonteksAnalisis::TepiRegion>* tabel = konteks ? &konteks->region() : nullptr;
    KonteksAnalisis::TepiRegion sendiri;
    for (std::size_t ir = 0; ir < model_.region.size(); ++ir) {
        const Region& r = model_.region[ir];
        if (!tabel) sendiri = tepi_dan_rentang(r);
        const KonteksAnalisis::TepiRegion& tr = tabel ? (*tabel)[ir] : sendiri;
        const std::size_t E = tr.tepi.size();
        if (E == 0) continue;
        if (tl_[nk - 1].x < tr.xmin || tl_[0].x > tr.xmax) continue;
        // Ascending centres over a region whose soil is known and whose columns meet at most
        // two edges: the crossings are found stretch by stretch as the pieces are taken, with
        // no rows kept. Where the region has no crossing at all this adds nothing, as the
        // rows' path below, which then never asks for the soil.
        if (urut_ && konteks && konteks->tanah[ir] && selang_region(ir, tr.tepi)) {
            const Tanah& tn = *konteks->tanah[ir];
            const std::vector<double>* yw = nullptr;
            bool yw_hingga = false, yw_terbatas = false;
            if (tn.piezo && !tn.piezo->empty()) {
                muka(&*tn.piezo, yw_sendiri_, yw_hingga, &yw_terbatas);
                yw = &yw_sendiri_;
            } else if (ada_umum) {
                yw = &yw_umum_;
                yw_hingga = umum_hingga;
                yw_terbatas = umum_terbatas;
            }
            if (lebar_hingga_ && std::isfinite(tn.gamma) && (!yw || (std::isfinite(tn.gamma_sat) && yw_hingga))) {
                // A region's band is the context's for as long as it lives: found once.
                Pita pita;
                if (yw && yw_terbatas) {
                    thread_local std::uint64_t pita_nomor = 0;
                    thread_local std::vector<Pita> pita_region;
                    thread_local std::vector<std::uint8_t> pita_ada;
                    if (pita_nomor != konteks->nomor) {
                        pita_nomor = 0;
                        pita_region.assign(model_.region.size(), Pita{});
                        pita_ada.assign(model_.region.size(), 0);
                        pita_nomor = konteks->nomor;
                    }
                    if (!pita_ada[ir]) {
                        pita_region[ir] = pita_silang(tr.tepi);
                        pita_ada[ir] = 1;
                    }
                    pita = pita_region[ir];
                }
                // The water at or above every crossing of the region at every column (and every
                // crossing finite): each piece's dry part has no length and its saturated part is
                // the whole piece, so the pieces are weighed saturated in the dry pass's one
                // sweep, which adds the same terms in the same order.
                if (yw == &yw_umum_ && pita.ada && pita.kecil && umum_min >= pita.atas) {
                    tambah_cepat(tn, nullptr, E, 0, nk, &tr.tepi, Pita{}, true);
                } else {
                    if (yw == &yw_umum_) bentuk_umum();
                    tambah_cepat(tn, yw, E, 0, nk, &tr.tepi, pita);
                }
                continue;
            }
        }
        std::size_t kmin = nk, kmax = 0;
        if (!silang_region(tr, E, kmin, kmax)) continue;
        const Tanah& tn = konteks && konteks->tanah[ir] ? *konteks->tanah[ir] : model_.tanah_dari_kunci(r.tanah);
        const std::vector<double>* yw = nullptr;
        bool yw_hingga = false;
        if (tn.piezo && !tn.piezo->empty()) {
            muka(&*tn.piezo, yw_sendiri_, yw_hingga);
            yw = &yw_sendiri_;
        } else if (ada_umum) {
            yw = &yw_umum_;
            yw_hingga = umum_hingga;
        }
        const bool cepat =
            lebar_hingga_ && std::isfinite(tn.gamma) && (!yw || (std::isfinite(tn.gamma_sat) && yw_hingga));
        if (yw == &yw_umum_) bentuk_umum();
        if (cepat)
            tambah_cepat(tn, yw, E, kmin, kmax);
        else
            tambah_umum(tn, yw, E, kmin, kmax);
    }
}

}  // namespace

BeratIrisan _berat_irisan(const Model& model, const std::vector<Titik>& pts) {
    BeratIrisan hasil;
    const std::size_t n = pts.empty() ? 0 : pts.size() - 1;
    hasil.W.assign(n, 0.0);
    hasil.gx.assign(n, 0.0);
    hasil.gy.assign(n, 0.0);
    if (n == 0) return hasil;
    TimbangKolom timbang(model, pts, hasil);
    if (timbang.kolom()) timbang.timbang();
    for (double& w : hasil.W) w = std::max(w, model.w_min);
    return hasil;
}

Eksak _sin80(double a) {
    if (a == 0) return Eksak(0);
    if (!std::isfinite(a)) throw ArithmeticError("cannot take the sine of a number that is not finite");
    int e = 0;
    const double m = std::frexp(a, &e);
    const mpz_class mi(static_cast<long>(std::ldexp(m, 53)));
    const long sh = SIN_BIT + e - 53;
    if (sh < 0) return r80(eksak(std::sin(a)));
    mpz_class X = mi;
    X <<= static_cast<mp_bitcnt_t>(sh);
    mpz_class X2 = X * X;
    X2 >>= SIN_BIT;  // floor: X * X is not negative
    // The series in fixed point, each term floored: the next term is -(|term| X2 >> SIN_BIT)
    // / ((2k)(2k+1)) after a positive term and (|term| X2 >> SIN_BIT) / ((2k)(2k+1)) after a
    // negative one, both divisions floored. The divisor is a machine word and the products
    // are written into kept integers.
    mpz_class term = X, sum = X, t;
    mpz_ptr const pt = t.get_mpz_t(), pterm = term.get_mpz_t();
    for (unsigned long k = 1; mpz_sgn(pterm) != 0; ++k) {
        const bool positif = mpz_sgn(pterm) > 0;
        mpz_mul(pt, pterm, X2.get_mpz_t());
        mpz_abs(pt, pt);
        mpz_fdiv_q_2exp(pt, pt, SIN_BIT);
        if (positif) mpz_neg(pt, pt);
        mpz_fdiv_q_ui(pterm, pt, (2 * k) * (2 * k + 1));
        mpz_add(sum.get_mpz_t(), sum.get_mpz_t(), pterm);
    }
    // sum / 2^SIN_BIT in lowest terms: only powers of two can cancel.
    Eksak hasil;
    if (mpz_sgn(sum.get_mpz_t()) != 0) {
        const mp_bitcnt_t nol = std::min<mp_bitcnt_t>(mpz_scan1(sum.get_mpz_t(), 0), SIN_BIT);
        mpz_fdiv_q_2exp(hasil.get_num_mpz_t(), sum.get_mpz_t(), nol);
        mpz_set_ui(hasil.get_den_mpz_t(), 1);
        mpz_mul_2exp(hasil.get_den_mpz_t(), hasil.get_den_mpz_t(), SIN_BIT - nol);
    }
    return r80(hasil);
}


// ---------------------------------------------------------------------------------------
// The slice builder
// ---------------------------------------------------------------------------------------

namespace {

struct BebanH {
    double x, y, H;
};

// The surcharge on one slice: vertical sums, their first moments, the variable share and
// the horizontal load entries.
struct Beban1 {
    double Q = 0.0, qx = 0.0, Qv = 0.0, qxv = 0.0;
};

[[gnu::always_inline]] inline void beban_irisan(const Model& model, const std::vector<Titik>& pts, const std::vector<BebanEfektif>& beban_ef,
                  const std::vector<double>& f_beban, double xl, double xr, double ym, Beban1& h,
                  std::vector<BebanH>& beban_h) {
    const Polyline& perm = model.permukaan;
    for (std::size_t j = 0; j < beban_ef.size(); ++j) {
        const BebanEfektif& e = beban_ef[j];
        const double f_ = f_beban[j];
        const double Q0 = h.Q, qx0 = h.qx;
        if (e.z && ym >= *e.z) continue;  // a load inside the ground acts only below its level
        double q1 = e.q1, q2 = e.q2, qh = e.qh;
        if (f_ != 1.0) {
            q1 = q1 * f_;
            q2 = q2 * f_;
            qh = qh * f_;
        }
        const double xc = (e.x1 + e.x2) / 2;
        if (xl <= xc && xc < xr && qh != 0) {
            const double yc = e.z ? *e.z : y_polyline(perm, xc);
            const double d = _bagi_sebar(model, pts, e.lebar, e.z, xc);
            beban_h.push_back({xc, yc, qh / d});
        }
        if (e.x2 - e.x1 < 1e-12) {
            if (xl <= e.x1 && e.x1 < xr) {
                const double k_ = _bagi_sebar(model, pts, e.lebar, e.z, e.x1);
                h.Q = h.Q + q1 / k_;
                h.qx = h.qx + (q1 / k_) * e.x1;
                if (e.kk.variabel) {
                    h.Qv = h.Qv + q1 / k_;
                    h.qxv = h.qxv + (q1 / k_) * e.x1;
                }
            }
            continue;
        }
        const double a1 = std::max(e.x1, xl), a2 = std::min(e.x2, xr);
        if (!e.z && !(a2 - a1 > model.tol_geo)) continue;
        if (a2 > a1 && e.hd) {
            const double kh_ = (e.hd->second - e.hd->first) / (e.x2 - e.x1);
            const double ha = e.hd->first + kh_ * (a1 - e.x1);
            const double hb = e.hd->first + kh_ * (a2 - e.x1);
            const double xh = std::fabs(ha + hb) > 1e-12 ? a1 + ((a2 - a1) * (ha + 2 * hb)) / (3 * (ha + hb))
                                                        : (a1 + a2) / 2;
            const double yh = e.z ? *e.z : y_polyline(perm, xh);
            beban_h.push_back({xh, yh, ((ha + hb) / 2) * (a2 - a1) * f_});
        }
        if (a2 > a1) {
            const double k = (q2 - q1) / (e.x2 - e.x1);
            double qa = q1 + k * (a1 - e.x1);
            double qb = q1 + k * (a2 - e.x1);
            const double k_ = _bagi_sebar(model, pts, e.lebar, e.z, (a1 + a2) / 2);
            qa = qa / k_;
            qb = qb / k_;
            h.Q = h.Q + ((qa + qb) / 2) * (a2 - a1);
            h.qx = h.qx + ((a2 - a1) * (qa * (2 * a1 + a2) + qb * (a1 + 2 * a2))) / 6;
        }
        if (e.kk.variabel) {
            h.Qv = (h.Qv + h.Q) - Q0;
            h.qxv = (h.qxv + h.qx) - qx0;
        }
    }
}

// The anticlockwise moment of (Fx, Fy) at (x, y) about the base midpoint (xm, ym).
double momen(double x, double y, double Fx, double Fy, double xm, double ym) {
    return TANDA_MOMEN * (-(y - ym) * Fx + (x - xm) * Fy);
}

bool jenis_sama(const ElemenPerkuatan& e, const char* jenis) {
    if (!e.is_object()) return false;
    const auto it = e.find("jenis");
    return it != e.end() && it->is_string() && it->get_ref<const std::string&>() == jenis;
}

// The lowest point of the slip surface's ends and of the ground between them, and the
// height from it to the highest (at least 1e-09): the seismic distribution's reference.
std::pair<double, double> acuan_sebaran(const Model& model, const std::vector<Titik>& pts) {
    const double xlo = pts.front().x, xhi = pts.back().x;
    double bawah = pts.front().y, atas = pts.back().y;
    for (const Titik& p : model.permukaan)
        if (xlo < p.x && p.x < xhi) {
            if (p.y < bawah) bawah = p.y;
            if (p.y > atas) atas = p.y;
        }
    return {bawah, std::max(atas - bawah, 1e-09)};
}

// The pore water force on the base of slice i of length l, from the pressure at the centres
// of its equal pieces.
// `rapi`: _tabel_rapi of the model's water table, where `cepat` says it has one.
double pori_irisan(const Model& model, const std::vector<Titik>& pts, std::size_t i, double l, bool cepat,
                   bool rapi) {
    const double xlo = pts.front().x, xhi = pts.back().x;
    const double xl = pts[i].x, yl = pts[i].y, xr = pts[i + 1].x, yr = pts[i + 1].y;
    // A chord wholly above the table sums to 0.0 for any number of pieces, and 0.0 times a
    // finite piece length is 0.0. Within the surface's finite span the count of pieces is
    // always a number from 1 up (it cannot fail), so it need not be worked out at all.
    const bool kering = cepat && U_gwt_kering(model, xl, yl, xr, yr, rapi);
    if (kering && std::isfinite(l) && std::isfinite(xlo) && std::isfinite(xhi) && xlo <= xl && xl <= xr && xr <= xhi)
        return 0.0;
    const double b = xr - xl;
    const std::int64_t m = jumlah_sub(xl, xr, xlo, xhi, true);
    const double md = static_cast<double>(m);
    const double seg = l / md;
    if (kering) return 0.0 * seg;
    if (cepat) return U_gwt(model, xl, yl, xr, yr, m, xlo, xhi, rapi, false) * seg;
    // Ru water with neither a soil's own water nor a total-stress soil: _u_titik is the Ru
    // pressure plus 0.0, asked of the context straight away.
    const KonteksAnalisis* konteks = KonteksAnalisis::untuk(model);
    const bool ru = konteks && konteks->air_ru && !konteks->pori_per_tanah && !konteks->ada_total && model.air;
    double U = 0.0;
    if (ru) {
        // The pressures of a run of pieces asked together, then summed in the pieces' order.
        constexpr std::int64_t PAKET = 32;
        double xs[PAKET], ys[PAKET], us[PAKET];
        for (std::int64_t k0 = 0; k0 < m; k0 += PAKET) {
            const int nb = static_cast<int>(std::min(PAKET, m - k0));
            for (int j = 0; j < nb; ++j) {
                const double t = static_cast<double>(k0 + j) + 0.5;
                xs[j] = xl + (t * b) / md;
                ys[j] = yl + (t * (yr - yl)) / md;
            }
            _u_ru_titik(model, *konteks, xs, ys, nb, us);
            for (int j = 0; j < nb; ++j) U = U + (us[j] + 0.0) * seg;
        }
        return U;
    }
    for (std::int64_t kk = 0; kk < m; ++kk) {
        const double t = static_cast<double>(kk) + 0.5;
        const double x = xl + (t * b) / md;
        const double y = yl + (t * (yr - yl)) / md;
        U = U + _u_titik(model, x, y, xlo, xhi) * seg;
    }
    return U;
}

// The water in a tension crack: a horizontal force on the slice whose right side it fills.
void air_retak_irisan(const Model& model, const std::vector<Titik>& pts, Irisan& s) {
    const std::size_t n = pts.size() - 1;
    std::vector<MetaIrisan>& mt = *s.meta;
    std::vector<KompIrisan>& kp = *s.komp;
    std::vector<GayaRetak> retak;
    const double ytop = y_polyline(model.permukaan, pts[n].x);
    for (const AirRetak& r : air_retak(pts, ytop, model.retak, model.gamma_w)) {
        const double ym = mt[r.i].ym;
        retak.push_back({pts[r.i + 1].x, r.ya, r.P});
        s.Fxt[r.i] += r.P;
        s.Fxr[r.i] += r.P;
        s.M_tetap[r.i] += TANDA_MOMEN * (-(r.ya - ym) * r.P);
        kp[r.i].Fxr += r.P;
        kp[r.i].Mr += TANDA_MOMEN * (-(r.ya - ym) * r.P);
    }
    s.gaya_retak = std::move(retak);
}

// The water pressure on every slice side, and the net push of a slice's two sides.
// `ytanah`: the ground's height at every boundary, or none.
void air_sisi_irisan(const Model& model, const std::vector<Titik>& pts, bool lgk, bool cepat, const double* ytanah,
                     Irisan& s) {
    const std::size_t n = pts.size() - 1;
    const double xlo = pts.front().x, xhi = pts.back().x;
    const std::vector<MetaIrisan>& mt = *s.meta;
    thread_local std::vector<std::pair<double, double>> pw;  // its room kept from surface to surface
    if (cepat) {
        _air_sisi_semua(model, pts, xlo, xhi, lgk, ytanah, pw);
    } else {
        pw.clear();
        pw.reserve(n + 1);
        for (std::size_t k = 0; k <= n; ++k)
            pw.push_back(_air_sisi(model, pts[k].x, pts[k].y, xlo, xhi, k == 0 || k == n, lgk));
    }
    std::vector<AirSisi>& es = *s.E_sisi;
    for (std::size_t k = 0; k <= n; ++k) es[k] = {pw[k].first, pw[k].second};
    for (std::size_t i = 0; i < n; ++i) {
        const auto [PL, yL] = pw[i];
        const auto [PR, yR] = pw[i + 1];
        const double ym = mt[i].ym;
        s.Fxt[i] += PL - PR;
        s.Fwx[i] += PL - PR;
        s.M_tetap[i] += TANDA_MOMEN * (-(yL - ym) * PL - (yR - ym) * (-PR));
    }
}

// Each force to the slice it acts on, into the sums of its kind.
void salurkan_gaya(const std::vector<Titik>& pts, const std::vector<GayaIrisan>& gaya, Irisan& s) {
    const std::size_t n = pts.size() - 1;
    const std::vector<MetaIrisan>& mt = *s.meta;
    std::vector<KompIrisan>& kp = *s.komp;
    for (const GayaIrisan& e : gaya) {
        std::size_t i = n;
        if (e.i) {
            i = *e.i;
        } else {
            for (std::size_t k = 0; k < n; ++k)
                if (pts[k].x <= e.x && e.x <= pts[k + 1].x) {
                    i = k;
                    break;
                }
        }
        if (i >= n) continue;  // outside the slip surface: kept in the list, acting on nothing
        const double M = momen(e.x, e.y, e.Fx, e.Fy_atas, mt[i].xm, mt[i].ym);
        KompIrisan& c = kp[i];
        if (e.jenis == "air") {
            s.Fwx[i] += e.Fx;
            s.Fwy[i] += -e.Fy_atas;
            c.Ux += e.Fx;
            c.Uy += -e.Fy_atas;
        } else if (e.jenis == "angkur") {
            c.Ax += e.Fx;
            c.Ay += -e.Fy_atas;
            c.Ma += M;
        } else if (e.jenis == "beban") {
            c.Wx += e.Fx;
            c.Wxy += e.Fx * e.y;
            c.MW += M;
        } else if (!e.pasif) {
            c.lx += e.Fx;
            c.ly += -e.Fy_atas;
            c.lm += M;
        }
        if (e.pasif) {
            s.Rx[i] += e.Fx;
            s.R[i] += -e.Fy_atas;
            s.M_perk[i] += M;
            if (e.jenis == "geotekstil") {
                s.Gx[i] += e.Fx;
                s.G[i] += -e.Fy_atas;
                s.M_geo[i] += M;
            }
        } else {
            s.Fxt[i] += e.Fx;
            s.Ft[i] += -e.Fy_atas;
            s.M_tetap[i] += M;
        }
    }
}

}  // namespace

namespace {

// A polygonal trial's kept values of each of its n segments, read before the loop over the
// slices: a circle's slices, each new, pay nothing for the tables.
struct Ruas {
    double a, l;
    SinCos sc;
};
[[gnu::noinline]] const Ruas* ruas_poligon(const std::vector<Titik>& pts, std::size_t n) {
    thread_local TabelSegmen<Ruas> ruas_segmen;
    thread_local std::vector<Ruas> ruas;
    ruas.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Titik p = pts[i], q = pts[i + 1];
        const double b = q.x - p.x;
        ruas[i] = ruas_segmen.cari(i, 0, p, q, 0, [&] {
            const double a = atan2_catat(q.y - p.y, b);
            return Ruas{a, hypot_tepat(b, q.y - p.y), sincos_catat(a)};
        });
    }
    return ruas.data();
}
// A slice's strength follows from its own base, its count of samples m and the context's
// soils alone, but in the crack zone (which depends on the slice's place among the others)
// or with a count still to be worked out from the surface's ends.
[[gnu::noinline]] KuatIrisan kuat_poligon(const KonteksAnalisis* konteks, const Model& model, const std::vector<Titik>& pts,
                                          std::size_t i, double xlo, double xhi, std::size_t n, bool* kena_kaku,
                                          std::int64_t m) {
    struct KuatKena {
        KuatIrisan kuat;
        bool kena;
    };
    thread_local TabelSegmen<KuatKena> kuat_segmen;
    const KuatKena& k = kuat_segmen.cari(i, konteks->nomor, pts[i], pts[i + 1], static_cast<std::uint64_t>(m), [&] {
        bool kena = false;
        const KuatIrisan v = cphi_irisan(konteks, model, pts, i, xlo, xhi, n, &kena, m);
        return KuatKena{v, kena};
    });
    if (k.kena) *kena_kaku = true;
    return k.kuat;
}

}  // namespace

HasilBentuk bentuk_irisan(const Model& model, const Bidang& bidang, const std::vector<Titik>* pts_diberi,
                          bool sebar_nail) {
    std::vector<Titik> pts_sendiri;
    if (!pts_diberi) pts_sendiri = batas_irisan(model, bidang);
    const std::vector<Titik>& pts = pts_diberi ? *pts_diberi : pts_sendiri;
    if (pts.empty()) throw IndexError("The slip surface has no boundary points.");
    const std::size_t n = pts.size() - 1;
    // Every base value below the last is written in the loop over the slices before it is read.
    HasilBentuk hasil;
    Irisan::kosong_alas_ditulis(hasil.s, static_cast<int>(n));
    Irisan& s = hasil.s;
    std::vector<double>& xmid = hasil.xmid;
    xmid.reserve(n);
    std::vector<BebanH> semua_beban_h;
    // The tables are built in the room a record no longer read left behind.
    WadahIrisan wadah = Irisan::ambil_wadah();
    // Each slice's entries are written where they stay, every field of them: the tables keep
    // the entries of the last record, so taking them at n entries clears nothing.
    std::vector<MetaIrisan>& meta = wadah.meta;
    meta.resize(n);
    const double xlo = pts.front().x, xhi = pts.back().x;
    std::vector<KompIrisan>& komp = wadah.komp;
    komp.resize(n);
    std::vector<TrigAlas>& trig = wadah.trig;
    trig.resize(n);
    wadah.E_sisi.resize(n + 1);
    s.E_sisi = std::move(wadah.E_sisi);
    // Within a search these are the same for every surface: its context knows them.
    const KonteksAnalisis* konteks = KonteksAnalisis::untuk(model);
    const bool ada_pori_tanah = konteks ? konteks->pori_per_tanah : _pori_per_tanah(model);
    const BeratIrisan berat = _berat_irisan(model, pts);
    const std::vector<BebanEfektif> beban_ef = _beban_efektif(model, pts);

    // The height reference of the seismic distribution.
    const std::optional<GempaSebaran>& sebaran = model.gempa_sebaran;
    double yB = 0.0, H = 0.0;
    if (sebaran) std::tie(yB, H) = acuan_sebaran(model, pts);

    bool kena_kaku = false;
    // A polygonal search's trials share segments, and keep each slice's strength by its own
    // (kuat_poligon); along a circle every base is new, and the lookup would never pay.
    const bool poligon = std::holds_alternative<Poligon>(bidang);
    const bool kuat_ingat = poligon && konteks != nullptr && !(model.retak > 0);
    auto cphi = [&](std::size_t i) {
        const std::int64_t m = berat.m[i];
        if (kuat_ingat && m > 0) return kuat_poligon(konteks, model, pts, i, xlo, xhi, n, &kena_kaku, m);
        return cphi_irisan(konteks, model, pts, i, xlo, xhi, n, &kena_kaku, m);
    };
    // Kept by the thread: a search builds one record after another on it.
    thread_local std::vector<std::optional<KuatIrisan>> cphi_;
    cphi_.assign(n, std::nullopt);
    const std::vector<bool> rugi = tak_menguntungkan(pts, beban_ef, xlo, xhi, cphi, cphi_);
    std::vector<double> f_beban(beban_ef.size());
    for (std::size_t j = 0; j < beban_ef.size(); ++j) f_beban[j] = rugi[j] ? beban_ef[j].kk.tak : beban_ef[j].kk.untung;

    const bool ada_air = model.air.has_value() || ada_pori_tanah;
    const bool cepat = ada_air && (konteks ? konteks->pori_cepat : _pori_cepat(model));
    // The array pore pressure reads the same table for every slice: whether it is tidy is
    // asked once.
    const bool tabel_rapi = cepat && model.air && (konteks ? konteks->tabel_rapi : _tabel_rapi(model.air->titik));
    std::vector<BebanH> beban_h;
    TinggiAir tinggi_air(model);
    // The last angle of friction asked for, by its bits, and its tangent: neighbouring slices
    // mostly share one soil, and the library gives the same bits for the same argument.
    bool ada_phi_lalu = false;
    std::uint64_t phi_lalu = 0;
    double tan_lalu = 0.0;
    // A polygonal search's next surface shares all but two of its segments with the one
    // before: each segment's inclination, length and the inclination's sine and cosine are
    // kept by the bits of its ends (ruas_poligon), all read before the slices. Along a
    // circle each is new, and only recorded.
    const Ruas* const ruas = poligon ? ruas_poligon(pts, n) : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        const double xl = pts[i].x, yl = pts[i].y, xr = pts[i + 1].x, yr = pts[i + 1].y;
        const double b = xr - xl;
        const double a = ruas ? ruas[i].a : atan2_catat(yr - yl, b);
        s.b[i] = b;
        s.alpha[i] = a;
        s.l[i] = ruas ? ruas[i].l : hypot_tepat(b, yr - yl);
        const double xm = (xl + xr) / 2, ym = (yl + yr) / 2;
        xmid.push_back(xm);
        const KuatIrisan kuat = cphi_[i] ? *cphi_[i] : cphi(i);
        s.c[i] = std::get<0>(kuat);
        s.phi[i] = std::get<1>(kuat);

        const double W = berat.W[i], gx = berat.gx[i], gy = berat.gy[i];
        double xg = xm, yg = ym;
        if (W > 0) {
            xg = gx / W;
            yg = gy / W;
        }
        Beban1 q;
        beban_h.clear();
        beban_irisan(model, pts, beban_ef, f_beban, xl, xr, ym, q, beban_h);
        const double xq = q.Q > 0 ? q.qx / q.Q : xm;
        const double Qp = q.Q - q.Qv;
        const double yk = ym + tinggi_air(xm, ym) / 2;
        MetaIrisan& g = meta[i];
        g = MetaIrisan{xg, yg, xm, ym, yk, W, q.Q * (1.0 - model.Kv), xq, 2.0 * (yk - ym)};

        const double phi = s.phi[i];
        const SinCos sc_a = ruas ? ruas[i].sc : sincos_catat(a);
        if (!ada_phi_lalu || std::bit_cast<std::uint64_t>(phi) != phi_lalu) {
            tan_lalu = tan_ingat(phi);
            phi_lalu = std::bit_cast<std::uint64_t>(phi);
            ada_phi_lalu = true;
        }
        const double tan_phi = tan_lalu;
        trig[i] = TrigAlas{a, phi, sc_a.sin, sc_a.cos, tan_phi};
        const double fG = W * (tan_phi * sc_a.cos - sc_a.sin) < -1e-12 ? model.gG.first : model.gG.second;
        double fh = 1.0, fv = 1.0;
        if (sebaran) std::tie(fh, fv) = _faktor_sebaran(*sebaran, g.yg - yB, H);
        s.W[i] = (W * fG + Qp) * (1.0 - model.Kv * fv);
        // The sum the record's cleared value would give: 0.0 + -0.0 is +0.0.
        s.Ft[i] = 0.0 + q.Qv;
        komp[i] = KompIrisan{.Adc = W * fG,
                             .Wy = q.Q - q.Qv,
                             .Wya = q.Qv,
                             .MW = TANDA_MOMEN * (-(q.qxv - q.Qv * xm)),
                             .x8 = std::fabs(q.Qv) > 1e-12 ? q.qxv / q.Qv : 0.0,
                             .kh = model.Kh * fh,
                             .kv = model.Kv * fv};
        s.Wkv[i] = (-model.Kv * fv) * ((W * fG + q.Q) - q.Qv);

        if (Qp > 0 && W > 0) {
            // The permanent surcharge acts on the ground above its resultant.
            const double xqp = (q.qx - q.qxv) / Qp;
            const double yq = y_polyline(model.permukaan, xqp);
            g.xg = (W * xg + Qp * xqp) / (W + Qp);
            g.yg = (W * yg + Qp * yq) / (W + Qp);
        }
        if (ada_air) s.U[i] = pori_irisan(model, pts, i, s.l[i], cepat, tabel_rapi);
        if (!beban_h.empty()) semua_beban_h.insert(semua_beban_h.end(), beban_h.begin(), beban_h.end());
        if (model.Kh != 0) s.Wx[i] = (-model.Kh * fh) * (W * fG + Qp);
        s.M_perm[i] = TANDA_MOMEN * ((-(g.yg - ym)) * s.Wx[i]);
    }

    // Closing steps: crack water, force entries, side water and the routing.
    s.meta = std::move(meta);
    s.komp = std::move(komp);
    s._trig_alas = std::move(trig);
    wadah.titik.assign(pts.begin(), pts.end());
    s.titik = std::move(wadah.titik);

    if (model.retak > 0 && model.retak_berair && n != 0) air_retak_irisan(model, pts, s);

    std::optional<Titik> pusat;
    if (const auto* L = std::get_if<Lingkaran>(&bidang)) pusat = Titik{L->xc, L->yc};
    const FungsiPermukaan g = [&model](double x) { return y_polyline(model.permukaan, x); };
    std::vector<GayaIrisan> gaya = gaya_perkuatan(model.perkuatan, pts, g, &model, sebar_nail, pusat);
    s.ada_geo = false;
    for (const auto& e : model.perkuatan)
        if (jenis_sama(e, "geotekstil")) {
            s.ada_geo = true;
            break;
        }
    // The ground's height at every boundary, which the side water reads at all of them and the
    // ponded water at the inner ones: read once, by one walk.
    thread_local std::vector<double> ytanah;
    const bool ada_ytanah = ada_air && cepat && !model.permukaan.empty();
    if (ada_ytanah) {
        ytanah.resize(n + 1);
        TinggiUrut tanah(model.permukaan);
        for (std::size_t k = 0; k <= n; ++k) ytanah[k] = tanah(pts[k].x);
    }
    const double* yt = ada_ytanah ? ytanah.data() : nullptr;
    for (GayaIrisan& e : _air_permukaan(model, pts, s.U, yt)) gaya.push_back(std::move(e));
    for (const BebanH& h : semua_beban_h) gaya.push_back({"beban", h.x, h.y, h.H, 0.0, false, std::nullopt});

    if (ada_air) air_sisi_irisan(model, pts, std::holds_alternative<Lingkaran>(bidang), cepat, yt, s);
    salurkan_gaya(pts, gaya, s);
    s.gaya = std::move(gaya);
    s.kaku = kena_kaku;
    return hasil;
}

// ---------------------------------------------------------------------------------------
// The fixed force group
// ---------------------------------------------------------------------------------------

namespace {

// An 80-bit value (at most 64 significant bits) as the machine's extended type, exactly.
long double ke_ld(const Eksak& v) {
    if (v == 0) return 0.0L;
    const mpz_class& N = v.get_num();
    const mpz_class& D = v.get_den();  // a power of two for an 80-bit value
    const long e_d = static_cast<long>(bitlen(D)) - 1;
    mpz_class a = abs(N);
    const long e_n = static_cast<long>(bitlen(a));
    long geser = 0;
    if (e_n > 64) {
        geser = e_n - 64;
        a >>= static_cast<mp_bitcnt_t>(geser);  // trailing zeros only, for an 80-bit value
    }
    const unsigned long long m = mpz_get_ui(a.get_mpz_t());
    const long double hasil = std::ldexp(static_cast<long double>(m), static_cast<int>(geser - e_d));
    return N < 0 ? -hasil : hasil;
}

// ke_ld(_sin80(a)), kept by the bits of a: the slices of neighbouring surfaces in a search
// share most of their inclinations, and the exact series is the slow part of the group. A
// polygonal surface of n points has n slice inclinations, of which a trial moving one point
// changes two: the table holds those of surfaces of some hundreds of points, with room to
// spare for the trials that pass through it.
long double sin80_ld(double a) {
    if (!std::isfinite(a)) return ke_ld(_sin80(a));
    struct Isi {
        std::uint64_t kunci;
        long double nilai;
        bool ada;
    };
    thread_local std::array<Isi, 4096> tabel{};
    const std::uint64_t k = std::bit_cast<std::uint64_t>(a);
    Isi& e = tabel[(k * 0x9E3779B97F4A7C15ull) >> 52];
    if (!e.ada || e.kunci != k) {
        e.nilai = ke_ld(_sin80(a));
        e.kunci = k;
        e.ada = true;
    }
    return e.nilai;
}

}  // namespace

void kelompok_tetap(Irisan& s) {
    // Every step below is one operation of the machine's 80-bit type on 80-bit operands,
    // which rounds its exact result once to a 64-bit significand: the step's r80.
    s.W_tampil = s.W;
    if (!s.komp || !s.meta) return;
    const std::vector<KompIrisan>& kp = *s.komp;
    const std::vector<MetaIrisan>& mt = *s.meta;
    const std::size_t n = kp.size();
    if (n == 0) return;
    if (!s.titik || s.titik->size() < n + 1 || mt.size() < n || !s.E_sisi || s.E_sisi->size() < n + 1)
        throw IndexError("The slice record is incomplete for the fixed force group.");
    const std::vector<Titik>& t = *s.titik;
    const std::vector<AirSisi>& es = *s.E_sisi;
    using LD = long double;
    for (std::size_t i = 0; i < n; ++i) {
        const KompIrisan& k = kp[i];
        const LD Ux = k.Ux, Ei = es[i].P, Ei1 = es[i + 1].P;
        const LD sinU = sin80_ld(s.alpha[i]) * static_cast<LD>(s.U[i]);
        const LD selisih = Ei - Ei1;
        const LD bersih = selisih - sinU;
        const double hair = static_cast<double>(bersih + Ux);
        const LD W = static_cast<LD>(k.Adc) + static_cast<LD>(k.Wy);
        const LD kh = k.kh;
        LD fx = static_cast<LD>(k.Wx) + Ux;
        fx = fx + Ei;
        fx = fx - Ei1;
        fx = fx + static_cast<LD>(k.Ax);
        fx = fx + static_cast<LD>(k.Fxr);
        const LD Wkh = W * kh;
        const double fxd = static_cast<double>(fx - Wkh);
        LD fy = static_cast<LD>(k.Wya) + static_cast<LD>(k.Uy);
        fy = fy + static_cast<LD>(k.Ay);
        const LD satu_kv = 1.0L - static_cast<LD>(k.kv);
        const LD kvW = satu_kv * W;
        const double fyd = static_cast<double>(fy + kvW);
        const LD ym = (static_cast<LD>(t[i + 1].y) + static_cast<LD>(t[i].y)) / 2.0L;
        const LD lengan = static_cast<LD>(mt[i].yg) - ym;
        const LD khW = kh * W;
        const LD seis = lengan * khW;
        LD msum = static_cast<LD>(k.MW) + static_cast<LD>(k.Ma);
        msum = msum + static_cast<LD>(k.Mr);
        const LD hwh = static_cast<LD>(mt[i].hw) * static_cast<LD>(hair);
        const LD ha = hwh / 2.0L;
        const LD mm = msum - ha;
        const double m = static_cast<double>(mm + seis);
        s.Fxt[i] = fxd + k.lx;
        s.Ft[i] = fyd + k.ly;
        s.M_tetap[i] = m + k.lm;
        s.W[i] = 0.0;
        s.Wx[i] = 0.0;
        s.M_perm[i] = 0.0;
    }
}

}  // namespace kavreno::engine
