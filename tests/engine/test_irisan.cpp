#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/analisis.hpp"
#include "engine/cermin.hpp"
#include "engine/irisan.hpp"
#include "engine/irisan_air.hpp"
#include "engine/irisan_kuat.hpp"
#include "engine/metode_momen.hpp"
#include "engine/x87.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

using namespace kavreno::engine;
using kavreno::test::D;

namespace {

Ring kotak(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A 2:1 slope: level at 0 left of x = 10, rising to 10 at x = 30, level beyond.
Model lereng() {
    Model m({{0, 0}, {10, 0}, {30, 10}, {50, 10}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m.region = {Region({{0, -20}, {50, -20}, {50, 10}, {30, 10}, {10, 0}, {0, 0}}, "A")};
    return m;
}

std::string pesan(const Model& m, const Lingkaran& L) {
    try {
        titik_potong_lingkaran(m, L);
    } catch (const kavreno::UserError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(TitikPotong, RefusalsWordForWord) {
    const Model m = lereng();
    struct Kasus {
        Lingkaran L;
        const char* pesan;
    };
    const Kasus kasus[] = {
        {{-100, 5, 20}, "The circle does not cut the ground surface."},      // wholly left
        {{20, 40, 10}, "The circle does not cut the ground surface."},       // above the ground
        {{20, 5, 30}, "The slip surface leaves the model at its left or right edge."},
        {{25, 0, 12}, "The circle does not reach the ground surface on both sides."},
        {{20, 8, 40}, "The slip surface leaves the model at its left or right edge."},
    };
    for (const auto& k : kasus) EXPECT_EQ(pesan(m, k.L), k.pesan) << k.L.xc << " " << k.L.yc << " " << k.L.R;
    // Two separate dips below a wavy ground.
    Model w({{0, 0}, {10, 0}, {15, -8}, {20, 0}, {30, 0}});
    EXPECT_EQ(pesan(w, {15, 10, 14}), "The slip surface rises above the ground surface between its ends.");
    EXPECT_EQ(pesan(Model({{3, 3}}), {3, 3, 5}), "The circle does not cut the ground surface.");
}

TEST(TitikPotong, CutsTheFaceTwiceAndRepeats) {
    const Model m = lereng();
    const Lingkaran L{18, 22, 20};
    const auto [xa, xb] = titik_potong_lingkaran(m, L);
    EXPECT_LT(xa, xb);
    // Both ends lie on the ground within the bisection's resolution.
    auto g = [&](double x) { return y_polyline(m.permukaan, x); };
    EXPECT_NEAR(y_lingkaran_bawah(L, xa), g(xa), 1e-9);
    EXPECT_NEAR(y_lingkaran_bawah(L, xb), g(xb), 1e-9);
    const auto ulang = titik_potong_lingkaran(m, L);
    EXPECT_BITS_EQ(ulang.first, xa);
    EXPECT_BITS_EQ(ulang.second, xb);
    EXPECT_THROW(titik_potong_lingkaran(Model({}), L), kavreno::IndexError);
}

// The block bounds of the scan must give every sample's flag exactly as the sample-by-sample
// scan does: random circles over grounds with steps, spikes and level stretches, circles
// tangent to the ground at a vertex, centred on a vertex, tiny and huge.
TEST(TitikPotong, BlockScanEqualsTheFullScan) {
    const Polyline tanah[] = {
        {{0, 0}, {10, 0}, {30, 10}, {50, 10}},
        {{0, 0}, {10, 0}, {10, 3}, {20, 3}, {20, 1}, {25, 8}, {25.0000001, -2}, {40, 12}, {60, 12}},
        {{-5, 1}, {0, 1}, {1e-9, 4}, {3, 4}, {3, 4}, {9, -1}, {12, 6}},
        {{0, 5}},
        // An overhang (x going back) and a point that is no number: blocks that end at the centre.
        {{0, 0}, {10, 0}, {8, 5}, {20, 5}},
        {{0, 0}, {6, std::numeric_limits<double>::quiet_NaN()}, {12, 3}, {20, 3}},
    };
    std::mt19937_64 acak(20261217);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<unsigned char> a(4001), b(4001);
    int diuji = 0, campur = 0;
    auto banding = [&](const Polyline& g, const Lingkaran& L) {
        const double x0 = std::max(L.xc - L.R, g.front().x);
        const double x1 = std::min(L.xc + L.R, g.back().x);
        if (!(x1 > x0)) return;
        _bendera_lingkaran(g, L, x0, x1, a.data(), true);
        _bendera_lingkaran(g, L, x0, x1, b.data(), false);
        ++diuji;
        if (std::count(a.begin(), a.end(), 1) % 4001 != 0) ++campur;
        ASSERT_EQ(a, b) << L.xc << " " << L.yc << " " << L.R;
    };
    for (const Polyline& g : tanah) {
        const double xa = g.front().x - 5, xb = g.back().x + 5;
        for (int k = 0; k < 1500; ++k) {
            const double xc = xa + (xb - xa) * u(acak);
            const double yc = -5 + 40 * u(acak);
            banding(g, {xc, yc, std::ldexp(u(acak), static_cast<int>(u(acak) * 12) - 4)});
        }
        for (const Titik& v : g) {
            banding(g, {v.x, v.y + 7, 7.0});                      // touching the ground at a vertex
            banding(g, {v.x, v.y + 7, std::nextafter(7.0, 8.0)});  // a hair deeper
            banding(g, {v.x + 3, v.y + 4, 5.0});                  // through the vertex exactly
            banding(g, {v.x, v.y + 1e6, 1e6 + 2});                // nearly flat
            banding(g, {v.x, v.y, 1e-7});                         // tiny
        }
    }
    // Huge circles along a ground laid on a tangent of the arc, a hair above or below it:
    // over a long stretch the computed difference is rounding noise whose sign flips from
    // sample to sample, so no block may be settled from its ends being barely inside.
    int bising = 0;
    for (double R : {1e6, 1e7, 3e7})
        for (double xt : {0.3, -0.45, 0.0})
            for (double h : {0.0, 1e-9, -1e-9, 3e-9, 1e-8}) {
                const double d = std::sqrt(R * R - xt * xt);
                const double miring = xt / d, yt = R - d;
                const Polyline g{{-1.0, yt + miring * (-1.0 - xt) + h}, {1.0, yt + miring * (1.0 - xt) + h}};
                const Lingkaran L{0.0, R, R};
                std::vector<unsigned char> f(4001);
                _bendera_lingkaran(g, L, -1.0, 1.0, f.data(), true);
                int ganti = 0;
                for (std::size_t i = 1; i < f.size(); ++i) ganti += f[i] != f[i - 1];
                if (ganti > 10) ++bising;
                banding(g, L);
            }
    EXPECT_GT(diuji, 3900);
    EXPECT_GT(campur, 500);  // many circles have both inside and outside samples
    EXPECT_GT(bising, 2);    // and some of the huge ones flip again and again
}

// The scan keeps its flags as runs; the refusal must be the one the flags of the
// sample-by-sample scan give: no inside sample, several inside runs of which not exactly one
// lies clear of both scan ends, or an inside run reaching a scan end (at the model's edge or
// not). Grounds with dips make many circles rise above the ground between their ends.
TEST(TitikPotong, RefusalFollowsTheInsideRunsOfTheFullScan) {
    const Polyline tanah[] = {
        {{0, 0}, {10, 0}, {15, -8}, {20, 0}, {30, 0}},
        {{0, 0}, {10, 0}, {10, 3}, {20, 3}, {20, 1}, {25, 8}, {25.0000001, -2}, {40, 12}, {60, 12}},
        {{0, 4}, {6, -3}, {9, 5}, {14, -6}, {18, 7}, {24, 0}, {30, 6}},
        {{0, 0}, {10, 0}, {30, 10}, {50, 10}},
    };
    const std::string TIDAK = "The circle does not cut the ground surface.";
    const std::string NAIK = "The slip surface rises above the ground surface between its ends.";
    const std::string TEPI = "The slip surface leaves the model at its left or right edge.";
    const std::string SISI = "The circle does not reach the ground surface on both sides.";
    constexpr int N = 4000;
    auto rujukan = [&](const Polyline& g, const Lingkaran& L) -> std::string {
        const double x0 = std::max(L.xc - L.R, g.front().x);
        const double x1 = std::min(L.xc + L.R, g.back().x);
        if (!(x1 > x0)) return TIDAK;
        std::vector<unsigned char> f(N + 1);
        _bendera_lingkaran(g, L, x0, x1, f.data(), true);
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i <= N; ++i) {
            if (!f[i]) continue;
            if (i > 0 && f[i - 1])
                runs.back().second = i;
            else
                runs.push_back({i, i});
        }
        if (runs.empty()) return TIDAK;
        int i0 = runs.front().first, i1 = runs.back().second;
        if (runs.size() > 1) {
            int sah = 0;
            for (const auto& [lo, hi] : runs)
                if (lo != 0 && hi != N) {
                    ++sah;
                    i0 = lo;
                    i1 = hi;
                }
            if (sah != 1) return NAIK;
        }
        if ((i0 == 0 && x0 <= g.front().x) || (i1 == N && x1 >= g.back().x)) return TEPI;
        if (i0 == 0 || i1 == N) return SISI;
        return "";
    };
    std::mt19937_64 acak(71);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::map<std::string, int> hitung;
    for (const Polyline& g : tanah) {
        const Model m(g);
        const double xa = g.front().x - 5, xb = g.back().x + 5;
        for (int k = 0; k < 700; ++k) {
            const Lingkaran L{xa + (xb - xa) * u(acak), -8 + 30 * u(acak), 1 + 30 * u(acak)};
            const std::string r = rujukan(g, L);
            ASSERT_EQ(pesan(m, L), r) << L.xc << " " << L.yc << " " << L.R;
            ++hitung[r];
        }
    }
    for (const std::string& p : {TIDAK, NAIK, TEPI, SISI, std::string()}) EXPECT_GT(hitung[p], 40) << p;
}

TEST(BatasIrisan, CircleFollowsThe80BitRule) {
    const Model m = lereng();
    const Lingkaran L{18, 22, 20};
    const auto pts = batas_irisan(m, L);
    ASSERT_EQ(pts.size(), 21u);
    const double x0 = pts.front().x, xn = pts.back().x;
    const double w = simpan(r80((eksak(xn) - eksak(x0)) / 20));
    for (int i = 1; i < 20; ++i) EXPECT_BITS_EQ(pts[i].x, simpan(r80(eksak(x0) + i * eksak(w)))) << i;
    for (const Titik& p : pts) EXPECT_BITS_EQ(p.y, y_lingkaran_bawah(L, p.x));
    const auto [xa, xb] = titik_potong_lingkaran(m, L);
    EXPECT_NEAR(x0, xa, 1e-4);
    EXPECT_NEAR(xn, xb, 1e-4);
    EXPECT_EQ(batas_irisan(m, L), pts);
}

// The boundaries of a circle come from the end-angle scan proposed the whole degrees of its
// refined ground crossings, or from those crossings where the scan finds no ends: a grid of
// circles, and circles that enter the level ground at a whole degree, where the samples
// around the crossing lie in two degrees.
TEST(BatasIrisan, CircleEndsAsFromTheRefinedCrossings) {
    const Model m = lereng();
    std::vector<Lingkaran> lingkaran;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (const double R : {8.0, 14.5, 21.0, 27.5}) lingkaran.push_back({8.0 + 1.37 * i, 6.0 + 1.91 * j, R});
    for (const int k : {-20, -30, -40, -45})
        lingkaran.push_back({12.0, 15.0 * std::cos(k * 3.141592653589793 / 180.0), 15.0});
    int dari_sudut = 0;
    for (const Lingkaran& L : lingkaran) {
        const char* alasan = nullptr;
        const auto pts = _batas_irisan(m, L, alasan);
        std::optional<std::pair<double, double>> ujung0;
        try {
            ujung0 = titik_potong_lingkaran(m, L);
        } catch (const kavreno::UserError& e) {
            EXPECT_FALSE(pts.has_value());
            EXPECT_STREQ(alasan, e.what());
            continue;
        }
        ASSERT_TRUE(pts.has_value()) << L.xc << " " << L.yc << " " << L.R;
        const double ke_derajat = 180.0 / 3.141592653589793;
        auto h = [&](double x) { return std::asin(std::max(-1.0, std::min(1.0, (x - L.xc) / L.R))) * ke_derajat; };
        const auto sudut = sudut_ujung(m.permukaan, L.xc, L.yc, L.R, std::make_pair(h(ujung0->first), h(ujung0->second)));
        std::vector<Titik> harap;
        if (sudut) {
            ++dari_sudut;
            const double xa = ujung(L.xc, L.yc, L.R, sudut->first).first;
            const double xb = ujung(L.xc, L.yc, L.R, sudut->second).first;
            for (const double x : batas(xa, xb, 20)) harap.push_back({x, y_lingkaran_bawah(L, x)});
        } else {
            for (int k = 0; k <= 20; ++k) {
                const double x = ujung0->first + ((ujung0->second - ujung0->first) * k) / 20;
                harap.push_back({x, y_lingkaran_bawah(L, x)});
            }
        }
        ASSERT_EQ(pts->size(), harap.size());
        for (std::size_t k = 0; k < harap.size(); ++k) {
            EXPECT_BITS_EQ((*pts)[k].x, harap[k].x) << L.xc << " " << L.yc << " " << L.R << " " << k;
            EXPECT_BITS_EQ((*pts)[k].y, harap[k].y) << L.xc << " " << L.yc << " " << L.R << " " << k;
        }
    }
    EXPECT_GT(dari_sudut, 100);
}

TEST(BatasIrisan, Polygons) {
    const Model m = lereng();
    const Poligon bawah{{{5, 0}, {12, -3}, {25, 2}, {32, 10}}};
    EXPECT_EQ(batas_irisan(m, bawah), bawah.titik);
    const Poligon ujung_di_atas{{{5, 2}, {12, -3}, {25, 2}, {32, 12}}};  // ends above, middle below
    EXPECT_EQ(batas_irisan(m, ujung_di_atas), ujung_di_atas.titik);
    const Poligon di_atas{{{0, 30}, {50, 30}}};
    EXPECT_EQ(batas_irisan(m, di_atas), di_atas.titik);
    const Poligon naik{{{5, -1}, {12, -1}, {15, 5}, {18, -1}, {25, 1}}};
    try {
        batas_irisan(m, naik);
        FAIL();
    } catch (const kavreno::UserError& e) {
        EXPECT_STREQ(e.what(), "The slip surface rises above the ground surface between its ends.");
    }
    // A sample exactly 1e-6 above the ground counts as under it.
    const Poligon batas_tepat{{{1, -1}, {2, 1e-06}, {3, -1}}};
    EXPECT_NO_THROW(batas_irisan(m, batas_tepat));
    EXPECT_EQ(batas_irisan(m, Poligon{{{4, 4}}}).size(), 1u);
    EXPECT_THROW(batas_irisan(m, Poligon{}), kavreno::IndexError);
    // A vertical step is a chord; a step back in x is a fold, refused before any weighing
    // (a fold of 49 m on a span of 1e-12 m once asked for 1e16 weight columns).
    const Poligon tegak{{{5, -1}, {12, -1}, {12, -3}, {25, 1}}};
    EXPECT_EQ(batas_irisan(m, tegak), tegak.titik);
    for (const Poligon& lipat : {Poligon{{{5, 0}, {12, -3}, {11.999, -2}, {32, 10}}},
                                 Poligon{{{0, 0}, {49, -5}, {1e-12, -4}, {2e-12, 1}}}}) {
        try {
            bentuk_irisan(m, lipat);
            FAIL();
        } catch (const kavreno::UserError& e) {
            EXPECT_STREQ(e.what(), "The points of the slip surface must run from left to right.");
        }
    }
}

// The samples of a surface against the ground, read a word at a time, refuse exactly what
// the list of every sample in order refuses (a sample above the ground between two below
// it): runs that end, start or lie inside words, gaps of one sample between words, empty
// words between runs, the last point's word of one sample.
TEST(BatasIrisan, SampleWordsRefuseAsTheSampleList) {
    auto daftar = [](const std::vector<std::pair<std::uint32_t, int>>& kata) {
        std::vector<unsigned char> d;
        for (const auto& [m, w] : kata)
            for (int k = 0; k < w; ++k) d.push_back((m >> k) & 1u);
        const auto pertama = std::find(d.begin(), d.end(), 1);
        if (pertama == d.end()) return false;
        const auto terakhir = std::find(d.rbegin(), d.rend(), 1).base();
        return std::find(pertama, terakhir, 0) != terakhir;
    };
    auto kata = [](const std::vector<std::pair<std::uint32_t, int>>& k) {
        RunSampel r;
        for (const auto& [m, w] : k) r.tambah(m, w);
        return r.putus;
    };
    const std::uint32_t P = 0xFFFFF;
    const std::vector<std::vector<std::pair<std::uint32_t, int>>> kasus{
        {}, {{0, 20}, {0, 1}}, {{P, 20}, {1, 1}}, {{P, 20}, {0, 1}}, {{0, 20}, {1, 1}}, {{P & ~1u, 20}, {P, 20}},
        {{P >> 1, 20}, {P, 20}}, {{P >> 1, 20}, {0, 20}, {1, 1}}, {{0xF0, 20}, {0, 20}, {0, 1}},
        {{0xF0F, 20}, {0, 1}}, {{0x80000, 20}, {1, 20}, {0, 1}}, {{0x80000, 20}, {2, 20}, {0, 1}},
        {{0, 20}, {0xFF000, 20}, {P, 20}, {0x7, 20}, {0, 1}}, {{1, 20}, {0, 20}, {0, 1}}, {{0, 20}, {0x80000, 20}, {1, 1}}};
    for (std::size_t i = 0; i < kasus.size(); ++i) EXPECT_EQ(kata(kasus[i]), daftar(kasus[i])) << i;
    // Random surfaces, mostly one run below the ground with now and then a sample out of it.
    std::mt19937_64 acak(99);
    int putus = 0, utuh = 0;
    for (int uji = 0; uji < 20000; ++uji) {
        const int n = 1 + static_cast<int>(acak() % 6);
        const int lo = static_cast<int>(acak() % (20 * n + 1)), hi = lo + static_cast<int>(acak() % (20 * n + 2 - lo));
        std::vector<std::pair<std::uint32_t, int>> k;
        for (int s = 0; s <= n; ++s) {
            const int w = s < n ? 20 : 1;
            std::uint32_t m = 0;
            for (int b = 0; b < w; ++b)
                if (const int j = 20 * s + b; j >= lo && j < hi) m |= 1u << b;
            if (acak() % 4 == 0) m ^= 1u << (acak() % w);
            k.emplace_back(m, w);
        }
        const bool harap = daftar(k);
        EXPECT_EQ(kata(k), harap) << uji;
        ++(harap ? putus : utuh);
    }
    EXPECT_GT(putus, 2000);
    EXPECT_GT(utuh, 2000);
}

TEST(TepiRegion, RowsInRingOrder) {
    EXPECT_EQ(_tepi_region(Region({{0, 0}, {4, 0}, {0, 3}}, "a")),
              (TabelTepi{{0, 0, 4, 0}, {4, 0, 0, 3}, {0, 3, 0, 0}}));
    const Region r({{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}}, "a", {kotak(2, 2, 4, 4)});
    const auto t = _tepi_region(r);
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[5], (std::array<double, 4>{2, 2, 4, 2}));
    EXPECT_EQ(_tepi_region(Region({{1, 1}}, "a")), (TabelTepi{{1, 1, 1, 1}}));
    EXPECT_TRUE(_tepi_region(Region({}, "a")).empty());
}

TEST(BeratIrisan, HorizontalLayer) {
    // A layer of unit weight 18 from 0 to h = 3 over a level base: W = gamma h b, gy/W = h/2.
    Model m({{-10, 3}, {20, 3}});
    m.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
    m.region = {Region(kotak(-10, 0, 20, 3), "A")};
    const std::vector<Titik> pts{{0, 0}, {2, 0}, {5, 0}};
    const auto b = _berat_irisan(m, pts);
    ASSERT_EQ(b.W.size(), 2u);
    EXPECT_NEAR(b.W[0], 18 * 3 * 2.0, 1e-9);
    EXPECT_NEAR(b.W[1], 18 * 3 * 3.0, 1e-9);
    EXPECT_NEAR(b.gy[0] / b.W[0], 1.5, 1e-12);
    EXPECT_NEAR(b.gx[1] / b.W[1], 3.5, 1e-12);
    // A water table at 1 saturates the lower third.
    m.air = MukaAir({{-10, 1}, {20, 1}});
    const auto basah = _berat_irisan(m, pts);
    EXPECT_NEAR(basah.W[0], (18 * 2.0 + 21 * 1.0) * 2.0, 1e-9);
    // The soil's own line wins over the general one.
    m.tanah.at("A").piezo = Polyline{{-10, 2}, {20, 2}};
    EXPECT_NEAR(_berat_irisan(m, pts).W[0], (18 * 1.0 + 21 * 2.0) * 2.0, 1e-9);
}

// The edge tables of a context are those a weighing builds for itself; a context serves only
// its own model record and only while it lives, innermost first.
// Inside an analysis context the ground test of a polygon's segments is kept by the bits of
// each segment: whatever the order, the model or the context, a polygon is refused or taken
// exactly as without a context, also after a context of another ground left its segments in
// the thread's table.
TEST(KonteksAnalisis, PolygonGroundTestAsWithoutContext) {
    const Model m = lereng();
    Model m2({{0, -2}, {10, -2}, {30, 8}, {50, 8}});
    m2.tanah.emplace("A", Tanah("A", 18, 20, 5, 30));
    m2.region = {Region({{0, -20}, {50, -20}, {50, 8}, {30, 8}, {10, -2}, {0, -2}}, "A")};
    const std::vector<Poligon> poligon{
        Poligon{{{5, 0}, {12, -3}, {25, 2}, {32, 10}}},         Poligon{{{5, 2}, {12, -3}, {25, 2}, {32, 12}}},
        Poligon{{{5, -1}, {12, -1}, {15, 5}, {18, -1}, {25, 1}}}, Poligon{{{1, -1}, {2, 1e-06}, {3, -1}}},
        Poligon{{{5, -1}, {12, -1.5}, {25, 1}}},                 Poligon{{{5, -1}, {12, -2.5}, {25, 1}}},
        Poligon{{{1, -1}, {2, -1.999999}, {3, -3}}},             Poligon{{{1, -3}, {5, -1}, {9, -3}, {25, 1}}}};
    auto hasil = [](const Model& model, const Poligon& P) {
        const char* alasan = nullptr;
        const auto pts = _batas_irisan(model, P, alasan);
        return pts ? std::string("taken") : std::string(alasan);
    };
    std::vector<std::string> harap, harap2;
    for (const Poligon& P : poligon) {
        harap.push_back(hasil(m, P));
        harap2.push_back(hasil(m2, P));
    }
    EXPECT_NE(harap, harap2);  // the two grounds tell some of them apart
    for (int ulang = 0; ulang < 2; ++ulang) {
        {
            const KonteksAnalisis k(m);
            for (int kali = 0; kali < 2; ++kali)
                for (std::size_t i = 0; i < poligon.size(); ++i) EXPECT_EQ(hasil(m, poligon[i]), harap[i]) << i;
        }
        const KonteksAnalisis k2(m2);
        for (std::size_t i = poligon.size(); i-- > 0;) EXPECT_EQ(hasil(m2, poligon[i]), harap2[i]) << i;
        const KonteksAnalisis k(m);  // nested in the other
        for (std::size_t i = 0; i < poligon.size(); ++i) EXPECT_EQ(hasil(m, poligon[i]), harap[i]) << i;
    }
}

TEST(KonteksAnalisis, SameWeightsOnlyForItsOwnRecord) {
    Model m = lereng();
    m.region.push_back(Region(kotak(12, -6, 40, -3), "A", {kotak(20, -5, 30, -4)}));
    const auto pts = batas_irisan(m, Lingkaran{18, 22, 20});
    const BeratIrisan tanpa = _berat_irisan(m, pts);
    Model lain = m;
    {
        const KonteksAnalisis k(m);
        EXPECT_EQ(KonteksAnalisis::untuk(m), &k);
        EXPECT_EQ(KonteksAnalisis::untuk(lain), nullptr);
        ASSERT_EQ(k.region().size(), 2u);
        EXPECT_EQ(k.region()[1].tepi, _tepi_region(m.region[1]));
        EXPECT_EQ(k.region()[1].xmin, 12.0);
        EXPECT_EQ(k.region()[1].xmax, 40.0);
        const BeratIrisan dengan = _berat_irisan(m, pts);
        for (std::size_t i = 0; i < tanpa.W.size(); ++i) {
            EXPECT_BITS_EQ(dengan.W[i], tanpa.W[i]);
            EXPECT_BITS_EQ(dengan.gx[i], tanpa.gx[i]);
            EXPECT_BITS_EQ(dengan.gy[i], tanpa.gy[i]);
        }
        {
            const KonteksAnalisis dalam(lain);
            EXPECT_EQ(KonteksAnalisis::untuk(lain), &dalam);
            EXPECT_EQ(KonteksAnalisis::untuk(m), &k);
            // Asked last for the inner record: the answer must not outlive its context.
            EXPECT_EQ(KonteksAnalisis::untuk(lain), &dalam);
        }
        EXPECT_EQ(KonteksAnalisis::untuk(lain), nullptr);
        // The mirror's context serves the mirror's record once it is built.
        const KonteksAnalisis& cermin = k.cermin();
        EXPECT_EQ(KonteksAnalisis::untuk(cermin.model), &cermin);
        EXPECT_EQ(KonteksAnalisis::untuk(m), &k);
        // A record that gained a region since is not served from the stale tables.
        m.region.push_back(Region(kotak(0, -20, 50, -6), "A"));
        EXPECT_EQ(KonteksAnalisis::untuk(m), nullptr);
    }
    EXPECT_EQ(KonteksAnalisis::untuk(m), nullptr);
}

// A slope that faces right is analysed as its mirror image; inside a context the mirror is
// built once and gives every method the record it gives without a context, to the bit.
TEST(KonteksAnalisis, MirrorOnceSameAnalysis) {
    Model kiri = lereng();
    kiri.air = MukaAir({{0, -1}, {25, 3}, {50, 6}});
    kiri.region.push_back(Region(kotak(0, -20, 50, -4), "A", {kotak(20, -9, 30, -6)}));
    const Model m = cermin_model(kiri);  // rises to the left
    std::vector<Bidang> bidang{Lingkaran{-18, 22, 20}, Lingkaran{-16, 18, 15}, Lingkaran{-20, 25, 24}};
    bidang.push_back(Poligon{{{-34, 10}, {-24, -1}, {-12, -3}, {-4, 0}}});
    auto sidik = [](const Hasil& h) {
        std::vector<std::uint64_t> v{kavreno::test::bits(h.F)};
        for (const auto f : Irisan::medan())
            for (double x : h.irisan.*f) v.push_back(kavreno::test::bits(x));
        return v;
    };
    std::vector<std::vector<std::uint64_t>> tanpa, dengan;
    for (int putaran = 0; putaran < 2; ++putaran) {
        std::optional<KonteksAnalisis> k;
        if (putaran == 1) k.emplace(m);
        for (const Bidang& b : bidang)
            for (const char* metode : {"bishop", "spencer", "morgenstern_price", "janbu", "sarma"}) {
                try {
                    (putaran == 0 ? tanpa : dengan).push_back(sidik(analisis(m, b, metode)));
                } catch (const kavreno::UserError&) {
                    (putaran == 0 ? tanpa : dengan).push_back({});
                }
            }
        if (k) { EXPECT_EQ(&k->cermin(), &k->cermin()); }
    }
    EXPECT_EQ(dengan, tanpa);
    EXPECT_GT(std::count_if(tanpa.begin(), tanpa.end(), [](const auto& v) { return !v.empty(); }), 10);
}

// Pieces of no length are passed over only while every width, unit weight and water
// elevation is a finite number; otherwise the zero pieces of every column still reach its
// slice: here a soil over the first slice only, and the second slice's columns miss it.
TEST(BeratIrisan, NonFiniteWeightOrWaterReachesEveryColumn) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    Model m({{-10, 3}, {20, 3}});
    m.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
    m.region = {Region(kotak(-10, 0, 2, 3), "A")};
    const std::vector<Titik> pts{{0, 0}, {2, 0}, {5, 0}};
    const auto biasa = _berat_irisan(m, pts);
    EXPECT_EQ(biasa.W[1], m.w_min);
    EXPECT_EQ(biasa.gy[1], 0.0);
    m.tanah.at("A").gamma = INF;  // 0 * inf where a column misses the soil
    const auto berat = _berat_irisan(m, pts);
    EXPECT_EQ(berat.W[0], INF);
    EXPECT_TRUE(std::isnan(berat.W[1]));
    m.tanah.at("A").gamma = 18;
    m.air = MukaAir({{-10, INF}, {20, INF}});  // a zero piece from 0 up to the water: midpoint 0 * inf
    const auto air = _berat_irisan(m, pts);
    EXPECT_EQ(air.W[1], m.w_min);
    EXPECT_TRUE(std::isnan(air.gy[1]));
}

TEST(BeratIrisan, HolesThinLayersAndFloors) {
    Model m({{-10, 3}, {20, 3}});
    m.tanah.emplace("A", Tanah("A", 10, 10, 5, 30));
    m.region = {Region(kotak(-10, 0, 20, 3), "A", {kotak(0, 1, 2, 2)})};
    EXPECT_NEAR(_berat_irisan(m, {{0, 0}, {2, 0}}).W[0], 10 * 2.0 * 2.0, 1e-9);  // the hole weighs nothing
    // A surface layer no thicker than tol weighs nothing; a slice without weight gets w_min.
    Model tipis({{-10, 0.005}, {20, 0.005}});
    tipis.tanah.emplace("A", Tanah("A", 10, 10, 5, 30));
    tipis.region = {Region(kotak(-10, 0, 20, 0.005), "A")};
    const auto t = _berat_irisan(tipis, {{0, 0}, {2, 0}});
    EXPECT_EQ(t.W[0], tipis.w_min);
    EXPECT_EQ(t.gx[0], 0.0);
    // A slice of zero width, and a single point.
    const auto nol = _berat_irisan(m, {{0, 0}, {0, 0}, {2, 0}});
    EXPECT_EQ(nol.W[0], m.w_min);
    EXPECT_EQ(nol.gy[0], 0.0);
    EXPECT_TRUE(_berat_irisan(m, {{0, 0}}).W.empty());
    // A region below the slip surface adds nothing; a missing soil fails.
    m.region.push_back(Region(kotak(-10, -5, 20, -1), "hilang"));
    EXPECT_THROW(_berat_irisan(m, {{0, 0}, {2, 0}}), kavreno::KeyError);
}

// Columns whose centres do not ascend (a slice that runs backwards) are weighed as the
// column-by-column walk weighs them: here against that walk written out, on two soils side by
// side so that a column found in the wrong soil shows; the second ground dips below the base
// where the backward slice's only column stands, so that slice keeps no column.
TEST(BeratIrisan, ColumnsOutOfOrderWeighedOneByOne) {
    const Polyline tanah[] = {{{-10, 3}, {20, 3}}, {{-10, 3}, {2.5, 3}, {2.9, -1}, {3.1, -1}, {3.5, 3}, {20, 3}}};
    for (const Polyline& g : tanah) {
        Model m(g);
        m.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
        m.tanah.emplace("B", Tanah("B", 20, 21, 5, 30));
        m.region = {Region(kotak(-10, -1, 2.71, 3), "A"), Region(kotak(2.71, -1, 20, 3), "B")};
        for (const std::vector<Titik>& pts : {std::vector<Titik>{{0, 0}, {4, 0}, {2, 0}, {6, 0}},
                                              std::vector<Titik>{{0, 0}, {4, 0}, {4, 0}, {1, 0}, {6, 0}},
                                              std::vector<Titik>{{0, 0}, {2, 0}, {4, 0}, {6, 0}}}) {
            const BeratIrisan b = _berat_irisan(m, pts);
            ASSERT_EQ(b.W.size(), pts.size() - 1);
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const double xl = pts[i].x, xr = pts[i + 1].x;
                const std::int64_t n = jumlah_sub(xl, xr, pts.front().x, pts.back().x);
                ASSERT_EQ(b.m[i], n);
                const double w = (xr - xl) / static_cast<double>(n);
                double W = 0.0;
                for (std::int64_t k = 0; k < n; ++k) {
                    const double x = xl + (static_cast<double>(k) + 0.5) * w;
                    const double atas = interp_linier(g, x);
                    if (atas > m.tol_geo) W += (atas * w) * (x < 2.71 ? 18.0 : 20.0);
                }
                EXPECT_NEAR(b.W[i], std::max(W, m.w_min), 1e-9) << "slice " << i << " of " << pts.size() - 1;
            }
        }
    }
}

// The weighing written out column by column: the ground and the base interpolated at the
// column's centre, the chord kept where it is longer than tol, and then, region by region and
// pair by pair of the sorted crossings of the region's edges with the centre, the piece of the
// chord between them added in column order to its slice's sums (with water: the dry parts of
// all columns, then the saturated ones). Compared to the bit, with and without a search's
// context, on circles and on a fixed surface. The models: one soil and no water; and layers
// under a water table, one soil with its own water line, whose edges run both ways round
// (a column's crossings come in either order), a notched region whose columns meet four edges
// (a second pair), and a box whose sides stand exactly on column centres; a ground and a water
// table whose vertices stand on column centres; columns far out whose centres round onto
// slice ends; and a slice running backwards (centres out of order).
// Slice ends meet ground vertices (vertices within tol of an end are cut off) on some circles.
TEST(BeratIrisan, EqualsTheColumnByColumnSums) {
    const Polyline tanah{{-10, 0}, {10, 0}, {18.004, 4.002}, {25, 10}, {32, 10.5}, {60, 10.5}};
    Model satu(tanah);
    satu.tanah.emplace("A", Tanah("A", 18.5, 21, 5, 30));
    satu.region = {Region(kotak(-10, -20, 60, 12), "A")};
    // A fixed surface and two column centres of its first slice, where a box's sides stand.
    const std::vector<Titik> tetap{{0, -5}, {4, -6}, {9, -6.5}, {15, -4}, {22, 2}, {26, 6}};
    const std::int64_t m0 = jumlah_sub(0, 4, 0, 26);
    const double w0 = 4.0 / static_cast<double>(m0);
    const double xa = 0 + (static_cast<double>(3) + 0.5) * w0, xb = 0 + (static_cast<double>(m0 - 5) + 0.5) * w0;
    // Slice ends exactly tol outside the ground's bends at 25 and at 32, one in each slice (a tol
    // that makes them exact).
    Model bengkok = satu;
    bengkok.tol_geo = 0x1p-7;
    const std::vector<Titik> batas_tol{{0, -5}, {4, -6}, {15, -4}, {25 - 0x1p-7, 3}, {28, 6}, {32 + 0x1p-7, 9}};
    // A surface that rises above the ground in its middle slices.
    const std::vector<Titik> tinggi{{0, -5}, {4, -6}, {9, 2}, {15, 3}, {22, 2}, {26, 6}};
    // A height at x1 on the line from (x0, y0) whose segment formula, taken at x1 itself, misses
    // it by enough to change the chord's length up or down to `ujung`.
    auto meleset = [](double x0, double y0, double x1, double ujung, double mulai = 0.3) {
        double y = mulai;
        for (int j = 0; j < 1000; ++j, y += 0.01)
            if (std::fabs(((y - y0) / (x1 - x0) * (x1 - x0) + y0) - ujung) != std::fabs(y - ujung)) return y;
        ADD_FAILURE() << "no height near " << mulai << " misses the formula";
        return y;
    };
    // The ground's vertices standing exactly on column centres of the fixed surface.
    const double xc1 = 0 + (static_cast<double>(7) + 0.5) * w0;
    const std::int64_t m2 = jumlah_sub(9, 15, 0, 26);
    const double xc2 = 9 + (static_cast<double>(m2 / 2) + 0.5) * ((15.0 - 9.0) / static_cast<double>(m2));
    const double yc1 = meleset(-10, 0, xc1, interp_linier(tetap, xc1));
    const double yc2 = meleset(xc1, yc1, xc2, interp_linier(tetap, xc2));
    Model tepat({{-10, 0}, {xc1, yc1}, {xc2, yc2}, {18.004, 4.002}, {25, 10}, {32, 10.5}, {60, 10.5}});
    tepat.tanah = satu.tanah;
    // A water table bending on the same centres, within the chords there.
    const double ya1 = meleset(-10, -2, xc1, interp_linier(tetap, xc1), -1.5);
    const double ya2 = meleset(xc1, ya1, xc2, interp_linier(tetap, xc2), -1.5);
    tepat.air = MukaAir({{-10, -2}, {xc1, ya1}, {xc2, ya2}, {60, 3}});
    // Soil only in those columns, so that their pieces alone make their slices' sums.
    tepat.region = {Region(kotak(xc1, -20, xc1 + w0 / 2, 12), "A"), Region(kotak(xc2, -20, xc2 + w0 / 2, 12), "A")};
    // Far out, where column centres round onto the slice ends (2^53 apart by 2): 0.5 wide columns
    // of a 4 wide slice have centres xl, xl, xl + 2 (four of them) and xl + 4, the next slice's
    // start, where its own height is not the first slice's formula.
    const double X = 0x1p53;
    Model jauh({{X - 100, 10}, {X + 500, 10}});
    jauh.tanah = satu.tanah;
    jauh.region = {Region(kotak(X + 3, -20, X + 500, 12), "A")};  // the first slice's last two columns
    const std::vector<Titik> ujung{{X, 0.1}, {X + 4, -meleset(X, -0.1, X + 4, -10)}, {X + 100, 0}};
    Model lapis(tanah);
    lapis.tanah.emplace("A", Tanah("A", 18.5, 20, 5, 30));
    lapis.tanah.emplace("B", Tanah("B", 19, 21, 5, 30));
    lapis.tanah.emplace("C", Tanah("C", 17, 19.5, 5, 30));
    lapis.tanah.emplace("D", Tanah("D", 22, 22.5, 5, 30));
    lapis.tanah.at("B").piezo = Polyline{{-10, -4}, {10, -3.5}, {60, -3}};
    lapis.air = MukaAir({{-10, -1}, {10, -1}, {60, 5}});
    lapis.region = {Region({{-10, 12}, {60, 12}, {60, 4}, {-10, -2}}, "A"),
                    Region({{-10, -20}, {60, -20}, {60, 4}, {-10, -2}}, "B"),
                    Region({{14, -3}, {30, -3}, {30, -2}, {16, -2}, {16, 1}, {30, 1}, {30, 3}, {14, 3}}, "C"),
                    Region(kotak(xa, -8, xb, -3), "D")};
    // A water table whose rise from x = 20 to 20.5 overflows: the columns there have water at
    // +inf, so the whole surface takes the general weighing, whose slices of other widths left
    // of x = 20 must still weigh as column by column (those right of it differ: the zero dry piece
    // under infinite water makes their moments NaN).
    Model luap = lapis;
    luap.tanah.at("B").piezo.reset();
    luap.air = MukaAir({{-10, -1}, {20, -1}, {20.5, 0x1.fp1023}, {60, 0x1.fp1023}});
    // Two soils split by a nearly level line through the chords (rising 0.3 over 70), over a
    // level floor: a level edge's crossing is its y, a nearly level one's is not. The ground is
    // not at 0 left of x = 0, where some circles start.
    Model landai({{-10, 2}, {10, 2.5}, {18.004, 4.002}, {25, 10}, {32, 10.5}, {60, 10.5}});
    landai.tanah = lapis.tanah;
    landai.region = {Region({{-10, 12}, {60, 12}, {60, 3.3}, {-10, 3}}, "A"),
                     Region({{60, 3.3}, {-10, 3}, {-10, 1}, {60, 1}}, "C")};  // the slanted edge first
    auto rujukan = [](const Model& m, const std::vector<Titik>& pts) {
        const Polyline& g = m.permukaan;
        const double tol = m.tol_geo;
        const std::size_t n = pts.size() - 1;
        std::vector<double> W(n, 0.0), GX(n, 0.0), GY(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const double xl = pts[i].x, xr = pts[i + 1].x;
            const std::int64_t nk = jumlah_sub(xl, xr, pts.front().x, pts.back().x);
            const double w = (xr - xl) / static_cast<double>(nk);
            bool dekat = false;
            Polyline atap{{xl, interp_linier(g, xl)}};
            for (const Titik& p : g) {
                dekat = dekat || (xl < p.x && p.x <= xl + tol) || (xr - tol <= p.x && p.x < xr);
                if (p.x - xl > tol && xr - p.x > tol) atap.push_back(p);
            }
            atap.push_back({xr, interp_linier(g, xr)});
            struct Kolom {
                double x, bawah, atas;
            };
            std::vector<Kolom> kolom;
            for (std::int64_t k = 0; k < nk; ++k) {
                const double x = xl + (static_cast<double>(k) + 0.5) * w;
                const double yt = interp_linier(g, x), yb = interp_linier(pts, x);
                const double puncak = dekat ? std::min(yt, interp_linier(atap, x)) : yt;
                const double bawah = std::min(yb, puncak), atas = std::min(std::max(yb, puncak), yt);
                if (atas - bawah > tol) kolom.push_back({x, bawah, atas});
            }
            auto tambah = [&](double x, double lo, double hi, double gamma) {
                const double p = std::max(hi - lo, 0.0);
                if (p == 0.0) return;
                const double berat = (p * w) * gamma;
                W[i] += berat;
                GX[i] += berat * x;
                GY[i] += (berat * (lo + hi)) / 2;
            };
            for (const Region& r : m.region) {
                const Tanah& t = m.tanah.at(r.tanah);
                const Polyline* air = t.piezo ? &*t.piezo : m.air ? &m.air->titik : nullptr;
                const TabelTepi tepi = _tepi_region(r);
                std::vector<std::vector<double>> silang;
                for (const Kolom& c : kolom) {
                    std::vector<double> ys;
                    for (const auto& [x0, y0, x1, y1] : tepi)
                        if ((x0 <= c.x && c.x < x1) || (x1 <= c.x && c.x < x0))
                            ys.push_back(y0 + ((y1 - y0) * (c.x - x0)) / (x1 - x0));
                    std::sort(ys.begin(), ys.end());
                    silang.push_back(ys);
                }
                for (std::size_t j = 0;; j += 2) {
                    std::vector<std::array<double, 3>> potong;  // x, lower and upper end
                    bool ada = false;
                    for (std::size_t c = 0; c < kolom.size(); ++c) {
                        if (silang[c].size() < j + 2) continue;
                        ada = true;
                        const double a = silang[c][j], b = silang[c][j + 1];
                        if (a <= kolom[c].bawah || kolom[c].atas - a > tol)
                            potong.push_back({kolom[c].x, std::max(a, kolom[c].bawah), std::min(b, kolom[c].atas)});
                    }
                    if (!ada) break;
                    if (!air) {
                        for (const auto& [x, lo, hi] : potong) tambah(x, lo, hi, t.gamma);
                    } else {
                        for (const auto& [x, lo, hi] : potong)
                            tambah(x, std::max(lo, interp_linier(*air, x)), hi, t.gamma);
                        for (const auto& [x, lo, hi] : potong)
                            tambah(x, lo, std::min(hi, interp_linier(*air, x)), t.gamma_sat);
                    }
                }
            }
            W[i] = std::max(W[i], m.w_min);
        }
        return std::array{W, GX, GY};
    };
    int dengan_dekat = 0, jumlah = 0, luap_nan = 0, luap_kiri = 0;
    for (const Model* m : {&satu, &tepat, &lapis, &jauh, &bengkok, &luap, &landai})
        for (int putaran = 0; putaran < 2; ++putaran) {
            std::optional<KonteksAnalisis> konteks;
            if (putaran == 1) konteks.emplace(*m);
            auto banding = [&](const std::vector<Titik>& pts, const std::string& nama) {
                const BeratIrisan b = _berat_irisan(*m, pts);
                const auto r = rujukan(*m, pts);
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                    if (m == &luap) {
                        if (!(pts[i + 1].x <= 20)) {
                            luap_nan += std::isnan(b.gy[i]);
                            continue;
                        }
                        ++luap_kiri;
                    }
                    ASSERT_BITS_EQ(b.W[i], r[0][i]) << nama << " slice " << i;
                    ASSERT_BITS_EQ(b.gx[i], r[1][i]) << nama << " slice " << i;
                    ASSERT_BITS_EQ(b.gy[i], r[2][i]) << nama << " slice " << i;
                }
                ++jumlah;
            };
            if (m == &bengkok) {
                banding(batas_tol, "ends tol outside bends");
                // A slice 0.003 wide (narrower than tol) beside a bend v outside it: v within tol
                // right of its left end (the bend at 25) or left of its right end (at 18.004).
                // Its ground is then cut to the line between its ends; one is chosen where that
                // line lies below the ground at a column centre, so that the cut shows.
                for (const double v : {25.0, 18.004}) {
                    bool ada = false;
                    for (int j = 0; j < 400 && !ada; ++j) {
                        const double xl = v == 25.0 ? v - 0x1p-7 + j * 1e-5 : v + j * 1e-5, xr = xl + 0.003;
                        ASSERT_TRUE(v == 25.0 ? xr <= v && v <= xl + 0x1p-7 : xr - 0x1p-7 <= v && v <= xl) << j;
                        const std::int64_t nk = jumlah_sub(xl, xr, 0, 33);
                        const double w = (xr - xl) / static_cast<double>(nk);
                        const Polyline atap{{xl, interp_linier(bengkok.permukaan, xl)},
                                            {xr, interp_linier(bengkok.permukaan, xr)}};
                        for (std::int64_t k = 0; k < nk && !ada; ++k) {
                            const double x = xl + (static_cast<double>(k) + 0.5) * w;
                            ada = interp_linier(atap, x) < interp_linier(bengkok.permukaan, x);
                        }
                        if (ada)
                            banding({{0, -5}, {4, -6}, {15, -4}, {xl, 3}, {xr, 3.05}, {28, 6}, {33, 9.5}},
                                    "a slice narrower than tol beside the bend at " + std::to_string(v));
                    }
                    EXPECT_TRUE(ada) << v;
                }
                continue;
            }
            if (m == &jauh) {
                ASSERT_EQ(jumlah_sub(X, X + 4, X, X + 100), 8);
                banding(ujung, "far out");
                continue;
            }
            banding(tetap, "fixed surface");
            banding(tinggi, "surface above the ground");
            banding({{0, -3.5}, {4, -3.6}, {9, -6.5}, {15, -4}, {22, 2}, {26, 6}}, "bases just under a box's top");
            banding({{6, -5}, {12, -5}, {9, -5}, {14, -5}}, "a slice running backwards over x = 10");
            for (double xc = 8; xc <= 20; xc += 0.75)
                for (double R = 14; R <= 26; R += 1.5) {
                    const char* alasan = nullptr;
                    const auto pts = _batas_irisan(*m, Lingkaran{xc, 26, R}, alasan);
                    if (!pts) continue;
                    banding(*pts, std::to_string(xc) + " " + std::to_string(R));
                    for (std::size_t i = 0; i + 1 < pts->size(); ++i)
                        for (const Titik& p : m->permukaan)
                            if ((*pts)[i].x < p.x && p.x <= (*pts)[i].x + m->tol_geo) ++dengan_dekat;
                }
        }
    EXPECT_GT(jumlah, 200);
    EXPECT_GT(dengan_dekat, 0);
    // The general weighing was taken (its zero dry pieces under infinite water reached the
    // moments), and slices left of the overflow were compared.
    EXPECT_GT(luap_nan, 0);
    EXPECT_GT(luap_kiri, 20);
}

// Edges so tall that their rise overflows: at a column centre standing exactly on such an edge's
// lower end the crossing is 0 * inf, not a number. The stretch-by-stretch weighing of a search's
// context must treat it as the rows do (a pair without an upper crossing adds nothing), while
// tall edges that stay finite, and a region of ordinary size beside them, weigh as the rows weigh.
TEST(BeratIrisan, TallEdgesWeighedAsTheRowsWeighThem) {
    const std::vector<Titik> pts{{0, 0}, {4, 0}, {8, 0}};
    const std::int64_t m0 = jumlah_sub(0, 4, 0, 8);
    const double xc = 0 + (static_cast<double>(3) + 0.5) * (4.0 / static_cast<double>(m0));
    for (const double H : {0x1.8p1023, 0x1p600, 0x1p500, 1e3}) {
        Model m({{-10, 10}, {30, 10}});
        m.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
        m.tanah.emplace("B", Tanah("B", 20, 21, 5, 30));
        // Listed from the bottom edge, so that the slanted edge's crossing is the second of
        // its stretch's pair.
        m.region = {Region({{5, -H}, {xc, -H}, {xc + 0.5, H}, {5, H}}, "A"), Region(kotak(5, -20, 30, 12), "B")};
        const BeratIrisan rows = _berat_irisan(m, pts);
        const KonteksAnalisis konteks(m);
        const BeratIrisan fast = _berat_irisan(m, pts);
        ASSERT_EQ(fast.W.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_BITS_EQ(fast.W[i], rows.W[i]) << H << " slice " << i;
            ASSERT_BITS_EQ(fast.gx[i], rows.gx[i]) << H << " slice " << i;
            ASSERT_BITS_EQ(fast.gy[i], rows.gy[i]) << H << " slice " << i;
        }
        // Both slices carry soil, and the first has weight beyond what the lone column adds.
        EXPECT_TRUE(std::isfinite(rows.W[0]) && rows.W[0] > (10.0 * 4.0 / static_cast<double>(m0)) * 18);
        EXPECT_TRUE(std::isfinite(rows.W[1]) && rows.W[1] > m.w_min);
    }
}

// One search after another, on models whose regions have as many edges but stand elsewhere: each
// search's regions are weighed on their own edges, as the rows weigh them, whatever was weighed
// before (the same model twice over, too).
TEST(BeratIrisan, EachSearchWeighsItsOwnRegions) {
    const std::vector<Titik> pts{{0, 0}, {4, -1}, {8, -1}, {12, 0}};
    std::vector<double> W_tengah;
    for (const double x : {5.0, 7.0, 7.0, 5.0, 6.3}) {
        Model m({{-10, 10}, {30, 10}});
        m.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
        m.tanah.emplace("B", Tanah("B", 22, 23, 5, 30));
        m.region = {Region(kotak(-10, -20, x, 12), "A"), Region(kotak(x, -20, 30, 12), "B")};
        const BeratIrisan rows = _berat_irisan(m, pts);
        const KonteksAnalisis konteks(m);
        const BeratIrisan fast = _berat_irisan(m, pts);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            ASSERT_BITS_EQ(fast.W[i], rows.W[i]) << x << " slice " << i;
            ASSERT_BITS_EQ(fast.gx[i], rows.gx[i]) << x << " slice " << i;
            ASSERT_BITS_EQ(fast.gy[i], rows.gy[i]) << x << " slice " << i;
        }
        W_tengah.push_back(rows.W[1]);
    }
    // The middle slice holds both soils in shares that follow the boundary: less of the heavier
    // one as the boundary moves right.
    EXPECT_GT(W_tengah[0], W_tengah[4]);
    EXPECT_GT(W_tengah[4], W_tengah[1]);
    EXPECT_EQ(W_tengah[1], W_tengah[2]);
}

