#include "dasar/errors.hpp"
#include "project/core/periksa.hpp"
#include "project/core/geometri.hpp"
#include "project/core/proyek.hpp"
#include "project/core/simpan.hpp"
#include "project/core/tahap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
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
        {[](Json& p) {  // a soil is named by its name as stored, an empty one too
             p["materials"][0]["name"] = "";
             p["materials"][0]["phi"] = 90.0;
         },
         "Materials:  friction angle must be 0\u201390\u00b0."},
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
    // A soil's name is read where a finding names the soil, and only there.
    Json r = new_project();
    r["materials"][0].erase("name");
    EXPECT_TRUE(issues(r).empty());
    r["materials"][0]["phi"] = 90.0;
    EXPECT_THROW(issues(r), kavreno::KeyError);
}

// The model edges are read in either order, the smaller being the left edge: a swapped pair
// is the same model and gives the same findings. Equal edges leave the free layers a section
// whose bottom corners share one abscissa; a base box of no width has no ground surface.
TEST(Issues, ModelEdgesInEitherOrderAndEqual) {
    const struct {
        const char* nama;
        const char* contoh;  // example project, or nullptr for a new (base-box) project
        double x_min, x_max;
        std::vector<std::string> temuan;
    } kasus[] = {
        {"free interfaces, ordered", "slope", -10.0, 50.0, {}},
        {"free interfaces, swapped", "slope", 50.0, -10.0, {}},
        {"free interfaces, equal", "slope", 50.0, 50.0, {}},
        {"water example, swapped", "water", 60.0, 0.0, {}},
        {"base box, ordered", nullptr, 0.0, 40.0, {}},
        {"base box, swapped", nullptr, 40.0, 0.0, {}},
        {"base box, swapped and negative", nullptr, -2.5, -12.25, {}},
        {"base box, equal", nullptr, 40.0, 40.0, {"Geometry: the ground surface needs at least two points."}},
    };
    for (const auto& k : kasus) {
        Json p = k.contoh ? example_project(k.contoh) : new_project();
        p["geometry"]["x_min"] = k.x_min;
        p["geometry"]["x_max"] = k.x_max;
        susun_geometri(p);
        EXPECT_EQ(issues(p), k.temuan) << k.nama;
        EXPECT_EQ(p["geometry"]["x_min"].get<double>(), k.x_min) << k.nama;  // kept as given
    }
    // Rows inside the model are held to the same edges: from the left edge to the right one.
    for (const auto& [x_min, x_max] : {std::pair{-10.0, 50.0}, std::pair{50.0, -10.0}}) {
        Json p = example_project("slope");
        p["geometry"]["x_min"] = x_min;
        p["geometry"]["x_max"] = x_max;
        p["reinforcement"]["anchors"] = Json::array({Json{{"x", 50.0}}, Json{{"x", 51.0}}});
        p["loads"]["surcharges"] = Json::array({Json{{"type", "strip"}, {"x1", -10.0}, {"x2", 20.0}}});
        EXPECT_EQ(issues(p), std::vector<std::string>{"Reinforcement: anchor 2 lies outside the model (-10 \u2013 50)."})
            << x_min;
    }
    // A swapped base box is rebuilt as the ordered one.
    Json urut = new_project(), tukar = new_project();
    urut["geometry"]["x_min"] = -12.25;
    urut["geometry"]["x_max"] = -2.5;
    tukar["geometry"]["x_min"] = -2.5;
    tukar["geometry"]["x_max"] = -12.25;
    EXPECT_EQ(susun_geometri(tukar)["geometry"]["interfaces"], susun_geometri(urut)["geometry"]["interfaces"]);
}

