#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/irisan_air.hpp"
#include "engine/numerik.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

Ring kotak(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
Polyline datar(double y) { return {{-50, y}, {50, y}}; }

// Level ground at `tanah`, one effective-stress soil down to -50.
Model lereng(double tanah = 10.0) {
    Model m(datar(tanah));
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.region = {Region(kotak(-50, -50, 50, tanah), "A")};
    return m;
}

MukaAir air(const char* jenis, Polyline titik) { return MukaAir(std::move(titik), jenis); }

}  // namespace

TEST(SegmentTests, Table) {
    EXPECT_EQ(_cmp_eps(1.0, 1.005, 0.01), 0);
    EXPECT_EQ(_cmp_eps(1.02, 1.0, 0.01), 1);
    EXPECT_EQ(_cmp_eps(1.0, 1.02, 0.01), -1);
    EXPECT_EQ(_cmp_eps(1.0, 1.0, 0.0), 0);
    EXPECT_EQ(_cmp_eps(1.0, std::nextafter(1.0, 2.0), 0.0), -1);
    EXPECT_EQ(_cmp_eps(NAN, 1.0, 0.01), -1);

    EXPECT_EQ(_jarak_ruas({-3, 4}, {0, 0}, {10, 0}), 5.0);   // foot before A
    EXPECT_EQ(_jarak_ruas({13, 4}, {0, 0}, {10, 0}), 5.0);   // beyond B
    EXPECT_EQ(_jarak_ruas({5, 4}, {0, 0}, {10, 0}), 4.0);
    EXPECT_EQ(_jarak_ruas({3, 4}, {0, 0}, {0, 0}), 5.0);     // zero-length segment

    const auto ujung = _potong_ruas({0, 0}, {2, 2}, {2, 2}, {4, 0}, 0.0);
    ASSERT_TRUE(ujung);
    EXPECT_EQ(*ujung, (Titik{2, 2}));
    EXPECT_FALSE(_potong_ruas({0, 0}, {4, 0}, {2, 0}, {6, 0}, 0.01));  // collinear overlap
    // Carrying lines cross 0.005 beyond the end of the second segment.
    EXPECT_TRUE(_potong_ruas({0, 0}, {10, 0}, {5, 0.005}, {5, 3}, 0.01));
    EXPECT_FALSE(_potong_ruas({0, 0}, {10, 0}, {5, 0.005}, {5, 3}, 0.0));
    EXPECT_FALSE(_potong_ruas({0, 0}, {10, 0}, {5, 0.5}, {5, 3}, 0.01));
}

// The walking reader gives y_polyline's bits for every abscissa in any order: vertical
// steps, vertices, repeated and backward abscissae, points outside the line and NaN, on
// lines it walks and on lines it must hand to y_polyline (x falling back, a single point,
// an infinite coordinate).
TEST(SegmentTests, WalkingReaderIsYPolyline) {
    const double INF = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Polyline> garis{{{-4, 6}, {0, 5}, {2, 2.5}, {2, 4}, {4, 1}, {6, 3}, {8, 5}, {8, 7}, {12, 7}},
                                      {{0, 1}, {0, 3}, {0, 2}, {5, 2.2}, {5, 2.2}, {9, -1}},
                                      {{-3, 1}, {5, 2}, {4, 7}, {9, 0}},
                                      {{-1, 0}, {1, 3}, {1, 1}, {3, 0}, {5, 4}},
                                      {{3, 2}},
                                      {{-3, 1}, {5, 2}, {INF, 4}}};
    const std::vector<double> xs{-9,  -4, -3.99, -1.7, 0,   0,    0.4, 2,   2,    1.9, 2.000001, 3.3,  4,   4.5,
                                 5,   5,  6,     7.99, 8,   8.01, 9,   12,  12.5, 3,   -2,       NaN,  0.1, 6.0000000001,
                                 -INF, INF, 11.99999, 0, 1, 1, 0.5, 1};
    for (std::size_t g = 0; g < garis.size(); ++g) {
        TinggiUrut baca(garis[g]);
        for (std::size_t k = 0; k < xs.size(); ++k) {
            EXPECT_BITS_EQ(baca(xs[k]), y_polyline(garis[g], xs[k])) << g << " " << k;
        }
    }
}

