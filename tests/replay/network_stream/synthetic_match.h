#pragma once
// A small match written from scratch: the body tables of a car, its boost component, a ball, a
// player record, two teams and the match actor, and a writer for frames of actor records in the
// layout the decoder reads. Tests compose exactly the frames a scenario needs.

#include <cstdint>
#include <string>
#include <vector>

#include "replay/network_stream/network_stream_input.h"
#include "tests/replay/network_stream/stream_writer.h"

namespace emu::test {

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
    UndecodableAttribute,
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
constexpr std::uint32_t Countdown = 0, StateTime = 1, SecondsRemaining = 2, Undecodable = 3, Bound = 4;
}

struct RigidBody {
    bool sleeping = false;
    std::int32_t location[3] = {0, 0, 0};  // as sent (×100 from net version 5)
    std::uint32_t quaternion[4] = {3, 131072, 131072, 131072};  // left-out index, three 18-bit values
    std::uint16_t rotator[3] = {0, 0, 0};                       // before net version 7
    std::int32_t velocity[3] = {0, 0, 0};
    std::int32_t angularVelocity[3] = {0, 0, 0};
};

class SyntheticMatch {
public:
    static constexpr std::int32_t kMaxChannels = 1023;

    // Net version 10 unless a test needs an older layout.
    explicit SyntheticMatch(std::uint32_t licenseeVersion = 32, std::uint32_t netVersion = 10)
        : licensee_(licenseeVersion), net_(netVersion) {}

    // Frames

    void beginFrame(float time) {
        stream_.f32(time);
        stream_.f32(0);
        ++frames_;
    }
    void endFrame() { stream_.bit(false); }

    // Actor records

    void create(std::uint32_t actorId, Object object, std::int32_t x = 0, std::int32_t y = 0, std::int32_t z = 0) {
        record(actorId);
        stream_.bit(true);  // open
        stream_.bit(true);  // new
        if (licensee_ >= 14) stream_.i32(0);  // name id, in online matches from licensee version 14
        stream_.bit(false);
        stream_.i32(static_cast<std::int32_t>(object));
        const bool hasRotation = object == CarArchetype || object == BallArchetype;
        stream_.vector(sizeBound(), 16, x, y, z);
        if (hasRotation) {
            stream_.bit(false);
            stream_.bit(true);  // yaw only: a quarter turn
            stream_.u8(64);
            stream_.bit(false);
        }
    }
    void remove(std::uint32_t actorId) {
        record(actorId);
        stream_.bit(false);
    }
    // Opens an update record; each attribute is then written with one of the helpers below.
    void beginUpdate(std::uint32_t actorId) {
        record(actorId);
        stream_.bit(true);
        stream_.bit(false);
    }
    void endUpdate() { stream_.bit(false); }

    // Attribute values

    void attribute(std::uint32_t bound, std::uint32_t streamId) {
        stream_.bit(true);
        stream_.bounded(bound, streamId);
    }
    void byteValue(std::uint32_t bound, std::uint32_t streamId, std::uint8_t value) {
        attribute(bound, streamId);
        stream_.u8(value);
    }
    void intValue(std::uint32_t bound, std::uint32_t streamId, std::int32_t value) {
        attribute(bound, streamId);
        stream_.i32(value);
    }
    void boolValue(std::uint32_t bound, std::uint32_t streamId, bool value) {
        attribute(bound, streamId);
        stream_.bit(value);
    }
    void link(std::uint32_t bound, std::uint32_t streamId, std::int32_t actorId) {
        attribute(bound, streamId);
        stream_.reference(actorId >= 0, actorId);
    }
    void text(std::uint32_t bound, std::uint32_t streamId, const std::string& value) {
        attribute(bound, streamId);
        stream_.latin1Text(value);
    }
    void rigidBody(std::uint32_t bound, const RigidBody& body) {
        attribute(bound, 0);
        stream_.bit(body.sleeping);
        stream_.vector(sizeBound(), 19, body.location[0], body.location[1], body.location[2]);
        if (net_ >= 7) {
            stream_.bits(2, body.quaternion[0]);
            for (int i = 1; i < 4; ++i) stream_.bits(18, body.quaternion[i]);
        } else {
            for (std::uint16_t component : body.rotator) stream_.bits(16, component);
        }
        if (!body.sleeping) {
            stream_.vector(sizeBound(), 19, body.velocity[0], body.velocity[1], body.velocity[2]);
            stream_.vector(sizeBound(), 19, body.angularVelocity[0], body.angularVelocity[1], body.angularVelocity[2]);
        }
    }

    StreamWriter& raw() { return stream_; }
    std::uint32_t sizeBound() const { return net_ >= 7 ? 22 : 20; }

