// The geometry editing commands: refine, row, layer and cut.
#include "perintah.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/kotak.hpp"
#include "project/core/potong.hpp"
#include "project/core/turunan.hpp"
#include "project/core/units.hpp"

#include "kata_angka.hpp"

#include <cmath>

namespace kavreno::app {

using namespace kavreno::project;

namespace {

constexpr std::string_view USAGE_ROW = "row anchors|nails <row> count=<n> dx=<..> dy=<..> [terrain=yes]";
constexpr std::string_view USAGE_LAYER = "layer add [thickness] | layer remove N | layer thickness N <t> | layer top <z>";
constexpr std::string_view USAGE_CUT = "cut \"x,y;x,y[;x,y\u2026]\"";

bool kata_tak_terbaca(const std::string& m) {
    return m.find("invalid literal") != std::string::npos || m.find("could not convert") != std::string::npos;
}

}  // namespace

Reply _c_refine(Session& s, const Pos&, const Json&) {
    Json d = s._draft();
    Json& g = kunci(kunci(d, "analysis"), "grid");
    for (const char* k : {"dx", "dz", "dR"}) g[k] = angka(kunci(g, k)) / 2.0;
    const std::string t = "Grid steps: dx " + teks_g(angka(g["dx"]), 4) + ", dz " + teks_g(angka(g["dz"]), 4) +
                          ", dR " + teks_g(angka(g["dR"]), 4) + ".";
    s._commit(std::move(d));
    return {t};
}

Reply _c_row(Session& s, const Pos& pos, const Json& kv) {
    _need(pos, 2, USAGE_ROW);
    const std::string& table = pos[0];
    if (table != "anchors" && table != "nails") throw CommandError(std::string(USAGE_ROW));
    Json p = s.project();
    const std::int64_t k = std::clamp<std::int64_t>(kata_int(pos[1]), -(std::int64_t{1} << 62), std::int64_t{1} << 62) - 1;
    const std::int64_t n = kv.contains("count") ? kata_int(kv["count"].get<std::string>()) : 1;
    const double f = factor(s.system(), "length");
    const double dx = (kv.contains("dx") ? kata_float(kv["dx"].get<std::string>()) : 0.0) / f;
    const double dy = (kv.contains("dy") ? kata_float(kv["dy"].get<std::string>()) : 0.0) / f;
    std::string tr = kv.contains("terrain") ? kv["terrain"].get<std::string>() : "no";
    for (char& c : tr) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool terrain = tr == "yes" || tr == "1" || tr == "true";
    Json& rows = kunci(kunci(p, "reinforcement"), table);
    Json baru;
    try {
        baru = baris_elemen(p, rows, k, n, dx, dy, terrain);
    } catch (const kavreno::UserError& e) {
        throw CommandError(e.what());
    }
    for (Json& r : baru) rows.push_back(std::move(r));
    s._commit(convert(p, s.system()));
    return {"Added " + teks_int(n) + " " + table + "."};
}

Reply _c_layer(Session& s, const Pos& pos, const Json&) {
    _need(pos, 1, USAGE_LAYER);
    Json d = s._draft();
    ke_kotak(d);
    const std::string label = u(s.system(), "length");
    std::string t;
    try {
        const std::string& w = pos[0];
        if (w == "add") {
            const std::optional<double> tebal = pos.size() > 1 ? std::optional<double>(kata_float(pos[1])) : std::nullopt;
            t = "Layer " + teks_int(tambah_lapisan(d, tebal) + 1) + " added.";
        } else if (w == "remove") {
            _need(pos, 2, USAGE_LAYER);
            hapus_lapisan_dasar(d, kata_int(pos[1]) - 1);
            t = "Layer " + pos[1] + " removed.";
        } else if (w == "thickness") {
            _need(pos, 3, USAGE_LAYER);
            const std::int64_t n = kata_int(pos[1]);
            const double tebal = kata_float(pos[2]);
            Json& lapis = kunci(kunci(kunci(d, "geometry"), "base"), "layers");
            const std::int64_t jumlah = panjang(lapis);
            if (n < 1 || n > jumlah || !(tebal > 0))
                throw kavreno::UserError("Layer 1\u2013" + teks_int(jumlah) + " and a positive thickness are needed.");
            lapis[static_cast<std::size_t>(n - 1)] = tebal;
            t = "Layer " + teks_int(n) + ": thickness " + _num(tebal) + " " + label + ".";
        } else if (w == "top") {
            _need(pos, 2, USAGE_LAYER);
            const double z = kata_float(pos[1]);
            kunci(kunci(d, "geometry"), "base")["top"] = z;
            t = "Top of the soil layers: " + _num(z) + " " + label + ".";
        } else {
            throw CommandError(std::string(USAGE_LAYER));
        }
    } catch (const CommandError&) {
        throw;
    } catch (const kavreno::UserError& e) {
        if (kata_tak_terbaca(e.what())) throw CommandError(std::string(USAGE_LAYER));
        throw CommandError(e.what());
    }
    s._commit(std::move(d));
    return {t};
}

Reply _c_cut(Session& s, const Pos& pos, const Json&) {
    _need(pos, 1, USAGE_CUT);
    const auto pts = baca_daftar_titik(gabung_kata(pos, 0));
    if (!pts) throw CommandError(std::string(USAGE_CUT));
    engine::Polyline garis;
    for (const Json& p : *pts) garis.push_back({p[0].get<double>(), p[1].get<double>()});
    Json d = s._draft();
    std::int64_t n = 0;
    try {
        n = potong_poligon(d, garis);
    } catch (const CommandError&) {
        throw;
    } catch (const kavreno::UserError& e) {
        throw CommandError(e.what());
    }
    const std::int64_t jumlah = panjang(kunci(d, "regions"));
    s._commit(std::move(d));
    return {"Polygon cut: " + teks_int(n) + " region" + (n > 1 ? "s" : "") + " added (regions " + teks_int(jumlah) + ")."};
}

}  // namespace kavreno::app
