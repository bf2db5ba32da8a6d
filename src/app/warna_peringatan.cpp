#include "warna_peringatan.hpp"

#include "project/teks_utf8.hpp"

#include <unistd.h>

namespace kavreno::app {

namespace {

// The code point at the start of s (U+FFFD for a byte that begins no sequence) and its length.
std::pair<char32_t, std::size_t> titik_kode(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > s.size()) return {0xFFFD, 1};
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c >> 6) != 2) return {0xFFFD, 1};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {cp, n};
}

// A letter, digit or underscore in any script, for the word boundary after a warning word.
// Outside ASCII, everything but the Latin-1 signs, the general punctuation block and the
// space separators counts as a word character.
bool karakter_kata(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (project::spasi_unicode(c)) return false;
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA || c == 0xB2 || c == 0xB3 || c == 0xB9 ||
                         (c >= 0xBC && c <= 0xBE);
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x206F) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    return true;
}

}  // namespace

bool is_warning_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        const auto [cp, n] = titik_kode(line.substr(i));
        if (!project::spasi_unicode(cp)) break;
        i += n;
    }
    const std::string_view s = line.substr(i);
    for (std::string_view p : {"! ", "[WARNING]", "[ERROR]", "warning:", "error:"})
        if (s.substr(0, p.size()) == p) return true;
    for (std::string_view w : {"Warning", "Error", "WARNING", "ERROR"}) {
        if (s.substr(0, w.size()) != w) continue;
        if (s.size() == w.size()) return true;
        if (!karakter_kata(titik_kode(s.substr(w.size())).first)) return true;
    }
    return false;
}

std::vector<std::string> pecah_baris(std::string_view t) {
    std::vector<std::string> out;
    std::string cur;
    std::size_t i = 0;
    auto akhiri = [&] {
        out.push_back(cur);
        cur.clear();
    };
    while (i < t.size()) {
        const char c = t[i];
        if (c == '\r') {
            akhiri();
            i += (i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
        } else if (c == '\n' || c == '\v' || c == '\f' || c == '\x1c' || c == '\x1d' || c == '\x1e') {
            akhiri();
            ++i;
        } else if (t.substr(i, 2) == "\xC2\x85") {
            akhiri();
            i += 2;
        } else if (t.substr(i, 3) == "\xE2\x80\xA8" || t.substr(i, 3) == "\xE2\x80\xA9") {
            akhiri();
            i += 3;
        } else {
            cur.push_back(c);
            ++i;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string ansi(std::string_view text, bool terminal) {
    if (!terminal) return std::string(text);
    std::string out;
    bool merah = false;
    bool pertama = true;
    for (const std::string& l : pecah_baris(text)) {
        if (is_warning_line(l))
            merah = true;
        else if (!(l.size() && l[0] == ' '))
            merah = false;
        if (!pertama) out += "\n";
        pertama = false;
        out += merah && !l.empty() ? "\x1b[91m" + l + "\x1b[0m" : l;
    }
    return out;
}

std::string ansi(std::string_view text) { return ansi(text, ::isatty(1) == 1); }

}  // namespace kavreno::app
