#include "geos.hpp"

#include "dasar/errors.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace kavreno::engine::geos {

namespace {

struct Konteks {
    GEOSContextHandle_t h = nullptr;
    std::string pesan;

    Konteks() {
        h = GEOS_init_r();
        GEOSContext_setErrorMessageHandler_r(h, &Konteks::tangkap, this);
    }
    ~Konteks() {
        if (h) GEOS_finish_r(h);
    }
    Konteks(const Konteks&) = delete;
    Konteks& operator=(const Konteks&) = delete;

    // GEOS calls this from C code: it must not throw, so it only keeps the message.
    static void tangkap(const char* pesan, void* data) {
        static_cast<Konteks*>(data)->pesan = pesan ? pesan : "";
    }
};

Konteks& milik_thread() {
    thread_local Konteks k;
    return k;
}

}  // namespace

GEOSContextHandle_t konteks() { return milik_thread().h; }

void HapusGeom::operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(konteks(), g);
}

void gagal(const char* operasi) {
    Konteks& k = milik_thread();
    std::string pesan = k.pesan.empty() ? std::string("unknown failure") : k.pesan;
    k.pesan.clear();
    throw GeometryError(std::string("The geometry library failed (") + operasi + "): " + pesan);
}

Geom periksa(GEOSGeometry* g, const char* operasi) {
    if (!g) gagal(operasi);
    return Geom(g);
}

Geom titik(double x, double y) {
    return periksa(GEOSGeom_createPointFromXY_r(konteks(), x, y), "point");
}

Geom poligon(const Ring& ring) {
    GEOSContextHandle_t h = konteks();
    const bool tutup = !ring.empty() && !(ring.front() == ring.back());
    const unsigned int n = static_cast<unsigned int>(ring.size() + (tutup ? 1 : 0));
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
    if (!seq) gagal("polygon");
    for (unsigned int i = 0; i < ring.size(); ++i) {
        if (!GEOSCoordSeq_setXY_r(h, seq, i, ring[i].x, ring[i].y)) {
            GEOSCoordSeq_destroy_r(h, seq);
            gagal("polygon");
        }
    }
    if (tutup && !GEOSCoordSeq_setXY_r(h, seq, n - 1, ring.front().x, ring.front().y)) {
        GEOSCoordSeq_destroy_r(h, seq);
        gagal("polygon");
    }
    // From here GEOS owns the sequence, whether or not the ring can be made.
    GEOSGeometry* lr = GEOSGeom_createLinearRing_r(h, seq);
    if (!lr) gagal("polygon ring");
    GEOSGeometry* pg = GEOSGeom_createPolygon_r(h, lr, nullptr, 0);
    if (!pg) {
        GEOSGeom_destroy_r(h, lr);
        gagal("polygon");
    }
    return Geom(pg);
}

double jarak(const GEOSGeometry* a, const GEOSGeometry* b) {
    double d = 0.0;
    if (!GEOSDistance_r(konteks(), a, b, &d)) gagal("distance");
    return d;
}

}  // namespace kavreno::engine::geos

namespace kavreno::engine::geos {

namespace {

// A coordinate sequence of the points, owned by the caller until a geometry takes it.
GEOSCoordSequence* urutan(const std::vector<Titik>& pts, const char* operasi) {
    GEOSContextHandle_t h = konteks();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned int>(pts.size()), 2);
    if (!seq) gagal(operasi);
    for (unsigned int i = 0; i < pts.size(); ++i) {
        if (!GEOSCoordSeq_setXY_r(h, seq, i, pts[i].x, pts[i].y)) {
            GEOSCoordSeq_destroy_r(h, seq);
            gagal(operasi);
        }
    }
    return seq;
}

Polyline dari_urutan(const GEOSCoordSequence* seq, const char* operasi) {
    GEOSContextHandle_t h = konteks();
    unsigned int n = 0;
    if (!GEOSCoordSeq_getSize_r(h, seq, &n)) gagal(operasi);
    Polyline out;
    out.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        double x = 0.0, y = 0.0;
        if (!GEOSCoordSeq_getXY_r(h, seq, i, &x, &y)) gagal(operasi);
        out.push_back({x, y});
    }
    return out;
}

Ring cincin_dari(const GEOSGeometry* ring, const char* operasi) {
    if (!ring) gagal(operasi);
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(konteks(), ring);
    if (!seq) gagal(operasi);
    return dari_urutan(seq, operasi);
}

}  // namespace

