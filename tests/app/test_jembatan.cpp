// The bridge client against a stand-in window: names, the private folder, the marker and
// its patience, the wire format, and the answers that are not answers.
#include "mcp_uji.hpp"

#include "app/jembatan.hpp"
#include "project/pengguna/data_pengguna.hpp"

#include <sys/stat.h>

#include <chrono>

using namespace kavreno;
namespace jb = kavreno::app::jembatan;
using project::Json;

namespace {

class Jembatan : public test::FolderMcp {};

// lstat looks at the path itself, so a dangling link still counts as present. Any failure of the
// call, not just a missing entry, reads as absent.
bool ada(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

TEST(JembatanNama, CleaningAndPipeVariable) {
    // The accented letter takes two bytes (C3 A9) yet becomes one underscore, so replacement goes
    // by character, not by byte. Dots survive inside a longer name ("a_.._b"), but a name that is
    // exactly ".." becomes "__", since as a path component it would mean the parent folder.
    const struct {
        std::string masuk, keluar;
    } kasus[] = {{"field eng#2", "field_eng_2"}, {"caf\xC3\xA9", "caf_"}, {"a/../b", "a_.._b"},
                 {"..", "__"},                   {"x.y-z_1", "x.y-z_1"}, {"", ""}};
    for (const auto& k : kasus) EXPECT_EQ(jb::bersihkan(k.masuk), k.keluar) << k.masuk;
    ::unsetenv("KAVRENO_MCP_PIPE");
    const std::string user = jb::bersihkan(jb::nama_pengguna());
    // A user name that cleans to nothing falls back to "user", so the default pipe name never ends
    // in a bare dash.
    EXPECT_EQ(jb::pipe_name(), "kavreno-live-" + (user.empty() ? std::string("user") : user));
    ::setenv("KAVRENO_MCP_PIPE", "", 1);
    // An empty variable gives the default name, as an unset one does; rfind with position 0 tests
    // for the prefix.
    EXPECT_EQ(jb::pipe_name().rfind("kavreno-live-", 0), 0u);
    // The variable cannot lead out of the private folder.
    ::setenv("KAVRENO_MCP_PIPE", "../../etc/my pipe", 1);
    // Both slashes and the space turn into underscores while the dots stay, which leaves a single
    // path component. The checks below rely on this: the parent of the pipe path is still the
    // bridge folder, and the marker sits beside it.
    EXPECT_EQ(jb::pipe_name(), ".._.._etc_my_pipe");
    EXPECT_EQ(project::folder_dari(jb::pipe_path()), jb::folder_jembatan());
    EXPECT_EQ(jb::marker_path(), jb::folder_jembatan() + "/.._.._etc_my_pipe.jendela");
    ::unsetenv("KAVRENO_MCP_PIPE");
}

TEST(JembatanNama, RequestLine) {
    const std::string r = jb::baris_permintaan("kavreno_run", Json::object(), 4242);
    // The exact bytes matter here: key order tool, args, pid, a space after each colon and comma,
    // and one closing newline. The size check of 49 counts that newline.
    EXPECT_EQ(r, "{\"tool\": \"kavreno_run\", \"args\": {}, \"pid\": 4242}\n");
    EXPECT_EQ(r.size(), 49u);
    Json a = Json::object();
    a["value"] = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    a["row"] = 2;
    a["x"] = std::nan("");
    EXPECT_EQ(jb::baris_permintaan("kavreno_model", a, 7),
              "{\"tool\": \"kavreno_model\", \"args\": {\"value\": \"caf\\u00e9 \\ud83d\\ude00\", \"row\": 2, \"x\": NaN}, "
              "\"pid\": 7}\n");
}

TEST(JembatanNama, PeerUser) {
    // Both ends belong to this process, so the peer's user is our own effective id; that id plus
    // one stands for a different user.
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    EXPECT_TRUE(jb::peer_pengguna(sv[0], ::geteuid()));
    EXPECT_FALSE(jb::peer_pengguna(sv[0], ::geteuid() + 1));
    ::close(sv[0]);
    ::close(sv[1]);
}

TEST_F(Jembatan, NoWindowNoMarker) {
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(jb::client_call("kavreno_run", Json::object()).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));  // no waiting
    // The first call ran before this test had made the folder, the second runs with the folder
    // present but without a marker. Both must come back empty, and neither may leave a marker
    // behind.
    jb::siapkan_folder();
    EXPECT_FALSE(jb::client_call("kavreno_run", Json::object()).has_value());
    EXPECT_FALSE(ada(jb::marker_path()));
}

TEST_F(Jembatan, StaleMarkerIsWaitedForThenRemoved) {
    jb::siapkan_folder();
    // A marker with nobody listening looks like a window that is still starting, so the client
    // keeps trying until its patience, 0.3 seconds here, runs out.
    test::tulis_teks(jb::marker_path(), "99999");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(jb::client_call("kavreno_run", Json::object(), 0.3).has_value());
    // Just the lower bound is checked, so a slow machine cannot fail the test. Removing the marker
    // afterwards spares the next call the same wait.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
    EXPECT_FALSE(ada(jb::marker_path()));
}

TEST_F(Jembatan, AnswerInPiecesAndLarge) {
    std::string besar(200000, 'x');
    besar += "\xC3\xA9";
    test::JendelaPalsu w([&](const std::string&, int fd) {
        const std::string j = "{\"ok\": true, \"text\": \"" + besar + "\", \"data\": null}\n";
        // The first ten bytes are {"ok": tru, which cannot be parsed yet. The client has to go on
        // reading across the pause until the newline, through more than 200,000 bytes, instead of
        // parsing what the first read gives.
        test::kirim(fd, j.substr(0, 10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        test::kirim(fd, j.substr(10));
    });
    Json a = Json::object();
    a["what"] = "summary";
    const auto j = jb::client_call("kavreno_results", a);
    w.selesai();
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(j->at("text"), besar);
    ASSERT_EQ(w.permintaan.size(), 1u);
    EXPECT_EQ(w.permintaan[0],
              "{\"tool\": \"kavreno_results\", \"args\": {\"what\": \"summary\"}, \"pid\": " + std::to_string(::getpid()) +
                  "}\n");
}

TEST_F(Jembatan, WindowClosesOrAnswersWithoutAnObject) {
    // An empty or blank answer counts as the window closing and yields an ordinary error object.
    // Anything else that is not a JSON object throws, even null and [1, 2], which are valid JSON.
    const struct {
        std::string jawab;
        bool rusak;  // a broken answer fails the call
    } kasus[] = {{"", false}, {" \r\n", false}, {"null\n", true}, {"[1, 2]\n", true}, {"{\"ok\": tr\n", true},
                 {"\xFF\n", true}};
    for (const auto& k : kasus) {
        test::JendelaPalsu w([&](const std::string&, int fd) { test::kirim(fd, k.jawab); });
        if (k.rusak) {
            EXPECT_THROW(jb::client_call("kavreno_check", Json::object()), jb::JawabanRusak) << k.jawab;
        } else {
            const auto j = jb::client_call("kavreno_check", Json::object());
            // The optional is filled even though the call failed: an empty one is what the client
            // returns when no window can be used, and here a window was reached.
            ASSERT_TRUE(j.has_value());
            EXPECT_EQ(*j, Json::parse(R"({"ok": false, "error": "The window closed before it answered."})"));
        }
    }
}

TEST_F(Jembatan, FolderThatIsNotPrivateIsNotTrusted) {
    test::JendelaPalsu w([](const std::string&, int fd) { test::kirim(fd, "{\"ok\": true}\n"); });
    ::chmod(jb::folder_jembatan().c_str(), 0755);
    EXPECT_FALSE(jb::client_call("kavreno_check", Json::object()).has_value());
    ::chmod(jb::folder_jembatan().c_str(), 0700);
    const auto j = jb::client_call("kavreno_check", Json::object());
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(j->at("ok"), true);
}

// The session's runtime folder is preferred when it is set to an absolute path; the
// temporary folder otherwise. Both sides (window and MCP server) compute the same path.
TEST_F(Jembatan, RuntimeFolderIsPreferred) {
    const std::string uid = std::to_string(::geteuid());
    EXPECT_EQ(jb::folder_jembatan(), (dir / ("kavreno-" + uid)).string());
    std::filesystem::create_directory(dir / "run");
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    EXPECT_EQ(jb::folder_jembatan(), (dir / "run" / ("kavreno-" + uid)).string());
    EXPECT_EQ(jb::pipe_path().rfind((dir / "run").string(), 0), 0u);
    test::JendelaPalsu w([](const std::string&, int fd) { test::kirim(fd, "{\"ok\": true}\n"); });
    const auto j = jb::client_call("kavreno_check", Json::object());
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(j->at("ok"), true);
    EXPECT_FALSE(jb::catatan_runtime().has_value());
    ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);  // not a path to trust
    EXPECT_EQ(jb::folder_jembatan(), (dir / ("kavreno-" + uid)).string());
    // Ignored, but not in silence: the sentence names the value and the folder in use.
    const std::string kalimat = "XDG_RUNTIME_DIR is \"relative/run\", which is not an absolute path, so it is ignored "
                                "and the window bridge folder is " + jb::folder_jembatan() +
                                "; a Kavreno window and an MCP server started with different XDG_RUNTIME_DIR values "
                                "cannot reach each other. Set XDG_RUNTIME_DIR to an absolute path, or unset it.";
    EXPECT_EQ(jb::catatan_runtime(), kalimat);
    EXPECT_EQ(jb::catatan_folder(), kalimat);
    ::setenv("XDG_RUNTIME_DIR", "", 1);  // empty counts as unset
    EXPECT_FALSE(jb::catatan_runtime().has_value());
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(jb::catatan_runtime().has_value());
}

// What another local user can put in the bridge folder's place, and the sentence for it.
TEST_F(Jembatan, AFolderThatIsNotOursIsNamed) {
    const std::string f = jb::folder_jembatan();
    const auto kalimat = [&](const std::string& apa) {
        return "The window bridge folder " + f + " " + apa +
               ", so the Kavreno window and the MCP server cannot reach each other safely. Remove it, or set "
               "XDG_RUNTIME_DIR to a folder of your own.";
    };
    EXPECT_FALSE(jb::masalah_folder(f).has_value());  // not there yet: made by the window
    std::filesystem::create_directory(dir / "elsewhere");
    // The link points to a real folder, so a check that followed it would see nothing but a
    // folder. The link itself has to be examined.
    std::filesystem::create_directory_symlink(dir / "elsewhere", f);
    EXPECT_EQ(jb::masalah_folder(f), kalimat("is a link, not a folder"));
    EXPECT_THROW(jb::siapkan_folder(), OsError);  // a window does not listen there
    std::filesystem::remove(f);
    test::tulis_teks(f, "x");
    EXPECT_EQ(jb::masalah_folder(f), kalimat("is not a folder"));
    std::filesystem::remove(f);
    // mkdir's mode is cut by the umask, so the chmod that follows fixes it at exactly 0755.
    ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
    ::chmod(f.c_str(), 0755);
    EXPECT_EQ(jb::masalah_folder(f), kalimat("is open to other users"));
    ::chmod(f.c_str(), 0700);
    EXPECT_FALSE(jb::masalah_folder(f).has_value());
    // The mode is still 0700 at this point, so the owner is the one thing wrong with the folder.
    // For other users chown would fail, and the block is skipped.
    if (::geteuid() == 0) {  // only the superuser can give a folder to someone else
        ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
        EXPECT_EQ(jb::masalah_folder(f), kalimat("belongs to another user"));
        EXPECT_THROW(jb::siapkan_folder(), OsError);
        EXPECT_FALSE(jb::client_call("kavreno_check", Json::object(), 0.0).has_value());
    }
}
