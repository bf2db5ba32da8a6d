// Reading project files that are large or that a hostile hand made small and wide: a
// million empty or named soils (refused as damaged, as their first soil has no identifier),
// a real project of 50,000 soils written without indentation (read), one of 2,000 soils as
// saved (read), and files of empty
// stages or analyses that completion would grow past 20 MB (refused) or up to it (read), and
// files of empty rows (piles, nails, anchors, geotextiles, surcharges, restrictions) in
// hundreds of empty stages, which completion would fill and copy into every stage (refused);
// and the size rule of a report choice on a project of guide lines just under the limit;
// the size rule of a search's found surface written back, far from the limit and at it,
// beside the search it follows.
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "project/hitung/hitung_cari.hpp"
#include "project/batas_uji.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using kavreno::project::Json;

// A folder of its own under TMPDIR, removed when the program ends.
struct Folder {
    fs::path p;
    Folder() {
        const char* t = std::getenv("TMPDIR");
        std::string pola = (fs::path(t && *t ? t : "/tmp") / "kavreno-bench-XXXXXX").string();
        if (::mkdtemp(pola.data()) == nullptr) std::abort();
        p = pola;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(p, ec);
    }
};

const Folder& folder() {
    static const Folder f;
    return f;
}

std::string berkas(const std::string& nama, const std::string& isi) {
    const std::string jalur = (folder().p / nama).string();
    if (!fs::exists(jalur)) std::ofstream(jalur, std::ios::binary) << isi;
    return jalur;
}

// {"format": "kavreno", <kunci>: [record, record, ...]} with n copies of the record's text.
std::string daftar(const std::string& nama, const std::string& kunci, const std::string& rekaman, int n) {
    std::string isi = "{\"format\": \"kavreno\", \"" + kunci + "\": [";
    isi.reserve(isi.size() + static_cast<std::size_t>(n) * (rekaman.size() + 1) + 2);
    for (int i = 0; i < n; ++i) (isi += i ? "," : "") += rekaman;
    return berkas(nama, isi + "]}");
}

std::string sejuta(const std::string& nama, const std::string& tanah) {
    return daftar(nama, "materials", tanah, 1'000'000);
}

void baca_ditolak(benchmark::State& state, const std::string& jalur) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(kavreno::project::load_project(jalur));
            state.SkipWithError("the file was read");
        } catch (const kavreno::UserError&) {
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(jalur)));
}

// 3 MB.
void BM_SejutaTanahKosong(benchmark::State& state) { baca_ditolak(state, sejuta("kosong.kvrno", "{}")); }
BENCHMARK(BM_SejutaTanahKosong)->Unit(benchmark::kMillisecond)->Iterations(3);

// 13 MB.
void BM_SejutaTanahBernama(benchmark::State& state) {
    baca_ditolak(state, sejuta("bernama.kvrno", "{\"name\": \"a\"}"));
}
BENCHMARK(BM_SejutaTanahBernama)->Unit(benchmark::kMillisecond)->Iterations(3);

// The slope example with 50,000 soils, on one line (about 17 MB): a file that is read.
void BM_LimaPuluhRibuTanah(benchmark::State& state) {
    Json p = kavreno::project::example_project("slope");
    for (int i = static_cast<int>(p["materials"].size()); i < 50'000; ++i)
        p["materials"].push_back(kavreno::project::material("Soil " + std::to_string(i + 1)));
    kavreno::project::OpsiTulis opsi;
    opsi.indent = -1;
    const std::string jalur = berkas("limapuluhribu.kvrno", kavreno::project::tulis_json(p, opsi));
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::project::load_project(jalur));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(jalur)));
}
BENCHMARK(BM_LimaPuluhRibuTanah)->Unit(benchmark::kMillisecond)->Iterations(3);

// The slope example with 2,000 soils, as the program writes it: the open of an ordinary
// large project, whose every value the file's table is held against once.
void BM_DuaRibuTanah(benchmark::State& state) {
    Json p = kavreno::project::example_project("slope");
    for (int i = static_cast<int>(p["materials"].size()); i < 2'000; ++i)
        p["materials"].push_back(kavreno::project::material("Soil " + std::to_string(i + 1)));
    const std::string jalur = berkas("duaribu.kvrno", kavreno::project::teks_proyek(p));
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::project::load_project(jalur));
}
BENCHMARK(BM_DuaRibuTanah)->Unit(benchmark::kMillisecond);

