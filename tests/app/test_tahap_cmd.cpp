/*
 * Runs typed commands through a Session and checks the reply text, the stored project and the undo
 * steps. The tables of cases hold a list of commands, whether success is expected and the expected
 * text, which belongs to the last command of the list. Checks that need more than the reply, such
 * as stored values, undo or the lost result, use a Session of their own below the table. The
 * history test also depends on a global switch, which it turns on at its start and off at its end.
 */
#include "app/perintah.hpp"
#include "perintah_uji.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "project/pengguna_uji.hpp"

#include <gtest/gtest.h>

using namespace kavreno;
using namespace kavreno::app;
using project::Json;

using test::jalan;
using Kasus = test::KasusPerintah;
inline void periksa(const std::vector<Kasus>& k) { test::periksa(k, true); }

TEST(TahapCmd, StagesAndAnalyses) {
    // A new stage goes right after the active one and is named by the new total: with three stages
    // and the first active, "stage add" gives Stage 4 at place 2 of 4. Deleting the active stage
    // activates the one before it, or the next one if it was the first. A word that is no
    // subcommand is read as a stage number, which is why "stage ad" ends in a number error.
    periksa({
        {{"stage"}, true, "* 1: Stage 1"},
        {{"stage add", "stage add", "stage 1", "stage add"}, true, "Active stage: Stage 4 (2 of 4)."},
        {{"stage add", "stage add", "stage 2", "stage name A", "stage 1"}, true, "Active stage: Stage 1 (1 of 3)."},
        {{"stage add", "stage add", "stage delete 1"}, true, "Active stage: Stage 3 (2 of 2)."},
        // A B C D with C active: deleting A leaves C active as stage 2; deleting C makes B active.
        {{"stage name A", "stage add", "stage name B", "stage add", "stage name C", "stage add", "stage name D",
          "stage 3", "stage delete 1"},
         true, "Active stage: C (2 of 3)."},
        {{"stage name A", "stage add", "stage name B", "stage add", "stage name C", "stage add", "stage name D",
          "stage 3", "stage delete 3"},
         true, "Active stage: B (2 of 3)."},
        {{"stage name A", "stage add", "stage name B", "stage add", "stage name C", "stage 1", "stage delete 1"}, true,
         "Active stage: B (1 of 2)."},
        {{"stage delete 1"}, false, "A project has at least one stage."},
        {{"stage add", "stage delete 0"}, false, "Stage 0 does not exist."},
        {{"stage delete"}, false, "Usage: stage delete <n>"},
        {{"stage adopt"}, false, "Usage: stage adopt water|loads|reinforcement|earthwork|assign"},
        {{"stage adopt water"}, false, "The first stage has no previous stage."},
        {{"stage add", "stage adopt analysis"}, false, "Adopt water, loads, reinforcement, earthwork or assign."},
        {{"stage ad"}, false, "invalid literal for int() with base 10: 'ad'"},
        {{"analysis add", "analysis add", "analysis delete 1"}, true, "Active analysis: Analysis 2 (2 of 2)."},
        {{"analysis add", "set analysis.method spencer", "analysis"}, true, "  1: bishop, circular\n* 2: spencer, circular"},
        {{"analysis delete 1"}, false, "A stage has at least one analysis."},
        {{"analysis 2"}, false, "Analysis 2 does not exist."},
    });
    Session s;
    s.new_("slope");
    // The run comes first so that there is a result for the stage command to discard. Neither new_
    // nor run leaves an undo step, so the single step counted below is the one from "stage 1".
    s.run();
    jalan(s, {"stage 1"});
    EXPECT_EQ(s.undo_stack.size(), 1u);  // selecting the active stage is a step too
    EXPECT_FALSE(s.result.has_value());
    // A name that is too long is cut, not refused: of 70 characters the first 60 are stored.
    jalan(s, {"stage name " + std::string(70, 'x')});
    EXPECT_EQ(s.project()["stages"][0]["name"], std::string(60, 'x'));
}

