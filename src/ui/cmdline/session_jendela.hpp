// The scripting session of the window's Command Line and of its MCP tools: it works on the
// window's own document, and hands a line's change to the window's apply step as one step.
#pragma once

#include "app/session.hpp"
#include "ui/cmdline/tuan_rumah.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kavreno::ui::cmdline {

// Commands change the window's document directly. Between `mulai` and one of `kembalikan`,
// `ambil` or `selesai` the document's journal is off and the state it started from is
// kept, so that the change can be handed to the window as one step (or dropped when the
// line fails or throws). The analysis runs through the window.
class SessionJendela : public app::Session {
public:
    // `sumber`: the history source tag of the lines this session records.
    SessionJendela(TuanRumah& w, std::string sumber);
    ~SessionJendela() override;
    SessionJendela(const SessionJendela&) = delete;
    SessionJendela& operator=(const SessionJendela&) = delete;

    // From now on the changes are held back from the window.
    void mulai();
    // Whether the project differs by value from the one `mulai` kept.
    bool berubah() const;
    // The document put back as it was at `mulai`, its journal on.
    void kembalikan();
    // The changed project, the document put back: for the window's apply step.
    Json ambil();
    // The changes kept as they are (a new or opened document), the journal on.
    void selesai();

    // The window's run: its progress, its messages and its write-back of a found surface
    // (an undo step of the window's own). Refused when it leaves no result.
    const Json& run() override;

private:
    TuanRumah& w_;
    std::optional<std::function<void(const Json&, const Json&)>> kait_;
};

}  // namespace kavreno::ui::cmdline
