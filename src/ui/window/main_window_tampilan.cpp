// View pictures (copy, report picture), the drawing settings with the canvas grid, the
// reinforcement-force switch, the guide and About boxes, and the painters that let the
// command language and the reports draw through the window's drawing code.
#include "ui/window/tampilan.hpp"

#include "laporan/laporan.hpp"
#include "app/session.hpp"
#include "app/skema.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_access.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/drawing/hamparan_hasil.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/drawing/legenda.hpp"
#include "ui/look/artwork.hpp"
#include "ui/results/gambar_laporan.hpp"
#include "ui/view3d/tampak3d.hpp"
#include "ui/window/jendela_hitung.hpp"
#include "ui/window/main_window.hpp"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kavreno::ui {

namespace {

// Turns the current view into pictures for the clipboard and the report, and keeps the drawing
// settings stored in the project's "drawing" record. The settings dialog writes each change
// straight into the project so that the canvas shows it at once; closing it then either records
// one undo step or restores the earlier project. Pictures and settings are held to a size limit
// before their undo step is recorded. The guide and About boxes are built separately from the
// methods that run them.
const Json& nilai(const Json& d, const std::string& k) {
    // Static, so a reference to the missing value outlives the call. Otherwise the reference leads
    // into the record passed in, which the caller must keep alive while using it.
    static const Json kosong;
    const auto it = d.find(k);
    return it == d.end() ? kosong : *it;
}

// A missing entry, a null and a text all give the fallback, so a damaged record still yields a
// usable number.
double angka_atau(const Json& v, double lain) { return v.is_number() ? v.get<double>() : lain; }

}  // namespace

// ---- view pictures

std::optional<QByteArray> sandi_png(const QImage& img) {
    // The buffer writes into this array. A null image or a failed save gives no value, so partly
    // written bytes do not reach the caller.
    QByteArray out;
    QBuffer buf(&out);
    if (!buf.open(QIODevice::WriteOnly)) return std::nullopt;
    if (img.isNull() || !img.save(&buf, "PNG")) return std::nullopt;
    return out;
}

// Page 1 of the stack is the 3D view, rendered from its widget; otherwise the visible part of the
// scene is drawn with legend and result boxes. Both pictures have twice the resolution of the
// screen widget.
QImage MainWindow::view_image() {
    if (tumpuk->currentIndex() == 1) {
        // Painted premultiplied, where the raster engine blends each span in place: into
        // ARGB32 it converts every span there and back, half the cost of a picture of many
        // anchors. Every pixel stays opaque (white, then the canvas colour, then blending
        // over them), and the two formats agree on opaque pixels, so the ARGB32 image
        // returned holds the same pixels.
        QImage img(2 * view3d->width(), 2 * view3d->height(), QImage::Format_ARGB32_Premultiplied);
        // With ratio 2 the painter keeps counting in widget units: a view 800 wide fills 1600
        // pixels without a scale of its own.
        img.setDevicePixelRatio(2.0);
        img.fill(QColor("#FFFFFF"));
        QPainter pr(&img);
        view3d->render(&pr, QPoint(0, 0));
        pr.end();
        img.convertTo(QImage::Format_ARGB32);
        return img;
    }
    QWidget* vp = view->viewport();
    // The part of the scene now visible, so the picture follows the user's zoom and position.
    const QRectF sumber = view->mapToScene(vp->rect()).boundingRect();
    const int w = 2 * vp->width(), h = 2 * vp->height();
    // The legend gets a strip of its own below the drawing: a viewport of 800 by 600 with a legend
    // of 50 gives an image of 1600 by 1250.
    const int L = tinggi_legenda(project, 2.0);
    QImage img(w, h + L, QImage::Format_ARGB32);
    img.fill(QColor("#FFFFFF"));
    // Drawn on a thread of the raster engine's own pool, which then fills each long stroke in
    // one piece instead of handing out slices and waiting for them (most of the time of a
    // picture of thousands of anchors). The scene's item lists are brought up to date here,
    // by the thread that owns it; the drawing only reads them.
    (void)scene->items(sumber);
    // The drawing uses locals by reference and must be finished when this call returns: the next
    // painter opens on the same image, and an image takes one painter at a time.
    lukis_di_pool([&] {
        QPainter pr(&img);
        pr.setRenderHint(QPainter::Antialiasing, true);
        scene->render(&pr, QRectF(0, 0, w, h), sumber);
    });
    QPainter pr(&img);
    pr.setRenderHint(QPainter::Antialiasing, true);
    // Starts at height h, the first row below the drawing. This image has no device ratio, so
    // positions are in real pixels and the factor 2.0 enlarges the legend to match.
    legenda_tanah(pr, project, 24, h, 2.0);
    if (result) {
        lukis_ringkasan(pr, project, &*result, 24, 24, 2.0);
        // The scale is drawn only when there are factors of safety to show; its anchor lies 24
        // pixels from the right edge.
        if (!daftar_fs(&*result).empty()) lukis_skala_fs(pr, &*result, w - 24, 24, 2.0);
    }
    pr.end();
    return img;
}

