// Starting a copy of this program for a piece of work that must not run in the caller's own
// process (a search's workers, a check that may end the process it runs in).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kavreno::dasar {

// Starts /proc/self/exe with `argumen` after its name and the caller's environment. Its
// standard input and output are /dev/null: a parent may speak a protocol on its standard
// output, and nothing the copy writes may reach it. The descriptor `sumber` is duplicated onto
// `tujuan`; with `tutup_atas` every descriptor above `tujuan` is closed in the copy. No signal
// is blocked in the copy and SIGPIPE, SIGINT and SIGTERM are at their defaults, whatever the
// caller has set. Returns 0 and the copy's process id in `pid`, or posix_spawn's error number.
int mulai_salinan(pid_t& pid, int sumber, int tujuan, bool tutup_atas, const std::vector<std::string>& argumen);

}  // namespace kavreno::dasar
