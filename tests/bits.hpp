// Test helpers: reading decimals exactly as the program's own doubles and comparing
// doubles bit for bit.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace kavreno::test {

// The double nearest to a decimal text, read locale-free.
inline double D(std::string_view s) {
    double v = 0.0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) throw std::invalid_argument("bad decimal");
    return v;
}

inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

}  // namespace kavreno::test

// Bit-for-bit equality of two doubles (tells -0.0 from 0.0 and compares NaN payloads).
#define EXPECT_BITS_EQ(a, b) EXPECT_EQ(::kavreno::test::bits(a), ::kavreno::test::bits(b)) << (a) << " vs " << (b)
#define ASSERT_BITS_EQ(a, b) ASSERT_EQ(::kavreno::test::bits(a), ::kavreno::test::bits(b)) << (a) << " vs " << (b)
