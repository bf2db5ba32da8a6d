#include "contoh_hasil.hpp"
#include "engine/irisan.hpp"
#include "project/core/geometri.hpp"
#include "project/core/json_access.hpp"
#include "project/core/konversi.hpp"
#include "project/core/teks_angka.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/proyek.hpp"
#include "ui/drawing/hamparan_hasil.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/drawing/lapisan_hasil.hpp"

#include <QApplication>
#include <QDir>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// The example with a flat section: ground at y 10 from x 0 to 20, one layer boundary at y 0.
Json datar() {
    Json p = kavreno::project::example_project("slope");
    p["geometry"] = Json{{"x_min", 0.0},
                        {"x_max", 20.0},
                        {"bottom", -10.0},
                        {"interfaces", Json::array({Json{{"points", Json::parse("[[0,10],[20,10]]")}},
                                                   Json{{"points", Json::parse("[[0,0],[20,0]]")}}})}};
    p["analysis"]["circle"] = Json{{"xc", 10.0}, {"yc", 16.0}, {"R", 10.0}};
    return p;
}

// A path item as data: its z, pen, brush and points in world metres.
struct Benda {
    double z;
    QPen pen;
    QBrush brush;
    std::vector<std::pair<double, double>> pts;  // world metres, for near comparisons
    std::vector<QPointF> sp;                      // scene points, for exact ones
    QString tip;
};

std::vector<Benda> benda(QGraphicsScene& s) {
    std::vector<Benda> out;
    for (QGraphicsItem* it : s.items(Qt::AscendingOrder)) {
        auto* p = qgraphicsitem_cast<QGraphicsPathItem*>(it);
        if (p == nullptr) continue;
        Benda b{p->zValue(), p->pen(), p->brush(), {}, {}, p->toolTip()};
        const QPainterPath& path = p->path();
        for (int i = 0; i < path.elementCount(); ++i) {
            b.pts.emplace_back(path.elementAt(i).x / PPM, -path.elementAt(i).y / PPM / HM);
            b.sp.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
        }
        out.push_back(b);
    }
    return out;
}

std::vector<Benda> pada_z(QGraphicsScene& s, double lo, double hi) {
    std::vector<Benda> out;
    for (const Benda& b : benda(s))
        if (b.z >= lo && b.z < hi) out.push_back(b);
    return out;
}

std::vector<QString> teks_semua(QGraphicsScene& s) {
    std::vector<QString> out;
    for (QGraphicsItem* it : s.items(Qt::AscendingOrder))
        if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(it)) out.push_back(t->toPlainText());
    return out;
}

Json hasil_dasar() {
    return Json::parse(R"({"F": 1.5, "converged": true, "verification": {"ok": true, "teks": "required 1.50"},
                          "mode": "standard", "method_name": "Bishop", "surface": "circular"})");
}

// Colours equal up to the rounding of 16-bit channels to pixels.
bool dekat(const QColor& a, const QColor& b) {
    const QColor x = a.toRgb(), y = b.toRgb();
    return std::abs(x.red() - y.red()) <= 1 && std::abs(x.green() - y.green()) <= 1 && std::abs(x.blue() - y.blue()) <= 1;
}

// Saves a picture for review by eye into the folder KAVRENO_LAYAR names (scripts/screenshots.sh
// sets it), else into a temporary folder of this process that goes when the process ends.
void simpan(const QImage& img, const char* nama) {
    static const QTemporaryDir sementara;
    const QString folder =
        qEnvironmentVariableIsEmpty("KAVRENO_LAYAR") ? sementara.path() : qEnvironmentVariable("KAVRENO_LAYAR");
    QDir().mkpath(folder);
    ASSERT_TRUE(img.save(folder + QStringLiteral("/") + nama));
}

// The pixels in which two pictures of one size differ.
int beda(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

// ---- slip circle and slices

TEST(Lingkaran, ArcRadiiAndCentreMarker) {
    const Json p = datar();
    QGraphicsScene s;
    gambar_lingkaran(s, p, p["analysis"]["circle"]);
    const auto b = benda(s);
    ASSERT_EQ(b.size(), 3u);
    const Benda& busur = b[0];
    ASSERT_EQ(busur.pts.size(), 121u);
    EXPECT_EQ(busur.z, 8);
    EXPECT_EQ(busur.pen.color().name(), "#e2711d");
    EXPECT_EQ(busur.pen.widthF(), 2.0);
    EXPECT_TRUE(busur.pen.isCosmetic());
    EXPECT_EQ(busur.brush.style(), Qt::NoBrush);
    for (std::size_t k = 0; k <= 120; ++k) {
        const double x = 2.0 + (18.0 - 2.0) * static_cast<double>(k) / 120;
        EXPECT_NEAR(busur.pts[k].first, x, 1e-12);
        EXPECT_NEAR(busur.pts[k].second, 16 - std::sqrt(std::max(100 - (x - 10) * (x - 10), 0.0)), 1e-12);
    }
    const Benda& jari = b[1];
    ASSERT_EQ(jari.pts.size(), 3u);
    EXPECT_EQ(jari.pts[0], busur.pts.front());
    EXPECT_EQ(jari.pts[1], (std::pair{10.0, 16.0}));
    EXPECT_EQ(jari.pts[2], busur.pts.back());
    EXPECT_EQ(jari.pen.style(), Qt::DashLine);
    EXPECT_EQ(jari.pen.widthF(), 0.75);
    EXPECT_EQ(b[2].z, 9);
    EXPECT_EQ(b[2].brush.color(), QColor("#FFFFFF"));
    EXPECT_EQ(b[2].pen.widthF(), 1.25);

    // The drawing is the same with a result.
    QGraphicsScene s2;
    const Json h = hasil_dasar();
    gambar_lingkaran(s2, p, p["analysis"]["circle"], &h);
    const auto b2 = benda(s2);
    ASSERT_EQ(b2.size(), b.size());
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b2[i].pts, b[i].pts);
}

