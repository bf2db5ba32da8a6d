// Bit-exact byte form of a whole Model for worker processes: every double (NaN and
// infinities included) and every optional field comes back exactly as it was.
#pragma once

#include "model.hpp"

#include <string>
#include <string_view>

namespace kavreno::engine {

// The model as bytes.
std::string serialisasi_model(const Model& m);
// The model read back from serialisasi_model's bytes; damaged bytes raise TypeError.
Model muat_model(std::string_view bytes);

}  // namespace kavreno::engine
