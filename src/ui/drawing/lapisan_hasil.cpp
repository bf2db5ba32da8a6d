// Result layers of the section drawing: reinforcement force diagrams and the search map.
#include "kanvas_lereng.hpp"

namespace kavreno::ui {

void gambar_gaya_perkuatan(QGraphicsScene&, const Dok&, const Dok&, const std::string&) {}
void gambar_grid(QGraphicsScene&, const Dok&, const Dok*, int) {}

}  // namespace kavreno::ui
