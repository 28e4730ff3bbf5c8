#pragma once
// The keyframe marks and windows of a capture, one physics step at a time: the rule the viewer
// capture and the capture from the file both walk.

#include <cstdint>
#include <optional>
#include <span>

// The game speed a capture sets to pass the stretch before a keyframe window.
inline constexpr float FastForwardSpeed = 500000;

// Only the keyframes' windows are captured: from secondsBefore before each keyframe to secondsAfter after.
struct KeyframeWindowSettings {
    std::int32_t fps = 30;
    std::int32_t secondsBefore = 0;
    std::int32_t secondsAfter = 0;
};

// Replay frames from and to, of the window around a keyframe; integer arithmetic, as the frames are.
struct KeyframeWindow {
    std::int32_t from = 0;
    std::int32_t to = 0;
};
KeyframeWindow KeyframeWindowOf(std::int32_t keyframe, const KeyframeWindowSettings& windows);

// Where a capture stands among the keyframes.
struct KeyframeCursors {
    std::int32_t nextMark = 0;  // the first keyframe not yet marked
    std::int32_t window = 0;    // the keyframe whose window is awaited or being captured
};

struct KeyframeStep {
    bool mark = false;         // this step is the first to reach the next keyframe: the step captured next is marked
    bool fastForward = false;  // short of the window: the step is not captured, the replay fast-forwards
    bool done = false;         // the step is captured and ends the capture: the replay's end, or past the last window
    KeyframeCursors cursors;   // for the next step
};

// `frame`: the replay frame the step shows; `lastFrame`: the replay's last. No window settings: every
// step is captured.
KeyframeStep StepKeyframes(std::span<const std::int32_t> keyframes, KeyframeCursors cursors, std::int32_t frame,
                           std::int32_t lastFrame, const std::optional<KeyframeWindowSettings>& windows);
