#include "app/setara.hpp"
#include "project/dokumen/proyek.hpp"
#include "project/dokumen/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kavreno::app;
using kavreno::project::Dok;

namespace {

Dok contoh() { return kavreno::project::example_project("slope"); }

std::vector<std::string> jalan(const Dok& lama, const Dok& baru) {
    std::vector<std::string> out;
    const std::string sistem = baru["options"].value("units", "SI");
    PenjagaKonteks jaga(lama, sistem);
    _beda(kavreno::project::convert(lama, sistem), kavreno::project::convert(baru, sistem), "",
          kavreno::project::convert(baru, sistem), out);
    return out;
}

}  // namespace

TEST(Setara, Words) {
    const struct {
        Dok v;
        std::optional<std::string> w;
    } kasus[] = {{true, "yes"},
                 {false, "no"},
                 {0, "0"},
                 {-3, "-3"},
                 {2.0, "2.0"},
                 {1e-05, "1e-05"},
                 {0.0001, "0.0001"},
                 {1e15, "1000000000000000.0"},
                 {1e16, "1e+16"},
                 {0.1 + 0.2, "0.30000000000000004"},
                 {std::numeric_limits<double>::infinity(), std::nullopt},
                 {"", "\"\""},
                 {"a b\\c#", "\"a b\\c#\""},
                 {"say \"hi\"", "'say \"hi\"'"},
                 {"it's \"x\"", std::nullopt},
                 {nullptr, std::nullopt},
                 {Dok::array(), std::nullopt}};
    for (const auto& k : kasus) EXPECT_EQ(_token(k.v), k.w) << k.v.dump();
    EXPECT_EQ(_nama_titik("geometry.interfaces.1.points"), "points.1");
    EXPECT_EQ(_nama_titik("water.original"), "water.original");
    EXPECT_EQ(_nama_titik("analysis.polygon"), "polygon");
    EXPECT_EQ(_nama_titik("analysis.polygon.1"), std::nullopt);
    EXPECT_EQ(_nama_titik("geometry.interfaces.1"), std::nullopt);
    const Dok rb = Dok{{"name", "B"}, {"points", Dok::array({Dok::array({18.0, 0.0}), Dok::array({20.0, 0.0}),
                                                            Dok::array({20.0, 4.0})})}};
    EXPECT_EQ(_kv_baris(Dok::object(), "rigid_bodies", rb), "name=\"B\" points=18.0,0.0;20.0,0.0;20.0,4.0");
    Dok lama_rb = rb;
    lama_rb["points"][0][0] = 17.0;
    EXPECT_EQ(_kv_baris(Dok::object(), "rigid_bodies", rb, &lama_rb), "");
}

TEST(Setara, WalkLines) {
    const Dok lama = contoh();
    Dok b = lama;
    b["drawing"] = Dok{{"legend", true}};
    EXPECT_EQ(jalan(lama, b), (std::vector<std::string>{"set drawing.legend yes"}));
    b = lama;
    b["options"]["units"] = "US";
    b["drawing"] = Dok{{"grid", 2.0}};
    const auto us = jalan(lama, b);
    EXPECT_NE(std::find(us.begin(), us.end(), "set drawing.grid 6.561679790026246"), us.end());
    b = lama;
    b["geometry"]["interfaces"][0]["points"] =
        Dok::array({Dok::array({0.0, 10.0}), Dok::array({25.5, 10.0}), Dok::array({40.0, 0.0})});
    const auto ground = jalan(lama, b);
    ASSERT_FALSE(ground.empty());
    EXPECT_EQ(ground.front(), "set points.1 0.0,10.0;25.5,10.0;40.0,0.0");
    b = lama;
    if (b["assign"].size() >= 1) {
        b["assign"][0] = "nosuchsoil00";
        EXPECT_EQ(jalan(lama, b), (std::vector<std::string>{"# assign 1 (soil not found)"}));
    }
    b = lama;
    b["reinforcement"]["anchors"].push_back(Dok::object());
    {
        // A row as a bare "add anchors" makes it.
        Session s(&lama);
        ASSERT_TRUE(s._command("add anchors").ok);
        const auto [baris, bisa] = perintah_setara(lama, s.project());
        EXPECT_TRUE(bisa);
        EXPECT_EQ(baris, (std::vector<std::string>{"add anchors"}));
    }
    EXPECT_EQ(perintah_setara(lama, lama), (std::pair<std::vector<std::string>, bool>{{}, true}));
}

