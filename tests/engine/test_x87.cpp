#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/model.hpp"
#include "engine/x87.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <cmath>
#include <random>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

Eksak p2(long k) {
    mpz_class p = 1;
    p <<= static_cast<mp_bitcnt_t>(k < 0 ? -k : k);
    return k < 0 ? Eksak(mpz_class(1), p) : Eksak(p);
}
Eksak hex(const char* m, long e) { return Eksak(mpz_class(m, 16)) * p2(e); }

// The exact value of a finite long double.
Eksak dari_ld(long double v) {
    int e = 0;
    const long double m = std::frexp(v, &e);  // |m| in [0.5, 1)
    const long double skala = std::ldexp(std::fabs(m), 64);
    const auto u = static_cast<unsigned long long>(skala);
    const Eksak hasil = Eksak(mpz_class(std::to_string(u))) * p2(e - 64);
    return m < 0 ? Eksak(-hasil) : hasil;
}

// The arc end point computed from its definition in exact arithmetic.
std::pair<double, double> ujung_rujukan(double xc, double yc, double R, double a) {
    const double theta = simpan(r80(r80(eksak(a) * PI180()) - PI_2()));
    const Eksak c = eksak(std::cos(theta)), s = eksak(std::sin(theta));
    return {simpan(r80(r80(c * eksak(R)) + eksak(xc))), simpan(r80(r80(s * eksak(R)) + eksak(yc)))};
}

// The end angles asked degree by degree from 90 down, each end refined by _belah.
std::optional<std::pair<double, double>> ujung_satu_satu(const Polyline& g, double xc, double yc, double R) {
    std::optional<int> kanan;
    for (int a = 90; a >= -90; --a) {
        const bool di = _di_dalam(g, xc, yc, R, a);
        if (!kanan && di) {
            if (a == 90) return std::nullopt;
            kanan = a;
        } else if (kanan && !di) {
            return std::pair{_belah(g, xc, yc, R, a + 1.0, a), _belah(g, xc, yc, R, *kanan, *kanan + 1.0)};
        }
    }
    return std::nullopt;
}

}  // namespace

TEST(R80, Table) {
    struct Kasus {
        Eksak masuk, keluar;
    };
    const Kasus kasus[] = {
        {Eksak(0), Eksak(0)},
        {Eksak(1, 3), hex("AAAAAAAAAAAAAAAB", -65)},
        {Eksak(-1, 3), -hex("AAAAAAAAAAAAAAAB", -65)},
        {p2(64) + 1, p2(64)},          // tie to the even significand
        {p2(64) + 3, p2(64) + 4},      // tie from an odd significand rounds up
        {p2(65) - 1, p2(65)},          // carry into a 65th bit
        {eksak(0.1), eksak(0.1)},      // a double is an 80-bit value already
        {p2(64) - 1, p2(64) - 1},      // 64 significant bits fit unchanged
    };
    for (std::size_t i = 0; i < std::size(kasus); ++i) EXPECT_EQ(r80(kasus[i].masuk), kasus[i].keluar) << i;
    // Tiny and huge exponents are unbounded.
    EXPECT_EQ(r80(Eksak(1, 3) * p2(-5000)), hex("AAAAAAAAAAAAAAAB", -5065));
    EXPECT_EQ(r80(Eksak(1, 3) * p2(5000)), hex("AAAAAAAAAAAAAAAB", 4935));
}

TEST(Sqrt80, Table) {
    EXPECT_EQ(sqrt80(Eksak(2)), hex("B504F333F9DE6484", -63));
    EXPECT_EQ(sqrt80(Eksak(4)), Eksak(2));
    EXPECT_EQ(sqrt80(Eksak(9, 4)), Eksak(3, 2));
    EXPECT_EQ(sqrt80(Eksak(0)), Eksak(0));
    EXPECT_EQ(sqrt80(Eksak(-1)), Eksak(0));
}

TEST(Sqrt80, MatchesMachineSquareRootOnRandomValues) {
    // The x87 square root is correctly rounded to 64 bits, as sqrt80 must be.
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<int> ex(-300, 300);
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t m = gen() | (std::uint64_t{1} << 63);
        const int e = ex(gen);
        const long double v = std::ldexp(static_cast<long double>(m), e);
        ASSERT_EQ(dari_ld(v), Eksak(mpz_class(std::to_string(m))) * p2(e));
        ASSERT_EQ(sqrt80(dari_ld(v)), dari_ld(std::sqrt(v))) << i;
    }
}

