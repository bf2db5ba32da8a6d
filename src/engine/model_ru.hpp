// What the Ru water's two files share (model_ru.cpp: the column, the saturated height and the
// vertical stress; ru_garis.cpp: the passes along vertical lines): the per-thread line and
// strips of the regions' edges, the steps both take inline, each file's own copy of the strips'
// reading, and the functions one calls in the other. Internal to the engine.
#pragma once

#include "irisan.hpp"
#include "model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace kavreno::engine::ru_dalam {

// The value at x of the segment a-b, taken in the steps the polyline scan takes for an x strictly
// inside it, so that each shortcut gives the scan's bits.
inline double y_dalam_ruas(const Titik& a, const Titik& b, double x) {
    const double d1 = b.y - a.y;
    const double d2 = x - a.x;
    const double p = d1 * d2;
    const double d3 = b.x - a.x;
    return a.y + p / d3;
}

// The lines of equal value at x as interp_garis orders them: (elevation, value) of every line
// of two or more points that covers x. They depend on x alone, so a column of points reads
// them once.
using PasangGaris = std::vector<std::pair<double, double>>;

// The value at the elevation y between the ordered lines.
double interp_pasang(const PasangGaris& pasang, double y);

// What the Ru pore pressure reads on one vertical line of one context's model, each part
// found when first needed: the ground's height, the Ru lines at x in interp_garis's order,
// the regions' crossings with the line (every crossing that is a number, ascending, the first
// of equal ones in edge order kept) and the soil of the piece between two neighbouring
// crossings. A base sample asks for the line's height three times; the side water asks for
// thirty points on each slice side.
struct KolomRu {
    std::uint64_t nomor = 0;  // the context's; 0: nothing held
    std::uint64_t x = 0;      // bits
    double ytop = 0.0;
    bool ada_ytop = false, ada_pasang = false, ada_lintas = false;
    PasangGaris pasang;
    std::vector<double> lintas;
    // Piece j: lintas[j] to lintas[j + 1], its soil once known (tahu). And for gap g, the
    // heights between crossings g - 1 and g (below the first: from the point that first met
    // it; above the last: up to ytop), heights of the line over which the soil of every
    // middle is proved one region's (bawah > atas: none), tried once (coba).
    struct Potong {
        const Tanah* tanah = nullptr;
        const Tanah* tanah_celah = nullptr;
        double bawah = 1.0, atas = 0.0;
        bool tahu = false, coba = false;
    };
    std::vector<Potong> potong;
    unsigned tanya = 0;  // points whose stress was asked on the line
    std::size_t ruas_tanah = 0;  // the ground segment the last line's x lay in (kept from line to line)
    // Of the crossings: the first above the last point asked, and the first not below ytop
    // (of the bits ytop_b).
    std::size_t a_lalu = 0, b_ytop = 0;
    std::uint64_t ytop_b = 0;
    std::array<std::uint64_t, 4> tengah{};
    std::array<const Tanah*, 4> tanah_tengah{};
    unsigned ntengah = 0;
};


// The thread's line at x (a number) for context k, made anew for another line or context.
KolomRu& kolom_ru(const Model& m, const KonteksAnalisis& k, double x);
double ytop_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x);
// The Ru lines at x; TypeError (as ru_di raises it) where the model has no water.
const PasangGaris& pasang_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x);
double ru_di_k(const Model& m, const KonteksAnalisis& k, double x, double y);

// The step height of the saturated-height scan: 80-bit steps, the difference and the
// division by 30 each rounding once.
inline double langkah_jenuh(double ytop, double y) {
    const long double selisih = static_cast<long double>(ytop) - static_cast<long double>(y);
    return static_cast<double>(selisih / 30.0L);
}

double tinggi_jenuh_k(const Model& m, const KonteksAnalisis& k, double x, double y);
double tinggi_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x, double y, double ytop);

double sigma_v_inti(const Model& m, const KonteksAnalisis* konteks, KolomRu* kolom, double x, double y, double ytop,
                    double yw, bool banyak = false);