Geom garis(const Polyline& pts) {
    periksa_hingga(pts, "line string");
    GEOSCoordSequence* seq = urutan(pts, "line string");
    // The line string takes the sequence, whether or not it can be made.
    return periksa(GEOSGeom_createLineString_r(konteks(), seq), "line string");
}

Geom kotak(double minx, double miny, double maxx, double maxy) {
    const Ring ring{{maxx, miny}, {maxx, maxy}, {minx, maxy}, {minx, miny}};
    periksa_hingga(ring, "box");
    return poligon(ring);
}

Geom poligon_kosong() { return periksa(GEOSGeom_createEmptyPolygon_r(konteks()), "empty polygon"); }

Geom salin(const GEOSGeometry* g) { return periksa(GEOSGeom_clone_r(konteks(), g), "copy"); }

Geom buffer0(const GEOSGeometry* g) { return periksa(GEOSBuffer_r(konteks(), g, 0.0, 16), "zero-width buffer"); }

Geom irisan(const GEOSGeometry* a, const GEOSGeometry* b) {
    return periksa(GEOSIntersection_r(konteks(), a, b), "intersection");
}

Geom selisih(const GEOSGeometry* a, const GEOSGeometry* b) {
    return periksa(GEOSDifference_r(konteks(), a, b), "difference");
}

Geom gabung(const GEOSGeometry* a, const GEOSGeometry* b) { return periksa(GEOSUnion_r(konteks(), a, b), "union"); }

Geom gabung_semua(const std::vector<const GEOSGeometry*>& gs) {
    std::vector<Geom> salinan;
    salinan.reserve(gs.size());
    for (const GEOSGeometry* g : gs) salinan.push_back(salin(g));
    std::vector<GEOSGeometry*> mentah;
    mentah.reserve(salinan.size());
    for (Geom& g : salinan) mentah.push_back(g.release());
    // The collection owns the members from here, also when it cannot be made.
    Geom kumpulan = periksa(GEOSGeom_createCollection_r(konteks(), GEOS_GEOMETRYCOLLECTION, mentah.data(),
                                                        static_cast<unsigned int>(mentah.size())),
                            "collection");
    return periksa(GEOSUnaryUnion_r(konteks(), kumpulan.get()), "union");
}

Geom tepi(const GEOSGeometry* g) { return periksa(GEOSBoundary_r(konteks(), g), "boundary"); }

Geom poligonisasi(const std::vector<const GEOSGeometry*>& garis) {
    return periksa(GEOSPolygonize_r(konteks(), garis.data(), static_cast<unsigned int>(garis.size())), "polygonize");
}

Geom titik_wakil(const GEOSGeometry* g) { return periksa(GEOSPointOnSurface_r(konteks(), g), "representative point"); }

std::vector<Geom> belah(const GEOSGeometry* poli, const GEOSGeometry* garis) {
    const Geom jaring = gabung(tepi(poli).get(), garis);
    const Geom muka = poligonisasi(bagian(jaring.get()));
    std::vector<Geom> out;
    for (const GEOSGeometry* m : bagian(muka.get())) {
        const Geom wakil = titik_wakil(m);
        if (memuat(poli, wakil.get())) out.push_back(salin(m));
    }
    return out;
}

bool kosong(const GEOSGeometry* g) {
    const char r = GEOSisEmpty_r(konteks(), g);
    if (r == 2) gagal("emptiness test");
    return r == 1;
}

double luas(const GEOSGeometry* g) {
    double a = 0.0;
    if (!GEOSArea_r(konteks(), g, &a)) gagal("area");
    return a;
}

Batas batas(const GEOSGeometry* g) {
    GEOSContextHandle_t h = konteks();
    if (kosong(g)) throw GeometryError("The geometry library failed (bounds): an empty geometry has no bounds.");
    Batas b{};
    if (!GEOSGeom_getXMin_r(h, g, &b.minx) || !GEOSGeom_getYMin_r(h, g, &b.miny) ||
        !GEOSGeom_getXMax_r(h, g, &b.maxx) || !GEOSGeom_getYMax_r(h, g, &b.maxy))
        gagal("bounds");
    return b;
}

const char* jenis(const GEOSGeometry* g) {
    switch (GEOSGeomTypeId_r(konteks(), g)) {
        case GEOS_POINT: return "Point";
        case GEOS_LINESTRING: return "LineString";
        case GEOS_LINEARRING: return "LinearRing";
        case GEOS_POLYGON: return "Polygon";
        case GEOS_MULTIPOINT: return "MultiPoint";
        case GEOS_MULTILINESTRING: return "MultiLineString";
        case GEOS_MULTIPOLYGON: return "MultiPolygon";
        case GEOS_GEOMETRYCOLLECTION: return "GeometryCollection";
        default: gagal("geometry type");
    }
}

