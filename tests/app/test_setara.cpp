#include "app/session.hpp"
#include "app/setara.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kavreno::app;
using kavreno::project::Json;

namespace {

Json contoh() { return kavreno::project::example_project("slope"); }

std::vector<std::string> jalan(const Json& lama, const Json& baru) {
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
        Json v;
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
                 {Json::array(), std::nullopt}};
    for (const auto& k : kasus) EXPECT_EQ(_token(k.v), k.w) << k.v.dump();
    EXPECT_EQ(_nama_titik("geometry.interfaces.1.points"), "points.1");
    EXPECT_EQ(_nama_titik("water.original"), "water.original");
    EXPECT_EQ(_nama_titik("analysis.polygon"), "polygon");
    EXPECT_EQ(_nama_titik("analysis.polygon.1"), std::nullopt);
    EXPECT_EQ(_nama_titik("geometry.interfaces.1"), std::nullopt);
    const Json rb = Json{{"name", "B"}, {"points", Json::array({Json::array({18.0, 0.0}), Json::array({20.0, 0.0}),
                                                            Json::array({20.0, 4.0})})}};
    EXPECT_EQ(_kv_baris(Json::object(), "rigid_bodies", rb), "name=\"B\" points=18.0,0.0;20.0,0.0;20.0,4.0");
    Json lama_rb = rb;
    lama_rb["points"][0][0] = 17.0;
    EXPECT_EQ(_kv_baris(Json::object(), "rigid_bodies", rb, &lama_rb), "");
}

TEST(Setara, WalkLines) {
    const Json lama = contoh();
    Json b = lama;
    b["drawing"] = Json{{"legend", true}};
    EXPECT_EQ(jalan(lama, b), (std::vector<std::string>{"set drawing.legend yes"}));
    b = lama;
    b["options"]["units"] = "US";
    b["drawing"] = Json{{"grid", 2.0}};
    const auto us = jalan(lama, b);
    EXPECT_NE(std::find(us.begin(), us.end(), "set drawing.grid 6.561679790026246"), us.end());
    b = lama;
    b["geometry"]["interfaces"][0]["points"] =
        Json::array({Json::array({0.0, 10.0}), Json::array({25.5, 10.0}), Json::array({40.0, 0.0})});
    const auto ground = jalan(lama, b);
    ASSERT_FALSE(ground.empty());
    EXPECT_EQ(ground.front(), "set points.1 0.0,10.0;25.5,10.0;40.0,0.0");
    b = lama;
    if (b["assign"].size() >= 1) {
        b["assign"][0] = "nosuchsoil00";
        EXPECT_EQ(jalan(lama, b), (std::vector<std::string>{"# assign 1 (soil not found)"}));
    }
    b = lama;
    b["reinforcement"]["anchors"].push_back(Json::object());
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
    const Json lama = contoh();
    std::vector<Json> baru;
    Json a = lama;
    a["geometry"]["interfaces"][0]["points"][1][1] = 1.25;
    baru.push_back(a);
    Json b = lama;
    b["analysis"]["circle"]["R"] = 22.5;
    b["drawing"] = Json{{"hatch", false}};
    baru.push_back(b);
    Json c = lama;
    c["options"]["units"] = "US";
    baru.push_back(c);
    Json d = lama;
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
    Json x = lama;
    x["info"]["_private"] = 1;
    x["some_new_record"] = Json{{"k", 1}};
    const auto [baris, bisa] = perintah_setara(lama, x);
    EXPECT_FALSE(bisa);
    EXPECT_NE(std::find(baris.begin(), baris.end(),
                        "# some_new_record added in the window (not expressible as one command)"),
              baris.end());
}

TEST(Setara, NormalFormComparesSoilsByName) {
    Json p = contoh();
    Json q = p;
    const std::string lama_id = q["materials"][0]["id"];
    q["materials"][0]["id"] = "aaaaaaaaaaaa";
    for (auto& v : q["assign"])
        if (v == lama_id) v = "aaaaaaaaaaaa";
    EXPECT_TRUE(sama_nilai(_normal(p), _normal(q)));
    q["drawing"] = Json{{"hatch", true}};  // a setting at its default
    EXPECT_TRUE(sama_nilai(_normal(p), _normal(q)));
    q["pictures"] = Json::array({Json{{"title", "A"}, {"png", "x"}}});
    Json r = q;
    r["pictures"][0]["png"] = "y";
    EXPECT_TRUE(sama_nilai(_normal(q), _normal(r)));
}

