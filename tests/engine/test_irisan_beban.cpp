#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/irisan_beban.hpp"
#include "engine/serial.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using kavreno::test::pesan;
using namespace kavreno::engine;
using kavreno::test::D;

namespace {

// A small xorshift generator of numbers in [0, 1): the same sequence on every machine.
struct Acak {
    std::uint64_t s;
    double operator()() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<double>(s >> 11) * 0x1p-53;
    }
};

using P = std::optional<std::pair<double, double>>;
constexpr std::optional<double> NONE;

Beban beban(double x1, double x2, double q1, double q2, double qh = 0.0, std::optional<double> lebar = {},
            std::optional<double> z = {}, std::pair<double, double> kk = {1.0, 1.0}, P hd = {}) {
    Beban b(x1, x2, q1, q2);
    b.qh = qh;
    b.lebar = lebar;
    b.z = z;
    b.kk = kk;
    b.hd = hd;
    return b;
}

BebanEfektif efektif(double x1, double x2, double q1, double q2, double qh, std::optional<double> z,
                     std::optional<double> lebar, KkBeban kk, P hd) {
    return {x1, x2, q1, q2, qh, z, lebar, kk, hd};
}

void expect_sama(const BebanEfektif& a, const BebanEfektif& e, int baris) {
    SCOPED_TRACE("row " + std::to_string(baris));
    EXPECT_BITS_EQ(a.x1, e.x1);
    EXPECT_BITS_EQ(a.x2, e.x2);
    EXPECT_BITS_EQ(a.q1, e.q1);
    EXPECT_BITS_EQ(a.q2, e.q2);
    EXPECT_BITS_EQ(a.qh, e.qh);
    EXPECT_EQ(a.z, e.z);
    EXPECT_EQ(a.lebar, e.lebar);
    EXPECT_EQ(a.kk, e.kk);
    EXPECT_EQ(a.hd, e.hd);
}

Ring kotak(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Level ground at y = 0 over x in [-100, 300]; soil "A" (c = 10, phi = 30) from -50 up.
Model tanah_datar(double c = 10.0, double phi = 30.0) {
    Model m({{-100, 0}, {300, 0}});
    m.tanah.emplace("A", Tanah("A", 18, 20, c, phi));
    m.region.emplace_back(kotak(-100, -50, 300, 0), "A");
    return m;
}

const std::string DI_BAWAH = "The slip surface leaves the model below its bottom.";
const std::string TAK_MAMPAT = "The slip surface enters an incompressible subsoil.";

}  // namespace

// --- effective loads -------------------------------------------------------------------

TEST(BebanEfektif, CompletedAndOrientedLeftToRight) {
    Model m({{0, 0}, {10, 0}});
    Beban variabel = beban(2, 1, 7, 8, 0, {}, {}, {1.5, 0.0});
    variabel.variabel = true;
    m.beban = {
        Beban(0.0, 5.0, 20.0),
        beban(4.0, 10.0, 50.0, 50.0, 0.0, 2.0),
        beban(10.0, 4.0, 30.0, 10.0, 5.0, {}, {}, {1.35, 1.0}, std::pair{3.0, 1.0}),
        beban(9.0, 3.0, 1.0, 2.0, -4.0, 1.5, -2.0),  // right to left, no hd
        beban(6.0, 6.0, 100.0, 3.0),                  // a line load is never swapped
        beban(500.0, 400.0, 1.0, 2.0),                // far outside the section: kept in its place
        variabel,
    };
    const auto ef = _beban_efektif(m, {{0, 0}, {10, 0}});
    const KkBeban satu{1.0, 1.0, false};
    const BebanEfektif harap[] = {
        efektif(0.0, 5.0, 20.0, 20.0, 0.0, NONE, NONE, satu, {}),
        efektif(4.0, 10.0, 50.0, 50.0, 0.0, NONE, 2.0, satu, {}),
        efektif(4.0, 10.0, 10.0, 30.0, 5.0, NONE, NONE, {1.35, 1.0, false}, std::pair{1.0, 3.0}),
        efektif(3.0, 9.0, 2.0, 1.0, -4.0, -2.0, 1.5, satu, {}),
        efektif(6.0, 6.0, 100.0, 3.0, 0.0, NONE, NONE, satu, {}),
        efektif(400.0, 500.0, 2.0, 1.0, 0.0, NONE, NONE, satu, {}),
        efektif(1.0, 2.0, 8.0, 7.0, 0.0, NONE, NONE, {1.5, 0.0, true}, {}),
    };
    ASSERT_EQ(ef.size(), std::size(harap));
    for (std::size_t i = 0; i < ef.size(); ++i) expect_sama(ef[i], harap[i], static_cast<int>(i));

    m.beban.clear();
    EXPECT_TRUE(_beban_efektif(m, {}).empty());
}

TEST(BebanEfektif, VariableFlagSurvivesTheWorkerByteForm) {
    Model m({{0, 0}, {10, 0}});
    Beban v(1, 2, 3);
    v.variabel = true;
    m.beban = {v, Beban(4, 5, 6)};
    const Model k = muat_model(serialisasi_model(m));
    ASSERT_EQ(k.beban.size(), 2u);
    EXPECT_TRUE(k.beban[0].variabel);
    EXPECT_FALSE(k.beban[1].variabel);
}

// --- slip-surface elevation ----------------------------------------------------------