// 300 kB of empty stages, each of which completion would make a copy of the stage data.
void BM_SeratusRibuTahapKosong(benchmark::State& state) {
    baca_ditolak(state, daftar("tahap100000.kvrno", "stages", "{}", 100'000));
}
BENCHMARK(BM_SeratusRibuTahapKosong)->Unit(benchmark::kMillisecond)->Iterations(3);

// 3 MB.
void BM_SejutaTahapKosong(benchmark::State& state) {
    baca_ditolak(state, daftar("tahap1000000.kvrno", "stages", "{}", 1'000'000));
}
BENCHMARK(BM_SejutaTahapKosong)->Unit(benchmark::kMillisecond)->Iterations(3);

// 300 kB of empty analyses, each of which completion would give the default settings.
void BM_SeratusRibuAnalisisKosong(benchmark::State& state) {
    baca_ditolak(state, daftar("analisis100000.kvrno", "analyses", "{}", 100'000));
}
BENCHMARK(BM_SeratusRibuAnalisisKosong)->Unit(benchmark::kMillisecond)->Iterations(3);

// 7,000 empty stages (21 kB) grow by about 17 MB: the file is read, completed in full.
void BM_TujuhRibuTahapKosong(benchmark::State& state) {
    const std::string jalur = daftar("tahap7000.kvrno", "stages", "{}", 7'000);
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::project::load_project(jalur));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(jalur)));
}
BENCHMARK(BM_TujuhRibuTahapKosong)->Unit(benchmark::kMillisecond)->Iterations(3);

// Empty rows of one kind and empty stages: completion would fill every row and copy the
// rows into every stage, hundreds of megabytes from a few kilobytes.
struct BarisKosong {
    const char* bagian;
    const char* daftar;
    int baris;
    int tahap;
};
constexpr BarisKosong BARIS_KOSONG[] = {
    {"reinforcement", "piles", 6'000, 354},   {"reinforcement", "nails", 2'000, 600},
    {"reinforcement", "anchors", 2'000, 600}, {"reinforcement", "geotextiles", 2'000, 600},
    {"loads", "surcharges", 2'000, 600},      {"analysis", "restrictions", 2'000, 400},
};

std::string kosong(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? ",{}" : "{}";
    return s;
}

// 19 kB for the piles, 8 kB for each other kind.
void BM_BarisKosongTiapTahap(benchmark::State& state) {
    const BarisKosong& k = BARIS_KOSONG[state.range(0)];
    state.SetLabel(std::string(k.bagian) + "." + k.daftar);
    const std::string isi = std::string("{\"format\": \"kavreno\", \"") + k.bagian + "\": {\"" + k.daftar +
                            "\": [" + kosong(k.baris) + "]}, \"stages\": [" + kosong(k.tahap) + "]}";
    baca_ditolak(state, berkas(std::string("baris-") + k.daftar + ".kvrno", isi));
}
BENCHMARK(BM_BarisKosongTiapTahap)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

// The slope example with guide lines up to some kilobytes under the limit (over three million
// numbers, whose bound the walk overstates), completed, as the window holds it.
const Json& dekat_batas() {
    static const Json p = [] {
        Json d = kavreno::project::load_project("p.kvrno", kavreno::project::teks_proyek(kavreno::project::example_project("slope")));
        const Json garis = Json::array({Json::array({1.5, 2.25}), Json::array({2.0, 3.25})});
        Json& g = d["guides"];
        for (int i = 0; i < 20'000'000 / 24 - 1'000; ++i) g.push_back(garis);
        return d;
    }();
    return p;
}

// A report choice on that project: 0, one that makes the entry no longer (nothing measured);
// 1, one byte longer (the walk's bound, then the exact measure, near the limit); 2, what the
// rule of the window's apply step costs the same change (the changed copy, measured whole).
void BM_PilihanLaporanDekatBatas(benchmark::State& state) {
    Json p = dekat_batas();
    const Json entri = p["report"];
    Json lebih = entri;
    lebih["picture"] = false;
    Json sama = entri;
    const int cara = static_cast<int>(state.range(0));
    state.SetLabel(cara == 0 ? "no longer" : cara == 1 ? "longer, by its own text" : "longer, the whole copy");
    for (auto _ : state) {
        if (cara == 2) {
            Json calon = p;
            calon["report"] = lebih;
            benchmark::DoNotOptimize(kavreno::project::tolak_terlalu_besar(calon, p));
        } else {
            benchmark::DoNotOptimize(kavreno::project::tolak_anggota(p, p, "report", cara == 0 ? sama : lebih));
        }
    }
}
BENCHMARK(BM_PilihanLaporanDekatBatas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The write-back of a found circle held to the size rule: on the slope example the walk's
// bound settles it; on a project of exactly 20,000,000 bytes both projects are measured. The
// circle is one a random search finds on the example (its numbers written longer).
Json hasil_lingkaran() {
    return Json{{"circle", {{"xc", 12.729722180598523}, {"yc", 13.363558486432163}, {"R", 13.874140997847674}}}};
}

void BM_TulisBalikJauh(benchmark::State& state) {
    const Json p = kavreno::project::example_project("slope");
    const Json baru = kavreno::project::terapkan_bidang(p, hasil_lingkaran());
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::project::tolak_terapkan_bidang(baru, p));
}
BENCHMARK(BM_TulisBalikJauh)->Unit(benchmark::kMicrosecond);

void BM_TulisBalikDiBatas(benchmark::State& state) {
    const Json p = kavreno::project::load_project("limit.kvrno", kavreno::test::teks_di_batas());
    const Json baru = kavreno::project::terapkan_bidang(p, hasil_lingkaran());
    if (!kavreno::project::tolak_terapkan_bidang(baru, p)) state.SkipWithError("the surface was taken");
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::project::tolak_terapkan_bidang(baru, p));
}
BENCHMARK(BM_TulisBalikDiBatas)->Unit(benchmark::kMillisecond);

}  // namespace
