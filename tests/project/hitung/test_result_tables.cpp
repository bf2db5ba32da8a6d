/*
 * Checks how the record of one slope analysis becomes readable output: number texts, summary rows,
 * tables, JSON, CSV, report blocks and a CSV file. Most tests take a fresh record from
 * hasil_lingkaran, add, change or erase keys, and compare the result with text or cells written
 * out in full. The record stays in SI units; conversion happens on the way out, when "US" is
 * passed. Later tests build on earlier ones: the CSV and report checks assume the titles, row
 * order and dash cells that the summary and table tests pin down. Tests share no mutable state, so
 * they can run in any order.
 */
#include "bits.hpp"
#include "project/folder_uji.hpp"
#include "project/hitung/result_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kavreno::project;
using kavreno::test::D;

namespace {

const double INF = std::numeric_limits<double>::infinity();
// The em dash that stands for a missing value. It is a text, so a cell that holds it has to be
// compared as a string and cannot be read as a double.
const char* const STRIP = "\u2014";

// Builds one slice in which only the number and the two x values vary; b is derived from them, so
// irisan(2, 1.0, 2.0) has b = 1.0. W is part of the record but has no column in the slice table.
Json irisan(int no, double x1, double x2) {
    return {{"no", no}, {"x1", x1}, {"x2", x2}, {"b", x2 - x1}, {"alpha", 2.0}, {"l", 1.0}, {"c", 5.0}, {"phi", 30.0},
            {"W", 100.0}, {"U", 0.0}, {"N", 80.0}, {"T", 40.0}, {"E_left", 0.0}, {"E_right", 10.0}};
}

// A standard analysis of a circle, in canonical units, as the run lays it out.
Json hasil_lingkaran() {
    // The values are picked so that rounding shows: F 1.23456 becomes "1.235" and Mp 123.456
    // becomes "123.46". Both "perlu" and "Fd" are 1.5, but the labels that contain "FS 1.50"
    // belong to "surplus": without that key the pile heading loses its number.
    return {{"method", "bishop"},
            {"method_name", "Bishop"},
            {"surface", "circular"},
            {"mode", "standard"},
            {"situation", "permanent"},
            {"warnings", Json::array()},
            {"stage", nullptr},
            {"analysis_name", nullptr},
            {"F", 1.23456},
            {"converged", true},
            {"circle", {{"xc", 12.5}, {"yc", 20.0}, {"R", 15.0}}},
            {"slices", Json::array({irisan(1, 0.0, 1.0), irisan(2, 1.0, 2.0)})},
            {"boundaries", Json::array()},
            {"verification", {{"ok", false}, {"perlu", 1.5}, {"teks", "FS = 1.235 < 1.50 required, not satisfied"}}},
            {"surplus", {{"Fd", 1.5}, {"top", 12.0}, {"bottom", -3.25}, {"top_angle", 10.0}, {"bottom_angle", 5.5}}},
            {"moments", {{"Ma", 100.0}, {"Mp", 123.456}, {"Fa", 50.0}, {"Fp", 61.7}}}};
}

// Keeps the order of the rows, so comparing the result checks the sequence as well as the presence
// of each label.
std::vector<std::string> label_dari(const std::vector<BarisRingkasan>& rows) {
    std::vector<std::string> l;
    for (const auto& r : rows) l.push_back(r.first);
    return l;
}

// Returns the value of the first row with this label. A missing row gives the marker "(absent)"
// and not a failure, which lets a test assert that a row was left out.
std::string nilai_dari(const std::vector<BarisRingkasan>& rows, const std::string& label_baris) {
    for (const auto& r : rows)
        if (r.first == label_baris) return r.second.get<std::string>();
    return "(absent)";
}

}  // namespace

TEST(ResultTables, NumberText) {
    struct Kasus {
        Json v;
        int nd;
        const char* teks;
    };
    // The rounding cases follow the stored binary value. 0.125 and 0.5 are exact ties and go to
    // the even digit, giving "0.12" and "0". 2.675 and 1.0005 are stored slightly below their
    // decimal form, so they round down to "2.67" and "1.000". A small negative number keeps its
    // sign as "-0.000", and an integer such as 7 is padded like a float.
    const Kasus kasus[] = {
        {Json(nullptr), 3, STRIP}, {Json(INF), 2, STRIP},       {Json(-INF), 0, STRIP},
        {Json(std::nan("")), 3, STRIP}, {Json(1.23456), 2, "1.23"}, {Json(0.125), 2, "0.12"},
        {Json(2.675), 2, "2.67"},  {Json(1234567.0), 2, "1234567.00"}, {Json(-0.0001), 3, "-0.000"},
        {Json(7), 3, "7.000"},     {Json(1.0005), 3, "1.000"},   {Json(0.5), 0, "0"},
    };
    for (const Kasus& k : kasus) EXPECT_EQ(_angka(k.v, k.nd), k.teks) << k.v;
    // Without a second argument the text has three decimals.
    EXPECT_EQ(_angka(Json(1.0)), "1.000");
    // A string is refused even when it spells a number; nothing is parsed here.
    EXPECT_THROW(_angka(Json("1.5")), kavreno::UserError);
    // Without the window's helpers in the process the decimal point is ".".
    EXPECT_EQ(decimal_point(), ".");
    // The pair holds the unit label and the factor from SI. It is compared with ==, so the factor
    // has to match exactly and not just to a few digits.
    EXPECT_EQ(_u("US", "line_force"), (std::pair<std::string, double>{"kip/ft", D("0.06852176585679176")}));
}

