// The hidden window that draws one view picture.
#include "ui/window/gambar_view.hpp"

#include "app_qt/aplikasi_qt.hpp"
#include "dasar/errors.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/view3d/tampak3d.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>

namespace kavreno::ui {

bool& _tanpa_jembatan() {
    static bool b = false;
    return b;
}

std::string _gambar_view(app::Session& s, const project::Json& view, const project::Json& hm) {
    const app::OpsiGambar o = app::opsi_gambar(view, hm);
    app::_qt_app();
    PenjagaHM jaga(HM);  // the process's multiplier comes back however the picture ends
    MainWindow* w = nullptr;
    {
        const PulihBendera tanpa(_tanpa_jembatan(), true);
        w = new MainWindow(&s.project());
    }
    struct Bersih {
        MainWindow* w;
        ~Bersih() {
            w->saved_state = w->project;  // never counts as modified, never asks to save
            w->hide();
            w->deleteLater();
        }
    } bersih{w};
    w->result = s.result;
    w->resize(1600, 1000);
    // Laid out and painted as if shown, yet never put on the screen: the user's own window
    // stays the only one in sight.
    w->setAttribute(Qt::WA_DontShowOnScreen, true);
    // Nor painted, for the 2-D drawing: its picture is rendered from the scene, and painting
    // the hidden canvas, once shown and once fitted, cost as much as the picture itself. The
    // 3-D view is painted once, by the picture's render, which fits it first: the window's
    // own paint of it at half the size cost a third of the picture.
    const bool tiga = o.view == "3d";
    if (!tiga) w->setUpdatesEnabled(false);
    else w->view3d->setUpdatesEnabled(false);
    w->show();
    QCoreApplication::processEvents();
    w->set_height_multiplier(o.hm);
    if (tiga) w->toggle_3d(true);
    w->refresh(true);
    QCoreApplication::processEvents();
    if (tiga) w->view3d->setUpdatesEnabled(true);  // its children (the 2D/3D switch) render with it
    const QImage img = w->view_image();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (img.isNull() || !img.save(&buf, "PNG") || bytes.isEmpty())
        throw kavreno::Error("The view picture could not be encoded as PNG.");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace kavreno::ui