void MainWindow::copy_view() {
    QApplication::clipboard()->setImage(view_image());
    status_message->setText(QStringLiteral("View copied to the clipboard."));
}

// Returns nothing on success, otherwise the sentence that is also shown in the status line, so a
// caller without the window's status line learns the reason.
std::optional<std::string> MainWindow::add_view_picture() {
    if (const auto s = sibuk()) {
        status_message->setText(QString::fromStdString(*s));
        return s;
    }
    const QImage img = view_image();
    // An encoder set on the window takes the place of the standard one; both report failure
    // through an empty optional.
    const auto png = _sandi_png ? _sandi_png(img) : sandi_png(img);
    if (!png) {
        // A failed encoding adds nothing: no empty picture, no undo step.
        const std::string t = "The view could not be encoded as a PNG picture; nothing was added to the report.";
        status_message->setText(QString::fromStdString(t));
        return t;
    }
    Json* daftar = project::cari(project, "pictures");
    // An entry that is not a list counts as missing and is replaced by a new list when the picture
    // is added.
    if (daftar && !daftar->is_array()) daftar = nullptr;
    const std::size_t n = daftar ? daftar->size() : 0;
    // Numbered from the length of the list: with two pictures present the new one is "Picture 3".
    const std::string judul = "Picture " + std::to_string(n + 1);
    Json gambar{{"title", judul}, {"png", png->toBase64().toStdString()}};
    // A picture after which no save could write the project is not added, and the project is
    // left as it was (a list the project lacked is not left behind empty).
    std::optional<std::string> besar;
    if (daftar) {
        // The picture is put in only to measure the project with it, then moved out again before
        // any decision. The undo step recorded below must hold the project without the picture,
        // and moving avoids copying the long text.
        daftar->push_back(std::move(gambar));
        besar = project::tolak_terlalu_besar(project, Json::object());
        gambar = std::move(daftar->back());
        daftar->erase(daftar->end() - 1);
    } else {
        // Without a list the new member is tested beside the project, which stays unchanged.
        besar = project::tolak_anggota(project, project, "pictures", Json::array({gambar}));
    }
    if (besar) {
        status_message->setText(QString::fromStdString(*besar));
        return besar;
    }
    // Recorded before the picture goes in, so that undo returns to the project without it.
    catat_undo();
    if (daftar) daftar->push_back(std::move(gambar));
    else project["pictures"] = Json::array({std::move(gambar)});
    refresh_state();
    status_message->setText(QString::fromStdString("Picture " + std::to_string(n + 1) +
                                                   " added to the report (Report Builder lists the pictures)."));
    return std::nullopt;
}

// ---- grid and force diagrams

std::pair<double, double> MainWindow::_grid_m() const {
    // Kept in a local because nilai returns references into it.
    const Json ds = atur_gambar(project);
    const double gx = angka_atau(nilai(ds, "grid"), 1.0);
    const double gz = angka_atau(nilai(ds, "grid_z"), 1.0);
    // The lower bound keeps a stored zero or negative step from reaching the grid: 0 becomes
    // 0.001.
    return {std::max(gx, 0.001), std::max(gz, 0.001)};
}

