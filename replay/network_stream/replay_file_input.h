#pragma once
// The decoder's input taken from a replay file read by the container reader.

#include "replay/network_stream/network_stream_input.h"
#include "replay/file/replay_file.h"

namespace emu {

// The result's stream points into `replay`, which must outlive it.
NetworkStreamInput FromReplayFile(const replay_file::ReplayFile& replay);

}  // namespace emu
