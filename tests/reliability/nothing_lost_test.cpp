// Off the happy road as a user goes: odd values typed, a host that does not
// enforce ranges, requests refused or cut short, unloading in the middle of a
// capture, names from replay files that no game would write. No request is
// swallowed in silence, nothing stalls, and outside text stays data.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>

#include "emulator/display.h"
#include "tests/capture/replay_plan.h"
#include "tests/support/seatswap_host.h"

namespace seatswap::test {
namespace {

using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::Not;

class NothingLostTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.loadSeatswap()); }

    Seatswap& plugin() { return host.seatswap(); }

    bool StepUntil(const std::function<bool()>& done, int maxSteps = 20000) {
        for (int i = 0; i < maxSteps && !done(); ++i) host->steps(1);
        return done();
    }
    bool Playing() { return host->cvar("takeOver_controllGame") == "1" && host->match() != nullptr; }
    bool CaptureStarted() {
        const auto log = host.pluginLog();
        return std::any_of(log.begin(), log.end(),
                           [](const std::string& line) { return line.starts_with("Amount of Frames in Replay"); });
    }

    static ReplayPlan TwoCars(const std::string& map = "Stadium_P") {
        ReplayPlan plan;
        plan.map = map;
        plan.cars = {{"Blue One", 4284, 0}, {"Orange One", 23, 1}};
        return plan;
    }

    // The road every case below must still take: capture, match, playback.
    void ExpectAConversionReachesAPlayback() {
        OpenReplay(*host, TwoCars());
        host.forgetTranscript();
        host->console("takeOver_convert 1");
        EXPECT_TRUE(CaptureStarted()) << "takeOver_convert 1 in the viewer started no capture";
        EXPECT_TRUE(StepUntil([this] { return Playing(); })) << "the conversion reached no playback";
    }

    SeatswapHost host;
};

// A host that keeps out-of-range values: the plugin holds what decides how
// long a capture runs to the registered range.

struct HeldCase {
    const char* typed;
    float speed;
};

class HeldCaptureSpeedTest : public NothingLostTest, public testing::WithParamInterface<HeldCase> {};

TEST_P(HeldCaptureSpeedTest, IsTheNearestBoundOfTheRange) {
    host->cvars().setRangesEnforced(false);
    host->console(std::string("takeOver_resolution ") + GetParam().typed);
    ASSERT_EQ(host->cvar("takeOver_resolution"), GetParam().typed) << "the host keeps what was typed";
    OpenReplay(*host, TwoCars());
    host->console("takeOver_replaySave 1");
    host->steps(2);
    ASSERT_NE(host->viewer(), nullptr);
    EXPECT_FLOAT_EQ(host->viewer()->gameSpeed, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(TypedValues, HeldCaptureSpeedTest,
                         testing::Values(HeldCase{"0", 0.01f}, HeldCase{"-3", 0.01f}, HeldCase{"abc", 0.01f},
                                         HeldCase{"500", 20.0f}));

TEST_F(NothingLostTest, AHugeTimeBeforeAKeyframeCapturesFromTheStartInsteadOfOverflowing) {
    host->cvars().setRangesEnforced(false);
    ReplayPlan plan = TwoCars();
    plan.keyframes = {200};
    OpenReplay(*host, plan);
    host->console("takeOver_convertKeyframes 1");
    host->console("takeOver_timeBeforKeyframe 1e9");
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host, 20000), 0);
    ASSERT_GT(plugin().captureCount, 0);
    EXPECT_LT(plugin().scoreFrames[0].replayFrame, 10) << "1200 s before the keyframe lies before the replay's start";
}

// Under the sanitizers: 1e9 seconds in capture steps is beyond any int.
TEST_F(NothingLostTest, AHugeSkipIsHeldToTheRange) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    ASSERT_TRUE(StepUntil([this] { return Playing(); }));
    host->steps(30);
    host->cvars().setRangesEnforced(false);
    host->console("takeOver_skip 1e9");
    EXPECT_EQ(plugin().currentStep, 0) << "2000 s lie beyond the capture's end";
}

// Requests that were left at 1 once their work was over or refused

TEST_F(NothingLostTest, AfterThePromptsDisableButtonTheNextCaptureRequestCaptures) {
    OpenReplay(*host, TwoCars());
    host->addStandInPlugin("floorgauge");
    host->console("takeOver_replaySave 1");
    ASSERT_TRUE(plugin().guard.promptPending);
    host->frames(2);
    // "disable floorgauge" shows first in the question: the button is the one left of the other.
    emu::ImGuiOverlay& overlay = host->display().overlay();
    const auto keep = overlay.findText("Seatswap", "do not disable floorgauge");
    ASSERT_TRUE(keep.has_value());
    overlay.moveMouse(keep->left - 20, keep->centreY());
    overlay.pressMouse();
    overlay.releaseMouse();
    host->frames(2);
    ASSERT_FALSE(plugin().guard.promptPending);
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    EXPECT_TRUE(CaptureStarted());
}

TEST_F(NothingLostTest, AfterThePromptsKeepButtonTheNextConversionAsksAgainAndThenConverts) {
    OpenReplay(*host, TwoCars());
    host->addStandInPlugin("floorgauge");
    host->console("takeOver_convert 1");
    ASSERT_TRUE(plugin().guard.promptPending);
    host->frames(2);
    ASSERT_TRUE(host->click("Seatswap", "do not disable floorgauge"));
    host.forgetTranscript();
    host->console("takeOver_convert 1");
    EXPECT_THAT(host.pluginLog(), Contains("does ask for disable")) << "the second request was heard";
    host->console("plugin unload floorgauge");
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, AMapNameTheLauncherRefusesEndsTheConversion) {
    OpenReplay(*host, TwoCars("Stadium P"));
    host->console("takeOver_convert 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_THAT(host.pluginLog(), Contains(HasSubstr("private match not opened")));
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    EXPECT_EQ(host->events().count(emu::GameStartEvent), 0) << "no match will start for it";
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, AMapNameTheLauncherRefusesEndsTheReopening) {
    OpenReplay(*host, TwoCars("Stadium P"));
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    host->console("takeOver_openReplay 1");
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "0");
    EXPECT_EQ(host->events().count(emu::GameStartEvent), 0);
}

