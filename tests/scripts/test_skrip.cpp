// scripts/fuzz.sh on stand-in fuzz targets: which names it runs and how it sums up each end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void tulis(const fs::path& p, const std::string& isi, bool jalan = false) {
    std::ofstream(p) << isi;
    if (jalan) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

std::string baca(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder with cmake and clang++ that build nothing, and a build folder whose fuzz targets
// print what libFuzzer prints at the end of a run and leave a mark that they ran.
class FuzzSh : public ::testing::Test {
protected:
    fs::path dir, bin, build;

    void SetUp() override {
        std::string pola = (fs::temp_directory_path() / "kavreno-fuzzsh-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pola.data()), nullptr);
        dir = pola;
        bin = dir / "bin";
        build = dir / "build";
        fs::create_directories(bin);
        fs::create_directories(build);
        for (const char* alat : {"cmake", "clang++"}) tulis(bin / alat, "#!/bin/sh\nexit 0\n", true);
        for (const fs::path& f : fs::directory_iterator(fs::path(KAVRENO_ROOT) / "fuzz")) {
            const std::string nama = f.filename().string();
            if (nama.rfind("fuzz_", 0) == 0 && f.extension() == ".cpp") target(f.stem().string(), 5, "", 0);
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A stand-in target that runs n inputs and ends with `summary` (none: a normal end) and
    // the exit code; the final statistics only when asked for, as libFuzzer does.
    void target(const std::string& nama, long n, const std::string& summary, int kode) {
        std::string s = "#!/bin/sh\ntouch '" + (dir / ("ran-" + nama)).string() + "'\n";
        s += "echo '#2\tINITED cov: 2 ft: 2 corp: 1/1b exec/s: 0 rss: 27Mb' >&2\n";
        if (summary.empty()) s += "echo 'Done " + std::to_string(n) + " runs in 1 second(s)' >&2\n";
        else s += "echo '==1== ERROR: " + summary + "' >&2\necho 'SUMMARY: " + summary + "' >&2\n";
        s += "for a; do [ \"$a\" = -print_final_stats=1 ] && echo 'stat::number_of_executed_units: " +
             std::to_string(n) + "' >&2; done\n";
        s += "exit " + std::to_string(kode) + "\n";
        tulis(build / nama, s, true);
    }

    struct Hasil {
        int kode;
        std::string out;
    };
    Hasil jalan(const std::string& targets) {
        const fs::path keluar = dir / "out.txt";
        const std::string cmd = "PATH='" + bin.string() + "':\"$PATH\" FUZZ_TARGETS='" + targets + "' bash '" +
                                KAVRENO_ROOT + "/scripts/fuzz.sh' 1 '" + build.string() + "' >'" + keluar.string() +
                                "' 2>&1";
        const int s = std::system(cmd.c_str());
        return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, baca(keluar)};
    }
    bool ran(const std::string& nama) const { return fs::exists(dir / ("ran-" + nama)); }
};

// A misspelt name runs nothing and fails the run, naming the name.
TEST_F(FuzzSh, ANameThatIsNoTargetFailsTheRun) {
    const Hasil h = jalan("fuzz_dfx");
    EXPECT_EQ(h.kode, 2) << h.out;
    EXPECT_NE(h.out.find("FUZZ_TARGETS names fuzz_dfx, which is no fuzz target"), std::string::npos) << h.out;
    EXPECT_FALSE(ran("fuzz_dxf"));
    const Hasil campur = jalan("fuzz_numeric fuzz_dfx");
    EXPECT_EQ(campur.kode, 2) << campur.out;
    EXPECT_FALSE(ran("fuzz_numeric"));
}

// A list of blanks names no target: it fails the run in words, nothing built or run, while an
// empty one runs every target.
TEST_F(FuzzSh, AListOfBlanksFailsTheRunInWords) {
    for (const char* leer : {"  ", "\t", " \n "}) {
        const Hasil h = jalan(leer);
        EXPECT_EQ(h.kode, 2) << h.out;
        EXPECT_NE(h.out.find("FUZZ_TARGETS holds only blanks and names no fuzz target"), std::string::npos) << h.out;
        EXPECT_EQ(h.out.find("No fault found"), std::string::npos) << h.out;
        EXPECT_FALSE(ran("fuzz_numeric"));
    }
    const Hasil semua = jalan("");
    EXPECT_EQ(semua.kode, 0) << semua.out;
    EXPECT_TRUE(ran("fuzz_numeric") && ran("fuzz_mcp")) << semua.out;
}

// A target stopped by an input past the time limit is a failure that says how many inputs
// it ran; a target that ends normally says its count and no fault.
TEST_F(FuzzSh, AStoppedTargetReportsTheInputsItRan) {
    target("fuzz_dxf", 458724, "libFuzzer: timeout", 70);
    target("fuzz_numeric", 12345, "", 0);
    const Hasil h = jalan("fuzz_dxf fuzz_numeric");
    EXPECT_EQ(h.kode, 1) << h.out;
    EXPECT_NE(h.out.find("\nfuzz_dxf: FAILED (status 70, libFuzzer: timeout, 458724 inputs run, "), std::string::npos)
        << h.out;
    EXPECT_NE(h.out.find("\nfuzz_numeric: 12345 inputs in "), std::string::npos) << h.out;
    EXPECT_NE(h.out.find("A fuzz target failed or ran nothing."), std::string::npos) << h.out;
    EXPECT_FALSE(ran("fuzz_mcp"));  // not named

    const Hasil baik = jalan("fuzz_numeric");
    EXPECT_EQ(baik.kode, 0) << baik.out;
    EXPECT_NE(baik.out.find("\nfuzz_numeric: 12345 inputs in "), std::string::npos) << baik.out;
}

}  // namespace
