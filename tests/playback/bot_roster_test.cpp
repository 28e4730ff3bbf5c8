// The bot roster: bots for the captured cars, teams for every car.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/playback/playback_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace seatswap::test {
namespace {

using BotRosterTest = PlaybackTest;

std::vector<std::string> NamesOf(const std::vector<emu::Car>& cars) {
    std::vector<std::string> names;
    for (const auto& car : cars) names.push_back(car.ownerName);
    return names;
}

// Car 0 is spectated by default, so bot 1 stands in for the user's own recorded car. The expected
// loadout bodies are the ones the default capture records for Ann, Bob and Cid, in that order.
TEST_F(BotRosterTest, ThreeCapturedCarsBecomeThreeBotsInCaptureOrder) {
    LoadCapture();
    EnterMatch();
    // Set to true first so that the test can see the spawn turn random bot loadouts off.
    match->randomizedBotLoadouts = true;
    // Clears the transcript, so pluginLog and pluginLines hold only what takeOver_botSpawn
    // produces.
    host.forgetTranscript();

    host->console("takeOver_botSpawn 1");

    EXPECT_THAT(NamesOf(match->cars), ElementsAre("User", "Ann", "Bob", "Cid"));
    EXPECT_EQ(match->car(1).loadoutBody, 23);
    EXPECT_EQ(match->car(2).loadoutBody, 4284);
    EXPECT_EQ(match->car(3).loadoutBody, 403);
    EXPECT_FALSE(match->randomizedBotLoadouts);
    // The log holds the captured car count first and then each name in capture order.
    EXPECT_THAT(host.pluginLog(), ElementsAre("3", "Ann", "Bob", "Cid"));
    EXPECT_TRUE(match->car(1).hidden) << "the bot of the spectated car";
    EXPECT_FALSE(match->car(2).hidden);
    EXPECT_EQ(match->pri(0).team, 0) << "the user joins the spectated car's team";
    // This exact console line is expected because takeOver_limitedBoost keeps its default here;
    // the next test sets it to 0.
    EXPECT_THAT(host.pluginLines(), ElementsAre("boost set limited"));
    EXPECT_EQ(plugin().playbackLength, 200);
    EXPECT_EQ(plugin().spectatedCar, 0);
    // The variable is set back to 0 once the spawn has run, so typing it again spawns again.
    EXPECT_EQ(host->cvar("takeOver_botSpawn"), "0");
}

TEST_F(BotRosterTest, TheUserJoinsTeamOneWhenTheFirstCapturedCarPlayedThere) {
    // The first captured car is on team 1. spectatedCar stays 0, so the user's team follows Ann's.
    LoadCapture({.steps = 50, .names = {"Ann", "Bob"}, .teams = {1, 0}, .bodies = {23, 23}});
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    EXPECT_EQ(match->pri(0).team, 1);
}

TEST_F(BotRosterTest, UnlimitedBoostWhenLimitedBoostIsOff) {
    LoadCapture();
    EnterMatch();
    host->console("takeOver_limitedBoost 0");
    host.forgetTranscript();
    host->console("takeOver_botSpawn 1");
    EXPECT_THAT(host.pluginLines(), ElementsAre("boost set unlimited"));
}

// Spawning by hand builds the roster but nothing starts playback. After 5 s the match still has
// the user plus three bots, and takeOver_controllGame stays 0.
TEST_F(BotRosterTest, ABotSpawnByHandStartsNoPlayback) {
    LoadCapture();
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    host->runFor(5.0);
    EXPECT_EQ(match->cars.size(), 4u);
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
}

// A whole conversion: takeOver_convert 1 typed in a match is refused and set
// back, so only a conversion on its way to its match holds it at 1.
TEST_F(BotRosterTest, AfterAConversionPlaybackStartsTwoSecondsLater) {
    ASSERT_TRUE(host.loadSeatswap());
    host->openDefaultReplay();
    host->console("takeOver_resolution 20");
    host->console("takeOver_convert 1");
    // Scans every plugin line for the exact spawn command. stepUntil steps the host until this
    // returns true, so the time measured below starts at the spawn.
    const auto botsSpawned = [this] {
        const auto lines = host.pluginLines();
        return std::find(lines.begin(), lines.end(), "takeOver_botSpawn 1") != lines.end();
    };
    ASSERT_TRUE(host.stepUntil(botsSpawned));
    // By the time the bots appear, both takeOver_convert and takeOver_openReplay have been set
    // back to 0.
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "0");

    // The flip to 1 must fall between 1.9 s and 2.1 s after the spawn.
    host->runFor(1.9);
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    host->runFor(0.2);
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "1");
    // Once playback runs, the physics-step event is counted exactly once.
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1);
}

// inMatch false skips EnterMatch, so match stays null; kind picks the game event entered;
// headerCaptured false makes the loaded capture count as absent.
struct WrongPlace {
    const char* name;
    bool inMatch;
    emu::GameEvent::Kind kind;
    bool headerCaptured;
};

