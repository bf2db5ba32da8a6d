#include "bits.hpp"
#include "project/penampang_uji.hpp"
#include "engine/numerik.hpp"
#include "project/core/batas.hpp"
#include "project/core/geometri.hpp"
#include "project/core/json_access.hpp"
#include "project/core/simpan.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <typeinfo>

using kavreno::test::pesan;
using namespace kavreno::project;
using namespace kavreno::test;
namespace geos = kavreno::engine::geos;

namespace {

Json item(const char* jenis, const Polyline& pts, const char* bahan = nullptr) {
    Json e = Json::object();
    if (jenis) e["type"] = jenis;
    if (bahan) e["material"] = bahan;
    e["points"] = titik_dok(pts);
    return e;
}

// A one-layer section of soil A over 0..x1 with the given ground and earthwork items.
Json dengan_galian(const Polyline& tanah, Json items, double x1 = 40.0) {
    Json p = proyek_bebas({tanah}, Json::array({"A"}), -10.0, 0.0, x1);
    p["earthwork"] = Json{{"items", std::move(items)}};
    return p;
}

// The same section to the bit: the surface's numbers, and every soil body of the same kind,
// coordinates and soil.
::testing::AssertionResult penampang_sama(const Penampang& a, const Penampang& b) {
    if (a.permukaan.size() != b.permukaan.size()) return ::testing::AssertionFailure() << "surface lengths differ";
    for (std::size_t i = 0; i < a.permukaan.size(); ++i)
        if (bits(a.permukaan[i].x) != bits(b.permukaan[i].x) || bits(a.permukaan[i].y) != bits(b.permukaan[i].y))
            return ::testing::AssertionFailure() << "surface point " << i << " differs";
    if (a.tanah.size() != b.tanah.size()) return ::testing::AssertionFailure() << "soil lists differ in length";
    for (std::size_t i = 0; i < a.tanah.size(); ++i) {
        const GEOSGeometry* g = a.tanah[i].geom.get();
        const GEOSGeometry* h = b.tanah[i].geom.get();
        if (a.tanah[i].tanah != b.tanah[i].tanah || std::string(geos::jenis(g)) != geos::jenis(h) ||
            GEOSEqualsExact_r(geos::konteks(), g, h, 0.0) != 1)
            return ::testing::AssertionFailure() << "soil body " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

// The section computed afresh, nothing kept from before.
Penampang segar(const Json& p) {
    kosongkan_simpanan();
    return geometri_tahap(p);
}

double luas_total(const std::vector<EntriTanah>& t) {
    double a = 0.0;
    for (const EntriTanah& e : t) a += geos::luas(e.geom.get());
    return a;
}

}  // namespace

// ---------------------------------------------------------------- one-sided elevation

TEST(YSisi, VerticalStepFromBothSides) {
    const Polyline pl{{0, 0}, {10, 10}, {10, 4}, {20, 4}};
    struct Kasus {
        double x, kiri, kanan;
    };
    const Kasus kasus[] = {{10, 10, 4}, {5, 5, 5}, {0, 0, 0}, {20, 4, 4}, {-1, 0, 0}, {25, 4, 4}};
    for (const Kasus& k : kasus) {
        EXPECT_BITS_EQ(_y_sisi(pl, k.x, false), k.kiri) << k.x;
        EXPECT_BITS_EQ(_y_sisi(pl, k.x, true), k.kanan) << k.x;
    }
    // A face with a middle point: the arriving and the leaving ends, the middle passed over.
    const Polyline tiga{{0, 0}, {10, 0}, {10, 9}, {10, 2}, {20, 2}};
    EXPECT_EQ(_y_sisi(tiga, 10, false), 0.0);
    EXPECT_EQ(_y_sisi(tiga, 10, true), 2.0);
    // Product first, then the quotient, then the sum.
    const Polyline miring{{0.1, 0.2}, {0.7, 0.3}};
    EXPECT_BITS_EQ(_y_sisi(miring, 0.3, true), 0.2 + ((0.3 - 0.2) * (0.3 - 0.1)) / (0.7 - 0.1));
    // At the polyline's ends the end point's own elevation, not the end segment's formula
    // (which gives 0.30000000000000004 here).
    const Polyline ujung{{0.1, 0.8}, {1.0, 0.3}};
    EXPECT_BITS_EQ(_y_sisi(ujung, 1.0, true), 0.3);
    EXPECT_BITS_EQ(_y_sisi(ujung, 1.0, false), 0.8 + ((0.3 - 0.8) * (1.0 - 0.1)) / (1.0 - 0.1));
    EXPECT_THROW(_y_sisi({}, 1.0, true), kavreno::IndexError);
}

// The bisection gives the scan's bits on every kind of polyline: vertical faces with middle
// points, repeated points, a face at either end, signed zeros, one point; at and between the
// vertices and beyond both ends. Out of order or with a NaN it is the scan itself.
TEST(YSisi, BisectionGivesTheScansBits) {
    const double nan = std::nan("");
    const Polyline garis[] = {
        {{0, 0}, {10, 10}, {10, 4}, {20, 4}},
        {{0, 0}, {10, 0}, {10, 9}, {10, 2}, {20, 2}},
        {{0, 1}, {0, 5}, {3, 5}, {3, 5}, {7, -2}, {7, 6}},
        {{-0.0, 0.25}, {0.0, -0.5}, {0.1, 0.8}, {1.0, 0.3}, {1.0, 0.7}},
        {{2, 3}},
        {{0, 0}, {5, 1}, {3, 2}, {9, 0}},   // out of order: the scan
        {{0, 0}, {nan, 1}, {9, 0}},         // a NaN: the scan
    };
    std::mt19937_64 acak(91);
    std::uniform_real_distribution<double> sebaran(-2.0, 22.0);
    for (const Polyline& pl : garis) {
        std::vector<double> xs{-0.0, 0.0, 1e-300, nan, -1.0, 30.0};
        for (const Titik& t : pl) {
            xs.push_back(t.x);
            xs.push_back(std::nextafter(t.x, -1e9));
            xs.push_back(std::nextafter(t.x, 1e9));
        }
        for (int i = 0; i < 50; ++i) xs.push_back(sebaran(acak));
        bool naik = true;
        for (std::size_t i = 0; i + 1 < pl.size(); ++i) naik = naik && pl[i].x <= pl[i + 1].x;
        for (double x : xs)
            for (bool kanan : {false, true})
                EXPECT_BITS_EQ(_y_sisi_urut(pl, naik, x, kanan), _y_sisi(pl, x, kanan))
                    << teks(pl) << " x " << x << (kanan ? " from the right" : " from the left");
    }
    EXPECT_THROW(_y_sisi_urut({}, true, 1.0, true), kavreno::IndexError);
}

// ---------------------------------------------------------------- cumulative earthwork

TEST(EarthworkKumulatif, StoredStagesBeforeTheActiveOneThenTheTopLevel) {
    Json p = Json::object();
    p["earthwork"] = Json{{"items", Json::array({Json{{"n", "atas"}}})}};
    p["stages"] = Json::array({Json{{"earthwork", Json{{"items", Json::array({Json{{"n", "s0"}}})}}}},
                              Json{{"earthwork", Json::object()}},
                              Json{{"earthwork", Json{{"items", Json::array({Json{{"n", "s2a"}}, Json{{"n", "s2b"}}})}}}}});
    auto nama = [](const std::vector<const Json*>& v) {
        std::vector<std::string> out;
        for (const Json* e : v) out.push_back((*e)["n"].get<std::string>());
        return out;
    };
    using V = std::vector<std::string>;
    struct Kasus {
        Json stage;
        V harap;
    };
    const Kasus kasus[] = {
        {nullptr, {"atas"}},                        // missing (erased below)
        {0, {"atas"}},                              // the stored copy of stage 0 is not read
        {"", {"atas"}},                             // empty counts as 0
        {2, {"s0", "atas"}},                        // an entry without items adds nothing
        {2.9, {"s0", "atas"}},                      // truncated toward zero
        {3, {"s0", "s2a", "s2b", "atas"}},
        {7, {"s0", "s2a", "s2b", "atas"}},          // beyond the stored stages: all of them
    };
    for (const Kasus& k : kasus) {
        Json q = p;
        if (k.stage.is_null()) q.erase("stage");
        else q["stage"] = k.stage;
        EXPECT_EQ(nama(earthwork_kumulatif(q)), k.harap) << k.stage.dump();
    }
    // The records are the document's own.
    p["stage"] = 1;
    const std::vector<const Json*> v = earthwork_kumulatif(p);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], &p["stages"][0]["earthwork"]["items"][0]);
    EXPECT_EQ(v[1], &p["earthwork"]["items"][0]);
}

// ---------------------------------------------------------------- stage section

TEST(GeometriTahap, CutExampleInAnyPointOrder) {
    const Polyline orders[] = {{{15, 10}, {5, 10}, {12, 6}, {8, 6}}, {{8, 6}, {15, 10}, {5, 10}, {12, 6}}};
    for (const Polyline& garis : orders) {
        Json p = dengan_galian({{0, 10}, {20, 10}}, Json::array({item("cut", garis)}), 20.0);
        // A pocket wholly inside the removed trapezoid.
        p["regions"].push_back(region({{9, 9}, {11, 9}, {11, 7}, {9, 7}}, "P"));
        const Penampang s = geometri_tahap(p);
        EXPECT_EQ(s.permukaan, (Polyline{{0, 10}, {5, 10}, {8, 6}, {12, 6}, {15, 10}, {20, 10}})) << teks(s.permukaan);
        ASSERT_EQ(s.tanah.size(), 2u);
        EXPECT_EQ(s.tanah[0].tanah, "P");
        EXPECT_TRUE(geos::kosong(s.tanah[0].geom.get()));
        EXPECT_EQ(s.tanah[1].tanah, "A");
        // 20 × 20 less the trapezoid (widths 10 and 4, height 4).
        EXPECT_DOUBLE_EQ(geos::luas(s.tanah[1].geom.get()), 400.0 - 28.0);
        EXPECT_EQ(tanah_di(s.tanah, 10, 8), "-");
        EXPECT_EQ(tanah_di(s.tanah, 10, 5), "A");
    }
}

TEST(GeometriTahap, SurfacesAfterOneItem) {
    struct Kasus {
        const char* nama;
        Polyline tanah;
        Json item;
        Polyline harap;
    };
    const Kasus kasus[] = {
        // Above the ground a cut removes nothing; break points at 4 and 6, the outer point
        // of the face at the left end dropped.
        {"cut above the ground", {{0, 5}, {0, 3}, {10, 3}}, item("cut", {{4, 5}, {6, 5}}),
         {{0, 3}, {4, 3}, {6, 3}, {10, 3}}},
        // Starting and ending below the ground: faces, ground first at the start and line
        // first at the end.
        {"cut with faces", {{0, 10}, {20, 10}}, item("cut", {{5, 8}, {15, 8}}),
         {{0, 10}, {5, 10}, {5, 8}, {15, 8}, {15, 10}, {20, 10}}},
        {"embankment on the ground", {{0, 0}, {40, 0}}, item(nullptr, {{30, 0}, {25, 3}, {15, 3}, {10, 0}}, "E"),
         {{0, 0}, {10, 0}, {15, 3}, {25, 3}, {30, 0}, {40, 0}}},
        // Floating: both ends prolonged to the surface's ends, faces there reduced.
        {"floating embankment", {{0, 0}, {40, 0}}, item("embankment", {{10, 2}, {30, 2}}, "E"),
         {{0, 2}, {10, 2}, {30, 2}, {40, 2}}},
        // A straight line across the ground is refused by the boundary rule and kept as
        // drawn: its end above the ground becomes a face.
        {"embankment kept as drawn", {{0, 0}, {40, 0}}, item("embankment", {{10, -1}, {20, 1}}, "E"),
         {{0, 0}, {10, 0}, {15, 0}, {20, 1}, {20, 0}, {40, 0}}},
        // A face with a middle point where the line does not reach: its ends remain.
        {"three points at one x", {{0, 0}, {10, 0}, {10, 5}, {10, 2}, {20, 2}}, item("cut", {{15, 3}, {18, 3}}),
         {{0, 0}, {10, 0}, {10, 2}, {15, 2}, {18, 2}, {20, 2}}},
        // Line points beyond the surface's ends stay out of it.
        {"cut beyond the ends", {{0, 10}, {20, 10}}, item("cut", {{-5, 4}, {25, 4}}), {{0, 4}, {20, 4}}},
    };
    for (const Kasus& k : kasus) {
        const Penampang s = geometri_tahap(dengan_galian(k.tanah, Json::array({k.item}), k.tanah.back().x));
        EXPECT_EQ(s.permukaan, k.harap) << k.nama << ": " << teks(s.permukaan);
    }
}

TEST(GeometriTahap, EmbankmentFillsAndCutsRemoveInOrder) {
    // Stage 1 stands on the ground that stage 0's cut left: the stored stage's items
    // come first, then the active stage's own.
    Json p = dengan_galian({{0, 0}, {40, 0}}, Json::array({item("embankment", {{10, 0}, {15, 3}, {25, 3}, {30, 0}}, "E")}));
    p["stage"] = 1;
    p["stages"] = Json::array({Json{{"earthwork", Json{{"items", Json::array({item("cut", {{0, -2}, {40, -2}})})}}}},
                              Json{{"earthwork", Json{{"items", Json::array()}}}}});
    const Penampang s = geometri_tahap(p);
    // The cut lowered the whole ground to −2; the embankment then lies above it, its ends
    // prolonged down to the new ground along its end segments.
    ASSERT_EQ(s.tanah.size(), 2u);
    EXPECT_EQ(s.tanah[0].tanah, "A");
    EXPECT_DOUBLE_EQ(geos::luas(s.tanah[0].geom.get()), 40.0 * 8.0);
    EXPECT_EQ(s.tanah[1].tanah, "E");
    EXPECT_EQ(tanah_di(s.tanah, 20, 2), "E");
    EXPECT_EQ(tanah_di(s.tanah, 20, -1), "E");
    EXPECT_EQ(tanah_di(s.tanah, 20, -3), "A");
    EXPECT_EQ(s.permukaan.front(), (Titik{0, -2}));
    EXPECT_EQ(s.permukaan.back(), (Titik{40, -2}));

    // An embankment without material carries no soil; one whose fill has no area adds none.
    Json q = dengan_galian({{0, 0}, {40, 0}}, Json::array({item(nullptr, {{10, 0}, {20, 5}, {30, 0}})}));
    const Penampang t = geometri_tahap(q);
    ASSERT_EQ(t.tanah.size(), 2u);
    EXPECT_TRUE(t.tanah[1].tanah.is_null());
    Json r = dengan_galian({{0, 0}, {40, 0}}, Json::array({item("embankment", {{10, 0}, {30, 0}}, "E")}));
    const Penampang u = geometri_tahap(r);
    EXPECT_EQ(u.tanah.size(), 1u);
    EXPECT_EQ(u.permukaan, (Polyline{{0, 0}, {10, 0}, {30, 0}, {40, 0}}));
}

