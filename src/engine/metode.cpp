#include "metode.hpp"

#include "dasar/errors.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include <emmintrin.h>

namespace kavreno::engine {

namespace {

int jumlah_ikut(const Irisan& s, std::optional<int> m) {
    const int mm = m.value_or(s.n);
    if (mm < 0 || mm > s.n) throw IndexError("number of included slices outside 0..n");
    return mm;
}

// bagi_periksa written where the force and moment steps can inline it: the same quotient,
// and a zero divisor raises the same error, through the one function that words it.
[[gnu::cold, gnu::noinline]] double bagi_nol(double a) { return bagi_periksa(a, 0.0); }
inline double bagi_cek(double a, double b) {
    if (b == 0.0) [[unlikely]]
        return bagi_nol(a);
    return a / b;
}

SinCos sincos_pustaka(double a) { return {std::sin(a), std::cos(a)}; }

bool sama_bit(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The sequences that depend on delta. Each difference is rounded on its own before the
// sine or cosine. With `lama`, the delta the values in t were computed for (with the same
// alpha), a value whose angle has kept its bits is kept: while theta is searched only the
// inner interfaces turn, and the ends' angles stay as they were. Every value is the
// library's sine or cosine of its own angle, so a value kept, copied from a neighbour or
// asked for again has the same bits.
//
// car, sar, cal and sal (the slices' angles against their sides), read by the force
// recursion.
void trig_gaya(int n, const std::vector<double>& alpha, const std::vector<double>& delta, NilaiTrig& t,
               const std::vector<double>* lama = nullptr) {
    const auto un = static_cast<std::size_t>(n);
    auto sama = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    if (lama != nullptr && (lama->size() != un + 1 || t.car.size() != un)) lama = nullptr;
    t.car.resize(un);
    t.sar.resize(un);
    t.cal.resize(un);
    t.sal.resize(un);
    // The sequences are read and written through their first elements: no store below
    // changes a length or moves a sequence.
    const double* const L = lama != nullptr ? lama->data() : nullptr;
    const double* const A = alpha.data();
    const double* const D = delta.data();
    double* const car = t.car.data();
    double* const sar = t.sar.data();
    double* const cal = t.cal.data();
    double* const sal = t.sal.data();
    auto tetap = [&](std::size_t j) { return L != nullptr && sama(L[j], D[j]); };
    // A library function gives the same bits for the same argument: where a slice's two
    // interfaces lean alike (Spencer's one inclination everywhere) the angle of its left side
    // is that of its right side. Each angle here is new to the thread nearly every time (a
    // search step turns them all), so the library is asked directly rather than through the
    // kept values: the same bits.
    for (std::size_t i = 0; i < un; ++i) {
        if (tetap(i + 1)) continue;
        const SinCos r = sincos_pustaka(A[i] - D[i + 1]);
        car[i] = r.cos;
        sar[i] = r.sin;
    }
    for (std::size_t i = 0; i < un; ++i) {
        if (tetap(i)) continue;
        const double a = A[i] - D[i];
        if (sama(a, A[i] - D[i + 1])) {
            cal[i] = car[i];
            sal[i] = sar[i];
        } else {
            const SinCos r = sincos_pustaka(a);
            cal[i] = r.cos;
            sal[i] = r.sin;
        }
    }
}

// cd and sd (the interfaces' own inclinations), read by the moment residual and the force
// recursion's callers; an interface inclined as the one before has its values.
void trig_sisi(int n, const std::vector<double>& delta, NilaiTrig& t, const std::vector<double>* lama = nullptr) {
    const auto un = static_cast<std::size_t>(n);
    auto sama = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    if (lama != nullptr && (lama->size() != un + 1 || t.cd.size() != un + 1)) lama = nullptr;
    t.cd.resize(un + 1);
    t.sd.resize(un + 1);
    const double* const L = lama != nullptr ? lama->data() : nullptr;
    const double* const D = delta.data();
    double* const cd = t.cd.data();
    double* const sd = t.sd.data();
    for (std::size_t j = 0; j <= un; ++j) {
        if (L != nullptr && sama(L[j], D[j])) continue;
        if (j > 0 && sama(D[j], D[j - 1])) {
            cd[j] = cd[j - 1];
            sd[j] = sd[j - 1];
        } else {
            const SinCos r = sincos_pustaka(D[j]);
            cd[j] = r.cos;
            sd[j] = r.sin;
        }
    }
}

void hitung_trig_delta(int n, const std::vector<double>& alpha, const std::vector<double>& delta, NilaiTrig& t,
                       const std::vector<double>* lama = nullptr) {
    trig_gaya(n, alpha, delta, t, lama);
    trig_sisi(n, delta, t, lama);
}

// std::tan(a), kept by the bits of a: the surfaces of a polygonal search share all but a few
// slice inclinations with the one before, some hundreds of them.
double tan_alas(double a) {
    struct Isi {
        std::uint64_t kunci;
        double nilai;
        bool ada;
    };
    thread_local std::array<Isi, 4096> tabel{};
    const std::uint64_t k = std::bit_cast<std::uint64_t>(a);
    Isi& e = tabel[(k * 0x9E3779B97F4A7C15ull) >> 52];
    if (!e.ada || e.kunci != k) {
        e.nilai = std::tan(a);
        e.kunci = k;
        e.ada = true;
    }
    return e.nilai;
}

// tan φ, sin α and cos α of a slice whose α and φ still have the bits slice construction took
// them for are read from `alas` (the record's own table): the same library calls on the same
// arguments, made once.
void hitung_trig(int n, const std::vector<double>& alpha, const std::vector<double>& phi,
                 const std::vector<double>& delta, NilaiTrig& t, const std::vector<TrigAlas>& alas = {}) {
    const auto un = static_cast<std::size_t>(n);
    t.tf.resize(un);
    t.sa.resize(un);
    t.ca.resize(un);
    t.ta.resize(un);
    const std::size_t n_ada = std::min(alas.size(), un);
    auto sama = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    for (std::size_t i = 0; i < un; ++i) t.tf[i] = i < n_ada && sama(alas[i].phi, phi[i]) ? alas[i].tan_phi : std::tan(phi[i]);
    for (std::size_t i = 0; i < un; ++i) {
        if (i < n_ada && sama(alas[i].alpha, alpha[i])) {
            t.sa[i] = alas[i].sin;
            t.ca[i] = alas[i].cos;
        } else {
            t.sa[i] = std::sin(alpha[i]);
            t.ca[i] = std::cos(alpha[i]);
        }
    }
    hitung_trig_delta(n, alpha, delta, t);
    for (std::size_t i = 0; i < un; ++i) t.ta[i] = tan_alas(alpha[i]);
}

// Compared by their bits: an angle of -0.0 has the sine -0.0, one of 0.0 the sine 0.0.
bool trig_cocok(const Irisan& s) {
    const auto& c = s._trig_cache;
    return c && !c->gaya_basi && c->n == s.n && sama_bit(c->delta, s.delta) && sama_bit(c->alpha, s.alpha) &&
           sama_bit(c->phi, s.phi);
}

// The cache holds the values of the record's alpha and phi (those that depend on delta may
// be of another delta).
bool sudut_cocok(const Irisan& s) {
    const auto& c = s._trig_cache;
    return c && c->n == s.n && sama_bit(c->alpha, s.alpha) && sama_bit(c->phi, s.phi) &&
           c->nilai.tf.size() == static_cast<std::size_t>(s.n);
}

// The start of a force recursion over slices 0 .. m - 1: the recursion writes every E[i] with
// i < m and N, T below m; the rest are zero. A zero F fails at the first quotient by F, with
// the forces as they stand then.
[[gnu::always_inline]] inline void mulai_rekursi(int n, double F, int m, double* E, double* N, double* T) {
    for (int j = m; j <= n; ++j) E[j] = 0.0;
    for (int i = m; i < n; ++i) {
        N[i] = 0.0;
        T[i] = 0.0;
    }
    if (m >= 1 && F == 0.0) {
        for (int j = 0; j < m; ++j) E[j] = 0.0;
        bagi_nol(0.0);
    }
}

// The force recursion proper, writing into E, N, T (n + 1 values each), so that a caller
// can solve into buffers of its own without touching the record.
void rekursi_gaya(const Irisan& s, const NilaiTrig& tr, double F, FaktorBeban k, int m, double* E, double* N,
                  double* T, bool alas_tarik) {
    const int n = s.n;
    mulai_rekursi(n, F, m, E, N, T);
    const double lam = s.k_geo;
    // The sequences read through their first elements, once for the whole recursion.
    const double *const Qx = s.Qx.data(), *const Rx = s.Rx.data(), *const Gx = s.Gx.data(), *const Fxt = s.Fxt.data();
    const double *const Wx = s.Wx.data(), *const Q = s.Q.data(), *const R = s.R.data(), *const G = s.G.data();
    const double *const Ft = s.Ft.data(), *const W = s.W.data(), *const U = s.U.data(), *const c = s.c.data();
    const double* const l = s.l.data();
    const double *const car = tr.car.data(), *const sar = tr.sar.data(), *const cal = tr.cal.data();
    const double *const sal = tr.sal.data(), *const sa = tr.sa.data(), *const ca = tr.ca.data();
    const double* const tf = tr.tf.data();
    // F is not zero from here on: each quotient by F is the checked division's.
    for (int i = m - 1; i >= 0; --i) {
        const double H = Qx[i] * k.k_var + (Rx[i] - Gx[i]) / F + Gx[i] * lam + Fxt[i] + Wx[i] * k.k_perm;
        const double V = Q[i] * k.k_var + (R[i] - G[i]) / F + G[i] * lam + Ft[i] + W[i] * k.k_perm;
        const double e1 = E[i + 1];
        const double dorong = (e1 * car[i] + V * sa[i]) - H * ca[i];
        const double N0 = ((H * sa[i] + V * ca[i]) - e1 * sar[i]) - U[i];
        const double cl = c[i] * l[i];
        const double a1 = cl + N0 * tf[i];
        const double b1 = tf[i] * sal[i];
        const double pemb = cal[i] + b1 / F;
        double sisa = dorong - a1 / F;
        double Ei = bagi(sisa, pemb);
        double Nn = Ei * sal[i] + N0;
        if (Nn < 0.0 && !alas_tarik) {
            // No tension on the base: the friction term goes and cohesion alone holds.
            sisa = dorong - cl / F;
            Ei = bagi(sisa, cal[i]);
            Nn = 0.0;
        }
        E[i] = Ei;
        N[i] = Nn;
        T[i] = (cl + Nn * tf[i]) / F;
    }
}

// What the force recursion takes from one slice that does not change while only F does:
// each product and difference as the recursion forms it, so that the recursion below
// gives the bits of rekursi_gaya.
struct TetapGaya {
    double qxk, rgx, gxl, fxt, wxk;  // Qx·k_var, Rx − Gx, Gx·λ, Fxt, Wx·k_perm
    double qk, rg, gl, ft, wk;       // Q·k_var, R − G, G·λ, Ft, W·k_perm
    double car, sar, cal, sal, sa, ca, tf, U, cl, b1;  // b1 = tan φ · sin(α − δ_left)
};

void siapkan_gaya(const Irisan& s, const NilaiTrig& tr, FaktorBeban k, int m, std::vector<TetapGaya>& p) {
    const double lam = s.k_geo;
    p.resize(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        const auto j = static_cast<std::size_t>(i);
        TetapGaya& g = p[j];
        g.qxk = s.Qx[j] * k.k_var;
        g.rgx = s.Rx[j] - s.Gx[j];
        g.gxl = s.Gx[j] * lam;
        g.fxt = s.Fxt[j];
        g.wxk = s.Wx[j] * k.k_perm;
        g.qk = s.Q[j] * k.k_var;
        g.rg = s.R[j] - s.G[j];
        g.gl = s.G[j] * lam;
        g.ft = s.Ft[j];
        g.wk = s.W[j] * k.k_perm;
        g.car = tr.car[j];
        g.sar = tr.sar[j];
        g.cal = tr.cal[j];
        g.sal = tr.sal[j];
        g.sa = tr.sa[j];
        g.ca = tr.ca[j];
        g.tf = tr.tf[j];
        g.U = s.U[j];
        g.cl = s.c[j] * s.l[j];
        g.b1 = tr.tf[j] * tr.sal[j];
    }
}

// rekursi_gaya over slices prepared by siapkan_gaya for the same record, factors and m.
void rekursi_siap(const TetapGaya* p, int n, double F, int m, double* E, double* N, double* T, bool alas_tarik) {
    mulai_rekursi(n, F, m, E, N, T);
    // F is not zero from here on: each quotient by F is the checked division's.
    for (int i = m - 1; i >= 0; --i) {
        const TetapGaya& g = p[i];
        const double H = g.qxk + g.rgx / F + g.gxl + g.fxt + g.wxk;
        const double V = g.qk + g.rg / F + g.gl + g.ft + g.wk;
        const double e1 = E[i + 1];
        const double dorong = (e1 * g.car + V * g.sa) - H * g.ca;
        const double N0 = ((H * g.sa + V * g.ca) - e1 * g.sar) - g.U;
        const double a1 = g.cl + N0 * g.tf;
        const double pemb = g.cal + g.b1 / F;
        double sisa = dorong - a1 / F;
        double Ei = bagi(sisa, pemb);
        double Nn = Ei * g.sal + N0;
        if (Nn < 0.0 && !alas_tarik) {
            // No tension on the base: the friction term goes and cohesion alone holds.
            sisa = dorong - g.cl / F;
            Ei = bagi(sisa, g.cal);
            Nn = 0.0;
        }
        E[i] = Ei;
        N[i] = Nn;
        T[i] = (g.cl + Nn * g.tf) / F;
    }
}

// E[0] of rekursi_siap at four factors at once, in two pairs of lanes, without writing the
// record. Each lane is the scalar recursion's own operations in its order (SSE2 rounds every
// lane as the scalar instruction does, and nothing is fused), so each value has the bits of
// rekursi_siap's E[0] at its factor. No factor may be zero: the recursion's failure there is
// left to rekursi_siap.
void e0_empat(const TetapGaya* p, int m, const double* F, double* hasil, bool alas_tarik) {
    const __m128d Fa = _mm_loadu_pd(F), Fb = _mm_loadu_pd(F + 2);
    const __m128d nol = _mm_setzero_pd();
    __m128d ea = nol, eb = nol;
    for (int i = m - 1; i >= 0; --i) {
        const TetapGaya& g = p[i];
        const __m128d qxk = _mm_set1_pd(g.qxk), rgx = _mm_set1_pd(g.rgx), gxl = _mm_set1_pd(g.gxl);
        const __m128d fxt = _mm_set1_pd(g.fxt), wxk = _mm_set1_pd(g.wxk), qk = _mm_set1_pd(g.qk);
        const __m128d rg = _mm_set1_pd(g.rg), gl = _mm_set1_pd(g.gl), ft = _mm_set1_pd(g.ft), wk = _mm_set1_pd(g.wk);
        const __m128d car = _mm_set1_pd(g.car), sar = _mm_set1_pd(g.sar), cal = _mm_set1_pd(g.cal);
        const __m128d sal = _mm_set1_pd(g.sal), sa = _mm_set1_pd(g.sa), ca = _mm_set1_pd(g.ca);
        const __m128d tf = _mm_set1_pd(g.tf), U = _mm_set1_pd(g.U), cl = _mm_set1_pd(g.cl), b1 = _mm_set1_pd(g.b1);
        auto langkah = [&](__m128d f, __m128d e1) __attribute__((always_inline)) {
            const __m128d H =
                _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_add_pd(qxk, _mm_div_pd(rgx, f)), gxl), fxt), wxk);
            const __m128d V = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_add_pd(qk, _mm_div_pd(rg, f)), gl), ft), wk);
            const __m128d dorong = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(e1, car), _mm_mul_pd(V, sa)), _mm_mul_pd(H, ca));
            const __m128d N0 =
                _mm_sub_pd(_mm_sub_pd(_mm_add_pd(_mm_mul_pd(H, sa), _mm_mul_pd(V, ca)), _mm_mul_pd(e1, sar)), U);
            const __m128d a1 = _mm_add_pd(cl, _mm_mul_pd(N0, tf));
            const __m128d pemb = _mm_add_pd(cal, _mm_div_pd(b1, f));
            __m128d Ei = _mm_div_pd(_mm_sub_pd(dorong, _mm_div_pd(a1, f)), pemb);
            if (!alas_tarik) {
                const __m128d tarik = _mm_cmplt_pd(_mm_add_pd(_mm_mul_pd(Ei, sal), N0), nol);
                if (_mm_movemask_pd(tarik) != 0) {
                    // No tension on the base, in the lanes whose base is in tension.
                    const __m128d lain = _mm_div_pd(_mm_sub_pd(dorong, _mm_div_pd(cl, f)), cal);
                    Ei = _mm_or_pd(_mm_and_pd(tarik, lain), _mm_andnot_pd(tarik, Ei));
                }
            }
            return Ei;
        };
        ea = langkah(Fa, ea);
        eb = langkah(Fb, eb);
    }
    _mm_storeu_pd(hasil, ea);
    _mm_storeu_pd(hasil + 2, eb);
}

