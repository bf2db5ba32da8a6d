/*
 * Turns a Json value into text and text back into a Json value. Writing runs through one recursive
 * writer that appends to a single string buffer; when an outlet is given, the buffer is handed
 * over and emptied as it fills, and otherwise it is returned whole. Reading first checks that the
 * bytes are UTF-8, then a recursive-descent parser walks a single cursor over the text and turns a
 * failure into an error with line and column. Long tables travel as packed doubles in a binary
 * value: the functions that append rows and the writer's code that unpacks them share a fixed
 * order of numbers, so a change on one side needs the same change on the other.
 */
#include "json_berkas.hpp"
#include "json_terkecil.hpp"

#include "teks_angka.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kavreno::project {

// ---------------------------------------------------------------- UTF-8

using dasar::panjang_utf8;

// The lead byte carries the top bits and each following byte six more: U+20AC takes the third
// branch and gives E2 82 AC. The range of cp is not checked here; the parser rejects surrogates
// before it calls this, and its largest escape pair gives U+10FFFF.
void tambah_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// ---------------------------------------------------------------- writer

namespace {

// Keeps a reference to the options and a pointer to the outlet, so both must outlive the writer. A
// level is the nesting depth of the value being written: its items go to level + 1 and its closing
// bracket back to level.
class Penulis {
public:
    explicit Penulis(const OpsiTulis& o, const std::function<void(std::string_view)>* s = nullptr)
        : opsi(o), salur(s) {}
    std::string out;
    // On one line: no blank after "," and ":".
    bool tanpa_spasi = false;

    void nilai(const Json& j, int level) {
        using T = Json::value_t;
        switch (j.type()) {
            case T::null: out += "null"; break;
            case T::boolean: out += j.get<bool>() ? "true" : "false"; break;
            case T::number_integer: out += teks_int(j.get<std::int64_t>()); break;
            case T::number_unsigned: out += teks_uint(j.get<std::uint64_t>()); break;
            case T::number_float: angka(j.get<double>()); break;
            case T::string: teks(j.get_ref<const std::string&>()); break;
            case T::array: daftar(j, level); break;
            case T::object: rekam(j, level); break;
            case T::binary:
                // Packed rows are recognised by their subtype and unpacked when baris_rapat is
                // set. Without that option, or with another subtype, control falls through to the
                // TypeError below.
                if (opsi.baris_rapat && j.get_binary().has_subtype() && j.get_binary().subtype() == SUBTIPE_GRID) {
                    grid(j, level);
                    break;
                }
                if (opsi.baris_rapat && j.get_binary().has_subtype() &&
                    j.get_binary().subtype() == SUBTIPE_PERCOBAAN) {
                    percobaan(j, level);
                    break;
                }
                [[fallthrough]];
            default: throw kavreno::TypeError("A value of this kind has no JSON form.");
        }
    }

    // Hands what is written so far to the outlet once it is long enough.
    void alirkan(bool semua) {
        // With no outlet this does nothing and the text stays in out. A piece can be longer than
        // 64 kB, since the size is looked at between items and not at each append.
        if (salur && (semua || out.size() >= (std::size_t{1} << 16))) {
            (*salur)(out);
            out.clear();
        }
    }

private:
    const OpsiTulis& opsi;
    const std::function<void(std::string_view)>* salur;

