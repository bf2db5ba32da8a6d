// The program's own JSON reader and writer for every file it writes (project files,
// result JSON, settings, history lines), over nlohmann::ordered_json in memory.
#pragma once

#include "dasar/errors.hpp"
#include "dasar/utf8.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project {

using Json = nlohmann::ordered_json;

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

// The rows of a long result table kept packed in a binary value, eight bytes a number in the
// machine's order, instead of a record per row: a grid of 20,000 circles then holds 640 kB
// rather than many megabytes. A writer with `baris_rapat` writes each as the list of records
// it stands for, a value that is not a finite number as null (as the result file writes
// every such number); any other binary value stays without a JSON form.
// A grid search: {"xc", "yc", "R", "F"} per circle.
inline constexpr std::uint8_t SUBTIPE_GRID = 0x47;
// The trials of a random search: {"xc", "yc", "R", "F", "entry", "exit"} per circle and
// {"polygon": [[x, y], ...], "F"} per polygon; an absent value is packed as NaN.
inline constexpr std::uint8_t SUBTIPE_PERCOBAAN = 0x54;
void tambah_percobaan_lingkaran(std::vector<std::uint8_t>& rows, double xc, double yc, double R, double F,
                                double entry, double exit);
void tambah_percobaan_poligon(std::vector<std::uint8_t>& rows, const std::vector<std::array<double, 2>>& polygon,
                              double F);
Json percobaan_rapat(std::vector<std::uint8_t> rows);
// Appends one row to a packed grid.
void tambah_baris_grid(std::vector<std::uint8_t>& rows, double xc, double yc, double R, double F);
// The packed grid as the value it stands for in a result record.
Json grid_rapat(std::vector<std::uint8_t> rows);
// The number of rows of a packed grid, and one of them.
std::size_t jumlah_baris_grid(const Json& packed);
std::array<double, 4> baris_grid(const Json& packed, std::size_t i);

struct OpsiTulis {
    // Spaces per nesting level, each member and element on a line of its own;
    // negative: the whole value on one line with ", " and ": " between items.
    int indent = 1;
    std::string_view akhir_baris = "\n";
    NonFinite non_finite = NonFinite::Token;
    KunciGarisBawah garis_bawah = KunciGarisBawah::Atas;
    // Packed rows (SUBTIPE_GRID, SUBTIPE_PERCOBAAN) are written as their lists of records.
    bool baris_rapat = false;
};

// The JSON text of a value. Integers in decimal digits, reals in the layout of
// teks_angka ("10.0", "1e-05"), so 18 and 18.0 stay apart. Strings are written as
// they are except the quotation mark, the backslash and the control characters below
// U+0020 (\" \\ \n \r \t \b \f, else \u00xx in lower-case hex). Empty records and
// lists are {} and []. No line end after the last line.
// A string that is not valid UTF-8, a binary value, or a non-finite number under
// NonFinite::Tolak raises TypeError before anything is returned.
std::string tulis_json(const Json& nilai, const OpsiTulis& opsi = {});
// The same text handed to `salur` in pieces of about 64 kB, in order, so that a long result
// is never held whole. A failure raised part way leaves the pieces already handed over.
void tulis_json_ke(const Json& nilai, const OpsiTulis& opsi, const std::function<void(std::string_view)>& salur);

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
Json baca_json(std::string_view teks, const OpsiBaca& opsi = {});

// Whether a byte string is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF), and the number of its characters: the base library's.
using dasar::jumlah_karakter;
using dasar::utf8_sah;

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogates).
void tambah_utf8(std::string& out, char32_t cp);

}  // namespace kavreno::project
