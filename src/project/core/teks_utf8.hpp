// Text helpers for what users type and other processes write: the base library's UTF-8
// decoding, trimming and cutting by characters, and values as text.
#pragma once

#include "dasar/utf8.hpp"
#include "json_berkas.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace kavreno::project {

// The UTF-8 helpers of the base library, under the names the project layer uses.
using dasar::awal_karakter;
using dasar::potong_spasi;
using dasar::spasi_unicode;
using dasar::utf8_ganti;

// The text form of a JSON value as the program shows a value it did not write itself:
// a string as it stands, numbers as in the files ("5", "1.5", "1e-05", "nan", "inf"),
// "True", "False", "None", and lists and records as one-line JSON.
std::string teks_nilai(const Json& v);

}  // namespace kavreno::project
