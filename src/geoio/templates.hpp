// Parametric starting shapes: five section templates that build a free-interface
// geometry record and four water-table templates placed on a project's ground surface.
#pragma once

#include "engine/model.hpp"
#include "project/core/json_berkas.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::app {

using project::Json;

// One numeric parameter of a template: key, shown label, unit ("m" for a length, "" for a
// ratio or a count), initial value (a number of the document, so the bench count 3 stays
// an integer), minimum and maximum.
struct ParameterTemplat {
    std::string_view kunci;
    std::string_view label;
    std::string_view satuan;
    Json nilai_awal;
    double min;
    double maks;
};

// A section template: its builder takes the values by key and returns a new geometry
// record {x_min, x_max, bottom, interfaces}.
struct TemplatGeometri {
    std::string_view id;
    std::string_view judul;
    std::vector<ParameterTemplat> parameter;
    Json (*bangun)(const Json& v);
};

// A water-table template: its builder takes the values and the project's geometry record
// and returns a new water record {type, points} ({type, points, ru} for "No water").
struct TemplatAir {
    std::string_view id;
    std::string_view judul;
    std::vector<ParameterTemplat> parameter;
    Json (*bangun)(const Json& v, const Json& geo);
};

// The five section templates and the four water-table templates, in the gallery's order.
const std::vector<TemplatGeometri>& GEOMETRI();
const std::vector<TemplatAir>& AIR();

// The quick slope ratios offered for the parameter "n": (label, n) in this order.
const std::vector<std::pair<std::string_view, double>>& KEMIRINGAN_CEPAT();

// The initial values of a parameter list, by key in parameter order.
Json nilai_awal(const std::vector<ParameterTemplat>& params);

// A new list of [x, y] pairs of doubles from the given points, in order.
Json _p(const engine::Polyline& titik);

// The builders. A missing key raises KeyError; a bench count that truncates to zero
// raises ZeroDivisionError; the water builders raise IndexError for a geometry without
// interfaces and UserError or IndexError for a ground surface without points.
Json lereng_tunggal(const Json& v);
Json lereng_berteras(const Json& v);
Json timbunan(const Json& v);
Json galian(const Json& v);
Json lereng_berlapis(const Json& v);

Json air_tanpa(const Json& v, const Json& geo);
Json air_horizontal(const Json& v, const Json& geo);
Json air_ikut_lereng(const Json& v, const Json& geo);
Json air_luar(const Json& v, const Json& geo);

// The elevation of the ground points perm ([x, y] pairs) at x, as the slope model reads a
// polyline.
double _y(const Json& perm, double x);

}  // namespace kavreno::app
