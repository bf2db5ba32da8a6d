/*
 * Checks the values derived from a project document before calculation: search ranges on the
 * ground surface, saturated unit weight, design factors and verdicts, earthquake coefficients,
 * surcharge entries and copied element rows. The tests start from new_project or example_project,
 * change a few keys and compare what the derivation returns. Design factors and verdicts read the
 * same options, so several settings are tried on both. Failures are part of the contract too: a
 * missing key, an empty surface or a zero divisor has its own exception type, and a bad argument
 * its exact sentence.
 */
#include "bits.hpp"
#include "project/core/faktor.hpp"
#include "project/core/gempa_beban.hpp"
#include "project/core/proyek.hpp"
#include "project/core/turunan.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using kavreno::test::pesan;
using namespace kavreno::project;
using kavreno::test::D;
namespace engine = kavreno::engine;

namespace {

// Replaces the whole interface list by a single line through titik, so the ground surface is
// exactly the points given.
Json dengan_permukaan(const Json& titik) {
    Json p = new_project();
    p["geometry"]["interfaces"] = Json::array({Json{{"points", titik}}});
    return p;
}

// Compares bits because the order of the arithmetic shows only in the last digits, as in
// 15.589999999999998 against 15.59.
void expect_rentang(const std::pair<Rentang, Rentang>& r, Rentang a, Rentang b) {
    EXPECT_BITS_EQ(r.first[0], a[0]);
    EXPECT_BITS_EQ(r.first[1], a[1]);
    EXPECT_BITS_EQ(r.second[0], b[0]);
    EXPECT_BITS_EQ(r.second[1], b[1]);
}

}  // namespace

TEST(RentangAcak, FromTheGroundSurface) {
    // The bounds lie 5 % and 45 % of the width in from each end. The surface runs from -10 to 50,
    // a width of 60, so the offsets are 3 and 27: -7 and 17 from the left, 23 and 47 from the
    // right.
    expect_rentang(rentang_acak_otomatis(example_project()), {-7.0, 17.0}, {23.0, 47.0});
    // The ranges start at the lower end. Here the ground falls to the right, so the first range is
    // measured back from x = 10, giving 7 and -17, and the second from -50.
    expect_rentang(rentang_acak_otomatis(dengan_permukaan(Json::parse("[[-50.0, 8.0], [-25.0, 8.0], [-10.0, 0.0], [10.0, 0.0]]"))),
                   {7.0, -17.0}, {-23.0, -47.0});
    // Level ground is taken from left to right, like a slope that rises to the right.
    expect_rentang(rentang_acak_otomatis(dengan_permukaan(Json::parse("[[0.0, 5.0], [40.0, 5.0]]"))), {2.0, 18.0},
                   {22.0, 38.0});
    expect_rentang(rentang_acak_otomatis(dengan_permukaan(Json::parse("[[3.0, 1.0]]"))), {3.0, 3.0}, {3.0, 3.0});
    // The last bound is taken back from the right end, not forward from the left one.
    expect_rentang(rentang_acak_otomatis(dengan_permukaan(Json::parse("[[1.1, 0.0], [20.0, 9.0], [33.3, 5.0]]"))),
                   {D("2.71"), D("15.589999999999998")}, {D("18.810000000000002"), D("31.689999999999998")});
    // A surface without points and a project without interfaces both end in IndexError; a single
    // point is still enough and gives ranges of zero width.
    EXPECT_THROW(rentang_acak_otomatis(dengan_permukaan(Json::array())), kavreno::IndexError);
    Json tanpa = new_project();
    tanpa["geometry"]["interfaces"] = Json::array();
    EXPECT_THROW(rentang_acak_otomatis(tanpa), kavreno::IndexError);
}

