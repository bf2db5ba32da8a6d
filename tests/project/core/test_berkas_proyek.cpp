#include "project/folder_uji.hpp"
#include "project/core/berkas.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_terkecil.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

using namespace kavreno::project;
using kavreno::OsError;
using kavreno::test::FolderUji;

namespace {

std::vector<std::string> kunci_dari(const Json& r) {
    std::vector<std::string> k;
    for (const auto& [n, v] : r.items()) k.push_back(n);
    return k;
}

}  // namespace

using BerkasProyek = FolderUji;

TEST_F(BerkasProyek, NewDocumentRoundTripsWithItsKeyOrder) {
    Json p = new_project();
    p["info"]["name"] = "Bendungan é γ³";
    p["_runtime"] = 1;                    // never written
    p["options"]["_kept"] = "below top";  // written
    p["loads"]["kh"] = std::nan("");
    const Json asli = p;
    const std::string f = jalur("slope.kvrno");
    save_project(p, f);
    EXPECT_EQ(tulis_json(p), tulis_json(asli));  // the caller's document is not synchronised
    EXPECT_FALSE(p.contains("stages"));

    const std::string teks = baca(f);
    EXPECT_EQ(teks.substr(0, 23), "{\n \"format\": \"kavreno\",");
    EXPECT_EQ(teks.back(), '}');
    EXPECT_NE(teks.find("\"name\": \"Bendungan é γ³\""), std::string::npos);
    EXPECT_NE(teks.find("\"kh\": NaN"), std::string::npos);
    EXPECT_EQ(teks.find("_runtime"), std::string::npos);

    const Json balik = load_project(f);
    Json harap = asli;
    harap.erase("_runtime");
    sinkron_tahap(harap);
    // NaN never equals itself; compare the texts, which hold every kind and the order.
    EXPECT_EQ(tulis_json(balik), tulis_json(harap));
    EXPECT_EQ(kunci_dari(balik), kunci_dari(harap));
    EXPECT_TRUE(std::isnan(balik["loads"]["kh"].get<double>()));

    save_project(balik, jalur("again.kvrno"));
    EXPECT_EQ(baca(jalur("again.kvrno")), teks);
    Json sekali_lagi = balik;
    lengkapi(sekali_lagi);
    // Completion of a complete document changes nothing.
    EXPECT_EQ(tulis_json(sekali_lagi), tulis_json(balik));
}

TEST_F(BerkasProyek, DrawingSetBeforeTheFirstSaveComesBeforeTheStageKeys) {
    Json p = new_project();
    p["drawing"] = Json{{"hatching", true}};
    save_project(p, jalur("d.kvrno"));
    const auto k = kunci_dari(load_project(jalur("d.kvrno")));
    EXPECT_EQ(std::vector<std::string>(k.begin() + 18, k.end()),
              (std::vector<std::string>{"drawing", "analyses", "analysis_no", "stages", "stage"}));
}

TEST_F(BerkasProyek, ExampleKeepsTheFreeInterfaceForm) {
    const Json e = example_project("water");
    save_project(e, jalur("ex.kvrno"));
    const Json b = load_project(jalur("ex.kvrno"));
    EXPECT_EQ(kunci_dari(b)[4], "geometry");
    EXPECT_FALSE(b["geometry"].contains("base"));
    EXPECT_EQ(b["geometry"], e["geometry"]);
    EXPECT_EQ(b["water"], e["water"]);
}

TEST_F(BerkasProyek, SavingTwiceAndFailedSavesKeepOneGoodFile) {
    const std::string f = jalur("slope.kvrno");
    Json p = new_project();
    save_project(p, f);
    p["info"]["name"] = "second";
    save_project(p, f);
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});
    EXPECT_EQ(load_project(f)["info"]["name"], "second");

    const std::string sebelum = baca(f);
    Json rusak = p;
    rusak["info"]["name"] = "bad \xC3 byte";
    EXPECT_THROW(save_project(rusak, f), kavreno::TypeError);
    rusak = p;
    rusak["materials"] = nullptr;  // cannot be synchronised
    EXPECT_THROW(save_project(rusak, f), kavreno::TypeError);
    EXPECT_EQ(baca(f), sebelum);
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});

    try {
        save_project(p, jalur("missing/slope.kvrno"));
        FAIL();
    } catch (const OsError& e) {
        EXPECT_EQ(std::string(e.what()), "The folder " + jalur("missing") + " does not exist.");
    }
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});
}

// A project whose file would be larger than the reader opens, even on one line, is not
// saved: the sentence says why and names the bulk, the previous file stays byte for byte and
// nothing else is left in the folder. A file of exactly the limit is written and opens again,
// in the usual layout and on one line alike.
TEST_F(BerkasProyek, NoFileIsWrittenThatTheReaderWouldRefuse) {
    const std::string f = jalur("big.kvrno");
    const std::string lama = "the previous save\n";
    tulis(f, lama);

    Json banyak = new_project();
    for (int i = 0; i < 70001; ++i) banyak["materials"].push_back(material("Soil " + std::to_string(i + 2)));
    const std::uint64_t ukuran = teks_proyek(banyak).size();
    ASSERT_GT(ukuran, MAX_DATA_BYTES);
    const std::optional<UkuranBerkas> besar = terlalu_besar(banyak);
    ASSERT_TRUE(besar.has_value());
    EXPECT_EQ(besar->byte, ukuran);
    const Json sebelum = banyak;
    try {
        save_project(banyak, f);
        FAIL() << "saved a file of " << ukuran << " bytes";
    } catch (const OsError& e) {
        const std::string t = e.what();
        const std::string awal = f + " was not saved: the project would make a file of " + std::to_string(ukuran) +
                                 " bytes even written without indentation, more than the 20000000 bytes (20 MB) "
                                 "that Kavreno opens; most of it is the soils (";
        EXPECT_TRUE(t.starts_with(awal)) << t;
        EXPECT_TRUE(t.ends_with(" bytes). Make it smaller and save again; the previous file is kept.")) << t;
    }
    EXPECT_EQ(banyak, sebelum);
    EXPECT_EQ(baca(f), lama);
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"big.kvrno"});

    // The project's name padded so that its usual file holds exactly the limit, then one byte
    // more: that one is written on one line instead.
    Json p = new_project();
    const std::string nama = kunci(kunci(p, "info"), "name").get<std::string>();
    p["info"]["name"] = nama + std::string(MAX_DATA_BYTES - teks_proyek(p).size(), 'x');
    ASSERT_EQ(teks_proyek(p).size(), MAX_DATA_BYTES);
    save_project(p, f);
    EXPECT_EQ(ukuran_berkas(f), MAX_DATA_BYTES);
    EXPECT_EQ(baca(f).substr(0, 3), "{\n ");
    EXPECT_EQ(load_project(f)["info"]["name"], p["info"]["name"]);
    p["info"]["name"] = p["info"]["name"].get<std::string>() + "x";
    save_project(p, f);
    EXPECT_LT(ukuran_berkas(f), MAX_DATA_BYTES);
    EXPECT_EQ(baca(f).find('\n'), std::string::npos);
    EXPECT_EQ(load_project(f)["info"]["name"], p["info"]["name"]);
    // On one line, exactly the limit, then one byte more: refused.
    p["info"]["name"] = p["info"]["name"].get<std::string>() + std::string(MAX_DATA_BYTES - teks_proyek(p).size(), 'x');
    ASSERT_EQ(teks_proyek(p).size(), MAX_DATA_BYTES);
    save_project(p, f);
    EXPECT_EQ(ukuran_berkas(f), MAX_DATA_BYTES);
    EXPECT_EQ(load_project(f)["info"]["name"], p["info"]["name"]);
    const std::string tepat = baca(f);
    p["info"]["name"] = p["info"]["name"].get<std::string>() + "x";
    EXPECT_THROW(save_project(p, f), OsError);
    EXPECT_EQ(baca(f), tepat);
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"big.kvrno"});
}

