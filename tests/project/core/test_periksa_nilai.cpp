#include "project/hitung/hitung.hpp"
#include "project/core/periksa.hpp"
#include "project/core/periksa_nilai.hpp"
#include "project/core/proyek.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/units.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <limits>
#include <string>

using namespace kavreno::project;

namespace {

// The slope example set to a random search of circles (or of sliding blocks).
Json acak(std::optional<double> n_init, std::optional<double> n_per, bool blok = false) {
    Json p = example_project("slope");
    Json& a = p["analysis"];
    a["mode"] = "random";
    if (blok) {
        a["surface"] = "polygonal";
        a["method"] = "spencer";
        a["random"]["shape"] = "block";
        a["random"]["boxes"] = Json::array({Json{{"x1", 0.0}, {"y1", -2.0}, {"x2", 10.0}, {"y2", -2.0}, {"h", 2.0}}});
    }
    if (n_init) a["random"][blok ? "n_block" : "n_init"] = *n_init;
    if (n_per) a["random"]["n_per"] = *n_per;
    return p;
}

}  // namespace

// The counts of a random search are bounded like the grid's 20 000 circles: at the bound
// a search is accepted, above it refused before it starts.
TEST(BatasAcak, CountsAboveTheBoundAreRefused) {
    const std::string banyak(PESAN_ACAK_BANYAK), blok(PESAN_BLOK_BANYAK);
    const std::string hingga_init =
        "Analysis: the number of initiation points (n_init) of the random search must be a finite number.";
    const std::string hingga_blok =
        "Analysis: the number of sliding blocks (n_block) of the random search must be a finite number.";
    const auto least = [](std::string_view k, std::string_view nama) {
        return "Analysis: the " + std::string(nama) + " (" + std::string(k) + ") of the random search must be at least 1.";
    };
    const std::string least_init = least("n_init", "number of initiation points"),
                      least_per = least("n_per", "number of surfaces per initiation point"),
                      least_blok = least("n_block", "number of sliding blocks");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Kasus {
        Json p;
        std::vector<std::string> temuan;
    };
    const Kasus kasus[] = {
        {acak(100, 200), {}},
        {acak(20000, 1.9), {}},  // counts are cut toward zero as the search reads them
        {acak(100, 201), {banyak}},
        {acak(1, 1e20), {banyak}},
        // Below one the search makes no trial at all, and the run is refused.
        {acak(-1000, -1000), {least_init, least_per}},
        {acak(0, 10), {least_init}},
        {acak(10, 0.5), {least_per}},
        {acak(-3, std::nullopt, true), {least_blok}},
        {acak(-1e300, 10), {least_init}},
        {acak(1, 1), {}},
        {acak(nan, 10), {hingga_init}},
        {acak(inf, 10), {hingga_init}},
        {acak(20000, std::nullopt, true), {}},
        {acak(20001, std::nullopt, true), {blok}},
        {acak(nan, std::nullopt, true), {hingga_blok}},
    };
    for (const Kasus& k : kasus) EXPECT_EQ(issues(k.p), k.temuan) << k.p["analysis"]["random"].dump();
    // A count of the wrong kind is a finding naming the count, not a fault of its reader.
    Json p = acak(10, 10);
    p["analysis"]["random"]["n_per"] = "many";
    EXPECT_EQ(issues(p), std::vector<std::string>{"Analysis: the number of surfaces per initiation point (n_per) of "
                                                  "the random search must be a finite number."});
    EXPECT_THROW(run(acak(1e6, 1e6)), kavreno::UserError);
}

// Steps of no length or backwards make no surface: the check names the segment length the
// run would be refused for, and a fractional count is read by its whole part.
TEST(BatasAcak, CountsAndStepsTheRunRefusesAreNamed) {
    const std::string seg = "Analysis: the segment length (seg) of the random search must be greater than 0.";
    struct Kasus {
        Json seg;
        std::vector<std::string> temuan;
    };
    const Kasus kasus[] = {{0.0, {seg}}, {-1.0, {seg}}, {-0.0, {seg}}, {2.0, {}}, {0.5, {}}};
    for (const Kasus& k : kasus) {
        Json p = acak(3, 2);
        p["analysis"]["random"]["seg"] = k.seg;
        EXPECT_EQ(issues(p), k.temuan) << k.seg.dump();
        if (!k.temuan.empty()) {
            EXPECT_THROW(run(p), kavreno::UserError) << k.seg.dump();
        }
    }
    // What the check names, the run refuses; what it passes, the run reads as its whole part.
    for (const double n : {0.0, 0.5, -1.0}) EXPECT_THROW(run(acak(3, n)), kavreno::UserError) << n;
    EXPECT_EQ(run(acak(3, 2.5))["evaluations"], run(acak(3, 2))["evaluations"]);
}

