// Ru water along vertical lines (irisan.hpp): a slice base's samples and a slice side's thirty
// points in passes over their line, the side's points two at a time in SSE2 lanes, each giving
// the bits of the point-by-point steps of model_ru.cpp, whose line, strips and stress it shares
// (model_ru.hpp).
#include "model_ru.hpp"

#include "dasar/errors.hpp"
#include "geos.hpp"
#include "irisan.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavreno::engine {

using namespace ru_dalam;

namespace {

// The soil of a piece's middle (x, ym) within rounding of the ground's height ytop at x, x lying
// strictly inside strip `jalur` of the thread's strips (of context k) and strictly inside
// ground segment g, where a range of the strip's tree holding x is proved; false where none is.
// `terbukti`, when given, becomes the proved range that answered.
bool tanah_iris(const Model& m, const KonteksAnalisis& k, std::size_t jalur, std::size_t g, double x, double ytop,
                double ym, const Tanah** hasil, JalurRu::Iris* terbukti = nullptr) {
    constexpr std::uint32_t TIADA = std::numeric_limits<std::uint32_t>::max();
    JalurRu& j = jalur_ru_benang();
    if (j.iris_dari[jalur] == TIADA) {
        // Made for a strip whose slivers are asked often: a narrow strip of a survey asked once
        // or twice would not repay its proofs.
        if (++j.iris_tanya[jalur] < 16 || j.iris.size() >= (std::size_t{1} << 24)) return false;
        j.iris_dari[jalur] = static_cast<std::uint32_t>(j.iris.size());
        j.iris.push_back({j.vx[jalur], j.vx[jalur + 1], 0.0, nullptr, 0, 0});
    }
    const Polyline& P = m.permukaan;
    std::uint32_t v = j.iris_dari[jalur];
    for (int dalam = 0;; ++dalam) {
        if (j.iris[v].keadaan == 0) {
            JalurRu::Iris& it = j.iris[v];
            it.keadaan = 2;
            // The ground over the range is one segment's: its heights at the range's ends, in the
            // steps that give ytop, hold every ytop between them (each step is monotone in x).
            if (P[g].x <= it.x0 && it.x1 <= P[g + 1].x) {
                const Titik& a = P[g];
                const Titik& b = P[g + 1];
                auto tinggi = [&](double xv) { return y_dalam_ruas(a, b, xv); };
                const double ya = tinggi(it.x0), yb = tinggi(it.x1);
                // Far wider than the rounding of a saturated height or of an edge along the ground,
                // and half the band proved, which also holds the rounding of ytop from the line.
                const double h = (std::max(std::fabs(ya), std::fabs(yb)) + 1.0) * 0x1p-36;
                const Tanah* t = nullptr;
                if (h == h && k.peta_tepi().tanah_pita(k.tanah.data(), k.pita_y.data(), it.x0, ya, it.x1, yb, 2.0 * h,
                                                       &t)) {
                    it.h = h;
                    it.tanah = t;
                    it.keadaan = 1;
                }
            }
        }
        const JalurRu::Iris& it = j.iris[v];
        if (it.keadaan == 1) {
            if (!(std::fabs(ym - ytop) <= it.h)) return false;
            *hasil = it.tanah;
            if (terbukti) *terbukti = it;
            return true;
        }
        if (dalam >= 6) return false;
        const double tengah = it.x0 + (it.x1 - it.x0) / 2.0;
        if (it.anak == 0) {
            if (!(it.x0 < tengah && tengah < it.x1) || j.iris.size() >= (std::size_t{1} << 24)) return false;
            const double x0 = it.x0, x1 = it.x1;
            const std::uint32_t anak = static_cast<std::uint32_t>(j.iris.size());
            j.iris[v].anak = anak;
            j.iris.push_back({x0, tengah, 0.0, nullptr, 0, 0});
            j.iris.push_back({tengah, x1, 0.0, nullptr, 0, 0});
        }
        v = x <= tengah ? j.iris[v].anak : j.iris[v].anak + 1;
    }
}

// The soil of the piece whose middle is (x, ym), as sigma_v_inti's lookup finds it with a context.
const Tanah* tanah_potong_k(const Model& m, const KonteksAnalisis& k, double x, double ym) {
    const std::size_t i = k.peta_tepi().wilayah_dalam(x, ym);
    if (i < m.region.size()) return k.tanah[i] ? k.tanah[i] : &m.tanah_dari_kunci(m.region[i].tanah);
    return k.peta_tepi().tanah_di(m, x, ym, k.tanah.data(), k.pita_y.data());
}


// What one line of u_ru_polos keeps for its points: the soil of the piece between crossings j and
// j + 1 (lapis), and for each gap (gap g between crossings g - 1 and g, the top one, b, up to the
// ground) the heights over which its soil is proved one region's, tried once where the line
// serves several points; the pieces' own middles met before are kept by their bits.
struct GarisRu {
    const Model& m;
    const KonteksAnalisis& k;
    double x, ytop;
    std::size_t jalur, g;
    const double* c;
    std::size_t nc, b;
    bool banyak;
    std::uint64_t tahu_lapis = 0, coba_celah = 0;
    const Tanah* tanah_lapis[64];
    double celah_lo[65], celah_hi[65];
    const Tanah* tanah_celah[65];
    std::uint64_t tengah[4];
    const Tanah* tanah_tengah[4];
    unsigned ntengah = 0;

    // Only what is read before it is written is set: the tables are filled as they are met.
    GarisRu(const Model& m, const KonteksAnalisis& k, double x, double ytop, std::size_t jalur, std::size_t g,
            const double* c, std::size_t nc, std::size_t b, bool banyak)
        : m(m), k(k), x(x), ytop(ytop), jalur(jalur), g(g), c(c), nc(nc), b(b), banyak(banyak) {}