TEST(PoriCepat, OnlyAPlainWaterTable) {
    Model m = lereng();
    EXPECT_FALSE(_pori_cepat(m));
    for (const char* jenis : {"ru", "surut", "isap", "isoline"}) {
        m.air = air(jenis, datar(5));
        EXPECT_FALSE(_pori_cepat(m)) << jenis;
    }
    m.air = air("gwt", {});
    EXPECT_FALSE(_pori_cepat(m));
    m.air = air("gwt", datar(5));
    EXPECT_TRUE(_pori_cepat(m));
    Tanah total("T", 18, 18, 50, 0);
    total.total = true;
    m.tanah.emplace("T", total);  // used by no region
    EXPECT_FALSE(_pori_cepat(m));
    m.tanah.erase("T");
    m.tanah.at("A").uc = 1.0;
    EXPECT_TRUE(_pori_per_tanah(m));
    EXPECT_FALSE(_pori_cepat(m));
    m.tanah.at("A").uc = 0.0;
    m.tanah.at("A").piezo = datar(3);
    EXPECT_FALSE(_pori_cepat(m));
}

TEST(PorePressure, SoilRules) {
    Model m = lereng();
    m.f_air = 1.1;
    EXPECT_EQ(_u_titik(m, 0, 0, -50, 50), 0.0);
    EXPECT_EQ(_tinggi_air(m, 0, 0), 0.0);
    m.tanah.at("A").uc = -20;
    EXPECT_BITS_EQ(_u_titik(m, 0, 0, -50, 50), -20 * 1.1);
    m.tanah.at("A").piezo = Polyline{{-50, 2}, {50, 4}};  // 3.0 at x = 0, whatever its slope
    EXPECT_BITS_EQ(_u_titik(m, 0, 1, -50, 50), (10.0 * 2.0) + (-20 * 1.1));
    EXPECT_BITS_EQ(_u_titik(m, 0, 5, -50, 50), (10.0 * 0.0) + (-20 * 1.1));
    EXPECT_BITS_EQ(_tinggi_air(m, 0, 1), 2.0);
    m.air = air("gwt", datar(9));  // the soil's own line wins over the model's water
    EXPECT_BITS_EQ(_u_titik(m, 0, 1, -50, 50), (10.0 * 2.0) + (-20 * 1.1));

    // A total-stress soil at the point: nothing at all.
    Tanah lempung("T", 18, 18, 50, 0);
    lempung.total = true;
    m.tanah.emplace("T", lempung);
    m.region.insert(m.region.begin(), Region(kotak(-5, -5, 5, 5), "T"));
    EXPECT_EQ(_u_titik(m, 0, 0, -50, 50), 0.0);

    // Two regions over the point: the per-soil data of the one listed first.
    Model d = lereng();
    d.tanah.emplace("B", Tanah("B", 18, 20, 5, 30));
    d.tanah.at("B").uc = 7;
    d.region.insert(d.region.begin(), Region(kotak(-5, -5, 5, 5), "B"));
    EXPECT_EQ(_u_titik(d, 0, 0, -50, 50), 7.0);
    // In no region but within the region tolerance: the soil found by the lookup.
    EXPECT_EQ(_u_titik(d, 5.005, 0, -50, 50), 0.0);
    d.region = {Region(kotak(-5, -5, 5, 5), "B")};
    EXPECT_EQ(_u_titik(d, 5.005, 0, -50, 50), 7.0);
}

// Inside an analysis context the height under a soil's own water table is the same as
// without one: 0.0 where no region's soil has such a table, the soil's own height where
// one has, and the same fault where a region names a soil the model lacks.
TEST(PorePressure, SoilWaterHeightInContext) {
    struct Kasus {
        const char* nama;
        bool piezo, tanpa_tanah;
        double x, y;
    };
    const Kasus kasus[] = {
        {"no soil table, inside", false, false, 0, 1},     {"no soil table, outside", false, false, 0, 60},
        {"soil table, below it", true, false, 0, 1},       {"soil table, above it", true, false, 0, 5},
        {"missing soil, inside", false, true, 0, 1},       {"missing soil, outside", false, true, 0, 60},
    };
    for (const Kasus& k : kasus) {
        Model m = lereng();
        if (k.piezo) m.tanah.at("A").piezo = Polyline{{-50, 2}, {50, 4}};
        if (k.tanpa_tanah) m.region.push_back(Region(kotak(-5, -5, 5, 5), "B"));
        if (k.tanpa_tanah) std::swap(m.region[0], m.region[1]);
        double tanpa = 0.0;
        bool galat_tanpa = false;
        try {
            tanpa = _tinggi_air(m, k.x, k.y);
        } catch (const kavreno::KeyError&) {
            galat_tanpa = true;
        }
        const KonteksAnalisis konteks(m);
        if (galat_tanpa) {
            EXPECT_THROW(_tinggi_air(m, k.x, k.y), kavreno::KeyError) << k.nama;
        } else {
            EXPECT_BITS_EQ(_tinggi_air(m, k.x, k.y), tanpa) << k.nama;
        }
    }
}

