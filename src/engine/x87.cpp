#include "x87.hpp"

#include "dasar/errors.hpp"
#include "model.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

namespace kavreno::engine {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the 80-bit shortcuts need the x87 extended format");

namespace {

mpz_class pangkat2(long k) {
    mpz_class p = 1;
    p <<= static_cast<mp_bitcnt_t>(k);
    return p;
}

// The exact difference b - a of two doubles as an 80-bit value, when it fits in a
// 64-bit significand (checked with an exact two-sum); false otherwise.
bool selisih_tepat(double b, double a, long double& hasil) {
    const long double x = b;
    const long double y = -static_cast<long double>(a);
    const long double s = x + y;
    const long double bb = s - x;
    const long double galat = (x - (s - bb)) + (y - bb);
    hasil = s;
    return galat == 0.0L && std::isfinite(s);
}

}  // namespace

Eksak r80(const Eksak& v) {
    if (v == 0) return v;
    const bool neg = v < 0;
    const mpz_class N = abs(v.get_num());
    const mpz_class& D = v.get_den();
    const long e = eksponen2(N, D);
    const long geser = 63 - e;
    mpz_class q = bulat_skala(N, D, geser);  // may carry to 2^64: still exact
    if (neg) q = -q;
    if (geser < 0) return Eksak(q * pangkat2(-geser));
    Eksak hasil(q, pangkat2(geser));
    hasil.canonicalize();
    return hasil;
}

Eksak sqrt80(const Eksak& v) {
    if (v <= 0) return Eksak(0);
    const mpz_class& N = v.get_num();
    const mpz_class& D = v.get_den();
    const long selisih = static_cast<long>(bitlen(N)) - static_cast<long>(bitlen(D));
    const long e = selisih >= 0 ? selisih / 2 : -((-selisih + 1) / 2);  // floor division
    const long k = 70 - e;
    mpz_class lantai;
    if (k >= 0) {
        mpz_class n = N;
        n <<= static_cast<mp_bitcnt_t>(2 * k);
        mpz_fdiv_q(lantai.get_mpz_t(), n.get_mpz_t(), D.get_mpz_t());
    } else {
        mpz_class d = D;
        d <<= static_cast<mp_bitcnt_t>(-2 * k);
        mpz_fdiv_q(lantai.get_mpz_t(), N.get_mpz_t(), d.get_mpz_t());
    }
    mpz_class akar;
    mpz_sqrt(akar.get_mpz_t(), lantai.get_mpz_t());
    Eksak s = k >= 0 ? Eksak(akar, pangkat2(k)) : Eksak(akar * pangkat2(-k));
    s.canonicalize();
    if (s * s != v) {
        // Mark the inexact root a quarter of its last place higher, so that it cannot
        // sit on a rounding boundary and give a false tie.
        const long t = k + 2;
        Eksak seperempat = t >= 0 ? Eksak(mpz_class(1), pangkat2(t)) : Eksak(pangkat2(-t));
        s += seperempat;
    }
    return r80(s);
}

double jarak80(double ax, double ay, double bx, double by) {
    // Each long double operation on 80-bit operands rounds its exact result once to a
    // 64-bit significand, which is r80 of that result; the square root is correctly
    // rounded too.
    const long double dx = static_cast<long double>(bx) - static_cast<long double>(ax);
    const long double dy = static_cast<long double>(by) - static_cast<long double>(ay);
    const long double kx = dx * dx;
    const long double ky = dy * dy;
    const long double jumlah = kx + ky;
    return static_cast<double>(std::sqrt(jumlah));
}

double jarak80(const Eksak& ax, const Eksak& ay, const Eksak& bx, const Eksak& by) {
    const Eksak dx = r80(bx - ax);
    const Eksak dy = r80(by - ay);
    const Eksak jumlah = r80(r80(dx * dx) + r80(dy * dy));
    return simpan(sqrt80(jumlah));
}

const Eksak& PI_TEKS() {
    static const Eksak nilai = eksak_desimal("3.141592653589793238462643383279502884197");
    return nilai;
}
const Eksak& PI80() {
    static const Eksak nilai = r80(PI_TEKS());
    return nilai;
}
const Eksak& PI180() {
    static const Eksak nilai = r80(PI80() / 180);
    return nilai;
}
const Eksak& PI_2() {
    static const Eksak nilai = r80(PI80() / 2);
    return nilai;
}

std::vector<double> batas_eksak(double xa, double xb, std::int64_t n) {
    if (n == 0) throw ZeroDivisionError("The number of slices must not be zero.");
    if (n < 0) throw ArithmeticError("The number of slices must be at least 1.");
    const Eksak exa = eksak(xa);
    const double w = simpan(r80((eksak(xb) - exa) / n));
    const Eksak ew = eksak(w);
    std::vector<double> hasil;
    hasil.reserve(static_cast<std::size_t>(n) + 1);
    hasil.push_back(xa);
    for (std::int64_t i = 1; i < n; ++i) hasil.push_back(simpan(r80(exa + Eksak(mpz_class(static_cast<long>(i))) * ew)));
    hasil.push_back(xb);
    return hasil;
}

std::vector<double> batas(double xa, double xb, std::int64_t n) {
    long double selisih;
    // i * w is exact in 64 bits while i < 2^11, so only w may need exact rationals: when the
    // difference is not exact in 64 bits.
    if (n < 1 || n > 2048) return batas_eksak(xa, xb, n);
    const double w = selisih_tepat(xb, xa, selisih) ? static_cast<double>(selisih / static_cast<long double>(n))
                                                     : simpan(r80((eksak(xb) - eksak(xa)) / n));
    std::vector<double> hasil;
    hasil.reserve(static_cast<std::size_t>(n) + 1);
    hasil.push_back(xa);
    for (std::int64_t i = 1; i < n; ++i) {
        const long double kali = static_cast<long double>(i) * static_cast<long double>(w);
        hasil.push_back(static_cast<double>(static_cast<long double>(xa) + kali));
    }
    hasil.push_back(xb);
    return hasil;
}

std::int64_t jumlah_sub_eksak(double xl, double xr, double xlo, double xhi, bool b_eksak) {
    const double d = simpan(r80((eksak(xhi) - eksak(xlo)) / 200));
    if (d <= 0) return 1;
    Eksak b = eksak(xr) - eksak(xl);
    if (!b_eksak) b = eksak(ke_double(b));
    const double t = simpan(r80(b / eksak(d)));
    return std::max<std::int64_t>(ceil_int(t), 1);
}

namespace {

// The number of significant bits of v (0 for 0).
int bit_panjang(unsigned __int128 v) {
    const std::uint64_t hi = static_cast<std::uint64_t>(v >> 64);
    if (hi != 0) return 128 - std::countl_zero(hi);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// r80 of the exact (xhi - xlo) / 200, stored as a double, in 128-bit integers: both ends are
// integers times powers of two, so their difference is one integer times the smaller power
// when the exponents lie at most 73 apart. False where that does not hold (or the ends are
// not finite numbers, or the result would be far from the normal range).
bool lebar_bulat(double xhi, double xlo, double& hasil) {
    if (!std::isfinite(xhi) || !std::isfinite(xlo)) return false;
    int eh = 0, el = 0;
    const double fh = std::frexp(xhi, &eh), fl = std::frexp(xlo, &el);
    // Exact: |f| < 1 has at most 53 significant bits.
    const std::int64_t mh = static_cast<std::int64_t>(std::ldexp(fh, 53));
    const std::int64_t ml = static_cast<std::int64_t>(std::ldexp(fl, 53));
    int e0;
    __int128 D;
    if (mh == 0 || ml == 0) {
        e0 = mh == 0 ? el : eh;
        D = static_cast<__int128>(mh) - static_cast<__int128>(ml);
    } else {
        e0 = std::min(eh, el);
        if (eh - e0 > 73 || el - e0 > 73) return false;
        D = static_cast<__int128>(mh) * (static_cast<__int128>(1) << (eh - e0)) -
            static_cast<__int128>(ml) * (static_cast<__int128>(1) << (el - e0));
    }
    e0 -= 53;
    if (D == 0) {
        hasil = 0.0;
        return true;
    }
    const bool neg = D < 0;
    const unsigned __int128 N = neg ? -static_cast<unsigned __int128>(D) : static_cast<unsigned __int128>(D);
    const int L = bit_panjang(N);  // at most 127
    // Scaled up to at least 72 bits, the quotient by 200 < 2^8 has at least 64.
    const int naik = L < 72 ? 72 - L : 0;
    const unsigned __int128 A = N << naik;
    const unsigned __int128 q = A / 200, r = A % 200;
    const int buang = bit_panjang(q) - 64;
    std::uint64_t s = static_cast<std::uint64_t>(q >> buang);
    // Round to nearest, ties to even, on what is dropped: the low bits of q and r / 200.
    bool naikkan;
    if (buang == 0) {
        naikkan = 2 * r > 200 || (2 * r == 200 && (s & 1) != 0);
    } else {
        const unsigned __int128 sisa = q & ((static_cast<unsigned __int128>(1) << buang) - 1);
        const unsigned __int128 separuh = static_cast<unsigned __int128>(1) << (buang - 1);
        naikkan = sisa > separuh || (sisa == separuh && (r != 0 || (s & 1) != 0));
    }
    int eksp = buang - naik + e0;
    if (naikkan && ++s == 0) {  // carried to 2^64
        s = std::uint64_t{1} << 63;
        ++eksp;
    }
    // s * 2^eksp, |value| in [2^(eksp + 63), 2^(eksp + 64)): kept to normal doubles, where the
    // conversion below rounds once, as ke_double does.
    if (eksp + 63 < -1000 || eksp + 64 > 1000) return false;
    const long double v = std::ldexp(static_cast<long double>(s), eksp);
    hasil = static_cast<double>(neg ? -v : v);
    return true;
}

}  // namespace

double lebar_kolom(double xlo, double xhi) {
    long double lebar;
    if (selisih_tepat(xhi, xlo, lebar)) return static_cast<double>(lebar / 200.0L);
    double d;
    if (lebar_bulat(xhi, xlo, d)) return d;
    return simpan(r80((eksak(xhi) - eksak(xlo)) / 200));
}

std::int64_t jumlah_sub(double xl, double xr, double xlo, double xhi, bool b_eksak) {
    // The column width depends on the surface's ends only, which every slice of a surface
    // shares: the last one is kept.
    thread_local std::uint64_t lo_lalu = 0, hi_lalu = 0;
    thread_local double d_lalu = 0.0;
    thread_local bool ada_lalu = false;
    double d;
    if (ada_lalu && std::bit_cast<std::uint64_t>(xlo) == lo_lalu && std::bit_cast<std::uint64_t>(xhi) == hi_lalu) {
        d = d_lalu;
    } else {
        d = lebar_kolom(xlo, xhi);
        lo_lalu = std::bit_cast<std::uint64_t>(xlo);
        hi_lalu = std::bit_cast<std::uint64_t>(xhi);
        d_lalu = d;
        ada_lalu = true;
    }
    if (!b_eksak) return jumlah_sub_lebar(xl, xr, d);
    if (d <= 0) return 1;
    long double b;
    if (!selisih_tepat(xr, xl, b)) {
        const double t = simpan(r80((eksak(xr) - eksak(xl)) / eksak(d)));
        return std::max<std::int64_t>(ceil_int(t), 1);
    }
    return std::max<std::int64_t>(ceil_int(static_cast<double>(b / static_cast<long double>(d))), 1);
}

namespace {

// The sine and cosine of every whole degree from -91 to 91, converted as _di_dalam converts
// its angle: the scan for the arc ends asks for the same few angles for every circle.
struct DerajatBulat {
    std::array<double, 183> sin{}, cos{};
};
const DerajatBulat& derajat_bulat() {
    static const DerajatBulat t = [] {
        DerajatBulat d;
        for (int k = 0; k < 183; ++k) {
            const double r = static_cast<double>(k - 91) * 0.017453292519943295;
            d.sin[static_cast<std::size_t>(k)] = std::sin(r);
            d.cos[static_cast<std::size_t>(k)] = std::cos(r);
        }
        return d;
    }();
    return t;
}

}  // namespace

double sin_derajat_bulat(std::int64_t k) { return derajat_bulat().sin[static_cast<std::size_t>(k + 91)]; }

namespace {

// The ground height under an arc point at x for the end-angle test (perm not empty): the
// end heights beyond the ends (with 1e-12 to spare), else the first segment holding x.
[[gnu::always_inline]] inline double tinggi_tanah_ujung(const std::vector<Titik>& perm, double x) {
    const Titik& awal = perm.front();
    const Titik& akhir = perm.back();
    if (x > akhir.x + 1e-12) return akhir.y;
    if (x < awal.x - 1e-12) return awal.y;
    for (std::size_t i = 0; i + 1 < perm.size(); ++i) {
        const double x0 = perm[i].x, y0 = perm[i].y, x1 = perm[i + 1].x, y1 = perm[i + 1].y;
        if (x0 <= x && x <= x1) {
            if (x1 == x0) return y0;
            const double d1 = y1 - y0;
            const double d2 = x - x0;
            const double p = d1 * d2;
            const double q = p / (x1 - x0);
            return y0 + q;
        }
    }
    return akhir.y;
}

}  // namespace

bool _di_dalam(const std::vector<Titik>& perm, double xc, double yc, double R, double a) {
    const double r = a * 0.017453292519943295;
    double sin_r, cos_r;
    if (a >= -91.0 && a <= 91.0 && a == std::trunc(a) && !(a == 0.0 && std::signbit(a))) {
        const auto k = static_cast<std::size_t>(static_cast<int>(a) + 91);
        sin_r = derajat_bulat().sin[k];
        cos_r = derajat_bulat().cos[k];
    } else {
        sin_r = std::sin(r);
        cos_r = std::cos(r);
    }
    const double x = sin_r * R + xc;
    const double y = yc - cos_r * R;
    if (perm.empty()) throw IndexError("The ground surface has no points.");
    return tinggi_tanah_ujung(perm, x) > y + 1e-12;
}

double _belah(const std::vector<Titik>& perm, double xc, double yc, double R, double dalam, double luar) {
    double tengah = 0.0;
    for (int langkah = 0; langkah < 20; ++langkah) {
        tengah = (dalam + luar) / 2.0;
        if (_di_dalam(perm, xc, yc, R, tengah))
            dalam = tengah;
        else
            luar = tengah;
    }
    return tengah;
}

namespace {

// The arc at whole degrees a in [-90, 90], for the scans of the end angles. Where the
// ground is finite with x ascending, R > 0 and the centre finite, the arc point's x and y
// are each monotone over a run of degrees on one side of the centre (the tabulated sines
// and cosines are checked to be, and every rounding is monotone), and the ground's height
// is monotone in x over one segment. So the verdicts of a whole run follow from the two
// end points whenever their cross bounds already decide every degree in between: the run
// is split only where they do not, and single degrees are asked of _di_dalam itself.
struct BusurBulat {
    const std::vector<Titik>& perm;
    double xc, yc, R;
    bool cepat;

