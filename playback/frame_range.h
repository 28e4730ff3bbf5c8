#pragma once

#include <cstdint>

// A stretch of replay frames, from and to.
struct FrameRange {
    std::int32_t from = 0;
    std::int32_t to = 0;
};
