#pragma once
// A match's network stream written from its states frame by frame: each car with its driver's
// player record (name and team), its controls and boost, the ball, the scores, the clock and the
// kickoff countdown, so that the decoder gives the same frames back (to the stream's precision:
// 1/100 unit, 1/100 unit/s, 1/10000 rad/s, a rotator unit or so).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/value_types.h"
#include "replay/file/replay_file.h"
#include "replay/network_stream/match_stream_writer.h"

namespace replay::stream {

struct StreamDriver {
    std::string name;       // UTF-8
    std::int32_t team = 0;  // 0 blue, 1 orange; anything else: no team
};

struct StreamBody {
    Vector location;
    Rotator rotation;
    Vector velocity;
    Vector angularVelocity;
};

struct StreamCar {
    std::size_t driver = 0;  // index into the encoder's drivers: one car actor per driver
    StreamBody body;
    std::uint8_t steer = 128;
    std::uint8_t throttle = 128;
    bool handbrake = false;
    std::uint8_t boost = 0;  // 0..255
};

struct StreamFrame {
    float time = 0;  // seconds; never decreasing
    std::span<const StreamCar> cars;
    const StreamBody* ball = nullptr;  // none: no ball in this frame
    std::int32_t team0Score = 0;
    std::int32_t team1Score = 0;
    std::int32_t secondsRemaining = 0;
    std::int32_t roundCountdown = 0;
};

// The rotator as the compressed quaternion of net version 7 on: the index of the component left out,
// then the other three in 18 bits each.
void CompressedQuaternionOf(const Rotator& rotation, std::uint32_t out[4]);

// Those of a composed replay (replay_composer.h).
StreamVersions EncodedStreamVersions();

class MatchStreamEncoder {
public:
    // Throws std::length_error when the drivers' actors do not fit in the stream's channels.
    explicit MatchStreamEncoder(std::vector<StreamDriver> drivers, StreamVersions versions = EncodedStreamVersions());

    // A car missing from a frame is deleted and created again when it comes back, as after a
    // demolition. Throws std::out_of_range for a car naming no driver.
    void addFrame(const StreamFrame& frame);

    std::int32_t frameCount() const { return writer_.frameCount(); }
    const MatchStreamWriter& writer() const { return writer_; }

    // The stream, its tables and versions into the file's body and header; NumFrames and
    // MaxChannels are set to agree with the stream.
    void writeInto(file::ReplayFile& file) const;

private:
    SentRigidBody sentBody(const StreamBody& body) const;
    void createAt(std::uint32_t channel, stream_tables::Object object, const Vector& at);
    void createDriverCar(std::size_t driver, const StreamBody& body);
    void removeDriverCar(std::size_t driver);
    void sendCar(const StreamCar& car);
    void sendMatch(const StreamFrame& frame);

    struct DriverState {
        bool present = false;
        bool seen = false;  // controls and boost sent since the car's creation
        std::uint8_t steer = 128;
        std::uint8_t throttle = 128;
        bool handbrake = false;
        std::uint8_t boost = 0;
    };

    std::vector<StreamDriver> drivers_;
    MatchStreamWriter writer_;
    std::vector<DriverState> state_;
    std::vector<char> inFrame_;  // by driver, for the current frame
    bool ballPresent_ = false;
    bool matchSent_ = false;
    std::int32_t scores_[2] = {0, 0};
    std::int32_t secondsRemaining_ = 0;
    std::int32_t roundCountdown_ = 0;
};

}  // namespace replay::stream
