// Whole replay files of any bytes through the road a real file takes in the
// viewer: the container read, the decoder's input, the network stream decode
// and the recording made of it. Damaged input ends in an error, never a crash.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/file/reader.h"
#include "emulator/viewer/replay_sources.h"
#include "fuzz/decoded_replay_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A checksum that does not match still leaves the file's layout to decode.
    const auto read = replay::file::ReadReplay(std::span<const std::uint8_t>(data, size), "fuzz.replay");
    if (!read.replay) return 0;
    const replay::stream::NetworkStreamInput input = replay::stream::FromReplayFile(*read.replay);
    const replay::stream::DecodedReplay decoded = replay::stream::DecodeNetworkStream(input);
    CheckDecodedReplay(decoded);
    CheckDecodeWithoutMotionAgrees(input, decoded);
    if (!decoded.ok()) return 0;
    std::string reason;
    (void)emu::DecodedRecordingFor(*read.replay, reason);
    return 0;
}
