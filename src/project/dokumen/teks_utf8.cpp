/*
 * Reads UTF-8 one sequence at a time and builds replacement, trimming and cutting on that single
 * step. The functions that walk a text advance by what urutan_di reports, which is at least one
 * byte, so their loops end on malformed input too. The trimming and cutting functions return views
 * into the caller's text, which must outlive them.
 */
#include "teks_utf8.hpp"

#include "angka.hpp"

namespace kavreno::project {

namespace {

struct Urutan {
    std::size_t panjang;  // bytes of the well-formed sequence, or of the ill-formed part to replace
    char32_t cp;          // the code point, when well-formed
    bool sah;
};

// The sequence at s[i]: a well-formed one, or the maximal ill-formed part (at least one byte).
Urutan urutan_di(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return {1, c, true};
    std::size_t perlu;
    // The second byte has a narrower range after four lead bytes: E0 and F0 would otherwise admit
    // overlong forms, ED the surrogates, and F4 values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        perlu = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        perlu = 3;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        perlu = 4;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5 to FF cannot begin a sequence, so one byte is consumed
        // alone.
        return {1, 0, false};
    }
    std::size_t k = 1;
    for (; k < perlu && i + k < s.size(); ++k) {
        const unsigned char d = b(i + k);
        const bool cocok = k == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
        if (!cocok) break;
        // Six payload bits are added per byte: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        cp = (cp << 6) | (d & 0x3F);
    }
    if (k == perlu) return {perlu, cp, true};
    // The byte that broke the sequence is not counted. In E2 82 41 the length is 2, so the "A" is
    // read next as its own character.
    return {k, 0, false};
}

}  // namespace

std::string utf8_ganti(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Urutan u = urutan_di(bytes, i);
        if (u.sah)
            out.append(bytes.substr(i, u.panjang));
        else
            out += "\xEF\xBF\xBD";
        i += u.panjang;
    }
    return out;
}

bool spasi_unicode(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 ||
           cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

std::string_view potong_spasi(std::string_view s) {
    // Leading white space.
    std::size_t awal = 0;
    while (awal < s.size()) {
        const Urutan u = urutan_di(s, awal);
        if (!u.sah || !spasi_unicode(u.cp)) break;
        awal += u.panjang;
    }
    // The end of the last character that is not white space.
    std::size_t akhir = awal, i = awal;
    // Scans forward because sequences can be decoded only from their first byte; akhir stays
    // behind while white space is passed and jumps ahead at the next other character, which keeps
    // inner blanks.
    while (i < s.size()) {
        const Urutan u = urutan_di(s, i);
        i += u.panjang;
        if (!u.sah || !spasi_unicode(u.cp)) akhir = i;
    }
    return s.substr(awal, akhir - awal);
}

std::string_view awal_karakter(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < s.size(); ++k) {
        const Urutan u = urutan_di(s, i);
        // An ill-formed part of several bytes still counts one character per byte.
        i += u.sah ? u.panjang : 1;
    }
    return s.substr(0, i);
}

std::string teks_nilai(const Dok& v) {
    using T = Dok::value_t;
    switch (v.type()) {
        case T::string: return v.get<std::string>();
        case T::null: return "None";
        case T::boolean: return v.get<bool>() ? "True" : "False";
        case T::number_integer: return teks_int(v.get<std::int64_t>());
        case T::number_unsigned: return teks_uint(v.get<std::uint64_t>());
        case T::number_float: return teks_angka(v.get<double>());
        default: {
            OpsiTulis o;
            o.indent = -1;
            o.garis_bawah = KunciGarisBawah::Tulis;
            // A value the writer refuses with a TypeError still yields a text, so messages built
            // from it can be finished.
            try {
                return tulis_json(v, o);
            } catch (const kavreno::TypeError&) {
                return "?";
            }
        }
    }
}

}  // namespace kavreno::project
