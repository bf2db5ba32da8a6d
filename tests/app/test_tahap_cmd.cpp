#include "app/perintah.hpp"
#include "project/riwayat.hpp"
#include "project/pengguna_uji.hpp"

#include <gtest/gtest.h>

using namespace kavreno;
using namespace kavreno::app;
using project::Dok;

namespace {

Reply jalan(Session& s, const std::vector<std::string>& lines) {
    Reply r;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        r = s.command(lines[i]);
        if (i + 1 < lines.size()) EXPECT_TRUE(r.ok) << lines[i] << ": " << r.text;
    }
    return r;
}

struct Kasus {
    std::vector<std::string> lines;
    bool ok;
    std::string text;
};

void periksa(const std::vector<Kasus>& kasus) {
    for (const Kasus& k : kasus) {
        Session s;
        s.new_("slope");
        const Reply r = jalan(s, k.lines);
        EXPECT_EQ(r.ok, k.ok) << k.lines.back();
        EXPECT_EQ(r.text, k.text) << k.lines.back();
    }
}

}  // namespace

TEST(TahapCmd, StagesAndAnalyses) {
    periksa({
        {{"stage"}, true, "* 1: Stage 1"},
        {{"stage add", "stage add", "stage 1", "stage add"}, true, "Active stage: Stage 4 (2 of 4)."},
        {{"stage add", "stage add", "stage 2", "stage name A", "stage 1"}, true, "Active stage: Stage 1 (1 of 3)."},
        {{"stage add", "stage add", "stage delete 1"}, true, "Active stage: Stage 3 (2 of 2)."},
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
    s.run();
    jalan(s, {"stage 1"});
    EXPECT_EQ(s.undo_stack.size(), 1u);  // selecting the active stage is a step too
    EXPECT_FALSE(s.result.has_value());
    jalan(s, {"stage name " + std::string(70, 'x')});
    EXPECT_EQ(s.project()["stages"][0]["name"], std::string(60, 'x'));
}

TEST(TahapCmd, ConvertAndSeismic) {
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
    Session s;
    s.new_("slope");
    const Dok c = s.project()["analysis"]["circle"];
    jalan(s, {"convert polygon"});
    const Dok& a = s.project()["analysis"];
    EXPECT_EQ(a["polygon"].size(), 11u);
    EXPECT_EQ(a["circle"], c);
    EXPECT_EQ(a["surface"], "polygonal");
    jalan(s, {"convert circle"});
    EXPECT_NEAR(s.project()["analysis"]["circle"]["R"].get<double>(), 21.0, 1e-9);
    jalan(s, {"undo", "seismic alpha=0.25 S=1.2 kv=down"});
    EXPECT_LT(s.project()["loads"]["kv"].get<double>(), 0.0);
    EXPECT_EQ(s.project()["loads"]["earthquake"], true);
}

class Riwayat : public test::FolderPengguna {};

TEST_F(Riwayat, HistoryAndReplay) {
    ::setenv("KAVRENO_UJI_RIWAYAT", "1", 1);
    project::riwayat::AKTIF = true;
    Session s;
    s.riwayat_sumber = "cli";
    EXPECT_EQ(s.command("history").text, "The command history is empty.");
    EXPECT_EQ(s.command("replay 1").text, "History entries are numbered 1..0.");
    for (const char* l : {"new slope", "# skipped", "set analysis.method spencer", "bogus", "set analysis.method janbu"})
        s.command(l);
    EXPECT_FALSE(s.command("replay 3 -5").ok);
    Reply r = s.command("history");
    EXPECT_EQ(r.text.substr(0, 9), "    1  [C");
    EXPECT_EQ(r.data.size(), 4u);
    EXPECT_EQ(r.data[0].begin().key(), "n");
    EXPECT_EQ(s.command("history 0").data.size(), 1u);
    EXPECT_EQ(s.command("history x").text, "Usage: history [n]");
    r = s.command("replay 1-4");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.data["ran"], 3);
    EXPECT_EQ(r.text.substr(r.text.size() - 20), "\nStopped at entry 3.");
    EXPECT_EQ(r.text.substr(0, 42), "1> new slope\nNew project (slope example).\n");
    r = s.command("replay ' 2 - 2 '");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "2> set analysis.method spencer\nanalysis.method = spencer");
    EXPECT_FALSE(s.command("replay 2 x=1").ok);
    project::riwayat::AKTIF = false;
}
