#include "app/perintah.hpp"
#include "app/session.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/kotak.hpp"
#include "project/core/periksa.hpp"
#include "project/core/proyek.hpp"
#include "project/core/simpan.hpp"
#include "project/hitung/result_tables.hpp"
#include "project/pengguna/riwayat.hpp"
#include "pesan.hpp"
#include "project/pengguna_uji.hpp"
#include "project/suntingan_ditolak.hpp"
#include "project/batas_uji.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>

using namespace kavreno;
using namespace kavreno::app;
using project::Json;

namespace {

// Renames the project through the commit rule: one accepted change.
void ubah(Session& s, const std::string& nama) {
    Json d = s._draft();
    d["info"]["name"] = nama;
    s._commit(std::move(d));
}

std::string nama(const Session& s) { return s.project()["info"]["name"].get<std::string>(); }

// A project with one polygon interface, Bank, on the first layer's soil.
Json proyek_bank() {
    Json p = project::new_project();
    p["regions"] = Json::array({Json{{"name", "Bank"},
                                   {"material", p["materials"][0]["id"]},
                                   {"points", Json::array({Json::array({10.0, 0.0}), Json::array({10.0, 3.0}),
                                                          Json::array({20.0, 3.0}), Json::array({20.0, 0.0})})}}});
    project::susun_geometri(p);
    return p;
}

}  // namespace

TEST(Session, CommitUndoRedoDepth) {
    Session s;
    for (int i = 1; i <= 101; ++i) ubah(s, "p" + std::to_string(i));
    EXPECT_EQ(s.undo_stack.size(), 100u);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(s.command("undo").ok) << i;
    EXPECT_EQ(nama(s), "p1");
    const Reply r = s.command("undo");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "Nothing to undo.");
    EXPECT_EQ(s.command("redo").text, "Redone.");
    EXPECT_EQ(nama(s), "p2");
    // Any accepted change empties the redo stack.
    ubah(s, "q");
    EXPECT_EQ(s.command("redo").text, "Nothing to redo.");
}

TEST(Session, CommitOfUnchangedDraft) {
    Session s;
    EXPECT_TRUE(s.project()["_blank"].get<bool>());
    // The first commit on a blank project clears the blank mark: one undo step.
    s._commit(s._draft());
    EXPECT_EQ(s.undo_stack.size(), 1u);
    EXPECT_FALSE(s.project()["_blank"].get<bool>());
    // An unchanged draft on a project that is not blank changes nothing, result kept.
    s.new_("slope");
    s.run();
    const Snapshot sebelum = s.snapshot();
    s._commit(s._draft());
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_TRUE(s.result.has_value());
    EXPECT_EQ(s.snapshot(), sebelum);
    // Also in US units: the round trip through display units leaves every value exact.
    s.command("units US");
    s._commit(s._draft());
    EXPECT_EQ(s.undo_stack.size(), 1u);
    EXPECT_TRUE(s.result.has_value());  // a change of display units keeps the result
}

