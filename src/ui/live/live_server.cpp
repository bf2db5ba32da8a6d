#include "live_server.hpp"

#include "app/jembatan.hpp"
#include "app/session.hpp"
#include "project/core/berkas.hpp"
#include "project/core/teks_utf8.hpp"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace kavreno::ui {

namespace jb = kavreno::app::jembatan;
using namespace kavreno::project;

namespace {

const char* const SIBUK = "The window is busy with another request; try again shortly.";

Json gagal(const std::string& e) {
    Json d = Json::object();
    d["ok"] = false;
    d["error"] = e;
    return d;
}

// Whether a window of this user already answers on the path (a socket file left by one
// that died does not).
bool ada_yang_hidup(const std::string& path) {
    int fd = -1;
    if (jb::coba_sambung(path, fd) != 0) return false;
    ::close(fd);
    return true;
}

// Whether this window should listen at all: not on the test platforms unless a pipe name
// was given for the purpose.
bool boleh_dengar() {
    const char* p = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = app::huruf_kecil(std::string(potong_spasi(p ? p : "")));
    const char* pipa = std::getenv("KAVRENO_MCP_PIPE");
    return !((platform == "offscreen" || platform == "minimal") && (pipa == nullptr || pipa[0] == '\0'));
}

// The refusal of a request whose process id is not one: said in words, as every answer is.
constexpr const char* KALIMAT_PID = "The request's process id (pid) is not a whole number.";

std::int64_t ke_pid(const Json& v) {
    if (v.is_null()) return 0;
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) throw kavreno::UserError(KALIMAT_PID);
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!(d > -0x1p63 && d < 0x1p63)) throw kavreno::UserError(KALIMAT_PID);
        return static_cast<std::int64_t>(d);
    }
    if (v.is_string()) {
        try {
            return app::kata_int(v.get<std::string>());
        } catch (const kavreno::UserError&) {
            throw kavreno::UserError(KALIMAT_PID);
        }
    }
    throw kavreno::UserError(KALIMAT_PID);
}

}  // namespace

std::string teks_galat_permintaan(const std::exception& e) {
    if (const auto* j = dynamic_cast<const project::JsonGalat*>(&e))
        return "The request is not one line of JSON (" + std::string(j->what()) + ").";
    // Every other kind as the MCP server answers it: an operating-system error under the name
    // of its kind, the rest in the session's own words; a library's text never reaches the caller.
    return app::teks_galat_server(e);
}

LiveServer::LiveServer(QObject* win, Handler handler) : handler_(std::move(handler)) {
    srv_ = new QLocalServer(win);
    srv_->setSocketOptions(QLocalServer::UserAccessOption);
    konteks_ = new QObject(srv_);
    if (boleh_dengar()) {
        try {
            jb::siapkan_folder();  // the private folder: nobody else can reach or plant the pipe
            const std::string path = jb::pipe_path();
            // Only the first window listens. The local server would take the name over from a
            // living window, so the name is tested first; a file left by a window that died
            // is removed.
            if (!ada_yang_hidup(path)) {
                QLocalServer::removeServer(QString::fromStdString(path));
                listening_ = srv_->listen(QString::fromStdString(path));
            }
        } catch (const kavreno::OsError& e) {
            listening_ = false;
            // Someone else's folder (or link) in the bridge's place: the user is told, since
            // no assistant can reach this window until it is gone.
            masalah_ = jb::masalah_folder(jb::folder_jembatan())
                           .value_or("The window bridge cannot be opened: " + std::string(e.what()));
        }
        // An XDG_RUNTIME_DIR that is ignored may put this window where the MCP server of
        // another shell does not look: said, whether or not the window listens.
        if (const std::optional<std::string> r = jb::catatan_runtime())
            masalah_ = masalah_.empty() ? *r : *r + " " + masalah_;
    }
    QObject::connect(srv_, &QLocalServer::newConnection, konteks_, [this] { _baru(); });
    busy_ = false;
    if (listening_) {
        try {
            tulis_aman(jb::marker_path(), std::to_string(::getpid()));
        } catch (const kavreno::OsError&) {
            // A window without a marker still answers; clients then try only once.
        }
    }
}

LiveServer::~LiveServer() { delete konteks_.data(); }

