#include "kata_angka.hpp"

#include "session.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/teks_utf8.hpp"

#include <limits>
#include <string>

namespace kavreno::app {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }


}  // namespace

std::optional<std::int64_t> baca_bulat(std::string_view w) {
    std::string_view s = project::potong_spasi(w);
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!digit(c)) return std::nullopt;
    std::size_t i = 0;
    while (i + 1 < s.size() && s[i] == '0') ++i;
    s.remove_prefix(i);
    std::string teks = (neg ? "-" : "") + std::string(s);
    if (auto v = project::baca_int(teks)) return v;
    return neg ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

std::optional<double> baca_desimal(std::string_view w, bool dengan_khusus) {
    std::string_view s = project::potong_spasi(w);
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (dengan_khusus) {
        const std::string k = huruf_kecil(s);
        if (k == "inf" || k == "infinity")
            return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        if (k == "nan") return std::numeric_limits<double>::quiet_NaN();
    }
    // Rewritten into the strict grammar of the number reader: "5." and ".5" and leading
    // zeros are fine here.
    std::size_t i = 0;
    std::string bulat, pecahan, eksponen;
    while (i < s.size() && digit(s[i])) bulat += s[i++];
    bool titik = false;
    if (i < s.size() && s[i] == '.') {
        titik = true;
        ++i;
        while (i < s.size() && digit(s[i])) pecahan += s[i++];
    }
    if (bulat.empty() && pecahan.empty()) return std::nullopt;
    (void)titik;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) eksponen += s[i++];
        const std::size_t awal = i;
        while (i < s.size() && digit(s[i])) eksponen += s[i++];
        if (i == awal) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    std::size_t nol = 0;
    while (nol + 1 < bulat.size() && bulat[nol] == '0') ++nol;
    bulat = bulat.empty() ? "0" : bulat.substr(nol);
    std::string teks = (neg ? "-" : "") + bulat;
    if (!pecahan.empty()) teks += "." + pecahan;
    if (!eksponen.empty()) teks += "e" + eksponen;
    return project::baca_angka(teks);
}

}  // namespace kavreno::app