    // A packed grid, written exactly as its list of records would be.
    void grid(const Json& j, int level) {
        // The empty case is settled first, because the code below would otherwise put the closing
        // bracket on a line of its own.
        const std::size_t n = jumlah_baris_grid(j);
        if (n == 0) {
            out += "[]";
            return;
        }
        // The keys as teks writes them (plain ASCII: nothing to escape), with their ": ".
        static constexpr std::string_view KUNCI[4] = {"\"xc\": ", "\"yc\": ", "\"R\": ", "\"F\": "};
        // The rows of one centre share xc and yc and the radii repeat from centre to centre:
        // the text of a value met a little earlier in its column is written again as it was.
        std::array<IngatAngka, 3> ingat;
        out.push_back('[');
        // The separators, keys and closing of a row are the same text in every row but the
        // first one's opening: they are written once here and copied for each row.
        auto teks_dari = [this](auto tulis) {
            std::string simpan;
            std::swap(simpan, out);
            tulis();
            std::swap(simpan, out);
            return simpan;
        };
        // The first row has no comma before it, hence two openings: p = true suppresses the comma,
        // p = false writes it.
        const std::string buka_pertama = teks_dari([&] {
            bool p = true;
            pemisah(p, level + 1);
            out.push_back('{');
        });
        const std::string buka = teks_dari([&] {
            bool p = false;
            pemisah(p, level + 1);
            out.push_back('{');
        });
        std::array<std::string, 4> kunci;
        for (int k = 0; k < 4; ++k)
            kunci[static_cast<std::size_t>(k)] = teks_dari([&] {
                // pemisah wants to know whether this is the first member of the row; that is so
                // for k == 0 alone, so the other three keys begin with a comma.
                bool p = k == 0;
                pemisah(p, level + 2);
                out += KUNCI[k];
            });
        const std::string tutup = teks_dari([&] { penutup(level + 1, '}'); });
        // A row of finite coordinates is put together in one piece and appended once: its
        // longest form is the longer opening, the keys, the closing and four numbers.
        std::size_t maks = std::max(buka_pertama.size(), buka.size()) + tutup.size() + 4 * TEKS_ANGKA_MAKS;
        for (const std::string& k : kunci) maks += k.size();
        std::vector<char> ruang(maks);
        for (std::size_t i = 0; i < n; ++i) {
            const std::array<double, 4> b = baris_grid(j, i);
            // The fast path needs finite coordinates, because the buffer has no room reckoned for
            // the words angka may write and angka appends to out, not to ruang. F may be
            // non-finite here, since it then becomes null.
            if (std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2])) {
                char* o = ruang.data();
                // Copies a fragment to o and moves o past it, so o marks the end of the row built
                // so far.
                auto taruh = [&o](std::string_view t) {
                    std::memcpy(o, t.data(), t.size());
                    o += t.size();
                };
                taruh(i == 0 ? buka_pertama : buka);
                for (std::size_t k = 0; k < 3; ++k) {
                    taruh(kunci[k]);
                    taruh(ingat[k].teks(b[k]));
                }
                taruh(kunci[3]);
                if (std::isfinite(b[3]))
                    o = tulis_angka(b[3], o);
                else
                    taruh("null");
                taruh(tutup);
                out.append(ruang.data(), o);
                alirkan(false);
                continue;
            }
            // Reached when a coordinate is not finite. Such a coordinate goes through angka and
            // follows opsi.non_finite, which may throw, while a non-finite F is null under every
            // setting.
            out += i == 0 ? buka_pertama : buka;
            for (int k = 0; k < 4; ++k) {
                out += kunci[static_cast<std::size_t>(k)];
                const double v = b[static_cast<std::size_t>(k)];
                if (k == 3 && !std::isfinite(v))
                    out += "null";
                else if (k < 3 && std::isfinite(v))
                    out += ingat[static_cast<std::size_t>(k)].teks(v);
                else
                    angka(v);
            }
            out += tutup;
            alirkan(false);
        }
        penutup(level, ']');
    }

    // The texts of the last few finite values of one column, by their bits. The rows of a
    // centre repeat its coordinates, so the value asked last is tried first; the centre
    // rows of a grid are fewer than N, so every centre ordinate is written once.
    class IngatAngka {
    public:
        // Compares bit patterns and not values, so 0.0 and -0.0 stay separate entries and keep
        // their own texts. The returned reference points into the cache and holds until its slot
        // is reused, so callers copy the text at once.
        const std::string& teks(double v) {
            const std::uint64_t bit = std::bit_cast<std::uint64_t>(v);
            if (isi_ > 0 && kunci_[terakhir_] == bit) return teks_[terakhir_];
            for (std::size_t k = 0; k < isi_; ++k)
                if (kunci_[k] == bit) {
                    terakhir_ = k;
                    return teks_[k];
                }
            // A new value takes the next slot in a ring: the first 64 fill the slots in turn and
            // the 65th replaces the one in slot 0. isi_ stops at N, so the search above never
            // looks at a slot that was not filled.
            const std::size_t k = berikut_;
            berikut_ = (berikut_ + 1) % N;
            if (isi_ < N) ++isi_;
            kunci_[k] = bit;
            terakhir_ = k;
            char b[TEKS_ANGKA_MAKS];
            teks_[k].assign(b, tulis_angka(v, b));
            return teks_[k];
        }

    private:
        static constexpr std::size_t N = 64;
        std::array<std::uint64_t, N> kunci_{};
        std::array<std::string, N> teks_;
        std::size_t isi_ = 0, berikut_ = 0, terakhir_ = 0;
    };

    // Packed trials of a random search, each written through a record of its own that lives
    // only while it is written.
    void percobaan(const Json& j, int level) {
        // The buffer is a run of doubles in which trials have different lengths. A leading 0 marks
        // a circle of 7 numbers; another value marks a polygon of 3 + 2m numbers: mark, point
        // count m, F, then the x, y pairs. A triangle thus takes 9 numbers, and i moves on by 9.
        const auto& b = j.get_binary();
        const std::size_t n = b.size() / sizeof(double);
        const auto d = [&](std::size_t i) {
            // Each read is checked, since the length of a trial is known only from its own
            // contents. When streaming, earlier pieces may already have been handed over by the
            // time this throws.
            if (i >= n) throw kavreno::TypeError("A packed list of trials is cut short.");
            double v;
            // Copied bytewise because the byte buffer promises no alignment for a double.
            std::memcpy(&v, b.data() + i * sizeof v, sizeof v);
            return v;
        };
        const auto atau_null = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
        if (n == 0) {
            out += "[]";
            return;
        }
        out.push_back('[');
        bool pertama = true;
        for (std::size_t i = 0; i < n;) {
            Json r = Json::object();
            if (d(i) == 0.0) {
                r["xc"] = atau_null(d(i + 1));
                r["yc"] = atau_null(d(i + 2));
                r["R"] = atau_null(d(i + 3));
                r["F"] = atau_null(d(i + 4));
                r["entry"] = atau_null(d(i + 5));
                r["exit"] = atau_null(d(i + 6));
                i += 7;
            } else {
                const double m = d(i + 1);
                // Written as a negated range so that NaN is refused as well. It must precede the
                // cast, as converting a negative or huge double to size_t is undefined, and it
                // keeps the arithmetic on titik small.
                if (!(m >= 0 && m <= static_cast<double>(n))) throw kavreno::TypeError("A packed list of trials is damaged.");
                const std::size_t titik = static_cast<std::size_t>(m);
                Json pts = Json::array();
                for (std::size_t k = 0; k < titik; ++k)
                    pts.push_back(Json::array({atau_null(d(i + 3 + 2 * k)), atau_null(d(i + 4 + 2 * k))}));
                r["polygon"] = std::move(pts);
                r["F"] = atau_null(d(i + 2));
                i += 3 + 2 * titik;
            }
            pemisah(pertama, level + 1);
            nilai(r, level + 1);
            alirkan(false);
        }
        penutup(level, ']');
    }

    void angka(double v) {
        if (std::isfinite(v)) {
            char b[TEKS_ANGKA_MAKS];
            out.append(b, tulis_angka(v, b));
            return;
        }
        // JSON itself has no non-finite numbers, so the option decides: a bare word that baca_json
        // accepts by default, null, or an error.
        switch (opsi.non_finite) {
            case NonFinite::Token: out += std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"); break;
            case NonFinite::Null: out += "null"; break;
            case NonFinite::Tolak: throw kavreno::TypeError("Out of range float values are not JSON compliant.");
        }
    }

    void teks(const std::string& s) {
        // The whole text is checked before its opening quote is written. The loop can therefore
        // copy bytes from 0x80 up unchanged.
        if (!utf8_sah(s)) throw kavreno::TypeError("A text of the document is not valid UTF-8.");
        static constexpr char HEX[] = "0123456789abcdef";
        out.push_back('"');
        std::size_t sejak = 0;
        for (char ch : s) {
            // A long text is handed on in chunks too, when the writer streams.
            if (salur && ++sejak == (std::size_t{1} << 16)) {
                sejak = 0;
                // The count is of input bytes and ignores character borders, so a piece may end
                // inside a multi-byte character. An outlet has to treat the pieces as bytes to be
                // joined, not as separate texts.
                alirkan(false);
            }
            // Where char is signed, bytes from 0x80 up would be negative and pass the c < 0x20
            // test; the unsigned copy prevents that.
            unsigned char c = static_cast<unsigned char>(ch);
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out.push_back(HEX[c >> 4]);
                        out.push_back(HEX[c & 0xF]);
                    } else {
                        out.push_back(ch);
                    }
            }
        }
        out.push_back('"');
    }

    // Must not be called with a negative indent, which the cast would turn into an enormous count;
    // pemisah and penutup test for it first. Level 2 at indent 2 gives 4 blanks.
    void baris_baru(int level) {
        out += opsi.akhir_baris;
        out.append(static_cast<std::size_t>(level) * static_cast<std::size_t>(opsi.indent), ' ');
    }

    void daftar(const Json& j, int level) {
        if (j.empty()) {
            out += "[]";
            return;
        }
        out.push_back('[');
        bool pertama = true;
        for (const Json& e : j) {
            pemisah(pertama, level + 1);
            nilai(e, level + 1);
            alirkan(false);
        }
        penutup(level, ']');
    }

    // level is that of the record holding the key. With {"_a": 1, "b": {"_c": 2}}, Atas drops _a
    // and keeps _c, and Semua drops both. A record inside a top-level list is at level 1, so Atas
    // keeps all its keys.
    bool lewati(const std::string& k, int level) const {
        if (k.empty() || k[0] != '_') return false;
        return opsi.garis_bawah == KunciGarisBawah::Semua || (opsi.garis_bawah == KunciGarisBawah::Atas && level == 0);
    }

    void rekam(const Json& j, int level) {
        // Looks ahead for one key that will be written, so that a record whose keys are all left
        // out comes out as {} just like an empty one.
        bool ada = false;
        for (const auto& [k, v] : j.items())
            if (!lewati(k, level)) {
                ada = true;
                break;
            }
        if (!ada) {
            out += "{}";
            return;
        }
        out.push_back('{');
        bool pertama = true;
        for (const auto& [k, v] : j.items()) {
            // Skipped before pemisah is called, so a left-out key leaves no comma behind and the
            // next key can still count as the first.
            if (lewati(k, level)) continue;
            pemisah(pertama, level + 1);
            teks(k);
            if (opsi.indent < 0 && tanpa_spasi)
                out.push_back(':');
            else
                out += ": ";
            nilai(v, level + 1);
        }
        penutup(level, '}');
    }

    // Writes what stands before an item and clears pertama itself, so callers need not. The list
    // of 1 and 2 becomes [1, 2] on one line, [1,2] with tanpa_spasi, and with an indent each item
    // starts a new line after the comma.
    void pemisah(bool& pertama, int level) {
        if (!pertama) out.push_back(',');
        if (opsi.indent >= 0) {
            baris_baru(level);
        } else if (!pertama && !tanpa_spasi) {
            out.push_back(' ');
        }
        pertama = false;
    }

    void penutup(int level, char c) {
        if (opsi.indent >= 0) baris_baru(level);
        out.push_back(c);
    }
};

}  // namespace

