#include "peringatan/peringatan.hpp"

#include "dasar/utf8.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <locale.h>
#include <unistd.h>
#include <vector>

namespace kavreno::ui {

namespace {

// One code point decoded from UTF-8 at s[i]; invalid bytes count as one non-letter unit.
using dasar::kode_utf8_longgar;
using dasar::spasi_unicode;

// Letters and digits of every script count as word characters, as in the pattern's \b.
bool huruf_kata(char32_t c) {
    if (c == U'_') return true;
    if (c < 0x80) return std::isalnum(static_cast<int>(c)) != 0;
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!loc) return true;
    return iswalnum_l(static_cast<wint_t>(c), loc) != 0;
}

}  // namespace

// Line boundaries of the console split: LF, CR LF, CR, VT, FF, FS, GS, RS, NEL, LS, PS.
std::vector<std::string_view> pecah_baris(std::string_view t) {
    std::vector<std::string_view> out;
    std::size_t awal = 0, i = 0;
    while (i < t.size()) {
        std::size_t n = 1;
        const char32_t c = kode_utf8_longgar(t, i, n);
        const bool batas = c == 0x0A || c == 0x0D || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D ||
                           c == 0x1E || c == 0x85 || c == 0x2028 || c == 0x2029;
        if (!batas) {
            i += n;
            continue;
        }
        out.push_back(t.substr(awal, i - awal));
        if (c == 0x0D && i + 1 < t.size() && t[i + 1] == '\n') n = 2;
        i += n;
        awal = i;
    }
    if (awal < t.size()) out.push_back(t.substr(awal));
    return out;
}

bool is_warning_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t n = 1;
        if (!spasi_unicode(kode_utf8_longgar(line, i, n))) break;
        i += n;
    }
    const std::string_view rest = line.substr(i);
    static constexpr std::array<std::string_view, 5> bebas{"! ", "[WARNING]", "[ERROR]", "warning:", "error:"};
    for (std::string_view f : bebas)
        if (rest.substr(0, f.size()) == f) return true;
    static constexpr std::array<std::string_view, 4> kata{"Warning", "Error", "WARNING", "ERROR"};
    for (std::string_view f : kata) {
        if (rest.substr(0, f.size()) != f) continue;
        if (rest.size() == f.size()) return true;
        std::size_t n = 1;
        if (!huruf_kata(kode_utf8_longgar(rest, f.size(), n))) return true;
    }
    return false;
}

bool merah_sesudah(std::string_view line, bool merah_sebelum, bool paksa) {
    if (paksa || is_warning_line(line)) return true;
    if (!line.empty() && line.front() == ' ') return merah_sebelum;
    return false;
}

std::string kendali_terlihat(std::string_view t) {
    static constexpr char HEX[] = "0123456789abcdef";
    const auto tanda = [](std::string& o, unsigned v) {
        o += "\\x";
        o += HEX[(v >> 4) & 0xF];
        o += HEX[v & 0xF];
    };
    std::string o;
    o.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const dasar::UrutanUtf8 u = dasar::urutan_utf8(t, i);
        if (!u.sah) {
            for (std::size_t k = 0; k < u.panjang; ++k) tanda(o, static_cast<unsigned char>(t[i + k]));
        } else if (u.kode == U'\t' || u.kode == U'\n' || (u.kode == U'\r' && i + 1 < t.size() && t[i + 1] == '\n')) {
            o += t[i];
        } else if (u.kode < 0x20 || (u.kode >= 0x7F && u.kode <= 0x9F)) {
            tanda(o, static_cast<unsigned>(u.kode));
        } else {
            o.append(t.substr(i, u.panjang));
        }
        i += u.panjang;
    }
    return o;
}

std::string ansi_untuk(std::string_view text, bool konsol) {
    if (!konsol) return std::string(text);
    std::string out;
    bool merah = false;
    bool pertama = true;
    for (std::string_view baris : pecah_baris(text)) {
        if (!pertama) out.push_back('\n');
        pertama = false;
        merah = merah_sesudah(baris, merah);
        if (merah && !baris.empty()) {
            out += "\x1b[91m";
            out += baris;
            out += "\x1b[0m";
        } else {
            out += baris;
        }
    }
    return out;
}

std::string ansi(std::string_view text) {
    // A Linux terminal interprets the sequences already; nothing has to be switched on.
    return ansi_untuk(text, stdout != nullptr && isatty(fileno(stdout)) == 1);
}

}  // namespace kavreno::ui