// A file written compactly by another tool, whose usual indented layout would pass what the
// reader opens (62,000 anchors; 300,000 guide lines; 2,100 surcharges in 40 stages that hold
// only a name and are filled with copies at open): it opens, is saved on one line within the
// limit, opens again as it was, and a second save writes the same bytes.
TEST_F(BerkasProyek, AFileTooLargeIndentedIsSavedOnOneLineAndOpensAgain) {
    const auto anker = [] {
        Json p = example_project("slope");
        Json& a = p["reinforcement"]["anchors"];
        for (int i = 0; i < 62'000; ++i)
            a.push_back(Json{{"x", 10.0 + (i % 100) * 0.125}, {"y", 2.0}, {"length", 8.0}, {"root", 4.0},
                             {"angle", 15.0}, {"spacing", 2.0}, {"force", 100.0}, {"direction", "auto"}});
        return p;
    };
    const auto panduan = [] {
        Json p = example_project("slope");
        Json& g = p["guides"];
        for (int i = 0; i < 300'000; ++i) {
            const double x = (i % 4000) * 0.25;
            g.push_back(Json::array({Json::array({x, 1.5}), Json::array({x + 0.5, 2.25})}));
        }
        return p;
    };
    const auto tahap_nama = [] {
        Json p = Json::object();
        p["format"] = "kavreno";
        Json& s = p["loads"]["surcharges"];
        for (int i = 0; i < 2'100; ++i)
            s.push_back(Json{{"type", "strip"}, {"x1", 30.0 + (i % 20) * 0.5}, {"x2", 40.0}, {"q", 10.0}});
        Json& st = p["stages"];
        for (int i = 0; i < 40; ++i) st.push_back(Json{{"name", "Stage " + std::to_string(i + 1)}});
        return p;
    };
    struct Kasus {
        const char* nama;
        Json mentah;
    };
    const auto disinkron = [](Json d) { return sinkron_tahap(d); };
    for (Kasus k : {Kasus{"anchors", anker()}, Kasus{"guides", panduan()}, Kasus{"stages", tahap_nama()}}) {
        SCOPED_TRACE(k.nama);
        OpsiTulis padat;
        padat.indent = -1;
        const std::string masuk = jalur(std::string(k.nama) + ".kvrno");
        tulis(masuk, tulis_json(k.mentah, padat));
        const Json p = load_project(masuk);
        const std::string biasa = tulis_json(disinkron(p), OpsiTulis{});
        ASSERT_GT(biasa.size(), MAX_DATA_BYTES);

        const std::string f = jalur(std::string(k.nama) + "-saved.kvrno");
        save_project(p, f);
        const std::string pertama = baca(f);
        EXPECT_LE(pertama.size(), MAX_DATA_BYTES);
        EXPECT_EQ(pertama.find('\n'), std::string::npos);
        const Json balik = load_project(f);
        EXPECT_EQ(tulis_json(balik), tulis_json(disinkron(p)));
        save_project(balik, f);
        EXPECT_EQ(baca(f), pertama);
    }
}

namespace {

// What a save writes of a completed project on one line: its synchronised copy without a
// blank after "," or ":".
std::string terkecil(Json d) {
    sinkron_tahap(d);
    OpsiTulis o;
    o.garis_bawah = KunciGarisBawah::Atas;
    return tulis_json_terkecil(d, o);
}

}  // namespace

// A file written on one line without blanks by another tool (or by this program) whose bulk
// is anchors or guide lines, 17.9 MB and exactly 20,000,000 bytes: it opens, is saved on one
// line as it was written, opens again and saves the same bytes; no file of at most the limit
// is refused for the size its save would have. The one-line layout is the smallest text: no
// blank after "," or ":".
TEST_F(BerkasProyek, AFileWithoutBlanksUpToTheLimitOpensAndSavesAsItWasWritten) {
    // One anchor row as the program completes it, and one guide line.
    Json satu = example_project("slope");
    satu["reinforcement"]["anchors"].push_back(Json{{"x", 12.5}, {"y", 2.0}, {"length", 8.0}, {"root", 4.0},
                                                    {"angle", 15.0}, {"spacing", 2.0}, {"force", 100.0}});
    const Json anker = load_project("a.kvrno", teks_proyek(satu))["reinforcement"]["anchors"][0];
    const Json garis = Json::array({Json::array({12.5, 1.5}), Json::array({13.0, 2.25})});
    struct Kasus {
        const char* bulk;
        std::uint64_t byte;
    };
    const Kasus kasus[] = {{"anchors", 17'999'719}, {"anchors", MAX_DATA_BYTES}, {"guides", 17'900'000},
                           {"guides", MAX_DATA_BYTES}};
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(std::string(k.bulk) + " " + std::to_string(k.byte));
        Json p = load_project("p.kvrno", teks_proyek(example_project("slope")));
        Json& daftar = k.bulk == std::string("anchors") ? p["reinforcement"]["anchors"] : p["guides"];
        const Json& baris = k.bulk == std::string("anchors") ? anker : garis;
        daftar.push_back(baris);
        const std::uint64_t awal = terkecil(p).size();
        daftar.push_back(baris);
        const std::uint64_t per = terkecil(p).size() - awal;
        daftar.erase(daftar.end() - 1);
        for (std::uint64_t i = 0; i < (k.byte - awal) / per; ++i) daftar.push_back(baris);
        p["info"]["name"] = p["info"]["name"].get<std::string>() + std::string(k.byte - terkecil(p).size(), 'n');
        const std::string isi = terkecil(p);
        ASSERT_EQ(isi.size(), k.byte);
        Json disinkron = p;
        sinkron_tahap(disinkron);
        ASSERT_GT(tulis_json(disinkron, OpsiTulis{}).size(), MAX_DATA_BYTES);  // indented it would not fit
        EXPECT_EQ(isi.find(", "), std::string::npos);
        const std::string f = jalur("big.kvrno");
        tulis(f, isi);
        Json d = load_project(f);
        EXPECT_FALSE(ambil_catatan_buka(d).has_value());
        save_project(d, f);
        EXPECT_TRUE(baca(f) == isi) << "the first save changed the file";
        const Json lagi = load_project(f);
        save_project(lagi, jalur("again.kvrno"));
        EXPECT_TRUE(baca(jalur("again.kvrno")) == isi) << "the second save differs";
        std::filesystem::remove(jalur("again.kvrno"));
    }
}

// A file of stages that hold only a name, which completion fills with copies of the top
// level's stage data (a 1 MB water record here, beside 6 MB of notes): the file is 7 MB, its
// completed project too large for any save even on one line. It opens, and says so with what
// makes it big; its save is refused in words and the old file kept; an edit that makes it
// smaller is taken, one that makes it larger refused in the words of every edit.
TEST_F(BerkasProyek, StagesThatHoldOnlyANameOpenAndTheSaveIsRefusedInWords) {
    Json mentah = {{"format", "kavreno"},
                   {"notes", std::string(6'000'000, 'n')},
                   {"water", {{"note", std::string(1'000'000, 'w')}}},
                   {"stages", Json::array()}};
    for (int i = 0; i < 16; ++i) mentah["stages"].push_back(Json{{"name", "Stage " + std::to_string(i + 1)}});
    const std::string f = jalur("names.kvrno");
    tulis(f, tulis_json(mentah));
    ASSERT_LT(ukuran_berkas(f), 7'100'000u);
    Json d = load_project(f);
    const std::optional<std::string> catatan = ambil_catatan_buka(d);
    ASSERT_TRUE(catatan.has_value());
    const std::optional<UkuranBerkas> besar = terlalu_besar(d);
    ASSERT_TRUE(besar.has_value());
    EXPECT_EQ(*catatan, "names.kvrno opened, but it cannot be saved as it is: " + besar->alasan +
                            ". Make it smaller (delete stages or rows) before saving.");
    EXPECT_TRUE(besar->alasan.starts_with("the project would make a file of ")) << besar->alasan;
    EXPECT_TRUE(besar->alasan.ends_with(" bytes, kept in each of the 16 stages)")) << besar->alasan;
    EXPECT_NE(besar->alasan.find("; most of it is the water lines ("), std::string::npos) << besar->alasan;
    EXPECT_EQ(d["stages"].size(), 16u);

    const std::string lama = baca(f);
    try {
        save_project(d, f);
        ADD_FAILURE() << "saved";
    } catch (const OsError& e) {
        EXPECT_EQ(std::string(e.what()), f + " was not saved: " + besar->alasan +
                                             ". Make it smaller and save again; the previous file is kept.");
    }
    EXPECT_TRUE(baca(f) == lama);
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"names.kvrno"});

    // Fewer stages, still too large: taken. One more: refused.
    Json kecil = d;
    kecil["stages"].erase(kecil["stages"].end() - 2, kecil["stages"].end());
    ASSERT_TRUE(terlalu_besar(kecil).has_value());
    EXPECT_FALSE(tolak_terlalu_besar(kecil, d).has_value());
    Json lebih = d;
    lebih["stages"].push_back(lebih["stages"].back());
    EXPECT_EQ(tolak_terlalu_besar(lebih, d),
              "T" + terlalu_besar(lebih)->alasan.substr(1) + ". The change was not made.");
    // Small enough: saved, and opens again without a word.
    kecil["stages"].erase(kecil["stages"].begin() + 5, kecil["stages"].end());
    ASSERT_FALSE(terlalu_besar(kecil).has_value());
    save_project(kecil, f);
    Json lagi = load_project(f);
    EXPECT_FALSE(ambil_catatan_buka(lagi).has_value());
    EXPECT_EQ(lagi["stages"].size(), 5u);
}

