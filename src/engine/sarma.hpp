// The Sarma method: blocks with inclined sides on a polygonal slip surface, the critical
// horizontal acceleration, the factor-of-safety search and the side-inclination optimisation.
#pragma once

#include "geos.hpp"
#include "irisan_air.hpp"
#include "irisan_beban.hpp"
#include "metode.hpp"
#include "model.hpp"
#include "numerik.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kavreno::engine {

// Samples per block: weight columns of a block, strength samples along a side or a base.
inline constexpr int N_SUB = 30;

// ---------------------------------------------------------------------------------------
// The Sarma frame
// ---------------------------------------------------------------------------------------

// The keys of the frame's lists. The numbers are the frame's vocabulary and never change.
// Sides are numbered 1..n from the toe, block i lies between sides i and i + 1.
namespace slot {
// Per side.
inline constexpr int C_S = 228, PHI_S = 232, D = 264, PW = 240, DELTA = 236, E = 252, X = 256;
// Per block.
inline constexpr int C_B = 220, PHI_B = 224, B = 268, ALPHA = 216, U = 212, KV = 120, W = 116, FAKTOR = 112;
inline constexpr int H0 = 148, H_F = 184, V0 = 144, V_F = 180, N = 244, T = 248;
inline constexpr int H_GEO = 172, V_GEO = 168;
// Further components: created as zeros and filled by nothing; kc still adds them.
inline constexpr int H_SPARE1 = 160, H_SPARE2 = 196, H_SPARE3 = 136;
inline constexpr int V_SPARE1 = 156, V_SPARE2 = 192, V_SPARE3 = 132, V_SPARE4 = 204;
// The external forces that do not depend on F, in the order kc adds them: the vertical
// group (upward positive) and the horizontal group (+x positive). In this frame the
// letter H marks the vertical group. (A leading underscore before a capital is reserved
// in C++, hence the trailing one.)
inline constexpr std::array<int, 5> H_{H0, H_SPARE1, H_GEO, H_SPARE2, H_SPARE3};
inline constexpr std::array<int, 6> V_{V0, V_SPARE1, V_GEO, V_SPARE2, V_SPARE3, V_SPARE4};
}  // namespace slot

// The record through which the blocks reach kc and kc hands back the forces: two integers
// (key 76, the number of sides n; key 260, the seismic-distribution flag 2 or 0) and 30
// lists of n + 1 doubles, each addressed by its key. Entry 0 of every list is unused.
class BingkaiSarma {
public:
    BingkaiSarma() = default;
    // A fresh frame: every list n + 1 zeros, FAKTOR n + 1 ones.
    BingkaiSarma(int n, int sebaran);

    int n() const { return n_; }              // key 76
    int sebaran() const { return sebaran_; }  // key 260

    std::span<double> operator[](int kunci) {
        return {isi_.data() + tempat(kunci) * lebar(), lebar()};
    }
    std::span<const double> operator[](int kunci) const {
        return {isi_.data() + tempat(kunci) * lebar(), lebar()};
    }

    // The keys in the order the lists are created.
    static constexpr std::array<int, 30> URUTAN{
        slot::C_S,      slot::PHI_S,    slot::D,        slot::PW,       slot::DELTA, slot::E,
        slot::X,        slot::C_B,      slot::PHI_B,    slot::B,        slot::ALPHA, slot::U,
        slot::KV,       slot::W,        slot::N,        slot::T,        slot::H0,    slot::H_SPARE1,
        slot::H_GEO,    slot::H_SPARE2, slot::H_SPARE3, slot::H_F,      slot::V0,    slot::V_SPARE1,
        slot::V_GEO,    slot::V_SPARE2, slot::V_SPARE3, slot::V_SPARE4, slot::V_F,   slot::FAKTOR};
    // The position of a key in URUTAN; KeyError for a key the frame does not have.
    static std::size_t tempat(int kunci);

    bool operator==(const BingkaiSarma&) const = default;

private:
    std::size_t lebar() const { return static_cast<std::size_t>(n_) + 1; }
    int n_ = 0;
    int sebaran_ = 0;
    std::vector<double> isi_;
};


