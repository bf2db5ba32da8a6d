// Drawing targets and their coordinate-panel descriptions, the drawing objects of a project, the
// points of reinforcement and of the slip circle, and the hit test under the cursor.
#include "project/halaman/gambar_objek.hpp"

#include "bits.hpp"
#include "engine/irisan.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/konversi.hpp"
#include "project/penampang_uji.hpp"
#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kavreno::project {
namespace {

using engine::Polyline;
using engine::Titik;
using test::D;
using test::titik_dok;

// ---------------------------------------------------------------- spek

constexpr const char* T1 = "Click points on the canvas or type them here \u00b7 Enter or right-click finishes, Esc cancels.";
// The texts T2 to T7, like T1 above, are compared whole with the hint that spek returns, so any
// change of wording in a panel must be made here too.
constexpr const char* T2 =
    "Click the corner points; click the first point again, right-click or Enter to close the polygon \u00b7 Esc "
    "cancels.";
constexpr const char* T3 = "Click the two end points on the canvas or type them here.";
constexpr const char* T4 = "Click the point of action; it sits on the ground surface.";
constexpr const char* T5 = "Click the start and end on the ground surface (only x is used).";
constexpr const char* T6 = "Only x is used; the surcharge sits on the ground surface.";
// The order named here, two ground points and then a point on the circle, is also the order in
// which titik_lingkaran returns its three points.
constexpr const char* T7 = "Two points on the ground surface, then a third point on the circle.";

using Lab = std::vector<std::string>;
using N = std::variant<int, std::string>;

// Builds an expected panel. An argument given as nullopt means that the panel leaves that field
// unset, which is not the same as false or an empty list.
SpekGambar sp(std::optional<std::string> judul, std::optional<N> n, std::optional<Lab> label,
              std::optional<std::string> petunjuk, std::optional<bool> properti) {
    // The values are matched to the fields by position, so judul, n, label, petunjuk and properti
    // must keep this order in SpekGambar.
    return {std::move(judul), std::move(n), std::move(label), std::move(petunjuk), properti};
}

// One row of the panel table. The whole SpekGambar is compared, so a field that should be unset
// fails the row when it is set.
struct KasusSpek {
    const char* target;
    SpekGambar harap;
};

// Targets count from zero while titles count from one, so "elemen:anchors:2" must read "Anchor 3".
// For new objects nothing is numbered, and a trailing part such as "zz" in "baru:nails:zz" changes
// nothing.
TEST(Spek, TargetsGiveTheirPanels) {
    const auto none = std::nullopt;
    // The point count n has three forms: a number for a fixed count, the text "auto" for existing
    // surcharges and annotations, and unset where any number of points may follow. The flag
    // properti is true for existing reinforcement and surcharges, false for new reinforcement and
    // unset in the other rows.
    const KasusSpek kasus[] = {
        {"assign", {}},
        {"elemen:piles:0", sp("Stabilizing pile 1", 2, Lab{"Top", "Toe"}, T3, true)},
        {"elemen:anchors:2", sp("Anchor 3", 2, Lab{"Head", "End"}, T3, true)},
        {"elemen:geotextiles:9", sp("Geotextile 10", 2, Lab{"Start", "End"}, T3, true)},
        {"baru:piles", sp("New stabilizing pile", 2, Lab{"Top", "Toe"}, T3, false)},
        {"baru:anchors", sp("New anchor", 2, Lab{"Head", "End"}, T3, false)},
        {"baru:nails:zz", sp("New nail", 2, Lab{"Head", "End"}, T3, false)},
        {"baru:surcharges", sp("New surcharge", 2, Lab{"Start", "End"}, T5, none)},
        {"baru:surcharges:trapezoidal", sp("New surcharge", 2, Lab{"Start", "End"}, T5, none)},
        {"baru:surcharges:line", sp("New surcharge", 1, Lab{"Point"}, T4, none)},
        {"baru:surcharges:concentrated", sp("New surcharge", 1, Lab{"Point"}, T4, none)},
        {"baru:annotations", sp("New annotation", 2, Lab{"Start", "End"}, T1, none)},
        {"baru:regions", sp("New interface", none, none, T2, none)},
        {"baru:rigid_bodies", sp("New rigid body", none, none, T2, none)},
        {"beban:0", sp("Surcharge 1", N{"auto"}, Lab{"Start", "End"}, T6, true)},
        {"anotasi:2", sp("Annotation 3", N{"auto"}, Lab{"Start", "End"}, T1, none)},
        {"larangan", sp("Restriction segments", none, none, T1, none)},
        {"larangan:0", sp("Restriction 1", 2, Lab{"Start", "End"}, T1, none)},
        {"region:0", sp("Interface 1", none, none, T2, none)},
        {"kaku:3", sp("Rigid body 4", none, none, T2, none)},
        {"isoline:0", sp("Pore pressure isoline 1", none, none, T1, none)},
        {"piezo:4", sp("Piezometric surface 5", none, none, T1, none)},
        {"ruiso:0", sp("Ru interface 1", none, none, T1, none)},
        {"earthwork:1", sp("Earthwork 2", none, none, T1, none)},
        {"air", sp("Ground water table", none, none, T1, none)},
        {"air_awal", sp("Original GWT", none, none, T1, none)},
        {"air_isap", sp("Suction surface", none, none, T1, none)},
        {"potong", sp("Cut polygon", none, none, T1, none)},
        {"poligon", sp("Polygonal slip surface", none, none, T1, none)},
        {"lingkaran", sp("Circular slip surface", 3, Lab{"1", "2", "3"}, T7, none)},
        // Outside the grammar, or an indexed kind without its index: the generic panel.
        {"interface:0", sp("Points", none, none, T1, none)},
        {"baru:guides", sp("Points", none, none, T1, none)},
        {"elemen:guides:0", sp("Points", none, none, T1, none)},
        {"region", sp("Points", none, none, T1, none)},
        {"baru", sp("Points", none, none, T1, none)},
        {"", sp("Points", none, none, T1, none)},
        {"Assign", sp("Points", none, none, T1, none)},
    };
    // The target is streamed into the message because the rows share one assertion; without it a
    // failure would not say which row broke.
    for (const KasusSpek& k : kasus) EXPECT_EQ(spek(k.target), k.harap) << k.target;
    // Only a panel with nothing set counts as empty. "assign" gives one, unlike an unknown target,
    // which still gets the generic "Points" panel with a title and a hint.
    EXPECT_TRUE(spek("assign").kosong());
    EXPECT_FALSE(spek("baru:annotations").kosong());
}

// A new text needs one point and the other annotations two. The target "baru:annotations" is the
// same for both, so spek has to look into the draft passed as its second argument.
TEST(Spek, NewAnnotationIsATextOnlyWhenTheDraftSaysSo) {
    struct K {
        Json draft;
        int n;
    };
    // Only the first row has an object under "_baru" whose type is "text". The others show what
    // must fall back to two points without an error: another type, no type, a plain string under
    // "_baru", no "_baru" at all, and a draft that is an array.
    const K kasus[] = {
        {Json{{"_baru", Json{{"type", "text"}, {"text", ""}}}}, 1},
        {Json{{"_baru", Json{{"type", "arrow"}}}}, 2},
        {Json{{"_baru", Json{{"text", "x"}}}}, 2},
        {Json{{"_baru", "text"}}, 2},
        {Json{{"water", Json::object()}}, 2},
        {Json::array(), 2},
    };
    for (const K& k : kasus) {
        const SpekGambar s = spek("baru:annotations", &k.draft);
        EXPECT_EQ(s.n, std::optional<N>(k.n)) << k.draft.dump();
        // The extra parentheses are needed because the preprocessor splits macro arguments at
        // commas inside braces. The same holds for the bracketed Titik and Polyline values in the
        // tests below.
        EXPECT_EQ(s.label, (k.n == 1 ? Lab{"Point"} : Lab{"Start", "End"}));
        EXPECT_EQ(s.judul, "New annotation");
        EXPECT_EQ(s.petunjuk, T1);
        EXPECT_FALSE(s.properti.has_value());
    }
}

// Two failures are kept apart: an index that is present but is not a plain whole number raises
// UserError, and an index part that is missing altogether raises IndexError.
TEST(Spek, BadOrMissingIndexesRaise) {
    // The bad forms include an empty index after the colon, a leading space, trailing characters,
    // a decimal and a number too large for 64 bits. None of them may be read in part, so "1x" must
    // not pass as 1.
    for (const char* t : {"region:x", "kaku:1x", "larangan:", "beban:-", "anotasi: 1", "elemen:piles:one",
                          "earthwork:1.0", "beban:99999999999999999999"})
        EXPECT_THROW(spek(t), UserError) << t;
    // These kinds raise without an index, whereas a bare "region" in the table above gets the
    // generic panel.
    for (const char* t : {"elemen:anchors", "beban", "anotasi"}) EXPECT_THROW(spek(t), IndexError) << t;
    // "baru" never reads an index.
    EXPECT_NO_THROW(spek("baru:piles:x"));
}

// ---------------------------------------------------------------- points

// The slope example: ground (-10, 0), (10, 0), (25, 8), (50, 8) over a base at -15.
Json lereng() { return example_project(); }

// The same slope mirrored: high ground on the left.
Json lereng_cermin() {
    Json p = example_project();
    // Only the ground line is replaced; the materials, the assignments and the circle stay those
    // of the example. The ground is level at 8 up to x = 15 and falls to 0 at x = 30, a drop of
    // 8/15 per metre.
    p["geometry"]["interfaces"][0]["points"] = titik_dok({{-10, 8}, {15, 8}, {30, 0}, {50, 0}});
    return p;
}

// The far end is the head plus length times cosine, signed by the direction, and the head's height
// less length times sine. A positive angle therefore points downwards on either side.
TEST(TitikElemen, AnchorsAndNailsRunFromTheirHead) {
    // The conversion to radians is written in the form whose result the bit comparisons below
    // expect; a rearranged product could differ in the last bit.
    const double s30 = 30.0 * (std::numbers::pi / 180.0);
    const Json p = lereng();
    const Json kiri{{"x", 0.0}, {"y", 0.0}, {"length", 10.0}, {"angle", 30.0}, {"direction", "left"}};
    auto a = titik_elemen(p, "anchors", kiri);
    EXPECT_EQ(a[0], (Titik{0.0, 0.0}));
    EXPECT_BITS_EQ(a[1].x, 0.0 + -1.0 * 10.0 * std::cos(s30));
    EXPECT_BITS_EQ(a[1].y, 0.0 - 10.0 * std::sin(s30));
    // These decimals check the formula independently of the expressions above: 10 m at 30 degrees
    // gives 8.66 m sideways and 5 m down. A small tolerance is needed because they are rounded
    // literals.
    EXPECT_NEAR(a[1].x, -8.660254037844386, 1e-14);
    EXPECT_NEAR(a[1].y, -5.0, 1e-14);
    Json kanan = kiri;
    kanan["direction"] = "right";
    a = titik_elemen(p, "anchors", kanan);
    EXPECT_BITS_EQ(a[1].x, 10.0 * std::cos(s30));

    // Angle absent: horizontal; length 0: both points at the head.
    a = titik_elemen(p, "nails", Json{{"x", 3.0}, {"y", -1.0}, {"length", 4.0}, {"direction", "left"}});
    EXPECT_EQ(a[1], (Titik{-1.0, -1.0}));
    // With no direction given the side has to be found from the ground, but at zero length either
    // side yields the same point.
    a = titik_elemen(p, "anchors", Json{{"x", 3.0}, {"y", -1.0}, {"length", 0.0}});
    EXPECT_EQ(a[0], a[1]);
}

TEST(TitikElemen, AnchorTestsItsDirectionOverAtLeastOneMetre) {
    // Head just below the crest of a slope that falls to the right: a short test length
    // still finds ground to the right, one metre finds it only to the left.
    const Json p = lereng_cermin();
    // At x = 15.2 the ground is at 8 - 0.2 * 8/15 = 7.893, so the head lies about 0.04 m below it.
    // One metre to the right the ground is at 7.36, beneath the head; one metre to the left it is
    // at 8, above it.
    const Json paku{{"x", 15.2}, {"y", 7.85}, {"length", 0.1}, {"angle", 0.0}};
    EXPECT_BITS_EQ(titik_elemen(p, "nails", paku)[1].x, 15.2 + 0.1);
    // The same row is used for both kinds, so the differing side comes from the kind and not from
    // the data. The nail is tested over its own short length and turns right, the anchor turns
    // left.
    Json angkur = paku;
    angkur["root"] = 0.0;
    EXPECT_BITS_EQ(titik_elemen(p, "anchors", angkur)[1].x, 15.2 - 0.1);
    // With its bond length the whole anchor runs to the left as well.
    angkur["root"] = 3.0;
    // The drawn end is still only 0.1 m from the head: the value in "root" may affect the choice
    // of side, but it does not lengthen the drawn line.
    EXPECT_BITS_EQ(titik_elemen(p, "anchors", angkur)[1].x, 15.2 - 0.1);
}

TEST(TitikElemen, GeotextilesAndPiles) {
    const Json p = lereng();
    // The end points are given from right to left and must come back that way; they are not sorted
    // by x, so the first point stays the one labelled "Start".
    auto g = titik_elemen(p, "geotextiles", Json{{"x1", 9.0}, {"y1", 1.0}, {"x2", 2.0}, {"y2", 0.5}});
    EXPECT_EQ(g[0], (Titik{9.0, 1.0}));
    EXPECT_EQ(g[1], (Titik{2.0, 0.5}));
    // A pile is vertical: its toe has the same x and lies one length below the head, here 3 - 8 =
    // -5.
    g = titik_elemen(p, "piles", Json{{"x", 7.0}, {"y", 3.0}, {"length", 8.0}});
    EXPECT_EQ(g[0], (Titik{7.0, 3.0}));
    EXPECT_EQ(g[1], (Titik{7.0, -5.0}));
    // No head elevation: the pile starts on the ground (8 m at x = 30); any other kind is a pile.
    for (const Json& row : {Json{{"x", 30.0}, {"length", 8.0}}, Json{{"x", 30.0}, {"y", nullptr}, {"length", 8.0}}}) {
        // A null "y" counts as a missing one, so both rows must give the same pile.
        g = titik_elemen(p, "spikes", row);
        EXPECT_EQ(g[0], (Titik{30.0, 8.0}));
        EXPECT_EQ(g[1], (Titik{30.0, 0.0}));
    }
    // A missing key and a value of the wrong type raise different errors. Neither is replaced by a
    // default here; it is daftar_objek that catches them and leaves out the row.
    EXPECT_THROW(titik_elemen(p, "piles", Json{{"x", 7.0}, {"y", 3.0}}), KeyError);
    EXPECT_THROW(titik_elemen(p, "anchors", Json{{"x", 7.0}, {"y", 3.0}, {"length", "long"}}), TypeError);
    EXPECT_THROW(titik_elemen(p, "geotextiles", Json{{"x1", 7.0}, {"y1", 3.0}, {"x2", 1.0}}), KeyError);
}

// The expected points are computed by the engine's own intersection, so the handles on the drawing
// must agree with the circle that is calculated, up to the rounding to four decimals.
TEST(TitikLingkaran, GroundIntersectionsAndTheLowestPoint) {
    const Json p = lereng();
    const Json& c = p["analysis"]["circle"];  // (14, 20), R 21
    const auto t = titik_lingkaran(p, c);
    const auto [model, bidang] = to_engine(p);
    // The std::get holds only while the example project has a circular surface; with another kind
    // it would throw std::bad_variant_access before anything is compared.
    const auto [xa, xb] = engine::titik_potong_lingkaran(model, std::get<engine::Lingkaran>(bidang));
    const engine::Lingkaran L{14.0, 20.0, 21.0};
    EXPECT_BITS_EQ(t[0].x, bulat_desimal(xa, 4));
    // The height is taken at the unrounded abscissa and rounded afterwards. Starting from the
    // rounded x could change the fourth decimal where the arc is steep.
    EXPECT_BITS_EQ(t[0].y, bulat_desimal(engine::y_lingkaran_bawah(L, xa), 4));
    EXPECT_BITS_EQ(t[1].x, bulat_desimal(xb, 4));
    EXPECT_BITS_EQ(t[1].y, bulat_desimal(engine::y_lingkaran_bawah(L, xb), 4));
    // The third point is the bottom of the circle, straight below the centre: 20 - 21 = -1.
    EXPECT_EQ(t[2], (Titik{14.0, -1.0}));
    // Rounding moves each coordinate by up to 0.00005, so the distance to the centre matches the
    // radius only approximately; 1e-3 leaves ample room for that.
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(std::hypot(t[i].x - 14.0, t[i].y - 20.0), 21.0, 1e-3);
}

TEST(TitikLingkaran, FallsBackOnTheFiveErrorKinds) {
    // Circle (20, 10), R 12 in every project; the conversion or the intersection fails.
    Json di_atas = lereng();  // the circle lies above a ground lowered to -5
    // The bottom of the circle is at 10 - 12 = -2, three metres above this ground, so the two
    // never meet.
    di_atas["geometry"]["interfaces"] = Json::array({Json{{"points", titik_dok({{-10, -5}, {50, -5}})}}});
    // Only one interface is left, so just the first assignment is kept with it.
    di_atas["assign"] = Json::array({di_atas["assign"][0]});
    Json tanpa_bahan = lereng();
    tanpa_bahan.erase("materials");
    Json poligonal = lereng();
    poligonal["analysis"]["surface"] = "polygonal";
    poligonal["analysis"]["polygon"] = titik_dok({{0, 0}, {10, -2}, {20, 8}});
    const Json c{{"xc", 20.0}, {"yc", 10.0}, {"R", 12.0}};
    // The loop goes over pointers so that each project is changed in place: the circle stored in
    // the project and the one passed as an argument must be the same.
    for (Json* p : {&di_atas, &tanpa_bahan, &poligonal}) {
        (*p)["analysis"]["circle"] = c;
        const auto t = titik_lingkaran(*p, c);
        // The fallback takes the points at 200 and 340 degrees on the circle: 20 - 12 * cos 20° =
        // 8.7237 and 10 - 12 * sin 20° = 5.8958, with the second mirrored about x = 20. The bottom
        // point needs no ground and stays exact.
        EXPECT_EQ(t[0], (Titik{D("8.7237"), D("5.8958")}));
        EXPECT_EQ(t[1], (Titik{D("31.2763"), D("5.8958")}));
        EXPECT_EQ(t[2], (Titik{20.0, -2.0}));
    }
    // The circle record itself must be sound.
    EXPECT_THROW(titik_lingkaran(di_atas, Json{{"xc", 20.0}, {"yc", 10.0}}), KeyError);
    // The fallback must not hide a faulty circle, because its own points are computed from the
    // same three values. A number stored as text is refused and not converted.
    EXPECT_THROW(titik_lingkaran(di_atas, Json{{"xc", 20.0}, {"yc", "10"}, {"R", 12.0}}), TypeError);
}

// The arc is sampled at equal angles from pi to 2 pi, that is from the left end through the bottom
// to the right end. The default of 72 steps gives 73 points, and point 36 is the lowest.
TEST(Busur, LowerHalfLeftToRight) {
    const Json c{{"xc", 20.0}, {"yc", 10.0}, {"R", 12.0}};
    const Polyline b = _busur(c);
    ASSERT_EQ(b.size(), 73u);
    EXPECT_BITS_EQ(b[0].x, 8.0);
    // The sine of the double nearest to pi is not quite zero, so the height at the ends is only
    // near 10, while the cosine there is exactly -1 or 1. At the bottom it is the other way round.
    EXPECT_NEAR(b[0].y, 10.0, 1e-14);
    EXPECT_NEAR(b[36].x, 20.0, 1e-14);
    EXPECT_BITS_EQ(b[36].y, -2.0);
    EXPECT_BITS_EQ(b[72].x, 32.0);
    EXPECT_NEAR(b[72].y, 10.0, 1e-14);
    const double t5 = std::numbers::pi + std::numbers::pi * 5 / 72;
    EXPECT_EQ(b[5], (Titik{20.0 + 12.0 * std::cos(t5), 10.0 + 12.0 * std::sin(t5)}));
    // The abscissas must grow strictly, without a repeated point at either end.
    for (std::size_t i = 1; i < b.size(); ++i) EXPECT_GT(b[i].x, b[i - 1].x);
    EXPECT_EQ(_busur(c, 4).size(), 5u);
    // The step count divides the angle, so zero steps must raise an error and not yield points
    // that are not numbers.
    EXPECT_THROW(_busur(c, 0), ZeroDivisionError);
    EXPECT_THROW(_busur(Json{{"xc", 1.0}, {"yc", 1.0}}), KeyError);
}

// Items after the second are ignored, but a shorter array, a number given as text and a value that
// is not an array each raise an error. Callers can therefore rely on two real coordinates.
TEST(Ttk, FirstTwoItemsAsDoubles) {
    EXPECT_EQ(_ttk(Json::array({1, 2.5})), (Titik{1.0, 2.5}));
    EXPECT_EQ(_ttk(Json::array({1, 2, 3})), (Titik{1.0, 2.0}));
    EXPECT_THROW(_ttk(Json::array({1})), IndexError);
    EXPECT_THROW(_ttk(Json::array({"1", 2})), TypeError);
    EXPECT_THROW(_ttk(Json(3.0)), TypeError);
}

// ---------------------------------------------------------------- drawing objects

std::vector<std::string> target(const std::vector<ObjekGambar>& o) {
    // Reduces the list to its targets, so one comparison checks at once which objects are present,
    // in what order and with which index.
    std::vector<std::string> t;
    for (const ObjekGambar& x : o) t.push_back(x.target);
    return t;
}
// With radius 0 the circle drops out of the list, so tests about other objects need not count it.
// The project is taken by value, so the caller's copy keeps its circle.
Json tanpa_lingkaran(Json p) {
    p["analysis"]["circle"]["R"] = 0.0;
    return p;
}

TEST(DaftarObjek, EmptyProjectListsNothing) {
    EXPECT_TRUE(daftar_objek(tanpa_lingkaran(new_project())).empty());
    // Even a project without any sections must give an empty list and not an error.
    EXPECT_TRUE(daftar_objek(Json::object()).empty());
}

// The expected order is that of the list, not the order in which the rows are filled in here. It
// matters beyond display, since cari gives the later object when two lines are equally near.
TEST(DaftarObjek, EveryKindInItsOrder) {
    Json p = lereng();
    p["rigid_bodies"] = Json::array({Json{{"name", "Wall"}, {"points", titik_dok({{1, 1}, {2, 1}, {2, 2}})}}});
    p["regions"] = Json::array({Json{{"points", titik_dok({{0, -1}, {5, -1}, {5, -2}})}}});
    // The water type decides which lines appear. Suction, isolines and ru isolines are filled in
    // below but must stay out of the list under "drawdown".
    p["water"]["type"] = "drawdown";
    p["water"]["points"] = titik_dok({{-10, -1}, {50, 5}});
    p["water"]["original"] = titik_dok({{-10, 0}, {50, 6}});
    p["water"]["suction"] = titik_dok({{-10, 1}, {50, 7}});
    p["water"]["isolines"] = Json::array({Json{{"points", titik_dok({{0, 0}, {1, 1}})}}});
    p["water"]["ru_isolines"] = Json::array({Json{{"points", titik_dok({{0, 0}, {1, 1}})}}});
    // The first surface has a single point and is left out; the second keeps its own index and
    // becomes "piezo:1", titled "Piezometric surface 2".
    p["water"]["piezo_surfaces"] = Json::array({Json{{"points", titik_dok({{0, 0}})}}, Json{{"points", titik_dok({{0, 0}, {1, 1}})}}});
    p["earthwork"]["items"] =
        Json::array({Json{{"type", "cut"}, {"material", nullptr}, {"points", titik_dok({{30, 20}, {40, 20}})}}});
    // No head height is given, so the pile hangs from the ground at x = 30 and runs from 8 down to
    // 8 - 6 = 2.
    p["reinforcement"]["piles"] = Json::array({Json{{"x", 30.0}, {"length", 6.0}}});
    p["reinforcement"]["anchors"] = Json::array({Json{{"x", 20.0}, {"y", 4.0}, {"length", 6.0}, {"angle", 10.0}}});
    p["loads"]["surcharges"] = Json::array({Json{{"x1", 30.0}, {"x2", 40.0}}});
    p["annotations"] = Json::array({Json{{"type", "line"}, {"x1", 0.0}, {"y1", 0.0}}});
    p["analysis"]["restrictions"] = Json::array({Json{{"x1", 0.0}, {"y1", 1.0}, {"x2", 2.0}, {"y2", 3.0}}});
    const auto o = daftar_objek(p);
    EXPECT_EQ(target(o), (std::vector<std::string>{"kaku:0", "region:0", "air", "air_awal", "piezo:1", "earthwork:0",
                                                   "elemen:anchors:0", "elemen:piles:0", "beban:0", "anotasi:0",
                                                   "lingkaran", "larangan:0"}));
    EXPECT_EQ(o[0].judul, "Wall");
    EXPECT_EQ(o[1].judul, "Interface 1");
    EXPECT_EQ(o[4].judul, "Piezometric surface 2");
    EXPECT_EQ(o[5].judul, "Earthwork 1");
    EXPECT_EQ(o[6].judul, "Anchor 1");
    EXPECT_EQ(o[7].judul, "Stabilizing pile 1");
    EXPECT_EQ(o[7].pts, (Polyline{{30, 8}, {30, 2}}));
    EXPECT_EQ(o[11].pts, (Polyline{{0, 1}, {2, 3}}));
    EXPECT_EQ(o[11].judul, "Restriction 1");
    for (const ObjekGambar& x : o) {
        // These three kinds carry filled areas and are skipped; every other object in the list
        // must be a pure line, with no area and not closed.
        if (x.target == "kaku:0" || x.target == "region:0" || x.target.starts_with("beban:")) continue;
        EXPECT_TRUE(x.isi.empty()) << x.target;
        EXPECT_FALSE(x.tutup) << x.target;
    }
}

// A polygon needs at least three points, so the first body is dropped. The others keep their index
// in the project, not their place in the list, because the target must lead back to the stored
// row.
TEST(DaftarObjek, PolygonsAreClosedAndKeepTheirIndex) {
    Json p = tanpa_lingkaran(lereng());
    p["rigid_bodies"] = Json::array({Json{{"points", titik_dok({{0, 0}, {1, 1}})}},
                                    Json{{"name", ""}, {"points", titik_dok({{0, 0}, {1, 0}, {1, 1}})}},
                                    Json{{"points", titik_dok({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}}});
    const auto o = daftar_objek(p);
    ASSERT_EQ(target(o), (std::vector<std::string>{"kaku:1", "kaku:2"}));
    // An empty name is treated like a missing one and gives the numbered title.
    EXPECT_EQ(o[0].judul, "Rigid body 2");
    EXPECT_EQ(o[1].judul, "Rigid body 3");
    EXPECT_EQ(o[0].pts, (Polyline{{0, 0}, {1, 0}, {1, 1}}));
    // Only the drawn outline repeats the first point; pts and the filled area hold each corner
    // once. The hit test on lines needs that closing segment, since it adds none of its own.
    EXPECT_EQ(o[0].garis, (std::vector<Polyline>{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}));
    EXPECT_EQ(o[0].isi, (std::vector<Polyline>{{{0, 0}, {1, 0}, {1, 1}}}));
    EXPECT_TRUE(o[0].tutup);
}

TEST(DaftarObjek, WaterLinesByType) {
    struct K {
        const char* jenis;
        std::vector<std::string> harap;
    };
    // Piezometric surfaces are listed for each of these types, even "none"; the other lines depend
    // on the type. Ru interfaces come after the piezometric surfaces, ordinary isolines before
    // them.
    const K kasus[] = {
        {"gwt", {"air", "piezo:0"}},
        {"drawdown", {"air", "air_awal", "piezo:0"}},
        {"suction", {"air", "air_isap", "piezo:0"}},
        {"none", {"piezo:0"}},
        {"isolines", {"isoline:0", "piezo:0"}},
        {"ru", {"piezo:0", "ruiso:0"}},
    };
    for (const K& k : kasus) {
        Json p = tanpa_lingkaran(lereng());
        Json& w = p["water"];
        w["type"] = k.jenis;
        // All lines are filled in for every case, so only the type can account for what is listed.
        for (const char* kunci : {"points", "original", "suction"}) w[kunci] = titik_dok({{-10, -1}, {50, 5}});
        for (const char* kunci : {"isolines", "ru_isolines", "piezo_surfaces"})
            w[kunci] = Json::array({Json{{"points", titik_dok({{4, 1}, {2, 3}, {2, 2}})}}});
        const auto o = daftar_objek(p);
        EXPECT_EQ(target(o), k.harap) << k.jenis;
        // Equal-value lines run left to right, a vertical step upwards.
        for (const ObjekGambar& x : o)
            if (x.target.find(':') != std::string::npos) {
                // The stored points (4, 1), (2, 3), (2, 2) are out of order: sorting by x and then
                // by y puts (2, 2) before (2, 3) and moves (4, 1) to the end.
                EXPECT_EQ(x.pts, (Polyline{{2, 2}, {2, 3}, {4, 1}})) << x.target;
            }
    }
}

TEST(DaftarObjek, StripSurchargeFollowsTheGround) {
    Json p = tanpa_lingkaran(lereng());
    p["loads"]["surcharges"] = Json::array({
        Json{{"type", "strip"}, {"x1", 8.0}, {"x2", 3.0}},
        Json{{"x1", 5.0}, {"x2", 5.0 + 1e-10}},  // no width: left out
        Json{{"type", "trapezoidal"}, {"x1", 5.0}, {"x2", 40.0}, {"name", "Yard"}},
        Json{{"x1", 10.0}, {"x2", 25.0}},  // both ends on ground points
        Json{{"x1", 10.0}},                // no x2: left out
    });
    const auto o = daftar_objek(p);
    ASSERT_EQ(target(o), (std::vector<std::string>{"beban:0", "beban:2", "beban:3"}));
    EXPECT_EQ(o[0].judul, "Surcharge 1");
    // The handles keep the order in which the ends were entered, 8 and then 3, while the block
    // below always runs from the smaller x to the larger.
    EXPECT_EQ(o[0].pts, (Polyline{{8, 0}, {3, 0}}));
    // The block follows the ground from left to right and returns 2.25 m above it.
    const Polyline blok{{3, 0}, {8, 0}, {8, 2.25}, {3, 2.25}};
    EXPECT_EQ(o[0].isi, std::vector<Polyline>{blok});
    Polyline tepi = blok;
    tepi.push_back(blok.front());
    EXPECT_EQ(o[0].garis, std::vector<Polyline>{tepi});
    // The outline already returns to its start, yet the object is not marked as closed: its
    // editable points are two ends on the ground and not a polygon.
    EXPECT_FALSE(o[0].tutup);

    EXPECT_EQ(o[1].judul, "Yard");
    // The ground points at x = 10 and 25 lie between the ends and are added, so the block bends
    // with the slope. The top edge repeats each abscissa in reverse, for example 8 + 2.25 = 10.25
    // at x = 25.
    EXPECT_EQ(o[1].isi, (std::vector<Polyline>{{{5, 0}, {10, 0}, {25, 8}, {40, 8}, {40, 10.25}, {25, 10.25}, {10, 2.25}, {5, 2.25}}}));
    // Here the ends coincide with ground points, and each abscissa must still appear only once
    // along the bottom.
    EXPECT_EQ(o[2].isi, (std::vector<Polyline>{{{10, 0}, {25, 8}, {25, 10.25}, {10, 2.25}}}));

    // A vertical face under the load gives its abscissa once, at the top of the face.
    Json stufe = tanpa_lingkaran(lereng());
    stufe["geometry"]["interfaces"][0]["points"] = titik_dok({{-10, 0}, {20, 0}, {20, 5}, {50, 5}});
    stufe["loads"]["surcharges"] = Json::array({Json{{"x1", 10.0}, {"x2", 30.0}}});
    const auto s = daftar_objek(stufe);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].isi, (std::vector<Polyline>{{{10, 0}, {20, 5}, {30, 5}, {30, 7.25}, {20, 7.25}, {10, 2.25}}}));
}

// A point load uses only x1, so the text in x2 of the second row must not raise an error. Its
// height comes from the ground: 0 at x = 5 and 8 at x = 40.
TEST(DaftarObjek, PointLoadStandsOnTheGround) {
    Json p = tanpa_lingkaran(lereng());
    p["loads"]["surcharges"] = Json::array({Json{{"type", "concentrated"}, {"x1", 5.0}},
                                           Json{{"type", "line"}, {"x1", 40.0}, {"x2", "ignored"}, {"angle", 30.0}}});
    const auto o = daftar_objek(p);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].pts, (Polyline{{5, 0}}));
    // The stroke is 2.4 m long and ends at the point of action, its top coming first.
    EXPECT_EQ(o[0].garis, (std::vector<Polyline>{{{5, 2.4}, {5, 0}}}));
    EXPECT_TRUE(o[0].isi.empty());
    const double a = 30.0 * (std::numbers::pi / 180.0);
    // The angle is measured from the vertical: at 30 degrees the top lies 1.2 m to the left and
    // about 2.08 m above the foot, near (38.8, 10.08).
    EXPECT_EQ(o[1].garis, (std::vector<Polyline>{{{40.0 - 2.4 * std::sin(a), 8.0 + 2.4 * std::cos(a)}, {40, 8}}}));
    EXPECT_LT(o[1].garis[0][0].x, 40.0);  // a positive angle leans the stroke's top to the left
}

