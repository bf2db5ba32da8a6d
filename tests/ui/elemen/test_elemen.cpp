// The element tables of the editors: field descriptions and groups, the fields each choice
// shows, illustration names, choice labels and the summary cell texts.
#include "ui/elemen/elemen.hpp"
#include "ui/elemen/elemen_hitung.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include "project/core/kosakata.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Finds a field by key by walking the groups of the kind in order and stopping at the first match.
// It returns a reference to the entry itself, so the tables behind grup must outlive the call.
const Json& medan(std::string_view kind, std::string_view key) {
    for (const auto& [judul, fields] : grup(kind))
        for (const Json& fd : fields)
            if (fd["key"] == key) return fd;
    // A mistyped key throws instead of returning an empty field. The exception ends the running
    // test, so later rows of its case table are not checked.
    throw std::runtime_error("no field " + std::string(key));
}

// Collects only the titles, in display order, because tests compare them as a whole list or pick
// one by index. The unit system matters here since units are written into the titles.
std::vector<std::string> judul(std::string_view kind, std::string_view sy) {
    std::vector<std::string> out;
    for (const auto& k : kolom_teks(kind, sy)) out.push_back(k.first);
    return out;
}

// Renders one summary cell: finds the column by its exact title, then runs that column's text
// function on the parsed record. The title must carry the unit of the chosen system, so "T [kN]"
// is found under SI, while the US table names its force columns in kip.
std::string sel(std::string_view kind, const char* judul_kolom, const char* rec, std::string_view sy = "SI") {
    for (const auto& k : kolom_teks(kind, sy))
        if (k.first == judul_kolom) return k.second(Json::parse(rec));
    throw std::runtime_error(std::string("no column ") + judul_kolom);
}

}  // namespace

// The dump is compared as text, so the entry order is part of the contract: key, label, unit, lo,
// hi, with absent bounds written as null rather than left out.
TEST(ElemenTabel, FieldDescriptionKeepsItsEntriesInOrder) {
    const Json z = f("z", "Elevation z", "length");
    EXPECT_EQ(z.dump(), R"({"key":"z","label":"Elevation z","unit":"length","lo":null,"hi":null})");
    // This field has extra entries, which must come after the five basic ones.
    const Json& tetap = medan("geotextiles", "fixed");
    std::vector<std::string> kunci;
    for (const auto& [k, v] : tetap.items()) kunci.push_back(k);
    EXPECT_EQ(kunci, (std::vector<std::string>{"key", "label", "unit", "lo", "hi", "kind", "choices", "tip"}));
    EXPECT_EQ(tetap["choices"].dump(), R"([[0,"Free"],[1,"Fixed"]])");
    // The stored value must be the integer 0, not false, because a choice is a pair of stored
    // value and label.
    EXPECT_TRUE(tetap["choices"][0][0].is_number_integer());
}

// Two orders are held apart here: the group table starts with surcharges, while the name table
// starts with anchors. Sorting either one or sharing one order between them breaks this test.
TEST(ElemenTabel, KindsGroupsAndRightColumn) {
    std::vector<std::string> urut;
    for (const auto& [k, g] : GRUP()) urut.push_back(k);
    EXPECT_EQ(urut, (std::vector<std::string>{"surcharges", "anchors", "nails", "geotextiles", "piles"}));
    EXPECT_EQ(nama("piles"), "stabilizing pile");
    EXPECT_EQ(nama("nails"), "nail");
    EXPECT_EQ(NAMA().front().first, "anchors");
    // A kind with nothing for the right column gives an empty list, not an error.
    EXPECT_TRUE(GRUP_KANAN("anchors").empty());
    EXPECT_EQ(GRUP_KANAN("nails"), std::vector<std::string>{"Pull-out resistance"});
    EXPECT_EQ(GRUP_KANAN("piles"), std::vector<std::string>{"Pile cross-section"});
    // Each row holds the group titles in order and the number of fields summed over those groups.
    // Adding or removing a field means changing the total, for example 8 for the two anchor groups
    // together.
    struct Kasus {
        const char* kind;
        std::vector<std::string> grup;
        std::size_t medan;
    } kasus[] = {
        {"surcharges", {"Surcharge", "Location", "Magnitude"}, 14},
        {"anchors", {"Anchor location", "Anchor force"}, 8},
        {"nails", {"Nail location", "Tension strength", "Pull-out resistance", "Nail head strength"}, 16},
        {"geotextiles", {"Reinforcement location", "Reinforcement parameters"}, 11},
        {"piles", {"Pile location", "Pile cross-section", "Pile parameters"}, 13},
    };
    for (const auto& k : kasus) {
        std::vector<std::string> g;
        std::size_t n = 0;
        for (const auto& [j, fs] : grup(k.kind)) {
            g.push_back(j);
            n += fs.size();
        }
        EXPECT_EQ(g, k.grup) << k.kind;
        EXPECT_EQ(n, k.medan) << k.kind;
    }
    // An unknown kind is an error for the field groups, whereas the summary columns fall back to
    // those of piles for the same name.
    EXPECT_THROW(grup("rigid"), kavreno::KeyError);
}

