/*
 * Decides, from plain keys and Json values, which water inputs a type uses, how many rows they
 * need and which texts explain them, and keeps lines of equal value matched to the rows of their
 * value table. The requirement check builds on the usage check, so an unused input is never
 * required. For the tables, baris_nilai numbers the lines and fills a GarisSetara; sync_garis then
 * takes the edited rows with that same state, rebuilds the lines in row order and rewrites lines,
 * rows and state together. One state belongs to one list, because its ids are matched to lines by
 * position.
 */
#include "halaman_air.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <utility>

namespace kavreno::project {

namespace {

bool salah_satu(std::string_view s, std::initializer_list<std::string_view> daftar) {
    return std::find(daftar.begin(), daftar.end(), s) != daftar.end();
}

bool pasangan(const Json& p) { return p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number(); }

}  // namespace

bool air_dipakai(std::string_view kunci, std::string_view t) {
    if (kunci == "points") return salah_satu(t, {"gwt", "drawdown", "suction"});
    if (kunci == "original") return t == "drawdown";
    if (kunci == "suction") return t == "suction";
    if (kunci == "isolines") return t == "isolines";
    if (kunci == "ru_isolines") return t == "ru";
    return kunci == "piezo_surfaces";
}

// The usage test comes first, so an input outside the type gives 0 whatever its own minimum:
// "original" needs 2 rows under "drawdown" and 0 under "gwt". "ru_isolines" and "piezo_surfaces"
// give 0 even where they are used.
int air_wajib(std::string_view kunci, std::string_view t) {
    if (!air_dipakai(kunci, t)) return 0;
    if (salah_satu(kunci, {"points", "original", "suction"})) return 2;
    return kunci == "isolines" ? 1 : 0;
}

std::string_view teks_wajib_air(std::string_view kunci) {
    if (kunci == "points") return "the ground water table, at least two points";
    if (kunci == "original") return "the original ground water table, at least two points";
    if (kunci == "suction") return "the suction surface, at least two points";
    if (kunci == "isolines") return "at least one pore pressure isoline (then its points on the right)";
    return {};
}

std::string ket_air(std::string_view t) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> KET{{
        {"none", "Pore pressure is zero everywhere. Nothing else to enter (the piezometric surfaces tab is optional, "
                 "only for soils that take their pore pressure from their own surface)."},
        {"gwt", "u = γw·hw·cos²β below the ground water table (hw = depth below the GWT).\nEnter: the points of the "
                "ground water table (tab Ground water table, or Draw)."},
        {"ru", "u = Ru·σv with Ru between the interfaces; γsat is used where Ru > 0. Coefficient Ru may also be set "
               "per soil (Soil Parameters).\nEnter: Ru at the ground surface above; further Ru interfaces (tab Ru "
               "interfaces) are optional."},
        {"drawdown", "u = u0 − X·Δu: u0 from the original GWT, Δu from the drop to the new GWT; X per soil (Soil "
                     "Parameters).\nEnter: the new GWT (tab Ground water table) and the original GWT."},
        {"suction", "Negative pore pressure between the GWT and the suction surface.\nEnter: the GWT and the suction "
                    "surface (both tabs)."},
        {"isolines", "u interpolated between lines of equal pore pressure.\nEnter: each isoline with its pore pressure "
                     "and points (tab Pore pressure isolines)."},
    }};
    for (const auto& [k, teks] : KET)
        if (k == t) return std::string(teks);
    return {};
}

std::string teks_gambar_air(std::string_view judul) {
    // Without " (" find returns npos, and min turns that into the full length, so the whole title
    // stays. "Suction surface (optional)" becomes "Draw suction surface".
    std::string s(judul.substr(0, std::min(judul.find(" ("), judul.size())));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII text can have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "Draw " + s;
}

Json urut_titik(Json titik) {
    // One entry that is not a number pair leaves the whole list in its order. Past this check the
    // comparison can read both items as doubles without testing them.
    if (!titik.is_array() || !std::all_of(titik.begin(), titik.end(), pasangan)) return titik;
    // [[2,1],[0,5],[2,0]] becomes [[0,5],[2,0],[2,1]]. Points equal in both values keep their
    // order, because the sort is stable.
    std::stable_sort(titik.begin(), titik.end(), [](const Json& a, const Json& b) {
        const double ax = a[0].get<double>(), bx = b[0].get<double>();
        if (ax != bx) return ax < bx;
        return a[1].get<double>() < b[1].get<double>();
    });
    return titik;
}

