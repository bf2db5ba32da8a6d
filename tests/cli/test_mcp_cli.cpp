// `kavreno-cli --mcp` driven as a child process over pipes, the way an assistant's client
// runs it: a scripted JSON-RPC exchange with a bounded wait for every answer.
#include "app/mcp_uji.hpp"
#include "project/batas_uji.hpp"

#include "project/core/json_berkas.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

extern char** environ;

using namespace kavreno;
using project::Json;

namespace {

class McpCli : public test::FolderMcp {
protected:
    pid_t pid = -1;
    int masuk = -1, keluar = -1, galat = -1;
    std::string sisa;

    // Starts the server with the extra environment entries.
    void mulai(const std::vector<std::string>& env_tambahan) {
        int a[2], b[2], c[2];
        ASSERT_EQ(::pipe2(a, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(b, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(c, O_CLOEXEC), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, a[0], 0);
        posix_spawn_file_actions_adddup2(&fa, b[1], 1);
        posix_spawn_file_actions_adddup2(&fa, c[1], 2);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.rfind("KAVRENO_MCP_", 0) == 0) continue;
            env.push_back(s);
        }
        for (const std::string& s : env_tambahan) env.push_back(s);
        std::vector<char*> envp;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string prog = KAVRENO_CLI, opsi = "--mcp";
        char* argv[] = {prog.data(), opsi.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(a[0]);
        ::close(b[1]);
        ::close(c[1]);
        masuk = a[1];
        keluar = b[0];
        galat = c[0];
        ::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (int fd : {masuk, keluar, galat})
            if (fd >= 0) ::close(fd);
        test::FolderMcp::TearDown();
    }
    void kirim(const std::string& baris) { test::kirim_fd(masuk, baris + "\n"); }
    // The next line of standard output, waiting at most 60 seconds; empty at the end.
    std::string baris() {
        const auto batas = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sisa.find('\n') == std::string::npos) {
            const int sisa_ms = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(batas - std::chrono::steady_clock::now()).count());
            if (sisa_ms <= 0) {
                ADD_FAILURE() << "no answer within 60 seconds";
                return {};
            }
            pollfd p{keluar, POLLIN, 0};
            if (::poll(&p, 1, sisa_ms) <= 0) continue;
            char b[65536];
            const ssize_t n = ::read(keluar, b, sizeof b);
            if (n <= 0) return std::exchange(sisa, {});
            sisa.append(b, static_cast<std::size_t>(n));
        }
        const std::size_t lf = sisa.find('\n');
        std::string l = sisa.substr(0, lf);
        sisa.erase(0, lf + 1);
        return l;
    }
    Json jawab(const std::string& permintaan) {
        kirim(permintaan);
        const std::string l = baris();
        Json d;
        EXPECT_NO_THROW(d = Json::parse(l)) << l;
        return d;
    }
    static std::string panggil(int id, const std::string& tool, const std::string& args) {
        return R"({"jsonrpc": "2.0", "id": )" + std::to_string(id) + R"(, "method": "tools/call", "params": {"name": ")" +
               tool + R"(", "arguments": )" + args + "}}";
    }
    static Json isi(const Json& r) { return Json::parse(r.at("result").at("content").at(0).at("text").get<std::string>()); }
    // Closes standard input and returns the exit status (bounded wait).
    int tutup() {
        ::close(masuk);
        masuk = -1;
        EXPECT_EQ(baris(), "");  // nothing more on standard output
        for (int i = 0; i < 600; ++i) {
            int st = 0;
            if (::waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the server did not end";
        return -1;
    }
    std::string stderr_semua() {
        std::string s;
        char b[4096];
        ssize_t n;
        while ((n = ::read(galat, b, sizeof b)) > 0) s.append(b, static_cast<std::size_t>(n));
        return s;
    }
};

}  // namespace

