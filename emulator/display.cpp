/*
 * Brings together what a frame shows: the canvas calls recorded by the plugin's drawables, the
 * ImGui overlay with the open windows, and a top-down scene built from the game. screenshot paints
 * these three into a headless frame and writes it as a PNG. Builds without frame painting return
 * false instead. attached_ remembers which windows already hold the overlay's context.
 */
#include "emulator/display.h"

#if !defined(SEATSWAP_WITHOUT_FRAME_PAINTING)
#include "emulator/drawing/headless_frame.h"
#endif
#include "emulator/match/match.h"

namespace emu {

void Display::runImGuiFrame(const std::vector<Garage::Plugin::PluginWindow*>& openWindows, float deltaSeconds) {
    overlay_.beginFrame(canvas_.GetSize(), deltaSeconds);
    for (Garage::Plugin::PluginWindow* window : openWindows) {
        // insert reports true only the first time a window is seen, so each window is given the
        // context once.
        if (attached_.insert(window).second)
            window->attachImGuiContext(reinterpret_cast<std::uintptr_t>(overlay_.context()));
        window->drawWindow();
    }
    overlay_.endFrame();
}

Scene Display::sceneOf(const GameEvent* game) {
    Scene scene;
    // Without a game the scene stays default-constructed.
    if (game == nullptr) return scene;
    scene.arena = game->arena;
    scene.caption = ArenaCaption(game->mapName, game->arena);
    for (const Car& car : game->cars)
        scene.cars.push_back({car.body.location, car.body.rotation, car.team, car.ownerName, car.hidden});
    for (const Ball& ball : game->balls) scene.balls.push_back({ball.body.location});
    // Only a Match has an on-screen message; other games leave it empty.
    if (const auto* match = dynamic_cast<const Match*>(game)) scene.message = match->messageOnScreen();
    return scene;
}

Vector Display::project(const GameEvent* game, const Vector& location) const {
    // No game shows the standard field, as its scene does.
    return projectOnCanvas(game != nullptr ? game->arena : StandardArena(), canvas_.GetSize(), location);
}

bool Display::screenshot(const std::filesystem::path& file, const GameEvent* game) {
#if defined(SEATSWAP_WITHOUT_FRAME_PAINTING)
    // Built without SDL: no frame to write.
    (void)file;
    (void)game;
    return false;
#else
    HeadlessFrame frame(canvas_.GetSize());
    // The renderer paints the scene, then the recorded calls, then the overlay.
    frame.renderer().drawFrame(sceneOf(game), canvas_.calls(), &overlay_);
    std::error_code ignored;
    // A directory that cannot be created is ignored here; writePng's result reports the failure.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    return frame.writePng(file);
#endif
}

}  // namespace emu
