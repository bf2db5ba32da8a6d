// Where a soil is still named in a project outside the active stage's assignment, the
// refusal to delete a soil that is, and the soil a typed word names: shared by the command
// language and the window.
#pragma once

#include "json_berkas.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavreno::project {

// The first place outside the active stage's assignment that names soil id: an
// interface polygon ("region 2"), an earthwork item ("earthwork item 1", with " of stage
// 3" for another stage) or another stage's assignment ("the soil assignment of stage
// 1"). Empty when nowhere.
std::string dipakai_di(const Json& d, const Json& id);

// The sentence refusing to delete soil i of d's materials because it is still used,
// naming where; empty when the soil may go. TypeError/KeyError for a malformed soil list.
std::string tolak_hapus_tanah(const Json& d, std::size_t i);

// The id of the soil that `kata` names: the one soil of that name, else the soil whose
// identifier it is (how a soil without a name, or one of two of a name, is named); nothing
// when no soil fits. A name that two or more soils share is refused with a UserError whose
// sentence names them and their identifiers, never settled by taking one.
std::optional<Json> id_tanah_dari_kata(const Json& d, std::string_view kata);

// Whether the soil of id is the only one that its name names, so that its name alone tells
// it (a soil without a name never is); false when no soil has that id.
bool nama_tanah_tunggal(const Json& d, const Json& id);

}  // namespace kavreno::project
