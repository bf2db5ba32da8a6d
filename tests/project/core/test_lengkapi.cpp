/*
 * Checks how an incomplete project document is filled up in place. Each test parses JSON text or
 * takes a ready-made project, runs lengkapi on it, and compares the result by value, by key order
 * or as serialized text. Text comparison is the strictest, since it also shows key order and
 * whether a number was written as an integer. A soil created during completion gets a random
 * identifier, so expected values take it from the completed document instead of spelling it out.
 */
#include "project/core/json_berkas.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"

#include "pesan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavreno::project;

namespace {

// Returns the keys in iteration order, so comparing the result with a vector checks the order of
// the keys as well as their presence.
std::vector<std::string> kunci_dari(const Json& r) {
    std::vector<std::string> k;
    for (const auto& [n, v] : r.items()) k.push_back(n);
    return k;
}

// Completion changes its argument, so the text is parsed into a local document that is completed
// and then returned.
Json lengkap(const char* json) {
    Json d = baca_json(json);
    lengkapi(d);
    return d;
}

// The structural kind that completion raises for a document, or "" when none.
std::string jenis_galat(const char* json, Json& (*lengkapi)(Json&) = &kavreno::project::lengkapi) {
    // Parsing stays outside the lambda, so only errors raised by completion are turned into a
    // kind. The parameter hides the function of the same name, and the call in the lambda
    // therefore runs whichever variant was passed in.
    Json d = baca_json(json);
    return kavreno::test::jenis_struktur([&] { lengkapi(d); });
}

// Top-level keys in the order in which completion adds them to an empty document; moving an entry
// here breaks the comparison even if the set of keys is the same.
const std::vector<std::string> KUNCI_LENGKAP{
    "format", "version", "info", "options", "geometry", "materials", "assign", "water", "loads",
    "reinforcement", "rigid_bodies", "regions", "guides", "analysis", "earthwork", "annotations", "pictures",
    "report", "analyses", "analysis_no", "stages", "stage"};

}  // namespace

TEST(Lengkapi, EmptyDocumentBecomesACompleteProject) {
    const Json d = lengkap("{}");
    EXPECT_EQ(kunci_dari(d), KUNCI_LENGKAP);
    EXPECT_EQ(kunci_dari(d["geometry"]), (std::vector<std::string>{"x_min", "x_max", "bottom", "interfaces"}));
    ASSERT_EQ(d["materials"].size(), 1u);
    // The default assignment must name the very soil that was created in the same completion.
    EXPECT_EQ(d["assign"], Json::array({d["materials"][0]["id"]}));
    ASSERT_EQ(d["stages"].size(), 1u);
    EXPECT_EQ(d["stages"][0]["name"], "Stage 1");
    EXPECT_EQ(d["stage"], 0);
    EXPECT_EQ(d["analyses"], Json::array({d["analysis"]}));
    EXPECT_EQ(d["analysis_no"], 0);
    // Apart from the soil's identifier and the base boxes, the defaults of a new project.
    Json n = new_project();
    n["geometry"].erase("base");
    // The soils of n carry another random identifier, so they are replaced by those of d, and
    // assign with them because it refers to that identifier.
    n["materials"] = d["materials"];
    n["assign"] = d["assign"];
    // Has to follow the replacements: the comparison below covers the stage entries too, and they
    // must agree with the replaced values.
    sinkron_tahap(n);
    EXPECT_EQ(d, n);
}

TEST(Lengkapi, CompleteDocumentsDoNotChange) {
    Json p = new_project();
    sinkron_tahap(p);
    Json q = p;
    lengkapi(q);
    EXPECT_EQ(q, p);
    for (const char* json : {"{}", "{\"options\": {\"fs_required\": 1.4}, \"analysis_no\": 1.0}",
                             "{\"loads\": {\"surcharges\": [{\"q\": 3}], \"cavitation\": true}, \"x\": {\"_y\": 1}}"}) {
        Json einmal = lengkap(json);
        // The second pass starts from the completed copy, not from the source text, because
        // completing "{}" anew would draw a different soil identifier.
        Json zweimal = einmal;
        lengkapi(zweimal);
        EXPECT_EQ(tulis_json(zweimal), tulis_json(einmal)) << json;
    }
    // The example may gain keys in the first pass, so only the second pass must change nothing;
    // its geometry, however, must already survive the first.
    Json e = example_project("water");
    Json e1 = e;
    lengkapi(e1);
    Json e2 = e1;
    lengkapi(e2);
    EXPECT_EQ(e2, e1);
    EXPECT_EQ(e1["geometry"], e["geometry"]);
}