TEST(Lingkaran, OnlyTheMarkerWhenTheCircleCannotBeCut) {
    Json atas = datar();
    atas["analysis"]["circle"] = Json{{"xc", 10.0}, {"yc", 30.0}, {"R", 5.0}};
    Json rusak = datar();
    rusak["geometry"].erase("interfaces");  // the conversion fails with a missing key
    for (const Json& p : {atas, rusak}) {
        QGraphicsScene s;
        EXPECT_NO_THROW(gambar_lingkaran(s, p, p["analysis"]["circle"]));
        const auto b = benda(s);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].z, 9);
        EXPECT_EQ(b[0].brush.color(), QColor("#FFFFFF"));
    }
    // A circle record without its radius is a fault of the caller and is not swallowed.
    QGraphicsScene s;
    EXPECT_THROW(gambar_lingkaran(s, atas, Json{{"xc", 1.0}, {"yc", 2.0}}), kavreno::KeyError);
}

TEST(Lingkaran, HeightMultiplierStretchesArcsButNotTheMarker) {
    const Json p = datar();
    PenjagaHM jaga(2.0);
    QGraphicsScene s;
    gambar_lingkaran(s, p, p["analysis"]["circle"]);
    auto* penanda = qgraphicsitem_cast<QGraphicsPathItem*>(s.items(Qt::AscendingOrder).back());
    const QRectF r = penanda->path().boundingRect();
    EXPECT_NEAR(r.width(), 0.36 * PPM, 1e-9);
    EXPECT_NEAR(r.height(), 0.36 * PPM, 1e-9);
    EXPECT_EQ(r.center(), QPointF(120, -384));
}

TEST(Irisan, OnlyBoundariesWithGroundAboveTheSlipSurface) {
    Json h = hasil_dasar();
    h["boundaries"] = Json::parse("[[0.0,5.0,5.0],[1.0,3.2,5.1],[2.0,3.0,4.0],[3.0,4.0,4.0]]");
    QGraphicsScene s;
    gambar_irisan(s, h);
    const auto b = benda(s);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].sp, (std::vector<QPointF>{P(1.0, 3.2), P(1.0, 5.1)}));
    EXPECT_EQ(b[1].sp, (std::vector<QPointF>{P(2.0, 3.0), P(2.0, 4.0)}));
    for (const Benda& x : b) {
        EXPECT_EQ(x.z, 5);
        EXPECT_EQ(x.pen.color().name(), "#8a949c");
        EXPECT_EQ(x.pen.widthF(), 0.75);
    }
    h["boundaries"] = Json::array();
    QGraphicsScene kosong;
    gambar_irisan(kosong, h);
    EXPECT_TRUE(kosong.items().isEmpty());
}

TEST(Irisan, AResultWithoutBoundariesStillDrawsTheProject) {
    // A search result may carry no boundaries: the slices are simply absent instead of the
    // whole drawing failing and the window blanking it.
    const Json p = datar();
    Json h = hasil_dasar();
    QGraphicsScene s;
    EXPECT_NO_THROW(gambar_irisan(s, h));
    EXPECT_TRUE(s.items().isEmpty());
    h["boundaries"] = nullptr;
    EXPECT_NO_THROW(gambar_irisan(s, h));
    EXPECT_NO_THROW(gambar_proyek(s, p, &h));
    EXPECT_EQ(pada_z(s, 8, 9).size(), 2u);  // the slip circle is there
    // A boundary row that is no triple is still a damaged result.
    h["boundaries"] = Json::parse("[[1.0, 2.0]]");
    EXPECT_THROW(gambar_irisan(s, h), kavreno::IndexError);
}

// ---- force diagrams

namespace {

Json entri(const char* type, const char* kind, const char* pts, const char* N, const char* cross, double Nc) {
    return Json{{"type", type},       {"no", 1},  {"kind", kind}, {"pts", Json::parse(pts)},
               {"N", Json::parse(N)}, {"cross", Json::parse(cross)}, {"Nc", Nc}};
}

Json proyek_lebar(double lebar, const char* units = "SI") {
    Json p = datar();
    p["geometry"]["x_min"] = 0.0;
    p["geometry"]["x_max"] = lebar;
    p["options"]["units"] = units;
    return p;
}

}  // namespace

TEST(Gaya, OneScaleForAllAxialDiagrams) {
    const Json p = proyek_lebar(60);
    const Json d = Json::array({entri("Geotextile", "axial", "[[10,5],[15,5],[20,5]]", "[40,-120,0]", "[15,5]", 35.0),
                              entri("Nail", "axial", "[[5,10],[5,4]]", "[60,30]", "null", 0.0)});
    QGraphicsScene s;
    gambar_gaya_perkuatan(s, p, d, "ordinates");
    const auto b = benda(s);  // by z, then in the order drawn
    // geotextile: its 2 ordinates (the zero station has none) as one item of two strokes and
    // its outline; nail: its 2 ordinates and its outline; then the geotextile's crossing dot
    // above them all
    ASSERT_EQ(b.size(), 5u);
    const double k = 3.0 / 120;  // 5 % of 60 m for the largest force
    EXPECT_EQ(b[0].sp, (std::vector<QPointF>{P(10, 5), P(10.0, 5 + 40 * k), P(15, 5), P(15.0, 5 - 3.0)}));  // compression below
    EXPECT_EQ(b[0].pen.widthF(), 0.55);
    // first station, three tips, last station (the zero tip coincides with the last station)
    EXPECT_EQ(b[1].sp, (std::vector<QPointF>{P(10, 5), P(10, 5 + 40 * k), P(15, 2), P(20, 5)}));
    EXPECT_EQ(b[1].pen.widthF(), 0.95);
    EXPECT_EQ(b[1].pen.color().name(), "#b35900");
    // the vertical nail, running down, keeps its left-hand normal (1, 0)
    ASSERT_EQ(b[2].sp.size(), 4u);
    EXPECT_EQ(b[2].sp[1], P(5 + 60 * k, 10.0));
    EXPECT_EQ(b[2].sp[3], P(5 + 30 * k, 4.0));
    EXPECT_EQ(b[4].z, 10);
    EXPECT_EQ(b[4].brush.color().name(), "#b35900");
    EXPECT_EQ(b[4].brush.style(), Qt::SolidPattern);
    EXPECT_NEAR(b[4].pts.front().first, 15 + 0.12, 1e-9);  // the ellipse starts at its right end
    EXPECT_EQ(teks_semua(s), (std::vector<QString>{"35.0 kN/m"}));

    QGraphicsScene us;
    gambar_gaya_perkuatan(us, proyek_lebar(60, "US"), d, "ordinates");
    EXPECT_EQ(teks_semua(us), (std::vector<QString>{"2.4 kip/ft"}));
}