TEST(RentangAcak, FromTheStageSurfaceAfterEarthwork) {
    Json p = example_project();
    // A cut that lowers the right end below the left one turns the slope around.
    Json galian = Json::object();
    galian["type"] = "cut";
    galian["points"] = Json::parse("[[40.0, 8.0], [50.0, -2.0]]");
    p["earthwork"]["items"].push_back(galian);
    // The cut puts (50, -2) in place of (50, 8) and adds the corner at (40, 8), which leaves the
    // right end 2 m below the left one.
    EXPECT_EQ(permukaan_tahap(p), (engine::Polyline{{-10.0, 0.0}, {10.0, 0.0}, {25.0, 8.0}, {40.0, 8.0}, {50.0, -2.0}}));
    expect_rentang(rentang_acak_otomatis(p), {47.0, 23.0}, {17.0, -7.0});
}

TEST(GammaSat, EnteredOrFromPorosity) {
    Json m = material();
    m["sat_from_porosity"] = true;
    // The entered 99.0 is a marker: it must not appear while the porosity switch is on, and must
    // come back unchanged once it is off.
    m["gamma_sat"] = 99.0;
    EXPECT_BITS_EQ(gamma_sat_tanah(m, 10.0), D("19.9"));
    m.erase("porosity");
    m.erase("gamma_s");
    // The result stays the same without the two keys, so the fallbacks in gamma_sat_tanah have to
    // agree with the values that material() fills in.
    EXPECT_BITS_EQ(gamma_sat_tanah(m, 10.0), D("19.9"));
    // False, null and 0 all switch the derivation off, and the water weight of 123.0 then has no
    // influence.
    for (Json tidak : {Json(false), Json(nullptr), Json(0)}) {
        m["sat_from_porosity"] = tidak;
        EXPECT_EQ(gamma_sat_tanah(m, 123.0), 99.0);
    }
    m.erase("sat_from_porosity");
    m["gamma_sat"] = 20;
    EXPECT_EQ(gamma_sat_tanah(m, 7.0), 20.0);
    m.erase("gamma_sat");
    // The entered weight has no fallback: with the switch absent and gamma_sat missing, the lookup
    // fails.
    EXPECT_THROW(gamma_sat_tanah(m, 10.0), kavreno::KeyError);
}

namespace {

// A null verif removes the key, which stands for a document that names no methodology. ubah runs
// last, so it can override anything set before it.
Json dengan_opsi(const char* verif, const char* situasi, std::function<void(Json&)> ubah = {}) {
    Json p = new_project();
    if (verif) p["options"]["verification"] = verif;
    else p["options"].erase("verification");
    p["analysis"]["situation"] = situasi;
    if (ubah) ubah(p);
    return p;
}

}  // namespace