// The critical horizontal acceleration coefficient K of the frame at the trial factor of
// safety F: the blocks, strengths divided by F, are in limit equilibrium with no force on
// the end sides. Writes E, X of sides 2..n-1 and N, T of blocks 1..n-1, nothing else.
// ZeroDivisionError on a zero divisor (F = 0; no seismic weight in any block),
// ArithmeticError on the sine, cosine or tangent of an infinite angle.
double kc(BingkaiSarma& fr, double F);
// The same, each sine, cosine and tangent taken where it is used: what kc is held to.
double _kc_asal(BingkaiSarma& fr, double F);

// ---------------------------------------------------------------------------------------
// The factor-of-safety search
// ---------------------------------------------------------------------------------------

// (F, gagal): F is none after the probe bound or a diverging secant, NaN after 34 probes
// in mode 1, mode != 1 gives up with p4 + 5.0, and a Kc that is negative and does not
// change with F gives 0.0. A failed search is a flag, never an error.
struct HasilCariF {
    std::optional<double> F;
    bool gagal = false;
};

// The F at which kc(fr, F) equals target: upward probes, a downward walk with shrinking
// steps, quarter-step refinement or a re-walk, and a secant inside the bracket. Errors
// of kc reach the caller unchanged.
HasilCariF cari_F(BingkaiSarma& fr, int mode = 2, double p4 = 0.0, double target = 0.0);
// The same search over any function F -> Kc, evaluated in the search's own order.
HasilCariF cari_F_fungsi(const std::function<double(double)>& K, int mode = 2, double p4 = 0.0,
                         double target = 0.0);

// ---------------------------------------------------------------------------------------
// Samplers of the model along block boundaries
// ---------------------------------------------------------------------------------------

// An edge of a polygon's ring, in the ring's direction.
struct TepiCincin {
    Titik a, b;
};

// A side's length, mean cohesion, mean friction angle (radians) and water force (see _sisi).
struct SisiSarma {
    double d = 0.0;
    double c = 0.0;
    double phi = 0.0;
    double pw = 0.0;
};

// The weight of a block and its first moments (see _berat).
struct BeratBlok {
    double W = 0.0;
    double gx = 0.0;  // sum of w * x
    double gy = 0.0;  // sum of w * y
};

// GEOS geometries of a model that stay the same through a whole analysis: the ground line,
// the region polygons (with prepared forms and bounds for quick rejections) and the water
// table line. Each is made on first use; the model must outlive the object.
class GeomModel {
public:
    explicit GeomModel(const Model& model);
    const GEOSGeometry* permukaan() const;
    const GEOSGeometry* muka_air() const;
    const GEOSGeometry* region(std::size_t i) const;
    const GEOSPreparedGeometry* region_siap(std::size_t i) const;
    const geos::Amplop& region_amplop(std::size_t i) const;
    // Every region made at once, in order, with the soil of each: a block's weight passes
    // over the regions its columns cannot reach by their bounds alone.
    const std::vector<geos::Amplop>& amplop_semua() const;
    const Tanah& tanah_region(std::size_t i) const;
    // The intersection of a column piece with region i, as geos::irisan(kolom, region(i))
    // gives it. When a side turns, the columns of a block that it leaves as they were meet
    // the same region again, and a large region makes each intersection costly: the result
    // is kept by the exact piece (its structure and the bits of its coordinates), and a
    // large region is cut only in the strip around the piece.
    geos::Geom irisan_region(std::size_t i, const GEOSGeometry* kolom) const;
    // The same cut made without the library (see _potong_tegak) where it can be, else null.
    geos::Geom potong_cepat(std::size_t i, const GEOSGeometry* kolom) const;

    // The one kept for the live analysis context of this model (a search's, or one
    // analysis's), shared by every block object made under it, so that what a trial of a
    // polygonal search leaves as it was (the regions, their strips, the blocks it did not
    // move, the sides it did not turn) is found again; without a context, a new one.
    static std::shared_ptr<GeomModel> untuk(const Model& model);

