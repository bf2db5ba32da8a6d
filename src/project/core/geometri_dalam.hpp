// What the geometry's files share (geometri.cpp: the layers and the stage section; saku.cpp:
// the pockets cut into the base box; tertahan.cpp: the held pieces; jendela.cpp: the window of
// a long ring): the small ring and bounds helpers each of them takes inline, the pockets'
// counters and switches, and the pocket with its disk. Internal to the project library.
#pragma once

#include "geometri.hpp"

#include "dasar/errors.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kavreno::project {

namespace geos = engine::geos;
using engine::Polyline;
using engine::Ring;
using engine::Titik;

namespace geometri_dalam {

// Parts, pockets and fills of this area (m²) or less count as nothing.
inline constexpr double LUAS_NOL = 1e-9;

inline bool berjenis(const GEOSGeometry* g, const char* nama) { return std::strcmp(geos::jenis(g), nama) == 0; }

// The closed ring r started k vertices on.
inline Ring putar_cincin(const Ring& r, std::size_t k) {
    if (r.size() < 2) return r;
    const std::size_t n = r.size() - 1;
    Ring out;
    out.reserve(r.size());
    for (std::size_t j = 0; j < n; ++j) out.push_back(r[(j + k) % n]);
    out.push_back(out.front());
    return out;
}

// The well-known binary of g: two geometries are the same to the bit when theirs are.
inline std::string wkb_dari(const GEOSGeometry* g) {
    std::size_t n = 0;
    unsigned char* b = GEOSGeomToWKB_buf_r(geos::konteks(), g, &n);
    if (!b) throw kavreno::GeometryError("The geometry library failed (well-known binary).");
    std::string out(reinterpret_cast<const char*>(b), n);
    GEOSFree_r(geos::konteks(), b);
    return out;
}

inline thread_local std::size_t diukur = 0;
inline thread_local std::size_t dikurangi = 0;
inline thread_local std::size_t dilubangi = 0;
inline thread_local std::size_t dilingkari = 0;

// The holes of a polygon or of the polygons of a collection.
inline std::size_t jumlah_lubang(const GEOSGeometry* g) {
    std::size_t n = 0;
    if (geos::kosong(g)) return n;
    for (const GEOSGeometry* q : geos::bagian(g))
        if (berjenis(q, "Polygon") && !geos::kosong(q))
            n += static_cast<std::size_t>(std::max(0, GEOSGetNumInteriorRings_r(geos::konteks(), q)));
    return n;
}

// Whether two rings hold the same coordinates to the bit (−0 and 0 told apart).
inline bool sama_bit(const Ring& a, const Ring& b) {
    static_assert(sizeof(Titik) == 2 * sizeof(double));
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Titik)) == 0);
}

inline geos::Batas batas_cincin(const Ring& r) {
    geos::Batas b{r.front().x, r.front().y, r.front().x, r.front().y};
    for (const Titik& t : r) {
        b.minx = std::min(b.minx, t.x);
        b.miny = std::min(b.miny, t.y);
        b.maxx = std::max(b.maxx, t.x);
        b.maxy = std::max(b.maxy, t.y);
    }
    return b;
}

// Bounds apart by more than nothing (bounds that touch meet).
inline bool lepas(const geos::Batas& a, const geos::Batas& b) {
    return a.maxx < b.minx || b.maxx < a.minx || a.maxy < b.miny || b.maxy < a.miny;
}

inline geos::Batas lebarkan(const geos::Batas& b, double d) { return {b.minx - d, b.miny - d, b.maxx + d, b.maxy + d}; }

// The collection of polygons of the parts, in their order.
inline geos::Geom banyak_poligon(std::vector<geos::Geom> bagian) {
    std::vector<GEOSGeometry*> mentah;
    mentah.reserve(bagian.size());
    for (geos::Geom& g : bagian) mentah.push_back(g.release());
    // The collection owns the members from here, also when it cannot be made.
    return geos::periksa(GEOSGeom_createCollection_r(geos::konteks(), GEOS_MULTIPOLYGON, mentah.data(),
                                                     static_cast<unsigned int>(mentah.size())),
                         "collection");
}

inline thread_local bool jendela_aktif = true;

