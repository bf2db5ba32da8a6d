// What the Analysis page shows for a draft: tabs, rows and reasons by analysis type,
// surface and shape; the findings line; the analysis list; the automatic ranges.
#include "bits.hpp"
#include "project/halaman/keadaan_analisis.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kavreno::project;
using kavreno::test::D;

namespace {

// The shape lies one level deeper than the other two, in the record of the random search, and is
// set for each mode. The tests can thus check that it is ignored where it has no effect.
Json draf(const char* mode, const char* surface, const char* shape) {
    Json p = new_project();
    p["analysis"]["mode"] = mode;
    p["analysis"]["surface"] = surface;
    p["analysis"]["random"]["shape"] = shape;
    return p;
}

}  // namespace

TEST(KeadaanAnalisis, TabsAndRandomRowsByTypeSurfaceAndShape) {
    struct Kasus {
        const char *mode, *surface, *shape;
        // The grid tab needs both the grid type and a circular surface; with a polygonal one it
        // goes, and larangan with it. Block settings count only for a random search on a polygonal
        // surface: the circular case with "block" keeps blok false. That one block case is also
        // the random search without larangan.
        bool bidang, grid, acak, larangan, blok, lingkaran, fix;
    } kasus[] = {
        {"standard", "circular", "irregular", true, false, false, false, false, true, false},
        {"standard", "polygonal", "block", true, false, false, false, false, false, false},
        {"optimization", "circular", "irregular", true, false, false, true, false, true, true},
        {"optimization", "polygonal", "block", true, false, false, true, false, false, true},
        {"grid", "circular", "irregular", true, true, false, true, false, true, false},
        {"grid", "polygonal", "irregular", true, false, false, false, false, false, false},
        {"random", "circular", "block", false, false, true, true, false, true, false},
        {"random", "polygonal", "irregular", false, false, true, true, false, false, false},
        {"random", "polygonal", "block", false, false, true, false, true, false, false},
    };
    for (const Kasus& k : kasus) {
        const std::string n = std::string(k.mode) + " " + k.surface + " " + k.shape;
        const KeadaanAnalisis s = keadaan_analisis(draf(k.mode, k.surface, k.shape), {});
        EXPECT_EQ(s.tab_bidang, k.bidang) << n;
        EXPECT_EQ(s.tab_grid, k.grid) << n;
        EXPECT_EQ(s.tab_acak, k.acak) << n;
        EXPECT_EQ(s.tab_larangan, k.larangan) << n;
        EXPECT_EQ(s.blok, k.blok) << n;
        EXPECT_EQ(s.lingkaran, k.lingkaran) << n;
        EXPECT_EQ(s.poligon, !k.lingkaran) << n;
        EXPECT_EQ(s.sudut, k.lingkaran) << n;
        EXPECT_EQ(s.fix_ujung, k.fix) << n;
        // Present for each type but the standard one, whichever surface is set.
        EXPECT_EQ(s.all_methods.has_value(), std::string(k.mode) != "standard") << n;
        // ASSERT rather than EXPECT, because the lines below dereference the optional.
        ASSERT_EQ(s.acak.has_value(), k.acak) << n;
        if (!s.acak) continue;
        const KeadaanAcak& r = *s.acak;
        // The choice of shape is offered for polygonal surfaces only, as circular ones ignore it.
        EXPECT_EQ(r.shape, std::string(k.surface) == "polygonal") << n;
        // The two groups exclude each other: exactly one of them is shown, depending on blok.
        for (bool v : {r.titik, r.arah, r.g_rent, r.g_arah, r.cap_acak}) EXPECT_EQ(v, !k.blok) << n;
        for (bool v : {r.n_block, r.g_kotak}) EXPECT_EQ(v, k.blok) << n;
        EXPECT_EQ(r.regang, k.blok ? 2 : 1) << n;
    }
}

