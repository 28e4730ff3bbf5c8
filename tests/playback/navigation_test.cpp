// Navigation during playback: skip, switch, take over and hand back, from the
// console and from the default key bindings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/playback/playback_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace seatswap::test {
namespace {

// Skip

struct SkipCase {
    const char* name;
    int from;
    const char* seconds;
    int to;
};

class SkipWithoutKeyframes : public PlaybackTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(SkipWithoutKeyframes, LandsOnTheExpectedIndex) {
    LoadCapture({.steps = 1000});  // highest index 992
    StartPlayback();
    plugin().currentStep = GetParam().from;
    plugin().forceBall = false;

    host->console(std::string("takeOver_skip ") + GetParam().seconds);

    EXPECT_EQ(plugin().currentStep, GetParam().to);
    EXPECT_TRUE(plugin().forceBall);
    EXPECT_EQ(host->cvar("takeOver_skip"), "0");
}

INSTANTIATE_TEST_SUITE_P(Skips, SkipWithoutKeyframes,
                         testing::Values(SkipCase{"Forward", 100, "5", 700}, SkipCase{"Back", 700, "-5", 100},
                                         SkipCase{"BackPastTheStart", 150, "-5", 0},
                                         SkipCase{"BackFromTheWrapZone", 149, "-5", 392},
                                         SkipCase{"ForwardPastTheEnd", 500, "5", 0},
                                         SkipCase{"ForwardOntoTheLastIndex", 392, "5", 992},
                                         SkipCase{"Fractional", 100, "1.5", 280},
                                         SkipCase{"BackFromZero", 0, "-2000", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class SkipWithKeyframes : public PlaybackTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(SkipWithKeyframes, StopsAtTheFirstKeyframeSequenceInBetween) {
    LoadCapture({.steps = 1000});
    plugin().keyframeCaptureIndices = {500, 600};
    host->console("takeOver_timeBeforKeyframe 3");  // sequences start at 140 and 240
    StartPlayback();
    plugin().currentStep = GetParam().from;

    host->console(std::string("takeOver_skip ") + GetParam().seconds);

    EXPECT_EQ(plugin().currentStep, GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Skips, SkipWithKeyframes,
                         testing::Values(SkipCase{"ForwardStopsAtTheFirst", 100, "5", 140},
                                         SkipCase{"ForwardStopsAtTheNext", 200, "5", 240},
                                         SkipCase{"ForwardFromASequenceStart", 140, "1", 240},
                                         SkipCase{"BackDoesNotStop", 700, "-5", 100},
                                         SkipCase{"BackThroughTheWrapStops", 100, "-5", 140}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, ASkipBelowOneSecondDoesNothingAndKeepsItsValue) {
    LoadCapture({.steps = 1000});
    StartPlayback();
    plugin().currentStep = 300;
    host->console("takeOver_skip 0.5");
    EXPECT_EQ(plugin().currentStep, 300);
    EXPECT_EQ(host->cvar("takeOver_skip"), "0.5");
}

TEST_F(PlaybackTest, OutsidePlaybackTheCommandsOnlyResetTheirVariables) {
    LoadCapture();
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    plugin().currentStep = 100;
    host.forgetTranscript();

    host->console("takeOver_skip 5");
    host->console("takeOver_switchPlayer 1");
    host->console("takeOver_switchBack 1");
    host->console("takeOver_takeOver 1");

    EXPECT_EQ(plugin().currentStep, 100);
    EXPECT_EQ(plugin().spectatedCar, 0);
    EXPECT_EQ(host->cvar("takeOver_skip"), "0");
    EXPECT_EQ(host->cvar("takeOver_switchPlayer"), "0");
    EXPECT_EQ(host->cvar("takeOver_switchBack"), "0");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "1") << "the take-over state is never reset by its command";
    EXPECT_THAT(host.pluginLines(), IsEmpty());
}

// Switching cars

class SwitchTest : public PlaybackTest {
protected:
    void StartWithFourCars() {
        LoadCapture({.steps = 300, .names = {"Ann", "Bob", "Cid", "Dee"}, .teams = {0, 1, 0, 1},
                     .bodies = {23, 23, 23, 23}});
        StartPlayback();
        host->steps(10);
    }
    void MarkMissing(int car) { plugin().carFrames[static_cast<std::size_t>(car + 4 * plugin().currentStep)].valid = false; }
};

TEST_F(SwitchTest, SwitchingOnFromTheLastCarWrapsToTheFirst) {
    StartWithFourCars();
    plugin().spectatedCar = 3;
    match->car(1).hidden = false;
    match->car(4).hidden = true;

    host->console("takeOver_switchPlayer 1");

    EXPECT_EQ(plugin().spectatedCar, 0);
    EXPECT_FALSE(match->car(4).hidden);
    EXPECT_TRUE(match->car(1).hidden);
    EXPECT_EQ(match->pri(0).team, 0);
    EXPECT_EQ(host->cvar("takeOver_switchPlayer"), "0");
}

TEST_F(SwitchTest, SwitchingMakesTheNextCarTheUsersPart) {
    StartWithFourCars();
    host->console("takeOver_switchPlayer 1");
    EXPECT_EQ(plugin().spectatedCar, 1);
    EXPECT_FALSE(match->car(1).hidden);
    EXPECT_TRUE(match->car(2).hidden);
    EXPECT_EQ(match->pri(0).team, 1);

    host->steps(1);
    EXPECT_TRUE(BodyAt(UserCar().body, Record(10, 1)));
    EXPECT_EQ(BotOf(1).body.location, (Vector{0, 0, 5000}));
    EXPECT_TRUE(BodyAt(BotOf(0).body, Record(10, 0)));
}

TEST_F(SwitchTest, SwitchingBackReachesThePreviousCar) {
    StartWithFourCars();
    host.forgetTranscript();
    host->console("takeOver_switchBack 1");
    EXPECT_EQ(plugin().spectatedCar, 3);
    EXPECT_THAT(host.pluginLines(),
                ElementsAre("takeOver_switchPlayer 1", "takeOver_switchPlayer 1", "takeOver_switchPlayer 1"));
    EXPECT_EQ(host->cvar("takeOver_switchBack"), "0");
    EXPECT_TRUE(match->car(4).hidden);
}

TEST_F(SwitchTest, ACarMissingAtThisStepIsPassedOver) {
    StartWithFourCars();
    plugin().spectatedCar = 1;
    MarkMissing(1);
    host->console("takeOver_switchPlayer 1");
    EXPECT_EQ(plugin().spectatedCar, 3);
    EXPECT_FALSE(match->car(3).hidden);
    EXPECT_TRUE(match->car(4).hidden);
}

TEST_F(SwitchTest, WhenNoCarFromTheSpectatedOnIsPresentTheSwitchWrapsToTheFirst) {
    StartWithFourCars();
    plugin().spectatedCar = 2;
    MarkMissing(2);
    MarkMissing(3);
    host->console("takeOver_switchPlayer 1");
    EXPECT_EQ(plugin().spectatedCar, 0);
    EXPECT_FALSE(match->car(4).hidden);
    EXPECT_TRUE(match->car(1).hidden);
}

TEST_F(SwitchTest, ASwitchAtAStepTheStoreNoLongerHoldsReadsNoRecord) {
    StartWithFourCars();
    plugin().spectatedCar = 1;
    plugin().carFrames.resize(4 * 5);  // a new capture has begun refilling the store
    host->console("takeOver_switchPlayer 1");
    EXPECT_EQ(plugin().spectatedCar, 2);
}

// Take over and hand back

TEST_F(PlaybackTest, TakingOverHoldsTheMomentAndHandingBackReturnsToIt) {
    LoadCapture({.steps = 1000});
    StartPlayback();
    host->steps(700);
    host.forgetTranscript();

    host->console("takeOver_takeOver 1");
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_pause 1", "sv_soccar_enablegoal 0", "boost set limited"));
    EXPECT_EQ(plugin().takeOverStep, 700);

    match->userInput.Throttle = 1.0f;
    host->steps(60);
    EXPECT_EQ(plugin().currentStep, 759);
    match->userInput.Throttle = 0;
    host.forgetTranscript();

    host->console("takeOver_takeOver 0");
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_pause 1"));
    EXPECT_EQ(plugin().currentStep, 700);
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "0");
    EXPECT_TRUE(plugin().forceBall);
    host->steps(1);
    EXPECT_TRUE(BodyAt(UserCar().body, Record(700, 0))) << "paused with the user's car back on its record";
}

TEST_F(PlaybackTest, TakingOverWithUnlimitedBoostSaysSo) {
    LoadCapture();
    StartPlayback();
    host->console("takeOver_limitedBoost 0");
    match->pri(0).ballTouches = 4;
    host.forgetTranscript();
    host->console("takeOver_takeOver 1");
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_pause 1", "sv_soccar_enablegoal 0", "boost set unlimited"));
    EXPECT_EQ(plugin().lastBallTouches, 4);
}

// A whole session with the default keys

TEST_F(PlaybackTest, AWholeSessionWithTheDefaultKeys) {
    LoadCapture({.steps = 3000});
    plugin().keyframeCaptureIndices = {2000};
    host->console("takeOver_bindings 1");
    host->console("takeOver_timeBeforKeyframe 5");  // the sequence starts at 1400
    StartPlayback();
    host->steps(100);

    ASSERT_TRUE(host->pressKey("Right"));
    EXPECT_EQ(plugin().currentStep, 1300);
    ASSERT_TRUE(host->pressKey("XboxTypeS_DPad_Right"));
    EXPECT_EQ(plugin().currentStep, 1400) << "stops at the keyframe sequence";
    EXPECT_EQ(host->gameCommands().back(), "default_right");
    ASSERT_TRUE(host->pressKey("Left"));
    EXPECT_EQ(plugin().currentStep, 800);

    ASSERT_TRUE(host->pressKey("Up"));
    EXPECT_EQ(plugin().spectatedCar, 1);
    ASSERT_TRUE(host->pressKey("XboxTypeS_DPad_Down"));
    EXPECT_EQ(plugin().spectatedCar, 0);
    ASSERT_TRUE(host->pressKey("Down"));
    EXPECT_EQ(plugin().spectatedCar, 2);
    ASSERT_TRUE(host->pressKey("XboxTypeS_DPad_Up"));
    EXPECT_EQ(plugin().spectatedCar, 0);

    ASSERT_TRUE(host->pressKey("B"));
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    EXPECT_EQ(StepApplied(), 800);
    ASSERT_TRUE(host->pressKey("XboxTypeS_LeftThumbStick"));
    EXPECT_EQ(host->cvar("takeOver_pause"), "0");
    EXPECT_EQ(StepApplied(), 800);

    // Take over at 801, drive off the recording, touch the ball, score.
    ASSERT_TRUE(host->pressKey("V"));
    EXPECT_EQ(plugin().takeOverStep, 801);
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "1");
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    match->userInput.Throttle = 1.0f;
    host->steps(1);
    EXPECT_EQ(host->cvar("takeOver_pause"), "0") << "throttle ends the held moment";
    host->steps(20);
    EXPECT_GT(UserCar().body.location.X, Record(820, 0).location.X + 100);
    EXPECT_TRUE(BodyAt(BotOf(1).body, Record(820, 1)));
    match->pri(0).ballTouches += 1;
    host->steps(1);
    EXPECT_FALSE(plugin().forceBall);
    match->teams[0].score += 1;
    host->steps(1);
    EXPECT_EQ(match->totalScore(), 0) << "the recorded score is put back";

    // Hand back with the controller's Back button: paused at the take-over moment.
    match->userInput.Throttle = 0;
    ASSERT_TRUE(host->pressKey("XboxTypeS_Back"));
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "0");
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    EXPECT_EQ(StepApplied(), 801);
    EXPECT_TRUE(BodyAt(UserCar().body, Record(801, 0)));

    // Stop.
    host->console("takeOver_controllGame 0");
    host->steps(1);
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
}

}  // namespace
}  // namespace seatswap::test
