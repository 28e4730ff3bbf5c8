/*
 * Builds a ReplayFile from ReplayFacts by fixing the versions and class name, laying out header
 * properties, and then adding the facts' tick marks and a four-byte body tail. Each property goes
 * through Entry, which fills its size word from the value. Players and goals become nested
 * property lists under the same names and field names that FactsOf looks up. This lets a composed
 * file be read back into equal facts.
 */
#include "replay/file/replay_composer.h"

#include <utility>

#include "replay/file/writer.h"

namespace replay::file {

namespace {

// Always written, whatever the facts say; FactsOf does not read it back.
constexpr float KeyframeDelay = 10;

// Every composed property passes through here so that its size field comes from SizeWordOf on the
// value instead of staying at zero.
Property Entry(std::string name, std::string type, PropertyValue value) {
    const std::uint64_t size = SizeWordOf(value);
    return Property{.name = std::move(name), .type = std::move(type), .size = size, .value = std::move(value)};
}

Property IntEntry(std::string name, std::int32_t value) { return Entry(std::move(name), "IntProperty", value); }

Property StrEntry(std::string name, std::string text) { return Entry(std::move(name), "StrProperty", std::move(text)); }

std::vector<PropertyList> PlayerStatsOf(const std::vector<ReplayPlayer>& players) {
    std::vector<PropertyList> stats;
    for (const ReplayPlayer& player : players)
        stats.push_back({StrEntry("Name", player.name), IntEntry("Team", player.team)});
    return stats;
}

std::vector<PropertyList> GoalsOf(const std::vector<ReplayGoal>& goals) {
    std::vector<PropertyList> entries;
    for (const ReplayGoal& goal : goals)
        entries.push_back({IntEntry("frame", goal.frame), StrEntry("PlayerName", goal.playerName),
                           IntEntry("PlayerTeam", goal.team)});
    return entries;
}

// Counts goals whose team equals `team` exactly. For goals on teams {0, 1, 0}, Team0Score is 2 and
// Team1Score is 1. A goal with any other team counts toward neither score.
std::int32_t GoalsOfTeam(const std::vector<ReplayGoal>& goals, std::int32_t team) {
    std::int32_t count = 0;
    for (const ReplayGoal& goal : goals) count += goal.team == team ? 1 : 0;
    return count;
}

}  // namespace

ReplayFile ComposeReplay(const ReplayFacts& facts) {
    ReplayFile replay;
    replay.engineVersion = ComposedEngineVersion;
    replay.licenseeVersion = ComposedLicenseeVersion;
    replay.netVersion = ComposedNetVersion;
    replay.className = "TAGame.Replay_Soccar_TA";

    // Header properties, in the game's order.
    PropertyList& properties = replay.properties;
    if (facts.teamSize) properties.push_back(IntEntry("TeamSize", *facts.teamSize));
    // Scores are written even when zero, unlike the optional facts around them.
    properties.push_back(IntEntry("Team0Score", GoalsOfTeam(facts.goals, 0)));
    properties.push_back(IntEntry("Team1Score", GoalsOfTeam(facts.goals, 1)));
    // Empty Goals and PlayerStats are left out. FactsOf then finds no array and yields empty
    // vectors, the same as the facts given.
    if (!facts.goals.empty()) properties.push_back(Entry("Goals", "ArrayProperty", GoalsOf(facts.goals)));
    if (!facts.players.empty())
        properties.push_back(Entry("PlayerStats", "ArrayProperty", PlayerStatsOf(facts.players)));
    if (facts.recordFps) properties.push_back(Entry("RecordFPS", "FloatProperty", *facts.recordFps));
    properties.push_back(Entry("KeyframeDelay", "FloatProperty", KeyframeDelay));
    properties.push_back(IntEntry("MaxChannels", ComposedMaxChannels));
    if (facts.mapName) properties.push_back(Entry("MapName", "NameProperty", *facts.mapName));
    if (facts.numFrames) properties.push_back(IntEntry("NumFrames", *facts.numFrames));
    properties.push_back(Entry("MatchType", "NameProperty", std::string(ComposedMatchType)));

    // Body: no frames recorded, so no keyframes and an empty stream.
    replay.tickMarks = facts.tickMarks;
    replay.bodyTail.assign(4, 0);  // files of net version 10 end their body with four zero bytes
    return replay;
}

}  // namespace replay::file
