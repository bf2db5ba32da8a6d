#include "engine/model.hpp"
#include "project/core/proyek.hpp"
#include "ui/view3d/tampak3d.hpp"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

constexpr double DEG = 3.141592653589793 / 180.0;

Json contoh() { return kavreno::project::example_project("slope"); }

Json beban(std::initializer_list<std::pair<const std::string, Json>> f) {
    Json d = Json::object();
    for (const auto& [k, v] : f) d[k] = v;
    return d;
}

std::vector<Teks> label(const Json& surcharges, const char* units = "SI") {
    Json p = contoh();
    p["loads"]["surcharges"] = surcharges;
    p["options"]["units"] = units;
    std::vector<Muka> muka;
    std::vector<Garis> garis;
    std::vector<Teks> teks;
    beban_3d(p, {{0, 0}, {20, 0}, {40, 0}}, 10.0, muka, garis, teks);
    return teks;
}

void kirim_mouse(QWidget& w, QEvent::Type t, QPointF pos, Qt::MouseButton b) {
    QMouseEvent e(t, pos, w.mapToGlobal(pos), b, t == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void kirim_roda(QWidget& w, QPointF pos, int delta) {
    QWheelEvent e(pos, w.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

}  // namespace

TEST(Beban3D, LabelsInDisplayUnits) {
    const Json strip = beban({{"type", "strip"}, {"x1", 30.0}, {"x2", 34.0}, {"q", 15.0}});
    const Json trap = beban({{"type", "trapezoidal"}, {"x1", 30.0}, {"x2", 34.0}, {"q", 10.0}, {"q2", 20.0}});
    const Json balik = beban({{"type", "trapezoidal"}, {"x1", 34.0}, {"x2", 30.0}, {"q", 10.0}, {"q2", 20.0}});
    const Json dalam =
        beban({{"type", "strip"}, {"x1", 1.0}, {"x2", 3.0}, {"q", 15.0}, {"location", "depth"}, {"z", -2.0}});
    const Json titik = beban({{"type", "concentrated"}, {"x1", 10.0}, {"q", 50.0}, {"kind", "variable"}});
    const Json garis = beban({{"type", "line"}, {"x1", 12.0}, {"q", 12.5}, {"kind", "accidental"}});
    const Json besar = beban({{"type", "concentrated"}, {"x1", 10.0}, {"q", 12345.0}});
    const Json sempit = beban({{"type", "strip"}, {"x1", 5.0}, {"q", 99.0}});
    const auto si = label(Json::array({strip, trap, balik, dalam, titik, garis, besar, sempit}));
    const char* harap[] = {"q = 15 kPa",  "q = 10 \u2192 20 kPa", "q = 20 \u2192 10 kPa",       "q = 15 kPa at z = -2 m",
                           "F = 50 kN",   "f = 12.5 kN/m",        "F = 1.234e+04 kN"};
    ASSERT_EQ(si.size(), 7u);  // the strip of zero width is left out
    for (int i = 0; i < 7; ++i) EXPECT_EQ(si[i].t, harap[i]) << i;
    EXPECT_EQ(si[4].warna, QColor("#E8A12A"));
    EXPECT_EQ(si[5].warna, QColor("#8E44AD"));
    EXPECT_EQ(si[0].warna, QColor("#B5541C"));

    const auto us = label(Json::array({strip, titik, garis, dalam}), "US");
    ASSERT_EQ(us.size(), 4u);
    EXPECT_EQ(us[0].t, "q = 0.3133 ksf");
    EXPECT_EQ(us[1].t, "F = 11.24 kip");
    EXPECT_EQ(us[2].t, "f = 0.8565 kip/ft");
    EXPECT_EQ(us[3].t, "q = 0.3133 ksf at z = -6.562 ft");
}

TEST(Beban3D, SizesFollowTheSectionAndTheLargestLoad) {
    Json p = contoh();
    p["loads"]["surcharges"] = Json::array({beban({{"x1", 30.0}, {"x2", 34.0}, {"q", 10.0}}),
                                           beban({{"x1", 0.0}, {"x2", 4.0}, {"q", 20.0}}),
                                           beban({{"type", "concentrated"}, {"x1", 10.0}, {"q", 5.0}})});
    std::vector<Muka> muka;
    std::vector<Garis> garis;
    std::vector<Teks> teks;
    // Ground from 0 to 40 with a vertex at 32 under the first strip: span 40, hmaks 2.8, head 0.6.
    beban_3d(p, {{0, 0}, {32, 0}, {40, 0}}, 10.0, muka, garis, teks);
    const double hmaks = 0.07 * 40;
    // First strip: 2 side faces (stations 30, 32, 34), 2 top faces, 2 end faces, then arrows.
    EXPECT_EQ(muka[0].pts.size(), 6u);
    EXPECT_NEAR(muka[0].pts[3][2], 0.03 + hmaks * (0.15 + 0.85 * 10 / 20), 1e-12);
    // Two columns (30 and 34) of four rows each; every arrow a shaft and 13 faces.
    const std::size_t eigen = 2 + 2 + 2;
    EXPECT_EQ(muka.size(), eigen + 8 * 13 + (2 + 1 + 2) + 8 * 13 + 1 + 13);
    EXPECT_EQ(garis.size(), 8u + 8u + 1u);
    // The concentrated load's arrow: 1.25 hmaks long, its tail straight above the plate.
    const Garis& tiang = garis.back();
    EXPECT_NEAR(tiang.pts[0][2], 0.03 + 1.25 * hmaks, 1e-12);
    EXPECT_NEAR(tiang.pts[1][2], 0.03 + 1.4 * 0.6, 1e-12);
    EXPECT_EQ(tiang.lebar, 2.6);
}

TEST(BidangMasukan, PolygonOrCircleArc) {
    Json p = contoh();
    p["analysis"]["surface"] = "polygonal";
    p["analysis"]["polygon"] = Json::array({Json::array({0.0, 5.0}), Json::array({10.0, 2.0})});
    EXPECT_EQ(bidang_masukan(p), (std::vector<Titik2>{{0, 5}, {10, 2}}));
    p["analysis"]["polygon"] = Json::array({Json::array({0.0, 5.0})});
    EXPECT_TRUE(bidang_masukan(p).empty());

    Json c = contoh();  // the example's circle, which cuts its ground
    const auto arc = bidang_masukan(c);
    ASSERT_EQ(arc.size(), 61u);
    const double xc = c["analysis"]["circle"]["xc"], yc = c["analysis"]["circle"]["yc"], R = c["analysis"]["circle"]["R"];
    for (const auto& [x, y] : arc) EXPECT_NEAR(std::hypot(x - xc, y - yc), R, 1e-9);
    for (std::size_t i = 1; i < arc.size(); ++i) EXPECT_GT(arc[i][0], arc[i - 1][0]);
    c["analysis"]["circle"]["R"] = 0.0;
    EXPECT_TRUE(bidang_masukan(c).empty());
    c["analysis"]["circle"] = Json{{"xc", 14.0}, {"yc", 200.0}, {"R", 5.0}};  // above the ground
    EXPECT_TRUE(bidang_masukan(c).empty());
    c["analysis"]["surface"] = "other";
    EXPECT_TRUE(bidang_masukan(c).empty());
}

TEST(Bangun, EveryElementKindAndADamagedProject) {
    const Json dasar = contoh();
    const Adegan polos = bangun(dasar);
    EXPECT_TRUE(polos.teks.empty());
    EXPECT_EQ(polos.W, 10.0);

    Json p = dasar;
    auto& r = p["reinforcement"];
    r["anchors"] = Json::array({Json{{"x", 30.0}, {"y", 8.0}, {"length", 6.0}, {"root", 4.0}, {"angle", 15.0},
                                   {"spacing", 2.5}}});
    r["nails"] = Json::array({Json{{"x", 25.0}, {"y", 5.0}, {"length", 5.0}, {"spacing", 2.0}}});
    r["geotextiles"] = Json::array({Json{{"x1", 0.0}, {"y1", -1.0}, {"x2", 10.0}, {"y2", -1.0}}});
    r["piles"] = Json::array({Json{{"x", 35.0}, {"y", nullptr}, {"length", 8.0}, {"spacing", 3.0}, {"d", 0.5}},
                             Json{{"x", 40.0}, {"length", 8.0}, {"section", "rectangular"}}});
    p["rigid_bodies"] = Json::array({Json{{"points", Json::array({Json::array({0.0, -5.0}), Json::array({4.0, -5.0}),
                                                                Json::array({2.0, -3.0})})}}});
    p["water"] = Json{{"type", "gwt"}, {"points", Json::array({Json::array({50.0, 5.0}), Json::array({-10.0, -2.0}),
                                                              Json::array({20.0, 0.0})})}};
    p["loads"]["surcharges"] = Json::array({beban({{"type", "line"}, {"x1", 40.0}, {"q", 10.0}})});
    const Adegan a = bangun(p);
    EXPECT_EQ(a.W, 12.0);  // four rows of the widest spacing, 3 m
    const std::size_t rigid = 2 + 3, air = 2, line = 10 + 6 * 13;
    const std::size_t elemen = baris(2.5, 12).size() * 25 + baris(2.0, 12).size() * 13 + 1 +
                               baris(3.0, 12).size() * 18 + baris(1.0, 12).size() * 6;
    // The rows here lack what the engine conversion needs, so the input slip surface may
    // drop out of this scene; the plain example keeps it (below).
    const auto bid = bidang_masukan(p);
    const std::size_t slip = bid.size() >= 2 ? bid.size() - 1 : 0;
    EXPECT_EQ(a.muka.size(), polos.muka.size() - 60 + slip + rigid + air + line + elemen);
    EXPECT_EQ(a.teks.size(), 1u);
    // Water strips run left to right whatever the stored order.
    const auto air_muka = std::find_if(a.muka.begin(), a.muka.end(), [](const Muka& m) {
        return m.isi == QColor(67, 134, 162, 70);
    });
    ASSERT_NE(air_muka, a.muka.end());
    EXPECT_EQ(air_muka->pts[0], (Titik3{-10.0, 0.0, -2.0}));
    // The input slip surface: 60 strips and its front and back lines.
    const auto n_bidang = std::count_if(polos.muka.begin(), polos.muka.end(),
                                        [](const Muka& m) { return m.isi == QColor(226, 113, 29, 90); });
    EXPECT_EQ(n_bidang, 60);
    EXPECT_EQ(polos.garis.back().lebar, 2.2);
    EXPECT_EQ(polos.garis.back().pts.size(), 61u);

    // A result's slice boundaries replace the input surface.
    const Json hasil = Json{{"boundaries", Json::array({Json::array({0.0, 0.0, 1.0}), Json::array({5.0, -2.0, 1.0}),
                                                     Json::array({10.0, 0.0, 1.0})})}};
    const Adegan b = bangun(dasar, &hasil);
    EXPECT_EQ(b.garis.back().pts, (std::vector<Titik3>{{0, 10, 0}, {5, 10, -2}, {10, 10, 0}}));

    Tampak3D w;
    w.set_project(p);
    EXPECT_FALSE(w.adegan.muka.empty());
    Json rusak = p;
    rusak.erase("materials");
    w.set_project(rusak);
    EXPECT_TRUE(w.adegan.muka.empty());
    EXPECT_TRUE(w.adegan.garis.empty());
    EXPECT_EQ(w.adegan.W, 10.0);
    Json nan = p;
    nan["reinforcement"]["nails"][0]["spacing"] = std::nan("");
    w.set_project(nan);
    EXPECT_TRUE(w.adegan.muka.empty());
}

TEST(Bangun, TouchingSoilsShareNoWall) {
    // Two squares side by side: 6 + 6 faces alone, 5 + 5 with the shared wall left out.
    std::vector<Muka> muka;
    std::set<KunciTepi> dalam{_kunci({1, 0}, {1, 1}), _kunci({1, 1}, {1, 0})};
    ekstrusi(muka, 10, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, QColor("#808080"), QColor("#6B7782"), 120, dalam);
    ekstrusi(muka, 10, {{1, 0}, {2, 0}, {2, 1}, {1, 1}}, QColor("#808080"), QColor("#6B7782"), 120, dalam);
    EXPECT_EQ(muka.size(), 10u);
}

TEST(Tampak3D, CameraProjectionAndFit) {
    Tampak3D w;
    const struct {
        Titik3 p;
        std::array<double, 3> uvd;
    } kasus[] = {{{1, 0, 0}, {0.829038, -0.209477, -0.518475}},
                 {{0, 1, 0}, {0.559193, 0.310563, 0.768670}},
                 {{0, 0, 1}, {0, 0.927184, -0.374607}}};
    for (const auto& k : kasus) {
        const auto r = w._proyek(k.p[0], k.p[1], k.p[2]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], k.uvd[i], 1e-6);
    }
    w.resize(640, 480);
    w.az = 0;
    w.el = 0;
    EXPECT_EQ(w._proyek(1, 2, 3), (std::array<double, 3>{1, 3, 2}));
    w._paskan();  // an empty scene changes nothing
    EXPECT_EQ(w.skala, 1.0);
    w.adegan.garis.push_back({{{0, 0, 0}, {10, 0, 5}}, QColor("#000000"), 1.0});
    w._paskan();
    EXPECT_DOUBLE_EQ(w.skala, 57.6);
    EXPECT_EQ(w._pusat, (std::array<double, 2>{5, 2.5}));
    const QPointF o = w._layar({0, 0, 0}).first;
    EXPECT_DOUBLE_EQ(o.x(), 32.0);
    EXPECT_DOUBLE_EQ(o.y(), 384.0);
}

TEST(Tampak3D, WheelDragAndDoubleClick) {
    Tampak3D w;
    w.resize(640, 480);
    w.adegan.garis.push_back({{{0, 0, 0}, {10, 0, 5}}, QColor("#000000"), 1.0});
    w.az = 0;
    w.el = 0;
    w._paskan();
    const QPointF m(100, 90);
    const Titik3 q{1.5, 0.0, 4.0};
    // Choose a world point under the cursor and keep it there through a zoom in and out.
    const QPointF vor = w._layar(q).first;
    kirim_roda(w, vor, 120);
    EXPECT_DOUBLE_EQ(w.skala, 57.6 * 1.18);
    EXPECT_NEAR(w._layar(q).first.x(), vor.x(), 1e-9);
    EXPECT_NEAR(w._layar(q).first.y(), vor.y(), 1e-9);
    kirim_roda(w, vor, -120);
    EXPECT_NEAR(w.skala, 57.6, 1e-12);
    kirim_roda(w, m, 0);  // no delta zooms out
    EXPECT_NEAR(w.skala, 57.6 / 1.18, 1e-12);

    w.el = 22 * DEG;
    kirim_mouse(w, QEvent::MouseButtonPress, {200, 200}, Qt::MiddleButton);
    kirim_mouse(w, QEvent::MouseMove, {200, 1200}, Qt::MiddleButton);
    EXPECT_NEAR(w.el, 88 * DEG, 1e-12);
    kirim_mouse(w, QEvent::MouseMove, {300, -800}, Qt::MiddleButton);
    EXPECT_NEAR(w.el, -5 * DEG, 1e-12);
    EXPECT_NEAR(w.az, -45 * DEG, 1e-12);
    kirim_mouse(w, QEvent::MouseButtonRelease, {300, -800}, Qt::MiddleButton);

    w.geser = QPointF(5, 5);
    kirim_mouse(w, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i) kirim_mouse(w, QEvent::MouseMove, {50.0 + 10 * i, 50.0 - 20 * i / 3.0}, Qt::LeftButton);
    EXPECT_NEAR(w.geser.x(), 35, 1e-12);
    EXPECT_NEAR(w.geser.y(), -15, 1e-12);
    kirim_mouse(w, QEvent::MouseButtonRelease, {80, 30}, Qt::LeftButton);
    const QPointF sebelum = w.geser;
    kirim_mouse(w, QEvent::MouseMove, {500, 500}, Qt::LeftButton);  // no drag after the release
    EXPECT_EQ(w.geser, sebelum);

    w._pas = false;
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 10), w.mapToGlobal(QPointF(10, 10)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &dbl);
    EXPECT_TRUE(w._pas);
}

TEST(Tampak3D, LabelBoxAndTriadArrow) {
    EXPECT_EQ(kotak_label({100.0, 50.0}, 30), QRect(81, 34, 38, 18));
    EXPECT_EQ(awal_label({100.0, 50.0}, 30), QPointF(85.0, 47.0));
    EXPECT_EQ(kotak_label({-0.6, 50.0}, 4).x(), -6);  // truncated toward zero
    const PanahSumbu kanan = panah_sumbu({100, 200}, 32, 0, 32);
    EXPECT_EQ(kanan.ujung, QPointF(132, 200));
    EXPECT_EQ(kanan.kepala[1], QPointF(125.5, 202.6));
    EXPECT_EQ(kanan.kepala[2], QPointF(125.5, 197.4));
    EXPECT_EQ(kanan.label, QPointF(135.5, 204));
    const PanahSumbu atas = panah_sumbu({100, 200}, 0, -32, 32);
    EXPECT_EQ(atas.ujung, QPointF(100, 168));
    EXPECT_EQ(atas.label, QPointF(96.5, 165));
}

TEST(Tampak3D, RenderAtTwiceTheSize) {
    Tampak3D w;
    w.resize(400, 300);
    // One flagged face that faces the viewer in red and one that turns its back in blue.
    const QColor merah(200, 0, 0), biru(0, 0, 200);
    w.adegan.muka.push_back({{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, merah, merah, 0.0, true});
    w.adegan.muka.push_back({{{2, 0, 0}, {2, 0, 1}, {3, 0, 1}, {3, 0, 0}}, biru, biru, 0.0, true});
    w.az = 0;
    w.el = 0;
    w.fit_now();
    QImage img(800, 600, QImage::Format_ARGB32);
    img.setDevicePixelRatio(2.0);
    img.fill(Qt::white);
    w.render(&img, QPoint(0, 0));
    EXPECT_EQ(img.pixelColor(2, 2), QColor("#FDFDFD"));
    bool ada_merah = false, ada_biru = false, ada_sumbu = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            ada_merah |= c == merah;
            ada_biru |= c == biru;
            ada_sumbu |= c == QColor("#C0392B");
        }
    EXPECT_TRUE(ada_merah);
    EXPECT_FALSE(ada_biru);  // culled: it turns its back to the viewer
    EXPECT_TRUE(ada_sumbu);  // the X axis of the triad
}

// ---- tall faces in bands

namespace {

double luas(const QPolygonF& q) {
    double s = 0;
    for (qsizetype i = 0; i < q.size(); ++i) {
        const QPointF& a = q[i];
        const QPointF& b = q[(i + 1) % q.size()];
        s += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(s) / 2;
}

// A thin bar from a to b, w wide.
QPolygonF batang(QPointF a, QPointF b, double w) {
    const QPointF d = b - a;
    const double L = std::hypot(d.x(), d.y());
    const QPointF n(-d.y() / L * w / 2, d.x() / L * w / 2);
    return QPolygonF({a + n, b + n, b - n, a - n});
}

QImage kanvas_rata(QSize s) {
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor("#FDFDFD"));
    return img;
}

// The greatest difference of one colour channel between two images of one size.
int beda_terbesar(const QImage& a, const QImage& b) {
    int m = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            m = std::max({m, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return m;
}

}  // namespace

TEST(PitaMuka, TallFacesInBandsOfWholeDeviceRows) {
    const QPolygonF L({{10, 5}, {60, 5}, {60, 20}, {25, 20}, {25, 150}, {10, 150}});
    const struct {
        const char* nama;
        QPolygonF muka;
        QTransform t;
        int tinggi;
        double luas_tampak;  // the area within device rows 0 to tinggi, before the transform
    } kasus[] = {
        {"thin bar at twice the size", batang({20, 10}, {300, 190}, 1.5), QTransform::fromScale(2, 2), 1000,
         std::hypot(280.0, 180.0) * 1.5},
        {"concave outline, shifted", L, QTransform::fromTranslate(0.5, 3.25), 400, 50.0 * 15 + 15.0 * 130},
        {"reaching above and below the device", QPolygonF({{0, -50}, {40, -50}, {40, 150}, {0, 150}}),
         QTransform(), 100, 40.0 * 100},
    };
    for (const auto& k : kasus) {
        const auto pita = pita_muka(k.muka, k.t, k.tinggi);
        ASSERT_TRUE(pita.has_value()) << k.nama;
        ASSERT_GT(pita->size(), 2u) << k.nama;
        double jumlah = 0;
        for (const QPolygonF& q : *pita) {
            double atas = 1e300, bawah = -1e300;
            for (const QPointF& p : q) {
                const double y = k.t.map(p).y();
                atas = std::min(atas, y);
                bawah = std::max(bawah, y);
            }
            // Within one band of whole rows, and within the device.
            const double awal = std::floor(atas / PITA_PX) * PITA_PX;
            EXPECT_LE(bawah, awal + PITA_PX) << k.nama;
            EXPECT_GE(atas, 0.0) << k.nama;
            EXPECT_LE(bawah, k.tinggi) << k.nama;
            jumlah += luas(q);
        }
        EXPECT_NEAR(jumlah, k.luas_tampak, 1e-9 * k.luas_tampak) << k.nama;
    }

    // Drawn whole: too few points, a turning transform, a point not finite or far beyond
    // the device, and a face within one band's height.
    const QPolygonF tinggi = batang({0, 0}, {0, 200}, 4);
    QTransform putar;
    putar.rotate(10);
    QPolygonF nan = tinggi;
    nan[1].setY(std::numeric_limits<double>::quiet_NaN());
    QPolygonF jauh = tinggi;
    jauh[1].setY(1e7);
    EXPECT_FALSE(pita_muka(QPolygonF({{0, 0}, {0, 200}}), QTransform(), 400));
    EXPECT_FALSE(pita_muka(tinggi, putar, 400));
    EXPECT_FALSE(pita_muka(nan, QTransform(), 400));
    EXPECT_FALSE(pita_muka(jauh, QTransform(), 400));
    EXPECT_FALSE(pita_muka(batang({0, 10}, {100, 10 + PITA_PX - 2}, 1), QTransform(), 400));
    EXPECT_TRUE(pita_muka(tinggi, QTransform(), 400));
    // Wholly below the device: nothing of it is seen.
    EXPECT_EQ(pita_muka(tinggi, QTransform::fromTranslate(0, 500), 400)->size(), 0u);
}

// Filled band by band, a face gives the picture of drawPolygon: the same pixels inside and
// outside it, and on its edges, where a cut point is rounded to the engine's 1/64 pixel,
// at most 3 levels of 255 apart.
TEST(PitaMuka, BandsFillAsTheWholeFace) {
    const QPolygonF busur({{30, 10}, {170, 200}, {40, 210}, {160, 15}});  // crosses itself
    const struct {
        const char* nama;
        QPolygonF muka;
        double skala;
        QColor isi;
    } kasus[] = {
        {"thin bar", batang({20, 12}, {180, 190}, 1.2), 2.0, QColor(154, 166, 174)},
        {"translucent concave outline", QPolygonF({{10, 5}, {150, 5}, {150, 40}, {45, 40}, {45, 205}, {10, 205}}), 1.0,
         QColor(226, 113, 29, 90)},
        {"self-crossing outline", busur, 2.0, QColor(30, 80, 200, 200)},
    };
    for (const auto& k : kasus) {
        const QSize ukuran(static_cast<int>(200 * k.skala), static_cast<int>(220 * k.skala));
        QImage utuh = kanvas_rata(ukuran), pita = kanvas_rata(ukuran);
        for (QImage* img : {&utuh, &pita}) {
            QPainter p(img);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(k.skala, k.skala);
            p.setPen(Qt::NoPen);
            p.setBrush(k.isi);
            ASSERT_TRUE(pita_muka(k.muka, p.deviceTransform(), ukuran.height())) << k.nama;
            if (img == &utuh)
                p.drawPolygon(k.muka);
            else
                isi_muka(p, k.muka);
        }
        ASSERT_NE(utuh, kanvas_rata(ukuran)) << k.nama;
        EXPECT_LE(beda_terbesar(utuh, pita), 3) << k.nama;
        // Every pixel that differs lies on the face's edge: the whole face's own pixel or one
        // beside it is only partly covered.
        const QImage penuh = [&] {
            QImage img = kanvas_rata(QSize(1, 1));
            QPainter p(&img);
            p.fillRect(0, 0, 1, 1, k.isi);
            return img;
        }();
        const QRgb latar = kanvas_rata(QSize(1, 1)).pixel(0, 0), isi = penuh.pixel(0, 0);
        auto sebagian = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= utuh.width() || y >= utuh.height()) return false;
            const QRgb c = utuh.pixel(x, y);
            return c != latar && c != isi;
        };
        int beda = 0, di_tepi = 0;
        for (int y = 0; y < utuh.height(); ++y)
            for (int x = 0; x < utuh.width(); ++x) {
                if (utuh.pixel(x, y) == pita.pixel(x, y)) continue;
                ++beda;
                bool tepi = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) tepi = tepi || sebagian(x + dx, y + dy);
                di_tepi += tepi;
            }
        EXPECT_EQ(di_tepi, beda) << k.nama;
    }
}

