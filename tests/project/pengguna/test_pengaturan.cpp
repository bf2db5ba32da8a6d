/*
 * Exercises two stores kept in the user's data folder: named settings sets in settings.json and
 * the list of recent projects in recent.json. The tests write through simpan, hapus and
 * catat_terakhir, then check the outcome twice, once through the readers daftar, terapkan and
 * terakhir and once as raw bytes, so both the behaviour and the file form are pinned. The two
 * stores differ on failure: saving a set throws to the caller, while recording a recent file stays
 * silent. The fixture for recent files builds on the one for settings and adds a working folder of
 * its own, and the concurrency tests start two child processes against the same files.
 */
#include "dasar/errors.hpp"
#include "project/pengguna_uji.hpp"
#include "project/pengguna/pengaturan.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace kavreno::project;
using kavreno::test::FolderPengguna;
namespace fs = std::filesystem;
namespace p = kavreno::project::pengaturan;

namespace {

class Pengaturan : public FolderPengguna {
protected:
    // Names come in the order the object stores them, not sorted, so callers can check that a set
    // kept its place. The copy d must outlive the loop: items() refers to its object, and calling
    // it on a temporary would leave the loop reading a destroyed one.
    std::vector<std::string> nama_set() const {
        std::vector<std::string> n;
        const Json d = p::daftar();
        for (const auto& [k, v] : d.items()) n.push_back(k);
        return n;
    }
    // Directory iteration has no defined order, hence the sort before comparing. The iterator
    // throws when the folder does not exist, so this needs an earlier write.
    std::vector<std::string> isi_data() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(data())) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    // The sentence of the UserError that f raises, or "" when it raises none.
    template <class F>
    static std::string kalimat(F f) {
        // Only UserError is caught. Another exception type passes through and fails the test
        // instead of being mistaken for "no error".
        try {
            f();
        } catch (const kavreno::UserError& e) {
            return e.what();
        }
        return "";
    }
};

// Holds the groups a set may store plus cn and methods_all, which saving leaves out. It also mixes
// 10.0 with the integer 1, so the file comparison shows that each number keeps its kind.
const Json OPTIONS = Json::parse(R"({
    "units": "SI", "gamma_w": 10.0, "verification": "fs", "approach": "DA1-C2", "water_factor": 1,
    "fs": {"persistent": 1.5, "transient": 1.3}, "ls": {"gamma_c": 1.25}, "lrfd": {"phi": 0.75},
    "cn": "kept out", "methods_all": true})");

}  // namespace

TEST_F(Pengaturan, SetsRoundTripInTheirFileForm) {
    p::simpan("Eurocode", OPTIONS);
    p::simpan("Partial \xC2\xB3", Json::parse(R"({"fs": {"persistent": 1.4}, "units": "US"})"));
    // Pins the exact bytes: one blank of indentation per level, UTF-8 written unescaped and no
    // line end after the last brace. Keys follow a fixed order rather than that of the input: the
    // second set was given fs before units, yet units is written first.
    EXPECT_EQ(baca(data("settings.json")),
              "{\n"
              " \"Eurocode\": {\n"
              "  \"units\": \"SI\",\n"
              "  \"gamma_w\": 10.0,\n"
              "  \"verification\": \"fs\",\n"
              "  \"approach\": \"DA1-C2\",\n"
              "  \"water_factor\": 1,\n"
              "  \"fs\": {\n"
              "   \"persistent\": 1.5,\n"
              "   \"transient\": 1.3\n"
              "  },\n"
              "  \"ls\": {\n"
              "   \"gamma_c\": 1.25\n"
              "  },\n"
              "  \"lrfd\": {\n"
              "   \"phi\": 0.75\n"
              "  }\n"
              " },\n"
              " \"Partial \xC2\xB3\": {\n"
              "  \"units\": \"US\",\n"
              "  \"fs\": {\n"
              "   \"persistent\": 1.4\n"
              "  }\n"
              " }\n"
              "}");

    // Shows how a set merges. A group such as fs is replaced whole, so transient and seismic
    // vanish when the set has only persistent 1.4. A key the set lacks stays: gamma_w remains
    // 9.81.
    const Json proyek = Json::parse(R"({"format": "kavreno", "options": {"units": "SI", "gamma_w": 9.81, "cn": "mine",
        "fs": {"persistent": 2.0, "transient": 1.1, "seismic": 1.0}, "methods_all": false}})");
    const Json asli = proyek;
    Json hasil = p::terapkan("Partial \xC2\xB3", proyek);
    EXPECT_EQ(hasil, Json::parse(R"({"format": "kavreno", "options": {"units": "US", "gamma_w": 9.81, "cn": "mine",
        "fs": {"persistent": 1.4}, "methods_all": false}})"));
    // terapkan must work on a copy; the project passed in stays as it was.
    EXPECT_EQ(proyek, asli);
    // The result must not share data with the stored set either: changing it to 9.0 leaves 1.4 in
    // the list.
    hasil["options"]["fs"]["persistent"] = 9.0;
    EXPECT_EQ(p::daftar()["Partial \xC2\xB3"]["fs"]["persistent"], 1.4);

    // Saving again replaces the set whole and keeps its place; another case is another set.
    p::simpan("Eurocode", Json::parse(R"({"units": "US"})"));
    p::simpan("eurocode", OPTIONS);
    EXPECT_EQ(nama_set(), (std::vector<std::string>{"Eurocode", "Partial \xC2\xB3", "eurocode"}));
    EXPECT_EQ(p::daftar()["Eurocode"], Json::parse(R"({"units": "US"})"));

    p::hapus("Partial \xC2\xB3");
    EXPECT_EQ(nama_set(), (std::vector<std::string>{"Eurocode", "eurocode"}));
    // Every write went through a temporary file of its own and left none behind.
    EXPECT_EQ(isi_data(), (std::vector<std::string>{"settings.json", "settings.json.lock"}));
}