TEST(Setara, ReplayProvesTheEdits) {
    const Dok lama = contoh();
    std::vector<Dok> baru;
    Dok a = lama;
    a["geometry"]["interfaces"][0]["points"][1][1] = 1.25;
    baru.push_back(a);
    Dok b = lama;
    b["analysis"]["circle"]["R"] = 22.5;
    b["drawing"] = Dok{{"hatch", false}};
    baru.push_back(b);
    Dok c = lama;
    c["options"]["units"] = "US";
    baru.push_back(c);
    Dok d = lama;
    d["materials"][0]["c"] = 7.5;
    baru.push_back(d);
    for (std::size_t i = 0; i < baru.size(); ++i) {
        const auto [baris, bisa] = perintah_setara(lama, baru[i]);
        EXPECT_TRUE(bisa) << i;
        Session s(&lama);
        for (const std::string& l : baris)
            if (l.empty() || l[0] != '#') { EXPECT_TRUE(s._command(l).ok) << l; }
        EXPECT_TRUE(sama_nilai(_normal(s.project()), _normal(baru[i]))) << i;
    }
    // A change no command makes is reported as not replayed exactly.
    Dok x = lama;
    x["info"]["_private"] = 1;
    x["some_new_record"] = Dok{{"k", 1}};
    const auto [baris, bisa] = perintah_setara(lama, x);
    EXPECT_FALSE(bisa);
    EXPECT_NE(std::find(baris.begin(), baris.end(),
                        "# some_new_record added in the window (not expressible as one command)"),
              baris.end());
}

TEST(Setara, NormalFormComparesSoilsByName) {
    Dok p = contoh();
    Dok q = p;
    const std::string lama_id = q["materials"][0]["id"];
    q["materials"][0]["id"] = "aaaaaaaaaaaa";
    for (auto& v : q["assign"])
        if (v == lama_id) v = "aaaaaaaaaaaa";
    EXPECT_TRUE(sama_nilai(_normal(p), _normal(q)));
    q["drawing"] = Dok{{"hatch", true}};  // a setting at its default
    EXPECT_TRUE(sama_nilai(_normal(p), _normal(q)));
    q["pictures"] = Dok::array({Dok{{"title", "A"}, {"png", "x"}}});
    Dok r = q;
    r["pictures"][0]["png"] = "y";
    EXPECT_TRUE(sama_nilai(_normal(q), _normal(r)));
}

namespace {

// The example grown by commands: three base layers and three regions.
Dok tiga_lapis() {
    const Dok p = contoh();
    Session s(&p);
    for (const char* l : {"add regions points=12.0,2.0;16.0,2.0;14.0,4.0",
                          "add regions points=18.0,2.0;22.0,2.0;20.0,4.0",
                          "layer add", "layer add"}) {
        const Reply r = s._command(l);
        EXPECT_TRUE(r.ok) << l << ": " << r.text;
    }
    return s.project();
}

}  // namespace

TEST(Setara, WalkNotesAndRowPoints) {
    const Dok lama = tiga_lapis();
    ASSERT_GE(lama["assign"].size(), 3u);
    ASSERT_EQ(lama["regions"].size(), 3u);  // the example's own and two added
    Dok b = lama;
    b["assign"][2] = "nosuchsoil00";
    EXPECT_EQ(jalan(lama, b), (std::vector<std::string>{"# assign 3 (soil not found)"}));
    const auto [tak, bisa_tak] = perintah_setara(lama, b);
    EXPECT_FALSE(bisa_tak);

    b = lama;
    b["regions"][2]["points"] = Dok::array({Dok::array({18.0, 2.0}), Dok::array({22.5, 2.0}), Dok::array({20.0, 4.0})});
    const std::vector<std::string> dua{"# edit regions 3 (not expressible)", "set region.3 18.0,2.0;22.5,2.0;20.0,4.0"};
    EXPECT_EQ(jalan(lama, b), dua);
    // The note is dropped by the minimising pass; the point line alone proves the edit.
    const auto [baris, bisa] = perintah_setara(lama, b);
    EXPECT_TRUE(bisa);
    EXPECT_EQ(baris, (std::vector<std::string>{dua[1]}));
}

