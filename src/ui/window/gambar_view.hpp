// The picture of a project's view as the window draws it, for the command language's
// `picture` command and the ".png" export: a hidden main window built for one picture.
#pragma once

#include "app/session.hpp"

#include <string>

namespace kavreno::ui {

// The PNG bytes of the session's project (with its result) in the 2-D drawing or the 3-D
// view at a height multiplier; CommandError for a wrong view or multiplier. The process's
// height multiplier is the same afterwards, also after a failure; a picture that cannot be
// encoded is an error, never an empty picture.
std::string _gambar_view(app::Session& s, const project::Json& view, const project::Json& hm);

// Windows built for a picture take no part in the MCP bridge, and their drawing keeps no
// item index: nothing in them is ever hovered or hit.
bool& _tanpa_jembatan();

}  // namespace kavreno::ui