TEST(DaftarObjek, WithoutAStageSurface) {
    // The ground cannot be built: no surcharge, an unclipped arc, fallback circle points.
    Json p = lereng();
    p["geometry"].erase("interfaces");
    p["loads"]["surcharges"] = Json::array({Json{{"x1", 1.0}, {"x2", 3.0}}});
    // The first pile has no head height and needs the ground, so it is left out; the second brings
    // its own height and is kept under its index 1.
    p["reinforcement"]["piles"] = Json::array({Json{{"x", 30.0}, {"length", 6.0}}, Json{{"x", 3.0}, {"y", 1.0}, {"length", 6.0}}});
    const auto o = daftar_objek(p);
    ASSERT_EQ(target(o), (std::vector<std::string>{"elemen:piles:1", "lingkaran"}));
    EXPECT_EQ(o[1].garis, std::vector<Polyline>{_busur(p["analysis"]["circle"])});
    const double t = 200.0 * (std::numbers::pi / 180.0);
    // Without a ground the circle's handles come from the fallback at 200 degrees, here about
    // (-5.7335, 12.8176).
    EXPECT_EQ(o[1].pts[0], (Titik{bulat_desimal(14.0 + 21.0 * std::cos(t), 4), bulat_desimal(20.0 + 21.0 * std::sin(t), 4)}));
}