// The height a slip surface's slices take, decided once per model, is _tinggi_air's at every
// point, in an analysis context and outside one, for every water kind: the same bits or the
// same fault.
TEST(PorePressure, WaterHeightDecidedOncePerModelIsThePointRule) {
    auto tanpa_air = [] { return lereng(); };
    auto tabel_tanah = [] {
        Model m = lereng();
        m.tanah.at("A").piezo = Polyline{{-50, 2}, {50, 4}};
        return m;
    };
    auto tanah_hilang = [] {
        Model m = lereng();
        m.region.insert(m.region.begin(), Region(kotak(-5, -5, 5, 5), "B"));
        return m;
    };
    auto dengan = [](MukaAir a) {
        Model m = lereng();
        m.air = std::move(a);
        return m;
    };
    MukaAir isap = air("isap", datar(5));
    isap.isap = datar(8);
    MukaAir surut = air("surut", datar(6));
    surut.awal = datar(12);
    MukaAir ru = air("ru", {});
    ru.ru = 0.3;
    Model tanpa_tanah_muka = tanpa_air();
    tanpa_tanah_muka.permukaan.clear();
    Model ru_tanpa_tanah = dengan(ru);
    ru_tanpa_tanah.permukaan.clear();
    const std::vector<std::pair<const char*, Model>> model = {
        {"dry", tanpa_air()},
        {"soil table", tabel_tanah()},
        {"missing soil", tanah_hilang()},
        {"no ground", tanpa_tanah_muka},
        {"sloping table", dengan(air("gwt", {{-50, -20}, {0, 4}, {50, 14}}))},
        {"table above the ground", dengan(air("gwt", {{-50, 14}, {0, 14}, {0.001, 12}, {50, 12}}))},
        {"suction", dengan(isap)},
        {"drawdown", dengan(surut)},
        {"ru", dengan(ru)},
        {"ru without ground", ru_tanpa_tanah},
        {"table without points", dengan(air("gwt", {}))},
    };
    std::vector<Titik> titik = {{0, 1},  {0, 5},    {0, 9.99},  {0, 10},  {0, 12}, {-20, 0},
                                {30, -3}, {0, 60},  {-60, 3},   {0, std::nan("")}};
    // A sweep in ascending x, as a surface's slices come, over every vertex and step of the
    // tables, then one going back.
    for (double x = -55.0; x < 56.0; x += 0.37) titik.push_back({x, 3.0 + 0.05 * x});
    for (double x : {0.001, 0.0, 50.0, -50.0, 0.0005}) titik.push_back({x, 3.0});
    struct Hasil1 {
        bool galat = false;
        double h = 0.0;
    };
    auto coba = [](auto&& f) {
        Hasil1 r;
        try {
            r.h = f();
        } catch (const std::exception&) {
            r.galat = true;
        }
        return r;
    };
    for (const auto& [nama, m] : model) {
        for (const bool dalam_konteks : {false, true}) {
            std::optional<KonteksAnalisis> konteks;
            if (dalam_konteks) konteks.emplace(m);
            TinggiAir tinggi(m);
            for (const Titik& p : titik) {
                const Hasil1 titik_demi_titik = coba([&] { return _tinggi_air(m, p.x, p.y); });
                const Hasil1 sekali = coba([&] { return tinggi(p.x, p.y); });
                ASSERT_EQ(sekali.galat, titik_demi_titik.galat) << nama << " " << p.x << " " << p.y;
                if (!sekali.galat) {
                    EXPECT_BITS_EQ(sekali.h, titik_demi_titik.h)
                        << nama << (dalam_konteks ? " in context " : " ") << p.x << " " << p.y;
                }
            }
        }
    }
}

