/*
 * Exercises the two nested lists of a project: stages, and the analyses within a stage. The active
 * stage and analysis are edited at the top level of the document, while "stages" and "analyses"
 * hold stored copies, with "stage" and "analysis_no" as indices from 0. An edit reaches its stored
 * copy only at a synchronisation, which adding and switching also perform; switching then loads
 * the chosen copy to the top level. The pastikan functions create a missing list and clamp the
 * index, but do not reload the top level. Many checks therefore look at both places.
 */
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kavreno::test::pesan;
using namespace kavreno::project;

namespace {

// A project whose active stage holds analyses tagged A, B, C, with the given one active.
Json tiga_analisis(int aktif) {
    // Adding copies the active analysis behind itself and makes the copy active, so each tag set
    // afterwards belongs to the newest entry. The tag C is still only at the top level until
    // pindah_analisis stores it.
    Json p = new_project();
    p["analysis"]["tag"] = "A";
    tambah_analisis(p);
    p["analysis"]["tag"] = "B";
    tambah_analisis(p);
    p["analysis"]["tag"] = "C";
    pindah_analisis(p, aktif);
    return p;
}

// Reads the stored entries, not the top level, so an edit that has not been synchronised does not
// show in the result.
std::string tag_daftar(const Json& p) {
    std::string s;
    for (const auto& a : p["analyses"]) s += a["tag"].get<std::string>();
    return s;
}

// A project with stages named A, B, C (Kh 0.1, 0.2, 0.3), the given one active.
Json tiga_tahap(int aktif) {
    Json p = new_project();
    // The list must exist before an entry can be named. Names are written straight into the stored
    // entry, whereas kh is set at the top level and reaches its entry with the next add or switch.
    pastikan_tahap(p);
    p["stages"][0]["name"] = "A";
    p["loads"]["kh"] = 0.1;
    tambah_tahap(p);
    p["stages"][1]["name"] = "B";
    p["loads"]["kh"] = 0.2;
    tambah_tahap(p);
    p["stages"][2]["name"] = "C";
    p["loads"]["kh"] = 0.3;
    pindah_tahap(p, aktif);
    return p;
}

// Joins the names in list order, so one text shows both which stages are left and where they
// stand.
std::string nama_daftar(const Json& p) {
    std::string s;
    for (const auto& e : p["stages"]) s += e["name"].get<std::string>();
    return s;
}

}  // namespace

TEST(Analisis, EnsureCreatesAndClamps) {
    Json p = new_project();
    // Asking for the name is enough to create the list, as the size on the next line shows.
    EXPECT_EQ(nama_analisis(p), "Analysis 1");
    ASSERT_EQ(p["analyses"].size(), 1u);
    EXPECT_EQ(p["analyses"][0], p["analysis"]);
    EXPECT_EQ(p["analysis_no"], 0);

    p["analyses"] = Json::array();
    pastikan_analisis(p);
    EXPECT_EQ(p["analyses"].size(), 1u);

    Json q = tiga_analisis(0);
    struct Kasus {
        Json simpan;
        int harap;
    };
    // With three entries the valid indices are 0 to 2: 7 falls to 2 and -3 rises to 0. A real is
    // truncated, 1.9 to 1, and true counts as 1; the result is stored as an integer.
    const Kasus kasus[] = {{7, 2}, {-3, 0}, {1.9, 1}, {true, 1}};
    for (const auto& k : kasus) {
        Json r = q;
        r["analysis_no"] = k.simpan;
        pastikan_analisis(r);
        EXPECT_EQ(r["analysis_no"], k.harap) << k.simpan;
        EXPECT_TRUE(r["analysis_no"].is_number_integer());
        EXPECT_EQ(r["analysis"]["tag"], "A");  // not reloaded
    }
    // The clamped slot receives the top level at the next synchronisation.
    Json r = q;
    // The index 7 becomes 2 while the top level still holds A, so the third entry, C, is
    // overwritten and the tags read ABA.
    r["analysis_no"] = 7;
    sinkron_analisis(r);
    EXPECT_EQ(tag_daftar(r), "ABA");
}

