// Splitting a soil polygon of the section by a drawn line: the polygon interface or the
// layer that the line runs across is cut, its smaller pieces becoming polygon interfaces.
#pragma once

#include "engine/model.hpp"
#include "json_berkas.hpp"

#include <cstdint>

namespace kavreno::project {

// Splits, with the line garis (its ends overrunning by 0.001 × the model width, at
// least 1 mm), the polygon interface latest in regions that it runs across, else the
// first layer part it runs across. The largest piece stays where it was; every other
// piece is appended to regions as a new polygon interface of the same soil. Changes
// regions of the project, rebuilds a base-box section and returns the number of new
// polygon interfaces. UserErrors "Cut needs at least two points." and "The line does
// not cut across a soil polygon; draw it from one edge to the other.".
std::int64_t potong_poligon(Json& project, const engine::Polyline& garis);

}  // namespace kavreno::project
