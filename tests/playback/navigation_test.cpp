// Navigation during playback: skip, jump, switch, take over, hand back and try
// again, from the console and from the default key bindings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/playback/playback_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pointwise;

namespace seatswap::test {
namespace {

// Skip

struct SkipCase {
    // Holds the step indices before and after the skip, with the seconds typed as text so
    // fractional and negative values reach the console unchanged.
    const char* name;
    int from;
    const char* seconds;
    int to;
};

class SkipWithoutKeyframes : public PlaybackTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(SkipWithoutKeyframes, LandsOnTheExpectedIndex) {
    // Each skip second moves 120 indices here: 100 + 5 × 120 = 700, and 1.5 s gives 100 + 180 =
    // 280.
    LoadCapture({.steps = 1000});  // highest index 992
    StartPlayback();
    plugin().currentStep = GetParam().from;
    // Cleared first, so the check below shows it is the skip itself that asks for the ball to go
    // back onto its record.
    plugin().forceBall = false;

    host->console(std::string("takeOver_skip ") + GetParam().seconds);

    EXPECT_EQ(plugin().currentStep, GetParam().to);
    EXPECT_TRUE(plugin().forceBall);
    EXPECT_EQ(host->cvar("takeOver_skip"), "0");
}

// Forward past 992 lands on 0, while 392 + 600 lands exactly on 992. Back from 150 stops at 0, but
// back from 149 lands on 392, which is 992 − 600. From 0, any backward amount stays at 0.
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
    // 3 s at 120 indices a second is 360, so keyframes 500 and 600 give the two sequence starts.
    host->console("takeOver_timeBeforKeyframe 3");  // sequences start at 140 and 240
    StartPlayback();
    plugin().currentStep = GetParam().from;

    host->console(std::string("takeOver_skip ") + GetParam().seconds);

    EXPECT_EQ(plugin().currentStep, GetParam().to);
}

// A forward skip stops at the first sequence start ahead, never at the one it stands on: from 140,
// 1 s would reach 260 but stops at 240. A plain backward skip passes both starts, but one that
// wraps past the start stops at 140.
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
    // Values below one second are not acted on, and unlike a skip that runs, the cvar keeps what
    // was typed.
    host->console("takeOver_skip 0.5");
    EXPECT_EQ(plugin().currentStep, 300);
    EXPECT_EQ(host->cvar("takeOver_skip"), "0.5");
}

TEST_F(PlaybackTest, OutsidePlaybackTheCommandsOnlyResetTheirVariables) {
    LoadCapture();
    // The match is entered but no playback is started, so each navigation command has nothing to
    // act on.
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    plugin().currentStep = 100;
    host.forgetTranscript();

    host->console("takeOver_skip 5");
    host->console("takeOver_switchPlayer 1");
    host->console("takeOver_switchBack 1");
    host->console("takeOver_jump 1");
    host->console("takeOver_takeOver 1");
    host->console("takeOver_retry 1");

    EXPECT_EQ(plugin().currentStep, 100);
    EXPECT_EQ(plugin().spectatedCar, 0);
    EXPECT_EQ(host->cvar("takeOver_skip"), "0");
    EXPECT_EQ(host->cvar("takeOver_jump"), "0");
    EXPECT_EQ(host->cvar("takeOver_retry"), "0");
    EXPECT_EQ(host->cvar("takeOver_switchPlayer"), "0");
    EXPECT_EQ(host->cvar("takeOver_switchBack"), "0");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "1") << "the take-over state is never reset by its command";
    // Apart from the bot spawn line, which forgetTranscript already dropped, none of the commands
    // sends anything.
    EXPECT_THAT(host.pluginLines(), IsEmpty());
}

// Switching cars

class SwitchTest : public PlaybackTest {
protected:
    void StartWithFourCars() {
        // Four cars on alternating teams. Stepping 10 leaves playback at index 10, so Record(10,
        // n) is what each car should hold.
        LoadCapture({.steps = 300, .names = {"Ann", "Bob", "Cid", "Dee"}, .teams = {0, 1, 0, 1},
                     .bodies = {23, 23, 23, 23}});
        StartPlayback();
        host->steps(10);
    }
    // The store keeps four frames per step, car by car, so car 1 at step 10 is entry 1 + 4 × 10 =
    // 41. Only the current step's frame is marked.
    void MarkMissing(int car) { plugin().carFrames[static_cast<std::size_t>(car + 4 * plugin().currentStep)].valid = false; }
};

