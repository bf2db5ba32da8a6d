#include "sarma.hpp"

#include "dasar/errors.hpp"
#include "irisan_kuat.hpp"
#include "sarma_dalam.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

namespace kavreno::engine {

using namespace sarma_dalam;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

const char* const BUKAN_POLIGON = "The Sarma method needs a polygonal slip surface.";

const char* const TANPA_KH =
    "The Sarma method needs a horizontal seismic coefficient other than zero when the seismic coefficients "
    "vary with height.";

}  // namespace

// ---------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------

BingkaiSarma::BingkaiSarma(int n, int sebaran) : n_(n), sebaran_(sebaran) {
    if (n < 0) throw IndexError("A Sarma frame cannot have a negative number of sides.");
    isi_.assign(URUTAN.size() * lebar(), 0.0);
    std::span<double> f = (*this)[slot::FAKTOR];
    for (double& v : f) v = 1.0;
}

std::size_t BingkaiSarma::tempat(int kunci) {
    for (std::size_t k = 0; k < URUTAN.size(); ++k)
        if (URUTAN[k] == kunci) return k;
    throw KeyError("The Sarma frame has no key " + std::to_string(kunci) + ".");
}

// ---------------------------------------------------------------------------------------
// Critical acceleration
// ---------------------------------------------------------------------------------------

namespace {

// The working lists of one kc call, kept per thread so that the many calls of a search
// allocate nothing once they have grown.
struct KerjaKc {
    std::vector<double> fs, fb, lam, cs, phs, cb, phb, Rs, S, a, p, e;
    void siapkan(int n) {
        const std::size_t m = static_cast<std::size_t>(n) + 1;
        for (std::vector<double>* v : {&fs, &fb, &lam, &cs, &phs, &cb, &phb, &Rs, &S, &a, &p, &e}) v->assign(m, 0.0);
    }
};

}  // namespace

