/*
 * Decodes a replay's network stream into per-frame snapshots of cars, balls, scores and clock.
 * DecodeNetworkStream first checks that NumFrames can fit in the stream's bits and that
 * MaxChannels is in range, then runs a Decoder. For each frame, the Decoder reads the time and a
 * chain of actor records (delete, create or attribute updates) into a table of LiveActor indexed
 * by actor id. It then snapshots the live cars and balls, feeds ball-touch inference when motion
 * is decoded, and hands the frame to a FrameSink. The first StreamError stops decoding; frames
 * already handed over stay. KeepEveryFrame is the sink that keeps the whole match in a
 * DecodedReplay.
 */
#include "replay/network_stream/network_stream_decoder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "replay/network_stream/actor_classes.h"
#include "replay/network_stream/ball_touches.h"
#include "replay/network_stream/bit_reader.h"
#include "replay/network_stream/stream_values.h"

namespace replay::stream {

namespace {

// Every frame takes at least its two times and the closing bit.
constexpr std::uint64_t MinFrameBits = 65;
// Used when the header has no MaxChannels.
constexpr std::int32_t DefaultMaxChannels = 1023;
// Actor ids index a table; real files use 1023 or 2047.
constexpr std::int32_t MaxSupportedChannels = 65536;

// Computed at compile time, so each body later costs multiplications instead of divisions.
constexpr RigidBodyScales ReciprocalsOf(const RigidBodyScales& sent) {
    return {1 / sent.location, 1 / sent.velocity, 1 / sent.angularVelocity};
}
constexpr RigidBodyScales ScaledRigidBodyReadScales = ReciprocalsOf(ScaledRigidBodyScales);
constexpr RigidBodyScales UnscaledRigidBodyReadScales = ReciprocalsOf(UnscaledRigidBodyScales);

// The state one live actor carries from frame to frame; which fields matter depends on its kind.
struct LiveActor {
    bool live = false;
    // Points into the decoder's classes_, so it stays valid only while that decoder lives.
    const ObjectClass* cls = nullptr;
    std::int32_t objectId = -1;
    // Set once at creation; the ActorLife at this index keeps the actor's deletion frame after the
    // slot is reused.
    std::int32_t life = -1;  // index into DecodedReplay::actors
    ActorKind kind = ActorKind::Other;

    // Cars and balls.
    Vector location;
    Rotator rotation;
    Vector velocity;
    Vector angularVelocity;
    bool sleeping = false;
    // Set by a quaternion body and cleared by resolveRotation at snapshot time, so only the last
    // quaternion of a frame is converted.
    bool rotationPending = false;  // quaternion not yet turned into a rotator
    float quaternion[4] = {0, 0, 0, 1};
    bool bodyUpdated = false;  // in the current frame
    std::uint8_t steer = 128;
    std::uint8_t throttle = 128;
    bool handbrake = false;
    // Held as an actor id and resolved at each snapshot through liveActor, so a deleted or
    // not-yet-created player reads as none.
    std::int32_t playerActor = -1;     // car: its player record
    std::int32_t boostComponent = -1;  // car: its boost component
    std::int32_t hitTeam = -1;         // ball: team of the last touch
    bool hitTeamChanged = false;       // in the current frame

    // Car components.
    std::int32_t vehicleActor = -1;
    std::uint8_t boost = 0;

    // Player records and teams.
    std::int32_t player = -1;      // index into DecodedReplay::players
    // For a team, this comes from its class at creation; for a player, it comes from its
    // PlayerTeam reference.
    std::int32_t teamNumber = -1;  // player: its team's number; team: its own
};

// Owns the per-actor table and the match-wide values (scores, clock, countdown) that carry from
// frame to frame, and turns each frame's records into one sink call.
class Decoder {
public:
    // version_, classes_ and context_ are declared in that order, so each is built after the
    // member it depends on; reordering the fields would break that.
    Decoder(const NetworkStreamInput& input, StreamCast& out, FrameSink& sink, FrameDetail detail)
        : out_(out), sink_(sink), motion_(detail == FrameDetail::Full), version_(VersionSwitches(input)),
          classes_(input, version_), context_{version_, classes_.productAttributes()}, reader_(input.stream) {}

