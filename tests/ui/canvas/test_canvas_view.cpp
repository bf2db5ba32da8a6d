#include "bits.hpp"
#include "dasar/errors.hpp"
#include "ui/canvas/canvas_view.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using namespace kavreno::ui;
using kavreno::test::D;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A scene that counts what reaches it through the view.
class ScenePencatat : public QGraphicsScene {
public:
    int tekan = 0, lepas = 0, gerak = 0, ganda = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        ++tekan;
        QGraphicsScene::mousePressEvent(e);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        ++lepas;
        QGraphicsScene::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override {
        ++gerak;
        QGraphicsScene::mouseMoveEvent(e);
    }
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) override {
        ++ganda;
        QGraphicsScene::mouseDoubleClickEvent(e);
    }
};

// The window around the view: counts the key events passed on to it.
class Induk : public QWidget {
public:
    int kunci = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        ++kunci;
        e->accept();
    }
};

class Kanvas : public ::testing::Test {
protected:
    void SetUp() override {
        induk = std::make_unique<Induk>();
        induk->resize(800, 600);
        scene = new ScenePencatat;
        scene->setParent(induk.get());
        view = new CanvasView(scene, induk.get());
        view->setFrameShape(QFrame::NoFrame);  // viewport pixels equal view pixels
        view->setGeometry(0, 0, 800, 600);
        view->setBackgroundBrush(QColor(WARNA_CANVAS));
        view->pengait = std::make_shared<Pengait>([this](std::exception_ptr) { ++galat; }, [] { return 0.0; },
                                                  [](QWidget*, const QString&, const QString&) {});
        induk->show();
        QApplication::processEvents();
    }

    QWidget* vp() const { return view->viewport(); }

    void mouse(QEvent::Type t, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(t, p, vp()->mapToGlobal(p), b, bs, Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }
    void tekan(QPointF p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, p, b, b); }
    void lepas(QPointF p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton); }
    void gerak(QPointF p, Qt::MouseButtons bs = Qt::LeftButton) { mouse(QEvent::MouseMove, p, Qt::NoButton, bs); }
    void ganda(QPointF p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonDblClick, p, b, b); }
    bool roda(QPointF p, int dy) {
        QWheelEvent e(p, vp()->mapToGlobal(p), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(vp(), &e);
        return e.isAccepted();
    }
    void kunci(int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    QGraphicsRectItem* kotak(QRectF r) {
        auto* it = scene->addRect(r, Qt::NoPen, QColor("#7A8C99"));
        return it;
    }
    QImage gambar() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QColor warna(const QImage& g, int x, int y) { return QColor(g.pixel(x, y)); }

    std::unique_ptr<Induk> induk;
    ScenePencatat* scene = nullptr;
    CanvasView* view = nullptr;
    int galat = 0;
};

// A column of the top band and a row of the elevation band that no tick comes near, where
// the band edges can be probed.
QPoint tepi_bebas(const TataPenggaris& t) {
    auto bebas = [](const std::vector<TandaPenggaris>& d, int v) {
        return std::none_of(d.begin(), d.end(), [&](const TandaPenggaris& k) { return std::abs(k.pos - v) <= 2; });
    };
    int x = 700, y = 300;
    while (!bebas(t.atas, x)) ++x;
    while (!bebas(t.elevasi, y)) ++y;
    return {x, y};
}

QPointF pusat_tampak(const CanvasView* v) { return v->mapToScene(v->viewport()->rect()).boundingRect().center(); }

}  // namespace

TEST_F(Kanvas, NewViewDefaults) {
    EXPECT_EQ(view->_elev_ruler, std::make_optional(std::make_pair(0.0, 12.0)));
    EXPECT_EQ(view->hm, 1.0);
    EXPECT_EQ(view->_grid_step, 12.0);
    EXPECT_FALSE(view->_grid_step_y.has_value());
    EXPECT_EQ(view->ruler_unit, "m");
    EXPECT_FALSE(view->model_3d || view->_lock_fit || view->_panning || view->_rotating);
    EXPECT_FALSE(view->on_cursor || view->on_double_click || view->pemilih || view->selesai_pilih ||
                 view->gerak_pilih || view->on_rotate || view->on_resize || view->lapis_atas);
    EXPECT_EQ(view->_readout->objectName(), "HoverReadout");
    EXPECT_TRUE(view->_readout->isHidden());
    EXPECT_TRUE(view->_readout->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->dragMode(), QGraphicsView::NoDrag);
    EXPECT_EQ(view->transformationAnchor(), QGraphicsView::AnchorUnderMouse);
    EXPECT_TRUE(view->hasMouseTracking());
    EXPECT_EQ(view->sceneRect(), QRectF(-8000, -8000, 16000, 16000));
    EXPECT_EQ(view->ruler_bg, QColor("#F1F2F3"));
    EXPECT_EQ(view->_grid_minor, QColor(40, 60, 80, 15));
    EXPECT_EQ(view->_grid_major, QColor(40, 60, 80, 42));
    EXPECT_EQ(view->sizeHint(), QSize(640, 480));
    EXPECT_EQ(view->minimumSizeHint(), QSize(200, 200));
    view->setMinimumSize(320, 320);
    EXPECT_EQ(view->minimumSize(), QSize(320, 320));
}

