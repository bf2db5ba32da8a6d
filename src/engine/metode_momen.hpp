// The moment methods on a circle (simplified Bishop, Fellenius/Petterson) with their driving
// and resisting moments, and the force methods Shahunyants and ITFM (implicit and explicit).
#pragma once

#include "metode.hpp"
#include "model.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kavreno::engine {

// ---------------------------------------------------------------------------------------
// Driving moment about the circle centre (clockwise positive: the mass slides towards -x)
// ---------------------------------------------------------------------------------------

// The sum over the component records komp/meta in their fixed order of terms, then the
// force entries that the records do not already hold. No floor: may be zero or negative.
// IndexError when the boundary points, side water or geometry records are too short,
// KeyError when the record lacks them.
double _m_drive_acuan(const Irisan& s, double xc, double yc);

// The driving moment the moment methods divide by. With yc and a non-empty komp: the
// component sum above, unchanged. Otherwise a simpler sum floored at 0.0001 (a NaN sum
// stays NaN): without meta only the weights at xmid; with meta also the loads at their
// centroids and, when yc is given, inertia, force entries, side and base water, cracks.
double _m_drive(const Irisan& s, const std::vector<double>& xmid, double xc,
                std::optional<double> yc = std::nullopt);

// ---------------------------------------------------------------------------------------
// Anchors per slice and the resisting moment of reinforcement
// ---------------------------------------------------------------------------------------

// Active anchor forces per slice (n values each): av downward, ah towards +x.
struct AngkurIrisan {
    std::vector<double> av;
    std::vector<double> ah;
};

// Each active anchor acts on the slice whose base its line of action crosses first, seen
// from the head (else on the slice under the head). The first call for a record also
// moves the anchor's share of Ft/Fxt from the head slice to the crossed slice; the flag
// `angkur_dipindah` records that it happened, so that later calls move nothing again.
// The flag belongs to the record: pass the same flag for every call on one record.
AngkurIrisan _angkur_irisan(Irisan& s, const std::vector<double>& xmid, bool& angkur_dipindah);

// Counterclockwise moment about (xc, yc) of the passive entries and of every anchor and
// pile entry, compensated sum in entry order; 0.0 without yc.
double _m_tahan_perkuatan(const Irisan& s, double xc, std::optional<double> yc);

// ---------------------------------------------------------------------------------------
// Moment methods
// ---------------------------------------------------------------------------------------

// Simplified Bishop by fixed-point iteration from F = 1.0, at most 101 iterations:
// kode 0 converged (|change| <= 1e-4), 2 not converged (F of the 101st iteration),
// 5 no driving moment above 1e-6 (F NaN, record untouched). Kv: the vertical seismic
// coefficient per slice, empty for none. angkur_dipindah: the record's anchor flag (see
// _angkur_irisan); null: the record's own flag.
// ZeroDivisionError when an iteration divides by an F of 0 or a zero m-alpha term.
HasilMetode bishop(Irisan& s, const std::vector<double>& xmid, double xc, double R, std::span<const double> Kv = {},
                   std::optional<double> yc = std::nullopt, bool* angkur_dipindah = nullptr);

// Writes the effective normal force N and the mobilised shear T of every slice for F;
// av empty: no anchor forces. pendek: by the short terms Bishop itself takes where
// reinforcement and variable loads add nothing (otherwise every term is formed at F).
void _isi_NT_bishop(Irisan& s, double F, std::span<const double> kv, std::span<const double> av = {},
                    bool pendek = false);

// The resisting sum of one Bishop iteration at F (no seismic coefficients, no anchor forces):
// pendek takes the short form Bishop itself takes where reinforcement and variable loads add
// nothing, otherwise every term is formed at F. ZeroDivisionError as in bishop.
double _jumlah_bishop(const Irisan& s, double F, bool pendek);

// Fellenius/Petterson: one evaluation, or up to 100 when anchors, piles or passive
// reinforcement are present. kode 0 converged, 2 when the factor is NaN or the 100
// iterations end without a change of at most 1e-4, 5 no driving moment (F NaN, record
// untouched). ZeroDivisionError when it must divide by an F of exactly 0.
HasilMetode fellenius(Irisan& s, const std::vector<double>& xmid, double xc, double R,
                      std::optional<double> yc = std::nullopt, bool* angkur_dipindah = nullptr);

// ---------------------------------------------------------------------------------------
// Shahunyants
// ---------------------------------------------------------------------------------------

// The nine force groups of slice i resolved on its base: the normal sum, the driving
// (active) parallel sum and the magnitude of the resisting (passive) parallel sum.
struct AktifPasif {
    double nor = 0.0;
    double akt = 0.0;
    double pas = 0.0;
};
AktifPasif _aktif_pasif(const Irisan& s, int i, double k_var = 1.0);

