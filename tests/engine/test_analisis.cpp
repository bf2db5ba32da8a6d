#include "bits.hpp"
#include "engine/analisis.hpp"
#include "engine/cermin.hpp"
#include "engine/errors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kavreno::engine;

namespace {

Ring kotak(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A 1:2 slope 10 m high, rising to the right (the mass slides towards -x).
Model homogen() {
    Model m({{0, 0}, {10, 0}, {30, 10}, {50, 10}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 10, 30));
    m.region = {Region({{0, -20}, {50, -20}, {50, 10}, {30, 10}, {10, 0}, {0, 0}}, "A")};
    return m;
}

Model berlapis() {
    Model m = homogen();
    m.tanah.emplace("B", Tanah("B", 19, 21, 5, 25));
    m.region = {Region({{0, -5}, {50, -5}, {50, 10}, {30, 10}, {10, 0}, {0, 0}}, "A"),
                Region(kotak(0, -20, 50, -5), "B")};
    return m;
}

Model berair() {
    Model m = homogen();
    m.air = MukaAir({{0, -1}, {25, 3}, {50, 6}});
    return m;
}

Model beban_angkur() {
    Model m = homogen();
    m.beban = {Beban(35, 45, 20)};
    m.perkuatan.push_back({{"jenis", "angkur"}, {"x", 20.0}, {"y", 5.0}, {"sudut", 15.0}, {"gaya", 150.0},
                           {"jarak", 2.0}, {"arah", 1.0}});
    return m;
}

struct Lereng {
    const char* nama;
    std::function<Model()> buat;
};
const Lereng LERENG[] = {{"homogeneous", homogen}, {"layered", berlapis}, {"water table", berair},
                         {"surcharge and anchor", beban_angkur}};

const Lingkaran LINGKARAN{18, 24, 22};
const Poligon POLIGON{{{4.0, 0.0}, {12.0, -3.0}, {24.0, -1.0}, {34.0, 10.0}}};

}  // namespace

TEST(Analisis, MethodTable) {
    EXPECT_EQ(METODE.size(), 9u);
    EXPECT_EQ(METODE.front(), "bishop");
    EXPECT_EQ(METODE[6], "itfm_implicit");
    EXPECT_EQ(METODE.back(), "sarma");
}

TEST(Analisis, MirrorGivesTheSameFactorBitForBit) {
    for (const auto& l : LERENG) {
        const Model m = l.buat();
        for (const auto& metode : METODE) {
            const std::string k(metode);
            const Bidang bidang = k == "sarma" ? Bidang(POLIGON) : Bidang(LINGKARAN);
            const Hasil a = analisis(m, bidang, k);
            const auto [mc, bc] = cermin(m, bidang);
            const Hasil b = analisis(mc, bc, k);
            EXPECT_BITS_EQ(a.F, b.F) << l.nama << " " << k;
            EXPECT_EQ(a.konvergen, b.konvergen) << l.nama << " " << k;
            const Hasil c = analisis(m, bidang, k);
            EXPECT_BITS_EQ(a.F, c.F) << l.nama << " " << k << " (repeat)";
        }
    }
}

TEST(Analisis, MethodsAgreeOnAHomogeneousCircle) {
    const Model m = homogen();
    const Hasil bishop = analisis(m, LINGKARAN, "bishop");
    const Hasil fellenius = analisis(m, LINGKARAN, "fellenius");
    const Hasil spencer = analisis(m, LINGKARAN, "spencer");
    const Hasil mp = analisis(m, LINGKARAN, "morgenstern_price");
    ASSERT_TRUE(bishop.konvergen && fellenius.konvergen && spencer.konvergen && mp.konvergen);
    EXPECT_GE(bishop.F, fellenius.F);
    EXPECT_NEAR(spencer.F, bishop.F, 0.01 * bishop.F);
    EXPECT_NEAR(mp.F, bishop.F, 0.01 * bishop.F);
    EXPECT_NEAR(spencer.F, mp.F, 0.01 * mp.F);
    EXPECT_GT(bishop.F, 1.0);
    EXPECT_LT(bishop.F, 5.0);
    for (const auto& metode : METODE) {
        if (metode == "sarma") continue;
        const Hasil h = analisis(m, LINGKARAN, std::string(metode));
        EXPECT_TRUE(std::isfinite(h.F)) << metode;
    }
    const Hasil sarma = analisis(m, POLIGON, "sarma", 1, false);
    const Hasil spencer_p = analisis(m, POLIGON, "spencer");
    EXPECT_TRUE(std::isfinite(sarma.F));
    EXPECT_NEAR(sarma.F, spencer_p.F, 0.15 * spencer_p.F);
}

TEST(Analisis, FixedMessages) {
    const Model m = homogen();
    auto pesan = [&](const Bidang& b, const std::string& metode) -> std::string {
        try {
            analisis(m, b, metode);
        } catch (const kavreno::UserError& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(pesan(POLIGON, "bishop"), "Bishop and Fellenius / Petterson need a circular slip surface.");
    EXPECT_EQ(pesan(POLIGON, "fellenius"), "Bishop and Fellenius / Petterson need a circular slip surface.");
    EXPECT_EQ(pesan(LINGKARAN, "sarma"), "The Sarma method needs a polygonal slip surface.");
    EXPECT_EQ(pesan(LINGKARAN, "Sarma"), "Unknown method: Sarma");
    // The slice construction's own sentence comes before the method checks.
    EXPECT_EQ(pesan(Lingkaran{200, 0, 5}, "sarma"), "The circle does not cut the ground surface.");
}

namespace {

// An undrained slope (phi = 0, total stress, dry) and a deep circle leaving the ground
// steeply behind the crest, so that the crest boundaries carry tension.
Model tak_teralir() {
    Model m = homogen();
    Tanah t("A", 18, 18, 30, 0);
    t.total = true;
    m.tanah.clear();
    m.tanah.emplace("A", t);
    return m;
}
const Lingkaran LINGKARAN_DALAM{18.0, 22.0, 24.0};

// The centre of the circle through three points.
Titik pusat3(const Titik& a, const Titik& b, const Titik& c) {
    const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    return {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
            (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
}

// With phi = 0 the base normal forces point at the centre, so overall moment equilibrium
// about the centre leaves the factor sum(c*l*lever) / sum(W*(xm - xc)), with the lever d of
// the base chord for the rigorous methods and the radius for Bishop's arc.
struct Momen {
    double F_chord, F_arc, driving, resisting;
};
Momen momen_pusat(const Hasil& h) {
    const Irisan& s = h.irisan;
    const auto& t = *s.titik;
    const auto& meta = *s.meta;
    const int n = s.n;
    const Titik o = pusat3(t[0], t[n / 2], t[n]);
    const double R = std::hypot(t[0].x - o.x, t[0].y - o.y);
    double cld = 0.0, clr = 0.0, wx = 0.0, td = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = std::sqrt(R * R - (s.l[i] / 2.0) * (s.l[i] / 2.0));
        const double W = s.W[i] + s.Ft[i];  // the rigorous methods move W into the fixed group
        cld += s.c[i] * s.l[i] * d;
        clr += s.c[i] * s.l[i] * R;
        wx += W * (meta[i].xm - o.x);
        td += s.T[i] * d;
    }
    return {cld / std::fabs(wx), clr / std::fabs(wx), std::fabs(wx), td};
}

}  // namespace

TEST(Analisis, RigorousMethodsKeepMomentEquilibriumWithTensionAtTheCrest) {
    const Model m = tak_teralir();
    const Hasil bishop = analisis(m, LINGKARAN_DALAM, "bishop");
    ASSERT_TRUE(bishop.konvergen);
    const Momen mb = momen_pusat(bishop);
    EXPECT_NEAR(bishop.F, mb.F_arc, 1e-6 * mb.F_arc);
    for (const char* metode : {"spencer", "morgenstern_price"}) {
        const Hasil h = analisis(m, LINGKARAN_DALAM, metode);
        ASSERT_TRUE(h.konvergen) << metode;
        const Irisan& s = h.irisan;
        // The fixture must show the fault: some boundary next to the crest is in tension.
        EXPECT_TRUE(s.E[s.n - 1] < -1e-6 || s.E[s.n - 2] < -1e-6) << metode;
        // The solvers stop within their own tolerances (0.0001 on F and on the residuals),
        // which leave about 1e-6 of the moment; dropping the crest slices' moment equations
        // was off by some 3 %.
        const Momen mm = momen_pusat(h);
        EXPECT_NEAR(h.F, mm.F_chord, 1e-5 * mm.F_chord) << metode;
        EXPECT_NEAR(mm.resisting, mm.driving, 1e-5 * mm.driving) << metode;
        // Bishop differs only by the arc against the chord as lever of the cohesion.
        EXPECT_NEAR(bishop.F / h.F, mm.F_arc / mm.F_chord, 1e-5) << metode;
    }
}