TEST_F(Kanvas, FitNowAddsTheMarginAndKeepsTheCentre) {
    kotak(QRectF(0, 0, 1000, 500));
    view->fit_now();
    // fitInView keeps 2 px clear on every side of the viewport.
    const double skala = std::min((800.0 - 4.0) / 1200.0, (600.0 - 4.0) / 700.0);
    EXPECT_NEAR(view->transform().m11(), skala, 1e-12);
    EXPECT_NEAR(view->transform().m22(), skala, 1e-12);
    const QPointF c = pusat_tampak(view);
    EXPECT_NEAR(c.x(), 500.0, 1.0 / skala);
    EXPECT_NEAR(c.y(), 250.0, 1.0 / skala);
    EXPECT_TRUE(view->mapToScene(vp()->rect()).boundingRect().contains(QRectF(-99, -99, 1198, 698)));
}

TEST_F(Kanvas, FitGuards) {
    view->scale(2.0, 2.0);
    view->fit_now();  // empty scene: nothing changes
    EXPECT_EQ(view->transform().m11(), 2.0);
    view->setTransform(QTransform(NaN, 0, 0, NaN, 0, 0));
    EXPECT_FALSE(view->_finite_view());
    view->fit_now();
    EXPECT_TRUE(view->transform().isIdentity());
    // Items whose bounds overflow: the zoom stays.
    kotak(QRectF(-1.7e308, 0, 1e308, 1));
    kotak(QRectF(1.7e308, 0, 1e308, 1));
    view->scale(3.0, 3.0);
    view->fit_now();
    EXPECT_EQ(view->transform().m11(), 3.0);
    view->setTransform(QTransform(NaN, 0, 0, 1, 0, 0));
    view->_fit_rect(QRectF(0, 0, 10, 10));
    EXPECT_TRUE(view->_finite_view());
}

TEST_F(Kanvas, LockFitRefitsOnResizeWithoutMargin) {
    kotak(QRectF(0, 0, 1000, 500));
    std::vector<double> dilihat;
    view->on_resize = [&] { dilihat.push_back(view->transform().m11()); };
    view->set_lock_fit(true);
    const double bermargin = std::min(796.0 / 1200.0, 596.0 / 700.0);
    EXPECT_NEAR(view->transform().m11(), bermargin, 1e-12);
    view->resize(700, 600);
    ASSERT_EQ(dilihat.size(), 1u);
    EXPECT_NEAR(dilihat[0], bermargin, 1e-12);  // the hook runs before the refit
    EXPECT_NEAR(view->transform().m11(), std::min(696.0 / 1000.0, 596.0 / 500.0), 1e-12);
    view->set_lock_fit(false);
    const double tetap = view->transform().m11();
    view->resize(800, 600);
    EXPECT_EQ(view->transform().m11(), tetap);
    EXPECT_EQ(dilihat.size(), 2u);
}

TEST_F(Kanvas, HomeViewShowsTheOrigin) {
    view->scale(4.0, 4.0);
    view->home_view();
    EXPECT_TRUE(view->transform().isIdentity());
    EXPECT_EQ(view->mapFromScene(QPointF(0, 0)), QPoint(400, 300));
    kotak(QRectF(100, -200, 200, 100));
    view->home_view();
    EXPECT_EQ(view->mapFromScene(QPointF(200, -150)), QPoint(400, 300));
}

TEST_F(Kanvas, SetElevRuler) {
    view->set_elev_ruler(std::nullopt);
    EXPECT_FALSE(view->_elev_ruler.has_value());
    view->set_elev_ruler(5.0);
    EXPECT_EQ(view->_elev_ruler, std::make_optional(std::make_pair(5.0, 12.0)));
    view->set_elev_ruler(0.0, D("3.6576"));
    EXPECT_EQ(view->_elev_ruler, std::make_optional(std::make_pair(0.0, D("3.6576"))));
}

