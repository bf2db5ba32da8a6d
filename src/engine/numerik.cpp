#include "numerik.hpp"

#include "dasar/errors.hpp"

#include <bit>
#include <cfenv>
#include <cstring>
#include <string>

namespace kavreno::engine {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit format");

double bagi_periksa(double a, double b) {
    if (b == 0.0) throw ZeroDivisionError("float division by zero");
    return a / b;
}

std::int64_t ke_int(double v) {
    if (std::isnan(v)) throw ArithmeticError("cannot convert float NaN to integer");
    if (std::isinf(v)) throw ArithmeticError("cannot convert float infinity to integer");
    // 2^63 is exactly representable; every double below it in magnitude fits.
    if (!(v < 0x1p63 && v >= -0x1p63))
        throw ArithmeticError("number too large to convert to an integer");
    return static_cast<std::int64_t>(v);
}

std::int64_t ceil_int(double v) { return ke_int(std::ceil(v)); }
std::int64_t floor_int(double v) { return ke_int(std::floor(v)); }

[[gnu::noinline]] double pangkat(double a, double b) {
    // Through a volatile pointer the call survives every optimisation level, so
    // pow(x, 2.0) is never replaced by x * x in one build and not in another.
    static double (*volatile fungsi)(double, double) = static_cast<double (*)(double, double)>(std::pow);
    return fungsi(a, b);
}

double bulat_genap(double v) {
    // nearbyint honours the current rounding mode, which this program never changes
    // from round-to-nearest-even.
    return std::nearbyint(v);
}

namespace {

double berpasangan(const double* v, std::size_t n) {
    if (n < 8) {
        double s = 0.0;
        for (std::size_t i = 0; i < n; ++i) s = s + v[i];
        return s;
    }
    if (n <= 128) {
        double p[8];
        for (int e = 0; e < 8; ++e) p[e] = v[e];
        const std::size_t q = n - (n % 8);
        for (std::size_t i = 8; i < q; i += 8)
            for (std::size_t e = 0; e < 8; ++e) p[e] = p[e] + v[i + e];
        double r = ((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]));
        for (std::size_t i = q; i < n; ++i) r = r + v[i];
        return r;
    }
    const std::size_t h = n / 2 - (n / 2) % 8;
    return berpasangan(v, h) + berpasangan(v + h, n - h);
}

}  // namespace

namespace {

// A direct-mapped table of recent results, one per thread, indexed by a hash of the bits.
// Only finite arguments are kept, so an empty entry holds the bits of a NaN, which no key
// matches.
template <int N_ARG, int N_HASIL, int BIT = 6>
struct Ingatan {
    static constexpr std::uint64_t KOSONG = 0x7FF8000000000000ull;
    struct Isi {
        std::uint64_t kunci[N_ARG];
        double hasil[N_HASIL];
    };
    Isi isi[1 << BIT];
    constexpr Ingatan() : isi{} {
        for (Isi& e : isi)
            for (std::uint64_t& k : e.kunci) k = KOSONG;
    }
    Isi& tempat(const std::uint64_t (&k)[N_ARG]) {
        std::uint64_t h = k[0];
        for (int j = 1; j < N_ARG; ++j) h = (h ^ (h >> 29)) * 0x9E3779B97F4A7C15ull ^ k[j];
        return isi[(h * 0xC2B2AE3D27D4EB4Full) >> (64 - BIT)];
    }
    template <class F>
    const double* cari(const std::uint64_t (&k)[N_ARG], F hitung) {
        Isi& e = tempat(k);
        bool sama = true;
        for (int j = 0; j < N_ARG && sama; ++j) sama = e.kunci[j] == k[j];
        if (!sama) [[unlikely]] {
            for (int j = 0; j < N_ARG; ++j) e.kunci[j] = k[j];
            hitung(e.hasil);
        }
        return e.hasil;
    }
    // The results for k, worked out by the caller, into k's entry without looking first.
    void simpan(const std::uint64_t (&k)[N_ARG], const double (&hasil)[N_HASIL]) {
        Isi& e = tempat(k);
        for (int j = 0; j < N_ARG; ++j) e.kunci[j] = k[j];
        for (int j = 0; j < N_HASIL; ++j) e.hasil[j] = hasil[j];
    }
};

thread_local Ingatan<1, 2, 10> ingat_sincos;
thread_local Ingatan<1, 1> ingat_tan;
thread_local Ingatan<2, 1> ingat_atan2;

}  // namespace