// The size rule of every edit measures the file a save would write without making the copy
// that the save makes: to the byte, with the active stage's entry and analysis out of date
// (the save brings them up to date), a key beginning with "_" inside a stage entry (written,
// with escapes, non-finite numbers and every kind of value) and at the top (not written). A project whose one-line file holds exactly the limit passes;
// one byte more is refused, naming the guide lines.
TEST_F(BerkasProyek, TheSizeOfASaveIsMeasuredToTheByteWithoutItsCopy) {
    Json p = load_project("p.kvrno", teks_proyek(example_project("slope")));
    tambah_tahap(p);
    p["loads"]["kh"] = 0.125;
    p["analysis"]["method"] = "spencer";
    p["stages"][0]["_catatan"] = Json::array({"a\"b\\c\nd\te\x01f\x1fγ", std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -0.0,
                                              1e-5, 0.1, 12345678901234567890u, -5, true, false, nullptr,
                                              Json::object(), Json::array()});
    p["_sementara"] = std::string(1000, 'x');
    const auto satu_baris = [](Json d) {
        sinkron_tahap(d);
        return static_cast<std::uint64_t>(tulis_json_terkecil(d, OpsiTulis{}).size());
    };
    const std::uint64_t awal = satu_baris(p);
    const Json garis = Json::array({Json::array({1.5, 2.25}), Json::array({2.0, 3.25})});
    const std::uint64_t per_garis = tulis_json_terkecil(garis, OpsiTulis{}).size() + 1;
    Json& g = p["guides"];
    for (std::uint64_t i = 0; i < (MAX_DATA_BYTES - awal) / per_garis; ++i) g.push_back(garis);
    const std::uint64_t dekat = satu_baris(p);
    ASSERT_LE(dekat, MAX_DATA_BYTES);
    ASSERT_GT(dekat + per_garis, MAX_DATA_BYTES);
    const std::string nama = p["info"]["name"].get<std::string>();
    p["info"]["name"] = nama + std::string(MAX_DATA_BYTES - dekat, 'n');
    ASSERT_EQ(satu_baris(p), MAX_DATA_BYTES);
    EXPECT_FALSE(terlalu_besar(p).has_value());
    EXPECT_FALSE(tolak_terlalu_besar(p, new_project()).has_value());
    p["info"]["name"] = p["info"]["name"].get<std::string>() + "n";
    const std::optional<UkuranBerkas> besar = terlalu_besar(p);
    ASSERT_TRUE(besar.has_value());
    EXPECT_EQ(besar->byte, MAX_DATA_BYTES + 1);
    EXPECT_NE(besar->alasan.find("; most of it is the background drawing (guide lines) ("), std::string::npos)
        << besar->alasan;
    EXPECT_EQ(tolak_terlalu_besar(p, new_project()), "The project would make a file of 20000001 bytes even written "
                                                     "without indentation, more than the 20000000 bytes (20 MB) that "
                                                     "Kavreno opens; " +
                                                         besar->alasan.substr(besar->alasan.find("most of it")) +
                                                         ". The change was not made.");
    // Made smaller from there, it passes; made larger still, refused again.
    EXPECT_FALSE(tolak_terlalu_besar(p, p).has_value());
}

// A change of one member, measured from the member's own text, gives the refusal the whole
// measure of the changed copy gives, to the byte around the limit: a member replaced or new
// (its key and comma), a key beginning with "_" at the top (never written) and below it
// (written), a member inside a list's record, a per-stage value (written twice), a project past
// the limit made smaller or larger. The project comes back as it was, its key order too.
TEST_F(BerkasProyek, AChangeOfOneMemberIsMeasuredByItsOwnText) {
    Json p = load_project("p.kvrno", teks_proyek(example_project("slope")));
    tambah_tahap(p);
    p["pictures"] = Json::array({Json{{"title", "Crest"}, {"png", ""}}});
    p["_sementara"] = 1;
    p["notes"] = "";
    const auto satu_baris = [](Json d) {
        sinkron_tahap(d);
        OpsiTulis o;
        o.garis_bawah = KunciGarisBawah::Atas;
        return static_cast<std::uint64_t>(tulis_json_terkecil(d, o).size());
    };
    p["notes"] = std::string(MAX_DATA_BYTES - 9 - satu_baris(p), 'n');
    ASSERT_EQ(satu_baris(p), MAX_DATA_BYTES - 9);
    const auto teks = [](std::size_t n) { return Json(std::string(n, 't')); };
    struct Kasus {
        const char* apa;
        std::function<Json&(Json&)> rekam;
        std::string kunci;
        Json nilai;
        std::optional<bool> ditolak;  // under the limit; none: either
    };
    const auto atas = [](Json& d) -> Json& { return d; };
    const auto gambar = [](Json& d) -> Json& { return d["pictures"][0]; };
    const std::vector<Kasus> kasus{
        {"a title 9 longer: at the limit", gambar, "title", teks(5 + 9), false},
        {"a title 10 longer: one past", gambar, "title", teks(5 + 10), true},
        {"a shorter title", gambar, "title", teks(1), false},
        {"a new member of the picture: at the limit", gambar, "x", Json(true), false},  // ,"x":true
        {"a new member of the picture: one past", gambar, "xy", Json(true), true},
        {"a new top member: at the limit", atas, "z", Json(1234), false},  // ,"z":1234
        {"a new top member: one past", atas, "z", Json(12345), true},
        {"a top member beginning with _", atas, "_z", teks(1000), false},
        {"the report one past", atas, "report", Json{{"inputs", true}, {"slices", true}, {"x", teks(3)}}, true},
        {"a per-stage value", atas, "water", Json{{"x", teks(10)}}, std::nullopt},
        {"a per-stage value emptied", atas, "earthwork", Json::array(), false},
    };
    for (const bool lewat : {false, true}) {
        // Past the limit already (opened so): a change that makes it no larger is taken.
        if (lewat) p["notes"] = p["notes"].get<std::string>() + std::string(10, 'n');
        ASSERT_EQ(terlalu_besar(p).has_value(), lewat);
        const Json asli = p;
        const auto ukuran = static_cast<std::int64_t>(satu_baris(p));
        for (const Kasus& k : kasus) {
            Json calon = p;
            k.rekam(calon)[k.kunci] = k.nilai;
            const std::optional<std::string> harap = tolak_terlalu_besar(calon, p);
            if (!lewat && k.ditolak) {
                EXPECT_EQ(harap.has_value(), *k.ditolak) << k.apa;
            }
            EXPECT_EQ(tolak_anggota(p, k.rekam(p), k.kunci, k.nilai), harap) << k.apa << (lewat ? " (past)" : "");
            EXPECT_TRUE(p == asli) << k.apa;
            // A per-stage value's text is written twice.
            if (k.kunci != "water" && k.kunci != "earthwork") {
                EXPECT_EQ(static_cast<std::int64_t>(satu_baris(calon)) - ukuran,
                          tambah_anggota(k.rekam(p), k.kunci, k.nilai, &k.rekam(p) == &p))
                    << k.apa;
            }
        }
    }
}

