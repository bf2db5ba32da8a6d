// The details of an analysed slip surface: design factor, surplus force, slice table,
// reinforcement forces, moments, anchors, pile forces and warnings.
#include "project/core/teks_angka.hpp"
#include "arah_hasil.hpp"
#include "project/core/json_access.hpp"
#include "project/core/faktor.hpp"
#include "project/core/gempa_beban.hpp"
#include "hitung.hpp"
#include "project/core/jangkauan.hpp"
#include "project/core/konversi.hpp"
#include "project/core/units.hpp"

#include "engine/cermin.hpp"
#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/metode.hpp"
#include "engine/metode_momen.hpp"
#include "engine/numerik.hpp"
#include "engine/perkuatan.hpp"
#include "engine/sarma.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace kavreno::project {

namespace {

constexpr double KE_DERAJAT = 180.0 / std::numbers::pi;
constexpr double KE_RADIAN = std::numbers::pi / 180.0;

double derajat(double radian) { return radian * KE_DERAJAT; }

// The entry of a per-situation table; KeyError naming the situation when it has none.
const Json& entri_situasi(const Json& tabel, const Json& situasi) {
    // A situation that is not a string, such as 3, cannot be a key, so it is reported like a
    // missing one, with its JSON text as the name.
    if (!situasi.is_string()) throw kavreno::KeyError(tulis_json(situasi, {.indent = -1}));
    return kunci(tabel, situasi.get_ref<const std::string&>());
}

// An analysis without a situation counts as permanent, so the tables of factors need an entry of
// that name for such a project.
Json situasi_analisis(const Json& project) {
    const Json* s = cari(kunci(project, "analysis"), "situation");
    return s ? *s : Json("permanent");
}

// Accepts the null pointer of an absent key, so the outcome of cari can be passed in directly.
bool teks_sama(const Json* v, std::string_view kata) {
    return v && v->is_string() && v->get_ref<const std::string&>() == kata;
}

// The slice boundaries of the result as (x, y of the slip surface), each row required to
// hold exactly three items.
std::vector<engine::Titik> alas_dari_batas(const Json& out) {
    // Only the first two numbers of a row are read; the third is the ground elevation that
    // _irisan_tabel adds. Rows of another size are refused because they cannot have come from that
    // table.
    std::vector<engine::Titik> alas;
    for (const Json& b : daftar(kunci(out, "boundaries"))) {
        if (!b.is_array() || b.size() != 3)
            throw kavreno::UserError("A slice boundary of the result must hold three numbers.");
        alas.push_back({angka(b[0]), angka(b[1])});
    }
    return alas;
}

double jumlah(const std::vector<double>& v) { return engine::jumlah_kompensasi(v.data(), v.size()); }

// Whether the force-line computation failed in one of the ways that make its value absent.
template <class F>
std::optional<std::vector<double>> garis_aman(F&& f) {
    // Only these three error types mean that the line cannot be computed for this surface. Errors
    // of any other type pass through to the caller instead of being hidden as an absent value.
    try {
        return f();
    } catch (const kavreno::UserError&) {
    } catch (const kavreno::ZeroDivisionError&) {
    } catch (const kavreno::ArithmeticError&) {
    }
    return std::nullopt;
}

// One NaN or infinity in either list is enough to reject both, since the two force lines are used
// together.
bool semua_hingga(const std::vector<double>& a, const std::vector<double>& b) {
    for (double v : a)
        if (!std::isfinite(v)) return false;
    for (double v : b)
        if (!std::isfinite(v)) return false;
    return true;
}

// Turns a list that is too short into a reported error before it is indexed, because operator[] of
// a vector does not check its bounds. Longer lists are accepted, and callers read only the first n
// values.
void periksa_panjang(const std::vector<double>& v, std::size_t n, const char* apa) {
    if (v.size() < n) throw kavreno::IndexError(std::string(apa) + " holds fewer values than the slice record needs.");
}

Json daftar_angka(const std::vector<double>& v) {
    Json d = Json::array();
    for (double x : v) d.push_back(x);
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Design factor of safety and surplus force

double fs_desain(const Json& project) {
    // The verification option picks the source: "limit" reads the "ls" table, "en1997" and "lrfd"
    // take R from the design factors, and everything else, including an absent option, reads the
    // "fs" table. The two tables are looked up by the situation of the analysis, so a situation
    // missing there raises KeyError.
    const Json& o = kunci(project, "options");
    const Json situasi = situasi_analisis(project);
    const Json* verif = cari(o, "verification");
    if (teks_sama(verif, "limit")) return angka(entri_situasi(kunci(kunci(o, "ls"), "s"), situasi));
    if (teks_sama(verif, "en1997") || teks_sama(verif, "lrfd")) return faktor_desain(project).R;
    return angka(entri_situasi(kunci(o, "fs"), situasi));
}

// Computes the force line along the surface twice at the design factor, once from the crest and
// once from the toe, and reads the surplus at the far ends of the slices. Null means that one of
// the lines could not be computed or is not finite; it does not mean a surplus of zero.
Json _surplus(const Json& project, const engine::Hasil& h, const engine::Model& m, const engine::Bidang& bidang) {
    const engine::Irisan& s = h.irisan;
    const double Fd = fs_desain(project);
    const auto atas = garis_aman([&] { return engine::garis_tekanan(s, Fd, true); });
    if (!atas) return nullptr;
    const auto bawah = garis_aman([&] { return engine::garis_tekanan(s, Fd, false); });
    if (!bawah) return nullptr;
    if (!semua_hingga(*atas, *bawah)) return nullptr;

    // The engine's lists may run in the mirrored direction of the project. This object supplies
    // the sign for angles and the conversion of whole lists.
    const ArahHasil arah = ArahHasil::dari(m, bidang);
    const std::size_t n = static_cast<std::size_t>(s.n);
    // n slices have n + 1 boundaries, and forces and inclinations belong to boundaries, so 10
    // slices need 11 values. The checks must come before the loop and the iterator arithmetic
    // below.
    periksa_panjang(*atas, n + 1, "The force line from the crest");
    periksa_panjang(*bawah, n + 1, "The force line from the toe");
    periksa_panjang(s.delta, n + 1, "The interslice inclination");
    std::vector<double> sudut;
    for (std::size_t j = 0; j <= n; ++j) sudut.push_back(derajat(s.delta[j] * arah.tanda()));

    Json r = Json::object();
    r["Fd"] = Fd;
    // A surplus is reported only in the pushing sense: a first value of -12 in the line from the
    // crest gives 0.
    r["top"] = std::max((*atas)[0], 0.0);
    // Taken from `sudut` while it is still in the engine's order, like the force beside it, so
    // index 0 belongs to the same end for both. Reading it after the conversion could pair the
    // force with the angle of the other end.
    r["top_angle"] = sudut[0];
    // The sign is turned first, so a last value of -35 gives 35 at the bottom, while a positive
    // last value gives 0.
    r["bottom"] = std::max(-(*bawah)[n], 0.0);
    r["bottom_angle"] = sudut[n];
    // The lists are cut to exactly n + 1 entries before conversion, so surplus entries at the end
    // cannot take part in it.
    r["line_top"] = daftar_angka(arah.ke_proyek(std::vector<double>(atas->begin(), atas->begin() + n + 1)));
    r["line_bottom"] = daftar_angka(arah.ke_proyek(std::vector<double>(bawah->begin(), bawah->begin() + n + 1)));
    r["angle"] = daftar_angka(arah.ke_proyek(sudut));
    return r;
}

// ---------------------------------------------------------------------------------------
// Slice table

TabelIrisan _irisan_tabel(const engine::Hasil& h, const engine::Model& m, const engine::Bidang& bidang) {
    // Rows follow the boundaries in the project's direction, while the engine's lists may run the
    // other way. Each row therefore takes its coordinates at i and its slice values at the mapped
    // index k, and mixing the two would attach forces to the wrong slice.
    const engine::Irisan& s = h.irisan;
    // When the engine supplies a separate weight for display, the table shows that one instead of
    // the weight in W.
    const std::vector<double>& W = s.W_tampil ? *s.W_tampil : s.W;
    const std::vector<engine::Titik> pts = engine::batas_irisan(m, bidang);
    const ArahHasil arah = ArahHasil::dari_batas(pts);
    // A negative count is treated as no slices; converted directly to an unsigned type it would
    // become a huge number.
    const std::size_t n = static_cast<std::size_t>(std::max(s.n, 0));
    if (pts.size() < n + 1) throw kavreno::IndexError("The slip surface has fewer boundaries than the slice record.");
    // All lists are checked up front, so the loop below can index them freely and a short list
    // does not leave a half-built table.
    for (const std::vector<double>* v : {&s.b, &s.alpha, &s.l, &s.c, &s.phi, &W, &s.U, &s.N, &s.T})
        periksa_panjang(*v, n, "A slice list");
    periksa_panjang(s.E, n + 1, "The interslice force list");

    TabelIrisan t{Json::array(), Json::array()};
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = arah.irisan(i, n);
        Json r = Json::object();
        r["no"] = static_cast<std::int64_t>(i + 1);
        r["x1"] = pts[i].x;
        r["x2"] = pts[i + 1].x;
        r["b"] = s.b[k];
        // The inclination changes sign with the direction, whereas phi below is a material angle
        // and is only converted to degrees.
        r["alpha"] = derajat(s.alpha[k] * arah.tanda());
        r["l"] = s.l[k];
        r["c"] = s.c[k];
        r["phi"] = derajat(s.phi[k]);
        r["W"] = W[k];
        r["U"] = s.U[k];
        r["N"] = s.N[k];
        r["T"] = s.T[k];
        // Interslice forces sit on the boundaries, two to a slice. Which of them is on the left
        // depends on the direction, so the mapping decides it and not simply k and k + 1.
        r["E_left"] = s.E[arah.batas_kiri(k)];
        r["E_right"] = s.E[arah.batas_kanan(k)];
        t.slices.push_back(std::move(r));
    }
    // These triples are the form that alas_dari_batas reads back: x, elevation of the slip
    // surface, elevation of the ground. The table must be in the result before the functions that
    // use it are called.
    for (const engine::Titik& p : pts)
        t.boundaries.push_back(Json::array({p.x, p.y, engine::y_polyline(m.permukaan, p.x)}));
    return t;
}

// ---------------------------------------------------------------------------------------
// Reinforcement forces per element

Json _gaya_elemen(const engine::Model& m, const Json& out) {
    // Elements are known to the engine by these kinds and shown under the names on the right; a
    // kind without an entry raises KeyError instead of appearing unnamed.
    static const std::map<std::string, std::string, std::less<>> NAMA{
        {"angkur", "Anchor"}, {"nail", "Nail"}, {"geotekstil", "Geotextile"}, {"tiang", "Pile"}};
    std::vector<engine::Titik> alas = alas_dari_batas(out);
    alas = urut_xy(std::move(alas));
    const engine::FungsiPermukaan permukaan = [&m](double x) { return engine::y_polyline(m.permukaan, x); };
    std::map<std::string, std::int64_t, std::less<>> nomor;
    Json rows = Json::array();
    for (const engine::ElemenPerkuatan& e : m.perkuatan) {
        const std::string& jenis = teks(kunci(e, "jenis"));
        const auto nama = NAMA.find(jenis);
        if (nama == NAMA.end()) throw kavreno::KeyError("'" + jenis + "'");
        // Numbers count within a kind: the sequence anchor, nail, anchor is numbered 1, 1, 2.
        const std::int64_t no = ++nomor[jenis];
        // The element is passed as a list of one, so the forces returned belong to it alone and
        // can be credited to its row.
        const std::vector<engine::GayaPerkuatan> g =
            engine::gaya_perkuatan(std::vector<engine::ElemenPerkuatan>{e}, alas, permukaan, &m);
        std::vector<double> besar;
        // Magnitudes are added, not vectors: forces of 30 and 40 give 70 even when they act at
        // right angles.
        for (const engine::GayaPerkuatan& f : g) besar.push_back(engine::hypot_tepat(f.Fx, f.Fy_atas));
        const double force = jumlah(besar);
        const Json* jarak = cari(e, "jarak");
        Json r = Json::object();
        r["type"] = nama->second;
        r["no"] = no;
        r["force"] = force;
        // Multiplying by the spacing turns the force into that of one element: 50 at a spacing of
        // 2 gives 100. An element without a spacing counts with 1.
        r["per_element"] = force * (jarak ? angka(*jarak) : 1.0);
        // Tells whether the engine returned a force entry at all, not whether the sum is above
        // zero.
        r["acting"] = !g.empty();
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// Moments and force sums

Json _momen(const engine::Model& m, const engine::Lingkaran& L, double F) {
    // Takes the driving moment from the slices about the circle's centre, derives the resisting
    // moment from F, and divides both by the radius to get forces. With Ma = 1200, R = 10 and F =
    // 1.5 this gives Mp = 1800, Fa = 120 and Fp = 180.
    const std::vector<engine::Titik> pts = engine::batas_irisan(m, L);
    engine::Lingkaran lingkaran = L;
    engine::HasilBentuk b;
    // When the result runs against the engine's direction, slices and centre must both come from
    // the mirrored geometry. Lever arms measured from the original centre to mirrored slices would
    // be wrong.
    if (ArahHasil::dari_batas(pts).balik) {
        const engine::Bidang bc = engine::cermin_bidang(L);
        lingkaran = std::get<engine::Lingkaran>(bc);
        // Within an analysis context its mirror image is kept with it, lookups and all.
        if (const engine::KonteksAnalisis* k = engine::KonteksAnalisis::untuk(m)) {
            b = engine::bentuk_irisan(k->cermin().model, bc);
        } else {
            // Without an open context the model is mirrored just for this call.
            const auto [mc, bc2] = engine::cermin(m, L);
            b = engine::bentuk_irisan(mc, bc2);
        }
    } else {
        b = engine::bentuk_irisan(m, L, &pts);
    }
    // The sign of the moment tells only the sense of rotation, so the magnitude is reported.
    const double Ma = std::fabs(engine::_m_drive(b.s, b.xmid, lingkaran.xc, lingkaran.yc));
    const double R = lingkaran.R;
    Json r = Json::object();
    r["Ma"] = Ma;
    r["Mp"] = F * Ma;
    r["Fa"] = engine::bagi_periksa(Ma, R);
    r["Fp"] = engine::bagi_periksa(F * Ma, R);
    return r;
}

// A circle gets moments and forces from _momen, and `slices` is then not read. A polygon has no
// common centre, so only forces are given: shear forces of 40, -10 and 30 add up to Fa = 80 by
// magnitude, and F = 1.5 gives Fp = 120.
Json _momen_hasil(const engine::Model& m, const engine::Bidang& bidang, double F, const Json& slices) {
    if (const auto* L = std::get_if<engine::Lingkaran>(&bidang)) return _momen(m, *L, F);
    std::vector<double> T;
    for (const Json& r : daftar(slices)) T.push_back(std::fabs(angka(kunci(r, "T"))));
    const double Fa = jumlah(T);
    Json r = Json::object();
    r["Fa"] = Fa;
    r["Fp"] = F * Fa;
    return r;
}

// ---------------------------------------------------------------------------------------
// Anchor free lengths

Json _angkur(const Json& project, const Json& hasil) {
    std::vector<engine::Titik> alas = alas_dari_batas(hasil);
    alas = urut_xy(std::move(alas));
    const Json* tak = cari(kunci(project, "analysis"), "anchors_infinite");
    const bool tak_hingga = tak && benar(*tak);
    const Json& baris = daftar(kunci(kunci(project, "reinforcement"), "anchors"));
    const std::vector<engine::ElemenPerkuatan> elemen = perkuatan_engine(project);
    Json rows = Json::array();
    // Table row and engine element are paired by position, so the elements from perkuatan_engine
    // must begin with the anchors in the project's order. A change of that order would give rows
    // the geometry of other elements.
    for (std::size_t k = 0; k < baris.size() && k < elemen.size(); ++k) {
        const Json& e = elemen[k];
        const Json& a = baris[k];
        const double theta = angka(kunci(e, "sudut")) * KE_RADIAN;
        const double bebas = angka(kunci(e, "bebas"));
        const double akar = angka(kunci(e, "akar"));
        // An anchor assumed infinite is given a length of 10000 instead of its own, so that its
        // line reaches any slip surface of ordinary size.
        const double Lp = tak_hingga ? 10000.0 : bebas + akar;
        const double x = angka(kunci(e, "x"));
        const double y = angka(kunci(e, "y"));
        const double arah = angka(kunci(e, "arah"));
        const engine::Titik H{x, y};
        // The angle is measured downward from the horizontal, and `arah` gives the side. A head at
        // (10, 5) with arah 1, 30 degrees and a length of 12 ends near (20.39, -1).
        const engine::Titik P{x + (arah * Lp) * std::cos(theta), y - Lp * std::sin(theta)};
        const std::optional<engine::Potong> potong = engine::_potong_segmen(H, P, alas);
        Json perlu = nullptr;
        double faktor;
        // `t` is the fraction of the length at which the line meets the slip surface: 0.5 on a
        // length of 12 means 6 along the anchor. Without a crossing the value stays null.
        if (potong) perlu = potong->t * Lp;
        // The share falls linearly as the crossing moves into the root: with a free length of 8
        // and a root of 4, a crossing at 8 or less gives 1, at 9 gives 0.75, and at 12 gives 0.
        // The order of the tests matters, because `perlu` holds a number only when there is a
        // crossing, and the root must be above zero before it is divided by.
        if (tak_hingga) {
            faktor = potong ? 1.0 : 0.0;
        } else if (!potong) {
            faktor = 0.0;
        } else if (perlu.get<double>() <= bebas || akar <= 0) {
            faktor = 1.0;
        } else {
            faktor = std::max(0.0, 1.0 - (perlu.get<double>() - bebas) / akar);
        }
        Json r = Json::object();
        // The entered values are copied from the project's row, not from the engine's element, so
        // the table repeats what the user typed.
        r["x"] = kunci(a, "x");
        r["y"] = kunci(a, "y");
        r["force"] = kunci(a, "force");
        r["required_free_length"] = perlu;
        r["free_length"] = kunci(a, "length");
        const Json* root = cari(a, "root");
        r["root_length"] = root ? *root : Json(0.0);
        r["acting"] = faktor;
        rows.push_back(std::move(r));
    }
    return rows;
}

// The result keeps metres; the user reads lengths in the project's unit, as the result tables
// show them (SI gives the same text as the plain value).
std::string teks_panjang(const Json& project, double meter, int desimal) {
    const Json* opsi = project.is_object() ? cari(project, "options") : nullptr;
    const Json* satuan = opsi && opsi->is_object() ? cari(*opsi, "units") : nullptr;
    const std::string sistem = satuan ? sistem_teks(*satuan) : std::string();
    return teks_tetap(shown(meter, sistem, "length"), desimal) + " " + u(sistem, "length");
}

namespace {

// The Anchors table and the analysis follow two rules for an anchor's share: the table takes
// the anchor's line to its first crossing with the slip surface; the analysis needs the head
// above the slip surface, counts an anchor assumed infinite in full and lets a later crossing
// replace the share. Where the two differ, an engineer reading the table must not take its
// share as the force the factor of safety holds.

// Why the analysis applies none of an anchor's force.
std::string sebab_diam(engine::AngkurDiam keadaan) {
    // The caller asks only for anchors the analysis does not count, so `bekerja` is not expected
    // here and yields an empty text. Leaving out a default label lets a compiler point out a state
    // added later without a sentence.
    switch (keadaan) {
        case engine::AngkurDiam::di_luar_rentang:
            return "its head lies beyond the end of the slip surface, outside the sliding mass";
        case engine::AngkurDiam::di_bawah:
            return "its head lies on or below the slip surface, outside the sliding mass";
        case engine::AngkurDiam::tak_sampai:
            return "its free and root lengths do not reach the slip surface";
        case engine::AngkurDiam::gaya_nol:
            return "its force, scaled by the part of its root beyond the slip surface, is not above zero";
        case engine::AngkurDiam::bekerja:
            break;
    }
    return {};
}

// Why the analysis applies another share than the table shows, for an anchor it counts.
std::string sebab_lain(const Json& project, bool tak_hingga, const Json& perlu, const engine::RincianAngkur& r) {
    // The tests go from the general cause to the finest one, and the order carries meaning. For an
    // infinite anchor the table's share is either 1 or 0, so a difference from the full share of
    // the analysis means that the table found no crossing.
    if (tak_hingga)
        return "anchors are assumed infinite, so the analysis counts the whole force of an anchor whose head lies "
               "above the slip surface, but the line of this anchor never meets the slip surface";
    // The distances as the Required free length column shows them.
    const auto sepanjang = [&](double meter) { return teks_panjang(project, meter, 3); };
    const std::string dianalisis = r.jarak ? sepanjang(*r.jarak) : std::string();
    if (perlu.is_null())
        return "the analysis finds its line meeting the slip surface " + dianalisis +
               " from the head, within the geometric tolerance, where the Anchors table finds no crossing";
    const std::string ditabel = sepanjang(angka(perlu));
    // Compares the texts as shown, not the raw numbers, so the sentence about two crossings
    // appears only when the reader can see two distances. In SI, 6.0001 and 6.0004 both read 6.000
    // and fall through to the sentence about tolerance.
    if (ditabel != dianalisis)
        return "its line crosses the slip surface more than once, and the Anchors table takes the crossing nearest "
               "the head (" + ditabel + " along the anchor) while the analysis takes the one at " + dianalisis;
    return "the analysis places its crossing with the slip surface within the geometric tolerance, about " +
           dianalisis + " from the head, where the Anchors table measures it exactly";
}

}  // namespace

// Compares the share in the Anchors table with the share the analysis applied and words a warning
// for each anchor where they differ. It needs both "anchors" and "reinforcement_forces" in the
// result, so it must run after these have been added; without them it returns no warnings.
std::vector<std::string> _peringatan_angkur(const Json& project, const engine::Model& m, const Json& out) {
    std::vector<std::string> w;
    const Json* anchors = cari(out, "anchors");
    const Json* gaya = cari(out, "reinforcement_forces");
    if (!anchors || !gaya) return w;
    std::vector<const Json*> baris_gaya;
    // The filtered lists keep their order, so position k must mean the same anchor in the table,
    // in the force rows and in the model. The loop below ends with the shortest of the three.
    for (const Json& r : daftar(*gaya))
        if (teks_sama(cari(r, "type"), "Anchor")) baris_gaya.push_back(&r);
    std::vector<const engine::ElemenPerkuatan*> elemen;
    for (const engine::ElemenPerkuatan& e : m.perkuatan)
        if (teks_sama(cari(e, "jenis"), "angkur")) elemen.push_back(&e);
    const Json* tak = cari(kunci(project, "analysis"), "anchors_infinite");
    const bool tak_hingga = tak && benar(*tak);
    const std::vector<engine::Titik> alas = urut_xy(alas_dari_batas(out));
    const Json& rows = daftar(*anchors);
    for (std::size_t k = 0; k < rows.size() && k < baris_gaya.size() && k < elemen.size(); ++k) {
        const double acting = angka(kunci(rows[k], "acting"));
        const bool bekerja = benar(kunci(*baris_gaya[k], "acting"));
        // When both sides count nothing there is no difference to explain, and the engine need not
        // be asked for details.
        if (!bekerja && !(acting > 0.0)) continue;
        const engine::RincianAngkur r = engine::rincian_angkur(*elemen[k], alas, &m);
        if (bekerja != (r.keadaan == engine::AngkurDiam::bekerja)) continue;  // the same rule as the row: never met
        // Within the table's last decimal (per cent, three decimals) the two agree.
        const double bagian = bekerja ? r.bagian : 0.0;
        // Compared in per cent: shares of 0.75 and 0.5 differ by 25 and are reported, while 0.75
        // and 0.750005 differ by 0.0005 and are not. Written as a negated test, it also skips a
        // share that is not a number.
        if (!(std::fabs(100.0 * acting - 100.0 * bagian) > 0.001)) continue;
        const std::string diterapkan =
            bekerja ? teks_tetap(100.0 * bagian, 3) + " % of it: " +
                          sebab_lain(project, tak_hingga, kunci(rows[k], "required_free_length"), r)
                    : "none of it: " + sebab_diam(r.keadaan);
        w.push_back("Anchor " + std::to_string(k + 1) + " (head at x = " +
                    teks_panjang(project, angka(kunci(rows[k], "x"))) +
                    ", y = " + teks_panjang(project, angka(kunci(rows[k], "y"))) + "): the Anchors table counts " +
                    teks_tetap(100.0 * acting, 3) + " % of its force as acting, but the analysis applies " + diterapkan +
                    ".");
    }
    return w;
}

// ---------------------------------------------------------------------------------------
// Pile forces

Json _gaya_tiang(const Json& project, const engine::Model& m, const engine::Bidang& bidang, const std::string& metode,
                int jenis_mp) {
    // For each pile, finds where it crosses the slip surface, analyses the slope again without
    // that pile and interpolates the force lines at the crossing. The active force less the
    // passive one is what the pile has to carry. A pile without an answer still gets a row, with
    // nulls, so rows stay aligned with the project's piles up to the shorter list.
    const double Fd = fs_desain(project);
    const std::vector<engine::Titik> pts = engine::batas_irisan(m, bidang);
    const ArahHasil arah = ArahHasil::dari_batas(pts);
    // The boundaries are converted to the engine's direction because the force lines computed
    // below are in that order; the pile's x must be converted the same way before it is compared
    // with them.
    const std::vector<engine::Titik> batas = arah.titik_engine(pts);
    const std::size_t nb = batas.size() - 1;

    // Positions of the piles in the full element list, ascending. The k-th of them is matched with
    // the k-th pile of the project.
    std::vector<std::size_t> tiang;
    for (std::size_t q = 0; q < m.perkuatan.size(); ++q) {
        const Json* j = cari(m.perkuatan[q], "jenis");
        if (teks_sama(j, "tiang")) tiang.push_back(q);
    }
    const Json& baris = daftar(kunci(kunci(project, "reinforcement"), "piles"));

    // The slope without one pile: one copy of the model, whose element list is moved on from
    // pile to pile (a copy per pile made n piles cost n whole models, elements and all).
    std::optional<engine::Model> tanpa;
    std::size_t dilepas = 0;  // the element tanpa lacks
    // Must be called with rising positions, as the ascending list of piles ensures; it cannot step
    // back. With elements A, B, C, D and B removed the copy holds A, C, D; asking for position 3
    // writes B and C back and leaves A, B, C. The reference returned is to the one shared copy, so
    // its content changes with the next call.
    const auto tanpa_elemen = [&](std::size_t q) -> const engine::Model& {
        if (!tanpa) {
            tanpa.emplace(m);
            tanpa->perkuatan.erase(tanpa->perkuatan.begin() + static_cast<std::ptrdiff_t>(q));
        } else if (q > dilepas) {
            // Without `dilepas`, places dilepas..q-1 hold elements dilepas+1..q; without q
            // they hold dilepas..q-1.
            for (std::size_t j = dilepas; j < q; ++j) tanpa->perkuatan[j] = m.perkuatan[j];
        }
        dilepas = q;
        return *tanpa;
    };

    Json out = Json::array();
    for (std::size_t k = 0; k < tiang.size() && k < baris.size(); ++k) {
        const Json& p = baris[k];
        const double x = angka(kunci(p, "x"));
        const double yg = engine::y_polyline(m.permukaan, x);
        Json r = Json::object();
        r["x"] = kunci(p, "x");
        r["spacing"] = kunci(p, "spacing");
        r["active"] = nullptr;
        r["passive"] = nullptr;
        r["force"] = nullptr;
        r["depth"] = nullptr;
        r["length"] = kunci(p, "length");
        const double panjang = angka(kunci(p, "length"));
        const double jarak = angka(kunci(p, "spacing"));

        const double xs = arah.tanda() * x;
        std::optional<std::size_t> seg;
        for (std::size_t i = 0; i < nb; ++i) {
            const double a = batas[i].x, b = batas[i + 1].x;
            // Minimum and maximum are used because a segment may run either way in x. Both ends
            // are included, so a pile exactly on a boundary takes the first segment that touches
            // it.
            if (std::min(a, b) <= xs && xs <= std::max(a, b)) {
                seg = i;
                break;
            }
        }
        if (!seg) {
            out.push_back(std::move(r));
            continue;
        }
        const std::size_t i = *seg;
        // A vertical segment has no width to divide by, so its first end is taken.
        const double t = batas[i + 1].x == batas[i].x ? 0.0 : (xs - batas[i].x) / (batas[i + 1].x - batas[i].x);
        const double ys = batas[i].y + t * (batas[i + 1].y - batas[i].y);
        // The pile's foot is at the ground elevation less its length. With ground at 10 and a
        // length of 4 the foot is at 6: a slip surface at 7 is crossed, one at 6 or lower is not,
        // and the row keeps its nulls. Mirroring concerns x only, so the elevations can be
        // compared directly.
        if (yg - panjang >= ys) {
            out.push_back(std::move(r));
            continue;
        }

        // The slope analysed again without this pile, every other element kept.
        const engine::Model& model_tanpa = tanpa_elemen(tiang[k]);
        std::optional<engine::Irisan> s;
        std::optional<std::vector<double>> atas, bawah;
        try {
            s = engine::analisis(model_tanpa, bidang, metode, jenis_mp).irisan;
            atas = engine::garis_tekanan(*s, Fd, true);
            bawah = engine::garis_tekanan(*s, Fd, false);
        } catch (const kavreno::UserError&) {
        } catch (const kavreno::ZeroDivisionError&) {
        } catch (const kavreno::ArithmeticError&) {
        }
        // The three values are assigned in sequence inside the try block, so `bawah` being present
        // proves that `s` and `atas` are too. A failure leaves nulls for this pile only, and the
        // others are still computed.
        if (!bawah || !semua_hingga(*atas, *bawah)) {
            out.push_back(std::move(r));
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(s->n);
        // The new analysis may have its own number of slices. These checks keep the later reads at
        // i + 1 and n inside every list, including the boundaries.
        if (n + 1 > batas.size())
            throw kavreno::IndexError("The slice record has more boundaries than the slip surface.");
        periksa_panjang(*atas, n + 1, "The force line from the crest");
        periksa_panjang(*bawah, n + 1, "The force line from the toe");
        periksa_panjang(s->delta, n + 1, "The interslice inclination");
        if (i + 1 > n) throw kavreno::IndexError("The pile lies beyond the slices of the record.");
        // Interpolates along the segment with the same t as the crossing point: 20 and 30 at its
        // ends with t = 0.25 give 22.5.
        const auto di = [&](const std::vector<double>& L) { return L[i] + t * (L[i + 1] - L[i]); };
        const double cd = std::cos(di(s->delta));
        const double Ea = di(*atas);
        const double Ep = di(*bawah);
        double T = cd * Ea;
        // A negative line value from the toe offers no support to the pile, so it counts as zero.
        double P = Ep >= 0 ? cd * Ep : 0.0;
        // If the passive side exceeds the active one, the end value of each line is spread
        // linearly along the surface and taken off, and the mean serves for both sides. With rel =
        // 0.25, Ep = 40 and an end value of 20 the one gives 35; Ea = 30 and an end value of 8
        // give 24; the mean is 29.5 before the cosine. As T and P are then equal, the pile's force
        // is zero.
        if (T < P) {
            const double rel = engine::bagi_periksa(xs - batas[0].x, batas[n].x - batas[0].x);
            T = cd * ((Ep - rel * (*bawah)[n]) + (Ea - (1 - rel) * (*atas)[0])) / 2.0;
            P = T;
        }
        r["active"] = T;
        r["passive"] = P;
        // The difference is per unit of width and the spacing makes it the force of one pile: 50
        // less 30 at a spacing of 2 gives 40.
        r["force"] = std::max(T - P, 0.0) * jarak;
        r["depth"] = yg - ys;
        out.push_back(std::move(r));
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Result warnings

std::vector<std::string> _peringatan(const Json& project, const engine::Hasil& h, const std::string& metode,
                                     const engine::Bidang& bidang) {
    std::vector<std::string> w;
    // The factor is judged for realism only after convergence, since an unconverged one already
    // has its own warning. The negated range also catches NaN, as well as exactly 0 and exactly
    // 100.
    if (!h.konvergen)
        w.emplace_back(PESAN_TIDAK_KONVERGEN);
    else if (!(0.0 < h.F && h.F < 100.0))
        w.emplace_back(PESAN_TIDAK_REALISTIS);
    if (metode == "sarma" && h.irisan.sisi_kaku.value_or(false)) w.emplace_back(PESAN_SISI_KAKU);
    if (metode == "sarma" && gempa_engine(project).sebaran) w.emplace_back(PESAN_SARMA_GEMPA);
    if (metode.starts_with("itfm") && teks_sama(cari(kunci(project, "analysis"), "surface"), "polygonal")) {
        if (const auto* P = std::get_if<engine::Poligon>(&bidang)) {
            std::vector<double> miring;
            // Writing j + 1 < size keeps the unsigned arithmetic from wrapping when the polygon is
            // empty.
            for (std::size_t j = 0; j + 1 < P->titik.size(); ++j) {
                const engine::Titik& a = P->titik[j];
                const engine::Titik& b = P->titik[j + 1];
                miring.push_back(derajat(std::atan2(b.y - a.y, b.x - a.x)));
            }
            // Compares neighbouring segments by the change of inclination: -30 followed by -18
            // degrees differs by 12 and warns, while a change of exactly 10 does not. One warning
            // covers the whole surface, so the loop ends at the first sharp bend.
            for (std::size_t j = 0; j + 1 < miring.size(); ++j)
                if (std::fabs(miring[j + 1] - miring[j]) > 10.0) {
                    w.emplace_back(PESAN_ITFM_SUDUT);
                    break;
                }
        }
    }
    return w;
}

// Names each rigid body that reaches beyond the supported range and tells whether a part of it is
// still analysed. Bodies are numbered from 1 in the project's order, and those without a region
// are skipped but still counted.
std::vector<std::string> _peringatan_jangkauan(const Json& project) {
    std::vector<std::string> w;
    const Json* bodies = cari(project, "rigid_bodies");
    if (!bodies) return w;
    const Json& kaku = daftar(*bodies);
    for (std::size_t k = 0; k < kaku.size(); ++k) {
        const Json& titik = kunci(kaku[k], "points");
        if (panjang(titik) < 3) continue;  // no region, nothing of it analysed
        const engine::Ring garis = polyline(titik);
        if (!di_luar_jangkauan(garis)) continue;
        double jauh = 0.0;
        // The largest magnitude of either coordinate over all points, not a distance: (-2e15, 3)
        // gives 2e15.
        for (const engine::Titik& t : garis) jauh = std::max({jauh, std::fabs(t.x), std::fabs(t.y)});
        const std::string awal = "Rigid body " + teks_uint(k + 1) +
                                 " reaches beyond 1e15 m from the origin (its farthest coordinate is " +
                                 teks_angka(jauh) + ")";
        // At least three points must remain of the outline that the analysis would use; with fewer
        // there is no area, and the other sentence applies.
        if (garis_kaku(garis).size() >= 3)
            w.push_back(awal + "; the analysis takes its part within x = \u00b11e15 m and y = \u00b110,000,000 m, "
                               "as it takes every soil polygon.");
        else
            w.push_back(awal + " and nothing of it lies within x = \u00b11e15 m and y = \u00b110,000,000 m; the "
                               "analysis leaves it out.");
    }
    return w;
}

std::vector<std::string> _peringatan_rigorous(const engine::Hasil& h, const std::string& metode, const Json& slices) {
    std::vector<std::string> w;
    if (metode != "spencer" && metode != "morgenstern_price" && metode != "janbu") return w;
    // The clipping is mentioned only for a converged result; without convergence the factor
    // already carries the warning from _peringatan. Janbu has a sentence of its own.
    if (h.konvergen && h.puncak_dipotong)
        w.emplace_back(metode == "janbu" ? PESAN_JANBU_AWAL_DIPOTONG : PESAN_PUNCAK_DIPOTONG);
    // The rows are in the project's order and numbering, so the numbers are those the
    // engineer reads in the slice table.
    std::vector<std::string> nomor;
    // The slice table may be absent, in which case no slice is named and only the warning above
    // can be returned.
    if (slices.is_array())
        for (const Json& r : slices)
            if (angka(kunci(r, "N")) < 0.0) nomor.push_back(teks_int(ke_int(kunci(r, "no"))));
    if (nomor.empty()) return w;
    std::string daftar_no = nomor.front();
    // Joins the numbers as a sentence would: 3, 4 and 7 become "3, 4 and 7", and two numbers are
    // joined by "and" alone. The wording around them switches between singular and plural to
    // match.
    for (std::size_t k = 1; k < nomor.size(); ++k) daftar_no += (k + 1 == nomor.size() ? " and " : ", ") + nomor[k];
    const bool satu = nomor.size() == 1;
    w.push_back(std::string(satu ? "The effective normal force on the base of slice " :
                                   "The effective normal forces on the bases of slices ") +
                daftar_no + (satu ? " is" : " are") +
                " negative (tension); the factor of safety counts on the soil carrying tension there.");
    return w;
}

}  // namespace kavreno::project
