// The command history shared by every process of the user: one JSON line per command
// that the window, the MCP server or the console ran, appended and read by byte position.
#pragma once

#include "project/core/json_berkas.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project::riwayat {

inline constexpr std::string_view NAMA_BERKAS = "command_history.jsonl";
inline constexpr std::size_t MAKS_HASIL = 4000;        // characters of answer text kept per entry
inline constexpr std::uint64_t MAKS_BYTE = 4'000'000;  // size above which the file is trimmed
inline constexpr std::size_t MAKS_BARIS = 5000;        // lines a trim keeps
// Characters of a command kept whole. A longer command (a pasted point list, a value of
// megabytes) would stay in every trim of the last MAKS_BARIS lines and make each later
// command rewrite the whole file; its entry holds a short mark instead.
inline constexpr std::size_t MAKS_PERINTAH = 4000;
// How the mark begins; no command begins so, and replay stops at it.
inline constexpr std::string_view AWALAN_TAK_DISIMPAN = "(not stored: ";
// The mark kept in place of a command longer than MAKS_PERINTAH characters:
// "(not stored: a command of 20971520 characters) " and the command's first 80
// characters, then "…".
std::string tanda_tak_disimpan(std::string_view perintah);

// The environment variable whose non-empty value moves the history into the folder
// "kavreno_uji_riwayat" of the temporary folder, away from the user's own history.
inline constexpr const char* VAR_UJI = "KAVRENO_UJI_RIWAYAT";

// Recording is on only while this is true; the entry points that record switch it on.
// Reading does not depend on it.
extern std::atomic<bool> AKTIF;

// The path of the history file, asked again at every use.
std::string jalur();

// Records one command: the line {"t", "pid", "src", "cmd", "ok", "out"} with the local
// time, this process, the source tag, the command without surrounding white space (the
// mark of tanda_tak_disimpan when it is longer than MAKS_PERINTAH characters), its
// success and its answer cut to MAKS_HASIL characters. Does nothing while AKTIF is false
// or when the command is blank. Text that is not UTF-8 is recorded with U+FFFD for the
// bad bytes. Every operating-system failure is swallowed: a command never fails because
// its history could not be written.
void catat(std::string_view perintah, std::string_view sumber, bool ok = true, std::string_view hasil = {});

struct HasilBaca {
    std::vector<Json> entri;  // the entries read, oldest first
    std::uint64_t akhir;     // where the next read goes on
};

// The entries of the complete lines from byte mulai_byte on, and the position after the
// last complete line. A position beyond the file's end (the file was trimmed or
// replaced) reads from the start. With n (positive) only the last n entries are kept;
// 0 keeps all. Lines that are not JSON objects with a "cmd" that holds something are
// skipped. Never raises: a missing or unreadable file yields no entries.
HasilBaca baca(std::optional<std::size_t> n = std::nullopt, std::uint64_t mulai_byte = 0);

// One line for display: "[MCP 14:02:11] set loads[1].v1 150", with "  (failed)" added
// when the entry's "ok" is false.
std::string label(const Json& rec);

// Appends one finished line (its line end included) to the history file p and trims
// the file when it has grown beyond maks_byte. The append and the trim run under this
// process's mutex and the lock shared with every other process, so that a trim never
// drops a line another process appends meanwhile. One write() on an O_APPEND
// descriptor per line. A line that cannot be written whole (a full disk, a file-size
// limit) is taken back, leaving the file as it was; after a line that a killed writer left
// without its line end, the new one starts a line of its own. A read-only history file is
// kept as it is (tolak_hanya_baca). Raises OsError. The limits
// are parameters so that a trim can be exercised without megabytes of history.
void _tambah(const std::string& p, std::string_view baris, std::uint64_t maks_byte = MAKS_BYTE,
             std::size_t maks_baris = MAKS_BARIS);

// Cuts the file p to its last maks_baris lines (LF, CR LF and CR end a line; bytes that
// are not UTF-8 become U+FFFD; lines end in LF; a last line without line end keeps
// none), replacing it through a unique temporary file. Called by _tambah with both
// locks held. Raises OsError.
void _pangkas(const std::string& p, std::size_t maks_baris = MAKS_BARIS);

}  // namespace kavreno::project::riwayat