// Trimming covers Unicode blanks such as U+00A0 and U+3000, and it runs before the cut to 60
// characters. The last case proves the order: after trimming, 59 b's, a blank and c make 61
// characters, the cut drops c, and the blank now at the end stays because nothing is trimmed
// again.
TEST_F(Pengaturan, NamesAreTrimmedThenCutAndComparedExactly) {
    struct Kasus {
        std::string diberi, disimpan;
    };
    const Kasus kasus[] = {
        {"  Eurocode 7  ", "Eurocode 7"},
        {"\xC2\xA0Site\xE3\x80\x80", "Site"},
        {std::string(60, 'a') + "bcd", std::string(60, 'a')},
        {"  " + std::string(59, 'b') + " c", std::string(59, 'b') + " "},  // the cut falls after a blank
    };
    for (const auto& k : kasus) {
        p::simpan(k.diberi, OPTIONS);
        EXPECT_TRUE(p::daftar().contains(k.disimpan)) << k.diberi;
    }
    // Only saving trims. Looking up and deleting compare the name as given, including blanks and
    // case, and the message quotes it unchanged.
    EXPECT_EQ(kalimat([] { p::terapkan("  Eurocode 7  ", OPTIONS); }), "Settings '  Eurocode 7  ' do not exist.");
    EXPECT_EQ(kalimat([] { p::hapus("eurocode 7"); }), "Settings 'eurocode 7' do not exist.");
    p::hapus("Eurocode 7");
    EXPECT_FALSE(p::daftar().contains("Eurocode 7"));
}

// A name made only of blanks counts as empty, also when they are a tab, U+00A0 or U+2003. Both
// kinds of bad name must be refused before anything is created on disk.
TEST_F(Pengaturan, EmptyNameAndUnknownName) {
    for (const char* nama : {"", "   ", "\t\xC2\xA0\xE2\x80\x83"})
        EXPECT_EQ(kalimat([&] { p::simpan(nama, OPTIONS); }), "Give the settings a name.");
    EXPECT_EQ(kalimat([] { p::terapkan("Missing", OPTIONS); }), "Settings 'Missing' do not exist.");
    EXPECT_EQ(kalimat([] { p::hapus("Missing"); }), "Settings 'Missing' do not exist.");
    // Neither message touched a file or a folder.
    EXPECT_FALSE(fs::exists(dir / "appdata"));
    // A missing folder reads as no sets, not as an error.
    EXPECT_TRUE(p::daftar().empty());
}

