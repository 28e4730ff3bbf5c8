#pragma once
// What the emulator shows of each rendered frame: the canvas calls the plugin's
// drawables made, the ImGui overlay with the open plugin windows, and pictures
// of the world with both on top.

#include <filesystem>
#include <set>
#include <vector>

#include "emulator/drawing/canvas_recorder.h"
#include "emulator/drawing/imgui_overlay.h"
#include "emulator/drawing/scene.h"
#include "emulator/drawing/world_view.h"
#include "emulator/world/game_event.h"
#include "host/plugin.h"

namespace emu {

class Display {
public:
    explicit Display(Vector2 canvasSize) : canvas_(canvasSize) {}

    CanvasRecorder& canvas() { return canvas_; }
    const CanvasRecorder& canvas() const { return canvas_; }
    ImGuiOverlay& overlay() { return overlay_; }

    // One ImGui frame in which each open window draws itself; a window gets
    // the overlay's context before its first drawWindow.
    void runImGuiFrame(const std::vector<Garage::Plugin::PluginWindow*>& openWindows, float deltaSeconds);

    // The world seen from above, as a frame renderer draws it.
    static Scene sceneOf(const GameEvent* game);
    // Where a point of that world shows on the canvas (world_view.h): the pictures draw it there.
    Vector project(const GameEvent* game, const Vector& location) const;
    // The last frame: world, canvas calls, overlay. False when the file cannot be written.
    bool screenshot(const std::filesystem::path& file, const GameEvent* game);

private:
    CanvasRecorder canvas_;
    ImGuiOverlay overlay_;
    std::set<Garage::Plugin::PluginWindow*> attached_;
};

}  // namespace emu