TEST(KeadaanAnalisis, GreyedInputsAndTheirReasons) {
    struct Kasus {
        const char* nama;
        // Applied to a fresh project for each row, so a case differs from a new project by just
        // the change written in it.
        std::function<void(Json&)> ubah;
        // A text is the reason why the input is greyed; an empty optional means that it can be
        // used.
        std::optional<std::string_view> mp, surplus, retak, angkur;
        bool lrfd;
    } kasus[] = {
        {"new project", [](Json&) {}, ALASAN_MP, ALASAN_SURPLUS, ALASAN_RETAK, ALASAN_ANGKUR, false},
        {"Morgenstern-Price", [](Json& p) { p["analysis"]["method"] = "morgenstern_price"; }, std::nullopt,
         ALASAN_SURPLUS, ALASAN_RETAK, ALASAN_ANGKUR, false},
        {"optimization with ITFM explicit",
         [](Json& p) {
             // The surplus criterion opens when two conditions meet, optimization and one of the
             // two ITFM methods. The rows for ITFM in a standard analysis and for optimization
             // with Spencer each meet one of them and stay greyed.
             p["analysis"]["mode"] = "optimization";
             p["analysis"]["method"] = "itfm_explicit";
         },
         ALASAN_MP, std::nullopt, ALASAN_RETAK, ALASAN_ANGKUR, false},
        {"optimization with ITFM implicit",
         [](Json& p) {
             p["analysis"]["mode"] = "optimization";
             p["analysis"]["method"] = "itfm_implicit";
         },
         ALASAN_MP, std::nullopt, ALASAN_RETAK, ALASAN_ANGKUR, false},
        {"standard with ITFM", [](Json& p) { p["analysis"]["method"] = "itfm_explicit"; }, ALASAN_MP, ALASAN_SURPLUS,
         ALASAN_RETAK, ALASAN_ANGKUR, false},
        {"optimization with Spencer",
         [](Json& p) {
             p["analysis"]["mode"] = "optimization";
             p["analysis"]["method"] = "spencer";
         },
         ALASAN_MP, ALASAN_SURPLUS, ALASAN_RETAK, ALASAN_ANGKUR, false},
        {"crack depth", [](Json& p) { p["analysis"]["crack_depth"] = 0.5; }, ALASAN_MP, ALASAN_SURPLUS, std::nullopt,
         ALASAN_ANGKUR, false},
        {"crack depth none", [](Json& p) { p["analysis"]["crack_depth"] = nullptr; }, ALASAN_MP, ALASAN_SURPLUS,
         ALASAN_RETAK, ALASAN_ANGKUR, false},
        {"no crack key", [](Json& p) { p["analysis"].erase("crack_depth"); }, ALASAN_MP, ALASAN_SURPLUS, ALASAN_RETAK,
         ALASAN_ANGKUR, false},
        {"an anchor", [](Json& p) { p["reinforcement"]["anchors"].push_back(Json::object()); }, ALASAN_MP,
         ALASAN_SURPLUS, ALASAN_RETAK, std::nullopt, false},
        {"no reinforcement record", [](Json& p) { p.erase("reinforcement"); }, ALASAN_MP, ALASAN_SURPLUS,
         ALASAN_RETAK, ALASAN_ANGKUR, false},
        {"LRFD", [](Json& p) { p["options"]["verification"] = "lrfd"; }, ALASAN_MP, ALASAN_SURPLUS, ALASAN_RETAK,
         ALASAN_ANGKUR, true},
    };
    // Compares by content and reads the texts only when both are present: the first test has
    // already ruled out one side being empty, and the second skips the case where both are.
    auto sama = [](const std::optional<std::string>& a, std::optional<std::string_view> b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    };
    for (const Kasus& k : kasus) {
        Json p = new_project();
        // The changes also cover incomplete drafts. A crack depth that is null or missing counts
        // as no crack, and a draft without a reinforcement record counts as one without anchors.
        k.ubah(p);
        const KeadaanAnalisis s = keadaan_analisis(p, {});
        EXPECT_TRUE(sama(s.mp_shape, k.mp)) << k.nama;
        EXPECT_TRUE(sama(s.surplus_criterion, k.surplus)) << k.nama;
        EXPECT_TRUE(sama(s.crack_water, k.retak)) << k.nama;
        EXPECT_TRUE(sama(s.anchors_infinite, k.angkur)) << k.nama;
        EXPECT_EQ(s.lrfd, k.lrfd) << k.nama;
    }
}

