#include "metode_momen.hpp"

#include "dasar/errors.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavreno::engine {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::size_t ukuran(int n) { return static_cast<std::size_t>(n); }

void periksa_xmid(const Irisan& s, const std::vector<double>& xmid) {
    if (xmid.size() < ukuran(s.n)) throw IndexError("fewer base midpoints than slices");
}

// Force entries that the component sum leaves out: the water and loads are already in
// the component records, piles and anchors belong to the resisting moment.
bool lewati_acuan(const GayaIrisan& g) {
    return g.pasif || g.jenis == "air" || g.jenis == "tiang" || g.jenis == "angkur" || g.jenis == "beban";
}

// The first slice whose base midpoint lies within half its width (plus 1e-9) of x; a
// point on the boundary between two slices belongs to the left one. -1: none.
int irisan_di(const Irisan& s, const std::vector<double>& xmid, double x) {
    for (int k = 0; k < s.n; ++k)
        if (std::fabs(x - xmid[ukuran(k)]) <= (s.b[ukuran(k)] / 2) + 1e-9) return k;
    return -1;
}

// The per-slice constants of the moment methods, computed once per call.
struct TrigIrisan {
    double ca, sa, tf, cl;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Driving moment
// ---------------------------------------------------------------------------------------

namespace {

// The driving moment from the component records; tr, where given, holds sin α and cos α
// of the first n_tr slices as sincos_ingat gives them, so the caller's values serve.
double m_drive_acuan(const Irisan& s, double xc, double yc, const TrigIrisan* tr, std::size_t n_tr) {
    double m = 0.0;
    if (s.komp && !s.komp->empty()) {
        const std::vector<KompIrisan>& kp = *s.komp;
        const std::size_t k_n = kp.size();
        if (!s.meta || !s.titik || !s.E_sisi) throw KeyError("The slice record lacks its geometry for the moment.");
        const std::vector<MetaIrisan>& mt = *s.meta;
        const std::vector<Titik>& t = *s.titik;
        const std::vector<AirSisi>& E = *s.E_sisi;
        if (mt.size() < k_n || t.size() < k_n + 1 || E.size() < k_n + 1 || s.alpha.size() < k_n || s.U.size() < k_n)
            throw IndexError("slice record lists shorter than its component records");
        // Plain pointers: the call for a slice beyond tr cannot move the sequences, and the
        // loop need not read them again after it.
        const KompIrisan* kpp = kp.data();
        const MetaIrisan* mtp = mt.data();
        const Titik* tp = t.data();
        const AirSisi* Ep = E.data();
        const double *alpha = s.alpha.data(), *U = s.U.data();
        for (std::size_t i = 0; i < k_n; ++i) {
            const KompIrisan& k = kpp[i];
            const MetaIrisan& g = mtp[i];
            const double a = alpha[i];
            const double xm = (tp[i].x + tp[i + 1].x) / 2;
            const double ym = (tp[i].y + tp[i + 1].y) / 2;
            const double Wt = k.Adc + k.Wy;
            const SinCos sc = i < n_tr ? SinCos{tr[i].sa, tr[i].ca} : sincos_ingat(a);
            const double hair = ((Ep[i].P - Ep[i + 1].P) - sc.sin * U[i]) + k.Ux;
            const double y8 = std::fabs(k.Wx) > 1e-12 ? k.Wxy / k.Wx : 0.0;
            double u = (y8 - yc) * k.Wx;
            u = u + ((((1 - k.kv) * Wt) + k.Uy) - U[i] * sc.cos) * (xm - xc);
            u = u + (k.kh * Wt) * (yc - g.yg);
            u = u + (k.x8 - xc) * k.Wya;
            u = u - (k.Mr - (ym - yc) * k.Fxr);
            u = u - hair * (yc - (ym + g.hw / 2));
            m = m + u;
        }
    }
    if (s.gaya)
        for (const GayaIrisan& g : *s.gaya) {
            if (lewati_acuan(g)) continue;
            m = m - ((g.x - xc) * g.Fy_atas - (g.y - yc) * g.Fx);
        }
    return m;
}

}  // namespace

double _m_drive_acuan(const Irisan& s, double xc, double yc) { return m_drive_acuan(s, xc, yc, nullptr, 0); }

namespace {

// The driving moment of a record already checked by periksa_irisan (see m_drive_acuan for tr).
double m_drive_diperiksa(const Irisan& s, const std::vector<double>& xmid, double xc, std::optional<double> yc,
                         const TrigIrisan* tr, std::size_t n_tr) {
    if (yc && s.komp && !s.komp->empty()) return m_drive_acuan(s, xc, *yc, tr, n_tr);
    const std::size_t n = ukuran(s.n);
    if (!s.meta || s.meta->empty()) {
        JumlahNeumaier S;
        const std::size_t k = std::min(n, xmid.size());
        for (std::size_t i = 0; i < k; ++i) S.tambah(s.W[i] * (xmid[i] - xc));
        return std::max(S.hasil(), 0.0001);
    }
    const std::vector<MetaIrisan>& mt = *s.meta;
    if (mt.size() < n) throw IndexError("fewer geometry records than slices");
    periksa_xmid(s, xmid);
    double m = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const MetaIrisan& g = mt[i];
        m = m + ((s.W[i] - g.Q) * (xmid[i] - xc) + g.Q * (g.xq - xc));
        if (yc) m = m + (-s.Wx[i]) * (*yc - g.yg);
    }
    if (yc) {
        const double y0 = *yc;
        if (s.gaya)
            for (const GayaIrisan& g : *s.gaya) {
                // Loads count here: without component records nothing else holds them.
                if (g.pasif || g.jenis == "air" || g.jenis == "tiang" || g.jenis == "angkur") continue;
                m = m - ((g.x - xc) * g.Fy_atas - (g.y - y0) * g.Fx);
            }
        for (std::size_t i = 0; i < n; ++i) {
            const MetaIrisan& g = mt[i];
            const double us = s.U[i] * std::sin(s.alpha[i]);
            // Slice construction always records yk; its fallback to ym needs no branch here.
            const double yk = g.yk;
            m = m + ((s.Fwy[i] * (g.xm - xc) - us * (y0 - g.ym)) - (s.Fwx[i] - us) * (y0 - yk));
        }
        if (s.gaya_retak)
            for (const GayaRetak& r : *s.gaya_retak) m = m + (-r.Fx) * (y0 - r.y);
    }
    return std::max(m, 0.0001);
}

}  // namespace