// A project the reader would refuse, or would read as another project, is not written: the
// save says why, and the old file stays byte for byte.
TEST_F(BerkasProyek, ASaveTheReaderWouldRefuseKeepsTheOldFile) {
    const std::string f = jalur("p.kvrno");
    const Json baik = example_project("slope");
    save_project(baik, f);
    const std::string lama = baca(f);
    const struct {
        const char* apa;
        std::vector<Json> jalur;
        Json nilai;
        std::string kalimat;
    } kasus[] = {
        {"a wrong kind", {"materials", 0, "color"}, "red",
         f + " was not saved: Kavreno would not open the file (materials[0].color: a colour \"#\" and six "
             "hexadecimal digits is required). Correct the project and save again; the previous file is kept."},
        // An active stage past the list is clamped as the file is read.
        {"a value the writing would change", {"stage"}, 7,
         f + " was not saved: the file would not open as the project is now (stage would read back as another "
             "value). Correct the project and save again; the previous file is kept."},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.apa);
        Json p = baik;
        Json* v = &p;
        for (const Json& j : k.jalur) v = j.is_string() ? &(*v)[j.get<std::string>()] : &(*v)[j.get<std::size_t>()];
        *v = k.nilai;
        const Json sebelum = p;
        try {
            save_project(p, f);
            ADD_FAILURE() << "saved";
        } catch (const OsError& e) {
            EXPECT_EQ(std::string(e.what()), k.kalimat);
        }
        EXPECT_EQ(p, sebelum);
        EXPECT_EQ(baca(f), lama);
        EXPECT_EQ(isi_folder(), std::vector<std::string>{"p.kvrno"});
    }
}

TEST_F(BerkasProyek, FileCases) {
    struct Kasus {
        std::string isi;
        std::string pesan;  // empty: the file is read
    };
    const std::string pola = "{\"format\": \"kavreno\", \"version\": ";
    const Kasus kasus[] = {
        {"{\"format\": \"kavreno\"}", ""},
        {"{\"format\": \"kavreno\"}\n", ""},
        {"\xEF\xBB\xBF{\"format\": \"kavreno\"}", ""},
        {"{\r\n \"format\": \"kavreno\",\r\n \"version\": 1\r\n}", ""},
        {pola + "2}", "f.kvrno was saved by a newer Kavreno; update the program to open it."},
        {pola + "18446744073709551615}", "f.kvrno was saved by a newer Kavreno; update the program to open it."},
        // An integer of any size: beyond 64 bits it is read as the nearest double, and still
        // written as an integer.
        {pola + "18446744073709551616}", "f.kvrno was saved by a newer Kavreno; update the program to open it."},
        {pola + "100000000000000000000000000000000}", "f.kvrno was saved by a newer Kavreno; update the program to open it."},
        {pola + "1, \"version\": 18446744073709551616}", "f.kvrno was saved by a newer Kavreno; update the program to open it."},
        {pola + "18446744073709551616, \"version\": 1}", ""},
        {pola + "-18446744073709551616}", ""},
        {pola + "1.8446744073709552e+19}", ""},
        {pola + "18446744073709551616.0}", ""},
        {"{\"format\": \"kavreno\", \"info\": {\"version\": 18446744073709551616}}", ""},
        // Only an integer can name a newer version: a real, a text, a flag or any other
        // value names none, and the file is read.
        {pola + "2.0}", ""},
        {pola + "1e308}", ""},
        {pola + "1.0}", ""},
        {pola + "1.5}", ""},
        {pola + "\"1\"}", ""},
        {pola + "\"2\"}", ""},
        {pola + "true}", ""},
        {pola + "NaN}", ""},
        {pola + "[1]}", ""},
        {pola + "{\"v\": 2}}", ""},
        {pola + "0}", ""},
        {pola + "-7}", ""},
        {pola + "null}", ""},
        {"", "f.kvrno is damaged and cannot be read (line 1)."},
        {"{\n \"format\": \"kavreno\",\n \"info\": {\n  \"name\": \"cut", "f.kvrno is damaged and cannot be read (line 4)."},
        {"{\"format\": \"kavreno\",}", "f.kvrno is damaged and cannot be read (line 1)."},
        {std::string(100000, '[') + std::string(100000, ']'), "f.kvrno is damaged and cannot be read (line 1)."},
        {"[]", "f.kvrno is not a Kavreno project."},
        {"{\"format\": \"other\"}", "f.kvrno is not a Kavreno project."},
        {"{\"version\": 1}", "f.kvrno is not a Kavreno project."},
        {"{\"format\": \"KAVRENO\"}", "f.kvrno is not a Kavreno project."},
        {"{\"format\": \"kavreno\", \"x\": \"\xE9\"}", "f.kvrno is not a Kavreno project (not a text file)."},
        {std::string("\xFF\xFE{\0\"\0", 6), "f.kvrno is not a Kavreno project (not a text file)."},
        {"{\"format\": \"kavreno\", \"geometry\": [1, 2]}", "f.kvrno is damaged and cannot be read (AttributeError)."},
        {"{\"format\": \"kavreno\", \"materials\": null}", "f.kvrno is damaged and cannot be read (TypeError)."},
        {"{\"format\": \"kavreno\", \"stages\": [{\"name\": \"S\"}], \"stage\": 0}", ""},
        {"{\"format\": \"kavreno\", \"stages\": [{\"analyses\": [1]}]}", "f.kvrno is damaged and cannot be read (AttributeError)."},
        {"{\"format\": \"kavreno\", \"version\": 2, \"geometry\": []}", "f.kvrno was saved by a newer Kavreno; update the program to open it."},
    };
    const std::string f = jalur("f.kvrno");
    for (const auto& k : kasus) {
        tulis(f, k.isi);
        std::string hasil;
        try {
            Json d = load_project(f);
            EXPECT_EQ(d["format"], "kavreno");
            EXPECT_TRUE(d.contains("stages"));
        } catch (const kavreno::UserError& e) {
            hasil = e.what();
        }
        EXPECT_EQ(hasil, k.pesan) << k.isi.substr(0, 80);
    }
}

