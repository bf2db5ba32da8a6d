// The snap index of a project (sources, exclusion by drawing target, crossings) and the
// snapping of a cursor to corners, crossings, lines and the grid in screen space.
#include "project/halaman/snap.hpp"

#include "bits.hpp"
#include "project/penampang_uji.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kavreno::project {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into the unnamed
// namespace below, so both overloads stay outside it. The stream's default precision gives six
// significant digits: two values that differ by 1e-9 print alike in a failure message although the
// comparison told them apart.
void PrintTo(const Segmen& s, std::ostream* os) {
    *os << "(" << s.x1 << ", " << s.y1 << ", " << s.x2 << ", " << s.y2 << ")";
}
void PrintTo(const HasilSnap& h, std::ostream* os) {
    *os << "(" << h.x << ", " << h.y << ", \"" << h.jenis << "\")";
}

namespace {

using engine::Polyline;
using engine::Titik;
using test::titik_dok;

// ---------------------------------------------------------------- snap index

// The slope example: interfaces (-10, 0), (10, 0), (25, 8), (50, 8) and (-10, -3),
// (50, -3) over a base at -15 from x -10 to 50; nothing else to snap to.
Json lereng() { return example_project(); }

// Counts with ==, so a point that several sources contribute is counted once for each of them. The
// tests rely on this to tell "gone" from "still there through another source".
std::size_t hitung(const std::vector<Titik>& v, Titik t) {
    return static_cast<std::size_t>(std::count(v.begin(), v.end(), t));
}

// The order of this list is a fixed contract for the tests below: 4 + 2 + 2 + 2 + 2 + 4 = 16
// points and 3 + 1 + 1 + 1 + 1 + 3 = 10 segments. What a test adds to the slope therefore starts
// at point 16 and segment 10. Shared corners are not merged; (-10, 0) stands here three times.
TEST(Kumpulkan, GroundEdgesAndInterfacesInOrder) {
    const IndeksSnap ix = kumpulkan(lereng());
    EXPECT_EQ(ix.titik, (Polyline{{-10, 0}, {10, 0}, {25, 8}, {50, 8},     // interface 0
                                  {-10, -3}, {50, -3},                     // interface 1
                                  {-10, -15}, {50, -15},                   // bottom edge
                                  {-10, 0}, {-10, -15},                    // left edge
                                  {50, -15}, {50, 8},                      // right edge
                                  {-10, 0}, {10, 0}, {25, 8}, {50, 8}}));  // stage surface
    ASSERT_EQ(ix.segmen.size(), 10u);
    // Segments 0 to 2 belong to interface 0, so 3 is the single segment of interface 1, 4 the
    // bottom edge, 5 the left edge, 6 the right edge and 7 to 9 the stage surface.
    EXPECT_EQ(ix.segmen[3], (Segmen{-10, -3, 50, -3}));
    EXPECT_EQ(ix.segmen[5], (Segmen{-10, 0, -10, -15}));
    // Pairs in order: the first two segments of interface 0 meet at their shared corner.
    ASSERT_FALSE(ix.potong.empty());
    EXPECT_EQ(ix.potong[0], (Titik{10, 0}));
    // These points come from different pairs: the bottom with both sides, interface 1 with both
    // sides, and an inner corner of interface 0. At least one is asked for, not exactly one,
    // because interface 0 lies again in the stage surface and further pairs meet at (25, 8).
    for (const Titik t : {Titik{-10, -15}, Titik{50, -15}, Titik{-10, -3}, Titik{50, -3}, Titik{25, 8}})
        EXPECT_GE(hitung(ix.potong, t), 1u) << t.x << ", " << t.y;
}

// Model edges in either order: the swapped pair is the same model, its index the same.
TEST(Kumpulkan, ModelEdgesInEitherOrder) {
    Json tukar = lereng();
    // Swapping the two values in place leaves the rest of the document equal, so a difference in
    // the index can only come from the order of the edges.
    std::swap(tukar["geometry"]["x_min"], tukar["geometry"]["x_max"]);
    for (const char* tujuan : {"", "interface:0"}) {
        // Both calls share one target, so the full index and the one without the ground are each
        // compared like with like.
        const IndeksSnap a = kumpulkan(lereng(), tujuan), b = kumpulkan(tukar, tujuan);
        EXPECT_EQ(b.titik, a.titik) << tujuan;
        EXPECT_EQ(b.segmen, a.segmen) << tujuan;
        EXPECT_EQ(b.potong, a.potong) << tujuan;
    }
}

TEST(Kumpulkan, RedrawnGroundTakesItsEdgesAlong) {
    IndeksSnap ix = kumpulkan(lereng(), "interface:0");
    // Of the 16 points, leaving out interface 0 also drops the two sides (4) and the stage surface
    // (4), since their upper ends follow the ground: 16 - 4 - 4 - 4 = 4. Interface 1 and the
    // bottom edge remain.
    EXPECT_EQ(ix.titik, (Polyline{{-10, -3}, {50, -3}, {-10, -15}, {50, -15}}));
    EXPECT_EQ(ix.segmen, (std::vector<Segmen>{{-10, -3, 50, -3}, {-10, -15, 50, -15}}));
    EXPECT_TRUE(ix.potong.empty());  // two parallel lines
    ix = kumpulkan(lereng(), "interface:1");
    // Interface 1 carries nothing else along, so only its own two points go: 16 - 2 = 14.
    EXPECT_EQ(ix.titik.size(), 14u);
    EXPECT_EQ(hitung(ix.titik, {-10, -3}), 0u);
    // Once from interface 0 and once from the stage surface.
    EXPECT_EQ(hitung(ix.titik, {25, 8}), 2u);
}

// A project with one object of every source, each with a point of its own.
Json semua_sumber() {
    // The coordinates are chosen so that no two sources share a marker point: the three water
    // lines differ only in the tenths (-1.1, -1.2, -1.3), and so do the three kinds of isoline
    // (-4.1, -4.2, -4.3). A mix-up of two neighbouring sources then shows up as the wrong point
    // missing. Keep new objects clear of the existing points.
    Json p = lereng();
    Json& w = p["water"];
    w["points"] = titik_dok({{-10, -1.1}, {50, 5.1}});
    w["original"] = titik_dok({{-10, -1.2}, {50, 5.2}});
    w["suction"] = titik_dok({{-10, -1.3}, {50, 5.3}});
    w["isolines"] = Json::array({Json{{"points", titik_dok({{1, -4.1}, {2, -4.1}})}}});
    w["ru_isolines"] = Json::array({Json{{"points", titik_dok({{1, -4.2}, {2, -4.2}})}}});
    w["piezo_surfaces"] = Json::array({Json{{"points", titik_dok({{1, -4.3}, {2, -4.3}})}}});
    p["guides"] = Json::array({titik_dok({{0, -6}, {1, -6}})});
    p["regions"] = Json::array({Json{{"points", titik_dok({{0, -7}, {1, -7}, {1, -8}})}}});
    p["rigid_bodies"] = Json::array({Json{{"points", titik_dok({{2, -7}, {3, -7}, {3, -8}})}}});
    // The cut lies at y 20, above the ground at 8, and the markers at x 42 and 45 still expect the
    // surface at height 8.
    p["earthwork"]["items"] = Json::array({Json{{"type", "cut"}, {"points", titik_dok({{30, 20}, {40, 20}})}}});
    p["analysis"]["polygon"] = titik_dok({{0, -9}, {1, -9.5}});
    p["analysis"]["restrictions"] = Json::array({Json{{"x1", 0.0}, {"y1", -10.0}, {"x2", 1.0}, {"y2", -10.0}}});
    p["annotations"] = Json::array({Json{{"type", "line"}, {"x1", 0.0}, {"y1", -11.0}, {"x2", 1.0}, {"y2", -11.0}}});
    Json& r = p["reinforcement"];
    r["nails"] = Json::array({Json{{"x", 20.0}, {"y", 4.0}, {"length", 3.0}, {"angle", 0.0}, {"direction", "right"},
                                 {"spacing", 1.0}, {"strength", 100.0}, {"pullout", 10.0}}});
    r["geotextiles"] = Json::array(
        {Json{{"x1", 0.0}, {"y1", -12.0}, {"x2", 1.0}, {"y2", -12.0}, {"strength", 10.0}, {"pullout", 10.0}}});
    r["anchors"] = Json::array({Json{{"x", 21.0}, {"y", 4.5}, {"length", 2.0}, {"angle", 0.0}, {"direction", "right"},
                                   {"spacing", 1.0}, {"force", 10.0}}});
    // The pile has no y of its own: its head is taken from the surface, 8 at x 42, and its tip
    // lies 5 lower at 3. Both ends are markers in the next test.
    r["piles"] = Json::array({Json{{"x", 42.0}, {"length", 5.0}, {"spacing", 1.0}, {"shear", 10.0}}});
    p["loads"]["surcharges"] = Json::array({Json{{"x1", 45.0}, {"x2", 5.0}}});
    return p;
}

// Checks each target against each marker, so it catches a target that leaves out too much as well
// as one that leaves out too little. Targets that own no marker, such as "isoline:1" or
// "interface:00", must leave every marker in place; "interface:00" shows that the index text has
// to match exactly.
TEST(Kumpulkan, TheDrawingTargetLeavesOutOnlyItsOwnKind) {
    struct Penanda {
        Titik t;
        const char* pemilik;  // the target that leaves it out, "" for none
    };
    // Some of these points are derived: (23, 4.5) is the far end of the anchor, 21 + 2 at angle 0
    // to the right, and (45, 8) and (5, 0) are the surcharge ends put on the surface. They must
    // survive the target "interface:0" too, so the surface is still used for heights when the
    // ground itself is left out as a snap source.
    const Penanda penanda[] = {
        {{25, 8}, "interface:0"},    {{-10, 0}, "interface:0"},  {{-10, -3}, "interface:1"},
        {{-10, -1.1}, "air"},        {{-10, -1.2}, "air_awal"},  {{-10, -1.3}, "air_isap"},
        {{1, -4.1}, "isoline:0"},    {{1, -4.2}, "ruiso:0"},     {{1, -4.3}, "piezo:0"},
        {{0, -7}, "region:0"},       {{2, -7}, "kaku:0"},        {{30, 20}, "earthwork:0"},
        {{0, -9}, "poligon"},        {{0, -6}, ""},              {{0, -10}, ""},
        {{0, -11}, ""},              {{20, 4}, ""},              {{0, -12}, ""},
        {{21, 4.5}, ""},             {{42, 8}, ""},              {{42, 3}, ""},
        {{45, 8}, ""},               {{5, 0}, ""},               {{23, 4.5}, ""},
    };
    const Json p = semua_sumber();
    const IndeksSnap penuh = kumpulkan(p);
    for (const char* tujuan : {"interface:0", "interface:1", "air", "air_awal", "air_isap", "isoline:0", "ruiso:0",
                               "piezo:0", "region:0", "kaku:0", "earthwork:0", "poligon", "isoline:1", "larangan:0",
                               "anotasi:0", "beban:0", "elemen:nails:0", "elemen:anchors:0", "elemen:piles:0",
                               "interface:00", "lingkaran"}) {
        const IndeksSnap ix = kumpulkan(p, tujuan);
        for (const Penanda& m : penanda) {
            // The count in the full index is the reference, not 1, because a ground point such as
            // (25, 8) occurs more than once.
            const std::size_t n = hitung(penuh.titik, m.t);
            // Without this check a marker that no source produces would pass for all targets as 0
            // == 0.
            ASSERT_GE(n, 1u) << m.t.x << ", " << m.t.y;
            // The std::string makes this a comparison of text; two const char* would be compared
            // by address.
            EXPECT_EQ(hitung(ix.titik, m.t), std::string(m.pemilik) == tujuan ? 0u : n)
                << tujuan << " at " << m.t.x << ", " << m.t.y;
        }
    }
}

TEST(Kumpulkan, LinesSortedOrAsStored) {
    Json p = lereng();
    // Both points have x 5, so sorting by x alone could not order them; y decides and (5, 4) comes
    // first. The guide on the next line runs right to left and must keep that direction.
    p["water"]["points"] = titik_dok({{5, 10}, {5, 4}});
    p["guides"] = Json::array({titik_dok({{1, -6}, {0, -6}})});
    const IndeksSnap ix = kumpulkan(p);
    // Index 10 is the first segment after the slope's own ten, and point 16 below is the first
    // after its sixteen. The water line is indexed before the guides.
    EXPECT_EQ(ix.segmen[10], (Segmen{5, 4, 5, 10}));
    EXPECT_EQ(ix.segmen[11], (Segmen{1, -6, 0, -6}));
    EXPECT_EQ(ix.titik[16], (Titik{5, 4}));

    // Water lines and isolines stored right to left index as left to right.
    Json a = lereng(), b = lereng();
    a["water"]["isolines"] = Json::array({Json{{"points", titik_dok({{0, -4}, {2, -5}, {3, -4}})}}});
    b["water"]["isolines"] = Json::array({Json{{"points", titik_dok({{3, -4}, {2, -5}, {0, -4}})}}});
    a["water"]["suction"] = titik_dok({{-10, 1}, {50, 7}});
    b["water"]["suction"] = titik_dok({{50, 7}, {-10, 1}});
    const IndeksSnap ia = kumpulkan(a), ib = kumpulkan(b);
    EXPECT_EQ(ia.titik, ib.titik);
    EXPECT_EQ(ia.segmen, ib.segmen);
}

TEST(Kumpulkan, PolygonsAnnotationsAndSurcharges) {
    const std::size_t n0 = kumpulkan(lereng()).segmen.size();
    // Cuts off the slope's own segments, which come first, so each expectation lists only what the
    // added objects contribute.
    const auto tambahan = [&](const IndeksSnap& ix) {
        return std::vector<Segmen>(ix.segmen.begin() + static_cast<std::ptrdiff_t>(n0), ix.segmen.end());
    };
    Json p = lereng();
    // The third region already repeats its first point at the end; it is closed all the same,
    // which gives the zero-length segment (0, -7, 0, -7). The last one has no "points" at all and
    // adds nothing, where a rigid body without them raises KeyError in a later test.
    p["regions"] = Json::array({Json{{"points", titik_dok({{0, -7}, {1, -7}, {1, -8}})}},
                               Json{{"points", titik_dok({{0, -7}, {1, -7}})}},
                               Json{{"points", titik_dok({{0, -7}, {1, -7}, {1, -8}, {0, -7}})}}, Json::object()});
    EXPECT_EQ(tambahan(kumpulkan(p)),
              (std::vector<Segmen>{{0, -7, 1, -7}, {1, -7, 1, -8}, {1, -8, 0, -7},  // closed triangle
                                   {0, -7, 1, -7},                                  // two points: no closing
                                   {0, -7, 1, -7}, {1, -7, 1, -8}, {1, -8, 0, -7}, {0, -7, 0, -7}}));

    p = lereng();
    // Four cases: a text gives one point and no segment; a rectangle without x2 and y2 falls back
    // on its first corner, so all four corners are (1, 1) and its segments have no length; a full
    // rectangle gives four corners in turn and closes; a circle gives its point (7, 7) alone.
    p["annotations"] = Json::array({Json{{"type", "text"}, {"x1", 2}, {"y1", 3}, {"text", "A"}},
                                   Json{{"type", "rectangle"}, {"x1", 1.0}, {"y1", 1.0}},
                                   Json{{"type", "rectangle"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 2.0}, {"y2", 1.0}},
                                   Json{{"type", "circle"}, {"x1", 7.0}, {"y1", 7.0}, {"x2", 9.0}}});
    IndeksSnap ix = kumpulkan(p);
    EXPECT_EQ(Polyline(ix.titik.begin() + 16, ix.titik.end()),
              (Polyline{{2, 3}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {2, 0}, {2, 1}, {0, 1}, {7, 7}}));
    EXPECT_EQ(tambahan(ix), (std::vector<Segmen>{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1},
                                                 {0, 0, 2, 0}, {2, 0, 2, 1}, {2, 1, 0, 1}, {0, 1, 0, 0}}));