// For every edited fixture the replay is proved, and running the returned lines on the old
// project gives the new one in normal form.
TEST(Setara, ReplayPropertyOverFixtures) {
    const Dok dasar = tiga_lapis();
    std::vector<Dok> baru;
    auto ubah = [&](auto fn) {
        Dok x = dasar;
        fn(x);
        baru.push_back(std::move(x));
    };
    ubah([](Dok& x) { x["drawing"] = Dok{{"legend", true}, {"grid", 2.0}}; });
    ubah([](Dok& x) { x["options"]["units"] = "US"; x["drawing"] = Dok{{"grid_z", 0.5}}; });
    ubah([](Dok& x) { x["assign"][2] = x["assign"][0]; });
    ubah([](Dok& x) { x["regions"][2]["points"][1][0] = 22.5; });
    ubah([](Dok& x) { x["regions"].erase(2); });
    ubah([](Dok& x) { x["regions"][0]["material"] = x["materials"][1]["id"]; });
    ubah([](Dok& x) { x["analysis"]["circle"]["xc"] = 11.0; x["analysis"]["circle"]["R"] = 21.5; });
    for (std::size_t i = 0; i < baru.size(); ++i) {
        const auto [baris, bisa] = perintah_setara(dasar, baru[i]);
        EXPECT_TRUE(bisa) << i;
        Session s(&dasar);
        for (const std::string& l : baris)
            if (l.empty() || l[0] != '#') { EXPECT_TRUE(s._command(l).ok) << i << ": " << l; }
        EXPECT_TRUE(sama_nilai(_normal(s.project()), _normal(baru[i]))) << i;
        EXPECT_FALSE(KONTEKS().lama.has_value());
    }
}

TEST(Setara, WalkWordsOfTheIssue) {
    const Dok lama = contoh();
    Dok b = lama;
    b["options"]["units"] = "US";
    b["drawing"] = Dok{{"grid", 2.0}};
    const auto [baris, bisa] = perintah_setara(lama, b);
    EXPECT_TRUE(bisa);
    EXPECT_EQ(baris, (std::vector<std::string>{"units US", "set drawing.grid 6.561679790026246"}));
    // The context is empty again also when the walk fails.
    try {
        std::vector<std::string> out;
        PenjagaKonteks jaga(lama, "SI");
        throw std::runtime_error("walk failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(KONTEKS().lama.has_value());
    EXPECT_FALSE(KONTEKS().sistem.has_value());
}

TEST(Setara, ABaseBoxSectionIsExpressedByItsInputsNotItsDerivedLines) {
    // A new project's base box with one soil polygon; the window moves a polygon vertex.
    Session s;
    ASSERT_TRUE(s.command("add regions points=\"0,0;5,2;40,2;40,0\"").ok);
    const Dok lama = s.project();
    Session t(&lama);
    ASSERT_TRUE(t.command("edit region.1 2 y=3").ok);
    const Dok baru = t.project();
    ASSERT_NE(baru["geometry"]["interfaces"], lama["geometry"]["interfaces"]);
    const auto [baris, bisa] = perintah_setara(lama, baru);
    EXPECT_TRUE(bisa);
    for (const std::string& l : baris) {
        EXPECT_EQ(l.find("points.1"), std::string::npos) << l;
        EXPECT_EQ(l.find("geometry."), std::string::npos) << l;
    }
    Session u(&lama);
    for (const std::string& l : baris) EXPECT_TRUE(u.command(l).ok) << l;
    EXPECT_TRUE(sama_nilai(_normal(u.project()), _normal(baru)));
}
