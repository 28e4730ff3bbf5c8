#pragma once
// Where the replay viewer stands in a recording, and what it shows there.
//
// Time model: the viewer keeps a replay time in seconds. Each physics step of
// the game (120 per second of game time) moves it on by gameSpeed / 120 s, so
// at speed 1 one replay second takes 120 steps, at speed 3 it takes 40, at
// 0.5 it takes 240. One step moves at most MaxSecondsPerStep, however high the
// speed: a fast-forward (500000) covers a replay second per step, far enough to
// pass a long replay in a few seconds of game time, and never jumps over a
// stretch of a second or more, such as a keyframe window, without landing in it. The
// replay time never passes the last frame's time: there the viewer stands
// still. The current frame is the last frame whose time has been reached.
// SkipToFrame(n) puts the replay time at frame n's time (n clamped to the
// recording).
//
// What is shown: the cars present are those recorded in the current frame,
// in actor-id order (a car that leaves drops out, one that joins comes last).
// Their bodies and the ball are interpolated between the current frame and
// the next: locations, velocities and angular velocities linearly, each
// rotation component the shortest way round the 16-bit circle. A car or ball
// missing from the next frame is shown as recorded. Everything else (inputs,
// boost, touches, score, clock, countdown) is the current frame's as recorded.

#include <memory>
#include <optional>
#include <vector>

#include "emulator/recording/recording.h"

namespace emu {

class ReplayTimeline {
public:
    static constexpr double MaxSecondsPerStep = 1.0;

    explicit ReplayTimeline(std::shared_ptr<const Recording> recording);

    // One physics step of the game.
    void step();
    void skipToFrame(int frame);
    // Negative speeds count as 0: the viewer does not play backwards.
    void setGameSpeed(float speed);

    float gameSpeed() const { return speed; }
    double replayTime() const { return time; }
    int currentFrame() const { return frameIndex; }
    bool atEnd() const;

    const Recording& recording() const { return *rec; }
    // Score, clock and countdown of the current frame (a default frame when the recording has none).
    const RecordedFrame& frame() const;
    const std::vector<CarSample>& cars() const { return shownCars; }
    const std::optional<RigidBodyState>& ball() const { return shownBall; }

private:
    void showCurrentPosition();

    std::shared_ptr<const Recording> rec;
    float speed = 1;
    double time = 0;
    int frameIndex = 0;
    std::vector<CarSample> shownCars;
    std::optional<RigidBodyState> shownBall;
};

// Interpolation between two recorded states; alpha 0 gives a, 1 gives b.
RigidBodyState interpolateBody(const RigidBodyState& a, const RigidBodyState& b, float alpha);
// The shortest way round from a to b on the 16-bit circle; the result lies in -32768..32767.
std::int32_t interpolateAngle(std::int32_t a, std::int32_t b, float alpha);

}  // namespace emu
