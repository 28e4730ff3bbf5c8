#pragma once
// What the network stream decoder takes from a replay file's header and body.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/file/replay_file.h"

namespace replay::stream {

// The replay file's own class index and net cache entries.
using ClassIndexEntry = file::ClassIndex;
using NetCacheAttribute = file::NetCacheAttribute;
using NetCacheEntry = file::NetCacheEntry;

struct NetworkStreamInput {
    // Header versions; netVersion is 0 when the header has none.
    std::uint32_t engineVersion = 0;
    std::uint32_t licenseeVersion = 0;
    std::uint32_t netVersion = 0;

    // Header properties; missing ones stay empty.
    std::optional<std::int32_t> numFrames;    // NumFrames; no frames when missing
    std::optional<std::int32_t> maxChannels;  // MaxChannels; 1023 when missing
    std::string matchType;                    // MatchType
    std::optional<std::string> buildVersion;  // BuildVersion

    // Body.
    std::span<const std::uint8_t> stream;  // the network stream's bytes; must outlive the decode
    std::vector<std::string> objects;
    std::vector<std::string> names;  // instance and game-state names; the state decoded here needs none
    std::vector<ClassIndexEntry> classIndices;
    std::vector<NetCacheEntry> netCache;
};

}  // namespace replay::stream
