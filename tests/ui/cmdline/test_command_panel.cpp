#include "app/session.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "ui/cmdline/command_window.hpp"
#include "ui/window/main_window.hpp"
#include "ui/skrip_langkah.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "dasar/errors.hpp"
#include "ui/menu_jendela.hpp"
#include "ui/uji_jendela.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <unistd.h>

using namespace kavreno::ui::cmdline;
using kavreno::project::Json;
namespace riwayat = kavreno::project::riwayat;
namespace fs = std::filesystem;

namespace {

// A window stand-in over a document of its own that journals like the window does:
// nothing while the flag is up.
struct Stub : TuanRumah {
    kavreno::app::Dokumen dok{50, kavreno::project::example_project("slope"), kavreno::app::Dokumen::Cara::DiTempat};
    Json& p = dok.isi();
    std::optional<std::string>& file = dok.path;
    std::optional<Json>& res = dok.result;
    kavreno::app::Tumpukan& undos = dok.undo_stack;
    bool diam = false;
    int applied = 0;
    std::function<void()> on_run;
    std::function<void()> on_undo;
    kavreno::app::Dokumen& dokumen() override { return dok; }
    bool& riwayat_diam() override { return diam; }
    void undo() override {
        if (on_undo) on_undo();
        dok.undo();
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
    void replace_project(const Json& q, const std::optional<std::string>& path) override { dok.ganti_berkas(q, path); }
    // The sentence with which the window's apply step refuses the next change, if any.
    std::optional<std::string> tolak;
    std::optional<std::string> apply_project(const Json& q) override {
        if (tolak) return tolak;
        if (!diam) riwayat::catat("set (equivalent)", "gui");
        dok.pasang(q);
        ++applied;
        return std::nullopt;
    }
    void tumpuk() { undos.push_back(dok.snapshot()); }
    std::optional<std::string> sibuk_teks;
    std::optional<std::string> sibuk() const override { return sibuk_teks; }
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
        return Json{{"t", "2026-12-17 01:00:00"}, {"pid", pid}, {"src", src}, {"cmd", "list " + std::to_string(i)},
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
    s->res = Json{{"F", 1.2}};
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
    const Json sebelum = s->p;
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
    for (const Json& e : riwayat::baca().entri) EXPECT_NE(e["src"], "gui") << e.dump();
}

// A change the window's apply step refuses is not done: the line is answered with the
// refusal in red and journalled as failed, and the project stays as it was.
TEST_F(Panel, AChangeTheWindowRefusesIsAnsweredAsTheRefusal) {
    Stub* s = nullptr;
    auto p = buat(&s);
    s->tolak = "The project would make a file of 20000001 bytes. The change was not made.";
    const Json sebelum = s->p;
    EXPECT_EQ(p->execute("set analysis.circle.R 22.5"), (std::pair<bool, std::string>{false, *s->tolak}));
    EXPECT_EQ(s->applied, 0);
    EXPECT_EQ(s->p, sebelum);
    EXPECT_TRUE(s->undos.empty());
    ketik(*p, "set analysis.circle.R 22.5");
    const auto log = baris_log(p->log);
    EXPECT_EQ(log.back(), "! " + *s->tolak);
    EXPECT_EQ(warna(p->log, static_cast<int>(log.size()) - 1), QColor("#e53935"));
    const auto h = riwayat::baca();
    ASSERT_FALSE(h.entri.empty());
    EXPECT_EQ(h.entri.back()["cmd"], "set analysis.circle.R 22.5");
    EXPECT_EQ(h.entri.back()["ok"], false);
}

// A replay records every line it runs: the window keeps what the history says was done,
// also when the replay stops at a failing entry, and a busy window refuses it beforehand.
TEST_F(Panel, ReplayKeepsWhatItRecordedAsDone) {
    tulis_berkas(entri(1) + Json{{"t", "2026-12-17 01:00:00"}, {"pid", 1}, {"src", "cli"},
                                {"cmd", "set analysis.circle.R 21.5"}, {"ok", true}, {"out", ""}}
                                   .dump() +
                 "\n" +
                 Json{{"t", "2026-12-17 01:00:00"}, {"pid", 1}, {"src", "cli"}, {"cmd", "set analysis.circle.R banana"},
                     {"ok", false}, {"out", ""}}
                         .dump() +
                 "\n");
    Stub* s = nullptr;
    auto p = buat(&s);
    const Json awal = s->p;
    s->sibuk_teks = "busy";
    EXPECT_EQ(p->execute("replay 2"), (std::pair<bool, std::string>{false, "busy"}));
    EXPECT_EQ(s->p, awal);
    EXPECT_EQ(riwayat::baca().entri.size(), 3u);
    s->sibuk_teks.reset();
    ketik(*p, "replay 2-3");
    EXPECT_EQ(baris_log(p->log).back(), "Stopped at entry 3.");
    EXPECT_EQ(s->p["analysis"]["circle"]["R"], 21.5);
    EXPECT_EQ(s->applied, 1);
    const auto h = riwayat::baca().entri;
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[3]["cmd"], "set analysis.circle.R 21.5");
    EXPECT_EQ(h[3]["ok"], true);
}

TEST_F(Panel, RunAnswersOnlyANewResult) {
    Stub* s = nullptr;
    auto p = buat(&s);
    s->on_run = [s] {
        s->res = Json{{"F", 1.5},
                      {"method_name", "Bishop simplified"},
                      {"converged", true},
                      {"verification", Json{{"teks", "Stable."}}}};
    };
    EXPECT_EQ(p->execute("run"), (std::pair<bool, std::string>{true, "FS = 1.500 (Bishop simplified) \u00b7 Stable."}));
    // A refused or stopped run keeps the old result, which must not be reported as the answer.
    s->on_run = nullptr;
    const Json lama = *s->res;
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
    s->tumpuk();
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
    s->tumpuk();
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

// The view at (100, 200), 1000 x 600; the window beside its right edge at (699, 200), 400
// wide; a frame of 1 px with a 20 px title bar.
TEST(CmdWindow, ClearOfThePanelToAvoid) {
    const QPoint tl(100, 200), br(1099, 799);
    const QRect r(699, 200, 400, 599);
    const QMargins m(1, 20, 1, 1);
    const struct {
        const char* nama;
        QRect hindari;
        QRect harap;
    } kasus[] = {
        {"panel clear of the frame: unchanged", QRect(500, 300, 150, 100), r},
        // A panel 260 wide at the right: the title bar 8 px below it, down to the view's end.
        {"below the panel", QRect(827, 248, 260, 180), QRect(699, 456, 400, 343)},
        {"touching the frame's left border, below", QRect(690, 300, 9, 100), QRect(699, 428, 400, 371)},
        // Too tall to leave 220 rows below: the frame's right border 8 px before it.
        {"left of a tall panel", QRect(827, 248, 260, 400), QRect(418, 200, 400, 599)},
        {"narrower to stay in the view", QRect(480, 248, 607, 400), QRect(101, 200, 370, 599)},
        {"never narrower than 280", QRect(380, 248, 707, 400), QRect(91, 200, 280, 599)},
    };
    for (const auto& k : kasus) {
        const QRect hasil = letak_bebas(r, tl, br, k.hindari, m);
        EXPECT_EQ(hasil, k.harap) << k.nama;
        if (hasil.width() >= 280 && hasil.height() >= 220) {
            EXPECT_FALSE(hasil.marginsAdded(m).intersects(k.hindari)) << k.nama;
        }
    }
}

TEST_F(Panel, MainWindowOpensTheCommandLineAsItsHost) {
    kavreno::ui::MainWindow w;
    w.show();
    aksi_menu(w, "Command Line")->setChecked(true);
    auto* cw = dynamic_cast<CommandWindow*>(intip(w).cmd_window);
    ASSERT_NE(cw, nullptr);
    EXPECT_TRUE(cw->isVisible());
    EXPECT_EQ(cw->windowTitle(), "Command Line");
    const double r0 = w.proyek_terbuka()["analysis"]["circle"]["R"];
    cw->panel->input->setText("set analysis.circle.R 23.5");
    cw->panel->enter();
    EXPECT_EQ(w.proyek_terbuka()["analysis"]["circle"]["R"], 23.5);
    EXPECT_EQ(intip(w).undo_stack.size(), 1u);
    EXPECT_FALSE(intip(w)._riwayat_diam);
    EXPECT_NE(w.proyek_terbuka()["analysis"]["circle"]["R"], r0);
    if (const char* shot = std::getenv("KAVRENO_CMDLINE_SHOT")) {
        for (const char* c : {"help", "list materials", "undo"}) {
            cw->panel->input->setText(c);
            cw->panel->enter();
        }
        QTest::qWait(400);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
    }
    aksi_menu(w, "Command Line")->setChecked(false);
    EXPECT_FALSE(cw->isVisible());
    aksi_menu(w, "Command Line")->setChecked(true);
    EXPECT_EQ(intip(w).cmd_window, cw);  // the same window and log again
}

// Bytes that are not UTF-8 never reach the project (it could not be saved with them):
// every road of the command line refuses such a line with the same sentence.
TEST_F(Panel, LineThatIsNotUtf8IsRefused) {
    Stub* s = nullptr;
    auto p = buat(&s);
    const Json sebelum = s->p;
    const std::pair<bool, std::string> tolak{false, "Cannot read the command: it is not UTF-8 text."};
    for (const std::string l : {"set info.name He\xa1llo", "stage name \xff", "save \xc3(.kvrno", "add materials name=\xe2\x82",
                                "undo \xff", "run \xff"})
        EXPECT_EQ(p->execute(l), tolak) << l;
    EXPECT_EQ(s->applied, 0);
    EXPECT_EQ(s->p, sebelum);
    EXPECT_EQ(p->execute("set info.name H\xc3\xa9llo").first, true);
}

// A soil name from someone else's project, with terminal controls in it: the log is a text
// widget, not a terminal, so the answer and the echo of the line hold the text as it stands.
TEST_F(Panel, ControlCharactersReachTheLogAsTheyStand) {
    auto p = buat();
    const std::string nama = "Clay\x1b[2J\x07\x7f";
    ketik(*p, "set materials.1.name " + nama);
    ketik(*p, "list materials");
    const auto log = baris_log(p->log);
    EXPECT_NE(std::find(log.begin(), log.end(), "> set materials.1.name " + nama), log.end());
    bool ada = false;
    for (const std::string& l : log) ada = ada || l.rfind("1: name=" + nama + "  ", 0) == 0;
    EXPECT_TRUE(ada);
    for (const std::string& l : log) EXPECT_EQ(l.find("\\x1b"), std::string::npos) << l;
}

// A long line is taken whole (past the line edit's own 32,767 characters) and the log says
// the value whole, as the command's answer does; the history keeps the first 4,000
// characters of the answer.
TEST_F(Panel, LongValuesAreAnsweredWholeInTheLog) {
    Stub* s = nullptr;
    auto p = buat(&s);
    const std::string notes(40000, 'n');
    ketik(*p, "set info.notes " + notes);
    EXPECT_TRUE(s->p["info"]["notes"] == notes);
    EXPECT_TRUE(baris_log(p->log).back() == "info.notes = " + notes);
    ketik(*p, "show info.notes");
    EXPECT_TRUE(baris_log(p->log).back() == notes);
    const auto h = riwayat::baca().entri;
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0]["out"], ("info.notes = " + notes).substr(0, 4000));
    EXPECT_EQ(h[1]["out"], notes.substr(0, 4000));
}

TEST_F(Panel, CommandWindowOpensAtTheStartOfItsLines) {
    // Lines far wider than the window: the log must open, and stay after a resize, at the
    // left so that every line's start shows.
    const auto panjang = [](int i) {
        return Json{{"t", "2026-12-17 01:00:00"}, {"pid", 4242},      {"src", "cli"},
                   {"cmd", "set info.name " + std::string(300, static_cast<char>('a' + i))},
                   {"ok", true},                {"out", ""}}
                   .dump() +
               "\n";
    };
    tulis_berkas(panjang(1) + panjang(2));
    kavreno::ui::MainWindow w;
    w.show();
    aksi_menu(w, "Command Line")->setChecked(true);
    auto* cw = dynamic_cast<CommandWindow*>(intip(w).cmd_window);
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

// ---- the command line on the real window: one document, and a history that tells the truth

namespace {

using kavreno::ui::MainWindow;

CommandWindow* buka_baris(MainWindow& w) {
    aksi_menu(w, "Command Line")->setChecked(true);
    return dynamic_cast<CommandWindow*>(intip(w).cmd_window);
}

// Analysis ▸ Draw circle: the window waits for the circle on the canvas, its OK/Cancel panel
// shown. The script outlives the drawing: the dialog it returns to is closed at once.
void mulai_lingkaran(MainWindow& w, uji::SkripLangkah& s) {
    s.aksi.push_back([](kavreno::ui::WorkflowDialog& d) {
        QPushButton* b = uji::tombol_teks(d, QStringLiteral("Draw circle"));
        ASSERT_NE(b, nullptr);
        b->click();
    });
    intip(w).open_step("analysis");
}

std::vector<std::string> log_sejak(const QPlainTextEdit* log, int dari) {
    const auto semua = baris_log(log);
    return std::vector<std::string>(semua.begin() + dari, semua.end());
}

struct Catatan {
    std::string src, cmd;
    bool ok;
    bool operator==(const Catatan&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Catatan& c) { return o << c.src << "|" << c.cmd << "|" << c.ok; }

std::vector<Catatan> catatan() {
    std::vector<Catatan> out;
    for (const Json& e : riwayat::baca().entri)
        out.push_back({e["src"].get<std::string>(), e["cmd"].get<std::string>(), e["ok"].get<bool>()});
    return out;
}

}  // namespace

// Typed changes and MCP calls that the window refuses while a drawing input is pending never
// ran: they leave no entry that `replay` could apply. A refused undo is the window's own
// command and is journalled as the failure it was. The calls the window answers are
// recorded once each, under "mcp", with their outcome.
TEST_F(Panel, RefusedChangesLeaveNoRecordAndCallsTheWindowAnswersAreRecordedOnce) {
    const Json p = kavreno::project::example_project("slope");
    MainWindow w(&p);
    w.show();
    uji::SkripLangkah skrip(w);
    CommandWindow* cw = buka_baris(w);
    ASSERT_NE(cw, nullptr);
    mulai_lingkaran(w, skrip);
    ASSERT_TRUE(intip(w)._tunda_gambar);
    const std::string sibuk = "A drawing input is pending on the canvas; finish it with OK or Cancel first.";
    const int awal = cw->panel->log->document()->blockCount();
    ketik(*cw->panel, "set analysis.method spencer");
    EXPECT_EQ(log_sejak(cw->panel->log, awal),
              (std::vector<std::string>{"> set analysis.method spencer", "! " + sibuk}));
    ketik(*cw->panel, "undo");
    const Json r1 = intip(w)._mcp_alat("kavreno_command", Json{{"command", "set analysis.method janbu"}}, 0);
    const Json r2 = intip(w)._mcp_alat("kavreno_model", Json{{"action", "set"}, {"target", "analysis.method"}, {"value", "spencer"}}, 0);
    for (const Json& r : {r1, r2}) {
        EXPECT_EQ(r["ok"], false);
        EXPECT_EQ(r["error"], sibuk);
    }
    ketik(*cw->panel, "list materials");  // reading goes on while the input is pending
    EXPECT_EQ(w.proyek_terbuka(), p);
    intip(w)._selesai_gambar(false);
    ASSERT_FALSE(intip(w)._tunda_gambar);

    EXPECT_EQ(intip(w)._mcp_alat("kavreno_check", Json::object(), 0)["ok"], true);
    EXPECT_EQ(intip(w)._mcp_alat("kavreno_model", Json{{"action", "show"}, {"target", "analysis.method"}}, 0)["ok"], true);
    EXPECT_EQ(intip(w)._mcp_alat("kavreno_model", Json{{"action", "edit"}, {"target", "materials"}, {"row", 1},
                                               {"values", Json{{"c", 7.5}}}},
                          0)["ok"],
              true);
    EXPECT_EQ(intip(w)._mcp_alat("kavreno_command", Json{{"command", "set analysis.circle.R banana"}}, 0)["ok"], false);
    EXPECT_THROW(
        intip(w)._mcp_alat("kavreno_model", Json{{"action", "set"}, {"target", "analysis.circle.R"}, {"value", "x"}}, 0),
        kavreno::UserError);
    EXPECT_EQ(intip(w)._mcp_alat("kavreno_command", Json{{"command", "history 3"}}, 0)["ok"], true);
    ASSERT_EQ(intip(w).undo_stack.size(), 1u);

    const std::vector<Catatan> harap{{"typed", "undo", false},
                                     {"typed", "list materials", true},
                                     {"mcp", "check", true},
                                     {"mcp", "show analysis.method", true},
                                     {"mcp", "edit materials 1 c=7.5", true},
                                     {"mcp", "set analysis.circle.R banana", false},
                                     {"mcp", "set analysis.circle.R x", false}};
    EXPECT_EQ(catatan(), harap);
    const auto h = riwayat::baca().entri;
    ASSERT_EQ(h.size(), harap.size());
    EXPECT_EQ(h[0]["out"], sibuk);
    EXPECT_EQ(h[3]["out"], kavreno::app::Session(&p).command("show analysis.method").text);
    EXPECT_NE(h[5]["out"].get<std::string>(), "");

    // `history` marks the failures; replaying every entry, each on its own, applies the
    // one change and nothing that was refused.
    kavreno::app::Session lihat(&p);
    const std::string daftar = lihat.command("history").text;
    EXPECT_EQ(daftar.find("spencer"), std::string::npos) << daftar;
    EXPECT_EQ(daftar.find("janbu"), std::string::npos) << daftar;
    EXPECT_NE(daftar.find("set analysis.circle.R banana  (failed)"), std::string::npos) << daftar;
    for (std::size_t i = 1; i <= h.size(); ++i) {
        kavreno::app::Session satu(&p);
        satu.command("replay " + std::to_string(i));
        EXPECT_EQ(satu.project()["analysis"]["method"], "bishop") << "entry " << i;
    }
    EXPECT_NE(daftar.find("undo  (failed)"), std::string::npos) << daftar;
    // From the entry after the refused undo, which would find nothing to undo here.
    EXPECT_FALSE(lihat.command("replay 2-" + std::to_string(h.size())).ok);  // stops at the failure
    EXPECT_EQ(lihat.project()["materials"][0]["c"], w.proyek_terbuka()["materials"][0]["c"]);
    EXPECT_EQ(w.proyek_terbuka()["analysis"]["method"], "bishop");
}

// The command line, the window's MCP tools and the window's own Undo share one document:
// one undo history, whoever made the change, each change journalled once by whoever made it.
TEST_F(Panel, CommandLineWorksOnTheWindowsOwnDocument) {
    const Json p = kavreno::project::example_project("slope");
    MainWindow w(&p);
    w.show();
    CommandWindow* cw = buka_baris(w);
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(&cw->panel->session.dokumen(), &intip(w).dok);
    EXPECT_EQ(cw->panel->session.dokumen().kedalaman(), MainWindow::UNDO_WINDOW);
    ketik(*cw->panel, "set analysis.circle.R 23.5");
    ASSERT_EQ(intip(w)._mcp_alat("kavreno_command", Json{{"command", "set analysis.method spencer"}}, 0)["ok"], true);
    ASSERT_EQ(intip(w).undo_stack.size(), 2u);
    ketik(*cw->panel, "undo");
    EXPECT_EQ(w.proyek_terbuka()["analysis"]["method"], "bishop");
    EXPECT_EQ(w.proyek_terbuka()["analysis"]["circle"]["R"], 23.5);
    ASSERT_EQ(intip(w)._mcp_alat("kavreno_command", Json{{"command", "undo"}}, 0)["ok"], true);
    EXPECT_EQ(w.proyek_terbuka(), p);
    intip(w).redo();  // Edit ▸ Redo
    EXPECT_EQ(w.proyek_terbuka()["analysis"]["circle"]["R"], 23.5);
    // A failing line leaves the document as it was, stacks and result included.
    intip(w).run_analysis();
    ASSERT_TRUE(intip(w).result);
    const Json sebelum = w.proyek_terbuka();
    const auto undo = intip(w).undo_stack, redo = intip(w).redo_stack;
    const Json hasil = *intip(w).result;
    ketik(*cw->panel, "set analysis.circle.R banana");
    ketik(*cw->panel, "list anchors");
    EXPECT_EQ(w.proyek_terbuka(), sebelum);
    EXPECT_EQ(intip(w).undo_stack, undo);
    EXPECT_EQ(intip(w).redo_stack, redo);
    ASSERT_TRUE(intip(w).result);
    EXPECT_EQ(*intip(w).result, hasil);
    EXPECT_TRUE(static_cast<bool>(intip(w).dok.jurnal));
    const std::vector<Catatan> harap{{"typed", "set analysis.circle.R 23.5", true},
                                     {"mcp", "set analysis.method spencer", true},
                                     {"typed", "undo", true},
                                     {"mcp", "undo", true},
                                     {"gui", "redo", true},
                                     {"gui", "run", true},
                                     {"typed", "set analysis.circle.R banana", false},
                                     {"typed", "list anchors", true}};
    EXPECT_EQ(catatan(), harap);
}

// A run started in the window is journalled as the window's other edits are: its "run" line
// shows in the Command Line's log at once, not at the follower's next look.
TEST_F(Panel, TheWindowsRunLineShowsInTheLogAtOnce) {
    const Json p = kavreno::project::example_project("slope");
    MainWindow w(&p);
    w.show();
    CommandWindow* cw = buka_baris(w);
    ASSERT_NE(cw, nullptr);
    const int awal = cw->panel->log->document()->blockCount();
    intip(w).run_analysis();
    ASSERT_TRUE(intip(w).result);
    const auto h = riwayat::baca().entri;
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back()["cmd"], "run");
    EXPECT_EQ(h.back()["src"], "gui");
    const auto baru = log_sejak(cw->panel->log, awal);
    EXPECT_NE(std::find(baru.begin(), baru.end(), riwayat::label(h.back())), baru.end());
}

// Every place of the window that shows the factor of safety shows the result's warning with
// it or points to it: the typed run and summary, the MCP run's data and the status bar.
TEST_F(Panel, TheFactorOfSafetyIsNeverShownWithoutItsWarnings) {
    // An anchor whose root crosses the slip surface twice: the Anchors table and the
    // analysis give it two shares, and the result says so.
    const Json p = kavreno::project::load_project(KAVRENO_DATA_UJI "/anchor-two-chords.kvrno");
    const std::string peringatan = "Anchor 1 (head at x = 9.50 m, y = 0.90 m): the Anchors table counts 71.699 % of its "
                                "force as acting, but the analysis applies 66.491 % of it";
    MainWindow w(&p);
    w.resize(1024, 700);
    w.show();
    CommandWindow* cw = buka_baris(w);
    ASSERT_NE(cw, nullptr);
    const auto baris_dengan = [&](const std::string& awal) {
        std::vector<std::string> out;
        for (const std::string& b : baris_log(cw->panel->log))
            if (b.rfind(awal, 0) == 0) out.push_back(b);
        return out;
    };
    ketik(*cw->panel, "run");
    ASSERT_TRUE(intip(w).result);
    const std::vector<std::string> log = baris_log(cw->panel->log);
    const auto fs = std::find_if(log.begin(), log.end(), [](const std::string& b) { return b.rfind("FS = ", 0) == 0; });
    ASSERT_NE(fs, log.end());
    EXPECT_EQ(fs->rfind("FS = 7.506 (Spencer) \u00b7 ", 0), 0u) << *fs;
    ASSERT_NE(fs + 1, log.end());
    EXPECT_EQ((fs + 1)->rfind(peringatan, 0), 0u) << *(fs + 1);
    ketik(*cw->panel, "results summary");
    const std::vector<std::string> ringkas = baris_dengan("Warning: ");
    ASSERT_EQ(ringkas.size(), 1u);
    EXPECT_EQ(ringkas[0].rfind("Warning: " + peringatan, 0), 0u) << ringkas[0];
    // The MCP run answered by the window: the warning in the structured data too.
    const Json r = intip(w)._mcp_alat("kavreno_run", Json::object(), 0);
    ASSERT_EQ(r["ok"], true) << r;
    ASSERT_EQ(r["data"]["warnings"].size(), 1u) << r;
    EXPECT_EQ(r["data"]["warnings"][0].get<std::string>().rfind(peringatan, 0), 0u);
    // The status bar keeps the whole message, the factor and the first warning; too narrow
    // for it, it cuts it visibly.
    kavreno::ui::BarisStatus* status = intip(w).status_message;
    const QString whole = status->text();
    EXPECT_EQ(whole.toStdString(),
              "Analysis finished \u00b7 FS = 7.506 \u00b7 " + (*intip(w).result)["warnings"][0].get<std::string>());
    EXPECT_TRUE(whole.startsWith(QStringLiteral("Analysis finished \u00b7 FS = 7.506 \u00b7 ") +
                                 QString::fromStdString(peringatan)))
        << whole.toStdString();
    ASSERT_LT(status->width(), status->fontMetrics().horizontalAdvance(whole));
    const QString shown = status->teks_tampil();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Analysis finished \u00b7 FS = 7.506"))) << shown.toStdString();
    EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->contentsRect().width());
    // Wide enough, the message is shown whole; another message has no pointer.
    status->resize(status->fontMetrics().horizontalAdvance(whole) + 20, status->height());
    EXPECT_EQ(status->teks_tampil(), whole);
    status->setText(QString(400, QLatin1Char('x')));
    EXPECT_TRUE(status->teks_tampil().endsWith(QStringLiteral("x\u2026")));
}

// While a drawing input waits for OK or Cancel, the Command Line never covers the panel
// that holds those buttons, whichever of the two came first.
TEST_F(Panel, CommandWindowLeavesTheDrawingPanelFree) {
    const Json p = kavreno::project::example_project("slope");
    for (const QSize ukuran : {QSize(1280, 880), QSize(1000, 680)}) {
        for (const bool baris_dulu : {true, false}) {
            SCOPED_TRACE(std::to_string(ukuran.width()) + (baris_dulu ? " command line first" : " drawing first"));
            MainWindow w(&p);
            uji::SkripLangkah skrip(w);
            w.resize(ukuran);
            w.show();
            QTest::qWait(10);
            CommandWindow* cw = nullptr;
            if (baris_dulu) cw = buka_baris(w);
            mulai_lingkaran(w, skrip);
            ASSERT_TRUE(intip(w)._tunda_gambar);
            if (!baris_dulu) cw = buka_baris(w);
            ASSERT_NE(cw, nullptr);
            QTest::qWait(10);
            ASSERT_TRUE(intip(w).panel_koord->isVisible());
            const QRect panel(intip(w).panel_koord->mapToGlobal(QPoint(0, 0)), intip(w).panel_koord->size());
            const QRect f = cw->frameGeometry();
            EXPECT_FALSE(f.intersects(panel)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
            // Still beside the drawing, and wide enough to read.
            const QRect kanvas(intip(w).view->mapToGlobal(QPoint(0, 0)), intip(w).view->size());
            EXPECT_TRUE(kanvas.intersects(cw->geometry()));
            EXPECT_GE(cw->width(), 280);
        }
    }
}