    // Throws StreamError with a message that already says which frame.
    void run(std::int32_t frameCount, std::int32_t maxChannels) {
        maxChannels_ = static_cast<std::uint32_t>(maxChannels);
        // Actor ids read with bounded(maxChannels_) index this table directly.
        actors_.resize(static_cast<std::size_t>(maxChannels));
        for (frame_ = 0; frame_ < frameCount; ++frame_) {
            try {
                readFrame();
            } catch (const StreamError& error) {
                throw StreamError("frame " + std::to_string(frame_) + ": " + error.what());
            }
            // Raised only after the frame's sink call returned without a StreamError, so after an
            // error it counts exactly the frames handed over.
            out_.frames = frame_ + 1;
        }
    }

private:
    // Frames

    void readFrame() {
        const float time = reader_.f32();
        reader_.f32();  // delta: the times themselves are what counts
        // The first frame compares against -INFINITY, so any finite time is accepted; equal times
        // in later frames are allowed.
        if (!std::isfinite(time)) throw StreamError("frame time is not a finite number");
        if (time < previousTime_)
            throw StreamError("frame time " + std::to_string(time) + " is earlier than the previous frame's " +
                              std::to_string(previousTime_));
        previousTime_ = time;

        // Each record is preceded by a 1 bit, and a 0 bit ends the frame. A 0 channel bit means
        // deletion; otherwise a 1 bit means creation and a 0 bit means updates.
        while (reader_.bit()) {
            const std::uint32_t actorId = reader_.bounded(maxChannels_);
            if (!reader_.bit()) {
                deleteActor(actorId);
            } else if (reader_.bit()) {
                readNewActor(actorId);
            } else {
                readUpdates(actorId);
            }
        }
        snapshot(time);
    }

    // Actor records

    void readNewActor(std::uint32_t actorId) {
        if (version_.nameIdInNewActors) reader_.i32();  // instance name; nothing depends on it
        reader_.bit();                                   // unused
        const std::int32_t objectId = reader_.i32();
        if (objectId < 0 || static_cast<std::size_t>(objectId) >= classes_.objectCount())
            throw StreamError("new actor " + std::to_string(actorId) + " names object " + std::to_string(objectId) +
                              ", outside the objects list of " + std::to_string(classes_.objectCount()));
        const ObjectClass& cls = classes_.classOf(static_cast<std::uint32_t>(objectId));
        // Defaults to zero when the class sends no initial data.
        IntVector location;
        IntVector rotation;
        // The initial data is read before the keyframe check below, so its bits are consumed even
        // when the record only repeats a live actor.
        if (cls.initialData != InitialData::None) location = ReadVector(reader_, version_);
        if (cls.initialData == InitialData::LocationAndRotation) rotation = ReadByteRotator(reader_);

        LiveActor& actor = actors_[actorId];
        // Keyframes create every live actor again with its object: the same actor, state kept.
        if (actor.live && actor.objectId == objectId) return;
        // A different object on the same id ends the old actor's life before the new one starts.
        if (actor.live) deleteActor(actorId);

        actor = LiveActor{};
        actor.live = true;
        actor.cls = &cls;
        actor.objectId = objectId;
        actor.kind = cls.kind;
        actor.life = static_cast<std::int32_t>(out_.actors.size());
        out_.actors.push_back(ActorLife{cls.kind, static_cast<std::int32_t>(actorId), objectId, frame_, -1});
        // The creation record's location is in plain units in every version.
        actor.location = Vector{float(location.x), float(location.y), float(location.z)};
        // Byte rotator to rotator units: for example, byte 64 becomes 16384, a quarter of the
        // 65536 per turn.
        actor.rotation = Rotator{rotation.x * 256, rotation.y * 256, rotation.z * 256};
        actor.teamNumber = cls.teamNumber;
        switch (cls.kind) {
            case ActorKind::Car: liveCars_.push_back(actorId); break;
            case ActorKind::Ball: liveBalls_.push_back(actorId); break;
            case ActorKind::Player:
                actor.player = static_cast<std::int32_t>(out_.players.size());
                // The name and team start empty and are filled by later PlayerName and PlayerTeam
                // updates.
                out_.players.push_back(DecodedPlayer{actor.life, {}, -1, 0});
                break;
            default: break;
        }
    }

