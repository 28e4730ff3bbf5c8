// The offline match as plugins meet it through the host's handles.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "emulator/emulator.h"
#include "host/game_wrapper.h"
#include "tests/support/temp_folder.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace emu {
namespace {

// The open line the plugin issues: the standard map in Soccar mode, offline, tagged noDemolish and
// UnlimitedTime; open() uses it unless a test passes its own line.
constexpr const char* OpenStadium =
    "unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Soccar_TA?Offline?Gametags=noDemolish,UnlimitedTime'";

// Each test gets a new Emulator whose garage folder is a fresh temporary folder, a GameWrapper on
// handle 0, and a list of the event names it has recorded.
class MatchTest : public testing::Test {
protected:
    // options() reads garage, which is declared before emulator and so is built first; reordering
    // those members would make this read an unbuilt folder.
    MatchTest() : emulator(options()) {}
    EmulatorOptions options() {
        EmulatorOptions o;
        o.garageFolder = garage.path();
        return o;
    }
    // Opens the match the way the plugin asks for it, and waits for its start.
    void open(const std::string& line = OpenStadium) {
        emulator.console(line);
        // The match only starts once the loading time has passed; tests that need the kickoff
        // countdown over then run another 4 seconds themselves.
        emulator.runFor(Emulator::MatchLoadingSeconds);
    }
    // Asks for the server handle on every call, so each test sees the match as it is now.
    ServerWrapper server() { return game.GetGameEventAsServer(); }
    std::vector<std::string> raised;
    void record(const char* event) {
        // Hook id 99 appends the name of each raised event to raised; it must be registered before
        // the event fires, which is why tests call record before open.
        emulator.events().hook(99, event, [this](std::string name) { raised.push_back(name); });
    }

    seatswap::test::TempFolder garage;
    Emulator emulator;
    GameWrapper game{0};
};

TEST_F(MatchTest, TheOpenCommandLeavesTheViewerAndStartsTheMatchAfterLoading) {
    record(GameStartEvent);
    emulator.openDefaultReplay();
    ASSERT_TRUE(game.IsInReplay());
    emulator.console(OpenStadium);
    EXPECT_FALSE(game.IsInReplay());
    EXPECT_FALSE(game.IsInGame());
    // The open command leaves the replay at once, but GameStartEvent waits until the loading time
    // has run.
    EXPECT_TRUE(raised.empty());
    emulator.runFor(Emulator::MatchLoadingSeconds);
    EXPECT_THAT(raised, ElementsAre(GameStartEvent));
    EXPECT_TRUE(game.IsInGame());
    EXPECT_FALSE(game.IsInFreeplay());
    EXPECT_EQ(game.GetCurrentMap(), "Stadium_P");
    ASSERT_NE(emulator.match(), nullptr);
    EXPECT_EQ(emulator.match()->request().mode, "Soccar");
    EXPECT_TRUE(emulator.match()->request().hasTag("UnlimitedTime"));
}

// Pairs a console line that must be rejected with a fragment of the single error it is expected to
// log.
struct MalformedCase {
    const char* line;
    const char* problem;
};

class MalformedOpenTest : public MatchTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedOpenTest, LogsOneClearErrorAndOpensNothing) {
    // Starting in a replay lets the test check that a rejected line leaves the viewer where it
    // was.
    emulator.openDefaultReplay();
    emulator.console(GetParam().line);
    emulator.runFor(2);
    ASSERT_EQ(emulator.errors().size(), 1u);
    EXPECT_THAT(emulator.errors()[0], HasSubstr(GetParam().problem));
    EXPECT_TRUE(game.IsInReplay());
}

// The cases are an unknown mode, a missing mode, a missing Offline flag, an empty map name, a
// command other than open, and no argument at all.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedOpenTest,
    testing::Values(
        MalformedCase{"unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Rugby_TA?Offline'", "unknown game mode"},
        MalformedCase{"unreal_command 'open Stadium_P?Offline'", "no game mode"},
        MalformedCase{"unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Soccar_TA'", "only offline"},
        MalformedCase{"unreal_command 'open ?Game=TAGame.GameInfo_Soccar_TA?Offline'", "is not a map name"},
        MalformedCase{"unreal_command 'quit'", "only 'open"}, MalformedCase{"unreal_command", "usage"}));

