// What the main window computes without widgets.
#include "ui/window/jendela_hitung.hpp"

#include "dasar/teks.hpp"
#include "project/core/teks_angka.hpp"
#include "ui/look/gaya.hpp"
#include "ui/tampilan/tampil_angka.hpp"
#include "ui/bound/teks_putus.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kavreno::ui {

std::string judul_jendela(const std::optional<std::string>& file, const project::Json& project, bool modified) {
    std::string label;
    if (file && !file->empty()) {
        label = std::filesystem::path(*file).filename().string();
    } else {
        const auto info = project.find("info");
        if (info != project.end() && info->is_object()) {
            const auto nama = info->find("name");
            if (nama != info->end() && nama->is_string()) label = dasar::potong_tepi(nama->get<std::string>());
        }
    }
    if (label.empty()) label = "Untitled";
    return (modified ? "*" : "") + potong_tampil(label) + " \u2014 Kavreno";
}

std::string sistem_proyek(const project::Json& project) {
    const auto o = project.find("options");
    if (o != project.end() && o->is_object()) {
        const auto u = o->find("units");
        if (u != o->end() && u->is_string()) return u->get<std::string>();
    }
    return "SI";
}

std::string teks_fs(double F) {
    if (!std::isfinite(F)) return "FS = \u2014";
    return "FS = " + fmt_num(F, ".3f");
}

std::string warna_fs(bool konvergen, bool ok) { return konvergen && ok ? "#1E7B3A" : "#B3261E"; }

std::string kata_status(bool konvergen, bool ok) {
    if (!konvergen) return "Not converged";
    return ok ? "Satisfactory" : "Not satisfactory";
}

TempatKartu tempat_kartu(int lebar, int tinggi, std::optional<int> kotak_w, std::optional<int> kotak_h,
                         int kartu_w) {
    TempatKartu t{};
    t.tepi_bawah = RULER_TOP + 8;
    if (kotak_w && kotak_h) {
        t.kotak_x = std::max(0, lebar - *kotak_w - 12);
        t.tepi_bawah = RULER_TOP + 8 + *kotak_h + 6;
    }
    t.kartu_x = std::max(8, lebar - kartu_w - 16);
    t.kartu_y = std::max(40, t.tepi_bawah);
    t.panel_maks_h = std::max(160, tinggi - t.tepi_bawah - 12);
    return t;
}

int panel_x(int lebar, int panel_w) { return std::max(8, lebar - panel_w - 12); }

std::string label_pengali(double k) { return project::teks_g(k) + "\u00d7"; }

}  // namespace kavreno::ui
