// The generalised Janbu method: a prescribed line of thrust, the interslice inclinations
// from each slice's moment balance, and the driver over its six start configurations.
#include "dasar/errors.hpp"
#include "metode.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <numbers>

namespace kavreno::engine {

namespace {

// The double nearest 1/3; the thrust fractions multiply by it and never divide by 3.
constexpr double SEPERTIGA = 0.3333333333333333;

}  // namespace

void janbu_garis_dorong(Irisan& s, const std::vector<double>& xb, const std::vector<double>& h, int varian) {
    periksa_irisan(s);
    periksa_irisan(s, xb);
    periksa_irisan(s, h);
    constexpr double pi = std::numbers::pi;
    const int n = s.n;
    const double x0 = xb[0];
    const double x1 = xb[static_cast<std::size_t>(n)];
    for (std::size_t i = 0; i <= static_cast<std::size_t>(n); ++i) {
        const double xi = bagi_periksa(xb[i] - x0, x1 - x0);
        double fk;
        switch (varian) {
            case 2: fk = (1.0 + 0.1 * std::cos(pi * xi)) * SEPERTIGA; break;
            case 3: fk = (1.0 + 0.1 * std::sin((2.0 * pi) * xi)) * SEPERTIGA; break;
            case 4: fk = (1.0 - 0.25 * std::sin(pi * xi)) * SEPERTIGA; break;
            default: fk = SEPERTIGA; break;
        }
        s.z[i] = fk * std::max(0.0, h[i]);
        s.delta[i] = 0.0;
    }
}

bool janbu_perbarui_delta(Irisan& s, double F, FaktorBeban k) {
    periksa_irisan(s);
    constexpr double pi = std::numbers::pi;
    const int n = s.n;
    auto& E = s.E;
    auto& z = s.z;
    auto& delta = s.delta;
    delta[0] = 0.0;
    delta[static_cast<std::size_t>(n)] = 0.0;
    for (int i = 0; i <= n - 2; ++i) {
        if (std::fabs(E[i + 1]) <= EPS12) {
            z[i + 1] = 0.0;  // stays zero for every later pass
            continue;
        }
        const double ta = std::tan(s.alpha[i]);
        const double w = s.b[i];
        const double sx = w / 2.0;
        const double sy = z[i + 1] + (w * ta) / 2.0;
        const double Rr = std::sqrt(sx * sx + sy * sy);
        const double M = (((s.M_perm[i] * k.k_perm + s.M_tetap[i]) + bagi_periksa(s.M_perk[i] - s.M_geo[i], F)) +
                          s.M_geo[i] * s.k_geo) +
                         s.M_var[i] * k.k_var;
        const double mm =
            E[i] * (((z[i] - (w * ta) / 2.0) * std::cos(delta[i])) + (w * std::sin(delta[i])) / 2.0) - M;
        const double q = mm / E[i + 1];
        if (tanda_eps(std::fabs(q) - Rr, EPS12) > 0 || std::fabs(Rr) <= EPS12) return false;
        const double at = std::atan(bagi_periksa(2.0 * z[i + 1], w) + ta);
        // |q| may exceed Rr by up to 1e-12 and still count as feasible; the ratio is then a
        // rounding error outside [-1, 1] and is taken at the bound instead of giving NaN.
        double sinus = q / Rr;
        if (sinus > 1.0)
            sinus = 1.0;
        else if (sinus < -1.0)
            sinus = -1.0;
        const double as = std::asin(sinus);
        delta[i + 1] = at - as;
        double alt = as + (at + pi);
        if (alt > pi) alt = alt - 2.0 * pi;
        if (std::fabs(alt) < std::fabs(delta[i + 1])) delta[i + 1] = alt;
    }
    return true;
}

HasilJanbuLoop janbu_loop(Irisan& s, double F0, FaktorBeban k, AturanTarik aturan) {
    double F = F0;
    for (int it = 1;; ++it) {
        const double Fp = F;
        const HasilFGaya hf = cari_F_gaya(s, k, std::nullopt, aturan);
        if (hf.gagal_ma) return {Fp, false, true, true};
        F = *hf.F;
        const bool ok = janbu_perbarui_delta(s, F, k);
        if (tanda_eps(Fp - F, 0.0001) == 0) return {F, hf.gagal_konvergen, false, ok};
        if (it > 100) return {F, true, false, ok};
    }
}

HasilMetode janbu(Irisan& s, const std::vector<double>& xb, const std::vector<double>& h, FaktorBeban k,
                  int jenis_mp) {
    periksa_irisan(s);
    periksa_irisan(s, xb);
    periksa_irisan(s, h);
    const auto n = static_cast<std::size_t>(s.n);
    double F = 0.0;
    for (int v = 1; v <= 6; ++v) {
        double lam0 = 1.0;
        bool dipotong = false;
        if (v <= 4) {
            janbu_garis_dorong(s, xb, h, v);
        } else {
            // The rigorous drivers solve a private copy; only their thrust line and
            // inclinations come back as the start.
            Irisan t = s;
            const HasilMetode awal = v == 5 ? morgenstern_price(t, xb, jenis_mp, k) : spencer(t, k);
            if (!awal.konvergen) continue;
            // The thrust line of the start is the one its solution was found with.
            dipotong = awal.puncak_dipotong;
            residu_momen(t, awal.F, k, dipotong ? TARIK_DRIVER_POTONG : TARIK_DRIVER);
            std::copy(t.delta.begin(), t.delta.end(), s.delta.begin());
            std::copy(t.z.begin(), t.z.end(), s.z.begin());
            s.delta[0] = 0.0;
            s.delta[n] = 0.0;
            lam0 = awal.lam;
        }
        s.k_geo = lam0;
        // Like the rigorous drivers, Janbu keeps every slice in force equilibrium.
        HasilJanbuLoop r = janbu_loop(s, 0.0, k, TARIK_DRIVER);
        F = r.F;
        if (r.g_ma) {
            s.k_geo = 1.0;
            return HasilMetode(F, false, 2);
        }
        double lam = lam0;
        if (s.ada_geo && (r.gagal || !r.ok)) {
            auto jalan = [&](double F0) { return janbu_loop(s, F0, k, TARIK_DRIVER); };
            const HasilBiseksiJanbu b = _biseksi_janbu(s, jalan, F);
            r = b.r;
            F = r.F;
            lam = b.lam;
        }
        if (!r.gagal && (v > 4 || r.ok) && _akhir(F)) {
            HasilMetode hasil(F, true, 0);
            hasil.lam = lam;
            hasil.percobaan = v;
            hasil.puncak_dipotong = dipotong;
            return hasil;
        }
    }
    s.k_geo = 1.0;
    return HasilMetode(F, false, 2);
}

}  // namespace kavreno::engine