Json baris_nilai(const Json& garis, const std::string& v, const Json& nol, GarisSetara& st) {
    Json rows = Json::array();
    // The old numbering is discarded, so ids, the "_n" of the rows and berikut start out in
    // agreement: three lines give ids 0, 1, 2 and berikut 3. A garis that is no array gives no
    // rows and berikut 0.
    st.ids.clear();
    const std::size_t n = garis.is_array() ? garis.size() : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Json& g = garis[i];
        const auto it = g.is_object() ? g.find(v) : g.end();
        // A line that is no object or lacks v still gets a row, holding nol, so that row index and
        // line index stay equal.
        rows.push_back(Json{{v, (g.is_object() && it != g.end()) ? *it : nol}, {"_n", static_cast<std::int64_t>(i)}});
        st.ids.push_back(static_cast<std::int64_t>(i));
    }
    st.berikut = static_cast<std::int64_t>(n);
    return rows;
}

void sync_garis(Json& garis, Json& baris, const std::string& v, const Json& nol, GarisSetara& st) {
    if (!garis.is_array()) garis = Json::array();
    if (!baris.is_array()) baris = Json::array();
    // Lines that came from elsewhere than this list's rows count as unnumbered.
    while (st.ids.size() < garis.size()) st.ids.push_back(st.berikut++);
    // Drops the numbers of lines removed from the end elsewhere. With both lengths equal, an index
    // found by posisi is valid in garis and diklaim too.
    st.ids.resize(garis.size());

    auto posisi = [&](std::int64_t id) -> std::ptrdiff_t {
        const auto it = std::find(st.ids.begin(), st.ids.end(), id);
        return it == st.ids.end() ? -1 : it - st.ids.begin();
    };
    // The lines some row claims by its number; a number only counts once.
    std::vector<std::ptrdiff_t> milik(baris.size(), -1);
    std::vector<bool> diklaim(garis.size(), false);
    // Claims by number are settled for all rows before any row falls back to its position;
    // otherwise an unnumbered row could take a line that a later row owns. Of two rows with the
    // same "_n", as after a copy, the earlier one gets the line and the other stays at -1.
    for (std::size_t r = 0; r < baris.size(); ++r) {
        const Json& row = baris[r];
        const auto it = row.is_object() ? row.find("_n") : row.end();
        if (row.is_object() && it != row.end() && it->is_number_integer()) {
            const std::ptrdiff_t j = posisi(it->get<std::int64_t>());
            if (j >= 0 && !diklaim[static_cast<std::size_t>(j)]) {
                milik[r] = j;
                diklaim[static_cast<std::size_t>(j)] = true;
            }
        }
    }
    Json baru = Json::array();
    std::vector<std::int64_t> ids_baru;
    for (std::size_t r = 0; r < baris.size(); ++r) {
        std::ptrdiff_t j = milik[r];
        if (j < 0 && r < garis.size() && !diklaim[r]) {
            j = static_cast<std::ptrdiff_t>(r);
            diklaim[r] = true;
        }
        Json g;
        std::int64_t id;
        if (j >= 0) {
            // diklaim lets a line be moved out only once. Lines that no row took stay behind and
            // vanish when garis is replaced below, which is how deleting a row deletes its line.
            g = std::move(garis[static_cast<std::size_t>(j)]);
            id = st.ids[static_cast<std::size_t>(j)];
        } else {
            g = Json{{v, nol}, {"points", Json::array()}};
            id = st.berikut++;
        }
        Json& row = baris[r];
        if (!row.is_object()) row = Json::object();
        // The number is written back into the row so that the next call finds the same line, even
        // after the row has moved. It also replaces a repeated or unknown number.
        row["_n"] = id;
        const auto it = row.find(v);
        if (!g.is_object()) g = Json::object();
        g[v] = it != row.end() ? *it : nol;
        baru.push_back(std::move(g));
        ids_baru.push_back(id);
    }
    garis = std::move(baru);
    st.ids = std::move(ids_baru);
}

}  // namespace kavreno::project