TEST(Session, CommitRefusesNewFinding) {
    Session s;
    s.new_("slope");
    s.run();
    ubah(s, "x");
    ASSERT_EQ(s.undo_stack.size(), 1u);
    const Snapshot sebelum = s.snapshot();
    Json d = s._draft();
    d["materials"][0]["gamma"] = -5.0;
    try {
        s._commit(d);
        FAIL() << "accepted";
    } catch (const CommandError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Materials: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(s.snapshot(), sebelum);
    EXPECT_EQ(s.undo_stack.size(), 1u);
    // Snapshots are shared, never copied: the undo entry is the earlier document itself.
    const Snapshot lama = s.undo_stack.back();
    s.undo();
    EXPECT_EQ(s.snapshot(), lama);
}

// A commit checks an edit as the check does, on the whole section: each section is built
// once, by the first edit, check or analysis that needs it, and then found kept; an edit
// that leaves the section alone builds nothing.
TEST(Session, CommitsChecksAndRunsBuildEachSectionOnce) {
    Json p = proyek_bank();
    Session s(&p);
    project::kosongkan_simpanan();
    auto dibangun = [] { return project::jumlah_bangun_penampang(); };
    const std::size_t n0 = dibangun();

    ASSERT_EQ(s.check(), std::vector<std::string>{});
    EXPECT_EQ(dibangun(), n0 + 1);
    ASSERT_TRUE(s.command("set info.name Renamed").ok);
    EXPECT_EQ(dibangun(), n0 + 1);
    std::size_t n = n0 + 1;
    for (const char* perintah : {"edit region.1 3 y=3.5", "layer add 2"}) {
        const Reply r = s.command(perintah);
        ASSERT_TRUE(r.ok) << perintah << ": " << r.text;
        EXPECT_EQ(dibangun(), ++n) << perintah;
    }
    // The edited section: checked and analysed on the section the edit built.
    ASSERT_EQ(s.check(), std::vector<std::string>{});
    EXPECT_EQ(dibangun(), n);
    const Reply r = s.command("run");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(dibangun(), n);

    // An edit that floats the bank above the ground is still refused with the finding of
    // the section it would make, and the project is kept.
    const Snapshot sebelum = s.snapshot();
    const Reply melayang = s.command("edit region.1 1 y=1");
    EXPECT_FALSE(melayang.ok);
    EXPECT_EQ(melayang.text.rfind("Geometry: Bank does not rest on the soil below it", 0), 0u) << melayang.text;
    EXPECT_EQ(s.snapshot(), sebelum);
}

// An edit that makes a polygon interface's outline cross itself is refused with that
// finding and keeps the project, through every command that edits a vertex and in either
// unit system; an outline that crossed itself before the edit does not stop an edit.
TEST(Session, AnOutlineMadeToCrossItselfIsRefused) {
    auto proyek = [](Json titik) {
        Json p = project::new_project();
        p["regions"] = Json::array({Json{{"name", "Bank"}, {"material", p["materials"][0]["id"]}, {"points", titik}}});
        project::susun_geometri(p);
        return p;
    };
    const Json bank = Json::parse("[[10.0, 0.0], [10.0, 3.0], [20.0, 3.0], [20.0, 0.0]]");
    const std::string silang = "Geometry: the outline of Bank crosses itself; list its points around the boundary.";
    struct Kasus {
        const char* satuan;
        const char* perintah;
    };
    for (const Kasus& k : {Kasus{"SI", "set regions.1.points.2.1 300"}, Kasus{"SI", "edit region.1 2 x=300"},
                           Kasus{"US", "set regions.1.points.2.1 300"}, Kasus{"US", "edit region.1 2 x=900"}}) {
        Json p = proyek(bank);
        Session s(&p);
        if (std::string(k.satuan) == "US") {
            ASSERT_TRUE(s.command("units US").ok);
        }
        const Snapshot sebelum = s.snapshot();
        const Reply r = s.command(k.perintah);
        EXPECT_FALSE(r.ok) << k.perintah;
        EXPECT_NE(r.text.find(silang), std::string::npos) << k.satuan << " " << k.perintah << ": " << r.text;
        EXPECT_EQ(s.snapshot(), sebelum) << k.perintah;
    }
    Json p = proyek(Json::parse("[[10.0, 0.0], [20.0, 3.0], [10.0, 3.0], [20.0, 0.0]]"));
    Session s(&p);
    const Reply r = s.command("set info.name Crossed");
    EXPECT_TRUE(r.ok) << r.text;
    const Reply titik = s.command("set regions.1.points.1.2 0.5");
    EXPECT_EQ(titik.text.find(silang), std::string::npos) << titik.text;
}

class SessionBerkas : public test::FolderUji {};

TEST_F(SessionBerkas, NewOpenSave) {
    auto& f = *this;
    Session s;
    EXPECT_EQ(s.command("new Slope").text, "Unknown project 'Slope'. Choose blank, slope or water.");
    EXPECT_EQ(s.command("new slope water").text,
              "Unexpected 'water'; give fields as field=value. Usage: new [blank|slope|water]");
    EXPECT_EQ(s.command("new water").text, "New project (water example).");
    EXPECT_EQ(s.command("new").text, "New project.");
    EXPECT_EQ(s.command("save").text, "Give a file name: save <file.kvrno>.");
    struct Kasus {
        std::string ketik, ditulis;
    };
    const Kasus kasus[] = {{"design.txt", "design.kvrno"},
                           {"a.b.c", "a.b.kvrno"},
                           {"Design.KVRNO", "Design.KVRNO"},
                           {"design", "design.kvrno"},
                           {".hidden", ".hidden.kvrno"}};
    for (const Kasus& k : kasus) {
        const Reply r = s.jalankan("save", {f.jalur(k.ketik)}, Json::object());
        EXPECT_EQ(r.text, "Saved " + k.ditulis + ".") << k.ketik;
        EXPECT_TRUE(std::filesystem::exists(f.jalur(k.ditulis))) << k.ketik;
        EXPECT_EQ(s.path, f.jalur(k.ditulis));
    }
    // A later save without a word writes the same file again.
    EXPECT_EQ(s.command("save").text, "Saved .hidden.kvrno.");
    // open: the file's project, the stacks emptied; a failed open keeps everything.
    ubah(s, "changed");
    const Reply r = s.jalankan("open", {f.jalur("design.kvrno")}, Json::object());
    EXPECT_EQ(r.text, "Opened design.kvrno.");
    EXPECT_TRUE(s.undo_stack.empty());
    ubah(s, "again");
    const Snapshot sebelum = s.snapshot();
    const Reply salah = s.jalankan("open", {f.jalur("missing.kvrno")}, Json::object());
    EXPECT_FALSE(salah.ok);
    EXPECT_EQ(s.snapshot(), sebelum);
    EXPECT_EQ(s.undo_stack.size(), 1u);
    EXPECT_EQ(s.path, f.jalur("design.kvrno"));
}

// On a file of exactly the bytes Kavreno opens, a search whose found surface is written
// longer than the input is answered with its factor and the reason the surface stayed out:
// the project, its stacks and the file saved from it are as before. A surface written no
// longer (the grid's whole centres) is taken as on any file.
TEST_F(SessionBerkas, AtTheSizeLimitAFoundSurfaceThatGrowsTheFileIsNotWrittenBack) {
    const struct {
        const char* mode;
        bool ditulis;
    } kasus[] = {{"optimization", false}, {"random", false}, {"grid", true}};
    const std::string awal = "The found surface was not written back: the project would make a file of ";
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.mode);
        Json a = project::example_project("slope")["analysis"];
        a["mode"] = k.mode;
        const std::string isi = test::teks_di_batas(project::MAX_DATA_BYTES, Json{{"analysis", a}});
        const std::string berkas = jalur(std::string(k.mode) + ".kvrno");
        tulis(berkas, isi);
        Session s;
        ASSERT_TRUE(s.jalankan("open", {berkas}, Json::object()).ok);
        const Snapshot sebelum = s.snapshot();
        const Reply r = s.command("run");
        ASSERT_TRUE(r.ok) << r.text;
        ASSERT_TRUE(s.result);
        EXPECT_EQ(r.data["F"], (*s.result)["F"]);
        EXPECT_TRUE(r.text.starts_with("FS = " + project::_angka((*s.result)["F"], 3) + " (")) << r.text;
        const Json& lingkaran = (*s.result)["circle"];
        if (k.ditulis) {
            EXPECT_EQ(r.text.find(awal), std::string::npos) << r.text;
            EXPECT_FALSE(r.data.contains("not_written_back"));
            EXPECT_EQ(s.undo_stack.size(), 1u);
            EXPECT_EQ(s.project()["analysis"]["circle"], lingkaran);
            continue;
        }
        const std::size_t di = r.text.find("\n" + awal);
        ASSERT_NE(di, std::string::npos) << r.text;
        const std::string kalimat = r.text.substr(di + 1);
        EXPECT_NE(kalimat.find(" more than the 20000000 bytes (20 MB) that Kavreno opens; most of it is the member "
                               "\"notes\" ("),
                  std::string::npos)
            << kalimat;
        EXPECT_TRUE(kalimat.ends_with(" bytes).")) << kalimat;
        EXPECT_EQ(r.data["not_written_back"], kalimat);
        EXPECT_NE(lingkaran, s.project()["analysis"]["circle"]);
        EXPECT_EQ(s.snapshot(), sebelum);
        EXPECT_TRUE(s.undo_stack.empty());
        EXPECT_TRUE(s.command("save").ok);
        EXPECT_TRUE(baca(berkas) == isi) << "the save changed the file";
    }
}