TEST_F(SwitchTest, SwitchingOnFromTheLastCarWrapsToTheFirst) {
    StartWithFourCars();
    plugin().spectatedCar = 3;
    // car(k + 1) is the bot of recorded car k. The spectated car's bot is hidden while the user's
    // car plays it, so car(4) starts hidden for spectated car 3.
    match->car(1).hidden = false;
    match->car(4).hidden = true;

    host->console("takeOver_switchPlayer 1");

    EXPECT_EQ(plugin().spectatedCar, 0);
    EXPECT_FALSE(match->car(4).hidden);
    EXPECT_TRUE(match->car(1).hidden);
    // The user's primary takes the team of the newly spectated car, Ann's team 0.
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
    // The bot of the car the user now plays is parked at height 5000, and the bot that was hidden
    // goes back onto its record.
    EXPECT_EQ(BotOf(1).body.location, (Vector{0, 0, 5000}));
    EXPECT_TRUE(BodyAt(BotOf(0).body, Record(10, 0)));
}

TEST_F(SwitchTest, SwitchingBackReachesThePreviousCar) {
    StartWithFourCars();
    host.forgetTranscript();
    host->console("takeOver_switchBack 1");
    EXPECT_EQ(plugin().spectatedCar, 3);
    // Switching back is done as three forward switches, which with four cars is one step back: 0
    // to 3.
    EXPECT_THAT(host.pluginLines(),
                ElementsAre("takeOver_switchPlayer 1", "takeOver_switchPlayer 1", "takeOver_switchPlayer 1"));
    EXPECT_EQ(host->cvar("takeOver_switchBack"), "0");
    EXPECT_TRUE(match->car(4).hidden);
}

TEST_F(SwitchTest, ACarMissingAtThisStepIsPassedOver) {
    StartWithFourCars();
    plugin().spectatedCar = 1;
    // With car 1's frame at step 10 invalid, the switch from 1 ends on 3, not 2.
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
    // Cars 2 and 3 are both invalid at step 10, so the switch from 2 wraps to 0 and unhides
    // car(4).
    host->console("takeOver_switchPlayer 1");
    EXPECT_EQ(plugin().spectatedCar, 0);
    EXPECT_FALSE(match->car(4).hidden);
    EXPECT_TRUE(match->car(1).hidden);
}

TEST_F(SwitchTest, ASwitchAtAStepTheStoreNoLongerHoldsReadsNoRecord) {
    StartWithFourCars();
    plugin().spectatedCar = 1;
    // 4 × 5 leaves 20 entries, five steps' worth. Index 10 lies past the end, so no frame is read
    // as missing and the switch simply goes from 1 to 2.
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
    // Taking over pauses, turns goals off and sets the boost mode, in that order. takeOverStep
    // keeps the index the take-over began at, 700.
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_pause 1", "sv_soccar_enablegoal 0", "boost set limited"));
    EXPECT_EQ(plugin().takeOverStep, 700);

    match->userInput.Throttle = 1.0f;
    host->steps(60);
    // The first step with throttle ends the hold at 700, so 60 steps end at 759, not 760.
    EXPECT_EQ(plugin().currentStep, 759);
    match->userInput.Throttle = 0;
    host.forgetTranscript();

    host->console("takeOver_takeOver 0");
    // Handing back sends only the pause. Playback returns to takeOverStep, and the ball is flagged
    // to go back onto its record.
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
    // This count is read into lastBallTouches at take-over, so a later rise is what AttemptSummary
    // reports as a touch.
    match->pri(0).ballTouches = 4;
    host.forgetTranscript();
    host->console("takeOver_takeOver 1");
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_pause 1", "sv_soccar_enablegoal 0", "boost set unlimited"));
    EXPECT_EQ(plugin().lastBallTouches, 4);
}

// Jumps

