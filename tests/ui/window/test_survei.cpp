// A surveyed section in the window: soil names only where they fit inside their parts, a
// change that alters nothing drawn keeps the drawing, and the status bar says that a file is
// being opened while it is.
#include "project/core/berkas_proyek.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/hitung/hitung.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/window/main_window.hpp"
#include "kotak_uji.hpp"
#include "ui/uji_jendela.hpp"
#include "ui/rata_titik.hpp"

#include <QApplication>
#include <QEvent>
#include <QWheelEvent>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

struct NamaTanah {
    int bagian = 0;     // soil parts drawn
    std::vector<QRectF> label;  // the soil names' halos, in viewport pixels
};

// The soil parts and soil names of the window's drawing as the fitted view shows them.
NamaTanah nama_tanah(MainWindow& w) {
    std::set<QString> nama;
    for (const Json& m : w.proyek_terbuka()["materials"]) nama.insert(QString::fromStdString(m["name"].get<std::string>()));
    CanvasView* v = intip(w).view;
    NamaTanah n;
    for (QGraphicsItem* it : intip(w).scene->items()) {
        auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(it);
        if (t == nullptr || t->zValue() != 21 || !nama.count(t->toPlainText())) continue;
        const QRectF r = t->boundingRect();
        const QRectF halo = t->deviceTransform(v->viewportTransform()).mapRect(r.adjusted(1.0, 3.0, -1.0, -3.0));
        n.label.push_back(halo);
    }
    for (QGraphicsItem* it : intip(w).scene->items()) {
        auto* s = qgraphicsitem_cast<QGraphicsPathItem*>(it);
        if (s == nullptr || s->zValue() != 0 || s->pen().color() != QColor("#A39E93")) continue;
        ++n.bagian;
    }
    return n;
}

void pasang_layar(MainWindow& w, int lebar, int tinggi) {
    w.resize(lebar, tinggi);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// How many pairs of the soil names overlap on the screen.
int tumpang(const std::vector<QRectF>& label) {
    int n = 0;
    for (std::size_t i = 0; i < label.size(); ++i)
        for (std::size_t j = i + 1; j < label.size(); ++j) n += label[i].intersects(label[j]) ? 1 : 0;
    return n;
}

// Whether the image is the white of a name's halo all around p (every channel of every pixel
// within 1 px at least the halo's 185 of 255 of white over the darkest colour).
bool di_bawah_halo(const QImage& img, QPoint p) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = img.pixelColor(p + QPoint(dx, dy));
            if (std::min({c.red(), c.green(), c.blue()}) < 180) return false;
        }
    return true;
}

}  // namespace