void LiveServer::close() {
    if (!srv_ || !srv_->isListening()) return;
    srv_->close();
    ::unlink(jb::marker_path().c_str());
}

void LiveServer::_baru() {
    while (srv_ && srv_->hasPendingConnections()) {
        QLocalSocket* sock = srv_->nextPendingConnection();
        if (!sock) break;
        // The folder keeps others out; the peer's user is checked all the same.
        if (!jb::peer_pengguna(static_cast<int>(sock->socketDescriptor()), ::geteuid())) {
            sock->abort();
            sock->deleteLater();
            continue;
        }
        auto s = std::make_shared<Sambungan>();
        QObject::connect(sock, &QLocalSocket::readyRead, konteks_, [this, sock, s] { _baca(sock, *s); });
        // A client that goes while its request is handled leaves the socket inside its own
        // data-ready notification, which resumes when the handler returns: the socket goes
        // only after that. A deferred deletion alone would not wait, since the handler's own
        // event loop (a run polling its worker, a picture being drawn) would carry it out.
        QObject::connect(sock, &QLocalSocket::disconnected, sock, [sock, s] {
            if (s->dalam > 0)
                s->putus = true;
            else
                sock->deleteLater();
        });
    }
}

std::string LiveServer::jawab(const std::string& baris) {
    if (busy_) return tulis_json(gagal(SIBUK), {-1, "", NonFinite::Token, KunciGarisBawah::Tulis});
    busy_ = true;
    struct Lepas {
        bool& b;
        ~Lepas() { b = false; }
    } lepas{busy_};
    Json jawaban;
    try {
        const Json m = baca_json(baris);
        if (!m.is_object()) throw kavreno::UserError("The request is not a JSON object.");
        const auto t = m.find("tool");
        const std::string tool = t == m.end() ? std::string() : teks_nilai(*t);
        Json args = Json::object();
        if (const auto a = m.find("args"); a != m.end() && !a->is_null()) {
            if (!a->is_object()) throw kavreno::UserError("The request's arguments (args) are not a JSON object.");
            args = *a;
        }
        const auto p = m.find("pid");
        const std::int64_t pid = p == m.end() ? 0 : ke_pid(*p);
        jawaban = handler_(tool, args, pid);
    } catch (const std::exception& e) {
        jawaban = gagal(teks_galat_permintaan(e));
    }
    try {
        return tulis_json(jawaban, {-1, "", NonFinite::Token, KunciGarisBawah::Tulis});
    } catch (const kavreno::TypeError& e) {
        return tulis_json(gagal(std::string("Result could not be sent: ") + e.what()), {-1, "", NonFinite::Token, KunciGarisBawah::Tulis});
    }
}

void LiveServer::_baca(QLocalSocket* sock, Sambungan& s) {
    const QPointer<QLocalSocket> hidup(sock);
    ++s.dalam;
    _layani(sock, s.buf);
    --s.dalam;
    // The client went meanwhile: its answer was dropped, and the socket is deleted once this
    // notification has returned to the event loop.
    if (hidup && s.putus && s.dalam == 0) sock->deleteLater();
}

void LiveServer::_layani(QLocalSocket* sock, std::string& buf) {
    const QByteArray baru = sock->readAll();
    buf.append(baru.constData(), static_cast<std::size_t>(baru.size()));
    if (buf.size() > MAKS_PERMINTAAN) {
        // A request this large is no tool call: refused before it can fill the memory.
        buf.clear();
        const std::string t = tulis_json(gagal("The request is too large."), {-1, "", NonFinite::Token, KunciGarisBawah::Tulis}) + "\n";
        sock->write(t.data(), static_cast<qint64>(t.size()));
        sock->flush();
        sock->disconnectFromServer();
        return;
    }
    if (buf.empty() || buf.back() != '\n') return;
    const std::string baris = std::move(buf);
    buf.clear();
    QPointer<QLocalSocket> hidup(sock);  // the handler may run events that end the connection
    const std::string t = jawab(baris) + "\n";
    if (!hidup || sock->state() != QLocalSocket::ConnectedState) return;
    sock->write(t.data(), static_cast<qint64>(t.size()));
    sock->flush();
}

}  // namespace kavreno::ui
