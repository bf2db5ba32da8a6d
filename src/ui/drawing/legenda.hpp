// The soil legend under exported pictures of the section drawing: a framed list of the
// soils in use, painted with a QPainter into a strip below the picture (not a scene item).
#pragma once

#include "project/core/json_berkas.hpp"

#include <QFont>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace kavreno::ui {

// The lengths of a legend, all from the font height F: row height h, swatch side kotak,
// margin pad, and the box (lebar, tinggi) for a number of rows and the widest name.
struct UkuranLegenda {
    double h, kotak, pad, lebar, tinggi;
};
UkuranLegenda ukuran_legenda(double F, std::size_t baris, double nama_terlebar);
// The strip height in whole pixels for a box of height tinggi: int(tinggi + 2·pad) + 1.
int tinggi_strip(const UkuranLegenda& u);

struct Legenda {
    std::vector<std::pair<std::string, std::string>> baris;  // (colour, soil name)
    QFont fn;
    UkuranLegenda ukuran;
};

// The legend of the soils in use (in the order of the soil list), or none when the
// "legend" setting is off or no soil is assigned.
std::optional<Legenda> _legenda(const project::Json& p, double skala);
// The height of the strip the legend needs under a picture; 0 without a legend.
int tinggi_legenda(const project::Json& p, double skala = 1.0);
// Paints the legend with (x0, y0) the strip's top left corner; without a legend the
// painter is left untouched.
void legenda_tanah(QPainter& painter, const project::Json& p, double x0, double y0, double skala = 1.0);

}  // namespace kavreno::ui
