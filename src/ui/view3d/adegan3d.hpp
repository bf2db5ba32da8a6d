// The 3-D scene of a project: the section extruded across a width, with its soils, water,
// loads, reinforcement and slip surface as flat-shaded faces, lines and labels in world metres.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QColor>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kavreno::ui {

using project::Json;

// A 3-D point or vector (X along the section, Y across it from the front face, Z up).
using Titik3 = std::array<double, 3>;
// A point of the section plane (x, y).
using Titik2 = std::array<double, 2>;

// A flat polygon of the scene. `cull` marks one side of a closed solid, whose points run
// counter-clockwise seen from outside; faces without it are drawn from either side.
struct Muka {
    std::vector<Titik3> pts;
    QColor isi;
    QColor tepi;
    double lebar = 0.0;
    bool cull = false;
};

// A polyline drawn with round caps, its width in screen pixels.
struct Garis {
    std::vector<Titik3> pts;
    QColor warna;
    double lebar = 0.0;
};

// A label anchored at a world point.
struct Teks {
    Titik3 q{};
    std::string t;
    QColor warna;
};

// The whole scene; built once per hand-over of a project and never changed afterwards.
struct Adegan {
    std::vector<Muka> muka;
    std::vector<Garis> garis;
    std::vector<Teks> teks;
    double W = 10.0;
};

// ---- width, rows and light

// The extrusion width: room for about four rows of the widest-spaced anchors, nails or
// piles, within 10 m to 60 m.
double lebar_3d(const Json& project);

// Most rows of one element kind across the width. A spacing of a few millimetres over a
// wide section would otherwise make tens of thousands of solids and freeze the view.
inline constexpr int BARIS_MAKS = 200;

// The Y positions of rows of spacing b across W, the first half a spacing behind the front.
// At most BARIS_MAKS rows; a spacing or width that is not finite gives the middle row.
std::vector<double> baris(double b, double W);

// The fixed light direction (unit length) and the ambient share of the shading.
extern const Titik3 CAHAYA;
inline constexpr double AMBIEN = 0.52;

// The colour shaded for a face of normal n (two-sided, opaque).
QColor bayang(const QColor& warna, const Titik3& n);

Titik3 _kurang(const Titik3& a, const Titik3& b);
Titik3 _silang(const Titik3& a, const Titik3& b);
Titik3 _satuan(const Titik3& v);
// (p1 - p0) x (p2 - p0) of the first three points; (0, 0, 1) for fewer than three.
Titik3 _normal(const std::vector<Titik3>& pts);
// A face of a solid shape, shaded by its own normal, without outline or culling.
Muka _muka_padat(std::vector<Titik3> pts, const QColor& warna);

// ---- extruded section

// The directed key of an edge, every coordinate rounded to six decimals.
using KunciTepi = std::array<double, 4>;
KunciTepi _kunci(const Titik2& p, const Titik2& q);
// The outline turned counter-clockwise (a zero shoelace sum is reversed too).
std::vector<Titik2> ccw(const std::vector<Titik2>& pts);
// Extrudes an outline from Y = 0 to Y = W into a prism appended to muka: front, back and
// one side per edge, leaving out the sides whose key is in dalam.
void ekstrusi(std::vector<Muka>& muka, double W, const std::vector<Titik2>& pts, const QColor& isi,
              const QColor& tepi, int alpha = 120, const std::set<KunciTepi>& dalam = {});

// The slip surface entered in the analysis settings: the polygon as entered or 61 points
// of the circle's arc in the ground; empty when there is none.
std::vector<Titik2> bidang_masukan(const Json& project);

// ---- solids and arrows

std::vector<Muka> silinder(const Titik3& a, const Titik3& b, double r, const QColor& warna, int n = 10);
std::vector<Muka> prisma(const Titik3& a, const Titik3& b, double sx, double sy, const QColor& warna);
std::vector<Muka> pelat(const Titik3& pusat, const Titik3& arah, double sisi, const QColor& warna);
std::vector<Muka> kerucut(const Titik3& ujung, const Titik3& arah, double panjang, double r, const QColor& warna,
                          int n = 12);
void panah(std::vector<Muka>& muka, std::vector<Garis>& garis, const Titik3& ujung, const Titik3& arah,
           double panjang, const QColor& warna, double kepala, double lebar = 2.2);

// Colours of the surcharges by kind.
const char* warna_beban(std::string_view kind);

// The surcharges of the current stage as blocks, plates and bars with arrows and labels.
void beban_3d(const Json& project, const std::vector<Titik2>& perm, double W, std::vector<Muka>& muka,
              std::vector<Garis>& garis, std::vector<Teks>& teks);

// The scene of a project and, when given, the result whose slice boundaries show the
// analysed slip surface. Errors of a damaged project propagate.
Adegan bangun(const Json& project, const Json* hasil = nullptr);

}  // namespace kavreno::ui