// The 3-D picture of a section with anchors, as painted now (on the raster pool, tall faces
// in bands), against the same paint recorded as drawing commands and played back whole,
// each face with one drawPolygon on this thread: the picture is the same by eye, no pixel
// more than 3 levels of 255 apart.
TEST(Tampak3D, PictureOfAnchorsAsWhenEachFaceIsDrawnWhole) {
    Json p = contoh();
    Json a = Json::array();
    for (int k = 0; k < 12; ++k) {
        const double x = 10.5 + 1.2 * k;
        a.push_back(Json{{"x", x}, {"y", (x - 10.0) * 8.0 / 15.0 - 0.05}, {"length", 8.0}, {"root", 4.0},
                         {"angle", 15.0}, {"spacing", 2.0}, {"force", 100.0}, {"direction", "auto"}});
    }
    p["reinforcement"]["anchors"] = a;
    Tampak3D w;
    w.resize(420, 300);
    w.set_project(p);
    ASSERT_GT(w.adegan.muka.size(), 1000u);

    auto gambar = [&] {
        QImage img(840, 600, QImage::Format_ARGB32);
        img.setDevicePixelRatio(2.0);
        img.fill(Qt::white);
        return img;
    };
    QImage sekarang = gambar();
    {
        QPainter pr(&sekarang);
        w.render(&pr, QPoint(0, 0));
    }
    QPicture rekaman;
    {
        QPainter pr(&rekaman);
        w.render(&pr, QPoint(0, 0));
    }
    QImage utuh = gambar();
    {
        QPainter pr(&utuh);
        pr.drawPicture(0, 0, rekaman);
    }
    ASSERT_NE(sekarang, gambar());
    // The triad's letters are played back from the recording with other glyph positions:
    // the box around every pixel of an axis colour is left out of the comparison.
    QRect sumbu;
    for (int y = 0; y < utuh.height(); ++y)
        for (int x = 0; x < utuh.width(); ++x)
            for (char n : {'X', 'Y', 'Z'})
                if (utuh.pixelColor(x, y) == QColor(Tampak3D::warna_sumbu(n))) sumbu |= QRect(x, y, 1, 1);
    ASSERT_FALSE(sumbu.isNull());
    sumbu.adjust(-12, -12, 12, 12);
    ASSERT_LT(sumbu.width() * sumbu.height(), utuh.width() * utuh.height() / 20);
    const QRgb hitam = qRgba(0, 0, 0, 255);
    for (QImage* img : {&sekarang, &utuh}) {
        QPainter pr(img);
        pr.resetTransform();
        pr.scale(0.5, 0.5);
        pr.fillRect(sumbu, QColor::fromRgba(hitam));
    }
    // Where faces' edges meet, the rounding of each may add up: at most 6 levels of 255,
    // on a few pixels of the picture.
    EXPECT_LE(beda_terbesar(sekarang, utuh), 6);
    int beda = 0;
    for (int y = 0; y < utuh.height(); ++y)
        for (int x = 0; x < utuh.width(); ++x) beda += sekarang.pixel(x, y) != utuh.pixel(x, y);
    EXPECT_LT(beda, utuh.width() * utuh.height() / 20);
}

// On screen the view paints into the window's backing store, at its place in the window:
// the pixels shown are those of the view rendered alone (the bands of tall faces fall on
// other rows there, so edge pixels may differ by a few levels).
TEST(Tampak3D, OnScreenAsRenderedAlone) {
    Json p = contoh();
    p["reinforcement"]["anchors"] = Json::array({Json{{"x", 12.0}, {"y", 1.0}, {"length", 8.0}, {"root", 4.0},
                                                      {"angle", 15.0}, {"spacing", 2.0}, {"direction", "auto"}}});
    QWidget fenster;
    fenster.resize(520, 430);
    Tampak3D w(&fenster);
    w.setGeometry(37, 53, 420, 330);
    w.set_project(p);
    fenster.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const QImage layar = QGuiApplication::primaryScreen()
                             ->grabWindow(fenster.winId(), w.x(), w.y(), w.width(), w.height())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    const QImage sendiri = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(layar.size(), sendiri.size());
    ASSERT_NE(sendiri.pixel(0, 0), sendiri.pixel(210, 165));  // something drawn
    EXPECT_LE(beda_terbesar(layar, sendiri), 6);
}

int main(int argc, char** argv) {
    // One application for the whole program, destroyed before the program's statics;
    // off screen also when the test list is read without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
