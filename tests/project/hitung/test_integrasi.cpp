/*
 * Checks the exchange between a slope result and a separate pile calculation, in both directions.
 * Going out, the slip surface is intersected with every pile, the soil layers along the pile are
 * listed and both are written as a text summary. Coming back, a pasted shear-demand table is
 * parsed, converted to metres and kilonewtons, sorted by section length and then interpolated at
 * the depth of the slip surface. Pile depths count downwards from the head, whereas slip surfaces
 * and interfaces are given as elevations.
 */
#include "bits.hpp"
#include "project/core/json_access.hpp"
#include "project/hitung/integrasi.hpp"
#include "project/core/proyek.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using kavreno::test::pesan;
using namespace kavreno::project;
using kavreno::test::D;

namespace {

// The head elevation is JSON and not a number because it may be null, in which case the ground
// elevation at the pile's x is used.
Json tiang(double x, Json y, double panjang, double jarak = 1.0) {
    Json t = Json::object();
    t["x"] = x;
    t["y"] = y;
    t["length"] = panjang;
    t["spacing"] = jarak;
    t["shear"] = 100.0;
    return t;
}

// Builds a result with nothing but slice boundaries. In each row the first number is x and the
// second the elevation of the slip surface.
Json hasil_batas(const char* batas) {
    Json h = Json::object();
    h["boundaries"] = Json::parse(batas);
    return h;
}

}  // namespace

// ---- where the slip surface crosses a pile

TEST(KedalamanGelincir, CrossingRules) {
    Json p = new_project();
    struct Kasus {
        Json tiang;
        Json slip;
        Json depth;
    };
    // At x = 5 the slip surface lies halfway between 5 and 0, at 2.5. A head at 6 gives a depth of
    // 3.5, which a 10 m pile reaches and a 2 m pile, ending at 4, does not. The limits differ: a
    // surface exactly at the head counts as crossed, one exactly at the tip does not, and neither
    // end of the slip surface counts, however long the pile is.
    const Kasus kasus[] = {
        {tiang(0.0, 9.0, 20.0), nullptr, nullptr},   // at the left end of the slip surface
        {tiang(20.0, 9.0, 20.0), nullptr, nullptr},  // at the right end
        {tiang(10.0, 0.0, 5.0), 0.0, 0.0},           // slip surface at the head: crossed
        {tiang(10.0, 5.0, 5.0), nullptr, nullptr},   // slip surface at the tip: not crossed
        {tiang(5.0, 1.0, 10.0), nullptr, nullptr},   // slip surface above the head
        {tiang(5.0, 6.0, 2.0), nullptr, nullptr},    // too short
        {tiang(5.0, 6.0, 10.0), 2.5, 3.5},           // crossed
        {tiang(5.0, 6.0, 10.0), 2.5, 3.5},           // a second pile at the same x
    };
    for (const Kasus& k : kasus) p["reinforcement"]["piles"].push_back(k.tiang);
    // The boundary rows are out of order on purpose: they have to be sorted by x before
    // interpolation, or the value at x = 5 would be wrong.
    const Json rows = kedalaman_gelincir(p, hasil_batas("[[20, 5, 5], [0, 5, 5], [10, 0, 0]]"));
    // Each pile gets a row, crossed or not and even when two share the same x, so rows can be
    // matched to piles by index.
    ASSERT_EQ(rows.size(), std::size(kasus));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json& r = rows[i];
        EXPECT_EQ(r.size(), 5u);
        EXPECT_EQ(r["x"], kasus[i].tiang["x"]);
        EXPECT_EQ(r["ground"], kasus[i].tiang["y"]);
        EXPECT_EQ(r["slip"], kasus[i].slip) << i;
        EXPECT_EQ(r["depth"], kasus[i].depth) << i;
        EXPECT_EQ(r["length"], kasus[i].tiang["length"]);
    }
    EXPECT_EQ(kedalaman_gelincir(new_project(), hasil_batas("[[0, 5, 5], [10, 0, 0]]")), Json::array());
}

