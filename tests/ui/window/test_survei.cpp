// A surveyed section in the window: soil names only where they fit and never over each
// other, a change that alters nothing drawn keeps the drawing, and the status bar says that
// a file is being opened while it is.
#include "project/core/berkas_proyek.hpp"
#include "project/core/proyek.hpp"
#include "project/hitung/hitung.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/window/main_window.hpp"
#include "kotak_uji.hpp"
#include "ui/uji_jendela.hpp"

#include <QEvent>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

struct NamaTanah {
    int bagian = 0;     // soil parts drawn
    int muat = 0;       // parts whose box on the screen can hold their soil's name
    std::vector<QRectF> label;  // the soil names' halos, in viewport pixels
};

// The soil parts and soil names of the window's drawing as the fitted view shows them.
NamaTanah nama_tanah(MainWindow& w) {
    std::set<QString> nama;
    for (const Json& m : w.proyek_terbuka()["materials"]) nama.insert(QString::fromStdString(m["name"].get<std::string>()));
    CanvasView* v = intip(w).view;
    NamaTanah n;
    QSizeF terbesar;
    for (QGraphicsItem* it : intip(w).scene->items()) {
        auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(it);
        if (t == nullptr || t->zValue() != 21 || !nama.count(t->toPlainText())) continue;
        const QRectF r = t->boundingRect();
        terbesar = terbesar.expandedTo(r.size());
        n.label.emplace_back(QPointF(v->mapFromScene(t->pos())) + QPointF(1.0, 3.0), r.size() - QSizeF(2.0, 6.0));
    }
    for (QGraphicsItem* it : intip(w).scene->items()) {
        auto* s = qgraphicsitem_cast<QGraphicsPathItem*>(it);
        if (s == nullptr || s->zValue() != 0 || s->pen().color() != QColor("#A39E93")) continue;
        ++n.bagian;
        const QRectF b = v->mapFromScene(s->boundingRect()).boundingRect();
        if (b.width() >= terbesar.width() - 2.0 && b.height() >= terbesar.height() - 6.0) ++n.muat;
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

}  // namespace

// The survey's ground line cuts the fill under it into thousands of slivers: they get no
// names, and the few names drawn fit the fitted view without overlapping.
TEST(Survei, SoilNamesOnlyWhereTheyFit) {
    KotakTercatat kotak;
    for (const auto& [lebar, tinggi] : {std::pair{1600, 1000}, std::pair{1024, 700}}) {
        MainWindow w;
        pasang_layar(w, lebar, tinggi);
        w.open_project(KAVRENO_SURVEI);
        intip(w).view->fit_now();
        const NamaTanah n = nama_tanah(w);
        EXPECT_GT(n.bagian, 1000) << "the survey no longer cuts its fill into slivers";
        EXPECT_GE(n.label.size(), 1u);
        EXPECT_LE(static_cast<int>(n.label.size()), n.muat);
        EXPECT_EQ(tumpang(n.label), 0);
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
