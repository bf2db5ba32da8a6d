// The water templates opened from the Water step of the real window on a project whose
// slope body is a soil polygon: each preview draws the project's own soils, as the window
// draws them, under the template's water table.
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/gallery/galeri.hpp"
#include "ui/window/main_window.hpp"
#include "ui/skrip_langkah.hpp"
#include "ui/uji_jendela.hpp"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QListWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

// A body of "Fill" on three base layers Clay, Clay and Sand, 14 m deep.
Json timbunan_di_lapisan() {
    Json p = kavreno::project::new_project();
    Json& m = p["materials"];
    m[0]["name"] = "Clay";
    Json pasir = m[0], isi = m[0];
    pasir["id"] = "5a5a5a5a5a5a";
    pasir["name"] = "Sand";
    pasir["color"] = "#E3C987";
    isi["id"] = "f1f1f1f1f1f1";
    isi["name"] = "Fill";
    isi["color"] = "#9BB07A";
    m.push_back(pasir);
    m.push_back(isi);
    const Json lempung = m[0]["id"];
    p["geometry"]["base"] = Json{{"top", 0.0}, {"layers", Json::array({3.0, 3.0, 8.0})}};
    p["assign"] = Json::array({lempung, lempung, "5a5a5a5a5a5a"});
    p["regions"] = Json::array({Json{{"name", "Body"},
                                     {"material", "f1f1f1f1f1f1"},
                                     {"points", Json::array({Json::array({10.0, 0.0}), Json::array({18.0, 6.0}),
                                                             Json::array({30.0, 6.0}), Json::array({30.0, 0.0})})}}});
    kavreno::project::susun_geometri(p);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// The soil names drawn in a scene, and the fill of the soil part drawn at a world point.
std::set<std::string> nama_tanah(QGraphicsScene& s) {
    std::set<std::string> out;
    for (QGraphicsItem* it : s.items())
        if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(it); t && t->zValue() == 21)
            out.insert(t->toPlainText().toStdString());
    return out;
}

// The colours of the soil part drawn at a world point (its shading, top to bottom); empty
// where none is drawn.
std::vector<std::string> isi_di(QGraphicsScene& s, double x, double y) {
    const QPointF titik(x * CanvasView::PX_PER_M, -y * CanvasView::PX_PER_M);
    for (QGraphicsItem* it : s.items(titik)) {
        auto* b = qgraphicsitem_cast<QGraphicsPathItem*>(it);
        if (b == nullptr || b->zValue() != 0 || b->brush().style() == Qt::NoBrush) continue;
        std::vector<std::string> warna;
        if (const QGradient* g = b->brush().gradient())
            for (const auto& [letak, c] : g->stops()) warna.push_back(c.name(QColor::HexArgb).toStdString());
        else
            warna.push_back(b->brush().color().name(QColor::HexArgb).toStdString());
        return warna;
    }
    return {};
}

}  // namespace

TEST(PratinjauAir, WaterTemplatesShowTheProjectsOwnSoils) {
    const Json awal = timbunan_di_lapisan();
    MainWindow w(&awal);
    uji::SkripLangkah s(w);
    // Inside the body, in the top layer and in the lowest layer.
    const std::vector<std::pair<double, double>> titik{{24.0, 3.0}, {5.0, -1.0}, {5.0, -10.0}};
    std::vector<std::vector<std::string>> jendela;
    for (const auto& [x, y] : titik) jendela.push_back(isi_di(*intip(w).scene, x, y));
    ASSERT_EQ(nama_tanah(*intip(w).scene), (std::set<std::string>{"Clay", "Fill", "Sand"}));
    for (const auto& w : jendela) ASSERT_FALSE(w.empty());
    ASSERT_NE(jendela[0], jendela[1]);
    ASSERT_NE(jendela[0], jendela[2]);
    ASSERT_NE(jendela[1], jendela[2]);

    int dilihat = 0;
    atur_galeri_template([&](QWidget* parent, const std::string& jenis, const Json& geo, const Json& p) {
        EXPECT_EQ(jenis, "air");
        GaleriTemplate g(parent, jenis, &geo, &p);
        for (int baris = 0; baris < g.kartu->count(); ++baris) {
            g.kartu->setCurrentRow(baris);
            SCOPED_TRACE(g.judul->text().toStdString());
            QGraphicsScene& sc = *g.pratinjau->sc;
            EXPECT_EQ(nama_tanah(sc), (std::set<std::string>{"Clay", "Fill", "Sand"}));
            for (std::size_t i = 0; i < titik.size(); ++i)
                EXPECT_EQ(isi_di(sc, titik[i].first, titik[i].second), jendela[i])
                    << "at (" << titik[i].first << ", " << titik[i].second << ")";
            ++dilihat;
        }
        return std::optional<Json>();
    });
    s.aksi.push_back([](WorkflowDialog& d) {
        QPushButton* b = uji::tombol_teks(d, QStringLiteral("Templates\u2026"));
        ASSERT_NE(b, nullptr);
        b->click();
    });
    intip(w).open_step("water");
    uji::proses();
    atur_galeri_template({});
    EXPECT_EQ(dilihat, 4);
    EXPECT_TRUE(intip(w).undo_stack.empty());
}
