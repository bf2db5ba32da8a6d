#include "result_tables.hpp"
#include "dasar/teks.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/berkas.hpp"
#include "project/core/json_access.hpp"
#include "engine/numerik.hpp"
#include "project/core/teks_utf8.hpp"
#include "project/core/units.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace kavreno::project {

namespace {

constinit std::atomic<PenyediaTitikDesimal> penyedia_titik{nullptr};

const char* const STRIP = "\u2014";

}  // namespace

void daftar_titik_desimal(PenyediaTitikDesimal penyedia) { penyedia_titik.store(penyedia); }

std::string decimal_point() {
    PenyediaTitikDesimal p = penyedia_titik.load();
    if (!p) return ".";
    std::string t = p();
    return t.empty() ? std::string(".") : t;
}

std::pair<std::string, double> _u(std::string_view system, std::string_view key) {
    return {u(system, key), factor(system, key)};
}

std::string _angka(double v, int nd) {
    if (!std::isfinite(v)) return STRIP;
    return teks_tetap(v, nd);
}

std::string _angka(const Json& v, int nd) {
    if (v.is_null()) return STRIP;
    if (!v.is_number() && !v.is_boolean())
        throw kavreno::UserError("Unknown format code 'f' for object of type '" + std::string(nama_jenis(v)) + "'");
    return _angka(angka(v), nd);
}

