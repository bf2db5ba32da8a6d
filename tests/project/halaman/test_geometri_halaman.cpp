// What the Soil Layers and Interfaces pages compute without a window: elevations, cell
// input, list texts, new records and the earthwork list rules.
#include "dasar/errors.hpp"
#include "project/halaman/geometri_halaman.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace kavreno::project;

namespace {

// The layers are thicknesses listed from the top down, not elevations: base(10, {4, 6}) has its
// layer boundaries at 10, 6 and 0.
Json base(double top, Json layers) { return Json{{"top", top}, {"layers", std::move(layers)}}; }

// Turns a refusal into text that a test can compare: the message of the UserError, or an empty
// string when the entry is accepted. An exception of another type passes through and fails the
// test. With bawah true the text is read as the elevation of the layer's bottom, otherwise as its
// thickness; k counts layers from zero.
std::string pesan(const Json& b, std::size_t k, bool bawah, const std::string& teks) {
    try {
        tebal_dari_sel(b, k, bawah, teks);
    } catch (const kavreno::UserError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(LayerPage, TopsSumTheThicknessesAboveFirstAsTheSectionDoes) {
    const Json b = base(10.0, Json::array({5.0, 5.0, 5.0}));
    EXPECT_EQ(puncak_lapisan(b, 0), 10.0);
    EXPECT_EQ(puncak_lapisan(b, 1), 5.0);
    // An index equal to the number of layers is valid and gives the bottom of the last one: 10 -
    // (5 + 5 + 5) = -5.
    EXPECT_EQ(puncak_lapisan(b, 3), -5.0);
    // 1 - (0.7 + 0.3) is 0 exactly; subtracting layer by layer would leave 5.55e-17.
    Json p = new_project();
    p["geometry"]["base"] = base(1.0, Json::array({0.7, 0.3}));
    // Has to run after the base is replaced, so that the bottom read below belongs to the new
    // layers.
    susun_geometri(p);
    EXPECT_EQ(puncak_lapisan(p["geometry"]["base"], 2), 0.0);
    // Compared exactly, without a tolerance, so the page and the section must both add up the
    // thicknesses before subtracting from the top.
    EXPECT_EQ(puncak_lapisan(p["geometry"]["base"], 2), p["geometry"]["bottom"].get<double>());
    // A base without a top counts as starting at zero: 0 - 2 = -2.
    EXPECT_EQ(puncak_lapisan(Json{{"layers", Json::array({2.0})}}, 1), -2.0);
}

// Spaces around the number are ignored, but one inside it is refused. A comma counts as the
// decimal point, so "1,000.5" has two of them and gives nothing rather than 1000.5. Words for
// infinity and NaN, hexadecimal digits and values too large for a double, such as 1e999, are
// refused as well, so a cell cannot bring a non-finite number into the geometry.
TEST(LayerPage, CellNumbersAreSignDigitsOnePointAndExponentOnly) {
    const struct {
        const char* teks;
        // Empty when the text must be refused.
        std::optional<double> v;
    } kasus[] = {
        {" 2,5 ", 2.5}, {"-1e3", -1000.0}, {"+3", 3.0}, {".5", 0.5}, {"5.", 5.0}, {"2.5E-1", 0.25},
        {"", std::nullopt}, {"   ", std::nullopt}, {"abc", std::nullopt}, {"inf", std::nullopt},
        {"-Infinity", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1e999", std::nullopt},
        {"1,000.5", std::nullopt}, {"1 000", std::nullopt}, {"2*3", std::nullopt}, {"1e", std::nullopt},
    };
    for (const auto& k : kasus) {
        const std::optional<double> v = baca_sel(k.teks);
        EXPECT_EQ(v.has_value(), k.v.has_value()) << k.teks;
        // EXPECT_EQ lets the test go on after a mismatch, so both sides are tested again before an
        // optional is dereferenced.
        if (v && k.v) {
            EXPECT_EQ(*v, *k.v) << k.teks;
        }
    }
}

TEST(LayerPage, TypedThicknessOrBottomGivesTheLayersThickness) {
    const Json b = base(10.0, Json::array({4.0, 6.0}));
    // The bottom of layer 1 typed 7: three thick; the layer below keeps 6.
    EXPECT_EQ(tebal_dari_sel(b, 0, true, "7"), 3.0);
    // The top of layer 2 is 10 - 4 = 6, so a bottom at -1 makes it 6 - (-1) = 7 thick.
    EXPECT_EQ(tebal_dari_sel(b, 1, true, "-1"), 7.0);
    EXPECT_EQ(tebal_dari_sel(b, 1, false, "2,5"), 2.5);
    const std::string positif = "The thickness must be positive (the bottom lies below the top).";
    // A bottom level with the top gives a thickness of zero, which is refused just like the
    // negative one (10 - 12 = -2) of the next line.
    EXPECT_EQ(pesan(b, 0, true, "10"), positif);
    EXPECT_EQ(pesan(b, 0, true, "12"), positif);
    EXPECT_EQ(pesan(b, 0, false, "0"), positif);
    EXPECT_EQ(pesan(b, 0, false, "-0.5"), positif);
    EXPECT_EQ(pesan(b, 0, false, "x"), "Enter a number.");
    // Text that is no number gets its own message before any rule on the thickness applies; a NaN
    // let through would fail every comparison with zero.
    EXPECT_EQ(pesan(b, 0, true, "nan"), "Enter a number.");
    EXPECT_EQ(pesan(b, 0, false, ""), "Enter a number.");
}

// A typed thickness or bottom that takes the layers beyond the reach of the section's
// coordinates is refused at the cell in the check's words; in feet the reach is the same
// number of metres.
TEST(LayerPage, ATypedThicknessBeyondTheReachIsRefusedInTheChecksWords) {
    const Json b = base(10.0, Json::array({4.0, 6.0}));
    // The limit applies to the resulting bottom, not to the typed thickness itself: 10 - (4 +
    // 1e307) rounds to -1e307.
    EXPECT_EQ(pesan(b, 1, false, "1e307"),
              "Geometry: the bottom of base layer 2 (z = -1e+307) lies beyond \u00b11e15 m, farther out than the section "
              "can hold; make the layers thinner.");
    // For a typed bottom the thickness comes first, 10 + 2e15, and the elevation worked out from
    // it is the one the message names.
    EXPECT_NE(pesan(b, 0, true, "-2e15").find("the bottom of base layer 1 (z = -2000000000000000.0)"), std::string::npos);
    // Just inside the limit: the bottom lies at 10 - (4 + 999999999999000) = -999999999998994.
    EXPECT_EQ(tebal_dari_sel(b, 1, false, "999999999999000"), 999999999999000.0);
    // 2e15 ft is 6.1e14 m: within reach.
    const double ft = factor("US", "length");
    // The base and the typed text are both in feet here. The last argument, feet per metre, only
    // scales the limit, so the accepted thickness comes back in feet as typed.
    EXPECT_EQ(tebal_dari_sel(base(10.0 * ft, Json::array({4.0 * ft, 6.0 * ft})), 1, false, "2e15", ft), 2e15);
    // Without the last argument the numbers count as metres: 10 - (4 + 4e15) = -3999999999999994,
    // which is past the limit.
    EXPECT_NE(pesan(b, 1, false, "4e15").find("the bottom of base layer 2 (z = -3999999999999994.0) lies beyond"), std::string::npos);
}

// The elevations arrive as finished text and are inserted unchanged, so formatting and unit
// conversion are up to the caller. Layers and polygons each take the singular for exactly one;
// zero takes the plural.
TEST(LayerPage, SummaryLineCountsLayersAndPolygons) {
    EXPECT_EQ(ringkasan_lapisan(3, "10", "-5", "m", 2),
              "3 layers \u00b7 top z 10 m \u00b7 model bottom -5 m \u00b7 2 interface polygons");
    EXPECT_EQ(ringkasan_lapisan(1, "10", "5", "ft", 1),
              "1 layer \u00b7 top z 10 ft \u00b7 model bottom 5 ft \u00b7 1 interface polygon");
    EXPECT_EQ(ringkasan_lapisan(2, "0", "-1", "m", 0),
              "2 layers \u00b7 top z 0 m \u00b7 model bottom -1 m \u00b7 0 interface polygons");
}

TEST(InterfacesPage, EntriesNamesAndNewRecords) {
    const Json mats = Json::array({Json{{"id", "a1"}, {"name", "Clay"}}, Json{{"id", "b2"}, {"name", "Sand"}}});
    // The index counts from zero and is shown plus one. A soil id that the material list lacks
    // reads the same as no id at all.
    EXPECT_EQ(entri_region(Json{{"name", "Fill"}, {"material", "zz"}}, 1, mats), "2   Fill  \u00b7  no soil");
    // An empty name and a missing one both fall back to the numbered name, here index 0 plus one.
    EXPECT_EQ(entri_region(Json{{"name", ""}, {"material", "b2"}}, 0, mats), "1   Interface 1  \u00b7  Sand");
    EXPECT_EQ(entri_region(Json{{"points", Json::array()}}, 2, mats), "3   Interface 3  \u00b7  no soil");
    // The result points into the list that was passed in, it is not a copy, so it must not be used
    // after that list changes or goes away. No match gives a null pointer.
    EXPECT_EQ(tanah_id(mats, Json("a1")), &mats[0]);
    EXPECT_EQ(tanah_id(mats, Json()), nullptr);

    Json d = Json::object();
    // With no materials to choose from the soil is null, and the key is still present.
    EXPECT_EQ(region_baru(d), (Json{{"name", "Interface 1"}, {"material", nullptr}, {"points", Json::array()}}));
    d["materials"] = mats;
    d["regions"] = Json::array({Json::object(), Json::object()});
    // The number is the count of existing regions plus one, 2 + 1 = 3, whatever those regions are
    // called. The soil starts as the first of the list.
    EXPECT_EQ(region_baru(d), (Json{{"name", "Interface 3"}, {"material", "a1"}, {"points", Json::array()}}));

    EXPECT_EQ(nama_kaku(Json{{"name", "Wall"}}, 4), "Wall");
    EXPECT_EQ(nama_kaku(Json{{"name", ""}}, 1), "Rigid body 2");
    EXPECT_EQ(judul_kaku(Json::object(), 0), "Outline of rigid body 1");
    EXPECT_EQ(judul_kaku(Json{{"name", "Wall"}}, 0), "Outline of Wall");
    EXPECT_EQ(kaku_baru(0, "SI"), (Json{{"name", "Rigid body 1"}, {"gamma", 24.0}, {"points", Json::array()}}));
    const Json us = kaku_baru(1, "US");
    EXPECT_EQ(us["name"], "Rigid body 2");
    // The same 24 as in SI, multiplied by about 6.366 for the US system: the default is converted,
    // not replaced by a round figure.
    EXPECT_EQ(us["gamma"].get<double>(), 152.7811285023398);
}

TEST(EarthworkTab, SoilChoicesAndRowsWithDefaults) {
    // Without soils the list still holds one choice, a dash with an empty id.
    EXPECT_EQ(pilihan_tanah(Json::array()), Json::array({Json::array({"", "\u2014"})}));
    const Json mats = Json::array({Json{{"id", "a1"}, {"name", "Clay"}}});
    EXPECT_EQ(pilihan_tanah(mats), Json::array({Json::array({"a1", "Clay"})}));
    const Json items = Json::array({Json{{"type", "cut"}, {"material", "q"}, {"points", Json::array()}}, Json::object()});
    const Json rows = baris_earthwork(items, "a1");
    ASSERT_EQ(rows.size(), 2u);
    // Defaults fill only missing keys: the unknown soil "q" stays as it is, while the empty item
    // below becomes an embankment of soil "a1". The _asal number records which item a row came
    // from, and sync_baris needs it to find the points again, since the row does not carry them.
    EXPECT_EQ(rows[0], (Json{{"type", "cut"}, {"material", "q"}, {"_asal", 0}}));
    EXPECT_EQ(rows[1], (Json{{"type", "embankment"}, {"material", "a1"}, {"_asal", 1}}));
}

TEST(EarthworkTab, PointsFollowTheirRowsThroughRowOperations) {
    // Each item has its own point and an extra key, keep, that the table does not show. Comparing
    // whole items therefore also proves that data unknown to the table survives a sync.
    auto item = [](const char* jenis, double x) {
        return Json{{"type", jenis}, {"material", "s"}, {"points", Json::array({Json::array({x, 1.0})})}, {"keep", x}};
    };
    const Json awal = Json::array({item("embankment", 1.0), item("embankment", 2.0), item("cut", 3.0)});

    // Unchanged rows: the items stay as they are.
    Json items = awal;
    Json rows = baris_earthwork(items, "s");
    // The last argument is the index of an item before the sync, and the result is where that item
    // stands afterwards; here nothing moved.
    EXPECT_EQ(sync_baris(items, rows, "s", 2), std::optional<std::size_t>(2));
    EXPECT_EQ(items, awal);

    // A row inserted before the second: a new embankment there, the others keep their points.
    rows.insert(rows.begin() + 1, Json{{"type", "embankment"}, {"material", "s"}});
    // Item 1 now stands behind the inserted row, so its index comes back as 2.
    EXPECT_EQ(sync_baris(items, rows, "s", 1), std::optional<std::size_t>(2));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], awal[0]);
    EXPECT_EQ(items[1], (Json{{"type", "embankment"}, {"material", "s"}, {"points", Json::array()}}));
    EXPECT_EQ(items[2], awal[1]);
    EXPECT_EQ(items[3], awal[2]);
    // The sync renumbers the rows, so the cut that came from item 2 now refers to item 3. The next
    // edit would fetch the wrong points with the old number.
    EXPECT_EQ(rows[3]["_asal"], 3);

    // The second original row deleted: its points go with it, the cut keeps its own.
    rows.erase(rows.begin() + 2);
    // The followed item was the one deleted, so there is no index to give back.
    EXPECT_EQ(sync_baris(items, rows, "s", 2), std::nullopt);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], awal[0]);
    EXPECT_EQ(items[2], awal[2]);