double _m_drive(const Irisan& s, const std::vector<double>& xmid, double xc, std::optional<double> yc) {
    periksa_irisan(s);
    return m_drive_diperiksa(s, xmid, xc, yc, nullptr, 0);
}

// ---------------------------------------------------------------------------------------
// Anchors and the resisting moment of reinforcement
// ---------------------------------------------------------------------------------------

AngkurIrisan _angkur_irisan(Irisan& s, const std::vector<double>& xmid, bool& angkur_dipindah) {
    periksa_irisan(s);
    periksa_xmid(s, xmid);
    const std::size_t n = ukuran(s.n);
    AngkurIrisan hasil{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    const std::vector<Titik>* alas = s.titik ? &*s.titik : nullptr;
    const bool boleh_pindah = alas != nullptr && !angkur_dipindah;
    angkur_dipindah = true;
    if (!s.gaya) return hasil;
    for (const GayaIrisan& g : *s.gaya) {
        if (g.jenis != "angkur" || g.pasif) continue;
        const double x = g.x, y = g.y, Fx = g.Fx, Fy = g.Fy_atas;
        bool ada = false;
        double t_simpan = 0.0, x_potong = 0.0;
        const double Lf = alas && !alas->empty() ? hypot_tepat(Fx, Fy) : 0.0;
        if (alas && !alas->empty() && Lf > 0) {
            const double ux = Fx / Lf, uy = Fy / Lf;
            for (std::size_t k = 0; k + 1 < alas->size(); ++k) {
                const double ax = (*alas)[k].x, ay = (*alas)[k].y;
                const double dx = (*alas)[k + 1].x - ax, dy = (*alas)[k + 1].y - ay;
                const double den = ux * dy - uy * dx;
                if (std::fabs(den) < 1e-15) continue;
                const double t = ((ax - x) * dy - (ay - y) * dx) / den;
                const double u = ((ax - x) * uy - (ay - y) * ux) / den;
                if (t >= 0 && -1e-12 <= u && u <= 1.000000000001 && (!ada || t < t_simpan)) {
                    ada = true;
                    t_simpan = t;
                    x_potong = x + t * ux;
                }
            }
        }
        if (ada && boleh_pindah) {
            const int i0 = irisan_di(s, xmid, x);
            const int i1 = irisan_di(s, xmid, x_potong);
            if (i0 >= 0 && i1 >= 0 && i0 != i1) {
                const auto j0 = ukuran(i0), j1 = ukuran(i1);
                s.Ft[j0] = s.Ft[j0] - (-Fy);
                s.Fxt[j0] = s.Fxt[j0] - Fx;
                s.Ft[j1] = s.Ft[j1] + (-Fy);
                s.Fxt[j1] = s.Fxt[j1] + Fx;
            }
        }
        const int i = irisan_di(s, xmid, ada ? x_potong : x);
        if (i < 0) continue;
        hasil.av[ukuran(i)] = hasil.av[ukuran(i)] + (-Fy);
        hasil.ah[ukuran(i)] = hasil.ah[ukuran(i)] + Fx;
    }
    return hasil;
}

double _m_tahan_perkuatan(const Irisan& s, double xc, std::optional<double> yc) {
    if (!yc) return 0.0;
    JumlahNeumaier S;
    if (s.gaya)
        for (const GayaIrisan& g : *s.gaya)
            if (g.pasif || g.jenis == "tiang" || g.jenis == "angkur")
                S.tambah((g.x - xc) * g.Fy_atas - (g.y - *yc) * g.Fx);
    return S.hasil();
}

// ---------------------------------------------------------------------------------------
// Simplified Bishop
// ---------------------------------------------------------------------------------------

namespace {

bool bit_sama(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// a · b, computed into a: where both are NaN the result is a's (see tambah_ke).
[[gnu::always_inline]] inline double kali_ke(double a, double b) {
#if defined(__x86_64__)
    asm("mulsd %1, %0" : "+x"(a) : "x"(b));
    return a;
#else
    return a * b;
#endif
}

// tan(min(φ, π/3)) of every slice and its cos α, sin α, c·l. Values slice construction
// already took for the same α or the same angle of friction are read from the record.
void trig_bishop(const Irisan& s, std::vector<TrigIrisan>& tr) {
    const std::size_t n = ukuran(s.n);
    tr.resize(n);
    const std::size_t n_ada = std::min(s._trig_alas.size(), n);
    // The sequences read through plain pointers: the table written cannot be one of them.
    TrigIrisan* __restrict keluar = tr.data();
    const TrigAlas* ada = s._trig_alas.data();
    const double *alpha = s.alpha.data(), *phi = s.phi.data(), *c = s.c.data(), *l = s.l.data();
    for (std::size_t i = 0; i < n; ++i) {
        const double a = alpha[i], p = std::min(phi[i], PHI_MAKS);
        double sa, ca, tf;
        if (i < n_ada && bit_sama(ada[i].alpha, a)) {
            sa = ada[i].sin;
            ca = ada[i].cos;
        } else {
            const SinCos sc = sincos_ingat(a);
            sa = sc.sin;
            ca = sc.cos;
        }
        tf = i < n_ada && bit_sama(ada[i].phi, p) ? ada[i].tan_phi : tan_ingat(p);
        keluar[i] = {ca, sa, tf, kali_ke(c[i], l[i])};
    }
}

// The terms of slice i that do not depend on F, each formed by the very operations the
// iteration formed them with: sin α·tan φ, W(1 - kv) + Ft - a, R + a, U cos α, c l cos α
// and c l sin α.
struct TetapBishop {
    double ca, tf, cl, sata, v0, Ra, Q, Uca, clca, clsa;
};

// The one check of every division by F in a pass over the slices: the first slice's first
// division raises before anything else happens, and none of the others can.
void periksa_F(std::size_t n, double F) {
    if (n > 0 && F == 0.0) throw ZeroDivisionError("float division by zero");
}

// a + b, computed into a: where both are NaN the result is a's. The compiler may put either
// operand of + first, and that choice picks which NaN survives; this pins the one the loop
// has always kept.
[[gnu::always_inline]] inline double tambah_ke(double a, double b) {
#if defined(__x86_64__)
    asm("addsd %1, %0" : "+x"(a) : "x"(b));
    return a;
#else
    return a + b;
#endif
}

void tetap_bishop(const Irisan& s, const std::vector<TrigIrisan>& tr, std::span<const double> kv,
                  std::span<const double> av, std::vector<TetapBishop>& tb) {
    tb.resize(tr.size());
    for (std::size_t i = 0; i < tr.size(); ++i) {
        const TrigIrisan& t = tr[i];
        const double a = av.empty() ? 0.0 : av[i];
        double v = s.W[i] * (1 - (kv.empty() ? 0.0 : kv[i]));
        v = v + s.Ft[i];
        v = v - a;
        tb[i] = {t.ca, t.tf, t.cl, t.sa * t.tf, v, s.R[i] + a, s.Q[i], s.U[i] * t.ca, t.cl * t.ca, t.cl * t.sa};
    }
}

// Where the terms R + a and Q of every slice add nothing at any F but NaN (each is a zero,
// so (R + a)/F and Q/F are zeros, and a zero added to v0 gives v0 back unless v0 is -0,
// which +0 would turn into +0), N' = max(v0 - U cos α, 0) no longer depends on F, and neither
// does the numerator c l cos α + N' tan φ of a slice's share of the resisting sum. These
// terms, each formed by the very operations tetap_bishop and the iteration form it with,
// each in a sequence of its own so that two slices are taken at once.
struct SukuPendek {
    std::vector<double> ca, sata, pembilang, Np, clsa;
};
// Fills sp and returns whether R + a and Q add nothing; the full terms of tetap_bishop are
// only needed where they do, or once F is NaN.
bool suku_pendek(const Irisan& s, const std::vector<TrigIrisan>& tr, std::span<const double> kv,
                 std::span<const double> av, SukuPendek& sp) {
    const std::size_t n = tr.size();
    sp.ca.resize(n);
    sp.sata.resize(n);
    sp.pembilang.resize(n);
    sp.Np.resize(n);
    sp.clsa.resize(n);
    bool tanpa_rq = true;
    for (std::size_t i = 0; i < n; ++i) {
        const TrigIrisan& t = tr[i];
        const double a = av.empty() ? 0.0 : av[i];
        double v = s.W[i] * (1 - (kv.empty() ? 0.0 : kv[i]));
        v = v + s.Ft[i];
        v = v - a;
        const double Ra = s.R[i] + a, Uca = s.U[i] * t.ca, clca = t.cl * t.ca;
        const double Np = std::max(v - Uca, 0.0);
        sp.ca[i] = t.ca;
        sp.sata[i] = t.sa * t.tf;
        sp.pembilang[i] = tambah_ke(clca, Np * t.tf);
        sp.Np[i] = Np;
        sp.clsa[i] = t.cl * t.sa;
        tanpa_rq = tanpa_rq && !(Ra != 0.0 || s.Q[i] != 0.0 || (v == 0.0 && std::signbit(v)));
    }
    return tanpa_rq;
}

bool ada_angkur_aktif(const Irisan& s) {
    if (s.gaya)
        for (const GayaIrisan& g : *s.gaya)
            if (g.jenis == "angkur" && !g.pasif) return true;
    return false;
}

double bagi_ma(double a, double ma) {
    if (ma == 0.0) throw ZeroDivisionError("float division by zero");
    return a / ma;
}

// The m-alpha term and the effective base normal force N' of a slice at F (F checked), every
// term formed; suku_pendek keeps the short form where R + a and Q add nothing.
struct NBishop {
    double ma, Np;
};
[[gnu::always_inline]] inline NBishop n_bishop(const TetapBishop& t, double F) {
    const double ma = t.ca + t.sata / F;
    double v = t.v0;
    v = v + t.Ra / F;
    v = v + t.Q / F;
    v = v - t.Uca;
    return {ma, std::max(v, 0.0)};
}

void isi_NT_bishop(Irisan& s, const std::vector<TetapBishop>& tb, double F) {
    periksa_F(tb.size(), F);
    for (std::size_t i = 0; i < tb.size(); ++i) {
        const TetapBishop& t = tb[i];
        const NBishop nb = n_bishop(t, F);
        const double N = bagi_ma(nb.Np - t.clsa / F, nb.ma);
        s.N[i] = N;
        s.T[i] = (t.cl + N * t.tf) / F;
    }
}

// isi_NT_bishop without R + a and Q, from the terms suku_pendek kept (F a number, checked), each step with
// the operands in the order the full terms take them.
void isi_NT_pendek(Irisan& s, const std::vector<TrigIrisan>& tr, const SukuPendek& sp, double F) {
    std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    // Two slices at once, each lane by the steps below; a pair with a zero m-alpha term is
    // left to them, which write the slice before it and raise.
    const __m128d vF = _mm_set1_pd(F);
    for (; i + 2 <= tr.size(); i += 2) {
        __m128d ma = _mm_div_pd(_mm_loadu_pd(sp.sata.data() + i), vF);
        asm("addpd %1, %0" : "+x"(ma) : "x"(_mm_loadu_pd(sp.ca.data() + i)));
        if (_mm_movemask_pd(_mm_cmpeq_pd(ma, _mm_setzero_pd())) != 0) break;
        const __m128d N =
            _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(sp.Np.data() + i), _mm_div_pd(_mm_loadu_pd(sp.clsa.data() + i), vF)), ma);
        // tan φ and c·l of both slices, side by side in the table.
        const __m128d a = _mm_loadu_pd(&tr[i].tf), b = _mm_loadu_pd(&tr[i + 1].tf);
        __m128d T = N;
        asm("mulpd %1, %0" : "+x"(T) : "x"(_mm_unpacklo_pd(a, b)));
        asm("addpd %1, %0" : "+x"(T) : "x"(_mm_unpackhi_pd(a, b)));
        _mm_storeu_pd(s.N.data() + i, N);
        _mm_storeu_pd(s.T.data() + i, _mm_div_pd(T, vF));
    }
#endif
    for (; i < tr.size(); ++i) {
        const double ma = tambah_ke(sp.sata[i] / F, sp.ca[i]);
        const double N = bagi_ma(sp.Np[i] - sp.clsa[i] / F, ma);
        s.N[i] = N;
        s.T[i] = tambah_ke(kali_ke(N, tr[i].tf), tr[i].cl) / F;
    }
}

// The resisting sum of one iteration at F (F checked).
double jumlah_bishop(const std::vector<TetapBishop>& tb, std::size_t n, double F) {
    double res = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const TetapBishop& t = tb[i];
        const NBishop nb = n_bishop(t, F);
        res = tambah_ke(bagi_ma(tambah_ke(t.clca, nb.Np * t.tf), nb.ma), res);
    }
    return res;
}

