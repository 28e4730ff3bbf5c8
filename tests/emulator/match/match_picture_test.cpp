// One frame of a running match drawn to a picture: field, cars, ball, a line
// a drawable put on the canvas, and a plugin window in the overlay.

#include <gtest/gtest.h>

#include <filesystem>

#include "emulator/display.h"
#include "host/game_wrapper.h"
#include "tests/support/seatswap_host.h"

namespace {

TEST(MatchPictureTest, AForcedMatchIsDrawnWithCanvasAndWindow) {
    seatswap::test::SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    host->console(
        "unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Soccar_TA?Offline?Gametags=noDemolish,UnlimitedTime'");
    host->runFor(emu::Emulator::MatchLoadingSeconds + 3.5);
    GameWrapper game(0);
    ServerWrapper server = game.GetGameEventAsServer();
    ASSERT_FALSE(server.IsNull());
    server.SpawnBot(23, "Bot One");
    server.SpawnBot(4284, "Bot Two");
    server.GetCars().Get(2).GetPRI().SetPlayerTeam(server.GetTeams().Get(1));
    host->match()->userInput.Throttle = 1;
    host->runFor(1);

    // A drawable of the test's own, beside the plugin's.
    game.RegisterDrawable([](CanvasWrapper canvas) {
        canvas.SetColor(255, 0, 255, 255);
        canvas.DrawLine({100, 100}, {1800, 100}, 8);
    });
    host->console("togglemenu Seatswap");
    for (int step = 0; step < 24; ++step) {
        server.GetCars().Get(1).SetLocation({-1500, 0, 17});
        server.GetCars().Get(2).SetLocation({1500, 0, 17});
        host->steps(1);
    }
    EXPECT_EQ(server.GetCars().Get(1).GetLocation().X, -1500);
    EXPECT_GT(server.GetCars().Get(0).GetVelocity().Y, 500);  // the user's car drives on its own
    ASSERT_EQ(host->canvasCalls().size(), 2u);
    EXPECT_TRUE(host->display().overlay().findWindow("Seatswap").has_value());

    const auto picture = std::filesystem::path(SEATSWAP_BINARY_DIR) / "test-output" / "match-frame.png";
    ASSERT_TRUE(host->screenshot(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 10000u);
}

}  // namespace
