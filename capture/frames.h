#pragma once
// Records of one captured physics step. Plain values: no pointers, no host handles.

#include <cstddef>
#include <cstdint>

#include "host/value_types.h"
#include "replay/network_stream/frame_clock.h"
#include "replay/viewing/viewer_time.h"

// Playback applies a step only while the store holds this many steps after it:
// the ball's release is read that far ahead, so playback ends this many steps
// before the last and no skip lands beyond that.
inline constexpr std::int32_t LookAhead = 8;

// The most steps a capture holds: the longest replay that is a match, at 120 steps a second. A
// longer one is a damaged file, and its capture ends there whatever its frame times say.
inline constexpr auto MostCaptureSteps =
    static_cast<std::int32_t>(replay::stream::LongestPlayedSeconds * replay::viewing::PhysicsStepsPerSecond);

// The store is step-major: where the record of car `car` at step `step` stands, `carCount` cars a step.
inline std::size_t CarFrameIndexOf(std::size_t step, std::size_t car, std::size_t carCount) {
    return car + carCount * step;
}

struct CarFrame {
    Vector location;
    Vector velocity;
    Rotator rotation;
    Vector angularVelocity;
    float steer = 0;     // replicated byte 0..255, unscaled
    float throttle = 0;  // replicated byte 0..255, unscaled
    bool handbrake = false;
    float boostAmount = 0;
    bool boostCheap = false;
    std::int32_t ballTouches = 0;
    std::int32_t team = 0;  // 0..255
    bool valid = false;     // false only in the placeholder of a car missing at that step
};

// Stands in for a header car that is not among the replay's cars at a step.
inline CarFrame PlaceholderCarFrame() {
    CarFrame frame;
    frame.location = Vector{0, 0, 2200};
    return frame;
}

struct BallFrame {
    Vector location;
    Vector velocity;
    Rotator rotation;
    Vector angularVelocity;
};

// Team index 1's score comes first; every reader goes by the names.
struct ScoreFrame {
    std::int32_t secondsRemaining = 0;
    std::int32_t team1Score = 0;
    std::int32_t team0Score = 0;
    std::int32_t roundCountdown = 0;
    std::int32_t replayFrame = 0;
    // The replay's own time at the step: seconds from its first frame, moving on between frames and
    // through stretches the recording left out, as the viewer plays it.
    float replayTime = 0;
};
