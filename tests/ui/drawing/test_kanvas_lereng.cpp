#include "project/core/proyek.hpp"
#include "ui/drawing/canvas_materials.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/rata_titik.hpp"

#include <QApplication>
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <malloc.h>
#include <set>
#include <limits>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

Json contoh() { return kavreno::project::example_project("slope"); }

std::vector<QGraphicsTextItem*> teks_semua(QGraphicsScene& s) {
    std::vector<QGraphicsTextItem*> out;
    for (QGraphicsItem* it : s.items(Qt::AscendingOrder))
        if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(it)) out.push_back(t);
    return out;
}

QGraphicsTextItem* cari_teks(QGraphicsScene& s, const QString& t) {
    for (auto* it : teks_semua(s))
        if (it->toPlainText() == t) return it;
    return nullptr;
}

std::string rgba(const QColor& c) {
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + "," +
           std::to_string(c.alpha());
}

}  // namespace

TEST(Gambar, SettingsOverlayTheDefaults) {
    Json p = Json::object();
    const Json d = atur_gambar(p);
    ASSERT_EQ(d.size(), 15u);
    EXPECT_EQ(d.begin().key(), "hatch");
    EXPECT_EQ(d["reinf_force_style"], "ordinates");
    p["drawing"] = Json{{"hatch", false}, {"extra", 3}};
    const Json e = atur_gambar(p);
    ASSERT_EQ(e.size(), 16u);
    EXPECT_EQ(e["hatch"], false);
    EXPECT_EQ((--e.end()).key(), "extra");
    EXPECT_EQ(GAMBAR_BAWAAN()["hatch"], true);
    p["drawing"] = Json::array({1});
    EXPECT_THROW(atur_gambar(p), kavreno::TypeError);
    p["drawing"] = nullptr;
    EXPECT_EQ(atur_gambar(p), GAMBAR_BAWAAN());
}