// A search at the bound runs to its end.
TEST(BatasAcak, SearchAtTheBoundFinishes) {
    const Json h = run(acak(100, 200));
    EXPECT_EQ(h["mode"], "random");
    EXPECT_TRUE(h["F"].is_number());
    EXPECT_GT(h["evaluations"].get<std::int64_t>(), 0);
    EXPECT_LE(h["evaluations"].get<std::int64_t>(), MAKS_PERCOBAAN_ACAK);
}

TEST(TemuanNilai, WordsAndWholeNumbers) {
    struct Kasus {
        std::function<void(Json&)> ubah;
        std::vector<std::string> temuan;
    };
    const std::string mp = "Analysis: the interslice function (mp_shape) must be a whole number from 0 to 6.";
    const Kasus kasus[] = {
        {[](Json&) {}, {}},
        {[](Json& p) { p["analysis"]["mp_shape"] = 6; }, {}},
        {[](Json& p) { p["analysis"]["mp_shape"] = 3.0; }, {}},
        {[](Json& p) { p["analysis"]["mp_shape"] = 7; }, {mp}},
        {[](Json& p) { p["analysis"]["mp_shape"] = -1; }, {mp}},
        {[](Json& p) { p["analysis"]["mp_shape"] = 2.5; }, {mp}},
        {[](Json& p) { p["analysis"]["mp_shape"] = std::uint64_t{1} << 63; }, {mp}},
        {[](Json& p) { p["analysis"]["mp_shape"] = nullptr; }, {mp}},
        {[](Json& p) { p["analysis"]["situation"] = 3; },
         {"Analysis: the design situation must be one of permanent, transient, accidental, seismic."}},
        // The approach is read only by the EN 1997 verification.
        {[](Json& p) { p["options"]["approach"] = "DA9"; }, {}},
        {[](Json& p) {
             p["options"]["verification"] = "lrfd";
             p["analysis"]["lrfd_situation"] = "";
         },
         {"Analysis: the LRFD situation must be one of service1, extreme1."}},
        {[](Json& p) { p["analysis"]["surface"] = "round"; }, {"Analysis: the slip surface must be one of circular, polygonal."}},
        // A pile without a demand table keeps whatever its unused rows hold.
        {[](Json& p) {
             p["reinforcement"]["piles"] = Json::array({Json{{"distribution", "uniform"}, {"demand", Json::array({1})}}});
         },
         {}},
        {[](Json& p) {
             p["reinforcement"]["piles"] = Json::array({Json{{"distribution", "table"}, {"demand", "x"}}});
         },
         {"Reinforcement: the shear-demand table of pile 1 must be a list of rows."}},
        {[](Json& p) {
             p["reinforcement"]["piles"] =
                 Json::array({Json{{"distribution", "table"}, {"demand", Json::array({Json::array({1.0, "x"})})}}});
         },
         {"Reinforcement: row 1 of the shear-demand table of pile 1 needs two numbers (section length, shear)."}},
    };
    for (const Kasus& k : kasus) {
        Json p = example_project("slope");
        k.ubah(p);
        EXPECT_EQ(temuan_nilai(p), k.temuan) << p["analysis"].dump();
    }
}

// Non-finite coordinates are findings of their own, reported before any geometry is built;
// values of a wrong shape are left to the structural reads.
TEST(TemuanNilai, NonFiniteCoordinatesNameTheirPlace) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Kasus {
        std::function<void(Json&)> ubah;
        std::vector<std::string> temuan;
    };
    const Kasus kasus[] = {
        {[](Json&) {}, {}},
        {[&](Json& p) { p["geometry"]["x_max"] = inf; }, {"Geometry: the model width (x_min, x_max) is not a finite number."}},
        {[&](Json& p) {
             p["regions"] = Json::array({Json{{"name", ""}, {"points", Json::array({Json::array({0.0, -inf})})}}});
             p["rigid_bodies"] = Json::array({Json{{"points", Json::array({Json::array({nan, 0.0})})}}});
         },
         {"Geometry: Region 1 has a point that is not a finite number.",
          "Rigid bodies: rigid body 1 has a point that is not a finite number."}},
        {[&](Json& p) {
             p["stages"][0]["earthwork"] = Json{{"items", Json::array({Json{{"points", Json::array({Json::array({0.0, nan})})}}})}};
             p["water"]["ru_isolines"] = Json::array({Json{{"points", Json::array({Json::array({inf, 0.0})})}}});
         },
         {"Stage earthwork: Earthwork 1 of stage 1 has a point that is not a finite number.",
          "Water: Ru isoline 1 has a point that is not a finite number."}},
        {[&](Json& p) { p["analysis"]["polygon"] = Json::array({Json::array({0.0, nan})}); },
         {"Analysis: the polygonal slip surface has a point that is not a finite number."}},
        {[&](Json& p) {
             p["geometry"]["interfaces"] = 5;
             p["water"]["points"] = Json::array({"x", Json::array({1})});
         },
         {}},
    };
    for (const Kasus& k : kasus) {
        Json p = example_project("slope");
        k.ubah(p);
        EXPECT_EQ(temuan_tak_hingga(p), k.temuan);
        if (!k.temuan.empty()) {
            EXPECT_EQ(issues(p), k.temuan);
        }
    }
}