// The same without R + a and Q, from the numerators suku_pendek kept (F a number, checked). Two
// slices' m-alpha terms and shares are formed at once, each lane by the operations a slice
// alone takes, and added to the sum one after the other in slice order. A zero m-alpha term
// raises as the division by it would; nothing is written before, so it may raise once the
// pass is done.
double jumlah_pendek(const SukuPendek& sp, std::size_t n, double F) {
    double res = 0.0;
    std::size_t i = 0;
    bool ada_nol = false;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128d vF = _mm_set1_pd(F);
    __m128d nol = _mm_setzero_pd();
    for (; i + 2 <= n; i += 2) {
        // sin α tan φ / F + cos α, the quotient first as in the single slice's sum.
        __m128d ma = _mm_div_pd(_mm_loadu_pd(sp.sata.data() + i), vF);
        asm("addpd %1, %0" : "+x"(ma) : "x"(_mm_loadu_pd(sp.ca.data() + i)));
        nol = _mm_or_pd(nol, _mm_cmpeq_pd(ma, _mm_setzero_pd()));
        const __m128d bagian = _mm_div_pd(_mm_loadu_pd(sp.pembilang.data() + i), ma);
        res = tambah_ke(_mm_cvtsd_f64(bagian), res);
        res = tambah_ke(_mm_cvtsd_f64(_mm_unpackhi_pd(bagian, bagian)), res);
    }
    ada_nol = _mm_movemask_pd(nol) != 0;
#endif
    for (; i < n; ++i) {
        const double ma = tambah_ke(sp.sata[i] / F, sp.ca[i]);
        ada_nol = ada_nol || ma == 0.0;
        res = tambah_ke(sp.pembilang[i] / ma, res);
    }
    if (ada_nol) throw ZeroDivisionError("float division by zero");
    return res;
}

