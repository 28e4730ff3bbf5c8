#pragma once

#include <cstdint>

// A stretch of replay frames, from and to, and the replay's times there (seconds from its first frame),
// which place it on the timeline.
struct FrameRange {
    std::int32_t from = 0;
    std::int32_t to = 0;
    float fromTime = 0;
    float toTime = 0;
};