// 100 s of replay at 30 frames a second (step s at s / 30 s) with keyframes at 20 s and 70 s and goals at
// 26.8 s and 65.9 s; with a lead of 2.5 s the lead points are 17.5, 24.3, 63.4 and 67.5 s.
class JumpTest : public PlaybackTest {
protected:
    void StartWithMarks() {
        LoadCapture({.steps = 3000});
        plugin().keyframeCaptureIndices = {600, 2100};
        // The scores rise at step 804 for team 0 and at step 1977 for team 1, which is 26.8 s and
        // 65.9 s at 30 a second. Keyframes 600 and 2100 are 20 s and 70 s.
        for (int s = 804; s < 3000; ++s) plugin().scoreFrames[static_cast<std::size_t>(s)].team0Score = 1;
        for (int s = 1977; s < 3000; ++s) plugin().scoreFrames[static_cast<std::size_t>(s)].team1Score = 1;
        host->console("takeOver_jumpLead 2.5");
        StartPlayback();
    }
    // The replay time playback stands at.
    float Now() { return plugin().StepTime(plugin().currentStep); }
    // Jumps and tells the replay time landed on.
    float JumpFrom(float seconds, const char* direction) {
        // Seconds become the nearest step at 30 a second, so 24.3 s is step 729.
        plugin().currentStep = static_cast<int>(std::lround(seconds * 30));
        host->console(std::string("takeOver_jump ") + direction);
        EXPECT_EQ(host->cvar("takeOver_jump"), "0");
        return Now();
    }
};

// A landing is rounded to a whole step, so times match to within one frame.
constexpr float OneFrame = 1.0f / 30;

TEST_F(JumpTest, LeadPointsLieTheLeadBeforeEveryGoalAndKeyframeMark) {
    StartWithMarks();
    EXPECT_THAT(plugin().LeadPoints(2.5f), Pointwise(testing::FloatNear(1e-4f), {17.5f, 24.3f, 63.4f, 67.5f}));
    // With no lead, the points are the marks themselves.
    EXPECT_THAT(plugin().LeadPoints(0), Pointwise(testing::FloatNear(1e-4f), {20.0f, 26.8f, 65.9f, 70.0f}));
}

struct JumpCase {
    const char* name;
    float from;             // replay seconds
    const char* direction;  // the value typed
    float to;               // replay seconds landed on
};

class JumpLandings : public JumpTest, public testing::WithParamInterface<JumpCase> {};

TEST_P(JumpLandings, LandOnTheLeadPointThatWay) {
    StartWithMarks();
    plugin().forceBall = false;
    EXPECT_NEAR(JumpFrom(GetParam().from, GetParam().direction), GetParam().to, OneFrame);
    // When the jump does not move, forceBall may stay false.
    EXPECT_TRUE(plugin().forceBall || GetParam().from == GetParam().to) << "the ball goes back onto its record";
}