TEST(GeometriTahap, WithoutUsableItemsTheSurfaceIsReturnedAsStored) {
    const Polyline tanah{{0, 5}, {0, 5}, {20, 5}, {10, 5}};
    Json p = dengan_galian(tanah, Json::array({item("cut", {{4, 1}}), Json{{"type", "cut"}}}));
    const Penampang s = geometri_tahap(p);
    EXPECT_EQ(s.permukaan, tanah);
    ASSERT_EQ(s.tanah.size(), 1u);
    EXPECT_EQ(s.tanah[0].tanah, "A");
    // A cut line at one x gives a degenerate region: nothing changes.
    Json q = dengan_galian({{0, 5}, {40, 5}}, Json::array({item("cut", {{4, 1}, {4, 3}})}));
    const Penampang t = geometri_tahap(q);
    EXPECT_EQ(t.permukaan, (Polyline{{0, 5}, {4, 5}, {40, 5}}));
    EXPECT_DOUBLE_EQ(luas_total(t.tanah), 40.0 * 15.0);
}

TEST(GeometriTahap, CrossingAbscissaeAreRoundedTo12Places) {
    // The cut line y = 1 − 3x crosses the ground at x = 1/3.
    Json p = dengan_galian({{0, 0}, {1, 0}}, Json::array({item("cut", {{0, 1}, {1, -2}})}), 1.0);
    const Penampang s = geometri_tahap(p);
    ASSERT_EQ(s.permukaan.size(), 3u) << teks(s.permukaan);
    EXPECT_EQ(s.permukaan[0], (Titik{0, 0}));
    EXPECT_BITS_EQ(s.permukaan[1].x, D("0.333333333333"));
    EXPECT_BITS_EQ(s.permukaan[1].y, 0.0);
    EXPECT_EQ(s.permukaan[2], (Titik{1, -2}));
}

TEST(GeometriTahap, DamagedDocumentsFailWithAStructuralKind) {
    Json p = dengan_galian({{0, 0}, {40, 0}}, Json::array());
    Json tanpa = p;
    tanpa["geometry"].erase("interfaces");
    EXPECT_THROW(geometri_tahap(tanpa), kavreno::KeyError);
    tanpa = p;
    tanpa["geometry"]["interfaces"] = Json::array();
    EXPECT_THROW(geometri_tahap(tanpa), kavreno::IndexError);
    tanpa = p;
    tanpa["geometry"]["interfaces"][0].erase("points");
    EXPECT_THROW(permukaan_tahap(tanpa), kavreno::KeyError);
    tanpa = p;
    tanpa["geometry"]["interfaces"][0]["points"][1] = Json::array({"x", 0});
    EXPECT_THROW(geometri_tahap(tanpa), kavreno::TypeError);
    // A coordinate that is not finite (a file may hold NaN) never reaches the geometry
    // library, which is not safe with it.
    for (double v : {std::nan(""), HUGE_VAL}) {
        tanpa = p;
        tanpa["regions"].push_back(region({{1, -1}, {v, -2}, {3, -1}}, "B"));
        try {
            geometri_tahap(tanpa);
            ADD_FAILURE() << "accepted";
        } catch (const kavreno::GeometryError& e) {
            EXPECT_STREQ(e.what(), "The geometry library cannot take a coordinate that is not a finite number (polygon).");
        }
    }
}

// ---------------------------------------------------------------- kept sections

TEST(GeometriTahap, AKeptSectionIsFoundOnlyForTheSameValues) {
    // A base-box section with two pockets, an earlier stage's cut and the active stage's fill.
    Json p = dibangun(proyek_kotak(0.0, {4.0, 6.0},
                                  Json::array({region({{5, 0}, {5, 2.5}, {12, 3.25}, {18, 0}}, "B", "Bank"),
                                              region({{8, -1}, {14, -1}, {14, -3}, {8, -3}}, "C")}),
                                  Json::array({"A", "A"})));
    p["stage"] = 1;
    p["stages"] = Json::array({Json{{"earthwork", Json{{"items", Json::array({item("cut", {{20, 1}, {24, -1.5}, {30, 1}})})}}}},
                              Json{{"earthwork", Json{{"items", Json::array()}}}}});
    p["earthwork"] = Json{{"items", Json::array({item("embankment", {{30, 0}, {33, 2}, {37, 2}, {40, 0}}, "C")})}};
    p["info"] = Json{{"name", "kept"}};

    const Penampang awal = segar(p);
    const std::size_t n = jumlah_bangun_penampang();
    EXPECT_TRUE(penampang_sama(geometri_tahap(p), awal));
    EXPECT_EQ(jumlah_bangun_penampang(), n) << "the same values build nothing";

    struct Ubah {
        const char* nama;
        std::function<void(Json&)> f;
        bool membangun;  // the values of the section changed
    };
    const Ubah ubah[] = {
        {"the project's name", [](Json& q) { q["info"]["name"] = "other"; }, false},
        {"the water", [](Json& q) { q["water"] = Json{{"type", "gwt"}}; }, false},
        {"a pocket vertex one ulp higher",
         [](Json& q) {
             Json& y = q["regions"][0]["points"][1][1];
             y = std::nextafter(y.get<double>(), 10.0);
         },
         true},
        {"a ground point at -0.0 instead of 0.0", [](Json& q) { q["geometry"]["interfaces"][0]["points"][0][1] = -0.0; },
         true},
        {"a whole number written as an integer", [](Json& q) { q["geometry"]["interfaces"][1]["points"][0][0] = 0; },
         true},
        {"the assignment", [](Json& q) { q["assign"][1] = "B"; }, true},
        {"a pocket's soil", [](Json& q) { q["regions"][1]["material"] = "A"; }, true},
        {"the stored earlier stage's cut", [](Json& q) { q["stages"][0]["earthwork"]["items"][0]["points"][1][1] = -2.0; },
         true},
        {"the stage number", [](Json& q) { q["stage"] = 0; }, true},
        {"the active stage's fill", [](Json& q) { q["earthwork"]["items"][0]["material"] = "B"; }, true},
        {"the model bottom", [](Json& q) { q["geometry"]["bottom"] = -11.0; }, true},
    };
    for (const Ubah& u : ubah) {
        Json q = p;
        u.f(q);
        geometri_tahap(p);  // p's section is the one kept last
        const std::size_t sebelum = jumlah_bangun_penampang();
        const Penampang dipakai = geometri_tahap(q);
        EXPECT_EQ(jumlah_bangun_penampang() - sebelum, u.membangun ? 1u : 0u) << u.nama;
        EXPECT_TRUE(penampang_sama(dipakai, segar(q))) << u.nama;
    }
}

TEST(PermukaanTanpaTanah, TheSurfaceAndTheErrorsOfTheWholeSection) {
    Json polos = dibangun(proyek_kotak(0.0, {10.0}, Json::array({region({{5, 0}, {5, 2}, {15, 2}, {15, 0}}, "B")}),
                                      Json::array({"A"})));
    Json galian = dengan_galian({{0, 0}, {40, 0}}, Json::array({item("cut", {{10, 1}, {20, -2}, {30, 1}})}));
    for (const Json* p : {&polos, &galian}) {
        kosongkan_simpanan();
        const std::size_t n = jumlah_bangun_penampang();
        const Polyline perm = permukaan_tanpa_tanah(*p);
        // Without earthwork the soil bodies are not built; with it they shape the ground.
        EXPECT_EQ(jumlah_bangun_penampang() - n, p == &polos ? 0u : 1u);
        const Penampang s = segar(*p);
        ASSERT_EQ(perm.size(), s.permukaan.size());
        for (std::size_t i = 0; i < perm.size(); ++i) {
            EXPECT_BITS_EQ(perm[i].x, s.permukaan[i].x);
            EXPECT_BITS_EQ(perm[i].y, s.permukaan[i].y);
        }
    }

    // Documents the section cannot read fail alike, the first fault read first.
    auto jenis_galat = [](const std::function<void()>& f) -> std::string {
        kosongkan_simpanan();
        try {
            const std::string k = jenis_struktur(f);
            return k.empty() ? "none" : k;
        } catch (const kavreno::GeometryError& e) {
            return e.what();
        }
    };
    const std::function<void(Json&)> rusak[] = {
        [](Json& q) { q["geometry"].erase("bottom"); },
        [](Json& q) { q.erase("assign"); },
        [](Json& q) { q["geometry"].erase("x_max"); },
        [](Json& q) { q["regions"][0]["points"][1] = Json::array({"x", 2}); },
        [](Json& q) { q["regions"][0]["points"][1] = Json::array({5}); },
        [](Json& q) { q["regions"][0]["points"][1][1] = std::nan(""); },
        // A region that is no record after one whose point cannot be read: the list is
        // searched for outlines before any outline is read.
        [](Json& q) {
            q["regions"][0]["points"][1] = Json::array({"x", 2});
            q["regions"].push_back(3);
        },
        [](Json& q) { q["stage"] = "one"; },
        [](Json& q) { q["earthwork"] = Json{{"items", 5}}; },
    };
    int i = 0;
    for (const auto& f : rusak) {
        Json q = polos;
        q["stage"] = 1;
        q["stages"] = Json::array({Json::object()});
        q["earthwork"] = Json{{"items", Json::array()}};
        f(q);
        const std::string penuh = jenis_galat([&] { permukaan_tahap(q); });
        EXPECT_NE(penuh, "none") << i;
        EXPECT_EQ(jenis_galat([&] { permukaan_tanpa_tanah(q); }), penuh) << i;
        ++i;
    }
}

// ---------------------------------------------------------------- elevations by bisection

TEST(YPolylineUrut, TheEnginesScanToTheBit) {
    std::mt19937_64 acak(7);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    for (int ulang = 0; ulang < 200; ++ulang) {
        // Rising x with repeated abscissae: vertical faces, some with a middle point.
        Polyline pl;
        double x = u(acak);
        const int n = 1 + ulang % 40;
        for (int i = 0; i < n; ++i) {
            pl.push_back({x, u(acak)});
            if (acak() % 4 != 0) x += std::fabs(u(acak)) / 3.0;
        }
        std::vector<double> xs{pl.front().x - 1.0, pl.back().x + 1.0, std::nan("")};
        for (const Titik& t : pl) {
            xs.push_back(t.x);
            xs.push_back(std::nextafter(t.x, -HUGE_VAL));
            xs.push_back(std::nextafter(t.x, HUGE_VAL));
        }
        for (int k = 0; k < 20; ++k) xs.push_back(u(acak));
        const bool naik = x_tidak_turun(pl);
        EXPECT_TRUE(naik);
        for (double q : xs) {
            ASSERT_BITS_EQ(y_polyline_urut(pl, q), kavreno::engine::y_polyline(pl, q)) << ulang;
            ASSERT_BITS_EQ(y_polyline_urut(pl, naik, q), kavreno::engine::y_polyline(pl, q)) << ulang;
        }
    }
    // Out of order, the engine's own scan decides.
    const Polyline mundur{{0, 0}, {10, 5}, {4, 9}, {20, 1}};
    EXPECT_FALSE(x_tidak_turun(mundur));
    for (double q : {2.0, 4.0, 7.0, 15.0}) {
        EXPECT_BITS_EQ(y_polyline_urut(mundur, q), kavreno::engine::y_polyline(mundur, q));
        EXPECT_BITS_EQ(y_polyline_urut(mundur, false, q), kavreno::engine::y_polyline(mundur, q));
    }
    EXPECT_THROW(y_polyline_urut({}, 1.0), kavreno::IndexError);
}

// ---------------------------------------------------------------- rounding to decimals

TEST(BulatDesimal, IntegerArithmeticGivesTheDecimalTextsValue) {
    std::vector<double> nilai{0.0,
                              -0.0,
                              1e-20,
                              -1e-20,
                              0.0009765625,  // 2^-10: 976562.5 units of 1e-9, a tie
                              -0.0009765625,
                              0x1p-11,
                              0x1p-30,
                              0x1p-31,
                              5e-10,
                              4.9999999999999997e-10,
                              1.0000000005,
                              2.5,
                              0.125,
                              123.4567890125,
                              -9.9401,
                              30.0082933,
                              9007199.254740991,
                              9007199.254740993,
                              1e10 + 0.3,
                              -1e15 - 0.25,
                              4.9e-324,
                              -4.9e-324,
                              2.2250738585072014e-308,
                              1.7976931348623157e308,
                              std::nan(""),
                              HUGE_VAL,
                              -HUGE_VAL};
    // Ties at every scale: k / 2^j for small k.
    for (int j = 1; j <= 40; ++j)
        for (int k = 1; k <= 9; k += 2) nilai.push_back(std::ldexp(static_cast<double>(k), -j));
    // Numbers of every size, signs and bits at random (a fixed seed).
    std::mt19937_64 acak(71);
    for (int i = 0; i < 20000; ++i) {
        const double m = std::uniform_real_distribution<double>(-1.0, 1.0)(acak);
        nilai.push_back(std::ldexp(m, std::uniform_int_distribution<int>(-60, 60)(acak)));
    }
    for (int n : {0, 1, 3, 6, 9, 12, 15, 16, -1})
        for (double v : nilai) ASSERT_BITS_EQ(bulat_desimal(v, n), bulat_desimal_teks(v, n)) << "n = " << n;
}

// The envelope rounds its points to nine decimals twice; below 2^23 in magnitude the second
// rounding gives back the first's double, so it is skipped there.
TEST(BulatDesimal, NineDecimalsTwiceAsOnceBelowTwoToThe23) {
    std::mt19937_64 acak(23);
    for (int i = 0; i < 200000; ++i) {
        const double m = std::uniform_real_distribution<double>(-1.0, 1.0)(acak);
        const double v = std::ldexp(m, std::uniform_int_distribution<int>(-40, 23)(acak));
        const double sekali = bulat_desimal(v, 9);
        if (std::fabs(sekali) < 0x1p23) {
            ASSERT_BITS_EQ(bulat_desimal(sekali, 9), sekali) << v;
        }
    }
    for (double v : {std::nextafter(0x1p23, 0.0), -std::nextafter(0x1p23, 0.0), 8388607.9999999995, 0.0000000005})
        if (std::fabs(bulat_desimal(v, 9)) < 0x1p23) {
            EXPECT_BITS_EQ(bulat_desimal(bulat_desimal(v, 9), 9), bulat_desimal(v, 9)) << v;
        }
}

// ---------------------------------------------------------------- layer polygons

