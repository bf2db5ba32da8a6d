#include "kosakata.hpp"

#include "json_access.hpp"

namespace kavreno::project {

std::optional<std::string_view> label_dari(Kosakata tabel, std::string_view kunci) {
    for (const auto& p : tabel)
        if (p.kunci == kunci) return p.label;
    return std::nullopt;
}

std::optional<std::string_view> label_nilai(Kosakata tabel, const Json& nilai) {
    if (!nilai.is_string()) return std::nullopt;
    return label_dari(tabel, std::string_view(nilai.get_ref<const std::string&>()));
}

std::optional<std::string_view> label_nilai(std::span<const Pilihan<int>> tabel, const Json& nilai) {
    if (!nilai.is_number() && !nilai.is_boolean()) return std::nullopt;
    const double v = angka(nilai);
    for (const auto& p : tabel)
        if (static_cast<double>(p.kunci) == v) return p.label;
    return std::nullopt;
}

std::optional<std::string_view> label_nilai(std::span<const Pilihan<double>> tabel, const Json& nilai) {
    if (!nilai.is_number() && !nilai.is_boolean()) return std::nullopt;
    const double v = angka(nilai);
    for (const auto& p : tabel)
        if (p.kunci == v) return p.label;
    return std::nullopt;
}

}  // namespace kavreno::project
