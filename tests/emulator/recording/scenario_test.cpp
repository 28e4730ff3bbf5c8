/*
 * Checks the scenario reader in five ways. A checked-in example file must load with each field as
 * written there, and text giving only players must come back with its defaults filled in. Each
 * malformed text must fail with one ScenarioError whose message starts "scenario field " and names
 * the offending path. Text that is no scenario object and a missing file must also be refused. The
 * built-in default scenario must pass validateScenario unchanged.
 */
#include "emulator/recording/scenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace emu {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The path is built from a source root given at compile time, so the test reads the checked-in
// example wherever the build runs.
const std::string ExampleFile = std::string(SEATSWAP_SOURCE_DIR) + "/scripts/scenarios/example.json";

TEST(Scenario, TheExampleFileReadsAsWritten) {
    const Scenario s = loadScenario(ExampleFile);
    EXPECT_EQ(s.mapName, "Stadium_P");
    EXPECT_EQ(s.playlistId, 11);
    EXPECT_EQ(s.lengthSeconds, 120);
    EXPECT_EQ(s.fps, 30);
    ASSERT_EQ(s.players.size(), 5u);
    EXPECT_EQ(s.players[1].leaveAt, 50);
    EXPECT_FALSE(s.players[2].boostComponent);
    EXPECT_TRUE(s.players[3].boostComponent);
    // Players 2 and 3 share one name but differ in boostComponent, so a repeated name is accepted
    // and both entries are kept.
    EXPECT_EQ(s.players[2].name, s.players[3].name);
    EXPECT_EQ(s.players[4].joinAt, 70);
    // With no leaveAt given, the optional stays empty rather than holding zero.
    EXPECT_FALSE(s.players[4].leaveAt.has_value());
    ASSERT_EQ(s.goals.size(), 3u);
    EXPECT_EQ(s.goals[0].team, 1);
    ASSERT_EQ(s.userKeyframes.size(), 3u);
    // This is the largest 32-bit unsigned value, and it is accepted. The error table below rejects
    // one more (4294967296) and -1.
    EXPECT_EQ(s.userKeyframes[1].frame, 4294967295u);
    EXPECT_EQ(s.userKeyframes[2].at, 90);
    ASSERT_EQ(s.ballAbsent.size(), 1u);
    EXPECT_EQ(s.ballAbsent[0].to, 64);
}

TEST(Scenario, OnlyPlayersAreRequired) {
    const Scenario s = parseScenario(R"({"players": [{"name": "Solo", "team": 1}]})");
    // With only players given, the defaults are Stadium_P, 30 fps, 90 seconds, and body 23 for
    // each player.
    EXPECT_EQ(s.mapName, "Stadium_P");
    EXPECT_EQ(s.fps, 30);
    EXPECT_EQ(s.lengthSeconds, 90);
    EXPECT_EQ(s.players.at(0).body, 23);
}

TEST(Scenario, ABadScenarioGivesOneErrorNamingTheField) {
    struct Case {
        std::string json;
        std::string field;
    };
    const std::string ok = R"("players": [{"name": "A", "team": 0}])";
    // Each case breaks one thing in an otherwise valid text. The field is matched only as a
    // substring, so cases that give just the quoted path leave the wording after it open.
    const std::vector<Case> cases = {
        {R"({})", "\"players\": is missing"},
        {R"({"players": []})", "\"players\""},
        {R"({"players": {"name": "A"}})", "\"players\": must be a list"},
        {R"({"players": [7]})", "\"players[0]\": must be an object"},
        {R"({"players": [{"team": 0}]})", "\"players[0].name\": is missing"},
        {R"({"players": [{"name": 5, "team": 0}]})", "\"players[0].name\": must be a text"},
        {R"({"players": [{"name": "", "team": 0}]})", "\"players[0].name\""},
        {R"({"players": [{"name": "A", "team": 0}, {"name": "B", "team": 2}]})", "\"players[1].team\": must be 0 or 1"},
        {R"({"players": [{"name": "A", "team": "blue"}]})", "\"players[0].team\": must be a whole number"},
        {R"({"players": [{"name": "A", "team": 0, "leaveAt": 0}]})", "\"players[0].leaveAt\""},
        {R"({"players": [{"name": "A", "team": 0, "joinAt": 95}]})", "\"players[0].joinAt\""},
        {R"({"players": [{"name": "A", "team": 0, "boostComponent": 0}]})", "\"players[0].boostComponent\""},
        {R"({"players": [{"name": "A", "team": 0, "colour": "red"}]})", "\"players[0].colour\": unknown field"},
        {"{" + ok + R"(, "golas": []})", "\"golas\": unknown field"},
        {"{" + ok + R"(, "fps": 0})", "\"fps\""},
        {"{" + ok + R"(, "fps": 30.5})", "\"fps\": must be a whole number"},
        {"{" + ok + R"(, "lengthSeconds": -3})", "\"lengthSeconds\""},
        {"{" + ok + R"(, "map": ""})", "\"map\""},
        {"{" + ok + R"(, "goals": [{"at": 200, "team": 0}]})", "\"goals[0].at\""},
        {"{" + ok + R"(, "goals": [{"at": 20}]})", "\"goals[0].team\": is missing"},
        {"{" + ok + R"(, "userKeyframes": [{"frame": 4294967296}]})", "\"userKeyframes[0].frame\""},
        {"{" + ok + R"(, "userKeyframes": [{"frame": -1}]})", "\"userKeyframes[0].frame\""},
        {"{" + ok + R"(, "userKeyframes": [{}]})", "\"userKeyframes[0]\": needs either"},
        {"{" + ok + R"(, "ballAbsent": [{"from": 30, "to": 20}]})", "\"ballAbsent[0].to\""},
    };
    // If parseScenario returns, the case fails. Any exception other than ScenarioError escapes the
    // catch, and gtest reports it as a failure too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            parseScenario(c.json);
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError& e) {
            EXPECT_THAT(e.what(), StartsWith("scenario field "));
            EXPECT_THAT(e.what(), HasSubstr(c.field));
        }
    }
}

TEST(Scenario, TextThatIsNotAScenarioIsRejected) {
    // An unterminated object, a top-level array and empty text must each throw ScenarioError in
    // particular, not some other exception type.
    for (const std::string text : {"{\"players\": [", "[1, 2]", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseScenario(text), ScenarioError);
    }
}

TEST(Scenario, AMissingFileIsNamedInTheError) {
    try {
        loadScenario("/nonexistent/match.json");
        ADD_FAILURE() << "accepted";
    } catch (const ScenarioError& e) {
        EXPECT_THAT(e.what(), HasSubstr("/nonexistent/match.json"));
    }
}

TEST(Scenario, TheDefaultIsTwoAgainstTwoWithAGoalForEachSide) {
    const Scenario s = defaultScenario();
    EXPECT_NO_THROW(validateScenario(s));
    ASSERT_EQ(s.players.size(), 4u);
    // With teams 0 or 1, a sum of 2 over four players means two on each side, e.g. 0+0+1+1.
    EXPECT_EQ(s.players[0].team + s.players[1].team + s.players[2].team + s.players[3].team, 2);
    ASSERT_EQ(s.goals.size(), 2u);
    EXPECT_NE(s.goals[0].team, s.goals[1].team);
    EXPECT_EQ(s.userKeyframes.size(), 2u);
}

}  // namespace
}  // namespace emu
