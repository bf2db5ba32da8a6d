#include "cli/entry.hpp"
#include "engine/paralel.hpp"
#include "project/berkas.hpp"
#include "project/berkas_proyek.hpp"
#include "project/hitung.hpp"
#include "project/json_berkas.hpp"
#include "project/result_tables.hpp"
#include "project/proyek.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace kavreno;
namespace fs = std::filesystem;

namespace {

std::string baca(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Material ids are random: replace every id, wherever it is referred to, by its position.
project::Dok tanpa_id(project::Dok d) {
    std::map<std::string, std::string> ganti;
    for (std::size_t k = 0; k < d["materials"].size(); ++k)
        ganti[d["materials"][k]["id"].get<std::string>()] = "#" + std::to_string(k);
    std::function<void(project::Dok&)> jalan = [&](project::Dok& j) {
        if (j.is_string()) {
            if (auto it = ganti.find(j.get<std::string>()); it != ganti.end()) j = it->second;
        } else if (j.is_structured()) {
            for (auto& e : j) jalan(e);
        }
    };
    jalan(d);
    return d;
}

struct Folder {
    fs::path p;
    Folder() {
        p = fs::temp_directory_path() / ("kavreno-cli-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(p);
    }
    ~Folder() { fs::remove_all(p); }
};

}  // namespace

TEST(Opsi, Table) {
    using V = std::vector<std::string>;
    auto o = cli::parse_opsi(V{"--keep", "--ex", "water", "a.kvrno", "--out", "x.csv", "--out", "y.csv"});
    ASSERT_TRUE(o.opsi);
    EXPECT_TRUE(o.opsi->keep_going);
    EXPECT_EQ(o.opsi->example, "water");
    EXPECT_EQ(o.opsi->project, "a.kvrno");
    EXPECT_EQ(o.opsi->out, "y.csv");  // the last value of a repeated option
    o = cli::parse_opsi(V{"--batch", "a.kvrno", "b.txt", "--version"});
    ASSERT_TRUE(o.opsi);
    EXPECT_EQ(*o.opsi->batch, (V{"a.kvrno", "b.txt"}));
    EXPECT_TRUE(o.opsi->version);
    struct Kasus {
        V argumen;
        int kode;
    };
    const Kasus salah[] = {{{"--example", "rock"}, 2}, {{"--batch"}, 2}, {{"--mcp"}, 2},
                           {{"a", "b"}, 2},            {{"--s"}, 2},     {{"-h"}, 0},
                           {{"--help"}, 0}};
    for (const auto& k : salah) {
        const auto r = cli::parse_opsi(k.argumen);
        EXPECT_FALSE(r.opsi) << k.argumen.front();
        EXPECT_EQ(r.kode, k.kode) << k.argumen.front();
    }
}

TEST(Contoh, BundledExamplesMatchTheProgram) {
    for (const char* jenis : {"slope", "water"}) {
        const fs::path p = fs::path(KAVRENO_CONTOH) / (std::string(jenis) + ".kvrno");
        if (std::getenv("KAVRENO_TULIS_CONTOH")) project::save_project(project::example_project(jenis), p.string());
        ASSERT_TRUE(fs::exists(p)) << p;
        project::Dok contoh = project::example_project(jenis);
        project::lengkapi(contoh);  // a file is read back completed
        EXPECT_EQ(tanpa_id(project::load_project(p.string())), tanpa_id(contoh)) << jenis;
    }
}

TEST(CheckRun, ResultOrErrorFile) {
    Folder d;
    const std::string contoh = (fs::path(KAVRENO_CONTOH) / "slope.kvrno").string();
    const std::string hasil = (d.p / "r.json").string();
    ASSERT_EQ(cli::check_run({contoh, hasil}), 0);
    // The file holds exactly the result of running the project in this process, for a
    // single analysis and for a search.
    EXPECT_EQ(baca(hasil), project::json_hasil(project::run(project::load_project(contoh))));
    {
        project::Dok cari = project::load_project((fs::path(KAVRENO_CONTOH) / "water.kvrno").string());
        cari["analysis"]["mode"] = "optimization";
        const std::string p = (d.p / "cari.kvrno").string();
        project::save_project(cari, p);
        const std::string h = (d.p / "cari.json").string();
        ASSERT_EQ(cli::check_run({p, h}), 0);
        EXPECT_EQ(baca(h), project::json_hasil(project::run(project::load_project(p))));
    }
    EXPECT_FALSE(fs::exists(hasil + ".err"));
    // A missing project: exit 3, the message in the error file, the earlier result kept.
    EXPECT_EQ(cli::check_run({(d.p / "none.kvrno").string(), hasil}), 3);
    EXPECT_NE(baca(hasil + ".err").find("none.kvrno"), std::string::npos);
    EXPECT_FALSE(baca(hasil).empty());
    // A file of another program.
    project::tulis_aman((d.p / "x.kvrno").string(), "not json at all");
    const std::string h2 = (d.p / "r2").string();
    EXPECT_EQ(cli::check_run({(d.p / "x.kvrno").string(), h2}), 3);
    EXPECT_TRUE(fs::exists(h2 + ".err"));
    EXPECT_FALSE(fs::exists(h2));
}

TEST(Batch, EveryFailureIsARowStatus) {
    Folder d;
    const std::string contoh = (fs::path(KAVRENO_CONTOH) / "slope.kvrno").string();
    project::tulis_aman((d.p / "rusak.kvrno").string(), "{\"format\": \"kavreno\"");
    project::tulis_aman((d.p / "lain.json").string(), "{}");
    project::tulis_aman((d.p / "daftar.TXT").string(), "# projects\n\n" + contoh + "\n");
    cli::Opsi o;
    o.batch = std::vector<std::string>{contoh, (d.p / "rusak.kvrno").string(), (d.p / "hilang.kvrno").string(),
                                       (d.p / "lain.json").string(), (d.p / "daftar.TXT").string()};
    o.out = (d.p / "ringkas.csv").string();
    EXPECT_EQ(cli::batch_cli(o), 1);
    const std::string csv = baca(*o.out);
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF" "file,status,method,slip surface,analysis type,FS,verification,satisfactory,seconds,path", 0), 0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);  // header and five rows
    // Only good files: 0. A list of notes only: 0 and a header-only CSV.
    o.batch = std::vector<std::string>{contoh};
    EXPECT_EQ(cli::batch_cli(o), 0);
    project::tulis_aman((d.p / "kosong.txt").string(), "# nothing\n\n");
    o.batch = std::vector<std::string>{(d.p / "kosong.txt").string()};
    EXPECT_EQ(cli::batch_cli(o), 0);
    // A file list that is not one: 2, nothing analysed, no CSV written.
    project::tulis_aman((d.p / "biner.txt").string(), std::string("a\0b", 3));
    o.batch = std::vector<std::string>{contoh, (d.p / "biner.txt").string()};
    o.out = (d.p / "tidak.csv").string();
    EXPECT_EQ(cli::batch_cli(o), 2);
    EXPECT_FALSE(fs::exists(*o.out));
}

int main(int argc, char** argv) {
    if (engine::paralel::apakah_pekerja(argc, argv)) return engine::paralel::worker_main(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