TEST(Gaya, NormalOfADownwardAnchorPointsUp) {
    const Json d = Json::array({entri("Anchor", "axial", "[[20,10],[12,6]]", "[10,10]", "[16,8]", 10.0)});
    QGraphicsScene s;
    gambar_gaya_perkuatan(s, proyek_lebar(20), d, "outline");
    const auto b = benda(s);
    ASSERT_EQ(b.size(), 2u);  // outline and crossing dot
    const double k = 1.0 / 10;
    const double nx = -4 / std::hypot(8.0, 4.0), ny = 8 / std::hypot(8.0, 4.0);
    EXPECT_NEAR(nx, -0.447, 1e-3);
    EXPECT_NEAR(ny, 0.894, 1e-3);
    EXPECT_EQ(b[0].sp[1], P(20 + nx * 10 * k, 10 + ny * 10 * k));
    ASSERT_EQ(teks_semua(s).size(), 1u);
    EXPECT_EQ(teks_semua(s)[0], "10.0 kN");
}

TEST(Gaya, StylesAndTheSmallestOrdinate) {
    // Width 20 m gives 1 m for the largest force of 1 kN: a station of 1e-9 kN lies at exactly 1e-9.
    const Json d = Json::array({entri("Nail", "axial", "[[0,0],[1,0],[2,0]]", "[1,1e-9,0.5]", "[1,0]", 0.0)});
    const Json p = proyek_lebar(20);
    const std::pair<const char*, std::size_t> gaya[] = {{"ordinates", 2}, {"outline", 1}, {"fill", 2}, {"other", 1}};
    for (const auto& [g, n] : gaya) {
        QGraphicsScene s;
        gambar_gaya_perkuatan(s, p, d, g);
        const auto b = benda(s);
        ASSERT_EQ(b.size(), n) << g;
        EXPECT_TRUE(teks_semua(s).empty());  // crosses but does not act
        if (std::string(g) == "ordinates") {
            EXPECT_EQ(b[0].sp.size(), 4u);  // two of the three stations
        }
        if (std::string(g) == "fill") {
            EXPECT_EQ(b[0].brush.color().alpha(), 110);
            EXPECT_EQ(b[0].pts.size(), 7u);  // three stations, three tips, closed
        }
    }
}

TEST(Gaya, PileArrowAndNothingForZeroAxialForces) {
    const Json d = Json::array({entri("Nail", "axial", "[[0,0],[2,0]]", "[0,0]", "[1,0]", 0.0),
                              entri("Pile", "shear", "[[8,3]]", "[85]", "[8,3]", 85.0)});
    QGraphicsScene s;
    gambar_gaya_perkuatan(s, proyek_lebar(60), d, "ordinates");
    const auto b = benda(s);
    ASSERT_EQ(b.size(), 2u);
    const double L = 0.6 * 3.0, h = 0.18 * L;
    EXPECT_EQ(b[0].sp, (std::vector<QPointF>{P(8, 3), P(8 + L, 3)}));
    EXPECT_NEAR(b[1].pts[0].second, 3 + 0.6 * h, 1e-12);
    EXPECT_EQ(b[0].pen.color().name(), "#004bcc");
    EXPECT_EQ(b[0].pen.widthF(), 1.6);
    EXPECT_EQ(teks_semua(s), (std::vector<QString>{"T = 85.0 kN"}));
    QGraphicsScene kosong;
    gambar_gaya_perkuatan(kosong, proyek_lebar(60), Json::array(), "ordinates");
    EXPECT_TRUE(kosong.items().isEmpty());
    EXPECT_THROW(gambar_gaya_perkuatan(kosong, proyek_lebar(60),
                                       Json::array({entri("X", "bending", "[[0,0]]", "[1]", "null", 0.0)})),
                 kavreno::KeyError);
}

// ---- colour scale and search map

namespace {

Json dengan_fs(std::initializer_list<double> fs) {
    Json g = Json::array();
    for (double f : fs) g.push_back(Json{{"xc", 10.0}, {"yc", 16.0}, {"R", 10.0}, {"F", f}});
    return Json{{"grid", g}};
}

}  // namespace

