// The golden fingerprint of the engine's numbers: one hash over the factor of safety and the
// whole slice record of a fixed set of slip surfaces under all nine methods, and over the
// result records of the run in its four modes, on both bundled examples. Speed-ups must
// leave every bit of it as it is, with the worker pool and without.
#include "lingkungan.hpp"
#include "engine/analisis.hpp"
#include "engine/cari.hpp"
#include "dasar/errors.hpp"
#include "engine/paralel.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/konversi.hpp"
#include "project/hitung/result_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <bit>
#include <type_traits>

using namespace kavreno;
namespace fs = std::filesystem;

namespace {

// The expected fingerprint. A deliberate change of the numbers (a corrected method, say)
// changes it: run `KAVRENO_GOLDEN_CETAK=1 ./test_golden --gtest_filter=Golden.*`, check the
// change is the intended one, and paste the printed value here.
constexpr std::uint64_t GOLDEN = 0xef5267f15e380a4aULL;

// FNV-1a over bytes; doubles enter as their bit patterns.
struct Sidik {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t k = 0; k < n; ++k) {
            h ^= b[k];
            h *= 0x100000001b3ULL;
        }
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    void nilai(const T& v) {
        bytes(&v, sizeof v);
    }
    void teks(const std::string& s) {
        nilai(s.size());
        bytes(s.data(), s.size());
    }
    template <class T>
    void daftar(const std::vector<T>& v) {
        nilai(v.size());
        for (const T& x : v) nilai(x);
    }
    template <class T>
    void pilihan(const std::optional<std::vector<T>>& v) {
        nilai(v.has_value());
        if (v) daftar(*v);
    }
};

void sidik_irisan(Sidik& s, const engine::Irisan& r) {
    s.nilai(r.n);
    for (const auto m : engine::Irisan::medan()) s.daftar(r.*m);
    s.nilai(r.k_geo);
    s.nilai(r.ada_geo);
    s.nilai(r.kaku);
    s.pilihan(r.komp);
    s.pilihan(r.meta);
    s.pilihan(r.E_sisi);
    s.pilihan(r.titik);
    s.pilihan(r.gaya_retak);
    s.pilihan(r.W_tampil);
    s.nilai(r.gaya ? r.gaya->size() : std::size_t{0});
    if (r.gaya)
        for (const engine::GayaIrisan& g : *r.gaya) {
            s.teks(g.jenis);
            s.nilai(g.x);
            s.nilai(g.y);
            s.nilai(g.Fx);
            s.nilai(g.Fy_atas);
            s.nilai(g.pasif);
        }
}

std::string contoh(const char* jenis) { return (fs::path(KAVRENO_CONTOH) / (std::string(jenis) + ".kvrno")).string(); }

// Circles through the slope, a few of them inadmissible, and polygons on their arcs.
std::vector<engine::Bidang> bidang_uji(const engine::Model& m) {
    const engine::Lingkaran L[] = {{14, 20, 21}, {12, 18, 17}, {16, 24, 26}, {10, 14, 13},
                                   {20, 30, 30}, {14, 60, 5},  {-30, 5, 8},  {18, 22, 22.5}};
    std::vector<engine::Bidang> out(std::begin(L), std::end(L));
    for (const engine::Lingkaran& c : {L[0], L[1], L[2], L[7]}) {
        try {
            out.push_back(engine::Poligon{engine::lingkaran_ke_poligon(m, c, 6)});
        } catch (const UserError&) {
        }
    }
    return out;
}


struct Bagian {
    std::uint64_t analisis = 0;  // every surface, every method: F and the slice record
    std::uint64_t fs = 0;        // the search ratings of the same surfaces
    std::uint64_t run = 0;       // the run's result records, four modes
};

// The ratings of every surface under every method, as tasks of the pool.
std::vector<engine::paralel::TugasFS> tugas_uji(const std::vector<engine::Bidang>& bidang) {
    std::vector<engine::paralel::TugasFS> t;
    for (const engine::Bidang& b : bidang)
        for (const std::string_view m : engine::METODE) {
            t.push_back({b, std::string(m), {}, 1, std::nullopt, false});
            t.push_back({b, std::string(m), {}, 2, 1.3, true});  // the surplus-force mode
        }
    // Restrictions: one that many surfaces cross, one that none does.
    for (const engine::Bidang& b : bidang)
        for (const engine::Larangan& l : {engine::Larangan{{8, -3, 8, 3}}, engine::Larangan{{40, 30, 45, 35}}})
            t.push_back({b, "bishop", l, 1, std::nullopt, false});
    return t;
}