// The survey's ground line cuts the fill under it into thousands of slivers. A soil's name
// is written only where its halo lies inside its part, so the few names drawn stand inside
// their soils and the ground line stays in sight all along the view.
TEST(Survei, SoilNamesStandInsideTheirPartsAndLeaveTheGroundLineSeen) {
    KotakTercatat kotak;
    for (const auto& [lebar, tinggi] : {std::pair{1600, 1000}, std::pair{1024, 700}}) {
        MainWindow w;
        pasang_layar(w, lebar, tinggi);
        w.open_project(KAVRENO_SURVEI);
        QTest::qWait(20);
        CanvasView* v = intip(w).view;
        const NamaTanah n = nama_tanah(w);
        EXPECT_GT(n.bagian, 1000) << "the survey no longer cuts its fill into slivers";
        EXPECT_GE(n.label.size(), 1u) << lebar;
        // Each name's halo, taken back from the screen into the drawing, lies inside the
        // part whose vertex mean is the name's corner.
        std::vector<const QGraphicsPathItem*> bagian;
        const QGraphicsPathItem* tanah = nullptr;  // the ground line
        for (QGraphicsItem* it : intip(w).scene->items()) {
            auto* s = qgraphicsitem_cast<QGraphicsPathItem*>(it);
            if (s == nullptr) continue;
            if (s->zValue() == 0 && s->pen().color() == QColor("#A39E93")) bagian.push_back(s);
            if (s->zValue() == 4 && s->pen().color() == QColor("#2F3B45") && s->pen().widthF() == 2.0) tanah = s;
        }
        const QTransform ke_gambar = v->viewportTransform().inverted();
        for (QGraphicsItem* it : intip(w).scene->items()) {
            auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(it);
            if (t == nullptr || t->zValue() != 21) continue;
            const QRectF halo = ke_gambar.mapRect(
                t->deviceTransform(v->viewportTransform()).mapRect(t->boundingRect().adjusted(1.0, 3.0, -1.0, -3.0)));
            const auto milik = std::find_if(bagian.begin(), bagian.end(), [&](const QGraphicsPathItem* b) {
                const QPointF r = rata_titik(*b);
                return std::abs(r.x() - t->pos().x()) < 1e-9 && std::abs(r.y() - t->pos().y()) < 1e-9;
            });
            ASSERT_NE(milik, bagian.end()) << t->toPlainText().toStdString();
            EXPECT_TRUE((*milik)->path().contains(halo))
                << lebar << ": " << t->toPlainText().toStdString() << " at " << t->pos().x() << ", " << t->pos().y();
        }
        // The ground line between the rulers: no point of it lies under a name's white halo.
        ASSERT_NE(tanah, nullptr);
        const QImage img = v->viewport()->grab().toImage();
        const QRect dalam = v->viewport()->rect().adjusted(RULER_LEFT + 2, RULER_TOP + 2, -2, -2);
        int dilihat = 0, tertutup = 0;
        const QPainterPath& garis = tanah->path();
        for (int i = 0; i < garis.elementCount(); ++i) {
            const QPoint s = v->mapFromScene(QPointF(garis.elementAt(i)));
            if (!dalam.contains(s)) continue;
            ++dilihat;
            if (di_bawah_halo(img, s)) ++tertutup;
        }
        EXPECT_GT(dilihat, 1000) << lebar;
        EXPECT_EQ(tertutup, 0) << lebar << " of " << dilihat;
    }
    EXPECT_TRUE(kotak.kotak.empty());
}

// An ordinary section keeps a name in every soil part, in both bundled examples and after
// the fill is cut in two by an excavation.
TEST(Survei, OrdinarySoilsKeepTheirNames) {
    KotakTercatat kotak;
    Json galian = kavreno::project::example_project("slope");
    galian["earthwork"] = Json{{"items", Json::array({Json{{"type", "cut"}, {"points", Json::array({Json::array({2.0, 0.0}),
                                                                                  Json::array({3.0, -4.0}),
                                                                                  Json::array({6.0, -4.0}),
                                                                                  Json::array({7.0, 0.0})})}}})}};
    for (const Json& p : {kavreno::project::example_project("slope"), kavreno::project::example_project("water"), galian}) {
        for (const auto& [lebar, tinggi] : {std::pair{1600, 1000}, std::pair{1024, 700}}) {
            MainWindow w(&p);
            pasang_layar(w, lebar, tinggi);
            intip(w).refresh(true);
            intip(w).view->fit_now();
            const NamaTanah n = nama_tanah(w);
            EXPECT_GE(n.bagian, 2);
            EXPECT_EQ(static_cast<int>(n.label.size()), n.bagian);
            EXPECT_EQ(tumpang(n.label), 0);
        }
    }
    EXPECT_TRUE(kotak.kotak.empty());
}

// Where a soil's name fits depends on the view that shows the whole drawing: fitted again in
// a view of the same size the drawing is kept, in a resized one it is drawn anew.
TEST(Survei, AResizedViewPlacesTheNamesAnew) {
    const Json p = kavreno::project::example_project("slope");
    MainWindow w(&p);
    pasang_layar(w, 1024, 700);
    QTest::qWait(20);
    w.fit_drawing();  // as the program does once its window is shown
    const std::uint64_t awal = intip(w)._bangun_gambar;
    w.fit_drawing();
    EXPECT_EQ(intip(w)._bangun_gambar, awal);
    w.resize(1600, 1000);
    QTest::qWait(20);
    w.fit_drawing();
    EXPECT_NE(intip(w)._bangun_gambar, awal);
    const std::uint64_t besar = intip(w)._bangun_gambar;
    w.fit_drawing();
    EXPECT_EQ(intip(w)._bangun_gambar, besar);
}

