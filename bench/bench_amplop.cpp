// The upper envelope of the section (the ground surface of the base-box form) and the whole
// rebuild of the interfaces, for survey-sized ground lines of 1,000 to 100,000 vertices.
#include "engine/geos.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/kotak.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

using kavreno::engine::Polyline;
using kavreno::project::Json;
namespace geos = kavreno::engine::geos;

// A rolling ground of n vertices over 0..lebar with survey noise and a few vertical steps.
Polyline tanah(int n, double lebar) {
    std::mt19937_64 acak(60);
    Polyline g;
    for (int i = 0; i < n; ++i) {
        const double x = lebar * (i + 0.5 * static_cast<double>(acak() >> 11) * 0x1.0p-53) / n;
        const double y = 12.0 + 6.0 * std::sin(x / 37.0) + 2.0 * std::sin(x / 5.3) +
                         0.05 * static_cast<double>(acak() >> 11) * 0x1.0p-53;
        if (i % 211 == 0 && !g.empty()) g.push_back({x, g.back().y});
        g.push_back({x, std::round(y * 1000.0) / 1000.0});
    }
    return g;
}

// A base-box project whose ground is one polygon interface under that line.
Json proyek(int n) {
    const double lebar = 1000.0;
    Polyline r = tanah(n, lebar);
    r.push_back({r.back().x, 0.0});
    r.push_back({r.front().x, 0.0});
    Json pts = Json::array();
    for (const auto& t : r) pts.push_back(Json::array({t.x, t.y}));
    Json p = Json::object();
    p["geometry"] = Json{{"x_min", 0.0}, {"x_max", lebar}, {"base", Json{{"top", 0.0}, {"layers", Json::array({10.0, 5.0})}}}};
    p["materials"] = Json::array({Json{{"id", "A"}}, Json{{"id", "B"}}});
    p["assign"] = Json::array({"A"});
    p["regions"] = Json::array({Json{{"name", "ground"}, {"material", "B"}, {"points", pts}}});
    return p;
}

void BM_amplop(benchmark::State& state) {
    const Json p = proyek(static_cast<int>(state.range(0)));
    const geos::Geom kotak = geos::kotak(0.0, -15.0, 1000.0, 0.0);
    const geos::Geom tanah = kavreno::project::poligon_perbaikan(kavreno::project::polyline(p["regions"][0]["points"]));
    const geos::Geom U = geos::gabung_semua({kotak.get(), tanah.get()});
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::project::_amplop(U.get(), 0.0, 1000.0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_amplop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The same ground on a base box reaching 1,000 km to the left: a model wider than 1,000 m
// takes the tops beside each vertex from the edges rather than from two more verticals.
void BM_amplop_lebar(benchmark::State& state) {
    const Json p = proyek(static_cast<int>(state.range(0)));
    const geos::Geom kotak = geos::kotak(-1e6, -15.0, 1000.0, 0.0);
    const geos::Geom tanah = kavreno::project::poligon_perbaikan(kavreno::project::polyline(p["regions"][0]["points"]));
    const geos::Geom U = geos::gabung_semua({kotak.get(), tanah.get()});
    for (auto _ : state) benchmark::DoNotOptimize(kavreno::project::_amplop(U.get(), -1e6, 1000.0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_amplop_lebar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_susun_geometri(benchmark::State& state) {
    const Json p = proyek(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Json q = p;
        benchmark::DoNotOptimize(kavreno::project::susun_geometri(q));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_susun_geometri)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
