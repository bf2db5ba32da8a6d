// Edits the project file's table refuses, one for every kind of value it knows: the place,
// the wrong value, the sentence of the refusal and, where the command language can say it,
// the command. Every door that edits (the commit rule, MCP, the window's apply step) is held
// to the same rows.
#pragma once

#include "project/core/json_berkas.hpp"

#include <string>
#include <vector>

namespace kavreno::test {

struct SuntinganDitolak {
    const char* jenis;
    // The place in the slope example, as keys and list positions.
    std::vector<project::Json> jalur;
    project::Json nilai;
    std::string kalimat;
    // The command that makes the same edit, or none where the command language cannot
    // produce that value (its own word parser refuses it first).
    const char* perintah = nullptr;
};

inline std::vector<SuntinganDitolak> suntingan_ditolak() {
    using project::Json;
    return {
        {"text", {"info", "name"}, 5, "info.name: a text is required."},
        {"number", {"loads", "kh"}, "x", "loads.kh: a number is required."},
        // A count read as a whole number takes any number, its fraction dropped.
        {"number read as a whole number", {"analysis", "grid", "nx"}, "2", "analysis.grid.nx: a number is required."},
        {"number read as a whole number, in range", {"analysis", "grid", "nx"}, 1e30,
         "analysis.grid.nx: 1e+30 is out of range: a number from -9223372036854775808 to 9223372036854775807 "
         "is required.",
         "set analysis.grid.nx 1e30"},
        {"whole number naming the active entry", {"analysis_no"}, 0.5, "analysis_no: a whole number is required."},
        {"flag", {"materials", 0, "total"}, "yes", "materials.1.total: true or false is required."},
        {"point", {"analysis", "polygon"}, Json::array({Json::array({1.0})}),
         "analysis.polygon.1: a point [x, y] is required."},
        {"colour", {"materials", 0, "color"}, "red",
         "materials.1.color: a colour \"#\" and six hexadecimal digits is required.", "set materials.1.color red"},
        {"vocabulary", {"materials", 1, "pattern"}, "zigzag",
         "materials.2.pattern: one of \"auto\", \"sand\", \"gravel\", \"clay\", \"silt\", \"rock\", \"none\" is "
         "required.",
         "set materials.2.pattern zigzag"},
        {"list", {"geometry", "interfaces", 1, "points"}, Json::array(),
         "geometry.interfaces.2.points: a line of two points [x, y] or more is required.", "set points.2 \"\""},
    };
}

// The value at the row's place in p, made to hold the row's value.
inline project::Json& tempat(project::Json& p, const std::vector<project::Json>& jalur) {
    project::Json* v = &p;
    for (const project::Json& k : jalur)
        v = k.is_string() ? &(*v)[k.get<std::string>()] : &(*v)[k.get<std::size_t>()];
    return *v;
}

}  // namespace kavreno::test
