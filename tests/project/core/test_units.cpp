#include "bits.hpp"
#include "project/core/proyek.hpp"
#include "project/core/simpan.hpp"
#include "project/core/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace kavreno::project;
using kavreno::test::D;

namespace {

const double INF = std::numeric_limits<double>::infinity();

// A US project whose ground surface starts at x = 10 m, with one sand soil whose unit
// weight is stored as the integer 18.
Json proyek_us() {
    Json p = new_project();
    p["options"]["units"] = "US";
    p["geometry"]["interfaces"][0]["points"] = Json::array({Json::array({10.0, 0.0}), Json::array({40.0, 0.0})});
    p["materials"][0]["gamma"] = 18;
    return p;
}

Json& titik_x(Json& p) { return p["geometry"]["interfaces"][0]["points"][0][0]; }
double titik_x(const Json& p) { return p["geometry"]["interfaces"][0]["points"][0][0].get<double>(); }

}  // namespace

TEST(Units, LabelsAndFactors) {
    EXPECT_EQ(u("US", "stress"), "ksf");
    EXPECT_EQ(u("SI", "unit_weight"), "kN/m\u00b3");
    EXPECT_EQ(u("US", "line_moment"), "kip\u00b7ft/ft");
    EXPECT_EQ(u("us", "length"), "m");  // case-sensitive: anything but "US" is SI
    EXPECT_EQ(u("US", "\u00b0"), "\u00b0");
    EXPECT_EQ(u("US", ""), "");
    for (const Besaran& b : UNITS) EXPECT_BITS_EQ(factor("SI", b.key), 1.0);
    EXPECT_BITS_EQ(factor("US", "line_moment"), factor("US", "force"));
    EXPECT_THROW(factor("US", "angle"), kavreno::KeyError);
    EXPECT_THROW(shown(1.0, "SI", "angle"), kavreno::KeyError);

    EXPECT_BITS_EQ(shown(10, "US", "length"), D("32.80839895013123"));
    EXPECT_BITS_EQ(shown(18, "US", "unit_weight"), D("114.58584637675486"));
    EXPECT_BITS_EQ(shown(18, "SI", "unit_weight"), 18.0);

    EXPECT_EQ(label("SI"), "SI \u00b7 kN, m, kPa");
    EXPECT_EQ(label("US"), "US \u00b7 kip, ft, ksf");
    EXPECT_EQ(label(""), "US \u00b7 kip, ft, ksf");
    // A system that is not a text reads as "" : SI columns, the US label.
    EXPECT_EQ(u(sistem_teks(Json(5)), "length"), "m");
    EXPECT_EQ(label(sistem_teks(Json(nullptr))), "US \u00b7 kip, ft, ksf");
    EXPECT_EQ(sistem_teks(Json("US")), "US");

    EXPECT_BITS_EQ(faktor_tampil("US", "length"), 1.0);
    EXPECT_BITS_EQ(ke_tampil("US", "length", 3.5), 3.5);
    EXPECT_BITS_EQ(dari_tampil("US", "length", 3.5), 3.5);
}

TEST(Units, UntouchedDraftComesBackBitForBit) {
    const Json p = proyek_us();
    const Json asli = p;
    Json draft = convert(p, "US");
    EXPECT_BITS_EQ(titik_x(draft).get<double>(), D("32.80839895013123"));
    EXPECT_BITS_EQ(draft["materials"][0]["gamma"].get<double>(), D("114.58584637675486"));

    // Multiplying back by 1 / factor alone drifts in the last bit...
    Json back = convert(draft, "US", false);
    EXPECT_BITS_EQ(titik_x(back).get<double>(), D("9.999999999999998"));
    // ...the walk against the baseline does not, and keeps the integer an integer.
    Json r = canonical_draft(draft, "US", p);
    EXPECT_BITS_EQ(titik_x(r).get<double>(), 10.0);
    EXPECT_TRUE(r["materials"][0]["gamma"].is_number_integer());
    EXPECT_EQ(r["materials"][0]["gamma"].get<int>(), 18);
    EXPECT_EQ(r, p);     // the new project already holds every list convert adds
    EXPECT_EQ(p, asli);  // inputs are never modified
}