TEST(YBidang, SnapsToVerticesAndExtendsTheEnds) {
    const std::vector<Titik> tangga{{0, 0}, {5, 0}, {5, -3}, {10, -3}};
    const std::vector<Titik> miring{{0, 0}, {10, -5}};
    const std::vector<Titik> curam{{0, 0}, {0, -2}, {4, -6}};  // vertical first segment
    struct Baris {
        const std::vector<Titik>* pts;
        const char* x;
        double eps;
        const char* y;
    } tabel[] = {
        {&tangga, "5.004", 0.01, "0"},   // the first point of the step
        {&tangga, "4.996", 0.01, "0"},
        {&tangga, "5.02", 0.01, "-3"},   // beyond eps: the segment after the step
        {&tangga, "4.0", 0.01, "0"},
        {&tangga, "7.5", 0.01, "-3"},
        {&tangga, "12", 0.01, "-3"},     // right of the end: the last elevation
        {&tangga, "5.004", 0.001, "-3"},  // a smaller eps no longer snaps
        {&miring, "9.995", 0.01, "-5"},  // snapped, not interpolated
        {&miring, "9.98", 0.01, "-4.99"},
        {&miring, "-2", 0.01, "1.0"},    // the first segment's line extended to the left
        {&miring, "-0.005", 0.01, "0"},
        {&miring, "10.5", 0.01, "-5"},
        {&miring, "3.3", 0.0, "-1.65"},
        {&curam, "-1", 0.01, "0"},       // left of a vertical first segment: its first point
    };
    for (const Baris& b : tabel) EXPECT_BITS_EQ(y_bidang(*b.pts, D(b.x), b.eps), D(b.y)) << b.x;

    EXPECT_BITS_EQ(y_bidang({{2, 7}}, 100.0, 0.01), 7.0);
    EXPECT_BITS_EQ(y_bidang({{2, 7}}, -100.0, 0.01), 7.0);
    EXPECT_THROW(y_bidang({}, 1.0, 0.01), kavreno::IndexError);
}

// --- 2:1 spreading -------------------------------------------------------------------

TEST(BagiSebar, WidthPlusDepthNeverBelowOne) {
    Model m({{-10, 0}, {0, 0}, {10, 5}, {30, 5}});  // the ground rises from x = 0 to x = 10
    const std::vector<Titik> dalam4{{-10, -4}, {30, -4}};
    const std::vector<Titik> dalam03{{-10, -0.3}, {30, -0.3}};
    const std::vector<Titik> dalam3{{-10, -3}, {30, -3}};
    const std::vector<Titik> tangga{{-10, -1}, {20, -1}, {20, -4}, {30, -4}};
    struct Baris {
        const std::vector<Titik>* pts;
        std::optional<double> lebar, z;
        double xc;
        double harap;
    } tabel[] = {
        {&dalam4, NONE, NONE, -5, 1.0},     // a strip load is not spread, whatever the depth
        {&dalam4, NONE, 50.0, -5, 1.0},
        {&dalam4, 0.0, NONE, -5, 4.0},      // a footing of zero width is still a footing
        {&dalam03, 0.5, NONE, -5, 1.0},     // max(1.0, 0.8)
        {&dalam3, 2.0, NONE, -5, 5.0},
        {&dalam3, 2.0, NONE, 4, 7.0},       // the ground elevation at xc: 2 m above y = 0
        {&dalam3, 2.0, -2.0, 4, 3.0},       // a given level replaces the ground
        {&dalam3, 1.5, -5.0, -5, 1.0},      // buried 2 m below the slip surface
        {&dalam3, -2.0, NONE, -5, 1.0},     // a tie gives 1.0
        {&tangga, 2.0, 4.0, 20.004, 7.0},   // within tol_geo of a step: its first point
        {&tangga, 2.0, 4.0, 20.02, 10.0},
    };
    for (const Baris& b : tabel)
        EXPECT_BITS_EQ(_bagi_sebar(m, *b.pts, b.lebar, b.z, b.xc), b.harap) << b.xc;

    m.tol_geo = 0.001;  // the snapping distance is the model's tolerance
    EXPECT_BITS_EQ(_bagi_sebar(m, tangga, 2.0, 4.0, 20.004), 10.0);

    Model kosong({});
    EXPECT_BITS_EQ(_bagi_sebar(kosong, dalam3, 2.0, 1.0, 0), 6.0);  // the ground is not read
    EXPECT_THROW(_bagi_sebar(kosong, dalam3, 2.0, NONE, 0), kavreno::IndexError);
    EXPECT_THROW(_bagi_sebar(m, {}, 2.0, 1.0, 0), kavreno::IndexError);
}

// --- seismic height factors --------------------------------------------------------------

