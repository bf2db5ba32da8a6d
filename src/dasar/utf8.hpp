// UTF-8 decoding for every layer: the strict reading of one sequence and what is built
// on it (validity, replacement, Unicode white space, counting and cutting by characters).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavreno::dasar {

// One sequence at s[i] (i < s.size()): a well-formed one (`sah`, its code point and length),
// or the maximal ill-formed part there: a byte that cannot begin a sequence, or the valid
// start of a sequence cut short, at least one byte. Overlong forms, surrogates and values
// above U+10FFFF are ill-formed.
struct UrutanUtf8 {
    std::size_t panjang;
    char32_t kode;  // the code point when well-formed, else 0
    bool sah;
};
UrutanUtf8 urutan_utf8(std::string_view s, std::size_t i);

// The code point at s[i] and its length in n: U+FFFD for an ill-formed part, whose
// length n then is.
char32_t kode_utf8(std::string_view s, std::size_t i, std::size_t& n);

// The lenient reading of the console's line split: any lead byte with enough continuation
// bytes is decoded, overlong forms and surrogates included; anything else is one byte of
// U+FFFD.
char32_t kode_utf8_longgar(std::string_view s, std::size_t i, std::size_t& n);

// Length of the well-formed sequence at s[i], or 0 when none begins there.
std::size_t panjang_utf8(std::string_view s, std::size_t i);

// Whether a byte string is well-formed UTF-8.
bool utf8_sah(std::string_view s);

// The number of characters (code points) of a UTF-8 text; each byte that does not begin a
// well-formed sequence counts as one.
std::size_t jumlah_karakter(std::string_view s);

// The bytes as well-formed UTF-8: every maximal ill-formed part becomes one U+FFFD, the
// way a strict decoder that replaces errors reads it.
std::string utf8_ganti(std::string_view bytes);

// Whether a code point is white space: the ASCII blanks and separators (tab to carriage
// return, U+001C to U+001F, space), U+0085, the no-break space and the other Unicode space
// separators, and the line and paragraph separators.
bool spasi_unicode(char32_t cp);

// The text without leading and trailing Unicode white space. Bytes that are not UTF-8 are
// never white space.
std::string_view potong_spasi(std::string_view s);

// The first n characters (code points) of a UTF-8 text; a byte that begins no well-formed
// sequence counts as one character.
std::string_view awal_karakter(std::string_view s, std::size_t n);

}  // namespace kavreno::dasar