TEST(Gambar, PrimitivesPointPenTextArrow) {
    EXPECT_EQ(P(1, 1), QPointF(12, -12));
    {
        PenjagaHM jaga(2.0);
        EXPECT_EQ(P(1, 1), QPointF(12, -24));
    }
    EXPECT_EQ(HM, 1.0);
    try {
        PenjagaHM jaga(3.0);
        throw std::runtime_error("picture failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(HM, 1.0);  // put back also when the picture fails
    const QPen pen = pena(QColor("#112233"), 1.5);
    EXPECT_TRUE(pen.isCosmetic());
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);

    QGraphicsScene s;
    for (const auto& [skala, pt] : {std::pair{1.0, 7.0}, {0.5, 4.0}, {3.0, 21.0}}) {
        SKALA_TEKS = skala;
        auto* t = _teks_halo(s, "Abc", P(2, 3), QColor("#4A5963"));
        EXPECT_EQ(t->font().pointSizeF(), pt);
        EXPECT_EQ(t->zValue(), 21);
        EXPECT_TRUE(t->flags() & QGraphicsItem::ItemIgnoresTransformations);
        EXPECT_EQ(t->pos(), QPointF(24, -36));
        ASSERT_EQ(t->childItems().size(), 1);
        auto* halo = static_cast<QGraphicsRectItem*>(t->childItems()[0]);
        EXPECT_EQ(halo->brush().color(), QColor(255, 255, 255, 185));
        EXPECT_TRUE(halo->flags() & QGraphicsItem::ItemStacksBehindParent);
        EXPECT_EQ(halo->pen().style(), Qt::NoPen);
    }
    SKALA_TEKS = 1.0;
    auto* g = _teks_halo(s, "x", QPointF(0, 0), QColor("#000000"), 7, std::pair{3.0, -18.0});
    EXPECT_EQ(g->transform(), QTransform::fromTranslate(3, -18));

    QGraphicsScene a;
    _panah_miring(a, 0, 0, 1, 0, QColor("#2F3B45"));
    const auto items = a.items(Qt::AscendingOrder);
    ASSERT_EQ(items.size(), 2);
    const QPainterPath kepala = static_cast<QGraphicsPathItem*>(items[1])->path();
    const QPolygonF poli = kepala.toFillPolygon();
    EXPECT_NEAR(poli[0].x(), 0.78 * 12, 1e-9);
    EXPECT_NEAR(poli[0].y(), -0.132 * 12, 1e-9);
    EXPECT_NEAR(poli[1].y(), 0.132 * 12, 1e-9);
    EXPECT_EQ(poli[2], QPointF(12, 0));
    EXPECT_EQ(items[0]->zValue(), 12);
}

TEST(Bahan, ColoursStopsAndInk) {
    const QColor c("#E7C66B");
    EXPECT_EQ(rgba(earth_color(c)), "220,194,121,255");
    const QBrush b = soil_brush(c, 0, 100);
    const auto stops = b.gradient()->stops();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_EQ(rgba(stops[0].second), "238,224,188,255");
    EXPECT_EQ(rgba(stops[1].second), "233,216,169,255");
    EXPECT_EQ(rgba(stops[2].second), "228,207,150,255");
    EXPECT_EQ(rgba(soil_brush(QColor("#7FA0B5"), 0, 1).gradient()->stops()[0].second), "198,210,216,255");
    QGraphicsScene s;
    QPolygonF kotak;
    kotak << QPointF(0, 0) << QPointF(100, 0) << QPointF(100, 100) << QPointF(0, 100);
    Texture* t = soil_texture(s, kotak, "Clayey gravel (GC)", c);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(rgba(t->pen().color()), "166,147,99,52");
    EXPECT_TRUE(t->pen().isCosmetic());
    EXPECT_EQ(t->data(DATA_MATERIAL).toString(), "soil-texture");
    EXPECT_EQ(t->acceptedMouseButtons(), Qt::NoButton);
    // Dots (two ellipses per grid point) for a gravel, though "clay" also occurs.
    EXPECT_GT(t->path().elementCount(), 0);
    Texture* kosong = soil_texture(s, kotak, "Soil 1", c);
    EXPECT_TRUE(kosong->path().isEmpty());
    QPolygonF tak_hingga;
    tak_hingga << QPointF(0, 0) << QPointF(std::numeric_limits<double>::infinity(), 0) << QPointF(0, 1);
    const int sebelum = s.items().size();
    EXPECT_EQ(soil_texture(s, tak_hingga, "sand", c), nullptr);
    EXPECT_EQ(s.items().size(), sebelum);
}

TEST(Bahan, TextureGrid) {
    int n = 0;
    double lx = 0, ly = 0;
    grid_texture(120, -300, 1320, -60, [&](double x, double y) {
        ++n;
        lx = x;
        ly = y;
    });
    EXPECT_EQ(n, 1860);
    EXPECT_EQ(lx, 1319.5);
    EXPECT_EQ(ly, -65);
    std::set<double> baris;
    grid_texture(-6000, -1200, 18000, 0, [&](double, double y) { baris.insert(y); });
    EXPECT_EQ(baris.size(), 16u);
    // Far from the origin the step is lost in rounding: the walk still ends.
    int jauh = 0;
    grid_texture(1e20, -100, 1e20 + 1e6, 0, [&](double, double) { ++jauh; });
    EXPECT_GT(jauh, 0);
    EXPECT_LT(jauh, 262 * 300);
}

TEST(Bahan, TextureIsClippedToTheSoil) {
    QGraphicsScene s;
    QPolygonF segitiga;
    segitiga << QPointF(0, 0) << QPointF(200, 0) << QPointF(0, 200);
    soil_texture(s, segitiga, "rock", QColor("#000000"));
    QImage img(220, 220, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter pt(&img);
    s.render(&pt, QRectF(0, 0, 220, 220), QRectF(0, 0, 220, 220));
    pt.end();
    int di_luar = 0, di_dalam = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 220; ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white)) (x + y > 202 ? di_luar : di_dalam)++;
    EXPECT_GT(di_dalam, 0);
    EXPECT_EQ(di_luar, 0);
}