TEST(Analisis, DeleteKeepsTheRightOneActive) {
    struct Kasus {
        int aktif;
        int hapus;
        const char* sisa;
        int no;
        const char* tag;
    };
    // Deleting an entry before the active one lowers the index by one, so the same analysis stays
    // active: with C active at 2, removing A leaves C at 1. Deleting the active one selects the
    // entry before it, or the new first entry when it was the first.
    const Kasus kasus[] = {
        {1, 0, "BC", 0, "B"}, {1, 1, "AC", 0, "A"}, {1, 2, "AB", 1, "B"}, {0, 0, "BC", 0, "B"}, {2, 0, "BC", 1, "C"},
    };
    for (const auto& k : kasus) {
        Json p = tiga_analisis(k.aktif);
        hapus_analisis(p, k.hapus);
        EXPECT_EQ(tag_daftar(p), k.sisa) << k.aktif << k.hapus;
        EXPECT_EQ(p["analysis_no"], k.no) << k.aktif << k.hapus;
        EXPECT_EQ(p["analysis"]["tag"], k.tag) << k.aktif << k.hapus;
    }
    Json p = tiga_analisis(1);
    // Messages count from 1, so index -1 is reported as analysis 0 and index 3 as analysis 4.
    EXPECT_EQ(pesan([&] { hapus_analisis(p, -1); }), "Analysis 0 does not exist.");
    EXPECT_EQ(pesan([&] { hapus_analisis(p, 3); }), "Analysis 4 does not exist.");
    EXPECT_EQ(pesan([&] { pindah_analisis(p, -1); }), "Analysis 0 does not exist.");
    EXPECT_EQ(pesan([&] { pindah_analisis(p, 3); }), "Analysis 4 does not exist.");
    EXPECT_EQ(tag_daftar(p), "ABC");
    Json satu = new_project();
    // The check for the last remaining analysis comes before the range check, so even index 5
    // gives this message.
    EXPECT_EQ(pesan([&] { hapus_analisis(satu, 5); }), "A stage has at least one analysis.");
}

TEST(Analisis, AddInsertsAfterTheActiveAndEditsSurviveSwitching) {
    Json p = tiga_analisis(0);
    tambah_analisis(p);
    EXPECT_EQ(tag_daftar(p), "AABC");
    EXPECT_EQ(p["analysis_no"], 1);
    EXPECT_EQ(nama_analisis(p), "Analysis 2");
    p["analysis"]["method"] = "spencer";
    // Leaving entry 1 stores the new method there, and coming back loads it again. Entry 0, from
    // which entry 1 was copied, keeps its own.
    pindah_analisis(p, 3);
    EXPECT_EQ(p["analysis"]["tag"], "C");
    pindah_analisis(p, 1);
    EXPECT_EQ(p["analysis"]["method"], "spencer");
    EXPECT_EQ(p["analyses"][0]["method"], "bishop");
    // Nothing is shared between the top level and the list.
    p["analysis"]["restrictions"].push_back(1);
    EXPECT_TRUE(p["analyses"][1]["restrictions"].empty());
}

TEST(Tahap, EnsureMakesStageOneAndClamps) {
    Json p = new_project();
    EXPECT_EQ(nama_tahap(p), "Stage 1");
    ASSERT_EQ(p["stages"].size(), 1u);
    const Json& e = p["stages"][0];
    std::vector<std::string> k;
    for (const auto& [n, v] : e.items()) k.push_back(n);
    EXPECT_EQ(k, (std::vector<std::string>{"name", "water", "loads", "reinforcement", "analysis", "earthwork", "assign",
                                           "analyses", "analysis_no"}));
    EXPECT_EQ(e["water"], p["water"]);
    EXPECT_EQ(p["stage"], 0);

    Json q = tiga_tahap(0);
    // A missing index is taken as the first stage.
    q.erase("stage");
    pastikan_tahap(q);
    EXPECT_EQ(q["stage"], 0);
    q = tiga_tahap(0);
    // Two stages remain, so 5 is clamped to 1. The top level still carries the kh of A, and the
    // synchronisation writes that 0.1 over the 0.2 of B.
    q["stages"].erase(2);
    q["stage"] = 5;
    pastikan_tahap(q);
    EXPECT_EQ(q["stage"], 1);
    EXPECT_EQ(q["loads"]["kh"], 0.1);  // not reloaded
    sinkron_tahap(q);
    EXPECT_EQ(q["stages"][1]["loads"]["kh"], 0.1);
    // The name is looked up with the clamped index, so -2 gives the first stage.
    q["stage"] = -2;
    EXPECT_EQ(nama_tahap(q), "A");
    q["stages"][0]["name"] = "";
    EXPECT_EQ(nama_tahap(q), "Stage 1");
}

