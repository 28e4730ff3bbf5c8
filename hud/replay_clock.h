#pragma once
// A replay time as the user reads it: "m:ss", minutes not padded. The HUD's
// time text and the console's lines about the playback both show it so.

#include <cstdint>
#include <string>

struct ReplayClock {
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;  // 0 to 59
};

// The whole seconds of a replay time in seconds; a time a float's rounding puts a hair before a
// whole second shows that second.
ReplayClock ClockOf(float replaySeconds);
std::string ClockText(ReplayClock clock);
inline std::string ClockText(float replaySeconds) { return ClockText(ClockOf(replaySeconds)); }