void MainWindow::_atur_grid() {
    const auto [gx, gz] = _grid_m();
    const bool tampil = project::benar(nilai(atur_gambar(project), "show_grid"));
    // A step of 0 stands for a hidden grid; the vertical step is set in either case.
    view->_grid_step = tampil ? gx * CanvasView::PX_PER_M : 0.0;
    // The vertical step grows with the height multiplier, as the drawing does: a step of 0.5 at
    // multiplier 2 covers the same pixels as 1 at multiplier 1.
    view->_grid_step_y = gz * CanvasView::PX_PER_M * view->hm;
    view->viewport()->update();
}

// Called with a value it sets the switch; called without one it takes the state of the menu entry,
// which has already changed when its action arrives.
void MainWindow::toggle_reinf_forces(std::optional<bool> on) {
    Json ds = atur_gambar(project);
    if (_tolak_sibuk()) {
        // The menu entry has already flipped its check mark: it shows the project again.
        act_gaya->setChecked(project::benar(nilai(ds, "reinf_forces")));
        return;
    }
    const bool minta = on.value_or(act_gaya->isChecked());
    // Asking for the state already stored changes nothing and leaves no undo step.
    if (project::benar(nilai(ds, "reinf_forces")) != minta) {
        // The whole project is copied before the change: it is put back when the size check
        // refuses, and becomes the undo step otherwise.
        Json sebelum = project;
        ds["reinf_forces"] = minta;
        project["drawing"] = std::move(ds);
        // The first drawing setting brings the whole drawing record: held to the size rule
        // of every edit.
        if (const std::optional<std::string> besar = project::tolak_terlalu_besar(project, sebelum)) {
            project = std::move(sebelum);
            // The stored value differed from the wish, so its opposite is the state the project
            // has again.
            act_gaya->setChecked(!minta);
            status_message->setText(QString::fromStdString(*besar));
            return;
        }
        catat_undo(sebelum);
        refresh_state();
        draw_project(project);
    }
    // Needed for a call with an explicit value, where the menu entry has not changed by itself.
    act_gaya->setChecked(minta);
}

// ---- drawing settings

void MainWindow::drawing_settings() {
    if (_tolak_sibuk()) return;
    DialogGambar d(this);
    const int r = d.exec();
    // Runs after Cancel as well as OK, because the controls have already written into the project
    // and someone has to keep or withdraw that.
    d.selesai(r == QDialog::Accepted);
}

