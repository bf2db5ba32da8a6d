// The slice record, the method result and the interslice-force solvers: force and moment
// recursions, the F and θ searches, and the Spencer, Morgenstern-Price and Janbu drivers.
#pragma once

#include "gaya.hpp"
#include "model.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavreno::engine {

// ---------------------------------------------------------------------------------------
// Constants and the two sign/division primitives every solver shares
// ---------------------------------------------------------------------------------------

// Zero tolerance of the sign tests and residual tests.
inline constexpr double EPS12 = 1e-12;
// Cap on φ where tan φ bounds the m-alpha term: π/3 = 1.0471975511965976.
inline constexpr double PHI_MAKS = 0x1.0c152382d7365p+0;
// Start values of θ of the Spencer trials, tried in this order.
inline constexpr std::array<double, 6> THETA_AWAL{0.0, 0.3, 0.4, 0.5, -0.1, -0.2};
// The geotextile-factor bisection stops once its interval is narrower than this.
inline constexpr double SELANG_LAM = 0.005;
// Exponents (a, b) of the interslice functions f = abs(sin(π·ξ^a))^b, indexed by kind 0..6.
inline constexpr std::array<std::pair<double, double>, 7> MP_BENTUK{{
    {0.0, 0.0}, {1.0, 2.0}, {1.0, 0.5}, {0.5, 2.0}, {0.5, 0.5}, {2.0, 2.0}, {2.0, 0.5}}};

// -1, 0 or +1; 0 when eps != 0 and |x| <= eps, and for a NaN x.
inline int tanda_eps(double x, double eps) {
    if (eps != 0.0 && std::fabs(x) <= eps) return 0;
    return static_cast<int>(x > 0.0) - static_cast<int>(x < 0.0);
}

// Plain IEEE division: a zero divisor gives a signed infinity, or NaN for 0/0 and NaN/0.
// The solvers use it where such a value is a legitimate outcome to carry on with; ordinary
// divisions by a factor of safety use bagi_periksa and fail on zero instead.
inline double bagi(double a, double b) { return a / b; }

// ---------------------------------------------------------------------------------------
// The slice record
// ---------------------------------------------------------------------------------------

// Load factors, as a record rather than two positional doubles: a named field cannot be
// swapped by accident.
struct FaktorBeban {
    double k_perm = 1.0;  // permanent forces: W, Wx, M_perm
    double k_var = 1.0;   // variable forces: Q, Qx, M_var
};

// Named force components of one slice (filled by slice construction).
struct KompIrisan {
    double Adc = 0.0, Wy = 0.0, Wya = 0.0, MW = 0.0, Wx = 0.0, Wxy = 0.0, x8 = 0.0, kh = 0.0, kv = 0.0;
    double Ux = 0.0, Uy = 0.0, Ax = 0.0, Ay = 0.0, Ma = 0.0, Fxr = 0.0, Mr = 0.0, lx = 0.0, ly = 0.0, lm = 0.0;
};

// Named positions and weights of one slice (filled by slice construction).
struct MetaIrisan {
    double xg = 0.0, yg = 0.0, xm = 0.0, ym = 0.0, yk = 0.0, Wtanah = 0.0, Q = 0.0, xq = 0.0, hw = 0.0;
};

// Resultant P of the pore pressure on a boundary's vertical plane and the elevation y of
// its point of action.
struct AirSisi {
    double P = 0.0;
    double y = 0.0;
};

// Water in a tension crack acting on one slice.
struct GayaRetak {
    double x = 0.0;   // the slice's right boundary
    double y = 0.0;   // elevation of the point of action
    double Fx = 0.0;  // horizontal force
};

// The ten trigonometric sequences of a record (n values each, n + 1 for cd and sd).
struct NilaiTrig {
    std::vector<double> tf, sa, ca, car, sar, cal, sal, cd, sd, ta;
};