TEST(Skala, RatedSurfacesRangeAndColour) {
    EXPECT_TRUE(daftar_fs(nullptr).empty());
    const Json dasar = hasil_dasar();
    EXPECT_TRUE(daftar_fs(&dasar).empty());
    const Json campur = Json::parse(R"({"grid": [], "trials": [{"F": 1.0, "polygon": []}]})");
    EXPECT_EQ(daftar_fs(&campur).size(), 1u);

    const std::pair<Json, std::pair<double, double>> kasus[] = {
        {dengan_fs({1.0, 1.1, 1.2, 5.0}), {1.0, 1.5}},
        {dengan_fs({0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 3.0}), {0.8, 1.4}},
        {dengan_fs({2.0, 2.1, 2.2, 2.3, 9.0}), {2.0, 3.0}},
        {dengan_fs({1.2}), {1.2, 1.2}},
    };
    for (const auto& [h, r] : kasus) {
        const auto [lo, hi] = rentang_fs(&h);
        EXPECT_EQ(*lo, r.first);
        EXPECT_EQ(*hi, r.second);
    }
    const Json tanpa = Json::parse(R"({"grid": [{"xc": 1, "yc": 2, "R": 3, "F": null}]})");
    EXPECT_FALSE(rentang_fs(&tanpa).first.has_value());

    const QColor c = warna_skala(1.25, 1.0, 1.5);
    EXPECT_EQ(c.hsvHue(), 60);
    EXPECT_NEAR(c.valueF(), 0.86, 1e-4);
    EXPECT_NEAR(c.hsvSaturationF(), 0.85, 1e-4);
    EXPECT_EQ(warna_skala(0.5, 1.0, 1.5).hsvHue(), 0);
    EXPECT_NEAR(warna_skala(0.5, 1.0, 1.5).valueF(), 0.8, 1e-4);
    EXPECT_EQ(warna_skala(9.0, 1.0, 1.5).hsvHue(), 120);
    EXPECT_NEAR(warna_skala(9.0, 1.0, 1.5).valueF(), 0.92, 1e-4);
    EXPECT_EQ(warna_skala(9.0, 1.0, 1.0).hsvHue(), 0);
    EXPECT_EQ(warna_skala(9.0, 1.0, std::nullopt).hsvHue(), 0);
}

TEST(Skala, LongestRunBelowTheGround) {
    // Samples k of the lower half of the circle (0, 0, 10) lie at x = -10 cos(pi k / 96).
    const auto xs = [](int k) { return -10 * std::cos(std::numbers::pi * k / 96); };
    const auto tanah = [&](int awal_takik, int akhir_takik, int akhir) {
        const double a = (xs(awal_takik - 1) + xs(awal_takik)) / 2, b = (xs(akhir_takik) + xs(akhir_takik + 1)) / 2;
        return kavreno::engine::Polyline{{-11, 1}, {a, 1}, {a, -20}, {b, -20}, {b, 1}, {(xs(akhir) + xs(akhir + 1)) / 2, 1}};
    };
    // runs of 30 (k 0..29) and 20 (k 47..66)
    auto busur = busur_di_bawah_permukaan(tanah(30, 46, 66), 0, 0, 10);
    ASSERT_EQ(busur.size(), 30u);
    EXPECT_NEAR(busur.front().first, xs(0), 1e-12);
    // runs of 20 (k 0..19) and 30 (k 37..66)
    busur = busur_di_bawah_permukaan(tanah(20, 36, 66), 0, 0, 10);
    ASSERT_EQ(busur.size(), 30u);
    EXPECT_NEAR(busur.front().first, xs(37), 1e-12);
    // two runs of 30: the left one
    busur = busur_di_bawah_permukaan(tanah(30, 36, 66), 0, 0, 10);
    ASSERT_EQ(busur.size(), 30u);
    EXPECT_NEAR(busur.front().first, xs(0), 1e-12);
    // wholly above the ground, or outside the section
    EXPECT_TRUE(busur_di_bawah_permukaan({{-11, -20}, {11, -20}}, 0, 0, 10).empty());
    EXPECT_TRUE(busur_di_bawah_permukaan({{20, 1}, {30, 1}}, 0, 0, 10).empty());
    // the exact doubles decide, not the decimal texts: these lie just below and above the half
    EXPECT_EQ(bulat6(12.3456785), 12.345678);
    EXPECT_EQ(bulat6(2.5000005), 2.500001);
}

TEST(Grid, ThinningKeepsTheCriticalHalf) {
    const Json p = datar();
    for (const auto& [n, digambar] : {std::pair{400, 400}, {401, 401}, {600, 400}, {800, 400}, {599, 599}}) {
        Json g = Json::array();
        for (int i = 0; i < n; ++i) g.push_back(Json{{"xc", 10.0}, {"yc", 16.0}, {"R", 10.0}, {"F", 1.0 + i * 0.001}});
        const Json h{{"grid", g}};
        QGraphicsScene s;
        gambar_grid(s, h, &p);
        const auto b = pada_z(s, 6, 7);
        ASSERT_EQ(b.size(), static_cast<std::size_t>(digambar)) << n;
        // descending factors: the last drawn is the lowest, on top
        EXPECT_EQ(b.back().tip, "FS 1.000 \u00b7 centre (10.00, 16.00) \u00b7 R 10.00");
        EXPECT_EQ(b.back().z, 6 + (digambar - 1.0) / (digambar + 1.0));
        EXPECT_EQ(b.back().pen.color(), QColor(warna_skala(1.0, 1.0, rentang_fs(&h).second).name()));
        EXPECT_EQ(b.back().pen.widthF(), 1.0);
    }
}