inline bool sama_titik(const Titik& a, const Titik& b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

// Whether the library takes the ring as counter-clockwise (its own test, which decides how
// it labels the ring's sides); a ring it cannot test counts as such.
inline bool ccw_pustaka(const GEOSGeometry* cincin) {
    char c = 1;
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(geos::konteks(), cincin);
    return !s || !GEOSCoordSeq_isCCW_r(geos::konteks(), s, &c) || c != 0;
}
inline bool ccw_pustaka(const Ring& r) {
    const geos::Geom p = geos::poligon(r);
    return ccw_pustaka(GEOSGetExteriorRing_r(geos::konteks(), p.get()));
}

// The coordinates of a ring, copied whole.
inline Ring salin_cincin(const GEOSGeometry* cincin) {
    GEOSContextHandle_t h = geos::konteks();
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, cincin);
    unsigned int n = 0;
    if (!s || !GEOSCoordSeq_getSize_r(h, s, &n)) geos::gagal("exterior ring");
    static_assert(sizeof(Titik) == 2 * sizeof(double));
    Ring out(n);
    if (n > 0 && !GEOSCoordSeq_copyToBuffer_r(h, s, reinterpret_cast<double*>(out.data()), 0, 0))
        geos::gagal("exterior ring");
    return out;
}

// The polygon of one closed ring, its coordinates copied whole.
inline geos::Geom poligon_cincin(const Ring& r) {
    if (r.size() < 4 || !sama_titik(r.front(), r.back())) return geos::poligon(r);
    GEOSContextHandle_t h = geos::konteks();
    GEOSCoordSequence* s =
        GEOSCoordSeq_copyFromBuffer_r(h, reinterpret_cast<const double*>(r.data()), static_cast<unsigned int>(r.size()), 0, 0);
    if (!s) geos::gagal("polygon");
    GEOSGeometry* c = GEOSGeom_createLinearRing_r(h, s);  // takes the sequence
    if (!c) geos::gagal("polygon");
    GEOSGeometry* g = GEOSGeom_createPolygon_r(h, c, nullptr, 0);
    if (!g) {
        GEOSGeom_destroy_r(h, c);
        geos::gagal("polygon");
    }
    return geos::Geom(g);
}

// The polygons of the rings, one polygon or a multipolygon of them in order.
inline geos::Geom rakit(const std::vector<Ring>& cincin) {
    std::vector<geos::Geom> bagian;
    bagian.reserve(cincin.size());
    for (const Ring& r : cincin) bagian.push_back(poligon_cincin(r));
    if (bagian.size() == 1) return std::move(bagian.front());
    std::vector<GEOSGeometry*> mentah;
    mentah.reserve(bagian.size());
    for (geos::Geom& g : bagian) mentah.push_back(g.get());
    GEOSGeometry* m = GEOSGeom_createCollection_r(geos::konteks(), GEOS_MULTIPOLYGON, mentah.data(),
                                                  static_cast<unsigned>(mentah.size()));
    if (!m) geos::gagal("multipolygon");
    for (geos::Geom& g : bagian) (void)g.release();  // owned by the collection now
    return geos::Geom(m);
}


inline constexpr std::size_t TITIK_MIN = 256;  // below this the whole difference is cheap

// Whether the windows read a large ring only where their answers depend on it (false: every
// vertex, for tests that compare the two).
inline thread_local bool ringkas_aktif = true;

// Whether the disk of radius r about the point lies inside one polygon of g: the point is
// inside that polygon and at least r from each of its rings. A polygon none of whose edges
// comes near the disk is settled by counting crossings (_cakram_jauh), without preparing it
// for the library's point test and measuring its boundary: on a surveyed ground that polygon
// is the whole layer, and every pocket asked it again.
bool cakram_di(const GEOSGeometry* g, const GEOSGeometry* titik, const Titik& xy, double r);

// A pocket about to be cut in, with a disk inside it when one is found: the pieces that
// hold that disk too overlap it without an overlay.
struct Saku {
    const GEOSGeometry* R;
    geos::Geom titik;  // null when no disk was found
    Titik xy{};
    double r = 0.0;
};

}  // namespace geometri_dalam

}  // namespace kavreno::project
