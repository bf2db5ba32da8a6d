// One MCP tool call with a long argument: "set info.name" with a value of megabytes, then
// "show info.name", through the server's line handler as a client sends them. The time
// grows in proportion to the argument (Complexity: oN), not faster.
#include "app/mcp_alat.hpp"
#include "app/mcp_server.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace mcp = kavreno::app::mcp;

static std::string panggilan(int id, const std::string& perintah) {
    return "{\"jsonrpc\": \"2.0\", \"id\": " + std::to_string(id) +
           ", \"method\": \"tools/call\", \"params\": {\"name\": \"kavreno_command\", \"arguments\": {\"command\": \"" +
           perintah + "\"}}}";
}

static void BM_McpNilaiPanjang(benchmark::State& state) {
    mcp::LIVE = false;  // the server's own project: no window is asked
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::string set = panggilan(1, "set info.name " + std::string(n, 'a'));
    const std::string show = panggilan(2, "show info.name");
    const std::size_t tanda = set.find("info.name ") + 10;
    std::size_t keluar = 0;
    char c = 'a';
    for (auto _ : state) {
        state.PauseTiming();
        mcp::SESSION().new_();  // no undo step of an earlier round stays behind
        set[tanda] = c = c == 'z' ? 'a' : static_cast<char>(c + 1);
        state.ResumeTiming();
        mcp::Koneksi k;
        const auto a = mcp::tangani_baris(set, k);
        const auto b = mcp::tangani_baris(show, k);
        keluar = a->size() + b->size();
        benchmark::DoNotOptimize(keluar);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["answer_bytes"] = static_cast<double>(keluar);
}
BENCHMARK(BM_McpNilaiPanjang)
    ->RangeMultiplier(4)
    ->Range(1 << 20, 16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