TEST(LayerPolygons, RingsTakenAsDrawn) {
    const Polyline atas{{0, 10}, {40, 10}}, bawah{{0, 5}, {40, 5}};
    struct Kasus {
        const char* nama;
        Json p;
        std::vector<Ring> cincin;
        std::vector<Json> tanah;
    };
    const Kasus kasus[] = {
        {"two flat interfaces", proyek_bebas({atas, bawah}, Json::array({"A", "B"})),
         {{{0, 10}, {40, 10}, {40, 5}, {0, 5}}, {{0, 5}, {40, 5}, {40, -10}, {0, -10}}},
         {"A", "B"}},
        {"a single interface, assign too short", proyek_bebas({{{0, 0}, {20, 4}, {40, 4}}}, Json::array()),
         {{{0, 0}, {20, 4}, {40, 4}, {40, -10}, {0, -10}}},
         {nullptr}},
        {"x_min greater than x_max", proyek_bebas({atas}, Json::array({"A"}), -3.0, 40.0, 0.0),
         {{{0, 10}, {40, 10}, {40, -3}, {0, -3}}},
         {"A"}},
        {"x_min equal to x_max", proyek_bebas({atas}, Json::array({"A"}), -3.0, 7.0, 7.0),
         {{{0, 10}, {40, 10}, {7, -3}, {7, -3}}},
         {"A"}},
    };
    for (const Kasus& k : kasus) {
        const std::vector<LapisanPoligon> lp = layer_polygons(k.p);
        ASSERT_EQ(lp.size(), k.cincin.size()) << k.nama;
        for (std::size_t i = 0; i < lp.size(); ++i) {
            EXPECT_EQ(lp[i].titik, k.cincin[i]) << k.nama;
            EXPECT_EQ(lp[i].tanah, k.tanah[i]) << k.nama;
        }
        // Without crossings the effective layers are the same entries.
        const std::vector<LapisanPoligon> ef = lapisan_efektif(k.p);
        ASSERT_EQ(ef.size(), lp.size()) << k.nama;
        for (std::size_t i = 0; i < lp.size(); ++i) EXPECT_EQ(ef[i].titik, lp[i].titik) << k.nama;
    }
}

TEST(LapisanEfektif, ARisingInterfaceGivesItsBandToTheLayerAbove) {
    // Interface 2 rises through interface 1 between x 20 and 30 (vertical sides).
    const Json p = proyek_bebas({{{0, 10}, {40, 10}}, {{0, 5}, {40, 5}}, {{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 0}, {40, 0}}},
                               Json::array({"A", "B", "C"}));
    const std::vector<LapisanPoligon> ef = lapisan_efektif(p);
    ASSERT_EQ(ef.size(), 4u);
    EXPECT_EQ(ef[0].tanah, "A");
    EXPECT_TRUE(cincin_sama(ef[0].titik, {{0, 10}, {40, 10}, {40, 5}, {0, 5}}));
    // Layer 1 squeezed out over 20..30: two pieces with the same soil, left one first or
    // right one first as the overlay lists them.
    EXPECT_EQ(ef[1].tanah, "B");
    EXPECT_EQ(ef[2].tanah, "B");
    const Ring kiri{{0, 5}, {20, 5}, {20, 0}, {0, 0}}, kanan{{30, 5}, {40, 5}, {40, 0}, {30, 0}};
    EXPECT_TRUE((cincin_sama(ef[1].titik, kiri) && cincin_sama(ef[2].titik, kanan)) ||
                (cincin_sama(ef[1].titik, kanan) && cincin_sama(ef[2].titik, kiri)));
    // Layer 2 reaches up to interface 1 there.
    EXPECT_EQ(ef[3].tanah, "C");
    EXPECT_TRUE(cincin_sama(ef[3].titik, {{0, 0}, {20, 0}, {20, 5}, {30, 5}, {30, 0}, {40, 0}, {40, -10}, {0, -10}}));

    // Touching, or within 1e-9, is no crossing: the raw rings come back.
    const Json q = proyek_bebas({{{0, 10}, {40, 10}}, {{0, 5}, {20, 10}, {40, 5}}}, Json::array({"A", "B"}));
    EXPECT_EQ(lapisan_efektif(q)[1].titik, layer_polygons(q)[1].titik);
    // A deeper interface rising above the ground: nothing of any layer above the ground.
    const Json r = proyek_bebas({{{0, 0}, {40, 0}}, {{0, -5}, {10, 3}, {20, -5}, {40, -5}}}, Json::array({"A", "B"}));
    for (const LapisanPoligon& l : lapisan_efektif(r))
        for (const Titik& t : l.titik) EXPECT_LE(t.y, 0.0) << teks(l.titik);
}

// ---------------------------------------------------------------- pockets

namespace {

// The layer entries of a project, as the stage section builds them.
std::vector<EntriTanah> entri_lapisan(const Json& p) {
    std::vector<EntriTanah> out;
    for (const LapisanPoligon& l : layer_polygons(p)) out.push_back({poligon_perbaikan(l.titik), l.tanah});
    return out;
}

struct Ringkas {
    std::string tanah;
    double luas;
};

std::vector<Ringkas> ringkas(const std::vector<EntriTanah>& t) {
    std::vector<Ringkas> out;
    for (const EntriTanah& e : t) out.push_back({e.tanah.is_null() ? "null" : e.tanah.get<std::string>(), geos::luas(e.geom.get())});
    return out;
}

}  // namespace

TEST(PotongRegion, PocketsReplaceLayerSoilInsideTheSoilBody) {
    // Ground at 10 and an interface at 5 over 0..40, bottom −10: layer A 200 m², B 600 m².
    const Json dasar = proyek_bebas({{{0, 10}, {40, 10}}, {{0, 5}, {40, 5}}}, Json::array({"A", "B"}));
    struct Kasus {
        const char* nama;
        Json regions;
        std::vector<Ringkas> harap;
    };
    const Kasus kasus[] = {
        {"no polygon interfaces", Json::array(), {{"A", 200}, {"B", 600}}},
        {"too few points", Json::array({region({{1, 1}, {2, 2}}, "C")}), {{"A", 200}, {"B", 600}}},
        {"three points on one line", Json::array({region({{1, 1}, {2, 2}, {3, 3}}, "C")}), {{"A", 200}, {"B", 600}}},
        {"a ring the library cannot close", Json::array({region({{1, 1}, {2, 2}, {1, 1}}, "C")}),
         {{"A", 200}, {"B", 600}}},
        {"wholly above the ground", Json::array({region({{5, 12}, {9, 12}, {9, 15}}, "C")}), {{"A", 200}, {"B", 600}}},
        // Reaching above the ground: only the part below it becomes soil (4 × 2 of 4 × 6);
        // inserted before the layer it overlaps first.
        {"reaching above the ground", Json::array({region({{0, 8}, {4, 8}, {4, 14}, {0, 14}}, "C")}),
         {{"C", 8}, {"A", 192}, {"B", 600}}},
        // Across both layers: before layer A; without material, no soil.
        {"across two layers", Json::array({Json{{"points", titik_dok({{10, 2}, {20, 2}, {20, 8}, {10, 8}})}}}),
         {{"null", 60}, {"A", 170}, {"B", 570}}},
        // Touching layer A along an edge only: B sets the position.
        {"touching along an edge", Json::array({region({{10, 5}, {20, 5}, {20, 0}, {10, 0}}, "C")}),
         {{"A", 200}, {"C", 50}, {"B", 550}}},
        // The later of two overlapping pockets takes the overlap.
        {"overlapping pockets",
         Json::array({region({{10, 0}, {20, 0}, {20, 4}, {10, 4}}, "C"), region({{15, 0}, {25, 0}, {25, 4}, {15, 4}}, "A")}),
         {{"A", 200}, {"A", 40}, {"C", 20}, {"B", 540}}},
        // Covering a whole layer: the layer's entry stays, empty.
        {"covering a layer", Json::array({region({{-1, 4}, {41, 4}, {41, 11}, {-1, 11}}, "C")}),
         {{"C", 240}, {"A", 0}, {"B", 560}}},
    };
    for (const Kasus& k : kasus) {
        Json p = dasar;
        p["regions"] = k.regions;
        std::vector<bool> saku;
        const std::vector<Ringkas> hasil = ringkas(potong_region(p, entri_lapisan(p), &saku));
        ASSERT_EQ(hasil.size(), k.harap.size()) << k.nama;
        for (std::size_t i = 0; i < hasil.size(); ++i) {
            EXPECT_EQ(hasil[i].tanah, k.harap[i].tanah) << k.nama << " " << i;
            EXPECT_DOUBLE_EQ(hasil[i].luas, k.harap[i].luas) << k.nama << " " << i;
        }
        // Exactly the inserted entries are marked as pockets.
        std::size_t jumlah_saku = 0;
        for (bool s : saku) jumlah_saku += s ? 1 : 0;
        EXPECT_EQ(jumlah_saku, hasil.size() - 2) << k.nama;
    }
    // No regions key at all.
    Json tanpa = dasar;
    tanpa.erase("regions");
    EXPECT_EQ(potong_region(tanpa, entri_lapisan(tanpa)).size(), 2u);
}

TEST(PotongRegion, APieceIsOverlaidOnlyWhereNoDiskOfThePocketSettlesTheOverlap) {
    // Layer A over 5..10, B over −10..5, 0..40 wide. A pocket goes before the first piece
    // it overlaps by more than 1e-9 m²: a piece whose bounds miss the pocket's, or that
    // holds a 1 mm disk of the pocket's inside, is settled without an overlay.
    const Json dasar = proyek_bebas({{{0, 10}, {40, 10}}, {{0, 5}, {40, 5}}}, Json::array({"A", "B"}));
    struct Kasus {
        const char* nama;
        Polyline luar;
        std::vector<std::string> tanah;
        std::size_t diukur;
    };
    const Kasus kasus[] = {
        {"inside the upper layer", {{10, 6}, {20, 6}, {20, 9}, {10, 9}}, {"C", "A", "B"}, 0},
        {"inside the lower layer", {{10, -5}, {20, -5}, {20, 0}, {10, 0}}, {"A", "C", "B"}, 0},
        {"touching the upper layer along an edge", {{10, 0}, {20, 0}, {20, 5}, {10, 5}}, {"A", "C", "B"}, 1},
        {"reaching into the upper layer by 1e-10 m²", {{10, 0}, {20, 0}, {20, 5.00000000001}, {10, 5.00000000001}},
         {"A", "C", "B"}, 1},
        {"reaching into the upper layer by 5e-3 m²", {{10, 0}, {20, 0}, {20, 5.0005}, {10, 5.0005}}, {"C", "A", "B"}, 1},
        {"thinner than the disk", {{10, 6}, {20, 6}, {20, 6.001}, {10, 6.001}}, {"C", "A", "B"}, 1},
    };
    for (const Kasus& k : kasus) {
        Json p = dasar;
        p["regions"] = Json::array({region(k.luar, "C")});
        const std::size_t sebelum = jumlah_ukur_tumpang();
        const std::vector<Ringkas> hasil = ringkas(potong_region(p, entri_lapisan(p)));
        EXPECT_EQ(jumlah_ukur_tumpang() - sebelum, k.diukur) << k.nama;
        std::vector<std::string> tanah;
        for (const Ringkas& r : hasil) tanah.push_back(r.tanah);
        EXPECT_EQ(tanah, k.tanah) << k.nama;
    }
}

namespace {

// The library's own form of a geometry: type, part and ring order, start vertices and
// every coordinate to the bit.
std::string wkb(const GEOSGeometry* g) {
    std::size_t n = 0;
    unsigned char* b = GEOSGeomToWKB_buf_r(geos::konteks(), g, &n);
    std::string out(reinterpret_cast<const char*>(b), n);
    GEOSFree_r(geos::konteks(), b);
    return out;
}

// Every pocket cut out of every entry with the library's overlays, the pocket placed before
// the first entry whose intersection with it holds area: what potong_region must give.
std::vector<EntriTanah> potong_penuh(const Json& p, std::vector<EntriTanah> polys) {
    std::vector<const GEOSGeometry*> semua;
    for (const EntriTanah& e : polys) semua.push_back(e.geom.get());
    const geos::Geom badan = geos::gabung_semua(semua);
    for (const Json& r : p["regions"]) {
        geos::Geom R = geos::irisan(poligon_perbaikan(polyline(r["points"])).get(), badan.get());
        if (geos::kosong(R.get()) || !(geos::luas(R.get()) > 1e-9)) continue;
        std::size_t k = polys.size();
        for (std::size_t i = 0; i < polys.size() && k == polys.size(); ++i)
            if (geos::luas(geos::irisan(polys[i].geom.get(), R.get()).get()) > 1e-9) k = i;
        for (EntriTanah& e : polys) e.geom = geos::selisih(e.geom.get(), R.get());
        polys.insert(polys.begin() + static_cast<std::ptrdiff_t>(k), EntriTanah{std::move(R), r["material"]});
    }
    return polys;
}

}  // namespace

TEST(PotongRegion, RingsApartAnswerAsTheLibrarysDistanceOfTheWholeRings) {
    // Random rings beside, across, inside and touching each other, and copies moved off by a
    // few times the distance asked about: asking the library only of the edges that come near
    // answers as its distance of the whole lines and of the whole areas does.
    std::mt19937_64 acak(7);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    auto bintang = [&](double cx, double cy, double r, int m) {
        Ring t;
        for (int j = 0; j < m; ++j) {
            const double s = -2 * M_PI * j / m, q = r * u(0.5, 1.0);
            t.push_back({cx + q * std::cos(s), cy + q * std::sin(s)});
        }
        t.push_back(t.front());
        return t;
    };
    std::array<int, 2> garis{}, area{};
    for (int k = 0; k < 3000; ++k) {
        const double d = k % 3 == 0 ? 1e-9 : k % 3 == 1 ? 1e-6 : 1e-2;
        const Ring a = bintang(u(-50, 50), u(-50, 50), u(0.5, 20), 3 + static_cast<int>(acak() % 60));
        Ring b;
        switch (k % 5) {
        case 0: b = bintang(u(-50, 50), u(-50, 50), u(0.5, 20), 3 + static_cast<int>(acak() % 60)); break;
        case 1: b = bintang(a[0].x, a[0].y, u(0.01, 3), 3 + static_cast<int>(acak() % 20)); break;
        case 2: {  // a vertex of a, or just off it by a few times d
            const std::size_t i = acak() % (a.size() - 1);
            const double f = std::array{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 4.0}[acak() % 7];
            const double x = a[i].x + f * d * (a[i].x - a[0].x > 0 ? 1 : -1), y = a[i].y;
            b = Ring{{x, y}, {x + u(0.1, 2) * (x > a[0].x ? 1 : -1), y + u(0.1, 2)}, {x, y + u(0.1, 2) * 2}, {x, y}};
            break;
        }
        case 3: {  // a moved off a little
            const double f = std::array{0.0, 0.5, 1.0, 2.0, 3.0}[acak() % 5];
            b = a;
            for (Titik& t : b) t.x += f * d;
            break;
        }
        default: b = bintang(a[0].x * 0.99, a[0].y * 0.99, 0.001, 5); break;
        }
        const bool g = geos::jarak(geos::garis(a).get(), geos::garis(b).get()) > d;
        const bool p = geos::jarak(geos::poligon(a).get(), geos::poligon(b).get()) > d;
        ASSERT_EQ(garis_berjauhan_uji(a, b, d), g) << k;
        ASSERT_EQ(area_berjauhan_uji(a, b, d), p) << k;
        ASSERT_EQ(area_berjauhan_uji(b, a, d), p) << k;
        ++garis[g];
        ++area[p];
    }
    EXPECT_GT(std::min(garis[0], garis[1]), 300);
    EXPECT_GT(std::min(area[0], area[1]), 300);
}