    // The soil of the middle ym by the strip's table, the ground's sliver, or the lookup.
    // The strip's table serves points asked alone (a base sample); a line's own proofs serve
    // its points, and its asks do not make tables for the strips that lines cross, but read one
    // made already.
    [[gnu::always_inline]] const Tanah* cari(double ym) const {
        const Tanah* t = nullptr;
        if (tanah_tabel(k, jalur, x, ym, &t, !banyak)) return t;
        if (std::fabs(ym - ytop) <= 1e-4 && tanah_iris(m, k, jalur, g, x, ytop, ym, &t)) return t;
        return tanah_potong_k(m, k, x, ym);
    }
    const Tanah* lapis(std::size_t j) {
        if (!((tahu_lapis >> j) & 1u)) {
            tanah_lapis[j] = cari((c[j] + c[j + 1]) / 2.0);
            tahu_lapis |= std::uint64_t{1} << j;
        }
        return tanah_lapis[j];
    }
    // The soil of a middle ym in gap gi, ybawah the lowest point met in it where gi is 0.
    const Tanah* celah(std::size_t gi, double ym, double ybawah) {
        if (!banyak) return cari(ym);
        if (((coba_celah >> gi) & 1u) && celah_lo[gi] <= ym && ym <= celah_hi[gi]) return tanah_celah[gi];
        return celah_lambat(gi, ym, ybawah);
    }
    [[gnu::noinline]] const Tanah* celah_lambat(std::size_t gi, double ym, double ybawah) {
        if (!((coba_celah >> gi) & 1u)) {
            coba_celah |= std::uint64_t{1} << gi;
            celah_lo[gi] = 1.0;
            celah_hi[gi] = 0.0;
            const double bawah = gi > 0 ? c[gi - 1] : ybawah;
            const double atas = gi < b ? c[gi] : ytop;
            // Near the ends first; where an edge passes that near, a 256th of the gap in.
            for (const double bagian : {0x1p-40, 0x1p-8}) {
                const double tepi = (atas - bawah) * bagian;
                const double lo = bawah + tepi, hi = atas - tepi;
                std::size_t r = 0;
                if (k.peta_tepi().wilayah_garis(x, lo, hi, &r) && k.tanah[r]) {
                    celah_lo[gi] = lo;
                    celah_hi[gi] = hi;
                    tanah_celah[gi] = k.tanah[r];
                    if (lo <= ym && ym <= hi) return tanah_celah[gi];
                    break;
                }
            }
        }
        const std::uint64_t mb = std::bit_cast<std::uint64_t>(ym);
        for (unsigned i = 0; i < ntengah; ++i)
            if (tengah[i] == mb) return tanah_tengah[i];
        const Tanah* t = cari(ym);
        const unsigned slot = ntengah < 4 ? ntengah++ : static_cast<unsigned>(mb % 4);
        tengah[slot] = mb;
        tanah_tengah[slot] = t;
        return t;
    }
};

// A stable insertion sort of the crossings c[0, nc), in edge order before, the edges' places
// asal carried along (to be the strip's order from then on).
[[gnu::always_inline]] inline void urut_lintas(double* c, std::uint8_t* asal, std::size_t nc) {
    for (std::size_t i = 1; i < nc; ++i) {
        const double v = c[i];
        const std::uint8_t ai = asal[i];
        std::size_t t = i;
        for (; t > 0 && v < c[t - 1]; --t) {
            c[t] = c[t - 1];
            asal[t] = asal[t - 1];
        }
        c[t] = v;
        asal[t] = ai;
    }
}

// Of sorted crossings, the first of each run of equal ones kept: how many are left.
[[gnu::always_inline]] inline std::size_t buang_kembar(double* c, std::size_t nc) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < nc; ++i)
        if (w == 0 || !(c[i] == c[w - 1])) c[w++] = c[i];
    return w;
}

// How a line at x of the constant Ru case (JalurRu::polos) begins, for a base sample and for a
// slice side alike: the strip's edges found (those of the line before where x lies in its strip),
// x strictly inside a ground segment, the ground's height there, and the crossings that are
// numbers, ascending, the first of equal ones in edge order kept. False where the line is not of
// that case.
struct GarisPolos {
    static constexpr std::size_t MAKS = 63;
    std::size_t jalur = 0, g = 0, nc = 0;
    std::size_t b = 0;  // the first crossing not below the ground
    double ytop = 0.0;
    double c[MAKS];
};