class BotSpawnInTheWrongPlace : public PlaybackTest, public testing::WithParamInterface<WrongPlace> {};

// In each case the spawn is refused outright. The variable is reset, nothing is logged or sent, no
// bot is added and playbackLength stays 0.
TEST_P(BotSpawnInTheWrongPlace, OnlyResetsTheVariable) {
    LoadCapture();
    plugin().headerCaptured = GetParam().headerCaptured;
    if (GetParam().inMatch) EnterMatch(GetParam().kind);
    host.forgetTranscript();

    host->console("takeOver_botSpawn 1");

    EXPECT_EQ(host->cvar("takeOver_botSpawn"), "0");
    EXPECT_THAT(host.pluginLog(), IsEmpty());
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    // Null in the MainMenu case, where no match was entered.
    if (match != nullptr) {
        EXPECT_EQ(match->cars.size(), 1u);
    }
    EXPECT_EQ(plugin().playbackLength, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, BotSpawnInTheWrongPlace,
                         testing::Values(WrongPlace{"MainMenu", false, emu::GameEvent::Kind::Match, true},
                                         WrongPlace{"Freeplay", true, emu::GameEvent::Kind::Freeplay, true},
                                         WrongPlace{"NoCapture", true, emu::GameEvent::Kind::Match, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BotRosterTest, ACaptureWithoutCarsSpawnsNothingAndLeavesTheUsersTeamAlone) {
    // No names, teams or bodies: a capture with steps but no cars.
    LoadCapture({.steps = 50, .names = {}, .teams = {}, .bodies = {}});
    EnterMatch();
    match->pri(0).team = 1;
    host.forgetTranscript();

    host->console("takeOver_botSpawn 1");

    // The count line "0" is still logged even though no bot follows it.
    EXPECT_THAT(host.pluginLog(), ElementsAre("0"));
    EXPECT_EQ(match->cars.size(), 1u);
    EXPECT_EQ(match->pri(0).team, 1);
    // With no spectated car to stand in for, the user's car stays visible.
    EXPECT_FALSE(match->car(0).hidden);
    EXPECT_EQ(host->cvar("takeOver_botSpawn"), "0");
}

// Teams

TEST_F(BotRosterTest, TeamsAreAssignedHalfASecondAfterThePlaybackStarts) {
    LoadCapture({.steps = 200, .names = {"Ann", "Bob", "Cid"}, .teams = {1, 0, 1}, .bodies = {23, 23, 23}});
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    // Every team is reset to 0 after the spawn, so any team of 1 seen later comes from the delayed
    // assignment.
    for (auto& pri : match->pris) pri.team = 0;
    host->console("takeOver_controllGame 1");
    // Playback itself puts the bots on their teams at every applied step; a goal replay holds it.
    plugin().goalReplayActive = true;

    // At 0.45 s nothing has changed yet; by 0.55 s the captured teams are in place.
    host->runFor(0.45);
    EXPECT_EQ(match->pri(1).team, 0);
    host->runFor(0.1);
    EXPECT_EQ(match->pri(1).team, 1);
    EXPECT_EQ(match->pri(2).team, 0);
    EXPECT_EQ(match->pri(3).team, 1);
    EXPECT_EQ(match->pri(0).team, 1) << "the user plays the spectated car's side";
}

TEST_F(BotRosterTest, TwoPlayersOfTheSameNameBothEndOnTheLatersTeam) {
    // Two captured cars share the name Ann. Teams are matched by name, so both Ann bots end on the
    // team of the later one, team 1.
    LoadCapture({.steps = 200, .names = {"Ann", "Ann", "Cid"}, .teams = {0, 1, 0}, .bodies = {23, 23, 23}});
    EnterMatch();
    host->console("takeOver_botSpawn 1");
    match->spawnBot(23, "Stranger");
    match->pri(4).team = 1;

    // Called directly, without waiting for playback's delayed assignment.
    plugin().AssignTeams();

    EXPECT_EQ(match->pri(1).team, 1);
    EXPECT_EQ(match->pri(2).team, 1);
    EXPECT_EQ(match->pri(3).team, 0);
    EXPECT_EQ(match->pri(4).team, 1) << "a name of no captured car keeps the game's team";
    // The spectated car 0 played for team 0, so the user's team is set to 0 too.
    EXPECT_EQ(match->pri(0).team, 0);
}

// No bots were spawned, so the user's entry is the only one. Its team is not touched.
TEST_F(BotRosterTest, AssignTeamsWithTheUserAloneChangesNothing) {
    LoadCapture();
    EnterMatch();
    match->pri(0).team = 1;
    plugin().AssignTeams();
    EXPECT_EQ(match->pri(0).team, 1);
}

}  // namespace
}  // namespace seatswap::test