TEST(ResultTables, SummaryOfACircle) {
    const Json h = hasil_lingkaran();
    const auto si = ringkasan(h);
    // The order of this list is part of the check, since the rows are compared by index. The unit
    // is already inside the value text, while the factor of safety and the slice count carry none.
    const std::vector<std::pair<std::string, std::string>> harap = {
        {"Method", "Bishop"},
        {"Slip surface", "Circular"},
        {"Analysis type", "Standard"},
        {"Factor of safety FS", "1.235"},
        {"Converged", "Yes"},
        {"Verification", "FS = 1.235 < 1.50 required, not satisfied"},
        {"Circle centre x", "12.500 m"},
        {"Circle centre y", "20.000 m"},
        {"Circle radius R", "15.000 m"},
        {"Number of slices", "2"},
        {"Sum of active forces Fa", "50.00 kN/m"},
        {"Sum of passive forces Fp", "61.70 kN/m"},
        {"Sliding moment Ma", "100.00 kNm/m"},
        {"Resisting moment Mp", "123.46 kNm/m"},
        {"Surplus sliding force at the toe (from top, FS 1.50)", "12.00 kN/m at 10.00\u00b0"},
        {"Surplus sliding force at the crest (from bottom, FS 1.50)", "-3.25 kN/m at 5.50\u00b0"},
    };
    // Has to stop the test on a mismatch, because the loop below indexes si with the size of
    // harap.
    ASSERT_EQ(si.size(), harap.size());
    for (std::size_t i = 0; i < harap.size(); ++i) {
        EXPECT_EQ(si[i].first, harap[i].first);
        EXPECT_EQ(si[i].second, Json(harap[i].second)) << harap[i].first;
    }
    // Lengths, forces and moments each use their own factor: 12.5 m * 3.28084 = 41.0105, shown as
    // "41.010 ft". The factor of safety has no unit and stays the same.
    const auto us = ringkasan(h, "US");
    EXPECT_EQ(nilai_dari(us, "Circle centre x"), "41.010 ft");
    EXPECT_EQ(nilai_dari(us, "Factor of safety FS"), "1.235");
    EXPECT_EQ(nilai_dari(us, "Sum of active forces Fa"), "3.43 kip/ft");         // 50 * 0.0685...
    EXPECT_EQ(nilai_dari(us, "Sliding moment Ma"), "22.48 kip\u00b7ft/ft");       // 100 * 0.2248...
    // Two quantities in one text: the force is scaled, 12 * 0.06852 = 0.822, while the angle stays
    // 10.00 degrees.
    EXPECT_EQ(nilai_dari(us, "Surplus sliding force at the toe (from top, FS 1.50)"), "0.82 kip/ft at 10.00\u00b0");
}

// Walks one record through the optional rows: first with stage, analysis name, polygon and
// evaluation count present, then with the same keys empty, null or zero, and last with keys whose
// absence is an error.
TEST(ResultTables, SummaryRowsThatDependOnTheResult) {
    Json h = hasil_lingkaran();
    h["stage"] = "Excavation";
    h["analysis_name"] = "Analysis 2";
    h["mode"] = "random";
    h["evaluations"] = 250;
    h["F"] = INF;
    h.erase("circle");
    // Upper case on purpose: the row must still read "Polygonal".
    h["surface"] = "POLYGONAL";
    // Mixes integer and float coordinates; both have to come out with two decimals, as in "(0.00,
    // 10.00)".
    h["polygon"] = Json::array({Json::array({0, 10}), Json::array({5.0, 7.5})});
    // Leaves out Ma and Mp together, which drops the two moment rows and keeps the two force rows.
    h["moments"] = {{"Fa", 50.0}, {"Fp", 61.7}};
    h["surplus"] = nullptr;
    auto rows = ringkasan(h);
    // The stage and analysis name come before the method. The polygon row takes the place of the
    // three circle rows, and a null surplus removes both surplus rows. An infinite F does not
    // remove its row; the value turns into a dash.
    EXPECT_EQ(label_dari(rows), (std::vector<std::string>{"Construction stage", "Analysis", "Method", "Slip surface",
                                                          "Analysis type", "Factor of safety FS", "Converged",
                                                          "Verification", "Slip-surface points", "Slip surfaces evaluated",
                                                          "Number of slices", "Sum of active forces Fa",
                                                          "Sum of passive forces Fp"}));
    EXPECT_EQ(nilai_dari(rows, "Slip surface"), "Polygonal");
    EXPECT_EQ(nilai_dari(rows, "Analysis type"), "Random search");
    EXPECT_EQ(nilai_dari(rows, "Factor of safety FS"), STRIP);
    EXPECT_EQ(nilai_dari(rows, "Slip surfaces evaluated"), "250");
    EXPECT_EQ(nilai_dari(rows, "Slip-surface points"), "(0.00, 10.00); (5.00, 7.50)");
    // Each coordinate is scaled before it is rounded: 7.5 * 3.28084 = 24.606, shown as 24.61.
    EXPECT_EQ(nilai_dari(ringkasan(h, "US"), "Slip-surface points"), "(0.00, 32.81); (16.40, 24.61)");

    // An empty string, a null, a zero count and an empty object each have to act like a missing
    // key for their optional rows. F differs: its row stays and shows the dash.
    h["stage"] = "";
    h["analysis_name"] = nullptr;
    h["evaluations"] = 0;
    h["F"] = nullptr;
    h["moments"] = Json::object();
    rows = ringkasan(h);
    // With "Method" in front, both the stage row and the analysis row are gone.
    EXPECT_EQ(rows.front().first, "Method");
    EXPECT_EQ(nilai_dari(rows, "Factor of safety FS"), STRIP);
    EXPECT_EQ(nilai_dari(rows, "Slip surfaces evaluated"), "(absent)");
    EXPECT_EQ(nilai_dari(rows, "Sum of active forces Fa"), "(absent)");

    // Here a gap is an error and not a dash: an unknown mode, a missing method name, or Ma without
    // its partner Mp. Leaving out both moments is accepted, as shown above; half a pair is not.
    Json rusak = hasil_lingkaran();
    rusak["mode"] = "other";
    EXPECT_THROW(ringkasan(rusak), kavreno::KeyError);
    rusak = hasil_lingkaran();
    rusak.erase("method_name");
    EXPECT_THROW(ringkasan(rusak), kavreno::KeyError);
    rusak = hasil_lingkaran();
    rusak["moments"].erase("Mp");
    EXPECT_THROW(ringkasan(rusak), kavreno::KeyError);
}

