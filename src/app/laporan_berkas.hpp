// Publishing report files: a fresh temporary file beside the target, moved over it only
// when complete, and the cleaning of texts for the XML of Word and Excel files.
#pragma once

#include "laporan_data.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace kavreno::app {

// Runs `tulis` on a new temporary file ".kavreno-report-XXXXXXXX<suffix>" in the
// target's folder, then checks it is not empty, syncs it and renames it over `path`.
// The temporary file is made with the ordinary mode (0666 less the umask), so the
// published report is readable like any other file. Any failure removes it and leaves
// the target as it was; folder failures become the folder sentences.
void atomic_output(const std::string& path, const std::function<void(const std::string& tmp)>& tulis);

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

}  // namespace kavreno::app
