/*
 * Checks the command history, a file with one JSON object per line. With AKTIF set, catat trims
 * and shortens a command and appends it; baca turns the lines back into entries and reports the
 * byte position where it stopped, which a later call can continue from; label formats an entry for
 * display. The helpers _tambah and _pangkas are also called directly, where catat would hide an
 * exception or where small limits are needed. AKTIF is shared by the whole process, so the fixture
 * switches it off after each test. The last tests let two child processes write to one file.
 */
#include "project/anak_pengguna.hpp"
#include "project/pengguna_uji.hpp"
#include "project/pengguna/riwayat.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace kavreno::project;
using kavreno::test::FolderPengguna;
namespace fs = std::filesystem;

namespace {

class Riwayat : public FolderPengguna {
protected:
    void TearDown() override {
        // Left on, the flag would make a later test record commands it expects to be ignored.
        riwayat::AKTIF = false;
        FolderPengguna::TearDown();
    }
    std::string berkas() const { return data("command_history.jsonl"); }
};

// Gives local time in the form used by the t field, 19 characters, so the two can be compared as
// strings.
std::string jam_sekarang() {
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Splits at LF only and drops it. A last line without LF still counts, and a final LF adds no
// empty line.
std::vector<std::string> baris_dari(const std::string& teks) {
    std::vector<std::string> out;
    std::istringstream in(teks);
    for (std::string s; std::getline(in, s);) out.push_back(s);
    return out;
}

// Uses the JSON text of cmd, so the string "7" and the number 7 stay distinguishable. at() throws
// when an entry has no cmd.
std::vector<std::string> cmd_dari(const std::vector<Json>& entri) {
    std::vector<std::string> out;
    for (const auto& e : entri) out.push_back(e.at("cmd").dump());
    return out;
}

}  // namespace

TEST_F(Riwayat, RecordsOneLineInTheExactForm) {
    riwayat::AKTIF = true;
    // Clock readings before and after enclose the recording, whose own time cannot be known
    // exactly.
    const std::string sebelum = jam_sekarang();
    riwayat::catat("  set loads[1].v1 150 \t", "mcp", true, "a\nb \"q\" m\xC2\xB3");
    riwayat::catat("run", "cli", false);
    const std::string sesudah = jam_sekarang();

    const auto baris = baris_dari(baca(berkas()));
    ASSERT_EQ(baris.size(), 2u);
    // The time is the only part not known in advance: 19 characters of the clock.
    const std::string t = baris[0].substr(7, 19);
    // A second may pass between the readings, so t may equal either one. It was cut from offset 7
    // because the text {"t": " before it is 7 characters long.
    EXPECT_TRUE(t == sebelum || t == sesudah) << t;
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(baris[0], "{\"t\": \"" + t + "\", \"pid\": " + pid +
                            ", \"src\": \"mcp\", \"cmd\": \"set loads[1].v1 150\", \"ok\": true, "
                            "\"out\": \"a\\nb \\\"q\\\" m\xC2\xB3\"}");
    // Offset 26 is 7 + 19, just past the second line's own time, which may differ from the first.
    EXPECT_EQ(baris[1].substr(26),
              "\", \"pid\": " + pid + ", \"src\": \"cli\", \"cmd\": \"run\", \"ok\": false, \"out\": \"\"}");
    EXPECT_EQ(baca(berkas()).back(), '\n');

    // Read back: the answer text arrives unchanged, and the labels show source and clock.
    const auto h = riwayat::baca();
    ASSERT_EQ(h.entri.size(), 2u);
    EXPECT_EQ(h.entri[0].at("out"), "a\nb \"q\" m\xC2\xB3");
    // Offset 11 skips the date and its blank, leaving HH:MM:SS.
    EXPECT_EQ(riwayat::label(h.entri[0]), "[MCP " + t.substr(11) + "] set loads[1].v1 150");
    // "[CLI " and the 8 characters of the clock make 13, so the rest is compared without knowing
    // the time.
    EXPECT_EQ(riwayat::label(h.entri[1]).substr(13), "] run  (failed)");
}

TEST_F(Riwayat, ACommandTooLongToKeepLeavesAShortMark) {
    // Characters, not bytes, are counted: 4000 two-byte characters are kept whole.
    const std::string e2000 = std::string(2000, 'a') + [] {
        std::string s;
        // Together with the 2000 a's this gives 4000 characters in 6000 bytes: at the limit by
        // characters, far past it by bytes.
        for (int i = 0; i < 2000; ++i) s += "\xC3\xA9";
        return s;
    }();
    const std::string set_awal = "set info.name ";
    // One character over the limit: the prefix has 14, the x's fill up to 4001.
    const std::string panjang = set_awal + std::string(riwayat::MAKS_PERINTAH + 1 - set_awal.size(), 'x');
    const std::string raksasa = set_awal + std::string(20u << 20, 'y');
    struct Kasus {
        std::string cmd, disimpan;
    };
    // The limit itself is still stored whole. Beyond it, the mark gives the full length and the
    // first 80 characters, here the 14 of the prefix and 66 more, followed by an ellipsis. The
    // huge command has 14 + 20 * 1048576 = 20971534 characters.
    const Kasus kasus[] = {
        {std::string(riwayat::MAKS_PERINTAH, 'k'), std::string(riwayat::MAKS_PERINTAH, 'k')},
        {e2000, e2000},
        {panjang, "(not stored: a command of 4001 characters) " + set_awal + std::string(66, 'x') + "\xE2\x80\xA6"},
        {raksasa,
         "(not stored: a command of 20971534 characters) " + set_awal + std::string(66, 'y') + "\xE2\x80\xA6"},
    };
    riwayat::AKTIF = true;
    for (const Kasus& k : kasus) riwayat::catat(k.cmd, "cli", true, "done");
    const auto h = riwayat::baca();
    ASSERT_EQ(h.entri.size(), std::size(kasus));
    for (std::size_t i = 0; i < std::size(kasus); ++i) {
        EXPECT_EQ(h.entri[i].at("cmd"), kasus[i].disimpan) << i;
        EXPECT_EQ(h.entri[i].at("out"), "done") << i;
    }
    // The 20 MB command costs a line of about 200 bytes, so the file stays far below the
    // size at which every further command would rewrite it.
    EXPECT_LT(fs::file_size(berkas()), 12000u);
}

TEST_F(Riwayat, NothingIsRecordedWhileOffOrForABlankCommand) {
    // The flag is still off here, so this call must leave no trace; the calls after it are ignored
    // for their blank commands, one of which contains U+3000.
    riwayat::catat("set loads[1].v1 150", "mcp");
    riwayat::AKTIF = true;
    for (const char* kosong : {"", "   ", "\t\xE3\x80\x80\n"}) riwayat::catat(kosong, "cli", true, "x");
    // Not even the folder is made.
    EXPECT_FALSE(fs::exists(dir / "appdata"));
}

// The answer is cut after 4000 characters: 2000 pairs of "m" and a two-byte character, 3 bytes
// each, so 6000 bytes remain of 7500. Cutting by bytes would give another length and could split a
// character.
TEST_F(Riwayat, AnswerIsCutToCharactersAndBadBytesReplaced) {
    riwayat::AKTIF = true;
    std::string panjang;
    for (int i = 0; i < 2500; ++i) panjang += "m\xC2\xB3";  // 5000 characters
    riwayat::catat("note \xFF", "typed", true, panjang);
    const auto h = riwayat::baca();
    ASSERT_EQ(h.entri.size(), 1u);
    EXPECT_EQ(h.entri[0].at("out"), panjang.substr(0, 2000 * 3));
    // A byte that is not UTF-8 becomes U+FFFD, so the line remains valid JSON.
    EXPECT_EQ(h.entri[0].at("cmd"), "note \xEF\xBF\xBD");
}

// The position returned as akhir is meant to be passed to the next call. A missing file gives no
// entries and position 0, so a reader can start before anything has been recorded.
TEST_F(Riwayat, ReadsFollowTheFileByBytePosition) {
    EXPECT_TRUE(riwayat::baca().entri.empty());
    EXPECT_EQ(riwayat::baca().akhir, 0u);

    riwayat::AKTIF = true;
    for (const char* c : {"a", "b", "c"}) riwayat::catat(c, "cli");
    auto h = riwayat::baca(20);
    EXPECT_EQ(cmd_dari(h.entri), (std::vector<std::string>{"\"a\"", "\"b\"", "\"c\""}));
    EXPECT_EQ(h.akhir, fs::file_size(berkas()));
    const auto akhir = h.akhir;
    // Without a count, reading starts at the given position. At the end of the file it returns
    // nothing and the same position.
    h = riwayat::baca(std::nullopt, akhir);
    EXPECT_TRUE(h.entri.empty());
    EXPECT_EQ(h.akhir, akhir);

    // A line still being written is left for the next read.
    tulis(berkas(), baca(berkas()) + "{\"cmd\": \"d\"");
    // The position must not move past the unfinished line; otherwise its beginning would be lost
    // once the rest arrives.
    h = riwayat::baca(std::nullopt, akhir);
    EXPECT_TRUE(h.entri.empty());
    EXPECT_EQ(h.akhir, akhir);
    tulis(berkas(), baca(berkas()) + "}\n");
    h = riwayat::baca(std::nullopt, akhir);
    EXPECT_EQ(cmd_dari(h.entri), std::vector<std::string>{"\"d\""});
    // {"cmd": "d"} has 12 bytes and the LF makes 13.
    EXPECT_EQ(h.akhir, akhir + 13);

    // A file now shorter than the position was trimmed: read from the start.
    tulis(berkas(), "{\"cmd\": \"e\"}\n");
    h = riwayat::baca(std::nullopt, akhir);
    EXPECT_EQ(cmd_dari(h.entri), std::vector<std::string>{"\"e\""});
    // The new position counts from the start of the shortened file, not from the old position.
    EXPECT_EQ(h.akhir, 13u);
}

// One bad line must not hide its neighbours. Skipped are blank lines, text that is not JSON,
// values that are no object, objects without cmd or with an empty or zero-like one, and a line
// that starts with a byte order mark.
TEST_F(Riwayat, DamagedLinesAreSkippedOneByOne) {
    fs::create_directories(data());
    tulis(berkas(),
          "\n"
          "not json\n"
          "[1]\n"
          "5\n"
          "{\"x\": 1}\n"
          "{\"cmd\": \"\"}\n{\"cmd\": false}\n{\"cmd\": 0}\n{\"cmd\": 0.0}\n{\"cmd\": null}\n{\"cmd\": []}\n"
          "\xEF\xBB\xBF{\"cmd\": \"bom\"}\n"
          "{\"cmd\": \"a\", \"extra\": 1}\r\n"
          "{\"cmd\": \"b\xFF\"}\n"
          "{\"cmd\": \"c\"}\r"
          "{\"cmd\": 7}\n");
    auto h = riwayat::baca();
    // CRLF and a lone CR end a line as LF does, so "c" and 7 are two entries. A bad byte is
    // replaced and does not cost the line.
    EXPECT_EQ(cmd_dari(h.entri), (std::vector<std::string>{"\"a\"", "\"b\xEF\xBF\xBD\"", "\"c\"", "7"}));
    EXPECT_EQ(h.entri[0].at("extra"), 1);  // members a reader does not know are kept
    // The count takes the last entries and keeps them in file order.
    EXPECT_EQ(cmd_dari(riwayat::baca(2).entri), (std::vector<std::string>{"\"c\"", "7"}));
}

TEST(RiwayatLabel, OneLinePerEntry) {
    struct Kasus {
        const char* rec;
        const char* harap;
    };
    // The cases with odd fields show the fallbacks. A time without a blank is used whole, a
    // missing one leaves nothing after the source, and values that are not strings are turned into
    // text, so true becomes True. Only ok being false adds the failure note: a missing ok or the
    // number 0 does not.
    const Kasus kasus[] = {
        {R"({"t": "2025-01-31 14:02:11", "src": "mcp", "cmd": "set loads[1].v1 150", "ok": true})",
         "[MCP 14:02:11] set loads[1].v1 150"},
        {R"({"t": "2025-01-31 14:02:11", "src": "mcp", "cmd": "set loads[1].v1 150", "ok": false})",
         "[MCP 14:02:11] set loads[1].v1 150  (failed)"},
        {R"({"src": "gui", "cmd": "open a.kvrno"})", "[GUI ] open a.kvrno"},
        {R"({"t": "12:00", "src": "typed", "cmd": "run", "ok": 0})", "[TYPED 12:00] run"},
        {R"({"t": 20250131, "src": 5, "cmd": true})", "[5 20250131] True"},
        {R"({})", "[ ] "},
    };
    for (const auto& k : kasus) EXPECT_EQ(riwayat::label(Json::parse(k.rec)), k.harap) << k.rec;
}

TEST_F(Riwayat, RedirectGoesToAPrivateTemporaryFolder) {
    ::setenv(riwayat::VAR_UJI, "1", 1);
    const std::string p = (dir / "tmp" / "kavreno_uji_riwayat" / "command_history.jsonl").string();
    EXPECT_EQ(riwayat::jalur(), p);
    riwayat::AKTIF = true;
    riwayat::catat("run", "cli");
    EXPECT_EQ(riwayat::baca().entri.size(), 1u);
    // The folder must be open to its owner alone, since it lies in a temporary folder.
    EXPECT_EQ(fs::status(fs::path(p).parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dir / "appdata"));

    // A link someone planted under that name is not followed.
    fs::remove_all(fs::path(p).parent_path());
    fs::create_directory(jalur("other"));
    fs::create_directory_symlink(jalur("other"), fs::path(p).parent_path());
    riwayat::catat("run", "cli");
    // Neither a history nor a lock file may appear in the folder the link points to; the recording
    // is dropped without an exception.
    EXPECT_TRUE(fs::is_empty(jalur("other")));
}

TEST_F(Riwayat, AppendPastTheLimitKeepsTheLastLines) {
    // 5000 lines of 800 bytes: exactly the limit, which is not yet beyond it.
    fs::create_directories(data());
    std::string isi;
    for (int i = 0; i < 5000; ++i) {
        std::string b = "{\"cmd\": \"old " + std::to_string(i) + "\", \"out\": \"";
        // The 3 bytes held back are the closing quote, the brace and the LF, so each line has
        // exactly 800 bytes however long its number is.
        b += std::string(800 - b.size() - 3, 'x') + "\"}\n";
        isi += b;
    }
    // Guards the setup: 5000 * 800 must equal the limit, otherwise the next append would not be
    // the one that first crosses it.
    ASSERT_EQ(isi.size(), riwayat::MAKS_BYTE);
    tulis(berkas(), isi);
    riwayat::AKTIF = true;
    riwayat::catat("new", "cli");
    const auto h = riwayat::baca();
    // The append makes 5001 lines and the trim keeps 5000, so only "old 0" goes.
    ASSERT_EQ(h.entri.size(), 5000u);
    EXPECT_EQ(h.entri.front().at("cmd"), "old 1");
    EXPECT_EQ(h.entri.back().at("cmd"), "new");
    // The trim replaced the file through a temporary file of its own, left nowhere.
    EXPECT_EQ(isi_folder(), (std::vector<std::string>{"appdata", "tmp"}));
    std::vector<std::string> nama;
    for (const auto& e : fs::directory_iterator(data())) nama.push_back(e.path().filename().string());
    std::sort(nama.begin(), nama.end());
    EXPECT_EQ(nama, (std::vector<std::string>{"command_history.jsonl", "command_history.jsonl.lock"}));
}

// A history its user made read-only is kept byte for byte, also by the superuser: the
// append is refused with the sentence of every read-only file, which recording swallows.
TEST_F(Riwayat, AReadOnlyHistoryIsKept) {
    fs::create_directories(data());
    tulis(berkas(), "{\"cmd\": \"old\"}\n");
    fs::permissions(berkas(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        // Called directly because catat would swallow the exception whose text is checked here.
        riwayat::_tambah(berkas(), "{\"cmd\": \"new\"}\n");
        ADD_FAILURE();
    } catch (const kavreno::OsError& e) {
        EXPECT_STREQ(e.what(),
                     "command_history.jsonl is read-only; save it under another name or change its permissions.");
    }
    riwayat::AKTIF = true;
    riwayat::catat("new", "cli");
    EXPECT_EQ(baca(berkas()), "{\"cmd\": \"old\"}\n");
}

TEST_F(Riwayat, TrimKeepsLinesAsTheyAre) {
    struct Kasus {
        std::string isi;
        std::size_t maks;
        std::string harap;
    };
    // An empty line counts towards the limit like any other. The fourth case has fewer lines than
    // the limit, yet its bad byte is still replaced by U+FFFD, so trimming also rewrites text it
    // does not shorten.
    const Kasus kasus[] = {
        {"a\nb\nc\n", 2, "b\nc\n"},
        {"a\r\nb\rc", 2, "b\nc"},  // every line end becomes LF; the last keeps none
        {"a\n\nb\n", 2, "\nb\n"},
        {"a\n\xFFz\n", 5, "a\n\xEF\xBF\xBDz\n"},
        {"", 5, ""},
    };
    for (const auto& k : kasus) {
        tulis(jalur("h"), k.isi);
        riwayat::_pangkas(jalur("h"), k.maks);
        EXPECT_EQ(baca(jalur("h")), k.harap) << k.isi;
    }
    // No h.lock is expected: _pangkas leaves no lock file, unlike the appends in the last test.
    EXPECT_EQ(isi_folder(), (std::vector<std::string>{"h", "tmp"}));
}

TEST_F(Riwayat, TwoProcessesLoseNoLineAndInterleaveNone) {
    constexpr int N = 300;
    ASSERT_TRUE(dua_anak({KAVRENO_ANAK, "catat", "A", std::to_string(N)},
                         {KAVRENO_ANAK, "catat", "B", std::to_string(N)}));
    const std::string isi = baca(berkas());
    // Counted in the raw file first because baca skips damaged lines. With 600 line ends and 600
    // entries, none can have been broken or skipped.
    ASSERT_EQ(std::count(isi.begin(), isi.end(), '\n'), 2 * N);
    const auto h = riwayat::baca();
    ASSERT_EQ(h.entri.size(), 2u * N);  // every line is one whole entry
    std::map<std::string, int> berikut;
    std::map<std::string, std::int64_t> pid;
    for (const auto& e : h.entri) {
        const std::string tag = e.at("src");
        // Holds the next number expected for each tag, starting at 0. The processes may alternate
        // in any way, but each one's own entries must arrive complete and in order.
        const int i = berikut[tag]++;
        EXPECT_EQ(e.at("cmd"), kavreno::test::perintah_anak(tag, i));
        EXPECT_EQ(e.at("out"), kavreno::test::hasil_anak(tag, i));
        // The child marks numbers divisible by 3 as failed, so both values of ok occur.
        EXPECT_EQ(e.at("ok"), i % 3 != 0);
        // emplace keeps the first pid seen for a tag, and later entries of that tag must match it.
        pid.emplace(tag, e.at("pid").get<std::int64_t>());
        EXPECT_EQ(e.at("pid"), pid[tag]);
    }
    EXPECT_EQ(berikut, (std::map<std::string, int>{{"A", N}, {"B", N}}));
    EXPECT_NE(pid["A"], pid["B"]);
}

TEST_F(Riwayat, TrimsDuringAppendsOfAnotherProcessLoseNoLine) {
    // Small limits make both processes trim often while the other appends.
    constexpr int N = 400;
    const std::string p = jalur("h");
    // The last two arguments are the limits, 2000 bytes and 10 lines. A line with a three-digit
    // number has 67 bytes with its LF, so 29 lines (1943 bytes) fit and the 30th (2010) forces a
    // trim to 10.
    ASSERT_TRUE(dua_anak({KAVRENO_ANAK, "tambah", p, "A", std::to_string(N), "2000", "10"},
                         {KAVRENO_ANAK, "tambah", p, "B", std::to_string(N), "2000", "10"}));
    // The file is always the newest lines of all appends, in order: so what is left of
    // each process is an unbroken run that ends with its last line.
    std::map<std::string, std::vector<int>> nomor;
    const auto baris = baris_dari(baca(p));
    for (const auto& b : baris) {
        std::istringstream in(b);
        std::string tag, titik;
        int i = -1;
        in >> tag >> i >> titik;
        // Building the line again from its parsed parts and comparing it whole reveals a cut or
        // mixed line that would still parse.
        ASSERT_EQ(b, tag + " " + std::to_string(i) + " " + std::string(60, '.')) << "a broken line";
        nomor[tag].push_back(i);
    }
    ASSERT_FALSE(baris.empty());
    bool ada_terakhir = false;
    // Only tags still in the file are checked, as the lines of a process that finished early may
    // have been trimmed away.
    for (const auto& [tag, n] : nomor) {
        for (std::size_t k = 1; k < n.size(); ++k) EXPECT_EQ(n[k], n[k - 1] + 1) << tag << ": a line was lost";
        EXPECT_EQ(n.back(), N - 1) << tag;
        ada_terakhir = true;
    }
    EXPECT_TRUE(ada_terakhir);
    // Either the file is within the byte limit, or a trim has just left it with 10 lines.
    EXPECT_TRUE(fs::file_size(p) <= 2000 || baris.size() == 10);
    EXPECT_EQ(isi_folder(), (std::vector<std::string>{"h", "h.lock", "tmp"}));
}