TEST(ResultTables, SliceTableTitlesAndCells) {
    const Json h = hasil_lingkaran();
    const Tabel si = tabel(h);
    EXPECT_EQ(si.head, (std::vector<std::string>{"Slice", "x left [m]", "x right [m]", "b [m]", "\u03b1 [\u00b0]", "l [m]",
                                                 "c [kPa]", "\u03c6 [\u00b0]", "U [kN/m]", "N\u2032 [kN/m]", "T [kN/m]",
                                                 "E left [kN/m]", "E right [kN/m]"}));
    EXPECT_EQ(tabel(h, "slices", "US").head,
              (std::vector<std::string>{"Slice", "x left [ft]", "x right [ft]", "b [ft]", "\u03b1 [\u00b0]", "l [ft]",
                                        "c [ksf]", "\u03c6 [\u00b0]", "U [kip/ft]", "N\u2032 [kip/ft]", "T [kip/ft]",
                                        "E left [kip/ft]", "E right [kip/ft]"}));
    ASSERT_EQ(si.rows.size(), 2u);
    // The first cell is the number stored in the slice, not its position in the list; the CSV test
    // has a single slice numbered 2 and still expects 2.
    EXPECT_EQ(si.rows[1][0], Json(2));
    // Needed next to the equality check, since JSON numbers compare by value and 2.0 would pass as
    // well. An integer cell is written "2" in the CSV, a float cell "2.0".
    EXPECT_TRUE(si.rows[1][0].is_number_integer());
    // The second slice starts at x = 1.0, so its converted cell has to equal the factor itself,
    // bit for bit.
    EXPECT_BITS_EQ(tabel(h, "slices", "US").rows[1][1].get<double>(), D("3.280839895013123"));
    EXPECT_BITS_EQ(tabel(h, "slices", "US").rows[1][4].get<double>(), 2.0);  // angles are not scaled
    // An unknown kind falls back to the slice table. Names are case-sensitive, so "Slices" gets
    // there through the fallback too.
    for (const char* jenis : {"moments", "", "Slices"}) {
        const Tabel t = tabel(h, jenis);
        EXPECT_EQ(t.head, si.head) << jenis;
        EXPECT_EQ(t.rows, si.rows) << jenis;
    }
    Json tanpa = h;
    // The fallback still reads "slices", so erasing that key makes an unknown kind throw.
    tanpa.erase("slices");
    EXPECT_THROW(tabel(tanpa, "other"), kavreno::KeyError);
    // Every other kind without its list: the whole header and no rows.
    struct Kosong {
        const char* jenis;
        std::size_t kolom;
    };
    // The record has none of these lists, and each kind then gives a header without rows instead
    // of throwing. The circle is still present, which is why "all_methods" has 7 columns here and
    // not 5.
    for (const Kosong& k : {Kosong{"piles", 10}, Kosong{"reinforcement", 5}, Kosong{"anchors", 7}, Kosong{"trials", 7},
                            Kosong{"all_methods", 7}, Kosong{"grid", 5}}) {
        const Tabel t = tabel(tanpa, k.jenis);
        EXPECT_EQ(t.head.size(), k.kolom) << k.jenis;
        EXPECT_TRUE(t.rows.empty()) << k.jenis;
    }
}

