#include "app/perintah.hpp"
#include "bits.hpp"
#include "geoio/geo_io.hpp"
#include "perintah_uji.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/pengaturan.hpp"
#include "project/pengguna_uji.hpp"

#include <gtest/gtest.h>

#include <cmath>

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
    // A hand-edited set with a number past the largest one is applied as it stands, one undo
    // step; the check names the number, and the run is refused by it.
    tulis(project::pengaturan::_berkas(), R"({"Bad": {"gamma_w": 1e999}, "Deep": {"fs": {"permanent": -1e999}}})");
    const struct {
        const char* nama;
        const char* jalur;  // where the number is stored
        const char* temuan;
    } rusak[] = {
        {"Bad", "/options/gamma_w", "Options: the unit weight of water (gamma_w) must be between 0.01 and 1000 kN/m\u00b3."},
        {"Deep", "/options/fs/permanent", "Options: fs.permanent is not a finite number."},
    };
    for (const auto& k : rusak) {
        Session t;
        t.new_("slope");
        const std::size_t langkah = t.undo_stack.size();
        const Reply r = t.command(std::string("settings apply ") + k.nama);
        EXPECT_TRUE(r.ok) << r.text;
        EXPECT_EQ(t.undo_stack.size(), langkah + 1);
        EXPECT_TRUE(std::isinf(t.project().at(Json::json_pointer(k.jalur)).get<double>())) << k.nama;
        EXPECT_EQ(t.command("check").data, Json::array({k.temuan})) << k.nama;
        EXPECT_EQ(t.command("run").text, k.temuan);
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

// A drawing whose points reach beyond the band of +-10,000,000 m that the model holds is
// clipped to that band, and the import says how many points and how far: the ground is the
// file's own line where it lies inside the band and the band's edge where it leaves it,
// never a line that neither the file nor the clip holds. DXF and LandXML alike.
TEST_F(Impor, ADrawingBeyondTheBandIsClippedAndSaysSo) {
    atur_pengimpor(&impor, &baca_dxf);
    struct Lepas {
        ~Lepas() { atur_pengimpor(nullptr, nullptr); }
    } lepas;
    const auto dxf = [](const std::vector<std::pair<std::string, std::string>>& pts) {
        std::string t = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n";
        for (const auto& [x, y] : pts) t += "10\n" + x + "\n20\n" + y + "\n";
        return t + "0\nENDSEC\n0\nEOF\n";
    };
    const auto landxml = [](const std::vector<std::pair<std::string, std::string>>& pts) {
        std::string t = "<?xml version=\"1.0\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\">"
                        "<Profile><ProfSurf name=\"g\"><PntList2D>";
        for (const auto& [x, y] : pts) t += x + " " + y + " ";
        return t + "</PntList2D></ProfSurf></Profile></LandXML>\n";
    };
    const std::string satu = "\nWarning: 1 point of the drawing lies beyond \u00b110,000,000 m (its farthest coordinate is ";
    const std::string akhir = "); the lines were clipped at \u00b110,000,000 m.";
    struct Kasus {
        const char* berkas;
        std::vector<std::pair<std::string, std::string>> titik;
        std::string kalimat;
        const char* tanah;  // the ground after the import, or "" when it is refused
    };
    const Kasus kasus[] = {
        // A peak far above the band: the ground runs along its top edge, as the rebuild's clip
        // of the soil gives it (1e306 overflowed the library and came back flat at 0).
        {"a.dxf", {{"0", "10"}, {"20", "1e100"}, {"40", "0"}},
         "Imported 1 soil layers and 1 interface polygons." + satu + "1e+100" + akhir,
         "[[0.0,10000000.0],[40.0,10000000.0]]"},
        {"b.dxf", {{"0", "10"}, {"20", "1e306"}, {"40", "0"}},
         "Imported 1 soil layers and 1 interface polygons." + satu + "1e+306" + akhir,
         "[[0.0,10000000.0],[40.0,10000000.0]]"},
        {"b.xml", {{"0", "10"}, {"20", "1e306"}, {"40", "0"}},
         "Imported 1 soil layers and 1 interface polygons." + satu + "1e+306" + akhir,
         "[[0.0,10000000.0],[40.0,10000000.0]]"},
        // The file's own points before the peak stay (the ground came back flat at 5).
        {"c.dxf", {{"0", "10"}, {"10", "10"}, {"20", "1e308"}, {"40", "5"}},
         "Imported 1 soil layers and 1 interface polygons." + satu + "1e+308" + akhir,
         "[[0.0,10.0],[10.0,10.0],[10.0,10000000.0],[40.0,10000000.0]]"},
        {"c.landxml", {{"0", "10"}, {"10", "10"}, {"20", "1e308"}, {"40", "5"}},
         "Imported 1 soil layers and 1 interface polygons." + satu + "1e+308" + akhir,
         "[[0.0,10.0],[10.0,10.0],[10.0,10000000.0],[40.0,10000000.0]]"},
        // A station far out: the model ends at the band (it was 1e308 m wide, its ground lost).
        {"d.dxf", {{"-1e308", "10"}, {"0", "10"}, {"40", "10"}},
         "Imported 1 soil layers and 0 interface polygons." + satu + "-1e+308" + akhir,
         "[[-10000000.0,10.0],[40.0,10.0]]"},
        {"d.xml", {{"-1e308", "10"}, {"0", "10"}, {"40", "10"}},
         "Imported 1 soil layers and 0 interface polygons." + satu + "-1e+308" + akhir,
         "[[-10000000.0,10.0],[40.0,10.0]]"},
        // A trough far below: the ground and the bottom stay within reach of the band.
        {"f.dxf", {{"0", "0"}, {"20", "-1e200"}, {"40", "0"}},
         "Imported 1 soil layers and 0 interface polygons." + satu + "-1e+200" + akhir,
         "[[0.0,-10000000.0],[40.0,-10000000.0]]"},
        // A line wholly beyond the band leaves nothing to import.
        {"e.dxf", {{"20000000", "0"}, {"30000000", "5"}},
         "No lines found to use as interfaces.\nWarning: 2 points of the drawing lie beyond \u00b110,000,000 m (the "
         "farthest coordinate is 30000000.0" + akhir,
         ""},
        {"e.xml", {{"20000000", "0"}, {"30000000", "5"}},
         "No lines found to use as interfaces.\nWarning: 2 points of the drawing lie beyond \u00b110,000,000 m (the "
         "farthest coordinate is 30000000.0" + akhir,
         ""},
    };
    for (const Kasus& k : kasus) {
        const std::string nama = k.berkas;
        tulis(jalur(nama), nama.ends_with(".dxf") ? dxf(k.titik) : landxml(k.titik));
        Session s;
        s.new_();
        const Json sebelum = s.project();
        const Reply r = s.command("import " + jalur(nama));
        EXPECT_EQ(r.text, k.kalimat) << nama;
        if (*k.tanah) {
            EXPECT_TRUE(r.ok) << nama;
            EXPECT_EQ(s.project()["geometry"]["interfaces"][0]["points"].dump(), k.tanah) << nama;
        } else {
            EXPECT_FALSE(r.ok) << nama;
            EXPECT_TRUE(s.project() == sebelum) << nama;
        }
    }
}

// A section drawn wide (survey stations two thousand kilometres apart, or clipped at the band
// of +-10,000,000 m) imports with the corners of its ground where the drawing has them, and
// its factor of safety is the one of the same section drawn 60 m wide, bit for bit. DXF and
// LandXML alike.
TEST_F(Impor, AWideSectionKeepsTheCornersOfItsGround) {
    atur_pengimpor(&impor, &baca_dxf);
    struct Lepas {
        ~Lepas() { atur_pengimpor(nullptr, nullptr); }
    } lepas;
    const auto berkas = [&](const std::string& nama, const std::string& kiri, const std::string& kanan) {
        const std::vector<std::pair<std::string, std::string>> pts{{kiri, "0"}, {"10", "0"}, {"25", "8"}, {kanan, "8"}};
        std::string t;
        if (nama.ends_with(".dxf")) {
            t = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n";
            for (const auto& [x, y] : pts) t += "10\n" + x + "\n20\n" + y + "\n";
            t += "0\nENDSEC\n0\nEOF\n";
        } else {
            t = "<?xml version=\"1.0\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\">"
                "<Profile><ProfSurf name=\"g\"><PntList2D>";
            for (const auto& [x, y] : pts) t += x + " " + y + " ";
            t += "</PntList2D></ProfSurf></Profile></LandXML>\n";
        }
        tulis(jalur(nama), t);
        Session s;
        s.new_("slope");
        const Reply r = s.command("import " + jalur(nama));
        EXPECT_TRUE(r.ok) << nama << ": " << r.text;
        EXPECT_EQ(s.command("check").text, "Ready to run.") << nama;
        return s;
    };
    for (const char* jenis : {".dxf", ".xml"}) {
        Session sempit = berkas(std::string("sempit") + jenis, "-10", "50");
        const double f = sempit.run()["F"].get<double>();
        const struct {
            const char* nama;
            const char* kiri;
            const char* kanan;
            const char* tanah;
        } kasus[] = {
            {"wide", "-1000000", "1000000", "[[-1000000.0,0.0],[10.0,0.0],[25.0,8.0],[1000000.0,8.0]]"},
            {"clipped", "-1e8", "1e8", "[[-10000000.0,0.0],[10.0,0.0],[25.0,8.0],[10000000.0,8.0]]"},
        };
        for (const auto& k : kasus) {
            const std::string nama = std::string(k.nama) + jenis;
            Session s = berkas(nama, k.kiri, k.kanan);
            EXPECT_EQ(s.project()["geometry"]["interfaces"][0]["points"].dump(), k.tanah) << nama;
            EXPECT_BITS_EQ(s.run()["F"].get<double>(), f) << nama;
        }
    }
}