double _kc_asal(BingkaiSarma& fr, double F) {
    using namespace slot;
    const int n = fr.n();
    if (n < 1) throw IndexError("A Sarma frame needs at least one side.");
    const std::span<const double> cC_S = fr[C_S], cPHI_S = fr[PHI_S], cD = fr[D], cPW = fr[PW], cDELTA = fr[DELTA];
    const std::span<const double> cC_B = fr[C_B], cPHI_B = fr[PHI_B], cB = fr[B], cALPHA = fr[ALPHA], cU = fr[U];
    const std::span<const double> cKV = fr[KV], cW = fr[W], cFAKTOR = fr[FAKTOR], cH_F = fr[H_F], cV_F = fr[V_F];
    std::array<std::span<const double>, 5> gH;
    for (std::size_t j = 0; j < gH.size(); ++j) gH[j] = fr[H_[j]];
    std::array<std::span<const double>, 6> gV;
    for (std::size_t j = 0; j < gV.size(); ++j) gV[j] = fr[V_[j]];
    const std::span<double> vE = fr[E], vX = fr[X], vN = fr[N], vT = fr[T];

    thread_local KerjaKc k;
    k.siapkan(n);
    for (int s = 0; s <= n; ++s) k.fs[s] = 1.0;
    for (int i = 0; i <= n - 1; ++i) {
        k.fb[i] = 1.0;
        k.lam[i] = fr.sebaran() == 2 ? cFAKTOR[i] : 1.0;
    }
    const int m = n - 1;  // the crest block

    // The factored strength of side s (cs, phs) and block i (cb, phb).
    auto sisi = [&](int s) {
        k.cs[s] = bagi0(cC_S[s], F);
        k.phs[s] = std::atan(bagi0(tan_(cPHI_S[s]), F)) * k.fs[s];
    };
    auto alas = [&](int i) {
        k.cb[i] = bagi0(cC_B[i], F);
        k.phb[i] = std::atan(bagi0(tan_(cPHI_B[i]), F)) * k.fb[i];
    };
    auto Hs = [&](int i) {
        return ((((gH[0][i] + gH[1][i]) + gH[2][i]) + bagi0(cH_F[i], F)) + gH[3][i]) + gH[4][i];
    };
    auto Vs = [&](int i) {
        return (((((gV[0][i] + gV[1][i]) + gV[2][i]) + bagi0(cV_F[i], F)) + gV[3][i]) + gV[4][i]) + gV[5][i];
    };
    auto sigma_H = [&](int i) {
        const double h[5] = {gH[0][i], gH[1][i], gH[2][i], gH[3][i], gH[4][i]};
        return jumlah_kompensasi(h, 5);
    };

    for (;;) {
        bool ulang = false;
        for (int i = 1; i <= n - 1; ++i) {
            sisi(i);
            alas(i);
        }
        sisi(n);
        // The strength terms of every lower side and every base, for this pass.
        for (int i = 0; i <= m; ++i) {
            k.Rs[i] = (k.cs[i] * cD[i]) - (tan_(k.phs[i]) * cPW[i]);
            const double kohesi = bagi0(k.cb[i] * cB[i], cos_(cALPHA[i]));
            k.S[i] = kohesi - (tan_(k.phb[i]) * cU[i]);
        }

        // The crest block: no strength term and no friction from side n.
        double R_prev = k.Rs[m];
        {
            const double th = k.phb[m] - cALPHA[m];
            const double thl = th - cDELTA[m];
            const double s_th = sin_(th);
            const double c_th = cos_(th);
            const double berat = s_th * ((1.0 - cKV[m]) * cW[m]);
            const double gesek = cos_(k.phb[m]) * k.S[m];
            double x = (berat + gesek) - (sin_(thl) * R_prev);
            x = x - (s_th * Hs(m));
            x = (c_th * Vs(m)) + x;
            k.a[m] = bagi0(x, c_th);
            k.p[m] = k.lam[m] * cW[m];
        }
        double A = k.a[m];
        double Bn = k.p[m];
        double Pr = 1.0;

        // Down the chain to the toe.
        for (int kk = 1; kk <= m - 1; ++kk) {
            const int i = m - kk;
            const double R = k.Rs[i];
            const double th = k.phb[i] - cALPHA[i];
            const double thu = th - cDELTA[i + 1];
            const double thl = th - cDELTA[i];
            const double psi = thu + k.phs[i + 1];
            const double s_th = sin_(th);
            const double c_th = cos_(th);
            const double berat = s_th * ((1.0 - cKV[i]) * cW[i]);
            const double gesek = cos_(k.phb[i]) * k.S[i];
            double x = berat + gesek;
            x = x + (sin_(thu) * R_prev);
            x = x - (sin_(thl) * R);
            x = x - (s_th * Hs(i));
            x = (c_th * Vs(i)) + x;
            const double q = bagi0(cos_(psi), cos_(k.phs[i + 1]));
            k.a[i] = bagi0(x, q);
            k.p[i] = bagi0(c_th * (k.lam[i] * cW[i]), q);
            const double c_low =
                bagi0(cos_(((k.phb[i + 1] - cALPHA[i + 1]) - cDELTA[i + 1]) + k.phs[i + 1]), cos_(k.phs[i + 1]));
            const double c_up =
                bagi0(cos_(((k.phb[i + 1] - cALPHA[i + 1]) + k.phs[i + 2]) - cDELTA[i + 2]), cos_(k.phs[i + 2]));
            k.e[i + 1] = bagi0(c_low, c_up);
            Pr = Pr * k.e[i + 1];
            A = (k.a[i] * Pr) + A;
            Bn = (k.p[i] * Pr) + Bn;
            R_prev = R;
        }
        const double K = bagi0(A, Bn);

        // The forces of this K, from the toe up; a side or base whose effective normal
        // force comes out negative (or NaN) loses its friction and the pass is repeated.
        k.e[1] = 0.0;
        for (int i = 1; i <= n - 1; ++i) {
            if (i < n - 1) {
                vE[i + 1] = (k.a[i] - (k.p[i] * K)) + (vE[i] * k.e[i]);
                const double v = vE[i + 1] - cPW[i + 1];
                if (v >= 0.0) {
                    vX[i + 1] = tan_(k.phs[i + 1]) * v;
                } else {
                    vX[i + 1] = 0.0;
                    if (k.fs[i + 1] == 1.0) {
                        k.fs[i + 1] = 0.0;
                        ulang = true;
                    }
                }
                vX[i + 1] = (k.cs[i + 1] * cD[i + 1]) + vX[i + 1];
            }
            double d = (cos_(cDELTA[i + 1]) * vX[i + 1]) + ((1.0 - cKV[i]) * cW[i]);
            d = d - (cos_(cDELTA[i]) * vX[i]);
            d = d - sigma_H(i);
            d = d - (sin_(cDELTA[i + 1]) * vE[i + 1]);
            d = (sin_(cDELTA[i]) * vE[i]) + d;
            d = d - (sin_(cALPHA[i]) * k.S[i]);
            vN[i] = d * bagi0(cos_(k.phb[i]), cos_(k.phb[i] - cALPHA[i]));
            const double v = vN[i] - cU[i];
            if (v >= 0.0) {
                vT[i] = tan_(k.phb[i]) * v;
            } else {
                vT[i] = 0.0;
                if (k.fb[i] == 1.0) {
                    k.fb[i] = 0.0;
                    ulang = true;
                }
            }
            vT[i] = bagi0(k.cb[i] * cB[i], cos_(cALPHA[i])) + vT[i];
        }
        if (!ulang) return K;
    }
}