std::string tulis_json(const Json& nilai, const OpsiTulis& opsi) {
    Penulis p(opsi);
    p.nilai(nilai, 0);
    // out is a member and not a local variable, so without the move the whole text would be
    // copied.
    return std::move(p.out);
}

void tulis_json_ke(const Json& nilai, const OpsiTulis& opsi, const std::function<void(std::string_view)>& salur) {
    Penulis p(opsi, &salur);
    p.nilai(nilai, 0);
    // Hands over the rest, which is below the 64 kB threshold or was added after the last piece;
    // without this call the end of the text would be lost. An exception in nilai skips it.
    p.alirkan(true);
}

// Appends 32 bytes in the order xc, yc, R, F, which baris_grid reads back and the writer pairs
// with its keys by position.
void tambah_baris_grid(std::vector<std::uint8_t>& rows, double xc, double yc, double R, double F) {
    const double v[4] = {xc, yc, R, F};
    const auto* b = reinterpret_cast<const std::uint8_t*>(v);
    rows.insert(rows.end(), b, b + sizeof v);
}

namespace {

void tambah_angka(std::vector<std::uint8_t>& rows, double v) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    rows.insert(rows.end(), b, b + sizeof v);
}

}  // namespace

void tambah_percobaan_lingkaran(std::vector<std::uint8_t>& rows, double xc, double yc, double R, double F,
                                double entry, double exit) {
    // The leading 0.0 is the mark by which the writer knows a circle; the six numbers after it
    // must stay in the order in which the writer reads them.
    for (const double v : {0.0, xc, yc, R, F, entry, exit}) tambah_angka(rows, v);
}