TEST(Konstanta, Pi) {
    EXPECT_EQ(PI80(), hex("C90FDAA22168C235", -62));
    EXPECT_EQ(PI180(), hex("8EFA351294E9C8AE", -69));
    EXPECT_EQ(PI_2(), hex("C90FDAA22168C235", -63));
    EXPECT_BITS_EQ(simpan(PI80()), M_PI);
    EXPECT_BITS_EQ(simpan(PI180()), D("0.017453292519943295"));
    // The machine constants of the fast paths are the same values.
    EXPECT_EQ(PI80(), Eksak(mpz_class("C90FDAA22168C235", 16)) * p2(-62));
    EXPECT_TRUE(static_cast<long double>(0x8EFA351294E9C8AEULL) * 0x1p-69L == PI180_LD);
    EXPECT_TRUE(PI80_LD / 2 == PI_2_LD);
}

TEST(Jarak80, Table) {
    struct Kasus {
        double ax, ay, bx, by;
        const char* hasil;
    };
    const Kasus kasus[] = {
        {0, 0, 3, 4, "5.0"},
        {1.5, -2.5, 1.5, -2.5, "0.0"},
        {25.94, 11.72, 99.56, 23.51, "74.5580880924397"},
    };
    for (const auto& k : kasus) {
        EXPECT_BITS_EQ(jarak80(k.ax, k.ay, k.bx, k.by), D(k.hasil));
        EXPECT_BITS_EQ(jarak80(eksak(k.ax), eksak(k.ay), eksak(k.bx), eksak(k.by)), D(k.hasil));
    }
    // Plain double arithmetic gives a different last bit here.
    const double dx = 99.56 - 25.94, dy = 23.51 - 11.72;
    EXPECT_BITS_EQ(std::sqrt(dx * dx + dy * dy), D("74.55808809243972"));
}

TEST(Batas, Table) {
    EXPECT_EQ(batas(2.5, 7.25, 1), (std::vector<double>{2.5, 7.25}));
    EXPECT_EQ(batas(0.0, 1.0, 3), (std::vector<double>{0.0, D("0.3333333333333333"), D("0.6666666666666666"), 1.0}));
    const auto b = batas(12.29, 48.785, 20);
    ASSERT_EQ(b.size(), 21u);
    EXPECT_BITS_EQ(b[18], D("45.13549999999999"));
    EXPECT_BITS_EQ(12.29 + 18 * D("1.8247499999999999"), D("45.1355"));  // what doubles would give
    EXPECT_BITS_EQ(b[1] - b[0], D("1.8247499999999999"));
    EXPECT_BITS_EQ(b[20], 48.785);
}

TEST(Batas, BadInputIsAnError) {
    EXPECT_THROW(batas(0.0, 1.0, 0), kavreno::ZeroDivisionError);
    EXPECT_THROW(batas(0.0, 1.0, -2), kavreno::ArithmeticError);
    EXPECT_THROW(batas(NAN, 1.0, 4), kavreno::ArithmeticError);
    EXPECT_THROW(batas(0.0, INFINITY, 4), kavreno::ArithmeticError);
}

TEST(JumlahSub, Table) {
    struct Kasus {
        double xl, xr, xlo, xhi;
        bool eksak;
        std::int64_t n;
    };
    const double kiri = -0.4, kanan = 45.9;
    const auto b = batas(kiri, kanan, 20);
    EXPECT_BITS_EQ(b[1], D("1.915"));
    const Kasus kasus[] = {
        {0.0, 2.0, 0.0, 40.0, false, 10}, {0.0, 2.0, 0.0, 40.0, true, 10},
        {0.0, 2.0, 5.0, 5.0, false, 1},   {0.0, 2.0, 5.0, 1.0, true, 1},
        {3.0, 3.0, 0.0, 40.0, false, 1},  {3.0, 1.0, 0.0, 40.0, false, 1},
        {b[0], b[1], kiri, kanan, false, 10}, {b[0], b[1], kiri, kanan, true, 11},
    };
    for (const auto& k : kasus) {
        EXPECT_EQ(jumlah_sub(k.xl, k.xr, k.xlo, k.xhi, k.eksak), k.n) << k.xl << " " << k.xr;
        EXPECT_EQ(jumlah_sub_eksak(k.xl, k.xr, k.xlo, k.xhi, k.eksak), k.n);
    }
    EXPECT_BITS_EQ(simpan(r80((eksak(kanan) - eksak(kiri)) / 200)), D("0.23149999999999998"));
}

