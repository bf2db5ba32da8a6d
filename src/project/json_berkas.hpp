// The program's own JSON reader and writer for every file it writes (project files,
// result JSON, settings, history lines), over nlohmann::ordered_json in memory.
#pragma once

#include "engine/errors.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace kavreno::project {

using Dok = nlohmann::ordered_json;

// How a writer treats NaN and the infinities.
enum class NonFinite {
    Token,  // the bare words NaN, Infinity and -Infinity (read back by baca_json)
    Null,   // null
    Tolak,  // a TypeError: the format has no form for them
};

// Which keys beginning with "_" are left out.
enum class KunciGarisBawah {
    Tulis,  // every key is written
    Atas,   // members of the top-level object only
    Semua,  // at every level
};

struct OpsiTulis {
    // Spaces per nesting level, each member and element on a line of its own;
    // negative: the whole value on one line with ", " and ": " between items.
    int indent = 1;
    std::string_view akhir_baris = "\n";
    NonFinite non_finite = NonFinite::Token;
    KunciGarisBawah garis_bawah = KunciGarisBawah::Atas;
};

// The JSON text of a value. Integers in decimal digits, reals in the layout of
// teks_angka ("10.0", "1e-05"), so 18 and 18.0 stay apart. Strings are written as
// they are except the quotation mark, the backslash and the control characters below
// U+0020 (\" \\ \n \r \t \b \f, else \u00xx in lower-case hex). Empty records and
// lists are {} and []. No line end after the last line.
// A string that is not valid UTF-8, a binary value, or a non-finite number under
// NonFinite::Tolak raises TypeError before anything is returned.
std::string tulis_json(const Dok& nilai, const OpsiTulis& opsi = {});

struct OpsiBaca {
    bool non_finite = true;      // accept NaN, Infinity and -Infinity
    bool lewati_bom = true;      // skip one leading byte-order mark
    int kedalaman_maks = 512;    // deepest nesting of records and lists
};

// A text that cannot be read: bytes that are not UTF-8, or a syntax error (an empty
// text, a truncated one and nesting beyond the limit included) at a 1-based line,
// where CR LF, LF and a lone CR each end a line.
class JsonGalat : public kavreno::Error {
public:
    enum class Jenis { BukanUtf8, Sintaks };
    JsonGalat(Jenis jenis, std::size_t baris, std::size_t kolom, const std::string& pesan);
    Jenis jenis() const noexcept { return jenis_; }
    std::size_t baris() const noexcept { return baris_; }
    std::size_t kolom() const noexcept { return kolom_; }

private:
    Jenis jenis_;
    std::size_t baris_;
    std::size_t kolom_;
};

// One JSON value (RFC 8259, strict: no comments, no trailing commas, no control
// characters inside strings, no lone surrogate escapes) from the whole text; raises
// JsonGalat. The whole text is checked to be UTF-8 before it is parsed.
// Numbers without fraction and exponent are integers (int64, else uint64, else the
// nearest double); all others doubles, +-infinity beyond the double range.
// A key given twice in one record keeps its first position and takes the last value.
Dok baca_json(std::string_view teks, const OpsiBaca& opsi = {});

// Whether a byte string is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool utf8_sah(std::string_view s);

// The number of characters (code points) of a UTF-8 text; each byte that does not
// begin a well-formed sequence counts as one.
std::size_t jumlah_karakter(std::string_view s);

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogates).
void tambah_utf8(std::string& out, char32_t cp);

}  // namespace kavreno::project