TEST(FaktorSebaran, NbLinearAndBrokenLine) {
    const GempaSebaran lurus{"nb", "trapezoid", 2.0, 1.0};
    const GempaSebaran patah{"nb", "polygonal", 2.0, 1.0};
    const GempaSebaran patah2{"nb", "polygonal", 0.7, 1.9};
    const GempaSebaran lurus2{"nb", "anything", 0.7, 1.9};
    const GempaSebaran patah3{"nb", "polygonal", 2.96, 0.35};
    const GempaSebaran satu{"nb", "polygonal", 1.0, 1.0};
    struct Baris {
        const GempaSebaran* s;
        double h, H;
        const char* f;
    } tabel[] = {
        {&lurus2, 0.0, 10, "1"},            // at the base level: no amplification, not b
        {&lurus2, -3.0, 10, "1"},
        {&patah2, 0.0, 10, "1"},
        {&lurus2, 5.0, 1e-9, "1"},          // a section without height
        {&lurus2, 5.0, 0.5e-9, "1"},
        {&lurus, 2.5, 10, "1.25"},
        {&lurus2, 1e-6, 10, "1.89999988"},  // just above the base: close to b
        {&lurus, 15, 10, "2"},              // clamped to the top
        {&lurus2, 15, 10, "0.7"},           // b + (a - b)
        {&patah2, 15, 10, "0.6999999999999998"},  // t + ((a - t) * 0.4) / 0.4
        {&patah, 3, 10, "1.1666666666666665"},
        {&patah, 8, 10, "1.6666666666666667"},
        {&patah3, 6, 10, "1.2200000000000002"},  // r = 0.6 takes the lower branch
        {&patah3, 8, 10, "2.0900000000000003"},
        {&satu, 0.3, 10, "1"},
        {&satu, 9.7, 10, "1"},
    };
    for (const Baris& b : tabel) {
        const auto [fh, fv] = _faktor_sebaran(*b.s, b.h, b.H);
        EXPECT_BITS_EQ(fh, D(b.f)) << b.s->bentuk << " h=" << b.h;
        EXPECT_BITS_EQ(fv, fh);
    }
}

TEST(FaktorSebaran, JtgOnlyAbove20mAndOnlyKh) {
    const GempaSebaran jtg{"jtg", "", 7.0, 9.0};  // shape and numbers are not read
    struct Baris {
        double h, H;
        const char* fh;
    } tabel[] = {
        {15, 15, "1"}, {30, 20, "1"},  {20, 40, "1"},   {-5, 30, "1"},
        {30, 30, "1.6"}, {50, 30, "1.6"}, {45.5, 45.5, "1.6"}, {1e6, 1e6, "1.6"},
        {25, 30, "1.3"},
    };
    for (const Baris& b : tabel) {
        const auto [fh, fv] = _faktor_sebaran(jtg, b.h, b.H);
        EXPECT_BITS_EQ(fh, D(b.fh)) << "h=" << b.h << " H=" << b.H;
        EXPECT_BITS_EQ(fv, 1.0);
    }
    for (const char* jenis : {"NB", "other", ""}) {
        const auto [fh, fv] = _faktor_sebaran(GempaSebaran{jenis, "polygonal", 3.0, 2.0}, 5, 10);
        EXPECT_BITS_EQ(fh, 1.0) << jenis;
        EXPECT_BITS_EQ(fv, 1.0) << jenis;
    }
}

// --- slice strength ------------------------------------------------------------------

TEST(CphiIrisan, MeanOfTheSubSegmentMidpoints) {
    // d = (200 - 0) / 200 = 1: a slice 3 m wide has three sub-segments.
    const Model m = tanah_datar(0.1, 30.0);
    const auto [c, phi, nsub] = cphi_irisan(m, {{0, -1}, {3, -1}}, 0, 0, 200, 1);
    EXPECT_EQ(nsub, 3);
    EXPECT_BITS_EQ(c, D("0.10000000000000002"));
    EXPECT_BITS_EQ(phi, D("0.5235987755982988"));

    // Half in c = 10 / phi = 16, half in c = 20 / phi = 28: phi is the mean of the
    // angles in radians, summed in turn (the radians of the mean would end in ...25).
    Model dua({{-10, 0}, {20, 0}});
    dua.tanah.emplace("A", Tanah("A", 18, 20, 10, 16));
    dua.tanah.emplace("B", Tanah("B", 18, 20, 20, 28));
    dua.region.emplace_back(kotak(-10, -20, 2, 0), "A");
    dua.region.emplace_back(kotak(2, -20, 20, 0), "B");
    const auto [c2, phi2, n2] = cphi_irisan(dua, {{0, -5}, {4, -5}}, 0, 0, 200, 1);
    EXPECT_EQ(n2, 4);
    EXPECT_BITS_EQ(c2, 15.0);
    EXPECT_BITS_EQ(phi2, D("0.38397243543875254"));

    // Without regions there is no strength, and no failure.
    Model tanpa({{-10, 0}, {20, 0}});
    const auto [c3, phi3, n3] = cphi_irisan(tanpa, {{0, -5}, {4, -5}}, 0, 0, 200, 1);
    EXPECT_BITS_EQ(c3, 0.0);
    EXPECT_BITS_EQ(phi3, 0.0);
    EXPECT_EQ(n3, 4);

    // A toe that runs out above the ground: midpoints at 0.75, 0.25, -0.25, -0.75; the
    // two above the ground add nothing but still count.
    const Model m10 = tanah_datar(10.0, 30.0);
    const auto [c4, phi4, n4] = cphi_irisan(m10, {{0, 1}, {4, -1}}, 0, 0, 200, 1);
    EXPECT_EQ(n4, 4);
    EXPECT_BITS_EQ(c4, 5.0);
}