TEST_F(MatchTest, TheUsersCarComesFirstAndBotsAreAppendedInSpawnOrder) {
    open();
    server().SpawnBot(23, "Alpha");
    server().SpawnBot(4284, "Bravo");
    auto cars = server().GetCars();
    ASSERT_EQ(cars.Count(), 3);
    EXPECT_EQ(cars.Get(1).GetOwnerName(), "Alpha");
    EXPECT_EQ(cars.Get(2).GetOwnerName(), "Bravo");
    EXPECT_EQ(cars.Get(2).GetLoadoutBody(), 4284);
    auto pris = server().GetPRIs();
    ASSERT_EQ(pris.Count(), 3);
    // Equal memory addresses show that a car's PRI and the server's PRI list refer to the same
    // object, in the same order.
    EXPECT_EQ(cars.Get(0).GetPRI().memoryAddress, pris.Get(0).memoryAddress);
    EXPECT_EQ(cars.Get(1).GetPRI().memoryAddress, pris.Get(1).memoryAddress);
}

TEST_F(MatchTest, AForcedCarReadsBackAndMovesOnFromThere) {
    open();
    emulator.runFor(4);  // past the kickoff countdown
    server().SpawnBot(23, "Alpha");
    CarWrapper bot = server().GetCars().Get(1);
    // Each forced value reads back at once; the steps that follow go on from these values rather
    // than from the values before.
    bot.SetLocation({100, 200, 17});
    bot.SetVelocity({0, 1000, 0});
    bot.SetRotation({0, 16384, 0});
    bot.SetAngularVelocity({0, 0, 1}, false);
    EXPECT_EQ(bot.GetLocation().X, 100);
    EXPECT_EQ(bot.GetRotation().Yaw, 16384);
    bot.GetBoostComponent().SetBoostAmount(0.75f);
    EXPECT_EQ(bot.GetBoostComponent().GetCurrentBoostAmount(), 0.75f);
    // Starting at Y 200 and moving 1000 uu/s along +Y, the car needs only 50 uu of travel in these
    // 12 steps to pass the check.
    emulator.steps(12);
    EXPECT_GT(bot.GetLocation().Y, 250);  // about 100 uu in 0.1 s
    bot.SetHidden2(1);
    // Hidden is kept on the emulator's own car record, which has the same index as the car in the
    // server's list.
    EXPECT_TRUE(emulator.match()->cars[1].hidden);
}

TEST_F(MatchTest, TheUsersInputDrivesTheUsersCar) {
    open();
    emulator.runFor(4);
    CarWrapper user = server().GetCars().Get(0);
    const Vector before = user.GetLocation();
    emulator.match()->userInput.Throttle = 1;
    emulator.runFor(2);
    const Vector after = user.GetLocation();
    // Only horizontal distance counts, so the car's height does not change the result; 2 seconds
    // at full throttle must cover more than 1000 uu.
    const float moved = std::hypot(after.X - before.X, after.Y - before.Y);
    EXPECT_GT(moved, 1000);
    EXPECT_EQ(game.GetPlayerController().GetVehicleInput().Throttle, 1);
}

TEST_F(MatchTest, ACarHittingTheBallCountsATouch) {
    open();
    emulator.runFor(4);
    CarWrapper user = server().GetCars().Get(0);
    BallWrapper ball = server().GetBall();
    ball.SetLocation({0, 0, 93});
    ball.SetVelocity({0, 0, 0});
    // The car starts 600 uu behind a still ball, already moving 1400 uu/s toward it along +Y, so
    // it reaches the ball well within the one second run.
    user.SetLocation({0, -600, 17});
    user.SetVelocity({0, 1400, 0});
    user.SetRotation({0, 16384, 0});
    emulator.match()->userInput.Throttle = 1;
    emulator.runFor(1);
    EXPECT_EQ(server().GetPRIs().Get(0).GetBallTouches(), 1);
    EXPECT_GT(ball.GetVelocity().Y, 500);
}

// A ball rolling into team 1's goal: a goal for team 0.
void ShootIntoGoal(ServerWrapper server) {
    // Starts 4800 uu up the field and 2000 uu/s toward +Y, so it crosses team 1's goal line within
    // the one second the tests run.
    BallWrapper ball = server.GetBall();
    ball.SetLocation({0, 4800, 93});
    ball.SetVelocity({0, 2000, 0});
}

