// Edge cases of numbers at every door: a soil's piezometric-surface number is a number like
// any other (kept as given, read as the surface it truncates to), an edit is refused for
// every finding the check would give, a point mark and a whole number out of range are told
// as they are; a random record of an older file keeps the keys it lacks, and the search and
// its report name the one they miss; a write that fails on a full disk is told in the
// operating system's own words; and the commands' own rules (findings, faults, results, batch,
// set, delete, settings). Each row holds the rule in words against what the program answers.
#include "app/mcp_alat.hpp"
#include "app/session.hpp"
#include "bits.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/konversi.hpp"
#include "project/core/kotak.hpp"
#include "project/core/periksa.hpp"
#include "project/core/proyek.hpp"
#include "project/core/teks_angka.hpp"
#include "project/folder_uji.hpp"
#include "project/pengguna/pengaturan.hpp"
#include "project/pengguna_uji.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

using namespace kavreno;
using namespace kavreno::app;
using project::Json;

namespace {

class KasusTepi : public test::FolderUji {};

// The slope example with one piezometric surface of two points.
Session lereng_piezo() {
    Session s;
    s.new_("slope");
    EXPECT_TRUE(s.command("add piezo_surfaces name=P1").ok);
    EXPECT_TRUE(s.command("set piezo.1 0,5;60,5").ok);
    return s;
}

// A reply and the value it left at a soil's "piezo", as one text.
std::string jawab_dan_piezo(Session& s, const std::string& baris, std::size_t soil = 0) {
    const Reply r = s.command(baris);
    const Json& m = s.project()["materials"];
    return r.text + " | " + (soil < m.size() ? m[soil]["piezo"].dump() : std::string("(no such soil)"));
}

// The findings of a project, one a line.
std::string temuan(const Json& p) {
    std::string t;
    for (const std::string& f : project::issues(p)) t += f + "\n";
    return t;
}

// The polygonal optimisation of the slope example with one point mark.
Json tanda(const char* daftar, Json nilai) {
    Json p = project::example_project("slope");
    p["analysis"]["surface"] = "polygonal";
    p["analysis"]["mode"] = "optimization";
    p["analysis"]["method"] = "spencer";
    p["analysis"]["polygon"] = Json::parse("[[10.0, 0.0], [20.0, -3.0], [30.0, 2.0], [38.0, 8.0]]");
    p["analysis"][daftar] = Json::array({std::move(nilai)});
    return p;
}

// The first finding about point marks, or nothing.
std::string temuan_tanda(const Json& p) {
    for (const std::string& f : project::issues(p))
        if (f.find(" mark") != std::string::npos) return f;
    return "(none)";
}

// The first soil's "piezo" after p is written to a file and opened from it.
Json dibuka(const Json& p, const std::string& file) {
    std::string t = project::tulis_json(p);
    test::tulis_teks(file, t);
    return project::load_project(file)["materials"][0]["piezo"];
}

}  // namespace