TEST(DaftarObjek, CircleArcBelowTheGround) {
    Json p = lereng();
    auto o = daftar_objek(p);
    ASSERT_EQ(target(o), std::vector<std::string>{"lingkaran"});
    const ObjekGambar& c = o[0];
    EXPECT_EQ(c.judul, "Circular slip surface");
    const auto tl = titik_lingkaran(p, p["analysis"]["circle"]);
    EXPECT_EQ(c.pts, Polyline(tl.begin(), tl.end()));
    ASSERT_EQ(c.garis.size(), 1u);
    const Polyline busur = _busur(p["analysis"]["circle"]);
    // The expected arc keeps the sampled points that lie within the ground's width and not above
    // its surface, with 1e-06 of slack for points on the surface itself. The arc spans x = -7 to
    // 35, inside -10 to 50, so here only the height test removes points.
    Polyline harap;
    const Polyline S = permukaan_tahap(p);
    for (const Titik& t : busur)
        if (t.x >= -10.0 && t.x <= 50.0 && t.y <= engine::y_polyline(S, t.x) + 1e-06) harap.push_back(t);
    EXPECT_EQ(c.garis[0], harap);
    // Without these two bounds the comparison could also pass if nothing were clipped or if almost
    // nothing were left.
    EXPECT_LT(harap.size(), busur.size());
    EXPECT_GT(harap.size(), 10u);

    // Radius 0, a circle wholly above the ground, another surface kind: no circle.
    Json r0 = tanpa_lingkaran(lereng());
    EXPECT_TRUE(daftar_objek(r0).empty());
    Json atas = lereng();
    // The lowest point is at 30 - 5 = 25, well above the highest ground at 8, so no part of the
    // arc remains and the whole object is dropped.
    atas["analysis"]["circle"] = Json{{"xc", 0.0}, {"yc", 30.0}, {"R", 5.0}};
    EXPECT_TRUE(daftar_objek(atas).empty());
    Json poli = lereng();
    poli["analysis"]["surface"] = "polygonal";
    EXPECT_TRUE(daftar_objek(poli).empty());
    // Two points are enough for a polygonal slip surface, since it is an open line and not an
    // area.
    poli["analysis"]["polygon"] = titik_dok({{0, 0}, {10, -2}});
    o = daftar_objek(poli);
    ASSERT_EQ(target(o), std::vector<std::string>{"poligon"});
    EXPECT_EQ(o[0].pts, (Polyline{{0, 0}, {10, -2}}));
}