TEST_F(McpCli, ScriptedClientRunsTheWorkflow) {
    mulai({"TMPDIR=" + dir.string(), "KAVRENO_UJI_RIWAYAT=1", "KAVRENO_MCP_HEADLESS=1"});
    Json r = jawab(R"({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {"protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "test", "version": "1"}}})");
    EXPECT_EQ(r.at("id"), 0);
    EXPECT_EQ(r.at("result").at("protocolVersion"), "2025-06-18");
    EXPECT_EQ(r.at("result").at("serverInfo").at("name"), "Kavreno");
    kirim(R"({"jsonrpc": "2.0", "method": "notifications/initialized"})");
    r = jawab(R"({"jsonrpc": "2.0", "id": 1, "method": "tools/list", "params": {}})");
    EXPECT_EQ(r.at("id"), 1);  // the notification got no answer
    EXPECT_EQ(r.at("result").at("tools").size(), 7u);

    r = jawab(panggil(2, "kavreno_project", R"({"action": "new", "kind": "slope"})"));
    EXPECT_EQ(isi(r), Json::parse(R"({"ok": true, "text": "New project (slope example).", "data": null})"));
    EXPECT_FALSE(isi(r).contains("note"));  // headless: no window is asked, no note given
    r = jawab(panggil(3, "kavreno_model", R"({"action": "set", "target": "analysis.method", "value": "spencer"})"));
    EXPECT_EQ(isi(r).at("ok"), true) << r;
    r = jawab(panggil(4, "kavreno_run", "{}"));
    EXPECT_EQ(r.at("result").at("isError"), false);
    const Json run = r.at("result").at("structuredContent");
    EXPECT_EQ(run.at("text").get<std::string>().rfind("FS = ", 0), 0u) << run;
    r = jawab(panggil(5, "kavreno_results", "{}"));
    EXPECT_EQ(isi(r).at("text").get<std::string>().rfind("Method: Spencer\n", 0), 0u);

    // Faults of the client: answers, never a crash and never a stray line.
    EXPECT_EQ(jawab("{not json").at("error").at("code"), -32700);
    EXPECT_EQ(jawab(R"({"jsonrpc": "2.0", "id": 6, "method": "prompts/list"})").at("error").at("code"), -32601);
    EXPECT_EQ(jawab(panggil(7, "kavreno_delete_all", "{}")).at("error").at("code"), -32602);
    EXPECT_EQ(jawab(panggil(8, "kavreno_model", R"({"action": "edit", "row": "two"})")).at("error").at("code"), -32602);
    r = jawab(panggil(9, "kavreno_command", R"({"command": "set analysis.method nonsense"})"));
    EXPECT_EQ(r.at("result").at("isError"), true);
    EXPECT_EQ(isi(r).at("ok"), false);
    EXPECT_EQ(jawab(R"({"jsonrpc": "2.0", "id": 10, "method": "ping"})"), Json::parse(R"({"jsonrpc": "2.0", "id": 10, "result": {}})"));
    EXPECT_EQ(tutup(), 0);
    EXPECT_EQ(stderr_semua(), "");

    const std::string h = riwayat();
    for (const char* cmd : {"\"cmd\": \"new slope\"", "\"cmd\": \"set analysis.method spencer\"", "\"cmd\": \"run\"",
                            "\"cmd\": \"results summary\"", "\"cmd\": \"set analysis.method nonsense\", \"ok\": false"})
        EXPECT_NE(h.find(cmd), std::string::npos) << cmd << "\n" << h;
    EXPECT_NE(h.find("\"src\": \"mcp\""), std::string::npos);
}

TEST_F(McpCli, OffersCallsToTheWindowFirst) {
    mulai({"TMPDIR=" + dir.string(), "KAVRENO_UJI_RIWAYAT=1"});
    jawab(R"({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"protocolVersion": "2024-11-05"}})");
    // No window: the first answer tells so, once.
    Json r = jawab(panggil(2, "kavreno_project", R"({"action": "info"})"));
    EXPECT_TRUE(isi(r).contains("note"));
    EXPECT_FALSE(r.at("result").contains("structuredContent"));  // not in this revision
    EXPECT_FALSE(isi(jawab(panggil(3, "kavreno_project", R"({"action": "info"})"))).contains("note"));
    // A window that listens takes the next call and its answer comes back unchanged.
    test::JendelaPalsu w([](const std::string&, int fd) {
        test::kirim(fd, "{\"ok\": true, \"text\": \"Ran in the window \xC3\xA9.\", \"data\": {\"F\": 1.5}}\n");
    });
    r = jawab(panggil(4, "kavreno_model", R"({"action": "show", "target": "analysis"})"));
    w.selesai();
    EXPECT_EQ(isi(r), Json::parse("{\"ok\": true, \"text\": \"Ran in the window \xC3\xA9.\", \"data\": {\"F\": 1.5}}"));
    ASSERT_EQ(w.permintaan.size(), 1u);
    const Json q = project::baca_json(w.permintaan[0]);
    EXPECT_EQ(q.at("tool"), "kavreno_model");
    EXPECT_EQ(q.at("args"), Json::parse(R"({"action": "show", "target": "analysis", "row": 0, "value": "", "values": null})"));
    EXPECT_EQ(q.at("pid"), pid);
    EXPECT_EQ(tutup(), 0);
    EXPECT_EQ(riwayat().find("show analysis"), std::string::npos);  // recorded by the window, not here
}

