// The program's log: named loggers whose records go, as lines with a time stamp and a
// level, to standard error and to the rotating "kavreno.log" in the per-user log folder.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace kavreno::project {

// Levels in increasing severity, numbered as the log's users know them.
enum class Tingkat : int { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

// "DEBUG", "INFO", "WARNING", "ERROR" or "CRITICAL".
std::string_view nama_tingkat(Tingkat t);

// One record: the time (seconds and nanoseconds since the epoch), the level, the
// logger's name, the message and, when the record carries an error, its details.
struct RekamanLog {
    std::int64_t detik = 0;
    std::int32_t nanodetik = 0;
    Tingkat tingkat = Tingkat::Info;
    std::string nama;
    std::string pesan;
    std::string rincian;  // empty, or lines ending with the error kind's name and its text
};

// The text of a record: "%(asctime)s  %(levelname)-7s %(name)s: %(message)s", that is
// the local time "2025-01-31 14:03:07,123" (milliseconds truncated), two blanks, the
// level name padded to 7 characters, a blank, the name, ": " and the message; the
// details follow on the next lines. No line end after the last line. Bytes that are
// not UTF-8 become U+FFFD.
std::string format_rekaman(const RekamanLog& r);

// The details of an error for the log: one line "<kind>: <text>" per error of its
// chain of nested causes, the innermost first, so the last line names the error itself.
std::string rincian_galat(std::exception_ptr e);

// A named logger. Its records reach the handlers of the root logger when their level
// is at least the root's; writing never raises into the caller.
class Logger {
public:
    explicit Logger(std::string nama) : nama_(std::move(nama)) {}
    const std::string& nama() const noexcept { return nama_; }
    void log(Tingkat t, std::string_view pesan, std::exception_ptr galat = nullptr) const noexcept;
    void debug(std::string_view pesan) const noexcept { log(Tingkat::Debug, pesan); }
    void info(std::string_view pesan) const noexcept { log(Tingkat::Info, pesan); }
    void warning(std::string_view pesan) const noexcept { log(Tingkat::Warning, pesan); }
    void error(std::string_view pesan, std::exception_ptr galat = nullptr) const noexcept {
        log(Tingkat::Error, pesan, galat);
    }
    void critical(std::string_view pesan, std::exception_ptr galat = nullptr) const noexcept {
        log(Tingkat::Critical, pesan, galat);
    }
    // A record for the log file only, never for standard error: a library's own words,
    // there for whoever looks into a fault, not for the user. Before setup_logging has
    // opened a log file, the file is opened here on first use; the root's level holds.
    void log_berkas(Tingkat t, std::string_view pesan) const noexcept;

private:
    std::string nama_;
};

// The program's logger "kavreno".
Logger logger_kavreno();

// The log folder, created with its parents when missing: "logs" in the data folder,
// else "Kavreno-<uid>/logs" in the temporary folder, a folder private to this user
// (0700, refused when it is a link or belongs to someone else). When neither can be
// made there is no log folder: nothing is logged into a folder others can write to.
// Every call looks again. An error while naming the data folder raises OsError.
std::optional<std::string> log_dir();

// "kavreno.log" in the folder log_dir gives, or nothing without a log folder.
std::optional<std::string> log_file_path();

struct OpsiLog {
    std::uint64_t batas_byte = 1'000'000;  // a line that would bring the file to this size rolls it over
    int cadangan = 5;                      // older files kept: kavreno.log.1 (newest) to .5
    int fd_stderr = 2;                     // the standard-error stream; negative or closed: none
};

// Configures the root logger: a handler for standard error (when the process has
// one) and a rotating file handler on log_file_path (opened for appending at once).
// The handlers of an earlier call are removed and closed first; with neither handler
// the root logger stays as it was. Returns the log file's path, or nothing when no
// log file could be opened.
std::optional<std::string> setup_logging(Tingkat level = Tingkat::Info, const OpsiLog& opsi = {});

}  // namespace kavreno::project
