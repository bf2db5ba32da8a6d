#include "app/dokumen.hpp"
#include "app/session.hpp"

#include "dasar/errors.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kavreno::app::Dokumen;
using kavreno::app::Session;
using Cara = Dokumen::Cara;
using kavreno::project::Json;

namespace {

// A project told apart by one number.
Json p(int i) { return Json{{"info", {{"name", "p" + std::to_string(i)}}}, {"n", i}}; }
int n(const Json& d) { return d.at("n").get<int>(); }

void ganti_nama(Session& s, const std::string& nama) {
    Json d = s._draft();
    d["info"]["name"] = nama;
    s._commit(std::move(d));
}
std::string nama(const Json& d) { return d.at("info").at("name").get<std::string>(); }

// Both ways of holding the project behave alike in every table.
constexpr Cara CARA[] = {Cara::Berbagi, Cara::DiTempat};
const char* teks(Cara c) { return c == Cara::Berbagi ? "shared" : "in place"; }

}  // namespace

// Every operation that stacks trims to the depth by dropping the oldest entries: after
// p0 → p1 → … → pk the stack holds p(k-depth) … p(k-1).
TEST(Dokumen, DepthTrimsTheOldest) {
    using Op = std::function<void(Dokumen&, int)>;
    const struct {
        const char* nama;
        Op ubah;
    } ops[] = {
        {"terapkan", [](Dokumen& d, int i) { EXPECT_TRUE(d.terapkan(p(i))); }},
        {"pasang", [](Dokumen& d, int i) { d.pasang(p(i)); }},
        {"geser", [](Dokumen& d, int i) { d.geser(p(i)); }},
        {"catat_undo", [](Dokumen& d, int i) {
             d.catat_undo(d.snapshot());
             d.ganti(p(i));
         }},
        {"dorong_undo", [](Dokumen& d, int i) {
             d.dorong_undo();
             d.ganti(p(i));
         }},
    };
    for (const Cara cara : CARA)
    for (const std::size_t depth : {1u, 3u, 50u, 100u})
        for (const auto& op : ops) {
            SCOPED_TRACE(teks(cara));
            Dokumen d(depth, p(0), cara);
            const int k = static_cast<int>(depth) + 7;
            for (int i = 1; i <= k; ++i) op.ubah(d, i);
            ASSERT_EQ(d.undo_stack.size(), depth) << op.nama << " " << depth;
            EXPECT_EQ(n(*d.undo_stack.front()), k - static_cast<int>(depth)) << op.nama << " " << depth;
            EXPECT_EQ(n(*d.undo_stack.back()), k - 1) << op.nama << " " << depth;
            // Undo walks back exactly as far as the depth allows.
            int langkah = 0;
            while (d.undo()) ++langkah;
            EXPECT_EQ(langkah, static_cast<int>(depth)) << op.nama;
            EXPECT_EQ(n(d.project()), k - static_cast<int>(depth)) << op.nama;
            EXPECT_EQ(d.redo_stack.size(), depth) << op.nama;  // redo has no bound of its own
        }
}

// A new change empties the redo stack; a change equal by value is no change at all.
TEST(Dokumen, NewChangeClearsRedo) {
    const struct {
        const char* nama;
        std::function<void(Dokumen&)> ubah;
        bool hapus_redo;
        std::size_t undo;  // entries after the change (one undone before it)
    } kasus[] = {
        {"terapkan", [](Dokumen& d) { d.terapkan(p(9)); }, true, 1},
        {"pasang", [](Dokumen& d) { d.pasang(p(9)); }, true, 1},
        {"pasang equal", [](Dokumen& d) { d.pasang(d.project()); }, true, 1},
        {"catat_undo", [](Dokumen& d) { d.catat_undo(d.snapshot()); }, true, 1},
        {"geser", [](Dokumen& d) { d.geser(p(9)); }, false, 1},
        // 1.0 for 1 and another key order: the same project by value.
        {"terapkan equal", [](Dokumen& d) { d.terapkan(Json{{"n", 1.0}, {"info", {{"name", "p1"}}}}); }, false, 0},
        {"dorong_undo", [](Dokumen& d) { d.dorong_undo(); }, false, 1},
    };
    for (const Cara cara : CARA)
    for (const auto& k : kasus) {
        SCOPED_TRACE(teks(cara));
        Dokumen d(50, p(0), cara);
        d.terapkan(p(1));
        d.terapkan(p(2));
        ASSERT_TRUE(d.undo());
        ASSERT_EQ(n(d.project()), 1);
        ASSERT_EQ(d.redo_stack.size(), 1u);
        k.ubah(d);
        EXPECT_EQ(d.redo_stack.empty(), k.hapus_redo) << k.nama;
        EXPECT_EQ(d.undo_stack.size(), 1u + k.undo) << k.nama;
        EXPECT_EQ(d.redo(), !k.hapus_redo) << k.nama;
    }
}

