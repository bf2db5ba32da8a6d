// libFuzzer target of the numeric-input parser: whatever is typed into a numeric field,
// the parser answers with a finite number or nothing, and never throws.
#include "project/core/numeric.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view teks(reinterpret_cast<const char*>(data), size);
    const auto v = kavreno::project::to_float(teks);
    if (v && !std::isfinite(*v)) __builtin_trap();
    (void)kavreno::project::baca_literal(teks);
    std::size_t token = 0;
    (void)kavreno::project::expression_ambiguous(teks, [&](const std::string& t) {
        if (t.empty()) __builtin_trap();  // a number token always holds a digit
        return ++token > 1000;
    });
    return 0;
}
