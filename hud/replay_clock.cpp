/*
 * Splits a replay time into whole minutes and seconds and formats it as m:ss, padding seconds to
 * two digits.
 */
#include "hud/replay_clock.h"

#include <cmath>

ReplayClock ClockOf(float replaySeconds) {
    constexpr double RoundingMargin = 1e-3;
    // The margin lifts a time just short of a whole second: 59.9995 becomes 60, shown as 1:00.
    const auto whole = static_cast<std::int32_t>(std::floor(static_cast<double>(replaySeconds) + RoundingMargin));
    const std::int32_t minutes = whole / 60;
    return ReplayClock{minutes, whole - minutes * 60};
}

std::string ClockText(ReplayClock clock) {
    return std::to_string(clock.minutes) + ":" + (clock.seconds < 10 ? "0" : "") + std::to_string(clock.seconds);
}
