/*
 * Checks how the points of a finished drawing are written into a project draft, and the small
 * rules that go with drawing. A table of cases feeds one parameterized test: each case prepares
 * the example project, a copy is taken, terapkan_gambar changes the draft, and the case compares
 * the two; a case without a check demands that they are equal. Cutting a soil polygon is tested
 * apart, on a box project with three lenses, because it reports through a message in the draft.
 * The last tests need no draft: they ask for the point count that ends a drawing, whether it
 * closes, its topic and the text of the cut command.
 */
#include "project/penampang_uji.hpp"
#include "project/core/proyek.hpp"
#include "project/halaman/terapkan_gambar.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace kavreno::project;
using namespace kavreno::test;

namespace {

struct Kasus {
    const char* nama;
    std::function<void(Json&)> siap;  // changes to the example draft before the call
    std::string tujuan;
    // In the order of the clicks; whether they are sorted, kept or reduced to first and last
    // depends on the target.
    Polyline pts;
    // Properties for an object about to be created; when empty, the test passes a null pointer to
    // the call.
    std::optional<Json> baru;
    // Checks the draft before and after; null: nothing may change.
    std::function<void(const Json&, const Json&)> cek;
};

double d(const Json& v) { return v.get<double>(); }

Json titik_sama(const Polyline& p) { return titik_dok(p); }

// The null check at the end is what makes the test compare the whole draft with its copy, so a
// stray key or a changed type fails too.
Kasus tak_berubah(const char* nama, std::function<void(Json&)> siap, std::string tujuan, Polyline pts,
                  std::optional<Json> baru = std::nullopt) {
    return {nama, std::move(siap), std::move(tujuan), std::move(pts), std::move(baru), nullptr};
}

// Stands in for "no preparation": the test calls siap without asking whether it is set, and an
// empty std::function would throw.
void tanpa(Json&) {}

// Changes the draft in place; the returned copy is dropped when it serves as a preparation step.
// With three regions in the list, "region:7" fails for its index and not because the list is
// empty.
Json tiga_region(Json& p) {
    p["regions"] = Json::array({Json{{"points", titik_dok({{0, 0}, {1, 0}, {1, 1}})}},
                               Json{{"points", titik_dok({{2, 0}, {3, 0}, {3, 1}})}},
                               Json{{"points", titik_dok({{4, 0}, {5, 0}, {5, 1}})}}});
    return p;
}

// Points, preparation and check stand side by side so that each case can be read alone. The checks
// are lambdas returning void, which ASSERT_EQ requires; a failed one leaves only the lambda.
const std::vector<Kasus>& kasus() {
    static const std::vector<Kasus> k = {
        {"AnchorDownRight", tanpa, "baru:anchors", {{0, 10}, {4, 7}}, Json{{"spacing", 2.0}},
         [](const Json&, const Json& b) {
             ASSERT_EQ(b["reinforcement"]["anchors"].size(), 1u);
             const Json& a = b["reinforcement"]["anchors"][0];
             // The spacing comes from the properties passed in and must survive next to the drawn
             // geometry.
             EXPECT_EQ(d(a["spacing"]), 2.0);
             EXPECT_EQ(d(a["x"]), 0.0);
             EXPECT_EQ(d(a["y"]), 10.0);
             // From (0, 10) to (4, 7) is 4 across and 3 down: length 5 and an angle of atan(3 / 4)
             // = 36.8699, stored rounded to 36.87. Downward is positive; the upward case below
             // gives -36.87.
             EXPECT_EQ(d(a["length"]), 5.0);
             EXPECT_EQ(d(a["angle"]), 36.87);
             EXPECT_EQ(a["direction"], "right");
         }},
        {"AnchorLeft", tanpa, "baru:nails", {{0, 10}, {-4, 7}}, std::nullopt,
         [](const Json&, const Json& b) {
             const Json& a = b["reinforcement"]["nails"].at(0);
             // Mirrored to the left the angle stays the same; only the direction tells the sides
             // apart.
             EXPECT_EQ(d(a["angle"]), 36.87);
             EXPECT_EQ(a["direction"], "left");
         }},
        {"AnchorUpward", tanpa, "baru:anchors", {{0, 0}, {4, 3}}, std::nullopt,
         [](const Json&, const Json& b) { EXPECT_EQ(d(b["reinforcement"]["anchors"].at(0)["angle"]), -36.87); }},
        {"AnchorStraightDown", tanpa, "baru:anchors", {{0, 3}, {0, 0}}, std::nullopt,
         [](const Json&, const Json& b) {
             const Json& a = b["reinforcement"]["anchors"].at(0);
             EXPECT_EQ(d(a["angle"]), 90.0);
             // With no horizontal distance neither side can be read from the clicks, so the
             // direction is left at "auto".
             EXPECT_EQ(a["direction"], "auto");
             EXPECT_EQ(d(a["length"]), 3.0);
         }},
        {"Pile", tanpa, "baru:piles", {{5, 2}, {6, 9}}, std::nullopt,
         [](const Json&, const Json& b) {
             const Json& a = b["reinforcement"]["piles"].at(0);
             // A pile is vertical: x comes from the first click and the 6 of the second is
             // ignored. The head is the higher of the two, 9, although it was clicked last, and
             // the length is 9 - 2 = 7.
             EXPECT_EQ(d(a["x"]), 5.0);
             EXPECT_EQ(d(a["y"]), 9.0);
             EXPECT_EQ(d(a["length"]), 7.0);
         }},
        tak_berubah("PileAtOneHeight", tanpa, "baru:piles", {{5, 2}, {6, 2}}),
        tak_berubah("AnchorOnOnePoint", tanpa, "baru:anchors", {{1, 1}, {1, 1}}),
        tak_berubah("GeotextileOnOnePoint", tanpa, "baru:geotextiles", {{1, 1}, {1, 1}}),
        tak_berubah(
            "ElementOnOnePoint",
            [](Json& p) { p["reinforcement"]["anchors"] = Json::array({Json{{"x", 1.0}, {"length", 4.0}}}); },
            "elemen:anchors:0", {{2, 2}, {2, 2}}),
        {"GeotextileEnds", tanpa, "baru:geotextiles", {{1, 2}, {5, 0}, {3, 4}}, std::nullopt,
         [](const Json&, const Json& b) {
             const Json& g = b["reinforcement"]["geotextiles"].at(0);
             // Only the first and the last of the three clicks count; (5, 0) in between leaves no
             // trace.
             EXPECT_EQ(d(g["x1"]), 1.0);
             EXPECT_EQ(d(g["y2"]), 4.0);
         }},
        {"StripSurchargeSorted", tanpa, "baru:surcharges:strip", {{8, 0}, {3, 0}}, Json{{"type", "strip"}},
         [](const Json&, const Json& b) {
             const Json& s = b["loads"]["surcharges"].at(0);
             // Clicked from 8 to 3, stored from left to right. Redrawing an existing surcharge,
             // further down, keeps the clicked order instead.
             EXPECT_EQ(d(s["x1"]), 3.0);
             EXPECT_EQ(d(s["x2"]), 8.0);
         }},
        tak_berubah("StripSurchargeAtOneX", tanpa, "baru:surcharges:strip", {{8, 0}, {8, 1}}),
        {"ConcentratedSurcharge", tanpa, "baru:surcharges:concentrated", {{6, 1}}, Json{{"type", "concentrated"}},
         [](const Json&, const Json& b) {
             const Json& s = b["loads"]["surcharges"].at(0);
             // One click is enough; both ends get the same x.
             EXPECT_EQ(d(s["x1"]), 6.0);
             EXPECT_EQ(d(s["x2"]), 6.0);
         }},
        {"SurchargeRedrawKeepsOrder",
         [](Json& p) { p["loads"]["surcharges"] = Json::array({Json{{"type", "strip"}, {"x1", 0.0}, {"x2", 1.0}}}); },
         "beban:0", {{8, 0}, {3, 0}}, std::nullopt,
         [](const Json&, const Json& b) {
             EXPECT_EQ(d(b["loads"]["surcharges"][0]["x1"]), 8.0);
             EXPECT_EQ(d(b["loads"]["surcharges"][0]["x2"]), 3.0);
         }},
        tak_berubah("RegionOfTwoPoints", tanpa, "baru:regions", {{0, 0}, {1, 1}}),
        {"RegionKeepsClickOrder", tanpa, "baru:regions", {{5, 0}, {0, 0}, {2, -3}}, Json{{"material", "A"}},
         [](const Json&, const Json& b) {
             ASSERT_EQ(b["regions"].size(), 1u);
             // A polygon must not be sorted by x as the lines are: that would change which corners
             // are joined.
             EXPECT_EQ(b["regions"][0]["points"], titik_sama({{5, 0}, {0, 0}, {2, -3}}));
             EXPECT_EQ(b["regions"][0]["material"], "A");
         }},
        {"TextAnnotationOnePoint", tanpa, "baru:annotations", {{3, 4}}, Json{{"type", "text"}},
         [](const Json&, const Json& b) {
             const Json& a = b["annotations"].at(0);
             // The single click fills the second point too, so x2 and y2 are present.
             EXPECT_EQ(d(a["x2"]), 3.0);
             EXPECT_EQ(d(a["y2"]), 4.0);
         }},
        tak_berubah("UnknownNewList", tanpa, "baru:guides", {{3, 4}, {5, 6}}),
        {"WaterTableSortedAndTyped", tanpa, "air", {{9, 1}, {2, 3}, {2, 1}}, std::nullopt,
         [](const Json&, const Json& b) {
             // Sorted by x, then by y: (2, 1) goes before (2, 3) though it was clicked after it.
             EXPECT_EQ(b["water"]["points"], titik_sama({{2, 1}, {2, 3}, {9, 1}}));
             EXPECT_EQ(b["water"]["type"], "gwt");
         }},
        {"DrawdownStaysDrawdown", [](Json& p) { p["water"]["type"] = "drawdown"; }, "air", {{0, 1}, {9, 1}},
         std::nullopt, [](const Json&, const Json& b) { EXPECT_EQ(b["water"]["type"], "drawdown"); }},
        {"PolygonSameCountKeepsLists",
         [](Json& p) {
             p["analysis"]["polygon"] = titik_dok({{0, 0}, {1, -1}, {2, 0}});
             // Together with the three-point polygon above, this sets up a redraw with the same
             // number of points, the condition for keeping the list.
             p["analysis"]["fixed_points"] = Json::array({1});
         },
         "poligon", {{5, 0}, {1, -1}, {0, 0}}, std::nullopt,
         [](const Json&, const Json& b) {
             EXPECT_EQ(b["analysis"]["fixed_points"], Json::array({1}));
             // The points are sorted by x even though the lists stay, so entry 1 of the list is
             // again the middle point.
             EXPECT_EQ(b["analysis"]["polygon"], titik_sama({{0, 0}, {1, -1}, {5, 0}}));
             EXPECT_EQ(b["analysis"]["surface"], "polygonal");
         }},
        {"PolygonOtherCountEmptiesLists", [](Json& p) { p["analysis"]["fixed_points"] = Json::array({1}); }, "poligon",
         {{5, 0}, {0, 0}}, std::nullopt,
         [](const Json&, const Json& b) {
             // Two points replace a polygon with another count, so both lists are emptied.
             EXPECT_EQ(b["analysis"]["fixed_points"], Json::array());
             EXPECT_EQ(b["analysis"]["y_only_points"], Json::array());
         }},
        {"CircleThroughThree", tanpa, "lingkaran", {{0, 10}, {20, 10}, {10, 30}}, std::nullopt,
         [](const Json&, const Json& b) {
             // The centre lies midway between the first two points, at x 10. Equal distance to (0,
             // 10) and (10, 30) gives 100 + (yc - 10)^2 = (30 - yc)^2, so yc = 17.5 and R = 30 -
             // 17.5 = 12.5.
             EXPECT_EQ(d(b["analysis"]["circle"]["xc"]), 10.0);
             EXPECT_EQ(d(b["analysis"]["circle"]["yc"]), 17.5);
             EXPECT_EQ(d(b["analysis"]["circle"]["R"]), 12.5);
             EXPECT_EQ(b["analysis"]["surface"], "circular");
         }},
        tak_berubah("CircleCollinear", tanpa, "lingkaran", {{0, 0}, {1, 1}, {2, 2}}),
        tak_berubah("CircleNeedsExactlyThree", tanpa, "lingkaran", {{0, 10}, {20, 10}, {10, 30}, {5, 5}}),
        {"NewRestrictionSegments", tanpa, "larangan", {{0, 0}, {1, 1}, {2, 0}, {3, 3}}, std::nullopt,
         [](const Json&, const Json& b) {
             const Json& r = b["analysis"]["restrictions"];
             // Four clicks make three segments, each starting where the one before ended.
             ASSERT_EQ(r.size(), 3u);
             EXPECT_EQ(r[2], (Json{{"x1", 2.0}, {"y1", 0.0}, {"x2", 3.0}, {"y2", 3.0}}));
         }},
        {"RestrictionRedrawnBare",
         [](Json& p) {
             p["analysis"]["restrictions"] =
                 Json::array({Json{{"x1", 0.0}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 1.0}, {"deflection", 5.0}}});
         },
         "larangan:0", {{4, 4}, {9, 9}, {6, 5}}, std::nullopt,
         [](const Json&, const Json& b) {
             // Compares the whole object: first and last click are taken, and the former
             // "deflection" is gone, since a redrawn restriction is written anew with its four
             // coordinates.
             EXPECT_EQ(b["analysis"]["restrictions"][0], (Json{{"x1", 4.0}, {"y1", 4.0}, {"x2", 6.0}, {"y2", 5.0}}));
         }},
        {"InterfaceSorted", tanpa, "interface:1", {{50, -4}, {-10, -2}}, std::nullopt,
         [](const Json&, const Json& b) {
             EXPECT_EQ(b["geometry"]["interfaces"][1]["points"], titik_sama({{-10, -2}, {50, -4}}));
         }},
        {"IsolineSetsType", [](Json& p) { p["water"]["isolines"] = Json::array({Json{{"points", Json::array()}}}); },
         "isoline:0", {{3, 0}, {1, 0}}, std::nullopt,
         [](const Json&, const Json& b) {
             EXPECT_EQ(b["water"]["isolines"][0]["points"], titik_sama({{1, 0}, {3, 0}}));
             // Drawing an isoline also switches the water type, so the new line is the one in
             // force.
             EXPECT_EQ(b["water"]["type"], "isolines");
         }},
        {"EarthworkCreatedWhenAbsent", [](Json& p) { p.erase("earthwork"); }, "earthwork:0", {{3, 0}, {1, 0}},
         std::nullopt, [](const Json&, const Json& b) { EXPECT_EQ(b["earthwork"], (Json{{"items", Json::array()}})); }},
        // Indices outside their list, negative or malformed: nothing is written.
        tak_berubah("RegionBeyondTheList", tiga_region, "region:7", {{0, 0}, {1, 0}, {1, 1}}),
        tak_berubah("InterfaceBeyondTheList", tanpa, "interface:2", {{0, 0}, {1, 0}}),
        tak_berubah("InterfaceNegative", tanpa, "interface:-1", {{0, 0}, {1, 0}}),
        tak_berubah("MalformedIndex", tiga_region, "region:x", {{0, 0}, {1, 0}, {1, 1}}),
        tak_berubah("MalformedElement", tanpa, "elemen:anchors", {{0, 0}, {1, 0}}),
        tak_berubah("SurchargeBeyondTheList", tanpa, "beban:0", {{0, 0}, {1, 0}}),
        tak_berubah("TooFewPoints", tanpa, "air", {{0, 0}}),
        tak_berubah("AssignNeverWritten", tanpa, "assign", {{0, 0}, {1, 0}}),
        tak_berubah("UnknownTarget", tanpa, "sesuatu", {{0, 0}, {1, 0}}),
    };
    return k;
}