// Every kind of the file's table, at the commit rule every handler ends in and in the
// command where the language can say the value: refused in the table's words, nothing kept.
namespace {


}  // namespace

// An edit after open looks for the findings of the project it replaces only when its own
// project has findings, so it builds no section of that project: an edit of values the
// section is not made from builds none, a vertex edit only its own, which the check after
// it then finds.
TEST_F(SessionBerkas, AnEditAfterOpenBuildsOnlyTheSectionItMakes) {
    const std::string f = jalur("bank.kvrno");
    project::save_project(proyek_bank(), f);
    auto dibangun = [] { return project::jumlah_bangun_penampang(); };
    Session s;
    ASSERT_EQ(s.open(f), std::nullopt);
    project::kosongkan_simpanan();
    const std::size_t n0 = dibangun();
    // Neither a name nor an analysis setting is a value the section is made from.
    for (const char* b : {"set info.name Renamed", "set analysis.method spencer", "set materials.1.gamma 19"}) {
        ASSERT_TRUE(s.command(b).ok) << b;
        EXPECT_EQ(dibangun(), n0) << b;
    }
    ASSERT_TRUE(s.command("edit region.1 3 y=3.5").ok);
    EXPECT_EQ(dibangun(), n0 + 1);
    EXPECT_EQ(s.check(), std::vector<std::string>{});
    EXPECT_EQ(dibangun(), n0 + 1);
    // A copy of the session holds what the session held of the project they share.
    ASSERT_EQ(s.open(f), std::nullopt);
    project::kosongkan_simpanan();
    Session kopi(s);
    ASSERT_TRUE(kopi.command("set info.name Copied").ok);
    EXPECT_EQ(dibangun(), n0 + 1);
    // A refused edit after open: the project it replaces is checked then, and only then.
    ASSERT_EQ(s.open(f), std::nullopt);
    project::kosongkan_simpanan();
    const Reply r = s.command("edit region.1 1 y=1");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(dibangun(), n0 + 3);
}

