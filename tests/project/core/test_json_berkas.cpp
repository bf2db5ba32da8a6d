/*
 * Checks the JSON writer and reader against exact texts, value kinds and error reports. The writer
 * is compared with literal text or, for the packed grids and trials, with what it writes for the
 * same rows built by hand as a list of records, so the two forms must agree byte for byte. The
 * reader is checked by writing its result back out, by looking at the number kinds, key order and
 * bits it yields, and by the kind and line of the errors it throws. The tests share no state:
 * contoh builds a fresh document at each call, and options are local to each test.
 */
#include "bits.hpp"
#include "project/core/json_berkas.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kavreno::project;

namespace {

// Sample document with the cases the writer must tell apart: a key starting with an underscore at
// the top and another one level down, 18 beside 18.0, nested and empty containers, and text
// outside ASCII. Changing it changes the expected texts in two writer tests and the key list in
// the round trip.
Json contoh() {
    Json d = Json::object();
    d["format"] = "kavreno";
    d["version"] = 1;
    d["_cache"] = 5;
    d["info"] = Json::object();
    d["info"]["name"] = "Lereng γ³ é";
    d["info"]["_note"] = "kept below the top";
    d["list"] = Json::array({Json::array({0.0, -1.5}), 18, 18.0, true, nullptr});
    d["empty_rec"] = Json::object();
    d["empty_list"] = Json::array();
    return d;
}

}  // namespace

// With default options the top-level _cache is left out while _note inside info stays, so the
// underscore rule looks at depth. Each level indents by one space, empty containers stay on one
// line as {} and [], 18.0 keeps its fraction so that it differs from the integer 18, and letters
// outside ASCII are written as they are.
TEST(JsonTulis, IndentOneLayout) {
    const std::string harap =
        "{\n"
        " \"format\": \"kavreno\",\n"
        " \"version\": 1,\n"
        " \"info\": {\n"
        "  \"name\": \"Lereng γ³ é\",\n"
        "  \"_note\": \"kept below the top\"\n"
        " },\n"
        " \"list\": [\n"
        "  [\n"
        "   0.0,\n"
        "   -1.5\n"
        "  ],\n"
        "  18,\n"
        "  18.0,\n"
        "  true,\n"
        "  null\n"
        " ],\n"
        " \"empty_rec\": {},\n"
        " \"empty_list\": []\n"
        "}";
    EXPECT_EQ(tulis_json(contoh()), harap);
    OpsiTulis crlf;
    crlf.akhir_baris = "\r\n";
    // The chosen line ending replaces each break between lines, and none follows the closing
    // bracket.
    EXPECT_EQ(tulis_json(Json::array({1, 2}), crlf), "[\r\n 1,\r\n 2\r\n]");
}

TEST(JsonTulis, OptionsForKeysCompactFormAndNonFinite) {
    OpsiTulis semua;
    semua.garis_bawah = KunciGarisBawah::Semua;
    // A negative indent puts everything on one line, with a space after each colon and comma.
    semua.indent = -1;
    EXPECT_EQ(tulis_json(contoh()["info"], semua), "{\"name\": \"Lereng γ³ é\"}");
    OpsiTulis ringkas;
    ringkas.indent = -1;
    ringkas.garis_bawah = KunciGarisBawah::Tulis;
    EXPECT_EQ(tulis_json(Json{{"_a", Json::array({1, 2.5})}, {"b", Json::object()}}, ringkas),
              "{\"_a\": [1, 2.5], \"b\": {}}");
    // A record whose only keys are left out is written empty.
    EXPECT_EQ(tulis_json(Json{{"_a", 1}}), "{}");

    // One array goes through all three modes. Only non_finite changes between the calls, so the
    // compact layout set above still applies.
    const Json nf = Json::array({std::nan(""), HUGE_VAL, -HUGE_VAL});
    ringkas.non_finite = NonFinite::Token;
    EXPECT_EQ(tulis_json(nf, ringkas), "[NaN, Infinity, -Infinity]");
    ringkas.non_finite = NonFinite::Null;
    EXPECT_EQ(tulis_json(nf, ringkas), "[null, null, null]");
    ringkas.non_finite = NonFinite::Tolak;
    EXPECT_THROW(tulis_json(nf, ringkas), kavreno::TypeError);
    // The byte 0xff cannot occur in UTF-8, so the writer throws instead of passing on text that a
    // reader would refuse.
    EXPECT_THROW(tulis_json(Json("bad \xff byte")), kavreno::TypeError);
    EXPECT_THROW(tulis_json(Json::binary({1, 2})), kavreno::TypeError);
}