// The walk into display units gives a polygon interface or an earthwork item without points,
// and water without its lists, empty ones for the dialogs. Left as the walk made them they
// are not the user's: the canonical draft leaves them out, so an edit elsewhere changes
// nothing but itself. Filled or emptied by the user, they are kept.
TEST(Units, ListsTheWalkAddedAreLeftOutUntilTheUserFillsThem) {
    Json p = proyek_us();
    p["regions"].push_back(Json{{"name", "bare"}, {"material", p["materials"][0]["id"]}});
    p["earthwork"]["items"].push_back(Json{{"type", "embankment"}});
    p["water"].erase("original");
    p["geometry"]["base"].erase("layers");
    Json draft = convert(p, "US");
    ASSERT_EQ(draft["regions"][0]["points"], Json::array());
    ASSERT_EQ(draft["earthwork"]["items"][0]["points"], Json::array());
    draft["info"]["name"] = "X";
    Json harap = p;
    harap["info"]["name"] = "X";
    EXPECT_TRUE(sama_persis(canonical_draft(draft, "US", p), harap));

    draft["regions"][0]["points"] = Json::array({Json::array({3.28084, 0.0}), Json::array({6.56168, 0.0}),
                                                  Json::array({6.56168, 3.28084})});
    draft["water"]["original"] = Json::array({Json::array({0.0, 0.0})});
    const Json r = canonical_draft(draft, "US", p);
    EXPECT_EQ(r["regions"][0]["points"].size(), 3u);
    EXPECT_EQ(r["water"]["original"].size(), 1u);
    EXPECT_FALSE(r["earthwork"]["items"][0].contains("points"));
}

TEST(Units, EditedValuesSnapOnlyWithinEightUlp) {
    const Json p = proyek_us();
    struct Kasus {
        const char* tampil;  // the display value typed into the draft
        const char* kembali;
    };
    const Kasus kasus[] = {
        {"32.8", "9.99744"},
        {"32.80839895013128", "10.0"},                 // 10.000000000000014 back: 8 ulp
        {"32.808398950131284", "10.000000000000016"},  // 9 ulp: kept
    };
    for (const Kasus& k : kasus) {
        Json draft = convert(p, "US");
        titik_x(draft) = D(k.tampil);
        Json r = canonical_draft(draft, "US", p);
        EXPECT_BITS_EQ(titik_x(r).get<double>(), D(k.kembali)) << k.tampil;
    }
    Json draft = convert(p, "US");
    titik_x(draft) = D("32.80839895013128");
    EXPECT_BITS_EQ(titik_x(convert(draft, "US", false)), D("10.000000000000014"));

    // In SI the walk is a copy, and the same tolerance holds around the stored value.
    Json si = new_project();
    Json d_si = convert(si, "SI");
    d_si["geometry"]["x_max"] = std::nextafter(std::nextafter(40.0, 41.0), 41.0);
    d_si["geometry"]["bottom"] = -9.0;
    Json r_si = canonical_draft(d_si, "SI", si);
    EXPECT_BITS_EQ(r_si["geometry"]["x_max"].get<double>(), 40.0);
    EXPECT_BITS_EQ(r_si["geometry"]["bottom"].get<double>(), -9.0);
}

// In SI the draft is taken back in place; the result is the copying walk's to the bit and
// kind, whatever the edit.
TEST(Units, SiDraftTakenOverGivesTheWalksResult) {
    Json p = new_project();
    p["materials"][0]["gamma"] = 18;
    p["geometry"]["x_min"] = -0.0;
    p["loads"]["kh"] = std::numeric_limits<double>::quiet_NaN();
    p["geometry"]["interfaces"][0]["points"] = Json::array({Json::array({0.0, 1.5}), Json::array({40.0, 0.1})});
    const std::function<void(Json&)> ubah[] = {
        [](Json&) {},
        [](Json& d) { d["materials"][0]["gamma"] = 18.0; },                      // an integer typed as a real
        [](Json& d) { d["materials"][0]["gamma"] = 18.5; },
        [](Json& d) { d["geometry"]["x_min"] = 0.0; },                           // the sign of zero
        [](Json& d) { d["geometry"]["x_max"] = std::nextafter(40.0, 50.0); },    // within 8 ulp
        [](Json& d) { d["geometry"]["x_max"] = 40.00001; },
        [](Json& d) { d["loads"]["kh"] = 0.1; },                                 // over a NaN
        [](Json& d) { d["geometry"]["interfaces"][0]["points"][1][1] = 0.1 + 0.2 - 0.2; },
        [](Json& d) { d["geometry"]["interfaces"][0]["points"].push_back(Json::array({50.0, 0.0})); },
        [](Json& d) { d["geometry"]["interfaces"][0]["points"].erase(0); },
        [](Json& d) { d["geometry"]["interfaces"][0]["points"] = 5.0; },
        [](Json& d) { d["extra"] = Json{{"a", 1.0}}; },
        [](Json& d) { d.erase("water"); },
    };
    int i = 0;
    for (const auto& f : ubah) {
        Json draft = p;
        f(draft);
        const Json harap = restore(Json(draft), &draft, &p, &p);
        EXPECT_TRUE(sama_persis(canonical_draft(Json(draft), "SI", p), harap)) << i;
        EXPECT_TRUE(sama_persis(canonical_draft(draft, "SI", p), harap)) << i;
        ++i;
    }
}

