/*
 * Builds a match's network stream through a MatchStreamWriter, one addFrame call per frame, and
 * then copies the stream into a ReplayFile with writeInto. Every actor has a fixed channel: the
 * two teams, the match and the ball come first, then three channels per driver. The first frame
 * creates the teams, the match and all player records. Each frame then sends any changed scores
 * and clock, removes the cars missing from it, creates the cars that have returned, and sends
 * every car and the ball. DriverState, scores_, secondsRemaining_ and roundCountdown_ keep the
 * last values sent, so controls, boost and match fields go out only when they change.
 */
#include "replay/network_stream/stream_encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "replay/file/replay_composer.h"
#include "replay/file/writer.h"

namespace replay::stream {

namespace {

namespace tables = stream_tables;

// Channels of the actors every match has; each driver then takes three: player, car, boost.
constexpr std::uint32_t Team0Channel = 0, Team1Channel = 1, MatchChannel = 2, BallChannel = 3, FirstDriverChannel = 4;
// Driver 0 gets player 4, car 5 and boost 6; driver 1 gets 7, 8 and 9, and so on.
constexpr std::uint32_t ChannelsPerDriver = 3;

std::uint32_t PlayerChannel(std::size_t driver) {
    return FirstDriverChannel + ChannelsPerDriver * static_cast<std::uint32_t>(driver);
}
std::uint32_t CarChannel(std::size_t driver) { return PlayerChannel(driver) + 1; }
std::uint32_t BoostChannel(std::size_t driver) { return PlayerChannel(driver) + 2; }

// Scaled and rounded to the nearest integer the vector's widest size field holds.
std::int32_t Sent(float value, double scale, std::uint32_t sizeBound) {
    // limit is 2^sizeBound - 1; for sizeBound 22 that is 4194303. A value of 12.345 at scale 100
    // gives 1234.5, which lround rounds away from zero to 1235.
    const double limit = std::ldexp(1.0, static_cast<int>(sizeBound)) - 1;
    const double scaled = static_cast<double>(value) * scale;
    // clamp lets NaN through, and lround of NaN has no usable result, so NaN is sent as 0.
    if (std::isnan(scaled)) return 0;
    return static_cast<std::int32_t>(std::lround(std::clamp(scaled, -limit, limit)));
}

void SendVector(std::int32_t (&out)[3], const Vector& v, double scale, std::uint32_t sizeBound) {
    out[0] = Sent(v.X, scale, sizeBound);
    out[1] = Sent(v.Y, scale, sizeBound);
    out[2] = Sent(v.Z, scale, sizeBound);
}

}  // namespace

// The rotator as a unit quaternion (x, y, z, w) with the game's axis conventions, compressed: the
// largest component left out (made positive), the other three as the stream sends them.
void CompressedQuaternionOf(const Rotator& rotation, std::uint32_t out[4]) {
    // Quaternions use half angles, so one rotator unit is pi / RotatorUnitsPerTurn radians here. A
    // yaw of a quarter turn gives y = pi/4.
    constexpr double HalfRadiansPerUnit = std::numbers::pi / RotatorUnitsPerTurn;
    const double p = rotation.Pitch * HalfRadiansPerUnit, y = rotation.Yaw * HalfRadiansPerUnit,
                 r = rotation.Roll * HalfRadiansPerUnit;
    const double sp = std::sin(p), cp = std::cos(p), sy = std::sin(y), cy = std::cos(y), sr = std::sin(r),
                 cr = std::cos(r);
    double q[4] = {cr * sp * sy - sr * cp * cy, -cr * sp * cy - sr * cp * sy, cr * cp * sy - sr * sp * cy,
                   cr * cp * cy + sr * sp * sy};
    // The strict > keeps the lower index on ties.
    std::uint32_t largest = 0;
    for (std::uint32_t i = 1; i < 4; ++i)
        if (std::abs(q[i]) > std::abs(q[largest])) largest = i;
    // q and -q are the same rotation, so the components are flipped as needed to make the dropped
    // one positive.
    const double sign = q[largest] < 0 ? -1 : 1;
    out[0] = largest;
    std::uint32_t at = 1;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (i == largest) continue;
        // Each remaining component is mapped around 0.5 by QuaternionComponentSpan, clamped to [0,
        // 1] and scaled to QuaternionComponentMax. A component of 0 lands at half of the maximum.
        const double fraction = sign * q[i] / QuaternionComponentSpan + 0.5;
        out[at++] = static_cast<std::uint32_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * QuaternionComponentMax));
    }
}

StreamVersions EncodedStreamVersions() {
    return StreamVersions{.engine = file::ComposedEngineVersion,
                          .licensee = file::ComposedLicenseeVersion,
                          .net = file::ComposedNetVersion,
                          .matchType = file::ComposedMatchType,
                          .maxChannels = file::ComposedMaxChannels};
}

