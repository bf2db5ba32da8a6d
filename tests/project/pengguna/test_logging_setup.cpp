#include "dasar/errors.hpp"
#include "project/pengguna_uji.hpp"
#include "project/pengguna/logging_setup.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <iterator>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace kavreno::project;
using kavreno::test::FolderPengguna;
namespace fs = std::filesystem;

namespace {

// The local time zone is UTC while a test runs, so that times are known in advance.
class Log : public FolderPengguna {
protected:
    std::optional<std::string> tz_lama;
    std::vector<int> fd_terbuka;

    void SetUp() override {
        FolderPengguna::SetUp();
        if (const char* tz = ::getenv("TZ")) tz_lama = tz;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    void TearDown() override {
        // Let go of the descriptors this test owns; the log file goes with the test folder.
        static const int NULL_FD = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        setup_logging(Tingkat::Info, {1'000'000, 5, NULL_FD});
        for (int fd : fd_terbuka) ::close(fd);
        tz_lama ? ::setenv("TZ", tz_lama->c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
        FolderPengguna::TearDown();
    }
    // A file standing in for standard error.
    int stderr_uji(const std::string& nama) {
        int fd = ::open(jalur(nama).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        fd_terbuka.push_back(fd);
        return fd;
    }
    std::string log_data(const std::string& nama = "") const { return data("logs") + (nama.empty() ? "" : "/" + nama); }
};

// A log line without its time stamp, which must be a well-formed 23-character one.
std::vector<std::string> tanpa_waktu(const std::string& isi) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < isi.size()) {
        std::size_t j = isi.find('\n', i);
        if (j == std::string::npos) j = isi.size();
        const std::string b = isi.substr(i, j - i);
        const std::string pola = "dddd-dd-dd dd:dd:dd,ddd";
        bool cocok = b.size() > pola.size();
        for (std::size_t k = 0; cocok && k < pola.size(); ++k)
            cocok = pola[k] == 'd' ? (b[k] >= '0' && b[k] <= '9') : b[k] == pola[k];
        out.push_back(cocok ? b.substr(pola.size()) : "!" + b);
        i = j + 1;
    }
    return out;
}

}  // namespace

TEST_F(Log, LineFormat) {
    struct Kasus {
        std::int32_t ns;
        Tingkat tingkat;
        const char* harap;
    };
    const std::string pesan = "Unhandled exception in the user interface";
    const Kasus kasus[] = {
        {123'999'999, Tingkat::Error, "2025-01-31 14:03:07,123  ERROR   kavreno: "},
        {0, Tingkat::Info, "2025-01-31 14:03:07,000  INFO    kavreno: "},
        {999'999'999, Tingkat::Warning, "2025-01-31 14:03:07,999  WARNING kavreno: "},
        {5'000'000, Tingkat::Critical, "2025-01-31 14:03:07,005  CRITICAL kavreno: "},
        {1, Tingkat::Debug, "2025-01-31 14:03:07,000  DEBUG   kavreno: "},
    };
    for (const auto& k : kasus) {
        RekamanLog r{1738332187, k.ns, k.tingkat, "kavreno", pesan, ""};
        EXPECT_EQ(format_rekaman(r), k.harap + pesan);
    }
}

TEST_F(Log, ErrorDetailsFollowOnTheNextLines) {
    std::exception_ptr e;
    try {
        try {
            throw kavreno::OsError(kavreno::OsError::Kind::NotFound, 2, "No such file or directory: a.kvrno");
        } catch (...) {
            std::throw_with_nested(kavreno::UserError("The project cannot be opened."));
        }
    } catch (...) {
        e = std::current_exception();
    }
    RekamanLog r{1738332187, 123'000'000, Tingkat::Error, "kavreno", "Opening a.kvrno failed", rincian_galat(e)};
    EXPECT_EQ(format_rekaman(r),
              "2025-01-31 14:03:07,123  ERROR   kavreno: Opening a.kvrno failed\n"
              "kavreno::OsError: No such file or directory: a.kvrno\n"
              "kavreno::UserError: The project cannot be opened.");
}

TEST_F(Log, RecordsGoToTheFileAndStandardError) {
    const int err = stderr_uji("stderr1");
    EXPECT_EQ(setup_logging(Tingkat::Info, {1'000'000, 5, err}), log_data("kavreno.log"));
    EXPECT_EQ(fs::status(log_data()).permissions(), fs::perms::owner_all);
    const Logger log = logger_kavreno();
    log.info("started");
    log.debug("below the level");
    log.error("Unhandled exception in the user interface",
              std::make_exception_ptr(kavreno::UserError("The circle does not cut the ground surface.")));
    const std::vector<std::string> harap = {
        "  INFO    kavreno: started",
        "  ERROR   kavreno: Unhandled exception in the user interface",
        "kavreno::UserError: The circle does not cut the ground surface.",
    };
    // Lines of the details do not begin with a time.
    EXPECT_EQ(tanpa_waktu(baca(log_data("kavreno.log"))),
              (std::vector<std::string>{harap[0], harap[1], "!" + harap[2]}));
    EXPECT_EQ(baca(log_data("kavreno.log")), baca(jalur("stderr1")));

    // A second set-up replaces the handlers: a line is written once, and appended.
    const int err2 = stderr_uji("stderr2");
    setup_logging(Tingkat::Warning, {1'000'000, 5, err2});
    log.info("dropped");
    Logger("kavreno.run").warning("again");
    EXPECT_EQ(tanpa_waktu(baca(log_data("kavreno.log"))).back(), "  WARNING kavreno.run: again");
    EXPECT_EQ(tanpa_waktu(baca(log_data("kavreno.log"))).size(), 4u);
    EXPECT_EQ(tanpa_waktu(baca(jalur("stderr1"))).size(), 3u);
    EXPECT_EQ(tanpa_waktu(baca(jalur("stderr2"))), std::vector<std::string>{"  WARNING kavreno.run: again"});
}

TEST_F(Log, RollsOverIntoFiveOlderFiles) {
    // Each line is 73 bytes with its line end.
    const auto pesan = [](int i) {
        std::string s = "m" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        return s + std::string(30 - s.size(), '.');
    };
    struct Kasus {
        std::uint64_t batas;
        std::vector<std::vector<int>> berkas;  // the messages of kavreno.log, .1, ... .5
    };
    const Kasus kasus[] = {
        // 146 + 73 reaches 150: two lines per file; the two oldest files are gone.
        {150, {{13, 14}, {11, 12}, {9, 10}, {7, 8}, {5, 6}, {3, 4}}},
        // 73 + 73 reaches 146 exactly: one line per file.
        {146, {{14}, {13}, {12}, {11}, {10}, {9}}},
        // A line longer than the limit still goes into an empty file.
        {10, {{14}, {13}, {12}, {11}, {10}, {9}}},
    };
    for (const auto& k : kasus) {
        fs::remove_all(log_data());
        setup_logging(Tingkat::Info, {k.batas, 5, -1});
        for (int i = 1; i <= 14; ++i) logger_kavreno().info(pesan(i));
        for (std::size_t f = 0; f < k.berkas.size(); ++f) {
            const std::string nama = "kavreno.log" + (f ? "." + std::to_string(f) : "");
            std::vector<std::string> harap;
            for (int i : k.berkas[f]) harap.push_back("  INFO    kavreno: " + pesan(i));
            EXPECT_EQ(tanpa_waktu(baca(log_data(nama))), harap) << k.batas << " " << nama;
        }
        EXPECT_FALSE(fs::exists(log_data("kavreno.log.6")));
        EXPECT_EQ(fs::file_size(log_data("kavreno.log")), 73u * k.berkas[0].size());
    }
}

TEST_F(Log, FailedRolloverDropsTheLineAndTellsStandardError) {
    const int err = stderr_uji("stderr");
    setup_logging(Tingkat::Info, {100, 5, err});
    const Logger log = logger_kavreno();
    log.info("first");
    // A folder in the place of the oldest file cannot be deleted: the rollover fails.
    tulis(log_data("kavreno.log.4"), "old");
    fs::create_directories(log_data("kavreno.log.5/x"));
    EXPECT_NO_THROW(log.info(std::string(80, 'y')));
    const auto e = tanpa_waktu(baca(jalur("stderr")));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2], "!Logging error: Is a directory: " + log_data("kavreno.log.5"));
    // The line is dropped; once the way is clear the log goes on in the same file.
    fs::remove_all(log_data("kavreno.log.5"));
    log.info("next");
    EXPECT_EQ(tanpa_waktu(baca(log_data("kavreno.log"))),
              (std::vector<std::string>{"  INFO    kavreno: first", "  INFO    kavreno: next"}));
}