// Water at or above every crossing of a region (Ru water, whose saturation line stands far above
// the section, or a water table over the whole slope) weighs that region's pieces saturated in
// one sweep: the weights are the rows' own, as they are where the water crosses the regions, on
// layered sections under circles across the slope.
TEST(BeratIrisan, WaterOverEveryCrossingWeighedAsTheRows) {
    std::size_t irisan = 0;
    for (int jenis = 0; jenis < 4; ++jenis) {
        Model m({{-10, 4}, {6, 4}, {14, 9}, {30, 9.5}});
        m.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
        m.tanah.emplace("B", Tanah("B", 20, 22.5, 5, 30));
        m.tanah.emplace("C", Tanah("C", 17, 19.25, 5, 30));
        m.region = {Region({{-10, 1}, {30, 3.5}, {30, 9.5}, {14, 9}, {6, 4}, {-10, 4}}, "A"),
                    Region({{-10, -4}, {30, -2}, {30, 3.5}, {-10, 1}}, "B"),
                    Region({{-10, -20}, {30, -20}, {30, -2}, {-10, -4}}, "C"),
                    Region(kotak(16, 5, 20, 7), "B")};
        if (jenis == 1) {
            m.air = MukaAir({}, "ru");
            m.air->ru = 0.3;
        } else if (jenis == 2) {
            m.air = MukaAir({{-10, 12}, {30, 12}});  // over the whole slope
        } else if (jenis == 3) {
            m.air = MukaAir({{-10, 0}, {8, 2}, {30, 6}});  // through the layers
        }
        for (double xc = 2; xc <= 16; xc += 1.75)
            for (double R = 11; R <= 25; R += 2.5) {
                const char* alasan = nullptr;
                const auto pts = _batas_irisan(m, Lingkaran{xc, 24, R}, alasan);
                if (!pts) continue;
                const BeratIrisan rows = _berat_irisan(m, *pts);
                const KonteksAnalisis konteks(m);
                const BeratIrisan fast = _berat_irisan(m, *pts);
                ASSERT_EQ(fast.W.size(), rows.W.size());
                for (std::size_t i = 0; i < rows.W.size(); ++i) {
                    ASSERT_BITS_EQ(fast.W[i], rows.W[i]) << jenis << " " << xc << " " << R << " slice " << i;
                    ASSERT_BITS_EQ(fast.gx[i], rows.gx[i]) << jenis << " " << xc << " " << R << " slice " << i;
                    ASSERT_BITS_EQ(fast.gy[i], rows.gy[i]) << jenis << " " << xc << " " << R << " slice " << i;
                    ++irisan;
                }
            }
    }
    EXPECT_GT(irisan, 1000u);
}