    // Each surcharge: its two ends on the stage surface, no segment.
    p = lereng();
    p["loads"]["surcharges"] = Json::array({Json{{"type", "concentrated"}, {"x1", 45.0}, {"x2", 17.5}}});
    ix = kumpulkan(p);
    // 17.5 is halfway along the slope from (10, 0) to (25, 8), so its height is 7.5 / 15 * 8 = 4.
    // The ends keep their stored order, 45 before 17.5, and a concentrated load gives both of them
    // as well.
    EXPECT_EQ(Polyline(ix.titik.begin() + 16, ix.titik.end()), (Polyline{{45, 8}, {17.5, 4}}));
    EXPECT_EQ(ix.segmen.size(), n0);
}

TEST(Kumpulkan, CrossingsOnlyUpToSixHundredSegments) {
    // The slope gives 10 segments; a straight guide adds one per point after its first.
    for (const std::size_t n : {600u, 601u}) {
        Json p = lereng();
        Json g = Json::array();
        // For n = 600, i runs from 0 to 590: 591 points make 590 segments, and with the slope's 10
        // that is exactly 600. The height of 100 keeps the guide clear of the model, whose highest
        // point is at 8.
        for (std::size_t i = 0; i <= n - 10; ++i) g.push_back(Json::array({static_cast<double>(i), 100.0}));
        p["guides"] = Json::array({g});
        const IndeksSnap ix = kumpulkan(p);
        ASSERT_EQ(ix.segmen.size(), n);
        EXPECT_EQ(ix.potong.empty(), n == 601) << n;
        if (n == 600) {
            // Neighbouring guide segments share an end but are parallel, and parallel segments
            // give no crossing, so the list must equal that of the bare slope.
            EXPECT_EQ(ix.potong, kumpulkan(lereng()).potong);  // the straight guide crosses nothing
        }
    }
}

