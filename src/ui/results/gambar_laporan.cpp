#include "ui/results/gambar_laporan.hpp"

#include "laporan/laporan.hpp"
#include "laporan/laporan_html.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/drawing/legenda.hpp"

#include <QBuffer>
#include <QAbstractGraphicsShapeItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>
#include <exception>
#include <cmath>

namespace kavreno::ui {

namespace {

std::optional<TataGambar> tata(const QGraphicsScene& scene, const project::Json& project, int lebar, int tinggi) {
    const QRectF isi = scene.itemsBoundingRect();
    if (!(isi.width() > 0) || !(isi.height() > 0)) return std::nullopt;
    TataGambar t;
    t.sumber = isi.adjusted(-20, -20, 20, 20);
    const QRectF& r = t.sumber;
    t.skala = std::min(double(lebar) / r.width(), double(tinggi) / r.height());
    // Truncated, not rounded: the picture never outgrows its box.
    t.w = static_cast<int>(r.width() * t.skala);
    t.h = static_cast<int>(r.height() * t.skala);
    if (t.w <= 0 || t.h <= 0) return std::nullopt;
    // The legend strip below the drawing, at scale 1.
    t.strip = tinggi_legenda(project);
    return t;
}


}  // namespace

std::optional<TataGambar> tata_gambar(const project::Json& project, const project::Json& hasil, int lebar, int tinggi) {
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);  // only the bounds are asked (gambar_png)
    gambar_proyek(scene, project, hasil.is_null() ? nullptr : &hasil);
    return tata(scene, project, lebar, tinggi);
}

namespace {

// The picture drawn last and its bytes, kept while a run of pictures lasts (SesiGambar).
struct Ingatan {
    std::mutex m;
    int sesi = 0;
    QImage gambar;
    std::string png;
};
Ingatan& ingatan() {
    static Ingatan i;
    return i;
}

void ingat(bool mulai) {
    Ingatan& i = ingatan();
    std::lock_guard<std::mutex> k(i.m);
    i.sesi += mulai ? 1 : -1;
    if (i.sesi <= 0) {
        i.sesi = 0;
        i.gambar = QImage();
        i.png.clear();
    }
}

std::optional<std::string> ingatan_cocok(const QImage& img) {
    Ingatan& i = ingatan();
    std::lock_guard<std::mutex> k(i.m);
    if (i.sesi == 0 || i.gambar.isNull()) return std::nullopt;
    if (i.gambar.dotsPerMeterX() != img.dotsPerMeterX() || i.gambar.dotsPerMeterY() != img.dotsPerMeterY() ||
        i.gambar.format() != img.format() || i.gambar.size() != img.size() || !(i.gambar == img))
        return std::nullopt;
    return i.png;
}

void ingatan_simpan(const QImage& img, const std::string& png) {
    Ingatan& i = ingatan();
    std::lock_guard<std::mutex> k(i.m);
    if (i.sesi == 0) return;
    i.gambar = img;
    i.png = png;
}

}  // namespace

std::string gambar_png(const project::Json& project, const project::Json& hasil, int lebar, int tinggi) {
    // Drawn once, in stacking order: no item index. The scene's tree files an item under each
    // of its cells that the item's bounds meet, and its cells grow in number with the items:
    // each of n layers or long water lines spans the model (270 MB for 1,536 layers), and a
    // soil's texture keeps the bounds of at least one grid cell of its marks (0.9 GB and 3 s
    // for a base box with 4,000 small soil polygons).
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    gambar_proyek(scene, project, hasil.is_null() ? nullptr : &hasil);
    const auto t = tata(scene, project, lebar, tinggi);
    if (!t) return {};
    const QRectF& r = t->sumber;
    const int w = t->w, h = t->h;
    QImage img(w, h + t->strip, QImage::Format_ARGB32);
    img.fill(QColor(QStringLiteral("#FFFFFF")));
    {
        // The scene's item lists are brought up to date here, by the thread that owns its
        // timer; the drawing thread then only reads them.
        (void)scene.items(r);
        lukis_di_pool([&] {
            QPainter pr(&img);
            pr.setRenderHint(QPainter::Antialiasing, true);
            scene.render(&pr, QRectF(0, 0, w, h), r, Qt::KeepAspectRatio);
        });
    }
    {
        QPainter pr(&img);
        pr.setRenderHint(QPainter::Antialiasing, true);
        legenda_tanah(pr, project, 20, h, 1.0);
    }
    // Encoding costs far more than drawing: a picture equal to the last one, pixel for pixel
    // and in its density, has the same bytes.
    if (std::optional<std::string> sama = ingatan_cocok(img)) return *sama;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    std::string png(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ingatan_simpan(img, png);
    return png;
}

namespace {

// The report writer of the console and the command language draws through this. A project
// the drawing cannot read (a section the input checks refuse) gets its report without the
// picture, which the report says, as the canvas shows such a project empty, rather than no
// report at all.
std::optional<std::string> pelukis(const project::Json& project, const project::Json& hasil) {
    try {
        return gambar_png(project, hasil);
    } catch (...) {
        if (!galat_gambar(std::current_exception())) throw;
        return std::string();
    }
}

}  // namespace

// The window program registers it at start; the Report Builder registers it too, for
// the programs that open the dialog without that start.
void daftar_gambar_laporan() {
    app::daftar_pelukis_gambar(&pelukis);
    app::daftar_ingat_gambar(&ingat);
}

}  // namespace kavreno::ui

