/*
 * Checks the field tables and the helpers around them: typed words become Json values, Json values
 * become text, and table names and row numbers lead to rows of a project. Specs are looked up by
 * table and field name and handed to the parser or the unit label. Refusals are compared as whole
 * messages, so a change of wording or of a range in the tables has to be made here too.
 */
#include "app/perintah.hpp"
#include "app/skema.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kavreno;
using namespace kavreno::app;
using project::Json;

namespace {

// A call that does not throw gives "(no error)", which then fails the comparison with the expected
// message. Exceptions of other types pass through and fail the test.
std::string tolak(const std::function<void()>& f) {
    try {
        f();
    } catch (const kavreno::UserError& e) {
        return e.what();
    }
    return "(no error)";
}

// Both lookups are dereferenced unchecked, and an unknown field gives nullptr, so pass only names
// that the tables hold.
const Spec& spec(std::string_view tabel, std::string_view field) { return *cari_field(cari_tabel(tabel)->fields, field); }

}  // namespace

TEST(Skema, Tables) {
    ASSERT_EQ(TABLES().size(), 14u);
    // Counts are matched by position, so moving a table means moving its number as well. The size
    // is asserted first because the loop indexes up to 13 in both lists.
    const std::size_t jumlah[] = {18, 8, 15, 11, 8, 11, 1, 1, 1, 6, 2, 2, 2, 5};
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(TABLES()[i].fields.size(), jumlah[i]) << TABLES()[i].nama;
    EXPECT_EQ(CHOICES().size(), 13u);
    EXPECT_EQ(cari_choice("analysis.mp_shape")->at(6), Json(6));
    EXPECT_EQ(spec("anchors", "direction").choices.size(), 3u);
    EXPECT_EQ(cari_field(cari_tabel("piles")->fields, "y"), nullptr);
}

TEST(Skema, Parse) {
    const Spec& phi = spec("materials", "phi");
    const Spec& gamma = spec("materials", "gamma");
    const Spec& x = spec("anchors", "x");
    EXPECT_EQ(_parse("89.9", phi, "materials.phi"), Json(89.9));
    EXPECT_EQ(tolak([&] { _parse("90", phi, "materials.phi"); }),
              "materials.phi: outside the allowed range 0\u201389.9.");
    EXPECT_EQ(tolak([&] { _parse("0", gamma, "materials.gamma"); }),
              "materials.gamma: outside the allowed range 0.01\u201310000.0.");
    // A comma is read as the decimal mark and not as a thousands separator: "1,000" is 1.0.
    EXPECT_EQ(_parse("1,5", x, "a.x").get<double>(), 1.5);
    EXPECT_EQ(_parse("1,000", x, "a.x").get<double>(), 1.0);
    // The type is checked apart from the value, since Json compares 3 and 3.0 as equal.
    EXPECT_TRUE(_parse("3", x, "a.x").is_number_float());
    EXPECT_EQ(_parse("-1e3", x, "a.x").get<double>(), -1000.0);
    for (const char* w : {"1.000,5", "2*3", "", "1 m"})
        EXPECT_EQ(tolak([&] { _parse(w, x, "a.x"); }), std::string("a.x: '") + w + "' is not a number.") << w;
    // These words do read as numbers, 1e999 by overflowing a double, so they get a message of
    // their own.
    for (const char* w : {"inf", "nan", "-Infinity", "1e999"})
        EXPECT_EQ(tolak([&] { _parse(w, x, "a.x"); }), "a.x: a finite number is required.") << w;
    const Spec& b = spec("materials", "total");
    EXPECT_EQ(_parse(" YES ", b, "m.t"), Json(true));
    EXPECT_EQ(_parse("On", b, "m.t"), Json(true));
    EXPECT_EQ(_parse("Off", b, "m.t"), Json(false));
    EXPECT_EQ(tolak([&] { _parse("y", b, "m.t"); }), "m.t: use yes or no.");
    const Spec& c = spec("anchors", "direction");
    EXPECT_EQ(_parse("auto", c, "anchors.direction"), Json("auto"));
    // Choices are matched with their case, unlike the yes/no words above; text fields even keep
    // their outer blanks.
    EXPECT_EQ(tolak([&] { _parse("Auto", c, "anchors.direction"); }), "anchors.direction: one of auto, right, left.");
    EXPECT_EQ(_parse(" a b ", spec("materials", "name"), "n"), Json(" a b "));
}