TEST_F(Kanvas, FarDrawingCanBeFittedAndPanned) {
    // A survey imported at 900 m chainage and 300 m elevation lies beyond the fixed reach.
    const QRectF survei(10800, -3600, 1200, 400);
    kotak(survei);
    QApplication::processEvents();  // the scene's change report widens the reach
    EXPECT_TRUE(view->sceneRect().contains(survei));
    EXPECT_TRUE(view->sceneRect().contains(QRectF(-8000, -8000, 16000, 16000)));
    view->fit_now();
    const double s = view->transform().m11();
    const QPointF c = pusat_tampak(view);
    EXPECT_NEAR(c.x(), survei.center().x(), 1.0 / s);
    EXPECT_NEAR(c.y(), survei.center().y(), 1.0 / s);
    // Panning further right still moves the view.
    tekan({400, 300});
    gerak({300, 300});
    lepas({300, 300});
    EXPECT_NEAR(pusat_tampak(view).x(), c.x() + 100.0 / s, 1.0 / s);
}

TEST_F(Kanvas, WheelZoomsAboutTheCursor) {
    const QPointF pos(200.4, 150.6);
    const QPointF sebelum = view->mapToScene(pos.toPoint());
    EXPECT_TRUE(roda(pos, 15));
    EXPECT_BITS_EQ(view->transform().m11(), 1.18);
    EXPECT_BITS_EQ(view->transform().m22(), 1.18);
    QPointF sesudah = view->mapToScene(pos.toPoint());
    EXPECT_LE(std::abs(sesudah.x() - sebelum.x()), 1.0);
    EXPECT_LE(std::abs(sesudah.y() - sebelum.y()), 1.0);
    view->resetTransform();
    roda(pos, -240);
    EXPECT_BITS_EQ(view->transform().m11(), D("0.8474576271186441"));
    view->resetTransform();
    roda(pos, 0);
    EXPECT_BITS_EQ(view->transform().m11(), D("0.8474576271186441"));
    const QPointF jauh(700, 500);
    const QPointF a = view->mapToScene(jauh.toPoint());
    for (int i = 0; i < 5; ++i) roda(jauh, 120);
    const QPointF b = view->mapToScene(jauh.toPoint());
    const double s = view->transform().m11();
    EXPECT_LE(std::abs(b.x() - a.x()), 1.0 / s + 1e-9);
    EXPECT_LE(std::abs(b.y() - a.y()), 1.0 / s + 1e-9);
}

TEST_F(Kanvas, WheelUnderFitLockGoesToTheParent) {
    view->_lock_fit = true;
    // Ignored, so that Qt hands a real wheel turn on to the parent (a synthetic event as
    // here is never propagated by Qt itself).
    EXPECT_FALSE(roda({300, 300}, 120));
    EXPECT_TRUE(view->transform().isIdentity());
}

TEST_F(Kanvas, WorldPositionUsesThePixel) {
    view->scale(2.0, 2.0);
    const auto [x, y] = view->_dunia({10.7, 20.9});
    const QPointF s = view->mapToScene(QPoint(10, 20));
    EXPECT_BITS_EQ(x, s.x() / 12.0);
    EXPECT_BITS_EQ(y, -s.y() / 12.0);
    view->hm = 2.0;
    EXPECT_BITS_EQ(view->_dunia({10.7, 20.9}).second, -s.y() / 24.0);
}