TEST_F(KasusTepi, TheRuleInWordsAgainstTheProgram) {
    // A count read as a whole number takes any number (its fraction dropped): its range is of numbers.
    const std::string jauh = "a number from -9223372036854775808 to 9223372036854775807 is required";
    const std::string file = (dir / "p.kvrno").string();
    struct Baris {
        const char* aturan;
        std::function<std::string()> keluaran;
        std::string harap;
    };
    const Baris baris[] = {
        {"a number given for a float field is read as a floating-point number, also for piezo (set)",
         [] {
             Session s = lereng_piezo();
             return jawab_dan_piezo(s, "set materials.1.piezo 1.9999");
         },
         "materials.1.piezo = 1.9999 | 1.9999"},
        {"the same at edit",
         [] {
             Session s = lereng_piezo();
             return jawab_dan_piezo(s, "edit materials 1 piezo=0.5");
         },
         "Edited materials row 1. | 0.5"},
        {"the same at add",
         [] {
             Session s = lereng_piezo();
             return jawab_dan_piezo(s, "add materials name=Clay piezo=1.5", 2);
         },
         "Added row 3 to materials. | 1.5"},
        {"completion leaves every present value unchanged: a file's piezo 1.9 opens as 1.9 and is saved so",
         [&] {
             Session s = lereng_piezo();
             Json p = s.project();
             p["materials"][0]["piezo"] = 1.9;
             project::save_project(p, file);
             Session t;
             const Reply r = t.command("open \"" + file + "\"");
             EXPECT_TRUE(t.command("save").ok);
             const std::string text = test::baca_teks(file);
             const bool tertulis = text.find("\"piezo\": 1.9,") != std::string::npos;
             return r.text + " | " + t.project()["materials"][0]["piezo"].dump() + (tertulis ? " | saved 1.9" : "");
         },
         "Opened p.kvrno. | 1.9 | saved 1.9"},
        {"piezo 1.9: treated as 1 (a file's 1.9 kept, and the check names surface 1 when Water has none)",
         [&] {
             Json p = project::example_project("slope");
             p["materials"][0]["piezo"] = 1.9;
             const std::string kept = dibuka(p, file).dump();
             return kept + " | " + temuan(project::load_project(file));
         },
         "1.9 | Materials: Clayey fill uses piezometric surface 1, which is not defined in Water (at least two "
         "points).\n"},
        {"piezo 1.9: the run reads surface 1, its points in ascending x (a file's 1.9 kept)",
         [&] {
             Json p = project::example_project("slope");
             p["water"]["piezo_surfaces"] = Json::parse(R"([{"name": "P1", "points": [[60.0, 6.0], [0.0, 5.0]]}])");
             p["materials"][0]["piezo"] = 1.9;
             if (dibuka(p, file) != Json(1.9)) return std::string("not kept");
             p = project::load_project(file);
             const auto [model, bidang] = project::to_engine(p);
             const auto& pz = model.tanah.at(p["materials"][0]["id"].get<std::string>()).piezo;
             if (!pz) return std::string("no piezometric line");
             std::string t;
             for (const auto& q : *pz) t += "(" + project::Json(q.x).dump() + ", " + project::Json(q.y).dump() + ")";
             return t;
         },
         "(0.0, 5.0)(60.0, 6.0)"},
        {"a point far beyond the band is clipped to it, so the soil bodies still build and the edit brings no new "
         "finding: it is taken, and the check names only the finding the project had",
         [&] {
             Json p = project::load_project(KAVRENO_DATA_UJI "/anchor-good.kvrno");
             p["geometry"].erase("base");
             p["geometry"]["interfaces"][0]["points"][2][1] = -20.0;
             project::save_project(p, file);
             Session s;
             EXPECT_TRUE(s.command("open \"" + file + "\"").ok);
             const Reply r = s.command("set geometry.interfaces.1.points.3.2 -1e308");
             const std::string undo = s.command("undo").text;  // before the check, in this order
             return r.text + " | " + undo + " | " + s.command("check").text;
         },
         "geometry.interfaces.1.points.3.2 = -1e+308 | Undone. | Geometry: interface 1 lies at or below the model "
         "bottom."},
        {"a fractional point mark is told as written", [] { return temuan_tanda(tanda("fixed_points", 1.5)); },
         "Analysis: the mark 1.5 in fixed_points (Fixed) names no point of the polygonal slip surface: marks are "
         "whole point indices from 0, and the surface has 4 points."},
        {"the same past a few digits", [] { return temuan_tanda(tanda("x_only_points", 1.9999)); },
         "Analysis: the mark 1.9999 in x_only_points (Horizontal only) names no point of the polygonal slip surface: "
         "marks are whole point indices from 0, and the surface has 4 points."},
        {"1e30 is whole: it is out of range (set)",
         [] {
             Session s;
             s.new_("slope");
             return s.command("set analysis.grid.nx 1e30").text;
         },
         "analysis.grid.nx: 1e+30 is out of range: " + jauh + "."},
        {"2^64 is whole: it is out of range (a file's grid count)",
         [&] {
             Json p = project::example_project("slope");
             project::save_project(p, file);
             std::string t = test::baca_teks(file);
             const std::string dari = "\"nx\": 2";
             t.replace(t.find(dari), dari.size(), "\"nx\": 18446744073709551616");
             test::tulis_teks(file, t);
             Session s;
             return s.command("open \"" + file + "\"").text;
         },
         "p.kvrno is damaged and cannot be read (analysis.grid.nx: 1.8446744073709552e+19 is out of range: " + jauh +
             ")."},
        {"an integer past 64 bits is out of range too (a file's piezo)",
         [&] {
             Json p = project::example_project("slope");
             project::save_project(p, file);
             std::string t = test::baca_teks(file);
             const std::string dari = "\"piezo\": 0";
             t.replace(t.find(dari), dari.size(), "\"piezo\": 18446744073709551615");
             test::tulis_teks(file, t);
             Session s;
             return s.command("open \"" + file + "\"").text;
         },
         "p.kvrno is damaged and cannot be read (materials[0].piezo: 18446744073709551615 is out of range: " + jauh +
             ")."},
        {"an analysis whose random record lacks keys of the current layout keeps lacking them (open, save)",
         [&] {
             Json p = project::example_project("slope");
             p["analysis"]["random"] = project::baca_json(R"({"n_init": 3})");
             project::save_project(p, file);
             Session s;
             const Reply r = s.command("open \"" + file + "\"");
             EXPECT_TRUE(s.command("save").ok);
             const std::string kept = s.project()["analysis"]["random"].dump();
             return r.text + " | " + kept + " | " + project::load_project(file)["analysis"]["random"].dump();
         },
         "Opened p.kvrno. | {\"n_init\":3} | {\"n_init\":3}"},
        {"a random search of such a record is refused where it is chosen, naming the first setting it lacks, and set "
         "adds each setting it lacks (set the mode, set the settings, check, run)",
         [&] {
             Json p = project::example_project("slope");
             p["analysis"]["random"] = project::baca_json(R"({"n_init": 3})");
             project::save_project(p, file);
             Session s;
             EXPECT_TRUE(s.command("open \"" + file + "\"").ok);
             std::string t = s.command("set analysis.mode random").text;
             t += " | " + s.command("set analysis.random.n_per 4").text;
             t += " | " + s.command("set analysis.mode random").text;
             t += " | " + s.command("set analysis.random.seg 2.5").text;
             t += " | " + s.command("set analysis.mode random").text;
             t += " | " + s.command("check").text;
             t += " | " + s.project()["analysis"]["random"].dump();
             return t + (s.command("run").ok ? " | ran" : " | refused");
         },
         "Analysis: the random search settings lack the number of surfaces per initiation point (n_per). | "
         "analysis.random.n_per = 4 | Analysis: the random search settings lack the segment length (seg). | "
         "analysis.random.seg = 2.5 | analysis.mode = random | Ready to run. | {\"n_init\":3,\"n_per\":4,\"seg\":2.5} | ran"},
        {"the same for a file that names the random search itself: it opens",
         [&] {
             Json p = project::example_project("slope");
             p["analysis"]["mode"] = "random";
             p["analysis"]["random"] = project::baca_json(R"({"n_init": 3, "n_per": 4, "auto_ranges": false})");
             project::save_project(p, file);
             Session s;
             const std::string t = s.command("open \"" + file + "\"").text;
             const std::string check = s.command("check").text;
             return t + " | " + check + " | " + s.command("run").text;
         },
         "Opened p.kvrno. | Analysis: the random search settings lack the start of the initiation range (xi1). | "
         "Analysis: the random search settings lack the start of the initiation range (xi1)."},
        {"no writer turns a full disk into a sentence: such a failure reaches the user as the operating system's "
         "own message (a save past the file-size limit), and the old file stays",
         [&] {
             Session s;
             s.new_("slope");
             EXPECT_TRUE(s.command("save \"" + file + "\"").ok);
             const std::string lama = test::baca_teks(file);
             EXPECT_TRUE(s.command("set info.notes " + std::string(4000, 'n')).ok);
             rlimit batas{};
             EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &batas), 0);
             const auto sinyal = std::signal(SIGXFSZ, SIG_IGN);
             rlimit kecil = batas;
             kecil.rlim_cur = lama.size();
             EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &kecil), 0);
             const Reply r = s.command("save");
             ::setrlimit(RLIMIT_FSIZE, &batas);
             std::signal(SIGXFSZ, sinyal);
             return r.text + (r.ok ? " | taken" : " | refused") + (test::baca_teks(file) == lama ? " | kept" : "");
         },
         "File too large: " + file + " | refused | kept"},
    };
    for (const Baris& b : baris) {
        std::string keluar;
        try {
            keluar = b.keluaran();
        } catch (const std::exception& e) {
            keluar = std::string("raised: ") + e.what();
        }
        EXPECT_EQ(keluar, b.harap) << b.aturan;
    }
}

