// Warning and error lines of command output: which lines they are, and their red on a
// console. No Qt, so the console modes can use it; the window's log colouring is warnai.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavreno::ui {

// The warning colour of the window.
inline constexpr std::string_view WARNA = "#e53935";

// The warning-line pattern, matched at the start of a line.
inline constexpr std::string_view RE =
    "^\\s*(! |Warning\\b|Error\\b|WARNING\\b|ERROR\\b|\\[WARNING\\]|\\[ERROR\\]|warning:|error:)";

// The lines of a text split at every Unicode line boundary (LF, CR LF, CR, VT, FF, FS,
// GS, RS, NEL, U+2028, U+2029); a boundary at the very end starts no further line.
std::vector<std::string_view> pecah_baris(std::string_view text);

// Whether one line (UTF-8, no line break) is a warning or error line.
bool is_warning_line(std::string_view line);

// The red state after one line, given the state before: a warning line turns it on, a
// line beginning with a blank keeps it, any other line turns it off.
bool merah_sesudah(std::string_view line, bool merah_sebelum, bool paksa = false);

// Command output as it may reach a terminal or the window's log, with every control made
// visible: a control character other than tab and line feed (a carriage return right before
// a line feed is a line end and stays), DEL and the C1 controls U+0080 to U+009F are written
// as "\x1b"; a byte that begins no UTF-8 character as "\xff". So a project from someone
// else cannot move the cursor, recolour, retitle or clear the user's terminal.
std::string kendali_terlihat(std::string_view text);

// Console text to print: unchanged unless standard output is a console, else the lines
// joined by LF with every red, non-empty line wrapped in bright red and reset.
std::string ansi(std::string_view text);
// The same with the console test given, for the console modes and the tests.
std::string ansi_untuk(std::string_view text, bool konsol);

}  // namespace kavreno::ui