TEST(TahapCmd, ConvertAndSeismic) {
    // With R at 2, Kh = 0.25 × 1.2 / 2 = 0.15. Kv is 0.33 of that, 0.0495, and 0.5 of it, 0.075,
    // once avg is above 0.6; the value 0.6 itself still takes the lower factor. kv=down only turns
    // the sign. Keys keep their case, so s=1.2 does not count as S. One segment makes two points,
    // too few to fit a circle.
    periksa({
        {{"convert"}, false, "Usage: convert polygon [segments] | convert circle"},
        {{"convert foo"}, false, "convert polygon [segments] | convert circle"},
        {{"convert polygon 101"}, false, "The number of segments is 1 to 100."},
        {{"convert polygon 1", "convert circle"}, false,
         "A polygonal slip surface needs at least 3 points that are not on one line."},
        {{"set analysis.circle.R 3", "convert polygon"}, false, "The circle does not cut the ground surface."},
        {{"seismic alpha=0.25 S=1.2"}, true, "Kh = 0.1500, Kv = 0.0495 (EN 1998-5)."},
        {{"seismic alpha=0.25 S=1.2 kv=down"}, true, "Kh = 0.1500, Kv = -0.0495 (EN 1998-5)."},
        {{"seismic alpha=0.25 S=1.2 avg=0.6"}, true, "Kh = 0.1500, Kv = 0.0495 (EN 1998-5)."},
        {{"seismic alpha=0.25 S=1.2 avg=0.7"}, true, "Kh = 0.1500, Kv = 0.0750 (EN 1998-5)."},
        {{"seismic alpha=0.25 S=0"}, false, "EN 1998-5: \u03b1 \u2265 0, S > 0 and R > 0 are required."},
        {{"seismic alpha=0.25 s=1.2"}, false, "seismic alpha=<ag/g> S=<soil factor> [R=2] [avg=<avg/ag>] [kv=up|down]"},
        {{"seismic alpha=0.25 S=1.2 kv=side"}, false, "kv=up or kv=down."},
    });
    // Coefficients that are not finite numbers (a product past the largest number, an
    // infinite word) are refused in words, and nothing is stored.
    for (const char* c : {"seismic alpha=1e308 S=1e308", "seismic alpha=inf S=1", "seismic alpha=1 S=infinity kv=down",
                          "seismic alpha=1e200 S=1e200 R=1e-200", "seismic alpha=inf S=1 R=inf"}) {
        // Each command gets a fresh session, so an empty undo stack proves that this very command
        // stored no step. The cases reach the refusal in different ways: 1e308 × 1e308 overflows
        // to infinity, and inf / inf is not a number at all.
        Session t;
        t.new_("slope");
        // This has to be a copy; a reference would follow the project and compare it with itself.
        const Json sebelum = t.project();
        const Reply r = t.command(c);
        EXPECT_FALSE(r.ok) << c;
        EXPECT_EQ(r.text, "EN 1998-5: Kh = \u03b1 \u00d7 S / R of these values is not a finite number.") << c;
        EXPECT_EQ(t.project(), sebelum) << c;
        EXPECT_TRUE(t.undo_stack.empty()) << c;
    }
    Session s;
    s.new_("slope");
    const Json c = s.project()["analysis"]["circle"];
    jalan(s, {"convert polygon"});
    const Json& a = s.project()["analysis"];
    // Eleven points bound ten segments, the number used when none is given. The conversion leaves
    // the circle in place and only switches the surface type.
    EXPECT_EQ(a["polygon"].size(), 11u);
    EXPECT_EQ(a["circle"], c);
    EXPECT_EQ(a["surface"], "polygonal");
    jalan(s, {"convert circle"});
    // The radius is fitted to the polygon points, so it is compared with a tolerance.
    EXPECT_NEAR(s.project()["analysis"]["circle"]["R"].get<double>(), 21.0, 1e-9);
    // The undo takes back the conversion to a circle. The seismic command then stores a negative
    // kv and also switches the earthquake on.
    jalan(s, {"undo", "seismic alpha=0.25 S=1.2 kv=down"});
    EXPECT_LT(s.project()["loads"]["kv"].get<double>(), 0.0);
    EXPECT_EQ(s.project()["loads"]["earthquake"], true);
}

class RiwayatCmd : public test::FolderPengguna {};