TEST(Kumpulkan, MissingRequiredKeysRaise) {
    // The project is built afresh before each case, so the exception can only come from the one
    // defect put in. A point with a single coordinate is a short array and not a missing key,
    // hence IndexError in the last case.
    Json p = lereng();
    p.erase("water");
    EXPECT_THROW(kumpulkan(p), KeyError);
    p = lereng();
    p["rigid_bodies"] = Json::array({Json{{"name", "x"}}});
    EXPECT_THROW(kumpulkan(p), KeyError);
    p = lereng();
    p["reinforcement"]["anchors"] = Json::array({Json{{"x", 1.0}, {"y", 1.0}, {"length", 2.0}}});
    EXPECT_THROW(kumpulkan(p), KeyError);
    p = lereng();
    p["annotations"] = Json::array({Json{{"type", "text"}, {"x1", 1.0}}});
    EXPECT_THROW(kumpulkan(p), KeyError);
    p = lereng();
    p["guides"] = Json::array({Json::array({Json::array({1.0})})});
    EXPECT_THROW(kumpulkan(p), IndexError);
}

TEST(Potong, SegmentCrossings) {
    struct K {
        const char* nama;
        // The first segment as x1, y1, x2, y2, then the second in the same form.
        double v[8];
        std::optional<Titik> harap;
    };
    // The four cases near an end fix the tolerance: on a segment of length 1 an overshoot of 5e-10
    // still counts and 2e-9 does not. The point returned is not pulled back to the end, so x stays
    // 1 + 5e-10. Overlapping segments share a whole stretch and a zero-length one has no
    // direction; neither yields a point, even though (0, 0) lies on the other segment.
    const K kasus[] = {
        {"diagonals", {0, 0, 2, 2, 0, 2, 2, 0}, Titik{1, 1}},
        {"on the first segment", {0, 0, 4, 0, 1, -1, 1, 3}, Titik{1, 0}},
        {"shared end", {0, 0, 2, 0, 2, 0, 2, 5}, Titik{2, 0}},
        {"parallel", {0, 0, 1, 0, 0, 1, 1, 1}, std::nullopt},
        {"overlapping", {0, 0, 2, 0, 1, 0, 3, 0}, std::nullopt},
        {"just beyond the end", {0, 0, 1, 0, 1 + 5e-10, -1, 1 + 5e-10, 1}, Titik{1 + 5e-10, 0}},
        {"too far beyond the end", {0, 0, 1, 0, 1 + 2e-9, -1, 1 + 2e-9, 1}, std::nullopt},
        {"just before the start", {0, 0, 1, 0, -5e-10, -1, -5e-10, 1}, Titik{-5e-10, 0}},
        {"too far before the start", {0, 0, 1, 0, -2e-9, -1, -2e-9, 1}, std::nullopt},
        {"apart", {0, 0, 1, 0, 3, -1, 3, 1}, std::nullopt},
        {"zero-length", {0, 0, 0, 0, -1, 0, 1, 0}, std::nullopt},
    };
    for (const K& k : kasus)
        EXPECT_EQ(_potong(k.v[0], k.v[1], k.v[2], k.v[3], k.v[4], k.v[5], k.v[6], k.v[7]), k.harap) << k.nama;
}