TEST(ElemenTabel, BoundsUnitsAndChoices) {
    // A null unit or bound means the field has none. The same key can differ by kind: pullout is a
    // stress for geotextiles but a line force for nails. The surcharge keys _f and _F differ only
    // in case and carry different units.
    struct Kasus {
        const char* kind;
        const char* key;
        const char* unit;
        Json lo, hi;
    } kasus[] = {
        {"surcharges", "angle", nullptr, -89, 89},   {"anchors", "angle", nullptr, -90, 90},
        {"nails", "angle", nullptr, -90, 90},        {"nails", "spacing", "length", 0.01, nullptr},
        {"geotextiles", "anchorage", "length", 0.001, nullptr}, {"anchors", "length", "length", 0, nullptr},
        {"piles", "K", nullptr, 0.001, 1.0},         {"geotextiles", "inclination", nullptr, 0, 1},
        {"surcharges", "_f", "line_force", 0, nullptr}, {"surcharges", "_F", "force", 0, nullptr},
        {"geotextiles", "pullout", "stress", 0, nullptr}, {"nails", "pullout", "line_force", 0, nullptr},
        {"anchors", "x", "length", nullptr, nullptr},
    };
    for (const auto& k : kasus) {
        const Json& fd = medan(k.kind, k.key);
        // The null pointer is turned into a JSON null explicitly, since building a JSON string
        // from a null pointer is undefined.
        EXPECT_EQ(fd["unit"], k.unit ? Json(k.unit) : Json(nullptr)) << k.kind << " " << k.key;
        EXPECT_EQ(fd["lo"], k.lo) << k.kind << " " << k.key;
        EXPECT_EQ(fd["hi"], k.hi) << k.kind << " " << k.key;
    }
    // The indexes read choices, then the row, then the label, so [0][1] is the label of the first
    // choice. The order of choices is therefore fixed too.
    EXPECT_EQ(medan("geotextiles", "capacity_mode")["choices"][0][1], "Input pull-out Tp");
    // The label uses the true minus sign U+2212, so a plain hyphen would not match.
    EXPECT_EQ(medan("nails", "direction")["choices"][2][1], "To the left (\u2212x)");
    EXPECT_EQ(medan("surcharges", "angle")["label"], "Inclination \u03b1 [\u00b0]");
    EXPECT_EQ(medan("geotextiles", "y2")["label"], "End y\u2082");
}