[[gnu::always_inline]] inline bool garis_polos(const Model& m, const KonteksAnalisis& k, double x, GarisPolos& h) {
    std::size_t e0 = 0, e1 = 0, jalur = 0;
    JalurRu& j = jalur_ru_benang();
    const std::vector<std::array<Titik, 2>>* ruas;
    const std::size_t lalu = j.lalu;
    if (j.nomor == k.nomor && j.ada && lalu + 1 < j.vx.size() && j.vx[lalu] < x && x < j.vx[lalu + 1] &&
        j.awal[lalu] != std::numeric_limits<std::uint32_t>::max()) {
        // ruas_jalur's answer for a line in the strip of the line before, its edges found.
        jalur = lalu;
        e0 = j.awal[lalu];
        e1 = e0 + j.n[lalu];
        ruas = &j.ruas;
    } else {
        ruas = ruas_jalur(m, k, x, e0, e1, &jalur);
    }
    if (!ruas) return false;
    constexpr std::size_t MAKS = GarisPolos::MAKS;
    if (!j.polos || e1 - e0 > MAKS) return false;
    const Polyline& P = m.permukaan;
    std::size_t g = j.ruas_tanah;
    if (!(g + 1 < P.size() && P[g].x < x && x < P[g + 1].x)) {
        if (!(P.front().x < x && x < P.back().x)) return false;
        g = static_cast<std::size_t>(
            std::lower_bound(P.begin() + 1, P.end(), x, [](const Titik& t, double v) { return t.x < v; }) - P.begin() -
            1);
        if (!(P[g].x < x && x < P[g + 1].x)) return false;  // x is a vertex's x
        j.ruas_tanah = g;
    }
    const double ytop = y_dalam_ruas(P[g], P[g + 1], x);
    if (!std::isfinite(ytop)) return false;
    h.ytop = ytop;
    h.jalur = jalur;
    h.g = g;
    // The crossings that are numbers, ascending, the first of equal ones in edge order kept.
    double* const c = h.c;
    std::size_t nc = 0;
    auto lintas = [x](const JalurRu::Tepi& r) {
        const double d2 = x - r.x0;
        const double p = r.dy * d2;
        const double q = p / r.dx;
        return r.y0 + q;
    };
    // In the strip's kept order first: crossings that are numbers and ascend, each equal to the
    // one before it only bit for bit (an edge two regions share), are already what the sort and
    // the removal of equal ones give, once those repeats are left out.
    bool naik = true;
    std::size_t b = 0;  // the first crossing not below the ground: in order, those below it counted
    {
        const JalurRu::Tepi* ur = j.ruas_urut.data() + e0;
        for (std::size_t e = 0; e < e1 - e0; ++e) {
            const double v = lintas(ur[e]);
            if (nc == 0 ? v == v : c[nc - 1] < v) {
                b += v < ytop;
                c[nc++] = v;
            } else if (!(nc > 0 && std::bit_cast<std::uint64_t>(c[nc - 1]) == std::bit_cast<std::uint64_t>(v))) {
                naik = false;
                break;
            }
        }
    }
    if (!naik) {
        // In edge order, a stable insertion sort (the edges carried along, to be the strip's
        // order from now on), then the first of each run of equal ones kept.
        std::uint8_t asal[MAKS];
        nc = 0;
        for (std::size_t e = e0; e < e1; ++e) {
            const double v = lintas(tepi_urut((*ruas)[e]));
            if (v == v) {
                c[nc] = v;
                asal[nc++] = static_cast<std::uint8_t>(e - e0);
            }
        }
        urut_lintas(c, asal, nc);
        if (nc == e1 - e0)
            for (std::size_t i = 0; i < nc; ++i) j.ruas_urut[e0 + i] = tepi_urut((*ruas)[e0 + asal[i]]);
        nc = buang_kembar(c, nc);
        b = static_cast<std::size_t>(std::lower_bound(c, c + nc, ytop) - c);
    }
    h.nc = nc;
    h.b = b;
    return true;
}

// A point's Ru stress on the constant Ru line, from its pieces bottom to top: from yi through
// the crossings a to b - 1 (a: the first above yi), with yw in its place (before a crossing equal
// to it, which it then stands for), to ytop. A piece from crossing j to j + 1 below yw has the
// saturated weight (its middle is not above its top); every other piece is weighed as its middle
// lies.
[[gnu::always_inline]] inline double potongan_ru(GarisRu& gr, const double* c, std::size_t a, std::size_t b, double yi,
                                                 double yw, double ytop) {
    constexpr std::size_t TIADA = std::numeric_limits<std::size_t>::max();
    double s = 0.0;
    double ea = yi;
    std::size_t ja = TIADA;  // the crossing ea is, or none
    std::size_t ga = a;      // the gap above ea
    auto potong = [&](double eb) {
        const double ym = (ea + eb) / 2.0;
        const Tanah* t = gr.celah(ga, ym, yi);
        if (t) {
            const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
            s = s + berat * (eb - ea);
        }
    };
    bool yw_sudah = !(yi < yw && yw < ytop);
    for (std::size_t jj = a; jj < b; ++jj) {
        const double cj = c[jj];
        if (!yw_sudah && !(cj < yw)) {
            yw_sudah = true;
            potong(yw);
            ea = yw;
            ja = TIADA;
            if (cj == yw) {
                ga = jj + 1;
                continue;
            }
            ga = jj;
        }
        if (ja != TIADA && ja + 1 == jj && cj < yw) {
            const Tanah* t = gr.lapis(ja);
            if (t) s = s + t->gamma_sat * (cj - ea);
        } else {
            potong(cj);
        }
        ea = cj;
        ja = jj;
        ga = jj + 1;
    }
    if (!yw_sudah) {
        potong(yw);
        ea = yw;
        ga = b;
    }
    potong(ytop);
    return s;
}

// The Ru pressure at a lone point (a base sample) of the line at x where the Ru is one constant
// line (JalurRu::polos), x lies strictly inside a strip between neighbouring vertex x and strictly
// inside a ground segment: the value of _u_ru_garis_lama, found in one pass over the line. The ground's height
// and the strip's crossings are formed once, in the steps of ytop_kolom and of the strip's edges;
// each point's pieces are those of sigma_v_inti's sorted boundaries (y, the crossings strictly
// between y and the ground, the saturated height, the ground), summed bottom to top, and each
// piece's soil is found by an exact route: a box of the strip's table, a gap of the line whose
// soil is proved one region's over the heights its pieces reach, the piece's own middle met
// before, or the lookup itself. False, with nothing written, where the line is not of that case.
[[gnu::always_inline]] inline bool u_ru_polos(const Model& m, const KonteksAnalisis& k, double x, const double* y, double* u) {
    constexpr int n = 1;
    GarisPolos h;
    if (!garis_polos(m, k, x, h)) return false;
    const double ytop = h.ytop;
    const double* const c = h.c;
    const std::size_t nc = h.nc, b = h.b;
    const double r1 = m.air->ru;
    const bool jenuh1 = !(r1 != r1 || r1 <= 1e-12);
    const double f = m.f_air;
    GarisRu gr(m, k, x, ytop, h.jalur, h.g, c, nc, b, false);
    std::size_t a = 0;  // the first crossing above the point, kept from the point before
    for (int i = 0; i < n; ++i) {
        const double yi = y[i];
        if (!std::isfinite(yi)) {
            _u_ru_garis_lama(m, k, x, &yi, 1, &u[i]);
            continue;
        }
        double sv = 0.0;
        if (!(ytop <= yi)) {
            const double d = langkah_jenuh(ytop, yi);
            const double yw = yi + (jenuh1 ? static_cast<double>(30) * d : 0.0);
            while (a > 0 && !(c[a - 1] <= yi)) --a;
            while (a < nc && !(yi < c[a])) ++a;
            sv = potongan_ru(gr, c, a, b, yi, yw, ytop);
        }
        u[i] = (r1 * sv) * f;
    }
    return true;
}