    // A block's weight depends on nothing but its base ends and side tops (the ground and the
    // regions are the model's): kept by the exact bits of those eight values.
    using KunciBerat = std::array<std::uint64_t, 8>;
    const BeratBlok* berat_simpan(const KunciBerat& k) const;
    void berat_simpan(const KunciBerat& k, const BeratBlok& b) const;
    // A side's top, kept by the exact bits of its foot, its inclination and the height the
    // side is drawn up to.
    using KunciAtas = std::array<std::uint64_t, 4>;
    const std::optional<Titik>* atas_simpan(const KunciAtas& k) const;
    void atas_simpan(const KunciAtas& k, const std::optional<Titik>& t) const;
    // A side's length, strength and water force, kept by the exact bits of its foot, its top,
    // the surface's x range and whether the crack zone applies; a base's strength and water
    // force by its ends, its inclination and the same flag.
    using KunciSisi = std::array<std::uint64_t, 7>;
    const SisiSarma* sisi_simpan(const KunciSisi& k) const;
    void sisi_simpan(const KunciSisi& k, const SisiSarma& h) const;
    struct AlasSimpan {
        double c, phi;
        std::optional<double> u;
    };
    using KunciAlas = std::array<std::uint64_t, 6>;
    const AlasSimpan* alas_simpan(const KunciAlas& k) const;
    void alas_simpan(const KunciAlas& k, const AlasSimpan& h) const;
    // Gives up the kept cuts when there are so many that they would cost more memory than
    // they save time; what is kept is never a different value, so this changes no result.
    // Called only between cuts (no kept geometry is in use).
    void batasi() const;

private:
    void buat_region(std::size_t i) const;
    geos::Geom irisan_lajur(std::size_t i, const GEOSGeometry* kolom) const;
    // A valid region's ring edges for the cut without the library: the short ones sorted by
    // their least x, with the widest of them, and the long ones apart.
    struct TepiCepat {
        bool sah = false;
        std::vector<TepiCincin> pendek;
        double lebar = 0.0;
        std::vector<TepiCincin> panjang;
    };
    const TepiCepat& tepi_cepat(std::size_t i) const;
    mutable std::vector<std::optional<TepiCepat>> cepat_;
    mutable std::vector<std::array<double, 2>> bagian_;
    const Model* model_;
    mutable geos::Geom permukaan_;
    mutable geos::Geom muka_air_;
    mutable std::vector<geos::Geom> region_;
    mutable std::vector<geos::Siap> siap_;
    mutable std::vector<geos::Amplop> amplop_;
    mutable std::vector<const Tanah*> tanah_;  // filled by amplop_semua
    mutable std::vector<std::unordered_map<std::string, geos::Geom>> irisan_;
    // The bounds of a region's edges: the short ones sorted by their left end, with the
    // widest of them, and the few long ones apart, so that the edges near a piece are found
    // without a pass over every edge.
    struct TepiRegion {
        std::size_t jumlah = 0;
        std::vector<geos::Amplop> pendek;
        double lebar_pendek = 0.0;
        std::vector<geos::Amplop> panjang;
    };
    mutable std::vector<std::optional<TepiRegion>> tepi_;
    // Strips of a region: (region, power of two of the grid, its left and right multiples).
    using KunciLajur = std::tuple<std::size_t, int, long long, long long>;
    mutable std::map<KunciLajur, geos::Geom> lajur_;
    mutable std::map<KunciLajur, geos::Geom> lebar_;  // the wider strips they are cut from
    // A piece's narrow strip, cut from a shared one: (its key, power of two, multiples).
    using KunciSempit = std::tuple<KunciLajur, int, long long, long long>;
    mutable std::map<KunciSempit, geos::Geom> sempit_;
    mutable std::size_t jumlah_irisan_ = 0;  // entries of irisan_ together
    mutable std::map<KunciBerat, BeratBlok> berat_;
    mutable std::map<KunciAtas, std::optional<Titik>> atas_;
    mutable std::map<KunciSisi, SisiSarma> sisi_;
    mutable std::map<KunciAlas, AlasSimpan> alas_;
};

// The pieces of the vertical segment from (x, y0) up to (x, y1) inside the polygon whose ring
// edges are tepi (every edge that reaches the line x), bottom to top, as the library's
// intersection of the segment with the polygon gives them: the crossings it works out, and
// each piece inside where an odd number of edges cross the line above it; with luar the
// pieces outside, as the library's difference of the segment and the polygon. False where
// only the library can say: a vertex or two crossings near the line's, an end of a piece
// outside on an edge (a point of the intersection), a sign its own test might give otherwise.
bool _potong_tegak(double x, double y0, double y1, std::span<const TepiCincin> tepi,
                   std::vector<std::array<double, 2>>& keluar, bool luar = false);
