// What goes wrong around the plugin ends in a clear log line or the documented
// behaviour, never a crash: a host folder nothing can be written in, replays
// too short to play, a replay without any ball.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/capture/replay_plan.h"
#include "tests/support/seatswap_test.h"

namespace seatswap::test {
namespace {

using testing::Contains;
using testing::HasSubstr;

class FaultsTest : public SeatswapTest {};

// Files in the way of the folders the export and the kept settings go to:
// nothing can be written there, whoever runs the game.
TEST_F(FaultsTest, AHostFolderNothingCanBeWrittenInLeavesACaptureWithoutKeyframes) {
    for (const char* blocked : {"data", "cfg"}) std::ofstream(host.garage.path() / blocked) << "not a folder";
    ReplayPlan plan = TwoCars();
    plan.keyframes = {150};
    OpenReplay(*host, plan);
    host.forgetTranscript();

    host->console("takeOver_resolution 10");
    host->console("takeOver_replaySave 1");
    EXPECT_EQ(host->cvar("takeOver_resolution"), "10") << "a setting that cannot be kept still holds";
    EXPECT_THAT(host->errors(), Contains(HasSubstr("cannot export the replay")));
    EXPECT_THAT(host.pluginLog(), Contains("can't find temp file"));
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_TRUE(plugin().keyframes.empty());
    EXPECT_GT(plugin().captureCount, 0);
}

// Replays of one frame and of two (four steps of 1/120 s): the capture ends at once, the match
// opens, and a playback of fewer than nine steps runs without applying any.
class ShortReplayTest : public FaultsTest, public testing::WithParamInterface<int> {};

TEST_P(ShortReplayTest, IsConvertedAndItsPlaybackAppliesNothing) {
    ReplayPlan plan = TwoCars();
    plan.frames = GetParam();
    OpenReplay(*host, plan);
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil("takeOver_controllGame", "1"));
    EXPECT_LT(plugin().playbackLength, 9);
    EXPECT_GE(plugin().playbackLength, 1);
    const Vector botAt = host->match()->cars.at(1).body.location;
    host->steps(120);
    EXPECT_EQ(plugin().currentStep, 0);
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "1");
    EXPECT_FLOAT_EQ(host->match()->cars.at(1).body.location.X, botAt.X) << "no record is applied";
    host->console("takeOver_skip 10; takeOver_switchPlayer 1; toggle takeOver_takeOver 1 0");
    host->steps(10);
    EXPECT_EQ(plugin().currentStep, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, ShortReplayTest, testing::Values(1, 2));

TEST_F(FaultsTest, AReplayWithoutAnyBallIsPlayedWithTheAllZeroBallRecord) {
    ReplayPlan plan = TwoCars();
    plan.noBallFrom = 0;
    plan.noBallTo = 299;
    OpenReplay(*host, plan);
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil("takeOver_controllGame", "1"));
    host->steps(20);
    const Vector ball = host->match()->balls.at(0).body.location;
    EXPECT_FLOAT_EQ(ball.X, 0);
    EXPECT_FLOAT_EQ(ball.Y, 0);
    EXPECT_FLOAT_EQ(ball.Z, 0);
}

// The capture command takes the physics-step hook, which is the playback's too:
// typed during a playback it stops the playback for good, so a new start works.
TEST_F(FaultsTest, TheCaptureCommandTypedDuringAPlaybackStopsItAndAStartPlaysAgain) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil("takeOver_controllGame", "1"));
    host->steps(30);
    host.forgetTranscript();

    host->console("takeOver_replaySave 1");
    EXPECT_THAT(host.pluginLog(), Contains("you must be in a replay to execute this command"));
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    EXPECT_EQ(plugin().currentStep, 0);

    host->console("takeOver_controllGame 1");
    host->steps(10);
    EXPECT_EQ(plugin().currentStep, 10);
}

}  // namespace
}  // namespace seatswap::test