TEST(Grid, CentreMarkersCriticalSurfaceAndTooltips) {
    const Json p = datar();
    Json h = Json::parse(R"({"grid": [
        {"xc": 12.5, "yc": 40.0, "R": 29.0, "F": 1.3},
        {"xc": 10.0, "yc": 16.0, "R": 10.0, "F": 1.25},
        {"xc": 12.5000000004, "yc": 40.0, "R": 28.0, "F": 1.1},
        {"xc": 3.0, "yc": 3.0, "R": 1.0, "F": null}],
        "circle": {"xc": 10.0000000001, "yc": 16.0, "R": 10.0}})");
    QGraphicsScene s;
    gambar_grid(s, h, &p);
    const auto flat = pada_z(s, 6, 7);
    ASSERT_EQ(flat.size(), 1u);  // only the circle (10, 16, 10) dips into the flat ground
    EXPECT_EQ(flat[0].tip, "FS 1.250 \u00b7 centre (10.00, 16.00) \u00b7 R 10.00");
    const auto halo = pada_z(s, 14, 14.5), kritis = pada_z(s, 15, 15.5);
    ASSERT_EQ(halo.size(), 1u);
    ASSERT_EQ(kritis.size(), 1u);
    EXPECT_EQ(halo[0].pen.widthF(), 5.0);
    EXPECT_EQ(halo[0].pen.color(), QColor("#FFFFFF"));
    EXPECT_EQ(kritis[0].pen.widthF(), 2.6);
    EXPECT_EQ(kritis[0].pts, halo[0].pts);
    EXPECT_GE(kritis[0].pts.size(), 2u);

    const auto pusat = pada_z(s, 13, 13.5);
    ASSERT_EQ(pusat.size(), 2u);  // two centres share a key below 1e-6
    EXPECT_EQ(pusat[0].tip, "Centre (12.50, 40.00) \u00b7 minimum FS 1.100");
    EXPECT_EQ(pusat[0].pen.widthF(), 0.5);
    EXPECT_EQ(pusat[0].brush.color(), warna_skala(1.1, 1.1, rentang_fs(&h).second));
    EXPECT_EQ(pusat[1].tip, "Centre (10.00, 16.00) \u00b7 minimum FS 1.250");
    EXPECT_EQ(pusat[1].pen.widthF(), 1.2);  // the result's circle

    // Without a project only the markers; with no factor at all nothing.
    QGraphicsScene tanpa_p;
    gambar_grid(tanpa_p, h, nullptr);
    EXPECT_EQ(benda(tanpa_p).size(), 2u);
    QGraphicsScene kosong;
    gambar_grid(kosong, Json::parse(R"({"grid": [{"xc": 1, "yc": 2, "R": 3, "F": null}]})"), &p);
    EXPECT_TRUE(kosong.items().isEmpty());
    // A random search has no centre markers.
    QGraphicsScene acak;
    gambar_grid(acak, Json::parse(R"({"trials": [{"polygon": [[1,9],[5,7],[9,9]], "F": 1.4}]})"), &p);
    EXPECT_EQ(pada_z(acak, 13, 13.5).size(), 0u);
    ASSERT_EQ(pada_z(acak, 6, 7).size(), 1u);
    EXPECT_EQ(pada_z(acak, 6, 7)[0].tip, "FS 1.400");
}

TEST(Grid, TheExampleGridSearchOnTheDrawing) {
    const auto [p, h] = kavreno::ujian::contoh_grid();
    ASSERT_FALSE(daftar_fs(&h).empty());
    std::size_t sah = 0;
    std::vector<std::pair<double, double>> pusat;
    for (const Json& e : h["grid"]) {
        if (e["F"].is_null()) continue;
        ++sah;
        const std::pair c{bulat6(e["xc"].get<double>()), bulat6(e["yc"].get<double>())};
        if (std::find(pusat.begin(), pusat.end(), c) == pusat.end()) pusat.push_back(c);
    }
    QGraphicsScene s;
    gambar_proyek(s, p, &h);
    EXPECT_LE(pada_z(s, 6, 7).size(), sah);
    EXPECT_GE(pada_z(s, 6, 7).size(), 1u);
    EXPECT_EQ(pada_z(s, 13, 14).size(), pusat.size());
    const auto kritis_ = pada_z(s, 15, 16);
    ASSERT_EQ(kritis_.size(), 1u);
    // the critical surface lies on the result's circle
    const double xc = h["circle"]["xc"].get<double>(), yc = h["circle"]["yc"].get<double>(),
                 R = h["circle"]["R"].get<double>();
    ASSERT_GE(kritis_[0].pts.size(), 2u);
    for (const auto& [x, y] : kritis_[0].pts) EXPECT_NEAR(std::hypot(x - xc, y - yc), R, 1e-9);
    EXPECT_GE(pada_z(s, 5, 6).size(), 3u);  // slice boundaries
    std::size_t kritis = 0;
    for (const Benda& b : pada_z(s, 13, 14)) kritis += b.pen.widthF() == 1.2;
    EXPECT_EQ(kritis, 1u);  // the critical circle's centre is one of the grid's
}

