/*
 * Builds project documents as ordered JSON records, copies soils from one project into another and
 * brings documents that lack keys up to the current layout. The constant tables feed new_project
 * and material; new_project in turn is the base of example_project and the source of defaults for
 * completion. Completion works from the outside in: top-level keys first, then rows and soils,
 * then the stages, which take what they lack from the already completed top level, and last the
 * removal of dropped keys. Key order matters throughout, since records keep the order in which
 * keys were added.
 */
#include "proyek.hpp"

#include "berkas.hpp"
#include "tahap.hpp"

#include <sys/random.h>

#include <cerrno>
#include <set>

namespace kavreno::project {

namespace {

// A record from key/value pairs in the order given; avoids the ambiguity of
// nlohmann's initializer lists between records and lists of pairs.
Json R(std::initializer_list<std::pair<const char*, Json>> isi) {
    // Keys land in the order of the list, and a key given twice keeps its first place with the
    // last value. The elements of an initializer list are const, so each value is copied here,
    // nested records included.
    Json r = Json::object();
    for (const auto& [k, v] : isi) r[k] = v;
    return r;
}

Json L() { return Json::array(); }

Json titik(double x, double y) { return Json::array({x, y}); }

}  // namespace

// These tables are built at program start, in the order they stand here. Code that runs during the
// static initialisation of another source file must not rely on them or on new_project, as the
// order between source files is not fixed.
const Json FS_SITUASI = R({{"permanent", 1.5}, {"transient", 1.3}, {"accidental", 1.1}, {"seismic", 1.1}});

const Json LRFD_BAWAAN =
    R({{"service1", R({{"es_min", 1.0}, {"es_max", 1.0}, {"ll_min", 0.0}, {"ll_max", 1.0}, {"phi_ss", 0.65}})},
       {"extreme1", R({{"es_min", 0.75}, {"es_max", 1.5}, {"ll_min", 0.0}, {"ll_max", 1.75}, {"phi_ss", 0.9}})}});

const Json CN_SITUASI = R({{"permanent", R({{"polygonal", 1.35}, {"circular", 1.3}})},
                          {"transient", R({{"polygonal", 1.35}, {"circular", 1.3}})},
                          {"accidental", R({{"polygonal", 1.15}, {"circular", 1.15}})},
                          {"seismic", R({{"polygonal", 1.15}, {"circular", 1.15}})}});

const Json METODE_SEMUA =
    R({{"circular", Json::array({"bishop", "fellenius", "spencer", "janbu", "morgenstern_price"})},
       {"polygonal", Json::array({"sarma", "spencer", "janbu", "morgenstern_price"})}});

// Shared by material, tanah_dari and the completion, so a field added here reaches new, copied and
// older soils alike. Its order becomes the key order behind the nine fields that material writes
// first.
const Json MATERIAL_EXTRA = R({{"own_ru", false},
                              {"ru", 0.0},
                              {"foliation", false},
                              {"fol_from", 30.0},
                              {"fol_to", 60.0},
                              {"fol_c", 0.0},
                              {"fol_phi", 20.0},
                              {"incompressible", false},
                              {"sat_from_porosity", false},
                              {"gamma_s", 26.5},
                              {"porosity", 0.4},
                              {"pattern", "auto"},
                              {"piezo", 0},
                              {"uc", 0.0}});

// The completion looks these row lists up under reinforcement. Surcharges live under loads
// instead, and their rows get defaults from a separate loop in lengkapi_dengan, because q2 there
// depends on the row's own q.
const Json ROW_EXTRA = R({
    {"anchors", R({{"direction", "auto"}})},
    {"nails", R({{"direction", "auto"},
                 {"pullout_mode", "input"},
                 {"bond", 100.0},
                 {"diameter", 0.1},
                 {"strength_mode", "input"},
                 {"bar_diameter", 0.032},
                 {"fy", 500000.0},
                 {"head", 0.0},
                 {"head_mode", "input"}})},
    {"geotextiles", R({{"fixed", 0}, {"capacity_mode", "calculate"}, {"C", 0.8}, {"anchorage", 1.0}, {"inclination", 0.0}})},
    {"piles", R({{"direction", "horizontal"},
                 {"distribution", "constant"},
                 {"K", 0.5},
                 {"y", nullptr},
                 {"demand", L()},
                 {"factor", 1.0},
                 {"section", "circular"},
                 {"d", 0.6},
                 {"sx", 0.6},
                 {"sy", 0.6}})},
    {"surcharges", R({{"location", "terrain"}, {"z", 0.0}, {"width", 0.0}, {"length", 0.0}})},
});

// Six random bytes give the twelve digits, high half of each byte first: 0xA7 becomes "a7". In a
// version-4 UUID the fixed version digit is the thirteenth, so the first twelve are purely random
// and no bits need setting. Uniqueness rests on these 48 bits.
std::string identifier() {
    unsigned char b[6];
    bait_acak(b, sizeof b);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        s.push_back(HEX[c >> 4]);
        s.push_back(HEX[c & 0xF]);
    }
    return s;
}