TEST(ResultTables, GridIsSortedWithInadmissiblePointsLast) {
    Json h = hasil_lingkaran();
    // F is given in list order and xc equals the index, so xc later identifies the original point.
    const Json F[] = {Json(1.4), Json(nullptr), Json(1.2), Json(nullptr), Json(1.3)};
    h["grid"] = Json::array();
    for (int i = 0; i < 5; ++i) h["grid"].push_back({{"xc", double(i)}, {"yc", 0.0}, {"R", 5.0}, {"F", F[i]}});
    const Tabel t = tabel(h, "grid");
    EXPECT_EQ(t.head, (std::vector<std::string>{"No", "Centre x [m]", "Centre y [m]", "Radius [m]", "FS"}));
    ASSERT_EQ(t.rows.size(), 5u);
    // Sorted by F this is 1.2 (point 2), 1.3 (point 4), 1.4 (point 0); the two null points follow
    // in list order, 1 before 3. They are kept in the table with a dash as FS.
    const double xc[] = {2.0, 4.0, 0.0, 1.0, 3.0};
    const Json fs[] = {Json(1.2), Json(1.3), Json(1.4), Json(STRIP), Json(STRIP)};
    for (std::size_t i = 0; i < 5; ++i) {
        // The number is the rank after sorting, not the index in the list.
        EXPECT_EQ(t.rows[i][0], Json(static_cast<int>(i) + 1));
        EXPECT_BITS_EQ(t.rows[i][1].get<double>(), xc[i]);
        EXPECT_EQ(t.rows[i][4], fs[i]);
    }
}

TEST(ResultTables, TrialsKeepTheTenLowestInAStableOrder) {
    Json h = hasil_lingkaran();
    h["trials"] = Json::array();
    // 25 trials: F = 2.0 + (i * 7 % 25) / 10, three inadmissible, and two equal lowest.
    for (int i = 0; i < 25; ++i) {
        // 7 and 25 have no common factor, so i * 7 % 25 takes each value from 0 to 24 once. The
        // generated F values are therefore distinct and at least 2.0, and the ones set below 2.0
        // afterwards are sure to lead.
        Json F = (i == 3 || i == 11 || i == 17) ? Json(nullptr) : Json(2.0 + (i * 7 % 25) / 10.0);
        h["trials"].push_back({{"xc", double(i)}, {"yc", 1.0}, {"R", 2.0}, {"F", F}, {"entry", 0.5}, {"exit", 3.0}});
    }
    // Trial 20 is set before trial 5, which has no effect on the result: ties follow the position
    // in the list.
    h["trials"][20]["F"] = 1.0;
    h["trials"][5]["F"] = 1.0;
    h["trials"][8].erase("entry");
    h["trials"][8]["F"] = 1.5;
    // A trial given by a polygon has no circle and no entry or exit key. Its entry is the x of the
    // first point, 1.0, and its exit the x of the last, 9.0.
    h["trials"].push_back({{"polygon", Json::array({Json::array({1.0, 5.0}), Json::array({4.0, 2.0}), Json::array({9.0, 1.0})})},
                           {"F", 1.1}});
    const Tabel t = tabel(h, "trials");
    EXPECT_EQ(t.head, (std::vector<std::string>{"No", "FS", "Entry x [m]", "Exit x [m]", "Centre x [m]", "Centre y [m]",
                                                "Radius [m]"}));
    // 26 trials go in and ten rows come out.
    ASSERT_EQ(t.rows.size(), 10u);
    // Lowest first; the two trials with F 1.0 in list order (5 before 20).
    EXPECT_BITS_EQ(t.rows[0][4].get<double>(), 5.0);
    EXPECT_BITS_EQ(t.rows[1][4].get<double>(), 20.0);
    // F 1.1 puts the polygon third. The three circle columns hold dashes, so the header is the
    // same for both shapes of trial.
    EXPECT_EQ(t.rows[2], (std::vector<Json>{Json(3), Json(1.1), Json(1.0), Json(9.0), Json(STRIP), Json(STRIP), Json(STRIP)}));
    EXPECT_EQ(t.rows[3][2], Json(STRIP));  // the circle without "entry"
    EXPECT_BITS_EQ(t.rows[3][4].get<double>(), 8.0);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(t.rows[i][0], Json(static_cast<int>(i) + 1));
        if (i > 0) { EXPECT_LE(t.rows[i - 1][1].get<double>(), t.rows[i][1].get<double>()); }
    }
    Json vier = h;
    // Five trials, of which number 3 has a null F. That one is dropped, unlike a null grid point,
    // and fewer than ten rows remain without any padding.
    vier["trials"] = Json::array({h["trials"][0], h["trials"][1], h["trials"][3], h["trials"][4], h["trials"][25]});
    EXPECT_EQ(tabel(vier, "trials").rows.size(), 4u);
}