TEST_F(MatchTest, AGoalWithoutGoalDelayIsFollowedByAKickoff) {
    // Recorded only to prove that no goal replay starts when DisableGoalDelay is set.
    record(GoalReplayBeginEvent);
    open("unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Soccar_TA?Offline?Gametags=DisableGoalDelay'");
    emulator.runFor(4);
    ShootIntoGoal(server());
    emulator.runFor(1);
    EXPECT_EQ(server().GetTeams().Get(0).GetScore(), 1);
    EXPECT_EQ(server().GetTotalScore(), 1);
    EXPECT_TRUE(raised.empty());
    // A countdown back at 3 shows that a kickoff followed the goal straight away.
    EXPECT_EQ(server().GetReplicatedRoundCountDownNumber(), 3);
}

TEST_F(MatchTest, AGoalWithGoalDelayShowsAGoalReplayBetweenItsTwoEvents) {
    record(GoalReplayBeginEvent);
    record(GoalReplayEndEvent);
    open("unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Soccar_TA?Offline'");
    emulator.runFor(4);
    ShootIntoGoal(server());
    emulator.runFor(1);
    EXPECT_THAT(raised, ElementsAre(GoalReplayBeginEvent));
    // The replay's end event comes within 3 more seconds, after its begin event, and is followed
    // by a kickoff countdown.
    emulator.runFor(3);
    EXPECT_THAT(raised, ElementsAre(GoalReplayBeginEvent, GoalReplayEndEvent));
    EXPECT_EQ(server().GetTeams().Get(0).GetScore(), 1);
    EXPECT_EQ(server().GetReplicatedRoundCountDownNumber(), 3);
}

TEST_F(MatchTest, NoGoalCountsWhileGoalsAreSwitchedOff) {
    open();
    emulator.runFor(4);
    // With goals switched off, the same shot adds nothing; switched back on, the next shot counts.
    emulator.console("sv_soccar_enablegoal 0");
    ShootIntoGoal(server());
    emulator.runFor(1);
    EXPECT_EQ(server().GetTotalScore(), 0);
    emulator.console("sv_soccar_enablegoal 1");
    ShootIntoGoal(server());
    emulator.runFor(1);
    EXPECT_EQ(server().GetTotalScore(), 1);
}

TEST_F(MatchTest, TheRecordedScoreSetByAPluginIsNotAGoal) {
    open();
    PlayerControllerWrapper controller = server().GetLocalPrimaryPlayer();
    // Sets team scores to 2 and 3 and the clock to 120 seconds, yet the total score stays 0, since
    // no goal was scored.
    server().SetScoreAndTime(controller, 2, 3, 120, false, false);
    EXPECT_EQ(server().GetTeams().Get(0).GetScore(), 2);
    EXPECT_EQ(server().GetTeams().Get(1).GetScore(), 3);
    EXPECT_EQ(server().GetSecondsRemaining(), 120);
    EXPECT_EQ(server().GetTotalScore(), 0);
}

TEST_F(MatchTest, BroadcastMessagesAreShownAndKept) {
    open();
    server().BroadcastCountdownMessage(3);
    server().BroadcastGoMessage();
    // Both messages are kept in the order they were sent, while the screen shows only the latest.
    ASSERT_EQ(emulator.match()->messages().size(), 2u);
    EXPECT_EQ(emulator.match()->messages()[0].text, "3");
    EXPECT_EQ(emulator.match()->messageOnScreen(), "GO!");
}

TEST_F(MatchTest, TeamsChangeByServerChangeTeamAndSetPlayerTeam) {
    open();
    server().SpawnBot(23, "Alpha");
    PriWrapper user = server().GetPRIs().Get(0);
    // The team can be changed from the PRI with ServerChangeTeam, or by giving a bot's PRI a team
    // object with SetPlayerTeam.
    user.ServerChangeTeam(1);
    EXPECT_EQ(server().GetCars().Get(0).GetTeamNum2(), 1);
    CarWrapper bot = server().GetCars().Get(1);
    bot.GetPRI().SetPlayerTeam(server().GetTeams().Get(0));
    EXPECT_EQ(bot.GetTeamNum2(), 0);
}

TEST_F(MatchTest, FreePlayIsAGameButNotAMatchForTheBoostAndGoalCommands) {
    // Free play counts as in game but is not a match: "boost set unlimited" is passed on to the
    // game's commands, while "plenty" is rejected with one error.
    emulator.startFreeplay();
    EXPECT_TRUE(game.IsInGame());
    EXPECT_TRUE(game.IsInFreeplay());
    emulator.console("boost set unlimited");
    EXPECT_THAT(emulator.gameCommands(), ElementsAre("boost set unlimited"));
    emulator.console("boost set plenty");
    EXPECT_EQ(emulator.errors().size(), 1u);
}

}  // namespace
}  // namespace emu
