// A PNG header of a given pixel size, enough for every reader that sizes pictures
// from the header alone.
#pragma once

#include <cstdint>
#include <string>

inline std::string png_palsu(std::uint32_t w, std::uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    s += std::string("\0\0\0\x0dIHDR", 8);
    for (std::uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    s += std::string(5, '\0');
    return s;
}