TEST(DaftarObjek, Annotations) {
    Json p = tanpa_lingkaran(lereng());
    // 30 characters, some of them several bytes long.
    const std::string teks = "\u00c4\u00d6\u00dc\u20ac\u2190abcdefghijklmnopqrstuvwxy";
    p["annotations"] = Json::array({Json{{"type", "text"}, {"x1", 2.0}, {"y1", 3.0}, {"text", teks}},
                                   Json{{"type", "line"}, {"x1", 1.0}, {"y1", 2.0}},
                                   Json{{"type", "text"}},
                                   Json{{"type", "arrow"}, {"x1", 1.0}, {"y1", 2.0}, {"x2", 5.0}, {"y2", 6.0}}});
    const auto o = daftar_objek(p);
    ASSERT_EQ(target(o), (std::vector<std::string>{"anotasi:0", "anotasi:1", "anotasi:2", "anotasi:3"}));
    // The title keeps 24 characters, the five special ones and 19 letters. The cut counts
    // characters and not bytes: those five alone take 12 bytes in UTF-8, and a cut by bytes could
    // split one of them.
    EXPECT_EQ(o[0].judul, "Text \u201c\u00c4\u00d6\u00dc\u20ac\u2190abcdefghijklmnopqrs\u201d");
    EXPECT_EQ(o[0].pts, (Polyline{{2, 3}}));
    // A text has a single handle, but its line is a level stroke 0.6 m long from that point.
    EXPECT_EQ(o[0].garis, (std::vector<Polyline>{{{2, 3}, {2.0 + 0.6, 3}}}));
    EXPECT_EQ(o[1].judul, "Annotation 2");
    // A missing second end takes the coordinates of the first, so the line shrinks to a point and
    // does not run to the origin. Only a text without any coordinates is placed at (0, 0).
    EXPECT_EQ(o[1].pts, (Polyline{{1, 2}, {1, 2}}));
    EXPECT_EQ(o[2].judul, "Text \u201c\u201d");
    EXPECT_EQ(o[2].pts, (Polyline{{0, 0}}));
    EXPECT_EQ(o[3].garis, (std::vector<Polyline>{{{1, 2}, {5, 6}}}));
}

