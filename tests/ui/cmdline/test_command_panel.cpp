#include "app/sesi.hpp"
#include "project/dokumen/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "ui/cmdline/command_window.hpp"
#include "ui/window/main_window.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

using namespace kavreno::ui::cmdline;
using kavreno::project::Dok;
namespace riwayat = kavreno::project::riwayat;
namespace fs = std::filesystem;

namespace {

// A window stand-in that journals like the window does: nothing while the flag is up.
struct Stub : TuanRumah {
    Dok p = kavreno::project::example_project("slope");
    std::optional<std::string> file;
    std::optional<Dok> res;
    std::vector<Dok> undos, redos;
    bool diam = false;
    int applied = 0;
    std::function<void()> on_run;
    std::function<void()> on_undo;
    const Dok& project() const override { return p; }
    const std::optional<std::string>& current_file() const override { return file; }
    std::optional<Dok>& result() override { return res; }
    std::size_t undo_size() const override { return undos.size(); }
    std::size_t redo_size() const override { return redos.size(); }
    bool& riwayat_diam() override { return diam; }
    void undo() override {
        if (on_undo) on_undo();
        redos.push_back(p);
        p = undos.back();
        undos.pop_back();
        if (!diam) riwayat::catat("undo", "gui");
    }
    void redo() override {}
    void run_analysis() override {
        if (on_run) on_run();
    }
    bool save_file() override { return false; }
    void saved_as(const std::string& path) override { file = path; }
    bool boleh = true;
    bool confirm_unsaved() override { return boleh; }
    void replace_project(const Dok& q, const std::optional<std::string>& path) override {
        p = q;
        file = path;
        undos.clear();
    }
    void apply_project(const Dok& q) override {
        if (!diam) riwayat::catat("set (equivalent)", "gui");
        undos.push_back(p);
        p = q;
        res.reset();
        ++applied;
    }
};

std::vector<std::string> baris_log(const QPlainTextEdit* log) {
    std::vector<std::string> out;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) out.push_back(b.text().toStdString());
    return out;
}

QColor warna(const QPlainTextEdit* log, int blok) {
    const QTextBlock b = log->document()->findBlockByNumber(blok);
    return b.begin().fragment().charFormat().foreground().color();
}

// Every test journals into a data folder of its own.
class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/kavreno_cmdline_XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir_ = templ;
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        ::unsetenv(riwayat::VAR_UJI);
        riwayat::AKTIF = true;
    }
    void TearDown() override {
        riwayat::AKTIF = false;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static void tulis_berkas(const std::string& isi) {
        fs::create_directories(fs::path(riwayat::jalur()).parent_path());
        std::ofstream(riwayat::jalur(), std::ios::binary | std::ios::app) << isi;
    }
    static std::string entri(int i, long long pid = 4242, const std::string& src = "cli", const std::string& out = "") {
        return Dok{{"t", "2026-12-17 01:00:00"}, {"pid", pid}, {"src", src}, {"cmd", "list " + std::to_string(i)},
                   {"ok", true}, {"out", out}}
                   .dump() +
               "\n";
    }
    std::unique_ptr<CommandPanel> buat(Stub** s = nullptr) {
        auto stub = std::make_unique<Stub>();
        if (s) *s = stub.get();
        return std::make_unique<CommandPanel>(std::move(stub));
    }
    void ketik(CommandPanel& p, const std::string& line) {
        p.input->setText(QString::fromStdString(line));
        p.enter();
    }
    std::string dir_;
};

}  // namespace