// The trigonometric values with the state they were computed for. While θ is searched the
// moment residual reads only cd and sd: those follow delta alone, and car, sar, cal and sal
// (gaya_basi) still hold the values of delta_gaya until the force recursion asks for them.
struct CacheTrig {
    int n = 0;
    std::vector<double> delta, alpha, phi;
    NilaiTrig nilai;
    bool gaya_basi = false;
    std::vector<double> delta_gaya;
};

// sin α, cos α and tan φ of one slice as slice construction took them, with the α and φ
// they belong to: a method that needs them again reads them here while the slice still has
// exactly that α (or φ), instead of asking the trigonometric caches a second time.
struct TrigAlas {
    double alpha = 0.0, phi = 0.0, sin = 0.0, cos = 0.0, tan_phi = 0.0;
};

// Storage for the attached tables of a slice record, with the room the tables of a record
// handed to daur_ulang had: E_sisi and titik empty; komp, meta and trig still hold that
// record's entries, for a caller that sizes them and writes every field of every entry.
struct WadahIrisan {
    std::vector<KompIrisan> komp;
    std::vector<MetaIrisan> meta;
    std::vector<AirSisi> E_sisi;
    std::vector<Titik> titik;
    std::vector<TrigAlas> trig;
};

// One slip surface cut into n slices (0..n-1 from left to right) with boundaries 0..n.
// Every sequence holds n + 1 values; a per-slice sequence's last entry is unused and stays
// 0.0. Slice construction fills the forces; the solvers write delta, E, z, N, T, k_geo.
struct Irisan {
    int n = 0;
    std::vector<double> alpha, b, l, c, phi, U, W, Wx, Q, Qx, R, Rx, Ft, Fxt, M_perm, M_tetap, M_perk, G, Gx,
        M_geo, M_var, Wkv, Fxr, Fwy, Fwx;
    std::vector<double> delta, E, z;  // per boundary
    std::vector<double> N, T;         // per slice, written by the solvers
    double k_geo = 1.0;
    bool ada_geo = false;
    bool kaku = false;

    // Attached by slice construction; absent until then.
    std::optional<std::vector<KompIrisan>> komp;
    std::optional<std::vector<MetaIrisan>> meta;
    std::optional<std::vector<AirSisi>> E_sisi;
    std::optional<std::vector<Titik>> titik;
    std::optional<std::vector<GayaIrisan>> gaya;
    std::optional<std::vector<GayaRetak>> gaya_retak;
    std::optional<std::vector<double>> W_tampil;
    // Set by the Sarma analysis: the block solution is valid, and an inner block side
    // cuts a rigid body. Absent for every other method.
    std::optional<bool> sah_blok;
    std::optional<bool> sisi_kaku;
    // Set once the anchors' share has been moved to the slices their forces act on, so a
    // second moment method on the same record does not move it again.
    bool _angkur_dipindah = false;
    // Owned by _trig; nothing else writes it.
    std::optional<CacheTrig> _trig_cache;
    // Written by slice construction only (one entry per slice; empty for a record made
    // otherwise). Each entry holds for its slice while alpha and phi keep the bits it names.
    std::vector<TrigAlas> _trig_alas;

    // A record of n slices: every sequence n + 1 zeros, k_geo 1.0, both flags false.
    static Irisan kosong(int n);
    // The same made of s, a record fresh from its default constructor, except that the
    // base's sequences (alpha, b, l, c, phi, W, Ft, Wkv, M_perm) are zero only at their last
    // place: for slice construction, which writes each of their first n values before
    // anything reads them. Made in place, so the record is cleared once, not twice.
    static void kosong_alas_ditulis(Irisan& s, int n);
    // Hands over the sequences of a record that nobody reads any more; the next record
    // this thread makes with kosong reuses their storage (the values are all set anew).
    static void daur_ulang(Irisan&& s);
    // The room of the attached tables (komp, meta, E_sisi, titik, _trig_alas) of the last
    // record handed over, for slice construction to fill (see WadahIrisan); empty tables
    // when there is none.
    static WadahIrisan ambil_wadah();

