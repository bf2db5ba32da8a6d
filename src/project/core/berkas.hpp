// Safe writing of user files: a unique temporary file beside the target, synced and
// renamed over it, and operating-system failures turned into sentences naming the user's file.
#pragma once

#include "dasar/errors.hpp"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kavreno::project {

using kavreno::OsError;

// The longest full path Windows accepts while long paths are not enabled, in
// characters and without the terminating null.
inline constexpr long MAX_PATH_WIN = 259;

// Forces the data and metadata of a written, closed file to the disk. Every
// operating-system failure (a missing or read-only file, a drive that cannot flush)
// is swallowed.
void durable(const std::string& path) noexcept;

// Whether the system reports long paths enabled. Windows asks the system on every
// call; every other system has no such limit to lift and answers false.
bool _long_paths_enabled();

// The full length of a path that Windows would refuse, extra characters for a
// temporary name included, or 0. A null or empty path gives 0, and so does every
// system other than Windows: long paths are never too long there.
long path_too_long(const std::optional<std::string>& path, long extra = 0);

// The Windows rule itself, on an absolute path: its length in characters plus
// max(0, extra); 0 for an extended-length path ("\\?\"), a length within
// MAX_PATH_WIN, or when long paths are enabled.
long panjang_ditolak_windows(std::string_view absolut, long extra, bool jalur_panjang_aktif);

// The sentence about a path of the given length that Windows refuses.
std::string kalimat_jalur_panjang(long panjang, long extra);

// A general operating-system error carrying kalimat_jalur_panjang, when
// path_too_long gives a length; otherwise nothing. Never thrown here.
std::optional<OsError> long_path_error(const std::optional<std::string>& path, long extra = 0);

// How many characters a temporary name made of prefix, 8 random characters, inner
// and suffix is longer than the target's base name; never below 0.
long _temporary_extra(std::string_view target, std::string_view prefix, std::string_view suffix = ".tmp",
                      std::string_view inner = "");

// The sentence about the target's folder for a failure to make or write a file
// there: "not found" and "access denied" failures (a read-only file system counts as
// access denied) give an error of that kind; any other failure nothing, so that the
// writer passes the failure itself on.
std::optional<OsError> _folder_error(std::string_view target, const OsError& failure);

// An operating-system error of errno's kind whose message is the system's English
// description of it followed by the path: "No such file or directory: a/b.kvrno".
OsError galat_os(int errnum, std::string_view path);

// The last component of a path ("" for a path ending in "/").
std::string nama_dasar(std::string_view path);

// The absolute folder of a target: the current folder put in front of a relative
// target, "." segments and repeated separators dropped, ".." left as written.
std::string folder_absolut(std::string_view target);

// Replaces the file at path by the given bytes in one step: a new temporary file
// named after the target with 8 random characters and ".tmp" is created exclusively
// in the target's folder, readable by its owner only, written, synced, given the mode of
// the file it replaces (mode_terbit) and renamed over the target, so the target always
// holds either its previous or its new content and concurrent writers never share a
// temporary file.
// Something other than a regular file in the target's place (a folder, a pipe) and a
// read-only target are refused (periksa_target) before anything is made, and a target that
// became read-only while the content was written is asked about again before the rename. A failure to make or write
// the temporary file becomes the folder sentence of _folder_error (the failure attached
// as its nested cause) or the failure itself; a failed rename is passed on unchanged.
// Every failure deletes the temporary file. After the rename the stale temporaries of
// earlier killed saves of the same target are removed (buang_sisa_sementara); nothing
// else beside the target is touched.
void tulis_aman(const std::string& path, std::string_view isi);
// The same for a content made piece by piece: `isi` hands each piece, in order, to the
// function it is given, so a long content is never held whole. Any failure of `isi`
// deletes the temporary file and leaves the target as it was.
void tulis_aman_aliran(const std::string& path,
                       const std::function<void(const std::function<void(std::string_view)>&)>& isi);