// Long texts come out in pieces of about 64 kB that join to the whole text; a packed grid
// is written as its records only when asked, and is otherwise a value with no JSON form.
TEST(JsonTulis, PiecesAndPackedGrid) {
    std::vector<std::uint8_t> b;
    const double inf = std::numeric_limits<double>::infinity();
    tambah_baris_grid(b, 1.5, -0.0, 10.0, 1.25);
    tambah_baris_grid(b, 2.0, 3.0, 1e-05, inf);
    tambah_baris_grid(b, 2.0, 3.0, 4.0, std::nan(""));
    Json rekam = Json::array();
    for (const auto& [xc, yc, R, F] : std::vector<std::array<double, 4>>{
             {1.5, -0.0, 10.0, 1.25}, {2.0, 3.0, 1e-05, inf}, {2.0, 3.0, 4.0, std::nan("")}}) {
        Json r = Json::object();
        r["xc"] = xc;
        r["yc"] = yc;
        r["R"] = R;
        // An F that is not finite becomes null in the record itself. The packed rows with inf and
        // NaN must therefore both come out as null, whatever non_finite says about other numbers.
        r["F"] = std::isfinite(F) ? Json(F) : Json(nullptr);
        rekam.push_back(r);
    }
    Json a = Json::object(), d = Json::object();
    a["grid"] = grid_rapat(b);
    // A key after the grid makes the comparison also cover the comma and indentation that follow
    // the packed value.
    a["n"] = 3;
    d["grid"] = rekam;
    d["n"] = 3;
    OpsiTulis o;
    o.baris_rapat = true;
    EXPECT_EQ(tulis_json(a, o), tulis_json(d, o));
    o.indent = -1;
    EXPECT_EQ(tulis_json(a, o), tulis_json(d, o));
    Json kosong = Json::object();
    kosong["grid"] = grid_rapat({});
    EXPECT_EQ(tulis_json(kosong, o), "{\"grid\": []}");
    EXPECT_THROW(tulis_json(a), kavreno::TypeError);
    // Setting baris_rapat does not admit just any binary value: one not made by the packing
    // functions is still refused.
    EXPECT_THROW(tulis_json(Json::binary({1, 2}), o), kavreno::TypeError);

    // Columns whose values come back after others have pushed them out of the writer's
    // memory of recent texts, 0.0 beside -0.0, and centres that are no numbers: the same
    // text as the list of records, in every form of the numbers that are not finite.
    std::vector<std::uint8_t> lama;
    Json lama_rekam = Json::array();
    const double nan = std::nan("");
    for (int i = 0; i < 120; ++i) {
        // Every seventh row has a centre that is no number: NaN at i = 6, infinity at i = 13. The
        // others step by 0.25 every 20 rows, because i / 20 is an integer division.
        const double xc = i % 7 == 6 ? (i % 2 ? inf : nan) : 0.25 * (i / 20);
        // The two zeros compare equal but are written 0.0 and -0.0, so reusing a remembered text
        // on plain equality would lose the sign.
        const double yc = i % 2 ? 0.0 : -0.0;
        // R repeats every 23 rows. The tiny term shows only at i = 0, where R is 1e-300; added to
        // a value such as 1.1 it is lost in rounding.
        const double R = 0.1 * (i % 23) + (i % 11 == 0 ? 1e-300 : 0.0);
        const double F = i % 5 ? 1.0 / (i + 1) : inf;
        tambah_baris_grid(lama, xc, yc, R, F);
        Json r = Json::object();
        r["xc"] = xc;
        r["yc"] = yc;
        r["R"] = R;
        r["F"] = std::isfinite(F) ? Json(F) : Json(nullptr);
        lama_rekam.push_back(r);
    }
    // In these rows F is null under both modes, while an xc that is not finite follows the mode,
    // so the two columns need different handling.
    for (const NonFinite nf : {NonFinite::Token, NonFinite::Null}) {
        OpsiTulis ol;
        ol.baris_rapat = true;
        ol.non_finite = nf;
        EXPECT_EQ(tulis_json(grid_rapat(lama), ol), tulis_json(lama_rekam, ol));
    }
    // Runs of one value, then more distinct values than the memory keeps (the oldest come
    // back after being pushed out), each also right after the value it replaced.
    std::vector<std::uint8_t> lang;
    Json lang_rekam = Json::array();
    for (int i = 0; i < 900; ++i) {
        // Each xc lasts three rows, and the 150 distinct values start again at i = 450.
        const double xc = 0.5 * ((i / 3) % 150);
        // Every fourth row takes yc from the same set of values as xc, shifted by 64 steps: i = 3
        // gives 0.5 * 65 = 32.5. The other rows use 1/1 to 1/70, changing every nine rows.
        const double yc = i % 4 == 3 ? 0.5 * ((i / 3 + 64) % 150) : 1.0 / ((i / 9) % 70 + 1);
        // As 7 and 131 share no factor, R runs through 131 distinct values before it repeats,
        // jumping about: step 7 at i = 1, step 2 at i = 19.
        const double R = 0.1 * ((i * 7) % 131);
        tambah_baris_grid(lang, xc, yc, R, 0.25 * i);
        Json r = Json::object();
        r["xc"] = xc;
        r["yc"] = yc;
        r["R"] = R;
        r["F"] = 0.25 * i;
        lang_rekam.push_back(r);
    }
    OpsiTulis ol;
    ol.baris_rapat = true;
    EXPECT_EQ(tulis_json(grid_rapat(lang), ol), tulis_json(lang_rekam, ol));

    Json panjang = Json::array();
    for (int i = 0; i < 20000; ++i) panjang.push_back(Json::object({{"i", i}, {"v", 0.5 * i}}));
    std::string gabung;
    std::vector<std::size_t> ukuran;
    tulis_json_ke(panjang, {}, [&](std::string_view s) {
        // The piece is copied at once, so nothing here relies on the view after the callback
        // returns.
        gabung += s;
        ukuran.push_back(s.size());
    });
    EXPECT_EQ(gabung, tulis_json(panjang));
    ASSERT_GT(ukuran.size(), 2u);
    // Each piece but the last must stay below 131072 bytes, twice the usual size. Writing k + 1 on
    // the left avoids subtracting from an unsigned size.
    for (std::size_t k = 0; k + 1 < ukuran.size(); ++k) EXPECT_LT(ukuran[k], std::size_t{1} << 17) << k;
}