TEST(KeadaanAnalisis, FindingsLinesTooltipAndRun) {
    const std::string w = "\u26a0  ";
    struct Kasus {
        std::vector<std::string> temuan;
        // Holds at most two lines. With more findings the second line also tells how many are left
        // out: five findings minus the two shown give "+3 more". Exactly two findings fill both
        // lines without that note.
        std::vector<std::string> baris;
        // Lists every finding, one to a line, even when the lines above already show them all.
        std::string tip;
    } kasus[] = {
        {{}, {}, ""},
        {{"A: one."}, {w + "A: one."}, w + "A: one."},
        {{"A: one.", "B: two."}, {w + "A: one.", w + "B: two."}, w + "A: one.\n" + w + "B: two."},
        {{"A: 1.", "B: 2.", "C: 3.", "D: 4.", "E: 5."},
         {w + "A: 1.", w + "B: 2.  (+3 more, see the tooltip)"},
         w + "A: 1.\n" + w + "B: 2.\n" + w + "C: 3.\n" + w + "D: 4.\n" + w + "E: 5."},
    };
    for (const Kasus& k : kasus) {
        const KeadaanAnalisis s = keadaan_analisis(new_project(), k.temuan);
        EXPECT_EQ(s.baris, k.baris);
        EXPECT_EQ(s.tip, k.tip);
        // A single finding is enough to block the run.
        EXPECT_EQ(s.jalan, k.temuan.empty());
    }
}

TEST(KeadaanAnalisis, AnalysisListTexts) {
    Json p = new_project();
    // With no further analyses stored, the list still has one entry, made from the active record.
    EXPECT_EQ(item_analisis(p), (std::pair<std::vector<std::string>, std::int64_t>{
                                    {"Analysis 1 \u2014 Bishop, circular"}, 0}));
    // A copy, so the changes below leave the active record alone.
    Json b = p["analysis"];
    b["method"] = "spencer";
    b["surface"] = "polygonal";
    Json c = b;
    c["method"] = "mine";
    p["analyses"] = Json::array({p["analysis"], b, c});
    // Counts from zero, so this makes the second analysis the active one.
    p["analysis_no"] = 1;
    // The active record is what the list shows for its place.
    p["analysis"]["method"] = "sarma";
    EXPECT_EQ(item_analisis(p),
              (std::pair<std::vector<std::string>, std::int64_t>{{"Analysis 1 \u2014 Bishop, circular",
                                                                  "Analysis 2 \u2014 Sarma, circular",
                                                                  "Analysis 3 \u2014 mine, polygonal"},
                                                                 1}));
}

TEST(KeadaanAnalisis, AutomaticRangesInDisplayUnits) {
    const double ft = 3.280839895013123;
    // 0.55 of the width lands one step above 55.
    const double m55 = D("55.00000000000001");
    struct Kasus {
        const char* nama;
        const char* titik;
        const char* sistem;
        // The limits lie at 5, 45, 55 and 95 percent of the width, counted from the toe, which is
        // the lower end of the ground surface. With the toe on the right they run backwards, 95,
        // 55, 45, 5. The heights of the two ends decide; a summit between them has no influence.
        std::optional<std::array<double, 4>> hasil;
    } kasus[] = {
        {"toe left", "[[0.0, 0.0], [100.0, 20.0]]", "SI", std::array<double, 4>{5.0, 45.0, m55, 95.0}},
        {"toe left in US", "[[0.0, 0.0], [100.0, 20.0]]", "US",
         std::array<double, 4>{5.0 * ft, 45.0 * ft, m55 * ft, 95.0 * ft}},
        {"toe right", "[[0.0, 20.0], [100.0, 0.0]]", "SI", std::array<double, 4>{95.0, m55, 45.0, 5.0}},
        {"level ends count as toe left", "[[0.0, 3.0], [50.0, 9.0], [100.0, 3.0]]", "SI",
         std::array<double, 4>{5.0, 45.0, m55, 95.0}},
        {"no ground surface", "[]", "SI", std::nullopt},
    };
    for (const Kasus& k : kasus) {
        Json p = new_project();
        // The first interface is the ground surface. Its points stay in metres for the US case
        // too: the ranges are computed in metres and then multiplied by the feet per metre.
        // Without points there is no width to divide, and the result is empty.
        p["geometry"]["interfaces"] = Json::array({Json{{"points", Json::parse(k.titik)}}});
        const auto r = rentang_tampil(p, k.sistem);
        // Stops the test on a mismatch, as the loop below reads both sides without testing the
        // expected one again.
        ASSERT_EQ(r.has_value(), k.hasil.has_value()) << k.nama;
        if (!r) continue;
        for (int i = 0; i < 4; ++i) EXPECT_BITS_EQ((*r)[i], (*k.hasil)[i]);
    }
}