TEST_F(Kanvas, PressesInTheRulerBandsDoNothing) {
    tekan({45, 300});
    tekan({300, 19});
    EXPECT_FALSE(view->_panning);
    EXPECT_EQ(scene->tekan, 0);
    tekan({46, 20});
    EXPECT_TRUE(view->_panning);
    EXPECT_EQ(view->cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(scene->tekan, 1);  // the scene still gets the press of a pan
    lepas({46, 20});
    EXPECT_FALSE(view->_panning);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    view->set_elev_ruler(std::nullopt);
    tekan({10, 300});
    EXPECT_TRUE(view->_panning);
}

TEST_F(Kanvas, PickingReportsWorldPoints) {
    std::vector<std::pair<double, double>> titik, gerakan;
    std::vector<bool> selesai;
    view->pemilih = [&](double x, double y) { titik.push_back({x, y}); };
    view->gerak_pilih = [&](double x, double y) { gerakan.push_back({x, y}); };
    tekan({10, 300});  // inside the band: picking comes first
    ASSERT_EQ(titik.size(), 1u);
    EXPECT_EQ(titik[0], view->_dunia({10, 300}));
    EXPECT_FALSE(view->_panning);
    EXPECT_EQ(scene->tekan, 0);
    gerak({200.5, 100.5}, Qt::NoButton);
    ASSERT_EQ(gerakan.size(), 1u);
    EXPECT_EQ(gerakan[0], view->_dunia({200, 100}));
    tekan({300, 300}, Qt::RightButton);  // no selesai_pilih: passed on, nothing ends
    EXPECT_EQ(scene->tekan, 1);
    view->selesai_pilih = [&](bool ok) { selesai.push_back(ok); };
    tekan({300, 300}, Qt::RightButton);
    EXPECT_EQ(selesai, std::vector<bool>{true});
    EXPECT_EQ(scene->tekan, 1);
    view->_lock_fit = true;  // picking still works under the fit lock
    tekan({300, 300});
    EXPECT_EQ(titik.size(), 2u);
}

TEST_F(Kanvas, PanStepsAreCutToWholePixels) {
    int kursor = 0;
    view->on_cursor = [&](QPointF) { ++kursor; };
    tekan({400, 300});
    const int h0 = view->horizontalScrollBar()->value();
    const int v0 = view->verticalScrollBar()->value();
    gerak({403.9, 300});
    EXPECT_EQ(view->horizontalScrollBar()->value(), h0 - 3);
    gerak({403.4, 300});  // -0.5: nothing, and the half pixel is not carried
    gerak({402.9, 300});
    EXPECT_EQ(view->horizontalScrollBar()->value(), h0 - 3);
    gerak({402.9, 310.2});
    EXPECT_EQ(view->verticalScrollBar()->value(), v0 - 10);
    EXPECT_EQ(kursor, 0);
    // Releasing another button ends the pan; the left button still held pans no more.
    lepas({402.9, 310.2}, Qt::RightButton);
    EXPECT_FALSE(view->_panning);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    gerak({380, 290});
    EXPECT_EQ(view->horizontalScrollBar()->value(), h0 - 3);
    EXPECT_EQ(kursor, 1);
}

TEST_F(Kanvas, CursorReportsTheRoundedScenePoint) {
    std::vector<QPointF> p;
    view->on_cursor = [&](QPointF s) { p.push_back(s); };
    gerak({100.6, 200.4}, Qt::NoButton);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], view->mapToScene(QPoint(101, 200)));
    EXPECT_EQ(scene->gerak, 1);
    view->on_cursor = [&](QPointF) { throw kavreno::UserError("status bar gone"); };
    gerak({110, 200}, Qt::NoButton);  // dropped, and the move still reaches the scene
    EXPECT_EQ(galat, 0);
    EXPECT_EQ(scene->gerak, 2);
}

TEST_F(Kanvas, MiddleDragOnlyWithTheRotateHook) {
    tekan({300, 300}, Qt::MiddleButton);
    EXPECT_FALSE(view->_rotating);
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(scene->tekan, 1);
    lepas({300, 300}, Qt::MiddleButton);
    std::vector<QPointF> langkah;
    view->on_rotate = [&](double dx, double dy) { langkah.push_back({dx, dy}); };
    tekan({300, 300}, Qt::MiddleButton);
    EXPECT_TRUE(view->_rotating);
    EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);
    gerak({305.5, 297}, Qt::MiddleButton);
    gerak({306, 297}, Qt::MiddleButton);
    EXPECT_EQ(langkah, (std::vector<QPointF>{{5.5, -3}, {0.5, 0}}));
    lepas({306, 297}, Qt::MiddleButton);
    EXPECT_FALSE(view->_rotating);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(scene->tekan, 1);
}