TEST(ElemenTabel, ShownFieldsFollowTheChoices) {
    // The expected text lists only fields whose visibility depends on a choice; anchors have none,
    // so their result is an empty object. An empty record takes the default choices: a nail then
    // shows strength, pullout and head, and hides the bar and bond fields.
    struct Kasus {
        const char* kind;
        const char* rec;
        const char* tampil;
    } kasus[] = {
        {"anchors", R"({"direction":"left"})", "{}"},
        {"nails", "{}",
         R"({"strength":true,"bar_diameter":false,"fy":false,"pullout":true,"diameter":false,"bond":false,"head":true})"},
        {"nails", R"({"strength_mode":"bar","pullout_mode":"effective","head_mode":"free"})",
         R"({"strength":false,"bar_diameter":true,"fy":true,"pullout":false,"diameter":true,"bond":false,"head":false})"},
        {"nails", R"({"pullout_mode":"bond"})",
         R"({"strength":true,"bar_diameter":false,"fy":false,"pullout":false,"diameter":true,"bond":true,"head":true})"},
        {"surcharges", R"({"type":"line"})",
         R"({"z":false,"x2":false,"length":false,"width":false,"q":false,"q2":false,"_f":true,"_F":false})"},
        {"surcharges", R"({"type":"trapezoidal","location":"depth"})",
         R"({"z":true,"x2":true,"length":false,"width":false,"q":true,"q2":true,"_f":false,"_F":false})"},
        {"surcharges", R"({"type":"concentrated"})",
         R"({"z":false,"x2":false,"length":true,"width":true,"q":false,"q2":false,"_f":false,"_F":true})"},
        {"geotextiles", "{}", R"({"pullout":true,"C":false,"anchorage":false})"},
        {"geotextiles", R"({"capacity_mode":"anchorage"})", R"({"pullout":false,"C":false,"anchorage":true})"},
        {"piles", R"({"section":"rectangular","distribution":"table"})",
         R"({"d":false,"sx":true,"sy":true,"K":false,"shear":false,"factor":true})"},
        {"piles", R"({"distribution":"linear"})", R"({"d":true,"sx":false,"sy":false,"K":true,"shear":true,"factor":false})"},
    };
    // Comparing dumps checks the order of the keys as well as each true or false.
    for (const auto& k : kasus) EXPECT_EQ(tampak(k.kind, Json::parse(k.rec)).dump(), k.tampil) << k.kind << k.rec;
}

TEST(ElemenTabel, IllustrationNames) {
    // Names are built from a base plus suffixes: a trapezoidal surcharge at depth gives
    // "surcharge-trapezoid" and then "-soil". An unknown type or distribution falls back to the
    // strip or constant picture. An inclination of "" adds no "-tangent", and fixed counts the
    // same as 1 or true.
    struct Kasus {
        const char* kind;
        const char* rec;
        const char* nama;
    } kasus[] = {
        {"surcharges", "{}", "surcharge-strip"},
        {"surcharges", R"({"type":"trapezoidal","location":"depth"})", "surcharge-trapezoid-soil"},
        {"surcharges", R"({"type":"ramp"})", "surcharge-strip"},
        {"nails", R"({"head_mode":"free"})", "nail-free"},
        {"nails", "{}", "nail"},
        {"geotextiles", R"({"fixed":1,"inclination":0.3})", "geotextile-fixed-tangent"},
        {"geotextiles", R"({"fixed":0,"inclination":""})", "geotextile"},
        {"geotextiles", R"({"fixed":true})", "geotextile-fixed"},
        {"piles", R"({"distribution":"linear","direction":"parallel"})", "pile-linear-parallel"},
        {"piles", "{}", "pile-constant"},
        {"piles", R"({"distribution":"ramp"})", "pile-constant"},
        {"anchors", "{}", "anchor"},
    };
    for (const auto& k : kasus) EXPECT_EQ(ilustrasi(k.kind, Json::parse(k.rec)), k.nama) << k.kind << k.rec;
    const auto& semua = SEMUA_ILUSTRASI();
    // The set drops repeats, so 21 is the number of distinct names. Adding a picture means raising
    // it.
    EXPECT_EQ(std::set<std::string>(semua.begin(), semua.end()).size(), 21u);
}

// A value found in the list gives its label. An unknown value comes back as its own text, and a
// number is written without quotes, so a cell still has something to show.
TEST(ElemenTabel, ChoiceLabels) {
    using namespace kavreno::project;
    EXPECT_EQ(_pilihan(PULLOUT_MODES, "ha6894"), "HA 68/94");
    EXPECT_EQ(_pilihan(PILE_DIRECTIONS, "sideways"), "sideways");
    EXPECT_EQ(_pilihan(PILE_DIRECTIONS, 3), "3");
}

