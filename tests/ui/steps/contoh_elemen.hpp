// One filled record of every reinforcement and surcharge kind, as the element editor takes
// it: for the tests and pictures that open the editor on each kind.
#pragma once

#include <utility>

namespace kavreno::test {

inline constexpr std::pair<const char*, const char*> CONTOH_ELEMEN[] = {
    {"anchors", R"({"x":14,"y":6,"length":6,"root":4,"angle":15,"spacing":2,"force":150,"direction":"auto"})"},
    {"nails", R"({"x":14,"y":6,"length":8,"angle":15,"spacing":1.5,"strength_mode":"bar","strength":0,
      "bar_diameter":0.032,"fy":500000,"pullout_mode":"effective","pullout":0,"diameter":0.1,"bond":100,
      "head_mode":"input","head":20,"direction":"auto"})"},
    {"geotextiles", R"({"x1":4,"y1":8,"x2":12,"y2":8,"strength":40,"pullout":0,"capacity_mode":"calculate",
      "C":0.8,"anchorage":1,"fixed":1,"inclination":0.3})"},
    {"piles", R"({"x":16,"y":null,"length":12,"spacing":2,"shear":0,"section":"circular","d":0.6,"sx":0.6,
      "sy":0.6,"distribution":"table","K":0.5,"factor":1,"direction":"horizontal",
      "demand":[[1,20],[3,60],[6,90]]})"},
    {"surcharges", R"({"name":"Traffic","type":"trapezoidal","kind":"variable","x1":2,"x2":8,"q":10,"q2":20,
      "angle":0,"width":0,"length":0,"location":"terrain","z":0})"},
};

}  // namespace kavreno::test
