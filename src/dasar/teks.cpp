#include "dasar/teks.hpp"

namespace kavreno::dasar {

std::string potong_tepi(std::string_view s, std::string_view tepi) {
    const auto a = s.find_first_not_of(tepi);
    if (a == std::string_view::npos) return "";
    const auto b = s.find_last_not_of(tepi);
    return std::string(s.substr(a, b - a + 1));
}

std::string medan_csv(std::string_view medan, std::string_view sep) {
    const bool kutip =
        (!sep.empty() && medan.find(sep) != std::string_view::npos) || medan.find_first_of("\"\r\n") != std::string_view::npos;
    if (!kutip) return std::string(medan);
    std::string out;
    out.reserve(medan.size() + 2);
    out.push_back('"');
    for (char c : medan) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::optional<std::string> kutip_tunggal(std::string_view t) {
    if (t.find('"') == std::string_view::npos) return "\"" + std::string(t) + "\"";
    if (t.find('\'') == std::string_view::npos) return "'" + std::string(t) + "'";
    return std::nullopt;
}

std::string kata_jalur(std::string_view path) {
    std::optional<std::string> k = kutip_tunggal(path);
    return k ? std::move(*k) : std::string(path);
}

}  // namespace kavreno::dasar