TEST_F(Kanvas, KeysEndPicking) {
    kunci(Qt::Key_Escape);  // not picking: passed on
    EXPECT_EQ(induk->kunci, 1);
    std::vector<bool> selesai;
    view->pemilih = [](double, double) {};
    kunci(Qt::Key_Return);  // no selesai_pilih: passed on
    EXPECT_EQ(induk->kunci, 2);
    view->selesai_pilih = [&](bool ok) { selesai.push_back(ok); };
    kunci(Qt::Key_Return);
    kunci(Qt::Key_Enter);
    kunci(Qt::Key_Escape);
    EXPECT_EQ(selesai, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(induk->kunci, 2);
    kunci(Qt::Key_A);
    EXPECT_EQ(induk->kunci, 3);
}

TEST_F(Kanvas, DoubleClickIsReportedOnceAfterTheHandler) {
    std::vector<QPointF> klik;
    view->on_double_click = [&](QPointF p) { klik.push_back(p); };
    ganda({300.4, 200.6});
    EXPECT_TRUE(klik.empty());  // not from inside the handler
    EXPECT_EQ(scene->ganda, 1);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(klik.size(), 1u);
    EXPECT_EQ(klik[0], view->mapToScene(QPoint(300, 201)));
    ganda({300, 200}, Qt::RightButton);
    QApplication::processEvents();
    EXPECT_EQ(klik.size(), 1u);
    EXPECT_EQ(scene->ganda, 2);
    ganda({30, 200});  // in the elevation ruler band: neither reported nor passed on
    QApplication::processEvents();
    EXPECT_EQ(klik.size(), 1u);
    EXPECT_EQ(scene->ganda, 2);
    // The hook installed when the report runs is the one called.
    std::vector<QPointF> baru;
    ganda({300, 200});
    view->on_double_click = [&](QPointF p) { baru.push_back(p); };
    QApplication::processEvents();
    EXPECT_EQ(klik.size(), 1u);
    EXPECT_EQ(baru.size(), 1u);
}

TEST_F(Kanvas, HookErrorsGoToTheErrorHandler) {
    view->pemilih = [](double, double) { throw kavreno::UserError("pick failed"); };
    view->selesai_pilih = [](bool) { throw kavreno::UserError("end failed"); };
    view->gerak_pilih = [](double, double) { throw std::runtime_error("move failed"); };
    view->on_double_click = [](QPointF) { throw kavreno::UserError("dialog failed"); };
    tekan({300, 300});
    tekan({300, 300}, Qt::RightButton);
    kunci(Qt::Key_Return);
    gerak({310, 300}, Qt::NoButton);
    ganda({300, 300});
    QApplication::processEvents();
    EXPECT_EQ(galat, 5);
    view->pemilih = nullptr;
    view->on_rotate = [](double, double) { throw kavreno::UserError("rotate failed"); };
    view->on_resize = [] { throw kavreno::UserError("resize failed"); };
    tekan({300, 300}, Qt::MiddleButton);
    gerak({301, 300}, Qt::MiddleButton);
    view->resize(700, 500);
    EXPECT_EQ(galat, 7);
}

TEST_F(Kanvas, ReadoutBesideTheCursorHiddenOnLeave) {
    view->show_readout("x = 12.5 m", {50, 100});
    EXPECT_TRUE(view->_readout->isVisible());
    EXPECT_EQ(view->_readout->text(), "x = 12.5 m");
    EXPECT_EQ(view->_readout->pos(), posisi_readout({50, 100}, view->_readout->size(), vp()->size()));
    EXPECT_EQ(view->_readout->pos().x(), 64);
    view->show_readout("x = 12.5 m", {790, 100});
    EXPECT_EQ(view->_readout->pos().x(), 790 - view->_readout->width() - 14);
    tekan({400, 300});
    QEvent keluar(QEvent::Leave);
    QApplication::sendEvent(view, &keluar);
    EXPECT_FALSE(view->_readout->isVisible());
    EXPECT_TRUE(view->_panning);  // leaving does not end a pan
    view->hide_readout();
    EXPECT_FALSE(view->_readout->isVisible());
}

// ---- Painting: probed pixels of the grabbed view ----

TEST_F(Kanvas, RulersBandsAndOriginMarkerEdgesFollowTheMarker) {
    view->_grid_step = 0.0;
    view->home_view();
    ASSERT_EQ(view->mapFromScene(QPointF(0, 0)), QPoint(400, 300));
    const QImage g = gambar();
    const QColor band("#F1F2F3"), garis("#A9B2B9");
    for (QPoint p : {QPoint(1, 1), QPoint(1, 300), QPoint(1, 598), QPoint(2, 45)})
        EXPECT_EQ(warna(g, p.x(), p.y()), band) << p.x() << "," << p.y();
    // The marker leaves antialiasing on, so the band edges straddle two pixels each:
    // neither pixel is the band's colour or the line's, both darker than the band.
    const QPoint f = tepi_bebas(view->tata_penggaris(0.0, PX_PER_M));
    ASSERT_LT(f.x(), 790);
    ASSERT_LT(f.y(), 590);
    for (int x : {f.x(), 600}) EXPECT_EQ(warna(g, x, 21), QColor(WARNA_CANVAS));
    for (QPoint q : {QPoint(45, f.y()), QPoint(46, f.y()), QPoint(f.x(), 19), QPoint(f.x(), 20)}) {
        EXPECT_NE(warna(g, q.x(), q.y()), garis) << q.x() << "," << q.y();
        EXPECT_LT(warna(g, q.x(), q.y()).lightness(), band.lightness()) << q.x() << "," << q.y();
    }
    EXPECT_EQ(warna(g, 600, 500), QColor(WARNA_CANVAS));
    for (QPoint p : {QPoint(431, 299), QPoint(431, 300), QPoint(433, 299)})
        EXPECT_EQ(warna(g, p.x(), p.y()), QColor("#C0392B")) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(399, 268), QPoint(400, 268), QPoint(399, 266)})
        EXPECT_EQ(warna(g, p.x(), p.y()), QColor("#1E8449")) << p.x() << "," << p.y();
    // Labels in the ruler text colour, on both rulers and in the corner.
    auto ada_teks = [&](QRect r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (QColor(g.pixel(x, y)).lightness() < 150) return true;
        return false;
    };
    EXPECT_TRUE(ada_teks(QRect(47, 0, 753, 14)));
    EXPECT_TRUE(ada_teks(QRect(0, 21, 35, 579)));
    EXPECT_TRUE(ada_teks(QRect(20, 0, 25, 19)));

    // With the origin far out of view no marker is painted, antialiasing stays off and the
    // band edges are single crisp lines.
    view->centerOn(QPointF(5000, -5000));
    const QPoint o = view->mapFromScene(QPointF(0, 0));
    ASSERT_TRUE(o.x() < -60 || o.y() > 660);
    const QImage g2 = gambar();
    const QPoint f2 = tepi_bebas(view->tata_penggaris(0.0, PX_PER_M));
    ASSERT_LT(f2.x(), 790);
    ASSERT_LT(f2.y(), 590);
    EXPECT_EQ(warna(g2, 46, f2.y()), garis);
    EXPECT_EQ(warna(g2, 45, f2.y()), band);
    EXPECT_EQ(warna(g2, 47, f2.y()), QColor(WARNA_CANVAS));
    EXPECT_EQ(warna(g2, f2.x(), 20), garis);
    EXPECT_EQ(warna(g2, f2.x(), 19), band);
    EXPECT_EQ(warna(g2, f2.x(), 21), QColor(WARNA_CANVAS));
}