// A sliver that no mark of the grid reaches gets no texture; one a mark reaches, and any
// larger soil, keeps it.
TEST(Bahan, SliverWithoutMarksHasNoTexture) {
    struct Kasus {
        QPolygonF poli;
        const char* kunci;
        bool ada;
    };
    auto kotak = [](double x0, double y0, double x1, double y1) {
        return QPolygonF({QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)});
    };
    for (const Kasus& k : {Kasus{kotak(1, 6, 12, 6.2), "clay", false},   // between two rows of marks
                           Kasus{kotak(1, 1, 12, 1.2), "clay", true},    // across a mark
                           Kasus{kotak(1, 7, 12, 7.2), "sand", false}, Kasus{kotak(1, 6, 12, 6.2), "fill", true},
                           Kasus{kotak(1, 6, 60, 20), "clay", true}}) {  // larger than a few cells
        QGraphicsScene s;
        Texture* t = soil_texture(s, k.poli, k.kunci, QColor("#000000"));
        EXPECT_EQ(t != nullptr, k.ada) << k.kunci << " " << k.poli.boundingRect().top();
        EXPECT_EQ(s.items().size(), k.ada ? 1 : 0);
    }
}

// A long line is painted through the vertices at least the tolerance apart from the last
// one kept, every subpath's ends kept; a path with curves is left to the library.
TEST(Bahan, LongLinePaintedThroughDistinctVertices) {
    QPainterPath p;
    p.moveTo(0, 0);
    for (int i = 1; i <= 100; ++i) p.lineTo(0.01 * i, (i % 2) * 0.01);  // a metre of noise in 1 cm steps
    p.moveTo(5, 5);
    p.lineTo(5.05, 5);
    const QPainterPath r = jalur_ringkas(p, 0.25);
    ASSERT_EQ(r.elementCount(), 1 + 4 + 1 + 1);
    EXPECT_EQ(QPointF(r.elementAt(4).x, r.elementAt(4).y), QPointF(1.0, 0.0));  // the subpath's end
    EXPECT_TRUE(r.elementAt(5).isMoveTo());
    EXPECT_EQ(QPointF(r.elementAt(6).x, r.elementAt(6).y), QPointF(5.05, 5));  // an end is never dropped
    for (int i = 1; i < 4; ++i) EXPECT_GE(r.elementAt(i).x - r.elementAt(i - 1).x, 0.25 - 1e-12);
    QPainterPath c;
    c.moveTo(0, 0);
    c.cubicTo(1, 1, 2, 1, 3, 0);
    EXPECT_TRUE(jalur_ringkas(c, 0.25).isEmpty());
}

// A picture drawn once (no widget) keeps nothing of its paths after it is drawn: the paint
// engine's converted copy of a path used to stay with every item until the scene went, 3 kB
// for each line of a force diagram (3 MB for these thousand). A view (a widget) keeps it, and both draw the same pixels.
TEST(Bahan, PathItemsDrawnOnceKeepNoCopyOfTheirPaths) {
    const struct {
        bool isi;
        Qt::PenStyle gaya;
    } kasus[] = {{false, Qt::SolidLine}, {true, Qt::SolidLine}, {true, Qt::NoPen}, {false, Qt::DashLine}};
    for (const auto& k : kasus) {
        QGraphicsScene s, satu;
        for (int i = 0; i < 1000; ++i) {
            QPainterPath p;
            p.moveTo(i % 50, 0);
            for (int j = 1; j <= 40; ++j) p.lineTo(i % 50 + j * 0.5, (j % 3) * 2.0 + i % 7);
            auto* it = new ItemJalur(p);
            it->setPen(QPen(QColor(20, 40, 200), 1.3, k.gaya));
            it->setBrush(k.isi ? QBrush(QColor(10, 200, 30, 110)) : QBrush(Qt::NoBrush));
            s.addItem(it);
            if (i == 7) {
                auto* b = new QGraphicsPathItem(p);
                b->setPen(it->pen());
                b->setBrush(it->brush());
                satu.addItem(b);
            }
        }
        QImage img(400, 200, QImage::Format_ARGB32);
        auto lukis = [&](QGraphicsScene& sc, QImage& m) {
            m.fill(Qt::white);
            QPainter pr(&m);
            pr.setRenderHint(QPainter::Antialiasing, true);
            sc.render(&pr, QRectF(0, 0, m.width(), m.height()), QRectF(0, 0, 80, 20));
        };
        lukis(satu, img);  // the engine's own buffers are settled by a first picture
        (void)s.items(QRectF(0, 0, 80, 20));  // and the scene's index
        const std::size_t sebelum = mallinfo2().uordblks;
        lukis(s, img);
        const double tambah = double(mallinfo2().uordblks) - double(sebelum);
        EXPECT_LT(tambah, 1e6) << k.isi << " " << int(k.gaya);
        // One item alone draws as the library's own path item.
        QGraphicsScene sendiri;
        QPainterPath p;
        p.moveTo(7, 0);
        for (int j = 1; j <= 40; ++j) p.lineTo(7 + j * 0.5, (j % 3) * 2.0 + 0);
        auto* it = new ItemJalur(p);
        it->setPen(QPen(QColor(20, 40, 200), 1.3, k.gaya));
        it->setBrush(k.isi ? QBrush(QColor(10, 200, 30, 110)) : QBrush(Qt::NoBrush));
        sendiri.addItem(it);
        QImage a(400, 200, QImage::Format_ARGB32), b(400, 200, QImage::Format_ARGB32);
        lukis(sendiri, a);
        lukis(satu, b);
        EXPECT_TRUE(a == b) << k.isi << " " << int(k.gaya);
    }
}