namespace {

// The per-user data folder of these rows lies in the test folder.
class KasusPerintah : public test::FolderPengguna {};

}  // namespace

// The commands' edge cases: each row the rule in words against what the command answers.
TEST_F(KasusPerintah, TheRuleInWordsAgainstTheCommands) {
    const std::string folder = (dir / "none").string();
    const std::string proyek = (dir / "a.kvrno").string();
    project::save_project(project::example_project("slope"), proyek);
    struct Baris {
        const char* aturan;
        std::function<std::string()> keluaran;
        std::string harap;
    };
    const Baris baris[] = {
        {"a soil is named in a finding by its name, inserted as stored (an empty one too)",
         [] {
             Session s;
             s.new_("slope");
             EXPECT_TRUE(s.command("set materials.1.name \"\"").ok);
             return s.command("set materials.1.piezo 2").text;
         },
         "Materials:  uses piezometric surface 2, which is not defined in Water (at least two points)."},
        {"a lookup error is answered by the name of its own kind, \": \" and its message",
         [] {
             Session s;
             s.new_("slope");
             EXPECT_TRUE(s.command("set analysis.all_methods yes").ok);
             EXPECT_TRUE(s.command("run").ok);
             (*s.result)["all_methods"][0].erase("method");
             const Reply r = s.command("results methods");
             return std::string(r.ok ? "ok | " : "failed | ") + r.text;
         },
         "failed | KeyError: 'method'"},
        {"results methods: a method without a factor of safety shows \"None\", a non-finite one \"inf\"",
         [] {
             Session s;
             s.new_("slope");
             EXPECT_TRUE(s.command("set analysis.all_methods yes").ok);
             EXPECT_TRUE(s.command("run").ok);
             (*s.result)["all_methods"][0]["F"] = nullptr;
             (*s.result)["all_methods"][1]["F"] = std::numeric_limits<double>::infinity();
             const std::string t = s.command("results methods").text;
             return t.substr(0, t.find('\n', t.find('\n') + 1));
         },
         "bishop: None\nfellenius: inf"},
        {"batch: a failure while writing the CSV file fails the command, and the lines of the batch that was run "
         "are not shown",
         [&] {
             Session s;
             const Reply r = s.command("batch \"" + proyek + "\" csv=\"" + folder + "/sum.csv\"");
             return std::string(r.ok ? "ok | " : "failed | ") + r.text;
         },
         "failed | The folder " + folder + " does not exist."},
        {"set: no range is checked here; a value is refused only for a finding the project did not have",
         [] {
             Json p = project::example_project("water");
             p["options"]["gamma_w"] = 0.0;
             Session s(&p);
             return s.command("set options.gamma_w 0.001").text;
         },
         "options.gamma_w = 0.001"},
        {"delete of a soil: nothing but the layers is re-pointed; the commit refuses through the finding",
         [] {
             Session s;
             s.new_("slope");
             EXPECT_TRUE(s.command("add materials name=Sand").ok);
             EXPECT_TRUE(s.command("add regions material=Sand points=20,8;30,8;30,12").ok);
             const std::string t = s.command("delete materials 3").text;
             const Json& p = s.project();
             const bool kept = p["materials"].size() == 3 && p["regions"][0]["material"] == p["materials"][2]["id"];
             return t + (kept ? " | Sand and its region kept" : "");
         },
         "Geometry: Interface 1 needs a soil. | Sand and its region kept"},
        {"settings apply: a stored set's numbers are taken as they are, and the checks name a non-finite one",
         [] {
             // A set edited by hand: a number past the largest one reads as an infinite one.
             project::pengaturan::simpan("Finite", Json::object());
             test::tulis_teks(project::pengaturan::_berkas(), R"({"Infinite": {"fs": {"permanent": -1e999}}})");
             Session s;
             s.new_("slope");
             const std::string t = s.command("settings apply Infinite").text;
             return t + " | " + s.command("check").text;
         },
         "Settings 'Infinite' applied. | Options: fs.permanent is not a finite number."},
    };
    for (const Baris& b : baris) {
        std::string keluar;
        try {
            keluar = b.keluaran();
        } catch (const std::exception& e) {
            keluar = std::string("raised: ") + e.what();
        }
        EXPECT_EQ(keluar, b.harap) << b.aturan;
    }
}