// The unit weight of water is judged as stored, by one rule: a project checks or not alike
// in SI and in US (switching units never changes the verdict), the sentence shows the range
// in the project's unit, and a value on a bound that is shown in either unit and typed back
// as shown checks as it did.
TEST(TemuanNilai, UnitWeightOfWaterHasOneVerdictInEveryUnit) {
    // The stored value a number shown in `system` is typed back as (a shown value v is
    // stored as v * (1 / f)).
    const auto diketik = [](double kanonik, const char* system) {
        const std::string t = teks_g(shown(kanonik, system, "unit_weight"));
        double v = 0;
        const auto [ujung, galat] = std::from_chars(t.data(), t.data() + t.size(), v);
        EXPECT_TRUE(galat == std::errc() && ujung == t.data() + t.size()) << t;
        return v * (1.0 / factor(system, "unit_weight"));
    };
    ASSERT_EQ(teks_g(shown(0.01, "US", "unit_weight")), "0.0636588");
    ASSERT_EQ(diketik(0.01, "US"), 0.0636588 * (1.0 / factor("US", "unit_weight")));
    ASSERT_LT(diketik(0.01, "US"), 0.01);  // 0.009999999443…
    struct Kasus {
        double kanonik;  // kN/m³ as stored
        bool sah;
    };
    const Kasus kasus[] = {
        {10.0, true},
        {1000.0, true},
        {500.0, true},
        {157.0, true},                     // 1000 pcf and a little less
        {0.01, true},
        {diketik(0.01, "US"), true},       // 0.0636588 pcf typed back
        {diketik(1000.0, "US"), true},     // 6365.88 pcf typed back
        {diketik(0.01, "SI"), true},
        {diketik(1000.0, "SI"), true},
        {1000.0004, true},                 // shows as 1000
        {0.009999999, true},               // shows as 0.01
        {0.005, false},
        {0.0099, false},
        {0.01 * (1.0 / factor("US", "unit_weight")), false},  // 0.01 pcf
        {0.001, false},
        {0.0, false},
        {-10.0, false},
        {1000.5, false},
        {6365.88, false},                  // 1000 kN/m³ in pcf, stored as kN/m³
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Kasus& k : kasus) {
        for (const char* system : {"SI", "US"}) {
            const std::string nama = teks_angka(k.kanonik) + " kN/m\u00b3 shown in " + system;
            Json p = example_project("water");
            p["options"]["units"] = system;
            p["options"]["gamma_w"] = k.kanonik;
            EXPECT_EQ(gamma_w_sah(k.kanonik), k.sah) << nama;
            const std::vector<std::string> temuan = issues(p);
            const std::vector<std::string> harap =
                k.sah ? std::vector<std::string>{} : std::vector<std::string>{kalimat_gamma_w(system)};
            EXPECT_EQ(temuan, harap) << nama;
        }
    }
    EXPECT_EQ(kalimat_gamma_w("SI"), "Options: the unit weight of water (gamma_w) must be between 0.01 and 1000 kN/m\u00b3.");
    EXPECT_EQ(kalimat_gamma_w("US"), "Options: the unit weight of water (gamma_w) must be between 0.0636588 and 6365.88 pcf.");
}