// The moment sum of one slice's own forces, groups in their fixed order.
[[gnu::always_inline]] inline double momen_irisan(const Irisan& s, int i, double F, FaktorBeban k) {
    return (((s.M_perm[i] * k.k_perm + s.M_tetap[i]) + bagi_cek(s.M_perk[i] - s.M_geo[i], F)) +
            s.M_geo[i] * s.k_geo) +
           s.M_var[i] * k.k_var;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------------------

namespace {
// The 30 sequence fields in the order of Irisan::medan, named at compile time: code that
// treats them alike reads each at a fixed place.
template <Irisan::Medan... M>
struct DaftarMedan {};
constexpr DaftarMedan<&Irisan::alpha, &Irisan::b, &Irisan::l, &Irisan::c, &Irisan::phi, &Irisan::U, &Irisan::W,
                      &Irisan::Wx, &Irisan::Q, &Irisan::Qx, &Irisan::R, &Irisan::Rx, &Irisan::Ft, &Irisan::Fxt,
                      &Irisan::M_perm, &Irisan::M_tetap, &Irisan::M_perk, &Irisan::G, &Irisan::Gx, &Irisan::M_geo,
                      &Irisan::M_var, &Irisan::Wkv, &Irisan::Fxr, &Irisan::Fwy, &Irisan::Fwx, &Irisan::delta,
                      &Irisan::E, &Irisan::z, &Irisan::N, &Irisan::T>
    SEMUA_MEDAN;

template <Irisan::Medan... M>
constexpr std::array<Irisan::Medan, sizeof...(M)> ke_larik(DaftarMedan<M...>) {
    return {M...};
}

}  // namespace

const std::array<Irisan::Medan, 30>& Irisan::medan() {
    static constexpr std::array<Medan, 30> daftar = ke_larik(SEMUA_MEDAN);
    return daftar;
}

namespace {

// The sequences of one slice record that is no longer read, kept by this thread so that
// the next record takes their storage instead of asking the heap for 30 new arrays; only
// the sequences are kept, so no whole record is made or destroyed for them.
struct Bekas {
    std::array<std::vector<double>, 30> medan;
    bool ada = false;
    // The room of the attached tables, taken on its own by ambil_wadah.
    WadahIrisan wadah;
};
thread_local Bekas bekas;

// The sequences of s handed to the kept ones, field by field in the order of Irisan::medan;
// the fields named at compile time, so each hand-over is a swap at a fixed place.
template <Irisan::Medan... M>
void serahkan(Irisan& s, DaftarMedan<M...>) {
    std::size_t k = 0;
    ((bekas.medan[k++].swap(s.*M)), ...);
}

}  // namespace

void Irisan::daur_ulang(Irisan&& s) {
    if (bekas.ada) return;
    // The kept sequences are empty here (the last record made took them), so a swap hands
    // the storage over without a release to test for.
    serahkan(s, SEMUA_MEDAN);
    bekas.ada = true;
    WadahIrisan& w = bekas.wadah;
    if (s.komp) w.komp.swap(*s.komp);
    if (s.meta) w.meta.swap(*s.meta);
    if (s.E_sisi) w.E_sisi.swap(*s.E_sisi);
    if (s.titik) w.titik.swap(*s.titik);
    w.trig.swap(s._trig_alas);
}

WadahIrisan Irisan::ambil_wadah() {
    WadahIrisan w = std::move(bekas.wadah);
    bekas.wadah = {};
    w.E_sisi.clear();
    w.titik.clear();
    return w;
}

namespace {

// v as `panjang` zeros. Storage that is large enough is cleared in one block: a record is
// made for every surface a search rates, and an element-by-element fill of its 30
// sequences cost more than the rest of making it.
[[gnu::always_inline]] inline void jadi_nol(std::vector<double>& v, std::size_t panjang) {
    if (v.capacity() < panjang) {
        v.assign(panjang, 0.0);
        return;
    }
    v.resize(panjang);
    if (panjang != 0) std::memset(v.data(), 0, panjang * sizeof(double));
}

// Takes the kept sequences (when there are any) into the fields named, then makes every
// one of them `panjang` zeros.
template <Irisan::Medan... M>
void ambil_nolkan(Irisan& s, std::size_t panjang, DaftarMedan<M...>) {
    if (bekas.ada) {
        serahkan(s, DaftarMedan<M...>{});  // s holds no storage yet, so the swap only takes it
        bekas.ada = false;
    }
    ((jadi_nol(s.*M, panjang)), ...);
}

}  // namespace

namespace {

// The sequences kosong_alas_ditulis leaves to its caller, and the others.
constexpr DaftarMedan<&Irisan::alpha, &Irisan::b, &Irisan::l, &Irisan::c, &Irisan::phi, &Irisan::W, &Irisan::Ft,
                      &Irisan::Wkv, &Irisan::M_perm>
    MEDAN_ALAS;
constexpr DaftarMedan<&Irisan::U, &Irisan::Wx, &Irisan::Q, &Irisan::Qx, &Irisan::R, &Irisan::Rx, &Irisan::Fxt,
                      &Irisan::M_tetap, &Irisan::M_perk, &Irisan::G, &Irisan::Gx, &Irisan::M_geo, &Irisan::M_var,
                      &Irisan::Fxr, &Irisan::Fwy, &Irisan::Fwx, &Irisan::delta, &Irisan::E, &Irisan::z, &Irisan::N,
                      &Irisan::T>
    MEDAN_LAIN;

// v of length `panjang` with a zero at its last place; the places before keep whatever
// they hold, for the caller to write.
[[gnu::always_inline]] inline void jadi_panjang(std::vector<double>& v, std::size_t panjang) {
    v.resize(panjang);
    if (panjang != 0) v[panjang - 1] = 0.0;
}

template <Irisan::Medan... M>
void panjangkan(Irisan& s, std::size_t panjang, DaftarMedan<M...>) {
    ((jadi_panjang(s.*M, panjang)), ...);
}

template <Irisan::Medan... M>
void nolkan(Irisan& s, std::size_t panjang, DaftarMedan<M...>) {
    ((jadi_nol(s.*M, panjang)), ...);
}

}  // namespace

void Irisan::kosong_alas_ditulis(Irisan& s, int n) {
    s.n = n;
    const std::size_t panjang = n < 0 ? 0 : static_cast<std::size_t>(n) + 1;
    if (bekas.ada) {
        serahkan(s, SEMUA_MEDAN);
        bekas.ada = false;
    }
    panjangkan(s, panjang, MEDAN_ALAS);
    nolkan(s, panjang, MEDAN_LAIN);
}

Irisan Irisan::kosong(int n) {
    Irisan s;
    s.n = n;
    // A negative n is a misuse; its sequences come out empty.
    const std::size_t panjang = n < 0 ? 0 : static_cast<std::size_t>(n) + 1;
    ambil_nolkan(s, panjang, SEMUA_MEDAN);
    return s;
}

namespace {

// Whether every sequence named has n values: the sequences of Irisan::medan, spelled out so
// that each test reads its sequence at a fixed place (the rigorous methods check the record
// at every step of their searches).
template <Irisan::Medan... M>
bool panjang_semua(const Irisan& s, std::size_t n, DaftarMedan<M...>) {
    return (((s.*M).size() == n) && ...);
}

}  // namespace

void periksa_irisan(const Irisan& s) {
    if (s.n < 0) throw IndexError("slice record with a negative number of slices");
    const std::size_t panjang = static_cast<std::size_t>(s.n) + 1;
    const bool sama = panjang_semua(s, panjang, SEMUA_MEDAN);
    if (!sama) throw IndexError("slice record sequence of the wrong length");
}

void periksa_irisan(const Irisan& s, const std::vector<double>& v) {
    if (s.n < 0 || v.size() != static_cast<std::size_t>(s.n) + 1)
        throw IndexError("boundary list of the wrong length for the slice record");
}

void KeadaanIrisan::simpan(const Irisan& s) {
    delta.assign(s.delta.begin(), s.delta.end());
    E.assign(s.E.begin(), s.E.end());
    N.assign(s.N.begin(), s.N.end());
    T.assign(s.T.begin(), s.T.end());
    z.assign(s.z.begin(), s.z.end());
}

void KeadaanIrisan::pulihkan(Irisan& s) const {
    s.delta.assign(delta.begin(), delta.end());
    s.E.assign(E.begin(), E.end());
    s.N.assign(N.begin(), N.end());
    s.T.assign(T.begin(), T.end());
    s.z.assign(z.begin(), z.end());
}

// ---------------------------------------------------------------------------------------
// Recursions
// ---------------------------------------------------------------------------------------

namespace {

// Every value that depends on delta brought up to the record's delta, for a cache that holds
// the record's alpha and phi: cd and sd hold the values of c.delta, the force values those
// of c.delta_gaya while they are stale and of c.delta otherwise.
void segarkan_delta(CacheTrig& c, const Irisan& s) {
    if (c.gaya_basi) {
        trig_gaya(s.n, s.alpha, s.delta, c.nilai, &c.delta_gaya);
        trig_sisi(s.n, s.delta, c.nilai, &c.delta);
        c.gaya_basi = false;
    } else {
        hitung_trig_delta(s.n, s.alpha, s.delta, c.nilai, &c.delta);
    }
    c.delta.assign(s.delta.begin(), s.delta.end());
}

// _trig for a record its caller has just checked and not changed since.
const NilaiTrig& trig_diperiksa(Irisan& s) {
    if (trig_cocok(s)) return s._trig_cache->nilai;
    // While θ is searched only delta changes; the alpha and phi values are then reused,
    // but only when alpha and phi are unchanged to the bit, so that reuse gives exactly
    // what a recomputation gives.
    if (sudut_cocok(s)) {
        segarkan_delta(*s._trig_cache, s);
        return s._trig_cache->nilai;
    }
    if (!s._trig_cache) s._trig_cache.emplace();
    CacheTrig& c = *s._trig_cache;
    hitung_trig(s.n, s.alpha, s.phi, s.delta, c.nilai, s._trig_alas);
    c.n = s.n;
    c.gaya_basi = false;
    c.delta.assign(s.delta.begin(), s.delta.end());
    c.alpha.assign(s.alpha.begin(), s.alpha.end());
    c.phi.assign(s.phi.begin(), s.phi.end());
    return c.nilai;
}

// For the moment residual, of a record that trig_diperiksa has seen and whose alpha and phi
// have not changed since: cd and sd brought up to the record's delta (each kept where its
// angle kept its bits), and nothing else. The force values are left as they were, stale,
// until a force recursion asks for them: a θ search takes some twenty residuals between
// two recursions, and the recursion needs only those of the θ it settles on.
const NilaiTrig& trig_delta_baru(Irisan& s) {
    CacheTrig& c = *s._trig_cache;
    if (!c.gaya_basi) {
        // The force values hold those of the delta that cd and sd hold now.
        c.delta_gaya.swap(c.delta);
        c.gaya_basi = true;
        trig_sisi(s.n, s.delta, c.nilai, &c.delta_gaya);
    } else {
        trig_sisi(s.n, s.delta, c.nilai, &c.delta);
    }
    if (c.delta.size() == s.delta.size())
        std::copy(s.delta.begin(), s.delta.end(), c.delta.begin());
    else
        c.delta.assign(s.delta.begin(), s.delta.end());
    return c.nilai;
}

// The values the moment residual reads (tf, sa, ca, ta, cd, sd) for the record as it
// stands.
const NilaiTrig& trig_sisi_diperiksa(Irisan& s) {
    if (sudut_cocok(s)) {
        if (sama_bit(s._trig_cache->delta, s.delta)) return s._trig_cache->nilai;
        return trig_delta_baru(s);
    }
    return trig_diperiksa(s);
}

}  // namespace

const NilaiTrig& _trig(Irisan& s) {
    periksa_irisan(s);
    return trig_diperiksa(s);
}

namespace {

// gaya_antar_irisan for a record its caller has checked, with a count mm already checked;
// the searches below change only values of the record, never its lengths, between steps.
void gaya_antar_irisan_diperiksa(Irisan& s, double F, FaktorBeban k, int mm, AturanTarik aturan) {
    const NilaiTrig& tr = trig_diperiksa(s);
    rekursi_gaya(s, tr, F, k, mm, s.E.data(), s.N.data(), s.T.data(), aturan.alas);
}

double residu_momen_diperiksa(Irisan& s, double F, FaktorBeban k, AturanTarik aturan, bool sudut_tetap = false,
                              const double* M_siap = nullptr);

}  // namespace

void gaya_antar_irisan(Irisan& s, double F, FaktorBeban k, std::optional<int> m, AturanTarik aturan) {
    periksa_irisan(s);
    const int mm = jumlah_ikut(s, m);
    gaya_antar_irisan_diperiksa(s, F, k, mm, aturan);
}

std::vector<double> garis_tekanan(const Irisan& s, double F, bool dari_atas, FaktorBeban k, std::optional<int> m) {
    periksa_irisan(s);
    const int n = s.n;
    const auto un = static_cast<std::size_t>(n);
    if (dari_atas) {
        // The record stays untouched: the recursion writes into buffers of its own and
        // takes the trigonometric values from the record's cache only when that is current.
        const int mm = jumlah_ikut(s, m);
        std::vector<double> E(un + 1), N(un + 1), T(un + 1);
        NilaiTrig baru;
        const NilaiTrig* tr = &baru;
        if (trig_cocok(s)) {
            tr = &s._trig_cache->nilai;
        } else if (sudut_cocok(s) && sama_bit(s._trig_cache->delta, s.delta)) {
            // Only the force values are stale (a θ search ended the analysis).
            const CacheTrig& c = *s._trig_cache;
            baru = c.nilai;
            trig_gaya(n, s.alpha, s.delta, baru, &c.delta_gaya);
        } else {
            hitung_trig(n, s.alpha, s.phi, s.delta, baru, s._trig_alas);
        }
        rekursi_gaya(s, *tr, F, k, mm, E.data(), N.data(), T.data(), false);
        return E;
    }
    std::vector<double> E(un + 1, 0.0);
    for (std::size_t i = 0; i < un; ++i) {
        const double a = s.alpha[i];
        const double dl = s.delta[i];
        const double dr = s.delta[i + 1];
        const double tf = std::tan(s.phi[i]);
        const double H = s.Qx[i] * k.k_var + bagi_periksa(s.Rx[i] - s.Gx[i], F) + s.Gx[i] * s.k_geo + s.Fxt[i] +
                         s.Wx[i] * k.k_perm;
        const double V = s.Q[i] * k.k_var + bagi_periksa(s.R[i] - s.G[i], F) + s.G[i] * s.k_geo + s.Ft[i] +
                         s.W[i] * k.k_perm;
        const double cl = s.c[i] * s.l[i];
        const double N0 = (H * std::sin(a) + V * std::cos(a)) - s.U[i];
        const double Dl = std::cos(a - dl) + bagi(tf * std::sin(a - dl), F);
        const double Dr = std::cos(a - dr) + bagi(tf * std::sin(a - dr), F);
        E[i + 1] = bagi((E[i] * Dl - (V * std::sin(a) - H * std::cos(a))) + bagi(cl + N0 * tf, F), Dr);
        if (((E[i] * std::sin(a - dl) + N0) - E[i + 1] * std::sin(a - dr)) < 0.0)
            E[i + 1] = bagi((E[i] * std::cos(a - dl) - (V * std::sin(a) - H * std::cos(a))) + bagi(cl, F),
                            std::cos(a - dr));
    }
    return E;
}

double residu_momen(Irisan& s, double F, FaktorBeban k, AturanTarik aturan) {
    periksa_irisan(s);
    return residu_momen_diperiksa(s, F, k, aturan);
}

namespace {

// With sudut_tetap the caller vouches that trig_diperiksa has seen the record and that its
// alpha and phi have not changed since; M_siap, when given, holds momen_irisan(s, i, F, k)
// of every slice.
double residu_momen_diperiksa(Irisan& s, double F, FaktorBeban k, AturanTarik aturan, bool sudut_tetap,
                              const double* M_siap) {
    const int n = s.n;
    if (n < 1) throw IndexError("the moment residual needs at least one slice");
    const NilaiTrig& tr = sudut_tetap ? trig_delta_baru(s) : trig_sisi_diperiksa(s);
    const auto& cd = tr.cd;
    const auto& sd = tr.sd;
    const auto& ta = tr.ta;
    auto& E = s.E;
    auto& z = s.z;
    z[0] = 0.0;
    z[n] = 0.0;
    // The thrust line ends below the crest boundaries that carry no force at all. A crest
    // slice in tension keeps its moment equation: cutting it away would leave its tensile
    // force in the force balance but not in the moment balance, and the factor of safety
    // would no longer satisfy overall moment equilibrium (on the unsafe side).
    // The drivers' second pass cuts the crest slices in tension away as well.
    int m = n;
    for (int j = n - 1; j >= 1; --j) {
        if (aturan.puncak ? E[j] > EPS12 : std::fabs(E[j]) > EPS12) break;
        --m;
    }
    z[m] = 0.0;
    for (int i = 0; i <= m - 2; ++i) {
        if (std::fabs(E[i + 1]) <= EPS12) {
            z[i + 1] = 0.0;
            continue;
        }
        const double t1 = (cd[i] * z[i] + (s.b[i] / 2.0) * (sd[i] - ta[i] * cd[i])) * E[i];
        const double t2 = ((s.b[i] * E[i + 1]) / 2.0) * (sd[i + 1] - ta[i] * cd[i + 1]);
        const double M = M_siap != nullptr ? M_siap[i] : momen_irisan(s, i, F, k);
        z[i + 1] = bagi_cek((t1 + t2) - M, E[i + 1] * cd[i + 1]);
    }
    const int i = m - 1;
    const double t1 = (cd[m] * (z[m] + (s.b[i] * ta[i]) / 2.0) - (s.b[i] * sd[m]) / 2.0) * E[m];
    const double t2 = ((z[i] - (s.b[i] * ta[i]) / 2.0) * cd[i] + (s.b[i] * sd[i]) / 2.0) * E[i];
    // The whole moment of the slice's own forces, as for every lower slice: a crest slice
    // with reinforcement, water or variable-load moments must balance them too.
    return (t1 - t2) + (M_siap != nullptr ? M_siap[i] : momen_irisan(s, i, F, k));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Searches
// ---------------------------------------------------------------------------------------

namespace {

// The lower bound of the force search: F must stay above tan(δ − α)·tan φ and keep the
// m-alpha term >= 0.2. False: the m-alpha failure, where no factor keeps it. `sa`, `ca` and
// `tf` give slice i's sin α, cos α and tan φ, `tmin` its tan(min(φ, PHI_MAKS)).
template <class Sin, class Cos, class TanPhi, class TanMin>
bool batas_F_dari(const Irisan& s, int mm, Sin sa, Cos ca, TanPhi tf, TanMin tmin, double& fmin_) {
    double fmin = 0.0;
    for (int i = 0; i < mm; ++i) {
        const auto j = static_cast<std::size_t>(i);
        const double t = std::tan(s.delta[j + 1] - s.alpha[j]) * tf(j);
        if (tanda_eps(t - fmin, EPS12) > 0) fmin = t;
        const double C = ca(j) - 0.2;
        const double Y = -sa(j) * tmin(j);
        double kand;
        const int tc = tanda_eps(C, EPS12);
        if (tc == 0) {
            if (tanda_eps(Y, EPS12) >= 0) return false;
            kand = t;
        } else if (tc > 0) {
            kand = std::max(0.0, Y / C);
        } else {
            if (tanda_eps(Y / C, EPS12) < 0) return false;
            kand = t;  // an upper bound on F, which this search does not use
        }
        if (tanda_eps(kand - fmin, EPS12) > 0) fmin = kand;
    }
    fmin_ = fmin;
    return true;
}

bool batas_F(const Irisan& s, int mm, double& fmin_) {
    return batas_F_dari(
        s, mm, [&](std::size_t j) { return std::sin(s.alpha[j]); }, [&](std::size_t j) { return std::cos(s.alpha[j]); },
        [&](std::size_t j) { return std::tan(s.phi[j]); },
        [&](std::size_t j) { return std::tan(std::min(s.phi[j], PHI_MAKS)); }, fmin_);
}

// batas_F with the sines and cosines of the slices' inclinations and the tangents of their
// friction angles read from the record's trigonometric values (the library's for the same
// angles: the same bits); only tan(δ − α) is new at every search.
bool batas_F_trig(const Irisan& s, int mm, const NilaiTrig& tr, double& fmin_) {
    return batas_F_dari(
        s, mm, [&](std::size_t j) { return tr.sa[j]; }, [&](std::size_t j) { return tr.ca[j]; },
        [&](std::size_t j) { return tr.tf[j]; },
        // std::min(φ, PHI_MAKS) is φ unless PHI_MAKS is the smaller.
        [&](std::size_t j) { return PHI_MAKS < s.phi[j] ? std::tan(PHI_MAKS) : tr.tf[j]; }, fmin_);
}

}  // namespace

namespace {

// The fourth lane of a bisection step: the midpoint, the midpoints of both its halves, and
// one of the four midpoints of their halves, the one whose quarter of [a, b] holds the root
// of the chord through (a, Ea) and (b, Eb). It is only a guess of the step after next: a
// factor is taken from a lane only where its bits are those the search asks for, so a wrong
// guess costs the lane and nothing else. Each candidate is formed as the search forms it.
double tebak_cucu(double a, double Ea, double b, double Eb, double l, double m, double r) {
    if (!(Eb != Ea)) return (l + m) / 2.0;
    const double akar = a - Ea * ((b - a) / (Eb - Ea));
    if (!(akar >= l)) return (a + l) / 2.0;
    if (akar < m) return (l + m) / 2.0;
    if (akar < r) return (m + r) / 2.0;
    return (r + b) / 2.0;
}

}  // namespace

HasilFGaya cari_F_gaya(Irisan& s, FaktorBeban k, std::optional<int> m, AturanTarik aturan) {
    periksa_irisan(s);
    const int mm = jumlah_ikut(s, m);
    const NilaiTrig& tr = trig_diperiksa(s);
    double fmin = 0.0;
    if (!batas_F_trig(s, mm, tr, fmin)) return {std::nullopt, true, false};

    // The steps of _cari_F_gaya_urut, the same factors in the same order. The recursion is
    // a chain of divisions from slice to slice, so one recursion at a time waits on each;
    // the factors the next steps may ask for are known before each is asked (the next
    // bracket ends, the midpoint and the midpoints of both its halves), and four of them
    // are taken together in lanes of their own: each value has the bits of its own
    // recursion. The record is written once, at the last factor asked for, as the step by
    // step search leaves it; a factor of zero, whose recursion fails, is left to the
    // recursion itself after the record has been brought to where the search left it.
    thread_local std::vector<TetapGaya> siap;
    siapkan_gaya(s, tr, k, mm, siap);
    double kF[4] = {0.0, 0.0, 0.0, 0.0};
    double kE[4] = {0.0, 0.0, 0.0, 0.0};
    bool ada = false;
    auto ramal = [&](double f0, double f1, double f2, double f3) {
        kF[0] = f0;
        kF[1] = f1;
        kF[2] = f2;
        kF[3] = f3;
        ada = f0 != 0.0 && f1 != 0.0 && f2 != 0.0 && f3 != 0.0;
        if (ada) e0_empat(siap.data(), mm, kF, kE, aturan.alas);
    };
    auto bit = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    auto diramal = [&](double F) {
        if (ada)
            for (int j = 0; j < 4; ++j)
                if (bit(kF[j]) == bit(F)) return true;
        return false;
    };
    auto tulis = [&](double F) {
        rekursi_siap(siap.data(), s.n, F, mm, s.E.data(), s.N.data(), s.T.data(), aturan.alas);
    };
    bool ada_akhir = false, akhir_ditulis = false;
    double F_akhir = 0.0;
    auto e0 = [&](double F) {
        if (ada)
            for (int j = 0; j < 4; ++j)
                if (bit(kF[j]) == bit(F)) {
                    ada_akhir = true;
                    akhir_ditulis = false;
                    F_akhir = F;
                    return kE[j];
                }
        if (ada_akhir && !akhir_ditulis) tulis(F_akhir);
        ada_akhir = true;
        akhir_ditulis = true;
        F_akhir = F;
        tulis(F);
        return s.E[0];
    };
    auto hasil = [&](HasilFGaya h) {
        if (ada_akhir && !akhir_ditulis) tulis(F_akhir);
        return h;
    };

    double Fa = fmin + 0.001;
    {
        const double f1 = Fa + 1.0, f2 = f1 + 1.0;
        ramal(Fa, f1, f2, f2 + 1.0);
    }
    double Ea = e0(Fa);
    double Fb = Fa;
    double Eb = Ea;
    for (;;) {
        Fb = Fb + 1.0;
        if (!diramal(Fb)) {
            const double f1 = Fb + 1.0, f2 = f1 + 1.0;
            ramal(Fb, f1, f2, f2 + 1.0);
        }
        Eb = e0(Fb);
        if (tanda_eps(Eb * Ea, EPS12) < 0) break;
        if (tanda_eps(Fb - 100.0, EPS12) > 0) break;
    }
    if (tanda_eps(Fb - 100.0, EPS12) > 0) return hasil({Fb, false, true});

    for (int it = 1;; ++it) {
        const double Fm = (Fa + Fb) / 2.0;
        if (!diramal(Fm)) {
            const double Fl = (Fa + Fm) / 2.0, Fr = (Fm + Fb) / 2.0;
            ramal(Fm, Fl, Fr, tebak_cucu(Fa, Ea, Fb, Eb, Fl, Fm, Fr));
        }
        const double Em = e0(Fm);
        const bool selesai = tanda_eps(Em, 0.0001) == 0 && tanda_eps(Fb - Fa, 0.0001) == 0;
        if (tanda_eps(Em * Ea, EPS12) < 0) {
            Fb = Fm;
            Eb = Em;
        } else {
            Fa = Fm;
            Ea = Em;
        }
        if (it > 1000) return hasil({Fb, false, true});
        if (selesai) return hasil({Fm, false, false});
    }
}

HasilFGaya _cari_F_gaya_urut(Irisan& s, FaktorBeban k, std::optional<int> m, AturanTarik aturan) {
    periksa_irisan(s);
    const int mm = jumlah_ikut(s, m);

    double fmin = 0.0;
    if (!batas_F(s, mm, fmin)) return {std::nullopt, true, false};

    // Every step below changes only the forces of the record, never its angles: the
    // trigonometric values are checked once for the whole search.
    const NilaiTrig& tr = trig_diperiksa(s);
    thread_local std::vector<TetapGaya> siap;
    siapkan_gaya(s, tr, k, mm, siap);
    auto e0 = [&](double F) {
        rekursi_siap(siap.data(), s.n, F, mm, s.E.data(), s.N.data(), s.T.data(), aturan.alas);
        return s.E[0];
    };

    double Fa = fmin + 0.001;
    double Ea = e0(Fa);
    double Fb = Fa;
    for (;;) {
        Fb = Fb + 1.0;
        const double Eb = e0(Fb);
        if (tanda_eps(Eb * Ea, EPS12) < 0) break;
        if (tanda_eps(Fb - 100.0, EPS12) > 0) break;
    }
    if (tanda_eps(Fb - 100.0, EPS12) > 0) return {Fb, false, true};

    for (int it = 1;; ++it) {
        const double Fm = (Fa + Fb) / 2.0;
        const double Em = e0(Fm);
        const bool selesai = tanda_eps(Em, 0.0001) == 0 && tanda_eps(Fb - Fa, 0.0001) == 0;
        if (tanda_eps(Em * Ea, EPS12) < 0) {
            Fb = Fm;
        } else {
            Fa = Fm;
            Ea = Em;
        }
        if (it > 1000) return {Fb, false, true};
        if (selesai) return {Fm, false, false};
    }
}

namespace {

// The moment residual of residu_momen_diperiksa at four inclination scales at once (delta_i
// = f_i·θ inside, the ends as the record has them), in two pairs of lanes as in e0_empat,
// for a record whose cache holds its alpha (ta) and whose slices' own moments are M: nothing
// of the record is written. Each lane's sines and cosines are the library's of its own
// angles and each lane takes the scalar residual's operations in its order, so each value
// has the bits of the residual at its scale. bisa[j] is false where lane j meets a zero
// divisor (the residual's failure, left to it).
// The interfaces' inclinations of one θ search fall into runs of equal f (Spencer's one run
// inside): where two f have the same bits so have their products with θ, and so have their
// sines and cosines.
struct RunTheta {
    std::vector<std::size_t> awal;  // the first inner interface of each run, ascending
    SinCos ujung0, ujung_n;         // of the record's end inclinations, which no step changes
};

void residu_empat(const Irisan& s, const std::vector<double>& f, const RunTheta& run, const NilaiTrig& tr,
                  const double* M, const double* th, AturanTarik aturan, double* hasil, bool* bisa,
                  double* z4 = nullptr) {
    const int n = s.n;
    const auto un = static_cast<std::size_t>(n);
    thread_local std::vector<double> cd4, sd4;
    cd4.resize(4 * (un + 1));
    sd4.resize(4 * (un + 1));
    // The sequences of the four lanes side by side: lane L of interface j at 4·j + L.
    auto isi = [&](std::size_t j0, std::size_t j1, const double* c, const double* sn) {
        const __m128d c01 = _mm_loadu_pd(c), c23 = _mm_loadu_pd(c + 2);
        const __m128d s01 = _mm_loadu_pd(sn), s23 = _mm_loadu_pd(sn + 2);
        for (std::size_t j = j0; j < j1; ++j) {
            _mm_storeu_pd(&cd4[4 * j], c01);
            _mm_storeu_pd(&cd4[4 * j + 2], c23);
            _mm_storeu_pd(&sd4[4 * j], s01);
            _mm_storeu_pd(&sd4[4 * j + 2], s23);
        }
    };
    {
        const double c[4] = {run.ujung0.cos, run.ujung0.cos, run.ujung0.cos, run.ujung0.cos};
        const double sn[4] = {run.ujung0.sin, run.ujung0.sin, run.ujung0.sin, run.ujung0.sin};
        isi(0, 1, c, sn);
        const double cn[4] = {run.ujung_n.cos, run.ujung_n.cos, run.ujung_n.cos, run.ujung_n.cos};
        const double snn[4] = {run.ujung_n.sin, run.ujung_n.sin, run.ujung_n.sin, run.ujung_n.sin};
        isi(un, un + 1, cn, snn);
    }
    for (std::size_t r = 0; r < run.awal.size(); ++r) {
        const std::size_t j0 = run.awal[r], j1 = r + 1 < run.awal.size() ? run.awal[r + 1] : un;
        double c[4], sn[4];
        for (int L = 0; L < 4; ++L) {
            const SinCos v = sincos_pustaka(f[j0] * th[L]);
            c[L] = v.cos;
            sn[L] = v.sin;
        }
        isi(j0, j1, c, sn);
    }
    const double* const E = s.E.data();
    const double* const b = s.b.data();
    const double* const ta = tr.ta.data();
    const double* const cd = cd4.data();
    const double* const sd = sd4.data();
    auto muat = [](const double* v, int j, int h) { return _mm_loadu_pd(v + 4 * static_cast<std::size_t>(j) + h); };
    int m = n;
    for (int j = n - 1; j >= 1; --j) {
        if (aturan.puncak ? E[j] > EPS12 : std::fabs(E[j]) > EPS12) break;
        --m;
    }
    const __m128d nol = _mm_setzero_pd(), dua = _mm_set1_pd(2.0);
    __m128d za = nol, zb = nol, gagal_a = _mm_cmpneq_pd(nol, nol), gagal_b = gagal_a;
    // z of boundary i + 1 in every lane, from z of boundary i.
    auto hitung_z = [&](int i) __attribute__((always_inline)) {
        const __m128d Ei = _mm_set1_pd(E[i]), Ei1 = _mm_set1_pd(E[i + 1]);
        const __m128d tai = _mm_set1_pd(ta[i]), Mi = _mm_set1_pd(M[i]);
        // Shared by the lanes: taken once, as the scalar residual takes them.
        const __m128d b2 = _mm_set1_pd(b[i] / 2.0), bE2 = _mm_set1_pd((b[i] * E[i + 1]) / 2.0);
        auto langkah = [&](__m128d z, int h, __m128d& gagal) __attribute__((always_inline)) {
            const __m128d c0 = muat(cd, i, h), s0 = muat(sd, i, h), c1 = muat(cd, i + 1, h), s1 = muat(sd, i + 1, h);
            const __m128d t1 =
                _mm_mul_pd(_mm_add_pd(_mm_mul_pd(c0, z), _mm_mul_pd(b2, _mm_sub_pd(s0, _mm_mul_pd(tai, c0)))), Ei);
            const __m128d t2 = _mm_mul_pd(bE2, _mm_sub_pd(s1, _mm_mul_pd(tai, c1)));
            const __m128d pembagi = _mm_mul_pd(Ei1, c1);
            gagal = _mm_or_pd(gagal, _mm_cmpeq_pd(pembagi, nol));
            return _mm_div_pd(_mm_sub_pd(_mm_add_pd(t1, t2), Mi), pembagi);
        };
        za = langkah(za, 0, gagal_a);
        zb = langkah(zb, 2, gagal_b);
    };
    if (z4 != nullptr) std::fill(z4, z4 + 4 * (un + 1), 0.0);
    for (int i = 0; i <= m - 2; ++i) {
        if (std::fabs(E[i + 1]) <= EPS12) {
            za = nol;
            zb = nol;
        } else {
            hitung_z(i);
        }
        if (z4 != nullptr) {
            _mm_storeu_pd(z4 + 4 * static_cast<std::size_t>(i + 1), za);
            _mm_storeu_pd(z4 + 4 * static_cast<std::size_t>(i + 1) + 2, zb);
        }
    }
    const int i = m - 1;
    const __m128d Ei = _mm_set1_pd(E[i]), Em = _mm_set1_pd(E[m]), bi = _mm_set1_pd(b[i]);
    const __m128d bta2 = _mm_set1_pd((b[i] * ta[i]) / 2.0), Mi = _mm_set1_pd(M[i]);
    // The thrust line ends at 0.0 on boundary m, added as the scalar residual adds it.
    auto akhir = [&](__m128d z, int h) {
        const __m128d cm = muat(cd, m, h), sm = muat(sd, m, h), ci = muat(cd, i, h), si = muat(sd, i, h);
        const __m128d t1 =
            _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(cm, _mm_add_pd(nol, bta2)), _mm_div_pd(_mm_mul_pd(bi, sm), dua)), Em);
        const __m128d t2 =
            _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(z, bta2), ci), _mm_div_pd(_mm_mul_pd(bi, si), dua)), Ei);
        return _mm_add_pd(_mm_sub_pd(t1, t2), Mi);
    };
    _mm_storeu_pd(hasil, akhir(za, 0));
    _mm_storeu_pd(hasil + 2, akhir(zb, 2));
    const int ga = _mm_movemask_pd(gagal_a), gb = _mm_movemask_pd(gagal_b);
    bisa[0] = (ga & 1) == 0;
    bisa[1] = (ga & 2) == 0;
    bisa[2] = (gb & 1) == 0;
    bisa[3] = (gb & 2) == 0;
}

