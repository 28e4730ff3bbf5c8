#pragma once
// Decodes a replay's network stream into the replayed match, frame by frame.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/network_stream/network_stream_input.h"
#include "replay/network_stream/replay_frames.h"

namespace replay::stream {

// Takes the match frame by frame as the stream is decoded, so that a reader need not hold it whole.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The spans hold only during the call. `frame`'s firstCar and firstBall are 0: its cars and balls
    // are the spans. `players` stand as after this frame; a name may still change in a later one.
    virtual void onFrame(const FrameState& frame, std::span<const CarState> cars, std::span<const BallState> balls,
                         std::span<const DecodedPlayer> players) = 0;
};

// Who took part, as it stands after the last frame decoded.
struct StreamCast {
    std::vector<ActorLife> actors;
    std::vector<DecodedPlayer> players;
    std::int32_t frames = 0;  // frames handed to the sink
    std::string error;        // empty when every frame decoded

    bool ok() const { return error.empty(); }
};

// How much of each frame a reader needs.
enum class FrameDetail : std::uint8_t {
    Full,
    // Times, scores, clock, who is present and who drives: the cars' and balls' bodies are not
    // decoded (they keep where the actor was created) and no touches are counted.
    WithoutMotion,
};

// NumFrames when the stream can hold that many frames (as many as a decode hands over at most);
// nothing otherwise, and then nothing is decoded.
std::optional<std::int32_t> FrameCountThatFits(const NetworkStreamInput& input);

// Never throws for damaged input: the result's error says what went wrong and where, and the sink
// has had the frames decoded before it.
StreamCast DecodeNetworkStream(const NetworkStreamInput& input, FrameSink& sink,
                               FrameDetail detail = FrameDetail::Full);

// The whole match kept in memory.
DecodedReplay DecodeNetworkStream(const NetworkStreamInput& input);

}  // namespace replay::stream
