#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/metode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

using namespace kavreno::engine;
using kavreno::test::bits;
using kavreno::test::D;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double PI = std::numbers::pi;

// A slice record with the boundary abscissae and soil heights the drivers need.
struct Lereng {
    Irisan s;
    std::vector<double> xb, h;
};

// A dry homogeneous slope, 10 m high at 1:2 with its toe at the origin, cut by a circle
// through the toe into n slices of equal width; the weight of each slice from Simpson's
// rule over the soil height, every moment zero (the weight acts through the base middle).
Lereng lereng_homogen(int n = 20, double c = 5.0, double phi_deg = 25.0, double xc = 0.0, double yc = 25.0) {
    const double R = std::hypot(xc, yc);
    auto tanah = [](double x) { return x <= 0.0 ? 0.0 : (x <= 20.0 ? x / 2.0 : 10.0); };
    auto dasar = [&](double x) { return yc - std::sqrt(R * R - (x - xc) * (x - xc)); };
    const double x1 = xc + std::sqrt(R * R - (yc - 10.0) * (yc - 10.0));
    Lereng L{Irisan::kosong(n), {}, {}};
    for (int i = 0; i <= n; ++i) {
        const double x = x1 * i / n;
        L.xb.push_back(x);
        L.h.push_back(std::max(0.0, tanah(x) - dasar(x)));
    }
    for (int i = 0; i < n; ++i) {
        const double xl = L.xb[i], xr = L.xb[i + 1], xm = (xl + xr) / 2.0;
        const double dx = xr - xl, dy = dasar(xr) - dasar(xl);
        L.s.alpha[i] = std::atan2(dy, dx);
        L.s.b[i] = dx;
        L.s.l[i] = std::hypot(dx, dy);
        L.s.c[i] = c;
        L.s.phi[i] = phi_deg * PI / 180.0;
        L.s.W[i] = 18.0 * dx * (L.h[i] + 4.0 * (tanah(xm) - dasar(xm)) + L.h[i + 1]) / 6.0;
    }
    return L;
}

// n unit slices inclined at alpha with friction and no force at all.
Irisan irisan_nol(int n, double alpha) {
    Irisan s = Irisan::kosong(n);
    for (int i = 0; i < n; ++i) {
        s.alpha[i] = alpha;
        s.b[i] = 1.0;
        s.l[i] = 1.0;
        s.phi[i] = 0.3;
    }
    return s;
}

// Slices with every force group, moment and angle non-zero and unequal, full mantissas and
// spread magnitudes, so that any other order of a sum shows in the last bits somewhere.
constexpr int N_LENGKAP = 60;
Irisan irisan_lengkap() {
    Irisan s = Irisan::kosong(N_LENGKAP);
    auto acak = [k = 0](double basis) mutable { return basis * (1.0 + std::sqrt(2.0) * 1e-3 * ++k); };
    for (int i = 0; i < N_LENGKAP; ++i) {
        s.alpha[i] = acak(-0.2 + 0.012 * i);
        s.b[i] = acak(1.9);
        s.l[i] = acak(2.1);
        s.c[i] = acak(7.3);
        s.phi[i] = acak(0.5 - 0.002 * i);
        s.U[i] = acak(13.7);
        s.W[i] = acak(120.5);
        s.Wx[i] = acak(-0.0825);
        s.Q[i] = acak(1530.0);
        s.Qx[i] = acak(2.2);
        s.R[i] = acak(-0.044);
        s.Rx[i] = acak(3010.0);
        s.G[i] = acak(-110.0);
        s.Gx[i] = acak(0.127);
        s.Ft[i] = acak(3.3);
        s.Fxt[i] = acak(-660.0);
        s.M_perm[i] = acak(1.11);
        s.M_tetap[i] = acak(-0.029);
        s.M_perk[i] = acak(47.0);
        s.M_geo[i] = acak(0.013);
        s.M_var[i] = acak(-7.0);
    }
    for (int j = 0; j <= N_LENGKAP; ++j) {
        s.delta[j] = acak(0.05 + 0.003 * j);
        s.E[j] = j == N_LENGKAP ? 0.0 : acak(40.0 + 0.6 * j);
        s.z[j] = acak(0.6 + 0.004 * j);
    }
    s.k_geo = 0.4375;
    return s;
}

const FaktorBeban FAKTOR{.k_perm = 1.1, .k_var = 1.3};

std::vector<double> satu(int n) { return std::vector<double>(static_cast<std::size_t>(n) + 1, 1.0); }

::testing::AssertionResult sama_bit(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bits(a[i]) != bits(b[i]))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

// The interslice state a solver leaves behind, compared bit for bit.
::testing::AssertionResult keadaan_sama(const Irisan& a, const Irisan& b) {
    for (auto medan : {&Irisan::delta, &Irisan::E, &Irisan::N, &Irisan::T, &Irisan::z}) {
        auto r = sama_bit(a.*medan, b.*medan);
        if (!r) return r;
    }
    if (bits(a.k_geo) != bits(b.k_geo)) return ::testing::AssertionFailure() << "k_geo " << a.k_geo << " vs " << b.k_geo;
    return ::testing::AssertionSuccess();
}

// Moment about the base middle of slice i of its two interslice forces, from the geometry:
// boundary i at (-b/2, -b·tan α/2 + z_i), boundary i + 1 at (b/2, b·tan α/2 + z_i+1).
double momen_antar(const Irisan& s, int i) {
    const double hb = s.b[i] / 2.0, hy = s.b[i] * std::tan(s.alpha[i]) / 2.0;
    const double Fxl = s.E[i] * std::cos(s.delta[i]), Fyl = s.E[i] * std::sin(s.delta[i]);
    const double Fxr = -s.E[i + 1] * std::cos(s.delta[i + 1]), Fyr = -s.E[i + 1] * std::sin(s.delta[i + 1]);
    return (-hb * Fyl - (-hy + s.z[i]) * Fxl) + (hb * Fyr - (hy + s.z[i + 1]) * Fxr);
}

