// The window's end of the MCP bridge: a local server on the per-user pipe that hands each
// request line to the window's tool handler, one at a time, and writes its answer line.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;
class QObject;

namespace kavreno::ui {

using project::Json;

// The largest request line a window takes; a longer one is refused and the connection closed.
inline constexpr std::size_t MAKS_PERMINTAAN = std::size_t(16) << 20;

class LiveServer {
public:
    // Runs one tool call in the window: the tool's name, its arguments and the sender's
    // process id (0 when unknown); answers a tool answer and may raise.
    using Handler = std::function<Json(const std::string& tool, const Json& args, std::int64_t pid)>;

    // Listens when this is the first window of the user (and not a test platform without a
    // pipe name), writing the marker file. The local server belongs to `win`.
    LiveServer(QObject* win, Handler handler);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Stops listening and deletes the marker; nothing when this window never listened.
    void close();

    bool listening() const { return listening_; }
    // Why this window could not listen although it should have (a bridge folder that is
    // not the user's own), and whether XDG_RUNTIME_DIR was ignored, as sentences for the
    // status bar; empty otherwise.
    const std::string& masalah() const { return masalah_; }
    bool busy() const { return busy_; }

private:
    // One connection: the bytes since its last complete line, and whether its own request
    // is being handled (nested when the handler runs events) and it ended meanwhile.
    struct Sambungan {
        std::string buf;
        int dalam = 0;
        bool putus = false;
    };

    void _baru();
    void _baca(QLocalSocket* sock, Sambungan& s);
    void _layani(QLocalSocket* sock, std::string& buf);
    std::string jawab(const std::string& baris);

    Handler handler_;
    QPointer<QLocalServer> srv_;
    QPointer<QObject> konteks_;  // ends every connection of ours when this object goes
    bool listening_ = false;
    bool busy_ = false;
    std::string masalah_;
};

// The failure answer of a request the listener could not serve: a sentence of its own or
// around the fault's message, an operating-system error under the name of its kind first.
std::string teks_galat_permintaan(const std::exception& e);

}  // namespace kavreno::ui