std::uint64_t sidik_run(const project::Json& dasar, const char* mode) {
    project::Json p = dasar;
    p["analysis"]["mode"] = mode;
    if (std::strcmp(mode, "standard") == 0) p["analysis"]["all_methods"] = true;
    Sidik s;
    try {
        s.teks(project::json_hasil(project::run(p)));
    } catch (const UserError& e) {
        s.teks(e.what());
    }
    return s.h;
}

Bagian hitung(const char* jenis) {
    const project::Json dok = project::load_project(contoh(jenis));
    const auto [m, bidang0] = project::to_engine(dok);
    const std::vector<engine::Bidang> bidang = bidang_uji(m);
    Bagian b;
    Sidik sa;
    for (const engine::Bidang& bd : bidang)
        for (const std::string_view metode : engine::METODE) {
            try {
                const engine::Hasil h = engine::analisis(m, bd, std::string(metode), 1);
                sa.nilai(h.F);
                sa.nilai(h.konvergen);
                sidik_irisan(sa, h.irisan);
            } catch (const std::exception& e) {
                sa.teks(e.what());
            }
        }
    b.analisis = sa.h;
    Sidik sf;
    for (const auto& t : tugas_uji(bidang)) sf.nilai(engine::_fs(m, t.L, t.metode, t.larangan, t.jenis_mp, t.Fd, t.tolak));
    b.fs = sf.h;
    Sidik sr;
    for (const char* mode : {"standard", "optimization", "grid", "random"}) sr.nilai(sidik_run(dok, mode));
    b.run = sr.h;
    return b;
}

std::string hex(std::uint64_t v) {
    char t[32];
    std::snprintf(t, sizeof t, "0x%016llxULL", static_cast<unsigned long long>(v));
    return t;
}

}  // namespace

TEST(Golden, RatingsAndResultsKeepEveryBit) {
    Sidik total;
    for (const char* jenis : {"slope", "water"}) {
        Bagian mati, hidup;
        {
            const kavreno::test::Env env("KAVRENO_PARALEL", "0");
            mati = hitung(jenis);
        }
        {
            const kavreno::test::Env env("KAVRENO_PARALEL", "1");
            hidup = hitung(jenis);
        }
        EXPECT_EQ(hidup.analisis, mati.analisis) << jenis;
        EXPECT_EQ(hidup.fs, mati.fs) << jenis;
        EXPECT_EQ(hidup.run, mati.run) << jenis;
        total.nilai(mati.analisis);
        total.nilai(mati.fs);
        total.nilai(mati.run);
        if (std::getenv("KAVRENO_GOLDEN_CETAK"))
            std::printf("%s: analisis %s fs %s run %s\n", jenis, hex(mati.analisis).c_str(), hex(mati.fs).c_str(),
                        hex(mati.run).c_str());
    }
    if (std::getenv("KAVRENO_GOLDEN_CETAK")) std::printf("GOLDEN = %s\n", hex(total.h).c_str());
    EXPECT_EQ(total.h, GOLDEN) << "new fingerprint: " << hex(total.h);
}

// The pool's workers rate every task to the bit of the calling process, in task order.
TEST(Golden, PoolRatesLikeTheCallingProcess) {
    const kavreno::test::Env env("KAVRENO_PARALEL", "1");
    for (const char* jenis : {"slope", "water"}) {
        const auto [m, b0] = project::to_engine(project::load_project(contoh(jenis)));
        const auto tugas = tugas_uji(bidang_uji(m));
        std::vector<double> sendiri;
        for (const auto& t : tugas) sendiri.push_back(engine::_fs(m, t.L, t.metode, t.larangan, t.jenis_mp, t.Fd, t.tolak));
        const auto kolam = engine::paralel::buat(m, 3);
        ASSERT_NE(kolam, nullptr) << jenis;
        const std::vector<double> lewat = kolam->peta(tugas);
        EXPECT_FALSE(kolam->pid().empty()) << "the pool fell back to this process";
        ASSERT_EQ(lewat.size(), sendiri.size());
        for (std::size_t k = 0; k < lewat.size(); ++k)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(lewat[k]), std::bit_cast<std::uint64_t>(sendiri[k]))
                << jenis << " task " << k << " " << tugas[k].metode;
    }
}