// Each embankment is held to the ground that the earthwork before it left (the stored
// stages' items, then the stage's own in order), and the check of all of them builds at most
// the stage's own section once, however many items the stage holds; checked again for the
// same section, it applies no item.
TEST(Issues, EarthworkIsHeldToTheGroundTheItemsBeforeItLeft) {
    const Json bukit = Json{{"type", "embankment"}, {"material", "0123456789ab"},
                            {"points", P({{5, 0}, {8, 2}, {12, 2}, {15, 0}})}};
    // Above the first ground everywhere, below the hill's top between x 6 and 14; prolonged
    // to the ground it reaches it at x 2 and 18.
    const Json rendah = Json{{"type", "embankment"}, {"material", "0123456789ab"},
                             {"points", P({{6, 0.5}, {10, 1}, {14, 0.5}})}};
    const Json satu_titik = Json{{"type", "embankment"}, {"material", "0123456789ab"}, {"points", P({{30, 1}})}};
    const Json galian = Json{{"type", "cut"}, {"points", P({{20, 1}, {25, -1}, {30, 1}})}};
    auto di_bawah = [](std::size_t k) {
        return "Stage earthwork: Earthwork " + std::to_string(k) +
               " (Embankment) runs below the ground surface; an embankment must lie on or above it.";
    };
    struct Kasus {
        const char* nama;
        Json tahap_lalu;  // the first stage's items
        Json items;       // the active (second) stage's items
        std::vector<std::size_t> rendah;
    };
    const Kasus kasus[] = {
        {"the low fill after the hill", Json::array(), Json::array({bukit, rendah}), {2}},
        // The low fill, prolonged down to the ground, covers the hill's feet.
        {"the low fill before the hill", Json::array(), Json::array({rendah, bukit}), {2}},
        {"items between them with one point or a cut", Json::array(),
         Json::array({bukit, satu_titik, galian, rendah}), {4}},
        {"the hill in the stage before", Json::array({bukit}), Json::array({rendah}), {1}},
        // A low fill after the hill is prolonged only to the hill's flanks, so the next hill
        // stands on the ground of the first.
        {"six items, every second one low",
         Json::array(),
         Json::array({bukit, rendah, bukit, rendah, bukit, rendah}),
         {2, 4, 6}},
    };
    for (const Kasus& k : kasus) {
        Json p = new_project();
        p["earthwork"]["items"] = k.tahap_lalu;
        tambah_tahap(p);
        p["earthwork"]["items"] = k.items;
        sinkron_tahap(p);
        for (bool penuh : {true, false}) {
            kosongkan_simpanan();
            const std::size_t dibangun = jumlah_bangun_penampang();
            const auto temuan = penuh ? issues(p) : issues(p, Cakupan::Permukaan);
            EXPECT_LE(jumlah_bangun_penampang() - dibangun, 1u) << k.nama;
            std::vector<std::size_t> ada_rendah;
            for (std::size_t i = 1; i <= k.items.size(); ++i)
                if (ada(temuan, di_bawah(i))) ada_rendah.push_back(i);
            EXPECT_EQ(ada_rendah, k.rendah) << k.nama;
            // A change that leaves the section's values checks again without a surface.
            Json nama = p;
            nama["info"]["name"] = "renamed";
            const std::size_t diterapkan = PenampangBertahap::jumlah_diterapkan();
            EXPECT_EQ(penuh ? issues(nama) : issues(nama, Cakupan::Permukaan), temuan) << k.nama;
            EXPECT_EQ(PenampangBertahap::jumlah_diterapkan(), diterapkan) << k.nama;
            // The section the check leaves kept is the stage's own, to the bit.
            const kavreno::engine::Polyline dipakai = permukaan_tahap(p);
            kosongkan_simpanan();
            const kavreno::engine::Polyline segar = permukaan_tahap(p);
            ASSERT_EQ(dipakai.size(), segar.size()) << k.nama;
            for (std::size_t i = 0; i < segar.size(); ++i) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(dipakai[i].x), std::bit_cast<std::uint64_t>(segar[i].x)) << k.nama;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(dipakai[i].y), std::bit_cast<std::uint64_t>(segar[i].y)) << k.nama;
            }
        }
    }
}