// The issue's run: a Morgenstern-Price random search of circles on the example. Every
// trial the run rated is drawn once, as the run cut it from the ground: its lower arc from
// the entry to the exit the run recorded, nowhere above the ground and nowhere else. Some
// trial circles cross the ground four times (a large circle under the toe and again on the
// slope); their arcs are drawn on the slope, between the crossings the run analysed, not
// along the longer stretch under the toe that starts inside the soil at the model's edge.
TEST(Grid, RandomTrialsAreDrawnWhereTheRunCutThem) {
    Json p = kavreno::project::example_project("slope");
    p["analysis"]["method"] = "morgenstern_price";
    p["analysis"]["mode"] = "random";
    const Json h = kavreno::project::run(p);
    const kavreno::engine::Polyline tanah = kavreno::project::permukaan_tahap(p);
    QGraphicsScene s;
    gambar_grid(s, h, &p, 1000);
    const std::vector<Benda> digambar = pada_z(s, 6, 7);
    std::size_t dinilai = 0, empat = 0;
    for (const Json& e : h["trials"]) {
        if (e["F"].is_null()) continue;
        ++dinilai;
        const double xc = e["xc"].get<double>(), yc = e["yc"].get<double>(), R = e["R"].get<double>();
        const double xa = e["entry"].get<double>(), xb = e["exit"].get<double>();
        // A circle whose lower arc is under the ground on both sides of its entry and exit.
        if (busur_di_bawah_permukaan(tanah, xc, yc, R).front().first < xa - 1.0) ++empat;
        const std::string tip = "FS " + kavreno::project::teks_tetap(e["F"].get<double>(), 3) + " \u00b7 centre (" +
                                kavreno::project::teks_tetap(xc, 2) + ", " + kavreno::project::teks_tetap(yc, 2) +
                                ") \u00b7 R " + kavreno::project::teks_tetap(R, 2);
        const Benda* b = nullptr;
        for (const Benda& d : digambar)
            if (d.tip.toStdString() == tip) b = &d;
        ASSERT_TRUE(b) << tip;
        SCOPED_TRACE(tip);
        ASSERT_GE(b->pts.size(), 2u);
        EXPECT_NEAR(b->pts.front().first, xa, 1e-9);
        EXPECT_NEAR(b->pts.back().first, xb, 1e-9);
        for (const auto& [x, y] : b->pts) {
            EXPECT_NEAR(std::hypot(x - xc, y - yc), R, 1e-7);
            EXPECT_LE(y, kavreno::engine::y_polyline(tanah, x) + 1e-6) << "above the ground at x " << x;
        }
    }
    EXPECT_EQ(digambar.size(), dinilai);
    EXPECT_GE(empat, 1u);  // the run holds such a circle: the case is tested
}

// A grid circle carries no entry and exit: it is cut where the engine cuts it, by its rule
// for a circle that crosses the ground four times, and the critical circle likewise.
TEST(Grid, GridCirclesAreCutByTheEnginesRule) {
    const Json p = kavreno::project::example_project("slope");
    const double xc = -44.91353101651835, yc = 172.10559517894325, R = 179.8341632782342;
    const Json h{{"grid", Json::array({Json{{"xc", xc}, {"yc", yc}, {"R", R}, {"F", 2.5}}})},
                 {"circle", Json{{"xc", xc}, {"yc", yc}, {"R", R}}}};
    const auto [m, bidang] = kavreno::project::to_engine(p);
    const auto [xa, xb] = kavreno::engine::titik_potong_lingkaran(m, kavreno::engine::Lingkaran{xc, yc, R});
    ASSERT_GT(xa, 10.0);  // on the slope, right of the stretch under the toe
    QGraphicsScene s;
    gambar_grid(s, h, &p);
    for (const auto& [lo, hi] : {std::pair{6.0, 7.0}, {15.0, 15.5}}) {
        const auto b = pada_z(s, lo, hi);
        ASSERT_EQ(b.size(), 1u) << lo;
        EXPECT_NEAR(b[0].pts.front().first, xa, 1e-9) << lo;
        EXPECT_NEAR(b[0].pts.back().first, xb, 1e-9) << lo;
    }
}

// ---- colour bar

TEST(SkalaFs, BarGeometryAndLabels) {
    const TataSkalaFs t = tata_skala_fs(500, 20, 1.0);
    EXPECT_EQ(t.kotak, QRectF(410, 20, 90, 184));
    EXPECT_EQ(t.judul, QRectF(418, 24, 90, 16));
    EXPECT_EQ(t.batang, QRectF(418, 44, 16, 150));
    EXPECT_EQ(t.pita[39], QRectF(418, 190.25, 16, 3.75 + 0.6));
    EXPECT_EQ(t.label[4], QRectF(439, 186, 56, 16));
    EXPECT_EQ(t.sudut, 4);
    EXPECT_EQ(t.px, 11);
    const TataSkalaFs d = tata_skala_fs(500, 20, 2.0);
    EXPECT_EQ(d.kotak.size(), QSizeF(180, 368));
    EXPECT_EQ(d.garis, 2.0);
    EXPECT_EQ(d.px, 22);
    EXPECT_EQ(d.pita[0].height(), 7.5 + 0.6);
    EXPECT_EQ(tata_skala_fs(0, 0, 0.5).garis, 1.0);
    EXPECT_EQ(tata_skala_fs(0, 0, 0.5).px, 6);
    EXPECT_EQ(tata_skala_fs(0, 0, 1.5).px, 16);

    EXPECT_EQ(fs_pita(1.2, 1.8)[0], 1.2);
    EXPECT_EQ(fs_pita(1.2, 1.8)[39], 1.8);
    EXPECT_EQ(label_skala_fs(1.2, 1.8, 3.0), (std::array<std::string, 5>{"1.20", "1.35", "1.50", "1.65", "\u2265 1.80"}));
    EXPECT_EQ(label_skala_fs(1.2, 1.8, 1.8 + 1e-9)[4], "1.80");
    EXPECT_EQ(label_skala_fs(1.3, 1.3, 1.3), (std::array<std::string, 5>{"1.30", "1.30", "1.30", "1.30", "1.30"}));
}

TEST(SkalaFs, PaintsOnlyWithRatedSurfacesAndRestoresThePainter) {
    QImage img(600, 260, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    const QPen pen(Qt::red);
    painter.setPen(pen);
    painter.setBrush(Qt::blue);
    const Json kosong = Json::object();
    const Json tanpa_f = Json::parse(R"({"grid": [{"xc": 1, "yc": 2, "R": 3, "F": null}]})");
    for (const Json* h : {static_cast<const Json*>(nullptr), &kosong, &tanpa_f}) lukis_skala_fs(painter, h, 500, 20);
    EXPECT_EQ(img.pixelColor(450, 30), QColor(Qt::black));
    const Json h = dengan_fs({1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 3.0});
    lukis_skala_fs(painter, &h, 500, 20);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush().color(), QColor(Qt::blue));
    EXPECT_FALSE(painter.renderHints() & QPainter::Antialiasing);
    painter.end();
    const auto [lo, hi] = rentang_fs(&h);
    EXPECT_TRUE(dekat(img.pixelColor(426, 45), warna_skala(*lo, *lo, hi)));   // top band: red
    EXPECT_TRUE(dekat(img.pixelColor(426, 192), warna_skala(*hi, *lo, hi)));  // bottom band: green
    EXPECT_GT(img.pixelColor(480, 100).red(), 230);                              // the white box
    simpan(img, "skala_fs.png");
}