TEST_F(RiwayatCmd, HistoryAndReplay) {
    ::setenv("KAVRENO_UJI_RIWAYAT", "1", 1);
    // The switch is global to the process, so it must be off again when the test ends. The checks
    // in between are EXPECT, which carry on after a failure; an ASSERT would return early and
    // leave history on for later tests.
    project::riwayat::AKTIF = true;
    Session s;
    s.riwayat_sumber = "cli";
    EXPECT_EQ(s.command("history").text, "The command history is empty.");
    // An empty history shows its range as 1..0.
    EXPECT_EQ(s.command("replay 1").text, "History entries are numbered 1..0.");
    for (const char* l : {"new slope", "# skipped", "set analysis.method spencer", "bogus", "set analysis.method janbu"})
        s.command(l);
    EXPECT_FALSE(s.command("replay 3 -5").ok);
    Reply r = s.command("history");
    EXPECT_EQ(r.text.substr(0, 9), "    1  [C");
    // Five lines were entered but four are kept: the comment line is left out, while the failing
    // "bogus" is stored as entry 3. The history and replay commands themselves do not appear
    // either.
    EXPECT_EQ(r.data.size(), 4u);
    EXPECT_EQ(r.data[0].begin().key(), "n");
    // A count of 0 still gives one entry.
    EXPECT_EQ(s.command("history 0").data.size(), 1u);
    EXPECT_EQ(s.command("history x").text, "Usage: history [n]");
    r = s.command("replay 1-4");
    EXPECT_FALSE(r.ok);
    // The failing entry is counted as run: entries 1 and 2 succeed, "bogus" is the third, and
    // entry 4 is not reached.
    EXPECT_EQ(r.data["ran"], 3);
    EXPECT_EQ(r.text.substr(r.text.size() - 20), "\nStopped at entry 3.");
    EXPECT_EQ(r.text.substr(0, 42), "1> new slope\nNew project (slope example).\n");
    // The quotes make the range one argument, and the blanks inside it are ignored.
    r = s.command("replay ' 2 - 2 '");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "2> set analysis.method spencer\nanalysis.method = spencer");
    EXPECT_FALSE(s.command("replay 2 x=1").ok);

    // A command too long to keep is not skipped: the replay stops at its mark, before the
    // entries after it would run on another project than the one they were made on.
    s.command("set info.name " + std::string(project::riwayat::MAKS_PERINTAH, 'n'));
    s.command("set analysis.method spencer");
    // The last two entries are now the long command, n-1, and the spencer command, n. Numbers are
    // taken from the total so that they do not depend on how many entries came before. The long
    // command has 14 characters before its 4000 letters, hence the 4014 in its mark.
    const std::int64_t n = static_cast<std::int64_t>(s.command("history 1000").data.size());
    r = s.command("replay " + std::to_string(n - 2) + "-" + std::to_string(n));
    EXPECT_FALSE(r.ok);
    // Only entry n-2 counts. Unlike "bogus" above, the shortened entry is not counted, because it
    // is never tried.
    EXPECT_EQ(r.data["ran"], 1);
    EXPECT_NE(r.text.find("> (not stored: a command of 4014 characters) set info.name nnn"), std::string::npos) << r.text;
    EXPECT_TRUE(r.text.ends_with(
        "\nThis command was longer than 4000 characters, so the history kept only its beginning; it cannot run "
        "again.\nStopped at entry " + std::to_string(n - 1) + "."))
        << r.text;
    project::riwayat::AKTIF = false;
}