    double galat0 = 0.0, galat1 = 0.0;

    BusurBulat(const std::vector<Titik>& perm, double xc, double yc, double R)
        : perm(perm), xc(xc), yc(yc), R(R), cepat(derajat_monoton() && R > 0 && std::isfinite(R) &&
                                                  std::isfinite(xc) && std::isfinite(yc) && garis_naik_hingga(perm)) {
        if (cepat) {
            constexpr double u = 0x1p-53;
            double Y = 0.0;
            for (const Titik& t : perm) Y = std::max(Y, std::fabs(t.y));
            galat1 = 4 * u * (3 * R + std::fabs(xc) + std::fabs(yc));
            galat0 = galat1 + 20 * u * Y + 2 * u * (std::fabs(yc) + R + 1);
        }
    }

    // _di_dalam at the whole degree a: within -91..91 its tabulated sine and cosine, taken
    // here without the checks of a general angle.
    bool dalam(std::int64_t a) const {
        if (a < -91 || a > 91 || perm.empty()) return _di_dalam(perm, xc, yc, R, static_cast<double>(a));
        const DerajatBulat& d = derajat_bulat();
        const auto k = static_cast<std::size_t>(a + 91);
        const double x = d.sin[k] * R + xc;
        const double y = yc - d.cos[k] * R;
        return tinggi_tanah_ujung(perm, x) > y + 1e-12;
    }

