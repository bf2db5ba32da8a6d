/*
 * Checks where the per-user data folder is placed, how files from an older location are carried
 * over to it, and which modes and refusals apply when folders are made. The tests plant files
 * under the older or the current path, call _folder_data(), which both names the folder and
 * carries out the move, and then read back what lies on each side. The last two tests call the
 * folder-making functions directly and compare permission bits on the real file system.
 */
#include "project/pengguna_uji.hpp"
#include "dasar/errors.hpp"
#include "project/pengguna/data_pengguna.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace kavreno::project;
using kavreno::OsError;
using kavreno::test::FolderPengguna;
namespace fs = std::filesystem;

namespace {

class DataPengguna : public FolderPengguna {
protected:
    // The empty name is handled apart because joining an empty path would leave a trailing slash
    // on the folder.
    std::string lama(const std::string& nama = "") const {
        auto p = dir / "appdata" / "Palumer" / "Kavreno";
        return (nama.empty() ? p : p / nama).string();
    }
    void buat(const std::string& p, const std::string& isi) {
        fs::create_directories(fs::path(p).parent_path());
        tulis(p, isi);
    }
};

// Uses lstat, so a link would show its own mode and not its target's. The mask drops the file type
// but keeps the setuid, setgid and sticky bits, so a match with 0700 rules those out too.
mode_t mode_dari(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

}  // namespace

TEST_F(DataPengguna, FolderFromTheEnvironment) {
    // "@" stands for the test folder; an absent value is an unset variable.
    struct Kasus {
        std::optional<std::string> appdata, xdg;
        std::string dasar;
    };
    const Kasus kasus[] = {
        {"@/roaming", "@/xdg", "@/roaming"},
        {"", "@/xdg", "@/xdg"},
        {std::nullopt, "@/xdg", "@/xdg"},
        // Relative values are ignored: they would name another folder in every working folder.
        {"roaming", "@/xdg", "@/xdg"},
        {"roaming", "xdg", "@/home/.local/share"},
        {std::nullopt, "", "@/home/.local/share"},
        {std::nullopt, std::nullopt, "@/home/.local/share"},
    };
    // Indexing an empty const string at 0 yields the null character, so "" passes through
    // unchanged, while "@/xdg" becomes the test folder followed by "/xdg".
    const auto isi = [&](const std::string& s) { return s[0] == '@' ? dir.string() + s.substr(1) : s; };
    for (const auto& k : kasus) {
        // Both variables are set or unset for each row, so no value leaks in from the row before.
        // An empty string is set as such, which keeps it distinct from an unset variable.
        k.appdata ? ::setenv("APPDATA", isi(*k.appdata).c_str(), 1) : ::unsetenv("APPDATA");
        k.xdg ? ::setenv("XDG_DATA_HOME", isi(*k.xdg).c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(_folder_data(), isi(k.dasar) + "/Merunda/Kavreno") << k.dasar;
    }
    // Naming the folder creates nothing.
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"tmp"});
}

TEST_F(DataPengguna, OlderFolderIsMovedAndRemoved) {
    buat(lama("settings.json"), "{}");
    buat(lama("logs/kavreno.log"), "a");
    buat(lama("logs/kavreno.log.1"), "b");
    EXPECT_EQ(_folder_data(), data());
    EXPECT_EQ(baca(data("settings.json")), "{}");
    EXPECT_EQ(baca(data("logs/kavreno.log")), "a");
    EXPECT_EQ(baca(data("logs/kavreno.log.1")), "b");
    EXPECT_FALSE(fs::exists(dir / "appdata" / "Palumer"));
    EXPECT_EQ(mode_dari(data()), 0700u);
}

TEST_F(DataPengguna, DataAlreadyThereWinsAndOtherFoldersStay) {
    buat(data("recent.json"), "new");
    buat(lama("recent.json"), "old");
    buat(lama("command_history.jsonl"), "h");
    buat((dir / "appdata" / "Palumer" / "Other" / "x").string(), "x");
    _folder_data();
    EXPECT_EQ(baca(data("recent.json")), "new");
    EXPECT_EQ(baca(data("command_history.jsonl")), "h");
    // The older recent.json lost to the newer one and is discarded with its folder; the parent
    // stays because it still holds Other.
    EXPECT_FALSE(fs::exists(lama()));
    EXPECT_EQ(baca((dir / "appdata" / "Palumer" / "Other" / "x").string()), "x");
}

TEST_F(DataPengguna, OlderPathThatIsAFileIsLeftAlone) {
    buat(lama(), "not a folder");
    EXPECT_EQ(_folder_data(), data());
    EXPECT_EQ(baca(lama()), "not a folder");
    EXPECT_FALSE(fs::exists(data()));
}

TEST_F(DataPengguna, InterruptedMoveGoesOnAtTheNextCall) {
    buat(lama("settings.json"), "s");
    buat(lama("logs/kavreno.log"), "l");
    // A file where the move needs a folder stops it before anything is deleted.
    buat(data("logs"), "in the way");
    // The blocked move raises nothing: settings.json is already across, the log is still in the
    // older folder, and the next call has only the rest to move.
    EXPECT_EQ(_folder_data(), data());
    EXPECT_EQ(baca(data("settings.json")), "s");
    EXPECT_EQ(baca(lama("logs/kavreno.log")), "l");
    EXPECT_FALSE(fs::exists(lama("settings.json")));

    fs::remove(data("logs"));
    EXPECT_EQ(_folder_data(), data());
    EXPECT_EQ(baca(data("logs/kavreno.log")), "l");
    EXPECT_FALSE(fs::exists(dir / "appdata" / "Palumer"));
}

TEST_F(DataPengguna, FoldersAreMadeForTheOwnerOnly) {
    const std::string p = jalur("a/b/c");
    buat_folder(p);
    buat_folder(p);  // an existing folder is no error
    // The parents made along the way must be private too, not just the last folder.
    EXPECT_EQ(mode_dari(jalur("a")), 0700u);
    EXPECT_EQ(mode_dari(p), 0700u);
    tulis(jalur("berkas"), "x");
    EXPECT_THROW(buat_folder(jalur("berkas")), OsError);
    EXPECT_THROW(buat_folder(jalur("berkas/sub")), OsError);
}

TEST_F(DataPengguna, PrivateFolderRefusesLinksAndNarrowsItsOwn) {
    // A link planted where a private folder goes is refused, not followed.
    fs::create_directory(jalur("elsewhere"));
    fs::create_directory_symlink(jalur("elsewhere"), jalur("planted"));
    try {
        buat_folder_pribadi(jalur("planted"));
        // FAIL() returns from the test instead of throwing, so the handler below cannot swallow
        // it.
        FAIL();
    } catch (const OsError& e) {
        EXPECT_EQ(e.kind(), OsError::Kind::AccessDenied);
    }
    // A folder of ours that others may enter is narrowed to the owner.
    fs::create_directory(jalur("loose"));
    ::chmod(jalur("loose").c_str(), 0777);
    buat_folder_pribadi(jalur("loose"));
    EXPECT_EQ(mode_dari(jalur("loose")), 0700u);
    buat_folder_pribadi(jalur("fresh"));
    EXPECT_EQ(mode_dari(jalur("fresh")), 0700u);
}