void tambah_percobaan_poligon(std::vector<std::uint8_t>& rows, const std::vector<std::array<double, 2>>& polygon,
                              double F) {
    // Mark, point count and F come before the points, so the writer knows the length of the trial
    // before it reads a point.
    tambah_angka(rows, 1.0);
    tambah_angka(rows, static_cast<double>(polygon.size()));
    tambah_angka(rows, F);
    for (const auto& t : polygon) {
        tambah_angka(rows, t[0]);
        tambah_angka(rows, t[1]);
    }
}

// The buffer is taken by value and moved on, so a caller that moves it in has its bytes handed
// over without a copy. The subtype is what later leads the writer to the right unpacking.
Json percobaan_rapat(std::vector<std::uint8_t> rows) { return Json::binary(std::move(rows), SUBTIPE_PERCOBAAN); }

Json grid_rapat(std::vector<std::uint8_t> rows) {
    return Json::binary(std::move(rows), SUBTIPE_GRID);
}

// A row is four doubles, 32 bytes, and the division drops an incomplete last row: 96 bytes and 100
// bytes both give 3.
std::size_t jumlah_baris_grid(const Json& packed) { return packed.get_binary().size() / (4 * sizeof(double)); }

// i is not checked against the size; it must be below jumlah_baris_grid(packed).
std::array<double, 4> baris_grid(const Json& packed, std::size_t i) {
    std::array<double, 4> b{};
    std::memcpy(b.data(), packed.get_binary().data() + i * sizeof b, sizeof b);
    return b;
}