// Whatever the session holds of the findings, every edit is taken or refused as the commit
// that checks both projects afresh takes or refuses it: a session over a document edited in
// place holds none, so the two answer every line alike and end with the same project.
TEST_F(SessionBerkas, HeldFindingsTakeAndRefuseAsFreshOnes) {
    Json bersih = proyek_bank();
    // A standing finding: an edit that leaves it is taken, one that adds another refused.
    Json berdiri = proyek_bank();
    berdiri["reinforcement"]["nails"] = Json::array({Json{{"x", 12.0}, {"y", 2.0}, {"length", 0.0}}});
    // A number that is not finite: the only finding the checks then give.
    Json tak_hingga = proyek_bank();
    tak_hingga["reinforcement"]["piles"] = Json::array(
        {Json{{"x", 15.0}, {"length", 10.0}, {"shear", 50.0}, {"distribution", "table"},
              {"demand", Json::array({Json::array({0.0, INFINITY}), Json::array({1e308, INFINITY})})}}});
    // A ground point out of all measure under an embankment: the section cannot be built.
    Json tak_terbangun = project::example_project("slope");
    tak_terbangun["geometry"]["interfaces"][0]["points"][1][1] = 1e308;
    tak_terbangun["earthwork"]["items"] = Json::array(
        {Json{{"type", "embankment"},
              {"material", tak_terbangun["materials"][0]["id"]},
              {"points", Json::parse("[[30.0, 8.0], [34.0, 10.0], [38.0, 10.0], [42.0, 8.0]]")}}});
    const std::vector<std::string> tak_terbangun_temuan = project::issues(tak_terbangun);
    ASSERT_NE(std::find(tak_terbangun_temuan.begin(), tak_terbangun_temuan.end(), project::TEMUAN_GEOMETRI),
              tak_terbangun_temuan.end());
    struct Kasus {
        const char* nama;
        std::vector<std::string> baris;
    };
    const std::vector<Kasus> kasus = {
        {"name, vertex, check", {"set info.name X", "edit region.1 3 y=3.5", "check", "edit region.1 3 y=3.6"}},
        {"refused first", {"edit region.1 1 y=1", "set info.name Y", "edit region.1 3 y=3.5", "check"}},
        {"soil then undo", {"set materials.1.gamma -5", "edit region.1 3 y=3.5", "undo", "edit region.1 1 y=1",
                            "redo", "set info.name Z", "check"}},
        {"check first", {"check", "set info.name X", "edit region.1 1 y=1", "set analysis.method spencer"}},
        {"analysis first", {"set analysis.method spencer", "set analysis.method janbu", "set materials.1.gamma -5",
                            "set geometry.interfaces.1.points.1.2 9", "check"}},
        {"nails", {"add nails x=12 y=2 length=0", "set info.name X", "set reinforcement.nails.1.length 3", "check"}},
    };
    // Three of the cases float the bank above the ground or give a soil a negative weight,
    // which every start refuses.
    const std::pair<const char*, const Json*> awal_awal[] = {
        {"clean", &bersih}, {"standing", &berdiri}, {"not finite", &tak_hingga}, {"unbuildable", &tak_terbangun}};
    for (const auto& [awal_nama, awal] : awal_awal) {
        const std::string f = jalur(std::string(awal_nama) + ".kvrno");
        project::save_project(*awal, f);
        std::size_t ditolak = 0;
        for (const Kasus& k : kasus) {
            SCOPED_TRACE(std::string(awal_nama) + ": " + k.nama);
            Session milik;
            Dokumen ditempat(UNDO_DEPTH, Json::object(), Dokumen::Cara::DiTempat);
            Session segar(ditempat);
            ASSERT_EQ(milik.open(f), std::nullopt);
            ASSERT_EQ(segar.open(f), std::nullopt);
            for (const std::string& b : k.baris) {
                const Reply a = milik.command(b), c = segar.command(b);
                EXPECT_EQ(a.ok, c.ok) << b;
                EXPECT_EQ(a.text, c.text) << b;
                ditolak += a.ok ? 0 : 1;
            }
            EXPECT_TRUE(project::sama_persis(milik.project(), segar.project()));
            EXPECT_EQ(milik.check(), segar.check());
            EXPECT_EQ(milik.undo_stack.size(), segar.undo_stack.size());
        }
        EXPECT_GE(ditolak, 3u) << awal_nama;
    }
}

