// Full conversion: capture, the private match on the replay's map and mode,
// the bots three seconds after it starts; automatic conversion; a relaunch
// while playing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/capture/replay_plan.h"
#include "tests/support/seatswap_test.h"

namespace {

using seatswap::test::OpenReplay;
using seatswap::test::ReplayPlan;
using seatswap::test::StepUntilCaptureEnds;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// These tests drive an emulated game host: console lines set the plugin's variables, `runFor` and
// `steps` advance time, and the checks read back the plugin's outgoing lines, its variables, the
// game commands and the events still hooked. A conversion proceeds in order: the replay is opened
// and captured, the private match is opened and loaded, the bots are spawned about three seconds
// after the game starts, and control follows about two seconds later. The fixture clears the
// transcript at setup, so `pluginLines` and `linesSent` see only what each test causes.
const std::string GameStart = emu::GameStartEvent;
const std::string ReplayStart = emu::ReplayStartEvent;

class ConversionTest : public seatswap::test::SeatswapTest {
protected:
    void SetUp() override {
        SeatswapTest::SetUp();
        // Cleared after the base setup, so any lines sent while the plugin loaded never count
        // towards `pluginLines` or `linesSent`.
        host.forgetTranscript();
    }

    // The map and playlist 27 decide the open command checked below, which names the Basketball
    // game mode; keyframe 120 is expected to come through to `plugin().keyframes`.
    static ReplayPlan HoopsReplay() {
        ReplayPlan plan = seatswap::test::TwoCars();
        plan.map = "HoopsStadium_P";
        plan.playlistId = 27;
        plan.keyframes = {120};
        return plan;
    }

