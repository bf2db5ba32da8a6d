// Renders the window's raster pictures from their SVG sources in resources/art: the
// splash, the report logo, the application icon and the menu gutter strip.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(const QString& svg, const QString& out, int w, int h, const char* format = nullptr) {
    QSvgRenderer r(svg);
    if (!r.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(svg));
        return false;
    }
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    r.render(&p, QRectF(0, 0, w, h));
    p.end();
    if (!img.save(out, format)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavreno-render-art RESOURCES_FOLDER\n");
        return 2;
    }
    const QString res = QString::fromLocal8Bit(argv[1]);
    bool ok = render(res + "/art/splash.svg", res + "/brand/splash.png", 1240, 760);
    ok = render(res + "/brand/logo.svg", res + "/brand/logo.png", 720, 240) && ok;
    ok = render(res + "/art/app-icon.svg", res + "/brand/app-icon.ico", 128, 128, "ico") && ok;
    ok = render(res + "/art/menu_gutter.svg", res + "/images/menu_gutter.png", 28, 1) && ok;
    return ok ? 0 : 1;
}