// Builds the controls, fills them from the stored settings and only then connects them. The order
// matters: a control connected earlier would write to the project while being filled.
DialogGambar::DialogGambar(MainWindow* win) : QDialog(win), win_(win) {
    // The project as it was on opening, used on closing to detect a change, to restore and as the
    // undo step.
    sebelum = win->project;
    ds = atur_gambar(win->project);
    setWindowTitle(QStringLiteral("Drawing Settings"));
    setObjectName("DialogBody");

    const std::string sistem = sistem_proyek(win->project);
    // Turns stored lengths into the unit shown: values are multiplied by it for display and
    // divided by it when written back.
    const double f = project::factor(sistem, "length");
    const QString satuan = QString::fromStdString(project::u(sistem, "length"));

    auto* lay = new QVBoxLayout(this);
    auto* kisi = new QGridLayout;
    kisi->setHorizontalSpacing(10);
    lay->addLayout(kisi);

    std::map<std::string, QCheckBox*> kotak;
    // Each box is kept in cek with its settings key, so filling, connecting and resetting can run
    // over one list. A new setting of this kind needs only an entry in one of the calls below.
    auto grup = [&](const QString& judul, int baris, int kolom,
                    std::initializer_list<std::pair<const char*, const char*>> isi, bool gaya = false) {
        auto* g = new QGroupBox(judul);
        auto* v = new QVBoxLayout(g);
        for (const auto& [k, label] : isi) {
            auto* c = new QCheckBox(QString::fromUtf8(label));
            v->addWidget(c);
            cek.emplace_back(k, c);
        }
        // Only the reinforcement group asks for the style list. The code below uses cb_gaya
        // without a check, so one group has to create it.
        if (gaya) {
            cb_gaya = new QComboBox;
            // The key travels as item data beside the visible label; later code looks up and
            // stores the key, so labels can change freely.
            for (const auto& g2 : GAYA_GAYA)
                cb_gaya->addItem(QString::fromUtf8(g2.label.data(), static_cast<int>(g2.label.size())),
                                 QString::fromUtf8(g2.kunci.data(), static_cast<int>(g2.kunci.size())));
            cb_gaya->setToolTip(QStringLiteral("Diagram style."));
            v->addWidget(cb_gaya);
        }
        v->addStretch();
        kisi->addWidget(g, baris, kolom);
    };
    grup(QStringLiteral("Soils"), 0, 0, {{"hatch", "Hatch"}, {"soil_names", "Soil names"}});
    grup(QStringLiteral("Interfaces"), 0, 1,
         {{"points", "Points"}, {"coords", "Coordinates of points"}, {"interface_numbers", "Interface numbers"}});
    grup(QStringLiteral("Reinforcement"), 1, 0,
         {{"reinf_numbers", "Numbers (A, N, G, P)"}, {"reinf_forces", "Force diagrams after analysis"}}, true);
    grup(QStringLiteral("Surcharge"), 1, 1, {{"load_values", "Values"}});
    grup(QStringLiteral("Grid and snap"), 2, 0, {{"show_grid", "Show grid"}, {"snap", "Snap (hold Ctrl to switch it)"}});
    grup(QStringLiteral("Pictures"), 2, 1, {{"legend", "Soil legend"}});
    for (auto& [k, c] : cek) {
        if (k == "legend") c->setToolTip(QStringLiteral("Copy View and report pictures get a legend of the soils."));
        if (k == "reinf_forces")
            c->setToolTip(QStringLiteral(
                "Force each element carries along its length, with the value where the slip surface crosses it (the "
                "force used by the analysis); piles: shear T."));
    }

    auto* ukuran = new QGroupBox(QStringLiteral("Sizes"));
    auto* uk = new QGridLayout(ukuran);
    uk->setHorizontalSpacing(8);
    // One row of the size table. Limits and step apply to the number shown, after the scale: at a
    // factor of 2 a stored 1.0 appears as 2.0, and that 2.0 is held to the range. A scale of 1.0
    // marks a value without a unit.
    struct Baris {
        const char* kunci;
        QString label;
        double lo, hi, langkah;
        int desimal;
        double skala;
        const char* tip;
    };
    const Baris baris[] = {
        {"grid", QStringLiteral("Grid step x [") + satuan + QStringLiteral("]:"), 0.1, 50.0, 0.5, 2, f,
         "Vertical grid lines; graphical input snaps to them."},
        {"grid_z", QStringLiteral("Grid step z [") + satuan + QStringLiteral("]:"), 0.1, 50.0, 0.5, 2, f,
         "Horizontal grid lines."},
        {"text_size", QStringLiteral("Text size multiplier:"), 0.5, 3.0, 0.1, 1, 1.0, nullptr},
    };
    int r = 0;
    for (const Baris& b : baris) {
        auto* l = new QLabel(b.label);
        l->setObjectName("FieldLabel");
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* s = new QDoubleSpinBox;
        s->setRange(b.lo, b.hi);
        s->setSingleStep(b.langkah);
        s->setDecimals(b.desimal);
        if (b.tip) s->setToolTip(QString::fromUtf8(b.tip));
        uk->addWidget(l, r, 0);
        uk->addWidget(s, r, 1);
        spin.emplace_back(b.kunci, s, b.skala, b.desimal);
        ++r;
    }
    uk->setColumnStretch(2, 1);
    kisi->addWidget(ukuran, 3, 0, 1, 2);

    lay->addWidget(caption(QStringLiteral(
        "The height multiplier is under View \u25b8 Height multiplier. Report pictures use these settings.")));
    auto* bawah = new QHBoxLayout;
    auto* tombol_bawaan = new QPushButton(QStringLiteral("Default settings"));
    bawah->addWidget(tombol_bawaan);
    bawah->addStretch();
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    bawah->addWidget(bb);
    lay->addLayout(bawah);
    QObject::connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QObject::connect(tombol_bawaan, &QPushButton::clicked, this, [this] { bawaan(); });

    // Every control shows its state before it is listened to: opening writes nothing.
    for (auto& [k, c] : cek) c->setChecked(project::benar(nilai(ds, k)));
    // The box rounds to its decimals, but nothing is connected yet: at factor 1 a stored 1.236
    // shows as 1.24 while ds keeps 1.236 until the user changes it.
    for (auto& [k, s, skala, desimal] : spin) s->setValue(angka_atau(nilai(ds, k), 0.0) * skala);
    const Json& gaya = nilai(ds, "reinf_force_style");
    // An unknown or missing style gives -1, and the first entry is shown instead.
    const int idx = gaya.is_string() ? cb_gaya->findData(QString::fromStdString(gaya.get<std::string>())) : -1;
    cb_gaya->setCurrentIndex(idx < 0 ? 0 : idx);

    for (auto& [k, c] : cek) {
        // The handler needs a key of its own, since k refers to the list entry of this loop pass.
        const std::string kunci = k;
        QObject::connect(c, &QCheckBox::toggled, this, [this, kunci](bool on) {
            ds[kunci] = on;
            terap();
        });
    }
    QObject::connect(cb_gaya, &QComboBox::currentIndexChanged, this, [this](int) {
        ds["reinf_force_style"] = cb_gaya->currentData().toString().toStdString();
        terap();
    });
    for (auto& [k, s, skala, desimal] : spin) {
        const std::string kunci = k;
        const double sk = skala;
        QObject::connect(s, &QDoubleSpinBox::valueChanged, this, [this, kunci, sk](double x) {
            // Back to the stored unit: 2.0 entered at a factor of 2 is kept as 1.0.
            ds[kunci] = x / sk;
            terap();
        });
    }
}