// cari_theta, with the residuals at the scales the next steps may ask for taken four at a
// time (lajur) or one at a time, each written into the record (the search as it was).
HasilTheta cari_theta_dengan(Irisan& s, const std::vector<double>& f, double theta0, double F, FaktorBeban k,
                             AturanTarik aturan, bool lajur) {
    periksa_irisan(s);
    periksa_irisan(s, f);
    const int n = s.n;
    // Only delta changes from step to step: after the first step the record's alpha and phi
    // are those its trigonometric cache was checked against.
    bool diperiksa = false;
    // The slices' own moments depend on F and the record's forces alone, which no step
    // changes: taken once. (With F zero they are left to the steps, which fail as they did.)
    thread_local std::vector<double> momen;
    const double* M_siap = nullptr;
    if (F != 0.0) {
        momen.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) momen[static_cast<std::size_t>(i)] = momen_irisan(s, i, F, k);
        M_siap = momen.data();
    }
    auto res_urut = [&](double th) {
        for (int i = 1; i <= n - 1; ++i) s.delta[i] = f[i] * th;
        const double r = residu_momen_diperiksa(s, F, k, aturan, diperiksa, M_siap);
        diperiksa = true;
        return r;
    };
    // The lanes, as in cari_F_gaya: the steps below are those of the search one residual at
    // a time, the same scales in the same order; a residual is taken from the lanes when
    // they hold its scale, and the record is written at the last scale asked for, as that
    // search leaves it (before a residual that fails, too).
    // Where the inclinations vary from interface to interface (Morgenstern-Price) every lane
    // needs a sine and cosine per interface, as many as the residuals save: one at a time.
    thread_local RunTheta run;
    run.awal.clear();
    auto bit = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (int j = 1; j <= n - 1; ++j)
        if (j == 1 || bit(f[static_cast<std::size_t>(j)]) != bit(f[static_cast<std::size_t>(j) - 1]))
            run.awal.push_back(static_cast<std::size_t>(j));
    const bool pakai = lajur && M_siap != nullptr && n >= 1 && run.awal.size() <= 1 + static_cast<std::size_t>(n) / 8;
    if (pakai) {
        trig_sisi_diperiksa(s);
        diperiksa = true;
        run.ujung0 = sincos_pustaka(s.delta[0]);
        run.ujung_n = sincos_pustaka(s.delta[static_cast<std::size_t>(n)]);
    }
    double kT[4] = {0.0, 0.0, 0.0, 0.0};
    double kR[4] = {0.0, 0.0, 0.0, 0.0};
    bool kB[4] = {false, false, false, false};
    auto cari_lajur = [&](double th) {
        for (int j = 0; j < 4; ++j)
            if (kB[j] && bit(kT[j]) == bit(th)) return j;
        return -1;
    };
    auto ramal = [&](double t0, double t1, double t2, double t3) {
        if (!pakai) return;
        kT[0] = t0;
        kT[1] = t1;
        kT[2] = t2;
        kT[3] = t3;
        residu_empat(s, f, run, s._trig_cache->nilai, M_siap, kT, aturan, kR, kB);
    };
    bool ada_akhir = false, akhir_ditulis = false;
    double th_akhir = 0.0;
    auto res = [&](double th) {
        if (const int j = cari_lajur(th); j >= 0) {
            ada_akhir = true;
            akhir_ditulis = false;
            th_akhir = th;
            return kR[j];
        }
        if (ada_akhir && !akhir_ditulis) res_urut(th_akhir);
        ada_akhir = true;
        akhir_ditulis = true;
        th_akhir = th;
        return res_urut(th);
    };
    auto hasil = [&](HasilTheta h) {
        if (ada_akhir && !akhir_ditulis) res_urut(th_akhir);
        return h;
    };

    const double langkah = 0x1.657184ae74487p-4;  // radians(5.0) = 0.08726646259971647
    double ta = theta0, tb = theta0, th_hasil = theta0;
    bool pertama = true, henti = false;
    double best_t = 0.0, best_r = 0.0;
    double ra = 0.0, rb = 0.0;
    for (;;) {
        // The ends move by repeated steps, not theta0 ± k·step, and the range is tested
        // before anything is evaluated there.
        ta = ta - langkah;
        tb = langkah + tb;
        if (tanda_eps(tb - 1.5, EPS12) > 0 || tanda_eps(ta + 1.5, EPS12) < 0) return hasil({theta0, true});
        if (cari_lajur(ta) < 0 || cari_lajur(tb) < 0) ramal(ta, tb, ta - langkah, langkah + tb);
        ra = res(ta);
        rb = res(tb);
        if (pertama) {
            best_r = std::fabs(ra);
            best_t = ta;
            if (tanda_eps(std::fabs(rb) - best_r, EPS12) < 0) {
                best_r = std::fabs(rb);
                best_t = tb;
            }
            pertama = false;
        } else {
            bool baik = false;
            if (tanda_eps(std::fabs(ra) - best_r, EPS12) < 0) {
                best_r = std::fabs(ra);
                best_t = ta;
                baik = true;
            }
            if (tanda_eps(std::fabs(rb) - best_r, EPS12) < 0) {
                best_r = std::fabs(rb);
                best_t = tb;
                baik = true;
            }
            if (!baik) {
                th_hasil = best_t;
                henti = true;
            }
        }
        if (tanda_eps(ra * rb, EPS12) < 0 || henti) break;
    }
    if (!(tanda_eps(ra * rb, EPS12) < 0)) {
        // Widening stopped improving without a sign change. A NaN best residual means no
        // end was ever measured; that is no solution, however small the others looked.
        if (std::isnan(best_r)) return hasil({theta0, true});
        return hasil({th_hasil, false});
    }

    for (int it = 1;; ++it) {
        const double tm = (ta + tb) / 2.0;
        if (cari_lajur(tm) < 0) {
            const double tl = (ta + tm) / 2.0, tr = (tm + tb) / 2.0;
            ramal(tm, tl, tr, tebak_cucu(ta, ra, tb, rb, tl, tm, tr));
        }
        const double rm = res(tm);
        const bool selesai = tanda_eps(rm, 0.0001) == 0 && tanda_eps(tb - ta, 1e-05) == 0;
        if (tanda_eps(rm * ra, EPS12) < 0) {
            tb = tm;
            rb = rm;
        } else {
            ta = tm;
            ra = rm;
        }
        if (it > 1000) return hasil({tb, true});
        if (selesai) return hasil({tm, false});
    }
}

}  // namespace