// The mark follows the content: back at the saved project by undo or redo, nothing is
// modified; a save in between moves the mark.
TEST(Dokumen, SavedStateAfterUndo) {
    for (const Cara cara : CARA) {
    SCOPED_TRACE(teks(cara));
    Dokumen d(50, Json::object(), cara);
    d.ganti_berkas(p(0), "a.kvrno");
    EXPECT_FALSE(d.diubah());
    EXPECT_EQ(d.path, "a.kvrno");
    d.terapkan(p(1));
    EXPECT_TRUE(d.diubah());
    d.undo();
    EXPECT_FALSE(d.diubah());
    d.redo();
    EXPECT_TRUE(d.diubah());
    d.tandai_tersimpan();
    EXPECT_FALSE(d.diubah());
    d.undo();
    EXPECT_TRUE(d.diubah());
    // Back at the saved content by value: 1.0 for 1 counts as unchanged.
    d.redo();
    d.ganti(Json{{"n", 1.0}, {"info", {{"name", "p1"}}}});
    EXPECT_FALSE(d.diubah());
    if (cara == Cara::DiTempat) {
        d.isi()["n"] = 2;
        EXPECT_TRUE(d.diubah());
    }
    }
}

// A project opened from a file counts as modified exactly when it differs from what the
// file holds, its stage entries as saving writes them and the keys beginning with "_"
// aside; the file's content is then the saved state until the project is saved.
TEST(Dokumen, OpenedProjectIsModifiedWhereItDiffersFromItsFile) {
    struct Kasus {
        const char* nama;
        std::function<void(Json& proyek, Json& isi)> ubah;
        bool diubah;
    };
    const std::vector<Kasus> kasus{
        {"the same content", [](Json&, Json& isi) { isi["materials"][0]["c"] = 0; }, false},
        {"a mark of the front end", [](Json& proyek, Json&) { proyek["_blank"] = false; }, false},
        {"a key the file leaves out", [](Json&, Json& isi) { isi.erase("annotations"); }, true},
        {"a section rebuilt", [](Json& proyek, Json&) { proyek["geometry"]["bottom"] = -12.0; }, true},
        {"a stage entry saving rewrites", [](Json&, Json& isi) { isi["stages"][0]["water"]["ru"] = 0.3; }, true},
    };
    for (const Cara cara : CARA)
        for (const Kasus& k : kasus) {
            SCOPED_TRACE(std::string(teks(cara)) + ", " + k.nama);
            // A project as its file holds it, stage entries included.
            Json proyek = kavreno::project::new_project();
            kavreno::project::sinkron_tahap(proyek);
            Json isi = proyek;
            k.ubah(proyek, isi);
            Dokumen d(50, Json::object(), cara);
            d.terapkan(p(1));
            d.ganti_berkas(proyek, "a.kvrno", isi);
            EXPECT_EQ(d.project(), proyek);
            EXPECT_EQ(d.path, "a.kvrno");
            EXPECT_TRUE(d.undo_stack.empty());
            EXPECT_EQ(d.diubah(), k.diubah);
            EXPECT_EQ(d.saved_state, k.diubah ? isi : proyek);
            d.tandai_tersimpan();
            EXPECT_FALSE(d.diubah());
        }
}