// A file whose version names no newer program is read, whatever it holds there, and saved
// as this program writes every file: version 1, the rest unchanged; the document read keeps
// what the file held. An integer above 1 is refused.
TEST_F(BerkasProyek, AVersionThatIsNoNewerIntegerIsReadAndSavedAsItStands) {
    struct Kasus {
        const char* versi;  // the value in the file; nullptr: no version at all
        bool dibaca;
    };
    const Kasus kasus[] = {
        {"2", false}, {"18446744073709551616", false}, {"2.0", true}, {"\"2\"", true}, {"true", true}, {"1.5", true},
        {"\"1\"", true}, {nullptr, true}, {"0", true}, {"1", true},
    };
    const std::string asal = teks_proyek(example_project());
    const std::string baris_versi = "\n \"version\": 1,\n";
    ASSERT_NE(asal.find(baris_versi), std::string::npos);
    for (const Kasus& k : kasus) {
        std::string isi = asal;
        const std::size_t di = isi.find(baris_versi);
        isi.replace(di, baris_versi.size(), k.versi ? std::string("\n \"version\": ") + k.versi + ",\n" : "\n");
        const std::string f = jalur("v.kvrno");
        tulis(f, isi);
        std::string pesan;
        Json d;
        try {
            d = load_project(f);
        } catch (const kavreno::UserError& e) {
            pesan = e.what();
        }
        const char* nama = k.versi ? k.versi : "(none)";
        if (!k.dibaca) {
            EXPECT_EQ(pesan, "v.kvrno was saved by a newer Kavreno; update the program to open it.") << nama;
            continue;
        }
        ASSERT_EQ(pesan, "") << nama;
        if (k.versi) {
            EXPECT_EQ(tulis_json(d["version"]), k.versi) << nama;
        }
        save_project(d, jalur("s.kvrno"));
        // The version is written as the file held it; a file without one gains the program's
        // where completion adds what a file leaves out.
        if (k.versi) {
            EXPECT_EQ(baca(jalur("s.kvrno")), isi) << nama;
        }
        const Json lagi = load_project(jalur("s.kvrno"));
        EXPECT_EQ(tulis_json(lagi["version"]), k.versi ? k.versi : "1") << nama;
        save_project(lagi, jalur("s2.kvrno"));
        EXPECT_EQ(baca(jalur("s2.kvrno")), baca(jalur("s.kvrno"))) << nama;
    }
}

TEST_F(BerkasProyek, SizeLimitAndMissingFile) {
    const std::string f = jalur("big.kvrno");
    std::string isi = "{\"format\": \"kavreno\"";
    isi += std::string(MAX_DATA_BYTES - isi.size() - 1, ' ');
    isi += "}";
    ASSERT_EQ(isi.size(), 20000000u);
    tulis(f, isi);
    EXPECT_EQ(load_project(f)["format"], "kavreno");
    tulis(f, isi + " ");
    try {
        load_project(f);
        FAIL();
    } catch (const kavreno::UserError& e) {
        EXPECT_STREQ(e.what(), "big.kvrno is larger than 20 MB and is not a Kavreno project.");
    }
    try {
        load_project(jalur("none.kvrno"));
        FAIL();
    } catch (const OsError& e) {
        EXPECT_EQ(e.kind(), OsError::Kind::NotFound);
    }
}

namespace {
std::vector<std::string> probe_indeks(const Json&) { throw kavreno::IndexError("list index out of range"); }
std::vector<std::string> probe_kunci(const Json& d) {
    (void)kunci(kunci(d, "geometry"), "nothing");
    return {};
}
std::vector<std::string> probe_baik(const Json&) { return {"Geometry: something is wrong."}; }
}  // namespace

TEST_F(BerkasProyek, StructureProbeFailuresBecomeTheDamagedSentence) {
    const std::string f = jalur("p.kvrno");
    tulis(f, "{\"format\": \"kavreno\"}");
    auto pesan = [&](PemeriksaStruktur probe) {
        try {
            load_project(f, probe);
        } catch (const kavreno::UserError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(pesan(probe_indeks), "p.kvrno is damaged and cannot be read (IndexError).");
    EXPECT_EQ(pesan(probe_kunci), "p.kvrno is damaged and cannot be read (KeyError).");
    EXPECT_EQ(pesan(probe_baik), "");  // its findings are not the reader's business
    atur_pemeriksa_struktur(probe_indeks);
    EXPECT_THROW(load_project(f), kavreno::UserError);
    atur_pemeriksa_struktur(nullptr);
    EXPECT_NO_THROW(load_project(f));
}

TEST(BerkasProyekLama, OlderLayoutIsCompleted) {
    const Json d = load_project(KAVRENO_DATA_UJI "/old_layout.kvrno");
    EXPECT_EQ(d["version"], 0);
    EXPECT_EQ(d["site_notes"], "kept");
    EXPECT_EQ(d["info"]["name"], "Old dam");
    EXPECT_EQ(d["info"]["date"], "");
    EXPECT_FALSE(d["options"].contains("fs_required"));
    EXPECT_EQ(d["options"]["fs"]["permanent"], 1.4);
    EXPECT_FALSE(d["geometry"].contains("base"));
    EXPECT_EQ(d["materials"][0]["gamma"], 18);
    EXPECT_EQ(d["materials"][0]["porosity"], 0.4);
    EXPECT_EQ(d["loads"]["surcharges"][0]["q2"], 15);
    EXPECT_FALSE(d["loads"].contains("cavitation"));
    EXPECT_EQ(d["loads"]["kh"], 0.1);
    EXPECT_EQ(d["analysis"]["method"], "spencer");
    EXPECT_FALSE(d["analysis"]["random"].contains("turn"));
    EXPECT_FALSE(d["analysis"]["random"].contains("seg"));  // a present random record is not completed
    EXPECT_EQ(d["analysis"]["restrictions"][0]["deflect"], "up");
    EXPECT_EQ(d["analysis"]["grid"]["nR"], 2);
    EXPECT_EQ(d["stages"][0]["name"], "Stage 1");
    EXPECT_EQ(d["stages"][0]["assign"], Json::array({"0a1b2c3d4e5f"}));
    const auto k = kunci_dari(d);
    EXPECT_EQ(std::vector<std::string>(k.begin(), k.begin() + 9),
              (std::vector<std::string>{"format", "version", "info", "options", "geometry", "materials", "assign",
                                        "loads", "analysis"}));
    EXPECT_EQ(k[9], "site_notes");
    EXPECT_EQ(k.back(), "stage");
}

TEST_F(BerkasProyek, ImportedTableFiles) {
    struct Kasus {
        std::string bytes;
        std::string teks;
    };
    const Kasus kasus[] = {
        {"", ""},
        {"\xFF\xFE", ""},
        {"a;b\r\n1,5;2\r\n", "a;b\r\n1,5;2\r\n"},
        {"\xEF\xBB\xBF" "a;b\r\n", "a;b\r\n"},
        {std::string("\xFF\xFE" "a\0;\0\xB3\x03\r\0\n\0=\xD8\x00\xDE", 16), "a;γ\r\n\xF0\x9F\x98\x80"},
        {std::string("\xFE\xFF\0a\x03\xB3", 6), "aγ"},
        {std::string("a\0b\0", 4), std::string("a\0b\0", 4)},  // UTF-16 without a mark
        {"\x80 \x81 \x8D \x8F \x90 \x9D \x9F \xE9", "€ \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD Ÿ é"},
        {"\xEF\xBB\xBF" "caf\xE9", "ï»¿café"},
    };
    const std::string f = jalur("t.csv");
    for (const auto& k : kasus) {
        tulis(f, k.bytes);
        EXPECT_EQ(read_data_file(f), k.teks) << k.bytes;
    }
    for (std::string rusak : {std::string("\xFF\xFE" "a", 3), std::string("\xFF\xFE\x00\xDC", 4),
                              std::string("\xFF\xFE\x00\xD8" "a\0", 6), std::string("\xFE\xFF\xD8\x00", 4)}) {
        tulis(f, rusak);
        try {
            read_data_file(f);
            ADD_FAILURE();
        } catch (const kavreno::UserError& e) {
            EXPECT_STREQ(e.what(), "The file is damaged UTF-16 text. Save it again as UTF-8 or CSV.");
        }
    }
    tulis(f, std::string(20000000, 'x'));
    EXPECT_EQ(read_data_file(f).size(), 20000000u);
    tulis(f, std::string(20000001, 'x'));
    try {
        read_data_file(f);
        FAIL();
    } catch (const kavreno::UserError& e) {
        EXPECT_STREQ(e.what(), "The file exceeds 20 MB; a data table holds at most 10000 rows.");
    }
    EXPECT_THROW(read_data_file(jalur("none.csv")), OsError);
}

TEST_F(BerkasProyek, DamagedFilesAreRefusedWithASentence) {
    // Fixed-seed damage to a sound file: cut short, bytes replaced, pieces removed or
    // doubled. Every outcome is a complete document or a refusal with a sentence.
    const std::string asli = baca(KAVRENO_DATA_UJI "/new_project.kvrno");
    const std::string simbol = "{}[],:\"\\0123456789.-eEtrufalsnNI \n\xC3\xFF";
    std::mt19937 acak(20240611);
    const std::string f = jalur("rusak.kvrno");
    int dibaca = 0, ditolak = 0;
    for (int i = 0; i < 240; ++i) {
        std::string isi = asli;
        const int jenis = i % 4;
        auto pos = [&] { return std::uniform_int_distribution<std::size_t>(0, isi.size() - 1)(acak); };
        if (jenis == 0) {
            isi.resize(pos());
        } else if (jenis == 1) {
            for (int k = 0; k < 3; ++k) isi[pos()] = simbol[acak() % simbol.size()];
        } else if (jenis == 2) {
            std::size_t a = pos();
            isi.erase(a, std::min<std::size_t>(isi.size() - a, 1 + acak() % 40));
        } else {
            std::size_t a = pos();
            isi.insert(a, isi.substr(a, 1 + acak() % 60));
        }
        tulis(f, isi);
        try {
            const Json d = load_project(f);
            EXPECT_TRUE(d.contains("stages"));
            ++dibaca;
        } catch (const kavreno::UserError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, 12), "rusak.kvrno ");
            ++ditolak;
        }
    }
    EXPECT_GT(ditolak, 60);
    EXPECT_GT(dibaca, 0);
}

