#include "dasar/errors.hpp"
#include "ui/look/artwork.hpp"
#include "ui/look/gaya.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <string>

using namespace kavreno::ui;

namespace {

QString res(const QString& rel) { return QDir(QString::fromStdString(RES())).filePath(rel); }

// A drawing written into the resource root for one test (same text every time, so runs
// side by side do not disturb each other).
void tulis_svg(const QString& rel, const QByteArray& text) {
    QDir().mkpath(QFileInfo(res(rel)).path());
    QSaveFile f(res(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    ASSERT_TRUE(f.commit());
}

QImage gambar(const QIcon& icon, int size) {
    const QList<QSize> sizes = icon.availableSizes();
    return icon.pixmap(QSize(size, size), 2.0).toImage();
}

bool sama_warna(QRgb a, const char* hex) { return QColor(a).name().compare(QString(hex), Qt::CaseInsensitive) == 0; }

}  // namespace

TEST(Icons, CacheAndColours) {
    QIcon blue = load_icon("info", "#1366B0", 18);
    QIcon dark = load_icon("info", "#2C2C2C", 18);
    EXPECT_EQ(load_icon("info", "#1366B0", 18).cacheKey(), blue.cacheKey());
    EXPECT_NE(blue.cacheKey(), dark.cacheKey());
    // The stroke of "info" takes the colour asked for: find an opaque pixel of each.
    auto opaque = [](const QImage& img, QColor& c) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255) return c = QColor(img.pixel(x, y)), true;
        return false;
    };
    QColor cb, cd;
    ASSERT_TRUE(opaque(gambar(blue, 18), cb));
    ASSERT_TRUE(opaque(gambar(dark, 18), cd));
    EXPECT_EQ(cb.name(), "#1366b0");
    EXPECT_EQ(cd.name(), "#2c2c2c");
}

TEST(Icons, CrosshairDefaultSize) {
    QIcon i = load_icon("crosshair", "#2C2C2C", 16);
    EXPECT_EQ(load_icon("crosshair", QStringLiteral("#2C2C2C"), 16).cacheKey(), i.cacheKey());
    QPixmap pm = i.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(pm.size(), QSize(32, 32));
    EXPECT_EQ(pm.devicePixelRatio(), 2.0);
}

TEST(Icons, WhiteMaskAndOwnColours) {
    // check-dark is drawn in its own colour: asked for in blue it keeps it, in white it
    // becomes a white silhouette; each white notation is a cache entry of its own.
    QImage own = gambar(load_icon("check-dark", "#1366B0", 16), 16);
    QImage w1 = gambar(load_icon("check-dark", "#FFFFFF", 16), 16);
    QIcon w2 = load_icon("check-dark", "white", 16);
    EXPECT_NE(w2.cacheKey(), load_icon("check-dark", "#ffffff", 16).cacheKey());
    bool any = false;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            if (qAlpha(own.pixel(x, y)) != 255) continue;
            any = true;
            EXPECT_TRUE(sama_warna(own.pixel(x, y), "#25303A"));
            EXPECT_TRUE(sama_warna(w1.pixel(x, y), "#FFFFFF"));
        }
    EXPECT_TRUE(any);
}

TEST(Icons, MissingFileGivesCachedEmptyIcon) {
    const QString name = "no-such-icon-yet";
    QFile::remove(QString::fromStdString(ICON_DIR_URL()) + "/" + name + ".svg");
    QIcon a = load_icon(name);
    EXPECT_TRUE(a.isNull());
    tulis_svg("icons/ui/" + name + ".svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect width='24' height='24'/></svg>");
    EXPECT_TRUE(load_icon(name).isNull());  // the key keeps its answer
    QFile::remove(res("icons/ui/" + name + ".svg"));
}

