// Renders both kinds of the template gallery at their opening size and the coordinate
// panel over a stand-in canvas to PNG files, for review by eye.
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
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
        // The water templates on a project whose slope body is a soil polygon ("Fill" on the
        // layers Clay, Clay and Sand): the preview keeps the project's own soils.
        kavreno::project::Json q = kavreno::project::new_project();
        auto& m = q["materials"];
        m[0]["name"] = "Clay";
        kavreno::project::Json pasir = m[0], isi = m[0];
        pasir["id"] = "5a5a5a5a5a5a";
        pasir["name"] = "Sand";
        pasir["color"] = "#E3C987";
        isi["id"] = "f1f1f1f1f1f1";
        isi["name"] = "Fill";
        isi["color"] = "#9BB07A";
        m.push_back(pasir);
        m.push_back(isi);
        const kavreno::project::Json lempung = m[0]["id"];
        q["geometry"]["base"] = kavreno::project::Json{{"top", 0.0}, {"layers", {3.0, 3.0, 8.0}}};
        q["assign"] = kavreno::project::Json::array({lempung, lempung, "5a5a5a5a5a5a"});
        q["regions"] = kavreno::project::Json::array(
            {kavreno::project::Json{{"name", "Body"},
                                    {"material", "f1f1f1f1f1f1"},
                                    {"points", {{10.0, 0.0}, {18.0, 6.0}, {30.0, 6.0}, {30.0, 0.0}}}}});
        kavreno::project::susun_geometri(q);
        kavreno::project::sinkron_tahap(q);
        const kavreno::project::Json geo_q = q.at("geometry");
        GaleriTemplate g(nullptr, "air", &geo_q, &q);
        g.kartu->setCurrentRow(1);
        simpan(g, out, "gallery_water_polygon");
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