    // The decoder's input: the tables, NumFrames = the frames written, and the stream so far.
    NetworkStreamInput input() {
        bytes_ = stream_.bytes();
        NetworkStreamInput in;
        in.engineVersion = 868;
        in.licenseeVersion = licensee_;
        in.netVersion = net_;
        in.numFrames = frames_;
        in.maxChannels = kMaxChannels;
        in.matchType = "Online";
        in.stream = bytes_;
        in.objects = Objects();
        in.names = {"None"};
        for (Object cls : {CarClass, VehicleClass, RigidBodyClass, PawnClass, BallClass, PlayerClass, PlayerInfoClass,
                           TeamClass, TeamInfoClass, CarComponentClass, BoostClass, MatchClass, GameEventClass, ActorClass})
            in.classIndices.push_back(ClassIndexEntry{in.objects[cls], cls});
        in.netCache = {
            {RigidBodyClass, 0, 1, {{RigidBodyAttribute, car::RigidBody}}},
            {VehicleClass, 1, 4, {{ThrottleAttribute, car::Throttle}, {SteerAttribute, car::Steer}, {HandbrakeAttribute, car::Handbrake}}},
            {PawnClass, 4, 5, {{CarPlayerAttribute, car::Player}}},
            {BallClass, 1, 2, {{HitTeamAttribute, ball::HitTeam}}},
            {PlayerInfoClass, 0, 2, {{PlayerNameAttribute, player::Name}, {PlayerTeamAttribute, player::Team}}},
            {TeamInfoClass, 0, 1, {{TeamScoreAttribute, team::Score}}},
            {CarComponentClass, 0, 1, {{VehicleAttribute, boost::Vehicle}}},
            {BoostClass, 1, 2, {{BoostAmountAttribute, boost::Amount}}},
            {GameEventClass, 0, 2, {{CountdownAttribute, match::Countdown}, {StateTimeAttribute, match::StateTime}}},
            {MatchClass, 2, 4, {{SecondsRemainingAttribute, match::SecondsRemaining}, {UndecodableAttribute, match::Undecodable}}},
        };
        return in;
    }

    static std::vector<std::string> Objects() {
        std::vector<std::string> objects(ObjectCount);
        objects[CarArchetype] = "Archetypes.Car.Car_Default";
        objects[BallArchetype] = "Archetypes.Ball.Ball_Default";
        objects[PlayerArchetype] = "TAGame.Default__PRI_TA";
        objects[Team0Archetype] = "Archetypes.Teams.Team0";
        objects[Team1Archetype] = "Archetypes.Teams.Team1";
        objects[BoostArchetype] = "Archetypes.CarComponents.CarComponent_Boost";
        objects[MatchArchetype] = "Archetypes.GameEvent.GameEvent_Soccar";
        objects[CarClass] = "TAGame.Car_TA";
        objects[VehicleClass] = "TAGame.Vehicle_TA";
        objects[RigidBodyClass] = "TAGame.RBActor_TA";
        objects[PawnClass] = "Engine.Pawn";
        objects[BallClass] = "TAGame.Ball_TA";
        objects[PlayerClass] = "TAGame.PRI_TA";
        objects[PlayerInfoClass] = "Engine.PlayerReplicationInfo";
        objects[TeamClass] = "TAGame.Team_Soccar_TA";
        objects[TeamInfoClass] = "Engine.TeamInfo";
        objects[CarComponentClass] = "TAGame.CarComponent_TA";
        objects[BoostClass] = "TAGame.CarComponent_Boost_TA";
        objects[MatchClass] = "TAGame.GameEvent_Soccar_TA";
        objects[GameEventClass] = "TAGame.GameEvent_TA";
        objects[ActorClass] = "Engine.Actor";
        objects[RigidBodyAttribute] = "TAGame.RBActor_TA:ReplicatedRBState";
        objects[ThrottleAttribute] = "TAGame.Vehicle_TA:ReplicatedThrottle";
        objects[SteerAttribute] = "TAGame.Vehicle_TA:ReplicatedSteer";
        objects[HandbrakeAttribute] = "TAGame.Vehicle_TA:bReplicatedHandbrake";
        objects[CarPlayerAttribute] = "Engine.Pawn:PlayerReplicationInfo";
        objects[HitTeamAttribute] = "TAGame.Ball_TA:HitTeamNum";
        objects[PlayerNameAttribute] = "Engine.PlayerReplicationInfo:PlayerName";
        objects[PlayerTeamAttribute] = "Engine.PlayerReplicationInfo:Team";
        objects[TeamScoreAttribute] = "Engine.TeamInfo:Score";
        objects[VehicleAttribute] = "TAGame.CarComponent_TA:Vehicle";
        objects[BoostAmountAttribute] = "TAGame.CarComponent_Boost_TA:ReplicatedBoostAmount";
        objects[CountdownAttribute] = "TAGame.GameEvent_TA:ReplicatedRoundCountDownNumber";
        objects[StateTimeAttribute] = "TAGame.GameEvent_TA:ReplicatedGameStateTimeRemaining";
        objects[SecondsRemainingAttribute] = "TAGame.GameEvent_Soccar_TA:SecondsRemaining";
        objects[UndecodableAttribute] = "TAGame.GameEvent_Soccar_TA:ReplicatedDemolitionEvent";
        return objects;
    }

private:
    void record(std::uint32_t actorId) {
        stream_.bit(true);
        stream_.bounded(kMaxChannels, actorId);
    }

    std::uint32_t licensee_;
    std::uint32_t net_;
    StreamWriter stream_;
    std::vector<std::uint8_t> bytes_;
    std::int32_t frames_ = 0;
};

}  // namespace emu::test
