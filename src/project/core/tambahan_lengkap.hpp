// How much completing a read project document would add to its stage entries and analysis
// lists, counted before anything is copied, so that a small file of empty stages can be
// refused instead of growing by gigabytes.
#pragma once

#include "json_berkas.hpp"

#include <cstdint>

namespace kavreno::project {

// The fewest bytes by which completion (lengkapi, with `segar` its fresh project) makes the
// project file of `project` longer through the stage entries and the analysis records: each
// stage key an entry lacks becomes a copy of the top-level value, an entry without analyses
// gains a list of one copy of its analysis, and every analysis record gains the defaults it
// lacks (those of the active stage in both places where the file holds them). Rows count as
// completion leaves them: the surcharges and reinforcement rows of the top level with
// the settings they lack, once where they stand and again in each copy a stage entry
// receives, and every restriction of a completed analysis with its deflection. Counted as the project file lays them out (indent 1, line ends of one byte) but
// without the commas between members, the top level's values reckoned as completion leaves
// them, and the one entry and the one analysis that saving replaces by the top level left
// out: the file that saving the completed document writes is never shorter. Changes nothing, allocates no copy of the document, never raises a
// structural error (values of the wrong kind count as adding nothing); linear in the size
// of the document.
std::uint64_t tambahan_lengkap(const Json& project, const Json& segar);

}  // namespace kavreno::project
