// Renders the element editor of every kind, in a few choice states, and a sheet of all the
// element illustrations, to PNG files for review by eye (run under a virtual display).
#include "tuan_uji.hpp"

#include "project/dokumen/proyek.hpp"
#include "ui/look/gaya.hpp"
#include "ui/look/tema.hpp"
#include "ui/perkuatan_ui/dialog_elemen.hpp"
#include "ui/elemen/elemen.hpp"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace kavreno::ui;
using kavreno::project::Dok;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pasang_tampilan(&app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    TuanUji h(kavreno::project::example_project("slope"));
    auto panel = h.buka("reinforcement");
    const std::pair<const char*, const char*> kasus[] = {
        {"anchors", R"({"x":14,"y":6,"length":6,"root":4,"angle":15,"spacing":2,"force":150,"direction":"auto"})"},
        {"nails", R"({"x":14,"y":6,"length":8,"angle":15,"spacing":1.5,"strength_mode":"bar","strength":0,
          "bar_diameter":0.032,"fy":500000,"pullout_mode":"effective","pullout":0,"diameter":0.1,"bond":100,
          "head_mode":"input","head":20,"direction":"auto"})"},
        {"geotextiles", R"({"x1":4,"y1":8,"x2":12,"y2":8,"strength":40,"pullout":0,"capacity_mode":"calculate",
          "C":0.8,"anchorage":1,"fixed":1,"inclination":0.3})"},
        {"piles", R"({"x":16,"y":null,"length":12,"spacing":2,"shear":0,"section":"circular","d":0.6,"sx":0.6,
          "sy":0.6,"distribution":"table","K":0.5,"factor":1,"direction":"horizontal",
          "demand":[[1,20],[3,60],[6,90]]})"},
        {"surcharges", R"({"name":"Traffic","type":"trapezoidal","kind":"variable","x1":2,"x2":8,"q":10,"q2":20,
          "angle":0,"width":0,"length":0,"location":"terrain","z":0})"},
    };
    for (const auto& [kind, rec] : kasus) {
        DialogElemen d(*panel, kind, Dok::parse(rec), false, 1);
        d.show();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        const QString path = QDir(out).filePath(QStringLiteral("editor_%1.png").arg(QString::fromUtf8(kind)));
        if (!d.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::printf("%-12s %d x %d\n", kind, d.width(), d.height());
        d.reject();
    }
    // Every illustration on one sheet, three across.
    const auto& nama = SEMUA_ILUSTRASI();
    const int kol = 3, w = 476, hh = 136;
    QImage lembar(kol * w, static_cast<int>((nama.size() + kol - 1) / kol) * hh, QImage::Format_ARGB32);
    lembar.fill(Qt::white);
    QPainter p(&lembar);
    for (std::size_t i = 0; i < nama.size(); ++i) {
        QSvgRenderer r(QDir(QString::fromStdString(RES()) + QStringLiteral("/guides")).filePath(QString::fromStdString(nama[i]) + ".svg"));
        r.render(&p, QRectF(static_cast<int>(i % kol) * w, static_cast<int>(i / kol) * hh, w, hh));
    }
    p.end();
    lembar.save(QDir(out).filePath(QStringLiteral("guides_elements.png")));
    return 0;
}