TEST(CphiIrisan, TensionCrackZoneIsTheRightHalfOfTheSlices) {
    Model m = tanah_datar(10.0, 30.0);
    m.retak = 2.0;
    struct Baris {
        std::size_t i, n;
        double dalam;
        bool kuat;
    } tabel[] = {
        {3, 5, 1.5, false}, {3, 5, 2.5, true},  {4, 5, 1.5, false}, {2, 5, 1.5, true},
        {10, 20, 1.5, false}, {19, 20, 1.5, false}, {9, 20, 1.5, true}, {10, 20, 2.5, true},
        {10, 20, 1.995, true},   // within tol_geo of the crack depth
        {10, 20, 1.985, false},
    };
    for (const Baris& b : tabel) {
        std::vector<Titik> pts;
        for (std::size_t k = 0; k <= b.n; ++k) pts.push_back({static_cast<double>(k), -b.dalam});
        const auto [c, phi, nsub] = cphi_irisan(m, pts, b.i, 0, static_cast<double>(b.n), b.n);
        EXPECT_BITS_EQ(c, b.kuat ? 10.0 : 0.0) << "i=" << b.i << " n=" << b.n << " depth=" << b.dalam;
    }
    m.retak = 0.0;
    const auto [c, phi, nsub] = cphi_irisan(m, {{0, -1.5}, {1, -1.5}}, 0, 0, 1, 1);
    EXPECT_BITS_EQ(c, 10.0);
}

TEST(CphiIrisan, RigidBodyCountsAsItIsAndSetsTheFlag) {
    Model m = tanah_datar(10.0, 30.0);
    Tanah kaku("K", 25, 25, 200, 40);
    kaku.kaku = true;
    kaku.folia = std::array{0.0, 90.0, 1.0, 1.0};
    m.tanah.emplace("K", kaku);
    m.region.insert(m.region.begin(), Region(kotak(0, -1, 1, 0), "K"));
    m.retak = 2.0;
    // Slice 1 of 2 (in the crack zone), at 0.5 m depth, from x = 0 to 2: one
    // midpoint of two lies in the rigid body.
    const std::vector<Titik> pts{{-2, -0.5}, {0, -0.5}, {2, -0.5}};
    bool kena = false;
    const auto [c, phi, nsub] = cphi_irisan(m, pts, 1, 0, 200, 2, &kena);
    ASSERT_EQ(nsub, 2);
    EXPECT_TRUE(kena);
    EXPECT_BITS_EQ(c, 100.0);                     // 200 from the body, nothing from the crack zone
    EXPECT_BITS_EQ(phi, D("0.6981317007977318") / 2.0);
    EXPECT_NO_THROW(cphi_irisan(m, pts, 1, 0, 200, 2));  // no flag to set
    m.retak = 0.0;  // outside a crack the ordinary soil adds its own; the body's foliation still does not count
    EXPECT_BITS_EQ(std::get<0>(cphi_irisan(m, pts, 1, 0, 200, 2)), 105.0);

    // A later slice outside the body leaves a set flag set.
    cphi_irisan(m, pts, 0, 0, 200, 2, &kena);
    EXPECT_TRUE(kena);
    bool kena2 = false;
    cphi_irisan(m, pts, 0, 0, 200, 2, &kena2);
    EXPECT_FALSE(kena2);
    // Two midpoints in the body: the flag is set, not toggled.
    bool kena3 = false;
    const auto [c3, phi3, n3] = cphi_irisan(m, {{0, -0.5}, {1, -0.5}}, 0, 0, 100, 1, &kena3);
    ASSERT_EQ(n3, 2);
    EXPECT_TRUE(kena3);
    EXPECT_BITS_EQ(c3, 200.0);
}

TEST(CphiIrisan, FoliationAlongTheBase) {
    const double di_atas_45 = std::nextafter(45.0, 100.0);
    const double di_bawah_45 = std::nextafter(45.0, 0.0);
    // The fixtures' inclinations convert to exactly these angles.
    ASSERT_EQ(std::atan2(1.0, 1.0) * (180.0 / D("3.141592653589793")), 45.0);
    struct Baris {
        std::array<double, 2> batas;
        double dy;  // rise of the 1 m wide base
        bool dicermin;
        bool total;
        bool terpakai;
    } tabel[] = {
        {{60, 30}, 1, false, false, true},
        {{30, 60}, 1, false, false, true},
        {{45, 10}, 1, false, false, true},   // bounds are inclusive
        {{80, 45}, 1, false, false, true},
        {{di_atas_45, 60}, 1, false, false, false},
        {{10, di_bawah_45}, 1, false, false, false},
        {{60, 30}, -1, false, false, false},  // -45 degrees
        {{60, 30}, -1, true, false, true},    // mirrored: counts as +45
        {{60, 30}, 1, true, false, false},
        {{0, 30}, 0, false, false, true},
        {{0, 30}, 0, true, false, true},      // -0.0 lies within [0, 30]
        {{60, 30}, 1, false, true, false},    // a total-stress soil keeps its own strength
    };
    for (const Baris& b : tabel) {
        Model m = tanah_datar(10.0, 30.0);
        m.dicermin = b.dicermin;
        Tanah& t = m.tanah.at("A");
        t.folia = std::array{b.batas[0], b.batas[1], 5.0, 20.0};
        t.total = b.total;
        const auto [c, phi, nsub] = cphi_irisan(m, {{0, -10}, {1, -10 + b.dy}}, 0, 0, 200, 1);
        ASSERT_EQ(nsub, 1);
        EXPECT_BITS_EQ(c, b.terpakai ? 5.0 : 10.0) << b.batas[0] << ", " << b.batas[1] << " dy=" << b.dy;
        EXPECT_BITS_EQ(phi, D(b.terpakai ? "0.3490658503988659" : "0.5235987755982988"));
    }
}