TEST(DaftarObjek, ABadReinforcementRowIsLeftOutAlone) {
    Json p = tanpa_lingkaran(lereng());
    const Json baik{{"x", 12.0}, {"y", 1.0}, {"length", 5.0}, {"angle", 0.0}, {"direction", "right"}};
    Json tanpa_panjang = baik;
    tanpa_panjang.erase("length");
    Json sudut_teks = baik;
    sudut_teks["angle"] = "steep";
    Json bernama = baik;
    bernama["name"] = "A-3";
    // Among the five rows one lacks its length, one has text as its angle and one is not an object
    // at all. Each fails on its own, and the rows around it keep their indexes 0 and 3.
    p["reinforcement"]["anchors"] = Json::array({baik, tanpa_panjang, sudut_teks, bernama, Json::array({1, 2})});
    p["reinforcement"]["geotextiles"] = Json::array({Json{{"x1", 0.0}, {"y1", -1.0}, {"x2", 4.0}}, Json{{"x1", 0.0}, {"y1", -1.0}, {"x2", 4.0}, {"y2", -1.0}}});
    const auto o = daftar_objek(p);
    ASSERT_EQ(target(o), (std::vector<std::string>{"elemen:anchors:0", "elemen:anchors:3", "elemen:geotextiles:1"}));
    EXPECT_EQ(o[0].judul, "Anchor 1");
    EXPECT_EQ(o[1].judul, "A-3");
    EXPECT_EQ(o[1].pts, (Polyline{{12, 1}, {17, 1}}));
    EXPECT_EQ(o[2].judul, "Geotextile 2");
}