// Ru water's saturation line, level far above the ground over the ground's width, is not walked
// column by column: the weights are those of a water table standing at that very line (whose
// heights are walked), with and without a context, on layered sections under circles, where a
// region reaches above the line (its pieces then read the heights one by one), and beside a soil
// with a water table of its own.
TEST(BeratIrisan, RuLineWeighedAsTheWaterTableAtItsHeight) {
    std::size_t irisan = 0;
    for (int jenis = 0; jenis < 3; ++jenis) {
        Model ru({{-10, 4}, {6, 4}, {14, 9}, {30, 9.5}});
        ru.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
        ru.tanah.emplace("B", Tanah("B", 20, 22.5, 5, 30));
        ru.tanah.emplace("C", Tanah("C", 17, 19.25, 5, 30));
        ru.region = {Region({{-10, 1}, {30, 3.5}, {30, 9.5}, {14, 9}, {6, 4}, {-10, 4}}, "A"),
                     Region({{-10, -4}, {30, -2}, {30, 3.5}, {-10, 1}}, "B"),
                     Region({{-10, -20}, {30, -20}, {30, -2}, {-10, -4}}, "C")};
        if (jenis == 1) ru.region.insert(ru.region.begin(), Region(kotak(16, 5, 20, 2e6), "B"));
        if (jenis == 2) ru.tanah.at("C").piezo = Polyline{{-10, -8}, {30, -3}};
        ru.air = MukaAir({}, "ru");
        ru.air->ru = 0.3;
        Model muka = ru;
        muka.air = MukaAir({{-10, 1000000.0}, {30, 1000000.0}});
        for (int putaran = 0; putaran < 2; ++putaran) {
            std::optional<KonteksAnalisis> k_ru, k_muka;
            for (double xc = 2; xc <= 16; xc += 1.75)
                for (double R = 11; R <= 25; R += 2.5) {
                    const char* alasan = nullptr;
                    const auto pts = _batas_irisan(ru, Lingkaran{xc, 24, R}, alasan);
                    if (!pts) continue;
                    if (putaran == 1) {
                        k_muka.reset();
                        k_ru.emplace(ru);
                    }
                    const BeratIrisan a = _berat_irisan(ru, *pts);
                    if (putaran == 1) {
                        k_ru.reset();
                        k_muka.emplace(muka);
                    }
                    const BeratIrisan b = _berat_irisan(muka, *pts);
                    ASSERT_EQ(a.W.size(), b.W.size());
                    for (std::size_t i = 0; i < b.W.size(); ++i) {
                        SCOPED_TRACE(::testing::Message() << jenis << " " << putaran << " " << xc << " " << R << " slice " << i);
                        ASSERT_BITS_EQ(a.W[i], b.W[i]);
                        ASSERT_BITS_EQ(a.gx[i], b.gx[i]);
                        ASSERT_BITS_EQ(a.gy[i], b.gy[i]);
                        ++irisan;
                    }
                }
        }
    }
    EXPECT_GT(irisan, 1000u);
}