TEST(FaktorDesain, PerMethodologyAndSituation) {
    // The default-constructed factors serve as the expected result wherever a methodology or
    // situation changes nothing.
    const FaktorDesain satu{};
    struct Kasus {
        Json p;
        FaktorDesain harap;
    };
    // A water factor of null or 0 counts as 1.0, and under en1997 the seismic and accidental
    // situations drop the factors even when an approach or water factor is entered. With "limit"
    // the one factor c fills both the second and the third place. The ninth value under lrfd is
    // the reciprocal of a resistance factor: 1.5384615384615383 is 1 / 0.65.
    const Kasus kasus[] = {
        {dengan_opsi("fs", "permanent"), satu},
        {dengan_opsi("cn", "transient"), satu},
        {dengan_opsi(nullptr, "permanent"), satu},
        {dengan_opsi("en1997", "permanent", [](Json& p) {
             p["options"]["approach"] = "DA2";
             p["options"]["water_factor"] = 1.2;
         }),
         {1.0, 1.0, 1.0, {1.35, 1.0}, std::nullopt, std::nullopt, 1.5, 0.0, 1.1, 1.2}},
        {dengan_opsi("en1997", "transient", [](Json& p) { p["options"]["water_factor"] = nullptr; }),
         {1.25, 1.25, 1.4, {1.0, 1.0}, std::nullopt, std::nullopt, 1.3, 0.0, 1.0, 1.0}},
        {dengan_opsi("en1997", "permanent", [](Json& p) {
             p["options"]["approach"] = "DA3";
             p["options"]["water_factor"] = 0;
         }),
         {1.25, 1.25, 1.4, {1.0, 1.0}, std::nullopt, std::nullopt, 1.3, 0.0, 1.0, 1.0}},
        {dengan_opsi("en1997", "seismic", [](Json& p) { p["options"]["water_factor"] = 1.2; }), satu},
        {dengan_opsi("en1997", "accidental", [](Json& p) { p["options"]["approach"] = "DA2"; }), satu},
        {dengan_opsi("limit", "permanent", [](Json& p) {
             p["options"]["ls"]["phi"] = 1.3;
             p["options"]["ls"]["c"] = 1.2;
         }),
         {1.3, 1.2, 1.2, {1.0, 1.0}, std::nullopt, std::nullopt, 1.0, 0.0, 1.0, 1.0}},
        {dengan_opsi("lrfd", "permanent"), {1.0, 1.0, 1.0, {1.0, 1.0}, 1.0, 1.0, 1.0, 0.0, D("1.5384615384615383"), 1.0}},
        {dengan_opsi("lrfd", "permanent", [](Json& p) {
             p["analysis"]["lrfd_situation"] = "extreme1";
             // Without the lrfd record the extreme1 factors come from built-in values instead of
             // failing.
             p["options"].erase("lrfd");
         }),
         {1.0, 1.0, 1.0, {1.5, 0.75}, 1.5, 0.75, 1.75, 0.0, D("1.1111111111111112"), 1.0}},
    };
    for (const auto& k : kasus) EXPECT_EQ(faktor_desain(k.p), k.harap) << tulis_json(k.p["options"], {.indent = -1});

    // phi_ss is a divisor, so zero raises an error in the factors and in the verdict alike rather
    // than giving an infinite factor.
    Json nol = dengan_opsi("lrfd", "permanent", [](Json& p) { p["options"]["lrfd"]["service1"]["phi_ss"] = 0.0; });
    EXPECT_THROW(faktor_desain(nol), kavreno::ZeroDivisionError);
    EXPECT_THROW(verifikasi(nol, 1.3), kavreno::ZeroDivisionError);
    EXPECT_THROW(faktor_desain(dengan_opsi("en1997", "permanent", [](Json& p) { p["options"]["approach"] = "DA9"; })),
                 kavreno::KeyError);
    // Unlike the lrfd record, ls has no built-in values to fall back on, so its absence is a
    // KeyError.
    EXPECT_THROW(faktor_desain(dengan_opsi("limit", "permanent", [](Json& p) { p["options"].erase("ls"); })),
                 kavreno::KeyError);
    EXPECT_THROW(faktor_desain(dengan_opsi("lrfd", "permanent", [](Json& p) { p["analysis"]["lrfd_situation"] = "x"; })),
                 kavreno::KeyError);
}

