// The match launcher: the open command for the captured replay's map and game
// mode, the relaunch of a capture in memory, and the bots scheduled once the
// new match has started.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/seatswap_test.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Builds the exact line the launcher is expected to send. The mode is wrapped as
// TAGame.GameInfo_<mode>_TA, and extraTags is appended straight after the fixed tags, so it must
// carry its own leading comma. For example, ("Stadium_P", "Hockey", ",DisableGoalDelay") ends in
// "Gametags=noDemolish,UnlimitedTime,DisableGoalDelay'".
std::string OpenCommand(const std::string& map, const std::string& mode, const std::string& extraTags = "") {
    return "unreal_command 'open " + map + "?Game=TAGame.GameInfo_" + mode +
           "_TA?Offline?Gametags=noDemolish,UnlimitedTime" + extraTags + "'";
}

class LauncherTest : public seatswap::test::SeatswapTest {
protected:
    // What a capture of a replay on that map and playlist leaves in the header.
    void replayCaptured(std::int32_t playlistId, const std::string& map = "Stadium_P") {
        // Fills the header fields a capture would leave, without capturing a replay. Without
        // headerCaptured the launcher sends nothing, as the before-any-capture tests show.
        plugin().headerCaptured = true;
        plugin().playlistId = playlistId;
        plugin().mapName = map;
    }

    std::vector<std::string> openCommandsSent() const {
        std::vector<std::string> sent;
        // rfind with start position 0 matches only at the front, so this keeps the lines that
        // begin with unreal_command and drops cvar lines such as "takeOver_privateMatch 1".
        for (const std::string& line : host.pluginLines())
            if (line.rfind("unreal_command", 0) == 0) sent.push_back(line);
        return sent;
    }