TEST(Session, AnEditOfAKindTheFileRefusesIsRefusedInWords) {
    for (const test::SuntinganDitolak& k : test::suntingan_ditolak()) {
        SCOPED_TRACE(k.jenis);
        Session s;
        s.new_("slope");
        const Snapshot sebelum = s.snapshot();
        Json d = s._draft();
        test::tempat(d, k.jalur) = k.nilai;
        try {
            s._commit(std::move(d));
            ADD_FAILURE() << "accepted";
        } catch (const CommandError& e) {
            EXPECT_EQ(e.what(), k.kalimat);
        }
        EXPECT_EQ(s.snapshot(), sebelum);
        EXPECT_TRUE(s.undo_stack.empty());
        if (!k.perintah) continue;
        const Reply r = s.command(k.perintah);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, k.kalimat);
        EXPECT_EQ(s.snapshot(), sebelum);
    }
}

// The active stage and analysis numbers name which stored entry the top level stands for: no
// door installs a fraction, which one reader would take for one entry and a save for another.
TEST(Session, AFractionalActiveNumberIsNeverInstalled) {
    const struct {
        std::vector<Json> jalur;
        Json nilai;
        const char* kalimat;
    } kasus[] = {
        {{"stage"}, 0.5, "stage: a whole number is required."},
        {{"analysis_no"}, 1.5, "analysis_no: a whole number is required."},
        {{"stages", 1, "analysis_no"}, 0.25, "stages.2.analysis_no: a whole number is required."},
        {{"stage"}, 1e30,
         "stage: 1e+30 is out of range: a whole number from -9223372036854775808 to 9223372036854775807 is required."},
    };
    for (const auto& k : kasus) {
        Session s;
        s.new_("slope");
        for (const char* c : {"analysis add", "stage add", "stage 1"}) ASSERT_TRUE(s.command(c).ok) << c;
        const Snapshot sebelum = s.snapshot();
        for (const bool pasang : {false, true}) {
            Json d = pasang ? s.project() : s._draft();
            test::tempat(d, k.jalur) = k.nilai;
            try {
                if (pasang)
                    s.pasang(std::move(d));
                else
                    s._commit(std::move(d));
                ADD_FAILURE() << k.kalimat;
            } catch (const CommandError& e) {
                EXPECT_EQ(e.what(), std::string(k.kalimat));
            }
            EXPECT_EQ(s.snapshot(), sebelum) << k.kalimat;
        }
    }
}

// The values that once made a report fail with a bare key or a conversion text are refused
// where they are typed, as their kind.
TEST(Session, AValueNoReportCouldReadIsRefusedAtTheEdit) {
    const struct {
        const char* perintah;
        const char* kalimat;
    } kasus[] = {
        // Past what any reader takes as a whole number: a row's field answers its own range,
        // a setting without one (a grid count) the range a whole number can hold.
        {"set materials.1.piezo 1e30", "materials.1.piezo: outside the allowed range 0\u2013100."},
        {"set materials.1.piezo 1e19", "materials.1.piezo: outside the allowed range 0\u2013100."},
        {"set materials.1.piezo 9.3e18", "materials.1.piezo: outside the allowed range 0\u2013100."},
        {"set analysis.grid.nR 9.3e18",
         "analysis.grid.nR: 9.3e+18 is out of range: a number from -9223372036854775808 to "
         "9223372036854775807 is required."},
        {"edit materials 1 color=red", "materials.1.color: a colour \"#\" and six hexadecimal digits is required."},
        {"add materials name=Clay color=blue",
         "materials.3.color: a colour \"#\" and six hexadecimal digits is required."},
        {"set options.methods_all.circular.2 foo",
         "options.methods_all.circular.2: one of \"bishop\", \"fellenius\", \"spencer\", \"janbu\", "
         "\"morgenstern_price\", \"shahunyants\", \"itfm_implicit\", \"itfm_explicit\", \"sarma\" is required."},
    };
    for (const auto& k : kasus) {
        Session s;
        s.new_("slope");
        const Snapshot sebelum = s.snapshot();
        const Reply r = s.command(k.perintah);
        EXPECT_EQ(r.text, k.kalimat) << k.perintah;
        EXPECT_EQ(s.snapshot(), sebelum) << k.perintah;
    }
}

