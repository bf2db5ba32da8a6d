#include "dasar/utf8.hpp"

namespace kavreno::dasar {

UrutanUtf8 urutan_utf8(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return {1, c, true};
    std::size_t perlu;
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
        return {1, 0, false};
    }
    std::size_t k = 1;
    for (; k < perlu && i + k < s.size(); ++k) {
        const unsigned char d = b(i + k);
        const bool cocok = k == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
        if (!cocok) break;
        cp = (cp << 6) | (d & 0x3F);
    }
    if (k == perlu) return {perlu, cp, true};
    return {k, 0, false};
}

char32_t kode_utf8(std::string_view s, std::size_t i, std::size_t& n) {
    const UrutanUtf8 u = urutan_utf8(s, i);
    n = u.panjang;
    return u.sah ? u.kode : 0xFFFD;
}

char32_t kode_utf8_longgar(std::string_view s, std::size_t i, std::size_t& n) {
    const auto b = static_cast<unsigned char>(s[i]);
    auto lanjut = [&](std::size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    if (b < 0x80) {
        n = 1;
        return b;
    }
    if ((b & 0xE0) == 0xC0 && lanjut(1)) {
        n = 2;
        return ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
    }
    if ((b & 0xF0) == 0xE0 && lanjut(1) && lanjut(2)) {
        n = 3;
        return ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
    }
    if ((b & 0xF8) == 0xF0 && lanjut(1) && lanjut(2) && lanjut(3)) {
        n = 4;
        return ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
    }
    n = 1;
    return 0xFFFD;
}

std::size_t panjang_utf8(std::string_view s, std::size_t i) {
    const UrutanUtf8 u = urutan_utf8(s, i);
    return u.sah ? u.panjang : 0;
}

bool utf8_sah(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Fast path over ASCII.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t k = panjang_utf8(s, i);
        if (k == 0) return false;
        i += k;
    }
    return true;
}

std::size_t jumlah_karakter(std::string_view s) {
    std::size_t i = 0, n = 0;
    while (i < s.size()) {
        // Fast path over ASCII: one byte, one character.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            ++n;
            continue;
        }
        const std::size_t k = panjang_utf8(s, i);
        i += k == 0 ? 1 : k;
        ++n;
    }
    return n;
}

std::string utf8_ganti(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const UrutanUtf8 u = urutan_utf8(bytes, i);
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
        const UrutanUtf8 u = urutan_utf8(s, awal);
        if (!u.sah || !spasi_unicode(u.kode)) break;
        awal += u.panjang;
    }
    // The end of the last character that is not white space.
    std::size_t akhir = awal, i = awal;
    while (i < s.size()) {
        // Fast path over ASCII, which is its own code point.
        if (const unsigned char c = static_cast<unsigned char>(s[i]); c < 0x80) {
            ++i;
            if (!spasi_unicode(c)) akhir = i;
            continue;
        }
        const UrutanUtf8 u = urutan_utf8(s, i);
        i += u.panjang;
        if (!u.sah || !spasi_unicode(u.kode)) akhir = i;
    }
    return s.substr(awal, akhir - awal);
}

std::string_view awal_karakter(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < s.size(); ++k) {
        const UrutanUtf8 u = urutan_utf8(s, i);
        // An ill-formed part of several bytes still counts one character per byte.
        i += u.sah ? u.panjang : 1;
    }
    return s.substr(0, i);
}

}  // namespace kavreno::dasar