// A name's box fits a part only inside its outline and clear of its holes; the fitting scale
// is that of the canvas, with its margin.
TEST(GambarProyek, NameBoxInsideThePart) {
    QPolygonF luar({QPointF(0, 0), QPointF(100, 0), QPointF(100, 50), QPointF(61, 50), QPointF(61, 20),
                    QPointF(60, 20), QPointF(60, 50), QPointF(0, 50)});
    const std::vector<QPolygonF> lubang{QPolygonF({QPointF(5, 30), QPointF(15, 30), QPointF(15, 40), QPointF(5, 40)})};
    const struct {
        QRectF kotak;
        bool muat;
    } kasus[] = {{{20, 5, 30, 10}, true},    {{90, 5, 20, 10}, false},  // across the right side
                 {{7, 32, 5, 5}, false},     {{2, 25, 10, 8}, false},   // in the hole, across its edge
                 {{-30, 5, 10, 10}, false},  {{30, 25, 40, 10}, false},  // outside; across the notch
                 {{65, 25, 30, 20}, true}};
    for (const auto& k : kasus) EXPECT_EQ(kotak_di_dalam(k.kotak, luar, luar.boundingRect(), lubang), k.muat) << k.kotak.x();
    // A drawing fitted into a view: 8 % of its longer side and 20 px on every side.
    EXPECT_DOUBLE_EQ(skala_label(QRectF(0, 0, 1000, 100), QSizeF(1200, 700)), 1200.0 / (1000 + 200));
}

TEST(GambarProyek, ExampleLayersAndLabels) {
    QGraphicsScene s;
    Json p = contoh();
    p["drawing"] = Json{{"coords", true}, {"interface_numbers", true}, {"points", true}};
    p["annotations"] = Json::array({Json{{"type", "dimension"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 3.0}, {"y2", 4.0}},
                                   Json{{"type", "text"}, {"x1", 1.0}, {"y1", 1.0}, {"text", ""}}});
    p["water"] = Json{{"type", "gwt"},
                     {"points", Json::array({Json::array({0.0, 5.0}), Json::array({100.0, 5.0})})},
                     {"piezo_surfaces", Json::array({Json{{"points", Json::array()}},
                                                    Json{{"name", "Clay"},
                                                        {"points", Json::array({Json::array({0.0, 1.0}),
                                                                               Json::array({5.0, 1.0})})}}})}};
    gambar_proyek(s, p);
    auto* dim = cari_teks(s, "5.00");
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->pos(), P(1.5, 2));
    EXPECT_EQ(dim->defaultTextColor(), QColor("#4A5963"));
    // The water-table symbol: tip on the line 6 % of the span back from its end.
    bool simbol = false, piezo = false;
    for (QGraphicsItem* it : s.items()) {
        if (it->zValue() == 40 && qgraphicsitem_cast<QGraphicsPolygonItem*>(it)) {
            EXPECT_EQ(it->pos(), P(94, 5));
            EXPECT_TRUE(it->flags() & QGraphicsItem::ItemIgnoresTransformations);
            simbol = true;
        }
        if (it->toolTip() == "Piezometric surface 2: Clay") piezo = true;
    }
    EXPECT_TRUE(simbol);
    EXPECT_TRUE(piezo);
    EXPECT_NE(cari_teks(s, "1"), nullptr);  // the ground surface is interface 1
    // A soil name is written at its polygon's vertex mean.
    EXPECT_FALSE(teks_semua(s).empty());

    Json balik = p;
    balik["water"]["points"] = Json::array({Json::array({100.0, 5.0}), Json::array({0.0, 5.0})});
    gambar_proyek(s, balik);
    for (QGraphicsItem* it : s.items())
        if (it->zValue() == 40 && qgraphicsitem_cast<QGraphicsPolygonItem*>(it)) { EXPECT_EQ(it->pos(), P(6, 5)); }
}

