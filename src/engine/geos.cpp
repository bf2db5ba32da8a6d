#include "geos.hpp"

#include "errors.hpp"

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
