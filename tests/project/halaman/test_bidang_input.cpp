// The input slip surface of the Analysis page: polygon rows and their restraints, the
// angle line of the input circle, and the circle / polygon conversions.
#include "bits.hpp"
#include "dasar/errors.hpp"
#include "project/halaman/bidang_input.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace kavreno::project;

namespace {

// One table row as the page holds it. The restraint codes are 1 for fixed, 2 for x only, 3 for y
// only and 0 for free.
Json baris(double x, double y, int fix) { return Json{{"x", x}, {"y", y}, {"fix", fix}}; }

// The new project: ground y = 0 from x 0 to 40, circle (20, 10) radius 12.
Json dengan(const std::function<void(Json&)>& ubah) {
    // Each call starts from a new project, so a change made for one case cannot reach the next.
    Json p = new_project();
    ubah(p);
    return p;
}

}  // namespace

TEST(BidangInput, PolygonRowsCarryTheFirstRestraintThatHoldsThePoint) {
    Json a = Json::parse(R"({"polygon": [[0, 1], [2, 3], [4, 5], [6, 7]],
        "fixed_points": [0], "x_only_points": [0, 1], "y_only_points": [1, 2]})");
    const Json rows = baris_poligon(a);
    ASSERT_EQ(rows.size(), 4u);
    // Point 0 is in both the fixed and the x-only list and gets 1; point 1 is in the x-only and
    // y-only lists and gets 2. The lists are thus searched in the order fixed, x only, y only.
    const int kode[] = {1, 2, 3, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i]["fix"], kode[i]) << i;
        EXPECT_TRUE(rows[i]["x"].is_number_float()) << "integers appear as floats";
        EXPECT_EQ(rows[i]["x"].get<double>(), static_cast<double>(2 * i));
    }
    // An analysis without a polygon key gives no rows and does not throw.
    EXPECT_TRUE(baris_poligon(Json::object()).empty());
}

TEST(BidangInput, SyncWritesThePolygonInXOrderWithRestraintsByPosition) {
    struct Kasus {
        const char* nama;
        // The expected restraint lists hold positions in the sorted polygon, not row numbers. In
        // the first case the fixed row with x = 5 is row 0 but becomes point 1, because x = 2 goes
        // before it. Rows with equal x need a stable sort, or their restraints would change
        // places.
        Json rows;
        const char* poligon;
        const char* tetap;
        const char* x_saja;
        const char* y_saja;
    } kasus[] = {
        {"unsorted", Json::array({baris(5, 1, 1), baris(2, 0, 0), baris(8, 3, 3)}), "[[2.0,0.0],[5.0,1.0],[8.0,3.0]]",
         "[1]", "[]", "[2]"},
        {"equal x keep row order", Json::array({baris(3, 9, 2), baris(1, 0, 0), baris(3, 4, 1)}),
         "[[1.0,0.0],[3.0,9.0],[3.0,4.0]]", "[2]", "[1]", "[]"},
        {"unknown and missing codes are free",
         Json::array({baris(1, 1, 7), Json{{"x", 0.0}, {"y", 2.0}}}), "[[0.0,2.0],[1.0,1.0]]", "[]", "[]", "[]"},
        {"empty", Json::array(), "[]", "[]", "[]", "[]"},
    };
    for (const Kasus& k : kasus) {
        // The analysis starts with an old polygon and an old fixed point but without the other two
        // lists. The sync must replace the former and create the latter, even when there are no
        // rows.
        Json a = Json::parse(R"({"polygon": [[9, 9]], "fixed_points": [0], "surface": "polygonal"})");
        const Json sebelum = k.rows;
        sync_poli(a, k.rows);
        EXPECT_EQ(a["polygon"], Json::parse(k.poligon)) << k.nama;
        EXPECT_EQ(a["fixed_points"], Json::parse(k.tetap)) << k.nama;
        EXPECT_EQ(a["x_only_points"], Json::parse(k.x_saja)) << k.nama;
        EXPECT_EQ(a["y_only_points"], Json::parse(k.y_saja)) << k.nama;
        EXPECT_EQ(k.rows, sebelum) << k.nama << ": the rows keep their order";
    }
}

TEST(BidangInput, AngleLineOrTheOneSentence) {
    const std::string tidak(TIDAK_MEMOTONG_TANAH);
    struct Kasus {
        const char* nama;
        std::function<void(Json&)> ubah;
        std::string teks;
    } kasus[] = {
        // atan(√44 / 10) = 33.557…°, the left end negative.
        {"circle below the centre", [](Json&) {}, "Angles \u03b1\u2081 = -33.56\u00b0, \u03b1\u2082 = 33.56\u00b0"},
        {"circle above the ground",
         [](Json& p) { p["analysis"]["circle"] = Json{{"xc", 20.0}, {"yc", 30.0}, {"R", 5.0}}; }, tidak},
        {"circle leaving the model", [](Json& p) { p["analysis"]["circle"]["R"] = 40.0; }, tidak},
        {"polygonal surface", [](Json& p) { p["analysis"]["surface"] = "polygonal"; }, tidak},
        {"no circle", [](Json& p) { p["analysis"].erase("circle"); }, tidak},
        {"radius not a number", [](Json& p) { p["analysis"]["circle"]["R"] = "big"; }, tidak},
        {"no ground surface", [](Json& p) { p["geometry"]["interfaces"] = Json::array(); }, tidak},
    };
    // In the new project the half chord is √(12² - 10²) = √44, about 6.63, so the ends lie at x =
    // 13.37 and 26.63. With radius 40 it is about 38.7, and the ends fall outside the ground from
    // 0 to 40. Missing or wrongly typed data gives the same sentence as a circle that misses the
    // ground, never an exception.
    for (const Kasus& k : kasus) EXPECT_EQ(sudut_lingkaran(dengan(k.ubah)), k.teks) << k.nama;
}

