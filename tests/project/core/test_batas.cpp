#include "bits.hpp"
#include "project/penampang_uji.hpp"
#include "project/core/batas.hpp"
#include "dasar/errors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

using namespace kavreno::project;
using namespace kavreno::test;

namespace {

const Polyline DATAR{{0, 0}, {40, 0}};
const Polyline BUKIT{{0, 0}, {20, 0}, {25, 5}, {30, 0}, {40, 0}};

}  // namespace

TEST(PerpanjangBatas, TrimCutAndProlong) {
    struct Kasus {
        const char* nama;
        Polyline L;
        std::vector<Polyline> rintang;
        std::optional<Polyline> harap;
    };
    const Kasus kasus[] = {
        {"fewer than two points", {{10, 2}}, {DATAR}, std::nullopt},
        {"a straight line across a boundary", {{10, -2}, {20, 2}}, {DATAR}, std::nullopt},
        // The stub before the crossing dropped; the crossing end stays, the free end runs on
        // to the right edge.
        {"one crossing before the corner", {{10, -2}, {15, 2}, {25, 3}}, {DATAR},
         Polyline{{12.5, 0}, {15, 2}, {25, 3}, {40, 4.5}}},
        {"corners on both sides of a crossing", {{5, 2}, {10, 3}, {20, -3}, {25, -2}}, {DATAR}, std::nullopt},
        // Two crossings on the last segment: the first point (prolonged), the corner, the
        // first crossing.
        {"two crossings on the last segment", {{5, 2}, {15, 2}, {35, 2}}, {BUKIT},
         Polyline{{0, 2}, {5, 2}, {15, 2}, {22, 2}}},
        {"corners before the first and after the last crossing", {{5, 2}, {15, 2}, {35, 2}, {38, 3}}, {BUKIT},
         std::nullopt},
        // Cut at the left edge; that end touches the edge and is not prolonged.
        {"from left of the model", {{-10, 2}, {10, 2}, {20, 3}}, {DATAR}, Polyline{{0, 2}, {10, 2}, {20, 3}, {40, 5}}},
        {"to right of the model", {{20, 3}, {30, 2}, {50, 2}}, {DATAR}, Polyline{{0, 5}, {20, 3}, {30, 2}, {40, 2}}},
        {"wholly left of the model", {{-10, 2}, {-5, 3}}, {DATAR}, std::nullopt},
        {"wholly right of the model", {{45, 2}, {50, 3}}, {DATAR}, std::nullopt},
        {"touching the left edge in one point", {{-10, 2}, {0, 3}, {-5, 4}}, {DATAR}, std::nullopt},
        {"leaving the band and coming back", {{10, 2}, {50, 3}, {30, 4}}, {DATAR}, std::nullopt},
        // Touching nothing: each end to the nearest boundary hit, else to the edge.
        {"free, to the edges", {{10, 2}, {20, 3}}, {DATAR}, Polyline{{0, 1}, {10, 2}, {20, 3}, {40, 5}}},
        {"free, one end to the ground", {{10, 2}, {20, 1}}, {DATAR}, Polyline{{0, 3}, {10, 2}, {20, 1}, {30, 0}}},
        // A vertex exactly on a boundary: two equal crossings and a zero-length piece
        // holding the vertex.
        {"a vertex on the boundary", {{5, 2}, {10, 0}, {15, 2}}, {DATAR}, Polyline{{10, 0}, {10, 0}, {10, 0}}},
        // A vertical end: down to the ground it meets; upwards it meets nothing and stays.
        {"vertical ends", {{10, 2}, {10, 5}}, {DATAR}, Polyline{{10, 0}, {10, 2}, {10, 5}}},
        // A boundary of one point is no boundary.
        {"a one-point boundary", {{10, 2}, {20, 3}}, {Polyline{{5, 1.5}}}, Polyline{{0, 1}, {10, 2}, {20, 3}, {40, 5}}},
        // The nearer of two boundaries stops the end.
        {"the nearer boundary", {{10, 2}, {20, 3}}, {DATAR, Polyline{{0, 4}, {40, 4}}},
         Polyline{{0, 1}, {10, 2}, {20, 3}, {30, 4}}},
    };
    for (const Kasus& k : kasus) {
        const std::optional<Polyline> hasil = _perpanjang_batas(k.L, k.rintang, 0.0, 40.0);
        ASSERT_EQ(hasil.has_value(), k.harap.has_value()) << k.nama << ": " << (hasil ? teks(*hasil) : "refused");
        if (hasil) {
            EXPECT_EQ(*hasil, *k.harap) << k.nama << ": " << teks(*hasil);
        }
    }
}

TEST(PerpanjangBatas, TheTolerance) {
    // An end within 0.0001 m of a boundary is not prolonged.
    const std::optional<Polyline> dekat = _perpanjang_batas({{10, 2}, {20, 0.00005}}, {DATAR}, 0.0, 40.0);
    ASSERT_TRUE(dekat);
    ASSERT_EQ(dekat->size(), 3u) << teks(*dekat);
    EXPECT_EQ(dekat->back(), (Titik{20, 0.00005}));
    // A crossing within 0.0001 m of an end is no crossing: the straight line is kept
    // whole instead of being refused.
    const std::optional<Polyline> lewat = _perpanjang_batas({{19, 2}, {20, -0.00005}}, {DATAR}, 0.0, 40.0);
    ASSERT_TRUE(lewat);
    ASSERT_EQ(lewat->size(), 3u) << teks(*lewat);
    EXPECT_EQ((*lewat)[1], (Titik{19, 2}));
    EXPECT_EQ((*lewat)[2], (Titik{20, -0.00005}));
    // An end with x within 0.0001 m of an edge is not prolonged either.
    const std::optional<Polyline> tepi = _perpanjang_batas({{0.00005, 2}, {20, 3}}, {DATAR}, 0.0, 40.0);
    ASSERT_TRUE(tepi);
    EXPECT_EQ(tepi->front(), (Titik{0.00005, 2}));
}