// ---------------------------------------------------------------- reader

JsonGalat::JsonGalat(Jenis jenis, std::size_t baris, std::size_t kolom, const std::string& pesan)
    : kavreno::Error(pesan), jenis_(jenis), baris_(baris), kolom_(kolom) {}

namespace {

// The cursor i is shared by all the parsing methods: each starts with i on the first character of
// its item and leaves it just past the last. The text and the options are only referred to, so
// they must outlive the parser. The text must already be valid UTF-8, since strings are copied out
// of it unchecked.
class Pengurai {
public:
    Pengurai(std::string_view t, const OpsiBaca& o) : s(t), opsi(o) {}

    Json baca() {
        if (opsi.lewati_bom && s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
        spasi();
        Json v = nilai(0);
        spasi();
        if (i != s.size()) gagal("Extra data");
        return v;
    }

    [[noreturn]] void gagal(const std::string& pesan) const { gagal_di(i, pesan); }

    [[noreturn]] void gagal_di(std::size_t pos, const std::string& pesan) const {
        std::size_t baris = 1, awal = 0;
        for (std::size_t k = 0; k < pos && k < s.size(); ++k) {
            if (s[k] == '\r') {
                if (k + 1 < pos && s[k + 1] == '\n') ++k;
                ++baris;
                awal = k + 1;
            } else if (s[k] == '\n') {
                ++baris;
                awal = k + 1;
            }
        }
        std::size_t kolom = pos - awal + 1;
        throw JsonGalat(JsonGalat::Jenis::Sintaks, baris, kolom,
                        pesan + ": line " + teks_uint(baris) + " column " + teks_uint(kolom));
    }

private:
    std::string_view s;
    const OpsiBaca& opsi;
    std::size_t i = 0;
    bool bulat_besar_ = false;  // the last number read was an integer beyond 64 bits

public:
    // When set: whether the top-level member kunci_bulat_besar was written as an integer too
    // large for 64 bits.
    std::string_view kunci_bulat_besar;
    // Owned by the caller; null switches the watching off.
    bool* pantau_bulat_besar = nullptr;

private:

    void spasi() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }

    // Near the end substr returns a shorter piece, which compares unequal, so this does not read
    // past the text. It matches a prefix only: in "nullx" the null is read and the x is refused by
    // whoever looks at the next character.
    bool cocok(std::string_view kata) const { return s.substr(i, kata.size()) == kata; }

    // dalam is the depth of the container around this value, 0 at the top; a record or list found
    // here is one deeper.
    Json nilai(int dalam) {
        if (i >= s.size()) gagal("Expecting value");
        char c = s[i];
        switch (c) {
            case '"': return Json(teks());
            case '{': return rekam(dalam + 1);
            case '[': return daftar(dalam + 1);
            default: break;
        }
        if (cocok("null")) {
            i += 4;
            return Json(nullptr);
        }
        if (cocok("true")) {
            i += 4;
            return Json(true);
        }
        if (cocok("false")) {
            i += 5;
            return Json(false);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            // Must come before angka, which demands a digit after the minus sign. With non_finite
            // off, "-Infinity" goes to angka and fails there.
            if (c == '-' && opsi.non_finite && cocok("-Infinity")) {
                i += 9;
                return Json(-HUGE_VAL);
            }
            return angka();
        }
        if (opsi.non_finite && cocok("NaN")) {
            i += 3;
            return Json(std::nan(""));
        }
        if (opsi.non_finite && cocok("Infinity")) {
            i += 8;
            return Json(HUGE_VAL);
        }
        gagal("Expecting value");
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    Json angka() {
        std::size_t awal = i;
        if (s[i] == '-') ++i;
        if (i >= s.size() || !digit(s[i])) gagal_di(awal, "Expecting value");
        // A leading zero ends the integer part, so "01" is read as 0 and the 1 left over makes the
        // caller fail.
        if (s[i] == '0') {
            ++i;
        } else {
            while (i < s.size() && digit(s[i])) ++i;
        }
        bool bulat = true;
        // The point is taken only with a digit after it; "1." is read as 1 and the point is left
        // for the caller to refuse.
        if (i + 1 < s.size() && s[i] == '.' && digit(s[i + 1])) {
            bulat = false;
            i += 2;
            while (i < s.size() && digit(s[i])) ++i;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            // k looks ahead while i stays put, so an exponent without digits, as in "1e+", is not
            // swallowed.
            std::size_t k = i + 1;
            if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
            if (k < s.size() && digit(s[k])) {
                bulat = false;
                i = k;
                while (i < s.size() && digit(s[i])) ++i;
            }
        }
        std::string_view tok = s.substr(awal, i - awal);
        if (bulat) {
            if (auto v = baca_int(tok)) return Json(*v);
            // The unsigned attempt covers what is too large for int64 but fits uint64:
            // 18446744073709551615 is still an integer, 18446744073709551616 falls through to a
            // double. A negative number skips it.
            if (tok[0] != '-') {
                std::uint64_t u = 0;
                auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), u);
                if (ec == std::errc() && p == tok.data() + tok.size()) return Json(u);
            }
            bulat_besar_ = true;
        }
        auto v = baca_angka(tok);
        if (!v) gagal_di(awal, "Expecting value");
        return Json(*v);
    }