TEST(PotongRegion, PocketsFarFromAPieceCostNoDifferenceAndChangeNoBit) {
    // Ground at 10, interface at 5, 0..40 wide, bottom −10. n pockets: a piece pays one
    // rebuild per turn of its ring to learn that far pockets only turn it, then one
    // difference per pocket whose bounds meet its own, not one per pocket; a layer that
    // takes pockets as holes hands only the holes not yet seen through every turn to each
    // difference, not every hole it has; the result is the full overlay's to the bit.
    const Json dasar = proyek_bebas({{{0, 10}, {40, 10}}, {{0, 5}, {40, 5}}}, Json::array({"A", "B"}));
    std::mt19937_64 acak(91);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    auto segitiga = [](double x, double y, double w) { return Polyline{{x, y}, {x + w / 2, y + w * 0.6}, {x + w, y}}; };
    auto segi = [](double cx, double cy, double r, int m, double sudut) {
        Polyline t;
        for (int j = 0; j < m; ++j)
            t.push_back({cx + r * std::cos(sudut + 2 * M_PI * j / m), cy + r * std::sin(sudut + 2 * M_PI * j / m)});
        return t;
    };
    auto kotak = [](double x, double y, double w, double h) {
        return Polyline{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    };
    // A star of m points, its first at angle sudut, the inner vertices at half its radius.
    auto bintang = [](double cx, double cy, double r, int m, double sudut) {
        Polyline t;
        for (int j = 0; j < 2 * m; ++j) {
            const double a = sudut + M_PI * j / m, q = j % 2 ? r * 0.5 : r;
            t.push_back({cx + q * std::cos(a), cy + q * std::sin(a)});
        }
        return t;
    };
    // A round pocket of m vertices whose radius waves by a tenth about r.
    auto bulat = [](double cx, double cy, double r, int m, double sudut) {
        Polyline t;
        for (int j = 0; j < m; ++j) {
            const double a = sudut + 2 * M_PI * j / m, q = r * (1 + 0.1 * std::sin(6 * a));
            t.push_back({cx + q * std::cos(a), cy + q * std::sin(a)});
        }
        return t;
    };
    // The i-th of the four shapes in turn (triangle, square, star, round pocket) about cx, cy
    // within a radius r, its rightmost vertex at cx + r, cy for the square and the triangle.
    auto bentuk = [&](int i, double cx, double cy, double r) -> Polyline {
        switch (i % 4) {
            case 0: return {{cx - r, cy - r * 0.5}, {cx + r, cy}, {cx - r * 0.5, cy + r}};
            case 1: return kotak(cx - r, cy - r, 2 * r, 2 * r);
            case 2: return bintang(cx, cy, r, 5 + i % 8, 0.0);
            default: return bulat(cx, cy, r, 90 + i % 100, 0.0);
        }
    };
    struct Kasus {
        const char* nama;
        std::function<Polyline(int i, int n)> saku;
        // Differences allowed for n pockets (batas × n) and holes handed to them (lubang × n);
        // 0 where pockets overlap at random, nest or cross a layer's edge, or where a
        // pocket's ring is too long to be seen through its turns.
        std::size_t batas;
        std::size_t lubang;
        std::array<int, 2> n = {30, 120};
        // Outer-ring vertices handed to the held layers' differences (luar × n); 0 where not
        // bounded.
        std::size_t luar = 0;
    };
    const Kasus kasus[] = {
        {"small triangles in a row in one layer",
         [&](int i, int n) { return segitiga(0.2 + 39.6 * i / n, -5, 39.6 / n * 0.8); }, 6, 4, {60, 240}},
        {"squares across the interface, touching their neighbours",
         [&](int i, int n) { return kotak(40.0 * i / n, 4, 40.0 / n, 2); }, 12, 0, {60, 240}},
        {"scattered overlapping quadrilaterals, some above the ground",
         [&](int, int) {
             const double x = u(0, 40), y = u(-10, 12), s = u(0.05, 0.4);
             return Polyline{{x - s, y - s}, {x + s, y - u(0, s)}, {x + u(0, s), y + s}, {x - s, y + u(0, s)}};
         },
         12, 0, {60, 240}},
        {"triangles in both layers in turn",
         [&](int i, int n) { return segitiga(0.2 + 39.6 * i / n, i % 2 ? -5 : 7, 39.6 / n * 0.8); }, 6, 4},
        {"squares touching in pairs",
         [&](int i, int n) { return kotak(0.5 + 39.0 * (i / 2) / (n / 2) + (i % 2) * 39.0 / n * 0.45, -6, 39.0 / n * 0.45, 1); },
         8, 4},
        {"triangles, now and then a square at the layer's edge or over the triangle before",
         [&](int i, int n) {
             const double x = 0.2 + 39.6 * i / n, w = 39.6 / n * 0.8;
             if (i % 9 == 4) return kotak(x, -10, w, 0.5);
             if (i % 13 == 6) return kotak(x - w * 0.3, -5.2, w * 0.5, 0.3);
             if (i % 17 == 8) return kotak(x, 4.5, w, 1);
             return segitiga(x, -5, w);
         },
         8, 4},
        {"triangles, every tenth a square on the layer's lower edge",
         [&](int i, int n) {
             const double x = 0.2 + 39.6 * i / n, w = 39.6 / n * 0.8;
             return i % 10 == 4 ? kotak(x, -10, w, 0.5) : segitiga(x, -5, w);
         },
         6, 4, {60, 240}, 16},
        {"triangles, every tenth a square hanging from the interface",
         [&](int i, int n) {
             const double x = 0.2 + 39.6 * i / n, w = 39.6 / n * 0.8;
             return i % 10 == 4 ? kotak(x, 4.5, w, 0.5) : segitiga(x, -5, w);
         },
         8, 4, {60, 240}, 16},
        {"nested polygons, the outer or the inner first",
         [&](int i, int n) {
             const double cx = 1 + 38.0 * (i / 3) / (n / 3);
             const double r = i / 3 % 2 ? 0.05 * (1 + i % 3 * 3) : 0.05 * (7 - i % 3 * 3);
             return segi(cx, -5, r, 5 + i % 3, 0.3 * i);
         },
         0, 0},
        {"triangles nearer to each other than the margin",
         [&](int i, int n) { return segitiga(0.2 + 39.6 * i / n, -5, 39.6 / n * (i % 3 ? 0.9999 : 0.8)); }, 6, 0},
        {"octagons at random in both layers, overlapping and nested",
         [&](int, int) {
             const double r = u(0.05, 0.6), cx = u(1, 39), cy = u(-9.5, 9.5);
             Polyline t;
             for (int j = 0; j < 8; ++j) {
                 const double q = r * u(0.6, 1.0);
                 t.push_back({std::round((cx + q * std::cos(M_PI / 4 * j)) * 1000) / 1000,
                              std::round((cy + q * std::sin(M_PI / 4 * j)) * 1000) / 1000});
             }
             return t;
         },
         0, 0, {60, 240}},
        {"small squares nested in larger ones, among triangles",
         [&](int i, int n) {
             const double x = 0.2 + 39.6 * (i / 2) / (n / 2), w = 39.6 / n * 1.6;
             if (i % 2 == 0) return kotak(x, -6, w * 0.8, w * 0.8);
             if (i % 4 == 1) return kotak(x + w * 0.2, -6 + w * 0.2, w * 0.3, w * 0.3);
             return segitiga(x + w * 0.1, -6 - w, w * 0.6);
         },
         0, 0, {60, 240}},
        {"polygons of 20 and 70 vertices",
         [&](int i, int n) { return segi(0.3 + 39.4 * i / n, -4, 39.4 / n * 0.4, i % 2 ? 70 : 20, 0.1 * i); }, 0, 0},
        // Pockets that meet holes cut in long before, not the last ones: a row of squares,
        // then a second row over the first, each square over the one under it, or inside it.
        {"a second row of squares over the first, overlapping or inside",
         [&](int i, int n) {
             const int m = n / 2, j = i % m;
             const double x = 0.5 + 39.0 * j / m, w = 39.0 / m * 0.5;
             if (i < m) return kotak(x, -6 - (j % 3) * w, w, w);
             if (j % 4 == 1) return kotak(x + w * 0.25, -6 - (j % 3) * w + w * 0.25, w * 0.5, w * 0.5);
             return kotak(x + w * 0.5, -6 - (j % 3) * w + w * 0.3, w, w * (j % 2 ? 0.4 : 1.2));
         },
         0, 8, {60, 240}},
        // Rings of eight squares, each closing in a piece of the layer, then squares over the
        // rings' outer corners and edges, and below the rings.
        {"rings of squares closing pieces of the layer in",
         [&](int i, int n) {
             const int m = n / 2, j = i % m, r = j / 8, k = j % 8;
             const double cx = 1.5 + 37.0 * (8 * r) / m, w = 37.0 / m * 2.0;
             const double dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
             if (i < m) return kotak(cx + dx[k] * w - w / 2, -5 + dy[k] * w - w / 2, w, w);
             if (k == 0) return kotak(cx - w * 0.2, -8 - w * 0.2, w * 0.4, w * 0.4);
             return kotak(cx + dx[k] * w * 1.4 - w / 4, -5 + dy[k] * w * 1.4 - w / 4, w / 2, w / 2);
         },
         0, 0, {64, 240}},
        // Bars crossed by bars (each cut into parts), squares with squares inside (pockets
        // with holes), then pockets far from all of them: the parts and the holed pockets
        // are given their turns, or held, not overlaid by every far pocket (each part closed
        // in or cut off is seen through its four turns once).
        {"crossed bars and holed squares, then far triangles",
         [&](int i, int n) {
             const int m = n / 6;
             if (i < m) return kotak(1.0 + 9.0 * i / m, -9, 9.0 / m * 0.4, 8);
             if (i < 2 * m) return kotak(0.5, -8.5 + 7.5 * (i - m) / m, 10, 7.5 / m * 0.3);
             if (i < 3 * m) {
                 const double x = 12.0 + 8.0 * ((i - 2 * m) / 2) / (m / 2 + 1), w = 8.0 / (m / 2 + 1) * 0.8;
                 return (i - 2 * m) % 2 == 0 ? kotak(x, -6, w, w) : kotak(x + w * 0.3, -6 + w * 0.3, w * 0.4, w * 0.4);
             }
             return segitiga(21.0 + 18.0 * (i - 3 * m) / (n - 3 * m), -5, 18.0 / (n - 3 * m) * 0.8);
         },
         70, 0, {60, 240}},
        // Octagons thick enough in one layer that they join into clusters, close pieces of it
        // in and are cut into parts by later ones, as the random pockets of a base box are:
        // the holes far from a pocket are seen in frames of their own, not with the layer's
        // outer ring.
        {"dense octagons in one layer",
         [&](int, int) {
             const double r = u(0.05, 0.6), cx = u(1, 11), cy = u(-9.3, -0.7);
             Polyline t;
             for (int j = 0; j < 8; ++j) {
                 const double q = r * u(0.6, 1.0);
                 t.push_back({std::round((cx + q * std::cos(M_PI / 4 * j)) * 1000) / 1000,
                              std::round((cy + q * std::sin(M_PI / 4 * j)) * 1000) / 1000});
             }
             return t;
         },
         0, 0, {100, 200}, 8},
        // Notches cut in the layer's lower edge, then pockets a tenth of the margin from them:
        // above a notch (inside the layer), inside a notch (outside it), or a hole between
        // them. The layer's outer ring, long with the notches, is not handed over for a
        // pocket apart from it, however near.
        {"pockets a tenth of the margin from notches in the layer's edge",
         [&](int i, int n) {
             const int m = n / 2, j = i % m;
             const double x = 0.5 + 39.0 * j / m, w = 39.0 / m * 0.6;
             if (i < m) return kotak(x, -10.5, w, 1.0);
             if (j % 3 == 0) return segitiga(x + w * 0.1, -9.5 + 1e-4, w * 0.8);
             if (j % 3 == 1) return kotak(x + 1e-4, -9.99, w - 2e-4, 0.49 - 1e-4);
             return segitiga(x + w * 0.2, -7, w * 0.6);
         },
         0, 0, {60, 240}, 8},
        // Round pockets of 72 vertices closing in a part of the layer whose outline has more
        // than 256 vertices, then triangles far from it that the layer takes as holes: the
        // layer with that part is held, not overlaid whole with every hole for every triangle.
        {"round pockets closing in a part of many vertices, then far triangles",
         [&](int i, int n) {
             if (i < 20) {
                 const double a = 2 * M_PI * i / 20;
                 return segi(6 + 4.2 * std::cos(a), -4.5 + 4.2 * std::sin(a), 1.0, 72, 0.01 * i);
             }
             return segitiga(12.0 + 27.0 * (i - 20) / (n - 20), -5, 27.0 / (n - 20) * 0.8);
         },
         0, 4},
        // Rings of eight squares closing pieces of the layer in, then triangles in the rings a
        // tenth of the margin beside the pieces closed in, and triangles cut in as holes: a
        // pocket near a piece closed in but apart from it leaves the layer held.
        {"triangles beside pieces closed in, apart from them, among holes",
         [&](int i, int n) {
             const int m = n / 2, j = i % m, r = j / 8, k = j % 8;
             const double cx = 1.5 + 37.0 * (8 * r) / m, w = 37.0 / m * 2.0;
             const double dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
             if (i < m) return kotak(cx + dx[k] * w - w / 2, -5 + dy[k] * w - w / 2, w, w);
             if (k % 2 == 0) return segitiga(cx - 1.1 * w - 1e-4, -5 - 0.3 * w, 0.6 * w);
             return segitiga(cx + (k - 4) * w * 0.25, -8.5, w * 0.2);
         },
         0, 2, {64, 240}},
        // The same rings, then pockets that cut the pieces closed in without reaching the
        // layer's rings (across a piece's edge, inside it, across it), and triangles cut in as
        // holes: each piece is taken out of alone, the layer held.
        {"pockets cutting pieces closed in, inside the rings, among holes",
         [&](int i, int n) {
             const int m = n / 2, j = i % m, r = j / 8, k = j % 8;
             const double cx = 1.5 + 37.0 * (8 * r) / m, w = 37.0 / m * 2.0;
             const double dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
             if (i < m) return kotak(cx + dx[k] * w - w / 2, -5 + dy[k] * w - w / 2, w, w);
             if (k == 0) return kotak(cx - 0.7 * w, -5 - 0.2 * w, 0.4 * w, 0.4 * w);
             if (k == 2) return kotak(cx - 0.1 * w, -5 - 0.1 * w, 0.2 * w, 0.2 * w);
             if (k == 4) return kotak(cx - 0.6 * w, -5 + 0.25 * w, 1.2 * w, 0.1 * w);
             return segitiga(cx + (k - 4) * w * 0.25, -8.5, w * 0.2);
         },
         0, 2, {64, 240}},
        // Polygons of 40 vertices in a row, every seventh one of 70 (which the library is not
        // seen to rebuild through its turns, so that each piece is overlaid whole and the layer
        // taken up again): the turns of its holes seen before are not seen again (55 holes
        // handed per pocket, where the old path handed 120).
        {"40-gons in a row, every seventh a 70-gon",
         [&](int i, int n) { return segi(0.3 + 39.4 * i / n, -4, 39.4 / n * 0.4, i % 7 == 3 ? 70 : 40, 0.1 * i); }, 0, 56,
         {60, 240}},
        // Polygons of 24 vertices near the layer's lower edge, every fifth pocket a square
        // notching it: no frame inside the notched outer ring holds the holes on both sides of
        // a notch, and those far from the pocket are rebuilt together in a frame of their own
        // (22 differences per pocket, where the old path took 35).
        {"24-gons along the lower edge, every fifth a square notching it",
         [&](int i, int n) {
             const double x = 0.2 + 39.6 * i / n, w = 39.6 / n * 0.8;
             if (i % 5 == 2) return kotak(x, -10.5, w, 2);
             return segi(x + w / 2, -9.2, w * 0.3, 24, 0.1 * i);
         },
         23, 0, {60, 240}},
        // Octagons in a row in one layer, apart from each other: the pockets' own turns are
        // seen together, a few rebuilds for many pockets, not eight for each (2 differences
        // per pocket, where the old path took 9).
        {"octagons in a row in one layer, apart",
         [&](int i, int n) { return segi(0.3 + 39.4 * i / n, -4, 39.4 / n * 0.4, 8, 0.1 * i); }, 2, 0, {60, 240}},
        // Triangles, squares, stars and round pockets of 90 to 190 vertices in turn, as a
        // section's soil pockets are drawn: free, touched, nested, on the bottom, hanging from
        // the interface, notching a layer and overlapping. A round pocket that later ones cut
        // into parts, or that holds a later one, is held with its parts or holes, and each
        // piece is seen through the turns it is given, not through every turn of its rings
        // whenever it appears (at 120 pockets 51 and 28 differences per pocket where seeing
        // every turn at once took 72 and 34).
        {"the four shapes apart in a row",
         [&](int i, int n) { return bentuk(i, 0.3 + 39.4 * i / n, -4, 39.4 / n * 0.4); }, 0, 0, {40, 120}},
        {"the four shapes, each touched by a square",
         [&](int i, int n) {
             const double cx = 0.5 + 39.0 * (i / 2) / (n / 2), r = 39.0 / n * 0.45;
             return i % 2 ? kotak(cx + r, -4 - r / 2, r, r) : bentuk(i / 2, cx, -4, r);
         },
         0, 0, {40, 120}},
        {"stars and triangles nested in round pockets, the outer or the inner first",
         [&](int i, int n) {
             const double cx = 1 + 38.0 * (i / 3) / (n / 3), r = 38.0 / n * 1.2;
             const int k = i / 3 % 2 ? 2 - i % 3 : i % 3;
             if (k == 0) return bulat(cx, -5, r, 90 + 10 * (i % 11), 0.1 * i);
             if (k == 1) return bintang(cx, -5, r * 0.6, 5 + i % 8, 0.2 * i);
             return segitiga(cx - r * 0.15, -5.1, r * 0.3);
         },
         60, 0, {40, 120}},
        {"the four shapes on the bottom, hanging from the interface and notching a layer",
         [&](int i, int n) {
             const double cx = 0.5 + 39.0 * i / n, r = 39.0 / n * 0.4;
             const double cy = i % 3 == 0 ? -10 : i % 3 == 1 ? 5 - r : 10;
             return bentuk(i / 3, cx, cy, r);
         },
         0, 0, {40, 120}},
        {"round pockets crossed by bars and squares, then stars among their parts",
         [&](int i, int n) {
             const int m = n / 3, j = i % m;
             const double cx = 1 + 38.0 * j / m, r = 38.0 / m * 0.45;
             if (i < m) return bulat(cx, -5, r, 120 + 7 * (j % 10), 0.05 * j);
             if (i < 2 * m)
                 return j % 2 ? kotak(cx - r * 0.1, -5 - r * 1.2, r * 0.2, r * 2.4)
                              : kotak(cx - r * 0.3, -5 - r * 0.3, r * 0.6, r * 0.6);
             return bintang(cx + r * 0.5, -5 + r * (j % 2 ? 0.5 : -0.5), r * 0.2, 5, 0.3 * j);
         },
         32, 0, {60, 120}},
        {"the four shapes overlapping at random in both layers",
         [&](int i, int) { return bentuk(i, u(1, 39), u(-9.5, 9.5), u(0.1, 0.8)); }, 0, 0, {40, 120}},
    };
    for (const Kasus& k : kasus) {
        for (const int n : k.n) {
            Json p = dasar;
            p["regions"] = Json::array();
            for (int i = 0; i < n; ++i) p["regions"].push_back(region(k.saku(i, n), i % 3 ? "C" : "D"));
            const std::size_t sebelum = jumlah_selisih_saku(), lubang = jumlah_lubang_selisih();
            const std::size_t luar = jumlah_titik_luar_selisih();
            const std::vector<EntriTanah> hasil = potong_region(p, entri_lapisan(p));
            if (k.batas > 0) {
                EXPECT_LE(jumlah_selisih_saku() - sebelum, k.batas * static_cast<std::size_t>(n)) << k.nama << " " << n;
            }
            if (k.lubang > 0) {
                EXPECT_LE(jumlah_lubang_selisih() - lubang, k.lubang * static_cast<std::size_t>(n)) << k.nama << " " << n;
            }
            if (k.luar > 0) {
                EXPECT_LE(jumlah_titik_luar_selisih() - luar, k.luar * static_cast<std::size_t>(n)) << k.nama << " " << n;
            }
            const std::vector<EntriTanah> penuh = potong_penuh(p, entri_lapisan(p));
            ASSERT_EQ(hasil.size(), penuh.size()) << k.nama << " " << n;
            for (std::size_t i = 0; i < hasil.size(); ++i) {
                EXPECT_EQ(hasil[i].tanah, penuh[i].tanah) << k.nama << " " << n << " " << i;
                EXPECT_EQ(wkb(hasil[i].geom.get()), wkb(penuh[i].geom.get())) << k.nama << " " << n << " " << i;
            }
        }
    }
}

TEST(PotongRegion, PocketsNotchingALongGroundAreTakenOutOverAWindowToTheBit) {
    // A surveyed ground of many vertices over an interface, and pockets that notch the top
    // layer's long outer ring (sharing its vertices, crossing it, reaching through the layer,
    // over its first vertex, overlapping and nested): each difference taken over the window
    // about the pocket gives the whole overlay's section to the bit.
    std::mt19937_64 acak(7);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    auto bulat = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    Polyline tanah;
    const int N = 1500;
    for (int i = 0; i < N; ++i) {
        const double x = 40.0 * i / (N - 1);
        tanah.push_back({bulat(x), bulat(10.0 + 0.3 * std::sin(x / 1.7) + u(-0.01, 0.01))});
    }
    const Json dasar = proyek_bebas({tanah, {{0, 5}, {40, 5}}}, Json::array({"A", "B"}));
    // The ground from vertex a to b closed at level y below it.
    auto takik = [&](int a, int b, double y) {
        Polyline t(tanah.begin() + a, tanah.begin() + b + 1);
        t.push_back({tanah[b].x, y});
        t.push_back({tanah[a].x, y});
        return t;
    };
    auto kotak = [](double x, double y, double w, double h) {
        return Polyline{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    };
    struct Kasus {
        const char* nama;
        std::function<Polyline(int i, int n)> saku;
        bool jendela;  // whether the window must take some of the differences
    };
    const Kasus kasus[] = {
        {"notches under the ground in a row, sharing its vertices",
         [&](int i, int n) {
             const int a = 5 + (N - 20) * i / n;
             return takik(a, a + 6, 9.4);
         },
         true},
        {"notches from the last one cut in to the first",
         [&](int i, int n) {
             const int a = 5 + (N - 20) * (n - 1 - i) / n;
             return takik(a, a + 9, 9.5);
         },
         true},
        // Boxes wholly under the ground leave holes, and boxes through both layers reach
        // past the piece they notch: both are taken out whole, as before.
        {"boxes across the ground at random",
         [&](int, int) { return kotak(u(0.5, 39), u(9.2, 9.9), u(0.02, 0.4), u(0.2, 1.2)); }, false},
        {"boxes through the whole layer, cutting it in parts",
         [&](int i, int n) { return kotak(0.5 + 39.0 * i / n, 4.5, 39.0 / n * 0.3, 7); }, false},
        {"notches touching the one before",
         [&](int i, int n) {
             const int a = 10 + (N - 40) * (i / 2) / (n / 2) + (i % 2) * 6;
             return takik(a, a + 6, 9.45 + 0.05 * (i % 2));
         },
         true},
        {"notches nested in larger ones",
         [&](int i, int n) {
             const int a = 10 + (N - 40) * (i / 2) / (n / 2);
             return i % 2 ? takik(a + 2, a + 5, 9.6) : takik(a, a + 8, 9.3);
         },
         true},
        {"a notch over the ring's first vertex, then notches on from it",
         [&](int i, int n) {
             if (i == 0) return Polyline{{-1, 9.5}, {0.3, 9.5}, {0.3, 11}, {-1, 11}};
             const int a = 12 + (N - 30) * i / n;
             return takik(a, a + 5, 9.5);
         },
         true},
        {"pockets inside the layer, apart from its ring",
         [&](int i, int n) { return kotak(0.5 + 39.0 * i / n, 7, 39.0 / n * 0.5, 0.5); }, false},
        // The notches, then a long pocket of the ground's shape a little below them, taken
        // out of each of them.
        {"a long pocket last, under the notches",
         [&](int i, int n) {
             if (i + 1 == n) {
                 Polyline t = takik(2, N - 3, 7.5);
                 for (std::size_t j = 0; j + 2 < t.size(); ++j) t[j].y -= 0.38 + 0.001 * static_cast<double>(j % 2);
                 return t;
             }
             const int a = 5 + (N - 20) * i / n;
             return takik(a, a + 6, 9.4);
         },
         true},
    };
    for (const Kasus& k : kasus) {
        for (const int n : {25, 90}) {
            Json p = dasar;
            p["regions"] = Json::array();
            for (int i = 0; i < n; ++i) p["regions"].push_back(region(k.saku(i, n), i % 3 ? "C" : "B"));
            const std::size_t sebelum = jumlah_selisih_jendela(), sebelum_klip = jumlah_selisih_klip();
            const std::vector<EntriTanah> hasil = potong_region(p, entri_lapisan(p));
            if (k.jendela) {
                EXPECT_GT(jumlah_selisih_jendela() - sebelum, static_cast<std::size_t>(n) / 3) << k.nama << " " << n;
            }
            // The long pocket is taken out of the notches before it over their windows.
            if (std::string_view(k.nama).starts_with("a long pocket")) {
                EXPECT_GT(jumlah_selisih_klip() - sebelum_klip, static_cast<std::size_t>(n) / 2) << k.nama << " " << n;
            }
            const std::vector<EntriTanah> penuh = potong_penuh(p, entri_lapisan(p));
            ASSERT_EQ(hasil.size(), penuh.size()) << k.nama << " " << n;
            for (std::size_t i = 0; i < hasil.size(); ++i) {
                EXPECT_EQ(hasil[i].tanah, penuh[i].tanah) << k.nama << " " << n << " " << i;
                EXPECT_EQ(wkb(hasil[i].geom.get()), wkb(penuh[i].geom.get())) << k.nama << " " << n << " " << i;
            }
        }
    }
}

TEST(PotongRegion, TeethOfASurveyedToeTakenOutOneByOneGiveTheWholeOverlaysSection) {
    // A toe surveyed in steps of 1 cm over a level base, each tooth a pocket closed along the
    // base, as an import of a surveyed polyline makes it: the ground nudged below each tooth's
    // top and foot, so that every pocket leaves slivers of the layer, which the later pockets
    // carry as parts far from them. The layer is held as its parts' rings from one pocket to
    // the next; the section is the whole overlay's to the bit.
    for (const int n : {40, 130}) {
        const double dx = 0.024;
        Polyline tanah{{0.0, 0.0}};
        Json regions = Json::array();
        for (int j = 0; j < n; ++j) {
            const double x0 = 7 * j * dx;
            Polyline gigi;
            for (int i = 1; i <= 5; ++i) {
                tanah.push_back({x0 + i * dx, 0.01 * i});
                gigi.push_back({x0 + i * dx, 0.01 * i});
            }
            tanah.push_back({x0 + 6 * dx, 0.059997501});
            tanah.push_back({x0 + 6 * dx, 0.059985006});
            tanah.push_back({x0 + 7 * dx, 1.4994e-05});
            tanah.push_back({x0 + 7 * dx, 2.499e-06});
            gigi.push_back({x0 + 6 * dx, 0.06});
            gigi.push_back({x0 + 7 * dx, 0.0});
            gigi.push_back({x0, 0.0});
            regions.push_back(region(gigi, j % 3 ? "C" : "B"));
        }
        // Then the slope, surveyed in 300 points, beyond the teeth.
        const double x1 = 7 * n * dx + 3.0;
        for (int i = 1; i <= 300; ++i) tanah.push_back({7 * n * dx + 0.01 * i, 0.002 * i + 0.001 * (i % 3)});
        Json p = proyek_bebas({tanah}, Json::array({"A"}), -10.0, 0.0, x1);
        p["regions"] = std::move(regions);
        const std::size_t sebelum = jumlah_selisih_jendela(), sebelum_iris = jumlah_irisan_jendela();
        const std::vector<EntriTanah> hasil = potong_region(p, entri_lapisan(p));
        EXPECT_GT(jumlah_selisih_jendela() - sebelum, static_cast<std::size_t>(n) / 2) << n;
        // Each tooth's part inside the union is taken about the tooth too.
        EXPECT_GT(jumlah_irisan_jendela() - sebelum_iris, static_cast<std::size_t>(n) / 2) << n;
        const std::vector<EntriTanah> penuh = potong_penuh(p, entri_lapisan(p));
        ASSERT_EQ(hasil.size(), penuh.size()) << n;
        for (std::size_t i = 0; i < hasil.size(); ++i) {
            EXPECT_EQ(hasil[i].tanah, penuh[i].tanah) << n << " " << i;
            EXPECT_EQ(wkb(hasil[i].geom.get()), wkb(penuh[i].geom.get())) << n << " " << i;
        }
        // The layer ends in many parts, written out as the library left them.
        EXPECT_GT(GEOSGetNumGeometries_r(geos::konteks(), hasil.back().geom.get()), n / 2) << n;
    }
}

TEST(PotongRegion, TheWindowGivesEachDifferenceAsTheWholeOverlayOrNothing) {
    // A long clockwise layer as the library's difference leaves it, notched again and again
    // by random pockets about its ring: where the window answers, its answer is the whole
    // difference to the bit; switched off, it never answers.
    std::mt19937_64 acak(11);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    Ring cincin;
    const int N = 2000;
    for (int i = 0; i < N; ++i) {
        const double x = 60.0 * i / (N - 1);
        cincin.push_back({x, std::round((5.0 + 0.5 * std::sin(x) + u(-0.02, 0.02)) * 1e4) / 1e4});
    }
    cincin.push_back({60, -5});
    cincin.push_back({0, -5});
    const geos::Geom lapisan = poligon_perbaikan(cincin);
    geos::Geom A = geos::selisih(lapisan.get(), geos::kotak(100, 100, 101, 101).get());
    std::size_t dijawab = 0;
    for (int langkah = 0; langkah < 300; ++langkah) {
        // About the ground, so that it notches the ring rather than making a hole.
        const double x = u(-0.5, 60.5), w = u(0.001, langkah % 7 ? 0.3 : 3.0), h = u(0.7, 2.0);
        const double y = 5.0 + 0.5 * std::sin(x) + u(-0.1, 0.1);
        Ring r;
        const int m = 3 + langkah % 6;
        for (int j = 0; j < m; ++j) {
            const double t = 2 * M_PI * j / m;
            r.push_back({x + w * std::cos(t) * u(0.5, 1), y + h * std::sin(t) * u(0.5, 1)});
        }
        const geos::Geom R = geos::irisan(poligon_perbaikan(r).get(), langkah % 2 ? lapisan.get() : geos::kotak(0, -5, 60, 7).get());
        if (geos::kosong(R.get())) continue;
        geos::Geom whole = geos::selisih(A.get(), R.get());
        if (const geos::Geom w2 = _selisih_jendela(A.get(), R.get())) {
            ++dijawab;
            EXPECT_EQ(wkb(w2.get()), wkb(whole.get())) << langkah;
        }
        _selisih_jendela_aktif(false);
        EXPECT_EQ(_selisih_jendela(A.get(), R.get()), nullptr);
        _selisih_jendela_aktif(true);
        A = std::move(whole);
    }
    EXPECT_GT(dijawab, 100u);
}

TEST(PotongRegion, TheWindowGivesEachPocketsPartInTheUnionAsTheWholeIntersectionOrNothing) {
    // A surveyed ground of many vertices over a base box, as one ring, and pockets of every
    // kind about it: teeth closed along the base that share the ground's vertices, shapes
    // across the ground, inside the body, across its sides and bottom, beyond it, spikes and
    // slivers. Where the window answers, its answer is the library's whole intersection to
    // the bit, and the pocket's difference with the union taken as a large pocket the whole
    // difference; switched off, it never answers.
    std::mt19937_64 acak(23);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    auto bulat = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    const int N = 3000;
    Ring tanah;
    for (int i = 0; i < N; ++i) {
        const double x = bulat(80.0 * i / (N - 1));
        // Flat stretches at the base level, where teeth are closed along it.
        const double y = (i / 40) % 3 == 0 ? 0.0 : bulat(0.02 * (i % 40) + 0.3 * std::sin(x / 2.3) + 0.3 + u(-0.01, 0.01));
        tanah.push_back({x, y});
    }
    Ring cincin = tanah;
    cincin.push_back({80, -6});
    cincin.push_back({0, -6});
    const geos::Geom U = geos::gabung_semua({poligon_perbaikan(cincin).get(), geos::kotak(0, -6, 80, 0).get()});
    ASSERT_EQ(geos::jenis_id(U.get()), GEOS_POLYGON);
    auto poligon_acak = [&](double x, double y, double w, double h, int m) {
        Ring r;
        for (int j = 0; j < m; ++j) {
            const double t = 2 * M_PI * j / m;
            r.push_back({x + w * std::cos(t) * u(0.3, 1), y + h * std::sin(t) * u(0.3, 1)});
        }
        return r;
    };
    std::size_t dijawab = 0, ditanya = 0, dikurangi = 0;
    for (int langkah = 0; langkah < 400; ++langkah) {
        Ring r;
        switch (langkah % 8) {
            case 0:
            case 1: {  // a tooth: the ground from a to b closed at the base
                const int a = static_cast<int>(u(1, N - 60)), b = a + 2 + static_cast<int>(u(0, 50));
                r.assign(tanah.begin() + a, tanah.begin() + b + 1);
                r.push_back({tanah[static_cast<std::size_t>(b)].x, 0.0});
                r.push_back({tanah[static_cast<std::size_t>(a)].x, 0.0});
                break;
            }
            case 2: r = poligon_acak(u(0, 80), u(-0.5, 1.2), u(0.01, 2), u(0.05, 1), 3 + langkah % 7); break;
            case 3: r = poligon_acak(u(1, 79), u(-5, -1), u(0.01, 1), u(0.01, 1), 4); break;
            case 4: r = poligon_acak(langkah % 16 < 8 ? u(-1, 1) : u(79, 81), u(-7, 1), u(0.1, 3), u(0.1, 3), 5); break;
            case 5: r = poligon_acak(u(0, 80), u(-7, -5.5), u(0.1, 5), u(0.1, 1), 6); break;
            case 6: r = poligon_acak(u(0, 80), u(2, 5), u(0.1, 1), u(0.1, 1), 4); break;
            default: {  // a sliver or spike across the ground
                const double x = u(0, 80);
                r = {{x, -0.5}, {x + u(1e-7, 1e-3), 1.5}, {x + u(1e-3, 0.5), u(-0.5, 1.5)}};
                break;
            }
        }
        r.push_back(r.front());
        const geos::Geom P = poligon_perbaikan(r);
        const geos::Geom whole = geos::irisan(P.get(), U.get());
        ++ditanya;
        if (const geos::Geom w = _irisan_jendela(P.get(), U.get())) {
            ++dijawab;
            EXPECT_EQ(wkb(w.get()), wkb(whole.get())) << langkah;
        }
        // The same shape as a small piece that the union, as one large pocket, is taken
        // out of; with a hole now and then.
        geos::Geom A = geos::salin(P.get());
        if (langkah % 3 == 0 && !geos::kosong(A.get()) && geos::jenis_id(A.get()) == GEOS_POLYGON) {
            const geos::Batas b = geos::batas(A.get());
            const double cx = 0.5 * (b.minx + b.maxx), cy = 0.5 * (b.miny + b.maxy);
            const double rx = 0.1 * (b.maxx - b.minx), ry = 0.1 * (b.maxy - b.miny);
            A = geos::selisih(A.get(), geos::kotak(cx - rx, cy - ry, cx + rx, cy + ry).get());
        }
        const geos::Geom sisa = geos::selisih(A.get(), U.get());
        if (const geos::Geom w = _selisih_klip(A.get(), U.get())) {
            ++dikurangi;
            EXPECT_EQ(wkb(w.get()), wkb(sisa.get())) << langkah;
        }
        if (langkah % 50 == 0) {
            _irisan_jendela_aktif(false);
            EXPECT_EQ(_irisan_jendela(P.get(), U.get()), nullptr);
            EXPECT_EQ(_selisih_klip(A.get(), U.get()), nullptr);
            _irisan_jendela_aktif(true);
        }
    }
    // Most are answered (the teeth and the shapes across the ground among them).
    EXPECT_GT(dijawab, ditanya / 2);
    EXPECT_GT(dikurangi, ditanya / 4);
}

TEST(PotongRegion, TheLibrarysTurnOfALongRingIsReadAtItsTopAlone) {
    // Long closed rings whose highest level is a single peak, a flat run, a run across the
    // first vertex, a repeated vertex, a spike, several peaks or the whole ring, each turned
    // to start at and about its top and taken both ways round: the test read at the top is
    // the library's test of the whole ring.
    auto pustaka = [](const Ring& r) {
        GEOSContextHandle_t h = geos::konteks();
        GEOSCoordSequence* s = GEOSCoordSeq_copyFromBuffer_r(h, reinterpret_cast<const double*>(r.data()),
                                                             static_cast<unsigned int>(r.size()), 0, 0);
        char c = 1;
        const bool ok = GEOSCoordSeq_isCCW_r(h, s, &c) != 0;
        GEOSCoordSeq_destroy_r(h, s);
        return !ok || c != 0;
    };
    auto tutup = [](Ring r) {
        r.push_back(r.front());
        return r;
    };
    auto putar = [](const Ring& r, std::size_t k) {  // r closed
        const std::size_t m = r.size() - 1;
        Ring z;
        for (std::size_t i = 0; i < m; ++i) z.push_back(r[(i + k) % m]);
        z.push_back(z.front());
        return z;
    };
    std::mt19937_64 acak(5);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    const int N = 600;
    auto tanah = [&](auto y_dari) {
        Ring r;
        for (int i = 0; i < N; ++i) {
            const double x = 30.0 * i / (N - 1);
            r.push_back({x, y_dari(i, x)});
        }
        r.push_back({30, -4});
        r.push_back({0, -4});
        return r;
    };
    auto lembah = [&](int, double x) { return std::round((1.0 + std::sin(x / 3.0) + u(-0.01, 0.01)) * 1e4) / 1e4; };
    std::vector<std::pair<std::string, Ring>> kasus;
    kasus.push_back({"peak", tanah(lembah)});
    kasus.push_back({"flat top", tanah([&](int i, double x) { return std::min(1.5, lembah(i, x)); })});
    kasus.push_back({"peaks", tanah([&](int, double x) { return std::min(1.2, std::round(std::fabs(std::sin(x)) * 1e3) / 1e3); })});
    {
        Ring r = tanah(lembah);
        std::size_t t = 0;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i].y > r[t].y) t = i;
        Ring ulang = r;
        ulang.insert(ulang.begin() + static_cast<std::ptrdiff_t>(t), r[t]);  // the top twice
        kasus.push_back({"repeated top", ulang});
        Ring duri = r;
        duri.insert(duri.begin() + static_cast<std::ptrdiff_t>(t) + 1, {r[t].x, r[t].y + 1.0});
        duri.insert(duri.begin() + static_cast<std::ptrdiff_t>(t) + 2, r[t]);  // a spike above it
        kasus.push_back({"spike", duri});
    }
    {
        Ring datar;  // one level throughout
        for (int i = 0; i < N; ++i) datar.push_back({30.0 * i / (N - 1), 0.0});
        for (int i = N - 1; i >= 0; --i) datar.push_back({30.0 * i / (N - 1) + 1e-3, 0.0});
        kasus.push_back({"flat", datar});
    }
    int diuji = 0;
    for (auto& [nama, r0] : kasus) {
        for (const bool balik : {false, true}) {
            Ring r = r0;
            if (balik) std::reverse(r.begin(), r.end());
            r = tutup(r);
            const std::size_t m = r.size() - 1;
            std::size_t t = 0;
            for (std::size_t i = 0; i < m; ++i)
                if (r[i].y >= r[t].y) t = i;  // the last vertex at the top
            std::set<std::size_t> awal{0, 1, m - 1, t, (t + 1) % m, (t + m - 1) % m, (t + 2) % m, (t + m - 2) % m};
            for (std::size_t i = 0; i < m; ++i)
                if (r[i].y == r[t].y && i % 7 == 0) awal.insert(i);
            for (const std::size_t k : awal) {
                const Ring z = putar(r, k);
                EXPECT_EQ(ccw_pustaka_uji(z), pustaka(z)) << nama << " " << balik << " " << k;
                ++diuji;
            }
        }
    }
    EXPECT_GT(diuji, 80);
}

