#pragma once
// How the game's replay viewer moves through a replay's time, step by step. The game's rule, written
// once: the plugin plans its captures by it and the emulator's viewer and game clock play by it.
//
// Each physics step covers 1/120 s of game time. A rendered frame (60 a second) holds speed / 60 s of
// game time, in at most GameSubStepLimit steps: above that the frame's steps share its time. The
// viewer's replay time is game time, except that one step moves it at most MaxReplaySecondsPerStep,
// however high the speed, so a fast-forward never jumps over a stretch of a second or more.

#include <algorithm>
#include <cstdint>

namespace replay::viewing {

inline constexpr int PhysicsStepsPerSecond = 120;
inline constexpr int FramesPerSecond = 60;
inline constexpr double PhysicsStepSeconds = 1.0 / PhysicsStepsPerSecond;
// The game runs at most this many physics steps per rendered frame.
inline constexpr int GameSubStepLimit = 8;
inline constexpr double MaxReplaySecondsPerStep = 1.0;
// Recorded times are floats: a frame counts as reached this close to its time, so that rounding never
// holds a frame back by a whole step.
inline constexpr double FrameReachMargin = 1e-4;

// Game seconds one physics step covers at a steady game speed (below 0 counts as 0).
inline double GameSecondsPerStep(double gameSpeed, int stepLimit = GameSubStepLimit) {
    const double frameSeconds = std::max(0.0, gameSpeed) / FramesPerSecond;
    return frameSeconds > stepLimit * PhysicsStepSeconds ? frameSeconds / stepLimit : PhysicsStepSeconds;
}

// Replay seconds one physics step moves the viewer at a steady game speed.
inline double ReplaySecondsPerStep(double gameSpeed) {
    return std::min(GameSecondsPerStep(gameSpeed), MaxReplaySecondsPerStep);
}

// A replay's length: from its first frame to its last, plus one mean frame interval, so that N frames
// evenly at F a second last N / F. Without two frames to measure an interval by, the header's rate.
inline double ReplayLengthSeconds(double lastFrameTime, std::int32_t frameCount, std::int32_t headerFps) {
    if (frameCount >= 2 && lastFrameTime > 0) return lastFrameTime + lastFrameTime / (frameCount - 1);
    return headerFps > 0 ? static_cast<double>(std::max(frameCount, 1)) / headerFps : 0.0;
}

}  // namespace replay::viewing