TEST(Verifikasi, VerdictsAndTexts) {
    auto cn_poligon = [](Json& p) { p["analysis"]["surface"] = "polygonal"; };
    auto da2 = [](Json& p) { p["options"]["approach"] = "DA2"; };
    struct Kasus {
        Json p;
        double F;
        bool ok;
        std::optional<double> perlu;
        const char* teks;
    };
    // fs and cn compare F with a required value and fill perlu; the others leave it empty and
    // report a utilization. Under DA2 that is 1.1 / F, so 1.0516 gives 104.6 % and fails, and
    // under LRFD 1.538 / 1.2 gives 128.2 %. Reaching the limit exactly passes. The comparison uses
    // the unrounded F: 1.4999 fails although it would print as 1.50.
    const Kasus kasus[] = {
        {dengan_opsi("fs", "permanent"), 1.5, true, 1.5, "required 1.50 (permanent)"},
        {dengan_opsi("fs", "permanent"), 1.4999, false, 1.5, "required 1.50 (permanent)"},
        {dengan_opsi(nullptr, "seismic"), 1.2, true, 1.1, "required 1.10 (seismic)"},
        {dengan_opsi("cn", "permanent"), 1.29, false, 1.3, "required 1.30 (permanent, circular surface)"},
        {dengan_opsi("cn", "transient", cn_poligon), 1.35, true, 1.35, "required 1.35 (transient, polygonal surface)"},
        {dengan_opsi("cn", "seismic", cn_poligon), 1.2, true, 1.15, "required 1.15 (seismic, polygonal surface)"},
        {dengan_opsi("en1997", "permanent", da2), 1.0516, false, std::nullopt, "DA2 · utilization 104.6 % (permanent)"},
        {dengan_opsi("en1997", "permanent", da2), 1.1, true, std::nullopt, "DA2 · utilization 100.0 % (permanent)"},
        {dengan_opsi("en1997", "seismic", da2), 1.0, true, std::nullopt, "DA2 · utilization 100.0 % (seismic)"},
        {dengan_opsi("limit", "transient"), 1.489, true, std::nullopt, "utilization 87.3 % (transient)"},
        {dengan_opsi("lrfd", "permanent"), 1.2, false, std::nullopt, "LRFD Service I · utilization 128.2 %"},
        {dengan_opsi("lrfd", "permanent"), 1.6194, true, std::nullopt, "LRFD Service I · utilization 95.0 %"},
    };
    for (const auto& k : kasus) {
        const HasilVerifikasi v = verifikasi(k.p, k.F);
        EXPECT_EQ(v.teks, k.teks);
        EXPECT_EQ(v.ok, k.ok) << k.teks;
        EXPECT_EQ(v.perlu, k.perlu) << k.teks;
    }
    // A value that is not finite or not above zero is no safety factor, so the same result comes
    // back whatever the methodology.
    for (const char* verif : {"fs", "cn", "limit", "en1997", "lrfd"})
        for (double F : {std::nan(""), HUGE_VAL, -HUGE_VAL, 0.0, -1.0})
            EXPECT_EQ(verifikasi(dengan_opsi(verif, "transient"), F), (HasilVerifikasi{false, std::nullopt, "no result"}));
    // The situation is looked up before F is judged, so an unknown one raises KeyError even when
    // there is no result to assess.
    EXPECT_THROW(verifikasi(dengan_opsi("fs", "storm"), std::nan("")), kavreno::KeyError);
}

namespace {

Json beban(std::function<void(Json&)> ubah) {
    Json p = new_project();
    ubah(p["loads"]);
    return p;
}

}  // namespace