// The same over the edges of two lists.
bool _potong_tegak(double x, double y0, double y1, std::span<const TepiCincin> tepi,
                   std::span<const TepiCincin> tepi_lain, std::vector<std::array<double, 2>>& keluar, bool luar);

// Where the side from foot p at inclination delta (radians from the vertical, positive
// leaning towards +x going up) meets the ground: the crossing nearest the foot of the
// segment from p up to elevation ytop; none when it meets the ground in no single point.
// geom, when given, supplies the ground line.
std::optional<Titik> _titik_atas(const Model& model, const Titik& p, double delta, double ytop,
                                 const GeomModel* geom = nullptr);
// The same, always cut anew (geom, when given, supplies the ground line): the kept tops
// are held to it.
std::optional<Titik> _titik_atas_potong(const Model& model, const Titik& p, double delta, double ytop,
                                        const GeomModel* geom = nullptr);

// Weight of a block polygon (already passed through a zero-width buffer) and its first
// moments, from N_SUB vertical columns over the polygon's x range or over rentang.
BeratBlok _berat(const Model& model, const GEOSGeometry* poli,
                 std::optional<std::pair<double, double>> rentang = std::nullopt, const GeomModel* geom = nullptr);

// The water force (kN/m) on the segment p-q for a water table, suction, rapid drawdown or
// Ru; none where the caller must integrate the point pore pressure itself.
std::optional<double> _u_segmen(const Model& model, const Titik& p, const Titik& q);

// (c in kPa, phi in radians) at a point of a block side (sisi) or base, with rigid bodies,
// the tension-crack zone (retak) and foliation compared with sudut_deg.
std::pair<double, double> _cphi_titik(const Model& model, double x, double y, double sudut_deg, bool retak,
                                      bool sisi = false);

// Length, mean cohesion, mean friction angle (radians) and water force of the side p-t.
SisiSarma _sisi(const Model& model, const Titik& p, const Titik& t, double xlo, double xhi, bool retak = false);

// Mean cohesion and friction angle (radians) along the base p-q of inclination alpha.
std::pair<double, double> _alas(const Model& model, const Titik& p, const Titik& q, double alpha, bool retak);

// The partial factor of a surcharge for the Sarma blocks: kk.tak when the slip-surface
// segment (of pts, within tol) under the load's centroid makes it unfavourable, else
// kk.untung.
double faktor_beban(const Model& m, const std::vector<Titik>& pts, double tol, const BebanEfektif& b);

// ---------------------------------------------------------------------------------------
// The block object
// ---------------------------------------------------------------------------------------

// The blocks of one polygonal slip surface and their frame. Built with vertical sides;
// coba_sisi turns one inner side at a time. It refers to the model and slice record it
// was built from: both must outlive it and stay unchanged.
class Blok {
public:
    // UserError when an inner side meets the ground in no single point; IndexError when
    // s is not the slice record of this surface (one slice per pair of vertices).
    Blok(const Model& model, const Poligon& bidang, const Irisan& s, double k_var = 1.0);

    // Whether an inner side runs through a rigid body (the F may then be too high).
    bool sisi_kaku() const;
    // Whether the tension-crack zone applies to block i (the upper half of the blocks).
    bool _retak(int i) const;
    // Length, strength and water force of side i into the frame.
    void _isi_sisi(int i);
    // Ponded water standing on the ground above block i.
    std::vector<Genangan> _genangan(int i) const;
    // Weight, loads, seismic factors and external forces of block i into the frame.
    void _isi_blok(int i);
    // Turns inner side i to delta and refills it and the blocks beside it; false, with
    // nothing changed, when the side finds no ground or its top leaves the order of tops.
    bool coba_sisi(int i, double delta);
    // The lever of each side's normal force along the side from its foot (n + 1 entries).
    std::vector<double> _lengan_sisi() const;
    // The distance along each block's base from its left end to where N acts, with the
    // horizontal seismic coefficient K (entries 1..n-1; 0 and n hold none).
    std::vector<std::optional<double>> letak_N(double K) const;
    // No negative side or base shear and every N acting on its base. ArithmeticError for
    // an angle that is not finite, ZeroDivisionError, GeometryError from the library.
    bool sah(double K = 0.0) const;

