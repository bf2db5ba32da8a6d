// MCP tools executed in the open window: each call works on a session over the window's
// own document, and its change is installed as one step of the window.
#include "ui/window/main_window.hpp"

#include "app/mcp_alat.hpp"
#include "app/sesi.hpp"
#include "dasar/errors.hpp"
#include "dasar/teks.hpp"
#include "project/pengguna/riwayat.hpp"
#include "ui/bound/pesan_otomatis.hpp"
#include "ui/cmdline/command_window.hpp"

#include <QApplication>

#include <functional>
#include <optional>
#include <utility>

namespace kavreno::ui {

namespace {

// The tool session: a scripting session over the window's document that runs the analysis
// through the window. While a tool works, the document's journal is off and the state it
// started from is kept, so that the tool's change can be handed to the window's apply step
// as one step (or dropped when the tool fails).
class Sesi : public app::Session {
public:
    explicit Sesi(MainWindow& w) : app::Session(w.dok), w_(w) { riwayat_sumber = "mcp"; }
    ~Sesi() override {
        if (kait_) w_.dok.jurnal = std::move(*kait_);
    }
    Sesi(const Sesi&) = delete;
    Sesi& operator=(const Sesi&) = delete;

    // From now on the tool's changes are held back from the window.
    void mulai() {
        kait_ = std::exchange(w_.dok.jurnal, nullptr);
        awal_ = w_.dok;
    }
    bool berubah() const { return !app::sama_nilai(w_.dok.project(), awal_->project()); }
    // The document put back as it was when the tool started.
    void kembalikan() {
        if (awal_) w_.dok = std::move(*awal_);
        awal_.reset();
        selesai();
    }
    // The tool's project, the document put back: for the window's apply step.
    Dok ambil() {
        Dok baru = std::move(w_.dok.isi());
        kembalikan();
        return baru;
    }
    // Keeps the tool's changes as they are (a new or opened document) and the journal on.
    void selesai() {
        awal_.reset();
        if (kait_) w_.dok.jurnal = std::move(*kait_);
        kait_.reset();
    }