// A name changes nothing drawn: the scene and its items stay. A drawing setting, the units
// and a cleared result do change the picture, and it is drawn anew.
TEST(Survei, OnlyADrawnChangeRebuildsTheScene) {
    KotakTercatat kotak;
    const Json p = kavreno::project::example_project("slope");
    MainWindow w(&p);
    struct Fall {
        const char* perintah;
        bool hasil;      // a result shown before the change
        bool dibangun;   // the drawing rebuilt
    };
    for (const Fall& f : {Fall{"set info.name Dam east", false, false}, Fall{"set info.name Dam west", true, true},
                          Fall{"set drawing.hatch false", false, true}, Fall{"set options.units US", false, true},
                          Fall{"set info.name Dam north", false, false}}) {
        if (f.hasil) {
            intip(w).result = kavreno::project::run(w.proyek_terbuka());
            intip(w).refresh();
        }
        const std::uint64_t sebelum = intip(w)._bangun_gambar;
        const QList<QGraphicsItem*> item = intip(w).scene->items();
        const Json r = intip(w)._mcp_alat("kavreno_command", Json{{"command", f.perintah}}, 0);
        ASSERT_TRUE(r.value("ok", false)) << f.perintah << ": " << r.dump();
        EXPECT_EQ(intip(w)._bangun_gambar != sebelum, f.dibangun) << f.perintah;
        if (!f.dibangun) {
            EXPECT_EQ(intip(w).scene->items(), item) << f.perintah;
        }
        EXPECT_FALSE(intip(w).result.has_value()) << f.perintah;
    }
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("*Dam north \u2014 Kavreno"));
    // The drawing kept is the project's own: the same as drawn anew.
    const qsizetype n = intip(w).scene->items().size();
    w.draw_project(w.proyek_terbuka());
    EXPECT_EQ(intip(w).scene->items().size(), n);
    EXPECT_TRUE(kotak.kotak.empty());
}

// While the file is read and drawn the status bar says so on the screen, and commands are
// refused; then the window is ready.
TEST(Survei, StatusSaysTheFileIsOpening) {
    KotakTercatat kotak;
    QTemporaryDir dir;
    const std::string path = dir.filePath("dam.kvrno").toStdString();
    kavreno::project::save_project(kavreno::project::example_project("water"), path);
    MainWindow w;
    pasang_layar(w, 1024, 700);
    struct Lukisan : QObject {
        MainWindow* w = nullptr;
        std::vector<std::pair<QString, std::string>> dilukis;  // text and refusal of each painting
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                dilukis.emplace_back(static_cast<QLabel*>(o)->text(), intip(*w).sibuk().value_or(""));
            return false;
        }
    } lukisan;
    lukisan.w = &w;
    intip(w).status_message->installEventFilter(&lukisan);
    w.open_project(path);
    intip(w).status_message->removeEventFilter(&lukisan);
    ASSERT_FALSE(lukisan.dilukis.empty());
    EXPECT_EQ(lukisan.dilukis.front().first, QString::fromUtf8("Opening dam.kvrno\u2026"));
    EXPECT_EQ(lukisan.dilukis.front().second, "A project is being opened; wait for it to finish.");
    EXPECT_EQ(intip(w).status_message->text(), "Ready");
    EXPECT_FALSE(intip(w).sibuk().has_value());

    // A file that cannot be read leaves the status as it was.
    intip(w).status_message->setText("Saved dam.kvrno");
    EXPECT_ANY_THROW(w.open_project(dir.filePath("missing.kvrno").toStdString()));
    EXPECT_EQ(intip(w).status_message->text(), "Saved dam.kvrno");
    EXPECT_FALSE(intip(w).sibuk().has_value());
    EXPECT_TRUE(kotak.kotak.empty());
}