    // Deleting an id that is not live is ignored. The slot's state stays until the next creation
    // overwrites it with a fresh LiveActor.
    void deleteActor(std::uint32_t actorId) {
        LiveActor& actor = actors_[actorId];
        if (!actor.live) return;
        actor.live = false;
        out_.actors[static_cast<std::size_t>(actor.life)].deletedFrame = frame_;
        if (actor.kind == ActorKind::Car) std::erase(liveCars_, actorId);
        if (actor.kind == ActorKind::Ball) std::erase(liveBalls_, actorId);
    }

    void readUpdates(std::uint32_t actorId) {
        LiveActor& actor = actors_[actorId];
        // Updates refer to the actor's class for their attribute table, so an update to a slot
        // that is not live cannot be read.
        if (!actor.live) throw StreamError("attribute update for actor " + std::to_string(actorId) + ", which is not live");
        const ObjectClass& cls = *actor.cls;
        // Each update is preceded by a 1 bit, and a 0 bit ends the actor's updates.
        while (reader_.bit()) {
            const std::uint32_t streamId = reader_.bounded(cls.streamIdBound);
            if (streamId >= cls.attributes.size() || cls.attributes[streamId].object == AttributeSlot::Missing)
                throw StreamError("stream id " + std::to_string(streamId) + " is not in the attribute table of " +
                                  cls.className + " (actor " + std::to_string(actorId) + ")");
            readAttribute(actor, actorId, cls.attributes[streamId]);
        }
    }

    // Attribute values

    void readAttribute(LiveActor& actor, std::uint32_t actorId, const AttributeSlot& slot) {
        switch (slot.role) {
            case AttributeRole::None:
                // With neither a fixed width nor a known encoding, there is no way to pass over
                // the value's bits, hence the error below.
                if (slot.fixedBits != 0) {
                    reader_.skip(slot.fixedBits);
                    return;
                }
                if (slot.encoding == Encoding::Unknown)
                    throw StreamError("unknown attribute name " + classes_.objectName(slot.object) + " (actor " +
                                      std::to_string(actorId) + ", " + actor.cls->className + ")");
                try {
                    SkipValue(reader_, slot.encoding, context_);
                } catch (const StreamError& error) {
                    // The attribute's name is prefixed so the message says which value failed;
                    // readFrame adds the frame number.
                    throw StreamError(classes_.objectName(slot.object) + ": " + error.what());
                }
                return;
            case AttributeRole::RigidBody: readRigidBody(actor); return;
            case AttributeRole::Steer: actor.steer = reader_.u8(); return;
            case AttributeRole::Throttle: actor.throttle = reader_.u8(); return;
            case AttributeRole::Handbrake: actor.handbrake = reader_.bit(); return;
            case AttributeRole::CarPlayer: actor.playerActor = actorIdOf(ReadReference(reader_)); return;
            case AttributeRole::ComponentVehicle: {
                // The link is kept from the component's side: a boost component points its car
                // back at itself. snapshot re-checks that the component still names that car.
                actor.vehicleActor = actorIdOf(ReadReference(reader_));
                LiveActor* car = liveActor(actor.vehicleActor, ActorKind::Car);
                if (actor.kind == ActorKind::BoostComponent && car != nullptr)
                    car->boostComponent = static_cast<std::int32_t>(actorId);
                return;
            }
            case AttributeRole::BoostAmount: actor.boost = reader_.u8(); return;
            case AttributeRole::ReplicatedBoost:
                // 8 + 8 + 16 bits in all; only the amount byte is kept.
                reader_.skip(8);  // grant count
                actor.boost = reader_.u8();
                reader_.skip(16);
                return;
            case AttributeRole::PlayerName: {
                std::string name = ReadText(reader_);
                // For other kinds, the text is read to consume its bits and then dropped.
                if (actor.kind == ActorKind::Player) out_.players[static_cast<std::size_t>(actor.player)].name = std::move(name);
                return;
            }
            case AttributeRole::PlayerTeam: {
                const LiveActor* team = liveActor(actorIdOf(ReadReference(reader_)), ActorKind::Team);
                // An unresolved team sets -1 here, but the player record keeps its last known
                // team.
                actor.teamNumber = team != nullptr ? team->teamNumber : -1;
                if (actor.kind == ActorKind::Player && actor.teamNumber >= 0)
                    out_.players[static_cast<std::size_t>(actor.player)].team = actor.teamNumber;
                return;
            }
            case AttributeRole::TeamScore: {
                const std::int32_t score = reader_.i32();
                // Only teams 0 and 1 are scored; other team numbers are read and ignored.
                if (actor.kind == ActorKind::Team && (actor.teamNumber == 0 || actor.teamNumber == 1))
                    teamScores_[actor.teamNumber] = score;
                return;
            }
            case AttributeRole::SecondsRemaining: secondsRemaining_ = reader_.i32(); return;
            case AttributeRole::RoundCountdown:
                roundCountdown_ = reader_.i32();
                countdownSent_ = true;
                return;
            // previousTime_ already holds this frame's time, since readFrame sets it before
            // reading records.
            case AttributeRole::GameStateTimeRemaining: startDerivedCountdown(reader_.i32()); return;
            case AttributeRole::BallHitTeam:
                actor.hitTeam = reader_.u8();
                actor.hitTeamChanged = true;
                return;
        }
    }