// Each call draws a new id, so two calls with the same arguments give two different soils.
Json material(std::string_view name, std::string_view color) {
    Json m = R({{"id", identifier()},
               {"name", std::string(name)},
               {"gamma", 18.0},
               {"gamma_sat", 20.0},
               {"c", 0.0},
               {"phi", 30.0},
               {"total", false},
               {"X", 1.0},
               {"color", std::string(color.empty() ? SOIL_COLORS[0] : color)}});
    // Added last so that the key order equals that of a soil completed later; completing a soil
    // made here adds nothing.
    for (const auto& [k, v] : MATERIAL_EXTRA.items()) m[k] = v;
    return m;
}

// Also the pattern for completing stored analyses, which reaches one level deep: an analysis
// without grid receives the whole record, while one whose grid lacks only nR keeps it that way.
Json analisis_bawaan() {
    return R({
        {"surface", "circular"},
        {"circle", R({{"xc", 20.0}, {"yc", 10.0}, {"R", 12.0}})},
        {"polygon", L()},
        {"method", "bishop"},
        {"mode", "standard"},
        {"mp_shape", 1},
        {"crack_depth", 0.0},
        {"crack_water", false},
        {"situation", "permanent"},
        {"restrictions", L()},
        {"fixed_points", L()},
        {"x_only_points", L()},
        {"y_only_points", L()},
        {"all_methods", false},
        {"anchors_infinite", false},
        {"fix_left", false},
        {"fix_right", false},
        {"surplus_criterion", false},
        {"lrfd_situation", "service1"},
        {"grid", R({{"angle", 0.0}, {"nx", 2}, {"nz", 2}, {"nR", 2}, {"dx", 1.0}, {"dz", 1.0}, {"dR", 1.0}})},
        {"random", R({{"shape", "irregular"},
                      {"n_init", 10},
                      {"n_per", 10},
                      {"auto_ranges", true},
                      {"xi1", 0.0},
                      {"xi2", 0.0},
                      {"xt1", 0.0},
                      {"xt2", 0.0},
                      {"limit_depth", false},
                      {"y_min", 0.0},
                      {"angle1", 0.0},
                      {"angle2", 0.0},
                      {"seg", 2.0},
                      {"n_block", 100},
                      {"boxes", L()}})},
    });
}

