#include "mcp_server.hpp"

#include "mcp_alat.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "project/core/teks_utf8.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>

namespace kavreno::app::mcp {

using namespace kavreno::project;

namespace {

constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int INTERNAL_ERROR = -32603;

// A refusal that becomes a JSON-RPC error answer.
struct GalatRpc {
    int kode;
    std::string pesan;
};

Json jawaban(const Json& id, Json hasil) {
    Json d = Json::object();
    d["jsonrpc"] = "2.0";
    d["id"] = id;
    d["result"] = std::move(hasil);
    return d;
}

Json jawaban_galat(const Json& id, int kode, const std::string& pesan) {
    Json d = Json::object();
    d["jsonrpc"] = "2.0";
    d["id"] = id;
    d["error"] = Json::object();
    d["error"]["code"] = kode;
    d["error"]["message"] = pesan;
    return d;
}

// Every string of a document as well-formed UTF-8, so that writing it cannot fail. Done in
// place: a record is built anew (its values moved) only when one of its keys is not UTF-8.
void utf8_bersih(Json& v) {
    if (v.is_string()) {
        if (!utf8_sah(v.get_ref<const std::string&>())) v = utf8_ganti(v.get_ref<const std::string&>());
    } else if (v.is_object()) {
        bool kunci_sah = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            utf8_bersih(it.value());
            kunci_sah = kunci_sah && utf8_sah(it.key());
        }
        if (kunci_sah) return;
        Json o = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) o[utf8_ganti(it.key())] = std::move(it.value());
        v = std::move(o);
    } else if (v.is_array()) {
        for (Json& x : v) utf8_bersih(x);
    }
}

Json skema(const Alat& alat) {
    Json props = Json::object();
    Json wajib = Json::array();
    for (const Param& p : alat.param) {
        Json s = Json::object();
        switch (p.jenis) {
            case Param::Jenis::Teks: s["type"] = "string"; break;
            case Param::Jenis::Bulat: s["type"] = "integer"; break;
            case Param::Jenis::ObjekAtauNull:
                s["anyOf"] = Json::array({Json::object({{"type", "object"}}), Json::object({{"type", "null"}})});
                break;
        }
        if (p.wajib)
            wajib.push_back(std::string(p.nama));
        else
            s["default"] = p.bawaan;
        props[std::string(p.nama)] = std::move(s);
    }
    Json d = Json::object();
    d["type"] = "object";
    d["properties"] = std::move(props);
    if (!wajib.empty()) d["required"] = std::move(wajib);
    d["additionalProperties"] = false;
    return d;
}

Json initialize(const Json& params, Koneksi& k) {
    std::string diminta;
    if (params.is_object())
        if (const auto it = params.find("protocolVersion"); it != params.end() && it->is_string())
            diminta = it->get<std::string>();
    k.revisi = std::string(REVISI[std::size(REVISI) - 1]);
    for (std::string_view r : REVISI)
        if (r == diminta) k.revisi = std::string(r);
    Json d = Json::object();
    d["protocolVersion"] = k.revisi;
    d["capabilities"] = Json::object({{"tools", Json::object({{"listChanged", false}})}});
    d["serverInfo"] = Json::object({{"name", std::string(NAMA_SERVER)}, {"version", std::string(PROGRAM_VERSION)}});
    d["instructions"] = std::string(INSTRUCTIONS);
    return d;
}

Json tools_list() {
    Json daftar = Json::array();
    for (const Alat& a : TOOLS()) {
        Json t = Json::object();
        t["name"] = std::string(a.nama);
        t["description"] = std::string(a.deskripsi);
        t["inputSchema"] = skema(a);
        daftar.push_back(std::move(t));
    }
    return Json::object({{"tools", std::move(daftar)}});
}

Json isi_teks(std::string teks) {
    Json t = Json::object();
    t["type"] = "text";
    t["text"] = std::move(teks);
    Json a = Json::array();
    a.push_back(std::move(t));
    return a;
}