// The official MCP client (TypeScript SDK) drives the server. It needs Node.js and the SDK's
// package folder: the one scripts/test.sh installs into the build folder with npm ci from
// tests/cli/mcp_sdk, or the one KAVRENO_MCP_SDK names (…/node_modules/@modelcontextprotocol/sdk).
// Only a machine without Node.js skips it.
TEST_F(McpCli, OfficialSdkClient) {
    if (std::system("command -v node > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Node.js is not installed, so the official MCP SDK client cannot run";
    const char* env_sdk = std::getenv("KAVRENO_MCP_SDK");
    const std::string sdk = env_sdk != nullptr && env_sdk[0] != '\0' ? env_sdk : KAVRENO_MCP_SDK_DIR;
    ASSERT_TRUE(std::filesystem::is_regular_file(sdk + "/package.json"))
        << "The MCP TypeScript SDK is not in " << sdk << ": install it with npm ci --prefix " << KAVRENO_MCP_SDK_PREFIX
        << " after copying tests/cli/mcp_sdk/package*.json there (scripts/test.sh does both).";
    const std::string cmd = "cd '" + dir.string() + "' && TMPDIR='" + dir.string() +
                            "' KAVRENO_UJI_RIWAYAT=1 KAVRENO_MCP_HEADLESS=1 timeout 120 node '" + KAVRENO_MCP_SDK_SKRIP +
                            "' '" + KAVRENO_CLI + "' '" + sdk + "' > out 2> err";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << test::baca_teks(jalur("err"));
    EXPECT_EQ(test::baca_teks(jalur("out")),
              "server Kavreno\n"
              "tools kavreno_project,kavreno_model,kavreno_check,kavreno_run,kavreno_results,kavreno_export,"
              "kavreno_command\n"
              "kavreno_project true false New proj\n"
              "kavreno_model true false analysis\n"
              "kavreno_run true false FS = 1.7\n"
              "kavreno_results true false Method: \n"
              "kavreno_command true false Undone.\n"
              "kavreno_nope refused -32602\n"
              "kavreno_model refused -32602\n");
}

// Headless, a project whose file holds exactly the limit: the background drawing and a report
// picture are refused at the edit in words, nothing changed, and the project saves as it was.
TEST_F(McpCli, AtTheSizeLimitGuidesAndPicturesAreRefusedAtTheEdit) {
    const std::string berkas = (dir / "limit.kvrno").string(), dxf = (dir / "lines.dxf").string();
    const std::string teks = test::teks_di_batas();
    tulis(berkas, teks);
    tulis(dxf, test::dxf_banyak_garis(1000));
    mulai({"TMPDIR=" + dir.string(), "KAVRENO_UJI_RIWAYAT=1", "KAVRENO_MCP_HEADLESS=1"});
    Json r = jawab(panggil(1, "kavreno_project", Json{{"action", "open"}, {"path", berkas}}.dump()));
    ASSERT_EQ(isi(r).at("ok"), true) << r;
    int id = 2;
    for (const std::string& c : {"import guides " + dxf, std::string("picture add")}) {
        r = jawab(panggil(id++, "kavreno_command", Json{{"command", c}}.dump()));
        EXPECT_EQ(r.at("result").at("isError"), true) << c << r;
        const std::string e = isi(r).value("error", std::string());
        EXPECT_TRUE(e.starts_with("The project would make a file of ") && e.ends_with(". The change was not made."))
            << c << ": " << e;
    }
    EXPECT_EQ(isi(jawab(panggil(id++, "kavreno_command", R"({"command": "guides"})"))).at("text"), "No background drawing.");
    EXPECT_EQ(isi(jawab(panggil(id++, "kavreno_command", R"({"command": "picture list"})"))).at("text"), "No pictures yet.");
    EXPECT_EQ(isi(jawab(panggil(id++, "kavreno_command", R"({"command": "undo"})"))).at("ok"), false);
    EXPECT_EQ(isi(jawab(panggil(id++, "kavreno_project", R"({"action": "save"})"))).at("ok"), true);
    EXPECT_TRUE(baca(berkas) == teks) << "the save changed the file";
}