TEST(ResultTables, AllMethods) {
    Json h = hasil_lingkaran();
    const Json ver = {{"ok", true}, {"perlu", 1.5}, {"teks", "satisfied"}};
    // Four states of a method: complete, not converged and without moments, converged with a null
    // F and empty moments, and failed with an error text in place of a verification.
    h["all_methods"] = Json::array({
        {{"method", "bishop"}, {"name", "Bishop"}, {"F", 1.6}, {"converged", true}, {"verification", ver},
         {"moments", {{"Ma", 100.0}, {"Mp", 160.0}, {"Fa", 20.0}, {"Fp", 32.0}}}},
        {{"method", "spencer"}, {"name", "Spencer"}, {"F", 1.23456}, {"converged", false}, {"verification", ver}},
        {{"method", "janbu"}, {"name", "Janbu"}, {"F", nullptr}, {"converged", true}, {"verification", ver},
         {"moments", Json::object()}},
        {{"method", "sarma"}, {"name", "Sarma"}, {"F", nullptr}, {"converged", false},
         {"error", "No admissible slip surface."}},
    });
    const Tabel t = tabel(h, "all_methods");
    EXPECT_EQ(t.head, (std::vector<std::string>{"Method", "FS", "Fa [kN/m]", "Fp [kN/m]", "Ma [kNm/m]", "Mp [kNm/m]",
                                                "Verification"}));
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[0], (std::vector<Json>{Json("Bishop"), Json(1.6), Json(20.0), Json(32.0), Json(100.0), Json(160.0),
                                           Json("satisfied")}));
    // A result that did not converge turns the FS cell from a number into text, rounded to three
    // decimals. Code that reads this column has to expect both types.
    EXPECT_EQ(t.rows[1], (std::vector<Json>{Json("Spencer"), Json("1.235 (not converged)"), Json(STRIP), Json(STRIP), Json(STRIP),
                                           Json(STRIP), Json("satisfied")}));
    EXPECT_EQ(t.rows[2][1], Json(STRIP));
    EXPECT_EQ(t.rows[2][2], Json(STRIP));
    // A null F gives the plain dash, with no "(not converged)" added although the flag is false.
    EXPECT_EQ(t.rows[3][1], Json(STRIP));
    // The error text fills the verification column when the method has failed.
    EXPECT_EQ(t.rows[3][6], Json("No admissible slip surface."));

    // Without a circle the columns Ma and Mp disappear from header and rows alike, so column
    // positions after Fp depend on the record.
    h.erase("circle");
    const Tabel p = tabel(h, "all_methods", "US");
    EXPECT_EQ(p.head, (std::vector<std::string>{"Method", "FS", "Fa [kip/ft]", "Fp [kip/ft]", "Verification"}));
    EXPECT_EQ(p.rows[0].size(), 5u);
    EXPECT_BITS_EQ(p.rows[0][1].get<double>(), 1.6);
}

TEST(ResultTables, PilesAnchorsAndReinforcement) {
    Json h = hasil_lingkaran();
    // The first pile has null fields and the second lacks "active", "passive" and "pile_force"
    // altogether; both have to end in dashes.
    h["piles"] = Json::array({
        {{"x", 10.0}, {"ground", 5.0}, {"slip", nullptr}, {"depth", nullptr}, {"length", 8.0}, {"T", 100.0},
         {"spacing", 2.0}, {"active", 3.0}, {"passive", nullptr}, {"pile_force", 50.0}},
        {{"x", 12.0}, {"ground", 6.0}, {"slip", 2.0}, {"depth", 4.0}, {"length", 8.0}, {"T", 100}, {"spacing", 2.0}},
    });
    Tabel t = tabel(h, "piles", "US");
    EXPECT_EQ(t.head, (std::vector<std::string>{"Pile", "x [ft]", "Ground [ft]", "Slip surface [ft]", "Slip depth Ls [ft]",
                                                "T [kip]", "Spacing [ft]", "Active force [kip/ft]", "Passive force [kip/ft]",
                                                "Pile force for FS 1.50 [kip]"}));
    EXPECT_BITS_EQ(t.rows[0][1].get<double>(), 10 * D("3.280839895013123"));
    EXPECT_EQ(t.rows[0][3], Json(STRIP));
    EXPECT_EQ(t.rows[0][4], Json(STRIP));
    EXPECT_EQ(t.rows[0][8], Json(STRIP));
    // T is a force per pile in kip, so 100 kN becomes 22.48. The active and passive forces are per
    // unit length and use the kip/ft unit instead.
    EXPECT_BITS_EQ(t.rows[0][5].get<double>(), D("22.48089430997105"));
    EXPECT_EQ(t.rows[1][7], Json(STRIP));  // a sarma pile row ends with its spacing
    EXPECT_EQ(t.rows[1][9], Json(STRIP));
    // The heading of the last column takes its factor of safety from "surplus". Without that key
    // the heading keeps its place and shows a dash for the number.
    h.erase("surplus");
    EXPECT_EQ(tabel(h, "piles").head.back(), "Pile force for FS \u2014 [kN]");

    h["anchors"] = Json::array({{{"x", 1.0}, {"y", 2.0}, {"force", 200.0}, {"required_free_length", nullptr},
                                {"free_length", 6.0}, {"root_length", 4.0}, {"acting", 0.25}}});
    t = tabel(h, "anchors");
    EXPECT_EQ(t.head, (std::vector<std::string>{"Anchor", "x [m]", "y [m]", "Force [kN]", "Free length [m]",
                                                "Required free length [m]", "Acting force [%]"}));
    // "acting" is stored as a fraction and shown in percent, 0.25 to 25.0. The free length comes
    // before the required one, and "root_length" has no column.
    EXPECT_EQ(t.rows[0], (std::vector<Json>{Json(1), Json(1.0), Json(2.0), Json(200.0), Json(6.0), Json(STRIP), Json(25.0)}));

    // For reinforcement "acting" is a boolean shown as "Yes" or "No" text, not a fraction as for
    // anchors, and "no" is taken from the record.
    h["reinforcement_forces"] = Json::array({{{"type", "Nail"}, {"no", 2}, {"force", 0}, {"per_element", 0.0}, {"acting", false}}});
    t = tabel(h, "reinforcement", "US");
    EXPECT_EQ(t.head, (std::vector<std::string>{"Element", "No", "Force [kip/ft]", "Force per element [kip]", "Acting"}));
    EXPECT_EQ(t.rows[0], (std::vector<Json>{Json("Nail"), Json(2), Json(0.0), Json(0.0), Json("No")}));
}