Json new_project() {
    Json soil = material();
    // The same id must appear in materials and in assign, so it is read once here and used for
    // both.
    const std::string id = soil["id"].get<std::string>();
    // The order of this list is the key order of the document. The stage and analysis lists are
    // not part of it; lengkapi_dengan sees to those.
    return R({
        {"format", std::string(FORMAT)},
        {"version", VERSION},
        {"info", R({{"name", ""},
                    {"part", ""},
                    {"number", ""},
                    {"engineer", ""},
                    {"company", ""},
                    {"customer", ""},
                    {"notes", ""},
                    {"date", ""}})},
        {"options", R({{"units", "SI"},
                       {"gamma_w", 10.0},
                       {"verification", "fs"},
                       {"approach", "DA1"},
                       {"water_factor", 1.0},
                       {"fs", FS_SITUASI},
                       {"ls", R({{"phi", 1.0}, {"c", 1.0}, {"s", FS_SITUASI}})},
                       {"lrfd", LRFD_BAWAAN},
                       {"cn", CN_SITUASI},
                       {"methods_all", METODE_SEMUA}})},
        {"geometry", R({{"x_min", 0.0},
                        {"x_max", 40.0},
                        {"bottom", -10.0},
                        {"base", R({{"top", 0.0}, {"layers", Json::array({10.0})}})},
                        {"interfaces", Json::array({R({{"points", Json::array({titik(0.0, 0.0), titik(40.0, 0.0)})}})})}})},
        {"materials", Json::array({soil})},
        {"assign", Json::array({id})},
        {"water", R({{"type", "none"},
                     {"points", L()},
                     {"ru", 0.0},
                     {"original", L()},
                     {"suction", L()},
                     {"isolines", L()},
                     {"ru_isolines", L()},
                     {"piezo_surfaces", L()}})},
        {"loads", R({{"surcharges", L()},
                     {"kh", 0.0},
                     {"kv", 0.0},
                     {"seismic_standard", "standard"},
                     {"ci", 1.0},
                     {"cz", 1.0},
                     {"c0", 1.0},
                     {"alpha_w", 0.0},
                     {"a_g", 0.0},
                     {"nb_shape", "trapezoid"},
                     {"nb_a", 1.0},
                     {"nb_b", 1.0},
                     {"kv_mode", "input"}})},
        {"reinforcement", R({{"anchors", L()}, {"nails", L()}, {"geotextiles", L()}, {"piles", L()}})},
        {"rigid_bodies", L()},
        {"regions", L()},
        {"guides", L()},
        {"analysis", analisis_bawaan()},
        {"earthwork", R({{"items", L()}})},
        {"annotations", L()},
        {"pictures", L()},
        {"report", R({{"inputs", true}, {"slices", true}})},
    });
}

Json example_project(std::string_view kind) {
    Json p = new_project();
    // The reference points into p's own storage and holds only while no key is added to p; the
    // assignments below replace values of keys that new_project has already made.
    Json& info = p["info"];
    info["name"] = "Embankment slope — input example";
    info["number"] = "KV-001";
    info["notes"] = "Illustrative input; verify site parameters before design.";

    Json isi = material("Clayey fill", SOIL_COLORS[0]);
    isi["gamma"] = 18.5;
    isi["gamma_sat"] = 19.5;
    isi["c"] = 8.0;
    isi["phi"] = 24.0;
    Json lempung = material("Stiff clay", SOIL_COLORS[1]);
    lempung["gamma"] = 19.0;
    lempung["gamma_sat"] = 20.0;
    lempung["c"] = 15.0;
    lempung["phi"] = 26.0;
    // The ids are copied out before the soils are moved into the list, since the moves leave isi
    // and lempung without their fields.
    const Json id_isi = isi["id"], id_lempung = lempung["id"];
    p["materials"] = Json::array({std::move(isi), std::move(lempung)});

    // Replaces the whole geometry, so the base record of new_project is gone and the section is
    // described by its two interfaces alone.
    p["geometry"] = R({
        {"x_min", -10.0},
        {"x_max", 50.0},
        {"bottom", -15.0},
        {"interfaces", Json::array({R({{"points", Json::array({titik(-10.0, 0.0), titik(10.0, 0.0), titik(25.0, 8.0),
                                                             titik(50.0, 8.0)})}}),
                                   R({{"points", Json::array({titik(-10.0, -3.0), titik(50.0, -3.0)})}})})},
    });
    // One id for each interface, in the same order: the fill goes with the ground line, the clay
    // with the line at -3.
    p["assign"] = Json::array({id_isi, id_lempung});
    // The lowest point lies at 20 - 21 = -1, above the clay's top at -3, so the circle stays in
    // the fill. It meets the ground at about x = 7.6 on the level toe (y = 0) and x = 31.2 on the
    // crest (y = 8).
    p["analysis"]["circle"] = R({{"xc", 14.0}, {"yc", 20.0}, {"R", 21.0}});
    if (kind == "water") {
        p["water"]["type"] = "gwt";
        p["water"]["points"] = Json::array({titik(-10.0, -1.0), titik(10.0, -1.0), titik(50.0, 5.0)});
    }
    return p;
}