// Every pair of a typed and a stored number, near and far, at every scale: the draft taken
// over in place keeps or snaps exactly as the copying walk does.
TEST(Units, SiNumbersNearAndFarAsTheWalk) {
    const double DMAX = std::numeric_limits<double>::max();
    const double DMIN = std::numeric_limits<double>::denorm_min();
    Json lama = Json::array();
    Json baru = Json::array();
    auto pasang = [&](const Json& a, double b) {
        lama.push_back(a);
        baru.push_back(b);
        lama.push_back(b);  // and the other way round
        baru.push_back(a.is_number() ? a.get<double>() : b);
    };
    auto langkah = [](double x, int k) {
        for (; k > 0; --k) x = std::nextafter(x, INF);
        for (; k < 0; ++k) x = std::nextafter(x, -INF);
        return x;
    };
    for (double dasar : {1.0, 3.7, 29.80886, 0.1, 1e300, DMAX, -2.5, 0x1p-900, 0x1p-899, 0x1p-901, 0x1p-1000,
                         0x1p-1022, 1e-310, DMIN, 0.0, -0.0}) {
        for (int k = -18; k <= 18; ++k) pasang(dasar, langkah(dasar, k));
        // Either side of 2^-49 of the magnitude, the step that the short test takes.
        const double m = std::fabs(dasar);
        for (double f : {0x1p-49, 0x1p-48, 0x1p-50})
            for (int k = -2; k <= 2; ++k) pasang(dasar, langkah(dasar + f * m, k));
        pasang(dasar, INF);
        pasang(dasar, -INF);
        pasang(dasar, std::nan(""));
        pasang(dasar, dasar * 1.001 + 1e-3);
    }
    pasang(18, 18.0);  // an integer stored
    pasang(18, 18.000000000000004);
    pasang(Json(true), 1.0);
    pasang(INF, DMAX);
    const Json harap = restore(Json(baru), &baru, &lama, &lama);
    const Json hasil = canonical_draft(Json(baru), "SI", lama);
    ASSERT_EQ(hasil.size(), harap.size());
    int tersambung = 0;
    for (std::size_t i = 0; i < harap.size(); ++i) {
        EXPECT_TRUE(sama_persis(hasil[i], harap[i])) << i << ": " << baru[i].dump() << " over " << lama[i].dump()
                                                     << " gives " << hasil[i].dump() << ", not " << harap[i].dump();
        if (sama_persis(harap[i], lama[i]) && !sama_persis(baru[i], lama[i])) ++tersambung;
    }
    EXPECT_GT(tersambung, 100);  // the table reaches the snapping as well as the keeping
}

TEST(Units, NonFiniteStoredValueIsNoSnapTarget) {
    // An infinite stored value would make the tolerance infinite and swallow any
    // finite value typed over it.
    for (double tersimpan : {INF, -INF, std::nan("")}) {
        Json p = proyek_us();
        p["geometry"]["x_max"] = tersimpan;
        Json draft = convert(p, "US");
        draft["geometry"]["x_max"] = 100.0;
        Json r = canonical_draft(draft, "US", p);
        EXPECT_BITS_EQ(r["geometry"]["x_max"].get<double>(), D("30.48")) << tersimpan;  // 100 * 0.3048

        Json si = new_project();
        si["geometry"]["x_max"] = tersimpan;
        Json d_si = convert(si, "SI");
        d_si["geometry"]["x_max"] = 5.0;
        EXPECT_BITS_EQ(canonical_draft(d_si, "SI", si)["geometry"]["x_max"].get<double>(), 5.0);
    }
    // Untouched, an infinite value still comes back as it was stored.
    Json p = proyek_us();
    p["geometry"]["x_max"] = INF;
    EXPECT_BITS_EQ(canonical_draft(convert(p, "US"), "US", p)["geometry"]["x_max"].get<double>(), INF);
}