    // pos is the first of the four digits, and errors point at the u before it. Each digit shifts
    // the value by four bits: 00e9 gives 14 * 16 + 9 = 233.
    unsigned hex4(std::size_t pos) const {
        if (pos + 4 > s.size()) gagal_di(pos - 1, "Invalid \\uXXXX escape");
        unsigned v = 0;
        for (std::size_t k = pos; k < pos + 4; ++k) {
            char c = s[k];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else gagal_di(pos - 1, "Invalid \\uXXXX escape");
        }
        return v;
    }

    std::string teks() {
        // Kept so that an unterminated string is reported at its opening quote and not at the end
        // of the text.
        std::size_t awal = i;
        ++i;  // opening quote
        std::string out;
        while (true) {
            if (i >= s.size()) gagal_di(awal, "Unterminated string starting at");
            char c = s[i];
            unsigned char u = static_cast<unsigned char>(c);
            if (c == '"') {
                ++i;
                return out;
            }
            if (u < 0x20) gagal("Invalid control character at");
            if (c != '\\') {
                // The run up to the next quote, escape or control character in one piece: a
                // long text is built in one allocation, not grown (and copied) step by step.
                std::size_t j = i + 1;
                while (j < s.size() && s[j] != '"' && s[j] != '\\' && static_cast<unsigned char>(s[j]) >= 0x20) ++j;
                out.append(s, i, j - i);
                i = j;
                continue;
            }
            if (i + 1 >= s.size()) gagal_di(awal, "Unterminated string starting at");
            char e = s[i + 1];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    unsigned cp = hex4(i + 2);
                    // The cursor stays on the backslash until the whole escape, or pair of
                    // escapes, is accepted, so surrogate errors point at its start.
                    std::size_t lanjut = i + 6;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (lanjut + 1 < s.size() && s[lanjut] == '\\' && s[lanjut + 1] == 'u') {
                            unsigned lo = hex4(lanjut + 2);
                            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400
                                // + 0x200 = U+1F600.
                                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                                lanjut += 6;
                            } else {
                                gagal("Unpaired surrogate escape at");
                            }
                        } else {
                            gagal("Unpaired surrogate escape at");
                        }
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        gagal("Unpaired surrogate escape at");
                    }
                    tambah_utf8(out, static_cast<char32_t>(cp));
                    i = lanjut;
                    // i already stands behind the escape, so the step of 2 for the short escapes
                    // must be skipped.
                    continue;
                }
                default: gagal("Invalid \\escape");
            }
            i += 2;
        }
    }

    void masuk(int dalam) const {
        // Bounds the recursion, and with it the use of the stack. The test runs before the bracket
        // is consumed, so the error points at it. With the default limit, depth 512 passes and 513
        // fails.
        if (dalam > opsi.kedalaman_maks) gagal("Nesting too deep");
    }

    Json daftar(int dalam) {
        masuk(dalam);
        ++i;
        Json arr = Json::array();
        spasi();
        if (i < s.size() && s[i] == ']') {
            ++i;
            return arr;
        }
        while (true) {
            spasi();
            // After a comma the loop comes back here and needs a value, so "[1,]" fails with
            // "Expecting value".
            arr.push_back(nilai(dalam));
            spasi();
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == ']') {
                ++i;
                return arr;
            }
            gagal("Expecting ',' delimiter");
        }
    }

    Json rekam(int dalam) {
        masuk(dalam);
        ++i;
        Json obj = Json::object();
        spasi();
        if (i < s.size() && s[i] == '}') {
            ++i;
            return obj;
        }
        // The members are gathered apart and moved into the record once, at its final size:
        // ordered_json's insertion searches linearly, which a file of many keys would turn
        // quadratic, and its vector copies every value it holds each time it grows (a member
        // with a const key cannot be moved), so a long list read before the other keys of
        // its record would be copied whole again and again.
        std::vector<std::pair<std::string, Json>> isi;
        std::unordered_map<std::string, std::size_t> posisi;
        const auto selesai = [&] {
            // ordered_json keeps a record in a class derived from this vector, and appending to
            // the base skips the search for an equal key. That is sound because posisi has already
            // made the keys unique.
            auto& tujuan = static_cast<std::vector<std::pair<const std::string, Json>>&>(obj.get_ref<Json::object_t&>());
            tujuan.reserve(isi.size());
            for (auto& [k, v] : isi) tujuan.emplace_back(std::move(k), std::move(v));
            // obj is captured by reference, so a plain return would copy the finished record.
            return std::move(obj);
        };
        while (true) {
            spasi();
            // Also reached after a comma, which is why a trailing comma in a record is refused.
            if (i >= s.size() || s[i] != '"') gagal("Expecting property name enclosed in double quotes");
            std::string k = teks();
            spasi();
            if (i >= s.size() || s[i] != ':') gagal("Expecting ':' delimiter");
            ++i;
            spasi();
            // Cleared so that an earlier number cannot count for this member. Numbers nested in
            // the value may set it again, hence the is_number_float test below: a list holding a
            // huge integer does not count, the huge integer itself does.
            bulat_besar_ = false;
            Json v = nilai(dalam);
            // Depth 1 is the outermost record alone. For a repeated key the last one decides, as
            // it does for the value.
            if (dalam == 1 && pantau_bulat_besar && k == kunci_bulat_besar)
                *pantau_bulat_besar = bulat_besar_ && v.is_number_float();
            // k is copied into the index here, so it can then be moved into isi.
            auto [it, baru] = posisi.try_emplace(k, isi.size());
            if (baru) isi.emplace_back(std::move(k), std::move(v));
            else isi[it->second].second = std::move(v);
            spasi();
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == '}') {
                ++i;
                return selesai();
            }
            gagal("Expecting ',' delimiter");
        }
    }
};

}  // namespace

