// The playback engine: starting, one applied step per physics step, the
// take-over states, ball release, score and countdown.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/playback/playback_fixture.h"

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

// Lets ElementsAreArray compare uncapturedRanges entry by entry, matching both ends exactly; the
// printer below gives a failed match as {from, to}.
inline bool operator==(const FrameRange& a, const FrameRange& b) { return a.from == b.from && a.to == b.to; }
inline std::ostream& operator<<(std::ostream& out, const FrameRange& r) {
    return out << "{" << r.from << ", " << r.to << "}";
}

namespace seatswap::test {
namespace {

// The host records each hook or unhook as this word followed by the event name, so these strings
// compare directly with the entries of hookCalls().
const std::string PhysicsStepHook = std::string("hook ") + emu::PhysicsStepEvent;
const std::string PhysicsStepUnhook = std::string("unhook ") + emu::PhysicsStepEvent;

// Starting

TEST_F(PlaybackTest, StartingPutsTheIndexAtZeroHooksTheStepAndEndsTheLobbyCountdown) {
    LoadCapture();
    // Loading alone leaves the index at 8, so the 0 expected after the start shows the start
    // itself reset it.
    EXPECT_EQ(plugin().currentStep, 8);
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    // Each of these is set to a value the start is expected to clear, so the checks below prove a
    // reset rather than an untouched default.
    plugin().spectatedCar = 2;
    plugin().goalReplayActive = true;
    plugin().lastCountdown = 3;

    host->console("takeOver_controllGame 1");

    EXPECT_EQ(plugin().currentStep, 0);
    EXPECT_EQ(plugin().spectatedCar, 0);
    EXPECT_EQ(plugin().lastCountdown, 0);
    EXPECT_FALSE(plugin().goalReplayActive);
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "1");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1);
    // Besides resetting its own state, the start also ends the match's lobby countdown.
    EXPECT_EQ(match->lobbyEndCountdown, 0);
}

TEST_F(PlaybackTest, StartingHandsBackAndThenClearsThePause) {
    LoadCapture();
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    host->console("takeOver_controllGame 1");
    host->steps(20);
    host->console("takeOver_takeOver 1");
    host->console("takeOver_controllGame 0");
    host->steps(1);
    // Only what the restart issues is left in the transcript.
    host.forgetTranscript();

    host->console("takeOver_controllGame 1");

    // The restart issues exactly one console line, the hand-back, yet both take-over variables
    // read 0 afterwards, so the pause was cleared after that line.
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_pause 1")) << "the hand-back runs first";
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "0");
    EXPECT_EQ(host->cvar("takeOver_pause"), "0");
    EXPECT_EQ(plugin().currentStep, 0);
}

// A place where a start must be refused: outside a match, in a freeplay event, or with no capture
// header.
struct WrongPlace {
    const char* name;
    bool inMatch;
    emu::GameEvent::Kind kind;
    bool headerCaptured;
};

class StartInTheWrongPlace : public PlaybackTest, public testing::WithParamInterface<WrongPlace> {};

TEST_P(StartInTheWrongPlace, RemovesTheStepHookAndResetsTheVariable) {
    LoadCapture();
    // The 200-step store covers this length, so only the case's place or header flag is wrong.
    plugin().playbackLength = 200;
    plugin().headerCaptured = GetParam().headerCaptured;
    if (GetParam().inMatch) EnterMatch(GetParam().kind);

    host->console("takeOver_controllGame 1");

    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    EXPECT_EQ(host->hookCalls().back(), PhysicsStepUnhook);
    EXPECT_THAT(host->hookCalls(), Not(Contains(PhysicsStepHook)));
    // A refused start never hooks the physics step, unhooks it as its last hook call, and leaves
    // the index where loading put it.
    EXPECT_EQ(plugin().currentStep, 8);
}