// Puts the whole record into the project and redraws as a preview. The undo step and the size
// check wait for selesai, so a series of changes becomes one step.
void DialogGambar::terap() {
    win_->project["drawing"] = ds;
    win_->draw_project(win_->project);
}

// Sets the controls, not the record: their connected handlers write the values and redraw. A
// control already at its default sends no signal. Cancel still takes the reset back.
void DialogGambar::bawaan() {
    const Json& d = GAMBAR_BAWAAN();
    for (auto& [k, c] : cek) c->setChecked(project::benar(nilai(d, k)));
    for (auto& [k, s, skala, desimal] : spin) s->setValue(angka_atau(nilai(d, k), 0.0) * skala);
    const Json& gaya = nilai(d, "reinf_force_style");
    const int idx = gaya.is_string() ? cb_gaya->findData(QString::fromStdString(gaya.get<std::string>())) : -1;
    cb_gaya->setCurrentIndex(idx < 0 ? 0 : idx);
}

void DialogGambar::selesai(bool diterima) {
    // Compares whole projects, so opening the dialog and pressing OK without a change records
    // nothing.
    const bool beda = win_->project != sebelum;
    // Settings after which no save could write the project are withdrawn, in words.
    const std::optional<std::string> besar =
        diterima && beda ? project::tolak_terlalu_besar(win_->project, sebelum) : std::nullopt;
    // Accepted changes become one undo step holding the earlier project; a cancelled or refused
    // change puts that project back.
    if (diterima && beda && !besar) win_->catat_undo(sebelum);
    else if (beda) win_->project = sebelum;
    // Done on each way out, since after a restore the canvas still shows the preview.
    win_->refresh_state();
    win_->draw_project(win_->project);
    // Comes last, so that refreshing and redrawing cannot replace the reason.
    if (besar) win_->status_message->setText(QString::fromStdString(*besar));
}