HasilTheta cari_theta(Irisan& s, const std::vector<double>& f, double theta0, double F, FaktorBeban k,
                      AturanTarik aturan) {
    return cari_theta_dengan(s, f, theta0, F, k, aturan, true);
}

void _e0_lajur(Irisan& s, FaktorBeban k, int m, const double* F, double* E0, AturanTarik aturan) {
    periksa_irisan(s);
    const int mm = jumlah_ikut(s, m);
    for (int j = 0; j < 4; ++j)
        if (F[j] == 0.0) throw IndexError("the lanes take no factor of zero");
    std::vector<TetapGaya> siap;
    siapkan_gaya(s, trig_diperiksa(s), k, mm, siap);
    e0_empat(siap.data(), mm, F, E0, aturan.alas);
}

void _residu_lajur(Irisan& s, const std::vector<double>& f, const double* th, double F, FaktorBeban k,
                   AturanTarik aturan, double* r, bool* bisa, double* z4) {
    periksa_irisan(s);
    periksa_irisan(s, f);
    const int n = s.n;
    if (n < 1 || F == 0.0) throw IndexError("the lanes need a slice and a factor that is not zero");
    std::vector<double> M(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) M[static_cast<std::size_t>(i)] = momen_irisan(s, i, F, k);
    RunTheta run;
    for (int j = 1; j <= n - 1; ++j)
        if (j == 1 || std::bit_cast<std::uint64_t>(f[static_cast<std::size_t>(j)]) !=
                          std::bit_cast<std::uint64_t>(f[static_cast<std::size_t>(j) - 1]))
            run.awal.push_back(static_cast<std::size_t>(j));
    run.ujung0 = sincos_pustaka(s.delta[0]);
    run.ujung_n = sincos_pustaka(s.delta[static_cast<std::size_t>(n)]);
    residu_empat(s, f, run, trig_sisi_diperiksa(s), M.data(), th, aturan, r, bisa, z4);
}