    // Whether the tabulated sines ascend over -90..90 and the cosines rise to 0 and fall
    // after it, as the block bounds need.
    static bool derajat_monoton() {
        static const bool ya = [] {
            const DerajatBulat& d = derajat_bulat();
            for (std::size_t k = 1; k <= 180; ++k) {
                if (!(d.sin[k] <= d.sin[k + 1])) return false;
                if (k < 91 ? !(d.cos[k] <= d.cos[k + 1]) : !(d.cos[k] >= d.cos[k + 1])) return false;
            }
            return true;
        }();
        return ya;
    }

    // The ground height _di_dalam takes at x, when x lies strictly inside one segment or
    // beyond an end of the ground; NaN where this cannot tell (then nothing is decided).
    // seg receives the segment (or -1 left, size() right) so both ends can be matched.
    double tanah(double x, std::ptrdiff_t& seg) const {
        const Titik& awal = perm.front();
        const Titik& akhir = perm.back();
        if (x > akhir.x + 1e-12) {
            seg = static_cast<std::ptrdiff_t>(perm.size());
            return akhir.y;
        }
        if (x < awal.x - 1e-12) {
            seg = -1;
            return awal.y;
        }
        for (std::size_t i = 0; i + 1 < perm.size(); ++i) {
            const double x0 = perm[i].x, y0 = perm[i].y, x1 = perm[i + 1].x, y1 = perm[i + 1].y;
            if (x0 < x && x < x1) {
                seg = static_cast<std::ptrdiff_t>(i);
                const double d1 = y1 - y0;
                const double d2 = x - x0;
                const double p = d1 * d2;
                const double q = p / (x1 - x0);
                return y0 + q;
            }
        }
        return std::numeric_limits<double>::quiet_NaN();
    }

