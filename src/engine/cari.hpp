// The critical slip-surface search: result records, circle/polygon conversions, the
// restriction test, the rating of one surface, three-point circles, circle optimisation, grid.
#pragma once

#include "analisis.hpp"
#include "model.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavreno::engine {

namespace paralel {
class Kolam;
}

// A restriction segment (x1, y1, x2, y2) that no slip surface may cross or touch.
using Segmen = std::array<double, 4>;
// Restriction segments in the frame of the model they are used with; empty: none.
using Larangan = std::vector<Segmen>;

// The caller's progress check: called with the count of evaluations; true stops the search.
using Cek = std::function<bool(std::int64_t)>;

// Outcome of the circle optimisation.
struct HasilCari {
    Lingkaran lingkaran;
    double F;
    std::int64_t evaluasi;
    std::vector<std::pair<double, Lingkaran>> riwayat = {};
    bool terputus = false;
};

// Outcome of the polygon optimisation. Its last two fields stand in the opposite order
// to those of HasilCari.
struct HasilPoligon {
    Poligon poligon;
    double F;
    std::int64_t evaluasi;
    bool terputus = false;
    std::vector<std::pair<double, std::vector<Titik>>> riwayat = {};
};

// How far the ends of a searched circle stay inside the ground surface's first and last x.
inline constexpr double MARGIN_TEPI = 0.2;

// The 26 moves (dA, dIx, dIy, dB) of the circle optimisation, tried in this order.
inline constexpr std::array<std::array<int, 4>, 26> ARAH_LINGKARAN{{
    {0, 0, 0, 0},    {1, -1, 0, 1},   {1, 1, 1, -1},  {-1, 0, 1, 1},   {1, 1, 1, 1},   {-1, -1, 0, 1},
    {1, 0, -1, 1},   {-1, 1, 0, 1},   {1, 1, 0, 1},   {-1, 0, -1, 1},  {1, -1, 0, -1}, {-1, 0, 1, -1},
    {1, 0, 1, -1},   {-1, -1, 0, -1}, {0, 0, -1, -1}, {1, 0, -1, -1},  {-1, 1, 0, -1}, {1, 1, 0, -1},
    {-1, 0, -1, -1}, {-1, 0, 0, -1},  {1, 0, 0, -1},  {-1, 0, 0, 1},   {1, 0, 0, 1},   {0, 0, 0, -1},
    {0, 0, 0, 1},    {1, 0, 0, 0},
}};

// The outcome of the last analysis that _fs completed in this thread (the search slot
// `_TERAKHIR`, renamed because names beginning with an underscore and a capital are
// reserved). Each thread, and each worker process, has its own.
extern thread_local std::optional<Hasil> TERAKHIR;

// ---- conversions and the restriction test

// The circle through three points, or none when they are collinear (|d| < 1e-12).
std::optional<Lingkaran> lingkaran_3_titik(Titik p1, Titik p2, Titik p3);
// n + 1 points on the lower arc of L between its ground crossings, at equal angles.
// n is truncated towards zero and raised to at least 1.
std::vector<Titik> lingkaran_ke_poligon(const Model& model, const Lingkaran& L, double n = 10);
// The circle through the first, the middle (index size / 2) and the last vertex.
std::optional<Lingkaran> poligon_ke_lingkaran(const std::vector<Titik>& titik);
// Whether the slip surface's boundary line crosses or touches a restriction segment.
bool melanggar(const Model& model, const Bidang& bidang, const Larangan& larangan);

// ---- rating

// The rating every search minimises: the factor of safety, or with Fd the surplus-force
// measure 1 + 10/S; +inf for a surface that cannot be analysed. A rigorous factor found only
// with the thrust line cut at the crest (Hasil::puncak_dipotong) is rated PENALTI_POTONG
// higher: finite, so that a search can start from such a surface and move on, but behind
// every surface whose factor is in overall moment equilibrium.
inline constexpr double PENALTI_POTONG = 1000.0;
double _fs(const Model& model, const Bidang& L, const std::string& metode, const Larangan& larangan = {},
           int jenis_mp = 1, std::optional<double> Fd = std::nullopt, bool tolak_kaku = false);

// The surplus-force measure of a force e0 left at the toe: 1 + 10/S with S = max(e0, 0),
// 10000 when S is not above 0.001, +inf when e0 is not finite.
double _nilai_sisa(double e0);

// ---- three-point circles in extended precision