TEST(PotongRegion, TheWindowsReadingALongRingWhereTheyNeedItAnswerAsReadingItAll) {
    // A ground winding steeply up and down over a base box, so that pockets' boxes are
    // crossed by its ring on every side, and pockets of every size about it: each window's
    // answer (or its refusal) is the same, to the bit, whether the ring is read only where
    // the answer depends on it or read whole, and where it answers it is the library's.
    std::mt19937_64 acak(31);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    const int N = 4000;
    Ring cincin;
    for (int i = 0; i < N; ++i) {
        const double x = std::round(80.0 * i / (N - 1) * 1e4) / 1e4;
        cincin.push_back({x, std::round((4.0 + 3.0 * std::sin(x * 2.7) + u(-0.05, 0.05)) * 1e4) / 1e4});
    }
    cincin.push_back({80, -6});
    cincin.push_back({0, -6});
    const geos::Geom U = poligon_perbaikan(cincin);
    ASSERT_EQ(geos::jenis_id(U.get()), GEOS_POLYGON);
    // A layer of the same ground over a deep base, notched by tall pockets through it.
    Ring dalam(cincin.begin(), cincin.begin() + N);
    dalam.push_back({80, -30});
    dalam.push_back({0, -30});
    geos::Geom A = geos::selisih(poligon_perbaikan(dalam).get(), geos::kotak(100, 100, 101, 101).get());
    auto sama = [](const geos::Geom& a, const geos::Geom& b) {
        if (!a || !b) return !a && !b;
        return wkb(a.get()) == wkb(b.get());
    };
    std::size_t dijawab = 0, dikurangi = 0, dijendela = 0;
    for (int langkah = 0; langkah < 240; ++langkah) {
        const double x = u(-1, 81), y = u(-7, 8), w = u(0.01, langkah % 5 ? 1.5 : 12.0), h = u(0.05, langkah % 3 ? 2.0 : 8.0);
        Ring r;
        const int m = 3 + langkah % 6;
        for (int j = 0; j < m; ++j) {
            const double t = 2 * M_PI * j / m;
            r.push_back({x + w * std::cos(t) * u(0.3, 1), y + h * std::sin(t) * u(0.3, 1)});
        }
        r.push_back(r.front());
        const geos::Geom P = poligon_perbaikan(r);
        const geos::Geom i1 = _irisan_jendela(P.get(), U.get());
        const geos::Geom s1 = _selisih_klip(P.get(), U.get());
        const geos::Geom R = geos::irisan(P.get(), U.get());
        // A tall pocket across the ground's whole rise and fall.
        const double qx = u(1, 79), qw = u(0.01, 0.4);
        Ring q{{qx, u(0.3, 0.9)}, {qx + qw * u(0.2, 1), u(0.3, 0.9)}, {qx + qw, u(7.1, 7.8)}, {qx + qw * u(0, 0.8), u(7.1, 7.8)}};
        q.push_back(q.front());
        const geos::Geom Q = geos::salin(poligon_perbaikan(q).get());
        const bool notch = !geos::kosong(Q.get()) && geos::jenis_id(Q.get()) == GEOS_POLYGON;
        const geos::Geom j1 = notch ? _selisih_jendela(A.get(), Q.get()) : nullptr;
        _baca_ringkas_aktif(false);
        const geos::Geom i0 = _irisan_jendela(P.get(), U.get());
        const geos::Geom s0 = _selisih_klip(P.get(), U.get());
        const geos::Geom j0 = notch ? _selisih_jendela(A.get(), Q.get()) : nullptr;
        _baca_ringkas_aktif(true);
        EXPECT_TRUE(sama(i1, i0)) << langkah;
        EXPECT_TRUE(sama(s1, s0)) << langkah;
        EXPECT_TRUE(sama(j1, j0)) << langkah;
        if (i1) {
            ++dijawab;
            EXPECT_EQ(wkb(i1.get()), wkb(R.get())) << langkah;
        }
        if (s1) {
            ++dikurangi;
            EXPECT_EQ(wkb(s1.get()), wkb(geos::selisih(P.get(), U.get()).get())) << langkah;
        }
        if (notch) {
            geos::Geom whole = geos::selisih(A.get(), Q.get());
            if (j1) {
                ++dijendela;
                EXPECT_EQ(wkb(j1.get()), wkb(whole.get())) << langkah;
            }
            A = std::move(whole);
        }
    }
    EXPECT_GT(dijawab, 60u);
    EXPECT_GT(dikurangi, 30u);
    EXPECT_GT(dijendela, 20u);
}