namespace {

// The example grown by commands: three base layers and three regions.
Json tiga_lapis() {
    const Json p = contoh();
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
    const Json lama = tiga_lapis();
    ASSERT_GE(lama["assign"].size(), 3u);
    ASSERT_EQ(lama["regions"].size(), 3u);  // the example's own and two added
    Json b = lama;
    b["assign"][2] = "nosuchsoil00";
    EXPECT_EQ(jalan(lama, b), (std::vector<std::string>{"# assign 3 (soil not found)"}));
    const auto [tak, bisa_tak] = perintah_setara(lama, b);
    EXPECT_FALSE(bisa_tak);

    b = lama;
    b["regions"][2]["points"] = Json::array({Json::array({18.0, 2.0}), Json::array({22.5, 2.0}), Json::array({20.0, 4.0})});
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
    const Json dasar = tiga_lapis();
    std::vector<Json> baru;
    auto ubah = [&](auto fn) {
        Json x = dasar;
        fn(x);
        baru.push_back(std::move(x));
    };
    ubah([](Json& x) { x["drawing"] = Json{{"legend", true}, {"grid", 2.0}}; });
    ubah([](Json& x) { x["options"]["units"] = "US"; x["drawing"] = Json{{"grid_z", 0.5}}; });
    ubah([](Json& x) { x["assign"][2] = x["assign"][0]; });
    ubah([](Json& x) { x["regions"][2]["points"][1][0] = 22.5; });
    ubah([](Json& x) { x["regions"].erase(2); });
    ubah([](Json& x) { x["regions"][0]["material"] = x["materials"][1]["id"]; });
    ubah([](Json& x) { x["analysis"]["circle"]["xc"] = 11.0; x["analysis"]["circle"]["R"] = 21.5; });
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
    const Json lama = contoh();
    Json b = lama;
    b["options"]["units"] = "US";
    b["drawing"] = Json{{"grid", 2.0}};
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
    const Json lama = s.project();
    Session t(&lama);
    ASSERT_TRUE(t.command("edit region.1 2 y=3").ok);
    const Json baru = t.project();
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

// Equality of values as a user means it (numbers by value, NaN equal to NaN, keys in any
// order), for every pairing of kinds, inside lists and records alike.
TEST(SamaNilai, EveryPairingOfKinds) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const Json nilai[] = {Json(0.0),  Json(-0.0), Json(0),    Json(0u),   Json(1.5),   Json(NaN),     Json(-NaN),
                          Json(true), Json(false), Json(1),   Json(1.0),  Json(2u),    Json(2.0),     Json("2"),
                          Json(nullptr), Json::array(), Json::object(), Json(-1), Json(1e300), Json(INFINITY)};
    // What each value means: numbers and flags by value (NaN its own class), others by dump.
    auto makna = [](const Json& j) -> std::string {
        if (j.is_number() || j.is_boolean()) {
            const double x = j.is_boolean() ? (j.get<bool>() ? 1.0 : 0.0) : j.get<double>();
            if (std::isnan(x)) return "nan";
            return "n" + std::to_string(x == 0.0 ? 0.0 : x);
        }
        return j.dump();
    };
    for (const Json& a : nilai)
        for (const Json& b : nilai) {
            const bool harap = makna(a) == makna(b);
            EXPECT_EQ(sama_nilai(a, b), harap) << a.dump() << " " << b.dump();
            EXPECT_EQ(sama_nilai(Json::array({1.0, a}), Json::array({1.0, b})), harap) << a.dump() << " " << b.dump();
            EXPECT_EQ(sama_nilai(Json{{"k", a}, {"m", 2.0}}, Json{{"m", 2.0}, {"k", b}}), harap) << a.dump() << " " << b.dump();
        }
    EXPECT_FALSE(sama_nilai(Json::array({1.0}), Json::array({1.0, 2.0})));
    EXPECT_FALSE(sama_nilai(Json::array({1.0}), Json::object()));
}

// A window edit that gives a layer or a soil polygon a soil is journalled by the word that the
// command takes for that soil: its name where the command's rule for a shared name (the last
// for a layer, the first for a polygon) takes this soil, else its identifier; it replays
// exactly.
TEST(Setara, ASoilIsJournalledByTheWordTheCommandTakesForIt) {
    struct Kasus {
        std::string nama1, nama2;
        std::string layer1, layer2;  // the words for soil 2 on layer 1 and soil 1 on layer 2
        std::string region1;         // the word for soil 2 as the material of region 1
    };
    const Kasus kasus[] = {
        {"", "", "\"\"", "id1", "id2"},
        {"Clay", "Clay", "\"Clay\"", "id1", "id2"},
        {"Clayey fill", "", "\"\"", "\"Clayey fill\"", "\"\""},
        {"Clayey fill", "Stiff clay", "\"Stiff clay\"", "\"Clayey fill\"", "\"Stiff clay\""},
    };
    for (const Kasus& k : kasus) {
        Json lama = tiga_lapis();
        lama["materials"][0]["name"] = k.nama1;
        lama["materials"][1]["name"] = k.nama2;
        const Json id1 = lama["materials"][0]["id"], id2 = lama["materials"][1]["id"];
        lama["assign"][0] = id1;
        lama["assign"][1] = id2;
        lama["regions"][0]["material"] = id1;
        auto kata = [&](const std::string& w) {
            return w == "id1" ? "\"" + id1.get<std::string>() + "\"" : w == "id2" ? "\"" + id2.get<std::string>() + "\"" : w;
        };
        Json baru = lama;
        baru["assign"][0] = id2;
        baru["assign"][1] = id1;
        baru["regions"][0]["material"] = id2;
        const auto [baris, bisa] = perintah_setara(lama, baru);
        const std::string ket = k.nama1 + "|" + k.nama2;
        EXPECT_TRUE(bisa) << ket;
        EXPECT_EQ(baris, (std::vector<std::string>{"set assign.1 " + kata(k.layer1), "set assign.2 " + kata(k.layer2),
                                                   "edit regions 1 material=" + kata(k.region1)}))
            << ket;
        Session s(&lama);
        for (const std::string& l : baris) EXPECT_TRUE(s._command(l).ok) << l;
        EXPECT_TRUE(sama_nilai(s.project(), baru)) << ket;
    }
}

namespace {

// One accepted window edit: the lines the window journals for it, proved by their replay.
void catat(const Json& lama, const Json& baru, std::vector<std::string>& jurnal) {
    const auto [baris, bisa] = perintah_setara(lama, baru);
    EXPECT_TRUE(bisa) << (baris.empty() ? std::string() : baris.back());
    jurnal.insert(jurnal.end(), baris.begin(), baris.end());
}

}  // namespace

// A journal of window edits that add soils (some without a name), rename, empty, share names,
// delete and assign them to layers and soil polygons replays to the very project the window
// made: the added soils keep the window's identifiers, and every reference finds its soil.
TEST(Setara, AWindowSessionOfSoilEditsReplaysToTheSameProject) {
    const std::vector<std::string> wujud = {"add regions points=12.0,2.0;16.0,2.0;14.0,4.0", "layer add", "layer add"};
    for (const bool dari_new : {false, true}) {
        // The window's session starts from an opened file or from a new project.
        std::vector<std::string> jurnal;
        Session n;
        if (dari_new) {
            jurnal = {"new slope"};
            jurnal.insert(jurnal.end(), wujud.begin(), wujud.end());
            for (const std::string& l : jurnal) ASSERT_TRUE(n.command(l).ok) << l;
        }
        Json p = dari_new ? n.project() : tiga_lapis();
        const Json awal = p;
        auto ubah = [&](auto fn) {
            Json baru = p;
            fn(baru);
            catat(p, baru, jurnal);
            p = std::move(baru);
        };
        auto tambah = [&](const std::string& nama) {
            ubah([&](Json& x) {
                const std::size_t k = x["materials"].size();
                x["materials"].push_back(kavreno::project::material(nama, kavreno::project::SOIL_COLORS[k % 10]));
            });
        };
        auto id = [&](std::size_t i) { return p["materials"][i]["id"]; };
        tambah("");                                                    // soil 3, unnamed
        ubah([&](Json& x) { x["assign"][0] = id(2); });                // ...on layer 1
        tambah("Clay");                                                // soil 4
        ubah([&](Json& x) { x["materials"][2]["name"] = "Clay"; });    // soil 3 renamed: two Clays
        ubah([&](Json& x) { x["assign"][1] = id(2); });                // the first Clay on layer 2
        ubah([&](Json& x) { x["regions"][0]["material"] = id(3); });   // the second Clay on region 1
        ubah([&](Json& x) { x["materials"][0]["name"] = ""; });        // soil 1 emptied
        ubah([&](Json& x) { x["assign"][2] = id(0); });                // ...on layer 3
        tambah("");                                                    // soil 5: two unnamed
        ubah([&](Json& x) { x["assign"][0] = id(4); });                // the last unnamed on layer 1
        ubah([&](Json& x) { x["regions"][0]["material"] = id(0); });   // the first unnamed on region 1
        ubah([&](Json& x) { x["materials"][2]["name"] = "Sand"; x["assign"][1] = id(3); });
        ubah([&](Json& x) { x["materials"][3]["name"] = ""; });        // three unnamed
        ubah([&](Json& x) { x["assign"][2] = id(3); });                // the middle one on layer 3
        ubah([&](Json& x) { x["materials"].erase(2); });               // Sand, used nowhere
        ASSERT_EQ(p["materials"].size(), 4u);

        Session r(dari_new ? nullptr : &awal);
        for (const std::string& l : jurnal)
            if (l.empty() || l[0] != '#') {
                const Reply y = r._command(l);
                EXPECT_TRUE(y.ok) << dari_new << " " << l << ": " << y.text;
            }
        Json harap = p;
        if (dari_new) {
            // The soils of a new project get identifiers of their own in every new project.
            std::string t = harap.dump();
            for (std::size_t i = 0; i < 2; ++i) {
                const std::string a = p["materials"][i]["id"], b = r.project()["materials"][i]["id"];
                for (std::size_t at = t.find(a); at != std::string::npos; at = t.find(a, at)) t.replace(at, a.size(), b);
            }
            harap = Json::parse(t);
        }
        EXPECT_TRUE(sama_nilai(r.project(), harap)) << dari_new << "\n" << r.project().dump() << "\n" << harap.dump();
    }
}