// What base samples asked one after another keep of the proofs their pieces' soils met: boxes
// of a strip's table and ranges of a strip's ground band, each with its soil. A proof holds for
// every point it covers, whichever strip or part asked it, so any one that covers a middle gives
// the lookup's soil. Of the context `nomor` alone.
struct SampelDasar {
    struct Kotak {
        double xlo, xhi, ylo, yhi;
        const Tanah* tanah;
    };
    struct Pita {
        double x0, x1, h;
        const Tanah* tanah;
    };
    std::uint64_t nomor = 0;
    Kotak kotak[4];  // the two met last first, the one met last of them first
    Pita pita[2];
    unsigned nkotak = 0, npita = 0, ganti = 0;  // ganti: where the box pushed out of the second goes
    // Each strip's edges (JalurRu::ruas) in the order of their crossings at the sample that last
    // sorted them, each with the highest its crossing reaches inside the strip: the larger of its
    // crossings at the strip's two ends, each step of a crossing being a rounded monotone
    // function of x (NaN where either is not a number). dari[j]: strip j's first (none: UINT32_MAX),
    // made for a strip that runs of samples have come to eight times (tanya[j]: how often before):
    // a narrow strip of a survey met once or twice would not repay it.
    struct Tepi {
        JalurRu::Tepi t;
        double atas;
    };
    std::vector<std::uint32_t> dari;
    std::vector<std::uint8_t> tanya;
    std::vector<Tepi> tepi;
};

SampelDasar& sampel_dasar_benang(const KonteksAnalisis& k) {
    thread_local SampelDasar s;
    if (s.nomor != k.nomor) {
        s.nomor = k.nomor;
        s.nkotak = s.npita = s.ganti = 0;
        s.dari.clear();
        s.tanya.clear();
        s.tepi.clear();
    }
    return s;
}

// A strip's edge as SampelDasar keeps it: xa and xb the strip's ends.
SampelDasar::Tepi tepi_dasar(const std::array<Titik, 2>& r, double xa, double xb) {
    const JalurRu::Tepi t = tepi_urut(r);
    auto lintas = [&t](double x) {
        const double d2 = x - t.x0;
        const double p = t.dy * d2;
        const double q = p / t.dx;
        return t.y0 + q;
    };
    const double va = lintas(xa), vb = lintas(xb);
    const double atas = va == va && vb == vb ? (va < vb ? vb : va) : std::numeric_limits<double>::quiet_NaN();
    return {t, atas};
}

// tanah_tabel's answer, with the box that gave it.
bool tanah_tabel_kotak(const KonteksAnalisis& k, std::size_t i, double x, double y, SampelDasar::Kotak* hasil) {
    const JalurRu::Bagian* bg;
    const JalurRu::Kotak* kt = kotak_tabel(k, i, x, y, true, &bg);
    if (!kt) return false;
    *hasil = {bg->xlo, bg->xhi, kt->ylo, kt->yhi, kt->tanah};
    return true;
}

// The soil of the middle (x, ym) of a lone point's piece, x strictly inside strip `jalur` and
// ground segment g, ytop the ground's height at x, where the boxes tried first do not hold it: a
// proof kept in sd that holds it, else as GarisRu::cari finds it for a point asked alone (the
// strip's table, the ground's band, the lookup), the proof that answered kept first.
[[gnu::noinline]] const Tanah* tanah_sampel_lambat(const Model& m, const KonteksAnalisis& k, SampelDasar& sd,
                                                   std::size_t jalur, std::size_t g, double x, double ytop,
                                                   double ym) {
    const bool dekat = std::fabs(ym - ytop) <= 1e-4;
    if (dekat)
        for (unsigned q = 0; q < sd.npita; ++q) {
            const SampelDasar::Pita& pt = sd.pita[q];
            if (pt.x0 <= x && x <= pt.x1 && std::fabs(ym - ytop) <= pt.h) return pt.tanah;
        }
    for (unsigned q = 2; q < sd.nkotak; ++q) {
        const SampelDasar::Kotak& kt = sd.kotak[q];
        if (kt.xlo <= x && x <= kt.xhi && kt.ylo <= ym && ym <= kt.yhi) {
            std::swap(sd.kotak[0], sd.kotak[q]);
            return sd.kotak[0].tanah;
        }
    }
    SampelDasar::Kotak kt;
    if (tanah_tabel_kotak(k, jalur, x, ym, &kt)) {
        if (sd.nkotak > 1) {
            sd.kotak[2 + sd.ganti] = sd.kotak[1];
            sd.ganti ^= 1u;
        }
        if (sd.nkotak > 0) sd.kotak[1] = sd.kotak[0];
        sd.kotak[0] = kt;
        if (sd.nkotak < 4) ++sd.nkotak;
        return kt.tanah;
    }
    const Tanah* t = nullptr;
    JalurRu::Iris it;
    if (dekat && tanah_iris(m, k, jalur, g, x, ytop, ym, &t, &it)) {
        if (sd.npita == 2)
            sd.pita[1] = sd.pita[0];
        else
            sd.pita[sd.npita++] = sd.pita[0];
        sd.pita[0] = {it.x0, it.x1, it.h, it.tanah};
        return t;
    }
    return tanah_potong_k(m, k, x, ym);
}

