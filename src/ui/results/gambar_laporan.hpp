// The model picture of a report: the slope drawing of a project (and its result) fitted
// into a box, the soil legend below it, as PNG bytes. Needs a Qt application object.
#pragma once

#include "project/core/json_berkas.hpp"
#include "ui/look/kolam_lukis.hpp"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <string>

namespace kavreno::ui {

// Where the drawing lands in the picture: the scene rectangle shown (all items and 20
// scene units around them), the scale from scene units to pixels and the drawing's pixel
// size (the legend strip comes below it); `strip` the legend strip's height in pixels, at
// scale 1.
struct TataGambar {
    QRectF sumber;
    double skala = 1.0;
    int w = 0, h = 0;
    int strip = 0;
    // The pixel of a scene point (the painter renders sumber into (0, 0, w, h) at skala).
    QPointF piksel(const QPointF& scene) const { return (scene - sumber.topLeft()) * skala; }
};
// The placement gambar_png uses; none for a drawing without items.
std::optional<TataGambar> tata_gambar(const project::Json& project, const project::Json& hasil, int lebar = 1800, int tinggi = 900);

// PNG bytes of the drawing fitted into lebar x tinggi pixels (sizes truncated), plus the
// legend strip below it at scale 1. Empty bytes for a drawing without items. hasil null:
// no result.
std::string gambar_png(const project::Json& project, const project::Json& hasil, int lebar = 1800, int tinggi = 900);

}  // namespace kavreno::ui

namespace kavreno::ui {

// Makes gambar_png the model-picture painter of the report writer (done once at start).
void daftar_gambar_laporan();

}  // namespace kavreno::ui