    void readRigidBody(LiveActor& actor) {
        // Without motion, bodies are skipped, so cars and balls keep their creation location and
        // rotation.
        if (!motion_) {
            SkipRigidBody(reader_, version_);
            return;
        }
        const RigidBodyValue body = ReadRigidBody(reader_, version_);
        // Scaled in double by the sent scales' reciprocals, worked out once, so that 97351 lands on the
        // float nearest 973.51, as a division would, without nine divisions per body.
        const RigidBodyScales& read = version_.scaledRigidBody ? ScaledRigidBodyReadScales : UnscaledRigidBodyReadScales;
        actor.sleeping = body.sleeping;
        actor.location = Scaled(body.location, read.location);
        actor.velocity = Scaled(body.linearVelocity, read.velocity);
        actor.angularVelocity = Scaled(body.angularVelocity, read.angularVelocity);
        // Conversion to a rotator waits for snapshot, where it happens at most once per frame.
        if (body.hasQuaternion) {
            std::copy(std::begin(body.quaternion), std::end(body.quaternion), actor.quaternion);
            actor.rotationPending = true;
        } else {
            actor.rotation = Rotator{body.rotator[0], body.rotator[1], body.rotator[2]};
            actor.rotationPending = false;
        }
        // Cleared for balls after each snapshot, so touch inference sees only this frame's
        // updates.
        actor.bodyUpdated = true;
    }

    static Vector Scaled(const IntVector& v, double scale) {
        // The int-times-double product is formed in double and only then rounded to float.
        return Vector{float(v.x * scale), float(v.y * scale), float(v.z * scale)};
    }

    // Links

    // Flag 1 names an actor; flag 1 with -1 and object references mean no actor.
    static std::int32_t actorIdOf(const Reference& reference) { return reference.isActor ? reference.id : -1; }

    // Returns null for ids out of range, slots not live, or actors of another kind, so any stale
    // link reads as no actor.
    LiveActor* liveActor(std::int32_t actorId, ActorKind kind) {
        if (actorId < 0 || static_cast<std::size_t>(actorId) >= actors_.size()) return nullptr;
        LiveActor& actor = actors_[static_cast<std::size_t>(actorId)];
        return actor.live && actor.kind == kind ? &actor : nullptr;
    }

    // Kickoff countdown

    // Files without a countdown number still send 3 when the countdown starts and 0 when play starts.
    void startDerivedCountdown(std::int32_t secondsLeft) {
        derivedCountdownFrom_ = secondsLeft;
        derivedCountdownStart_ = previousTime_;
    }

    std::int32_t roundCountdown(float time) const {
        // A countdown number sent by the file always wins over the derived one once any has
        // arrived.
        if (countdownSent_) return roundCountdown_;
        if (derivedCountdownFrom_ <= 0) return 0;
        // Frame times come from the file and may be anything a float holds: count in double
        // and keep the result in range (not a number counts as the countdown over).
        const double elapsed = std::floor(time - derivedCountdownStart_ + 1e-3f);
        const double left = static_cast<double>(derivedCountdownFrom_) - elapsed;
        // Written as !(left > 0) so that NaN also returns 0.
        if (!(left > 0)) return 0;
        return static_cast<std::int32_t>(std::min(left, 2147483647.0));
    }