    // Counts exact whole-line matches, duplicates included, so a second bot spawn line would read
    // as 2.
    int linesSent(const std::string& line) const {
        const auto lines = host.pluginLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

// Game modes by playlist

struct PlaylistCase {
    std::int32_t playlistId;
    const char* mode;
};

class GameModeTest : public LauncherTest, public testing::WithParamInterface<PlaylistCase> {};

TEST_P(GameModeTest, TheOpenCommandCarriesTheModeOfThePlaylist) {
    replayCaptured(GetParam().playlistId, "Park_Night_P");
    // Goals stay on, so no DisableGoalDelay tag is added and extraGametags must come out empty.
    host->console("takeOver_disableGoal 0");
    // Setting this cvar is what triggers the launch; the last check relies on it being set back to
    // "0" afterwards.
    host->console("takeOver_privateMatch 1");
    EXPECT_THAT(openCommandsSent(), ElementsAre(OpenCommand("Park_Night_P", GetParam().mode)));
    EXPECT_EQ(plugin().gameModeName, GetParam().mode);
    EXPECT_EQ(plugin().extraGametags, "");
    EXPECT_EQ(host->cvar("takeOver_privateMatch"), "0");
}

// Pairs of ids per mode show that several playlists share one mode. Every id not listed with
// another mode must give Soccar, 0, 1000 and -3 among them.
INSTANTIATE_TEST_SUITE_P(Playlists, GameModeTest,
                         testing::Values(PlaylistCase{15, "Hockey"}, PlaylistCase{30, "Hockey"},
                                         PlaylistCase{17, "Basketball"}, PlaylistCase{27, "Basketball"},
                                         PlaylistCase{29, "Breakout"}, PlaylistCase{37, "Breakout"},
                                         PlaylistCase{38, "GodBall"}, PlaylistCase{43, "GodBall"},
                                         PlaylistCase{46, "Football"}, PlaylistCase{1, "Soccar"},
                                         PlaylistCase{13, "Soccar"}, PlaylistCase{16, "Soccar"},
                                         PlaylistCase{34, "Soccar"}, PlaylistCase{0, "Soccar"},
                                         PlaylistCase{14, "Soccar"}, PlaylistCase{44, "Soccar"},
                                         PlaylistCase{1000, "Soccar"}, PlaylistCase{-3, "Soccar"}),
                         [](const testing::TestParamInfo<PlaylistCase>& info) {
                             const auto id = info.param.playlistId;
                             // Test names may hold only letters, digits and underscores, so a
                             // negative id is spelled out: -3 gives "minus3_Soccar" and 15 gives
                             // "15_Hockey".
                             return (id < 0 ? "minus" + std::to_string(-id) : std::to_string(id)) + "_" +
                                    info.param.mode;
                         });

// Goal delay tag

TEST_F(LauncherTest, WithGoalsDisabledTheCommandAsksForNoGoalDelay) {
    replayCaptured(46, "Stadium_P");
    // Disabling goals is what adds ",DisableGoalDelay" both to the command and to extraGametags.
    host->console("takeOver_disableGoal 1");
    host->console("takeOver_privateMatch 1");
    EXPECT_THAT(openCommandsSent(), ElementsAre(OpenCommand("Stadium_P", "Football", ",DisableGoalDelay")));
    EXPECT_EQ(plugin().extraGametags, ",DisableGoalDelay");
}

TEST_F(LauncherTest, TwoLaunchesInARowTheSecondWithGoalsOn) {
    replayCaptured(30, "Stadium_P");
    host->console("takeOver_disableGoal 1");
    host->console("takeOver_privateMatch 1");
    // The second launch rebuilds the tags from the current cvar instead of keeping the first
    // launch's tag. So both commands appear in order and extraGametags ends empty.
    host->console("takeOver_disableGoal 0");
    host->console("takeOver_privateMatch 1");
    EXPECT_THAT(openCommandsSent(), ElementsAre(OpenCommand("Stadium_P", "Hockey", ",DisableGoalDelay"),
                                                OpenCommand("Stadium_P", "Hockey")));
    EXPECT_EQ(plugin().extraGametags, "");
}

// Before any capture

TEST_F(LauncherTest, BeforeAnyCaptureNothingIsSentAndTheCommandResets) {
    // There is no replayCaptured here, so there is no header to launch from: nothing is sent, the
    // trigger is reset and no mode name is recorded.
    host->console("takeOver_privateMatch 1");
    EXPECT_THAT(openCommandsSent(), IsEmpty());
    EXPECT_EQ(host->cvar("takeOver_privateMatch"), "0");
    EXPECT_EQ(plugin().gameModeName, "");
}

TEST_F(LauncherTest, OpenReplayBeforeAnyCaptureDoesNothingAndIsSetBack) {
    // Without a capture the relaunch sends no line and registers no game-start hook, yet still
    // resets its cvar.
    host->console("takeOver_openReplay 1");
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    EXPECT_THAT(host->hookCalls(), Not(Contains("hook " + std::string(emu::GameStartEvent))));
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "0");
}

// The match the command opens

TEST_F(LauncherTest, TheGameOpensTheMatchTheCommandAsksFor) {
    // No takeOver_disableGoal line is typed, so the DisableGoalDelay tag checked below comes from
    // that cvar's default.
    replayCaptured(27, "HoopsStadium_P");
    host->console("takeOver_privateMatch 1");
    // Running just past the emulator's loading time lets the open command turn into a match. The
    // assert prints the emulator's errors if no match appeared.
    host->runFor(emu::Emulator::MatchLoadingSeconds + 0.1);
    ASSERT_NE(host->match(), nullptr) << testing::PrintToString(host->errors());
    EXPECT_EQ(host->match()->request().map, "HoopsStadium_P");
    EXPECT_EQ(host->match()->request().mode, "Basketball");
    EXPECT_TRUE(host->match()->request().hasTag("noDemolish"));
    EXPECT_TRUE(host->match()->request().hasTag("UnlimitedTime"));
    EXPECT_TRUE(host->match()->request().hasTag("DisableGoalDelay"));
}

// A map name read from the replay file goes into a console line: one that is
// not a plain word could end the quoted argument and run commands of its own.

class CraftedMapNameTest : public LauncherTest, public testing::WithParamInterface<const char*> {};

TEST_P(CraftedMapNameTest, IsRefusedWithOneLogLineAndNothingRuns) {
    replayCaptured(0, GetParam());
    // Clears what replayCaptured and the fixture already produced, so the single log line counted
    // below can only come from this launch.
    host.forgetTranscript();
    host->console("takeOver_privateMatch 1");
    EXPECT_THAT(openCommandsSent(), IsEmpty());
    EXPECT_THAT(host->gameCommands(), IsEmpty());
    // A name that broke out of the quotes could run "plugin unload seatswap", so no console
    // command may contain "plugin".
    EXPECT_THAT(host->commands(), Not(Contains(HasSubstr("plugin"))));
    const auto log = host.pluginLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("private match not opened"));
    EXPECT_EQ(host->cvar("takeOver_privateMatch"), "0");
    // Must stay "0" to catch the case whose name tries to set it after a semicolon.
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
}

