// Reinforcement symbols, surcharges, element numbers and load values of the section drawing.
#include "kanvas_lereng.hpp"

namespace kavreno::ui {

void gambar_perkuatan(QGraphicsScene&, const Dok&) {}
void gambar_beban(QGraphicsScene&, const Dok&) {}
void _label_elemen(QGraphicsScene&, const Dok&, const Dok&) {}

}  // namespace kavreno::ui
