// Reinforcement as external forces: anchors, soil nails, geotextiles and piles turned
// into force entries per metre of slope width, with the geometry, bond and pull-out rules they use.
#pragma once

#include "gaya.hpp"
#include "model.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kavreno::engine {

// A reinforcement force: kind, point of action, Fx towards +x, Fy upwards, passive flag.
// It never carries a slice index; the slice builder finds the slice by x.
using GayaPerkuatan = GayaIrisan;

// The ground elevation at an abscissa.
using FungsiPermukaan = std::function<double(double)>;

// --- element records -------------------------------------------------------------------
//
// An element is read once from its dictionary into a record of its kind. A key keeps
// whether it was absent, null, of the right type or of a wrong type; the error for a
// missing required key or a wrong type is raised only when a step reads that key, so an
// element that drops out early never fails on a key it does not need.

enum class Keadaan : unsigned char { absen, kosong, ada, salah };

template <class T>
struct Medan {
    Keadaan keadaan = Keadaan::absen;
    T nilai{};
};

using Angka = Medan<double>;
using Teks = Medan<std::string>;
// A flag is present or not; a present one has the truth value of whatever it holds.
using Bendera = std::optional<bool>;
// Rows of (depth below the pile head in m, shear per pile in kN).
using TabelGeser = std::vector<std::pair<double, double>>;

// What every element record shares: its 1-based place in the list it came from and its kind.
struct ElemenDasar {
    std::size_t nomor = 0;
    std::string jenis;

    // A required number: KeyError when absent, TypeError when null or not a number.
    double wajib(const Angka& a, const char* kunci) const;
    // An optional number: d when absent, TypeError when null or not a number.
    double atau(const Angka& a, const char* kunci, double d) const;
    // A required text: KeyError when absent, TypeError when not a string.
    const std::string& wajib(const Teks& t, const char* kunci) const;
    // An optional text: d when absent, TypeError when not a string.
    std::string_view atau(const Teks& t, const char* kunci, std::string_view d) const;
    // The label used in error sentences, e.g. "reinforcement element 2 (nail)".
    std::string label() const;
};

struct Angkur : ElemenDasar {
    Angka x, y, sudut, gaya, jarak, arah, bebas, akar;
    Bendera tak_hingga;
};

struct Nail : ElemenDasar {
    Angka x1, y1, x2, y2, kuat_tarik, kepala, jarak, cabut, d;
    Teks mode;
};

struct Geotekstil : ElemenDasar {
    Angka x1, y1, x2, y2, kuat_tarik, jarak, cabut, C, lk, inklinasi;
    Teks mode;
    Bendera tetap;
};

struct Tiang : ElemenDasar {
    Angka x, y, panjang, geser, jarak, faktor, K;  // y null: the ground at x
    Medan<TabelGeser> tabel;                         // null: no table
    Bendera sejajar;
};

// An element of any other kind (or whose "jenis" is not a string): it yields no force.
struct ElemenLain : ElemenDasar {};

using Elemen = std::variant<Angkur, Nail, Geotekstil, Tiang, ElemenLain>;

// Reads one element dictionary. TypeError when it is not a record, KeyError without "jenis".
Elemen baca_elemen(const ElemenPerkuatan& e, std::size_t nomor);
std::vector<Elemen> baca_elemen(const std::vector<ElemenPerkuatan>& perkuatan);

// A model's elements as one analysis reads them once (KonteksAnalisis::elemen_siap): element
// i is baca_elemen(perkuatan[i], i + 1), or none where that raises.
struct ElemenSiap {
    std::vector<std::optional<Elemen>> elemen;
};

// The even-odd test of titik_dalam for the points of one horizontal line: an edge toggles
// the test where its ends lie either side of the line, at a crossing x that depends on the
// line's height alone, so the test at x is the parity of the crossings right of x. Kept per
// region (KonteksAnalisis::garis_datar) for the last few heights asked, since the points of
// a level geotextile and the middles of their soil columns share their heights.
struct GarisDatar {
    struct Garis {
        bool ada = false;
        double y = 0.0;
        // Ring r's crossings are xs[awal[r]] to xs[awal[r + 1]], outer ring first.
        std::vector<double> xs;
        std::vector<std::size_t> awal;
    };
    static constexpr std::size_t SLOT = 4;
    struct Region {
        std::array<Garis, SLOT> garis;
        std::size_t berikut = 0;  // the slot a new height takes, in turn
    };
    std::vector<Region> region;
    // dalam_region(model.region[i], x, y), with region i's crossings found once per height.
    bool dalam(const Model& model, std::size_t i, double x, double y);
};

// The truth value of a document value: null, false, zero, "" and empty lists are false.
bool kebenaran(const nlohmann::ordered_json& v);

// --- geometry on the slip surface ------------------------------------------------------
//
// `alas` is the chain of slice boundary points on the slip surface, left to right; chord k
// runs from alas[k] to alas[k + 1].

// A crossing at parameter t along p1 -> p2 (0 at p1, 1 at p2), computed on that segment.
struct Potong {
    double t;
    double x;
    double y;
};
// A crossing on the base chord of slice k.
struct PotongIrisan {
    std::size_t k;
    double t;
    double x;
    double y;
};
// A piece of an element inside one slice: its midpoint and its share of the length.
struct Bagian {
    double x;
    double y;
    double w;
};