TEST(PerpanjangTimbunan, RefusedLinesAreKeptAsDrawn) {
    const Polyline perm{{0, 0}, {20, 0}};
    // Beyond the surface's last x (the surface's ends are the edges, not the model's).
    EXPECT_EQ(_perpanjang_timbunan(perm, {{30, 1}, {35, 2}}), (Polyline{{30, 1}, {35, 2}}));
    EXPECT_EQ(_perpanjang_timbunan(perm, {{5, -1}, {10, 1}}), (Polyline{{5, -1}, {10, 1}}));
    // Accepted: prolonged to the surface's ends.
    EXPECT_EQ(_perpanjang_timbunan(perm, {{5, 2}, {10, 2}}), (Polyline{{0, 2}, {5, 2}, {10, 2}, {20, 2}}));
}

TEST(GarisDiBawah, BelowTheSurfaceBeyondTheTolerance) {
    const Polyline perm{{0, 0}, {10, 0}};
    struct Kasus {
        Polyline L;
        bool harap;
    };
    const Kasus kasus[] = {
        {{{20, -5}, {30, -5}}, false},             // no shared x range
        {{{0, 0}, {10, 0}}, false},                // on the surface
        {{{0, -0.00005}, {10, -0.00005}}, false},  // less than 0.0001 below
        {{{0, 1}, {5, -0.01}, {10, 1}}, true},     // a middle vertex dips below
        {{{5, -1}, {20, -1}}, true},               // below over the shared part
        {{{-5, -1}, {0, 2}, {10, 2}}, false},      // below only outside the shared range
    };
    for (const Kasus& k : kasus) EXPECT_EQ(_garis_di_bawah(perm, k.L), k.harap) << teks(k.L);
    // A vertex of the surface dipping below a straight line decides too.
    EXPECT_TRUE(_garis_di_bawah({{0, 0}, {5, 3}, {10, 0}}, {{0, 0}, {10, 0}}));
}

// The surface read piece by piece prolongs and cuts every line to the bits of the whole
// surface: lines above, across and below a rough surveyed ground with vertical faces, ends on
// it, vertical and zero-length end segments, near and past both edges; and a surface out of
// order or not finite, read whole, fails alike. Lines clear of the edges never read the
// whole surface.
TEST(PerpanjangTimbunan, ThePieceUnderTheLineGivesTheWholeSurfacesBits) {
    std::mt19937_64 acak(91);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    Polyline kasar;
    for (int i = 0; i <= 400; ++i) {
        const double x = 0.1 * i;
        kasar.push_back({x, 2.0 + std::sin(0.3 * x) + u(-0.05, 0.05)});
        if (i % 37 == 5) kasar.push_back({x, kasar.back().y + 1.5});  // a vertical face
    }
    const Polyline surfaces[] = {DATAR, BUKIT, kasar};
    auto sama = [](const Polyline& a, const Polyline& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (bits(a[i].x) != bits(b[i].x) || bits(a[i].y) != bits(b[i].y)) return false;
        return true;
    };
    for (const Polyline& perm : surfaces) {
        std::vector<Polyline> garis{{{10, 2}, {20, 2}},        {{12, 0}, {14, 1}, {16, 0}}, {{5, 3}, {5, 4}, {9, 4}, {9, 3}},
                                    {{-5, 1}, {3, 2}, {45, 1}}, {{21, 3}, {21, 3}, {24, 4}},  {{10, -2}, {20, 2}},
                                    {{0.2, 5}, {0.3, 6}, {1, 5}}, {{39, 5}, {39.5, 6}, {39.9, 5}}};
        for (int i = 0; i < 120; ++i) {
            const double x = u(-2, 42), w = u(0.01, 6), y = u(-1, 9), h = u(-1, 2);
            garis.push_back({{x, y}, {x + w * 0.25, y + h}, {x + w * 0.75, y + h}, {x + w, y + u(-0.5, 0.5)}});
        }
        for (const Polyline& L : garis) {
            const std::size_t utuh = jumlah_garis_utuh();
            const Polyline cepat = _perpanjang_timbunan_dekat(perm, L);
            EXPECT_TRUE(sama(cepat, _perpanjang_timbunan(perm, L))) << teks(perm).substr(0, 40) << " " << teks(L);
            const bool jauh_dari_tepi = cepat.front().x > perm.front().x + 1.0 && cepat.back().x < perm.back().x - 1.0;
            if (jauh_dari_tepi) {
                EXPECT_EQ(jumlah_garis_utuh(), utuh) << teks(L);
            }
        }
    }
    const Polyline L{{5, 2}, {6, 3}, {7, 2}};
    const Polyline tidak_urut{{0, 0}, {10, 1}, {8, 2}, {40, 0}};
    EXPECT_TRUE(sama(_perpanjang_timbunan_dekat(tidak_urut, L), _perpanjang_timbunan(tidak_urut, L)));
    const Polyline tak_hingga{{0, 0}, {10, INFINITY}, {40, 0}};
    EXPECT_THROW(_perpanjang_timbunan(tak_hingga, L), kavreno::GeometryError);
    EXPECT_THROW(_perpanjang_timbunan_dekat(tak_hingga, L), kavreno::GeometryError);
    EXPECT_THROW(_perpanjang_timbunan_dekat({}, L), kavreno::IndexError);
}
