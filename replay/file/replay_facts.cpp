/*
 * Turns a parsed ReplayFile into ReplayFacts using the file's typed header look-ups. Nested Goals
 * and PlayerStats lists are filtered entry by entry.
 */
#include "replay/file/replay_facts.h"

#include <algorithm>
#include <cmath>

namespace replay::file {

namespace {

std::vector<ReplayPlayer> PlayersOf(const ReplayFile& replay) {
    std::vector<ReplayPlayer> players;
    const auto* stats = replay.playerStats();
    if (stats == nullptr) return players;
    for (const PropertyList& entry : *stats) {
        // FindText and FindInt are empty for a wrong type as well as a missing field, so a Team
        // stored as anything but an int drops the player.
        auto name = FindText(entry, "Name");
        const auto team = FindInt(entry, "Team");
        if (name && team) players.push_back({std::move(*name), *team});
    }
    return players;
}

std::vector<ReplayGoal> GoalsOf(const ReplayFile& replay) {
    std::vector<ReplayGoal> goals;
    const auto* entries = replay.goals();
    if (entries == nullptr) return goals;
    for (const PropertyList& entry : *entries) {
        const auto frame = FindInt(entry, "frame");
        const auto team = FindInt(entry, "PlayerTeam");
        // PlayerName is optional, and an entry without it keeps the goal with an empty name.
        if (frame && team) goals.push_back({*frame, FindText(entry, "PlayerName").value_or(""), *team});
    }
    return goals;
}

}  // namespace

ReplayFacts FactsOf(const ReplayFile& replay) {
    return ReplayFacts{
        .mapName = replay.mapName(),
        .numFrames = replay.numFrames(),
        .recordFps = replay.recordFps(),
        .teamSize = replay.teamSize(),
        .players = PlayersOf(replay),
        .goals = GoalsOf(replay),
        .tickMarks = replay.tickMarks,
    };
}

std::int32_t FramesPerSecondOf(const ReplayFacts& facts) {
    // Rounds to the nearest whole number and then clamps. For example, 59.94 gives 60, 0.3 rounds
    // to 0 and becomes 1, and a missing rate gives 30.
    return std::clamp(static_cast<std::int32_t>(std::lround(facts.recordFps.value_or(30.0f))), 1, 120);
}

std::vector<std::uint32_t> UserTickFrames(const std::vector<TickMark>& tickMarks) {
    std::vector<std::uint32_t> frames;
    // An exact, case-sensitive match on the type text.
    for (const TickMark& mark : tickMarks)
        if (mark.type == UserTickMark) frames.push_back(mark.frame);
    return frames;
}

}  // namespace replay::file
