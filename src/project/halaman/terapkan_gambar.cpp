// Writing drawn points into a step draft by drawing target.
#include "project/halaman/terapkan_gambar.hpp"

#include "engine/cari.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan_kuat.hpp"
#include "engine/numerik.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/potong.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kavreno::project {

namespace {

using engine::Polyline;
using engine::Titik;

bool awalan(std::string_view s, std::string_view a) { return s.substr(0, a.size()) == a; }

// The row of a list that an index text names: none when the text is no decimal integer,
// the list is no list, or the index lies outside it.
Json* baris_ke(Json* daftar_, std::string_view teks_i) {
    if (!daftar_ || !daftar_->is_array()) return nullptr;
    const auto i = baca_int(teks_i);
    if (!i || *i < 0 || *i >= static_cast<std::int64_t>(daftar_->size())) return nullptr;
    return &(*daftar_)[static_cast<std::size_t>(*i)];
}

// The index text after the first ":".
std::string_view indeks(std::string_view tujuan) { return tujuan.substr(tujuan.find(':') + 1); }

Json titik_dok(const Titik& t) { return Json::array({t.x, t.y}); }

Json daftar_titik(const Polyline& pts) {
    Json out = Json::array();
    for (const Titik& t : pts) out.push_back(titik_dok(t));
    return out;
}

Json terurut(const Polyline& pts) { return daftar_titik(urut_xy(pts)); }

// A list of the record created empty when absent; null does not count as present.
Json& daftar_buat(Json& rec, std::string_view k) {
    Json* ada_ = cari(rec, k);
    if (!ada_ || ada_->is_null()) atur(rec, k, Json::array());
    return kunci(rec, k);
}

bool jenis_titik(const Json& row) {
    const Json* t = row.is_object() ? cari(row, "type") : nullptr;
    return t && t->is_string() && (t->get<std::string>() == "concentrated" || t->get<std::string>() == "line");
}

bool jenis_teks(const Json* row) {
    const Json* t = row && row->is_object() ? cari(*row, "type") : nullptr;
    return t && t->is_string() && t->get<std::string>() == "text";
}

void baru_baris(Json& draft, std::string_view nama, const Polyline& pts, const Json* baru) {
    Json row = baru && baru->is_object() ? *baru : Json::object();
    const Titik a = pts.front(), b = pts.back();
    if (nama == "anchors" || nama == "nails" || nama == "geotextiles" || nama == "piles") {
        if (isi_elemen(nama, row, pts)) daftar(kunci(kunci(draft, "reinforcement"), nama)).push_back(std::move(row));
    } else if (nama == "surcharges") {
        if (jenis_titik(row)) {
            row["x1"] = a.x;
            row["x2"] = a.x;
        } else {
            if (a.x == b.x) return;
            row["x1"] = std::min(a.x, b.x);
            row["x2"] = std::max(a.x, b.x);
        }
        daftar(kunci(kunci(draft, "loads"), "surcharges")).push_back(std::move(row));
    } else if (nama == "rigid_bodies" || nama == "regions") {
        if (pts.size() < 3) return;
        row["points"] = daftar_titik(pts);
        daftar_buat(draft, nama).push_back(std::move(row));
    } else if (nama == "annotations") {
        row["x1"] = a.x;
        row["y1"] = a.y;
        row["x2"] = b.x;
        row["y2"] = b.y;
        daftar_buat(draft, nama).push_back(std::move(row));
    }
}

void potong(Json& draft, const Polyline& pts) {
    const Json* r = cari(draft, "regions");
    const std::int64_t k = r && r->is_array() ? static_cast<std::int64_t>(r->size()) : 0;
    // Cut on a copy: a cut that fails half-way must not leave a half-cut draft.
    Json salinan = draft;
    std::int64_t n = 0;
    try {
        n = potong_poligon(salinan, pts);
    } catch (const UserError& e) {
        draft["_pesan"] = std::string(e.what());
        return;
    }
    draft = std::move(salinan);
    draft["_pesan"] = n == 1 ? "Polygon cut: interface " + teks_int(k + 1) +
                                   " added with the soil of the cut polygon; change its soil in the list or in Assign."
                             : "Polygon cut into " + teks_int(n + 1) + " parts.";
}

void air(Json& draft, const char* k, const Polyline& pts, const char* jenis) {
    Json& w = kunci(draft, "water");
    w[k] = terurut(pts);
    if (jenis) {
        w["type"] = jenis;
        return;
    }
    const Json* t = cari(w, "type");
    if (t && t->is_string() && (t->get<std::string>() == "none" || t->get<std::string>() == "ru")) w["type"] = "gwt";
}

}  // namespace

