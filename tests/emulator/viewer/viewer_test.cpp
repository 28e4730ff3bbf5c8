// The replay viewer as plugins meet it through the host's handles.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "emulator/emulator.h"
#include "tests/emulator/viewer/viewer_host.h"
#include "emulator/recording/recording_generator.h"
#include "emulator/recording/scenario.h"
#include "host/game_wrapper.h"
#include "tests/support/temp_folder.h"

using testing::ElementsAre;

namespace emu {
namespace {

using ViewerTest = ViewerHost;

TEST_F(ViewerTest, OpeningAReplayRaisesItsStartAndShowsItsCars) {
    std::vector<std::string> raised;
    // The hook records every event name raised under it, so a second start or any other event
    // would show in the list.
    emulator.events().hook(99, ReplayStartEvent, [&](std::string name) { raised.push_back(name); });
    emulator.openDefaultReplay();
    EXPECT_THAT(raised, ElementsAre(ReplayStartEvent));
    EXPECT_TRUE(game.IsInReplay());
    EXPECT_FALSE(game.IsInGame());
    EXPECT_EQ(game.GetCurrentMap(), "Stadium_P");
    EXPECT_EQ(replay().GetReplayFPS(), 30);
    EXPECT_EQ(replay().GetPlaylist().GetPlaylistId(), defaultScenario().playlistId);
    // 90 seconds at 30 frames per second give 2700 frames.
    EXPECT_EQ(replay().GetReplay().GetNumFrames(), 90 * 30);
    EXPECT_EQ(replay().GetCars().Count(), 4);
    EXPECT_EQ(replay().GetTeams().Count(), 2);
}

TEST_F(ViewerTest, TheGameSpeedDecidesHowFarOneStepGoes) {
    emulator.openDefaultReplay();
    replay().SetGameSpeed(3);
    emulator.steps(40);  // one replay second at speed 3
    EXPECT_EQ(replay().GetCurrentReplayFrame(), 30);
    // At this speed a single step moves exactly 30 frames, from 30 to 60, which is one replay
    // second.
    replay().SetGameSpeed(500000);
    emulator.steps(1);
    EXPECT_EQ(replay().GetCurrentReplayFrame(), 60);
    emulator.steps(90);
    // Stepping past the end stops at the last frame, numFrames - 1.
    EXPECT_EQ(replay().GetCurrentReplayFrame(), replay().GetReplay().GetNumFrames() - 1);
    replay().SkipToFrame(0);
    EXPECT_EQ(replay().GetCurrentReplayFrame(), 0);
}

TEST_F(ViewerTest, CarsAnswerWhatTheReplayRecorded) {
    emulator.openDefaultReplay();
    emulator.runFor(10);
    auto cars = replay().GetCars();
    ASSERT_GT(cars.Count(), 0);
    CarWrapper car = cars.Get(0);
    const auto& shown = emulator.viewer()->timeline().cars()[0];
    EXPECT_EQ(car.GetLocation().X, shown.body.location.X);
    EXPECT_EQ(car.GetReplicatedThrottle(), shown.throttle);
    EXPECT_FALSE(car.GetBoostComponent().IsNull());
    EXPECT_EQ(car.GetPRI().GetBallTouches(), shown.ballTouches);
    // Setters on a null handle do nothing and getters answer defaults.
    game.GetGameEventAsServer().SetGameSpeed(7);
    // In the viewer the server handle is null, so the replay's speed stays at 1.
    EXPECT_EQ(replay().GetGameSpeed(), 1);
}

TEST_F(ViewerTest, LeavingTheViewerLeavesNullHandles) {
    emulator.openDefaultReplay();
    emulator.leaveGame();
    EXPECT_FALSE(game.IsInReplay());
    // After leaving, the replay handle is null; a setter on it does nothing and a getter returns
    // its default.
    EXPECT_TRUE(replay().IsNull());
    replay().SetGameSpeed(3);
    EXPECT_EQ(replay().GetCars().Count(), 0);
}

}  // namespace
}  // namespace emu