TEST(Lengkapi, OldKeysAreMovedOrRemoved) {
    // The old single value wins over the one in the record: permanent goes from 1.5 to 1.4 while
    // seismic stays 1.0. As fs is present, it does not gain the missing transient.
    Json d = lengkap("{\"options\": {\"fs\": {\"permanent\": 1.5, \"seismic\": 1.0}, \"fs_required\": 1.4}}");
    EXPECT_FALSE(d["options"].contains("fs_required"));
    EXPECT_EQ(d["options"]["fs"]["permanent"], 1.4);
    EXPECT_EQ(d["options"]["fs"]["seismic"], 1.0);
    EXPECT_EQ(kunci_dari(d["options"]["fs"]), (std::vector<std::string>{"permanent", "seismic"}));
    // Without an fs record the default one is made first, which supplies transient 1.3, and the
    // old value then replaces its permanent.
    d = lengkap("{\"options\": {\"fs_required\": 1.4}}");
    EXPECT_EQ(d["options"]["fs"]["permanent"], 1.4);
    EXPECT_EQ(d["options"]["fs"]["transient"], 1.3);

    d = lengkap(
        "{\"loads\": {\"cavitation\": 1}, \"analysis\": {\"random\": {\"turn\": 1, \"n_init\": 3}, "
        "\"restrictions\": [{\"x1\": 0}, {\"deflect\": \"down\"}]}, "
        "\"stages\": [{\"loads\": {\"cavitation\": 1}, \"analysis\": {\"random\": {\"turn\": 2}}, "
        "\"analyses\": [{\"random\": {\"turn\": 3}, \"restrictions\": [{}]}]}, {\"loads\": null}]}");
    EXPECT_FALSE(d["loads"].contains("cavitation"));
    EXPECT_FALSE(d["stages"][0]["loads"].contains("cavitation"));
    // A null loads inside a stage entry passes through unchanged and raises nothing.
    EXPECT_TRUE(d["stages"][1]["loads"].is_null());
    // A random record that is present keeps lacking the keys of the current layout.
    EXPECT_EQ(tulis_json(d["analysis"]["random"], {.indent = -1}), "{\"n_init\": 3}");
    EXPECT_EQ(d["analysis"]["restrictions"][0]["deflect"], "up");
    EXPECT_EQ(d["analysis"]["restrictions"][1]["deflect"], "down");
    // Only the old key goes; the record that held it stays, here as an empty object.
    EXPECT_EQ(d["stages"][0]["analyses"][0]["random"], Json::object());
    EXPECT_EQ(d["stages"][0]["analyses"][0]["restrictions"][0]["deflect"], "up");
    // The analysis record held inside a stage entry is not visited.
    EXPECT_EQ(tulis_json(d["stages"][0]["analysis"]["random"], {.indent = -1}), "{\"turn\": 2}");
}

