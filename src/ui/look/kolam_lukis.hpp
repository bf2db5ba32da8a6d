// Painting on a thread of Qt's global pool: the raster engine then fills each shape whole
// instead of slicing it over the pool and waiting for the slices.
#pragma once

#include <functional>

class QPainter;

namespace kavreno::ui {

// Runs `kerja` on a thread of Qt's global pool and waits for it (inline when the caller is
// one already); what it throws is thrown here. The raster engine splits every fill of more
// than about a hundred spans over that pool unless it runs on one of its threads: a picture
// of thousands of long strokes spent most of its time handing out slices and waiting.
void lukis_di_pool(const std::function<void()>& kerja);

// Whether p paints with the raster engine into an image (a QImage, or the image behind a
// widget's backing store): the painter may then be handed to a pool thread while its own
// thread waits, since drawing into an image is safe from any thread.
bool pelukis_gambar_raster(const QPainter& p);

}  // namespace kavreno::ui