// The cases are text that is not JSON, a leading byte order mark, a top level that is no object,
// an empty file, text after the object and a byte that is not UTF-8.
TEST_F(Pengaturan, DamagedFileReadsAsNoSetsAndIsReplaced) {
    // Counts the copies made so far, since they pile up in one folder over the rounds. Round one
    // expects the suffix ".unreadable", round two (n is 1) ".unreadable-2", and the sixth
    // ".unreadable-6".
    int n = 0;
    for (const char* isi : {"not json", "\xEF\xBB\xBF{\"a\": {}}", "[1]", "", "{\"a\": {}} x", "{\"a\": \"\xFF\"}"}) {
        fs::create_directories(data());
        tulis(data("settings.json"), isi);
        EXPECT_TRUE(p::daftar().empty()) << isi;
        // simpan returns the path of the copy it made of a damaged file, or an empty string when
        // the old file could be read.
        const std::string salinan = p::simpan("new", Json::parse(R"({"units": "SI"})"));
        EXPECT_EQ(baca(data("settings.json")), "{\n \"new\": {\n  \"units\": \"SI\"\n }\n}");
        // The damaged bytes are kept beside it under a free name, never over an older copy.
        const std::string nama = std::string(data("settings.json")) + ".unreadable" + (n ? "-" + std::to_string(n + 1) : "");
        EXPECT_EQ(salinan, nama) << isi;
        EXPECT_EQ(baca(salinan), isi);
        ++n;
    }
    // A readable file needs no copy.
    EXPECT_EQ(p::simpan("newer", Json::parse(R"({"units": "US"})")), "");
}

TEST_F(Pengaturan, OnlySetKeysAreAppliedAndBadSetsFailAsTypeErrors) {
    // The file is written by hand because simpan would have filtered these keys. terapkan has to
    // filter again on reading: cn stays "mine", and methods_all and zzz are not added to the
    // project.
    fs::create_directories(data());
    tulis(data("settings.json"),
          R"({"bad": [1], "wide": {"cn": 1, "methods_all": true, "units": "US", "zzz": 1}})");
    const Json proyek = Json::parse(R"({"options": {"units": "SI", "cn": "mine"}})");
    EXPECT_EQ(p::terapkan("wide", proyek), Json::parse(R"({"options": {"units": "US", "cn": "mine"}})"));
    // A set that is no object is a type error, not a UserError, so it stays distinct from an
    // unknown name.
    EXPECT_THROW(p::terapkan("bad", proyek), kavreno::TypeError);
    // Other changes carry the bad set along as it is.
    p::hapus("wide");
    EXPECT_EQ(baca(data("settings.json")), "{\n \"bad\": [\n  1\n ]\n}");
}

TEST_F(Pengaturan, WriteFailuresOfSetsReachTheCaller) {
    tulis(jalur("file"), "x");
    ::setenv("APPDATA", jalur("file").c_str(), 1);  // no data folder can be made under a file
    EXPECT_THROW(p::simpan("Eurocode", OPTIONS), kavreno::OsError);
    // With the same unusable path, reading gives an empty list where saving threw.
    EXPECT_TRUE(p::daftar().empty());
}

// Settings and the recent-files list its user made read-only are kept byte for byte, also
// by the superuser: a saved set fails with the sentence of every read-only file, a
// recording is left out.
TEST_F(Pengaturan, ReadOnlyFilesAreKept) {
    // Both files must exist, and their bytes be noted, before the permissions change; the
    // comparison at the end relies on that.
    p::simpan("Eurocode", OPTIONS);
    p::catat_terakhir("/a.kvrno");
    const std::string set = baca(data("settings.json")), terakhir = baca(data("recent.json"));
    for (const char* n : {"settings.json", "recent.json"})
        fs::permissions(data(n), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        p::simpan("Other", OPTIONS);
        ADD_FAILURE();
    } catch (const kavreno::OsError& e) {
        EXPECT_STREQ(e.what(), "settings.json is read-only; save it under another name or change its permissions.");
    }
    // No exception alone would not show that the recording was dropped, so the bytes of both files
    // are compared below.
    EXPECT_NO_THROW(p::catat_terakhir("/b.kvrno"));
    EXPECT_EQ(baca(data("settings.json")), set);
    EXPECT_EQ(baca(data("recent.json")), terakhir);
}