// The fast counts and boundaries equal the exact-rational ones, also for ends whose difference
// is not exact in 64 bits (one end tiny, the other large) and when the surface's ends repeat
// from call to call or change between calls.
TEST(JumlahSub, FastEqualsExactForEveryKindOfEnds) {
    std::mt19937_64 acak(17);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < 3000; ++k) {
        const double xlo = (k % 3 == 0) ? std::ldexp(u(acak) - 0.5, -40) : -50 + 60 * u(acak);
        const double xhi = xlo + std::ldexp(u(acak) + 0.01, static_cast<int>(u(acak) * 8));
        const auto b = batas(xlo, xhi, 20);
        const auto be = batas_eksak(xlo, xhi, 20);
        ASSERT_EQ(b.size(), be.size());
        for (std::size_t i = 0; i < b.size(); ++i) EXPECT_BITS_EQ(b[i], be[i]);
        for (int ulang = 0; ulang < 2; ++ulang)
            for (std::size_t i = 0; i + 1 < b.size(); ++i)
                for (const bool e : {false, true}) {
                    const double xl = b[i], xr = ulang ? b[i + 1] + std::ldexp(u(acak), -30) : b[i + 1];
                    ASSERT_EQ(jumlah_sub(xl, xr, xlo, xhi, e), jumlah_sub_eksak(xl, xr, xlo, xhi, e))
                        << xl << " " << xr << " " << xlo << " " << xhi;
                }
    }
}

// The column width where the ends' difference does not fit in 64 bits (one end far smaller
// than the other) is worked out in 128-bit integers: against the exact rationals on ends
// around every exponent gap, and on differences built so that the 80-bit step rounds a tie
// (to even) or a value just above a tie (up), where the stored double shows it.
TEST(LebarKolom, WideGapsEqualExactArithmetic) {
    auto rujukan = [](double xlo, double xhi) { return simpan(r80((eksak(xhi) - eksak(xlo)) / 200)); };
    std::mt19937_64 acak(71);
    std::uniform_real_distribution<double> u(0.5, 1.0);
    for (int gap = 0; gap <= 90; ++gap)
        for (int k = 0; k < 40; ++k) {
            const int e = static_cast<int>(acak() % 40) - 10;
            const double besar = std::ldexp(u(acak), e) * ((k & 1) ? -1.0 : 1.0);
            const double kecil = std::ldexp(u(acak), e - gap) * ((k & 2) ? -1.0 : 1.0);
            for (const auto& [xlo, xhi] : {std::pair{kecil, besar}, std::pair{besar, kecil}})
                ASSERT_BITS_EQ(lebar_kolom(xlo, xhi), rujukan(xlo, xhi)) << xlo << " " << xhi;
        }
    for (const auto& [xlo, xhi] : {std::pair{0.0, 40.0}, std::pair{-0.0, 0.0}, std::pair{5e-324, 30.0},
                                   std::pair{-5e-324, 1e-300}, std::pair{-1e300, 1e300}})
        EXPECT_BITS_EQ(lebar_kolom(xlo, xhi), rujukan(xlo, xhi)) << xlo << " " << xhi;
    // N = 200 q + r split into a large end and a small one of 53 significant bits, so that
    // the difference is N in units of 1 and its quotient by 200 is q + r / 200; X's last bit
    // picks where the double's own tie goes.
    auto buat = [](const mpz_class& q, unsigned r) {
        const mpz_class N = 200 * q + r;
        const mpz_class p52 = mpz_class(1) << 52;
        const mpz_class rendah = p52 + N % p52;
        return std::pair{-rendah.get_d(), mpz_class(N - rendah).get_d()};
    };
    const mpz_class X_ganjil = (mpz_class(0xC0000000u) << 21) | 1, X_genap = mpz_class(0xC0000000u) << 21;
    // Each case with the width the two roundings give, from how it was built.
    const mpz_class s_genap = (X_genap << 11) + 0x400;
    const struct {
        std::pair<double, double> ujung;
        mpz_class lebar;
    } kasus[] = {
        // q + 1/2 with q odd: up to the 53-bit midpoint, which goes to even, up: where a single
        // rounding of the exact value would stay below the midpoint, down.
        {buat((X_ganjil << 11) + 0x3FF, 100), (X_ganjil + 1) << 11},
        // 2s + 1 + 1/200: just above a 64-bit tie, up past the midpoint.
        {buat((s_genap << 1) + 1, 1), (X_genap + 1) << 12},
        // 2s + 1: a 64-bit tie, to even s, the midpoint, to even X (a single rounding: up).
        {buat((s_genap << 1) + 1, 0), X_genap << 12},
        // 2^64 - 1/2: the significand carries over to 2^64.
        {buat((mpz_class(1) << 64) - 1, 100), mpz_class(1) << 64},
    };
    for (const auto& k : kasus) {
        const auto [xlo, xhi] = k.ujung;
        EXPECT_BITS_EQ(rujukan(xlo, xhi), k.lebar.get_d()) << xlo << " " << xhi;
        EXPECT_BITS_EQ(lebar_kolom(xlo, xhi), k.lebar.get_d()) << xlo << " " << xhi;
    }
}

