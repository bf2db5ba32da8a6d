#include "ui/cmdline/command_panel.hpp"

#include "app/perintah.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/proyek.hpp"
#include "project/pengguna/riwayat.hpp"
#include "project/core/teks_utf8.hpp"
#include "ui/look/warnai.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

#include <limits>

namespace kavreno::ui::cmdline {

namespace {

// The flag is down again however the command ends, an exception included.
class Diam {
public:
    explicit Diam(bool& f) : f_(f) { f_ = true; }
    ~Diam() { f_ = false; }
    Diam(const Diam&) = delete;
    Diam& operator=(const Diam&) = delete;

private:
    bool& f_;
};

std::string strip(std::string_view s) { return std::string(project::potong_spasi(s)); }

std::string kata_perintah(const std::string& text) {
    const auto b = text.find_first_of(" \t\r\n\f\v");
    return app::huruf_kecil(text.substr(0, b));
}

std::string teks_dok(const project::Json* d) {
    if (d == nullptr || d->is_null()) return {};
    return d->is_string() ? d->get<std::string>() : d->dump();
}

}  // namespace

// ---- input

Input::Input(QWidget* parent) : QLineEdit(parent) {}

void Input::remember(const QString& text) {
    if (!text.isEmpty() && (history.empty() || history.back() != text)) history.push_back(text);
    _i = history.size();
}

void Input::keyPressEvent(QKeyEvent* ev) {
    const int k = ev->key();
    if ((k == Qt::Key_Up || k == Qt::Key_Down) && !history.empty()) {
        if (k == Qt::Key_Up)
            _i = _i == 0 ? 0 : _i - 1;
        else
            _i = std::min(history.size(), _i + 1);
        setText(_i < history.size() ? history[_i] : QString());
        ev->accept();
        return;
    }
    QLineEdit::keyPressEvent(ev);
}

// ---- panel

std::string salam() {
    return "Kavreno " + std::string(project::PROGRAM_VERSION) +
           " \u2014 ready. The same commands drive the MCP server (kavreno-cli --mcp).";
}

std::vector<std::string> baris_keluaran(const std::string& out) {
    // Every line break: LF, CR, CR LF, VT, FF, FS, GS, RS, NEL, LS and PS.
    static const QRegularExpression PUTUS(QStringLiteral("\r\n|[\n\r\x0b\x0c\x1c\x1d\x1e\u0085\u2028\u2029]"));
    QStringList bagian = QString::fromStdString(out).split(PUTUS);
    if (!bagian.isEmpty() && bagian.back().isEmpty()) bagian.removeLast();  // a closing break ends a line
    std::vector<std::string> hasil;
    const qsizetype n = bagian.size();
    for (qsizetype i = 0; i < std::min<qsizetype>(n, 8); ++i) hasil.push_back("    " + bagian[i].toStdString());
    if (n > 8) hasil.push_back("    \u2026 (" + std::to_string(n - 8) + " more lines)");
    return hasil;
}

CommandPanel::CommandPanel(std::unique_ptr<TuanRumah> w, QWidget* parent)
    : QFrame(parent), win(std::move(w)), session(*win, "typed") {
    setObjectName(QStringLiteral("CommandPanel"));
    setMinimumWidth(260);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 5, 8, 6);
    lay->setSpacing(4);
    auto* judul = new QLabel(QStringLiteral("COMMAND LINE"));
    judul->setObjectName(QStringLiteral("CommandTitle"));
    lay->addWidget(judul);
    log = new QPlainTextEdit;
    log->setObjectName(QStringLiteral("CommandLog"));
    log->setReadOnly(true);
    log->setMaximumBlockCount(400);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    lay->addWidget(log, 1);
    auto* baris = new QHBoxLayout;
    baris->setSpacing(4);
    auto* prompt = new QLabel(QStringLiteral(">"));
    prompt->setObjectName(QStringLiteral("CommandPrompt"));
    baris->addWidget(prompt);
    input = new Input;
    input->setObjectName(QStringLiteral("CommandInput"));
    input->setPlaceholderText(QStringLiteral("command \u2014 type 'help' for the list"));
    // A pasted line is taken whole, as the console and MCP take it: the line edit would
    // otherwise cut it at 32,767 characters without a word, and store the cut value.
    input->setMaxLength(std::numeric_limits<int>::max());
    baris->addWidget(input, 1);
    lay->addLayout(baris);
    QObject::connect(input, &QLineEdit::returnPressed, this, [this] { enter(); });

    write(salam());

    // The recent history of every front end, then the follower every 1.5 s.
    const auto awal = project::riwayat::baca(20, 0);
    _riwayat_pos = awal.akhir;
    if (!awal.entri.empty()) {
        write(QStringLiteral("\u2014 recent commands (type 'history' for numbers, 'replay a-b' to run again) \u2014"));
        for (const Json& e : awal.entri) write(project::riwayat::label(e));
    }
    _riwayat_timer = new QTimer(this);
    _riwayat_timer->setInterval(1500);
    QObject::connect(_riwayat_timer, &QTimer::timeout, this, [this] { tampil_riwayat(); });
    _riwayat_timer->start();
}

CommandPanel::~CommandPanel() = default;

void CommandPanel::write(const QString& text, bool merah) {
    // The log is a text widget, not a terminal: the text goes in as it stands.
    tulis(log, text, merah);
    // The log's cursor waits at the start of the last line: the log scrolls to keep the
    // cursor in sight when it is first shown and when it is resized, and a cursor at the end
    // of a long line would scroll every line's start out of view.
    QTextCursor c = log->textCursor();
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::StartOfBlock);
    log->setTextCursor(c);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
    log->horizontalScrollBar()->setValue(0);
}

