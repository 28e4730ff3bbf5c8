#pragma once
// A network stream written record by record over a small set of body tables: the classes of a car,
// its boost component, a ball, a player record, two teams and the match actor, with the attributes
// the decoder turns into the replayed state. Frames hold actor records in the layout the decoder
// reads, for the versions given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replay/network_stream/network_stream_input.h"
#include "replay/network_stream/stream_values.h"
#include "replay/network_stream/stream_writer.h"

namespace replay::stream {

namespace stream_tables {

// Entries of the objects list.
enum Object : std::uint32_t {
    CarArchetype,
    BallArchetype,
    PlayerArchetype,
    Team0Archetype,
    Team1Archetype,
    BoostArchetype,
    MatchArchetype,
    CarClass,
    VehicleClass,
    RigidBodyClass,
    PawnClass,
    BallClass,
    PlayerClass,
    PlayerInfoClass,
    TeamClass,
    TeamInfoClass,
    CarComponentClass,
    BoostClass,
    MatchClass,
    GameEventClass,
    ActorClass,
    RigidBodyAttribute,
    ThrottleAttribute,
    SteerAttribute,
    HandbrakeAttribute,
    CarPlayerAttribute,
    HitTeamAttribute,
    PlayerNameAttribute,
    PlayerTeamAttribute,
    TeamScoreAttribute,
    VehicleAttribute,
    BoostAmountAttribute,
    CountdownAttribute,
    StateTimeAttribute,
    SecondsRemainingAttribute,
    ObjectCount
};

// Stream ids, and each actor's bound (largest id + 1).
namespace car {
constexpr std::uint32_t RigidBody = 0, Throttle = 1, Steer = 2, Handbrake = 3, Player = 4, Bound = 5;
}
namespace ball {
constexpr std::uint32_t RigidBody = 0, HitTeam = 1, Bound = 5;  // inherits the pawn's player link, id 4
}
namespace player {
constexpr std::uint32_t Name = 0, Team = 1, Bound = 2;
}
namespace team {
constexpr std::uint32_t Score = 0, Bound = 1;  // a bound of 1: stream ids take no bits
}
namespace boost {
constexpr std::uint32_t Vehicle = 0, Amount = 1, Bound = 2;
}
namespace match {
constexpr std::uint32_t Countdown = 0, StateTime = 1, SecondsRemaining = 2, Bound = 3;
}

std::vector<std::string> Objects();
std::vector<ClassIndexEntry> ClassIndices();
std::vector<NetCacheEntry> NetCache();

}  // namespace stream_tables

// A rigid body as sent: integers already scaled for the version (RigidBodyScalesOf).
struct SentRigidBody {
    // A sent quaternion component of 0.
    static constexpr std::uint32_t QuaternionZero = (QuaternionComponentMax + 1) / 2;

    bool sleeping = false;
    std::int32_t location[3] = {0, 0, 0};
    std::uint32_t quaternion[4] = {3, QuaternionZero, QuaternionZero, QuaternionZero};  // left-out index, three values
    std::uint16_t rotator[3] = {0, 0, 0};                                               // before net version 7
    std::int32_t velocity[3] = {0, 0, 0};
    std::int32_t angularVelocity[3] = {0, 0, 0};
};

struct StreamVersions {
    std::uint32_t engine = 868;
    std::uint32_t licensee = 32;
    std::uint32_t net = 10;
    std::string matchType = "Online";
    std::int32_t maxChannels = 1023;
};

class MatchStreamWriter {
public:
    explicit MatchStreamWriter(StreamVersions versions = {});

    // Frames

    void beginFrame(float time);
    void endFrame() { stream_.bit(false); }

    // Actor records

    // The creation record's location is in plain units; cars and balls face a quarter turn.
    void create(std::uint32_t actorId, stream_tables::Object object, std::int32_t x = 0, std::int32_t y = 0,
                std::int32_t z = 0);
    void remove(std::uint32_t actorId);
    // Opens an update record; each attribute is then written with one of the helpers below.
    void beginUpdate(std::uint32_t actorId);
    void endUpdate() { stream_.bit(false); }

    // Attribute values

    void attribute(std::uint32_t bound, std::uint32_t streamId);
    void byteValue(std::uint32_t bound, std::uint32_t streamId, std::uint8_t value);
    void intValue(std::uint32_t bound, std::uint32_t streamId, std::int32_t value);
    void boolValue(std::uint32_t bound, std::uint32_t streamId, bool value);
    // A link to a live actor, or to none when `actorId` is negative.
    void link(std::uint32_t bound, std::uint32_t streamId, std::int32_t actorId);
    // Latin-1 when every character fits, else UTF-16, as the game sends texts.
    void text(std::uint32_t bound, std::uint32_t streamId, std::string_view utf8);
    void rigidBody(std::uint32_t bound, const SentRigidBody& body);

    StreamWriter& raw() { return stream_; }
    std::uint32_t sizeBound() const { return switches_.vectorSizeBound; }
    const StreamVersion& switches() const { return switches_; }
    const StreamVersions& versions() const { return versions_; }
    std::int32_t frameCount() const { return frames_; }

    // The decoder's input: the tables, NumFrames = the frames written, and the stream so far (which
    // the input points into until the next write).
    NetworkStreamInput input() const;

private:
    void record(std::uint32_t actorId);

    StreamVersions versions_;
    StreamVersion switches_;
    StreamWriter stream_;
    std::int32_t frames_ = 0;
    float lastTime_ = 0;
};

}  // namespace replay::stream