TEST(PotongRegion, SelfTouchingOutlinesAreRepairedNotRefused) {
    Json p = proyek_bebas({{{0, 10}, {40, 10}}}, Json::array({"A"}));
    // A bow-tie: the zero-width buffer decides which area remains, without failing.
    p["regions"].push_back(region({{10, 0}, {20, 4}, {20, 0}, {10, 4}}, "C"));
    const std::vector<EntriTanah> t = potong_region(p, entri_lapisan(p));
    double total = 0.0;
    for (const EntriTanah& e : t) total += geos::luas(e.geom.get());
    EXPECT_DOUBLE_EQ(total, 800.0);
    // Coordinates that are not numbers fail as a wrong type, not inside the library.
    p["regions"][0]["points"][1] = Json::array({"x", 4});
    EXPECT_THROW(potong_region(p, entri_lapisan(p)), kavreno::TypeError);
}

// The repair of a valid outline without the buffer, and the clip of a polygon that the
// band holds whole without the overlay, against the library's own buffer and intersection
// on outlines of every kind: drawn either way round, from any vertex, with repeated and
// signed-zero positions, on the model edges, past them, self-crossing, and very tall.
TEST(PoligonPerbaikan, ValidOutlinesAndClipsInsideTheBandGiveTheLibrarysOwnPolygons) {
    std::mt19937_64 acak(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double x0 = 0.0, x1 = 100.0;
    const geos::Geom band = geos::kotak(x0, -10000000.0, x1, 10000000.0);
    int sah = 0, utuh = 0, total = 0;
    for (int i = 0; i < 7200; ++i) {
        const int jenis = i % 9;
        const int n = 3 + static_cast<int>(acak() % 40);
        Ring r;
        if (jenis <= 2) {
            // A survey-like ground on a flat base: inside, on the left edge, across both edges.
            const double a = jenis == 0 ? 1.0 + 40.0 * u(acak) : jenis == 1 ? x0 : -5.0;
            const double b = jenis == 2 ? x1 + 5.0 : a + 1.0 + (x1 - a - 1.0) * u(acak);
            for (int k = 0; k < n; ++k)
                r.push_back({std::round((a + (b - a) * k / (n - 1)) * 1e4) / 1e4, std::round((20.0 + 5.0 * u(acak)) * 1e4) / 1e4});
            r.push_back({b, 10.0});
            r.push_back({a, 10.0});
        } else if (jenis == 3) {
            for (int k = 0; k < n; ++k) {
                const double t = 2.0 * std::numbers::pi * k / n, q = 5.0 + 20.0 * u(acak);
                r.push_back({50.0 + q * std::cos(t), 25.0 + q * std::sin(t)});
            }
        } else if (jenis == 4) {
            // Lattice points: repeats, collinear runs, crossings.
            for (int k = 0; k < n; ++k)
                r.push_back({static_cast<double>(acak() % 10) * 10.0, static_cast<double>(acak() % 10)});
        } else if (jenis == 5) {
            // Repeated positions at the start, inside and at the end, and a written closing point.
            for (int k = 0; k < n; ++k) {
                r.push_back({10.0 + 50.0 * k / (n - 1), 20.0 + 5.0 * u(acak)});
                if (acak() % 4 == 0) r.push_back(r.back());
            }
            r.push_back({60.0, 10.0});
            r.push_back({35.0, 10.0});
            r.push_back({10.0, 10.0});
            r.insert(r.begin(), r.front());
            if (acak() % 2) r.push_back(r.front());
        } else if (jenis == 6) {
            // Zeros of either sign on the left edge and the base.
            const double nol = acak() % 2 ? 0.0 : -0.0;
            r = {{nol, -nol}, {30.0, nol}, {30.0, 5.0}, {15.0, 8.0}, {-nol, 5.0}};
            if (acak() % 2) r.push_back({nol, nol});
        } else if (jenis == 7) {
            // Taller than the band, or a thin sliver.
            const double h = acak() % 2 ? 2e7 : 1e-9;
            r = {{20.0, 0.0}, {40.0, 0.0}, {40.0, h}, {20.0, h * 0.5}};
        } else {
            // A ground over a level base that meets the base, dips under it, steps back in
            // x, overhangs, or stands off its upright ends.
            const double a = 10.0, b = 10.0 + 60.0 * u(acak), dasar = 5.0;
            for (int k = 0; k < n; ++k) r.push_back({a + (b - a) * k / (n - 1), dasar + 0.001 + 2.0 * u(acak)});
            const std::size_t k = 1 + acak() % (r.size() - 1);
            switch (acak() % 6) {
                case 0: r[k].y = dasar; break;
                case 1: r[k].y = dasar - 0.5; break;
                case 2: r[k].x = r[k - 1].x; break;
                case 3: r[k].x = r[k - 1].x - 1.0; break;
                case 4: r.front().x = a + 0.5; break;
                default: break;
            }
            r.push_back({b, dasar});
            r.push_back({a, dasar});
        }
        std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(acak() % r.size()), r.end());
        if (acak() % 2) std::reverse(r.begin(), r.end());
        ++total;
        // The validity the library itself finds, which garis_luar_sah may know without it.
        bool sah_geos = false;
        try {
            sah_geos = GEOSisValid_r(geos::konteks(), geos::poligon(r).get()) == 1;
        } catch (const kavreno::GeometryError&) {
        }
        ASSERT_EQ(garis_luar_sah(r), sah_geos) << i;
        const geos::Geom P = poligon_perbaikan(r);
        if (sah_geos) {
            ++sah;
            ASSERT_EQ(wkb(poligon_perbaikan_sah(r).get()), wkb(P.get())) << i;
        }
        if (!geos::kosong(P.get()) && std::string(geos::jenis(P.get())) == "Polygon" && geos::cincin_dalam(P.get()).empty()) {
            const geos::Batas b = geos::batas(P.get());
            utuh += x0 <= b.minx && b.maxx <= x1 && b.maxy < 1e7;
        }
        ASSERT_EQ(wkb(potong_pita(P.get(), x0, x1).get()), wkb(geos::irisan(P.get(), band.get()).get())) << i;
    }
    // Both shortcuts were met often, and so were the outlines they leave to the library.
    EXPECT_GT(sah, total / 3);
    EXPECT_LT(sah, total * 9 / 10);
    EXPECT_GT(utuh, total / 3);
    EXPECT_LT(utuh, total * 9 / 10);
}