namespace {

// The slope example's model edges given by one door, in the order the door takes them.
using Pintu = std::function<void(Session&, double x_min, double x_max, const std::string& file)>;

}  // namespace

// The model edges in either order at every door: a swapped pair is taken as given and stored
// so, and the section, its findings and the factor of safety are those of the ordered pair, bit
// for bit. Equal edges are taken where the layers still make a section.
TEST_F(KasusTepi, ModelEdgesInEitherOrderAtEveryDoor) {
    const std::string file = (dir / "tepi.kvrno").string();
    const auto atur = [](Session& s, const std::string& k, double v) {
        const Reply r = s.command("set geometry." + k + " " + project::teks_g(v));
        EXPECT_TRUE(r.ok) << k << " " << v << ": " << r.text;
    };
    const std::pair<const char*, Pintu> pintu[] = {
        {"command language, free interfaces",
         [&](Session& s, double a, double b, const std::string&) {
             s.new_("slope");
             atur(s, "x_min", a);
             atur(s, "x_max", b);
         }},
        {"command language, base box built from a new project",
         [&](Session& s, double a, double b, const std::string&) {
             s.new_("blank");
             for (const char* baris :
                  {"edit materials 1 name=\"Clayey fill\" gamma=18.5 gamma_sat=19.5 c=8 phi=24",
                   "add materials name=\"Stiff clay\" gamma=19 gamma_sat=20 c=15 phi=26"})
                 EXPECT_TRUE(s.command(baris).ok) << baris;
             atur(s, "x_min", a);
             atur(s, "x_max", b);
             for (const char* baris :
                  {"set geometry.base.top -3", "set geometry.base.layers.1 12", "set assign.1 Stiff clay",
                   "add regions name=Fill material=\"Clayey fill\" points=\"-10,-3;50,-3;50,8;25,8;10,0;-10,0\"",
                   "set analysis.circle.xc 14", "set analysis.circle.yc 20", "set analysis.circle.R 21"})
                 EXPECT_TRUE(s.command(baris).ok) << baris;
         }},
        {"MCP",
         [&](Session& s, double a, double b, const std::string&) {
             s.new_("slope");
             const app::mcp::GantiSession ganti(s);
             const app::mcp::Alat* alat = app::mcp::cari_alat("kavreno_model");
             ASSERT_NE(alat, nullptr);
             for (const auto& [k, v] : {std::pair{"x_min", a}, std::pair{"x_max", b}}) {
                 const Json r = app::mcp::panggil(
                     *alat, app::mcp::ikat(*alat, Json{{"action", "set"}, {"target", std::string("geometry.") + k},
                                                       {"value", project::teks_g(v)}}));
                 EXPECT_EQ(r.at("ok"), true) << r.dump();
             }
         }},
        {"file open",
         [&](Session& s, double a, double b, const std::string& f) {
             Json p = project::example_project("slope");
             p["geometry"]["x_min"] = a;
             p["geometry"]["x_max"] = b;
             project::save_project(p, f);
             const Reply r = s.command("open \"" + f + "\"");
             EXPECT_TRUE(r.ok) << r.text;
         }},
    };
    for (const auto& [nama, buka] : pintu) {
        SCOPED_TRACE(nama);
        Session urut, tukar;
        buka(urut, -10.0, 50.0, file);
        buka(tukar, 50.0, -10.0, file);
        EXPECT_EQ(tukar.project()["geometry"]["x_min"].get<double>(), 50.0);  // stored as given
        EXPECT_EQ(tukar.project()["geometry"]["x_max"].get<double>(), -10.0);
        EXPECT_EQ(tukar.project()["geometry"]["interfaces"], urut.project()["geometry"]["interfaces"]);
        EXPECT_EQ(tukar.command("check").text, "Ready to run.");
        const double f_urut = urut.run()["F"].get<double>(), f_tukar = tukar.run()["F"].get<double>();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(f_tukar), std::bit_cast<std::uint64_t>(f_urut));
    }

    // Equal edges: the free layers keep their section (both bottom corners at one abscissa),
    // while a base box of no width leaves no ground surface and the edit is refused.
    Session bebas;
    bebas.new_("slope");
    atur(bebas, "x_min", 50.0);
    EXPECT_EQ(bebas.command("check").text, "Ready to run.");
    EXPECT_TRUE(std::isfinite(bebas.run()["F"].get<double>()));
    Session kotak;
    kotak.new_("blank");
    const Json sebelum = kotak.project();
    const Reply r = kotak.command("set geometry.x_min 40");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "Geometry: the ground surface needs at least two points.");
    EXPECT_EQ(kotak.project(), sebelum);
}

