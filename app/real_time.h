#pragma once
// Keeps the emulator's rendered frames in step with the wall clock, for the
// programs a person watches: how many frames are due since last asked (the
// game speed then says how much game time each holds).

#include <algorithm>
#include <chrono>
#include <functional>

namespace garage_emu {

class RealTimePacer {
public:
    static constexpr int FramesPerSecond = 60;
    // After a stall (the program stopped in a debugger, a slow screenshot) the
    // game does not race to catch up: at most this much time is made good at once.
    static constexpr double MostSecondsAtOnce = 0.25;
    // Seconds on some steady clock; the wall clock unless a test gives its own.
    using Clock = std::function<double()>;

    explicit RealTimePacer(Clock clock = SteadySeconds) : clock_(std::move(clock)), last_(clock_()) {}

    int dueFrames() {
        const double now = clock_();
        const double seconds = std::min(now - last_, MostSecondsAtOnce);
        last_ = now;
        carry_ += std::max(seconds, 0.0) * FramesPerSecond;
        const int frames = static_cast<int>(carry_);
        carry_ -= frames;
        return frames;
    }

    static double SteadySeconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    Clock clock_;
    double last_;
    double carry_ = 0;
};

// Lets `seconds` of real time pass as the wall clock goes, the game in step with it: `run(frames)` runs the
// frames the clock made due, `idle()` waits up to a frame's time and returns false to end the wait early
// (Ctrl-C). Returns the frames run: `seconds` × 60 unless ended early.
inline int WaitRealTime(RealTimePacer& pacer, double seconds, const std::function<void(int)>& run,
                        const std::function<bool()>& idle) {
    const int total = static_cast<int>(seconds * RealTimePacer::FramesPerSecond + 0.5);
    int done = 0;
    while (done < total) {
        const int frames = std::min(pacer.dueFrames(), total - done);
        if (frames > 0) run(frames);
        done += frames;
        if (done < total && !idle()) break;
    }
    return done;
}

}  // namespace garage_emu