TEST(ResultTables, JsonText) {
    struct Kasus {
        Json v;
        const char* teks;
    };
    // Whole floats keep ".0" so that they differ from integers. The exponent form starts at 1e16
    // and below 0.0001, with at least two exponent digits. Non-finite floats become null at any
    // depth. Each level is indented by one space, empty containers stay on one line, control
    // characters are escaped, and other non-ASCII text is written as it is.
    const Kasus kasus[] = {
        {Json(1.0), "1.0"},
        {Json(0.0001), "0.0001"},
        {Json(1e15), "1000000000000000.0"},
        {Json(1e-5), "1e-05"},
        {Json(1e16), "1e+16"},
        {Json(-0.0), "-0.0"},
        {Json(3), "3"},
        {Json(std::nan("")), "null"},
        {Json(-INF), "null"},
        {Json::object(), "{}"},
        {Json{{"F", 1.5}}, "{\n \"F\": 1.5\n}"},
        {Json{{"w", "10\u00b0 \u2014 \u03c6\nx\t\"\\\x01"}}, "{\n \"w\": \"10\u00b0 \u2014 \u03c6\\nx\\t\\\"\\\\\\u0001\"\n}"},
        {Json{{"_k", true}, {"a", Json::array()}, {"b", Json::array({Json::object(), Json{{"F", INF}, {"n", 2}}})}},
         "{\n \"_k\": true,\n \"a\": [],\n \"b\": [\n  {},\n  {\n   \"F\": null,\n   \"n\": 2\n  }\n ]\n}"},
        {Json{{"p", Json::array({Json::array({1.0, std::nan("")})})}}, "{\n \"p\": [\n  [\n   1.0,\n   null\n  ]\n ]\n}"},
    };
    for (const Kasus& k : kasus) EXPECT_EQ(json_hasil(k.v), k.teks);

    Json h = hasil_lingkaran();
    h["F"] = INF;
    // Copied before the call, so that a change made by json_hasil to its argument would show.
    const Json asli = h;
    const std::string teks = json_hasil(h);
    EXPECT_EQ(h.dump(), asli.dump());
    EXPECT_TRUE(std::isinf(h["F"].get<double>()));  // the record itself is not cleaned
    EXPECT_NE(teks.find("\n \"F\": null,\n \"converged\": true,\n"), std::string::npos);
    // Keys are written in the order of the record: "method" comes first, although "F" and "circle"
    // would sort before it.
    EXPECT_EQ(teks.substr(0, 23), "{\n \"method\": \"bishop\",\n");
}

TEST(ResultTables, CsvText) {
    Json h = hasil_lingkaran();
    // 0.1 + 0.2 is not exactly 0.3. The CSV has to carry the full value 0.30000000000000004,
    // unlike the summary, which rounds for display.
    h["slices"] = Json::array({irisan(2, 0.1 + 0.2, 2.0)});
    const std::string si = csv_teks(h);
    EXPECT_EQ(si,
              "Slice,x left [m],x right [m],b [m],\u03b1 [\u00b0],l [m],c [kPa],\u03c6 [\u00b0],U [kN/m],N\u2032 [kN/m],"
              "T [kN/m],E left [kN/m],E right [kN/m]\n"
              "2,0.30000000000000004,2.0,1.7,2.0,1.0,5.0,30.0,0.0,80.0,40.0,0.0,10.0\n");
    h["all_methods"] = Json::array({{{"method", "x"}, {"name", "A,\tB \"q\""}, {"F", 1e-5}, {"converged", true},
                                    {"error", "line\nbreak"}}});
    // With a tab as separator, the name is quoted for its tab and its quotes, which are doubled.
    // The line break stays as it is inside the quoted cell.
    EXPECT_EQ(csv_teks(h, "all_methods", "\t"),
              "Method\tFS\tFa [kN/m]\tFp [kN/m]\tMa [kNm/m]\tMp [kNm/m]\tVerification\n"
              "\"A,\tB \"\"q\"\"\"\t1e-05\t\u2014\t\u2014\t\u2014\t\u2014\t\"line\nbreak\"\n");
    EXPECT_EQ(csv_teks(h, "all_methods", ";").substr(0, 7), "Method;");
    // Floats that are not finite are written inf, -inf and nan; only a null cell is empty.
    h["grid"] = Json::array({{{"xc", 1.0}, {"yc", 2.0}, {"R", 3.0}, {"F", std::nan("")}},
                            {{"xc", 4.0}, {"yc", 5.0}, {"R", -INF}, {"F", INF}},
                            {{"xc", 6.0}, {"yc", -std::nan("")}, {"R", 7.0}, {"F", nullptr}}});
    // The infinite F sorts ahead of the nan one, although that point is first in the list. The
    // sign of a nan is not written, and a null F is already a dash when it reaches the CSV.
    EXPECT_EQ(csv_teks(h, "grid"),
              "No,Centre x [m],Centre y [m],Radius [m],FS\n1,4.0,5.0,-inf,inf\n2,1.0,2.0,3.0,nan\n3,6.0,nan,7.0,\u2014\n");
}