// Works on copies of both inputs, so passing the same document twice is fine: its soils are then
// appended once more under new ids and names.
Json tanah_dari(const Json& project, const Json& source) {
    Json salinan = project;
    Json& tujuan = kunci(salinan, "materials");
    std::set<std::string> nama;
    for (const Json* m : daftar_rekam(tujuan)) {
        // Soils without a name, or with one that is not a string, take no part in the comparison.
        const Json* n = cari(*m, "name");
        if (n && n->is_string()) nama.insert(n->get<std::string>());
    }
    const Json* sumber = cari(source, "materials");
    if (sumber == nullptr || !benar(*sumber)) return salinan;
    Json daftar_sumber = *sumber;
    for (Json* m : daftar_rekam(daftar_sumber)) {
        Json t = *m;
        // A new id keeps references by id in the project pointing at its own soils, even if both
        // documents descend from the same one.
        t["id"] = identifier();
        // With "Sand" and "Sand (copy)" both taken, a further "Sand" becomes "Sand (copy) (copy)".
        std::string n = teks(kunci(t, "name"));
        while (nama.count(n)) n += " (copy)";
        t["name"] = n;
        // Recorded at once, so two soils of the same name within source are told apart too.
        nama.insert(n);
        for (const auto& [k, v] : MATERIAL_EXTRA.items()) setdefault(t, k, v);
        // Appends to the copy of the project while the loop walks the separate copy of the source,
        // so growing this list does not disturb the loop's pointers.
        daftar(tujuan).push_back(std::move(t));
    }
    return salinan;
}

namespace {

// Adds every key of the fresh record that the record lacks, behind its keys.
void lengkapi_satu_tingkat(Json& r, const Json& segar, std::string_view lewati = {}) {
    // A nested record is added whole or left alone, never merged. Keys that the fresh record does
    // not know stay as they are.
    for (const auto& [k, v] : segar.items()) {
        if (!lewati.empty() && k == lewati) continue;
        if (!ada(r, k)) setdefault(r, k, v);
    }
}

void lengkapi_analisis(Json& daftar_analisis, const Json& segar) {
    for (Json* a : daftar_rekam(daftar_analisis)) lengkapi_satu_tingkat(*a, segar);
}

// Removes turn from the random record and gives every restriction its deflection. A
// random record that is present is otherwise left as it stands, whatever keys it lacks.
void rapikan_analisis(Json& a) {
    // The result is not used; the call is here for its check that the analysis is a record.
    rekam(a, "get");
    if (Json* r = cari(a, "random")) buang(*r, "turn");
    // Stands in for a missing restrictions list, so the loop does nothing and no key is created.
    Json kosong = Json::array();
    Json* batas = cari(a, "restrictions");
    for (Json* b : daftar_rekam(batas ? *batas : kosong)) setdefault(*b, "deflect", "up");
}

}  // namespace

