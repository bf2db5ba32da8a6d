// Writes pictures of the example slope with reinforcement, surcharges, their labels and the
// soil legend into a folder (default build/screens), for review by eye. Not a test.
#include "project/core/proyek.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/drawing/legenda.hpp"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// Builds a fresh project at each call, so main can set the units on its copy without touching the
// next one. Assigning whole arrays replaces whatever reinforcement of that kind and surcharges the
// example carries.
Json diperkuat() {
    Json p = kavreno::project::example_project("slope");
    p["drawing"] = Json{{"reinf_numbers", true}, {"load_values", true}, {"legend", true}};
    auto& r = p["reinforcement"];
    r["anchors"] = Json::array({Json{{"x", 17.0}, {"y", 4.0}, {"length", 6.0}, {"root", 4.0}, {"angle", 15.0},
                                   {"force", 150.0}, {"spacing", 2.0}}});
    r["nails"] = Json::array({Json{{"x", 21.0}, {"y", 6.0}, {"length", 7.0}, {"angle", 10.0}},
                             Json{{"x", 13.0}, {"y", 1.5}, {"length", 6.0}, {"angle", 10.0}}});
    r["geotextiles"] = Json::array({Json{{"x1", 25.0}, {"y1", 7.0}, {"x2", 35.0}, {"y2", 7.0}, {"strength", 40}}});
    r["piles"] = Json::array({Json{{"x", 8.0}, {"length", 9.0}, {"shear", 85.5}, {"section", "circular"}, {"d", 0.8}}});
    p["loads"]["surcharges"] = Json::array(
        {Json{{"type", "strip"}, {"kind", "permanent"}, {"x1", 30.0}, {"x2", 38.0}, {"q", 20.0}},
         Json{{"type", "trapezoidal"}, {"kind", "variable"}, {"x1", 40.0}, {"x2", 48.0}, {"q", 10.0}, {"q2", 25.0}},
         Json{{"type", "concentrated"}, {"kind", "accidental"}, {"x1", 2.0}, {"q", 50.0}, {"angle", 20.0}},
         Json{{"type", "strip"}, {"kind", "variable"}, {"x1", 6.0}, {"x2", 22.0}, {"q", 8.0}}});
    return p;
}

// The image format follows from the suffix of the name. A failed save is printed and returned, not
// thrown, so the caller can go on with the other pictures.
bool tulis(const QImage& img, const QString& nama, const QString& folder) {
    const QString path = folder + "/" + nama;
    const bool ok = img.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toUtf8().constData());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, whose constructor picks the platform plugin; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/screens");
    QDir().mkpath(folder);
    bool ok = true;
    for (const char* sistem : {"SI", "US"}) {
        Json p = diperkuat();
        p["options"]["units"] = sistem;
        QGraphicsScene scene;
        gambar_proyek(scene, p);
        QGraphicsView view(&scene);
        view.setRenderHint(QPainter::Antialiasing);
        view.resize(1400, 800);
        view.show();
        for (double zoom : {0.6, 1.5, 4.0}) {
            // SI gets all three zooms and US only 1.5, four view pictures in all. The std::string
            // makes this a comparison of text, not of pointers.
            if (std::string(sistem) == "US" && zoom != 1.5) continue;
            // setTransform replaces the earlier scale, so the second pass shows 1.5 and not 0.6 x
            // 1.5 = 0.9. Centring follows, as the scroll position depends on the scale.
            view.setTransform(QTransform::fromScale(zoom, zoom));
            view.centerOn(P(18, 3));
            // Lets the pending show and layout events run before the view is grabbed.
            app.processEvents();
            // With &= one failure stays in ok while later pictures are still written. Zoom 4.0
            // prints as 4, giving elemen_SI_zoom4.png.
            ok &= tulis(view.grab().toImage(),
                        QString("elemen_%1_zoom%2.png").arg(sistem).arg(zoom), folder);
        }
        if (std::string(sistem) != "SI") continue;
        // The exported picture: the scene's items with a margin of 20, the legend strip below.
        const QRectF r = scene.itemsBoundingRect().adjusted(-20, -20, 20, 20);
        const int tinggi = tinggi_legenda(p);
        // The casts drop fractions of a pixel; the legend's height is added below the drawing.
        QImage img(static_cast<int>(r.width()), static_cast<int>(r.height()) + tinggi, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter pt(&img);
        pt.setRenderHint(QPainter::Antialiasing);
        QGraphicsScene lepas;  // a scene with no view: symbols at k = 1
        gambar_proyek(lepas, p);
        // Source and target have the same size, so one scene unit becomes one pixel.
        lepas.render(&pt, QRectF(0, 0, r.width(), r.height()), r);
        legenda_tanah(pt, p, 20, r.height());
        // Painting must be finished before the image is saved.
        pt.end();
        ok &= tulis(img, "elemen_picture_legend.png", folder);
    }
    return ok ? 0 : 1;
}
