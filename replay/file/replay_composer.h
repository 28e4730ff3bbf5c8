#pragma once
// A replay file made from what a viewer knows of a replay.

#include "replay/file/replay_facts.h"
#include "replay/file/replay_file.h"

namespace replay::file {

// What a composed replay is: the versions of the newest files in the corpus, their channels, an offline match.
constexpr std::uint32_t ComposedEngineVersion = 868;
constexpr std::uint32_t ComposedLicenseeVersion = 32;
constexpr std::uint32_t ComposedNetVersion = 10;
constexpr std::int32_t ComposedMaxChannels = 2047;
inline constexpr const char* ComposedMatchType = "Offline";

// Header properties as a recent game version writes them (missing facts are left
// out; Team0Score and Team1Score count the goals), the facts' tick marks, and an
// empty network stream, which the stream encoder may fill. FactsOf the result
// gives `facts` back.
ReplayFile ComposeReplay(const ReplayFacts& facts);

}  // namespace replay::file