TEST(PorePressure, WaterTable) {
    Model m = lereng();
    m.air = air("gwt", datar(2));
    EXPECT_EQ(_u_titik(m, 0, 2 - 0.005, -50, 50), 0.0);            // within tol_geo
    EXPECT_BITS_EQ(_u_titik(m, 0, 1.5, -50, 50), 10.0 * (2 - 1.5));  // horizontal table
    EXPECT_EQ(_u_titik(m, 0, 3, -50, 50), 0.0);
    m.air = air("gwt", {{-50, -48}, {50, 52}});  // rising 1:1 through (0, 2)
    EXPECT_NEAR(_u_titik(m, 0, 0, -50, 50), 0.5 * 20.0, 1e-12);
    EXPECT_BITS_EQ(_u_titik(m, 0, 0, 0, 0), 20.0);   // empty window: no inclination
    EXPECT_BITS_EQ(_u_titik(m, 0, 0, 3, 3), 20.0);   // more than 0.05 outside the window
    // A submerged toe: the table stands above the ground and counts in full, capped
    // only by its own highest vertex.
    m.air = air("gwt", {{-50, 14}, {0, 14}, {0.001, 12}, {50, 12}});
    EXPECT_BITS_EQ(_u_titik(m, -20, 0, -50, 50), 10.0 * 14);
    EXPECT_BITS_EQ(_tinggi_air(m, -20, 0), 10.0);  // the column itself ends at the ground
    EXPECT_EQ(_tinggi_air(m, -20, 15), 0.0);
}

TEST(PorePressure, Suction) {
    Model m = lereng();
    MukaAir a = air("isap", datar(5));
    a.isap = datar(8);
    m.air = a;
    EXPECT_BITS_EQ(_u_titik(m, 0, 6, -50, 50), -10.0);
    EXPECT_EQ(_u_titik(m, 0, 9, -50, 50), 0.0);
    EXPECT_BITS_EQ(_u_titik(m, 0, 4, -50, 50), 10.0);
    EXPECT_BITS_EQ(_u_titik(m, 0, 5.005, -50, 50), (10.0 * (5.0 - 5.005)) * 1.0);  // just above: small suction
    m.air->isap = datar(12);
    EXPECT_EQ(_u_titik(m, 0, 11, -50, 50), 0.0);  // above the ground
    EXPECT_BITS_EQ(_u_titik(m, 0, 9.5, -50, 50), -45.0);
    EXPECT_BITS_EQ(_tinggi_air(m, 0, 1), 4.0);  // the suction surface plays no part
}

TEST(PorePressure, Drawdown) {
    struct Kasus {
        double awal, y, X;
        bool kaku;
        double u;
    };
    const Kasus kasus[] = {
        {10, 2, 1.0, false, 40},  {10, 2, 0.5, false, 60}, {10, 2, 0.5, true, 40},
        {10, 8, 1.0, false, 0},   {14, 2, 0.5, false, 70},  // the column starts at the ground (12)
    };
    for (const auto& k : kasus) {
        Model m = lereng(12);
        m.tanah.at("A").X = k.X;
        m.tanah.at("A").kaku = k.kaku;
        MukaAir a = air("surut", datar(6));
        a.awal = datar(k.awal);
        m.air = a;
        EXPECT_BITS_EQ(_u_titik(m, 0, k.y, -50, 50), k.u) << k.awal << " " << k.y << " " << k.X;
    }
    // The table is not lowered: the table after drawdown alone, not capped by the ground.
    Model m = lereng(12);
    MukaAir a = air("surut", datar(13));
    a.awal = datar(10);
    m.air = a;
    EXPECT_BITS_EQ(_u_titik(m, 0, 2, -50, 50), 110.0);
    EXPECT_BITS_EQ(_tinggi_air(m, 0, 2), 10.0);
    m.air->titik.clear();  // cannot come through the input checks; carries nothing
    EXPECT_EQ(_u_titik(m, 0, 2, -50, 50), 0.0);
}