// The crossing of p1 -> p2 with the slip surface nearest to p1; none when there is none.
std::optional<Potong> _potong_segmen(const Titik& p1, const Titik& p2, const std::vector<Titik>& alas);
// The slip-surface elevation at x; none outside the chain.
std::optional<double> _y_alas(const std::vector<Titik>& alas, double x);
// Whether (x, y) lies strictly above the slip surface and not above the ground.
bool _dalam_massa(const std::vector<Titik>& alas, const FungsiPermukaan& y_permukaan, double x, double y);
// The crossing with the chord of lowest index that p1 -> p2 crosses; none when none.
std::optional<PotongIrisan> _potong_irisan_pertama(const Titik& p1, const Titik& p2, const std::vector<Titik>& alas);
// Whether a nail head lies on the accepted side of its crossing X on chord k. With a circle
// centre the head must lie left of the ray from X to the centre; without one, behind X
// along the chord. IndexError when k names no chord.
bool _nail_sisi_ok(const std::vector<Titik>& alas, std::size_t k, const Titik& kepala, const Titik& X,
                   const std::optional<Titik>& pusat = std::nullopt);
// The part from the head to the crossing, cut at the boundary abscissae into one piece
// per slice, in ascending x; never empty.
std::vector<Bagian> _bagian_nail(const Titik& kepala, const Titik& potong, const std::vector<Titik>& alas);

// --- pile shear-demand table -----------------------------------------------------------

// The shear per pile at a depth below the head: rising linearly from the head to the
// first row, interpolated between rows, held at the last row; 0.0 for an empty table.
double geser_tabel(const TabelGeser& tabel, double kedalaman);

// --- soil, stress and capacities -------------------------------------------------------

// The soil at a point: the first region that contains it without tolerance, else the
// soil the model finds within its region tolerance, else none.
const Tanah* _tanah_lokal(const Model& model, double x, double y);
// The effective vertical stress (kPa) at a point from the exact layer profile above it.
double _sigma_efektif_geo(const Model& model, double x, double y);
// The computed pull-out capacity (kN/m) of the geotextile part a -> b from 100 samples.
double _cabut_geo_hitung(const Model& model, const Titik& a, const Titik& b, double C);
// The nail bond resistance T_p (kN/m) at a point; 0.0 where no soil is found.
double _tp_titik(const Model& model, const Nail& e, double x, double y);
// T_p integrated along p -> q (kN per nail) by a midpoint rule with about 20 segments per
// whole nail. A constant-resistance nail ("tetap", or no mode) needs no model.
double _tp_integral(const Model* model, const Nail& e, const Titik& p, const Titik& q);
inline double _tp_integral(const Model& model, const Nail& e, const Titik& p, const Titik& q) {
    return _tp_integral(&model, e, p, q);
}

// --- forces ----------------------------------------------------------------------------

// The force entries of the elements, in element order. `model` may be absent (then an
// anchor's crossing tolerance is 0.0 and a computed geotextile capacity is 0.0);
// `sebar_nail` spreads nail and geotextile forces over the slices between head and
// crossing; `pusat` is the centre of a circular slip surface.
std::vector<GayaPerkuatan> gaya_perkuatan(const std::vector<ElemenPerkuatan>& perkuatan,
                                          const std::vector<Titik>& alas, const FungsiPermukaan& y_permukaan,
                                          const Model* model = nullptr, bool sebar_nail = false,
                                          const std::optional<Titik>& pusat = std::nullopt);
// The same over elements read beforehand, for callers that rate many slip surfaces.
std::vector<GayaPerkuatan> gaya_perkuatan(const std::vector<Elemen>& perkuatan, const std::vector<Titik>& alas,
                                          const FungsiPermukaan& y_permukaan, const Model* model = nullptr,
                                          bool sebar_nail = false, const std::optional<Titik>& pusat = std::nullopt);

// Whether an anchor puts its force on the sliding mass of a slip surface, and if not, the
// step of the anchor rule that drops it (the same steps as gaya_perkuatan).
enum class AngkurDiam : unsigned char {
    bekerja,          // it yields a force entry
    di_luar_rentang,  // its head lies beyond the ends of the slip surface
    di_bawah,         // its head lies on or below the slip surface
    tak_sampai,       // its free and root lengths do not reach the slip surface
    gaya_nol,         // its force, scaled by the share of the root beyond the slip surface, is not above zero
};
// TypeError when the element is no anchor; the errors of a missing or wrong key as gaya_perkuatan.
AngkurDiam alasan_angkur(const ElemenPerkuatan& e, const std::vector<Titik>& alas, const Model* model = nullptr);

// What the anchor rule did with one anchor: the step that decided, the share of the anchor's
// force it puts on the sliding mass (0 unless it acts; 1 for an anchor assumed infinite), and,
// for an anchor of given lengths, the distance from the head to the crossing with the slip
// surface that set the share (none when the rule met no crossing).
struct RincianAngkur {
    AngkurDiam keadaan = AngkurDiam::bekerja;
    double bagian = 0.0;
    std::optional<double> jarak;
};
// The errors of alasan_angkur.
RincianAngkur rincian_angkur(const ElemenPerkuatan& e, const std::vector<Titik>& alas, const Model* model = nullptr);

}  // namespace kavreno::engine