class TerapkanGambar : public ::testing::TestWithParam<Kasus> {};

}  // namespace

TEST_P(TerapkanGambar, WritesThePointsForTheTarget) {
    const Kasus& k = GetParam();
    Json draft = example_project();
    // Must run before the copy is taken, or the preparation itself would count as a change.
    k.siap(draft);
    const Json sebelum = draft;
    // The pointer leads into the test parameter, which outlives the call.
    terapkan_gambar(draft, k.tujuan, k.pts, k.baru ? &*k.baru : nullptr);
    if (k.cek) k.cek(sebelum, draft);
    else EXPECT_EQ(draft, sebelum);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tabel, TerapkanGambar, ::testing::ValuesIn(kasus()),
                         [](const ::testing::TestParamInfo<Kasus>& i) { return std::string(i.param.nama); });

namespace {

// Corners in turn around the box, without repeating the first.
Polyline kotak_titik(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The second and third lens overlap from x 12 to 20 and y -8 to -2, so a cut there runs through
// both; the first lies apart from x 30 on.
Json tiga_lensa() {
    return dibangun(proyek_kotak(0, {10},
                                 Json::array({region(kotak_titik(30, -3, 35, -1), "C"),
                                             region(kotak_titik(10, -8, 20, -2), "B"),
                                             region(kotak_titik(12, -9, 22, -1), "C")}),
                                 Json::array({"A"})));
}

}  // namespace

TEST(TerapkanGambarPotong, TheMessageNamesTheNewInterfaceOrTheParts) {
    Json p = tiga_lensa();
    // The line at x 15 passes right through both overlapping lenses, yet the regions only grow
    // from 3 to 4: one polygon is cut in two.
    terapkan_gambar(p, "potong", {{15, -9.5}, {15, -0.5}});
    EXPECT_EQ(p["_pesan"], "Polygon cut: interface 4 added with the soil of the cut polygon; change its soil in the "
                           "list or in Assign.");
    EXPECT_EQ(p["regions"].size(), 4u);

    Json q = tiga_lensa();
    // Both ends and the tip touch the lower and upper edge of the third lens, so it falls into
    // three parts: 3 - 1 + 3 = 5 regions.
    terapkan_gambar(q, "potong", {{13, -9}, {15, -1}, {17, -9}});
    EXPECT_EQ(q["_pesan"], "Polygon cut into 3 parts.");
    EXPECT_EQ(q["regions"].size(), 5u);
}

TEST(TerapkanGambarPotong, AFailedCutLeavesTheDraftAsItWas) {
    Json p = tiga_lensa();
    const Json sebelum = p;
    // The line runs at y 5, above all three lenses. The message is the only change allowed, so it
    // is erased before the comparison.
    terapkan_gambar(p, "potong", {{-5, 5}, {-1, 5}});
    EXPECT_EQ(p["_pesan"], "The line does not cut across a soil polygon; draw it from one edge to the other.");
    p.erase("_pesan");
    EXPECT_EQ(p, sebelum);
}

TEST(AturanGambar, FinishingCountsClosingAndTopics) {
    const Json teks{{"type", "text"}};
    const Json garis{{"type", "line"}};
    // The result is optional: a number ends the drawing at that many points, and no value, as for
    // regions and the cut, means that there is no fixed count. The second argument matters for
    // annotations, where a text needs one point and a line two.
    EXPECT_EQ(jumlah_selesai("lingkaran", nullptr), 3u);
    EXPECT_EQ(jumlah_selesai("baru:surcharges:concentrated", nullptr), 1u);
    EXPECT_EQ(jumlah_selesai("baru:surcharges:strip", nullptr), 2u);
    EXPECT_EQ(jumlah_selesai("baru:annotations", &teks), 1u);
    EXPECT_EQ(jumlah_selesai("baru:annotations", &garis), 2u);
    EXPECT_EQ(jumlah_selesai("baru:anchors", nullptr), 2u);
    EXPECT_FALSE(jumlah_selesai("baru:regions", nullptr));
    EXPECT_FALSE(jumlah_selesai("region:0", nullptr));
    EXPECT_FALSE(jumlah_selesai("potong", nullptr));
    EXPECT_TRUE(tujuan_menutup("baru:rigid_bodies"));
    // Existing and new bodies follow the same rule; the index plays no part.
    EXPECT_TRUE(tujuan_menutup("kaku:2"));
    EXPECT_FALSE(tujuan_menutup("baru:anchors"));
    // The topic follows from the kind before the colon. No draft is passed, so an index such as
    // the 3 in "anotasi:3" is not checked against a list.
    EXPECT_EQ(topik_tujuan("region:1"), "geometry");
    EXPECT_EQ(topik_tujuan("earthwork:0"), "geometry");
    EXPECT_EQ(topik_tujuan("elemen:piles:0"), "reinforcement");
    EXPECT_EQ(topik_tujuan("beban:0"), "loads");
    EXPECT_EQ(topik_tujuan("anotasi:3"), "annotations");
    EXPECT_EQ(topik_tujuan("larangan:0"), "analysis");
    EXPECT_EQ(topik_tujuan("poligon"), "analysis");
    EXPECT_EQ(topik_tujuan("air_awal"), "water");
    EXPECT_EQ(topik_tujuan("ruiso:0"), "water");
}

TEST(AturanGambar, TheCutCommandUsesTheSharedNumberForm) {
    // Whole numbers keep a ".0", a comma separates x from y and a semicolon the points.
    EXPECT_EQ(perintah_potong({{2, 5}, {12.5, 3}}), "cut \"2.0,5.0;12.5,3.0\"");
    // Covers the edges of the number form: very small and very large values switch to an exponent,
    // and negative zero keeps its sign.
    EXPECT_EQ(perintah_potong({{1e-05, -0.0}, {1e16, 0.1}}), "cut \"1e-05,-0.0;1e+16,0.1\"");
}