bool isi_elemen(std::string_view jenis, Json& row, const Polyline& pts) {
    if (pts.empty()) return false;
    const double x1 = pts.front().x, y1 = pts.front().y, x2 = pts.back().x, y2 = pts.back().y;
    if (jenis == "anchors" || jenis == "nails") {
        const double L = engine::hypot_tepat(x2 - x1, y2 - y1);
        if (!(L > 0)) return false;
        row["x"] = x1;
        row["y"] = y1;
        row["length"] = bulat_desimal(L, 3);
        row["angle"] = bulat_desimal(std::atan2(y1 - y2, std::abs(x2 - x1)) * engine::KE_DERAJAT, 2);
        row["direction"] = std::abs(x2 - x1) < 1e-9 ? "auto" : (x2 < x1 ? "left" : "right");
    } else if (jenis == "geotextiles") {
        if (x1 == x2 && y1 == y2) return false;
        row["x1"] = x1;
        row["y1"] = y1;
        row["x2"] = x2;
        row["y2"] = y2;
    } else if (jenis == "piles") {
        if (std::abs(y1 - y2) <= 0) return false;
        row["x"] = x1;
        row["y"] = std::max(y1, y2);
        row["length"] = bulat_desimal(std::abs(y1 - y2), 3);
    }
    return true;
}

void terapkan_gambar(Json& draft, std::string_view tujuan, const Polyline& pts, const Json* baru) {
    const std::size_t n = pts.size();
    const Titik a = n ? pts.front() : Titik{0, 0};
    const Titik b = n ? pts.back() : Titik{0, 0};
    if (awalan(tujuan, "baru:")) {
        if (n >= 1) baru_baris(draft, bagian_tujuan(tujuan)[1], pts, baru);
    } else if (awalan(tujuan, "elemen:")) {
        const auto bag = bagian_tujuan(tujuan);
        if (n < 2 || bag.size() != 3) return;
        if (Json* row = baris_ke(cari(kunci(draft, "reinforcement"), bag[1]), bag[2])) isi_elemen(bag[1], *row, pts);
    } else if (awalan(tujuan, "beban:")) {
        if (n < 1) return;
        Json* row = baris_ke(cari(kunci(draft, "loads"), "surcharges"), indeks(tujuan));
        if (!row) return;
        if (jenis_titik(*row)) {
            (*row)["x1"] = a.x;
            (*row)["x2"] = a.x;
        } else if (n >= 2 && a.x != b.x) {
            (*row)["x1"] = a.x;
            (*row)["x2"] = b.x;
        }
    } else if (awalan(tujuan, "anotasi:")) {
        if (n < 1) return;
        Json* row = baris_ke(cari(draft, "annotations"), indeks(tujuan));
        if (!row) return;
        (*row)["x1"] = a.x;
        (*row)["y1"] = a.y;
        if (!jenis_teks(row)) {
            (*row)["x2"] = b.x;
            (*row)["y2"] = b.y;
        }
    } else if (awalan(tujuan, "larangan:")) {
        if (n < 2) return;
        Json* row = baris_ke(cari(kunci(draft, "analysis"), "restrictions"), indeks(tujuan));
        if (row) *row = Json{{"x1", a.x}, {"y1", a.y}, {"x2", b.x}, {"y2", b.y}};
    } else if (awalan(tujuan, "interface:")) {
        if (n < 2) return;
        Json* row = baris_ke(&kunci(kunci(draft, "geometry"), "interfaces"), indeks(tujuan));
        if (row) (*row)["points"] = terurut(pts);
    } else if (tujuan == "air") {
        if (n >= 2) air(draft, "points", pts, nullptr);
    } else if (tujuan == "air_awal") {
        if (n >= 2) air(draft, "original", pts, "drawdown");
    } else if (tujuan == "air_isap") {
        if (n >= 2) air(draft, "suction", pts, "suction");
    } else if (tujuan == "poligon") {
        if (n < 2) return;
        Json& an = kunci(draft, "analysis");
        const Json* lama = cari(an, "polygon");
        const std::size_t n_lama = lama && lama->is_array() ? lama->size() : 0;
        an["polygon"] = terurut(pts);
        if (n_lama != n)
            for (const char* k : {"fixed_points", "x_only_points", "y_only_points"}) an[k] = Json::array();
        an["surface"] = "polygonal";
    } else if (awalan(tujuan, "region:") || awalan(tujuan, "kaku:")) {
        if (n < 3 || !baca_int(indeks(tujuan))) return;
        Json* row = baris_ke(&daftar_buat(draft, awalan(tujuan, "region:") ? "regions" : "rigid_bodies"),
                            indeks(tujuan));
        if (row) (*row)["points"] = daftar_titik(pts);
    } else if (awalan(tujuan, "isoline:") || awalan(tujuan, "piezo:") || awalan(tujuan, "ruiso:")) {
        if (n < 2 || !baca_int(indeks(tujuan))) return;
        Json& w = kunci(draft, "water");
        const char* k = awalan(tujuan, "isoline:") ? "isolines" : awalan(tujuan, "piezo:") ? "piezo_surfaces"
                                                                                          : "ru_isolines";
        Json* row = baris_ke(&daftar_buat(w, k), indeks(tujuan));
        if (!row) return;
        (*row)["points"] = terurut(pts);
        if (awalan(tujuan, "isoline:")) w["type"] = "isolines";
        else if (awalan(tujuan, "ruiso:")) w["type"] = "ru";
    } else if (awalan(tujuan, "earthwork:")) {
        if (n < 2 || !baca_int(indeks(tujuan))) return;
        Json* e = cari(draft, "earthwork");
        if (!e || e->is_null()) atur(draft, "earthwork", Json{{"items", Json::array()}});
        Json* row = baris_ke(cari(kunci(draft, "earthwork"), "items"), indeks(tujuan));
        if (row) (*row)["points"] = terurut(pts);
    } else if (tujuan == "potong") {
        if (n >= 2) potong(draft, pts);
    } else if (tujuan == "larangan") {
        if (n < 2) return;
        Json& r = daftar_buat(kunci(draft, "analysis"), "restrictions");
        for (std::size_t i = 1; i < n; ++i)
            r.push_back(Json{{"x1", pts[i - 1].x}, {"y1", pts[i - 1].y}, {"x2", pts[i].x}, {"y2", pts[i].y}});
    } else if (tujuan == "lingkaran") {
        if (n != 3) return;
        const auto c = engine::lingkaran_3_titik(pts[0], pts[1], pts[2]);
        if (!c) return;
        Json& an = kunci(draft, "analysis");
        an["circle"] = Json{{"xc", c->xc}, {"yc", c->yc}, {"R", c->R}};
        an["surface"] = "circular";
    }
}

