// Thin, safe use of the GEOS C API: one context per thread, failures raised as
// GeometryError, and owning pointers for every geometry.
#pragma once

#include "model.hpp"

#include <geos_c.h>

#include <memory>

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