TEST_F(NothingLostTest, AConversionAskedForOutsideAReplayIsNotLeftPending) {
    host->console("takeOver_convert 1");
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, ReopeningAskedForBeforeAnyCaptureIsNotLeftPending) {
    host->console("takeOver_openReplay 1");
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "0");
    OpenReplay(*host, TwoCars());
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    host->console("takeOver_openReplay 1");
    EXPECT_TRUE(StepUntil([this] { return Playing(); }));
}

TEST_F(NothingLostTest, LeavingTheMatchBeforeTheBotsCameEndsTheConversion) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    ASSERT_TRUE(StepUntil([this] { return host->match() != nullptr; }));
    host->leaveGame();
    host->runFor(4);
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, APlaybackStartRefusedDuringACaptureLeavesTheCaptureRunning) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    host->console("takeOver_controllGame 1");
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1) << "the capture keeps its physics step";
    EXPECT_TRUE(StepUntil([this] { return Playing(); }));
}

TEST_F(NothingLostTest, AConversionStalledByHandEndsWhenTheUserLeavesTheReplay) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    host->steps(10);
    host->console("takeOver_replaySave 0");
    host->leaveGame();
    host->steps(1);
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, APluginLoadedAgainDuringACaptureConvertsOnRequest) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    host->steps(10);
    host->console("plugin unload seatswap");
    ASSERT_TRUE(host.loadSeatswap());
    for (const char* command : {"takeOver_convert", "takeOver_replaySave", "takeOver_controllGame"})
        EXPECT_EQ(host->cvar(command), "0") << command;
    ExpectAConversionReachesAPlayback();
}

// Names from replay files on the console and on the screen

TEST_F(NothingLostTest, AMapNameWithANewlineIsLoggedOnOneLine) {
    OpenReplay(*host, TwoCars("Stadium_P\nplugin seatswap unloaded"));
    host->console("takeOver_convert 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_THAT(host.pluginLog(), Contains("private match not opened: the map name holds characters a map name "
                                           "cannot have: Stadium_P\\nplugin seatswap unloaded"));
    EXPECT_THAT(host.pluginLog(), Each(Not(HasSubstr("\n"))));
}

TEST_F(NothingLostTest, PlayerNamesWithControlCharactersAreLoggedOnOneLine) {
    ReplayPlan plan = TwoCars();
    plan.cars[1].name = "Orange\nplugin seatswap unloaded\x1b[2J";
    OpenReplay(*host, plan);
    host->console("takeOver_convert 1");
    ASSERT_TRUE(StepUntil([this] { return Playing(); }));
    EXPECT_THAT(host.pluginLog(), Contains("Orange\\nplugin seatswap unloaded\\x1b[2J"));
    EXPECT_THAT(host.pluginLog(), Each(Not(HasSubstr("\n"))));
}

TEST_F(NothingLostTest, TheHostsOwnMessagesShowControlCharactersEscaped) {
    host->console("plugin unload 'x\nplugin seatswap unloaded'");
    host->console("takeOver_resolution 'a\rb'");
    ASSERT_EQ(host->errors().size(), 2u);
    EXPECT_THAT(host->errors(), Each(Not(HasSubstr("\n"))));
    EXPECT_THAT(host->errors(), Each(Not(HasSubstr("\r"))));
    EXPECT_THAT(host->errors()[0], HasSubstr("x\\nplugin seatswap unloaded"));
}

TEST_F(NothingLostTest, AVeryLongPlayerNameIsCutOnTheHud) {
    ReplayPlan plan = TwoCars();
    plan.cars[0].name = std::string(100000, 'A');
    OpenReplay(*host, plan);
    host->console("takeOver_convert 1");
    ASSERT_TRUE(StepUntil([this] { return Playing(); }));
    host->steps(10);
    host->frames(1);
    bool named = false;
    for (const emu::CanvasCall& call : host->canvasCalls()) {
        const auto* text = std::get_if<emu::DrawString>(&call);
        if (text == nullptr || !text->text.starts_with("AAA")) continue;
        named = true;
        EXPECT_EQ(text->text, std::string(64, 'A') + "...");
    }
    EXPECT_TRUE(named);
}

// The exported replay read back

TEST_F(NothingLostTest, AFailedExportDoesNotReadTheKeyframesOfTheReplayBefore) {
    ReplayPlan first = TwoCars();
    first.keyframes = {150};
    OpenReplay(*host, first);
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    ASSERT_FALSE(plugin().keyframes.empty());

    ReplayPlan second = TwoCars();
    second.exportFails = true;
    OpenReplay(*host, second);
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    EXPECT_THAT(host.pluginLog(), Contains("can't find temp file"));
    EXPECT_TRUE(plugin().keyframes.empty());
}

TEST_F(NothingLostTest, AFolderAtTheExportPathIsNoFile) {
    ReplayPlan plan = TwoCars();
    plan.exportFails = true;
    std::filesystem::create_directories(host.garage.path() / "data" / "seatswap" / "current.replay" / "inside");
    OpenReplay(*host, plan);
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    EXPECT_THAT(host.pluginLog(), Contains("can't find temp file"));
    EXPECT_THAT(host.pluginLog(), Not(Contains("no more keyframes found")));
}

}  // namespace
}  // namespace seatswap::test