INSTANTIATE_TEST_SUITE_P(Places, StartInTheWrongPlace,
                         testing::Values(WrongPlace{"MainMenu", false, emu::GameEvent::Kind::Match, true},
                                         WrongPlace{"Freeplay", true, emu::GameEvent::Kind::Freeplay, true},
                                         WrongPlace{"NoCapture", true, emu::GameEvent::Kind::Match, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Timeline marks

struct MarksCase {
    // A case is named after the gtest parameter so a failure names the rule it tests.
    const char* name;
    std::vector<int> frames;  // replay frame of each captured step; the playback uses all of them
    int replayFrameCount;
    std::vector<FrameRange> ranges;
};

class TimelineMarks : public PlaybackTest, public testing::WithParamInterface<MarksCase> {};

// As the cases expect, step 0 is tested against frame 0 and gives {0, f} when f > 30. Steps 2 to
// n-3 are each tested against the step before and give {prev, next} on a gap over 30. From step
// max(2, n-2) to the last, a step gives {f, count} when count - f > 7. Step 1 is never tested.
// With ten steps ending at 8 and 9, and count 100, both 92 and 91 exceed 7, so two ranges are
// marked.
TEST_P(TimelineMarks, UncapturedRangesFollowTheGapAndEndRules) {
    const MarksCase& c = GetParam();
    LoadCapture({.steps = static_cast<int>(c.frames.size())});
    // Overrides the even frames FillCapture wrote, and the count below replaces the one it set
    // from the step count.
    for (std::size_t s = 0; s < c.frames.size(); ++s) plugin().scoreFrames[s].replayFrame = c.frames[s];
    plugin().replayFrameCount = c.replayFrameCount;
    StartPlayback();
    EXPECT_THAT(plugin().uncapturedRanges, ElementsAreArray(c.ranges));
}

INSTANTIATE_TEST_SUITE_P(
    Captures, TimelineMarks,
    testing::Values(
        MarksCase{"FirstStepAtFrame31", {31, 32, 33, 34, 35, 36, 37, 38, 39, 40}, 45, {{0, 31}}},
        MarksCase{"FirstStepAtFrame30", {30, 31, 32, 33, 34, 35, 36, 37, 38, 39}, 44, {}},
        MarksCase{"StepsZeroAndOneAreNeverCompared", {0, 100, 101, 102, 103, 104, 105, 106, 107, 108}, 110, {}},
        MarksCase{"AGapOf31InTheMiddle", {0, 1, 2, 3, 34, 35, 36, 37, 38, 39}, 41, {{3, 34}}},
        MarksCase{"AGapOf30IsCaptured", {0, 1, 2, 3, 33, 34, 35, 36, 37, 38}, 40, {}},
        MarksCase{"TheLastGapTestedIsBeforeTheThirdLastStep", {0, 1, 2, 3, 4, 5, 6, 50, 51, 52}, 53, {{6, 50}}},
        MarksCase{"NoGapTestAmongTheLastThreeSteps", {0, 1, 2, 3, 4, 5, 6, 7, 50, 51}, 52, {}},
        MarksCase{"ACaptureEndingEarlyGivesTwoRangesToTheEnd", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 100,
                  {{8, 100}, {9, 100}}},
        MarksCase{"TheEndMarginIsSevenFrames", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 16, {{8, 16}}},
        MarksCase{"TwoStepsTestOnlyTheFirst", {40, 41}, 100, {{0, 40}}},
        MarksCase{"ThreeStepsTestTheStartAndTheLastStep", {0, 1, 2}, 20, {{2, 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With these scores team 0 goes 0 to 1 at step 40, and team 1 goes 0 to 1 at 60 and 1 to 2 at 80;
// a goal step is each step where a team's score differs from the step before.
TEST_F(PlaybackTest, GoalStepsAreWhereEitherTeamsScoreChangedWithinThePlayback) {
    LoadCapture({.steps = 100});
    auto& score = plugin().scoreFrames;
    for (int s = 40; s < 100; ++s) score[static_cast<std::size_t>(s)].team0Score = 1;
    for (int s = 60; s < 100; ++s) score[static_cast<std::size_t>(s)].team1Score = 1;
    for (int s = 80; s < 100; ++s) score[static_cast<std::size_t>(s)].team1Score = 2;
    for (int s = 95; s < 100; ++s) score[static_cast<std::size_t>(s)].team0Score = 0;  // past the playback below
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    // Set before the start, so only steps below 90 are searched and team 0's drop at 95 gives no
    // mark.
    plugin().playbackLength = 90;

    host->console("takeOver_controllGame 1");
    EXPECT_THAT(plugin().team0GoalSteps, ElementsAre(40));
    EXPECT_THAT(plugin().team1GoalSteps, ElementsAre(60, 80));

    // A second start of the same capture rebuilds the same marks.
    const auto ranges = plugin().uncapturedRanges;
    host->console("takeOver_controllGame 0");
    // A stop takes effect at the next physics step, so one step must run before the restart.
    host->steps(1);
    host->console("takeOver_controllGame 1");
    EXPECT_THAT(plugin().team0GoalSteps, ElementsAre(40));
    EXPECT_THAT(plugin().team1GoalSteps, ElementsAre(60, 80));
    EXPECT_THAT(plugin().uncapturedRanges, ElementsAreArray(ranges));
}

// Watching

TEST_F(PlaybackTest, EveryBotFollowsItsRecordAndTheUsersCarPlaysTheSpectatedCar) {
    LoadCapture();
    StartPlayback();
    // The first physics step after the start applies index 0, so after each single step the bots
    // sit on the records of the step count reached so far.
    for (int applied = 0; applied < 5; ++applied) {
        host->steps(1);
        SCOPED_TRACE(applied);
        EXPECT_TRUE(BodyAt(BotOf(1).body, Record(applied, 1)));
        EXPECT_TRUE(BodyAt(BotOf(2).body, Record(applied, 2)));
        EXPECT_TRUE(BodyAt(UserCar().body, Record(applied, 0)));
        EXPECT_TRUE(BodyAt(match->ball().body, BallFor(applied)));
        EXPECT_EQ(BotOf(1).handbrakeOverride, Record(applied, 1).handbrake);
        EXPECT_FLOAT_EQ(BotOf(2).boostAmount, Record(applied, 2).boostAmount);
        EXPECT_EQ(BotOf(2).forcedBoost, Record(applied, 2).boostCheap);
        EXPECT_EQ(match->secondsRemaining, 300);
    }
    // Captured car 0 is the spectated one after the start, so its record goes to the user's car
    // while its own bot is kept out of play here.
    EXPECT_EQ(BotOf(0).body.location, (Vector{0, 0, 5000})) << "the spectated car's bot is parked";
    EXPECT_EQ(BotOf(0).body.velocity, (Vector{0, 0, 0}));
    EXPECT_FALSE(BotOf(0).forcedBoost);
    // Match car 2 is captured car 1, whose team in the default shape is 1.
    EXPECT_EQ(match->pri(2).team, 1) << "every forced car is put on its recorded team";
    EXPECT_EQ(plugin().currentStep, 5);
}

// The last eight captured steps are never applied: 100 steps give indices 0 to 91, and the step
// that reaches 92 wraps the index to 0 instead of applying, so one cycle takes 93 physics steps.
TEST_F(PlaybackTest, APlaybackOf100StepsAppliesIndices0To91ThenStartsAgain) {
    LoadCapture({.steps = 100});
    StartPlayback();
    for (int k = 0; k <= 91; ++k) ASSERT_EQ(StepApplied(), k);
    EXPECT_EQ(StepApplied(), -1) << "the step that finds 92 applies nothing";
    EXPECT_EQ(plugin().currentStep, 0);
    EXPECT_EQ(StepApplied(), 0);
}

// Nine steps leave only index 0 to apply; the next step reaches 1, the end, and wraps, so steps
// alternate between applying 0 and applying nothing.
TEST_F(PlaybackTest, APlaybackOf9StepsAppliesIndexZeroEveryOtherStep) {
    LoadCapture({.steps = 9});
    StartPlayback();
    EXPECT_THAT((std::vector<int>{StepApplied(), StepApplied(), StepApplied(), StepApplied()}),
                ElementsAre(0, -1, 0, -1));
}

// With eight steps nothing is ever applied, yet the playback stays on, unlike a capture without
// cars.
TEST_F(PlaybackTest, ACaptureShorterThanNineStepsNeverAppliesAnything) {
    LoadCapture({.steps = 8});
    StartPlayback();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(StepApplied(), -1);
    EXPECT_EQ(plugin().currentStep, 0);
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "1");
}

TEST_F(PlaybackTest, PausedAppliesTheSameIndexAgain) {
    LoadCapture();
    StartPlayback();
    host->steps(10);
    host->console("takeOver_pause 1");
    // A pause keeps reapplying the index it stopped at without moving it on.
    EXPECT_EQ(StepApplied(), 10);
    EXPECT_EQ(StepApplied(), 10);
    host->console("takeOver_pause 0");
    // The step after the pause ends applies the held index once more before moving on.
    EXPECT_EQ(StepApplied(), 10);
    EXPECT_EQ(StepApplied(), 11);
}

// Score and countdown

TEST_F(PlaybackTest, ACountdownOverTheCaptureIsAnnouncedOnceEach) {
    LoadCapture();
    // Steps 0 to 9 read 3, 10 to 19 read 2, 20 to 29 read 1 and later steps 0, which is announced
    // as Go.
    for (int s = 0; s < 30; ++s) plugin().scoreFrames[static_cast<std::size_t>(s)].roundCountdown = 3 - s / 10;
    StartPlayback();
    // Cleared so the check below shows that the countdown number itself forces the ball again.
    plugin().forceBall = false;

    host->steps(1);
    EXPECT_THAT(match->messages, ElementsAre("3"));
    EXPECT_TRUE(BodyAt(match->ball().body, BallFor(0))) << "a new countdown number forces the ball";

    host->steps(40);
    EXPECT_THAT(match->messages, ElementsAre("3", "2", "1", "Go"));
}

TEST_F(PlaybackTest, NoMessageWhenTheCaptureStartsWithoutCountdown) {
    LoadCapture();
    StartPlayback();
    host->steps(20);
    EXPECT_THAT(match->messages, IsEmpty());
}

TEST_F(PlaybackTest, ScoreAndClockFollowTheRecords) {
    LoadCapture({.steps = 400});
    auto& score = plugin().scoreFrames;
    for (std::size_t s = 0; s < score.size(); ++s) {
        // After 301 physics steps index 300 was applied last: 300 / 100 gives team 0 a score of 3,
        // 300 / 150 gives team 1 a score of 2, and the clock FillCapture wrote reads 300 - 300 /
        // 120 = 298.
        score[s].team0Score = static_cast<int>(s) / 100;
        score[s].team1Score = static_cast<int>(s) / 150;
    }
    StartPlayback();
    host->steps(301);
    EXPECT_EQ(match->teams[0].score, 3);
    EXPECT_EQ(match->teams[1].score, 2);
    EXPECT_EQ(match->secondsRemaining, 300 - 300 / 120);
}

// Held and driving

class TakenOverTest : public PlaybackTest {
protected:
    // Watches up to `step`, then takes the spectated car over: the moment is held.
    void TakeOverAt(int step) {
        LoadCapture({.steps = 400});
        StartPlayback();
        host->steps(step);
        host->console("takeOver_takeOver 1");
    }
    // Full throttle: the held step ends the pause, and the car drives on.
    void DriveOff() {
        match->userInput.Throttle = 1.0f;
        host->steps(1);
        ASSERT_EQ(host->cvar("takeOver_pause"), "0");
    }
};

TEST_F(TakenOverTest, HeldReappliesTheTakeOverMomentWithTheUsersCarOnItsRecord) {
    TakeOverAt(50);
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    // Each held step also resets the user's car once through the match, on top of placing it on
    // its record.
    const int resetsBefore = match->pickupResets;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(StepApplied(), 50);
        EXPECT_TRUE(BodyAt(UserCar().body, Record(50, 0)));
        EXPECT_EQ(plugin().currentStep, 50);
    }
    EXPECT_EQ(match->pickupResets, resetsBefore + 3);
}

// A held step ends the pause when the throttle is beyond 0.1 either way or the HoldingBoost flag
// is set, and only while takeOver_inputToUnpause is on; 0.1 stays held, 0.11 unpauses, and Jump
// with Handbrake alone do not.
struct UnpauseInput {
    const char* name;
    float throttle;
    std::uint32_t buttons;
    bool inputToUnpause;
    bool unpauses;
};

class HeldInput : public TakenOverTest, public testing::WithParamInterface<UnpauseInput> {};

TEST_P(HeldInput, EndsTheHeldPauseOnlyBeyondTheDeadZoneOrWithButtonBit3) {
    const UnpauseInput& input = GetParam();
    TakeOverAt(50);
    host->console(input.inputToUnpause ? "takeOver_inputToUnpause 1" : "takeOver_inputToUnpause 0");
    match->userInput.Throttle = input.throttle;
    match->userInput.ButtonFlags = input.buttons;
    host.forgetTranscript();

    host->steps(1);

    EXPECT_EQ(host->cvar("takeOver_pause"), input.unpauses ? "0" : "1");
    if (input.unpauses) {
        // Ending the pause is done by the plugin writing the pause variable through the console,
        // as its only line in that step.
        EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_pause 0"));
    }
    EXPECT_EQ(plugin().currentStep, 50) << "the held step returns to the take-over moment either way";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HeldInput,
    testing::Values(UnpauseInput{"NoInput", 0, 0, true, false},
                    UnpauseInput{"ThrottleInsideTheDeadZone", 0.1f, 0, true, false},
                    UnpauseInput{"ReverseInsideTheDeadZone", -0.1f, 0, true, false},
                    UnpauseInput{"Throttle", 0.11f, 0, true, true},
                    UnpauseInput{"Reverse", -0.5f, 0, true, true},
                    UnpauseInput{"ButtonBit3", 0, ControllerInput::HoldingBoost, true, true},
                    UnpauseInput{"OtherButtons", 0, ControllerInput::Jump | ControllerInput::Handbrake, true, false},
                    UnpauseInput{"ThrottleWithInputToUnpauseOff", 1.0f, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// After DriveOff the next step applies index 50 again, then 51 and on, so the loop starts at 50;
// the user's car moves only by the scripted drive while both bots stay on their records.
TEST_F(TakenOverTest, DrivingLeavesTheUsersCarToTheUserWhileTheBotsFollow) {
    TakeOverAt(50);
    DriveOff();
    UserCar().boostAmount = 0.25f;
    float x = UserCar().body.location.X;
    for (int applied = 50; applied < 60; ++applied) {
        host->steps(1);
        EXPECT_FLOAT_EQ(UserCar().body.location.X, x + ScriptedMatch::DriveSpeed);
        x = UserCar().body.location.X;
        EXPECT_TRUE(BodyAt(BotOf(1).body, Record(applied, 1)));
        EXPECT_TRUE(BodyAt(BotOf(2).body, Record(applied, 2)));
    }
    EXPECT_FALSE(UserCar().forcedBoost);
    EXPECT_FALSE(UserCar().handbrakeOverride);
    EXPECT_FLOAT_EQ(UserCar().boostAmount, 0.25f) << "limited boost leaves the user's boost alone";
}

// With limited boost off, the user's boost is set back to full at every driving step, whatever it
// was lowered to.
TEST_F(TakenOverTest, UnlimitedBoostFillsTheUsersBoostAtEveryStep) {
    TakeOverAt(50);
    host->console("takeOver_limitedBoost 0");
    DriveOff();
    for (int i = 0; i < 3; ++i) {
        UserCar().boostAmount = 0.1f;
        host->steps(1);
        EXPECT_FLOAT_EQ(UserCar().boostAmount, 1.0f);
    }
}

// Records 52 to 54 carry a countdown, and only at those steps the user's car is placed back on its
// record while driving.
TEST_F(TakenOverTest, DuringARecordedCountdownTheUsersCarIsPulledBackOntoItsRecord) {
    TakeOverAt(50);
    for (int s = 52; s < 55; ++s) plugin().scoreFrames[static_cast<std::size_t>(s)].roundCountdown = 1;
    DriveOff();
    host->steps(2);  // 50, 51
    EXPECT_FALSE(BodyAt(UserCar().body, Record(51, 0)));
    host->steps(1);  // 52
    EXPECT_TRUE(BodyAt(UserCar().body, Record(52, 0)));
    host->steps(3);  // 53, 54, then 55 without countdown
    EXPECT_FALSE(BodyAt(UserCar().body, Record(55, 0)));
}

// Ball release

TEST_F(TakenOverTest, TheBallIsReleasedEightStepsBeforeTheReplayedPlayerTouchesIt) {
    TakeOverAt(50);
    // Every third car record is captured car 0, the car taken over; its touch count rises between
    // steps 69 and 70.
    for (int s = 70; s < 400; ++s) plugin().carFrames[static_cast<std::size_t>(3 * s)].ballTouches = 1;
    DriveOff();
    host->steps(12);  // 50 .. 61
    EXPECT_TRUE(plugin().forceBall);
    EXPECT_TRUE(BodyAt(match->ball().body, BallFor(61)));
    // 70 - 62 = 8: the step applying 62 finds the touch eight steps ahead and stops forcing the
    // ball.
    host->steps(1);  // 62: the record changes between 69 and 70
    EXPECT_FALSE(plugin().forceBall);
    EXPECT_TRUE(BodyAt(match->ball().body, BallFor(61))) << "the ball is left where it was";
}

// The lookahead on the recorded touches only counts while driving; while watching, the ball keeps
// following its records.
TEST_F(PlaybackTest, WhileWatchingTheReplayedPlayersTouchDoesNotReleaseTheBall) {
    LoadCapture();
    for (int s = 20; s < 200; ++s) plugin().carFrames[static_cast<std::size_t>(3 * s)].ballTouches = 1;
    StartPlayback();
    host->steps(30);
    EXPECT_TRUE(plugin().forceBall);
    EXPECT_TRUE(BodyAt(match->ball().body, BallFor(29)));
}

TEST_F(TakenOverTest, TheUsersOwnTouchReleasesTheBall) {
    TakeOverAt(50);
    DriveOff();
    host->steps(3);
    EXPECT_TRUE(plugin().forceBall);
    // A touch by the user's car, counted by the match, releases the ball at the next step.
    match->pri(0).ballTouches += 1;
    host->steps(1);
    EXPECT_FALSE(plugin().forceBall);
}

TEST_F(TakenOverTest, AGoalTheGameCountsReleasesTheBallAndTheRecordedScoreReturns) {
    TakeOverAt(50);
    DriveOff();
    host->steps(3);
    match->teams[1].score += 1;  // the user scored
    host->steps(1);
    EXPECT_FALSE(plugin().forceBall);
    // The game's goal is taken back: the team's score returns to the recorded 0 and the released
    // ball stays released over the following steps.
    EXPECT_EQ(match->teams[1].score, 0);
    EXPECT_EQ(match->totalScore(), 0);
    host->steps(5);
    EXPECT_FALSE(plugin().forceBall);
}

// A recorded countdown number forces the ball again even after the user's touch released it.
TEST_F(TakenOverTest, ANewCountdownNumberForcesTheBallAgain) {
    TakeOverAt(50);
    plugin().scoreFrames[60].roundCountdown = 3;
    DriveOff();
    match->pri(0).ballTouches += 1;
    host->steps(2);
    ASSERT_FALSE(plugin().forceBall);
    host->steps(9);  // .. 60
    EXPECT_TRUE(plugin().forceBall);
    EXPECT_TRUE(BodyAt(match->ball().body, BallFor(60)));
    // The change from 3 back to 0, announced as Go, is another new countdown value and keeps the
    // ball forced for that step.
    host->steps(1);  // 61: back to 0 is a change too
    EXPECT_TRUE(plugin().forceBall);
    host->steps(1);  // 62: the earlier touch still counts
    // The touch made before the countdown still counts, so the ball is released again at the next
    // step.
    EXPECT_FALSE(plugin().forceBall);
    EXPECT_THAT(match->messages, ElementsAre("3", "Go"));
}

// Goal replays

TEST_F(PlaybackTest, WithGoalsDisabledTheGoalReplayEventsAreNotHooked) {
    LoadCapture();
    StartPlayback();
    EXPECT_EQ(host->events().count(emu::GoalReplayBeginEvent), 0);
    EXPECT_EQ(host->events().count(emu::GoalReplayEndEvent), 0);
    host->events().raise(emu::GoalReplayBeginEvent);
    EXPECT_FALSE(plugin().goalReplayActive);
}

TEST_F(PlaybackTest, NothingIsAppliedDuringTheGamesGoalReplay) {
    LoadCapture();
    host->console("takeOver_disableGoal 0");
    StartPlayback();
    host->steps(10);

    host->events().raise(emu::GoalReplayBeginEvent);
    EXPECT_TRUE(plugin().goalReplayActive);
    // While the game's goal replay runs, each step applies nothing and the index stays put; the
    // next step after it ends resumes at the same index.
    EXPECT_EQ(StepApplied(), -1);
    EXPECT_EQ(StepApplied(), -1);
    EXPECT_EQ(plugin().currentStep, 10);

    host->events().raise(emu::GoalReplayEndEvent);
    EXPECT_FALSE(plugin().goalReplayActive);
    EXPECT_EQ(StepApplied(), 10);
}

// Stopping

TEST_F(PlaybackTest, SettingControllGameToZeroStopsAtTheNextStepAndLeavesTheBots) {
    LoadCapture();
    StartPlayback();
    host->steps(30);
    host->console("takeOver_controllGame 0");
    // Setting the variable does not unhook at once; the hooked step sees the variable at 0 and
    // stops the playback.
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1) << "the running step notices";
    const Vector parked = BotOf(1).body.location;

    host->steps(1);
    EXPECT_EQ(plugin().currentStep, 0);
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    EXPECT_EQ(host->hookCalls().back(), PhysicsStepUnhook);
    host->steps(5);
    // A stopped playback leaves the bots where the last applied step put them.
    EXPECT_EQ(BotOf(1).body.location, parked);
}

// Leaving the game likewise stops the playback at the next step: the variable is reset, the step
// hook removed and the index back at 0.
TEST_F(PlaybackTest, LeavingTheMatchStopsThePlayback) {
    LoadCapture();
    StartPlayback();
    host->steps(10);
    host->leaveGame();
    host->steps(1);
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    EXPECT_EQ(plugin().currentStep, 0);
}

// A new capture changes the store under a running playback: the playback stops
// at the next step rather than read what is no longer there.
struct StoreChange {
    const char* name;
    void (*change)(Seatswap&);
};

class StoreChangedDuringPlayback : public PlaybackTest, public testing::WithParamInterface<StoreChange> {};

TEST_P(StoreChangedDuringPlayback, StopsThePlayback) {
    LoadCapture();
    StartPlayback();
    host->console("takeOver_switchPlayer 1");
    host->console("takeOver_switchPlayer 1");
    // Two switches move the spectated car from 0 to 2, which the two-car and no-car stores no
    // longer hold.
    ASSERT_EQ(plugin().spectatedCar, 2);
    host->steps(50);

    GetParam().change(plugin());
    host->steps(1);

    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    EXPECT_EQ(plugin().currentStep, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, StoreChangedDuringPlayback,
    testing::Values(StoreChange{"Emptied",
                                [](Seatswap& p) {
                                    p.carFrames.clear();
                                    p.ballFrames.clear();
                                    p.scoreFrames.clear();
                                    p.captureCount = 0;
                                }},
                    StoreChange{"RefilledShorter", [](Seatswap& p) { FillCapture(p, {.steps = 120}); }},
                    StoreChange{"ReplacedByFewerCars",
                                [](Seatswap& p) {
                                    FillCapture(p, {.steps = 400, .names = {"Dee", "Eve"}, .teams = {0, 1},
                                                    .bodies = {23, 23}});
                                }},
                    StoreChange{"ReplacedByNoCars",
                                [](Seatswap& p) {
                                    FillCapture(p, {.steps = 400, .names = {}, .teams = {}, .bodies = {}});
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, AStartForMoreStepsThanTheStoreHoldsIsRefused) {
    LoadCapture();
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    // Refilled with 100 steps after the 200-step load, the store holds fewer steps than the start
    // asks for; it is refused before any goal step is marked.
    FillCapture(plugin(), {.steps = 100});

    host->console("takeOver_controllGame 1");

    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    EXPECT_EQ(host->hookCalls().back(), PhysicsStepUnhook);
    EXPECT_THAT(plugin().team0GoalSteps, IsEmpty());
}

// Unlike a capture too short to apply anything, a capture with no cars turns the playback variable
// off at the start and leaves no step hooked.
TEST_F(PlaybackTest, ACaptureWithoutCarsIsNotPlayed) {
    LoadCapture({.steps = 100, .names = {}, .teams = {}, .bodies = {}});
    StartPlayback();
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    host->steps(3);
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
}

}  // namespace
}  // namespace seatswap::test