// The slice's normal sum, driving force a and resisting force b (passive parts,
// cohesion and the friction of a positive effective normal force).
struct GayaAB {
    double nor = 0.0;
    double a = 0.0;
    double b = 0.0;
};
GayaAB _ab(const Irisan& s, int i, double k_var = 1.0);

// The transfer factor |cos φ / cos(α − φ)|, or 10.0 within 0.123 rad of |α − φ| = π/2.
double _k_shah(const Irisan& s, int i);

// Closed-form F = Σk·b / max(Σk·a, 1e-4); horizontal interslice forces from the toe.
// Writes E, delta (all 0.0), N (total normal force), T (available strength, not divided
// by F). A NaN factor is reported as not converged (kode 2).
HasilMetode shahunyants(Irisan& s, double k_var = 1.0);

// ---------------------------------------------------------------------------------------
// ITFM
// ---------------------------------------------------------------------------------------

// Interslice inclinations parallel to the base above: delta[i] = alpha[i], delta[n] =
// alpha[n - 1].
void _delta_itfm(Irisan& s);

// One force search at the record's current k_geo.
struct JalanITFM {
    std::optional<double> F;
    bool gagal = false;  // no F, an m-alpha failure or no convergence
    bool g_ma = false;   // the m-alpha test ruled out every F
};

// The geotextile factor of the implicit ITFM over runs of `jalan` (() -> JalanITFM):
// a run at k_geo 1.0; when it fails and the record holds geotextiles, runs at 0.0 and
// (if that fails) 0.5, then at most 200 halvings, stopping after a successful run once
// the bracket is narrower than SELANG_LAM. Returns the last run made; k_geo keeps the
// factor it used. At most 203 runs.
template <class Jalan>
JalanITFM _biseksi_itfm(Irisan& s, Jalan&& jalan) {
    s.k_geo = 1.0;
    JalanITFM r = jalan();
    if (!(r.gagal && s.ada_geo)) return r;
    double lo = 0.0, hi = 1.0;
    s.k_geo = 0.0;
    r = jalan();
    if (r.gagal) {
        lo = 0.5;
        s.k_geo = 0.5;
        r = jalan();
    }
    if (r.gagal) return r;
    for (int langkah = 0; langkah < 200; ++langkah) {
        const double lam = (lo + hi) / 2.0;
        s.k_geo = lam;
        r = jalan();
        if (r.gagal)
            hi = lam;
        else
            lo = lam;
        // After a failed run the halving goes on, however narrow the bracket.
        if (!r.gagal && !(hi - lo >= SELANG_LAM)) break;
    }
    return r;
}

// Implicit ITFM: F from cari_F_gaya at the inclinations of _delta_itfm, with the
// geotextile factor halved as above when the full forces fail. kode 0 when the last run
// succeeded, else 2 (F NaN when no F exists); E, N, T filled at F whenever an F exists.
// m: the slices from the toe that take part (none: all).
HasilMetode itfm_implisit(Irisan& s, FaktorBeban k = {}, std::optional<int> m = std::nullopt);

// The coefficient tan φ_i·sin(α_i − δ_j) + cos(α_i − δ_j) of slice i at boundary j.
// (The name drops the leading underscore of `_D`, which C++ reserves.)
double D(const Irisan& s, int i, int j);

// Explicit ITFM forces for F over the first m slices (none: all): E from the crest down
// (E = 0 at boundary m and above), N effective and never negative, T = N·tan φ + c·l.
void _itfm_eks_gaya(Irisan& s, double F, double k_var = 1.0, std::optional<int> m = std::nullopt);

// Explicit ITFM: F = B/A capped at 1000, the mass cut at the lowest inner boundary whose
// force vanishes (|E| <= 1e-12) and solved again. konvergen when F > 0 and the sums A
// and B are numbers (a NaN A is capped to 1000 but is still no solution).
// m0: the slices from the toe to use (none: all); IndexError outside 1..n.
HasilMetode itfm_eksplisit(Irisan& s, double k_var = 1.0, std::optional<int> m0 = std::nullopt);

// Either ITFM form ("itfm_implicit" the implicit one, any other key the explicit one),
// then, while an inner boundary carries tension, the slices above the highest such
// boundary removed and the rest solved again. The forces examined are those the model's
// required factor fs_perlu would leave (when set, non-zero and leaving a positive force
// at the toe), else the solution's own. An unconverged or non-finite solve ends it.
HasilMetode _itfm_potong(const Model& model, Irisan& s, const std::string& metode);

}  // namespace kavreno::engine
