#pragma once
// What the emulator shows of each rendered frame: the plugin canvas (kept for
// tests), the ImGui overlay with the open plugin windows, and pictures of the
// world with both on top.

#include <filesystem>
#include <set>
#include <vector>

#include "emulator/drawing/canvas_recorder.h"
#include "emulator/drawing/imgui_overlay.h"
#include "emulator/drawing/scene.h"
#include "emulator/emulator.h"
#include "host/plugin.h"

namespace emu {

class Display : public Emulator::CanvasTarget {
public:
    explicit Display(Vector2 canvasSize) : canvas_(canvasSize) {}

    CanvasRecorder& canvas() { return canvas_; }
    ImGuiOverlay& overlay() { return overlay_; }

    // One ImGui frame in which each open window draws itself; a window gets
    // the overlay's context before its first drawWindow.
    void runImGuiFrame(const std::vector<Garage::Plugin::PluginWindow*>& openWindows, float deltaSeconds);

    // The world seen from above, as a frame renderer draws it.
    static Scene sceneOf(const GameEvent* game);
    // The last frame: world, canvas calls, overlay. False when the file cannot be written.
    bool screenshot(const std::filesystem::path& file, const GameEvent* game);

    // Emulator::CanvasTarget
    Vector2 size() const override { return canvas_.GetSize(); }
    void setColorBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) override {
        canvas_.SetColor(r, g, b, a);
    }
    void setColorLinear(LinearColor rgba255) override { canvas_.SetColor(rgba255); }
    void setPosition(Vector2 at) override { canvas_.SetPosition(at); }
    void drawLine(Vector2 from, Vector2 to, float width) override { canvas_.DrawLine(from, to, width); }
    void fillTriangle(Vector2 a, Vector2 b, Vector2 c, LinearColor rgba255) override {
        canvas_.FillTriangle(a, b, c, rgba255);
    }
    void drawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrap) override {
        canvas_.DrawString(text, xScale, yScale, dropShadow, wrap);
    }

private:
    CanvasRecorder canvas_;
    ImGuiOverlay overlay_;
    std::set<Garage::Plugin::PluginWindow*> attached_;
};

}  // namespace emu