// Outside reinforcement a faulty row is not skipped: the error leaves daftar_objek and no list is
// returned, so callers must be ready for KeyError, IndexError and TypeError.
TEST(DaftarObjek, OtherBadRowsFailTheWholeList) {
    Json p = tanpa_lingkaran(lereng());
    p["analysis"]["restrictions"] = Json::array({Json{{"x1", 0.0}, {"y1", 1.0}, {"x2", 2.0}}});
    EXPECT_THROW(daftar_objek(p), KeyError);
    p = tanpa_lingkaran(lereng());
    // The polygon has the three points it needs, so it is not dropped for being short, and the
    // pair with one coordinate in the middle is really read.
    p["regions"] = Json::array({Json{{"points", Json::array({Json::array({0, 0}), Json::array({1}), Json::array({1, 1})})}}});
    EXPECT_THROW(daftar_objek(p), IndexError);
    p = tanpa_lingkaran(lereng());
    p["annotations"] = Json::array({Json{{"type", "line"}, {"x1", "a"}}});
    EXPECT_THROW(daftar_objek(p), TypeError);
    p = lereng();
    p["analysis"]["circle"]["R"] = "12";
    EXPECT_THROW(daftar_objek(p), TypeError);
}

// ---------------------------------------------------------------- hit testing