SinCos sincos_ingat(double a) {
    if (!std::isfinite(a)) return {std::sin(a), std::cos(a)};
    const double* h = ingat_sincos.cari({std::bit_cast<std::uint64_t>(a)}, [a](double* r) {
        r[0] = std::sin(a);
        r[1] = std::cos(a);
    });
    return {h[0], h[1]};
}

SinCos sincos_catat(double a) {
    if (!std::isfinite(a)) return {std::sin(a), std::cos(a)};
    const double s = std::sin(a), c = std::cos(a);
    ingat_sincos.simpan({std::bit_cast<std::uint64_t>(a)}, {s, c});
    return {s, c};
}

double tan_ingat(double a) {
    if (!std::isfinite(a)) return std::tan(a);
    return *ingat_tan.cari({std::bit_cast<std::uint64_t>(a)}, [a](double* r) { r[0] = std::tan(a); });
}

double atan2_ingat(double y, double x) {
    if (!std::isfinite(y) || !std::isfinite(x)) return std::atan2(y, x);
    return *ingat_atan2.cari({std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(x)},
                             [y, x](double* r) { r[0] = std::atan2(y, x); });
}

double atan2_catat(double y, double x) {
    const double r = std::atan2(y, x);
    if (std::isfinite(y) && std::isfinite(x))
        ingat_atan2.simpan({std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(x)}, {r});
    return r;
}

double jumlah_berpasangan(const double* v, std::size_t n) { return 0.0 + berpasangan(v, n); }

double jumlah_kompensasi(const double* v, std::size_t n) {
    JumlahNeumaier j;
    for (std::size_t k = 0; k < n; ++k) j.tambah(v[k]);
    return j.hasil();
}

std::size_t bitlen(const mpz_class& v) {
    if (v == 0) return 0;
    return mpz_sizeinbase(v.get_mpz_t(), 2);
}

mpq_class eksak(double v) {
    if (!std::isfinite(v))
        throw ArithmeticError("A number that is not finite (NaN or infinity) cannot be used in exact arithmetic.");
    mpq_class q;
    mpq_set_d(q.get_mpq_t(), v);  // exact for every finite double
    return q;
}

mpq_class eksak_desimal(const char* teks) {
    std::string s(teks);
    bool neg = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    mpz_class mant = 0;
    long skala = 0;
    bool titik = false, ada_digit = false;
    for (; i < s.size(); ++i) {
        char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            mant = mant * 10 + (ch - '0');
            if (titik) --skala;
            ada_digit = true;
        } else if (ch == '.' && !titik) {
            titik = true;
        } else {
            break;
        }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
            eneg = s[i] == '-';
            ++i;
        }
        long ex = 0;
        bool ada_ex = false;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            ex = ex * 10 + (s[i] - '0');
            ada_ex = true;
            if (ex > 100000) throw ArithmeticError("decimal exponent out of range");
        }
        if (!ada_ex) ada_digit = false;
        skala += eneg ? -ex : ex;
    }
    if (!ada_digit || i != s.size()) throw TypeError("not a decimal number: " + s);
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(skala < 0 ? -skala : skala));
    mpq_class q = skala < 0 ? mpq_class(mant, p) : mpq_class(mant * p);
    q.canonicalize();
    return neg ? mpq_class(-q) : q;
}

mpz_class bulat_skala(const mpz_class& num, const mpz_class& den, long geser) {
    mpz_class n = num, d = den;
    if (geser >= 0)
        n <<= static_cast<mp_bitcnt_t>(geser);
    else
        d <<= static_cast<mp_bitcnt_t>(-geser);
    mpz_class q, r;
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
    mpz_class r2 = r * 2;
    int c = cmp(r2, d);
    if (c > 0 || (c == 0 && mpz_odd_p(q.get_mpz_t()))) q += 1;
    return q;
}

long eksponen2(const mpz_class& N, const mpz_class& D) {
    long e = static_cast<long>(bitlen(N)) - static_cast<long>(bitlen(D));
    mpz_class kiri = N, kanan = D;
    if (e < 0) kiri <<= static_cast<mp_bitcnt_t>(-e);
    if (e > 0) kanan <<= static_cast<mp_bitcnt_t>(e);
    if (kiri < kanan) --e;
    return e;
}

double ke_double(const mpq_class& v) {
    if (v == 0) return 0.0;
    const bool neg = v < 0;
    mpz_class N = abs(v.get_num());
    const mpz_class& D = v.get_den();
    long e = eksponen2(N, D);
    if (e > 1024) return neg ? -HUGE_VAL : HUGE_VAL;
    // Normal doubles keep 53 significant bits; below 2^-1022 the quantum is fixed.
    long geser = e >= -1022 ? 52 - e : 1074;
    mpz_class q = bulat_skala(N, D, geser);
    double m = q.get_d();  // q <= 2^53: exact
    double hasil = std::ldexp(m, static_cast<int>(-geser));
    return neg ? -hasil : hasil;
}