void periksa_daftar(std::span<const double> v, const Irisan& s, const char* apa) {
    if (v.size() < ukuran(s.n)) throw IndexError(apa);
}

}  // namespace

void _isi_NT_bishop(Irisan& s, double F, std::span<const double> kv, std::span<const double> av, bool pendek) {
    periksa_irisan(s);
    periksa_daftar(kv, s, "fewer vertical seismic coefficients than slices");
    if (!av.empty()) periksa_daftar(av, s, "fewer anchor forces than slices");
    std::vector<TrigIrisan> tr;
    trig_bishop(s, tr);
    if (pendek) {
        SukuPendek sp;
        if (suku_pendek(s, tr, kv, av, sp) && F == F) {
            periksa_F(tr.size(), F);
            isi_NT_pendek(s, tr, sp, F);
            return;
        }
    }
    std::vector<TetapBishop> tb;
    tetap_bishop(s, tr, kv, av, tb);
    isi_NT_bishop(s, tb, F);
}

double _jumlah_bishop(const Irisan& s, double F, bool pendek) {
    periksa_irisan(s);
    std::vector<TrigIrisan> tr;
    trig_bishop(s, tr);
    SukuPendek sp;
    const bool tanpa_rq = suku_pendek(s, tr, {}, {}, sp);
    periksa_F(tr.size(), F);
    if (pendek && tanpa_rq && F == F) return jumlah_pendek(sp, tr.size(), F);
    std::vector<TetapBishop> tb;
    tetap_bishop(s, tr, {}, {}, tb);
    return jumlah_bishop(tb, tb.size(), F);
}