// The last result belongs to the project: whatever installs another project drops it;
// steps that keep the analysis input keep it.
TEST(Dokumen, LastResultDroppedOrKept) {
    const struct {
        const char* nama;
        std::function<void(Dokumen&)> ubah;
        bool tetap;
    } kasus[] = {
        {"terapkan", [](Dokumen& d) { d.terapkan(p(5)); }, false},
        {"terapkan equal", [](Dokumen& d) { d.terapkan(d.project()); }, true},
        {"geser", [](Dokumen& d) { d.geser(p(5)); }, true},
        {"pasang", [](Dokumen& d) { d.pasang(p(5)); }, false},
        {"catat_undo", [](Dokumen& d) { d.catat_undo(d.snapshot()); }, true},
        {"dorong_undo", [](Dokumen& d) { d.dorong_undo(); }, true},
        {"undo", [](Dokumen& d) { ASSERT_TRUE(d.undo()); }, false},
        {"redo", [](Dokumen& d) { d.undo(); d.result = Json{{"F", 1.5}}; ASSERT_TRUE(d.redo()); }, false},
        {"nothing to redo", [](Dokumen& d) { EXPECT_FALSE(d.redo()); }, true},
        {"ganti_berkas", [](Dokumen& d) { d.ganti_berkas(p(7), std::nullopt); }, false},
    };
    for (const Cara cara : CARA)
    for (const auto& k : kasus) {
        SCOPED_TRACE(teks(cara));
        Dokumen d(50, p(0), cara);
        d.terapkan(p(1));
        d.result = Json{{"F", 1.5}};
        k.ubah(d);
        EXPECT_EQ(d.result.has_value(), k.tetap) << k.nama;
    }
}

// The journal hears each change that terapkan installs, old and new, before it is
// installed; nothing else calls it.
TEST(Dokumen, JournalOfEachAppliedChange) {
    Dokumen d(50, p(0));
    std::vector<std::pair<int, int>> didengar;
    d.jurnal = [&](const Json& lama, const Json& baru) {
        EXPECT_EQ(&lama, &d.project());  // still the installed project
        didengar.emplace_back(n(lama), n(baru));
    };
    d.terapkan(p(1));
    d.terapkan(p(1));
    d.pasang(p(2));
    d.catat_undo(d.snapshot());
    d.undo();
    d.terapkan(p(3));
    EXPECT_EQ(didengar, (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}));
}

// A session over a document owned elsewhere changes that document, with its owner's depth;
// a copy of it works on the same document, a copy of a session with its own does not.
TEST(Dokumen, SessionOverAnotherOwnersDocument) {
    Dokumen d(2, Session().project(), Cara::DiTempat);
    Session s(d);
    for (const char* x : {"a", "b", "c", "d"}) ganti_nama(s, x);
    EXPECT_EQ(nama(d.project()), "d");
    ASSERT_EQ(d.undo_stack.size(), 2u);
    EXPECT_EQ(nama(*d.undo_stack.front()), "b");
    EXPECT_TRUE(s.command("undo").ok);
    EXPECT_EQ(nama(d.project()), "c");
    EXPECT_EQ(d.redo_stack.size(), 1u);

    Session salinan = s;
    ganti_nama(salinan, "e");
    EXPECT_EQ(nama(d.project()), "e");
    EXPECT_TRUE(d.redo_stack.empty());

    Session sendiri;
    Session lain = sendiri;
    ganti_nama(lain, "f");
    EXPECT_NE(nama(sendiri.project()), "f");
    EXPECT_TRUE(sendiri.undo_stack.empty());
    EXPECT_EQ(lain.undo_stack.size(), 1u);
}

// Held in place, the project keeps its address through every change and every assignment
// (the window holds a reference to it), and a copy never aliases it. Shared, the stacked
// entries are the documents themselves.
TEST(Dokumen, InPlaceAddressAndSharedEntries) {
    Dokumen d(50, p(0), Cara::DiTempat);
    Json* const alamat = &d.isi();
    d.terapkan(p(1));
    d.pasang(p(2));
    d.geser(p(3));
    d.undo();
    d.redo();
    d.ganti_berkas(p(4), std::nullopt);
    EXPECT_EQ(&d.isi(), alamat);
    Dokumen salinan = d;
    d.isi()["n"] = 42;
    EXPECT_EQ(n(salinan.project()), 4);
    d = salinan;
    EXPECT_EQ(&d.isi(), alamat);
    EXPECT_EQ(n(d.project()), 4);
    d.terapkan(p(5));
    d = std::move(salinan);
    EXPECT_EQ(&d.isi(), alamat);
    EXPECT_EQ(n(d.project()), 4);
    EXPECT_TRUE(d.undo_stack.empty());

    Dokumen b(50, p(0));
    EXPECT_THROW(b.isi(), kavreno::TypeError);
    const auto s0 = b.snapshot();
    b.terapkan(p(1));
    EXPECT_EQ(b.undo_stack.back(), s0);
    b.undo();
    EXPECT_EQ(b.snapshot(), s0);
    EXPECT_EQ(b.redo_stack.size(), 1u);
}