// The parameters are this call's own: the arguments are moved on, never copied.
Json tools_call(Json params, const Koneksi& k) {
    if (!params.is_object()) throw GalatRpc{INVALID_PARAMS, "tools/call needs params with a tool name."};
    const auto nama = params.find("name");
    if (nama == params.end() || !nama->is_string()) throw GalatRpc{INVALID_PARAMS, "tools/call needs a tool name."};
    const Alat* alat = cari_alat(nama->get<std::string>());
    if (!alat) throw GalatRpc{INVALID_PARAMS, "Unknown tool: " + nama->get<std::string>()};
    Json args = Json::object();
    if (const auto it = params.find("arguments"); it != params.end() && !it->is_null()) args = std::move(*it);
    Json a;
    try {
        a = ikat(*alat, std::move(args), true);
    } catch (const kavreno::TypeError& e) {
        throw GalatRpc{INVALID_PARAMS, e.what()};
    }
    Json hasil = Json::object();
    try {
        Json jawab = panggil(*alat, a);
        utf8_bersih(jawab);
        OpsiTulis o;
        o.indent = -1;
        o.non_finite = NonFinite::Null;
        o.garis_bawah = KunciGarisBawah::Tulis;
        // Only an explicit false is a failure: a window's answer is taken as it comes.
        const auto ok_it = jawab.is_object() ? jawab.find("ok") : jawab.end();
        const bool ok = !(jawab.is_object() && ok_it != jawab.end() && *ok_it == false);
        hasil["content"] = isi_teks(tulis_json(jawab, o));
        // Structured content needs a JSON object and the revision that knows it. The answer is
        // not needed after it: moved, since it may say a value of megabytes.
        if (ok && jawab.is_object() && k.revisi >= "2025-06-18") hasil["structuredContent"] = _jsonable(std::move(jawab));
        hasil["isError"] = !ok;
    } catch (const std::exception& e) {
        // A failure outside the user errors: the call fails, the server goes on.
        hasil["content"] = isi_teks("Error executing tool " + std::string(alat->nama) + ": " + e.what());
        hasil["isError"] = true;
    }
    return hasil;
}

// The answer to one message (a request or a notification), or nothing. The message is
// the caller's to give away: its parameters are moved on.
std::optional<Json> tangani_pesan(Json& m, Koneksi& k) {
    if (!m.is_object()) return jawaban_galat(nullptr, INVALID_REQUEST, "Invalid Request");
    const auto id_it = m.find("id");
    const bool ada_id = id_it != m.end();
    const Json id = ada_id ? *id_it : Json(nullptr);
    const auto metode = m.find("method");
    if (metode == m.end()) {
        // A response from the client (we send no requests) is ignored.
        if (ada_id && (m.contains("result") || m.contains("error"))) return std::nullopt;
        return jawaban_galat(id, INVALID_REQUEST, "Invalid Request");
    }
    const auto versi = m.find("jsonrpc");
    const bool id_sah = !ada_id || id.is_string() || id.is_number_integer() || id.is_number_unsigned();
    if (versi == m.end() || *versi != "2.0" || !metode->is_string() || !id_sah)
        return jawaban_galat(id_sah ? id : Json(nullptr), INVALID_REQUEST, "Invalid Request");
    const std::string nama = metode->get<std::string>();
    Json params = m.contains("params") ? std::move(m.at("params")) : Json(nullptr);
    if (!ada_id) return std::nullopt;  // notifications: initialized, cancelled and others need no answer
    try {
        if (nama == "initialize") return jawaban(id, initialize(params, k));
        if (nama == "ping") return jawaban(id, Json::object());
        if (nama == "tools/list") return jawaban(id, tools_list());
        if (nama == "tools/call") return jawaban(id, tools_call(std::move(params), k));
        return jawaban_galat(id, METHOD_NOT_FOUND, "Method not found: " + nama);
    } catch (const GalatRpc& g) {
        return jawaban_galat(id, g.kode, g.pesan);
    }
}

// Counts the values of a message line without building them: every value (containers
// included) and, when the line is an array, its items. Stops as soon as a bound is passed.
class Hitung : public nlohmann::json_sax<Json> {
public:
    std::size_t nilai = 0, butir = 0, dalam = 0;
    bool batch = false, lewat = false;

