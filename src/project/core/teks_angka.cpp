/*
 * Turns numbers into text and back with std::to_chars and std::from_chars, so the locale never
 * changes a decimal point. The shortest form takes its digits and decimal exponent from
 * digit_terpendek, and tulis_angka then lays them out as plain decimals or with an exponent;
 * teks_angka only wraps that in a string. The two readers check the grammar themselves before
 * converting and answer nullopt for text they refuse. tanpa_nol_negatif works on finished text,
 * not on values. Nothing is shared between calls.
 */
#include "teks_angka.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>

namespace kavreno::project {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The shortest round-trip digits of a finite non-zero |v| (at most 17, into digits) and
// the decimal exponent of the first digit (v = d1.d2d3... * 10^e); returns the digit count.
int digit_terpendek(double v, char* digits, int& e) {
    // to_chars writes no terminator, so p is the only end mark. The longest text here, 17 digits
    // with a point and "e-324", takes 23 characters.
    char buf[40];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    // d[.ddd]e±xx
    const char* q = buf;
    int n = 0;
    digits[n++] = *q++;
    // A single digit comes without a point, as in "5e-324", and then the exponent follows at once.
    if (*q == '.')
        for (++q; *q != 'e'; ++q) digits[n++] = *q;
    ++q;  // 'e'
    const bool neg = *q == '-';
    // Skipped untested, because the scientific format writes a sign for positive exponents too.
    ++q;  // the exponent's sign
    int val = 0;
    for (; q < p; ++q) val = val * 10 + (*q - '0');
    e = neg ? -val : val;
    return n;
}

}  // namespace

std::string teks_angka(double v) {
    char out[TEKS_ANGKA_MAKS];
    return std::string(out, tulis_angka(v, out));
}

// The caller provides TEKS_ANGKA_MAKS bytes at out. No terminator is written; the returned pointer
// is the end of the text.
char* tulis_angka(double v, char* out) {
    auto salin = [out](std::string_view t) {
        std::memcpy(out, t.data(), t.size());
        return out + t.size();
    };
    if (std::isnan(v)) return salin("nan");
    if (std::isinf(v)) return salin(v > 0 ? "inf" : "-inf");
    // At most a sign, 17 digits, "0." and 3 zeros or 15 zeros and ".0", or "." and "e-324".
    char* o = out;
    // signbit rather than v < 0, so that negative zero keeps its sign and gives "-0.0".
    if (std::signbit(v)) *o++ = '-';
    if (v == 0.0) {
        *o++ = '0';
        *o++ = '.';
        *o++ = '0';
        return o;
    }
    char d[24];
    int e = 0;
    const int n = digit_terpendek(v, d, e);
    auto tulis = [&o](const char* a, int k) {
        std::memcpy(o, a, static_cast<std::size_t>(k));
        o += k;
    };
    // Plain decimals from 0.0001 up to just below 1e16; outside that an exponent is used, so
    // 0.00001 becomes "1e-05" and 1e16 becomes "1e+16".
    if (e >= -4 && e < 16) {
        if (e >= 0) {
            const int n_int = e + 1;
            // The digits end before the point: 1500 has the digits "15" and e = 3, so two zeros
            // fill the four integer places and ".0" marks it as a real number, "1500.0". With 12.5
            // the digits "125" are split after the second instead.
            if (n <= n_int) {
                tulis(d, n);
                std::memset(o, '0', static_cast<std::size_t>(n_int - n));
                o += n_int - n;
                *o++ = '.';
                *o++ = '0';
            } else {
                tulis(d, n_int);
                *o++ = '.';
                tulis(d + n_int, n - n_int);
            }
        } else {
            *o++ = '0';
            *o++ = '.';
            // For 0.0025, e is -3, so two zeros stand between the point and "25".
            std::memset(o, '0', static_cast<std::size_t>(-e - 1));
            o += -e - 1;
            tulis(d, n);
        }
        return o;
    }
    *o++ = d[0];
    if (n > 1) {
        *o++ = '.';
        tulis(d + 1, n - 1);
    }
    *o++ = 'e';
    *o++ = e < 0 ? '-' : '+';
    const int a = e < 0 ? -e : e;
    // The exponent has at least two digits.
    if (a < 10) *o++ = '0';
    return std::to_chars(o, out + TEKS_ANGKA_MAKS, a).ptr;
}

std::string teks_tetap(double v, int desimal) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (desimal < 0) desimal = 0;
    // The largest double has 309 integer digits; 400 covers them with the sign and the point,
    // whatever number of decimals is added.
    std::string buf(static_cast<std::size_t>(desimal) + 400, '\0');
    auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, desimal);
    buf.resize(static_cast<std::size_t>(p - buf.data()));
    return buf;
}

