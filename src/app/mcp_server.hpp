// The Model Context Protocol server of `kavreno-cli --mcp`: JSON-RPC 2.0 messages, one per
// line, on standard input and output, serving the tools of mcp_alat to an AI assistant.
#pragma once

#include "project/core/json_berkas.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kavreno::app::mcp {

using project::Json;

// The protocol revisions served, oldest first; an unknown request gets the newest.
inline constexpr std::string_view REVISI[] = {"2024-11-05", "2025-03-26", "2025-06-18"};
inline constexpr std::string_view NAMA_SERVER = "Kavreno";
// The longest message line read; a longer one is answered as a parse error and dropped.
inline constexpr std::size_t MAKS_BARIS = std::size_t(64) << 20;

// A batch line holds at most this many messages, and any line at most this many JSON
// values (every number, text, list and record counts one). A line past either bound is
// refused with one Invalid Request error before any message of it is read or answered,
// so that neither its reading nor its answers can take more than a small multiple of
// the line's own size in memory.
inline constexpr std::size_t MAKS_BATCH = 100;
inline constexpr std::size_t MAKS_NILAI = 100000;

// The state of one connection: the revision agreed at initialisation.
struct Koneksi {
    std::string revisi = std::string(REVISI[2]);
};

// The answer line (without its line feed) to one message line, or nothing for a
// notification or a response. Never raises.
std::optional<std::string> tangani_baris(std::string_view baris, Koneksi& k);

// One message as the server writes it: one line of UTF-8 JSON, non-finite numbers null.
std::string tulis_pesan(Json pesan);

// Serves until the input ends: reads lines from fd `masuk`, writes answers to fd `keluar`.
void layani(int masuk, int keluar);

// The entry of `--mcp`: LIVE from KAVRENO_MCP_HEADLESS, history on, standard output kept for
// the protocol alone (anything else that writes there lands on standard error), then serve.
int main_mcp();

}  // namespace kavreno::app::mcp