TEST(Lengkapi, RowsAndSoilsGetTheirDefaults) {
    Json d = lengkap(
        "{\"loads\": {\"surcharges\": [{\"x1\": 1.0, \"x2\": 2.0, \"q\": 12}, {\"x1\": 0.0}]}, "
        "\"materials\": [{\"id\": \"aaaaaaaaaaaa\", \"name\": \"Old\", \"pattern\": \"clay\"}], "
        "\"reinforcement\": {\"piles\": [{\"x\": 1.0}, {\"x\": 2.0, \"y\": 3.0}], \"nails\": [{}], \"extra\": 5}, "
        "\"stages\": [{\"reinforcement\": {\"piles\": [{\"x\": 9.0}]}, \"loads\": {\"surcharges\": [{\"q\": 1}]}}]}");
    const Json& s0 = d["loads"]["surcharges"][0];
    // Given keys keep their place and the defaults follow. q2 is taken from q, so 12 stays an
    // integer and is not written as 12.0.
    EXPECT_EQ(tulis_json(s0, {.indent = -1}),
              "{\"x1\": 1.0, \"x2\": 2.0, \"q\": 12, \"type\": \"strip\", \"kind\": \"permanent\", \"q2\": 12, "
              "\"angle\": 0.0, \"location\": \"terrain\", \"z\": 0.0, \"width\": 0.0, \"length\": 0.0}");
    // With no q to copy, q2 falls back to 0.0, and q itself is not added.
    EXPECT_EQ(d["loads"]["surcharges"][1]["q2"], 0.0);
    EXPECT_FALSE(d["loads"]["surcharges"][1].contains("q"));

    const Json& m = d["materials"][0];
    EXPECT_EQ(m["pattern"], "clay");
    EXPECT_EQ(m["uc"], 0.0);
    EXPECT_FALSE(m.contains("gamma"));  // the first nine fields are not completed
    // No assign in the file: the fresh soil's, which is not among the document's soils.
    EXPECT_NE(d["assign"][0], "aaaaaaaaaaaa");

    const Json& piles = d["reinforcement"]["piles"];
    EXPECT_TRUE(piles[0]["y"].is_null());
    EXPECT_EQ(piles[1]["y"], 3.0);
    EXPECT_EQ(kunci_dari(piles[0]).size(), 11u);
    // Guards against rows sharing one default list: a value pushed into the first pile's demand
    // must not appear in the second's. The push is done on a copy so that d, to which the
    // references above point, stays as completed.
    Json salinan = d;
    salinan["reinforcement"]["piles"][0]["demand"].push_back(1);
    EXPECT_TRUE(salinan["reinforcement"]["piles"][1]["demand"].empty());
    EXPECT_EQ(d["reinforcement"]["nails"][0]["fy"], 500000.0);
    // An unknown key is kept even though its value is not a list of rows.
    EXPECT_EQ(d["reinforcement"]["extra"], 5);
    EXPECT_EQ(d["reinforcement"]["anchors"], Json::array());
    // Rows held in the stage entries are not completed.
    EXPECT_EQ(tulis_json(d["stages"][0]["reinforcement"]["piles"][0], {.indent = -1}), "{\"x\": 9.0}");
    EXPECT_EQ(tulis_json(d["stages"][0]["loads"]["surcharges"][0], {.indent = -1}), "{\"q\": 1}");
}

TEST(Lengkapi, NestedRecordsAndStageEntries) {
    Json d = lengkap(
        "{\"geometry\": {\"interfaces\": [{\"points\": [[0.0, 1.0], [5.0, 1.0]]}], \"unknown\": [1]}, "
        "\"earthwork\": {\"items\": [{\"type\": \"cut\"}]}, "
        "\"analysis\": {\"random\": {\"shape\": \"block\"}}, \"analyses\": [{}, {\"grid\": {}}], \"analysis_no\": 9, "
        "\"stages\": [{\"name\": \"S1\"}, {\"name\": \"S2\", \"water\": {\"type\": \"gwt\"}}], \"stage\": 7}");
    // Keys from the document come first in their own order, unknown ones included, and the missing
    // ones are appended.
    EXPECT_EQ(kunci_dari(d["geometry"]), (std::vector<std::string>{"interfaces", "unknown", "x_min", "x_max", "bottom"}));
    EXPECT_EQ(d["geometry"]["interfaces"][0]["points"][0][1], 1.0);
    EXPECT_EQ(kunci_dari(d["analysis"]["random"]), std::vector<std::string>{"shape"});
    EXPECT_EQ(d["analysis"]["grid"]["nx"], 2);
    // An index past the end is pulled back to the last entry: 9 with two analyses becomes 1, and
    // likewise stage 7 with two stages becomes 1 below.
    EXPECT_EQ(d["analysis_no"], 1);
    EXPECT_EQ(d["analyses"][0]["method"], "bishop");
    // A grid that is present but empty stays empty, whereas the missing grid of the main analysis
    // above was given its defaults.
    EXPECT_TRUE(d["analyses"][1]["grid"].empty());
    EXPECT_EQ(d["stage"], 1);
    const Json& s1 = d["stages"][0];
    EXPECT_EQ(s1["earthwork"]["items"][0]["type"], "cut");  // the active stage's, not the default
    // A stage without a list of analyses gets one holding just its own analysis, with index 0.
    EXPECT_EQ(s1["analyses"], Json::array({s1["analysis"]}));
    EXPECT_EQ(s1["analysis_no"], 0);
    const Json& s2 = d["stages"][1];
    EXPECT_EQ(s2["water"]["type"], "gwt");
    // Unlike random and grid, a partly given water record is filled up, to eight keys here.
    EXPECT_EQ(kunci_dari(s2["water"]).size(), 8u);
    EXPECT_EQ(s2["water"]["points"], Json::array());
}

