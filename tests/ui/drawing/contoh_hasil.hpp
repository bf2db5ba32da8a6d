// Results of the bundled example for the drawing tests and the gallery: a grid search, and
// a standard analysis with a nail, a geotextile and a pile.
#pragma once

#include "project/hitung/hitung.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/proyek.hpp"

#include <utility>

namespace kavreno::ujian {

using project::Json;

// The example after a grid search; its circle becomes the critical one, as the window does.
inline std::pair<Json, Json> contoh_grid() {
    Json p = project::example_project("slope");
    p["analysis"]["mode"] = "grid";
    Json h = project::run(p);
    if (h.contains("circle")) p["analysis"]["circle"] = h["circle"];
    return {std::move(p), std::move(h)};
}

// The example reinforced by a nail, a geotextile and a pile, with its standard analysis.
inline std::pair<Json, Json> contoh_perkuatan() {
    Json p = project::example_project("slope");
    p["reinforcement"]["nails"] = Json::parse(R"([{"x": 18.0, "y": 4.2, "length": 12.0, "angle": 15.0,
        "direction": "auto", "spacing": 1.5, "pullout": 40.0, "strength": 150.0}])");
    p["reinforcement"]["geotextiles"] = Json::parse(R"([{"x1": 12.0, "y1": 1.5, "x2": 30.0, "y2": 1.5,
        "strength": 60.0, "pullout": 20.0}])");
    p["reinforcement"]["piles"] = Json::parse(R"([{"x": 21.0, "length": 14.0, "spacing": 2.0, "shear": 90.0}])");
    Json h = project::run(p);
    return {std::move(p), std::move(h)};
}

}  // namespace kavreno::ujian