TEST(SegDari, ClosingSegmentOnlyFromThreePoints) {
    const Polyline dua{{0, 0}, {1, 0}}, tiga{{0, 0}, {1, 0}, {1, 1}};
    // Closing two points would only add the same line backwards, (1, 0) to (0, 0).
    EXPECT_EQ(_seg_dari(dua, true).second, (std::vector<Segmen>{{0, 0, 1, 0}}));
    EXPECT_EQ(_seg_dari(tiga, false).second.size(), 2u);
    EXPECT_EQ(_seg_dari(tiga, true).second, (std::vector<Segmen>{{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 0}}));
    // Closing adds a segment only; the first point is not repeated in the point list.
    EXPECT_EQ(_seg_dari(tiga, true).first, tiga);
}

// ---------------------------------------------------------------- snapping

IndeksSnap indeks(Polyline titik, std::vector<Segmen> segmen, Polyline potong = {}) {
    // The crossings are passed in as given and not worked out from the segments, so a test can put
    // a candidate into one stage without the others.
    return {std::move(titik), std::move(segmen), std::move(potong)};
}

// The expected kind names the stage that won: "point", then "intersection", "on line", "grid" and,
// when none is within reach, "free". A later stage is used only if the earlier ones find nothing,
// however near its own candidate is.
TEST(Snap, StagesInPriorityThenDistance) {
    struct K {
        const char* nama;
        IndeksSnap ix;
        // Cursor in world units, pixels per world unit along each axis, the reach in pixels, and
        // the grid spacing in world units, where 0 or less means no grid.
        double x, y, sx, sy, tol, grid;
        HasilSnap harap;
    };
    // Lies at y 0.3, between the grid lines of spacing 1, so only vertical grid lines cross it.
    // From (2.5, 0.5) at 20 px per unit, the crossings at x 2 and x 3 are 10 px across and 4 px
    // down, about 10.8 px away: out of reach with tol 10, within it with 11. The line itself is 4
    // px away.
    const IndeksSnap garis03 = indeks({{0, 0.3}, {4, 0.3}}, {{0, 0.3, 4, 0.3}});
    const K kasus[] = {
        {"a corner 9 px away beats a line 1 px away", indeks({{0.09, 0}}, {{-1, 0.01, 1, 0.01}}), 0, 0, 100, 100, 10,
         1.0, {0.09, 0, "point"}},
        {"exactly tol away snaps", indeks({{10, 0}}, {}), 0, 0, 1, 1, 10, 0, {10, 0, "point"}},
        {"a little farther does not", indeks({{10.000001, 0}}, {}), 0, 0, 1, 1, 10, 0, {0, 0, "free"}},
        {"equal distance: smaller x", indeks({{0.05, 0}, {-0.05, 0}}, {}), 0, 0, 100, 100, 10, 1.0,
         {-0.05, 0, "point"}},
        {"equal distance and x: smaller y", indeks({{0.05, 0.02}, {0.05, -0.02}}, {}), 0.05, 0, 100, 100, 10, 1.0,
         {0.05, -0.02, "point"}},
        {"screen distance, not world distance", indeks({{0, 0.05}, {0.06, 0}}, {}), 0, 0, 100, 300, 10, 0,
         {0.06, 0, "point"}},
        {"an index crossing", indeks({}, {}, {{3.02, 3.01}}), 3, 3, 100, 100, 10, 0, {3.02, 3.01, "intersection"}},
        {"crossing with a grid line", garis03, 2.1, 0.5, 20, 20, 10, 1.0, {2.0, 0.3, "intersection"}},
        {"both grid crossings beyond tol", garis03, 2.5, 0.5, 20, 20, 10, 1.0, {2.5, 0.3, "on line"}},
        {"both inside: smaller x", garis03, 2.5, 0.5, 20, 20, 11, 1.0, {2.0, 0.3, "intersection"}},
        {"no grid, no grid crossing", garis03, 2.1, 0.5, 20, 20, 10, 0, {2.1, 0.3, "on line"}},
        {"vertical segment: no vertical grid crossing", indeks({}, {{2, 0.25, 2, 0.75}}), 2.03, 0.5, 100, 100, 10, 1.0,
         {2, 0.5, "on line"}},
        {"a grid line through a segment's end counts", indeks({}, {{2, 0.2, 2, 1.0}}), 2.03, 0.95, 100, 100, 10,
         1.0, {2, 1.0, "intersection"}},
        {"zero-length segment: its end", indeks({}, {{1.3, 1.3, 1.3, 1.3}}), 1.35, 1.3, 100, 100, 10, 1.0,
         {1.3, 1.3, "on line"}},
        {"nearly zero on the screen: its first end", indeks({}, {{1.3, 1.3, 1.3 + 1e-9, 1.3}}), 1.35, 1.3, 100, 100,
         10, 1.0, {1.3, 1.3, "on line"}},
        {"projection clamped to the end", indeks({}, {{0, 0.3, 1, 0.3}}), 1.05, 0.33, 100, 100, 10, 0,
         {1, 0.3, "on line"}},
        {"grid on one axis", indeks({}, {}), 2.03, 5.5, 100, 100, 10, 1.0, {2.0, 5.5, "grid"}},
        {"grid on both axes", indeks({}, {}), 2.03, 5.02, 100, 100, 10, 1.0, {2.0, 5.0, "grid"}},
        {"dense grid, outside the 2 px band", indeks({}, {}), 0.13, 0.55, 100, 100, 10, 0.1, {0.13, 0.55, "free"}},
        {"dense grid, inside the band", indeks({}, {}), 0.115, 0.55, 100, 100, 10, 0.1, {0.1, 0.55, "grid"}},
        {"grid 0: free", indeks({}, {}), 2.03, 5.5, 100, 100, 10, 0, {2.03, 5.5, "free"}},
        {"grid below 0: free", indeks({}, {}), 2.03, 5.5, 100, 100, 10, -1, {2.03, 5.5, "free"}},
        {"halfway between grid lines", indeks({}, {}), 2.5, 7.5, 100, 100, 10, 1.0, {2.5, 7.5, "free"}},
    };
    for (const K& k : kasus) EXPECT_EQ(snap(k.x, k.y, k.ix, k.sx, k.sy, k.tol, k.grid), k.harap) << k.nama;
}

