// The seven MCP tools over one scripting session: their parameter table, the wrapper that
// serialises calls, offers them to an open window and records them, and equivalent commands.
#pragma once

#include "session.hpp"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::app::mcp {

// The server's instructions to the assistant, and the one-time note of a call that no
// window took.
extern const std::string_view INSTRUCTIONS;
extern const std::string_view CATATAN_TANPA_JENDELA;

// One parameter of a tool: its JSON kind and its default (none: required).
struct Param {
    enum class Jenis { Teks, Bulat, ObjekAtauNull };
    std::string_view nama;
    Jenis jenis;
    bool wajib;
    Json bawaan;
};

// A tool: its name, description and parameters, and the function that runs it on SESSION
// with its arguments bound (every parameter present, in parameter order).
struct Alat {
    std::string_view nama;
    std::string_view deskripsi;
    std::vector<Param> param;
    Json (*fungsi)(const Json& a);
};

// The tools in their registration order.
const std::vector<Alat>& TOOLS();
const Alat* cari_alat(std::string_view nama);

// The session the tools work on. A caller may put another in its place for one call
// (the window does, with its own project); the tools read it only while they run.
Session& SESSION();
class GantiSession {
public:
    explicit GantiSession(Session& s);
    ~GantiSession();
    GantiSession(const GantiSession&) = delete;
    GantiSession& operator=(const GantiSession&) = delete;

private:
    Session* lama_;
};

// Whether calls are offered to an open window first (set by the server's main), and
// whether a call has already found none.
extern std::atomic<bool> LIVE;
extern bool TANPA_JENDELA;

// The arguments of a call bound to the tool's parameters, in parameter order, the missing
// optional ones given their defaults. Raises TypeError (with a sentence naming the tool and
// the argument) for an argument the tool lacks, a value of the wrong JSON kind and, when
// `wajib`, a missing required one. Whole numbers written as reals count as integers.
Json ikat(const Alat& alat, Json args, bool wajib = true);
// Whether the arguments are bound already: every parameter, in order, of its kind, and
// nothing else (what ikat gives), so that they can be used as they are.
bool terikat(const Alat& alat, const Json& a);
// The arguments completed with the tool's defaults, nothing demanded or checked.
Json bound_args(const Alat& alat, const Json& args);

// The wrapped tool: one call under the lock, offered to a window when LIVE, else run here
// on SESSION, recorded in the shared history and, the first time, given the no-window note.
// `a` must be bound (ikat). A broken window answer (jembatan::JawabanRusak) and failures
// outside the user-error kinds leave it; everything else is a tool answer.
Json panggil(const Alat& alat, const Json& a);

// Reply → tool answer, and any document made JSON-safe (non-finite numbers null). Both take
// their argument to give away: an answer may carry a value of megabytes, moved, not copied.
Json _reply(Reply r);
Json _jsonable(Json v);

// The value text of an argument as the command language receives it ("15.0", "True").
std::string teks_nilai_mcp(const Json& v);
// One word of the command language for a value, read back unchanged by the splitter.
std::string _q(const Json& v);
// The key=value words of a record (null: none), joined by blanks.
std::string _kv(const Json& values);
// The command-language line that does what the call does.
std::string perintah_mcp(std::string_view nama, const Json& a);
// The action word of a call: a "_project" tool's action, "run" for a "_run" tool, the first
// word of a "_command" tool's command (each trimmed, lower case), else empty.
std::string command_word(std::string_view tool, const Json& args);
// Records one call that ran on this process's session; never fails.
void _catat_riwayat(const Alat& alat, const Json& a, const Json& hasil);

}  // namespace kavreno::app::mcp