TEST(Skema, Num) {
    struct Kasus {
        Json v;
        std::string t;
    };
    // Floats get six significant digits without trailing zeros. 999999.5 rounds up to seven places
    // and so turns to 1e+06, while 0.00012 is still written out and 0.00001234 is not. Long text
    // is not cut.
    const Kasus kasus[] = {{10.0, "10"},          {12.3456789, "12.3457"}, {999999.5, "1e+06"},
                           {1234567.0, "1.23457e+06"}, {0.00012, "0.00012"}, {0.00001234, "1.234e-05"},
                           {-0.0, "-0"},          {INFINITY, "inf"},        {NAN, "nan"},
                           {3, "3"},              {"x", "x"},              {true, "True"},
                           {nullptr, "None"},    {std::string(5000, 'x'), std::string(5000, 'x')}};
    for (const Kasus& k : kasus) EXPECT_EQ(_num(k.v), k.t) << k.t;
}

TEST(Skema, PointTablesRowsIndex) {
    Json d = project::example_project("slope");
    const auto n = d["geometry"]["interfaces"].size();
    const std::string N = std::to_string(n);
    EXPECT_EQ(tolak([&] { _point_table(d, "points.0"); }), "Interface 0 does not exist (1\u2013" + N + ").");
    EXPECT_EQ(tolak([&] { _point_table(d, "points." + std::to_string(n + 1)); }),
              "Interface " + std::to_string(n + 1) + " does not exist (1\u2013" + N + ").");
    // Row numbers start at 1, so points.1 is element 0, and the further ".7" does not change it.
    // The pointer leads into d itself, not to a copy.
    EXPECT_EQ(_point_table(d, "points.1.7").first, &d["geometry"]["interfaces"][0]);
    EXPECT_EQ(tolak([&] { _point_table(d, "points.x"); }), "invalid literal for int() with base 10: 'x'");
    // A missing list counts as empty, hence the range 1–0 in the message.
    d["water"].erase("isolines");
    EXPECT_EQ(tolak([&] { _point_table(d, "isoline.1"); }), "Isoline 1 does not exist (1\u20130).");
    // An unknown name gives a null pointer here, whereas _rows refuses it with the list of tables.
    EXPECT_EQ(_point_table(d, "soils").first, nullptr);
    EXPECT_EQ(_point_table(d, "water.original").second, "original");
    auto [rows, f] = _rows(d, "materials");
    EXPECT_EQ(rows, &d["materials"]);
    EXPECT_EQ(f->size(), 18u);
    EXPECT_EQ(_rows(d, "points.1").second, &XY());
    EXPECT_EQ(tolak([&] { _rows(d, "soils"); }),
              "Unknown table 'soils'. Tables: materials, anchors, nails, geotextiles, piles, surcharges, isolines, "
              "ru_isolines, piezo_surfaces, annotations, earthwork, rigid_bodies, regions, restrictions, points.N, "
              "water.points, water.original, water.suction, isoline.N, ruiso.N, rigid.N, polygon.");
    const Json dua = Json::array({Json::object(), Json::object()});
    // Turns the typed row number into a zero-based index, so " 2 " gives 1. Whole numbers out of
    // range and words that are no whole number get different messages.
    EXPECT_EQ(_index(dua, " 2 ", "anchors"), 1u);
    for (const char* w : {"0", "-1", "3"}) EXPECT_EQ(tolak([&] { _index(dua, w, "anchors"); }), "anchors has 2 row(s).");
    for (const char* w : {"1.5", "x"})
        EXPECT_EQ(tolak([&] { _index(dua, w, "anchors"); }), std::string("Row number expected, not '") + w + "'.");
    EXPECT_EQ(tolak([&] { _index(Json::array(), "1", "anchors"); }), "anchors has 0 row(s).");
}

TEST(Skema, UnitLabel) {
    Session s;
    EXPECT_EQ(_unit_label(s, spec("anchors", "x")), "m");
    EXPECT_EQ(_unit_label(s, spec("anchors", "angle")), "\u00b0");
    EXPECT_EQ(_unit_label(s, spec("anchors", "direction")), "");
    s.command("units US");
    EXPECT_EQ(_unit_label(s, spec("materials", "gamma")), "pcf");
    EXPECT_EQ(_unit_label(s, spec("materials", "c")), "ksf");
}