// While a file is read the window keeps the project it shows, under its own title, and the
// status bar says what is being opened. When it returns the new drawing is already fitted,
// so no frame shows it at the old zoom.
TEST(Survei, TitleAndCanvasWhileOpening) {
    KotakTercatat kotak;
    QTemporaryDir dir;
    const std::string path = dir.filePath("dam.kvrno").toStdString();
    Json dam = kavreno::project::example_project("water");
    dam["geometry"]["x_min"] = -400.0;  // an extent unlike the new project's
    kavreno::project::save_project(dam, path);
    MainWindow w;
    pasang_layar(w, 1024, 700);
    ASSERT_EQ(w.windowTitle(), QString::fromUtf8("Untitled \u2014 Kavreno"));
    struct Lukisan : QObject {
        MainWindow* w = nullptr;
        std::vector<std::pair<QString, qsizetype>> dilukis;  // title and items drawn at each painting
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) dilukis.emplace_back(w->windowTitle(), intip(*w).scene->items().size());
            return false;
        }
    } lukisan;
    lukisan.w = &w;
    const qsizetype lama = intip(w).scene->items().size();
    ASSERT_GT(lama, 0);
    intip(w).status_message->installEventFilter(&lukisan);
    w.open_project(path);
    intip(w).status_message->removeEventFilter(&lukisan);
    ASSERT_FALSE(lukisan.dilukis.empty());
    EXPECT_EQ(lukisan.dilukis.front().first, QString::fromUtf8("Untitled \u2014 Kavreno"));
    EXPECT_EQ(lukisan.dilukis.front().second, lama);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("dam.kvrno \u2014 Kavreno"));
    // A paint the window system asks for before the queued fit (an expose) draws nothing;
    // every frame of the new drawing is at its fitted zoom.
    struct Bingkai : QObject {
        CanvasView* v = nullptr;
        std::vector<QTransform> dilukis;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) dilukis.push_back(v->transform());
            return false;
        }
    } bingkai;
    bingkai.v = intip(w).view;
    intip(w).view->viewport()->installEventFilter(&bingkai);
    intip(w).view->viewport()->repaint();
    QTest::qWait(30);
    intip(w).view->viewport()->repaint();
    intip(w).view->viewport()->removeEventFilter(&bingkai);
    const QTransform dibuka = intip(w).view->transform();
    intip(w).view->fit_now();
    ASSERT_EQ(intip(w).view->transform(), dibuka);
    ASSERT_FALSE(bingkai.dilukis.empty());
    for (const QTransform& t : bingkai.dilukis) EXPECT_EQ(t, dibuka);

    // A file that cannot be read leaves the project that stays drawn under its own title.
    const qsizetype n = intip(w).scene->items().size();
    EXPECT_ANY_THROW(w.open_project(dir.filePath("missing.kvrno").toStdString()));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("dam.kvrno \u2014 Kavreno"));
    EXPECT_EQ(intip(w).scene->items().size(), n);
    EXPECT_EQ(intip(w).view->transform(), dibuka);
    EXPECT_TRUE(kotak.kotak.empty());
}

// Zoomed in with the wheel on the corner of a soil's name, the name keeps its size on the
// screen and its top left corner on its anchor, the point under the pointer.
TEST(Survei, ZoomingOnASoilNameKeepsItsCornerOnItsAnchor) {
    Json p = kavreno::project::example_project("slope");
    MainWindow w(&p);
    pasang_layar(w, 1024, 700);
    QTest::qWait(20);
    CanvasView* v = intip(w).view;
    const NamaTanah awal = nama_tanah(w);
    ASSERT_FALSE(awal.label.empty());
    const QRectF kotak = awal.label.front();
    // The halo lies 1 px right of and 3 px below the text's corner, the anchor.
    const QPointF c = kotak.topLeft() - QPointF(1.0, 3.0);
    const QPointF di_gambar = v->viewportTransform().inverted().map(c);  // the drawing's point under the corner
    const double skala_awal = v->transform().m11();
    for (int i = 0; i < 13; ++i) {  // 1.18^13: about 8 times
        QWheelEvent roda(c, v->viewport()->mapToGlobal(c), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &roda);
    }
    ASSERT_GT(v->transform().m11(), 7.0 * skala_awal);
    const NamaTanah zoom = nama_tanah(w);
    ASSERT_FALSE(zoom.label.empty());
    const QRectF sesudah = zoom.label.front();
    // Still on the same point of the drawing (the view scrolls by whole pixels, so that
    // point itself drifts from under the pointer by a few pixels over 13 steps).
    const QPointF kini = v->viewportTransform().map(di_gambar);
    EXPECT_NEAR(sesudah.left() - 1.0, kini.x(), 1.0);
    EXPECT_NEAR(sesudah.top() - 3.0, kini.y(), 1.0);
    EXPECT_NEAR(sesudah.width(), kotak.width(), 0.5);  // the same size on the screen
}

