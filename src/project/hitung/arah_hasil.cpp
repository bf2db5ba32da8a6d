#include "arah_hasil.hpp"

#include "dasar/errors.hpp"
#include "engine/irisan.hpp"

namespace kavreno::project {

ArahHasil ArahHasil::dari_batas(const std::vector<engine::Titik>& pts) {
    if (pts.empty()) throw kavreno::IndexError("list index out of range");
    return ArahHasil{pts.front().y > pts.back().y};
}

ArahHasil ArahHasil::dari(const engine::Model& m, const engine::Bidang& bidang) {
    return dari_batas(engine::batas_irisan(m, bidang));
}

std::vector<engine::Titik> ArahHasil::titik_engine(std::vector<engine::Titik> pts) const {
    if (!balik) return pts;
    std::reverse(pts.begin(), pts.end());
    for (engine::Titik& p : pts) p.x = -p.x;
    return pts;
}

}  // namespace kavreno::project
