// libFuzzer target of the MCP server's line handler: every input is one message line, and
// the handler must answer it (or stay silent for a notification) without raising. Calls
// that would run an analysis, start processes or reach files outside the private folder
// (a string other than the method name with a slash in it) are left out. A sanitizer report, a hang or a crash is a fault.
#include "app/mcp_alat.hpp"
#include "app/mcp_server.hpp"
#include "app/session.hpp"
#include "project/core/json_berkas.hpp"
#include "project/pengguna/riwayat.hpp"
#include "rumah_fuzz.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kavreno;

namespace {

// The session of the tools, with the analysis refused: a run may start worker processes,
// which here would be the fuzzer itself.
class SessionUji : public app::Session {
public:
    const project::Json& run() override { throw app::CommandError("No analysis while fuzzing."); }
};

bool ada_garis_miring(const project::Json& v) {
    if (v.is_string()) {
        const std::string& t = v.get_ref<const std::string&>();
        return t.find('/') != std::string::npos || t.find('\\') != std::string::npos;
    }
    if (v.is_array())
        for (const auto& x : v)
            if (ada_garis_miring(x)) return true;
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "method") continue;  // "tools/call" names no file
            if (ada_garis_miring(*it) || it.key().find('/') != std::string::npos) return true;
        }
    return false;
}

// A command line whose first word starts an analysis, a batch or a history replay.
bool perintah_dilarang(const project::Json& v) {
    if (v.is_string()) {
        std::vector<std::string> kata;
        try {
            kata = app::pecah_kata(v.get_ref<const std::string&>());
        } catch (...) {
            return false;
        }
        if (kata.empty()) return false;
        const std::string k = app::huruf_kecil(kata[0]);
        return k == "run" || k == "batch" || k == "refine" || k == "replay" || k == "open" || k == "import";
    }
    if (v.is_array() || v.is_object())
        for (const auto& x : v)
            if (perintah_dilarang(x)) return true;
    return false;
}

struct Lingkungan {
    SessionUji session;
    Lingkungan() {
        char pola[] = "/tmp/kavreno-fuzz-mcp-XXXXXX";
        rumah_fuzz(pola);
        app::mcp::LIVE = false;
        project::riwayat::AKTIF = false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Lingkungan L;
    const std::string_view baris(reinterpret_cast<const char*>(data), size);
    // The same reading as the handler's, to leave out what must not run here.
    try {
        project::OpsiBaca ob;
        ob.non_finite = false;
        ob.lewati_bom = false;
        ob.kedalaman_maks = 128;
        const project::Json m = project::baca_json(baris, ob);
        if (ada_garis_miring(m) || perintah_dilarang(m)) return -1;
        const std::string pesan = project::tulis_json(m, project::OpsiTulis{});
        if (pesan.find("kavreno_run") != std::string::npos) return -1;
    } catch (...) {
        // Not JSON: the handler answers a parse error.
    }
    // Each input starts from a fresh session so that a finding replays alone.
    L.session = SessionUji();
    app::mcp::GantiSession ganti(L.session);
    app::mcp::Koneksi k;
    (void)app::mcp::tangani_baris(baris, k);
    return 0;
}
