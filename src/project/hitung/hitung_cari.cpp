/*
 * Searches for the most critical slip surface in one of three ways: an engine optimisation from
 * the input surface, an exhaustive grid of circles, or randomly generated surfaces. A mode takes
 * its settings from the project's JSON, runs the engine on the model in LangkahCari, puts the
 * winning surface into `bidang` and adds its keys to `out`. A run stopped by the progress callback
 * still ends with its best surface and a warning, while a run with no admissible surface throws
 * UserError. Adoption is a separate step on project documents: terapkan_bidang builds the changed
 * copy, and tolak_terapkan_bidang compares it with the old project before the copy replaces it.
 */
#include "hitung_cari.hpp"

#include "project/core/berkas_proyek.hpp"
#include "project/core/json_access.hpp"
#include "hitung.hpp"
#include "project/core/geometri.hpp"
#include "project/core/turunan.hpp"

#include "engine/cari_poligon.hpp"
#include "engine/irisan.hpp"
#include "dasar/errors.hpp"
#include "engine/numerik.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>

namespace kavreno::project {

namespace {

constexpr double KE_RADIAN = std::numbers::pi / 180.0;

// An absent key counts as off, so optional switches need not be present in the record.
bool benar_di(const Json& r, std::string_view k) {
    const Json* v = cari(r, k);
    return v && benar(*v);
}

// Accepts the null pointer that cari gives for an absent key, and a value that is not a string
// compares as unequal instead of throwing.
bool teks_sama(const Json* v, std::string_view kata) {
    return v && v->is_string() && v->get_ref<const std::string&>() == kata;
}

// A repetition count of the grid truncated toward zero. A count that is not a finite number
// has no whole part: it is refused with a sentence instead of being turned into some integer.
std::int64_t hitungan(const Json& g, std::string_view k) {
    const double v = angka(kunci(g, k));
    if (!std::isfinite(v)) throw kavreno::UserError(std::string(PESAN_GRID_HITUNGAN));
    return engine::ke_int(v);
}

Json titik_dok(const std::vector<engine::Titik>& pts) {
    Json d = Json::array();
    for (const engine::Titik& p : pts) d.push_back(Json::array({p.x, p.y}));
    return d;
}

// An absent value becomes null, so the record keeps the key and a reader can tell "not computed"
// from zero.
Json opsional(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

bool satuan_us(const Json& project) { return teks_sama(cari(kunci(project, "options"), "units"), "US"); }

// Marks the run as stopped without throwing, since the best surface found so far is still a usable
// result. The callers that must have a surface check for one separately.
void berhenti(Json& out, std::string_view pesan) {
    out["interrupted"] = true;
    out["warnings"].push_back(std::string(pesan));
}

// The integer indices of a list of point numbers; entries that name no whole number can
// match no point and are left out.
std::vector<std::int64_t> indeks(const Json& a, std::string_view k) {
    std::vector<std::int64_t> out;
    const Json* d = cari(a, k);
    if (!d) return out;
    for (const Json& v : daftar(*d)) {
        if (!v.is_number()) continue;
        const double x = angka(v);
        // 3.0 is taken as index 3, while 2.5 is dropped. The bound of 1e9 keeps the value inside
        // the range of int, to which titik_optimasi narrows it later.
        if (!std::isfinite(x) || x != std::trunc(x) || std::fabs(x) > 1e9) continue;
        out.push_back(static_cast<std::int64_t>(x));
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Grid of circles

GridPusat grid_pusat(const Json& project) {
    const Json& a = kunci(project, "analysis");
    const Json& c = kunci(a, "circle");
    const Json& g = kunci(a, "grid");
    const double t = angka(kunci(g, "angle")) * KE_RADIAN;
    const double ct = std::cos(t), st = std::sin(t);
    const std::int64_t Nx = hitungan(g, "nx"), Nz = hitungan(g, "nz"), NR = hitungan(g, "nR");
    const double xc = angka(kunci(c, "xc")), yc = angka(kunci(c, "yc")), R = angka(kunci(c, "R"));
    const double dx = angka(kunci(g, "dx")), dz = angka(kunci(g, "dz")), dR = angka(kunci(g, "dR"));
    GridPusat out;
    // Counts run to both sides of the input centre: nx = 2 and nz = 1 give 5 times 3 = 15 centres,
    // and zero for both gives the input centre alone. A negative count gives no centre at all,
    // which mode_grid then reports as a grid without an admissible surface.
    for (std::int64_t i = -Nx; i <= Nx; ++i) {
        for (std::int64_t j = -Nz; j <= Nz; ++j) {
            const double u = static_cast<double>(i) * dx;
            const double w = static_cast<double>(j) * dz;
            // Turns the offset (u, w) by the grid angle about the input centre. With an angle of
            // 90 degrees the offset (1, 0) becomes (0, 1), so the first grid axis then points
            // upward.
            const double x = (xc + u * ct) - w * st;
            const double y = (yc + u * st) + w * ct;
            out.pusat.push_back({x, y});
        }
    }
    for (std::int64_t k = -NR; k <= NR; ++k) {
        const double r = R + static_cast<double>(k) * dR;
        // Steps that reach zero or below make no circle and are dropped: R = 5, dR = 2 and nR = 3
        // would start at -1, so the list holds 1, 3, 5, 7, 9 and 11. The list may therefore be
        // shorter than 2 nR + 1, and callers must use its size.
        if (r > 0) out.jari.push_back(r);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Random-search configuration

const Json& setelan_acak(const Json& random, std::string_view k) {
    if (const Json* v = cari(random, k)) return *v;
    throw kavreno::UserError(kalimat_setelan_acak(k));
}

KonfigAcak cfg_acak(const Json& project) {
    // The ground is handed over as a callable, not as a value, so it is not built until the
    // settings have passed their checks.
    return cfg_acak(project, [&project] { return permukaan_tahap(project); });
}

KonfigAcak cfg_acak(const Json& project, const std::function<engine::Polyline()>& permukaan) {
    const Json& a = kunci(project, "analysis");
    const Json& r = kunci(a, "random");
    KonfigAcak k;
    // The surface kind of the analysis decides first; the "shape" of the random record counts only
    // when that kind is not circular. A missing or unknown shape falls back to polygonal.
    if (teks_sama(&kunci(a, "surface"), "circular"))
        k.jenis = "circular";
    else if (teks_sama(cari(r, "shape"), "block"))
        k.jenis = "block";
    else
        k.jenis = "polygonal";
    const Json* kotak = cari(r, "boxes");
    // This test also covers the loop over the boxes further down, which dereferences `kotak`
    // without testing it again.
    if (k.jenis == "block" && (!kotak || !benar(*kotak))) throw kavreno::UserError(std::string(PESAN_BLOK_KOTAK));
    // The settings it cannot do without, in the order the check names them.
    for (const std::string_view kunci_wajib : setelan_acak_wajib(r)) (void)setelan_acak(r, kunci_wajib);

    // The ground is built here, after the checks, so incomplete settings are refused first. It is
    // built for manual ranges too, although these then take the place of the automatic ones.
    const auto [auto_a, auto_b] = rentang_acak_otomatis(permukaan());
    const Json* otomatis = cari(r, "auto_ranges");
    // Ranges are manual only when "auto_ranges" is present and false; a record without the key
    // searches the automatic ranges.
    const bool manual = otomatis && !benar(*otomatis);

    engine::KonfigAcak& cfg = k.cfg;
    cfg.n_init = angka(setelan_acak(r, "n_init"));
    cfg.n_per = angka(setelan_acak(r, "n_per"));
    if (manual) {
        k.x_init = Json::array({setelan_acak(r, "xi1"), setelan_acak(r, "xi2")});
        k.x_term = Json::array({setelan_acak(r, "xt1"), setelan_acak(r, "xt2")});
    } else {
        k.x_init = Json::array({auto_a[0], auto_a[1]});
        k.x_term = Json::array({auto_b[0], auto_b[1]});
    }
    // The engine's numbers are converted from the same entries that the result reports, so the
    // ranges shown and the ranges searched come from one source.
    cfg.x_init = std::array<double, 2>{angka(k.x_init[0]), angka(k.x_init[1])};
    cfg.x_term = std::array<double, 2>{angka(k.x_term[0]), angka(k.x_term[1])};
    // Without the depth limit, y_min keeps the default of the engine's configuration and may be
    // missing from the record. With the limit switched on it becomes a required setting.
    if (benar_di(r, "limit_depth")) cfg.y_min = angka(setelan_acak(r, "y_min"));
    const Json* a1 = cari(r, "angle1");
    const Json* a2 = cari(r, "angle2");
    cfg.angle = {a1 ? angka(*a1) : 0.0, a2 ? angka(*a2) : 0.0};
    cfg.seg = angka(setelan_acak(r, "seg"));
    // The engine reads the boxes only for sliding blocks; the other kinds carry none.
    std::vector<engine::KotakAcak> boxes;
    if (k.jenis == "block")
        for (const Json& b : daftar(*kotak))
            boxes.push_back({angka(kunci(b, "x1")), angka(kunci(b, "y1")), angka(kunci(b, "x2")), angka(kunci(b, "y2")),
                             angka(kunci(b, "h"))});
    cfg.boxes = std::move(boxes);
    const Json* nb = cari(r, "n_block");
    cfg.n_block = nb ? angka(*nb) : 100.0;
    if (const Json* batas = cari(a, "restrictions"))
        for (const Json& b : daftar(*batas)) {
            const Json* d = cari(b, "deflect");
            // A restriction without "deflect" counts as "up"; when the key is present, anything
            // other than "up" counts as the opposite.
            const bool naik = d ? teks_sama(d, "up") : true;
            cfg.limits.push_back(
                {angka(kunci(b, "x1")), angka(kunci(b, "y1")), angka(kunci(b, "x2")), angka(kunci(b, "y2")), naik});
        }
    return k;
}

// ---------------------------------------------------------------------------------------
// Search trace and adoption

Json _jejak(const Json& langkah, std::int64_t maks) {
    // Picks evenly spaced indices by rounding multiples of the spacing k, then appends the last
    // step separately. Seven steps thinned to four give k = 6 / 3 = 2, so indices 0, 2 and 4 are
    // taken and then 6. Because thinning starts only when n exceeds maks, k is above 1 and no step
    // is taken twice.
    const Json& daftar_langkah = daftar(langkah);
    const std::int64_t n = static_cast<std::int64_t>(daftar_langkah.size());
    if (n <= maks) return daftar_langkah;
    // One step would make the divisor maks - 1 zero, and the closing step is appended in any case.
    if (maks < 2) throw kavreno::ArithmeticError("A thinned search trace keeps at least two steps.");
    const double k = static_cast<double>(n - 1) / static_cast<double>(maks - 1);
    Json out = Json::array();
    for (std::int64_t i = 0; i <= maks - 2; ++i) {
        const double idx = engine::bulat_genap(static_cast<double>(i) * k);
        out.push_back(daftar_langkah[static_cast<std::size_t>(idx)]);
    }
    out.push_back(daftar_langkah[static_cast<std::size_t>(n - 1)]);
    return out;
}

Json terapkan_bidang(const Json& project, const Json& hasil) {
    Json p = project;
    // A kind of surface that the result lacks leaves the project's own entry of that kind
    // untouched.
    if (const Json* c = cari(hasil, "circle")) {
        Json baru = Json::object();
        for (const auto& [k, v] : rekam(*c).items()) baru[k] = v;
        atur(kunci(p, "analysis"), "circle", std::move(baru));
    }
    if (const Json* pol = cari(hasil, "polygon")) {
        Json baru = Json::array();
        // Only the first two items of a point are carried over, so the stored polygon holds plain
        // (x, y) pairs.
        for (const Json& t : daftar(*pol)) baru.push_back(Json::array({item(t, 0), item(t, 1)}));
        atur(kunci(p, "analysis"), "polygon", std::move(baru));
    }
    return p;
}

std::optional<std::string> tolak_terapkan_bidang(const Json& baru, const Json& lama) {
    const std::optional<UkuranBerkas> besar = terlalu_besar(baru);
    if (!besar) return std::nullopt;
    // A project already over the limit is compared by bytes: one of 120 bytes over a limit of 100
    // may become 118 or stay at 120, but 121 is refused. If the old project was within the limit,
    // `dulu` is empty and the surface is refused.
    if (const std::optional<UkuranBerkas> dulu = terlalu_besar(lama); dulu && besar->byte <= dulu->byte)
        return std::nullopt;
    return "The found surface was not written back: " + besar->alasan + ".";
}

// ---------------------------------------------------------------------------------------
// The search modes

std::optional<double> fd_optimasi(const Json& project, const std::string& metode) {
    if (benar_di(kunci(project, "analysis"), "surplus_criterion") &&
        (metode == "itfm_implicit" || metode == "itfm_explicit"))
        return fs_desain(project);
    return std::nullopt;
}

TitikOptimasi titik_optimasi(const Json& analysis) {
    TitikOptimasi t;
    const std::int64_t n_titik = panjang(kunci(analysis, "polygon"));
    const std::vector<std::int64_t> tetap = indeks(analysis, "fixed_points");
    // Walking the polygon's own indices, not the list, drops entries that name no point of it,
    // such as -1 or an index past the end.
    for (std::int64_t i = 0; i < n_titik; ++i)
        if (std::find(tetap.begin(), tetap.end(), i) != tetap.end()) t.tetap.insert(static_cast<int>(i));
    for (std::int64_t i : indeks(analysis, "x_only_points")) t.hanya[static_cast<int>(i)] = 'x';
    // Must follow the x loop: overwriting the entry is what lets 'y' win for a point listed in
    // both.
    for (std::int64_t i : indeks(analysis, "y_only_points")) t.hanya[static_cast<int>(i)] = 'y';
    return t;
}

void mode_optimasi(LangkahCari& c) {
    const Json& a = kunci(c.project, "analysis");
    const std::optional<double> Fd = fd_optimasi(c.project, c.metode);
    engine::Cek cek;
    // The optimiser reports only a count, so the total is passed on as 0, the mark of an
    // open-ended search. Without a progress callback `cek` stays empty.
    if (c.progres) cek = [&c](std::int64_t n) { return c.progres(n, 0); };
    const bool us = satuan_us(c.project);

    // The tolerance and evaluation limits passed below are the engine's own defaults; the run
    // sets neither.
    Json jalur = Json::array();
    double F;
    std::int64_t evaluasi;
    bool terputus;
    // `bidang` must already hold the kind of surface named here, because std::get throws when the
    // variant holds the other one.
    if (teks_sama(&kunci(a, "surface"), "circular")) {
        const engine::HasilCari h =
            engine::optimasi_lingkaran(c.m, std::get<engine::Lingkaran>(c.bidang), c.metode, 0.001, 3000, c.larangan,
                                       c.jenis_mp, benar_di(a, "fix_left"), benar_di(a, "fix_right"), Fd, cek, us);
        c.bidang = h.lingkaran;
        F = h.F;
        evaluasi = h.evaluasi;
        terputus = h.terputus;
        for (const auto& [f, L] : h.riwayat) {
            Json r = Json::object();
            r["xc"] = L.xc;
            r["yc"] = L.yc;
            r["R"] = L.R;
            r["F"] = f;
            jalur.push_back(std::move(r));
        }
    } else {
        const TitikOptimasi t = titik_optimasi(a);
        const engine::HasilPoligon h =
            engine::optimasi_poligon(c.m, std::get<engine::Poligon>(c.bidang), c.metode, 0.001, 4000, c.larangan,
                                     t.tetap, c.jenis_mp, Fd, t.hanya, cek, us);
        c.bidang = h.poligon;
        F = h.F;
        evaluasi = h.evaluasi;
        terputus = h.terputus;
        for (const auto& [f, pts] : h.riwayat) {
            Json r = Json::object();
            r["polygon"] = titik_dok(pts);
            r["F"] = f;
            jalur.push_back(std::move(r));
        }
    }
    c.out["evaluations"] = evaluasi;
    c.out["search_path"] = _jejak(jalur);
    // Tested before the stop warning, so a stopped run without an admissible surface fails instead
    // of presenting one. By now `bidang` and the keys above have been written, so a caller that
    // catches the error must not read them as a result.
    if (!std::isfinite(F)) throw kavreno::UserError(std::string(PESAN_OPTIMASI_GAGAL));
    if (terputus) berhenti(c.out, PESAN_OPTIMASI_BERHENTI);
}

void mode_grid(LangkahCari& c) {
    if (!teks_sama(&kunci(kunci(c.project, "analysis"), "surface"), "circular"))
        throw kavreno::UserError(std::string(PESAN_GRID_LINGKARAN));
    const GridPusat g = grid_pusat(c.project);
    const std::int64_t n_jari = static_cast<std::int64_t>(g.jari.size());
    // The progress total counts circles, not centres: 15 centres with 6 radii give 90.
    const std::int64_t total = static_cast<std::int64_t>(g.pusat.size()) * n_jari;
    Json rows = Json::array();
    std::vector<std::uint8_t> rapat;
    std::int64_t n = 0;
    std::optional<engine::Lingkaran> kritis;
    double F_kritis = 0.0;
    // Not named again, but it must live through the whole loop: code working on the same model can
    // look its context up through KonteksAnalisis::untuk, as _momen does.
    const engine::KonteksAnalisis konteks(c.m);
    for (std::size_t k = 0; k < g.pusat.size(); ++k) {
        for (const double R : g.jari) {
            const engine::Lingkaran L{g.pusat[k].x, g.pusat[k].y, R};
            const double F = engine::_fs(c.m, L, c.metode, c.larangan, c.jenis_mp);
            if (c.rapat) {
                tambah_baris_grid(rapat, L.xc, L.yc, L.R, F);
            } else {
                Json r = Json::object();
                r["xc"] = L.xc;
                r["yc"] = L.yc;
                r["R"] = L.R;
                // JSON has no way to write infinity or NaN, so a circle without a finite factor is
                // listed with null. The packed form above receives the raw number.
                r["F"] = std::isfinite(F) ? Json(F) : Json(nullptr);
                rows.push_back(std::move(r));
            }
            ++n;
            // The test of `kritis` comes first because the starting 0.0 of F_kritis is no real
            // factor. The strict comparison keeps the earliest circle in grid order when two share
            // the lowest factor.
            if (std::isfinite(F) && (!kritis || F < F_kritis)) {
                kritis = L;
                F_kritis = F;
            }
        }
        // Asked once per centre, after all its radii, so a stop takes effect between centres and
        // the reported part of the grid is made of complete centres.
        if (c.progres && c.progres(static_cast<std::int64_t>(k + 1) * n_jari, total)) {
            berhenti(c.out, PESAN_GRID_BERHENTI);
            break;
        }
    }
    // Also reached after a stop: if no circle evaluated by then was admissible, the run fails
    // despite the warning already added.
    if (!kritis) throw kavreno::UserError(std::string(PESAN_GRID_GAGAL));
    c.bidang = *kritis;
    c.out["grid"] = c.rapat ? grid_rapat(std::move(rapat)) : std::move(rows);
    c.out["evaluations"] = n;
}

void mode_acak(LangkahCari& c) {
    const KonfigAcak k = cfg_acak(c.project);
    // The check for overlapping ranges is skipped for sliding blocks, which are generated from
    // boxes. Dereferencing the two ranges is valid because cfg_acak fills both on every path that
    // returns.
    if (k.jenis != "block") {
        const auto& xi = *k.cfg.x_init;
        const auto& xt = *k.cfg.x_term;
        if (rentang_acak_tumpang(xi[0], xi[1], xt[0], xt[1]))
            throw kavreno::UserError(std::string(PESAN_ACAK_TUMPANG));
    }
    engine::CekAcak cek;
    if (c.progres) cek = [&c](std::int64_t done, std::int64_t n) { return c.progres(done, n); };
    const engine::HasilAcak h = engine::cari_acak(c.m, c.metode, k.cfg, k.jenis, c.larangan, c.jenis_mp, cek);

    Json trials = Json::array();
    std::vector<std::uint8_t> rapat;
    std::optional<std::size_t> kritis;
    double F_kritis = 0.0;
    // The packed rows take plain numbers, so NaN stands there for a value that the JSON rows would
    // give as null.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < h.trials.size(); ++i) {
        const engine::PercobaanAcak& p = h.trials[i];
        const std::optional<double>& F = engine::F_percobaan(p);
        // A trial without a factor cannot become critical, but it is still listed below. On a tie
        // the earlier trial stays.
        if (F && (!kritis || *F < F_kritis)) {
            kritis = i;
            F_kritis = *F;
        }
        if (c.rapat) {
            if (const auto* L = std::get_if<engine::PercobaanLingkaran>(&p))
                tambah_percobaan_lingkaran(rapat, L->xc, L->yc, L->R, L->F.value_or(nan), L->entry.value_or(nan),
                                           L->exit.value_or(nan));
            else
                tambah_percobaan_poligon(rapat, std::get<engine::PercobaanPoligon>(p).polygon,
                                         std::get<engine::PercobaanPoligon>(p).F.value_or(nan));
            continue;
        }
        Json r = Json::object();
        if (const auto* L = std::get_if<engine::PercobaanLingkaran>(&p)) {
            r["xc"] = L->xc;
            r["yc"] = L->yc;
            r["R"] = L->R;
            r["F"] = opsional(L->F);
            r["entry"] = opsional(L->entry);
            r["exit"] = opsional(L->exit);
        } else {
            const auto& P = std::get<engine::PercobaanPoligon>(p);
            Json pts = Json::array();
            for (const auto& t : P.polygon) pts.push_back(Json::array({t[0], t[1]}));
            r["polygon"] = std::move(pts);
            r["F"] = opsional(P.F);
        }
        trials.push_back(std::move(r));
    }
    if (!kritis) throw kavreno::UserError(std::string(PESAN_ACAK_GAGAL));
    // Only the index was kept during the loop, so the winning surface is rebuilt here from the
    // trial itself, as a circle or as a polygon.
    const engine::PercobaanAcak& terbaik = h.trials[*kritis];
    if (const auto* L = std::get_if<engine::PercobaanLingkaran>(&terbaik)) {
        c.bidang = engine::Lingkaran{L->xc, L->yc, L->R};
    } else {
        engine::Poligon P;
        for (const auto& t : std::get<engine::PercobaanPoligon>(terbaik).polygon) P.titik.push_back({t[0], t[1]});
        c.bidang = std::move(P);
    }
    c.out["trials"] = c.rapat ? percobaan_rapat(std::move(rapat)) : std::move(trials);
    c.out["evaluations"] = h.evaluations;
    Json rentang = Json::object();
    rentang["x_init"] = k.x_init;
    rentang["x_term"] = k.x_term;
    c.out["random_ranges"] = std::move(rentang);
    if (h.interrupted) berhenti(c.out, PESAN_ACAK_BERHENTI);
}

}  // namespace kavreno::project
