/*
 * Turns a project and its computed result into pile data for Pondrix, and reads back the shear
 * table that Pondrix gives. On the way out, the depth at which the slip surface crosses each pile
 * is found first, then combined with the soil layers, water level and pile forces into
 * tab-separated text. On the way in, delimited text is split into records, a header row is
 * located, units are converted to m and kN, and the rows are sorted by section length. The shear
 * at a given slip depth is then interpolated from that table, which relies on the sorted order. No
 * state is kept between calls; the project and result are only read.
 */
#include "integrasi.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/konversi.hpp"
#include "project/core/teks_utf8.hpp"
#include "project/core/turunan.hpp"

#include "dasar/errors.hpp"
#include "engine/irisan.hpp"
#include "engine/numerik.hpp"

#include <algorithm>
#include <cmath>

namespace kavreno::project {

namespace {

// The slip points of a result: (x, slip elevation) of every boundary row, stored order.
engine::Polyline titik_hasil(const Json& hasil) {
    engine::Polyline pts;
    for (const Json& b : daftar(kunci(hasil, "boundaries"))) {
        // All three entries must be present even though only the first two are read, so a
        // malformed row stops the work instead of giving a shifted surface.
        if (!b.is_array() || b.size() != 3)
            throw kavreno::UserError("A slice boundary of the result must hold three numbers.");
        pts.push_back({angka(b[0]), angka(b[1])});
    }
    return pts;
}

// The input slip surface of the stage; none when the stage cannot be converted or the
// surface does not fit the ground.
std::optional<engine::Polyline> titik_masukan(const Json& project) {
    // Only these three error types mean "no surface"; anything else thrown by the conversion or
    // the slicing still reaches the caller.
    try {
        const auto [m, bidang] = to_engine(project);
        return engine::batas_irisan(m, bidang);
    } catch (const kavreno::UserError&) {
    } catch (const kavreno::KeyError&) {
    } catch (const kavreno::IndexError&) {
    }
    return std::nullopt;
}

// Returns a reference into the project, so the project must outlive every use of the list.
const Json& daftar_tiang(const Json& project) { return daftar(kunci(kunci(project, "reinforcement"), "piles")); }

// Fixed notation with three decimals; "—" for a value that is absent or not a number.
std::string f3(const Json* v) {
    if (!v || !v->is_number()) return "—";
    return teks_tetap(angka(*v), 3);
}
std::string f3(double v) { return teks_tetap(v, 3); }

// Six significant digits, trailing zeros dropped; "—" for a value that is absent or not a number.
std::string g6(const Json& v) {
    if (!v.is_number()) return "—";
    return teks_g(angka(v), 6);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Where the slip surface crosses each pile

Json kedalaman_gelincir(const Json& project, const Json& hasil) {
    // A null result selects the surface entered in the project; any other result supplies its own
    // slice boundaries. The output holds exactly one row per pile, in project order, because the
    // text builder pairs rows with piles by index. A pile that the surface misses still gets its
    // row, with null slip and depth.
    const std::optional<engine::Polyline> slip = hasil.is_null() ? titik_masukan(project) : titik_hasil(hasil);
    // Stays empty when there is no surface or it has no points, and then every pile keeps null
    // slip and depth.
    std::optional<engine::Polyline> urut;
    double x_min = 0.0, x_maks = 0.0;
    if (slip && !slip->empty()) {
        std::vector<double> xs;
        for (const engine::Titik& p : *slip) xs.push_back(p.x);
        // The x values are sorted in a separate copy, so the extent of the surface does not depend
        // on the order in which its points were stored.
        std::stable_sort(xs.begin(), xs.end(), engine::KurangNaN{});
        x_min = xs.front();
        x_maks = xs.back();
        urut = *slip;
        *urut = urut_xy(std::move(*urut));
    }
    Json rows = Json::array();
    for (const Json& t : daftar_tiang(project)) {
        const Json& x_dok = kunci(t, "x");
        const double ground = kepala_tiang(project, t);
        Json r = Json::object();
        r["x"] = x_dok;
        r["ground"] = ground;
        r["slip"] = nullptr;
        r["depth"] = nullptr;
        r["length"] = kunci(t, "length");
        if (urut) {
            const double x = angka(x_dok);
            // Both ends are excluded: a pile standing exactly at the entry or exit of the surface
            // counts as not crossed.
            if (x_min < x && x < x_maks) {
                const double ys = engine::y_polyline(*urut, x);
                // The crossing must lie above the pile toe and not above the head. With ground 10
                // and length 8, a slip elevation of 6 gives depth 4, an elevation of 10 gives
                // depth 0, and an elevation of 2, exactly at the toe, leaves both fields null.
                if (ground - angka(kunci(t, "length")) < ys && ys <= ground) {
                    r["slip"] = ys;
                    r["depth"] = ground - ys;
                }
            }
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// Soil layers along a pile

Json lapisan_di(const Json& project, double x, double panjang, const Json& y0_dok) {
    // Layer k lies between interface k and interface k+1, or the model bottom for the last one.
    // Elevations at x are turned into depths below y0 and cut to the range 0 to panjang. With y0 =
    // 10, interfaces at 10 and 7, bottom 0 and panjang 8, the rows run from 0 to 3 and from 3 to
    // 8.
    const Json& geo = kunci(project, "geometry");
    std::map<std::string, const Json*> bahan;
    for (const Json& m : daftar(kunci(project, "materials"))) {
        const Json& id = kunci(m, "id");
        // The map holds pointers into the project, not copies. An id that is not a string is keyed
        // by its JSON text, and the lookup further down must build its key in the same way. When
        // two materials share an id, the later one replaces the earlier.
        bahan[id.is_string() ? id.get<std::string>() : tulis_json(id, {.indent = -1})] = &m;
    }
    const Json& batas = daftar(kunci(geo, "interfaces"));
    const auto y_di = [&](const Json& antarmuka) { return engine::y_polyline(polyline(kunci(antarmuka, "points")), x); };
    // Without a given head elevation, depths are measured from the first interface at x.
    const double y0 = y0_dok.is_null() ? y_di(item(batas, 0)) : angka(y0_dok);

    Json rows = Json::array();
    for (std::size_t k = 0; k < batas.size(); ++k) {
        const double atas = y_di(batas[k]);
        const double bawah_el = k + 1 < batas.size() ? y_di(batas[k + 1]) : angka(kunci(geo, "bottom"));
        // Negative when the layer starts above the head; the row then begins at 0. With y0 = 9 and
        // an interface at 10, top is -1 and is stored as 0.
        const double top = y0 - atas;
        const double bottom = std::min(y0 - bawah_el, panjang);
        // Drops layers with no thickness at x, layers wholly above the head and layers that start
        // at or below the toe.
        if (bottom <= std::max(top, 0.0) || top >= panjang) continue;

        const Json& assign = daftar(kunci(project, "assign"));
        const Json* m = nullptr;
        // The list of assignments may be shorter than the list of interfaces or hold null. Both
        // cases, like an id that matches no material, leave m null and produce a row with a dash
        // and null properties, so the depths stay continuous.
        if (k < assign.size() && !assign[k].is_null()) {
            const Json& id = assign[k];
            const auto it = bahan.find(id.is_string() ? id.get<std::string>() : tulis_json(id, {.indent = -1}));
            if (it != bahan.end()) m = it->second;
        }
        Json r = Json::object();
        r["top"] = std::max(top, 0.0);
        r["bottom"] = bottom;
        if (m) {
            r["soil"] = kunci(*m, "name");
            r["gamma"] = kunci(*m, "gamma");
            r["gamma_sat"] = gamma_sat_tanah(*m, angka(kunci(kunci(project, "options"), "gamma_w")));
            r["c"] = kunci(*m, "c");
            r["phi"] = kunci(*m, "phi");
        } else {
            r["soil"] = "—";
            r["gamma"] = nullptr;
            r["gamma_sat"] = nullptr;
            r["c"] = nullptr;
            r["phi"] = nullptr;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// Pile summary for Pondrix

std::string teks_untuk_pondrix(const Json& project, const Json& hasil) {
    // Builds one block per pile, each preceded by an empty line, with tabs between the columns.
    // Missing numbers print as a dash instead of stopping the export.
    const Json& air = kunci(project, "water");
    std::vector<std::string> baris{"Kavreno → Pondrix (Shear Demand Along Depth). Units: m, kN, kPa, kN/m³."};
    const Json rec = kedalaman_gelincir(project, hasil);
    const Json& tiang = daftar_tiang(project);

    const Json* jenis_air = cari(air, "type");
    const bool ada_muka_air = jenis_air && jenis_air->is_string() &&
                              (*jenis_air == "gwt" || *jenis_air == "drawdown" || *jenis_air == "suction");
    const Json* titik_air = cari(air, "points");
    // The water line is written only for these three water types and only when points exist, since
    // the level is read off that polyline.
    const bool pakai_air = ada_muka_air && titik_air && titik_air->is_array() && !titik_air->empty();

    const Json* piles_hasil = nullptr;
    // Pile forces are optional: with no result, or one without a pile list, the blocks are still
    // written without their force lines.
    if (!hasil.is_null() && !hasil.empty()) piles_hasil = cari(hasil, "piles");

    for (std::size_t k = 0; k < rec.size() && k < tiang.size(); ++k) {
        const Json& r = rec[k];
        const Json& p = tiang[k];
        const double x = angka(kunci(r, "x"));
        const double ground = angka(kunci(r, "ground"));
        baris.emplace_back();
        baris.push_back("Pile " + teks_uint(k + 1) + "\tx = " + f3(x) + "\thead elevation = " + f3(ground) +
                        "\tpile length = " + f3(cari(p, "length")) + "\tspacing = " + f3(cari(p, "spacing")));
        const Json& depth = kunci(r, "depth");
        if (depth.is_null()) {
            baris.emplace_back("The slip surface does not pass this pile.");
        } else {
            baris.push_back("Slip-surface depth below ground (section length Ls)\t" + f3(&depth));
            const Json* baris_hasil = nullptr;
            // The result's pile rows carry no key that is checked here; they are matched to the
            // project's piles by position alone, so both lists must keep the same order.
            if (piles_hasil && piles_hasil->is_array() && k < piles_hasil->size()) baris_hasil = &(*piles_hasil)[k];
            const Json* aktif = baris_hasil ? cari(*baris_hasil, "active") : nullptr;
            // The active force decides for both force lines: if it is absent or null, the passive
            // and required forces are left out as well.
            if (aktif && !aktif->is_null()) {
                baris.push_back("Active / passive force above the slip surface [kN/m]\t" + f3(aktif) + "\t" +
                                f3(cari(*baris_hasil, "passive")));
                baris.push_back("Required pile force (per pile, design FS) [kN]\t" +
                                f3(cari(*baris_hasil, "pile_force")));
            }
        }
        if (pakai_air) {
            // Measured from the same ground elevation as the slip depth. Ground 10 with water at
            // 7.5 gives 2.5; water standing above the ground gives a negative depth.
            const double y_air = engine::y_polyline(polyline(*titik_air), x);
            baris.push_back("Water table depth below ground\t" + f3(ground - y_air));
        }
        baris.emplace_back("Top\tBottom\tSoil\tγ\tγsat\tc′\tφ′");
        // Passing the row's ground elevation as the zero level keeps the layer depths and the slip
        // depth on one reference.
        for (const Json& l : lapisan_di(project, x, angka(kunci(p, "length")), kunci(r, "ground"))) {
            const Json& soil = kunci(l, "soil");
            baris.push_back(f3(angka(kunci(l, "top"))) + "\t" + f3(angka(kunci(l, "bottom"))) + "\t" +
                            (soil.is_string() ? soil.get<std::string>() : teks_nilai(soil)) + "\t" +
                            g6(kunci(l, "gamma")) + "\t" + g6(kunci(l, "gamma_sat")) + "\t" + g6(kunci(l, "c")) + "\t" +
                            g6(kunci(l, "phi")));
        }
    }
    std::string teks;
    for (const std::string& b : baris) {
        teks += b;
        teks += '\n';
    }
    return teks;
}

// ---------------------------------------------------------------------------------------
// Shear-demand table

const std::map<std::string, double, std::less<>> M_PER{
    {"m", 1.0}, {"ft", 0.3048}, {"in", 0.0254}, {"mm", 0.001}, {"cm", 0.01}};

// Factors to kN, as the table above gives factors to m. Keys must be lower case, because the unit
// word is lowered before the lookup.
const std::map<std::string, double, std::less<>> KN_PER{{"kn", 1.0},
                                                        {"kip", 4.4482216152605},
                                                        {"kips", 4.4482216152605},
                                                        {"lb", 0.0044482216152605},
                                                        {"lbs", 0.0044482216152605},
                                                        {"mn", 1000.0},
                                                        {"n", 0.001}};

namespace {

bool huruf_ascii(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Changes A to Z only; the bytes of multi-byte UTF-8 characters pass through untouched.
char kecil_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string kecil(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = kecil_ascii(c);
    return out;
}

// The length in bytes of the white space (any Unicode white space) at the start of s.
std::size_t lewati_spasi(std::string_view s) {
    // Works by pointer distance, so the trimmed text must be a view into s itself. Text made only
    // of white space counts in full.
    const std::string_view tanpa = potong_spasi(s);
    return tanpa.empty() ? s.size() : static_cast<std::size_t>(tanpa.data() - s.data());
}

// One table record: its cells as text.
using Rekaman = std::vector<std::string>;

// The records of a delimited text, the way a spreadsheet's CSV reader sees them: a cell in
// double quotes keeps delimiters and line breaks, "" inside it stands for one quote; a
// record ends at a line break (CR LF, LF, or a lone CR).
std::vector<Rekaman> baca_rekaman(std::string_view s, char pemisah) {
    // AwalRekaman differs from AwalSel so that an empty line gives a record with no cells, while a
    // line ending in a delimiter gives a last empty cell.
    enum class Keadaan { AwalRekaman, AwalSel, DalamSel, DalamKutip, KutipDalamKutip };
    std::vector<Rekaman> out;
    Rekaman rek;
    std::string sel;
    Keadaan k = Keadaan::AwalRekaman;
    const auto simpan_sel = [&] {
        rek.push_back(std::move(sel));
        // A moved-from string has an unspecified value, so it is cleared before the next cell is
        // collected.
        sel.clear();
    };
    const auto akhir_rekaman = [&] {
        out.push_back(std::move(rek));
        rek.clear();
        k = Keadaan::AwalRekaman;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool baris_baru = c == '\n' || c == '\r';
        // A CR LF pair is one line break.
        const auto lewati_lf = [&] {
            // Moves i onto the LF, which the loop's own increment then passes. Without it, the LF
            // would be read as a second line break and add an empty record after every CR LF.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        };
        switch (k) {
            case Keadaan::AwalRekaman:
                if (baris_baru) {
                    lewati_lf();
                    akhir_rekaman();
                    break;
                }
                // The first character of a record is also the first of its first cell, so the cell
                // rules apply unchanged.
                [[fallthrough]];
            case Keadaan::AwalSel:
                if (baris_baru) {
                    simpan_sel();
                    lewati_lf();
                    akhir_rekaman();
                } else if (c == '"') {
                    k = Keadaan::DalamKutip;
                } else if (c == pemisah) {
                    simpan_sel();
                    k = Keadaan::AwalSel;
                } else {
                    sel += c;
                    k = Keadaan::DalamSel;
                }
                break;
            // A quote counts as opening only at the start of a cell; here it is kept as ordinary
            // text, as in 5" pipe.
            case Keadaan::DalamSel:
                if (baris_baru) {
                    simpan_sel();
                    lewati_lf();
                    akhir_rekaman();
                } else if (c == pemisah) {
                    simpan_sel();
                    k = Keadaan::AwalSel;
                } else {
                    sel += c;
                }
                break;
            case Keadaan::DalamKutip:
                if (c == '"')
                    k = Keadaan::KutipDalamKutip;
                else
                    sel += c;
                break;
            // The quote just read was either the closing one or the first half of a doubled one,
            // and this character decides. The cell text "a""b" in quotes comes out as a"b.
            case Keadaan::KutipDalamKutip:
                if (c == '"') {
                    sel += '"';
                    k = Keadaan::DalamKutip;
                } else if (c == pemisah) {
                    simpan_sel();
                    k = Keadaan::AwalSel;
                } else if (baris_baru) {
                    simpan_sel();
                    lewati_lf();
                    akhir_rekaman();
                } else {
                    // Text after a closing quote is joined to the cell, and later quotes in that
                    // cell are literal: "ab"c gives abc.
                    sel += c;
                    k = Keadaan::DalamSel;
                }
                break;
        }
    }
    // Keeps the last record when the text does not end in a line break, including one whose quoted
    // cell was never closed.
    if (k != Keadaan::AwalRekaman) {
        simpan_sel();
        out.push_back(std::move(rek));
    }
    return out;
}

// A plain decimal number: optional sign, digits with an optional decimal point, optional
// exponent, white space around it ignored. Nothing else (no words, no separators).
std::optional<double> baca_desimal(std::string_view teks) {
    // The accepted parts are copied into a normal form before conversion: the plus sign is
    // dropped, ".5" becomes "0.5" and "5." becomes "5".
    std::string_view s = potong_spasi(teks);
    std::string norm;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') norm += '-';
        ++i;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t awal = i;
    while (i < s.size() && digit(s[i])) ++i;
    std::string bulat(s.substr(awal, i - awal));
    std::string pecahan;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t a = i;
        while (i < s.size() && digit(s[i])) ++i;
        pecahan = std::string(s.substr(a, i - a));
    }
    // At least one digit is needed on either side of the point, so "." and "-" are refused.
    if (bulat.empty() && pecahan.empty()) return std::nullopt;
    norm += bulat.empty() ? "0" : bulat;
    if (!pecahan.empty()) norm += "." + pecahan;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        norm += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
        const std::size_t a = i;
        while (i < s.size() && digit(s[i])) ++i;
        // An exponent mark must be followed by digits; "2e" and "2e+" are not numbers.
        if (i == a) return std::nullopt;
        norm += s.substr(a, i - a);
    }
    // Anything left over refuses the whole cell, so "1.234.5" or "12 kN" does not pass as its
    // leading number.
    if (i != s.size()) return std::nullopt;
    return baca_angka(norm);
}

// Gives the first column whose text contains kata. Only the cell is lowered, so kata must already
// be lower case.
std::optional<std::size_t> kolom_berisi(const Rekaman& r, std::string_view kata) {
    for (std::size_t j = 0; j < r.size(); ++j)
        if (kecil(r[j]).find(kata) != std::string::npos) return j;
    return std::nullopt;
}

}  // namespace

// Returns the factor of the first bracketed word found in the table, or none. The word must fill
// its brackets apart from white space, so "[kN/m]" gives no match, while "( KIP )" does.
std::optional<double> _satuan(std::string_view h, const std::map<std::string, double, std::less<>>& tabel) {
    // Every bracketed word is looked at from the left, so that a symbol in brackets before
    // the unit ("Section length (Ls) [ft]") does not hide the unit.
    for (std::size_t i = 0; i < h.size(); ++i) {
        if (h[i] != '(' && h[i] != '[') continue;
        std::size_t j = i + 1;
        j += lewati_spasi(h.substr(j));
        const std::size_t awal = j;
        while (j < h.size() && huruf_ascii(h[j])) ++j;
        if (j == awal) continue;
        const std::string kata = kecil(h.substr(awal, j - awal));
        j += lewati_spasi(h.substr(j));
        if (j >= h.size() || (h[j] != ')' && h[j] != ']')) continue;
        const auto it = tabel.find(kata);
        // An unknown word does not end the search: in "Section length (Ls) [ft]", "ls" is passed
        // over and "ft" gives 0.3048.
        if (it != tabel.end()) return it->second;
    }
    return std::nullopt;
}

// The delimiter is chosen once for the whole text, tab before semicolon before comma, so one tab
// anywhere makes commas part of the cells. Rows ahead of the header are ignored. The call either
// returns at least one row or throws.
TabelGeser baca_shear_demand(std::string_view teks) {
    while (teks.starts_with("\xEF\xBB\xBF")) teks.remove_prefix(3);
    const char pemisah = teks.find('\t') != std::string_view::npos  ? '\t'
                         : teks.find(';') != std::string_view::npos ? ';'
                                                                    : ',';
    std::vector<Rekaman> rekaman;
    for (Rekaman& r : baca_rekaman(teks, pemisah)) {
        bool berisi = false;
        for (const std::string& c : r)
            if (!potong_spasi(c).empty()) berisi = true;
        // Rows holding nothing but white space are dropped here, before the header search.
        if (berisi) rekaman.push_back(std::move(r));
    }
    std::size_t h = 0;
    std::optional<std::size_t> kol_ls, kol_v;
    for (; h < rekaman.size(); ++h) {
        kol_ls = kolom_berisi(rekaman[h], "section length");
        kol_v = kolom_berisi(rekaman[h], "shear at section");
        // Both titles must stand in the same row, and the first such row is the header. The two
        // columns may come in either order.
        if (kol_ls && kol_v) break;
    }
    if (h == rekaman.size()) throw kavreno::UserError(std::string(PESAN_TANPA_TABEL));
    // A header without a recognised unit is taken to be in m, and the force column likewise in kN.
    const double f_panjang = _satuan(rekaman[h][*kol_ls], M_PER).value_or(1.0);
    const double f_gaya = _satuan(rekaman[h][*kol_v], KN_PER).value_or(1.0);

    TabelGeser tabel;
    for (std::size_t r = h + 1; r < rekaman.size(); ++r) {
        const Rekaman& rek = rekaman[r];
        // A row too short to reach both columns is skipped, as are rows whose cells are not plain
        // numbers, such as a units line or a footnote.
        if (*kol_ls >= rek.size() || *kol_v >= rek.size()) continue;
        std::string a = rek[*kol_ls], b = rek[*kol_v];
        // When the comma is not the delimiter it can be a decimal mark, so "1,5" is read as 1.5.
        // In comma-delimited text the cells are left as they are.
        if (pemisah != ',') {
            std::replace(a.begin(), a.end(), ',', '.');
            std::replace(b.begin(), b.end(), ',', '.');
        }
        const std::optional<double> ls = baca_desimal(a), v = baca_desimal(b);
        if (!ls || !v) continue;
        // The sign of the shear is dropped and its size kept: -12 under a kip header is stored as
        // about 53.38 kN.
        const double ls_m = *ls * f_panjang, v_kn = std::fabs(*v) * f_gaya;
        // A number past the largest one ("1e999"), or one that its unit takes past it, would be
        // stored as an infinite length or shear: the table is refused, nothing partial kept.
        if (!std::isfinite(ls_m) || !std::isfinite(v_kn))
            throw kavreno::UserError("The Shear Demand table cannot be read: the row with section length '" +
                                     std::string(awal_karakter(potong_spasi(a), 40)) + "' and shear '" +
                                     std::string(awal_karakter(potong_spasi(b), 40)) +
                                     "' gives a value that is not a finite number in m and kN.");
        tabel.emplace_back(ls_m, v_kn);
    }
    if (tabel.empty()) throw kavreno::UserError(std::string(PESAN_TANPA_TABEL));
    // Orders by section length, then by shear for equal lengths. The interpolation takes the first
    // and last rows as the table's range and walks neighbouring pairs, so it needs this order.
    std::stable_sort(tabel.begin(), tabel.end());
    return tabel;
}

// Interpolates linearly between the two rows around d, which is in metres. With rows (2, 10) and
// (4, 30), d = 3 gives 10 + 20 * 1 / 2 = 20. The table must be sorted by section length.
double T_di(const TabelGeser& tabel, double d) {
    if (tabel.empty()) throw kavreno::UserError("The Shear Demand table is empty.");
    const double awal = tabel.front().first, akhir = tabel.back().first;
    // The margin of 1e-9 absorbs rounding at both ends. Written as a negated range test, it also
    // rejects a depth that is NaN, since every comparison with NaN is false.
    if (!(awal - 1e-9 <= d && d <= akhir + 1e-9))
        throw kavreno::UserError("The slip-surface depth " + teks_tetap(d, 2) +
                                 " m is outside the section lengths of the table (" + teks_tetap(awal, 2) + "–" +
                                 teks_tetap(akhir, 2) + " m); rerun Pondrix with a wider range.");
    for (std::size_t i = 0; i + 1 < tabel.size(); ++i) {
        const auto [ls1, v1] = tabel[i];
        const auto [ls2, v2] = tabel[i + 1];
        if (ls1 <= d && d <= ls2) {
            // Two rows with the same section length would make the divisor zero; the first of them
            // is used.
            if (ls2 == ls1) return v1;
            return v1 + (v2 - v1) * (d - ls1) / (ls2 - ls1);
        }
    }
    // Reached by a table of one row or by a depth that falls within the margin outside the range;
    // the nearest end row's shear is returned, with no extrapolation.
    if (tabel.size() == 1 || d >= akhir) return tabel.back().second;
    return tabel.front().second;
}

}  // namespace kavreno::project
