// Byte-text helpers for every layer: trimming a given set of ASCII characters, a field of
// separated values, and a word quoted with the one quotation mark it does not hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavreno::dasar {

// The ASCII white space of the C locale: blank, tab, line feed, vertical tab, form feed,
// carriage return. (Unicode white space: potong_spasi in dasar/utf8.hpp.)
inline constexpr std::string_view SPASI_ASCII = " \t\n\v\f\r";

// The text without the leading and trailing characters that belong to `tepi`.
std::string potong_tepi(std::string_view s, std::string_view tepi = SPASI_ASCII);

// One field of separated values: unchanged, or enclosed in double quotes (each double quote
// inside doubled) when it holds the separator (a non-empty one), a double quote, a carriage
// return or a line feed.
std::string medan_csv(std::string_view medan, std::string_view sep);

// The text enclosed in double quotes when it holds none, else in single quotes when it holds
// none of those; nothing when it holds both.
std::optional<std::string> kutip_tunggal(std::string_view t);

// A path as one word of the command language (for the command history): quoted as
// kutip_tunggal quotes it, or as it stands when it holds both quotation marks.
std::string kata_jalur(std::string_view path);

}  // namespace kavreno::dasar
