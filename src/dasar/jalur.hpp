// Path normalising shared by the layers that compare or create folders: the segments of
// a POSIX path, written without empty and "." segments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavreno::dasar {

// The segments of a path split at "/", empty and "." segments dropped. With `naik`, ".."
// removes the segment before it (none at the root) instead of being kept as written.
std::vector<std::string> segmen_jalur(std::string_view jalur, bool naik);

}  // namespace kavreno::dasar
