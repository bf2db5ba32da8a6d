#include "laporan_data.hpp"

#include "dasar/errors.hpp"
#include "project/core/teks_angka.hpp"

namespace kavreno::app {

Blok blok_tabel(std::string judul, std::vector<std::string> header, std::vector<std::vector<Sel>> rows) {
    return Blok{"table", std::move(judul), std::move(header), std::move(rows), {}};
}

Blok blok_gambar(std::string caption, std::string png) { return Blok{"image", std::move(caption), {}, {}, std::move(png)}; }

Blok blok_p(std::string teks) { return Blok{"p", std::move(teks), {}, {}, {}}; }

std::string teks_sel(const Sel& s) {
    struct V {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int64_t i) const { return project::teks_int(i); }
        std::string operator()(double d) const { return project::teks_angka(d); }
        std::string operator()(const std::string& t) const { return t; }
        std::string operator()(const Num& n) const { return n.text; }
    };
    return std::visit(V{}, s);
}

bool _is_number(const Sel& s) {
    return std::holds_alternative<std::int64_t>(s) || std::holds_alternative<double>(s) || std::holds_alternative<Num>(s);
}

std::pair<std::uint32_t, std::uint32_t> png_size(std::string_view d) {
    static constexpr unsigned char SIG[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (d.size() < 8) return {0, 0};
    for (int i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(d[i]) != SIG[i]) return {0, 0};
    if (d.size() < 24) throw kavreno::UserError("The PNG picture is cut short: its size cannot be read.");
    auto be = [&](std::size_t o) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[o + i]);
        return v;
    };
    return {be(16), be(20)};
}

std::string escape_markup(std::string_view s, std::string_view apos) {
    std::string o;
    o.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            case '\'': o += apos; break;
            default: o += c;
        }
    }
    return o;
}

namespace {
constexpr char ABC[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int nilai64(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64_encode(std::string_view b) {
    std::string out;
    out.reserve((b.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= b.size(); i += 3) {
        std::uint32_t v = (std::uint32_t(static_cast<unsigned char>(b[i])) << 16) |
                          (std::uint32_t(static_cast<unsigned char>(b[i + 1])) << 8) | static_cast<unsigned char>(b[i + 2]);
        out += ABC[(v >> 18) & 63];
        out += ABC[(v >> 12) & 63];
        out += ABC[(v >> 6) & 63];
        out += ABC[v & 63];
    }
    std::size_t sisa = b.size() - i;
    if (sisa) {
        std::uint32_t v = std::uint32_t(static_cast<unsigned char>(b[i])) << 16;
        if (sisa == 2) v |= std::uint32_t(static_cast<unsigned char>(b[i + 1])) << 8;
        out += ABC[(v >> 18) & 63];
        out += ABC[(v >> 12) & 63];
        out += sisa == 2 ? ABC[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64_decode(std::string_view t) {
    std::string bersih;
    for (unsigned char c : t) {
        if (c >= 0x80) throw kavreno::UserError("The picture text holds characters outside the ASCII range.");
        if (nilai64(c) >= 0 || c == '=') bersih += static_cast<char>(c);
    }
    if (bersih.size() % 4 != 0) throw kavreno::UserError("The picture text is not valid Base64.");
    std::string out;
    for (std::size_t i = 0; i < bersih.size(); i += 4) {
        int v[4];
        int isi = 0;
        for (int k = 0; k < 4; ++k) {
            char c = bersih[i + k];
            if (c == '=') {
                // Filling belongs only at the end of the last group, after two or three digits.
                if (i + 4 != bersih.size() || k < 2) throw kavreno::UserError("The picture text is not valid Base64.");
                for (int m = k; m < 4; ++m)
                    if (bersih[i + m] != '=') throw kavreno::UserError("The picture text is not valid Base64.");
                break;
            }
            v[k] = nilai64(static_cast<unsigned char>(c));
            ++isi;
        }
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) n = (n << 6) | std::uint32_t(k < isi ? v[k] : 0);
        out += static_cast<char>((n >> 16) & 0xFF);
        if (isi > 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (isi > 3) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

}  // namespace kavreno::app
