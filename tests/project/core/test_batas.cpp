#include "bits.hpp"
#include "project/penampang_uji.hpp"
#include "project/core/batas.hpp"

#include <gtest/gtest.h>

#include <optional>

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
