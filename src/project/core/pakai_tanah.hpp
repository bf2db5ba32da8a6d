// Where a soil is still named in a project outside the active stage's assignment, and
// the refusal to delete a soil that is: shared by the command language and the window.
#pragma once

#include "json_berkas.hpp"

#include <cstddef>
#include <string>

namespace kavreno::project {

// The first place outside the active stage's assignment that names soil id: an
// interface polygon ("region 2"), an earthwork item ("earthwork item 1", with " of stage
// 3" for another stage) or another stage's assignment ("the soil assignment of stage
// 1"). Empty when nowhere.
std::string dipakai_di(const Json& d, const Json& id);

// The sentence refusing to delete soil i of d's materials because it is still used,
// naming where; empty when the soil may go. TypeError/KeyError for a malformed soil list.
std::string tolak_hapus_tanah(const Json& d, std::size_t i);

}  // namespace kavreno::project
