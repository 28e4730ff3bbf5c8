#pragma once
// The decoder's input taken from a replay file read by the container reader.

#include "replay/network_stream/network_stream_input.h"
#include "replay/file/replay_file.h"

namespace replay::stream {

// The result's stream points into `replay`, which must outlive it.
NetworkStreamInput FromReplayFile(const file::ReplayFile& replay);

}  // namespace replay::stream