ObjekGambar obj(std::string target, std::vector<Polyline> garis, std::vector<Polyline> isi = {}) {
    // Sets only the target, the lines and the areas; title, handles and the closed flag keep their
    // defaults, as the hit tests do not depend on them. The target matters because its kind ranks
    // the areas.
    ObjekGambar o;
    o.target = std::move(target);
    o.garis = std::move(garis);
    o.isi = std::move(isi);
    return o;
}
// Screen pixels of a view at 10 px/m, y downwards from 100 px.
Titik layar10(double x, double y) { return {x * 10.0, 100.0 - y * 10.0}; }
// The identity mapping makes model coordinates and pixels the same, so the distances in the tables
// can be read directly from the points.
Titik sama(double x, double y) { return {x, y}; }

struct KasusCari {
    const char* nama;
    double px, py;
    int harap;  // index of the object hit, -1 for none
};

// Lines are tried first, across all objects, within a default tolerance of 8 px. Only when none is
// near enough do areas count, ranked by kind: rigid bodies, then regions, then surcharges. Within
// a kind the later object wins, as it does for equally near lines.
TEST(Cari, LinesThenAreas) {
    const Polyline kotak{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<ObjekGambar> o{
        obj("region:0", {}, {{{-20, -20}, {32, -20}, {32, 40}, {-20, 40}}}),  // 0
        obj("kaku:0", {}, {kotak}),                                          // 1
        obj("region:1", {}, {{{20, 0}, {30, 0}, {30, 10}, {20, 10}}}),       // 2
        obj("beban:0", {}, {{{20, 0}, {40, 0}, {40, 10}, {20, 10}}}),        // 3
        obj("anotasi:0", {}, {{{50, 50}, {60, 50}, {60, 60}}}),              // 4: no area hit
        obj("air", {{{100, 0}, {200, 0}}}),                                  // 5
        obj("larangan:0", {{{100, 0}, {200, 0}}}),                           // 6: same line, later
        obj("piezo:0", {{{150, 20}}}),                                       // 7: a single point
        obj("isoline:0", {{{5, 15}, {5, 15}}}),                              // 8: zero-length segment
        obj("poligon", {{{300, 0}, {310, 0}, {310, 10}}}),                   // 9: open outline
        obj("beban:1", {}, {{{100, -30}, {200, -30}, {200, -5}, {100, -5}}}),  // 10
    };
    // Several cases hold only through the ranking. At (31, 5) the cursor is inside region 0 and
    // surcharge 3, and the region wins; at (5, 9) it is inside the rigid body but 6 px from the
    // zero-length segment, which wins.
    const KasusCari kasus[] = {
        {"line exactly tol away", 150.0, 8.0, 6},
        {"equal lines give the later", 150.0, -3.0, 6},
        {"line slightly beyond tol falls to the areas", 150.0, -8.000001, 10},
        {"single point", 150.0, 26.0, 7},
        {"single point beyond tol", 150.0, 28.1, -1},
        {"zero-length segment beats the rigid body", 5.0, 9.0, 8},
        {"rigid body before the region", 2.0, 2.0, 1},
        {"later region on top", 25.0, 5.0, 2},
        {"region before the surcharge", 31.0, 5.0, 0},
        {"surcharge", 35.0, 5.0, 3},
        {"annotation area never counts", 55.0, 52.0, -1},
        {"no closing segment of an open outline", 300.0, 9.0, -1},
        {"outside everything", 100.0, 100.0, -1},
    };
    for (const KasusCari& k : kasus) {
        // The result points into the list passed in, which must therefore outlive it; comparing
        // addresses checks the very element and not just an equal one.
        const ObjekGambar* r = cari(o, sama, k.px, k.py);
        EXPECT_EQ(r, k.harap < 0 ? nullptr : &o[static_cast<std::size_t>(k.harap)]) << k.nama;
    }
    EXPECT_EQ(cari({}, sama, 0.0, 0.0), nullptr);
    // A wider tolerance reaches the line; a closed outline reaches the cursor by its closing segment.
    EXPECT_EQ(cari(o, sama, 150.0, -8.000001, 8.5), &o[6]);
    const std::vector<ObjekGambar> tutup{obj("poligon", {{{300, 0}, {310, 0}, {310, 10}, {300, 0}}})};
    // The closing segment from (310, 10) to (300, 0) passes about 6.4 px from the cursor. The open
    // outline in the table has its nearest segment 9 px away and is missed.
    EXPECT_EQ(cari(tutup, sama, 300.0, 9.0), &tutup[0]);
}

TEST(Cari, AreaBoundaryLeftAndUpperEdgesInside) {
    // Screen y grows downwards: the upper edge of the area is its smaller y.
    const std::vector<ObjekGambar> o{obj("kaku:0", {}, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}})};
    // The left and upper edges belong to the area and the right and lower ones do not, so a cursor
    // on the edge shared by two boxes side by side falls into exactly one of them.
    const KasusCari kasus[] = {
        {"left edge", 0.0, 5.0, 0},   {"upper edge", 5.0, 0.0, 0},    {"right edge", 10.0, 5.0, -1},
        {"lower edge", 5.0, 10.0, -1}, {"upper left corner", 0.0, 0.0, 0},
    };
    for (const KasusCari& k : kasus)
        EXPECT_EQ(cari(o, sama, k.px, k.py), k.harap < 0 ? nullptr : &o[0]) << k.nama;
}