// The Ru pressure at n points each on its own line (a slice base's samples), where the Ru is one
// constant line: u_ru_polos's values for one point, point after point. The strip and the ground
// segment of the point before serve while the point lies strictly inside both; each piece's soil
// is first looked for in the two boxes that answered last, then among the other proofs the pieces
// before met (SampelDasar), then found as u_ru_polos finds it for a lone point. A point that is
// not of that case takes _u_ru_garis_lama's steps, as u_ru_polos's refusal gives it.
void u_ru_titik_polos(const Model& m, const KonteksAnalisis& k, const double* x, const double* y, int n, double* u) {
    JalurRu& j = jalur_ru_benang();
    SampelDasar& sd = sampel_dasar_benang(k);
    const Polyline& P = m.permukaan;
    const double r1 = m.air->ru;
    const bool jenuh1 = !(r1 != r1 || r1 <= 1e-12);
    const double f = m.f_air;
    constexpr std::size_t MAKS = 63;
    constexpr std::size_t TIADA = std::numeric_limits<std::size_t>::max();
    constexpr std::uint32_t TIADA32 = std::numeric_limits<std::uint32_t>::max();
    // The strip (jalur, its edges e0 to e1) and the ground segment g (ends ta, tb) of the point
    // before, and the x strictly between xlo and xhi that lie strictly inside both (none at first).
    std::size_t jalur = 0, e0 = 0, e1 = 0, g = 0;
    double xlo = 1.0, xhi = 0.0;
    Titik ta{}, tb{};
    SampelDasar::Tepi* ur = nullptr;  // the strip's edges as sd keeps them, or null where it keeps none yet
    for (int i = 0; i < n; ++i) {
        const double xi = x[i], yi = y[i];
        if (!(xlo < xi && xi < xhi)) {
            xlo = 1.0;
            xhi = 0.0;
            if (xi != xi) {
                u[i] = _u_ru(m, k, xi, yi);
                continue;
            }
            const std::size_t lalu = j.lalu;
            const std::vector<std::array<Titik, 2>>* ruas;
            if (j.nomor == k.nomor && j.ada && lalu + 1 < j.vx.size() && j.vx[lalu] < xi && xi < j.vx[lalu + 1] &&
                j.awal[lalu] != std::numeric_limits<std::uint32_t>::max()) {
                jalur = lalu;
                e0 = j.awal[lalu];
                e1 = e0 + j.n[lalu];
                ruas = &j.ruas;
            } else {
                ruas = ruas_jalur(m, k, xi, e0, e1, &jalur);
            }
            if (!ruas || !j.polos || e1 - e0 > MAKS) {
                _u_ru_garis_lama(m, k, xi, &y[i], 1, &u[i]);
                continue;
            }
            g = j.ruas_tanah;
            if (!(g + 1 < P.size() && P[g].x < xi && xi < P[g + 1].x)) {
                if (!(P.front().x < xi && xi < P.back().x)) {
                    _u_ru_garis_lama(m, k, xi, &y[i], 1, &u[i]);
                    continue;
                }
                g = static_cast<std::size_t>(
                    std::lower_bound(P.begin() + 1, P.end(), xi, [](const Titik& t, double v) { return t.x < v; }) -
                    P.begin() - 1);
                if (!(P[g].x < xi && xi < P[g + 1].x)) {
                    _u_ru_garis_lama(m, k, xi, &y[i], 1, &u[i]);
                    continue;
                }
                j.ruas_tanah = g;
            }
            if (sd.dari.size() != j.vx.size() - 1) {
                sd.dari.assign(j.vx.size() - 1, TIADA32);
                sd.tanya.assign(j.vx.size() - 1, 0);
            }
            if (sd.dari[jalur] == TIADA32 && ++sd.tanya[jalur] >= 8 && sd.tepi.size() < (std::size_t{1} << 31)) {
                sd.dari[jalur] = static_cast<std::uint32_t>(sd.tepi.size());
                for (std::size_t e = e0; e < e1; ++e)
                    sd.tepi.push_back(tepi_dasar(j.ruas[e], j.vx[jalur], j.vx[jalur + 1]));
            }
            ur = sd.dari[jalur] == TIADA32 ? nullptr : sd.tepi.data() + sd.dari[jalur];
            ta = P[g];
            tb = P[g + 1];
            xlo = std::max(j.vx[jalur], ta.x);
            xhi = std::min(j.vx[jalur + 1], tb.x);
        }
        const double ytop = y_dalam_ruas(ta, tb, xi);
        if (!std::isfinite(ytop) || !std::isfinite(yi)) {
            _u_ru_garis_lama(m, k, xi, &y[i], 1, &u[i]);
            continue;
        }
        double sv = 0.0;
        if (!(ytop <= yi)) {
            // The crossings that are numbers, ascending, the first of equal ones kept, as
            // u_ru_polos forms them (the strip's kept order, else the stable sort that sets that
            // order), less those that cannot lie above the point: only the crossings above it
            // make its pieces, and in a run of crossings that ascends so does every part of it.
            // a: the first above the point.
            double c[MAKS];
            std::size_t nc = 0, a = 0;
            auto lintas = [xi](const JalurRu::Tepi& r) {
                const double d2 = xi - r.x0;
                const double p = r.dy * d2;
                const double q = p / r.dx;
                return r.y0 + q;
            };
            bool naik = true;
            auto tambah = [&](double v) {
                if (nc == 0 ? v == v : c[nc - 1] < v) {
                    a += !(yi < v);
                    c[nc++] = v;
                } else if (!(nc > 0 && std::bit_cast<std::uint64_t>(c[nc - 1]) == std::bit_cast<std::uint64_t>(v))) {
                    naik = false;
                }
            };
            if (ur) {
                for (std::size_t e = 0; e < e1 - e0 && naik; ++e)
                    if (!(ur[e].atas <= yi)) tambah(lintas(ur[e].t));
            } else {
                // The strip's order as the lines keep it, every edge formed.
                const JalurRu::Tepi* const uj = j.ruas_urut.data() + e0;
                for (std::size_t e = 0; e < e1 - e0 && naik; ++e) tambah(lintas(uj[e]));
            }
            if (!naik) {
                std::uint8_t asal[MAKS];
                nc = 0;
                for (std::size_t e = e0; e < e1; ++e) {
                    const double v = lintas(tepi_urut(j.ruas[e]));
                    if (v == v) {
                        c[nc] = v;
                        asal[nc++] = static_cast<std::uint8_t>(e - e0);
                    }
                }
                urut_lintas(c, asal, nc);
                if (nc == e1 - e0)
                    for (std::size_t t = 0; t < nc; ++t) {
                        const std::array<Titik, 2>& r = j.ruas[e0 + asal[t]];
                        if (ur)
                            ur[t] = tepi_dasar(r, j.vx[jalur], j.vx[jalur + 1]);
                        else
                            j.ruas_urut[e0 + t] = tepi_urut(r);
                    }
                nc = buang_kembar(c, nc);
                a = 0;
                while (a < nc && !(yi < c[a])) ++a;
            }
            auto cari = [&](double ym) -> const Tanah* {
                // The two met last (a base in a lower layer asks a piece in each of two, in turn).
                for (unsigned q = 0; q < 2 && q < sd.nkotak; ++q) {
                    const SampelDasar::Kotak& kt = sd.kotak[q];
                    if (kt.xlo <= xi && xi <= kt.xhi && kt.ylo <= ym && ym <= kt.yhi) return kt.tanah;
                }
                return tanah_sampel_lambat(m, k, sd, jalur, g, xi, ytop, ym);
            };
            const double d = langkah_jenuh(ytop, yi);
            const double yw = yi + (jenuh1 ? static_cast<double>(30) * d : 0.0);
            // The pieces bottom to top, as u_ru_polos takes them: from yi through the crossings
            // strictly between it and the ground, with yw in its place, to ytop.
            double s = 0.0;
            double ea = yi;
            std::size_t ja = TIADA;  // the crossing ea is, or none
            auto potong = [&](double eb) {
                const double ym = (ea + eb) / 2.0;
                const Tanah* t = cari(ym);
                if (t) {
                    const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
                    s = s + berat * (eb - ea);
                }
            };
            bool yw_sudah = !(yi < yw && yw < ytop);
            if (yw_sudah && !(a < nc && c[a] < ytop)) {
                // One piece, from the point to the ground (the common case, taken straight).
                potong(ytop);
                u[i] = (r1 * s) * f;
                continue;
            }
            for (std::size_t jj = a; jj < nc && c[jj] < ytop; ++jj) {
                const double cj = c[jj];
                if (!yw_sudah && !(cj < yw)) {
                    yw_sudah = true;
                    potong(yw);
                    ea = yw;
                    ja = TIADA;
                    if (cj == yw) continue;
                }
                if (ja != TIADA && ja + 1 == jj && cj < yw) {
                    const Tanah* t = cari((c[ja] + c[ja + 1]) / 2.0);
                    if (t) s = s + t->gamma_sat * (cj - ea);
                } else {
                    potong(cj);
                }
                ea = cj;
                ja = jj;
            }
            if (!yw_sudah) {
                potong(yw);
                ea = yw;
            }
            potong(ytop);
            sv = s;
        }
        u[i] = (r1 * sv) * f;
    }
}

}  // namespace

