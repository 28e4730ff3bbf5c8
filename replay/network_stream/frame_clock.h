#pragma once
// Frame times as a replay is played back: seconds from the first frame, never decreasing.

#include <algorithm>

namespace replay::stream {

// Frames that span longer than this, played, are a damaged file's: no match lasts two hours.
inline constexpr double LongestPlayedSeconds = 2 * 3600;

class FrameClock {
public:
    // The played time of the next frame, recorded at `recorded` seconds.
    float timeOf(float recorded) {
        if (!started_) {
            start_ = recorded;
            started_ = true;
        }
        last_ = std::max(last_, recorded - start_);
        return last_;
    }

private:
    bool started_ = false;
    float start_ = 0;
    float last_ = 0;
};

}  // namespace replay::stream