// The permission bits a written file is published with: those of the regular file it
// replaces, else those of any new file (0666 less the process's umask).
unsigned mode_terbit(const std::string& path) noexcept;

// The process's file-creation mask, read without changing it.
unsigned umask_proses() noexcept;

// Raises an OsError carrying kalimat_bukan_berkas when something other than a regular
// file (a folder, a pipe, a device) stands at path; a missing path is fine.
void tolak_bukan_berkas(const std::string& path);

// Whether the regular file at path is read-only: it has no write bit at all, or this
// user may not write it (asked with the effective ids). A rename in a folder open to all
// would replace such a file all the same, and the superuser is stopped by no bit, so the
// bits are read as well as asked. A missing path or something other than a regular file
// is not read-only.
bool hanya_baca(const std::string& path);

// The sentence of a read-only target, naming its file: "p.kvrno is read-only; save it
// under another name or change its permissions."
std::string kalimat_hanya_baca(std::string_view path);

// Raises an access-denied OsError carrying kalimat_hanya_baca when hanya_baca(path).
void tolak_hanya_baca(const std::string& path);

// The sentence of a path that holds a NUL character, the character shown as "\0": the
// system takes a NUL for the end of a path, so such a path names no file of its own.
std::string kalimat_nama_nul(std::string_view path);

// Raises an OsError carrying kalimat_nama_nul when the path holds a NUL character. Every
// writer and reader of a user's file asks it before it touches the disk: the system would
// otherwise write or read the file named by the part before the NUL.
void tolak_nul(std::string_view path);

// What every writer of a user's file asks before it makes anything: a path with a NUL
// (tolak_nul), something other than a regular file in the target's place
// (tolak_bukan_berkas) and a read-only target (tolak_hanya_baca) are refused, so the file
// stays byte for byte.
void periksa_target(const std::string& path);

// Creates a new temporary file exclusively, readable and writable by its owner only,
// whatever the umask: a descriptor open for writing, or -1 with errno set.
int buat_sementara(const std::string& tmp) noexcept;

// Writes all bytes to fd; a failure (a full disk, a file-size limit) raises galat_os
// naming path.
void tulis_fd(int fd, std::string_view isi, const std::string& path);

// Whether a file name is one that tulis_aman makes for the target's base name: that
// name, 8 characters of its random alphabet and ".tmp".
bool nama_sementara_dari(std::string_view nama_target, std::string_view nama);

// Removes the temporary files of the target that a killed save left behind: regular
// files in the target's folder whose names nama_sementara_dari accepts, last changed
// more than a minute before `mulai` (the time the current save began) and not locked
// by a writer that is still running. Every failure is ignored.
void buang_sisa_sementara(const std::string& path, std::time_t mulai) noexcept;
// The same rule for any kind of temporary file: in `folder`, the regular files whose names
// `milik` accepts, last changed more than a minute before `mulai` and not locked.
void buang_sisa(const std::string& folder, const std::function<bool(std::string_view)>& milik,
                std::time_t mulai) noexcept;

// Fills b with n bytes from the system's random source (OS error when it fails).
void bait_acak(unsigned char* b, std::size_t n);

// The size of a file in bytes; a missing or unreadable file raises OsError.
std::uint64_t ukuran_berkas(const std::string& path);

// The whole file as bytes, or nothing when it holds more than batas bytes (its
// size is checked before it is read and the read stops one byte past the limit).
// OS failures raise OsError; a folder, named pipe, device or socket is never waited
// on but refused at once with an OsError carrying kalimat_bukan_berkas.
std::optional<std::string> baca_berkas(const std::string& path, std::uint64_t batas);

// The sentence for a path that names something other than a regular file (mode as
// stat gives it): "<path> is a named pipe, not a regular file; give a file."
std::string kalimat_bukan_berkas(std::string_view path, unsigned mode);

}  // namespace kavreno::project