TEST_F(Log, FallsBackToAPrivateTemporaryFolderOrToStandardErrorOnly) {
    const std::string pribadi = (dir / "tmp" / ("Kavreno-" + std::to_string(::geteuid()))).string();
    // A file named "logs" in the data folder.
    fs::create_directories(data());
    tulis(data("logs"), "x");
    EXPECT_EQ(log_dir(), pribadi + "/logs");
    EXPECT_EQ(fs::status(pribadi).permissions(), fs::perms::owner_all);
    // No data folder at all.
    tulis(jalur("file"), "x");
    ::setenv("APPDATA", jalur("file").c_str(), 1);
    EXPECT_EQ(log_file_path(), pribadi + "/logs/kavreno.log");

    // A link planted in the temporary folder is not followed, and nothing is logged
    // into the shared temporary folder itself.
    fs::remove_all(pribadi);
    fs::create_directory(jalur("elsewhere"));
    fs::create_directory_symlink(jalur("elsewhere"), pribadi);
    EXPECT_EQ(log_dir(), std::nullopt);
    const int err = stderr_uji("stderr");
    EXPECT_EQ(setup_logging(Tingkat::Info, {1'000'000, 5, err}), std::nullopt);
    logger_kavreno().warning("only here");
    EXPECT_EQ(tanpa_waktu(baca(jalur("stderr"))), std::vector<std::string>{"  WARNING kavreno: only here"});
    EXPECT_TRUE(fs::is_empty(jalur("elsewhere")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "tmp"), fs::directory_iterator()), 1);
}