TEST(CphiIrisan, BelowTheModelAndIncompressibleSubsoil) {
    Model m = tanah_datar(10.0, 30.0);  // soil from y = -50 to 0, x from -100 to 300
    // Below the lowest region, beyond the region tolerance.
    EXPECT_EQ(pesan([&] { cphi_irisan(m, {{0, -60}, {1, -60}}, 0, 0, 200, 1); }), DI_BAWAH);
    // Outside every region in x, but only 0.5e-6 below the ground: nothing, no failure.
    const auto [c, phi, n] = cphi_irisan(m, {{400, -0.5e-6}, {401, -0.5e-6}}, 0, 400, 600, 1);
    EXPECT_BITS_EQ(c, 0.0);
    EXPECT_EQ(pesan([&] { cphi_irisan(m, {{400, -2e-6}, {401, -2e-6}}, 0, 400, 600, 1); }), DI_BAWAH);
    // Just beyond the region tolerance below the bottom: the point 1e-6 above is held.
    const auto [c2, phi2, n2] = cphi_irisan(m, {{0, -50.0100004}, {1, -50.0100004}}, 0, 0, 200, 1);
    EXPECT_BITS_EQ(c2, 10.0);
    // Just beyond it above the top of a buried region under a void: the point below is held.
    Model rongga({{-100, 0}, {300, 0}});
    rongga.tanah.emplace("B", Tanah("B", 18, 20, 7, 25));
    rongga.region.emplace_back(kotak(-100, -50, 300, -5), "B");
    const auto [c3, phi3, n3] = cphi_irisan(rongga, {{0, -4.9899996}, {1, -4.9899996}}, 0, 0, 200, 1);
    EXPECT_BITS_EQ(c3, 7.0);
    EXPECT_EQ(pesan([&] { cphi_irisan(rongga, {{0, -4.98}, {1, -4.98}}, 0, 0, 200, 1); }), DI_BAWAH);

    // An incompressible soil under one midpoint of four fails the whole slice, inside
    // the crack zone too.
    Tanah keras("R", 22, 22, 0, 45);
    keras.tak_mampat = true;
    m.tanah.emplace("R", keras);
    m.region.insert(m.region.begin(), Region(kotak(3, -10, 4, 0), "R"));
    const std::vector<Titik> pts{{-4, -1}, {0, -1}, {4, -1}};
    EXPECT_EQ(pesan([&] { cphi_irisan(m, pts, 1, 0, 200, 2); }), TAK_MAMPAT);
    m.retak = 5.0;  // slice 1 of 2 lies in the crack zone, 1 m deep
    EXPECT_EQ(pesan([&] { cphi_irisan(m, pts, 1, 0, 200, 2); }), TAK_MAMPAT);
    const auto [c4, phi4, n4] = cphi_irisan(m, {{0, -1}, {2, -1}, {3, -1}}, 1, 0, 200, 2);
    EXPECT_BITS_EQ(c4, 0.0);  // the same depth in ordinary soil: the crack takes it
}

TEST(CphiIrisan, MalformedInputIsAClearError) {
    Model m = tanah_datar();
    m.region.emplace_back(kotak(400, -10, 500, 0), "missing");
    EXPECT_THROW(cphi_irisan(m, {{450, -1}, {451, -1}}, 0, 0, 600, 1), kavreno::KeyError);
    EXPECT_THROW(cphi_irisan(m, {{0, -1}, {1, -1}}, 1, 0, 200, 1), kavreno::IndexError);
    EXPECT_THROW(cphi_irisan(m, {{0, -1}}, 0, 0, 200, 1), kavreno::IndexError);
    Model tanpa_tanah = tanah_datar();
    tanpa_tanah.permukaan.clear();
    // A point outside every region needs the ground elevation, which is missing.
    EXPECT_THROW(cphi_irisan(tanpa_tanah, {{400, -1}, {401, -1}}, 0, 400, 600, 1), kavreno::IndexError);
}

// --- unfavourable loads --------------------------------------------------------------

namespace {

// Twelve 1 m slices: level from x = 0 to 6, then rising at 45 degrees to x = 12.
std::vector<Titik> bidang_uji() {
    std::vector<Titik> pts;
    for (int k = 0; k <= 12; ++k) pts.push_back({double(k), k <= 6 ? 0.0 : double(k - 6)});
    return pts;
}

BebanEfektif ef(double x1, double x2, double q1, double q2, double qh = 0.0, std::optional<double> z = {},
                std::optional<double> lebar = {}, P hd = {}) {
    return {x1, x2, q1, q2, qh, z, lebar, {1.35, 1.0, false}, hd};
}

// A strength operation that gives phi = 30 degrees (or phi_) everywhere and records
// which slices it was asked for.
struct KuatUji {
    double phi = D("0.5235987755982988");
    std::vector<std::size_t> diminta;
    KuatIrisan operator()(std::size_t j) {
        diminta.push_back(j);
        return {1.0, phi, 7};
    }
};

}  // namespace