TEST(Gempa, ActiveAndEngineCoefficients) {
    struct Kasus {
        Json p;
        GempaEngine harap;
    };
    const GempaEngine mati{};
    // An explicit false wins over entered coefficients, and true without any coefficient still
    // gives none. With null the coefficients decide, and a negative kv is enough to make the
    // earthquake active.
    const Kasus kasus[] = {
        {new_project(), mati},
        {beban([](Json& l) {
             l["earthquake"] = false;
             l["kh"] = 0.2;
         }),
         mati},
        {beban([](Json& l) { l["earthquake"] = true; }), mati},
        {beban([](Json& l) { l["kv"] = -0.05; }), {0.0, -0.05, std::nullopt}},
        {beban([](Json& l) {
             l["kh"] = 0.2;
             l["kv"] = 0.1;
             l["earthquake"] = nullptr;
         }),
         {0.2, 0.1, std::nullopt}},
        {beban([](Json& l) {
             // Under this standard alpha_w and not kh gives the horizontal coefficient, 0.1 × 1.2
             // = 0.12. kh ends at 0.0 because the later assignment wins, so the earthquake is
             // active without it.
             l["seismic_standard"] = "gb50330";
             l["alpha_w"] = 0.1;
             l["a_g"] = 0.05;
             l["ci"] = 1.2;
             l["kh"] = 0.3;
             l["kv_mode"] = "plus23";
             l["kh"] = 0.0;
         }),
         {D("0.12"), D("0.06"), std::nullopt}},
        {beban([](Json& l) {
             // Both coefficients are scaled by ci × cz = 0.425, so 0.2 becomes 0.085 and 0.1
             // becomes 0.0425; the distribution over the height is passed to the engine as a tag.
             l["seismic_standard"] = "jtg_b02";
             l["ci"] = 1.7;
             l["cz"] = 0.25;
             l["kh"] = 0.2;
             l["kv"] = 0.1;
         }),
         {D("0.085"), D("0.0425"), engine::GempaSebaran{"jtg", "", 0.0, 0.0}}},
        {beban([](Json& l) {
             l["seismic_standard"] = "gb50111";
             l["c0"] = 0.5;
             l["kh"] = 0.15;
             l["kv"] = 0.3;
             l["kv_mode"] = "minus23";
         }),
         {0.15, D("-0.049999999999999996"), std::nullopt}},
        {beban([](Json& l) {
             // The coefficients pass through unchanged here, and the missing nb_b is taken as 1.0.
             l["seismic_standard"] = "nb35047";
             l["nb_shape"] = "polygonal";
             l["nb_a"] = 1.5;
             l.erase("nb_b");
             l["kh"] = 0.1;
             l["kv"] = 0.0;
         }),
         {0.1, 0.0, engine::GempaSebaran{"nb", "polygonal", 1.5, 1.0}}},
    };
    for (const auto& k : kasus) {
        const GempaEngine g = gempa_engine(k.p);
        EXPECT_BITS_EQ(g.Kh, k.harap.Kh);
        EXPECT_BITS_EQ(g.Kv, k.harap.Kv);
        EXPECT_EQ(g.sebaran, k.harap.sebaran) << tulis_json(k.p["loads"], {.indent = -1});
    }
    // kv is read even when the earthquake is switched off, so a loads record without it fails
    // instead of counting as zero.
    Json tanpa_kv = beban([](Json& l) {
        l.erase("kv");
        l["earthquake"] = false;
    });
    EXPECT_THROW(gempa_engine(tanpa_kv), kavreno::KeyError);
    // a_g counts only under a standard that uses it, and a negative value counts as well.
    // gempa_aktif accepts an empty record, unlike gempa_engine.
    EXPECT_TRUE(gempa_aktif(Json{{"seismic_standard", "gb50330"}, {"a_g", -0.1}}));
    EXPECT_FALSE(gempa_aktif(Json{{"seismic_standard", "standard"}, {"a_g", -0.1}}));
    EXPECT_FALSE(gempa_aktif(Json::object()));
}

TEST(Gempa, En1998) {
    // Kh is α × S / R with R = 2 when left out: 0.2 × 1.2 / 2 = 0.12. Kv is 0.33 of it, 0.0396,
    // and becomes half of it, 0.06, when the fourth argument is above 0.6; exactly 0.6 still takes
    // the smaller share.
    auto [kh, kv] = kh_kv_en1998(0.2, 1.2);
    EXPECT_BITS_EQ(kh, D("0.12"));
    EXPECT_BITS_EQ(kv, D("0.0396"));
    EXPECT_BITS_EQ(kh_kv_en1998(0.2, 1.2, 2.0, 0.7).second, D("0.06"));
    EXPECT_BITS_EQ(kh_kv_en1998(0.2, 1.2, 2.0, 0.6).second, D("0.0396"));
    EXPECT_EQ(kh_kv_en1998(0.0, 1.0), std::make_pair(0.0, 0.0));
    // An α of zero is allowed, while zero for S or R is not, and NaN gets the same sentence as a
    // value out of range.
    for (auto args : {std::array<double, 3>{0.1, 0.0, 2.0}, {-0.1, 1.0, 2.0}, {0.1, 1.0, 0.0}, {std::nan(""), 1.0, 2.0},
                      {0.1, std::nan(""), 2.0}})
        EXPECT_EQ(pesan([&] { kh_kv_en1998(args[0], args[1], args[2]); }),
                  "EN 1998-5: α ≥ 0, S > 0 and R > 0 are required.");
    // Coefficients past the largest number, or from an infinite value, are no coefficients;
    // the largest finite ones are.
    const double inf = HUGE_VAL;
    // The last R is above zero and so passes the range check, but 1 / R is about 2e323, past the
    // largest double. Infinity divided by infinity gives NaN and is refused by the same sentence.
    for (auto args : {std::array<double, 3>{1e308, 1e308, 2.0}, {inf, 1.0, 2.0}, {1.0, inf, 2.0}, {inf, 1.0, inf},
                      {1e300, 1e300, 1e-300}, {1.0, 1.0, 4.9e-324}})
        EXPECT_EQ(pesan([&] { kh_kv_en1998(args[0], args[1], args[2]); }),
                  "EN 1998-5: Kh = α × S / R of these values is not a finite number.");
    EXPECT_BITS_EQ(kh_kv_en1998(1.7976931348623157e308, 1.0, 1.0).first, 1.7976931348623157e308);
    // An infinite R is accepted because the quotient is a finite zero; it is the result that must
    // be finite, not each argument.
    EXPECT_BITS_EQ(kh_kv_en1998(1.0, 1.0, inf).first, 0.0);
}