namespace {

// What kc takes of the frame that does not depend on F: the sines, cosines and tangents of
// the frame's own angles and each block's sum of the vertical forces. A search evaluates kc
// some hundred times on one frame; each value is the very one the evaluation would take
// where it uses it. An infinite angle is left to its use, which fails there as before.
struct TabelKc {
    std::vector<double> tan_phi_s, tan_phi_b, cos_alpha, sin_alpha, cos_delta, sin_delta, sigma_h;
    // The frame's lists, found once for all the evaluations on it.
    std::span<const double> cC_S, cPHI_S, cD, cPW, cDELTA, cC_B, cPHI_B, cB, cALPHA, cU, cKV, cW, cFAKTOR, cH_F, cV_F;
    std::array<std::span<const double>, 5> gH;
    std::array<std::span<const double>, 6> gV;
    std::span<double> vE, vX, vN, vT;
    void isi(BingkaiSarma& fr) {
        using namespace slot;
        const std::size_t m = static_cast<std::size_t>(fr.n()) + 1;
        const BingkaiSarma& f = fr;
        cC_S = f[C_S], cPHI_S = f[PHI_S], cD = f[D], cPW = f[PW], cDELTA = f[DELTA];
        cC_B = f[C_B], cPHI_B = f[PHI_B], cB = f[B], cALPHA = f[ALPHA], cU = f[U];
        cKV = f[KV], cW = f[W], cFAKTOR = f[FAKTOR], cH_F = f[H_F], cV_F = f[V_F];
        for (std::size_t j = 0; j < gH.size(); ++j) gH[j] = f[H_[j]];
        for (std::size_t j = 0; j < gV.size(); ++j) gV[j] = f[V_[j]];
        vE = fr[E], vX = fr[X], vN = fr[N], vT = fr[T];
        for (std::vector<double>* v : {&tan_phi_s, &tan_phi_b, &cos_alpha, &sin_alpha, &cos_delta, &sin_delta, &sigma_h})
            v->resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            tan_phi_s[i] = std::tan(cPHI_S[i]);
            tan_phi_b[i] = std::tan(cPHI_B[i]);
            cos_alpha[i] = std::cos(cALPHA[i]);
            sin_alpha[i] = std::sin(cALPHA[i]);
            cos_delta[i] = std::cos(cDELTA[i]);
            sin_delta[i] = std::sin(cDELTA[i]);
            const double h[5] = {gH[0][i], gH[1][i], gH[2][i], gH[3][i], gH[4][i]};
            sigma_h[i] = jumlah_kompensasi(h, 5);
        }
    }
};

// The value of the table at i, failing as sin_, cos_ and tan_ do on an infinite angle.
inline double dari(const std::vector<double>& t, double sudut, int i) {
    if (std::isinf(sudut)) domain();
    return t[static_cast<std::size_t>(i)];
}

struct KerjaKcTabel {
    std::vector<double> fs, fb, lam, cs, phs, cb, phb, Rs, S, a, p, e, cos_phs, tan_phs, cos_phb, tan_phb, cos_th;
    // The sines and cosines of the chain's angles, kept from pass to pass: block i's angles
    // (sin_th, sin_thu, sin_thl, cos_psi) and the ratio of block i's sides (cos_low, cos_up).
    std::vector<double> sin_th, sin_thu, sin_thl, cos_psi, cos_low, cos_up;
    // Whether side s's (ubah_s) or base i's (ubah_b) factored angle is new in this pass.
    std::vector<char> ubah_s, ubah_b;
    void siapkan(int n) {
        const std::size_t m = static_cast<std::size_t>(n) + 1;
        for (std::vector<double>* v : {&fs, &fb, &lam, &cs, &phs, &cb, &phb, &Rs, &S, &a, &p, &e, &cos_phs, &tan_phs,
                                       &cos_phb, &tan_phb, &cos_th, &sin_th, &sin_thu, &sin_thl, &cos_psi, &cos_low,
                                       &cos_up})
            v->assign(m, 0.0);
        ubah_s.assign(m, 1);
        ubah_b.assign(m, 1);
    }
};

// What the first pass of kc took at one F: each factored side and base (kept with the exact
// cohesion and angle they come from) and each sine and cosine of the chain (kept with its
// exact argument). The searches on a survey's surface, one for each trial of a side, probe
// mostly the same F and differ in one side or two; a value whose operands are the very
// same bits is the same value.
struct IngatF {
    std::vector<char> ada_s, ada_b, ada_th, ada_cth, ada_thu, ada_thl, ada_psi, ada_low, ada_up;
    std::vector<std::uint64_t> kc_s, kphi_s, kc_b, kphi_b, a_th, a_cth, a_thu, a_thl, a_psi, a_low, a_up;
    std::vector<double> cs, phs, cos_phs, tan_phs, cb, phb, cos_phb, tan_phb, sin_th, cos_th, sin_thu, sin_thl,
        cos_psi, cos_low, cos_up;
    // Empty, for m entries (only what is marked present is read); the lists' storage is kept.
    void kosongkan(std::size_t m) {
        for (std::vector<char>* v :
             {&ada_s, &ada_b, &ada_th, &ada_cth, &ada_thu, &ada_thl, &ada_psi, &ada_low, &ada_up})
            v->assign(m, 0);
        for (std::vector<std::uint64_t>* v :
             {&kc_s, &kphi_s, &kc_b, &kphi_b, &a_th, &a_cth, &a_thu, &a_thl, &a_psi, &a_low, &a_up})
            v->resize(m);
        for (std::vector<double>* v : {&cs, &phs, &cos_phs, &tan_phs, &cb, &phb, &cos_phb, &tan_phb, &sin_th, &cos_th,
                                       &sin_thu, &sin_thl, &cos_psi, &cos_low, &cos_up})
            v->resize(m);
    }
};

