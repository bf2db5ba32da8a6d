// The window's bridge listener on a Qt event loop, reached by the real client and by raw
// request bytes: who listens, the marker, request lines, failures and the busy refusal.
#include "app/mcp_uji.hpp"

#include "app/jembatan.hpp"
#include "app/session.hpp"
#include "ui/live/live_server.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <functional>
#include <future>

using namespace kavreno;
namespace jb = kavreno::app::jembatan;
using project::Json;
using ui::LiveServer;

namespace {

// Runs a blocking client call on another thread while this thread serves events.
template <class F>
auto sambil(F f) {
    auto fut = std::async(std::launch::async, f);
    while (fut.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return fut.get();
}

// Sends the pieces as they are, a little apart, and reads one answer line.
std::string mentah(const std::vector<std::string>& potongan) {
    const int s = test::sambung_jendela();
    if (s < 0) return "(no connection)";
    for (const std::string& x : potongan) {
        test::kirim(s, x);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string buf = test::baca_baris(s);
    ::close(s);
    return buf;
}

bool ada(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

struct Panggilan {
    std::string tool;
    Json args;
    std::int64_t pid;
};

class Live : public test::FolderMcp {
protected:
    QObject jendela;
    std::vector<Panggilan> panggilan;

    void SetUp() override {
        test::FolderMcp::SetUp();
        ::setenv("KAVRENO_MCP_PIPE", "uji", 1);
    }
    void TearDown() override {
        ::unsetenv("KAVRENO_MCP_PIPE");
        test::FolderMcp::TearDown();
    }
    LiveServer::Handler pencatat() {
        return [this](const std::string& tool, const Json& args, std::int64_t pid) {
            panggilan.push_back({tool, args, pid});
            if (tool == "boom") throw app::CommandError("No.");
            if (tool == "damaged") throw kavreno::UserError("g.kvrno is damaged and cannot be read (TypeError).");
            if (tool == "readonly")
                throw kavreno::OsError(kavreno::OsError::Kind::AccessDenied, EACCES, "t.kvrno is read-only.");
            if (tool == "missing")
                throw kavreno::OsError(kavreno::OsError::Kind::NotFound, ENOENT, "No such file or directory: a.kvrno");
            if (tool == "fault") throw kavreno::TypeError("a number is required, not 'str'");
            if (tool == "bad") return Json::object({{"ok", true}, {"text", "\xFF"}});
            return Json::object({{"ok", true}, {"text", "caf\xC3\xA9"}, {"data", nullptr}});
        };
    }
};

}  // namespace

TEST_F(Live, OnlyTheFirstWindowListens) {
    ::unsetenv("KAVRENO_MCP_PIPE");
    ::setenv("QT_QPA_PLATFORM", " Offscreen ", 1);
    {
        LiveServer diam(&jendela, pencatat());
        EXPECT_FALSE(diam.listening());
        EXPECT_FALSE(ada(jb::marker_path()));
    }
    ::setenv("KAVRENO_MCP_PIPE", "uji", 1);
    LiveServer a(&jendela, pencatat());
    ASSERT_TRUE(a.listening());
    EXPECT_EQ(test::baca_teks(jb::marker_path()), std::to_string(::getpid()));
    struct stat st {};
    ASSERT_EQ(::stat(jb::folder_jembatan().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    LiveServer b(&jendela, pencatat());
    EXPECT_FALSE(b.listening());
    b.close();
    EXPECT_TRUE(ada(jb::marker_path()));
    EXPECT_EQ(sambil([] { return jb::client_call("kavreno_check", Json::object()); }),
              Json::parse("{\"ok\": true, \"text\": \"caf\xC3\xA9\", \"data\": null}"));
    ASSERT_EQ(panggilan.size(), 1u);
    EXPECT_EQ(panggilan[0].tool, "kavreno_check");
    EXPECT_EQ(panggilan[0].pid, ::getpid());
    a.close();
    EXPECT_FALSE(ada(jb::marker_path()));
    EXPECT_FALSE(b.listening());
    EXPECT_FALSE(sambil([] { return jb::client_call("kavreno_check", Json::object()); }).has_value());
}

TEST_F(Live, StaleSocketOfADeadWindowIsTakenOver) {
    jb::siapkan_folder();
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, jb::pipe_path().c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(s);  // the file stays, nobody listens on it
    LiveServer l(&jendela, pencatat());
    EXPECT_TRUE(l.listening());
    EXPECT_EQ(sambil([] { return mentah({"{\"tool\": \"x\"}\n"}); }), "{\"ok\": true, \"text\": \"caf\xC3\xA9\", \"data\": null}\n");
}

TEST_F(Live, RequestLines) {
    LiveServer l(&jendela, pencatat());
    ASSERT_TRUE(l.listening());
    const struct {
        std::vector<std::string> kirim;
        std::string awal;  // the start of the answer line
    } kasus[] = {
        {{"{\"tool\": \"t\", \"ar", "gs\": {\"a\": 1}, \"pid\": 5}", "\n"}, "{\"ok\": true, \"text\": \"caf\xC3\xA9\""},
        {{"{}\n"}, "{\"ok\": true"},
        {{"\n"}, "{\"ok\": false, \"error\": \"The request is not one line of JSON ("},
        {{"{\"tool\": \"a\"}\n{\"tool\": \"b\"}\n"}, "{\"ok\": false, \"error\": \"The request is not one line of JSON ("},
        {{"[1]\n"}, "{\"ok\": false, \"error\": \"The request is not a JSON object.\"}"},
        {{"{\"pid\": \"x\"}\n"}, "{\"ok\": false, \"error\": \"The request's process id (pid) is not a whole number.\"}"},
        {{"{\"pid\": \"abc\", \"tool\": \"t\"}\n"}, "{\"ok\": false, \"error\": \"The request's process id (pid) is not a whole number.\"}"},
        {{"{\"pid\": 1e300}\n"}, "{\"ok\": false, \"error\": \"The request's process id (pid) is not a whole number.\"}"},
        {{"{\"args\": 3}\n"}, "{\"ok\": false, \"error\": \"The request's arguments (args) are not a JSON object.\"}"},
        {{"{\"tool\": \"boom\"}\n"}, "{\"ok\": false, \"error\": \"No.\"}\n"},
        {{"{\"tool\": \"bad\"}\n"}, "{\"ok\": false, \"error\": \"Result could not be sent: "},
        {{"{\"tool\": \"after\", \"pid\": null}\n"}, "{\"ok\": true"},
        // The window's own refusals in their words; an operating-system error and a fault of
        // the program under the name of their kind.
        {{"{\"tool\": \"damaged\"}\n"}, "{\"ok\": false, \"error\": \"g.kvrno is damaged and cannot be read (TypeError).\"}\n"},
        {{"{\"tool\": \"readonly\"}\n"}, "{\"ok\": false, \"error\": \"PermissionError: t.kvrno is read-only.\"}\n"},
        {{"{\"tool\": \"missing\"}\n"}, "{\"ok\": false, \"error\": \"FileNotFoundError: No such file or directory: a.kvrno\"}\n"},
        {{"{\"tool\": \"fault\"}\n"}, "{\"ok\": false, \"error\": \"TypeError: a number is required, not 'str'\"}\n"},
    };
    for (const auto& k : kasus) {
        const std::string j = sambil([&] { return mentah(k.kirim); });
        EXPECT_EQ(j.substr(0, k.awal.size()), k.awal) << k.kirim[0];
        // Only an operating-system error and a fault of the program are named by their kind.
        if (k.awal.find("Error:") == std::string::npos) {
            EXPECT_EQ(j.find("Error:"), std::string::npos) << j;
        }
        EXPECT_EQ(j.back(), '\n');
        EXPECT_FALSE(l.busy());
    }
    ASSERT_EQ(panggilan.size(), 9u);
    EXPECT_EQ(panggilan[0].tool, "t");
    EXPECT_EQ(panggilan[0].args, Json::parse(R"({"a": 1})"));
    EXPECT_EQ(panggilan[0].pid, 5);
    EXPECT_EQ(panggilan[1].tool, "");
    EXPECT_EQ(panggilan[1].args, Json::object());
    EXPECT_EQ(panggilan[1].pid, 0);
    EXPECT_EQ(panggilan[4].tool, "after");
}

TEST_F(Live, SecondRequestWhileBusyIsRefused) {
    std::string kedua;
    LiveServer* lp = nullptr;
    LiveServer l(&jendela, [&](const std::string& tool, const Json&, std::int64_t) {
        if (tool == "slow") {
            // A modal question keeps events running; another client's call meets a busy window.
            EXPECT_TRUE(lp->busy());
            kedua = sambil([] { return mentah({"{\"tool\": \"fast\"}\n"}); });
        }
        return Json::object({{"ok", true}, {"text", tool}});
    });
    lp = &l;
    ASSERT_TRUE(l.listening());
    EXPECT_EQ(sambil([] { return mentah({"{\"tool\": \"slow\"}\n"}); }), "{\"ok\": true, \"text\": \"slow\"}\n");
    EXPECT_EQ(kedua, "{\"ok\": false, \"error\": \"The window is busy with another request; try again shortly.\"}\n");
    EXPECT_EQ(sambil([] { return mentah({"{\"tool\": \"fast\"}\n"}); }), "{\"ok\": true, \"text\": \"fast\"}\n");
}

TEST_F(Live, OversizedRequestIsRefused) {
    LiveServer l(&jendela, pencatat());
    ASSERT_TRUE(l.listening());
    const std::string besar(ui::MAKS_PERMINTAAN + 1, 'x');
    EXPECT_EQ(sambil([&] { return mentah({besar}); }), "{\"ok\": false, \"error\": \"The request is too large.\"}\n");
    EXPECT_TRUE(panggilan.empty());
}

// A client that goes while the handler of its request runs events (as the window's run
// polling its worker, or a modal dialog, does): the socket lives until the handler has
// returned, the answer is dropped, the socket is gone afterwards and the next client is served.
TEST_F(Live, ClientThatGoesWhileItsRequestIsHandled) {
    enum class Loop { Poll, Exec };
    const struct {
        const char* nama;
        Loop loop;
        int how;  // what the client does: close, or shut both directions first
    } kasus[] = {
        {"killed, polled", Loop::Poll, -1},
        {"killed, event loop", Loop::Exec, -1},
        {"closed, polled", Loop::Poll, SHUT_RDWR},
        {"closed, event loop", Loop::Exec, SHUT_RDWR},
    };
    const auto* k = &kasus[0];
    int klien = -1;
    int dipanggil = 0;
    bool terlihat_putus = false, masih_ada = false;
    QTimer jam;  // wakes the waits below
    jam.start(5);
    auto tunggu = [](const std::function<bool()>& sampai) {
        for (int i = 0; i < 4000 && !sampai(); ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    LiveServer l(&jendela, [&](const std::string& tool, const Json&, std::int64_t) {
        if (tool != "long") return Json::object({{"ok", true}, {"text", tool}});
        ++dipanggil;
        QPointer<QLocalSocket> sock;
        for (QLocalSocket* s : jendela.findChildren<QLocalSocket*>())
            if (s->state() == QLocalSocket::ConnectedState) sock = s;
        if (k->how >= 0) ::shutdown(klien, k->how);
        ::close(klien);
        // Events run until the listener has seen the client go (bounded, in case it never does).
        auto gone = [&] { return !sock || sock->state() != QLocalSocket::ConnectedState; };
        if (k->loop == Loop::Poll) {
            tunggu(gone);
            QCoreApplication::processEvents();  // the polling goes on a while
        } else {
            QEventLoop loop;
            int kali = 0;
            QObject::connect(&jam, &QTimer::timeout, &loop, [&] {
                if (gone() || ++kali > 4000) loop.quit();
            });
            loop.exec();
        }
        terlihat_putus = gone();
        // Its data-ready notification is still on the stack under this handler.
        masih_ada = !sock.isNull();
        return Json::object({{"ok", true}, {"text", "nobody reads this"}});
    });
    ASSERT_TRUE(l.listening());
    for (const auto& kk : kasus) {
        k = &kk;
        SCOPED_TRACE(k->nama);
        dipanggil = 0;
        terlihat_putus = false;
        klien = test::sambung_jendela();
        ASSERT_GE(klien, 0);
        test::kirim(klien, "{\"tool\": \"long\"}\n");
        tunggu([&] { return dipanggil > 0; });
        ASSERT_EQ(dipanggil, 1);
        EXPECT_TRUE(terlihat_putus);
        EXPECT_TRUE(masih_ada);
        EXPECT_FALSE(l.busy());
        // The ended connection is deleted once control is back in the event loop.
        tunggu([&] { return jendela.findChildren<QLocalSocket*>().empty(); });
        EXPECT_TRUE(jendela.findChildren<QLocalSocket*>().empty());
        EXPECT_EQ(sambil([] { return mentah({"{\"tool\": \"next\"}\n"}); }), "{\"ok\": true, \"text\": \"next\"}\n");
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