TEST(JumlahSub, NonFiniteValueIsAnError) {
    EXPECT_THROW(jumlah_sub(0.0, NAN, 0.0, 40.0), kavreno::ArithmeticError);
    EXPECT_THROW(jumlah_sub(0.0, 2.0, 0.0, NAN), kavreno::ArithmeticError);
    EXPECT_THROW(jumlah_sub(0.0, INFINITY, 0.0, 40.0, true), kavreno::ArithmeticError);
}

// The 80-bit machine shortcuts must give exactly what the exact rules give, on
// ordinary slopes, on slice boundaries whose ratios are exact integers (near ties),
// and on operands whose difference does not fit in 64 bits.
TEST(JalanCepat, AgreesWithExactArithmetic) {
    std::mt19937_64 gen(2026);
    std::uniform_real_distribution<double> posisi(-500.0, 500.0);
    std::uniform_real_distribution<double> lebar(0.01, 300.0);
    std::uniform_int_distribution<int> irisan(1, 60);
    std::uniform_int_distribution<int> desimal(-50000, 50000);
    for (int i = 0; i < 600; ++i) {
        double xa, xb;
        switch (i % 4) {
            case 0: xa = posisi(gen); xb = xa + lebar(gen); break;
            case 1: xa = desimal(gen) * 0.01; xb = xa + (1 + desimal(gen) % 3000 + 3000) * 0.005; break;
            case 2: xa = std::ldexp(posisi(gen), -1000); xb = lebar(gen); break;  // tiny xa
            default: xa = -std::ldexp(1.0, 80) * (1 + i); xb = lebar(gen); break;  // huge span
        }
        const int n = irisan(gen);
        const auto cepat = batas(xa, xb, n);
        const auto tepat = batas_eksak(xa, xb, n);
        ASSERT_EQ(cepat.size(), tepat.size());
        for (std::size_t k = 0; k < cepat.size(); ++k) ASSERT_BITS_EQ(cepat[k], tepat[k]) << i << " " << k;
        for (std::size_t k = 0; k + 1 < cepat.size(); ++k)
            for (bool be : {false, true})
                ASSERT_EQ(jumlah_sub(cepat[k], cepat[k + 1], xa, xb, be),
                          jumlah_sub_eksak(cepat[k], cepat[k + 1], xa, xb, be))
                    << i << " " << k;
        const double a = posisi(gen) / 5.0, R = lebar(gen);
        const auto u = ujung(xa, xb, R, a);
        const auto r = ujung_rujukan(xa, xb, R, a);
        ASSERT_BITS_EQ(u.first, r.first);
        ASSERT_BITS_EQ(u.second, r.second);
        ASSERT_BITS_EQ(jarak80(xa, a, xb, R), jarak80(eksak(xa), eksak(a), eksak(xb), eksak(R)));
    }
}