// A base-box file whose stored ground line holds two points its layers and polygons do not
// give, (10, 1.203) and (13, 3.5): it opens with the ground line every edit would rebuild,
// and says so, naming the file and what was rebuilt. Saved, it opens again as it was
// saved, without a word.
TEST_F(BerkasProyek, ADerivedSectionThatDisagreesIsRebuiltAtOpenAndSaid) {
    const std::string asal = KAVRENO_DATA_UJI "/ground-disagrees.kvrno";
    Json mentah = baca_json(baca(asal));
    const Json tanah_berkas = mentah["geometry"]["interfaces"][0]["points"];
    ASSERT_NE(std::find(tanah_berkas.begin(), tanah_berkas.end(), Json::array({10.0, 1.203})), tanah_berkas.end());

    Json d = load_project(asal);
    const Json& tanah = d["geometry"]["interfaces"][0]["points"];
    EXPECT_EQ(std::find(tanah.begin(), tanah.end(), Json::array({10.0, 1.203})), tanah.end());
    EXPECT_EQ(std::find(tanah.begin(), tanah.end(), Json::array({13.0, 3.5})), tanah.end());
    // What an edit rebuilds is what open gave: a rebuild now changes nothing.
    Json lagi = d;
    susun_geometri(lagi);
    EXPECT_EQ(tulis_json(lagi), tulis_json(d));

    EXPECT_EQ(ambil_catatan_buka(d),
              "ground-disagrees.kvrno: the ground surface stored in the file did not follow from its base layers and "
              "soil polygons and was rebuilt from them, as every edit of the project rebuilds it. The analysis uses "
              "the rebuilt section, and saving writes it.");
    EXPECT_FALSE(d.contains(std::string(KUNCI_CATATAN_BUKA)));
    EXPECT_EQ(ambil_catatan_buka(d), std::nullopt);

    const std::string f = jalur("rebuilt.kvrno");
    save_project(d, f);
    Json kembali = load_project(f);
    EXPECT_EQ(ambil_catatan_buka(kembali), std::nullopt);
    EXPECT_EQ(kembali["geometry"]["interfaces"], d["geometry"]["interfaces"]);

    // The sentence's key in a file is nobody's sentence: a sound file that carries one opens
    // without it.
    Json palsu = baca_json(baca(f));
    palsu[std::string(KUNCI_CATATAN_BUKA)] = "planted";
    tulis(jalur("planted.kvrno"), tulis_json(palsu));
    Json tanam = load_project(jalur("planted.kvrno"));
    EXPECT_EQ(ambil_catatan_buka(tanam), std::nullopt);
}

namespace {

// Two stages of two analyses each, with a surcharge and a pile in both; the first stage is
// active, so the second stage's entry is read only when a user switches to it.
Json dua_tahap() {
    Json d = new_project();
    d["loads"]["surcharges"].push_back(Json{{"type", "strip"}, {"kind", "permanent"}, {"x1", 30.0}, {"x2", 35.0},
                                            {"q", 10.0}, {"q2", 10.0}, {"angle", 0.0}});
    d["reinforcement"]["piles"].push_back(Json{{"x", 30.0}, {"length", 12.0}, {"spacing", 2.0}, {"shear", 100.0}});
    d["pictures"].push_back(Json{{"title", "Picture 1"}, {"png", "iVBORw0KGgo="}});
    tambah_analisis(d);
    tambah_tahap(d);
    pindah_tahap(d, 0);
    return d;
}

}  // namespace

TEST_F(BerkasProyek, EveryValueOfTheWrongKindIsRefusedAtOpenWithItsKeyPath) {
    // Places the structure probe of a run never reads: the second stage and its analyses,
    // keys only reports and the drawing read, the project information, the analysis mode.
    const double nan = std::nan("");
    struct Kasus {
        std::string jalur;  // a JSON pointer
        Json nilai;
        std::string pesan;  // empty: the file opens
    };
    const std::string rusak = "w.kvrno is damaged and cannot be read (";
    const std::string jauh =
        " is out of range: a whole number from -9223372036854775808 to 9223372036854775807 is required).";
    // A soil's surface number and a grid count take any number, their fraction dropped.
    const std::string jauh_angka =
        " is out of range: a number from -9223372036854775808 to 9223372036854775807 is required).";
    const std::vector<Kasus> kasus = {
        {"/stages/1/loads/kh", "x", rusak + "stages[1].loads.kh: a number is required)."},
        {"/info/name", 12345, rusak + "info.name: a text is required)."},
        {"/options/verification", "",
         rusak + "options.verification: one of \"fs\", \"limit\", \"en1997\", \"lrfd\", \"cn\" is required)."},
        {"/materials/0/uc", Json::object(), rusak + "materials[0].uc: a number is required)."},
        {"/stages/1/analysis_no", nan, rusak + "stages[1].analysis_no: a whole number is required)."},
        // The active numbers completion reads first, and a soil's surface number: no number
        // names no entry, and a whole one past 64 bits is out of range.
        {"/stage", 1e30, rusak + "stage: 1e+30" + jauh},
        {"/stage", nullptr, rusak + "stage: a whole number is required)."},
        {"/stage", "1", rusak + "stage: a whole number is required)."},
        {"/analysis_no", nan, rusak + "analysis_no: a whole number is required)."},
        {"/analysis_no", -1e300, rusak + "analysis_no: -1e+300" + jauh},
        {"/stages/1/analysis_no", 1e19, rusak + "stages[1].analysis_no: 1e+19" + jauh},
        {"/materials/0/piezo", 1e30, rusak + "materials[0].piezo: 1e+30" + jauh_angka},
        // The ends of that range, whether the file spells them as integers or as decimals.
        {"/materials/0/piezo", Json(std::numeric_limits<std::int64_t>::min()), ""},
        {"/materials/0/piezo", -9223372036854775808.0, ""},
        {"/materials/0/piezo", std::nextafter(-9223372036854775808.0, -1e300),
         rusak + "materials[0].piezo: -9.223372036854778e+18" + jauh_angka},
        {"/materials/0/piezo", 9223372036854775808.0, rusak + "materials[0].piezo: 9.223372036854776e+18" + jauh_angka},
        {"/analysis/mode", 12345,
         rusak + "analysis.mode: one of \"standard\", \"optimization\", \"grid\", \"random\" is required)."},
        {"/stages/1/analyses/0/method", Json::array(), rusak + "stages[1].analyses[0].method: a text is required)."},
        {"/stages/1/analyses/1/grid/nx", 1e308, rusak + "stages[1].analyses[1].grid.nx: 1e+308" + jauh_angka},
        {"/stages/1/reinforcement/piles/0/d", Json::array(), rusak + "stages[1].reinforcement.piles[0].d: a number is required)."},
        {"/stages/1/loads/surcharges/0/type", nullptr,
         rusak + "stages[1].loads.surcharges[0].type: one of \"strip\", \"trapezoidal\", \"concentrated\", \"line\" is required)."},
        {"/stages/1/water", Json::array(), rusak + "stages[1].water: a record is required)."},
        {"/stages/1/name", nullptr, rusak + "stages[1].name: a text is required)."},
        {"/pictures/0/png", Json::object(), rusak + "pictures[0].png: a text is required)."},
        {"/report/slices", "yes", rusak + "report.slices: true or false is required)."},
        {"/materials/0/color", "", rusak + "materials[0].color: a colour \"#\" and six hexadecimal digits is required)."},
        {"/options/fs/permanent", "1.5", rusak + "options.fs.permanent: a number is required)."},
        {"/geometry/interfaces/0/points/1", Json::array({1.0}), rusak + "geometry.interfaces[0].points[1]: a point [x, y] is required)."},
        // What completion fills in, a reader takes as its default or the input checks judge: opens.
        {"/stages/1/loads/surcharges/0/kind", Json(Json::value_t::discarded), ""},  // stage rows are not completed
        {"/reinforcement/piles/0/y", nullptr, ""},
        {"/stages/1/reinforcement/geotextiles", Json::array({Json{{"fixed", true}}}), ""},
        {"/loads/kh", nan, ""},
        {"/stages/1/analysis_no", 1.5, ""},
        {"/options/own_note", Json::array(), ""},
        {"/stages/1/analyses/1/method", "unknown", ""},      // the input checks name an unknown word
        {"/stages/1/analyses/1/mp_shape", "x", ""},          // and an interslice function that is none
        {"/options/lrfd/extreme1/phi_ss", "x", ""},          // read under the LRFD methodology only
        {"/options/cn/seismic/circular", nullptr, ""},       // and the Chinese standards'.
    };
    const std::string f = jalur("w.kvrno");
    for (const Kasus& k : kasus) {
        Json d = dua_tahap();
        const Json::json_pointer p(k.jalur);
        if (k.nilai.is_discarded())
            d[p.parent_pointer()].erase(p.back());  // the key removed
        else
            d[p] = k.nilai;
        // The active numbers are written as they stand: a save would read them first.
        if (k.jalur == "/stage" || k.jalur == "/analysis_no") {
            Json mentah = baca_json(teks_proyek(dua_tahap()));
            mentah[p] = k.nilai;
            tulis(f, tulis_json(mentah));
        } else {
            tulis(f, teks_proyek(d));
        }
        std::string hasil;
        try {
            const Json dibaca = load_project(f);
            EXPECT_EQ(dibaca["stages"].size(), 2u) << k.jalur;
        } catch (const kavreno::UserError& e) {
            hasil = e.what();
        }
        EXPECT_EQ(hasil, k.pesan) << k.jalur;
    }
}

