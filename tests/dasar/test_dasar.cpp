// The base library's helpers at their edges: UTF-8 that is not, white space that is only
// Unicode's, fields and words that need quoting, paths with "." and "..", and which
// failures of a rating count as an infinite factor of safety.
#include "dasar/jalur.hpp"
#include "dasar/penilaian.hpp"
#include "dasar/teks.hpp"
#include "dasar/utf8.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kavreno;
using namespace kavreno::dasar;

TEST(Utf8, StrictSequenceAtTheStart) {
    struct Kasus {
        std::string bytes;
        bool sah;
        char32_t kode;         // when well-formed
        std::size_t panjang;  // the sequence, or the ill-formed part
    };
    const Kasus kasus[] = {
        {"A", true, 0x41, 1},
        {std::string(1, '\0'), true, 0, 1},
        {"\xC2\x80", true, 0x80, 2},                 // smallest two-byte value
        {"\xDF\xBF", true, 0x7FF, 2},
        {"\xE0\xA0\x80", true, 0x800, 3},            // smallest three-byte value
        {"\xE2\x82\xAC", true, 0x20AC, 3},
        {"\xED\x9F\xBF", true, 0xD7FF, 3},           // just below the surrogates
        {"\xEE\x80\x80", true, 0xE000, 3},           // just above them
        {"\xF0\x90\x80\x80", true, 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
        {"\xC0\xAF", false, 0, 1},                   // overlong "/"
        {"\xC1\xBF", false, 0, 1},
        {"\xE0\x80\xAF", false, 0, 1},               // overlong, three bytes
        {"\xE0\x9F\xBF", false, 0, 1},
        {"\xF0\x8F\xBF\xBF", false, 0, 1},           // overlong, four bytes
        {"\xED\xA0\x80", false, 0, 1},               // a high surrogate
        {"\xED\xBF\xBF", false, 0, 1},               // a low surrogate
        {"\xF4\x90\x80\x80", false, 0, 1},           // above U+10FFFF
        {"\xF5\x80\x80\x80", false, 0, 1},
        {"\xFF", false, 0, 1},
        {"\x80", false, 0, 1},                       // a lone continuation byte
        {"\xE2\x82", false, 0, 2},                   // cut short: the whole valid start
        {"\xF0\x9F\x98", false, 0, 3},
        {"\xE2\x82" "A", false, 0, 2},               // broken by a byte that begins anew
    };
    for (const auto& k : kasus) {
        const UrutanUtf8 u = urutan_utf8(k.bytes, 0);
        EXPECT_EQ(u.sah, k.sah) << testing::PrintToString(k.bytes);
        EXPECT_EQ(u.panjang, k.panjang) << testing::PrintToString(k.bytes);
        if (k.sah) {
            EXPECT_EQ(u.kode, k.kode) << testing::PrintToString(k.bytes);
        }
        std::size_t n = 0;
        EXPECT_EQ(kode_utf8(k.bytes, 0, n), k.sah ? k.kode : U'\uFFFD');
        EXPECT_EQ(n, k.panjang);
        EXPECT_EQ(panjang_utf8(k.bytes, 0), k.sah ? k.panjang : 0u);
        EXPECT_EQ(utf8_sah(k.bytes), k.sah && k.panjang == k.bytes.size());
    }
}

TEST(Utf8, LenientReadingOfTheConsoleSplit) {
    struct Kasus {
        std::string bytes;
        char32_t kode;
        std::size_t panjang;
    };
    const Kasus kasus[] = {
        {"\xE2\x80\xA8", 0x2028, 3},
        {"\xC0\x8A", 0x0A, 2},           // an overlong line feed is read as one
        {"\xED\xA0\x80", 0xD800, 3},     // a surrogate is read as its value
        {"\xF5\x80\x80\x80", 0x140000, 4},
        {"\xE2\x82", 0xFFFD, 1},         // cut short: one byte at a time
        {"\x80", 0xFFFD, 1},
        {"\xF8\x88\x80\x80\x80", 0xFFFD, 1},
    };
    for (const auto& k : kasus) {
        std::size_t n = 0;
        EXPECT_EQ(kode_utf8_longgar(k.bytes, 0, n), k.kode) << testing::PrintToString(k.bytes);
        EXPECT_EQ(n, k.panjang) << testing::PrintToString(k.bytes);
    }
}

TEST(Utf8, CountingReplacingAndCutting) {
    const std::string R = "\xEF\xBF\xBD";
    struct Kasus {
        std::string masuk;
        std::size_t karakter;  // each byte of an ill-formed part is one
        std::string ganti;     // each maximal ill-formed part is one U+FFFD
    };
    const Kasus kasus[] = {
        {"", 0, ""},
        {"m\xC2\xB3", 2, "m\xC2\xB3"},
        {"\xE2\x82" "A", 3, R + "A"},
        {"\xED\xA0\x80", 3, R + R + R},
        {"\xF0\x9F\x98\x80\xF0\x9F", 3, "\xF0\x9F\x98\x80" + R},
    };
    for (const auto& k : kasus) {
        EXPECT_EQ(jumlah_karakter(k.masuk), k.karakter) << testing::PrintToString(k.masuk);
        EXPECT_EQ(utf8_ganti(k.masuk), k.ganti) << testing::PrintToString(k.masuk);
        EXPECT_TRUE(utf8_sah(utf8_ganti(k.masuk)));
    }
    EXPECT_EQ(awal_karakter("\xE2\x82" "Ab", 2), "\xE2\x82");  // two bad bytes, two characters
    EXPECT_EQ(awal_karakter("\xE2\x82\xAC" "b", 1), "\xE2\x82\xAC");
}

TEST(Utf8, UnicodeWhiteSpace) {
    for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x85, 0xA0, 0x1680, 0x2000,
                       0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(spasi_unicode(c)) << std::hex << static_cast<unsigned>(c);
    // Not white space: controls outside the ranges, the zero-width space and joiners, the
    // byte-order mark, the Mongolian vowel separator (a format character now).
    for (char32_t c : {0x00, 0x08, 0x0E, 0x1B, 0x21, 0x84, 0x86, 0x9F, 0x180E, 0x200B, 0x200D, 0x2060, 0xFEFF,
                       0xFFFD})
        EXPECT_FALSE(spasi_unicode(c)) << std::hex << static_cast<unsigned>(c);

    struct Kasus {
        std::string masuk, harap;
    };
    const Kasus kasus[] = {
        {"\xE3\x80\x80\xC2\xA0x\xE2\x80\xAF", "x"},        // ideographic, no-break, narrow no-break
        {"\xC2\x85 \xE2\x80\xA9", ""},                      // next line, paragraph separator
        {"\xC2 x \xA0", "\xC2 x \xA0"},                     // bytes of a cut sequence are no blank
        {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},
    };
    for (const auto& k : kasus) EXPECT_EQ(potong_spasi(k.masuk), k.harap) << testing::PrintToString(k.masuk);
}

TEST(Teks, TrimsTheGivenAsciiCharacters) {
    struct Kasus {
        std::string masuk, tepi, harap;
    };
    const Kasus kasus[] = {
        {" \t\n\v\f\rName\r\n", std::string(SPASI_ASCII), "Name"},
        {" a b ", std::string(SPASI_ASCII), "a b"},
        {" \t \n", std::string(SPASI_ASCII), ""},
        {"", std::string(SPASI_ASCII), ""},
        {"\xC2\xA0x\xC2\xA0", std::string(SPASI_ASCII), "\xC2\xA0x\xC2\xA0"},  // the no-break space is Unicode's
        {"\v x \f", " \t\n\r", "\v x \f"},                                      // a narrower set
        {"\"a b\"", "\"", "a b"},
    };
    for (const auto& k : kasus) EXPECT_EQ(potong_tepi(k.masuk, k.tepi), k.harap) << testing::PrintToString(k.masuk);
}

TEST(Teks, FieldsOfSeparatedValues) {
    struct Kasus {
        std::string medan, sep, harap;
    };
    const Kasus kasus[] = {
        {"plain", ",", "plain"},
        {"", ",", ""},
        {"a,b", ",", "\"a,b\""},
        {"a,b", "\t", "a,b"},                   // only the separator in use counts
        {"a\tb", "\t", "\"a\tb\""},
        {"a;b", "", "a;b"},                     // no separator: only quotes and line ends
        {"say \"hi\"", ",", "\"say \"\"hi\"\"\""},
        {"\"", ",", "\"\"\"\""},
        {"l1\nl2", ";", "\"l1\nl2\""},
        {"l1\rl2", ";", "\"l1\rl2\""},
        {"a::b", "::", "\"a::b\""},
        {"a:b", "::", "a:b"},
    };
    for (const auto& k : kasus) EXPECT_EQ(medan_csv(k.medan, k.sep), k.harap) << testing::PrintToString(k.medan);
}

TEST(Teks, WordsQuotedWithTheOtherQuotationMark) {
    struct Kasus {
        std::string masuk;
        std::optional<std::string> kutip;
    };
    const Kasus kasus[] = {
        {"/tmp/a b.kvrno", "\"/tmp/a b.kvrno\""},
        {"", "\"\""},
        {"it's", "\"it's\""},
        {"say \"x\"", "'say \"x\"'"},
        {"both ' and \"", std::nullopt},
    };
    for (const auto& k : kasus) {
        EXPECT_EQ(kutip_tunggal(k.masuk), k.kutip) << k.masuk;
        EXPECT_EQ(kata_jalur(k.masuk), k.kutip.value_or(k.masuk)) << k.masuk;
    }
}

TEST(Jalur, SegmentsWithAndWithoutGoingUp) {
    using V = std::vector<std::string>;
    struct Kasus {
        std::string jalur;
        V naik, tetap;
    };
    const Kasus kasus[] = {
        {"", {}, {}},
        {"/", {}, {}},
        {"//a///b/", {"a", "b"}, {"a", "b"}},
        {"/a/./b/.", {"a", "b"}, {"a", "b"}},
        {"/a/b/../c", {"a", "c"}, {"a", "b", "..", "c"}},
        {"/../../a", {"a"}, {"..", "..", "a"}},     // nothing above the root
        {"a/../..", {}, {"a", "..", ".."}},
        {"/a/.../b", {"a", "...", "b"}, {"a", "...", "b"}},  // three dots are a name
    };
    for (const auto& k : kasus) {
        EXPECT_EQ(segmen_jalur(k.jalur, true), k.naik) << k.jalur;
        EXPECT_EQ(segmen_jalur(k.jalur, false), k.tetap) << k.jalur;
    }
}

TEST(Penilaian, WhichFailuresCountAsInfinite) {
    EXPECT_TRUE(std::isinf(TAK_HINGGA) && TAK_HINGGA > 0);
    const std::vector<std::function<double()>> gagal = {
        [] () -> double { throw UserError("no surface"); },
        [] () -> double { throw ZeroDivisionError("x / 0"); },
        [] () -> double { throw ArithmeticError("count of inf"); },
    };
    for (const auto& f : gagal) EXPECT_EQ(coba_menilai(f), std::nullopt);
    // A fault of the program is no inadmissible surface: it reaches the caller.
    EXPECT_THROW(coba_menilai([]() -> double { throw KeyError("F"); }), KeyError);
    EXPECT_THROW(coba_menilai([]() -> double { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(coba_menilai([] { return 1.25; }), std::optional<double>(1.25));
    // A value that is itself "nothing" stays distinct from a failure.
    const auto kosong = coba_menilai([]() -> const int* { return nullptr; });
    ASSERT_TRUE(kosong.has_value());
    EXPECT_EQ(*kosong, nullptr);
}
