/*
 * Turns the geometry records of a project, held as JSON, into the elevations, texts and rows an
 * editing page shows, and turns typed cells and edited rows back into values and records. A bottom
 * elevation typed for a layer becomes a thickness by way of the elevation of that layer's top, and
 * the result is tried on a copy of the base before it is returned. Earthwork goes in a loop: rows
 * are built from the items with their positions, the rows are edited, and the sync rebuilds the
 * items from them and renumbers the rows for the next round. Nothing is kept between calls; only
 * the sync changes its arguments.
 */
#include "project/halaman/geometri_halaman.hpp"

#include "dasar/errors.hpp"
#include "engine/numerik.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/kotak.hpp"
#include "project/core/numeric.hpp"
#include "project/core/units.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kavreno::project {

namespace {

// A text entry of a record, empty when absent or no text.
std::string teks_atau(const Json& rec, const char* k) {
    if (!rec.is_object()) return {};
    const auto it = rec.find(k);
    return (it != rec.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// A fixed set of characters, so neither the locale nor a negative char value matters, as both
// would with std::isspace.
bool kosong_atau_spasi(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A coordinate for ordering: its number, NaN for anything else.
double nilai_urut(const Json& v) {
    return (v.is_number() && !v.is_boolean()) ? v.get<double>() : std::nan("");
}

}  // namespace

// ---- base layers

double puncak_lapisan(const Json& base, std::size_t k) {
    const Json* top = cari(base, "top");
    const double z0 = top ? angka(*top) : 0.0;
    if (k == 0) return z0;
    const Json& layers = daftar(kunci(base, "layers"));
    double jumlah = 0.0;
    // A k beyond the last layer stops at the model bottom: with top 10 and layers 2 and 3, k = 1
    // gives 8, and k = 2 or more gives 5.
    for (std::size_t i = 0; i < k && i < layers.size(); ++i) jumlah = jumlah + angka(layers[i]);
    return z0 - jumlah;
}

std::optional<double> baca_sel(std::string_view teks) {
    std::size_t a = 0, b = teks.size();
    while (a < b && kosong_atau_spasi(teks[a])) ++a;
    while (b > a && kosong_atau_spasi(teks[b - 1])) --b;
    std::string t(teks.substr(a, b - a));
    // A comma is a decimal sign and never groups digits, so "1,5" gives 1.5 and "1,000" gives 1.
    std::replace(t.begin(), t.end(), ',', '.');
    const std::optional<double> v = baca_literal(t);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

double tebal_dari_sel(const Json& base, std::size_t k, bool bawah, std::string_view teks, double panjang_per_meter) {
    const std::optional<double> v = baca_sel(teks);
    if (!v) throw kavreno::UserError("Enter a number.");
    // With top 10 and a first layer of 2, a bottom of 5 typed for layer 1 gives 8 - 5 = 3. This is
    // in display units, as is the returned value.
    const double t = bawah ? puncak_lapisan(base, k) - *v : *v;
    // Written as a negation so that a NaN thickness is refused too.
    if (!(t > 0.0)) throw kavreno::UserError("The thickness must be positive (the bottom lies below the top).");
    // A thickness that takes the bottom of a layer beyond the reach of the section's
    // coordinates is refused at the cell, in the words the checks give it, with the layers
    // read in metres as the checks read them.
    const double k_m = 1.0 / panjang_per_meter;
    // The trial base is built apart in metres, so the caller's base stays unchanged even when the
    // cell is refused. At 100 units to the metre, a thickness of 250 is tried as 2.5.
    Json uji_base = Json::object();
    if (const Json* top = cari(base, "top"); top && top->is_number()) uji_base["top"] = angka(*top) * k_m;
    Json lapis = Json::array();
    const Json& ada = daftar(kunci(base, "layers"));
    for (std::size_t i = 0; i < ada.size(); ++i) {
        if (i == k) lapis.push_back(t * k_m);
        else if (ada[i].is_number()) lapis.push_back(angka(ada[i]) * k_m);
        else lapis.push_back(ada[i]);
    }
    uji_base["layers"] = std::move(lapis);
    const Json uji{{"geometry", Json{{"x_min", 0.0}, {"x_max", 0.0}, {"base", std::move(uji_base)}}}};
    // The throw inside the loop reports the first finding only; without a finding the thickness is
    // accepted.
    if (!kotak_terjangkau(uji))
        for (const std::string& f : temuan_kotak_pita(uji)) throw kavreno::UserError(f);
    return t;
}

std::string ringkasan_lapisan(std::size_t n, std::string_view top, std::string_view bawah, std::string_view unit,
                              std::size_t m) {
    std::string s = teks_uint(n) + " layer" + (n > 1 ? "s" : "");
    s += " \u00b7 top z " + std::string(top) + " " + std::string(unit);
    s += " \u00b7 model bottom " + std::string(bawah) + " " + std::string(unit);
    s += " \u00b7 " + teks_uint(m) + " interface polygon" + (m != 1 ? "s" : "");
    return s;
}

// ---- interface polygons

const Json* tanah_id(const Json& materials, const Json& id) {
    // A null id is turned away before the search, so a polygon without a soil can't match a soil
    // whose id is null. The returned pointer points into materials and holds only while that array
    // is left unchanged.
    if (!materials.is_array() || id.is_null()) return nullptr;
    for (const Json& m : materials)
        if (m.is_object()) {
            const auto it = m.find("id");
            if (it != m.end() && *it == id) return &m;
        }
    return nullptr;
}

std::string nama_region(const Json& region, std::size_t pos) {
    const std::string n = teks_atau(region, "name");
    return n.empty() ? "Interface " + teks_uint(pos + 1) : n;
}

std::string entri_region(const Json& region, std::size_t pos, const Json& materials) {
    // A missing material becomes null, which the lookup answers with no soil. A soil that is found
    // but has no name shows as empty text instead.
    const Json bahan = region.is_object() ? region.value("material", Json()) : Json();
    const Json* m = tanah_id(materials, bahan);
    const std::string tanah = m ? teks_atau(*m, "name") : "no soil";
    return teks_uint(pos + 1) + "   " + nama_region(region, pos) + "  \u00b7  " + tanah;
}

Json region_baru(const Json& draft) {
    const Json* r = cari(draft, "regions");
    const std::size_t n = (r && r->is_array()) ? r->size() : 0;
    Json bahan;
    if (const Json* mats = cari(draft, "materials"); mats && mats->is_array() && !mats->empty()) {
        const Json& m = mats->front();
        if (m.is_object()) bahan = m.value("id", Json());
    }
    return Json{{"name", "Interface " + teks_uint(n + 1)}, {"material", bahan}, {"points", Json::array()}};
}

// ---- rigid bodies

std::string nama_kaku(const Json& body, std::size_t pos) {
    const std::string n = teks_atau(body, "name");
    return n.empty() ? "Rigid body " + teks_uint(pos + 1) : n;
}

std::string judul_kaku(const Json& body, std::size_t pos) {
    const std::string n = teks_atau(body, "name");
    // The fallback is spelled out here because it needs a lower-case "rigid body" in mid-sentence,
    // unlike the one in nama_kaku.
    return "Outline of " + (n.empty() ? "rigid body " + teks_uint(pos + 1) : n);
}

Json kaku_baru(std::size_t count, std::string_view system) {
    return Json{{"name", "Rigid body " + teks_uint(count + 1)},
               {"gamma", 24.0 * factor(system, "unit_weight")},
               {"points", Json::array()}};
}

// ---- stage earthwork

Json pilihan_tanah(const Json& materials) {
    Json out = Json::array();
    if (materials.is_array())
        for (const Json& m : materials) {
            if (!m.is_object()) continue;
            out.push_back(Json::array({m.value("id", Json()), teks_atau(m, "name")}));
        }
    // The placeholder also stands in when materials has entries but none of them is an object.
    if (out.empty()) out.push_back(Json::array({"", "\u2014"}));
    return out;
}

Json baris_earthwork(const Json& items, const Json& soil) {
    Json rows = Json::array();
    if (!items.is_array()) return rows;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Json& it = items[i];
        const bool rec = it.is_object();
        const Json jenis = rec && it.contains("type") ? it.at("type") : Json("embankment");
        const Json bahan = rec && it.contains("material") ? it.at("material") : soil;
        // An item that is no object still gets a row, so rows and items match one to one. The
        // position is stored as an unsigned number, the only kind sync_baris accepts.
        rows.push_back(Json{{"type", jenis}, {"material", bahan}, {"_asal", i}});
    }
    return rows;
}

// Rebuilds the items in row order by moving each one out of its old position. For items A, B, C
// with the first row deleted, the rows carry 1 and 2: the items become B, C, the rows are
// renumbered 0 and 1, a shown of 2 becomes 1 and a shown of 0 becomes none.
std::optional<std::size_t> sync_baris(Json& items, Json& rows, const Json& soil, std::optional<std::size_t> shown) {
    if (!items.is_array()) items = Json::array();
    if (!rows.is_array()) rows = Json::array();
    std::vector<bool> dipakai(items.size(), false);
    std::optional<std::size_t> baru_shown;
    Json hasil = Json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Json& row = rows[i];
        std::optional<std::size_t> asal;
        if (row.is_object()) {
            const auto a = row.find("_asal");
            // An item can be claimed once only, since it is moved out on the first claim. A second
            // row with the same "_asal", such as a copied row, therefore gets a new embankment
            // without points.
            if (a != row.end() && a->is_number_unsigned() && a->get<std::size_t>() < items.size() &&
                !dipakai[a->get<std::size_t>()])
                asal = a->get<std::size_t>();
        }
        Json item;
        if (asal) {
            dipakai[*asal] = true;
            item = std::move(items[*asal]);
            if (shown && *shown == *asal) baru_shown = i;
        } else {
            item = Json{{"type", "embankment"}, {"material", soil}, {"points", Json::array()}};
        }
        // Setting a key on a value such as a number or an array would throw, so an item that is no
        // object is replaced by an empty one first.
        if (!item.is_object()) item = Json::object();
        if (row.is_object()) {
            if (row.contains("type")) item["type"] = row.at("type");
            if (row.contains("material")) item["material"] = row.at("material");
            row["_asal"] = i;
        }
        hasil.push_back(std::move(item));
    }
    // The old array has to stay in place until the loop ends, because each "_asal" still refers to
    // the old positions.
    items = std::move(hasil);
    return baru_shown;
}

Json titik_urut(const Json& points) {
    std::vector<Json> ps;
    for (const Json& p : daftar(points)) {
        // Checked before sorting because the comparison reads entries 0 and 1 of each point.
        // Further entries are allowed and travel with their point.
        if (!p.is_array() || p.size() < 2) throw kavreno::TypeError("A point must be a list of two numbers.");
        ps.push_back(p);
    }
    const engine::KurangNaN kurang;
    // A plain < with NaN would break the strict weak ordering that std::stable_sort requires.
    // Testing x in both directions leaves y to decide only when neither x comes first: [2,1],
    // [0,5], [2,0] becomes [0,5], [2,0], [2,1].
    std::stable_sort(ps.begin(), ps.end(), [&kurang](const Json& a, const Json& b) {
        const double ax = nilai_urut(a[0]), bx = nilai_urut(b[0]);
        if (kurang(ax, bx)) return true;
        if (kurang(bx, ax)) return false;
        return kurang(nilai_urut(a[1]), nilai_urut(b[1]));
    });
    Json out = Json::array();
    for (Json& p : ps) out.push_back(std::move(p));
    return out;
}

}  // namespace kavreno::project