    // A type changed in a row reaches its item; the item keeps its soil.
    rows[2]["type"] = "embankment";
    sync_baris(items, rows, "s", std::nullopt);
    EXPECT_EQ(items[2]["type"], "embankment");
    EXPECT_EQ(items[2]["material"], "s");
    EXPECT_EQ(items[2]["points"], awal[2]["points"]);

    // Every row gone: no earthwork left.
    rows = Json::array();
    sync_baris(items, rows, "s", std::nullopt);
    EXPECT_EQ(items, Json::array());
}

// Points with equal x are ordered by z, as -2 before 3 below.
TEST(EarthworkTab, PointsAreOrderedByXThenY) {
    const Json typed = Json::array({Json::array({10.0, 5.0}), Json::array({2.0, 4.0}), Json::array({6.0, 4.5})});
    EXPECT_EQ(titik_urut(typed),
              Json::array({Json::array({2.0, 4.0}), Json::array({6.0, 4.5}), Json::array({10.0, 5.0})}));
    // NaN compares false with every number, so a plain less-than would not give the sort a
    // consistent order. A point whose x is NaN goes to the end.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Json ties = Json::array({Json::array({1.0, 3.0}), Json::array({nan, 0.0}), Json::array({1.0, -2.0})});
    const Json s = titik_urut(ties);
    EXPECT_EQ(s[0], Json::array({1.0, -2.0}));
    EXPECT_EQ(s[1], Json::array({1.0, 3.0}));
    EXPECT_TRUE(std::isnan(s[2][0].get<double>()));
    // A point with one coordinate is an error here, while urut_titik, used for the water tables,
    // hands such a list back unsorted.
    EXPECT_THROW(titik_urut(Json::array({Json::array({1.0})})), kavreno::TypeError);
}