TEST(Snap, ProjectionInScreenSpace) {
    // In pixels the segment runs (40, 60) and the cursor is at (10, 60): 10 * 40 + 60 * 60 = 4000
    // over 40 * 40 + 60 * 60 = 5200. In world units it would be 8 / 20 = 0.4, a different foot.
    const double t = 4000.0 / 5200.0;
    const Titik q = _proyeksi(1, 2, 0, 0, 4, 2, 10, 30);
    // Bit equality also fixes how the result is formed: the fraction is applied to the world
    // lengths 4 and 2, with no way back from pixels that could round differently.
    EXPECT_BITS_EQ(q.x, t * 4.0);
    EXPECT_BITS_EQ(q.y, t * 2.0);
    EXPECT_NEAR(q.x, 3.0769, 5e-5);
    EXPECT_NEAR(q.y, 1.5385, 5e-5);
    EXPECT_EQ(_proyeksi(1, 2, 0, 0, 4, 2, 10, 10), (Titik{0.4 * 4.0, 0.4 * 2.0}));  // the world foot (1.6, 0.8)
    // The fraction is -20 / 20 = -1 here and 54 / 20 = 2.7 on the next line; both are clamped to
    // the segment, giving its first and last end.
    EXPECT_EQ(_proyeksi(-5, 0, 0, 0, 4, 2, 10, 10), (Titik{0, 0}));
    EXPECT_EQ(_proyeksi(9, 9, 0, 0, 4, 2, 10, 10), (Titik{4, 2}));
    // The snap itself projects in screen space.
    const IndeksSnap ix = indeks({}, {{0, 0, 4, 2}});
    // The index holds no corner points and the grid is off, so only the line stage can answer.
    const HasilSnap h = snap(3.07, 1.56, ix, 10, 30, 10, 0);
    EXPECT_EQ(h.jenis, "on line");
    EXPECT_EQ((Titik{h.x, h.y}), _proyeksi(3.07, 1.56, 0, 0, 4, 2, 10, 30));
}