    // The 30 sequence fields in record order, for code that treats them alike.
    using Medan = std::vector<double> Irisan::*;
    static const std::array<Medan, 30>& medan();
};

// IndexError unless n >= 0 and every sequence of s holds n + 1 values; the solvers index
// up to n and a record built with a wrong length must not be read out of bounds.
void periksa_irisan(const Irisan& s);
// IndexError unless a per-boundary list v (interslice function, abscissae, heights) holds
// n + 1 values.
void periksa_irisan(const Irisan& s, const std::vector<double>& v);

// ---------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------

// The result of a method.
struct HasilMetode {
    double F;
    bool konvergen;
    int kode = 0;        // 0 converged; 2 no valid solution or m-alpha failure; 5 no driving moment
    double theta = 0.0;  // interslice inclination of the solution, radians
    int iterasi = 0;     // iterations (moment methods)
    double lam = 1.0;    // geotextile factor of the solution
    int percobaan = 0;   // trial, function kind or start value that gave the solution
    // Set when no start gave a solution in overall moment equilibrium and the factor comes
    // from the second pass, whose thrust line ends at the first crest boundary in tension
    // (for Janbu: when its start came from such a solution).
    bool puncak_dipotong = false;

    HasilMetode(double F, bool konvergen, int kode = 0) : F(F), konvergen(konvergen), kode(kode) {}
};

// cari_F_gaya: exactly one of (none, true, false), (F, false, true), (F, false, false).
struct HasilFGaya {
    std::optional<double> F;
    bool gagal_ma = false;         // some slice makes the m-alpha bound unsatisfiable
    bool gagal_konvergen = false;  // no root within the bracket limits or the bisection cap
};

struct HasilTheta {
    double theta = 0.0;
    bool gagal = false;
};

// One run of the rigorous iteration.
struct HasilLoop {
    double F = 0.0;
    double theta = 0.0;
    bool gagal = false;
    bool gagal_ma = false;
};

struct HasilBiseksi {
    HasilLoop r;
    double lam = 0.0;
};

struct HasilJanbuLoop {
    double F = 0.0;
    bool gagal = false;
    bool g_ma = false;
    bool ok = true;  // the prescribed thrust line was possible at every slice
};

struct HasilBiseksiJanbu {
    HasilJanbuLoop r;
    double lam = 0.0;
};

// How a solver treats tension. The defaults are the rules every caller outside the rigorous
// drivers relies on: a base that would carry tension is given N′ = 0 and its friction is
// dropped, and the thrust line ends only below crest boundaries that carry no force.
struct AturanTarik {
    // Keep a negative N′ on a base, T = (c·l + N′·tan φ)/F, so that every slice stays in
    // force equilibrium. The Spencer, Morgenstern-Price and Janbu drivers solve this way:
    // a clipped slice is not in equilibrium, and the factor it gives is not that of the
    // method.
    bool alas = false;
    // End the thrust line at the first crest boundary whose force is not compressive, so
    // that crest slices in tension drop out of the moment balance. Only the drivers' second
    // pass uses it, when no start finds a factor in overall moment equilibrium.
    bool puncak = false;
};

// The rules of the rigorous drivers' first and second passes.
inline constexpr AturanTarik TARIK_DRIVER{true, false};
inline constexpr AturanTarik TARIK_DRIVER_POTONG{true, true};

// ---------------------------------------------------------------------------------------
// Recursions
// ---------------------------------------------------------------------------------------

// The trigonometric values of the record, cached in it and recomputed whenever n, delta,
// alpha or phi have changed. The reference stays valid until the next change of the record.
const NilaiTrig& _trig(Irisan& s);

// Force equilibrium slice by slice from boundary m (E = 0) down to the toe; writes E, N, T.
// m = number of slices from the left that are included (none: all). F = 0 raises
// ZeroDivisionError before anything of the first slice is written. Only aturan.alas is read.
void gaya_antar_irisan(Irisan& s, double F, FaktorBeban k = {}, std::optional<int> m = std::nullopt,
                       AturanTarik aturan = {});

