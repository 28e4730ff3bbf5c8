#include "emulator/events/game_clock.h"

#include <algorithm>
#include <cmath>

namespace emu {

namespace {
// Game time is a sum of step durations: a timeout counts as due within this
// margin (in 1/120 s), far below the shortest step.
constexpr double DueMargin = 1e-6;
}  // namespace

void GameClock::advanceStep(double stepSeconds) {
    ++step_;
    ticks_ += stepSeconds * replay::viewing::PhysicsStepsPerSecond;
}

void GameClock::setTimeout(std::uint64_t owner, double seconds, Callback callback) {
    const double due = ticks_ + std::max(0.0, seconds) * replay::viewing::PhysicsStepsPerSecond;
    timeouts_.push_back({due, nextOrder_++, owner, std::move(callback)});
}

void GameClock::cancelTimeoutsOf(std::uint64_t owner) {
    std::erase_if(timeouts_, [owner](const Timeout& t) { return t.owner == owner; });
}

void GameClock::runDue() {
    for (;;) {
        auto next = std::min_element(timeouts_.begin(), timeouts_.end(), [](const Timeout& a, const Timeout& b) {
            return a.dueTicks != b.dueTicks ? a.dueTicks < b.dueTicks : a.order < b.order;
        });
        if (next == timeouts_.end() || next->dueTicks > ticks_ + DueMargin) return;
        Callback callback = std::move(next->callback);
        timeouts_.erase(next);
        callback();
    }
}

FramePacer::FramePacer(int maxStepsPerFrame) : maxSteps_(std::max(1, maxStepsPerFrame)) {}

FramePlan FramePacer::next(double gameSpeed) {
    ++frames_;
    owedSteps_ += std::max(0.0, gameSpeed) * replay::viewing::PhysicsStepsPerSecond / replay::viewing::FramesPerSecond;
    if (replay::viewing::GameSecondsPerStep(gameSpeed, maxSteps_) > replay::viewing::PhysicsStepSeconds) {
        // Above the cap each step covers more game time; what was owed goes with them.
        const FramePlan plan{maxSteps_, owedSteps_ * replay::viewing::PhysicsStepSeconds / maxSteps_};
        owedSteps_ = 0;
        return plan;
    }
    const int steps = static_cast<int>(std::floor(owedSteps_));
    owedSteps_ -= steps;
    return {steps, replay::viewing::PhysicsStepSeconds};
}

}  // namespace emu
