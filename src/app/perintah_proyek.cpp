// The project, file and unit commands, and undo and redo.
#include "perintah.hpp"

#include "project/core/berkas.hpp"
#include "project/core/json_access.hpp"
#include "project/core/teks_utf8.hpp"
#include "project/core/units.hpp"

namespace kavreno::app {

using namespace kavreno::project;

std::string _unit_label(const Session& s, const Spec& spec) {
    if (spec.unit.empty()) return "";
    for (const Besaran& b : UNITS)
        if (b.key == spec.unit) return u(s.system(), spec.unit);
    return spec.unit;
}

Reply _c_help(Session&, const Pos&, const Json&) {
    std::size_t lebar = 0;
    for (const Perintah& p : COMMANDS()) lebar = std::max(lebar, p.nama.size());
    std::string t;
    for (const Perintah& p : COMMANDS()) {
        if (!t.empty()) t += "\n";
        t += std::string(p.nama) + std::string(lebar - p.nama.size() + 2, ' ') + std::string(p.bantuan);
    }
    return {t};
}

Reply _c_new(Session& s, const Pos& pos, const Json&) {
    _tanpa_sisa(pos, 1, "new [blank|slope|water]");
    const std::string kind = pos.empty() ? "blank" : pos[0];
    s.new_(kind);
    if (kind == "slope" || kind == "water") return {"New project (" + kind + " example)."};
    return {"New project."};
}

Reply _c_open(Session& s, const Pos& pos, const Json&) {
    _need(pos, 1, "open <file.kvrno>");
    const std::optional<std::string> catatan = s.open(pos[0]);
    std::string teks = "Opened " + nama_dasar(pos[0]) + ".";
    if (catatan) teks += "\n" + *catatan;
    return {teks};
}

Reply _c_save(Session& s, const Pos& pos, const Json&) {
    const std::string ditulis = s.save(pos.empty() ? std::nullopt : std::optional<std::string>(pos[0]));
    return {"Saved " + nama_dasar(ditulis) + "."};
}

Reply _c_info(Session& s, const Pos&, const Json&) {
    const Json& p = s.project();
    const Json& a = kunci(p, "analysis");
    Json d = Json::object();
    d["name"] = kunci(kunci(p, "info"), "name");
    d["file"] = s.path ? Json(*s.path) : Json(nullptr);
    d["units"] = s.system();
    d["interfaces"] = panjang(kunci(kunci(p, "geometry"), "interfaces"));
    d["materials"] = panjang(kunci(p, "materials"));
    d["method"] = kunci(a, "method");
    d["surface"] = kunci(a, "surface");
    d["mode"] = kunci(a, "mode");
    d["analysed"] = s.result.has_value();
    std::string t;
    for (auto it = d.begin(); it != d.end(); ++it) {
        if (!t.empty()) t += "\n";
        t += it.key() + ": " + teks_nilai(*it);
    }
    return {t, d};
}

Reply _c_units(Session& s, const Pos& pos, const Json&) {
    if (pos.empty()) {
        Json d = Json::object();
        d["units"] = s.system();
        return {label(s.system()), d};
    }
    if (pos[0] != "SI" && pos[0] != "US") throw CommandError("units SI | US");
    Json baru = s.project();
    kunci(baru, "options")["units"] = pos[0];
    // A change of the display system only: numbers stay canonical, the result stays valid.
    s.tolak_ukuran(baru);
    s.dorong_undo();
    s.ganti(std::move(baru));
    return {"Display units: " + label(pos[0]) + "."};
}

Reply _c_undo(Session& s, const Pos&, const Json&) {
    s.undo();
    return {"Undone."};
}

Reply _c_redo(Session& s, const Pos&, const Json&) {
    s.redo();
    return {"Redone."};
}

}  // namespace kavreno::app