    // No anchor degree (see blok).
    static constexpr std::int64_t TANPA = std::numeric_limits<std::int64_t>::min();

    // 1: every degree of lo..hi (one side of the centre) is inside, 0: none is, -1: open.
    // pisah receives, where the run's ends lie over different ground segments, the degree
    // at which the arc passes the first vertex between them, so that a split there gives
    // runs over fewer segments; lo - 1 otherwise. ruas receives the ground segment where
    // both ends lie strictly inside one, else -1. jangkar, where not TANPA, is a degree
    // outside lo..hi that may serve as an inside point for the rule at the end.
    int blok(std::int64_t lo, std::int64_t hi, std::int64_t& pisah, std::ptrdiff_t& ruas,
             std::int64_t jangkar = TANPA) const {
        pisah = lo - 1;
        ruas = -1;
        const DerajatBulat& d = derajat_bulat();
        const auto ka = static_cast<std::size_t>(lo + 91), kb = static_cast<std::size_t>(hi + 91);
        const double xa = d.sin[ka] * R + xc, xb = d.sin[kb] * R + xc;
        const double ya = yc - d.cos[ka] * R, yb = yc - d.cos[kb] * R;
        std::ptrdiff_t sa = 0, sb = 0;
        const double ga = tanah(xa, sa), gb = tanah(xb, sb);
        if (sa != sb) {
            const std::size_t v = static_cast<std::size_t>(sa + 1);
            if (v < perm.size()) {
                const double t = std::asin(std::clamp((perm[v].x - xc) / R, -1.0, 1.0)) * (180.0 / 3.141592653589793);
                if (t > static_cast<double>(lo) && t < static_cast<double>(hi))
                    pisah = static_cast<std::int64_t>(std::floor(t));
            }
            return -1;
        }
        const double ha = ya + 1e-12, hb = yb + 1e-12;
        if (!(std::isfinite(ga) && std::isfinite(gb) && std::isfinite(ha) && std::isfinite(hb))) return -1;
        if (std::min(ga, gb) > std::max(ha, hb)) return 1;
        if (std::max(ga, gb) <= std::min(ha, hb)) return 0;
        // The ground less the exact arc, as a function of x over one segment, is concave
        // (the lower arc is convex), so it is least at the run's two ends. Every computed
        // verdict differs from the exact function by less than E: the tabulated sine and
        // cosine, the products and sums of the arc point (carried through the arc's slope,
        // at most 1 / cos of the run's steepest degree), the ground formula's four roundings
        // on terms below 2Y and the 1e-12 sum; E below is twice that. Where both ends are
        // inside by more than 2E, every degree between them is inside.
        if (sa >= 0 && static_cast<std::size_t>(sa) + 1 < perm.size()) ruas = sa;
        if (ruas >= 0 && lo >= -85 && hi <= 85) {
            const double c_min = std::min(d.cos[ka], d.cos[kb]);
            const double E = galat0 + galat1 / c_min;
            if (ga - ha > 2 * E && gb - hb > 2 * E) return 1;
        }
        // Beyond a chord of a concave function, the function lies below the chord's line:
        // where an anchor degree j over the same segment is inside by more than 2E and the
        // run's end nearer to j outside by more than 2E, the line falls away from j, and
        // every degree of the run lies further from j than that end, so all are outside.
        if (ruas >= 0 && jangkar != TANPA && (jangkar < lo || jangkar > hi)) {
            const std::int64_t a0 = std::min(lo, jangkar), a1 = std::max(hi, jangkar);
            if (a0 >= -85 && a1 <= 85) {
                const auto kj = static_cast<std::size_t>(jangkar + 91);
                const double xj = d.sin[kj] * R + xc;
                const double hj = (yc - d.cos[kj] * R) + 1e-12;
                std::ptrdiff_t sj = 0;
                const double gj = tanah(xj, sj);
                if (sj == ruas && std::isfinite(gj) && std::isfinite(hj)) {
                    const double c_min = std::min(d.cos[static_cast<std::size_t>(a0 + 91)],
                                                  d.cos[static_cast<std::size_t>(a1 + 91)]);
                    const double E = galat0 + galat1 / c_min;
                    const double dekat = jangkar < lo ? ga - ha : gb - hb;
                    if (gj - hj > 2 * E && dekat < -2 * E) return 0;
                }
            }
        }
        return -1;
    }

