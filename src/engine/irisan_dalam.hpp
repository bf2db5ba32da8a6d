// What the slice files share (batas_irisan.cpp: where the slip surface meets the ground and
// the slices' boundary points; berat_irisan.cpp: the slices' weights; irisan.cpp: the slice
// builder; konteks_analisis.cpp: the analysis context): the ground surface asked for, a quiet
// NaN, a region's edges with their span, and the per-thread table of segments.
// Internal to the engine.
#pragma once

#include "irisan.hpp"
#include "model.hpp"

#include "dasar/errors.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace kavreno::engine::irisan_dalam {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

inline const Polyline& permukaan_ada(const Model& model) {
    if (model.permukaan.empty()) throw IndexError("The ground surface has no points.");
    return model.permukaan;
}

inline KonteksAnalisis::TepiRegion tepi_dan_rentang(const Region& r) {
    KonteksAnalisis::TepiRegion t{_tepi_region(r)};
    if (!t.tepi.empty()) {
        t.xmin = t.xmax = t.tepi[0][0];
        for (const auto& e : t.tepi) {
            t.xmin = std::min({t.xmin, e[0], e[2]});
            t.xmax = std::max({t.xmax, e[0], e[2]});
        }
    }
    return t;
}

// Values of one segment of a polygonal surface, kept by the analysis context's number, the
// bits of the segment's ends and one count, in the place of the segment's index: a trial of
// a polygonal search moves one point, and every other segment's values are those the surface
// before it had at the same index. Each entry carries its context's number, so a new context
// needs nothing cleared; the entries are read in the surface's order.
template <class V>
struct TabelSegmen {
    struct Isi {
        std::array<std::uint64_t, 6> kunci;
        V nilai;
        bool ada;
    };
    std::vector<Isi> isi;
    template <class F>
    const V& cari(std::size_t tempat, std::uint64_t nomor, Titik a, Titik b, std::uint64_t lain, F hitung) {
        const std::array<std::uint64_t, 6> k{nomor,
                                             std::bit_cast<std::uint64_t>(a.x),
                                             std::bit_cast<std::uint64_t>(a.y),
                                             std::bit_cast<std::uint64_t>(b.x),
                                             std::bit_cast<std::uint64_t>(b.y),
                                             lain};
        if (tempat >= isi.size()) isi.resize(tempat + 1, Isi{{}, V{}, false});
        Isi& e = isi[tempat];
        bool sama = e.ada;
        for (std::size_t j = 0; j < k.size(); ++j) sama = sama && e.kunci[j] == k[j];
        if (!sama) {
            // Nothing is kept from a computation that raises.
            e.ada = false;
            e.nilai = hitung();
            e.kunci = k;
            e.ada = true;
        }
        return e.nilai;
    }
};


}  // namespace kavreno::engine::irisan_dalam
