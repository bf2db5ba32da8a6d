#include "project/halaman/geometri_halaman.hpp"

#include "dasar/errors.hpp"
#include "engine/numerik.hpp"
#include "project/dokumen/angka.hpp"
#include "project/dokumen/dokumen.hpp"
#include "project/dokumen/numeric.hpp"
#include "project/dokumen/units.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kavreno::project {

namespace {

// A text entry of a record, empty when absent or no text.
std::string teks_atau(const Dok& rec, const char* k) {
    if (!rec.is_object()) return {};
    const auto it = rec.find(k);
    return (it != rec.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

bool kosong_atau_spasi(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A coordinate for ordering: its number, NaN for anything else.
double nilai_urut(const Dok& v) {
    return (v.is_number() && !v.is_boolean()) ? v.get<double>() : std::nan("");
}

}  // namespace

// ---- base layers

double puncak_lapisan(const Dok& base, std::size_t k) {
    const Dok* top = cari(base, "top");
    const double z0 = top ? angka(*top) : 0.0;
    if (k == 0) return z0;
    const Dok& layers = daftar(kunci(base, "layers"));
    double jumlah = 0.0;
    for (std::size_t i = 0; i < k && i < layers.size(); ++i) jumlah = jumlah + angka(layers[i]);
    return z0 - jumlah;
}

std::optional<double> baca_sel(std::string_view teks) {
    std::size_t a = 0, b = teks.size();
    while (a < b && kosong_atau_spasi(teks[a])) ++a;
    while (b > a && kosong_atau_spasi(teks[b - 1])) --b;
    std::string t(teks.substr(a, b - a));
    std::replace(t.begin(), t.end(), ',', '.');
    const std::optional<double> v = baca_literal(t);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

double tebal_dari_sel(const Dok& base, std::size_t k, bool bawah, std::string_view teks) {
    const std::optional<double> v = baca_sel(teks);
    if (!v) throw kavreno::UserError("Enter a number.");
    const double t = bawah ? puncak_lapisan(base, k) - *v : *v;
    if (!(t > 0.0)) throw kavreno::UserError("The thickness must be positive (the bottom lies below the top).");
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

const Dok* tanah_id(const Dok& materials, const Dok& id) {
    if (!materials.is_array() || id.is_null()) return nullptr;
    for (const Dok& m : materials)
        if (m.is_object()) {
            const auto it = m.find("id");
            if (it != m.end() && *it == id) return &m;
        }
    return nullptr;
}

std::string nama_region(const Dok& region, std::size_t pos) {
    const std::string n = teks_atau(region, "name");
    return n.empty() ? "Interface " + teks_uint(pos + 1) : n;
}

std::string entri_region(const Dok& region, std::size_t pos, const Dok& materials) {
    const Dok bahan = region.is_object() ? region.value("material", Dok()) : Dok();
    const Dok* m = tanah_id(materials, bahan);
    const std::string tanah = m ? teks_atau(*m, "name") : "no soil";
    return teks_uint(pos + 1) + "   " + nama_region(region, pos) + "  \u00b7  " + tanah;
}

Dok region_baru(const Dok& draft) {
    const Dok* r = cari(draft, "regions");
    const std::size_t n = (r && r->is_array()) ? r->size() : 0;
    Dok bahan;
    if (const Dok* mats = cari(draft, "materials"); mats && mats->is_array() && !mats->empty()) {
        const Dok& m = mats->front();
        if (m.is_object()) bahan = m.value("id", Dok());
    }
    return Dok{{"name", "Interface " + teks_uint(n + 1)}, {"material", bahan}, {"points", Dok::array()}};
}

// ---- rigid bodies

std::string nama_kaku(const Dok& body, std::size_t pos) {
    const std::string n = teks_atau(body, "name");
    return n.empty() ? "Rigid body " + teks_uint(pos + 1) : n;
}

std::string judul_kaku(const Dok& body, std::size_t pos) {
    const std::string n = teks_atau(body, "name");
    return "Outline of " + (n.empty() ? "rigid body " + teks_uint(pos + 1) : n);
}

Dok kaku_baru(std::size_t count, std::string_view system) {
    return Dok{{"name", "Rigid body " + teks_uint(count + 1)},
               {"gamma", 24.0 * factor(system, "unit_weight")},
               {"points", Dok::array()}};
}

// ---- stage earthwork

Dok pilihan_tanah(const Dok& materials) {
    Dok out = Dok::array();
    if (materials.is_array())
        for (const Dok& m : materials) {
            if (!m.is_object()) continue;
            out.push_back(Dok::array({m.value("id", Dok()), teks_atau(m, "name")}));
        }
    if (out.empty()) out.push_back(Dok::array({"", "\u2014"}));
    return out;
}

Dok baris_earthwork(const Dok& items, const Dok& soil) {
    Dok rows = Dok::array();
    if (!items.is_array()) return rows;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Dok& it = items[i];
        const bool rec = it.is_object();
        const Dok jenis = rec && it.contains("type") ? it.at("type") : Dok("embankment");
        const Dok bahan = rec && it.contains("material") ? it.at("material") : soil;
        rows.push_back(Dok{{"type", jenis}, {"material", bahan}, {"_asal", i}});
    }
    return rows;
}

std::optional<std::size_t> sync_baris(Dok& items, Dok& rows, const Dok& soil, std::optional<std::size_t> shown) {
    if (!items.is_array()) items = Dok::array();
    if (!rows.is_array()) rows = Dok::array();
    std::vector<bool> dipakai(items.size(), false);
    std::optional<std::size_t> baru_shown;
    Dok hasil = Dok::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Dok& row = rows[i];
        std::optional<std::size_t> asal;
        if (row.is_object()) {
            const auto a = row.find("_asal");
            if (a != row.end() && a->is_number_unsigned() && a->get<std::size_t>() < items.size() &&
                !dipakai[a->get<std::size_t>()])
                asal = a->get<std::size_t>();
        }
        Dok item;
        if (asal) {
            dipakai[*asal] = true;
            item = std::move(items[*asal]);
            if (shown && *shown == *asal) baru_shown = i;
        } else {
            item = Dok{{"type", "embankment"}, {"material", soil}, {"points", Dok::array()}};
        }
        if (!item.is_object()) item = Dok::object();
        if (row.is_object()) {
            if (row.contains("type")) item["type"] = row.at("type");
            if (row.contains("material")) item["material"] = row.at("material");
            row["_asal"] = i;
        }
        hasil.push_back(std::move(item));
    }
    items = std::move(hasil);
    return baru_shown;
}

Dok titik_urut(const Dok& points) {
    std::vector<Dok> ps;
    for (const Dok& p : daftar(points)) {
        if (!p.is_array() || p.size() < 2) throw kavreno::TypeError("A point must be a list of two numbers.");
        ps.push_back(p);
    }
    const engine::KurangNaN kurang;
    std::stable_sort(ps.begin(), ps.end(), [&kurang](const Dok& a, const Dok& b) {
        const double ax = nilai_urut(a[0]), bx = nilai_urut(b[0]);
        if (kurang(ax, bx)) return true;
        if (kurang(bx, ax)) return false;
        return kurang(nilai_urut(a[1]), nilai_urut(b[1]));
    });
    Dok out = Dok::array();
    for (Dok& p : ps) out.push_back(std::move(p));
    return out;
}

}  // namespace kavreno::project