MatchStreamEncoder::MatchStreamEncoder(std::vector<StreamDriver> drivers, StreamVersions versions)
    : drivers_(std::move(drivers)), writer_(std::move(versions)), state_(drivers_.size()), inFrame_(drivers_.size()) {
    // PlayerChannel(n) is the first channel after the last driver's boost. For example, 2 drivers
    // need maxChannels of at least 10.
    if (PlayerChannel(drivers_.size()) > static_cast<std::uint32_t>(writer_.versions().maxChannels))
        throw std::length_error(std::to_string(drivers_.size()) + " cars do not fit in a stream of " +
                                std::to_string(writer_.versions().maxChannels) + " channels");
}

void MatchStreamEncoder::addFrame(const StreamFrame& frame) {
    // Every car is checked before beginFrame, so a bad driver index throws before anything of this
    // frame is written.
    for (const StreamCar& car : frame.cars)
        if (car.driver >= drivers_.size())
            throw std::out_of_range("car of driver " + std::to_string(car.driver) + " of " +
                                    std::to_string(drivers_.size()));
    writer_.beginFrame(frame.time);
    // The teams, the match and the player records come with the first frame and stay.
    if (writer_.frameCount() == 1) {
        writer_.create(Team0Channel, tables::Team0Archetype);
        writer_.create(Team1Channel, tables::Team1Archetype);
        writer_.create(MatchChannel, tables::MatchArchetype);
        for (std::size_t d = 0; d < drivers_.size(); ++d) {
            writer_.create(PlayerChannel(d), tables::PlayerArchetype);
            writer_.beginUpdate(PlayerChannel(d));
            writer_.text(tables::player::Bound, tables::player::Name, drivers_[d].name);
            const std::int32_t team = drivers_[d].team;
            writer_.link(tables::player::Bound, tables::player::Team,
                         team == 0 ? std::int32_t{Team0Channel} : team == 1 ? std::int32_t{Team1Channel} : -1);
            writer_.endUpdate();
        }
    }
    sendMatch(frame);

    // Cars missing from this frame are removed before any car is created or sent.
    std::fill(inFrame_.begin(), inFrame_.end(), 0);
    for (const StreamCar& car : frame.cars) inFrame_[car.driver] = 1;
    for (std::size_t d = 0; d < drivers_.size(); ++d)
        if (state_[d].present && !inFrame_[d]) removeDriverCar(d);
    for (const StreamCar& car : frame.cars) {
        // createDriverCar resets the driver's state, so a returning car has its controls and boost
        // sent in full again.
        if (!state_[car.driver].present) createDriverCar(car.driver, car.body);
        sendCar(car);
    }

    // A ball that disappears is removed; when it comes back it is created again at its current
    // location.
    if (ballPresent_ && frame.ball == nullptr) {
        writer_.remove(BallChannel);
        ballPresent_ = false;
    }
    if (frame.ball != nullptr) {
        if (!ballPresent_) {
            createAt(BallChannel, tables::BallArchetype, frame.ball->location);
            ballPresent_ = true;
        }
        writer_.beginUpdate(BallChannel);
        writer_.rigidBody(tables::ball::Bound, sentBody(*frame.ball));
        writer_.endUpdate();
    }
    writer_.endFrame();
}

SentRigidBody MatchStreamEncoder::sentBody(const StreamBody& body) const {
    // The writer's switches choose the vector size bound, the scales and the rotation form.
    const StreamVersion& version = writer_.switches();
    const std::uint32_t sizeBound = version.vectorSizeBound;
    SentRigidBody sent;
    const RigidBodyScales& scales = RigidBodyScalesOf(version);
    SendVector(sent.location, body.location, scales.location, sizeBound);
    SendVector(sent.velocity, body.velocity, scales.velocity, sizeBound);
    SendVector(sent.angularVelocity, body.angularVelocity, scales.angularVelocity, sizeBound);
    if (version.quaternionRotation) {
        CompressedQuaternionOf(body.rotation, sent.quaternion);
    } else {
        // The rotator form takes each component modulo 65536, so -1 is sent as 65535.
        sent.rotator[0] = static_cast<std::uint16_t>(body.rotation.Pitch);
        sent.rotator[1] = static_cast<std::uint16_t>(body.rotation.Yaw);
        sent.rotator[2] = static_cast<std::uint16_t>(body.rotation.Roll);
    }
    return sent;
}

void MatchStreamEncoder::createAt(std::uint32_t channel, stream_tables::Object object, const Vector& at) {
    // A creation record's location has a 16-bit size field: plain units, clamped like any vector.
    constexpr std::uint32_t CreationSizeBound = 17;
    writer_.create(channel, object, Sent(at.X, 1, CreationSizeBound), Sent(at.Y, 1, CreationSizeBound),
                   Sent(at.Z, 1, CreationSizeBound));
}

void MatchStreamEncoder::createDriverCar(std::size_t driver, const StreamBody& body) {
    createAt(CarChannel(driver), tables::CarArchetype, body.location);
    writer_.beginUpdate(CarChannel(driver));
    writer_.link(tables::car::Bound, tables::car::Player, static_cast<std::int32_t>(PlayerChannel(driver)));
    writer_.endUpdate();
    writer_.create(BoostChannel(driver), tables::BoostArchetype);
    writer_.beginUpdate(BoostChannel(driver));
    writer_.link(tables::boost::Bound, tables::boost::Vehicle, static_cast<std::int32_t>(CarChannel(driver)));
    writer_.endUpdate();
    // The state is reset after creation, so seen is false and the next sendCar sends every control
    // and the boost.
    state_[driver] = DriverState{};
    state_[driver].present = true;
}

