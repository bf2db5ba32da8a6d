// How a slice record the engine analysed maps back onto the project: a slope that faces
// right is analysed as its mirror image, and every result built from that record is turned back here.
#pragma once

#include "engine/model.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kavreno::project {

// The orientation of an analysed slice record relative to the project. The engine mirrors
// (x -> -x) a slope whose slip surface starts higher on the left than it ends on the right;
// its record then numbers slices and boundaries from the project's right end. Equal end
// elevations are not mirrored, exactly as the analysis entry decides.
struct ArahHasil {
    bool balik = false;

    // From the slice boundary points of the unmirrored model and surface, left to right.
    // IndexError when there are none.
    static ArahHasil dari_batas(const std::vector<engine::Titik>& pts);
    // From the model and surface in project coordinates (computes their boundary points).
    static ArahHasil dari(const engine::Model& m, const engine::Bidang& bidang);

    // +1.0, or -1.0 for a mirrored record: the factor that turns an inclination or an x
    // between the record's frame and the project's.
    double tanda() const { return balik ? -1.0 : 1.0; }

    // The record's slice that project slice i (from the left) shows, of n slices.
    std::size_t irisan(std::size_t i, std::size_t n) const { return balik ? n - 1 - i : i; }

    // The record's boundaries on the left and on the right of the record slice k.
    std::size_t batas_kiri(std::size_t k) const { return balik ? k + 1 : k; }
    std::size_t batas_kanan(std::size_t k) const { return balik ? k : k + 1; }

    // A per-boundary list of the record in project order (the sign of its values kept).
    template <class T>
    std::vector<T> ke_proyek(std::vector<T> v) const {
        if (balik) std::reverse(v.begin(), v.end());
        return v;
    }

    // Project boundary points in the record's frame: reversed with every x negated when mirrored.
    std::vector<engine::Titik> titik_engine(std::vector<engine::Titik> pts) const;
};

}  // namespace kavreno::project
