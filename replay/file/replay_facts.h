#pragma once
// What the emulator's replay viewer takes from a replay file: map, length,
// frame rate, team size, players, goals and tick marks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replay/file/replay_file.h"

namespace replay::file {

struct ReplayPlayer {
    std::string name;
    std::int32_t team = 0;
    bool operator==(const ReplayPlayer&) const = default;
};

struct ReplayGoal {
    std::int32_t frame = 0;
    std::string playerName;
    std::int32_t team = 0;
    bool operator==(const ReplayGoal&) const = default;
};

struct ReplayFacts {
    std::optional<std::string> mapName;
    std::optional<std::int32_t> numFrames;
    std::optional<float> recordFps;
    std::optional<std::int32_t> teamSize;
    std::vector<ReplayPlayer> players;  // PlayerStats: those present at the end, in file order
    std::vector<ReplayGoal> goals;
    std::vector<TickMark> tickMarks;  // every type, in file order
    bool operator==(const ReplayFacts&) const = default;
};

// A PlayerStats entry without Name or Team, or a Goals entry without frame or
// PlayerTeam, is left out: it names no one on a team.
ReplayFacts FactsOf(const ReplayFile& replay);

// RecordFPS rounded to a whole number within 1 to 120; 30 when the file has none.
std::int32_t FramesPerSecondOf(const ReplayFacts& facts);

// Frames of the "User" tick marks (keyframes placed in the game's replay editor), in order.
std::vector<std::uint32_t> UserTickFrames(const std::vector<TickMark>& tickMarks);

}  // namespace replay::file
