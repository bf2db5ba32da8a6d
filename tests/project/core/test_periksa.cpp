#include "dasar/errors.hpp"
#include "project/core/periksa.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kavreno::project;

namespace {

Json P(std::initializer_list<std::pair<double, double>> titik) {
    Json a = Json::array();
    for (const auto& [x, y] : titik) a.push_back(Json::array({x, y}));
    return a;
}

bool ada(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

}  // namespace

TEST(Issues, NewProjectHasNone) { EXPECT_TRUE(issues(new_project()).empty()); }

// The project file reader probes a document whose soils still lack the fields that
// completion fills in (MATERIAL_EXTRA) and fills them only once the probe has passed; the
// checks therefore read none of those fields, or read a missing one as its default.
TEST(Issues, SoilFieldsThatCompletionAddsChangeNoFinding) {
    Json water = example_project("water");
    water["materials"][0]["gamma"] = 0.0;
    water["materials"][1]["phi"] = 95.0;
    Json piezo = example_project("slope");
    piezo["materials"][0]["piezo"] = 2;
    for (const Json& lengkap : {example_project("slope"), water, piezo}) {
        Json tanpa = lengkap;
        for (Json& m : tanpa["materials"])
            for (const auto& [k, v] : MATERIAL_EXTRA.items())
                if (m[k] == v) m.erase(k);  // a field of its default value is what completion would add
        ASSERT_NE(tanpa["materials"], lengkap["materials"]);
        EXPECT_EQ(issues(tanpa), issues(lengkap));
    }
    EXPECT_FALSE(issues(water).empty());
    EXPECT_FALSE(issues(piezo).empty());
}

TEST(Issues, FindingsWordForWord) {
    struct Kasus {
        std::function<void(Json&)> ubah;
        std::string temuan;
    };
    const Kasus kasus[] = {
        {[](Json& p) { p["geometry"]["interfaces"] = Json::array(); }, "Geometry: the ground surface needs at least two points."},
        {[](Json& p) { p["geometry"]["interfaces"][0]["points"] = P({{0, 0}, {20, 0}, {10, 0}, {40, 0}}); },
         "Geometry: interface 1 points must be ordered by x."},
        {[](Json& p) { p["geometry"]["interfaces"][0]["points"] = P({{0, -10}, {40, 0}}); },
         "Geometry: interface 1 lies at or below the model bottom."},
        {[](Json& p) { p["materials"][0]["phi"] = 90.0; }, "Materials: Soil 1 friction angle must be 0\u201390\u00b0."},
        {[](Json& p) { p["materials"][0]["c"] = -1e308; }, "Materials: Soil 1 cohesion must be 0 to 10 000 000 kPa."},
        {[](Json& p) { p["materials"][0]["gamma"] = 1e308; }, "Materials: Soil 1 unit weights must be at most 10 000 kN/m\u00b3."},
        {[](Json& p) { p["materials"][0]["gamma_sat"] = 1e5; }, "Materials: Soil 1 unit weights must be at most 10 000 kN/m\u00b3."},
        {[](Json& p) { p["materials"][0]["c"] = 2e7; }, "Materials: Soil 1 cohesion must be 0 to 10 000 000 kPa."},
        {[](Json& p) {
             p["materials"][0]["foliation"] = true;
             p["materials"][0]["fol_c"] = -5.0;
         },
         "Materials: Soil 1 cohesion along the foliation must be 0 to 10 000 000 kPa."},
        {[](Json& p) {
             p["materials"][0]["gamma"] = 0.0;
             p["materials"][0].erase("gamma_sat");
         },
         "Materials: Soil 1 needs positive unit weights."},
        {[](Json& p) {  // a soil left without a name is counted, not left as a gap
             p["materials"][0]["name"] = "";
             p["materials"][0]["phi"] = 90.0;
         },
         "Materials: soil 1 friction angle must be 0\u201390\u00b0."},
        {[](Json& p) { p["materials"][0]["piezo"] = 2; },
         "Materials: Soil 1 uses piezometric surface 2, which is not defined in Water (at least two points)."},
        {[](Json& p) { p["assign"] = Json::array(); }, "Materials: layer 1 has no soil assigned."},
        {[](Json& p) { p["rigid_bodies"] = Json::array({Json{{"gamma", 24.0}, {"points", P({{0, 0}, {1, 1}, {1, 0}, {0, 1}})}}}); },
         "Rigid bodies: the outline of rigid body 1 crosses itself; list its points around the boundary."},
        {[](Json& p) { p["rigid_bodies"] = Json::array({Json{{"gamma", 0.0}, {"points", P({{0, 0}, {1, 1}})}}}); },
         "Rigid bodies: rigid body 1 needs a positive unit weight."},
        {[](Json& p) { p["water"]["type"] = "gwt"; }, "Water: enter the ground water table (at least two points)."},
        {[](Json& p) {
             p["water"]["type"] = "gwt";
             p["water"]["points"] = P({{0, 2}, {20, 3}, {40, 3}});
         },
         "Water: the sections of the ground water table above the ground must be horizontal."},
        {[](Json& p) { p["reinforcement"]["anchors"] = Json::array({Json{{"x", 41.0}}}); },
         "Reinforcement: anchor 1 lies outside the model (0 \u2013 40)."},
        {[](Json& p) { p["loads"]["surcharges"] = Json::array({Json{{"type", "strip"}, {"x1", 5.0}, {"x2", 5.0}}}); },
         "Loads: surcharge 1 needs different start and end points."},
        {[](Json& p) { p["reinforcement"]["nails"] = Json::array({Json{{"x", 5.0}}}); },
         "Reinforcement: nail 1 needs a positive length."},
        {[](Json& p) { p["analysis"]["circle"]["R"] = 0.0; }, "Analysis: the circle radius must be positive."},
        {[](Json& p) {
             p["analysis"]["surface"] = "polygonal";
             p["analysis"]["method"] = "spencer";
             p["analysis"]["polygon"] = Json::parse("[[0, 0], [40, -5], [0.001, -4], [0.002, 1]]");
         },
         "Analysis: the points of the polygonal slip surface must run from left to right."},
        {[](Json& p) {
             p["analysis"]["mode"] = "grid";
             p["analysis"]["grid"]["nx"] = 10;
             p["analysis"]["grid"]["nz"] = 10;
             p["analysis"]["grid"]["nR"] = 23;
         },
         "Analysis: the grid has more than 20 000 slip surfaces; reduce the repetitions."},
    };
    for (const auto& k : kasus) {
        Json p = new_project();
        k.ubah(p);
        const auto t = issues(p);
        EXPECT_TRUE(ada(t, k.temuan)) << k.temuan << "\n got: " << (t.empty() ? "(none)" : t.front());
    }
}

TEST(Issues, GridLimitAndModelEdges) {
    Json p = new_project();
    p["analysis"]["mode"] = "grid";
    for (auto [nR, banyak] : {std::pair{10, false}, {22, false}, {23, true}}) {
        p["analysis"]["grid"]["nx"] = 10;
        p["analysis"]["grid"]["nz"] = 10;
        p["analysis"]["grid"]["nR"] = nR;
        EXPECT_EQ(ada(issues(p), "Analysis: the grid has more than 20 000 slip surfaces; reduce the repetitions."), banyak)
            << nR;
    }
    Json q = new_project();
    q["geometry"]["x_min"] = 0.5;
    q["geometry"]["x_max"] = 1234567.0;
    q["loads"]["surcharges"] = Json::array({Json{{"type", "strip"}, {"x1", 0.0}, {"x2", 5.0}}});
    EXPECT_TRUE(ada(issues(q), "Loads: surcharge 1 lies outside the model (0.5 \u2013 1.23457e+06)."));
}

// A step the checks pass as positive can still put the grid's outermost circles at
// infinity, whose factors are no numbers: named, as long as any centre or radius is not finite.
TEST(Issues, GridStepsThatReachInfinityAreNamed) {
    const std::string temuan =
        "Analysis: the grid steps (dx, dz, dR) reach centres or radii that are not finite numbers; make them smaller.";
    struct Kasus {
        const char* k;
        double d;
        double sudut;
        bool ada;
    };
    const Kasus kasus[] = {{"dx", 1e308, 0.0, true},  {"dz", 1e308, 0.0, true},   {"dR", 1e308, 0.0, true},
                           {"dx", 1e308, 90.0, true}, {"dx", 1e300, 0.0, false}, {"dR", 1e306, 0.0, false}};
    for (const Kasus& c : kasus) {
        Json p = example_project("slope");
        p["analysis"]["mode"] = "grid";
        p["analysis"]["grid"][c.k] = c.d;
        p["analysis"]["grid"]["angle"] = c.sudut;
        EXPECT_EQ(ada(issues(p), temuan), c.ada) << c.k << " " << c.d << " " << c.sudut;
    }
}

TEST(Issues, DamagedDocumentsRaiseTheirKind) {
    Json p = new_project();
    p.erase("water");
    EXPECT_THROW(issues(p), kavreno::KeyError);
    Json q = new_project();
    q["materials"][0]["gamma"] = "heavy";
    EXPECT_THROW(issues(q), kavreno::TypeError);
}

TEST(Issues, ModelEdgesMustRunLeftToRight) {
    const struct {
        double x_min, x_max;
        const char* temuan;  // nullptr: no finding about the edges
    } kasus[] = {
        {50.0, 40.0, "Geometry: the left edge of the model (x_min = 50) must lie left of its right edge (x_max = 40)."},
        {40.0, 40.0, "Geometry: the left edge of the model (x_min = 40) must lie left of its right edge (x_max = 40)."},
        {-2.5, -12.25,
         "Geometry: the left edge of the model (x_min = -2.5) must lie left of its right edge (x_max = -12.25)."},
        {0.0, 40.0, nullptr},
        {39.999, 40.0, nullptr},
    };
    for (const auto& k : kasus) {
        Json p = new_project();
        p["geometry"]["x_min"] = k.x_min;
        p["geometry"]["x_max"] = k.x_max;
        const auto t = issues(p);
        const auto tepi = std::count_if(t.begin(), t.end(),
                                        [](const std::string& s) { return s.rfind("Geometry: the left edge", 0) == 0; });
        if (k.temuan) {
            EXPECT_TRUE(ada(t, k.temuan)) << k.x_min << " " << k.x_max;
            EXPECT_EQ(tepi, 1);
        } else {
            EXPECT_EQ(tepi, 0) << k.x_min << " " << k.x_max;
        }
    }
}

// Finite points can still be out of all measure: a ground point at 1e308 under an
// embankment overflows every length through it. The checks name that, however much of the
// section they build, instead of passing the library's failure on.
TEST(Issues, ASectionTheLibraryCannotBuildIsAFinding) {
    Json p = example_project("slope");
    p["geometry"]["interfaces"][0]["points"][1][1] = 1e308;
    Json tanggul = Json::object();
    tanggul["type"] = "embankment";
    tanggul["material"] = p["materials"][0]["id"];
    tanggul["points"] = P({{30, 8}, {34, 10}, {38, 10}, {42, 8}});
    p["earthwork"]["items"] = Json::array({tanggul});
    for (const Cakupan c : {Cakupan::Penuh, Cakupan::Permukaan}) {
        const std::vector<std::string> t = issues(p, c);
        EXPECT_TRUE(ada(t, TEMUAN_GEOMETRI)) << (t.empty() ? "(none)" : t.back());
    }
}