    // Frame snapshot

    void resolveRotation(LiveActor& actor) {
        if (!actor.rotationPending || !motion_) return;
        std::int32_t rotator[3];
        QuaternionToRotator(actor.quaternion, rotator);
        actor.rotation = Rotator{rotator[0], rotator[1], rotator[2]};
        actor.rotationPending = false;
    }

    // Cars and balls appear in creation order. Each car's player and team are resolved through its
    // live player record, and its boost comes only from a component that still names this car.
    void snapshot(float time) {
        FrameState frame;
        frame.time = time;
        frameCars_.clear();
        for (std::uint32_t carId : liveCars_) {
            LiveActor& car = actors_[carId];
            resolveRotation(car);
            CarState& state = frameCars_.emplace_back();
            state.actor = car.life;
            if (const LiveActor* player = liveActor(car.playerActor, ActorKind::Player)) {
                state.player = player->player;
                state.team = player->teamNumber;
            }
            state.location = car.location;
            state.rotation = car.rotation;
            state.velocity = car.velocity;
            state.angularVelocity = car.angularVelocity;
            state.sleeping = car.sleeping;
            state.steer = car.steer;
            state.throttle = car.throttle;
            state.handbrake = car.handbrake;
            if (const LiveActor* boost = liveActor(car.boostComponent, ActorKind::BoostComponent);
                boost != nullptr && boost->vehicleActor == static_cast<std::int32_t>(carId))
                state.boost = boost->boost;
        }
        frame.carCount = static_cast<std::uint32_t>(frameCars_.size());

        frameBalls_.clear();
        touchSamples_.clear();
        for (std::uint32_t ballId : liveBalls_) {
            LiveActor& ball = actors_[ballId];
            resolveRotation(ball);
            frameBalls_.push_back(BallState{ball.life, ball.location, ball.rotation, ball.velocity,
                                            ball.angularVelocity, ball.sleeping});
            touchSamples_.push_back(BallTouchSample{ball.life, ball.location, ball.velocity, ball.sleeping,
                                                    ball.bodyUpdated, ball.hitTeamChanged ? ball.hitTeam : -1});
            // Reset after sampling, so the next frame's sample reflects only that frame's records.
            ball.bodyUpdated = false;
            ball.hitTeamChanged = false;
        }
        frame.ballCount = static_cast<std::uint32_t>(frameBalls_.size());

        frame.team0Score = teamScores_[0];
        frame.team1Score = teamScores_[1];
        frame.secondsRemaining = secondsRemaining_;
        frame.roundCountdown = roundCountdown(time);

        // Touch inference runs before the sink, on the same car list and player records the sink
        // then receives.
        if (motion_) touches_.onFrame(time, frameCars_, touchSamples_, out_.players);
        sink_.onFrame(frame, frameCars_, frameBalls_, out_.players);
    }

    StreamCast& out_;
    FrameSink& sink_;
    bool motion_;
    StreamVersion version_;
    ActorClasses classes_;
    ValueContext context_;
    BitReader reader_;
    std::uint32_t maxChannels_ = 0;
    std::int32_t frame_ = 0;
    // -INFINITY lets the first frame's time pass the ordering check.
    float previousTime_ = -INFINITY;

    std::vector<LiveActor> actors_;  // by actor id
    std::vector<std::uint32_t> liveCars_;   // in creation order
    std::vector<std::uint32_t> liveBalls_;  // in creation order

    // Persist across frames: a frame without a score update repeats the last scores.
    std::int32_t teamScores_[2] = {0, 0};
    std::int32_t secondsRemaining_ = 0;
    std::int32_t roundCountdown_ = 0;
    bool countdownSent_ = false;
    std::int32_t derivedCountdownFrom_ = 0;
    // Frame time at which the derived countdown started.
    float derivedCountdownStart_ = 0;

