// The input checks of a project stage: every input that blocks an analysis, as finished
// sentences that begin with the input page where the user mends it.
#pragma once

#include "json_berkas.hpp"

#include <string>
#include <vector>

namespace kavreno::project {

// The findings of the active stage, in the fixed order of the checks; empty when it can
// be analysed. A document of the wrong structure raises KeyError, TypeError, IndexError
// or AttributeError (the file reader reports such a file as damaged).
std::vector<std::string> issues(const Dok& project);

}  // namespace kavreno::project