double momen_sendiri(const Irisan& s, int i, double F) {
    return s.M_perm[i] + s.M_tetap[i] + (s.M_perk[i] - s.M_geo[i]) / F + s.M_geo[i] * s.k_geo + s.M_var[i];
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Primitives, constants and the record
// ---------------------------------------------------------------------------------------

TEST(Metode, SignWithTolerance) {
    struct Kasus {
        double x, eps;
        int hasil;
    };
    const Kasus kasus[] = {{1e-13, EPS12, 0}, {-2e-12, EPS12, -1}, {0.0, 0.0, 0}, {3.0, 0.0, 1},
                           {-1e-300, 0.0, -1}, {-0.0, 0.0, 0},   {NaN, EPS12, 0}, {NaN, 0.0, 0},
                           {1e-12, EPS12, 0},  {0.0002, 0.0001, 1}};
    for (const auto& k : kasus) EXPECT_EQ(tanda_eps(k.x, k.eps), k.hasil) << k.x << " " << k.eps;
}

TEST(Metode, DivisionNeverFails) {
    struct Kasus {
        double a, b, hasil;
    };
    const Kasus kasus[] = {{1.0, 0.0, INF}, {1.0, -0.0, -INF}, {-3.0, 0.0, -INF}, {6.0, 3.0, 2.0}};
    for (const auto& k : kasus) EXPECT_BITS_EQ(bagi(k.a, k.b), k.hasil);
    EXPECT_TRUE(std::isnan(bagi(0.0, 0.0)));
    EXPECT_TRUE(std::isnan(bagi(NaN, 0.0)));
}

TEST(Metode, Constants) {
    EXPECT_BITS_EQ(EPS12, D("1e-12"));
    EXPECT_BITS_EQ(PHI_MAKS, D("1.0471975511965976"));
    EXPECT_BITS_EQ(PHI_MAKS, PI / 3.0);
    EXPECT_BITS_EQ(SELANG_LAM, D("0.005"));
    const double theta[] = {0.0, 0.3, 0.4, 0.5, -0.1, -0.2};
    for (std::size_t j = 0; j < 6; ++j) EXPECT_BITS_EQ(THETA_AWAL[j], theta[j]);
    const std::pair<double, double> bentuk[] = {{0.0, 0.0}, {1.0, 2.0}, {1.0, 0.5}, {0.5, 2.0},
                                                {0.5, 0.5}, {2.0, 2.0}, {2.0, 0.5}};
    for (std::size_t j = 0; j < 7; ++j) EXPECT_EQ(MP_BENTUK[j], bentuk[j]);
}

TEST(Irisan, EmptyRecord) {
    Irisan s = Irisan::kosong(3);
    EXPECT_EQ(s.n, 3);
    for (auto medan : Irisan::medan()) EXPECT_EQ(s.*medan, std::vector<double>(4, 0.0));
    EXPECT_BITS_EQ(s.k_geo, 1.0);
    EXPECT_FALSE(s.ada_geo);
    EXPECT_FALSE(s.kaku);
    EXPECT_FALSE(s.komp || s.meta || s.E_sisi || s.titik || s.gaya || s.gaya_retak || s.W_tampil || s._trig_cache);
    // Every field is a sequence of its own.
    s.W[1] = 5.0;
    for (auto medan : Irisan::medan()) {
        if (medan == &Irisan::W) continue;
        EXPECT_EQ(s.*medan, std::vector<double>(4, 0.0));
    }

    const Irisan nol = Irisan::kosong(0);
    for (auto medan : Irisan::medan()) EXPECT_EQ(nol.*medan, std::vector<double>(1, 0.0));
    Irisan salah = Irisan::kosong(-2);
    for (auto medan : Irisan::medan()) EXPECT_TRUE((salah.*medan).empty());
    EXPECT_THROW(spencer(salah), kavreno::IndexError);

    Irisan pendek = Irisan::kosong(2);
    pendek.E.pop_back();
    EXPECT_THROW(gaya_antar_irisan(pendek, 1.0), kavreno::IndexError);
    Irisan s2 = Irisan::kosong(2);
    EXPECT_THROW(gaya_antar_irisan(s2, 1.0, {}, 3), kavreno::IndexError);
    EXPECT_THROW(cari_theta(s2, satu(3), 0.0, 1.0), kavreno::IndexError);
}

// A record handed back lends every one of its sequences to the next record this thread
// makes, and that record starts as zeros of its own length, whatever the old one held.
TEST(Irisan, RecycledRecordLendsEverySequenceAndStartsAsZeros) {
    // Take whatever an earlier record of this thread left, so the hand-over below is kept.
    (void)Irisan::kosong(0);
    Irisan lama = Irisan::kosong(40);
    std::vector<const double*> tempat;
    double nilai = 1.5;
    for (auto medan : Irisan::medan()) {
        for (double& v : lama.*medan) v = nilai;
        nilai += 1.0;
        tempat.push_back((lama.*medan).data());
    }
    Irisan::daur_ulang(std::move(lama));
    const Irisan baru = Irisan::kosong(12);
    std::vector<const double*> dipakai;
    for (auto medan : Irisan::medan()) {
        EXPECT_EQ((baru.*medan), std::vector<double>(13, 0.0));
        dipakai.push_back((baru.*medan).data());
    }
    EXPECT_EQ(dipakai, tempat);  // each sequence's storage, field by field
    // While storage is held, a second record handed back is left as it is.
    Irisan satu = Irisan::kosong(3);
    Irisan dua = Irisan::kosong(5);
    Irisan::daur_ulang(std::move(satu));
    Irisan::daur_ulang(std::move(dua));
    for (auto medan : Irisan::medan()) EXPECT_EQ((dua.*medan).size(), 6u);
}

TEST(Irisan, MethodResultDefaults) {
    const HasilMetode h(1.25, true);
    EXPECT_BITS_EQ(h.F, 1.25);
    EXPECT_TRUE(h.konvergen);
    EXPECT_EQ(h.kode, 0);
    EXPECT_BITS_EQ(h.theta, 0.0);
    EXPECT_EQ(h.iterasi, 0);
    EXPECT_BITS_EQ(h.lam, 1.0);
    EXPECT_EQ(h.percobaan, 0);
}

TEST(Irisan, TrigCacheFollowsItsKey) {
    Lereng L = lereng_homogen(4);
    Irisan& s = L.s;
    s.delta = {0.0, 0.1, -0.2, 0.3, 0.0};
    const NilaiTrig& t = _trig(s);
    for (int i = 0; i < 4; ++i) {
        EXPECT_BITS_EQ(t.tf[i], std::tan(s.phi[i]));
        EXPECT_BITS_EQ(t.sa[i], std::sin(s.alpha[i]));
        EXPECT_BITS_EQ(t.ca[i], std::cos(s.alpha[i]));
        EXPECT_BITS_EQ(t.car[i], std::cos(s.alpha[i] - s.delta[i + 1]));
        EXPECT_BITS_EQ(t.sar[i], std::sin(s.alpha[i] - s.delta[i + 1]));
        EXPECT_BITS_EQ(t.cal[i], std::cos(s.alpha[i] - s.delta[i]));
        EXPECT_BITS_EQ(t.sal[i], std::sin(s.alpha[i] - s.delta[i]));
        EXPECT_BITS_EQ(t.ta[i], std::tan(s.alpha[i]));
    }
    for (int j = 0; j <= 4; ++j) {
        EXPECT_BITS_EQ(t.cd[j], std::cos(s.delta[j]));
        EXPECT_BITS_EQ(t.sd[j], std::sin(s.delta[j]));
    }
    EXPECT_EQ(t.tf.size(), 4u);
    EXPECT_EQ(t.cd.size(), 5u);

    // A hit returns the stored values themselves: a marked value survives.
    s._trig_cache->nilai.car[0] = 42.0;
    EXPECT_BITS_EQ(_trig(s).car[0], 42.0);
    s.delta[0] = -0.0;  // equal to 0.0: still a hit
    EXPECT_BITS_EQ(_trig(s).car[0], 42.0);
    s.delta[1] = 0.1000001;  // a changed inclination: recomputed
    EXPECT_BITS_EQ(_trig(s).car[0], std::cos(s.alpha[0] - s.delta[1]));
    s._trig_cache->nilai.car[0] = 42.0;
    s.phi[3] = 0.2;  // a changed friction angle: recomputed
    EXPECT_BITS_EQ(_trig(s).car[0], std::cos(s.alpha[0] - s.delta[1]));
    EXPECT_BITS_EQ(_trig(s).tf[3], std::tan(0.2));
    s.alpha[2] = 0.05;
    EXPECT_BITS_EQ(_trig(s).sa[2], std::sin(0.05));
}

// tan φ, sin α and cos α are read from the slices' own table (what slice construction took)
// exactly where the entry's angle has the record's bits, and taken from the library
// elsewhere: an entry for another angle (one ulp away, -0.0 for 0.0), slices past a short
// table, and a record without one. tan α is the library's for every slice, also for angles
// asked for before.
TEST(Irisan, BaseTrigReadFromTheSlicesTableOnlyForTheirOwnAngles) {
    const double MARK = 42.0;
    for (int ulang = 0; ulang < 2; ++ulang) {
        Lereng L = lereng_homogen(6);
        Irisan& s = L.s;
        s.alpha[2] = 0.0;
        s.delta = {0.0, 0.1, 0.1, 0.1, 0.1, 0.1, 0.0};
        s._trig_alas.resize(5);  // slice 5 has no entry
        for (int i = 0; i < 5; ++i) s._trig_alas[i] = {s.alpha[i], s.phi[i], MARK, MARK, MARK};
        s._trig_alas[1].alpha = std::nextafter(s.alpha[1], 1.0);
        s._trig_alas[2].alpha = -0.0;
        s._trig_alas[3].phi = std::nextafter(s.phi[3], 0.0);
        const NilaiTrig& t = _trig(s);
        for (int i = 0; i < 6; ++i) {
            const bool a_sama = i < 5 && i != 1 && i != 2, p_sama = i < 5 && i != 3;
            EXPECT_BITS_EQ(t.sa[i], a_sama ? MARK : std::sin(s.alpha[i])) << i;
            EXPECT_BITS_EQ(t.ca[i], a_sama ? MARK : std::cos(s.alpha[i])) << i;
            EXPECT_BITS_EQ(t.tf[i], p_sama ? MARK : std::tan(s.phi[i])) << i;
            EXPECT_BITS_EQ(t.ta[i], std::tan(s.alpha[i])) << i;
        }
        // The thrust line from the top, on a record whose cache is not current, reads the table
        // the same way: equal to the recursion over the values _trig gave.
        Irisan tanpa = s;
        tanpa._trig_cache.reset();
        Irisan polos = tanpa;
        polos._trig_alas.clear();
        EXPECT_FALSE(sama_bit(garis_tekanan(tanpa, 1.3, true, FAKTOR), garis_tekanan(polos, 1.3, true, FAKTOR)));
        const Irisan kini = s;  // its cache is current
        EXPECT_TRUE(sama_bit(garis_tekanan(tanpa, 1.3, true, FAKTOR), garis_tekanan(kini, 1.3, true, FAKTOR)));
    }
}

// The moment residual brings only the interfaces' values up to date and leaves the force
// values stale until a force recursion asks for them: after every mix of residuals at new
// inclinations (a theta search), the recursion, the thrust line from the top and the values
// read through _trig are those of a record with no cache at all, to the bit.
TEST(Irisan, ForceValuesLeftStaleByResidualsAreBroughtUpToDate) {
    const double th = 0.2345;
    const std::vector<std::vector<std::vector<double>>> urutan{
        {{0.0, th, th, th, th, 0.0}},
        {{0.0, 0.1, 0.1, 0.1, 0.1, 0.0}, {0.0, 0.3, 0.3, 0.3, 0.3, 0.0}},
        {{-0.0, 0.3, th, 0.3, 0.1, 0.0}, {0.0, th, th, th, th, 0.0}, {0.0, th, -0.2, th, th, -0.0}},
        {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        {{NaN, th, th, th, th, 0.0}, {0.0, th, th, th, th, 0.0}},
    };
    const double F = 1.3;
    Lereng L = lereng_homogen(5);
    Irisan& s = L.s;
    s.delta = {0.0, 0.05, 0.05, 0.05, 0.05, 0.0};
    gaya_antar_irisan(s, F, FAKTOR);
    for (std::size_t k = 0; k < urutan.size(); ++k) {
        for (const auto& d : urutan[k]) {
            s.delta = d;
            residu_momen(s, F, FAKTOR);
        }
        Irisan segar = s;
        segar._trig_cache.reset();
        EXPECT_TRUE(sama_bit(garis_tekanan(s, F, true, FAKTOR), garis_tekanan(segar, F, true, FAKTOR))) << k;
        const NilaiTrig& t = _trig(s);
        for (int i = 0; i < 5; ++i) {
            EXPECT_BITS_EQ(t.car[i], std::cos(s.alpha[i] - s.delta[i + 1])) << k << " " << i;
            EXPECT_BITS_EQ(t.sar[i], std::sin(s.alpha[i] - s.delta[i + 1])) << k << " " << i;
            EXPECT_BITS_EQ(t.cal[i], std::cos(s.alpha[i] - s.delta[i])) << k << " " << i;
            EXPECT_BITS_EQ(t.sal[i], std::sin(s.alpha[i] - s.delta[i])) << k << " " << i;
        }
        for (int j = 0; j <= 5; ++j) EXPECT_BITS_EQ(t.sd[j], std::sin(s.delta[j])) << k << " " << j;
        // Stale again, then the force recursion itself.
        s.delta = urutan[k].front();
        residu_momen(s, F, FAKTOR);
        s.delta = urutan[k].back();
        residu_momen(s, F, FAKTOR);
        segar = s;
        segar._trig_cache.reset();
        gaya_antar_irisan(s, F, FAKTOR);
        gaya_antar_irisan(segar, F, FAKTOR);
        EXPECT_TRUE(sama_bit(s.E, segar.E) && sama_bit(s.N, segar.N) && sama_bit(s.T, segar.T)) << k;
    }
}

// Interfaces that lean alike share their values, which are the library's own for each
// entry: Spencer's one inclination between level ends, 0.0 beside -0.0 (whose sines differ
// in sign), NaN beside NaN, and inclinations that all differ.
TEST(Irisan, TrigOfEqualInclinationsIsTheLibrarys) {
    const double th = 0.2345;
    const std::vector<std::vector<double>> kasus{
        {0.0, th, th, th, 0.0}, {0.0, -0.0, -0.0, 0.0, 0.0}, {NaN, NaN, th, th, -0.0}, {0.0, 0.1, -0.2, 0.3, 0.0}};
    for (const auto& delta : kasus) {
        Lereng L = lereng_homogen(4);
        Irisan& s = L.s;
        s.delta = delta;
        const NilaiTrig& t = _trig(s);
        for (int i = 0; i < 4; ++i) {
            EXPECT_BITS_EQ(t.car[i], std::cos(s.alpha[i] - s.delta[i + 1])) << i;
            EXPECT_BITS_EQ(t.sar[i], std::sin(s.alpha[i] - s.delta[i + 1])) << i;
            EXPECT_BITS_EQ(t.cal[i], std::cos(s.alpha[i] - s.delta[i])) << i;
            EXPECT_BITS_EQ(t.sal[i], std::sin(s.alpha[i] - s.delta[i])) << i;
        }
        for (int j = 0; j <= 4; ++j) {
            EXPECT_BITS_EQ(t.cd[j], std::cos(s.delta[j])) << j;
            EXPECT_BITS_EQ(t.sd[j], std::sin(s.delta[j])) << j;
        }
        // The same after a search step that changes the inclinations alone.
        for (double& d : s.delta) d = d * 0.5;
        const NilaiTrig& u = _trig(s);
        for (int i = 0; i < 4; ++i) {
            EXPECT_BITS_EQ(u.cal[i], std::cos(s.alpha[i] - s.delta[i])) << i;
            EXPECT_BITS_EQ(u.sal[i], std::sin(s.alpha[i] - s.delta[i])) << i;
        }
        for (int j = 0; j <= 4; ++j) EXPECT_BITS_EQ(u.sd[j], std::sin(s.delta[j])) << j;
    }
}

// A search that turns some interfaces and leaves others keeps the values of the angles that
// kept their bits and takes the rest anew: after every step each value is the library's for
// the record's own angles, an end turned from 0.0 to -0.0 too.
TEST(Irisan, TrigAfterEachStepOfASearchIsTheLibrarys) {
    const double th = 0.2345;
    const std::vector<std::vector<double>> langkah{{0.0, th, th, th, 0.0},      {0.0, 0.5, 0.5, 0.5, 0.0},
                                                   {-0.0, 0.5, th, 0.5, 0.0},   {-0.0, th, th, th, 0.1},
                                                   {0.0, th, th, th, 0.1},      {0.0, th, -0.3, th, -0.0},
                                                   {NaN, th, -0.3, th, -0.0},   {0.0, 0.0, 0.0, 0.0, 0.0}};
    Lereng L = lereng_homogen(4);
    Irisan& s = L.s;
    for (std::size_t k = 0; k < langkah.size(); ++k) {
        s.delta = langkah[k];
        const NilaiTrig& t = _trig(s);
        for (int i = 0; i < 4; ++i) {
            EXPECT_BITS_EQ(t.car[i], std::cos(s.alpha[i] - s.delta[i + 1])) << k << " " << i;
            EXPECT_BITS_EQ(t.sar[i], std::sin(s.alpha[i] - s.delta[i + 1])) << k << " " << i;
            EXPECT_BITS_EQ(t.cal[i], std::cos(s.alpha[i] - s.delta[i])) << k << " " << i;
            EXPECT_BITS_EQ(t.sal[i], std::sin(s.alpha[i] - s.delta[i])) << k << " " << i;
        }
        for (int j = 0; j <= 4; ++j) {
            EXPECT_BITS_EQ(t.cd[j], std::cos(s.delta[j])) << k << " " << j;
            EXPECT_BITS_EQ(t.sd[j], std::sin(s.delta[j])) << k << " " << j;
        }
    }
}

// A record with any one of its sequences of the wrong length is refused.
TEST(Irisan, EverySequenceLengthIsChecked) {
    for (auto medan : Irisan::medan()) {
        Irisan pendek = Irisan::kosong(3);
        (pendek.*medan).pop_back();
        EXPECT_THROW(periksa_irisan(pendek), kavreno::IndexError);
        Irisan panjang = Irisan::kosong(3);
        (panjang.*medan).push_back(0.0);
        EXPECT_THROW(periksa_irisan(panjang), kavreno::IndexError);
    }
    EXPECT_NO_THROW(periksa_irisan(Irisan::kosong(3)));
}

// ---------------------------------------------------------------------------------------
// Force recursion
// ---------------------------------------------------------------------------------------

TEST(GayaAntarIrisan, SingleSliceClosedForm) {
    // Weight and pore water only, c = 0, φ = 0, δ = 0, F = 1: E0 = W·sin α / cos α, no shear;
    // a base in tension (large U) ends with N = 0 and the same E0.
    struct Kasus {
        double W, U, alpha;
    };
    const Kasus kasus[] = {{100.0, 0.0, 0.3}, {100.0, 500.0, 0.3}, {50.0, 10.0, -0.2}, {7.5, 1.0, 0.0}};
    for (const auto& k : kasus) {
        Irisan s = Irisan::kosong(1);
        s.W[0] = k.W;
        s.U[0] = k.U;
        s.alpha[0] = k.alpha;
        s.b[0] = 1.0;
        s.l[0] = 1.0;
        gaya_antar_irisan(s, 1.0);
        const double E0 = (k.W * std::sin(k.alpha)) / std::cos(k.alpha);
        const double N0 = k.W * std::cos(k.alpha) - k.U;
        const double N = E0 * std::sin(k.alpha) + N0;
        EXPECT_BITS_EQ(s.E[0], E0);
        EXPECT_BITS_EQ(s.E[1], 0.0);
        EXPECT_BITS_EQ(s.N[0], N < 0.0 ? 0.0 : N);
        EXPECT_BITS_EQ(s.T[0], 0.0);
    }
}

TEST(GayaAntarIrisan, EachStepInItsOrderOfOperations) {
    // A reference evaluation, one rounded operation after the other; the second record has
    // a base in tension on slice 1.
    for (double U1 : {14.07, 1e5}) {
        Irisan s = irisan_lengkap();
        s.U[1] = U1;
        const double F = 1.37;
        gaya_antar_irisan(s, F, FAKTOR);
        bool tarik = false;
        for (int i = N_LENGKAP - 1; i >= 0; --i) {
            const double a = s.alpha[i], tf = std::tan(s.phi[i]), e1 = s.E[i + 1];
            const double car = std::cos(a - s.delta[i + 1]), sar = std::sin(a - s.delta[i + 1]);
            const double cal = std::cos(a - s.delta[i]), sal = std::sin(a - s.delta[i]);
            double H = s.Qx[i] * FAKTOR.k_var;
            H = H + (s.Rx[i] - s.Gx[i]) / F;
            H = H + s.Gx[i] * s.k_geo;
            H = H + s.Fxt[i];
            H = H + s.Wx[i] * FAKTOR.k_perm;
            double V = s.Q[i] * FAKTOR.k_var;
            V = V + (s.R[i] - s.G[i]) / F;
            V = V + s.G[i] * s.k_geo;
            V = V + s.Ft[i];
            V = V + s.W[i] * FAKTOR.k_perm;
            const double dorong = (e1 * car + V * std::sin(a)) - H * std::cos(a);
            const double N0 = ((H * std::sin(a) + V * std::cos(a)) - e1 * sar) - s.U[i];
            const double cl = s.c[i] * s.l[i];
            double Ei = (dorong - (cl + N0 * tf) / F) / (cal + (tf * sal) / F);
            double N = Ei * sal + N0;
            if (N < 0.0) {
                Ei = (dorong - cl / F) / cal;
                N = 0.0;
                tarik = true;
            }
            EXPECT_BITS_EQ(s.E[i], Ei) << i;
            EXPECT_BITS_EQ(s.N[i], N) << i;
            EXPECT_BITS_EQ(s.T[i], (cl + N * tf) / F) << i;
        }
        EXPECT_EQ(tarik, U1 == 1e5);
    }
}

TEST(GayaAntarIrisan, IncludedSlices) {
    Lereng L = lereng_homogen(8);
    Irisan s = L.s;
    for (auto medan : {&Irisan::E, &Irisan::N, &Irisan::T}) std::fill((s.*medan).begin(), (s.*medan).end(), 9.0);
    gaya_antar_irisan(s, 1.3, {}, 0);
    for (int j = 0; j <= 8; ++j) EXPECT_BITS_EQ(s.E[j], 0.0);
    for (int i = 0; i < 8; ++i) EXPECT_BITS_EQ(s.N[i] + s.T[i], 0.0);

    // Five included slices behave as a record holding only those five.
    Irisan pendek = Irisan::kosong(5);
    for (auto medan : Irisan::medan())
        std::copy_n((L.s.*medan).begin(), 6, (pendek.*medan).begin());
    gaya_antar_irisan(s, 1.3, {}, 5);
    gaya_antar_irisan(pendek, 1.3);
    for (int j = 0; j <= 5; ++j) EXPECT_BITS_EQ(s.E[j], pendek.E[j]);
    for (int j = 5; j <= 8; ++j) EXPECT_BITS_EQ(s.E[j], 0.0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_BITS_EQ(s.N[i], pendek.N[i]);
        EXPECT_BITS_EQ(s.T[i], pendek.T[i]);
    }
    for (int i = 5; i < 8; ++i) EXPECT_BITS_EQ(s.N[i] + s.T[i], 0.0);
}

TEST(GayaAntarIrisan, ZeroDivisorCarriesOn) {
    // α − δ0 = -0.5 and tan φ > 0 put a zero of the m-alpha term at some F > 0; with
    // cohesion alone the force at the toe becomes -inf there instead of an error.
    Irisan s = Irisan::kosong(1);
    s.alpha[0] = -0.5;
    s.phi[0] = 0.6;
    s.c[0] = 10.0;
    s.l[0] = 1.0;
    s.b[0] = 1.0;
    const double cal = std::cos(-0.5), b1 = std::tan(0.6) * std::sin(-0.5);
    double F = b1 / -cal;
    int langkah = 0;
    while (cal + b1 / F != 0.0 && langkah++ < 200) F = std::nextafter(F, cal + b1 / F > 0.0 ? 0.0 : INF);
    ASSERT_EQ(cal + b1 / F, 0.0);
    ASSERT_NO_THROW(gaya_antar_irisan(s, F));
    EXPECT_BITS_EQ(s.E[0], -INF);
    EXPECT_BITS_EQ(s.N[0], INF);
}

TEST(GayaAntarIrisan, ZeroFactorOfSafetyIsAnError) {
    Lereng L = lereng_homogen(4);
    Irisan s = L.s;
    for (auto medan : {&Irisan::E, &Irisan::N, &Irisan::T}) std::fill((s.*medan).begin(), (s.*medan).end(), 9.0);
    EXPECT_THROW(gaya_antar_irisan(s, 0.0, {}, 3), kavreno::ZeroDivisionError);
    for (int j = 0; j <= 4; ++j) EXPECT_BITS_EQ(s.E[j], 0.0);
    EXPECT_BITS_EQ(s.N[3], 0.0);
    EXPECT_BITS_EQ(s.T[3], 0.0);
    EXPECT_BITS_EQ(s.N[2], 9.0);  // the failing slice wrote nothing
    EXPECT_BITS_EQ(s.T[2], 9.0);
    EXPECT_THROW(gaya_antar_irisan(s, -0.0), kavreno::ZeroDivisionError);
    EXPECT_NO_THROW(gaya_antar_irisan(s, 0.0, {}, 0));

    // NaN is not an error: every written value is NaN.
    gaya_antar_irisan(s, NaN);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isnan(s.E[i]) && std::isnan(s.N[i]) && std::isnan(s.T[i]));
    EXPECT_BITS_EQ(s.E[4], 0.0);
}

// Each load factor scales its own group and nothing else, in every solver that takes it.
TEST(FaktorBeban, EachFactorScalesItsOwnGroup) {
    Lereng L = lereng_homogen(10);
    Irisan tetap = L.s;  // forces and moments in the permanent group
    for (int i = 0; i < 10; ++i) {
        tetap.Wx[i] = -0.1 * tetap.W[i];
        tetap.M_perm[i] = 0.5 * tetap.W[i];
        tetap.E[i] = 10.0 + i;
        tetap.z[i] = 0.3;
    }
    Irisan ganda = tetap;  // the permanent group doubled
    Irisan ubah = tetap;   // the same forces as variable ones
    for (int i = 0; i < 10; ++i) {
        ganda.W[i] *= 2.0;
        ganda.Wx[i] *= 2.0;
        ganda.M_perm[i] *= 2.0;
        ubah.Q[i] = ubah.W[i];
        ubah.Qx[i] = ubah.Wx[i];
        ubah.M_var[i] = ubah.M_perm[i];
        ubah.W[i] = ubah.Wx[i] = ubah.M_perm[i] = 0.0;
    }
    using Fungsi = std::function<std::vector<double>(Irisan, FaktorBeban)>;
    const std::pair<const char*, Fungsi> fungsi[] = {
        {"gaya_antar_irisan", [](Irisan s, FaktorBeban k) { gaya_antar_irisan(s, 1.4, k); return s.E; }},
        {"garis_tekanan", [](Irisan s, FaktorBeban k) { return garis_tekanan(s, 1.4, false, k); }},
        {"cari_F_gaya", [](Irisan s, FaktorBeban k) { return std::vector<double>{*cari_F_gaya(s, k).F}; }},
        {"residu_momen", [](Irisan s, FaktorBeban k) { return std::vector<double>{residu_momen(s, 1.4, k)}; }},
        {"janbu_perbarui_delta", [](Irisan s, FaktorBeban k) { janbu_perbarui_delta(s, 1.4, k); return s.delta; }},
    };
    for (const auto& [nama, f] : fungsi) {
        SCOPED_TRACE(nama);
        const auto rujukan = f(ganda, {});
        EXPECT_TRUE(sama_bit(f(tetap, {.k_perm = 2.0}), rujukan));
        EXPECT_TRUE(sama_bit(f(ubah, {.k_var = 2.0}), rujukan));
        EXPECT_TRUE(sama_bit(f(tetap, {.k_var = 2.0}), f(tetap, {})));
        EXPECT_TRUE(sama_bit(f(ubah, {.k_perm = 2.0}), f(ubah, {})));
        EXPECT_FALSE(sama_bit(f(tetap, {}), rujukan));
    }
}

// ---------------------------------------------------------------------------------------
// Factor of safety from force equilibrium
// ---------------------------------------------------------------------------------------

TEST(CariFGaya, MAlphaFailureBeforeAnyEvaluation) {
    const double tepi = std::acos(0.2);  // cos α − 0.2 within 1e-12 of zero
    struct Kasus {
        double alpha, phi;
        bool gagal;
    };
    const Kasus kasus[] = {
        {-tepi, 0.3, true},   // C zero, Y positive
        {tepi, 0.0, true},    // C zero, Y zero
        {tepi, 0.3, false},   // C zero, Y negative: no bound
        {-1.5, 0.3, true},    // C negative, Y/C negative
        {1.5, 0.3, false},    // C negative, Y/C positive: no bound
        {-0.3, 2.0, false},   // φ capped at π/3 in the bound only
    };
    for (const auto& k : kasus) {
        Irisan s = irisan_nol(2, 0.1);
        s.alpha[1] = k.alpha;
        s.phi[1] = k.phi;
        std::fill(s.E.begin(), s.E.end(), 7.0);
        const HasilFGaya r = cari_F_gaya(s);
        EXPECT_EQ(r.gagal_ma, k.gagal) << k.alpha;
        if (k.gagal) {
            EXPECT_FALSE(r.F.has_value());
            EXPECT_FALSE(r.gagal_konvergen);
            EXPECT_EQ(s.E, std::vector<double>(3, 7.0));
        } else {
            EXPECT_TRUE(r.F.has_value());
        }
    }
    // A failing slice beyond the included slices does not count.
    Irisan s = irisan_nol(2, 0.1);
    s.alpha[1] = -1.5;
    EXPECT_FALSE(cari_F_gaya(s, {}, 1).gagal_ma);
}

TEST(CariFGaya, GivesUpAbove100) {
    // No force: E0 is zero for every F, no sign change is ever seen.
    Irisan s = irisan_nol(3, 0.1);
    const HasilFGaya r = cari_F_gaya(s);
    ASSERT_TRUE(r.F.has_value());
    EXPECT_BITS_EQ(*r.F, D("100.001"));
    EXPECT_FALSE(r.gagal_ma);
    EXPECT_TRUE(r.gagal_konvergen);

    // A strong soil never changes sign below 100: the record holds E at the returned F.
    Lereng L = lereng_homogen(8, 1e5);
    const HasilFGaya kuat = cari_F_gaya(L.s);
    EXPECT_BITS_EQ(*kuat.F, D("100.001"));
    EXPECT_TRUE(kuat.gagal_konvergen);
    Irisan ulang = L.s;
    gaya_antar_irisan(ulang, *kuat.F);
    EXPECT_TRUE(sama_bit(L.s.E, ulang.E));

    // A lower bound above 98.999: the first step already passes 100.
    Irisan t = irisan_nol(1, 0.0);
    t.phi[0] = 1.5;
    t.delta[1] = 1.5;
    t.W[0] = 10.0;
    const double fmin = std::tan(1.5 - 0.0) * std::tan(1.5);
    ASSERT_GT(fmin, 98.999);
    const HasilFGaya atas = cari_F_gaya(t);
    EXPECT_BITS_EQ(*atas.F, (fmin + 0.001) + 1.0);
    EXPECT_TRUE(atas.gagal_konvergen);
}

TEST(CariFGaya, ConvergedRootLeavesItsForces) {
    Lereng L = lereng_homogen();
    const HasilFGaya r = cari_F_gaya(L.s);
    ASSERT_TRUE(r.F && !r.gagal_ma && !r.gagal_konvergen);
    EXPECT_LE(std::fabs(L.s.E[0]), 1e-4);
    Irisan ulang = lereng_homogen().s;
    gaya_antar_irisan(ulang, *r.F);
    EXPECT_TRUE(keadaan_sama(L.s, ulang));
    // The returned F is a root: the surplus changes sign across it.
    Irisan bawah_akar = L.s, atas_akar = L.s;
    gaya_antar_irisan(bawah_akar, *r.F - 0.01);
    gaya_antar_irisan(atas_akar, *r.F + 0.01);
    EXPECT_LT(bawah_akar.E[0] * atas_akar.E[0], 0.0);
}

// The search's recursion takes each slice's fixed products once per search: the forces it
// leaves are those of the plain recursion at the factor it returns, with and without load
// factors, for part of the slices, with tension kept on the base or clipped, and with
// slices whose base goes into tension.
TEST(CariFGaya, ForcesAreThoseOfThePlainRecursion) {
    Lereng L = lereng_homogen(8);
    for (int j = 1; j < 8; ++j) L.s.delta[j] = 0.1 - 0.03 * j;
    Irisan lengkap = irisan_lengkap();
    for (int i = 0; i < N_LENGKAP; i += 3) lengkap.U[i] = lengkap.U[i] * 300.0;  // bases in tension
    int ditemukan = 0;
    for (const Irisan* asal : {&L.s, &lengkap})
        for (FaktorBeban k : {FaktorBeban{}, FAKTOR})
            for (bool alas : {false, true})
                for (int kurang : {0, 2}) {
                    Irisan s = *asal;
                    const int m = s.n - kurang;
                    const AturanTarik aturan{.alas = alas};
                    const HasilFGaya r = cari_F_gaya(s, k, m, aturan);
                    if (!r.F) continue;
                    ++ditemukan;
                    Irisan polos = *asal;
                    gaya_antar_irisan(polos, *r.F, k, m, aturan);
                    EXPECT_TRUE(keadaan_sama(s, polos)) << alas << " " << kurang << " " << k.k_var;
                }
    EXPECT_GE(ditemukan, 12);
}

// Each lane of the four-at-a-time recursion has the bits of the recursion itself at its
// factor, on slices with every force group and bases in tension (clipped or kept), and
// each lane of the four-at-a-time residual those of the residual at its scale, with one
// run of inclinations, three runs and a different one at every interface, crest slices in
// tension ending the thrust line or not.
TEST(CariFGaya, EachLaneIsItsOwnRecursion) {
    Irisan lengkap = irisan_lengkap();
    for (int i = 0; i < N_LENGKAP; i += 3) lengkap.U[i] = lengkap.U[i] * 300.0;
    Lereng L = lereng_homogen(8);
    for (const Irisan* asal : {&lengkap, &L.s})
        for (bool alas : {false, true})
            for (int kurang : {0, 2}) {
                const double F[4] = {0.37, 1.0e-3, 1.4142135623730951, 57.25};
                const AturanTarik aturan{.alas = alas};
                const int m = asal->n - kurang;
                Irisan s = *asal;
                double E0[4];
                _e0_lajur(s, FAKTOR, m, F, E0, aturan);
                for (int j = 0; j < 4; ++j) {
                    Irisan polos = *asal;
                    gaya_antar_irisan(polos, F[j], FAKTOR, m, aturan);
                    EXPECT_BITS_EQ(E0[j], polos.E[0]) << alas << " " << kurang << " " << j;
                }
            }
}

TEST(CariTheta, EachLaneIsItsOwnResidual) {
    Irisan lengkap = irisan_lengkap();
    const int n = N_LENGKAP;
    std::vector<double> tiga(n + 1), semua(n + 1);
    for (int j = 0; j <= n; ++j) {
        tiga[static_cast<std::size_t>(j)] = j < n / 3 ? 0.5 : (j < 2 * n / 3 ? 1.0 : 0.75);
        semua[static_cast<std::size_t>(j)] = std::sin(PI * j / n);
    }
    for (int j = n - 4; j < n; ++j) lengkap.E[static_cast<std::size_t>(j)] = -3.0 * j;  // crest in tension
    for (const std::vector<double>& f : {satu(n), tiga, semua})
        for (bool puncak : {false, true}) {
            const double th[4] = {0.0, -0.0, 0.2345, -1.1};
            const AturanTarik aturan{.puncak = puncak};
            Irisan s = lengkap;
            double r[4];
            bool bisa[4];
            std::vector<double> z4(4 * (n + 1));
            _residu_lajur(s, f, th, 1.37, FAKTOR, aturan, r, bisa, z4.data());
            for (int j = 0; j < 4; ++j) {
                Irisan polos = lengkap;
                for (int i = 1; i < n; ++i) polos.delta[static_cast<std::size_t>(i)] = f[static_cast<std::size_t>(i)] * th[j];
                std::fill(polos.z.begin(), polos.z.end(), 0.0);  // where the residual writes none
                EXPECT_TRUE(bisa[j]);
                EXPECT_BITS_EQ(r[j], residu_momen(polos, 1.37, FAKTOR, aturan)) << puncak << " " << j;
                for (int i = 0; i <= n; ++i)
                    EXPECT_BITS_EQ(z4[4 * static_cast<std::size_t>(i) + j], polos.z[static_cast<std::size_t>(i)])
                        << puncak << " " << j << " " << i;
            }
        }
}

// The force search takes the factors its next steps may ask for four at a time: it gives
// the one-at-a-time search's result and leaves its record, bit for bit, over slopes whose
// search converges, gives up above 100, stops at the bisection cap or fails on the m-alpha
// bound, friction angles above the cap of the bound among them; with and without load
// factors, part of the slices, tension kept or clipped.
TEST(CariFGaya, LanesGiveTheStepByStepSearch) {
    std::vector<Irisan> asal;
    Lereng L = lereng_homogen(8);
    for (int j = 1; j < 8; ++j) L.s.delta[j] = 0.1 - 0.03 * j;
    asal.push_back(L.s);
    Irisan lengkap = irisan_lengkap();
    asal.push_back(lengkap);
    for (int i = 0; i < N_LENGKAP; i += 3) lengkap.U[i] = lengkap.U[i] * 300.0;  // bases in tension
    asal.push_back(lengkap);
    asal.push_back(lereng_homogen(8, 1e5).s);  // no sign change below 100
    asal.push_back(lereng_homogen(6, 5.0, 65.0).s);  // friction above the bound's cap
    Lereng besar = lereng_homogen(6);
    for (int i = 0; i < 6; ++i) {
        besar.s.W[i] *= 1e20;
        besar.s.c[i] *= 1e20;
    }
    asal.push_back(besar.s);  // the bisection cap
    asal.push_back(irisan_nol(3, 0.1));
    Irisan ma = lereng_homogen(4).s;
    ma.alpha[3] = 1.45;  // cos α below 0.2 with a friction that no F can offset
    ma.phi[3] = 0.0;
    asal.push_back(ma);
    int banyak = 0;
    for (std::size_t a = 0; a < asal.size(); ++a)
        for (FaktorBeban k : {FaktorBeban{}, FAKTOR})
            for (bool alas : {false, true})
                for (int kurang : {0, 1}) {
                    Irisan cepat = asal[a], urut = asal[a];
                    const int m = cepat.n - kurang;
                    const AturanTarik aturan{.alas = alas};
                    const HasilFGaya r = cari_F_gaya(cepat, k, m, aturan);
                    const HasilFGaya u = _cari_F_gaya_urut(urut, k, m, aturan);
                    ASSERT_EQ(r.F.has_value(), u.F.has_value()) << a;
                    if (r.F) {
                        EXPECT_BITS_EQ(*r.F, *u.F) << a << " " << alas << " " << kurang;
                    }
                    EXPECT_EQ(r.gagal_ma, u.gagal_ma) << a;
                    EXPECT_EQ(r.gagal_konvergen, u.gagal_konvergen) << a;
                    EXPECT_TRUE(keadaan_sama(cepat, urut)) << a << " " << alas << " " << kurang;
                    banyak += r.F.has_value();
                }
    EXPECT_GE(banyak, 40);
}

TEST(CariFGaya, BisectionCap) {
    // Forces of 1e20 kN move E0 by far more than 1e-4 between neighbouring doubles of F:
    // the bracket collapses onto the sign change without ever meeting the force tolerance,
    // and the 1001st step gives up with the upper end.
    Lereng L = lereng_homogen(6);
    for (int i = 0; i < 6; ++i) {
        L.s.W[i] *= 1e20;
        L.s.c[i] *= 1e20;
    }
    const HasilFGaya r = cari_F_gaya(L.s);
    ASSERT_TRUE(r.F.has_value());
    EXPECT_FALSE(r.gagal_ma);
    EXPECT_TRUE(r.gagal_konvergen);
    Irisan a = L.s, b = L.s;
    gaya_antar_irisan(a, std::nextafter(*r.F, 0.0));
    gaya_antar_irisan(b, *r.F);
    EXPECT_LT(a.E[0] * b.E[0], 0.0);
    EXPECT_GT(std::fabs(a.E[0]), 1e-4);
    EXPECT_GT(std::fabs(b.E[0]), 1e-4);
}

// ---------------------------------------------------------------------------------------
// Thrust line and the forces at a given F
// ---------------------------------------------------------------------------------------

TEST(ResiduMomen, EachStepInItsOrderOfOperations) {
    Irisan s = irisan_lengkap();
    const int n = N_LENGKAP;
    const double F = 1.37;
    const double r = residu_momen(s, F, FAKTOR);
    std::vector<double> z(n + 1, 0.0);
    for (int i = 0; i < n - 1; ++i) {
        const double ta = std::tan(s.alpha[i]);
        const double cd0 = std::cos(s.delta[i]), sd0 = std::sin(s.delta[i]);
        const double cd1 = std::cos(s.delta[i + 1]), sd1 = std::sin(s.delta[i + 1]);
        const double t1 = (cd0 * z[i] + (s.b[i] / 2.0) * (sd0 - ta * cd0)) * s.E[i];
        const double t2 = ((s.b[i] * s.E[i + 1]) / 2.0) * (sd1 - ta * cd1);
        double M = s.M_perm[i] * FAKTOR.k_perm;
        M = M + s.M_tetap[i];
        M = M + (s.M_perk[i] - s.M_geo[i]) / F;
        M = M + s.M_geo[i] * s.k_geo;
        M = M + s.M_var[i] * FAKTOR.k_var;
        const double atas = t1 + t2;
        z[i + 1] = (atas - M) / (s.E[i + 1] * cd1);
        EXPECT_BITS_EQ(s.z[i + 1], z[i + 1]) << i;
    }
    const int i = n - 1;
    const double ta = std::tan(s.alpha[i]), bt = (s.b[i] * ta) / 2.0;
    const double t1 = (std::cos(s.delta[n]) * (0.0 + bt) - (s.b[i] * std::sin(s.delta[n])) / 2.0) * s.E[n];
    const double t2 = ((z[i] - bt) * std::cos(s.delta[i]) + (s.b[i] * std::sin(s.delta[i])) / 2.0) * s.E[i];
    double M = s.M_perm[i] * FAKTOR.k_perm;
    M = M + s.M_tetap[i];
    M = M + (s.M_perk[i] - s.M_geo[i]) / F;
    M = M + s.M_geo[i] * s.k_geo;
    M = M + s.M_var[i] * FAKTOR.k_var;
    EXPECT_BITS_EQ(r, (t1 - t2) + M);
    EXPECT_BITS_EQ(s.z[0], 0.0);
    EXPECT_BITS_EQ(s.z[n], 0.0);
}

TEST(ResiduMomen, LineOfThrustBalancesEverySlice) {
    Lereng L = lereng_homogen(8);
    Irisan& s = L.s;
    for (int i = 0; i < 8; ++i) {
        s.M_perm[i] = 3.0 * i;
        s.M_tetap[i] = -2.0;
        s.M_perk[i] = 1.5;
        s.M_geo[i] = 0.5;
        s.M_var[i] = 0.25 * i;
    }
    s.k_geo = 0.5;
    for (int j = 1; j < 8; ++j) s.delta[j] = 0.2 + 0.01 * j;
    gaya_antar_irisan(s, 1.7);
    const double r = residu_momen(s, 1.7);
    EXPECT_BITS_EQ(s.z[0], 0.0);
    EXPECT_BITS_EQ(s.z[8], 0.0);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(momen_antar(s, i) + momen_sendiri(s, i, 1.7), 0.0, 1e-9) << i;
    // The last slice's residual is its whole moment balance, its own moments included.
    EXPECT_NEAR(r, momen_antar(s, 7) + momen_sendiri(s, 7, 1.7), 1e-9);
    Irisan tanpa = s;
    tanpa.M_perm[7] = tanpa.M_perk[7] = tanpa.M_geo[7] = tanpa.M_var[7] = 0.0;
    EXPECT_NEAR(residu_momen(tanpa, 1.7), r - (s.M_perm[7] + (1.5 - 0.5) / 1.7 + 0.5 * 0.5 + s.M_var[7]), 1e-9);
    Irisan unten = s;
    unten.M_perk[2] = 0.0;  // a lower slice's reinforcement moment moves the line
    EXPECT_NE(bits(residu_momen(unten, 1.7)), bits(r));
}

TEST(ResiduMomen, TopOfTheLineAndZeroForces) {
    // Only boundaries below the crest that carry no force are cut away; a tensile force
    // just below the crest keeps its slice's moment equation, like one lower down; a zero
    // force inside the range puts the line on the slip surface.
    Irisan s = irisan_nol(6, 0.2);
    std::fill(s.z.begin(), s.z.end(), 7.0);
    s.E = {4.0, -2.0, 0.0, 3.0, -1.0, 1e-13, 0.0};
    s.delta = {0.0, 0.1, 0.1, 0.1, 0.1, 0.1, 0.0};
    const double r = residu_momen(s, 1.0);
    EXPECT_BITS_EQ(s.z[0], 0.0);
    EXPECT_BITS_EQ(s.z[2], 0.0);
    EXPECT_NE(bits(s.z[4]), bits(0.0));  // the tensile crest force has a point of action
    EXPECT_BITS_EQ(s.z[5], 0.0);         // top of the line (boundary 5 is cut)
    EXPECT_BITS_EQ(s.z[6], 0.0);
    for (int i : {0, 2, 3}) EXPECT_NEAR(momen_antar(s, i), 0.0, 1e-12) << i;
    EXPECT_NEAR(r, momen_antar(s, 4), 1e-12);

    Irisan t = irisan_nol(4, 0.2);
    std::fill(t.z.begin(), t.z.end(), 7.0);
    t.E = {4.0, 1e-12, -1e-13, 0.0, 0.0};
    const double rt = residu_momen(t, 1.0);
    EXPECT_BITS_EQ(t.z[1], 0.0);  // m = 1: only the residual of slice 0
    EXPECT_BITS_EQ(t.z[2], 7.0);
    EXPECT_BITS_EQ(t.z[3], 7.0);
    EXPECT_NEAR(rt, momen_antar(t, 0), 1e-12);

    EXPECT_THROW(residu_momen(s, 0.0), kavreno::ZeroDivisionError);
}

TEST(GarisTekanan, LeavesTheRecordAlone) {
    Lereng L = lereng_homogen(10);
    Irisan s = L.s;
    for (int j = 1; j < 10; ++j) s.delta[j] = 0.3;
    const Irisan sebelum = s;
    const auto atas = garis_tekanan(s, 1.6, true);
    const auto bawah = garis_tekanan(s, 1.6, false);
    for (auto medan : Irisan::medan()) EXPECT_TRUE(sama_bit(s.*medan, sebelum.*medan));
    EXPECT_FALSE(s._trig_cache.has_value());
    _trig(s);  // a current cache is read, not changed
    const Irisan dengan_cache = s;
    const auto atas2 = garis_tekanan(s, 1.6, true, {}, 6);
    for (auto medan : Irisan::medan()) EXPECT_TRUE(sama_bit(s.*medan, dengan_cache.*medan));
    for (auto medan : {&NilaiTrig::car, &NilaiTrig::sal, &NilaiTrig::sd})
        EXPECT_TRUE(sama_bit(s._trig_cache->nilai.*medan, dengan_cache._trig_cache->nilai.*medan));

    // From the crest: the recursion itself.
    Irisan ulang = s;
    gaya_antar_irisan(ulang, 1.6);
    EXPECT_TRUE(sama_bit(atas, ulang.E));
    gaya_antar_irisan(ulang, 1.6, {}, 6);
    EXPECT_TRUE(sama_bit(atas2, ulang.E));
    for (int j = 6; j <= 10; ++j) EXPECT_BITS_EQ(atas2[j], 0.0);

    // From the toe: zero at the toe, the m argument ignored.
    ASSERT_EQ(bawah.size(), 11u);
    EXPECT_BITS_EQ(bawah[0], 0.0);
    EXPECT_TRUE(sama_bit(garis_tekanan(s, 1.6, false, {}, 3), bawah));

    EXPECT_THROW(garis_tekanan(s, 0.0, true), kavreno::ZeroDivisionError);
    EXPECT_THROW(garis_tekanan(s, 0.0, false), kavreno::ZeroDivisionError);
}

TEST(GarisTekanan, BothDirectionsMeetAtEquilibrium) {
    // At the F of force equilibrium the surplus vanishes at either far end, and the two
    // runs describe the same interslice forces.
    Lereng L = lereng_homogen();
    for (int j = 1; j < 20; ++j) L.s.delta[j] = 0.2;
    const double F = *cari_F_gaya(L.s).F;
    const auto atas = garis_tekanan(L.s, F, true);
    const auto bawah = garis_tekanan(L.s, F, false);
    EXPECT_LE(std::fabs(atas[0]), 1e-4);
    EXPECT_LE(std::fabs(bawah[20]), 1e-3);
    for (int j = 0; j <= 20; ++j) EXPECT_NEAR(atas[j], bawah[j], 1e-3) << j;
}

TEST(GarisTekanan, FromTheToeInItsOrderOfOperations) {
    for (double U1 : {14.07, 1e5}) {
        Irisan s = irisan_lengkap();
        s.U[1] = U1;
        const double F = 1.37;
        const auto E = garis_tekanan(s, F, false, FAKTOR);
        ASSERT_EQ(E.size(), std::size_t(N_LENGKAP + 1));
        EXPECT_BITS_EQ(E[0], 0.0);
        double kiri = 0.0;
        bool tarik = false;
        for (int i = 0; i < N_LENGKAP; ++i) {
            const double a = s.alpha[i], dl = s.delta[i], dr = s.delta[i + 1], tf = std::tan(s.phi[i]);
            double H = s.Qx[i] * FAKTOR.k_var;
            H = H + (s.Rx[i] - s.Gx[i]) / F;
            H = H + s.Gx[i] * s.k_geo;
            H = H + s.Fxt[i];
            H = H + s.Wx[i] * FAKTOR.k_perm;
            double V = s.Q[i] * FAKTOR.k_var;
            V = V + (s.R[i] - s.G[i]) / F;
            V = V + s.G[i] * s.k_geo;
            V = V + s.Ft[i];
            V = V + s.W[i] * FAKTOR.k_perm;
            const double cl = s.c[i] * s.l[i];
            const double N0 = (H * std::sin(a) + V * std::cos(a)) - s.U[i];
            const double Dl = std::cos(a - dl) + (tf * std::sin(a - dl)) / F;
            const double Dr = std::cos(a - dr) + (tf * std::sin(a - dr)) / F;
            const double dorong = V * std::sin(a) - H * std::cos(a);
            double kanan = ((kiri * Dl - dorong) + (cl + N0 * tf) / F) / Dr;
            if (((kiri * std::sin(a - dl) + N0) - kanan * std::sin(a - dr)) < 0.0) {
                kanan = ((kiri * std::cos(a - dl) - dorong) + cl / F) / std::cos(a - dr);
                tarik = true;
            }
            EXPECT_BITS_EQ(E[i + 1], kanan) << i;
            kiri = kanan;
        }
        EXPECT_EQ(tarik, U1 == 1e5);
    }
}

TEST(GarisTekanan, TensionDropsFrictionFromTheToe) {
    // A base that would be in tension carries cohesion alone: the pore pressure no
    // longer matters.
    Lereng L = lereng_homogen(5);
    L.s.U[0] = 1e6;
    const auto a = garis_tekanan(L.s, 1.5, false);
    L.s.U[0] = 2e6;
    const auto b = garis_tekanan(L.s, 1.5, false);
    EXPECT_TRUE(sama_bit(a, b));
    L.s.U[0] = 0.0;
    EXPECT_NE(bits(garis_tekanan(L.s, 1.5, false)[1]), bits(a[1]));
}

// ---------------------------------------------------------------------------------------
// Inclination search
// ---------------------------------------------------------------------------------------

namespace {

// Two level unit slices with E = (0, 1, 0): with δ = θ the residual moment is
// M_tetap[1] − sin θ + tan(α1)·cos θ / 2, a function the tests can place.
Irisan dua_irisan(double M, double alpha1 = 0.0) {
    Irisan s = irisan_nol(2, 0.0);
    s.alpha[1] = alpha1;
    s.E = {0.0, 1.0, 0.0};
    s.M_tetap[1] = M;
    return s;
}

const double LANGKAH = 5.0 * (PI / 180.0);

}  // namespace

TEST(CariTheta, BracketLeavesTheRangeAfterFixedPasses) {
    // A residual that improves at every widening without changing sign: the range test
    // ends the search at the same pass in every implementation.
    ASSERT_BITS_EQ(LANGKAH, D("0.08726646259971647"));
    const int pass[] = {18, 14, 13, 12, 17, 15};
    for (std::size_t j = 0; j < 6; ++j) {
        Irisan s = dua_irisan(10.0);
        const double th0 = THETA_AWAL[j];
        const HasilTheta r = cari_theta(s, satu(2), th0, 1.0);
        EXPECT_BITS_EQ(r.theta, th0);
        EXPECT_TRUE(r.gagal);
        // The last evaluation was the upper end of the previous pass.
        double tb = th0;
        for (int k = 1; k < pass[j]; ++k) tb = LANGKAH + tb;
        EXPECT_BITS_EQ(s.delta[1], tb) << th0;
    }
    double ujung = 0.0;
    for (int k = 0; k < 18; ++k) ujung = LANGKAH + ujung;
    EXPECT_BITS_EQ(ujung, D("1.570796326794896"));
}

TEST(CariTheta, BisectionFindsTheRoot) {
    Irisan s = dua_irisan(0.5);  // residual 0.5 − sin θ
    const HasilTheta r = cari_theta(s, satu(2), 0.0, 1.0);
    EXPECT_FALSE(r.gagal);
    EXPECT_NEAR(r.theta, std::asin(0.5), 1e-4);
    // The record holds the returned θ and its thrust line.
    EXPECT_BITS_EQ(s.delta[1], r.theta);
    Irisan ulang = s;
    const double res = residu_momen(ulang, 1.0);
    EXPECT_TRUE(sama_bit(ulang.z, s.z));
    EXPECT_LE(std::fabs(res), 1e-4);
    EXPECT_BITS_EQ(s.delta[0], 0.0);
    EXPECT_BITS_EQ(s.delta[2], 0.0);
}

TEST(CariTheta, WideningStopsAtTheBestEnd) {
    // |residual| = 1 + √2·(1 − cos(θ + π/4)) > 0, smallest at θ = −π/4: no sign change,
    // and widening stops once neither end improves.
    Irisan s = dua_irisan(-1.0 - std::sqrt(2.0), std::atan(2.0));
    const HasilTheta r = cari_theta(s, satu(2), 0.0, 1.0);
    EXPECT_FALSE(r.gagal);
    double ta = 0.0, terbaik = 0.0;
    while (ta - LANGKAH > -PI / 4.0 - LANGKAH / 2.0) {
        ta = ta - LANGKAH;
        terbaik = ta;
    }
    EXPECT_BITS_EQ(r.theta, terbaik);
    // The last evaluation was an upper end, not the returned θ.
    EXPECT_GT(s.delta[1], 0.0);
    EXPECT_NE(bits(s.delta[1]), bits(r.theta));
}

TEST(CariTheta, NaNResidualIsNoSolution) {
    // Every residual NaN: no θ was measured, so none is reported as found.
    Irisan s = dua_irisan(NaN);
    const HasilTheta r = cari_theta(s, satu(2), 0.3, 1.0);
    EXPECT_TRUE(r.gagal);
    EXPECT_BITS_EQ(r.theta, 0.3);
}

// The inclination search takes the residuals its next steps may ask for four at a time
// where the inclinations fall into few runs (Spencer's one; here also a function of three
// runs, and one that varies everywhere, which goes one at a time): it gives the one-at-a-time
// search's result and leaves its record (inclinations, thrust line, forces), bit for bit;
// from every start, with crest slices in tension ending the thrust line or not, and at a
// factor of zero, where the steps fail as they did.
TEST(CariTheta, LanesGiveTheStepByStepSearch) {
    // Records whose forces the force search sets first, and records of two slices whose
    // residual is set by hand (0.5 − sin θ; one that never changes sign; one that stops
    // widening; NaN everywhere).
    std::vector<std::pair<Irisan, bool>> asal;
    for (int n : {3, 6, 24}) {
        Lereng L = lereng_homogen(n);
        for (int i = 0; i < n; ++i) {
            L.s.M_perm[i] = 0.7 * i;
            L.s.M_perk[i] = 3.0 + i;
            L.s.M_var[i] = -1.5;
        }
        asal.emplace_back(L.s, true);
    }
    asal.emplace_back(irisan_lengkap(), true);
    asal.emplace_back(dua_irisan(0.5), false);
    asal.emplace_back(dua_irisan(10.0), false);
    asal.emplace_back(dua_irisan(-1.0 - std::sqrt(2.0), std::atan(2.0)), false);
    asal.emplace_back(dua_irisan(NaN), false);
    int banyak = 0;
    for (std::size_t a = 0; a < asal.size(); ++a) {
        Irisan dasar = asal[a].first;
        double F = 1.0;
        if (asal[a].second) F = cari_F_gaya(dasar).F.value_or(1.0);
        const int n = dasar.n;
        std::vector<double> tiga(static_cast<std::size_t>(n) + 1, 1.0), semua = tiga;
        for (int j = 0; j <= n; ++j) {
            tiga[static_cast<std::size_t>(j)] = j < n / 3 ? 0.5 : (j < 2 * n / 3 ? 1.0 : 0.75);
            semua[static_cast<std::size_t>(j)] = std::sin(PI * j / n);
        }
        for (const std::vector<double>& fungsi : {satu(n), tiga, semua})
            for (double th0 : {0.0, 0.3, -0.2, 1.45})
                for (bool puncak : {false, true})
                    for (double FF : {F, 0.0}) {
                        Irisan cepat = dasar, urut = dasar;
                        const AturanTarik aturan{.puncak = puncak};
                        HasilTheta r{}, u{};
                        bool gagal_r = false, gagal_u = false;
                        try {
                            r = cari_theta(cepat, fungsi, th0, FF, FAKTOR, aturan);
                        } catch (const kavreno::ZeroDivisionError&) {
                            gagal_r = true;
                        }
                        try {
                            u = _cari_theta_urut(urut, fungsi, th0, FF, FAKTOR, aturan);
                        } catch (const kavreno::ZeroDivisionError&) {
                            gagal_u = true;
                        }
                        ASSERT_EQ(gagal_r, gagal_u) << a;
                        EXPECT_BITS_EQ(r.theta, u.theta) << a << " " << th0 << " " << puncak << " " << FF;
                        EXPECT_EQ(r.gagal, u.gagal) << a;
                        EXPECT_TRUE(keadaan_sama(cepat, urut)) << a << " " << th0 << " " << puncak << " " << FF;
                        banyak += !gagal_r && !r.gagal;
                    }
    }
    EXPECT_GE(banyak, 40);
}

// The searches take the record's trigonometric values from its cache, checked once and then
// brought up to date as only the inclinations change: a cache left over from other
// inclinations, slice angles or friction angles changes nothing.
TEST(CariTheta, SearchesIgnoreACacheOfOtherAngles) {
    Lereng L = lereng_homogen(6);
    for (int j = 1; j < 6; ++j) L.s.delta[j] = 0.05 * j;
    for (int i = 0; i < 6; ++i) {  // moments of every group, so that F and the factors count
        L.s.M_perm[i] = 0.7 * i;
        L.s.M_perk[i] = 3.0 + i;
        L.s.M_var[i] = -1.5;
    }
    const std::vector<std::function<void(Irisan&)>> basi{
        [](Irisan& s) { s.delta[3] = 0.4; },
        [](Irisan& s) { s.alpha[2] = s.alpha[2] + 0.1; },
        [](Irisan& s) { s.phi[1] = 0.1; },
    };
    Irisan segar_F = L.s, segar_th = L.s;
    const HasilFGaya F0 = cari_F_gaya(segar_F);
    ASSERT_TRUE(F0.F.has_value());
    segar_th.E = segar_F.E;  // the forces at the factor found, so that the thrust line counts
    const HasilTheta th0 = cari_theta(segar_th, satu(6), 0.1, *F0.F, FAKTOR);
    for (std::size_t k = 0; k < basi.size(); ++k) {
        // A record whose cache was filled for angles it no longer has.
        Irisan s = L.s;
        basi[k](s);
        _trig(s);
        s.alpha = L.s.alpha;
        s.phi = L.s.phi;
        s.delta = L.s.delta;
        Irisan t = s;
        const HasilFGaya F1 = cari_F_gaya(s);
        ASSERT_TRUE(F1.F.has_value()) << k;
        EXPECT_BITS_EQ(*F1.F, *F0.F) << k;
        EXPECT_TRUE(keadaan_sama(s, segar_F)) << k;
        t.E = segar_F.E;
        const HasilTheta th1 = cari_theta(t, satu(6), 0.1, *F0.F, FAKTOR);
        EXPECT_BITS_EQ(th1.theta, th0.theta) << k;
        EXPECT_EQ(th1.gagal, th0.gagal) << k;
        EXPECT_TRUE(keadaan_sama(t, segar_th)) << k;
        // The thrust line the search leaves is the plain residual's at its last inclinations.
        Irisan polos = t;
        residu_momen(polos, *F0.F, FAKTOR);
        EXPECT_TRUE(sama_bit(polos.z, t.z)) << k;
        // What the search leaves in the cache is the library's for the record's last angles:
        // the interfaces' values as they stand, the force values once they are asked for.
        for (int j = 0; j <= 6; ++j) EXPECT_BITS_EQ(t._trig_cache->nilai.sd[j], std::sin(t.delta[j])) << k << " " << j;
        const NilaiTrig& c = _trig(t);
        for (int i = 0; i < 6; ++i) {
            EXPECT_BITS_EQ(c.car[i], std::cos(t.alpha[i] - t.delta[i + 1])) << k << " " << i;
            EXPECT_BITS_EQ(c.sal[i], std::sin(t.alpha[i] - t.delta[i])) << k << " " << i;
            EXPECT_BITS_EQ(c.tf[i], std::tan(t.phi[i])) << k << " " << i;
            EXPECT_BITS_EQ(c.sa[i], std::sin(t.alpha[i])) << k << " " << i;
        }
        for (int j = 0; j <= 6; ++j) EXPECT_BITS_EQ(c.sd[j], std::sin(t.delta[j])) << k << " " << j;
    }
}

// ---------------------------------------------------------------------------------------
// Rigorous iteration and the geotextile-factor bisection
// ---------------------------------------------------------------------------------------

TEST(LoopRigorous, MAlphaFailureInTheFirstIteration) {
    Irisan s = irisan_nol(3, 0.1);
    s.alpha[2] = -1.5;
    const HasilLoop r = _loop_rigorous(s, satu(3), 0.2, false, {}, 3.25);
    EXPECT_BITS_EQ(r.F, 3.25);
    EXPECT_BITS_EQ(r.theta, 0.2);
    EXPECT_TRUE(r.gagal);
    EXPECT_TRUE(r.gagal_ma);
    EXPECT_BITS_EQ(s.delta[1], 0.2);
    EXPECT_BITS_EQ(s.delta[2], 0.2);
}

TEST(LoopRigorous, AnIterationIsAForceSolveThenAnInclinationSearch) {
    Lereng L = lereng_homogen();
    const std::vector<double> f = satu(20);
    Irisan s = L.s;
    const HasilLoop r = _loop_rigorous(s, f, 0.0, false);
    ASSERT_FALSE(r.gagal);
    ASSERT_FALSE(r.gagal_ma);

    // By hand, one iteration from the solution: δ = θ, the F solve, the θ search.
    Irisan tangan = L.s;
    for (int i = 1; i < 20; ++i) tangan.delta[i] = r.theta;
    const HasilFGaya hf = cari_F_gaya(tangan);
    const HasilTheta ht = cari_theta(tangan, f, r.theta, *hf.F);
    ASSERT_LE(std::fabs(*hf.F - r.F), 1e-4);
    ASSERT_LE(std::fabs(ht.theta - r.theta), 1e-5);
    // ...so the iteration started there stops after that one iteration, in the same state.
    Irisan lagi = L.s;
    const HasilLoop r2 = _loop_rigorous(lagi, f, r.theta, false, {}, r.F);
    EXPECT_BITS_EQ(r2.F, *hf.F);
    EXPECT_BITS_EQ(r2.theta, ht.theta);
    EXPECT_FALSE(r2.gagal);
    EXPECT_TRUE(keadaan_sama(lagi, tangan));
    // E belongs to the inclinations the iteration started from, δ and z to the new θ.
    EXPECT_LE(std::fabs(lagi.E[0]), 1e-4);
    for (int i = 1; i < 20; ++i) EXPECT_BITS_EQ(lagi.delta[i], r2.theta);
}

namespace {

// A stand-in for a run of the rigorous iteration: converges when `lulus` says so for the
// current geotextile factor, and marks the record so that its state can be traced.
struct JalanPalsu {
    Irisan& s;
    std::function<bool(double)> lulus;
    std::vector<double> lam, F0;
    HasilLoop operator()(double F) {
        lam.push_back(s.k_geo);
        F0.push_back(F);
        const double nomor = static_cast<double>(lam.size());
        s.E[0] = nomor;
        s.z[1] = s.k_geo;
        return {10.0 + nomor, 0.01 * nomor, !lulus(s.k_geo), !lulus(s.k_geo)};
    }
};

}  // namespace

TEST(BiseksiGeo, ReturnsTheLastConvergedRun) {
    struct Kasus {
        const char* nama;
        std::function<bool(double)> lulus;
        int jalan;
        double lam;
        bool gagal;
    };
    const Kasus kasus[] = {
        {"every run converges", [](double) { return true; }, 9, D("0.99609375"), false},
        {"only lambda 0 converges", [](double l) { return l == 0.0; }, 9, 0.0, false},
        {"converges up to 0.3", [](double l) { return l <= 0.3; }, 9, 0.296875, false},
        {"only the second run converges", [](double l) { return l == 0.5; }, 9, 0.5, false},
        {"lambda 0 and 0.5 fail", [](double) { return false; }, 2, 0.5, true},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        Irisan s = irisan_nol(2, 0.1);
        JalanPalsu jalan{s, k.lulus, {}, {}};
        const HasilBiseksi b = _biseksi_geo(s, std::ref(jalan), 2.5);
        ASSERT_EQ(static_cast<int>(jalan.lam.size()), k.jalan);
        EXPECT_BITS_EQ(b.lam, k.lam);
        EXPECT_BITS_EQ(s.k_geo, k.lam);
        EXPECT_EQ(b.r.gagal, k.gagal);
        // The returned run is the one made at the returned λ, and the record is as it left it.
        std::size_t nomor = 0;
        for (std::size_t i = 0; i < jalan.lam.size(); ++i)
            if (bits(jalan.lam[i]) == bits(k.lam)) nomor = i + 1;
        EXPECT_BITS_EQ(b.r.F, 10.0 + nomor);
        EXPECT_BITS_EQ(s.E[0], static_cast<double>(nomor));
        EXPECT_BITS_EQ(s.z[1], k.lam);
        // λ 0 first, 0.5 after a failure; F carried from run to run, converged or not.
        EXPECT_BITS_EQ(jalan.lam[0], 0.0);
        EXPECT_BITS_EQ(jalan.F0[0], 2.5);
        for (std::size_t i = 1; i < jalan.lam.size(); ++i) EXPECT_BITS_EQ(jalan.F0[i], 10.0 + i);
    }
    // When only λ = 0 converges the halving still runs down to 1/256.
    Irisan s = irisan_nol(2, 0.1);
    JalanPalsu jalan{s, [](double l) { return l == 0.0; }, {}, {}};
    _biseksi_geo(s, std::ref(jalan), 1.0);
    EXPECT_BITS_EQ(jalan.lam.back(), D("0.00390625"));
}

// ---------------------------------------------------------------------------------------
// Drivers
// ---------------------------------------------------------------------------------------

TEST(Spencer, TextbookSlope) {
    // A dry homogeneous slope: Spencer and Morgenstern-Price (half-sine) agree closely and
    // both lie above the force-only value with horizontal interslice forces.
    Lereng L = lereng_homogen();
    Irisan paksa = L.s;
    const double F_gaya = *cari_F_gaya(paksa).F;
    Irisan s = L.s;
    const HasilMetode sp = spencer(s);
    Irisan m = L.s;
    const HasilMetode mp = morgenstern_price(m, L.xb, 1);
    ASSERT_TRUE(sp.konvergen);
    ASSERT_TRUE(mp.konvergen);
    EXPECT_NEAR(sp.F, mp.F, 1e-3);
    EXPECT_GT(sp.F, F_gaya + 0.01);
    EXPECT_GT(mp.F, F_gaya + 0.01);
    EXPECT_GT(sp.theta, 0.0);  // interslice forces lean with the slope
    for (const auto& [h, r] : {std::pair{sp, &s}, std::pair{mp, &m}}) {
        EXPECT_EQ(h.kode, 0);
        EXPECT_EQ(h.percobaan, 1);
        EXPECT_BITS_EQ(h.lam, 1.0);
        EXPECT_BITS_EQ(r->k_geo, 1.0);
        EXPECT_BITS_EQ(r->delta[0], 0.0);
        EXPECT_BITS_EQ(r->delta[20], 0.0);
        EXPECT_LE(std::fabs(r->E[0]), 1e-4);  // force equilibrium at the solution
        Irisan ulang = *r;
        EXPECT_LE(std::fabs(residu_momen(ulang, h.F)), 1e-4);  // moment equilibrium
    }

    // Spencer's first trial is the rigorous iteration from θ = 0 and F = 0, and the
    // Morgenstern-Price constant function repeats it step for step.
    Irisan loop = L.s;
    const HasilLoop r = _loop_rigorous(loop, satu(20), 0.0, false);
    EXPECT_BITS_EQ(sp.F, r.F);
    EXPECT_BITS_EQ(sp.theta, r.theta);
    EXPECT_TRUE(keadaan_sama(s, loop));
    Irisan konstan = L.s;
    const HasilMetode mp0 = morgenstern_price(konstan, L.xb, 0);
    EXPECT_BITS_EQ(mp0.F, sp.F);
    EXPECT_BITS_EQ(mp0.theta, sp.theta);
    EXPECT_EQ(mp0.percobaan, 0);
    EXPECT_TRUE(keadaan_sama(konstan, s));
}

TEST(Spencer, DriversStopAtAnMAlphaFailure) {
    using Driver = std::function<HasilMetode(Irisan&)>;
    const std::vector<double> xb{0.0, 1.0, 2.0, 3.0}, h{0.0, 1.0, 1.0, 0.0};
    const std::pair<const char*, Driver> driver[] = {
        {"spencer", [](Irisan& s) { return spencer(s); }},
        {"morgenstern_price", [&](Irisan& s) { return morgenstern_price(s, xb, 3); }},
        {"janbu", [&](Irisan& s) { return janbu(s, xb, h); }},
    };
    for (const auto& [nama, d] : driver) {
        SCOPED_TRACE(nama);
        Irisan s = irisan_nol(3, 0.1);
        s.alpha[1] = -1.5;
        s.k_geo = 0.25;
        const HasilMetode r = d(s);
        EXPECT_FALSE(r.konvergen);
        EXPECT_EQ(r.kode, 2);
        EXPECT_BITS_EQ(r.F, 0.0);
        EXPECT_BITS_EQ(r.theta, 0.0);
        EXPECT_BITS_EQ(r.lam, 1.0);
        EXPECT_EQ(r.percobaan, 0);
        EXPECT_BITS_EQ(s.k_geo, 1.0);
    }
}

TEST(Spencer, DriversWithoutAnyValidTrial) {
    // No force at all: every F search gives up at 100.001 and every trial fails.
    using Driver = std::function<HasilMetode(Irisan&)>;
    const std::vector<double> xb{0.0, 1.0, 2.0}, h{1.0, 1.0, 1.0};
    const std::pair<const char*, Driver> driver[] = {
        {"spencer", [](Irisan& s) { return spencer(s); }},
        {"morgenstern_price", [&](Irisan& s) { return morgenstern_price(s, xb, 6); }},
        {"janbu", [&](Irisan& s) { return janbu(s, xb, h); }},
    };
    for (const auto& [nama, d] : driver) {
        SCOPED_TRACE(nama);
        Irisan s = irisan_nol(2, 0.1);
        s.k_geo = 0.25;
        const HasilMetode r = d(s);
        EXPECT_FALSE(r.konvergen);
        EXPECT_EQ(r.kode, 2);
        EXPECT_BITS_EQ(r.F, D("100.001"));
        EXPECT_BITS_EQ(r.lam, 1.0);
        EXPECT_EQ(r.percobaan, 0);
        EXPECT_BITS_EQ(s.k_geo, 1.0);
    }
}

TEST(Spencer, GeotextileFactorBisection) {
    // A geotextile pulling the mass back so hard that no F up to 100 balances it at full
    // strength: the trial is bisected and keeps the largest λ at which the iteration
    // converges, with the record in that run's state.
    Lereng L = lereng_homogen();
    L.s.ada_geo = true;
    L.s.Gx[10] = L.s.Rx[10] = 500.0;
    Irisan s = L.s;
    const HasilMetode h = spencer(s);
    ASSERT_TRUE(h.konvergen);
    EXPECT_EQ(h.percobaan, 1);
    EXPECT_GT(h.lam, 0.0);
    EXPECT_LT(h.lam, 1.0);
    EXPECT_BITS_EQ(h.lam * 256.0, std::floor(h.lam * 256.0));
    EXPECT_BITS_EQ(s.k_geo, h.lam);

    // The iteration converges from scratch at that λ, to the same numbers and state (the
    // start value of F cannot matter: θ moves far in the first iteration), and fails one
    // step of 1/256 higher.
    const auto jalan_pada = [&](double lam, Irisan& t) {
        t = L.s;
        t.k_geo = lam;
        return _loop_rigorous(t, satu(20), 0.0, false);
    };
    Irisan t;
    const HasilLoop r = jalan_pada(h.lam, t);
    EXPECT_FALSE(r.gagal);
    EXPECT_BITS_EQ(r.F, h.F);
    EXPECT_BITS_EQ(r.theta, h.theta);
    EXPECT_TRUE(keadaan_sama(s, t));
    EXPECT_TRUE(jalan_pada(h.lam + 1.0 / 256.0, t).gagal);

    // Without geotextiles in the model the failed trials are not bisected.
    Irisan tanpa = L.s;
    tanpa.ada_geo = false;
    EXPECT_FALSE(spencer(tanpa).konvergen);
}

TEST(MorgensternPrice, IntersliceFunctions) {
    const std::vector<double> xb{0.0, 1.0, 2.0, 3.0, 4.0};
    EXPECT_TRUE(sama_bit(fungsi_mp(xb, 0), {0.0, 1.0, 1.0, 1.0, 0.0}));
    EXPECT_TRUE(sama_bit(fungsi_mp(xb, 9), fungsi_mp(xb, 0)));
    const auto f1 = fungsi_mp(xb, 1);
    EXPECT_BITS_EQ(f1[0], 0.0);
    EXPECT_BITS_EQ(f1[2], 1.0);
    EXPECT_BITS_EQ(f1[4], 0.0);
    EXPECT_NEAR(f1[1], 0.5, 2e-16);
    EXPECT_NEAR(f1[3], 0.5, 2e-16);

    // The shapes at ξ = 0.25, 0.5, 0.75, to the six digits they are known by.
    const double tabel[7][3] = {{1, 1, 1},
                                {0.5, 1, 0.5},
                                {0.840896, 1, 0.840896},
                                {1, 0.633128, 0.166935},
                                {1, 0.892016, 0.6392},
                                {0.03806, 0.5, 0.96194},
                                {0.44169, 0.840896, 0.990346}};
    for (int j = 0; j <= 6; ++j) {
        const auto f = fungsi_mp(xb, j);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[i + 1], tabel[j][i], 1e-6) << "kind " << j << " at " << i;
    }

    // Boundaries within 1e-06 of an end get 0.
    const auto sempit = fungsi_mp({0.0, 5e-7, 2.0, 4.0 - 5e-7, 4.0}, 1);
    EXPECT_BITS_EQ(sempit[1], 0.0);
    EXPECT_BITS_EQ(sempit[3], 0.0);
    EXPECT_THROW(fungsi_mp({}, 1), kavreno::IndexError);

    EXPECT_EQ(urutan_mp(1), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(urutan_mp(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(urutan_mp(4), (std::vector<int>{4, 1, 2, 3, 5, 6}));
    EXPECT_EQ(urutan_mp(9), (std::vector<int>{9, 1, 2, 3, 4, 5, 6}));
}

TEST(MorgensternPrice, ReportsTheKindThatConverged) {
    Lereng L = lereng_homogen();
    for (int jenis : {3, 9}) {
        Irisan s = L.s;
        const HasilMetode h = morgenstern_price(s, L.xb, jenis);
        ASSERT_TRUE(h.konvergen);
        EXPECT_EQ(h.percobaan, jenis);
        // δ follows the kind's function at the solution's θ (the last evaluation).
        const auto f = fungsi_mp(L.xb, jenis);
        for (int i = 1; i < 20; ++i) EXPECT_BITS_EQ(s.delta[i], f[i] * h.theta);
    }
}

// ---------------------------------------------------------------------------------------
// Janbu
// ---------------------------------------------------------------------------------------

TEST(Janbu, AssumedThrustLine) {
    const std::vector<double> xb{0.0, 1.0, 2.0, 3.0, 4.0};  // ξ = 0, 0.25, 0.5, 0.75, 1
    const std::vector<double> h(5, 1.0);
    const double sepertiga = D("0.3333333333333333");
    struct Kasus {
        int varian;
        double z[5];
    };
    const double t = D("0.3666666666666667"), s3 = D("0.3");
    const Kasus kasus[] = {
        {2, {t, NaN, NaN, NaN, s3}},
        {3, {sepertiga, t, NaN, s3, sepertiga}},
        {4, {sepertiga, NaN, D("0.25"), NaN, sepertiga}},
        {1, {sepertiga, sepertiga, sepertiga, sepertiga, sepertiga}},
        {0, {sepertiga, sepertiga, sepertiga, sepertiga, sepertiga}},
        {5, {sepertiga, sepertiga, sepertiga, sepertiga, sepertiga}},
    };
    for (const auto& k : kasus) {
        Irisan s = Irisan::kosong(4);
        std::fill(s.delta.begin(), s.delta.end(), 0.5);
        janbu_garis_dorong(s, xb, h, k.varian);
        for (int i = 0; i < 5; ++i) {
            if (!std::isnan(k.z[i])) {
                EXPECT_BITS_EQ(s.z[i], k.z[i]) << "variant " << k.varian << " boundary " << i;
            }
            EXPECT_BITS_EQ(s.delta[i], 0.0);
        }
    }
    // A product with the third, not a division by 3; never below the slip surface.
    Irisan s = Irisan::kosong(4);
    janbu_garis_dorong(s, xb, {5.0, -2.0, 0.0, 5.0, 5.0}, 1);
    ASSERT_NE(bits(5.0 * sepertiga), bits(5.0 / 3.0));
    EXPECT_BITS_EQ(s.z[0], 5.0 * sepertiga);
    EXPECT_BITS_EQ(s.z[1], 0.0);
    EXPECT_BITS_EQ(s.z[2], 0.0);
}

TEST(Janbu, InclinationUpdate) {
    // One slice: nothing to decide.
    Irisan satu_irisan = irisan_nol(1, 0.2);
    satu_irisan.delta = {0.4, 0.4};
    EXPECT_TRUE(janbu_perbarui_delta(satu_irisan, 1.0));
    EXPECT_EQ(satu_irisan.delta, std::vector<double>(2, 0.0));

    // Every updated slice balances its moments with the thrust line held fixed.
    Lereng L = lereng_homogen(8);
    Irisan s = L.s;
    janbu_garis_dorong(s, L.xb, L.h, 1);
    const double F = *cari_F_gaya(s).F;
    const std::vector<double> z = s.z;
    ASSERT_TRUE(janbu_perbarui_delta(s, F));
    EXPECT_TRUE(sama_bit(s.z, z));
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(momen_antar(s, i), 0.0, 1e-9) << i;

    // A boundary without force keeps its δ and puts the line on the slip surface there.
    Irisan nol = irisan_nol(3, 0.1);
    nol.E = {2.0, 0.0, 1.0, 0.0};
    nol.z = {0.0, 0.4, 0.4, 0.0};
    nol.delta = {0.3, 0.3, 0.3, 0.3};
    EXPECT_TRUE(janbu_perbarui_delta(nol, 1.0));
    EXPECT_BITS_EQ(nol.z[1], 0.0);
    EXPECT_BITS_EQ(nol.delta[1], 0.3);
    EXPECT_NEAR(momen_antar(nol, 1), 0.0, 1e-12);

    // A moment the lever cannot supply: false, the lower boundaries already updated.
    Irisan tak = irisan_nol(3, 0.1);
    tak.E = {2.0, 1.0, 1.0, 0.0};
    tak.z = {0.0, 0.4, 0.4, 0.0};
    tak.delta = {0.3, 0.3, 0.3, 0.3};
    tak.M_tetap[1] = 50.0;
    EXPECT_FALSE(janbu_perbarui_delta(tak, 1.0));
    EXPECT_NE(bits(tak.delta[1]), bits(0.3));
    EXPECT_BITS_EQ(tak.delta[2], 0.3);
    EXPECT_BITS_EQ(tak.delta[3], 0.0);
    EXPECT_THROW(janbu_perbarui_delta(tak, 0.0), kavreno::ZeroDivisionError);
}

TEST(Janbu, UpdateInItsOrderOfOperations) {
    Irisan s = irisan_lengkap();
    const double F = 1.37;
    ASSERT_TRUE(janbu_perbarui_delta(s, F, FAKTOR));
    std::vector<double> delta(N_LENGKAP + 1, 0.0);
    for (int i = 0; i < N_LENGKAP - 1; ++i) {
        const double ta = std::tan(s.alpha[i]), w = s.b[i];
        const double dx = w / 2.0, dy = s.z[i + 1] + (w * ta) / 2.0;
        const double Rr = std::sqrt(dx * dx + dy * dy);
        double M = s.M_perm[i] * FAKTOR.k_perm;
        M = M + s.M_tetap[i];
        M = M + (s.M_perk[i] - s.M_geo[i]) / F;
        M = M + s.M_geo[i] * s.k_geo;
        M = M + s.M_var[i] * FAKTOR.k_var;
        const double lengan = ((s.z[i] - (w * ta) / 2.0) * std::cos(delta[i])) + (w * std::sin(delta[i])) / 2.0;
        const double mm = s.E[i] * lengan - M;
        const double q = mm / s.E[i + 1];
        ASSERT_LE(std::fabs(q), Rr);
        const double at = std::atan((2.0 * s.z[i + 1]) / w + ta);
        const double akar1 = at - std::asin(q / Rr);
        double akar2 = std::asin(q / Rr) + (at + PI);
        if (akar2 > PI) akar2 = akar2 - 2.0 * PI;
        delta[i + 1] = std::fabs(akar2) < std::fabs(akar1) ? akar2 : akar1;
        EXPECT_BITS_EQ(s.delta[i + 1], delta[i + 1]) << i;
    }
    EXPECT_BITS_EQ(s.delta[N_LENGKAP], 0.0);
}

TEST(Janbu, ArcSineAtTheEdgeOfFeasibility) {
    // |q| exceeds the lever Rr = 1 by one rounding step: feasible, and the inclination is
    // that of q/Rr = 1 (both roots −π/2, the first kept), not NaN.
    Irisan s = Irisan::kosong(2);
    s.b = {2.0, 2.0, 0.0};
    s.E = {0.0, 1.0, 0.0};
    s.M_tetap[0] = -std::nextafter(1.0, 2.0);
    EXPECT_TRUE(janbu_perbarui_delta(s, 1.0));
    EXPECT_BITS_EQ(s.delta[1], D("-1.5707963267948966"));
    s.M_tetap[0] = std::nextafter(1.0, 2.0);
    EXPECT_TRUE(janbu_perbarui_delta(s, 1.0));
    EXPECT_BITS_EQ(s.delta[1], D("1.5707963267948966"));
    s.M_tetap[0] = -1.0 - 1e-9;
    EXPECT_FALSE(janbu_perbarui_delta(s, 1.0));
}

TEST(Janbu, LoopStopsAtAnMAlphaFailure) {
    Irisan s = irisan_nol(3, 0.1);
    s.alpha[0] = -1.5;
    s.delta = {0.0, 0.2, 0.2, 0.0};
    const HasilJanbuLoop r = janbu_loop(s, 2.5);
    EXPECT_BITS_EQ(r.F, 2.5);
    EXPECT_FALSE(r.gagal);
    EXPECT_TRUE(r.g_ma);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(s.delta, (std::vector<double>{0.0, 0.2, 0.2, 0.0}));
}

TEST(Janbu, FirstTrialOnTheTextbookSlope) {
    Lereng L = lereng_homogen();
    Irisan s = L.s;
    const HasilMetode h = janbu(s, L.xb, L.h);
    ASSERT_TRUE(h.konvergen);
    EXPECT_EQ(h.kode, 0);
    EXPECT_EQ(h.percobaan, 1);
    EXPECT_BITS_EQ(h.lam, 1.0);
    EXPECT_BITS_EQ(h.theta, 0.0);
    EXPECT_BITS_EQ(s.k_geo, 1.0);
    // The record's forces belong to the returned F, its inclinations to one more update
    // from those forces, and its thrust line is variant 1.
    EXPECT_LE(std::fabs(s.E[0]), 1e-4);
    Irisan ulang = s;
    ASSERT_TRUE(janbu_perbarui_delta(ulang, h.F));
    EXPECT_TRUE(sama_bit(ulang.delta, s.delta));
    Irisan garis = L.s;
    janbu_garis_dorong(garis, L.xb, L.h, 1);
    EXPECT_TRUE(sama_bit(garis.z, s.z));
    // A rigorous line-of-thrust method lands close to Spencer on a homogeneous slope.
    Irisan sp = L.s;
    EXPECT_NEAR(h.F, spencer(sp).F, 0.01);
}

TEST(Janbu, TrialFiveStartsFromMorgensternPrice) {
    // On this slope the prescribed thrust lines of trials 1 to 4 cannot be honoured at
    // every slice; trial 5 starts from the Morgenstern-Price solution's δ and line of thrust.
    Lereng L = lereng_homogen(20, 10.0, 30.0, 5.0, 25.0);
    for (int v = 1; v <= 4; ++v) {
        Irisan t = L.s;
        janbu_garis_dorong(t, L.xb, L.h, v);
        const HasilJanbuLoop r = janbu_loop(t);
        ASSERT_TRUE(r.gagal || !r.ok) << v;
    }
    Irisan awal = L.s;
    const HasilMetode mp = morgenstern_price(awal, L.xb, 1);
    ASSERT_TRUE(mp.konvergen);
    residu_momen(awal, mp.F);
    Irisan tangan = L.s;
    tangan.delta = awal.delta;
    tangan.z = awal.z;
    tangan.delta[0] = tangan.delta[20] = 0.0;
    const HasilJanbuLoop r = janbu_loop(tangan);
    ASSERT_FALSE(r.gagal);

    Irisan s = L.s;
    const HasilMetode h = janbu(s, L.xb, L.h);
    EXPECT_TRUE(h.konvergen);
    EXPECT_EQ(h.percobaan, 5);
    EXPECT_BITS_EQ(h.lam, mp.lam);
    EXPECT_BITS_EQ(h.F, r.F);
    EXPECT_TRUE(keadaan_sama(s, tangan));
}

TEST(Janbu, GeotextileFactorBisection) {
    Lereng L = lereng_homogen();
    L.s.ada_geo = true;
    L.s.Gx[10] = L.s.Rx[10] = 500.0;
    Irisan s = L.s;
    const HasilMetode h = janbu(s, L.xb, L.h);
    ASSERT_TRUE(h.konvergen);
    EXPECT_GT(h.lam, 0.0);
    EXPECT_LT(h.lam, 1.0);
    EXPECT_BITS_EQ(h.lam * 256.0, std::floor(h.lam * 256.0));
    EXPECT_BITS_EQ(s.k_geo, h.lam);
    EXPECT_LE(std::fabs(s.E[0]), 1e-4);
}

namespace {

struct JanbuPalsu {
    Irisan& s;
    std::function<bool(double)> konvergen, mungkin;
    std::vector<double> lam;
    HasilJanbuLoop operator()(double F) {
        lam.push_back(s.k_geo);
        const double nomor = static_cast<double>(lam.size());
        s.z[1] = nomor;
        return {F + 1.0, !konvergen(s.k_geo), true, mungkin(s.k_geo)};
    }
};

}  // namespace

TEST(BiseksiJanbu, BoundsMoveOnConvergenceAlone) {
    auto selalu = [](double) { return true; };
    auto tidak = [](double) { return false; };
    struct Kasus {
        const char* nama;
        std::function<bool(double)> konvergen, mungkin;
        int jalan;
        double lam;
        bool gagal, ok;
    };
    const Kasus kasus[] = {
        {"every run converges", selalu, selalu, 9, D("0.99609375"), false, true},
        {"the line is impossible above 0", selalu, [](double l) { return l == 0.0; }, 9, D("0.99609375"), false,
         false},
        {"only lambda 0 converges", [](double l) { return l == 0.0; }, selalu, 9, 0.0, false, true},
        {"0 and 0.5 converge, line impossible", selalu, tidak, 2, 0.5, false, false},
        {"0 and 0.5 fail", tidak, selalu, 2, 0.5, true, true},
        {"from 0.5 up to 0.7", [](double l) { return l != 0.0 && l <= 0.7; }, selalu, 9, 0.69921875, false, true},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        Irisan s = irisan_nol(2, 0.1);
        JanbuPalsu jalan{s, k.konvergen, k.mungkin, {}};
        const HasilBiseksiJanbu b = _biseksi_janbu(s, std::ref(jalan), 3.0);
        ASSERT_EQ(static_cast<int>(jalan.lam.size()), k.jalan);
        EXPECT_BITS_EQ(b.lam, k.lam);
        EXPECT_BITS_EQ(s.k_geo, k.lam);
        EXPECT_EQ(b.r.gagal, k.gagal);
        EXPECT_EQ(b.r.ok, k.ok);
        std::size_t nomor = 0;
        for (std::size_t i = 0; i < jalan.lam.size(); ++i)
            if (bits(jalan.lam[i]) == bits(k.lam)) nomor = i + 1;
        EXPECT_BITS_EQ(b.r.F, 3.0 + static_cast<double>(nomor));
        EXPECT_BITS_EQ(s.z[1], static_cast<double>(nomor));
    }
}