TEST(Snap, ExtraPointsSnapAsPointsOnly) {
    const IndeksSnap kosong;
    const std::vector<Titik> tambahan{{0, 0}, {1, 0}};
    EXPECT_EQ(snap(0.95, 0.02, kosong, 100, 100, 10, 0, tambahan), (HasilSnap{1, 0, "point"}));
    // The cursor is 2 px from the line between the two extra points, yet it stays free because
    // they form no segment.
    EXPECT_EQ(snap(0.5, 0.02, kosong, 100, 100, 10, 0, tambahan), (HasilSnap{0.5, 0.02, "free"}));
    // Index points come first among equals: the tie is broken by coordinates only.
    const IndeksSnap ix = indeks({{0.05, 0}}, {});
    // Both points are 5 px away, one on each side of the cursor; the smaller x wins although it
    // comes from the extra list.
    EXPECT_EQ(snap(0, 0, ix, 100, 100, 10, 0, {{-0.05, 0}}), (HasilSnap{-0.05, 0, "point"}));
}

TEST(Snap, VerticalGridSpacing) {
    const IndeksSnap kosong;
    // Absent: the horizontal spacing serves both axes.
    EXPECT_EQ(snap(2.5, 2.52, kosong, 100, 100), (HasilSnap{2.5, 2.52, "free"}));
    // y is 2 px from the grid line at 3 and snaps, while x is 50 px from either neighbour and
    // stays. Each axis is decided on its own.
    EXPECT_EQ(snap(2.5, 3.02, kosong, 100, 100), (HasilSnap{2.5, 3.0, "grid"}));
    // Given: horizontal grid lines every 0.5 m.
    EXPECT_EQ(snap(2.5, 2.52, kosong, 100, 100, 10, 1.0, {}, 0.5), (HasilSnap{2.5, 2.5, "grid"}));
    // Zero or negative with a grid: the horizontal spacing again, never a division by zero.
    for (const double gy : {0.0, -1.0}) {
        EXPECT_EQ(snap(2.5, 3.02, kosong, 100, 100, 10, 1.0, {}, gy), (HasilSnap{2.5, 3.0, "grid"}));
        EXPECT_EQ(snap(2.5, 2.52, kosong, 100, 100, 10, 1.0, {}, gy), (HasilSnap{2.5, 2.52, "free"}));
    }
    // Grid crossings of a segment use the vertical spacing too.
    const IndeksSnap ix = indeks({}, {{2.03, 0, 2.03, 1}});
    // The crossing (2.03, 0.25) is 2 px away along each axis. With a vertical spacing of 1 the
    // nearest one would be at y 0, 27 px off, and the result would be "on line".
    EXPECT_EQ(snap(2.05, 0.27, ix, 100, 100, 10, 1.0, {}, 0.25), (HasilSnap{2.03, 0.25, "intersection"}));
}

TEST(Snap, AProjectIndex) {
    // The slope's corner (10, 0) is a point; on its face the cursor lands on the line.
    const IndeksSnap ix = kumpulkan(lereng());
    // (10, 0) is a corner, a crossing and a grid point at once; the label "point" shows that the
    // corner stage took it.
    EXPECT_EQ(snap(10.05, 0.05, ix, 20, 20), (HasilSnap{10, 0, "point"}));
    // The face is at 7.3 * 8 / 15 = 3.89 below the cursor, about 10.1 px straight down but only 9
    // px at right angles, so it is just within reach. Grid 0 keeps crossings with grid lines from
    // winning first.
    const HasilSnap h = snap(17.3, 4.4, ix, 20, 20, 10, 0);
    EXPECT_EQ(h.jenis, "on line");
    // Tests that the point lies on the face, which rises 8 over 15 from (10, 0); the tolerance
    // takes up the rounding of the projection.
    EXPECT_NEAR(h.y, (h.x - 10.0) * 8.0 / 15.0, 1e-12);
}

}  // namespace
}  // namespace kavreno::project