TEST(ElemenKolom, TitlesPerKindAndSystem) {
    EXPECT_EQ(judul("surcharges", "SI"),
              (std::vector<std::string>{"Name", "Type", "Action", "x [m]", "Magnitude", "\u03b1 [\u00b0]", "Location"}));
    EXPECT_EQ(judul("anchors", "SI").size(), 7u);
    EXPECT_EQ(judul("nails", "SI").size(), 8u);
    EXPECT_EQ(judul("geotextiles", "SI").size(), 7u);
    EXPECT_EQ(judul("piles", "SI").size(), 8u);
    // An unknown kind gets the pile columns instead of an exception.
    EXPECT_EQ(judul("rigid", "SI"), judul("piles", "SI"));
    EXPECT_EQ(judul("geotextiles", "US")[4], "Rt [kip/ft]");
    EXPECT_EQ(judul("geotextiles", "US")[0], "x\u2081 [ft]");
    EXPECT_EQ(judul("anchors", "US")[6], "F [kip]");
    // An unknown unit system falls back to SI units in the titles.
    EXPECT_EQ(judul("piles", "XX")[5], "T [kN]");
}

TEST(ElemenKolom, CellTexts) {
    // Missing values have defaults: no type reads as strip, no q2 repeats q ("10 → 10"), and no d
    // gives 0.6. Switching to US changes only the unit text, so 15 stays 15. A pile y that is null
    // or missing means "on terrain", but 0 is a real elevation. A table distribution shows "table"
    // even when shear is set.
    struct Kasus {
        const char* kind;
        const char* kolom;
        const char* rec;
        const char* teks;
        // Only the rows that test US units name a system; the others take this default.
        const char* sy = "SI";
    } kasus[] = {
        {"surcharges", "Name", R"({"name":""})", "\u2014"},
        {"surcharges", "Type", R"({"type":"strip"})", "Strip"},
        {"surcharges", "x [m]", R"({"type":"strip","x1":5,"x2":8})", "5 \u2013 8"},
        {"surcharges", "Magnitude", R"({"type":"strip","q":10})", "q 10 kPa"},
        {"surcharges", "Magnitude", R"({"type":"trapezoidal","q":10,"q2":20})", "q 10 \u2192 20 kPa"},
        {"surcharges", "Magnitude", R"({"type":"trapezoidal","q":10})", "q 10 \u2192 10 kPa"},
        {"surcharges", "x [m]", R"({"type":"line","x1":4})", "4"},
        {"surcharges", "Magnitude", R"({"type":"line","q":15})", "f 15 kN/m"},
        {"surcharges", "x [m]", R"({"type":"concentrated","x1":5,"length":2})", "5 (l 2)"},
        {"surcharges", "Magnitude", R"({"type":"concentrated","q":100})", "F 100 kN"},
        {"surcharges", "x [m]", R"({"type":"concentrated","x1":5,"length":0})", "5"},
        {"surcharges", "Type", "{}", "Strip"},
        {"surcharges", "Magnitude", R"({"q":3})", "q 3 kPa"},
        {"surcharges", "Type", R"({"type":"ramp"})", "ramp"},
        {"surcharges", "x [m]", R"({"type":"ramp","x1":2,"x2":9})", "2"},
        {"surcharges", "Action", "{}", "Permanent"},
        {"surcharges", "Location", "{}", "terrain"},
        {"surcharges", "Location", R"({"location":"depth","z":-1.5})", "z = -1.5 m"},
        {"surcharges", "Location", R"({"location":"depth"})", "z = 0 ft", "US"},
        {"surcharges", "Magnitude", R"({"type":"line","q":15})", "f 15 kip/ft", "US"},
        {"surcharges", "\u03b1 [\u00b0]", "{}", "0"},
        {"nails", "Tension", R"({"strength":200})", "Rt 200 kN"},
        {"nails", "Tension", R"({"strength_mode":"bar","bar_diameter":0.032,"fy":500000})", "ds 0.032, fy 500000"},
        {"nails", "Pull-out", R"({"pullout_mode":"input","pullout":150})", "Input 150"},
        {"nails", "Pull-out", R"({"pullout_mode":"bond"})", "Bond"},
        {"nails", "Pull-out", R"({"pullout_mode":"ha6894"})", "HA 68/94"},
        {"nails", "Head", R"({"head_mode":"free","head":5})", "Free"},
        {"nails", "Head", R"({"head":50})", "Rf 50"},
        {"nails", "x [m]", R"({"x":1234567})", "1234567"},
        {"nails", "y [m]", R"({"y":0.00001})", "1e-05"},
        {"geotextiles", "End", R"({"fixed":0})", "Free"},
        {"geotextiles", "End", R"({"fixed":false})", "Free"},
        {"geotextiles", "End", "{}", "Free"},
        {"geotextiles", "End", R"({"fixed":true})", "Fixed"},
        {"geotextiles", "End", R"({"fixed":1})", "Fixed"},
        {"geotextiles", "Bearing capacity", "{}", "Input pull-out Tp"},
        {"geotextiles", "Bearing capacity", R"({"capacity_mode":"calculate"})", "Calculate (C)"},
        {"piles", "Head y [m]", R"({"y":null})", "on terrain"},
        {"piles", "Head y [m]", "{}", "on terrain"},
        {"piles", "Head y [m]", R"({"y":0})", "0"},
        {"piles", "Section", R"({"section":"rectangular","sx":0.6,"sy":0.8})", "\u25a1 0.6 \u00d7 0.8"},
        {"piles", "Section", R"({"section":"circular","d":0.8})", "\u00d8 0.8"},
        {"piles", "Section", "{}", "\u00d8 0.6"},
        {"piles", "T [kN]", R"({"distribution":"table","shear":5})", "table"},
        {"piles", "T [kN]", R"({"distribution":"linear","shear":35})", "35"},
        {"piles", "Distribution", R"({"distribution":"table"})", "Shear demand table (Pondrix)"},
        {"piles", "Distribution", R"({"distribution":"linear"})", "Linear (gradient K)"},
        {"piles", "Direction", "{}", "Perpendicular to pile"},
        // An incomplete row still shows, with a dash where its value is missing.
        {"piles", "T [kN]", "{}", "\u2014"},
        {"anchors", "F [kN]", "{}", "\u2014"},
    };
    // The row's system goes to the column lookup too, so a row with a unit in its title must name
    // the title of that same system.
    for (const auto& k : kasus) EXPECT_EQ(sel(k.kind, k.kolom, k.rec, k.sy), k.teks) << k.kind << " " << k.rec;
}