TEST(KedalamanGelincir, WithoutAResultOrWithoutBoundaries) {
    Json p = new_project();
    p["reinforcement"]["piles"].push_back(tiang(20.0, nullptr, 30.0));
    // The input circle misses the ground: no crossing, no error.
    p["analysis"]["circle"] = Json::parse(R"({"xc": 20.0, "yc": 100.0, "R": 12.0})");
    // Without a result the input circle of the project is used. This one reaches down to 100 - 12
    // = 88, far above the ground, and the pile is still listed with its ground elevation and a
    // null slip.
    const Json tanpa = kedalaman_gelincir(p);
    ASSERT_EQ(tanpa.size(), 1u);
    EXPECT_EQ(tanpa[0]["ground"], 0.0);
    EXPECT_TRUE(tanpa[0]["slip"].is_null());

    // The input circle of the stage: lowest point 10 - 12 = -2 below the pile at its centre.
    p["analysis"]["circle"] = Json::parse(R"({"xc": 20.0, "yc": 10.0, "R": 12.0})");
    const Json dengan = kedalaman_gelincir(p);
    EXPECT_FALSE(dengan[0]["slip"].is_null());
    // The check asks only for a value below the ground at 0, not for exactly -2.
    EXPECT_LT(dengan[0]["slip"].get<double>(), 0.0);

    // An empty list of boundaries means no crossing, but a result that lacks the list altogether
    // throws and does not fall back to the input circle.
    EXPECT_TRUE(kedalaman_gelincir(p, hasil_batas("[]"))[0]["depth"].is_null());
    EXPECT_THROW(kedalaman_gelincir(p, Json::object()), kavreno::KeyError);
}

// ---- soil layers along a pile

namespace {

Json lapisan(double top, double bottom, Json soil, Json g, Json gs, Json c, Json phi) {
    Json r = Json::object();
    r["top"] = top;
    r["bottom"] = bottom;
    r["soil"] = soil;
    r["gamma"] = g;
    r["gamma_sat"] = gs;
    r["c"] = c;
    r["phi"] = phi;
    return r;
}

// The depths of these two records are placeholders: each expected row sets its own, while the soil
// properties are those of the example project.
const Json ISI = lapisan(0, 0, "Clayey fill", 18.5, 19.5, 8.0, 24.0);
const Json LEMPUNG = lapisan(0, 0, "Stiff clay", 19.0, 20.0, 15.0, 26.0);

// The record is taken by value, so the shared constants above stay unchanged.
Json dengan_kedalaman(Json r, double top, double bottom) {
    r["top"] = top;
    r["bottom"] = bottom;
    return r;
}

}  // namespace

TEST(LapisanDi, LayersBetweenHeadAndTip) {
    const Json p = example_project();
    struct Kasus {
        double x;
        double panjang;
        Json y0;
        Json harap;
    };
    // At x = 30 the ground is at 8, the interface at -3 and the base at -15. A head at ground
    // level therefore meets the second layer at depth 11. A head at 10 stands 2 m above the
    // ground, which shifts the layers to 2 and 13, and a head at -5 runs out of soil after 10 m of
    // its 20. Where the head or tip lies right on the interface, no layer of zero thickness is
    // listed.
    const Kasus kasus[] = {
        {30.0, 15.0, nullptr, Json::array({dengan_kedalaman(ISI, 0, 11), dengan_kedalaman(LEMPUNG, 11, 15)})},
        {30.0, 5.0, nullptr, Json::array({dengan_kedalaman(ISI, 0, 5)})},    // tip inside the first layer
        {30.0, 11.0, nullptr, Json::array({dengan_kedalaman(ISI, 0, 11)})},  // tip at an interface
        {30.0, 20.0, -5.0,
         Json::array({dengan_kedalaman(LEMPUNG, 0, 10)})},  // head below an interface, pile below the base
        {30.0, 4.0, -3.0, Json::array({dengan_kedalaman(LEMPUNG, 0, 4)})},  // head at an interface
        {30.0, 15.0, 10.0,
         Json::array({dengan_kedalaman(ISI, 2, 13), dengan_kedalaman(LEMPUNG, 13, 15)})},  // head above ground
        {80.0, 2.0, nullptr, Json::array({dengan_kedalaman(ISI, 0, 2)})},  // beyond the interfaces: end elevations
    };
    for (const Kasus& k : kasus) EXPECT_EQ(lapisan_di(p, k.x, k.panjang, k.y0), k.harap) << k.x << " " << k.panjang;
}