// A slice's strength from a column count handed in, and after any other slice, is the one it
// has worked out alone: slices of three soils (two share c, two share phi) and of different
// widths, forwards, backwards and with the count given.
TEST(CphiIrisan, GivenCountAndEarlierSlicesChangeNothing) {
    Model m({{-10, 3}, {30, 3}});
    m.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
    m.tanah.emplace("B", Tanah("B", 18, 21, 5, 25));
    m.tanah.emplace("C", Tanah("C", 18, 21, 7, 30));
    m.region = {Region(kotak(-10, -5, 4, 3), "A"), Region(kotak(4, -5, 9, 3), "B"),
                Region(kotak(9, -5, 30, 3), "C")};
    const std::vector<Titik> pts{{0, -1}, {1, -1}, {3, -1}, {4, -1}, {5, -1}, {6, -1}, {8, -1},
                                 {9, -1}, {11, -1}, {13, -1}, {14, -1}, {17, -1}, {20, -1}};
    const std::size_t n = pts.size() - 1;
    const KonteksAnalisis konteks(m);
    auto sidik = [&](std::size_t i, std::int64_t nsub) {
        const auto [c, phi, k] = cphi_irisan(m, pts, i, pts.front().x, pts.back().x, n, nullptr, nsub);
        return std::array<std::uint64_t, 3>{kavreno::test::bits(c), kavreno::test::bits(phi),
                                            static_cast<std::uint64_t>(k)};
    };
    std::vector<std::array<std::uint64_t, 3>> maju(n), mundur(n), diberi(n);
    for (std::size_t i = 0; i < n; ++i) maju[i] = sidik(i, 0);
    for (std::size_t i = n; i-- > 0;) mundur[i] = sidik(i, 0);
    for (std::size_t i = 0; i < n; ++i)
        diberi[i] = sidik(i, jumlah_sub(pts[i].x, pts[i + 1].x, pts.front().x, pts.back().x));
    EXPECT_EQ(mundur, maju);
    EXPECT_EQ(diberi, maju);
    // Each slice's mean is its soil's own values: the sums are of one value repeated.
    for (std::size_t i = 0; i < n; ++i) {
        const double xm = (pts[i].x + pts[i + 1].x) / 2;
        const Tanah& t = m.tanah.at(xm < 4 ? "A" : xm < 9 ? "B" : "C");
        const auto [c, phi, k] = cphi_irisan(m, pts, i, pts.front().x, pts.back().x, n);
        EXPECT_NEAR(c, t.c, 1e-12);
        EXPECT_NEAR(phi, t.phi * KE_RADIAN, 1e-12);
        EXPECT_GT(k, 1);
    }
}