HasilTheta _cari_theta_urut(Irisan& s, const std::vector<double>& f, double theta0, double F, FaktorBeban k,
                            AturanTarik aturan) {
    return cari_theta_dengan(s, f, theta0, F, k, aturan, false);
}

HasilLoop _loop_rigorous(Irisan& s, const std::vector<double>& f, double theta0, bool mp, FaktorBeban k,
                         double F0, AturanTarik aturan) {
    periksa_irisan(s);
    periksa_irisan(s, f);
    const int n = s.n;
    double F = F0, theta = theta0;
    for (int it = 1;; ++it) {
        const double Fp = F, thp = theta;
        for (int i = 1; i <= n - 1; ++i) s.delta[i] = mp ? f[i] * theta : theta;
        const HasilFGaya hf = cari_F_gaya(s, k, std::nullopt, aturan);
        if (hf.gagal_ma) return {F, theta, true, true};
        F = *hf.F;
        const HasilTheta ht = cari_theta(s, f, theta, F, k, aturan);
        theta = ht.theta;
        const bool gagal = hf.gagal_konvergen || ht.gagal;
        if (tanda_eps(Fp - F, 0.0001) == 0 && tanda_eps(thp - theta, 1e-05) == 0) return {F, theta, gagal, false};
        if (it > 100) return {F, theta, true, false};
    }
}