inline std::uint64_t bit_(double x) { return std::bit_cast<std::uint64_t>(x); }

// The four values of side or base i at an F (its cohesion and angle, the angle's cosine and
// tangent) in `nilai`: those kept in F's record `simpan` for the very same inputs c and phi, or
// else worked out by hitung and kept there.
template <class Hitung>
inline void ingat_empat(std::vector<char>& ada, std::vector<std::uint64_t>& kc, std::vector<std::uint64_t>& kphi, double c,
                        double phi, int i, Hitung&& hitung, const std::array<std::vector<double>*, 4>& nilai,
                        const std::array<std::vector<double>*, 4>& simpan) {
    const auto j = static_cast<std::size_t>(i);
    if (ada[j] && kc[j] == bit_(c) && kphi[j] == bit_(phi)) {
        for (std::size_t q = 0; q < 4; ++q) (*nilai[q])[j] = (*simpan[q])[j];
        return;
    }
    hitung(i);
    ada[j] = 1;
    kc[j] = bit_(c);
    kphi[j] = bit_(phi);
    for (std::size_t q = 0; q < 4; ++q) (*simpan[q])[j] = (*nilai[q])[j];
}

// fn(x), or the value kept for the very same x.
template <class Fn>
inline double ingat(char& ada, std::uint64_t& arg, double& nilai, double x, Fn fn) {
    if (ada && arg == bit_(x)) return nilai;
    nilai = fn(x);
    arg = bit_(x);
    ada = 1;
    return nilai;
}

// The record of F for this thread, for m entries. The records are emptied all at once when
// they are many, and their storage is used again.
IngatF& ingat_F(double F, std::size_t m) {
    constexpr std::size_t BANYAK = 400;
    thread_local std::unordered_map<std::uint64_t, std::size_t> tempat_F;
    thread_local std::vector<IngatF> catatan;
    thread_local std::size_t dipakai = 0;
    const auto it = tempat_F.find(bit_(F));
    if (it != tempat_F.end()) {
        IngatF& g = catatan[it->second];
        if (g.ada_s.size() != m) g.kosongkan(m);
        return g;
    }
    if (dipakai == BANYAK) {
        tempat_F.clear();
        dipakai = 0;
    }
    if (dipakai == catatan.size()) catatan.emplace_back();
    IngatF& g = catatan[dipakai];
    tempat_F.emplace(bit_(F), dipakai);
    ++dipakai;
    g.kosongkan(m);
    return g;
}