// Going back, a lead point less than a second behind is passed over. From 24.8 s, 24.3 is 0.5 s
// behind, so the jump goes on to 17.5. From 25.5 s it is 1.2 s behind and is taken. From 18 s
// nothing else lies behind, so nothing moves. Forward never lands on the point it stands on.
INSTANTIATE_TEST_SUITE_P(
    Jumps, JumpLandings,
    testing::Values(JumpCase{"ForwardFromTheStart", 0, "1", 17.5f}, JumpCase{"ForwardToAGoal", 20, "1", 24.3f},
                    JumpCase{"ForwardFromALeadPoint", 24.3f, "1", 63.4f},
                    JumpCase{"ForwardToTheLast", 64, "1", 67.5f},
                    JumpCase{"ForwardPastTheLastMovesNothing", 67.5f, "1", 67.5f},
                    JumpCase{"BackFromTheEnd", 95, "-1", 67.5f},
                    JumpCase{"BackOverALeadPointLessThanASecondBehind", 24.8f, "-1", 17.5f},
                    JumpCase{"BackToALeadPointASecondBehind", 25.5f, "-1", 24.3f},
                    JumpCase{"BackBeforeTheFirstMovesNothing", 18, "-1", 18},
                    JumpCase{"AnyNegativeValueIsBack", 30, "-0.5", 24.3f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JumpTest, PressesWalkMarkByMarkBothWays) {
    StartWithMarks();
    // Turns on the default bindings: PageDown and the right shoulder jump forward, PageUp and the
    // left shoulder jump back.
    host->console("takeOver_bindings 1");
    std::vector<float> forward, back;
    for (int press = 0; press < 5; ++press) {
        ASSERT_TRUE(host->pressKey(press % 2 == 0 ? "PageDown" : "XboxTypeS_RightShoulder"));
        forward.push_back(Now());
    }
    for (int press = 0; press < 5; ++press) {
        ASSERT_TRUE(host->pressKey(press % 2 == 0 ? "PageUp" : "XboxTypeS_LeftShoulder"));
        back.push_back(Now());
    }
    EXPECT_THAT(forward, Pointwise(testing::FloatNear(OneFrame), {17.5f, 24.3f, 63.4f, 67.5f, 67.5f}));
    // From 67.5 s the first back press reaches 63.4, which is 4.1 s behind. Once at 17.5, nothing
    // is left behind.
    EXPECT_THAT(back, Pointwise(testing::FloatNear(OneFrame), {63.4f, 24.3f, 17.5f, 17.5f, 17.5f}));
    EXPECT_EQ(host->cvar("takeOver_jump"), "0");
}

TEST_F(JumpTest, WithoutMarksNothingMoves) {
    LoadCapture({.steps = 3000});
    // No keyframes and no score change means no lead points, so both directions leave index 1500.
    StartPlayback();
    plugin().currentStep = 1500;
    host->console("takeOver_jump 1");
    host->console("takeOver_jump -1");
    EXPECT_EQ(plugin().currentStep, 1500);
    EXPECT_EQ(host->cvar("takeOver_jump"), "0");
}

TEST_F(JumpTest, ALeadPointBeforeTheReplayStartsLandsOnItsFirstStep) {
    StartWithMarks();
    host->console("takeOver_jumpLead 30");  // lead points -10, -3.2, 35.9 and 40 s
    // Back from 30 s, the latest point behind is -3.2 s, which clamps to step 0. Forward from 0,
    // the first point ahead is 35.9 s.
    EXPECT_EQ(JumpFrom(30, "-1"), 0.0f);
    EXPECT_NEAR(JumpFrom(0, "1"), 35.9f, OneFrame);
}

// A jump is a skip that knows where to land: pause and take-over stay as they are.
TEST_F(JumpTest, PauseAndTakeOverBehaveAsForASkip) {
    StartWithMarks();
    // Playback is now at step 100, about 3.3 s, so the next lead point is 17.5 s, step 525.
    host->steps(100);

    host->console("takeOver_pause 1");
    host->console("takeOver_jump 1");
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    EXPECT_EQ(StepApplied(), 525) << "paused on the lead point";

    host->console("takeOver_pause 0");
    host->console("takeOver_takeOver 1");
    match->userInput.Throttle = 1.0f;
    host->steps(10);
    host->console("takeOver_jump 1");
    // 24.3 s is step 729. The jump moves the recorded cars, while the take-over and its step, 525,
    // stay.
    EXPECT_EQ(plugin().currentStep, 729);
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "1") << "still driving, the others on at the lead point";
    EXPECT_EQ(plugin().takeOverStep, 525);
    EXPECT_EQ(StepApplied(), 729);

    // Held at the take-over moment, as after a skip: the next step goes back to it.
    match->userInput.Throttle = 0;
    host->console("takeOver_pause 1");
    host->steps(1);
    host->console("takeOver_jump 1");
    EXPECT_EQ(plugin().currentStep, 729);
    host->steps(1);
    // When paused during a take-over, the held moment wins: the jump's 729 lasts only until the
    // next step brings playback back to 525.
    EXPECT_EQ(plugin().currentStep, 525);
}

// Trying again

TEST_F(PlaybackTest, RetryWhileDrivingGoesBackToTheTakeOverMomentAndHoldsIt) {
    LoadCapture({.steps = 1000});
    StartPlayback();
    host->steps(700);
    host->console("takeOver_takeOver 1");
    match->userInput.Throttle = 1.0f;
    host->steps(60);
    match->userInput.Throttle = 0;
    host.forgetTranscript();

    host->console("takeOver_retry 1");
    // A retry is a hand back (take-over off, pause) followed by a fresh take-over with the same
    // three lines as before.
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_takeOver 0", "takeOver_pause 1", "takeOver_takeOver 1",
                                                "takeOver_pause 1", "sv_soccar_enablegoal 0", "boost set limited"));
    // Steps 700 and 759 at 30 a second are 23.3 s and 25.3 s, shown as 0:23 and 0:25. The touch
    // count did not rise.
    EXPECT_THAT(host.pluginLog(), ElementsAre(testing::StartsWith("attempt 0:23 to 0:25: did not touch the ball")));
    EXPECT_EQ(host->cvar("takeOver_retry"), "0");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "1");
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    EXPECT_EQ(plugin().takeOverStep, 700);
    EXPECT_EQ(StepApplied(), 700);
    // StepApplied is checked twice at 700 to show the hold survives steps without throttle.
    EXPECT_EQ(StepApplied(), 700) << "held until the user gives throttle";

    match->userInput.Throttle = 1.0f;
    host->steps(1);
    EXPECT_EQ(host->cvar("takeOver_pause"), "0");
    host->steps(10);
    // One step ends the hold, then ten more advance from 700.
    EXPECT_EQ(plugin().currentStep, 710);
}