// Each save reads the whole file, changes one set and writes it back. Without a lock around those
// steps, one process would overwrite sets the other had just added, and fewer than 2 * 30 would
// remain.
TEST_F(Pengaturan, ConcurrentSavesKeepEverySet) {
    constexpr int N = 30;
    ASSERT_TRUE(dua_anak({KAVRENO_ANAK, "simpan", "A", std::to_string(N)},
                         {KAVRENO_ANAK, "simpan", "B", std::to_string(N)}));
    // Looking up with an empty default turns a lost set into a failed comparison that names its
    // tag and number, instead of an exception that ends the test.
    const Json d = p::daftar();
    EXPECT_EQ(d.size(), 2u * N);
    for (const char* tag : {"A", "B"})
        for (int i = 0; i < N; ++i)
            EXPECT_EQ(d.value(std::string(tag) + "-" + std::to_string(i), Json()),
                      (Json{{"units", "SI"}, {"gamma_w", i}}))
                << tag << i;
    EXPECT_EQ(isi_data(), (std::vector<std::string>{"settings.json", "settings.json.lock"}));
}

// ------------------------------------------------------------------ recent files

namespace {

// Runs with dir as the working folder, so relative paths have a known base.
class Terakhir : public Pengaturan {
protected:
    std::string cwd_lama;
    void SetUp() override {
        Pengaturan::SetUp();
        cwd_lama = fs::current_path().string();
        fs::current_path(dir);
    }
    void TearDown() override {
        // The working folder belongs to the whole process, so it is put back before the base
        // cleans up; otherwise later tests would start from dir.
        fs::current_path(cwd_lama);
        Pengaturan::TearDown();
    }
    // Writes the list directly, past the normalizing and trimming of catat_terakhir, so a test can
    // start from odd spellings, too many entries or damaged text.
    void isi_terakhir(const std::string& json) {
        fs::create_directories(data());
        tulis(data("recent.json"), json);
    }
    // Joining does not normalize: d("./a.kvrno") keeps its dot, which the spelling test needs.
    std::string d(const std::string& nama) const { return (dir / nama).string(); }
};

}  // namespace

TEST_F(Terakhir, FirstRecordingCreatesTheList) {
    EXPECT_TRUE(p::terakhir().empty());
    p::catat_terakhir("/d/Slope \"A\" \xC2\xB3.kvrno");
    EXPECT_EQ(baca(data("recent.json")), "[\n \"/d/Slope \\\"A\\\" \xC2\xB3.kvrno\"\n]");
    EXPECT_EQ(p::terakhir(), std::vector<std::string>{"/d/Slope \"A\" \xC2\xB3.kvrno"});
}

// Paths are compared after resolving dots and double slashes as text; the test creates neither x
// nor sub. The three spellings of a.kvrno become one entry at the front, while A.kvrno remains
// because case counts.
TEST_F(Terakhir, OtherSpellingsOfTheSameFileMoveToTheFront) {
    isi_terakhir("[\"" + d("b.kvrno") + "\", \"" + d("./a.kvrno") + "\", \"" + d("sub//../a.kvrno") + "\", \"" +
                 d("A.kvrno") + "\"]");
    p::catat_terakhir("x/.././a.kvrno");  // relative to the working folder
    EXPECT_EQ(p::terakhir(), (std::vector<std::string>{d("a.kvrno"), d("b.kvrno"), d("A.kvrno")}));
    p::catat_terakhir(d("b.kvrno"));
    EXPECT_EQ(p::terakhir(), (std::vector<std::string>{d("b.kvrno"), d("a.kvrno"), d("A.kvrno")}));
    // Exactly two leading slashes are kept, three or more become one, and ".." at the root stays
    // at the root.
    EXPECT_EQ(p::jalur_absolut("//srv/./x/../y"), "//srv/y");
    EXPECT_EQ(p::jalur_absolut("///a/../../b"), "/b");
}

// The limit holds on both paths: reading ten entries yields the first eight, and recording puts
// /new in front and writes only /1 to /7 after it.
TEST_F(Terakhir, KeepsTheEightNewest) {
    isi_terakhir(R"(["/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"])");
    EXPECT_EQ(p::terakhir(), (std::vector<std::string>{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}));
    p::catat_terakhir("/new");
    EXPECT_EQ(baca(data("recent.json")),
              "[\n \"/new\",\n \"/1\",\n \"/2\",\n \"/3\",\n \"/4\",\n \"/5\",\n \"/6\",\n \"/7\"\n]");
}