// A text cell that a spreadsheet would run as a formula gets an apostrophe in front; a
// number cell, and a text that is a plain number, stay as they are.
TEST(ResultTables, CsvGuardsTextCellsAgainstFormulas) {
    // Only the first character decides: =, +, -, @, tab or carriage return. A text that is a
    // complete number is exempt, so "-.5" stays while "-1e", with its unfinished exponent, is
    // prefixed. A leading tab or return counts even before a number, as in "\r-1". A leading space
    // or an existing apostrophe leaves the text unchanged.
    const struct {
        const char* masuk;
        const char* keluar;
    } kasus[] = {
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"}, {"+cmd", "'+cmd"}, {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
        {"@SUM(A1)", "'@SUM(A1)"}, {"-3.25 kN/m", "'-3.25 kN/m"}, {"-", "'-"}, {"-1.5", "-1.5"}, {"+2", "+2"},
        {"-1e-05", "-1e-05"}, {"-.5", "-.5"}, {"-1e", "'-1e"}, {"-inf", "'-inf"}, {"Clay", "Clay"}, {"", ""},
        {"a=b", "a=b"}, {"'=x", "'=x"}, {"\t=1+2.kvrno", "'\t=1+2.kvrno"}, {"\r=1+2.kvrno", "'\r=1+2.kvrno"},
        {"\t", "'\t"}, {"\r-1", "'\r-1"}, {" =1+2", " =1+2"},
    };
    for (const auto& k : kasus) EXPECT_EQ(sel_aman_csv(k.masuk), k.keluar) << k.masuk;
    Json h = hasil_lingkaran();
    h["slices"] = Json::array({irisan(1, 0.0, 1.0)});
    h["all_methods"] = Json::array({{{"method", "x"}, {"name", "=1+1"}, {"F", -1.5}, {"converged", true},
                                    {"error", "@x"}}});
    // The name and the error are texts and get the apostrophe; -1.5 is a number cell and does not.
    // The em dash is a different character from the minus sign, so dash cells stay as they are.
    EXPECT_EQ(csv_teks(h, "all_methods"),
              "Method,FS,Fa [kN/m],Fp [kN/m],Ma [kNm/m],Mp [kNm/m],Verification\n"
              "'=1+1,-1.5,\u2014,\u2014,\u2014,\u2014,'@x\n");
}

TEST(ResultTables, CsvOfAllTables) {
    Json h = hasil_lingkaran();
    h["slices"] = Json::array({irisan(1, 0.0, 1.0)});
    const std::string slices = csv_teks(h);
    const std::string standard = csv_semua(h);
    // The summary has no header line. A field is quoted only where it contains the separator, as
    // in the two surplus labels, and the crest value gets an apostrophe because its text starts
    // with a minus.
    const std::string ringkas =
        "Method,Bishop\nSlip surface,Circular\nAnalysis type,Standard\nFactor of safety FS,1.235\nConverged,Yes\n"
        "Verification,\"FS = 1.235 < 1.50 required, not satisfied\"\nCircle centre x,12.500 m\nCircle centre y,20.000 m\n"
        "Circle radius R,15.000 m\nNumber of slices,1\nSum of active forces Fa,50.00 kN/m\n"
        "Sum of passive forces Fp,61.70 kN/m\nSliding moment Ma,100.00 kNm/m\nResisting moment Mp,123.46 kNm/m\n"
        "\"Surplus sliding force at the toe (from top, FS 1.50)\",12.00 kN/m at 10.00\u00b0\n"
        "\"Surplus sliding force at the crest (from bottom, FS 1.50)\",'-3.25 kN/m at 5.50\u00b0\n";
    EXPECT_EQ(standard, ringkas + "\n" + slices);

    h["all_methods"] = Json::array({{{"method", "bishop"}, {"name", "Bishop"}, {"F", 1.6}, {"converged", true},
                                    {"verification", {{"teks", "ok"}}}}});
    h["grid"] = Json::array({{{"xc", 1.0}, {"yc", 2.0}, {"R", 3.0}, {"F", 1.6}}});
    // The methods table goes between the summary and the slices, and the grid comes last. A blank
    // line separates the parts, and each part equals what csv_teks returns for that kind.
    EXPECT_EQ(csv_semua(h), ringkas + "\n" + csv_teks(h, "all_methods") + "\n" + slices + "\n" + csv_teks(h, "grid"));

    h.erase("circle");
    h["polygon"] = Json::array({Json::array({0.0, 10.0}), Json::array({5.0, 7.5})});
    // An empty slice list still writes its header line here, whereas the report blocks leave such
    // a table out.
    h["slices"] = Json::array();
    h.erase("all_methods");
    h.erase("grid");
    h["trials"] = Json::array({{{"polygon", h["polygon"]}, {"F", 1.7}}});
    const std::string teks = csv_semua(h);
    EXPECT_NE(teks.find("\nSlip-surface points,\"(0.00, 10.00); (5.00, 7.50)\"\n"), std::string::npos);
    const std::string akhir =
        std::string("\n\nSlice,x left [m],x right [m],b [m],\u03b1 [\u00b0],l [m],c [kPa],\u03c6 [\u00b0],U [kN/m],"
                    "N\u2032 [kN/m],T [kN/m],E left [kN/m],E right [kN/m]\n\n") +
        "No,FS,Entry x [m],Exit x [m],Centre x [m],Centre y [m],Radius [m]\n1,1.7,0.0,5.0,\u2014,\u2014,\u2014\n";
    // The sizes are unsigned, so the subtraction below would wrap around if the text were shorter
    // than the expected ending.
    ASSERT_GT(teks.size(), akhir.size());
    EXPECT_EQ(teks.substr(teks.size() - akhir.size()), akhir);
}