TEST_F(PlaybackTest, RetryWhileNotDrivingDoesNothing) {
    LoadCapture({.steps = 1000});
    StartPlayback();
    host->steps(300);
    host.forgetTranscript();
    // Without a take-over there is nothing to return to: no lines, no log, and the step stays.
    host->console("takeOver_retry 1");
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    EXPECT_THAT(host.pluginLog(), IsEmpty());
    EXPECT_EQ(host->cvar("takeOver_retry"), "0");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "0");
    EXPECT_EQ(plugin().currentStep, 300);
}

// The line that sums an attempt up

struct AttemptCase {
    const char* name;
    const char* driver;  // the name the replay gives the spectated car's driver
    bool touch;
    Vector offset;  // of the user's car from the recorded car at hand back
    const char* line;
};

class AttemptSummary : public PlaybackTest, public testing::WithParamInterface<AttemptCase> {};

TEST_P(AttemptSummary, EveryHandBackWritesOneLine) {
    // Index 1850 is 61.7 s and 2000 is 66.7 s at 30 a second, written as 1:01 and 1:06.
    LoadCapture({.steps = 3000, .names = {GetParam().driver, "Bob", "Cid"}});
    StartPlayback();
    host->steps(1850);  // 1:01
    host->console("takeOver_takeOver 1");
    match->userInput.Throttle = 1.0f;
    host->steps(150);  // to 1:06
    if (GetParam().touch) match->pri(0).ballTouches += 1;
    const Vector recorded = Record(plugin().currentStep, 0).location;
    // The distance is the straight line from the record: {300, 400, 0} gives 500, {0, 0, -850}
    // gives 850, and 0.4 rounds to 0.
    UserCar().body.location = Vector{recorded.X + GetParam().offset.X, recorded.Y + GetParam().offset.Y,
                                     recorded.Z + GetParam().offset.Z};
    host.forgetTranscript();

    host->console("takeOver_takeOver 0");
    EXPECT_THAT(host.pluginLog(), ElementsAre(GetParam().line));
}