TEST(Tahap, AssignmentIsFittedToLayersAndSoils) {
    Json p = new_project();
    const Json a = material("A"), b = material("B");
    p["materials"] = Json::array({a, b});
    // Only the number of interfaces matters to the fitting, so copies of one line will do.
    auto lapis = [&](int n) {
        Json ifs = Json::array();
        for (int i = 0; i < n; ++i) ifs.push_back(p["geometry"]["interfaces"][0]);
        return ifs;
    };
    const Json A = a["id"], B = b["id"];
    struct Kasus {
        int n;
        Json simpan;
        Json harap;
    };
    // A list that is too long is cut at the number of layers, and a single entry is repeated until
    // they are filled. The first soil is used only when the list is empty; zero layers give an
    // empty list.
    const Kasus kasus[] = {
        {3, Json::array({B}), Json::array({B, B, B})},
        // An id that names no soil (or none) stays for the checks to name: never the first soil.
        {2, Json::array({"gone00000000", B}), Json::array({"gone00000000", B})},
        {2, Json::array({B, A, B, A}), Json::array({B, A})},
        {2, Json::array({nullptr}), Json::array({nullptr, nullptr})},
        {2, Json::array(), Json::array({A, A})},
        {0, Json::array({A, B}), Json::array()},
    };
    for (const auto& k : kasus) {
        p["geometry"]["interfaces"] = lapis(k.n);
        EXPECT_EQ(_pas_assign(p, k.simpan), k.harap) << k.simpan;
    }
    // Without soils there is no first one to fall back on: a given id is kept and repeated, and an
    // empty list is filled with null.
    p["materials"] = Json::array();
    p["geometry"]["interfaces"] = lapis(2);
    EXPECT_EQ(_pas_assign(p, Json::array({A})), Json::array({A, A}));
    EXPECT_EQ(_pas_assign(p, Json::array()), Json::array({nullptr, nullptr}));
}

TEST(Tahap, AddInsertsACopyWithoutEarthwork) {
    Json p = tiga_tahap(0);
    p["earthwork"]["items"].push_back(Json::object());
    tambah_tahap(p);
    // The new stage stands second but is called Stage 4, because the number follows the count of
    // stages and not the position.
    EXPECT_EQ(nama_daftar(p), "AStage 4BC");
    EXPECT_EQ(p["stage"], 1);
    EXPECT_TRUE(p["earthwork"]["items"].empty());
    EXPECT_EQ(p["loads"]["kh"], 0.1);
    EXPECT_EQ(p["analyses"], p["stages"][0]["analyses"]);
    // The item was added at the top level only; adding the stage stored it in the first entry
    // before clearing the copy's list.
    EXPECT_EQ(p["stages"][0]["earthwork"]["items"].size(), 1u);
}

TEST(Tahap, DeleteKeepsTheRightStageActive) {
    struct Kasus {
        int aktif;
        int hapus;
        const char* sisa;
        int no;
        double kh;
    };
    // The kh column shows which stage was loaded to the top level. After {1, 1} it is 0.1, from A
    // before the deleted stage; after {0, 0} it is 0.2, from B, which moved to the front. After
    // {2, 0} stage C stays active with 0.3 at index 1.
    const Kasus kasus[] = {
        {1, 1, "AC", 0, 0.1}, {1, 0, "BC", 0, 0.2}, {2, 0, "BC", 1, 0.3}, {2, 1, "AC", 1, 0.3},
        {0, 2, "AB", 0, 0.1}, {0, 0, "BC", 0, 0.2}, {2, 2, "AB", 1, 0.2},
    };
    for (const auto& k : kasus) {
        Json p = tiga_tahap(k.aktif);
        hapus_tahap(p, k.hapus);
        EXPECT_EQ(nama_daftar(p), k.sisa) << k.aktif << k.hapus;
        EXPECT_EQ(p["stage"], k.no) << k.aktif << k.hapus;
        EXPECT_EQ(p["loads"]["kh"], k.kh) << k.aktif << k.hapus;
    }
    Json p = tiga_tahap(1);
    EXPECT_EQ(pesan([&] { hapus_tahap(p, -1); }), "Stage 0 does not exist.");
    EXPECT_EQ(pesan([&] { hapus_tahap(p, 3); }), "Stage 4 does not exist.");
    EXPECT_EQ(pesan([&] { pindah_tahap(p, 3); }), "Stage 4 does not exist.");
    EXPECT_EQ(nama_daftar(p), "ABC");
    Json satu = new_project();
    // Index 0 exists here, so the refusal rests on the number of stages alone.
    EXPECT_EQ(pesan([&] { hapus_tahap(satu, 0); }), "A project has at least one stage.");
}