// A model 10^9 m wide: the bands keep their sizes, whatever the labels; every major tick
// is labelled in its fixed box (68 px centred on the tick above, the band less 11 px at the
// left), and the painted band ends at its edge in the rows of the longest labels.
TEST_F(Kanvas, RulerBandsKeepTheirSizeAndEveryMajorTickIsLabelled) {
    view->_grid_step = 0.0;
    for (const QRectF& r : {QRectF(0.0, -240.0, 1.2e10, 480.0), QRectF(0.0, -240.0, 1200.0, 480.0)}) {
        scene->clear();
        kotak(r);
        view->fit_now();
        SCOPED_TRACE(r.width());
        const TataPenggaris t = view->tata_penggaris(0.0, PX_PER_M);
        int label = 0;
        for (const TandaPenggaris& d : t.atas) {
            EXPECT_GE(d.pos, RULER_LEFT);
            if (!d.major) continue;
            ++label;
            EXPECT_FALSE(d.teks.isEmpty()) << "x = " << d.pos;
            EXPECT_EQ(d.kotak, QRect(d.pos - 34, 0, 68, RULER_TOP - 5));
        }
        for (const TandaPenggaris& d : t.elevasi) {
            EXPECT_GE(d.pos, RULER_TOP);
            if (!d.major) continue;
            ++label;
            EXPECT_FALSE(d.teks.isEmpty()) << "y = " << d.pos;
            EXPECT_EQ(d.kotak, QRect(0, d.pos - 7, RULER_LEFT - 11, 14));
        }
        EXPECT_GE(label, 6);
        const QImage g = gambar();
        const QPoint f = tepi_bebas(t);
        ASSERT_LT(f.y(), 590);
        // Right of the band's edge (two pixels when the marker left antialiasing on) the
        // drawing begins, on every row.
        EXPECT_EQ(warna(g, RULER_LEFT + 2, f.y()), QColor(WARNA_CANVAS));
        for (const TandaPenggaris& d : t.elevasi) {
            if (d.major) {
                EXPECT_EQ(warna(g, RULER_LEFT + 2, d.pos - 4), QColor(WARNA_CANVAS)) << d.teks.toStdString();
            }
        }
    }
}

TEST_F(Kanvas, MarkerJustBelowTheViewStillShows) {
    view->_grid_step = 0.0;
    view->centerOn(QPointF(0, -320));
    ASSERT_EQ(view->mapFromScene(QPointF(0, 0)), QPoint(400, 620));
    const QImage g = gambar();
    EXPECT_EQ(warna(g, 399, 588), QColor("#1E8449"));
}