namespace {

Json baca_dipantau(std::string_view teks, const OpsiBaca& opsi, std::string_view kunci, bool* bulat_besar) {
    if (!utf8_sah(teks)) {
        // Steps from character to character to find the offset for the message; a length of 0
        // marks the first malformed sequence. The error carries line and column 0, as no position
        // in lines is worked out.
        std::size_t i = 0;
        while (i < teks.size()) {
            std::size_t k = panjang_utf8(teks, i);
            if (k == 0) break;
            i += k;
        }
        throw JsonGalat(JsonGalat::Jenis::BukanUtf8, 0, 0,
                        "The text is not valid UTF-8 (byte " + teks_uint(i) + ").");
    }
    Pengurai p(teks, opsi);
    p.kunci_bulat_besar = kunci;
    p.pantau_bulat_besar = bulat_besar;
    return p.baca();
}

}  // namespace

Json baca_json(std::string_view teks, const OpsiBaca& opsi) { return baca_dipantau(teks, opsi, {}, nullptr); }

Json baca_json_pantau(std::string_view teks, std::string_view kunci, bool& bulat_besar) {
    // Set beforehand, so the answer is false when the key does not occur or the top value is no
    // record. A number written as 1e30 also leaves it false, because it has an exponent.
    bulat_besar = false;
    return baca_dipantau(teks, OpsiBaca{}, kunci, &bulat_besar);
}

// opsi is a copy, so forcing the one-line form does not touch the caller's options; the other
// settings, such as which keys are left out, still apply.
std::string tulis_json_terkecil(const Json& nilai, OpsiTulis opsi) {
    opsi.indent = -1;
    Penulis p(opsi);
    p.tanpa_spasi = true;
    p.nilai(nilai, 0);
    return std::move(p.out);
}

}  // namespace kavreno::project