// The regions' edges by strips of x between neighbouring vertex x, for one context's model
// (every vertex finite): at an x strictly inside strip j, an edge's ends lie either side of x
// or on it just where they lie either side of the strip, so the edges that the loop over all
// edges keeps there are those it keeps at the strip's middle, found once, in that order.
struct JalurRu {
    std::uint64_t nomor = 0;
    bool ada = false;           // every vertex finite, and the strips made
    std::vector<double> vx;     // the vertices' x, ascending, distinct
    std::vector<std::uint32_t> awal;  // strip j's edges: ruas[awal[j]] to ruas[awal[j] + n[j]]; unset: UINT32_MAX
    std::vector<std::uint32_t> n;
    std::vector<std::array<Titik, 2>> ruas;
    // The same edges, each strip's in the order of its crossings at the last line that sorted
    // them (at first as in ruas), each as its first end and the differences of its ends that a
    // crossing's steps form: a line whose crossings come out ascending in that order has them
    // sorted as they are.
    struct Tepi {
        double x0, y0, dy, dx;
    };
    std::vector<Tepi> ruas_urut;
    std::size_t lalu = 0;  // the strip of the last line asked
    // The Ru is the ground line's constant value whatever the soil (no soil of its own Ru, no
    // iso-lines), the ground ascends with finite points: u_ru_polos's case. And the ground
    // segment the last line's x lay in.
    bool polos = false;
    std::size_t ruas_tanah = 0;
    // The slivers of a line between the saturated height and the ground, or between an edge
    // that runs along the ground and the ground: their middles lie within rounding of the
    // ground, where no box between edges settles their soil. For each strip a tree of halving
    // ranges of x, each tried once for a proof that every point within h of the ground over its
    // range has one soil (PetaTepi::tanah_pita), halved where that fails (iris_dari[j]: strip j's
    // root, none: UINT32_MAX).
    struct Iris {
        double x0, x1, h;
        const Tanah* tanah;
        std::uint32_t anak;    // the first of its two halves (0: not made)
        std::uint8_t keadaan;  // 0 not tried, 1 proved, 2 not provable
    };
    std::vector<std::uint32_t> iris_dari;
    std::vector<Iris> iris;
    std::vector<std::uint8_t> iris_tanya;  // strip j's slivers asked before its tree is made
    // Strip j's table, made on first use from its edges: the strip cut into equal parts of x,
    // each holding boxes (the part's x by the heights ylo to yhi) over which the first region
    // holding a point is proved one region that has its soil record, one box for each layer
    // between neighbouring edges, less a margin. tabel_dari[j]: the table (none: UINT32_MAX,
    // not yet made: UINT32_MAX - 1); a part's boxes are kotak[awal] to kotak[akhir].
    struct Bagian {
        double xlo, xhi;
        std::uint32_t awal, akhir;
    };
    struct Kotak {
        double ylo, yhi;
        const Tanah* tanah;
    };
    struct Tabel {
        std::uint32_t bagian = 0, nbagian = 0;
        double x0 = 0.0, lebar = 1.0;
    };
    std::vector<std::uint32_t> tabel_dari;
    std::vector<std::uint8_t> tanya;  // strip j's points asked before its table is made
    std::vector<Tabel> tabel;
    std::vector<Bagian> bagian;
    std::vector<Kotak> kotak;
};

inline JalurRu::Tepi tepi_urut(const std::array<Titik, 2>& r) {
    return {r[0].x, r[0].y, r[1].y - r[0].y, r[1].x - r[0].x};
}

// The thread's strips, of the context last asked.
inline JalurRu& jalur_ru_benang() {
    thread_local JalurRu j;
    return j;
}