// The newline in the driver name is written as backslash-n, so a name cannot start a second log
// line of its own.
INSTANTIATE_TEST_SUITE_P(
    Attempts, AttemptSummary,
    testing::Values(AttemptCase{"Touched", "Ada", true, {300, 400, 0},
                                "attempt 1:01 to 1:06: touched the ball, ended 500 units from Ada"},
                    AttemptCase{"NotTouched", "Ada", false, {0, 0, -850},
                                "attempt 1:01 to 1:06: did not touch the ball, ended 850 units from Ada"},
                    AttemptCase{"OnTheRecord", "Ada", false, {0, 0, 0},
                                "attempt 1:01 to 1:06: did not touch the ball, ended 0 units from Ada"},
                    AttemptCase{"NameEscaped", "Ada\nattempt 0:00", true, {0.4f, 0, 0},
                                "attempt 1:01 to 1:06: touched the ball, ended 0 units from Ada\\nattempt 0:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, OnlyAHandBackAfterATakeOverSumsUp) {
    LoadCapture({.steps = 1000});
    StartPlayback();
    host->steps(100);
    host.forgetTranscript();
    // A hand back with no take-over before it writes nothing.
    host->console("takeOver_takeOver 0");
    EXPECT_THAT(host.pluginLog(), IsEmpty()) << "no take-over to sum up";
    host->console("takeOver_takeOver 1");
    // Started again: the take-over ends with the playback it was made in, unsaid.
    host->console("takeOver_controllGame 0");
    host->steps(1);
    host->console("takeOver_controllGame 1");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "0");
    EXPECT_THAT(host.pluginLog(), IsEmpty());
}

// A whole session with the default keys

TEST_F(PlaybackTest, AWholeSessionWithTheDefaultKeys) {
    LoadCapture({.steps = 3000});
    plugin().keyframeCaptureIndices = {2000};
    host->console("takeOver_bindings 1");
    host->console("takeOver_timeBeforKeyframe 5");  // the sequence starts at 1400
    StartPlayback();
    host->steps(100);

    // From 100, Right moves 1200 indices, 10 s at 120 a second. DPad_Right would reach 2500 but
    // stops at the sequence start. Left moves back 600 indices, 5 s, to 800.
    ASSERT_TRUE(host->pressKey("Right"));
    EXPECT_EQ(plugin().currentStep, 1300);
    ASSERT_TRUE(host->pressKey("XboxTypeS_DPad_Right"));
    EXPECT_EQ(plugin().currentStep, 1400) << "stops at the keyframe sequence";
    // The pad key's own game command, default_right, is still the last game command sent.
    EXPECT_EQ(host->gameCommands().back(), "default_right");
    ASSERT_TRUE(host->pressKey("Left"));
    EXPECT_EQ(plugin().currentStep, 800);

    ASSERT_TRUE(host->pressKey("Up"));
    // Up and DPad_Up switch forward, Down and DPad_Down switch back. Back from 0 wraps to 2, the
    // last of the default capture's cars.
    EXPECT_EQ(plugin().spectatedCar, 1);
    ASSERT_TRUE(host->pressKey("XboxTypeS_DPad_Down"));
    EXPECT_EQ(plugin().spectatedCar, 0);
    ASSERT_TRUE(host->pressKey("Down"));
    EXPECT_EQ(plugin().spectatedCar, 2);
    ASSERT_TRUE(host->pressKey("XboxTypeS_DPad_Up"));
    EXPECT_EQ(plugin().spectatedCar, 0);

    ASSERT_TRUE(host->pressKey("B"));
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    // B pauses and the left stick unpauses; both leave the applied step at 800.
    EXPECT_EQ(StepApplied(), 800);
    ASSERT_TRUE(host->pressKey("XboxTypeS_LeftThumbStick"));
    EXPECT_EQ(host->cvar("takeOver_pause"), "0");
    EXPECT_EQ(StepApplied(), 800);

    // Take over at 801, drive off the recording, touch the ball, score.
    ASSERT_TRUE(host->pressKey("V"));
    // Pressing V takes over at 801 and holds there, paused, until throttle is given.
    EXPECT_EQ(plugin().takeOverStep, 801);
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "1");
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    match->userInput.Throttle = 1.0f;
    host->steps(1);
    EXPECT_EQ(host->cvar("takeOver_pause"), "0") << "throttle ends the held moment";
    host->steps(20);
    // The user's car runs free of its record, while the other cars' bots keep following theirs.
    EXPECT_GT(UserCar().body.location.X, Record(820, 0).location.X + 100);
    EXPECT_TRUE(BodyAt(BotOf(1).body, Record(820, 1)));
    match->pri(0).ballTouches += 1;
    host->steps(1);
    // After a touch, the ball is no longer forced onto its record.
    EXPECT_FALSE(plugin().forceBall);
    match->teams[0].score += 1;
    host->steps(1);
    // Score changes made while driving are undone on the next step.
    EXPECT_EQ(match->totalScore(), 0) << "the recorded score is put back";

    // Hand back with the controller's Back button: paused at the take-over moment.
    match->userInput.Throttle = 0;
    // The Back button hands back: playback pauses, the applied step is 801, and the user's car is
    // back on record 801.
    ASSERT_TRUE(host->pressKey("XboxTypeS_Back"));
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "0");
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    EXPECT_EQ(StepApplied(), 801);
    EXPECT_TRUE(BodyAt(UserCar().body, Record(801, 0)));

    // Stop.
    host->console("takeOver_controllGame 0");
    host->steps(1);
    // Stopping playback leaves no physics-step handler registered.
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
}

}  // namespace
}  // namespace seatswap::test