// Soil ids of every stage point at what exists, or a finding names what they miss. A point
// mark of an optimisation that is a whole index outside the polygon marks no point and the
// search ignores it, so it is no finding; a mark that is no whole number is one.
TEST(Issues, EveryStageAssignmentAndEveryPointMarkNamesWhatExists) {
    const auto dua_tahap = [] {
        Json p = new_project();
        tambah_tahap(p);
        pindah_tahap(p, 0);
        return p;
    };
    const auto optimasi = [](Json& p, const char* k, Json nilai) {
        p["analysis"]["surface"] = "polygonal";
        p["analysis"]["method"] = "spencer";
        p["analysis"]["mode"] = "optimization";
        p["analysis"]["polygon"] = P({{5, 0}, {20, -5}, {35, 0}});
        p["analysis"][k] = Json::array({std::move(nilai)});
    };
    const auto kembar = [](Json& p) {
        Json m = p["materials"][0];
        m["name"] = "Weak twin";
        p["materials"].push_back(m);
        return "Materials: soil 2 (Weak twin) has the identifier " + m["id"].get<std::string>() +
               " of soil 1 (Soil 1); each soil needs an identifier of its own: delete one of the two.";
    };
    struct Kasus {
        std::function<std::string(Json&)> ubah;  // the finding it must give; "" for none of these
    };
    const std::string tanda = "Analysis: the mark ";
    const Kasus kasus[] = {
        {[](Json& p) {
             p["stages"][1]["assign"] = Json::array({"0000deadbeef"});
             return std::string("Materials: layer 1 of stage 2 has no soil assigned.");
         }},
        {[](Json& p) {
             p["stages"][1]["assign"] = Json::array({nullptr});
             return std::string("Materials: layer 1 of stage 2 has no soil assigned.");
         }},
        {[](Json& p) {  // a stored stage is loaded fitted to the layers: a missing entry repeats the last
             p["geometry"]["interfaces"].push_back(Json{{"points", P({{0, -5}, {40, -5}})}});
             p["assign"].push_back(p["assign"][0]);
             return std::string();
         }},
        {[&](Json& p) { return kembar(p); }},
        {[&](Json& p) {
             pindah_tahap(p, 1);
             return kembar(p);
         }},
        {[&](Json& p) {
             optimasi(p, "fixed_points", 99);
             return std::string();
         }},
        {[&](Json& p) {
             optimasi(p, "fixed_points", -1);
             return std::string();
         }},
        {[&](Json& p) {
             optimasi(p, "fixed_points", 1e15);
             return std::string();
         }},
        {[&](Json& p) {
             optimasi(p, "x_only_points", 3);
             return std::string();
         }},
        {[&](Json& p) {
             optimasi(p, "y_only_points", 1.5);
             return tanda + "1.5 in y_only_points (Vertical only) names no point of the polygonal slip surface: marks "
                            "are whole point indices from 0, and the surface has 3 points.";
         }},
        {[&](Json& p) {
             optimasi(p, "fixed_points", 2);
             return std::string();
         }},
    };
    for (const auto& k : kasus) {
        Json p = dua_tahap();
        const std::string harap = k.ubah(p);
        const auto t = issues(p);
        std::string semua;
        for (const auto& s : t) semua += s + "\n";
        if (!harap.empty()) {
            EXPECT_TRUE(ada(t, harap)) << harap << "\n got: " << semua;
        } else {
            for (const auto& s : t) {
                EXPECT_EQ(s.rfind("Materials:", 0), std::string::npos) << s;
                EXPECT_EQ(s.rfind(tanda, 0), std::string::npos) << s;
            }
        }
    }
}

namespace {

// The slope with a ground point at 1e308 and an embankment over it.
Json tanggul_di_atas_puncak_jauh() {
    Json p = example_project("slope");
    p["geometry"]["interfaces"][0]["points"][1][1] = 1e308;
    Json tanggul = Json::object();
    tanggul["type"] = "embankment";
    tanggul["material"] = p["materials"][0]["id"];
    tanggul["points"] = P({{30, 8}, {34, 10}, {38, 10}, {42, 8}});
    p["earthwork"]["items"] = Json::array({tanggul});
    return p;
}

}  // namespace

// Finite points can still be out of all measure: a ground point at 1e308 under an
// embankment overflows every length through it. The checks name that, however much of the
// section they build, instead of passing the library's failure on.
TEST(Issues, ASectionTheLibraryCannotBuildIsAFinding) {
    const Json p = tanggul_di_atas_puncak_jauh();
    for (const Cakupan c : {Cakupan::Penuh, Cakupan::Permukaan}) {
        const std::vector<std::string> t = issues(p, c);
        EXPECT_TRUE(ada(t, TEMUAN_GEOMETRI)) << (t.empty() ? "(none)" : t.back());
    }
}

// What this thread keeps of earlier checks never changes the findings, also of a section
// that cannot be built: the earthwork findings after the embankment (here, earthwork in
// the first stage) come before the finding of the section whether or not its surfaces were
// found kept.
TEST(Issues, TheFindingsOfASectionThatCannotBeBuiltDoNotHangOnWhatIsKept) {
    const Json p = tanggul_di_atas_puncak_jauh();
    for (const Cakupan c : {Cakupan::Penuh, Cakupan::Permukaan}) {
        kosongkan_simpanan();
        const std::vector<std::string> dingin = issues(p, c);
        ASSERT_TRUE(ada(dingin, TEMUAN_GEOMETRI));
        EXPECT_EQ(issues(p, Cakupan::Penuh), dingin);
        EXPECT_EQ(issues(p, Cakupan::Permukaan), dingin);
    }
}