TEST_F(Kanvas, GuardsLeaveOverlayButNoRulers) {
    view->_grid_step = 0.0;
    view->home_view();
    std::vector<std::tuple<int, int, double>> panggilan;
    view->lapis_atas = [&](QPainter& p, int kiri, int atas, double skala) {
        panggilan.emplace_back(kiri, atas, skala);
        p.fillRect(QRect(100, 100, 10, 10), QColor("#2255AA"));
    };
    auto cek = [&](const char* kasus) {
        panggilan.clear();
        const QImage g = gambar();
        EXPECT_FALSE(panggilan.empty()) << kasus;
        for (auto& c : panggilan) EXPECT_EQ(c, std::make_tuple(58, 32, 1.0)) << kasus;
        EXPECT_EQ(warna(g, 105, 105), QColor("#2255AA")) << kasus;
        return g;
    };
    QImage g = cek("rulers on");
    EXPECT_EQ(warna(g, 1, 300), QColor("#F1F2F3"));
    view->set_elev_ruler(std::nullopt);
    g = cek("rulers off");
    EXPECT_EQ(warna(g, 1, 300), QColor(WARNA_CANVAS));
    EXPECT_NE(warna(g, 431, 299), QColor("#C0392B"));
    view->set_elev_ruler(0.0, 0.0);
    g = cek("ppm zero");
    EXPECT_EQ(warna(g, 1, 300), QColor(WARNA_CANVAS));
    view->set_elev_ruler(0.0, 12.0);
    view->_lock_fit = true;
    g = cek("fit lock");
    EXPECT_EQ(warna(g, 1, 300), QColor(WARNA_CANVAS));
    view->_lock_fit = false;
    view->setTransform(QTransform(NaN, 0, 0, NaN, 0, 0));
    EXPECT_NO_THROW(g = gambar());
    EXPECT_NE(warna(g, 1, 300), QColor("#F1F2F3"));
    view->resetTransform();
    view->lapis_atas = [](QPainter&, int, int, double) { throw kavreno::UserError("overlay failed"); };
    EXPECT_NO_THROW(gambar());
    EXPECT_GE(galat, 1);
}

TEST_F(Kanvas, GridHairlinesAndAlphaCap) {
    view->set_elev_ruler(std::nullopt);
    view->home_view();
    auto bukan_latar = [](const QImage& g) {
        int n = 0;
        for (int x = 100; x < 700; ++x)
            if (QColor(g.pixel(x, 450)) != QColor(WARNA_CANVAS)) ++n;
        return n;
    };
    const QImage dengan = gambar();
    EXPECT_GT(bukan_latar(dengan), 40);  // a line every 12 px across 600 px
    view->set_grid_colors(QColor(40, 60, 80, 200), QColor(40, 60, 80, 42));
    EXPECT_EQ(gambar(), dengan);  // minor alpha 200 is drawn at 9
    view->set_grid_colors(QColor(40, 60, 80, 9), QColor(40, 60, 80, 24));
    EXPECT_EQ(gambar(), dengan);
    view->model_3d = true;
    EXPECT_EQ(bukan_latar(gambar()), 0);
    view->model_3d = false;
    view->_grid_step = 0.0;
    EXPECT_EQ(bukan_latar(gambar()), 0);
}

TEST_F(Kanvas, FeetCornerAndExaggeratedElevations) {
    view->_grid_step = 0.0;
    view->home_view();
    const QImage m = gambar().copy(0, 0, 46, 20);
    view->ruler_unit = "ft";
    view->set_elev_ruler(0.0, 12.0 / D("3.280839895013123"));
    const QImage ft = gambar();
    EXPECT_NE(ft.copy(0, 0, 46, 20), m);
    const QImage kiri_1 = ft.copy(0, 21, 46, 579);
    view->hm = 2.0;
    view->viewport()->update();
    EXPECT_NE(gambar().copy(0, 21, 46, 579), kiri_1);  // true elevations: other labels
}

