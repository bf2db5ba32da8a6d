// Publishing report files: a fresh temporary file beside the target, moved over it only
// when complete, and the cleaning of texts for the XML of Word and Excel files.
#pragma once

#include "laporan_data.hpp"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace kavreno::app {

// Runs `tulis` on a new temporary file ".kavreno-report-XXXXXXXX<suffix>" in the
// target's folder, then checks it is not empty, syncs it and renames it over `path`.
// The temporary file is readable by its owner only while it is written; the published
// report takes the permissions of the report it replaces, or those of any new file
// (0666 less the umask). A folder or a pipe in the target's place and a read-only target
// (project::periksa_target) are refused before anything is made, and the target is asked
// about again just before the rename. Any failure removes the temporary file and leaves the target as it
// was; folder failures become the folder sentences. After the rename, report temporary
// files that killed exports left in the folder are removed (buang_sisa_laporan).
void atomic_output(const std::string& path, const std::function<void(const std::string& tmp)>& tulis);

// Whether a file name is one that atomic_output makes: the prefix, 8 characters of its
// random alphabet and an optional suffix (one dot and what follows it).
bool nama_sementara_laporan(std::string_view nama);

// Removes the report temporary files that killed exports left in a folder: names that
// nama_sementara_laporan accepts, regular files last changed more than a minute before
// `mulai` and not locked by an export that is still running. Every failure is ignored.
void buang_sisa_laporan(const std::string& folder, std::time_t mulai) noexcept;

// Writes the bytes to the temporary file tmp of the report at path: every write and
// the sync are checked, and a failure (a full disk) raises naming path.
void tulis_berkas_penuh(const std::string& tmp, std::string_view isi, const std::string& path);

// The bytes written to path through atomic_output.
void tulis_laporan(const std::string& path, std::string_view isi);

// The current time in UTC, whole seconds, as the package properties write it
// ("2026-12-17T00:14:00Z").
std::string waktu_utc();

// A text without the characters XML 1.0 forbids (vertical tab and form feed become
// line feeds; other controls, U+FFFE, U+FFFF, surrogates and broken UTF-8 are dropped).
std::string _xml_safe(std::string_view s);
// A copy of the report with every text cleaned; picture bytes and numbers untouched.
Laporan _xml_safe(const Laporan& report);

// Writes the report as the file's suffix asks (any letter case): .docx, .xlsx, .html or .htm,
// and true. A .pdf is left to the caller's PDF writer (false); any other suffix is refused
// with a sentence.
bool tulis_laporan_tanpa_pdf(const Laporan& report, const std::string& path, const std::string& title);

}  // namespace kavreno::app
