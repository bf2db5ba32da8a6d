// Which lines of command output are warnings or errors (they begin with "! " or a warning
// word), and their red colouring on a console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavreno::app {

// Whether a line, after leading white space, begins with "! ", "[WARNING]", "[ERROR]",
// "warning:", "error:" or one of the words Warning, Error, WARNING, ERROR.
bool is_warning_line(std::string_view line);

// The lines of a text split at every Unicode line boundary (LF, CR LF, CR, VT, FF, FS,
// GS, RS, NEL, U+2028, U+2029); a boundary at the very end starts no further line.
std::vector<std::string> pecah_baris(std::string_view text);

// The text with its warning lines and their blank-led continuation lines wrapped in the
// red and reset sequences, or unchanged when `terminal` is false.
std::string ansi(std::string_view text, bool terminal);
// The same for standard output: coloured only when it is a terminal.
std::string ansi(std::string_view text);

}  // namespace kavreno::app
