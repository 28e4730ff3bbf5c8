#pragma once
// Paints a frame onto an SDL renderer, back to front: the world seen from
// above, the canvas calls of the drawables, the big centred message, then the
// ImGui overlay. Works on a window's renderer as on a headless software one.

#include <memory>
#include <string>
#include <vector>

#include "emulator/drawing/canvas_recorder.h"
#include "emulator/drawing/scene.h"
#include "emulator/drawing/world_view.h"

struct ImDrawData;
struct ImFontAtlas;
struct SDL_Renderer;
struct SDL_Texture;

namespace emu {

class ImGuiOverlay;
class GeometryBatch;
class TextFont;

class FrameRenderer {
public:
    explicit FrameRenderer(SDL_Renderer* target);  // not owned; must outlive this
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The whole frame; the overlay may be null, its last ended frame is drawn.
    void drawFrame(const Scene& scene, const std::vector<CanvasCall>& canvas, const ImGuiOverlay* overlay);

    // The layers, in the order drawFrame paints them
    void drawWorld(const Scene& scene);
    void drawCanvas(const std::vector<CanvasCall>& canvas);
    void drawMessage(const std::string& message);
    void drawImGui(const ImDrawData& drawData, const ImFontAtlas& fonts);

    // The size a canvas text takes as drawCanvas draws it (its widest line, its lines' height).
    Vector2 textBox(const DrawString& text) const;

private:
    SDL_Texture* imguiTexture(const ImFontAtlas& fonts);

    SDL_Renderer* target_;
    std::unique_ptr<GeometryBatch> batch_;
    std::unique_ptr<TextFont> text_;
    const ImFontAtlas* uploadedAtlas_ = nullptr;
    SDL_Texture* imguiTexture_ = nullptr;
};

}  // namespace emu