namespace {

// A canonical value times a display factor; TypeError for a value that is no number.
double kali(const Json& v, double f) { return angka(v) * f; }

Json dok_teks(std::string s) { return Json(std::move(s)); }

// A value of a record that may be absent: the member or null.
const Json& atau_null(const Json& rec, std::string_view key) {
    static const Json kosong = nullptr;
    const Json* v = cari(rec, key);
    return v ? *v : kosong;
}

// The scaled cell, or the dash for null.
Json skala_atau_strip(const Json& v, double f) { return v.is_null() ? Json(STRIP) : Json(kali(v, f)); }

// The list under a key of the result, or an empty list when the key is absent.
const Json& daftar_atau_kosong(const Json& h, std::string_view key) {
    static const Json kosong = Json::array();
    const Json* v = cari(h, key);
    return v ? daftar(*v) : kosong;
}

// Whether a member is present and holds something (not null, zero, "" or empty).
bool terisi(const Json& h, std::string_view key) {
    const Json* v = cari(h, key);
    return v && benar(*v);
}

std::string judul(std::string_view awal, const std::string& satuan) { return std::string(awal) + satuan + "]"; }

// "circular" -> "Circular": the first character upper case, the rest lower case.
std::string kapital(const std::string& s) {
    std::string out = s;
    for (std::size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        if (i == 0 && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
        if (i > 0 && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::vector<BarisRingkasan> ringkasan(const Json& h, std::string_view system) {
    const auto [ul, fl] = _u(system, "length");
    std::vector<BarisRingkasan> rows;
    if (terisi(h, "stage")) rows.emplace_back("Construction stage", kunci(h, "stage"));
    if (terisi(h, "analysis_name")) rows.emplace_back("Analysis", kunci(h, "analysis_name"));
    rows.emplace_back("Method", kunci(h, "method_name"));
    rows.emplace_back("Slip surface", dok_teks(kapital(teks(kunci(h, "surface")))));
    {
        const std::string& mode = teks(kunci(h, "mode"));
        std::string nama;
        if (mode == "standard")
            nama = "Standard";
        else if (mode == "optimization")
            nama = "Optimization";
        else if (mode == "grid")
            nama = "Grid search";
        else if (mode == "random")
            nama = "Random search";
        else
            throw kavreno::KeyError("'" + mode + "'");
        rows.emplace_back("Analysis type", dok_teks(nama));
    }
    rows.emplace_back("Factor of safety FS", dok_teks(_angka(kunci(h, "F"))));
    rows.emplace_back("Converged", dok_teks(benar(kunci(h, "converged")) ? "Yes" : "No"));
    rows.emplace_back("Verification", kunci(kunci(h, "verification"), "teks"));
    if (const Json* c = cari(h, "circle")) {
        rows.emplace_back("Circle centre x", dok_teks(_angka(kali(kunci(*c, "xc"), fl)) + " " + ul));
        rows.emplace_back("Circle centre y", dok_teks(_angka(kali(kunci(*c, "yc"), fl)) + " " + ul));
        rows.emplace_back("Circle radius R", dok_teks(_angka(kali(kunci(*c, "R"), fl)) + " " + ul));
    }
    if (const Json* poli = cari(h, "polygon")) {
        std::string teks_titik;
        bool pertama = true;
        for (const Json& p : daftar(*poli)) {
            if (!p.is_array()) throw kavreno::TypeError(std::string("cannot unpack non-iterable ") + nama_jenis(p) + " object");
            if (p.size() != 2) throw kavreno::UserError("A point must have exactly two coordinates (x, y).");
            if (!pertama) teks_titik += "; ";
            pertama = false;
            teks_titik += "(" + _angka(kali(p[0], fl), 2) + ", " + _angka(kali(p[1], fl), 2) + ")";
        }
        rows.emplace_back("Slip-surface points", dok_teks(teks_titik));
    }
    if (terisi(h, "evaluations")) rows.emplace_back("Slip surfaces evaluated", dok_teks(teks_nilai(kunci(h, "evaluations"))));
    rows.emplace_back("Number of slices", dok_teks(teks_int(panjang(kunci(h, "slices")))));
    if (terisi(h, "moments")) {
        const Json& m = kunci(h, "moments");
        const auto [uf, ff] = _u(system, "line_force");
        const auto [um, fm] = _u(system, "line_moment");
        rows.emplace_back("Sum of active forces Fa", dok_teks(_angka(kali(kunci(m, "Fa"), ff), 2) + " " + uf));
        rows.emplace_back("Sum of passive forces Fp", dok_teks(_angka(kali(kunci(m, "Fp"), ff), 2) + " " + uf));
        if (ada(m, "Ma")) {
            rows.emplace_back("Sliding moment Ma", dok_teks(_angka(kali(kunci(m, "Ma"), fm), 2) + " " + um));
            rows.emplace_back("Resisting moment Mp", dok_teks(_angka(kali(kunci(m, "Mp"), fm), 2) + " " + um));
        }
    }
    if (terisi(h, "surplus")) {
        const Json& s = kunci(h, "surplus");
        const auto [uf, ff] = _u(system, "line_force");
        const std::string fd = _angka(kunci(s, "Fd"), 2);
        rows.emplace_back("Surplus sliding force at the toe (from top, FS " + fd + ")",
                          dok_teks(_angka(kali(kunci(s, "top"), ff), 2) + " " + uf + " at " +
                                   _angka(kunci(s, "top_angle"), 2) + "\u00b0"));
        rows.emplace_back("Surplus sliding force at the crest (from bottom, FS " + fd + ")",
                          dok_teks(_angka(kali(kunci(s, "bottom"), ff), 2) + " " + uf + " at " +
                                   _angka(kunci(s, "bottom_angle"), 2) + "\u00b0"));
    }
    return rows;
}

namespace {

// The piles: the slip depth, the forces on each pile and the pile force for the design FS.
Tabel tabel_tiang(const Json& h, std::string_view system, const std::string& uL, double fL, const std::string& ulf,
                  double flf) {
    Tabel t;
    const auto [uF, fF] = _u(system, "force");
    const Json* surplus = cari(h, "surplus");
    const Json fd = surplus && benar(*surplus) ? atau_null(*surplus, "Fd") : Json(nullptr);
    t.head = {"Pile",
              judul("x [", uL),
              judul("Ground [", uL),
              judul("Slip surface [", uL),
              judul("Slip depth Ls [", uL),
              judul("T [", uF),
              judul("Spacing [", uL),
              judul("Active force [", ulf),
              judul("Passive force [", ulf),
              "Pile force for FS " + _angka(fd, 2) + " [" + uF + "]"};
    std::int64_t no = 0;
    for (const Json& p : daftar_atau_kosong(h, "piles"))
        t.rows.push_back({Json(++no), Json(kali(kunci(p, "x"), fL)), Json(kali(kunci(p, "ground"), fL)),
                          skala_atau_strip(kunci(p, "slip"), fL), skala_atau_strip(kunci(p, "depth"), fL),
                          Json(kali(kunci(p, "T"), fF)), Json(kali(kunci(p, "spacing"), fL)),
                          skala_atau_strip(atau_null(p, "active"), flf),
                          skala_atau_strip(atau_null(p, "passive"), flf),
                          skala_atau_strip(atau_null(p, "pile_force"), fF)});
    return t;
}

// The forces of the reinforcement elements and whether each acts.
Tabel tabel_perkuatan(const Json& h, std::string_view system, const std::string& ulf, double flf) {
    Tabel t;
    const auto [uF, fF] = _u(system, "force");
    t.head = {"Element", "No", judul("Force [", ulf), judul("Force per element [", uF), "Acting"};
    for (const Json& r : daftar_atau_kosong(h, "reinforcement_forces"))
        t.rows.push_back({kunci(r, "type"), kunci(r, "no"), Json(kali(kunci(r, "force"), flf)),
                          Json(kali(kunci(r, "per_element"), fF)), Json(benar(kunci(r, "acting")) ? "Yes" : "No")});
    return t;
}

// The anchors: their forces, free lengths and the acting share.
Tabel tabel_angkur(const Json& h, std::string_view system, const std::string& uL, double fL) {
    Tabel t;
    const auto [uF, fF] = _u(system, "force");
    t.head = {"Anchor",           judul("x [", uL),
              judul("y [", uL),   judul("Force [", uF),
              judul("Free length [", uL), judul("Required free length [", uL),
              "Acting force [%]"};
    std::int64_t no = 0;
    for (const Json& a : daftar_atau_kosong(h, "anchors"))
        t.rows.push_back({Json(++no), Json(kali(kunci(a, "x"), fL)), Json(kali(kunci(a, "y"), fL)),
                          Json(kali(kunci(a, "force"), fF)), Json(kali(kunci(a, "free_length"), fL)),
                          skala_atau_strip(kunci(a, "required_free_length"), fL),
                          Json(100.0 * angka(kunci(a, "acting")))});
    return t;
}

// The ten trial surfaces of lowest FS, in the order of their FS.
Tabel tabel_percobaan(const Json& h, const std::string& uL, double fL) {
    Tabel t;
    t.head = {"No", "FS", judul("Entry x [", uL), judul("Exit x [", uL), judul("Centre x [", uL), judul("Centre y [", uL),
              judul("Radius [", uL)};
    struct Percobaan {
        double F;
        const Json* rec;
    };
    std::vector<Percobaan> kept;
    for (const Json& tr : daftar_atau_kosong(h, "trials")) {
        const Json& F = kunci(tr, "F");
        if (!F.is_null()) kept.push_back({angka(F), &tr});
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Percobaan& a, const Percobaan& b) { return engine::KurangNaN{}(a.F, b.F); });
    if (kept.size() > 10) kept.resize(10);
    std::int64_t no = 0;
    for (const Percobaan& k : kept) {
        const Json& tr = *k.rec;
        if (ada(tr, "R")) {
            t.rows.push_back({Json(++no), kunci(tr, "F"), skala_atau_strip(atau_null(tr, "entry"), fL),
                              skala_atau_strip(atau_null(tr, "exit"), fL), Json(kali(kunci(tr, "xc"), fL)),
                              Json(kali(kunci(tr, "yc"), fL)), Json(kali(kunci(tr, "R"), fL))});
        } else {
            const Json& poli = daftar(kunci(tr, "polygon"));
            if (poli.empty()) throw kavreno::IndexError("list index out of range");
            t.rows.push_back({Json(++no), kunci(tr, "F"), Json(kali(item(poli.front(), 0), fL)),
                              Json(kali(item(poli.back(), 0), fL)), Json(STRIP), Json(STRIP), Json(STRIP)});
        }
    }
    return t;
}

// One row per method of the all-methods comparison.
Tabel tabel_semua_metode(const Json& h, std::string_view system, const std::string& ulf, double flf) {
    Tabel t;
    const auto [um, fm] = _u(system, "line_moment");
    const bool lingkaran = ada(h, "circle");
    t.head = {"Method", "FS", judul("Fa [", ulf), judul("Fp [", ulf)};
    if (lingkaran) {
        t.head.push_back(judul("Ma [", um));
        t.head.push_back(judul("Mp [", um));
    }
    t.head.push_back("Verification");
    for (const Json& m : daftar_atau_kosong(h, "all_methods")) {
        std::vector<Json> row;
        row.push_back(kunci(m, "name"));
        const Json& F = kunci(m, "F");
        if (F.is_null())
            row.emplace_back(STRIP);
        else if (benar(kunci(m, "converged")))
            row.push_back(F);
        else
            row.emplace_back(_angka(F) + " (not converged)");
        const Json* M = cari(m, "moments");
        if (M && !benar(*M)) M = nullptr;
        row.push_back(M ? Json(kali(kunci(*M, "Fa"), flf)) : Json(STRIP));
        row.push_back(M ? Json(kali(kunci(*M, "Fp"), flf)) : Json(STRIP));
        if (lingkaran) {
            row.push_back(M ? Json(kali(kunci(*M, "Ma"), fm)) : Json(STRIP));
            row.push_back(M ? Json(kali(kunci(*M, "Mp"), fm)) : Json(STRIP));
        }
        if (ada(m, "verification"))
            row.push_back(kunci(kunci(m, "verification"), "teks"));
        else if (const Json* e = cari(m, "error"))
            row.push_back(*e);
        else
            row.emplace_back(STRIP);
        t.rows.push_back(std::move(row));
    }
    return t;
}

// The grid circles, those with an FS first in the order of their FS.
Tabel tabel_grid(const Json& h, const std::string& uL, double fL) {
    Tabel t;
    t.head = {"No", judul("Centre x [", uL), judul("Centre y [", uL), judul("Radius [", uL), "FS"};
    struct Titik {
        bool kosong;
        double F;
        const Json* rec;
    };
    std::vector<Titik> titik;
    for (const Json& g : daftar_atau_kosong(h, "grid")) {
        const Json& F = kunci(g, "F");
        titik.push_back({F.is_null(), F.is_null() ? 0.0 : angka(F), &g});
    }
    std::stable_sort(titik.begin(), titik.end(), [](const Titik& a, const Titik& b) {
        if (a.kosong != b.kosong) return !a.kosong;
        return engine::KurangNaN{}(a.F, b.F);
    });
    std::int64_t no = 0;
    for (const Titik& k : titik) {
        const Json& g = *k.rec;
        const Json& F = kunci(g, "F");
        t.rows.push_back({Json(++no), Json(kali(kunci(g, "xc"), fL)), Json(kali(kunci(g, "yc"), fL)),
                          Json(kali(kunci(g, "R"), fL)), F.is_null() ? Json(STRIP) : F});
    }
    return t;
}

}  // namespace

Tabel tabel(const Json& h, std::string_view jenis, std::string_view system) {
    const auto [uL, fL] = _u(system, "length");
    const auto [ulf, flf] = _u(system, "line_force");
    const auto [us, fs] = _u(system, "stress");

    if (jenis == "piles") return tabel_tiang(h, system, uL, fL, ulf, flf);
    if (jenis == "reinforcement") return tabel_perkuatan(h, system, ulf, flf);
    if (jenis == "anchors") return tabel_angkur(h, system, uL, fL);
    if (jenis == "trials") return tabel_percobaan(h, uL, fL);
    if (jenis == "all_methods") return tabel_semua_metode(h, system, ulf, flf);
    if (jenis == "grid") return tabel_grid(h, uL, fL);

    Tabel t;
    t.head = {"Slice",
              judul("x left [", uL),
              judul("x right [", uL),
              judul("b [", uL),
              "\u03b1 [\u00b0]",
              judul("l [", uL),
              judul("c [", us),
              "\u03c6 [\u00b0]",
              judul("U [", ulf),
              judul("N\u2032 [", ulf),
              judul("T [", ulf),
              judul("E left [", ulf),
              judul("E right [", ulf)};
    for (const Json& s : daftar(kunci(h, "slices")))
        t.rows.push_back({kunci(s, "no"), Json(kali(kunci(s, "x1"), fL)), Json(kali(kunci(s, "x2"), fL)),
                          Json(kali(kunci(s, "b"), fL)), kunci(s, "alpha"), Json(kali(kunci(s, "l"), fL)),
                          Json(kali(kunci(s, "c"), fs)), kunci(s, "phi"), Json(kali(kunci(s, "U"), flf)),
                          Json(kali(kunci(s, "N"), flf)), Json(kali(kunci(s, "T"), flf)),
                          Json(kali(kunci(s, "E_left"), flf)), Json(kali(kunci(s, "E_right"), flf))});
    return t;
}

namespace {

// A null is an empty cell; a float that is not finite is written "nan", "inf" or "-inf".
std::string teks_sel(const Json& v) {
    if (v.is_null()) return "";
    return teks_nilai(v);
}

void tulis_baris(std::string& out, const std::vector<Json>& sel, std::string_view sep) {
    bool pertama = true;
    for (const Json& c : sel) {
        if (!pertama) out += sep;
        pertama = false;
        // Only texts can carry a formula: a number cell ("-1.5") stays a number.
        const std::string f = c.is_string() ? sel_aman_csv(c.get_ref<const std::string&>()) : teks_sel(c);
        out += dasar::medan_csv(f, sep);
    }
    out.push_back('\n');
}

std::vector<Json> sebagai_sel(const std::vector<std::string>& head) {
    std::vector<Json> sel;
    sel.reserve(head.size());
    for (const std::string& s : head) sel.emplace_back(s);
    return sel;
}

Json blok(std::string_view judul_blok, const std::vector<std::string>& head, const std::vector<std::vector<Json>>& rows) {
    Json h = Json::array();
    for (const std::string& s : head) h.push_back(s);
    Json r = Json::array();
    for (const auto& row : rows) {
        Json baris = Json::array();
        for (const Json& c : row) baris.push_back(c);
        r.push_back(std::move(baris));
    }
    return Json::array({"table", std::string(judul_blok), std::move(h), std::move(r)});
}

}  // namespace

bool teks_angka_polos(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t angka = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++angka;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++angka;
    }
    if (angka == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t pangkat = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++pangkat;
        if (pangkat == 0) return false;
    }
    return i == t.size();
}

std::string sel_aman_csv(std::string_view teks) {
    if (teks.empty() || std::string_view("=+-@\t\r").find(teks.front()) == std::string_view::npos || teks_angka_polos(teks))
        return std::string(teks);
    return "'" + std::string(teks);
}

namespace {

// Non-finite numbers are written as null, as the result file has always had them; a packed
// grid is written as its records.
OpsiTulis opsi_hasil() {
    OpsiTulis o;
    o.indent = 1;
    o.non_finite = NonFinite::Null;
    o.garis_bawah = KunciGarisBawah::Tulis;
    o.baris_rapat = true;
    return o;
}

}  // namespace

std::string json_hasil(const Json& h) { return tulis_json(h, opsi_hasil()); }

void json_hasil_ke(const Json& h, const std::function<void(std::string_view)>& salur) {
    tulis_json_ke(h, opsi_hasil(), salur);
}

std::string csv_teks(const Json& h, std::string_view jenis, std::string_view sep, std::string_view system) {
    const Tabel t = tabel(h, jenis, system);
    std::string out;
    tulis_baris(out, sebagai_sel(t.head), sep);
    for (const auto& row : t.rows) tulis_baris(out, row, sep);
    return out;
}

std::string csv_semua(const Json& h, std::string_view system) {
    std::string out;
    for (const auto& [label_baris, nilai] : ringkasan(h, system)) tulis_baris(out, {Json(label_baris), nilai}, ",");
    if (terisi(h, "all_methods")) out += "\n" + csv_teks(h, "all_methods", ",", system);
    out += "\n" + csv_teks(h, "slices", ",", system);
    if (terisi(h, "grid")) out += "\n" + csv_teks(h, "grid", ",", system);
    if (terisi(h, "trials")) out += "\n" + csv_teks(h, "trials", ",", system);
    return out;
}

Json blok_tabel(const Json& h, std::string_view system) {
    std::vector<std::vector<Json>> ringkas;
    for (const auto& [label_baris, nilai] : ringkasan(h, system)) ringkas.push_back({Json(label_baris), nilai});
    Json blocks = Json::array();
    blocks.push_back(blok("Summary", {"Item", "Value"}, ringkas));
    if (terisi(h, "all_methods")) {
        Tabel t = tabel(h, "all_methods", system);
        blocks.push_back(blok("All methods", t.head, t.rows));
    }
    struct Jenis {
        std::string_view jenis, anggota, judul;
    };
    static constexpr Jenis urutan[] = {
        {"slices", "slices", "Slices"},
        {"grid", "grid", "Grid search"},
        {"trials", "trials", "10 most critical surfaces"},
        {"anchors", "anchors", "Anchors"},
        {"piles", "piles", "Stabilizing piles"},
        {"reinforcement", "reinforcement_forces", "Reinforcement forces"},
    };
    for (const Jenis& j : urutan) {
        if (!terisi(h, j.anggota)) continue;
        Tabel t = tabel(h, j.jenis, system);
        blocks.push_back(blok(j.judul, t.head, t.rows));
    }
    return Json::array({Json::array({"results", "Results", std::move(blocks)})});
}

void tulis_csv(const std::string& path, std::string_view teks) {
    std::string isi = "\xEF\xBB\xBF";
    isi.append(teks);
    tulis_aman(path, isi);
}

}  // namespace kavreno::project
