// The project file's own two needs of the JSON text beyond the common writer and reader: the
// smallest text of a value, and telling an integer too large for 64 bits from a real number.
#pragma once

#include "json_berkas.hpp"

#include <string>
#include <string_view>

namespace kavreno::project {

// tulis_json on one line (the indent of `opsi` ignored) with nothing between the items but
// "," and ":": the smallest text of the value, which baca_json reads back alike.
std::string tulis_json_terkecil(const Json& nilai, OpsiTulis opsi);

// baca_json with the default options that also tells whether the member `kunci` of the
// top-level record was written as an integer beyond 64 bits (read, as every such number,
// as the nearest double).
Json baca_json_pantau(std::string_view teks, std::string_view kunci, bool& bulat_besar);

}  // namespace kavreno::project
