// The per-user bridge between the MCP server and an open window: the pipe's name, its
// private folder and marker file, the wire format, and the client that hands a call over.
#pragma once

#include "project/core/json_berkas.hpp"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kavreno::app::jembatan {

using project::Json;

inline constexpr std::string_view PROG = "kavreno";
inline constexpr std::string_view EKSTENSI_PENANDA = ".jendela";
// How long a client waits for a window whose marker exists, and how often it tries.
inline constexpr double SABAR_DETIK = 10.0;
inline constexpr double JEDA_DETIK = 0.05;
// Bytes taken per read, and the largest answer line a client accepts.
inline constexpr std::size_t POTONGAN = 65536;
inline constexpr std::size_t MAKS_JAWABAN = std::size_t(512) << 20;

inline constexpr std::string_view TUTUP_SEBELUM_JAWAB = "The window closed before it answered.";

// The current user's login name: the password database, else $USER, else the user id.
std::string nama_pengguna();
// A name with every character outside A-Z, a-z, 0-9, "_", "." and "-" replaced by one "_";
// a name of dots only loses them too, so that it can never name a folder.
std::string bersihkan(std::string_view nama);
// KAVRENO_MCP_PIPE (cleaned) when set and not empty, else "kavreno-live-" and the cleaned
// user name ("user" for an empty one). Read afresh at every call.
std::string pipe_name();
// The folder private to this user (0700) that holds the pipe and its marker, named
// "kavreno-" and the user id: in $XDG_RUNTIME_DIR when that is set to an absolute path
// (the window and the MCP server of one login session see the same value), else in the
// temporary folder. Others can neither plant a socket there nor reach ours.
std::string folder_jembatan();

// Why the bridge folder cannot be trusted, as a sentence naming it: a link or a file in
// its place, a folder of another user, or one that others may enter. Nothing when it is
// fine or does not exist yet.
std::optional<std::string> masalah_folder(const std::string& folder);
// Why the bridge does not use XDG_RUNTIME_DIR although it is set: a value that is not an
// absolute path is ignored for the temporary folder, and a window and an MCP server that
// see different values never meet. A sentence naming the value and the folder used, or
// nothing when the variable is absent, empty or absolute.
std::optional<std::string> catatan_runtime();
// Everything the user should be told about the bridge folder: catatan_runtime, then
// masalah_folder of the folder in use; nothing when both are fine.
std::optional<std::string> catatan_folder();
std::string pipe_path();
std::string marker_path();

// Whether the bridge folder exists as a real folder of this user that nobody else may
// enter; a client trusts nothing in any other folder.
bool folder_terpercaya(const std::string& folder);
// Creates (or narrows) the bridge folder for a listener; raises OsError when the place is
// taken by something this user does not own.
void siapkan_folder();
// Whether the process at the other end of a connected local socket runs as the given user.
bool peer_pengguna(int fd, uid_t uid);

// One connection attempt to a local socket path: 0 and the open socket in fd, or the errno
// of the failure (fd -1).
int coba_sambung(const std::string& path, int& fd);

// The request line {"tool", "args", "pid"} with its line feed: one line, every character
// outside ASCII as a "\u" escape, non-finite numbers as NaN/Infinity.
std::string baris_permintaan(std::string_view tool, const Json& args, long pid);

// A connected socket to the window, or nothing when no window listens: one attempt without
// a marker; with one, attempts every JEDA_DETIK up to `sabar` seconds, after which the stale
// marker is deleted. A peer of another user is refused (nothing).
std::optional<int> _connect(double sabar = SABAR_DETIK);

// A window's answer line that cannot be taken as a tool answer.
class JawabanRusak : public kavreno::Error {
public:
    using kavreno::Error::Error;
};

// The window's answer to one tool call, or nothing when no window listens. An answer that
// is not UTF-8 JSON, or is not a JSON object, raises JawabanRusak: a broken window is a
// failed call, never a reason to work on another project unnoticed.
std::optional<Json> client_call(std::string_view tool, const Json& args, double sabar = SABAR_DETIK);

}  // namespace kavreno::app::jembatan
