// The window of a long ring (jendela.cpp): the union's or a large pocket's one ring read once,
// and the intersection and difference taken over a window about the other operand, for the
// pockets of saku.cpp. Internal to the project library.
#pragma once

#include "geometri_dalam.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kavreno::project::geometri_dalam {

// Vertices a block of the ring's edges holds: each block's bounds let a pocket pass over
// the ring's edges far from it in runs rather than one by one.
inline constexpr std::size_t TITIK_BLOK = 32;

// The union's ring, read once for all its pockets.
struct BadanJendela {
    Ring cincin;
    geos::Batas b{};
    bool ccw = false;
    bool ada = false;
    // The bounds of the ring's vertices TITIK_BLOK * j to TITIK_BLOK * (j + 1) (the last
    // block to the ring's end): the edges between them. Empty where a coordinate is not
    // finite (every edge is then read).
    std::vector<geos::Batas> blok;

    void susun_blok() {
        blok.clear();
        if (cincin.size() < 2) return;
        for (const Titik& t : cincin)
            if (!std::isfinite(t.x) || !std::isfinite(t.y)) return;
        for (std::size_t s = 0; s + 1 < cincin.size(); s += TITIK_BLOK) {
            const std::size_t e = std::min(s + TITIK_BLOK, cincin.size() - 1);
            geos::Batas k{cincin[s].x, cincin[s].y, cincin[s].x, cincin[s].y};
            for (std::size_t i = s + 1; i <= e; ++i) {
                k.minx = std::min(k.minx, cincin[i].x);
                k.miny = std::min(k.miny, cincin[i].y);
                k.maxx = std::max(k.maxx, cincin[i].x);
                k.maxy = std::max(k.maxy, cincin[i].y);
            }
            blok.push_back(k);
        }
    }

    static BadanJendela dari(const GEOSGeometry* U) {
        BadanJendela j;
        try {
            if (geos::kosong(U) || geos::jenis_id(U) != GEOS_POLYGON || GEOSGetNumInteriorRings_r(geos::konteks(), U) != 0)
                return j;
            j.cincin = salin_cincin(GEOSGetExteriorRing_r(geos::konteks(), U));
            if (j.cincin.size() < 4) return j;
            j.b = batas_cincin(j.cincin);
            j.ccw = ccw_pustaka(GEOSGetExteriorRing_r(geos::konteks(), U));
            j.susun_blok();
            j.ada = true;
        } catch (const kavreno::GeometryError&) {
            j.ada = false;
        }
        return j;
    }
};

// Bounds widened as the library widens them before it clips: by a tenth of their smaller

// The pocket's part inside the union: over the window where that is shown, else whole.
geos::Geom irisan_badan(const GEOSGeometry* P, const GEOSGeometry* U, const BadanJendela& j);
// A small piece less a large pocket: over the window where that is shown, else whole.
geos::Geom selisih_saku(const GEOSGeometry* A, const GEOSGeometry* R, const BadanJendela& j);

}  // namespace kavreno::project::geometri_dalam
