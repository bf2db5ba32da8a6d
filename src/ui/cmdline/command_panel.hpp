// The window's command line: a log that follows the shared command history and an input
// whose lines run against the open project, each change one undo step of the window.
#pragma once

#include "ui/cmdline/session_jendela.hpp"
#include "ui/cmdline/tuan_rumah.hpp"

#include <QFrame>
#include <QLineEdit>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPlainTextEdit;
class QTimer;

namespace kavreno::ui::cmdline {

// The input line with its memory of submitted lines for Up and Down.
class Input : public QLineEdit {
public:
    explicit Input(QWidget* parent = nullptr);
    std::vector<QString> history;
    std::size_t _i = 0;  // history.size() stands for the fresh empty line
    void remember(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* ev) override;
};

// The greeting line the log starts with.
std::string salam();

// The output lines of a followed entry: at most 8, each indented by four blanks, then a
// count of the rest. Lines end at every line break Unicode knows.
std::vector<std::string> baris_keluaran(const std::string& out);

class CommandPanel : public QFrame {
public:
    explicit CommandPanel(std::unique_ptr<TuanRumah> win, QWidget* parent = nullptr);
    ~CommandPanel() override;

    std::unique_ptr<TuanRumah> win;
    QPlainTextEdit* log = nullptr;
    Input* input = nullptr;
    // Works on the window's own document: one project and one undo history.
    SessionJendela session;
    std::uint64_t _riwayat_pos = 0;
    QTimer* _riwayat_timer = nullptr;

    void write(const QString& text, bool merah = false);
    void write(const std::string& text, bool merah = false) { write(QString::fromStdString(text), merah); }
    // The submitted line: echoed, run, journalled when the window's own command, answered.
    void enter();
    // One command line (stripped, not empty) against the window. A change that the busy
    // window refuses leaves no entry that a replay could apply; a refused undo, redo or run
    // is journalled by enter as the failure it is.
    std::pair<bool, std::string> execute(const std::string& text);
    // Writes the history entries appended since the last look.
    void tampil_riwayat();

private:
    bool _sibuk = false;  // a line is running; a nested event loop must not start another
};

}  // namespace kavreno::ui::cmdline
