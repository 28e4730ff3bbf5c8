/*
 * Drives ReplayTimeline over hand-built recordings and checks how step advances replay time, how
 * skipToFrame clamps, and what cars(), ball() and frame() show. straightDrive builds the usual
 * input, a car moving 100 uu per frame at 30 fps with a rising ball, so expected positions follow
 * directly from frame numbers. Tests at the default step treat four steps as one 30 fps frame.
 */
#include "emulator/recording/replay_timeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace emu {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A replay of `seconds` at `fps` whose one car drives along x at 3000 uu/s
// and whose ball rises 30 uu per frame.
std::shared_ptr<Recording> straightDrive(int seconds, int fps = 30) {
    // Makes seconds × fps + 1 frames, both ends included; the clock drops one second per fps
    // frames through integer division, and ballTouches equals the frame index so held values are
    // easy to spot.
    auto rec = std::make_shared<Recording>();
    rec->fps = fps;
    rec->cars = {{"Ada", 23, 0}};
    for (int k = 0; k <= seconds * fps; ++k) {
        RecordedFrame f;
        f.time = static_cast<float>(k) / static_cast<float>(fps);
        CarSample car;
        car.body.location = {3000.0f * f.time, 0, 17};
        car.body.velocity = {3000, 0, 0};
        car.ballTouches = k;
        f.cars.push_back(car);
        RigidBodyState ball;
        ball.location = {0, 0, 100.0f + 30.0f * static_cast<float>(k)};
        f.ball = ball;
        f.secondsRemaining = 300 - k / fps;
        rec->frames.push_back(f);
    }
    return rec;
}

void stepTimes(ReplayTimeline& timeline, int steps, double stepSeconds = replay::viewing::PhysicsStepSeconds) {
    for (int i = 0; i < steps; ++i) timeline.step(stepSeconds);
}

// Time model

TEST(ReplayTimeline, EachStepMovesTheReplayByTheGameTimeItCovers) {
    struct Case {
        double stepSeconds;
        int stepsPerSecond;
    };
    // For each step size, one step fewer than a second stays short of frame 30 and one more lands
    // on it exactly, so accumulated time must not drift below a frame boundary.
    for (const Case c : {Case{1.0 / 120, 120}, Case{1.0 / 24, 24}, Case{1.0 / 40, 40}}) {
        SCOPED_TRACE("steps of " + std::to_string(c.stepSeconds) + " s");
        ReplayTimeline timeline(straightDrive(3));
        stepTimes(timeline, c.stepsPerSecond - 1, c.stepSeconds);
        EXPECT_LT(timeline.currentFrame(), 30);
        timeline.step(c.stepSeconds);
        EXPECT_EQ(timeline.currentFrame(), 30);
        EXPECT_NEAR(timeline.replayTime(), 1.0, 1e-9);
        stepTimes(timeline, c.stepsPerSecond, c.stepSeconds);
        EXPECT_EQ(timeline.currentFrame(), 60);
    }
}

TEST(ReplayTimeline, AHugeStepJumpsASecondToTheLastFrameAndStandsStill) {
    ReplayTimeline timeline(straightDrive(10));
    // About 1042 s per step, yet each step moves only 30 frames, one second; ten steps reach frame
    // 300, the last of a 10 s replay, and further steps change nothing.
    const double fastForward = 500000.0 / 60 / 8;
    timeline.step(fastForward);
    EXPECT_EQ(timeline.currentFrame(), 30);
    stepTimes(timeline, 9, fastForward);
    EXPECT_EQ(timeline.currentFrame(), 300);
    EXPECT_TRUE(timeline.atEnd());
    const Vector there = timeline.cars().at(0).body.location;
    stepTimes(timeline, 50);
    EXPECT_EQ(timeline.currentFrame(), 300);
    EXPECT_FLOAT_EQ(timeline.replayTime(), 10);
    EXPECT_FLOAT_EQ(timeline.cars().at(0).body.location.X, there.X);
}

TEST(ReplayTimeline, AStepOfNoTimeOrLessStandsStill) {
    // Zero and negative steps leave both the frame and the time at 0.
    for (const double seconds : {0.0, -2.0}) {
        ReplayTimeline timeline(straightDrive(2));
        stepTimes(timeline, 100, seconds);
        EXPECT_EQ(timeline.currentFrame(), 0);
        EXPECT_EQ(timeline.replayTime(), 0);
    }
}

TEST(ReplayTimeline, SkipToFrameJumpsToThatFrameAndPlaysOnFromIt) {
    struct Case {
        int asked;
        int reached;
    };
    // Asked frames are clamped to 0 through the last frame, 90 for 3 s; after 200 steps the skip
    // still lands exactly, and four more steps move one frame unless already last.
    for (const Case c : {Case{45, 45}, Case{0, 0}, Case{-7, 0}, Case{5000, 90}}) {
        SCOPED_TRACE("skip to " + std::to_string(c.asked));
        ReplayTimeline timeline(straightDrive(3));
        stepTimes(timeline, 200);
        timeline.skipToFrame(c.asked);
        EXPECT_EQ(timeline.currentFrame(), c.reached);
        EXPECT_FLOAT_EQ(timeline.cars().at(0).body.location.X, 100.0f * static_cast<float>(c.reached));
        stepTimes(timeline, 4);
        EXPECT_EQ(timeline.currentFrame(), std::min(c.reached + 1, 90));
    }
}

