// Per-user files outside any project: named settings sets (a project's methodology
// options kept under a name) and the list of recently opened project files.
#pragma once

#include "project/core/json_berkas.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project::pengaturan {

// The option keys a settings set carries, in the order a set stores them.
inline constexpr std::array<std::string_view, 8> KUNCI = {
    "units", "gamma_w", "verification", "approach", "water_factor", "fs", "ls", "lrfd"};

// Names are stored trimmed and cut to this many characters.
inline constexpr std::size_t MAKS_NAMA = 60;

// The recent-files list keeps this many paths.
inline constexpr std::size_t MAKS_TERAKHIR = 8;

// All sets, name to set, in file order. A missing, unreadable or damaged file, or one
// whose top level is not a record, gives an empty record. Never raises.
Json daftar();

// Saves the KUNCI keys that options holds, in KUNCI order, as the set nama (trimmed of
// white space, then cut to MAKS_NAMA characters). An existing set of exactly that name
// is replaced whole and keeps its place; a new one goes last. UserError "Give the
// settings a name." for a name that is empty after trimming, before any file access.
// The read, change and replace run under the lock shared by every process; write
// failures reach the caller as OsError and leave the previous file. A settings file
// that exists but is not a JSON record is never simply replaced: its bytes are first
// kept beside it under a free name, and that name is answered (empty when nothing had to
// be kept). A file that cannot be read at all stops the save with its OsError.
std::string simpan(std::string_view nama, const Json& options);

// The name under which simpan keeps an unreadable settings file p: p + ".unreadable",
// or with "-2", "-3", ... added, the first that is free.
std::string _nama_salinan(const std::string& p);

// A deep copy of project whose options carry the values of the set nama, exactly as
// given (each value replaces the old one whole; members outside KUNCI are ignored).
// The project passed in never changes. UserError "Settings '<name>' do not exist." for
// an unknown name; TypeError for a stored set that is not a record; TypeError or
// KeyError for a project without an options record when the set has a value for it.
Json terapkan(std::string_view nama, const Json& project);

// Deletes the set nama. The same UserError as terapkan for an unknown name; write
// failures reach the caller as OsError.
void hapus(std::string_view nama);

// The path of the settings file, asked again at every use.
std::string _berkas();

// Replaces the settings file by the record d through a unique temporary file; the
// folder is created first. Callers hold the lock. Raises OsError.
void _tulis(const Json& d);

// The recent project paths, newest first, at most MAKS_TERAKHIR. Elements that are
// not strings are read as their text. A missing, unreadable or damaged file, or one
// whose top level is not a list, gives an empty list. Never raises.
std::vector<std::string> terakhir();

// Puts path, made absolute, at the front of the list, or with buang removes it; every
// entry naming the same file (same absolute, normalised form) is dropped first. The
// list is written in every call. Failures never reach the caller: a recent-files list
// that cannot be written stays as it was. A path that is not UTF-8 text is not listed.
void catat_terakhir(std::string_view path, bool buang = false);

// The path of the recent-files list, asked again at every use.
std::string _berkas_terakhir();

// A path made absolute against the current folder and normalised: repeated
// separators and "." segments dropped, ".." segments resolved without looking at the
// disk. Raises OsError when the current folder cannot be found.
std::string jalur_absolut(std::string_view path);

// The comparison key of a path: its absolute form; paths are case-sensitive here.
std::string kunci_jalur(std::string_view path);

}  // namespace kavreno::project::pengaturan