void CommandPanel::tampil_riwayat() {
    const auto baru = project::riwayat::baca(std::nullopt, _riwayat_pos);
    _riwayat_pos = baru.akhir;
    const long long aku = static_cast<long long>(::getpid());
    for (const Json& e : baru.entri) {
        const Json* pid = e.contains("pid") ? &e["pid"] : nullptr;
        const std::string src = e.contains("src") ? teks_dok(&e["src"]) : std::string();
        const bool sendiri = pid != nullptr && pid->is_number_integer() && pid->get<long long>() == aku;
        if (sendiri && (src == "typed" || src == "mcp")) continue;
        write(project::riwayat::label(e));
        const std::string out = e.contains("out") ? teks_dok(&e["out"]) : std::string();
        if (src != "gui" && !out.empty())
            for (const std::string& l : baris_keluaran(out)) write(l);
    }
}

void CommandPanel::enter() {
    // A run keeps the event loop turning; a second Return then waits for the first line.
    if (_sibuk) return;
    const std::string text = strip(input->text().toStdString());
    input->clear();
    if (text.empty()) return;
    _sibuk = true;
    struct Lepas {
        bool& b;
        ~Lepas() { b = false; }
    } lepas{_sibuk};
    input->remember(QString::fromStdString(text));
    tampil_riwayat();
    write("> " + text);
    std::pair<bool, std::string> jawab;
    {
        Diam diam(win->riwayat_diam());
        jawab = execute(text);
    }
    const std::string kata = kata_perintah(text);
    // The window's own commands, for a failure (a refusal of the busy window included) as
    // much as for a success.
    if (kata == "undo" || kata == "redo" || kata == "run" || kata == "save")
        project::riwayat::catat(text, "typed", jawab.first, jawab.second);
    if (jawab.second.empty()) return;
    if (jawab.first)
        write(jawab.second);
    else
        write("! " + jawab.second, true);
}

std::pair<bool, std::string> CommandPanel::execute(const std::string& text) {
    // Checked before any road of its own (save, undo, run): such bytes never reach the project.
    if (!project::utf8_sah(text)) return {false, std::string(app::KALIMAT_BUKAN_UTF8)};
    const std::string kata = kata_perintah(text);
    // A change now would be overwritten by the running analysis or the pending input.
    const std::optional<std::string> sibuk = win->sibuk();
    auto tolak = [&]() -> std::pair<bool, std::string> { return {false, *sibuk}; };
    // A replay records each line it runs as it runs it: refused as a whole beforehand.
    if (sibuk && (kata == "undo" || kata == "redo" || kata == "run" || kata == "new" || kata == "open" ||
                  kata == "replay"))
        return tolak();
    if (kata == "undo" || kata == "redo") {
        const bool u = kata == "undo";
        if ((u ? win->undo_size() : win->redo_size()) == 0) return {false, u ? "Nothing to undo." : "Nothing to redo."};
        u ? win->undo() : win->redo();
        return {true, u ? "Undone." : "Redone."};
    }
    if (kata == "run") {
        // A failed or stopped run leaves the old result in place; only a result that the run
        // itself installed may be answered, so the old one is held aside meanwhile.
        std::optional<Json> lama = std::move(win->result());
        win->result().reset();
        win->run_analysis();
        if (!win->result()) {
            if (lama && !win->result()) win->result() = std::move(lama);
            return {false, "The analysis did not run; see the message."};
        }
        // The console's answer, warnings included: the factor is never read without them.
        return {true, app::teks_run(*win->result(), win->tak_ditulis_balik())};
    }
    if (kata == "save") {
        const auto b = text.find_first_of(" \t\r\n\f\v");
        if (b != std::string::npos) {
            std::string nama = strip(text.substr(b));
            while (!nama.empty() && nama.front() == '"') nama.erase(nama.begin());
            while (!nama.empty() && nama.back() == '"') nama.pop_back();
            try {
                session.save(nama);
            } catch (const std::exception& e) {
                if (!app::jenis_galat(e)) throw;
                return {false, e.what()};
            }
            win->saved_as(*session.path);
            return {true, "Saved " + *win->current_file()};
        }
        if (win->save_file() && win->current_file()) return {true, "Saved " + *win->current_file()};
        return {false, "Cancelled."};
    }
    const bool ganti = kata == "new" || kata == "open";
    if (ganti && !win->confirm_unsaved()) return {false, "Cancelled."};
    // The line works on the window's document, held back from the window until it is known
    // how it ended; a throw puts the document back as it was.
    session.mulai();
    app::Reply r;
    try {
        r = session._command(text);
    } catch (...) {
        session.kembalikan();
        throw;
    }
    if (ganti && r.ok) {
        session.selesai();
        win->replace_project(Json(session.project()), session.path);
    } else if ((r.ok || kata == "replay") && session.berubah()) {
        // A replay that stops at a failing entry keeps the changes of the entries before
        // it, which the history holds as done.
        if (sibuk) {
            session.kembalikan();
            return tolak();
        }
        // A change the window does not make is answered as the refusal it is.
        if (std::optional<std::string> tolak = win->apply_project(session.ambil())) {
            r.ok = false;
            r.text = std::move(*tolak);
        }
    } else {
        session.kembalikan();
    }
    session.catat(text, r);
    return {r.ok, r.text};
}

}  // namespace kavreno::ui::cmdline