TEST(PorePressure, RuAndIsolines) {
    Model m = lereng();
    MukaAir a = air("isoline", {});
    m.air = a;
    EXPECT_EQ(_u_titik(m, 0, 0, -50, 50), 0.0);
    m.air->isoline = std::vector<Isoline>{{datar(0), 30.0}, {datar(10), 0.0}};
    m.f_air = 1.5;
    EXPECT_BITS_EQ(_u_titik(m, 0, 5, -50, 50), 15.0 * 1.5);
    EXPECT_EQ(_tinggi_air(m, 0, 5), 0.0);
    m.tanah.at("A").piezo = datar(8);  // isoline water without a table: the soil's line
    EXPECT_BITS_EQ(_tinggi_air(m, 0, 5), 3.0);
    Model r = lereng();
    MukaAir ru = air("ru", {});
    ru.ru = 0.25;
    r.air = ru;
    r.f_air = 1.2;
    EXPECT_BITS_EQ(_u_titik(r, 0, 4, -50, 50), (0.25 * r.sigma_v(0, 4)) * 1.2);
    EXPECT_BITS_EQ(_tinggi_air(r, 0, 4), r.tinggi_jenuh_ru(0, 4));
}

TEST(GarisJenuh, ByKind) {
    Model m = lereng();
    EXPECT_FALSE(_garis_jenuh(m));
    m.air = air("gwt", datar(3));
    EXPECT_EQ(_garis_jenuh(m).garis(), &m.air->titik);  // the model's own list
    m.air = air("gwt", {});
    EXPECT_FALSE(_garis_jenuh(m));
    MukaAir s = air("surut", datar(3));
    m.air = s;
    EXPECT_EQ(_garis_jenuh(m).garis(), &m.air->titik);
    m.air->awal = datar(6);
    EXPECT_EQ(_garis_jenuh(m).garis(), &*m.air->awal);
    for (const char* j : {"isoline", "isap"}) {
        m.air = air(j, datar(4));
        EXPECT_EQ(_garis_jenuh(m).garis(), &m.air->titik);
    }
    m.air = air("ru", {});
    EXPECT_FALSE(_garis_jenuh(m));
    m.tanah.at("A").ru = 0.2;
    const GarisJenuh g = _garis_jenuh(m);
    ASSERT_TRUE(g);
    EXPECT_EQ(*g.garis(), (Polyline{{-50, 1000000.0}, {50, 1000000.0}}));
    m.tanah.at("A").ru = NAN;  // a NaN after the first value is passed over
    EXPECT_FALSE(_garis_jenuh(m));
    m.air->ru = NAN;  // in first place it stays, and is not <= 0
    EXPECT_TRUE(_garis_jenuh(m));
}

TEST(AirRetak, Table) {
    const auto r = air_retak({{0, 0}, {5, 2}, {10, 5}}, 5, 4, 10);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].i, 1u);
    EXPECT_BITS_EQ(r[0].ya, 3.0);     // a third of the way up from the segment's left end
    EXPECT_BITS_EQ(r[0].P, -45.0);    // -gw * dlt^2 / 2
    EXPECT_EQ(r[1].i, 0u);
    EXPECT_BITS_EQ(r[1].ya, 100.0 / 210.0);  // the left end capped at the crack depth
    EXPECT_BITS_EQ(r[1].P, -35.0);
    EXPECT_TRUE(air_retak({{0, 0}, {5, 2}, {10, 5}}, 5, 0, 10).empty());   // no crack depth
    EXPECT_TRUE(air_retak({{0, 0}, {5, 2}, {10, 5}}, 10, 4, 10).empty());  // right end too deep
    EXPECT_TRUE(air_retak({{0, 0}, {5, 5}, {10, 4}}, 4, 4, 10).empty());   // falls to the right
    // A flat segment is skipped and the scan goes on to its left neighbour.
    const auto f = air_retak({{0, 1}, {5, 3}, {10, 3}, {12, 5}}, 5, 5, 10);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].i, 2u);
    EXPECT_EQ(f[1].i, 0u);
    EXPECT_TRUE(air_retak({{0, 0}}, 5, 4, 10).empty());
}