// Each file's own copy of what both read along their lines, so that each inlines and
// specialises it as it would its own: the strips' edges at x, the tables of a strip, and a
// point's box in them.
namespace {

// The edges of the strip holding x, or null where x is a vertex's x, lies outside every
// strip, or the model has no strips; `jalur`, when given, becomes the strip's index.
[[maybe_unused]] const std::vector<std::array<Titik, 2>>* ruas_jalur(const Model& m, const KonteksAnalisis& k, double x,
                                                    std::size_t& a, std::size_t& b, std::size_t* jalur = nullptr) {
    JalurRu& j = jalur_ru_benang();
    if (j.nomor != k.nomor) {
        j.nomor = 0;
        j.ada = true;
        j.vx.clear();
        j.ruas.clear();
        j.ruas_urut.clear();
        j.tabel.clear();
        j.bagian.clear();
        j.kotak.clear();
        for (const Region& r : m.region)
            for (const Ring* ring : cincin(r))
                for (const Titik& t : *ring) {
                    j.ada = j.ada && std::isfinite(t.x) && std::isfinite(t.y);
                    j.vx.push_back(t.x);
                }
        if (j.ada) {
            std::sort(j.vx.begin(), j.vx.end());
            j.vx.erase(std::unique(j.vx.begin(), j.vx.end()), j.vx.end());
            j.ada = j.vx.size() >= 2 && j.vx.size() < (std::size_t{1} << 31);
        }
        const std::size_t nj = j.ada ? j.vx.size() - 1 : 0;
        j.awal.assign(nj, std::numeric_limits<std::uint32_t>::max());
        j.n.assign(nj, 0);
        j.tabel_dari.assign(nj, std::numeric_limits<std::uint32_t>::max() - 1);
        j.tanya.assign(nj, 0);
        j.iris.clear();
        j.iris_dari.assign(nj, std::numeric_limits<std::uint32_t>::max());
        j.iris_tanya.assign(nj, 0);
        j.polos = k.air_ru && k.tanpa_ru_tanah && m.air && (!m.air->isoline || m.air->isoline->empty()) &&
                  k.permukaan_naik;
        j.ruas_tanah = 0;
        j.nomor = k.nomor;
    }
    if (!j.ada) return nullptr;
    std::size_t i = j.lalu;
    // Inside the last line's strip (the vertices' x ascend strictly): the halving would end there.
    if (!(i + 1 < j.vx.size() && j.vx[i] < x && x < j.vx[i + 1])) {
        if (!(x > j.vx.front() && x < j.vx.back())) return nullptr;
        i = static_cast<std::size_t>(std::upper_bound(j.vx.begin(), j.vx.end(), x) - j.vx.begin()) - 1;
        if (!(j.vx[i] < x)) return nullptr;  // x is a vertex's x
        j.lalu = i;
    }
    if (j.awal[i] == std::numeric_limits<std::uint32_t>::max()) {
        const double xm = (j.vx[i] + j.vx[i + 1]) / 2.0;
        if (!(j.vx[i] < xm && xm < j.vx[i + 1]) || j.ruas.size() >= (std::size_t{1} << 31)) return nullptr;
        const std::size_t mulai = j.ruas.size();
        k.peta_tepi().ruas_di_x(xm, [&](const Titik& p, const Titik& q) {
            if (p.x == q.x) return;
            if (!(std::min(p.x, q.x) <= xm && xm <= std::max(p.x, q.x))) return;
            j.ruas.push_back({p, q});
        });
        for (std::size_t e = mulai; e < j.ruas.size(); ++e)
            j.ruas_urut.push_back(tepi_urut(j.ruas[e]));
        j.awal[i] = static_cast<std::uint32_t>(mulai);
        j.n[i] = static_cast<std::uint32_t>(j.ruas.size() - mulai);
    }
    a = j.awal[i];
    b = a + j.n[i];
    if (jalur) *jalur = i;
    return &j.ruas;
}

// Makes strip i of the thread's strips (of context k, its edges found) its table. Where the
// tables would hold too many boxes, or the strip's edges are too many or not plain lines, the
// strip has none.
[[maybe_unused]] void buat_tabel(const KonteksAnalisis& k, JalurRu& j, std::size_t i) {
    constexpr std::uint32_t TIADA = std::numeric_limits<std::uint32_t>::max();
    j.tabel_dari[i] = TIADA;
    const std::size_t ne = j.n[i];
    const double xa = j.vx[i], xb = j.vx[i + 1], lebar = xb - xa;
    if (ne < 2 || ne > 64 || !(lebar > 0.0) || !std::isfinite(lebar) || j.kotak.size() > (std::size_t{1} << 16))
        return;
    // The edges as lines ordered by their height at the strip's middle: that only says where
    // boxes are looked for, each box being proved on its own.
    struct Garis {
        double x0, y0, m;
        double y(double x) const { return y0 + m * (x - x0); }
    };
    std::vector<Garis> g;
    g.reserve(ne);
    double miring = 0.0;
    for (std::size_t e = j.awal[i]; e < j.awal[i] + ne; ++e) {
        const Titik& p = j.ruas[e][0];
        const Titik& q = j.ruas[e][1];
        const Garis l{p.x, p.y, (q.y - p.y) / (q.x - p.x)};
        if (!std::isfinite(l.m)) return;
        g.push_back(l);
        miring = std::max(miring, std::fabs(l.m));
    }
    const double xm = xa + lebar / 2.0;
    std::sort(g.begin(), g.end(), [&](const Garis& a, const Garis& b) { return KurangNaN{}(a.y(xm), b.y(xm)); });
    double tipis = std::numeric_limits<double>::infinity();
    for (std::size_t e = 0; e + 1 < ne; ++e) {
        const double t = g[e + 1].y(xm) - g[e].y(xm);
        if (t > 0.0) tipis = std::min(tipis, t);
    }
    if (!std::isfinite(tipis)) return;
    // Parts narrow enough that no edge moves by more than a thirty-second of the thinnest layer,
    // so that a box leaves out little of its layer: a base sample near the ground or an
    // interface falls in one.
    const double nb = std::ceil(32.0 * miring * lebar / tipis);
    const std::uint32_t nbagian = !(nb >= 1.0) ? 1u : nb > 256.0 ? 256u : static_cast<std::uint32_t>(nb);
    // The strip's ends less a sliver: a vertical edge there (a side of the section) is crossed by
    // a box that reaches it, never by the points inside the strip.
    const double ujung = lebar * 0x1p-30;
    JalurRu::Tabel t;
    t.bagian = static_cast<std::uint32_t>(j.bagian.size());
    t.nbagian = nbagian;
    t.x0 = xa;
    t.lebar = lebar / nbagian;
    for (std::uint32_t s = 0; s < nbagian; ++s) {
        const double x0 = s == 0 ? xa + ujung : xa + t.lebar * s;
        const double x1 = s + 1 == nbagian ? xb - ujung : xa + t.lebar * (s + 1);
        JalurRu::Bagian bg{x0, x1, static_cast<std::uint32_t>(j.kotak.size()), 0};
        for (std::size_t e = 0; e + 1 < ne; ++e) {
            const double lo = std::max(g[e].y(x0), g[e].y(x1));
            const double hi = std::min(g[e + 1].y(x0), g[e + 1].y(x1));
            if (!(hi > lo)) continue;
            // The layer nearly to its edges first (a point just under the ground or just over an
            // interface falls in it), else less a margin that a slanted edge's rounding cannot reach.
            for (const double sisih : {0x1p-30, 0x1p-6}) {
                const double tepi = (hi - lo) * sisih;
                std::size_t r = 0;
                if (x0 <= x1 && k.peta_tepi().wilayah_kotak(x0, x1, lo + tepi, hi - tepi, &r) && k.tanah[r]) {
                    j.kotak.push_back({lo + tepi, hi - tepi, k.tanah[r]});
                    break;
                }
            }
        }
        bg.akhir = static_cast<std::uint32_t>(j.kotak.size());
        j.bagian.push_back(bg);
    }
    j.tabel_dari[i] = static_cast<std::uint32_t>(j.tabel.size());
    j.tabel.push_back(t);
}

// The box of strip i's table of the thread's strips (of context k) that holds (x, y), and the
// part of the table it is in; null where none does (and, with `buat` false, where the strip's
// table is not made yet).
[[gnu::always_inline]] inline const JalurRu::Kotak* kotak_tabel(const KonteksAnalisis& k, std::size_t i, double x, double y,
                                                              bool buat, const JalurRu::Bagian** bagian) {
    constexpr std::uint32_t TIADA = std::numeric_limits<std::uint32_t>::max();
    JalurRu& j = jalur_ru_benang();
    if (j.tabel_dari[i] == TIADA - 1) {
        if (!buat) return nullptr;
        // Made for a strip that many points fall in: a narrow strip of a survey asked once or
        // twice would not repay its proofs.
        if (++j.tanya[i] < 16) return nullptr;
        buat_tabel(k, j, i);
    }
    const std::uint32_t ti = j.tabel_dari[i];
    if (ti == TIADA) return nullptr;
    const JalurRu::Tabel& t = j.tabel[ti];
    // x lies right of the strip's start, so the quotient is not negative and its truncation
    // names the part, or a neighbour where rounding puts it there: x is then outside that
    // part's bounds, and the table is not read.
    const double c = (x - t.x0) / t.lebar;
    const std::uint32_t s = c < static_cast<double>(t.nbagian) ? static_cast<std::uint32_t>(c) : t.nbagian - 1;
    const JalurRu::Bagian& bg = j.bagian[t.bagian + s];
    if (!(bg.xlo <= x && x <= bg.xhi)) return nullptr;
    for (std::uint32_t b = bg.awal; b < bg.akhir; ++b) {
        const JalurRu::Kotak& kt = j.kotak[b];
        if (kt.ylo <= y && y <= kt.yhi) {
            *bagian = &bg;
            return &kt;
        }
    }
    return nullptr;
}

// The soil of the first region holding (x, y), x inside strip i of the thread's strips (of
// context k), where a box of the strip's table holds the point; false where none does (and,
// with `buat` false, where the strip's table is not made yet).
[[gnu::always_inline]] inline bool tanah_tabel(const KonteksAnalisis& k, std::size_t i, double x, double y, const Tanah** hasil,
                                             bool buat = true) {
    const JalurRu::Bagian* bg;
    const JalurRu::Kotak* kt = kotak_tabel(k, i, x, y, buat, &bg);
    if (!kt) return false;
    *hasil = kt->tanah;
    return true;
}

}  // namespace

double sigma_v_k(const Model& m, const KonteksAnalisis* konteks, double x, double y);

}  // namespace kavreno::engine::ru_dalam
