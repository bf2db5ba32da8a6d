/*
 * Checks how a project's JSON becomes the input of a slope calculation: grids of circle centres
 * and radii, random-search settings, the thinned search trace, the adopted critical surface, the
 * method list, restriction segments and the design factor. Most tests take a fresh project, change
 * the few keys a case is about, call one function and compare the result with literal numbers.
 * Projects are plain JSON values, so a copied case keeps the changes made before the copy and the
 * order of the edits matters. Refusals are compared by their full sentence, or by exception type
 * where a key or an index is missing.
 */
#include "bits.hpp"
#include "project/core/json_access.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/proyek.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kavreno::test::pesan;
using namespace kavreno::project;
using kavreno::test::D;
namespace engine = kavreno::engine;

namespace {

// The circle is replaced whole, while the grid keys are merged one at a time into the grid of a
// new project. A case therefore names just the settings it changes, and the spacings and counts it
// leaves out keep their defaults.
Json dengan_grid(const char* circle, const char* grid) {
    Json p = new_project();
    p["analysis"]["circle"] = Json::parse(circle);
    const Json g = Json::parse(grid);
    for (const auto& [k, v] : g.items()) p["analysis"]["grid"][k] = v;
    return p;
}

// Coordinates are compared bit for bit, not within a tolerance, so reordering the arithmetic that
// produces a centre can fail these tests even when the result looks the same.
void expect_titik(const engine::Titik& t, double x, double y) {
    EXPECT_BITS_EQ(t.x, x);
    EXPECT_BITS_EQ(t.y, y);
}

}  // namespace

// ---- grid of circles

TEST(GridPusat, DefaultsOfANewProject) {
    // A count n gives 2n + 1 positions, from -n to +n steps around the circle: centres run from 18
    // to 22 and 8 to 12 around (20, 10), radii from 10 to 14 around 12. The order counts too, as x
    // is the outer loop and y the inner one.
    const GridPusat g = grid_pusat(new_project());
    ASSERT_EQ(g.pusat.size(), 25u);
    std::size_t k = 0;
    for (double x : {18.0, 19.0, 20.0, 21.0, 22.0})
        for (double y : {8.0, 9.0, 10.0, 11.0, 12.0}) expect_titik(g.pusat[k++], x, y);
    EXPECT_EQ(g.jari, (std::vector<double>{10.0, 11.0, 12.0, 13.0, 14.0}));
}

TEST(GridPusat, TurnedGrid) {
    // With both counts at zero the grid shrinks to the circle's own centre and is not empty.
    const GridPusat nol = grid_pusat(dengan_grid(R"({"xc": 20.0, "yc": 10.0, "R": 12.0})", R"({"nx": 0, "nz": 0})"));
    ASSERT_EQ(nol.pusat.size(), 1u);
    expect_titik(nol.pusat[0], 20.0, 10.0);

    // Both grid axes turn about the circle's centre. For steps (-1, -1) at 30 degrees, x = 20 -
    // cos 30 + sin 30 = 19.634 and y = 10 - sin 30 - cos 30 = 8.634, which is the first row below.
    // The fifth row, steps (0, 0), is the centre itself.
    const GridPusat g = grid_pusat(dengan_grid(R"({"xc": 20.0, "yc": 10.0, "R": 12.0})",
                                               R"({"angle": 30.0, "nx": 1, "nz": 1, "dx": 1.0, "dz": 1.0})"));
    const char* harap[9][2] = {
        {"19.633974596215563", "8.63397459621556"},
        {"19.133974596215563", "9.5"},
        {"18.633974596215563", "10.36602540378444"},
        {"20.5", "9.13397459621556"},
        {"20.0", "10.0"},
        {"19.5", "10.86602540378444"},
        {"21.366025403784437", "9.63397459621556"},
        {"20.866025403784437", "10.5"},
        {"20.366025403784437", "11.36602540378444"},
    };
    ASSERT_EQ(g.pusat.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) expect_titik(g.pusat[k], D(harap[k][0]), D(harap[k][1]));

    // At 90 degrees the cosine is a tiny number, not zero: it vanishes beside 20 but not beside 0.
    for (const auto& [pusat, x] : {std::pair{R"({"xc": 20.0, "yc": 10.0, "R": 12.0})", 20.0},
                                   std::pair{R"({"xc": 0.0, "yc": 10.0, "R": 12.0})", D("6.123233995736766e-17")}}) {
        // The third centre is the step +1 along the turned first axis, so it lies straight above
        // the middle: y = 10 + 1 = 11, and x = xc + cos 90. Rounding the cosine to zero would
        // break the case with xc = 0.
        const GridPusat t = grid_pusat(dengan_grid(pusat, R"({"angle": 90.0, "nx": 1, "nz": 0})"));
        ASSERT_EQ(t.pusat.size(), 3u);
        expect_titik(t.pusat[2], x, 11.0);
    }
}

