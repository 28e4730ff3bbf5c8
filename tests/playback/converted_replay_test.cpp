// The whole road on the emulator's own world: a replay converted in the viewer,
// the offline match it opens, and the playback in it, steered like a user would.

#include <algorithm>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/capture/replay_plan.h"
#include "tests/playback/playback_fixture.h"
#include "tests/support/seatswap_test.h"

using testing::ElementsAre;

namespace seatswap::test {
namespace {

using seatswap::test::OpenReplay;

class ConvertedReplayTest : public SeatswapTest {
protected:
    // Dereferences without a check. It is used only after ConvertShownReplay has asserted that a
    // match exists.
    emu::Match& match() { return *host->match(); }

    // Converts the replay shown and waits until its playback runs.
    void ConvertDefaultReplay() {
        host->openDefaultReplay();
        ConvertShownReplay();
    }
    void ConvertShownReplay() {
        host->console("takeOver_convert 1");
        // Steps the host up to 60000 times until playback reports running. If that fails, the
        // host's errors are printed.
        ASSERT_TRUE(host.stepUntil("takeOver_controllGame", "1", 60000)) << testing::PrintToString(host->errors());
        ASSERT_NE(host->match(), nullptr);
    }

    // The captured frame of car `car` at `step`, found through CarFrameIndex.
    const CarFrame& Record(int step, int car) {
        return plugin().carFrames.at(plugin().CarFrameIndex(step, car));
    }
    // True when every bot but the spectated car's stands on its record of `step`.
    bool BotsOnRecords(int step) {
        for (int c = 0; c < plugin().carCount; ++c)
            if (c != plugin().spectatedCar && !BodyAt(match().cars.at(c + 1).body, Record(step, c))) return false;
        return true;
    }
    emu::Car& UserCar() { return match().cars.front(); }
};

TEST_F(ConvertedReplayTest, ABotForEveryReplayedPlayerFollowsTheCapture) {
    ConvertDefaultReplay();
    EXPECT_EQ(plugin().playbackLength, plugin().captureCount);
    std::vector<std::string> names;
    for (const auto& car : match().cars) names.push_back(car.ownerName);
    // The user's car comes first, then one bot per replayed player.
    EXPECT_THAT(names, ElementsAre("Player", "Ada", "Bram", "Cleo", "Dario"));
    EXPECT_TRUE(match().cars.at(1).hidden);

    for (int i = 0; i < 600; ++i) {
        host->steps(1);
        // currentStep already points past the step just applied, so the applied one is currentStep
        // - 1.
        const int applied = plugin().currentStep - 1;
        ASSERT_TRUE(BotsOnRecords(applied)) << "step " << applied;
        // Before any take-over, the user's car is also placed on the spectated car's record each
        // step.
        ASSERT_TRUE(BodyAt(UserCar().body, Record(applied, 0))) << "step " << applied;
    }
    EXPECT_EQ(match().pris[0].team, plugin().carTeams[0]);
    EXPECT_EQ(match().pris[3].team, 1) << "Cleo's bot plays for team 1";
}

TEST_F(ConvertedReplayTest, TakeOverDriveAndHandBack) {
    ConvertDefaultReplay();
    host->steps(400);
    host->console("takeOver_takeOver 1");
    const int moment = plugin().takeOverStep;
    EXPECT_THAT(host->gameCommands(), testing::Contains("sv_soccar_enablegoal 0"));
    EXPECT_FALSE(match().goalsEnabled());

    // Full throttle for one step ends the held moment. That step applies nothing: after 240 more
    // steps, the last applied is moment + 239, not moment + 240.
    match().userInput.Throttle = 1.0f;
    host->steps(1);
    ASSERT_EQ(host->cvar("takeOver_pause"), "0") << "throttle ends the held moment";
    host->steps(240);
    const int applied = plugin().currentStep - 1;
    EXPECT_EQ(applied, moment + 239);
    EXPECT_FALSE(BodyAt(UserCar().body, Record(applied, 0))) << "the user's car has left the recording";
    EXPECT_TRUE(BotsOnRecords(applied)) << "while the bots keep following it";

    match().userInput.Throttle = 0;
    // Handing back returns playback to the take-over moment and holds it there. The three steps
    // after it do not advance currentStep.
    host->console("takeOver_takeOver 0");
    EXPECT_EQ(plugin().currentStep, moment);
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    host->steps(3);
    EXPECT_EQ(plugin().currentStep, moment);
    EXPECT_TRUE(BodyAt(UserCar().body, Record(moment, 0)));
    EXPECT_TRUE(BotsOnRecords(moment));
}

TEST_F(ConvertedReplayTest, SkipStopsAtAKeyframeSequenceAndSwitchingGoesRound) {
    // A replay whose export carries a keyframe at 50 s.
    ReplayPlan plan;
    plan.frames = 3000;
    plan.cars = {{"Ada", 23, 0}, {"Bram", 403, 0}, {"Cleo", 4284, 1}, {"Dario", 22, 1}};
    // A keyframe at frame 1500 of 3000, halfway through the replay.
    plan.keyframes = {1500};
    OpenReplay(*host, plan);
    ConvertShownReplay();
    ASSERT_EQ(plugin().keyframeCaptureIndices.size(), 1u);
    host->console("takeOver_timeBeforKeyframe 2");
    // The test takes 2 s before the keyframe as 240 steps. A sequence start above 100 leaves room
    // to start 100 steps earlier.
    const int sequenceStart = plugin().keyframeCaptureIndices[0] - 240;
    ASSERT_GT(sequenceStart, 100);
    // Starting 100 steps before the sequence, a 10 s skip would pass it; the skip must stop at its
    // start.
    plugin().currentStep = sequenceStart - 100;

    host->console("takeOver_skip 10");
    EXPECT_EQ(plugin().currentStep, sequenceStart);
    host->steps(1);
    EXPECT_TRUE(BotsOnRecords(sequenceStart));

    // Two switches move from car 0 to car 2. The bot of car 0 (match car 1) reappears, the bot of
    // car 2 (match car 3) is hidden, and the user takes Cleo's team 1.
    host->console("takeOver_switchPlayer 1");
    host->console("takeOver_switchPlayer 1");
    EXPECT_EQ(plugin().spectatedCar, 2);
    EXPECT_FALSE(match().cars.at(1).hidden);
    EXPECT_TRUE(match().cars.at(3).hidden);
    EXPECT_EQ(match().pris[0].team, 1);
    host->steps(1);
    EXPECT_TRUE(BodyAt(UserCar().body, Record(sequenceStart + 1, 2)));
    EXPECT_TRUE(BotsOnRecords(sequenceStart + 1));

    // Switching back returns to the previous spectated car, 1, not to the first one.
    host->console("takeOver_switchBack 1");
    EXPECT_EQ(plugin().spectatedCar, 1);
}

TEST_F(ConvertedReplayTest, JumpsWalkTheGoalsAndKeyframesOfTheBuiltInReplay) {
    // Keyframes at 20.0 s and 70.0 s and two goals. The goals fall where the emulator's physics puts
    // them (26.8 s and 65.9 s here; a libm of another platform moves them), so their times are read
    // from the capture's marks.
    ConvertDefaultReplay();
    // Each lead point is a keyframe or goal time minus this 2.5 s lead. The expected list is
    // sorted so it matches LeadPoints in time order.
    host->console("takeOver_jumpLead 2.5");
    ASSERT_EQ(plugin().keyframeCaptureIndices.size(), 2u);
    ASSERT_EQ(plugin().team0GoalSteps.size() + plugin().team1GoalSteps.size(), 2u);
    EXPECT_NEAR(plugin().StepTime(plugin().keyframeCaptureIndices[0]), 20.0f, 0.05f);
    EXPECT_NEAR(plugin().StepTime(plugin().keyframeCaptureIndices[1]), 70.0f, 0.05f);
    std::vector<float> leadPoints;
    for (const auto* marks : {&plugin().keyframeCaptureIndices, &plugin().team0GoalSteps, &plugin().team1GoalSteps})
        for (const std::int32_t step : *marks) leadPoints.push_back(plugin().StepTime(step) - 2.5f);
    std::sort(leadPoints.begin(), leadPoints.end());
    EXPECT_THAT(plugin().LeadPoints(2.5f), testing::Pointwise(testing::FloatNear(0.05f), leadPoints));

    // Each forward jump lands on the next lead point in turn. After one step, the bots stand on
    // the step just applied.
    for (const float point : leadPoints) {
        host->console("takeOver_jump 1");
        EXPECT_NEAR(plugin().StepTime(plugin().currentStep), point, 0.05f);
        host->steps(1);
        EXPECT_TRUE(BotsOnRecords(plugin().currentStep - 1));
    }
    // Running 2 s past the last point makes the first backward jump land on that last point, and
    // the rest walk back in reverse order.
    host->runFor(2.0);
    for (auto point = leadPoints.rbegin(); point != leadPoints.rend(); ++point) {
        host->console("takeOver_jump -1");
        EXPECT_NEAR(plugin().StepTime(plugin().currentStep), *point, 0.05f);
    }
}

TEST_F(ConvertedReplayTest, StoppedAndRelaunchedFromTheCaptureInMemory) {
    ConvertDefaultReplay();
    host->steps(200);
    host->console("takeOver_controllGame 0");
    host->steps(1);
    // With playback stopped, no physics-step event is counted.
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    const auto captured = plugin().captureCount;

    host->console("takeOver_openReplay 1");
    ASSERT_TRUE(host.stepUntil("takeOver_controllGame", "1", 60000));
    // Relaunching reuses the capture in memory, so the capture count does not change.
    EXPECT_EQ(plugin().captureCount, captured);
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "0");
    EXPECT_EQ(match().cars.size(), 5u) << "a fresh match with fresh bots";
    host->steps(10);
    // Ten steps after the relaunch, currentStep is 10, so playback starts again from step 0.
    EXPECT_EQ(plugin().currentStep, 10);
    EXPECT_TRUE(BotsOnRecords(9));
}

TEST_F(ConvertedReplayTest, WithGoalsOnTheGamesGoalReplayHoldsThePlayback) {
    host->console("takeOver_disableGoal 0");
    ConvertDefaultReplay();
    // With goals on, the goal-replay event is counted once and the match request lacks the
    // DisableGoalDelay tag.
    EXPECT_EQ(host->events().count(emu::GoalReplayBeginEvent), 1);
    EXPECT_FALSE(match().request().hasTag("DisableGoalDelay"));

    // The ball recorded deep in a goal: the match counts it and replays it.
    plugin().ballFrames[500].location = Vector{0, 5400, 200};
    for (int i = 0; i < 600 && !plugin().goalReplayActive; ++i) host->steps(1);
    ASSERT_TRUE(plugin().goalReplayActive);
    const int held = plugin().currentStep;
    // The goal is scored by the step that applies record 500, so playback is held at 501.
    EXPECT_EQ(held, 501);
    host->steps(120);
    EXPECT_EQ(plugin().currentStep, held) << "nothing is applied while the game replays the goal";

    // Steps at most GoalReplaySteps + 1 times, stopping as soon as the goal replay ends.
    for (int i = 0; i <= emu::Match::GoalReplaySteps && plugin().goalReplayActive; ++i) host->steps(1);
    EXPECT_FALSE(plugin().goalReplayActive);
    EXPECT_EQ(plugin().currentStep, held + 1) << "the step that ends the goal replay applies again";
    host->steps(2);
    EXPECT_EQ(plugin().currentStep, held + 3);
    EXPECT_TRUE(BotsOnRecords(held + 2));
    // The goal the match counted itself released the ball, so the plugin no longer forces it.
    EXPECT_FALSE(plugin().forceBall) << "the match's own goal released the ball";
}

}  // namespace
}  // namespace seatswap::test