TEST(BidangInput, ConversionBetweenCircleAndPolygon) {
    const Json p = dengan([](Json& p) {
        // These two settings tell restraints by index from restraints by side: the first must be
        // cleared by the conversion, the second must survive it.
        p["analysis"]["fixed_points"] = Json::array({1});
        p["analysis"]["fix_left"] = true;
    });
    // Circle to polygon: n + 1 points, the ends on the ground, the middle at the bottom.
    const Json q = konversi_bidang(p, "polygon", 10);
    const Json& a = q["analysis"];
    ASSERT_EQ(a["polygon"].size(), 11u);
    EXPECT_EQ(a["surface"], "polygonal");
    EXPECT_NEAR(a["polygon"][0][1].get<double>(), 0.0, 1e-9);
    EXPECT_NEAR(a["polygon"][10][1].get<double>(), 0.0, 1e-9);
    // The ends are found by cutting the circle with the ground, 20 - √44 = 13.37 on the left. The
    // lowest point is 10 - 12 = -2, directly below the centre.
    EXPECT_NEAR(a["polygon"][0][0].get<double>(), 20.0 - std::sqrt(44.0), 1e-6);
    EXPECT_NEAR(a["polygon"][5][0].get<double>(), 20.0, 1e-12);
    EXPECT_NEAR(a["polygon"][5][1].get<double>(), -2.0, 1e-12);
    // Index 1 named a point of the former polygon. Kept, it would hold an unrelated point of the
    // new one.
    EXPECT_EQ(a["fixed_points"], Json::array());
    EXPECT_EQ(a["fix_left"], true);
    EXPECT_EQ(a["circle"], p["analysis"]["circle"]) << "the circle stays";
    EXPECT_EQ(p["analysis"]["surface"], "circular") << "the given project is not changed";

    // And back: the same circle, the polygon kept.
    const Json r = konversi_bidang(q, "circle");
    EXPECT_EQ(r["analysis"]["surface"], "circular");
    EXPECT_EQ(r["analysis"]["polygon"], a["polygon"]);
    // The polygon's points lie on the circle, so the circle through them is the original one,
    // apart from rounding.
    for (const char* k : {"xc", "yc", "R"})
        EXPECT_NEAR(r["analysis"]["circle"][k].get<double>(), p["analysis"]["circle"][k].get<double>(), 1e-9) << k;

    // One segment: a chord, which gives no circle back.
    const Json s = konversi_bidang(p, "polygon", 1);
    EXPECT_EQ(s["analysis"]["polygon"].size(), 2u);

    struct Gagal {
        const char* nama;
        Json proyek;
        const char* ke;
        std::string pesan;
    } gagal[] = {
        {"chord", s, "circle", std::string(POLIGON_KURANG)},
        {"collinear", dengan([](Json& p) { p["analysis"]["polygon"] = Json::parse("[[0,0],[1,1],[2,2]]"); }), "circle",
         std::string(POLIGON_KURANG)},
        {"empty", p, "circle", std::string(POLIGON_KURANG)},
        {"circle above the ground",
         dengan([](Json& p) { p["analysis"]["circle"] = Json{{"xc", 20.0}, {"yc", 30.0}, {"R", 5.0}}; }), "polygon",
         std::string(TIDAK_MEMOTONG_TANAH)},
    };
    // Each refusal must be a UserError with the exact sentence. An exception of another type is
    // not caught here and fails the test. The chord and the points on one line are refused because
    // neither determines a circle.
    for (const Gagal& g : gagal) {
        try {
            konversi_bidang(g.proyek, g.ke, 10);
            ADD_FAILURE() << g.nama << ": no refusal";
        } catch (const kavreno::UserError& e) {
            EXPECT_EQ(std::string(e.what()), g.pesan) << g.nama;
        }
    }

    // Four points use indices 0, 2 and 3: a point 1 off the circle changes nothing.
    Json empat = dengan([](Json& p) { p["analysis"]["polygon"] = Json::parse("[[-1,0],[5,-7],[0,-1],[1,0]]"); });
    // The points (-1, 0), (0, -1) and (1, 0) give the unit circle about the origin. Had (5, -7)
    // been used, centre and radius would both differ.
    const Json c = konversi_bidang(empat, "circle")["analysis"]["circle"];
    EXPECT_NEAR(c["xc"].get<double>(), 0.0, 1e-12);
    EXPECT_NEAR(c["yc"].get<double>(), 0.0, 1e-12);
    EXPECT_NEAR(c["R"].get<double>(), 1.0, 1e-12);

    // The number of segments belongs to the command only when converting to a polygon; for a
    // circle the 10 is left out.
    EXPECT_EQ(perintah_konversi("polygon", 10), "convert polygon 10");
    EXPECT_EQ(perintah_konversi("polygon", 3), "convert polygon 3");
    EXPECT_EQ(perintah_konversi("circle", 10), "convert circle");
}