    // Where the line of ground segment i, 1e-12 below it, meets the arc between the whole
    // degrees lo and hi, in degrees; NaN where it does not (or twice). Only a guess for
    // where a run is split.
    double silang(std::size_t i, std::int64_t lo, std::int64_t hi) const {
        const Titik& p0 = perm[i];
        const Titik& p1 = perm[i + 1];
        // R cos a + m R sin a = K: a = phi +- acos(A).
        const double m = (p1.y - p0.y) / (p1.x - p0.x);
        const double K = ((yc - p0.y) - m * (xc - p0.x)) + 1e-12;
        const double A = K / (R * std::sqrt(1.0 + m * m));
        if (!(std::fabs(A) < 1.0)) return std::numeric_limits<double>::quiet_NaN();
        const double ke_derajat = 180.0 / 3.141592653589793;
        const double phi = std::atan(m), w = std::acos(A);
        const double a = (phi + w) * ke_derajat, b = (phi - w) * ke_derajat;
        const bool da = a > lo && a < hi, db = b > lo && b < hi;
        if (da == db) return std::numeric_limits<double>::quiet_NaN();
        return da ? a : b;
    }

    // _belah between the whole degrees k and k + 1, -91 <= k <= 90, over a ground with
    // points: every middle angle is then a fraction of at most 20 bits below 92 in size,
    // never whole, which _di_dalam always takes through sin and cos.
    double belah(std::int64_t k, double dalam, double luar) const {
        double tengah = 0.0;
        std::size_t seg = 0;
        double t_dalam = std::numeric_limits<double>::quiet_NaN(), t_luar = t_dalam;
        if (cepat) titik_batas(k, dalam < luar, t_dalam, t_luar);
        if (t_dalam == t_dalam) {
            // Every middle the steps below take is k plus a multiple of 2^-20, all of them
            // exact, and each lies at or beyond one of the two neighbours t_dalam and t_luar,
            // which the steps therefore never separate. After 19 steps the bracket is the
            // 2^-19 step holding both, and the twentieth middle is the one of them that is
            // an odd multiple of 2^-20 from k.
            const double bawah = std::min(t_dalam, t_luar), atas = std::max(t_dalam, t_luar);
            const auto j = static_cast<std::int64_t>((bawah - static_cast<double>(k)) * 0x1p20);
            return (j & 1) != 0 ? bawah : atas;
        }
        const bool naik = dalam < luar;
        for (int langkah = 0; langkah < 20; ++langkah) {
            tengah = (dalam + luar) / 2.0;
            // Between the inside end and t_dalam every angle is inside, beyond t_luar every
            // one outside (see titik_batas); NaN bounds settle nothing.
            if (naik ? tengah <= t_dalam : tengah >= t_dalam) {
                dalam = tengah;
                continue;
            }
            if (naik ? tengah >= t_luar : tengah <= t_luar) {
                luar = tengah;
                continue;
            }
            const double r = tengah * 0.017453292519943295;
            int v = cepat ? verdict_dekat(k, r, seg) : -1;
            if (v < 0) {
                const double sin_r = std::sin(r);
                const double cos_r = std::cos(r);
                const double x = sin_r * R + xc;
                const double y = yc - cos_r * R;
                v = tinggi_tanah_ujung(perm, x) > y + 1e-12;
            }
            if (v)
                dalam = tengah;
            else
                luar = tengah;
        }
        return tengah;
    }