// ---------------------------------------------------------------- Ru isolines

TEST(IsolineRuEngine, InsertedOneAfterTheOther) {
    const Polyline perm{{0, 10}, {40, 10}};
    Json p = proyek_bebas({perm}, Json::array({"A"}));
    p["water"] = Json::object();
    EXPECT_TRUE(isoline_ru_engine(p, perm).empty());
    p["water"]["ru_isolines"] = Json::array({
        Json{{"points", titik_dok({{5, 5}})}},                          // one point: skipped, no ru needed
        Json{{"ru", 0.5}},                                              // no points: skipped
        Json{{"points", titik_dok({{30, 4}, {10, 4}})}, {"ru", 0.2}},   // drawn right to left
        Json{{"points", titik_dok({{20, 0}, {22, 1}, {25, 6}})}, {"ru", 0.3}},  // stops at the first
        Json{{"points", titik_dok({{50, 0}, {60, 0}})}, {"ru", 0.9}},   // outside the model: refused
    });
    const std::vector<kavreno::engine::Isoline> iso = isoline_ru_engine(p, perm);
    ASSERT_EQ(iso.size(), 2u);
    EXPECT_EQ(iso[0].garis, (Polyline{{0, 4}, {10, 4}, {30, 4}, {40, 4}}));
    EXPECT_EQ(iso[0].nilai, 0.2);
    // Cut where it crosses the first isoline (the stub above it dropped, that end not
    // prolonged); its free lower end prolonged along its end segment to the left edge.
    ASSERT_EQ(iso[1].garis.size(), 4u) << teks(iso[1].garis);
    EXPECT_EQ(iso[1].garis[0], (Titik{0, -10}));
    EXPECT_EQ(iso[1].garis[1], (Titik{20, 0}));
    EXPECT_EQ(iso[1].garis[2], (Titik{22, 1}));
    EXPECT_DOUBLE_EQ(iso[1].garis[3].x, 23.8);
    EXPECT_DOUBLE_EQ(iso[1].garis[3].y, 4.0);
    EXPECT_EQ(iso[1].nilai, 0.3);
    // x_min greater than x_max: the same edges.
    Json q = p;
    q["geometry"]["x_min"] = 40.0;
    q["geometry"]["x_max"] = 0.0;
    const std::vector<kavreno::engine::Isoline> iso2 = isoline_ru_engine(q, perm);
    ASSERT_EQ(iso2.size(), 2u);
    EXPECT_EQ(iso2[0].garis, iso[0].garis);
    EXPECT_EQ(iso2[1].garis, iso[1].garis);
    // An accepted isoline needs its ru.
    p["water"]["ru_isolines"][2].erase("ru");
    EXPECT_THROW(isoline_ru_engine(p, perm), kavreno::KeyError);
}

// ---------------------------------------------------------------- reinforcement ends

TEST(PerpanjangPerkuatan, ToTheGroundOrTheSideEdge) {
    const Json p = dengan_galian({{0, 10}, {20, 10}, {30, 0}, {40, 0}}, Json::array());
    struct Kasus {
        Titik a, b, harap;
    };
    const Kasus kasus[] = {
        {{10, 5}, {0, 5}, {25, 5}},     // meets the slope face
        {{10, 5}, {20, 5}, {0, 5}},     // under the flat ground to the left edge
        {{10, 5}, {0, 15}, {40, -25}},  // down to the right edge, below the bottom
        {{25, 0}, {25, -5}, {25, 5}},   // vertical, up to the face
        {{45, 5}, {35, 5}, {40, 5}},    // from beyond the edge back onto it
        {{5, 10}, {0, 10}, {40, 10}},   // along the flat ground: no candidate
        {{20, 10}, {10, 10}, {40, 10}}, // touching only at a itself
    };
    // The edges in either order: the smaller is the left edge.
    Json tukar = p;
    std::swap(tukar["geometry"]["x_min"], tukar["geometry"]["x_max"]);
    ASSERT_GT(tukar["geometry"]["x_min"].get<double>(), tukar["geometry"]["x_max"].get<double>());
    for (const Json* q : {&p, static_cast<const Json*>(&tukar)})
        for (const Kasus& k : kasus) {
            const Titik t = perpanjang_perkuatan(*q, k.a, k.b);
            EXPECT_BITS_EQ(t.x, k.harap.x) << k.a.x << "," << k.a.y;
            EXPECT_BITS_EQ(t.y, k.harap.y) << k.a.x << "," << k.a.y;
        }
    EXPECT_EQ(pesan([&] { perpanjang_perkuatan(p, {25, 5}, {25, 0}); }),
              "A vertical reinforcement does not reach the ground surface in this direction.");
    EXPECT_EQ(pesan([&] { perpanjang_perkuatan(p, {3, 4}, {3, 4}); }), "The two points of the reinforcement must differ.");
    Json tanpa = p;
    tanpa["geometry"].erase("bottom");
    EXPECT_THROW(perpanjang_perkuatan(tanpa, {10, 5}, {0, 5}), kavreno::KeyError);
}

// A point list read straight where its coordinates are real numbers gives what the checked
// reads give, value or error, for points of every form.
TEST(Polyline, PointsOfEveryFormAsTheCheckedReads) {
    auto dibaca = [](const Json& j) {
        Polyline out;
        for (const Json& p : daftar(j)) {
            const Json& t = daftar(p);
            out.push_back({angka(item(t, 0)), angka(item(t, 1))});
        }
        return out;
    };
    const Json kasus[] = {
        Json::array(),
        Json::parse("[[1.5, 2.5], [3, 4], [-0.0, 1e300], [true, false], [1.0, 2.0, 3.0]]"),
        Json::array({Json::array({std::nan(""), -INFINITY})}),
        Json::parse("[[1.0]]"),
        Json::parse("[[1.0, 2.0], []]"),
        Json::parse("[[\"a\", 1.0]]"),
        Json::parse("[[1.0, null]]"),
        Json::parse("[[1.0, 2.0], 5]"),
        Json::parse("[{\"x\": 1.0}]"),
        Json::parse("{\"points\": []}"),
        Json(3.0),
    };
    for (const Json& j : kasus) {
        std::string harap_galat, galat;
        Polyline harap, hasil;
        try {
            harap = dibaca(j);
        } catch (const std::exception& e) {
            harap_galat = std::string(typeid(e).name()) + ": " + e.what();
        }
        try {
            hasil = polyline(j);
        } catch (const std::exception& e) {
            galat = std::string(typeid(e).name()) + ": " + e.what();
        }
        EXPECT_EQ(galat, harap_galat) << j.dump();
        ASSERT_EQ(hasil.size(), harap.size()) << j.dump();
        for (std::size_t i = 0; i < hasil.size(); ++i) {
            EXPECT_BITS_EQ(hasil[i].x, harap[i].x) << j.dump();
            EXPECT_BITS_EQ(hasil[i].y, harap[i].y) << j.dump();
        }
        if (j.is_array())
            for (const Json& p : j)
                for (std::size_t i : {0u, 1u, 2u}) {
                    std::string a, b;
                    double u = 0, v = 0;
                    try { u = angka(item(p, static_cast<std::int64_t>(i))); } catch (const std::exception& e) { a = e.what(); }
                    try { v = angka_ke(p, i); } catch (const std::exception& e) { b = e.what(); }
                    EXPECT_EQ(a, b) << p.dump() << " " << i;
                    if (a.empty()) {
                        EXPECT_BITS_EQ(u, v) << p.dump() << " " << i;
                    }
                }
    }
}

