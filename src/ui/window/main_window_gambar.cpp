// Keeping the main window in step with its project: the chrome, the drawing, the overlay
// over the canvas, the page switch and the placement of the floating controls.
#include "ui/window/main_window.hpp"

#include "project/core/units.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/cmdline/command_window.hpp"
#include "ui/drawing/hamparan_hasil.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/look/gaya.hpp"
#include "ui/view3d/tampak3d.hpp"
#include "ui/window/jendela_hitung.hpp"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGraphicsScene>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <exception>

namespace kavreno::ui {

void MainWindow::refresh_state() {
    setWindowTitle(QString::fromStdString(judul_jendela(current_file, project, modified())));
    const std::string sistem = sistem_proyek(project);
    status_units->setText(QString::fromStdString(project::label(sistem)));
    const std::string satuan = project::u(sistem, "length");
    if (view->ruler_unit != satuan) {
        view->ruler_unit = satuan;
        view->set_elev_ruler(0.0, CanvasView::PX_PER_M / project::factor(sistem, "length"));
        view->viewport()->update();
    }
    act_undo->setEnabled(!undo_stack.empty());
    act_redo->setEnabled(!redo_stack.empty());
    if (act_gaya) {
        const Json ds = atur_gambar(project);
        const auto it = ds.find("reinf_forces");
        act_gaya->setChecked(it != ds.end() && it->is_boolean() && it->get<bool>());
    }
}

void MainWindow::refresh(bool fit) {
    _refresh_bingkai();
    draw_project(project, fit);
}

void MainWindow::_refresh_bingkai() {
    _isi_strip();
    refresh_state();
    for (auto& [key, b] : nav) b->setChecked(key == current_step);
}

void MainWindow::draw_project(const Json& p, bool fit) {
    // The result belongs to the window's own project object: a draft, even an equal one,
    // is drawn without it, and so is everything while the search is being animated.
    const Json* h = (result && &p == &project && !_animasi) ? &*result : nullptr;

    _lepas_item_gambar();
    _atur_grid();
    ++_bangun_gambar;
    _gambar_sah = false;
    _gambar_pandang = view->viewport()->size();
    try {
        // Soil names are placed for the whole drawing seen in this view.
        gambar_proyek(*scene, p, h, QSizeF(_gambar_pandang));
    } catch (...) {
        // A damaged or half-edited draft leaves an empty canvas and no message.
        if (!galat_gambar(std::current_exception())) throw;
        scene->clear();
    }
    // A replay's frames and a draft are not the project's own drawing.
    _gambar_sah = &p == &project && !_animasi;
    _gambar_hasil = h != nullptr;
    // Fitted once the current event is handled and the drawing is complete; until then the
    // canvas paints nothing, so no frame shows the new drawing at the old zoom.
    if (fit) {
        view->viewport()->setUpdatesEnabled(false);
        QTimer::singleShot(0, this, [this] {
            view->fit_now();
            view->viewport()->setUpdatesEnabled(true);
        });
    }
    if (tumpuk->currentIndex() == 1) view3d->set_project(p, h);
    _tempat_kartu();
}

void MainWindow::_lepas_item_gambar() {
    // The scene is about to be cleared and frees every item in it: nothing may keep
    // pointing at one. Besides the hover state, that holds for the input preview and
    // the animation's items, which a later mouse move or animation step would touch.
    _sorot_item = nullptr;
    _sorot_isi = nullptr;
    _sorot_elemen = nullptr;
    _sorot_target.reset();
    _objek_kanvas.reset();
    _pratinjau.clear();
    if (_animasi) _animasi->item.clear();
}

void MainWindow::fit_drawing() {
    const bool hasil = result && !_animasi;
    if (_gambar_sah && _gambar_hasil == hasil && _gambar_pandang == view->viewport()->size())
        view->fit_now();
    else
        draw_project(project, true);
}

void MainWindow::_lukis_lapis_atas(QPainter& pr, int x, int y, double sk) {
    if (!result || _animasi || _tunda_gambar) return;
    lukis_ringkasan(pr, project, &*result, x, y, sk);
    // The colour scale of a search: at the summary's height, its right edge 14 px inside the canvas.
    if (!daftar_fs(&*result).empty()) lukis_skala_fs(pr, &*result, view->viewport()->width() - 14, y, sk);
}

void MainWindow::toggle_3d(std::optional<bool> on) {
    const bool nyala = on.value_or(act_3d->isChecked());
    act_3d->setChecked(nyala);
    if (nyala && _tunda_gambar) {
        // No 3-D page while a drawing on the canvas is pending.
        act_3d->setChecked(false);
        for (const KotakDimensi& k : _kotak_dimensi) k.grup->button(0)->setChecked(true);
        return;
    }
    tumpuk->setCurrentIndex(nyala ? 1 : 0);
    for (const KotakDimensi& k : _kotak_dimensi) k.grup->button(nyala ? 1 : 0)->setChecked(true);
    _tempat_kartu();
    if (nyala) {
        view3d->set_project(project, (result && !_animasi) ? &*result : nullptr);
        view3d->fit_now();
    }
    view->viewport()->update();
    status_message->setText(nyala ? QStringLiteral("3D view (F3 returns to the 2D drawing)")
                                  : QStringLiteral("2D drawing"));
}

void MainWindow::_tempat_kartu() {
    std::optional<int> kotak_w, kotak_h;
    for (const KotakDimensi& k : _kotak_dimensi) {
        k.kotak->adjustSize();
        kotak_w = k.kotak->width();
        kotak_h = k.kotak->height();
        k.kotak->move(tempat_kartu(k.kanvas->width(), k.kanvas->height(), kotak_w, kotak_h, 0).kotak_x,
                      RULER_TOP + 8);
        k.kotak->raise();
    }
    // The boxes are built alike, so the band's lower edge is the same whichever is last.
    const TempatKartu t = tempat_kartu(view->width(), view->height(), kotak_w, kotak_h, kartu->width());
    kartu->move(t.kartu_x, t.kartu_y);
    if (panel_koord) {
        panel_koord->setMaximumHeight(t.panel_maks_h);
        panel_koord->adjustSize();
        panel_koord->move(panel_x(view->width(), panel_koord->width()), t.tepi_bawah);
        panel_koord->raise();
        // The floating Command Line must not hide the panel's OK and Cancel.
        if (auto* jendela = static_cast<cmdline::CommandWindow*>(cmd_window); jendela && jendela->isVisible())
            jendela->jauhi();
    }
}

bool MainWindow::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::Resize) {
        for (const KotakDimensi& k : _kotak_dimensi) {
            if (k.kanvas == obj) {
                _tempat_kartu();
                break;
            }
        }
    }
    // Never consumes: the canvas always receives its own resize.
    return QMainWindow::eventFilter(obj, ev);
}

void MainWindow::resizeEvent(QResizeEvent* ev) {
    QMainWindow::resizeEvent(ev);
    _tempat_kartu();
}

}  // namespace kavreno::ui