TEST(TakMenguntungkan, CentroidPicksTheSlice) {
    const auto pts = bidang_uji();
    // Each load alone; the slice whose strength is asked for is the slice tested.
    struct Baris {
        const char* apa;
        BebanEfektif b;
        std::optional<std::size_t> j;
        bool tak;  // vertical loads: unfavourable on the 45-degree slices 6 to 11
    } tabel[] = {
        {"uniform strip on [2, 4]: centroid 3 on a boundary, the left slice", ef(2, 4, 5, 5), 2, false},
        {"triangle on [0, 9]", ef(0, 9, 0, 10), 5, false},
        {"straddles xlo: only [0, 4] counts", ef(-4, 4, 0, 8), 2, false},
        {"the same inside the soil: not clipped", ef(-4, 4, 0, 8, 0, -3.0), 1, false},
        {"surface load beyond xhi clipped to [10, 12]", ef(10, 20, 1, 1), 10, true},
        {"inside the soil beyond xhi: centroid 15", ef(10, 20, 1, 1, 0, -3.0), std::nullopt, false},
        {"wholly right of xhi: reversed extent, middle of [12, 14]", ef(14, 16, 5, 5), std::nullopt, false},
        {"wholly left of xlo", ef(-6, -2, 5, 5), std::nullopt, false},
        {"starts exactly at xhi", ef(12, 16, 5, 5), 11, true},
        {"line load at xlo", ef(0, 0, 5, 0), 0, false},
        {"line load at xhi", ef(12, 12, 5, 0), 11, true},
        {"line load on an inner boundary", ef(7, 7, 5, 0), 6, true},
        {"line load beyond xhi, on the surface", ef(12.5, 12.5, 5, 0), std::nullopt, false},
        {"line load left of xlo, inside the soil", ef(-1, -1, 5, 0, 0, -3.0), std::nullopt, false},
        {"qa = -qb: the middle of the extent", ef(2, 7, 5, -5), 4, false},
        {"opposite signs: centroid outside the load", ef(2, 4, 10, -12), 6, false},  // net upwards
    };
    for (const Baris& b : tabel) {
        KuatUji kuat;
        std::vector<std::optional<KuatIrisan>> cache;
        const auto flag = tak_menguntungkan(pts, {b.b}, 0, 12, kuat, cache);
        ASSERT_EQ(flag.size(), 1u) << b.apa;
        ASSERT_EQ(cache.size(), 12u) << b.apa;
        if (b.j) {
            ASSERT_EQ(kuat.diminta, std::vector<std::size_t>{*b.j}) << b.apa;
            EXPECT_TRUE(cache[*b.j].has_value()) << b.apa;
        } else {
            EXPECT_TRUE(kuat.diminta.empty()) << b.apa;
        }
        EXPECT_EQ(flag[0], b.tak) << b.apa;
    }
}

TEST(TakMenguntungkan, RunningFlagAndCache) {
    const auto pts = bidang_uji();
    const std::vector<BebanEfektif> beban{
        ef(14, 16, 5, 5),    // no slice, nothing before it: false
        ef(8, 9, 5, 5),      // slice 8 at 45 degrees: true
        ef(20, 20, 5, 0),    // no slice: the running flag, true
        ef(-6, -2, 5, 5),    // true again
        ef(1, 2, 5, 5),      // slice 1, level: false
        ef(-6, -2, 5, 5),    // false
        ef(8.2, 8.8, 9, 9),  // slice 8 again: cached
    };
    KuatUji kuat;
    std::vector<std::optional<KuatIrisan>> cache(12);
    cache[1] = KuatIrisan{0.0, D("0.5235987755982988"), 3};  // already known to the caller
    const auto flag = tak_menguntungkan(pts, beban, 0, 12, kuat, cache);
    EXPECT_EQ(flag, (std::vector<bool>{false, true, true, true, false, false, true}));
    EXPECT_EQ(kuat.diminta, std::vector<std::size_t>{8});
    EXPECT_EQ(std::get<2>(*cache[8]), 7);

    KuatUji tidak;
    std::vector<std::optional<KuatIrisan>> kosong;
    EXPECT_TRUE(tak_menguntungkan(pts, {}, 0, 12, tidak, kosong).empty());
    EXPECT_TRUE(tidak.diminta.empty());
    // No slices at all: every load takes the running flag.
    EXPECT_EQ(tak_menguntungkan({{0, 0}}, {ef(0, 0, 5, 0)}, 0, 0, tidak, kosong), std::vector<bool>{false});
}