void _u_ru_titik(const Model& model, const KonteksAnalisis& k, const double* x, const double* y, int n, double* u) {
    if (k.tanpa_ru_tanah && k.air_ru) {
        u_ru_titik_polos(model, k, x, y, n, u);
        return;
    }
    for (int i = 0; i < n; ++i) u[i] = _u_ru(model, k, x[i], y[i]);
}

void _u_ru_titik_lama(const Model& model, const KonteksAnalisis& k, const double* x, const double* y, int n,
                      double* u) {
    const bool polos = k.tanpa_ru_tanah && k.air_ru;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        if (!(polos && xi == xi))
            u[i] = _u_ru(model, k, xi, y[i]);
        else if (!u_ru_polos(model, k, xi, &y[i], &u[i]))
            _u_ru_garis_lama(model, k, xi, &y[i], 1, &u[i]);
    }
}

double _u_ru(const Model& model, const KonteksAnalisis& k, double x, double y) {
    if (x == x && k.tanpa_ru_tanah && k.air_ru) {
        // The steps of the line of one point, on the context's line at x.
        double u;
        _u_ru_garis(model, k, x, &y, 1, &u);
        return u;
    }
    return (ru_di_k(model, k, x, y) * sigma_v_k(model, &k, x, y)) * model.f_air;
}