// Run once more under a decimal-comma locale (see CMakeLists): cells follow the locale,
// computed box texts keep the point.
TEST(ElemenLokal, CellsFollowTheLocaleBoxesKeepThePoint) {
    // The separator is probed through the formatter itself, and a skip leaves the test at once, so
    // the comma checks below never run under a point locale.
    if (kavreno::ui::fmt_num(0.5) != "0,5") GTEST_SKIP() << "not a decimal-comma locale";
    // With no section given, the pile counts as circular and d is used.
    EXPECT_EQ(sel("piles", "Section", R"({"d":0.6})"), "\u00d8 0,6");
    EXPECT_EQ(sel("surcharges", "x [m]", R"({"type":"strip","x1":1.5,"x2":4.5})"), "1,5 \u2013 4,5");
    // The length text is formatted by the locale like the cells: from (0, 0) to (1.5, 0) it reads
    // 1,5.
    EXPECT_EQ(teks_panjang(Json{{"x1", 0}, {"y1", 0}, {"x2", 1.5}, {"y2", 0}}, "SI"), "Length L = 1,5 m");
    const IsiKotak k = rt_hitung(Json{{"strength_mode", "bar"}, {"bar_diameter", 0.032}, {"fy", 500000.0}}, "SI");
    // The bar strength is the steel area times fy: π · 0.032² / 4 · 500000 = 402.12. The point
    // must stay even in this locale. An absent text becomes an empty string, so the check fails
    // normally instead of throwing.
    EXPECT_NE(k.teks.value_or("").find("402.12 kN"), std::string::npos);
}