    // The ground less the arc, H, over the degree k..k+1 when both its whole-degree arc
    // points lie well inside one ground segment: as a function of x it is concave there (see
    // blok, whose bound E holds for the library's sine and cosine too). Two neighbouring
    // angles of the bisection's finest step, t_dalam and t_luar, are placed around where
    // the ground crosses the arc (solved in closed form) and asked as the bisection asks
    // them. Where the inside end and t_dalam are inside by more than 2E and t_luar outside
    // by more than 2E, every angle between the inside end and t_dalam is inside (concave H
    // is least at an interval's ends), and every angle beyond t_luar outside (beyond the
    // chord from t_dalam to t_luar, concave H lies below it, falling). Otherwise both stay
    // NaN. naik: the inside end is k (the right end of the arc), else k + 1.
    void titik_batas(std::int64_t k, bool naik, double& t_dalam, double& t_luar) const {
        if (k < -85 || k + 1 > 85) return;
        const DerajatBulat& d = derajat_bulat();
        const auto ka = static_cast<std::size_t>(k + 91), kb = ka + 1;
        const double xa = d.sin[ka] * R + xc, xb = d.sin[kb] * R + xc;
        std::ptrdiff_t sa = 0, sb = 0;
        const double ga = tanah(xa, sa), gb = tanah(xb, sb);
        if (sa != sb || sa < 0 || static_cast<std::size_t>(sa) + 1 >= perm.size()) return;
        const Titik& p0 = perm[static_cast<std::size_t>(sa)];
        const Titik& p1 = perm[static_cast<std::size_t>(sa) + 1];
        const double sela = 1e-9 * (std::fabs(xa) + std::fabs(xb) + R);
        if (!(p0.x + sela < std::min(xa, xb) && std::max(xa, xb) < p1.x - sela)) return;
        const double E = galat0 + galat1 / std::min(d.cos[ka], d.cos[kb]);
        const double g_dalam = naik ? ga : gb;
        const double h_dalam = (yc - d.cos[naik ? ka : kb] * R) + 1e-12;
        if (!(g_dalam - h_dalam > 2 * E)) return;
        // R cos a + m R sin a = K on the line 1e-12 below the ground: a = phi +- acos(A).
        const double m = (p1.y - p0.y) / (p1.x - p0.x);
        const double K = ((yc - p0.y) - m * (xc - p0.x)) + 1e-12;
        const double A = K / (R * std::sqrt(1.0 + m * m));
        if (!(std::fabs(A) < 1.0)) return;
        const double ke_derajat = 180.0 / 3.141592653589793;
        const double phi = std::atan(m), w = std::acos(A);
        double a = (phi + w) * ke_derajat;
        if (!(a > k && a < k + 1)) a = (phi - w) * ke_derajat;
        if (!(a > k && a < k + 1)) return;
        const double langkah = 0x1p-20;
        const double bawah = static_cast<double>(k) + std::floor((a - static_cast<double>(k)) / langkah) * langkah;
        const double atas = bawah + langkah;
        if (!(bawah > k && atas < k + 1)) return;
        // The margins of the two angles, computed as the bisection computes their verdicts.
        auto selisih = [&](double t) {
            const double r = t * 0.017453292519943295;
            const double sin_r = std::sin(r);
            const double cos_r = std::cos(r);
            const double x = sin_r * R + xc;
            const double y = yc - cos_r * R;
            if (!(p0.x < x && x < p1.x)) return std::numeric_limits<double>::quiet_NaN();
            return tinggi_tanah_ujung(perm, x) - (y + 1e-12);
        };
        // The band of the library's values around the series' (see verdict_dekat) settles
        // a margin where the whole band lies over the segment and beyond 2E; else the
        // library's values decide.
        const auto si = static_cast<std::size_t>(sa);
        auto lolos = [&](double t, bool di) {
            const Pita b = pita(k, t * 0.017453292519943295);
            if (p0.x < b.x_lo && b.x_hi < p1.x) {
                const double g_lo = tanah_ruas(si, b.x_lo), g_hi = tanah_ruas(si, b.x_hi);
                if (std::isfinite(g_lo) && std::isfinite(g_hi) && std::isfinite(b.h_lo) && std::isfinite(b.h_hi)) {
                    if (di && std::min(g_lo, g_hi) - b.h_hi > 2 * E) return true;
                    if (!di && std::max(g_lo, g_hi) - b.h_lo < -2 * E) return true;
                }
            }
            const double v = selisih(t);
            return di ? v > 2 * E : v < -2 * E;
        };
        const double td = naik ? bawah : atas, tl = naik ? atas : bawah;
        if (!(lolos(td, true) && lolos(tl, false))) return;
        t_dalam = td;
        t_luar = tl;
    }

    // The arc point's x and its height with the 1e-12 of _di_dalam at both ends of the band
    // around the series' sine and cosine (see verdict_dekat) for r = t * (pi/180),
    // k < t < k + 1: the values of the library's sine and cosine lie between them.
    struct Pita {
        double x_lo, x_hi, h_lo, h_hi;
    };
    Pita pita(std::int64_t k, double r) const {
        static constexpr double SELISIH = 0x1p-48;
        const std::int64_t dasar = k >= 0 ? k : k + 1;
        const DerajatBulat& d = derajat_bulat();
        const auto i = static_cast<std::size_t>(dasar + 91);
        // r and the whole degree's angle have one sign and differ by less than the smaller
        // of them (or that one is 0), so the difference is exact.
        const double r_dasar = static_cast<double>(dasar) * 0.017453292519943295;
        const double h = r - r_dasar;
        const double h2 = h * h;
        const double sin_h = h * (1.0 - h2 * (1.0 / 6.0 - h2 * (1.0 / 120.0 - h2 / 5040.0)));
        const double cos_h = 1.0 - h2 * (0.5 - h2 * (1.0 / 24.0 - h2 / 720.0));
        const double sb = d.sin[i], cb = d.cos[i];
        const double s = sb * cos_h + cb * sin_h;
        const double c = cb * cos_h - sb * sin_h;
        return {(s - SELISIH) * R + xc, (s + SELISIH) * R + xc, (yc - (c + SELISIH) * R) + 1e-12,
                (yc - (c - SELISIH) * R) + 1e-12};
    }

