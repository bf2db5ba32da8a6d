/*
 * Builds documents with new_project, example_project, material and tanah_dari and compares them,
 * key by key or as written text, with expected values. Key order is part of what is checked. Soil
 * identifiers are random, so the tests swap them for a fixed text, check their form, or compare
 * them with each other. Several tests change one document, or pass it on, and then look at the
 * others, so that state shared between documents or with the default tables would show. The label
 * lookups are tested on their own, without a document.
 */
#include "project/folder_uji.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/kosakata.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

using namespace kavreno::project;

namespace {

// Collects the top level only; nested records such as info, geometry and water need a call of
// their own.
std::vector<std::string> kunci_dari(const Json& r) {
    std::vector<std::string> k;
    for (const auto& [n, v] : r.items()) k.push_back(n);
    return k;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the loop would not end.
std::string ganti_semua(std::string s, const std::string& dari, const std::string& ke) {
    for (std::size_t p = s.find(dari); p != std::string::npos; p = s.find(dari, p + ke.size())) s.replace(p, dari.size(), ke);
    return s;
}

}  // namespace

TEST(NewProject, FileOfANewDocumentMatchesTheLayout) {
    // The expected file was written by hand from the layout of the document; only the
    // soil's random identifier differs.
    const Json p = new_project();
    const Json asli = p;
    // The identifier stands both in the soil and in the assign list, so replacing only its first
    // occurrence would leave a random text behind.
    const std::string id = p["materials"][0]["id"].get<std::string>();
    const std::string teks = ganti_semua(teks_proyek(p), id, "0123456789ab");
    EXPECT_EQ(teks, kavreno::test::baca_teks(KAVRENO_DATA_UJI "/new_project.kvrno"));
    // The document in memory keeps its 18 keys; writing synchronised a copy only.
    EXPECT_EQ(p, asli);
    EXPECT_EQ(kunci_dari(p),
              (std::vector<std::string>{"format", "version", "info", "options", "geometry", "materials", "assign",
                                        "water", "loads", "reinforcement", "rigid_bodies", "regions", "guides",
                                        "analysis", "earthwork", "annotations", "pictures", "report"}));
}

TEST(NewProject, DocumentsShareNothing) {
    Json a = new_project();
    const Json b = new_project();
    const std::regex hex12("[0-9a-f]{12}");
    const std::string ia = a["materials"][0]["id"], ib = b["materials"][0]["id"];
    // regex_match needs the whole text to fit: exactly 12 digits, with a to f in lower case.
    EXPECT_TRUE(std::regex_match(ia, hex12)) << ia;
    EXPECT_TRUE(std::regex_match(ib, hex12)) << ib;
    EXPECT_NE(ia, ib);
    EXPECT_EQ(a["assign"], Json::array({ia}));
    // The edits go into nested lists and records of one document. A reference to a default instead
    // of a copy would carry them into b, into FS_SITUASI or METODE_SEMUA, or into a document
    // created afterwards.
    a["loads"]["surcharges"].push_back(Json::object());
    a["options"]["fs"]["permanent"] = 2.0;
    a["options"]["methods_all"]["circular"].push_back("sarma");
    EXPECT_TRUE(b["loads"]["surcharges"].empty());
    EXPECT_EQ(FS_SITUASI["permanent"], 1.5);
    EXPECT_EQ(new_project()["options"]["ls"]["s"]["permanent"], 1.5);
    EXPECT_EQ(METODE_SEMUA["circular"].size(), 5u);
}

TEST(Material, DefaultsAndColour) {
    const Json m = material();
    EXPECT_EQ(m["name"], "Soil 1");
    EXPECT_EQ(m["color"], "#E7C66B");
    EXPECT_EQ(material("Sand", "")["color"], "#E7C66B");
    EXPECT_EQ(material("Sand", "#123456")["color"], "#123456");
    EXPECT_NE(material()["id"], material()["id"]);
    auto k = kunci_dari(m);
    ASSERT_EQ(k.size(), 23u);
    // The 23 keys are nine basic ones followed by the 14 of MATERIAL_EXTRA, in that table's own
    // order.
    EXPECT_EQ(std::vector<std::string>(k.begin(), k.begin() + 9),
              (std::vector<std::string>{"id", "name", "gamma", "gamma_sat", "c", "phi", "total", "X", "color"}));
    EXPECT_EQ(std::vector<std::string>(k.begin() + 9, k.end()), kunci_dari(MATERIAL_EXTRA));
    // Json compares 1 and 1.0 as equal, so the kind of number needs a check of its own.
    EXPECT_TRUE(m["piezo"].is_number_integer());
    EXPECT_TRUE(m["porosity"].is_number_float());
}

TEST(ExampleProject, SlopeAndWater) {
    const Json s = example_project();
    const Json w = example_project("water");
    // The kind is matched with its case: the upper-case word raises no error, but its water record
    // is that of a new project.
    const Json upper = example_project("WATER");
    EXPECT_EQ(s["info"]["name"], "Embankment slope — input example");
    EXPECT_EQ(s["info"]["number"], "KV-001");
    EXPECT_EQ(s["info"]["notes"], "Illustrative input; verify site parameters before design.");
    EXPECT_EQ(kunci_dari(s["info"]), kunci_dari(new_project()["info"]));
    ASSERT_EQ(s["materials"].size(), 2u);
    const Json& isi = s["materials"][0];
    const Json& lempung = s["materials"][1];
    EXPECT_EQ(isi["name"], "Clayey fill");
    EXPECT_EQ(isi["color"], "#E7C66B");
    EXPECT_EQ(isi["gamma"], 18.5);
    EXPECT_EQ(isi["gamma_sat"], 19.5);
    EXPECT_EQ(isi["c"], 8.0);
    EXPECT_EQ(isi["phi"], 24.0);
    EXPECT_EQ(lempung["name"], "Stiff clay");
    EXPECT_EQ(lempung["color"], "#C9A24B");
    EXPECT_EQ(lempung["c"], 15.0);
    EXPECT_EQ(kunci_dari(isi), kunci_dari(material()));
    EXPECT_EQ(s["assign"], Json::array({isi["id"], lempung["id"]}));
    EXPECT_EQ(kunci_dari(s["geometry"]), (std::vector<std::string>{"x_min", "x_max", "bottom", "interfaces"}));
    // Comparing the written text also fixes the kind of number: an integer 25 would equal 25.0 as
    // Json, but not as text.
    EXPECT_EQ(tulis_json(s["geometry"]["interfaces"], {.indent = -1}),
              "[{\"points\": [[-10.0, 0.0], [10.0, 0.0], [25.0, 8.0], [50.0, 8.0]]}, "
              "{\"points\": [[-10.0, -3.0], [50.0, -3.0]]}]");
    EXPECT_EQ(tulis_json(s["analysis"]["circle"], {.indent = -1}), "{\"xc\": 14.0, \"yc\": 20.0, \"R\": 21.0}");
    EXPECT_EQ(s["water"], new_project()["water"]);
    EXPECT_EQ(upper["water"], new_project()["water"]);
    EXPECT_EQ(w["water"]["type"], "gwt");
    EXPECT_EQ(tulis_json(w["water"]["points"], {.indent = -1}), "[[-10.0, -1.0], [10.0, -1.0], [50.0, 5.0]]");
    // The example sets water values without adding, dropping or reordering keys.
    EXPECT_EQ(kunci_dari(w["water"]), kunci_dari(new_project()["water"]));
    EXPECT_EQ(kunci_dari(s), kunci_dari(new_project()));
    EXPECT_NE(s["materials"][0]["id"], w["materials"][0]["id"]);
}

TEST(Kosakata, LabelsComeFromTheFieldsTable) {
    // A numeric key is matched by value, so 1 and 1.0 give the same label, while the text "1"
    // finds none.
    EXPECT_EQ(label_nilai(MP_SHAPES, Json(1)), "Half-sine");
    EXPECT_EQ(label_nilai(MP_SHAPES, Json(1.0)), "Half-sine");
    EXPECT_FALSE(label_nilai(MP_SHAPES, Json("1")).has_value());
    // One key can carry different labels in different tables, so a lookup must use the table that
    // belongs to the field.
    EXPECT_EQ(label_dari(PULLOUT_MODES, "input"), "Input");
    EXPECT_EQ(label_dari(STRENGTH_MODES, "input"), "Input");
    EXPECT_EQ(label_dari(CAPACITY_MODES, "input"), "Input pull-out Tp");
    EXPECT_EQ(label_nilai(HEAD_MODES, Json("input")), "Input Rf");
    EXPECT_EQ(label_dari(METHODS, "itfm_implicit"), "ITFM (implicit)");
    EXPECT_EQ(label_nilai(SEISMIC_INTENSITY, Json(0.15)), "7 degree (0.15 g)");
    EXPECT_FALSE(label_dari(METHODS, "Bishop").has_value());
    EXPECT_EQ(METHODS.size(), 9u);
    EXPECT_EQ(METHODS.back().kunci, "sarma");
    EXPECT_EQ(SEISMIC_STANDARDS[4].kunci, "jtg_b02");
    // The keys of each table are unique.
    for (Kosakata t : {Kosakata(METHODS), Kosakata(WATER_TYPES), Kosakata(SOIL_PATTERNS), Kosakata(ANNOTATION_TYPES),
                       Kosakata(SEISMIC_STANDARDS), Kosakata(PULLOUT_MODES), Kosakata(MODES)}) {
        std::set<std::string_view> k;
        for (const auto& p : t) EXPECT_TRUE(k.insert(p.kunci).second) << p.kunci;
    }
}

TEST(TanahDari, NewIdentifiersAndUnclashingNames) {
    Json p = new_project();
    p["materials"] = Json::array({material("Sand"), material("Clay")});
    Json src = new_project();
    Json tua = Json::object();  // a soil of an older version, without the later fields
    tua["id"] = "aaaaaaaaaaaa";
    tua["name"] = "Rock";
    tua["gamma"] = 22;
    tua["color"] = "#010203";
    tua["pattern"] = "rock";
    // The first Clay clashes with the project's own and becomes "Clay (copy)". The second finds
    // both names taken and gets the suffix twice. Names are compared with their case, so "clay"
    // stays as it is.
    src["materials"] = Json::array({material("Clay"), material("Clay"), tua, material("clay")});
    const Json p0 = p, src0 = src;

    const Json hasil = tanah_dari(p, src);
    EXPECT_EQ(p, p0);
    EXPECT_EQ(src, src0);
    const Json& m = hasil["materials"];
    ASSERT_EQ(m.size(), 6u);
    std::vector<std::string> nama;
    for (const auto& t : m) nama.push_back(t["name"]);
    EXPECT_EQ(nama, (std::vector<std::string>{"Sand", "Clay", "Clay (copy)", "Clay (copy) (copy)", "Rock", "clay"}));
    std::set<std::string> ids;
    for (const auto& t : m) ids.insert(t["id"].get<std::string>());
    EXPECT_EQ(ids.size(), 6u);
    // An imported soil gets a new identifier even when its old one clashes with nothing.
    EXPECT_FALSE(ids.count("aaaaaaaaaaaa"));
    EXPECT_EQ(m[4]["gamma"], 22);
    EXPECT_EQ(m[4]["pattern"], "rock");
    EXPECT_EQ(m[4]["porosity"], 0.4);
    // The old soil brings 5 keys. Of the 14 in MATERIAL_EXTRA it already has pattern, so 13 are
    // added; missing basic keys such as phi are not filled in.
    EXPECT_EQ(kunci_dari(m[4]).size(), 5u + 13u);

    // A second import adds the soils again under copy names.
    const Json dua = tanah_dari(hasil, src);
    // Index 6 is the first soil of the second import: Clay with no, one and two suffixes is taken
    // by now, so it gets three.
    EXPECT_EQ(dua["materials"][6]["name"], "Clay (copy) (copy) (copy)");
    EXPECT_EQ(dua["materials"][9]["name"], "clay (copy)");

    // A source without a materials list, or with an empty one, returns the project unchanged.
    Json tanpa = Json::object();
    EXPECT_EQ(tanah_dari(p, tanpa), p);
    tanpa["materials"] = Json::array();
    EXPECT_EQ(tanah_dari(p, tanpa), p);
    Json kosong = new_project();
    kosong["materials"] = Json::array();
    // With no soils in the target, the two Clay entries of the source still clash with each other.
    const Json hanya = tanah_dari(kosong, src);
    EXPECT_EQ(hanya["materials"][1]["name"], "Clay (copy)");
}