// Packed trials of both kinds, absent values and an empty polygon written as their records.
TEST(JsonTulis, PackedTrials) {
    const double nan = std::nan("");
    std::vector<std::uint8_t> b;
    tambah_percobaan_lingkaran(b, 1.5, 2.0, 10.0, 1.25, -3.0, 12.5);
    // NaN stands for an absent F, entry or exit, and must come out as null like the nullptr in the
    // matching record below.
    tambah_percobaan_lingkaran(b, 1.5, 2.0, 30.0, nan, nan, nan);
    tambah_percobaan_poligon(b, {{0.0, 1.0}, {2.5, -0.5}, {4.0, 2.0}}, 1.75);
    tambah_percobaan_poligon(b, {}, nan);
    // Keys keep the order in which they are added, so this order is part of the expected text.
    const auto lingkaran = [](double xc, double yc, double R, Json F, Json en, Json ex) {
        Json r = Json::object();
        r["xc"] = xc;
        r["yc"] = yc;
        r["R"] = R;
        r["F"] = F;
        r["entry"] = en;
        r["exit"] = ex;
        return r;
    };
    Json rekam = Json::array();
    rekam.push_back(lingkaran(1.5, 2.0, 10.0, 1.25, -3.0, 12.5));
    rekam.push_back(lingkaran(1.5, 2.0, 30.0, nullptr, nullptr, nullptr));
    Json p1 = Json::object();
    p1["polygon"] = Json::array({Json::array({0.0, 1.0}), Json::array({2.5, -0.5}), Json::array({4.0, 2.0})});
    p1["F"] = 1.75;
    rekam.push_back(p1);
    Json p2 = Json::object();
    p2["polygon"] = Json::array();
    p2["F"] = nullptr;
    rekam.push_back(p2);
    OpsiTulis o;
    o.baris_rapat = true;
    o.non_finite = NonFinite::Null;
    Json a = Json::object(), d = Json::object();
    a["trials"] = percobaan_rapat(b);
    d["trials"] = rekam;
    EXPECT_EQ(tulis_json(a, o), tulis_json(d, o));
    Json kosong = Json::object();
    kosong["trials"] = percobaan_rapat({});
    EXPECT_EQ(tulis_json(kosong, o), "{\n \"trials\": []\n}");
    // A list cut inside a row is refused, not read past its end.
    std::vector<std::uint8_t> pendek(b.begin(), b.begin() + 3 * 8);
    // The 24 bytes kept from b end inside the first row, since a circle's six doubles take 48.
    EXPECT_THROW(tulis_json(percobaan_rapat(pendek), o), kavreno::TypeError);
    EXPECT_THROW(tulis_json(a), kavreno::TypeError);
}