    // The library's sine and cosine are within one unit in the last place of the true
    // values (1.1e-16 here). For an angle r = t * (pi/180) with k < t < k + 1 the sum
    // formulas from the tabulated whole degree nearer zero (each value within 1.1e-16 too)
    // and short series of the small difference, all in doubles, give the true values to
    // within 4e-16, so the library's values lie within 6e-16 of these, far inside the band
    // of SELISIH around them. Where the verdict of _di_dalam is the same over the whole band
    // (the arc point's x and y, and the ground over one segment, are monotone in them, and
    // every rounding is monotone), that is the verdict for the library's values: 1 or 0;
    // -1 where the band leaves it open. seg is the ground segment of the previous step,
    // where the next one is sought first.
    int verdict_dekat(std::int64_t k, double r, std::size_t& seg) const {
        const auto [x_lo, x_hi, h_lo, h_hi] = pita(k, r);
        // Both band ends on one segment of the ground, strictly inside it, or both beyond
        // one end of it.
        double ga, gb;
        if (seg + 1 < perm.size() && perm[seg].x < x_lo && x_hi < perm[seg + 1].x) {
            ga = tanah_ruas(seg, x_lo);
            gb = tanah_ruas(seg, x_hi);
        } else {
            std::ptrdiff_t sa = 0, sb_ = 0;
            ga = tanah(x_lo, sa);
            gb = tanah(x_hi, sb_);
            if (sa != sb_) return -1;
            if (sa >= 0 && static_cast<std::size_t>(sa) + 1 < perm.size()) seg = static_cast<std::size_t>(sa);
        }
        if (!(std::isfinite(ga) && std::isfinite(gb) && std::isfinite(h_lo) && std::isfinite(h_hi))) return -1;
        if (std::min(ga, gb) > h_hi) return 1;
        if (std::max(ga, gb) <= h_lo) return 0;
        return -1;
    }

    // The ground's height at x on segment i, as tanah and _di_dalam compute it.
    double tanah_ruas(std::size_t i, double x) const {
        const double x0 = perm[i].x, y0 = perm[i].y, x1 = perm[i + 1].x, y1 = perm[i + 1].y;
        const double d1 = y1 - y0;
        const double d2 = x - x0;
        const double p = d1 * d2;
        const double q = p / (x1 - x0);
        return y0 + q;
    }

