#include "app/perintah.hpp"
#include "perintah_uji.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/pengaturan.hpp"
#include "project/pengguna_uji.hpp"

#include <gtest/gtest.h>

using namespace kavreno;
using namespace kavreno::app;
using project::Json;

using test::jalan;
using test::periksa;
using Kasus = test::KasusPerintah;

class Impor : public test::FolderPengguna {};

TEST_F(Impor, GuidesAndSettings) {
    Session s;
    s.new_("slope");
    Reply r = s.command("guides");
    EXPECT_EQ(r.text, "No background drawing.");
    EXPECT_EQ(r.data, (Json{{"lines", 0}}));
    EXPECT_EQ(s.command("guides clear").text, "No background drawing to clear.");
    EXPECT_EQ(s.command("guides clear x").text, "Usage: guides [clear]");
    Json p = s.project();
    p["guides"] = Json::parse("[[[0,0],[1,1]],[[2,2],[3,3]],[[4,4],[5,5]]]");
    Session t(&p);
    t.run();
    EXPECT_EQ(t.command("guides").text, "Background drawing: 3 line(s).");
    EXPECT_EQ(t.command("GUIDES CLEAR").text, "Background drawing cleared.");
    EXPECT_TRUE(t.result.has_value());
    EXPECT_EQ(t.command("guides clear").text, "No background drawing to clear.");
    EXPECT_EQ(t.undo_stack.size(), 1u);

    r = s.command("settings");
    EXPECT_EQ(r.text, "No named settings.");
    EXPECT_EQ(r.data, Json::array());
    EXPECT_EQ(s.command("settings save").text, "Usage: settings save|apply|delete <name>");
    EXPECT_EQ(s.command("settings keep x").text, "settings [list|save <name>|apply <name>|delete <name>]");
    jalan(s, {"units US"});
    EXPECT_EQ(s.command("settings save My  US set").text, "Settings 'My US set' saved.");
    jalan(s, {"settings save Alpha", "units SI"});
    EXPECT_EQ(s.command("settings").text, "My US set\nAlpha");
    EXPECT_EQ(s.command("settings list").data, Json::array({"Alpha", "My US set"}));
    const Json geo = s.project()["geometry"];
    EXPECT_EQ(s.command("settings apply My US set").text, "Settings 'My US set' applied.");
    EXPECT_EQ(s.system(), "US");
    EXPECT_EQ(s.project()["geometry"], geo);
    EXPECT_EQ(s.command("settings apply Nope").text, "Settings 'Nope' do not exist.");
    EXPECT_EQ(s.command("settings delete Alpha").text, "Settings 'Alpha' deleted.");
    EXPECT_EQ(s.command("settings").text, "My US set");
    // A hand-edited set with a number past the largest one applies nothing.
    tulis(project::pengaturan::_berkas(), R"({"Bad": {"gamma_w": 1e999}, "Deep": {"fs": {"permanent": -1e999}}})");
    for (const char* nama : {"Bad", "Deep"}) {
        const Json sebelum = s.project();
        const std::size_t langkah = s.undo_stack.size();
        const Reply r = s.command(std::string("settings apply ") + nama);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, std::string("Settings '") + nama + "' hold an invalid value for '" +
                              (std::string(nama) == "Bad" ? "gamma_w" : "fs") + "'.");
        EXPECT_EQ(s.project(), sebelum);
        EXPECT_EQ(s.undo_stack.size(), langkah);
    }
}

