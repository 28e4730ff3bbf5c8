#pragma once
// Keeps the emulator's rendered frames in step with the wall clock, for the
// programs a person watches: how many frames are due since last asked (the
// game speed then says how much game time each holds).

#include <algorithm>
#include <chrono>

namespace garage_emu {

class RealTimePacer {
public:
    static constexpr int FramesPerSecond = 60;
    // After a stall (the program stopped in a debugger, a slow screenshot) the
    // game does not race to catch up: at most this much time is made good at once.
    static constexpr double MostSecondsAtOnce = 0.25;

    RealTimePacer() : last_(std::chrono::steady_clock::now()) {}

    int dueFrames() {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::min(std::chrono::duration<double>(now - last_).count(), MostSecondsAtOnce);
        last_ = now;
        carry_ += seconds * FramesPerSecond;
        const int frames = static_cast<int>(carry_);
        carry_ -= frames;
        return frames;
    }

private:
    std::chrono::steady_clock::time_point last_;
    double carry_ = 0;
};

}  // namespace garage_emu