TEST(JsonTulis, StringEscapes) {
    // The NUL is appended separately because a string built from a literal stops at the first zero
    // byte.
    const std::string s = std::string("q\" b\\ n\n r\r t\t b\b f\f x\x01 y\x1f del\x7f / é ") + '\0';
    EXPECT_EQ(tulis_json(Json(s)), "\"q\\\" b\\\\ n\\n r\\r t\\t b\\b f\\f x\\u0001 y\\u001f del\x7f / é \\u0000\"");
    EXPECT_EQ(baca_json(tulis_json(Json(s))).get<std::string>(), s);
}

TEST(JsonBaca, RoundTripKeepsKindsOrderAndNonFinite) {
    Json d = contoh();
    d["nf"] = Json::array({std::nan(""), HUGE_VAL, -HUGE_VAL, -0.0, 1e-5, 1.5e16});
    OpsiTulis semua_kunci;
    // The top-level _cache must be written here, or it would be missing from the key list checked
    // at the end.
    semua_kunci.garis_bawah = KunciGarisBawah::Tulis;
    const std::string teks = tulis_json(d, semua_kunci);
    const Json balik = baca_json(teks);
    // Texts are compared rather than values because NaN is not equal to itself, which would make
    // the documents differ.
    EXPECT_EQ(tulis_json(balik, semua_kunci), teks);
    EXPECT_TRUE(balik["list"][1].is_number_integer());
    EXPECT_TRUE(balik["list"][2].is_number_float());
    EXPECT_TRUE(std::isnan(balik["nf"][0].get<double>()));
    // An ordinary comparison would accept 0.0 here, as the two zeros are equal; only the bits show
    // the sign.
    EXPECT_BITS_EQ(balik["nf"][3].get<double>(), -0.0);
    std::vector<std::string> kunci;
    for (const auto& [k, v] : balik.items()) kunci.push_back(k);
    EXPECT_EQ(kunci, (std::vector<std::string>{"format", "version", "_cache", "info", "list", "empty_rec",
                                               "empty_list", "nf"}));
}

