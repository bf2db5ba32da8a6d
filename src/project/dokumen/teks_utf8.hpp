// Text helpers for what users type and other processes write: UTF-8 decoding with
// replacement, Unicode white-space trimming, cutting by characters, values as text.
#pragma once

#include "json_berkas.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace kavreno::project {

// The bytes as well-formed UTF-8: every maximal ill-formed subsequence (a byte that
// cannot begin a sequence, or the valid start of a sequence cut short) becomes one
// U+FFFD, the way a strict decoder that replaces errors reads it.
std::string utf8_ganti(std::string_view bytes);

// Whether a code point is white space: the ASCII blanks and separators (tab to carriage
// return, U+001C to U+001F, space), U+0085, the no-break space and the other Unicode
// space separators, and the line and paragraph separators.
bool spasi_unicode(char32_t cp);

// The text without leading and trailing Unicode white space. Bytes that are not UTF-8
// are never white space.
std::string_view potong_spasi(std::string_view s);

// The first n characters (code points) of a UTF-8 text; a byte that begins no
// well-formed sequence counts as one character.
std::string_view awal_karakter(std::string_view s, std::size_t n);

// The text form of a JSON value as the program shows a value it did not write itself:
// a string as it stands, numbers as in the files ("5", "1.5", "1e-05", "nan", "inf"),
// "True", "False", "None", and lists and records as one-line JSON.
std::string teks_nilai(const Dok& v);

}  // namespace kavreno::project