TEST(Cari, MeasuresThroughTheViewMapping) {
    // A line 0.5 m from the cursor is 5 px at 10 px/m: hit; the area is found in screen
    // space too (the mapping turns y over).
    const std::vector<ObjekGambar> o{obj("air", {{{0, 0}, {10, 0}}}),
                                     obj("kaku:0", {}, {{{0, 2}, {10, 2}, {10, 5}, {0, 5}}})};
    EXPECT_EQ(cari(o, layar10, 50.0, 95.0), &o[0]);
    EXPECT_EQ(cari(o, layar10, 50.0, 95.0, 4.9), nullptr);
    // The area from 2 to 5 m maps to 80 down to 50 px, so the cursor at 70 px lies inside, 30 px
    // away from the line.
    EXPECT_EQ(cari(o, layar10, 50.0, 70.0), &o[1]);
    const auto layar20 = [](double x, double y) { return Titik{x * 20.0, 100.0 - y * 20.0}; };
    EXPECT_EQ(cari(o, layar20, 100.0, 90.0), nullptr);  // 0.5 m is now 10 px
}

TEST(Cari, SegmentDistanceAndContainment) {
    // With both ends equal the segment has no length to project onto, so the plain distance to the
    // point is expected, 5 for sides 3 and 4.
    EXPECT_BITS_EQ(_jarak_segmen(3.0, 4.0, 0.0, 0.0, 0.0, 0.0), 5.0);
    EXPECT_BITS_EQ(_jarak_segmen(-3.0, 4.0, 0.0, 0.0, 10.0, 0.0), 5.0);   // before the start
    // Beyond an end the distance is taken to that end and not to the extended line, which would
    // give 4 here and not 5.
    EXPECT_BITS_EQ(_jarak_segmen(13.0, -4.0, 0.0, 0.0, 10.0, 0.0), 5.0);  // beyond the end
    EXPECT_BITS_EQ(_jarak_segmen(5.0, 2.0, 0.0, 0.0, 10.0, 0.0), 2.0);
    // The repeated first point adds an edge of zero length, which must not change the result: (1,
    // 1) is inside the sloping side x + y = 4 and (3, 3) is outside it.
    const Polyline segitiga{{0, 0}, {4, 0}, {0, 4}, {0, 0}};  // repeated first point
    EXPECT_TRUE(_di_dalam(1.0, 1.0, segitiga));
    EXPECT_FALSE(_di_dalam(3.0, 3.0, segitiga));
    // A polygon without points contains nothing and must not be read out of range.
    EXPECT_FALSE(_di_dalam(0.0, 0.0, {}));
}

}  // namespace
}  // namespace kavreno::project