TEST(Units, RestoreCases) {
    const Json lima = 5.0, dua_int = 2, dua = 2.0, benar_ = true, satu = 1, nan = std::nan("");
    struct Kasus {
        Json value;
        const Json* shown_;
        const Json* old_shown;
        const Json* old;
        Json hasil;
    };
    const Json old_int = 7, teks = "x";
    const Kasus kasus[] = {
        // shown equal to old_shown by numeric equality: the baseline value and kind
        {Json(9.0), &dua_int, &dua, &old_int, Json(7)},
        {Json(9.0), &benar_, &satu, &old_int, Json(7)},  // a flag counts as a number here
        {Json(9.0), &nan, &nan, &old_int, Json(9.0)},    // NaN equals nothing
        {Json(9.0), &dua, nullptr, &old_int, Json(9.0)}, // absent old_shown is unequal
        {Json(9.0), &dua, &teks, &old_int, Json(9.0)},
        {Json(9.0), &dua, &dua, nullptr, Json(9.0)},     // nothing to pair with
        {Json(9.0), &dua, &dua, &teks, Json(9.0)},
        {Json(9.0), &dua, &dua, &benar_, Json(9.0)},     // a flag is no baseline number
        {Json(9), &dua, &dua, &old_int, Json(9)},        // integers are never snapped
        {Json(5.0), &lima, &lima, &lima, Json(5.0)},
    };
    for (const Kasus& k : kasus) {
        Json r = restore(k.value, k.shown_, k.old_shown, k.old);
        EXPECT_EQ(r, k.hasil) << k.value << " -> " << r;
        EXPECT_EQ(r.type(), k.hasil.type()) << k.value;
    }
    // Records pair by key in the value's order, lists by position.
    Json value = {{"b", 1.0000000000000002}, {"a", Json::array({3.0, 4.0})}, {"c", 2.5}};
    Json old = {{"a", Json::array({3})}, {"b", 1}};
    Json r = restore(value, &value, nullptr, &old);
    EXPECT_EQ(r.dump(), R"({"b":1,"a":[3,4.0],"c":2.5})");
}