// ---------------------------------------------------------------------------------------
// Drivers
// ---------------------------------------------------------------------------------------

namespace {

// One Spencer trial or Morgenstern-Price kind: the rigorous iteration from θ0 and F = 0,
// bisected over the geotextile factor when it fails with geotextiles present.
struct HasilPercobaan {
    HasilLoop r;
    double lam = 1.0;
};

HasilPercobaan percobaan_rigorous(Irisan& s, const std::vector<double>& f, double theta0, bool mp,
                                  FaktorBeban k, AturanTarik aturan) {
    s.delta[0] = 0.0;
    s.delta[static_cast<std::size_t>(s.n)] = 0.0;
    s.k_geo = 1.0;
    HasilPercobaan h{_loop_rigorous(s, f, theta0, mp, k, 0.0, aturan), 1.0};
    if (h.r.gagal_ma) return h;
    if (h.r.gagal && s.ada_geo) {
        auto jalan = [&](double F0) { return _loop_rigorous(s, f, theta0, mp, k, F0, aturan); };
        const HasilBiseksi b = _biseksi_geo(s, jalan, h.r.F);
        // The m-alpha flag of a bisection run is not an m-alpha failure of the trial.
        h.r = {b.r.F, b.r.theta, b.r.gagal, false};
        h.lam = b.lam;
    }
    return h;
}

// The outcome of one trial of a rigorous driver when it ends the driver: an m-alpha
// failure, or a converged and acceptable factor; nothing when the next trial follows.
std::optional<HasilMetode> hasil_percobaan(const HasilPercobaan& p, int nomor) {
    const HasilLoop& r = p.r;
    if (r.gagal_ma) {
        HasilMetode h(r.F, false, 2);
        h.theta = r.theta;
        return h;
    }
    if (!r.gagal && _akhir(r.F)) {
        HasilMetode h(r.F, true, 0);
        h.theta = r.theta;
        h.lam = p.lam;
        h.percobaan = nomor;
        return h;
    }
    return std::nullopt;
}

// A rigorous driver over its list of starts. `coba`(j, aturan) runs start j (0-based) and
// returns its HasilPercobaan; `nomor`(j) is the number the result reports for it.
//
// The first pass keeps every slice in force equilibrium and every crest slice in the
// moment balance. When no start gives a solution there (and none ends the driver with an
// m-alpha failure), the list is run once more with the thrust line ending at the first
// crest boundary in tension: on some surfaces, notably φ = 0 circles, force and moment
// equilibrium have no common factor at all, and a search must still be able to move on
// from such a surface. A solution of that second pass is marked. When the second pass
// finds nothing either, the record goes back to the state the first pass left.
template <class Coba, class Nomor>
HasilMetode jalankan_driver(Irisan& s, std::size_t banyak, Coba&& coba, Nomor&& nomor) {
    HasilLoop r;
    for (std::size_t j = 0; j < banyak; ++j) {
        const HasilPercobaan p = coba(j, TARIK_DRIVER);
        r = p.r;
        if (auto h = hasil_percobaan(p, nomor(j))) return *h;
    }
    KeadaanIrisan keadaan;
    keadaan.simpan(s);
    for (std::size_t j = 0; j < banyak; ++j) {
        const HasilPercobaan p = coba(j, TARIK_DRIVER_POTONG);
        if (p.r.gagal_ma) break;
        if (auto h = hasil_percobaan(p, nomor(j))) {
            h->puncak_dipotong = true;
            return *h;
        }
    }
    keadaan.pulihkan(s);
    s.k_geo = 1.0;
    HasilMetode h(r.F, false, 2);
    h.theta = r.theta;
    return h;
}

}  // namespace