TEST(Artwork, ScalesIntoTheWidgetKeepingProportions) {
    tulis_svg("test-art/wide.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='100' viewBox='0 0 400 100'>"
              "<rect x='0' y='0' width='400' height='100' fill='#FF0000'/></svg>");
    VectorArt art("wide", "test-art");
    art.resize(206, 106);
    QImage img(206, 106, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    art.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    // The drawing fills 200 x 50 at (3, 28): probe inside, and just outside each edge.
    EXPECT_TRUE(sama_warna(img.pixel(4, 29), "#FF0000"));
    EXPECT_TRUE(sama_warna(img.pixel(201, 76), "#FF0000"));
    EXPECT_EQ(qAlpha(img.pixel(100, 26)), 0);
    EXPECT_EQ(qAlpha(img.pixel(100, 79)), 0);
    EXPECT_EQ(qAlpha(img.pixel(1, 50)), 0);
    EXPECT_EQ(qAlpha(img.pixel(204, 50)), 0);
    EXPECT_EQ(art.sizeHint(), QSize(400, 100));
    EXPECT_EQ(art.minimumSize(), QSize(100, 80));
    EXPECT_EQ(art.accessibleName(), "wide");
}

TEST(Artwork, SizeHintCapsAndRounding) {
    struct Fall {
        const char* vb;
        QSize want;
    } const faelle[] = {{"0 0 800 300", {500, 170}}, {"0 0 400 120", {400, 120}},
                        {"0 0 120.5 50", {120, 50}}, {"0 0 121.5 50", {122, 50}}};
    for (const Fall& f : faelle) {
        QByteArray t = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + QByteArray(f.vb) +
                       "'><rect width='10' height='10'/></svg>";
        const QString name = QString("vb-%1").arg(QString(f.vb).replace(' ', '_'));
        tulis_svg("test-art/" + name + ".svg", t);
        VectorArt art(name, "test-art");
        EXPECT_EQ(art.sizeHint(), f.want) << f.vb;
    }
}

TEST(Artwork, MissingArtworkKeepsTheFormerOne) {
    VectorArt art("pile-linear-parallel");
    EXPECT_EQ(art.accessibleName(), "pile linear parallel");
    const std::string path = QDir::toNativeSeparators(res("guides/no-such-art.svg")).toStdString();
    try {
        art.set_artwork("no-such-art");
        FAIL();
    } catch (const kavreno::UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Missing or invalid artwork: " + path);
    }
    EXPECT_EQ(art.artwork_name(), "pile-linear-parallel");
    EXPECT_EQ(art.accessibleName(), "pile linear parallel");
    EXPECT_THROW(VectorArt("no-such-art"), kavreno::UserError);
}

// Every picture the window names is in the folder beside the program and compiled in.
TEST(Artwork, EveryNamedResourceLoads) {
    const char* icons[] = {"file-plus", "folder-open", "save", "file-text", "undo-2", "redo-2", "zoom-in",
                           "zoom-out", "maximize", "cuboid", "clipboard-list", "shield-check", "play",
                           "batch-analysis", "chart-spline", "info", "settings", "layers", "spline",
                           "flask-conical", "square-stack", "anchor", "weight", "waves", "crosshair"};
    for (const char* n : icons) {
        EXPECT_FALSE(load_icon(n, "#25303A", 18).isNull()) << n;
        EXPECT_TRUE(QFile::exists(QString(":/kavreno/icons/ui/") + n + ".svg")) << n;
    }
    for (const char* n : {"chevron-down", "chevron-down-faint", "check-dark"})
        EXPECT_TRUE(QSvgRenderer(res(QString("icons/ui/") + n + ".svg")).isValid()) << n;
    EXPECT_EQ(QDir(res("icons/ui")).entryList({"*.svg"}).size(), 28);
    QStringList guides = {"anchor", "nail", "nail-free"};
    for (QString g : {"geotextile", "geotextile-fixed"}) guides << g << g + "-tangent";
    for (QString p : {"linear", "table", "constant"}) guides << "pile-" + p << "pile-" + p + "-parallel";
    for (QString s : {"trapezoid", "concentrated", "line", "strip"}) guides << "surcharge-" + s << "surcharge-" + s + "-soil";
    guides << "options-driven" << "section-geometry" << "capacity-compression" << "transfer-curves" << "soil-movement"
           << "transfer-modifiers" << "load-test" << "tip-closed" << "output-depths" << "factors-nominal";
    for (QString a : {"compression", "uplift"})
        for (QString b : {"load", "movement"}) guides << "loading-" + a + "-" + b;
    EXPECT_EQ(guides.size(), 35);
    for (const QString& g : guides) EXPECT_NO_THROW(VectorArt a(g)) << g.toStdString();
    QStringList ill = {"quake", "quake-alpha", "quake-psi"};
    for (QString w : {"none", "gwt", "ru", "drawdown", "suction", "isolines"}) ill << "water-" + w;
    for (const QString& i : ill) EXPECT_NO_THROW(VectorArt a(i, "illustrations")) << i.toStdString();
    EXPECT_NO_THROW(VectorArt a("logo", "brand"));
    EXPECT_FALSE(app_icon().isNull());
    QImage splash(res("brand/splash.png")), logo(res("brand/logo.png")), gutter(res("images/menu_gutter.png"));
    EXPECT_FALSE(splash.isNull());
    EXPECT_FALSE(logo.isNull());
    EXPECT_EQ(gutter.size(), QSize(28, 1));
    EXPECT_TRUE(QFile::exists(":/kavreno/brand/splash.png"));
}