namespace {

// The Ru pressure at the n points (n > 1) of a slice side's line where u_ru_polos takes the
// line: its values, point for point, in its steps. The points rising in the top gap (above the
// last crossing under the ground), most of a side's, go in a run of their own, two at a time.
// What the points' pieces share is formed once for the line: the term of the piece between
// crossings j and j + 1 below the saturated height (the layer's saturated weight times its
// thickness, as the sum adds it), and that of the piece from the saturated height up to the
// ground, which depends on that height alone (kept by its bits: it lies within rounding of the
// ground for every point of the line, so the points share a few). Every other point takes the
// pieces' steps of u_ru_polos as they are. False, with nothing written, where u_ru_polos would
// not take the line.
bool u_ru_sisi(const Model& m, const KonteksAnalisis& k, double x, const double* y, int n, double* u) {
    GarisPolos h;
    if (!garis_polos(m, k, x, h)) return false;
    constexpr std::size_t MAKS = GarisPolos::MAKS;
    const double ytop = h.ytop;
    const double* const c = h.c;
    const std::size_t nc = h.nc, b = h.b;
    const double r1 = m.air->ru;
    const bool jenuh1 = !(r1 != r1 || r1 <= 1e-12);
    const double f = m.f_air;
    GarisRu gr(m, k, x, ytop, h.jalur, h.g, c, nc, b, true);
    // Layer j's term (a bit of ada_lapis: it has a soil), once its soil is known (tahu_lapis).
    std::uint64_t tahu_lapis = 0, ada_lapis = 0;
    double suku_lapis[MAKS];
    // The term of the piece from a saturated height of the bits atas_yw[q] up to the ground
    // (atas_ada[q]: it has a soil).
    std::uint64_t atas_yw[2] = {0, 0};
    double atas_suku[2] = {0.0, 0.0};
    bool atas_ada[2] = {false, false};
    unsigned natas = 0, atas_ganti = 0;
    // The first crossing above the point, kept from the point before, and a height y_a at or
    // above crossing a - 1 for which it holds: at first b, right for every point above the last
    // crossing under the ground (and below the ground).
    std::size_t a = b;
    double y_a = b > 0 ? c[b - 1] : -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        // Points rising from y_a above the last crossing under the ground (a being b there),
        // and below the ground: no crossing lies between them and the ground (a stays b). Where the
        // saturated height is not strictly between the point and the ground, the point's one piece
        // reaches the ground, its soil most often in gap b's proved heights (read as GarisRu::celah
        // reads them); the others take the steps below.
        if (a == b && y_a < y[i] && y[i] < ytop) {
            double lo = 1.0, hi = 0.0;
            const Tanah* tb = nullptr;
            // Tried and proved (an empty range where the proof failed, its soil then never set).
            auto ambil = [&] {
                if (((gr.coba_celah >> b) & 1u) && gr.celah_lo[b] <= gr.celah_hi[b]) {
                    lo = gr.celah_lo[b];
                    hi = gr.celah_hi[b];
                    tb = gr.tanah_celah[b];
                }
            };
            ambil();
            double ylalu = y_a;
            // Pairs while gap b's heights are proved; a point alone where a pair cannot go, the
            // pairs again once it has proved them.
            for (bool lagi = true; lagi;) {
                lagi = false;
#if defined(__SSE2__)
                // Two points at a time while both rise below the ground, neither has the saturated
                // height strictly inside its piece and both middles lie in gap b's proved heights (of a
                // soil): each lane takes one point's steps, the 80-bit step formed for each alone.
                if (tb) {
                    const __m128d v_ytop = _mm_set1_pd(ytop), v_lo = _mm_set1_pd(lo), v_hi = _mm_set1_pd(hi);
                    const __m128d v_30 = _mm_set1_pd(static_cast<double>(30));
                    const __m128d v_jenuh = jenuh1 ? _mm_castsi128_pd(_mm_set1_epi64x(-1)) : _mm_setzero_pd();
                    const __m128d v_sat = _mm_set1_pd(tb->gamma_sat), v_gam = _mm_set1_pd(tb->gamma);
                    const __m128d v_dua = _mm_set1_pd(2.0), v_r1 = _mm_set1_pd(r1), v_f = _mm_set1_pd(f);
                    for (; i + 1 < n; i += 2) {
                        const double y0 = y[i], y1 = y[i + 1];
                        if (!(ylalu < y0 && y0 < y1 && y1 < ytop)) break;
                        const __m128d vy = _mm_set_pd(y1, y0);
                        const __m128d vd = _mm_set_pd(langkah_jenuh(ytop, y1), langkah_jenuh(ytop, y0));
                        // yi + (jenuh1 ? 30 * d : 0.0): the product, or +0.0 where nothing is saturated.
                        const __m128d vyw = _mm_add_pd(vy, _mm_and_pd(_mm_mul_pd(v_30, vd), v_jenuh));
                        const __m128d dalam = _mm_and_pd(_mm_cmplt_pd(vy, vyw), _mm_cmplt_pd(vyw, v_ytop));
                        const __m128d vym = _mm_div_pd(_mm_add_pd(vy, v_ytop), v_dua);
                        const __m128d kena = _mm_and_pd(_mm_cmple_pd(v_lo, vym), _mm_cmple_pd(vym, v_hi));
                        if (_mm_movemask_pd(dalam) != 0 || _mm_movemask_pd(kena) != 3) break;
                        const __m128d jenuh = _mm_cmplt_pd(vym, vyw);
                        const __m128d berat = _mm_or_pd(_mm_and_pd(jenuh, v_sat), _mm_andnot_pd(jenuh, v_gam));
                        const __m128d vs = _mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(berat, _mm_sub_pd(v_ytop, vy)));
                        _mm_storeu_pd(u + i, _mm_mul_pd(_mm_mul_pd(v_r1, vs), v_f));
                        ylalu = y1;
                    }
                }
#endif
                for (; i < n; ++i) {
                    const double yi = y[i];
                    if (!(ylalu < yi && yi < ytop)) break;
                    const double d = langkah_jenuh(ytop, yi);
                    const double yw = yi + (jenuh1 ? static_cast<double>(30) * d : 0.0);
                    if (yi < yw && yw < ytop) break;
                    const double ym = (yi + ytop) / 2.0;
                    const Tanah* t;
                    if (lo <= ym && ym <= hi) {
                        t = tb;
                    } else {
                        const bool tanpa = !tb;
                        t = gr.celah(b, ym, yi);
                        ambil();
                        lagi = tanpa && tb;
                    }
                    double s = 0.0;
                    if (t) {
                        const double berat = (yi + ytop) / 2.0 < yw ? t->gamma_sat : t->gamma;
                        s = s + berat * (ytop - yi);
                    }
                    u[i] = (r1 * s) * f;
                    ylalu = yi;
                    if (lagi) {
                        ++i;
                        break;
                    }
                }
            }
            y_a = ylalu;
            if (i == n) break;
        }
        const double yi = y[i];
        if (!std::isfinite(yi)) {
            _u_ru_garis_lama(m, k, x, &yi, 1, &u[i]);
            continue;
        }
        double sv = 0.0;
        if (!(ytop <= yi)) {
            const double d = langkah_jenuh(ytop, yi);
            const double yw = yi + (jenuh1 ? static_cast<double>(30) * d : 0.0);
            while (a > 0 && !(c[a - 1] <= yi)) --a;
            while (a < nc && !(yi < c[a])) ++a;
            y_a = yi;
            double s = 0.0;
            if (a == b || c[b - 1] < yw) {
                // No crossing at or above the saturated height: the piece up to crossing a in gap a
                // and the layers between the crossings, saturated, then the pieces of gap b: up to
                // yw where it lies below the ground, then up to the ground.
                double ea = yi;
                if (a < b) {
                    const double ca = c[a];
                    const double ym = (yi + ca) / 2.0;
                    const Tanah* t = gr.celah(a, ym, yi);
                    if (t) {
                        const double berat = (yi + ca) / 2.0 < yw ? t->gamma_sat : t->gamma;
                        s = s + berat * (ca - yi);
                    }
                    for (std::size_t jj = a; jj + 1 < b; ++jj) {
                        if (!((tahu_lapis >> jj) & 1u)) {
                            tahu_lapis |= std::uint64_t{1} << jj;
                            if (const Tanah* tl = gr.lapis(jj)) {
                                ada_lapis |= std::uint64_t{1} << jj;
                                suku_lapis[jj] = tl->gamma_sat * (c[jj + 1] - c[jj]);
                            }
                        }
                        if ((ada_lapis >> jj) & 1u) s = s + suku_lapis[jj];
                    }
                    ea = c[b - 1];
                }
                const bool ada_yw = yi < yw && yw < ytop;
                const double eb = ada_yw ? yw : ytop;
                {
                    const double ym = (ea + eb) / 2.0;
                    const Tanah* t = gr.celah(b, ym, yi);
                    if (t) {
                        const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
                        s = s + berat * (eb - ea);
                    }
                }
                if (ada_yw) {
                    const std::uint64_t kunci = std::bit_cast<std::uint64_t>(yw);
                    unsigned q = 0;
                    while (q < natas && atas_yw[q] != kunci) ++q;
                    if (q == natas) {
                        q = natas < 2 ? natas++ : (atas_ganti++ & 1u);
                        atas_yw[q] = kunci;
                        const double ym = (yw + ytop) / 2.0;
                        const Tanah* t = gr.celah(b, ym, yi);
                        atas_ada[q] = t != nullptr;
                        if (t) {
                            const double berat = (yw + ytop) / 2.0 < yw ? t->gamma_sat : t->gamma;
                            atas_suku[q] = berat * (ytop - yw);
                        }
                    }
                    if (atas_ada[q]) s = s + atas_suku[q];
                }
            } else {
                s = potongan_ru(gr, c, a, b, yi, yw, ytop);
            }
            sv = s;
        }
        u[i] = (r1 * sv) * f;
    }
    return true;
}

}  // namespace

