// The desktop main window: the open project with its undo stacks and result, the menus,
// toolbar, step sidebar, stacked 2-D drawing and 3-D view, the floating controls and the
// status bar. Sources: main_window.cpp (state, layout), main_window_menu.cpp (menus,
// toolbar, sidebar), main_window_gambar.cpp (refresh, drawing, placement).
#pragma once

#include "project/json_berkas.hpp"
#include "ui/window/kartu_fs.hpp"
#include "ui/gallery/panel_koordinat.hpp"
#include "ui/window/pengganti.hpp"

#include <QMainWindow>
#include <QPointF>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QButtonGroup;
class QFrame;
class QGraphicsItem;
class QGraphicsScene;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kavreno::ui {

class CanvasView;
class Tampak3D;

using project::Dok;
using sementara::LiveServer;

// Every warning box of the window goes through one function, so that tests answer it: the
// parent, the title and the text (plain text). Empty: a real modal box.
using KotakPeringatan = std::function<void(QWidget*, const QString&, const QString&)>;
void atur_kotak_peringatan(KotakPeringatan k);
void peringatan(QWidget* parent, const QString& judul, const QString& teks);

// The text of a failure of reading a project file that the user is shown unchanged
// (operating-system, value, type and key errors); nothing for any other kind.
std::optional<std::string> teks_galat_buka(const std::exception_ptr& e);

// The floating 2D/3D switch of one canvas.
struct KotakDimensi {
    QWidget* kanvas;
    QFrame* kotak;
    QButtonGroup* grup;
};

// The graphical input handed over by a step dialog: step key, draft, initial project,
// drawing target and the factory of a new row.
struct TundaGambar {
    std::string kunci;
    Dok draft;
    Dok awal;
    Dok tujuan;
    std::function<Dok()> baris_baru;
};

// The running search animation: the items it keeps in the scene between its steps.
struct Animasi {
    std::vector<QGraphicsItem*> item;
    int langkah = 0;
};

class MainWindow : public QMainWindow {
public:
    // Works on a deep copy of project; none or an empty record gives a new project.
    explicit MainWindow(const Dok* project = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- document state
    Dok project;
    std::optional<std::string> current_file;
    Dok saved_state;
    std::vector<Dok> undo_stack;
    std::vector<Dok> redo_stack;
    std::string current_step = "project";
    std::optional<Dok> result;

    // The project differs from the saved state by value (key order ignored, 1 equals 1.0).
    bool modified() const;

    // ---- widgets
    QGraphicsScene* scene = nullptr;
    CanvasView* view = nullptr;
    Tampak3D* view3d = nullptr;
    QStackedWidget* tumpuk = nullptr;
    std::vector<KotakDimensi> _kotak_dimensi;
    KartuFS* kartu = nullptr;
    PanelKoordinat* panel_koord = nullptr;
    QLabel* status_message = nullptr;
    QLabel* status_coord = nullptr;
    QLabel* status_units = nullptr;
    QToolButton* tgl_cmd_btn = nullptr;
    std::unique_ptr<LiveServer> _mcp_live;

    // ---- actions and builders' widgets
    QAction* act_new = nullptr;
    QAction* act_open = nullptr;
    QAction* act_save = nullptr;
    QMenu* menu_reopen = nullptr;
    QAction* export_action = nullptr;
    QAction* act_undo = nullptr;
    QAction* act_redo = nullptr;
    QAction* zoom_in = nullptr;
    QAction* zoom_out = nullptr;
    QAction* fit_action = nullptr;
    QAction* act_3d = nullptr;
    QAction* act_gaya = nullptr;
    QAction* side_action = nullptr;
    QAction* tgl_cmd = nullptr;
    QAction* check_action = nullptr;
    QAction* run_action = nullptr;
    std::map<std::string, QPushButton*> nav;
    QWidget* sidebar = nullptr;
    QWidget* stage_bar = nullptr;
    QWidget* cmd_window = nullptr;

    // ---- interaction state (the canvas input, the journal, the run, the animation)
    QGraphicsItem* _sorot_item = nullptr;
    QGraphicsItem* _sorot_isi = nullptr;
    QGraphicsItem* _sorot_elemen = nullptr;
    std::optional<Dok> _sorot_target;
    std::optional<std::vector<Dok>> _objek_kanvas;
    std::optional<TundaGambar> _tunda_gambar;
    std::function<void()> _edit_tunda;
    std::optional<std::string> _snap_jenis;
    std::optional<int> _snap_idx;
    std::optional<std::vector<std::pair<double, double>>> _titik_gambar;
    std::optional<std::pair<double, double>> _titik_awal;
    QGraphicsItem* _sorot_titik = nullptr;
    std::vector<QGraphicsItem*> _pratinjau;
    std::optional<std::vector<std::pair<double, double>>> _perm_gambar;
    std::optional<Dok> _spek_koord;
    std::optional<std::string> _status_sorot;
    std::vector<std::string> _jurnal;
    bool _riwayat_diam = false;
    std::atomic<bool> _stop{false};
    std::optional<Animasi> _animasi;

    // ---- menus, toolbar, sidebar
    QAction* _action(QMenu* menu, const QString& text, const QString& icon, std::function<void()> fn,
                     const QString& shortcut = {});
    void _build_menu();
    void _build_toolbar();
    QWidget* _build_sidebar();
    QWidget* _build_stage_strip();
    void _isi_strip();

    // ---- refresh and drawing
    void refresh_state();
    void refresh(bool fit = false);
    void draw_project(const Dok& p, bool fit = false);
    void _lukis_lapis_atas(QPainter& pr, int x, int y, double sk);
    void toggle_3d(std::optional<bool> on = std::nullopt);
    void _tempat_kartu();
    void _atur_grid();

    // ---- operations of later parts, here as their least form
    void open_step(const std::string& key);
    void _kursor(QPointF p);
    void toggle_command_line(bool on);
    void open_batch();
    void open_report();
    void show_help();
    void show_about();
    void drawing_settings();
    void toggle_reinf_forces(std::optional<bool> on = std::nullopt);
    void copy_view();
    void add_view_picture();
    void undo();
    void redo();
    void run_analysis();
    void new_project();
    void load_example(const std::string& kind);
    void open_file();
    bool save_file(bool save_as = false);
    void _isi_reopen();
    void set_height_multiplier(double k);
    void import_interfaces();
    void import_guides();
    void clear_guides();
    void export_interfaces();
    void _klik_ganda_kanvas(QPointF scene_pos);
    void _selesai_gambar(bool ok);
    Dok _mcp_alat(const std::string& tool, const Dok& args, long long pid);

    // Reads the file and only then installs it as a fresh document (copies of it as the
    // project and the saved state, the path as the current file, no undo, redo or result),
    // refreshes with fitting and records "open" in the command history. Read errors
    // propagate before anything has changed.
    void open_project(const std::string& path);

    bool eventFilter(QObject* obj, QEvent* ev) override;

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    // Installs another whole document without an undo step (new, example, opened file).
    void _ganti_proyek(Dok baru, std::optional<std::string> path);
    // Opens a file chosen by the user: a failure is a warning "Open project", a success
    // heads the recent files.
    void _buka_berkas(const std::string& path);
    // Whether the document may be dropped: refused while it holds changes.
    bool _boleh_ganti();
    // The status message of an operation that this build does not offer yet.
    void belum(const QString& apa);
};

}  // namespace kavreno::ui
