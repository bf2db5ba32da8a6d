/*
 * Checks text handling on UTF-8 bytes: replacing ill-formed parts, trimming white space, cutting
 * by characters and showing JSON values as text. Replacement alone alters bad bytes; trimming and
 * cutting pass them through.
 */
#include "project/core/teks_utf8.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace kavreno::project;

TEST(TeksUtf8, IllFormedPartsBecomeOneReplacementEach) {
    const std::string R = "\xEF\xBF\xBD";
    struct Kasus {
        std::string masuk, harap;
    };
    // Literals are split before "a" because a hex escape takes in the hex digits that follow it,
    // and a is one.
    const Kasus kasus[] = {
        {"abc", "abc"},
        {"m\xC2\xB3 \xE2\x82\xAC \xF0\x9F\x98\x80", "m\xC2\xB3 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xFF", R},
        {"a\xE2\x82", "a" + R},          // a sequence cut short: one replacement
        {"\xE2\x82" "a", R + "a"},       // the byte that breaks it is read again
        {"\xF0\x9F\x98", R},
        {"\xED\xA0\x80", R + R + R},     // a surrogate is three bad bytes
        {"\xC0\xAF", R + R},             // an overlong form
        {"\xE0\x80\x80", R + R + R},
        {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
        {"\x80\x80", R + R},
    };
    for (const auto& k : kasus) EXPECT_EQ(utf8_ganti(k.masuk), k.harap) << k.masuk;
}

TEST(TeksUtf8, TrimsUnicodeWhiteSpaceOnly) {
    struct Kasus {
        std::string masuk, harap;
    };
    const Kasus kasus[] = {
        {"  Eurocode 7  ", "Eurocode 7"},
        {"\xC2\xA0\xE3\x80\x80x y\xE2\x80\xA8\x1C\t\r\n", "x y"},  // no-break, ideographic, line separator
        {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},                   // a zero-width space is no white space
        {" \xFF ", "\xFF"},
        {" \t\xC2\x85 ", ""},
        {"", ""},
    };
    for (const auto& k : kasus) EXPECT_EQ(potong_spasi(k.masuk), k.harap) << k.masuk;
}

TEST(TeksUtf8, CutsByCharacters) {
    EXPECT_EQ(awal_karakter("m\xC2\xB3m\xC2\xB3", 2), "m\xC2\xB3");
    EXPECT_EQ(awal_karakter("ab", 5), "ab");
    // An ill-formed byte counts as one character and is kept as it is, so the cut falls after the
    // second byte.
    EXPECT_EQ(awal_karakter("\xFF\xFE" "a", 2), "\xFF\xFE");
    EXPECT_EQ(awal_karakter("abc", 0), "");
}

TEST(TeksUtf8, ValuesAsText) {
    EXPECT_EQ(teks_nilai(Json("C:\\p\\a.kvrno")), "C:\\p\\a.kvrno");
    EXPECT_EQ(teks_nilai(Json(5)), "5");
    EXPECT_EQ(teks_nilai(Json(1.5)), "1.5");
    EXPECT_EQ(teks_nilai(Json(1e-05)), "1e-05");
    EXPECT_EQ(teks_nilai(Json(true)), "True");
    EXPECT_EQ(teks_nilai(Json(nullptr)), "None");
    // A string standing alone is written bare, but inside a list or object it is quoted, and 2.0
    // keeps its decimal.
    EXPECT_EQ(teks_nilai(Json::parse(R"([1, "a", {"k": 2.0}])")), R"([1, "a", {"k": 2.0}])");
}