    // The largest degree of lo..hi (within -90..90) whose verdict is di; lo - 1 if none.
    // jangkar: an anchor degree for blok's last rule, or TANPA.
    std::int64_t terakhir(std::int64_t lo, std::int64_t hi, bool di, std::int64_t jangkar = TANPA) const {
        if (lo > hi) return lo - 1;
        if (lo < 0 && hi > 0) {
            const std::int64_t a = terakhir(1, hi, di, jangkar);
            return a >= 1 ? a : terakhir(lo, 0, di, jangkar);
        }
        if (hi - lo < 3 || !cepat || lo < -90 || hi > 90) {
            for (std::int64_t a = hi; a >= lo; --a)
                if (dalam(a) == di) return a;
            return lo - 1;
        }
        std::int64_t pisah = lo - 1;
        std::ptrdiff_t ruas = -1;
        const int b = blok(lo, hi, pisah, ruas, jangkar);
        if (b == static_cast<int>(di)) return hi;
        if (b >= 0) return lo - 1;
        // Any split gives the same answer; at a vertex the halves lie over fewer segments.
        // Over one segment the split goes where the ground's line meets the arc: each half
        // then has the degree beyond the split as its anchor, and blok's rules settle both
        // where the crossing is clear of the two degrees beside it.
        std::int64_t m = lo + (hi - lo) / 2;
        std::int64_t j_kiri = jangkar, j_kanan = jangkar;
        if (lo <= pisah && pisah < hi) {
            m = pisah;
        } else if (ruas >= 0) {
            const double c = silang(static_cast<std::size_t>(ruas), lo, hi);
            if (c == c) {
                m = std::clamp(static_cast<std::int64_t>(std::floor(c)), lo, hi - 1);
                j_kiri = m + 1;
                j_kanan = m;
            }
        }
        const std::int64_t a = terakhir(m + 1, hi, di, j_kanan);
        return a > m ? a : terakhir(lo, m, di, j_kiri);
    }
};

std::optional<std::pair<double, double>> sudut_ujung_hitung(const std::vector<Titik>& perm, double xc, double yc,
                                                            double R,
                                                            std::optional<std::pair<double, double>> petunjuk) {
    std::optional<std::int64_t> kanan, kiri;
    const BusurBulat busur(perm, xc, yc, R);
    auto dalam = [&](std::int64_t a) { return busur.dalam(a); };
    if (petunjuk) {
        const std::int64_t fk = floor_int(petunjuk->second);
        const std::int64_t fn = floor_int(petunjuk->first);
        bool terima = dalam(fk) && !dalam(fk + 1) && !dalam(fn) && dalam(fn + 1);
        // Each verdict is a pure function of its degree, so asking them by runs gives the
        // same acceptance as asking them in turn.
        const bool runtut = -91 <= fn && -91 <= fk && fk <= 90;
        if (terima) {
            if (runtut) {
                terima = busur.terakhir(fn + 1, fk, false) < fn + 1;
            } else {
                for (std::int64_t a = fn + 1; a <= fk; ++a)
                    if (!dalam(a)) {
                        terima = false;
                        break;
                    }
            }
        }
        if (terima) {
            if (runtut) {
                terima = busur.terakhir(fk + 1, 90, true, fk) < fk + 1;
            } else {
                for (std::int64_t a = fk + 1; a <= 90; ++a)
                    if (dalam(a)) {
                        terima = false;
                        break;
                    }
            }
        }
        if (terima) {
            kanan = fk;
            kiri = fn;
        }
    }
    if (!kanan) {
        // From 90 down: the first degree inside is the right end (none at 90 itself), the
        // first one outside below it the left end.
        if (dalam(90)) return std::nullopt;
        const std::int64_t a = busur.terakhir(-90, 89, true);
        if (a < -90) return std::nullopt;
        kanan = a;
        const std::int64_t b = busur.terakhir(-90, a - 1, false);
        if (b >= -90) kiri = b;
    }
    if (!kanan || !kiri) return std::nullopt;
    auto belah = [&](std::int64_t k, double dalam, double luar) {
        if (-91 <= k && k <= 90 && !perm.empty()) return busur.belah(k, dalam, luar);
        return _belah(perm, xc, yc, R, dalam, luar);
    };
    const double a_kiri = belah(*kiri, static_cast<double>(*kiri) + 1.0, static_cast<double>(*kiri));
    const double a_kanan = belah(*kanan, static_cast<double>(*kanan), static_cast<double>(*kanan) + 1.0);
    return std::make_pair(a_kiri, a_kanan);
}

// The last few outcomes of the search without a proposal, by the exact bits of the ground
// and the circle: the circle optimisation tests a candidate's end angles and then rates
// the same circle, whose slice boundaries ask for them again with a proposal.
struct SudutDiingat {
    std::vector<Titik> perm;
    double xc = 0.0, yc = 0.0, R = 0.0;
    std::optional<std::pair<double, double>> hasil;
    bool isi = false;
};
constexpr std::size_t N_INGAT = 8;
thread_local std::array<SudutDiingat, N_INGAT> ingat;
thread_local std::size_t ingat_berikut = 0;

bool sama_bit(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

const SudutDiingat* cari_ingat(const std::vector<Titik>& perm, double xc, double yc, double R) {
    for (const SudutDiingat& e : ingat) {
        if (e.isi && sama_bit(e.xc, xc) && sama_bit(e.yc, yc) && sama_bit(e.R, R) && garis_sama_bit(e.perm, perm))
            return &e;
    }
    return nullptr;
}

}  // namespace

std::optional<std::pair<double, double>> sudut_ujung(const std::vector<Titik>& perm, double xc, double yc,
                                                     double R, std::optional<std::pair<double, double>> petunjuk) {
    if (petunjuk) {
        // With a proposal of whole degrees -90 <= left < right <= 89 the outcome is the
        // scan's whenever the scan finds both ends: an accepted proposal names the very
        // degrees at which the scan stops, and a refused one falls back to the scan. The
        // proposal's own conversions come first, as without memory.
        const std::int64_t fk = floor_int(petunjuk->second);
        const std::int64_t fn = floor_int(petunjuk->first);
        if (-90 <= fn && fn < fk && fk <= 89)
            if (const SudutDiingat* e = cari_ingat(perm, xc, yc, R); e && e->hasil) return e->hasil;
        return sudut_ujung_hitung(perm, xc, yc, R, petunjuk);
    }
    if (const SudutDiingat* e = cari_ingat(perm, xc, yc, R)) return e->hasil;
    const auto hasil = sudut_ujung_hitung(perm, xc, yc, R, std::nullopt);
    SudutDiingat& e = ingat[ingat_berikut];
    ingat_berikut = (ingat_berikut + 1) % N_INGAT;
    e.perm.assign(perm.begin(), perm.end());
    e.xc = xc;
    e.yc = yc;
    e.R = R;
    e.hasil = hasil;
    e.isi = true;
    return hasil;
}

std::pair<double, double> ujung(double xc, double yc, double R, double a_deg) {
    // Every step is one long double operation on 80-bit operands, which equals the
    // exact step rounded with r80.
    const long double kali = static_cast<long double>(a_deg) * PI180_LD;
    const double theta = static_cast<double>(kali - PI_2_LD);
    const long double c = std::cos(theta);
    const long double s = std::sin(theta);
    const long double cR = c * static_cast<long double>(R);
    const long double sR = s * static_cast<long double>(R);
    const double x = static_cast<double>(cR + static_cast<long double>(xc));
    const double y = static_cast<double>(sR + static_cast<long double>(yc));
    return {x, y};
}

}  // namespace kavreno::engine
