#pragma once
// Decodes a replay's network stream into the replayed match, frame by frame.

#include "replay/network_stream/network_stream_input.h"
#include "replay/network_stream/replay_frames.h"

namespace emu {

// Never throws for damaged input: the result's error says what went wrong and where, and its
// frames are those decoded before it.
DecodedReplay DecodeNetworkStream(const NetworkStreamInput& input);

}  // namespace emu