// Every other number of the stage's inputs that is not finite is a finding that names its
// field, reported alone like the coordinates, so the run is refused before it reads it;
// the same value finite gives no finding.
TEST(TemuanNilai, NonFiniteValuesNameTheirField) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The slope example with a row of every kind the run reads, all within the model.
    Json dasar = example_project("slope");
    dasar["loads"]["surcharges"] = Json::array({Json{{"type", "strip"}, {"kind", "permanent"}, {"x1", 30.0},
                                                     {"x2", 34.0}, {"q", 15.0}, {"q2", 15.0}, {"angle", 0.0}}});
    auto& r = dasar["reinforcement"];
    r["anchors"] = Json::array({Json{{"x", 15.0}, {"y", 2.6}, {"length", 8.0}, {"root", 4.0}, {"angle", 15.0},
                                     {"spacing", 2.0}, {"force", 100.0}}});
    r["nails"] = Json::array({Json{{"x", 18.0}, {"y", 4.2}, {"length", 6.0}, {"angle", 10.0}, {"spacing", 1.5},
                                   {"strength", 80.0}, {"pullout", 20.0}}});
    r["piles"] = Json::array({Json{{"x", 28.0}, {"length", 10.0}, {"spacing", 2.0}, {"shear", 50.0},
                                   {"distribution", "table"},
                                   {"demand", Json::array({Json::array({2.0, 10.0}), Json::array({4.0, 20.0})})}}});
    dasar["rigid_bodies"] = Json::array(
        {Json{{"name", "Wall"},
              {"gamma", 24.0},
              {"points", Json::array({Json::array({40.0, 8.0}), Json::array({42.0, 8.0}), Json::array({42.0, 10.0}),
                                      Json::array({40.0, 10.0})})}}});
    dasar["water"]["isolines"] = Json::array(
        {Json{{"u", 10.0}, {"points", Json::array({Json::array({-10.0, -2.0}), Json::array({50.0, -2.0})})}}});
    ASSERT_EQ(issues(dasar), std::vector<std::string>{});

    struct Kasus {
        std::function<Json&(Json&)> nilai;
        std::string temuan;
    };
    const Kasus kasus[] = {
        {[](Json& p) -> Json& { return p["loads"]["surcharges"][0]["q"]; },
         "Loads: q of surcharge 1 is not a finite number."},
        {[](Json& p) -> Json& { return p["loads"]["surcharges"][0]["angle"]; },
         "Loads: angle of surcharge 1 is not a finite number."},
        {[](Json& p) -> Json& { return p["loads"]["kh"]; }, "Loads: kh is not a finite number."},
        {[](Json& p) -> Json& { return p["materials"][0]["c"]; }, "Materials: c of Clayey fill is not a finite number."},
        {[](Json& p) -> Json& { return p["materials"][1]["gamma"]; },
         "Materials: gamma of Stiff clay is not a finite number."},
        {[](Json& p) -> Json& { return p["geometry"]["interfaces"][0]["points"][2][1]; },
         "Geometry: interface 1 has a point that is not a finite number."},
        {[](Json& p) -> Json& { return p["reinforcement"]["anchors"][0]["force"]; },
         "Reinforcement: force of anchor 1 is not a finite number."},
        {[](Json& p) -> Json& { return p["reinforcement"]["nails"][0]["length"]; },
         "Reinforcement: length of nail 1 is not a finite number."},
        {[](Json& p) -> Json& { return p["reinforcement"]["piles"][0]["demand"][1][1]; },
         "Reinforcement: demand of pile 1 is not a finite number."},
        {[](Json& p) -> Json& { return p["rigid_bodies"][0]["gamma"]; },
         "Rigid bodies: gamma of rigid body 1 is not a finite number."},
        {[](Json& p) -> Json& { return p["water"]["isolines"][0]["u"]; },
         "Water: u of pore pressure isoline 1 is not a finite number."},
        {[](Json& p) -> Json& { return p["options"]["fs"]["permanent"]; },
         "Options: fs.permanent is not a finite number."},
        {[](Json& p) -> Json& { return p["analysis"]["grid"]["dx"]; }, "Analysis: grid.dx is not a finite number."},
        {[](Json& p) -> Json& { return p["analysis"]["crack_depth"]; }, "Analysis: crack_depth is not a finite number."},
    };
    for (const Kasus& k : kasus) {
        for (const double v : {nan, inf, -inf}) {
            Json p = dasar;
            k.nilai(p) = v;
            EXPECT_EQ(issues(p), std::vector<std::string>{k.temuan}) << k.temuan << " " << v;
        }
        Json p = dasar;
        k.nilai(p) = 0.5;  // finite, even where it is out of its range: no finding of this kind
        for (const std::string& t : issues(p)) EXPECT_EQ(t.find("not a finite number"), std::string::npos) << t;
    }
}