TEST(GridPusat, RadiiAboveZeroAndTruncatedCounts) {
    struct Kasus {
        const char* circle;
        const char* grid;
        std::size_t n_pusat;
        std::vector<double> jari;
    };
    // Radii must be above zero: R = 2 with two steps gives 0 to 4 and loses the 0, and R = 1.5
    // loses -0.5. Counts are cut towards zero, so nx = 2.9 acts as 2 and gives 5 x 1 centres. A
    // count of -1 leaves no position at all, not even the middle one, so the list is empty and no
    // error is raised.
    const Kasus kasus[] = {
        {R"({"xc": 20.0, "yc": 10.0, "R": 2.0})", R"({"nR": 2})", 25, {1.0, 2.0, 3.0, 4.0}},
        {R"({"xc": 20.0, "yc": 10.0, "R": 1.5})", R"({"nR": 2})", 25, {0.5, 1.5, 2.5, 3.5}},
        {R"({"xc": 20.0, "yc": 10.0, "R": 12.0})", R"({"nx": 2.9, "nz": 0, "nR": 0})", 5, {12.0}},
        {R"({"xc": 20.0, "yc": 10.0, "R": 12.0})", R"({"nx": -1, "nR": -1})", 0, {}},
    };
    for (const Kasus& k : kasus) {
        const GridPusat g = grid_pusat(dengan_grid(k.circle, k.grid));
        EXPECT_EQ(g.pusat.size(), k.n_pusat) << k.grid;
        EXPECT_EQ(g.jari, k.jari) << k.circle;
    }
}

// A count read from a file may be NaN or infinite; it has no integer to truncate to.
TEST(GridPusat, NonFiniteCountIsRefusedWithASentence) {
    for (const char* k : {"nx", "nz", "nR"})
        for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
            // The value is set directly on the JSON object because JSON text has no way to write
            // NaN or infinity. A new project for each round keeps one bad count from hiding the
            // check of the next.
            Json p = new_project();
            p["analysis"]["grid"][k] = v;
            EXPECT_EQ(pesan([&] { grid_pusat(p); }), "Analysis: grid repetitions must be finite numbers.") << k;
        }
}

// ---- random-search configuration

namespace {

// The ground is a single interface with the given points, which alone decide the automatic search
// ranges. The optional change runs last, so it can override anything set here, the geometry
// included.
Json proyek_acak(const char* permukaan, const std::function<void(Json&)>& ubah = {}) {
    Json p = new_project();
    p["geometry"]["interfaces"] = Json::array({Json{{"points", Json::parse(permukaan)}}});
    if (ubah) ubah(p);
    return p;
}

}  // namespace