double sqrt_ke_double(const mpq_class& v) {
    if (v <= 0) return 0.0;
    const mpz_class& N = v.get_num();
    const mpz_class& D = v.get_den();
    long e = static_cast<long>(bitlen(N)) - static_cast<long>(bitlen(D));
    e = e >= 0 ? e / 2 : -((-e + 1) / 2);
    // Truncate the root to k fraction bits, far finer than the double quantum at the
    // result (subnormal results included), then mark an inexact root so that it cannot
    // be mistaken for a tie.
    long k = std::max<long>(60 - e, 1080);
    mpz_class a = N;
    a <<= static_cast<mp_bitcnt_t>(2 * k);
    mpz_class lantai;
    mpz_fdiv_q(lantai.get_mpz_t(), a.get_mpz_t(), D.get_mpz_t());
    mpz_class s;
    mpz_sqrt(s.get_mpz_t(), lantai.get_mpz_t());
    mpz_class penyebut = 1;
    penyebut <<= static_cast<mp_bitcnt_t>(k);
    mpq_class akar(s, penyebut);
    akar.canonicalize();
    if (akar * akar != v) {
        mpz_class p2 = 1;
        p2 <<= static_cast<mp_bitcnt_t>(k + 2);
        akar += mpq_class(1, p2);
    }
    return ke_double(akar);
}

namespace {

// hypot_tepat where the extended root h does not settle the rounding by its last bits alone:
// infinite and NaN arguments, a root of no normal double's binade, and a tail near the tie.
[[gnu::noinline]] double hypot_sisa(double a, double b, long double h) {
    if (std::isinf(a) || std::isinf(b)) return HUGE_VAL;
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    const double d = static_cast<double>(h);
    if (d == 0.0) return d;
    if (std::isfinite(d)) {
        // The midpoint that matters is the one on h's side of d (the gaps differ at
        // powers of two).
        // d is positive, so its neighbours up and down are the next and previous bit patterns.
        const std::uint64_t bit = std::bit_cast<std::uint64_t>(d);
        const double tetangga = std::bit_cast<double>(h >= static_cast<long double>(d) ? bit + 1 : bit - 1);
        if (std::isfinite(tetangga)) {
            const long double ulp = std::fabs(static_cast<long double>(tetangga) - d);
            const long double jarak_tengah = ulp / 2 - std::fabs(h - static_cast<long double>(d));
            if (jarak_tengah > ulp * 0x1p-8L) return d;
        }
    }
    mpq_class ea = eksak(a), eb = eksak(b);
    return sqrt_ke_double(ea * ea + eb * eb);
}

}  // namespace

double hypot_tepat(double a, double b) {
    // Fast path: the 80-bit computation is within 2^-62 relative of the true value,
    // so its rounding to double is correct unless it lies that close to a midpoint
    // between two doubles. Such rare cases are settled exactly.
    const long double la = a, lb = b;
    const long double h = std::sqrt(la * la + lb * lb);
    // The extended format keeps the 64-bit significand (leading bit included) in its low
    // eight bytes and the biased exponent below the sign in the next two. Where h lies in the
    // binade of a normal double, the rounding to double drops the significand's low 11 bits,
    // and the tie is 0x400 of them. Each of the three extended steps rounds once (to half
    // a unit of 2^-63 relative at most), so h lies within 3 units of its last bit of the
    // true value: a tail more than 8 units from the tie rounds as the true value does.
    // An infinite or NaN argument gives an infinite or NaN h, and a zero or tiny one a
    // zero or tiny h: none of them passes, so they are all left to hypot_sisa.
    std::uint64_t m = 0;
    std::uint16_t se = 0;
    std::memcpy(&m, &h, sizeof m);
    std::memcpy(&se, reinterpret_cast<const unsigned char*>(&h) + sizeof m, sizeof se);
    const int e = static_cast<int>(se & 0x7FFF) - 16383;
    const std::uint64_t ekor = m & 0x7FF;
    if (e >= -1022 && e < 1023 && (m >> 63) != 0 && (ekor < 0x400 - 8 || ekor > 0x400 + 8))
        return static_cast<double>(h);
    return hypot_sisa(a, b, h);
}

}  // namespace kavreno::engine
