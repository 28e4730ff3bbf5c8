// One frame of a running match drawn to a picture: field, cars, ball, a line
// a drawable put on the canvas, and a plugin window in the overlay.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emulator/display.h"
#include "emulator/drawing/headless_frame.h"
#include "host/game_wrapper.h"
#include "tests/support/seatswap_host.h"

namespace {

// An offline match on the standard field, loaded and past its countdown; its server.
ServerWrapper OpenStadium(seatswap::test::SeatswapHost& host, const std::string& options = "") {
    host->console("unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Soccar_TA?Offline" + options + "'");
    host->runFor(emu::Emulator::MatchLoadingSeconds + 3.5);
    return GameWrapper(0).GetGameEventAsServer();
}

TEST(MatchPictureTest, AForcedMatchIsDrawnWithCanvasAndWindow) {
    seatswap::test::SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    ServerWrapper server = OpenStadium(host, "?Gametags=noDemolish,UnlimitedTime");
    ASSERT_FALSE(server.IsNull());
    GameWrapper game(0);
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

// The host's projection for the canvas is the picture's own view: a car's
// location projects onto a pixel of that car's body in the frame drawn.
TEST(MatchPictureTest, ACarsLocationProjectsOntoTheCarInThePicture) {
    for (const Vector2 size : {Vector2{1920, 1080}, Vector2{1280, 720}}) {
        SCOPED_TRACE(size.X);
        seatswap::test::SeatswapHost host({.canvasSize = size});
        ServerWrapper server = OpenStadium(host);
        ASSERT_FALSE(server.IsNull());
        GameWrapper game(0);
        server.SpawnBot(23, "One");
        server.SpawnBot(23, "Two");
        const Vector spots[] = {{-3000, -2000, 17}, {2500, 3500, 17}, {0, -4700, 17}};
        for (int car = 0; car < 3; ++car) server.GetCars().Get(car).SetLocation(spots[car]);

        std::vector<Vector> projected;
        game.RegisterDrawable([&projected, spots](CanvasWrapper canvas) {
            projected.clear();
            for (const Vector& spot : spots) projected.push_back(canvas.Project(spot));
            projected.push_back(canvas.Project({0, 0, 50000}));  // above the camera
        });
        host->renderFrame();
        ASSERT_EQ(projected.size(), 4u);

        emu::HeadlessFrame frame(size);
        frame.renderer().drawWorld(emu::Display::sceneOf(host->game()));
        for (int car = 0; car < 3; ++car) {
            const Vector at = projected[static_cast<std::size_t>(car)];
            EXPECT_GT(at.Z, 0) << car;
            constexpr emu::Rgba Blue{12, 136, 252, 255}, Orange{252, 124, 12, 255};
            const emu::Rgba team = host->game()->cars[static_cast<std::size_t>(car)].team == 0 ? Blue : Orange;
            const emu::Rgba pixel = frame.pixel(static_cast<int>(at.X), static_cast<int>(at.Y));
            EXPECT_EQ(pixel, team) << "car " << car << " at (" << at.X << ", " << at.Y << ")";
        }
        EXPECT_LE(projected[3].Z, 0) << "a point above the camera is behind it";
    }
}

}  // namespace