// kc with the frame's table: the operations of _kc_asal in its order, each sine, cosine and
// tangent of a factored angle taken once a pass (the factored angles are never infinite).
// A pass repeated because a side or base lost its friction takes anew only the factored
// angles of those and the sines and cosines of the chain that read them: every other one
// comes from the same operands as in the pass before, so it is the same value.
double kc_tabel(BingkaiSarma& fr, const TabelKc& t, double F) {
    using namespace slot;
    const int n = fr.n();
    if (n < 1) throw IndexError("A Sarma frame needs at least one side.");
    const std::span<const double> cC_S = t.cC_S, cPHI_S = t.cPHI_S, cD = t.cD, cPW = t.cPW, cDELTA = t.cDELTA;
    const std::span<const double> cC_B = t.cC_B, cPHI_B = t.cPHI_B, cB = t.cB, cALPHA = t.cALPHA, cU = t.cU;
    const std::span<const double> cKV = t.cKV, cW = t.cW, cFAKTOR = t.cFAKTOR, cH_F = t.cH_F, cV_F = t.cV_F;
    const std::array<std::span<const double>, 5>& gH = t.gH;
    const std::array<std::span<const double>, 6>& gV = t.gV;
    const std::span<double> vE = t.vE, vX = t.vX, vN = t.vN, vT = t.vT;

    thread_local KerjaKcTabel k;
    k.siapkan(n);
    for (int s = 0; s <= n; ++s) k.fs[s] = 1.0;
    for (int i = 0; i <= n - 1; ++i) {
        k.fb[i] = 1.0;
        k.lam[i] = fr.sebaran() == 2 ? cFAKTOR[i] : 1.0;
    }
    const int m = n - 1;  // the crest block

    // The factored strength of side s (cs, phs) and block i (cb, phb), with the cosine and
    // tangent of each factored angle.
    auto sisi = [&](int s) {
        k.cs[s] = bagi0(cC_S[s], F);
        k.phs[s] = std::atan(bagi0(dari(t.tan_phi_s, cPHI_S[s], s), F)) * k.fs[s];
        k.cos_phs[s] = std::cos(k.phs[s]);
        k.tan_phs[s] = std::tan(k.phs[s]);
    };
    auto alas = [&](int i) {
        k.cb[i] = bagi0(cC_B[i], F);
        k.phb[i] = std::atan(bagi0(dari(t.tan_phi_b, cPHI_B[i], i), F)) * k.fb[i];
        k.cos_phb[i] = std::cos(k.phb[i]);
        k.tan_phb[i] = std::tan(k.phb[i]);
    };
    auto Hs = [&](int i) {
        return ((((gH[0][i] + gH[1][i]) + gH[2][i]) + bagi0(cH_F[i], F)) + gH[3][i]) + gH[4][i];
    };
    auto Vs = [&](int i) {
        return (((((gV[0][i] + gV[1][i]) + gV[2][i]) + bagi0(cV_F[i], F)) + gV[3][i]) + gV[4][i]) + gV[5][i];
    };
    // The first pass (every side and base with its friction) reads and fills F's record.
    IngatF& g = ingat_F(F, static_cast<std::size_t>(n) + 1);
    auto sisi1 = [&](int s) {
        ingat_empat(g.ada_s, g.kc_s, g.kphi_s, cC_S[s], cPHI_S[s], s, sisi, {&k.cs, &k.phs, &k.cos_phs, &k.tan_phs},
                    {&g.cs, &g.phs, &g.cos_phs, &g.tan_phs});
    };
    auto alas1 = [&](int i) {
        ingat_empat(g.ada_b, g.kc_b, g.kphi_b, cC_B[i], cPHI_B[i], i, alas, {&k.cb, &k.phb, &k.cos_phb, &k.tan_phb},
                    {&g.cb, &g.phb, &g.cos_phb, &g.tan_phb});
    };
    bool pertama = true;
    const auto SIN = [](double x) { return sin_(x); };
    const auto COS = [](double x) { return cos_(x); };
    auto sinus = [&](std::vector<char>& ada, std::vector<std::uint64_t>& arg, std::vector<double>& nilai, int i,
                     double x) {
        const std::size_t j = static_cast<std::size_t>(i);
        return pertama ? ingat(ada[j], arg[j], nilai[j], x, SIN) : sin_(x);
    };
    auto kosinus = [&](std::vector<char>& ada, std::vector<std::uint64_t>& arg, std::vector<double>& nilai, int i,
                       double x) {
        const std::size_t j = static_cast<std::size_t>(i);
        return pertama ? ingat(ada[j], arg[j], nilai[j], x, COS) : cos_(x);
    };

    for (;; pertama = false) {
        bool ulang = false;
        for (int i = 1; i <= n - 1; ++i) {
            if (k.ubah_s[i]) pertama ? sisi1(i) : sisi(i);
            if (k.ubah_b[i]) pertama ? alas1(i) : alas(i);
        }
        if (k.ubah_s[n]) pertama ? sisi1(n) : sisi(n);
        // Entry 0 of the lists is never factored: its angles stay zero.
        if (k.ubah_s[0]) {
            k.cos_phs[0] = std::cos(k.phs[0]);
            k.tan_phs[0] = std::tan(k.phs[0]);
        }
        if (k.ubah_b[0]) {
            k.cos_phb[0] = std::cos(k.phb[0]);
            k.tan_phb[0] = std::tan(k.phb[0]);
        }
        // The strength terms of every lower side and every base, for this pass.
        for (int i = 0; i <= m; ++i) {
            if (k.ubah_s[i]) k.Rs[i] = (k.cs[i] * cD[i]) - (k.tan_phs[i] * cPW[i]);
            if (k.ubah_b[i]) {
                const double kohesi = bagi0(k.cb[i] * cB[i], dari(t.cos_alpha, cALPHA[i], i));
                k.S[i] = kohesi - (k.tan_phb[i] * cU[i]);
            }
        }

        // The crest block: no strength term and no friction from side n.
        double R_prev = k.Rs[m];
        if (k.ubah_b[m] || k.ubah_s[m]) {
            if (k.ubah_b[m]) {
                const double th = k.phb[m] - cALPHA[m];
                const double thl = th - cDELTA[m];
                k.sin_th[m] = sinus(g.ada_th, g.a_th, g.sin_th, m, th);
                k.cos_th[m] = kosinus(g.ada_cth, g.a_cth, g.cos_th, m, th);
                k.sin_thl[m] = sinus(g.ada_thl, g.a_thl, g.sin_thl, m, thl);
            }
            const double s_th = k.sin_th[m];
            const double c_th = k.cos_th[m];
            const double berat = s_th * ((1.0 - cKV[m]) * cW[m]);
            const double gesek = k.cos_phb[m] * k.S[m];
            double x = (berat + gesek) - (k.sin_thl[m] * R_prev);
            x = x - (s_th * Hs(m));
            x = (c_th * Vs(m)) + x;
            k.a[m] = bagi0(x, c_th);
            k.p[m] = k.lam[m] * cW[m];
        }
        double A = k.a[m];
        double Bn = k.p[m];
        double Pr = 1.0;

        // Down the chain to the toe.
        for (int kk = 1; kk <= m - 1; ++kk) {
            const int i = m - kk;
            const double R = k.Rs[i];
            // Block i's terms read its base and its two sides; the ratio e, block i + 1's
            // base and sides.
            if (k.ubah_b[i] || k.ubah_s[i] || k.ubah_s[i + 1]) {
                const double th = k.phb[i] - cALPHA[i];
                if (k.ubah_b[i]) {
                    const double thu = th - cDELTA[i + 1];
                    const double thl = th - cDELTA[i];
                    k.sin_th[i] = sinus(g.ada_th, g.a_th, g.sin_th, i, th);
                    k.cos_th[i] = kosinus(g.ada_cth, g.a_cth, g.cos_th, i, th);
                    k.sin_thu[i] = sinus(g.ada_thu, g.a_thu, g.sin_thu, i, thu);
                    k.sin_thl[i] = sinus(g.ada_thl, g.a_thl, g.sin_thl, i, thl);
                }
                if (k.ubah_b[i] || k.ubah_s[i + 1])
                    k.cos_psi[i] = kosinus(g.ada_psi, g.a_psi, g.cos_psi, i, (th - cDELTA[i + 1]) + k.phs[i + 1]);
                const double s_th = k.sin_th[i];
                const double c_th = k.cos_th[i];
                const double berat = s_th * ((1.0 - cKV[i]) * cW[i]);
                const double gesek = k.cos_phb[i] * k.S[i];
                double x = berat + gesek;
                x = x + (k.sin_thu[i] * R_prev);
                x = x - (k.sin_thl[i] * R);
                x = x - (s_th * Hs(i));
                x = (c_th * Vs(i)) + x;
                const double q = bagi0(k.cos_psi[i], k.cos_phs[i + 1]);
                k.a[i] = bagi0(x, q);
                k.p[i] = bagi0(c_th * (k.lam[i] * cW[i]), q);
            }
            if (k.ubah_b[i + 1] || k.ubah_s[i + 1] || k.ubah_s[i + 2]) {
                if (k.ubah_b[i + 1] || k.ubah_s[i + 1])
                    k.cos_low[i] = kosinus(g.ada_low, g.a_low, g.cos_low, i,
                                           ((k.phb[i + 1] - cALPHA[i + 1]) - cDELTA[i + 1]) + k.phs[i + 1]);
                if (k.ubah_b[i + 1] || k.ubah_s[i + 2])
                    k.cos_up[i] = kosinus(g.ada_up, g.a_up, g.cos_up, i,
                                          ((k.phb[i + 1] - cALPHA[i + 1]) + k.phs[i + 2]) - cDELTA[i + 2]);
                const double c_low = bagi0(k.cos_low[i], k.cos_phs[i + 1]);
                const double c_up = bagi0(k.cos_up[i], k.cos_phs[i + 2]);
                k.e[i + 1] = bagi0(c_low, c_up);
            }
            Pr = Pr * k.e[i + 1];
            A = (k.a[i] * Pr) + A;
            Bn = (k.p[i] * Pr) + Bn;
            R_prev = R;
        }
        const double K = bagi0(A, Bn);
        for (int s = 0; s <= n; ++s) {
            k.ubah_s[s] = 0;
            k.ubah_b[s] = 0;
        }

        // The forces of this K, from the toe up; a side or base whose effective normal
        // force comes out negative (or NaN) loses its friction and the pass is repeated.
        k.e[1] = 0.0;
        for (int i = 1; i <= n - 1; ++i) {
            if (i < n - 1) {
                vE[i + 1] = (k.a[i] - (k.p[i] * K)) + (vE[i] * k.e[i]);
                const double v = vE[i + 1] - cPW[i + 1];
                if (v >= 0.0) {
                    vX[i + 1] = k.tan_phs[i + 1] * v;
                } else {
                    vX[i + 1] = 0.0;
                    if (k.fs[i + 1] == 1.0) {
                        k.fs[i + 1] = 0.0;
                        k.ubah_s[i + 1] = 1;
                        ulang = true;
                    }
                }
                vX[i + 1] = (k.cs[i + 1] * cD[i + 1]) + vX[i + 1];
            }
            double d = (dari(t.cos_delta, cDELTA[i + 1], i + 1) * vX[i + 1]) + ((1.0 - cKV[i]) * cW[i]);
            d = d - (dari(t.cos_delta, cDELTA[i], i) * vX[i]);
            d = d - t.sigma_h[static_cast<std::size_t>(i)];
            d = d - (dari(t.sin_delta, cDELTA[i + 1], i + 1) * vE[i + 1]);
            d = (dari(t.sin_delta, cDELTA[i], i) * vE[i]) + d;
            d = d - (dari(t.sin_alpha, cALPHA[i], i) * k.S[i]);
            vN[i] = d * bagi0(k.cos_phb[i], k.cos_th[i]);  // the chain's cos_(phb - ALPHA)
            const double v = vN[i] - cU[i];
            if (v >= 0.0) {
                vT[i] = k.tan_phb[i] * v;
            } else {
                vT[i] = 0.0;
                if (k.fb[i] == 1.0) {
                    k.fb[i] = 0.0;
                    k.ubah_b[i] = 1;
                    ulang = true;
                }
            }
            vT[i] = bagi0(k.cb[i] * cB[i], dari(t.cos_alpha, cALPHA[i], i)) + vT[i];
        }
        if (!ulang) return K;
    }
}

}  // namespace

