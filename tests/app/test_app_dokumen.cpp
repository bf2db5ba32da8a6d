#include "app/dokumen.hpp"
#include "app/session.hpp"

#include "dasar/errors.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/periksa.hpp"
#include "project/core/proyek.hpp"
#include "project/core/skema_berkas.hpp"
#include "project/core/tahap.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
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

// A member written outside the history (the report choices) is neither taken back nor
// brought back by an undo or redo of any state stacked before it, while every step still
// takes back what it changed; a change stacked after the write takes back its own value of
// the member; another file forgets the write.
TEST(Dokumen, MemberWrittenOutsideTheHistoryStays) {
    const auto r = [](const Json& d) { return d.contains("r") ? d.at("r") : Json(); };
    for (const Cara cara : CARA) {
        SCOPED_TRACE(teks(cara));
        Dokumen d(50, p(0), cara);
        d.terapkan(p(1));
        d.terapkan(p(2));
        ASSERT_TRUE(d.undo());  // at 1; 0 to undo, 2 to redo
        d.tulis_luar("r", Json(5));
        EXPECT_EQ(d.undo_stack.size(), 1u);
        EXPECT_EQ(d.redo_stack.size(), 1u);
        EXPECT_EQ(r(d.project()), Json(5));
        EXPECT_TRUE(d.diubah());
        const struct {
            bool maju;
            int n;
            Json r;
        } langkah[] = {{true, 2, 5}, {false, 1, 5}, {false, 0, 5}, {true, 1, 5}};
        for (const auto& l : langkah) {
            ASSERT_TRUE(l.maju ? d.redo() : d.undo());
            EXPECT_EQ(n(d.project()), l.n);
            EXPECT_EQ(r(d.project()), l.r) << "at " << l.n;
        }
        Json q = d.project();
        q["r"] = 7;
        ASSERT_TRUE(d.terapkan(std::move(q)));
        ASSERT_TRUE(d.undo());
        EXPECT_EQ(r(d.project()), Json(5));
        ASSERT_TRUE(d.redo());
        EXPECT_EQ(r(d.project()), Json(7));
        ASSERT_TRUE(d.undo());
        ASSERT_TRUE(d.undo());
        EXPECT_EQ(n(d.project()), 0);
        EXPECT_EQ(r(d.project()), Json(5));
        d.ganti_berkas(p(3), std::nullopt);
        d.terapkan(p(4));
        ASSERT_TRUE(d.undo());
        EXPECT_EQ(d.project(), p(3));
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
            const kavreno::app::Tumpukan undo = d.undo_stack, redo = d.redo_stack;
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

// ---- the stacks held as differences

namespace {

using kavreno::app::Snapshot;
using kavreno::app::Tumpukan;

Snapshot snap(Json j) { return std::make_shared<const Json>(std::move(j)); }

// Bit for bit: the dump (key order, number layout) and the exact kinds and bits.
void persis(const Json& a, const Json& b) {
    EXPECT_EQ(a.dump(), b.dump());
    EXPECT_TRUE(kavreno::app::sama_persis(a, b));
}

// A document rebuilt from its difference to another is the same to the bit.
void bolak(const Json& lama, const Json& acuan) {
    const auto s = kavreno::app::selisih(lama, acuan);
    persis(kavreno::app::bangun(acuan, s.get()), lama);
}

// One random change somewhere in the document: a number, a text, a key added, a key
// dropped, a list item added or taken away.
void ubah_acak(Json& d, std::mt19937& acak) {
    Json* v = &d;
    while (v->is_structured() && !v->empty() && acak() % 4 != 0) {
        const std::size_t i = acak() % v->size();
        if (v->is_object()) {
            auto it = v->begin();
            for (std::size_t k = 0; k < i; ++k) ++it;
            v = &it.value();
        } else {
            v = &(*v)[i];
        }
    }
    switch (acak() % 6) {
        case 0: *v = static_cast<double>(acak() % 1000) / 8.0; break;
        case 1: *v = "t" + std::to_string(acak() % 100); break;
        case 2: if (v->is_object()) (*v)["k" + std::to_string(acak() % 5)] = 1; else *v = 2; break;
        case 3: if (v->is_object() && !v->empty()) v->erase(v->begin()); else *v = nullptr; break;
        case 4: if (v->is_array()) v->insert(v->begin() + static_cast<std::ptrdiff_t>(acak() % (v->size() + 1)), 3.0); else *v = Json::array({1}); break;
        default: if (v->is_array() && !v->empty()) v->erase(v->begin() + static_cast<std::ptrdiff_t>(acak() % v->size())); else *v = 0; break;
    }
}

}  // namespace

// Every kind of change rebuilds exactly: number kinds and the bits of reals (1 and 1.0,
// -0.0 and 0.0 are told apart), key order, keys added and removed, lists grown or shrunk at
// either end or inside, a record turned into a list.
TEST(Tumpukan, DifferenceRebuildsEveryKindOfChange) {
    const Json dasar = Json::parse(R"({"a":1,"b":[1,2,3,4,5],"c":{"x":1.5,"y":"t"},"d":[[0.0,1.0],[2.0,3.0]]})");
    const char* const lama[] = {
        R"({"a":1.0,"b":[1,2,3,4,5],"c":{"x":1.5,"y":"t"},"d":[[0.0,1.0],[2.0,3.0]]})",
        R"({"a":1,"b":[1,2,3,4,5],"c":{"x":1.5,"y":"t"},"d":[[-0.0,1.0],[2.0,3.0]]})",
        R"({"b":[1,2,3,4,5],"a":1,"c":{"y":"t","x":1.5},"d":[[0.0,1.0],[2.0,3.0]]})",
        R"({"a":1,"b":[1,2,3,4,5],"c":{"x":1.5,"y":"t","z":null},"d":[[0.0,1.0],[2.0,3.0]],"_blank":false})",
        R"({"a":1,"c":{"x":1.5},"d":[[0.0,1.0],[2.0,3.0]]})",
        R"({"a":1,"b":[0,1,2,3,4,5],"c":{"x":1.5,"y":"t"},"d":[[0.0,1.0],[2.0,3.0]]})",
        R"({"a":1,"b":[1,2,3,9,4,5],"c":{"x":1.5,"y":"t"},"d":[[0.0,1.0],[2.0,3.0]]})",
        R"({"a":1,"b":[1,2,3,4,5,6],"c":{"x":1.5,"y":"t"},"d":[[0.0,1.0],[2.0,3.0],[4.0,5.0]]})",
        R"({"a":1,"b":[1,5],"c":{"x":1.5,"y":"t"},"d":[]})",
        R"({"a":1,"b":[],"c":[1.5,"t"],"d":[[0.0,1.0],[2.0,3.5]]})",
        R"({"a":1,"b":{"0":1},"c":{},"d":"none"})",
        R"({"a":1,"b":[1,2,3,4,5],"c":{"x":1.5,"y":"t"},"d":[[0.0,1.0],[2.0,3.0]]})",
        R"({})",
        R"([1,2])",
        R"(7)",
    };
    for (const char* t : lama) {
        SCOPED_TRACE(t);
        const Json l = Json::parse(t);
        bolak(l, dasar);
        bolak(dasar, l);
    }
    // Kinds that parsing alone does not tell apart.
    Json a = dasar, b = dasar;
    a["a"] = 1u;
    bolak(a, dasar);
    bolak(dasar, a);
    b["c"]["x"] = std::numeric_limits<double>::quiet_NaN();
    bolak(b, dasar);
    bolak(dasar, b);
    EXPECT_EQ(kavreno::app::selisih(dasar, Json(dasar)), nullptr);
}

// Random edits of the bundled slope through a stack of differences give, entry by entry and
// then step by step through undo and redo, exactly the documents a stack of whole copies held.
TEST(Tumpukan, RandomEditsMatchWholeCopies) {
    std::mt19937 acak(99);
    Json kini = kavreno::project::example_project("slope");
    kavreno::project::tambah_tahap(kini);
    std::vector<Snapshot> utuh;
    Tumpukan t;
    const auto ubah = [&](Json& d) { ubah_acak(d, acak); };
    for (int i = 0; i < 300; ++i) {
        Snapshot s = snap(kini);
        // The size a stack gives a state it rebuilds whole, found from the sizes of what
        // differs, is the size of the state itself.
        if (!utuh.empty()) {
            Tumpukan dua, satu;
            dua.push_back(utuh.back());
            dua.push_back(s);
            (void)dua.ambil();
            satu.push_back(utuh.back());
            ASSERT_EQ(dua.ukuran(), satu.ukuran()) << i;
        }
        utuh.push_back(s);
        t.push_back(s);
        // Now and then the same document twice.
        if (i % 37 != 5) ubah(kini);
    }
    ASSERT_EQ(t.size(), utuh.size());
    EXPECT_EQ(t.back(), utuh.back());  // the newest entry is the document itself
    for (std::size_t i = 0; i < utuh.size(); i += 23) persis(*t[i], *utuh[i]);
    persis(*t.front(), *utuh.front());
    // Trimmed like the document trims, then taken off one by one onto another stack and back.
    t.buang_awal(40);
    utuh.erase(utuh.begin(), utuh.begin() + 40);
    Tumpukan redo;
    std::vector<Snapshot> redo_utuh;
    while (!t.empty()) {
        Snapshot s = t.ambil();
        persis(*s, *utuh.back());
        utuh.pop_back();
        redo.push_back(s);
        redo_utuh.push_back(s);
        if (!t.empty()) persis(*t.back(), *utuh.back());
    }
    while (!redo.empty()) {
        persis(*redo.back(), *redo_utuh.back());
        persis(*redo.ambil(), *redo_utuh.back());
        redo_utuh.pop_back();
    }
}

// The history is bounded in memory: past the bound the oldest undo steps are given up, the
// newest always stays, and the next reply of a session says so once.
TEST(Tumpukan, MemoryBoundGivesUpTheOldestAndSaysSo) {
    for (const Cara cara : CARA) {
        SCOPED_TRACE(teks(cara));
        // Each step replaces a list of 2,000 numbers, so each costs that list's bytes.
        const auto besar = [](int i) {
            Json d = p(i);
            d["data"] = Json::array();
            for (int k = 0; k < 2000; ++k) d["data"].push_back(static_cast<double>(i * 10000 + k));
            return d;
        };
        Dokumen d(50, besar(0), cara);
        const std::size_t satu = kavreno::app::ukuran_json(besar(0));
        d.atur_batas_memori(satu * 5);
        for (int i = 1; i <= 20; ++i) d.terapkan(besar(i));
        EXPECT_GE(d.undo_stack.size(), 2u);
        EXPECT_LT(d.undo_stack.size(), 8u);
        EXPECT_LE(d.undo_stack.size() > 1 ? d.undo_stack.ukuran() : 0, satu * 5);
        const std::size_t tersisa = d.undo_stack.size();
        const std::optional<std::string> t = d.ambil_pemberitahuan();
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(*t, "The oldest " + std::to_string(20 - tersisa) +
                          " undo steps were given up to keep the undo history within memory.");
        EXPECT_EQ(d.ambil_pemberitahuan(), std::nullopt);
        // What is left undoes exactly.
        for (std::size_t k = 0; k < tersisa; ++k) ASSERT_TRUE(d.undo());
        persis(d.project(), besar(20 - static_cast<int>(tersisa)));
        EXPECT_FALSE(d.undo());
        // The newest step stays however small the bound.
        d.atur_batas_memori(1);
        d.terapkan(besar(30));
        EXPECT_EQ(d.undo_stack.size(), 1u);
    }
    // A session tells it in the reply of the command that gave the steps up.
    Session s;
    s.dokumen().atur_batas_memori(1);
    ASSERT_TRUE(s.command("set info.name A").ok);
    (void)s.dokumen().ambil_pemberitahuan();
    const kavreno::app::Reply r = s.command("set info.name B");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_NE(r.text.find("\nThe oldest undo step was given up to keep the undo history within memory."), std::string::npos)
        << r.text;
    EXPECT_EQ(s.undo_stack.size(), 1u);
}

// Undo and redo of a shared document hand the stacks the project, which they turn into the
// next state in place when nothing else holds it: every step, in any order with new changes,
// gives exactly the document a history of whole copies gives, and a document that someone
// else holds (a copy of the stacks, a snapshot) is never changed under them.
TEST(Tumpukan, UndoRedoStepsMatchWholeCopies) {
    for (const Cara cara : CARA) {
        SCOPED_TRACE(teks(cara));
        std::mt19937 acak(7);
        Json awal = kavreno::project::example_project("slope");
        kavreno::project::tambah_tahap(awal);
        Dokumen d(50, awal, cara);
        std::vector<Json> undo_utuh, redo_utuh;
        Json kini = awal;
        for (int i = 0; i < 600; ++i) {
            SCOPED_TRACE(i);
            const unsigned r = acak() % 20, pegang = acak() % 8;
            // Now and then something else holds the project or the stacks across the step.
            const Snapshot dipegang = pegang == 0 ? d.snapshot() : nullptr;
            const Json dipegang_isi = dipegang ? *dipegang : Json();
            std::optional<Tumpukan> salinan_undo, salinan_redo;
            const std::vector<Json> undo_dulu = pegang == 1 ? undo_utuh : std::vector<Json>{};
            const std::vector<Json> redo_dulu = pegang == 1 ? redo_utuh : std::vector<Json>{};
            if (pegang == 1) {
                salinan_undo = d.undo_stack;
                salinan_redo = d.redo_stack;
            }
            if (r < 7) {
                Json baru = kini;
                ubah_acak(baru, acak);
                if (!baru.is_object()) baru = kini;  // the document stays a record
                // Keys added, dropped and moved in records of every depth.
                Json* rekam = &baru;
                for (const char* k : {"stages", "info", "loads"})
                    if (const auto it = rekam->find(k); it != rekam->end() && acak() % 2 == 0) {
                        Json* v = it->is_array() && !it->empty() ? &(*it)[0] : &*it;
                        if (v->is_object()) rekam = v;
                    }
                if (!rekam->is_object()) {
                } else if (r == 1 || r == 3) {
                    const std::string k = "k" + std::to_string(acak() % 3);
                    if (rekam->contains(k))
                        rekam->erase(k);
                    else
                        (*rekam)[k] = static_cast<int>(i);
                } else if (r == 2 && !rekam->empty()) {
                    const std::string k = rekam->begin().key();
                    Json v = rekam->begin().value();
                    rekam->erase(rekam->begin());
                    (*rekam)[k] = std::move(v);
                }
                if (d.terapkan(baru)) {
                    undo_utuh.push_back(kini);
                    if (undo_utuh.size() > 50) undo_utuh.erase(undo_utuh.begin());
                    redo_utuh.clear();
                    kini = std::move(baru);
                }
            } else if (r < 14) {
                ASSERT_EQ(d.undo(), !undo_utuh.empty());
                if (!undo_utuh.empty()) {
                    redo_utuh.push_back(kini);
                    kini = std::move(undo_utuh.back());
                    undo_utuh.pop_back();
                }
            } else {
                ASSERT_EQ(d.redo(), !redo_utuh.empty());
                if (!redo_utuh.empty()) {
                    undo_utuh.push_back(kini);
                    kini = std::move(redo_utuh.back());
                    redo_utuh.pop_back();
                }
            }
            persis(d.project(), kini);
            if (dipegang) persis(*dipegang, dipegang_isi);
            if (salinan_undo) {
                ASSERT_EQ(salinan_undo->size(), undo_dulu.size());
                ASSERT_EQ(salinan_redo->size(), redo_dulu.size());
                for (std::size_t k = 0; k < undo_dulu.size(); k += 6) persis(*(*salinan_undo)[k], undo_dulu[k]);
                for (std::size_t k = 0; k < redo_dulu.size(); k += 4) persis(*(*salinan_redo)[k], redo_dulu[k]);
            }
            ASSERT_EQ(d.undo_stack.size(), undo_utuh.size());
            ASSERT_EQ(d.redo_stack.size(), redo_utuh.size());
            if (i % 17 == 0) {
                for (std::size_t k = 0; k < undo_utuh.size(); k += 7) persis(*d.undo_stack[k], undo_utuh[k]);
                for (std::size_t k = 0; k < redo_utuh.size(); k += 5) persis(*d.redo_stack[k], redo_utuh[k]);
            }
        }
    }
}


// ---- a change found once and checked over what it changes

namespace {

// The bundled examples and the test projects, as opened.
std::vector<std::pair<std::string, Json>> projek_uji() {
    std::vector<std::pair<std::string, Json>> out;
    for (const char* k : {"slope", "water"}) out.emplace_back(k, kavreno::project::example_project(k));
    for (const char* f : {"acads1a-opt", "anchor-behind", "anchor-good", "anchor-infinite", "anchor-two-chords",
                          "ground-disagrees", "new_project", "old_layout", "water-opt"}) {
        const std::string path = std::string(KAVRENO_DATA_UJI) + "/" + f + ".kvrno";
        out.emplace_back(f, kavreno::project::load_project(path));
    }
    return out;
}

// Two sessions, one of a shared document (the checks over what changed, the state below a
// change turned into the next project) and one of a document held in place (every check
// whole, every state a copy): each line gives both the same reply and the same project to the
// bit, and then undo and redo walk both through the same projects.
// The number of lines refused is returned.
int sama_jalan(const Json& awal, const std::vector<std::string>& baris) {
    int ditolak = 0;
    Session a(&awal);
    // A change whose place the command tells is found by the whole walk too, the same.
    a.periksa_jejak = true;
    Dokumen dd(kavreno::app::UNDO_DEPTH, awal, Cara::DiTempat);
    Session b(dd);
    for (const std::string& t : baris) {
        SCOPED_TRACE(t);
        const kavreno::app::Reply x = a.command(t), y = b.command(t);
        EXPECT_EQ(x.ok, y.ok) << x.text << " | " << y.text;
        EXPECT_EQ(x.text, y.text);
        persis(a.project(), b.project());
        EXPECT_EQ(a.undo_stack.size(), b.undo_stack.size());
        ditolak += x.ok ? 0 : 1;
    }
    std::size_t n = 0;
    while (a.command("undo").ok) {
        EXPECT_TRUE(b.command("undo").ok);
        persis(a.project(), b.project());
        ++n;
    }
    EXPECT_FALSE(b.command("undo").ok);
    persis(a.project(), awal.contains("_blank") ? b.project() : awal);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(a.command("redo").ok);
        EXPECT_TRUE(b.command("redo").ok);
        persis(a.project(), b.project());
    }
    return ditolak;
}

}  // namespace

// An edit of the project information alone finds what the project found, on every bundled and
// test project (those with findings of their own and numbers that are not finite among them),
// and a session that takes the findings over gives the replies and projects of one that checks
// every edit whole.
TEST(Perubahan, EditsOfTheInformationFindWhatTheProjectFound) {
    using kavreno::project::Cakupan;
    for (const auto& [nama_p, p] : projek_uji()) {
        SCOPED_TRACE(nama_p);
        const std::vector<std::string> dulu = kavreno::project::issues(p, Cakupan::Permukaan);
        for (const auto& [k, v] : std::vector<std::pair<std::string, Json>>{
                 {"name", "Z"}, {"number", ""}, {"notes", std::string(3000, 'n')}, {"engineer", "\xc3\xa9"}}) {
            Json q = p;
            q["info"][k] = v;
            EXPECT_EQ(kavreno::project::issues(q, Cakupan::Permukaan), dulu) << k;
        }
        (void)sama_jalan(p, {"set info.name Z", "set info.name Y", "set info.notes 'a b'", "set info.name Y",
                       "set geometry.x_max -1e9", "set info.number 12", "stage add", "set info.name X"});
    }
}

// The kind check and the size bound of a change, taken over what it changes, give what the
// whole check and the whole measure give: a wrong kind at the top, deep in a record, in a list
// item changed, added or taken away, in a point of a line, with keys added or moved, and with
// the verification methodology changed.
TEST(Perubahan, ChecksOfWhatChangedMatchTheWholeChecks) {
    using kavreno::app::perubahan;
    Json dasar = kavreno::project::example_project("slope");
    kavreno::project::tambah_tahap(dasar);
    kavreno::project::tambah_tahap(dasar);
    ASSERT_EQ(kavreno::project::salah_jenis_perintah(dasar), std::nullopt);
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> ubah = {
        {"nothing", [](Json&) {}},
        {"name", [](Json& p) { p["info"]["name"] = "X"; }},
        {"name a number", [](Json& p) { p["info"]["name"] = 3; }},
        {"colour", [](Json& p) { p["materials"][0]["color"] = 5; }},
        {"two wrong, table order", [](Json& p) { p["stages"][1]["name"] = 1; p["materials"][0]["gamma"] = "g"; }},
        {"stage added wrong", [](Json& p) { Json e = p["stages"][0]; e["name"] = false; p["stages"].push_back(e); }},
        {"stage inserted wrong", [](Json& p) { Json e = p["stages"][0]; e["water"] = 1; p["stages"].insert(p["stages"].begin(), e); }},
        {"stage taken away", [](Json& p) { p["stages"].erase(1); }},
        {"point", [](Json& p) { p["geometry"]["interfaces"][0]["points"][1] = Json::array({1.0, "y"}); }},
        {"point of three", [](Json& p) { p["geometry"]["interfaces"][0]["points"][0].push_back(1.0); }},
        {"line too short", [](Json& p) { auto& l = p["geometry"]["interfaces"][0]["points"]; l.erase(l.begin() + 1, l.end()); }},
        {"key added", [](Json& p) { p["zzz"] = 1; p["info"]["name"] = 2; }},
        {"key moved", [](Json& p) { Json v = p["info"]; p.erase("info"); p["info"] = v; p["materials"][0]["c"] = "c"; }},
        {"null", [](Json& p) { p["loads"] = nullptr; }},
        {"verification", [](Json& p) { p["options"]["verification"] = "EN1997-DA1"; }},
        {"stage number", [](Json& p) { p["stage"] = 0.5; }},
        {"record a list", [](Json& p) { p["water"] = Json::array(); }},
    };
    for (const auto& [nama_u, f] : ubah) {
        SCOPED_TRACE(nama_u);
        Json baru = dasar;
        f(baru);
        const kavreno::app::Perubahan pb = perubahan(baru, dasar);
        EXPECT_EQ(kavreno::project::salah_jenis_perintah(baru, kavreno::app::bagian_ubah(pb)),
                  kavreno::project::salah_jenis_perintah(baru));
        // Every member's bound, found from the old one's and what changed.
        const std::optional<std::vector<std::size_t>> bagian = kavreno::app::bagian_berubah(pb);
        if (!bagian) continue;
        std::vector<std::uint64_t> b = kavreno::project::batas_bagian(dasar);
        const auto ukur = [](const Json& v) { return static_cast<std::int64_t>(kavreno::project::batas_nilai(v)); };
        for (const std::size_t i : *bagian)
            b[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(b[i]) +
                                              kavreno::app::ubah_ukuran(pb, i, baru, dasar, ukur, 2));
        EXPECT_EQ(b, kavreno::project::batas_bagian(baru));
    }
}

// Many stage additions up to the size bound, and edits between them, through a session that
// checks and measures what changed give the replies, projects and history of one that checks
// and measures every edit whole, the refusal of the stage too many among them.
TEST(Perubahan, StagesUpToTheBoundMatchWholeChecks) {
    Json p = kavreno::project::example_project("slope");
    Json& a = p["reinforcement"]["anchors"];
    for (int i = 0; i < 45'000; ++i)
        a.push_back(Json{{"x", 10.0 + (i % 100) * 0.125}, {"y", 2.0}, {"length", 8.0}, {"root", 4.0},
                         {"angle", 15.0}, {"spacing", 2.0}, {"force", 100.0}, {"direction", "auto"}});
    // The bound is reached within these lines: a refusal, after changes the session measured
    // from what they changed.
    EXPECT_GE(sama_jalan(p, {"set info.name S", "stage add", "stage name T", "stage add", "stage add"}), 1);
}

// A change looked for only where it was made is the change the whole walk finds, node for
// node and byte for byte: lists with a run inserted, taken away or changed between ends known
// to be the same (the walk going on past them where more is the same), records whose other
// members are the same, and keys added or moved (found by the whole walk).
TEST(Perubahan, LookedForWhereItWasMadeMatchesTheWholeWalk) {
    using kavreno::app::Jejak;
    const Json dasar = {{"a", {{"x", 1}, {"kosong", Json::object()}}},
                        {"l", Json::array({1, 2, 3, 4, 5, 6})},
                        {"b", {{"y", Json::array({1.5, 2.5})}}}};
    // The list `l` changed between `awal` items at its start and `akhir` at its end.
    const auto di_l = [](std::size_t awal, std::size_t akhir) {
        auto l = std::make_shared<Jejak>();
        l->larik = true;
        l->awal = awal;
        l->akhir = akhir;
        Jejak j;
        j.anggota.emplace_back("l", std::move(l));
        j.anggota.emplace_back("zz", nullptr);  // a key neither holds
        return j;
    };
    struct Kasus {
        const char* nama;
        std::function<void(Json&)> ubah;
        Jejak jejak;
    };
    std::vector<Kasus> kasus = {
        {"inserted", [](Json& p) { p["l"].insert(p["l"].begin() + 2, 9); }, di_l(2, 4)},
        {"inserted, the same as its neighbour", [](Json& p) { p["l"].insert(p["l"].begin() + 2, 3); }, di_l(1, 4)},
        {"appended", [](Json& p) { p["l"].push_back(7); }, di_l(6, 0)},
        {"taken away", [](Json& p) { p["l"].erase(3); }, di_l(3, 2)},
        {"changed in place", [](Json& p) { p["l"][4] = 2.0; }, di_l(4, 1)},
        {"changed, the ends told short", [](Json& p) { p["l"][4] = "x"; }, di_l(0, 0)},
        {"nothing", [](Json&) {}, di_l(6, 0)},
        {"a list made a record", [](Json& p) { p["l"] = Json{{"q", 1}}; }, di_l(0, 0)},
        {"key added", [](Json& p) { p["zz"] = 1; p["l"].push_back(1); }, di_l(6, 0)},
        {"key moved", [](Json& p) { Json v = p["a"]; p.erase("a"); p["a"] = v; }, di_l(6, 0)},
    };
    {
        Jejak j = di_l(2, 4);
        j.anggota.emplace_back("b", nullptr);
        kasus.push_back({"two members", [](Json& p) { p["l"].insert(p["l"].begin() + 2, 9); p["b"]["y"][1] = 3.5; },
                         std::move(j)});
    }
    for (const Kasus& k : kasus) {
        SCOPED_TRACE(k.nama);
        Json baru = dasar;
        k.ubah(baru);
        const kavreno::app::Perubahan utuh = kavreno::app::perubahan(baru, dasar);
        const kavreno::app::Perubahan dilihat = kavreno::app::perubahan(baru, dasar, k.jejak);
        EXPECT_TRUE(kavreno::app::sama_perubahan(dilihat, utuh));
        EXPECT_EQ(dilihat.lebih, utuh.lebih);
        persis(kavreno::app::bangun(dasar, dilihat.beda.get()), baru);
    }
    // The comparison tells a change that is not the walk's.
    Json baru = dasar;
    baru["l"][4] = 2.0;
    EXPECT_FALSE(kavreno::app::sama_perubahan(kavreno::app::perubahan(baru, dasar, di_l(5, 0)),
                                              kavreno::app::perubahan(baru, dasar)));
    // Two empty records are the same: a change elsewhere does not name the member holding them.
    baru = dasar;
    baru["b"]["y"][0] = 0.5;
    EXPECT_EQ(kavreno::app::bagian_berubah(kavreno::app::perubahan(baru, dasar)), std::vector<std::size_t>{2});
    EXPECT_EQ(kavreno::app::selisih(Json::object(), Json::object()), nullptr);
}

// Stages added anywhere, on every bundled and test project, between other stage commands and
// edits: the change each addition tells is the whole walk's, and replies, projects and every
// undo and redo step are those of a document that checks everything whole.
TEST(Perubahan, StagesAddedAnywhereMatchWholeChecks) {
    for (const auto& [nama_p, p] : projek_uji()) {
        SCOPED_TRACE(nama_p);
        // The addition is the switch to a new entry after the active one, to the bit.
        Json a = p, b = p;
        for (int i = 0; i < 3; ++i) {
            if (i == 2) {
                kavreno::project::pindah_tahap(a, 0);
                kavreno::project::pindah_tahap(b, 0);
            }
            kavreno::project::tambah_tahap(a);
            kavreno::project::sinkron_tahap(b);
            const std::int64_t k = b["stage"].get<std::int64_t>();
            Json e = b["stages"][static_cast<std::size_t>(k)];
            e["name"] = "Stage " + std::to_string(b["stages"].size() + 1);
            e["earthwork"] = Json{{"items", Json::array()}};
            b["stages"].insert(b["stages"].begin() + k + 1, std::move(e));
            kavreno::project::pindah_tahap(b, k + 1);
            persis(a, b);
        }
        (void)sama_jalan(p, {"stage add", "stage add", "stage add", "stage 1", "stage add", "set info.name Q",
                             "stage 3", "stage add", "stage name Stage 6", "stage add", "stage delete 2",
                             "stage add", "undo", "stage add", "analysis add", "stage add", "stage 1",
                             "stage adopt water", "stage add", "stage 99", "stage add"});
    }
    // A project whose stages need completing (an entry without its assignment) is completed
    // and walked whole.
    Json q = kavreno::project::example_project("slope");
    kavreno::project::tambah_tahap(q);
    kavreno::project::tambah_tahap(q);
    q["stages"][0].erase("assign");
    (void)sama_jalan(q, {"stage add", "stage 1", "stage add"});
}

// The document a change starts from (the state below the last change turned into the project)
// is the project to the bit, and changes made from it, in any order with undo, redo, a held
// snapshot and a mark put back, give exactly the history of whole copies.
TEST(Perubahan, TheNextChangeStartsFromTheProjectToTheBit) {
    std::mt19937 acak(11);
    Json awal = kavreno::project::example_project("slope");
    kavreno::project::tambah_tahap(awal);
    Dokumen d(50, awal);
    std::vector<Json> undo_utuh, redo_utuh;
    Json kini = awal;
    int dari_cadangan = 0;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        const unsigned r = acak() % 10;
        const Snapshot dipegang = acak() % 9 == 0 ? d.snapshot() : nullptr;
        const Json dipegang_isi = dipegang ? *dipegang : Json();
        if (r < 6) {
            Json baru;
            if (std::optional<Json> c = d.ambil_cadangan()) {
                persis(*c, d.project());
                baru = std::move(*c);
                ++dari_cadangan;
            } else {
                baru = d.project();
            }
            ubah_acak(baru, acak);
            if (!baru.is_object()) baru = kini;
            const kavreno::app::Perubahan pb = kavreno::app::perubahan(baru, d.project());
            const Json salinan = baru;
            if (d.terapkan(std::move(baru), pb)) {
                undo_utuh.push_back(kini);
                if (undo_utuh.size() > 50) undo_utuh.erase(undo_utuh.begin());
                redo_utuh.clear();
                kini = salinan;
            }
        } else if (r < 8) {
            ASSERT_EQ(d.undo(), !undo_utuh.empty());
            if (!undo_utuh.empty()) {
                redo_utuh.push_back(kini);
                kini = std::move(undo_utuh.back());
                undo_utuh.pop_back();
            }
        } else if (r < 9) {
            ASSERT_EQ(d.redo(), !redo_utuh.empty());
            if (!redo_utuh.empty()) {
                undo_utuh.push_back(kini);
                kini = std::move(redo_utuh.back());
                redo_utuh.pop_back();
            }
        } else {
            // A change under a mark, put back.
            d.tandai();
            Json baru = d.project();
            baru["info"]["name"] = "marked";
            const kavreno::app::Perubahan pb = kavreno::app::perubahan(baru, d.project());
            d.terapkan(std::move(baru), pb);
            (void)d.pulihkan();
        }
        persis(d.project(), kini);
        if (dipegang) persis(*dipegang, dipegang_isi);
        ASSERT_EQ(d.undo_stack.size(), undo_utuh.size());
        if (i % 13 == 0)
            for (std::size_t k = 0; k < undo_utuh.size(); k += 5) persis(*d.undo_stack[k], undo_utuh[k]);
    }
    EXPECT_GT(dari_cadangan, 50);
}
