/*
 * Checks EventHooks, which keeps callbacks per plugin id and event name; GameClock, which counts
 * physics steps and runs timeouts in order of their due time; and FramePacer, which decides how
 * many steps each rendered frame runs at a given playback speed. Handlers may change the hook
 * table while raise is running, and timeouts may set new timeouts while runDue is running. The
 * frame cases tie plan.stepSeconds to replay::viewing::GameSecondsPerStep, and the last test steps
 * a GameClock with each plan to show that game time keeps pace with speed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "emulator/events/event_hooks.h"
#include "emulator/events/game_clock.h"

using testing::ElementsAre;

namespace emu {
namespace {

constexpr const char* Step = "Function TAGame.EngineShare_TA.EventPostPhysicsStep";

TEST(EventHooksTest, AHandlerMayUnhookItsOwnEventWhileItRuns) {
    EventHooks hooks;
    int calls = 0;
    // The handler removes its own hook during raise, so the second raise finds no handler and the
    // count for the event drops to 0.
    hooks.hook(1, Step, [&](std::string) {
        ++calls;
        hooks.unhook(1, Step);
    });
    hooks.raise(Step);
    hooks.raise(Step);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hooks.count(Step), 0);
}

TEST(EventHooksTest, AHandlerUnhookedByAnEarlierOneIsNotCalled) {
    EventHooks hooks;
    std::vector<std::string> calls;
    hooks.hook(1, Step, [&](std::string) {
        calls.push_back("one");
        // Unhooking plugin 2 during the same raise stops that plugin's handler from running later
        // in that raise.
        hooks.unhook(2, Step);
    });
    hooks.hook(2, Step, [&](std::string) { calls.push_back("two"); });
    hooks.raise(Step);
    EXPECT_THAT(calls, ElementsAre("one"));
}

struct SecondHookCase {
    SecondHook mode;
    int callsPerOccurrence;
};

class SecondHookTest : public testing::TestWithParam<SecondHookCase> {};

TEST_P(SecondHookTest, ASecondHookAddsOrReplaces) {
    // In Add mode plugin 1 keeps both callbacks, so one raise gives first, second and other
    // plugin. In Replace mode only second and other plugin run. In both modes second runs just
    // before the other plugin's callback.
    EventHooks hooks(GetParam().mode);
    std::vector<std::string> calls;
    hooks.hook(1, Step, [&](std::string) { calls.push_back("first"); });
    hooks.hook(1, Step, [&](std::string) { calls.push_back("second"); });
    hooks.hook(2, Step, [&](std::string) { calls.push_back("other plugin"); });
    hooks.raise(Step);
    // Taking away the other plugin's one call leaves plugin 1's calls for a single raise.
    EXPECT_EQ(static_cast<int>(calls.size()) - 1, GetParam().callsPerOccurrence);
    EXPECT_EQ(calls[calls.size() - 2], "second");
    hooks.unhook(1, Step);  // removes every callback of that plugin
    calls.clear();
    hooks.raise(Step);
    EXPECT_THAT(calls, ElementsAre("other plugin"));
}

INSTANTIATE_TEST_SUITE_P(Modes, SecondHookTest,
                         testing::Values(SecondHookCase{SecondHook::Add, 2}, SecondHookCase{SecondHook::Replace, 1}));

TEST(GameClockTest, TimeoutsRunOnceInOrderOfTheirDueTime) {
    GameClock clock;
    std::vector<std::string> calls;
    // Delays are in game seconds, and timeouts due at the same time run in the order they were
    // set.
    clock.setTimeout(1, 3.0, [&] { calls.push_back("3.0 s"); });
    clock.setTimeout(1, 0.5, [&] { calls.push_back("0.5 s"); });
    clock.setTimeout(1, 2.0, [&] { calls.push_back("2.0 s a"); });
    clock.setTimeout(1, 2.0, [&] { calls.push_back("2.0 s b"); });
    // By default a step is 1/120 s, so 119 steps reach just under 1 s: only the 0.5 s timeout is
    // due, and it fires at step 60.
    for (int step = 0; step < 119; ++step) {
        clock.advanceStep();
        clock.runDue();
    }
    EXPECT_THAT(calls, ElementsAre("0.5 s"));
    // 600 more steps pass 3 s. Each timeout ran once and none remain.
    for (int step = 0; step < 600; ++step) {
        clock.advanceStep();
        clock.runDue();
    }
    EXPECT_THAT(calls, ElementsAre("0.5 s", "2.0 s a", "2.0 s b", "3.0 s"));
    EXPECT_EQ(clock.pending(), 0);
}

TEST(GameClockTest, ATimeoutFiresAtTheFirstStepAtOrAfterItsDelay) {
    GameClock clock;
    std::int64_t firedAt = -1;
    clock.setTimeout(1, 0.5, [&] { firedAt = clock.step(); });
    while (firedAt < 0) {
        clock.advanceStep();
        clock.runDue();
    }
    EXPECT_EQ(firedAt, 60);
}

TEST(GameClockTest, ATimeoutSetByATimeoutWaitsItsOwnDelay) {
    GameClock clock;
    std::vector<std::int64_t> firedAt;
    // The nested timeout counts from step 120, when it is set, so it fires at step 240 rather than
    // at once.
    clock.setTimeout(1, 1.0, [&] {
        firedAt.push_back(clock.step());
        clock.setTimeout(1, 1.0, [&] { firedAt.push_back(clock.step()); });
    });
    for (int step = 0; step < 300; ++step) {
        clock.advanceStep();
        clock.runDue();
    }
    EXPECT_THAT(firedAt, ElementsAre(120, 240));
}

TEST(GameClockTest, TimeoutsCountGameTimeWhateverTheStepsCover) {
    GameClock clock;
    std::vector<double> firedAt;
    clock.setTimeout(1, 4.0, [&] { firedAt.push_back(clock.seconds()); });
    clock.setTimeout(1, 0.1, [&] { firedAt.push_back(clock.seconds()); });
    // Steps of 1/24 s, as a frame at speed 20 makes them.
    for (int step = 0; step < 100; ++step) {
        // 0.1 s falls inside the third step of 1/24 s, since 2/24 is about 0.083 and 3/24 is
        // 0.125, so it fires at 3/24 s. 4.0 s is exactly step 96.
        clock.advanceStep(1.0 / 24);
        clock.runDue();
    }
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_NEAR(firedAt[0], 3.0 / 24, 1e-9);  // the first step at or after 0.1 s
    EXPECT_NEAR(firedAt[1], 4.0, 1e-9);
    // step counts steps whatever their length.
    EXPECT_EQ(clock.step(), 100);
}

// Frames

struct FrameCase {
    double speed;
    int maxSteps;
    std::vector<int> stepsOfFrames;  // the first frames' steps
    double stepSeconds;              // of the last of them
};

class FramePacerTest : public testing::TestWithParam<FrameCase> {};

TEST_P(FramePacerTest, AFrameRunsTheStepsItsGameTimeNeedsUpToTheCap) {
    const FrameCase& c = GetParam();
    // maxSteps caps how many steps one frame may run.
    FramePacer pacer(c.maxSteps);
    std::vector<int> steps;
    FramePlan plan;
    for (std::size_t i = 0; i < c.stepsOfFrames.size(); ++i) {
        plan = pacer.next(c.speed);
        steps.push_back(plan.steps);
    }
    EXPECT_EQ(steps, c.stepsOfFrames);
    // stepSeconds is checked only on the last plan.
    EXPECT_DOUBLE_EQ(plan.stepSeconds, c.stepSeconds);
    EXPECT_DOUBLE_EQ(replay::viewing::GameSecondsPerStep(c.speed, c.maxSteps), c.stepSeconds);
    EXPECT_EQ(pacer.frames(), static_cast<std::int64_t>(c.stepsOfFrames.size()));
}

// At speed 1 a frame runs 2 steps of 1/120 s, which is 1/60 s of game time. Speed 0.25 needs half
// a step per frame, so frames alternate 0 and 1 steps. Past the cap the steps get longer instead:
// speed 20 needs 20/60 = 1/3 s per frame, spread over 8 steps of 1/24 s, and speed 3 with a cap of
// 2 gives 1/20 s over 2 steps of 1/40 s. Zero and negative speeds run no steps in these frames.
INSTANTIATE_TEST_SUITE_P(
    Speeds, FramePacerTest,
    testing::Values(FrameCase{1, 8, {2, 2, 2}, 1.0 / 120}, FrameCase{3, 8, {6, 6, 6}, 1.0 / 120},
                    FrameCase{4, 8, {8, 8}, 1.0 / 120}, FrameCase{0.5, 8, {1, 1, 1}, 1.0 / 120},
                    FrameCase{0.25, 8, {0, 1, 0, 1}, 1.0 / 120}, FrameCase{1.5, 8, {3, 3}, 1.0 / 120},
                    FrameCase{20, 8, {8, 8}, 1.0 / 24}, FrameCase{500000, 8, {8}, 500000.0 / 480},
                    FrameCase{3, 2, {2, 2}, 1.0 / 40}, FrameCase{0, 8, {0, 0}, 1.0 / 120},
                    FrameCase{-3, 8, {0, 0}, 1.0 / 120}));

TEST(FramePacerTest, ASecondOfFramesHoldsSpeedTimesASecondOfGameTime) {
    for (const double speed : {0.3, 1.0, 3.0, 4.2, 7.0, 20.0}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        FramePacer pacer(8);
        GameClock clock;
        // One real second of frames, where each plan advances the clock by its step count times
        // its step length.
        for (int frame = 0; frame < replay::viewing::FramesPerSecond; ++frame) {
            const FramePlan plan = pacer.next(speed);
            for (int i = 0; i < plan.steps; ++i) clock.advanceStep(plan.stepSeconds);
        }
        // A fraction of a step may wait for the next frame.
        EXPECT_NEAR(clock.seconds(), speed, replay::viewing::PhysicsStepSeconds);
        // realSeconds counts frames, not game time, so it is 1 at every speed.
        EXPECT_DOUBLE_EQ(pacer.realSeconds(), 1.0);
    }
}

}  // namespace
}  // namespace emu