struct TigaTitik {
    Titik A;  // entry (left end of the arc)
    Titik I;  // inner point below the middle of the chord
    Titik B;  // exit (right end)
};

// The three points of a circle; UserError when it has no arc below the ground.
TigaTitik _tiga_titik(const Model& model, const Lingkaran& L);
// The circle through A, I and B in the fixed 80-bit order of rounding, or none when the
// points do not describe an admissible circle.
std::optional<Lingkaran> lingkaran_3_titik_acuan(Titik A, Titik I, Titik B);
// v rounded to an integer multiple of q, ties to the even multiple.
double _bulat(double v, double q);
// Whether one of 20 arc points between the end angles lies above the ground.
bool _busur_naik(const Polyline& perm, const Lingkaran& L, double kiri, double kanan);

// ---- candidates of the circle optimisation

// The optimisation's variables that the candidates read, as they are at each call.
struct KeadaanLingkaran {
    const Model* model = nullptr;
    const Polyline* perm = nullptr;
    Lingkaran terbaik{0.0, 0.0, 0.0};
    double langkah = 0.0;
    double xl = 0.0;
    double xr = 0.0;
    double celah = 0.0;
    double u = 1.0;
    double q = 0.01;
    bool tahan_kiri = false;
    bool tahan_kanan = false;
    double Ax_lintasan = 0.0;
    double Bx_lintasan = 0.0;
    Titik A0;
    Titik B0;
    const Larangan* larangan = nullptr;

    // The three points that `kandidat`(k) hands to `calon`.
    TigaTitik titik_kandidat(int k) const;
    // The candidate circle of direction k, or none when it is inadmissible.
    std::optional<Lingkaran> kandidat(int k) const;
    // The admissible candidate through A, I, B with its parameters rounded, or none.
    std::optional<Lingkaran> calon(Titik A, Titik I, Titik B, Titik A0, Titik B0) const;

private:
    // The three points of the best circle, kept while the best circle is unchanged.
    mutable std::optional<std::pair<Lingkaran, TigaTitik>> tiga_terbaik_;
    const TigaTitik& tiga_terbaik() const;
};

// ---- circle optimisation and grid

// The ratings of the candidates of one circle optimisation, by the exact bits of their
// circles. A candidate's parameters are rounded, so the moves often come back to a circle
// already rated, and within one search a candidate's rating depends on its circle alone.
class PenilaianLingkaran {
public:
    // The ratings of the circles of `calon`, in their order: those not yet rated are handed
    // to nilai_baru together, in their order, and kept; the others are the kept ratings.
    std::vector<double> nilai(const std::vector<std::pair<int, Lingkaran>>& calon,
                              const std::function<std::vector<double>(const std::vector<Lingkaran>&)>& nilai_baru);

private:
    using Kunci = std::array<std::uint64_t, 3>;
    std::map<Kunci, double> isi_;
};

// The critical circle from a start circle: a two-pass coordinate search over its three
// points, in worker processes where a rating is slow enough to pay for them.
HasilCari optimasi_lingkaran(const Model& model, const Lingkaran& awal, const std::string& metode = "bishop",
                             double tol = 0.001, std::int64_t maks_eval = 3000, const Larangan& larangan = {},
                             int jenis_mp = 1, bool tahan_kiri = false, bool tahan_kanan = false,
                             std::optional<double> Fd = std::nullopt, const Cek& cek = {}, bool satuan_us = false);

// The two passes on a slope that faces left, from `terbaik` rated F after n_eval
// evaluations, continuing the history riwayat. kolam may be null; the core never closes it.
HasilCari _optimasi_lingkaran_inti(const Model& model, const Lingkaran& awal, const std::string& metode,
                                   const Larangan& larangan, int jenis_mp, bool tahan_kiri, bool tahan_kanan,
                                   std::optional<double> Fd, const Cek& cek, bool satuan_us, const Polyline& perm,
                                   Lingkaran terbaik, double F, std::int64_t n_eval,
                                   std::vector<std::pair<double, Lingkaran>> riwayat, paralel::Kolam* kolam);

// Every circle of the centres and radii rated by _fs; the finite ones, ascending by F,
// equal factors in the order they were formed.
std::vector<std::pair<double, Lingkaran>> grid_lingkaran(const Model& model, const std::vector<Titik>& pusat,
                                                         const std::vector<double>& jari,
                                                         const std::string& metode = "bishop");

}  // namespace kavreno::engine
