// Force diagrams of the reinforcement for the drawing: the force along each anchor, nail
// and geotextile, and the shear of each pile at the slip surface, from the analysis' force rows.
#pragma once

#include "model.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavreno::engine {

// Equal intervals into which a nail or geotextile is divided (25 stations, both ends included).
inline constexpr int N_STASIUN = 24;

// The force distribution along one element. Forces are per element in kN (per metre of
// width for a geotextile). Members are in the order of the keys of its dictionary form.
struct EntriDiagram {
    std::string type;          // "type" of the element's force row ("Anchor", "Nail", ...)
    std::int64_t no = 0;       // "no" of the row: the element's number within its kind
    std::string kind;          // "shear" for a pile, "axial" otherwise
    std::vector<Titik> pts;    // stations along the element
    std::vector<double> N;     // the force at each station
    std::optional<Titik> cross;  // where the element crosses the slip surface
    double Nc = 0.0;           // the force the analysis found for the element; 0.0 when not acting

    bool operator==(const EntriDiagram&) const = default;

    // {"type", "no", "kind", "pts": [[x, y], ...], "N": [...], "cross": [x, y] or null, "Nc"}.
    nlohmann::ordered_json ke_json() const;
};

// The diagram entries of the model's elements paired in order with the run's force rows
// (records with "type", "no", "acting" and, when acting, "per_element"); pairs stop at the
// shorter list. An element that does not act or cannot be placed gets no entry; an element
// of an unknown kind gets an empty one. `alas` may come in any order: it is sorted first.
std::vector<EntriDiagram> diagram(const Model& m, const std::vector<Titik>& alas,
                                  const std::vector<nlohmann::ordered_json>& gaya);

// The point at distance s from p1 towards p2 on a segment of length L > 0.
Titik _titik(const Titik& p1, const Titik& p2, double s, double L);
// The crossing of p1 -> p2 with the polyline nearest to p1 (the earlier segment on a tie).
std::optional<Titik> _potong_garis(const Titik& p1, const Titik& p2, const std::vector<Titik>& alas);

}  // namespace kavreno::engine
