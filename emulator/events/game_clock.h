#pragma once
// The emulator's virtual clock and its one-shot timeouts. Time is counted in
// physics steps (120 per second); nothing here ever sleeps.

#include <cstdint>
#include <functional>
#include <vector>

namespace emu {

inline constexpr int PhysicsStepsPerSecond = 120;
inline constexpr int FramesPerSecond = 60;
inline constexpr int PhysicsStepsPerFrame = PhysicsStepsPerSecond / FramesPerSecond;

class GameClock {
public:
    using Callback = std::function<void()>;

    std::int64_t step() const { return step_; }
    double seconds() const { return static_cast<double>(step_) / PhysicsStepsPerSecond; }
    void advanceStep() { ++step_; }

    // Runs once, at the first check at or after now + seconds (rounded up to a whole step).
    void setTimeout(std::uint64_t owner, double seconds, Callback callback);
    void cancelTimeoutsOf(std::uint64_t owner);
    // Runs the timeouts that are due, earliest first, equal times in the order set.
    // A timeout set by one of them for no delay runs in the same check.
    void runDue();
    int pending() const { return static_cast<int>(timeouts_.size()); }

private:
    struct Timeout {
        std::int64_t dueStep;
        std::uint64_t order;
        std::uint64_t owner;
        Callback callback;
    };
    std::int64_t step_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::vector<Timeout> timeouts_;
};

}  // namespace emu
