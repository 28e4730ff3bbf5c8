#pragma once
// Where the replay viewer stands in a recording, and what it shows there.
//
// Time model: the viewer's replay time is game time. Each physics step moves
// it on by the game time the step covers: 1/120 s, so one replay second takes
// 120 steps at any speed the frames' steps keep up with (up to 4 with 8 steps
// per frame); above, by speed / (60 × steps per frame) (ReplaySecondsPerStep).
// One step moves at most MaxSecondsPerStep, however high the speed: a
// fast-forward (500000) covers a replay second per step, far enough to pass a
// long replay in a second or two of real time, and never jumps over a stretch
// of a second or more, such as a keyframe window, without landing in it. The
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

#include "emulator/events/game_clock.h"
#include "emulator/recording/recording.h"

namespace emu {

class ReplayTimeline {
public:
    static constexpr double MaxSecondsPerStep = replay::viewing::MaxReplaySecondsPerStep;

    explicit ReplayTimeline(std::shared_ptr<const Recording> recording);

    // One physics step of the game, covering this much game time (below 0 counts as 0).
    void step(double seconds);
    void skipToFrame(int frame);

    double replayTime() const { return time; }
    // Replay seconds from the first frame: where the viewer stands, and when frame `frame` was
    // recorded (0 outside the recording).
    double secondsFromFirstFrame() const;
    double frameTimeFromFirst(int frame) const;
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
    double time = 0;
    int frameIndex = 0;
    std::vector<CarSample> shownCars;
    std::optional<RigidBodyState> shownBall;
};

}  // namespace emu
