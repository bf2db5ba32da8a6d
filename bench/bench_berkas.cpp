// Reading project files that are large or that a hostile hand made small and wide: a
// million empty or named soils (refused as damaged, as their first soil has no identifier)
// and a real project of 50,000 soils written without indentation (read).
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/proyek.hpp"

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

// {"format": "kavreno", "materials": [soil, soil, ...]} with n copies of the soil's text.
std::string sejuta(const std::string& nama, const std::string& tanah) {
    std::string isi = "{\"format\": \"kavreno\", \"materials\": [";
    const int n = 1'000'000;
    isi.reserve(isi.size() + static_cast<std::size_t>(n) * (tanah.size() + 1) + 2);
    for (int i = 0; i < n; ++i) (isi += i ? "," : "") += tanah;
    return berkas(nama, isi + "]}");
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

}  // namespace