    // Counts whole lines that are exactly equal, repeats included, so a result of 1 means the line
    // was sent once and only once.
    int linesSent(const std::string& line) const {
        const auto lines = host.pluginLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(ConversionTest, AFullConversionOpensTheMatchOnTheReplaysMapAndModeAndSpawnsTheBotsLater) {
    OpenReplay(*host, HoopsReplay());
    host->console("takeOver_disableGoal 0");
    host->console("takeOver_convert 1");
    // One game-start hook is left waiting for the match that the conversion is about to open.
    EXPECT_EQ(host->events().count(GameStart), 1);
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);

    const std::string open =
        "unreal_command 'open HoopsStadium_P?Game=TAGame.GameInfo_Basketball_TA?Offline?Gametags=noDemolish,"
        "UnlimitedTime'";
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_replaySave 1", "takeOver_privateMatch 1", open));
    EXPECT_EQ(host->cvar("takeOver_convert"), "1") << "kept for the bot spawner";
    EXPECT_THAT(plugin().keyframes, ElementsAre(120));

    // The game loads the match, then starts it.
    host->runFor(emu::Emulator::MatchLoadingSeconds + 0.05);
    ASSERT_NE(host->match(), nullptr) << testing::PrintToString(host->errors());
    EXPECT_EQ(host->match()->request().map, "HoopsStadium_P");
    EXPECT_EQ(host->match()->request().mode, "Basketball");
    // The hook has already fired on the match's start and removed itself, so a later start in this
    // session spawns no second set of bots.
    EXPECT_EQ(host->events().count(GameStart), 0) << "only the first game start schedules bots";

    // Waiting 2.9 s and then a further 0.2 s brackets the three-second delay before the bots
    // spawn.
    host->runFor(2.9);
    EXPECT_EQ(linesSent("takeOver_botSpawn 1"), 0);
    host->runFor(0.2);
    EXPECT_EQ(linesSent("takeOver_botSpawn 1"), 1);
    EXPECT_EQ(host->match()->cars.size(), 3u);
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    // Control is sent about two seconds after the bots, exactly once.
    host->runFor(2.1);
    EXPECT_EQ(linesSent("takeOver_controllGame 1"), 1);
}

TEST_F(ConversionTest, ConvertOutsideAReplayCapturesNothingAndIsSetBack) {
    host->console("takeOver_convert 1");
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    EXPECT_THAT(host.pluginLog(), IsEmpty());
    EXPECT_FALSE(plugin().headerCaptured);
    // Refused: set back, so that the same line typed later in the viewer is a
    // change, and no hook left to spawn bots into the next match.
    EXPECT_EQ(host->events().count(GameStart), 0);
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
}

// Automatic conversion

TEST_F(ConversionTest, SwitchingAutomaticConversionOnWhileWatchingConvertsAtOnce) {
    OpenReplay(*host, HoopsReplay());
    host->console("takeOver_autoConvert 1");
    // Besides the conversion started at once, one replay-start hook stays armed so that later
    // replays are converted too.
    EXPECT_EQ(host->events().count(ReplayStart), 1);
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_convert 1", "takeOver_replaySave 1"));
    EXPECT_TRUE(plugin().headerCaptured);
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1);
}

TEST_F(ConversionTest, SwitchingAutomaticConversionOffDisarmsItAndCancelsTheMatch) {
    OpenReplay(*host, HoopsReplay());
    host->console("takeOver_autoConvert 1");
    host->steps(20);
    host->console("takeOver_autoConvert 0");
    // Switching the option off removes the replay-start hook and resets `takeOver_convert` to 0,
    // even though the capture already under way goes on.
    EXPECT_EQ(host->events().count(ReplayStart), 0);
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    // The capture runs on, but no match follows it.
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_EQ(linesSent("takeOver_privateMatch 1"), 0);
}

TEST_F(ConversionTest, WithAutomaticConversionOnEveryReplayStartedIsConvertedFourSecondsLater) {
    host->console("takeOver_autoConvert 1");  // in the menus: nothing to convert yet
    // Cleared again, so that lines caused by switching the option on in the menus do not count.
    host.forgetTranscript();
    OpenReplay(*host, HoopsReplay());
    // Waiting 3.9 s and then 0.2 s more brackets the four-second delay before the automatic
    // conversion.
    host->runFor(3.9);
    EXPECT_FALSE(plugin().headerCaptured);
    host->runFor(0.2);
    EXPECT_TRUE(plugin().headerCaptured) << testing::PrintToString(host.pluginLines());
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_convert 1", "takeOver_replaySave 1"));
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_EQ(linesSent("takeOver_privateMatch 1"), 1);

    // The next replay is converted too.
    host->runFor(10);
    host.forgetTranscript();
    ReplayPlan next = HoopsReplay();
    next.map = "Stadium_P";
    next.cars = {{"Someone Else", 23, 0}};
    OpenReplay(*host, next);
    host->runFor(4.1);
    // Only the new replay's single car is listed, so the capture from the previous replay has not
    // been left behind.
    EXPECT_THAT(plugin().carNames, ElementsAre("Someone Else"));
}

// Relaunching while playing

TEST_F(ConversionTest, OpenReplayDuringPlaybackStopsItBeforeTheMatchIsOpenedAgain) {
    OpenReplay(*host, HoopsReplay());
    host->console("takeOver_convert 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    // The wait covers loading, the three-second bot delay and the two seconds until control, which
    // is why `takeOver_controllGame` reads 1.
    host->runFor(emu::Emulator::MatchLoadingSeconds + 3.1 + 2.1);
    ASSERT_EQ(host->cvar("takeOver_controllGame"), "1") << "no playback running";

    // Where the game's commands stood when the playback was stopped
    std::size_t openCommandsAtStop = 0;
    // The handler records how many game commands had been sent at the moment control drops to 0.
    // If that count equals the count before `takeOver_openReplay` was typed, the playback stopped
    // before the new open command was issued.
    host->cvars().addHandler(0, host->cvars().find("takeOver_controllGame"), [&](const std::string&, emu::CvarId) {
        if (host->cvar("takeOver_controllGame") == "0") openCommandsAtStop = host->gameCommands().size();
    });
    const std::size_t openCommandsBefore = host->gameCommands().size();
    host.forgetTranscript();
    host->console("takeOver_openReplay 1");

    EXPECT_EQ(openCommandsAtStop, openCommandsBefore);
    // Exactly one new game command is sent: the open for the new match.
    EXPECT_EQ(host->gameCommands().size(), openCommandsBefore + 1);
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    EXPECT_EQ(linesSent("takeOver_privateMatch 1"), 1);
    // And the bots of the new match follow.
    host->runFor(emu::Emulator::MatchLoadingSeconds + 3.1);
    EXPECT_EQ(linesSent("takeOver_botSpawn 1"), 1);
    // The option is set back after use, so typing the same line again later counts as a change.
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "0");
}

}  // namespace
