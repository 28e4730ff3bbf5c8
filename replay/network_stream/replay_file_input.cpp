#include "replay/network_stream/replay_file_input.h"

namespace emu {

NetworkStreamInput FromReplayFile(const replay_file::ReplayFile& replay) {
    NetworkStreamInput input;
    input.engineVersion = replay.engineVersion;
    input.licenseeVersion = replay.licenseeVersion;
    input.netVersion = replay.netVersion.value_or(0);
    input.numFrames = replay.numFrames();
    input.maxChannels = replay.maxChannels();
    input.matchType = replay.matchType().value_or("");
    input.buildVersion = replay.buildVersion();
    input.stream = replay.networkStream;
    input.objects = replay.objects;
    input.names = replay.names;
    input.classIndices.reserve(replay.classIndices.size());
    for (const replay_file::ClassIndex& entry : replay.classIndices)
        input.classIndices.push_back(ClassIndexEntry{entry.className, entry.objectIndex});
    input.netCache.reserve(replay.netCache.size());
    for (const replay_file::NetCacheEntry& entry : replay.netCache) {
        NetCacheEntry& copy = input.netCache.emplace_back();
        copy.objectIndex = entry.objectIndex;
        copy.parentId = entry.parentId;
        copy.cacheId = entry.cacheId;
        copy.attributes.reserve(entry.attributes.size());
        for (const replay_file::NetCacheAttribute& attribute : entry.attributes)
            copy.attributes.push_back(NetCacheAttribute{attribute.objectIndex, attribute.streamId});
    }
    return input;
}

}  // namespace emu
