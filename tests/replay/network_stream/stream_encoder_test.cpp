// The encoder writes what the decoder reads back: cars with their drivers, controls and boost, the
// ball, scores, clock and countdown, cars that leave and come back, and a file whose header agrees.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "replay/file/reader.h"
#include "replay/file/replay_composer.h"
#include "replay/file/writer.h"
#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/network_stream/stream_encoder.h"

namespace {

using replay::stream::DecodedReplay;
using replay::stream::MatchStreamEncoder;
using replay::stream::StreamBody;
using replay::stream::StreamCar;
using replay::stream::StreamFrame;

// Wraps the difference to 16 bits and reads it as signed, so angles on either side of the seam
// count as close: a = 32767, b = -32768 gives a - b = 65535, which becomes -1 and a gap of 1.
int AngleGap(std::int32_t a, std::int32_t b) {
    return std::abs(static_cast<std::int16_t>(static_cast<std::uint16_t>((a - b) & 0xFFFF)));
}

// Largest absolute difference over the three axes, so a single tolerance bounds every component.
float Gap(const Vector& a, const Vector& b) { return std::max({std::abs(a.X - b.X), std::abs(a.Y - b.Y), std::abs(a.Z - b.Z)}); }

// Deterministic body that changes with t and offset; the fractional constants make the encoder's
// rounding show. Offset keeps the two cars and the ball apart, and roll is 12345 * offset cut to
// below 32768: offset 2.5 gives 30862.
StreamBody BodyAt(float t, float offset) {
    StreamBody body;
    body.location = {1234.567f * std::sin(t + offset), -4321.25f + 100 * t, 17.01f + offset};
    body.velocity = {2300.0f * std::cos(t), -12.34f, 0.5f};
    body.angularVelocity = {0.1234f, -5.5f, 3.0f * t};
    body.rotation = {static_cast<std::int32_t>(-8000 + 1000 * t), static_cast<std::int32_t>(30000 - 5000 * t),
                     static_cast<std::int32_t>(12345 * offset) % 32768};
    return body;
}

// Two drivers and a ball over 12 frames: Bram's car is gone in frames 4 and 5 (demolished), the
// ball arrives in frame 2, a goal in frame 8 with the countdown after it.
struct Story {
    // Cars of each frame by frame index; the frames' car lists refer into these vectors.
    std::vector<std::vector<StreamCar>> cars;
    // A ball body for every frame, kept here so a frame can point at it; frames 0 and 1 leave
    // theirs unused.
    std::vector<StreamBody> balls;
    // Frames that point into cars and balls above, so the Story must stay alive and those vectors
    // must not be resized while the frames are used.
    std::vector<StreamFrame> frames;
};

Story TwoDriverStory() {
    Story story;
    constexpr int Frames = 12;
    story.cars.resize(Frames);
    story.balls.resize(Frames);
    for (int f = 0; f < Frames; ++f) {
        // Thirty frames a second, matching the 30 fps header set in the file test.
        const float t = static_cast<float>(f) / 30;
        for (std::size_t d = 0; d < 2; ++d) {
            // Driver 1 has no car in frames 4 and 5, so those frames carry one car and the car
            // list shrinks and grows back.
            if (d == 1 && (f == 4 || f == 5)) continue;
            StreamCar car;
            car.driver = d;
            car.body = BodyAt(t, static_cast<float>(d));
            // Steering changes from 128 to 255 at frame 6, so a value change mid-stream must reach
            // the decoder.
            car.steer = static_cast<std::uint8_t>(f < 6 ? 128 : 255);
            car.throttle = static_cast<std::uint8_t>(d == 0 ? 255 : 0);
            car.handbrake = f % 3 == 0;
            // Boost climbs 10 per frame from 85 to 195 at frame 11, staying inside a byte.
            car.boost = static_cast<std::uint8_t>(85 + 10 * f);
            story.cars[static_cast<std::size_t>(f)].push_back(car);
        }
        story.balls[static_cast<std::size_t>(f)] = BodyAt(t, 2.5f);
    }
    // Built in a second loop, after cars and balls are complete, so the references taken into
    // their vectors stay valid.
    for (int f = 0; f < Frames; ++f) {
        StreamFrame frame;
        frame.time = 3.0f + static_cast<float>(f) / 30;
        frame.cars = story.cars[static_cast<std::size_t>(f)];
        // No ball before frame 2, which tests a ball that appears mid-match.
        frame.ball = f >= 2 ? &story.balls[static_cast<std::size_t>(f)] : nullptr;
        frame.team1Score = f >= 8 ? 1 : 0;
        // Integer division: frames 0 to 3 show 300, 4 to 7 show 299, 8 to 11 show 298.
        frame.secondsRemaining = 300 - f / 4;
        frame.roundCountdown = f >= 9 ? 3 : 0;
        story.frames.push_back(frame);
    }
    return story;
}

// Decodes the encoder's in-memory output directly, with no replay file around it.
DecodedReplay Decoded(const MatchStreamEncoder& encoder) {
    return replay::stream::DecodeNetworkStream(encoder.writer().input());
}

TEST(MatchStreamEncoder, TheDecoderReadsBackEveryFrame) {
    const Story story = TwoDriverStory();
    // Each driver's team is given with its name; the second name has characters beyond Latin-1.
    MatchStreamEncoder encoder({{"Ada", 0}, {"Bränd 🚗", 1}});
    for (const StreamFrame& frame : story.frames) encoder.addFrame(frame);
    const DecodedReplay decoded = Decoded(encoder);

    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_EQ(decoded.frames.size(), story.frames.size());
    ASSERT_EQ(decoded.players.size(), 2u);
    EXPECT_EQ(decoded.players[0].name, "Ada");
    EXPECT_EQ(decoded.players[1].name, "Bränd 🚗") << "a name beyond Latin-1 goes as UTF-16";
    for (std::size_t f = 0; f < story.frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const StreamFrame& sent = story.frames[f];
        const replay::stream::FrameState& read = decoded.frames[f];
        // Times are compared exactly, so the encoder must carry frame times unchanged.
        EXPECT_EQ(read.time, sent.time);
        EXPECT_EQ(read.team0Score, sent.team0Score);
        EXPECT_EQ(read.team1Score, sent.team1Score);
        EXPECT_EQ(read.secondsRemaining, sent.secondsRemaining);
        EXPECT_EQ(read.roundCountdown, sent.roundCountdown);
        // Cars come back in the order they were sent, so index c pairs each decoded car with the
        // car that was encoded.
        const auto cars = decoded.carsOf(read);
        ASSERT_EQ(cars.size(), sent.cars.size());
        for (std::size_t c = 0; c < cars.size(); ++c) {
            const StreamCar& car = sent.cars[c];
            // A negative player would mean no player is attached; here every car must map back to
            // its driver index.
            ASSERT_GE(cars[c].player, 0);
            EXPECT_EQ(static_cast<std::size_t>(cars[c].player), car.driver);
            // Each driver was given the team equal to its index, 0 and 1.
            EXPECT_EQ(cars[c].team, static_cast<std::int32_t>(car.driver));
            // Locations and velocities may differ by up to 0.0051 after encoding, angular velocity
            // by 0.000051, and rotator axes by 2 units.
            EXPECT_LE(Gap(cars[c].location, car.body.location), 0.0051f);
            EXPECT_LE(Gap(cars[c].velocity, car.body.velocity), 0.0051f);
            EXPECT_LE(Gap(cars[c].angularVelocity, car.body.angularVelocity), 0.000051f);
            EXPECT_LE(AngleGap(cars[c].rotation.Pitch, car.body.rotation.Pitch), 2);
            EXPECT_LE(AngleGap(cars[c].rotation.Yaw, car.body.rotation.Yaw), 2);
            EXPECT_LE(AngleGap(cars[c].rotation.Roll, car.body.rotation.Roll), 2);
            EXPECT_EQ(cars[c].steer, car.steer);
            EXPECT_EQ(cars[c].throttle, car.throttle);
            EXPECT_EQ(cars[c].handbrake, car.handbrake);
            EXPECT_EQ(cars[c].boost, car.boost);
        }
        const auto balls = decoded.ballsOf(read);
        // Frames 0 and 1 must decode with no ball at all.
        ASSERT_EQ(balls.size(), sent.ball != nullptr ? 1u : 0u);
        if (sent.ball != nullptr) {
            EXPECT_LE(Gap(balls[0].location, sent.ball->location), 0.0051f);
        }
    }
    // Bram's car before and after its demolition are two car actors of one player.
    EXPECT_NE(decoded.carsOf(decoded.frames[3])[1].actor, decoded.carsOf(decoded.frames[6])[1].actor);
}

TEST(MatchStreamEncoder, RotationsComeBackWithinARotatorUnitOrTwo) {
    // Includes both ends of the axis range, -32768 and 32767, and the quarter turns, where
    // wrapping and rounding are most likely to show.
    const std::vector<Rotator> rotations = {
        {0, 0, 0},         {0, 16384, 0},       {0, -32768, 0},     {8000, -20000, 3000}, {-16000, 100, -32000},
        {16000, 32767, 5}, {-3000, 12000, 16384}, {100, -100, -16384}, {12345, -23456, 32767},
    };
    for (const Rotator& rotation : rotations) {
        SCOPED_TRACE(testing::Message() << rotation.Pitch << " " << rotation.Yaw << " " << rotation.Roll);
        // Slot 0 names the component left out; slots 1 to 3 hold the other three components.
        std::uint32_t compressed[4];
        replay::stream::CompressedQuaternionOf(rotation, compressed);
        ASSERT_LT(compressed[0], 4u);
        // 262143 is 2^18 - 1, so each kept component fits in 18 bits.
        for (int i = 1; i < 4; ++i) ASSERT_LE(compressed[i], 262143u);
        // Decoded the decoder's way.
        float quaternion[4] = {0, 0, 0, 0};
        float sum = 0;
        for (std::uint32_t i = 0, at = 1; i < 4; ++i) {
            if (i == compressed[0]) continue;
            // Maps 0..262143 onto about -0.7071..0.7071: 0 gives -0.5 * sqrt(2), and 262143 gives
            // +0.5 * sqrt(2).
            quaternion[i] = (static_cast<float>(compressed[at++]) / 262143.0f - 0.5f) * std::sqrt(2.0f);
            sum += quaternion[i] * quaternion[i];
        }
        // Rebuilds the left-out component from the unit length; the max keeps rounding that pushes
        // sum past 1 from giving the square root of a negative number.
        quaternion[compressed[0]] = std::sqrt(std::max(0.0f, 1.0f - sum));
        std::int32_t back[3];
        replay::stream::QuaternionToRotator(quaternion, back);
        EXPECT_LE(AngleGap(back[0], rotation.Pitch), 2);
        EXPECT_LE(AngleGap(back[1], rotation.Yaw), 2);
        EXPECT_LE(AngleGap(back[2], rotation.Roll), 2);
    }
}

TEST(MatchStreamEncoder, ValuesBeyondTheStreamsRangeAreClampedAndTheStreamStaysWhole) {
    MatchStreamEncoder encoder({{"Ada", 0}});
    StreamCar car;
    // Huge and NaN coordinates, together with an infinite velocity, must still encode into a
    // stream that decodes.
    car.body.location = {1e9f, -1e9f, std::nanf("")};
    car.body.velocity = {std::numeric_limits<float>::infinity(), 0, 0};
    StreamFrame frame;
    // A one-car list built from a pointer and a count, the form frame.cars takes.
    frame.cars = {&car, 1};
    encoder.addFrame(frame);
    frame.time = 1;
    encoder.addFrame(frame);
    const DecodedReplay decoded = Decoded(encoder);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_EQ(decoded.frames.size(), 2u);
    // The second frame is read, so the clamped values must also hold for a frame after the first.
    const replay::stream::CarState& read = decoded.carsOf(decoded.frames[1])[0];
    // Out-of-range coordinates come back at about plus or minus 41943 with their sign kept, NaN
    // comes back as 0, and infinity is clamped like a large value.
    EXPECT_NEAR(read.location.X, 41943.0f, 0.1f);
    EXPECT_NEAR(read.location.Y, -41943.0f, 0.1f);
    EXPECT_EQ(read.location.Z, 0.0f);
    EXPECT_NEAR(read.velocity.X, 41943.0f, 0.1f);
}

TEST(MatchStreamEncoder, RefusesWhatTheStreamCannotHold) {
    // 700 drivers are refused with length_error when the encoder is built.
    EXPECT_THROW(MatchStreamEncoder(std::vector<replay::stream::StreamDriver>(700, {"X", 0})), std::length_error);
    MatchStreamEncoder encoder({{"Ada", 0}});
    StreamCar car;
    // Only driver index 0 exists, so driver 1 is out of range and addFrame throws.
    car.driver = 1;
    StreamFrame frame;
    frame.cars = {&car, 1};
    EXPECT_THROW(encoder.addFrame(frame), std::out_of_range);
    // The failed addFrame leaves the frame count at zero.
    EXPECT_EQ(encoder.frameCount(), 0) << "nothing of the refused frame is written";
}

TEST(MatchStreamEncoder, AFileWithTheStreamReadsAndDecodesWithAHeaderThatAgrees) {
    const Story story = TwoDriverStory();
    MatchStreamEncoder encoder({{"Ada", 0}, {"Bram", 1}});
    for (const StreamFrame& frame : story.frames) encoder.addFrame(frame);
    replay::file::ReplayFacts facts;
    facts.mapName = "Stadium_P";
    facts.numFrames = 5;  // the stream's count wins
    facts.recordFps = 30;
    // The file comes from facts with no stream; writeInto then puts the encoded stream and its
    // header values into it.
    replay::file::ReplayFile file = replay::file::ComposeReplay(facts);
    encoder.writeInto(file);

    // Encodes the file to bytes and reads it back under a name, as a replay on disk would be read.
    const auto read = replay::file::ReadReplay(replay::file::EncodeReplay(file), "composed.replay");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.replay->numFrames(), static_cast<std::int32_t>(story.frames.size()));
    // The header's channel count must equal the one the encoder's stream versions use.
    EXPECT_EQ(read.replay->maxChannels(), replay::stream::EncodedStreamVersions().maxChannels);
    EXPECT_EQ(read.replay->mapName(), "Stadium_P");
    // Decodes the stream taken from the read file, not the encoder's in-memory output.
    const DecodedReplay decoded = replay::stream::DecodeNetworkStream(replay::stream::FromReplayFile(*read.replay));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.frames.size(), story.frames.size());
}

}  // namespace