TEST(LapisanDi, LayersWithoutSoilAndZeroThickness) {
    Json p = example_project();
    // The middle point lifts the second interface to the ground at x = 10, so the pile must start
    // directly in the clay, without an empty row for the fill.
    p["geometry"]["interfaces"][1]["points"] = Json::parse("[[-10, -3], [10, 0], [50, -3]]");
    // At x = 10 the two interfaces meet: the first layer has no thickness there.
    EXPECT_EQ(lapisan_di(p, 10.0, 4.0), Json::array({dengan_kedalaman(LEMPUNG, 0, 4)}));

    p = example_project();
    const Json tanpa = lapisan(0, 0, "—", nullptr, nullptr, nullptr, nullptr);
    // The lists cover a null entry, an unknown material and a list that is too short. In all three
    // the layers keep their depths and show a dash and null properties, so the pile's full length
    // remains described.
    for (Json assign : {Json::parse("[null, null]"), Json::parse(R"(["unknown"])"), Json::array()}) {
        p["assign"] = assign;
        EXPECT_EQ(lapisan_di(p, 30.0, 15.0, 8.0),
                  Json::array({dengan_kedalaman(tanpa, 0, 11), dengan_kedalaman(tanpa, 11, 15)}))
            << assign;
    }
    Json pori = example_project();
    // With this flag the saturated unit weight is calculated from the porosity, and 19.9 replaces
    // the stored 19.5.
    pori["materials"][0]["sat_from_porosity"] = true;
    EXPECT_BITS_EQ(lapisan_di(pori, 30.0, 5.0)[0]["gamma_sat"].get<double>(), D("19.9"));
}

// ---- summary for Pondrix

TEST(TeksPondrix, PilesWithAndWithoutCrossing) {
    Json p = example_project("water");
    // The second pile stands at x = -5, left of the slip surface that begins at 20, so its block
    // shows the sentence for a pile that is not passed.
    p["reinforcement"]["piles"] = Json::array({tiang(30.0, nullptr, 15.0, 2.0), tiang(-5.0, nullptr, 6.0, 1.5)});
    Json hasil = hasil_batas("[[20, 8, 8], [30, 4, 8], [40, 8, 8]]");
    // There is one force row for two piles, and it belongs to the first. The second must do
    // without force lines and not fail.
    hasil["piles"] = Json::parse(R"([{"active": 12.5, "passive": 3.25, "pile_force": 18.5}])");
    // The text is compared whole, so tabs, line breaks and number formats are all fixed: lengths
    // and forces have three decimals, soil properties no trailing zeros. The slip depth is the
    // head at 8 minus the surface at 4.
    const std::string harap =
        "Kavreno → Pondrix (Shear Demand Along Depth). Units: m, kN, kPa, kN/m³.\n"
        "\n"
        "Pile 1\tx = 30.000\thead elevation = 8.000\tpile length = 15.000\tspacing = 2.000\n"
        "Slip-surface depth below ground (section length Ls)\t4.000\n"
        "Active / passive force above the slip surface [kN/m]\t12.500\t3.250\n"
        "Required pile force (per pile, design FS) [kN]\t18.500\n"
        "Water table depth below ground\t6.000\n"
        "Top\tBottom\tSoil\tγ\tγsat\tc′\tφ′\n"
        "0.000\t11.000\tClayey fill\t18.5\t19.5\t8\t24\n"
        "11.000\t15.000\tStiff clay\t19\t20\t15\t26\n"
        "\n"
        "Pile 2\tx = -5.000\thead elevation = 0.000\tpile length = 6.000\tspacing = 1.500\n"
        "The slip surface does not pass this pile.\n"
        "Water table depth below ground\t1.000\n"
        "Top\tBottom\tSoil\tγ\tγsat\tc′\tφ′\n"
        "0.000\t3.000\tClayey fill\t18.5\t19.5\t8\t24\n"
        "3.000\t6.000\tStiff clay\t19\t20\t15\t26\n";
    EXPECT_EQ(teks_untuk_pondrix(p, hasil), harap);

    // No forces without a result row for the pile; no water line without a water table.
    p["water"]["type"] = "ru";
    hasil.erase("piles");
    const std::string tanpa = teks_untuk_pondrix(p, hasil);
    // The layer table has to follow the depth line directly, which shows that the force and water
    // lines are gone without leaving blank lines behind.
    EXPECT_NE(tanpa.find("(section length Ls)\t4.000\nTop\t"), std::string::npos) << tanpa;
    EXPECT_EQ(tanpa.find("Active"), std::string::npos);
    EXPECT_EQ(tanpa.find("Water"), std::string::npos);

    // A project without piles gives the heading line alone, and no result has to be passed.
    EXPECT_EQ(teks_untuk_pondrix(example_project()),
              "Kavreno → Pondrix (Shear Demand Along Depth). Units: m, kN, kPa, kN/m³.\n");
}