// A number that is not finite hides the other findings of the checks; it must not let
// through an edit that the checks refuse on their own (a soil renamed from under its layers).
TEST(Session, AFindingLeftStandingLetsNoOtherEditThrough) {
    Session s;
    s.new_("slope");
    Json d = s._draft();
    d["reinforcement"]["piles"] = Json::array({Json{{"x", 35.76}, {"length", 10.0}, {"shear", 50.0},
                                                    {"distribution", "table"},
                                                    {"demand", Json::array({Json::array({0.0, INFINITY}),
                                                                            Json::array({1e308, INFINITY})})}}});
    s.pasang(project::kanon_tersusun(std::move(d), s.system(), s.project()));
    ASSERT_EQ(s.check().size(), 1u);
    const Snapshot sebelum = s.snapshot();
    const Reply r = s.command("set materials.2.id X");
    EXPECT_EQ(r.text, "Materials: layer 2 has no soil assigned.");
    EXPECT_EQ(s.snapshot(), sebelum);
    // An edit the checks pass is still taken.
    EXPECT_TRUE(s.command("set info.name Other").ok);
}

TEST_F(SessionBerkas, ATinyGroundPointSurvivesSaveOpenSaveInSilence) {
    Session s;
    s.new_("slope");
    ASSERT_TRUE(s.command("set geometry.interfaces.1.points.2.1 5e-324").ok);
    ASSERT_TRUE(s.command("layer add").ok);
    const std::string a = jalur("d.kvrno"), b = jalur("d2.kvrno");
    ASSERT_EQ(s.save(a), a);
    Session t;
    EXPECT_EQ(t.open(a), std::nullopt);
    ASSERT_EQ(t.save(b), b);
    EXPECT_EQ(baca(a), baca(b));
}

TEST(Session, RunSearchModeAndNeed) {
    Session s;
    s.new_("slope");
    EXPECT_EQ(s.command("undo").text, "Nothing to undo.");
    try {
        s.need();
        FAIL();
    } catch (const CommandError& e) {
        EXPECT_STREQ(e.what(), "No results: run the analysis first (run).");
    }
    // Standard mode: no undo step.
    s.run();
    EXPECT_TRUE(s.undo_stack.empty());
    // Optimisation: the critical circle becomes the input, one undo step; undo drops the result.
    Json d = s._draft();
    d["analysis"]["mode"] = "optimization";
    s._commit(d);
    const Json vor = s.project()["analysis"]["circle"];
    const Json& h = s.run();
    EXPECT_EQ(s.project()["analysis"]["circle"], h["circle"]);
    EXPECT_NE(s.project()["analysis"]["circle"], vor);
    EXPECT_EQ(s.undo_stack.size(), 2u);
    s.undo();
    EXPECT_EQ(s.project()["analysis"]["circle"], vor);
    EXPECT_FALSE(s.result.has_value());
}

TEST(Session, ConstructorCopies) {
    Json p = project::example_project("slope");
    Session s(&p, std::string("x.kvrno"));
    // The copy is the document as given: no mark is added that would make it differ.
    EXPECT_EQ(s.project(), p);
    p["info"]["name"] = "caller";
    EXPECT_NE(s.project()["info"]["name"], "caller");
    EXPECT_EQ(s.path, "x.kvrno");
}

TEST(Kata, Splitter) {
    struct Kasus {
        std::string baris;
        std::vector<std::string> kata;
    };
    const Kasus kasus[] = {
        {"  set  assign.2 \"Stiff clay\" ", {"set", "assign.2", "Stiff clay"}},
        {"a '' b", {"a", "", "b"}},
        {"ab#cd ef", {"ab"}},
        {"x \"a # b\" # note", {"x", "a # b"}},
        {"open C:\\data\\a.kvrno", {"open", "C:\\data\\a.kvrno"}},
        {"a\"b c\"d 'e\"f'", {"ab cd", "e\"f"}},
        {"# only", {}},
        {"", {}},
    };
    for (const Kasus& k : kasus) EXPECT_EQ(pecah_kata(k.baris), k.kata) << k.baris;
    for (const std::string t : {"a\"b", "plain", "", "x'y\"z", "\"\"", "#a b"})
        EXPECT_EQ(pecah_kata("open " + kutip(t)), (std::vector<std::string>{"open", t})) << t;
}