TEST(Beban, SurchargesBecomeEngineEntries) {
    using F = FaktorBebanProyek;
    const std::nullopt_t tidak = std::nullopt;
    struct Kasus {
        const char* baris;
        EntriBeban harap;
    };
    // q2 counts only for a trapezoidal load, so 99 is ignored on a strip. An inclined load is
    // split by cosine and sine: a strip keeps the horizontal part in the last pair, a line load in
    // the fifth value. A concentrated load of 100 over a length of 2 becomes 50 from x = 3 to 5,
    // but a length of zero or less leaves it undivided. z is used only with the location "depth"
    // and is 0 there when missing.
    const Kasus kasus[] = {
        {R"({"type": "strip", "x1": 2, "x2": 6, "q": 20})", {2.0, 6.0, 20.0, 20.0, 0.0, tidak, tidak, F{1.0, 1.0, false}, tidak}},
        {R"({"type": "strip", "x1": 2, "x2": 6, "q": 20, "q2": 99, "angle": 10.0})",
         {2.0, 6.0, D("19.69615506024416"), D("19.69615506024416"), 0.0, tidak, tidak, F{1.0, 1.0, false},
          std::pair{D("3.4729635533386065"), D("3.4729635533386065")}}},
        // Degrees become radians as one product with π/180.
        {R"({"x1": 0.0, "x2": 1.0, "q": 20.0, "angle": 3})",
         {0.0, 1.0, D("19.972590695091476"), D("19.972590695091476"), 0.0, tidak, tidak, F{1.0, 1.0, false},
          std::pair{D("1.0467191248588767"), D("1.0467191248588767")}}},
        {R"({"type": "trapezoidal", "x1": 1.0, "x2": 3.0, "q": 5.0})", {1.0, 3.0, 5.0, 5.0, 0.0, tidak, tidak, F{1.0, 1.0, false}, tidak}},
        {R"({"type": "trapezoidal", "x1": 1.0, "x2": 3.0, "q": 5.0, "q2": 7.5, "kind": "variable"})",
         {1.0, 3.0, 5.0, 7.5, 0.0, tidak, tidak, F{1.0, 0.0, true}, tidak}},
        {R"({"type": "line", "x1": 4.0, "x2": 99.0, "q": 15.0, "angle": 30.0, "location": "depth", "z": -2.0})",
         {4.0, 4.0, D("12.99038105676658"), D("12.99038105676658"), D("7.499999999999999"), tidak, -2.0, F{1.0, 1.0, false}, tidak}},
        {R"({"type": "concentrated", "x1": 3.0, "q": 100.0, "length": 2.0, "width": 1.5})",
         {3.0, 5.0, 50.0, 50.0, 0.0, 1.5, tidak, F{1.0, 1.0, false}, tidak}},
        {R"({"type": "concentrated", "x1": 3.0, "q": 100, "length": 0.0, "width": 1.5, "location": "depth"})",
         {3.0, 3.0, 100.0, 100.0, 0.0, 1.5, 0.0, F{1.0, 1.0, false}, tidak}},
        {R"({"type": "concentrated", "x1": 3.0, "q": 100.0, "length": -1.0})",
         {3.0, 2.0, 100.0, 100.0, 0.0, 0.0, tidak, F{1.0, 1.0, false}, tidak}},
        {R"({"x1": 0.0, "x2": 1.0, "q": 1.0, "location": "terrain", "z": -3.0, "kind": "other"})",
         {0.0, 1.0, 1.0, 1.0, 0.0, tidak, tidak, F{1.0, 0.0, false}, tidak}},
    };
    for (const auto& k : kasus) {
        Json p = new_project();
        p["loads"]["surcharges"].push_back(Json::parse(k.baris));
        const auto e = beban_engine(p);
        ASSERT_EQ(e.size(), 1u) << k.baris;
        EXPECT_EQ(e[0], k.harap) << k.baris;
    }
    EXPECT_TRUE(beban_engine(new_project()).empty());

    Json p = new_project();
    // The accidental row stands first, so a list of three factors instead of two shows that it was
    // kept, and the order of the others shows that rows are not rearranged.
    p["loads"]["surcharges"] = Json::parse(
        R"([{"x1": 0, "x2": 1, "q": 1, "kind": "accidental"}, {"x1": 0, "x2": 1, "q": 1, "kind": "variable"},
            {"x1": 0, "x2": 1, "q": 1, "kind": "permanent"}])");
    auto faktor = [&](const char* verif, const char* sit, std::function<void(Json&)> ubah = {}) {
        // Each call works on its own copy, so the options of one case cannot leak into the next.
        Json q = p;
        q["options"]["verification"] = verif;
        q["analysis"]["situation"] = sit;
        if (ubah) ubah(q);
        std::vector<F> kk;
        for (const auto& e : beban_engine(q)) kk.push_back(e.kk);
        return kk;
    };
    using V = std::vector<F>;
    EXPECT_EQ(faktor("fs", "permanent"), (V{{1.0, 0.0, true}, {1.0, 1.0, false}}));
    EXPECT_EQ(faktor("fs", "seismic"), (V{{1.0, 0.0, true}, {1.0, 1.0, false}}));
    EXPECT_EQ(faktor("fs", "accidental"), (V{{1.0, 0.0, false}, {1.0, 0.0, true}, {1.0, 1.0, false}}));
    EXPECT_EQ(faktor("en1997", "permanent"), (V{{1.3, 0.0, true}, {1.0, 1.0, false}}));
    EXPECT_EQ(faktor("en1997", "transient", [](Json& q) { q["options"]["approach"] = "DA2"; }),
              (V{{1.5, 0.0, true}, {1.35, 1.0, false}}));
    EXPECT_EQ(faktor("en1997", "seismic", [](Json& q) { q["options"]["approach"] = "DA2"; }),
              (V{{1.0, 0.0, true}, {1.0, 1.0, false}}));
    EXPECT_EQ(faktor("lrfd", "accidental", [](Json& q) { q["analysis"]["lrfd_situation"] = "extreme1"; }),
              (V{{1.0, 0.0, false}, {1.75, 0.0, true}, {1.5, 0.75, false}}));

    // A line load ignores x2 but still needs x1, which this row lacks.
    p["loads"]["surcharges"].push_back(Json{{"type", "line"}, {"q", 1.0}});
    EXPECT_THROW(beban_engine(p), kavreno::KeyError);

    // The fields hold different values, so two that were exchanged in the conversion would be
    // noticed.
    const EntriBeban e{1.0, 2.0, 3.0, 4.0, 0.5, 1.5, -2.0, F{1.5, 0.0, true}, std::pair{0.1, 0.2}};
    const engine::Beban b = ke_engine(e);
    EXPECT_EQ(b.x1, 1.0);
    EXPECT_EQ(b.q2, 4.0);
    EXPECT_EQ(b.qh, 0.5);
    EXPECT_EQ(b.lebar, 1.5);
    EXPECT_EQ(b.z, -2.0);
    EXPECT_EQ(b.kk, std::make_pair(1.5, 0.0));
    EXPECT_TRUE(b.variabel);
    EXPECT_EQ(b.hd, std::make_pair(0.1, 0.2));
}