TEST(Ujung, Table) {
    struct Kasus {
        double a, x, y;
    };
    const Kasus kasus[] = {{0.0, 10.0, 15.0}, {90.0, 15.0, 20.0}, {-90.0, 5.0, 20.0}};
    for (const auto& k : kasus) {
        const auto [x, y] = ujung(10, 20, 5, k.a);
        EXPECT_BITS_EQ(x, k.x);
        EXPECT_BITS_EQ(y, k.y);
    }
    EXPECT_EQ(r80(eksak(90.0) * PI180()), PI_2());
}

TEST(SudutUjung, LevelGround) {
    const Polyline datar{{-100, 0}, {100, 0}};
    const double ujung60 = D("59.999999046325684");
    EXPECT_FALSE(_di_dalam(datar, 0, 10, 20, 60.0));  // 1.8e-15 below: not more than 1e-12
    EXPECT_TRUE(_di_dalam(datar, 0, 10, 20, 59.0));
    const std::optional<std::pair<double, double>> petunjuk[] = {
        std::nullopt, std::pair{-60.0, 60.0}, std::pair{-59.9999, 59.9999}};
    for (const auto& p : petunjuk) {
        const auto s = sudut_ujung(datar, 0, 10, 20, p);
        ASSERT_TRUE(s.has_value());
        EXPECT_BITS_EQ(s->first, -ujung60);
        EXPECT_BITS_EQ(s->second, ujung60);
        EXPECT_BITS_EQ(ujung60, 60.0 - std::ldexp(1.0, -20));
    }
}

// The end-angle scans ask whole runs of degrees at once; they must find exactly the ends
// that asking every degree in turn finds, also over unsorted grounds, vertical edges and
// circles that only graze the ground, and with proposals near and away from the ends.
TEST(SudutUjung, RunsOfDegreesEqualTheDegreeByDegreeScan) {
    const Polyline tanah[] = {
        {{0, 0}, {10, 0}, {30, 10}, {50, 10}},
        {{-30, 2}, {0, 2}, {0, 9}, {12, 9}, {12, 4}, {40, 16}, {70, 16}},
        {{-20, 0}, {15, 6}, {5, 3}, {45, 12}},  // not ascending in x
        {{-100, 10}, {100, 10}},
    };
    auto rujukan = ujung_satu_satu;
    std::mt19937_64 acak(1712);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int ada = 0;
    for (const Polyline& g : tanah) {
        for (int k = 0; k < 400; ++k) {
            const double xc = -10 + 60 * u(acak), yc = 5 + 40 * u(acak);
            const double R = k % 7 == 0 ? yc - 10 : (yc - 10) + 25 * u(acak);
            const auto r = rujukan(g, xc, yc, R);
            const double geser = std::floor(6 * u(acak)) - 3;
            const std::optional<std::pair<double, double>> petunjuk[] = {
                std::nullopt, std::pair{-40.5 + geser, 50.5 - geser},
                r ? std::optional{std::pair{r->first + geser / 2, r->second - geser / 2}} : std::nullopt};
            for (const auto& p : petunjuk) {
                // Proposals beyond the scanned degrees may name other ends by design.
                if (p && !(std::floor(p->first) >= -90 && std::floor(p->second) <= 89)) continue;
                const auto s = sudut_ujung(g, xc, yc, R, p);
                ASSERT_EQ(s.has_value(), r.has_value()) << xc << " " << yc << " " << R;
                if (!r) continue;
                ++ada;
                EXPECT_BITS_EQ(s->first, r->first);
                EXPECT_BITS_EQ(s->second, r->second);
            }
        }
    }
    EXPECT_GT(ada, 1000);
}

