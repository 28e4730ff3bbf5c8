// The decoder on matches written from scratch: what each frame's state holds, how actors come and
// go, and how damage ends the decode.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "replay/network_stream/network_stream_decoder.h"
#include "tests/replay/network_stream/synthetic_match.h"

namespace {

using replay::stream::DecodedReplay;
using replay::stream::DecodeNetworkStream;
using namespace replay::stream::test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each kickoff actor has its own channel from 1 to 7. The channels used later (8, 20 and 77) are
// outside this set, so they start with no actor on them.
constexpr std::uint32_t Team0Channel = 1, Team1Channel = 2, PlayerChannel = 3, CarChannel = 4, BoostChannel = 5,
                        BallChannel = 6, MatchChannel = 7;

// Team 0, a player "Octane" on it, their car with its boost component, and the ball.
void CreateKickoff(SyntheticMatch& match) {
    // Both teams are created even though only team 0 gets a player. The scores test later updates
    // team 1, and an update on a channel with no actor is a decode error.
    match.create(Team0Channel, Team0Archetype);
    match.create(Team1Channel, Team1Archetype);
    // The player is created and named before the car, so the car's player link names an actor that
    // is already live in this frame.
    match.create(PlayerChannel, PlayerArchetype);
    match.beginUpdate(PlayerChannel);
    match.text(player::Bound, player::Name, "Octane");
    match.link(player::Bound, player::Team, Team0Channel);
    match.endUpdate();
    match.create(CarChannel, CarArchetype, -2048, -2560, 17);
    match.beginUpdate(CarChannel);
    match.link(car::Bound, car::Player, PlayerChannel);
    match.endUpdate();
    // The boost component is a separate actor that points at its car through boost::Vehicle. The
    // car's boost of 85 can only come from this link, since nothing on the car itself sends an
    // amount.
    match.create(BoostChannel, BoostArchetype);
    match.beginUpdate(BoostChannel);
    match.link(boost::Bound, boost::Vehicle, CarChannel);
    match.byteValue(boost::Bound, boost::Amount, 85);
    match.endUpdate();
    // The ball uses the same three-value creation form as the car. The first test reads its 93
    // back as location.Z.
    match.create(BallChannel, BallArchetype, 0, 0, 93);
}

const replay::stream::CarState& OnlyCar(const DecodedReplay& replay, std::size_t frame) {
    const auto cars = replay.carsOf(replay.frames.at(frame));
    EXPECT_EQ(cars.size(), 1u);
    return cars.front();
}

// Frame state

TEST(NetworkStreamDecoder, CarCarriesItsPlayersNameTeamAndBoost) {
    // One frame at time 3.5 holds the whole kickoff, so every value is read back in the same frame
    // that created its actor.
    SyntheticMatch match;
    match.beginFrame(3.5f);
    CreateKickoff(match);
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    ASSERT_EQ(replay.frames.size(), 1u);
    EXPECT_FLOAT_EQ(replay.frames[0].time, 3.5f);
    const replay::stream::CarState& car = OnlyCar(replay, 0);
    // player indexes replay.players and is negative when there is no player, so it is checked
    // before the cast to size_t.
    ASSERT_GE(car.player, 0);
    EXPECT_EQ(replay.players[static_cast<std::size_t>(car.player)].name, "Octane");
    EXPECT_EQ(car.team, 0);
    EXPECT_EQ(car.boost, 85);
    // Before any rigid body: the creation record's plain location and byte rotation (a quarter turn).
    EXPECT_FLOAT_EQ(car.location.X, -2048);
    EXPECT_FLOAT_EQ(car.location.Y, -2560);
    EXPECT_EQ(car.rotation.Yaw, 16384);
    // No driver input was sent, so 128 is what steer and throttle hold before any update. The next
    // test moves them to 255 and 0.
    EXPECT_EQ(car.steer, 128);
    EXPECT_EQ(car.throttle, 128);
    ASSERT_EQ(replay.ballsOf(replay.frames[0]).size(), 1u);
    EXPECT_FLOAT_EQ(replay.ballsOf(replay.frames[0])[0].location.Z, 93);
}

// The body and inputs are sent in a second frame, so frame index 1 holds them while frame 0 keeps
// the creation values.
TEST(NetworkStreamDecoder, DriverInputsAndRigidBodyLandOnTheCar) {
    SyntheticMatch match;
    match.beginFrame(1);
    CreateKickoff(match);
    match.endFrame();
    match.beginFrame(2);
    match.beginUpdate(CarChannel);
    RigidBody body;
    body.location[0] = 123456;  // 1234.56 units
    body.location[1] = -98765;
    // 1701 becomes 17.01, the same hundredths scale as X and Y.
    body.location[2] = 1701;
    body.velocity[0] = 230000;  // 2300 units/s
    body.angularVelocity[2] = 55000;  // 5.5 rad/s
    // Only location, velocity and angular velocity are set on body. Its rotation fields keep their
    // defaults, which is why pitch, yaw and roll all read 0 below.
    match.rigidBody(car::Bound, body);
    match.byteValue(car::Bound, car::Throttle, 255);
    match.byteValue(car::Bound, car::Steer, 0);
    match.boolValue(car::Bound, car::Handbrake, true);
    match.endUpdate();
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    const replay::stream::CarState& car = OnlyCar(replay, 1);
    EXPECT_FLOAT_EQ(car.location.X, 1234.56f);
    EXPECT_FLOAT_EQ(car.location.Y, -987.65f);
    EXPECT_FLOAT_EQ(car.location.Z, 17.01f);
    EXPECT_FLOAT_EQ(car.velocity.X, 2300);
    EXPECT_FLOAT_EQ(car.angularVelocity.Z, 5.5f);
    // Yaw 0 here, against 16384 in the first test, shows that the rigid body's rotation replaces
    // the creation record's.
    EXPECT_EQ(car.rotation.Pitch, 0);
    EXPECT_EQ(car.rotation.Yaw, 0);
    EXPECT_EQ(car.rotation.Roll, 0);
    // The body's sleeping flag was never set, so velocity is written and read back as 2300.
    EXPECT_FALSE(car.sleeping);
    EXPECT_EQ(car.throttle, 255);
    EXPECT_EQ(car.steer, 0);
    EXPECT_TRUE(car.handbrake);
}

// Older files send the rigid body unscaled (velocities in tenths) with a sixteen-bit rotator.
struct EraCase {
    // licensee and net select the file version the match is written for. The sent values go into
    // the body, and the three floats are what the decoder must hand back.
    std::uint32_t licensee, net;
    std::int32_t sentLocation, sentVelocity, sentAngular;
    float location, velocity, angular;
};
void PrintTo(const EraCase& c, std::ostream* os) { *os << "licensee " << c.licensee << ", net " << c.net; }

class RigidBodyEras : public ::testing::TestWithParam<EraCase> {};

// Each row sets one component of location, velocity and angular velocity, so a wrong divisor shows
// up on exactly one field.
TEST_P(RigidBodyEras, ScalesBodyByNetVersion) {
    const EraCase era = GetParam();
    SyntheticMatch match(era.licensee, era.net);
    match.beginFrame(1);
    match.create(CarChannel, CarArchetype);
    match.beginUpdate(CarChannel);
    RigidBody body;
    body.location[2] = era.sentLocation;
    body.velocity[1] = era.sentVelocity;
    body.angularVelocity[0] = era.sentAngular;
    // The pitch of 0xC000 is read as a signed sixteen-bit value, -16384, which is why the expected
    // pitch below is negative.
    body.rotator[0] = 0xC000;  // pitch a quarter turn down
    body.rotator[1] = 0x4000;  // yaw a quarter turn
    match.rigidBody(car::Bound, body);
    match.endUpdate();
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    const replay::stream::CarState& car = OnlyCar(replay, 0);
    EXPECT_FLOAT_EQ(car.location.Z, era.location);
    EXPECT_FLOAT_EQ(car.velocity.Y, era.velocity);
    EXPECT_FLOAT_EQ(car.angularVelocity.X, era.angular);
    // Only rows with net below 7 check the rotator. The net 10 row leaves rotation unchecked.
    if (era.net < 7) {
        EXPECT_EQ(car.rotation.Pitch, -16384);
        EXPECT_EQ(car.rotation.Yaw, 16384);
    }
}

// Sent against expected gives each row's scale. Net 0 and 2 keep location as sent, divide velocity
// by 10 and angular by 1000 (23000 becomes 2300, 5500 becomes 5.5). Net 5 and 10 divide location
// and velocity by 100 and angular by 10000 (1701 becomes 17.01, 55000 becomes 5.5, 10000 becomes
// 1).
INSTANTIATE_TEST_SUITE_P(Eras, RigidBodyEras,
                         ::testing::Values(EraCase{12, 0, 17, 23000, 5500, 17, 2300, 5.5f},
                                           EraCase{20, 2, 93, -23000, -5500, 93, -2300, -5.5f},
                                           EraCase{20, 5, 1701, 230000, 55000, 17.01f, 2300, 5.5f},
                                           EraCase{32, 10, 9300, 100, 10000, 93, 1, 1}));

// Quaternions turn into the game's rotator: a positive pitch raises the nose, a positive roll is
// the car on its side on the +x wall, matching the sixteen-bit rotators of older files.
struct QuaternionCase {
    // what only names the case in test output.
    const char* what;
    // The four values are copied unchanged into body.quaternion. The table's comment explains the
    // 18-bit ones.
    std::uint32_t quaternion[4];
    std::int32_t pitch, yaw, roll;
};
void PrintTo(const QuaternionCase& c, std::ostream* os) { *os << c.what; }

class QuaternionRotations : public ::testing::TestWithParam<QuaternionCase> {};

// Only the quaternion is set, so only rotation is checked. Each axis is allowed 2 units either way
// for rounding from 18-bit components.
TEST_P(QuaternionRotations, BecomeRotatorUnits) {
    const QuaternionCase rotation = GetParam();
    SyntheticMatch match;
    match.beginFrame(1);
    match.create(CarChannel, CarArchetype);
    match.beginUpdate(CarChannel);
    RigidBody body;
    std::copy(std::begin(rotation.quaternion), std::end(rotation.quaternion), body.quaternion);
    match.rigidBody(car::Bound, body);
    match.endUpdate();
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    const Rotator got = OnlyCar(replay, 0).rotation;
    EXPECT_NEAR(got.Pitch, rotation.pitch, 2) << rotation.what;
    EXPECT_NEAR(got.Yaw, rotation.yaw, 2) << rotation.what;
    EXPECT_NEAR(got.Roll, rotation.roll, 2) << rotation.what;
}

// 18-bit components: 131072 is 0, 262143 is 1/sqrt(2), 60135 is -0.3827 (sin 22.5°).
INSTANTIATE_TEST_SUITE_P(Turns, QuaternionRotations,
                         ::testing::Values(QuaternionCase{"identity", {3, 131072, 131072, 131072}, 0, 0, 0},
                                           QuaternionCase{"yaw a quarter turn", {3, 131072, 131072, 262143}, 0, 16384, 0},
                                           QuaternionCase{"nose up 45 degrees", {3, 131072, 60135, 131072}, 8192, 0, 0},
                                           QuaternionCase{"on the side", {3, 0, 131072, 131072}, 0, 0, 16384}));

// The sleeping flag makes the writer leave out velocity, so the 500 never reaches the stream and
// the decoder reports 0. Location is still sent: 9300 hundredths gives 93.
TEST(NetworkStreamDecoder, SleepingBodyHasNoVelocity) {
    SyntheticMatch match;
    match.beginFrame(1);
    match.create(BallChannel, BallArchetype);
    match.beginUpdate(BallChannel);
    RigidBody body;
    body.sleeping = true;
    body.location[2] = 9300;
    body.velocity[0] = 500;  // not written for a sleeping body
    match.rigidBody(ball::Bound, body);
    match.endUpdate();
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    const replay::stream::BallState ball = replay.ballsOf(replay.frames[0])[0];
    EXPECT_TRUE(ball.sleeping);
    EXPECT_FLOAT_EQ(ball.location.Z, 93);
    EXPECT_FLOAT_EQ(ball.velocity.X, 0);
}

// Frame 0 sets clock 300, countdown 3 and team 1's score 2. Frame 1 changes the clock, the
// countdown and team 0's score. Team 1's 2 must carry over unchanged, and team 0 reads 0 until its
// first update.
TEST(NetworkStreamDecoder, ScoresClockAndCountdownComeFromTeamsAndMatch) {
    SyntheticMatch match;
    match.beginFrame(1);
    CreateKickoff(match);
    match.create(MatchChannel, MatchArchetype);
    match.beginUpdate(MatchChannel);
    match.intValue(match::Bound, match::SecondsRemaining, 300);
    match.intValue(match::Bound, match::Countdown, 3);
    match.endUpdate();
    match.beginUpdate(Team1Channel);
    match.intValue(team::Bound, team::Score, 2);
    match.endUpdate();
    match.endFrame();
    match.beginFrame(2);
    match.beginUpdate(MatchChannel);
    match.intValue(match::Bound, match::Countdown, 2);
    match.intValue(match::Bound, match::SecondsRemaining, 299);
    match.endUpdate();
    match.beginUpdate(Team0Channel);
    match.intValue(team::Bound, team::Score, 1);
    match.endUpdate();
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    ASSERT_EQ(replay.frames.size(), 2u);
    EXPECT_EQ(replay.frames[0].secondsRemaining, 300);
    EXPECT_EQ(replay.frames[0].roundCountdown, 3);
    EXPECT_EQ(replay.frames[0].team0Score, 0);
    EXPECT_EQ(replay.frames[0].team1Score, 2);
    EXPECT_EQ(replay.frames[1].secondsRemaining, 299);
    EXPECT_EQ(replay.frames[1].roundCountdown, 2);
    EXPECT_EQ(replay.frames[1].team0Score, 1);
    EXPECT_EQ(replay.frames[1].team1Score, 2);
}

// Older files send only "3" when the kickoff countdown starts and "0" when play starts.
TEST(NetworkStreamDecoder, CountdownIsCountedFromItsStartWhenNotSent) {
    SyntheticMatch match;
    const float times[] = {10.0f, 10.5f, 11.0f, 12.0f, 12.9f, 13.0f, 14.0f};
    for (float time : times) {
        match.beginFrame(time);
        // The exact float compares match because time comes straight from the same literals in
        // times.
        if (time == 10.0f) {
            match.create(MatchChannel, MatchArchetype);
            match.beginUpdate(MatchChannel);
            match.intValue(match::Bound, match::StateTime, 3);
            match.endUpdate();
        }
        if (time == 13.0f) {
            match.beginUpdate(MatchChannel);
            match.intValue(match::Bound, match::StateTime, 0);
            match.endUpdate();
        }
        match.endFrame();
    }
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    std::vector<std::int32_t> countdown;
    for (const replay::stream::FrameState& frame : replay.frames) countdown.push_back(frame.roundCountdown);
    EXPECT_THAT(countdown, ::testing::ElementsAre(3, 3, 2, 1, 1, 0, 0));
}

// Actors coming and going

TEST(NetworkStreamDecoder, KeyframeRecreationKeepsTheCarAndItsState) {
    // The car is created again on its channel with a different location and nothing else. The
    // decoder must treat it as the same actor, keeping its index, its throttle of 200 and its
    // player link.
    SyntheticMatch match;
    match.beginFrame(1);
    CreateKickoff(match);
    match.beginUpdate(CarChannel);
    match.byteValue(car::Bound, car::Throttle, 200);
    match.endUpdate();
    match.endFrame();
    match.beginFrame(2);  // a keyframe creates every live actor again
    match.create(CarChannel, CarArchetype, 5, 5, 5);
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    const replay::stream::CarState& before = OnlyCar(replay, 0);
    const replay::stream::CarState& after = OnlyCar(replay, 1);
    EXPECT_EQ(after.actor, before.actor);
    EXPECT_EQ(after.throttle, 200);
    EXPECT_EQ(after.player, before.player);
}

// Removing the car empties its channel in frame 1. Frame 2 creates a car on the same channel
// number, which must get a new actor index, and its player link is sent afresh.
TEST(NetworkStreamDecoder, DemolishedCarLeavesAndItsReplacementIsAnotherActor) {
    SyntheticMatch match;
    match.beginFrame(1);
    CreateKickoff(match);
    match.endFrame();
    match.beginFrame(2);
    match.remove(CarChannel);
    match.endFrame();
    match.beginFrame(3);
    match.create(CarChannel, CarArchetype, 0, -4608, 17);  // the same channel, a new car
    match.beginUpdate(CarChannel);
    match.link(car::Bound, car::Player, PlayerChannel);
    match.endUpdate();
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    const replay::stream::CarState& first = OnlyCar(replay, 0);
    // frames[1] is the removal frame, so no car is live in it.
    EXPECT_TRUE(replay.carsOf(replay.frames[1]).empty());
    const replay::stream::CarState& second = OnlyCar(replay, 2);
    EXPECT_NE(second.actor, first.actor);
    EXPECT_EQ(second.player, first.player);
    // actor indexes replay.actors. Frames there are zero-based, so the car made in frame 0 and
    // removed in frame 1 reads 0 and 1, and -1 marks an actor still live at the end.
    const replay::stream::ActorLife& demolished = replay.actors[static_cast<std::size_t>(first.actor)];
    EXPECT_EQ(demolished.kind, replay::stream::ActorKind::Car);
    EXPECT_EQ(demolished.createdFrame, 0);
    EXPECT_EQ(demolished.deletedFrame, 1);
    EXPECT_EQ(replay.actors[static_cast<std::size_t>(second.actor)].deletedFrame, -1);
    // The boost component still names the old car: the new one has no amount until linked.
    EXPECT_EQ(second.boost, 0);
}

// Two links must resolve to none. In frame 0 the player is removed in the same frame the car links
// it. In frame 1 a new player's team reference is written raw with the flag set and actor -1.
TEST(NetworkStreamDecoder, LinksToActorsThatAreGoneOrEmptyMeanNoLink) {
    SyntheticMatch match;
    match.beginFrame(1);
    CreateKickoff(match);
    match.remove(PlayerChannel);
    match.endFrame();
    match.beginFrame(2);
    match.create(8, PlayerArchetype);
    match.beginUpdate(8);
    // attribute writes only the id, so the reference that follows can carry -1, which link is
    // never given here.
    match.attribute(player::Bound, player::Team);
    match.raw().reference(true, -1);  // flag 1 with -1: no actor
    match.endUpdate();
    match.beginUpdate(CarChannel);
    match.link(car::Bound, car::Player, 8);
    match.endUpdate();
    match.endFrame();
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    ASSERT_EQ(replay.error, "");
    EXPECT_EQ(OnlyCar(replay, 0).player, -1);  // its player record was deleted in the same frame
    EXPECT_EQ(OnlyCar(replay, 0).team, -1);
    const replay::stream::CarState& later = OnlyCar(replay, 1);
    ASSERT_GE(later.player, 0);
    // The car now has a player, but that player's team link names no actor, so the car's team
    // stays -1.
    EXPECT_EQ(later.team, -1);
    // Two player actors were created, one of them removed, and players counts both.
    EXPECT_EQ(replay.players.size(), 2u);
}

// The stream is written for 1023 channels. With maxChannels unset the decoder still reads channel
// 1000 and gives one frame. With numFrames also unset it decodes nothing and reports no error.
TEST(NetworkStreamDecoder, MissingHeaderPropertiesMeanNoFramesAndDefaultChannels) {
    SyntheticMatch match;
    match.beginFrame(1);
    match.create(1000, Team0Archetype);  // written for 1023 channels, the default
    match.endFrame();
    replay::stream::NetworkStreamInput input = match.input();

    input.maxChannels.reset();
    EXPECT_EQ(DecodeNetworkStream(input).frames.size(), 1u);
    input.numFrames.reset();
    const DecodedReplay none = DecodeNetworkStream(input);
    EXPECT_EQ(none.error, "");
    EXPECT_TRUE(none.frames.empty());
}

TEST(NetworkStreamDecoder, BitsAfterTheLastFrameAreIgnored) {
    SyntheticMatch match;
    match.beginFrame(1);
    match.endFrame();
    // Forty set bits follow the only frame. The expected result has one frame and no error, so
    // nothing past numFrames frames is read.
    for (int i = 0; i < 40; ++i) match.raw().bit(true);
    const DecodedReplay replay = DecodeNetworkStream(match.input());
    EXPECT_EQ(replay.error, "");
    EXPECT_EQ(replay.frames.size(), 1u);
}

// Damage: one error naming the frame; the frames before it stay.

struct DamageCase {
    const char* what;
    void (*write)(SyntheticMatch&);  // writes frame 1 after a sound frame 0
    // error is matched as a substring of the message after its "frame 1: " prefix.
    const char* error;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class StreamDamage : public ::testing::TestWithParam<DamageCase> {};

// Frame 0 at time 5 is sound. Each case writes a frame 1 that must fail with a one-line error
// naming frame 1, while frame 0 survives.
TEST_P(StreamDamage, EndsTheDecodeWithOneClearError) {
    const DamageCase damage = GetParam();
    SyntheticMatch match;
    match.beginFrame(5);
    CreateKickoff(match);
    match.endFrame();
    damage.write(match);
    // Room for the frame count check: the decode must fail on the damage, not before.
    for (int i = 0; i < 256; ++i) match.raw().bit(false);
    const DecodedReplay replay = DecodeNetworkStream(match.input());

    EXPECT_THAT(replay.error, StartsWith("frame 1: ")) << damage.what;
    EXPECT_THAT(replay.error, HasSubstr(damage.error)) << damage.what;
    // One line means no newline anywhere in the message.
    EXPECT_EQ(replay.error.find('\n'), std::string::npos);
    EXPECT_EQ(replay.frames.size(), 1u) << damage.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamDamage,
    ::testing::Values(
        DamageCase{"update for a channel nobody holds",
                   [](SyntheticMatch& m) {
                       // Time 6 keeps the frame order valid, so the only fault is the update for
                       // channel 77, which was never created.
                       m.beginFrame(6);
                       m.beginUpdate(77);
                       m.endUpdate();
                       m.endFrame();
                   },
                   "attribute update for actor 77, which is not live"},
        DamageCase{"attribute of an actor whose class has none",
                   [](SyntheticMatch& m) {
                       m.beginFrame(6);
                       // An actor of ActorClass is given attribute id 0, which Engine.Actor's
                       // table does not list.
                       m.create(20, ActorClass);
                       m.beginUpdate(20);
                       m.attribute(0, 0);
                       m.endUpdate();
                       m.endFrame();
                   },
                   "stream id 0 is not in the attribute table of Engine.Actor (actor 20)"},
        DamageCase{"attribute without a known layout",
                   [](SyntheticMatch& m) {
                       m.beginFrame(6);
                       m.create(MatchChannel, MatchArchetype);
                       m.beginUpdate(MatchChannel);
                       // match::Undecodable resolves to an attribute name the decoder has no
                       // layout for, and the error names that attribute.
                       m.attribute(match::Bound, match::Undecodable);
                       m.endUpdate();
                       m.endFrame();
                   },
                   "unknown attribute name TAGame.GameEvent_Soccar_TA:ReplicatedDemolitionEvent"},
        DamageCase{"new actor of an object past the list",
                   [](SyntheticMatch& m) {
                       m.beginFrame(6);
                       // 999 is past the object list; the cast is only there to pass it to create.
                       m.create(20, static_cast<Object>(999));
                       m.endFrame();
                   },
                   "new actor 20 names object 999, outside the objects list of"},
        DamageCase{"new actor of an object without a class",
                   [](SyntheticMatch& m) {
                       m.beginFrame(6);
                       // An attribute object is named where a class object is expected, so no
                       // class is found for it.
                       m.create(20, RigidBodyAttribute);
                       m.endFrame();
                   },
                   "no class is known for object 21 TAGame.RBActor_TA:ReplicatedRBState"},
        DamageCase{"time running backwards",
                   [](SyntheticMatch& m) {
                       // Time 4 follows time 5, so time runs backwards.
                       m.beginFrame(4);
                       m.endFrame();
                   },
                   "frame time 4.000000 is earlier than the previous frame's 5.000000"},
        DamageCase{"time that is not a number",
                   [](SyntheticMatch& m) {
                       // The expected message comes from the finite check, not the ordering one,
                       // since NaN compares false against 5 either way.
                       m.beginFrame(std::numeric_limits<float>::quiet_NaN());
                       m.endFrame();
                   },
                   "frame time is not a finite number"},
        DamageCase{"player name longer than the limit",
                   [](SyntheticMatch& m) {
                       m.beginFrame(6);
                       m.beginUpdate(PlayerChannel);
                       m.attribute(player::Bound, player::Name);
                       // Only the length is written: no name bytes, no endUpdate. 5000 is above
                       // the limit of 1024 bytes.
                       m.raw().i32(5000);
                       m.endFrame();
                   },
                   "text length 5000 is above the limit of 1024 bytes"},
        DamageCase{"player name of length -2^31",
                   [](SyntheticMatch& m) {
                       m.beginFrame(6);
                       m.beginUpdate(PlayerChannel);
                       m.attribute(player::Bound, player::Name);
                       // The minimum int32 length is reported as invalid rather than as over the
                       // limit.
                       m.raw().i32(std::numeric_limits<std::int32_t>::min());
                       m.endFrame();
                   },
                   "text length -2147483648 is invalid"},
        DamageCase{"player name longer than the stream left",
                   [](SyntheticMatch& m) {
                       m.beginFrame(6);
                       m.beginUpdate(PlayerChannel);
                       m.attribute(player::Bound, player::Name);
                       // 1000 is under the limit, but the frame is never ended. Only the 256
                       // padding bits (32 bytes) follow, so 1000 bytes cannot be read.
                       m.raw().i32(1000);
                   },
                   "text length 1000 exceeds the remaining stream"}));

// Dropping the last two bytes cuts into frame 0 itself, so no frame survives and the error names
// frame 0.
TEST(NetworkStreamDecoder, StreamEndingInsideAFrameIsAnError) {
    SyntheticMatch match;
    match.beginFrame(1);
    CreateKickoff(match);
    match.endFrame();
    replay::stream::NetworkStreamInput input = match.input();
    const std::vector<std::uint8_t> cut(input.stream.begin(), input.stream.end() - 2);
    input.stream = cut;
    const DecodedReplay replay = DecodeNetworkStream(input);
    EXPECT_THAT(replay.error, StartsWith("frame 0: the network stream ends in the middle of a value"));
    EXPECT_TRUE(replay.frames.empty());
}

struct HeaderCase {
    const char* what;
    // The rows give explicit values, including out-of-range ones, in place of what match.input()
    // supplies.
    std::optional<std::int32_t> numFrames, maxChannels;
    const char* error;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.what; }

class HeaderDamage : public ::testing::TestWithParam<HeaderCase> {};

// The input is one empty frame, 9 bytes as the messages show. Header checks must fail before any
// frame is decoded.
TEST_P(HeaderDamage, IsRejectedBeforeDecoding) {
    const HeaderCase header = GetParam();
    SyntheticMatch match;
    match.beginFrame(1);
    match.endFrame();
    replay::stream::NetworkStreamInput input = match.input();
    input.numFrames = header.numFrames;
    input.maxChannels = header.maxChannels;
    const DecodedReplay replay = DecodeNetworkStream(input);
    EXPECT_EQ(replay.error, header.error) << header.what;
    EXPECT_TRUE(replay.frames.empty());
}

// NumFrames is checked against the stream size: 1000 frames cannot fit in 9 bytes (72 bits), and
// -1 gets the same message. MaxChannels must lie in 1..65536, so 0 and 2^30 both fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderDamage,
    ::testing::Values(HeaderCase{"more frames than bits", 1000, 1023, "NumFrames 1000 cannot fit in a network stream of 9 bytes"},
                      HeaderCase{"negative frames", -1, 1023, "NumFrames -1 cannot fit in a network stream of 9 bytes"},
                      HeaderCase{"no channels", 1, 0, "MaxChannels 0 is outside 1..65536"},
                      HeaderCase{"absurd channels", 1, 1 << 30, "MaxChannels 1073741824 is outside 1..65536"}));

// Each table is damaged on its own fresh input. The full net cache message shows the list holds
// TestObjectCount objects, and the class index check matches only a prefix.
TEST(NetworkStreamDecoder, BodyTablesNamingMissingObjectsAreRejected) {
    SyntheticMatch match;
    match.beginFrame(1);
    match.endFrame();
    replay::stream::NetworkStreamInput input = match.input();
    // The added attribute pair names object 999.
    input.netCache[0].attributes.push_back({999, 7});
    EXPECT_EQ(DecodeNetworkStream(input).error,
              "a net cache attribute names object 999, outside the objects list of " + std::to_string(TestObjectCount));
    // Taking match.input() again drops the net cache change, so only the class index entry is
    // wrong.
    input = match.input();
    input.classIndices.push_back({"TAGame.Nothing_TA", 500});
    EXPECT_THAT(DecodeNetworkStream(input).error, HasSubstr("class index entry TAGame.Nothing_TA names object 500"));
}

}  // namespace
