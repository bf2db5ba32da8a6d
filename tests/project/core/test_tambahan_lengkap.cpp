// What completion would add to a read project's stages and analyses, counted before it is
// done: never more than the saved file of the completed project holds, and a file that
// would grow past what Kavreno opens is refused by the reader with its sentence.
#include "project/core/berkas_proyek.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tambahan_lengkap.hpp"
#include "project/folder_uji.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

using namespace kavreno::project;

namespace {

std::uint64_t tambahan(const Json& d) { return tambahan_lengkap(d, new_project()); }

// The length of the file that saving the completed document writes.
std::uint64_t disimpan(Json d) {
    lengkapi(d);
    return teks_proyek(d).size();
}

// {"format": "kavreno", <kunci>: [{}, {}, ...]} with n empty records.
Json kosong(const char* kunci, int n) {
    Json d = {{"format", "kavreno"}, {kunci, Json::array()}};
    for (int i = 0; i < n; ++i) d[kunci].push_back(Json::object());
    return d;
}

}  // namespace

// Each empty stage or analysis beyond the one that saving replaces by the top level is
// counted alike, and a document that completion cannot walk counts without failing.
TEST(TambahanLengkap, EveryEmptyStageAndAnalysisCountsAlike) {
    for (const char* kunci : {"stages", "analyses"}) {
        EXPECT_EQ(tambahan(kosong(kunci, 1)), 0u) << kunci;
        const std::uint64_t satu = tambahan(kosong(kunci, 2));
        // A whole stage entry, or a whole analysis record, of compact text.
        EXPECT_GT(satu, kunci == std::string("stages") ? 1000u : 500u) << kunci;
        EXPECT_EQ(tambahan(kosong(kunci, 1001)), 1000 * satu) << kunci;
        // What the saved file of the completed project gains by 50 more, less only the commas.
        const std::uint64_t tumbuh = disimpan(kosong(kunci, 51)) - disimpan(kosong(kunci, 1));
        EXPECT_LE(50 * satu, tumbuh) << kunci;
        EXPECT_GE(50 * satu * 10, tumbuh * 8) << kunci << ": " << 50 * satu << " of " << tumbuh;
    }
    EXPECT_EQ(tambahan(baca_json("{\"stages\": [1, \"x\", null, {\"analyses\": 5, \"assign\": {}}], "
                                 "\"analyses\": [3, []], \"analysis\": null}")),
              0u);
    EXPECT_EQ(tambahan(baca_json("[{}, {}]")), 0u);
}

// The count never exceeds what the saved file of the completed project gains, whatever the
// entries lack; a file Kavreno wrote itself gains nothing.
TEST(TambahanLengkap, NeverMoreThanTheSavedFileHolds) {
    const char* kasus[] = {
        "{\"format\": \"kavreno\", \"stages\": [{}, {}, {}]}",
        "{\"format\": \"kavreno\", \"analyses\": [{}, {\"method\": \"spencer\"}, {}]}",
        // Old keys that completion removes after copying (cavitation, turn), partial records,
        // entries with and without their own analysis, a long assignment fitted on saving.
        "{\"format\": \"kavreno\", \"loads\": {\"cavitation\": true, \"kh\": 0.1},"
        " \"assign\": [\"a\", \"b\", \"c\", \"d\", \"e\", \"f\"],"
        " \"analysis\": {\"random\": {\"turn\": 30.0}, \"restrictions\": [{}]},"
        " \"stages\": [{\"water\": {}, \"analysis\": {\"random\": {\"turn\": 1}}}, {\"analyses\": [{}, {\"method\": "
        "\"x\"}]}, {\"loads\": {\"cavitation\": false}}, {\"analysis\": {}}, {\"analysis_no\": 3}],"
        " \"analyses\": [{\"random\": {\"turn\": 2}}, {}]}",
    };
    for (const char* t : kasus) {
        const Json d = baca_json(t);
        const std::uint64_t u = tambahan(d);
        EXPECT_GT(u, 0u) << t;
        EXPECT_LE(u, disimpan(d)) << t;
        EXPECT_NO_THROW(load_project("p.kvrno", t)) << t;
    }
    for (const char* contoh : {"slope.kvrno", "water.kvrno"}) {
        const std::string teks =
            kavreno::test::baca_teks((std::filesystem::path(KAVRENO_CONTOH) / contoh).string());
        EXPECT_EQ(tambahan(baca_json(teks)), 0u) << contoh;
    }
    const Json lama = baca_json(kavreno::test::baca_teks(KAVRENO_DATA_UJI "/old_layout.kvrno"));
    EXPECT_LE(tambahan(lama), disimpan(lama));
}