HasilMetode spencer(Irisan& s, FaktorBeban k) {
    periksa_irisan(s);
    const std::vector<double> f(static_cast<std::size_t>(s.n) + 1, 1.0);
    return jalankan_driver(
        s, THETA_AWAL.size(),
        [&](std::size_t j, AturanTarik aturan) { return percobaan_rigorous(s, f, THETA_AWAL[j], false, k, aturan); },
        [](std::size_t j) { return static_cast<int>(j) + 1; });
}
std::vector<double> fungsi_mp(const std::vector<double>& xb, int jenis) {
    if (xb.empty()) throw IndexError("interslice function of an empty boundary list");
    const auto [a, b] = (jenis >= 0 && jenis < static_cast<int>(MP_BENTUK.size()))
                            ? MP_BENTUK[static_cast<std::size_t>(jenis)]
                            : std::pair<double, double>{0.0, 0.0};
    const double x0 = xb.front();
    const double x1 = xb.back();
    std::vector<double> f;
    f.reserve(xb.size());
    for (double x : xb) {
        if (std::fabs(x - x0) <= 1e-06 || std::fabs(x - x1) <= 1e-06) {
            f.push_back(0.0);
            continue;
        }
        const double xi = std::fabs(bagi_periksa(x - x0, x1 - x0));
        // Every exponent goes through pow: 0.5 is not a square root and 2.0 not a product.
        f.push_back(pangkat(std::fabs(std::sin(std::numbers::pi * pangkat(xi, a))), b));
    }
    return f;
}

std::vector<int> urutan_mp(int jenis) {
    std::vector<int> urutan{jenis};
    for (int j = 1; j <= 6; ++j)
        if (j != jenis) urutan.push_back(j);
    return urutan;
}

HasilMetode morgenstern_price(Irisan& s, const std::vector<double>& xb, int jenis, FaktorBeban k) {
    periksa_irisan(s);
    const std::vector<int> urutan = urutan_mp(jenis);
    std::vector<std::vector<double>> fungsi;
    fungsi.reserve(urutan.size());
    return jalankan_driver(
        s, urutan.size(),
        [&](std::size_t j, AturanTarik aturan) {
            // Each kind's function is evaluated once, when the first pass reaches it.
            if (fungsi.size() <= j) {
                fungsi.push_back(fungsi_mp(xb, urutan[j]));
                periksa_irisan(s, fungsi.back());
            }
            return percobaan_rigorous(s, fungsi[j], 0.0, true, k, aturan);
        },
        [&](std::size_t j) { return urutan[j]; });
}

}  // namespace kavreno::engine