TEST(GeometriCmd, RefineRowLayerCut) {
    // One refine leaves steps of 0.5 m, shown as 1.64 in feet; a second halves them to 0.25, and
    // the extra word x is not refused. "layer remove" repeats the number as typed, 02, but "layer
    // thickness" prints it as 2. A cut replaces one region by two, so it reports one added, and
    // its line has to run from one edge of the polygon to the other.
    periksa({
        {{"new", "refine", "refine x"}, true, "Grid steps: dx 0.25, dz 0.25, dR 0.25."},
        {{"new", "units US", "refine"}, true, "Grid steps: dx 1.64, dz 1.64, dR 1.64."},
        {{"row piles 1"}, false, "row anchors|nails <row> count=<n> dx=<..> dy=<..> [terrain=yes]"},
        {{"row nails"}, false, "Usage: row anchors|nails <row> count=<n> dx=<..> dy=<..> [terrain=yes]"},
        {{"row nails 1"}, false, "Row 1 does not exist."},
        {{"add nails x=20 y=4 length=8", "row nails 1 count=201"}, false, "The number of copies is 1 to 200."},
        {{"add nails x=20 y=4 length=8", "row nails 1 count=3 dx=2 dy=-1"}, true, "Added 3 nails."},
        {{"new", "layer add"}, true, "Layer 2 added."},
        {{"new", "layer add 0"}, false, "The thickness must be positive."},
        {{"new", "layer remove 1"}, false, "At least one soil layer is needed."},
        {{"new", "layer add", "layer remove 02"}, true, "Layer 02 removed."},
        {{"new", "layer add", "layer thickness 3 2"}, false, "Layer 1\u20132 and a positive thickness are needed."},
        {{"new", "layer thickness x 2"}, false,
         "layer add [thickness] | layer remove N | layer thickness N <t> | layer top <z>"},
        {{"new", "layer add", "layer thickness 02 3.5"}, true, "Layer 2: thickness 3.5 m."},
        {{"new", "layer top 1"}, true, "Top of the soil layers: 1 m."},
        {{"new", "add regions material=\"Soil 1\" points=\"5,0;35,0;35,6;5,6\"", "cut \"20,-1;20,7\""}, true,
         "Polygon cut: 1 region added (regions 2)."},
        {{"new", "cut 1 2"}, false, "cut \"x,y;x,y[;x,y\u2026]\""},
        {{"new", "cut 5,5"}, false, "Cut needs at least two points."},
        {{"new", "cut 1,50;2,50"}, false, "The line does not cut across a soil polygon; draw it from one edge to the other."},
    });
    Session s;
    s.new_("slope");
    // dx is typed in feet but x is stored in metres. Two copies are added to the first nail, so
    // the last one lies 2 × 10 ft = 6.096 m from it.
    jalan(s, {"units US", "add nails x=20 y=4 length=8", "row nails 1 count=2 dx=10"});
    const Json& n = s.project()["reinforcement"]["nails"];
    ASSERT_EQ(n.size(), 3u);
    EXPECT_NEAR(n[2]["x"].get<double>() - n[0]["x"].get<double>(), 6.096, 1e-12);
    // The first layer command turns free interfaces into the base box; undo brings them back.
    EXPECT_FALSE(s.project()["geometry"].contains("base"));
    jalan(s, {"layer add"});
    EXPECT_TRUE(s.project()["geometry"].contains("base"));
    jalan(s, {"undo"});
    EXPECT_FALSE(s.project()["geometry"].contains("base"));
}

// A stage added to a project of many anchors copies them once more; where no save could then
// write the project, even on one line, the command is refused with what makes it big, and
// nothing is stored. Saving the project as it is still works.
TEST(TahapCmd, AStageThatNoSaveCouldKeepIsRefusedAtTheCommand) {
    Json p = project::example_project("slope");
    Json& a = p["reinforcement"]["anchors"];
    // The number of anchors has to keep the project below the size limit with one stage and push
    // it above with two. The x values run from 10 to 22.375 and then repeat.
    for (int i = 0; i < 70'000; ++i)
        a.push_back(Json{{"x", 10.0 + (i % 100) * 0.125}, {"y", 2.0}, {"length", 8.0}, {"root", 4.0},
                         {"angle", 15.0}, {"spacing", 2.0}, {"force", 100.0}, {"direction", "auto"}});
    Session s(&p);
    // This is the precondition of the test: if the project were too big already, the refusal would
    // say nothing about the added stage.
    ASSERT_FALSE(project::terlalu_besar(s.project()).has_value());
    const std::size_t langkah = s.undo_stack.size();
    const app::Reply r = s.command("stage add");
    EXPECT_FALSE(r.ok);
    const std::string awal = "The project would make a file of ";
    EXPECT_TRUE(r.text.starts_with(awal)) << r.text;
    EXPECT_NE(r.text.find(" bytes even written without indentation, more than the 20000000 bytes (20 MB) that "
                          "Kavreno opens; most of it is the anchors ("),
              std::string::npos)
        << r.text;
    // The message counts the stage that was refused, so it says 2 although the project keeps one.
    EXPECT_TRUE(r.text.ends_with(" bytes, kept in each of the 2 stages). The change was not made.")) << r.text;
    // A project with a single stage may have no "stages" list at all, so both forms are accepted
    // as unchanged.
    const auto tahap = s.project().find("stages");
    EXPECT_TRUE(tahap == s.project().end() || tahap->size() == 1u);
    EXPECT_EQ(s.undo_stack.size(), langkah);
}
