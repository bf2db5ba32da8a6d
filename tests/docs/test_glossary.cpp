// The glossary of the code's words names every folder under src/ and every library that the
// sources build, so that a newcomer finds each of them explained.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string baca(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The folders below a source root ("ui/live/": relative, "/"-separated, a trailing "/") and
// the libraries that its CMakeLists.txt files declare with add_library, both sorted.
struct Sumber {
    std::vector<std::string> folder;
    std::vector<std::string> pustaka;
};

Sumber pindai_sumber(const fs::path& akar) {
    static const std::regex komentar("#[^\n]*");
    static const std::regex add_library(R"(add_library\s*\(\s*([A-Za-z0-9_.+-]+))", std::regex::icase);
    Sumber s;
    for (const auto& e : fs::recursive_directory_iterator(akar)) {
        if (e.is_directory()) {
            s.folder.push_back(fs::relative(e.path(), akar).generic_string() + "/");
        } else if (e.path().filename() == "CMakeLists.txt") {
            const std::string teks = std::regex_replace(baca(e.path()), komentar, "");
            for (std::sregex_iterator m(teks.begin(), teks.end(), add_library), akhir; m != akhir; ++m)
                s.pustaka.push_back((*m)[1].str());
        }
    }
    std::sort(s.folder.begin(), s.folder.end());
    std::sort(s.pustaka.begin(), s.pustaka.end());
    return s;
}

// Every folder and library that the glossary does not name in backticks (`ui/live/`,
// `kavreno_live`), folders first.
std::vector<std::string> tak_disebut(const std::string& glosarium, const Sumber& s) {
    std::vector<std::string> hilang;
    for (const auto* daftar : {&s.folder, &s.pustaka})
        for (const std::string& nama : *daftar)
            if (glosarium.find("`" + nama + "`") == std::string::npos) hilang.push_back(nama);
    return hilang;
}

std::string gabung(const std::vector<std::string>& v) {
    std::string r;
    for (const std::string& x : v) r += (r.empty() ? "" : ", ") + x;
    return r;
}

class FolderSumber : public ::testing::Test {
protected:
    void SetUp() override {
        akar_ = fs::temp_directory_path() / ("kavreno-glosarium-" + std::to_string(::getpid()));
        fs::remove_all(akar_);
        fs::create_directories(akar_);
    }
    void TearDown() override { fs::remove_all(akar_); }
    void tulis(const std::string& jalur, const std::string& isi) {
        fs::create_directories((akar_ / jalur).parent_path());
        std::ofstream(akar_ / jalur, std::ios::binary) << isi;
    }
    fs::path akar_;
};

}  // namespace

TEST(Glossary, NamesEveryFolderAndLibraryOfTheSources) {
    const std::string glosarium = baca(KAVRENO_GLOSSARY);
    const Sumber s = pindai_sumber(KAVRENO_SRC);
    ASSERT_FALSE(glosarium.empty()) << KAVRENO_GLOSSARY;
    ASSERT_FALSE(s.folder.empty());
    ASSERT_FALSE(s.pustaka.empty());
    const std::vector<std::string> hilang = tak_disebut(glosarium, s);
    EXPECT_TRUE(hilang.empty()) << "docs/GLOSSARY.md does not name: " << gabung(hilang);
}

// The same check on the real glossary fails, naming the folder, when the folder's line is gone.
TEST(Glossary, ALeftOutFolderIsNamed) {
    std::string glosarium = baca(KAVRENO_GLOSSARY);
    const Sumber s = pindai_sumber(KAVRENO_SRC);
    ASSERT_FALSE(s.folder.empty());
    for (const std::string& folder : {s.folder.front(), s.folder.back()}) {
        SCOPED_TRACE(folder);
        std::string tanpa = glosarium;
        const std::string tanda = "`" + folder + "`";
        for (auto i = tanpa.find(tanda); i != std::string::npos; i = tanpa.find(tanda, i)) tanpa.erase(i, tanda.size());
        EXPECT_EQ(tak_disebut(tanpa, s), std::vector<std::string>{folder});
    }
}

// Folders at every level and libraries declared in any letter case count; a commented-out
// add_library and a name without backticks do not.
TEST_F(FolderSumber, EveryLevelAndEveryLibraryIsLookedFor) {
    tulis("a/CMakeLists.txt", "add_library(kavreno_a STATIC a.cpp)\n# add_library(kavreno_lama STATIC x.cpp)\n");
    tulis("a/b/d/x.hpp", "");
    tulis("c/CMakeLists.txt", "ADD_LIBRARY( kavreno_c STATIC c.cpp)\n");
    const Sumber s = pindai_sumber(akar_);
    EXPECT_EQ(s.folder, (std::vector<std::string>{"a/", "a/b/", "a/b/d/", "c/"}));
    EXPECT_EQ(s.pustaka, (std::vector<std::string>{"kavreno_a", "kavreno_c"}));
    const std::string glosarium = "- `a/` – `kavreno_a`: one\n- `a/b/d/` – three, kavreno_c\n";
    EXPECT_EQ(tak_disebut(glosarium, s), (std::vector<std::string>{"a/b/", "c/", "kavreno_c"}));
}