// Each name breaks a different rule: a quote, a semicolon, a space, a URL-style option, a newline,
// slashes, and bytes outside plain ASCII.
INSTANTIATE_TEST_SUITE_P(
    MapNames, CraftedMapNameTest,
    testing::Values("Stadium_P'; plugin unload seatswap; echo '", "Stadium_P;takeOver_controllGame 1",
                    "Stadium_P' 'x", "Stadium_P?Game=TAGame.GameInfo_Soccar_TA?Listen", "Stadium P",
                    "Stadium_P\nplugin unload seatswap", "../../Stadium_P/", "St\xc3\xa4" "dium_P"));

class PlainMapNameTest : public LauncherTest, public testing::WithParamInterface<const char*> {};

// Upper or lower case, digits, hyphens and dots all launch, and the plugin log stays empty.
TEST_P(PlainMapNameTest, OpensTheMatch) {
    replayCaptured(0, GetParam());
    host.forgetTranscript();
    host->console("takeOver_privateMatch 1");
    EXPECT_THAT(openCommandsSent(), ElementsAre(OpenCommand(GetParam(), "Soccar", ",DisableGoalDelay")));
    EXPECT_THAT(host.pluginLog(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(MapNames, PlainMapNameTest,
                         testing::Values("Stadium_P", "HoopsStadium_P", "labs_circlepillars_p", "Stadium_p",
                                         "eurostadium_rainy_p", "Underwater_P", "cs_day_p", "TrainStation-P.v2"));

// Relaunching a capture held in memory

TEST_F(LauncherTest, OpenReplayLaunchesAndWaitsForTheGameToStart) {
    replayCaptured(0, "Stadium_P");
    host->console("takeOver_disableGoal 0");
    host.forgetTranscript();

    host->console("takeOver_openReplay 1");

    // The relaunch goes through the same trigger: it sends the privateMatch line first, and that
    // line produces the open command.
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_privateMatch 1", OpenCommand("Stadium_P", "Soccar")));
    // Exactly one game-start handler is registered, and it is the last hook call made.
    EXPECT_EQ(host->hookCalls().back(), "hook " + std::string(emu::GameStartEvent));
    EXPECT_EQ(host->events().count(emu::GameStartEvent), 1);
    // Stays set: the bot spawner reads it to start the playback.
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "1");
}

// Bots once the match has started

TEST_F(LauncherTest, OnlyTheFirstGameStartSchedulesTheBotsThreeSecondsLater) {
    replayCaptured(0, "Stadium_P");
    host->console("takeOver_openReplay 1");
    host.forgetTranscript();

    // The event is raised twice. The handler count drops to zero after the first raise, so the
    // second reaches nothing and only one spawn is scheduled.
    host->events().raise(emu::GameStartEvent);
    host->events().raise(emu::GameStartEvent);
    EXPECT_EQ(host->events().count(emu::GameStartEvent), 0);
    // At 2.9 s there is no spawn yet, at 3.1 s exactly one, and 5 s later still one, so the spawn
    // is not repeated.
    host->runFor(2.9);
    EXPECT_EQ(linesSent("takeOver_botSpawn 1"), 0);
    host->runFor(0.2);
    EXPECT_EQ(linesSent("takeOver_botSpawn 1"), 1);
    host->runFor(5);
    EXPECT_EQ(linesSent("takeOver_botSpawn 1"), 1);
}

TEST_F(LauncherTest, TheMatchOpenedByOpenReplaySpawnsItsBots) {
    replayCaptured(0, "Stadium_P");
    // One recorded car, on team 1, named Orange One. After the spawn the match holds the user's
    // car plus one bot at index 1 carrying that name.
    plugin().carCount = 1;
    plugin().carNames = {"Orange One"};
    plugin().carBodies = {4284};
    plugin().carTeams = {1};
    host->console("takeOver_openReplay 1");
    host->runFor(emu::Emulator::MatchLoadingSeconds + 0.1);
    ASSERT_NE(host->match(), nullptr) << testing::PrintToString(host->errors());
    EXPECT_EQ(linesSent("takeOver_botSpawn 1"), 0);
    // The game start fired at the end of loading, 0.1 s ago, so 3 more seconds passes the
    // three-second delay.
    host->runFor(3.0);
    EXPECT_EQ(linesSent("takeOver_botSpawn 1"), 1);
    ASSERT_EQ(host->match()->cars.size(), 2u);
    EXPECT_EQ(host->match()->cars[1].ownerName, "Orange One");
}

}  // namespace