double kc(BingkaiSarma& fr, double F) {
    thread_local TabelKc t;
    t.isi(fr);
    return kc_tabel(fr, t, F);
}

// ---------------------------------------------------------------------------------------
// Factor-of-safety search
// ---------------------------------------------------------------------------------------

namespace {

// One call of the search. Each pass of `putaran` runs from the bound test to the secant
// and either ends the search or prepares a restart; every division of the search itself
// whose divisor is zero gives up instead of failing.
template <class FungsiK>
class PencariF {
public:
    PencariF(FungsiK& K, int mode, double p4, double target) : K_(K), mode_(mode), p4_(p4), target_(target) {}

    HasilCariF jalankan() {
        L14 = 5.0;
        L2c = 1.8;
        for (;;)
            if (std::optional<HasilCariF> r = putaran()) return *r;
    }

private:
    // Give up: mode 1 restarts (nullopt), any other mode fails with p4 + 5.0.
    std::optional<HasilCariF> menyerah() {
        if (mode_ == 1) {
            L14 = L14 - 5.0;
            return std::nullopt;
        }
        return HasilCariF{p4_ + 5.0, true};
    }

    // A restart lower down with the step 1.4, in every mode.
    std::optional<HasilCariF> ulang_14() {
        L14 = L14 - 5.0;
        L2c = 1.4;
        return std::nullopt;
    }