// What is shown

TEST(ReplayTimeline, MidwayBetweenTwoFramesBodiesAreInterpolated) {
    ReplayTimeline timeline(straightDrive(1));
    stepTimes(timeline, 4 * 10 + 2);  // half way from frame 10 to frame 11
    EXPECT_EQ(timeline.currentFrame(), 10);
    // Frame 10.5 puts the car at 1050 and the ball at 100 + 30 × 10.5 = 415; touches and clock
    // come from frame 10.
    EXPECT_NEAR(timeline.cars().at(0).body.location.X, 1050, 0.05);
    EXPECT_NEAR(timeline.ball()->location.Z, 100 + 30 * 10.5, 0.01);
    EXPECT_EQ(timeline.cars().at(0).ballTouches, 10);  // recorded values are not interpolated
    EXPECT_EQ(timeline.frame().secondsRemaining, 300);
}

TEST(ReplayTimeline, RotationsTakeTheShortestWayRoundTheCircle) {
    auto rec = straightDrive(1);
    // Midway, pitch goes 100 to -100 through 0, while yaw and roll cross the ±32768 seam (136
    // apart) rather than sweeping 65400 units the long way, landing on -32768.
    rec->frames[0].cars[0].body.rotation = {100, 32700, -32700};
    rec->frames[1].cars[0].body.rotation = {-100, -32700, 32700};
    ReplayTimeline timeline(rec);
    stepTimes(timeline, 2);
    const Rotator r = timeline.cars().at(0).body.rotation;
    EXPECT_EQ(r.Pitch, 0);
    EXPECT_EQ(r.Yaw, -32768);
    EXPECT_EQ(r.Roll, -32768);
}

TEST(ReplayTimeline, CarsShownAreTheCurrentFramesInArrivalOrder) {
    // Ada leaves after frame 1; Bram stays; Cleo arrives at frame 2.
    auto rec = std::make_shared<Recording>();
    rec->cars = {{"Ada", 23, 0}, {"Bram", 23, 1}, {"Cleo", 23, 1}};
    for (int k = 0; k < 4; ++k) {
        RecordedFrame f;
        f.time = static_cast<float>(k) / 30;
        for (const int id : {0, 1, 2}) {
            if ((id == 0 && k >= 2) || (id == 2 && k < 2)) continue;
            CarSample s;
            s.actorId = id;
            s.body.location = {100.0f * static_cast<float>(k), static_cast<float>(id), 17};
            f.cars.push_back(s);
        }
        rec->frames.push_back(f);
    }
    auto ids = [](const ReplayTimeline& t) {
        std::vector<int> v;
        for (const CarSample& s : t.cars()) v.push_back(s.actorId);
        return v;
    };
    ReplayTimeline timeline(rec);
    EXPECT_THAT(ids(timeline), ElementsAre(0, 1));
    stepTimes(timeline, 6);  // midway between frames 1 and 2: Ada is not in frame 2
    EXPECT_THAT(ids(timeline), ElementsAre(0, 1));
    EXPECT_FLOAT_EQ(timeline.cars()[0].body.location.X, 100);       // held as recorded
    EXPECT_NEAR(timeline.cars()[1].body.location.X, 150, 0.01);     // interpolated
    stepTimes(timeline, 2);
    // At frame 2 Ada is gone and Cleo, absent earlier, follows Bram.
    EXPECT_THAT(ids(timeline), ElementsAre(1, 2));
}

TEST(ReplayTimeline, NoBallWhileTheFrameHasNone) {
    auto rec = straightDrive(1);
    rec->frames[1].ball.reset();
    rec->frames[2].ball.reset();
    ReplayTimeline timeline(rec);
    stepTimes(timeline, 2);  // frame 0, next frame without ball: shown as recorded
    ASSERT_TRUE(timeline.ball().has_value());
    EXPECT_FLOAT_EQ(timeline.ball()->location.Z, 100);
    stepTimes(timeline, 2);
    // Frame 1 has no ball, so none is shown; by frame 3, twelve steps in, the ball is back.
    EXPECT_FALSE(timeline.ball().has_value());
    stepTimes(timeline, 8);
    EXPECT_TRUE(timeline.ball().has_value());
}

TEST(ReplayTimeline, AnEmptyRecordingShowsNothingAndIsAtItsEnd) {
    // A recording with no frames: stepping and skipping keep frame 0, and frame() gives a default
    // frame.
    ReplayTimeline timeline(std::make_shared<Recording>());
    timeline.step(replay::viewing::PhysicsStepSeconds);
    timeline.skipToFrame(10);
    EXPECT_TRUE(timeline.atEnd());
    EXPECT_EQ(timeline.currentFrame(), 0);
    EXPECT_THAT(timeline.cars(), IsEmpty());
    EXPECT_FALSE(timeline.ball().has_value());
    EXPECT_EQ(timeline.frame().roundCountdown, 0);
}

}  // namespace
}  // namespace emu