TEST(Units, ConvertWalk) {
    Json p = new_project();
    p["materials"][0]["gamma"] = 18;
    p["water"].erase("suction");
    p["loads"]["surcharges"] = Json::array({
        {{"type", "concentrated"}, {"x1", 1.0}, {"q", 100}, {"q2", 1.0}},
        {{"type", "line"}, {"q", 1.0}, {"q2", 1.0}},
        {{"type", "strip"}, {"q", 1.0}},
        {{"q", 1.0}},
    });
    p["reinforcement"]["piles"] = Json::array({
        {{"x", 1.0}, {"demand", Json::array({Json::array({2, 50})})}},
        {{"x", 1.0}, {"demand", Json::array()}},
    });
    p["options"]["gamma_w"] = nullptr;
    p["geometry"]["x_min"] = "left";
    p["geometry"]["bottom"] = std::nan("");
    p["analysis"]["crack_depth"] = true;
    p["stages"] = Json::array({{{"name", "S1"}, {"geometry", {{"x_min", 1.0}}}}});

    Json si = convert(p, "SI");
    EXPECT_EQ(si.dump(), p.dump());  // (NaN compares unequal to itself)
    EXPECT_FALSE(si["water"].contains("suction"));
    EXPECT_TRUE(si["materials"][0]["gamma"].is_number_integer());

    Json us = convert(p, "US");
    EXPECT_EQ(us["water"]["suction"], Json::array());
    EXPECT_TRUE(us["materials"][0]["gamma"].is_number_float());
    const Json& s = us["loads"]["surcharges"];
    EXPECT_BITS_EQ(s[0]["q"].get<double>(), D("22.48089430997105"));
    EXPECT_BITS_EQ(s[0]["q2"].get<double>(), D("0.2248089430997105"));
    EXPECT_BITS_EQ(s[0]["x1"].get<double>(), D("3.280839895013123"));
    EXPECT_BITS_EQ(s[1]["q"].get<double>(), D("0.06852176585679176"));
    EXPECT_BITS_EQ(s[2]["q"].get<double>(), D("0.02088543423315013"));
    EXPECT_BITS_EQ(s[3]["q"].get<double>(), D("0.02088543423315013"));
    EXPECT_FALSE(s[2].contains("q2"));  // a missing field is not created
    const Json& d = us["reinforcement"]["piles"][0]["demand"];
    EXPECT_BITS_EQ(d[0][0].get<double>(), D("6.561679790026246"));
    EXPECT_BITS_EQ(d[0][1].get<double>(), D("11.240447154985524"));
    EXPECT_EQ(us["reinforcement"]["piles"][1]["demand"], Json::array());
    EXPECT_TRUE(us["options"]["gamma_w"].is_null());
    EXPECT_EQ(us["geometry"]["x_min"], "left");
    EXPECT_TRUE(std::isnan(us["geometry"]["bottom"].get<double>()));
    EXPECT_EQ(us["analysis"]["crack_depth"], true);
    EXPECT_EQ(us["stages"], p["stages"]);  // stage copies stay canonical

    // Any other system runs the walk with factors 1.0.
    Json xx = convert(p, "XX");
    EXPECT_TRUE(xx["materials"][0]["gamma"].is_number_float());
    EXPECT_BITS_EQ(xx["materials"][0]["gamma"].get<double>(), 18.0);
    EXPECT_EQ(xx["water"]["suction"], Json::array());

    // Back from US multiplies by 1 / factor.
    Json back = convert(us, "US", false);
    EXPECT_BITS_EQ(back["loads"]["surcharges"][0]["q"].get<double>(), 100.0);
    EXPECT_BITS_EQ(back["loads"]["surcharges"][0]["x1"].get<double>(), D("0.9999999999999999"));  // the drift
}

TEST(Units, ConvertFailures) {
    Json p = new_project();
    p["geometry"]["interfaces"][0]["points"] = Json::array({Json::array({0.0, 1.0, 2.0})});
    EXPECT_THROW(convert(p, "US"), kavreno::UserError);
    EXPECT_NO_THROW(convert(p, "SI"));
    p["geometry"]["interfaces"][0]["points"] = Json::array({Json::array({nullptr, 1.0})});
    EXPECT_THROW(convert(p, "US"), kavreno::TypeError);
    EXPECT_NO_THROW(convert(p, "SI"));

    Json q = new_project();
    q.erase("water");
    EXPECT_THROW(convert(q, "US"), kavreno::KeyError);
    Json r = new_project();
    r["options"] = nullptr;
    EXPECT_THROW(convert(r, "US"), kavreno::TypeError);
}

TEST(Units, DraftStructureChanges) {
    Json p = proyek_us();
    Json m2 = p["materials"][0];
    m2["gamma"] = 19.5;
    m2["c"] = 5.0;
    Json m3 = m2;
    m3["gamma"] = 21.0;
    p["materials"].push_back(m2);
    p["materials"].push_back(m3);

    Json draft = convert(p, "US");
    draft["materials"].erase(1);  // the second soil deleted
    draft["analysis"]["restrictions"].push_back({{"x1", 10.0}, {"y1", 0.0}, {"x2", 20.0}, {"y2", 1.0}, {"deflect", false}});
    Json r = canonical_draft(draft, "US", p);

    ASSERT_EQ(r["materials"].size(), 2u);
    // The third soil now pairs with the second: its c displays like the second's and
    // comes back as that value; its gamma displays differently and comes back converted.
    EXPECT_BITS_EQ(r["materials"][1]["c"].get<double>(), 5.0);
    EXPECT_BITS_EQ(r["materials"][1]["gamma"].get<double>(),
                   convert(draft, "US", false)["materials"][1]["gamma"].get<double>());
    // A new row has no baseline: value * 0.3048.
    EXPECT_BITS_EQ(r["analysis"]["restrictions"][0]["x1"].get<double>(), D("3.048"));
    EXPECT_BITS_EQ(r["analysis"]["restrictions"][0]["x2"].get<double>(), D("6.096"));
}