// ---------------------------------------------------------------- earthwork pieces

namespace {

std::vector<std::pair<std::uint64_t, std::uint64_t>> titik_bit(const GEOSGeometry* g) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const GEOSGeometry* b : geos::bagian(g))
        for (const Titik& t : geos::koordinat(b)) out.push_back({bits(t.x), bits(t.y)});
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Each shortcut of the stage section against what it stands for, on every state a stage
// passes through: the fill cut from the region above the surface's piece under the item
// (the library's result to the bit, and used for every item clear of the edges), the
// crossings with the surface's piece (the same points, which the section takes as a set: the
// library lists them in an order of its own), the break abscissae merged (the set's) and the
// elevations by cursor (the bisection's).
TEST(GeometriTahap, EachItemsPiecesGiveThePlainOverlaysBits) {
    std::mt19937_64 acak(91);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    const Polyline lereng{{0, 0}, {2, 0}, {3, 2}, {6, 2}, {8, 0}, {18, 6}, {30, 6}, {30, 0}, {40, 0}};
    auto timbun = [](double x0, double w, double y, double h, const char* jenis = "embankment") {
        return item(jenis, {{x0, y}, {x0 + w * 0.25, y + h}, {x0 + w * 0.75, y + h}, {x0 + w, y}}, "A");
    };
    struct Kasus {
        const char* nama;
        std::function<Json(int)> items;
        bool semua_dekat;  // every fill clear of the edges from a piece
    };
    const Kasus kasus[] = {
        {"side by side on the crest and the slope",
         [&](int n) {
             Json r = Json::array();
             for (int i = 0; i < n; ++i) r.push_back(timbun(0.5 + 39.0 * i / n, 39.0 / n * 0.8, 6.0, 0.5));
             return r;
         },
         true},
        {"stacked, overlapping, wide",
         [&](int n) {
             Json r = Json::array();
             for (int i = 0; i < n; ++i) r.push_back(timbun(u(0, 36), u(0.5, 4.5), 7.0 + 3.0 * i / n, u(0, 1.5 / n)));
             return r;
         },
         false},
        {"embankments and cuts at random",
         [&](int n) {
             Json r = Json::array();
             for (int i = 0; i < n; ++i)
                 r.push_back(timbun(u(0, 38), u(0.5, 4.5), u(0, 8), u(-1, 1), u(0, 1) < 0.3 ? "cut" : "embankment"));
             return r;
         },
         false},
        {"across the bumps of a rough surveyed ground, some fills in several parts",
         [&](int n) {
             Json r = Json::array();
             for (int i = 0; i < n; ++i) r.push_back(timbun(1.0 + 38.0 * i / n, 38.0 / n * 0.9, 6.5, u(0.1, 0.6)));
             return r;
         },
         false},
        {"across the model edges",
         [&](int n) {
             Json r = Json::array();
             for (int i = 0; i < n; ++i) r.push_back(timbun(i % 2 ? u(-2, -1) : u(38, 39), u(3, 4), u(0, 3), u(0, 1)));
             return r;
         },
         false},
    };
    Polyline kasar;
    for (int i = 0; i <= 800; ++i) kasar.push_back({0.05 * i, 6.0 + 0.8 * std::sin(1.7 * i) + u(-0.1, 0.1)});
    for (const Kasus& k : kasus) {
        for (const int n : {40, 160}) {
            const Json p = dengan_galian(std::string(k.nama).find("rough") != std::string::npos ? kasar : lereng, k.items(n));
            PenampangBertahap b(p);
            const std::size_t utuh = PenampangBertahap::jumlah_isi_utuh();
            std::size_t jauh = 0, dekat = 0;  // fills clear of the edges, and those of them from a piece
            for (const Json& e : p["earthwork"]["items"]) {
                const Polyline perm = b.permukaan();
                bool naik = true;
                double ymin = perm.front().y, ymax = perm.front().y;
                for (std::size_t i = 0; i < perm.size(); ++i) {
                    naik = naik && (i == 0 || perm[i - 1].x <= perm[i].x);
                    ymin = std::min(ymin, perm[i].y);
                    ymax = std::max(ymax, perm[i].y);
                }
                const Polyline L = urut_xy(polyline(e["points"]));
                Polyline Lp = L;
                std::vector<double> lain;
                if (e["type"] == "embankment") {
                    Lp = _perpanjang_timbunan_dekat(perm, L);
                    const double w = Lp.back().x - Lp.front().x;
                    const bool bebas = Lp.front().x > perm.front().x + w && Lp.back().x < perm.back().x - w;
                    jauh += bebas;
                    const double atas = ymax + 10000.0, bawah = std::min(ymin, -10.0) - 10000.0;
                    Ring r = Lp;
                    r.push_back({Lp.back().x, bawah});
                    r.push_back({Lp.front().x, bawah});
                    const geos::Geom di_bawah = poligon_perbaikan(r);
                    Ring a = perm;
                    a.push_back({perm.back().x, atas});
                    a.push_back({perm.front().x, atas});
                    const geos::Geom biasa = geos::irisan(di_bawah.get(), poligon_perbaikan(a).get());
                    if (const geos::Geom cepat = isi_dekat(perm, di_bawah.get(), atas)) {
                        dekat += bebas;
                        EXPECT_EQ(wkb(cepat.get()), wkb(biasa.get())) << k.nama << " " << n << " " << e.dump();
                    }
                    const geos::Geom s1 = silang_dekat(perm, Lp);
                    const geos::Geom s2 = geos::irisan(geos::garis(perm).get(), geos::garis(Lp).get());
                    EXPECT_EQ(titik_bit(s1.get()), titik_bit(s2.get())) << k.nama << " " << n << " " << e.dump();
                    for (const GEOSGeometry* t : geos::bagian(s2.get()))
                        if (std::string(geos::jenis(t)) == "Point") lain.push_back(geos::koordinat(t).front().x);
                }
                for (const Titik& t : Lp) lain.push_back(t.x);
                std::set<double, kavreno::engine::KurangNaN> himpunan;
                for (const Titik& t : perm) himpunan.insert(t.x);
                for (double v : lain) himpunan.insert(v);
                const std::vector<double> xs = absis_putus(perm, lain);
                ASSERT_EQ(xs.size(), himpunan.size()) << k.nama << " " << n;
                std::size_t i = 0;
                SisiBerurut sisi(perm, naik);
                for (double x : himpunan) {
                    EXPECT_BITS_EQ(xs[i++], x) << k.nama << " " << n;
                    for (bool kanan : {false, true})
                        EXPECT_BITS_EQ(sisi(x, kanan), _y_sisi_urut(perm, naik, x, kanan)) << k.nama << " " << n << " " << x;
                }
                b.terapkan(e);
            }
            if (k.semua_dekat) {
                EXPECT_GT(jauh, static_cast<std::size_t>(n) * 3 / 4) << k.nama << " " << n;
                EXPECT_EQ(dekat, jauh) << k.nama << " " << n;
                // The section itself overlays the whole region only for fills near the edges.
                EXPECT_LE(PenampangBertahap::jumlah_isi_utuh() - utuh, static_cast<std::size_t>(n) - jauh)
                    << k.nama << " " << n;
            }
        }
    }
}

// The merged abscissae are the set's where the surface is out of order, holds a NaN or the
// others do, and keep the first of equal values met (a signed zero); the cursor asked again
// for a smaller x starts over and still gives the bisection's bits.
TEST(GeometriTahap, AbscissaeAndCursorOnEveryKindOfSurface) {
    const double nan = std::nan("");
    const Polyline garis[] = {
        {{0, 0}, {10, 10}, {10, 4}, {20, 4}},
        {{-0.0, 0.25}, {0.0, -0.5}, {0.1, 0.8}, {1.0, 0.3}, {1.0, 0.7}},
        {{0, 0}, {5, 1}, {3, 2}, {9, 0}},
        {{0, 0}, {nan, 1}, {9, 0}},
        {{2, 3}},
    };
    const std::vector<double> lain[] = {{}, {0.0, -0.0, 5.0, 10.0, -3.0, 25.0, 5.0}, {nan, 1.0, nan, -0.0}};
    for (const Polyline& pl : garis) {
        bool naik = true;
        for (std::size_t i = 0; i + 1 < pl.size(); ++i) naik = naik && pl[i].x <= pl[i + 1].x;
        for (const std::vector<double>& l : lain) {
            std::set<double, kavreno::engine::KurangNaN> s;
            for (const Titik& t : pl) s.insert(t.x);
            for (double v : l) s.insert(v);
            const std::vector<double> xs = absis_putus(pl, l);
            ASSERT_EQ(xs.size(), s.size()) << teks(pl);
            std::size_t i = 0;
            for (double x : s) EXPECT_BITS_EQ(xs[i++], x) << teks(pl);
        }
        SisiBerurut sisi(pl, naik);
        for (double x : {-1.0, 0.0, 0.05, 1.0, 5.0, 10.0, 0.5, 10.0, 30.0, nan, 3.0})
            for (bool kanan : {false, true})
                EXPECT_BITS_EQ(sisi(x, kanan), _y_sisi_urut(pl, naik, x, kanan)) << teks(pl) << " " << x;
    }
}

// The disk test settled by counting crossings gives what the library's point test and
// boundary distance give, wherever it answers: a layer under a surveyed ground with holes, a
// polygon of two holes touching its ring's corner region and a pocket, at points drawn over
// their bounds, at their vertices, on and beside their edges, with radii from the pockets'
// disk to a third of a metre; and it answers for most points clear of the edges.
TEST(CakramJauh, SamaDenganPustaka) {
    std::mt19937_64 acak(2026);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    std::vector<geos::Geom> bentuk;
    {
        kavreno::engine::Ring luar;
        luar.push_back({0.0, -10.0});
        for (int i = 0; i <= 3000; ++i) {
            const double x = 60.0 * i / 3000.0;
            luar.push_back({x, std::round((5.0 + std::sin(x / 3.7) + 0.01 * u(0.0, 1.0)) * 10000.0) / 10000.0});
        }
        luar.push_back({60.0, -10.0});
        luar.push_back({0.0, -10.0});
        std::vector<kavreno::engine::Ring> lubang;
        for (int k = 0; k < 12; ++k) {
            const double x = 2.0 + 4.8 * k, y = -6.0 + 0.5 * (k % 3);
            lubang.push_back({{x, y}, {x, y + 1.0}, {x + 1.5, y + 1.0}, {x + 1.5, y}, {x, y}});
        }
        bentuk.push_back(geos::poligon_berlubang(luar, lubang));
    }
    bentuk.push_back(geos::poligon_berlubang({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}},
                                             {{{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}, {0.5, 0.5}},
                                              {{2.0, 2.0}, {2.0, 3.9}, {3.9, 3.9}, {3.9, 2.0}, {2.0, 2.0}}}));
    bentuk.push_back(geos::poligon({{1.0, 1.0}, {1.3, 1.6}, {1.9, 1.2}, {1.45, 0.7}, {1.0, 1.0}}));
    std::size_t dijawab = 0, jauh_dari_tepi = 0;
    for (const geos::Geom& q : bentuk) {
        const geos::Batas b = geos::batas(q.get());
        std::vector<kavreno::engine::Titik> titik;
        for (int i = 0; i < 400; ++i) titik.push_back({u(b.minx, b.maxx), u(b.miny, b.maxy)});
        std::vector<kavreno::engine::Ring> cincin = geos::cincin_dalam(q.get());
        cincin.push_back(geos::cincin_luar(q.get()));
        for (const kavreno::engine::Ring& c : cincin)
            for (std::size_t i = 0; i + 1 < c.size(); i += std::max<std::size_t>(1, c.size() / 40)) {
                titik.push_back(c[i]);
                const double t = u(0.0, 1.0);
                const kavreno::engine::Titik m{c[i].x + t * (c[i + 1].x - c[i].x), c[i].y + t * (c[i + 1].y - c[i].y)};
                titik.push_back(m);
                titik.push_back({m.x + 1e-3, m.y - 1e-3});
                titik.push_back({m.x - 0.02, m.y + 0.02});
            }
        const geos::Siap siap = geos::siapkan(q.get());
        const geos::Geom tepi = geos::tepi(q.get());
        // The outer ring alone, read as a held piece's part is, answers as its polygon does.
        const geos::Geom luar_saja = geos::poligon(cincin.back());
        for (const kavreno::engine::Titik& p : titik)
            for (const double r : {1e-3, 0.05, 0.3}) {
                EXPECT_EQ(_cakram_jauh_cincin(cincin.back(), p, r), _cakram_jauh(luar_saja.get(), p, r)) << p.x << " " << p.y;
                const geos::Geom g = geos::titik(p.x, p.y);
                const double d = geos::jarak(g.get(), tepi.get());
                const bool pustaka = geos::siap_berpotongan(siap.get(), g.get()) && d >= r;
                const std::optional<bool> cepat = _cakram_jauh(q.get(), p, r);
                if (d > 2.0 * r) ++jauh_dari_tepi;
                if (!cepat) continue;
                ++dijawab;
                EXPECT_EQ(*cepat, pustaka) << p.x << " " << p.y << " " << r;
                EXPECT_GE(d, r);  // it answers only clear of every edge
            }
    }
    EXPECT_GT(dijawab, jauh_dari_tepi / 2);
    // Nothing settled where the numbers cannot be measured.
    EXPECT_FALSE(_cakram_jauh(bentuk[2].get(), {1.4, 1.1}, 0.0).has_value());
    EXPECT_FALSE(_cakram_jauh(bentuk[2].get(), {1.4, 1.1}, std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE(_cakram_jauh(bentuk[2].get(), {std::numeric_limits<double>::infinity(), 1.1}, 1e-3).has_value());
    const kavreno::engine::Ring tak_hingga{{0, 0}, {0, 4}, {std::numeric_limits<double>::quiet_NaN(), 4}, {4, 0}, {0, 0}};
    EXPECT_FALSE(_cakram_jauh_cincin(tak_hingga, {10, 10}, 1e-3).has_value());
    // A disk touching an edge is left to the library.
    EXPECT_FALSE(_cakram_jauh(bentuk[1].get(), {1.0, 1.5 + 1e-3}, 1e-3).has_value());
}