    // The slope (Kb - Ka) / (Lb - La); false when the step has vanished.
    bool lereng(double Kb, double Ka, double Lb, double La, double& hasil) {
        const double penyebut = Lb - La;
        if (penyebut == 0.0) return false;
        hasil = (Kb - Ka) / penyebut;
        return true;
    }

    std::optional<HasilCariF> putaran() {
        // 1. Bound.
        if (L14 > 200.0) return HasilCariF{std::nullopt, true};

        // 2. Upward probes until Kc is below the target on a falling stretch.
        int i5 = 0;
        do {
            L14 = L14 + 6.0;
            K34 = K_(L14);
            L24 = L14 - L2c;
            K3c = K_(L24);
            if (!lereng(K3c, K34, L24, L14, L4c)) return menyerah();
            // Flat and negative: no F gives the target. Reported as a failure, so that
            // no caller takes 0.0 for a factor of safety or divides by it.
            if (std::fabs(K34 - K3c) < 1e-12 && K34 < 0.0) return HasilCariF{0.0, true};
            i5 = i5 + 1;
        } while ((target_ <= K34 || 0.0 <= L4c) && i5 < 34);
        if (i5 > 33) {
            if (mode_ == 1) return HasilCariF{NaN, true};
            return HasilCariF{p4_ + 5.0, true};
        }

        // 3. Downward walk with shrinking steps.
        i5 = 0;
        do {
            const double l = L24, k3 = K3c, s = L4c;
            L1c = l;
            K34 = k3;
            L44 = s;
            L2c = L2c > 0.39 ? L2c - 0.2 : 0.1;
            L24 = L24 - L2c;
            K3c = K_(L24);
            if (!lereng(K3c, K34, L24, L1c, L4c)) return menyerah();
            i5 = i5 + 1;
        } while (K3c < target_ && L4c < L44 && i5 < 51);
        if (!(i5 < 51)) return menyerah();

        // 4. Branch.
        bool lompat = false;
        bool jalan_ulang = K3c < target_;

        if (!jalan_ulang) {
            // 5. Quarter-step refinement from the upper point of the last pair.
            L24 = L1c;
            K3c = K34;
            L4c = L44;
            i5 = 0;
            do {
                const double l = L24, k3 = K3c, s = L4c;
                L1c = l;
                K34 = k3;
                L44 = s;
                L24 = L24 - L2c / 4.0;
                K3c = K_(L24);
                if (!lereng(K3c, K34, L24, L1c, L4c)) return menyerah();
                i5 = i5 + 1;
            } while (K3c < target_ && L4c < L44 && i5 < 11);
            if (i5 > 10) return menyerah();
            jalan_ulang = L44 <= L4c;
        }

        if (jalan_ulang) {
            // 6. Re-walk: one step back up, then quarter steps down again.
            i5 = 0;
            do {
                L24 = L1c;
                K3c = K34;
                L1c = L1c + L2c;
                K34 = K_(L1c);
                if (!lereng(K3c, K34, L24, L1c, L4c)) return menyerah();
                int hitung = 0;
                bool lewat = false;
                do {
                    const double l = L24, k3 = K3c, s = L4c;
                    L1c = l;
                    K34 = k3;
                    L44 = s;
                    L24 = L24 - L2c / 4.0;
                    K3c = K_(L24);
                    if (!lereng(K3c, K34, L24, L1c, L4c)) return menyerah();
                    hitung = hitung + 1;
                    lewat = target_ <= K3c;
                } while (!lewat && L4c < L44 && hitung < 11);
                if (lewat) {
                    lompat = true;
                    break;
                }
                if (hitung >= 2) L2c = L2c / 4.0;
                i5 = i5 + 1;
            } while (L4c < L44 && i5 < 31);
        }

        // 7. Secant gate.
        if (!(lompat || i5 < 31)) return menyerah();
        if (L14 - 2.0 < L1c) return ulang_14();

        // 8. Secant inside the bracket [L24, L1c].
        const double L54 = L24, L5c = L1c;
        double L64 = 0.0;
        i5 = 0;
        double K6c = 0.0;
        do {
            const double d = L24 - L1c;
            const double e = K3c - target_;
            const double p = d * e;
            const double q = K3c - K34;
            if (q == 0.0) return menyerah();
            L64 = L24 - p / q;
            if (L64 < 1e-06) {
                // Halving towards L24 reaches 1e-06 only from an L24 above it and from a
                // finite estimate; otherwise it would never end.
                if (!(L24 > 1e-06) || std::isinf(L64)) return menyerah();
                while (L64 < 1e-06) L64 = (L24 + L64) / 2.0;
            }
            if (!(std::fabs(L1c) <= 1000.0 || std::fabs(L24) <= 1000.0 || std::fabs(L64) <= 1000.0))
                return HasilCariF{std::nullopt, true};
            K6c = K_(L64);
            const double l1 = L24, l2 = L64, k1 = K3c, k2 = K6c;
            L1c = l1;
            L24 = l2;
            K34 = k1;
            K3c = k2;
            i5 = i5 + 1;
        } while (1e-06 <= std::fabs(K6c - target_) && i5 < 11);
        if (i5 < 11) {
            if (L54 <= L64 && L64 <= L5c) return HasilCariF{L64, false};
            return ulang_14();
        }
        return menyerah();
    }