    // The forces of the last kc evaluation: normal and shear force on the base of block i
    // (1..n-1) and on side i (1..n).
    double N_alas(int i) const { return fr[slot::N][static_cast<std::size_t>(i)]; }
    double T_alas(int i) const { return fr[slot::T][static_cast<std::size_t>(i)]; }
    double E_sisi(int i) const { return fr[slot::E][static_cast<std::size_t>(i)]; }
    double X_sisi(int i) const { return fr[slot::X][static_cast<std::size_t>(i)]; }

    const Model* model;
    const Irisan* s;
    double k_var;
    std::vector<Titik> P;  // slip-surface vertices 1..n (entry 0 unused)
    int n;
    double ytop;
    double xlo;
    double xhi;
    std::optional<double> _yB;  // only with seismic-distribution flag 2
    std::optional<double> _yT;
    BingkaiSarma fr;
    std::vector<std::optional<Titik>> pusat;         // centre of weight of block i
    std::vector<std::vector<Genangan>> _air_blok;    // ponded water of block i
    std::vector<double> _beban_h;                    // horizontal surcharge per slice 0..n-2
    std::vector<std::optional<Titik>> T;             // side tops (not the frame's slot T)
    std::optional<std::map<std::size_t, double>> _retak_sarma;  // crack water per slice

private:
    // What _isi_blok writes for block i, kept by the exact side tops (and k_var) it was
    // computed from: turning a side back finds its blocks here instead of weighing again.
    struct IsiBlok {
        double W, H0, V0, H_F, V_F, H_GEO, V_GEO, FAKTOR, KV;
        Titik pusat;
        std::vector<Genangan> air;
    };
    using KunciBlok = std::array<std::uint64_t, 5>;
    std::vector<std::map<KunciBlok, IsiBlok>> isi_blok_;

    // The steps of _isi_blok. A block found kept is written back into the frame (true).
    bool _isi_blok_ingat(std::size_t bi, const KunciBlok& kunci);
    // The soil weight of block bi under the ground between the side tops T0 and T1; sets its
    // centre of weight and, with the height distribution, its seismic coefficients.
    double _berat_blok(std::size_t bi, Titik T0, Titik T1);
    // The weight and first moments of the block with base P0-P1 and side tops T0, T1, weighed
    // anew (what _berat_blok keeps).
    BeratBlok _berat_poligon(Titik P0, Titik P1, Titik T0, Titik T1) const;
    // The surface loads over the block between T0 and T1 whose base lies at mean height ym:
    // downward Q, horizontal Qh and upward Qatas, each with the factor of its load.
    struct BebanBlok {
        double Q, Qh, Qatas;
    };
    BebanBlok _beban_blok(Titik T0, Titik T1, double ym);
    // The fixed forces of block i with its own loads Qh and Qatas, its ponded water and
    // the reinforcement.
    void _gaya_blok(int i, double Qh, double Qatas);

    std::vector<Titik> pts_;  // P[1..n] as one list
    std::shared_ptr<GeomModel> geom_;
    std::optional<std::vector<BebanEfektif>> beban_ef_;  // the loads and their factors,
    std::vector<double> faktor_ef_;                      // the same for every block
};

// ---------------------------------------------------------------------------------------
// The entry
// ---------------------------------------------------------------------------------------

struct HasilSarma {
    double F;        // 5.0 after a failed search, NaN when it found no value
    bool konvergen;  // the first search succeeded
    Blok blok;
};

// The Sarma factor of safety of a polygonal surface with its slice record s; with
// optimasi_sisi the inner sides are turned in steps of 10, 3 and 1 degrees while F falls
// and the solution stays valid. UserError for a surface whose blocks cannot be formed
// and for a height distribution of the seismic coefficients without a horizontal one.
HasilSarma sarma(const Model& model, const Poligon& bidang, const Irisan& s, double k_var = 1.0,
                 bool optimasi_sisi = true);
// The same for a slip surface of either shape; a circle is refused with the engine's
// sentence "The Sarma method needs a polygonal slip surface.".
HasilSarma sarma(const Model& model, const Bidang& bidang, const Irisan& s, double k_var = 1.0,
                 bool optimasi_sisi = true);

}  // namespace kavreno::engine
