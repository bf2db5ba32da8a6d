// The input checks of a project stage: every input that blocks an analysis, as finished
// sentences that begin with the input page where the user mends it.
#pragma once

#include "json_berkas.hpp"

#include <string>
#include <vector>

namespace kavreno::project {

// How much of the stage section the checks build. The findings are the same either way:
// they test against the ground surface only.
enum class Cakupan {
    Penuh,      // the whole section, kept for the analysis and the drawing that follow
    Permukaan,  // no soil bodies where they do not shape the ground (the test of an edit)
};

// The finding of a section the geometry library cannot build from points that are all
// finite numbers.
inline constexpr const char* TEMUAN_GEOMETRI =
    "Geometry: the section cannot be built from its points; a point lies too far out to be measured, or a line "
    "or polygon is not a valid shape.";

// The findings of the active stage, in the fixed order of the checks; empty when it can
// be analysed. A document of the wrong structure raises KeyError, TypeError, IndexError
// or AttributeError (the file reader reports such a file as damaged); a failure of the
// geometry library is the finding TEMUAN_GEOMETRI, never an exception.
std::vector<std::string> issues(const Json& project, Cakupan cakupan);
// The same with the whole section built.
std::vector<std::string> issues(const Json& project);

// The findings of `issues` on polygon interfaces whose outline crosses itself, in order.
std::vector<std::string> silang_region(const Json& project);

}  // namespace kavreno::project