// With true as second argument the path is removed, not added. The file is written even when there
// was no list, giving "[]".
TEST_F(Terakhir, DiscardRemovesAndRewrites) {
    p::catat_terakhir("/gone", true);
    EXPECT_EQ(baca(data("recent.json")), "[]");
    isi_terakhir(R"(["/a", "/b", "/./b", "/c"])");
    // Removal matches by resolved path too, so "/b" also takes out "/./b".
    p::catat_terakhir("/b", true);
    EXPECT_EQ(p::terakhir(), (std::vector<std::string>{"/a", "/c"}));
    p::catat_terakhir("/z", true);
    EXPECT_EQ(baca(data("recent.json")), "[\n \"/a\",\n \"/c\"\n]");
}

TEST_F(Terakhir, OddFilesRead) {
    // Entries that are not strings are turned into text rather than dropped, with True and None as
    // the spellings for true and null.
    isi_terakhir(R"([5, 1.5, true, null, "/x"])");
    EXPECT_EQ(p::terakhir(), (std::vector<std::string>{"5", "1.5", "True", "None", "/x"}));
    // A file that is no complete, valid JSON array counts as an empty list as a whole; the
    // readable "/x" in it is not rescued.
    for (const char* isi : {R"({"a": 1})", "[\"/x\"", "\xEF\xBB\xBF[\"/x\"]", "", "[\"\xFF\"]"}) {
        isi_terakhir(isi);
        EXPECT_TRUE(p::terakhir().empty()) << isi;
    }
}

TEST_F(Terakhir, WriteFailuresAreSwallowed) {
    isi_terakhir(R"(["/a"])");
    // A folder where the list goes cannot be replaced; the call returns all the same.
    fs::remove(data("recent.json"));
    fs::create_directory(data("recent.json"));
    EXPECT_NO_THROW(p::catat_terakhir("/b"));
    EXPECT_TRUE(fs::is_directory(data("recent.json")));
    // No data folder can be made under a file.
    tulis(jalur("file"), "x");
    ::setenv("APPDATA", jalur("file").c_str(), 1);
    EXPECT_NO_THROW(p::catat_terakhir("/b"));
    EXPECT_TRUE(p::terakhir().empty());
    // A path that is not UTF-8 text is left out.
    ::setenv("APPDATA", (dir / "appdata").c_str(), 1);
    // APPDATA and the free file name are restored first, so that a missing recent.json can only
    // come from the path being refused.
    fs::remove(data("recent.json"));
    EXPECT_NO_THROW(p::catat_terakhir("/bad\xFF"));
    EXPECT_FALSE(fs::exists(data("recent.json")));
}

TEST_F(Terakhir, ConcurrentRecordingsLoseNone) {
    constexpr int N = 40;
    ASSERT_TRUE(dua_anak({KAVRENO_ANAK, "terakhir", "A", std::to_string(N)},
                         {KAVRENO_ANAK, "terakhir", "B", std::to_string(N)}));
    // The list is always the newest recordings of both processes: what is left of each
    // is an unbroken run, newest first, that starts with its last recording.
    const auto daftar = p::terakhir();
    // Of 80 recordings only 8 survive, so the test cannot look for each one and checks for gaps in
    // what is left.
    ASSERT_EQ(daftar.size(), 8u);
    std::map<char, std::vector<int>> nomor;
    for (const auto& e : daftar) {
        // An entry is "/p/", the tag letter at index 3, one separator and the number from index 5
        // on.
        ASSERT_EQ(e.substr(0, 3), "/p/");
        nomor[e[3]].push_back(std::stoi(e.substr(5)));
    }
    // Only tags still in the list are checked: a process that finished early may have been pushed
    // out by the other. For those present, the first number must be 39 and each next one lower by
    // one.
    for (const auto& [tag, n] : nomor) {
        EXPECT_EQ(n.front(), N - 1) << tag;
        for (std::size_t k = 1; k < n.size(); ++k) EXPECT_EQ(n[k], n[k - 1] - 1) << tag << ": a recording was lost";
    }
    EXPECT_EQ(isi_data(), (std::vector<std::string>{"recent.json", "recent.json.lock"}));
}