TEST_F(Log, WithoutAnyHandlerTheRootLoggerStaysAsItWas) {
    const int err = stderr_uji("stderr");
    setup_logging(Tingkat::Info, {1'000'000, 5, err});
    // The log file cannot be opened (a folder in its place) and there is no standard error.
    fs::remove(log_data("kavreno.log"));
    fs::create_directories(log_data("kavreno.log"));
    EXPECT_EQ(setup_logging(Tingkat::Info, {1'000'000, 5, -1}), std::nullopt);
    logger_kavreno().info("still here");
    EXPECT_EQ(tanpa_waktu(baca(jalur("stderr"))).back(), "  INFO    kavreno: still here");
    // With standard error it is configured, without a file.
    const int err2 = stderr_uji("stderr2");
    EXPECT_EQ(setup_logging(Tingkat::Info, {1'000'000, 5, err2}), std::nullopt);
    logger_kavreno().info("moved");
    EXPECT_EQ(tanpa_waktu(baca(jalur("stderr2"))), std::vector<std::string>{"  INFO    kavreno: moved"});
}

// Records for the file alone (a library's own words) are written to the log file whether or
// not the log was set up, never to standard error, and the root's level still holds.
TEST_F(Log, FileOnlyRecordsNeverReachStandardError) {
    const Logger qt("kavreno.qt");
    qt.log_berkas(Tingkat::Warning, "before the set-up");
    EXPECT_EQ(tanpa_waktu(baca(log_data("kavreno.log"))).back(), "  WARNING kavreno.qt: before the set-up");
    const int err = stderr_uji("stderr");
    setup_logging(Tingkat::Info, {1'000'000, 5, err});
    qt.log_berkas(Tingkat::Warning, "after the set-up");
    qt.log_berkas(Tingkat::Debug, "below the level");
    logger_kavreno().info("ours");
    const std::vector<std::string> baris = tanpa_waktu(baca(log_data("kavreno.log")));
    ASSERT_GE(baris.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(baris.end() - 3, baris.end()),
              (std::vector<std::string>{"  WARNING kavreno.qt: before the set-up", "  WARNING kavreno.qt: after the set-up",
                                        "  INFO    kavreno: ours"}));
    EXPECT_EQ(tanpa_waktu(baca(jalur("stderr"))), std::vector<std::string>{"  INFO    kavreno: ours"});
}