// A wide base box keeps its slope at every door: the slope example brought into the base-box
// form and widened to the left keeps every corner of its ground within 1 mm of its
// free-interface twin (widened alike), and its factor is the one of its own 60 m width, bit
// for bit, and the twin's as shown. Up to 1,000 m of width the ground keeps the small faces
// that its probing has always given a slope's corners (well within 1 mm of the corner).
TEST_F(KasusTepi, AWideBaseBoxKeepsItsSlopeAtEveryDoor) {
    const std::string file = (dir / "breit.kvrno").string();
    const auto setel = [](Session& s, const std::string& k, double v) {
        const Reply r = s.command("set " + k + " " + project::teks_angka(v));
        EXPECT_TRUE(r.ok) << k << " " << v << ": " << r.text;
    };
    const std::pair<const char*, std::function<void(Session&, double)>> pintu[] = {
        {"command language",
         [&](Session& s, double x_min) {
             s.new_("slope");
             EXPECT_TRUE(s.command("layer add 1").ok);
             setel(s, "geometry.x_min", x_min);
         }},
        {"MCP",
         [&](Session& s, double x_min) {
             s.new_("slope");
             const app::mcp::GantiSession ganti(s);
             const std::pair<const char*, Json> langkah[] = {
                 {"kavreno_command", Json{{"command", "layer add 1"}}},
                 {"kavreno_model", Json{{"action", "set"}, {"target", "geometry.x_min"}, {"value", project::teks_angka(x_min)}}},
             };
             for (const auto& [nama_alat, a] : langkah) {
                 const app::mcp::Alat* alat = app::mcp::cari_alat(nama_alat);
                 ASSERT_NE(alat, nullptr);
                 const Json r = app::mcp::panggil(*alat, app::mcp::ikat(*alat, a));
                 EXPECT_EQ(r.at("ok"), true) << r.dump();
             }
         }},
        // A file whose derived section holds the twin's ground (the rebuilt one up to 1,000 m
        // of width) opens as it was saved.
        {"file open",
         [&](Session& s, double x_min) {
             Json p = project::example_project("slope");
             project::ke_kotak(p);
             p["geometry"]["x_min"] = x_min;
             project::susun_geometri(p);
             if (50.0 - x_min > 1000.0) {
                 Json tanah = project::example_project("slope")["geometry"]["interfaces"][0]["points"];
                 tanah[0][0] = x_min;
                 p["geometry"]["interfaces"][0]["points"] = tanah;
             }
             project::save_project(p, file);
             const Reply r = s.command("open \"" + file + "\"");
             EXPECT_TRUE(r.ok) << r.text;
             EXPECT_EQ(r.text.find("rebuilt"), std::string::npos) << r.text;
         }},
    };
    Session sempit;
    pintu[0].second(sempit, -10.0);
    const double f_sempit = sempit.run()["F"].get<double>();
    for (const double lebar : {1e3, 1e4, 1e5, 1e7, 1e8, 1e10, 1e14}) {
        const double x_min = 50.0 - lebar;
        Session kembar;
        kembar.new_("slope");
        setel(kembar, "geometry.x_min", x_min);
        ASSERT_EQ(kembar.command("check").text, "Ready to run.");
        const Json tanah_kembar = kembar.project()["geometry"]["interfaces"][0]["points"];
        const double f_kembar = kembar.run()["F"].get<double>();
        for (const auto& [nama, buka] : pintu) {
            SCOPED_TRACE(std::string(nama) + ", " + project::teks_g(lebar) + " m wide");
            Session s;
            buka(s, x_min);
            ASSERT_TRUE(project::ada_dasar(s.project()));
            const Json& tanah = s.project()["geometry"]["interfaces"][0]["points"];
            // Each corner of the twin's ground, the model's left edge for its first.
            for (std::size_t i = 0; i < tanah_kembar.size(); ++i) {
                const double x = i == 0 ? x_min : tanah_kembar[i][0].get<double>();
                const double y = tanah_kembar[i][1].get<double>();
                const bool ada = std::any_of(tanah.begin(), tanah.end(), [&](const Json& t) {
                    return std::hypot(t[0].get<double>() - x, t[1].get<double>() - y) <= 1e-3;
                });
                EXPECT_TRUE(ada) << "(" << x << ", " << y << ") is not in " << tanah.dump();
            }
            if (lebar > 1000.0) {
                EXPECT_EQ(tanah.size(), tanah_kembar.size()) << tanah.dump();
            }
            EXPECT_EQ(s.command("check").text, "Ready to run.");
            const Json& hasil = s.run();
            ASSERT_TRUE(hasil.contains("F")) << hasil.dump();
            if (lebar > 1000.0) {
                EXPECT_BITS_EQ(hasil["F"].get<double>(), f_sempit);
            }
            EXPECT_EQ(project::teks_g(hasil["F"].get<double>(), 4), project::teks_g(f_kembar, 4));
        }
    }
}