std::optional<std::size_t> jumlah_selesai(std::string_view tujuan, const Json* baru) {
    if (tujuan == "lingkaran") return 3;
    if (tujuan == "baru:surcharges:concentrated" || tujuan == "baru:surcharges:line") return 1;
    if (tujuan == "baru:annotations" && jenis_teks(baru)) return 1;
    if (awalan(tujuan, "baru:") && tujuan != "baru:rigid_bodies" && tujuan != "baru:regions") return 2;
    return std::nullopt;
}

bool tujuan_menutup(std::string_view tujuan) {
    return tujuan == "baru:rigid_bodies" || tujuan == "baru:regions" || awalan(tujuan, "region:") ||
           awalan(tujuan, "kaku:");
}

std::string topik_tujuan(std::string_view tujuan) {
    if (tujuan == "lingkaran" || tujuan == "poligon" || awalan(tujuan, "larangan")) return "analysis";
    const std::string_view awal = tujuan.substr(0, tujuan.find(':'));
    if (awal == "region" || awal == "kaku" || awal == "earthwork") return "geometry";
    if (awal == "elemen") return "reinforcement";
    if (awal == "beban") return "loads";
    if (awal == "anotasi") return "annotations";
    return "water";
}

std::vector<std::string> bagian_tujuan(std::string_view s) {
    std::vector<std::string> out;
    std::size_t mulai = 0;
    for (;;) {
        const std::size_t i = s.find(':', mulai);
        out.emplace_back(s.substr(mulai, i == std::string_view::npos ? std::string_view::npos : i - mulai));
        if (i == std::string_view::npos) return out;
        mulai = i + 1;
    }
}

std::string perintah_potong(const Polyline& pts) {
    std::string s = "cut \"";
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i) s += ';';
        s += teks_angka(pts[i].x) + "," + teks_angka(pts[i].y);
    }
    return s + "\"";
}

}  // namespace kavreno::project
