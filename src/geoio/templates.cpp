#include "templates.hpp"

#include "dasar/errors.hpp"
#include "engine/numerik.hpp"
#include "project/core/json_access.hpp"
#include "project/core/kotak.hpp"

#include <cmath>
#include <numbers>

namespace kavreno::app {

using engine::Polyline;
using engine::Titik;

namespace {

double nilai(const Json& v, std::string_view k) { return project::angka(project::kunci(v, k)); }

ParameterTemplat P(std::string_view k, std::string_view label, std::string_view satuan, Json awal, double min,
                   double maks) {
    return {k, label, satuan, std::move(awal), min, maks};
}

Json geometri(double x_max, double bottom, std::vector<Polyline> antarmuka) {
    Json g = Json::object();
    g["x_min"] = 0.0;
    g["x_max"] = x_max;
    g["bottom"] = bottom;
    Json ifs = Json::array();
    for (const auto& pl : antarmuka) {
        Json rek = Json::object();
        rek["points"] = _p(pl);
        ifs.push_back(std::move(rek));
    }
    g["interfaces"] = std::move(ifs);
    return g;
}

Json air_gwt(const Polyline& titik) {
    Json w = Json::object();
    w["type"] = "gwt";
    w["points"] = _p(titik);
    return w;
}

// The ground surface of a geometry record: the points of interface 0.
Polyline permukaan(const Json& geo) {
    return project::polyline(project::kunci(project::item(project::kunci(geo, "interfaces"), 0), "points"));
}

}  // namespace

Json _p(const Polyline& titik) {
    Json out = Json::array();
    for (const Titik& t : titik) out.push_back(Json::array({t.x, t.y}));
    return out;
}

double _y(const Json& perm, double x) { return engine::y_polyline(project::polyline(perm), x); }

Json nilai_awal(const std::vector<ParameterTemplat>& params) {
    Json v = Json::object();
    for (const auto& p : params) v[std::string(p.kunci)] = p.nilai_awal;
    return v;
}

Json lereng_tunggal(const Json& v) {
    const double H = nilai(v, "H"), n = nilai(v, "n"), a = nilai(v, "kaki"), c = nilai(v, "puncak"),
                 d = nilai(v, "dasar");
    const double x1 = a;
    const double x2 = x1 + n * H;
    return geometri(x2 + c, -d, {{{0.0, 0.0}, {x1, 0.0}, {x2, H}, {x2 + c, H}}});
}

Json lereng_berteras(const Json& v) {
    const double H = nilai(v, "H"), n = nilai(v, "n");
    const std::int64_t k = project::ke_int(project::kunci(v, "teras"));
    const double berm = nilai(v, "berm"), a = nilai(v, "kaki"), c = nilai(v, "puncak"), d = nilai(v, "dasar");
    const double h = engine::bagi_periksa(H, static_cast<double>(k));
    Polyline pts{{0.0, 0.0}, {a, 0.0}};
    double x = a, y = 0.0;
    for (std::int64_t i = 0; i < k; ++i) {
        x = x + n * h;
        y = y + h;
        pts.push_back({x, y});
        if (i < k - 1) {
            x = x + berm;
            pts.push_back({x, y});
        }
    }
    pts.push_back({x + c, y});
    return geometri(x + c, -d, {pts});
}

Json timbunan(const Json& v) {
    const double H = nilai(v, "H"), b = nilai(v, "mercu"), nl = nilai(v, "n_kiri"), nr = nilai(v, "n_kanan"),
                 t = nilai(v, "fondasi"), a = nilai(v, "kaki");
    const double x1 = a;
    const double x2 = x1 + nl * H;
    const double x3 = x2 + b;
    const double x4 = x3 + nr * H;
    return geometri(x4 + x1, -t, {{{0.0, 0.0}, {x1, 0.0}, {x2, H}, {x3, H}, {x4, 0.0}, {x4 + x1, 0.0}}});
}

Json galian(const Json& v) {
    const double D = nilai(v, "D"), b = nilai(v, "dasar_galian"), n = nilai(v, "n"), a = nilai(v, "tepi"),
                 d = nilai(v, "dasar");
    const double x1 = a;
    const double x2 = x1 + n * D;
    const double x3 = x2 + b;
    const double x4 = x3 + n * D;
    return geometri(x4 + x1, (-D) - d,
                    {{{0.0, 0.0}, {x1, 0.0}, {x2, -D}, {x3, -D}, {x4, 0.0}, {x4 + x1, 0.0}}});
}

Json lereng_berlapis(const Json& v) {
    const double t1 = nilai(v, "tebal1"), t2 = nilai(v, "tebal2");
    Json g = lereng_tunggal(v);
    const double x_max = g["x_max"].get<double>();
    const double lapis3 = (-t1) - t2;
    g["interfaces"].push_back(Json::object({{"points", _p({{0.0, -t1}, {x_max, -t1}})}}));
    g["interfaces"].push_back(Json::object({{"points", _p({{0.0, lapis3}, {x_max, lapis3}})}}));
    const double tunggal = g["bottom"].get<double>();
    g["bottom"] = std::min(tunggal, lapis3 - 2.0);
    return g;
}

Json air_tanpa(const Json&, const Json&) {
    Json w = Json::object();
    w["type"] = "none";
    w["points"] = Json::array();
    w["ru"] = 0.0;
    return w;
}

Json air_horizontal(const Json& v, const Json& geo) {
    const double e = nilai(v, "elevasi");
    // From the left edge to the right one, whichever of x_min and x_max holds it: a water
    // table listed right to left would not be the model's water table.
    const auto [kiri, kanan] = project::tepi_kiri_kanan(geo);
    return air_gwt({{kiri, e}, {kanan, e}});
}

Json air_ikut_lereng(const Json& v, const Json& geo) {
    const double d = nilai(v, "kedalaman"), w = nilai(v, "muka_kaki");
    const Polyline tanah = permukaan(geo);
    if (tanah.empty()) throw UserError("The ground surface has no points.");
    double ymin = tanah[0].y;
    for (const Titik& t : tanah)
        if (t.y < ymin) ymin = t.y;
    Polyline air;
    for (const Titik& t : tanah) air.push_back({t.x, t.y <= ymin + 1e-9 ? std::max(t.y - d, w) : t.y - d});
    return air_gwt(air);
}

Json air_luar(const Json& v, const Json& geo) {
    const double hw = nilai(v, "luar"), hi = nilai(v, "dalam");
    const auto [x_min, x_max] = project::tepi_kiri_kanan(geo);  // left edge first, the pair in either order
    const Polyline tanah = permukaan(geo);
    std::vector<double> xs(401);
    for (int i = 0; i <= 400; ++i) xs[i] = x_min + (i * (x_max - x_min)) / 400;
    std::optional<double> potong;
    for (double x : xs)
        if (engine::y_polyline(tanah, x) >= hw) {
            potong = x;
            break;
        }
    if (!potong) {
        if (tanah.empty()) throw IndexError("The ground surface has no points.");
        potong = tanah.back().x;
    }
    return air_gwt({{x_min, hw}, {*potong, hw}, {x_max, hi}});
}

const std::vector<TemplatGeometri>& GEOMETRI() {
    static const std::vector<TemplatGeometri> t{
        {"tunggal",
         "Single slope",
         {P("H", "Height H", "m", 8.0, 0.5, 200), P("n", "Slope 1V:nH", "", 1.5, 0.1, 20),
          P("kaki", "Toe length", "m", 10.0, 0, 500), P("puncak", "Crest length", "m", 12.0, 0, 500),
          P("dasar", "Depth below toe", "m", 10.0, 1, 200)},
         lereng_tunggal},
        {"teras",
         "Benched slope",
         {P("H", "Total height H", "m", 12.0, 0.5, 200), P("n", "Slope 1V:nH", "", 1.5, 0.1, 20),
          P("teras", "Number of benches", "", 3, 1, 10), P("berm", "Berm width", "m", 2.0, 0, 50),
          P("kaki", "Toe length", "m", 10.0, 0, 500), P("puncak", "Crest length", "m", 12.0, 0, 500),
          P("dasar", "Depth below toe", "m", 10.0, 1, 200)},
         lereng_berteras},
        {"timbunan",
         "Embankment",
         {P("H", "Height H", "m", 6.0, 0.5, 100), P("mercu", "Crest width", "m", 10.0, 0, 200),
          P("n_kiri", "Left slope 1V:nH", "", 2.0, 0.1, 20), P("n_kanan", "Right slope 1V:nH", "", 2.0, 0.1, 20),
          P("fondasi", "Foundation thickness", "m", 8.0, 1, 200), P("kaki", "Margin", "m", 8.0, 0, 200)},
         timbunan},
        {"galian",
         "Cut",
         {P("D", "Depth D", "m", 6.0, 0.5, 100), P("dasar_galian", "Base width", "m", 8.0, 0, 200),
          P("n", "Side slopes 1V:nH", "", 1.5, 0.1, 20), P("tepi", "Margin", "m", 10.0, 0, 200),
          P("dasar", "Depth below base", "m", 8.0, 1, 200)},
         galian},
        {"berlapis",
         "Layered slope",
         {P("H", "Height H", "m", 8.0, 0.5, 200), P("n", "Slope 1V:nH", "", 1.5, 0.1, 20),
          P("kaki", "Toe length", "m", 10.0, 0, 500), P("puncak", "Crest length", "m", 12.0, 0, 500),
          P("dasar", "Depth below toe", "m", 12.0, 1, 200), P("tebal1", "Layer 2 top below toe", "m", 2.0, 0.1, 100),
          P("tebal2", "Layer 3 below layer 2", "m", 4.0, 0.1, 100)},
         lereng_berlapis},
    };
    return t;
}

const std::vector<TemplatAir>& AIR() {
    static const std::vector<TemplatAir> t{
        {"tanpa", "No water", {}, air_tanpa},
        {"horizontal",
         "Horizontal water table",
         {P("elevasi", "Elevation", "m", -1.0, -10000.0, 10000.0)},
         air_horizontal},
        {"ikut",
         "Following the slope",
         {P("kedalaman", "Depth below surface", "m", 2.0, 0, 100),
          P("muka_kaki", "Level at toe", "m", -1.0, -10000.0, 10000.0)},
         air_ikut_lereng},
        {"luar",
         "Water in front of the slope",
         {P("luar", "Outside water level", "m", 1.0, -10000.0, 10000.0),
          P("dalam", "Water table at the far end", "m", 4.0, -10000.0, 10000.0)},
         air_luar},
    };
    return t;
}

const std::vector<std::pair<std::string_view, double>>& KEMIRINGAN_CEPAT() {
    static const std::vector<std::pair<std::string_view, double>> t{
        {"1V:1H", 1.0},
        {"1V:1.5H", 1.5},
        {"1V:2H", 2.0},
        {"1V:3H", 3.0},
        {"30°", 1.0 / std::tan(30.0 * std::numbers::pi / 180.0)},
        {"45°", 1.0},
    };
    return t;
}

}  // namespace kavreno::app