    FungsiK& K_;
    const int mode_;
    const double p4_;
    const double target_;
    double L14 = 5.0, L2c = 1.8;
    double L1c = 0.0, K34 = 0.0, L24 = 0.0, K3c = 0.0, L4c = 0.0, L44 = 0.0;
};

template <class FungsiK>
HasilCariF cari(FungsiK& K, int mode, double p4, double target) {
    return PencariF<FungsiK>(K, mode, p4, target).jalankan();
}

}  // namespace

HasilCariF cari_F(BingkaiSarma& fr, int mode, double p4, double target) {
    // The frame does not change within a search: its table is made once.
    TabelKc t;
    t.isi(fr);
    auto K = [&fr, &t](double F) { return kc_tabel(fr, t, F); };
    return cari(K, mode, p4, target);
}

HasilCariF cari_F_fungsi(const std::function<double(double)>& K, int mode, double p4, double target) {
    return cari(K, mode, p4, target);
}

// ---------------------------------------------------------------------------------------
// The entry and the side optimisation
// ---------------------------------------------------------------------------------------

HasilSarma sarma(const Model& model, const Poligon& bidang, const Irisan& s, double k_var, bool optimasi_sisi) {
    Blok blok(model, bidang, s, k_var);
    BingkaiSarma& fr = blok.fr;
    const double target = fr.sebaran() == 2 ? 1.0 : model.Kh;
    // With the coefficients distributed over the height, each block's seismic weight is
    // Kh times its factor: without Kh no block has any, and no Kc exists.
    if (fr.sebaran() == 2 && model.Kh == 0.0) throw UserError(TANPA_KH);

    const HasilCariF awal = cari_F(fr, 2, 0.0, target);
    if (awal.gagal || !awal.F) return {awal.F ? *awal.F : NaN, false, std::move(blok)};
    if (!optimasi_sisi || !(blok.n > 2)) return {*awal.F, true, std::move(blok)};

    double terbaik = *awal.F;
    for (const double langkah : {10.0, 3.0, 1.0}) {
        const double st = langkah * KE_RADIAN;
        const int n = blok.n;
        for (int i = 2; i <= n - 1; ++i) {
            for (const double arah : {-1.0, 1.0}) {
                bool membaik = false;
                for (;;) {
                    const double lama = fr[slot::DELTA][static_cast<std::size_t>(i)];
                    const double putar = arah * st;
                    if (!blok.coba_sisi(i, lama + putar)) break;
                    const HasilCariF coba = cari_F(fr, 2, 0.0, target);
                    if (!coba.gagal && coba.F && *coba.F < terbaik && blok.sah(target)) {
                        terbaik = *coba.F;
                        membaik = true;
                        continue;
                    }
                    blok.coba_sisi(i, lama);
                    break;
                }
                if (membaik) break;
            }
        }
    }
    const double F = terbaik;
    kc(fr, F);
    return {F, true, std::move(blok)};
}

HasilSarma sarma(const Model& model, const Bidang& bidang, const Irisan& s, double k_var, bool optimasi_sisi) {
    const Poligon* p = std::get_if<Poligon>(&bidang);
    if (!p) throw UserError(BUKAN_POLIGON);
    return sarma(model, *p, s, k_var, optimasi_sisi);
}

}  // namespace kavreno::engine