bool memuat(const GEOSGeometry* a, const GEOSGeometry* b) {
    const char r = GEOSContains_r(konteks(), a, b);
    if (r == 2) gagal("containment test");
    return r == 1;
}

bool berpotongan(const GEOSGeometry* a, const GEOSGeometry* b) {
    const char r = GEOSIntersects_r(konteks(), a, b);
    if (r == 2) gagal("intersection test");
    return r == 1;
}

std::vector<const GEOSGeometry*> bagian(const GEOSGeometry* g) {
    GEOSContextHandle_t h = konteks();
    const int t = GEOSGeomTypeId_r(h, g);
    if (t < 0) gagal("geometry type");
    if (t < GEOS_MULTIPOINT) return {g};
    const int n = GEOSGetNumGeometries_r(h, g);
    if (n < 0) gagal("parts");
    std::vector<const GEOSGeometry*> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* m = GEOSGetGeometryN_r(h, g, i);
        if (!m) gagal("parts");
        out.push_back(m);
    }
    return out;
}

Polyline koordinat(const GEOSGeometry* g) {
    if (kosong(g)) return {};
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(konteks(), g);
    if (!seq) gagal("coordinates");
    return dari_urutan(seq, "coordinates");
}

Ring cincin_luar(const GEOSGeometry* poli) {
    if (kosong(poli)) return {};
    return cincin_dari(GEOSGetExteriorRing_r(konteks(), poli), "exterior ring");
}

std::vector<Ring> cincin_dalam(const GEOSGeometry* poli) {
    GEOSContextHandle_t h = konteks();
    if (kosong(poli)) return {};
    const int n = GEOSGetNumInteriorRings_r(h, poli);
    if (n < 0) gagal("interior rings");
    std::vector<Ring> out;
    for (int i = 0; i < n; ++i) out.push_back(cincin_dari(GEOSGetInteriorRingN_r(h, poli, i), "interior ring"));
    return out;
}

}  // namespace kavreno::engine::geos

// ---------------------------------------------------------------------------------------
// Sarma blocks: line strings, overlays, measures and prepared predicates.
// ---------------------------------------------------------------------------------------
namespace kavreno::engine::geos {

namespace {

// A closed ring's coordinate sequence (the first point repeated at the end when the
// last one differs), owned by the caller until a geometry takes it.
GEOSCoordSequence* urutan_cincin(const Ring& ring, const char* operasi) {
    GEOSContextHandle_t h = konteks();
    const bool tutup = !ring.empty() && !(ring.front() == ring.back());
    const unsigned int n = static_cast<unsigned int>(ring.size() + (tutup ? 1 : 0));
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
    if (!seq) gagal(operasi);
    for (unsigned int i = 0; i < n; ++i) {
        const Titik& t = i < ring.size() ? ring[i] : ring.front();
        if (!GEOSCoordSeq_setXY_r(h, seq, i, t.x, t.y)) {
            GEOSCoordSeq_destroy_r(h, seq);
            gagal(operasi);
        }
    }
    return seq;
}

Geom cincin_linier(const Ring& ring, const char* operasi) {
    // The ring takes the sequence, whether or not it can be made.
    return periksa(GEOSGeom_createLinearRing_r(konteks(), urutan_cincin(ring, operasi)), operasi);
}

}  // namespace

Geom garis_dari(const Titik* pts, std::size_t n) {
    GEOSContextHandle_t h = konteks();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned int>(n), 2);
    if (!seq) gagal("line string");
    for (unsigned int i = 0; i < n; ++i) {
        if (!GEOSCoordSeq_setXY_r(h, seq, i, pts[i].x, pts[i].y)) {
            GEOSCoordSeq_destroy_r(h, seq);
            gagal("line string");
        }
    }
    return periksa(GEOSGeom_createLineString_r(h, seq), "line string");
}

Geom ruas(const Titik& a, const Titik& b) {
    const Titik dua[2] = {a, b};
    return garis_dari(dua, 2);
}

