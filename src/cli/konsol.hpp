// The console command modes: a command file (--script, --keep-going) or the interactive
// shell (--shell), both driving one scripting session and printing its replies.
#pragma once

#include "cli_dasar/entry.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace kavreno::cli {

// Runs the command file or the shell of the parsed options and returns the exit code:
// 0 success, 1 a failed command (or a failed opening of the project), 2 an unreadable
// command file.
int commands(const Opsi& args);

// The commands of a command file's bytes: UTF-8 (a byte-order mark dropped) split at
// every Unicode line boundary. False when the bytes are not UTF-8.
bool baris_perintah(std::string_view bytes, std::vector<std::string>& out);

}  // namespace kavreno::cli
