// Gallery pictures of analysis results on the section drawing, painted as the canvas does:
// a grid search with its map, colour bar and summary box, and a reinforced result per style.
#include "contoh_hasil.hpp"
#include "ui/drawing/hamparan_hasil.hpp"
#include "ui/drawing/kanvas_lereng.hpp"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include <functional>
#include <string>

void gallery_add(std::function<void()> f);
void gallery_simpan(QWidget* w, const QString& name);

namespace {

using kavreno::project::Json;
using namespace kavreno::ui;

// A view that paints the summary box and the colour bar over the scene, fixed to the screen.
class TampilanHasil : public QGraphicsView {
public:
    TampilanHasil(QGraphicsScene* scene, const Json& p, const Json& h) : QGraphicsView(scene), p_(p), h_(h) {}

protected:
    void drawForeground(QPainter* painter, const QRectF&) override {
        painter->save();
        painter->resetTransform();
        lukis_ringkasan(*painter, p_, &h_, 58, 32, 1.0);
        if (!daftar_fs(&h_).empty()) lukis_skala_fs(*painter, &h_, viewport()->width() - 14, 32, 1.0);
        painter->restore();
    }

private:
    const Json& p_;
    const Json& h_;
};

void potret(const Json& p, const Json& h, const QString& nama) {
    QGraphicsScene scene;
    gambar_proyek(scene, p, &h);
    TampilanHasil v(&scene, p, h);
    v.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    v.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v.resize(1400, 820);
    v.show();
    QApplication::processEvents();
    v.fitInView(scene.itemsBoundingRect().adjusted(-24, -24, 24, 24), Qt::KeepAspectRatio);
    gallery_simpan(&v, nama);
}

[[maybe_unused]] const bool terdaftar = (gallery_add([] {
                            const auto [p, h] = kavreno::ujian::contoh_grid();
                            potret(p, h, QStringLiteral("result_grid_search"));
                            auto [q, hq] = kavreno::ujian::contoh_perkuatan();
                            for (const char* gaya : {"ordinates", "outline", "fill"}) {
                                q["drawing"] = Json{{"reinf_force_style", gaya}};
                                potret(q, hq, QStringLiteral("result_forces_") + QString::fromLatin1(gaya));
                            }
                        }),
                        true);

}  // namespace
