// Speed of the moment and force methods on one circle of a layered slope with a water table.
#include "engine/metode_momen.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

using namespace kavreno::engine;

namespace {

// A slope 10 m high at 1:2 (toe at the origin) over a weaker layer below y = 3, a level
// water table at y = 1, cut by the circle centred (5, 25) through (-3, 0) into 20 slices:
// base water, side water and the component records as slice construction fills them.
struct Contoh {
    Irisan s;
    std::vector<double> xmid;
    double xc = 5.0, yc = 25.0, R = std::sqrt(689.0);
};

Contoh contoh() {
    constexpr double rad = std::numbers::pi / 180.0, gw = 10.0, muka = 1.0;
    const int n = 20;
    Contoh k{Irisan::kosong(n), {}};
    auto tanah = [](double x) { return x <= 0.0 ? 0.0 : (x >= 20.0 ? 10.0 : x / 2.0); };
    auto dasar = [&](double x) { return k.yc - std::sqrt(std::max(0.0, k.R * k.R - (x - k.xc) * (x - k.xc))); };
    const double xa = -3.0, xb = 5.0 + std::sqrt(464.0);
    std::vector<Titik> t;
    std::vector<AirSisi> sisi;
    for (int j = 0; j <= n; ++j) {
        const double x = xa + (xb - xa) * j / n, y = dasar(x);
        const double h = std::max(0.0, muka - y);
        t.push_back({x, y});
        sisi.push_back({0.5 * gw * h * h, y + h / 3.0});
    }
    std::vector<KompIrisan> komp(n);
    std::vector<MetaIrisan> meta(n);
    Irisan& s = k.s;
    for (int i = 0; i < n; ++i) {
        const double dx = t[i + 1].x - t[i].x, dy = t[i + 1].y - t[i].y;
        const double xm = (t[i].x + t[i + 1].x) / 2.0, ym = (t[i].y + t[i + 1].y) / 2.0;
        const bool lemah = ym < 3.0;
        s.b[i] = dx;
        s.alpha[i] = std::atan2(dy, dx);
        s.l[i] = std::hypot(dx, dy);
        s.c[i] = lemah ? 5.0 : 12.0;
        s.phi[i] = (lemah ? 22.0 : 30.0) * rad;
        s.W[i] = 19.0 * dx * std::max(0.0, tanah(xm) - ym);
        const double hw = std::max(0.0, muka - ym);
        s.U[i] = gw * hw * s.l[i];
        s.Fwx[i] = sisi[i].P - sisi[i + 1].P;
        s.Fxt[i] = s.Fwx[i];
        komp[i].Adc = s.W[i];
        meta[i] = {xm, (ym + tanah(xm)) / 2.0, xm, ym, ym + hw / 2.0, s.W[i], 0.0, xm, hw};
        k.xmid.push_back(xm);
    }
    s.titik = t;
    s.E_sisi = sisi;
    s.komp = komp;
    s.meta = meta;
    return k;
}

// Every method runs on the same record: none of them changes what the next run reads
// (no anchors to move; the force methods set delta and E afresh), so each run repeats the
// work of a fresh record.
void BM_bishop(benchmark::State& st) {
    Contoh k = contoh();
    for (auto _ : st) benchmark::DoNotOptimize(bishop(k.s, k.xmid, k.xc, k.R, {}, k.yc).F);
}
BENCHMARK(BM_bishop);

void BM_fellenius(benchmark::State& st) {
    Contoh k = contoh();
    for (auto _ : st) benchmark::DoNotOptimize(fellenius(k.s, k.xmid, k.xc, k.R, k.yc).F);
}
BENCHMARK(BM_fellenius);

void BM_shahunyants(benchmark::State& st) {
    Contoh k = contoh();
    for (auto _ : st) benchmark::DoNotOptimize(shahunyants(k.s).F);
}
BENCHMARK(BM_shahunyants);

void BM_itfm(benchmark::State& st, const char* metode) {
    Contoh k = contoh();
    const Model model({{-50.0, 0.0}, {0.0, 0.0}, {20.0, 10.0}, {50.0, 10.0}});
    for (auto _ : st) {
        k.s._trig_cache.reset();  // a fresh record has no cached trigonometry
        benchmark::DoNotOptimize(_itfm_potong(model, k.s, metode).F);
    }
}
BENCHMARK_CAPTURE(BM_itfm, implicit, "itfm_implicit");
BENCHMARK_CAPTURE(BM_itfm, explicit, "itfm_explicit");

}  // namespace