// Renders a small section in the main states, each picture probed where its state shows, and
// saves them for review by eye into the folder KAVRENO_LAYAR names (scripts/screenshots.sh
// sets it), else into a temporary folder of this test that goes with it.
TEST_F(Kanvas, Screenshots) {
    const QTemporaryDir sementara;
    const QString folder =
        qEnvironmentVariableIsEmpty("KAVRENO_LAYAR") ? sementara.path() : qEnvironmentVariable("KAVRENO_LAYAR");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto simpan = [&](const QImage& g, const char* nama) { EXPECT_TRUE(g.save(folder + "/" + nama)) << nama; };
    // The view pixel of a world point at a height magnification, and the soil's fill there.
    auto di = [&](double x, double y, double hm) { return view->mapFromScene(dunia_ke_scene(x, y, hm)); };
    auto tanah_di = [&](const QImage& g, double x, double y, double hm) {
        const QPoint p = di(x, y, hm);
        return warna(g, p.x(), p.y()) == QColor("#E8DCC8");
    };
    // The pixels of a rectangle in which two pictures differ.
    auto beda = [](const QImage& a, const QImage& b, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    auto lereng = [&](double hm) {
        scene->clear();
        QPainterPath tanah;
        const double titik[][2] = {{0, 0}, {0, 20}, {15, 20}, {35, 30}, {60, 30}, {60, 0}};
        tanah.moveTo(dunia_ke_scene(titik[0][0], titik[0][1], hm));
        for (auto& t : titik) tanah.lineTo(dunia_ke_scene(t[0], t[1], hm));
        tanah.closeSubpath();
        scene->addPath(tanah, QPen(QColor("#5B4A3A"), 0), QColor("#E8DCC8"));
        QPainterPath air;
        air.moveTo(dunia_ke_scene(0, 22, hm));
        air.lineTo(dunia_ke_scene(60, 26, hm));
        QPen biru(QColor("#2E86C1"), 0);
        biru.setStyle(Qt::DashLine);
        scene->addPath(air, biru);
        const QPointF c = dunia_ke_scene(22, 45, hm);
        scene->addEllipse(QRectF(c.x() - 25 * 12, c.y() - 25 * 12 * hm, 50 * 12, 50 * 12 * hm),
                          QPen(QColor("#C0392B"), 0));
        view->hm = hm;
        view->fit_now();
    };
    view->lapis_atas = [](QPainter& p, int kiri, int atas, double) {
        p.setPen(QColor("#25303A"));
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRect(QRect(kiri, atas, 150, 40));
        p.drawText(QRect(kiri, atas, 150, 40), Qt::AlignCenter, "FS = 1.234");
    };
    lereng(1.0);
    view->show_readout("x = 22.000  y = 30.000", {500, 250});
    const QImage m = gambar();
    simpan(m, "kanvas_m.png");
    EXPECT_EQ(warna(m, 1, 300), QColor("#F1F2F3"));  // the elevation ruler
    EXPECT_TRUE(tanah_di(m, 45, 10, 1.0));            // the soil below the crest
    EXPECT_FALSE(tanah_di(m, 50, 40, 1.0));           // the air above it
    EXPECT_GT(QColor(m.pixel(58 + 2, 32 + 2)).lightness(), 240);  // the overlay's white box
    view->hide_readout();
    const QImage tanpa_readout = gambar();
    EXPECT_GT(beda(m, tanpa_readout, view->_readout->geometry()), 0);  // the readout was in the picture

    view->ruler_unit = "ft";
    view->set_elev_ruler(0.0, 12.0 / D("3.280839895013123"));
    const QImage ft = gambar();
    simpan(ft, "kanvas_ft.png");
    // Feet relabel the elevation ruler; the section stays where it was.
    EXPECT_GT(beda(ft, tanpa_readout, QRect(0, 21, 35, 579)), 0);
    EXPECT_TRUE(tanah_di(ft, 45, 10, 1.0));

    view->ruler_unit = "m";
    view->set_elev_ruler(0.0, 12.0);
    lereng(2.0);
    view->_grid_step_y = 12.0 * 2.0;
    const QImage hm2 = gambar();
    simpan(hm2, "kanvas_hm2.png");
    // Heights drawn twice as tall: the soil stands where the doubled heights put it.
    EXPECT_TRUE(tanah_di(hm2, 45, 10, 2.0));
    EXPECT_TRUE(tanah_di(hm2, 45, 29, 2.0));
    EXPECT_FALSE(tanah_di(hm2, 45, 31, 2.0));
    EXPECT_GT(di(45, 0, 2.0).y() - di(45, 30, 2.0).y(), di(45, 0, 1.0).y() - di(45, 30, 1.0).y());

    const QPoint sebelum = di(45, 29, 2.0) - di(45, 10, 2.0);
    for (int i = 0; i < 4; ++i) roda({420, 330}, 120);
    const QImage zoom = gambar();
    simpan(zoom, "kanvas_zoom.png");
    // Zoomed in: the same heights lie further apart, and the soil is still drawn under them.
    EXPECT_GT(std::abs((di(45, 29, 2.0) - di(45, 10, 2.0)).y()), std::abs(sebelum.y()));
    EXPECT_TRUE(tanah_di(zoom, 45, 20, 2.0));
}

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
