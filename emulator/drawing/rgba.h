#pragma once
// A colour as four bytes, the way the canvas and the frame's pixels hold it.

#include <cstdint>

namespace emu {

struct Rgba {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba&) const = default;
};

}  // namespace emu