// The model edges in either order: a swapped pair draws the same model, its box down the
// left edge, along the bottom and up the right edge.
TEST(GambarProyek, ModelEdgesInEitherOrderDrawTheSameModel) {
    const auto jalur = [](const Json& p) {
        QGraphicsScene s;
        gambar_proyek(s, p);
        std::vector<std::pair<double, QPainterPath>> out;
        for (QGraphicsItem* it : s.items(Qt::AscendingOrder))
            if (auto* b = qgraphicsitem_cast<QGraphicsPathItem*>(it)) out.emplace_back(b->zValue(), b->path());
        return out;
    };
    Json tukar = contoh();
    std::swap(tukar["geometry"]["x_min"], tukar["geometry"]["x_max"]);
    const auto a = jalur(contoh()), b = jalur(tukar);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
}

TEST(GambarProyek, InterfaceLabelsInDisplayUnits) {
    QGraphicsScene s;
    Json p = contoh();
    p["options"]["units"] = "US";
    p["geometry"]["interfaces"] =
        Json::array({Json{{"points", Json::array({Json::array({0.0, 0.0}), Json::array({2.0, 0.0}), Json::array({2.0, 5.0}),
                                               Json::array({10.0, 5.0})})}},
                    Json{{"points", Json::array({Json::array({10.0, -2.0})})}}});
    const Json ds = Json{{"points", false}, {"coords", true}, {"interface_numbers", true}};
    _label_interface(s, p, ds);
    EXPECT_NE(cari_teks(s, "32.81; -6.56"), nullptr);
    auto* nomor = cari_teks(s, "1");
    ASSERT_NE(nomor, nullptr);
    EXPECT_EQ(nomor->pos(), P(6, 5));
    EXPECT_EQ(cari_teks(s, "2"), nullptr);  // a single point gets no number
}