    BallTouchInference touches_;
    std::vector<BallTouchSample> touchSamples_;
    // The frame being handed to the sink; reused, so a frame costs no allocation once they have grown.
    std::vector<CarState> frameCars_;
    std::vector<BallState> frameBalls_;
};

// Keeps every frame, growing its stores to what the frames so far predict for the whole stream
// rather than by doubling from nothing (which copies the largest store several times).
class KeepEveryFrame final : public FrameSink {
public:
    // Reserves one FrameState per expected frame up front; cars and balls grow through
    // reserveByProgress.
    KeepEveryFrame(DecodedReplay& out, std::int32_t frameCount) : out_(out), frameCount_(frameCount) {
        out_.frames.reserve(static_cast<std::size_t>(frameCount));
    }

    void onFrame(const FrameState& frame, std::span<const CarState> cars, std::span<const BallState> balls,
                 std::span<const DecodedPlayer>) override {
        FrameState kept = frame;
        reserveByProgress(out_.cars, cars.size());
        reserveByProgress(out_.balls, balls.size());
        // Offsets are taken before appending, so carsOf and ballsOf slice out exactly this frame's
        // entries.
        kept.firstCar = static_cast<std::uint32_t>(out_.cars.size());
        kept.firstBall = static_cast<std::uint32_t>(out_.balls.size());
        out_.cars.insert(out_.cars.end(), cars.begin(), cars.end());
        out_.balls.insert(out_.balls.end(), balls.begin(), balls.end());
        out_.frames.push_back(kept);
    }

private:
    // Example: with 60 cars stored after 10 frames and 6 being added, in a 1000-frame stream, the
    // prediction is 66*1000/11 = 6000, and 6750 is reserved, unless doubling the capacity is
    // larger.
    template <class T>
    void reserveByProgress(std::vector<T>& store, std::size_t adding) const {
        if (store.size() + adding <= store.capacity()) return;
        const std::size_t framesDone = out_.frames.size() + 1;
        const std::size_t predicted = (store.size() + adding) * static_cast<std::size_t>(frameCount_) / framesDone;
        store.reserve(std::max(2 * store.capacity(), predicted + predicted / 8));
    }

    DecodedReplay& out_;
    std::int32_t frameCount_;
};

}  // namespace

// A missing NumFrames counts as 0 frames. A negative count, or one whose 65-bit minimum exceeds
// the stream, gives nullopt. For example, 100 bytes (800 bits) can hold 12 frames but not 13.
std::optional<std::int32_t> FrameCountThatFits(const NetworkStreamInput& input) {
    const std::int32_t frameCount = input.numFrames.value_or(0);
    const std::uint64_t streamBits = static_cast<std::uint64_t>(input.stream.size()) * 8;
    if (frameCount < 0 || static_cast<std::uint64_t>(frameCount) * MinFrameBits > streamBits) return std::nullopt;
    return frameCount;
}

StreamCast DecodeNetworkStream(const NetworkStreamInput& input, FrameSink& sink, FrameDetail detail) {
    StreamCast out;
    const std::optional<std::int32_t> frameCount = FrameCountThatFits(input);
    const std::int32_t maxChannels = input.maxChannels.value_or(DefaultMaxChannels);
    if (!frameCount) {
        out.error = "NumFrames " + std::to_string(input.numFrames.value_or(0)) + " cannot fit in a network stream of " +
                    std::to_string(input.stream.size()) + " bytes";
        return out;
    }
    // Bounds the size of the per-actor table that run allocates.
    if (maxChannels < 1 || maxChannels > MaxSupportedChannels) {
        out.error = "MaxChannels " + std::to_string(maxChannels) + " is outside 1.." +
                    std::to_string(MaxSupportedChannels);
        return out;
    }
    try {
        // Built inside the try, so a StreamError from construction also ends up in out.error.
        Decoder decoder(input, out, sink, detail);
        decoder.run(*frameCount, maxChannels);
    } catch (const StreamError& error) {
        out.error = error.what();
    }
    return out;
}

DecodedReplay DecodeNetworkStream(const NetworkStreamInput& input) {
    DecodedReplay out;
    // With a count that does not fit, the frame reserve is 0 and the call below decodes nothing.
    KeepEveryFrame keep(out, FrameCountThatFits(input).value_or(0));
    StreamCast cast = DecodeNetworkStream(input, keep);
    // Frames, cars and balls are already in out through the sink; only the cast's records and
    // error are moved in.
    out.actors = std::move(cast.actors);
    out.players = std::move(cast.players);
    out.error = std::move(cast.error);
    return out;
}

}  // namespace replay::stream
