/*
 * Writes a small network stream, together with the object, class and net cache tables the decoder
 * needs to read it back. The stream_tables functions build those tables from the Object enum, so
 * each enum value is its entry's object index. The writer methods emit frames, actor records and
 * attribute values into one StreamWriter, following the layout switches derived from the versions.
 * A frame is beginFrame, then any number of create, remove or beginUpdate…endUpdate records, then
 * endFrame. input() packages everything written so far.
 */
#include "replay/network_stream/match_stream_writer.h"

#include <utility>

#include "replay/file/text_encoding.h"

namespace replay::stream {

namespace stream_tables {

// The vector is sized by ObjectCount and filled by enum value, so each entry's index equals the
// value of its Object name.
std::vector<std::string> Objects() {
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
    return objects;
}

// Each of the fourteen class objects is paired with its object index. The name comes from
// Objects(), so both tables agree on it.
std::vector<ClassIndexEntry> ClassIndices() {
    const std::vector<std::string> objects = Objects();
    std::vector<ClassIndexEntry> classes;
    for (Object cls : {CarClass, VehicleClass, RigidBodyClass, PawnClass, BallClass, PlayerClass, PlayerInfoClass,
                       TeamClass, TeamInfoClass, CarComponentClass, BoostClass, MatchClass, GameEventClass, ActorClass})
        classes.push_back(ClassIndexEntry{objects[cls], cls});
    return classes;
}

// Each entry binds attribute objects to stream ids from the per-actor namespaces. The ids given to
// the update helpers therefore match these bindings, for example car::Throttle 1, Steer 2 and
// Handbrake 3 on the vehicle class.
std::vector<NetCacheEntry> NetCache() {
    return {
        {RigidBodyClass, 0, 1, {{RigidBodyAttribute, car::RigidBody}}},
        {VehicleClass, 1, 4, {{ThrottleAttribute, car::Throttle}, {SteerAttribute, car::Steer}, {HandbrakeAttribute, car::Handbrake}}},
        {PawnClass, 4, 5, {{CarPlayerAttribute, car::Player}}},
        {BallClass, 1, 2, {{HitTeamAttribute, ball::HitTeam}}},
        {PlayerInfoClass, 0, 2, {{PlayerNameAttribute, player::Name}, {PlayerTeamAttribute, player::Team}}},
        {TeamInfoClass, 0, 1, {{TeamScoreAttribute, team::Score}}},
        {CarComponentClass, 0, 1, {{VehicleAttribute, boost::Vehicle}}},
        {BoostClass, 1, 2, {{BoostAmountAttribute, boost::Amount}}},
        {GameEventClass, 0, 2, {{CountdownAttribute, match::Countdown}, {StateTimeAttribute, match::StateTime}}},
        {MatchClass, 2, 4, {{SecondsRemainingAttribute, match::SecondsRemaining}}},
    };
}

}  // namespace stream_tables

namespace {

// Copies only the four version fields. The constructor derives the switches from this, and input()
// starts from it, so both see the same versions.
NetworkStreamInput VersionsOnly(const StreamVersions& versions) {
    NetworkStreamInput input;
    input.engineVersion = versions.engine;
    input.licenseeVersion = versions.licensee;
    input.netVersion = versions.net;
    input.matchType = versions.matchType;
    return input;
}

}  // namespace

// switches_ is built from the member versions_, declared before it, rather than from the
// parameter, which has already been moved from.
MatchStreamWriter::MatchStreamWriter(StreamVersions versions)
    : versions_(std::move(versions)), switches_(VersionSwitches(VersionsOnly(versions_))) {}

// Each frame starts with its time and the gap since the previous frame, with a gap of 0 for the
// first. Frames at 1.0 and 1.05 s write (1.0, 0) and then (1.05, 0.05). frames_ becomes the
// input's frame count.
void MatchStreamWriter::beginFrame(float time) {
    stream_.f32(time);
    stream_.f32(frames_ == 0 ? 0 : time - lastTime_);
    lastTime_ = time;
    ++frames_;
}

// A 1 bit announces another actor record, and endFrame's 0 bit ends the list. The actor id
// follows, bounded by maxChannels. Read back by BitReader::bounded with a bound of 1023, id 5
// takes 10 bits (nine low bits, then a top bit of 0). Id 511 takes nine bits, since its top bit
// could not be set.
void MatchStreamWriter::record(std::uint32_t actorId) {
    stream_.bit(true);
    stream_.bounded(static_cast<std::uint32_t>(versions_.maxChannels), actorId);
}

void MatchStreamWriter::create(std::uint32_t actorId, stream_tables::Object object, std::int32_t x, std::int32_t y,
                               std::int32_t z) {
    record(actorId);
    stream_.bit(true);  // open
    stream_.bit(true);  // new
    // The name id is present only when the version's switch asks for it.
    if (switches_.nameIdInNewActors) stream_.i32(0);
    stream_.bit(false);
    stream_.i32(static_cast<std::int32_t>(object));
    // Only the car and ball archetypes get a rotation after the location, so the decoder must
    // expect one for exactly these objects. The 0 bits before and after the yaw leave the other
    // two components out.
    const bool hasRotation = object == stream_tables::CarArchetype || object == stream_tables::BallArchetype;
    stream_.vector(sizeBound(), 16, x, y, z);
    if (hasRotation) {
        stream_.bit(false);
        stream_.bit(true);  // yaw only: a quarter turn
        stream_.u8(64);
        stream_.bit(false);
    }
}

// A record whose open bit is 0 removes the actor.
void MatchStreamWriter::remove(std::uint32_t actorId) {
    record(actorId);
    stream_.bit(false);
}

// The record is open but not new, which makes it an update. endUpdate's 0 bit ends its attribute
// list.
void MatchStreamWriter::beginUpdate(std::uint32_t actorId) {
    record(actorId);
    stream_.bit(true);
    stream_.bit(false);
}

// Each attribute is preceded by a 1 bit and its stream id, bounded by the actor's bound. With a
// bound of 1, the id takes no bits.
void MatchStreamWriter::attribute(std::uint32_t bound, std::uint32_t streamId) {
    stream_.bit(true);
    stream_.bounded(bound, streamId);
}

void MatchStreamWriter::byteValue(std::uint32_t bound, std::uint32_t streamId, std::uint8_t value) {
    attribute(bound, streamId);
    stream_.u8(value);
}

void MatchStreamWriter::intValue(std::uint32_t bound, std::uint32_t streamId, std::int32_t value) {
    attribute(bound, streamId);
    stream_.i32(value);
}

void MatchStreamWriter::boolValue(std::uint32_t bound, std::uint32_t streamId, bool value) {
    attribute(bound, streamId);
    stream_.bit(value);
}

void MatchStreamWriter::link(std::uint32_t bound, std::uint32_t streamId, std::int32_t actorId) {
    attribute(bound, streamId);
    stream_.reference(actorId >= 0, actorId);
}

void MatchStreamWriter::text(std::uint32_t bound, std::uint32_t streamId, std::string_view utf8) {
    attribute(bound, streamId);
    const file::StoredText stored = file::StoredTextOf(utf8);
    if (stored.isLatin1) stream_.latin1Text(stored.latin1);
    else stream_.utf16Text(stored.utf16);
}

void MatchStreamWriter::rigidBody(std::uint32_t bound, const SentRigidBody& body) {
    // The stream id is always 0, the rigid body's id for both cars and balls in these tables. A
    // sleeping body is sent without its two velocities.
    attribute(bound, 0);
    stream_.bit(body.sleeping);
    // The size field: the fewest bits that hold every component.
    const auto vector = [this](const std::int32_t (&v)[3]) {
        // size grows until every component lies in [-2^(size+1), 2^(size+1)), capped at sizeBound
        // - 1. For a largest component of 100, size stops at 6, since 100 < 128. One size covers
        // all three components.
        std::uint32_t size = 0;
        for (const std::int32_t c : v)
            while (size + 1 < sizeBound() && (c < -(std::int64_t{1} << (size + 1)) || c >= (std::int64_t{1} << (size + 1))))
                ++size;
        stream_.vector(sizeBound(), size, v[0], v[1], v[2]);
    };
    vector(body.location);
    // Versions with quaternion rotation send the left-out index and then three components. Other
    // versions send the three rotator components.
    if (switches_.quaternionRotation) {
        stream_.bits(QuaternionIndexBits, body.quaternion[0]);
        for (int i = 1; i < 4; ++i) stream_.bits(QuaternionComponentBits, body.quaternion[i]);
    } else {
        for (std::uint16_t component : body.rotator) stream_.bits(RotatorComponentBits, component);
    }
    if (!body.sleeping) {
        vector(body.velocity);
        vector(body.angularVelocity);
    }
}

NetworkStreamInput MatchStreamWriter::input() const {
    // The tables are rebuilt on every call, and the names list holds a single entry. numFrames
    // counts the beginFrame calls made so far.
    NetworkStreamInput in = VersionsOnly(versions_);
    in.numFrames = frames_;
    in.maxChannels = versions_.maxChannels;
    in.stream = stream_.bytes();
    in.objects = stream_tables::Objects();
    in.names = {"None"};
    in.classIndices = stream_tables::ClassIndices();
    in.netCache = stream_tables::NetCache();
    return in;
}

}  // namespace replay::stream