// Stages whose top-level water holds 100 kB: the most stages whose copies stay within
// 20 MB open (with a sentence where the completed project is too large for a save); one more
// is refused before anything is copied, with a sentence that tells the least size, and its
// completed project would indeed make a file too large to open.
TEST(TambahanLengkap, TheReaderRefusesOneStageBeyondTwentyMegabytes) {
    const auto proyek = [](std::uint64_t n) {
        Json d = kosong("stages", static_cast<int>(n));
        d["water"] = {{"note", std::string(100'000, 'w')}};
        return d;
    };
    const std::uint64_t satu = tambahan(proyek(2));
    const std::uint64_t n = MAX_DATA_BYTES / satu + 1;  // n - 1 copies fit, n do not
    ASSERT_LE(tambahan(proyek(n)), MAX_DATA_BYTES);
    ASSERT_GT(tambahan(proyek(n + 1)), MAX_DATA_BYTES);

    // The least growth fits, but the completed project would still make a file, even on one
    // line, that no save could write: the file opens all the same, and says so with what makes
    // it big.
    Json cukup = load_project("fits.kvrno", tulis_json(proyek(n)));
    const std::optional<std::string> t = ambil_catatan_buka(cukup);
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(t->starts_with("fits.kvrno opened, but it cannot be saved as it is: the project would make a file of "))
        << *t;
    EXPECT_NE(t->find("; most of it is the water lines ("), std::string::npos) << *t;
    EXPECT_TRUE(t->ends_with(" bytes, kept in each of the " + std::to_string(n) +
                             " stages). Make it smaller (delete stages or rows) before saving."))
        << *t;
    EXPECT_EQ(cukup["stages"].size(), n);
    // Half as many copies are opened and saved.
    Json d = load_project("less.kvrno", tulis_json(proyek(n / 2)));
    EXPECT_FALSE(ambil_catatan_buka(d).has_value());
    EXPECT_EQ(d["stages"].size(), n / 2);
    EXPECT_LE(teks_proyek(d).size(), MAX_DATA_BYTES);
    const Json besar = proyek(n + 1);
    try {
        load_project("big.kvrno", tulis_json(besar));
        ADD_FAILURE() << "read";
    } catch (const kavreno::UserError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "big.kvrno cannot be opened: completing its stages and analyses with the settings they leave out "
                  "would make a project file of at least " +
                      std::to_string(tambahan(besar)) +
                      " bytes, more than the 20000000 bytes (20 MB) that Kavreno opens.");
    }
    EXPECT_GT(disimpan(besar), MAX_DATA_BYTES);
}

namespace {

// The lists whose rows completion fills in setting by setting, each with the place of its
// list in the document.
struct Keluarga {
    const char* bagian;  // the top-level record that holds the list
    const char* daftar;
};
const Keluarga KELUARGA[] = {
    {"reinforcement", "piles"},   {"reinforcement", "nails"},      {"reinforcement", "anchors"},
    {"reinforcement", "geotextiles"}, {"loads", "surcharges"},      {"analysis", "restrictions"},
};

// A project of `baris` empty rows of one family and `tahap` empty stages.
Json baris_kosong(const Keluarga& k, int baris, int tahap) {
    Json d = kosong("stages", tahap);
    Json& daftar = d[k.bagian][k.daftar] = Json::array();
    for (int i = 0; i < baris; ++i) daftar.push_back(Json::object());
    if (tahap == 0) d.erase("stages");
    return d;
}

}  // namespace

// Empty rows are counted as completion leaves them (ten settings on a pile, eight on a
// surcharge, a deflection on a restriction), in every stage entry that receives a copy of
// them: each stage more is counted as most of what it adds to the saved file and never more,
// and the rows of the top level itself count once.
TEST(TambahanLengkap, EmptyRowsCountAsCompletionLeavesThem) {
    for (const Keluarga& k : KELUARGA) {
        SCOPED_TRACE(std::string(k.bagian) + "." + k.daftar);
        const Json dua = baris_kosong(k, 40, 2), tiga = baris_kosong(k, 40, 3);
        const std::uint64_t satu_tahap = tambahan(tiga) - tambahan(dua);
        const std::uint64_t tumbuh = disimpan(tiga) - disimpan(dua);
        EXPECT_LE(satu_tahap, tumbuh);
        EXPECT_GE(satu_tahap * 10, tumbuh * 8) << satu_tahap << " of " << tumbuh;
        // The top level's own rows, with no stage to copy them into.
        const std::uint64_t atas = tambahan(baris_kosong(k, 80, 0)) - tambahan(baris_kosong(k, 40, 0));
        EXPECT_GT(atas, 40u * 12) << atas;
        EXPECT_LE(atas, disimpan(baris_kosong(k, 80, 0)) - disimpan(baris_kosong(k, 40, 0)));
    }
}

// 6,000 empty piles and 354 empty stages, 25 kB that completion would make hundreds of
// megabytes: refused by the count, before anything is copied.
TEST(TambahanLengkap, EmptyPilesInEveryStageAreRefusedBeforeTheCopy) {
    OpsiTulis rapat;
    rapat.indent = -1;
    const std::string isi = tulis_json(baris_kosong(KELUARGA[0], 6'000, 354), rapat);
    ASSERT_LT(isi.size(), 30'000u);
    try {
        load_project("piles.kvrno", isi);
        ADD_FAILURE() << "read";
    } catch (const kavreno::UserError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with(
            "piles.kvrno cannot be opened: completing its stages and analyses with the settings they leave out "
            "would make a project file of at least "))
            << e.what();
    }
}
