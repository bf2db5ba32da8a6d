/*
 * Builds and changes rows of the reinforcement lists between canonical units and the display units
 * of a system. New rows are put together in canonical units and then sent through the
 * whole-project conversion, so no second table of field quantities is kept here. Copies and shear
 * tables work directly on display values, with the length and force factors applied at the point
 * of use.
 */
#include "baris_perkuatan.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"

#include <cmath>

namespace kavreno::project {

namespace {

// The base row of each reinforcement kind in canonical units, before its further keys.
Json baris_dasar(std::string_view kind) {
    if (kind == "anchors")
        return Json{{"x", 0.0}, {"y", 0.0},       {"length", 0.0}, {"root", 0.0},
                   {"angle", 15.0}, {"spacing", 1.0}, {"force", 0.0}};
    if (kind == "nails")
        return Json{{"x", 0.0},       {"y", 0.0},        {"length", 0.0}, {"angle", 15.0},
                   {"spacing", 1.0}, {"strength", 0.0}, {"pullout", 0.0}};
    if (kind == "geotextiles")
        return Json{{"x1", 0.0}, {"y1", 0.0}, {"x2", 0.0}, {"y2", 0.0}, {"strength", 0.0}, {"pullout", 0.0}};
    if (kind == "piles") return Json{{"x", 0.0}, {"length", 0.0}, {"spacing", 1.0}, {"shear", 0.0}};
    throw KeyError(std::string(kind));
}

// The list of a project that holds rows of `kind`.
Json& daftar_jenis(Json& p, std::string_view kind) {
    // Surcharges are stored under "loads", the other kinds under "reinforcement"; the same lookup
    // serves before and after the conversion.
    if (kind == "surcharges") return kunci(kunci(p, "loads"), "surcharges");
    return kunci(kunci(p, "reinforcement"), kind);
}

// Gives null when the document, the reinforcement record or the list is absent, so two projects
// can be compared without raising.
const Json* tiang(const Json& p) {
    const Json* r = p.is_object() ? cari(p, "reinforcement") : nullptr;
    return r && r->is_object() ? cari(*r, "piles") : nullptr;
}

}  // namespace

Json baris_tampil(std::string_view kind, const Json& row, std::string_view system) {
    // The one table of which field carries which quantity is the project conversion's:
    // a row is converted as the only row of its list in a new project.
    Json p = new_project();
    Json& l = daftar_jenis(p, kind);
    // Replacing the whole list puts the row at index 0, where it is read back after the
    // conversion.
    l = Json::array({row});
    Json q = convert(p, system);
    return daftar_jenis(q, kind).at(0);
}

Json baris_baru(std::string_view kind, std::string_view system) {
    Json row = baris_dasar(kind);
    // The further keys are laid over the base row before the conversion, so they are converted
    // with it and replace a base key of the same name.
    if (const Json* extra = cari(ROW_EXTRA, kind))
        for (const auto& [k, v] : extra->items()) row[k] = v;
    return baris_tampil(kind, row, system);
}

int jumlah_salinan(double n) {
    // The range is tested before the fraction is cut off: 1.9 gives 1 and 200 is accepted, while
    // 0.9 and 200.5 are refused. Testing first also keeps NaN and huge values away from the cast
    // to int.
    if (!std::isfinite(n) || n < 1.0 || n > 200.0)
        throw UserError("The number of copies must lie between 1 and 200.");
    return static_cast<int>(std::trunc(n));
}

Json salinan_baris(const Json& sumber, double n, double dx, double dy, const engine::Polyline* tanah, double fl) {
    const int jumlah = jumlah_salinan(n);
    const Json* sx = cari(sumber, "x");
    const Json* sy = cari(sumber, "y");
    if (!sx || !sy || !sx->is_number() || !sy->is_number())
        throw TypeError("The head of the row to copy needs numbers for x and y.");
    const double x0 = sx->get<double>();
    const double y0 = sy->get<double>();
    Json out = Json::array();
    for (int i = 1; i <= jumlah; ++i) {
        Json q = sumber;
        // Each copy is measured from the source and not from the copy before it, so rounding does
        // not build up. With x0 = 2 and dx = 1.5 the copies stand at 3.5, 5.0 and so on.
        const double x = x0 + i * dx;
        q["x"] = x;
        // The ground polyline is in metres, hence the division before the lookup and the
        // multiplication after it; dy has no effect here.
        q["y"] = tanah ? engine::y_polyline(*tanah, x / fl) * fl : y0 + i * dy;
        out.push_back(std::move(q));
    }
    return out;
}

void pasang_tabel_geser(Json& pile, const TabelGeser& tabel, std::string_view system) {
    if (tabel.empty()) throw UserError(std::string(PESAN_TANPA_TABEL));
    const double fl = factor(system, "length");
    const double ff = factor(system, "force");
    Json demand = Json::array();
    for (const auto& [ls, v] : tabel) demand.push_back(Json::array({ls * fl, v * ff}));
    atur(pile, "demand", std::move(demand));
    atur(pile, "distribution", "table");
}

std::string pesan_tabel_geser(int r, const TabelGeser& tabel, std::string_view system) {
    if (tabel.empty()) throw UserError(std::string(PESAN_TANPA_TABEL));
    const double fl = factor(system, "length");
    return "Pile " + teks_int(r + 1) + ": shear demand table, " + teks_uint(tabel.size()) + " rows from " +
           teks_tetap(tabel.front().first * fl, 2) + " to " + teks_tetap(tabel.back().first * fl, 2) + " " +
           u(system, "length") + "; every trial slip surface uses the shear at its own depth.";
}

Json hasil_untuk_pondrix(const Json& kanon, const Json& proyek, const Json* hasil) {
    if (!hasil || hasil->is_null()) return nullptr;
    Json h = *hasil;
    const Json* a = tiang(kanon);
    const Json* b = tiang(proyek);
    // Piles missing on both sides count as equal, piles missing on one side as different.
    const bool sama = (!a && !b) || (a && b && *a == *b);
    if (!sama && h.is_object()) h.erase("piles");
    return h;
}

}  // namespace kavreno::project