TEST(TakMenguntungkan, InclinationOfTheResultant) {
    const auto pts = bidang_uji();
    // All on level slice 2 with phi = 30 degrees: a vertical load is favourable.
    struct Baris {
        const char* apa;
        BebanEfektif b;
        bool tak;
    } tabel[] = {
        {"vertical", ef(2.5, 2.5, 10, 0), false},
        {"horizontal towards +x: against the sliding", ef(2.5, 2.5, 0, 0, 10), false},
        {"horizontal towards -x", ef(2.5, 2.5, 0, 0, -10), true},
        {"line load: q2 not read", ef(2.5, 2.5, 0, 1000, -10), true},
        {"distributed: the mean of q1 and q2", ef(2.2, 2.8, 1, 39, -10), false},
        {"steeply inclined", ef(2.2, 2.8, 10, 10, -10), true},
        {"the mean of hd replaces qh", ef(2.2, 2.8, 0, 0, -10, {}, {}, std::pair{4.0, 6.0}), false},
        {"hd towards -x", ef(2.2, 2.8, 0, 0, 10, {}, {}, std::pair{-4.0, -6.0}), true},
        {"a footing load is tested as vertical", ef(2.5, 2.5, 0, 0, -10, {}, 1.0), false},
        {"no resultant at all", ef(2.5, 2.5, 0, 0, 0), false},
    };
    for (const Baris& b : tabel) {
        KuatUji kuat;
        std::vector<std::optional<KuatIrisan>> cache;
        EXPECT_EQ(tak_menguntungkan(pts, {b.b}, 0, 12, kuat, cache), std::vector<bool>{b.tak}) << b.apa;
    }

    // On a level base with th = 0, e = tan(phi) exactly: -1e-12 itself is not unfavourable.
    ASSERT_EQ(std::tan(-1e-12), -1e-12);
    for (auto [phi, tak] : {std::pair{-1e-12, false}, std::pair{std::nextafter(-1e-12, -1.0), true}}) {
        KuatUji kuat;
        kuat.phi = phi;
        std::vector<std::optional<KuatIrisan>> cache;
        EXPECT_EQ(tak_menguntungkan(pts, {ef(2.5, 2.5, 10, 0)}, 0, 12, kuat, cache), std::vector<bool>{tak});
    }
}

TEST(TakMenguntungkan, StrengthErrorsPropagate) {
    const auto pts = bidang_uji();
    std::vector<std::optional<KuatIrisan>> cache;
    EXPECT_EQ(pesan([&] {
                  tak_menguntungkan(pts, {ef(20, 20, 1, 0), ef(3, 4, 1, 1)}, 0, 12,
                                    [](std::size_t) -> KuatIrisan { throw kavreno::UserError(TAK_MAMPAT); }, cache);
              }),
              TAK_MAMPAT);

    // Through the real strength: the slice under the load lies below the model.
    Model m = tanah_datar();
    const std::vector<Titik> dalam{{0, -1}, {1, -60}, {2, -1}};
    bool kena = false;
    const std::function<KuatIrisan(std::size_t)> cphi = [&](std::size_t j) {
        return cphi_irisan(m, dalam, j, 0, 2, 2, &kena);
    };
    std::vector<std::optional<KuatIrisan>> c2;
    EXPECT_EQ(pesan([&] { tak_menguntungkan(dalam, {ef(0.2, 0.4, 1, 1)}, 0, 2, cphi, c2); }), DI_BAWAH);
}

// The height bounds a slice's base takes without the tangent hold every sample worked out
// with the library's tangent of the library's angle, and stay within a hair of their range:
// level, gentle, steep, falling and tiny rises, near zero and at large heights.
TEST(CphiIrisan, SampleHeightBoundsHoldEverySample) {
    Acak acak{0x9E3779B97F4A7C15ull};
    int diterima = 0, semua = 0;
    for (int u = 0; u < 20000; ++u) {
        const double skala = std::ldexp(1.0, static_cast<int>(acak() * 40) - 20);
        const double yl = (acak() - 0.5) * (u % 3 == 0 ? 1e6 : 50.0);
        const double b = (0.05 + acak() * 4) * (u % 5 == 0 ? skala : 1.0);
        double dy = (acak() - 0.5) * 2 * b * (u % 4 == 0 ? 9.0 : 1.5);
        if (u % 7 == 0) dy = (acak() - 0.5) * b * 1e-12;
        if (u % 11 == 0) dy = 0.0;
        const std::int64_t nsub = 1 + static_cast<std::int64_t>(acak() * 40);
        const double w = b / static_cast<double>(nsub);
        const double kh_b = static_cast<double>(nsub - 1) + 0.5;
        double ylo = 0, yhi = 0;
        ++semua;
        if (!_tinggi_sampel(yl, dy, b, w, kh_b, ylo, yhi)) continue;
        ++diterima;
        const double tan_a = std::tan(std::atan2(dy, b));
        double rendah = INFINITY, tinggi = -INFINITY;
        for (std::int64_t k = 0; k < nsub; ++k) {
            const double kh = static_cast<double>(k) + 0.5;
            const double yk = yl + (tan_a * kh) * w;
            ASSERT_LE(ylo, yk) << yl << " " << dy << " " << b << " " << nsub << " " << k;
            ASSERT_GE(yhi, yk) << yl << " " << dy << " " << b << " " << nsub << " " << k;
            rendah = std::min(rendah, yk);
            tinggi = std::max(tinggi, yk);
        }
        // Tight: the shortcut decides nearly every box that the samples' own range decides.
        const double celah = std::fabs(dy) * 0x1p-30 + 4 * (std::nextafter(std::fabs(yl) + std::fabs(dy), INFINITY) - (std::fabs(yl) + std::fabs(dy)));
        ASSERT_LE(rendah - ylo, celah) << yl << " " << dy << " " << b << " " << nsub;
        ASSERT_LE(yhi - tinggi, celah) << yl << " " << dy << " " << b << " " << nsub;
    }
    EXPECT_GT(diterima, semua / 2);
    EXPECT_LT(diterima, semua);  // steep rises are left to the tangent
}

