// The section drawing: the drawing settings, the scene primitives shared with the result
// overlay and the canvas input, and the pass that draws a project into a graphics scene.
#pragma once

#include "project/core/gambar_bawaan.hpp"
#include "project/core/json_berkas.hpp"

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsTextItem;

namespace kavreno::ui {

using project::Json;

// ---- module state (GUI thread only)

// Scene units per metre.
inline constexpr double PPM = 12.0;
// Height multiplier: every scene y is stretched by it.
extern double HM;
// Text scale of every drawing text, set by each project drawing from "text_size".
extern double SKALA_TEKS;

// Sets HM for one picture and puts the previous value back, also when the picture fails.
class PenjagaHM {
public:
    explicit PenjagaHM(double baru);
    ~PenjagaHM();
    PenjagaHM(const PenjagaHM&) = delete;
    PenjagaHM& operator=(const PenjagaHM&) = delete;

private:
    double lama_;
};

// ---- colours and settings

// The named colours of the drawing ("permukaan", "interface", "air", "air_isi", "gelincir",
// "pusat", "irisan", "label"); KeyError for any other name.
const char* TOKEN(std::string_view nama);
// Surcharge colour by action; "permanent" for anything else.
const char* WARNA_BEBAN(std::string_view kind);
// Force-diagram colour by entry kind ("axial", "shear"); KeyError for any other.
const char* WARNA_GAYA(std::string_view jenis);
// The drawing settings (GAMBAR_BAWAAN, GAYA_GAYA, atur_gambar) are those of the project
// layer, which the command language shares.
using project::atur_gambar;
using project::GAMBAR_BAWAAN;
using project::GAYA_GAYA;

// ---- primitives

// Numbers that are not finite (NaN, infinities) have no place in a drawing: a path would
// silently drop such a point and join its neighbours to the origin, and a position of
// them makes the scene's bounds and every painting's transform NaN. Each primitive below
// draws nothing for them, the drawing pass removes what still holds them, and the input
// checks report the value to the user.
bool hingga(std::initializer_list<double> nilai);
QPointF P(double x, double y);
QPen pena(const QColor& warna, double lebar, Qt::PenStyle gaya = Qt::SolidLine);
using Titik2D = std::pair<double, double>;
// The polyline (closed with `tutup`) through the world points; empty when one of them is
// not finite.
QPainterPath _path(const std::vector<Titik2D>& points, bool tutup = false);
QGraphicsPathItem* _item(QGraphicsScene& scene, const QPainterPath& path, const QPen& pen,
                         const std::optional<QBrush>& brush = std::nullopt, double z = 0);
// A label with a white halo; none (null) at a position that is not finite.
QGraphicsTextItem* _teks_halo(QGraphicsScene& scene, const std::string& teks, const QPointF& pos,
                              const QColor& warna, double ukuran = 7,
                              std::optional<std::pair<double, double>> geser = std::nullopt);
double M_y(const std::vector<Titik2D>& pts, double x);
// An arrow from (x0, y0) to its head at (x1, y1); none when a coordinate is not finite.
void _panah_miring(QGraphicsScene& scene, double x0, double y0, double x1, double y1, const QColor& warna,
                   double lebar = 1.1);
// Removes every item whose bounds in the scene are not finite numbers.
void buang_tak_hingga(QGraphicsScene& scene);

// A list of [x, y] pairs of the document as world points (TypeError or IndexError otherwise).
std::vector<Titik2D> titik_dok(const Json& daftar);

// ---- the drawing pass

// Draws the project (and its result, when given) into the emptied scene. `pandang`: the
// size in pixels of the view that shows the whole drawing, which decides where a soil's
// name fits.
void gambar_proyek(QGraphicsScene& scene, const Json& p, const Json* hasil = nullptr,
                   const QSizeF& pandang = QSizeF(1000.0, 700.0));
// Whether the box k lies inside the ring `luar` (bounds `batas_luar`) and clear of its holes.
bool kotak_di_dalam(const QRectF& k, const QPolygonF& luar, const QRectF& batas_luar,
                    const std::vector<QPolygonF>& lubang);
// The screen pixels per scene unit at which a drawing whose soils span `tanah` (scene
// units) is fitted into a view of `pandang` pixels.
double skala_label(const QRectF& tanah, const QSizeF& pandang);
// One water-table line with its symbol (x_simbol: where the symbol sits).
void gambar_air(QGraphicsScene& scene, const std::vector<Titik2D>& pts, std::optional<double> x_simbol = {});
// Marks, coordinates and numbers of the interfaces, as the settings ask.
void _label_interface(QGraphicsScene& scene, const Json& p, const Json& ds);
// The slip circle (arc in the ground, radii, centre marker) and the slice boundaries.
void gambar_lingkaran(QGraphicsScene& scene, const Json& p, const Json& c, const Json* hasil = nullptr);
void gambar_irisan(QGraphicsScene& scene, const Json& hasil);

// Closing layers of the pass: reinforcement symbols, surcharges, their numbers and values.
void gambar_perkuatan(QGraphicsScene& scene, const Json& p);
void gambar_beban(QGraphicsScene& scene, const Json& p);
void _label_elemen(QGraphicsScene& scene, const Json& p, const Json& ds);
// Result layers: the reinforcement force diagrams and the search map of a grid or random
// search (daftar_fs: the rated surfaces of the result, empty for a single analysis).
void gambar_gaya_perkuatan(QGraphicsScene& scene, const Json& p, const Json& diagram,
                           const std::string& gaya = "ordinates");
Json daftar_fs(const Json* hasil);
void gambar_grid(QGraphicsScene& scene, const Json& hasil, const Json* p = nullptr, int batas = 400);

// Whether a failure is one a drawing pass raises on a damaged document (value, key,
// index or type): the window catches exactly these and empties the scene.
bool galat_gambar(const std::exception_ptr& e);

}  // namespace kavreno::ui
