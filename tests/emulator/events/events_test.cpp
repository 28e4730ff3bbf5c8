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
    EventHooks hooks(GetParam().mode);
    std::vector<std::string> calls;
    hooks.hook(1, Step, [&](std::string) { calls.push_back("first"); });
    hooks.hook(1, Step, [&](std::string) { calls.push_back("second"); });
    hooks.hook(2, Step, [&](std::string) { calls.push_back("other plugin"); });
    hooks.raise(Step);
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
    clock.setTimeout(1, 3.0, [&] { calls.push_back("3.0 s"); });
    clock.setTimeout(1, 0.5, [&] { calls.push_back("0.5 s"); });
    clock.setTimeout(1, 2.0, [&] { calls.push_back("2.0 s a"); });
    clock.setTimeout(1, 2.0, [&] { calls.push_back("2.0 s b"); });
    for (int step = 0; step < 119; ++step) {
        clock.advanceStep();
        clock.runDue();
    }
    EXPECT_THAT(calls, ElementsAre("0.5 s"));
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

}  // namespace
}  // namespace emu
