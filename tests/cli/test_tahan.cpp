// The real program against a full disk and a hostile MCP line: every writer keeps the old
// file when its output does not fit, and one batch line cannot take the machine's memory.
#include "project/folder_uji.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace {

struct Keluar {
    int kode = -1;
    std::string teks;   // standard output and error together
    long rss_kb = 0;    // the child's peak resident memory
};

// Runs the program in `folder` with its per-user files there, standard input from the
// file `masuk` (or nothing), standard output and error into one pipe (a pipe knows no
// file-size limit), and, when `batas` is not 0, a file-size limit of that many bytes with
// the limit's signal at its default, as `ulimit -f` or `prlimit --fsize` leave it: the
// program itself must keep that signal from killing it, so that a write past the limit
// fails as on a full disk.
Keluar jalankan(const fs::path& folder, const std::vector<std::string>& args, rlim_t batas = 0,
                const std::string& masuk = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        bool buang = false;
        for (const char* awal : {"TMPDIR=", "HOME=", "XDG_", "KAVRENO_"}) buang = buang || s.rfind(awal, 0) == 0;
        if (!buang) env.push_back(s);
    }
    for (const std::string& s : {"TMPDIR=" + folder.string(), "HOME=" + (folder / "home").string(),
                                 std::string("KAVRENO_UJI_RIWAYAT=1"), std::string("KAVRENO_MCP_HEADLESS=1"),
                                 std::string("QT_QPA_PLATFORM=offscreen")})
        env.push_back(s);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> salin = args;
    salin.insert(salin.begin(), KAVRENO_CLI);
    std::vector<char*> argv;
    for (std::string& s : salin) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string dari = masuk.empty() ? std::string("/dev/null") : masuk;
    const std::string cwd = folder.string();

    int pipa[2];
    if (::pipe2(pipa, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        const int in = ::open(dari.c_str(), O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(pipa[1], 1) < 0 || ::dup2(pipa[1], 2) < 0 || ::chdir(cwd.c_str()) != 0)
            ::_exit(125);
        if (batas != 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit r{};
            ::getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = batas;
            if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(125);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(126);
    }
    ::close(pipa[1]);
    Keluar k;
    char buf[65536];
    for (ssize_t n; (n = ::read(pipa[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        k.teks.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipa[0]);
    int st = 0;
    rusage ru{};
    if (pid > 0 && ::wait4(pid, &st, 0, &ru) == pid) {
        k.kode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        k.rss_kb = ru.ru_maxrss;
    }
    return k;
}

std::vector<std::string> nama_di(const fs::path& folder) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

// One writer: how the program is told to write `nama` in the current folder.
struct Penulis {
    const char* nama;
    std::vector<std::string> (*args)(const std::string& contoh, const std::string& nama);
};

std::vector<std::string> lewat_skrip(const std::string&, const std::string&) { return {"--script", "s.txt"}; }
std::vector<std::string> check_run(const std::string& contoh, const std::string& nama) {
    return {"--check-run", contoh, nama};
}
std::vector<std::string> batch(const std::string& contoh, const std::string& nama) {
    return {"--batch", contoh, "--out", nama};
}

class DiskPenuh : public kavreno::test::FolderUji, public ::testing::WithParamInterface<Penulis> {};
using Tahan = kavreno::test::FolderUji;
using Json = nlohmann::json;

}  // namespace

// A write that runs out of room part way (a file-size limit at half the output, as a
// nearly full disk): the old file stays byte for byte, the program passes on the operating
// system's message naming the file, ends with a status that is not 0, and leaves no
// temporary file.
TEST_P(DiskPenuh, OldFileIsKeptAndTheFailureIsTold) {
    const Penulis& w = GetParam();
    const std::string contoh = (fs::path(KAVRENO_CONTOH) / "slope.kvrno").string();
    fs::create_directory(dir / "home");
    fs::create_directory(dir / "out");
    const fs::path kerja = dir / "out";
    const auto skrip = [&](const std::string& nama) {
        const std::string perintah = std::string(w.nama).ends_with(".kvrno") ? "save" : "export";
        tulis((kerja / "s.txt").string(), "open '" + contoh + "'\nrun\n" + perintah + " " + nama + "\n");
    };
    // The whole output, written without a limit, tells how large it is.
    const std::string ukur = std::string("ukur") + fs::path(w.nama).extension().string();
    skrip(ukur);
    Keluar k = jalankan(kerja, w.args(contoh, ukur));
    ASSERT_EQ(k.kode, 0) << k.teks;
    const auto penuh = fs::file_size(kerja / ukur);
    ASSERT_GT(penuh, 64u);
    fs::remove(kerja / ukur);

    const std::string lama = "the previous file, which must survive\n";
    tulis((kerja / w.nama).string(), lama);
    skrip(w.nama);
    const auto sebelum = nama_di(kerja);
    k = jalankan(kerja, w.args(contoh, w.nama), penuh / 2);
    EXPECT_NE(k.kode, 0) << k.teks;
    EXPECT_EQ(baca((kerja / w.nama).string()), lama);
    // The operating system's own message, naming the user's file.
    const std::string kalimat = "File too large: " + std::string(w.nama);
    EXPECT_NE(k.teks.find(kalimat), std::string::npos) << k.teks;
    EXPECT_EQ(nama_di(kerja), sebelum);  // no temporary file, nothing else left behind
}

INSTANTIATE_TEST_SUITE_P(
    SetiapPenulis, DiskPenuh,
    ::testing::Values(Penulis{"r.pdf", lewat_skrip}, Penulis{"r.html", lewat_skrip}, Penulis{"r.docx", lewat_skrip},
                      Penulis{"r.xlsx", lewat_skrip}, Penulis{"p.kvrno", lewat_skrip}, Penulis{"h.json", lewat_skrip},
                      Penulis{"h.csv", lewat_skrip}, Penulis{"g.dxf", lewat_skrip}, Penulis{"g.xml", lewat_skrip},
                      Penulis{"g.ifc", lewat_skrip}, Penulis{"c.json", check_run}, Penulis{"b.csv", batch}),
    [](const ::testing::TestParamInfo<Penulis>& i) {
        std::string n = i.param.nama;
        for (char& c : n)
            if (c == '.') c = '_';
        return n + (i.param.args == check_run ? "_check_run" : i.param.args == batch ? "_batch" : "");
    });

// Writing a result onto a folder fails with a sentence and
// leaves no temporary file beside it.
TEST_F(Tahan, AResultOntoAFolderLeavesNothing) {
    const std::string contoh = (fs::path(KAVRENO_CONTOH) / "slope.kvrno").string();
    fs::create_directory(dir / "home");
    fs::create_directory(dir / "d.json");
    fs::create_directory(dir / "d.csv");
    Keluar k = jalankan(dir, {"--check-run", contoh, "d.json"});
    EXPECT_EQ(k.kode, 1);
    EXPECT_EQ(k.teks, "Cannot write d.json: d.json is a folder, not a regular file; give a file.\n");
    k = jalankan(dir, {"--batch", contoh, "--out", "d.csv"});
    EXPECT_EQ(k.kode, 1);
    EXPECT_NE(k.teks.find("Cannot write d.csv: d.csv is a folder, not a regular file; give a file.\n"), std::string::npos)
        << k.teks;
    for (const std::string& n : nama_di(dir)) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    EXPECT_TRUE(fs::is_empty(dir / "d.json"));
}

// One batch line of millions of empty messages is refused by counting, before anything is
// built: the server's memory grows by a small multiple of the line, not by hundreds.
TEST_F(Tahan, AHugeBatchLineIsRefusedWithinASmallMultipleOfItsSize) {
    fs::create_directory(dir / "home");
    tulis(jalur("kecil.jsonl"), "[{}]\n");
    std::string besar;
    const std::size_t butir = 10'000'000;
    besar.reserve(butir * 3 + 2);
    besar += '[';
    for (std::size_t i = 0; i < butir; ++i) besar += i ? ",{}" : "{}";
    besar += "]\n";
    tulis(jalur("besar.jsonl"), besar);
    const Keluar kecil = jalankan(dir, {"--mcp"}, 0, jalur("kecil.jsonl"));
    ASSERT_EQ(kecil.kode, 0) << kecil.teks;
    const Keluar k = jalankan(dir, {"--mcp"}, 0, jalur("besar.jsonl"));
    ASSERT_EQ(k.kode, 0) << k.teks.substr(0, 500);
    EXPECT_EQ(k.teks,
              "{\"jsonrpc\": \"2.0\", \"id\": null, \"error\": {\"code\": -32600, \"message\": \"Invalid Request: a batch "
              "holds at most 100 messages.\"}}\n");
    const long garis_kb = static_cast<long>(besar.size() / 1024);
    EXPECT_LT(k.rss_kb - kecil.rss_kb, 4 * garis_kb) << "peak " << k.rss_kb << " KB against " << kecil.rss_kb
                                                     << " KB for a line of " << garis_kb << " KB";
}

// A project file of a million empty soils (3 MB) is refused as damaged, as the first soil
// has no identifier, without first filling fourteen fields into every soil: the program's
// memory grows by the parsed file, a small multiple of its size, not by a gigabyte.
TEST_F(Tahan, AMillionEmptySoilsAreRefusedWithinASmallMultipleOfTheFile) {
    fs::create_directory(dir / "home");
    const std::string awal = "{\"format\": \"kavreno\", \"materials\": [";
    tulis(jalur("kecil.kvrno"), awal + "{}]}");
    std::string besar = awal;
    const std::size_t tanah = 1'000'000;
    besar.reserve(awal.size() + tanah * 3 + 2);
    for (std::size_t i = 0; i < tanah; ++i) besar += i ? ",{}" : "{}";
    besar += "]}";
    tulis(jalur("besar.kvrno"), besar);
    const Keluar kecil = jalankan(dir, {"--check-run", "kecil.kvrno", "k.json"});
    ASSERT_EQ(kecil.kode, 3) << kecil.teks;
    EXPECT_EQ(baca(jalur("k.json.err")), "kecil.kvrno is damaged and cannot be read (KeyError).");
    const Keluar k = jalankan(dir, {"--check-run", "besar.kvrno", "b.json"});
    ASSERT_EQ(k.kode, 3) << k.teks;
    EXPECT_EQ(baca(jalur("b.json.err")), "besar.kvrno is damaged and cannot be read (KeyError).");
    const long berkas_kb = static_cast<long>(besar.size() / 1024);
    EXPECT_LT(k.rss_kb - kecil.rss_kb, 50 * berkas_kb) << "peak " << k.rss_kb << " KB against " << kecil.rss_kb
                                                       << " KB for a file of " << berkas_kb << " KB";
}

// A project file of 100,000 empty stages (300 kB), or of 100,000 empty analyses, would grow
// by kilobytes a record when completed, gigabytes in memory. The check run and the command
// language's open refuse it with the sentence before anything is copied: the program's peak
// memory grows by a small multiple of the file, as for a file of one empty record.
TEST_F(Tahan, EmptyStagesAndAnalysesAreRefusedWithinASmallMultipleOfTheFile) {
    fs::create_directory(dir / "home");
    const auto proyek = [](const char* kunci, std::size_t n) {
        std::string isi = std::string("{\"format\": \"kavreno\", \"") + kunci + "\": [";
        isi.reserve(isi.size() + n * 3 + 2);
        for (std::size_t i = 0; i < n; ++i) isi += i ? ",{}" : "{}";
        return isi + "]}";
    };
    // The sentence, with the least size of the completed file (tens of megabytes) in its midst.
    const auto kalimat_benar = [](const std::string& teks) {
        const std::string awal =
            "besar.kvrno cannot be opened: completing its stages and analyses with the settings they leave out would "
            "make a project file of at least ";
        const std::string akhir = " bytes, more than the 20000000 bytes (20 MB) that Kavreno opens.";
        if (!teks.starts_with(awal) || !teks.ends_with(akhir)) return false;
        const std::string angka = teks.substr(awal.size(), teks.size() - awal.size() - akhir.size());
        std::uint64_t n = 0;
        const auto [ujung, galat] = std::from_chars(angka.data(), angka.data() + angka.size(), n);
        return galat == std::errc() && ujung == angka.data() + angka.size() && n > 20'000'000;
    };
    for (const char* kunci : {"stages", "analyses"}) {
        SCOPED_TRACE(kunci);
        tulis(jalur("kecil.kvrno"), proyek(kunci, 1));
        const std::string besar = proyek(kunci, 100'000);
        tulis(jalur("besar.kvrno"), besar);
        const long berkas_kb = static_cast<long>(besar.size() / 1024);

        fs::remove(jalur("b.json.err"));
        const Keluar kecil = jalankan(dir, {"--check-run", "kecil.kvrno", "k.json"});
        ASSERT_EQ(kecil.kode, 0) << kecil.teks;
        Keluar k = jalankan(dir, {"--check-run", "besar.kvrno", "b.json"});
        EXPECT_EQ(k.kode, 3) << k.teks;
        EXPECT_TRUE(kalimat_benar(baca(jalur("b.json.err")))) << baca(jalur("b.json.err"));
        EXPECT_LT(k.rss_kb - kecil.rss_kb, 50 * berkas_kb)
            << "check run: peak " << k.rss_kb << " KB against " << kecil.rss_kb << " KB for a file of " << berkas_kb
            << " KB";

        tulis(jalur("s.txt"), "open kecil.kvrno\n");
        const Keluar skrip_kecil = jalankan(dir, {"--script", "s.txt"});
        ASSERT_EQ(skrip_kecil.kode, 0) << skrip_kecil.teks;
        tulis(jalur("s.txt"), "open besar.kvrno\n");
        k = jalankan(dir, {"--script", "s.txt"});
        EXPECT_EQ(k.kode, 1) << k.teks;
        EXPECT_TRUE(k.teks.starts_with("> open besar.kvrno\n! ") && k.teks.ends_with("\n") &&
                    kalimat_benar(k.teks.substr(21, k.teks.size() - 22)))
            << k.teks;
        EXPECT_LT(k.rss_kb - skrip_kecil.rss_kb, 50 * berkas_kb) << "open: peak " << k.rss_kb << " KB against "
                                                                << skrip_kecil.rss_kb << " KB for a file of "
                                                                << berkas_kb << " KB";
    }
}

// Files of empty rows and empty stages (8 kB): completion fills every row with its settings
// (ten on a pile) and copies the rows into every stage, hundreds of megabytes. They are
// refused with the sentence by the count of what completion would write, before anything
// is copied: the check run's peak memory grows by a small multiple of the file.
TEST_F(Tahan, EmptyRowsInEveryStageAreRefusedWithinASmallMultipleOfTheFile) {
    fs::create_directory(dir / "home");
    struct Keluarga {
        const char* bagian;
        const char* daftar;
        std::size_t baris;
        std::size_t tahap;
    };
    const Keluarga keluarga[] = {
        {"reinforcement", "piles", 2'000, 600},   {"reinforcement", "nails", 2'000, 600},
        {"reinforcement", "anchors", 2'000, 600}, {"reinforcement", "geotextiles", 2'000, 600},
        {"loads", "surcharges", 2'000, 600},      {"analysis", "restrictions", 2'000, 400},
    };
    const auto kosong = [](std::size_t n) {
        std::string s;
        s.reserve(n * 3);
        for (std::size_t i = 0; i < n; ++i) s += i ? ",{}" : "{}";
        return s;
    };
    const auto proyek = [&](const Keluarga& k, std::size_t baris, std::size_t tahap) {
        return std::string("{\"format\": \"kavreno\", \"") + k.bagian + "\": {\"" + k.daftar + "\": [" + kosong(baris) +
               "]}, \"stages\": [" + kosong(tahap) + "]}";
    };
    for (const Keluarga& k : keluarga) {
        SCOPED_TRACE(std::string(k.bagian) + "." + k.daftar);
        tulis(jalur("kecil.kvrno"), proyek(k, 1, 1));
        const std::string besar = proyek(k, k.baris, k.tahap);
        tulis(jalur("besar.kvrno"), besar);
        const long berkas_kb = static_cast<long>(besar.size() / 1024);
        const Keluar kecil = jalankan(dir, {"--check-run", "kecil.kvrno", "k.json"});
        ASSERT_NE(kecil.kode, -1) << kecil.teks;
        fs::remove(jalur("b.json.err"));
        const Keluar b = jalankan(dir, {"--check-run", "besar.kvrno", "b.json"});
        EXPECT_EQ(b.kode, 3) << b.teks;
        EXPECT_TRUE(baca(jalur("b.json.err"))
                        .starts_with("besar.kvrno cannot be opened: completing its stages and analyses with the "
                                     "settings they leave out would make a project file of at least "))
            << baca(jalur("b.json.err"));
        EXPECT_LT(b.rss_kb - kecil.rss_kb, 50 * berkas_kb)
            << "peak " << b.rss_kb << " KB against " << kecil.rss_kb << " KB for a file of " << berkas_kb << " KB";
    }
}

// One tool call with an argument of 16 MB ("set info.name" with the value), then "show": both
// answers say the value whole (the text of "set", the text and data of "show", each in the
// text content and in the structured content), written out as they are formed, and the
// server's peak memory grows by a small multiple of the line: less than fourteen times (an
// answer first formed whole as text, then copied into its line, took twenty-five).
TEST_F(Tahan, AToolCallWithALongArgumentStaysWithinASmallMultipleOfIt) {
    fs::create_directory(dir / "home");
    const auto session = [&](const std::string& nama) {
        return "{\"jsonrpc\": \"2.0\", \"id\": 1, \"method\": \"initialize\", \"params\": {\"protocolVersion\": "
               "\"2025-06-18\", \"capabilities\": {}, \"clientInfo\": {\"name\": \"t\", \"version\": \"1\"}}}\n"
               "{\"jsonrpc\": \"2.0\", \"id\": 2, \"method\": \"tools/call\", \"params\": {\"name\": \"kavreno_command\", "
               "\"arguments\": {\"command\": \"set info.name " +
               nama +
               "\"}}}\n{\"jsonrpc\": \"2.0\", \"id\": 3, \"method\": \"tools/call\", \"params\": {\"name\": "
               "\"kavreno_command\", \"arguments\": {\"command\": \"show info.name\"}}}\n";
    };
    const std::size_t n = std::size_t(16) << 20;
    const std::string nilai(n, 'a');
    tulis(jalur("kecil.jsonl"), session("Dam"));
    const std::string besar = session(nilai);
    tulis(jalur("besar.jsonl"), besar);
    const Keluar kecil = jalankan(dir, {"--mcp"}, 0, jalur("kecil.jsonl"));
    ASSERT_EQ(kecil.kode, 0) << kecil.teks;
    const Keluar k = jalankan(dir, {"--mcp"}, 0, jalur("besar.jsonl"));
    ASSERT_EQ(k.kode, 0) << k.teks.substr(0, 500);
    std::vector<Json> jawab;
    for (std::size_t awal = 0, lf; (lf = k.teks.find('\n', awal)) != std::string::npos; awal = lf + 1)
        jawab.push_back(Json::parse(k.teks.substr(awal, lf - awal)));
    ASSERT_EQ(jawab.size(), 3u) << k.teks.substr(0, 500);
    std::size_t utuh = 0;
    const auto periksa = [&](const Json& hasil, const std::string& teks, const Json& data) {
        const Json isi = Json::parse(hasil.at("content").at(0).at("text").get<std::string>());
        for (const Json* j : {&isi, &hasil.at("structuredContent")}) {
            utuh += j->at("text") == teks;
            utuh += data.is_string() && j->at("data") == data;
        }
    };
    periksa(jawab[1].at("result"), "info.name = " + nilai, nullptr);
    periksa(jawab[2].at("result"), nilai, nilai);
    EXPECT_EQ(utuh, 6u);
    EXPECT_LT(k.teks.size(), 7 * besar.size());
    const long garis_kb = static_cast<long>(besar.size() / 1024);
    EXPECT_LT(k.rss_kb - kecil.rss_kb, 14 * garis_kb) << "peak " << k.rss_kb << " KB against " << kecil.rss_kb
                                                      << " KB for a line of " << garis_kb << " KB";
}

// A history line cut part way, by a file-size limit or by a writer that died in it, costs no
// other entry: the next process's entry stands on a line of its own, and `history` lists it
// after the whole entries before the cut.
TEST_F(Tahan, ACutHistoryLineLosesNoOtherEntry) {
    fs::create_directory(dir / "home");
    const fs::path riwayat = dir / "kavreno_uji_riwayat" / "command_history.jsonl";
    const auto skrip = [&](const std::string& baris, rlim_t batas = 0) {
        tulis(jalur("s.txt"), baris + "\n");
        return jalankan(dir, {"--script", "s.txt"}, batas);
    };
    for (const bool batas : {true, false}) {
        SCOPED_TRACE(batas ? "file-size limit" : "a line left without its end");
        fs::remove_all(dir / "kavreno_uji_riwayat");
        ASSERT_EQ(skrip("new slope").kode, 0);
        const std::string sebelum = baca(riwayat.string());
        ASSERT_TRUE(sebelum.ends_with("\n"));
        if (batas) {
            // 216 bytes left: the entry of a long name does not fit.
            (void)skrip("set info.name " + std::string(400, 'A'), sebelum.size() + 216);
            EXPECT_EQ(baca(riwayat.string()), sebelum);  // the cut line taken back
        } else {
            tulis(riwayat.string(), sebelum + "{\"t\": \"2026-12-18 10:00:00\", \"pid\": 7, \"src\": \"cli\", \"cmd\": \"se");
        }
        ASSERT_EQ(skrip("new water").kode, 0);
        const Keluar k = skrip("history");
        ASSERT_EQ(k.kode, 0) << k.teks;
        // The listed entries without their clocks: "    2  [CLI 10:00:00] new water" as "2 new water".
        std::vector<std::string> listed;
        std::size_t i = k.teks.find("> history\n");
        ASSERT_NE(i, std::string::npos) << k.teks;
        for (i += 10; i < k.teks.size();) {
            const std::size_t akhir = std::min(k.teks.find('\n', i), k.teks.size());
            const std::string baris = k.teks.substr(i, akhir - i);
            const std::size_t no = baris.find_first_not_of(' '), kurung = baris.find("] ");
            if (no != std::string::npos && kurung != std::string::npos)
                listed.push_back(baris.substr(no, baris.find(' ', no) - no) + " " + baris.substr(kurung + 2));
            else
                listed.push_back(baris);
            i = akhir + 1;
        }
        EXPECT_EQ(listed, (std::vector<std::string>{"1 new slope", "2 new water"})) << k.teks;
    }
}