// ---- the shear-demand table

TEST(Satuan, FirstBracketedWordThatIsAUnit) {
    // The flag selects the table of units, lengths or forces, and an empty factor means that the
    // header names no unit from that table.
    struct Kasus {
        const char* header;
        bool panjang;
        std::optional<double> faktor;
    };
    // Case and inner spaces are ignored, and the closing bracket may differ from the opening one.
    // The bracketed word must match as a whole: "kN/m" is not read as kN, and "(Ls)" is passed
    // over until "[ft]" is found.
    const Kasus kasus[] = {
        {"Section length [ft]", true, 0.3048},
        {"Section length (m)", true, 1.0},
        {"Section length ( mm )", true, 0.001},
        {"Section length (in]", true, 0.0254},
        // A symbol in brackets before the unit must not hide the unit.
        {"Section length (Ls) [ft]", true, 0.3048},
        {"Section length (Ls)", true, std::nullopt},
        {"Shear at section [kip]", false, 4.4482216152605},
        {"Shear at section (kN)", false, 1.0},
        {"Shear at section [KIPS]", false, 4.4482216152605},
        {"Shear at section (V) [lb]", false, 0.0044482216152605},
        {"Shear at section [kN/m]", false, std::nullopt},
        {"Shear at section", false, std::nullopt},
    };
    for (const Kasus& k : kasus) EXPECT_EQ(_satuan(k.header, k.panjang ? M_PER : KN_PER), k.faktor) << k.header;
}

TEST(BacaShearDemand, UnitsDelimitersAndOrder) {
    const std::string tab =
        "Shear Demand Along Pile — Results\n"
        "note;with,separators\n"
        "\n"
        "No.\tSection length (Ls) [ft]\tShear at section [kip]\n"
        "1\t2\t-20\n"
        "2\t0\t10\n"
        "total\ttext\t5\n"
        "3\t2\t-5\n";
    // The title, the note with semicolons and the blank line are skipped until the header appears,
    // and the "total" row is dropped because its length is not a number.
    const TabelGeser t = baca_shear_demand(tab);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], (std::pair{0.0, 10.0 * 4.4482216152605}));
    // 2 ft is 0.6096 m. Signs are removed from the shears, and rows with equal lengths are ordered
    // by shear, so 5 comes before 20 although it was read later.
    EXPECT_EQ(t[1], (std::pair{D("0.6096"), 5.0 * 4.4482216152605}));
    EXPECT_EQ(t[2], (std::pair{D("0.6096"), 20.0 * 4.4482216152605}));
    // A byte order mark in front of the text must make no difference to the result.
    EXPECT_EQ(baca_shear_demand("\xEF\xBB\xBF" + tab), t);

    // With semicolons between the fields, a comma is read as a decimal sign: "1,25" becomes 1.25.
    // Windows line ends are accepted.
    const TabelGeser koma = baca_shear_demand("Section length (m);Shear at section (kN)\r\n1,25;3,5\r\n2;4\r\n");
    EXPECT_EQ(koma, (TabelGeser{{1.25, 3.5}, {2.0, 4.0}}));

    const TabelGeser csv = baca_shear_demand(
        "\"Section length, m\",Shear at section\n\"1,25\",3\n\"1,234.5\",4\n2,+5e1\n.5,6.\nfirst,table\n"
        "Section length,Shear at section\n3,7\n");
    // With commas between the fields, the quoted "1,25" and "1,234.5" are not taken as numbers and
    // their rows are dropped. Forms such as "+5e1", ".5" and "6." are valid, and a repeated header
    // does not end the table. Without units, metres and kilonewtons are assumed.
    EXPECT_EQ(csv, (TabelGeser{{0.5, 6.0}, {2.0, 50.0}, {3.0, 7.0}}));

    const std::string tanpa = std::string(PESAN_TANPA_TABEL);
    // Wrong column names, a header with no numeric row and empty text all lead to the same
    // sentence.
    EXPECT_EQ(pesan([] { baca_shear_demand("Depth\tShear\n1\t2\n"); }), tanpa);
    EXPECT_EQ(pesan([] { baca_shear_demand("Section length\tShear at section\nnone\there\n"); }), tanpa);
    EXPECT_EQ(pesan([] { baca_shear_demand(""); }), tanpa);
    // A number past the largest one, as written or in its unit, refuses the table: an
    // infinite shear or length would be stored and run.
    EXPECT_EQ(pesan([] { baca_shear_demand("Section length (m)\tShear at section [kip]\n0\t1\n2\t1e308\n"); }),
              "The Shear Demand table cannot be read: the row with section length '2' and shear '1e308' gives a value "
              "that is not a finite number in m and kN.");
    // Here the number is too large as written, while 1e308 above overflows only when multiplied by
    // 4.448. The message quotes the text as entered, so the user can find the row.
    EXPECT_EQ(pesan([] { baca_shear_demand("Section length (m)\tShear at section\n1e999\t1\n"); }),
              "The Shear Demand table cannot be read: the row with section length '1e999' and shear '1' gives a value "
              "that is not a finite number in m and kN.");
    // The largest shear in kN is kept.
    EXPECT_EQ(baca_shear_demand("Section length (m)\tShear at section\n0\t1.7976931348623157e308\n"),
              (TabelGeser{{0.0, 1.7976931348623157e308}}));
}