TEST(Lengkapi, WrongShapesRaiseTheirKinds) {
    // One malformed document and the kind it must raise; an empty jenis means that completion
    // succeeds.
    struct Kasus {
        const char* json;
        const char* jenis;
    };
    // Null or a number in place of a list gives TypeError, while a list with a wrong element gives
    // AttributeError. A string acts as a list of its characters, so "soil" fails on an element and
    // "" has none to fail on. A list as fs matters only when fs_required must be stored in it;
    // with an unrelated key it is left alone. 1e400 is beyond the range of a double and cannot
    // serve as a stage index.
    const Kasus kasus[] = {
        {"{\"materials\": null}", "TypeError"},
        {"{\"materials\": 5}", "TypeError"},
        {"{\"materials\": [1]}", "AttributeError"},
        {"{\"materials\": \"soil\"}", "AttributeError"},
        {"{\"materials\": \"\"}", ""},
        {"{\"water\": null}", "AttributeError"},
        {"{\"geometry\": []}", "AttributeError"},
        {"{\"info\": \"x\"}", "AttributeError"},
        {"{\"loads\": {\"surcharges\": null}}", "TypeError"},
        {"{\"loads\": {\"surcharges\": [[1]]}}", "AttributeError"},
        {"{\"reinforcement\": {\"piles\": null}}", "TypeError"},
        {"{\"reinforcement\": {\"piles\": [null]}}", "AttributeError"},
        {"{\"options\": {\"fs\": [], \"fs_required\": 1.4}}", "TypeError"},
        {"{\"options\": {\"fs\": [], \"s\": 1}}", ""},
        {"{\"stages\": [3]}", "AttributeError"},
        {"{\"analyses\": 5}", "TypeError"},
        {"{\"analyses\": [7]}", "AttributeError"},
        {"{\"analysis\": {\"random\": null}}", "AttributeError"},
        {"{\"analysis\": {\"restrictions\": null}}", "TypeError"},
        {"{\"analysis_no\": \"1\"}", ""},  // made anew with the missing list
        {"{\"analyses\": [{}], \"analysis_no\": \"1\"}", "TypeError"},
        {"{\"stages\": [{}], \"stage\": 1e400}", "TypeError"},
        {"{\"stages\": [{\"analyses\": null}]}", "TypeError"},
        {"{\"stages\": [{\"assign\": {\"a\": 1}}]}", "AttributeError"},
        {"[]", "AttributeError"},
    };
    for (const auto& k : kasus) {
        EXPECT_EQ(jenis_galat(k.json), k.jenis) << k.json;
        // Leaving the soils' own fields for later fails at the same point.
        EXPECT_EQ(jenis_galat(k.json, &lengkapi_tanpa_tanah), k.jenis) << k.json;
    }
}

// Completion without the soils' own fields leaves the soils as they were, and completing
// afterwards gives exactly the document of one completion, key order included.
TEST(Lengkapi, SoilFieldsLeftForLaterGiveTheSameDocument) {
    // Builds a document in an older form: soils without the extra fields and no stages, so both
    // steps have something to add.
    Json lama_tanah = example_project("water");
    for (Json& m : lama_tanah["materials"])
        for (const auto& [k, v] : MATERIAL_EXTRA.items()) m.erase(k);
    // Set after the loop so that the erasing cannot remove it; one soil then has a value of its
    // own that completion must keep.
    lama_tanah["materials"][0]["ru"] = 0.25;
    lama_tanah.erase("stages");
    // (A document without soils or without assign would gain a fresh soil of a random
    // identifier on each completion.)
    const Json dokumen[] = {example_project("slope"), lama_tanah,
                           baca_json("{\"materials\": [{}, {\"name\": \"a\", \"uc\": 3}], \"assign\": [], "
                                     "\"loads\": {\"surcharges\": [{}]}, \"stages\": [{}, {}]}")};
    for (const Json& asli : dokumen) {
        Json sekali = asli;
        lengkapi(sekali);
        Json dua = asli;
        lengkapi_tanpa_tanah(dua);
        EXPECT_EQ(dua["materials"], asli["materials"]);
        // The full completion runs on the half-completed document and must add the soil fields
        // without disturbing what the first step added.
        lengkapi(dua);
        EXPECT_EQ(tulis_json(dua), tulis_json(sekali));
        EXPECT_EQ(kunci_dari(dua), kunci_dari(sekali));
        // Both steps from one set of defaults, as a file is read.
        const Json segar = new_project();
        Json tiga = asli;
        lengkapi_tanpa_tanah(tiga, segar);
        EXPECT_EQ(tiga["materials"], asli["materials"]);
        lengkapi(tiga, segar);
        EXPECT_EQ(tulis_json(tiga), tulis_json(sekali));
    }
}