// A base in one soil sums its soil's values once per sample: the same bits whatever counts
// and soils came before, below and beyond the kept sums' length.
TEST(CphiIrisan, OneSoilSumsAreThePlainRepeatedSums) {
    Model m({{-10, 0}, {600, 0}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 0.1, 16.3));
    m.tanah.emplace("B", Tanah("B", 18, 20, 0.7, 33.1));
    m.region.emplace_back(kotak(-10, -50, 300, 0), "A");
    m.region.emplace_back(kotak(300, -50, 600, 0), "B");
    const KonteksAnalisis konteks(m);
    const std::int64_t jumlah[] = {1, 7, 3, 300, 256, 257, 12, 255, 2, 40, 40, 9};
    int ke = 0;
    for (const std::int64_t n : jumlah)
        for (const double x0 : {0.0, 400.0, 100.0}) {
            const std::vector<Titik> pts{{x0, -5}, {x0 + 150, -6}};
            const auto [c, phi, k] = cphi_irisan(m, pts, 0, x0, x0 + 150, 1, nullptr, n);
            const Tanah& t = m.tanah.at(x0 < 300 ? "A" : "B");
            double cs = 0.0, ps = 0.0;
            for (std::int64_t j = 0; j < n; ++j) {
                cs = cs + t.c;
                ps = ps + t.phi * KE_RADIAN;
            }
            ASSERT_EQ(k, n);
            ASSERT_BITS_EQ(c, cs / static_cast<double>(n)) << n << " " << x0;
            ASSERT_BITS_EQ(phi, ps / static_cast<double>(n)) << n << " " << x0;
            ++ke;
        }
    EXPECT_EQ(ke, 36);
}

// Bases whose samples' whole box meets an edge but whose halves may each keep to one soil:
// close under a slanted face and nearly along it, across the boundary between two soils, in
// and out of the crack zone, over a foliated soil. With the search's context the strength is
// the bits (or the refusal) of every sample looked up on its own without one.
TEST(CphiIrisan, HalvesOfABaseAsEverySampleLookedUp) {
    Model m({{-10, 0}, {0, 0}, {20, 10}, {40, 10}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 4, 24));
    m.tanah.emplace("B", Tanah("B", 19, 21, 9, 31));
    m.tanah.at("B").folia = std::array<double, 4>{-10, 35, 1, 17};
    m.region.emplace_back(Ring{{-10, -10}, {25, -10}, {25, 10}, {20, 10}, {0, 0}, {-10, 0}}, "A");
    m.region.emplace_back(kotak(25, -10, 40, 10), "B");
    auto tanah = [](double x) { return x <= 0 ? 0.0 : x >= 20 ? 10.0 : x / 2; };
    Acak acak{0x2545F4914F6CDD1Dull};
    using Sidik = std::array<std::uint64_t, 3>;
    auto sidik = [&](const KonteksAnalisis* k, const std::vector<Titik>& pts, std::size_t i, std::size_t n,
                     std::int64_t nsub, bool& kena, std::string& galat) {
        try {
            const auto [c, phi, j] = cphi_irisan(k, m, pts, i, -10, 40, n, &kena, nsub);
            return Sidik{kavreno::test::bits(c), kavreno::test::bits(phi), static_cast<std::uint64_t>(j)};
        } catch (const kavreno::UserError& e) {
            galat = e.what();
            return Sidik{};
        }
    };
    int beda_tanah = 0, miring = 0;
    for (int u = 0; u < 6000; ++u) {
        m.retak = u % 3 == 0 ? 0.4 + acak() : 0.0;
        const double x0 = u % 2 == 0 ? 1 + acak() * 18 : 22 + acak() * 5;
        const double L = 0.1 + acak() * (u % 5 == 0 ? 6 : 2);
        // Along the face with a little tilt, or any inclination.
        const double kemiringan = u % 4 == 3 ? (acak() - 0.5) * 3 : 0.5 + (acak() - 0.5) * 0.3;
        const double y0 = tanah(x0) - (u % 3 == 1 ? acak() * 0.05 : acak() * 0.6);
        const Titik a{x0, y0}, b{x0 + L, y0 + kemiringan * L};
        const std::int64_t nsub = 2 + static_cast<std::int64_t>(acak() * 30);
        // The base as the right one of two slices (in the crack zone when the model has one),
        // or as the only one.
        const bool kanan = u % 2 == 1;
        const std::vector<Titik> pts = kanan ? std::vector<Titik>{{x0 - 1, y0 + 1}, a, b} : std::vector<Titik>{a, b};
        const std::size_t i = kanan ? 1 : 0, n = pts.size() - 1;
        bool kena_polos = false, kena_cepat = false;
        std::string galat_polos, galat_cepat;
        const Sidik polos = sidik(nullptr, pts, i, n, nsub, kena_polos, galat_polos);
        Sidik cepat;
        {
            const KonteksAnalisis konteks(m);
            cepat = sidik(&konteks, pts, i, n, nsub, kena_cepat, galat_cepat);
        }
        ASSERT_EQ(cepat, polos) << u << ": " << x0 << " " << y0 << " " << L << " " << kemiringan << " " << nsub;
        ASSERT_EQ(galat_cepat, galat_polos) << u;
        ASSERT_EQ(kena_cepat, kena_polos) << u;
        if (x0 < 25 && b.x > 25) ++beda_tanah;
        if (u % 4 != 3 && x0 < 19 && std::isfinite(b.y) && b.y > tanah(b.x) - 0.3) ++miring;
    }
    EXPECT_GT(beda_tanah, 400);
    EXPECT_GT(miring, 400);
}