Geom poligon_berlubang(const Ring& luar, const std::vector<Ring>& lubang) {
    GEOSContextHandle_t h = konteks();
    Geom kulit = cincin_linier(luar, "polygon ring");
    std::vector<Geom> dalam;
    dalam.reserve(lubang.size());
    for (const Ring& r : lubang) dalam.push_back(cincin_linier(r, "polygon hole"));
    std::vector<GEOSGeometry*> mentah;
    mentah.reserve(dalam.size());
    for (Geom& g : dalam) mentah.push_back(g.release());
    // The library takes the rings, also when it refuses to make the polygon.
    return periksa(GEOSGeom_createPolygon_r(h, kulit.release(), mentah.empty() ? nullptr : mentah.data(),
                                            static_cast<unsigned int>(mentah.size())),
                   "polygon");
}

Geom persegi(double x0, double y0, double x1, double y1) {
    return poligon_berlubang(Ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {});
}

double panjang(const GEOSGeometry* g) {
    double l = 0.0;
    if (!GEOSLength_r(konteks(), g, &l)) gagal("length");
    return l;
}

Titik xy_titik(const GEOSGeometry* titik) {
    GEOSContextHandle_t h = konteks();
    Titik t;
    if (!GEOSGeomGetX_r(h, titik, &t.x) || !GEOSGeomGetY_r(h, titik, &t.y)) gagal("point coordinates");
    return t;
}

Titik titik_berat(const GEOSGeometry* g) {
    const Geom c = periksa(GEOSGetCentroid_r(konteks(), g), "centroid");
    return xy_titik(c.get());
}

Amplop amplop(const GEOSGeometry* g) {
    GEOSContextHandle_t h = konteks();
    Amplop a{};
    if (!GEOSGeom_getXMin_r(h, g, &a.xmin) || !GEOSGeom_getYMin_r(h, g, &a.ymin) ||
        !GEOSGeom_getXMax_r(h, g, &a.xmax) || !GEOSGeom_getYMax_r(h, g, &a.ymax))
        gagal("bounds");
    return a;
}

int jenis_id(const GEOSGeometry* g) {
    const int t = GEOSGeomTypeId_r(konteks(), g);
    if (t < 0) gagal("geometry type");
    return t;
}

bool koleksi(const GEOSGeometry* g) {
    const int t = jenis_id(g);
    return t == GEOS_MULTIPOINT || t == GEOS_MULTILINESTRING || t == GEOS_MULTIPOLYGON ||
           t == GEOS_GEOMETRYCOLLECTION;
}

int jumlah_bagian(const GEOSGeometry* g) {
    const int n = GEOSGetNumGeometries_r(konteks(), g);
    if (n < 0) gagal("number of parts");
    return n;
}

const GEOSGeometry* bagian_ke(const GEOSGeometry* g, int i) {
    const GEOSGeometry* b = GEOSGetGeometryN_r(konteks(), g, i);
    if (!b) gagal("part");
    return b;
}

void HapusSiap::operator()(const GEOSPreparedGeometry* p) const {
    if (p) GEOSPreparedGeom_destroy_r(konteks(), p);
}

Siap siapkan(const GEOSGeometry* g) {
    const GEOSPreparedGeometry* p = GEOSPrepare_r(konteks(), g);
    if (!p) gagal("prepare");
    return Siap(p);
}

bool siap_berpotongan(const GEOSPreparedGeometry* p, const GEOSGeometry* g) {
    const char r = GEOSPreparedIntersects_r(konteks(), p, g);
    if (r == 2) gagal("intersection test");
    return r == 1;
}

}  // namespace kavreno::engine::geos

// ---------------------------------------------------------------------------------------
// Profile boundaries of the random search.
// ---------------------------------------------------------------------------------------
namespace kavreno::engine::geos {

Geom gabung_ruas_garis(const GEOSGeometry* g) { return periksa(GEOSLineMerge_r(konteks(), g), "line merge"); }

Geom penyangga_bulat(const GEOSGeometry* g, double d, int segmen) {
    return periksa(GEOSBufferWithStyle_r(konteks(), g, d, segmen, GEOSBUF_CAP_ROUND, GEOSBUF_JOIN_ROUND, 5.0),
                   "buffer");
}

}  // namespace kavreno::engine::geos

namespace kavreno::engine::geos {

void periksa_hingga(const std::vector<Titik>& pts, const char* operasi) {
    for (const Titik& t : pts)
        if (!std::isfinite(t.x) || !std::isfinite(t.y))
            throw GeometryError(std::string("The geometry library cannot take a coordinate that is not a finite number (") +
                                operasi + ").");
}

}  // namespace kavreno::engine::geos