    const Dok& run() override {
        {
            // The window's run makes its own step, journalled as the window's.
            if (kait_) w_.dok.jurnal = *kait_;
            struct Lepas {
                app::Dokumen& d;
                ~Lepas() { d.jurnal = nullptr; }
            } lepas{w_.dok};
            w_.run_analysis();
        }
        // What the run did is the window's already: the tool goes on from there.
        if (awal_) awal_ = w_.dok;
        if (!w_.result) throw app::CommandError("The analysis did not run; see the message in the window.");
        return *result;
    }

private:
    MainWindow& w_;
    std::optional<std::function<void(const Dok&, const Dok&)>> kait_;
    std::optional<app::Dokumen> awal_;
};

// A name as a quoted literal: single quotes, or double quotes when it holds a single quote
// and no double quote; backslashes, the quote and control characters escaped.
std::string literal(const std::string& s) {
    const char q = (s.find('\'') != std::string::npos && s.find('"') == std::string::npos) ? '"' : '\'';
    std::string out(1, q);
    for (unsigned char c : s) {
        if (c == '\\' || c == static_cast<unsigned char>(q)) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += q;
    return out;
}

std::string arg_teks(const Dok& args, const char* k) {
    const auto it = args.find(k);
    if (it == args.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : app::mcp::teks_nilai_mcp(*it);
}

bool akhiran(std::string_view s, std::string_view a) { return s.size() >= a.size() && s.substr(s.size() - a.size()) == a; }

// Tools that only read the project.
bool hanya_baca(std::string_view tool) { return tool == "kavreno_check" || tool == "kavreno_results"; }

Dok gagal(const std::string& teks) { return Dok{{"ok", false}, {"error", teks}}; }

}  // namespace

Dok MainWindow::_mcp_alat(const std::string& tool, const Dok& args, long long) {
    // 1. The tool.
    const app::mcp::Alat* alat = app::mcp::cari_alat(tool);
    if (!alat) return gagal("Unknown tool " + literal(tool) + ".");
    // A run polling its worker, an open modal dialog or a pending drawing input own the
    // project now: a change made under them would be reverted or lost when they finish.
    if (!hanya_baca(tool) && (_jalan || QApplication::activeModalWidget() || _tunda_gambar))
        return gagal("The window is busy (an analysis, a dialog or a drawing input is open); try again when it has "
                     "finished.");
    // 2.–3. The action word and the equivalent command (an unknown argument fails here).
    const std::string word = app::mcp::command_word(tool, args);
    const std::string cmd = app::mcp::perintah_mcp(alat->nama, app::mcp::ikat(*alat, args, false));
    // 4. The session.
    Sesi sesi(*this);
    Dok reply;
    const bool perintah = akhiran(tool, "_command");
    if ((word == "undo" || word == "redo") && perintah) {
        const bool kosong = word == "undo" ? undo_stack.empty() : redo_stack.empty();
        if (kosong) {
            reply = gagal("Nothing to " + word + ".");
        } else {
            if (word == "undo")
                undo();
            else
                redo();
            reply = Dok{{"ok", true}, {"text", word == "undo" ? "Undone." : "Redone."}};
        }
    } else if ((word == "new" || word == "open") && modified()) {
        // A tool never asks in the window: unsaved changes are kept and the call refused.
        reply = gagal("Cancelled in the window (unsaved changes kept).");
    } else if (word == "save") {
        std::string path = arg_teks(args, "path");
        if (path.empty()) {
            const std::string c = dasar::potong_tepi(arg_teks(args, "command"));
            const auto e = c.find_first_of(" \t");
            if (e != std::string::npos) path = dasar::potong_tepi(dasar::potong_tepi(c.substr(e), " \t"), "\"");
        }
        bool saved = false;
        std::string teks = "Cancelled.";
        if (!path.empty()) {
            try {
                sesi.save(path);
                refresh_state();
                saved = true;
            } catch (const kavreno::OsError& e) {
                teks = e.what();
            }
        } else if (current_file) {
            saved = save_file();
        }
        // Without a file name the window would have to ask for one; a tool call is refused.
        const std::string file = current_file.value_or("");
        if (saved) teks = "Saved " + file + ".";
        reply = Dok{{"ok", saved}, {"file", file}, {"text", teks}};
        project::riwayat::catat(cmd, "mcp", saved, teks);
    } else {
        sesi.mulai();
        try {
            const PulihBendera diam(_riwayat_diam, true);
            app::mcp::GantiSesi ganti(sesi);
            pesan_otomatis pesan;
            reply = pesan.tambah_ke(alat->fungsi(app::mcp::ikat(*alat, args)));
        } catch (...) {
            sesi.kembalikan();
            throw;
        }
        const auto ok = reply.is_object() ? reply.find("ok") : reply.end();
        const bool berhasil = reply.is_object() && (ok == reply.end() || (ok->is_boolean() && ok->get<bool>()));
        if (berhasil && (word == "new" || word == "open")) {
            sesi.selesai();
            replace_project(Dok(project), current_file);
        } else if (berhasil && sesi.berubah()) {
            apply_project(sesi.ambil());
        } else {
            sesi.kembalikan();
        }
    }
    // 6. The echo, into the Command Line once it has been opened (its log is kept while it
    // is hidden).
    if (auto* jendela = static_cast<cmdline::CommandWindow*>(cmd_window)) {
        cmdline::CommandPanel* panel = jendela->panel;
        auto tulis = [panel](const std::string& teks, bool merah) { panel->write(teks, merah); };
        tulis("> " + cmd, false);
        std::string teks;
        if (reply.is_object())
            if (const auto t = reply.find("text"); t != reply.end() && t->is_string()) teks = t->get<std::string>();
        const auto ok = reply.is_object() ? reply.find("ok") : reply.end();
        if (reply.is_object() && ok != reply.end() && ok->is_boolean() && !ok->get<bool>()) {
            std::string e;
            if (const auto g = reply.find("error"); g != reply.end() && g->is_string()) e = g->get<std::string>();
            tulis("! " + (!e.empty() ? e : !teks.empty() ? teks : std::string("failed")), true);
        } else if (!teks.empty()) {
            tulis(teks, false);
        }
    }
    return reply;
}

}  // namespace kavreno::ui