TEST(CfgAcak, KindAndBoxes) {
    // The kind of surface outranks the shape of the random record: this project is still circular,
    // so the shape "block" has no effect on the search kind.
    Json lingkaran = proyek_acak("[[0, 0], [40, 10]]", [](Json& p) { p["analysis"]["random"]["shape"] = "block"; });
    EXPECT_EQ(cfg_acak(lingkaran).jenis, "circular");

    // The copy inherits the shape "block" from the record above. Making the surface polygonal is
    // what brings that shape into play, and with it the need for boxes.
    Json blok = lingkaran;
    blok["analysis"]["surface"] = "polygonal";
    EXPECT_EQ(pesan([&] { cfg_acak(blok); }), "Random search of sliding blocks needs at least one box.");
    // The boxes are tested before the ranges: a ground surface without points does not matter.
    blok["geometry"]["interfaces"] = Json::array();
    EXPECT_EQ(pesan([&] { cfg_acak(blok); }), "Random search of sliding blocks needs at least one box.");
    // A record without the key is treated like one with an empty list, so both end in the same
    // sentence and not in a missing-key error.
    blok["analysis"]["random"].erase("boxes");
    EXPECT_EQ(pesan([&] { cfg_acak(blok); }), "Random search of sliding blocks needs at least one box.");

    Json tidak_rata = lingkaran;
    tidak_rata["analysis"]["surface"] = "polygonal";
    tidak_rata["analysis"]["random"]["shape"] = "irregular";
    EXPECT_EQ(cfg_acak(tidak_rata).jenis, "polygonal");
    // Without a shape, a polygonal surface falls back to the irregular search, not to blocks, so
    // no boxes are asked for.
    tidak_rata["analysis"]["random"].erase("shape");
    EXPECT_EQ(cfg_acak(tidak_rata).jenis, "polygonal");

    Json dengan_kotak = blok;
    // The ground has to be put back, because the copied project had its interfaces emptied above.
    // Once a box exists the check for boxes passes, and the ranges then need surface points.
    dengan_kotak["geometry"] = lingkaran["geometry"];
    dengan_kotak["analysis"]["random"]["boxes"] = Json::parse(R"([{"x1": 5, "y1": 1, "x2": 9, "y2": 2, "h": 1.5}])");
    const KonfigAcak k = cfg_acak(dengan_kotak);
    EXPECT_EQ(k.jenis, "block");
    ASSERT_EQ(k.cfg.boxes->size(), 1u);
    EXPECT_EQ((*k.cfg.boxes)[0].x2, 9.0);
    EXPECT_EQ((*k.cfg.boxes)[0].h, 1.5);
}

TEST(CfgAcak, AutomaticAndManualRanges) {
    // The ranges are fractions of the ground's width, 5 to 45 % and 55 to 95 %: for 40 m that is 2
    // to 18 and 22 to 38. They are given twice, as JSON and as the pair of doubles handed to the
    // search.
    const KonfigAcak naik = cfg_acak(proyek_acak("[[0, 0], [40, 10]]"));
    EXPECT_EQ(naik.x_init, Json::parse("[2.0, 18.0]"));
    EXPECT_EQ(naik.x_term, Json::parse("[22.0, 38.0]"));
    EXPECT_EQ(*naik.cfg.x_init, (std::array<double, 2>{2.0, 18.0}));
    EXPECT_EQ(*naik.cfg.x_term, (std::array<double, 2>{22.0, 38.0}));

    // On falling ground the ranges are mirrored, with their ends swapped as well: initiation stays
    // at the low side, now on the right, and runs from 38 to 22. Level ground is treated as
    // rising, as the third project shows.
    const KonfigAcak turun = cfg_acak(proyek_acak("[[0, 10], [40, 0]]"));
    EXPECT_EQ(*turun.cfg.x_init, (std::array<double, 2>{38.0, 22.0}));
    EXPECT_EQ(*turun.cfg.x_term, (std::array<double, 2>{18.0, 2.0}));
    EXPECT_EQ(*cfg_acak(proyek_acak("[[0, 5], [40, 5]]")).cfg.x_init, (std::array<double, 2>{2.0, 18.0}));

    // The initiation range is entered backwards, 30 before 10, to show that the order given by the
    // user survives.
    const KonfigAcak manual = cfg_acak(proyek_acak("[[0, 0], [40, 10]]", [](Json& p) {
        Json& r = p["analysis"]["random"];
        r["auto_ranges"] = false;
        r["xi1"] = 30;
        r["xi2"] = 10;
        r["xt1"] = 1.5;
        r["xt2"] = 2.5;
    }));
    // Passed on as stored: neither sorted nor converted.
    EXPECT_EQ(tulis_json(manual.x_init, {.indent = -1}), "[30, 10]");
    // The pair for the search does hold doubles, yet keeps the same reversed order as the JSON.
    EXPECT_EQ(*manual.cfg.x_init, (std::array<double, 2>{30.0, 10.0}));
    EXPECT_EQ(*manual.cfg.x_term, (std::array<double, 2>{1.5, 2.5}));

    // The automatic ranges are computed even when the manual ones are used.
    Json rusak = proyek_acak("[]", [](Json& p) { p["analysis"]["random"]["auto_ranges"] = false; });
    // Even with manual ranges the surface needs points: the empty list is indexed while the
    // automatic ranges are worked out, so the call throws.
    EXPECT_THROW(cfg_acak(rusak), kavreno::IndexError);
}