TEST(TDi, InterpolationAndRange) {
    const TabelGeser t{{1.0, 10.0}, {3.0, 30.0}, {5.0, 20.0}};
    EXPECT_EQ(T_di(t, 1.0), 10.0);
    EXPECT_EQ(T_di(t, 2.0), 20.0);
    // At 4.5 the line from 30 to 20 has covered 1.5 of 2 m, which gives 22.5. The exact comparison
    // also fixes the order of the arithmetic.
    EXPECT_BITS_EQ(T_di(t, 4.5), 30.0 + (20.0 - 30.0) * (4.5 - 3.0) / (5.0 - 3.0));
    // A tiny overshoot, here 5e-10 m, is tolerated at both ends and returns the end value, so
    // rounding in the depth does not cause a refusal. One centimetre outside is already an error.
    EXPECT_EQ(T_di(t, 5.0 + 5e-10), 20.0);
    EXPECT_EQ(T_di(t, 1.0 - 5e-10), 10.0);
    EXPECT_EQ(pesan([&] { T_di(t, 5.01); }),
              "The slip-surface depth 5.01 m is outside the section lengths of the table (1.00–5.00 m); rerun Pondrix "
              "with a wider range.");
    EXPECT_EQ(pesan([&] { T_di(t, 0.99); }),
              "The slip-surface depth 0.99 m is outside the section lengths of the table (1.00–5.00 m); rerun Pondrix "
              "with a wider range.");
    // Lengths of any size are written with two fixed decimals.
    const TabelGeser jauh{{0.0, 1.0}, {1e20, 2.0}};
    // The upper limit takes 21 digits before the decimal point, so the message must not depend on
    // a short fixed text length.
    EXPECT_EQ(pesan([&] { T_di(jauh, -1e17); }),
              "The slip-surface depth -100000000000000000.00 m is outside the section lengths of the table "
              "(0.00–100000000000000000000.00 m); rerun "
              "Pondrix with a wider range.");
    const TabelGeser satu{{2.0, 7.0}};
    // A single row has no interval to interpolate in, so its value holds at that length and within
    // the same small tolerance.
    EXPECT_EQ(T_di(satu, 2.0), 7.0);
    EXPECT_EQ(T_di(satu, 2.0 + 5e-10), 7.0);
    // The text "(no error)" stands for a call that did not throw, so a different text means that
    // the depth was refused.
    EXPECT_NE(pesan([&] { T_di(satu, 2.01); }), "(no error)");
    // An empty table has no range to quote, hence a sentence of its own before any limit is looked
    // up.
    EXPECT_EQ(pesan([] { T_di({}, 1.0); }), "The Shear Demand table is empty.");
}