TEST_F(Impor, SoilsAndDemand) {
    Session s;
    s.new_("slope");
    jalan(s, {"save " + jalur("other.kvrno")});
    jalan(s, {"new slope", "set materials.2.name Clayey fill (copy)", "run"});
    EXPECT_EQ(s.command("import soils " + jalur("other.kvrno")).text, "Soils: 4.");
    EXPECT_EQ(s.project()["materials"][2]["name"], "Clayey fill (copy) (copy)");
    EXPECT_FALSE(s.result.has_value());
    EXPECT_EQ(s.command("import soils").text, "Usage: import soils <file.kvrno>");
    EXPECT_FALSE(s.command("import soils " + jalur("missing.kvrno")).ok);

    tulis(jalur("demand.txt"), "Section length (m)\tShear at section (kN)\n0\t10\n1.5\t40\n3\t25\n");
    EXPECT_EQ(s.command("import demand " + jalur("missing.txt") + " 1").ok, false);
    EXPECT_EQ(s.command("import demand " + jalur("demand.txt") + " 1").text, "Pile number 1\u20130 expected.");
    jalan(s, {"add piles x=20 length=8"});
    EXPECT_EQ(s.command("import demand " + jalur("demand.txt") + " 1").text,
              "Pile 1: shear demand table with 3 rows (0.00\u20133.00 m).");
    const Json& pile = s.project()["reinforcement"]["piles"][0];
    EXPECT_EQ(pile["distribution"], "table");
    EXPECT_EQ(pile["demand"], Json::parse("[[0.0,10.0],[1.5,40.0],[3.0,25.0]]"));
    EXPECT_EQ(s.command("import demand x").text, "Usage: import demand <file> <pile#>");
    // Lengths are written with two fixed decimals whatever their size.
    struct Kasus {
        const char* tabel;
        const char* kalimat;
    };
    const Kasus besar[] = {
                {"1e20\t10\n1e22\t40\n", "Pile 1: shear demand table with 2 rows (100000000000000000000.00\u201310000000000000000000000.00 m)."},
        {"9999999999999998\t10\n", "Pile 1: shear demand table with 1 rows (9999999999999998.00\u20139999999999999998.00 m)."},
    };
    for (const Kasus& k : besar) {
        tulis(jalur("besar.txt"), std::string("Section length (m)\tShear at section (kN)\n") + k.tabel);
        EXPECT_EQ(s.command("import demand " + jalur("besar.txt") + " 1").text, k.kalimat) << k.tabel;
    }
    // A value past the largest number, as written or in its unit, is refused: nothing stored.
    const Kasus tak_hingga[] = {
        {"Section length (m)\tShear at section (kN)\n0\t10\n1\t1e999\n", "'1' and shear '1e999'"},
        {"Section length (m)\tShear at section (kip)\n0\t10\n1\t1e308\n", "'1' and shear '1e308'"},
        {"Section length (m)\tShear at section (kips)\n0\t10\n1\t-1e308\n", "'1' and shear '-1e308'"},
        {"Section length (mm)\tShear at section (MN)\n1e999\t1\n", "'1e999' and shear '1'"},
        {"Section length (m)\tShear at section (MN)\n0\t1\n3\t2e306\n", "'3' and shear '2e306'"},
        {"Section length (m);Shear at section (kip)\n0;10\n1;1,5e308\n", "'1' and shear '1.5e308'"},
    };
    for (const Kasus& k : tak_hingga) {
        tulis(jalur("tak.txt"), k.tabel);
        const Json sebelum = s.project();
        const std::size_t langkah = s.undo_stack.size();
        const Reply r = s.command("import demand " + jalur("tak.txt") + " 1");
        EXPECT_FALSE(r.ok) << k.tabel;
        EXPECT_TRUE(r.text.starts_with("The Shear Demand table cannot be read: the row with section length ")) << r.text;
        EXPECT_TRUE(r.text.ends_with("gives a value that is not a finite number in m and kN.")) << r.text;
        EXPECT_NE(r.text.find(k.kalimat), std::string::npos) << r.text;
        EXPECT_EQ(s.project(), sebelum) << k.tabel;
        EXPECT_EQ(s.undo_stack.size(), langkah) << k.tabel;
    }
}

// An interface import into a project held as a base box: the imported lines become the new
// section instead of being dropped by the next commit.
TEST(ImporBagian, BaseBoxRebuiltFromImport) {
    const Json lama = project::new_project();  // base-box form
    Json impor = lama;                          // what the reader gives: lines as free interfaces, old box kept
    impor["geometry"]["x_min"] = -10.0;
    impor["geometry"]["x_max"] = 50.0;
    impor["geometry"]["bottom"] = -15.0;
    impor["geometry"]["interfaces"] = Json::parse(
        R"([{"points": [[-10.0, 0.0], [10.0, 0.0], [25.0, 8.0], [50.0, 8.0]]}, {"points": [[-10.0, -3.0], [50.0, -3.0]]}])");
    impor["assign"] = Json::array({lama["assign"][0], lama["assign"][0]});
    const Json p = bagian_impor(lama, impor);
    ASSERT_TRUE(project::ada_dasar(p));
    EXPECT_EQ(p["geometry"]["base"]["top"].get<double>(), 0.0);  // the lowest ground point
    EXPECT_EQ(p["geometry"]["base"]["layers"].size(), 2u);       // 0 to -3, -3 to -15
    Session s(&p);
    s._commit(s._draft());  // the next commit keeps the imported ground
    EXPECT_EQ(s.project()["geometry"]["interfaces"][0]["points"], impor["geometry"]["interfaces"][0]["points"]);
    EXPECT_EQ(s.command("import x.dxf").text, "Importing interface files is not available in this build.");
}