TEST_F(Panel, GreetingAndInputHistory) {
    auto p = buat();
    EXPECT_EQ(baris_log(p->log), (std::vector<std::string>{
                                     "Kavreno 1.0.3 \u2014 ready. The same commands drive the MCP server (kavreno-cli --mcp)."}));
    EXPECT_EQ(p->_riwayat_pos, 0u);
    EXPECT_EQ(p->log->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(p->log->maximumBlockCount(), 400);
    Input& in = *p->input;
    for (const char* t : {"a", "b", "b", "c"}) in.remember(t);
    EXPECT_EQ(in.history, (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(in._i, 3u);
    std::vector<std::pair<Qt::Key, QString>> langkah{{Qt::Key_Up, "c"},   {Qt::Key_Up, "b"},   {Qt::Key_Up, "a"},
                                                     {Qt::Key_Up, "a"},   {Qt::Key_Down, "b"}, {Qt::Key_Down, "c"},
                                                     {Qt::Key_Down, ""}, {Qt::Key_Down, ""}};
    for (const auto& [k, harap] : langkah) {
        QTest::keyClick(&in, k);
        EXPECT_EQ(in.text(), harap);
    }
    in.remember("");
    EXPECT_EQ(in._i, 3u);
}

TEST_F(Panel, UndoOnEmptyStackIsAWarningJournalledOnce) {
    auto p = buat();
    ketik(*p, "  undo  ");
    const auto log = baris_log(p->log);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "> undo");
    EXPECT_EQ(log[2], "! Nothing to undo.");
    EXPECT_EQ(warna(p->log, 2), QColor("#e53935"));
    EXPECT_NE(warna(p->log, 1), QColor("#e53935"));
    const auto h = riwayat::baca();
    ASSERT_EQ(h.entri.size(), 1u);
    EXPECT_EQ(h.entri[0]["cmd"], "undo");
    EXPECT_EQ(h.entri[0]["src"], "typed");
    EXPECT_EQ(h.entri[0]["ok"], false);
    // A blank line writes nothing anywhere.
    ketik(*p, "   ");
    EXPECT_EQ(baris_log(p->log).size(), 3u);
    EXPECT_TRUE(p->input->text().isEmpty());
}

TEST_F(Panel, TypedSetIsOneUndoStepJournalledOnceAsTyped) {
    Stub* s = nullptr;
    auto p = buat(&s);
    s->res = Dok{{"F", 1.2}};
    ketik(*p, "set analysis.circle.R 22.5");
    EXPECT_EQ(s->applied, 1);
    EXPECT_EQ(s->undos.size(), 1u);
    EXPECT_EQ(s->p["analysis"]["circle"]["R"], 22.5);
    EXPECT_FALSE(s->diam);
    const auto h = riwayat::baca();
    ASSERT_EQ(h.entri.size(), 1u);
    EXPECT_EQ(h.entri[0]["src"], "typed");
    EXPECT_EQ(h.entri[0]["cmd"], "set analysis.circle.R 22.5");
    // A failing set and a list change nothing.
    const Dok sebelum = s->p;
    ketik(*p, "set analysis.circle.R banana");
    const auto log = baris_log(p->log);
    EXPECT_EQ(log[log.size() - 2], "> set analysis.circle.R banana");
    EXPECT_EQ(log.back().rfind("! ", 0), 0u) << log.back();
    EXPECT_EQ(warna(p->log, static_cast<int>(log.size()) - 1), QColor("#e53935"));
    ketik(*p, "list anchors");
    EXPECT_EQ(s->applied, 1);
    EXPECT_EQ(s->p, sebelum);
    // The typed undo is the window's undo, journalled once as typed and never as gui.
    ketik(*p, "UNDO 3");
    EXPECT_EQ(s->p["analysis"]["circle"]["R"], kavreno::project::example_project("slope")["analysis"]["circle"]["R"]);
    for (const Dok& e : riwayat::baca().entri) EXPECT_NE(e["src"], "gui") << e.dump();
}

TEST_F(Panel, RunAnswersOnlyANewResult) {
    Stub* s = nullptr;
    auto p = buat(&s);
    s->on_run = [s] {
        s->res = Dok{{"F", 1.5}, {"method_name", "Bishop simplified"}, {"verification", Dok{{"teks", "Stable."}}}};
    };
    EXPECT_EQ(p->execute("run"), (std::pair<bool, std::string>{true, "FS = 1.500 (Bishop simplified) \u00b7 Stable."}));
    // A refused or stopped run keeps the old result, which must not be reported as the answer.
    s->on_run = nullptr;
    const Dok lama = *s->res;
    EXPECT_EQ(p->execute("run"), (std::pair<bool, std::string>{false, "The analysis did not run; see the message."}));
    ASSERT_TRUE(s->res.has_value());
    EXPECT_EQ(*s->res, lama);
}

TEST_F(Panel, EnterIsNotReentrantAndTheFlagFallsOnErrors) {
    Stub* s = nullptr;
    auto p = buat(&s);
    int dalam = 0;
    s->on_run = [&] {
        // The run's event loop delivers a second Return meanwhile.
        p->input->setText("list");
        p->enter();
        ++dalam;
        EXPECT_TRUE(s->diam);
    };
    ketik(*p, "run");
    EXPECT_EQ(dalam, 1);
    EXPECT_EQ(p->input->text(), "list");  // left for the user, not run inside the run
    EXPECT_FALSE(s->diam);
    s->undos.push_back(s->p);
    s->on_undo = [] { throw std::logic_error("boom"); };
    p->input->setText("undo");
    EXPECT_THROW(p->enter(), std::logic_error);
    EXPECT_FALSE(s->diam);
    p->input->setText("help");
    p->enter();  // not stuck after the error
    EXPECT_GT(baris_log(p->log).size(), 5u);
}

TEST_F(Panel, SaveNewAndOpenOnTheWindow) {
    Stub* s = nullptr;
    auto p = buat(&s);
    const std::string nama = dir_ + "/my slope";
    EXPECT_EQ(p->execute("save \"" + nama + "\""), (std::pair<bool, std::string>{true, "Saved " + nama + ".kvrno"}));
    EXPECT_TRUE(fs::exists(nama + ".kvrno"));
    EXPECT_EQ(s->file, nama + ".kvrno");
    EXPECT_EQ(p->execute("save"), (std::pair<bool, std::string>{false, "Cancelled."}));
    s->boleh = false;
    EXPECT_EQ(p->execute("open " + nama + ".kvrno"), (std::pair<bool, std::string>{false, "Cancelled."}));
    EXPECT_EQ(s->file, nama + ".kvrno");
    s->boleh = true;
    s->undos.push_back(s->p);
    EXPECT_TRUE(p->execute("new").first);
    EXPECT_EQ(s->file, std::nullopt);
    EXPECT_TRUE(s->undos.empty());
}

TEST_F(Panel, LogKeepsTheNewestFourHundredLines) {
    auto p = buat();
    for (int i = 0; i < 500; ++i) p->write("line " + std::to_string(i) + std::string(300, '-'));
    const auto log = baris_log(p->log);
    ASSERT_EQ(log.size(), 400u);
    EXPECT_EQ(log.back().rfind("line 499", 0), 0u);
    EXPECT_EQ(p->log->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(p->log->verticalScrollBar()->value(), p->log->verticalScrollBar()->maximum());
}

TEST_F(Panel, FollowerShowsNewestTwentyThenAppendedEntries) {
    std::string isi;
    for (int i = 1; i <= 25; ++i) isi += entri(i);
    tulis_berkas(isi + R"({"t":"2026-12-17 01:00:00","pid":1,"src":"cli","cmd":"half)");
    auto p = buat();
    auto log = baris_log(p->log);
    ASSERT_EQ(log.size(), 22u);
    EXPECT_EQ(log[1], "\u2014 recent commands (type 'history' for numbers, 'replay a-b' to run again) \u2014");
    EXPECT_EQ(log[2], "[CLI 01:00:00] list 6");
    EXPECT_EQ(log[21], "[CLI 01:00:00] list 25");
    EXPECT_EQ(p->_riwayat_pos, isi.size());
    p->tampil_riwayat();  // the incomplete line waits
    EXPECT_EQ(baris_log(p->log).size(), 22u);
    std::string sepuluh;
    for (int i = 1; i <= 10; ++i) sepuluh += "row " + std::to_string(i) + (i < 10 ? "\r\n" : "");
    tulis_berkas("\",\"ok\":false}\n" + entri(26, ::getpid(), "typed", "own") + entri(27, ::getpid(), "cli", "x") +
                 entri(28, 777, "mcp", sepuluh) + entri(29, 778, "gui", "quiet"));
    p->tampil_riwayat();
    log = baris_log(p->log);
    const std::vector<std::string> harap{"[CLI 01:00:00] half  (failed)",
                                         "[CLI 01:00:00] list 27",
                                         "    x",
                                         "[MCP 01:00:00] list 28",
                                         "    row 1",
                                         "    row 2",
                                         "    row 3",
                                         "    row 4",
                                         "    row 5",
                                         "    row 6",
                                         "    row 7",
                                         "    row 8",
                                         "    \u2026 (2 more lines)",
                                         "[GUI 01:00:00] list 29"};
    EXPECT_EQ(std::vector<std::string>(log.begin() + 22, log.end()), harap);
    const auto pos = p->_riwayat_pos;
    p->tampil_riwayat();
    EXPECT_EQ(p->_riwayat_pos, pos);
    EXPECT_EQ(baris_log(p->log).size(), log.size());
}

TEST(CmdOutput, CutAtEightLines) {
    EXPECT_EQ(baris_keluaran("a\nb\nc\nd\ne\nf\ng\nh").size(), 8u);
    const auto sembilan = baris_keluaran("1\u20282\u20293\x0b" "4\x0c" "5\r6\n7\n8\n9");
    ASSERT_EQ(sembilan.size(), 9u);
    EXPECT_EQ(sembilan[1], "    2");
    EXPECT_EQ(sembilan[8], "    \u2026 (1 more lines)");
}

TEST(CmdWindow, StickRightArithmetic) {
    const struct {
        QPoint tl;
        int w, h;
        QRect harap;
    } kasus[] = {{{100, 200}, 1000, 600, QRect(699, 200, 400, 599)},
                 {{100, 200}, 700, 600, QRect(450, 200, 349, 599)},
                 {{100, 200}, 500, 150, QRect(319, 200, 280, 220)},
                 {{0, 0}, 562, 300, QRect(281, 0, 280, 299)},
                 {{0, 0}, 563, 300, QRect(281, 0, 281, 299)}};
    for (const auto& k : kasus) {
        const QPoint br = k.tl + QPoint(k.w - 1, k.h - 1);
        EXPECT_EQ(letak_kanan(k.tl, br), k.harap) << k.w << "x" << k.h;
    }
}

TEST_F(Panel, MainWindowOpensTheCommandLineAsItsHost) {
    kavreno::ui::MainWindow w;
    w.show();
    w.tgl_cmd->setChecked(true);
    auto* cw = dynamic_cast<CommandWindow*>(w.cmd_window);
    ASSERT_NE(cw, nullptr);
    EXPECT_TRUE(cw->isVisible());
    EXPECT_EQ(cw->windowTitle(), "Command Line");
    const double r0 = w.project["analysis"]["circle"]["R"];
    cw->panel->input->setText("set analysis.circle.R 23.5");
    cw->panel->enter();
    EXPECT_EQ(w.project["analysis"]["circle"]["R"], 23.5);
    EXPECT_EQ(w.undo_stack.size(), 1u);
    EXPECT_FALSE(w._riwayat_diam);
    EXPECT_NE(w.project["analysis"]["circle"]["R"], r0);
    if (const char* shot = std::getenv("KAVRENO_CMDLINE_SHOT")) {
        for (const char* c : {"help", "list materials", "undo"}) {
            cw->panel->input->setText(c);
            cw->panel->enter();
        }
        QTest::qWait(400);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
    }
    w.tgl_cmd->setChecked(false);
    EXPECT_FALSE(cw->isVisible());
    w.tgl_cmd->setChecked(true);
    EXPECT_EQ(w.cmd_window, cw);  // the same window and log again
}

// Bytes that are not UTF-8 never reach the project (it could not be saved with them):
// every road of the command line refuses such a line with the same sentence.
TEST_F(Panel, LineThatIsNotUtf8IsRefused) {
    Stub* s = nullptr;
    auto p = buat(&s);
    const Dok sebelum = s->p;
    const std::pair<bool, std::string> tolak{false, "Cannot read the command: it is not UTF-8 text."};
    for (const std::string l : {"set info.name He\xa1llo", "stage name \xff", "save \xc3(.kvrno", "add materials name=\xe2\x82",
                                "undo \xff", "run \xff"})
        EXPECT_EQ(p->execute(l), tolak) << l;
    EXPECT_EQ(s->applied, 0);
    EXPECT_EQ(s->p, sebelum);
    EXPECT_EQ(p->execute("set info.name H\xc3\xa9llo").first, true);
}

// A soil name from someone else's project, with terminal controls in it: the log shows them
// as the console does ("\x1b"), in the answer and in the echo of the line.
TEST_F(Panel, ControlCharactersAreShownAsOnTheConsole) {
    auto p = buat();
    ketik(*p, "set materials.1.name Clay\x1b[2J\x07\x7f");
    ketik(*p, "list materials");
    const auto log = baris_log(p->log);
    for (const std::string& l : log)
        for (const char c : {'\x1b', '\x07', '\x7f'}) EXPECT_EQ(l.find(c), std::string::npos) << l;
    EXPECT_NE(std::find(log.begin(), log.end(), "> set materials.1.name Clay\\x1b[2J\\x07\\x7f"), log.end());
    bool ada = false;
    for (const std::string& l : log) ada = ada || l.rfind("1: name=Clay\\x1b[2J\\x07\\x7f  ", 0) == 0;
    EXPECT_TRUE(ada);
}

TEST_F(Panel, CommandWindowOpensAtTheStartOfItsLines) {
    // Lines far wider than the window: the log must open, and stay after a resize, at the
    // left so that every line's start shows.
    const auto panjang = [](int i) {
        return Dok{{"t", "2026-12-17 01:00:00"}, {"pid", 4242},      {"src", "cli"},
                   {"cmd", "set info.name " + std::string(300, static_cast<char>('a' + i))},
                   {"ok", true},                {"out", ""}}
                   .dump() +
               "\n";
    };
    tulis_berkas(panjang(1) + panjang(2));
    kavreno::ui::MainWindow w;
    w.show();
    w.tgl_cmd->setChecked(true);
    auto* cw = dynamic_cast<CommandWindow*>(w.cmd_window);
    ASSERT_NE(cw, nullptr);
    QTest::qWait(20);
    QScrollBar* h = cw->panel->log->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    EXPECT_EQ(h->value(), 0);
    cw->resize(cw->width() - 40, cw->height() - 30);
    QTest::qWait(20);
    EXPECT_EQ(h->value(), 0);
    cw->panel->input->setText("help");
    cw->panel->enter();
    QTest::qWait(20);
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(cw->panel->log->verticalScrollBar()->value(), cw->panel->log->verticalScrollBar()->maximum());
}
