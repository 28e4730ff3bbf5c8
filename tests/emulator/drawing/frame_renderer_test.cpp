/*
 * Draws scenes through FrameRenderer into a HeadlessFrame and checks the result by reading single
 * pixels, or by counting the pixels in a screen box that pass a colour test. World tests place
 * arena points on screen with worldToScreen and sample there, so they hold whatever the frame
 * size. Canvas tests replay CanvasRecorder calls with drawCanvas over a world that is already
 * drawn. Frame tests go through drawFrame with an optional message and ImGuiOverlay. The last
 * tests write a PNG and reload it with stb_image, and draw into an SDL renderer made on a
 * windowless video driver.
 */
#include "emulator/drawing/frame_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "emulator/drawing/headless_frame.h"
#include "emulator/drawing/imgui_overlay.h"

namespace emu {

// Lets gtest print Rgba values when a comparison fails.
void PrintTo(const Rgba& c, std::ostream* out) {
    *out << "rgba(" << +c.r << ", " << +c.g << ", " << +c.b << ", " << +c.a << ")";
}

namespace {

// What a pixel looks like

bool isFieldGreen(Rgba c) { return c.g > c.r + 30 && c.g > c.b + 20 && c.a == 255; }
// The colour tests use thresholds rather than exact values, so blended or anti-aliased pixels
// still count. Green must beat red by over 30 and blue by over 20; background must be below 40 on
// every channel; both need full alpha.
bool isDarkBackground(Rgba c) { return c.r < 40 && c.g < 40 && c.b < 40 && c.a == 255; }
bool isNearlyWhite(Rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// These are exact team colours: the pixel at a car's mapped centre must equal one of them.
constexpr Rgba blue{12, 136, 252, 255};
constexpr Rgba orange{252, 124, 12, 255};

std::filesystem::path outputFolder() {
    // create_directories does nothing when the folder already exists, so every caller can ask for
    // it.
    const std::filesystem::path folder = std::filesystem::path(SEATSWAP_BINARY_DIR) / "test-output" / "drawing";
    std::filesystem::create_directories(folder);
    return folder;
}

// Kick-off: three cars in their spots, one car hidden (a demolished one), the ball off centre.
Scene kickoffScene() {
    Scene scene;
    // Each car gives location, rotation, team, name and a hidden flag. The tests below read team 0
    // as blue and team 1 as orange, and the last car is the hidden one.
    scene.cars = {
        {{-2048, -2560, 17}, {0, 8192, 0}, 0, "Blue Bot", false},
        {{2048, 2560, 17}, {0, -24576, 0}, 1, "Ørange Ünïcode", false},
        {{0, -4608, 17}, {0, 16384, 0}, 0, "Goalie", false},
        {{-1500, 3000, 17}, {0, 0, 0}, 1, "Hidden", true},
    };
    scene.balls = {{{1200, -600, 93}}};
    return scene;
}

class FrameRendererTest : public testing::Test {
protected:
    // Maps a world location with the scene's arena and the frame's size, then reads that pixel, so
    // a spot stays valid at any frame size.
    Rgba worldPixel(const Vector& location) const {
        const Vector2 at = worldToScreen(scene.arena, frame.size(), location);
        return frame.pixel(at.X, at.Y);
    }

    // Pixels of the box [left, right) x [top, bottom) that pass the test.
    int countPixels(int left, int top, int right, int bottom, const std::function<bool(Rgba)>& test) const {
        int count = 0;
        // Rows first, then columns, calling the test once for each pixel. An empty box gives 0.
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += test(frame.pixel(x, y)) ? 1 : 0;
        return count;
    }

    // The default frame is 1920x1080, the size that the canvas coordinates and the PNG checks
    // assume.
    HeadlessFrame frame;
    Scene scene = kickoffScene();
    CanvasRecorder canvas;
};

// World

struct WorldSpot {
    const char* what;
    Vector location;
    std::function<bool(Rgba)> looks;
};

TEST_F(FrameRendererTest, WorldShowsFieldCarsInTeamColoursAndBallButNoHiddenCar) {
    frame.renderer().drawWorld(scene);

    // The hidden car's own location must still show grass, so a hidden car is skipped rather than
    // drawn. A point behind a goal lies off the field and shows the dark background.
    const WorldSpot spots[] = {
        {"open grass", {2000, -1500, 0}, isFieldGreen},
        {"grass where the hidden car is", {-1500, 3000, 17}, isFieldGreen},
        {"blue car", {-2048, -2560, 17}, [](Rgba c) { return c == blue; }},
        {"orange car", {2048, 2560, 17}, [](Rgba c) { return c == orange; }},
        {"ball", {1200, -600, 93}, isNearlyWhite},
        {"centre spot", {0, 0, 0}, isNearlyWhite},
        {"behind the blue goal", {0, -6300, 0}, isDarkBackground},
    };
    // The spot's description goes into the failure message, so a miss names the feature.
    for (const WorldSpot& spot : spots) EXPECT_TRUE(spot.looks(worldPixel(spot.location))) << spot.what;
}

TEST_F(FrameRendererTest, TeamZeroDefendsTheLeftGoalAndYawZeroPointsUp) {
    const Vector2 size = frame.size();
    // World -y, where team zero's goal is, maps left of the centre column and +y maps right of it.
    // +x maps above the middle row, and the origin lands exactly on the centre column.
    EXPECT_LT(worldToScreen(scene.arena, size, {0, -5120, 0}).X, size.X / 2);
    EXPECT_GT(worldToScreen(scene.arena, size, {0, 5120, 0}).X, size.X / 2);
    EXPECT_LT(worldToScreen(scene.arena, size, {4096, 0, 0}).Y, size.Y / 2);
    EXPECT_EQ(worldToScreen(scene.arena, size, {0, 0, 0}).X, size.X / 2);

    // The field, its goals included, fits the frame.
    for (const Vector corner : {Vector{4096, -6000, 0}, Vector{-4096, 6000, 0}}) {
        const Vector2 at = worldToScreen(scene.arena, size, corner);
        EXPECT_GE(at.X, 0);
        EXPECT_LT(at.X, size.X);
        EXPECT_GE(at.Y, 0);
        EXPECT_LT(at.Y, size.Y);
    }
}

TEST_F(FrameRendererTest, CarShowsItsLightNoseAtTheFront) {
    scene.cars = {{{0, -2000, 17}, {0, 0, 0}, 0, "", false}};  // yaw 0: nose towards +x, up the screen
    frame.renderer().drawWorld(scene);
    const Vector2 centre = worldToScreen(scene.arena, frame.size(), {0, -2000, 17});
    const auto lighterThanBody = [](Rgba c) { return c.r > 100 && c.b > 240; };
    // Among the rows 2 to 12 pixels above the centre, more than 3 pixels must be lighter than the
    // blue body, and the same band below must have none. So the light part marks the front end,
    // which faces up.
    EXPECT_GT(countPixels(centre.X - 8, centre.Y - 12, centre.X + 8, centre.Y - 2, lighterThanBody), 3);
    EXPECT_EQ(countPixels(centre.X - 8, centre.Y + 2, centre.X + 8, centre.Y + 12, lighterThanBody), 0);
}

// Arenas

TEST(FrameRendererArenas, TheWorldKeepsClearOfTheHelpLineOnEveryArena) {
    RecordedExtent farOut;
    // UnknownArenaAround builds an arena from this recorded extent, so one case has a size taken
    // from data instead of a known map.
    farOut.include({7000, -9000, 17});
    std::vector<Arena> arenas = {StandardArena(), UnknownArenaAround(farOut)};
    for (const char* map : {"labs_Octagon_P", "ShatterShot_P", "HoopsStadium_P", "Neotokyo_p"})
        arenas.push_back(*KnownArenaOf(map));
    // ceil turns a fractional bottom edge into the count of rows it touches. For example, a bottom
    // of 24.3 means 25 rows to check.
    const int helpLineRows = static_cast<int>(std::ceil(HelpLineBottom()));
    for (const Vector2 size : {Vector2{1280, 720}, Vector2{1920, 1080}, Vector2{800, 600}}) {
        HeadlessFrame frame(size);
        for (const Arena& arena : arenas) {
            SCOPED_TRACE(arena.name + " at " + std::to_string(size.X) + "x" + std::to_string(size.Y));
            Scene scene;
            scene.arena = arena;
            // A car on the wall nearest the top of the screen, nose up, with its name beside it.
            scene.cars = {{{arena.halfWidth - 17, 0, 500}, {0, 0, 0}, 0, "On The Wall", false}};
            frame.renderer().drawWorld(scene);
            // Any pixel in those rows that is not dark background counts as world drawn under the
            // help line.
            int drawn = 0;
            for (int y = 0; y < helpLineRows; ++y)
                for (int x = 0; x < size.X; ++x) drawn += isDarkBackground(frame.pixel(x, y)) ? 0 : 1;
            EXPECT_EQ(drawn, 0) << "pixels of the world under the help line";
        }
    }
}

TEST_F(FrameRendererTest, TheCaptionNamesTheMapInTheCornerUnderTheField) {
    // Captures the bottom 30 rows of the leftmost 400 columns, where the caption goes.
    const auto cornerPixels = [&] {
        std::vector<Rgba> pixels;
        for (int y = frame.size().Y - 30; y < frame.size().Y; ++y)
            for (int x = 0; x < 400; ++x) pixels.push_back(frame.pixel(x, y));
        return pixels;
    };
    frame.renderer().drawWorld(scene);
    const std::vector<Rgba> without = cornerPixels();
    scene.caption = "HoopsStadium_P: basketball court";
    // Redrawing the same scene with a caption must change that corner.
    frame.renderer().drawWorld(scene);
    EXPECT_NE(cornerPixels(), without);
    // x = -halfWidth maps to the field's lowest screen row, so the field has to end above the 30
    // caption rows.
    const Vector2 fieldBottom = worldToScreen(scene.arena, frame.size(), {-scene.arena.halfWidth, 0, 0});
    EXPECT_LT(fieldBottom.Y, frame.size().Y - 30) << "the caption stands under the field";
}

TEST_F(FrameRendererTest, EachArenaShowsItsOwnGoals) {
    struct Case {
        const char* map;
        Vector at;
        std::function<bool(Rgba)> looks;
        const char* what;
    };
    const auto tintedBlue = [](Rgba c) { return c.b > c.r + 30 && c.b > 60; };
    const auto greenish = [](Rgba c) { return c.g > c.r + 20; };
    const Case cases[] = {
        {"Stadium_P", {0, -5600, 0}, tintedBlue, "blue net behind the -y end wall"},
        {"HoopsStadium_P", {580, -3000, 0}, [](Rgba c) { return c == blue; }, "blue hoop's ring"},
        {"HoopsStadium_P", {0, -3000, 0}, isFieldGreen, "court inside the hoop"},
        {"ShatterShot_P", {0, -2000, 0}, [&](Rgba c) { return greenish(c) && c.b > 50; }, "blue half of the floor"},
        {"ShatterShot_P", {0, 4800, 0}, isDarkBackground, "nothing behind the hexagon's end wall"},
    };
    for (const Case& c : cases) {
        // The whole scene is reset so that only the arena differs between cases, with no cars or
        // ball covering the sampled points.
        scene = {};
        scene.arena = *KnownArenaOf(c.map);
        frame.renderer().drawWorld(scene);
        EXPECT_TRUE(c.looks(worldPixel(c.at))) << c.map << ": " << c.what;
    }
}

// Canvas

TEST_F(FrameRendererTest, LinesTakeTheCurrentColourAndTrianglesTheirOwn) {
    canvas.SetColor(255, 0, 255, 255);
    canvas.DrawLine({100, 1000}, {400, 1000}, 6);
    canvas.SetColor(LinearColor{255, 255, 255, 128});
    canvas.DrawLine({100, 1040}, {400, 1040}, 6);
    canvas.FillTriangle({1700, 100}, {1690, 130}, {1710, 130}, LinearColor{190, 190, 190, 255});
    canvas.DrawLine({1500, 300}, {1500, 300}, 20);  // both ends meet: nothing

    // The world is drawn and sampled before drawCanvas, so the checks below measure only what the
    // canvas added.
    frame.renderer().drawWorld(scene);
    const Rgba before = frame.pixel(250, 1040);
    const Rgba whereNoLineIs = frame.pixel(1500, 300);
    frame.renderer().drawCanvas(canvas.calls());

    // A 6-wide line centred on y 1000 covers about rows 997 to 1002, so row 998 is painted and row
    // 994 is not.
    EXPECT_EQ(frame.pixel(250, 1000), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(frame.pixel(250, 998), (Rgba{255, 0, 255, 255})) << "6 wide, centred on the line";
    EXPECT_NE(frame.pixel(250, 994), (Rgba{255, 0, 255, 255}));
    const Rgba blended = frame.pixel(250, 1040);
    // White with alpha 128 blends over the grass. Red rises by over 80 but stays under 200, so the
    // line is neither ignored nor drawn opaque.
    EXPECT_GT(blended.r, before.r + 80) << "half-transparent white lightens what is under it";
    EXPECT_LT(blended.r, 200);
    // The triangle keeps its own grey even though the current colour is the half-transparent
    // white.
    EXPECT_EQ(frame.pixel(1700, 120), (Rgba{190, 190, 190, 255}));
    EXPECT_EQ(frame.pixel(1500, 300), whereNoLineIs);
}

TEST_F(FrameRendererTest, TextIsDrawnInTheCurrentColourAtThePositionAndScaled) {
    const auto isYellow = [](Rgba c) { return c.r > 240 && c.g > 240 && c.b < 20; };
    // Each run starts with beginFrame and a freshly drawn world, so earlier text is neither
    // recorded again nor left in the frame.
    const auto textWidth = [&](float xScale, float yScale) {
        canvas.beginFrame();
        canvas.SetColor(255, 255, 0, 255);
        canvas.SetPosition({1500, 100});
        canvas.DrawString("TakeOver", xScale, yScale, false, false);
        frame.renderer().drawWorld(scene);
        frame.renderer().drawCanvas(canvas.calls());
        // Glyphs may reach a pixel beyond their box; text starts at the position, not before.
        EXPECT_EQ(countPixels(1300, 60, 1498, 200, isYellow), 0) << "nothing left of the position";
        EXPECT_EQ(countPixels(1500, 60, 1920, 98, isYellow), 0) << "nothing above the position";
        // right and bottom end as the extent of the yellow pixels measured from the position. For
        // example, a yellow pixel at x 1560 gives right 61.
        int right = 0, bottom = 0;
        for (int y = 100; y < 200; ++y)
            for (int x = 1500; x < 1920; ++x)
                if (isYellow(frame.pixel(x, y))) {
                    right = std::max(right, x - 1500 + 1);
                    bottom = std::max(bottom, y - 100 + 1);
                }
        return std::pair{right, bottom};
    };
    const auto [width1, height1] = textWidth(1.0f, 1.0f);
    const auto [width2, height2] = textWidth(2.0f, 1.0f);
    const auto [width3, height3] = textWidth(1.0f, 2.0f);
    EXPECT_GT(width1, 50);
    // Doubling xScale must double the width within 15% and keep the height within a pixel.
    // Doubling yScale must do the same for the height, within 25%.
    EXPECT_NEAR(static_cast<double>(width2) / width1, 2.0, 0.15);
    EXPECT_NEAR(height2, height1, 1);
    EXPECT_NEAR(static_cast<double>(height3) / height1, 2.0, 0.25);
    EXPECT_NEAR(width3, width1, 2);
}

TEST_F(FrameRendererTest, DropShadowDarkensBelowTheText) {
    // There is no SetColor call, so the text is in the default white and only the shadow can make
    // near-black pixels in the box.
    const auto shadowPixels = [&](bool dropShadow) {
        canvas.beginFrame();
        canvas.SetPosition({1500, 100});
        canvas.DrawString("TakeOver", 1.5f, 1.5f, dropShadow, false);
        frame.renderer().drawWorld(scene);
        frame.renderer().drawCanvas(canvas.calls());
        return countPixels(1500, 100, 1700, 140, [](Rgba c) { return c.r < 10 && c.g < 10 && c.b < 10; });
    };
    EXPECT_EQ(shadowPixels(false), 0);
    EXPECT_GT(shadowPixels(true), 20);
}

TEST_F(FrameRendererTest, WrappedTextBreaksAtTheRightEdgeOfTheFrame) {
    // From x 1800 only 120 pixels remain to the frame's right edge, so the line cannot fit. Rows
    // 130 to 200 hold text only if it wraps onto later lines.
    const auto rows = [&](bool wrap) {
        canvas.beginFrame();
        canvas.SetPosition({1800, 100});
        canvas.DrawString("a rather long line of text", 1, 1, false, wrap);
        frame.renderer().drawWorld(scene);
        frame.renderer().drawCanvas(canvas.calls());
        return countPixels(1800, 130, 1920, 200, isNearlyWhite);
    };
    EXPECT_EQ(rows(false), 0);
    EXPECT_GT(rows(true), 20);
}

// Message and overlay

TEST_F(FrameRendererTest, MessageShowsBigInTheMiddle) {
    // drawFrame runs with no canvas calls and no overlay, and only the message changes between
    // runs. So the white count in the 200x200 box around the centre measures the message alone.
    const auto whiteNearCentre = [&](const std::string& message) {
        scene.message = message;
        frame.renderer().drawFrame(scene, {}, nullptr);
        return countPixels(860, 440, 1060, 640, isNearlyWhite);
    };
    const int withoutMessage = whiteNearCentre("");
    EXPECT_GT(whiteNearCentre("GO!"), withoutMessage + 2000);
    EXPECT_GT(whiteNearCentre("3"), withoutMessage + 1000);
}

TEST_F(FrameRendererTest, OverlayWindowIsDrawnOverTheField) {
    ImGuiOverlay overlay;
    // The overlay's frame is built with ImGui calls between beginFrame and endFrame, before
    // drawFrame receives it.
    overlay.beginFrame(frame.size(), 1.0f / 60);
    ImGui::SetNextWindowPos({700, 300});
    ImGui::SetNextWindowSize({750, 100});
    ImGui::Begin("Seatswap");
    ImGui::Button("Disable floorgauge");
    ImGui::End();
    overlay.endFrame();

    frame.renderer().drawFrame(scene, {}, &overlay);

    // The window's position and size make it span y 300 to 400, so row 380 is inside its dark body
    // and row 420 is grass below it.
    EXPECT_TRUE(isDarkBackground(frame.pixel(1400, 380))) << "window body over the grass";
    EXPECT_TRUE(isFieldGreen(frame.pixel(1400, 420))) << "grass below the window";
    // findText gives the label's screen box, which is then checked for light text pixels.
    const std::optional<ScreenRect> label = overlay.findText("Seatswap", "Disable floorgauge");
    ASSERT_TRUE(label);
    EXPECT_GT(countPixels(static_cast<int>(label->left), static_cast<int>(label->top), static_cast<int>(label->right),
                          static_cast<int>(label->bottom), isNearlyWhite),
              30)
        << "the button's label is readable";
}

// PNG

TEST_F(FrameRendererTest, WritesThePngWithTheFramesPixels) {
    // A whole frame as a player sees it: timeline, names, countdown and the plugin's window.
    canvas.SetColor(232, 232, 232, 150);
    canvas.DrawLine({460, 960}, {1460, 960}, 6);
    canvas.SetColor(0, 126, 255, 230);
    canvas.DrawLine({460, 960}, {780, 960}, 6);
    canvas.FillTriangle({780, 963}, {777, 972}, {783, 972}, LinearColor{252, 124, 12, 255});
    canvas.SetColor(LinearColor{236, 236, 236, 255});
    canvas.DrawLine({460, 1000}, {468, 1000}, 24);
    canvas.DrawLine({476, 1000}, {484, 1000}, 24);
    // Each name gets its colour through the byte SetColor overload, then a position, then a string
    // at scale 1.5 with a drop shadow.
    for (const auto& [text, colour, at] : {std::tuple{"Blue Bot", Rgba{12, 136, 252, 255}, Vector2{650, 920}},
                                           std::tuple{"TakeOver", Rgba{114, 225, 78, 255}, Vector2{1240, 920}},
                                           std::tuple{"1:05/5:00", Rgba{236, 236, 236, 255}, Vector2{1361, 1000}}}) {
        canvas.SetColor(colour.r, colour.g, colour.b, colour.a);
        canvas.SetPosition(at);
        canvas.DrawString(text, 1.5f, 1.5f, true, false);
    }
    ImGuiOverlay overlay;
    overlay.beginFrame(frame.size(), 1.0f / 60);
    ImGui::SetNextWindowPos({40, 40});
    ImGui::SetNextWindowSize({750, 100});
    bool open = true;
    ImGui::Begin("Seatswap", &open);
    ImGui::Text("floorgauge is loaded. Unload it?");
    ImGui::Button("Disable floorgauge");
    ImGui::End();
    overlay.endFrame();
    scene.message = "3";
    frame.renderer().drawFrame(scene, canvas.calls(), &overlay);
    const std::filesystem::path png = outputFolder() / "kickoff.png";
    // Any earlier file is removed first, so the checks read this run's output.
    std::filesystem::remove(png);

    ASSERT_TRUE(frame.writePng(png));

    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels makes stb_image return RGBA whatever the file holds. The unique_ptr
    // frees the buffer with stbi_image_free on every exit, including a failed ASSERT.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(png.string().c_str(), &width, &height, &channels, 4),
                                                     stbi_image_free);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    // The samples cover a background corner, the message in the middle, the timeline, and the blue
    // car's centre.
    for (const Vector2 at : {Vector2{0, 0}, Vector2{960, 540}, Vector2{600, 960},
                             worldToScreen(scene.arena, {1920, 1080}, {-2048, -2560, 17})}) {
        // The pixels are row-major RGBA, so the pixel at (x, y) starts at (y * width + x) * 4. For
        // example, (960, 540) starts at 4,151,040.
        const stbi_uc* p = pixels.get() + (at.Y * width + at.X) * 4;
        EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), frame.pixel(at.X, at.Y)) << at.X << "," << at.Y;
    }
}

TEST_F(FrameRendererTest, PngIntoAMissingFolderFails) {
    frame.renderer().drawFrame(scene, {}, nullptr);
    // writePng returns false when the parent folder is missing.
    EXPECT_FALSE(frame.writePng(outputFolder() / "no such folder" / "frame.png"));
}

TEST(FrameRenderer, SmallerFrameFitsTheWholeField) {
    // At 1280x720 the kickoff scene must still show the orange car's exact colour, a dark corner,
    // and the +y goal in the right half.
    HeadlessFrame frame({1280, 720});
    const Scene scene = kickoffScene();
    frame.renderer().drawWorld(scene);
    const Vector2 car = worldToScreen(scene.arena, frame.size(), {2048, 2560, 17});
    EXPECT_EQ(frame.pixel(car.X, car.Y), orange);
    EXPECT_TRUE(isDarkBackground(frame.pixel(5, 5)));
    const Vector2 goal = worldToScreen(scene.arena, frame.size(), {0, 5500, 0});
    EXPECT_GT(goal.X, 640);
    EXPECT_LT(goal.X, 1280);
}

TEST(FrameRenderer, DrawsIntoAWindowsRendererToo) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // a window without a screen
    // SDL_InitSubSystem returns 0 on success.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("garage-emu", 0, 0, 1280, 720, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* target = SDL_CreateRenderer(window, -1, 0);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    {
        // The inner scope ends the FrameRenderer's life before the SDL renderer and window it
        // draws with are destroyed.
        FrameRenderer renderer(target);
        const Scene scene = kickoffScene();
        renderer.drawFrame(scene, {}, nullptr);
        const Vector2 car = worldToScreen(scene.arena, {1280, 720}, {2048, 2560, 17});
        Rgba pixel;
        const SDL_Rect one{car.X, car.Y, 1, 1};
        // Reads one pixel as RGBA32 straight into an Rgba, with a pitch of 4 bytes for the
        // single-pixel row.
        ASSERT_EQ(SDL_RenderReadPixels(target, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4), 0) << SDL_GetError();
        EXPECT_EQ(pixel, orange);
    }
    SDL_DestroyRenderer(target);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace emu
