// Thin, safe use of the GEOS C API: one context per thread, failures raised as
// GeometryError, and owning pointers for every geometry.
#pragma once

#include "model.hpp"

#include <geos_c.h>

#include <memory>
#include <vector>

namespace kavreno::engine::geos {

// This thread's GEOS context (created on first use, released with the thread).
GEOSContextHandle_t konteks();

struct HapusGeom {
    void operator()(GEOSGeometry* g) const;
};
using Geom = std::unique_ptr<GEOSGeometry, HapusGeom>;

// Throws GeometryError with the library's last message (or the given fallback).
[[noreturn]] void gagal(const char* operasi);

// Takes ownership of a result, throwing GeometryError when it is null.
Geom periksa(GEOSGeometry* g, const char* operasi);

Geom titik(double x, double y);
// A polygon bounded by one ring; the ring is closed if its last point differs from its
// first. The library refuses rings of fewer than three distinct positions.
Geom poligon(const Ring& ring);
// Planar distance between two geometries.
double jarak(const GEOSGeometry* a, const GEOSGeometry* b);

}  // namespace kavreno::engine::geos

namespace kavreno::engine::geos {

// ---- construction

// A line string through the points in order; the library refuses a single point.
// Like kotak, GeometryError for a coordinate that is not finite.
Geom garis(const Polyline& pts);
// The axis-parallel box, its ring running (maxx, miny), (maxx, maxy), (minx, maxy),
// (minx, miny) as given, without reordering the bounds.
Geom kotak(double minx, double miny, double maxx, double maxy);
// An empty polygon.
Geom poligon_kosong();
// An independent copy.
Geom salin(const GEOSGeometry* g);

// ---- overlay and construction from other geometries

// The zero-width buffer: the usual repair of a polygon that crosses or touches itself.
Geom buffer0(const GEOSGeometry* g);
Geom irisan(const GEOSGeometry* a, const GEOSGeometry* b);
Geom selisih(const GEOSGeometry* a, const GEOSGeometry* b);
Geom gabung(const GEOSGeometry* a, const GEOSGeometry* b);
// The union of many, over one collection of copies in the given order.
Geom gabung_semua(const std::vector<const GEOSGeometry*>& gs);
// The boundary (rings of a polygon as lines).
Geom tepi(const GEOSGeometry* g);
// The polygons that the given lines enclose, as a geometry collection.
Geom poligonisasi(const std::vector<const GEOSGeometry*>& garis);
// A point guaranteed to lie inside a polygon (its representative point).
Geom titik_wakil(const GEOSGeometry* g);
// A polygon split by a line: the faces that the polygon's boundary and the line form
// together and whose representative point the polygon contains, in the order the
// polygonisation gives them. A line that does not run across leaves one face.
std::vector<Geom> belah(const GEOSGeometry* poligon, const GEOSGeometry* garis);

// ---- queries

bool kosong(const GEOSGeometry* g);
double luas(const GEOSGeometry* g);
struct Batas {
    double minx, miny, maxx, maxy;
};
// The bounds; GeometryError for an empty geometry, which has none.
Batas batas(const GEOSGeometry* g);
// The type name: "Point", "LineString", "LinearRing", "Polygon", "MultiPoint",
// "MultiLineString", "MultiPolygon" or "GeometryCollection".
const char* jenis(const GEOSGeometry* g);
bool memuat(const GEOSGeometry* a, const GEOSGeometry* b);
bool berpotongan(const GEOSGeometry* a, const GEOSGeometry* b);
// The members of a multi-part geometry or collection, else the geometry itself; the
// pointers belong to g.
std::vector<const GEOSGeometry*> bagian(const GEOSGeometry* g);
// The coordinates of a point, line string or ring, in order (x and y only).
Polyline koordinat(const GEOSGeometry* g);
// The exterior ring of a polygon, closing point included, as the library holds it.
Ring cincin_luar(const GEOSGeometry* poligon);
// The interior rings (holes) of a polygon, each with its closing point.
std::vector<Ring> cincin_dalam(const GEOSGeometry* poligon);

}  // namespace kavreno::engine::geos

// ---------------------------------------------------------------------------------------
// Sarma blocks: line strings, overlays, measures and prepared predicates. Names of their
// own, so that this block stands apart from every other group of wrappers; each checks
// the library's answer and raises GeometryError on failure.
// ---------------------------------------------------------------------------------------
namespace kavreno::engine::geos {

// An open line string through n points in order (the library wants 0 or >= 2 points).
Geom garis_dari(const Titik* pts, std::size_t n);
// The two-point line string a-b.
Geom ruas(const Titik& a, const Titik& b);
// A polygon with an outer ring and holes; each ring is closed when its last point
// differs from its first.
Geom poligon_berlubang(const Ring& luar, const std::vector<Ring>& lubang);
// The axis-parallel rectangle between (x0, y0) and (x1, y1).
Geom persegi(double x0, double y0, double x1, double y1);

double panjang(const GEOSGeometry* g);
// The centroid of a non-empty geometry.
Titik titik_berat(const GEOSGeometry* g);
// The bounds of a non-empty geometry.
struct Amplop {
    double xmin, ymin, xmax, ymax;
};
Amplop amplop(const GEOSGeometry* g);

// The library's type id (GEOS_POINT, GEOS_MULTIPOINT, ...).
int jenis_id(const GEOSGeometry* g);
// A multi-geometry or a geometry collection, whose parts bagian_ke lists.
bool koleksi(const GEOSGeometry* g);
int jumlah_bagian(const GEOSGeometry* g);
const GEOSGeometry* bagian_ke(const GEOSGeometry* g, int i);
// The coordinates of a non-empty point.
Titik xy_titik(const GEOSGeometry* titik);

// A prepared geometry for repeated predicates against one fixed geometry; it refers to
// the geometry it was made from, which must outlive it.
struct HapusSiap {
    void operator()(const GEOSPreparedGeometry* p) const;
};
using Siap = std::unique_ptr<const GEOSPreparedGeometry, HapusSiap>;
Siap siapkan(const GEOSGeometry* g);
bool siap_berpotongan(const GEOSPreparedGeometry* p, const GEOSGeometry* g);  // intersects

}  // namespace kavreno::engine::geos

// ---------------------------------------------------------------------------------------
// Profile boundaries of the random search: merging line pieces and the buffer of a line
// with round caps and joins.
// ---------------------------------------------------------------------------------------
namespace kavreno::engine::geos {

// The pieces of a (multi-)line merged into maximal connected lines.
Geom gabung_ruas_garis(const GEOSGeometry* g);
// The buffer of g by distance d with round caps and joins, `segmen` segments per quarter
// circle.
Geom penyangga_bulat(const GEOSGeometry* g, double d, int segmen);

}  // namespace kavreno::engine::geos

namespace kavreno::engine::geos {

// GeometryError unless every coordinate is a finite number: the library must never see
// NaN or an infinity, on which its overlay operations are not safe.
void periksa_hingga(const std::vector<Titik>& pts, const char* operasi);

}  // namespace kavreno::engine::geos