// Opened with the file's own content: the same project load_project gives, and the document
// the file holds as it was read, before completion, conversion or the rebuilt section.
TEST(BerkasProyekLama, OpeningHandsBackWhatTheFileHolds) {
    for (const char* nama : {"/ground-disagrees.kvrno", "/old_layout.kvrno", "/anchor-good.kvrno"}) {
        SCOPED_TRACE(nama);
        const std::string f = std::string(KAVRENO_DATA_UJI) + nama;
        Json isi = Json::object();
        const Json d = buka_proyek(f, isi);
        EXPECT_EQ(d, load_project(f));
        EXPECT_EQ(isi, baca_json(kavreno::test::baca_teks(f)));
    }
    Json isi = Json::array();
    EXPECT_THROW(buka_proyek(std::string(KAVRENO_DATA_UJI) + "/missing.kvrno", isi), OsError);
    EXPECT_EQ(isi, Json::array());
}

namespace {

// dua_tahap with data of its own in every stage and analysis: Kh 0.1 and 0.25, and a crack
// depth per analysis (1, 2 in the first stage; 11, 12 in the second).
Json dua_tahap_bertanda() {
    Json d = dua_tahap();
    sinkron_tahap(d);
    for (std::size_t s = 0; s < 2; ++s) {
        Json& e = d["stages"][s];
        e["loads"]["kh"] = s == 0 ? 0.1 : 0.25;
        for (std::size_t a = 0; a < e["analyses"].size(); ++a)
            e["analyses"][a]["crack_depth"] = static_cast<double>(10 * s + a + 1);
        e["analysis"] = e["analyses"][e["analysis_no"].get<std::size_t>()];
    }
    _ambil_tahap(d, d["stages"][0]);
    return d;
}

// Every stage's Kh and every analysis's crack depth, as stored.
std::string tanda_tahap(Json d) {
    sinkron_tahap(d);
    std::string t;
    for (const Json& e : d["stages"]) {
        t += tulis_json(e["loads"]["kh"]) + ":";
        for (const Json& a : e["analyses"]) t += tulis_json(a["crack_depth"]) + ",";
        t += " ";
    }
    return t;
}

}  // namespace

TEST_F(BerkasProyek, AnActiveNumberPastItsListLosesNothingAndOpenSaysSo) {
    const Json asal = dua_tahap_bertanda();
    const std::string harap = tanda_tahap(asal);
    ASSERT_EQ(harap, "0.1:1.0,2.0, 0.25:11.0,12.0, ");
    struct Kasus {
        std::string jalur;
        Json nilai;
        double kh;            // the active stage's, after open
        double crack;         // the active analysis's
        std::string kalimat;  // what open says
    };
    const std::string t = "i.kvrno: the file names ";
    const std::string s2 = " as the active stage, but the project has 2 stages; stage 2 is active, with the data stored for it.";
    const std::string a1 = ", which has 2 analyses; analysis ";
    const std::string a2 = " is active in that stage, with the settings stored for it.";
    const std::string t0 = "i.kvrno: the active ";
    const std::string fs = " of the file, \"stage\": ", bukan = ", is not a whole number; ";
    const std::string s_data = " is active, with the data stored for it.";
    const std::string fa = t0 + "analysis of stage ", fa2 = " in the file, \"analysis_no\": ";
    const Kasus kasus[] = {
        {"/stage", 7, 0.25, 12.0, t + "stage 8" + s2},
        {"/stage", 1e15, 0.25, 12.0, t + "stage 1000000000000001" + s2},
        {"/stage", -1, 0.1, 2.0,
         t + "stage 0 as the active stage, but the project has 2 stages; stage 1 is active, with the data stored for it."},
        {"/analysis_no", 99, 0.1, 2.0, t + "analysis 100 as the active analysis of stage 1" + a1 + "2" + a2},
        {"/analysis_no", -1, 0.1, 1.0, t + "analysis 0 as the active analysis of stage 1" + a1 + "1" + a2},
        {"/stages/1/analysis_no", 99, 0.1, 2.0, t + "analysis 100 as the active analysis of stage 2" + a1 + "2" + a2},
        {"/stages/1/analysis_no", -1, 0.1, 2.0, t + "analysis 0 as the active analysis of stage 2" + a1 + "1" + a2},
        {"/stages/1/analysis_no", 1e15, 0.1, 2.0,
         t + "analysis 1000000000000001 as the active analysis of stage 2" + a1 + "2" + a2},
        {"/stage", 1, 0.25, 12.0, ""},  // in range: the stored stage is loaded, nothing said
        // A fraction names no entry: the one it truncates to is active, with its own data.
        {"/stage", 1.5, 0.25, 12.0, t0 + "stage" + fs + "1.5" + bukan + "stage 2" + s_data},
        {"/stage", 0.5, 0.1, 2.0, t0 + "stage" + fs + "0.5" + bukan + "stage 1" + s_data},
        {"/stage", -0.5, 0.1, 2.0, t0 + "stage" + fs + "-0.5" + bukan + "stage 1" + s_data},
        {"/stage", 7.5, 0.25, 12.0, t0 + "stage" + fs + "7.5" + bukan + "stage 2" + s_data},
        {"/analysis_no", 0.5, 0.1, 1.0, fa + "1" + fa2 + "0.5" + bukan + "analysis 1" + a2},
        {"/analysis_no", 1.5, 0.1, 2.0, fa + "1" + fa2 + "1.5" + bukan + "analysis 2" + a2},
        {"/analysis_no", 99.5, 0.1, 2.0, fa + "1" + fa2 + "99.5" + bukan + "analysis 2" + a2},
        {"/stages/1/analysis_no", 0.5, 0.1, 2.0, fa + "2" + fa2 + "0.5" + bukan + "analysis 1" + a2},
        {"/stages/1/analysis_no", 1.25, 0.1, 2.0, fa + "2" + fa2 + "1.25" + bukan + "analysis 2" + a2},
    };
    const std::string f = jalur("i.kvrno"), g = jalur("again.kvrno");
    for (const Kasus& k : kasus) {
        Json mentah = baca_json(teks_proyek(asal));
        mentah[Json::json_pointer(k.jalur)] = k.nilai;
        if (k.jalur == "/stage" && k.nilai == 1) _ambil_tahap(mentah, mentah["stages"][1]);
        tulis(f, tulis_json(mentah));
        Json d = load_project(f);
        EXPECT_EQ(ambil_catatan_buka(d).value_or(""), k.kalimat) << k.jalur << " " << k.nilai;
        EXPECT_EQ(d["loads"]["kh"], k.kh) << k.jalur << " " << k.nilai;
        EXPECT_EQ(d["analysis"]["crack_depth"], k.crack) << k.jalur << " " << k.nilai;
        EXPECT_EQ(tanda_tahap(d), harap) << k.jalur << " " << k.nilai;
        // Saved, switched through every stage and saved again: still nothing lost.
        save_project(d, g);
        Json lagi = load_project(g);
        EXPECT_EQ(ambil_catatan_buka(lagi), std::nullopt) << k.jalur;
        pindah_tahap(lagi, 1);
        pindah_tahap(lagi, 0);
        EXPECT_EQ(tanda_tahap(lagi), harap) << k.jalur << " " << k.nilai;
    }
}