HasilMetode bishop(Irisan& s, const std::vector<double>& xmid, double xc, double R, std::span<const double> Kv,
                   std::optional<double> yc, bool* angkur_dipindah) {
    periksa_irisan(s);
    const std::size_t n = ukuran(s.n);
    // Neither raises nor changes the record, so they may come before the moment, which
    // then takes the same sines and cosines instead of asking for them again.
    thread_local std::vector<TrigIrisan> tr;
    trig_bishop(s, tr);
    const double drive = m_drive_diperiksa(s, xmid, xc, yc, tr.data(), n);
    if (!(drive > 1e-6)) return HasilMetode(NaN, false, 5);
    if (!Kv.empty()) periksa_daftar(Kv, s, "fewer vertical seismic coefficients than slices");
    bool& dipindah = angkur_dipindah ? *angkur_dipindah : s._angkur_dipindah;
    // Without an active anchor every anchor force is zero, which the fixed terms take as
    // none at all; the checks and the mark of the anchors' share stay.
    std::vector<double> av;
    if (ada_angkur_aktif(s)) {
        av = _angkur_irisan(s, xmid, dipindah).av;
    } else {
        periksa_xmid(s, xmid);
        dipindah = true;
    }
    // Independent of F: taken once for all iterations.
    const double m_tahan = _m_tahan_perkuatan(s, xc, yc);
    // Without reinforcement and variable loads two of the three divisions of a slice add
    // nothing, and N' does not depend on F; the short terms serve while F is a number.
    thread_local SukuPendek sp;
    const bool tanpa_rq = suku_pendek(s, tr, Kv, av, sp);
    thread_local std::vector<TetapBishop> tb;
    bool tb_isi = false;
    auto penuh = [&]() -> const std::vector<TetapBishop>& {
        if (!tb_isi) {
            tetap_bishop(s, tr, Kv, av, tb);
            tb_isi = true;
        }
        return tb;
    };
    auto tulis_NT = [&](double F) {
        periksa_F(n, F);
        if (tanpa_rq && F == F)
            isi_NT_pendek(s, tr, sp, F);
        else
            isi_NT_bishop(s, penuh(), F);
    };

    double F = 1.0;
    for (int it = 1; it <= 101; ++it) {
        periksa_F(n, F);
        const double res = tanpa_rq && F == F ? jumlah_pendek(sp, n, F) : jumlah_bishop(penuh(), n, F);
        const double F_baru = (res * R + m_tahan) / drive;
        if (std::fabs(F_baru - F) <= 1e-4) {
            tulis_NT(F_baru);
            HasilMetode h(F_baru, true, 0);
            h.iterasi = it;
            return h;
        }
        F = F_baru;
    }
    tulis_NT(F);
    HasilMetode h(F, false, 2);
    h.iterasi = 101;
    return h;
}