TEST(ResultTables, ReportBlocks) {
    Json h = hasil_lingkaran();
    h["slices"] = Json::array();
    h["anchors"] = Json::array({{{"x", 1.0}, {"y", 2.0}, {"force", 200.0}, {"required_free_length", 3.0},
                                {"free_length", 6.0}, {"root_length", 4.0}, {"acting", 1.0}}});
    h["piles"] = Json::array({{{"x", 10.0}, {"ground", 5.0}, {"slip", 1.0}, {"depth", 4.0}, {"length", 8.0}, {"T", 100.0},
                              {"spacing", 2.0}}});
    // The result is one section of the form id, title, tables. Each table is again an array: the
    // word "table", its title, the header and the rows. The indexes below follow that nesting.
    Json b = blok_tabel(h);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0][0], "results");
    EXPECT_EQ(b[0][1], "Results");
    std::vector<std::string> judul;
    for (const Json& blok : b[0][2]) {
        EXPECT_EQ(blok[0], "table");
        judul.push_back(blok[1].get<std::string>());
    }
    EXPECT_EQ(judul, (std::vector<std::string>{"Summary", "Anchors", "Stabilizing piles"}));  // no rows: no "Slices"
    const Json& ringkas = b[0][2][0];
    EXPECT_EQ(ringkas[2], Json::array({"Item", "Value"}));
    // Row 6 is the first one after the six rows on method and result, and it holds the same
    // formatted text as the summary.
    EXPECT_EQ(ringkas[3][6], Json::array({"Circle centre x", "12.500 m"}));
    EXPECT_EQ(b[0][2][2][3][0][0], Json(1));

    // Adds the remaining lists to the same record; the anchors and piles from above are still in
    // it, so all eight tables appear.
    h["slices"] = Json::array({irisan(1, 0.0, 1.0)});
    h["all_methods"] = Json::array({{{"method", "bishop"}, {"name", "Bishop"}, {"F", 1.6}, {"converged", true},
                                    {"verification", {{"teks", "ok"}}}}});
    h["grid"] = Json::array({{{"xc", 1.0}, {"yc", 2.0}, {"R", 3.0}, {"F", nullptr}}});
    h["trials"] = Json::array({{{"polygon", Json::array({Json::array({0.0, 1.0})})}, {"F", 1.7}}});
    h["reinforcement_forces"] = Json::array({{{"type", "Pile"}, {"no", 1}, {"force", 5.0}, {"per_element", 10.0}, {"acting", true}}});
    judul.clear();
    b = blok_tabel(h, "US");
    for (const Json& blok : b[0][2]) judul.push_back(blok[1].get<std::string>());
    EXPECT_EQ(judul, (std::vector<std::string>{"Summary", "All methods", "Slices", "Grid search", "10 most critical surfaces",
                                               "Anchors", "Stabilizing piles", "Reinforcement forces"}));
    // Table 3 is the grid, and its header shows that the unit system reaches the tables inside the
    // report.
    EXPECT_EQ(b[0][2][3][2][1], "Centre x [ft]");
    EXPECT_EQ(b[0][2][3][3][0][4], Json(STRIP));
}

class CsvFile : public kavreno::test::FolderUji {};

TEST_F(CsvFile, WrittenAsUtf8WithByteOrderMark) {
    const std::string path = jalur("hasil.csv");
    tulis_csv(path, "a,\u03c6\n");
    // The literal is split after \xBF because "a" is a hexadecimal digit and would otherwise be
    // read as part of the escape. The three bytes in front are added by tulis_csv; the text passed
    // in does not have them.
    EXPECT_EQ(baca(path), "\xEF\xBB\xBF" "a,\u03c6\n");
}