// A soil's piezometric-surface number with a fraction opens as it stands, with nothing to say
// (every reader takes the surface it truncates to), and a save writes it back unchanged.
TEST_F(BerkasProyek, AFractionalPiezometricSurfaceNumberOpensAndSavesAsItStands) {
    const Json asal = example_project("slope");
    ASSERT_GE(asal["materials"].size(), 2u);
    const Json kasus[] = {1.5, 1.9999, 0.5, -0.5, -1.5, 2.0, 3};
    const std::string f = jalur("p.kvrno"), g = jalur("p2.kvrno");
    for (const Json& v : kasus) {
        Json mentah = baca_json(teks_proyek(asal));
        mentah["materials"][0]["piezo"] = v;
        tulis(f, tulis_json(mentah));
        Json d = load_project(f);
        EXPECT_EQ(ambil_catatan_buka(d), std::nullopt) << v;
        const Json& pz = d["materials"][0]["piezo"];
        EXPECT_EQ(pz.is_number_float(), v.is_number_float()) << v;
        EXPECT_EQ(pz.dump(), v.dump()) << v;
        // Saved and opened again: the same number, and every other soil as it was.
        save_project(d, g);
        Json lagi = load_project(g);
        EXPECT_EQ(ambil_catatan_buka(lagi), std::nullopt) << v;
        EXPECT_EQ(lagi["materials"][0]["piezo"].dump(), v.dump()) << v;
        lagi["materials"][0]["piezo"] = asal["materials"][0]["piezo"];
        EXPECT_EQ(lagi["materials"], load_project("asal.kvrno", teks_proyek(asal))["materials"]) << v;
    }
}

// The drawing settings and a pile's shear-demand table are read whatever else the file holds
// (every drawing and picture, every unit conversion of the project): a value of the wrong
// shape anywhere in them is refused at open with its key path, in every stage and in US units.
TEST_F(BerkasProyek, DrawingSettingsAndShearDemandOfTheWrongShapeAreRefusedAtOpen) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Kasus {
        std::vector<std::pair<std::string, Json>> ubah;  // JSON pointers and their values
        std::string salah;  // the key path and what it needs; empty: the file opens
    };
    const auto gambar = [](Json v) { return std::vector<std::pair<std::string, Json>>{{"/drawing", std::move(v)}}; };
    const auto setelan = [](const char* k, Json v) {
        return std::vector<std::pair<std::string, Json>>{{"/drawing", Json{{"hatch", true}}}, {std::string("/drawing/") + k, std::move(v)}};
    };
    const auto tiang = [](const char* tempat, Json v, bool us = false) {
        std::vector<std::pair<std::string, Json>> u{{std::string(tempat) + "reinforcement/piles/0/demand", std::move(v)}};
        if (us) u.emplace_back("/options/units", "US");
        return u;
    };
    const std::string rekaman = "drawing: a record is required";
    const std::string baris = "reinforcement.piles[0].demand[0]: a row of two numbers is required";
    const Kasus kasus[] = {
        {gambar(5), rekaman},
        {gambar("x"), rekaman},
        {gambar(Json::array({1})), rekaman},
        {gambar(true), rekaman},
        {setelan("text_size", "x"), "drawing.text_size: a finite number is required"},
        {setelan("text_size", nan), "drawing.text_size: a finite number is required"},
        {setelan("grid", inf), "drawing.grid: a finite number is required"},
        {setelan("grid_z", nullptr), "drawing.grid_z: a finite number is required"},
        {setelan("hatch", "yes"), "drawing.hatch: true or false is required"},
        {setelan("legend", Json::object()), "drawing.legend: true or false is required"},
        {setelan("reinf_force_style", 5), "drawing.reinf_force_style: one of \"ordinates\", \"outline\", \"fill\" is required"},
        {tiang("/", "x"), "reinforcement.piles[0].demand: a list is required"},
        {tiang("/", 5), "reinforcement.piles[0].demand: a list is required"},
        {tiang("/", Json::array({5})), baris},
        {tiang("/", Json::array({"a", "b"})), baris},
        {tiang("/", Json::parse(R"([[1, "x"]])")), baris},
        {tiang("/", Json::parse(R"([[1, 2, 3]])")), baris},
        {tiang("/", "x", true), "reinforcement.piles[0].demand: a list is required"},
        {tiang("/stages/1/", Json::parse("[[1, 2], [2]]")), "stages[1].reinforcement.piles[0].demand[1]: a row of two numbers is required"},
        // What the drawing takes as its defaults, keys it does not know, and tables of rows: open.
        {gambar(nullptr), ""},
        {gambar(false), ""},
        {gambar(0), ""},
        {gambar(""), ""},
        {gambar(Json::array()), ""},
        {gambar(Json::object()), ""},
        {setelan("own_note", "kept"), ""},
        {setelan("text_size", 2.5), ""},
        {setelan("reinf_force_style", "fill"), ""},
        {tiang("/", nullptr), ""},
        {tiang("/", Json::array()), ""},
        {tiang("/", Json::parse("[[1, 2], [3.5, 4]]"), true), ""},
    };
    const std::string f = jalur("w.kvrno");
    for (const Kasus& k : kasus) {
        Json d = dua_tahap();
        sinkron_tahap(d);
        for (const auto& [jalur_json, nilai] : k.ubah) d[Json::json_pointer(jalur_json)] = nilai;
        tulis(f, tulis_json(d));
        std::string hasil;
        try {
            (void)load_project(f);
        } catch (const kavreno::UserError& e) {
            hasil = e.what();
        }
        EXPECT_EQ(hasil, k.salah.empty() ? "" : "w.kvrno is damaged and cannot be read (" + k.salah + ").")
            << k.ubah.back().first << " " << tulis_json(k.ubah.back().second);
    }
}