TEST(BaseWater, WorkedExample) {
    Model m = lereng();
    m.air = air("gwt", {{-10.0, 2.0}, {10.0, 2.0}});
    const double jumlah = U_gwt(m, 0.0, 0.0, 3.0, -1.2, 10, 0.0, 3.0);
    EXPECT_BITS_EQ(jumlah, 260.0);
    const double seg = hypot_tepat(3.0, -1.2) / 10;
    EXPECT_BITS_EQ(jumlah * seg, D("84.00857099129826"));
    // The pointwise way of the same chord, term by term.
    double U = 0.0;
    for (int k = 0; k < 10; ++k) {
        const double x = 0.0 + ((k + 0.5) * 3.0) / 10, y = 0.0 + ((k + 0.5) * (-1.2 - 0.0)) / 10;
        U = U + _u_titik(m, x, y, 0.0, 3.0) * seg;
    }
    EXPECT_BITS_EQ(U, D("84.00857099129827"));
}

TEST(BaseWater, Edges) {
    Model m = lereng();
    m.air = air("gwt", datar(2));
    EXPECT_BITS_EQ(U_gwt(m, 0, 0, 2, 0, 1, 0, 2), 20.0);  // one midpoint
    EXPECT_EQ(U_gwt(m, 0, 3, 2, 3, 5, 0, 2), 0.0);         // table below the chord
    EXPECT_EQ(U_gwt(m, 0, 1.995, 2, 1.995, 4, 0, 2), 0.0);  // within tol_geo of the table
    m.air = air("gwt", {{1, 7}});                            // one point: level everywhere
    EXPECT_BITS_EQ(U_gwt(m, 0, 0, 2, 0, 3, 0, 2), 210.0);
    // At a step falling to the right the table reads the last point.
    m.air = air("gwt", {{-50, 5}, {1, 5}, {1, 3}, {50, 3}});
    EXPECT_BITS_EQ(U_gwt(m, 0, 0, 2, 0, 1, 1, 1), 30.0);
    EXPECT_THROW(U_gwt(m, 0, 0, 2, 0, 0, 0, 2), kavreno::ArithmeticError);
}

TEST(SideWater, HydrostaticColumnBothWays) {
    Model m = lereng(10);
    m.air = air("gwt", datar(10));
    const auto semua = _air_sisi_semua(m, {{-5, 5}, {0, 0}, {5, 5}}, -5, 5);
    ASSERT_EQ(semua.size(), 3u);
    EXPECT_BITS_EQ(semua[1].first, 500.0);
    EXPECT_BITS_EQ(semua[1].second, D("3.335185185185185"));
    const auto satu = _air_sisi(m, 0, 0, -5, 5);
    EXPECT_BITS_EQ(satu.first, D("500.00000000000006"));
    EXPECT_BITS_EQ(satu.second, D("3.335185185185185"));
}

TEST(SideWater, EmptyColumns) {
    Model m = lereng(10);
    m.air = air("gwt", datar(20));
    EXPECT_EQ(_air_sisi(m, 0, 10, -5, 5, true, true), std::make_pair(0.0, 10.0));  // on the ground
    EXPECT_EQ(_air_sisi(m, 0, 10.5, -5, 5), std::make_pair(0.0, 10.5));           // inner, above ground
    EXPECT_EQ(_air_sisi(m, 0, 10.5, -5, 5, true, true), std::make_pair(0.0, 10.5));  // circle end
    const auto ujung = _air_sisi(m, 0, 10.5, -5, 5, true, false);                   // polygon end
    EXPECT_GT(ujung.first, 0.0);
    EXPECT_GT(_air_sisi(m, 0, 10.005, -5, 5).first, 0.0);  // a small column at any boundary
    const auto semua = _air_sisi_semua(m, {{0, 10.5}, {1, 10.5}, {2, 10.5}}, 0, 2);
    EXPECT_GT(semua[0].first, 0.0);
    EXPECT_EQ(semua[1], std::make_pair(0.0, 10.5));
    EXPECT_GT(semua[2].first, 0.0);
    m.air = air("gwt", datar(-5));  // below the whole column
    EXPECT_EQ(_air_sisi(m, 0, 0, -5, 5), std::make_pair(0.0, 0.0));
    EXPECT_EQ(_air_sisi_semua(m, {{-5, 0}, {0, 0}}, -5, 5)[1], std::make_pair(0.0, 0.0));
    // A negative constant gives a negative resultant, still with its point of action.
    Model n = lereng(10);
    n.tanah.at("A").uc = -10;
    const auto neg = _air_sisi(n, 0, 0, -5, 5);
    EXPECT_LT(neg.first, 0.0);
    EXPECT_NEAR(neg.second, 5.0, 1e-9);
}