double _y_tanah_garis(const Model& model, const KonteksAnalisis& k, double x) {
    // Strictly inside segment g of a ground whose x never decrease, the scan's value is that
    // segment's, in its steps.
    const Polyline& P = model.permukaan;
    const std::size_t g = jalur_ru_benang().ruas_tanah;
    if (k.permukaan_naik && g + 1 < P.size() && P[g].x < x && x < P[g + 1].x) return y_dalam_ruas(P[g], P[g + 1], x);
    return y_polyline(P, x);
}

void _u_ru_garis(const Model& model, const KonteksAnalisis& k, double x, const double* y, int n, double* u) {
    if (x == x && k.tanpa_ru_tanah && (n == 1 ? u_ru_polos(model, k, x, y, u) : u_ru_sisi(model, k, x, y, n, u)))
        return;
    _u_ru_garis_lama(model, k, x, y, n, u);
}

void _u_ru_garis_lama(const Model& model, const KonteksAnalisis& k, double x, const double* y, int n, double* u) {
    if (x != x || !k.tanpa_ru_tanah) {
        for (int i = 0; i < n; ++i) u[i] = _u_ru(model, k, x, y[i]);
        return;
    }
    // The line's Ru lines, ground height and column are found once for all its points; each
    // point then takes ru_di's and sigma_v's steps on them.
    KolomRu& kolom = kolom_ru(model, k, x);
    const PasangGaris& p = pasang_kolom(model, k, kolom, x);
    const double ytop = ytop_kolom(model, k, kolom, x);
    // One Ru line whose height is a number: interp_pasang gives its value at every elevation
    // that is a number and 0.0 elsewhere, and tinggi_kolom's scan ends as its first step says
    // (below 1e-12 or not a number: nothing saturated; else 30 steps) wherever y and the step
    // are numbers.
    const bool satu = p.size() == 1 && p[0].first == p[0].first;
    const double r1 = satu ? p[0].second : 0.0;
    const bool jenuh1 = satu && !(r1 != r1 || r1 <= 1e-12);
    for (int i = 0; i < n; ++i) {
        const double yi = y[i];
        const double ru = satu ? (yi == yi ? r1 : 0.0) : interp_pasang(p, yi);
        double sv = 0.0;
        if (!(ytop <= yi)) {
            double yw;
            if (!k.air_ru) {
                yw = model.air && !model.air->titik.empty() ? y_polyline(model.air->titik, x) : -1e30;
            } else if (satu && std::isfinite(yi)) {
                const double d = langkah_jenuh(ytop, yi);
                yw = yi + (std::isfinite(d) ? (jenuh1 ? static_cast<double>(30) * d : 0.0)
                                            : tinggi_kolom(model, k, kolom, x, yi, ytop));
            } else {
                yw = yi + tinggi_kolom(model, k, kolom, x, yi, ytop);
            }
            sv = sigma_v_inti(model, &k, n > 1 ? &kolom : nullptr, x, yi, ytop, yw, n > 1);
        }
        u[i] = (ru * sv) * model.f_air;
    }
}

}  // namespace kavreno::engine