// The end bisection decides most steps without the library's sine and cosine; where the
// ground passes within a few units in the last place of a tested arc point (with the inside
// test's 1e-12), the library's values must decide. Level and sloping grounds are laid
// through the arc point of a bisection angle and a few units above and below it: the ends
// must be those of the degree-by-degree search.
TEST(SudutUjung, GroundThroughABisectionPointEndsAsThePlainSearch) {
    std::mt19937_64 acak(7171);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int diuji = 0;
    for (int n = 0; n < 150; ++n) {
        const double k = std::floor(5 + 75 * u(acak));
        // An angle the bisection tests at step m, whose verdict the steps after it follow.
        const int m = 1 + n % 19;
        const double j = 2 * std::floor(u(acak) * std::ldexp(1.0, m - 1)) + 1;
        const double t = k + std::ldexp(j, -m);
        const double xc = -20 + 40 * u(acak), yc = 20 + 20 * u(acak), R = 5 + 30 * u(acak);
        const double r = t * 0.017453292519943295;
        const double x = std::sin(r) * R + xc;
        const double H = (yc - std::cos(r) * R) + 1e-12;
        const double miring = n % 2 ? 0.0 : 0.25 + 2 * u(acak);
        for (int ulp = -2; ulp <= 2; ++ulp) {
            double h = H;
            for (int q = 0; q < std::abs(ulp); ++q) h = std::nextafter(h, ulp < 0 ? -1e300 : 1e300);
            const Polyline g{{x - 200, h - 200 * miring}, {x + 0.5, h + 0.5 * miring}, {x + 200, h + 200 * miring}};
            const auto r0 = ujung_satu_satu(g, xc, yc, R);
            const auto s = sudut_ujung(g, xc, yc, R);
            ASSERT_EQ(s.has_value(), r0.has_value()) << t << " " << ulp;
            if (!r0) continue;
            ++diuji;
            EXPECT_BITS_EQ(s->first, r0->first) << t << " " << ulp;
            EXPECT_BITS_EQ(s->second, r0->second) << t << " " << ulp;
        }
    }
    EXPECT_GT(diuji, 600);
}

// Where the ground crosses the arc within one segment, the two finest bisection angles
// around the crossing settle every step; their margins are read from a band around a short
// series where that suffices. Grounds laid through the arc point of a finest-step angle, a
// few units in the last place above or below it, steep and level, under circles large
// against their centre's coordinates: the band is then wide against the margin it must
// prove, and only its pessimistic ends may settle a step.
TEST(SudutUjung, GroundThroughAFinestStepEndsAsThePlainSearch) {
    std::mt19937_64 acak(20261218);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int diuji = 0;
    for (int n = 0; n < 400; ++n) {
        const double k = std::floor(5 + 70 * u(acak));
        const double t = k + std::ldexp(std::floor(1 + u(acak) * (std::ldexp(1.0, 20) - 2)), -20);
        const double R = std::ldexp(1.0 + u(acak), static_cast<int>(12 * u(acak)));
        const double xc = (u(acak) - 0.5) * R * 0.01, yc = R * (0.5 + u(acak));
        const double r = t * 0.017453292519943295;
        const double x = std::sin(r) * R + xc;
        const double H = (yc - std::cos(r) * R) + 1e-12;
        // Less steep than the arc at t, so that the ground leaves the arc there.
        const double miring = n % 3 == 0 ? 0.0 : std::tan(r) * (0.3 + 0.65 * u(acak)) * (n % 2 ? 1 : -1);
        for (int ulp = -3; ulp <= 3; ++ulp) {
            double h = H;
            for (int q = 0; q < std::abs(ulp); ++q) h = std::nextafter(h, ulp < 0 ? -1e300 : 1e300);
            const double L = 4 * R;
            const Polyline g{{x - L, h - L * miring}, {x + R * 1e-3, h + R * 1e-3 * miring}, {x + L, h + L * miring}};
            const auto r0 = ujung_satu_satu(g, xc, yc, R);
            const auto s = sudut_ujung(g, xc, yc, R);
            ASSERT_EQ(s.has_value(), r0.has_value()) << t << " " << ulp;
            if (!r0) continue;
            ++diuji;
            EXPECT_BITS_EQ(s->first, r0->first) << t << " " << ulp << " " << R;
            EXPECT_BITS_EQ(s->second, r0->second) << t << " " << ulp << " " << R;
        }
    }
    EXPECT_GT(diuji, 1500);
}

// A circle of random size far from the origin under a straight ground through its lowest
// stretch, sloping either way: most inside/outside verdicts of its degrees are rounding noise.
struct BusurAcak {
    double xc, yc, R;
    Polyline tanah;
};
BusurAcak busur_acak(std::mt19937_64& acak) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double xc = std::ldexp(1.0 + u(acak), static_cast<int>(40 * u(acak)) - 5);
    const double yc = std::ldexp(1.0 + u(acak), static_cast<int>(30 * u(acak)) - 5);
    const double R = std::ldexp(1.0 + u(acak), static_cast<int>(60 * u(acak)) - 45);
    const double miring = std::tan((u(acak) - 0.5) * 2.6);
    const double tinggi = yc - R * (0.02 + 0.3 * u(acak)) * (u(acak) < 0.5 ? 1 : -1) - R;
    const double lebar = 4 * R + 1;
    return {xc, yc, R, {{xc - lebar, tinggi - miring * lebar}, {xc + lebar, tinggi + miring * lebar}}};
}