// At most presisi significant digits, without trailing zeros: 0.5 at precision 3 gives "0.5". A
// precision below 1 counts as 1.
std::string teks_g(double v, int presisi) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (presisi < 1) presisi = 1;
    std::string buf(static_cast<std::size_t>(presisi) + 64, '\0');
    auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, presisi);
    buf.resize(static_cast<std::size_t>(p - buf.data()));
    return buf;
}

std::string teks_int(std::int64_t v) {
    std::array<char, 32> buf{};
    auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), p);
}

std::string teks_uint(std::uint64_t v) {
    std::array<char, 32> buf{};
    auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), p);
}

// Takes an optional minus, digits, an optional fraction and an optional exponent. A leading plus,
// ".5", "1." and surrounding spaces are refused; leading zeros are accepted.
std::optional<double> baca_angka(std::string_view s) {
    // Grammar first: from_chars alone would also take "inf", "nan" and hex forms.
    std::size_t i = 0, n = s.size();
    bool negatif = false;
    if (i < n && s[i] == '-') {
        negatif = true;
        ++i;
    }
    std::size_t awal_digit = i;
    while (i < n && digit(s[i])) ++i;
    if (i == awal_digit) return std::nullopt;
    // Position of the first significant digit relative to the decimal point, to tell
    // an overflow from an underflow when the value is out of range.
    long lead = -1;  // exponent of the first non-zero digit
    long int_digits = static_cast<long>(i - awal_digit);
    for (std::size_t k = awal_digit; k < i; ++k)
        if (s[k] != '0') {
            lead = int_digits - 1 - static_cast<long>(k - awal_digit);
            break;
        }
    if (i < n && s[i] == '.') {
        ++i;
        std::size_t awal_frac = i;
        while (i < n && digit(s[i])) ++i;
        if (i == awal_frac) return std::nullopt;
        if (lead == -1)
            for (std::size_t k = awal_frac; k < i; ++k)
                if (s[k] != '0') {
                    lead = -1 - static_cast<long>(k - awal_frac);
                    break;
                }
    }
    long eksp = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            eneg = s[i] == '-';
            ++i;
        }
        std::size_t awal_e = i;
        while (i < n && digit(s[i])) {
            // Further digits are checked but no longer added once the exponent reaches 100000000,
            // so it stays below 1e9 and cannot overflow a 32-bit long.
            if (eksp < 100000000) eksp = eksp * 10 + (s[i] - '0');
            ++i;
        }
        if (i == awal_e) return std::nullopt;
        if (eneg) eksp = -eksp;
    }
    if (i != n) return std::nullopt;
    double v = 0.0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + n, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        bool besar = lead != -1 && lead + eksp > 0;
        double m = besar ? HUGE_VAL : 0.0;
        return negatif ? -m : m;
    }
    if (ec != std::errc() || p != s.data() + n) return std::nullopt;
    return v;
}

// Only digits after an optional minus; a value beyond 64 bits gives nullopt instead of being
// clamped.
std::optional<std::int64_t> baca_int(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    for (std::size_t k = i; k < s.size(); ++k)
        if (!digit(s[k])) return std::nullopt;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Drops the minus of numbers that are all zeros, such as a small negative value rounded to
// "-0.00", and copies everything else unchanged.
std::string tanpa_nol_negatif(std::string_view teks) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto huruf = [&](char c) {
        return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_';
    };
    std::string out;
    out.reserve(teks.size());
    std::size_t i = 0;
    while (i < teks.size()) {
        const char c = teks[i];
        // A minus after a letter, digit, point or underscore is no sign of its own: the one in
        // "1e-05" or "3-0" stays.
        if (c == '-' && (i == 0 || !huruf(teks[i - 1])) && i + 1 < teks.size() && digit(teks[i + 1])) {
            // The number that follows: digits, at most one point, digits.
            std::size_t j = i + 1;
            bool nol = true, titik = false;
            while (j < teks.size() && (digit(teks[j]) || (teks[j] == '.' && !titik))) {
                if (teks[j] == '.') titik = true;
                else if (teks[j] != '0') nol = false;
                ++j;
            }
            // A zero that runs on into an exponent, a letter or a second point is not a complete
            // number, so its minus is kept.
            const bool lanjut = j < teks.size() && (teks[j] == 'e' || teks[j] == 'E' || huruf(teks[j]));
            if (nol && !lanjut) {
                out.append(teks.substr(i + 1, j - i - 1));
                i = j;
                continue;
            }
            // Copied whole with its minus; j is past i, so the loop moves on.
            out.append(teks.substr(i, j - i));
            i = j;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

}  // namespace kavreno::project