TEST(PondedWater, LevelAndSlopingPieces) {
    Model m(datar(0));
    m.air = air("gwt", datar(1.5));
    const auto g = genangan_ruas(m, 0, 2, {0, 0}, {2, 0});
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].c, (Titik{1, 0}));
    EXPECT_BITS_EQ(g[0].Fy, -30.0);
    EXPECT_BITS_EQ(g[0].Fx, 30.0 * std::cos(-1.5707963267948966));
    EXPECT_NE(g[0].Fx, 0.0);
    EXPECT_TRUE(genangan_ruas(m, 0, 0.01, {0, 0}, {0.01, 0}).empty());  // no wider than tol_geo

    // Dry at the left end, 1 m deep at the right: acts two thirds of the way along.
    Model s({{0, 1}, {2, -0}});
    s.air = air("gwt", datar(1));
    const auto d = genangan_ruas(s, 0, 2, {0, 1}, {2, 0});
    ASSERT_EQ(d.size(), 1u);
    const double P = (10.0 * hypot_tepat(2, -1)) * 1.0 / 2;
    EXPECT_NEAR(std::hypot(d[0].Fx, d[0].Fy), P, 1e-12);
    EXPECT_NEAR(d[0].c.x, 4.0 / 3.0, 1e-12);
    EXPECT_LT(d[0].Fy, 0.0);
}

TEST(PondedWater, CrossingsFollowTheGround) {
    // A dip from (0, 5) down to (4, 1) and up to (8, 5) under water at 3: the water line
    // crosses both ground segments. The wetted outline must run X1, B, X2 so that both
    // wet pieces are loaded and pressed into the ground.
    Model m({{0, 5}, {4, 1}, {8, 5}});
    m.air = air("gwt", {{-10, 3}, {20, 3}});
    const auto g = genangan_ruas(m, 0, 8, {0, 5}, {8, 5});
    ASSERT_EQ(g.size(), 2u);
    double Fy = 0.0, Fx = 0.0;
    for (const auto& f : g) {
        EXPECT_LT(f.Fy, 0.0);
        Fy += f.Fy;
        Fx += f.Fx;
    }
    EXPECT_NEAR(Fy, -10.0 * 4.0, 1e-9);  // the weight of the water standing in the dip
    EXPECT_NEAR(Fx, 0.0, 1e-9);          // the two faces balance
    EXPECT_LT(g[0].Fx, 0.0);             // the left face is pressed towards -x, into it
    EXPECT_GT(g[1].Fx, 0.0);
    EXPECT_LT(g[0].c.x, 4.0);
    EXPECT_GT(g[1].c.x, 4.0);
}

// The crossings found once for all pieces give every piece the forces it gets on its own.
TEST(PondedWater, CrossingsFoundOnceGiveTheSameForces) {
    Model m({{-4, 6}, {0, 5}, {2, 2.5}, {4, 1}, {6, 3}, {8, 5}, {8, 7}, {12, 7}});
    m.air = air("gwt", {{-10, 3}, {3, 3.5}, {5, 2.8}, {20, 3}});
    const SilangAir silang = _silang_air(m);
    ASSERT_EQ(silang.size(), m.permukaan.size() - 1);
    int dengan_gaya = 0;
    for (double xl = -4; xl < 12; xl += 0.37)
        for (double xr : {xl + 0.5, xl + 1.7, xl + 6.0}) {
            auto y = [&](double x) { return y_polyline(m.permukaan, x); };
            const Titik PL{xl, y(xl)}, PR{xr, y(xr)};
            const auto a = genangan_ruas(m, xl, xr, PL, PR);
            const auto b = genangan_ruas(m, xl, xr, PL, PR, &silang);
            ASSERT_EQ(a.size(), b.size()) << xl << " " << xr;
            for (std::size_t k = 0; k < a.size(); ++k) {
                EXPECT_BITS_EQ(a[k].c.x, b[k].c.x);
                EXPECT_BITS_EQ(a[k].c.y, b[k].c.y);
                EXPECT_BITS_EQ(a[k].Fx, b[k].Fx);
                EXPECT_BITS_EQ(a[k].Fy, b[k].Fy);
            }
            dengan_gaya += !a.empty();
        }
    EXPECT_GT(dengan_gaya, 20);
}