// Runs of whole degrees are settled from their ends where the ground less the arc is
// concave; the rounding of the arc points and of the ground must never let a run's ends pass
// for inside when a degree between them is not. Tiny and huge circles far from the origin,
// under sloping grounds through their lowest stretch, make most verdicts rounding noise.
TEST(SudutUjung, NoisyArcsEqualTheDegreeByDegreeScan) {
    std::mt19937_64 acak(2026);
    int ada = 0;
    for (int n = 0; n < 3000; ++n) {
        const auto [xc, yc, R, g] = busur_acak(acak);
        const auto r = ujung_satu_satu(g, xc, yc, R);
        const auto s = sudut_ujung(g, xc, yc, R);
        ASSERT_EQ(s.has_value(), r.has_value()) << xc << " " << yc << " " << R;
        if (!r) continue;
        ++ada;
        EXPECT_BITS_EQ(s->first, r->first);
        EXPECT_BITS_EQ(s->second, r->second);
    }
    EXPECT_GT(ada, 500);
}

// A run beyond a crossing is settled as outside from a degree inside before it, by the
// concavity of the ground less the arc over one segment. Where the arc leaves the ground,
// dips in again over the next segment and leaves once more, a proposal naming the first
// exit must still be refused; and over noisy arcs, proposals at and beside the ends must
// give the ends of the degree-by-degree search.
TEST(SudutUjung, RunsBeyondACrossingEqualTheDegreeByDegreeScan) {
    // A line just above the arc from x = 8.6 to 10.4 (26 to 31 degrees), below it at 8 and 11.
    auto linie = [](double x) { return 2.43 + 0.54 * (x - 9.5); };
    const Polyline g{{-100, 5}, {5, 5}, {8, linie(8)}, {11, linie(11)}, {16, -10}, {100, -10}};
    const auto r = ujung_satu_satu(g, 0, 20, 20);
    ASSERT_TRUE(r.has_value());
    EXPECT_GT(r->first, 25.0);
    EXPECT_LT(r->second, 32.0);
    for (int fk = 10; fk <= 30; ++fk) {
        const auto s = sudut_ujung(g, 0, 20, 20, std::pair{-41.5, fk + 0.5});
        ASSERT_TRUE(s.has_value()) << fk;
        EXPECT_BITS_EQ(s->first, r->first) << fk;
        EXPECT_BITS_EQ(s->second, r->second) << fk;
    }
    std::mt19937_64 acak(7102);
    int ada = 0;
    for (int n = 0; n < 3000; ++n) {
        const auto [xc, yc, R, h] = busur_acak(acak);
        const auto r0 = ujung_satu_satu(h, xc, yc, R);
        if (!r0) continue;
        for (double geser : {0.0, -1.0, 1.0, 3.0}) {
            const std::pair<double, double> p{r0->first - geser, r0->second + geser};
            if (!(std::floor(p.first) >= -90 && std::floor(p.second) <= 89)) continue;
            const auto s = sudut_ujung(h, xc, yc, R, p);
            ASSERT_EQ(s.has_value(), true) << xc << " " << yc << " " << R;
            ++ada;
            EXPECT_BITS_EQ(s->first, r0->first) << xc << " " << yc << " " << R << " " << geser;
            EXPECT_BITS_EQ(s->second, r0->second) << xc << " " << yc << " " << R << " " << geser;
        }
    }
    EXPECT_GT(ada, 1000);
}

TEST(SudutUjung, ArcsThatDoNotLeaveTheGround) {
    // The point at 90 degrees is inside.
    EXPECT_FALSE(sudut_ujung({{-100, 15}, {100, 15}}, 0, 10, 20).has_value());
    // The circle lies wholly above the ground.
    EXPECT_FALSE(sudut_ujung({{-100, -50}, {100, -50}}, 0, 10, 20).has_value());
    // Inside from 59 degrees down to -90: no left end.
    EXPECT_FALSE(sudut_ujung({{-100, 60}, {0, 0}, {100, 0}}, 0, 10, 20).has_value());
}