TEST(BarisElemen, CopiesAtAStep) {
    Json p = example_project();
    Json paku = Json::parse(R"([{"x": 10.0, "y": 5.0, "length": 6.0, "angle": 15.0, "direction": "auto", "extra": {"a": [1]}}])");
    const Json asal = paku;

    // The result holds the copies without the original row, the first one a full step away: x = 10
    // + 1.5 and y = 5 - 1.5.
    Json satu = baris_elemen(p, paku, 0, 1, 1.5, -1.5);
    ASSERT_EQ(satu.size(), 1u);
    EXPECT_EQ(satu[0]["x"], 11.5);
    EXPECT_EQ(satu[0]["y"], 3.5);
    EXPECT_EQ(satu[0]["length"], 6.0);

    // With the last argument true the heads follow the ground and the vertical step is ignored, so
    // 99.0 must leave no trace: at x = 12 the surface is at 2 × 8 / 15, about 1.07.
    Json tiga = baris_elemen(p, paku, 0, 3, 2.0, 99.0, true);
    ASSERT_EQ(tiga.size(), 3u);
    const double x[] = {12.0, 14.0, 16.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tiga[i]["x"], x[i]);
        EXPECT_BITS_EQ(tiga[i]["y"].get<double>(), engine::y_polyline({{-10.0, 0.0}, {10.0, 0.0}, {25.0, 8.0}, {50.0, 8.0}}, x[i]));
    }
    // Beyond the ends of the surface its end elevations apply.
    Json jauh = baris_elemen(p, paku, 0, 2, 30.0, 0.0, true);
    EXPECT_EQ(jauh[0]["y"], 8.0);
    // This copy stands at x = 70, past the surface's end at 50; the first, at 40, is still above
    // the level part.
    EXPECT_EQ(jauh[1]["y"], 8.0);

    // The copies must be deep: a change in a nested list of one may reach neither the source rows
    // nor the other copies.
    tiga[0]["extra"]["a"].push_back(2);
    EXPECT_EQ(paku, asal);
    EXPECT_EQ(tiga[1]["extra"]["a"].size(), 1u);

    // Both limits of 1 to 200 are inclusive. Rows are indexed from 0 but named from 1 in the
    // messages, so index -1 is reported as row 0.
    EXPECT_EQ(baris_elemen(p, paku, 0, 200, 0.1, 0.0).size(), 200u);
    EXPECT_EQ(pesan([&] { baris_elemen(p, paku, 0, 0, 1.0, 1.0); }), "The number of copies is 1 to 200.");
    EXPECT_EQ(pesan([&] { baris_elemen(p, paku, 0, 201, 1.0, 1.0); }), "The number of copies is 1 to 200.");
    EXPECT_EQ(pesan([&] { baris_elemen(p, paku, 1, 1, 1.0, 1.0); }), "Row 2 does not exist.");
    EXPECT_EQ(pesan([&] { baris_elemen(p, paku, -1, 1, 1.0, 1.0); }), "Row 0 does not exist.");
    EXPECT_EQ(pesan([&] { baris_elemen(p, Json::array(), 2, 1, 1.0, 1.0); }), "Row 3 does not exist.");
    // The surface is taken whether or not the heads go onto it.
    Json tanpa = p;
    tanpa["geometry"]["interfaces"] = Json::array();
    EXPECT_THROW(baris_elemen(tanpa, paku, 0, 1, 1.0, 1.0), kavreno::IndexError);
}