// The interslice forces at F without touching s: from the crest (E = 0 at boundary m,
// element 0 the surplus at the toe) or from the toe (element n the surplus at the crest).
std::vector<double> garis_tekanan(const Irisan& s, double F, bool dari_atas = true, FaktorBeban k = {},
                                  std::optional<int> m = std::nullopt);

// Line of thrust z from the moment balance of each slice, from the toe upwards, with E and
// delta as the record holds them; returns the residual moment of the last loaded slice.
// Only aturan.puncak is read.
double residu_momen(Irisan& s, double F, FaktorBeban k = {}, AturanTarik aturan = {});

// ---------------------------------------------------------------------------------------
// Searches and the rigorous iteration
// ---------------------------------------------------------------------------------------

// The F at which E at the toe vanishes for the delta in the record.
HasilFGaya cari_F_gaya(Irisan& s, FaktorBeban k = {}, std::optional<int> m = std::nullopt, AturanTarik aturan = {});
// The same search with one force recursion at a time, each written into the record: what
// cari_F_gaya does, step for step and bit for bit (kept to test it against).
HasilFGaya _cari_F_gaya_urut(Irisan& s, FaktorBeban k = {}, std::optional<int> m = std::nullopt,
                             AturanTarik aturan = {});

// The scale θ (delta_i = f_i·θ) at which the residual moment vanishes, E held fixed.
HasilTheta cari_theta(Irisan& s, const std::vector<double>& f, double theta0, double F, FaktorBeban k = {},
                      AturanTarik aturan = {});
// The same search with one residual at a time, each written into the record: what
// cari_theta does, step for step and bit for bit (kept to test it against).
HasilTheta _cari_theta_urut(Irisan& s, const std::vector<double>& f, double theta0, double F, FaktorBeban k = {},
                            AturanTarik aturan = {});
// What the two searches take four at a time, for tests: E[0] of the force recursion over
// m slices at four non-zero factors, and the moment residual at four scales θ (delta_i =
// f_i·θ inside, the record's ends) at a non-zero F, with bisa[j] false where lane j meets a
// zero divisor and the thrust line of lane j at z4[4·i + j] (4·(n + 1) values, 0.0 where
// the residual writes none). The record's forces and inclinations are left as they are.
void _e0_lajur(Irisan& s, FaktorBeban k, int m, const double* F, double* E0, AturanTarik aturan = {});
void _residu_lajur(Irisan& s, const std::vector<double>& f, const double* th, double F, FaktorBeban k,
                   AturanTarik aturan, double* r, bool* bisa, double* z4);

// Alternates cari_F_gaya and cari_theta until F and θ settle. mp false sets delta_i = θ.
HasilLoop _loop_rigorous(Irisan& s, const std::vector<double>& f, double theta0, bool mp, FaktorBeban k = {},
                         double F0 = 0.0, AturanTarik aturan = {});

// True when F is a finite number.
inline bool _akhir(double F) { return std::isfinite(F); }

// The interslice state a solver run leaves in a record, kept so that a bisection can go
// back to the last run that converged.
struct KeadaanIrisan {
    std::vector<double> delta, E, N, T, z;
    void simpan(const Irisan& s);
    void pulihkan(Irisan& s) const;
};