// ---- guide and About

QDialog* bangun_panduan(QWidget* parent) {
    // The dialog is returned without being run; the caller decides how to show it and when to
    // delete it.
    auto* d = new QDialog(parent);
    d->setWindowTitle(QStringLiteral("Kavreno \u00b7 Workflow Guide"));
    d->resize(670, 540);
    auto* lay = new QVBoxLayout(d);
    auto* b = new QTextBrowser;
    b->setObjectName("PanduanTeks");
    b->setHtml(QStringLiteral(
        "<h2>One slope model, one question: how safe is it?</h2><ol>"
        "<li>Set units and the verification methodology in <b>Program Options</b>.</li>"
        "<li>Draw the interfaces, rigid bodies and stage earthwork in <b>Geometry</b>; define soils in <b>Soil "
        "Parameters</b> and connect each layer in <b>Assign</b>.</li>"
        "<li>Add <b>Reinforcement</b>, <b>Loads</b> (surcharges, earthquake) and <b>Water</b>. These belong to the "
        "active construction stage (tabs above the canvas).</li>"
        "<li>Choose the slip surface, method and analysis type in <b>Analysis</b>; several analyses can be kept per "
        "stage.</li>"
        "<li>Use <b>Analysis \u2192 Check Input</b> (F8) to find missing entries.</li></ol>"
        "<p>Each dialog has its own editing draft. <b>OK</b> applies the changes; <b>Cancel</b> discards them. File "
        "\u2192 Input examples provides two starting models.</p>"
        "<p>Use <b>F9</b> to calculate (Esc stops an optimization or grid search with the best slip surface so far). "
        "Results show the factor of safety, slices, interslice forces and reinforcement forces; File \u2192 Export "
        "builds the report.</p>"));
    lay->addWidget(b);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so pressing it arrives as rejected; accepted would not
    // fire.
    QObject::connect(bb, &QDialogButtonBox::rejected, d, &QDialog::reject);
    lay->addWidget(bb);
    return d;
}

QDialog* bangun_tentang(QWidget* parent, const QString& logo) {
    auto* d = new QDialog(parent);
    d->setWindowTitle(QStringLiteral("About Kavreno"));
    d->resize(480, 240);
    auto* lay = new QVBoxLayout(d);
    lay->setContentsMargins(22, 18, 22, 18);
    try {
        // The artwork joins the layout only once its constructor has succeeded, so a failure
        // leaves no empty space in the box.
        auto* art = new VectorArt(logo, QStringLiteral("brand"));
        art->setFixedHeight(108);
        lay->addWidget(art);
    } catch (const UserError&) {
        // Without its artwork the box still says what it must.
    }
    // The version text is converted with its explicit length, so it does not have to end in a zero
    // byte.
    lay->addWidget(new QLabel(QStringLiteral("Kavreno ") + QString::fromUtf8(project::PROGRAM_VERSION.data(),
                                                                              static_cast<int>(project::PROGRAM_VERSION.size())) +
                              QStringLiteral(" \u00b7 Slope stability analysis")));
    lay->addWidget(new QLabel(QStringLiteral("Limit equilibrium methods of slices for circular and polygonal slip surfaces.")));
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(bb, &QDialogButtonBox::rejected, d, &QDialog::reject);
    lay->addWidget(bb);
    return d;
}

void MainWindow::show_help() {
    // Deleted as soon as it closes; with the parent alone as owner, each opening would leave one
    // more hidden dialog until the window goes.
    std::unique_ptr<QDialog> d(bangun_panduan(this));
    d->exec();
}

void MainWindow::show_about() {
    // Owned here for the same reason as the guide: exec returns when the box closes, and the
    // pointer then deletes it.
    std::unique_ptr<QDialog> d(bangun_tentang(this));
    d->exec();
}

// ---- painters for the command language and the reports


}  // namespace kavreno::ui