void MatchStreamEncoder::removeDriverCar(std::size_t driver) {
    // The boost actor is removed before the car it links to.
    writer_.remove(BoostChannel(driver));
    writer_.remove(CarChannel(driver));
    state_[driver].present = false;
}

void MatchStreamEncoder::sendCar(const StreamCar& car) {
    DriverState& state = state_[car.driver];
    writer_.beginUpdate(CarChannel(car.driver));
    // The rigid body goes out every frame; only the controls are compared with the last values
    // sent.
    writer_.rigidBody(tables::car::Bound, sentBody(car.body));
    // Controls go out when they change, as the game replicates them.
    if (!state.seen || car.steer != state.steer) writer_.byteValue(tables::car::Bound, tables::car::Steer, car.steer);
    if (!state.seen || car.throttle != state.throttle)
        writer_.byteValue(tables::car::Bound, tables::car::Throttle, car.throttle);
    if (!state.seen || car.handbrake != state.handbrake)
        writer_.boolValue(tables::car::Bound, tables::car::Handbrake, car.handbrake);
    writer_.endUpdate();
    // Boost lives on its own channel, so it takes a separate update, and only when the amount
    // changes.
    if (!state.seen || car.boost != state.boost) {
        writer_.beginUpdate(BoostChannel(car.driver));
        writer_.byteValue(tables::boost::Bound, tables::boost::Amount, car.boost);
        writer_.endUpdate();
    }
    state.seen = true;
    state.steer = car.steer;
    state.throttle = car.throttle;
    state.handbrake = car.handbrake;
    state.boost = car.boost;
}

void MatchStreamEncoder::sendMatch(const StreamFrame& frame) {
    const std::int32_t scores[2] = {frame.team0Score, frame.team1Score};
    for (std::size_t t = 0; t < 2; ++t) {
        // On the first call matchSent_ is false, so both scores are sent even when they are 0.
        if (matchSent_ && scores[t] == scores_[t]) continue;
        writer_.beginUpdate(t == 0 ? Team0Channel : Team1Channel);
        writer_.intValue(tables::team::Bound, tables::team::Score, scores[t]);
        writer_.endUpdate();
        scores_[t] = scores[t];
    }
    // The clock and the countdown share one update on the match channel, carrying only the fields
    // that changed.
    const bool clock = !matchSent_ || frame.secondsRemaining != secondsRemaining_;
    const bool countdown = !matchSent_ || frame.roundCountdown != roundCountdown_;
    if (clock || countdown) {
        writer_.beginUpdate(MatchChannel);
        if (clock) writer_.intValue(tables::match::Bound, tables::match::SecondsRemaining, frame.secondsRemaining);
        if (countdown) writer_.intValue(tables::match::Bound, tables::match::Countdown, frame.roundCountdown);
        writer_.endUpdate();
    }
    secondsRemaining_ = frame.secondsRemaining;
    roundCountdown_ = frame.roundCountdown;
    matchSent_ = true;
}

namespace {

// Replaces the property with the same name, or appends one. Its size word comes from
// file::SizeWordOf of the value.
void SetIntProperty(file::PropertyList& properties, const std::string& name, std::int32_t value) {
    const auto found = std::find_if(properties.begin(), properties.end(),
                                    [&](const file::Property& property) { return property.name == name; });
    file::Property property{.name = name, .type = "IntProperty", .size = 0, .value = value};
    property.size = file::SizeWordOf(property.value);
    if (found == properties.end()) properties.push_back(std::move(property));
    else *found = std::move(property);
}

}  // namespace

// Overwrites the versions, NumFrames, MaxChannels, stream bytes, objects, names, class indices and
// net cache; other fields of the file are left as they are.
void MatchStreamEncoder::writeInto(file::ReplayFile& file) const {
    const NetworkStreamInput input = writer_.input();
    file.engineVersion = input.engineVersion;
    file.licenseeVersion = input.licenseeVersion;
    file.netVersion = input.netVersion;
    SetIntProperty(file.properties, "NumFrames", writer_.frameCount());
    SetIntProperty(file.properties, "MaxChannels", writer_.versions().maxChannels);
    file.networkStream.assign(input.stream.begin(), input.stream.end());
    file.objects = input.objects;
    file.names = input.names;
    file.classIndices.clear();
    // The class indices and net cache are cleared and rebuilt from the writer's entries, not
    // merged with the old ones.
    for (const ClassIndexEntry& entry : input.classIndices) file.classIndices.push_back({entry.className, entry.objectIndex});
    file.netCache.clear();
    for (const NetCacheEntry& entry : input.netCache) {
        file::NetCacheEntry cached{entry.objectIndex, entry.parentId, entry.cacheId, {}};
        for (const NetCacheAttribute& attribute : entry.attributes)
            cached.attributes.push_back({attribute.objectIndex, attribute.streamId});
        file.netCache.push_back(std::move(cached));
    }
}

}  // namespace replay::stream