// A context handed in gives what the slice's own lookup of it gives, and a slice rated with
// no context (walking the regions' rings) gives the same again: bases crossing a sloping
// boundary between soils of different strength, a foliated soil and a crack zone, so that
// slices take both the one-soil and the per-sample ways.
TEST(CphiIrisan, ContextHandedInMatchesOwnLookupAndNone) {
    Model m({{-10, 3}, {30, 3}});
    m.tanah.emplace("A", Tanah("A", 18, 21, 5, 30));
    m.tanah.emplace("B", Tanah("B", 18, 21, 12, 22));
    m.tanah.at("B").folia = std::array<double, 4>{-40, 5, 2, 18};
    m.region = {Region({{-10, -8}, {12, -8}, {4, 3}, {-10, 3}}, "A"),
                Region({{12, -8}, {30, -8}, {30, 3}, {4, 3}}, "B")};
    m.retak = 1.5;
    const std::vector<Titik> pts{{-2, 1}, {0, -2}, {3, -4.5}, {6, -6}, {9, -6.5}, {12, -6}, {16, -4}, {20, -1}, {24, 3}};
    const std::size_t n = pts.size() - 1;
    using Sidik = std::array<std::uint64_t, 3>;
    auto sidik = [](const KuatIrisan& r) {
        return Sidik{kavreno::test::bits(std::get<0>(r)), kavreno::test::bits(std::get<1>(r)),
                     static_cast<std::uint64_t>(std::get<2>(r))};
    };
    std::vector<Sidik> tanpa(n), sendiri(n), diberi(n);
    for (std::size_t i = 0; i < n; ++i) tanpa[i] = sidik(cphi_irisan(nullptr, m, pts, i, -2, 24, n, nullptr, 0));
    {
        const KonteksAnalisis konteks(m);
        ASSERT_EQ(KonteksAnalisis::untuk(m), &konteks);
        for (std::size_t i = 0; i < n; ++i) {
            sendiri[i] = sidik(cphi_irisan(m, pts, i, -2, 24, n));
            diberi[i] = sidik(cphi_irisan(&konteks, m, pts, i, -2, 24, n, nullptr, 0));
        }
    }
    EXPECT_EQ(diberi, sendiri);
    EXPECT_EQ(diberi, tanpa);
    // The bases reach both soils, and the foliation turns some of B's bases to its own values.
    std::set<std::uint64_t> c_semua;
    for (const Sidik& e : diberi) c_semua.insert(e[0]);
    EXPECT_GE(c_semua.size(), 3u);
}

