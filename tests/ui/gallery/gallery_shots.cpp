// Renders both kinds of the template gallery at their opening size and the coordinate
// panel over a stand-in canvas to PNG files, for review by eye.
#include "project/core/proyek.hpp"
#include "ui/gallery/galeri.hpp"
#include "ui/gallery/panel_koordinat.hpp"
#include "ui/look/tema.hpp"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QThread>

#include <cstdio>

using namespace kavreno::ui;

namespace {

void simpan(QWidget& w, const QString& dir, const QString& nama) {
    w.show();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(30);
    }
    const QString path = QDir(dir).filePath(nama + ".png");
    if (!w.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else std::printf("%s %dx%d\n", qPrintable(path), w.width(), w.height());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pasang_tampilan(&app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const kavreno::project::Json p = kavreno::project::example_project("slope");
    const kavreno::project::Json geo = p.at("geometry");
    {
        GaleriTemplate g(nullptr, "geometri", &geo, &p);
        simpan(g, out, "gallery_geometry");
        g.kartu->setCurrentRow(1);
        simpan(g, out, "gallery_geometry_benched");
    }
    {
        GaleriTemplate g(nullptr, "air", &geo, &p);
        simpan(g, out, "gallery_water");
        g.kartu->setCurrentRow(3);
        simpan(g, out, "gallery_water_front");
    }
    {
        QWidget kanvas;
        kanvas.resize(700, 500);
        PanelKoordinat panel(&kanvas);
        panel.tampil("Interface 2", {{0, 0}, {10.5, -1.25}, {25, 3.75}, {512345.67, 1000000.2}}, 1.0, "m",
                     std::nullopt, std::nullopt, "Click on the canvas to add points; Enter finishes.", true);
        panel.move(kanvas.width() - panel.width() - 10, 10);
        simpan(kanvas, out, "coordinate_panel");
    }
    return 0;
}