// What a front end answers for a fault: the sentence of a user or operating-system error
// unchanged; a type, lookup or arithmetic error under the name of its own kind, ": " and its
// message; a failure of the geometry library and a kind no check foresaw in words of our own,
// never the library's or the platform's text. The servers (MCP, the window's bridge) put an
// operating-system error's kind, the most specific its errno names, before its message.
TEST(Kata, FaultsAreAnsweredInOurWords) {
    const kavreno::GeometryError geo(
        "The geometry library failed (polygon ring): IllegalArgumentException: Points of LinearRing do not form a "
        "closed linestring");
    const std::runtime_error lain("basic_string::_M_create");
    const std::bad_alloc habis;
    const kavreno::UserError pengguna("A sentence.");
    const kavreno::TypeError jenis("a number is required, not 'str'");
    const kavreno::KeyError kunci("'F'");
    const kavreno::IndexError indeks("list index out of range");
    const kavreno::ZeroDivisionError nol("float division by zero");
    const kavreno::ArithmeticError hitung("cannot convert float NaN to integer");
    using Os = kavreno::OsError;
    const Os hilang(Os::Kind::NotFound, ENOENT, "No such file or directory: /x/a.kvrno");
    const Os folder(Os::Kind::NotFound, ENOENT, "The folder /x does not exist.");
    const Os baca_saja(Os::Kind::AccessDenied, EACCES, "a.kvrno is read-only.");
    const Os map(Os::Kind::Other, EISDIR, "/x is a folder, not a regular file; give a file.");
    const Os bukan_map(Os::Kind::Other, ENOTDIR, "Not a directory: /x/a.kvrno/b");
    const Os ada(Os::Kind::Other, EEXIST, "File exists: /x");
    const Os penuh(Os::Kind::Other, ENOSPC, "No space left on device: /x/a.kvrno");
    const Os tanpa_errno(Os::Kind::AccessDenied, 0, "The folder /x cannot be written.");
    const struct {
        const std::exception* e;
        std::optional<std::string> jenis;
        std::string teks;
        std::string server;  // empty: as teks
    } kasus[] = {
        {&hilang, "FileNotFoundError", hilang.what(), "FileNotFoundError: No such file or directory: /x/a.kvrno"},
        {&folder, "FileNotFoundError", folder.what(), "FileNotFoundError: The folder /x does not exist."},
        {&baca_saja, "PermissionError", baca_saja.what(), "PermissionError: a.kvrno is read-only."},
        {&map, "IsADirectoryError", map.what(), "IsADirectoryError: /x is a folder, not a regular file; give a file."},
        {&bukan_map, "NotADirectoryError", bukan_map.what(), "NotADirectoryError: Not a directory: /x/a.kvrno/b"},
        {&ada, "FileExistsError", ada.what(), "FileExistsError: File exists: /x"},
        {&penuh, "OSError", penuh.what(), "OSError: No space left on device: /x/a.kvrno"},
        {&tanpa_errno, "PermissionError", tanpa_errno.what(), "PermissionError: The folder /x cannot be written."},
        {&geo, "GeometryError", kavreno::KALIMAT_GEOMETRI, ""},
        {&lain, std::nullopt, kavreno::KALIMAT_GALAT_DALAM, ""},
        {&habis, std::nullopt, kavreno::KALIMAT_GALAT_DALAM, ""},
        {&pengguna, "ValueError", "A sentence.", ""},
        {&jenis, "TypeError", "TypeError: a number is required, not 'str'", ""},
        {&kunci, "KeyError", "KeyError: 'F'", ""},
        {&indeks, "IndexError", "IndexError: list index out of range", ""},
        {&nol, "ZeroDivisionError", "ZeroDivisionError: float division by zero", ""},
        {&hitung, "ArithmeticError", "ArithmeticError: cannot convert float NaN to integer", ""},
    };
    for (const auto& k : kasus) {
        EXPECT_EQ(app::jenis_galat(*k.e), k.jenis) << k.e->what();
        EXPECT_EQ(app::teks_galat(*k.e), k.teks) << k.e->what();
        EXPECT_EQ(app::teks_galat_server(*k.e), k.server.empty() ? k.teks : k.server) << k.e->what();
    }
}

