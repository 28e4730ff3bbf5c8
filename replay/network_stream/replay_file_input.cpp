/*
 * Copies a parsed replay file's versions, header properties and body tables into decoder input. A
 * missing net version becomes 0 and a missing MatchType becomes empty, while the other optional
 * properties stay optional.
 */
#include "replay/network_stream/replay_file_input.h"

namespace replay::stream {

NetworkStreamInput FromReplayFile(const file::ReplayFile& replay) {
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
    input.classIndices = replay.classIndices;
    input.netCache = replay.netCache;
    return input;
}

}  // namespace replay::stream
