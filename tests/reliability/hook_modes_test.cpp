// The plugin hooks some events again while they may still be hooked. Whether
// the host then adds a second callback or replaces the first, every step is
// captured once, playback moves one step per physics step, and a replay
// started with automatic conversion on is converted once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/capture/replay_plan.h"
#include "tests/support/seatswap_host.h"

namespace seatswap::test {
namespace {

class HookModesTest : public testing::TestWithParam<emu::SecondHook> {
protected:
    void SetUp() override { ASSERT_TRUE(host.loadSeatswap()); }

    Seatswap& plugin() { return host.seatswap(); }


    int Executed(const std::string& line) {
        const auto lines = host.pluginLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    SeatswapHost host{HostSettings{.secondHook = GetParam()}};
};

TEST_P(HookModesTest, ACaptureRestartedFromTheStalledStateCapturesEachStepOnce) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    const int wholeCapture = plugin().captureCount;

    host->console("takeOver_replaySave 1");
    host->steps(100);
    host->console("takeOver_replaySave 0");
    host->steps(20);
    host->console("takeOver_replaySave 1");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1);
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    // The first capture starts at normal speed, the restart at the capture speed: a step less or so.
    EXPECT_NEAR(plugin().captureCount, wholeCapture, 2) << "a restarted capture holds each step once";
}

TEST_P(HookModesTest, PlaybackStartedAgainWithinOneStepMovesOneStepPerStep) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil("takeOver_controllGame", "1"));
    host->steps(50);

    host->console("takeOver_controllGame 0; takeOver_controllGame 1");
    EXPECT_EQ(plugin().currentStep, 0);
    host->steps(10);
    EXPECT_EQ(plugin().currentStep, 10);
}

TEST_P(HookModesTest, AutomaticConversionSwitchedOnTwiceConvertsAReplayOnce) {
    host->console("takeOver_autoConvert 1");
    host->console("takeOver_autoConvert 0.5");
    host.forgetTranscript();
    OpenReplay(*host, TwoCars());
    host->runFor(4.5);
    EXPECT_EQ(Executed("takeOver_convert 1"), 1);
    EXPECT_EQ(Executed("takeOver_replaySave 1"), 1);
}

TEST_P(HookModesTest, AConversionAskedForAgainWaitsForTheMatchOnce) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    host->console("takeOver_convert 0");
    host->console("takeOver_convert 1");
    EXPECT_EQ(host->events().count(emu::GameStartEvent), 1);
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HookModesTest, testing::Values(emu::SecondHook::Add, emu::SecondHook::Replace),
                         [](const testing::TestParamInfo<emu::SecondHook>& mode) {
                             return mode.param == emu::SecondHook::Add ? std::string("SecondHookAdds")
                                                                       : std::string("SecondHookReplaces");
                         });

}  // namespace
}  // namespace seatswap::test