TEST(CfgAcak, DepthAnglesCountsAndLimits) {
    // The lowest elevation is stored but the depth limit is not switched on, so it must not reach
    // the search. The erased angles and block count have fallbacks, unlike the settings tested
    // further down, whose absence is an error.
    const KonfigAcak bawaan = cfg_acak(proyek_acak("[[0, 0], [40, 10]]", [](Json& p) {
        Json& r = p["analysis"]["random"];
        r["y_min"] = -5.0;
        r.erase("angle1");
        r.erase("angle2");
        r.erase("n_block");
    }));
    EXPECT_FALSE(bawaan.cfg.y_min.has_value());
    EXPECT_EQ(bawaan.cfg.angle, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(bawaan.cfg.n_block, 100.0);
    EXPECT_EQ(bawaan.cfg.n_init, 10.0);
    EXPECT_EQ(bawaan.cfg.n_per, 10.0);
    EXPECT_EQ(bawaan.cfg.seg, 2.0);
    EXPECT_TRUE(bawaan.cfg.limits.empty());

    // With the depth limit on, the same elevation is passed through. The first restriction has no
    // direction and the second says "down", which covers both the fallback and the explicit
    // choice.
    const KonfigAcak diatur = cfg_acak(proyek_acak("[[0, 0], [40, 10]]", [](Json& p) {
        Json& r = p["analysis"]["random"];
        r["y_min"] = -5.0;
        r["limit_depth"] = true;
        r["angle1"] = -30.0;
        r["angle2"] = -10.0;
        p["analysis"]["restrictions"] = Json::parse(
            R"([{"x1": 1, "y1": 2, "x2": 3, "y2": 4}, {"x1": 5, "y1": 6, "x2": 7, "y2": 8, "deflect": "down"}])");
    }));
    EXPECT_EQ(diatur.cfg.y_min, -5.0);
    EXPECT_EQ(diatur.cfg.angle, (std::vector<double>{-30.0, -10.0}));
    ASSERT_EQ(diatur.cfg.limits.size(), 2u);
    EXPECT_EQ(diatur.cfg.limits[0].x1, 1.0);
    EXPECT_EQ(diatur.cfg.limits[0].y2, 4.0);
    // A restriction without a direction counts as upward, and "down" turns the flag off.
    EXPECT_TRUE(diatur.cfg.limits[0].naik);
    EXPECT_EQ(diatur.cfg.limits[1].x1, 5.0);
    EXPECT_FALSE(diatur.cfg.limits[1].naik);
}

// Completion keeps the random record of an older file as it stands: each setting that the
// search cannot do without, and that the record lacks, is named in a sentence.
TEST(CfgAcak, AMissingSettingIsNamedInASentence) {
    // Each case adds its settings to the default random record, removes one key and states the
    // resulting sentence, or "(no error)" when the key is not needed.
    struct Kasus {
        const char* kunci;
        const char* acak;  // what the random record holds besides the default settings
        std::string pesan;
    };
    const std::string awal = "The random search settings lack the ";
    // Whether a key is required depends on the other settings: the four range ends only with
    // automatic ranges off, and the lowest elevation only with the depth limit on. The block count
    // may be missing even in a block search, since it falls back to 100.
    const Kasus kasus[] = {
        {"n_init", "{}", awal + "number of initiation points (n_init)."},
        {"n_per", "{}", awal + "number of surfaces per initiation point (n_per)."},
        {"seg", "{}", awal + "segment length (seg)."},
        {"xi1", R"({"auto_ranges": false})", awal + "start of the initiation range (xi1)."},
        {"xi2", R"({"auto_ranges": false})", awal + "end of the initiation range (xi2)."},
        {"xt1", R"({"auto_ranges": false})", awal + "start of the termination range (xt1)."},
        {"xt2", R"({"auto_ranges": false})", awal + "end of the termination range (xt2)."},
        {"y_min", R"({"limit_depth": true})", awal + "lowest elevation (y_min)."},
        // Needed only where the search uses them: absent, they count as set.
        {"xi1", "{}", "(no error)"},
        {"y_min", "{}", "(no error)"},
        {"n_block", R"({"shape": "block", "boxes": [{"x1": 5, "y1": 1, "x2": 9, "y2": 2, "h": 1.5}]})", "(no error)"},
    };
    for (const Kasus& k : kasus) {
        Json p = proyek_acak("[[0, 0], [40, 10]]", [&](Json& q) {
            q["analysis"]["surface"] = "polygonal";
            Json& r = q["analysis"]["random"];
            r.update(Json::parse(k.acak));
            // The key is removed after the update, so the settings of the case cannot bring it
            // back.
            r.erase(k.kunci);
        });
        EXPECT_EQ(pesan([&] { cfg_acak(p); }), k.pesan) << k.kunci << " " << k.acak;
    }
    // The record of an older file as completion leaves it: the first setting it lacks.
    Json lama = Json::parse(R"({"analysis": {"mode": "random", "random": {"n_init": 3}}})");
    // The record holds n_init alone, so the check passes that one and stops at n_per, although
    // other settings are absent as well.
    lengkapi(lama);
    EXPECT_EQ(pesan([&] { cfg_acak(lama); }), awal + "number of surfaces per initiation point (n_per).");
}

// ---- search trace

namespace {

// Every step holds its own index, so the values left after thinning tell directly which steps were
// kept.
Json langkah(int n) {
    Json d = Json::array();
    for (int i = 0; i < n; ++i) d.push_back(i);
    return d;
}

std::vector<int> indeks(const Json& d) {
    std::vector<int> v;
    for (const Json& x : d) v.push_back(x.get<int>());
    return v;
}

}  // namespace

TEST(Jejak, ThinnedEvenlyWithTheLastKept) {
    // Traces up to the default limit of 60 steps come back whole, the empty one included.
    EXPECT_EQ(_jejak(langkah(0)), Json::array());
    EXPECT_EQ(_jejak(langkah(60)), langkah(60));

    std::vector<int> tanpa_30;
    for (int i = 0; i <= 60; ++i)
        if (i != 30) tanpa_30.push_back(i);
    // The kept positions are i * 60 / 59, rounded. Position 29 gives 29.49 and stays 29, while
    // position 30 gives 30.51 and becomes 31, so 30 is the one step left out.
    EXPECT_EQ(indeks(_jejak(langkah(61))), tanpa_30);

    // Here the positions are i * 199 / 59: 3.37, 6.75 and 10.12 round to 3, 7 and 10. The last one
    // is exactly 199, which keeps the final step of the search.
    const std::vector<int> dua_ratus = indeks(_jejak(langkah(200)));
    ASSERT_EQ(dua_ratus.size(), 60u);
    EXPECT_EQ(std::vector<int>(dua_ratus.begin(), dua_ratus.begin() + 10),
              (std::vector<int>{0, 3, 7, 10, 13, 17, 20, 24, 27, 30}));
    EXPECT_EQ(std::vector<int>(dua_ratus.end() - 5, dua_ratus.end()), (std::vector<int>{186, 189, 192, 196, 199}));

    // 2.5 goes to the even neighbour.
    EXPECT_EQ(indeks(_jejak(langkah(6), 3)), (std::vector<int>{0, 2, 5}));
    // The positions are i * 5 / 3, that is 0, 1.67, 3.33 and 5. With ten steps and the same limit
    // they fall on whole numbers and need no rounding.
    EXPECT_EQ(indeks(_jejak(langkah(6), 4)), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(indeks(_jejak(langkah(10), 4)), (std::vector<int>{0, 3, 6, 9}));
}

// ---- adopting the critical surface

TEST(TerapkanBidang, CopiesTheSurfaceIntoANewProject) {
    const Json p = new_project();
    Json hasil = Json::object();
    hasil["circle"] = Json::parse(R"({"xc": 18.5, "yc": 9.0, "R": 11.2})");
    // Adopting a circle also sets the kind of surface and the mode. The project passed in must
    // keep its own circle, because the caller receives a separate one.
    const Json baru = terapkan_bidang(p, hasil);
    EXPECT_EQ(baru["analysis"]["circle"], Json::parse(R"({"xc": 18.5, "yc": 9.0, "R": 11.2})"));
    EXPECT_EQ(baru["analysis"]["surface"], "circular");
    EXPECT_EQ(baru["analysis"]["mode"], "standard");
    EXPECT_EQ(p["analysis"]["circle"], Json::parse(R"({"xc": 20.0, "yc": 10.0, "R": 12.0})"));

    Json poligon = Json::object();
    poligon["polygon"] = Json::parse("[[0, 5], [10, 1], [20, 6]]");
    Json salinan = terapkan_bidang(p, poligon);
    EXPECT_EQ(salinan["analysis"]["polygon"], Json::parse("[[0, 5], [10, 1], [20, 6]]"));
    // Changing the returned polygon proves that it is a deep copy: neither the result it came from
    // nor the original project may change with it.
    salinan["analysis"]["polygon"][1][0] = 99;
    EXPECT_EQ(poligon["polygon"][1][0], 10);
    EXPECT_EQ(p["analysis"]["polygon"], Json::array());

    Json lain = p;
    lain["stage"] = 0;
    // A result with neither circle nor polygon gives back an equal project, with the extra stage
    // key still in place.
    EXPECT_EQ(terapkan_bidang(lain, Json::object()), lain);

    Json tanpa = new_project();
    tanpa.erase("analysis");
    // A project without an analysis section is refused, and the failed call must not leave an
    // empty section behind in the caller's project.
    EXPECT_THROW(terapkan_bidang(tanpa, hasil), kavreno::KeyError);
    EXPECT_FALSE(tanpa.contains("analysis"));
}

// ---- method validity, restrictions and the design factor

TEST(MetodeSah, MethodsOfEachKindOfSurface) {
    // Reduces the list to its keys so that membership and order are checked in one comparison.
    const auto kunci_dari = [](std::string_view s) {
        std::vector<std::string> k;
        for (const auto& p : metode_sah(s)) k.emplace_back(p.kunci);
        return k;
    };
    // These six apply to every kind of surface. Circular surfaces get two more in front and
    // polygonal ones get one more at the end, so a new shared method must fit between them.
    const std::vector<std::string> enam{"spencer",     "janbu",         "morgenstern_price",
                                        "shahunyants", "itfm_implicit", "itfm_explicit"};
    std::vector<std::string> lingkaran{"bishop", "fellenius"};
    lingkaran.insert(lingkaran.end(), enam.begin(), enam.end());
    std::vector<std::string> poligon = enam;
    poligon.push_back("sarma");
    EXPECT_EQ(kunci_dari("circular"), lingkaran);
    EXPECT_EQ(kunci_dari("polygonal"), poligon);
    // An unknown kind is no error and yields the shared six. The comparison is case-sensitive, so
    // "Circular" counts as unknown.
    for (const char* lain : {"Circular", "", "block"}) EXPECT_EQ(kunci_dari(lain), enam) << lain;
    EXPECT_EQ(metode_sah("circular").front().label, "Bishop");
    EXPECT_EQ(metode_sah("circular").back().label, "ITFM (explicit)");
    EXPECT_EQ(metode_sah("polygonal").back().label, "Sarma");
}

TEST(Larangan, OneSegmentPerRowAsStored) {
    Json p = new_project();
    // An empty list and a missing key both mean that there are no restrictions.
    EXPECT_TRUE(_larangan(p).empty());
    p["analysis"].erase("restrictions");
    EXPECT_TRUE(_larangan(p).empty());
    p["analysis"]["restrictions"] = Json::parse(R"([{"x1": 5, "y1": 2, "x2": 5, "y2": 2, "deflect": "up"}])");
    // A segment of zero length is kept, and so is one running from x = 9 back to x = 3 further
    // down. Rows are neither filtered nor reordered, and the direction has no place in this
    // result.
    EXPECT_EQ(_larangan(p), (engine::Larangan{{5.0, 2.0, 5.0, 2.0}}));
    p["analysis"]["restrictions"] =
        Json::parse(R"([{"x1": 9, "y1": 1, "x2": 3, "y2": 0}, {"x1": -1, "y1": 4, "x2": 2, "y2": 8}])");
    EXPECT_EQ(_larangan(p), (engine::Larangan{{9.0, 1.0, 3.0, 0.0}, {-1.0, 4.0, 2.0, 8.0}}));
    p["analysis"]["restrictions"] = Json::parse(R"([{"x1": 9, "y1": 1, "x2": 3}])");
    // The second end lacks its elevation, and the row is refused instead of being completed with a
    // zero.
    EXPECT_THROW(_larangan(p), kavreno::KeyError);
}

TEST(FsDesain, PerVerificationAndSituation) {
    struct Kasus {
        const char* verifikasi;
        const char* situasi;
        double harap;
    };
    // The null entry stands for a project without the verification key, which still takes 1.1 for
    // the accidental situation. The lrfd value equals 1 / 0.65, and en1997 yields exactly 1.
    const Kasus kasus[] = {
        {"fs", "permanent", 1.5},
        {"cn", "transient", 1.3},
        {nullptr, "accidental", 1.1},
        {"limit", "seismic", 1.05},
        {"lrfd", "permanent", D("1.5384615384615383")},
        {"en1997", "permanent", 1.0},
    };
    for (const Kasus& k : kasus) {
        Json p = new_project();
        if (k.verifikasi)
            p["options"]["verification"] = k.verifikasi;
        else
            p["options"].erase("verification");
        // This is the value that the "limit" case expects back for the seismic situation.
        p["options"]["ls"]["s"]["seismic"] = 1.05;
        p["analysis"]["situation"] = k.situasi;
        EXPECT_BITS_EQ(fs_desain(p), k.harap);
    }
    Json tanpa = new_project();
    tanpa["options"]["fs"]["permanent"] = 1.4;
    // Without a situation the permanent factor applies, here the changed 1.4. An unknown situation
    // such as "storm" gets no such fallback and throws.
    tanpa["analysis"].erase("situation");
    EXPECT_EQ(fs_desain(tanpa), 1.4);
    tanpa["analysis"]["situation"] = "storm";
    EXPECT_THROW(fs_desain(tanpa), kavreno::KeyError);
}