namespace {

// The fixed-point series term by term in whole rationals, as plainly as it can be written:
// what _sin80 must give for every angle it takes through the series.
Eksak sin80_polos(double a) {
    int e = 0;
    const double m = std::frexp(a, &e);
    const long sh = SIN_BIT + e - 53;
    mpz_class X(static_cast<long>(std::ldexp(m, 53)));
    X <<= static_cast<mp_bitcnt_t>(sh);
    mpz_class X2 = X * X;
    X2 >>= SIN_BIT;
    mpz_class term = X, sum = X;
    for (long k = 1; term != 0; ++k) {
        mpz_class t = abs(term) * X2;
        t >>= SIN_BIT;
        const mpz_class d = (2 * k) * (2 * k + 1);
        mpz_class n = term > 0 ? mpz_class(-t) : t;
        mpz_fdiv_q(term.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
        sum += term;
    }
    mpz_class skala = 1;
    skala <<= SIN_BIT;
    Eksak hasil(sum, skala);
    hasil.canonicalize();
    return r80(hasil);
}

}  // namespace

TEST(Sin80, SeriesEqualsThePlainRationalSeries) {
    // Angles of every size the series takes (down to where it hands over to the library,
    // up to beyond a turn), both signs, random mantissas and the ends of the mantissa.
    std::mt19937_64 gen(11);
    std::vector<double> sudut;
    for (int e = -147; e <= 4; ++e)
        for (int j = 0; j < 6; ++j) {
            const double m = j == 0   ? 0.5
                             : j == 1 ? std::nextafter(1.0, 0.0)
                                      : std::uniform_real_distribution<double>(0.5, 1.0)(gen);
            sudut.push_back(std::ldexp(m, e));
            sudut.push_back(-std::ldexp(m, e));
        }
    for (double a : {M_PI / 2, M_PI, 3 * M_PI / 2, 1e-3, 0.7853981633974483}) sudut.push_back(a);
    for (double a : sudut) {
        const Eksak s = _sin80(a);
        const Eksak polos = sin80_polos(a);
        EXPECT_EQ(s, polos) << a;
        Eksak kanonik = s;
        kanonik.canonicalize();
        EXPECT_TRUE(kanonik.get_num() == s.get_num() && kanonik.get_den() == s.get_den()) << a;
    }
}

TEST(Sin80, FixedPointSine) {
    EXPECT_EQ(_sin80(0.0), Eksak(0));
    EXPECT_EQ(_sin80(-0.0), Eksak(0));
    EXPECT_EQ(_sin80(M_PI / 2), Eksak(1));
    EXPECT_EQ(_sin80(std::ldexp(1.0, -148)), eksak(std::ldexp(1.0, -148)));
    EXPECT_EQ(_sin80(std::ldexp(1.0, -200)), eksak(std::ldexp(1.0, -200)));
    EXPECT_EQ(_sin80(-0.5), -_sin80(0.5));
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> sudut(-1.6, 1.6);
    for (int i = 0; i < 200; ++i) {
        const double a = sudut(gen);
        const double s = simpan(_sin80(a));
        EXPECT_LE(std::fabs(s - std::sin(a)), std::ldexp(std::fabs(std::sin(a)), -52)) << a;
    }
    EXPECT_THROW(_sin80(NAN), kavreno::ArithmeticError);
}

namespace {

// Level ground at 5 over one soil; a flat polygonal base at 0 from 0 to 8 in two slices.
Model datar5() {
    Model m({{-20, 5}, {30, 5}});
    m.tanah.emplace("A", Tanah("A", 20, 22, 10, 30));
    m.region = {Region(kotak(-20, -10, 30, 5), "A")};
    return m;
}
const Poligon DASAR{{{0, 0}, {4, 0}, {8, 0}}};

}  // namespace

TEST(BentukIrisan, GivenBoundariesGiveTheSameRecord) {
    Model m = lereng();
    m.air = MukaAir({{0, 1}, {50, 6}});
    const Lingkaran L{18, 22, 20};
    const auto a = bentuk_irisan(m, L);
    const auto pts = batas_irisan(m, L);
    const auto b = bentuk_irisan(m, L, &pts);
    EXPECT_EQ(a.xmid, b.xmid);
    EXPECT_EQ(a.s.W, b.s.W);
    EXPECT_EQ(a.s.U, b.s.U);
    EXPECT_EQ(a.s.Fxt, b.s.Fxt);
    EXPECT_EQ(a.s.n, 20);
    EXPECT_EQ(a.s.titik->size(), 21u);
    for (double u : a.s.U) EXPECT_GE(u, 0.0);
}

TEST(BentukIrisan, SurchargeSplitAtASliceBoundary) {
    Model m = datar5();
    m.beban = {Beban(2, 6, 10)};
    const auto r = bentuk_irisan(m, DASAR);
    const auto& mt = *r.s.meta;
    EXPECT_EQ(mt[0].xq, 3.0);
    EXPECT_EQ(mt[1].xq, 5.0);
    EXPECT_EQ(mt[0].Q, 20.0);
    EXPECT_EQ(r.s.komp->at(0).Wy, 20.0);
    // W carries the soil weight and the permanent surcharge.
    EXPECT_NEAR(r.s.W[0], 20.0 * 5 * 4 + 20.0, 1e-9);
    // A variable load goes to Ft instead of W.
    m.beban[0].variabel = true;
    const auto v = bentuk_irisan(m, DASAR);
    EXPECT_EQ(v.s.Ft[0], 20.0);
    EXPECT_EQ(v.s.komp->at(0).Wya, 20.0);
    EXPECT_NEAR(v.s.W[0], 20.0 * 5 * 4, 1e-9);
}

TEST(BentukIrisan, RoutingAndSeismicForces) {
    Model m = datar5();
    m.Kh = 0.1;
    // A horizontal line load at the inner boundary x = 4: its entry acts on the left slice.
    Beban h(4, 4, 0);
    h.qh = 7.0;
    m.beban = {h};
    const auto r = bentuk_irisan(m, DASAR);
    ASSERT_TRUE(r.s.gaya.has_value());
    ASSERT_EQ(r.s.gaya->size(), 1u);
    EXPECT_EQ(r.s.gaya->at(0).jenis, "beban");
    EXPECT_EQ(r.s.komp->at(0).Wx, 7.0);
    EXPECT_EQ(r.s.komp->at(1).Wx, 0.0);
    EXPECT_EQ(r.s.komp->at(0).Wxy, 7.0 * 5);
    EXPECT_EQ(r.s.Fxt[0], 7.0);
    // Seismic force of the soil weight and its moment about the base midpoint.
    const double W = r.s.komp->at(0).Adc;
    EXPECT_BITS_EQ(r.s.Wx[0], (-0.1 * 1.0) * (W + 0.0));
    EXPECT_BITS_EQ(r.s.M_perm[0], 1.0 * ((-(r.s.meta->at(0).yg - 0.0)) * r.s.Wx[0]));
    EXPECT_NEAR(r.s.meta->at(0).yg, 2.5, 1e-12);
}

TEST(BentukIrisan, WaterOnBaseSidesAndCrack) {
    Model m = datar5();
    m.air = MukaAir({{-20, 3}, {30, 3}});
    const auto r = bentuk_irisan(m, DASAR);
    // Base water: 3 m of water over the whole base.
    EXPECT_NEAR(r.s.U[0], 10.0 * 3 * 4, 1e-9);
    const auto& es = *r.s.E_sisi;
    ASSERT_EQ(es.size(), 3u);
    EXPECT_GT(es[0].P, 0.0);  // polygon ends get their column
    EXPECT_NEAR(r.s.Fwx[0], es[0].P - es[1].P, 1e-12);
    EXPECT_EQ(r.s.Fwy[0], 0.0);
    // A water-filled tension crack at the upper end.
    Model c = datar5();
    c.retak = 2.0;
    c.retak_berair = true;
    const Poligon naik{{{0, 0}, {4, 1}, {8, 5}}};
    const auto rc = bentuk_irisan(c, naik);
    ASSERT_TRUE(rc.s.gaya_retak.has_value());
    ASSERT_EQ(rc.s.gaya_retak->size(), 1u);
    EXPECT_EQ(rc.s.gaya_retak->at(0).x, 8.0);
    EXPECT_BITS_EQ(rc.s.Fxr[1], -(10.0 * 2.0) / 2.0 * 2.0);
    EXPECT_EQ(rc.s.komp->at(1).Fxr, rc.s.Fxr[1]);
    c.retak_berair = false;
    EXPECT_FALSE(bentuk_irisan(c, naik).s.gaya_retak.has_value());
}

TEST(BentukIrisan, Errors) {
    Model m = datar5();
    EXPECT_THROW(bentuk_irisan(m, Poligon{}), kavreno::IndexError);
    m.region.push_back(Region(kotak(-20, -10, 30, 5), "hilang"));
    m.region.erase(m.region.begin());
    EXPECT_THROW(bentuk_irisan(m, DASAR), kavreno::KeyError);
    try {
        bentuk_irisan(datar5(), Lingkaran{100, 0, 5});
        FAIL();
    } catch (const kavreno::UserError& e) {
        EXPECT_STREQ(e.what(), "The circle does not cut the ground surface.");
    }
}

// The group of a surface is the same whatever the thread rated before: in a thread of its
// own, and after surfaces whose inclinations differ from its own by an ulp or are its own.
TEST(KelompokTetap, SameGroupWhateverCameBefore) {
    Model m = datar5();
    m.air = MukaAir({{-10, 2}, {20, 2}});
    auto tetap = [&](const Bidang& b) {
        auto r = bentuk_irisan(m, b);
        kelompok_tetap(r.s);
        return std::vector<std::vector<double>>{r.s.Fxt, r.s.Ft, r.s.M_tetap};
    };
    const Poligon miring{{{0, 0}, {3, -1.5}, {6, -2}, {8, 0.5}}};
    std::vector<std::vector<double>> sendiri;
    std::thread([&] { sendiri = tetap(miring); }).join();
    EXPECT_EQ(tetap(miring), sendiri);
    Poligon geser = miring;
    for (Titik& p : geser.titik) p.y = std::nextafter(p.y, -100.0);
    const auto lain = tetap(geser);
    EXPECT_NE(lain, sendiri);
    EXPECT_EQ(tetap(miring), sendiri);
    EXPECT_EQ(tetap(geser), lain);
}

TEST(KelompokTetap, DryAndSeismicGroups) {
    Model m = datar5();
    m.beban = {Beban(2, 6, 10)};
    auto r = bentuk_irisan(m, DASAR);
    const std::vector<double> W = r.s.W;
    kelompok_tetap(r.s);
    ASSERT_TRUE(r.s.W_tampil.has_value());
    EXPECT_EQ(*r.s.W_tampil, W);
    for (int i = 0; i < 2; ++i) {
        const auto& k = r.s.komp->at(i);
        EXPECT_EQ(r.s.W[i], 0.0);
        EXPECT_EQ(r.s.Fxt[i], 0.0);                                          // dry, no seismic
        EXPECT_BITS_EQ(r.s.Ft[i], static_cast<double>(static_cast<long double>(k.Adc) + k.Wy));  // one 80-bit sum
    }
    // A second call writes the same group.
    const auto Ft = r.s.Ft;
    kelompok_tetap(r.s);
    EXPECT_EQ(r.s.Ft, Ft);
    // With Kh the horizontal group is the weight's seismic force.
    m.Kh = 0.2;
    auto s = bentuk_irisan(m, DASAR);
    kelompok_tetap(s.s);
    const auto& k0 = s.s.komp->at(0);
    EXPECT_NEAR(s.s.Fxt[0], -(k0.Adc + k0.Wy) * 0.2, 1e-9);
    EXPECT_EQ(s.s.Wx[0], 0.0);
}

namespace {

// Whether two tables of plain numbers hold the same bits, entry for entry.
template <class T>
bool bit_sama(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

// A record built in the room a discarded record left (larger tables full of other values)
// is the record built from nothing, bit for bit, and the room is really used.
TEST(BentukIrisan, RecycledRoomBuildsTheSameRecord) {
    Model m = lereng();
    m.air = MukaAir({{0, 1}, {50, 6}});
    const Lingkaran L{18, 22, 20};
    // Nothing held by this thread.
    (void)Irisan::kosong(0);
    (void)Irisan::ambil_wadah();
    const HasilBentuk segar = bentuk_irisan(m, L);
    ASSERT_EQ(segar.s.n, 20);

    Irisan bekas = Irisan::kosong(30);
    // Stale values in every sequence: none of them may show through in the new record.
    for (auto medan : Irisan::medan()) std::fill((bekas.*medan).begin(), (bekas.*medan).end(), 7.0);
    KompIrisan k;
    k.Adc = k.Wy = k.Ux = k.lm = 7.0;
    bekas.komp = std::vector<KompIrisan>(40, k);
    bekas.meta = std::vector<MetaIrisan>(40, MetaIrisan{1, 2, 3, 4, 5, 6, 7, 8, 9});
    bekas.E_sisi = std::vector<AirSisi>(41, AirSisi{9.0, 9.0});
    bekas.titik = std::vector<Titik>(41, Titik{3.0, 3.0});
    bekas._trig_alas = std::vector<TrigAlas>(40, TrigAlas{1, 2, 3, 4, 5});
    const void* tempat[] = {bekas.komp->data(), bekas.meta->data(), bekas.E_sisi->data(), bekas.titik->data(),
                            bekas._trig_alas.data()};
    Irisan::daur_ulang(std::move(bekas));
    const HasilBentuk lagi = bentuk_irisan(m, L);
    const void* dipakai[] = {lagi.s.komp->data(), lagi.s.meta->data(), lagi.s.E_sisi->data(), lagi.s.titik->data(),
                             lagi.s._trig_alas.data()};
    for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(dipakai[j], tempat[j]) << j;

    EXPECT_TRUE(bit_sama(*lagi.s.komp, *segar.s.komp));
    EXPECT_TRUE(bit_sama(*lagi.s.meta, *segar.s.meta));
    EXPECT_TRUE(bit_sama(*lagi.s.E_sisi, *segar.s.E_sisi));
    EXPECT_TRUE(bit_sama(*lagi.s.titik, *segar.s.titik));
    EXPECT_TRUE(bit_sama(lagi.s._trig_alas, segar.s._trig_alas));
    for (auto medan : Irisan::medan()) EXPECT_TRUE(bit_sama(lagi.s.*medan, segar.s.*medan));
    EXPECT_EQ(lagi.xmid, segar.xmid);

    // Each slice's entry names its own angles and holds their functions.
    ASSERT_EQ(segar.s._trig_alas.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        const TrigAlas& t = segar.s._trig_alas[i];
        EXPECT_BITS_EQ(t.alpha, segar.s.alpha[i]);
        EXPECT_BITS_EQ(t.phi, segar.s.phi[i]);
        EXPECT_BITS_EQ(t.sin, std::sin(t.alpha));
        EXPECT_BITS_EQ(t.cos, std::cos(t.alpha));
        EXPECT_BITS_EQ(t.tan_phi, std::tan(t.phi));
    }
}

// Bishop takes construction's sine, cosine and tangent only for a slice whose inclination
// (or capped angle of friction) still has the bits they were taken for.
TEST(BentukIrisan, BishopReadsConstructionTrigOnlyForUnchangedAngles) {
    const Model m = lereng();
    const Lingkaran L{18, 22, 20};
    HasilBentuk b = bentuk_irisan(m, L);
    Irisan& s = b.s;
    ASSERT_EQ(s._trig_alas.size(), 20u);
    s.alpha[1] += 0.05;
    s.phi[2] *= 0.5;
    // An angle above the cap, with an entry taken for that very angle: the cap is used.
    s.phi[3] = 1.3;
    s._trig_alas[3].phi = 1.3;
    s._trig_alas[3].tan_phi = std::tan(1.3);
    Irisan polos = s;
    polos._trig_alas.clear();
    const HasilMetode a = bishop(s, b.xmid, L.xc, L.R, {}, L.yc);
    const HasilMetode p = bishop(polos, b.xmid, L.xc, L.R, {}, L.yc);
    ASSERT_TRUE(std::isfinite(p.F));
    EXPECT_BITS_EQ(a.F, p.F);
    EXPECT_EQ(a.iterasi, p.iterasi);
    EXPECT_TRUE(bit_sama(s.N, polos.N));
    EXPECT_TRUE(bit_sama(s.T, polos.T));
    // The unchanged record rates as it did before any change.
    HasilBentuk asal = bentuk_irisan(m, L);
    Irisan asal_polos = asal.s;
    asal_polos._trig_alas.clear();
    EXPECT_BITS_EQ(bishop(asal.s, asal.xmid, L.xc, L.R, {}, L.yc).F,
                   bishop(asal_polos, asal.xmid, L.xc, L.R, {}, L.yc).F);
}

// A polygonal search's next surface shares all but a few base angles with the one before:
// their sines and cosines, looked up where the one before recorded them, and the methods'
// values read from the slices' table, are the library's own for each slice, whichever
// surfaces came before and with or without a search's context.
TEST(BentukIrisan, PolygonTrialsTakeTheLibrarysBaseTrig) {
    const Model m = lereng();
    std::vector<Titik> pts;
    for (int k = 0; k <= 40; ++k) {
        const double x = 5.0 + 27.0 * k / 40.0;
        pts.push_back({x, std::min(y_polyline(m.permukaan, x), -3.0 + 0.02 * (x - 18.0) * (x - 18.0))});
    }
    auto periksa = [](HasilBentuk b, int langkah) {
        Irisan& s = b.s;
        ASSERT_EQ(s._trig_alas.size(), static_cast<std::size_t>(s.n));
        const NilaiTrig& t = _trig(s);
        for (int i = 0; i < s.n; ++i) {
            EXPECT_BITS_EQ(s._trig_alas[i].sin, std::sin(s.alpha[i])) << langkah << " " << i;
            EXPECT_BITS_EQ(s._trig_alas[i].cos, std::cos(s.alpha[i])) << langkah << " " << i;
            EXPECT_BITS_EQ(t.sa[i], std::sin(s.alpha[i])) << langkah << " " << i;
            EXPECT_BITS_EQ(t.ca[i], std::cos(s.alpha[i])) << langkah << " " << i;
            EXPECT_BITS_EQ(t.tf[i], std::tan(s.phi[i])) << langkah << " " << i;
            EXPECT_BITS_EQ(t.ta[i], std::tan(s.alpha[i])) << langkah << " " << i;
        }
    };
    for (int konteks = 0; konteks < 2; ++konteks) {
        std::optional<KonteksAnalisis> k;
        if (konteks) k.emplace(m);
        std::vector<Titik> q = pts;
        for (int langkah = 0; langkah < 30; ++langkah) {
            periksa(bentuk_irisan(m, Poligon{q}), langkah);
            q[1 + static_cast<std::size_t>(langkah) % 39].y -= 0.01 * (langkah % 3);
            // A circle between two polygons records angles of its own.
            if (langkah % 7 == 0) periksa(bentuk_irisan(m, Lingkaran{18, 22, 20}), langkah);
        }
    }
}

// Along a polygonal search, where each trial moves one point of the surface before (an end
// point too), every slice has its own segment's inclination, length, sine and cosine and the
// strength and rigid-body flag the slice's own lookup gives, with and without a search's
// context, a second context on another model over the same surfaces included (its soils
// differ), and on a model with a crack zone (the strength then depends on the slice's place).
TEST(BentukIrisan, PolygonTrialsKeepEachSegmentsOwnValues) {
    auto model = [](double c_atas, double retak) {
        Model m({{0, 0}, {10, 0}, {30, 10}, {50, 10}});
        m.tanah.emplace("A", Tanah("A", 18, 20, c_atas, 30));
        m.tanah.emplace("B", Tanah("B", 19, 21, 8, 22));
        Tanah k("K", 22, 22, 50, 40);
        k.kaku = true;
        m.tanah.emplace("K", k);
        m.region = {Region({{0, -2}, {50, -2}, {50, 10}, {30, 10}, {10, 0}, {0, 0}}, "A"),
                    Region(kotak(0, -5, 50, -2), "B"), Region(kotak(0, -20, 50, -5), "K")};
        m.retak = retak;
        return m;
    };
    const std::vector<Model> models{model(5, 0), model(9, 0), model(5, 1.5)};
    std::vector<Titik> awal;
    for (int k = 0; k <= 24; ++k) {
        const double x = 5.0 + 27.0 * k / 24.0;
        awal.push_back({x, std::min(y_polyline(models[0].permukaan, x), -4.5 + 0.03 * (x - 18.0) * (x - 18.0))});
    }
    int kaku = 0;
    for (int konteks = 0; konteks < 2; ++konteks) {
        for (const Model& m : models) {
            std::optional<KonteksAnalisis> k;
            if (konteks) k.emplace(m);
            std::mt19937_64 acak(7);
            std::vector<Titik> q = awal;
            for (int langkah = 0; langkah < 40; ++langkah) {
                const std::size_t j = acak() % q.size();
                if (j == 0 || j + 1 == q.size()) {
                    q[j].x += (j == 0 ? 1.0 : -1.0) * 0.05 * static_cast<double>(acak() % 3);
                    q[j].y = y_polyline(m.permukaan, q[j].x);
                } else {
                    q[j].y -= 0.25 * (static_cast<double>(acak() % 5) - 1.0);
                }
                const HasilBentuk b = bentuk_irisan(m, Poligon{q});
                const Irisan& s = b.s;
                const BeratIrisan berat = _berat_irisan(m, q);
                const std::size_t n = q.size() - 1;
                ASSERT_EQ(static_cast<std::size_t>(s.n), n);
                bool kena = false;
                for (std::size_t i = 0; i < n; ++i) {
                    const double dx = q[i + 1].x - q[i].x, dy = q[i + 1].y - q[i].y;
                    EXPECT_BITS_EQ(s.b[i], dx);
                    EXPECT_BITS_EQ(s.alpha[i], std::atan2(dy, dx)) << langkah << " " << i;
                    EXPECT_BITS_EQ(s.l[i], hypot_tepat(dx, dy)) << langkah << " " << i;
                    EXPECT_BITS_EQ(s._trig_alas[i].sin, std::sin(s.alpha[i])) << langkah << " " << i;
                    EXPECT_BITS_EQ(s._trig_alas[i].cos, std::cos(s.alpha[i])) << langkah << " " << i;
                    const KuatIrisan kuat =
                        cphi_irisan(m, q, i, q.front().x, q.back().x, n, &kena, berat.m[i]);
                    EXPECT_BITS_EQ(s.c[i], std::get<0>(kuat)) << konteks << " " << langkah << " " << i;
                    EXPECT_BITS_EQ(s.phi[i], std::get<1>(kuat)) << konteks << " " << langkah << " " << i;
                }
                EXPECT_EQ(s.kaku, kena) << langkah;
                kaku += kena;
            }
        }
    }
    // Both kinds of surface occur.
    EXPECT_GT(kaku, 20);
    EXPECT_LT(kaku, 200);
}

// Each slice's tangent of its angle of friction is the library's for that slice's own angle,
// where neighbouring slices share a soil and where the soil changes from one slice to the
// next (stripes of soil a few slices wide, a slice across two stripes taking a mean angle).
TEST(BentukIrisan, EachSliceHasTheTangentOfItsOwnFrictionAngle) {
    Model m({{0, 10}, {60, 10}});
    const double sudut[] = {30, 30, 20, 0, 15, 25, 0, 35};
    for (int k = 0; k < 15; ++k) {
        const std::string nama = "T" + std::to_string(k);
        m.tanah.emplace(nama, Tanah(nama, 18, 20, 5, sudut[k % 8]));
        const double x0 = 4.0 * k, x1 = 4.0 * (k + 1);
        m.region.push_back(Region({{x0, -20}, {x1, -20}, {x1, 10}, {x0, 10}}, nama));
    }
    int berganti = 0, sama = 0;
    for (const Lingkaran& L : {Lingkaran{30, 25, 20}, Lingkaran{27.3, 22.1, 17.9}, Lingkaran{33, 40, 33}}) {
        const HasilBentuk b = bentuk_irisan(m, L);
        const Irisan& s = b.s;
        ASSERT_EQ(s._trig_alas.size(), static_cast<std::size_t>(s.n));
        for (int i = 0; i < s.n; ++i) {
            const TrigAlas& t = s._trig_alas[i];
            EXPECT_BITS_EQ(t.phi, s.phi[i]) << i;
            EXPECT_BITS_EQ(t.tan_phi, std::tan(s.phi[i])) << i;
            if (i > 0) ++(std::bit_cast<std::uint64_t>(s.phi[i]) == std::bit_cast<std::uint64_t>(s.phi[i - 1]) ? sama : berganti);
        }
    }
    // Both kinds of neighbour occur.
    EXPECT_GT(berganti, 5);
    EXPECT_GT(sama, 5);
}

// The end-angle proposal decided from the tabulated sines against the one that takes both
// samples' arc sines: inner samples a few 1e-9 degrees either side of every margin a whole
// degree leaves (and far inside it), outer samples likewise, on circles of many sizes and
// places, ends with and without a refinement between samples.
TEST(PetunjukUjung, TabulatedSinesDecideAsBothArcSines) {
    std::mt19937_64 g(4001);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double PI_180 = 3.141592653589793 / 180.0;
    const double geser[] = {0.0, 1e-12, -1e-12, 9e-10, -9e-10, 1.1e-9, -1.1e-9, 3e-9, -3e-9, 2e-8, -2e-8,
                            6e-8, -6e-8, 2e-7, -2e-7, 1e-3, -1e-3, 0.5, 0.999};
    int cepat_terima = 0, lambat_tolak = 0;
    for (int kasus = 0; kasus < 3000; ++kasus) {
        const Lingkaran L{200.0 * u(g) - 100.0, 200.0 * u(g) - 100.0, 0.5 + 150.0 * u(g)};
        const double k = std::floor(180.0 * u(g) - 90.0);
        auto x_di = [&](double derajat) { return L.xc + L.R * std::sin(derajat * PI_180); };
        const double luar = x_di(k + geser[g() % std::size(geser)] + (g() % 2 ? 0.0 : 1.0));
        const double dalam = x_di(k + geser[g() % std::size(geser)] + (g() % 3 ? 0.0 : 1.0));
        for (const bool akar : {true, false}) {
            double a = -7.0, b = -7.0;
            const bool ya = _petunjuk_ujung(L, akar, dalam, luar, dalam, a, true);
            const bool yb = _petunjuk_ujung(L, akar, dalam, luar, dalam, b, false);
            ASSERT_EQ(ya, yb) << kasus << " " << k;
            EXPECT_BITS_EQ(a, b);
            if (akar) {
                cepat_terima += ya;
                lambat_tolak += !yb;
            }
        }
    }
    // Both outcomes are met often enough to tell a wrong margin.
    EXPECT_GT(cepat_terima, 300);
    EXPECT_GT(lambat_tolak, 300);
    // NaN and a radius of zero give no proposal on either path.
    double a = 0.0, b = 0.0;
    const Lingkaran N{0.0, 0.0, 0.0};
    EXPECT_EQ(_petunjuk_ujung(N, true, 1.0, 1.0, 1.0, a, true), _petunjuk_ujung(N, true, 1.0, 1.0, 1.0, b, false));
    const Lingkaran M{0.0, 0.0, 1.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(_petunjuk_ujung(M, true, 0.0, 0.5, nan, a, true));
    EXPECT_FALSE(_petunjuk_ujung(M, true, 0.0, 0.5, nan, b, false));
}