// ---- summary box

TEST(Ringkasan, RowsOfTheResult) {
    Json p = datar();
    Json h = hasil_dasar();
    h["circle"] = Json{{"xc", 12.5}, {"yc", -3.25}, {"R", 20.0}};
    h["moments"] = Json{{"Ma", 1234.56}, {"Mp", 1851.84}, {"Fa", 98.76}, {"Fp", 148.14}};
    h["all_methods"] = Json::parse(R"([{"name": "Bishop", "F": 1.412, "converged": true},
        {"name": "Fellenius / Petterson", "F": 1.298, "converged": true},
        {"name": "Spencer", "F": 1.1, "converged": false}, {"name": "Janbu", "F": null, "converged": true}])");
    h["warnings"] = Json::array({"a", "b", "c"});
    h["grid"] = Json::array({Json::object(), Json::object()});
    auto rows = baris_ringkasan(p, h);
    std::vector<std::string> label, nilai;
    for (const auto& r : rows) {
        label.push_back(r.label);
        nilai.push_back(r.nilai);
    }
    EXPECT_EQ(label, (std::vector<std::string>{"Factor of safety", "Verification", "Method", "Slip surface", "Centre",
                                               "Radius", "Moments Ma / Mp", "Forces Fa / Fp", "Grid search",
                                               "All methods", "Warnings"}));
    EXPECT_EQ(nilai, (std::vector<std::string>{"1.500", "Satisfactory \u00b7 required 1.50", "Bishop",
                                               "Circular \u00b7 standard analysis", "12.50; -3.25 m", "20.00 m",
                                               "1234.6 / 1851.8 kNm/m", "98.8 / 148.1 kN/m", "2 slip surfaces",
                                               "1.298 (Fellenius / Petterson) \u2013 1.412 (Bishop)",
                                               "3 \u2014 see Results"}));
    EXPECT_EQ(rows[0].warna, "#1E7B3A");
    EXPECT_EQ(rows[1].warna, "#1E7B3A");
    EXPECT_FALSE(rows[2].warna.has_value());
    EXPECT_EQ(rows.back().warna, "#8A5A00");

    p["options"]["units"] = "US";
    rows = baris_ringkasan(p, h);
    EXPECT_EQ(rows[4].nilai, "41.01; -10.66 ft");
    EXPECT_EQ(rows[5].nilai, "65.62 ft");
    EXPECT_EQ(rows[6].nilai, "277.5 / 416.3 kip\u00b7ft/ft");
    EXPECT_EQ(rows[7].nilai, "6.8 / 10.2 kip/ft");
}

TEST(Ringkasan, VariantsOfTheRows) {
    const Json p = datar();
    struct Kasus {
        const char* tambah;
        std::vector<std::pair<std::string, std::string>> harap;  // (label, value) expected among the rows
        std::vector<std::string> tanpa;                          // labels that must be absent
    };
    const Kasus kasus[] = {
        {R"({"converged": false, "verification": {"ok": true, "teks": "x"}})",
         {{"Verification", "Not converged \u00b7 x"}},
         {}},
        {R"({"verification": {"ok": false, "teks": "no"}})", {{"Verification", "Not satisfactory \u00b7 no"}}, {}},
        {R"({"F": null})", {{"Factor of safety", "\u2014"}}, {}},
        {R"({"surface": "polygonal", "mode": "optimization", "polygon": [[0,0],[1,1],[2,0]],
             "moments": {"Fa": 98.76, "Fp": 148.14}, "evaluations": 57})",
         {{"Slip surface", "Polygonal \u00b7 optimization"}, {"Points", "3"}, {"Forces Fa / Fp", "98.8 / 148.1 kN/m"},
          {"Optimization", "57 slip surfaces evaluated"}},
         {"Centre", "Radius", "Moments Ma / Mp"}},
        {R"({"mode": "random", "trials": [], "grid": [], "evaluations": 3})", {{"Random search", "0 trial surfaces"}},
         {"Grid search", "Optimization"}},
        {R"({"all_methods": [{"name": "A", "F": 1.2, "converged": true}, {"name": "B", "F": 1.2, "converged": true}]})",
         {{"All methods", "1.200 (A) \u2013 1.200 (A)"}},
         {}},
        {R"({"all_methods": [{"name": "A", "F": 1.2, "converged": true}], "warnings": [], "moments": {}})",
         {},
         {"All methods", "Warnings", "Forces Fa / Fp"}},
    };
    for (const Kasus& k : kasus) {
        Json h = hasil_dasar();
        h.update(Json::parse(k.tambah));
        const auto rows = baris_ringkasan(p, h);
        for (const auto& [l, v] : k.harap) {
            const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.label == l; });
            ASSERT_NE(it, rows.end()) << k.tambah << " " << l;
            EXPECT_EQ(it->nilai, v) << k.tambah;
        }
        for (const auto& l : k.tanpa)
            EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.label == l; }))
                << k.tambah << " " << l;
    }
    Json h = hasil_dasar();
    h["converged"] = false;
    EXPECT_EQ(baris_ringkasan(p, h)[0].warna, "#B3261E");
    h["F"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(baris_ringkasan(p, h)[0].nilai, "\u2014");
}

