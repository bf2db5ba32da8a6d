/*
 * Describes the element kinds of a project (surcharges, anchors, nails, geotextiles and piles) as
 * data for an editor and a list. GRUP holds the input fields in titled groups, built once from f
 * and the small helpers; tampak then tells which of the choice-dependent fields apply to a given
 * record, and ilustrasi names the picture that fits it. kolom_teks supplies the list columns as
 * functions that turn a record into text. All of them work from the same record keys and the same
 * fallback choices, so a new key or choice has to be carried through each place that reads it.
 */
#include "ui/elemen/elemen.hpp"

#include "dasar/errors.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/teks_utf8.hpp"
#include "project/core/units.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <algorithm>

namespace kavreno::ui {

namespace {

using project::Kosakata;

// Whether the record holds the text v under key (a missing key equals no value).
bool sama(const Json& d, std::string_view key, std::string_view v) {
    // A missing key gives false even when the wanted text is the default choice. Tests for a
    // default therefore go through teks_atau, and sama serves for the choices that must be stated
    // in the record.
    if (!d.is_object()) return false;
    auto it = d.find(std::string(key));
    return it != d.end() && it->is_string() && it->get_ref<const std::string&>() == v;
}

// The record's text under key, or the default when the key is missing. A value that is
// not a text never equals a choice, so it is given back as its own text.
std::string teks_atau(const Json& d, std::string_view key, std::string_view bawaan) {
    if (!d.is_object()) return std::string(bawaan);
    auto it = d.find(std::string(key));
    if (it == d.end()) return std::string(bawaan);
    return it->is_string() ? it->get<std::string>() : project::teks_nilai(*it);
}

// The value under key. A record that lacks a required key (an incomplete row of an older
// or hand-written file) shows a dash there, so the list can still be opened and the row mended.
Json wajib(const Json& d, std::string_view key) {
    // Only a missing key gives the dash. A key that is present with null is returned as null, and
    // the result is a copy, so it does not depend on the record's lifetime.
    if (d.is_object())
        if (auto it = d.find(std::string(key)); it != d.end()) return *it;
    return "\u2014";
}

// The value under key, or the default when the key is missing.
Json atau(const Json& d, std::string_view key, const Json& bawaan) {
    // The default stands in for a missing key only; a stored null is handed back as null, which
    // the pile head column tests for separately.
    if (d.is_object())
        if (auto it = d.find(std::string(key)); it != d.end()) return *it;
    return bawaan;
}

std::string n(const Json& v) { return fmt_num(v); }

// Quantity names that f stores as a field's unit, not unit symbols. They are built during static
// initialisation, and bangun_grup reads them, so GRUP must not be called from another file's
// static initialiser, where they may not exist yet.
const Json L = "length";
const Json F = "force";
const Json S = "stress";
const Json LF = "line_force";

// The inner pair of braces makes this an object with the single member "tip", which f then merges
// into the field. The helpers teks and pilihan produce extras of the same sort.
Json tip(std::string_view t) { return Json{{"tip", std::string(t)}}; }
Json teks() { return Json{{"kind", "text"}}; }
// The tip is stored only when there is one, so a choice without a tip has no such key at all.
Json pilihan(Kosakata tabel, std::string_view t = {}) {
    Json e = Json::object();
    e["kind"] = "choice";
    e["choices"] = pilihan_dok(tabel);
    if (!t.empty()) e["tip"] = std::string(t);
    return e;
}

// Filled with push_back because brace construction from a single Json may, depending on the
// compiler, copy that element instead of wrapping it. The group "Anchor force" has just one field
// and would be affected.
Json daftar(std::initializer_list<Json> fs) {
    Json a = Json::array();
    for (const Json& x : fs) a.push_back(x);
    return a;
}

// Builds the groups for all kinds. The first argument of f is the key that tampak and the columns
// use, so renaming it here alone would break the link. The arguments are positional (unit, lower
// limit, upper limit, extra), which is why a field with a tip but no upper limit passes nullptr
// before the tip.
std::vector<std::pair<std::string, std::vector<Grup>>> bangun_grup() {
    using namespace project;
    // The two common lower limits: 0 for sizes and forces that may vanish, 0.01 for spacings and
    // pile sections, where zero is excluded.
    const Json nol = 0, sen = 0.01;
    std::vector<std::pair<std::string, std::vector<Grup>>> g;
    // Three fields describe the magnitude: q, _f and _F, with the units stress, line force and
    // force. tampak shows at most one of them for a known type, and the list column reads the
    // value from q whatever the type.
    g.push_back(
        {"surcharges",
         {{"Surcharge",
           daftar({f("name", "Name", nullptr, nullptr, nullptr, teks()),
                   f("type", "Type", nullptr, nullptr, nullptr, pilihan(SURCHARGE_TYPES)),
                   f("kind", "Action", nullptr, nullptr, nullptr,
                     pilihan(LOAD_KINDS, "Accidental surcharges act only in the accidental design situation."))})},
          {"Location",
           daftar({f("location", "Location", nullptr, nullptr, nullptr, pilihan(SURCHARGE_LOCATIONS)),
                   f("z", "Elevation z", L), f("x1", "Start x", L), f("x2", "End x", L),
                   f("length", "Length l (along x)", L, nol, nullptr,
                     tip("Footprint along x from x start; 0 = a point force.")),
                   f("width", "Width b (across)", L, nol, nullptr,
                     tip("Footprint across the section; the force spreads 2:1 down to the slip surface."))})},
          {"Magnitude",
           daftar({f("q", "Magnitude q", S, nol), f("q2", "Magnitude q at end", S, nol),
                   f("_f", "Magnitude f", LF, nol), f("_F", "Magnitude F", F, nol),
                   f("angle", "Inclination \u03b1 [\u00b0]", nullptr, -89, 89,
                     tip("From vertical, + towards +x. The vertical part acts as weight, the horizontal part as a "
                         "weightless force."))})}}});
    // tampak has no branch for anchors, so none of these fields depends on another one's choice.
    g.push_back(
        {"anchors",
         {{"Anchor location",
           daftar({f("x", "Head x", L), f("y", "Head y", L), f("length", "Free length l", L, nol),
                   f("root", "Root length lk", L, nol),
                   f("angle", "Slope \u03b1 [\u00b0]", nullptr, -90, 90, tip("Positive downwards from the horizontal.")),
                   f("direction", "Direction", nullptr, nullptr, nullptr,
                     pilihan(ELEMENT_DIRECTIONS, "Side to which the anchor runs from its head. Automatic: into the slope.")),
                   f("spacing", "Spacing b", L, sen)})},
          {"Anchor force", daftar({f("force", "Prestress force F", F, nol)})}}});
    // Three choices steer this kind: strength_mode, pullout_mode and head_mode each decide which
    // of the fields in their own group tampak turns on.
    g.push_back(
        {"nails",
         {{"Nail location",
           daftar({f("x", "Head x", L), f("y", "Head y", L), f("length", "Length l", L, nol),
                   f("angle", "Inclination \u03b1 [\u00b0]", nullptr, -90, 90,
                     tip("Positive downwards from the horizontal.")),
                   f("direction", "Direction", nullptr, nullptr, nullptr,
                     pilihan(ELEMENT_DIRECTIONS, "Side to which the nail runs from its head. Automatic: into the slope.")),
                   f("spacing", "Spacing b", L, sen)})},
          {"Tension strength",
           daftar({f("strength_mode", "Tension strength", nullptr, nullptr, nullptr, pilihan(STRENGTH_MODES)),
                   f("strength", "Tensile strength Rt", F, nol), f("bar_diameter", "Bar diameter ds", L, nol),
                   f("fy", "Bar strength fy", S, nol)})},
          {"Pull-out resistance",
           daftar({f("pullout_mode", "Pull-out resistance", nullptr, nullptr, nullptr, pilihan(PULLOUT_MODES)),
                   f("pullout", "Pull-out resistance Tp", LF, nol), f("diameter", "Hole diameter d", L, nol),
                   f("bond", "Bond strength qs", S, nol)})},
          {"Nail head strength",
           daftar({f("head_mode", "Nail head", nullptr, nullptr, nullptr, pilihan(HEAD_MODES)),
                   f("head", "Head strength Rf", F, nol)})}}});
    // Written out by hand because the stored values are the numbers 0 and 1, whereas pilihan
    // yields text keys. The "End" column and ilustrasi read the value through kosong rather than
    // comparing texts.
    Json tetap = Json::object();
    tetap["kind"] = "choice";
    tetap["choices"] = Json::array({Json::array({0, "Free"}), Json::array({1, "Fixed"})});
    tetap["tip"] = "A free end is also limited by pull-out in front of the slip surface.";
    // Of pullout, C and anchorage at most one applies at a time, chosen by capacity_mode. The
    // limits of inclination, 0 to 1, match the two directions its tip describes.
    g.push_back(
        {"geotextiles",
         {{"Reinforcement location",
           daftar({f("x1", "Start x\u2081", L), f("y1", "Start y\u2081", L), f("x2", "End x\u2082", L),
                   f("y2", "End y\u2082", L)})},
          {"Reinforcement parameters",
           daftar({f("strength", "Tensile strength Rt", LF, nol),
                   f("capacity_mode", "Bearing capacity", nullptr, nullptr, nullptr, pilihan(CAPACITY_MODES)),
                   f("pullout", "Pull-out resistance Tp", S, nol),
                   f("C", "Coefficient of interaction C", nullptr, 0, 10),
                   f("anchorage", "Anchorage length lk", L, 0.001),
                   f("fixed", "End of reinforcement", nullptr, nullptr, nullptr, tetap),
                   f("inclination", "Force inclination factor", nullptr, 0, 1,
                     tip("Direction of the force: 0 = along the reinforcement, 1 = tangent to the slip surface, "
                         "values between turn it proportionally."))})}}});
    // The section choice switches between d and the pair sx, sy. The distribution choice switches
    // between shear and factor, and adds K for the linear one.
    g.push_back(
        {"piles",
         {{"Pile location",
           daftar({f("x", "Head x", L), f("y", "Head y", L), f("length", "Length l", L, nol),
                   f("spacing", "Pile spacing b", L, sen)})},
          {"Pile cross-section",
           daftar({f("section", "Cross-section", nullptr, nullptr, nullptr, pilihan(PILE_SECTIONS)),
                   f("d", "Pile diameter d", L, sen), f("sx", "Width sx (in the section)", L, sen),
                   f("sy", "Width sy (across)", L, sen)})},
          {"Pile parameters",
           daftar({f("distribution", "Distribution along the pile", nullptr, nullptr, nullptr,
                     pilihan(PILE_DISTRIBUTIONS)),
                   f("shear", "Shear resistance T", F, nol, nullptr,
                     tip("Shear one pile carries across the slip surface (for example from Pondrix).")),
                   f("K", "Gradient K", nullptr, 0.001, 1.0),
                   f("factor", "Multiplication factor", nullptr, 0, 10,
                     tip("Multiplies the shear of the table, e.g. below 1 when the shear acts above the slip surface "
                         "(moment arm).")),
                   f("direction", "Passive force direction", nullptr, nullptr, nullptr, pilihan(PILE_DIRECTIONS))})}}});
    return g;
}

}  // namespace

// Every field gets key, label, unit, lo and hi, with null where there is no unit or limit, so
// readers need not test for the keys. The extra is merged last and would replace a base entry of
// the same name; an extra that is not an object adds nothing. The coefficient C, for example, has
// a null unit, lo 0 and hi 10.
Json f(std::string_view key, std::string_view label, const Json& unit, const Json& lo, const Json& hi, const Json& extra) {
    Json d = Json::object();
    d["key"] = std::string(key);
    d["label"] = std::string(label);
    d["unit"] = unit;
    d["lo"] = lo;
    d["hi"] = hi;
    if (extra.is_object())
        for (const auto& [k, v] : extra.items()) d[k] = v;
    return d;
}

// Keeps the table's order. The pairs are explicit arrays because a list of text pairs in plain
// braces would turn into an object, losing the form [key, label].
Json pilihan_dok(project::Kosakata tabel) {
    Json a = Json::array();
    for (const auto& p : tabel) a.push_back(Json::array({std::string(p.kunci), std::string(p.label)}));
    return a;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<std::pair<std::string, std::string>>& NAMA() {
    static const std::vector<std::pair<std::string, std::string>> t{{"anchors", "anchor"},
                                                                    {"nails", "nail"},
                                                                    {"geotextiles", "geotextile"},
                                                                    {"piles", "stabilizing pile"},
                                                                    {"surcharges", "surcharge"}};
    return t;
}

// An unknown kind comes back unchanged instead of raising an error, unlike in grup.
std::string nama(std::string_view kind) {
    for (const auto& [k, v] : NAMA())
        if (k == kind) return v;
    return std::string(kind);
}

// Built once on first use. The references handed out by grup point into this table, which is never
// changed afterwards, so they stay valid.
const std::vector<std::pair<std::string, std::vector<Grup>>>& GRUP() {
    static const auto g = bangun_grup();
    return g;
}

// A kind without groups throws KeyError with the kind in quotes; callers must pass one of the five
// list names.
const std::vector<Grup>& grup(std::string_view kind) {
    for (const auto& [k, v] : GRUP())
        if (k == kind) return v;
    throw KeyError("'" + std::string(kind) + "'");
}

// These texts must equal the group titles in bangun_grup letter for letter, so a title changed
// there has to be changed here too. Other kinds give an empty list.
std::vector<std::string> GRUP_KANAN(std::string_view kind) {
    if (kind == "nails") return {"Pull-out resistance"};
    if (kind == "piles") return {"Pile cross-section"};
    return {};
}

// True for a missing key as well as for a value that benar rejects. When it returns false the
// record is an object that holds the key, so the callers below can use at() without a further
// test.
bool kosong(const Json& rec, std::string_view key) {
    if (!rec.is_object()) return true;
    auto it = rec.find(std::string(key));
    return it == rec.end() || !project::benar(*it);
}

// Only fields that depend on a choice get an entry; a key absent from the result means that no
// rule applies, not that the field is hidden. For a concentrated surcharge on the terrain, length,
// width and _F are true, while z, x2, q, q2 and _f are false.
Json tampak(std::string_view kind, const Json& d) {
    Json v = Json::object();
    if (kind == "surcharges") {
        // A record without a type counts as a strip here, in ilustrasi and in the columns. The
        // three must keep the same fallback, or form, picture and list would disagree.
        const std::string t = teks_atau(d, "type", "strip");
        const bool rata = t == "strip" || t == "trapezoidal";
        v["z"] = sama(d, "location", "depth");
        v["x2"] = rata;
        v["length"] = t == "concentrated";
        v["width"] = t == "concentrated";
        v["q"] = rata;
        v["q2"] = t == "trapezoidal";
        v["_f"] = t == "line";
        v["_F"] = t == "concentrated";
    } else if (kind == "nails") {
        // The hole diameter applies to every mode but "input", the bond strength only to "bond". A
        // record with no modes at all shows strength, pullout and head, and hides the bar,
        // diameter and bond fields.
        const std::string tp = teks_atau(d, "pullout_mode", "input");
        v["strength"] = teks_atau(d, "strength_mode", "input") == "input";
        v["bar_diameter"] = sama(d, "strength_mode", "bar");
        v["fy"] = sama(d, "strength_mode", "bar");
        v["pullout"] = tp == "input";
        v["diameter"] = tp != "input";
        v["bond"] = sama(d, "pullout_mode", "bond");
        v["head"] = teks_atau(d, "head_mode", "input") == "input";
    } else if (kind == "geotextiles") {
        const std::string m = teks_atau(d, "capacity_mode", "input");
        v["pullout"] = m == "input";
        v["C"] = m == "calculate";
        v["anchorage"] = m == "anchorage";
    } else if (kind == "piles") {
        // With sama a missing choice counts as not rectangular and not a table, so an empty pile
        // record shows d and shear.
        const bool rect = sama(d, "section", "rectangular");
        const bool tab = sama(d, "distribution", "table");
        v["d"] = !rect;
        v["sx"] = rect;
        v["sy"] = rect;
        v["K"] = sama(d, "distribution", "linear");
        v["shear"] = !tab;
        v["factor"] = tab;
    }
    return v;
}

// Each name that can be built here also stands in SEMUA_ILUSTRASI, so a new variant has to be
// added to both. A kind without a branch of its own gets the anchor picture.
std::string ilustrasi(std::string_view kind, const Json& d) {
    if (kind == "surcharges") {
        const std::string t = teks_atau(d, "type", "strip");
        // The stored type is "trapezoidal" but the picture is named "trapezoid"; a type that is
        // not recognised falls back to the strip.
        std::string T = t == "trapezoidal" ? "trapezoid" : (t == "concentrated" || t == "line") ? t : "strip";
        return "surcharge-" + T + (teks_atau(d, "location", "terrain") == "depth" ? "-soil" : "");
    }
    if (kind == "nails") return sama(d, "head_mode", "free") ? "nail-free" : "nail";
    if (kind == "geotextiles") {
        std::string s = "geotextile";
        if (!kosong(d, "fixed")) s += "-fixed";
        // The inclination may be a number, a boolean or a text. A boolean that gets past kosong
        // counts as 1, and a text is trimmed and parsed, leaving 0 if it cannot be read. Only a
        // value above 0 adds the suffix.
        double inkl = 0.0;
        if (!kosong(d, "inclination")) {
            const Json& v = d.at("inclination");
            if (v.is_number()) inkl = v.get<double>();
            else if (v.is_boolean()) inkl = 1.0;
            else if (v.is_string())
                if (auto x = project::baca_angka(std::string(project::potong_spasi(v.get_ref<const std::string&>()))))
                    inkl = *x;
        }
        // The suffix order matters for the name: a fixed end with inclination 0.5 gives
        // "geotextile-fixed-tangent".
        if (inkl > 0) s += "-tangent";
        return s;
    }
    if (kind == "piles") {
        const std::string dist = teks_atau(d, "distribution", "constant");
        // A distribution other than "linear" or "table" takes the constant picture, so the name is
        // always a listed one.
        const std::string D = (dist == "linear" || dist == "table") ? dist : "constant";
        return "pile-" + D + (sama(d, "direction", "parallel") ? "-parallel" : "");
    }
    return "anchor";
}

const std::vector<std::string>& SEMUA_ILUSTRASI() {
    // The lambda runs once, on the first call. It lists 8 surcharge names, 4 of them with "-soil",
    // and 13 others.
    static const std::vector<std::string> s = [] {
        std::vector<std::string> v;
        for (const char* t : {"strip", "trapezoid", "concentrated", "line"}) v.push_back(std::string("surcharge-") + t);
        for (const char* t : {"strip", "trapezoid", "concentrated", "line"})
            v.push_back(std::string("surcharge-") + t + "-soil");
        for (const char* t : {"nail", "nail-free", "geotextile", "geotextile-fixed", "geotextile-tangent",
                              "geotextile-fixed-tangent", "pile-constant", "pile-linear", "pile-table",
                              "pile-constant-parallel", "pile-linear-parallel", "pile-table-parallel", "anchor"})
            v.emplace_back(t);
        return v;
    }();
    return s;
}

// Gives the label of a stored choice. A text that is not in the table is shown as it stands, and a
// value that is not a text is written out by teks_nilai, so an odd record still fills its cell.
std::string _pilihan(project::Kosakata tabel, const Json& v) {
    if (v.is_string())
        if (auto l = project::label_dari(tabel, v.get_ref<const std::string&>())) return std::string(*l);
    return v.is_string() ? v.get<std::string>() : project::teks_nilai(v);
}

// The returned functions run long after this call, so they capture units and keys by value;
// capturing by reference would leave them dangling. The unit is written into the title for plain
// number columns and into the cell where it varies with the record.
std::vector<KolomTeks> kolom_teks(std::string_view kind, std::string_view sy_) {
    using namespace project;
    const std::string sy(sy_);
    const std::string uL = u(sy, "length"), uF = u(sy, "force"), uS = u(sy, "stress"), uLF = u(sy, "line_force");
    auto kol = [](std::string judul, std::function<std::string(const Json&)> sel) {
        return KolomTeks{std::move(judul), std::move(sel)};
    };
    // Makes a column function for a required number: a record lacking the key goes through wajib
    // and yields the dash. Within this function the name hides project's own angka.
    auto angka = [](std::string key) { return [key](const Json& r) { return n(wajib(r, key)); }; };
    const std::string alfa = "\u03b1 [\u00b0]";
    if (kind == "surcharges") {
        // Strips and trapezoids show start and end, a concentrated force with a footprint length
        // shows its start and l, and the rest show the start alone. A length that is missing or
        // zero counts as a point force.
        auto letak = [](const Json& r) {
            const std::string t = teks_atau(r, "type", "strip");
            if (t == "strip" || t == "trapezoidal") return n(wajib(r, "x1")) + " \u2013 " + n(wajib(r, "x2"));
            if (t == "concentrated" && benar(atau(r, "length", 0)))
                return n(wajib(r, "x1")) + " (l " + n(wajib(r, "length")) + ")";
            return n(wajib(r, "x1"));
        };
        auto besar = [uF, uS, uLF](const Json& r) {
            const std::string t = teks_atau(r, "type", "strip");
            const Json q = wajib(r, "q");
            // A trapezoid without q2 uses q for its end as well, so it reads as a constant load.
            if (t == "trapezoidal") return "q " + n(q) + " \u2192 " + n(atau(r, "q2", q)) + " " + uS;
            if (t == "line") return "f " + n(q) + " " + uLF;
            if (t == "concentrated") return "F " + n(q) + " " + uF;
            return "q " + n(q) + " " + uS;
        };
        return {kol("Name",
                    [](const Json& r) {
                        if (kosong(r, "name")) return std::string("\u2014");
                        const Json& v = r.at("name");
                        return v.is_string() ? v.get<std::string>() : teks_nilai(v);
                    }),
                kol("Type", [](const Json& r) { return _pilihan(SURCHARGE_TYPES, atau(r, "type", "strip")); }),
                kol("Action", [](const Json& r) { return _pilihan(LOAD_KINDS, atau(r, "kind", "permanent")); }),
                kol("x [" + uL + "]", letak), kol("Magnitude", besar),
                kol(alfa, [](const Json& r) { return n(atau(r, "angle", 0.0)); }),
                kol("Location", [uL](const Json& r) {
                    if (teks_atau(r, "location", "terrain") == "terrain") return std::string("terrain");
                    return "z = " + n(atau(r, "z", 0)) + " " + uL;
                })};
    }
    if (kind == "anchors")
        return {kol("x [" + uL + "]", angka("x")),
                kol("y [" + uL + "]", angka("y")),
                kol("Free length [" + uL + "]", angka("length")),
                kol("Root [" + uL + "]", [](const Json& r) { return n(atau(r, "root", 0)); }),
                kol(alfa, angka("angle")),
                kol("Spacing [" + uL + "]", angka("spacing")),
                kol("F [" + uF + "]", angka("force"))};
    if (kind == "nails")
        return {kol("x [" + uL + "]", angka("x")),
                kol("y [" + uL + "]", angka("y")),
                kol("Length [" + uL + "]", angka("length")),
                kol(alfa, angka("angle")),
                kol("Spacing [" + uL + "]", angka("spacing")),
                kol("Tension",
                    [uF](const Json& r) {
                        if (teks_atau(r, "strength_mode", "input") == "input")
                            return "Rt " + n(wajib(r, "strength")) + " " + uF;
                        // Reached for every strength mode but "input". Missing values appear as 0
                        // here, not as a dash, because atau supplies the default.
                        return "ds " + n(atau(r, "bar_diameter", 0)) + ", fy " + n(atau(r, "fy", 0));
                    }),
                kol("Pull-out",
                    [](const Json& r) {
                        const Json mode = atau(r, "pullout_mode", "input");
                        std::string s = _pilihan(PULLOUT_MODES, mode);
                        // The resistance itself is added only for direct input; for the other
                        // modes the cell shows the label alone.
                        if (mode == "input") s += " " + n(wajib(r, "pullout"));
                        return s;
                    }),
                kol("Head", [](const Json& r) {
                    if (sama(r, "head_mode", "free")) return std::string("Free");
                    return "Rf " + n(atau(r, "head", 0));
                })};
    if (kind == "geotextiles")
        return {kol("x\u2081 [" + uL + "]", angka("x1")),
                kol("y\u2081 [" + uL + "]", angka("y1")),
                kol("x\u2082 [" + uL + "]", angka("x2")),
                kol("y\u2082 [" + uL + "]", angka("y2")),
                kol("Rt [" + uLF + "]", angka("strength")),
                kol("Bearing capacity",
                    [](const Json& r) { return _pilihan(CAPACITY_MODES, atau(r, "capacity_mode", "input")); }),
                kol("End", [](const Json& r) { return std::string(kosong(r, "fixed") ? "Free" : "Fixed"); })};
    // No test on the kind here: piles and any unknown kind get these columns, whereas grup throws
    // for an unknown one.
    return {kol("x [" + uL + "]", angka("x")),
            kol("Head y [" + uL + "]",
                [](const Json& r) {
                    // A head elevation that is missing, null or an empty text means that the head
                    // lies on the terrain. A stored 0 passes this test and is printed as an
                    // elevation.
                    const Json y = atau(r, "y", nullptr);
                    if (y.is_null() || (y.is_string() && y.get_ref<const std::string&>().empty()))
                        return std::string("on terrain");
                    return n(y);
                }),
            kol("Length [" + uL + "]", angka("length")),
            kol("Spacing [" + uL + "]", angka("spacing")),
            kol("Section",
                [](const Json& r) {
                    // A missing section counts as round, and a missing size shows as 0.6, the same
                    // default for d, sx and sy.
                    if (sama(r, "section", "rectangular"))
                        return "\u25a1 " + n(atau(r, "sx", 0.6)) + " \u00d7 " + n(atau(r, "sy", 0.6));
                    return "\u00d8 " + n(atau(r, "d", 0.6));
                }),
            kol("T [" + uF + "]",
                [](const Json& r) { return sama(r, "distribution", "table") ? std::string("table") : n(wajib(r, "shear")); }),
            kol("Distribution",
                [](const Json& r) { return _pilihan(PILE_DISTRIBUTIONS, atau(r, "distribution", "constant")); }),
            kol("Direction",
                [](const Json& r) { return _pilihan(PILE_DIRECTIONS, atau(r, "direction", "horizontal")); })};
}

}  // namespace kavreno::ui