// A mark puts back exactly what was there, whatever the operations after it replaced (the
// project with or without an undo entry, the file and its saved state, the result, the
// stacks, trimmed or not), and hands out the changed project as it was. Key order is part
// of "exactly": the project's keys are out of order on purpose.
TEST(Dokumen, MarkPutsEverythingBackExactly) {
    // `tempat`: the project held in place, as its owner reached it before the mark (none when
    // shared).
    using Op = std::function<void(Dokumen&, Json* tempat)>;
    const struct {
        const char* nama;
        Op ubah;
    } ops[] = {
        {"nothing", [](Dokumen&, Json*) {}},
        {"terapkan", [](Dokumen& d, Json*) { d.terapkan(p(7)); }},
        {"two steps past the depth", [](Dokumen& d, Json*) {
             d.terapkan(p(7));
             d.pasang(p(8));
         }},
        {"dorong_undo, ganti", [](Dokumen& d, Json*) {
             d.dorong_undo();
             d.ganti(p(7));
         }},
        {"ganti alone", [](Dokumen& d, Json*) { d.ganti(p(7)); }},
        {"catat_undo after an edit in place", [](Dokumen& d, Json* tempat) {
             const kavreno::app::Snapshot sebelum = d.snapshot();
             if (tempat)
                 (*tempat)["n"] = 7;
             else
                 d.ganti(p(7));
             d.catat_undo(sebelum);
         }},
        {"ganti_berkas", [](Dokumen& d, Json*) { d.ganti_berkas(p(7), "other.kvrno"); }},
        {"saved as", [](Dokumen& d, Json*) {
             d.path = "other.kvrno";
             d.tandai_tersimpan();
         }},
        {"undo", [](Dokumen& d, Json*) { d.undo(); }},
        {"redo, result", [](Dokumen& d, Json*) {
             d.redo();
             d.result = Json{{"fs", 2.0}};
         }},
    };
    for (const Cara cara : CARA)
        for (const auto& op : ops) {
            SCOPED_TRACE(std::string(teks(cara)) + ": " + op.nama);
            Json awal = Json{{"n", 3}, {"info", {{"name", "p3"}}}, {"a", {{"z", 1}, {"b", 2}}}};
            Dokumen d(2, p(0), cara);
            d.terapkan(p(1));
            d.terapkan(p(2));
            d.terapkan(awal);
            d.undo();
            d.redo();
            d.terapkan(p(4));
            d.undo();  // the project `awal`, one entry to redo, two to undo
            d.path = "file.kvrno";
            d.result = Json{{"fs", 1.5}};
            const std::string isi = d.project().dump(), simpan = d.saved_state.dump();
            const std::vector<kavreno::app::Snapshot> undo = d.undo_stack, redo = d.redo_stack;
            Json* const tempat = cara == Cara::DiTempat ? &d.isi() : nullptr;
            d.tandai();
            op.ubah(d, tempat);
            const std::string kini = d.project().dump();
            const bool diganti = d.asal() != nullptr;
            EXPECT_EQ(diganti, std::string(op.nama) != "nothing" && std::string(op.nama) != "saved as");
            if (diganti) {
                EXPECT_EQ(d.asal()->dump(), isi);
            }
            const std::optional<Json> ambil = d.pulihkan(true);
            EXPECT_EQ(ambil.has_value(), diganti);
            if (ambil) {
                EXPECT_EQ(ambil->dump(), kini);
            }
            EXPECT_EQ(d.project().dump(), isi);
            EXPECT_EQ(d.saved_state.dump(), simpan);
            EXPECT_EQ(d.path, "file.kvrno");
            EXPECT_EQ(d.result, (Json{{"fs", 1.5}}));
            EXPECT_EQ(d.undo_stack, undo);
            EXPECT_EQ(d.redo_stack, redo);
            EXPECT_FALSE(d.bertanda());
        }
    // Edited in place: the first access for editing keeps a copy.
    Dokumen d(50, p(0), Cara::DiTempat);
    Json* const alamat = &d.isi();
    d.tandai();
    d.isi()["n"] = 42;
    ASSERT_NE(d.asal(), nullptr);
    d.pulihkan();
    EXPECT_EQ(d.project(), p(0));
    EXPECT_EQ(&d.isi(), alamat);
    // Kept changes stay.
    d.tandai();
    d.terapkan(p(1));
    d.lepas_tanda();
    EXPECT_EQ(d.pulihkan(), std::nullopt);
    EXPECT_EQ(n(d.project()), 1);
}