// ---------------------------------------------------------------------------------------
// Fellenius / Petterson
// ---------------------------------------------------------------------------------------

HasilMetode fellenius(Irisan& s, const std::vector<double>& xmid, double xc, double R, std::optional<double> yc,
                      bool* angkur_dipindah) {
    periksa_irisan(s);
    const std::size_t n = ukuran(s.n);
    const double drive = _m_drive(s, xmid, xc, yc);
    if (!(drive > 1e-6)) return HasilMetode(NaN, false, 5);
    periksa_xmid(s, xmid);
    const double m_tiang = _m_tahan_perkuatan(s, xc, yc);

    // Piles only decide whether to iterate; their moment is already in m_tiang.
    std::vector<double> tiang(n, 0.0);
    if (s.gaya)
        for (const GayaIrisan& g : *s.gaya) {
            if (g.jenis != "tiang") continue;
            const int i = irisan_di(s, xmid, g.x);
            if (i >= 0) tiang[ukuran(i)] = tiang[ukuran(i)] + g.Fx;
        }
    const AngkurIrisan ang = _angkur_irisan(s, xmid, angkur_dipindah ? *angkur_dipindah : s._angkur_dipindah);
    const std::vector<double>& av = ang.av;
    const std::vector<double>& ah = ang.ah;

    // A NaN counts as non-zero.
    auto ada = [n](const std::vector<double>& v) {
        for (std::size_t i = 0; i < n; ++i)
            if (v[i] != 0.0) return true;
        return false;
    };
    const bool iterasi = ada(tiang) || ada(av) || ada(ah) || ada(s.R) || ada(s.Rx);

    std::vector<TrigIrisan> tr(n);
    for (std::size_t i = 0; i < n; ++i) {
        const SinCos sc = sincos_ingat(s.alpha[i]);
        tr[i] = {sc.cos, sc.sin, tan_ingat(s.phi[i]), s.c[i] * s.l[i]};
    }

    double F = 1.0;
    bool tercapai = false;  // the change of F fell to 1e-4 or less
    const int batas = iterasi ? 100 : 1;
    for (int it = 1; it <= batas; ++it) {
        JumlahNeumaier res;
        for (std::size_t i = 0; i < n; ++i) {
            const TrigIrisan& t = tr[i];
            const double fx = ((s.Wx[i] + s.Fxt[i]) - ah[i]) + bagi_periksa(ah[i] + s.Rx[i], F);
            const double fy = ((s.W[i] + s.Ft[i]) - av[i]) + bagi_periksa(av[i] + s.R[i], F);
            const double v = (fy * t.ca + fx * t.sa) - s.U[i];
            const double N = v < 0.0 ? 0.0 : v;
            s.N[i] = N;
            res.tambah(t.cl + N * t.tf);
        }
        const double F_lalu = F;
        F = (res.hasil() * R + m_tiang) / drive;
        if (std::fabs(F - F_lalu) <= 1e-4) {
            tercapai = true;
            break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) s.T[i] = bagi_periksa(tr[i].cl + s.N[i] * tr[i].tf, F);
    // A direct evaluation needs no tolerance; an iterated one converged only when its
    // change settled. A NaN factor has converged to nothing either way.
    const bool konvergen = !std::isnan(F) && (!iterasi || tercapai);
    return HasilMetode(F, konvergen, konvergen ? 0 : 2);
}

// ---------------------------------------------------------------------------------------
// Shahunyants
// ---------------------------------------------------------------------------------------

namespace {

void periksa_slice(const Irisan& s, int i) {
    periksa_irisan(s);
    if (i < 0 || i >= s.n) throw IndexError("slice index outside the record");
}

AktifPasif aktif_pasif(const Irisan& s, std::size_t i, double k_var) {
    const double a = s.alpha[i];
    const double sn = std::sin(a), cs = std::cos(a);
    double ay = 0.0, ax = 0.0;
    if (s.komp && !s.komp->empty()) {
        if (i >= s.komp->size()) throw IndexError("fewer component records than slices");
        ay = (*s.komp)[i].Ay;
        ax = (*s.komp)[i].Ax;
    }
    const double gV[9] = {s.W[i] - s.Wkv[i], s.Wkv[i],       0.0,   s.Fwy[i], (s.Ft[i] - s.Fwy[i]) - ay,
                          ay,                s.R[i] - s.G[i], s.G[i], s.Q[i] * k_var};
    const double gH[9] = {0.0, s.Wx[i], s.Fxr[i], s.Fwx[i], ((s.Fxt[i] - s.Fxr[i]) - s.Fwx[i]) - ax,
                          ax,  s.Rx[i] - s.Gx[i], s.Gx[i], s.Qx[i] * k_var};
    AktifPasif h;
    for (int g = 0; g < 9; ++g) {
        const double V = gV[g], H = gH[g];
        const double sej = V * sn - H * cs;
        if (sej < 0)
            h.pas = h.pas - sej;
        else
            h.akt = h.akt + sej;  // zero and NaN count as active
        h.nor = h.nor + (H * sn + V * cs);
    }
    return h;
}

GayaAB ab_irisan(const Irisan& s, std::size_t i, double k_var) {
    const AktifPasif ap = aktif_pasif(s, i, k_var);
    const double b = (ap.pas + s.c[i] * s.l[i]) + std::max(0.0, (ap.nor - s.U[i]) * std::tan(s.phi[i]));
    return {ap.nor, ap.akt, b};
}

double k_shah(const Irisan& s, std::size_t i) {
    const double a = s.alpha[i], p = s.phi[i];
    if (std::fabs(std::fabs(a - p) - std::numbers::pi / 2) >= 0.123) return std::fabs(std::cos(p) / std::cos(a - p));
    return 10.0;  // also for a NaN test
}

}  // namespace

AktifPasif _aktif_pasif(const Irisan& s, int i, double k_var) {
    periksa_slice(s, i);
    return aktif_pasif(s, ukuran(i), k_var);
}

GayaAB _ab(const Irisan& s, int i, double k_var) {
    periksa_slice(s, i);
    return ab_irisan(s, ukuran(i), k_var);
}

double _k_shah(const Irisan& s, int i) {
    periksa_slice(s, i);
    return k_shah(s, ukuran(i));
}

HasilMetode shahunyants(Irisan& s, double k_var) {
    periksa_irisan(s);
    const std::size_t n = ukuran(s.n);
    std::vector<GayaAB> ab(n);
    for (std::size_t i = 0; i < n; ++i) ab[i] = ab_irisan(s, i, k_var);
    double sa = 0.0, sb = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double k = k_shah(s, i);
        sb = sb + ab[i].b * k;
        sa = sa + ab[i].a * k;
    }
    const double F = sb / std::max(sa, 1e-4);  // the divisor is at least 1e-4, or NaN
    s.E[0] = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        s.delta[i] = 0.0;
        s.E[i + 1] = s.E[i] + (ab[i].b - ab[i].a * F) * k_shah(s, i);
        const double N = ab[i].nor + (s.E[i] - s.E[i + 1]) * std::sin(s.alpha[i]);
        s.N[i] = N;
        s.T[i] = s.c[i] * s.l[i] + (N - s.U[i]) * std::tan(s.phi[i]);
    }
    s.delta[n] = 0.0;
    // A NaN factor (a NaN force or strength in some slice) is no solution.
    const bool konvergen = !std::isnan(F);
    return HasilMetode(F, konvergen, konvergen ? 0 : 2);
}

}  // namespace kavreno::engine
