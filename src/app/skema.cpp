/*
 * Holds the schema of the project's editable values and uses it to check and locate edits. A row
 * table couples a command name and a dotted project path with columns, each a Spec of kind, unit,
 * bounds or choices; settings that take one of a fixed set of words sit in a second list keyed by
 * full path. An edit typically has its row list found by _rows, which falls back to _point_table
 * for point lists, its row number checked by _index and its value checked by _parse. Refusals are
 * thrown as CommandError. The lookups return pointers, either into tables that live until the
 * program ends or into the caller's project, which can then be changed in place.
 */
#include "skema.hpp"

#include "kata_angka.hpp"
#include "session.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/kosakata.hpp"
#include "project/core/kotak.hpp"
#include "project/core/teks_utf8.hpp"

#include <cmath>

namespace kavreno::app {

using namespace kavreno::project;

namespace {

// Text and yes/no columns carry no unit and no bounds.
Spec teks() { return {"text", "", nullptr, nullptr, {}}; }
Spec bol() { return {"bool", "", nullptr, nullptr, {}}; }
// Coordinates have null bounds, which _parse reads as open on both sides, so any finite number
// passes, negative ones included.
Spec xy(std::string_view unit) { return {"float", std::string(unit), nullptr, nullptr, {}}; }
// Both bounds are inclusive, because _parse refuses only values strictly below lo or strictly
// above hi.
Spec num(std::string_view unit, Json lo, Json hi) { return {"float", std::string(unit), std::move(lo), std::move(hi), {}}; }

// Collects the keys of a vocabulary table in table order, which is also the order in which _parse
// lists them when it refuses a value.
template <class T, std::size_t N>
std::vector<Json> kunci_dari(const std::array<Pilihan<T>, N>& tabel) {
    std::vector<Json> v;
    // A string_view key is copied into a std::string so that the Json value owns its text; other
    // key types go in as they are.
    for (const auto& p : tabel) {
        if constexpr (std::is_same_v<T, std::string_view>)
            v.emplace_back(std::string(p.kunci));
        else
            v.emplace_back(p.kunci);
    }
    return v;
}

// The accepted words come straight from the vocabulary table, so a key added there is accepted by
// the column without a change here.
template <class T, std::size_t N>
Spec pilih(const std::array<Pilihan<T>, N>& tabel) {
    return {"choice", "", nullptr, nullptr, kunci_dari(tabel)};
}

const Json E7 = 10000000.0;  // the common upper bound of strengths and forces
const Json R4 = 10000.0;     // of lengths and unit weights

// The order of the tables shows in the message of _rows for an unknown table, which lists the
// names in this sequence. The second string of an entry is the path that _rows walks and
// field_jalur matches, so it has to agree with the layout of the project.
std::vector<Tabel> bangun_tables() {
    const std::string_view D = DEG;
    std::vector<Tabel> t;
    // Unit weights start at 0.01, so zero is refused, while strengths may be 0. The angles phi and
    // fol_phi stop at 89.9, short of 90 degrees, where the tangent has no finite value.
    t.push_back({"materials", "materials",
                 {{"name", teks()},
                  {"gamma", num(W, 0.01, R4)},
                  {"gamma_sat", num(W, 0.01, R4)},
                  {"c", num(S, 0, E7)},
                  {"phi", num(D, 0, 89.9)},
                  {"total", bol()},
                  {"X", num("", 0, 1)},
                  {"color", teks()},
                  {"own_ru", bol()},
                  {"ru", num("", 0, 1)},
                  {"incompressible", bol()},
                  {"foliation", bol()},
                  {"fol_from", num(D, -90, 90)},
                  {"fol_to", num(D, -90, 90)},
                  {"fol_c", num(S, 0, E7)},
                  {"fol_phi", num(D, 0, 89.9)},
                  {"piezo", num("", 0, 100)},
                  {"uc", num(S, -10000.0, 10000.0)}}});
    // Spacing starts at 0.001, so zero and negative spacings are refused, while length, root and
    // force may be 0.
    t.push_back({"anchors", "reinforcement.anchors",
                 {{"x", xy(L)},
                  {"y", xy(L)},
                  {"length", num(L, 0, R4)},
                  {"root", num(L, 0, R4)},
                  {"angle", num(D, -90, 90)},
                  {"spacing", num(L, 0.001, R4)},
                  {"force", num(F, 0, E7)},
                  {"direction", pilih(ELEMENT_DIRECTIONS)}}});
    t.push_back({"nails", "reinforcement.nails",
                 {{"x", xy(L)},
                  {"y", xy(L)},
                  {"length", num(L, 0, R4)},
                  {"angle", num(D, -90, 90)},
                  {"spacing", num(L, 0.001, R4)},
                  {"direction", pilih(ELEMENT_DIRECTIONS)},
                  {"pullout", num(LF, 0, E7)},
                  {"strength", num(F, 0, E7)},
                  {"pullout_mode", pilih(PULLOUT_MODES)},
                  {"bond", num(S, 0, E7)},
                  {"diameter", num(L, 0, 100)},
                  {"strength_mode", pilih(STRENGTH_MODES)},
                  {"bar_diameter", num(L, 0, 100)},
                  {"fy", num(S, 0, 1000000000.0)},
                  {"head", num(F, 0, E7)}}});
    t.push_back({"geotextiles", "reinforcement.geotextiles",
                 {{"x1", xy(L)},
                  {"y1", xy(L)},
                  {"x2", xy(L)},
                  {"y2", xy(L)},
                  {"strength", num(LF, 0, E7)},
                  {"pullout", num(S, 0, E7)},
                  {"fixed", bol()},
                  {"capacity_mode", pilih(CAPACITY_MODES)},
                  {"C", num("", 0, 10)},
                  {"anchorage", num(L, 0.001, R4)},
                  {"inclination", num("", 0, 1)}}});
    // A pile row has an x but no y column.
    t.push_back({"piles", "reinforcement.piles",
                 {{"x", xy(L)},
                  {"length", num(L, 0, R4)},
                  {"spacing", num(L, 0.001, R4)},
                  {"shear", num(F, 0, E7)},
                  {"direction", pilih(PILE_DIRECTIONS)},
                  {"distribution", pilih(PILE_DISTRIBUTIONS)},
                  {"K", num("", 0.001, 1.0)},
                  {"factor", num("", 0, 10)}}});
    t.push_back({"surcharges", "loads.surcharges",
                 {{"type", pilih(SURCHARGE_TYPES)},
                  {"kind", pilih(LOAD_KINDS)},
                  {"x1", xy(L)},
                  {"x2", xy(L)},
                  {"q", num(S, 0, E7)},
                  {"q2", num(S, 0, E7)},
                  {"angle", num(D, -89, 89)},
                  {"location", pilih(SURCHARGE_LOCATIONS)},
                  {"z", xy(L)},
                  {"width", num(L, 0, R4)},
                  {"length", num(L, 0.001, R4)}}});
    // Only the scalar columns of these three tables are listed; their points are reached through
    // _point_table as isoline.N, ruiso.N and piezo.N.
    t.push_back({"isolines", "water.isolines", {{"u", num(S, -10000000.0, E7)}}});
    t.push_back({"ru_isolines", "water.ru_isolines", {{"ru", num("", -1, 1)}}});
    t.push_back({"piezo_surfaces", "water.piezo_surfaces", {{"name", teks()}}});
    t.push_back({"annotations", "annotations",
                 {{"type", pilih(ANNOTATION_TYPES)},
                  {"x1", xy(L)},
                  {"y1", xy(L)},
                  {"x2", xy(L)},
                  {"y2", xy(L)},
                  {"text", teks()}}});
    // The material is plain text to _parse, which does not check that a soil of that name exists;
    // the same holds for regions.
    t.push_back({"earthwork", "earthwork.items", {{"type", pilih(EARTHWORK_TYPES)}, {"material", teks()}}});
    t.push_back({"rigid_bodies", "rigid_bodies", {{"name", teks()}, {"gamma", num(W, 0.01, R4)}}});
    t.push_back({"regions", "regions", {{"name", teks()}, {"material", teks()}}});
    t.push_back({"restrictions", "analysis.restrictions",
                 {{"x1", xy(L)}, {"y1", xy(L)}, {"x2", xy(L)}, {"y2", xy(L)}, {"deflect", pilih(DEFLECTS)}}});
    return t;
}

// Keys here are complete paths of single settings, unlike the row tables, whose paths are followed
// by a row number and a field.
std::vector<std::pair<std::string, std::vector<Json>>> bangun_choices() {
    return {
        {"analysis.method", kunci_dari(METHODS)},
        {"analysis.surface", kunci_dari(SURFACES)},
        {"analysis.mode", kunci_dari(MODES)},
        {"analysis.situation", kunci_dari(SITUATIONS)},
        {"analysis.mp_shape", kunci_dari(MP_SHAPES)},
        {"water.type", kunci_dari(WATER_TYPES)},
        {"options.verification", kunci_dari(VERIFICATIONS)},
        {"analysis.lrfd_situation", kunci_dari(LRFD_SITUATIONS)},
        {"loads.seismic_standard", kunci_dari(SEISMIC_STANDARDS)},
        {"loads.nb_shape", {"trapezoid", "polygonal"}},
        {"loads.kv_mode", {"input", "plus23", "minus23"}},
        {"options.approach", kunci_dari(APPROACHES)},
        {"options.units", {"SI", "US"}},
    };
}

// A bound in its shortest exact form: integers without a point, reals with ".0" when whole.
std::string teks_batas(const Json& b) {
    // An open side prints as None. An integer bound such as 0 and a real one such as 89.9 take
    // different routes, so the way a bound is written in the tables decides how it looks in the
    // message.
    if (b.is_null()) return "None";
    if (b.is_number_float()) return teks_angka(b.get<double>());
    return teks_nilai(b);
}

}  // namespace

// Built on the first call and never changed afterwards, so pointers from cari_tabel and
// field_jalur stay valid.
const std::vector<Tabel>& TABLES() {
    static const std::vector<Tabel> t = bangun_tables();
    return t;
}

// Matches the command name exactly, not the path: "surcharges" is found, "loads.surcharges" is
// not. An unknown name gives nullptr.
const Tabel* cari_tabel(std::string_view nama) {
    for (const Tabel& t : TABLES())
        if (t.nama == nama) return &t;
    return nullptr;
}

// The result points into f, so f must outlive it.
const Spec* cari_field(const Fields& f, std::string_view nama) {
    for (const auto& [k, s] : f)
        if (k == nama) return &s;
    return nullptr;
}

// Finds the column behind a full path of the form table path, row number, field. For
// "loads.surcharges.0.q" the table path takes 16 characters, the rest "0.q" splits into row "0"
// and field "q", and the Spec of q is returned. The row number is not compared with any project,
// so a path to a row that does not exist still gives its Spec.
const Spec* field_jalur(std::string_view jalur) {
    for (const Tabel& t : TABLES()) {
        // The length test comes first because it keeps the index of the last test inside the text.
        // Requiring a dot there stops a table path from matching a longer word that merely begins
        // with it.
        if (jalur.size() <= t.path.size() + 1 || jalur.substr(0, t.path.size()) != t.path || jalur[t.path.size()] != '.')
            continue;
        const std::string_view sisa = jalur.substr(t.path.size() + 1);
        const std::size_t titik = sisa.find('.');
        // An empty row number has to be dropped here, since all_of is true for an empty range and
        // would let it through.
        if (titik == 0 || titik == std::string_view::npos) continue;
        const std::string_view nomor = sisa.substr(0, titik), nama = sisa.substr(titik + 1);
        if (!std::all_of(nomor.begin(), nomor.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        if (const Spec* f = cari_field(t.fields, nama)) return f;
    }
    return nullptr;
}

// Static because _rows hands out its address as the columns of every point list.
const Fields& XY() {
    static const Fields f{{"x", xy(L)}, {"y", xy(L)}};
    return f;
}

const std::vector<std::pair<std::string, std::vector<Json>>>& CHOICES() {
    static const auto c = bangun_choices();
    return c;
}

// A nullptr means the path has no fixed list of values here, not that the path is wrong.
const std::vector<Json>* cari_choice(std::string_view path) {
    for (const auto& [k, v] : CHOICES())
        if (k == path) return &v;
    return nullptr;
}

// Turns a raw value into the form its column stores, or throws a CommandError that begins with
// `where`. Kinds other than text, bool and choice are read as numbers. The unit of the Spec is not
// consulted, so no conversion happens here.
Json _parse(const Json& raw, const Spec& spec, std::string_view where) {
    const std::string w(where);
    const std::string t = teks_nilai(raw);
    if (spec.kind == "text") return t;
    if (spec.kind == "bool") {
        // Surrounding spaces and letter case do not matter, so " Yes " reads as true. The cast to
        // unsigned char is needed because tolower is undefined for negative char values.
        std::string k(potong_spasi(t));
        for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (k == "1" || k == "true" || k == "yes" || k == "on") return true;
        if (k == "0" || k == "false" || k == "no" || k == "off") return false;
        throw CommandError(w + ": use yes or no.");
    }
    if (spec.kind == "choice") {
        // A choice must equal a listed value exactly, with none of the trimming or case folding
        // that yes/no words get.
        for (const Json& c : spec.choices)
            if (c == raw) return raw;
        std::string daftar;
        for (std::size_t i = 0; i < spec.choices.size(); ++i) {
            if (i) daftar += ", ";
            daftar += teks_nilai(spec.choices[i]);
        }
        throw CommandError(w + ": one of " + daftar + ".");
    }
    // A comma counts as a decimal mark, never as a thousands separator: "12,5" becomes "12.5" and
    // "1,000" becomes "1.000". The change is made on a copy so that the message can quote the text
    // as it was given.
    std::string koma = t;
    for (char& c : koma)
        if (c == ',') c = '.';
    const auto v = baca_desimal(koma, true);
    if (!v) throw CommandError(w + ": '" + t + "' is not a number.");
    // This has to stand apart from the range test: NaN compares false with both bounds, and an
    // infinity would pass a coordinate, which has none.
    if (!std::isfinite(*v)) throw CommandError(w + ": a finite number is required.");
    // A null bound leaves its side open. With phi limited to 0 and 89.9, the value 89.9 passes and
    // 89.95 is refused.
    const bool bawah = !spec.low.is_null() && *v < angka(spec.low);
    const bool atas = !spec.high.is_null() && *v > angka(spec.high);
    if (bawah || atas)
        throw CommandError(w + ": outside the allowed range " + teks_batas(spec.low) + "\u2013" + teks_batas(spec.high) +
                           ".");
    return *v;
}

std::string _num(double v) { return teks_g(v, 6); }

// Reals are shortened by the overload above, strings come back as they are without quotes, and the
// rest, integers included, goes through teks_nilai.
std::string _num(const Json& v) {
    if (v.is_number_float()) return _num(v.get<double>());
    if (v.is_string()) return v.get<std::string>();
    return teks_nilai(v);
}

namespace {

struct Bernomor {
    std::string_view awalan;
    std::string_view kalimat;
};

// The list under a dotted path of d, or nullptr when a part of it is missing.
Json* daftar_di(Json& d, std::initializer_list<std::string_view> jalur) {
    // A missing part or a parent that is not an object ends the walk with nullptr, which entri
    // treats as an empty list. The last value is returned without a check of its type.
    Json* j = &d;
    for (std::string_view k : jalur) {
        if (!j->is_object()) return nullptr;
        j = cari(*j, k);
        if (!j) return nullptr;
    }
    return j;
}

// Resolves a numbered name to its record in the list. For "piezo.2" the prefix is cut off, 2 is
// read as a number counted from 1, and the item at index 1 is returned with the key "points". Text
// after a further dot is ignored. The name must already be known to start with `awalan`.
std::pair<Json*, std::string> entri(Json* lst, std::string_view name, std::string_view awalan, std::string_view kalimat) {
    const std::string_view sisa = name.substr(awalan.size());
    const std::int64_t n = kata_int(sisa.substr(0, sisa.find('.')));
    const std::int64_t count = lst && !lst->is_null() ? panjang(*lst) : 0;
    // A missing or null list has a count of 0, so every number is refused here before lst is
    // dereferenced below.
    if (n <= 0 || n > count)
        throw CommandError(std::string(kalimat) + " " + teks_int(n) + " does not exist (1\u2013" + teks_int(count) +
                           ").");
    return {&item(*lst, n - 1), "points"};
}

// substr shortens itself to the text available, so a text shorter than the prefix simply compares
// unequal.
bool awal(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

// Returns the record that holds a point list together with the key of the list in it, not the list
// itself. An unknown name gives nullptr and is left to the caller, while a known prefix with a
// number out of range throws. The pointer leads into d and lasts only as long as that part of d is
// not rebuilt or moved.
std::pair<Json*, std::string> _point_table(Json& d, std::string_view name) {
    if (awal(name, "points.")) {
        Json& lst = kunci(kunci(d, "geometry"), "interfaces");
        return entri(&lst, name, "points.", "Interface");
    }
    // Dropping the six characters of "water." leaves the key, so "water.suction" gives "suction".
    if (name == "water.points" || name == "water.original" || name == "water.suction")
        return {&kunci(d, "water"), std::string(name.substr(6))};
    if (name == "polygon") return {&kunci(d, "analysis"), "polygon"};
    if (awal(name, "isoline.")) return entri(daftar_di(d, {"water", "isolines"}), name, "isoline.", "Isoline");
    if (awal(name, "earthwork."))
        return entri(daftar_di(d, {"earthwork", "items"}), name, "earthwork.", "Earthwork");
    if (awal(name, "piezo."))
        return entri(daftar_di(d, {"water", "piezo_surfaces"}), name, "piezo.", "Piezometric surface");
    if (awal(name, "ruiso.")) return entri(daftar_di(d, {"water", "ru_isolines"}), name, "ruiso.", "Ru interface");
    if (awal(name, "region.")) return entri(daftar_di(d, {"regions"}), name, "region.", "Region");
    if (awal(name, "rigid.")) return entri(daftar_di(d, {"rigid_bodies"}), name, "rigid.", "Rigid body");
    return {nullptr, ""};
}

// Compares d as it stands with a rebuilt copy of itself, so the edit must already be written into
// d when this is called. A project for which ada_dasar is false passes at once, as do names other
// than the interfaces and the bottom.
void tolak_turunan(const Json& d, std::string_view nama, std::string_view system, const Json& baseline) {
    if (!ada_dasar(d)) return;
    // The search starts at 7, just past "points.", so "points.1" counts as an interface table and
    // "points.1.2" does not.
    const bool tabel = awal(nama, "points.") && nama.find('.', 7) == std::string_view::npos;
    const bool antarmuka = tabel || nama == "geometry.interfaces" ||
                           awal(nama, "geometry.interfaces.");
    if (!antarmuka && nama != "geometry.bottom") return;
    // The edit is taken when the rebuild gives the value asked for: it then changes nothing
    // (the window journals these keys with the values its layers give them, and a replay of
    // that journal must not stop there). Only a value the rebuild would drop is refused.
    Json susun = d;
    (void)kanon_tersusun(susun, system, baseline);
    // Only the part that was edited is compared; a difference the rebuild makes elsewhere does not
    // refuse the edit.
    const std::string_view k = antarmuka ? "interfaces" : "bottom";
    if (sama_nilai(kunci(kunci(d, "geometry"), k), kunci(kunci(susun, "geometry"), k))) return;
    if (antarmuka)
        throw CommandError("The interfaces of this project are built from its base layers and soil polygons, so " +
                           std::string(nama) +
                           " cannot be changed directly: shape the ground with a soil polygon (add regions "
                           "points=\"x,y;x,y;x,y\", edit region.N) or change the layers (layer top <z>, layer "
                           "thickness <n> <t>).");
    throw CommandError("The model bottom of this project follows from its base layers: change it with layer top "
                       "<z> or layer thickness <n> <t>.");
}

// Gives the row list and the columns that describe it. Table names are tried before point lists,
// and a name that is neither throws with the list of tables.
std::pair<Json*, const Fields*> _rows(Json& d, std::string_view name) {
    if (const Tabel* t = cari_tabel(name)) {
        Json* j = &d;
        std::string_view p = t->path;
        // Goes down one key per turn: "reinforcement.anchors" takes two turns, "materials" one.
        // The break must come before remove_prefix, because npos + 1 wraps to 0 and the path would
        // never get shorter.
        while (true) {
            const std::size_t titik = p.find('.');
            j = &kunci(*j, p.substr(0, titik));
            if (titik == std::string_view::npos) break;
            p.remove_prefix(titik + 1);
        }
        return {j, &t->fields};
    }
    auto [rec, key] = _point_table(d, name);
    if (!rec) {
        std::string nama;
        for (const Tabel& t : TABLES()) nama += t.nama + ", ";
        throw CommandError("Unknown table '" + std::string(name) + "'. Tables: " + nama +
                           "points.N, water.points, water.original, water.suction, isoline.N, ruiso.N, rigid.N, "
                           "polygon.");
    }
    return {&kunci(*rec, key), &XY()};
}

// Converts a row number counted from 1 into an index counted from 0: with five rows, "3" gives 2,
// while "0" and "6" are refused. An empty list refuses every number.
std::size_t _index(const Json& rows, std::string_view n, std::string_view name) {
    const auto v = baca_bulat(n);
    if (!v) throw CommandError("Row number expected, not '" + std::string(n) + "'.");
    const std::int64_t count = panjang(rows);
    // The range is checked while the number is still signed; after the cast below, a negative one
    // would be a huge index.
    if (*v <= 0 || *v > count) throw CommandError(std::string(name) + " has " + teks_int(count) + " row(s).");
    return static_cast<std::size_t>(*v - 1);
}

}  // namespace kavreno::app