namespace {

// Whether a pixel of steel grey (not the earth colours of the soils, not the white canvas)
// lies within 2 px of p in the image.
bool gelap_dekat(const QImage& img, QPoint p) {
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint q = p + QPoint(dx, dy);
            if (!img.rect().contains(q)) continue;
            const QColor c = img.pixelColor(q);
            if (c.hslSaturation() < 60 && c.lightness() < 170) return true;
        }
    return false;
}

}  // namespace

// A nail of 10^12 m added to a project on the screen is drawn from its head across the
// view, and every item of the drawing keeps within reach of the view.
TEST(Survei, HugeNailIsDrawnAcrossTheView) {
    Json p = kavreno::project::example_project("slope");
    MainWindow w(&p);
    pasang_layar(w, 1024, 700);
    QTest::qWait(20);
    Json q = w.proyek_terbuka();
    q["reinforcement"]["nails"] = Json::array({Json{{"x", 22.0}, {"y", 6.0}, {"length", 1e12}, {"angle", 15.0},
                                                    {"spacing", 1.0}, {"strength", 100.0}, {"pullout", 50.0}}});
    intip(w).apply_project(q);
    QTest::qWait(20);
    CanvasView* v = intip(w).view;
    const QImage img = v->viewport()->grab().toImage();
    const double a = 15.0 * 3.141592653589793 / 180.0;
    int dilihat = 0, di_layar = 0;
    for (double t : {2.0, 5.0, 10.0, 20.0, 40.0}) {
        const QPoint s = v->mapFromScene(P(22.0 + t * std::cos(a), 6.0 - t * std::sin(a)));
        if (!v->viewport()->rect().adjusted(RULER_LEFT + 3, RULER_TOP + 3, -3, -3).contains(s)) continue;
        ++di_layar;
        if (gelap_dekat(img, s)) ++dilihat;
    }
    ASSERT_GE(di_layar, 2);
    EXPECT_EQ(dilihat, di_layar);
    // Drawn as far as the view reaches around the model, not 10^13 scene units: the scene
    // and its scroll reach stay those of the model.
    const QRectF alle = intip(w).scene->itemsBoundingRect();
    EXPECT_LT(alle.width(), 1e7);
    EXPECT_LT(alle.height(), 1e7);
    EXPECT_LT(v->sceneRect().width(), 1e7);
}

// A model 10^9 m wide: the elevation band keeps its width beside labels of hundreds of
// millions, and zoomed to the slope, its soils are drawn under the ground line.
TEST(Survei, WideModelShowsItsSoilsWhenZoomedIn) {
    Json p = kavreno::project::example_project("slope");
    p["geometry"]["x_max"] = 1e9;
    kavreno::project::susun_geometri(p);
    MainWindow w(&p);
    pasang_layar(w, 1024, 700);
    QTest::qWait(20);
    CanvasView* v = intip(w).view;
    {
        const QImage g = v->viewport()->grab().toImage();
        int band = 0, baris = 0;
        for (int y = RULER_TOP + 5; y < g.height() - 5; ++y, ++baris)
            if (g.pixelColor(RULER_LEFT + 2, y) == QColor(WARNA_RULER_BG)) ++band;
        EXPECT_GT(baris, 0);
        EXPECT_EQ(band, 0);
    }
    v->setTransform(QTransform());
    v->centerOn(P(20.0, 0.0));
    QTest::qWait(20);
    const QImage img = v->viewport()->grab().toImage();
    const QPoint s = v->mapFromScene(P(20.0, -5.0));
    const QColor c = img.pixelColor(s);
    EXPECT_NE(c, QColor(WARNA_CANVAS)) << c.name().toStdString();
    EXPECT_LT(c.blue(), c.red()) << c.name().toStdString();  // a soil's earth colour
}