TEST(SudutUjung, HintIsNotBounded) {
    const Polyline tanah{{-100, D("10.17453070996748")}, {100, D("10.17453070996748")}};
    EXPECT_FALSE(sudut_ujung(tanah, 0, 10, 20).has_value());
    const auto s = sudut_ujung(tanah, 0, 10, 20, std::pair{-90.5, 90.5});
    ASSERT_TRUE(s.has_value());
    EXPECT_BITS_EQ(s->first, D("-90.49999904632568"));
    EXPECT_BITS_EQ(s->second, D("90.49999904632568"));
    EXPECT_THROW(sudut_ujung(tanah, 0, 10, 20, std::pair{NAN, 60.0}), kavreno::ArithmeticError);
}

TEST(SudutUjung, GroundEdgesAndSinglePoint) {
    // One point acts as level ground at its height.
    const auto satu = sudut_ujung({{3, 0}}, 0, 10, 20);
    const auto datar = sudut_ujung({{-100, 0}, {100, 0}}, 0, 10, 20);
    ASSERT_TRUE(satu && datar);
    EXPECT_EQ(*satu, *datar);
    // Less than 1e-12 left of the first ground point: no segment matches, so the last
    // point's height (100) applies, not the first's (0).
    EXPECT_TRUE(_di_dalam({{0, 0}, {10, 100}}, -5e-13, 60, 10, 0.0));
    // At a vertical step the segment ending there gives the height (0, not 10).
    EXPECT_FALSE(_di_dalam({{0, 0}, {5, 0}, {5, 10}, {10, 10}}, 5, 15, 10, 0.0));
    EXPECT_THROW(_di_dalam({}, 0, 0, 1, 0.0), kavreno::IndexError);
}

// The end angles of a circle are remembered from a search without a proposal; a later
// search with a proposal must give the bits it gives without that memory (a fresh thread).
TEST(SudutUjung, RememberedEndsEqualAFreshSearch) {
    const Polyline lereng{{0, 0}, {10, 0}, {30, 10}, {50, 10}};
    const Polyline tinggi{{-100, D("10.17453070996748")}, {100, D("10.17453070996748")}};
    struct Kasus {
        const Polyline* perm;
        double xc, yc, R;
        std::optional<std::pair<double, double>> petunjuk;
    };
    const std::vector<Kasus> kasus{
        {&lereng, 18, 24, 22, std::pair{-40.3, 55.2}},  // a fitting proposal
        {&lereng, 18, 24, 22, std::pair{0.5, 10.5}},    // a refused one: the scan decides
        {&lereng, 18, 24, 22, std::pair{-95.0, 55.2}},  // outside the scanned degrees
        {&tinggi, 0, 10, 20, std::pair{-90.5, 90.5}},   // accepted where the scan refuses
        {&lereng, 14, 20, 21, std::pair{-30.0, 60.0}},
    };
    auto alle = [&] {
        std::vector<std::optional<std::pair<double, double>>> h;
        for (const Kasus& k : kasus) h.push_back(sudut_ujung(*k.perm, k.xc, k.yc, k.R, k.petunjuk));
        return h;
    };
    std::vector<std::optional<std::pair<double, double>>> segar;
    std::thread([&] { segar = alle(); }).join();
    for (const Kasus& k : kasus) sudut_ujung(*k.perm, k.xc, k.yc, k.R);  // remembered now
    const auto diingat = alle();
    ASSERT_EQ(diingat.size(), segar.size());
    for (std::size_t i = 0; i < segar.size(); ++i) {
        ASSERT_EQ(diingat[i].has_value(), segar[i].has_value()) << i;
        if (!segar[i]) continue;
        EXPECT_BITS_EQ(diingat[i]->first, segar[i]->first);
        EXPECT_BITS_EQ(diingat[i]->second, segar[i]->second);
    }
    EXPECT_TRUE(segar[3].has_value());
    EXPECT_THROW(sudut_ujung(lereng, 18, 24, 22, std::pair{NAN, 60.0}), kavreno::ArithmeticError);
}