// A repeated key keeps its first position but takes the last value, so a stays ahead of b and
// holds 3. Integers stay integers up to 18446744073709551615, the largest 64-bit unsigned value,
// and beyond that become floating point. An exponent also makes a float, 1e400 overflows to
// infinity, a surrogate pair joins into one four-byte character, and a leading byte order mark is
// skipped.
TEST(JsonBaca, NumbersAndDuplicateKeys) {
    const Json d = baca_json(
        "{\"a\": 1, \"b\": 2, \"a\": 3, \"i\": -0, \"u\": 18446744073709551615, "
        "\"big\": 123456789012345678901234567890, \"e\": 1E2, \"huge\": 1e400, \"esc\": \"\\ud83d\\ude00\\/\"}");
    std::vector<std::string> kunci;
    for (const auto& [k, v] : d.items()) kunci.push_back(k);
    EXPECT_EQ(kunci.front(), "a");
    EXPECT_EQ(kunci.at(1), "b");
    EXPECT_EQ(d["a"], 3);
    EXPECT_TRUE(d["i"].is_number_integer());
    EXPECT_TRUE(d["u"].is_number_unsigned());
    EXPECT_EQ(d["u"].get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_TRUE(d["big"].is_number_float());
    EXPECT_BITS_EQ(d["e"].get<double>(), 100.0);
    EXPECT_TRUE(d["e"].is_number_float());
    EXPECT_BITS_EQ(d["huge"].get<double>(), HUGE_VAL);
    EXPECT_EQ(d["esc"].get<std::string>(), "\xF0\x9F\x98\x80/");
    EXPECT_EQ(baca_json("\xEF\xBB\xBF[1]"), Json::array({1}));
}

TEST(JsonBaca, SyntaxErrorsGiveTheLine) {
    struct Kasus {
        const char* teks;
        std::size_t baris;
    };
    const Kasus kasus[] = {
        {"", 1},
        {"   ", 1},
        {"{\n \"a\": 1,\n}", 3},
        {"{\n \"a\": [1,\n", 3},            // truncated
        {"{\r\n \"a\": 1\r\n \"b\": 2}", 3},  // CR LF ends one line
        {"{\r \"a\": x}", 2},               // a lone CR ends a line
        {"[1] x", 1},
        {"[01]", 1},
        {"[1.]", 1},
        {"[-]", 1},
        {"{\"a\" 1}", 1},
        {"{'a': 1}", 1},
        {"[1,]", 1},
        {"\"tab\there\"", 1},
        {"\"\\x\"", 1},
        {"\"\\ud800\"", 1},
        {"\"\\udc00\"", 1},
        {"\"\\u12\"", 1},
        {"[\"open", 1},
        {"nul", 1},
        {"[nan]", 1},
        {"\n\n[Infinit]", 3},
    };
    for (const auto& k : kasus) {
        try {
            baca_json(k.teks);
            ADD_FAILURE() << "read: " << k.teks;
        } catch (const JsonGalat& e) {
            EXPECT_EQ(e.jenis(), JsonGalat::Jenis::Sintaks) << k.teks;
            EXPECT_EQ(e.baris(), k.baris) << k.teks;
        }
    }
    OpsiBaca ketat;
    // NaN and the infinities are accepted by default, as the round trip needs, and this option
    // turns them into errors.
    ketat.non_finite = false;
    EXPECT_THROW(baca_json("[NaN]", ketat), JsonGalat);
    EXPECT_THROW(baca_json("[-Infinity]", ketat), JsonGalat);
}

// The error kind shows that the encoding is checked first: the last case also has stray content
// after its value, which would otherwise be a syntax error.
TEST(JsonBaca, InvalidUtf8IsRefusedBeforeParsing) {
    const char* kasus[] = {
        "\"\xff\"",               // never a UTF-8 byte
        "\"\xc0\x80\"",           // overlong NUL
        "\"\xe0\x80\xaf\"",       // overlong slash
        "\"\xed\xa0\x80\"",       // encoded surrogate
        "\"\xf4\x90\x80\x80\"",   // above U+10FFFF
        "\"\xe2\x82\"",           // truncated sequence
        "\xff\xfe[\x00]\x00",     // UTF-16 with its mark
        "[1] \x80",               // after the value too
    };
    for (const char* t : kasus) {
        try {
            baca_json(t);
            ADD_FAILURE() << t;
        } catch (const JsonGalat& e) {
            EXPECT_EQ(e.jenis(), JsonGalat::Jenis::BukanUtf8);
        }
    }
    EXPECT_TRUE(utf8_sah("é γ ³ \xF0\x9F\x98\x80"));
    // A byte that is not valid UTF-8 counts as one character, so these six bytes give four.
    EXPECT_EQ(jumlah_karakter("aé\xffγ"), 4u);
}

TEST(JsonBaca, NestingLimit) {
    // Builds n opening brackets followed by n closing ones, so 2 gives [[]], nested two deep.
    auto bersarang = [](int n) { return std::string(static_cast<std::size_t>(n), '[') + std::string(static_cast<std::size_t>(n), ']'); };
    EXPECT_NO_THROW(baca_json(bersarang(512)));
    EXPECT_THROW(baca_json(bersarang(513)), JsonGalat);
    // Far beyond the limit, also unterminated: refused without exhausting the stack.
    EXPECT_THROW(baca_json(std::string(1000000, '[')), JsonGalat);
    EXPECT_THROW(baca_json(std::string(1000000, '{')), JsonGalat);
    OpsiBaca dangkal;
    // Objects and arrays count towards the same depth: the object is level 1 and its array level
    // 2, so one more array inside goes over the limit.
    dangkal.kedalaman_maks = 2;
    EXPECT_NO_THROW(baca_json("{\"a\": [1]}", dangkal));
    EXPECT_THROW(baca_json("{\"a\": [[1]]}", dangkal), JsonGalat);
}