    bool null() override { return satu(); }
    bool boolean(bool) override { return satu(); }
    bool number_integer(number_integer_t) override { return satu(); }
    bool number_unsigned(number_unsigned_t) override { return satu(); }
    bool number_float(number_float_t, const string_t&) override { return satu(); }
    bool string(string_t&) override { return satu(); }
    bool binary(binary_t&) override { return satu(); }
    bool start_object(std::size_t) override {
        const bool ok = satu();
        ++dalam;
        return ok;
    }
    bool key(string_t&) override { return true; }
    bool end_object() override {
        --dalam;
        return true;
    }
    bool start_array(std::size_t) override {
        if (dalam == 0) batch = true;
        const bool ok = satu();
        ++dalam;
        return ok;
    }
    bool end_array() override {
        --dalam;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool satu() {
        ++nilai;
        if (batch && dalam == 1) ++butir;
        lewat = nilai > MAKS_NILAI || butir > MAKS_BATCH;
        return !lewat;
    }
};

// An upper bound of what Hitung counts, without building anything: every text (keys too),
// record, list and run of other token characters counts one, and so does each of them
// directly inside a top-level list. A text is skipped, never copied, so that a line holding
// one long value costs no second copy of it here. True when the line stays within bounds.
bool dalam_batas(std::string_view t) {
    std::size_t nilai = 0, butir = 0, dalam = 0;
    bool batch = false, dalam_token = false;
    auto satu = [&] {
        ++nilai;
        if (batch && dalam == 1) ++butir;
        return nilai <= MAKS_NILAI && butir <= MAKS_BATCH;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        const bool token = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                           c == '+' || c == '.';
        if (token) {
            if (!dalam_token && !satu()) return false;
            dalam_token = true;
            continue;
        }
        dalam_token = false;
        if (c == '"') {
            if (!satu()) return false;
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
        } else if (c == '{' || c == '[') {
            if (c == '[' && dalam == 0) batch = true;
            if (!satu()) return false;
            ++dalam;
        } else if ((c == '}' || c == ']') && dalam > 0) {
            --dalam;
        }
    }
    return true;
}

// The refusal of a line whose reading alone would take far more memory than the line
// itself (millions of small values), or whose batch would build one answer per item:
// decided by counting, before anything is built. A line that the quick bound keeps within
// the limits is within them; any other is counted exactly.
std::optional<std::string> tolak_ukuran(std::string_view baris) {
    if (dalam_batas(baris)) return std::nullopt;
    Hitung h;
    (void)Json::sax_parse(baris, &h);
    if (!h.lewat) return std::nullopt;  // within bounds, or malformed: the reader answers that
    if (h.butir > MAKS_BATCH)
        return "Invalid Request: a batch holds at most " + teks_uint(MAKS_BATCH) + " messages.";
    return "Invalid Request: a message holds at most " + teks_uint(MAKS_NILAI) + " JSON values.";
}

bool tulis_semua(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

namespace {

// The layout of a message: one line, non-finite numbers null.
OpsiTulis opsi_pesan() {
    OpsiTulis o;
    o.indent = -1;
    o.non_finite = NonFinite::Null;
    o.garis_bawah = KunciGarisBawah::Tulis;
    return o;
}

}  // namespace

std::string tulis_pesan(Json p) {
    utf8_bersih(p);
    return tulis_json(p, opsi_pesan());
}

namespace {

// tangani_baris, with the line's own buffer when the caller gives it away (`pemilik`, whose
// text `baris` is): released as soon as the line is read, so that a long line does not stay
// in memory beside what is built from it.
// The answer is the message to write, not yet its text: the server streams a long one out.
std::optional<Json> jawab_baris(std::string_view baris, Koneksi& k, std::string* pemilik) {
    try {
        if (!baris.empty() && baris.back() == '\r') baris.remove_suffix(1);
        if (auto tolak = tolak_ukuran(baris)) return jawaban_galat(nullptr, INVALID_REQUEST, *tolak);
        Json m;
        try {
            OpsiBaca ob;
            ob.non_finite = false;
            ob.lewati_bom = false;
            ob.kedalaman_maks = 128;
            m = baca_json(baris, ob);
        } catch (const JsonGalat& e) {
            return jawaban_galat(nullptr, PARSE_ERROR, std::string("Parse error: ") + e.what());
        }
        if (pemilik != nullptr) std::string().swap(*pemilik);
        if (m.is_array()) {  // a batch, which the older revisions allow
            if (m.empty()) return jawaban_galat(nullptr, INVALID_REQUEST, "Invalid Request");
            Json semua = Json::array();
            for (Json& x : m)
                if (auto j = tangani_pesan(x, k)) semua.push_back(std::move(*j));
            if (semua.empty()) return std::nullopt;
            return semua;
        }
        return tangani_pesan(m, k);
    } catch (const std::exception& e) {
        return jawaban_galat(nullptr, INTERNAL_ERROR, std::string("Internal error: ") + e.what());
    } catch (...) {
        return jawaban_galat(nullptr, INTERNAL_ERROR, "Internal error.");
    }
}

}  // namespace

std::optional<std::string> tangani_baris(std::string_view baris, Koneksi& k) {
    std::optional<Json> j = jawab_baris(baris, k, nullptr);
    if (!j) return std::nullopt;
    return tulis_pesan(std::move(*j));
}

void layani(int masuk, int keluar) {
    Koneksi k;
    std::string buf;
    std::vector<char> potong(65536);
    bool buang = false;  // inside a line too long to keep, dropped up to its line feed
    // Whether a line holds nothing but white space: decided at its first other character,
    // without walking a long line to its end.
    auto kosong = [](std::string_view baris) {
        for (std::size_t i = 0, n = 1; i < baris.size(); i += n)
            if (!spasi_unicode(dasar::kode_utf8(baris, i, n))) return false;
        return true;
    };
    // An answer is written as it is formed, chunk by chunk: one that says a value of megabytes is
    // never held whole as text beside the message it is formed from.
    auto satu = [&](std::string_view baris, std::string* pemilik = nullptr) {
        if (kosong(baris)) return true;
        std::optional<Json> j = jawab_baris(baris, k, pemilik);
        if (!j) return true;
        utf8_bersih(*j);
        bool hidup = true, mulai = false;
        const std::function<void(std::string_view)> salur = [&](std::string_view t) {
            mulai = true;
            hidup = hidup && tulis_semua(keluar, t);
        };
        try {
            tulis_json_ke(*j, opsi_pesan(), salur);
        } catch (const std::exception&) {
            // A message the writer refuses (none the server forms): said as such when nothing
            // of it went out yet, else its line is ended.
            if (!mulai) return tulis_semua(keluar, tulis_pesan(jawaban_galat(nullptr, INTERNAL_ERROR, "Internal error.")) + "\n");
        }
        return hidup && tulis_semua(keluar, "\n");
    };
    while (true) {
        const ssize_t n = ::read(masuk, potong.data(), potong.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Only the new bytes are searched for a line end: a long line arriving in many
        // pieces is scanned once, not once per piece.
        std::size_t dicari = buf.size();
        buf.append(potong.data(), static_cast<std::size_t>(n));
        std::size_t awal = 0;
        for (std::size_t lf; (lf = buf.find('\n', std::max(awal, dicari))) != std::string::npos;) {
            if (buang) {
                buang = false;
            } else if (awal == 0 && lf >= potong.size()) {
                // A long line (only the first in the buffer can be: any later one came whole
                // in the last read) is handed over with its buffer, to be released once read;
                // the rest of the buffer, less than one read, starts a new one.
                std::string baris = std::move(buf);
                buf.assign(baris, lf + 1);
                baris.resize(lf);
                dicari = 0;
                if (!satu(baris, &baris)) return;
                continue;
            } else if (!satu(std::string_view(buf).substr(awal, lf - awal))) {
                return;
            }
            awal = lf + 1;
        }
        buf.erase(0, awal);
        if (buf.size() > MAKS_BARIS) {
            buf.clear();
            if (!buang &&
                !tulis_semua(keluar, tulis_pesan(jawaban_galat(nullptr, PARSE_ERROR, "Parse error: the message is too long.")) + "\n"))
                return;
            buang = true;
        }
    }
    if (!buang) satu(buf, &buf);  // a last message without its line feed
}

int main_mcp() {
    const char* h = ::getenv("KAVRENO_MCP_HEADLESS");
    LIVE = !(h != nullptr && std::string_view(h) == "1");
    riwayat::AKTIF = true;
    // A client that goes away must end the server quietly, not by a signal.
    ::signal(SIGPIPE, SIG_IGN);
    // Standard output belongs to the protocol alone: keep it on a private descriptor and
    // point descriptor 1 at standard error, so that nothing else (a library, a worker
    // process that inherits it) can put a stray line between the messages.
    const int keluar = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (keluar < 0 || ::dup2(2, 1) < 0) {
        const char pesan[] = "The MCP server cannot start: standard output is not available.\n";
        (void)!::write(2, pesan, sizeof pesan - 1);
        return 1;
    }
    layani(0, keluar);
    ::close(keluar);
    return 0;
}

}  // namespace kavreno::app::mcp
