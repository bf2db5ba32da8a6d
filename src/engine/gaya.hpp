// The force entry shared by slice construction, water and reinforcement: a point
// force per metre of slope width, with the index of the slice it acts on once known.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kavreno::engine {

struct GayaIrisan {
    std::string jenis;  // "air" for ponded water, a reinforcement kind, a load kind
    double x = 0.0;
    double y = 0.0;
    double Fx = 0.0;       // towards +x
    double Fy_atas = 0.0;  // upwards
    bool pasif = false;    // a mobilised resistance, divided by the factor of safety
    std::optional<std::size_t> i;  // the slice it acts on; unset: found by x

    bool operator==(const GayaIrisan&) const = default;
};

}  // namespace kavreno::engine
