// The frame of the analysis run: input check, conversion, header, search, final analysis,
// core keys and the details in their fixed order.
#include "hitung.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/faktor.hpp"
#include "integrasi.hpp"
#include "project/core/konversi.hpp"
#include "project/core/periksa.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"

#include "engine/diagram_perkuatan.hpp"
#include "engine/irisan.hpp"
#include "dasar/errors.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kavreno::project {

namespace {

bool teks_sama(const Json* v, std::string_view kata) {
    return v && v->is_string() && v->get_ref<const std::string&>() == kata;
}

std::string_view nama_metode(const std::string& metode) {
    for (const auto& p : METHODS)
        if (p.kunci == metode) return p.label;
    throw kavreno::KeyError("'" + metode + "'");
}

std::int64_t panjang_daftar(const Json& project, std::string_view k) {
    const Json* d = cari(project, k);
    if (!d || d->is_null()) return 0;
    return panjang(*d);
}

Json verifikasi_dok(const Json& project, double F) {
    const HasilVerifikasi v = verifikasi(project, F);
    Json r = Json::object();
    r["ok"] = v.ok;
    r["perlu"] = v.perlu ? Json(*v.perlu) : Json(nullptr);
    r["teks"] = v.teks;
    return r;
}

Json dok_bidang(const engine::Bidang& bidang) {
    Json poligon = Json::array();
    for (const engine::Titik& p : std::get<engine::Poligon>(bidang).titik) poligon.push_back(Json::array({p.x, p.y}));
    return poligon;
}

// The method list to compare for a kind of surface: the options' map entry for it, the
// defaults when the options have no map, null when the map has no entry.
const Json* metode_pilihan(const Json& project, const Json& surface) {
    const Json* peta = cari(kunci(project, "options"), "methods_all");
    const Json& tabel = peta ? *peta : METODE_SEMUA;
    if (!surface.is_string()) return nullptr;
    return cari(tabel, surface.get_ref<const std::string&>());
}

bool memuat(const Json& daftar_kunci, std::string_view k) {
    if (!daftar_kunci.is_array()) return false;
    for (const Json& v : daftar_kunci)
        if (v.is_string() && v.get_ref<const std::string&>() == k) return true;
    return false;
}

// The row of a method that failed with a sentence or a division by zero.
Json baris_gagal(const std::string& kunci_metode, std::string_view nama, const char* pesan) {
    Json r = Json::object();
    r["method"] = kunci_metode;
    r["name"] = nama;
    r["F"] = nullptr;
    r["converged"] = false;
    r["error"] = pesan;
    return r;
}

// The comparison of every valid method on the final slip surface. A method that fails
// with a sentence or a division by zero gets an error row; the others go on.
Json semua_metode(const Json& project, const engine::Model& m, const engine::Bidang& bidang, const std::string& metode,
                 int jenis_mp, const Json& out) {
    const Json& a = kunci(project, "analysis");
    const Json& surface = kunci(a, "surface");
    const Json* pilihan = metode_pilihan(project, surface);
    const Json* momen_utama = cari(out, "moments");
    const bool ada_Ma = momen_utama && ada(*momen_utama, "Ma");
    Json rows = Json::array();
    for (const auto& [k, nama] : metode_sah(surface.is_string() ? surface.get_ref<const std::string&>() : "")) {
        if (pilihan && !memuat(*pilihan, k) && k != metode) continue;
        const std::string kunci_metode(k);
        Json r = Json::object();
        try {
            const engine::Hasil hk = engine::analisis(m, bidang, kunci_metode, jenis_mp);
            r["method"] = kunci_metode;
            r["name"] = nama;
            r["F"] = hk.F;
            r["converged"] = hk.konvergen;
            r["verification"] = verifikasi_dok(project, hk.F);
            if (std::isfinite(hk.F)) {
                if (ada_Ma) {
                    Json mo = Json::object();
                    const double Ma = angka(kunci(*momen_utama, "Ma"));
                    const double Fa = angka(kunci(*momen_utama, "Fa"));
                    mo["Ma"] = Ma;
                    mo["Mp"] = hk.F * Ma;
                    mo["Fa"] = Fa;
                    mo["Fp"] = hk.F * Fa;
                    r["moments"] = std::move(mo);
                } else {
                    r["moments"] = _momen_hasil(m, bidang, hk.F, _irisan_tabel(hk, m, bidang).slices);
                }
            }
        } catch (const kavreno::UserError& e) {
            r = baris_gagal(kunci_metode, nama, e.what());
        } catch (const kavreno::ZeroDivisionError& e) {
            r = baris_gagal(kunci_metode, nama, e.what());
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// The detail keys of the result, in their fixed order.
void rincian(const Json& project, const engine::Model& m, const engine::Bidang& bidang, const std::string& metode,
             int jenis_mp, const engine::Hasil& h, Json& out) {
    TabelIrisan tabel = _irisan_tabel(h, m, bidang);
    out["slices"] = std::move(tabel.slices);
    out["boundaries"] = std::move(tabel.boundaries);
    out["verification"] = verifikasi_dok(project, h.F);
    if (metode != "sarma") out["surplus"] = _surplus(project, h, m, bidang);

    if (!m.perkuatan.empty()) {
        out["reinforcement_forces"] = _gaya_elemen(m, out);
        std::vector<engine::Titik> alas;
        for (const Json& b : out["boundaries"]) alas.push_back({angka(item(b, 0)), angka(item(b, 1))});
        const std::vector<Json> gaya(out["reinforcement_forces"].begin(), out["reinforcement_forces"].end());
        Json diagram = Json::array();
        for (const engine::EntriDiagram& d : engine::diagram(m, alas, gaya)) diagram.push_back(d.ke_json());
        out["reinforcement_diagrams"] = std::move(diagram);
    }

    if (std::isfinite(h.F) && !out["slices"].empty()) out["moments"] = _momen_hasil(m, bidang, h.F, out["slices"]);

    const Json& perkuatan = kunci(project, "reinforcement");
    if (!daftar(kunci(perkuatan, "anchors")).empty()) {
        out["anchors"] = _angkur(project, out);
        for (std::string& w : _peringatan_angkur(project, m, out)) out["warnings"].push_back(std::move(w));
    }

    const Json& tiang = daftar(kunci(perkuatan, "piles"));
    if (!tiang.empty()) {
        const Json dalam = kedalaman_gelincir(project, out);
        Json piles = Json::array();
        for (std::size_t k = 0; k < dalam.size() && k < tiang.size(); ++k) {
            Json r = dalam[k];
            r["T"] = kunci(tiang[k], "shear");
            r["spacing"] = kunci(tiang[k], "spacing");
            piles.push_back(std::move(r));
        }
        if (metode != "sarma") {
            const Json gaya = _gaya_tiang(project, m, bidang, metode, jenis_mp);
            for (std::size_t k = 0; k < piles.size() && k < gaya.size(); ++k) {
                const Json& g = gaya[k];
                piles[k]["active"] = kunci(g, "active");
                piles[k]["passive"] = kunci(g, "passive");
                piles[k]["pile_force"] = kunci(g, "force");
                const Json& aktif = kunci(g, "active");
                if (!aktif.is_null() && angka(aktif) < 0)
                    out["warnings"].push_back("Pile at x = " + teks_panjang(project, angka(kunci(g, "x"))) +
                                              ": negative active force obtained.");
            }
        }
        out["piles"] = std::move(piles);
    }

    for (std::string& w : _peringatan(project, h, metode, bidang)) out["warnings"].push_back(std::move(w));
    for (std::string& w : _peringatan_rigorous(h, metode, out["slices"])) out["warnings"].push_back(std::move(w));
    for (std::string& w : _peringatan_jangkauan(project)) out["warnings"].push_back(std::move(w));

    const Json& a = kunci(project, "analysis");
    const Json* semua = cari(a, "all_methods");
    if (semua && benar(*semua) && teks_sama(&kunci(a, "mode"), "standard"))
        out["all_methods"] = semua_metode(project, m, bidang, metode, jenis_mp, out);
}

}  // namespace

std::vector<Pilihan<std::string_view>> metode_sah(std::string_view surface) {
    std::vector<Pilihan<std::string_view>> out;
    for (const auto& p : METHODS) {
        if (std::find(LINGKARAN_SAJA.begin(), LINGKARAN_SAJA.end(), p.kunci) != LINGKARAN_SAJA.end() &&
            surface != "circular")
            continue;
        if (std::find(POLIGON_SAJA.begin(), POLIGON_SAJA.end(), p.kunci) != POLIGON_SAJA.end() &&
            surface != "polygonal")
            continue;
        out.push_back(p);
    }
    return out;
}

engine::Larangan _larangan(const Json& project) {
    const Json* baris = cari(kunci(project, "analysis"), "restrictions");
    engine::Larangan out;
    if (!baris) return out;
    for (const Json& r : daftar(*baris))
        out.push_back({angka(kunci(r, "x1")), angka(kunci(r, "y1")), angka(kunci(r, "x2")), angka(kunci(r, "y2"))});
    return out;
}

void _kunci_inti(Json& out, const engine::Hasil& h, const std::string& metode, int jenis_mp) {
    out["F"] = h.F;
    out["converged"] = h.konvergen;
    if (h.reduksi < 1.0) {
        out["reinforcement_reduction"] = h.reduksi;
        out["warnings"].push_back("The method converged only with the geotextile forces reduced to " +
                                  teks_tetap(100 * h.reduksi, 1) +
                                  " %; the geotextile forces are too high for this method.");
    }
    if (metode == "morgenstern_price" && h.konvergen && h.percobaan != 0 && h.percobaan != jenis_mp) {
        out["mp_shape_used"] = static_cast<std::int64_t>(h.percobaan);
        std::string nama = teks_int(h.percobaan);
        for (const auto& p : MP_SHAPES)
            if (p.kunci == h.percobaan) nama = std::string(p.label);
        out["warnings"].push_back("The selected interslice function did not converge; the analysis used \"" + nama +
                                  "\" instead.");
    }
}

namespace {

// The structure probe with the checks of the given scope and the run's conversion with the
// soil bodies or without them (to_engine_tanpa_badan).
std::vector<std::string> periksa_struktur(const Json& project, Cakupan cakupan, bool dengan_badan) {
    std::vector<std::string> temuan = issues(project, cakupan);
    if (!temuan.empty()) return temuan;
    // Each read on its own, so that a refusal of one does not hide a structural fault in the
    // next. The reader fills the soils' optional fields only after this probe: a read that
    // misses a key or a list item is tried once more on a copy completed as the run will see
    // it, so that only what completion leaves missing refuses the file. The copy is made
    // only then, never for a file whose reads pass.
    std::optional<Json> lengkap;
    const auto pada_lengkap = [&](const auto& f) {
        if (!lengkap) lengkapi(lengkap.emplace(project));
        f(*lengkap);
    };
    const auto baca = [&](const auto& f) {
        try {
            try {
                f(project);
            } catch (const KeyError&) {
                pada_lengkap(f);
            } catch (const IndexError&) {
                pada_lengkap(f);
            }
        } catch (const kavreno::TypeError&) {
            throw;
        } catch (const KeyError&) {
            throw;
        } catch (const IndexError&) {
            throw;
        } catch (const kavreno::Error&) {
        }
    };
    if (dengan_badan)
        baca([](const Json& p) { (void)to_engine(p); });
    else
        baca([](const Json& p) { (void)to_engine_tanpa_badan(p); });
    baca([](const Json& p) { (void)_larangan(p); });
    const Json& a = kunci(project, "analysis");
    const Json* mode = cari(a, "mode");
    if (teks_sama(mode, "grid")) baca([](const Json& p) { (void)grid_pusat(p); });
    if (teks_sama(mode, "random")) baca([](const Json& p) { (void)cfg_acak(p); });
    if (teks_sama(mode, "optimization") && !teks_sama(cari(a, "surface"), "circular"))
        baca([](const Json& p) { (void)titik_optimasi(kunci(p, "analysis")); });
    return temuan;
}

}  // namespace

std::vector<std::string> periksa_struktur_proyek(const Json& project) {
    return periksa_struktur(project, Cakupan::Penuh, true);
}

std::vector<std::string> periksa_struktur_buka(const Json& project) {
    // The soil bodies decide nothing of the verdict: their reads are made without them, and
    // all the library can add is a failure, which is a finding (or a read left to the run)
    // and never a refusal. What the bodies can do is end the probe early, before reads that
    // would refuse the file; so a probe that meets any fault without them is made again in
    // full, and its verdict is the one given. A probe that passes without them passes in
    // full. The section is then built by the first run or drawing, which needs it anyway.
    try {
        return periksa_struktur(project, Cakupan::Permukaan, false);
    } catch (...) {
    }
    return periksa_struktur_proyek(project);
}

Json run(const Json& project, const Progres& progres, bool baris_rapat) {
    const std::vector<std::string> temuan = issues(project);
    if (!temuan.empty()) throw kavreno::UserError(temuan.front());

    const Json& a = kunci(project, "analysis");
    const std::string metode = teks(kunci(a, "method"));
    const Json* mp = cari(a, "mp_shape");
    // A stored number beyond the int range acts like every other number outside 0..6.
    const int jenis_mp = mp ? static_cast<int>(std::clamp<std::int64_t>(ke_int(*mp), -1000000, 1000000)) : 1;

    auto [m, bidang] = to_engine(project);
    const engine::Larangan larangan = _larangan(project);

    Json out = Json::object();
    out["method"] = metode;
    out["method_name"] = nama_metode(metode);
    out["surface"] = kunci(a, "surface");
    const Json& mode = kunci(a, "mode");
    out["mode"] = mode;
    const Json* situasi = cari(a, "situation");
    out["situation"] = situasi ? *situasi : Json("permanent");
    out["warnings"] = Json::array();
    if (panjang_daftar(project, "stages") > 1) {
        out["stage"] = nama_tahap_dari(project);
    } else {
        out["stage"] = nullptr;
    }
    if (panjang_daftar(project, "analyses") > 1) {
        out["analysis_name"] = nama_analisis_dari(project);
    } else {
        out["analysis_name"] = nullptr;
    }

    LangkahCari cari_langkah{project, m, bidang, metode, jenis_mp, larangan, progres, out, baris_rapat};
    if (teks_sama(&mode, "optimization"))
        mode_optimasi(cari_langkah);
    else if (teks_sama(&mode, "grid"))
        mode_grid(cari_langkah);
    else if (teks_sama(&mode, "random"))
        mode_acak(cari_langkah);

    // The surface found, and every table of it, rated with the model's lookups built once.
    const engine::KonteksAnalisis konteks(m);
    const engine::Hasil h = engine::analisis(m, bidang, metode, jenis_mp);
    _kunci_inti(out, h, metode, jenis_mp);
    if (const auto* L = std::get_if<engine::Lingkaran>(&bidang)) {
        Json c = Json::object();
        c["xc"] = L->xc;
        c["yc"] = L->yc;
        c["R"] = L->R;
        out["circle"] = std::move(c);
    } else {
        out["polygon"] = dok_bidang(bidang);
    }

    rincian(project, m, bidang, metode, jenis_mp, h, out);
    return out;
}

}  // namespace kavreno::project
