// ITFM in its implicit and explicit forms and the trimming of upper slices in tension.
#include "metode_momen.hpp"

#include "dasar/errors.hpp"
#include "numerik.hpp"

#include <cmath>
#include <limits>

namespace kavreno::engine {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::size_t ukuran(int n) { return static_cast<std::size_t>(n); }

// The coefficient of slice i at boundary j, the angle difference taken once.
double koef_D(const Irisan& s, std::size_t i, std::size_t j) {
    const double beda = s.alpha[i] - s.delta[j];
    return std::tan(s.phi[i]) * std::sin(beda) + std::cos(beda);
}

// The explicit forces over slices 0 .. m - 1; ab holds _ab of every slice when the caller
// has it already (the record's forces do not change while F is sought).
void eks_gaya(Irisan& s, double F, double k_var, int m, const GayaAB* ab) {
    const std::size_t n = ukuran(s.n), um = ukuran(m);
    for (std::size_t j = 0; j <= n; ++j) s.E[j] = 0.0;
    for (std::size_t i = um; i < n; ++i) {
        s.N[i] = 0.0;
        s.T[i] = 0.0;
    }
    for (std::size_t i = um; i-- > 0;) {
        const GayaAB g = ab ? ab[i] : _ab(s, static_cast<int>(i), k_var);
        s.E[i] = bagi_periksa((g.a * F - g.b) + s.E[i + 1] * koef_D(s, i, i + 1), koef_D(s, i, i));
        const double a = s.alpha[i];
        const double V = ((s.W[i] + s.Ft[i]) + s.R[i]) + s.Q[i] * k_var;
        const double H = ((s.Wx[i] + s.Fxt[i]) + s.Rx[i]) + s.Qx[i] * k_var;
        const double x = ((V * std::cos(a) + H * std::sin(a)) - s.E[i + 1] * std::sin(a - s.delta[i + 1])) +
                         s.E[i] * std::sin(a - s.delta[i]);
        double N = x - s.U[i];
        if (N < 0) N = 0.0;  // a NaN stays NaN
        s.N[i] = N;
        s.T[i] = N * std::tan(s.phi[i]) + s.c[i] * s.l[i];
    }
}

int jumlah_pakai(const Irisan& s, std::optional<int> m) {
    const int mm = m.value_or(s.n);
    if (mm < 1 || mm > s.n) throw IndexError("number of slices in use outside 1..n");
    return mm;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Implicit ITFM
// ---------------------------------------------------------------------------------------

void _delta_itfm(Irisan& s) {
    periksa_irisan(s);
    const std::size_t n = ukuran(s.n);
    for (std::size_t i = 0; i < n; ++i) s.delta[i] = s.alpha[i];
    // Without slices the one entry there is takes its own place.
    s.delta[n] = s.alpha[n > 0 ? n - 1 : 0];
}

HasilMetode itfm_implisit(Irisan& s, FaktorBeban k, std::optional<int> m) {
    _delta_itfm(s);
    auto jalan = [&] {
        const HasilFGaya hf = cari_F_gaya(s, k, m);
        return JalanITFM{hf.F, hf.gagal_ma || !hf.F || hf.gagal_konvergen, hf.gagal_ma};
    };
    const JalanITFM r = _biseksi_itfm(s, jalan);
    if (r.g_ma || !r.F) return HasilMetode(r.F.value_or(NaN), false, 2);
    gaya_antar_irisan(s, *r.F, k, m);
    return HasilMetode(*r.F, !r.gagal, r.gagal ? 2 : 0);
}

// ---------------------------------------------------------------------------------------
// Explicit ITFM
// ---------------------------------------------------------------------------------------

double D(const Irisan& s, int i, int j) {
    periksa_irisan(s);
    if (i < 0 || i >= s.n || j < 0 || j > s.n) throw IndexError("slice or boundary index outside the record");
    return koef_D(s, ukuran(i), ukuran(j));
}

void _itfm_eks_gaya(Irisan& s, double F, double k_var, std::optional<int> m) {
    periksa_irisan(s);
    const int mm = m.value_or(s.n);
    if (mm < 0 || mm > s.n) throw IndexError("number of slices in use outside 0..n");
    eks_gaya(s, F, k_var, mm, nullptr);
}

HasilMetode itfm_eksplisit(Irisan& s, double k_var, std::optional<int> m0) {
    periksa_irisan(s);
    int m = jumlah_pakai(s, m0);
    const std::size_t n = ukuran(s.n);
    _delta_itfm(s);
    std::vector<GayaAB> ab(n);
    std::vector<double> Dd(n), C(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        ab[i] = _ab(s, static_cast<int>(i), k_var);
        Dd[i] = koef_D(s, i, i);
    }
    for (std::size_t j = 1; j < n; ++j) C[j] = koef_D(s, j - 1, j);

    for (;;) {
        double A = bagi_periksa(ab[0].a, Dd[0]);
        double B = bagi_periksa(ab[0].b, Dd[0]);
        // P_j = ((1.0·C_1)·C_2)·…·C_j, carried from one j to the next.
        double P = 1.0;
        for (std::size_t j = 1; j < ukuran(m); ++j) {
            P = P * C[j];
            A = A + bagi_periksa(ab[j].a, Dd[j]) * P;
            B = B + bagi_periksa(ab[j].b, Dd[j]) * P;
        }
        double F;
        if (A < B / 1000.0)
            F = 1000.0;
        else if (std::fabs(A) >= 1e-9)
            F = B / A;
        else
            F = 1000.0;  // also for a NaN A
        eks_gaya(s, F, k_var, m, ab.data());
        // The lowest inner boundary whose force vanishes cuts the mass.
        int potong = 0;
        for (int k = m - 1; k >= 1; --k)
            if (std::fabs(s.E[ukuran(k)]) <= 1e-12) potong = k;
        if (potong == 0) {
            // A NaN sum of forces is no solution, although the cap turns it into 1000.
            const bool konvergen = F > 0 && !std::isnan(A) && !std::isnan(B);
            return HasilMetode(F, konvergen, konvergen ? 0 : 2);
        }
        m = potong;
    }
}

// ---------------------------------------------------------------------------------------
// Trimming of upper slices in tension
// ---------------------------------------------------------------------------------------

HasilMetode _itfm_potong(const Model& model, Irisan& s, const std::string& metode) {
    periksa_irisan(s);
    const int n = s.n;
    const bool implisit = metode == "itfm_implicit";
    auto hitung = [&](std::optional<int> m) { return implisit ? itfm_implisit(s, {}, m) : itfm_eksplisit(s, 1.0, m); };
    int m = n;
    HasilMetode h = hitung(std::nullopt);
    const std::optional<double> Fp = model.fs_perlu;
    std::vector<double> Et;
    for (int lintasan = 0; lintasan < n; ++lintasan) {
        if (!h.konvergen || !std::isfinite(h.F)) return h;
        // The record's E is read before anything writes it, so it needs no copy.
        const std::vector<double>* diperiksa = &s.E;
        if (Fp && *Fp != 0.0) {
            Et = garis_tekanan(s, *Fp, true, {}, m);
            if (Et[0] > 0.0) diperiksa = &Et;
        }
        int atas = 0;
        for (int i = m - 1; i >= 1; --i)
            if ((*diperiksa)[ukuran(i)] < 0.0) {
                atas = i;
                break;
            }
        if (atas == 0) return h;
        m = atas;
        for (int j = m + 1; j <= n; ++j) s.E[ukuran(j)] = 0.0;
        h = hitung(m);
    }
    return h;
}

}  // namespace kavreno::engine
