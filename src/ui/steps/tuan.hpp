// What a step dialog needs of the window that opened it: the project, drawing, applying,
// reopening a step and the operations on the pending-input records. An interface only: the main window's
// host (ui/window/tuan_jendela.hpp) is one implementation; page tests use another.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QObject>
#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace kavreno::ui {

class TuanHasil;
using project::Json;

// The graphical input handed over by a step dialog: step key, draft, initial project,
// drawing target and the factory of a new row.
struct TundaGambar {
    std::string kunci;
    Json draft;
    Json awal;
    Json tujuan;
    std::function<Json()> baris_baru;
};

// The tabs a step dialog returns to after graphical input: the step key and the current
// index of every tab widget inside it, in the order of the recursive child search.
using TabKembali = std::pair<std::string, std::vector<int>>;

class TuanLangkah {
public:
    virtual ~TuanLangkah() = default;
    // The context of every call a dialog defers to this host: it dies with the host, and
    // its death cancels the calls still queued, so none reaches a host that is gone.
    QObject* konteks() { return &konteks_; }
    // The open project in canonical units.
    virtual const Json& project() const = 0;
    // Clears the scene and draws p; the result only with the host's own project.
    virtual void draw_project(const Json& p, bool fit = false) = 0;
    // Installs a complete canonical project as one undo step (nothing when equal); the
    // sentence of a refusal (nothing installed), or none.
    virtual std::optional<std::string> apply_project(const Json& p) = 0;
    // Opens a step dialog fresh on the current project.
    virtual void open_step(const std::string& key) = 0;
    // The Qt parent of the dialogs, or none.
    virtual QWidget* widget() = 0;
    // The frame geometry the locked dialogs are centred on; none: the work area.
    virtual std::optional<QRect> bingkai() = 0;
    // ---- the pending-input records of the window
    // Hands a graphical input over to the window (replacing any earlier one).
    virtual void atur_tunda_gambar(TundaGambar t) = 0;
    // Keeps the tabs the next dialog of a step returns to (replacing any earlier ones).
    virtual void atur_tab_kembali(TabKembali tab) = 0;
    // The tabs kept for the next dialog, taken: none are kept afterwards.
    virtual std::optional<TabKembali> ambil_tab_kembali() = 0;
    // The row whose editor the page of list is asked to open, taken when the request is
    // for that list (and then none is left); none, and the request kept, otherwise.
    virtual std::optional<int> ambil_edit_tunda(const std::string& list) = 0;
    // The last analysis result of the host's project, or none.
    virtual const std::optional<Json>& result() const {
        static const std::optional<Json> tidak;
        return tidak;
    }
    // ---- analysis and results pages
    // Queues a structural command for the next applied change's history entry.
    virtual void jurnal(const std::string&) {}
    // Takes back the command last queued when it is this one: its change was refused.
    virtual void tarik_jurnal(const std::string&) {}
    // Runs the analysis of the host's project.
    virtual void run_analysis() {}
    // The host of the results panel (its view pictures, report and status line); none
    // for hosts that have no window behind them.
    virtual TuanHasil* tuan_hasil() { return nullptr; }

private:
    QObject konteks_;
};

}  // namespace kavreno::ui
