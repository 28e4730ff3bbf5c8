#pragma once
// The emulator's two virtual clocks and its one-shot timeouts. Real time is
// counted in rendered frames (60 per second); game time passes in physics
// steps, each normally 1/120 s, and the game speed says how much game time a
// frame holds (FramePacer). Nothing here ever sleeps.

#include <cstdint>
#include <functional>
#include <vector>

#include "replay/viewing/viewer_time.h"

namespace emu {

// At game speed 1: the match's two steps per frame.
inline constexpr int PhysicsStepsPerFrame = replay::viewing::PhysicsStepsPerSecond / replay::viewing::FramesPerSecond;

class GameClock {
public:
    using Callback = std::function<void()>;

    // Physics steps run so far.
    std::int64_t step() const { return step_; }
    // Game time in seconds.
    double seconds() const { return ticks_ / replay::viewing::PhysicsStepsPerSecond; }
    // One physics step covering `stepSeconds` of game time.
    void advanceStep(double stepSeconds = replay::viewing::PhysicsStepSeconds);

    // Runs once, at the first check at or after now + seconds of game time.
    void setTimeout(std::uint64_t owner, double seconds, Callback callback);
    void cancelTimeoutsOf(std::uint64_t owner);
    // Runs the timeouts that are due, earliest first, equal times in the order set.
    // A timeout set by one of them for no delay runs in the same check.
    void runDue();
    int pending() const { return static_cast<int>(timeouts_.size()); }

private:
    struct Timeout {
        double dueTicks;
        std::uint64_t order;
        std::uint64_t owner;
        Callback callback;
    };
    std::int64_t step_ = 0;
    // Game time in units of 1/120 s, so that whole steps add up exactly.
    double ticks_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::vector<Timeout> timeouts_;
};

// How many physics steps a rendered frame runs and how much game time each
// covers: game time advances gameSpeed / 60 s per frame in steps of 1/120 s,
// at most maxStepsPerFrame of them; a frame that needs more runs exactly that
// many, sharing its game time equally.
struct FramePlan {
    int steps = 0;
    double stepSeconds = replay::viewing::PhysicsStepSeconds;
};

class FramePacer {
public:
    explicit FramePacer(int maxStepsPerFrame = replay::viewing::GameSubStepLimit);

    int maxStepsPerFrame() const { return maxSteps_; }
    // Plans the next frame at this speed (below 0 counts as 0) and counts it.
    FramePlan next(double gameSpeed);
    // Rendered frames planned so far, and the real time they make.
    std::int64_t frames() const { return frames_; }
    double realSeconds() const { return static_cast<double>(frames_) / replay::viewing::FramesPerSecond; }

private:
    int maxSteps_;
    // Game time owed in units of whole steps: a fraction of a step waits for the next frame.
    double owedSteps_ = 0;
    std::int64_t frames_ = 0;
};

}  // namespace emu