namespace {

// Room in a record for the keys of `kunci_baru` that it lacks, made once before they are
// added. ordered_json's vector copies every value it holds each time it grows (a member
// with a const key cannot be moved), so a record that grew key by key around a long list
// would copy that list whole at every step.
template <typename Kunci>
void sediakan(Json& r, const Kunci& kunci_baru) {
    // Other shapes pass untouched, leaving the failure to the completion step that meets them.
    if (!r.is_object()) return;
    std::size_t kurang = 0;
    for (const auto& k : kunci_baru)
        if (r.find(std::string_view(k)) == r.end()) ++kurang;
    using Anggota = std::vector<std::pair<const std::string, Json>>;
    Anggota& isi = r.get_ref<Json::object_t&>();
    // With 18 members, capacity 18 and 4 keys lacking, the record is rebuilt with room for 22;
    // with capacity 24 nothing happens.
    if (kurang == 0 || isi.capacity() >= isi.size() + kurang) return;
    // Rebuilt by hand: reserve() itself would copy the values; each key is copied and its
    // value moved.
    Anggota baru;
    baru.reserve(isi.size() + kurang);
    for (auto& [k, v] : isi) baru.emplace_back(k, std::move(v));
    // The members now live at new addresses, so references into this record taken before the call
    // are dead. Call this first, then take references.
    isi.swap(baru);
}

std::vector<std::string> kunci_dari(const Json& r) {
    std::vector<std::string> k;
    for (const auto& [n, v] : r.items()) k.push_back(n);
    return k;
}


Json& lengkapi_dengan(Json& p, bool isi_tanah, const Json& segar) {
    // Checked before anything is changed, so a document that is not a record fails untouched.
    rekam(p, "setdefault");
    // The fresh project's keys, and the analysis and stage keys that come behind them.
    std::vector<std::string> atas = kunci_dari(segar);
    atas.insert(atas.end(), ANALISIS_KUNCI.begin(), ANALISIS_KUNCI.end());
    atas.insert(atas.end(), {"stages", "stage"});
    // Comes before references into p are taken, and keeps the later additions of these keys from
    // moving its members again.
    sediakan(p, atas);

    // Top-level keys; records one level deep (geometry never gains base).
    for (const auto& [k, v] : segar.items()) {
        // The fresh value decides the branch, not the present one. A list or plain value already
        // in p is kept without looking inside.
        if (v.is_object()) {
            Json& r = setdefault(p, k, Json::object());
            sediakan(r, kunci_dari(v));
            // A section may rightly have no base, as in example_project, and adding the default
            // would give it one that does not match its interfaces. A geometry missing altogether
            // is therefore also made without base.
            lengkapi_satu_tingkat(r, v, k == "geometry" ? "base" : "");
        } else if (!ada(p, k)) {
            p[k] = v;
        }
    }

    // The old single required factor of safety becomes the permanent one.
    Json& opsi = kunci(p, "options");
    // Runs after the top-level pass, which has made sure that options holds fs. An old value of
    // 1.4 gives permanent 1.4 beside the default transient 1.3, and it overrides a permanent value
    // already there.
    if (ada(opsi, "fs_required")) {
        // Copied before the key is removed, as the removal destroys the original.
        Json nilai = kunci(opsi, "fs_required");
        buang(opsi, "fs_required");
        atur(kunci(opsi, "fs"), "permanent", std::move(nilai));
    }

    // Surcharge rows of the active stage.
    for (Json* s : daftar_rekam(kunci(kunci(p, "loads"), "surcharges"))) {
        const Json* q = cari(*s, "q");
        // A copy rather than the pointer, because the keys added next can move the row's members.
        // A row with q = 10 and no q2 gets q2 = 10, and one without q gets 0.
        const Json q2 = q ? *q : Json(0.0);
        setdefault(*s, "type", "strip");
        setdefault(*s, "kind", "permanent");
        setdefault(*s, "q2", q2);
        setdefault(*s, "angle", 0.0);
        setdefault(*s, "location", "terrain");
        setdefault(*s, "z", 0.0);
        setdefault(*s, "width", 0.0);
        setdefault(*s, "length", 0.0);
    }

    // Every soil is checked to be a record here, where completion meets it; its own fields
    // may wait (lengkapi_tanpa_tanah), as no later step reads a soil.
    const std::vector<Json*> tanah = daftar_rekam(kunci(p, "materials"));
    if (isi_tanah)
        for (Json* m : tanah) lengkapi_satu_tingkat(*m, MATERIAL_EXTRA);

    // Reinforcement rows of the active stage.
    Json& perkuatan = kunci(p, "reinforcement");
    for (const auto& [jenis, extra] : ROW_EXTRA.items()) {
        // A missing row list is read as empty, which also covers the surcharges entry of
        // ROW_EXTRA.
        Json kosong = Json::array();
        Json* baris = cari(perkuatan, jenis);
        for (Json* r : daftar_rekam(baris ? *baris : kosong)) lengkapi_satu_tingkat(*r, extra);
    }

    // The steps below read stages and analyses, keys that new_project does not supply, so this
    // call must come before them. It follows the row loops so that stages taking their values from
    // p receive completed rows.
    pastikan_tahap(p);

    std::vector<std::string_view> kunci_entri(TAHAP_KUNCI.begin(), TAHAP_KUNCI.end());
    kunci_entri.insert(kunci_entri.end(), ANALISIS_KUNCI.begin(), ANALISIS_KUNCI.end());
    for (Json* e : daftar_rekam(kunci(p, "stages"))) {
        // Ahead of the loop, which holds a reference to a member of the stage while it works.
        sediakan(*e, kunci_entri);
        for (std::string_view k : TAHAP_KUNCI) {
            // A missing part comes from p, not from the fresh defaults: a stage without water
            // takes over the project's water.
            if (!ada(*e, k)) setdefault(*e, k, kunci(p, k));
            Json& v = kunci(*e, k);
            // A record where the layout has a list (assign) lacks the record operations.
            if (v.is_object()) lengkapi_satu_tingkat(v, rekam(kunci(segar, k), "items"));
        }
        // Relies on the loop above having supplied analysis. A stage from before analysis lists
        // gets a list of that one record, and the number 0 set next selects it.
        if (!ada(*e, "analyses")) setdefault(*e, "analyses", Json::array({kunci(*e, "analysis")}));
        setdefault(*e, "analysis_no", 0);
        lengkapi_analisis(kunci(*e, "analyses"), kunci(segar, "analysis"));
    }
    lengkapi_analisis(kunci(p, "analyses"), kunci(segar, "analysis"));

    // Done after the stage loop, since a stage without loads has just taken them from p,
    // cavitation included.
    buang(kunci(p, "loads"), "cavitation");
    for (Json* e : daftar_rekam(kunci(p, "stages"))) {
        Json& ld = kunci(*e, "loads");
        if (ld.is_object()) buang(ld, "cavitation");
    }

    rapikan_analisis(kunci(p, "analysis"));
    for (Json* a : daftar_rekam(kunci(p, "analyses"))) rapikan_analisis(*a);
    for (Json* e : daftar_rekam(kunci(p, "stages")))
        for (Json* a : daftar_rekam(kunci(*e, "analyses"))) rapikan_analisis(*a);
    return p;
}

}  // namespace

// The defaults are built for this one call; what is returned is the caller's own document, so the
// temporary may go.
Json& lengkapi(Json& p) { return lengkapi_dengan(p, true, new_project()); }

Json& lengkapi_tanpa_tanah(Json& p) { return lengkapi_dengan(p, false, new_project()); }

// The defaults are only read, so one segar can serve several calls.
Json& lengkapi(Json& p, const Json& segar) { return lengkapi_dengan(p, true, segar); }

Json& lengkapi_tanpa_tanah(Json& p, const Json& segar) { return lengkapi_dengan(p, false, segar); }

}  // namespace kavreno::project
