#include "ui/results/gambar_laporan.hpp"

#include "laporan/laporan.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/drawing/legenda.hpp"

#include <QBuffer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace kavreno::ui {

namespace {

std::optional<TataGambar> tata(const QGraphicsScene& scene, int lebar, int tinggi) {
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
    return t;
}

}  // namespace

std::optional<TataGambar> tata_gambar(const project::Dok& project, const project::Dok& hasil, int lebar, int tinggi) {
    QGraphicsScene scene;
    gambar_proyek(scene, project, hasil.is_null() ? nullptr : &hasil);
    return tata(scene, lebar, tinggi);
}

std::string gambar_png(const project::Dok& project, const project::Dok& hasil, int lebar, int tinggi) {
    QGraphicsScene scene;
    gambar_proyek(scene, project, hasil.is_null() ? nullptr : &hasil);
    const auto t = tata(scene, lebar, tinggi);
    if (!t) return {};
    const QRectF& r = t->sumber;
    const int w = t->w, h = t->h;
    const int strip = tinggi_legenda(project, 1.0);
    QImage img(w, h + strip, QImage::Format_ARGB32);
    img.fill(QColor(QStringLiteral("#FFFFFF")));
    {
        QPainter pr(&img);
        pr.setRenderHint(QPainter::Antialiasing, true);
        scene.render(&pr, QRectF(0, 0, w, h), r, Qt::KeepAspectRatio);
        legenda_tanah(pr, project, 20, h, 1.0);
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

namespace {

// The report writer of the console and the command language draws through this.
std::optional<std::string> pelukis(const project::Dok& project, const project::Dok& hasil) {
    return gambar_png(project, hasil);
}

}  // namespace

// The window program registers it at start; the Report Builder registers it too, for
// the programs that open the dialog without that start.
void daftar_gambar_laporan() { app::daftar_pelukis_gambar(&pelukis); }

}  // namespace kavreno::ui