TEST(Ringkasan, LayoutFromMeasuredSizes) {
    const TataRingkasan t = tata_ringkasan(58, 32, 1.0, 110, 150, {27, 16, 16, 16, 16, 16, 16, 16});
    EXPECT_EQ(t.kotak, QRectF(58, 32, 296, 187));
    const double ys[] = {42, 72, 95, 114, 133, 152, 171, 190};
    ASSERT_EQ(t.label.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(t.label[k].topLeft(), QPointF(68, ys[k]));
        EXPECT_EQ(t.label[k].width(), 111);
        EXPECT_EQ(t.nilai[k].topLeft(), QPointF(194, ys[k]));
        EXPECT_EQ(t.nilai[k].width(), 151);
    }
    EXPECT_EQ(t.pemisah, QLineF(68, 92.5, 344, 92.5));
    EXPECT_EQ(t.sudut, 2);
    const TataRingkasan d = tata_ringkasan(0, 0, 2.0, 10, 10, {10, 10, 10});
    EXPECT_EQ(d.sudut, 4);
    EXPECT_EQ(d.garis, 2);
    EXPECT_EQ(d.kotak.height(), 40 + 30 + 12 + 14);
    EXPECT_EQ(tata_ringkasan(0, 0, 0.5, 10, 10, {10, 10}).garis, 1.0);
    EXPECT_EQ(tata_ringkasan(0, 0, 0.5, 10, 10, {10, 10}).kotak.height(), 10 + 20 + 1.5 + 4);

    const std::pair<double, int> px[] = {{11.5, 12}, {20, 20}, {12, 12}};
    for (const auto& [n, v] : px) EXPECT_EQ(px_font(n, 1.0), v);
    EXPECT_EQ(px_font(11.5, 2.0), 23);
    EXPECT_EQ(px_font(20, 2.0), 40);
    EXPECT_EQ(px_font(11.5, 3.0), 34);
    EXPECT_EQ(px_font(12, 0.04), 1);
    EXPECT_EQ(px_font(20, 0.04), 1);
}

TEST(Ringkasan, PaintsTheBoxAndRestoresThePainter) {
    const Json p = datar();
    QImage img(500, 300, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    const QFont f(QStringLiteral("DejaVu Serif"), 9);
    painter.setFont(f);
    const Json kosong = Json::object();
    lukis_ringkasan(painter, p, nullptr, 58, 32);
    lukis_ringkasan(painter, p, &kosong, 58, 32);
    EXPECT_EQ(img.pixelColor(70, 40), QColor(Qt::black));
    Json h = hasil_dasar();
    h["circle"] = Json{{"xc", 12.5}, {"yc", -3.25}, {"R", 20.0}};
    h["warnings"] = Json::array({"w"});
    lukis_ringkasan(painter, p, &h, 58, 32);
    EXPECT_EQ(painter.font(), f);
    EXPECT_EQ(painter.pen(), QPen());
    EXPECT_FALSE(painter.renderHints() & QPainter::Antialiasing);
    painter.end();
    EXPECT_GT(img.pixelColor(60, 150).red(), 230);  // the white box spans the rows
    simpan(img, "ringkasan.png");
}

// ---- pictures for review by eye

namespace {

QImage lukis_gambar(const Json& p, const Json& h) {
    QGraphicsScene s;
    gambar_proyek(s, p, &h);
    QImage img(1200, 700, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF sumber = s.itemsBoundingRect().adjusted(-20, -20, 20, 20);
    s.render(&painter, QRectF(0, 0, 1200, 700), sumber, Qt::KeepAspectRatio);
    lukis_ringkasan(painter, p, &h, 24, 24, 1.0);
    if (!daftar_fs(&h).empty()) lukis_skala_fs(painter, &h, 1200 - 14, 24, 1.0);
    painter.end();
    return img;
}

}  // namespace

TEST(Layar, GridSearchAndReinforcedResults) {
    const auto [p, h] = kavreno::ujian::contoh_grid();
    const QImage grid = lukis_gambar(p, h);
    // The bar at the top right starts with the colour of the lowest factor; the summary box at
    // the top left shows its factor in the green of a satisfactory result.
    const auto [lo, hi] = rentang_fs(&h);
    EXPECT_TRUE(dekat(grid.pixelColor(1200 - 14 - 90 + 8 + 8, 24 + 24 + 1), warna_skala(*lo, *lo, hi)));
    int hijau = 0;
    for (int x = 24; x < 400; ++x)
        for (int y = 24; y < 60; ++y) hijau += dekat(grid.pixelColor(x, y), QColor("#1E7B3A"));
    EXPECT_GT(hijau, 20);
    simpan(grid, "hasil_grid.png");

    auto [q, hq] = kavreno::ujian::contoh_perkuatan();
    ASSERT_EQ(hq["reinforcement_diagrams"].size(), 3u);
    std::map<std::string, QImage> per_gaya;
    for (const char* gaya : {"ordinates", "outline", "fill"}) {
        q["drawing"] = Json{{"reinf_force_style", gaya}};
        per_gaya[gaya] = lukis_gambar(q, hq);
        simpan(per_gaya[gaya], (std::string("hasil_gaya_") + gaya + ".png").c_str());
    }
    // The outline style draws the diagrams over the result, the ordinates style adds their
    // lines to the outline, and the filled style covers more than those lines.
    Json tanpa_diagram = hq;
    tanpa_diagram.erase("reinforcement_diagrams");
    const int garis_luar = beda(per_gaya["outline"], lukis_gambar(q, tanpa_diagram));
    const int ordinat = beda(per_gaya["ordinates"], per_gaya["outline"]);
    const int isi = beda(per_gaya["fill"], per_gaya["outline"]);
    EXPECT_GT(garis_luar, 0);
    EXPECT_GT(ordinat, 0);
    EXPECT_GT(isi, ordinat);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