TEST(Tahap, AdoptFromThePreviousStage) {
    Json p = tiga_tahap(1);
    const Json b = material("B");
    p["materials"].push_back(b);
    // The previous stage names one soil while the geometry gets a second interface, so the adopted
    // list has to be fitted: one id becomes two.
    p["stages"][0]["assign"] = Json::array({b["id"]});
    p["geometry"]["interfaces"].push_back(p["geometry"]["interfaces"][0]);
    adopsi_tahap(p, "assign");
    EXPECT_EQ(p["assign"], Json::array({b["id"], b["id"]}));
    // Adopting updates the stored entry of the active stage too, without a separate
    // synchronisation.
    EXPECT_EQ(p["stages"][1]["assign"], p["assign"]);
    adopsi_tahap(p, "loads");
    EXPECT_EQ(p["loads"]["kh"], 0.1);

    const Json sebelum = p;
    // A stage does store its analysis, yet it cannot be adopted; geometry belongs to the whole
    // project.
    EXPECT_EQ(pesan([&] { adopsi_tahap(p, "analysis"); }), "Adopt water, loads, reinforcement, earthwork or assign.");
    EXPECT_EQ(pesan([&] { adopsi_tahap(p, "geometry"); }), "Adopt water, loads, reinforcement, earthwork or assign.");
    EXPECT_EQ(p, sebelum);

    Json q = tiga_tahap(0);
    q["water"]["ru"] = 0.5;
    EXPECT_EQ(pesan([&] { adopsi_tahap(q, "water"); }), "The first stage has no previous stage.");
    EXPECT_EQ(q["stages"][0]["water"]["ru"], 0.5);  // synchronised before the refusal
}

TEST(Tahap, EntriesAreCopiesOfTheirOwn) {
    Json p = tiga_tahap(0);
    // An entry without this field receives the top-level value, as a copy.
    p["stages"][1].erase("assign");
    const Json top_assign = p["assign"];
    pastikan_tahap(p);
    EXPECT_EQ(p["stages"][1]["assign"], top_assign);
    p["water"]["ru"] = 0.25;
    // Before a synchronisation not even the active entry knows the new ru; the switch below stores
    // 0.25 in the first entry and loads the third, with its own 0.0.
    for (const auto& e : p["stages"]) EXPECT_EQ(e["water"]["ru"], 0.0);
    pindah_tahap(p, 2);
    EXPECT_EQ(p["stages"][0]["water"]["ru"], 0.25);
    EXPECT_EQ(p["water"]["ru"], 0.0);
    EXPECT_EQ(p["loads"]["kh"], 0.3);
}

// A soil id that names no soil, in the active stage or a stored one, survives every
// synchronisation: a save, a switch away and back, adding a stage. The checks name it; a
// silent first soil would let a refused project run with a soil nobody chose.
TEST(Tahap, AnIdThatNamesNoSoilIsNeverReplaced) {
    const Json hilang = "0000deadbeef";
    struct Kasus {
        int tahap;  // the stage whose layer names no soil
        const char* langkah;
    };
    const Kasus kasus[] = {{0, "sync"}, {1, "sync"}, {0, "switch"}, {1, "switch"}, {1, "add"}, {2, "delete"}};
    for (const Kasus& k : kasus) {
        Json p = tiga_tahap(0);
        // The active stage must be changed at the top level: a change in its stored entry would be
        // overwritten by the next synchronisation.
        if (k.tahap == 0) p["assign"][0] = hilang;
        else p["stages"][static_cast<std::size_t>(k.tahap)]["assign"][0] = hilang;
        const std::string langkah = k.langkah;
        if (langkah == "sync") sinkron_tahap(p);
        // The tour 1, 2, 0 loads and stores the stages in turn and ends at the one it started
        // from.
        if (langkah == "switch")
            for (int t : {1, 2, 0}) pindah_tahap(p, t);
        if (langkah == "add") tambah_tahap(p);
        if (langkah == "delete") hapus_tahap(p, 1);
        sinkron_tahap(p);
        bool ada_hilang = false;
        // Adding or deleting a stage shifts the later entries, so the id is searched for in the
        // whole list and not at its old index.
        for (const auto& e : p["stages"]) ada_hilang = ada_hilang || e["assign"][0] == hilang;
        EXPECT_TRUE(ada_hilang) << k.tahap << " " << langkah;
        const bool aktif_hilang = p["assign"][0] == hilang;
        // After the synchronisation the top level and the active entry must agree on whether the
        // first layer has the unknown id.
        EXPECT_EQ(aktif_hilang, p["stages"][p["stage"].get<std::size_t>()]["assign"][0] == hilang) << langkah;
    }
}