TEST(GambarProyek, DamagedDocumentsRaiseTheDrawingKinds) {
    QGraphicsScene s;
    const Json baik = contoh();
    std::vector<Json> rusak;
    Json a = baik;
    a.erase("materials");
    rusak.push_back(a);
    Json b = baik;
    b["geometry"]["interfaces"][0]["points"][0][0] = "x";
    rusak.push_back(b);
    Json c = baik;
    c["drawing"] = Json{{"text_size", "big"}};
    rusak.push_back(c);
    Json d = baik;
    d["geometry"]["interfaces"][1]["points"][0][1] = std::numeric_limits<double>::infinity();
    rusak.push_back(d);
    for (std::size_t i = 0; i < rusak.size(); ++i) {
        try {
            gambar_proyek(s, rusak[i]);
            ADD_FAILURE() << i << " drew a damaged project";
        } catch (...) {
            EXPECT_TRUE(galat_gambar(std::current_exception())) << i;
        }
    }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A soil part with a soil record carries that soil's name while `soil_names` is on, where
// the name fits inside it: a halo text at the mean of the part's vertices, its top left
// corner on that point, in the dimension colour at 7 pt, never moved to a roomier place.
// A part too thin to hold its name's halo at the scale of the whole drawing gets none.
// Rigid bodies keep their names whatever the setting; a part whose soil id no soil carries
// has none; an empty name is written as it stands.
TEST(GambarProyek, SoilNamesAtTheVertexMeanOfEveryPartTheyFit) {
    // One layer under a short ground line: the polygon (8, 2), (10, 2), (10, 0), (0, 0),
    // whose vertex mean (7, 1) is not its area centroid (about 6.56, 0.78).
    auto trapesium = [](Json& p) {
        p["geometry"] = Json{{"x_min", 0.0}, {"x_max", 10.0}, {"bottom", 0.0},
                             {"interfaces", Json::array({Json{{"points", Json::array({Json::array({8.0, 2.0}),
                                                                                      Json::array({10.0, 2.0})})}}})}};
        p["assign"] = Json::array({p["materials"][0]["id"]});
    };
    auto badan = [](Json& p) {
        p["rigid_bodies"] = Json::array(
            {Json{{"points", Json::array({Json::array({0.0, -6.0}), Json::array({3.0, -6.0}), Json::array({3.0, -3.0})})}}});
    };
    struct Kasus {
        const char* apa;
        std::function<void(Json&)> ubah;
        std::vector<std::string> nama;             // the soil names drawn, in drawing order
        std::optional<std::pair<double, double>> di;  // the world anchor of a single name
    };
    const std::vector<Kasus> kasus = {
        {"vertex mean of a trapezium", trapesium, {"Clayey fill"}, std::pair{7.0, 1.0}},
        {"a layer in two parts", [](Json& p) {
             p["earthwork"] = Json{{"items", Json::array({Json{{"type", "cut"},
                                                               {"points", Json::array({Json::array({2.0, 0.0}),
                                                                                       Json::array({3.0, -4.0}),
                                                                                       Json::array({6.0, -4.0}),
                                                                                       Json::array({7.0, 0.0})})}}})}};
         }, {"Clayey fill", "Clayey fill", "Stiff clay"}, std::nullopt},
        {"an interface crossing the ground line: many small parts", [](Json& p) {
             Json pts = Json::array();
             for (int i = 0; i <= 100; ++i) pts.push_back(Json::array({-10.0 + 0.2 * i, i % 2 ? 0.05 : -0.05}));
             pts.push_back(Json::array({50.0, -3.0}));
             p["geometry"]["interfaces"][1]["points"] = pts;
         }, {}, std::nullopt},
        {"soil names off, rigid body kept", [&](Json& p) {
             trapesium(p);
             badan(p);
             p["drawing"] = Json{{"soil_names", false}};
         }, {}, std::nullopt},
        {"a region inside the lower layer: no name in the layer's hole", [](Json& p) {
             p["regions"] = Json::array({Json{{"material", p["assign"][0]},
                                              {"points", Json::array({Json::array({10.0, -12.0}), Json::array({30.0, -12.0}),
                                                                      Json::array({30.0, -6.0}), Json::array({10.0, -6.0})})}}});
         }, {"Clayey fill", "Clayey fill"}, std::nullopt},
        {"an unknown soil id", [](Json& p) {
             p["assign"][1] = "ffffffffffff";
         }, {"Clayey fill"}, std::nullopt},
        {"an empty name", [&](Json& p) {
             trapesium(p);
             p["materials"][0]["name"] = "";
         }, {""}, std::pair{7.0, 1.0}},
    };
    for (const Kasus& k : kasus) {
        QGraphicsScene s;
        Json p = contoh();
        badan(p);
        k.ubah(p);
        gambar_proyek(s, p);
        std::set<std::string> soil;
        for (const Json& m : p["materials"]) soil.insert(m["name"].get<std::string>());
        std::vector<QPointF> rata;
        std::vector<std::string> nama;
        std::vector<QGraphicsTextItem*> label;
        for (QGraphicsItem* it : s.items(Qt::AscendingOrder)) {
            if (auto* b = qgraphicsitem_cast<QGraphicsPathItem*>(it);
                b && b->zValue() == 0 && b->pen().color() == QColor("#A39E93"))
                rata.push_back(rata_titik(*b));
            if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(it);
                t && soil.count(t->toPlainText().toStdString()) && !t->toPlainText().startsWith("Rigid body")) {
                nama.push_back(t->toPlainText().toStdString());
                label.push_back(t);
            }
        }
        // The survey-like row: the slivers along the ground line are thinner than a name's
        // halo at the scale that fits the drawing into 1000 x 700 pixels, and get none; the
        // parts that can hold one keep theirs.
        if (std::string_view(k.apa).find("many small parts") != std::string_view::npos) {
            EXPECT_GT(rata.size(), 40u) << k.apa;
            QRectF semua;
            std::vector<QRectF> kotak;
            for (QGraphicsItem* it : s.items(Qt::AscendingOrder))
                if (auto* b = qgraphicsitem_cast<QGraphicsPathItem*>(it);
                    b && b->zValue() == 0 && b->pen().color() == QColor("#A39E93")) {
                    kotak.push_back(b->path().boundingRect());
                    semua = semua.united(kotak.back());
                }
            QGraphicsTextItem ukur(QStringLiteral("Clayey fill"));
            QFont f(QStringLiteral("Segoe UI"));
            f.setPointSizeF(7.0);
            ukur.setFont(f);
            // No fit with a margin shows the soils larger than this: a part lower than the
            // halo at this scale cannot hold it at the fitted one.
            const double z = std::min(1000.0 / semua.width(), 700.0 / semua.height());
            const double tinggi_halo = (ukur.boundingRect().height() - 6.0) / z;
            int tipis = 0, besar = 0;
            for (std::size_t i = 0; i < kotak.size(); ++i) {
                const bool bernama = std::any_of(label.begin(), label.end(), [&](const QGraphicsTextItem* t) {
                    return std::abs(rata[i].x() - t->pos().x()) < 1e-9 && std::abs(rata[i].y() - t->pos().y()) < 1e-9;
                });
                if (kotak[i].height() < tinggi_halo) {
                    ++tipis;
                    EXPECT_FALSE(bernama) << k.apa << ": a sliver " << kotak[i].height() << " high named";
                } else if (kotak[i].height() > 10.0 * tinggi_halo && kotak[i].width() > 30.0 * tinggi_halo) {
                    ++besar;
                    EXPECT_TRUE(bernama) << k.apa << ": a part of " << kotak[i].width() << " x " << kotak[i].height();
                }
            }
            EXPECT_GT(tipis, 40) << k.apa;
            EXPECT_GE(besar, 1) << k.apa;
            EXPECT_LT(label.size(), rata.size()) << k.apa;
        } else {
            EXPECT_EQ(nama, k.nama) << k.apa;
        }
        // The lower layer's vertex mean lies in its hole, beside the region's own.
        if (std::string_view(k.apa).find("hole") != std::string_view::npos) {
            const QRectF lubang = QRectF(P(10.0, -6.0), P(30.0, -12.0));
            EXPECT_EQ(std::count_if(rata.begin(), rata.end(), [&](const QPointF& r) { return lubang.contains(r); }), 2)
                << k.apa;
        }
        for (QGraphicsTextItem* t : label) {
            // At the vertex mean of one of the drawn parts, with no offset of its own.
            const bool di_bagian = std::any_of(rata.begin(), rata.end(), [&](const QPointF& r) {
                return std::abs(r.x() - t->pos().x()) < 1e-9 && std::abs(r.y() - t->pos().y()) < 1e-9;
            });
            EXPECT_TRUE(di_bagian) << k.apa << ": " << t->pos().x() << ", " << t->pos().y();
            EXPECT_TRUE(t->transform().isIdentity()) << k.apa;
            EXPECT_EQ(t->defaultTextColor(), QColor("#4A5963")) << k.apa;
            EXPECT_DOUBLE_EQ(t->font().pointSizeF(), 7.0) << k.apa;
            EXPECT_EQ(t->zValue(), 21) << k.apa;
        }
        if (k.di) {
            ASSERT_EQ(label.size(), 1u) << k.apa;
            EXPECT_EQ(label.front()->pos(), P(k.di->first, k.di->second)) << k.apa;
        }
        // Rigid-body names do not depend on the soil names.
        auto* rb = cari_teks(s, "Rigid body 1");
        ASSERT_NE(rb, nullptr) << k.apa;
        EXPECT_EQ(rb->pos(), P(2.0, -5.0)) << k.apa;
    }
}