TEST(PondedWater, WhichSlicesTakePart) {
    Model m(datar(0));
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.region = {Region(kotak(-50, -20, 50, 0), "A")};
    m.air = air("gwt", datar(2));
    const std::vector<Titik> pts{{0, 0}, {1, -1}, {2, -1}, {3, 0}};
    EXPECT_TRUE(_air_permukaan(m, pts, {0, 0, 0}).empty());  // effective soil, no base water
    const auto e = _air_permukaan(m, pts, {0, 5, 0});
    ASSERT_FALSE(e.empty());
    for (const auto& g : e) {
        EXPECT_EQ(g.jenis, "air");
        EXPECT_EQ(g.i, std::optional<std::size_t>(1));
        EXPECT_FALSE(g.pasif);
    }
    m.tanah.at("A").total = true;
    EXPECT_EQ(_air_permukaan(m, pts, {0, 0, 0}).size(), 3u);
    m.region.clear();  // outside every soil
    EXPECT_EQ(_air_permukaan(m, pts, {0, 0, 0}).size(), 3u);
    for (const char* j : {"ru", "isoline"}) {
        m.air = air(j, datar(2));
        EXPECT_TRUE(_air_permukaan(m, pts, {1, 1, 1}).empty());
    }
    m.air.reset();
    EXPECT_TRUE(_air_permukaan(m, pts, {1, 1, 1}).empty());
}

TEST(Interpolasi, AscendingWalkEqualsTheSearch) {
    // A polyline with a vertical step, a repeated point and level stretches, sampled in
    // ascending x across and beyond it: the walk gives the same bits as the search.
    const Polyline G{{0, 1}, {2, 3}, {2, 5}, {4, 5}, {4, 5}, {7, -1}, {7.5, 2}, {10, 2}};
    InterpUrut jalan(G);
    for (int i = 0; i <= 1300; ++i) {
        const double x = -1.0 + (12.0 * i) / 1300;
        EXPECT_BITS_EQ(jalan(x), interp_linier(G, x)) << x;
    }
    EXPECT_BITS_EQ(jalan(1.0), interp_linier(G, 1.0));  // a step back starts the walk over
    EXPECT_THROW(InterpUrut(Polyline{}), kavreno::IndexError);
    EXPECT_THROW(interp_linier({}, 1.0), kavreno::IndexError);
}

// One segment taken on its own gives the search's bits for every x from its start up to
// (not including) its end: a start at -0.0 (kept, not 0.0 from the slope), a slope that
// overflows to infinity, one that meets an infinite start (NaN: worked from the end instead)
// and one of a level infinite stretch (NaN both ways: the level).
TEST(Interpolasi, OneSegmentEqualsTheSearch) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    const Polyline garis[] = {
        {{0, -0.0}, {2, 3}, {2, 5}, {4, 5}, {7, -1}, {7.5, 2}},
        {{0, -1e308}, {1e-300, 1e308}, {1, 0}},
        {{0, -INF}, {1, 5}, {2, INF}, {3, INF}, {4, 0}},
    };
    for (const Polyline& G : garis)
        for (std::size_t j = 0; j + 1 < G.size(); ++j) {
            if (!(G[j].x < G[j + 1].x)) continue;
            const RuasUrut ruas(G[j], G[j + 1]);
            const double a = G[j].x, b = G[j + 1].x;
            for (const double x : {a, std::nextafter(a, b), a + (b - a) / 3, (a + b) / 2, std::nextafter(b, a)})
                EXPECT_BITS_EQ(ruas(x), interp_linier(G, x)) << "segment " << j << " at " << x;
        }
}

TEST(Interpolasi, WalkKeepsTheEndsOfAPolylineThatTurnsBack) {
    // After a segment that starts behind the first point or ends beyond the last one, a
    // later sample outside the polyline still takes the level of its end.
    const Polyline G1{{5, 0}, {0, 0}, {10, 10}}, G2{{0, 0}, {10, 10}, {5, 5}};
    InterpUrut mundur(G1);
    EXPECT_EQ(mundur(6.0), 6.0);
    EXPECT_EQ(mundur(3.0), 0.0);
    InterpUrut lewat(G2);
    EXPECT_EQ(lewat(2.0), 2.0);
    EXPECT_EQ(lewat(7.0), 5.0);
}