TEST(Kata, Dispatch) {
    Session s;
    struct Kasus {
        std::string baris;
        bool ok;
        std::string teks;
    };
    const Kasus kasus[] = {
        {"", true, ""},
        {"   ", true, ""},
        {"# note", true, ""},
        {"FOO bar", false, "Unknown command 'foo'. Type help."},
        {"info \"x", false, "Cannot read the command: No closing quotation"},
        {"open", false, "Usage: open <file.kvrno>"},
        {"UNITS", true, "SI \u00b7 kN, m, kPa"},
        {"units us", false, "units SI | US"},
    };
    for (const Kasus& k : kasus) {
        const Reply r = s.command(k.baris);
        EXPECT_EQ(r.ok, k.ok) << k.baris;
        EXPECT_EQ(r.text, k.teks) << k.baris;
    }
    EXPECT_EQ(s.command("help").text.substr(0, 10), "help      ");
    const Reply r = s.command("info");
    EXPECT_EQ(r.data["analysed"], false);
    EXPECT_EQ(r.text.substr(r.text.size() - 15), "analysed: False");
    EXPECT_EQ(r.to_dict().begin().key(), "ok");
}

TEST(Kata, NumberWords) {
    EXPECT_EQ(kata_int(" -12 "), -12);
    EXPECT_EQ(kata_float("5."), 5.0);
    EXPECT_EQ(kata_float(".5e1"), 5.0);
    EXPECT_EQ(test::pesan([] { kata_int("1.5"); }), "invalid literal for int() with base 10: '1.5'");
    EXPECT_EQ(test::pesan([] { kata_float("inf"); }), "could not convert string to float: 'inf'");
    EXPECT_EQ(test::pesan([] { kata_float("1,5"); }), "could not convert string to float: '1,5'");
}

TEST(Kata, UnitsKeepsNumbersAndTrims) {
    Session s;
    s.new_("slope");
    const Json awal = s.project();
    EXPECT_EQ(s.command("units US").text, "Display units: US \u00b7 kip, ft, ksf.");
    s.command("units SI");
    EXPECT_EQ(s.undo_stack.size(), 2u);
    Json a = s.project(), b = awal;
    EXPECT_EQ(project::tulis_json(a["geometry"]), project::tulis_json(b["geometry"]));
    // A direct change of units keeps the undo depth like every other change.
    for (int i = 0; i < 150; ++i) s.command("units SI");
    EXPECT_EQ(s.undo_stack.size(), UNDO_DEPTH);
}

class SessionRekam : public test::FolderPengguna {};

TEST_F(SessionRekam, HistoryRules) {
    ::setenv("KAVRENO_UJI_RIWAYAT", "1", 1);
    project::riwayat::AKTIF = true;
    Session s;
    s.command("info");  // no source tag: nothing recorded
    s.riwayat_sumber = "cli";
    for (const char* l : {"  info  # n", "", "# note", "HISTORY 3", "Replay x", "bogus", "x \"open"}) s.command(l);
    const auto e = project::riwayat::baca().entri;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]["cmd"], "info  # n");
    EXPECT_EQ(e[0]["src"], "cli");
    EXPECT_EQ(e[1]["cmd"], "bogus");
    EXPECT_EQ(e[1]["ok"], false);
    EXPECT_EQ(e[2]["ok"], false);
    // script: runs up to the first failure and returns the pairs it ran.
    const auto r = s.script({"", "# x", "new", "nope", "info"});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].first, "new");
    EXPECT_FALSE(r[1].second.ok);
    project::riwayat::AKTIF = false;
}

TEST(Session, CommitsInUsUnitsKeepTheRebuiltGroundExact) {
    // A base box with a soil polygon shaping a slope at two in three: edits made in feet
    // leave the ground that is rebuilt from the polygon as it was, bit for bit.
    Session s;
    ASSERT_TRUE(s.command("set geometry.x_max 60").ok);
    ASSERT_TRUE(s.command("add regions points=\"0,0;0,10;20,10;26,6;29,4;35,0\"").ok);
    const Json tanah = s.project()["geometry"]["interfaces"];
    ASSERT_EQ(tanah[0]["points"].size(), 6u);
    for (const char* c : {"units US", "set analysis.method spencer", "edit materials 1 c=0.1", "units SI"}) {
        ASSERT_TRUE(s.command(c).ok) << c;
        EXPECT_EQ(s.project()["geometry"]["interfaces"].dump(), tanah.dump()) << c;
    }
}
