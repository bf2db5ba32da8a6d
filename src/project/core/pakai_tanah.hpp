// Where a soil is still named in a project outside the active stage's assignment, the
// refusal to delete a soil that is, and the soil a typed name names: shared by the command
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

// Which of the soils that share a name the name stands for: the soil assignment of a layer
// takes the last of them, the material of a soil polygon or an earthwork item the first.
enum class Kembar { Terakhir, Pertama };

// The id of the soil named `nama` (exactly: capitals and blanks count); of several that
// share it, the one `pilih` says. Nothing when no soil bears the name.
std::optional<Json> id_tanah_dari_nama(const Json& d, std::string_view nama, Kembar pilih);

// Whether the soil of id is the only one that its name names, so that its name alone tells
// it (a soil without a name never is); false when no soil has that id.
bool nama_tanah_tunggal(const Json& d, const Json& id);

}  // namespace kavreno::project