// The halving both bisections of λ share, from a converged run r at λ = lam in the bracket
// lo..hi (at least 0.5 wide, so it halves at least once): halving while the bracket is at least
// SELANG_LAM wide, each run starting from the F of the run before, converged or not; a
// converged run moves lo, a failed one hi. Ends on the last run with its λ, or, when that run
// failed, on the last converged run with its λ and its record state (k_geo = its λ).
template <class Hasil, class Loop, class Jalan>
Hasil _belah_geo(Irisan& s, Jalan& jalan, Loop r, double lo, double hi, double lam) {
    Loop terbaik = r;
    double lam_terbaik = lam;
    KeadaanIrisan keadaan;
    keadaan.simpan(s);
    while (hi - lo >= SELANG_LAM) {
        lam = (lo + hi) / 2.0;
        s.k_geo = lam;
        r = jalan(r.F);  // F carries over from the previous run, converged or not
        if (r.gagal) {
            hi = lam;
        } else {
            lo = lam;
            terbaik = r;
            lam_terbaik = lam;
            keadaan.simpan(s);
        }
    }
    if (r.gagal) {
        keadaan.pulihkan(s);
        s.k_geo = lam_terbaik;
        return {terbaik, lam_terbaik};
    }
    return {r, lam};
}

// Bisection of the geotextile factor λ in 0..1 over runs of `jalan` (F0 -> HasilLoop).
// Returns the last run that converged, with its λ, and leaves the record in the state that
// run left it with k_geo = λ; when no run converged (λ = 0 and λ = 0.5 both failed), the
// failed run at 0.5.
template <class Jalan>
HasilBiseksi _biseksi_geo(Irisan& s, Jalan&& jalan, double F) {
    double lo = 0.0, hi = 1.0;
    s.k_geo = lo;
    HasilLoop r = jalan(F);
    if (r.gagal) {
        lo = 0.5;
        s.k_geo = 0.5;
        r = jalan(r.F);
    }
    double lam = lo;
    if (r.gagal) return {r, 0.5};
    return _belah_geo<HasilBiseksi>(s, jalan, r, lo, hi, lam);
}

// ---------------------------------------------------------------------------------------
// Drivers
// ---------------------------------------------------------------------------------------

HasilMetode spencer(Irisan& s, FaktorBeban k = {});

// The interslice function of a kind at the boundary abscissae xb (0.0 within 1e-06 of the
// ends); kinds outside 0..6 behave as kind 0.
std::vector<double> fungsi_mp(const std::vector<double>& xb, int jenis);
// jenis first, then 1..6 without it.
std::vector<int> urutan_mp(int jenis);
HasilMetode morgenstern_price(Irisan& s, const std::vector<double>& xb, int jenis = 1, FaktorBeban k = {});

// Janbu: the assumed line of thrust as a fraction of the boundary heights h (variants
// 1..4, others as 1), delta reset to zero.
void janbu_garis_dorong(Irisan& s, const std::vector<double>& xb, const std::vector<double>& h, int varian);
// delta at the inner boundaries from each slice's moment balance with z held fixed; false
// at the first slice where no inclination honours the thrust line.
bool janbu_perbarui_delta(Irisan& s, double F, FaktorBeban k = {});
HasilJanbuLoop janbu_loop(Irisan& s, double F0 = 0.0, FaktorBeban k = {}, AturanTarik aturan = {});

// The Janbu trial's bisection of λ over runs of `jalan` (F0 -> HasilJanbuLoop): a first run
// at 0, a second at 0.5 when the first failed or met an impossible thrust line, then
// halving while the bracket is at least SELANG_LAM wide, bounds moved by convergence alone.
// When the halving ends on a failed run, the last converged run is returned with its λ
// and its record state.
template <class Jalan>
HasilBiseksiJanbu _biseksi_janbu(Irisan& s, Jalan&& jalan, double F) {
    double lo = 0.0, hi = 1.0, lam = 0.0;
    s.k_geo = 0.0;
    HasilJanbuLoop r = jalan(F);
    if (r.gagal || !r.ok) {
        lo = 0.5;
        lam = 0.5;
        s.k_geo = 0.5;
        r = jalan(r.F);
    }
    if (r.gagal || !r.ok) return {r, lam};
    return _belah_geo<HasilBiseksiJanbu>(s, jalan, r, lo, hi, lam);
}

HasilMetode janbu(Irisan& s, const std::vector<double>& xb, const std::vector<double>& h, FaktorBeban k = {},
                  int jenis_mp = 1);

}  // namespace kavreno::engine
