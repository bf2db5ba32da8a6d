// Small slopes built in code for the search tests and benchmarks.
#pragma once

#include "engine/model.hpp"

namespace kavreno::test {

using engine::Model;
using engine::MukaAir;
using engine::Region;
using engine::Ring;
using engine::Tanah;

inline Ring kotak(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A 1:2 slope 10 m high rising to the right (the mass slides towards -x), one soil.
inline Model homogen() {
    Model m({{0, 0}, {10, 0}, {30, 10}, {50, 10}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 10, 30));
    m.region = {Region({{0, -20}, {50, -20}, {50, 10}, {30, 10}, {10, 0}, {0, 0}}, "A")};
    return m;
}

// The same slope over a weaker layer below y = -2, with a water table.
inline Model dua_lapis_berair() {
    Model m({{0, 0}, {10, 0}, {30, 10}, {50, 10}});
    m.tanah.emplace("A", Tanah("A", 18, 20, 12, 30));
    m.tanah.emplace("B", Tanah("B", 19, 21, 5, 22));
    m.region = {Region({{0, -2}, {50, -2}, {50, 10}, {30, 10}, {10, 0}, {0, 0}}, "A"),
                Region(kotak(0, -20, 50, -2), "B")};
    m.air = MukaAir({{0, -1}, {25, 3}, {50, 6}});
    return m;
}

// ACADS 1(a): a 1:2 slope 10 m high from y = 25 to 35 on one soil (c = 3 kPa, phi = 19.6 deg,
// 20 kN/m3) down to y = 20, no water.
inline Model acads1a() {
    Model m({{20, 25}, {30, 25}, {50, 35}, {70, 35}});
    m.tanah.emplace("A", Tanah("A", 20, 20, 3, 19.6));
    m.region = {Region({{20, 20}, {70, 20}, {70, 35}, {50, 35}, {30, 25}, {20, 25}}, "A")};
    return m;
}

}  // namespace kavreno::test
